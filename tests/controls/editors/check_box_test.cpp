// The check box on a shown form, driven by real clicks and the space key: the
// state cycle, the order of its events for each kind of change, a press that
// leaves the control, the values that stand for the states, and its glyph on
// pixels (visual style, frame-control drawing, user strips).
#include "controls/editors/checkradio/check_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/editcore/edit_repository.h"
#include "controls/editors/checkradio/check_box_view_info.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/form_text.h"
#include "framework/vcl/actions.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/forms.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// The events of a check box, in the order they fired.
class EventLog : public TObject {
public:
    std::vector<String> events;
    bool allowEditing = true;
    void Editing(TObject*, bool& CanEdit) {
        events.push_back(L"editing");
        CanEdit = allowEditing;
    }
    void Click(TObject*) { events.push_back(L"click"); }
    void Change(TObject*) { events.push_back(L"change"); }
    void ValueChanged(TObject*) { events.push_back(L"value"); }
};

using Events = std::vector<String>;

struct CheckBoxTest : qvtest::ShownFormTest {
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 120, 120, 24);
        other->SetTabOrder(1);
        box = new TqxCheckBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 160, 24);
        box->SetCaption(L"Flag");
        box->SetTabOrder(0);
        Listen(box);
    }
    void Listen(TqxCheckBox* ABox) {
        ABox->OnClick = TNotifyEvent(&log, &EventLog::Click);
        ABox->OnEditing = TqxEditEditingEvent(&log, &EventLog::Editing);
        ABox->Properties()->OnChange = TNotifyEvent(&log, &EventLog::Change);
        ABox->Properties()->OnEditValueChanged = TNotifyEvent(&log, &EventLog::ValueChanged);
    }
    // The middle of the glyph, in the box's client coordinates.
    TPoint GlyphCentre() const {
        const TRect glyph = box->CheckBoxViewInfo()->GlyphRect;
        return TPoint((glyph.Left + glyph.Right) / 2, (glyph.Top + glyph.Bottom) / 2);
    }
    void ClickBox() {
        const TPoint p = GlyphCentre();
        qvtest::ClickAt(box->Handle(), p.X, p.Y);
        qvtest::PumpPending();
    }
    void PressSpace() {
        box->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == box->Handle(); }));
        qvtest::PressKey(VK_SPACE);
        qvtest::PumpPending();
    }

    TEdit* other = nullptr;
    TqxCheckBox* box = nullptr;
    EventLog log;
};

TEST_F(CheckBoxTest, ANewCheckBoxIsUncheckedWithTheUncheckedValue) {
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_EQ(VarType(box->EditValue()), varBoolean);
    EXPECT_FALSE(box->EditValue().AsBoolean());
    EXPECT_EQ(box->Width(), 160);
    TqxCheckBox fresh(nullptr);
    EXPECT_EQ(fresh.Width(), 121);
}

// The next state of a user toggle by AllowGrayed and the state before, the same
// whether the user clicks or presses Space.
TEST_F(CheckBoxTest, UserTogglesFollowTheCycleByClickAndBySpace) {
    struct Row {
        bool allowGrayed;
        TqxCheckBoxState from, to;
    };
    const Row rows[] = {
        {false, cbsUnchecked, cbsChecked}, {false, cbsChecked, cbsUnchecked}, {false, cbsGrayed, cbsChecked},
        {true, cbsUnchecked, cbsGrayed},   {true, cbsGrayed, cbsChecked},     {true, cbsChecked, cbsUnchecked},
    };
    Show();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "AllowGrayed " << row.allowGrayed << ", from " << int(row.from));
        box->Properties()->SetAllowGrayed(row.allowGrayed);
        box->SetState(row.from);
        ClickBox();
        EXPECT_EQ(box->State(), row.to) << "click";
        box->SetState(row.from);
        PressSpace();
        EXPECT_EQ(box->State(), row.to) << "space";
    }
}

TEST_F(CheckBoxTest, EventsOfAUserToggleComeWithTheValueMarkedAsTheUsers) {
    Show();
    ClickBox();
    EXPECT_EQ(log.events, (Events{L"editing", L"click", L"change", L"value"}));
    EXPECT_TRUE(box->UserModified());
    // Modified by the user already: OnEditing is not asked again.
    log.events.clear();
    PressSpace();
    EXPECT_EQ(log.events, (Events{L"click", L"change", L"value"}));
    EXPECT_EQ(box->State(), cbsUnchecked);
}

TEST_F(CheckBoxTest, ARefusedEditingLeavesTheStateAndFiresNothingElse) {
    Show();
    log.allowEditing = false;
    ClickBox();
    EXPECT_EQ(box->State(), cbsUnchecked);
    for (const String& event : log.events) EXPECT_EQ(event, L"editing");
}

TEST_F(CheckBoxTest, CheckedSetInCodeFiresValueChangedClickAndChangeOnce) {
    box->SetChecked(true);
    EXPECT_EQ(log.events, (Events{L"value", L"click", L"change"}));
    EXPECT_TRUE(box->EditValue().AsBoolean());
    log.events.clear();
    box->SetChecked(true);
    EXPECT_TRUE(log.events.empty());
    // The edit value set directly does not click.
    box->SetEditValue(Variant(false));
    EXPECT_EQ(log.events, (Events{L"value", L"change"}));
}

TEST_F(CheckBoxTest, PressInsideAndReleaseOutsideDoesNotToggle) {
    Show();
    const TPoint p = GlyphCentre();
    qvtest::MoveMouseTo(box->Handle(), p.X, p.Y);
    qvtest::PressMouseButton();
    EXPECT_EQ(box->CheckBoxViewInfo()->GlyphState, cgsPressed);
    qvtest::MoveMouseTo(box->Handle(), p.X, 80);
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_TRUE(log.events.empty());
    // Pressed and released inside: one toggle.
    qvtest::MoveMouseTo(box->Handle(), p.X, p.Y);
    qvtest::PressMouseButton();
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    EXPECT_EQ(box->State(), cbsChecked);
}

TEST_F(CheckBoxTest, HoldingSpaceShowsPressedAndLosingTheFocusCancels) {
    Show();
    box->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == box->Handle(); }));
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = VK_SPACE;
    SendInput(1, &down, sizeof(down));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return box->SpacePressed(); }));
    EXPECT_EQ(box->CheckBoxViewInfo()->GlyphState, cgsPressed);
    EXPECT_EQ(box->State(), cbsUnchecked);
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_FALSE(box->SpacePressed());
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &up, sizeof(up));
    qvtest::PumpPending();
    EXPECT_EQ(box->State(), cbsUnchecked);
}

// Booleans compare with other values by their texts: True is not "1".
TEST_F(CheckBoxTest, ValueCheckedOneMakesTrueReadGrayed) {
    TqxCheckBoxProperties* props = box->Properties();
    props->SetValueChecked(Variant(1));
    props->SetValueUnchecked(Variant(0));
    box->SetEditValue(Variant(true));
    EXPECT_EQ(box->State(), cbsGrayed);
    box->SetEditValue(Variant(1));
    EXPECT_EQ(box->State(), cbsChecked);
    box->SetEditValue(Variant(L"1"));
    EXPECT_EQ(box->State(), cbsChecked);
    box->SetEditValue(Null);
    EXPECT_EQ(box->State(), cbsGrayed);
}

TEST_F(CheckBoxTest, ValuesThatWouldMakeTwoStatesEqualAreIgnored) {
    TqxCheckBoxProperties* props = box->Properties();
    props->SetValueUnchecked(Variant(true));
    EXPECT_FALSE(props->ValueUnchecked().AsBoolean());
    props->SetValueChecked(Null);
    EXPECT_TRUE(props->ValueChecked().AsBoolean());
    props->SetValueGrayed(Variant(L"x"));
    EXPECT_EQ(props->ValueGrayed().AsString(), L"x");
    props->SetValueGrayed(Null);
    EXPECT_TRUE(VarIsNull(props->ValueGrayed()));
    EXPECT_EQ(props->GetDisplayText(Variant(true), false), L"True");
    EXPECT_EQ(props->GetDisplayText(Variant(false), false), L"False");
    EXPECT_EQ(props->GetDisplayText(Null, false), L"");
}

// A linked action's Checked reaches the box without any of its events.
TEST_F(CheckBoxTest, AnActionUpdateChangesTheStateSilently) {
    TAction action(form);
    box->SetAction(&action);
    log.events.clear();
    action.SetChecked(true);
    EXPECT_EQ(box->State(), cbsChecked);
    action.SetChecked(false);
    EXPECT_EQ(box->State(), cbsUnchecked);
    EXPECT_TRUE(log.events.empty());
}

TEST(CheckBoxRegistrationTest, TheCheckBoxKindIsRegisteredWithItsDescription) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxCheckBoxProperties::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(registry->Descriptions(index),
              L"CheckBox|Represents a check box control that allows selecting an option");
}

}  // namespace

// A form whose check boxes report their events, read from form text.
class CheckBoxForm : public TForm {
    QV_CLASS(CheckBoxForm, TForm)
public:
    explicit CheckBoxForm(TComponent* AOwner) : TForm(AOwner) {}
    std::vector<String> events;
    void BoxClick(TObject*) { events.push_back(L"click"); }
    void BoxValueChanged(TObject*) { events.push_back(L"value"); }
};

QV_DEFINE_CLASS(CheckBoxForm) {
    c.Constructor<TComponent*>();
    c.Method(L"BoxClick", &CheckBoxForm::BoxClick);
    c.Method(L"BoxValueChanged", &CheckBoxForm::BoxValueChanged);
}

namespace {

// Values read from a form fire nothing; a streamed State wins over a linked
// checked action, and without one the action's Checked is taken.
TEST(CheckBoxStreamingTest, LoadingFiresNothingAndKeepsTheStreamedState) {
    const String text =
        L"object Form1: CheckBoxForm\n"
        L"  object Action1: TAction\n"
        L"    Checked = True\n"
        L"  end\n"
        L"  object Streamed: TqxCheckBox\n"
        L"    Action = Action1\n"
        L"    Properties.OnEditValueChanged = BoxValueChanged\n"
        L"    State = cbsGrayed\n"
        L"    OnClick = BoxClick\n"
        L"  end\n"
        L"  object FromAction: TqxCheckBox\n"
        L"    Action = Action1\n"
        L"    Properties.OnEditValueChanged = BoxValueChanged\n"
        L"    OnClick = BoxClick\n"
        L"  end\n"
        L"  object Plain: TqxCheckBox\n"
        L"    Properties.OnEditValueChanged = BoxValueChanged\n"
        L"    State = cbsChecked\n"
        L"    OnClick = BoxClick\n"
        L"  end\n"
        L"end\n";
    std::unique_ptr<TComponent> root(ReadComponentText(text, nullptr));
    auto* form = dynamic_cast<CheckBoxForm*>(root.get());
    ASSERT_TRUE(form);
    auto box = [&](const wchar_t* AName) { return dynamic_cast<TqxCheckBox*>(root->FindComponent(AName)); };
    EXPECT_EQ(box(L"Streamed")->State(), cbsGrayed);
    EXPECT_EQ(box(L"FromAction")->State(), cbsChecked);
    EXPECT_EQ(box(L"Plain")->State(), cbsChecked);
    EXPECT_TRUE(form->events.empty());
    // The streamed state is written back; the action's is not.
    const String written = WriteComponentText(root.get());
    EXPECT_NE(written.find(L"State = cbsGrayed"), String::npos);
    EXPECT_NE(written.find(L"State = cbsChecked"), String::npos);
    qvtest::PumpPending();
}

// --- The glyph on pixels -----------------------------------------------------------------

// A strip of ACount 12 x 12 images, each a colour of its own, the bottom row
// in the transparent key colour.
void MakeStrip(TBitmap& AStrip, Integer ACount, const std::vector<TColor>& AColors) {
    qvtest::Fill(AStrip, 12 * ACount, 12, clFuchsia);
    for (Integer i = 0; i < ACount; ++i) {
        AStrip.Canvas()->Brush()->SetColor(AColors[i]);
        AStrip.Canvas()->FillRect(TRect(12 * i, 0, 12 * i + 12, 11));
    }
}

// A user strip of 1, 2, 3 or 6 images: each state shows the image it reads,
// the pressed states of short strips fall back to the normal ones, and no
// state reads past the strip.
TEST(CheckBoxGlyphTest, UserStripsShowTheImageOfEachState) {
    const std::vector<TColor> colors = {clRed, clLime, clBlue, clYellow, clAqua, clNavy};
    struct Case {
        TqxCheckBoxState state;
        TqxCheckGlyphState glyph;
        Integer image[4];  // for strips of 1, 2, 3 and 6 images
    };
    const Case cases[] = {
        {cbsUnchecked, cgsNormal, {0, 0, 0, 0}}, {cbsChecked, cgsNormal, {0, 1, 1, 1}},
        {cbsGrayed, cgsNormal, {0, 1, 2, 2}},    {cbsUnchecked, cgsPressed, {0, 0, 0, 3}},
        {cbsChecked, cgsPressed, {0, 1, 1, 4}},  {cbsGrayed, cgsPressed, {0, 1, 2, 5}},
    };
    const Integer counts[] = {1, 2, 3, 6};
    for (Integer k = 0; k < 4; ++k) {
        TBitmap strip;
        MakeStrip(strip, counts[k], colors);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << counts[k] << " images, state " << int(c.state) << ", glyph " << int(c.glyph));
            EXPECT_EQ(CheckBoxGlyphIndex(c.state, c.glyph, counts[k]), c.image[k]);
            TBitmap target;
            qvtest::Fill(target, 20, 20, clWhite);
            TqxCanvas canvas(target.Canvas());
            TqxCheckBoxGlyphParams params;
            params.CheckState = c.state;
            params.GlyphState = c.glyph;
            params.Glyph = &strip;
            params.GlyphCount = counts[k];
            params.Color = clWhite;
            DrawCheckBoxGlyph(&canvas, TRect(4, 4, 16, 16), params);
            EXPECT_EQ(target.Canvas()->Pixels(10, 8), colors[c.image[k]]);
            EXPECT_EQ(target.Canvas()->Pixels(10, 15), clWhite) << "the key colour shows the background";
        }
    }
}

// Paints the box into a bitmap on a grey form background.
void PaintBox(TqxCheckBox* ABox, TBitmap& ATarget) {
    qvtest::Fill(ATarget, ABox->Width(), ABox->Height(), clBtnFace);
    ABox->PaintTo(ATarget.Canvas()->Handle(), 0, 0);
}

struct CheckBoxGlyphPaintTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        box = new TqxCheckBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 160, 24);
        box->SetCaption(L"Flag");
        Show();
    }
    TqxCheckBox* box = nullptr;
};

// With the native look the glyph is the theme's check box of each state.
TEST_F(CheckBoxGlyphPaintTest, TheNativeGlyphIsTheThemesCheckBoxOfTheState) {
    ASSERT_TRUE(ThemeClassUsable(totButton)) << "the test prefixes run with a visual style";
    box->Style()->LookAndFeel()->SetNativeStyle(true);
    qvtest::MoveMouseTo(form->Handle(), 300, 150);
    struct Case {
        TqxCheckBoxState state;
        TqxCheckBoxNullValueShowingStyle nullStyle;
        int themeState;
    };
    const Case cases[] = {{cbsUnchecked, nssGrayedChecked, 1},
                          {cbsChecked, nssGrayedChecked, 5},
                          {cbsGrayed, nssGrayedChecked, 9},
                          {cbsGrayed, nssInactive, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.themeState);
        box->Properties()->SetNullStyle(c.nullStyle);
        box->SetState(c.state);
        qvtest::PumpPending();
        TqxCustomCheckBoxViewInfo* vi = box->CheckBoxViewInfo();
        EXPECT_EQ(vi->NativeGlyphState, c.themeState);
        TBitmap painted, expected;
        PaintBox(box, painted);
        PaintBox(box, expected);
        const TRect glyph = vi->GlyphRect;
        RECT r = *glyph.AsRect();
        qd::DrawThemeBackground(CachedThemeHandle(totButton), expected.Canvas()->Handle(), 3, c.themeState, &r,
                                nullptr);
        Integer differing = 0;
        for (Integer y = glyph.Top + 1; y < glyph.Bottom - 1; ++y)
            for (Integer x = glyph.Left + 1; x < glyph.Right - 1; ++x)
                if (painted.Canvas()->Pixels(x, y) != expected.Canvas()->Pixels(x, y)) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

// Without visual styles the 3D frame-control glyph is drawn: a sunken frame,
// a window-coloured interior and the mark only when checked.
struct CheckBoxWithoutStylesTest : CheckBoxGlyphPaintTest {
    void SetUp() override {
        ReleaseThemeLibrary();
        BindThemeLibrary(L"qv-no-such-theme-library.dll");
        CheckBoxGlyphPaintTest::SetUp();
    }
    void TearDown() override {
        CheckBoxGlyphPaintTest::TearDown();
        ReleaseThemeLibrary();
        BindThemeLibrary();
    }
};

TEST_F(CheckBoxWithoutStylesTest, ThePlainGlyphHasASunkenFrameAndAMarkWhenChecked) {
    box->Style()->LookAndFeel()->SetNativeStyle(true);
    box->Style()->LookAndFeel()->SetKind(lfStandard);
    qvtest::PumpPending();
    TqxCustomCheckBoxViewInfo* vi = box->CheckBoxViewInfo();
    EXPECT_EQ(vi->NativeGlyphState, 0);
    EXPECT_EQ(vi->FrameKind, cbs3D);
    TBitmap unchecked, checked;
    PaintBox(box, unchecked);
    box->SetChecked(true);
    qvtest::PumpPending();
    PaintBox(box, checked);
    const TRect glyph = vi->GlyphRect;
    // The outer edge is sunken: shadow at the top left.
    EXPECT_EQ(unchecked.Canvas()->Pixels(glyph.Left, glyph.Top), qvtest::Rgb(clBtnShadow));
    Integer marked = 0, windowColoured = 0;
    for (Integer y = glyph.Top + 2; y < glyph.Bottom - 2; ++y)
        for (Integer x = glyph.Left + 2; x < glyph.Right - 2; ++x) {
            if (unchecked.Canvas()->Pixels(x, y) == qvtest::Rgb(clWindow)) ++windowColoured;
            if (checked.Canvas()->Pixels(x, y) != unchecked.Canvas()->Pixels(x, y)) ++marked;
        }
    EXPECT_GT(windowColoured, (glyph.Width() - 4) * (glyph.Height() - 4) / 2);
    EXPECT_GT(marked, 5);

    // The ultra-flat glyph: a one-pixel frame and a mark from the system's check mark.
    box->Style()->LookAndFeel()->SetKind(lfUltraFlat);
    qvtest::MoveMouseTo(form->Handle(), 300, 150);
    qvtest::PumpPending();
    EXPECT_EQ(vi->FrameKind, cbsUltraFlat);
    TBitmap flat;
    PaintBox(box, flat);
    const TRect flatGlyph = vi->GlyphRect;
    Integer markPixels = 0;
    for (Integer y = flatGlyph.Top + 2; y < flatGlyph.Bottom - 2; ++y)
        for (Integer x = flatGlyph.Left + 2; x < flatGlyph.Right - 2; ++x)
            if (flat.Canvas()->Pixels(x, y) == qvtest::Rgb(clBtnText)) ++markPixels;
    EXPECT_GT(markPixels, 5);
    box->SetChecked(false);
    qvtest::PumpPending();
    PaintBox(box, flat);
    Integer notWindow = 0;
    for (Integer y = flatGlyph.Top + 2; y < flatGlyph.Bottom - 2; ++y)
        for (Integer x = flatGlyph.Left + 2; x < flatGlyph.Right - 2; ++x)
            if (flat.Canvas()->Pixels(x, y) != qvtest::Rgb(clWindow)) ++notWindow;
    EXPECT_EQ(notWindow, 0) << "unchecked: the interior only";
}

// A one-image strip, checked and held pressed by the mouse: the state reads
// the strip's only image instead of a cell past its end.
TEST_F(CheckBoxGlyphPaintTest, APressedBoxWithAOneImageStripShowsThatImage) {
    TBitmap strip;
    MakeStrip(strip, 1, {clRed});
    box->Properties()->SetGlyph(&strip);
    box->Properties()->SetGlyphCount(1);
    box->SetChecked(true);
    qvtest::PumpPending();
    TqxCustomCheckBoxViewInfo* vi = box->CheckBoxViewInfo();
    const TPoint centre((vi->GlyphRect.Left + vi->GlyphRect.Right) / 2, (vi->GlyphRect.Top + vi->GlyphRect.Bottom) / 2);
    qvtest::MoveMouseTo(box->Handle(), centre.X, centre.Y);
    qvtest::PressMouseButton();
    ASSERT_EQ(vi->GlyphState, cgsPressed);
    const qvtest::Pixels shown = qvtest::CaptureClient(box->Handle());
    EXPECT_EQ(shown.At(centre.X, centre.Y - 2), COLORREF(qvtest::Rgb(clRed)));
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
}

}  // namespace
