// The password window and the test-frequency, embedded-message and about
// dialogs, reached through their commands on the running main window.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include "app/small_windows.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/checkradio/check_box.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/std_controls.h"
#include "grid/cell_grid.h"

#include <vector>

namespace {

using qvtest::DialogDriver;

// Only hands the item's command to the main window. Tests that use a DialogDriver queue its steps
// first, then pump messages until the window or the driver is ready.
void RunSmallWindowCommand(const wchar_t* item) {
    qvtest::PostMenuCommand(fMainFrm->Handle(), MenuItem(item)->Command());
}

// Widens each byte to one character without stopping at a zero or trimming, so padding shows in
// the result. The caller keeps offset + count inside the image.
String ImageText(int offset, int count) {
    String text;
    for (int i = 0; i < count; ++i) text += static_cast<WideChar>(AppState->Image[offset + i]);
    return text;
}

class SmallWindowsTest : public MainWindowTest {};

TEST_F(SmallWindowsTest, PasswordIsStoredSpacePaddedAndShownPrintable) {
    Start();
    // A mark in the first byte, so that a write to the new password while it is switched off would
    // show.
    AppState->Image[kNewPasswordOffset] = 'Z';
    RunSmallWindowCommand(L"P0");
    // The pointer is tested before its handle because the window exists only after the command has
    // run. No DialogDriver is needed: the test body works this window directly while it is open.
    ASSERT_TRUE(qvtest::PumpUntil([] { return fPassWord && IsWindowVisible(fPassWord->Handle()); }));
    EXPECT_FALSE(fPassWord->qxnPasd->Enabled());
    EXPECT_EQ(2, fPassWord->qxoPasd->Tag());
    qvtest::ClickControl(fPassWord->qxoPasd->Handle());
    qvtest::TypeText(L"ab#c");
    // Four typed characters are filled up with four spaces to eight bytes. The '#' is stored as
    // typed; only the display replaces it.
    ASSERT_TRUE(qvtest::PumpUntil([] { return ImageText(kPasswordOffset, 8) == L"ab#c    "; }));
    // The new password is off: its bytes are never written.
    EXPECT_EQ('Z', AppState->Image[kNewPasswordOffset]);
    EXPECT_EQ(0xFF, AppState->Image[kNewPasswordOffset + 1]);
    // Typing a password changes the image but does not count as a modification.
    EXPECT_EQ(0, AppState->Modified);
    // Fills the edit again from the image: '#' comes back as a space and the four padding spaces
    // are dropped, so "ab#c    " reads "ab c".
    fPassWord->ShowPasswords();
    EXPECT_EQ(L"ab c", fPassWord->qxoPasd->Text());

    // Switched on, the new password is editable and stored.
    qvtest::ClickControl(fPassWord->cbNps->Handle());
    // The edit takes no typing until the check box's click has enabled it.
    ASSERT_TRUE(qvtest::PumpUntil([] { return fPassWord->qxnPasd->Enabled(); }));
    EXPECT_EQ(1, AppState->NewPasswordOn);
    qvtest::ClickControl(fPassWord->qxnPasd->Handle());
    qvtest::TypeText(L"9");
    // Waits on the second byte, which was 0xFF until now: a space there shows that the padding
    // after '9' was written too.
    ASSERT_TRUE(qvtest::PumpUntil([] { return AppState->Image[kNewPasswordOffset + 1] == ' '; }));
    EXPECT_EQ('9', AppState->Image[kNewPasswordOffset]);

    qvtest::ClickControl(fPassWord->btnCancel->Handle());
    EXPECT_TRUE(qvtest::PumpUntil([] { return fPassWord == nullptr; }));
}

// An opened file's header takes the password's place: 'P', the model code and
// the band bytes, shown as characters where they are letters or digits.
TEST_F(SmallWindowsTest, PasswordShowsTheHeaderOfTheFileOpened) {
    Start();
    std::string bytes = VhfImageFile();
    // Three bytes replace three, so the file keeps its length and the bytes behind them their
    // places.
    bytes.replace(5, 3, "\x35\x03\x70");  // 350 - 370 MHz
    folder.WriteBytes(L"band.dat", bytes);
    ASSERT_TRUE(OpenImageFile(folder.File(L"band.dat")));
    RunSmallWindowCommand(L"P0");
    ASSERT_TRUE(qvtest::PumpUntil([] { return fPassWord && IsWindowVisible(fPassWord->Handle()); }));
    // The replaced bytes are the last three characters: 0x35 shows as '5', 0x03 as a space and
    // 0x70 as 'p'.
    EXPECT_EQ(L"PQVMA5 p", fPassWord->qxoPasd->Text());
    EXPECT_EQ(0, AppState->Modified);
}

// The grid's own titles and channel numbers are no typed frequencies: the
// window opens without a message.
TEST_F(SmallWindowsTest, TestFrequencyOutsideTheModelThenTheMismatchOnClosing) {
    Start();
    // A copy from before the dialog opens, compared with the image at the end.
    const TRadioImage image = AppState->Image;
    std::vector<String> shown;
    String cell;
    DialogDriver driver;
    // The steps run in the order queued: type a frequency, answer the range message, read the cell
    // and press OK, answer the mismatch message.
    driver.Then([] { return Showing<TfTestFrequency>(L"fTestFrequency") != nullptr; },
                [&] {
                    TCellGrid* grid = Showing<TfTestFrequency>(L"fTestFrequency")->gvData;
                    // Row 1 holds the titles and channel n stands in row n + 1, so rows 2 and 17
                    // give channels 1 and 16.
                    for (Integer row : {1, 2, 17}) shown.push_back(grid->CellAt(1, row).ForeText);
                    const TRect r = grid->CellRect(2, 3);
                    qvtest::ClickAt(grid->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
                    qvtest::TypeText(L"700");
                    qvtest::PressKey(VK_RETURN);
                });
    driver.AnswerMessageBox(IDOK);
    // The same condition as in the first step; the box answered in between makes this one read the
    // corrected cell.
    driver.Then([] { return Showing<TfTestFrequency>(L"fTestFrequency") != nullptr; },
                [&] {
                    TfTestFrequency* dialog = Showing<TfTestFrequency>(L"fTestFrequency");
                    cell = dialog->gvData->CellAt(2, 3).ForeText;
                    qvtest::ClickControl(dialog->btnOk->Handle());
                });
    driver.AnswerMessageBox(IDOK);
    RunSmallWindowCommand(L"E10");
    // The last answer only lets the dialog close, so its disappearance is awaited as well.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Showing<TfTestFrequency>(L"fTestFrequency"); }));
    EXPECT_EQ((std::vector<String>{L"信道", L"1", L"16"}), shown);
    // Must stop the test on failure, as both entries are indexed below.
    ASSERT_EQ(2u, driver.AnsweredBoxes().size());
    EXPECT_EQ(Messages->ErrRange, driver.AnsweredBoxes()[0].text);
    // Outside the model: the band's upper limit, kept to five decimals.
    EXPECT_EQ(L"470.00000", cell);
    EXPECT_EQ(Messages->Confirmation, driver.AnsweredBoxes()[1].caption);
    // The #10#13 is expected as six plain characters, not as a line break.
    EXPECT_EQ(L"Test Frequency mismatch.#10#13Execute read data from radio or write to radio.",
              driver.AnsweredBoxes()[1].text);
    // Typed frequencies are kept nowhere.
    EXPECT_EQ(image, AppState->Image);
    EXPECT_EQ(0, AppState->Modified);
}

TEST_F(SmallWindowsTest, EmbeddedMessageTakesOnlyLettersDigitsAndSpaces) {
    Start();
    String typed;
    DialogDriver driver;
    driver.Then([] { return Showing<TfEmbeddedMessage>(L"fEmbeddedMessage") != nullptr; },
                [&] {
                    TfEmbeddedMessage* dialog = Showing<TfEmbeddedMessage>(L"fEmbeddedMessage");
                    qvtest::ClickControl(dialog->edEMA->Handle());
                    qvtest::TypeText(L"A-b 9é_z");
                    typed = dialog->edEMA->Text();
                    qvtest::ClickControl(dialog->btnCancel->Handle());
                });
    RunSmallWindowCommand(L"E11");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    // The '-', 'é' and '_' are dropped and the rest keeps its order; an accented letter does not
    // count as a letter here.
    EXPECT_EQ(L"Ab 9z", typed);
}

TEST_F(SmallWindowsTest, AboutShowsTheLanguageFileTextsAndClosesOnAClick) {
    // Copied before Start, so that the file is in place when the program comes up with the
    // language chosen in the settings.
    CopyLanguageFile(L"English.Ini");
    Start("[SysInfo]\r\nDefaultLanguage=1\r\n");
    String label1, memo, caption;
    DialogDriver driver;
    driver.Then([] { return Showing<TfFrmAbout>(L"fFrmAbout") != nullptr; },
                [&] {
                    TfFrmAbout* dialog = Showing<TfFrmAbout>(L"fFrmAbout");
                    // The texts are copied out before the click, which closes the dialog.
                    label1 = dialog->Label1->Caption();
                    memo = dialog->Memo1->Lines()->Text();
                    caption = dialog->Caption();
                    qvtest::ClickAt(dialog->Handle(), dialog->ClientWidth() - 4, 4);
                });
    RunSmallWindowCommand(L"nAbout");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Showing<TfFrmAbout>(L"fFrmAbout"); }));
    EXPECT_EQ(L"QV-420 Programming Software", label1);
    // Text() ends each line with CR LF, the last one included, and the empty line is a bare CR LF.
    EXPECT_EQ(L"QV-420 Programming Software\r\nVersion 1.0\r\n\r\nAll rights reserved.\r\n", memo);
    EXPECT_EQ(L"QV-420", caption);
}

}  // namespace
