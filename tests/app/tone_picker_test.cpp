// The tone picker as the user meets it, opened by a double click on the
// channel table's decode selector: every code of each table in sight, the
// list's caption following the table chosen in both languages, and Esc
// closing it with nothing picked.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <vector>

#include "app/channel_codec.h"
#include "app/channel_table.h"
#include "app/tone_picker.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"
#include "grid/cell_grid.h"
#include "tests/app/channel_records.h"

namespace {

using qvtest::DialogDriver;

constexpr int kChannel = 6;
constexpr Integer kRow = kChannel + 1;

TfToneOption* Picker() {
    auto* picker = fChInfo ? dynamic_cast<TfToneOption*>(fChInfo->FindComponent(L"fToneOption")) : nullptr;
    return picker && picker->HandleAllocated() && IsWindowVisible(picker->Handle()) ? picker : nullptr;
}

// Whether a control's bounds lie inside its parent's client area.
bool InsideParent(TControl* control) {
    const TRect r = control->BoundsRect();
    return r.Left >= 0 && r.Top >= 0 && r.Right <= control->Parent()->ClientWidth() &&
           r.Bottom <= control->Parent()->ClientHeight();
}

// The top rows of a group box, where its caption is drawn.
qvtest::Pixels CaptionStrip(TWinControl* group) {
    qvtest::Pixels all = qvtest::CaptureClient(group->Handle());
    all.height = 14;
    all.data.resize(static_cast<size_t>(all.width) * all.height);
    return all;
}

struct TableSeen {
    String caption;
    qvtest::Pixels captionPixels;
    bool whole = false;               // every cell inside the grid, the grid inside the dialog
    COLORREF lastCellColour = 0;      // what the last column's last cell shows
    COLORREF expectedLastColour = 0;  // the colour that column has
};

class TonePickerTest : public MainWindowTest {
protected:
    void StartWithChannel(const std::string& settings = {}) {
        Start(settings);
        ASSERT_NE(nullptr, fChInfo);
        ASSERT_TRUE(qvtest::PumpUntil([] { return IsWindowVisible(fChInfo->Handle()) != FALSE; }));
        SetRecord(kChannel, kUhfChannel);
        fChInfo->LoadRow(kRow);
        AppState->Modified = 0;
    }

    // Double-clicks the decode selector of the channel's row, as the user
    // opens the picker; a driver made before answers it.
    void OpenPicker() {
        TCellGrid* grid = fChInfo->gvData;
        const TRect cell = grid->CellRect(kColDecode, kRow);
        qvtest::ClickAt(grid->Handle(), (cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        TqxComboBox* decode = fChInfo->cbQT;
        ASSERT_TRUE(qvtest::PumpUntil([&] { return decode->Visible() && IsWindowVisible(decode->Handle()); }));
        qvtest::DoubleClickAt(decode->Handle(), decode->Width() / 4, decode->Height() / 2);
    }

    // Chooses each table with a click on its radio button and records what shows.
    std::vector<TableSeen> SeeEveryTable() {
        std::vector<TableSeen> seen(3);
        DialogDriver driver(kFileDialogMs);
        for (size_t i = 0; i < seen.size(); ++i) {
            const auto button = [i] {
                TfToneOption* p = Picker();
                return i == 0 ? p->rCTCSS : i == 1 ? p->rDCSN : p->rDCSI;
            };
            const auto grid = [i] {
                TfToneOption* p = Picker();
                return i == 0 ? p->gvCtcss : i == 1 ? p->gvDcsN : p->gvDcsI;
            };
            driver.Then([] { return Picker() != nullptr; },
                        [=] { RawClick(button()->Handle(), 8, button()->Height() / 2); });
            driver.Then([=] { return Picker() && button()->Checked() && IsWindowVisible(grid()->Handle()); },
                        [=, &seen] {
                            TfToneOption* p = Picker();
                            TCellGrid* g = grid();
                            RedrawWindow(p->Handle(), nullptr, nullptr,
                                         RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                            TableSeen& s = seen[i];
                            s.caption = p->gbList->Caption();
                            s.captionPixels = CaptionStrip(p->gbList);
                            const Integer lastCol = g->ColCount() - 1, lastRow = g->RowCount() - 1;
                            const TRect all = g->CellRangeRect(TRect(1, 1, lastCol, lastRow), true);
                            s.whole = all.Right <= g->ClientWidth() && all.Bottom <= g->ClientHeight() &&
                                      InsideParent(g) && InsideParent(p->gbList);
                            // The number column of the DCS tables' last group, the
                            // code column of the CTCSS table's last group.
                            const Integer col = i == 0 ? lastCol : lastCol - 1;
                            const TRect cell = g->CellRect(col, lastRow);
                            s.lastCellColour = qvtest::WindowPixel(g->Handle(), cell.Right - 2, cell.Bottom - 2);
                            const RECT client = [&] {
                                RECT c{};
                                GetClientRect(g->Handle(), &c);
                                return c;
                            }();
                            // Outside the client area the window shows no cell.
                            if (cell.Right - 2 >= client.right || cell.Bottom - 2 >= client.bottom)
                                s.lastCellColour = CLR_INVALID;
                            s.expectedLastColour = ColorToRGB(g->CellAt(col, lastRow).Color) & 0xFFFFFF;
                        });
        }
        driver.Then([] { return Picker() != nullptr; }, [] { PostMessageW(Picker()->Handle(), WM_CLOSE, 0, 0); });
        driver.Then([] { return !Picker(); }, [] {});
        OpenPicker();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Picker(); }, kFileDialogMs));
        EXPECT_FALSE(driver.TimedOut());
        return seen;
    }
};

TEST_F(TonePickerTest, EveryCodeShowsAndTheListCaptionFollowsTheTableInBothLanguages) {
    struct Language {
        const char* name;
        std::string settings;
        std::vector<String> captions;
    };
    const Language languages[] = {
        {"English", "[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=0\r\n", {L"CTCSS", L"DCS-N", L"DCS-I"}},
        {"Chinese",
         "\xEF\xBB\xBF[SysInfo]\r\nLanguage=English|Chinese\r\nEnglish=English|中文\r\nDefaultLanguage=1\r\n",
         {L"CTCSS 代码表", L"DCS-N 代码表", L"DCS-I 代码表"}},
    };
    for (const Language& language : languages) {
        SCOPED_TRACE(language.name);
        Stop();
        StartWithChannel(language.settings);
        const std::vector<TableSeen> seen = SeeEveryTable();
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(language.captions[i], seen[i].caption);
            EXPECT_TRUE(seen[i].whole);
            EXPECT_EQ(seen[i].expectedLastColour, seen[i].lastCellColour);
        }
        // The caption drawn changes with the table.
        EXPECT_NE(seen[0].captionPixels.data, seen[1].captionPixels.data);
        EXPECT_NE(seen[1].captionPixels.data, seen[2].captionPixels.data);
    }
}

TEST_F(TonePickerTest, EscClosesThePickerWithNothingPicked) {
    StartWithChannel();
    const TRecord before = RecordOf(kChannel);
    const String shown = fChInfo->gvData->CellAt(kColDecode, kRow).ForeText;
    DialogDriver driver(kFileDialogMs);
    // Esc where the focus is once the picker shows, and again after a table was chosen.
    driver.Then([] { return Picker() && GetActiveWindow() == Picker()->Handle(); },
                [] { RawClick(Picker()->rDCSN->Handle(), 8, Picker()->rDCSN->Height() / 2); });
    driver.Then([] { return Picker() && Picker()->rDCSN->Checked(); }, [] { qvtest::RawKey(VK_ESCAPE); });
    // Bounded by the driver: a picker Esc leaves open is closed at its time-out.
    driver.Then([] { return !Picker(); }, [] {});
    OpenPicker();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Picker(); }, kFileDialogMs));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(shown, fChInfo->gvData->CellAt(kColDecode, kRow).ForeText);
    EXPECT_EQ(before, RecordOf(kChannel));
    EXPECT_EQ(0, AppState->Modified);
}

}  // namespace
