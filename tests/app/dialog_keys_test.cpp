// The modal dialogs answer the keyboard as dialogs do: Esc closes each with
// nothing chosen, Enter takes its default button (the About window closes on
// either), with the keys pressed where the focus lands when the dialog shows.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <memory>
#include <vector>

#include "app/port_dialog.h"
#include "app/read_radio.h"
#include "app/setup_dialogs.h"
#include "app/small_windows.h"
#include "app/write_radio.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/menus.h"
#include "tests/app/radio_peer.h"

namespace {

using qvtest::DialogDriver;

void RunMenuCommand(const wchar_t* item) { qvtest::PostMenuCommand(fMainFrm->Handle(), MenuItem(item)->Command()); }

// The dialog named `name` while it shows with the keyboard's focus in it.
TForm* TakingKeys(const wchar_t* name) {
    TForm* dialog = Showing<TForm>(name);
    if (!dialog || GetActiveWindow() != dialog->Handle()) return nullptr;
    const HWND focus = GetFocus();
    return focus == dialog->Handle() || IsChild(dialog->Handle(), focus) ? dialog : nullptr;
}

// Runs the command of menu item `item`, presses `key` once its dialog `name`
// takes keys and waits until the dialog is gone and the command has ended.
void PressInDialog(const wchar_t* item, const wchar_t* name, WORD key) {
    DialogDriver driver;
    driver.Then([name] { return TakingKeys(name) != nullptr; }, [key] { qvtest::RawKey(key); });
    // Bounded by the driver: a dialog the key leaves open is closed at its time-out.
    driver.Then([name] { return !Showing<TForm>(name); }, [] {});
    RunMenuCommand(item);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Showing<TForm>(name); }));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(driver.Answered().empty()) << "no message box";
}

using DialogKeysTest = MainWindowTest;

TEST_F(DialogKeysTest, EscClosesEveryDialogWithNothingChosen) {
    Start();
    AppState->Image[kMarkOffset] = kMark;
    const struct {
        const wchar_t* item;
        const wchar_t* dialog;
    } cases[] = {
        {L"N4", L"fModel"},
        {L"C2", L"fSetPort"},
        {L"nLanguage", L"fSetLanguage"},
        {L"nAbout", L"fFrmAbout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.dialog));
        const ImageAndWindow before;
        const String port = AppState->PortName;
        PressInDialog(c.item, c.dialog, VK_ESCAPE);
        before.Check();
        EXPECT_EQ(port, AppState->PortName);
        EXPECT_EQ(1, AppState->LanguageIndex);
    }
}

TEST_F(DialogKeysTest, EnterTakesTheDefaultButton) {
    Start();
    // The model dialog confirmed: the model command starts a new image.
    AppState->Image[kMarkOffset] = kMark;
    PressInDialog(L"N4", L"fModel", VK_RETURN);
    EXPECT_NE(kMark, AppState->Image[kMarkOffset]);

    // The language dialog with another language chosen: the program changes to it.
    {
        DialogDriver driver;
        driver.Then([] { return TakingKeys(L"fSetLanguage") != nullptr; },
                    [] { ChooseListItem(Showing<TfSetLanguage>(L"fSetLanguage")->cbLanguage, L"中文"); });
        driver.Then([] { return Showing<TfSetLanguage>(L"fSetLanguage")->cbLanguage->Text() == L"中文"; },
                    [] { qvtest::RawKey(VK_RETURN); });
        driver.Then([] { return !Showing<TForm>(L"fSetLanguage"); }, [] {});
        RunMenuCommand(L"nLanguage");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Showing<TForm>(L"fSetLanguage"); }));
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_EQ(0, AppState->LanguageIndex);
    EXPECT_EQ(L"Chinese", AppState->LanguageName);

    PressInDialog(L"nAbout", L"fFrmAbout", VK_RETURN);
}

// ---- the radio dialogs, their port open on a radio peer ----

class SerialRadioDialogKeysTest : public AppFixture {
protected:
    SerialRadioDialogKeysTest() {
        StartUp();
        AppState->PortName = L"COM" + std::to_wstring(qvtest::TestComPort());
    }

    // Shows the dialog in Chinese, reads its texts and presses Esc where
    // the focus is; the dialog must close with nothing sent.
    template <class Dialog>
    std::vector<String> TextsThenEsc() {
        AppState->AppDir = ExtractFilePath(Application->ExeName());
        AppState->LanguageIndex = 1;
        AppState->LanguageName = L"Chinese";
        RadioPeer::Command("reset");
        std::unique_ptr<Dialog> dialog(CreateForm<Dialog>(nullptr));
        std::vector<String> texts;
        DialogDriver driver;
        driver.Then(
            [&] {
                const HWND focus = GetFocus();
                return IsWindowVisible(dialog->Handle()) && GetActiveWindow() == dialog->Handle() &&
                       (focus == dialog->Handle() || IsChild(dialog->Handle(), focus));
            },
            [&] {
                texts = {dialog->Caption(), dialog->btnOk->Caption(), dialog->btnCancel->Caption()};
                qvtest::RawKey(VK_ESCAPE);
            });
        // Bounded by the driver: a dialog Esc leaves open is closed at its time-out.
        driver.Then([&] { return !IsWindowVisible(dialog->Handle()); }, [] {});
        dialog->ShowModal();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(driver.Answered().empty()) << "no message box";
        EXPECT_EQ(0, RadioPeer::Dump().sessions);
        return texts;
    }
};

TEST_F(SerialRadioDialogKeysTest, ReadAndWriteShowChineseTextsAndCloseOnEsc) {
    const TRadioImage before = AppState->Image;
    EXPECT_EQ((std::vector<String>{L"从对讲机读取数据", L"确定(&O)", L"取消(&C)"}), TextsThenEsc<TfReadRadio>());
    EXPECT_EQ((std::vector<String>{L"写入数据到对讲机", L"确定(&O)", L"取消(&C)"}), TextsThenEsc<TfWriteRadio>());
    EXPECT_TRUE(before == AppState->Image);
    EXPECT_EQ(0, AppState->Modified);
}

}  // namespace
