// Dialogs answered by messages to their windows: message boxes, the input
// box, the open and save dialogs with a file name typed in.
#include "framework/vcl/dialogs.h"

#include <dlgs.h>

#include <filesystem>

#include "framework/rtl/handles.h"
#include "tests/framework/vcl/window_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/screen_forms.h"
#include "tests/support/temp_folder.h"

using qvtest::DialogDriver;
using qvtest::FindThreadWindow;
using qvtest::WindowText;

// Each case builds its own driver, so the box recorded in one pass cannot be counted in the next.
TEST_F(WindowTest, MessageDlgReturnsThePressedButtonsResult) {
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const wchar_t* caption;
        int press;
        UINT shown;  // the buttons the box shows, as MessageBox's MB_ flag
        int result;
    };
    // The error case asks for Abort and Ignore only. MessageBox has no such pair, so the expected
    // box is the Abort, Retry, Ignore one. An empty button set is expected to show a plain OK box.
    const Case cases[] = {
        {mtConfirmation, {mbYes, mbNo}, L"Confirmation", IDNO, MB_YESNO, mrNo},
        {mtConfirmation, {mbYes, mbNo}, L"Confirmation", IDYES, MB_YESNO, mrYes},
        {mtWarning, {mbYes, mbNo, mbCancel}, L"Warning", IDCANCEL, MB_YESNOCANCEL, mrCancel},
        {mtError, {mbAbort, mbIgnore}, L"Error", IDIGNORE, MB_ABORTRETRYIGNORE, mrIgnore},
        {mtInformation, {}, L"Information", IDOK, MB_OK, mrOk},
    };
    for (const Case& c : cases) {
        DialogDriver driver;
        // The answer is arranged first because MessageDlg does not return until its box is closed.
        driver.AnswerMessageBox(c.press);
        EXPECT_EQ(c.result, MessageDlg(L"Save the changes?", c.type, c.buttons, 0)) << c.caption;
        EXPECT_FALSE(driver.TimedOut());
        // An assertion that stops the test, since the checks below index the first answered box.
        ASSERT_EQ(1u, driver.AnsweredBoxes().size()) << c.caption;
        EXPECT_EQ(c.caption, driver.AnsweredBoxes()[0].caption);
        // The mask keeps only the button layout and drops the icon and default button bits:
        // MB_YESNO with a question icon is 0x24, which masks to 0x04.
        EXPECT_EQ(c.shown, driver.AnsweredBoxes()[0].flags & MB_TYPEMASK) << c.caption;
    }
    // Buttons the box cannot show are refused before anything is shown.
    EXPECT_THROW(MessageDlg(L"Replace?", mtConfirmation, TMsgDlgButtons{mbYes, mbYesToAll}, 0), EInvalidOperation);
}

TEST_F(WindowTest, ShowMessageIsCaptionedWithTheTitle) {
    const String savedTitle = Application->Title();
    Application->SetTitle(L"QV-420");
    DialogDriver driver;
    driver.AnswerMessageBox(IDOK);
    ShowMessage(L"Done");
    // The title belongs to the one Application object, so it is put back before the checks, where
    // a failed assertion would leave the test early.
    Application->SetTitle(savedTitle);
    EXPECT_FALSE(driver.TimedOut());
    ASSERT_EQ(1u, driver.AnsweredBoxes().size());
    EXPECT_EQ(L"QV-420", driver.AnsweredBoxes()[0].caption);
}

// The same text is typed in both passes and only the button differs, so a changed value can come
// only from accepting.
TEST_F(WindowTest, InputQueryTakesTheTypedTextOnlyWhenAccepted) {
    for (int press : {IDOK, IDCANCEL}) {
        std::wstring shownFirst;
        // Gives false while the box or its edit is not there yet, and true once the button has
        // been pressed.
        DialogDriver driver([&] {
            HWND box = FindThreadWindow(L"#32770");
            // Class #32770 is shared by all standard dialogs, so the caption has to match too.
            if (!box || WindowText(box) != L"Channel") return false;
            HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
            if (!edit) return false;
            // Read before the new text is written, to show that the box opened with the caller's
            // value.
            shownFirst = WindowText(edit);
            // SendMessage returns only after the edit has handled the text, so the button press
            // below finds it in place.
            SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"433.05000"));
            qvtest::PressDialogButton(box, press);
            return true;
        });
        String value = L"430.00000";
        const bool accepted = InputQuery(L"Channel", L"Frequency:", value);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(L"430.00000", shownFirst);
        EXPECT_EQ(press == IDOK, accepted);
        EXPECT_EQ(press == IDOK ? L"433.05000" : L"430.00000", value);
    }
    // InputBox returns a string and no accepted flag, so cancelling is seen by getting the
    // default, 12, back.
    DialogDriver cancel([] {
        HWND box = FindThreadWindow(L"#32770");
        if (box) qvtest::PressDialogButton(box, IDCANCEL);
        return box != nullptr;
    });
    EXPECT_EQ(L"12", InputBox(L"Channel", L"Number:", L"12"));
}

TEST_F(WindowTest, FileDialogsTakeATypedNameWithTheDefaultExtension) {
    // The process's first file dialog loads the shell's folder views: on a busy
    // machine that alone has taken more than the usual wait.
    constexpr DWORD kFileDialogWaitMs = 30000;
    const qvtest::TempFolder temp;
    const std::filesystem::path folder(temp.Path().c_str());
    {
        // The first case opens this file with ofFileMustExist, so it has to exist. Share mode 0
        // shuts out other opens while the handle is held, so the inner block ends before a dialog
        // runs.
        const TKernelHandle file(
            CreateFileW((folder / L"radio.dat").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    }
    struct Case {
        bool save;
        const wchar_t* typed;
        int press;
        const wchar_t* expected;  // nullptr: cancelled
    };
    const Case cases[] = {
        {false, L"radio.dat", IDOK, L"radio.dat"},
        {true, L"backup", IDOK, L"backup.dat"},  // the default extension added
        {false, L"radio.dat", IDCANCEL, nullptr},
    };
    for (const Case& c : cases) {
        // The save dialog is handled through the open dialog's type, so both kinds share the setup
        // and checks below.
        std::unique_ptr<TOpenDialog> dialog(c.save ? new TSaveDialog(nullptr) : new TOpenDialog(nullptr));
        dialog->SetFilter(L"Data File(*.dat)|*.dat");
        // The extension is set with its wildcard, yet typing backup must give backup.dat, without
        // the asterisk.
        dialog->SetDefaultExt(L"*.dat");
        dialog->SetInitialDir(folder.wstring());
        // A marker name: the cancelled case expects to find it unchanged.
        dialog->SetFileName(L"before");
        dialog->SetOptions(dialog->Options() + ofNoChangeDir);
        // Left off for saving, because backup.dat does not exist when it is typed.
        if (!c.save) dialog->SetOptions(dialog->Options() + ofFileMustExist);
        DialogDriver driver(
            [&] {
                HWND box = FindThreadWindow(L"#32770");
                if (!box) return false;
                // The file name field is a combo box (cmb13) in some dialog layouts and a plain
                // edit (edt1) in others, so both are tried before reporting that the dialog is not
                // ready.
                HWND name = GetDlgItem(box, cmb13);
                if (!name) name = GetDlgItem(box, edt1);
                if (!name) return false;
                SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed));
                qvtest::PressDialogButton(box, c.press);
                return true;
            },
            kFileDialogWaitMs);
        const bool accepted = dialog->Execute();
        EXPECT_FALSE(driver.TimedOut()) << c.typed;
        EXPECT_EQ(c.expected != nullptr, accepted) << c.typed;
        if (c.expected) {
            // Compares the folders themselves and not their spelling, so a short and a long form
            // of one path still match.
            EXPECT_TRUE(std::filesystem::equivalent(folder, std::filesystem::path(dialog->FileName()).parent_path()));
            EXPECT_EQ(c.expected, std::filesystem::path(dialog->FileName()).filename().wstring());
            EXPECT_EQ(1, dialog->Files()->Count());
            // Filter indexes count from 1, and the dialog has a single filter.
            EXPECT_EQ(1, dialog->FilterIndex());
        } else {
            EXPECT_EQ(L"before", dialog->FileName());
        }
    }
}
