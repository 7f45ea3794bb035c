// The inner text edit hosted by a small editor on a shown form: typing through
// real keys that reach the editor first, the dialog codes that leave Tab and
// Ctrl+arrows to the form, Enter and Esc held back, characters from the input
// method, the bounds lock, the window's style, margins and erasing, the
// clipboard messages, and mouse and focus handed to the editor.
#include "controls/editcore/inner_text_edit.h"

#include <gtest/gtest.h>

#include "controls/editcore/text_edit_properties.h"
#include "framework/vcl/application.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"
#include "tests/support/editcore/test_editor.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

using qvtest::TTestInnerTextEditor;

// Records the dialog keys that reach the form.
class RecordingForm : public TForm {
public:
    explicit RecordingForm(TComponent* AOwner) : TForm(AOwner) {}
    std::vector<Word> dialogKeys;

protected:
    void CMDialogKey(TWMKey& Message) override {
        dialogKeys.push_back(Message.CharCode);
        TForm::CMDialogKey(Message);
    }
};

// Records events by name.
class Recorder : public TObject {
public:
    std::vector<Word> afterKeys;
    std::vector<WideChar> innerChars;
    std::vector<TPoint> mouseDowns;
    Integer focusChanges = 0;
    void AfterKeyDown(TObject*, Word& Key, TShiftState) { afterKeys.push_back(Key); }
    void InnerKeyPress(TObject*, WideChar& Key) { innerChars.push_back(Key); }
    void MouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { mouseDowns.push_back(TPoint(X, Y)); }
    void FocusChanged(TObject*) { ++focusChanges; }
    std::vector<TPoint> drops;
    void DragDrop(TObject*, TObject*, Integer X, Integer Y) { drops.push_back(TPoint(X, Y)); }
    Integer doubleClicks = 0;
    void DblClick(TObject*) { ++doubleClicks; }
    std::vector<TObject*> wheeled;
    void MouseWheel(TObject* Sender, TShiftState, Integer, TPoint, bool&) { wheeled.push_back(Sender); }
    std::vector<Word> listKeys;
    void ListKeyDown(TObject*, Word& Key, TShiftState) { listKeys.push_back(Key); }
};

struct InnerTextEditTest : qvtest::ShownFormTest {
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    TForm* NewForm() override { return recording = new RecordingForm(nullptr); }
    void SetUp() override {
        ShownFormTest::SetUp();
        form->SetBounds(60, 60, 400, 300);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(200, 200, 120, 24);
        other->SetTabOrder(1);
    }
    TTestInnerTextEditor* AddEditor(bool AInplace = false) {
        auto* editor = new TTestInnerTextEditor(form, AInplace);
        editor->SetParent(form);
        editor->SetBounds(10, 10, 150, 24);
        editor->SetTabOrder(0);
        editor->OnAfterKeyDown = TqxEditAfterKeyDownEvent(&log, &Recorder::AfterKeyDown);
        editor->Inner()->OnKeyPress = TKeyPressEvent(&log, &Recorder::InnerKeyPress);
        return editor;
    }
    void Focus(TTestInnerTextEditor* editor) {
        editor->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == editor->Inner()->Handle(); }));
    }
    void Press(WORD key, std::initializer_list<WORD> modifiers = {}) {
        qvtest::PressKey(key, modifiers);
        qvtest::PumpPending();
    }
    static TPoint Selection(TqxCustomInnerTextEdit* AInner) { return TPoint(AInner->SelStart(), AInner->SelLength()); }

    RecordingForm* recording = nullptr;
    TEdit* other = nullptr;
    Recorder log;
};

TEST_F(InnerTextEditTest, TheWindowIsBorderlessWithItsTextAndMarginsAndTheCompanionAnswersForIt) {
    TTestInnerTextEditor* editor = AddEditor();
    TqxCustomInnerTextEdit* inner = editor->Inner();
    inner->SetText(L"before the window");
    Show();
    HWND wnd = inner->WindowHandle();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(inner->Text(), L"before the window");
    const LONG style = GetWindowLongW(wnd, GWL_STYLE);
    EXPECT_EQ(style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME), 0);
    EXPECT_NE(style & ES_AUTOHSCROLL, 0);
    EXPECT_EQ(GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    const auto margins = static_cast<DWORD>(SendMessageW(wnd, EM_GETMARGINS, 0, 0));
    EXPECT_EQ(LOWORD(margins), 0);
    EXPECT_EQ(HIWORD(margins), 1);
    // A new font keeps them.
    inner->Font()->SetSize(inner->Font()->Size() + 4);
    EXPECT_EQ(SendMessageW(wnd, EM_GETMARGINS, 0, 0), MAKELRESULT(0, 1));

    // The companion is the editor's inner edit; the container finds the editor.
    IqxInnerTextEdit* helper = editor->InnerTextEdit();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(static_cast<IqxCustomInnerEdit*>(helper), editor->InnerEdit());
    EXPECT_EQ(helper->GetHostedControl(), inner);
    EXPECT_EQ(helper->GetControlContainer(), editor);
    EXPECT_EQ(ContainerOfControl(inner), editor);
    EXPECT_FALSE(helper->GetMultiLine());
    {
        // A new inner edit follows its parent's colour, not its font (the editor gives both later).
        TqxCustomInnerTextEdit bare(nullptr);
        EXPECT_TRUE(bare.ParentColor());
        EXPECT_FALSE(bare.ParentFont());
        EXPECT_EQ(bare.Alignment(), taLeftJustify);
        EXPECT_EQ(bare.PasswordChar(), 0);
        EXPECT_TRUE(bare.ControlStyle().Contains(csDoubleClicks));
    }

    // The properties keep the text left-aligned while editing unless told otherwise.
    struct Case {
        bool useLeft;
        TAlignment asked;
        LONG style;
    };
    for (const Case& c : {Case{true, taRightJustify, ES_LEFT}, Case{false, taRightJustify, ES_RIGHT},
                          Case{false, taCenter, ES_CENTER}, Case{false, taLeftJustify, ES_LEFT}}) {
        editor->Properties()->SetUseLeftAlignmentOnEditing(c.useLeft);
        helper->SetAlignment(c.asked);
        EXPECT_EQ(GetWindowLongW(inner->Handle(), GWL_STYLE) & (ES_RIGHT | ES_CENTER), c.style)
            << c.useLeft << " " << c.asked;
        EXPECT_EQ(inner->Text(), L"before the window");
        EXPECT_EQ(LOWORD(SendMessageW(inner->Handle(), EM_GETMARGINS, 0, 0)), 0);
    }

    // Echo shows the own password character, "*" when none is set.
    helper->SetEchoMode(true);
    EXPECT_EQ(SendMessageW(inner->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    helper->SetPasswordChar(L'#');
    EXPECT_EQ(SendMessageW(inner->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'#');
    helper->SetEchoMode(false);
    EXPECT_EQ(SendMessageW(inner->Handle(), EM_GETPASSWORDCHAR, 0, 0), 0);
    EXPECT_EQ(helper->GetPasswordChar(), L'#');
}

TEST_F(InnerTextEditTest, TypedKeysReachTheEditorFirst) {
    TTestInnerTextEditor* editor = AddEditor();
    editor->rejected = L"1";
    Show();
    Focus(editor);
    qvtest::TypeText(L"a1b");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->InnerText() == L"ab"; }));
    ASSERT_EQ(editor->pressed.size(), 3u);
    EXPECT_EQ(editor->pressed[1].key, L'1');
    // The refused character never reached the window, and the edit knows the editor took it.
    EXPECT_EQ(log.innerChars, (std::vector<WideChar>{L'a', L'b'}));
    EXPECT_TRUE(editor->UserModified());

    // A key that changes nothing in the window goes to the editor's after-key-down handler.
    Press(VK_HOME);
    EXPECT_EQ(Selection(editor->Inner()), TPoint(0, 0));
    log.afterKeys.clear();
    Press(VK_LEFT);
    EXPECT_EQ(log.afterKeys, std::vector<Word>{VK_LEFT});
    Press(VK_RIGHT);
    EXPECT_EQ(Selection(editor->Inner()), TPoint(1, 0));
    EXPECT_EQ(log.afterKeys, std::vector<Word>{VK_LEFT});

    // A typed change of text ends the editor's search.
    editor->searching = true;
    editor->lookupText = true;
    qvtest::TypeText(L"x");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->InnerText() == L"axb"; }));
    EXPECT_FALSE(editor->searching);
    EXPECT_FALSE(editor->lookupText);
}

TEST_F(InnerTextEditTest, WhileThePopupIsOpenItsKeysGoToItsList) {
    TTestInnerTextEditor* editor = AddEditor();
    auto* list = new TEdit(form);
    list->SetParent(form);
    list->SetBounds(10, 100, 100, 24);
    list->OnKeyDown = TKeyEvent(&log, &Recorder::ListKeyDown);
    editor->popupList = list;
    editor->Inner()->SetText(L"abc");
    Show();
    Focus(editor);
    editor->Inner()->SetSelStart(1);
    editor->popupOpen = true;
    Press(VK_DOWN);
    Press(VK_RIGHT);
    EXPECT_EQ(log.listKeys, std::vector<Word>{VK_DOWN});
    EXPECT_EQ(Selection(editor->Inner()), TPoint(2, 0));
    EXPECT_TRUE(log.afterKeys.empty());
}

TEST_F(InnerTextEditTest, DialogCodesLeaveTabAndDialogKeysToTheFormUnlessInplaceOrPopup) {
    TTestInnerTextEditor* editor = AddEditor();
    Show();
    // Without Ctrl held: characters and arrows, never Tab or all keys unless the editor needs Tab.
    for (const bool popup : {false, true}) {
        editor->popupOpen = popup;
        const auto code = SendMessageW(editor->Inner()->Handle(), WM_GETDLGCODE, 0, 0);
        EXPECT_NE(code & DLGC_WANTCHARS, 0) << popup;
        EXPECT_NE(code & DLGC_WANTARROWS, 0) << popup;
        EXPECT_EQ(code & DLGC_WANTALLKEYS, 0) << popup;
        EXPECT_EQ((code & DLGC_WANTTAB) != 0, popup);
    }
    TTestInnerTextEditor* inplace = AddEditor(true);
    const auto code = SendMessageW(inplace->Inner()->Handle(), WM_GETDLGCODE, 0, 0);
    EXPECT_NE(code & DLGC_WANTTAB, 0);
    EXPECT_EQ(code & DLGC_WANTALLKEYS, 0);
}

TEST_F(InnerTextEditTest, TabAndCtrlArrowsReachTheFormsDialogNavigation) {
    TTestInnerTextEditor* editor = AddEditor();
    editor->Inner()->SetText(L"one two");
    Show();
    Focus(editor);
    editor->Inner()->SetSelStart(0);

    // A plain arrow moves the caret; the form does not see it.
    Press(VK_RIGHT);
    EXPECT_EQ(Selection(editor->Inner()), TPoint(1, 0));
    EXPECT_TRUE(recording->dialogKeys.empty());

    // With Ctrl held the arrow is the form's.
    Press(VK_RIGHT, {VK_CONTROL});
    EXPECT_EQ(recording->dialogKeys, std::vector<Word>{VK_RIGHT});
    EXPECT_EQ(Selection(editor->Inner()), TPoint(1, 0));

    // Tab moves the focus on through the form, and Shift+Tab back.
    Press(VK_TAB);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other->Focused(); }));
    EXPECT_EQ(recording->dialogKeys, (std::vector<Word>{VK_RIGHT, VK_TAB}));
    Press(VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == editor->Inner()->Handle(); }));
}

TEST_F(InnerTextEditTest, AnInplaceOwnerClaimsTab) {
    TTestInnerTextEditor* editor = AddEditor(true);
    Show();
    Focus(editor);
    Press(VK_TAB);
    // Tab came to the editor as a key, not to the form as a dialog key.
    EXPECT_TRUE(std::find(recording->dialogKeys.begin(), recording->dialogKeys.end(), VK_TAB) ==
                recording->dialogKeys.end());
    EXPECT_EQ(log.afterKeys, std::vector<Word>{VK_TAB});
    EXPECT_TRUE(log.innerChars.empty());
}

TEST_F(InnerTextEditTest, EnterAndEscReachTheWindowOnlyWhenTheOwnerLetsThem) {
    struct Case {
        bool inplace, beepOnEnter, closedByKey;
        std::vector<WideChar> reaching;
    };
    const std::vector<Case> cases = {
        {false, true, false, {13, 27}},
        {false, false, false, {27}},
        {false, true, true, {27}},  // Enter clears the flag, so Esc passes again
        {true, true, false, {}},
    };
    for (const Case& c : cases) {
        TTestInnerTextEditor* editor = AddEditor(c.inplace);
        editor->beepOnEnter = c.beepOnEnter;
        editor->closedByKey = c.closedByKey;
        if (!form->Showing()) Show();
        Focus(editor);
        log.innerChars.clear();
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        EXPECT_EQ(log.innerChars, c.reaching) << c.inplace << c.beepOnEnter << c.closedByKey;
        EXPECT_FALSE(editor->closedByKey);
        delete editor;
    }
}

TEST_F(InnerTextEditTest, InputMethodCharactersTakeTheTypedWayWithTheSelectionHeldMeanwhile) {
    TTestInnerTextEditor* editor = AddEditor();
    TqxCustomInnerTextEdit* inner = editor->Inner();
    IqxInnerTextEdit* helper = editor->InnerTextEdit();
    inner->SetText(L"abcd");
    Show();
    Focus(editor);
    inner->SetSelStart(1);
    inner->SetSelLength(2);

    SendMessageW(inner->Handle(), WM_IME_CHAR, L'中', 1);
    // Until its character message comes, selection reads and writes use the saved selection.
    EXPECT_EQ(inner->PendingImeChars(), 1);
    EXPECT_EQ(helper->GetPendingSecondByte(), 0);
    SendMessageW(inner->Handle(), EM_SETSEL, 0, 0);
    EXPECT_EQ(helper->GetSelStart(), 1);
    EXPECT_EQ(helper->GetSelLength(), 2);
    SendMessageW(inner->Handle(), EM_SETSEL, 1, 3);
    editor->onPress = [&] {
        helper->SetSelStart(3);
        helper->SetSelLength(0);
    };
    ASSERT_TRUE(qvtest::PumpUntil([&] { return inner->Text() == L"a中d"; }));
    // The character went through the editor's key press like a typed one.
    ASSERT_EQ(editor->pressed.size(), 1u);
    EXPECT_EQ(editor->pressed[0].key, L'中');
    EXPECT_EQ(editor->pressed[0].pending, 1);
    EXPECT_EQ(editor->pressed[0].selStart, 1);
    EXPECT_EQ(editor->pressed[0].selLength, 2);
    // Without a search the window keeps its own caret; reads are the window's again.
    EXPECT_EQ(inner->PendingImeChars(), 0);
    EXPECT_EQ(Selection(inner), TPoint(2, 0));
    EXPECT_EQ(helper->GetSelStart(), 2);

    // During a search the selection the editor set meanwhile is applied afterwards.
    editor->searching = true;
    editor->onPress = [&] {
        helper->SetSelStart(1);
        helper->SetSelLength(2);
    };
    SendMessageW(inner->Handle(), WM_IME_CHAR, L'文', 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return inner->Text() == L"a中文d"; }));
    EXPECT_EQ(Selection(inner), TPoint(1, 2));

    // A character the editor refuses does not reach the window.
    editor->onPress = nullptr;
    editor->rejected = L"字";
    SendMessageW(inner->Handle(), WM_IME_CHAR, L'字', 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return inner->PendingImeChars() == 0; }));
    EXPECT_EQ(inner->Text(), L"a中文d");

    // A new window drops the character posted to the old one; the selection is the window's again.
    editor->rejected.clear();
    editor->Properties()->SetUseLeftAlignmentOnEditing(false);
    SendMessageW(inner->Handle(), WM_IME_CHAR, L'字', 1);
    helper->SetAlignment(taRightJustify);
    EXPECT_EQ(inner->PendingImeChars(), 0);
    helper->SetSelStart(2);
    EXPECT_EQ(Selection(inner), TPoint(2, 0));
    qvtest::PumpPending();
    EXPECT_EQ(inner->Text(), L"a中文d");
}

TEST_F(InnerTextEditTest, TheBoundsLockKeepsTheWindowWhereItWas) {
    TTestInnerTextEditor* editor = AddEditor();
    Show();
    TqxCustomInnerTextEdit* inner = editor->Inner();
    IqxInnerTextEdit* helper = editor->InnerTextEdit();
    const TRect before = inner->BoundsRect();
    RECT windowBefore{};
    GetWindowRect(inner->Handle(), &windowBefore);

    helper->LockBoundsChanges(true);
    helper->LockBoundsChanges(true);
    inner->SetBounds(0, 0, 40, 10);
    helper->LockBoundsChanges(false);
    inner->SetBounds(0, 0, 40, 10);
    EXPECT_EQ(inner->BoundsRect(), before);
    RECT windowAfter{};
    GetWindowRect(inner->Handle(), &windowAfter);
    EXPECT_TRUE(EqualRect(&windowBefore, &windowAfter));

    // Unlocking more often than locking does not leave a lock behind.
    helper->LockBoundsChanges(false);
    helper->LockBoundsChanges(false);
    inner->SetBounds(2, 3, 40, 10);
    EXPECT_EQ(inner->BoundsRect(), TRect(2, 3, 42, 13));
    // The margins follow a size change.
    EXPECT_EQ(HIWORD(SendMessageW(inner->Handle(), EM_GETMARGINS, 0, 0)), 1);
}

TEST_F(InnerTextEditTest, ErasingAndTheFrameAnswerWithoutPainting) {
    TTestInnerTextEditor* editor = AddEditor();
    Show();
    TGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(TWindowDC(nullptr), 8, 8));
    TMemoryDC dc(bitmap.Get());
    const RECT all{0, 0, 8, 8};
    {
        TGdiObject<HBRUSH> red(CreateSolidBrush(RGB(255, 0, 0)));
        FillRect(dc, &all, red.Get());
    }
    EXPECT_EQ(SendMessageW(editor->Inner()->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(HDC(dc)), 0), 1);
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(255, 0, 0));
    EXPECT_EQ(SendMessageW(editor->Inner()->Handle(), WM_NCPAINT, 1, 0), 0);
}

TEST_F(InnerTextEditTest, ClipboardMessagesRunTheEditorsCommandsAsUserActions) {
    TTestInnerTextEditor* editor = AddEditor();
    TqxCustomInnerTextEdit* inner = editor->Inner();
    inner->SetText(L"abc");
    Show();
    HWND wnd = inner->Handle();
    inner->SetReadOnly(true);
    for (UINT msg : {WM_CUT, WM_PASTE, WM_CLEAR}) SendMessageW(wnd, msg, 0, 0);
    inner->SetReadOnly(false);
    for (UINT msg : {WM_CUT, WM_PASTE, WM_CLEAR}) SendMessageW(wnd, msg, 0, 0);
    EXPECT_EQ(editor->commands, (std::vector<String>{L"Copy as user action", L"Cut as user action",
                                                     L"Paste as user action", L"Clear as user action"}));
}

TEST_F(InnerTextEditTest, MouseAndFocusReachTheEditor) {
    TTestInnerTextEditor* editor = AddEditor();
    editor->OnMouseDown = TMouseEvent(&log, &Recorder::MouseDown);
    editor->OnFocusChanged = TNotifyEvent(&log, &Recorder::FocusChanged);
    Show();
    TqxCustomInnerTextEdit* inner = editor->Inner();
    qvtest::ClickAt(inner->Handle(), 5, 4);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !log.mouseDowns.empty(); }));
    EXPECT_EQ(log.mouseDowns[0], TPoint(5 + inner->Left(), 4 + inner->Top()));
    // The wheel turned over the edit is the editor's.
    editor->OnMouseWheel = TMouseWheelEvent(&log, &Recorder::MouseWheel);
    inner->OnMouseWheel = TMouseWheelEvent(&log, &Recorder::MouseWheel);
    const TPoint screen = inner->ClientToScreen(TPoint(5, 4));
    SendMessageW(inner->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(screen.X, screen.Y));
    EXPECT_EQ(log.wheeled, std::vector<TObject*>{editor});
    // A drop on the edit lands on the editor, in its coordinates; a double click is the editor's too.
    editor->OnDragDrop = TDragDropEvent(&log, &Recorder::DragDrop);
    inner->DragDrop(other, 3, 2);
    EXPECT_EQ(log.drops, std::vector<TPoint>{TPoint(3 + inner->Left(), 2 + inner->Top())});
    editor->OnDblClick = TNotifyEvent(&log, &Recorder::DblClick);
    SendMessageW(inner->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 4));
    SendMessageW(inner->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 4));
    EXPECT_EQ(log.doubleClicks, 1);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Focused(); }));
    EXPECT_EQ(log.focusChanges, 1);
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other->Focused(); }));
    EXPECT_EQ(log.focusChanges, 2);
}

TEST_F(InnerTextEditTest, APressInTheEditStartsTheEditorsAutomaticDrag) {
    TTestInnerTextEditor* editor = AddEditor();
    TqxCustomInnerTextEdit* inner = editor->Inner();
    inner->SetText(L"abcdef");
    Show();
    Focus(editor);
    inner->SetSelStart(0);
    editor->SetDragMode(dmAutomatic);
    qvtest::MoveMouseTo(inner->Handle(), 30, 5);
    qvtest::PressMouseButton();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return editor->Dragging(); }));
    // The edit did not take the press: the caret stays.
    EXPECT_EQ(Selection(inner), TPoint(0, 0));
    qvtest::ReleaseMouseButton();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !editor->Dragging(); }));
}

TEST_F(InnerTextEditTest, ValuesAndFocusThroughTheCompanion) {
    TTestInnerTextEditor* editor = AddEditor();
    TqxCustomInnerTextEdit* inner = editor->Inner();
    IqxInnerTextEdit* helper = editor->InnerTextEdit();
    helper->WriteValue(Variant(42));
    EXPECT_EQ(inner->Text(), L"42");
    Variant value;
    helper->ReadValue(value);
    EXPECT_EQ(VarToStr(value), L"42");
    EXPECT_TRUE(VarIsStr(value));

    Show();
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other->Focused(); }));
    helper->SetSelStart(1);
    ASSERT_TRUE(inner->AutoSelect());
    // Focusing without selecting keeps the caret; AutoSelect is on again afterwards.
    helper->FocusWithoutSelecting();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == inner->Handle(); }));
    EXPECT_EQ(Selection(inner), TPoint(1, 0));
    EXPECT_TRUE(helper->GetAutoSelect());
    // Focusing as usual selects all.
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return other->Focused(); }));
    inner->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == inner->Handle(); }));
    EXPECT_EQ(Selection(inner), TPoint(0, 2));
}

}  // namespace
