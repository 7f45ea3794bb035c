// Edit styles: the four button and popup values resolved through the style, its
// controller and the defaults; state styles; the default edit style controller;
// in-place and raw styles; controllers read from and written to form text.
#include "controls/editcore/edit_styles.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/rtl/form_text.h"
#include "framework/rtl/scope_guard.h"

namespace {

// A container as its styles see it.
class StyleOwner : public TPersistent, public IqxContainerStyleOwner {
public:
    // AIgnored is a set of style value bits the owner does not use. With 0 it uses them all.
    explicit StyleOwner(bool AInplace, TqxContainerStyleValues AIgnored = 0) : inplace_(AInplace), ignored_(AIgnored) {}
    bool StyleOwnerParentColor() const override { return false; }
    void StyleOwnerSetParentColor(bool) override {}
    bool StyleOwnerParentFont() const override { return false; }
    void StyleOwnerSetParentFont(bool) override {}
    bool StyleOwnerDefaultParentColor() const override { return false; }
    bool StyleOwnerIsInplace() const override { return inplace_; }
    TqxContainerStyleValues StyleOwnerIgnoredValues() const override { return ignored_; }
    // False means there is no parent colour to take, and the output argument is left untouched.
    bool StyleOwnerParentControlColor(TColor&) const override { return false; }

private:
    bool inplace_;
    TqxContainerStyleValues ignored_;
};

// Counts the notifications instead of setting a flag, so a test can tell one combined notification
// from several.
struct ChangeCounter : TObject {
    int count = 0;
    void Changed(TObject*) { ++count; }
    TNotifyEvent Event() { return TNotifyEvent(this, &ChangeCounter::Changed); }
};

// The styles keep working with the owner, so it is declared first and destroyed last.
struct EditStyleTest : ::testing::Test {
    StyleOwner owner{false};
    std::unique_ptr<TqxContainerStyles> styles =
        std::make_unique<TqxContainerStyles>(&owner, TqxContainerStyleClass::Of<TqxEditStyle>());
    TqxEditStyle* Normal() { return State(qxcsNormal); }
    // The cast holds because the collection was built with the TqxEditStyle class, which it uses
    // for the style of each state.
    TqxEditStyle* State(Integer AState) { return static_cast<TqxEditStyle*>(styles->Style(AState)); }
};

TEST_F(EditStyleTest, NewStyleReadsDefaultsAndUsesTheDefaultController) {
    ASSERT_NE(DefaultEditStyleController(), nullptr);
    EXPECT_EQ(DefaultStyleController(), DefaultEditStyleController());
    for (Integer state = qxcsNormal; state <= qxcsHot; ++state) {
        EXPECT_EQ(State(state)->GetButtonStyle(), btsDefault) << state;
        EXPECT_EQ(State(state)->GetButtonTransparency(), ebtNone) << state;
        EXPECT_EQ(State(state)->GetPopupBorderStyle(), epbsDefault) << state;
        EXPECT_FALSE(State(state)->GetGradientButtons()) << state;
        EXPECT_TRUE(State(state)->GetRootPopupOption()) << state;
    }
    // GetStyleController reports only a controller set on this style, hence null;
    // ActiveStyleController is the one that falls back to the shared default.
    EXPECT_EQ(Normal()->GetStyleController(), nullptr);
    EXPECT_EQ(Normal()->ActiveStyleController(), DefaultEditStyleController());
    EXPECT_EQ(DefaultEditStyleController()->GetStyleClass(), TqxContainerStyleClass::Of<TqxEditStyle>());
    EXPECT_TRUE(DefaultEditStyleController()->Style()->InheritsFrom(TqxEditStyle::StaticClass()));
}

TEST_F(EditStyleTest, ValuesKeptByTheNormalStyleAndPerState) {
    ChangeCounter changes;
    // The event sits on the whole collection, so writes through any of the state styles below are
    // counted.
    styles->SetOnChanged(changes.Event());
    // Button transparency, popup border style and the popup option live on the normal style.
    State(qxcsHot)->SetButtonTransparency(ebtAlways);
    State(qxcsFocused)->SetPopupBorderStyle(epbsFlat);
    State(qxcsDisabled)->SetRootPopupOption(false);
    for (Integer state = qxcsNormal; state <= qxcsHot; ++state) {
        EXPECT_EQ(State(state)->GetButtonTransparency(), ebtAlways) << state;
        EXPECT_EQ(State(state)->GetPopupBorderStyle(), epbsFlat) << state;
        EXPECT_FALSE(State(state)->GetRootPopupOption()) << state;
    }
    // Three values were written but only two bits are set: the popup option is stored without an
    // assigned bit.
    EXPECT_EQ(Normal()->AssignedValues(), StyleValueBit(esvButtonTransparency) | StyleValueBit(esvPopupBorderStyle));
    EXPECT_EQ(State(qxcsHot)->AssignedValues(), 0u);
    EXPECT_EQ(changes.count, 3);
    // The button style is kept per state; an unassigned state reads the normal one.
    State(qxcsHot)->SetButtonStyle(btsHotFlat);
    EXPECT_EQ(State(qxcsHot)->GetButtonStyle(), btsHotFlat);
    EXPECT_EQ(Normal()->GetButtonStyle(), btsDefault);
    // Changing the normal style shows through in the focused one, which has no button style of its
    // own, but not in the hot one, which does. With the three changes before, these two writes
    // bring the count to 5.
    Normal()->SetButtonStyle(bts3D);
    EXPECT_EQ(State(qxcsFocused)->GetButtonStyle(), bts3D);
    EXPECT_EQ(State(qxcsHot)->GetButtonStyle(), btsHotFlat);
    EXPECT_EQ(changes.count, 5);
    // Writing an equal assigned value tells nobody.
    Normal()->SetButtonStyle(bts3D);
    State(qxcsHot)->SetButtonTransparency(ebtAlways);
    Normal()->SetRootPopupOption(false);
    EXPECT_EQ(changes.count, 5);
}

TEST_F(EditStyleTest, ControllerAndItsLookAndFeelSupplyUnassignedValues) {
    TqxEditStyleController controller(nullptr);
    Normal()->SetStyleController(&controller);
    EXPECT_EQ(Normal()->GetStyleController(), &controller);
    ChangeCounter changes;
    // Hooked up after the controller is set, so that switching controllers is not counted.
    Normal()->OnChanged = changes.Event();

    // Each controller change reaches the listening style.
    controller.Style()->SetButtonStyle(btsFlat);
    // Only the arrival of the change is checked, not how many notifications it takes.
    EXPECT_GT(changes.count, 0);
    changes.count = 0;
    controller.Style()->SetButtonTransparency(ebtHideInactive);
    EXPECT_GT(changes.count, 0);
    changes.count = 0;
    controller.StyleHot()->SetButtonStyle(btsUltraFlat);
    EXPECT_GT(changes.count, 0);
    EXPECT_EQ(Normal()->GetButtonStyle(), btsFlat);
    EXPECT_EQ(Normal()->GetButtonTransparency(), ebtHideInactive);
    // IsValueAssigned also counts a value supplied by the controller. The popup border style is
    // set in neither place and so remains unassigned.
    EXPECT_TRUE(Normal()->IsValueAssigned(esvButtonStyle));
    EXPECT_FALSE(Normal()->IsValueAssigned(esvPopupBorderStyle));
    // A state style reads the controller's style of its own state first.
    EXPECT_EQ(State(qxcsHot)->GetButtonStyle(), btsUltraFlat);
    EXPECT_EQ(State(qxcsFocused)->GetButtonStyle(), btsFlat);  // the default: the normal style's value
    // The editor's own value wins.
    Normal()->SetButtonStyle(btsSimple);
    EXPECT_EQ(Normal()->GetButtonStyle(), btsSimple);
    // The hot style asks the controller's hot style before the editor's normal one, so btsSimple
    // on the normal style does not reach it.
    EXPECT_EQ(State(qxcsHot)->GetButtonStyle(), btsUltraFlat);

    // The controller's look-and-feel is the master of the editor's.
    controller.Style()->LookAndFeel()->SetKind(lfFlat);
    // The editor's look-and-feel has no kind of its own yet and follows the controller's; the
    // border style is derived from it. Once a kind is set on the editor, that one decides.
    EXPECT_EQ(Normal()->LookAndFeel()->GetKind(), lfFlat);
    EXPECT_EQ(Normal()->GetBorderStyle(), ebsFlat);
    Normal()->LookAndFeel()->SetKind(lfOffice11);
    EXPECT_EQ(Normal()->GetBorderStyle(), ebsOffice11);

    // A controller of plain container styles holds none of the edit values, whatever its bits say.
    TqxStyleController plain(nullptr);
    // The bit claims an assigned button transparency, but a plain container style has no such
    // field. The lookup must therefore check the class of the controller's style and not trust the
    // bit alone.
    plain.GetStyle()->SetAssignedValues(StyleValueBit(esvButtonTransparency));
    Normal()->SetStyleController(&plain);
    EXPECT_EQ(Normal()->GetButtonTransparency(), ebtNone);
    EXPECT_FALSE(Normal()->IsValueAssigned(esvButtonTransparency));
}

TEST_F(EditStyleTest, FreedControllerLeavesTheStyleWithTheDefaultOne) {
    auto controller = std::make_unique<TqxEditStyleController>(nullptr);
    controller->Style()->SetPopupBorderStyle(epbsFrame3D);
    Normal()->SetStyleController(controller.get());
    EXPECT_EQ(Normal()->GetPopupBorderStyle(), epbsFrame3D);
    // The controller goes while the style still refers to it. The style has to drop the reference,
    // after which epbsFrame3D gives way to the default.
    controller.reset();
    EXPECT_EQ(Normal()->ActiveStyleController(), DefaultEditStyleController());
    EXPECT_EQ(Normal()->GetPopupBorderStyle(), epbsDefault);
}

TEST_F(EditStyleTest, DefaultControllerReachesEveryStyleWithoutOne) {
    TqxEditStyle* shared = DefaultEditStyleController()->Style();
    // The default controller is shared by the whole process. Clearing its assigned values on scope
    // exit happens even if the test leaves early, so btsOffice11 does not leak into other tests.
    TScopeExit restore([shared] { shared->SetAssignedValues(0); });
    shared->SetButtonStyle(btsOffice11);
    EXPECT_EQ(Normal()->GetButtonStyle(), btsOffice11);
    // A collection created after the change reads the value too, so it is looked up in the
    // controller and does not depend on a notification.
    TqxContainerStyles later(&owner, TqxContainerStyleClass::Of<TqxEditStyle>());
    EXPECT_EQ(static_cast<TqxEditStyle*>(later.GetNormalStyle())->GetButtonStyle(), btsOffice11);
}

TEST(EditStyle, InplaceAndRawStylesHaveNoDefaultController) {
    StyleOwner inplace(true);
    TqxContainerStyles styles(&inplace, TqxContainerStyleClass::Of<TqxEditStyle>());
    EXPECT_EQ(styles.GetNormalStyle()->ActiveStyleController(), nullptr);
    // Setting null explicitly must not bring in the default controller for an in-place style, as
    // it would for an ordinary one.
    styles.GetNormalStyle()->SetStyleController(nullptr);
    EXPECT_EQ(styles.GetNormalStyle()->ActiveStyleController(), nullptr);

    TqxEditStyle raw(nullptr, qxcsNormal, nullptr, true);
    EXPECT_EQ(raw.ActiveStyleController(), nullptr);
    EXPECT_EQ(raw.GetButtonStyle(), btsDefault);
    raw.SetButtonStyle(btsHotFlat);
    EXPECT_EQ(raw.GetButtonStyle(), btsHotFlat);
    // A raw style reports all its values as assigned: 14 values give bits 0 to 13, or 16383,
    // although only the button style was written.
    EXPECT_EQ(raw.AssignedValues(), (1u << 14) - 1);
}

TEST(EditStyle, PublishesItsListInItsOwnOrder) {
    std::vector<String> names;
    for (const TPropInfo* prop : TqxEditStyle::StaticClass()->Properties()) names.push_back(prop->Name);
    // The names are in alphabetical order, with inherited and own properties mixed.
    // GradientButtons and the popup option are absent, so they are not published.
    EXPECT_EQ(names, (std::vector<String>{L"AssignedValues", L"BorderColor", L"BorderStyle", L"ButtonStyle",
                                          L"ButtonTransparency", L"Color", L"Edges", L"Font", L"HotTrack",
                                          L"LookAndFeel", L"PopupBorderStyle", L"Shadow", L"StyleController",
                                          L"TextColor", L"TextStyle", L"TransparentBorder"}));
    // The edit style's own BorderStyle and StyleController, typed as the edit style's.
    EXPECT_EQ(TqxEditStyle::StaticClass()->FindProperty(L"BorderStyle")->DeclaringClass, TqxEditStyle::StaticClass());
}

TEST(EditStyle, StyleValueNamesAndSets) {
    TqxEditStyle style(nullptr, qxcsNormal, nullptr, true);
    TqxContainerStyle container(nullptr, qxcsNormal, nullptr, true);
    EXPECT_EQ(style.StyleValueCount(), 14);
    // 14968 is the container's 632 plus 2048, 4096 and 8192, the bits 11 to 13. Bit 10, the button
    // style, is missing because it is kept per state.
    EXPECT_EQ(style.GetBaseStyleValues(), 14968u);
    EXPECT_EQ(container.GetBaseStyleValues(), 632u);
    // Starts at -1, which is no style value, so the check below proves that the lookup wrote its
    // result. The lookup ignores case.
    TqxContainerStyleValue value = -1;
    EXPECT_TRUE(style.FindStyleValue(L"gradientbuttons", value));
    EXPECT_EQ(value, esvGradientButtons);
    EXPECT_FALSE(container.FindStyleValue(L"gradientbuttons", value));
    const wchar_t* names[] = {L"ButtonStyle", L"ButtonTransparency", L"PopupBorderStyle", L"GradientButtons"};
    // Values 10 to 13 are the ones the edit style adds after the container's ten, so v - 10 is the
    // index into the names.
    for (TqxContainerStyleValue v = 10; v < 14; ++v) {
        String name;
        EXPECT_TRUE(style.StyleValueName(v, name));
        EXPECT_EQ(name, names[v - 10]);
    }
    String name;
    EXPECT_TRUE(style.StyleValueName(csvColor, name));
    EXPECT_EQ(name, L"Color");
    // The values run from 0 to 13, so 14 is the first number without a name.
    EXPECT_FALSE(style.StyleValueName(14, name));
    // A state style keeps the button style, not the normal-only values.
    EXPECT_FALSE(style.IsStateStyleValue(L"ButtonTransparency"));
    EXPECT_TRUE(style.IsStateStyleValue(L"ButtonStyle"));
}

TEST(EditStyle, AssignCopiesTheEditValuesAsStored) {
    StyleOwner owner(false);
    TqxContainerStyles source(&owner, TqxContainerStyleClass::Of<TqxEditStyle>());
    TqxContainerStyles target(&owner, TqxContainerStyleClass::Of<TqxEditStyle>());
    auto* from = static_cast<TqxEditStyle*>(source.GetNormalStyle());
    auto* to = static_cast<TqxEditStyle*>(target.GetNormalStyle());
    from->SetButtonStyle(bts3D);
    from->SetButtonTransparency(ebtInactive);
    from->SetRootPopupOption(false);
    from->SetBorderStyle(ebsThick);
    ChangeCounter changes;
    to->OnChanged = changes.Event();
    // Several values change in this one call, yet the listener hears of it once.
    to->Assign(from);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(to->GetButtonStyle(), bts3D);
    EXPECT_EQ(to->GetButtonTransparency(), ebtInactive);
    EXPECT_EQ(to->GetPopupBorderStyle(), epbsDefault);
    EXPECT_FALSE(to->GetRootPopupOption());
    EXPECT_EQ(to->GetBorderStyle(), ebsThick);
    // The assigned bits are copied along with the values. The popup border style was never set in
    // the source, so it stays unassigned in the target and reads as the default.
    EXPECT_EQ(to->AssignedValues(), from->AssignedValues());
    // A plain container style gives its container part only.
    TqxContainerStyle plain(nullptr, qxcsNormal, nullptr, false);
    plain.SetColor(clYellow);
    to->Assign(&plain);
    EXPECT_EQ(to->Color(), clYellow);
    // The bts3D from the first assignment does not survive: a plain style has no button style to
    // give, so the default is read again.
    EXPECT_EQ(to->GetButtonStyle(), btsDefault);
}

TEST(EditStyle, OnlyValuesTheEditorUsesAreStored) {
    // 0x3C00 is 1024 + 2048 + 4096 + 8192, the bits 10 to 13, so this owner ignores exactly the
    // four values that the edit style adds.
    StyleOwner ignoring(false, 0x3C00);
    StyleOwner using_(false, 0);
    for (StyleOwner* owner : {&ignoring, &using_}) {
        TqxContainerStyles styles(owner, TqxContainerStyleClass::Of<TqxEditStyle>());
        auto* normal = static_cast<TqxEditStyle*>(styles.GetNormalStyle());
        auto* hot = static_cast<TqxEditStyle*>(styles.GetHotStyle());
        const bool used = owner == &using_;
        // Nothing has been assigned yet, so there is nothing to store for either owner.
        EXPECT_FALSE(normal->IsButtonStyleStored());
        normal->SetButtonStyle(btsFlat);
        normal->SetButtonTransparency(ebtAlways);
        normal->SetPopupBorderStyle(epbsSingle);
        hot->SetButtonStyle(bts3D);
        EXPECT_EQ(normal->IsButtonStyleStored(), used);
        EXPECT_EQ(normal->IsButtonTransparencyStored(), used);
        EXPECT_EQ(normal->IsPopupBorderStyleStored(), used);
        EXPECT_EQ(hot->IsButtonStyleStored(), used);
        // The controller reference is stored with the normal style only; ignored values have no
        // influence on it.
        EXPECT_TRUE(normal->IsStyleControllerStored());
        EXPECT_FALSE(hot->IsStyleControllerStored());
    }
}

TEST(EditStyleController, IsReadFromAndWrittenToFormText) {
    const String text =
        L"object Styles: TqxEditStyleController\n"
        L"  Style.BorderStyle = ebsSingle\n"
        L"  Style.ButtonStyle = btsHotFlat\n"
        L"  Style.ButtonTransparency = ebtHideUnselected\n"
        L"  Style.PopupBorderStyle = epbsFrame3D\n"
        L"  StyleHot.ButtonStyle = btsFlat\n"
        L"end\n";
    std::unique_ptr<TComponent> root(ReadComponentText(text, nullptr));
    auto* controller = dynamic_cast<TqxEditStyleController*>(root.get());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->Style()->GetBorderStyle(), ebsSingle);
    EXPECT_EQ(controller->Style()->GetButtonStyle(), btsHotFlat);
    EXPECT_EQ(controller->Style()->GetButtonTransparency(), ebtHideUnselected);
    EXPECT_EQ(controller->Style()->GetPopupBorderStyle(), epbsFrame3D);
    EXPECT_EQ(controller->StyleHot()->GetButtonStyle(), btsFlat);
    // The text gives the focused style no button style, so it reads the one of the normal style.
    EXPECT_EQ(controller->StyleFocused()->GetButtonStyle(), btsHotFlat);
    const String written = WriteComponentText(controller);
    for (const wchar_t* line :
         {L"Style.ButtonStyle = btsHotFlat", L"Style.ButtonTransparency = ebtHideUnselected",
          L"Style.PopupBorderStyle = epbsFrame3D", L"StyleHot.ButtonStyle = btsFlat", L"Style.BorderStyle = ebsSingle"})
        EXPECT_NE(written.find(line), String::npos) << line << L"\n" << written;
    // An inherited value must not be written out; otherwise the focused style would come back with
    // a value of its own and stop following the normal one.
    EXPECT_EQ(written.find(L"StyleFocused.ButtonStyle"), String::npos) << written;
    EXPECT_EQ(written.find(L"GradientButtons"), String::npos) << written;
}

}  // namespace
