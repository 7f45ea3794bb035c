// The channel table inside the main window as the program opens it, driven by
// clicks and keys: frequencies typed into the grid, tones and switches chosen
// in the selectors, the tone picker, and what reaches the image and its file.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/channel_codec.h"
#include "app/channel_table.h"
#include "app/image_file.h"
#include "app/tone_picker.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/std_controls.h"
#include "grid/cell_grid.h"
#include "menus/menu_styler.h"
#include "tests/app/channel_records.h"
#include "tests/support/locale_guard.h"

namespace {

using qvtest::DialogDriver;

TCellGrid* Grid() { return fChInfo->gvData; }
String Cell(Integer col, Integer row) { return Grid()->CellAt(col, row).ForeText; }
// Row of channel n.
constexpr Integer RowOf(int channel) { return channel + 1; }

// The middle of a cell, in the grid's client coordinates.
POINT Middle(TCellGrid* grid, Integer col, Integer row) {
    const TRect r = grid->CellRect(col, row);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

void ClickCell(Integer col, Integer row) {
    const POINT p = Middle(Grid(), col, row);
    qvtest::ClickAt(Grid()->Handle(), p.x, p.y);
}

// Selects the receive or transmit cell and types into its editor, then Enter;
// the warning expected (caption Caution, OK only) is answered, none other may show.
void TypeInto(Integer col, Integer row, const std::wstring& text, const String* warning = nullptr) {
    ClickCell(col, row);
    ASSERT_TRUE(qvtest::PumpUntil([] { return Grid()->EditorActive(); }));
    if (text.empty())
        qvtest::PressKey(VK_DELETE);
    else
        qvtest::TypeText(text);
    DialogDriver driver;
    if (warning) driver.AnswerMessageBox(IDOK);
    qvtest::PressKey(VK_RETURN);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    if (!warning) return;
    ASSERT_EQ(1u, driver.AnsweredBoxes().size());
    EXPECT_EQ(Messages->Caution, driver.AnsweredBoxes()[0].caption);
    EXPECT_EQ(*warning, driver.AnsweredBoxes()[0].text);
    EXPECT_EQ(kInfoBox, BoxKind(driver.AnsweredBoxes()[0]));
}

// Selects the text of the focused selector (Ctrl+A is the frame's Save As).
void SelectAllTyped() {
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
}

// The tone picker while it shows.
TfToneOption* TablePicker() {
    return fChInfo ? dynamic_cast<TfToneOption*>(fChInfo->FindComponent(L"fToneOption")) : nullptr;
}

bool PickerShown() {
    return TablePicker() && TablePicker()->HandleAllocated() && IsWindowVisible(TablePicker()->Handle());
}

// The shown selector over the table, once it has the focus.
bool SelectorShown(TqxComboBox* selector) { return selector->Visible() && IsWindowVisible(selector->Handle()); }

class ChannelTableTest : public MainWindowTest {
protected:
    void StartWithTable(const std::string& settings = kEnglishStart) {
        Start(settings);
        ASSERT_NE(nullptr, fChInfo);
        ASSERT_TRUE(qvtest::PumpUntil([] { return IsWindowVisible(fChInfo->Handle()) != FALSE; }));
    }
    // Puts the channel into the image and shows it.
    void ShowChannel(int channel, const TRecord& record) {
        SetRecord(channel, record);
        fChInfo->LoadRow(RowOf(channel));
    }
};

TEST_F(ChannelTableTest, OpensAtStartWithTitlesAndEmptyRows) {
    StartWithTable();
    EXPECT_EQ(12, Grid()->ColCount());
    EXPECT_EQ(18, Grid()->RowCount());
    EXPECT_EQ(L"Channel No.", Cell(kColNumber, 1));
    EXPECT_EQ(L"RX Frequency", Cell(kColRx, 1));
    EXPECT_EQ(L"Busy Lock", Cell(kColBusyLock, 1));
    EXPECT_EQ(90, Grid()->GetColWidths(kColRx));
    EXPECT_EQ(L"1", Cell(kColNumber, 2));
    EXPECT_EQ(L"16", Cell(kColNumber, 17));
    for (Integer row = 2; row <= 17; ++row) EXPECT_EQ(L"", Cell(kColRx, row)) << row;
    // Only the receive column can be typed into while the rows are empty.
    EXPECT_FALSE(Grid()->CellAt(kColRx, 5).ReadOnly);
    EXPECT_TRUE(Grid()->CellAt(kColTx, 5).ReadOnly);
    EXPECT_TRUE(Grid()->CellAt(kColDecode, 5).ReadOnly);
    RECT place{};
    GetWindowRect(fChInfo->Handle(), &place);
    MapWindowPoints(nullptr, fMainFrm->ClientHandle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(20, place.left);
    EXPECT_EQ(20, place.top);
    // The columns' widths, or wider where a title needs it (see the next test),
    // and 30 more for the window.
    const Integer widths[] = {70, 90, 90, 80, 80, 60, 60, 60, 60, 60, 60};
    Integer sum = 0;
    for (Integer col = kColNumber; col <= kColBusyLock; ++col) {
        EXPECT_LE(widths[col - 1], Grid()->GetColWidths(col)) << col;
        sum += Grid()->GetColWidths(col);
    }
    EXPECT_EQ(sum + 30, place.right - place.left);
    EXPECT_EQ(0, AppState->Modified);
}

// The margin the grid leaves around a cell's text on each side.
constexpr Integer kCellTextMargin = 4;

// Every title of the table is drawn on one line inside its cell, and every
// caption of the menu bar inside its item, in the fonts they are drawn with: in
// English (which the fonts at hand draw wider than the widths were laid out
// for) and in Chinese, with the shipped language files as a user has them.
TEST_F(ChannelTableTest, TitlesAndMenuCaptionsFitOnOneLineInBothLanguages) {
    CopyLanguageFile(L"Chinese.Ini");
    CopyLanguageFile(L"English.Ini");
    // The first start (no settings file) shows Chinese; the settings file the
    // program then writes is replaced.
    for (const char* settings : {"", "[SysInfo]\r\nDefaultLanguage=1\r\n"}) {
        SCOPED_TRACE(*settings ? "English" : "Chinese");
        Stop();
        StartWithTable(settings);
        if (HasFatalFailure()) return;
        ASSERT_EQ(*settings ? L"Channel No." : L"信道号", Cell(kColNumber, 1));
        TBitmap bitmap;
        TCanvas* canvas = bitmap.Canvas();
        for (Integer col = kColNumber; col <= kColBusyLock; ++col) {
            const TCellInfo& cell = Grid()->CellAt(col, 1);
            canvas->Font()->SetName(cell.FontName);
            canvas->Font()->SetSize(cell.FontSize);
            canvas->Font()->SetStyle(cell.FontStyle);
            // Laid out as the grid lays it out: broken at blanks to fit the text
            // area, which a word longer than the area overruns.
            const TRect cellRect = Grid()->CellRect(col, 1);
            TRect text(0, 0, cellRect.Width() - 2 * kCellTextMargin, cellRect.Height() - 2 * kCellTextMargin);
            String title = cell.ForeText;
            canvas->TextRect(text, title, TTextFormat{tfWordBreak, tfNoPrefix, tfCalcRect});
            EXPECT_LE(text.Width(), cellRect.Width() - 2 * kCellTextMargin) << ToUtf8(cell.ForeText);
            EXPECT_EQ(canvas->TextHeight(cell.ForeText), text.Height()) << ToUtf8(cell.ForeText) << " on one line";
            EXPECT_LE(text.Height(), cellRect.Height() - 2 * kCellTextMargin) << ToUtf8(cell.ForeText);
        }

        canvas->SetFont(fMainFrm->Styler->Font());
        // The menu bar holds the visible menus only.
        TMenuItem* bar = fMainFrm->MainMenu->Items();
        for (int i = 0, position = 0; i < bar->Count(); ++i) {
            if (!bar->Items(i)->Visible()) continue;
            const String caption = bar->Items(i)->Caption();
            RECT item{};
            ASSERT_TRUE(GetMenuItemRect(fMainFrm->Handle(), GetMenu(fMainFrm->Handle()), position++, &item));
            const TSize extent = canvas->TextExtent(StripHotkey(caption));
            EXPECT_LE(extent.cx, item.right - item.left) << ToUtf8(caption);
            EXPECT_LE(extent.cy, item.bottom - item.top) << ToUtf8(caption);
        }
    }
}

// A title's one-line width is measured in the font the title is drawn in: with
// the titles in a larger bold font than the grid's default, laid out again, each
// column holds its title on one line in that font, in both languages.
TEST_F(ChannelTableTest, TitleWidthsAreMeasuredInTheTitlesFont) {
    for (const char* settings : {"", kEnglishStart}) {
        SCOPED_TRACE(*settings ? "English" : "Chinese");
        Stop();
        DeleteFileW(folder.File(L"SysInfo.Ini").c_str());
        StartWithTable(settings);
        if (HasFatalFailure()) return;
        TBitmap bitmap;
        TCanvas* canvas = bitmap.Canvas();
        for (Integer col = kColNumber; col <= kColBusyLock; ++col) {
            TCellInfo& cell = Grid()->CellAt(col, 1);
            cell.FontSize = 14;
            cell.FontStyle = TFontStyles{fsBold};
        }
        fChInfo->BuildColumns();
        for (Integer col = kColNumber; col <= kColBusyLock; ++col) {
            const TCellInfo& cell = Grid()->CellAt(col, 1);
            canvas->Font()->SetName(cell.FontName);
            canvas->Font()->SetSize(cell.FontSize);
            canvas->Font()->SetStyle(cell.FontStyle);
            EXPECT_LE(canvas->TextWidth(cell.ForeText) + 2 * kCellTextMargin, Grid()->GetColWidths(col))
                << ToUtf8(cell.ForeText);
        }
    }
}

// Where a cell of the table lies in the main window's client window.
RECT CellInClient(Integer col, Integer row) {
    const TRect r = Grid()->CellRect(col, row);
    RECT cell{r.Left, r.Top, r.Right, r.Bottom};
    MapWindowPoints(Grid()->Handle(), fMainFrm->ClientHandle(), reinterpret_cast<POINT*>(&cell), 2);
    return cell;
}

// Clicks an arrow of the client window's scroll bars, as the user does:
// SB_LINEDOWN on the down or right arrow, SB_LINEUP on the up or left one.
void ClickScrollArrow(int bar, int direction) {
    const HWND client = fMainFrm->ClientHandle();
    RECT area;
    GetClientRect(client, &area);
    if (bar == SB_VERT) {
        const int x = area.right + GetSystemMetrics(SM_CXVSCROLL) / 2;
        const int arrow = GetSystemMetrics(SM_CYVSCROLL);
        qvtest::ClickAt(client, x, direction == SB_LINEDOWN ? area.bottom - arrow / 2 : arrow / 2);
    } else {
        const int y = area.bottom + GetSystemMetrics(SM_CYHSCROLL) / 2;
        const int arrow = GetSystemMetrics(SM_CXHSCROLL);
        qvtest::ClickAt(client, direction == SB_LINEDOWN ? area.right - arrow / 2 : arrow / 2, y);
    }
}

// Clicks the arrow until the condition holds; false when it does not within a
// few hundred clicks (an arrow scrolls by the width of a scroll bar).
bool ScrollUntil(int bar, int direction, const std::function<bool()>& condition) {
    constexpr int kMostClicks = 200;
    for (int i = 0; i < kMostClicks && !condition(); ++i) ClickScrollArrow(bar, direction);
    return condition();
}

// The main window made smaller than the table, as a user may: the client
// window's bars come with it and go when it is large again, and scrolling with
// them brings the last cell into view and back to the first.
TEST_F(ChannelTableTest, ASmallMainWindowScrollsToEveryCell) {
    StartWithTable();
    const HWND client = fMainFrm->ClientHandle();
    const auto bars = [client] { return GetWindowLongW(client, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    const auto inView = [client](const RECT& cell) {
        RECT area;
        GetClientRect(client, &area);
        return cell.left >= area.left && cell.top >= area.top && cell.right <= area.right && cell.bottom <= area.bottom;
    };
    fMainFrm->SetWindowState(wsNormal);
    ASSERT_TRUE(qvtest::PumpUntil([] { return !IsZoomed(fMainFrm->Handle()); }));
    // The sizes the table was cut at, then one that holds it, then small again.
    const struct {
        int width, height;
        LONG bars;
    } sizes[] = {{800, 580, WS_HSCROLL | WS_VSCROLL},
                 {1200, 900, 0},
                 {525, 424, WS_HSCROLL | WS_VSCROLL},
                 {1200, 900, 0},
                 {525, 424, WS_HSCROLL | WS_VSCROLL}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        fMainFrm->SetBounds(0, 0, size.width, size.height);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return bars() == size.bars; })) << bars();
        qvtest::PumpPending();
        EXPECT_EQ(size.bars, bars());
        EXPECT_EQ(size.bars == 0, inView(CellInClient(kColBusyLock, RowOf(16))));
    }

    // The last cell, Busy Lock of channel 16, scrolled into view by the arrows.
    ASSERT_FALSE(inView(CellInClient(kColBusyLock, RowOf(16))));
    EXPECT_TRUE(ScrollUntil(SB_HORZ, SB_LINEDOWN, [&] {
        RECT area;
        GetClientRect(client, &area);
        return CellInClient(kColBusyLock, 1).right <= area.right;
    }));
    EXPECT_TRUE(ScrollUntil(SB_VERT, SB_LINEDOWN, [&] { return inView(CellInClient(kColBusyLock, RowOf(16))); }));
    // The table has moved in the client, and each bar's thumb stands as far
    // from its start as the table reaches past the client's edge.
    RECT place{};
    GetWindowRect(fChInfo->Handle(), &place);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_LT(place.left, 0);
    EXPECT_LT(place.top, 0);
    SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(client, SB_HORZ, &info));
    EXPECT_EQ(-place.left, info.nPos - info.nMin);
    ASSERT_TRUE(GetScrollInfo(client, SB_VERT, &info));
    EXPECT_EQ(-place.top, info.nPos - info.nMin);
    // A click reaches the cell scrolled into view.
    const RECT last = CellInClient(kColBusyLock, RowOf(16));
    qvtest::ClickAt(client, (last.left + last.right) / 2, (last.top + last.bottom) / 2);
    EXPECT_TRUE(qvtest::PumpUntil([] { return Grid()->CurrentCell() == TPoint(kColBusyLock, RowOf(16)); }));

    // Back to the start of both bars: the first cell is in view again.
    const auto atStart = [client](int bar) {
        SCROLLINFO now{sizeof(now), SIF_ALL, 0, 0, 0, 0, 0};
        return GetScrollInfo(client, bar, &now) && now.nPos == now.nMin;
    };
    EXPECT_TRUE(ScrollUntil(SB_HORZ, SB_LINEUP, [&] { return atStart(SB_HORZ); }));
    EXPECT_TRUE(ScrollUntil(SB_VERT, SB_LINEUP, [&] { return atStart(SB_VERT); }));
    EXPECT_TRUE(inView(CellInClient(kColNumber, 1)));
    GetWindowRect(fChInfo->Handle(), &place);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_GE(place.left, 0);
    EXPECT_GE(place.top, 0);
}

TEST_F(ChannelTableTest, OpenShowsTheChannelsOfTheFile) {
    std::string file = VhfImageFile();
    const TRecord first = Filled({0x00, 0x20, 0x65, 0x14, 0x00, 0x50, 0x65, 0x14, 0x70, 0x06, 0x23, 0xC0, 0x2A});
    const TRecord second = Filled({0x00, 0x00, 0x00, 0x15});
    file.replace(ChannelOffset(1), kChannelRecordSize, reinterpret_cast<const char*>(first.data()), first.size());
    file.replace(ChannelOffset(2), kChannelRecordSize, reinterpret_cast<const char*>(second.data()), second.size());
    folder.WriteBytes(L"vhf.dat", file);
    StartWithTable();
    // Marks the table open before, so a new one shows.
    constexpr Integer kOldTable = 77;
    fChInfo->SetTag(kOldTable);
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, folder.File(L"vhf.dat"));
        PressShortCut(L"O1");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
    }
    ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && IsWindowVisible(fChInfo->Handle()); }));
    EXPECT_NE(kOldTable, fChInfo->Tag());
    EXPECT_EQ(1, fMainFrm->MDIChildCount());
    // Bits 1, 3 and 5 set: narrow clear, high power, compander off, the rest on.
    const wchar_t* const row2[] = {L"1",    L"146.52000", L"146.55000", L"67.0", L"D023I", L"High",
                                   L"Wide", L"Yes",       L"No",        L"Yes",  L"Yes"};
    for (Integer col = 1; col <= 11; ++col) EXPECT_EQ(row2[col - 1], Cell(col, 2)) << col;
    EXPECT_EQ(L"1", Grid()->CellAt(kColNumber, 2).BackText);
    EXPECT_EQ(L"1", Grid()->CellAt(kColPower, 2).BackText);
    EXPECT_EQ(L"1", Grid()->CellAt(kColCompander, 2).BackText);
    // No transmit frequency and no tones; every switch bit set.
    const wchar_t* const row3[] = {L"2",      L"150.00000", L"",   L"None", L"None", L"High",
                                   L"Narrow", L"No",        L"No", L"No",   L"No"};
    for (Integer col = 1; col <= 11; ++col) EXPECT_EQ(row3[col - 1], Cell(col, 3)) << col;
    EXPECT_FALSE(Grid()->CellAt(kColTx, 3).ReadOnly);
    for (Integer row = 4; row <= 17; ++row) {
        EXPECT_EQ(L"", Cell(kColRx, row)) << row;
        EXPECT_EQ(L"", Grid()->CellAt(kColNumber, row).BackText) << row;
        EXPECT_TRUE(Grid()->CellAt(kColTx, row).ReadOnly) << row;
    }
    EXPECT_EQ(0, AppState->Modified);
}

// A frequency typed into an empty row makes a new channel, which Save writes.
TEST_F(ChannelTableTest, TypedFrequencyMakesANewChannelThatSaveWrites) {
    StartWithTable();
    // Below the band "450 - 470MHz" of the UHF model: kept, with a warning.
    TypeInto(kColRx, RowOf(3), L"446.0075", &Messages->OutRange);
    EXPECT_EQ(L"446.00500", Cell(kColRx, RowOf(3)));
    EXPECT_EQ(L"446.00500", Cell(kColTx, RowOf(3)));
    const wchar_t* const defaults[] = {L"None", L"None", L"High", L"Wide", L"No", L"No", L"No", L"No"};
    for (Integer col = kColDecode; col <= kColBusyLock; ++col)
        EXPECT_EQ(defaults[col - kColDecode], Cell(col, RowOf(3))) << col;
    EXPECT_EQ(L"1", Grid()->CellAt(kColNumber, RowOf(3)).BackText);
    EXPECT_FALSE(Grid()->CellAt(kColTx, RowOf(3)).ReadOnly);
    const TRecord expected = Filled({0x00, 0x05, 0x60, 0x44, 0x00, 0x05, 0x60, 0x44, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB});
    EXPECT_EQ(expected, RecordOf(3));
    EXPECT_EQ(1, AppState->Modified);

    const String path = folder.File(L"new.dat");
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, path);
        PressShortCut(L"S2");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
    }
    EXPECT_EQ(0, AppState->Modified);
    const std::string written = folder.ReadBytes(L"new.dat");
    ASSERT_EQ(static_cast<size_t>(kImageFileSize), written.size());
    EXPECT_EQ('P', written[0]);
    for (int i = kImageFileHeaderSize; i < kImageFileSize; ++i)
        ASSERT_EQ(AppState->Image[i], static_cast<Byte>(written[i])) << "offset " << i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected.data()), expected.size()),
              written.substr(ChannelOffset(3), kChannelRecordSize));
}

// Typing admits only '.', so a comma locale stores the same bytes.
TEST_F(ChannelTableTest, TypedFrequencyIsReadWithThePointInACommaLocale) {
    qvtest::LocaleGuard comma(qvtest::DayFirstLocale());
    ASSERT_EQ(L',', DecimalSeparator);
    StartWithTable();
    TypeInto(kColRx, RowOf(1), L"446.0075", &Messages->OutRange);
    EXPECT_EQ(L"446.00500", Cell(kColRx, RowOf(1)));
    EXPECT_EQ(Filled({0x00, 0x05, 0x60, 0x44, 0x00, 0x05, 0x60, 0x44, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB}), RecordOf(1));
}

TEST_F(ChannelTableTest, TypedFrequenciesAreCheckedAndStored) {
    struct Case {
        const char* what;
        Integer col;
        std::wstring typed;
        const String* message;  // the box shown, or nil
        String shown;           // in the typed cell
        TRecord record;
        String encodeShown;
    };
    StartWithTable();
    const Case cases[] = {
        {"above the model", kColRx, L"700", &Messages->ErrRange, L"470.00000",
         Filled({0x00, 0x00, 0x00, 0x47, 0x50, 0x12, 0x50, 0x45, 0x70, 0x06, 0x23, 0x80, 0x82}), L"D023N"},
        {"outside the band", kColRx, L"400", &Messages->OutRange, L"400.00000",
         Filled({0x00, 0x00, 0x00, 0x40, 0x50, 0x12, 0x50, 0x45, 0x70, 0x06, 0x23, 0x80, 0x82}), L"D023N"},
        {"letters dropped", kColTx, L"4x6y0.0z5", nullptr, L"460.05000",
         Filled({0x50, 0x12, 0x50, 0x45, 0x00, 0x50, 0x00, 0x46, 0x70, 0x06, 0x23, 0x80, 0x82}), L"D023N"},
        {"off the raster", kColTx, L"455.0137", nullptr, L"455.01000",
         Filled({0x50, 0x12, 0x50, 0x45, 0x00, 0x10, 0x50, 0x45, 0x70, 0x06, 0x23, 0x80, 0x82}), L"D023N"},
        {"receive emptied", kColRx, L"", nullptr, L"", Filled({}), L""},
        {"transmit emptied", kColTx, L"", nullptr, L"",
         Filled({0x50, 0x12, 0x50, 0x45, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x06, 0xFF, 0xFF, 0x82}), L"None"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowChannel(2, kUhfChannel);
        AppState->Modified = 0;
        TypeInto(c.col, RowOf(2), c.typed, c.message);
        EXPECT_EQ(c.shown, Cell(c.col, RowOf(2)));
        EXPECT_EQ(c.record, RecordOf(2));
        EXPECT_EQ(c.encodeShown, Cell(kColEncode, RowOf(2)));
        EXPECT_EQ(1, AppState->Modified);
    }
    // An emptied row takes no transmit frequency.
    ShowChannel(2, Filled({}));
    EXPECT_TRUE(Grid()->CellAt(kColTx, RowOf(2)).ReadOnly);
}

// VHF frequencies whose text has no exact binary form lie just below their
// 10 Hz step once multiplied: typed, they are stored on the step.
TEST_F(ChannelTableTest, TypedFrequenciesJustBelowTheirStepAreStoredOnIt) {
    StartWithTable();
    SetModelByBand(AppState->Model, 240, true);  // the VHF model, band 150 - 174 MHz
    TypeInto(kColRx, RowOf(3), L"150.0125");
    EXPECT_EQ(L"150.01250", Cell(kColRx, RowOf(3)));
    EXPECT_EQ(L"150.01250", Cell(kColTx, RowOf(3)));
    // A new row: no tones, high power, wide, every Yes/No switch off.
    EXPECT_EQ(Filled({0x50, 0x12, 0x00, 0x15, 0x50, 0x12, 0x00, 0x15, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB}), RecordOf(3));
    TypeInto(kColTx, RowOf(3), L"167.7625");
    EXPECT_EQ(L"167.76250", Cell(kColTx, RowOf(3)));
    EXPECT_EQ(Filled({0x50, 0x12, 0x00, 0x15, 0x50, 0x62, 0x77, 0x16, 0xFF, 0xFF, 0xFF, 0xFF, 0xFB}), RecordOf(3));
}

TEST_F(ChannelTableTest, SwitchAndToneSelectorsStoreWhatIsChosen) {
    StartWithTable();
    ShowChannel(4, kUhfChannel);
    // The power selector over its cell, showing the cell's item.
    ClickCell(kColPower, RowOf(4));
    TqxComboBox* power = fChInfo->cbfsgl;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return SelectorShown(power); }));
    EXPECT_EQ(L"Low", power->Text());
    qvtest::PressKey(VK_DOWN, {VK_MENU});
    ASSERT_TRUE(qvtest::PumpUntil([&] { return power->DroppedDown(); }));
    qvtest::PressKey(VK_DOWN);
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !power->Visible(); }));
    EXPECT_EQ(L"High", Cell(kColPower, RowOf(4)));
    EXPECT_EQ(0x8A, RecordOf(4)[12]);
    EXPECT_EQ(1, AppState->Modified);

    // "67.0" from the decode selector's list, the entry after "None".
    ShowChannel(4, Filled({0x50, 0x12, 0x50, 0x45, 0x50, 0x12, 0x50, 0x45, 0xFF, 0xFF, 0xFF, 0xFF, 0x82}));
    ClickCell(kColDecode, RowOf(4));
    TqxComboBox* decode = fChInfo->cbQT;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return SelectorShown(decode); }));
    EXPECT_EQ(L"None", decode->Text());
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return decode->DroppedDown(); }));
    qvtest::PressKey(VK_DOWN);
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Cell(kColDecode, RowOf(4)) == L"67.0"; }));
    EXPECT_EQ(0x70, RecordOf(4)[8]);
    EXPECT_EQ(0x06, RecordOf(4)[9]);

    // "d8" typed into the encode selector is no DCS code.
    ClickCell(kColEncode, RowOf(4));
    TqxComboBox* encode = fChInfo->cbDQT;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return SelectorShown(encode); }));
    EXPECT_EQ(L"None", encode->Text());
    SelectAllTyped();
    qvtest::TypeText(L"d8");
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !encode->Visible(); }));
    EXPECT_EQ(L"D777N", Cell(kColEncode, RowOf(4)));
    EXPECT_EQ(0x77, RecordOf(4)[10]);
    EXPECT_EQ(0x87, RecordOf(4)[11]);
    // A tone typed as a number that begins no list entry is shown with its decimal.
    ClickCell(kColEncode, RowOf(4));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return SelectorShown(encode); }));
    SelectAllTyped();
    qvtest::TypeText(L"260");
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !encode->Visible(); }));
    EXPECT_EQ(L"260.0", Cell(kColEncode, RowOf(4)));
    EXPECT_EQ(0x00, RecordOf(4)[10]);
    EXPECT_EQ(0x26, RecordOf(4)[11]);

    // No selector opens on an empty row, nor the encode tone without a transmit frequency.
    ClickCell(kColDecode, RowOf(9));
    qvtest::PumpPending();
    EXPECT_FALSE(decode->Visible());
    ShowChannel(5, Filled({0x50, 0x12, 0x50, 0x45, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82}));
    ClickCell(kColEncode, RowOf(5));
    qvtest::PumpPending();
    EXPECT_FALSE(encode->Visible());
}

// A click on a tone cell shows its selector with the text selected, so typing
// replaces it; the tone typed stays as typed (no list entry completes it), also
// in a selector reached with the arrow keys.
TEST_F(ChannelTableTest, ToneTypedIntoTheSelectorReplacesItsTextAndStaysAsTyped) {
    StartWithTable();
    struct Case {
        Integer col;
        Byte before[2];  // the tone the cell shows
        const wchar_t* shownBefore;
        const wchar_t* typed;
        const wchar_t* shown;
        Byte after[2];
    };
    const Case cases[] = {
        {kColDecode, {0xFF, 0xFF}, L"None", L"88", L"88.0", {0x80, 0x08}},
        {kColEncode, {0x85, 0x08}, L"88.5", L"100", L"100.0", {0x00, 0x10}},
        {kColEncode, {0x23, 0x80}, L"D023N", L"250", L"250.0", {0x00, 0x25}},
        {kColDecode, {0x70, 0x06}, L"67.0", L"d8", L"D777N", {0x77, 0x87}},
        // A last digit that is no octal digit makes no DCS code either.
        {kColEncode, {0x23, 0x80}, L"D023N", L"D029N", L"D777N", {0x77, 0x87}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.col << ", " << c.shownBefore);
        TRecord record = kUhfChannel;
        const int offset = c.col == kColDecode ? 8 : 10;
        record[offset] = c.before[0];
        record[offset + 1] = c.before[1];
        ShowChannel(4, record);
        TqxComboBox* selector = c.col == kColDecode ? fChInfo->cbQT : fChInfo->cbDQT;
        DialogDriver none;
        ClickCell(c.col, RowOf(4));
        ASSERT_TRUE(qvtest::PumpUntil([&] { return SelectorShown(selector) && selector->Focused(); }));
        EXPECT_EQ(c.shownBefore, selector->Text());
        qvtest::TypeText(c.typed);
        qvtest::PressKey(VK_RETURN);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !selector->Visible(); }));
        EXPECT_EQ(c.shown, Cell(c.col, RowOf(4)));
        EXPECT_EQ(c.after[0], RecordOf(4)[offset]);
        EXPECT_EQ(c.after[1], RecordOf(4)[offset + 1]);
        EXPECT_TRUE(none.Done() && none.AnsweredBoxes().empty());
    }

    // Enter gave the grid the focus on the decode cell; the arrow key moves on.
    ClickCell(kColDecode, RowOf(4));
    ASSERT_TRUE(qvtest::PumpUntil([] { return SelectorShown(fChInfo->cbQT); }));
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([] { return Grid()->Focused(); }));
    qvtest::PressKey(VK_RIGHT);
    TqxComboBox* encode = fChInfo->cbDQT;
    ASSERT_TRUE(qvtest::PumpUntil([&] { return SelectorShown(encode) && encode->Focused(); }));
    qvtest::TypeText(L"88");
    qvtest::PressKey(VK_RETURN);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !encode->Visible(); }));
    EXPECT_EQ(L"88.0", Cell(kColEncode, RowOf(4)));
    EXPECT_EQ(0x80, RecordOf(4)[10]);
    EXPECT_EQ(0x08, RecordOf(4)[11]);
}

// A tone being typed over the table is stored before a command takes the
// image: Ctrl+S writes it.
TEST_F(ChannelTableTest, AToneBeingTypedIsSavedWithTheImage) {
    StartWithTable();
    fMainFrm->FileName = folder.File(L"table.dat");
    ShowChannel(2, kUhfChannel);
    ClickCell(kColEncode, RowOf(2));
    ASSERT_TRUE(qvtest::PumpUntil([] { return SelectorShown(fChInfo->cbDQT) && fChInfo->cbDQT->Focused(); }));
    qvtest::TypeText(L"123");
    PressShortCut(L"S2");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return folder.Exists(L"table.dat"); }));
    const std::string written = folder.ReadBytes(L"table.dat");
    EXPECT_EQ('\x30', written[ChannelOffset(2) + 10]);
    EXPECT_EQ('\x12', written[ChannelOffset(2) + 11]);
    EXPECT_EQ(L"123.0", Cell(kColEncode, RowOf(2)));
    EXPECT_FALSE(fChInfo->cbDQT->Visible());
}

// Clicking around fills the selectors from the cells; that is no change.
TEST_F(ChannelTableTest, NewAsksToSaveOnlyAfterAChange) {
    StartWithTable();
    ShowChannel(1, kUhfChannel);
    ShowChannel(2, kUhfChannel);
    const TRecord before = RecordOf(1);
    for (Integer col : {kColDecode, kColEncode, kColPower, kColWidth, kColScanAdd, kColBusyLock, kColRx, kColTx})
        for (int channel : {1, 2}) ClickCell(col, RowOf(channel));
    qvtest::PumpPending();
    EXPECT_EQ(0, AppState->Modified);
    EXPECT_EQ(before, RecordOf(1));
    {
        DialogDriver driver;
        PressShortCut(L"N1");
        qvtest::PumpPending();
        EXPECT_TRUE(driver.AnsweredBoxes().empty());
    }
    EXPECT_EQ(L"", Cell(kColRx, RowOf(1)));

    ShowChannel(1, kUhfChannel);
    TypeInto(kColTx, RowOf(1), L"455.025");
    EXPECT_EQ(1, AppState->Modified);
    {
        DialogDriver driver;
        driver.AnswerMessageBox(IDNO);
        PressShortCut(L"N1");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(Messages->SaveProgram, driver.AnsweredBoxes()[0].text);
    }
    EXPECT_EQ(0, AppState->Modified);
    ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo != nullptr; }));
    EXPECT_EQ(L"", Cell(kColTx, RowOf(1)));
}

TEST_F(ChannelTableTest, TonePickerFillsTheCellWithTheCodeDoubleClicked) {
    StartWithTable();
    ShowChannel(6, kUhfChannel);
    TqxComboBox* decode = fChInfo->cbQT;
    auto openPicker = [&] {
        ClickCell(kColDecode, RowOf(6));
        ASSERT_TRUE(qvtest::PumpUntil([&] { return SelectorShown(decode); }));
        const RECT r = [&] {
            RECT c{};
            GetClientRect(decode->Handle(), &c);
            return c;
        }();
        qvtest::DoubleClickAt(decode->Handle(), r.right / 4, r.bottom / 2);
    };

    // "XZ" is a code name, no value: the picker stays; "67.0" is taken.
    ShowChannel(6, Filled({0x50, 0x12, 0x50, 0x45, 0x50, 0x12, 0x50, 0x45, 0x23, 0x80, 0x23, 0x80, 0x82}));
    AppState->Modified = 0;
    {
        bool stayed = false;
        DialogDriver driver(kFileDialogMs);
        driver.Then([] { return PickerShown(); }, [] { RawDoubleClickCell(TablePicker()->gvCtcss, 3, 1); });
        driver.Then([] { return PickerShown() && TablePicker()->gvCtcss->CurrentCell().X == 3; },
                    [&] {
                        stayed = PickerShown() && TablePicker()->Code.empty();
                        RawDoubleClickCell(TablePicker()->gvCtcss, 2, 1);
                    });
        openPicker();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !TablePicker(); }, kFileDialogMs));
        EXPECT_TRUE(stayed);
    }
    EXPECT_EQ(L"67.0", Cell(kColDecode, RowOf(6)));
    EXPECT_EQ(0x70, RecordOf(6)[8]);
    EXPECT_EQ(0x06, RecordOf(6)[9]);
    EXPECT_EQ(1, AppState->Modified);

    // DCS-I, entry 35: D245I.
    {
        DialogDriver driver(kFileDialogMs);
        driver.Then([] { return PickerShown(); },
                    [] {
                        const TRect r = TablePicker()->rDCSI->BoundsRect();
                        RawClick(TablePicker()->rDCSI->Handle(), 8, r.Height() / 2);
                    });
        driver.Then([] { return PickerShown() && TablePicker()->gvDcsI->Visible(); },
                    [] { RawDoubleClickCell(TablePicker()->gvDcsI, 8, 2); });
        openPicker();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !TablePicker(); }, kFileDialogMs));
    }
    EXPECT_EQ(L"D245I", Cell(kColDecode, RowOf(6)));
    EXPECT_EQ(0x45, RecordOf(6)[8]);
    EXPECT_EQ(0xC2, RecordOf(6)[9]);

    // Closed without a pick: nothing changes.
    const TRecord before = RecordOf(6);
    AppState->Modified = 0;
    {
        DialogDriver driver(kFileDialogMs);
        driver.Then([] { return PickerShown(); }, [] { PostMessageW(TablePicker()->Handle(), WM_CLOSE, 0, 0); });
        openPicker();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !TablePicker(); }, kFileDialogMs));
    }
    EXPECT_EQ(L"D245I", Cell(kColDecode, RowOf(6)));
    EXPECT_EQ(before, RecordOf(6));
    EXPECT_EQ(0, AppState->Modified);
}

// The settings that start the program in English (the forms' own texts, as no
// English.Ini is copied) and in Chinese, with its language file.
constexpr char kEnglishSettings[] = "[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=0\r\n";
constexpr char kChineseSettings[] = "[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=1\r\n";

// Sixteen channels in use, each selector column showing each of its items
// somewhere; channel 16 has no transmit frequency, so no encode selector.
void FillSixteenChannels() {
    const Byte tones[][2] = {{0xFF, 0xFF}, {0x70, 0x06}, {0x23, 0x80}, {0x23, 0xC0}, {0x85, 0x08}};
    for (int channel = 1; channel <= 16; ++channel) {
        TRecord record = kUhfChannel;
        const auto& decode = tones[channel % 5];
        const auto& encode = tones[(channel + 2) % 5];
        record[8] = decode[0];
        record[9] = decode[1];
        record[10] = encode[0];
        record[11] = encode[1];
        // Bits 0 to 7 run through the channel numbers' patterns.
        record[12] = static_cast<Byte>(channel * 37);
        if (channel == 16) std::fill_n(record.begin() + 4, 4, Byte{0xFF});
        SetRecord(channel, record);
    }
    fChInfo->LoadAllRows();
}

// Saves the image under its file's name (Ctrl+S) and reads the file back.
std::string SaveAndRead(qvtest::TempFolder& folder) {
    DeleteFileW(fMainFrm->FileName.c_str());
    PressShortCut(L"S2");
    EXPECT_TRUE(qvtest::PumpUntil([&] { return folder.Exists(L"walk.dat"); }));
    std::string bytes = folder.ReadBytes(L"walk.dat");
    // The time of the save.
    if (bytes.size() == static_cast<size_t>(kImageFileSize)) bytes.replace(8, 6, 6, '\0');
    return bytes;
}

// Where the keys left the table, for a failure's message.
std::string Where() {
    const TPoint cell = Grid()->CurrentCell();
    std::string where = "at column " + std::to_string(cell.X) + ", row " + std::to_string(cell.Y);
    HWND focus = GetFocus();
    where += Grid()->Focused() ? ", grid focused" : "";
    for (TqxComboBox* selector : {fChInfo->cbQT, fChInfo->cbDQT, fChInfo->cbfsgl, fChInfo->cbkz, fChInfo->cbHave})
        if (selector->Visible()) where += std::string(", selector ") + (selector->Focused() ? "focused" : "shown");
    return where + (focus ? "" : ", no focus");
}

// The arrow key's move has happened: the grid's current cell is `cell` and,
// where the cell has a selector in use, it shows over the cell with the focus.
bool Arrived(TPoint cell) {
    if (Grid()->CurrentCell() != cell) return false;
    const bool inUse = !Cell(kColRx, cell.Y).empty() && (cell.X != kColEncode || !Cell(kColTx, cell.Y).empty());
    if (cell.X < kColDecode || !inUse) return true;
    for (TqxComboBox* selector : {fChInfo->cbQT, fChInfo->cbDQT, fChInfo->cbfsgl, fChInfo->cbkz, fChInfo->cbHave})
        if (SelectorShown(selector) && selector->Focused()) return true;
    return false;
}

// The arrow keys move through the table: arriving on a tone or switch cell
// shows its selector, and the next arrow moves on as in any other column. Down
// every column and Up the next, from channel 1 to 16, in English and Chinese:
// no byte of the saved file changes and nothing counts as a change.
TEST_F(ChannelTableTest, ArrowKeysMoveThroughEveryColumnAndChangeNoByte) {
    CopyLanguageFile(L"Chinese.Ini");
    for (const char* settings : {kEnglishSettings, kChineseSettings}) {
        SCOPED_TRACE(settings == kChineseSettings ? "Chinese" : "English");
        Stop();
        StartWithTable(settings);
        if (HasFatalFailure()) return;
        FillSixteenChannels();
        fMainFrm->FileName = folder.File(L"walk.dat");
        const std::string before = SaveAndRead(folder);
        ASSERT_EQ(static_cast<size_t>(kImageFileSize), before.size());
        ASSERT_EQ(0, AppState->Modified);

        // Column 1, the channel numbers, is fixed: the walk starts in the next.
        ClickCell(kColRx, RowOf(1));
        ASSERT_TRUE(qvtest::PumpUntil([] { return Grid()->EditorActive(); }));
        qvtest::PressKey(VK_ESCAPE);
        ASSERT_TRUE(qvtest::PumpUntil([] { return Grid()->Focused() && !Grid()->EditorActive(); }));
        for (Integer col = kColRx; col <= kColBusyLock; ++col) {
            const bool down = (col - kColRx) % 2 == 0;
            for (int step = 1; step < 16; ++step) {
                const Integer row = down ? RowOf(1 + step) : RowOf(16 - step);
                qvtest::PressKey(down ? VK_DOWN : VK_UP);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return Arrived(TPoint(col, row)); }))
                    << "column " << col << ", row " << row << ": " << Where();
            }
            if (col == kColBusyLock) break;
            qvtest::PressKey(VK_RIGHT);
            const Integer row = down ? RowOf(16) : RowOf(1);
            ASSERT_TRUE(qvtest::PumpUntil([&] { return Arrived(TPoint(col + 1, row)); }))
                << "column " << col + 1 << ", row " << row << ": " << Where();
        }
        EXPECT_EQ(0, AppState->Modified);
        AppState->Modified = 1;
        EXPECT_EQ(before, SaveAndRead(folder));
    }
}

// Alt+Down or F4 opens the list of a selector reached by the arrow keys; Down
// then chooses the next item and Enter takes it. In English and Chinese.
TEST_F(ChannelTableTest, AltDownOrF4OpensTheListWhereDownAndEnterChoose) {
    CopyLanguageFile(L"Chinese.Ini");
    struct Opener {
        WORD key;
        std::initializer_list<WORD> modifiers;
    };
    const Opener openers[] = {{VK_DOWN, {VK_MENU}}, {VK_F4, {}}};
    for (const char* settings : {kEnglishSettings, kChineseSettings}) {
        SCOPED_TRACE(settings == kChineseSettings ? "Chinese" : "English");
        Stop();
        StartWithTable(settings);
        if (HasFatalFailure()) return;
        for (const Opener& opener : openers) {
            SCOPED_TRACE(opener.key == VK_F4 ? "F4" : "Alt+Down");
            // Decode tone: none, the next entry 67.0; width: wide, then narrow.
            ShowChannel(2, kUhfChannel);
            ShowChannel(3, Filled({0x50, 0x12, 0x50, 0x45, 0x50, 0x12, 0x50, 0x45, 0xFF, 0xFF, 0x23, 0x80, 0x82}));
            AppState->Modified = 0;
            struct Case {
                Integer col;
                TqxComboBox* selector;
                String before;
                String after;
                int offset;
                Byte bytes[2];  // at offset and after it
            };
            const Case cases[] = {
                {kColDecode, fChInfo->cbQT, fChInfo->lNone->Caption(), L"67.0", 8, {0x70, 0x06}},
                {kColWidth,
                 fChInfo->cbkz,
                 fChInfo->cbkz->Properties()->Items()->Strings(0),
                 fChInfo->cbkz->Properties()->Items()->Strings(1),
                 12,
                 {0x86, 0xFF}},
            };
            for (const Case& c : cases) {
                ClickCell(c.col, RowOf(2));
                ASSERT_TRUE(qvtest::PumpUntil([&] { return SelectorShown(c.selector); }));
                qvtest::PressKey(VK_DOWN);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return Arrived(TPoint(c.col, RowOf(3))); }));
                EXPECT_EQ(c.before, c.selector->Text());
                qvtest::PressKey(opener.key, opener.modifiers);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return c.selector->DroppedDown(); }));
                qvtest::PressKey(VK_DOWN);
                qvtest::PressKey(VK_RETURN);
                ASSERT_TRUE(qvtest::PumpUntil([&] { return Cell(c.col, RowOf(3)) == c.after; }));
                EXPECT_EQ(c.bytes[0], RecordOf(3)[c.offset]);
                EXPECT_EQ(c.bytes[1], RecordOf(3)[c.offset + 1]);
                EXPECT_EQ(Grid()->CurrentCell(), TPoint(c.col, RowOf(3)));
            }
            EXPECT_EQ(1, AppState->Modified);
            EXPECT_EQ(kUhfChannel, RecordOf(2));
        }
    }
}

// Tab and Shift+Tab move from a selector to the next and the previous cell;
// Left and Right move the caret of a tone being typed and leave it at its
// edges, which stores the tone in its own cell.
TEST_F(ChannelTableTest, TabAndTheCaretKeysMoveOnFromASelector) {
    StartWithTable();
    ShowChannel(4, kUhfChannel);
    ClickCell(kColEncode, RowOf(4));
    ASSERT_TRUE(qvtest::PumpUntil([] { return Arrived(TPoint(kColEncode, RowOf(4))); })) << Where();
    const std::pair<WORD, Integer> moves[] = {
        {VK_TAB, kColPower}, {VK_TAB, kColWidth}, {VK_TAB, kColScanAdd}, {VK_LEFT, kColWidth}, {VK_RIGHT, kColScanAdd},
    };
    for (const auto& [key, col] : moves) {
        qvtest::PressKey(key);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Arrived(TPoint(col, RowOf(4))); }))
            << "column " << col << ": " << Where();
    }
    for (Integer col : {kColWidth, kColPower, kColEncode, kColDecode}) {
        qvtest::PressKey(VK_TAB, {VK_SHIFT});
        ASSERT_TRUE(qvtest::PumpUntil([&] { return Arrived(TPoint(col, RowOf(4))); }))
            << "column " << col << ": " << Where();
    }
    EXPECT_EQ(0, AppState->Modified);
    EXPECT_EQ(kUhfChannel, RecordOf(4));

    // "8" typed over the decode tone, Left before it, "8" again: "88" with the
    // caret between; Right takes it to the end, and at the end moves on: the
    // cell keeps 88.0.
    qvtest::TypeText(L"8");
    qvtest::PressKey(VK_LEFT);
    qvtest::TypeText(L"8");
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(TPoint(kColDecode, RowOf(4)), Grid()->CurrentCell());
    EXPECT_EQ(L"88", fChInfo->cbQT->Text());
    EXPECT_TRUE(fChInfo->cbQT->Focused());
    qvtest::PressKey(VK_RIGHT);
    ASSERT_TRUE(qvtest::PumpUntil([] { return Arrived(TPoint(kColEncode, RowOf(4))); })) << Where();
    EXPECT_EQ(L"88.0", Cell(kColDecode, RowOf(4)));
    EXPECT_EQ(0x80, RecordOf(4)[8]);
    EXPECT_EQ(0x08, RecordOf(4)[9]);

    // Arrived on the encode tone, its whole text selected: Left moves back a
    // column and changes nothing.
    TqxComboBox* encode = fChInfo->cbDQT;
    const std::wstring encodeText = encode->Text();
    ASSERT_FALSE(encodeText.empty());
    ASSERT_EQ(0, encode->SelStart());
    ASSERT_EQ(static_cast<Integer>(encodeText.size()), encode->SelLength());
    const TRecord record = RecordOf(4);
    qvtest::PressKey(VK_LEFT);
    ASSERT_TRUE(qvtest::PumpUntil([] { return Arrived(TPoint(kColDecode, RowOf(4))); })) << Where();
    EXPECT_EQ(encodeText, Cell(kColEncode, RowOf(4)));
    EXPECT_EQ(record, RecordOf(4));
}

TEST(ToneEntryTest, SplitsNumberValueAndCode) {
    struct Case {
        const wchar_t* entry;
        const wchar_t* number;
        const wchar_t* value;
        const wchar_t* code;
    };
    const Case cases[] = {
        {L"01-67.0-XZ", L"01", L"67.0", L"XZ"},
        {L"35-D245", L"35", L"D245", L"D245"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        const TToneEntry e = SplitToneEntry(c.entry);
        EXPECT_EQ(c.number, e.Number) << c.entry;
        EXPECT_EQ(c.value, e.Value) << c.entry;
        EXPECT_EQ(c.code, e.Code) << c.entry;
    }
}

// The picker's tables: every CTCSS entry and both DCS polarities, in the
// places the code list gives them.
TEST_F(ChannelTableTest, TonePickerLaysOutTheCodeList) {
    StartWithTable();
    std::unique_ptr<TfToneOption> picker(CreateForm<TfToneOption>(fChInfo));
    picker->FormShow(picker.get());
    EXPECT_EQ(133, picker->lbValue->Items()->Count());
    TCellGrid* ctcss = picker->gvCtcss;
    EXPECT_EQ(16, ctcss->ColCount());
    EXPECT_EQ(10, ctcss->RowCount());
    EXPECT_EQ(L"01", ctcss->CellAt(1, 1).ForeText);
    EXPECT_EQ(L"67.0", ctcss->CellAt(2, 1).ForeText);
    EXPECT_EQ(L"XZ", ctcss->CellAt(3, 1).ForeText);
    EXPECT_EQ(L"254.1", ctcss->CellAt(14, 6).ForeText);  // entry 42
    EXPECT_EQ(L"", ctcss->CellAt(14, 7).ForeText);
    EXPECT_EQ(L"1", ctcss->CellAt(2, 1).BackText);
    EXPECT_EQ(L"", ctcss->CellAt(3, 1).BackText);
    EXPECT_TRUE(ctcss->CellAt(2, 4).FontStyle.Contains(fsBold));
    EXPECT_EQ(static_cast<TColor>(RGB(249, 141, 227)), ctcss->CellAt(1, 3).Color);
    EXPECT_EQ(static_cast<TColor>(RGB(225, 249, 112)), ctcss->CellAt(3, 3).Color);
    EXPECT_EQ(32, ctcss->GetColWidths(1));
    EXPECT_EQ(43, ctcss->GetColWidths(2));
    EXPECT_EQ(17, picker->gvDcsN->ColCount());
    EXPECT_EQ(12, picker->gvDcsN->RowCount());
    EXPECT_EQ(L"D023N", picker->gvDcsN->CellAt(2, 1).ForeText);
    EXPECT_EQ(L"D023I", picker->gvDcsI->CellAt(2, 1).ForeText);
    EXPECT_EQ(L"35", picker->gvDcsN->CellAt(7, 2).ForeText);
    EXPECT_EQ(L"D525N", picker->gvDcsN->CellAt(12, 9).ForeText);  // entry 64
    EXPECT_EQ(L"D754I", picker->gvDcsI->CellAt(16, 8).ForeText);  // entry 85
    EXPECT_EQ(L"", picker->gvDcsI->CellAt(16, 9).ForeText);
    EXPECT_TRUE(picker->gvCtcss->Visible());
    EXPECT_FALSE(picker->gvDcsN->Visible());
    EXPECT_EQ(L"CTCSS", picker->gbList->Caption());
}

}  // namespace
