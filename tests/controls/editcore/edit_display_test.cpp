// The edit base control's display on a shown form: auto size from the font,
// border and buttons and what of the size is streamed, repainting only what
// changed, edit buttons clicked by the mouse, by a double click and by their
// accelerator, and the refresh guard.
#include <gtest/gtest.h>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_buttons.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/editcore/test_editor.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace edittest {

using namespace qvtest;

namespace {

// Runs a test editor on a real form and checks its size, its update regions, its button events and
// what it draws. A test adds the editor and its first buttons, then calls Show, which paints and
// empties the message queue; button bounds come from the view info and are read only after that.
// Mouse input goes through the editor's window procedure with the real cursor moved along. Small
// derived classes at the end supply a nested refresh and a bound value.
struct EditDisplayTest : qvtest::ShownFormTest {
    void SetUp() override {
        // The tests move the cursor; others expect it where it was.
        GetCursorPos(&cursor);
        ShownFormTest::SetUp();
        form->SetBounds(40, 40, 420, 300);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    // The form owns the editor and frees it, so tests do not delete it. The height of R is only a
    // request: with auto size on, the editor picks its own.
    TTestTextEdit* AddEdit(const TRect& R) {
        auto* edit = new TTestTextEdit(form);
        edit->SetParent(form);
        edit->SetBoundsRect(R);
        return edit;
    }
    // Update paints at once and PumpPending runs what was posted meanwhile, so sizes and bounds
    // have settled when the test reads them.
    void Show() {
        ShownFormTest::Show();
        form->Update();
        qvtest::PumpPending();
    }
    // Buttons of the given kinds; the first is hidden so that visible and
    // collection indexes differ.
    void AddButtons(TTestTextEdit* edit, std::initializer_list<TqxEditButtonKind> kinds) {
        // With {bkEllipsis, bkDown} the collection holds three buttons: 0 is hidden, 1 and 2 are
        // seen as visible indexes 0 and 1.
        TqxEditButtons* buttons = edit->Properties()->Buttons();
        buttons->Add()->SetVisible(false);
        for (TqxEditButtonKind kind : kinds) buttons->Add()->SetKind(kind);
    }
    // Takes the visible index, not the index in Buttons. After AddButtons the two differ by one.
    static TRect ButtonBounds(TTestTextEdit* edit, Integer AVisibleIndex) {
        return edit->GetViewInfo()->ButtonInfo(AVisibleIndex)->Bounds;
    }
    static TPoint Center(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }
    // Mouse messages as the window gets them, the cursor put there first (the
    // editor reads it for double clicks).
    static void Mouse(TTestTextEdit* edit, UINT AMsg, const TPoint& P, WPARAM AKeys) {
        // P is in client coordinates, as the mouse message wants it, while SetCursorPos needs
        // screen coordinates. SendMessageW returns after the editor has handled the message, so
        // results can be checked right away.
        const TPoint screen = edit->ClientToScreen(P);
        SetCursorPos(screen.X, screen.Y);
        SendMessageW(edit->Handle(), AMsg, AKeys, MAKELPARAM(P.X, P.Y));
    }

    POINT cursor{};
};

Integer TextHeightOf(TFont* AFont) {
    TqxScreenCanvas* canvas = ContainerScreenCanvas();
    // AFont stays set on the canvas after the call, and the canvas is not owned here.
    canvas->SetFont(AFont);
    return canvas->TextHeight(L"Zg");
}

TEST_F(EditDisplayTest, AutoSizeFitsTheFontAndBorderAndIsNotStored) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 160, 90));
    Show();
    ASSERT_TRUE(edit->AutoSize());
    const Integer small = edit->Height();
    EXPECT_LT(small, 80) << "the height follows the content, not the bounds set";
    // What the height holds besides one line of text. It has to stay the same when the font grows,
    // so height minus text height is compared again after the font change.
    const Integer chrome = small - TextHeightOf(edit->GetStyle()->Font());
    EXPECT_GT(chrome, 0) << "border and margins add to the text";

    edit->GetStyle()->Font()->SetSize(20);
    qvtest::PumpPending();
    EXPECT_GT(edit->Height(), small);
    EXPECT_EQ(edit->Height() - TextHeightOf(edit->GetStyle()->Font()), chrome)
        << "a bigger font grows the editor by the text height only";

    // Only the width is streamed while the height is automatic.
    const String text = WriteComponentText(form);
    // The search covers the text of the whole form, so a "Height = " line of the form itself would
    // match too if it had the same number. The width looked for is 160 - 10 = 150, from the bounds
    // given to AddEdit.
    EXPECT_EQ(text.find(L"Height = " + IntToStr(edit->Height())), String::npos) << text;
    EXPECT_NE(text.find(L"Width = 150"), String::npos) << text;

    edit->SetAutoSize(false);
    // With auto size off the height belongs to the user: 70 is kept as set and is written to the
    // form text.
    edit->SetHeight(70);
    EXPECT_EQ(edit->GetHeight(), 70);
    EXPECT_NE(WriteComponentText(form).find(L"Height = 70"), String::npos);
    edit->SetAutoSize(true);
    EXPECT_LT(edit->Height(), 70) << "turning auto size on sizes the editor again";
}

TEST_F(EditDisplayTest, AutoWidthFollowsTheButtonsAndIsNotStoredEither) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 300, 34));
    // The test relies on this mode making the width follow the buttons. The bounds ask for 300 -
    // 10 = 290, and the editor must come out narrower.
    edit->Properties()->SetButtonLayoutMode(2);
    AddButtons(edit, {bkEllipsis});
    Show();
    const Integer oneButton = edit->Width();
    EXPECT_LT(oneButton, 290);
    TqxEditButton* second = edit->Properties()->Buttons()->Add();
    second->SetKind(bkEllipsis);
    second->SetWidth(30);
    qvtest::PumpPending();
    EXPECT_EQ(edit->Width() - oneButton, 30) << "a second button of width 30 widens the editor by it";

    const String text = WriteComponentText(form);
    EXPECT_EQ(text.find(L"Width = " + IntToStr(edit->Width())), String::npos) << text;
    EXPECT_EQ(text.find(L"Height = " + IntToStr(edit->Height())), String::npos) << text;
}

TEST_F(EditDisplayTest, AnAutoSizedEditorAlignedToTheClientKeepsTheAlignedSize) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 160, 34));
    // Alignment wins over auto size in both directions; otherwise the editor would shrink back to
    // the height of its font.
    edit->SetAlign(alClient);
    Show();
    const TRect client = form->ClientRect();
    EXPECT_EQ(edit->Width(), client.Width());
    EXPECT_EQ(edit->Height(), client.Height());
}

TEST_F(EditDisplayTest, OnlyWhatChangedIsRepainted) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 200, 34));
    AddButtons(edit, {bkEllipsis, bkDown});
    Show();
    const HWND window = edit->Handle();
    const TRect b0 = ButtonBounds(edit, 0);
    const TRect b1 = ButtonBounds(edit, 1);
    auto updateRegion = [&] {
        // GetUpdateRgn fills a region that must already exist, hence the empty one. FALSE asks for
        // no background erase, so looking at the update region does not disturb it.
        TGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
        GetUpdateRgn(window, region, FALSE);
        return region;
    };

    // Into the editor: it becomes hot, so its frame repaints but not the inner edit.
    ValidateRect(window, nullptr);
    // The return value says whether anything changed. The window was validated just before, so the
    // region read next holds only what this call invalidated.
    EXPECT_TRUE(edit->RefreshViewState(Center(b0), qxcmbNone, TShiftState(), true));
    {
        TGdiObject<HRGN> region = updateRegion();
        const TRect inner = edit->Inner()->BoundsRect();
        EXPECT_TRUE(PtInRegion(region, b0.Left + 1, b0.Top + 1));
        EXPECT_FALSE(PtInRegion(region, inner.Left + 2, inner.Top + 2)) << "the inner edit paints itself";
    }

    // The same position again: nothing changed, nothing repaints.
    ValidateRect(window, nullptr);
    EXPECT_FALSE(edit->RefreshViewState(Center(b0), qxcmbNone, TShiftState(), true));
    RECT none{};
    EXPECT_FALSE(GetUpdateRect(window, &none, FALSE));

    // From one button to the other: exactly the two buttons repaint.
    ValidateRect(window, nullptr);
    EXPECT_TRUE(edit->RefreshViewState(Center(b1), qxcmbNone, TShiftState(), true));
    // The expected region is the union of the two button rectangles. EqualRgn compares exactly, so
    // repainting the frame or the text as well would fail the test.
    TGdiObject<HRGN> expected(CreateRectRgnIndirect(b0.AsRect()));
    TGdiObject<HRGN> second(CreateRectRgnIndirect(b1.AsRect()));
    CombineRgn(expected, expected, second, RGN_OR);
    EXPECT_TRUE(EqualRgn(updateRegion(), expected));
}

TEST_F(EditDisplayTest, PressingAndReleasingOverAButtonClicksIt) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 200, 34));
    AddButtons(edit, {bkEllipsis, bkDown});
    std::vector<Integer> clicks;
    struct Recorder : TObject {
        std::vector<Integer>* clicks;
        void Click(TObject*, Integer AIndex) { clicks->push_back(AIndex); }
    } recorder;
    recorder.clicks = &clicks;
    edit->Properties()->OnButtonClick = TqxEditButtonClickEvent(&recorder, &Recorder::Click);
    Show();
    const TPoint onSecond = Center(ButtonBounds(edit, 1));

    Mouse(edit, WM_LBUTTONDOWN, onSecond, MK_LBUTTON);
    EXPECT_EQ(edit->CapturedButtonIndex(), 1) << "the pressed button holds the capture";
    Mouse(edit, WM_LBUTTONUP, onSecond, 0);
    // Two numberings meet here. The capture and buttonEvents use the visible index, 1, while
    // OnButtonClick gets the index in Buttons, 2, because the hidden button takes index 0.
    EXPECT_EQ(edit->buttonEvents, (std::vector<String>{L"down 1", L"up 1"}));
    EXPECT_EQ(clicks, std::vector<Integer>{2}) << "the event names the button's index in Buttons";
    EXPECT_EQ(edit->CapturedButtonIndex(), -1);

    // Released away from the button: up, no click.
    edit->buttonEvents.clear();
    clicks.clear();
    Mouse(edit, WM_LBUTTONDOWN, onSecond, MK_LBUTTON);
    // The point lies over the text, yet the captured button still gets its "up 1". The capture
    // ends the press, and the place of the release decides whether it is a click.
    Mouse(edit, WM_LBUTTONUP, TPoint(5, 5), 0);
    EXPECT_EQ(edit->buttonEvents, (std::vector<String>{L"down 1", L"up 1"}));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(EditDisplayTest, ADoubleClickOnAButtonIsASecondClickOfIt) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 200, 34));
    AddButtons(edit, {bkEllipsis});
    Integer clicks = 0;
    Integer doubleClicks = 0;
    struct Recorder : TObject {
        Integer* clicks;
        Integer* doubleClicks;
        void Click(TObject*, Integer) { ++*clicks; }
        void DblClick(TObject*) { ++*doubleClicks; }
    } recorder;
    recorder.clicks = &clicks;
    recorder.doubleClicks = &doubleClicks;
    edit->Properties()->OnButtonClick = TqxEditButtonClickEvent(&recorder, &Recorder::Click);
    edit->OnDblClick = TNotifyEvent(&recorder, &Recorder::DblClick);
    Show();

    const TPoint onButton = Center(ButtonBounds(edit, 0));
    Mouse(edit, WM_LBUTTONDOWN, onButton, MK_LBUTTON);
    Mouse(edit, WM_LBUTTONUP, onButton, 0);
    // Windows sends WM_LBUTTONDBLCLK in place of the second button-down message, so a button that
    // listened only for WM_LBUTTONDOWN would miss every second fast click. Down, up, double click,
    // up must give 2 clicks and no OnDblClick.
    Mouse(edit, WM_LBUTTONDBLCLK, onButton, MK_LBUTTON);
    Mouse(edit, WM_LBUTTONUP, onButton, 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(doubleClicks, 0);

    // Off the buttons a double click is the control's.
    const TPoint onText(5, 5);
    Mouse(edit, WM_LBUTTONDOWN, onText, MK_LBUTTON);
    Mouse(edit, WM_LBUTTONUP, onText, 0);
    Mouse(edit, WM_LBUTTONDBLCLK, onText, MK_LBUTTON);
    Mouse(edit, WM_LBUTTONUP, onText, 0);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(EditDisplayTest, AltWithAButtonsAcceleratorClicksIt) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 240, 34));
    TqxEditButtons* buttons = edit->Properties()->Buttons();
    // Both buttons claim the same letter and the disabled one comes first, so a search that
    // stopped at the first match would find the wrong one.
    TqxEditButton* disabled = buttons->Add();
    disabled->SetKind(bkText);
    disabled->SetCaption(L"&Go");
    disabled->SetEnabled(false);
    TqxEditButton* enabled = buttons->Add();
    enabled->SetKind(bkText);
    enabled->SetCaption(L"&Go");
    std::vector<Integer> clicks;
    struct Recorder : TObject {
        std::vector<Integer>* clicks;
        void Click(TObject*, Integer AIndex) { clicks->push_back(AIndex); }
    } recorder;
    recorder.clicks = &clicks;
    edit->Properties()->OnButtonClick = TqxEditButtonClickEvent(&recorder, &Recorder::Click);
    Show();

    // The message is sent straight to the editor, without a key press. 1 means that a button took
    // the character and 0 that none did; the small g matches the caption's capital G.
    EXPECT_EQ(edit->Perform(CM_DIALOGCHAR, L'g', 0), 1);
    EXPECT_EQ(clicks, std::vector<Integer>{1}) << "the disabled button is skipped";
    EXPECT_EQ(edit->Perform(CM_DIALOGCHAR, L'x', 0), 0);
    EXPECT_EQ(clicks.size(), 1u);
}

// Refreshes again from inside a refresh.
class NestingEdit : public TTestTextEdit {
    QV_CLASS(NestingEdit, TTestTextEdit)
public:
    using TTestTextEdit::TTestTextEdit;
    std::vector<bool> nestedResults;
    void InitializeViewData(TqxCustomEditViewData* AViewData) override {
        // Runs in the middle of a refresh, so the call below is a nested one and should come back
        // False at once. Without that guard the nested refresh would end up here again and recurse
        // without end.
        TTestTextEdit::InitializeViewData(AViewData);
        if (nest) nestedResults.push_back(RefreshContainer(false));
    }
    bool nest = false;
};

TEST_F(EditDisplayTest, ARefreshInsideARefreshDoesNothing) {
    auto* edit = new NestingEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 150, 24);
    Show();
    // Switched on only now, so that the refreshes during Show are not recorded, and off again
    // right after the one being tested.
    edit->nest = true;
    EXPECT_TRUE(edit->RefreshContainer(false));
    edit->nest = false;
    ASSERT_FALSE(edit->nestedResults.empty());
    EXPECT_FALSE(edit->nestedResults.front());
}

// Bound to a field of its own: the stored value differs from the edit value.
class BoundProvider : public TqxCustomEditDefaultValuesProvider {
    QV_CLASS(BoundProvider, TqxCustomEditDefaultValuesProvider)
public:
    explicit BoundProvider(TPersistent* AOwner) : TqxCustomEditDefaultValuesProvider(AOwner) {}
    bool IsDataBound() override { return true; }
};

class BoundBinding : public TqxEditDataBinding {
    QV_CLASS(BoundBinding, TqxEditDataBinding)
public:
    // Hands the provider class to the base binding, which is how the editor ends up with a
    // BoundProvider; the test checks this before it paints.
    explicit BoundBinding(TqxCustomEdit* AEdit)
        : TqxEditDataBinding(AEdit, TqxCustomEditDefaultValuesProviderClass::Of<BoundProvider>()) {}
    // Answers with a text that is set nowhere else. When it turns up in the drawing it came from
    // here and not from the edit value, "edited".
    void ReadStoredValue(Variant& V) override { V = L"stored"; }
};

TEST_F(EditDisplayTest, APaintedCopyShowsTheStoredValue) {
    auto* edit = new TTestTextEdit(form, false, TqxEditDataBindingClass::Of<BoundBinding>());
    edit->SetParent(form);
    edit->SetBounds(10, 10, 150, 24);
    edit->SetEditValue(L"edited");
    Show();
    EXPECT_TRUE(dynamic_cast<BoundProvider*>(edit->DataBinding()->Provider()));
    TBitmap bitmap;
    bitmap.SetWidth(edit->Width());
    bitmap.SetHeight(edit->Height());
    // The value is static and was last written by some earlier paint, such as the one in Show.
    // Clearing it means that "stored" can only come from the PaintTo below.
    TTestEditViewData::lastDrawnValue = Null;
    // csPaintCopy is the VCL state for drawing a control as a picture of a record, the way a data
    // grid does for its rows. It is taken off right after PaintTo so that later paints show the
    // edit value again.
    edit->SetControlState(edit->ControlState() + csPaintCopy);
    edit->PaintTo(bitmap.Canvas()->Handle(), 0, 0);
    edit->SetControlState(edit->ControlState() - csPaintCopy);
    EXPECT_EQ(VarToStr(TTestEditViewData::lastDrawnValue), L"stored");
    // The frame is drawn where the editor shows it.
    const qvtest::Pixels live = qvtest::CaptureClient(edit->Handle());
    const TColor border = qvtest::Rgb(edit->GetViewInfo()->BorderColor);
    // Row 1 at x = 70 lies on the top border, far from the corners of the 150 pixel wide editor.
    // Window and bitmap must show the same border colour there.
    EXPECT_EQ(live.At(70, 1), static_cast<COLORREF>(border));
    EXPECT_EQ(bitmap.Canvas()->Pixels(70, 1), border);
}

}  // namespace

// One for each QV_CLASS above. They stand outside the unnamed namespace, whose names are still
// visible here.
QV_DEFINE_CLASS(NestingEdit) {}
QV_DEFINE_CLASS(BoundProvider) {}
QV_DEFINE_CLASS(BoundBinding) {}

}  // namespace edittest
