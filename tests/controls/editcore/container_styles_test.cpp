// Container styles: values resolved through the style itself, its controller and
// the defaults by state and look-and-feel; change notification; controllers.
#include "controls/editcore/container_styles.h"

#include <gtest/gtest.h>

#include "controls/editcore/container.h"

#include <memory>

namespace {

// Each test gets a fresh style set, so values assigned in one test cannot reach the next.
struct StyleFixture : ::testing::Test {
    // Styles owned by no container, as an editor popup's are.
    std::unique_ptr<TqxContainerStyles> styles =
        std::make_unique<TqxContainerStyles>(nullptr, TqxContainerStyleClass::Of<TqxContainerStyle>());
    TqxContainerStyle* Normal() { return styles->GetNormalStyle(); }
    TqxContainerStyle* State(Integer state) { return styles->Style(state); }
};

TEST_F(StyleFixture, DefaultsFollowStateAndLookAndFeel) {
    // The border style expected next is the default of this look-and-feel kind, so the test stops
    // here if it starts from another.
    ASSERT_EQ(Normal()->LookAndFeel()->GetKind(), lfUltraFlat);
    EXPECT_EQ(Normal()->BorderStyle(), cbsUltraFlat);
    const struct {
        TqxLookAndFeelKind kind;
        TqxContainerBorderStyle normal, hot;
    } kinds[] = {{lfFlat, cbsFlat, cbs3D},
                 {lfStandard, cbs3D, cbs3D},
                 {lfUltraFlat, cbsUltraFlat, cbsUltraFlat},
                 {lfOffice11, cbsOffice11, cbsOffice11}};
    // The kind is set through the normal style and must show in every state. Hot and focused share
    // one expected value, disabled follows normal, and only lfFlat tells the two apart: cbsFlat
    // becomes cbs3D. The last row leaves lfOffice11 in force for the colour checks after the loop.
    for (const auto& k : kinds) {
        Normal()->LookAndFeel()->SetKind(k.kind);
        EXPECT_EQ(Normal()->BorderStyle(), k.normal) << k.kind;
        EXPECT_EQ(State(qxcsHot)->BorderStyle(), k.hot) << k.kind;
        EXPECT_EQ(State(qxcsFocused)->BorderStyle(), k.hot) << k.kind;
        EXPECT_EQ(State(qxcsDisabled)->BorderStyle(), k.normal) << k.kind;
    }
    // The four states' colours and text colours.
    EXPECT_EQ(Normal()->BorderColor(), clWindowFrame);
    EXPECT_EQ(State(qxcsDisabled)->BorderColor(), clBtnShadow);
    EXPECT_EQ(State(qxcsHot)->BorderColor(), clWindowFrame);
    EXPECT_EQ(State(qxcsDisabled)->TextColor(), clBtnShadow);
    // A focused style has no text colour of its own here and takes the font's, while the disabled
    // one above is greyed whatever the font says.
    EXPECT_EQ(State(qxcsFocused)->TextColor(), Normal()->Font()->Color());
    EXPECT_EQ(Normal()->Color(), clBtnFace);  // no container: not window-coloured
    EXPECT_TRUE(Normal()->HotTrack());
    EXPECT_FALSE(Normal()->Shadow());
    EXPECT_TRUE(Normal()->TransparentBorder());
    EXPECT_EQ(Normal()->Edges(), qxBordersAll);
}

// The hot and focused borders are derived from the normal style's border, one step stronger:
// cbsSingle gives cbsThick and cbsNone gives cbsFlat. Without hot tracking the normal border is
// used as it is, and the disabled state is not raised.
TEST_F(StyleFixture, HotAndFocusedRaiseTheBorderOnlyWithHotTrack) {
    Normal()->SetBorderStyle(cbsSingle);
    EXPECT_EQ(State(qxcsHot)->BorderStyle(), cbsThick);
    EXPECT_EQ(State(qxcsDisabled)->BorderStyle(), cbsSingle);
    Normal()->SetHotTrack(false);
    EXPECT_EQ(State(qxcsHot)->BorderStyle(), cbsSingle);
    // Even a style without a border gains one on focus, so the border's presence can change with
    // the state.
    Normal()->SetBorderStyle(cbsNone);
    Normal()->SetHotTrack(true);
    EXPECT_EQ(State(qxcsFocused)->BorderStyle(), cbsFlat);
}

// Some values exist once for all states. Setting one through any state style stores it in the
// normal style, and the assigned bit appears there and not in the style that was called.
TEST_F(StyleFixture, StateStylesWriteNormalOnlyValuesToTheNormalStyle) {
    State(qxcsHot)->SetShadow(true);
    EXPECT_TRUE(Normal()->Shadow());
    EXPECT_NE(Normal()->AssignedValues() & StyleValueBit(csvShadow), 0u);
    EXPECT_EQ(State(qxcsHot)->AssignedValues() & StyleValueBit(csvShadow), 0u);
    TFont font;
    font.SetSize(20);
    State(qxcsFocused)->SetFont(&font);
    EXPECT_EQ(Normal()->Font()->Size(), 20);
    // This compares pointers: the states share one font object, so a change to it is seen in all
    // of them.
    EXPECT_EQ(State(qxcsDisabled)->Font(), Normal()->Font());
    // Colours are kept per state.
    State(qxcsFocused)->SetColor(clYellow);
    EXPECT_EQ(State(qxcsFocused)->Color(), clYellow);
    EXPECT_NE(Normal()->Color(), clYellow);
}

// A value is looked up in the style itself, then in the controller's style for the same state,
// then in the defaults. The focused border shows all three: clWindowFrame by default, clRed from
// the controller, clLime once set on the style.
TEST_F(StyleFixture, ControllerSuppliesUnassignedValuesPerState) {
    TqxStyleController controller(nullptr);
    Normal()->SetStyleController(&controller);
    EXPECT_EQ(Normal()->StyleController(), &controller);
    // The controller was assigned to the normal style alone, and the other states report it too.
    EXPECT_EQ(State(qxcsHot)->StyleController(), &controller);
    controller.Style(qxcsFocused)->SetBorderColor(clRed);
    EXPECT_EQ(State(qxcsFocused)->BorderColor(), clRed);
    EXPECT_EQ(Normal()->BorderColor(), clWindowFrame);
    // IsValueAssigned also counts a value supplied by the controller, whereas AssignedValues, used
    // further down, has bits for the style's own values only.
    EXPECT_TRUE(State(qxcsFocused)->IsValueAssigned(csvBorderColor));
    EXPECT_FALSE(Normal()->IsValueAssigned(csvBorderColor));
    // An own value wins over the controller's.
    State(qxcsFocused)->SetBorderColor(clLime);
    EXPECT_EQ(State(qxcsFocused)->BorderColor(), clLime);
    // The controller's font is copied into a style that has none of its own.
    controller.GetStyle()->Font()->SetSize(17);
    EXPECT_EQ(Normal()->Font()->Size(), 17);
    // Copying the controller's font must not mark it as the style's own, or later changes in the
    // controller would no longer come through.
    EXPECT_EQ(Normal()->AssignedValues() & StyleValueBit(csvFont), 0u);
    // The style's look-and-feel follows the controller's.
    controller.GetStyle()->LookAndFeel()->SetKind(lfStandard);
    EXPECT_EQ(Normal()->BorderStyle(), cbs3D);
}

// A controller may be freed while styles still follow it. It has to detach them, or their next
// lookup would read freed memory.
TEST_F(StyleFixture, FreedControllerLeavesItsListenersOnTheDefault) {
    auto controller = std::make_unique<TqxStyleController>(nullptr);
    Normal()->SetStyleController(controller.get());
    controller->GetStyle()->LookAndFeel()->SetKind(lfFlat);
    EXPECT_EQ(Normal()->BorderStyle(), cbsFlat);
    // The whole style set counts as one listener, not one for each state.
    EXPECT_EQ(controller->ListenerCount(), 1);
    controller.reset();
    EXPECT_EQ(Normal()->StyleController(), nullptr);
    // The process-wide default controller (when the editor unit installed one) is the master again.
    TqxStyleController* fallback = DefaultStyleController();
    // StyleController tells only what was assigned, so it is null above; ActiveStyleController
    // falls back to the default controller. That may be null too, and then the root look-and-feel
    // is the master.
    EXPECT_EQ(Normal()->ActiveStyleController(), fallback);
    EXPECT_EQ(Normal()->LookAndFeel()->GetMasterLookAndFeel(),
              fallback ? fallback->GetStyle()->LookAndFeel() : RootLookAndFeel());
    // The flat look was followed and not copied, so it goes away with the controller.
    EXPECT_EQ(Normal()->BorderStyle(), cbsUltraFlat);
}

// An assignment that would close a loop is dropped and the earlier value stays: second keeps null,
// and first keeps &second when told to follow itself. A loop would let a value lookup run round
// without end.
TEST_F(StyleFixture, ControllerCyclesAreIgnored) {
    TqxStyleController first(nullptr);
    TqxStyleController second(nullptr);
    first.GetStyle()->SetStyleController(&second);
    second.GetStyle()->SetStyleController(&first);
    EXPECT_EQ(second.GetStyle()->StyleController(), nullptr);
    first.GetStyle()->SetStyleController(&first);
    EXPECT_EQ(first.GetStyle()->StyleController(), &second);
}

// Brackets nest. Changes made inside are only noted, and the outermost EndUpdate fires one
// notification for all three of them.
TEST_F(StyleFixture, UpdateBracketsFireOneChange) {
    int changes = 0;
    struct Counter : TObject {
        explicit Counter(int* c) : count(c) {}
        int* count;
        void Changed(TObject*) { ++*count; }
    } counter(&changes);
    styles->SetOnChanged(TNotifyEvent(&counter, &Counter::Changed));
    Normal()->BeginUpdate();
    Normal()->BeginUpdate();
    Normal()->SetBorderColor(clRed);
    Normal()->SetColor(clBlue);
    Normal()->SetShadow(true);
    Normal()->EndUpdate();
    EXPECT_EQ(changes, 0);
    Normal()->EndUpdate();
    EXPECT_EQ(changes, 1);
    Normal()->EndUpdate();  // never below zero, nothing changed
    EXPECT_EQ(changes, 1);
    Normal()->SetBorderColor(clRed);  // assigned and equal: nothing
    EXPECT_EQ(changes, 1);
    // The counter is a local and is gone before the fixture's styles are, so the handler is
    // removed while it still points at a live object.
    styles->SetOnChanged(TNotifyEvent());
}

TEST_F(StyleFixture, StyleValueNamesAndStateValues) {
    // It starts at -1, so the comparison below fails if a successful lookup does not write its
    // result.
    TqxContainerStyleValue value = -1;
    // Names match without regard to case. LookAndFeel is refused further down because it is a
    // property of the style but not one of its style values.
    EXPECT_TRUE(Normal()->FindStyleValue(L"bordercolor", value));
    EXPECT_EQ(value, csvBorderColor);
    EXPECT_TRUE(Normal()->FindStyleValue(L"TRANSPARENTBORDER", value));
    EXPECT_EQ(value, csvTransparentBorder);
    EXPECT_FALSE(Normal()->FindStyleValue(L"LookAndFeel", value));
    EXPECT_EQ(Normal()->GetBaseStyleValues(), 632u);
    EXPECT_FALSE(Normal()->IsStateStyleValue(L"Edges"));
    EXPECT_TRUE(Normal()->IsStateStyleValue(L"TextColor"));
    EXPECT_FALSE(Normal()->IsStateStyleValue(L"StyleController"));
}

// Text colour and text style are kept beside the font and merged only in the paint font: that one
// is red and bold while Font() itself stays as it was.
TEST_F(StyleFixture, AssignCopiesStoredValuesAndPaintFontCarriesTextValues) {
    Normal()->SetBorderStyle(cbsThick);
    Normal()->SetTextColor(clRed);
    Normal()->SetTextStyle(TFontStyles{fsBold});
    TqxContainerStyles copy(nullptr, TqxContainerStyleClass::Of<TqxContainerStyle>());
    copy.AssignNormalStyle(Normal());
    EXPECT_EQ(copy.GetNormalStyle()->BorderStyle(), cbsThick);
    // The assigned bits travel with the values, so what was unset in the source goes on following
    // the defaults in the copy.
    EXPECT_EQ(copy.GetNormalStyle()->AssignedValues(), Normal()->AssignedValues());
    TFont* paint = copy.GetNormalStyle()->GetPaintFont();
    EXPECT_EQ(paint->Color(), clRed);
    EXPECT_TRUE(paint->Style().Contains(fsBold));
    EXPECT_FALSE(copy.GetNormalStyle()->Font()->Style().Contains(fsBold));
    TFont notAStyle;
    EXPECT_ANY_THROW(copy.GetNormalStyle()->Assign(&notAStyle));
}

// A raw style resolves nothing: an unset colour reads clDefault and unset edges are empty, where
// an ordinary style would supply its defaults.
TEST(RawStyle, IsAPlainValueHolder) {
    TFont font;
    font.SetStyle(TFontStyles{fsItalic});
    TqxContainerStyle raw(nullptr, qxcsNormal, nullptr, true);
    raw.SetFont(&font);
    // A raw style hands back the very font it was given, so that font has to outlive it; here it
    // is declared first and destroyed last.
    EXPECT_EQ(raw.Font(), &font);
    EXPECT_EQ(raw.BorderColor(), clDefault);
    EXPECT_EQ(raw.Edges(), TqxBorders{});
    EXPECT_TRUE(raw.TransparentBorder());
    EXPECT_TRUE(raw.TextStyle().Contains(fsItalic));
    // 0x3FF has the ten low bits set although only the font was given, so a raw style reports its
    // values as assigned without their having been set.
    EXPECT_EQ(raw.AssignedValues(), 0x3FFu);
}

// A style set of its own class, named by its owner.
class TCountedStyles : public TqxContainerStyles {
    QV_CLASS(TCountedStyles, TqxContainerStyles)
public:
    TCountedStyles(TPersistent* AOwner, TqxContainerStyleClass AStyleClass) : TqxContainerStyles(AOwner, AStyleClass) {
        ++made;
    }
    // The count is shared by the whole process, so a test that reads it has to reset it first.
    static inline int made = 0;
};

class CountedController : public TqxStyleController {
public:
    // The class reference goes to the base constructor because the base creates the style set; the
    // derived class only names which one.
    explicit CountedController(TComponent* AOwner)
        : TqxStyleController(AOwner, TqxContainerStyleClass::Of<TqxContainerStyle>(),
                             TqxContainerStylesClass::Of<TCountedStyles>()) {}
};

class CountedContainer : public TqxContainer {
public:
    explicit CountedContainer(TComponent* AOwner)
        : TqxContainer(AOwner, TqxContainerStyleClass::Of<TqxContainerStyle>(),
                       TqxContainerViewInfoClass::Of<TqxContainerViewInfo>(),
                       TqxContainerStylesClass::Of<TCountedStyles>()) {}
};

// The count of 2 at the end stands for one set made by the controller and one by the container, so
// neither makes a plain set first and then replaces it.
TEST(StylesClass, ContainersAndControllersMakeTheStyleSetOfTheClassTheyName) {
    TCountedStyles::made = 0;
    CountedController controller(nullptr);
    EXPECT_EQ(controller.GetStylesClass(), TCountedStyles::StaticClass());
    EXPECT_TRUE(controller.Styles()->InheritsFrom(TCountedStyles::StaticClass()));
    CountedContainer container(nullptr);
    EXPECT_EQ(container.GetStylesClass(), TCountedStyles::StaticClass());
    EXPECT_TRUE(container.Styles()->InheritsFrom(TCountedStyles::StaticClass()));
    EXPECT_EQ(TCountedStyles::made, 2);
    // Without one named, the plain style set.
    TqxStyleController plain(nullptr);
    EXPECT_EQ(plain.GetStylesClass(), TqxContainerStyles::StaticClass());
    TqxContainer plainContainer(nullptr);
    EXPECT_EQ(plainContainer.GetStylesClass(), TqxContainerStyles::StaticClass());
}

TEST(StyleScaling, AControllerScalesItsOwnFontOnceOrAsksItsOwnController) {
    TqxStyleController outer(nullptr), inner(nullptr);
    outer.GetStyle()->Font()->SetSize(10);  // assigns Font
    inner.GetStyle()->SetStyleController(&outer);
    // Without a font of its own the inner controller passes the request on.
    inner.ScaleFont(3, 2);
    // 10 * 3 / 2 = 15, reached through the inner controller, which leaves its own font alone.
    EXPECT_EQ(outer.GetStyle()->Font()->Size(), 15);
    // Once in a controller's life.
    outer.ScaleFont(3, 2);
    // A second scaling would bring the size to 22 or more. It stays at 15 because the request
    // passed on by the inner controller used up the outer one's single scaling.
    EXPECT_EQ(outer.GetStyle()->Font()->Size(), 15);
    // A controller with no font and no controller of its own does nothing.
    TqxStyleController lone(nullptr);
    const Integer size = lone.GetStyle()->Font()->Size();
    lone.ScaleFont(2, 1);
    EXPECT_EQ(lone.GetStyle()->Font()->Size(), size);
}

TEST(StyleScaling, AContainerScalesAnOwnFontWithItsBounds) {
    TqxContainer container(nullptr);
    // With the parent's font turned off, the size set below belongs to the container itself, which
    // is the case where it scales the font.
    container.SetParentFont(false);
    container.SetBounds(0, 0, 100, 20);
    container.Style()->Font()->SetSize(10);
    static_cast<TControl&>(container).ChangeScale(3, 2);
    // The font and the bounds take the same factor: 10 becomes 15 and the width of 100 becomes
    // 150.
    EXPECT_EQ(container.Style()->Font()->Size(), 15);
    EXPECT_EQ(container.Width(), 150);
    // Equal factors scale nothing.
    static_cast<TControl&>(container).ChangeScale(2, 2);
    EXPECT_EQ(container.Style()->Font()->Size(), 15);

    // A font that comes from the controller is left to the controller, which
    // scales it only while the container loads.
    TqxStyleController controller(nullptr);
    controller.GetStyle()->Font()->SetSize(8);
    TqxContainer follower(nullptr);
    follower.Style()->SetStyleController(&controller);
    // The follower is not loading, so the controller's size stays 8 and does not become 16.
    static_cast<TControl&>(follower).ChangeScale(2, 1);
    EXPECT_EQ(controller.GetStyle()->Font()->Size(), 8);
}

}  // namespace

// This completes the QV_CLASS declaration in the class body. It stands after the unnamed
// namespace, whose names are still visible here.
QV_DEFINE_CLASS(TCountedStyles) {}
