// The main window as the program starts it (data module, then the main window
// as the application's main form), driven with real clicks and keys; message
// boxes and file dialogs answered by the dialog driver.
#include "framework/rtl/win32.h"

#include <commctrl.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/info_msg.h"
#include "app/language.h"
#include "app/main_data.h"
#include "app/main_frame.h"
#include "app/model_tables.h"
#include "app/program_start.h"
#include "app/read_radio.h"
#include "app/settings.h"
#include "app/small_windows.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tool_bar.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "menus/menu_styler.h"
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"
#include "tests/app/radio_peer.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

using qvtest::DialogDriver;
using qvtest::FindThreadWindow;

TEST_F(MainWindowTest, StartShowsTitleStatusBarAndTree) {
    const SYSTEMTIME day = qvtest::RunOnOneDay([&] {
        Stop();
        Start();
    });
    ASSERT_NE(nullptr, fMainFrm);
    EXPECT_EQ(L"QV-420", Caption());
    EXPECT_TRUE(IsZoomed(fMainFrm->Handle()));
    EXPECT_NE(nullptr, fMainFrm->ClientHandle());
    // The status bar lies inside the frame, along its bottom.
    RECT frame{};
    RECT bar{};
    GetClientRect(fMainFrm->Handle(), &frame);
    GetWindowRect(fMainFrm->MainBar->Handle(), &bar);
    MapWindowPoints(nullptr, fMainFrm->Handle(), reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_TRUE(IsWindowVisible(fMainFrm->MainBar->Handle()));
    EXPECT_EQ(frame.bottom, bar.bottom);
    EXPECT_EQ(frame.right, bar.right);

    wchar_t date[16];
    swprintf(date, 16, L"%04d/%02d/%02d", day.wYear, day.wMonth, day.wDay);
    EXPECT_EQ(L"", PanelText(0));
    EXPECT_EQ(date, PanelText(1));
    const String time = PanelText(2);
    ASSERT_EQ(8u, time.size());
    EXPECT_EQ(L':', time[2]);
    EXPECT_EQ(L':', time[5]);
    EXPECT_EQ(L"Port: " + AppState->PortName, PanelText(3));
    EXPECT_EQ(L"QV-420(UHF)", PanelText(4));
    EXPECT_EQ(L"450 - 470MHz", PanelText(5));

    TqxTreeView* tree = fMainFrm->qxZN7341;
    TTreeNode* root = tree->Items()->GetFirstNode();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(L"QV-420", root->Text());
    EXPECT_EQ(root, tree->GetSelectedNode());
    ASSERT_EQ(3, root->Count());
    EXPECT_EQ(L"Radio Information", root->Item(0)->Text());
    EXPECT_EQ(L"Channel Information", root->Item(1)->Text());
    EXPECT_EQ(L"Function", root->Item(2)->Text());
    TTreeNode* channels = root->Item(1);
    ASSERT_EQ(16, channels->Count());
    // English.Ini's "No. -", a space and the number.
    EXPECT_EQ(L"No. - 1", channels->Item(0)->Text());
    EXPECT_EQ(L"No. - 16", channels->Item(15)->Text());
    EXPECT_TRUE(channels->Expanded());

    // A new image of the first model; nothing to save.
    EXPECT_EQ(0, AppState->Modified);
    EXPECT_EQ(0xFF, AppState->Image[kMarkOffset]);
    EXPECT_EQ(244, AppState->Image[kBandCodeOffset]);
    EXPECT_DOUBLE_EQ(450, AppState->BandLow);
    EXPECT_DOUBLE_EQ(470, AppState->BandHigh);
    EXPECT_FALSE(MenuItem(L"T1")->Visible());

    // The channel table has the keys at start: Down goes to channel 2, and the
    // tree follows.
    ASSERT_NE(nullptr, fChInfo);
    EXPECT_EQ(1, AppState->CurrentChannel);
    qvtest::PressKey(VK_DOWN);
    EXPECT_TRUE(qvtest::PumpUntil([] { return AppState->CurrentChannel == 2; }));
    EXPECT_EQ(3, fChInfo->gvData->CurrentCell().Y);
    EXPECT_EQ(channels->Item(1), tree->GetSelectedNode());
}

TEST_F(MainWindowTest, TheClockTicksAndTheBackgroundIsTiled) {
    Start();
    // Panel 2 follows the clock.
    const String first = PanelText(2);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return PanelText(2) != first; }));

    // The picture "PIC" of the program file, tiled behind the child windows
    // from the client window's corner; the channel table closed to show it.
    fMainFrm->RunCommand(kCmdCloseAll);
    ASSERT_TRUE(qvtest::PumpUntil([] { return fMainFrm->MDIChildCount() == 0; }));
    HWND client = fMainFrm->ClientHandle();
    InvalidateRect(client, nullptr, TRUE);
    UpdateWindow(client);
    const qvtest::Pixels shown = qvtest::CaptureClient(client);
    TBitmap picture;
    picture.LoadFromResourceName(GetModuleHandleW(nullptr), L"PIC");
    ASSERT_FALSE(picture.Empty());
    const int w = picture.Width();
    const int h = picture.Height();
    for (int y : {0, 7, h + 3, 2 * h + 11})
        for (int x : {0, 5, w + 9, 3 * w + 1})
            EXPECT_EQ(picture.Canvas()->Pixels(x % w, y % h), shown.At(x, y)) << x << "," << y;
}

// Every divider the tool bar shows has its line, darker than the bar, down
// its middle; the bar's colour on both sides of it.
TEST_F(MainWindowTest, TheToolBarDrawsALineInEveryDivider) {
    Start();
    TToolBar* bar = fMainFrm->tbar;
    RedrawWindow(bar->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const qvtest::Pixels shown = qvtest::CaptureClient(bar->Handle());
    const COLORREF face = ColorToRGB(bar->Color()) & 0xFFFFFF;
    const auto darker = [&](COLORREF c) {
        return GetRValue(c) + GetGValue(c) + GetBValue(c) + 60 < GetRValue(face) + GetGValue(face) + GetBValue(face);
    };
    int dividers = 0;
    for (int i = 0; i < bar->ButtonCount(); ++i) {
        TToolButton* button = bar->Buttons(i);
        if (button->Style() != tbsDivider || !button->Visible()) continue;
        ++dividers;
        SCOPED_TRACE(ToUtf8(button->Name()));
        const TRect r = button->BoundsRect();
        int lineRows = 0;
        for (int y = r.Top + 4; y < r.Bottom - 4; ++y) {
            bool line = false;
            for (int x = r.Left + 2; x < r.Right - 2; ++x) line = line || darker(shown.At(x, y));
            lineRows += line ? 1 : 0;
            EXPECT_EQ(face, shown.At(r.Left, y)) << "row " << y;
        }
        EXPECT_EQ(r.Height() - 8, lineRows);
    }
    EXPECT_EQ(4, dividers);
}

TEST_F(MainWindowTest, ViewSwitchesShowAndHideTreeToolBarAndStatusBar) {
    Start();
    EXPECT_TRUE(MenuItem(L"nCool")->Checked());
    EXPECT_TRUE(MenuItem(L"nBar")->Checked());
    ASSERT_TRUE(Choose(L"nBar"));
    EXPECT_FALSE(IsWindowVisible(fMainFrm->MainBar->Handle()));
    EXPECT_FALSE(MenuItem(L"nBar")->Checked());
    ASSERT_TRUE(Choose(L"nCool"));
    EXPECT_FALSE(fMainFrm->pBar->Visible());
    ASSERT_TRUE(Choose(L"nCool"));
    EXPECT_TRUE(fMainFrm->pBar->Visible());
    EXPECT_TRUE(MenuItem(L"nCool")->Checked());

    ASSERT_TRUE(Choose(L"T4"));
    EXPECT_FALSE(fMainFrm->pTree->Visible());
    ASSERT_TRUE(Choose(L"T4"));
    EXPECT_TRUE(fMainFrm->pTree->Visible());
    qvtest::ClickControl(fMainFrm->TreeHide->Handle());
    EXPECT_TRUE(qvtest::PumpUntil([] { return !fMainFrm->pTree->Visible(); }));
}

TEST_F(MainWindowTest, RelabelsFromTheLanguageFileBeforeTheTreeTexts) {
    CopyLanguageFile(L"Chinese.Ini");
    Start("[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=1\r\n");
    EXPECT_EQ(L"Chinese", AppState->LanguageName);
    TTreeNode* root = fMainFrm->qxZN7341->Items()->GetFirstNode();
    EXPECT_EQ(L"QV-420", root->Text());
    EXPECT_EQ(L"对讲机信息", root->Item(0)->Text());
    EXPECT_EQ(L"信道 1", root->Item(1)->Item(0)->Text());
    EXPECT_EQ(L"文件(&F)", MenuItem(L"nFile")->Caption());
    EXPECT_EQ(L"端口：" + AppState->PortName, PanelText(3));
    // The caption is the title whatever the language file says.
    EXPECT_EQ(L"QV-420", Caption());
    // The message texts of that language.
    EXPECT_EQ(L"提示", Messages->Confirmation);
    // The channel table opened at start speaks it too.
    ASSERT_NE(nullptr, fChInfo);
    EXPECT_EQ(L"信道号", fChInfo->gvData->CellAt(kColNumber, 1).ForeText);
    EXPECT_EQ(L"无", fChInfo->lNone->Caption());
    EXPECT_EQ(L"高", fChInfo->cbfsgl->Properties()->Items()->Strings(1));
}

// Whether every Chinese character of the texts draws as a glyph of its own in
// the font: a font without them draws each as the same empty box.
void ExpectChineseDrawn(TFont* font, const std::vector<String>& texts) {
    std::map<std::vector<TColor>, wchar_t> seen;
    const std::vector<TColor> blank = DrawnCharacter(font, L' ');
    for (const String& text : texts)
        for (wchar_t character : text) {
            if (character < 0x4E00 || character > 0x9FFF) continue;
            const std::vector<TColor> pixels = DrawnCharacter(font, character);
            EXPECT_NE(blank, pixels) << "U+" << std::hex << static_cast<int>(character) << " draws nothing";
            const auto [other, added] = seen.emplace(pixels, character);
            EXPECT_TRUE(added || other->second == character)
                << "U+" << std::hex << static_cast<int>(character) << " draws as U+" << static_cast<int>(other->second);
        }
    EXPECT_GT(seen.size(), 1u);
}

// A child window's system menu, opened with a click on its caption's icon,
// offers what its frame has: the windows of a fixed border and a minimise
// button minimise and move, but neither size nor maximise; the channel table,
// whose caption and frame the program gives it, offers all.
TEST_F(MainWindowTest, AChildWindowsSystemMenuOffersWhatItsFrameHas) {
    Start();
    struct Case {
        const char* name;
        Integer command;
        TForm* (*window)();
        bool fixed;
    };
    const Case cases[] = {
        {"channel editor", kCmdChannelEditor, [] { return static_cast<TForm*>(fBInfoEdit); }, true},
        {"function settings", kCmdFunctionSettings, [] { return static_cast<TForm*>(fBFunSet); }, true},
        {"radio information", kCmdRadioInformation, [] { return static_cast<TForm*>(fInfoMsg); }, true},
        {"password", kCmdPassword, [] { return static_cast<TForm*>(fPassWord); }, true},
        {"channel table", kCmdChannelTable, [] { return static_cast<TForm*>(fChInfo); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fMainFrm->RunCommand(c.command);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return c.window() && fMainFrm->ActiveMDIChild() == c.window(); }));
        std::map<UINT, bool> offered;
        DialogDriver driver;
        driver.Then([] { return FindThreadWindow(L"#32768") != nullptr; },
                    [&] {
                        auto menu =
                            reinterpret_cast<HMENU>(SendMessageW(FindThreadWindow(L"#32768"), MN_GETHMENU, 0, 0));
                        for (UINT command : {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE})
                            offered[command] = !(GetMenuState(menu, command, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
                        qvtest::RawKey(VK_ESCAPE);
                    });
        // After Esc the menu bar keeps the keyboard's menu mode, which a click
        // elsewhere would end.
        driver.Then([] { return FindThreadWindow(L"#32768") == nullptr; }, [] { EndMenu(); });
        // The icon lies at the caption's left end, above the client area.
        qvtest::ClickAt(c.window()->Handle(), GetSystemMetrics(SM_CXSMICON) / 2, -GetSystemMetrics(SM_CYCAPTION) / 2);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_FALSE(driver.TimedOut());
        const std::map<UINT, bool> expected{
            {SC_MOVE, true}, {SC_SIZE, !c.fixed}, {SC_MINIMIZE, true}, {SC_MAXIMIZE, !c.fixed}};
        EXPECT_EQ(expected, offered);
    }
}

// Clicks the maximise box of a child window's caption, found by its hit test.
// Calls alternate between its two ends: two clicks in one place within the
// double-click time make a double click, which the box does not take.
void ClickMaximiseBox(TForm* child) {
    static bool leftEnd = false;
    leftEnd = !leftEnd;
    RECT frame{};
    GetWindowRect(child->Handle(), &frame);
    const int y = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    const auto onBox = [&](int x) {
        return SendMessageW(child->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTMAXBUTTON;
    };
    int right = frame.right - 1;
    while (right > frame.left && !onBox(right)) --right;
    int left = right;
    while (left > frame.left && onBox(left - 1)) --left;
    ASSERT_LT(left + 6, right) << "no maximise box";
    POINT at{leftEnd ? left + 1 : right - 1, y};
    ScreenToClient(child->Handle(), &at);
    qvtest::ClickAt(child->Handle(), at.x, at.y);
}

// With the channel table maximised, a child window of a fixed frame that
// becomes active, whichever way, shows as its form lays it out: never
// maximised, with what the form keeps out of sight out of sight (the function
// settings' Battery Save box), and what the table's restore uncovered is
// drawn. The table, which has a maximise box, is maximised with a click on it
// each time.
TEST_F(MainWindowTest, AFixedChildWindowIsNeverMaximised) {
    Start();
    TTreeNode* root = fMainFrm->qxZN7341->Items()->GetFirstNode();
    struct Way {
        const char* name;
        // The window this way activates; none: the next child (Ctrl+F6).
        TForm* (*window)();
        std::function<void()> activate;
    };
    const Way ways[] = {
        {"Ctrl+F6", nullptr, [] { qvtest::PressKey(VK_F6, {VK_CONTROL}); }},
        {"the tree's function settings", [] { return static_cast<TForm*>(fBFunSet); },
         [&] { DoubleClickNode(root->Item(2)); }},
        {"the channel editor command", [] { return static_cast<TForm*>(fBInfoEdit); },
         [] { fMainFrm->RunCommand(kCmdChannelEditor); }},
        {"the client's activation", [] { return static_cast<TForm*>(fPassWord); },
         [] {
             SendMessageW(fMainFrm->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(fPassWord->Handle()), 0);
         }},
        {"the table closed", nullptr, [] { fChInfo->Close(); }},
    };
    // Each window open once, at the size its form gives it.
    std::map<TCustomForm*, TRect> laidOut;
    for (Integer command : {kCmdRadioInformation, kCmdFunctionSettings, kCmdChannelEditor, kCmdPassword}) {
        fMainFrm->RunCommand(command);
        TCustomForm* window = fMainFrm->ActiveMDIChild();
        ASSERT_NE(nullptr, window);
        laidOut[window] = window->BoundsRect();
    }
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        fMainFrm->RunCommand(kCmdChannelTable);
        ASSERT_TRUE(qvtest::PumpUntil([] { return fChInfo && fMainFrm->ActiveMDIChild() == fChInfo; }));
        TForm* table = fChInfo;
        ClickMaximiseBox(table);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return IsZoomed(table->Handle()) != FALSE; }));
        way.activate();
        ASSERT_TRUE(qvtest::PumpUntil([&] {
            TCustomForm* active = fMainFrm->ActiveMDIChild();
            return active && active != table && (!way.window || active == way.window());
        }));
        qvtest::PumpPending();
        TCustomForm* active = fMainFrm->ActiveMDIChild();
        ASSERT_EQ(1u, laidOut.count(active));
        EXPECT_FALSE(IsZoomed(active->Handle()));
        EXPECT_EQ(laidOut[active], active->BoundsRect());
        // The work area shows no part of the maximised table's picture (the
        // caret, which blinks, aside).
        const HWND client = fMainFrm->ClientHandle();
        HideCaret(nullptr);
        EXPECT_EQ(0u, qvtest::StalePixels(client, qvtest::CaptureShown(client)));
        ShowCaret(nullptr);
        // The table keeps its frame, to be maximised again.
        if (fChInfo) {
            EXPECT_FALSE(IsZoomed(fChInfo->Handle()));
            EXPECT_TRUE(GetWindowLongW(fChInfo->Handle(), GWL_STYLE) & WS_MAXIMIZEBOX);
        }
    }
}

// In Chinese the menu bar and the channel table's title row draw every
// character, in the fonts they are drawn with, plain and bold (a selected
// title is bold): no empty boxes.
TEST_F(MainWindowTest, ChineseMenusAndTableTitlesDrawTheirCharacters) {
    CopyLanguageFile(L"Chinese.Ini");
    Start("[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=1\r\n");
    ASSERT_EQ(L"文件(&F)", MenuItem(L"nFile")->Caption());
    ASSERT_NE(nullptr, fChInfo);

    std::vector<String> menus;
    for (int i = 0; i < fMainFrm->MainMenu->Items()->Count(); ++i)
        menus.push_back(fMainFrm->MainMenu->Items()->Items(i)->Caption());
    TFont menuFont;
    menuFont.Assign(fMainFrm->Styler->Font());
    std::vector<String> titles;
    TFont titleFont;
    for (Integer col = kColNumber; col <= kColBusyLock; ++col) {
        const TCellInfo& cell = fChInfo->gvData->CellAt(col, 1);
        titles.push_back(cell.ForeText);
        titleFont.SetName(cell.FontName);
        titleFont.SetSize(cell.FontSize);
    }
    for (const TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}}) {
        SCOPED_TRACE(style.Contains(fsBold) ? "bold" : "plain");
        menuFont.SetStyle(style);
        titleFont.SetStyle(style);
        ExpectChineseDrawn(&menuFont, menus);
        ExpectChineseDrawn(&titleFont, titles);
    }
}

// The port of the settings when it can be opened, else the first that can.
TEST_F(MainWindowTest, PortOfTheSettingsOrTheFirstFound) {
    std::unique_ptr<TStringList> ports(new TStringList);
    EnumerateComPorts(ports.get());
    Start(std::string(kEnglishStart) + "Com=com250\r\n");
    const String expected = ports->Count() > 0 ? ports->Strings(0) : String(L"COM250");
    EXPECT_EQ(expected, AppState->PortName);
    EXPECT_EQ(L"Port: " + expected, PanelText(3));
    // The hidden port list holds what was found and shows the port taken.
    EXPECT_EQ(ports->Text(), fMainFrm->cbCom->Properties()->Items()->Text());
    if (ports->Count() > 0) {
        EXPECT_EQ(expected, fMainFrm->cbCom->Text());
    }
    EnumerateComPorts(nullptr);  // no list: nothing happens
}

TEST_F(MainWindowTest, OpenShowsTheFileAndSaveAsWritesTheSameImage) {
    folder.WriteBytes(L"vhf.dat", VhfImageFile());
    Start();
    const String path = folder.File(L"vhf.dat");
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, path);
        PressShortCut(L"O1");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_EQ(L"QV-420 [" + path + L"]", Caption());
    EXPECT_EQ(L"QV-420(VHF)", PanelText(4));
    EXPECT_EQ(L"136 - 174MHz", PanelText(5));
    EXPECT_EQ(0x34, AppState->Image[kMarkOffset]);
    EXPECT_EQ(0, AppState->Modified);

    // The radio information window shows the same.
    ASSERT_TRUE(Choose(L"RI0"));
    ASSERT_NE(nullptr, fInfoMsg);
    EXPECT_TRUE(IsWindowVisible(fInfoMsg->Handle()));
    EXPECT_EQ(L"QV-420(VHF)", fInfoMsg->qxModel->Text());
    EXPECT_EQ(L"136 - 174MHz", fInfoMsg->qxFreq->Text());
    EXPECT_EQ(L"VHF0001         ", fInfoMsg->qxSerial->Text());
    EXPECT_EQ(L"2025-03-04 05:06:07", fInfoMsg->qxRadioTime->Text());
    RECT place{};
    GetWindowRect(fInfoMsg->Handle(), &place);
    MapWindowPoints(nullptr, fMainFrm->ClientHandle(), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(20, place.left);
    EXPECT_EQ(20, place.top);

    qvtest::ClickControl(fInfoMsg->btnCancel->Handle());
    ASSERT_TRUE(qvtest::PumpUntil([] { return fInfoMsg == nullptr; }));

    const String copy = folder.File(L"copy.dat");
    SYSTEMTIME saved{};
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, copy);
        GetLocalTime(&saved);
        PressShortCut(L"A1");
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_EQ(L"QV-420 [" + copy + L"]", Caption());
    const std::string original = VhfImageFile();
    const std::string written = folder.ReadBytes(L"copy.dat");
    ASSERT_EQ(original.size(), written.size());
    EXPECT_EQ(original.substr(0, 8), written.substr(0, 8));
    EXPECT_EQ(static_cast<char>(saved.wYear % 256), written[8]);
    EXPECT_EQ(original.substr(14), written.substr(14));
}

// Save over a file the user made read-only: refused with the save error, the
// file as it was and still read-only, the changes still unsaved.
TEST_F(MainWindowTest, SaveOverAReadOnlyFileIsRefusedAndChangesNothing) {
    folder.WriteBytes(L"vhf.dat", VhfImageFile());
    const String path = folder.File(L"vhf.dat");
    Start();
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, path);
        PressShortCut(L"O1");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
    }
    ASSERT_EQ(L"QV-420 [" + path + L"]", Caption());
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    AppState->Image[kMarkOffset] = kMark;
    AppState->Modified = 1;
    DialogDriver driver;
    driver.AnswerMessageBox(IDOK);
    PressShortCut(L"S2");
    EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    EXPECT_FALSE(driver.TimedOut());
    const auto& boxes = driver.AnsweredBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(0u, boxes[0].text.find(Messages->SaveError));
    EXPECT_NE(String::npos, boxes[0].text.find(path));
    EXPECT_EQ(VhfImageFile(), folder.ReadBytes(L"vhf.dat"));
    EXPECT_NE(0u, GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(1, AppState->Modified);
    EXPECT_EQ(L"QV-420 [" + path + L"]", Caption());
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// What Exit, New and Open do with unsaved changes, by the answers given and
// how the save went.
TEST_F(MainWindowTest, UnsavedChangesAreSavedOrDroppedOnlyAsAnswered) {
    enum Command { kExit, kNew, kOpen };
    enum Save { kNoSave, kSaveDone, kDialogCancelled, kSaveFails };
    struct Case {
        Command command;
        int modified;
        int exitAnswer;  // IDYES or IDNO (Exit only)
        int saveAnswer;  // 0: not asked; IDYES, IDNO or IDCANCEL
        Save save;
        bool goesOn;   // closed, reset or the other file opened
        bool written;  // the image reached its file
    };
    const Case cases[] = {
        {kExit, 0, IDNO, 0, kNoSave, false, false},
        {kExit, 0, IDYES, 0, kNoSave, true, false},
        {kExit, 1, IDNO, 0, kNoSave, false, false},
        {kExit, 1, IDYES, IDNO, kNoSave, true, false},
        {kExit, 1, IDYES, IDCANCEL, kNoSave, false, false},
        {kExit, 1, IDYES, IDYES, kSaveDone, true, true},
        {kExit, 1, IDYES, IDYES, kDialogCancelled, false, false},
        {kExit, 1, IDYES, IDYES, kSaveFails, false, false},
        {kNew, 0, 0, 0, kNoSave, true, false},
        {kNew, 1, 0, IDNO, kNoSave, true, false},
        {kNew, 1, 0, IDCANCEL, kNoSave, false, false},
        {kNew, 1, 0, IDYES, kSaveDone, true, true},
        {kNew, 1, 0, IDYES, kDialogCancelled, false, false},
        {kNew, 1, 0, IDYES, kSaveFails, false, false},
        {kOpen, 0, 0, 0, kNoSave, true, false},
        {kOpen, 1, 0, IDNO, kNoSave, true, false},
        {kOpen, 1, 0, IDCANCEL, kNoSave, false, false},
        {kOpen, 1, 0, IDYES, kSaveDone, true, true},
        {kOpen, 1, 0, IDYES, kDialogCancelled, false, false},
        {kOpen, 1, 0, IDYES, kSaveFails, false, false},
    };
    folder.WriteBytes(L"vhf.dat", VhfImageFile());
    const String savedFile = folder.File(L"saved.dat");
    const String failingFile = folder.File(L"missing\\saved.dat");
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << row++);
        DeleteFileW(savedFile.c_str());
        Stop();
        quitPosted = false;
        Start();
        AppState->Image[kMarkOffset] = kMark;
        AppState->Modified = static_cast<Byte>(c.modified);
        if (c.save == kSaveDone) fMainFrm->FileName = savedFile;
        if (c.save == kSaveFails) fMainFrm->FileName = failingFile;
        const String fileBefore = fMainFrm->FileName;

        DialogDriver driver(kFileDialogMs);
        if (c.command == kExit) driver.AnswerMessageBox(c.exitAnswer);
        if (c.saveAnswer) driver.AnswerMessageBox(c.saveAnswer);
        if (c.save == kDialogCancelled) AnswerFileDialog(driver, String());
        if (c.save == kSaveFails) driver.AnswerMessageBox(IDOK);
        if (c.command == kOpen && c.goesOn) AnswerFileDialog(driver, folder.File(L"vhf.dat"));
        PressShortCut(c.command == kExit ? L"nExit" : c.command == kNew ? L"N1" : L"O1");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
        EXPECT_FALSE(driver.TimedOut());

        // Each question once, Yes/No for Exit and Yes/No/Cancel for saving.
        const auto& boxes = driver.AnsweredBoxes();
        size_t next = 0;
        if (c.command == kExit) {
            ASSERT_LT(next, boxes.size());
            EXPECT_EQ(Messages->ExitProgram, boxes[next].text);
            EXPECT_EQ(static_cast<UINT>(MB_YESNO), boxes[next++].flags & MB_TYPEMASK);
        }
        if (c.saveAnswer) {
            ASSERT_LT(next, boxes.size());
            EXPECT_EQ(Messages->SaveProgram, boxes[next].text);
            EXPECT_EQ(Messages->Confirmation, boxes[next].caption);
            EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL), boxes[next++].flags & MB_TYPEMASK);
        }
        if (c.save == kSaveFails) {
            ASSERT_LT(next, boxes.size());
            EXPECT_EQ(0u, boxes[next].text.find(Messages->SaveError));
            ++next;
        }
        EXPECT_EQ(next, boxes.size());

        EXPECT_EQ(c.written, folder.Exists(L"saved.dat"));
        if (c.written) {
            EXPECT_EQ(static_cast<char>(kMark), folder.ReadBytes(L"saved.dat")[kMarkOffset]);
        }
        const bool closed = quitPosted;
        EXPECT_EQ(c.command == kExit && c.goesOn, closed);
        if (c.command == kExit && c.goesOn) {
            EXPECT_TRUE(folder.Exists(L"SysInfo.Ini"));
        }
        if (c.goesOn && c.command != kExit) {
            EXPECT_EQ(c.command == kNew ? 0xFF : 0x34, AppState->Image[kMarkOffset]);
            EXPECT_EQ(0, AppState->Modified);
            EXPECT_EQ(c.command == kNew ? L"QV-420" : L"QV-420 [" + folder.File(L"vhf.dat") + L"]", Caption());
        } else {
            // Everything kept: image, unsaved flag, file name.
            EXPECT_EQ(kMark, AppState->Image[kMarkOffset]);
            EXPECT_EQ(c.written ? 0 : c.modified, AppState->Modified);
            EXPECT_EQ(fileBefore, fMainFrm->FileName);
        }
    }
}

// The menus by Alt and a letter, from the marks of the captions, in English and
// in Chinese: the menu bar and the items of its menus are drawn by the styler.
TEST_F(MainWindowTest, AltAndALetterOpenAMenuAndChooseItsItem) {
    // English shows the forms' own texts: no English.Ini is copied.
    CopyLanguageFile(L"Chinese.Ini");
    for (const char* settings : {"[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=0\r\n",
                                 "[SysInfo]\r\nLanguage=English|Chinese\r\nDefaultLanguage=1\r\n"}) {
        SCOPED_TRACE(settings);
        Stop();
        Start(settings);
        HMENU fileMenu = MenuItem(L"nFile")->Handle();
        HMENU programMenu = MenuItem(L"nProgram")->Handle();
        const ImageAndWindow before;

        // Alt+F, O: the open dialog.
        {
            std::wstring title;
            DialogDriver driver(kFileDialogMs);
            driver.Then([=] { return qvtest::PopupShowing(fileMenu) != nullptr; }, [] { qvtest::RawKey('O'); });
            driver.Then([] { return FindThreadWindow(L"#32770") != nullptr; },
                        [&] { title = qvtest::WindowText(FindThreadWindow(L"#32770")); });
            AnswerFileDialog(driver, String());
            qvtest::PressKey('F', {VK_MENU});
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_EQ(L"Open", title);
        }

        // Alt+P, R: the read dialog, closed by its Cancel.
        {
            bool shown = false;
            auto readDialog = [] { return dynamic_cast<TfReadRadio*>(fMainFrm->FindComponent(L"fReadRadio")); };
            DialogDriver driver;
            driver.Then([=] { return qvtest::PopupShowing(programMenu) != nullptr; }, [] { qvtest::RawKey('R'); });
            driver.Then([&] { return readDialog() && IsWindowVisible(readDialog()->Handle()); },
                        [&] {
                            shown = true;
                            qvtest::ClickControl(readDialog()->btnCancel->Handle());
                        });
            driver.Then([&] { return readDialog() == nullptr; }, [] {});
            qvtest::PressKey('P', {VK_MENU});
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_TRUE(shown);
        }

        // A letter no item has leaves the menu open; Esc closes it.
        {
            bool stayedOpen = false;
            DialogDriver driver;
            driver.Then([=] { return qvtest::PopupShowing(fileMenu) != nullptr; }, [] { qvtest::RawKey('Z'); });
            driver.Then([] { return GetQueueStatus(QS_INPUT) == 0; },
                        [&] {
                            stayedOpen = qvtest::PopupShowing(fileMenu) != nullptr;
                            qvtest::RawKey(VK_ESCAPE);
                            qvtest::RawKey(VK_ESCAPE);
                        });
            qvtest::PressKey('F', {VK_MENU});
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !FindThreadWindow(L"#32768"); }));
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_TRUE(stayedOpen);
        }
        before.Check();
        EXPECT_EQ(1, fMainFrm->MDIChildCount());
    }
}

// A file of a model the program does not know is refused with the image, and
// the file it came from, as they were.
TEST_F(MainWindowTest, OpeningAnotherModelsFileKeepsTheCurrentFile) {
    folder.WriteBytes(L"vhf.dat", VhfImageFile());
    std::string other = VhfImageFile();
    other.replace(1, 4, "QVMB");
    folder.WriteBytes(L"other.dat", other);
    Start();
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, folder.File(L"vhf.dat"));
        PressShortCut(L"O1");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
    }
    ASSERT_EQ(folder.File(L"vhf.dat"), fMainFrm->FileName);
    const ImageAndWindow before;
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, folder.File(L"other.dat"));
        driver.AnswerMessageBox(IDOK);
        PressShortCut(L"O1");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->ModError});
    }
    before.Check();
}

// Help without a help file says which file it looked for, once, from the menu
// (by Alt+H, H) and from the tool bar.
TEST_F(MainWindowTest, HelpWithoutItsFileNamesTheFileLookedFor) {
    Start();
    const String file = folder.Path() + L"\\KX_English.chm";
    HMENU helpMenu = MenuItem(L"nHelp")->Handle();
    for (bool byMenu : {true, false}) {
        SCOPED_TRACE(byMenu);
        DialogDriver driver;
        if (byMenu) driver.Then([=] { return qvtest::PopupShowing(helpMenu) != nullptr; }, [] { qvtest::RawKey('H'); });
        driver.AnswerMessageBox(IDOK);
        if (byMenu)
            qvtest::PressKey('H', {VK_MENU});
        else
            ClickToolButton(kCmdHelp);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_FALSE(driver.TimedOut());
        const auto& boxes = driver.AnsweredBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(Messages->Confirmation, boxes[0].caption);
        EXPECT_EQ(Messages->HelpError + L"\r\n" + file, boxes[0].text);
        EXPECT_EQ(kInfoBox, BoxKind(boxes[0]));
    }
}

// Read From Radio replaces the image as New and Open do, so it asks first:
// Cancel, or a save that does not happen, keeps the edits and reads nothing.
TEST_F(MainWindowTest, ReadAsksToSaveUnsavedEditsFirst) {
    struct Case {
        int answer;      // to the save question
        bool saveFails;  // the file cannot be written
        bool reads;      // the read dialog opens
    } cases[] = {
        {IDCANCEL, false, false},
        {IDYES, true, false},
        {IDYES, false, true},
        {IDNO, false, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << row++);
        StartWithAnEdit(c.saveFails ? folder.File(L"missing\\radio.dat") : folder.File(L"radio.dat"));
        const ImageAndWindow before;
        bool shown = false;
        auto readDialog = [] { return dynamic_cast<TfReadRadio*>(fMainFrm->FindComponent(L"fReadRadio")); };
        DialogDriver driver(kCommandWaitMs);
        driver.AnswerMessageBox(c.answer);
        if (c.saveFails) driver.AnswerMessageBox(IDOK);
        if (c.reads) {
            driver.Then([&] { return readDialog() && IsWindowVisible(readDialog()->Handle()); },
                        [&] {
                            shown = true;
                            qvtest::ClickControl(readDialog()->btnCancel->Handle());
                        });
            driver.Then([&] { return readDialog() == nullptr; }, [] {});
        }
        PressShortCut(L"R1");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kCommandWaitMs));
        EXPECT_FALSE(driver.TimedOut());
        const auto& boxes = driver.AnsweredBoxes();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(Messages->SaveProgram, boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_YESNOCANCEL), boxes[0].flags & MB_TYPEMASK);
        EXPECT_EQ(c.saveFails ? 2u : 1u, boxes.size());
        EXPECT_EQ(c.reads, shown);
        const bool saved = c.answer == IDYES && !c.saveFails;
        EXPECT_EQ(saved, folder.Exists(L"radio.dat"));
        if (saved) {
            ExpectSavedEdit(folder.ReadBytes(L"radio.dat"), before.image);
            EXPECT_EQ(0, AppState->Modified);
        } else {
            // The read dialog was cancelled, or never opened: everything as it was.
            before.Check();
        }
        EXPECT_EQ(before.image, AppState->Image);
    }
}

TEST_F(MainWindowTest, SaveWithoutNameAsksOneAndACancelledSaveAsLeavesNone) {
    Start();
    AppState->Modified = 1;
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, String());
        PressShortCut(L"S2");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
    }
    EXPECT_EQ(L"", fMainFrm->FileName);
    EXPECT_EQ(1, AppState->Modified);
    const String path = folder.File(L"named.dat");
    {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, path);
        PressShortCut(L"S2");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs));
    }
    EXPECT_EQ(path, fMainFrm->FileName);
    EXPECT_EQ(0, AppState->Modified);
    EXPECT_EQ(L"QV-420 [" + path + L"]", Caption());
    // Save As leaves the file first: a cancelled dialog leaves the image without
    // one and its changes unsaved, so Save asks for a name again.
    AppState->Modified = 1;
    for (const wchar_t* command : {L"A1", L"S2"}) {
        DialogDriver driver(kFileDialogMs);
        AnswerFileDialog(driver, String());
        PressShortCut(command);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kFileDialogMs)) << ToUtf8(command);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(L"", fMainFrm->FileName);
        EXPECT_EQ(L"QV-420", Caption());
        EXPECT_EQ(1, AppState->Modified);
    }
}

TEST_F(MainWindowTest, RadioInformationFromTheTreeOpensOneWindowRestoredWhenMinimised) {
    Start();
    // The serial number as the radio holds it: letters and digits shown, other bytes as spaces.
    const char serial[] = "Z9az@[A0`{\xFF/:";
    std::copy_n(serial, 13, &AppState->Image[kSerialOffset]);
    TTreeNode* info = fMainFrm->qxZN7341->Items()->GetFirstNode()->Item(0);
    DoubleClickNode(info);
    ASSERT_TRUE(qvtest::PumpUntil([] { return fInfoMsg != nullptr && IsWindowVisible(fInfoMsg->Handle()); }));
    TfInfoMsg* first = fInfoMsg;
    EXPECT_EQ(2, fMainFrm->MDIChildCount());
    EXPECT_EQ(L"QV-420(UHF)", first->qxModel->Text());
    EXPECT_EQ(L"450 - 470MHz", first->qxFreq->Text());
    EXPECT_EQ(L"Z9AZ  A0        ", first->qxSerial->Text());  // the field shows capitals
    EXPECT_EQ(2, first->qxSerial->Tag());

    first->SetWindowState(wsMinimized);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsIconic(first->Handle()) != FALSE; }));
    DoubleClickNode(info);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !IsIconic(first->Handle()); }));
    EXPECT_EQ(first, fInfoMsg);
    EXPECT_EQ(2, fMainFrm->MDIChildCount());

    // The menu reaches the same window.
    ASSERT_TRUE(Choose(L"RI0"));
    EXPECT_EQ(first, fInfoMsg);
    EXPECT_EQ(2, fMainFrm->MDIChildCount());

    // Its Close button frees it and clears the reference.
    qvtest::ClickControl(first->btnCancel->Handle());
    EXPECT_TRUE(qvtest::PumpUntil([] { return fInfoMsg == nullptr; }));
    EXPECT_EQ(1, fMainFrm->MDIChildCount());
}

TEST_F(MainWindowTest, ADoubleClickOffTheSelectedNodeDoesNothing) {
    Start();
    TqxTreeView* tree = fMainFrm->qxZN7341;
    TTreeNode* root = tree->Items()->GetFirstNode();
    TTreeNode* info = root->Item(0);
    // Beside the label: the row's node, which the click does not select.
    HWND inner = tree->InnerTreeView()->Handle();
    const TRect r = info->DisplayRect(true);
    RECT client{};
    GetClientRect(inner, &client);
    const int x = (r.Right + client.right) / 2;
    const int y = (r.Top + r.Bottom) / 2;
    ASSERT_EQ(info, tree->NodeAtPoint(x, y));
    qvtest::DoubleClickAt(inner, x, y);
    qvtest::PumpPending();
    EXPECT_EQ(root, tree->GetSelectedNode());
    EXPECT_EQ(nullptr, fInfoMsg);

    // Below the last node there is none.
    qvtest::DoubleClickAt(inner, 10, client.bottom - 3);
    qvtest::PumpPending();
    EXPECT_EQ(nullptr, fInfoMsg);
    EXPECT_EQ(1, fMainFrm->MDIChildCount());
}

// A plain MDI child beside the radio information window, counting its closes.
class CountedChild : public TForm {
public:
    explicit CountedChild(TComponent* AOwner) : TForm(AOwner) {
        SetFormStyle(fsMDIChild);
        OnClose = TCloseEvent(this, &CountedChild::Closing);
    }
    void Closing(TObject*, TCloseAction& Action) {
        ++closes;
        Action = caFree;
    }
    static int closes;
};
int CountedChild::closes = 0;

TEST_F(MainWindowTest, CloseAllClosesEachChildOnce) {
    Start();
    ASSERT_TRUE(Choose(L"RI0"));
    ASSERT_NE(nullptr, fInfoMsg);
    CountedChild::closes = 0;
    auto* other = new CountedChild(fMainFrm);
    other->Show();
    ASSERT_EQ(3, fMainFrm->MDIChildCount());
    fMainFrm->RunCommand(kCmdCloseAll);
    EXPECT_TRUE(qvtest::PumpUntil([] { return fMainFrm->MDIChildCount() == 0; }));
    EXPECT_EQ(1, CountedChild::closes);
    EXPECT_EQ(nullptr, fInfoMsg);
    EXPECT_EQ(nullptr, fChInfo);

    // The same for the rebuild after New.
    ASSERT_TRUE(Choose(L"RI0"));
    other = new CountedChild(fMainFrm);
    other->Show();
    fMainFrm->CloseAllChildren();
    // The channel table goes at once, so that a new one can open now.
    EXPECT_EQ(nullptr, fChInfo);
    EXPECT_TRUE(qvtest::PumpUntil([] { return fMainFrm->MDIChildCount() == 0; }));
    EXPECT_EQ(2, CountedChild::closes);
    EXPECT_EQ(nullptr, fInfoMsg);
}

}  // namespace

namespace {

// Against a radio peer on a pseudo-terminal that is COMn (n from 10 up, probed
// under the device name "\\.\COMn").
class SerialMainWindowTest : public MainWindowTest {};

// A whole read at 2400 baud takes about 5 s.
constexpr DWORD kReadWaitMs = 4 * qvtest::kDefaultWaitMs;

// A completed read, on the main window: the image has no file any more, the
// status bar shows the model and band read, and only a fresh channel table,
// showing what was read, is open.
TEST_F(SerialMainWindowTest, ACompletedReadShowsTheRadioImageWithoutAFile) {
    const int n = qvtest::TestComPort();
    std::array<uint8_t, kRadioSize> memory{};
    memory.fill(0xFF);
    for (int a = kFunctionOffset - kRadioOffset; a < kFunctionOffset - kRadioOffset + kFunctionCount; ++a)
        memory[a] = 0;
    const uint8_t rx[] = {0x00, 0x25, 0x11, 0x15};  // 151.125 MHz
    std::copy(std::begin(rx), std::end(rx), memory.begin() + (ChannelOffset(1) - kRadioOffset));
    memory[kBandCodeOffset - kRadioOffset] = 240;  // "150 - 174MHz", of the VHF model
    RadioPeer::Command("reset band=f0 mem=" + RadioPeer::Hex(memory.data(), memory.size()));
    Start(std::string(kEnglishStart) + "Com=COM" + std::to_string(n) + "\r\n");
    fMainFrm->FileName = folder.File(L"radio.dat");
    fMainFrm->UpdateStatusBar();
    ASSERT_TRUE(Choose(L"RI0"));
    ASSERT_EQ(2, fMainFrm->MDIChildCount());

    auto readDialog = [] { return dynamic_cast<TfReadRadio*>(fMainFrm->FindComponent(L"fReadRadio")); };
    DialogDriver driver(kReadWaitMs);
    driver.Then(
        [&] { return readDialog() && IsWindowVisible(readDialog()->Handle()) && readDialog()->btnOk->Enabled(); },
        [&] { qvtest::ClickControl(readDialog()->btnOk->Handle()); });
    driver.AnswerMessageBox(IDOK);
    PressShortCut(L"R1");
    EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && readDialog() == nullptr; }, kReadWaitMs));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->ReadOk});

    EXPECT_EQ(L"", fMainFrm->FileName);
    EXPECT_EQ(L"QV-420", Caption());
    EXPECT_EQ(L"QV-420(VHF)", PanelText(4));
    EXPECT_EQ(L"150 - 174MHz", PanelText(5));
    EXPECT_EQ(1, AppState->Modified);
    EXPECT_EQ(nullptr, fInfoMsg);
    EXPECT_EQ(1, fMainFrm->MDIChildCount());
    ASSERT_NE(nullptr, fChInfo);
    EXPECT_EQ(L"151.12500", fChInfo->gvData->CellAt(kColRx, 2).ForeText);
}

TEST_F(SerialMainWindowTest, SettingsPortShowsWhenItOpens) {
    const int n = qvtest::TestComPort();
    std::unique_ptr<TStringList> ports(new TStringList);
    EnumerateComPorts(ports.get());
    const String name = L"COM" + std::to_wstring(n);
    EXPECT_GE(ports->IndexOf(name), 0);
    Start(std::string(kEnglishStart) + "Com=com" + std::to_string(n) + "\r\n");
    EXPECT_EQ(name, AppState->PortName);
    EXPECT_EQ(L"Port: " + name, PanelText(3));
}

// The main window is the program's one entry in the task bar: no window owns
// it (the platform gives an owned window no button) and it is no tool window.
// Its modal windows (a form, the file dialog, a message box) are owned by it,
// the message box also when it shows while another program is in front.
TEST_F(MainWindowTest, NoWindowOwnsTheMainWindowAndItOwnsItsModalWindows) {
    Start();
    const HWND main = fMainFrm->Handle();
    EXPECT_EQ(nullptr, GetWindow(main, GW_OWNER));
    EXPECT_EQ(0, GetWindowLongW(main, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    struct Case {
        const char* name;
        const wchar_t* className;
        std::function<void()> show;
        std::function<void(DialogDriver&)> answer;
    };
    const Case cases[] = {
        {"about window", L"TfFrmAbout", [] { fMainFrm->RunCommand(kCmdAbout); },
         [](DialogDriver& driver) {
             driver.Then([] { return FindThreadWindow(L"TfFrmAbout") != nullptr; },
                         [] { PostMessageW(FindThreadWindow(L"TfFrmAbout"), WM_CLOSE, 0, 0); });
         }},
        {"open dialog", L"#32770", [] { fMainFrm->RunCommand(kCmdOpen); },
         [](DialogDriver& driver) { AnswerFileDialog(driver, L""); }},
        {"message box in the background", L"#32770",
         [] {
             qvtest::OtherThreadInFront other;
             ShowMessageText(L"Caption", L"Text", kInfoBox);
         },
         [](DialogDriver& driver) { driver.AnswerMessageBox(IDOK); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = nullptr;
        DialogDriver driver(kFileDialogMs);
        driver.Then(
            [&] {
                HWND window = FindThreadWindow(c.className);
                if (window) owner = GetWindow(window, GW_OWNER);
                return window != nullptr;
            },
            [] {});
        c.answer(driver);
        c.show();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(main, owner);
        ASSERT_TRUE(qvtest::ShowInFront(main));
    }
}

}  // namespace
