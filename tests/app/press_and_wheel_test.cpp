// One click on the channel editor's arrow is one step, whatever message the
// value left behind shows on the way, and a repetition never runs on behind a
// message; the wheel over the channel table scrolls it and leaves a typed cell
// pending for the key that ends it. On the real program with real input, each
// ending with the bytes Ctrl+S saves.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <array>
#include <string>

#include "app/channel_codec.h"
#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "controls/editcore/edit_view_info.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/textmedia/tree_view.h"
#include "controls/foundation/held_press.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "grid/inplace_edit.h"
#include "tests/app/channel_records.h"

namespace {

using qvtest::DialogDriver;
using qvtest::PumpUntil;

// The channel typed into; the editor's arrow would run on to the last one.
constexpr int kPressedChannel = 3;
constexpr int kLastChannel = 16;
// More boxes than a click may show: answered, so that a message shown again
// and again ends and is counted.
constexpr int kPressBoxesAnswered = 3;
// Long enough for the arrow's repetition (400 ms to its first step, then
// 100 ms each) to have stepped the editor on had it run: its pause, a few
// steps and a loaded machine's lateness.
constexpr DWORD kSpinRepeatWouldHaveComeMs = 400 + 3 * 100 + 250;

// A receive frequency's four bytes in a channel's record.
using TRxBytes = std::array<Byte, 4>;
constexpr TRxBytes kRx455_0125 = {0x50, 0x12, 0x50, 0x45};
constexpr TRxBytes kRx455_5 = {0x00, 0x00, 0x55, 0x45};
constexpr TRxBytes kRx451_5 = {0x00, 0x00, 0x15, 0x45};
constexpr TRxBytes kRx470 = {0x00, 0x00, 0x00, 0x47};

TTreeNode* PressChannelNode(int channel) {
    return fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(1)->Item(channel - 1);
}

TRxBytes ReceiveOf(const std::string& image, int channel) {
    TRxBytes rx;
    for (int i = 0; i < 4; ++i)
        rx[static_cast<size_t>(i)] = Byte(image[static_cast<size_t>(ChannelOffset(channel) + i)]);
    return rx;
}
TRxBytes ReceiveOf(const TRadioImage& image, int channel) {
    TRxBytes rx;
    for (int i = 0; i < 4; ++i) rx[static_cast<size_t>(i)] = image[static_cast<size_t>(ChannelOffset(channel) + i)];
    return rx;
}

// Clicks into a field and types over its whole text; the focus stays.
void TypeOverField(TWinControl* field, const std::wstring& text) {
    qvtest::ClickAt(field->Handle(), 8, field->Height() / 2);
    ASSERT_TRUE(PumpUntil([&] { return field->Focused(); }));
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::TypeText(text);
}

class PressAndWheelTest : public MainWindowTest {
protected:
    // A fresh program whose image (to be saved as `press.dat`, not there yet)
    // holds channel 3 and channel 5 in use.
    void Restart(bool chinese) {
        MainWindowTest::Restart(chinese);
        const String file = folder.File(L"press.dat");
        DeleteFileW(file.c_str());
        fMainFrm->FileName = file;
        SetRecord(kPressedChannel, kUhfChannel);
        SetRecord(5, kUhfChannel);
        fChInfo->LoadAllRows();
        AppState->Modified = 0;
    }

    // Ctrl+S and the bytes it saved.
    std::string Save() {
        PressShortCut(L"S2");
        EXPECT_TRUE(PumpUntil([&] { return folder.Exists(L"press.dat"); }, kCommandWaitMs));
        const std::string saved = folder.ReadBytes(L"press.dat");
        EXPECT_EQ(static_cast<size_t>(kImageFileSize), saved.size());
        return saved;
    }
};

}  // namespace

// Tree No. - 3, a value typed into RX and not left, one click on the up arrow
// of the channel's spin. Without a message the click is one step: channel 4.
// A message shown as the click leaves RX (the clamp of 900 to 470, the refusal
// of 45.5.5) takes the mouse: it shows once and the press ends there, the
// editor stays on channel 3 with the arrow up, and nothing runs on behind it.
// The value typed next goes to the channel the editor shows; the last channel
// stays unused.
TEST_F(PressAndWheelTest, OneClickOnTheChannelArrowIsOneStepWhateverItsMessage) {
    struct Row {
        const wchar_t* typed;
        bool chinese;
        size_t boxes;
        int channel;       // the editor's after the click
        TRxBytes typedRx;  // channel 3's receive frequency after the click
        bool refused;      // the typed text stays in RX with the focus
    };
    const Row rows[] = {{L"455.5", false, 0, 4, kRx455_5, false},
                        {L"900", false, 1, kPressedChannel, kRx470, false},
                        {L"900", true, 1, kPressedChannel, kRx470, false},
                        {L"45.5.5", false, 1, kPressedChannel, kRx455_0125, true},
                        {L"45.5.5", true, 1, kPressedChannel, kRx455_0125, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << std::string(row.typed, row.typed + wcslen(row.typed))
                                        << (row.chinese ? ", in Chinese" : ""));
        Restart(row.chinese);
        if (HasFatalFailure()) return;
        DoubleClickNode(PressChannelNode(kPressedChannel));
        ASSERT_TRUE(PumpUntil([] { return fBInfoEdit != nullptr && fBInfoEdit->Channel() == kPressedChannel; }));
        fBInfoEdit->SetBounds(430, 300, fBInfoEdit->Width(), fBInfoEdit->Height());
        qvtest::PumpPending();
        TypeOverField(fBInfoEdit->eRx, row.typed);
        if (HasFatalFailure()) return;
        const TRecord lastBefore = RecordOf(kLastChannel);
        TqxSpinEdit* spin = fBInfoEdit->sexd;
        TqxCustomEditViewInfo* view = spin->GetViewInfo();
        ASSERT_EQ(view->ButtonCount(), 2);
        const TRect up = view->ButtonInfo(1)->Bounds;
        {
            DialogDriver driver(kCommandWaitMs);
            for (int i = 0; i < kPressBoxesAnswered; ++i) driver.AnswerMessageBox(IDOK);
            qvtest::ClickAt(spin->Handle(), (up.Left + up.Right) / 2, (up.Top + up.Bottom) / 2);
            EXPECT_TRUE(PumpUntil([&] { return driver.AnsweredBoxes().size() >= row.boxes; }, kCommandWaitMs));
            EXPECT_FALSE(PumpUntil(
                [&] { return driver.AnsweredBoxes().size() > row.boxes || fBInfoEdit->Channel() != row.channel; },
                kSpinRepeatWouldHaveComeMs))
                << "the editor ran on to channel " << fBInfoEdit->Channel();
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_EQ(row.boxes, driver.AnsweredBoxes().size()) << "one message per click";
        }
        EXPECT_EQ(row.channel, fBInfoEdit->Channel());
        EXPECT_EQ(row.channel, static_cast<int>(spin->Value().AsDouble()));
        EXPECT_EQ(PressChannelNode(row.channel), fMainFrm->qxZN7341->GetSelectedNode());
        EXPECT_FALSE(spin->HeldPress()->Active());
        EXPECT_NE(ebsPressed, view->ButtonInfo(1)->Data.State) << "the arrow is drawn up";
        EXPECT_EQ(row.typedRx, ReceiveOf(AppState->Image, kPressedChannel));
        if (row.refused) {
            EXPECT_TRUE(PumpUntil([] { return fBInfoEdit->eRx->Focused(); }));
            EXPECT_EQ(row.typed, fBInfoEdit->eRx->Text());
        }

        // The next value typed goes to the channel shown.
        TypeOverField(fBInfoEdit->eRx, L"451.5");
        const std::string saved = Save();
        if (HasFatalFailure()) return;
        EXPECT_EQ(kRx451_5, ReceiveOf(saved, row.channel));
        if (row.channel != kPressedChannel) {
            EXPECT_EQ(row.typedRx, ReceiveOf(saved, kPressedChannel));
        }
        EXPECT_EQ(std::string(lastBefore.begin(), lastBefore.end()),
                  saved.substr(static_cast<size_t>(ChannelOffset(kLastChannel)), kChannelRecordSize))
            << "the last channel as it was";
    }
}

// In the table: row 5's RX cell double-clicked, End, Shift+Home, 900 typed, the
// wheel turned over row 3's W/N cell. Nothing shows and nothing is stored: the
// cell is still being typed into. Escape then puts back its value, which is
// saved as it was; Enter takes it: the range message once, 470 stored.
TEST_F(PressAndWheelTest, TheWheelOverTheTableLeavesATypedCellPending) {
    struct Row {
        WORD key;
        bool chinese;
        size_t boxes;
        TRxBytes stored;
    };
    const Row rows[] = {
        {VK_ESCAPE, false, 0, kRx455_0125}, {VK_RETURN, false, 1, kRx470}, {VK_ESCAPE, true, 0, kRx455_0125}};
    constexpr int kRow5 = 5;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << (row.key == VK_ESCAPE ? "Escape" : "Enter")
                                        << (row.chinese ? ", in Chinese" : ""));
        Restart(row.chinese);
        if (HasFatalFailure()) return;
        TCellGrid* grid = fChInfo->gvData;
        const TRect cell = grid->CellRect(kColRx, kRow5 + 1);
        qvtest::DoubleClickAt(grid->Handle(), (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        ASSERT_TRUE(PumpUntil([&] { return grid->EditorActive() && grid->InplaceEditor()->Focused(); }));
        qvtest::PressKey(VK_END);
        qvtest::PressKey(VK_HOME, {VK_SHIFT});
        qvtest::TypeText(L"900");
        ASSERT_TRUE(PumpUntil([&] { return grid->InplaceEditor()->Text() == L"900"; }));
        const TRadioImage before = AppState->Image;
        DialogDriver driver(kCommandWaitMs);
        for (int i = 0; i < kPressBoxesAnswered; ++i) driver.AnswerMessageBox(IDOK);
        const TRect other = grid->CellRect(kColWidth, kPressedChannel + 1);
        qvtest::MoveMouseTo(grid->Handle(), (other.Left + other.Right) / 2, (other.Top + other.Bottom) / 2);
        qvtest::TurnWheel(-WHEEL_DELTA);
        qvtest::PumpPending();
        EXPECT_TRUE(driver.AnsweredBoxes().empty()) << "no message for a cell not left";
        EXPECT_TRUE(grid->EditorActive());
        EXPECT_EQ(L"900", grid->InplaceEditor()->Text());
        EXPECT_EQ(grid->InplaceEditor()->Handle(), GetFocus());
        EXPECT_EQ(before, AppState->Image);
        EXPECT_EQ(0, AppState->Modified);

        qvtest::PressKey(row.key);
        EXPECT_TRUE(PumpUntil([&] { return !grid->EditorActive() && driver.AnsweredBoxes().size() >= row.boxes; },
                              kCommandWaitMs));
        qvtest::PumpPending();
        EXPECT_EQ(row.boxes, driver.AnsweredBoxes().size());
        EXPECT_EQ(row.stored, ReceiveOf(AppState->Image, kRow5));
        const std::string saved = Save();
        if (HasFatalFailure()) return;
        EXPECT_EQ(row.stored, ReceiveOf(saved, kRow5));
        EXPECT_EQ(kRx455_0125, ReceiveOf(saved, kPressedChannel));
    }
}
