// Lookup data against a stand-in text editor: counting and reading the items,
// prefix search, stepping, the current item and the list row, and the select
// handler. Then the edit list box in a shown popup: the row kept in step with
// the lookup data, hot tracking with the real mouse, item heights, the wheel.
#include "controls/editcore/lookup_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Text properties whose text editing mode a test chooses.
class ModeProperties : public TqxTextEditProperties {
public:
    ModeProperties() : TqxTextEditProperties(nullptr) {}
    Byte GetTextEditingMode() override { return mode; }
    Byte mode = qxtemFreeText;
};

// Stands in for the text editor: its properties, style, text and editing
// permission, and a log of the select handler with the lookup-text flag seen.
class LookupStandInEditor : public TButton, public IqxTextEditLookupDataOwner {
public:
    explicit LookupStandInEditor(TComponent* AOwner) : TButton(AOwner) {
        style.SetFont(&font);
        style.Font()->SetName(L"Tahoma");
        style.Font()->SetSize(8);
    }

    TqxCustomTextEditProperties* GetLookupActiveProperties() override { return &properties; }
    TqxContainerStyle* GetLookupActiveStyle() override { return &style; }
    bool LookupDoEditing() override { return canEdit; }
    bool IsLookupEditableTestRunning() override { return editableTestRunning; }
    String GetLookupEditText() override { return text; }
    void SetLookupTextFlag(bool AValue) override { lookupTextFlag = AValue; }

    void SelectItem(TObject*) {
        selected.push_back(lookupTextFlag);
        if (throwOnSelect) throw std::runtime_error("select failed");
    }
    void SetItems(std::initializer_list<const wchar_t*> AItems) {
        properties.LookupItems()->Clear();
        for (const wchar_t* item : AItems) properties.LookupItems()->Add(item);
    }

    ModeProperties properties;
    TFont font;
    // A raw style: a plain holder of the values the list takes.
    TqxContainerStyle style{nullptr, 0, nullptr, true};
    String text;
    bool canEdit = true;
    bool editableTestRunning = false;
    bool lookupTextFlag = false;
    bool throwOnSelect = false;
    // One entry per select call: the lookup-text flag at that moment.
    std::vector<bool> selected;
};

// Lookup data of a drop-down editor: it shows a list.
class ListLookupData : public TqxCustomTextEditLookupData {
public:
    using TqxCustomTextEditLookupData::TqxCustomTextEditLookupData;
    TqxCustomEditListBoxClass GetListBoxClass() const override {
        return TqxCustomEditListBoxClass::Of<TqxCustomEditListBox>();
    }
};

class LookupDataTest : public testing::Test {
protected:
    void SetUp() override {
        editor = std::make_unique<LookupStandInEditor>(nullptr);
        editor->SetItems({L"Red", L"Green", L"Blue"});
        data = std::make_unique<TqxCustomTextEditLookupData>(editor.get());
        data->SetOnSelectItem(TNotifyEvent(editor.get(), &LookupStandInEditor::SelectItem));
    }
    void SetTwentyItems() {
        editor->properties.LookupItems()->Clear();
        for (int i = 0; i < 20; ++i) editor->properties.LookupItems()->Add(L"Item" + std::to_wstring(i));
    }
    std::unique_ptr<LookupStandInEditor> editor;
    std::unique_ptr<TqxCustomTextEditLookupData> data;
};

TEST_F(LookupDataTest, CountsAndReadsTheLookupItemsAsTheyAreNow) {
    EXPECT_EQ(data->GetItemCount(), 3);
    EXPECT_FALSE(data->HasNoItems());
    String text;
    data->GetItemText(1, text);
    EXPECT_EQ(text, L"Green");
    const struct {
        Variant key;
        const wchar_t* text;
    } keys[] = {{Variant(0), L"Red"}, {Variant(2), L"Blue"}, {Variant(3), L""}, {Variant(-1), L""}, {Null, L""}};
    for (const auto& k : keys) {
        data->GetItemTextOfKey(k.key, text);
        EXPECT_EQ(text, k.text);
    }
    EXPECT_EQ(data->ItemIndexOfText(L"bLuE"), 2);
    EXPECT_EQ(data->ItemIndexOfText(L"Blu"), -1);
    EXPECT_TRUE(data->IsItemText(L"GREEN"));
    EXPECT_FALSE(data->IsItemText(L""));

    editor->properties.LookupItems()->Add(L"Cyan");
    EXPECT_EQ(data->GetItemCount(), 4);
    editor->properties.LookupItems()->Clear();
    EXPECT_TRUE(data->HasNoItems());
    EXPECT_EQ(data->GetListControl(), nullptr);
}

TEST_F(LookupDataTest, WithoutAnEditorThereAreNoItems) {
    TqxCustomTextEditLookupData orphan(nullptr);
    EXPECT_TRUE(orphan.HasNoItems());
    orphan.StepCurrentItem(lsdNext, true);
    String text = L"r", tail;
    EXPECT_FALSE(orphan.FindItemByPrefix(text, tail, false));
    EXPECT_EQ(orphan.CurrentKey(), -1);
}

TEST_F(LookupDataTest, PrefixSearchFindsTheFirstMatchIgnoringCase) {
    editor->SetItems({L"Red", L"Green", L"Gray", L"Blue", L"\u00C4rger"});
    const struct {
        const wchar_t* text;
        Integer listRow;  // where a search from the current row starts after
        bool fromCurrent;
        bool found;
        const wchar_t* foundText;
        const wchar_t* tail;
        Integer current;
    } cases[] = {
        {L"gr", -1, false, true, L"Gr", L"een", 1},
        {L"GRA", -1, false, true, L"Gra", L"y", 2},
        {L"gr", 1, true, true, L"Gr", L"ay", 2},               // after the list row
        {L"gr", 2, false, true, L"Gr", L"een", 1},             // from the first again
        {L"red", -1, false, true, L"Red", L"", 0},             // the whole item
        {L"\u00E4r", -1, false, true, L"\u00C4r", L"ger", 4},  // locale case, not only ASCII
        {L"Reddish", -1, false, false, L"Reddish", L"", -1},
        {L"", -1, false, false, L"", L"", -1},
        {L"\u00C4", 4, true, false, L"\u00C4", L"", -1},  // no wrap past the last item
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)) << " row "
                                        << c.listRow);
        data->SetCurrentItem(c.listRow);
        ASSERT_EQ(data->ListRow(), c.listRow);
        String text = c.text, tail;
        EXPECT_EQ(data->FindItemByPrefix(text, tail, c.fromCurrent), c.found);
        EXPECT_EQ(text, c.foundText);
        EXPECT_EQ(tail, c.tail);
        EXPECT_EQ(data->CurrentKey(), c.current);
        EXPECT_EQ(data->ListRow(), c.current);
    }
}

TEST_F(LookupDataTest, AMissClearsTheCurrentItemAsTheTextEditingModeSays) {
    const struct {
        Byte mode;
        const wchar_t* text;
        bool exact;
        bool cleared;
    } cases[] = {
        {qxtemFreeText, L"x", false, true},     {qxtemNoEditing, L"x", false, true},
        {qxtemItemOrEmpty, L"x", false, false}, {qxtemItemOrEmpty, L"x", true, true},
        {qxtemItemOrEmpty, L"", false, true},   {qxtemItemsOnly, L"x", false, false},
        {qxtemItemsOnly, L"", false, false},    {qxtemItemsOnly, L"x", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " exact " << c.exact);
        editor->properties.mode = c.mode;
        data->SetCurrentItem(1);
        String text = c.text, tail;
        EXPECT_FALSE(data->LocateText(text, tail, false, c.exact));
        EXPECT_EQ(data->CurrentKey(), c.cleared ? -1 : 1);
    }
    // Mode 1 keeps an empty text as current when the empty text is an item.
    editor->properties.mode = qxtemItemOrEmpty;
    editor->properties.LookupItems()->Add(L"");
    data->SetCurrentItem(1);
    String text, tail;
    EXPECT_FALSE(data->LocateText(text, tail, false, false));
    EXPECT_EQ(data->CurrentKey(), 1);
}

TEST_F(LookupDataTest, MostRecentlyUsedModeFindsOnlyWholeItems) {
    editor->properties.SetMRUMode(true);
    String text = L"green", tail = L"old";
    EXPECT_TRUE(data->LocateText(text, tail, false, true));
    EXPECT_EQ(text, L"green");
    EXPECT_EQ(tail, L"");
    EXPECT_EQ(data->CurrentKey(), 1);

    text = L"gr";
    EXPECT_FALSE(data->LocateText(text, tail, false, true));
    EXPECT_EQ(data->CurrentKey(), -1);
    // A prefix search ignores the mode.
    EXPECT_TRUE(data->FindItemByPrefix(text, tail, false));
    EXPECT_EQ(data->CurrentKey(), 1);
}

TEST_F(LookupDataTest, SetCurrentItemIgnoresKeysOutsideTheItems) {
    data->SetCurrentItem(2);
    for (Integer key : {3, -2, 100}) {
        data->SetCurrentItem(key);
        EXPECT_EQ(data->CurrentKey(), 2);
        EXPECT_EQ(data->ListRow(), 2);
    }
    data->SetCurrentItem(-1);
    EXPECT_EQ(data->CurrentKey(), -1);
    Variant value;
    data->GetCurrentItemValue(value);
    EXPECT_TRUE(VariantsEqual(value, Variant(-1)));
}

TEST_F(LookupDataTest, StepsOverTheItemsWithoutAList) {
    SetTwentyItems();
    const struct {
        Integer from;
        TqxLookupStepDirection direction;
        bool wrap;
        Integer to;
    } cases[] = {
        {5, lsdFirst, false, 0},      {5, lsdLast, false, 19},      {-1, lsdNext, false, 0},
        {5, lsdNext, false, 6},       {19, lsdNext, false, 19},     {19, lsdNext, true, 0},
        {5, lsdPrevious, false, 4},   {0, lsdPrevious, false, 0},   {0, lsdPrevious, true, 19},
        {-1, lsdPrevious, false, -1}, {-1, lsdPrevious, true, 19},  {-1, lsdPageDown, false, 7},
        {15, lsdPageDown, false, 19}, {10, lsdPageDown, false, 17}, {19, lsdPageDown, false, 19},
        {19, lsdPageDown, true, 0},   {15, lsdPageDown, true, 19},  {-1, lsdPageUp, false, -1},
        {-1, lsdPageUp, true, 19},    {10, lsdPageUp, false, 3},    {5, lsdPageUp, false, 0},
        {0, lsdPageUp, false, 0},     {0, lsdPageUp, true, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " direction " << int(c.direction) << " wrap "
                                        << c.wrap);
        data->SetCurrentItem(c.from);
        // The editor shows the current item.
        data->GetItemTextOfKey(c.from, editor->text);
        editor->selected.clear();
        data->StepCurrentItem(c.direction, c.wrap);
        EXPECT_EQ(data->CurrentKey(), c.to);
        EXPECT_EQ(data->ListRow(), c.to);
        // The editor hears of a changed item once, with the lookup-text flag set.
        EXPECT_EQ(editor->selected, std::vector<bool>(c.to != c.from ? 1 : 0, true));
        EXPECT_FALSE(editor->lookupTextFlag);
    }
}

TEST_F(LookupDataTest, StepsByTheDropDownRowCountOfTheProperties) {
    class ThreeRows : public ModeProperties {
    public:
        Integer GetDropDownRowCount() override { return 3; }
    };
    ThreeRows rows;
    struct Editor : LookupStandInEditor {
        using LookupStandInEditor::LookupStandInEditor;
        ThreeRows* rows = nullptr;
        TqxCustomTextEditProperties* GetLookupActiveProperties() override { return rows; }
    } threeRowEditor(nullptr);
    threeRowEditor.rows = &rows;
    for (int i = 0; i < 10; ++i) rows.LookupItems()->Add(L"x" + std::to_wstring(i));
    TqxCustomTextEditLookupData stepper(&threeRowEditor);
    stepper.StepCurrentItem(lsdPageDown, false);
    EXPECT_EQ(stepper.CurrentKey(), 2);
    stepper.StepCurrentItem(lsdPageDown, false);
    EXPECT_EQ(stepper.CurrentKey(), 4);
    stepper.StepCurrentItem(lsdPageUp, false);
    EXPECT_EQ(stepper.CurrentKey(), 2);
}

TEST_F(LookupDataTest, MakeItemCurrentTellsTheEditorWhenTheItemOrItsTextDiffers) {
    data->MakeItemCurrent(Variant(1));
    EXPECT_EQ(data->CurrentKey(), 1);
    EXPECT_EQ(editor->selected.size(), 1u);

    // Same item, the editor shows another text (case counts): told again.
    editor->text = L"green";
    data->MakeItemCurrent(Variant(1));
    EXPECT_EQ(editor->selected.size(), 2u);
    // Same item and the editor shows it: nothing to tell.
    editor->text = L"Green";
    data->MakeItemCurrent(Variant(1));
    EXPECT_EQ(editor->selected.size(), 2u);
    // A key past the items changes nothing.
    data->MakeItemCurrent(Variant(3));
    EXPECT_EQ(data->CurrentKey(), 1);
    EXPECT_EQ(editor->selected.size(), 2u);
    // Back to no item.
    data->MakeItemCurrent(Variant(-1));
    EXPECT_EQ(data->CurrentKey(), -1);
    EXPECT_EQ(editor->selected.size(), 3u);
    EXPECT_EQ(editor->selected, std::vector<bool>(3, true));
    EXPECT_FALSE(editor->lookupTextFlag);
}

TEST_F(LookupDataTest, TheLookupTextFlagIsClearedWhenTheEditorFails) {
    editor->throwOnSelect = true;
    EXPECT_THROW(data->MakeItemCurrent(Variant(2)), std::runtime_error);
    EXPECT_FALSE(editor->lookupTextFlag);
    EXPECT_EQ(data->CurrentKey(), 2);
}

TEST_F(LookupDataTest, PickingTheCurrentItemStillReachesTheEditor) {
    editor->text = L"Blue";
    data->SetCurrentItem(2);
    data->SelectListItem();
    EXPECT_EQ(editor->selected.size(), 1u);

    data->SetCurrentItem(-1);
    editor->selected.clear();
    data->SelectListItem();  // no row highlighted
    EXPECT_TRUE(editor->selected.empty());
}

TEST_F(LookupDataTest, SyncSelectionFollowsTheEditorsText) {
    editor->text = L"BLUE";
    data->SyncSelection();
    EXPECT_EQ(data->CurrentKey(), 2);
    // The row already shows the text (case ignored): nothing moves.
    editor->text = L"blue";
    data->SetCurrentItem(-1);
    data->SelectListRow(2);
    data->SyncSelection();
    EXPECT_EQ(data->CurrentKey(), -1);
    // Not while the editor asks whether it may be edited.
    editor->editableTestRunning = true;
    editor->text = L"Red";
    data->SyncSelection();
    EXPECT_EQ(data->ListRow(), 2);
    editor->editableTestRunning = false;
    data->SyncSelection();
    EXPECT_EQ(data->CurrentKey(), 0);
    // A text that is no item clears the current item in free-text mode.
    editor->text = L"Purple";
    data->SyncSelection();
    EXPECT_EQ(data->CurrentKey(), -1);
    EXPECT_TRUE(editor->selected.empty());
}

TEST_F(LookupDataTest, ThePlainLookupDataHasNoList) {
    auto popup = std::make_unique<TqxCustomPopupWindow>(editor.get());
    data->PrepareList(popup.get());
    EXPECT_EQ(data->GetListControl(), nullptr);
    EXPECT_FALSE(data->IsMouseOverList(TPoint(0, 0)));
    data->SetListBounds(TRect(0, 0, 10, 10));
    data->ListItemsChanged();
    TSize size{5, 5};
    data->CalculateListSize(100, 100, size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
}

TEST_F(LookupDataTest, HandlersAreStoredAndGivenBack) {
    TNotifyEvent select(editor.get(), &LookupStandInEditor::SelectItem);
    EXPECT_TRUE(data->GetOnSelectItem() == select);
    EXPECT_FALSE(data->GetOnCurrentKeyChanged().Assigned());
    data->SetOnCurrentKeyChanged(select);
    EXPECT_TRUE(data->GetOnCurrentKeyChanged() == select);
    // Created through its class, as the properties name it.
    std::unique_ptr<TqxCustomTextEditLookupData> made(
        TqxCustomTextEditLookupDataClass(editor->properties.GetLookupDataClass()).Create(editor.get()));
    EXPECT_EQ(made->GetEdit(), editor.get());
    EXPECT_EQ(made->GetItemCount(), 3);
}

// --- The list in a shown popup ------------------------------------------------

// A list that shows a text for row 1 only; a class of its own, created through its descriptor.
class TTestTextListBox : public TqxCustomEditListBox {
    QV_CLASS(TTestTextListBox, TqxCustomEditListBox)
public:
    explicit TTestTextListBox(TComponent* AOwner) : TqxCustomEditListBox(AOwner) {}
    void GetItemText(Integer AIndex, String& AText) override { AText = AIndex == 1 ? L"WWWW" : L""; }
};

QV_DEFINE_CLASS(TTestTextListBox) {}

class TextLookupData : public TqxCustomTextEditLookupData {
public:
    using TqxCustomTextEditLookupData::TqxCustomTextEditLookupData;
    TqxCustomEditListBoxClass GetListBoxClass() const override {
        return TqxCustomEditListBoxClass::Of<TTestTextListBox>();
    }
};

class EditListBoxTest : public qvtest::ShownFormTest {
protected:
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        form->SetBounds(60, 60, 400, 400);
        editor = new LookupStandInEditor(form);
        editor->SetParent(form);
        editor->SetBounds(10, 10, 150, 22);
        for (int i = 0; i < 20; ++i) editor->properties.LookupItems()->Add(L"Item" + std::to_wstring(i));
        Show();
        // The mouse away from where the popup opens, so that hot tracking picks no row.
        qvtest::MoveMouseTo(form->Handle(), 300, 300);
        data = std::make_unique<ListLookupData>(editor);
        data->SetOnSelectItem(TNotifyEvent(editor, &LookupStandInEditor::SelectItem));
        popup = new TqxCustomPopupWindow(editor);
        popup->SetModalMode(false);
        popup->SetCaptureFocus(false);
    }
    void TearDown() override {
        if (GetCapture()) ReleaseCapture();
        data.reset();
        delete popup;
        ShownFormTest::TearDown();
    }
    // Prepares the list, sizes the popup to eight rows and opens it below the editor.
    TqxCustomEditListBox* Open() {
        data->PrepareList(popup);
        TqxCustomEditListBox* list = data->List();
        const Integer height = list->GetHeight(8, 0);
        popup->SetOwnerParent(editor);
        popup->SetOwnerBounds(TRect(0, 0, editor->Width(), editor->Height()));
        popup->SetBounds(popup->Left(), popup->Top(), 150, height);
        data->SetListBounds(TRect(0, 0, 150, height));
        popup->PopupFor(nullptr);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(list->Handle()) != FALSE; }));
        return list;
    }
    LookupStandInEditor* editor = nullptr;
    TqxCustomPopupWindow* popup = nullptr;
    std::unique_ptr<ListLookupData> data;
};

TEST_F(EditListBoxTest, PrepareListFillsTheListFromTheItemsAndTheStyle) {
    editor->style.SetColor(clYellow);
    editor->text = L"item3";
    TqxCustomEditListBox* list = Open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(data->GetListControl(), list);
    EXPECT_EQ(list->Parent(), popup);
    EXPECT_EQ(list->Owner(), popup);
    EXPECT_EQ(list->Count(), 20);
    EXPECT_EQ(list->Color(), clYellow);
    EXPECT_EQ(list->Font()->Size(), 8);
    EXPECT_TRUE(list->HotTrack());
    EXPECT_EQ(list->BorderStyle(), bsNone);
    // The editor's text chose the row.
    EXPECT_EQ(data->CurrentKey(), 3);
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_EQ(list->GetEdit(), editor);

    // Items removed and added: the list follows, from the end.
    for (int i = 0; i < 5; ++i) editor->properties.LookupItems()->Delete(19 - i);
    data->ListItemsChanged();
    EXPECT_EQ(list->Count(), 15);
    editor->properties.LookupItems()->Add(L"Late");
    data->ListItemsChanged();
    EXPECT_EQ(list->Count(), 16);
    // A second drop-down reuses the list.
    data->PrepareList(popup);
    EXPECT_EQ(data->List(), list);
}

TEST_F(EditListBoxTest, TheListRowAndTheCurrentItemMoveInStep) {
    TqxCustomEditListBox* list = Open();
    data->SetCurrentItem(4);
    EXPECT_EQ(list->ItemIndex(), 4);
    editor->selected.clear();

    // With the list open a step only moves the highlighted row.
    data->StepCurrentItem(lsdNext, false);
    data->StepCurrentItem(lsdPageDown, false);
    EXPECT_EQ(data->ListRow(), 12);
    EXPECT_EQ(list->ItemIndex(), 12);
    EXPECT_EQ(data->CurrentKey(), 4);
    EXPECT_TRUE(editor->selected.empty());
    // Closing without a pick puts the row back on the current item.
    data->ResetListSelection();
    EXPECT_EQ(list->ItemIndex(), 4);
    EXPECT_EQ(data->ListRow(), 4);

    // A pick makes the row current.
    data->StepCurrentItem(lsdLast, false);
    data->SelectListItem();
    EXPECT_EQ(data->CurrentKey(), 19);
    EXPECT_EQ(editor->selected.size(), 1u);

    // The list's own selection (a click, a key) moves the row.
    list->SetItemIndex(7);
    EXPECT_EQ(data->ListRow(), 7);
    EXPECT_EQ(data->CurrentKey(), 19);

    // With ImmediateUpdateText the text follows the steps, when the editor may be edited.
    editor->properties.SetImmediateUpdateText(true);
    data->StepCurrentItem(lsdNext, false);
    EXPECT_EQ(data->CurrentKey(), 8);
    EXPECT_EQ(list->ItemIndex(), 8);
    editor->canEdit = false;
    data->StepCurrentItem(lsdNext, false);
    EXPECT_EQ(data->CurrentKey(), 8);
    EXPECT_EQ(data->ListRow(), 9);

    // No current item: the list shows no row.
    data->SetCurrentItem(-1);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(data->ListRow(), -1);

    // Once the popup is closed a step changes the current item again.
    popup->ClosePopup();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !list->Showing(); }));
    editor->canEdit = true;
    data->SetCurrentItem(2);
    data->StepCurrentItem(lsdNext, false);
    EXPECT_EQ(data->CurrentKey(), 3);
}

TEST_F(EditListBoxTest, HotTrackingSelectsTheRowUnderTheMouse) {
    TqxCustomEditListBox* list = Open();
    data->SetCurrentItem(0);
    const TRect row5 = list->ItemRect(5);
    qvtest::MoveMouseTo(list->Handle(), row5.Left + 10, row5.Top + row5.Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return list->ItemIndex() == 5; }));
    EXPECT_EQ(data->ListRow(), 5);
    EXPECT_EQ(data->CurrentKey(), 0);

    list->SetHotTrack(false);
    const TRect row2 = list->ItemRect(2);
    qvtest::MoveMouseTo(list->Handle(), row2.Left + 10, row2.Top + row2.Height() / 2);
    qvtest::PumpPending();
    EXPECT_EQ(list->ItemIndex(), 5);

    // The mouse over the list, in screen coordinates; the list may sit inside the popup.
    data->SetListBounds(TRect(6, 4, 140, 4 + list->GetHeight(8, 0) - 8));
    const TPoint origin = list->ClientToScreen(TPoint(0, 0));
    EXPECT_TRUE(data->IsMouseOverList(origin));
    EXPECT_TRUE(data->IsMouseOverList(TPoint(origin.X + list->Width() - 1, origin.Y + list->Height() - 1)));
    EXPECT_FALSE(data->IsMouseOverList(TPoint(origin.X - 1, origin.Y)));
    EXPECT_FALSE(data->IsMouseOverList(TPoint(origin.X, origin.Y + list->Height())));
}

TEST_F(EditListBoxTest, RowsAreAsHighAsTheTextInTheListsFont) {
    editor->style.Font()->SetSize(16);
    TqxCustomEditListBox* list = Open();
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    bitmap.Canvas()->SetFont(list->Font());
    const Integer height = bitmap.Canvas()->TextHeight(L"Wg");
    EXPECT_EQ(list->GetItemHeight(-1), height);
    EXPECT_EQ(list->GetItemHeight(7), height);
    EXPECT_EQ(list->GetHeight(8, 0), 8 * height);
    for (Integer i : {0, 1, 5}) EXPECT_EQ(list->ItemRect(i).Height(), height);
    // Eight rows fill the popup sized for eight: the ninth starts at its bottom.
    EXPECT_EQ(list->ItemRect(8).Top, list->ClientHeight());
    EXPECT_EQ(list->TopIndex(), 0);

    // The next drop-down in a smaller font has smaller rows.
    popup->ClosePopup();
    editor->style.Font()->SetSize(8);
    data->PrepareList(popup);
    const Integer smaller = list->GetItemHeight(-1);
    EXPECT_LT(smaller, height);
    for (Integer i : {0, 1, 19}) EXPECT_EQ(list->ItemRect(i).Height(), smaller) << i;
}

TEST_F(EditListBoxTest, TheWheelScrollsByTheConfiguredLines) {
    TqxCustomEditListBox* list = Open();
    const Integer lines = Mouse->WheelScrollLines();
    ASSERT_GT(lines, 0);
    SendMessageW(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    EXPECT_EQ(list->TopIndex(), std::min(lines, 12));
    SendMessageW(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(list->TopIndex(), 0);
}

TEST_F(EditListBoxTest, TheFocusFrameShowsOnlyWhereTheTextComesFromTheList) {
    TqxCustomEditListBox* list = Open();
    const bool expected[] = {false, false, true, true};
    for (Byte mode = 0; mode < 4; ++mode) {
        editor->properties.mode = mode;
        EXPECT_EQ(list->IsFocusRectDrawn(), expected[mode]) << int(mode);
    }
    // A list of no text editor draws none.
    auto loose = std::make_unique<TqxCustomEditListBox>(nullptr);
    EXPECT_FALSE(loose->IsFocusRectDrawn());
}

TEST_F(EditListBoxTest, ItemsAreDrawnAsTheirTextOnTheListsColours) {
    data.reset();
    auto textData = std::make_unique<TextLookupData>(editor);
    editor->style.SetColor(clWhite);
    editor->style.Font()->SetColor(clBlack);
    textData->PrepareList(popup);
    TqxCustomEditListBox* list = textData->List();
    ASSERT_NE(dynamic_cast<TTestTextListBox*>(list), nullptr);
    const Integer height = list->GetHeight(8, 0);
    popup->SetOwnerParent(editor);
    popup->SetOwnerBounds(TRect(0, 0, editor->Width(), editor->Height()));
    popup->SetBounds(popup->Left(), popup->Top(), 150, height);
    textData->SetListBounds(TRect(0, 0, 150, height));
    popup->PopupFor(nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(list->Handle()) != FALSE; }));
    textData->SetCurrentItem(3);
    const TRect row1 = list->ItemRect(1);
    const TRect row3 = list->ItemRect(3);
    // The highlighted row is filled with the highlight colour.
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    qvtest::Pixels pixels;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        pixels = qvtest::CaptureClient(list->Handle());
        return pixels.At(row3.Right - 3, (row3.Top + row3.Bottom) / 2) == highlight;
    }));
    // The text starts 2 pixels in: the first two columns stay the background,
    // the text is inked after them.
    bool inked = false;
    for (int y = row1.Top; y < row1.Bottom; ++y) {
        EXPECT_EQ(pixels.At(0, y), RGB(255, 255, 255)) << y;
        EXPECT_EQ(pixels.At(1, y), RGB(255, 255, 255)) << y;
        for (int x = 2; x < 40; ++x) inked |= (pixels.At(x, y) & 0x808080u) == 0;
    }
    EXPECT_TRUE(inked);

    // The list paints as focused without the focus; the focus frame shows on the
    // highlighted row only where the text comes from the list.
    const auto framed = [&] {
        list->Invalidate();
        list->Update();
        pixels = qvtest::CaptureClient(list->Handle());
        for (int y = row3.Top; y < row3.Bottom; ++y)
            if (pixels.At(row3.Left, y) != highlight) return true;
        return false;
    };
    EXPECT_NE(GetFocus(), list->Handle());
    EXPECT_FALSE(framed());
    editor->properties.mode = qxtemItemsOnly;
    EXPECT_TRUE(qvtest::PumpUntil(framed));
    textData.reset();
}

TEST_F(EditListBoxTest, TheListAndTheLookupDataMayGoInEitherOrder) {
    TqxCustomEditListBox* list = Open();
    data->SetCurrentItem(3);
    // The popup frees the list first.
    delete popup;
    popup = nullptr;
    EXPECT_EQ(data->List(), nullptr);
    data->StepCurrentItem(lsdNext, false);
    EXPECT_EQ(data->CurrentKey(), 4);
    (void)list;

    // The lookup data goes first: the list no longer reports to it.
    popup = new TqxCustomPopupWindow(editor);
    popup->SetModalMode(false);
    popup->SetCaptureFocus(false);
    list = Open();
    data.reset();
    list->SetItemIndex(6);
    EXPECT_EQ(list->ItemIndex(), 6);
}

}  // namespace
