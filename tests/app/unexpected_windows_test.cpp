// The watch every test program runs, over the program's own modal windows:
// opened as the user opens them while no driver was armed for them, each
// fails the test at once, naming its caption, and is closed.
#include "tests/app/main_window_fixture.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <string>

#include "app/channel_table.h"
#include "controls/editors/dropdown/combo_box.h"
#include "grid/cell_grid.h"
#include "tests/app/channel_records.h"
#include "tests/support/window_watch.h"

namespace {

class UnexpectedWindowsTest : public MainWindowTest {};

// Without language files the windows show the captions of their form files
// (the report's preview its built-in Chinese one).
TEST_F(UnexpectedWindowsTest, TheProgramsModalWindowsFailTheTestAtOnceNamingTheirCaption) {
    Start();
    const qvtest::ModalWindowNet net;
    const struct {
        const wchar_t* item;  // of the main menu
        const char* caption;
    } cases[] = {
        {L"nLanguage", "Language File Setup"}, {L"C2", "Communication Port"},  {L"N4", "Model Information"},
        {L"R1", "Read data From radio"},       {L"W2", "Write data to radio"}, {L"V2", "预览"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_NONFATAL_FAILURE(Choose(c.item), std::string("caption \"") + c.caption + "\"; closed");
        EXPECT_EQ(0, Application->ModalLevel());
    }

    // The tone picker, opened by a double click on a channel's decode selector.
    constexpr int kChannel = 1;
    SetRecord(kChannel, kUhfChannel);
    fChInfo->LoadRow(kChannel + 1);
    AppState->Modified = 0;
    TCellGrid* grid = fChInfo->gvData;
    const TRect cell = grid->CellRect(kColDecode, kChannel + 1);
    qvtest::ClickAt(grid->Handle(), (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    TqxComboBox* decode = fChInfo->cbQT;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return decode->Visible() && IsWindowVisible(decode->Handle()); }));
    const qvtest::WindowWatch watch;
    const auto pickerGone = [&] {
        const auto& destroyed = watch.Destroyed();
        return std::find(destroyed.begin(), destroyed.end(), L"TfToneOption") != destroyed.end();
    };
    EXPECT_NONFATAL_FAILURE(
        {
            qvtest::DoubleClickAt(decode->Handle(), decode->Width() / 4, decode->Height() / 2);
            qvtest::PumpUntil(pickerGone);
        },
        "caption \"Channel Tone Option\"; closed");
    EXPECT_TRUE(pickerGone());
}

}  // namespace
