// What the user types into a window goes to the channel and image that window
// shows as soon as the user leaves it, whichever way, and never after that
// image was replaced; a value its check refuses stops whatever was leaving it.
// One table of the sources of a typed value against the ways of leaving it, on
// the real program with clicks and keys, each ending with the saved bytes and
// the modified flag; then a refused value against the same ways.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/channel_codec.h"
#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/read_radio.h"
#include "controls/editcore/lookup_data.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "tests/app/channel_records.h"

namespace {

using qvtest::DialogDriver;
using qvtest::PumpUntil;
using namespace std::string_literals;

// Where a value is typed.
enum class Source { EditorRx, EditorTx, EditorTone, VoxLevel, SquelchList, TableRx, TableTone };
// How the user leaves it.
enum class Way {
    Enter,
    Tab,
    ClickOtherChild,
    CtrlTab,
    TreeOtherChannel,
    TableOtherRow,
    TableSameRow,
    ToolSave,
    CtrlS,
    CtrlN,
    CtrlO,
    Read,
    Close,
    Exit,
    MinimiseChild,
    MinimiseOnlyChild,
    WheelSpinDown,
    WheelSpinUp,
    SpinKeys,
    WheelOtherChild
};

const Way kWays[] = {Way::Enter,
                     Way::Tab,
                     Way::ClickOtherChild,
                     Way::CtrlTab,
                     Way::TreeOtherChannel,
                     Way::TableOtherRow,
                     Way::TableSameRow,
                     Way::ToolSave,
                     Way::CtrlS,
                     Way::CtrlN,
                     Way::CtrlO,
                     Way::Read,
                     Way::Close,
                     Way::Exit,
                     Way::MinimiseChild,
                     Way::MinimiseOnlyChild,
                     Way::WheelSpinDown,
                     Way::WheelSpinUp,
                     Way::SpinKeys,
                     Way::WheelOtherChild};

const char* WayOrSourceName(Source s) {
    const char* names[] = {"editor RX",    "editor TX", "editor tone", "VOX level",
                           "squelch list", "table RX",  "table tone"};
    return names[static_cast<int>(s)];
}
const char* WayOrSourceName(Way w) {
    const char* names[] = {"Enter",
                           "Tab",
                           "click on another child",
                           "Ctrl+Tab",
                           "tree double-click",
                           "table row",
                           "table same row",
                           "tool bar Save",
                           "Ctrl+S",
                           "Ctrl+N",
                           "Ctrl+O",
                           "Read",
                           "close",
                           "Exit",
                           "minimise the window",
                           "minimise the only window",
                           "wheel down over the editor's spin",
                           "wheel up over the editor's spin",
                           "Up, PgUp, PgDn, Down in the editor's spin",
                           "wheel over another window"};
    return names[static_cast<int>(w)];
}

// The channel typed into, one whose record must stay as it is, another row.
constexpr int kTyped = 3;
constexpr int kOther = 5;
constexpr int kOtherRow = 6;
const TRecord kTypedRecord = kUhfChannel;
const TRecord kOtherRecord = Filled({0x00, 0x50, 0x20, 0x44, 0xFF, 0xFF, 0xFF, 0xFF, 0x54, 0xC7, 0xFF, 0xFF, 0xFB});

// Image offset -> the byte the typed value gives.
using TBytes = std::map<int, Byte>;

TBytes ExpectedOf(Source s) {
    const int at = ChannelOffset(kTyped);
    switch (s) {
    case Source::EditorRx:
    case Source::TableRx: return {{at, 0x00}, {at + 1, 0x00}, {at + 2, 0x55}, {at + 3, 0x45}};       // 455.5
    case Source::EditorTx: return {{at + 4, 0x00}, {at + 5, 0x00}, {at + 6, 0x65}, {at + 7, 0x45}};  // 456.5
    case Source::EditorTone: return {{at + 8, 0x77}, {at + 9, 0x87}};                                // D8: D777N
    case Source::TableTone: return {{at + 8, 0x80}, {at + 9, 0x08}};                                 // 88.0
    case Source::VoxLevel: return {{kFunctionOffset + 3, 1}, {kFunctionOffset + 4, 2}};              // level 3
    case Source::SquelchList: return {{kFunctionOffset + 17, 7}};
    }
    return {};
}

bool InTable(Source s) { return s == Source::TableRx || s == Source::TableTone; }
bool InFunctions(Source s) { return s == Source::VoxLevel || s == Source::SquelchList; }

TTreeNode* TreeRoot() { return fMainFrm->qxZN7341->Items()->GetFirstNode(); }
TTreeNode* NodeOfChannel(int channel) { return TreeRoot()->Item(1)->Item(channel - 1); }

void ClickTableCell(Integer col, int channel) {
    TCellGrid* grid = fChInfo->gvData;
    const TRect r = grid->CellRect(col, channel + 1);
    qvtest::ClickAt(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// Clicks into a control and types over its whole text; the focus stays.
void TypeOverText(TWinControl* control, const std::wstring& text) {
    qvtest::ClickAt(control->Handle(), 8, control->Height() / 2);
    ASSERT_TRUE(PumpUntil([&] { return control->Focused(); }));
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(text);
}

// A click on the title bar of a child window.
void ClickTitleBar(TCustomForm* child) { qvtest::ClickAt(child->Handle(), child->ClientWidth() / 2, -8); }

// A click on a child window's minimise box, found where its frame answers that
// it is there.
void ClickMinimiseBox(TCustomForm* child) {
    RECT r{};
    GetWindowRect(child->Handle(), &r);
    const POINT origin = {0, 0};
    POINT client = origin;
    ClientToScreen(child->Handle(), &client);
    const int y = (r.top + client.y) / 2;
    for (int x = r.right - 1; x > r.left; --x) {
        if (SendMessageW(child->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTMINBUTTON) continue;
        qvtest::ClickAt(child->Handle(), x - client.x, y - client.y);
        return;
    }
    ADD_FAILURE() << "no minimise box";
}

// A point of `child`'s client area (client coordinates) that no other window covers.
POINT VisiblePointOf(TCustomForm* child) {
    for (int y = 8; y < child->ClientHeight(); y += 16) {
        for (int x = 8; x < child->ClientWidth(); x += 16) {
            POINT p = {x, y};
            ClientToScreen(child->Handle(), &p);
            const HWND under = WindowFromPoint(p);
            if (under == child->Handle() || IsChild(child->Handle(), under)) return {x, y};
        }
    }
    ADD_FAILURE() << "no visible point";
    return {0, 0};
}

// One wheel step over the middle of a control, or over a point of a window.
void TurnWheelOver(HWND window, POINT at, int delta) {
    qvtest::MoveMouseTo(window, at.x, at.y);
    qvtest::TurnWheel(delta);
}
void TurnWheelOverSpin(int delta) {
    TWinControl* spin = fBInfoEdit->sexd;
    TurnWheelOver(spin->Handle(), {spin->Width() / 3, spin->Height() / 2}, delta);
}

// The ways that take the editor's spin: the editor is open beside the window typed into.
bool TakesSpin(Way w) { return w == Way::WheelSpinDown || w == Way::WheelSpinUp || w == Way::SpinKeys; }

class PendingValueTest : public MainWindowTest {
protected:
    // A fresh program with the image's file `pending.dat` (not there yet) and
    // the two known channels.
    void Restart(bool chinese = false) {
        MainWindowTest::Restart(chinese);
        fresh = AppState->Image;
        file = folder.File(L"pending.dat");
        DeleteFileW(file.c_str());
        fMainFrm->FileName = file;
        SetRecord(kTyped, kTypedRecord);
        SetRecord(kOther, kOtherRecord);
        fChInfo->LoadAllRows();
        AppState->Modified = 0;
    }

    // Opens the window of a source (and a second child to change to), moved
    // aside so that both show, and types the value without leaving it.
    void TypeInto(Source s) {
        if (InTable(s)) {
            OpenFromTree(NodeOfChannel(9));
            ASSERT_TRUE(PumpUntil([] { return fBInfoEdit != nullptr; }));
            fBInfoEdit->SetBounds(430, 300, fBInfoEdit->Width(), fBInfoEdit->Height());
            if (s == Source::TableRx) {
                ClickTableCell(kColRx, kTyped);
                ASSERT_TRUE(PumpUntil([] { return fChInfo->gvData->EditorActive(); }));
                qvtest::TypeText(L"455.5");
            } else {
                ClickTableCell(kColDecode, kTyped);
                ASSERT_TRUE(PumpUntil([] { return fChInfo->cbQT->Focused(); }));
                qvtest::TypeText(L"88");
            }
            return;
        }
        if (InFunctions(s)) {
            OpenFromTree(TreeRoot()->Item(2));
            ASSERT_TRUE(PumpUntil([] { return fBFunSet != nullptr; }));
            fBFunSet->SetBounds(430, 200, fBFunSet->Width(), fBFunSet->Height());
            if (s == Source::VoxLevel) {
                TqxCheckBox* vox = fBFunSet->chVoxFun;
                qvtest::ClickAt(vox->Handle(), 6, vox->Height() / 2);
                ASSERT_TRUE(PumpUntil([] { return fBFunSet->Panel1->Enabled(); }));
                TypeOverText(fBFunSet->seVoxLevel, L"3");
            } else {
                ChooseListItem(fBFunSet->cbSQvelch, L"7");
            }
            return;
        }
        OpenFromTree(NodeOfChannel(kTyped));
        ASSERT_TRUE(PumpUntil([] { return fBInfoEdit != nullptr && fBInfoEdit->Channel() == kTyped; }));
        fBInfoEdit->SetBounds(430, 300, fBInfoEdit->Width(), fBInfoEdit->Height());
        if (s == Source::EditorRx) TypeOverText(fBInfoEdit->eRx, L"455.5");
        if (s == Source::EditorTx) TypeOverText(fBInfoEdit->eTX, L"456.5");
        if (s == Source::EditorTone) TypeOverText(fBInfoEdit->cbQT, L"D8");
    }

    static void OpenFromTree(TTreeNode* node) {
        DoubleClickNode(node);
        qvtest::PumpPending();
    }

    // The child window of a source, and the other one open.
    static TCustomForm* WindowOf(Source s) {
        if (InTable(s)) return fChInfo;
        if (InFunctions(s)) return fBFunSet;
        return fBInfoEdit;
    }
    static TCustomForm* OtherWindow(Source s) { return InTable(s) ? static_cast<TCustomForm*>(fBInfoEdit) : fChInfo; }

    // Leaves the value as `w` does; the ways that do not save are followed by Ctrl+S.
    void Leave(Source s, Way w, DialogDriver& driver) {
        switch (w) {
        case Way::Enter: qvtest::PressKey(VK_RETURN); break;
        case Way::Tab: qvtest::PressKey(VK_TAB); break;
        case Way::ClickOtherChild: ClickTitleBar(OtherWindow(s)); break;
        case Way::CtrlTab: qvtest::PressKey(VK_TAB, {VK_CONTROL}); break;
        case Way::TreeOtherChannel: OpenFromTree(NodeOfChannel(kOther)); break;
        case Way::TableOtherRow: ClickTableCell(kColTx, kOtherRow); break;
        case Way::TableSameRow: ClickTableCell(kColTx, kTyped); break;
        case Way::ToolSave: ClickToolButton(kCmdSave); return;
        case Way::CtrlS: PressShortCut(L"S2"); return;
        case Way::CtrlN:
            driver.AnswerMessageBox(IDYES);
            PressShortCut(L"N1");
            return;
        case Way::CtrlO:
            driver.AnswerMessageBox(IDYES);
            AnswerFileDialog(driver, String());
            PressShortCut(L"O1");
            return;
        case Way::Read: {
            auto reading = [] { return dynamic_cast<TfReadRadio*>(fMainFrm->FindComponent(L"fReadRadio")); };
            driver.AnswerMessageBox(IDYES);
            driver.Then([=] { return reading() && IsWindowVisible(reading()->Handle()); },
                        [=] { qvtest::ClickControl(reading()->btnCancel->Handle()); });
            driver.Then([=] { return reading() == nullptr; }, [] {});
            PressShortCut(L"R1");
            return;
        }
        case Way::Close: qvtest::PressKey('C', {VK_MENU}); break;
        case Way::Exit:
            driver.AnswerMessageBox(IDYES);
            driver.AnswerMessageBox(IDYES);
            ASSERT_TRUE(Choose(L"nExit"));
            return;
        default: LeaveByNewWay(s, w); break;
        }
        qvtest::PumpPending();
        PressShortCut(L"S2");
    }

    // The ways that leave a window without a command: minimising it, the keys
    // changing the editor's channel; the wheel over the editor's spin or over
    // another window leaves nothing (neither has the focus, the window stays
    // active).
    void LeaveByNewWay(Source s, Way w) {
        switch (w) {
        case Way::MinimiseChild: ClickMinimiseBox(WindowOf(s)); break;
        case Way::MinimiseOnlyChild: {
            TCustomForm* other = OtherWindow(s);
            other->Close();
            ASSERT_TRUE(PumpUntil([] { return fMainFrm->MDIChildCount() == 1; }));
            ClickMinimiseBox(WindowOf(s));
            break;
        }
        case Way::WheelSpinDown: TurnWheelOverSpin(-WHEEL_DELTA); break;
        case Way::WheelSpinUp: TurnWheelOverSpin(WHEEL_DELTA); break;
        case Way::SpinKeys: {
            TWinControl* spin = fBInfoEdit->sexd;
            qvtest::ClickAt(spin->Handle(), 8, spin->Height() / 2);
            for (const WORD key : {VK_UP, VK_PRIOR, VK_NEXT, VK_DOWN}) qvtest::PressKey(key);
            break;
        }
        case Way::WheelOtherChild: {
            TCustomForm* other = OtherWindow(s);
            TurnWheelOver(other->Handle(), VisiblePointOf(other), -WHEEL_DELTA);
            // The wheel activates nothing: the next click meant for this window lands here.
            EXPECT_EQ(WindowOf(s), fMainFrm->ActiveMDIChild());
            break;
        }
        default: break;
        }
    }

    TRadioImage fresh;
    String file;
};

// Every source against every way: the file holds the value, in the channel it
// was typed for (the other channel's record as it was), and nothing is left to
// save. After New the new image holds nothing of it. The rows of the six faults
// seen on the program: editor RX x tree double-click, table row and table same
// row (faults 1, 2), click on another child and Ctrl+Tab with Save, Ctrl+N and
// Ctrl+O (3, 4); the VOX level rows (5, 6) below with the refused values.
// One test per source, some twenty program starts each, so that the runs of the
// program side by side share them.
class PendingValueBySourceTest : public PendingValueTest, public testing::WithParamInterface<Source> {};

TEST_P(PendingValueBySourceTest, ATypedValueIsStoredForItsChannelHoweverItIsLeft) {
    const Source s = GetParam();
    for (const Way w : kWays) {
        if (w == Way::Close && InTable(s)) continue;   // the table has no close button
        if (TakesSpin(w) && InFunctions(s)) continue;  // no editor beside the function window
        SCOPED_TRACE(testing::Message() << WayOrSourceName(s) << " left by " << WayOrSourceName(w));
        // In Chinese for the tree and the wheel: the texts differ, the bytes do not.
        Restart(s == Source::EditorRx && (w == Way::TreeOtherChannel || w == Way::WheelSpinDown));
        TypeInto(s);
        if (HasFatalFailure()) return;
        DialogDriver driver(kCommandWaitMs);
        Leave(s, w, driver);
        EXPECT_TRUE(PumpUntil([&] { return driver.Done() && folder.Exists(L"pending.dat"); }, kCommandWaitMs));
        EXPECT_FALSE(driver.TimedOut());
        if (w == Way::Exit) {
            EXPECT_TRUE(PumpUntil([] { return quitPosted; }));
        }
        qvtest::PumpPending();
        const std::string saved = folder.ReadBytes(L"pending.dat");
        ASSERT_EQ(static_cast<size_t>(kImageFileSize), saved.size());
        for (const auto& [offset, byte] : ExpectedOf(s)) EXPECT_EQ(byte, Byte(saved[offset])) << "offset " << offset;
        EXPECT_EQ(std::string(kOtherRecord.begin(), kOtherRecord.end()),
                  saved.substr(ChannelOffset(kOther), kChannelRecordSize));
        if (w == Way::Exit) continue;
        EXPECT_EQ(0, AppState->Modified);
        // The tree shows the channel the editor shows.
        if (fBInfoEdit) {
            EXPECT_EQ(NodeOfChannel(fBInfoEdit->Channel()), fMainFrm->qxZN7341->GetSelectedNode());
        }
        if (w == Way::CtrlN) {
            // The new image holds nothing of the old one, and only the table shows it.
            EXPECT_TRUE(PumpUntil([] { return fMainFrm->MDIChildCount() == 1; }));
            for (const auto& [offset, byte] : ExpectedOf(s)) EXPECT_EQ(fresh[offset], AppState->Image[offset]);
            EXPECT_EQ(nullptr, fBInfoEdit);
            EXPECT_EQ(nullptr, fBFunSet);
        } else {
            for (const auto& [offset, byte] : ExpectedOf(s)) EXPECT_EQ(byte, AppState->Image[offset]);
        }
    }
}

std::string SourceTestName(const testing::TestParamInfo<Source>& info) {
    const char* names[] = {"EditorRx", "EditorTx", "EditorTone", "VoxLevel", "SquelchList", "TableRx", "TableTone"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Sources, PendingValueBySourceTest,
                         testing::Values(Source::EditorRx, Source::EditorTx, Source::EditorTone, Source::VoxLevel,
                                         Source::SquelchList, Source::TableRx, Source::TableTone),
                         SourceTestName);

// A value its check refuses (a receive frequency that is no number, a VOX level
// beyond 9) stops every way of leaving it before anything changes: its window
// is active (restored when it was minimised) with the focus in the field, the
// reason told once, the spin and the tree on the channel the editor shows, the
// image keeps the value last accepted, nothing is saved, New and Open replace
// nothing. The ways that leave nothing by themselves (minimising the only
// window, the wheel over another or over the editor's spin, which has no
// focus) are followed by Ctrl+S. The program goes on:
// a valid value then typed is saved, and Exit ends it. Boxes beyond the first
// are answered up to a bound, so that a refusal shown again and again fails the
// case at once. One test per refused value and way of leaving it, each a
// program start, so that the runs of the program side by side share them.
struct TRefusal {
    Source source;
    Way way;
};

std::vector<TRefusal> Refusals() {
    std::vector<TRefusal> all;
    for (const Source s : {Source::EditorRx, Source::VoxLevel})
        for (const Way w : kWays)
            // The same row is the click on another child again.
            if (w != Way::TableSameRow && !(TakesSpin(w) && InFunctions(s))) all.push_back({s, w});
    return all;
}

class PendingValueRefusalTest : public PendingValueTest, public testing::WithParamInterface<TRefusal> {};

TEST_P(PendingValueRefusalTest, ARefusedValueStopsTheWayOfLeavingIt) {
    const Source source = GetParam().source;
    const Way w = GetParam().way;
    const wchar_t* refusedText = source == Source::EditorRx ? L"45.5.5" : L"12";
    // More boxes than a refusal may show: answered, so that a loop ends.
    constexpr int kBoxesAnswered = 3;
    SCOPED_TRACE(testing::Message() << WayOrSourceName(source) << " refused, left by " << WayOrSourceName(w));
    Restart();
    TypeInto(source);
    if (HasFatalFailure()) return;
    TqxCustomEdit* field =
        source == Source::EditorRx ? static_cast<TqxCustomEdit*>(fBInfoEdit->eRx) : fBFunSet->seVoxLevel;
    TCustomForm* window = WindowOf(source);
    // The valid value is accepted first; then the refused one is typed.
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return AppState->Modified == 1; }));
    const TRadioImage accepted = AppState->Image;
    TypeOverText(field, refusedText);
    {
        DialogDriver driver(kCommandWaitMs);
        for (int i = 0; i < kBoxesAnswered; ++i) driver.AnswerMessageBox(IDOK);
        switch (w) {
        case Way::Enter: qvtest::PressKey(VK_RETURN); break;
        case Way::Tab: qvtest::PressKey(VK_TAB); break;
        case Way::ClickOtherChild: ClickTitleBar(fChInfo); break;
        case Way::CtrlTab: qvtest::PressKey(VK_TAB, {VK_CONTROL}); break;
        case Way::TreeOtherChannel: DoubleClickNode(NodeOfChannel(kOther)); break;
        case Way::TableOtherRow: ClickTableCell(kColTx, kOtherRow); break;
        case Way::ToolSave: ClickToolButton(kCmdSave); break;
        case Way::CtrlS: PressShortCut(L"S2"); break;
        case Way::CtrlN: PressShortCut(L"N1"); break;
        case Way::CtrlO: PressShortCut(L"O1"); break;
        case Way::Read: PressShortCut(L"R1"); break;
        case Way::Close: qvtest::PressKey('C', {VK_MENU}); break;
        case Way::Exit: ASSERT_TRUE(Choose(L"nExit")); break;
        default:
            LeaveByNewWay(source, w);
            if (w == Way::MinimiseOnlyChild || w == Way::WheelOtherChild || w == Way::WheelSpinDown ||
                w == Way::WheelSpinUp)
                PressShortCut(L"S2");
            break;
        }
        EXPECT_TRUE(PumpUntil(
            [&] { return !driver.AnsweredBoxes().empty() && fMainFrm->ActiveMDIChild() == window && field->Focused(); },
            kCommandWaitMs));
        qvtest::PumpPending();
        EXPECT_FALSE(driver.TimedOut());
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        const String text = driver.AnsweredBoxes()[0].text;
        EXPECT_TRUE(source == Source::EditorRx ? text == Messages->ErrRange : text.find(L"Value out of bounds") == 0)
            << text.size();
    }
    EXPECT_FALSE(IsIconic(window->Handle()));
    EXPECT_EQ(refusedText, field->Text());
    EXPECT_EQ(accepted, AppState->Image);
    EXPECT_EQ(1, AppState->Modified);
    EXPECT_FALSE(folder.Exists(L"pending.dat"));
    EXPECT_FALSE(quitPosted);
    EXPECT_EQ(WindowOf(source), window);
    if (fBInfoEdit) {
        EXPECT_EQ(fBInfoEdit->Channel(), static_cast<int>(fBInfoEdit->sexd->Value().AsDouble()));
        EXPECT_EQ(NodeOfChannel(fBInfoEdit->Channel()), fMainFrm->qxZN7341->GetSelectedNode());
    }

    // Usable after: a valid value typed over it is saved, and Exit ends the program.
    TypeOverText(field, source == Source::EditorRx ? L"455.5" : L"3");
    PressShortCut(L"S2");
    EXPECT_TRUE(PumpUntil([&] { return folder.Exists(L"pending.dat"); }));
    EXPECT_EQ(0, AppState->Modified);
    const std::string saved = folder.ReadBytes(L"pending.dat");
    ASSERT_EQ(static_cast<size_t>(kImageFileSize), saved.size());
    for (const auto& [offset, byte] : ExpectedOf(source)) EXPECT_EQ(byte, Byte(saved[offset])) << "offset " << offset;
    DialogDriver exit(kCommandWaitMs);
    exit.AnswerMessageBox(IDYES);
    ASSERT_TRUE(Choose(L"nExit"));
    EXPECT_TRUE(PumpUntil([] { return quitPosted; }, kCommandWaitMs));
}

std::string RefusalTestName(const testing::TestParamInfo<TRefusal>& info) {
    return std::string(info.param.source == Source::EditorRx ? "EditorRx_" : "VoxLevel_") + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Refusals, PendingValueRefusalTest, testing::ValuesIn(Refusals()), RefusalTestName);

// The crash on New: the VOX level refused in the function window, the table
// clicked, then Ctrl+N. The level is refused when the function window is left,
// that window comes back, and New then replaces nothing; the program goes on.
TEST_F(PendingValueTest, NewAfterARefusedLevelInAnotherWindowReplacesNothing) {
    Restart();
    TypeInto(Source::VoxLevel);
    TypeOverText(fBFunSet->seVoxLevel, L"12");
    const TRadioImage before = AppState->Image;
    {
        DialogDriver driver(kCommandWaitMs);
        driver.AnswerMessageBox(IDOK);
        ClickTitleBar(fChInfo);
        EXPECT_TRUE(PumpUntil([&] { return driver.Done(); }, kCommandWaitMs));
    }
    EXPECT_TRUE(PumpUntil([] { return fMainFrm->ActiveMDIChild() == fBFunSet && fBFunSet->seVoxLevel->Focused(); }));
    {
        DialogDriver driver(kCommandWaitMs);
        driver.AnswerMessageBox(IDOK);
        PressShortCut(L"N1");
        EXPECT_TRUE(PumpUntil([&] { return driver.Done(); }, kCommandWaitMs));
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(0u, driver.AnsweredBoxes()[0].text.find(L"Value out of bounds"));
    }
    qvtest::PumpPending();
    ASSERT_NE(nullptr, fBFunSet);
    ASSERT_NE(nullptr, fChInfo);
    EXPECT_EQ(before, AppState->Image);
    EXPECT_EQ(L"12", fBFunSet->seVoxLevel->Text());
}

// Esc in a field puts back the value it last accepted and stores nothing, in
// every window: the image, the modified flag and the saved channel stay as
// they were. The editor opens with the focus in its receive frequency before
// the channel is loaded; Esc there used to put back the empty text of that
// moment and so empty the channel.
TEST_F(PendingValueTest, EscPutsBackTheLastAcceptedValueAndStoresNothing) {
    const Source sources[] = {Source::EditorRx, Source::EditorTx, Source::EditorTone,
                              Source::VoxLevel, Source::TableRx,  Source::TableTone};
    for (const Source s : sources) {
        for (const bool chinese : {false, true}) {
            if (chinese && s != Source::EditorRx) continue;
            SCOPED_TRACE(testing::Message() << WayOrSourceName(s) << (chinese ? " in Chinese" : ""));
            Restart(chinese);
            const String shown = FormatFrequency(DecodeChannel(kTypedRecord.data()).RxFreq);
            TypeInto(s);
            if (HasFatalFailure()) return;
            // The VOX box ticked on the way is stored; the level typed is not yet.
            const TRadioImage before = AppState->Image;
            const Byte modified = AppState->Modified;
            qvtest::PressKey(VK_ESCAPE);
            qvtest::PumpPending();
            EXPECT_EQ(before, AppState->Image);
            EXPECT_EQ(modified, AppState->Modified);
            if (s == Source::EditorRx) {
                EXPECT_EQ(shown, fBInfoEdit->eRx->Text());
            }
            if (s == Source::VoxLevel) {
                EXPECT_EQ(L"6", fBFunSet->seVoxLevel->Text());
            }
            PressShortCut(L"S2");
            ASSERT_TRUE(PumpUntil([&] { return folder.Exists(L"pending.dat"); }));
            const std::string saved = folder.ReadBytes(L"pending.dat");
            ASSERT_EQ(static_cast<size_t>(kImageFileSize), saved.size());
            EXPECT_EQ(std::string(kTypedRecord.begin(), kTypedRecord.end()),
                      saved.substr(ChannelOffset(kTyped), kChannelRecordSize));
            EXPECT_EQ(std::string(before.begin() + kFunctionOffset, before.begin() + kFunctionOffset + 20),
                      saved.substr(kFunctionOffset, 20));
        }
    }
}

// A list clicked with the mouse and, when it drops down (the click was not
// stopped), its next item clicked.
void PickListItemWithMouse(TqxComboBox* list) {
    const auto holdsFocus = [list] {
        const HWND focus = GetFocus();
        return focus && (focus == list->Handle() || IsChild(list->Handle(), focus));
    };
    qvtest::ClickControl(list->Handle());
    ASSERT_TRUE(PumpUntil([&] { return list->DroppedDown() || !holdsFocus(); }));
    if (!list->DroppedDown()) return;
    auto* items = dynamic_cast<TCustomListBox*>(list->GetLookupData()->GetListControl());
    ASSERT_NE(nullptr, items);
    const TRect r = items->ItemRect((list->ItemIndex() + 1) % list->Properties()->Items()->Count());
    qvtest::ClickAt(items->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return !list->DroppedDown(); }));
}

// A click on another control of the window (a check box, a list) while a
// typed value waits in a field takes the focus, so the field is left first: a
// value its check refuses stops the click there. One box tells the field's own
// reason, never the conversion's; the other control does not change, the field
// keeps its text and the focus, and the image is as it was. A value the check
// passes is stored, and so is the change the click makes (an item then picked
// with the mouse); one the check corrects (900 MHz, outside the model) is
// stored as corrected, never as typed, its notice taking the rest of the
// click. The file saved holds what the window shows.
TEST_F(PendingValueTest, AClickOnAnotherControlTakesNoUncheckedText) {
    // The other control: the user's click (and, once the list drops down, the
    // pick of another item), what it shows and the image's value it stands for.
    struct Other {
        const char* name;
        void (*click)();
        int (*shown)();
        int (*stored)();
    };
    static const Other kBeepBox = {
        "beep box clicked",
        [] { qvtest::ClickAt(fBFunSet->cbBeepTone->Handle(), 6, fBFunSet->cbBeepTone->Height() / 2); },
        [] { return int(fBFunSet->cbBeepTone->Checked()); }, [] { return AppState->Image[kFunctionOffset + 16] & 1; }};
    static const Other kSquelchList = {"squelch item picked", [] { PickListItemWithMouse(fBFunSet->cbSQvelch); },
                                       [] { return int(fBFunSet->cbSQvelch->ItemIndex()); },
                                       [] { return int(AppState->Image[kFunctionOffset + 17]); }};
    static const Other kBusyBox = {
        "busy lock box clicked", [] { qvtest::ClickAt(fBInfoEdit->chfm->Handle(), 6, fBInfoEdit->chfm->Height() / 2); },
        [] { return int(fBInfoEdit->chfm->Checked()); },
        [] { return int((AppState->Image[ChannelOffset(kTyped) + 12] >> kBusyLockBit) & 1) ^ 1; }};
    static const Other kWidthList = {
        "Wide/Narrow item picked", [] { PickListItemWithMouse(fBInfoEdit->cbkz); },
        [] { return int(fBInfoEdit->cbkz->ItemIndex()); },
        [] { return int((AppState->Image[ChannelOffset(kTyped) + 12] >> kNarrowBit) & 1); }};
    struct Case {
        const Other& other;
        Source source;
        const wchar_t* text;
        bool refused;
        bool chinese;
        // The field's own reason: the refusal's, or the correction's notice.
        size_t boxes;
    };
    const Case cases[] = {{kBeepBox, Source::VoxLevel, L"12", true, false, 1},
                          {kBeepBox, Source::VoxLevel, L"3", false, false, 0},
                          {kSquelchList, Source::VoxLevel, L"12", true, false, 1},
                          {kSquelchList, Source::VoxLevel, L"3", false, false, 0},
                          {kBusyBox, Source::EditorRx, L"45.5.5", true, false, 1},
                          {kBusyBox, Source::EditorRx, L"45.5.5", true, true, 1},
                          {kBusyBox, Source::EditorRx, L"900", false, false, 1},
                          {kWidthList, Source::EditorRx, L"45.5.5", true, false, 1},
                          {kWidthList, Source::EditorRx, L"900", false, false, 1}};
    const int at = ChannelOffset(kTyped);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << WayOrSourceName(c.source) << " " << c.text << ", " << c.other.name
                                        << (c.chinese ? ", in Chinese" : ""));
        Restart(c.chinese);
        TypeInto(c.source);
        if (HasFatalFailure()) return;
        const bool editor = c.source == Source::EditorRx;
        TqxCustomEdit* field = editor ? static_cast<TqxCustomEdit*>(fBInfoEdit->eRx) : fBFunSet->seVoxLevel;
        TypeOverText(field, c.text);
        const TRadioImage before = AppState->Image;
        const int storedBefore = c.other.stored();
        {
            DialogDriver driver(kCommandWaitMs);
            // A second box, were one shown, is answered too and counted.
            driver.AnswerMessageBox(IDOK).AnswerMessageBox(IDOK);
            c.other.click();
            if (HasFatalFailure()) return;
            if (c.refused) {
                EXPECT_TRUE(
                    PumpUntil([&] { return !driver.AnsweredBoxes().empty() && field->Focused(); }, kCommandWaitMs));
            }
            qvtest::PumpPending();
            ASSERT_EQ(c.boxes, driver.AnsweredBoxes().size());
            for (const auto& box : driver.AnsweredBoxes()) {
                EXPECT_TRUE(editor ? box.text == Messages->ErrRange : box.text.find(L"Value out of bounds") == 0)
                    << box.text.size();
            }
        }
        EXPECT_EQ(c.other.stored(), c.other.shown());
        if (c.refused) {
            EXPECT_EQ(before, AppState->Image);
            EXPECT_EQ(c.text, field->Text());
            EXPECT_TRUE(field->Focused());
            continue;
        }
        // A box shown while the click is handled takes the rest of it.
        if (c.boxes == 0) {
            EXPECT_NE(storedBefore, c.other.stored());
        }
        if (editor) {
            // Corrected to the band's upper limit: never 900.
            EXPECT_EQ("\x00\x00\x00\x47"s, std::string(reinterpret_cast<const char*>(&AppState->Image[at]), 4));
        } else {
            EXPECT_EQ(2, AppState->Image[kFunctionOffset + 4]);
        }
        PressShortCut(L"S2");
        ASSERT_TRUE(PumpUntil([&] { return folder.Exists(L"pending.dat"); }));
        const std::string saved = folder.ReadBytes(L"pending.dat");
        ASSERT_EQ(static_cast<size_t>(kImageFileSize), saved.size());
        EXPECT_EQ(std::string(AppState->Image.begin() + 16, AppState->Image.end()), saved.substr(16));
    }
}

// A refused command always says why, once for each time it is given: Return
// (answering the box) and Ctrl+S pressed together, as a fast typist does, show
// the box again for every Ctrl+S, however fast the keys come. The boxes are
// answered by real keys, which the box's own loop takes: keys typed ahead of
// it are actions of their own, the key answering it is none of the program's.
TEST_F(PendingValueTest, EverySaveOfARefusedValueShowsItsReason) {
    constexpr int kSaves = 6;
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        Restart(chinese);
        TypeInto(Source::EditorRx);
        if (HasFatalFailure()) return;
        TypeOverText(fBInfoEdit->eRx, L"45.5.5");
        const TRadioImage before = AppState->Image;
        std::vector<std::wstring> shown;
        {
            DialogDriver driver(kCommandWaitMs);
            for (int i = 0; i < kSaves; ++i) {
                auto box = std::make_shared<HWND>(nullptr);
                driver.Then(
                    [box] {
                        *box = qvtest::FindThreadWindow(L"#32770");
                        return *box != nullptr && IsWindowVisible(*box);
                    },
                    [box, &shown, i] {
                        shown.push_back(qvtest::ReadMessageBox(*box).text);
                        qvtest::RawKey(VK_RETURN);
                        if (i + 1 < kSaves) qvtest::RawKey('S', {VK_CONTROL});
                    });
                if (i + 1 < kSaves) driver.Then([box] { return !IsWindow(*box); }, [] {});
            }
            PressShortCut(L"S2");
            qvtest::PumpPending();
        }
        // Each Ctrl+S was handled when its keys were: a silent refusal fails here at once.
        ASSERT_EQ(static_cast<size_t>(kSaves), shown.size());
        for (const std::wstring& text : shown) EXPECT_EQ(Messages->ErrRange, text);
        EXPECT_TRUE(fBInfoEdit->eRx->Focused());
        EXPECT_EQ(L"45.5.5", fBInfoEdit->eRx->Text());
        EXPECT_EQ(before, AppState->Image);
        EXPECT_FALSE(folder.Exists(L"pending.dat"));
        // A value then typed is saved.
        TypeOverText(fBInfoEdit->eRx, L"455.5");
        PressShortCut(L"S2");
        ASSERT_TRUE(PumpUntil([&] { return folder.Exists(L"pending.dat"); }));
        const std::string saved = folder.ReadBytes(L"pending.dat");
        ASSERT_EQ(static_cast<size_t>(kImageFileSize), saved.size());
        EXPECT_EQ("\x00\x00\x55\x45"s, saved.substr(ChannelOffset(kTyped), 4));
        EXPECT_EQ(std::string(kOtherRecord.begin(), kOtherRecord.end()),
                  saved.substr(ChannelOffset(kOther), kChannelRecordSize));
    }
}

}  // namespace
