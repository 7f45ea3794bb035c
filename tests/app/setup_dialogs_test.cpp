// The Setup menu's dialogs on the running main window: the model with its
// bands, the language, and the port among those that can be opened.
#include "tests/app/app_fixture.h"
#include "tests/app/main_window_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/port_dialog.h"
#include "app/setup_dialogs.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/checkradio/radio_button.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/tree_view.h"
#include "grid/cell_grid.h"
#include "tests/support/host_command.h"

namespace {

using qvtest::DialogDriver;

void RunMenuCommand(const wchar_t* item) { qvtest::PostMenuCommand(fMainFrm->Handle(), MenuItem(item)->Command()); }

class SetupDialogsTest : public MainWindowTest {};

// Steps that choose `model` in the model dialog and confirm it.
void ChooseModel(DialogDriver& driver, const String& model) {
    driver.Then([] { return Showing<TfModel>(L"fModel") != nullptr; },
                [model] { ChooseListItem(Showing<TfModel>(L"fModel")->cbCopmut, model); });
    driver.Then([model] { return Showing<TfModel>(L"fModel")->cbCopmut->Text() == model; },
                [] { qvtest::ClickControl(Showing<TfModel>(L"fModel")->btnOk->Handle()); });
}

// Steps that choose the language shown as `language` and confirm it.
void ChooseLanguage(DialogDriver& driver, const String& language) {
    driver.Then([] { return Showing<TfSetLanguage>(L"fSetLanguage") != nullptr; },
                [language] { ChooseListItem(Showing<TfSetLanguage>(L"fSetLanguage")->cbLanguage, language); });
    driver.Then([language] { return Showing<TfSetLanguage>(L"fSetLanguage")->cbLanguage->Text() == language; },
                [] { qvtest::ClickControl(Showing<TfSetLanguage>(L"fSetLanguage")->btnOk->Handle()); });
}

// What the program shows in one language: the language dialog's caption and
// the item it shows chosen, the File menu, the table's first title, the
// channel editor's caption and the question before a model change.
struct LanguageShown {
    String dialog;
    String item;
    String fileMenu;
    String firstTitle;
    String editor;
    String clearData;
    bool operator==(const LanguageShown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LanguageShown& s) {
    for (const String* text : {&s.dialog, &s.item, &s.fileMenu, &s.firstTitle, &s.editor, &s.clearData})
        out << ToUtf8(*text) << " | ";
    return out;
}

// Reads what the program shows, as the user sees it: the language dialog
// (cancelled), the main window, the table, the question the model command asks
// over unsaved changes (answered No, so nothing changes) and the channel editor
// (opened now, left open).
LanguageShown Shown() {
    LanguageShown shown;
    {
        DialogDriver driver;
        driver.Then([] { return Showing<TfSetLanguage>(L"fSetLanguage") != nullptr; },
                    [&] {
                        TfSetLanguage* dialog = Showing<TfSetLanguage>(L"fSetLanguage");
                        shown.dialog = dialog->Caption();
                        shown.item = dialog->cbLanguage->Text();
                        qvtest::ClickControl(dialog->btnCancel->Handle());
                    });
        RunMenuCommand(L"nLanguage");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Showing<TForm>(L"fSetLanguage"); }));
    }
    shown.fileMenu = MenuItem(L"nFile")->Caption();
    if (fChInfo) shown.firstTitle = fChInfo->gvData->CellAt(kColNumber, 1).ForeText;
    const Byte modified = AppState->Modified;
    AppState->Modified = 1;
    {
        DialogDriver driver;
        driver.Then([] { return Showing<TfModel>(L"fModel") != nullptr; },
                    [] { qvtest::ClickControl(Showing<TfModel>(L"fModel")->btnOk->Handle()); });
        driver.AnswerMessageBox(IDNO);
        RunMenuCommand(L"N4");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        if (driver.AnsweredBoxes().size() == 1) shown.clearData = driver.AnsweredBoxes()[0].text;
    }
    AppState->Modified = modified;
    RunMenuCommand(L"E1");
    if (qvtest::PumpUntil([] { return fBInfoEdit != nullptr; })) shown.editor = fBInfoEdit->Caption();
    return shown;
}

// From the first start (no settings file, both language files beside the
// program), the language the dialog shows chosen is the language of every
// window and message: before any choice, and at once after choosing each item,
// the one chosen already included; the windows open then (the editor) too.
const LanguageShown kChinese{L"语言设置", L"中文", L"文件(&F)", L"信道号", L"信道编辑", L"是否清空数据？"};
const LanguageShown kEnglish{L"Language File Setup", L"英文",         L"&File",
                             L"Channel No.",         L"Channel Edit", L"Clear the data?"};

TEST_F(SetupDialogsTest, TheChosenLanguageIsShownEverywhereFromTheFirstStart) {
    Start("");
    const LanguageShown& chinese = kChinese;
    const LanguageShown& english = kEnglish;
    EXPECT_EQ(chinese, Shown());
    for (const LanguageShown* chosen : {&english, &chinese, &chinese, &english}) {
        SCOPED_TRACE(ToUtf8(chosen->item));
        {
            // By keys: the arrows move the focused list to the item, Enter takes Ok.
            DialogDriver driver;
            driver.Then(
                [] {
                    TfSetLanguage* dialog = Showing<TfSetLanguage>(L"fSetLanguage");
                    return dialog && dialog->cbLanguage->Focused();
                },
                [chosen] {
                    TqxComboBox* list = Showing<TfSetLanguage>(L"fSetLanguage")->cbLanguage;
                    const Integer target = list->Properties()->Items()->IndexOf(chosen->item);
                    for (Integer i = list->ItemIndex(); i < target; ++i) qvtest::RawKey(VK_DOWN);
                    for (Integer i = target; i < list->ItemIndex(); ++i) qvtest::RawKey(VK_UP);
                });
            driver.Then(
                [chosen] { return Showing<TfSetLanguage>(L"fSetLanguage")->cbLanguage->Text() == chosen->item; },
                [] { qvtest::RawKey(VK_RETURN); });
            RunMenuCommand(L"nLanguage");
            ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Showing<TForm>(L"fSetLanguage"); }));
        }
        EXPECT_EQ(*chosen, Shown());
    }
}

TEST_F(SetupDialogsTest, ModelDialogOffersTheModelsBandsAndClearDataNoKeepsAll) {
    Start();
    AppState->Image[kMarkOffset] = kMark;
    AppState->Modified = 1;
    std::vector<String> bands;
    String shownBand;
    {
        DialogDriver driver;
        driver.Then([] { return Showing<TfModel>(L"fModel") != nullptr; },
                    [] { ChooseListItem(Showing<TfModel>(L"fModel")->cbCopmut, L"QV-420(VHF)"); });
        driver.Then([] { return Showing<TfModel>(L"fModel")->cbCopmut->Text() == L"QV-420(VHF)"; },
                    [&] {
                        TfModel* dialog = Showing<TfModel>(L"fModel");
                        TStrings* items = dialog->cbPd->Properties()->Items();
                        for (Integer i = 0; i < items->Count(); ++i) bands.push_back(items->Strings(i));
                        shownBand = dialog->cbPd->Text();
                        qvtest::ClickControl(dialog->btnOk->Handle());
                    });
        driver.AnswerMessageBox(IDNO);
        RunMenuCommand(L"N4");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(Messages->ClearData, driver.AnsweredBoxes()[0].text);
        EXPECT_EQ(Messages->Confirmation, driver.AnsweredBoxes()[0].caption);
    }
    EXPECT_EQ(4u, bands.size());
    EXPECT_EQ(L"150 - 174MHz", shownBand);
    // No: model, band and image as they were.
    EXPECT_EQ(L"QV-420(UHF)", AppState->ModelName);
    EXPECT_EQ(L"450 - 470MHz", AppState->BandText);
    EXPECT_EQ(kMark, AppState->Image[kMarkOffset]);
    EXPECT_EQ(1, AppState->Modified);

    // Yes: the save question, then the new model and band with a new image.
    {
        DialogDriver driver;
        ChooseModel(driver, L"QV-420(VHF)");
        driver.AnswerMessageBox(IDYES);
        driver.AnswerMessageBox(IDNO);
        RunMenuCommand(L"N4");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        ASSERT_EQ(2u, driver.AnsweredBoxes().size());
        EXPECT_EQ(Messages->SaveProgram, driver.AnsweredBoxes()[1].text);
    }
    EXPECT_EQ(L"QV-420(VHF)", AppState->ModelName);
    EXPECT_EQ(L"150 - 174MHz", AppState->BandText);
    EXPECT_NE(kMark, AppState->Image[kMarkOffset]);
    EXPECT_EQ(0, AppState->Modified);
}

TEST_F(SetupDialogsTest, LanguageSwitchRelabelsAndLeavesOnlyTheTable) {
    CopyLanguageFile(L"Chinese.Ini");
    Start("\xEF\xBB\xBF[SysInfo]\r\nLanguage=English|Chinese\r\nEnglish=English|中文\r\nDefaultLanguage=0\r\n");
    TTreeNode* root = fMainFrm->qxZN7341->Items()->GetFirstNode();
    DoubleClickNode(root->Item(2));
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBFunSet != nullptr; }));
    EXPECT_EQ(2, fMainFrm->MDIChildCount());
    AppState->Modified = 1;
    {
        DialogDriver driver;
        ChooseLanguage(driver, L"中文");
        RunMenuCommand(L"nLanguage");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    }
    ASSERT_TRUE(qvtest::PumpUntil([] { return fBFunSet == nullptr; }));
    EXPECT_EQ(L"Chinese", AppState->LanguageName);
    EXPECT_EQ(1, AppState->LanguageIndex);
    // Unsaved changes stay unsaved.
    EXPECT_EQ(1, AppState->Modified);
    EXPECT_EQ(1, fMainFrm->MDIChildCount());
    ASSERT_NE(nullptr, fChInfo);
    EXPECT_EQ(L"信道号", fChInfo->gvData->CellAt(kColNumber, 1).ForeText);
    EXPECT_EQ(L"对讲机信息", root->Item(0)->Text());
    EXPECT_EQ(L"信道 1", root->Item(1)->Item(0)->Text());
    EXPECT_EQ(L"文件(&F)", MenuItem(L"nFile")->Caption());
    EXPECT_EQ(L"提示", Messages->Confirmation);
    EXPECT_EQ(L"端口：" + AppState->PortName, PanelText(3));

    // The same entry confirmed again changes nothing.
    {
        DialogDriver driver;
        driver.Then([] { return Showing<TfSetLanguage>(L"fSetLanguage") != nullptr; },
                    [] { qvtest::ClickControl(Showing<TfSetLanguage>(L"fSetLanguage")->btnOk->Handle()); });
        RunMenuCommand(L"nLanguage");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    }
    EXPECT_EQ(1, AppState->Modified);
}

// How the settings file takes or refuses the write the program makes as it
// closes: a symbolic link (to a file elsewhere, or to nothing) and a folder
// closed to new files are made by the host, under Wine only.
enum class Refusal { None, ReadOnly, Folder, HeldOpen, Link, DanglingLink, ClosedFolder };

// A language chosen, then the program closed with the settings file refusing
// the write in each way: the program closes all the same, and says so once, in
// the language chosen, naming the file, or its folder when the folder refused;
// the file stays as it was. A link is written through and stays a link.
TEST_F(SetupDialogsTest, ASettingsFileThatRefusesTheWriteNeverKeepsTheProgramOpen) {
    const struct {
        const char* row;
        Refusal refusal;
    } cases[] = {
        {"writable", Refusal::None},
        {"read-only", Refusal::ReadOnly},
        {"a folder in its place", Refusal::Folder},
        {"held open by another program", Refusal::HeldOpen},
        {"a link to a file elsewhere", Refusal::Link},
        {"a link to nothing", Refusal::DanglingLink},
        {"its folder closed to new files", Refusal::ClosedFolder},
    };
    const String file = folder.File(L"SysInfo.Ini");
    qvtest::TempFolder elsewhere;
    const String target = elsewhere.File(L"Shared.Ini");
    const bool onHost = !qvtest::HostPath(file).empty();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const bool hostMade =
            c.refusal == Refusal::Link || c.refusal == Refusal::DanglingLink || c.refusal == Refusal::ClosedFolder;
        if (hostMade && !onHost) continue;  // not under Wine: no host to make them
        Stop();
        quitPosted = false;
        Start(kEnglishStart);
        {
            DialogDriver driver;
            ChooseLanguage(driver, L"中文");
            RunMenuCommand(L"nLanguage");
            ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        }
        ASSERT_EQ(L"Chinese", AppState->LanguageName);
        const String settingsError = Messages->SettingsError;
        const String folderError = Messages->SettingsFolderError;
        ASSERT_NE(TLanguage::English().SettingsError, settingsError);
        ASSERT_NE(TLanguage::English().SettingsFolderError, folderError);

        TKernelHandle held;
        std::optional<qvtest::THostClosedFolder> closed;
        switch (c.refusal) {
        case Refusal::None: break;
        case Refusal::ReadOnly: ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY)); break;
        case Refusal::Folder:
            ASSERT_TRUE(DeleteFileW(file.c_str()));
            ASSERT_TRUE(CreateDirectoryW(file.c_str(), nullptr));
            break;
        case Refusal::HeldOpen:
            held.Reset(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(held);
            break;
        case Refusal::Link:
            ASSERT_TRUE(MoveFileW(file.c_str(), target.c_str()));
            ASSERT_TRUE(qvtest::MakeHostLink(file, target));
            break;
        case Refusal::DanglingLink:
            ASSERT_TRUE(DeleteFileW(file.c_str()));
            ASSERT_TRUE(qvtest::MakeHostLink(file, target));
            break;
        case Refusal::ClosedFolder:
            if (!closed.emplace(folder.Path()).Closed()) {
                ADD_FAILURE() << "the host cannot close a folder to new files here";
                continue;
            }
            break;
        }
        const bool refused = c.refusal != Refusal::None && c.refusal != Refusal::Link;

        DialogDriver driver(kCommandWaitMs);
        driver.AnswerMessageBox(IDYES);
        if (refused) driver.AnswerMessageBox(IDOK);
        PressShortCut(L"nExit");
        EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && quitPosted; }, kCommandWaitMs));
        EXPECT_TRUE(quitPosted) << "the program closes";
        const auto& boxes = driver.AnsweredBoxes();
        ASSERT_EQ(refused ? 2u : 1u, boxes.size());
        EXPECT_EQ(Messages->ExitProgram, boxes[0].text);
        if (refused && c.refusal == Refusal::ClosedFolder) {
            EXPECT_EQ(folderError + L"\r\n" + folder.Path(), boxes[1].text);
        } else if (refused) {
            EXPECT_EQ(Messages->Confirmation, boxes[1].caption);
            EXPECT_EQ(settingsError + L"\r\n" + file, boxes[1].text);
        }

        held.Reset();
        closed.reset();
        switch (c.refusal) {
        case Refusal::None:
            EXPECT_NE(std::string::npos, folder.ReadBytes(L"SysInfo.Ini").find("DefaultLanguage=0"));
            break;
        case Refusal::ReadOnly:
            EXPECT_EQ(kEnglishStart, folder.ReadBytes(L"SysInfo.Ini"));
            ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
            break;
        case Refusal::Folder:
            EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
            ASSERT_TRUE(RemoveDirectoryW(file.c_str()));
            break;
        case Refusal::HeldOpen: EXPECT_EQ(kEnglishStart, folder.ReadBytes(L"SysInfo.Ini")); break;
        case Refusal::Link:
            EXPECT_TRUE(qvtest::IsHostLink(file)) << "the link stays";
            EXPECT_NE(std::string::npos, elsewhere.ReadBytes(L"Shared.Ini").find("DefaultLanguage=0"));
            ASSERT_EQ(0, qvtest::HostCommand("rm -f '" + qvtest::HostPath(file) + "'"));
            ASSERT_TRUE(MoveFileW(target.c_str(), file.c_str()));
            break;
        case Refusal::DanglingLink:
            EXPECT_TRUE(qvtest::IsHostLink(file)) << "the link stays";
            EXPECT_FALSE(elsewhere.Exists(L"Shared.Ini"));
            ASSERT_EQ(0, qvtest::HostCommand("rm -f '" + qvtest::HostPath(file) + "'"));
            folder.WriteBytes(L"SysInfo.Ini", kEnglishStart);
            break;
        case Refusal::ClosedFolder: EXPECT_EQ(kEnglishStart, folder.ReadBytes(L"SysInfo.Ini")); break;
        }
    }
}

// Started in Chinese chosen from a list that names English first, English
// chosen, then the settings file deleted or emptied before the program closes:
// the language is written against the list the next start reads, which shows
// English.
TEST_F(SetupDialogsTest, TheLanguageChosenShowsAtTheNextStartWhateverBecameOfTheFile) {
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "emptied");
        Restart(true);
        {
            DialogDriver driver;
            ChooseLanguage(driver, L"英文");
            RunMenuCommand(L"nLanguage");
            ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        }
        ASSERT_EQ(L"English", AppState->LanguageName);
        if (deleted) {
            ASSERT_TRUE(DeleteFileW(folder.File(L"SysInfo.Ini").c_str()));
        } else {
            folder.WriteBytes(L"SysInfo.Ini", "");
        }
        {
            DialogDriver driver(kCommandWaitMs);
            driver.AnswerMessageBox(IDYES);
            PressShortCut(L"nExit");
            EXPECT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && quitPosted; }, kCommandWaitMs));
            EXPECT_EQ(1u, driver.AnsweredBoxes().size()) << "no word of the settings";
        }
        Stop();
        quitPosted = false;
        Start("");
        EXPECT_EQ(kEnglish, Shown());
    }
}

// How a language file fails to give its texts.
enum class Damage { Missing, Folder, Empty, NoSections, KeylessSections, EmptyValues, HeldOpen };

// Empties the values of the language file's keys named in `keys` (every key
// when none is named), keeping the keys, the sections and the comments.
void EmptyTheValues(const qvtest::TempFolder& folder, const String& name, const std::vector<std::string>& keys = {}) {
    const std::string bytes = folder.ReadBytes(name);
    std::string emptied;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string line = bytes.substr(start, end - start);
        const size_t equals = line.find('=');
        const size_t lead = line.find_first_not_of("\xEF\xBB\xBF \t");
        const bool entry = equals != std::string::npos && lead < equals && line[lead] != '[' && line[lead] != ';';
        if (entry && (keys.empty() || std::find(keys.begin(), keys.end(), line.substr(0, equals)) != keys.end()))
            line = line.substr(0, equals + 1) + "\r\n";
        emptied += line;
        start = end;
    }
    folder.WriteBytes(name, emptied);
}

struct DamagedFile {
    const wchar_t* name;
    Damage damage;
};

// A language that gives no texts, and where the program starts and what it is
// then asked to show.
struct LanguageCase {
    const char* row;
    const char* settings;  // "" for the first start
    std::vector<DamagedFile> damaged;
    const wchar_t* chosen;  // in the language dialog after the start, or none
    const wchar_t* named;   // the file named in the message
    const LanguageShown& shown;
};

class LanguageWithoutTextsTest : public SetupDialogsTest {
protected:
    // Starts as the case says with the shipped files, but damaged (`damage`
    // prepares what Damage cannot say), and checks that the file is named once
    // and one language shows everywhere.
    void ExpectNamedOnceAndOneLanguage(const LanguageCase& c, const std::function<void()>& damage = {}) {
        SCOPED_TRACE(c.row);
        Stop();
        for (const wchar_t* file : {L"English.Ini", L"Chinese.Ini"}) {
            RemoveDirectoryW(folder.File(file).c_str());
            CopyLanguageFile(file);
        }
        std::vector<TKernelHandle> held;
        for (const DamagedFile& file : c.damaged) {
            const String path = folder.File(file.name);
            switch (file.damage) {
            case Damage::Missing: ASSERT_TRUE(DeleteFileW(path.c_str())); break;
            case Damage::Folder:
                ASSERT_TRUE(DeleteFileW(path.c_str()));
                ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
                break;
            case Damage::Empty: folder.WriteBytes(file.name, ""); break;
            // Keys, comments and text, none of it in a section.
            case Damage::NoSections:
                folder.WriteBytes(file.name, "\xEF\xBB\xBF; texts\r\nExitProgram=Quit?\r\nfMainFrm.Caption=QV\r\n");
                break;
            // Sections and a comment, but no key in them.
            case Damage::KeylessSections:
                folder.WriteBytes(file.name, "\xEF\xBB\xBF[Language]\r\n; texts\r\n\r\n[fMainFrm]\r\n[fChInfo]\r\n");
                break;
            // Every key and section of the shipped file, no value.
            case Damage::EmptyValues: EmptyTheValues(folder, file.name); break;
            case Damage::HeldOpen:
                held.emplace_back(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
                ASSERT_TRUE(held.back());
                break;
            }
        }
        if (damage) damage();
        DeleteFileW(folder.File(L"SysInfo.Ini").c_str());
        DialogDriver driver;
        if (c.chosen) {
            Start(c.settings);
            ChooseLanguage(driver, c.chosen);
            driver.AnswerMessageBox(IDOK);
            RunMenuCommand(L"nLanguage");
        } else {
            driver.AnswerMessageBox(IDOK);
            Start(c.settings);
        }
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(Messages->Confirmation, driver.AnsweredBoxes()[0].caption);
        EXPECT_EQ(Messages->LanguageMissing + L"\r\n" + folder.File(c.named), driver.AnsweredBoxes()[0].text);
        EXPECT_EQ(c.shown, Shown());
    }
};

// A language file that gives none of its texts (missing, a folder, empty,
// without sections, without keys in them, only empty values, unreadable) is named once and one language shows in
// every window and message: at a start English, the language of the forms'
// own texts (its file's, or the built-in texts when that gives none either);
// a language chosen without texts is refused and the one shown stays.
TEST_F(LanguageWithoutTextsTest, ALanguageFileWithoutTextsIsNamedOnceAndOneLanguageShows) {
    using enum Damage;
    const LanguageCase cases[] = {
        {"first start without Chinese.Ini", "", {{L"Chinese.Ini", Missing}}, nullptr, L"Chinese.Ini", kEnglish},
        {"first start without either file",
         "",
         {{L"Chinese.Ini", Missing}, {L"English.Ini", Missing}},
         nullptr,
         L"Chinese.Ini",
         kEnglish},
        {"English without English.Ini", kEnglishStart, {{L"English.Ini", Missing}}, nullptr, L"English.Ini", kEnglish},
        {"Chinese chosen without its file",
         kEnglishStart,
         {{L"Chinese.Ini", Missing}},
         L"中文",
         L"Chinese.Ini",
         kEnglish},
        {"English chosen without its file", "", {{L"English.Ini", Missing}}, L"英文", L"English.Ini", kChinese},
        {"first start with Chinese.Ini a folder", "", {{L"Chinese.Ini", Folder}}, nullptr, L"Chinese.Ini", kEnglish},
        {"first start with Chinese.Ini empty", "", {{L"Chinese.Ini", Empty}}, nullptr, L"Chinese.Ini", kEnglish},
        {"first start with Chinese.Ini without sections",
         "",
         {{L"Chinese.Ini", NoSections}},
         nullptr,
         L"Chinese.Ini",
         kEnglish},
        {"first start with Chinese.Ini's sections without keys",
         "",
         {{L"Chinese.Ini", KeylessSections}},
         nullptr,
         L"Chinese.Ini",
         kEnglish},
        {"first start with Chinese.Ini's values all empty",
         "",
         {{L"Chinese.Ini", EmptyValues}},
         nullptr,
         L"Chinese.Ini",
         kEnglish},
        {"Chinese chosen with its values all empty",
         kEnglishStart,
         {{L"Chinese.Ini", EmptyValues}},
         L"中文",
         L"Chinese.Ini",
         kEnglish},
        {"first start with both files empty",
         "",
         {{L"Chinese.Ini", Empty}, {L"English.Ini", Empty}},
         nullptr,
         L"Chinese.Ini",
         kEnglish},
        {"Chinese chosen with its file unreadable",
         kEnglishStart,
         {{L"Chinese.Ini", HeldOpen}},
         L"中文",
         L"Chinese.Ini",
         kEnglish},
        {"English chosen with its file empty", "", {{L"English.Ini", Empty}}, L"英文", L"English.Ini", kChinese},
    };
    for (const LanguageCase& c : cases) ExpectNamedOnceAndOneLanguage(c);
}

// In a language file that gives texts, a key with an empty value leaves the
// text the window or message shows at that moment (the form's own, the one
// shown before, the built-in message): no title, caption or message is empty.
TEST_F(SetupDialogsTest, AnEmptyValueKeepsTheTextShown) {
    // At the first start, in Chinese: the menu title and the editor's caption
    // stay the forms' own, the question and its caption the built-in ones.
    EmptyTheValues(folder, L"Chinese.Ini", {"nFile.Caption", "fBInfoEdit.Caption", "Confirmation", "ClearData"});
    Start("");
    EXPECT_EQ((LanguageShown{L"语言设置", L"中文", L"&File", L"信道号", L"Channel Edit", L"是否清空数据？"}), Shown());
    EXPECT_EQ(TLanguage().Confirmation, Messages->Confirmation);

    // English chosen from Chinese (its file whole again): the menu title stays
    // the Chinese one shown.
    Stop();
    CopyLanguageFile(L"Chinese.Ini");
    EmptyTheValues(folder, L"English.Ini", {"nFile.Caption", "ClearData"});
    Start("");
    ASSERT_EQ(L"文件(&F)", MenuItem(L"nFile")->Caption());
    {
        DialogDriver driver;
        ChooseLanguage(driver, L"英文");
        RunMenuCommand(L"nLanguage");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_TRUE(driver.AnsweredBoxes().empty());
    }
    EXPECT_EQ((LanguageShown{L"Language File Setup", L"英文", L"文件(&F)", L"Channel No.", L"Channel Edit",
                             L"Clear the data?"}),
              Shown());
}

// Under Wine as a user other than root: the Unix mode of the file lets nobody
// read it. Skipped as root, who reads it whatever its mode, and off Wine.
TEST_F(LanguageWithoutTextsTest, ALanguageFileTheUserMayNotReadIsNamedOnce) {
    const std::string status = [] {
        const TKernelHandle file(
            CreateFileW(L"Z:\\proc\\self\\status", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        std::string text(4096, '\0');
        DWORD read = 0;
        if (!file || !ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) read = 0;
        text.resize(read);
        return text;
    }();
    const size_t uid = status.find("\nUid:");
    if (uid == std::string::npos) GTEST_SKIP() << "not under Wine: no Unix mode to take away";
    if (std::stoi(status.substr(uid + 5)) == 0) GTEST_SKIP() << "run as root, who may read a file of any mode";
    const auto takeReadingAway = [this] {
        ASSERT_EQ(0, qvtest::HostCommand("chmod 000 '" + qvtest::HostPath(folder.File(L"Chinese.Ini")) + "'"));
        const TKernelHandle file(CreateFileW(folder.File(L"Chinese.Ini").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_FALSE(file) << "still readable";
    };
    ExpectNamedOnceAndOneLanguage(
        {"first start with Chinese.Ini unreadable", "", {}, nullptr, L"Chinese.Ini", kEnglish}, takeReadingAway);
}

// A model change with unsaved edits asks about them before anything changes:
// Cancel, or a save that does not happen, leaves everything as it was; Yes
// saves the image under the model it was made for, then starts the new one.
TEST_F(SetupDialogsTest, AModelChangeSavesOrKeepsTheEditedImageOfTheOldModel) {
    struct Case {
        int answer;      // to the save question
        bool saveFails;  // the file cannot be written
    } cases[] = {{IDCANCEL, false}, {IDYES, true}, {IDYES, false}};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << row++);
        StartWithAnEdit(c.saveFails ? folder.File(L"missing\\radio.dat") : folder.File(L"radio.dat"));
        const ImageAndWindow before;
        {
            DialogDriver driver(kCommandWaitMs);
            ChooseModel(driver, L"QV-420(VHF)");
            driver.AnswerMessageBox(IDYES);  // clear the data
            driver.AnswerMessageBox(c.answer);
            if (c.saveFails) driver.AnswerMessageBox(IDOK);
            ASSERT_TRUE(Choose(L"N4"));
            ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kCommandWaitMs));
            EXPECT_FALSE(driver.TimedOut());
            ASSERT_EQ(c.saveFails ? 3u : 2u, driver.AnsweredBoxes().size());
            EXPECT_EQ(Messages->ClearData, driver.AnsweredBoxes()[0].text);
            EXPECT_EQ(Messages->SaveProgram, driver.AnsweredBoxes()[1].text);
        }
        if (c.answer == IDCANCEL || c.saveFails) {
            before.Check();
            EXPECT_FALSE(folder.Exists(L"radio.dat"));
            continue;
        }
        // Saved as the UHF image it was, band 450 - 470 MHz in the header.
        ExpectSavedEdit(folder.ReadBytes(L"radio.dat"), before.image);
        EXPECT_EQ(L"QV-420(VHF)", AppState->ModelName);
        EXPECT_EQ(L"150 - 174MHz", AppState->BandText);
        EXPECT_EQ(L"QV-420(VHF)", PanelText(4));
        EXPECT_EQ(L"150 - 174MHz", PanelText(5));
        EXPECT_EQ(0xFF, AppState->Image[ChannelOffset(1)]);
        EXPECT_EQ(0, AppState->Modified);
        EXPECT_EQ(L"", fMainFrm->FileName);
    }
}

// An edit made before a change of language is still unsaved after it: New
// asks, in the new language, and Yes writes the edit to the file.
TEST_F(SetupDialogsTest, ALanguageChangeKeepsUnsavedEdits) {
    CopyLanguageFile(L"Chinese.Ini");
    StartWithAnEdit(
        folder.File(L"radio.dat"),
        "\xEF\xBB\xBF[SysInfo]\r\nLanguage=English|Chinese\r\nEnglish=English|中文\r\nDefaultLanguage=0\r\n");
    const TRadioImage edited = AppState->Image;
    {
        DialogDriver driver(kCommandWaitMs);
        ChooseLanguage(driver, L"中文");
        ASSERT_TRUE(Choose(L"nLanguage"));
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, kCommandWaitMs));
    }
    ASSERT_EQ(L"Chinese", AppState->LanguageName);
    EXPECT_EQ(1, AppState->Modified);
    EXPECT_EQ(edited, AppState->Image);
    {
        DialogDriver driver;
        driver.AnswerMessageBox(IDYES);
        PressShortCut(L"N1");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
        EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{L"是否保存数据？"});
    }
    ExpectSavedEdit(folder.ReadBytes(L"radio.dat"), edited);
    EXPECT_EQ(0, AppState->Modified);
}

// Only the ports that can be opened are offered; a name the settings file
// holds that names no port selects nothing and fails nothing.
TEST_F(SetupDialogsTest, PortDialogOffersThePortsFoundAndSurvivesABadName) {
    Start();
    std::unique_ptr<TStringList> ports(new TStringList);
    EnumerateComPorts(ports.get());
    AppState->PortName = L"COMx";
    std::vector<bool> enabled;
    std::vector<bool> checked;
    {
        DialogDriver driver;
        driver.Then([] { return Showing<TfSetPort>(L"fSetPort") != nullptr; },
                    [&] {
                        TfSetPort* dialog = Showing<TfSetPort>(L"fSetPort");
                        for (Integer n = 1; n <= kPortButtonCount; ++n) {
                            enabled.push_back(dialog->PortButton(n)->Enabled());
                            checked.push_back(dialog->PortButton(n)->Checked());
                        }
                        qvtest::ClickControl(dialog->btnOk->Handle());
                    });
        RunMenuCommand(L"C2");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    }
    ASSERT_EQ(static_cast<size_t>(kPortButtonCount), enabled.size());
    for (Integer n = 1; n <= kPortButtonCount; ++n) {
        EXPECT_EQ(ports->IndexOf(L"COM" + IntToStr(n)) >= 0, enabled[n - 1]) << n;
        EXPECT_FALSE(checked[n - 1]) << n;
    }
    EXPECT_EQ(L"COMx", AppState->PortName);
}

// In a run whose only ports are pseudo-terminals as COM1, COM3 and COM25.
class SerialPortsDialogTest : public MainWindowTest {};

TEST_F(SerialPortsDialogTest, OnlyThePortsPresentAreOfferedAndTheChosenOneShowsInTheStatusBar) {
    ASSERT_EQ((std::vector<int>{1, 3, 25}), qvtest::TestComPorts());
    Start(std::string(kEnglishStart) + "Com=COM1\r\n");
    // COM25 is found, but the dialog's buttons end at 20.
    std::unique_ptr<TStringList> ports(new TStringList);
    EnumerateComPorts(ports.get());
    EXPECT_EQ(L"COM1\r\nCOM3\r\nCOM25\r\n", ports->Text());
    std::vector<bool> enabled;
    std::vector<bool> checked;
    {
        DialogDriver driver;
        driver.Then([] { return Showing<TfSetPort>(L"fSetPort") != nullptr; },
                    [&] {
                        TfSetPort* dialog = Showing<TfSetPort>(L"fSetPort");
                        for (Integer n = 1; n <= kPortButtonCount; ++n) {
                            enabled.push_back(dialog->PortButton(n)->Enabled());
                            checked.push_back(dialog->PortButton(n)->Checked());
                        }
                        qvtest::ClickControl(dialog->PortButton(3)->Handle());
                    });
        driver.Then([] { return Showing<TfSetPort>(L"fSetPort")->PortButton(3)->Checked(); },
                    [] { qvtest::ClickControl(Showing<TfSetPort>(L"fSetPort")->btnOk->Handle()); });
        RunMenuCommand(L"C2");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    }
    ASSERT_EQ(static_cast<size_t>(kPortButtonCount), enabled.size());
    for (Integer n = 1; n <= kPortButtonCount; ++n) {
        EXPECT_EQ(n == 1 || n == 3, enabled[n - 1]) << n;
        EXPECT_EQ(n == 1, checked[n - 1]) << n;
    }
    EXPECT_EQ(L"COM3", AppState->PortName);
    EXPECT_EQ(L"Port: COM3", PanelText(3));

    // A disabled button cannot be chosen: a click on COM2 leaves COM3.
    {
        DialogDriver driver;
        driver.Then([] { return Showing<TfSetPort>(L"fSetPort") != nullptr; },
                    [] {
                        TfSetPort* dialog = Showing<TfSetPort>(L"fSetPort");
                        qvtest::ClickControl(dialog->PortButton(2)->Handle());
                        qvtest::ClickControl(dialog->btnOk->Handle());
                    });
        RunMenuCommand(L"C2");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }));
    }
    EXPECT_EQ(L"COM3", AppState->PortName);
}

}  // namespace
