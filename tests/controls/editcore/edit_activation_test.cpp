// In-place activation of the edit base control by focus, by a key and by a
// click, the edit data a host keeps between activations, deactivation with
// validation, the clipboard messages under the read-only rules, and the base
// data binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "controls/editcore/edit.h"
#include "framework/rtl/basic_actions.h"
#include "framework/vcl/application.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/editcore/test_editor.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace edittest {

using namespace qvtest;

namespace {

// A host that puts an in-place editor over its cells.
struct EditActivationTest : qvtest::ShownFormTest {
    // Lays a 300 by 200 panel with a tab stop on the form as the host of the in-place editors, and
    // routes Application->OnException into errors, so an exception that reaches the application
    // ends up as a stored message.
    void SetUp() override {
        // The tests move the cursor; others expect it where it was.
        GetCursorPos(&cursor);
        // The base fixture runs first because the lines after it already use form.
        ShownFormTest::SetUp();
        form->SetBounds(40, 40, 420, 300);
        host = new TPanel(form);
        host->SetParent(form);
        host->SetBounds(10, 10, 300, 200);
        host->SetTabStop(true);
        Application->OnException = TExceptionEvent(&errors, &ErrorLog::Caught);
    }
    // The handler is bound to the errors member of this fixture, so it is detached before the base
    // tears down and before errors is destroyed. The cursor goes back last, to the point read in
    // SetUp.
    void TearDown() override {
        Application->OnException = nullptr;
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    // Creates a hidden in-place editor on the host, owned by the form. It is hidden before it gets
    // a parent, so whatever makes it visible later is the activation under test.
    TTestTextEdit* AddInplaceEdit() {
        auto* edit = new TTestTextEdit(form, true);
        edit->SetVisible(false);
        edit->SetParent(host);
        edit->SetBounds(20, 30, 200, 22);
        return edit;
    }
    struct ErrorLog : TObject {
        std::vector<String> messages;
        void Caught(TObject*, const Exception& E) { messages.push_back(E.Message()); }
    };

    POINT cursor{};
    TPanel* host = nullptr;
    ErrorLog errors;
};

// Follows one character from ActivateByKey through the temporary hook into the inner edit, then
// repeats the activation with the key refused.
TEST_F(EditActivationTest, AKeyActivatesAndIsDeliveredOnce) {
    TTestTextEdit* edit = AddInplaceEdit();
    Show();
    const HWND inner = edit->Inner()->Handle();
    // The window procedure is noted before the activation, so comparing it afterwards shows that
    // the hook put the original one back.
    const LONG_PTR procedure = GetWindowLongPtrW(inner, GWLP_WNDPROC);
    TqxCustomEditData* data = nullptr;

    edit->ActivateByKey(L'x', data);
    EXPECT_TRUE(edit->Visible());
    EXPECT_EQ(GetFocus(), inner);
    EXPECT_EQ(edit->InnerText(), L"x");
    // Zero would mean the key went round the hook, and two that it was delivered twice.
    EXPECT_EQ(std::count(edit->hookedMessages.begin(), edit->hookedMessages.end(), UINT(WM_CHAR)), 1)
        << "the key passes the inner edit's hook once";
    EXPECT_EQ(GetWindowLongPtrW(inner, GWLP_WNDPROC), procedure) << "the hook is gone afterwards";
    EXPECT_TRUE(edit->UserModified()) << "the key is the user's typing";
    EXPECT_EQ(data, nullptr) << "the editor names no edit data";

    // A key the editor refuses activates without typing, and unmodified.
    edit->SetEditValue(L"abc");
    // Raised on purpose, so the unmodified state checked below has to come from the activation and
    // not from an untouched editor.
    edit->SetUserModifiedFlag(true);
    edit->sendsActivationKey = false;
    edit->ActivateByKey(L'y', data);
    EXPECT_EQ(edit->InnerText(), L"abc");
    EXPECT_FALSE(edit->Modified());
}

TEST_F(EditActivationTest, AClickActivatesAndPlacesTheCaretThere) {
    TTestTextEdit* edit = AddInplaceEdit();
    edit->SetEditValue(L"hello world");
    Show();
    // Auto select is off so that the click alone decides the caret; the test expects an empty
    // selection at index 6.
    edit->Properties()->SetAutoSelect(false);
    // The host's point over the character at index 6, as the host sees it.
    const HWND inner = edit->Inner()->Handle();
    // Index 6 is the w of "hello world". The message packs x into the low word and y into the high
    // word, both signed, hence the casts to short on the next line. The added 1 and 3 pixels move
    // the point from the character's corner to its inside.
    const LRESULT position = SendMessageW(inner, EM_POSFROMCHAR, 6, 0);
    TPoint P(static_cast<short>(LOWORD(position)) + 1, static_cast<short>(HIWORD(position)) + 3);
    // ActivateByMouse takes host coordinates, so the point goes from the inner edit to the screen
    // and from there to the host.
    P = host->ScreenToClient(edit->Inner()->ClientToScreen(P));
    TqxCustomEditData* data = nullptr;

    edit->ActivateByMouse(TShiftState{ssLeft}, P.X, P.Y, data);
    EXPECT_EQ(GetFocus(), inner);
    EXPECT_EQ(edit->Inner()->SelStart(), 6);
    EXPECT_EQ(edit->Inner()->SelLength(), 0);
    EXPECT_EQ(GetCapture(), nullptr) << "the button is up: nobody holds the mouse";
    EXPECT_TRUE(edit->ClickTimerRunning());

    // A press soon after counts as a double click.
    Integer doubleClicks = 0;
    struct Recorder : TObject {
        Integer* count;
        void DblClick(TObject*) { ++*count; }
    } recorder;
    recorder.count = &doubleClicks;
    edit->OnDblClick = TNotifyEvent(&recorder, &Recorder::DblClick);
    // The top left corner of the bounds belongs to the editor's own window and not to the inner
    // edit, so the messages below go to edit->Handle().
    const TRect R = edit->GetViewInfo()->Bounds;
    const TPoint onBorder(R.Left, R.Top);
    const TPoint screen = edit->ClientToScreen(onBorder);
    // The real cursor is put on the same point as the messages, so code that asks for the cursor
    // position and code that reads the message agree.
    SetCursorPos(screen.X, screen.Y);
    // This is a plain button press, not WM_LBUTTONDBLCLK, so the double click counted below can
    // come only from the editor's running click timer.
    SendMessageW(edit->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onBorder.X, onBorder.Y));
    SendMessageW(edit->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(onBorder.X, onBorder.Y));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_FALSE(edit->ClickTimerRunning());
}

// Covers both ways edit data comes about: the editor creates it when the host passes null, or the
// host brings a fresh object. Either way the data is initialized at the first activation.
TEST_F(EditActivationTest, EditDataIsInitializedOncePerEditor) {
    TTestTextEdit* edit = AddInplaceEdit();
    edit->keepsEditData = true;
    Show();
    TqxCustomEditData* data = nullptr;
    edit->Activate(data);
    ASSERT_NE(data, nullptr);
    // Activate handed the object out through the reference and the editor does not free it, so the
    // test takes ownership at once.
    std::unique_ptr<TqxCustomEditData> owned(data);  // the host's
    auto* editData = static_cast<TTestEditData*>(data);
    EXPECT_EQ(editData->Edit(), edit);
    EXPECT_EQ(editData->initializations, 1);
    EXPECT_FALSE(editData->Fresh());
    // The same pointer goes in again, as a host does when it returns to a cell.
    edit->Activate(data);
    EXPECT_EQ(editData->initializations, 1) << "reused data is not initialized again";

    // Another editor with a fresh data object initializes it at activation.
    TTestTextEdit* other = AddInplaceEdit();
    other->keepsEditData = true;
    TqxCustomEditData* otherData = new TTestEditData(other);
    std::unique_ptr<TqxCustomEditData> ownedOther(otherData);
    EXPECT_EQ(static_cast<TTestEditData*>(otherData)->initializations, 0);
    other->Activate(otherData);
    EXPECT_EQ(static_cast<TTestEditData*>(otherData)->initializations, 1);

    // The data outlives its editor and forgets it; an editor outliving its data forgets that.
    delete edit;
    // The data is still held by owned here, so its link can be read after the editor is gone.
    EXPECT_EQ(data->Edit(), nullptr);
    // The opposite order: the data dies first. otherData dangles from here on, so just the editor
    // is asked.
    ownedOther.reset();
    EXPECT_EQ(other->EditData(), nullptr);
}

TEST_F(EditActivationTest, DeactivatingValidatesTheEntry) {
    TTestTextEdit* edit = AddInplaceEdit();
    struct Validator : TObject {
        // Refuses exactly the text "bad". ErrorText is filled in either way and matters when Error
        // is true.
        void Validate(TObject*, Variant& DisplayValue, TCaption& ErrorText, bool& Error) {
            Error = VarToStr(DisplayValue) == L"bad";
            ErrorText = L"no good";
        }
    } validator;
    edit->Properties()->OnValidate = TqxEditValidateEvent(&validator, &Validator::Validate);
    Show();
    TqxCustomEditData* data = nullptr;
    edit->ActivateByKey(L'b', data);
    // The activation key already typed the b, so these two letters complete "bad". Typed keys need
    // the message loop, hence the wait that follows.
    qvtest::TypeText(L"ad");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->InnerText() == L"bad"; }));
    // The validation error comes straight to the caller of Deactivate, so it is caught here.
    // ADD_FAILURE is reached only if nothing was raised.
    try {
        edit->Deactivate();
        ADD_FAILURE() << "an invalid entry raises";
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), L"no good");
    }
    // A refused entry leaves the editor open and not validated, so the user can correct it.
    EXPECT_TRUE(edit->Visible());
    EXPECT_FALSE(edit->Validated());

    // With everything selected the new text replaces "bad" instead of being added to it.
    edit->Inner()->SelectAll();
    qvtest::TypeText(L"good");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->InnerText() == L"good"; }));
    EXPECT_TRUE(edit->Deactivate());
    EXPECT_TRUE(edit->Validated());
}

// Compares the form's tab order before and after activation. The host is in the list at first
// because SetUp gave it a tab stop.
TEST_F(EditActivationTest, TheVisibleEditorStandsInItsHostsTabPlace) {
    TTestTextEdit* edit = AddInplaceEdit();
    Show();
    std::vector<TWinControl*> list;
    form->GetTabOrderList(list);
    EXPECT_NE(std::find(list.begin(), list.end(), host), list.end()) << "a hidden editor leaves the host alone";
    TqxCustomEditData* data = nullptr;
    edit->Activate(data);
    // Emptied so the second search sees just what the second call collects.
    list.clear();
    form->GetTabOrderList(list);
    EXPECT_EQ(std::find(list.begin(), list.end(), host), list.end());
}

// The clipboard is shared with whatever else runs on the display: each check
// puts its own text there right before it reads.
struct EditClipboardTest : EditActivationTest {
    // Shows a standalone editor, not an in-place one, directly on the form. At y 230 it lies below
    // the host panel, which ends at 210.
    TTestTextEdit* ShownEdit(const String& AText) {
        auto* edit = new TTestTextEdit(form);
        edit->SetParent(form);
        edit->SetBounds(20, 230, 200, 22);
        edit->SetEditValue(AText);
        Show();
        edit->SetFocus();
        return edit;
    }
    // The start goes first because, as in the VCL, setting it collapses the selection; the length
    // then extends it.
    static void Select(TTestTextEdit* edit, Integer AStart, Integer ALength) {
        edit->Inner()->SetSelStart(AStart);
        edit->Inner()->SetSelLength(ALength);
    }
};

TEST_F(EditClipboardTest, CopyCutAndPasteRoundTrip) {
    TTestTextEdit* edit = ShownEdit(L"alpha beta");
    Integer editing = 0;
    struct Recorder : TObject {
        Integer* count;
        bool refuse = false;
        // Counts how often the editor asks for permission, and withholds it while refuse is set.
        void Editing(TObject*, bool& CanEdit) {
            ++*count;
            if (refuse) CanEdit = false;
        }
    } recorder;
    recorder.count = &editing;
    edit->OnEditing = TqxEditEditingEvent(&recorder, &Recorder::Editing);

    Select(edit, 0, 5);
    // The dash is a marker: if the copy did nothing, the check would find it instead of "alpha".
    Clipboard()->SetAsText(L"-");
    SendMessageW(edit->Handle(), WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard()->AsText(), L"alpha");
    EXPECT_EQ(edit->InnerText(), L"alpha beta");
    EXPECT_EQ(editing, 0) << "copying edits nothing";

    // Editing refused: the cut copies and removes nothing.
    Select(edit, 5, 5);
    recorder.refuse = true;
    SendMessageW(edit->Handle(), WM_CUT, 0, 0);
    EXPECT_GT(editing, 0) << "the cut asked for editing";
    EXPECT_EQ(edit->InnerText(), L"alpha beta");
    recorder.refuse = false;

    // Selected anew, so the real cut does not depend on what the refused one left selected.
    Select(edit, 5, 5);
    SendMessageW(edit->Handle(), WM_CUT, 0, 0);
    EXPECT_EQ(Clipboard()->AsText(), L" beta");
    EXPECT_EQ(edit->InnerText(), L"alpha");
    EXPECT_EQ(VarToStr(edit->EditValue()), L"alpha");
    EXPECT_TRUE(edit->UserModified()) << "a cut is the user's change";

    // An empty selection at 0 makes the paste insert in front of "alpha" without replacing
    // anything.
    Select(edit, 0, 0);
    Clipboard()->SetAsText(L"gamma ");
    SendMessageW(edit->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->InnerText(), L"gamma alpha");
}

TEST_F(EditClipboardTest, AReadOnlyEditorCopiesOnCutAndIgnoresPaste) {
    TTestTextEdit* edit = ShownEdit(L"fixed text");
    edit->Properties()->SetReadOnly(true);
    Select(edit, 0, 5);
    Clipboard()->SetAsText(L"-");
    SendMessageW(edit->Handle(), WM_CUT, 0, 0);
    EXPECT_EQ(Clipboard()->AsText(), L"fixed");
    EXPECT_EQ(edit->InnerText(), L"fixed text");

    Clipboard()->SetAsText(L"new");
    SendMessageW(edit->Handle(), WM_PASTE, 0, 0);
    EXPECT_EQ(edit->InnerText(), L"fixed text");
    EXPECT_FALSE(edit->Modified());
}

// A binding whose editor may correct values and that takes one action.
class ActionBinding : public TqxEditDataBinding {
    // Its counterpart QV_DEFINE_CLASS stands at the end of the file, outside the unnamed
    // namespace.
    QV_CLASS(ActionBinding, TqxEditDataBinding)
public:
    explicit ActionBinding(TqxCustomEdit* AEdit) : TqxEditDataBinding(AEdit) {}
    // Records the action and claims it by returning true. Updating is not overridden, which fits
    // the false that the test expects from UpdateAction.
    bool ExecuteDataAction(TBasicAction* AAction) override {
        executed.push_back(AAction);
        return true;
    }
    std::vector<TBasicAction*> executed;
};

TEST_F(EditActivationTest, TheBaseBindingReadsAndWritesTheEditorItself) {
    // The third argument names the binding class the editor creates for itself, which is what
    // makes the static_cast to ActionBinding further down valid.
    auto* edit = new TTestTextEdit(form, false, TqxEditDataBindingClass::Of<ActionBinding>());
    edit->SetParent(form);
    edit->SetBounds(20, 230, 200, 22);
    Show();
    TqxEditDataBinding* binding = edit->DataBinding();
    // Text written through the binding is not the user's typing, so the editor must still count as
    // unmodified afterwards.
    binding->WriteDisplayValue(L"shown");
    Variant V;
    binding->ReadDisplayText(V);
    EXPECT_EQ(VarToStr(V), L"shown");
    EXPECT_FALSE(binding->IsEditorModified());
    edit->SetUserModifiedFlag(true);
    EXPECT_TRUE(binding->IsEditorModified());
    EXPECT_FALSE(binding->AllowsValueCorrection()) << "only at design time";

    // Restoring gives back the value the editor had when it was entered.
    edit->SetEditValue(L"stored");
    edit->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == edit->Inner()->Handle(); }));
    qvtest::TypeText(L"x");
    // Waits for any change rather than a certain text, because the x may replace the text or be
    // added to it.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->InnerText() != L"stored"; }));
    binding->RestoreEditorValue();
    EXPECT_EQ(edit->InnerText(), L"stored");

    // Actions the component does not take go to the binding.
    TBasicAction action(nullptr);
    EXPECT_TRUE(edit->ExecuteAction(&action));
    EXPECT_EQ(static_cast<ActionBinding*>(binding)->executed, std::vector<TBasicAction*>{&action});
    EXPECT_FALSE(edit->UpdateAction(&action));
}

TEST_F(EditActivationTest, ProviderDefaultsChangedReachOnlyThisEditorOfASharedItem) {
    auto* item = new TTestEditRepositoryItem(form);
    auto* first = new TTestTextEdit(form);
    auto* second = new TTestTextEdit(form);
    for (TTestTextEdit* edit : {first, second}) {
        edit->SetParent(form);
        edit->SetRepositoryItem(item);
    }
    first->SetBounds(20, 230, 100, 22);
    second->SetBounds(130, 230, 100, 22);
    Show();
    // Attaching the item and showing the form may already have sent notifications, so both
    // counters start again here.
    first->propertiesChangedCount = second->propertiesChangedCount = 0;
    first->DataBinding()->ProviderDefaultsChanged();
    EXPECT_EQ(first->propertiesChangedCount, 1);
    EXPECT_EQ(second->propertiesChangedCount, 0);

    // Without an item the own properties announce the change.
    first->SetRepositoryItem(nullptr);
    // Reset after detaching the item, so a notification from the detaching itself is not counted.
    first->propertiesChangedCount = 0;
    first->DataBinding()->ProviderDefaultsChanged();
    EXPECT_EQ(first->propertiesChangedCount, 1);
}

}  // namespace

QV_DEFINE_CLASS(ActionBinding) {}

}  // namespace edittest
