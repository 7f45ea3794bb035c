// The edit base control on a shown form, through a small text editor built on
// it: validation refusing a focus change, Esc reverting, Enter posting, the
// order of the events, deferred change events, the clear key, Tab, and
// repository items shared, changed, refused and destroyed while in use, and
// editors read from a form stream.
#include "controls/editcore/edit.h"

#include <gtest/gtest.h>

#include "controls/editcore/edit_repository.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/forms.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/editcore/test_editor.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

using qvtest::TTestEditProperties;
using qvtest::TTestEditRepositoryItem;
using qvtest::TTestTextEdit;

// A binding that keeps the committed values.
class RecordingBinding : public TqxEditDataBinding {
    // Pairs with the QV_DEFINE_CLASS at the end of the file. The tests pass the class by reference
    // through TqxEditDataBindingClass::Of, and the editor creates the binding itself.
    QV_CLASS(RecordingBinding, TqxEditDataBinding)
public:
    explicit RecordingBinding(TqxCustomEdit* AEdit) : TqxEditDataBinding(AEdit) {}
    // Each call adds one entry, so the tests can check how often a value was posted as well as
    // which one.
    void WriteDataValue(const Variant& V) override { written.push_back(VarToStr(V)); }
    std::vector<String> written;
};

// Records every event by name, in order.
class EventLog : public TObject {
public:
    std::vector<String> events;
    std::vector<String> errors;
    // Read by Editing at each call, so a test can switch it between key presses without hooking
    // the event again. While it is false the handler leaves CanEdit as the editor passed it.
    bool refuseEditing = false;
    // The one display text that Validate refuses; any other text is accepted.
    String invalidText = L"bad";
    // Text that Validate puts in place of a refused one. Empty means that the refused text is left
    // as it was typed.
    String correction;

    // The sender is not recorded, so editors hooked to the same log can't be told apart by their
    // entries.
    void Change(TObject*) { events.push_back(L"Change"); }
    void EditValueChanged(TObject*) { events.push_back(L"EditValueChanged"); }
    void Enter(TObject*) { events.push_back(L"Enter"); }
    void Exit(TObject*) { events.push_back(L"Exit"); }
    // Logs the character itself, not a key name: Esc is found as "KeyPress \x1b" and Ctrl+Enter as
    // "KeyPress \n".
    void KeyPress(TObject*, WideChar& Key) { events.push_back(L"KeyPress " + String(1, Key)); }
    void Editing(TObject*, bool& CanEdit) {
        events.push_back(L"Editing");
        if (refuseEditing) CanEdit = false;
    }
    // Logs the text before judging it, so accepted and refused entries both leave a line.
    // ErrorText is not touched, which is why the tests expect the editor's own message in
    // kDefaultError. A correction doesn't take the refusal back: Error stays true, and the
    // corrected text passes only at the next validation.
    void Validate(TObject*, Variant& DisplayValue, TCaption& ErrorText, bool& Error) {
        events.push_back(L"Validate " + VarToStr(DisplayValue));
        if (VarToStr(DisplayValue) != invalidText) return;
        Error = true;
        if (!correction.empty()) DisplayValue = correction;
        (void)ErrorText;
    }
    // Receives what reaches Application->OnException. Errors are kept apart from the events so
    // that the exact event lists aren't disturbed by them.
    void Caught(TObject*, const Exception& E) { errors.push_back(E.Message()); }
    void ButtonClick(TObject*, Integer AButtonIndex) { events.push_back(L"ButtonClick " + IntToStr(AButtonIndex)); }

    // Whether the log has these events in this order (others may come between).
    bool HasInOrder(std::initializer_list<String> expected) const {
        // The search position only moves forward, which is what makes the order count. With events
        // A, B, A the list {B, A} is found, while {B, B} is not.
        auto it = events.begin();
        for (const String& e : expected) {
            it = std::find(it, events.end(), e);
            if (it == events.end()) return false;
            // Steps past the match, so a name expected twice needs two entries in the log.
            ++it;
        }
        return true;
    }
};

// Common ground of the edit tests: a form with a plain edit to move the focus to, and a log that
// receives both the hooked events and the exceptions the application catches. Editors must be
// added before Show in the tests that send keys, and focused before anything is typed.
struct EditTest : qvtest::ShownFormTest {
    void SetUp() override {
        ShownFormTest::SetUp();
        // A control of another class takes the focus when an editor is left, so leaving can be
        // tested without a second editor's events. It stands at 200, 200, clear of the editors
        // placed near the left edge.
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(200, 200, 120, 24);
        // A refused validation raises inside message handling, so the test can't catch it around
        // SetFocus. This handler turns it into an entry in log.errors.
        Application->OnException = TExceptionEvent(&log, &EventLog::Caught);
    }
    void TearDown() override {
        // Unhooked before the base class tears the form down, so the application no longer points
        // to this fixture's log, which is destroyed with the fixture.
        Application->OnException = nullptr;
        ShownFormTest::TearDown();
    }
    // The form owns the new editor, so no test deletes one. The binding class has to be given here
    // because the editor takes it in its constructor.
    TTestTextEdit* AddEdit(const TRect& R, TqxEditDataBindingClass ABindingClass = nullptr) {
        auto* edit = new TTestTextEdit(form, false, ABindingClass);
        edit->Inner()->handsKeysToEditor = true;
        edit->SetParent(form);
        edit->SetBoundsRect(R);
        return edit;
    }
    void FocusEdit(TTestTextEdit* edit) {
        edit->SetFocus();
        // Waits for the inner edit's window, since that one holds the keyboard focus and not the
        // editor's own. A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == edit->Inner()->Handle(); }));
    }
    // Sends the key and pumps until the queue is empty.
    void Press(WORD key, std::initializer_list<WORD> modifiers = {}) {
        // The key goes to whichever window has the focus, so FocusEdit has to come first.
        qvtest::PressKey(key, modifiers);
        qvtest::PumpPending();
    }
    // Types text and waits until the editor shows `expected` (by default its text followed by `text`).
    void Type(TTestTextEdit* edit, const String& text, String expected = {}) {
        // The default is worked out before typing and fits only when the text is appended. If "a"
        // is selected and "b" typed, the default would be "ab" and the wait would fail, so such
        // callers pass "b". An empty result can't be asked for, because empty selects the default.
        if (expected.empty()) expected = edit->InnerText() + text;
        qvtest::TypeText(text);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->InnerText() == expected; }));
    }
    void HookEvents(TTestTextEdit* edit) {
        // The change and validation events belong to the editor's own properties, while focus, key
        // and editing events belong to the editor. With a repository item in use, the item's
        // properties carry further handlers of their own.
        TqxCustomEditProperties* p = edit->Properties();
        p->OnChange = TNotifyEvent(&log, &EventLog::Change);
        p->OnEditValueChanged = TNotifyEvent(&log, &EventLog::EditValueChanged);
        p->OnValidate = TqxEditValidateEvent(&log, &EventLog::Validate);
        edit->OnEnter = TNotifyEvent(&log, &EventLog::Enter);
        edit->OnExit = TNotifyEvent(&log, &EventLog::Exit);
        edit->OnKeyPress = TKeyPressEvent(&log, &EventLog::KeyPress);
        edit->OnEditing = TqxEditEditingEvent(&log, &EventLog::Editing);
    }

    TEdit* other = nullptr;
    EventLog log;
};

// Compared as a whole with the message of the caught exception, so it has to match the editor's
// text character for character.
const String kDefaultError = L"Invalid input value. Use escape key to abandon changes";

TEST_F(EditTest, SettingTheValueFromCodeIsNoModification) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34));
    HookEvents(edit);
    // With comparison off, the new value is stored and shown but can't be recognized as a change,
    // so the log stays empty.
    edit->TestProperties()->compareValues = false;
    edit->SetEditValue(L"abc");
    EXPECT_EQ(edit->InnerText(), L"abc");
    EXPECT_FALSE(edit->Modified());
    EXPECT_TRUE(log.events.empty()) << "base comparison raises no change event";

    edit->TestProperties()->compareValues = true;
    // The first call replaces "abc" and counts as one change; the second sets an equal value and
    // adds none.
    edit->SetEditValue(L"xyz");
    edit->SetEditValue(L"xyz");
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), L"Change"), 1);
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), L"EditValueChanged"), 1);
    // A value of another variant type is a change even when it reads the same.
    edit->SetEditValue(Variant(5));
    edit->SetEditValue(L"5");
    // One change came from "xyz", one from the number 5 and one from the string "5", which makes
    // three.
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), L"Change"), 3);
    edit->Clear();
    // Clear leaves a null value, which is not the same as an empty string.
    EXPECT_TRUE(edit->EditValue().IsNull());
}

TEST_F(EditTest, ChangeEventsAreDeferredUnderTheLock) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34));
    HookEvents(edit);
    edit->TestProperties()->compareValues = false;  // a content change is then also a value change
    struct Case {
        bool invoke;
        size_t changes;
    };
    // Two changes under one lock come out as a single Change and EditValueChanged pair when the
    // lock ends with invoke true, and are dropped when it ends with false.
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        log.events.clear();
        edit->LockChangeEvents(true);
        edit->HandleChange();
        edit->HandleChange();
        EXPECT_TRUE(log.events.empty());
        edit->LockChangeEvents(false, c.invoke);
        EXPECT_EQ(static_cast<size_t>(std::count(log.events.begin(), log.events.end(), L"Change")), c.changes);
        EXPECT_EQ(static_cast<size_t>(std::count(log.events.begin(), log.events.end(), L"EditValueChanged")),
                  c.changes);
    }
    // Nested locks fire only when the outermost one ends.
    log.events.clear();
    // The depth goes to 2 and back: the first unlock leaves it at 1 and the log empty, the second
    // brings it to 0 and fires the pending change. Unlocking without a second argument fires, as
    // the expected list shows.
    edit->LockChangeEvents(true);
    edit->LockChangeEvents(true);
    edit->HandleChange();
    edit->LockChangeEvents(false);
    EXPECT_TRUE(log.events.empty());
    edit->LockChangeEvents(false);
    EXPECT_EQ(log.events, (std::vector<String>{L"Change", L"EditValueChanged"}));
}

TEST_F(EditTest, ValidationRefusesTheFocusChangeWithItsErrorText) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34));
    HookEvents(edit);
    Show();
    FocusEdit(edit);
    Type(edit, L"bad");
    EXPECT_TRUE(edit->UserModified());

    // First attempt, with "bad" and no correction. The queue is pumped until it is empty, not
    // until the focus has moved, because the focus is expected to stay.
    other->SetFocus();
    qvtest::PumpPending();
    // An ASSERT, because the later count of two errors makes sense only if exactly one was raised
    // here.
    ASSERT_EQ(log.errors, std::vector<String>{kDefaultError});
    EXPECT_EQ(GetFocus(), edit->Inner()->Handle()) << "the focus stays in the editor";
    EXPECT_EQ(edit->InnerText(), L"bad");
    EXPECT_TRUE(edit->InnerSelectedAll());
    EXPECT_FALSE(log.HasInOrder({L"Exit"}));

    // The handler's correction is shown, and a valid entry lets the focus go.
    log.correction = L"good";
    // Second attempt: the handler swaps "bad" for "good" but still reports an error, so a second
    // exception comes and the focus stays.
    other->SetFocus();
    qvtest::PumpPending();
    EXPECT_EQ(edit->InnerText(), L"good");
    EXPECT_EQ(log.errors.size(), 2u);
    // Third attempt: the text is now "good", which differs from invalidText, so validation passes
    // and the value is stored.
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_EQ(VarToStr(edit->EditValue()), L"good");
    EXPECT_FALSE(edit->UserModified());
}

TEST_F(EditTest, EventsComeInTheirOrder) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34), TqxEditDataBindingClass::Of<RecordingBinding>());
    HookEvents(edit);
    // Set before the editor is entered, so there is a text for entering to select.
    edit->SetEditValue(L"a");
    Show();
    FocusEdit(edit);
    // Drops the entries from setting the value and from entering, so the list below starts with
    // the typed key.
    log.events.clear();
    Type(edit, L"b", L"b");  // entering selected the whole text
    other->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == other->Handle(); }));
    EXPECT_TRUE(log.errors.empty());
    // Typing raises OnChange; leaving validates the text, stores it as the value
    // (its change events held back until validation is over), then OnExit.
    EXPECT_EQ(log.events,
              (std::vector<String>{L"KeyPress b", L"Change", L"Validate b", L"Change", L"EditValueChanged", L"Exit"}));
    // The typed text has become the edit value even though the binding got nothing.
    EXPECT_EQ(VarToStr(edit->EditValue()), L"b");
    EXPECT_TRUE(edit->Modified()) << "changed and not yet given to the binding";
    EXPECT_FALSE(edit->UserModified());
    // The base binding reports no modification once the editor has lost the focus:
    // nothing is posted.
    EXPECT_TRUE(static_cast<RecordingBinding*>(edit->DataBinding())->written.empty());
}

TEST_F(EditTest, EscRevertsToTheValueOnEntering) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34));
    HookEvents(edit);
    Show();
    // Properties that cannot reset still swallow Esc after typing, restoring nothing.
    for (const bool reset : {true, false}) {
        // Changed on the same editor between passes; each pass sets the value to "abc" again,
        // since the second leaves "x" in the editor.
        edit->TestProperties()->resetValues = reset;
        edit->SetEditValue(L"abc");
        FocusEdit(edit);
        Type(edit, L"x", L"x");
        // Cleared after typing, so that only what the Esc press causes is checked.
        log.events.clear();
        Press(VK_ESCAPE);
        EXPECT_EQ(edit->InnerText(), reset ? L"abc" : L"x");
        EXPECT_EQ(VarToStr(edit->EditValue()), L"abc");
        EXPECT_EQ(edit->Modified(), true);
        // Esc ends the user's modification only if the value could be reset; otherwise the typed
        // "x" still counts as the user's.
        EXPECT_EQ(edit->UserModified(), !reset);
        EXPECT_FALSE(log.HasInOrder({L"KeyPress \x1b"})) << "the Esc press is swallowed";
        // Leaves the editor so that the next FocusEdit is a true entry, with the text selected and
        // no typing pending.
        other->SetFocus();
        qvtest::PumpPending();
    }
    // Esc without typing passes through.
    FocusEdit(edit);
    // The log holds no Esc character yet, as the last pass checked, so a match below can come only
    // from this press.
    Press(VK_ESCAPE);
    EXPECT_TRUE(log.HasInOrder({L"KeyPress \x1b"}));
}

TEST_F(EditTest, ClickKeyClicksTheDefaultButton) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34));
    HookEvents(edit);
    TqxEditButtons* buttons = edit->Properties()->Buttons();
    buttons->Add();
    // The second button is the default one, so the expected index is 1; a click on the first would
    // log "ButtonClick 0".
    buttons->Add()->SetDefault(true);
    edit->Properties()->OnButtonClick = TqxEditButtonClickEvent(&log, &EventLog::ButtonClick);
    Show();
    FocusEdit(edit);
    log.events.clear();
    Press(VK_RETURN, {VK_CONTROL});
    // The click replaces the key: no character follows it.
    EXPECT_EQ(log.events, std::vector<String>{L"ButtonClick 1"});
    // Hiding is enough to take the button out of play; it keeps its default mark.
    buttons->Items(1)->SetVisible(false);
    log.events.clear();
    Press(VK_RETURN, {VK_CONTROL});
    // Without a visible default button the key goes on as a character.
    EXPECT_EQ(log.events, std::vector<String>{L"KeyPress \n"});
}

TEST_F(EditTest, EnterValidatesAndPosts) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34), TqxEditDataBindingClass::Of<RecordingBinding>());
    HookEvents(edit);
    // Without this setting Enter isn't asked to validate, and the refusal below would not be due
    // to the key.
    edit->Properties()->SetValidateOnEnter(true);
    auto* binding = static_cast<RecordingBinding*>(edit->DataBinding());
    Show();
    FocusEdit(edit);
    Type(edit, L"bad");
    Press(VK_RETURN);
    EXPECT_EQ(log.errors, std::vector<String>{kDefaultError});
    EXPECT_EQ(edit->InnerText(), L"bad");
    EXPECT_TRUE(edit->InnerSelectedAll());
    // A refused entry must not reach the binding, even though Enter was pressed.
    EXPECT_TRUE(binding->written.empty());

    Type(edit, L"ok", L"ok");  // replaces the selection
    Press(VK_RETURN);
    // Here the value is posted while the editor still has the focus; leaving the editor, as in
    // EventsComeInTheirOrder, posts nothing with this binding.
    EXPECT_EQ(binding->written, std::vector<String>{L"ok"});
    EXPECT_EQ(VarToStr(edit->EditValue()), L"ok");
}

// A modal form closed with OK checks the entry without raising: a valid one is
// stored, an invalid one is left as typed.
TEST_F(EditTest, ClosingAModalFormWithOkChecksTheEntryWithoutRaising) {
    struct Case {
        String typed;
        bool stored;
    };
    for (const Case& c : {Case{L"fine", true}, Case{L"bad", false}}) {
        // Each case gets a new dialog that owns its editor, so AddEdit, which places editors on
        // the fixture's form, can't be used.
        std::unique_ptr<TForm> dialog(CreateForm<TForm>(nullptr));
        dialog->SetBounds(60, 60, 300, 200);
        auto* edit = new TTestTextEdit(dialog.get());
        edit->SetParent(dialog.get());
        edit->SetBounds(10, 10, 150, 24);
        HookEvents(edit);
        log.events.clear();
        qvtest::DialogDriver driver;
        // ShowModal doesn't return until the dialog closes, so the steps are queued beforehand.
        // Each waits for its condition before it acts: the window must exist before it gets the
        // focus, have the focus before text is typed, and show the whole text before OK closes the
        // form.
        driver.Then([&] { return dialog->Visible() && edit->Inner()->HandleAllocated(); }, [&] { edit->SetFocus(); })
            .Then([&] { return GetFocus() == edit->Inner()->Handle(); }, [&] { qvtest::TypeText(c.typed); })
            .Then([&] { return edit->InnerText() == c.typed; }, [&] { dialog->SetModalResult(mrOk); });
        EXPECT_EQ(dialog->ShowModal(), mrOk);
        EXPECT_TRUE(driver.Done());
        // Unlike a focus change, closing the form reports a refused entry by no exception at all.
        EXPECT_TRUE(log.errors.empty()) << ::testing::PrintToString(log.errors);
        EXPECT_TRUE(log.HasInOrder({L"Validate " + c.typed})) << ::testing::PrintToString(log.events);
        // The refused "bad" never becomes the value, so the value still reads as empty.
        EXPECT_EQ(VarToStr(edit->EditValue()), c.stored ? c.typed : String());
    }
}

TEST_F(EditTest, ClearKeyClearsUnlessEditingIsRefused) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34));
    HookEvents(edit);
    edit->Properties()->SetClearKey(ShortCut(VK_DELETE, TShiftState{ssCtrl}));
    Show();
    // The refused pass comes first. Setting "abc" at the top of each pass gives the key something
    // to clear.
    for (const bool refuse : {true, false}) {
        edit->SetEditValue(L"abc");
        FocusEdit(edit);
        log.refuseEditing = refuse;
        Press(VK_DELETE, {VK_CONTROL});
        // A refusal leaves both value and text alone; otherwise the value becomes null and the
        // text empty.
        EXPECT_EQ(edit->EditValue().IsNull(), !refuse);
        EXPECT_EQ(edit->InnerText(), refuse ? L"abc" : L"");
        EXPECT_TRUE(log.errors.empty());
    }
}

TEST_F(EditTest, TabMovesTheFocusBothWays) {
    TTestTextEdit* first = AddEdit(TRect(10, 10, 150, 34));
    TTestTextEdit* second = AddEdit(TRect(10, 50, 150, 74));
    Show();
    FocusEdit(first);
    // The editors follow each other in the order they were created, so Tab on the first leads to
    // the second.
    Press(VK_TAB);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == second->Inner()->Handle(); }));
    Press(VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == first->Inner()->Handle(); }));
    // Ctrl+Tab is not a focus move here: the focus must still be in the first editor once the
    // queue is empty.
    Press(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(GetFocus(), first->Inner()->Handle());
}

// A provider that allows no digits.
class NoDigitsProvider : public TqxCustomEditDefaultValuesProvider {
public:
    // Refuses just the characters from '0' to '9'; letters, signs and control characters pass.
    bool IsCharAllowed(WideChar AChar) override { return AChar < L'0' || AChar > L'9'; }
};

TEST_F(EditTest, TypedCharactersTheProviderRefusesAreDropped) {
    TTestTextEdit* edit = AddEdit(TRect(10, 10, 150, 34));
    // A local object that the properties only point to, so it must outlive its use by the editor.
    NoDigitsProvider provider;
    edit->Properties()->SetDefaultValuesProvider(&provider);
    Show();
    FocusEdit(edit);
    // Typed directly and not through Type, which would wait for "a1b2" and fail because the digits
    // never arrive.
    qvtest::TypeText(L"a1b2");
    qvtest::PumpPending();
    EXPECT_EQ(edit->InnerText(), L"ab");
    // Taken back before the provider goes out of scope, since the editor on the form lives on
    // until TearDown.
    edit->Properties()->SetDefaultValuesProvider(nullptr);
}

// Adds a repository with one item and two editors. The editors start without the item, so each
// test decides which of them share it and when.
struct SharedItemEditTest : EditTest {
    void SetUp() override {
        EditTest::SetUp();
        repository = new TqxEditRepository(form);
        // The cast holds because the class passed to CreateItem is the class of the item it makes.
        item = static_cast<TTestEditRepositoryItem*>(
            repository->CreateItem(TqxEditRepositoryItemClass::Of<TTestEditRepositoryItem>()));
        first = AddEdit(TRect(10, 10, 150, 34));
        second = AddEdit(TRect(10, 50, 150, 74));
    }
    TqxEditRepository* repository = nullptr;
    TTestEditRepositoryItem* item = nullptr;
    TTestTextEdit* first = nullptr;
    TTestTextEdit* second = nullptr;
};

// The popup-close events fired, with their reasons.
struct PopupCloseLog : TObject {
    void Own(TObject*, Integer AReason) { events.push_back(L"own " + IntToStr(AReason)); }
    void Item(TObject*, Integer AReason) { events.push_back(L"item " + IntToStr(AReason)); }
    std::vector<String> events;
};

TEST_F(SharedItemEditTest, ClosingAPopupTellsTheOwnPropertiesThenTheItems) {
    PopupCloseLog closes;
    first->Properties()->OnPopupClose = TqxEditPopupCloseEvent(&closes, &PopupCloseLog::Own);
    item->Properties()->OnPopupClose = TqxEditPopupCloseEvent(&closes, &PopupCloseLog::Item);
    // Without an item only the own handler runs, and it gets the number just as it was passed.
    first->DoClosePopup(2);
    EXPECT_EQ(closes.events, (std::vector<String>{L"own 2"}));
    first->SetRepositoryItem(item);
    closes.events.clear();
    // The own handler comes first even though the item's properties are now the active ones.
    first->DoClosePopup(3);
    EXPECT_EQ(closes.events, (std::vector<String>{L"own 3", L"item 3"}));
}

TEST_F(SharedItemEditTest, ASharedItemsChangeReachesBothEditors) {
    first->SetRepositoryItem(item);
    second->SetRepositoryItem(item);
    EXPECT_EQ(first->GetActiveProperties(), item->Properties());
    EXPECT_EQ(second->GetActiveProperties(), item->Properties());
    Show();
    // Set once on the item; both inner edits must follow without a call to either editor.
    item->Properties()->SetReadOnly(true);
    EXPECT_TRUE(first->Inner()->ReadOnly());
    EXPECT_TRUE(second->Inner()->ReadOnly());
    // The own properties are not listened to meanwhile.
    const Integer before = first->propertiesChangedCount;
    // Compared with a count taken just before, because assigning the item and changing it have
    // already raised the counter.
    first->Properties()->SetTransparent(true);
    EXPECT_EQ(first->propertiesChangedCount, before);

    // Events fire from the own properties, then from the item's.
    item->Properties()->OnChange = TNotifyEvent(&log, &EventLog::EditValueChanged);
    // The handlers are crossed on purpose: the item's OnChange logs "EditValueChanged", so in the
    // list below that entry stands for the item's handler and "Change" for the editor's own.
    first->Properties()->OnChange = TNotifyEvent(&log, &EventLog::Change);
    first->HandleChange();
    EXPECT_EQ(log.events, (std::vector<String>{L"Change", L"EditValueChanged"}));
}

TEST_F(SharedItemEditTest, AnItemOfAnotherKindIsRefused) {
    first->SetRepositoryItem(item);
    auto* foreign = repository->CreateItem(TqxEditRepositoryItemClass::Of<TqxEditRepositoryItem>());
    try {
        // The base item class doesn't supply the properties this editor needs, so the assignment
        // has to raise.
        first->SetRepositoryItem(foreign);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"The repository item is not acceptable");
    }
    // The refusal comes before the old item is let go, so the editor keeps following it.
    EXPECT_EQ(first->RepositoryItem(), item);
}

TEST_F(SharedItemEditTest, DestroyingTheItemInUseGivesBackTheOwnProperties) {
    first->SetRepositoryItem(item);
    second->SetRepositoryItem(item);
    Show();
    item->Properties()->SetReadOnly(true);
    ASSERT_TRUE(first->Inner()->ReadOnly());
    // Deleted while both editors use it; each has to drop its reference and return to its own
    // properties. The fixture's pointer must not be used from here on.
    delete item;
    for (TTestTextEdit* edit : {first, second}) {
        EXPECT_EQ(edit->RepositoryItem(), nullptr);
        EXPECT_EQ(edit->GetActiveProperties(), edit->Properties());
        EXPECT_FALSE(edit->Inner()->ReadOnly()) << "the own settings apply again";
        // Later changes of the own properties still reach the editor.
        edit->Properties()->SetReadOnly(true);
        EXPECT_TRUE(edit->Inner()->ReadOnly());
        EXPECT_TRUE(edit->Properties()->DefaultValuesProvider() != nullptr);
    }
    // The item has also left the repository's list, so the repository won't reach it again.
    EXPECT_EQ(repository->Count(), 0);
}

// Read from a form stream, an editor finds its item by name and follows it;
// one without an item follows its own properties once loaded.
TEST(EditStreamingTest, LoadedEditorsFollowTheirProperties) {
    const String text =
        L"object Form1: TForm\n"
        L"  object Repository1: TqxEditRepository\n"
        L"    object Item1: TTestEditRepositoryItem\n"
        L"    end\n"
        L"  end\n"
        L"  object Shared: TTestTextEdit\n"
        L"    RepositoryItem = Item1\n"
        L"  end\n"
        L"  object Own: TTestTextEdit\n"
        L"  end\n"
        L"end\n";
    // The root owns what was read, so the pointers taken below are valid only as long as it lives.
    std::unique_ptr<TComponent> root(ReadComponentText(text, nullptr));
    auto* shared = dynamic_cast<TTestTextEdit*>(root->FindComponent(L"Shared"));
    auto* own = dynamic_cast<TTestTextEdit*>(root->FindComponent(L"Own"));
    // Found from the root by name, although the text nests the item inside the repository.
    auto* item = dynamic_cast<TqxEditRepositoryItem*>(root->FindComponent(L"Item1"));
    // Each cast gives null if the component is missing or of another class, so this one check
    // covers both.
    ASSERT_TRUE(shared && own && item);
    EXPECT_EQ(shared->RepositoryItem(), item);
    EXPECT_EQ(shared->GetActiveProperties(), item->Properties());

    item->Properties()->SetReadOnly(true);
    EXPECT_TRUE(shared->Inner()->ReadOnly());
    // The editor without an item must not pick up the change made to the item.
    EXPECT_FALSE(own->Inner()->ReadOnly());
    own->Properties()->SetReadOnly(true);
    EXPECT_TRUE(own->Inner()->ReadOnly());

    // Written back, the reference is again the item's name, so the form can be read once more with
    // the same link.
    EXPECT_NE(WriteComponentText(root.get()).find(L"RepositoryItem = Item1"), String::npos);
    qvtest::PumpPending();
}

}  // namespace

// Completes the QV_CLASS declaration of the binding; the empty body adds nothing to the class
// descriptor.
QV_DEFINE_CLASS(RecordingBinding) {}
