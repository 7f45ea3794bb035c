// The main window as the program starts it (data module, then the main window
// as the application's main form), and the verbs its tests drive it with:
// menus, shortcuts and file dialogs answered by the dialog driver.
#pragma once

#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/language.h"
#include "app/main_data.h"
#include "app/main_frame.h"
#include "app/model_tables.h"
#include "app/program_start.h"
#include "app/settings.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/colors.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

class TCellGrid;
class TFont;
class TMenuItem;
class TTreeNode;
class TqxComboBox;

using qvtest::kFileDialogMs;

// A command that shows a dialog and several message boxes in turn (the model
// dialog, two questions and a failed save's message): on a loaded machine
// making each window takes a good part of a second.
constexpr DWORD kCommandWaitMs = 4 * qvtest::kDefaultWaitMs;

// Marks the image so that a reset or a file opened over it shows.
constexpr int kMarkOffset = 40;
constexpr Byte kMark = 0x12;

// Set when closing the main form posted the quit message.
extern bool quitPosted;

// The application's loop, one message at a time, taking the quit message that
// closing the main form posts before the application sees it (the test's loop
// must go on, and later modal loops must not find the application ended).
void PumpProgram();

// Answers the next file dialog with `path`, or cancels it when `path` is empty;
// the step after waits until the dialog is gone.
void AnswerFileDialog(qvtest::DialogDriver& driver, const String& path);

// Status bar panel `index` and the main window's caption.
String PanelText(int index);
String Caption();

TMenuItem* MenuItem(const wchar_t* name);
// The item of the main menu with caption `item` (as the menu shows it, without
// accelerator marks) in the menu with caption `menu`, or nullptr.
TMenuItem* ShownMenuItem(const String& menu, const String& item);

// Chooses a menu item with clicks, as the user does. A command that opens a
// modal loop (a dialog, a message box, the preview) is answered by a dialog
// driver made before: it takes over once the menu's own driver is done.
bool Choose(const wchar_t* name);
bool Choose(TMenuItem* item);

// Presses the shortcut of a menu item (Ctrl and a letter), as the user does.
void PressShortCut(const wchar_t* name);

// Clicks the tool bar's button of that command.
void ClickToolButton(Integer command);

// Types a receive frequency into channel 1's cell of the channel table, as the
// user does.
void TypeChannelOneFrequency(const std::wstring& mhz, bool bringToFront = true);

// The receive frequency StartWithAnEdit types into channel 1, and the bytes
// the image then holds for it.
constexpr const wchar_t* kEditedFrequency = L"451.125";
constexpr char kEditedFrequencyBytes[] = "\x00\x25\x11\x45";

// Checks that a saved file holds `image` of the UHF model, band 450 - 470 MHz,
// with the edit StartWithAnEdit made: byte for byte but for the time of the save.
void ExpectSavedEdit(const std::string& written, const TRadioImage& image);

// What the user sees of the image, its model and the main window, taken now,
// to check that a command changed none of it.
struct ImageAndWindow {
    String model = AppState->ModelName;
    String band = AppState->BandText;
    double bandLow = AppState->BandLow;
    double bandHigh = AppState->BandHigh;
    double modelLower = AppState->ModelLower;
    double modelUpper = AppState->ModelUpper;
    TRadioImage image = AppState->Image;
    Byte modified = AppState->Modified;
    String fileName = fMainFrm->FileName;
    String caption = Caption();
    String modelPanel = PanelText(4);
    String bandPanel = PanelText(5);

    void Check() const;
};

// Double-clicks the middle of a node's label in the command tree.
void DoubleClickNode(TTreeNode* node);

// Clicks the part of a window's frame that answers `hit` to WM_NCHITTEST
// (HTCAPTION, HTMINBUTTON, HTLEFT...), at a point no other window covers: on
// the middle row of its caption, else on the middle column of its left edge.
void ClickFramePart(HWND window, LRESULT hit);

// A click at a window's client point, and a double click on the middle of a
// grid's cell, as raw input: for windows in a modal loop of their own (the
// tone picker's).
void RawClick(HWND window, int x, int y);
void RawDoubleClickCell(TCellGrid* grid, Integer col, Integer row);

// Chooses item `text` of a fixed list as the user does: a click drops the list
// down, the arrow keys move to the item and Enter takes it.
void ChooseListItem(TqxComboBox* list, const String& text);

// How a character draws in a font through the font link list, as labels draw
// it: its pixels, black on white, kDrawnCharacterSide wide and high.
constexpr Integer kDrawnCharacterSide = 40;
std::vector<TColor> DrawnCharacter(TFont* font, wchar_t character);

// A radio image file of the VHF model, band "136 - 174MHz", with sane
// function settings and a recognisable serial number.
std::string VhfImageFile();

// The main frame's dialog of that name while it shows.
template <class Dialog>
Dialog* Showing(const wchar_t* name) {
    auto* dialog = dynamic_cast<Dialog*>(fMainFrm->FindComponent(name));
    return dialog && dialog->HandleAllocated() && IsWindowVisible(dialog->Handle()) ? dialog : nullptr;
}

// Settings of a start in English, the language of the forms' own texts; ""
// starts as the very first start does, without a settings file, in Chinese.
constexpr const char kEnglishStart[] = "[SysInfo]\r\nDefaultLanguage=1\r\n";
// Settings of a start in Chinese chosen from a list that names English first.
constexpr const char kChineseStart[] =
    "\xEF\xBB\xBF[SysInfo]\r\nLanguage=English|Chinese\r\nChinese=英文|中文\r\nDefaultLanguage=1\r\n";

class MainWindowTest : public testing::Test {
protected:
    // The test's folder holds the shipped language files, as the program's does.
    MainWindowTest() {
        quitPosted = false;
        for (const wchar_t* file : {L"English.Ini", L"Chinese.Ini"}) CopyLanguageFile(file);
    }
    ~MainWindowTest() override { Stop(); }

    // Starts the program's forms; the settings and language files are those of
    // the test's folder, read as the data module reads them, and the main form
    // is shown as the application's loop shows it.
    void Start(const std::string& settings = kEnglishStart) {
        if (!settings.empty()) folder.WriteBytes(L"SysInfo.Ini", settings);
        CreateProgramForms();
        ASSERT_EQ(fMainFrm, Application->MainForm());
        AppState->AppDir = folder.Path() + L"\\";
        LoadSettings();
        LoadMessages(AppState->LanguageName);
        fMainFrm->Show();
        ASSERT_TRUE(qvtest::ShowInFront(fMainFrm->Handle()));
        ASSERT_TRUE(qvtest::PumpUntil([] { return Caption() == L"QV-420"; }));
    }

    void Stop() {
        delete fMainFrm;
        delete fMaindb;
        qvtest::PumpPending();
        delete Messages;
        delete BandTable;
        delete AppState;
        delete ModelTable;
        Messages = nullptr;
        BandTable = nullptr;
        AppState = nullptr;
        ModelTable = nullptr;
    }

    // Starts the program afresh, in English or Chinese.
    void Restart(bool chinese) {
        Stop();
        quitPosted = false;
        Start(chinese ? kChineseStart : kEnglishStart);
    }

    // Starts the program afresh with `file` as the image's file (not there
    // yet), then types kEditedFrequency into channel 1: an edit not saved.
    void StartWithAnEdit(const String& file, const std::string& settings = kEnglishStart) {
        Stop();
        Start(settings);
        DeleteFileW(file.c_str());
        fMainFrm->FileName = file;
        fMainFrm->UpdateStatusBar();
        TypeChannelOneFrequency(kEditedFrequency);
        ASSERT_EQ(1, AppState->Modified);
    }

    // A shipped language file copied from beside the test program.
    void CopyLanguageFile(const String& name) {
        const String from = ExtractFilePath(Application->ExeName()) + name;
        ASSERT_TRUE(CopyFileW(from.c_str(), folder.File(name).c_str(), FALSE)) << "no " << name.size();
    }

    qvtest::ScopedMessagePump pump{&PumpProgram};
    qvtest::TempFolder folder;
};
