// The MRU edit on a shown form: texts confirmed with Enter move to the top of
// a list cut to MaxItemCount, a read-only editor never reorders, lowering the
// limit cuts at once, the ellipsis button reports its click and ShowEllipsis
// hides it. The button edit: one ellipsis button when made in code, exactly
// the stored buttons when read from a form, and a click reporting its index.
#include <gtest/gtest.h>

#include "controls/editors/dropdown/button_edit.h"
#include "controls/editors/dropdown/mru_edit.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Keeps the index of each click in order, so a test can check both how many clicks came and which
// button sent them.
struct ButtonLog : TObject {
    std::vector<Integer> clicks;
    void ButtonClick(TObject*, Integer AButtonIndex) { clicks.push_back(AButtonIndex); }
};

// Joins the items with commas for a comparison in one string: the separator goes in front of each
// item but the first, and an empty list gives an empty string.
String Joined(TStrings* AItems) {
    String text;
    for (Integer i = 0; i < AItems->Count(); ++i) text += (i ? L"," : L"") + AItems->Strings(i);
    return text;
}

// Starts with the list A, B, C and a limit of 3. The list is exactly full, so one new text must
// push an old one out.
struct MRUEditTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        // Clicks in these tests move the real mouse pointer; its place is saved here and put back
        // in TearDown.
        GetCursorPos(&cursor);
        edit = new TqxMRUEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 200, 24);
        for (const wchar_t* text : {L"A", L"B", L"C"}) edit->Properties()->LookupItems()->Add(text);
        edit->Properties()->SetMaxItemCount(3);
        edit->Properties()->OnButtonClick = TqxEditButtonClickEvent(&log, &ButtonLog::ButtonClick);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Focused(); }));
        qvtest::PumpPending();
    }
    // Selects the old text so that typing replaces it, then confirms with Enter. The list may drop
    // down during typing, so it waits for it to be closed before the caller looks at the items.
    void Enter(const String& AText) {
        edit->SetSelection(0, static_cast<Integer>(edit->Text().size()));
        qvtest::TypeText(AText);
        qvtest::PressKey(VK_RETURN);
        qvtest::PumpUntil([&] { return !edit->DroppedDown(); });
        qvtest::PumpPending();
    }

    TqxMRUEdit* edit = nullptr;
    ButtonLog log;
    POINT cursor{};
};

TEST_F(MRUEditTest, ConfirmedTextsMoveToTheTopOfABoundedList) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxMRUEditProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(
        L"MRUEdit|Represents a text editor displaying the list of most recently used items (MRU) within a "
        L"dropdown window",
        registry->Descriptions(index));
    Show();
    Focus();
    struct Step {
        const wchar_t* entered;
        const wchar_t* items;
    };
    // The steps run on one list, each from what the last one left. "D" in front of A, B, C makes
    // four, so C falls off; "B" then moves from third place to the front and the length stays at
    // 3.
    const Step steps[] = {
        {L"D", L"D,A,B"},  // new: inserted first, the last one cut
        {L"B", L"B,D,A"},  // known: moved first
        {L"B", L"B,D,A"},  // already first: nothing changes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "entered " << String(s.entered));
        Enter(s.entered);
        EXPECT_EQ(String(s.items), Joined(edit->Properties()->LookupItems()));
        EXPECT_EQ(String(s.entered), edit->Text());
    }
    edit->Properties()->SetMaxItemCount(2);
    // The cut takes effect in the setter, without another Enter, and takes the oldest entry: B, D,
    // A becomes B, D.
    EXPECT_EQ(L"B,D", Joined(edit->Properties()->LookupItems()));
    // Negative limits are stored as 0.
    edit->Properties()->SetMaxItemCount(-4);
    EXPECT_EQ(0, edit->Properties()->MaxItemCount());
}

TEST_F(MRUEditTest, AReadOnlyEditorNeverReorders) {
    edit->Properties()->SetReadOnly(true);
    // "C" is the last item, so a reordering on Enter would be visible as C, A, B.
    edit->SetText(L"C");
    Show();
    Focus();
    qvtest::PressKey(VK_RETURN);
    qvtest::PumpPending();
    EXPECT_EQ(L"A,B,C", Joined(edit->Properties()->LookupItems()));
}

TEST_F(MRUEditTest, TheEllipsisReportsItsClickAndCanBeHidden) {
    Show();
    // Button 0 opens the list and button 1 is the ellipsis. The form must be shown first, as the
    // bounds used for the click come from the view info.
    ASSERT_EQ(2, edit->GetViewInfo()->ButtonCount());
    EXPECT_EQ(bkEllipsis, edit->Properties()->Buttons()->Items(1)->Kind());
    const TRect ellipsis = edit->GetViewInfo()->ButtonInfo(1)->Bounds;
    qvtest::ClickAt(edit->Handle(), (ellipsis.Left + ellipsis.Right) / 2, (ellipsis.Top + ellipsis.Bottom) / 2);
    qvtest::PumpPending();
    ASSERT_EQ(1u, log.clicks.size());
    EXPECT_EQ(1, log.clicks[0]);
    // A click on the ellipsis is reported to the handler and must not open the list as well.
    EXPECT_FALSE(edit->DroppedDown());
    edit->Properties()->SetShowEllipsis(false);
    qvtest::PumpPending();
    // The hidden ellipsis leaves the laid-out buttons, and the button that remains keeps index 0.
    EXPECT_EQ(1, edit->GetViewInfo()->ButtonCount());
    EXPECT_EQ(0, edit->Properties()->GlyphButtonIndex());
}

// --- The button edit ---------------------------------------------------------------

class TButtonEditForm : public TForm {
    QV_CLASS(TButtonEditForm, TForm)
public:
    explicit TButtonEditForm(TComponent* AOwner) : TForm(AOwner) {}
    // Filled when the form is read, through the field registration below; it stays null if no
    // stored component matches the name.
    TqxButtonEdit* Edit = nullptr;
};

}  // namespace

QV_DEFINE_CLASS(TButtonEditForm) {
    c.Constructor<TComponent*>();
    c.Field(L"Edit", &TButtonEditForm::Edit);
}

namespace {

struct ButtonEditTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    // Makes the form from its stored description, so the editor's buttons come from there and not
    // from code in the test.
    TForm* NewForm() override {
        buttonForm = CreateForm<TButtonEditForm>(nullptr);
        return buttonForm;
    }
    TButtonEditForm* buttonForm = nullptr;
    ButtonLog log;
};

TEST_F(ButtonEditTest, MadeInCodeItHasOneEllipsisReadFromAFormExactlyTheStoredButtons) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxButtonEditProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"ButtonEdit|Represents an edit control with embedded buttons", registry->Descriptions(index));
    // Made without an owner or a form, so its one button is the one the constructor adds. It is
    // destroyed at the end of the test.
    TqxButtonEdit code(nullptr);
    ASSERT_EQ(1, code.Properties()->Buttons()->Count());
    EXPECT_EQ(bkEllipsis, code.Properties()->Buttons()->Items(0)->Kind());

    TqxButtonEdit* edit = buttonForm->Edit;
    ASSERT_NE(nullptr, edit);
    TqxEditButtons* buttons = edit->Properties()->Buttons();
    // Two and not three: the ellipsis from the constructor must not remain beside the stored
    // buttons.
    ASSERT_EQ(2, buttons->Count());
    EXPECT_EQ(bkDown, buttons->Items(0)->Kind());
    EXPECT_EQ(bkText, buttons->Items(1)->Kind());
    EXPECT_EQ(L"Go", buttons->Items(1)->Caption());

    edit->Properties()->OnButtonClick = TqxEditButtonClickEvent(&log, &ButtonLog::ButtonClick);
    Show();
    ASSERT_EQ(2, edit->GetViewInfo()->ButtonCount());
    // The second button is clicked, so the reported index 1 cannot be mistaken for a default of 0.
    const TRect go = edit->GetViewInfo()->ButtonInfo(1)->Bounds;
    qvtest::ClickAt(edit->Handle(), (go.Left + go.Right) / 2, (go.Top + go.Bottom) / 2);
    qvtest::PumpPending();
    ASSERT_EQ(1u, log.clicks.size());
    EXPECT_EQ(1, log.clicks[0]);
}

}  // namespace
