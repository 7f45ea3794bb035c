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

namespace {

using qvtest::DialogDriver;

template <class Dialog>
Dialog* Showing(const wchar_t* name) {
    auto* dialog = dynamic_cast<Dialog*>(fMainFrm->FindComponent(name));
    return dialog && dialog->HandleAllocated() && IsWindowVisible(dialog->Handle()) ? dialog : nullptr;
}

void RunMenuCommand(const wchar_t* item) { qvtest::PostMenuCommand(fMainFrm->Handle(), MenuItem(item)->Command()); }

String ImageText(int offset, int count) {
    String text;
    for (int i = 0; i < count; ++i) text += static_cast<WideChar>(AppState->Image[offset + i]);
    return text;
}

class SmallWindowsTest : public MainWindowTest {};

TEST_F(SmallWindowsTest, PasswordIsStoredSpacePaddedAndShownPrintable) {
    Start();
    AppState->Image[kNewPasswordOffset] = 'Z';
    RunMenuCommand(L"P0");
    ASSERT_TRUE(qvtest::PumpUntil([] { return fPassWord && IsWindowVisible(fPassWord->Handle()); }));
    EXPECT_FALSE(fPassWord->qxnPasd->Enabled());
    EXPECT_EQ(2, fPassWord->qxoPasd->Tag());
    qvtest::ClickControl(fPassWord->qxoPasd->Handle());
    qvtest::TypeText(L"ab#c");
    ASSERT_TRUE(qvtest::PumpUntil([] { return ImageText(kPasswordOffset, 8) == L"ab#c    "; }));
    // The new password is off: its bytes are never written.
    EXPECT_EQ('Z', AppState->Image[kNewPasswordOffset]);
    EXPECT_EQ(0xFF, AppState->Image[kNewPasswordOffset + 1]);
    EXPECT_EQ(0, AppState->Modified);
    fPassWord->ShowPasswords();
    EXPECT_EQ(L"ab c", fPassWord->qxoPasd->Text());

    // Switched on, the new password is editable and stored.
    qvtest::ClickControl(fPassWord->cbNps->Handle());
    ASSERT_TRUE(qvtest::PumpUntil([] { return fPassWord->qxnPasd->Enabled(); }));
    EXPECT_EQ(1, AppState->NewPasswordOn);
    qvtest::ClickControl(fPassWord->qxnPasd->Handle());
    qvtest::TypeText(L"9");
    ASSERT_TRUE(qvtest::PumpUntil([] { return AppState->Image[kNewPasswordOffset + 1] == ' '; }));
    EXPECT_EQ('9', AppState->Image[kNewPasswordOffset]);

    qvtest::ClickControl(fPassWord->btnCancel->Handle());
    EXPECT_TRUE(qvtest::PumpUntil([] { return fPassWord == nullptr; }));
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
    RunMenuCommand(L"E11");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    EXPECT_EQ(L"Ab 9z", typed);
}

TEST_F(SmallWindowsTest, AboutShowsTheLanguageFileTextsAndClosesOnAClick) {
    CopyLanguageFile(L"English.Ini");
    Start("[SysInfo]\r\nDefaultLanguage=1\r\n");
    String label1, memo, caption;
    DialogDriver driver;
    driver.Then([] { return Showing<TfFrmAbout>(L"fFrmAbout") != nullptr; },
                [&] {
                    TfFrmAbout* dialog = Showing<TfFrmAbout>(L"fFrmAbout");
                    label1 = dialog->Label1->Caption();
                    memo = dialog->Memo1->Lines()->Text();
                    caption = dialog->Caption();
                    qvtest::ClickAt(dialog->Handle(), dialog->ClientWidth() - 4, 4);
                });
    RunMenuCommand(L"nAbout");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Showing<TfFrmAbout>(L"fFrmAbout"); }));
    EXPECT_EQ(L"QV-420 Programming Software", label1);
    EXPECT_EQ(L"QV-420 Programming Software\r\nVersion 1.0\r\n\r\nAll rights reserved.\r\n", memo);
    EXPECT_EQ(L"QV-420", caption);
}

}  // namespace
