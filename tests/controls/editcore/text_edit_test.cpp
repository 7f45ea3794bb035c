// The text editor on a shown form, driven by real keys: typing, selection and
// clipboard, maximum length and case, the text messages, incremental search
// through the lookup items, stepping through them with keys and the wheel,
// the item index set from code, and the registration of the editor kind.
#include "controls/editcore/text_edit.h"

#include <gtest/gtest.h>

#include "controls/editcore/edit_repository.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/format_settings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/forms.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// What a refused key or paste would still bring (characters posted behind the
// keys already handled) has arrived by then.
constexpr DWORD kLateInputSpanMs = 50;

// Text properties with a chosen text editing mode and, optionally, grouped digits.
class ModeTextProperties : public TqxTextEditProperties {
    QV_CLASS(ModeTextProperties, TqxTextEditProperties)
public:
    explicit ModeTextProperties(TPersistent* AOwner) : TqxTextEditProperties(AOwner) {}
    Byte GetTextEditingMode() override { return mode == 0xFF ? TqxTextEditProperties::GetTextEditingMode() : mode; }
    bool IsValueFormatted() override { return groupDigits; }
    bool IsThousandSeparatorUsed(bool ASettingOwnText) override { return groupDigits && !ASettingOwnText; }
    bool UseLookupData() override { return lookup && TqxTextEditProperties::UseLookupData(); }
    Byte mode = 0xFF;  // the inherited mode
    bool groupDigits = false;
    bool lookup = true;  // false: no lookup items, so typing searches nothing
};

// A text editor that may change its lookup item by keys and wheel, as the
// drop-down editors do; it opens its protected members to the tests.
class ListTextEdit : public TqxCustomTextEdit {
    QV_CLASS(ListTextEdit, TqxCustomTextEdit)
public:
    explicit ListTextEdit(TComponent* AOwner, bool AInplace = false)
        : TqxCustomTextEdit(AOwner, TqxCustomEditPropertiesClass::Of<ModeTextProperties>(), nullptr, nullptr,
                            AInplace) {}
    ModeTextProperties* Props() const { return static_cast<ModeTextProperties*>(Properties()); }
    TqxCustomInnerTextEdit* Inner() const { return static_cast<TqxCustomInnerTextEdit*>(InnerControl()); }
    bool CanChangeLookupItem(bool) override { return changeItems; }
    bool WheelHandled(Integer ADelta, TShiftState AShift = {}) { return DoMouseWheel(AShift, ADelta, TPoint(0, 0)); }
    template <class F>
    auto AsUser(F&& AAction) {
        SetUserAction(true);
        struct Reset {
            ListTextEdit* e;
            ~Reset() { e->SetUserAction(false); }
        } reset{this};
        return AAction();
    }
    bool changeItems = true;
};

// Counts the editor's events.
class TextEditEventLog : public TObject {
public:
    Integer changes = 0;
    Integer valueChanges = 0;
    Integer clicks = 0;
    std::vector<String> newLookupTexts;
    void Change(TObject*) { ++changes; }
    void ValueChanged(TObject*) { ++valueChanges; }
    void Click(TObject*) { ++clicks; }
    void NewLookupText(TObject*, const TCaption& AText) { newLookupTexts.push_back(AText); }
};

struct TextEditTest : qvtest::ShownFormTest {
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        form->SetBounds(80, 80, 400, 260);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(200, 150, 120, 24);
        other->SetTabOrder(1);
    }
    template <class E = TqxTextEdit>
    E* Add(bool AInplace = false) {
        E* editor;
        if constexpr (std::is_same_v<E, ListTextEdit>)
            editor = new E(form, AInplace);
        else
            editor = new E(form);
        editor->SetParent(form);
        editor->SetBounds(10, 10, 160, 24);
        editor->SetTabOrder(0);
        auto* props = static_cast<TqxCustomTextEditProperties*>(editor->Properties());
        props->OnChange = TNotifyEvent(&log, &TextEditEventLog::Change);
        props->OnEditValueChanged = TNotifyEvent(&log, &TextEditEventLog::ValueChanged);
        props->OnNewLookupDisplayText = TqxNewLookupDisplayTextEvent(&log, &TextEditEventLog::NewLookupText);
        editor->OnClick = TNotifyEvent(&log, &TextEditEventLog::Click);
        return editor;
    }
    ListTextEdit* AddList(Byte AMode, bool AInplace = false) {
        ListTextEdit* editor = Add<ListTextEdit>(AInplace);
        editor->Props()->mode = AMode;
        editor->Props()->LookupItems()->SetText(L"Apple\r\nApricot\r\nBanana");
        return editor;
    }
    void Focus(TqxCustomTextEdit* editor) {
        editor->SetFocus();
        HWND inner = editor->InnerControl()->Handle();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == inner; }));
    }
    void Type(const String& AText) {
        qvtest::TypeText(AText);
        qvtest::PumpPending();
    }
    void Press(WORD key, std::initializer_list<WORD> modifiers = {}) {
        qvtest::PressKey(key, modifiers);
        qvtest::PumpPending();
    }
    static String Shown(TqxCustomTextEdit* editor) {
        String text;
        editor->GetDisplayText(text);
        return text;
    }
    static TPoint Selection(ListTextEdit* editor) {
        return TPoint(editor->Inner()->SelStart(), editor->Inner()->SelLength());
    }

    TEdit* other = nullptr;
    TextEditEventLog log;
};

TEST_F(TextEditTest, TheTextEditKindIsRegisteredWithItsCaption) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxTextEditProperties::StaticClass());
    ASSERT_GE(index, 0);
    EXPECT_EQ(registry->Descriptions(index), L"TextEdit|Represents a single line text editor");
    EXPECT_EQ(registry->GetDescriptionName(index), L"TextEdit");
    TqxTextEditProperties properties(nullptr);
    EXPECT_EQ(properties.GetEditClass().ClassInfo(), TqxTextEdit::StaticClass());

    TqxTextEdit editor(nullptr);
    EXPECT_EQ(editor.Width(), 121);
    EXPECT_EQ(editor.Height(), 21);
    EXPECT_TRUE(editor.BeepOnEnter());
    EXPECT_NE(editor.GetInnerTextEdit(), nullptr);
    ASSERT_NE(editor.GetLookupData(), nullptr);
    EXPECT_EQ(editor.ItemIndex(), -1);
}

TEST_F(TextEditTest, TypingSelectionAndClipboard) {
    TqxTextEdit* editor = Add();
    Show();
    Focus(editor);
    Type(L"hello world");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"hello world"; }));
    EXPECT_TRUE(editor->UserModified());
    EXPECT_EQ(editor->SelStart(), 11);

    // Shift+Home selects back to the start; Ctrl+C copies, Delete clears.
    Press(VK_LEFT, {VK_SHIFT});
    Press(VK_LEFT, {VK_SHIFT});
    Press(VK_LEFT, {VK_SHIFT});
    Press(VK_LEFT, {VK_SHIFT});
    Press(VK_LEFT, {VK_SHIFT});
    EXPECT_EQ(editor->SelStart(), 6);
    EXPECT_EQ(editor->SelLength(), 5);
    EXPECT_EQ(editor->SelText(), L"world");
    Press('C', {VK_CONTROL});
    EXPECT_EQ(Clipboard()->AsText(), L"world");
    // Left collapses the selection to its start.
    Press(VK_LEFT);
    EXPECT_EQ(editor->SelStart(), 6);
    EXPECT_EQ(editor->SelLength(), 0);
    // Paste inserts at the caret as the user.
    Press('V', {VK_CONTROL});
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"hello worldworld"; }));
    // Cut by the user takes the selection away.
    editor->SetSelection(0, 6);
    Press('X', {VK_CONTROL});
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"worldworld"; }));
    EXPECT_EQ(Clipboard()->AsText(), L"hello ");

    // From code: cut copies and deletes, paste inserts, clear removes the selection.
    editor->SetSelection(5, 5);
    editor->CutToClipboard();
    EXPECT_EQ(editor->Text(), L"world");
    EXPECT_EQ(Clipboard()->AsText(), L"world");
    editor->SetSelection(0, 0);
    editor->PasteFromClipboard();
    EXPECT_EQ(editor->Text(), L"worldworld");
    EXPECT_EQ(editor->SelStart(), 5);
    editor->SetSelection(0, 5);
    SendMessageW(editor->Handle(), WM_CLEAR, 0, 0);
    EXPECT_EQ(editor->Text(), L"world");
    EXPECT_EQ(editor->SelStart(), 0);

    // Leaving the editor stores the text as its value.
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_EQ(VarToStr(editor->EditValue()), L"world");
}

TEST_F(TextEditTest, TextMessages) {
    TqxTextEdit* editor = Add();
    Show();
    HWND wnd = editor->Handle();
    EXPECT_EQ(SendMessageW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abcdef")), 1);
    EXPECT_EQ(VarToStr(editor->EditValue()), L"abcdef");
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0), 6);
    wchar_t buffer[8] = {L'x', L'x', L'x', L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(SendMessageW(wnd, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(String(buffer), L"abc");
    EXPECT_EQ(SendMessageW(wnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    // Text reads and writes through the same messages.
    editor->SetText(L"from code");
    EXPECT_EQ(editor->Text(), L"from code");
    EXPECT_EQ(editor->InnerControl()->Text(), L"from code");
    EXPECT_EQ(VarToStr(editor->EditValue()), L"from code");
    // The value becomes the text.
    editor->SetEditValue(42);
    EXPECT_EQ(editor->Text(), L"42");
}

TEST_F(TextEditTest, ARefusedTextIsNotSet) {
    ListTextEdit* editor = AddList(qxtemItemOrEmpty);
    Show();
    HWND wnd = editor->Handle();
    EXPECT_EQ(SendMessageW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Apricot")), 1);
    EXPECT_EQ(SendMessageW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Cherry")), 0);
    EXPECT_EQ(editor->Text(), L"Apricot");
    EXPECT_EQ(SendMessageW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"")), 1);
    EXPECT_EQ(editor->Text(), L"");
}

TEST_F(TextEditTest, InsertionUnderMaximumLengthAndCase) {
    ListTextEdit* editor = AddList(qxtemFreeText);
    editor->Props()->LookupItems()->Clear();
    Show();
    struct Case {
        Integer maxLength;
        const wchar_t* text;
        Integer caret;
        bool user;
        const wchar_t* inserted;
        const wchar_t* result;  // nullptr: refused
        Integer caretAfter;
    };
    const Case cases[] = {
        {5, L"abc", 3, true, L"xyz", L"abcxy", 5},         // cut at the maximum, caret after the y
        {5, L"abcde", 2, true, L"xyz", L"abxyz", 5},       // the text after the caret falls off
        {3, L"abcde", 5, true, L"x", nullptr, 0},          // already longer than the maximum: refused
        {3, L"abcde", 5, false, L"x", L"abcdex", 6},       // from code the maximum does not apply
        {0, L"abc", 1, true, L"xyz", L"axyzbc", 4},        // no maximum
        {4, L"ab", 2, true, L"c\xD83D\xDE00", L"abc", 3},  // a cut keeps surrogate pairs whole
    };
    for (const Case& c : cases) {
        editor->Props()->SetMaxLength(0);
        editor->SetText(c.text);
        editor->Props()->SetMaxLength(c.maxLength);
        editor->SetSelection(c.caret, 0);
        String text;
        Integer caret = 0;
        const bool accepted = c.user ? editor->AsUser([&] { return editor->CanInsertText(c.inserted, text, caret); })
                                     : editor->CanInsertText(c.inserted, text, caret);
        ASSERT_EQ(accepted, c.result != nullptr) << c.text << " + " << c.inserted;
        if (!accepted) continue;
        EXPECT_EQ(text, c.result);
        EXPECT_EQ(caret, c.caretAfter);
        if (!c.user) {
            editor->SetSelText(c.inserted);
            EXPECT_EQ(editor->Text(), c.result);
            EXPECT_EQ(editor->SelStart(), c.caretAfter);
        }
    }

    // Typing by the user keeps to the maximum too, and to the character case.
    editor->Props()->SetMaxLength(4);
    editor->Props()->SetCharCase(ecUpperCase);
    editor->SetText(L"");
    Focus(editor);
    Type(L"abcdef");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"ABCD"; }));
    qvtest::PumpFor(kLateInputSpanMs);
    EXPECT_EQ(editor->Text(), L"ABCD");
    editor->Props()->SetMaxLength(0);
    editor->SetSelection(4, 0);
    editor->SetSelText(L"xy");
    EXPECT_EQ(editor->Text(), L"ABCDXY");
}

TEST_F(TextEditTest, TheEditingModeGovernsSelectionAndModification) {
    ListTextEdit* editor = AddList(qxtemNoEditing);
    Show();
    editor->SetText(L"Banana");
    editor->SetSelection(2, 3);
    EXPECT_EQ(editor->SelStart(), 0);
    EXPECT_EQ(editor->SelLength(), 0);
    EXPECT_EQ(editor->Inner()->SelStart(), 0);  // the write did not reach the inner edit
    EXPECT_FALSE(editor->CanModify());
    String text;
    Integer caret = 0;
    EXPECT_FALSE(editor->AsUser([&] { return editor->CanInsertText(L"x", text, caret); }));

    // Mode 2: an insertion replaces the whole text with an item, and only with
    // one; the user's paste, an item on the clipboard, changes nothing.
    editor->Props()->mode = qxtemItemsOnly;
    EXPECT_TRUE(editor->CanModify());
    EXPECT_EQ(editor->SelStart(), 0);  // no search in progress
    ASSERT_TRUE(editor->AsUser([&] { return editor->CanInsertText(L"Apricot", text, caret); }));
    EXPECT_EQ(text, L"Apricot");
    EXPECT_FALSE(editor->AsUser([&] { return editor->CanInsertText(L"Cherry", text, caret); }));
    Focus(editor);
    Clipboard()->SetAsText(L"Apple");
    Press('V', {VK_CONTROL});
    qvtest::PumpFor(kLateInputSpanMs);
    EXPECT_EQ(editor->Text(), L"Banana");
}

// A list of items only that searches nothing as the user types (no lookup
// items): letters, Backspace, Delete and the editing keys reach its edit window,
// which takes none of them, whether Backspace would step back in a search or
// not. Its text stays, in the editor and its edit window, no change is reported
// and the clipboard is left alone.
TEST_F(TextEditTest, AListOnlyEditorWithoutASearchTakesNoTextFromTheKeyboard) {
    struct Input {
        const char* name;
        void (*give)();
    };
    const Input inputs[] = {
        {"a letter", [] { qvtest::TypeText(L"x"); }},
        {"a space", [] { qvtest::TypeText(L" "); }},
        {"Backspace", [] { qvtest::PressKey(VK_BACK); }},
        {"Delete", [] { qvtest::PressKey(VK_DELETE); }},
        {"Ctrl+Backspace", [] { qvtest::PressKey(VK_BACK, {VK_CONTROL}); }},
        {"Shift+Delete", [] { qvtest::PressKey(VK_DELETE, {VK_SHIFT}); }},
        {"Ctrl+X", [] { qvtest::PressKey('X', {VK_CONTROL}); }},
        {"Ctrl+V", [] { qvtest::PressKey('V', {VK_CONTROL}); }},
        {"Shift+Insert", [] { qvtest::PressKey(VK_INSERT, {VK_SHIFT}); }},
        {"Ctrl+Z", [] { qvtest::PressKey('Z', {VK_CONTROL}); }},
        {"Alt+Backspace", [] { qvtest::PressKey(VK_BACK, {VK_MENU}); }},
    };
    ListTextEdit* editor = AddList(qxtemItemsOnly);
    editor->Props()->lookup = false;
    Show();
    for (const bool keepPrefix : {true, false}) {
        editor->Props()->SetKeepSearchPrefix(keepPrefix);
        for (const Input& input : inputs) {
            SCOPED_TRACE(testing::Message() << input.name << (keepPrefix ? ", search prefix kept" : ""));
            editor->SetText(L"Banana");
            Focus(editor);
            if (HasFatalFailure()) return;
            editor->Inner()->SetSelStart(3);
            editor->Inner()->SetSelLength(0);
            Clipboard()->SetAsText(L"Apple");
            log.changes = log.valueChanges = 0;
            input.give();
            qvtest::PumpPending();
            qvtest::PumpFor(kLateInputSpanMs);
            EXPECT_EQ(L"Banana", editor->Text());
            wchar_t shown[16]{};
            GetWindowTextW(editor->Inner()->Handle(), shown, 16);
            EXPECT_STREQ(L"Banana", shown) << "the edit window's own text";
            EXPECT_EQ(0, log.changes);
            EXPECT_EQ(0, log.valueChanges);
            EXPECT_EQ(L"Apple", Clipboard()->AsText());
        }
    }
}

TEST_F(TextEditTest, IncrementalSearchInAListOnlyEditor) {
    for (const bool keepPrefix : {true, false}) {
        SCOPED_TRACE(keepPrefix);
        ListTextEdit* editor = AddList(qxtemItemsOnly);
        editor->Props()->SetKeepSearchPrefix(keepPrefix);
        Show();
        Focus(editor);
        Type(L"a");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"Apple"; }));
        EXPECT_TRUE(editor->SearchInProgress());
        EXPECT_EQ(Selection(editor), TPoint(1, 4));
        EXPECT_EQ(editor->ItemIndex(), 0);
        Type(L"p");
        EXPECT_EQ(editor->Text(), L"Apple");
        EXPECT_EQ(Selection(editor), TPoint(2, 3));
        Type(L"r");
        EXPECT_EQ(editor->Text(), L"Apricot");
        EXPECT_EQ(Selection(editor), TPoint(3, 4));
        EXPECT_EQ(editor->ItemIndex(), 1);
        Type(L"x");
        EXPECT_EQ(editor->Text(), L"Apricot");
        EXPECT_EQ(editor->ItemIndex(), 1);
        if (keepPrefix) {
            EXPECT_TRUE(editor->SearchInProgress());
            EXPECT_EQ(Selection(editor), TPoint(3, 4));
            // Backspace drops the last typed character and searches again.
            Press(VK_BACK);
            EXPECT_EQ(editor->Text(), L"Apple");
            EXPECT_EQ(Selection(editor), TPoint(2, 3));
            EXPECT_EQ(editor->ItemIndex(), 0);
            // Enter during a search selects the whole text.
            Press(VK_RETURN);
            EXPECT_EQ(Selection(editor), TPoint(0, 5));
        } else {
            EXPECT_FALSE(editor->SearchInProgress());
            // Typing starts a new search from the character alone.
            Type(L"b");
            EXPECT_EQ(editor->Text(), L"Banana");
            EXPECT_EQ(editor->ItemIndex(), 2);
        }
        EXPECT_GT(log.clicks, 0);
        delete editor;
        log.clicks = 0;
    }
}

TEST_F(TextEditTest, IncrementalSearchInAFreeTextEditor) {
    TqxTextEdit* editor = Add();
    editor->Properties()->LookupItems()->SetText(L"Apple\r\nApricot\r\nBanana");
    Show();
    Focus(editor);
    // Typing at the end completes the first matching item, the rest selected.
    Type(L"ap");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"Apple"; }));
    EXPECT_EQ(editor->SelStart(), 2);
    EXPECT_EQ(editor->SelLength(), 3);
    // A character that matches no item replaces the completion.
    Type(L"z");
    EXPECT_EQ(editor->Text(), L"Apz");
    EXPECT_EQ(editor->ItemIndex(), -1);
    // With the caret inside the text, typing inserts without searching.
    Press(VK_HOME);
    Type(L"b");
    EXPECT_EQ(editor->Text(), L"bApz");
    EXPECT_EQ(editor->SelLength(), 0);
    // A text that is no item is reported when it is stored.
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_EQ(VarToStr(editor->EditValue()), L"bApz");
    EXPECT_EQ(log.newLookupTexts, std::vector<String>{L"bApz"});
}

TEST_F(TextEditTest, AListOnlyEditorPaintsTheFoundItemWithItsTailSelected) {
    ListTextEdit* editor = AddList(qxtemItemsOnly);
    editor->SetBounds(10, 10, 200, 30);
    Show();
    Focus(editor);
    EXPECT_FALSE(editor->IsInnerEditShown());
    Type(L"b");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"Banana"; }));
    // "B" typed, "anana" selected after it.
    ASSERT_EQ(Selection(editor), TPoint(1, 5));
    const TqxCustomTextEditViewInfo* vi = editor->GetViewInfo();
    ASSERT_EQ(vi->Text, L"Banana");
    EXPECT_EQ(vi->SelStart, 1);
    EXPECT_EQ(vi->SelLength, 5);
    editor->Update();
    qvtest::PumpPending();
    const qvtest::Pixels pixels = qvtest::CaptureClient(editor->Handle());
    const COLORREF highlight = ColorToRGB(clHighlight) & 0xFFFFFF;
    // Measures where "B" ends in the editor's font.
    TqxCanvas* canvas = ContainerScreenCanvas();
    canvas->SetFont(editor->ActiveStyle()->GetPaintFont());
    const Integer prefixRight = vi->TextRect.Left + canvas->TextWidth(L"B");
    const Integer tailRight = prefixRight + canvas->TextWidth(L"anana");
    auto highlighted = [&](Integer ALeft, Integer ARight) {
        Integer count = 0;
        for (Integer y = vi->TextRect.Top; y < vi->TextRect.Bottom; ++y)
            for (Integer x = ALeft; x < ARight; ++x)
                if (pixels.At(x, y) == highlight) ++count;
        return count;
    };
    EXPECT_EQ(highlighted(vi->TextRect.Left, prefixRight - 1), 0);
    const Integer tailArea = (tailRight - prefixRight - 2) * vi->TextRect.Height();
    EXPECT_GT(highlighted(prefixRight + 1, tailRight - 1), tailArea / 3);
    EXPECT_EQ(highlighted(tailRight + 2, vi->TextRect.Right), 0);

    // Moving on ends the search: nothing is highlighted any more.
    Press(VK_RIGHT);
    EXPECT_FALSE(editor->SearchInProgress());
    EXPECT_EQ(editor->GetViewInfo()->SelLength, 0);
    editor->Update();
    qvtest::PumpPending();
    const qvtest::Pixels after = qvtest::CaptureClient(editor->Handle());
    Integer count = 0;
    for (Integer y = vi->TextRect.Top; y < vi->TextRect.Bottom; ++y)
        for (Integer x = vi->TextRect.Left; x < vi->TextRect.Right; ++x)
            if (after.At(x, y) == highlight) ++count;
    EXPECT_EQ(count, 0);
}

TEST_F(TextEditTest, KeysAndTheWheelStepThroughTheItems) {
    ListTextEdit* editor = AddList(qxtemItemsOnly);
    Show();
    Focus(editor);
    Press(VK_DOWN);
    EXPECT_EQ(editor->ItemIndex(), 0);
    EXPECT_EQ(editor->Text(), L"Apple");
    EXPECT_EQ(VarToStr(editor->EditValue()), L"Apple");
    EXPECT_TRUE(editor->UserModified());
    Press(VK_DOWN);
    Press(VK_DOWN);
    EXPECT_EQ(editor->Text(), L"Banana");
    const Integer clicks = log.clicks;
    Press(VK_DOWN);  // no wrap at the last item
    EXPECT_EQ(editor->ItemIndex(), 2);
    EXPECT_EQ(log.clicks, clicks);
    Press(VK_PRIOR, {VK_CONTROL});
    EXPECT_EQ(editor->ItemIndex(), 0);
    Press(VK_END);
    EXPECT_EQ(editor->ItemIndex(), 2);
    Press(VK_HOME);
    EXPECT_EQ(editor->ItemIndex(), 0);
    Press(VK_NEXT);
    EXPECT_EQ(editor->ItemIndex(), 2);

    // The wheel: a turn away from the user steps back, toward the user forward.
    SendMessageW(editor->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(100, 100));
    qvtest::PumpPending();
    EXPECT_EQ(editor->ItemIndex(), 1);
    SendMessageW(editor->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(100, 100));
    qvtest::PumpPending();
    EXPECT_EQ(editor->ItemIndex(), 2);
    EXPECT_EQ(editor->Text(), L"Banana");

    // An editor that may not change its item lets the keys go.
    editor->changeItems = false;
    EXPECT_FALSE(editor->WheelHandled(-WHEEL_DELTA));
    Press(VK_UP);
    EXPECT_EQ(editor->ItemIndex(), 2);
    EXPECT_FALSE(editor->IsValueChangingKey(VK_UP, {}));
    editor->changeItems = true;
    EXPECT_TRUE(editor->IsValueChangingKey(VK_UP, {}));
    EXPECT_FALSE(editor->IsValueChangingKey(VK_UP, TShiftState{ssAlt}));
}

TEST_F(TextEditTest, AnInplaceEditorTakesTheWheelOnlyWithCtrlOrWhenEnabled) {
    ListTextEdit* editor = AddList(qxtemItemsOnly, true);
    Show();
    editor->Props()->SetWheelEnabled(false);
    EXPECT_FALSE(editor->WheelHandled(-WHEEL_DELTA));
    EXPECT_EQ(editor->ItemIndex(), -1);
    EXPECT_TRUE(editor->WheelHandled(-WHEEL_DELTA, TShiftState{ssCtrl}));
    EXPECT_EQ(editor->ItemIndex(), 0);
}

TEST_F(TextEditTest, ItemIndexFromCodeRaisesTheChangeEvents) {
    TqxTextEdit* editor = Add();
    editor->Properties()->LookupItems()->SetText(L"Red\r\nGreen\r\nBlue");
    Show();
    editor->SetItemIndex(1);
    EXPECT_EQ(editor->ItemIndex(), 1);
    EXPECT_EQ(editor->Text(), L"Green");
    EXPECT_EQ(VarToStr(editor->EditValue()), L"Green");
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(log.valueChanges, 1);
    EXPECT_EQ(log.clicks, 1);
    EXPECT_GE(log.changes, 1);
    // The same index again changes nothing.
    editor->SetItemIndex(1);
    EXPECT_EQ(log.valueChanges, 1);
    EXPECT_EQ(log.clicks, 1);
    editor->SetItemIndex(-1);
    EXPECT_EQ(editor->ItemIndex(), -1);
    EXPECT_EQ(log.clicks, 2);
}

TEST_F(TextEditTest, DigitsAreRegroupedWhileTheUserTypes) {
    if (ThousandSeparator == 0) GTEST_SKIP() << "the locale groups digits without a separator";
    ListTextEdit* editor = AddList(qxtemFreeText);
    editor->Props()->LookupItems()->Clear();
    editor->Props()->groupDigits = true;
    Show();
    Focus(editor);
    Type(L"1234567");
    const String sep(1, ThousandSeparator);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"1" + sep + L"234" + sep + L"567"; }));
    EXPECT_EQ(editor->SelStart(), 9);
    // The caret stays after the same digit when a digit goes in the middle.
    editor->SetSelection(3, 0);  // after the "2"
    Type(L"9");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"12" + sep + L"934" + sep + L"567"; }));
    EXPECT_EQ(editor->SelStart(), 4);
    // Text that is no number stays as typed.
    editor->SetText(L"");
    Type(L"12a4567");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return editor->Text() == L"12a4567"; }));
}

TEST_F(TextEditTest, TheInnerEditIsPlacedByTheVerticalAlignment) {
    TqxTextEdit* editor = Add();
    Show();
    editor->Properties()->GetAlignment()->SetVert(taVCenter);
    editor->SetBounds(10, 10, 160, 60);
    qvtest::PumpPending();
    editor->AdjustInnerEditPosition();
    const TRect client = editor->ViewInfo()->ClientRect;
    const Integer h = editor->GetTextHeight();
    TRect offsets;
    {
        std::unique_ptr<TqxCustomEditViewData> data(
            editor->GetActiveProperties()->CreateViewData(editor->ActiveStyle(), false, false));
        data->GetContentOffsets(offsets);
    }
    const TRect inner = editor->InnerControl()->BoundsRect();
    EXPECT_EQ(inner.Height(), h);
    EXPECT_EQ(inner.Left, client.Left + offsets.Left);
    EXPECT_EQ(inner.Right, client.Right + 1 - offsets.Right);
    EXPECT_EQ(inner.Top, client.Top + offsets.Top + (client.Height() - h - offsets.Top - offsets.Bottom) / 2);
    // A client lower than the text: the top stays at the top offset.
    editor->SetBounds(10, 10, 160, 8);
    qvtest::PumpPending();
    editor->AdjustInnerEditPosition();
    EXPECT_EQ(editor->InnerControl()->Top(), editor->ViewInfo()->ClientRect.Top + offsets.Top);
    editor->Properties()->GetAlignment()->SetVert(taBottomJustify);
    editor->SetBounds(10, 10, 160, 60);
    qvtest::PumpPending();
    editor->AdjustInnerEditPosition();
    EXPECT_EQ(editor->InnerControl()->Top(), editor->ViewInfo()->ClientRect.Bottom - h - offsets.Bottom);
}

}  // namespace

QV_DEFINE_CLASS(ModeTextProperties) {}
QV_DEFINE_CLASS(ListTextEdit) {}
