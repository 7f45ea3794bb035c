// The function settings window inside the main window, opened from the command
// tree and driven by clicks and keys: what a new image shows and which bytes
// each change stores.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <iterator>

#include "app/function_settings.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tree_view.h"

namespace {

bool WindowShown() { return fBFunSet && fBFunSet->HandleAllocated() && IsWindowVisible(fBFunSet->Handle()); }

void Focus(TWinControl* control) {
    qvtest::ClickAt(control->Handle(), 8, control->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return control->Focused(); }));
}

class FunctionSettingsTest : public MainWindowTest {
protected:
    void OpenFromTree() {
        TTreeNode* function = fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(2);
        DoubleClickNode(function);
        ASSERT_TRUE(qvtest::PumpUntil([] { return WindowShown(); }));
    }
};

TEST_F(FunctionSettingsTest, NewImageShowsTheFactorySettings) {
    Start();
    OpenFromTree();
    struct Case {
        TqxComboBox* list;
        const wchar_t* text;
    } cases[] = {
        {fBFunSet->qxWaveof, L"On"},     {fBFunSet->cbVoice, L"Chinese"}, {fBFunSet->qxScan, L"Off"},
        {fBFunSet->qxAlt, L"Off"},       {fBFunSet->qxFM, L"Turn on"},    {fBFunSet->qxRevTx, L"Type-1"},
        {fBFunSet->qxRate, L"1:3"},      {fBFunSet->cbSQvelch, L"5"},     {fBFunSet->cbMonikey, L"Monmome"},
        {fBFunSet->cbTxTimeout, L"180"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.list->Text()) << c.list->Name().size();
    EXPECT_FALSE(fBFunSet->chVoxFun->Checked());
    EXPECT_EQ(6, static_cast<int>(fBFunSet->seVoxLevel->Value().AsDouble()));
    EXPECT_TRUE(fBFunSet->chVoxInhibit->Checked());
    EXPECT_FALSE(fBFunSet->Panel1->Enabled());
    EXPECT_TRUE(fBFunSet->cbVolLow->Checked());
    EXPECT_TRUE(fBFunSet->cbVolhigh->Checked());
    EXPECT_TRUE(fBFunSet->cbBeepTone->Checked());
    EXPECT_EQ(0, AppState->Modified);
}

TEST_F(FunctionSettingsTest, VoxTickEnablesTheLevelAndLevelNineStoresEight) {
    Start();
    AppState->Image[314] = 0x5A;
    AppState->Image[315] = 0xA5;
    OpenFromTree();
    TqxCheckBox* vox = fBFunSet->chVoxFun;
    qvtest::ClickAt(vox->Handle(), 6, vox->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([] { return AppState->Image[307] == 1; }));
    EXPECT_TRUE(fBFunSet->Panel1->Enabled());
    EXPECT_EQ(1, AppState->Modified);

    Focus(fBFunSet->seVoxLevel);
    for (int i = 0; i < 4; ++i) qvtest::PressKey(VK_UP);
    ASSERT_TRUE(qvtest::PumpUntil([] { return AppState->Image[308] == 8; }));
    EXPECT_EQ(9, static_cast<int>(fBFunSet->seVoxLevel->Value().AsDouble()));
    EXPECT_EQ(0x5A, AppState->Image[314]);
    EXPECT_EQ(0xA5, AppState->Image[315]);
}

TEST_F(FunctionSettingsTest, AListShowingNoItemKeepsItsByte) {
    Start();
    // Bytes no list item stands for, as a damaged file might hold them.
    AppState->Image[319] = 0xFF;
    AppState->Image[323] = 0x1E;
    OpenFromTree();
    EXPECT_EQ(-1, fBFunSet->cbTxTimeout->ItemIndex());
    ChooseListItem(fBFunSet->cbSQvelch, L"6");
    ASSERT_TRUE(qvtest::PumpUntil([] { return AppState->Image[321] == 6; }));
    EXPECT_EQ(0xFF, AppState->Image[319]);
    EXPECT_EQ(0x1E, AppState->Image[323]);
}

// A level typed into the spin is stored once it is taken, the focus still in
// the spin: Ctrl+S writes it, and closing the window with Alt+C keeps it. What
// is typed on the way (the 1 of 12) is never stored.
TEST_F(FunctionSettingsTest, ATypedVoxLevelIsStoredWhenTaken) {
    Start();
    fMainFrm->FileName = folder.File(L"functions.dat");
    OpenFromTree();
    TqxCheckBox* vox = fBFunSet->chVoxFun;
    qvtest::ClickAt(vox->Handle(), 6, vox->Height() / 2);
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBFunSet->Panel1->Enabled(); }));
    Focus(fBFunSet->seVoxLevel);
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(L"3");
    qvtest::PumpPending();
    EXPECT_EQ(5, AppState->Image[308]);
    PressShortCut(L"S2");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return folder.Exists(L"functions.dat"); }));
    EXPECT_EQ(2, folder.ReadBytes(L"functions.dat")[308]);
    EXPECT_EQ(0, AppState->Modified);

    Focus(fBFunSet->seVoxLevel);
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(L"5");
    qvtest::PressKey('C', {VK_MENU});
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBFunSet == nullptr; }));
    EXPECT_EQ(4, AppState->Image[308]);
    EXPECT_EQ(1, AppState->Modified);
    OpenFromTree();
    EXPECT_EQ(5, static_cast<int>(fBFunSet->seVoxLevel->Value().AsDouble()));

    // A level beyond the spin's range is refused with the spin's message, and
    // Ctrl+S then saves nothing.
    Focus(fBFunSet->seVoxLevel);
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(L"12");
    {
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        PressShortCut(L"S2");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(0u, driver.AnsweredBoxes()[0].text.find(L"Value out of bounds"));
    }
    qvtest::PumpPending();
    EXPECT_EQ(2, folder.ReadBytes(L"functions.dat")[308]);
    EXPECT_EQ(4, AppState->Image[308]);  // the level last taken, not the 1 typed on the way
    EXPECT_EQ(L"12", fBFunSet->seVoxLevel->Text());
    EXPECT_TRUE(fBFunSet->seVoxLevel->Focused());
}

// Each list stores its first and its last item. Every byte starts at the other
// end, so a store that skips an item or is off by one shows; byte 316 holds RX
// and TX shapes that differ and byte 320 has every bit but Clew Voice's set:
// both go through every store unchanged.
TEST_F(FunctionSettingsTest, EveryListStoresItsFirstAndLastItem) {
    Start();
    struct Case {
        TqxComboBox* TfBFunSet::*list;
        int offset;
        const wchar_t* first;
        const wchar_t* last;
        Byte lastIndex;
    };
    const Case cases[] = {
        {&TfBFunSet::qxWaveof, 304, L"Off", L"On", 1},        {&TfBFunSet::cbVoice, 305, L"English", L"Chinese", 1},
        {&TfBFunSet::qxScan, 306, L"Off", L"On", 1},          {&TfBFunSet::qxAlt, 312, L"Off", L"On", 1},
        {&TfBFunSet::qxFM, 313, L"Interdict", L"Turn on", 1}, {&TfBFunSet::qxRevTx, 317, L"OFF", L"Type-2", 2},
        {&TfBFunSet::qxRate, 318, L"OFF", L"1:4", 4},         {&TfBFunSet::cbSQvelch, 321, L"0", L"9", 9},
        {&TfBFunSet::cbMonikey, 322, L"Off", L"Alarm", 3},    {&TfBFunSet::cbTxTimeout, 323, L"Off", L"300", 10},
    };
    constexpr Byte kShapes = 0x21;  // RX "Type-1" in the low half, TX "Type-2" in the high half
    for (const Case& c : cases) AppState->Image[c.offset] = c.lastIndex;
    AppState->Image[316] = kShapes;
    AppState->Image[320] = 0xFF;
    OpenFromTree();
    for (const Case& c : cases) EXPECT_EQ(c.last, (fBFunSet->*c.list)->Text()) << "offset " << c.offset;

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " first item");
        ChooseListItem(fBFunSet->*c.list, c.first);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return AppState->Image[c.offset] == 0; }));
        EXPECT_EQ(kShapes, AppState->Image[316]);
        EXPECT_EQ(0xFF, AppState->Image[320]);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " last item");
        ChooseListItem(fBFunSet->*c.list, c.last);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return AppState->Image[c.offset] == c.lastIndex; }));
        EXPECT_EQ(kShapes, AppState->Image[316]);
        EXPECT_EQ(0xFF, AppState->Image[320]);
    }
    // Every list kept its byte while the others changed.
    for (const Case& c : cases) EXPECT_EQ(c.lastIndex, AppState->Image[c.offset]) << "offset " << c.offset;
    EXPECT_EQ(1, AppState->Modified);
}

// Each check box stores 0 when cleared and 1 when ticked; Clew Voice only bit 0
// of byte 320, whose other bits stay set.
TEST_F(FunctionSettingsTest, EveryCheckBoxStoresBothStatesAndClewVoiceOnlyItsBit) {
    Start();
    struct Case {
        TqxCheckBox* TfBFunSet::*box;
        int offset;
        Byte ticked, cleared;
    };
    const Case cases[] = {
        {&TfBFunSet::chVoxFun, 307, 1, 0},         {&TfBFunSet::chVoxInhibit, 309, 1, 0},
        {&TfBFunSet::cbVolLow, 310, 1, 0},         {&TfBFunSet::cbVolhigh, 311, 1, 0},
        {&TfBFunSet::cbBeepTone, 320, 0xFF, 0xFE},
    };
    for (const Case& c : cases) AppState->Image[c.offset] = c.ticked;
    OpenFromTree();
    // VOX Function is cleared last and ticked first: the inhibit box sits in
    // the panel it enables.
    auto click = [](const Case& c, bool tick) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << (tick ? " ticked" : " cleared"));
        TqxCheckBox* box = fBFunSet->*c.box;
        ASSERT_NE(tick, box->Checked());
        qvtest::ClickAt(box->Handle(), 6, box->Height() / 2);
        const Byte expected = tick ? c.ticked : c.cleared;
        ASSERT_TRUE(qvtest::PumpUntil([&] { return AppState->Image[c.offset] == expected; }));
    };
    for (auto it = std::rbegin(cases); it != std::rend(cases); ++it) click(*it, false);
    EXPECT_FALSE(fBFunSet->Panel1->Enabled());
    for (const Case& c : cases) click(c, true);
    for (const Case& c : cases) EXPECT_EQ(c.ticked, AppState->Image[c.offset]) << "offset " << c.offset;
}

// The VOX level stores its first and last level: 1 as 0, 9 as 8.
TEST_F(FunctionSettingsTest, VoxLevelStoresItsFirstAndLastLevel) {
    Start();
    AppState->Image[307] = 1;
    AppState->Image[308] = 8;
    OpenFromTree();
    EXPECT_EQ(9, static_cast<int>(fBFunSet->seVoxLevel->Value().AsDouble()));
    Focus(fBFunSet->seVoxLevel);
    for (int i = 0; i < 8; ++i) qvtest::PressKey(VK_DOWN);
    ASSERT_TRUE(qvtest::PumpUntil([] { return AppState->Image[308] == 0; }));
    EXPECT_EQ(1, static_cast<int>(fBFunSet->seVoxLevel->Value().AsDouble()));
    qvtest::PressKey(VK_DOWN);  // no level below 1
    qvtest::PumpPending();
    EXPECT_EQ(0, AppState->Image[308]);
    for (int i = 0; i < 8; ++i) qvtest::PressKey(VK_UP);
    ASSERT_TRUE(qvtest::PumpUntil([] { return AppState->Image[308] == 8; }));
}

}  // namespace
