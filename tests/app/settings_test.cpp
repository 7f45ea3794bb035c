#include "tests/app/app_fixture.h"

#include "app/settings.h"
#include "framework/rtl/codepage.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

#include "framework/rtl/win32.h"

#include <algorithm>

namespace {

class SettingsTest : public AppFixture {
protected:
    SettingsTest() { AppState->AppDir = folder.Path() + L"\\"; }

    void WriteUtf8(const String& name, const String& text) {
        folder.WriteBytes(name, std::string(Utf8ByteOrderMark) + StringToCodePage(text, CodePageUtf8));
    }
    void Write936(const String& name, const String& text) {
        folder.WriteBytes(name, StringToCodePage(text, CodePageChinese));
    }

    qvtest::TempFolder folder;
};

TEST(SplitListTextTest, SplitsOnBars) {
    struct Case {
        const wchar_t* text;
        std::vector<String> items;
    } cases[] = {
        {L"Chinese|English", {L"Chinese", L"English"}},
        {L"a||b", {L"a", L"", L"b"}},
        {L"a|b|", {L"a", L"b"}},
        {L"|a", {L"", L"a"}},
        {L"", {}},
        {L"only", {L"only"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitListText(c.text), c.items) << ToUtf8(c.text);
}

TEST_F(SettingsTest, DefaultsWithoutAFileAndANewFileInCodePage936) {
    LoadSettings();
    EXPECT_EQ(AppState->PortName, L"Com1");
    EXPECT_EQ(AppState->LanguageIndex, 0);
    EXPECT_EQ(AppState->LanguageName, L"Chinese");
    EXPECT_EQ(AppState->HelpBase, L"KX");
    EXPECT_EQ(AppState->PicID, 1);

    AppState->PortName = L"COM3";
    AppState->LanguageName = L"English";
    AppState->LanguageIndex = 1;
    SaveSettings();
    const std::string bytes = folder.ReadBytes(L"SysInfo.Ini");
    EXPECT_FALSE(HasUtf8ByteOrderMark(bytes));
    TStringList lines;
    lines.SetText(CodePageToString(bytes, CodePageChinese));
    EXPECT_EQ(lines.IndexOf(L"[SysInfo]"), 0);
    EXPECT_EQ(lines.Values(L"Com"), L"COM3");
    EXPECT_EQ(lines.Values(L"DefaultLanguage"), L"1");
    EXPECT_EQ(lines.Values(L"PicID"), L"0");
    EXPECT_EQ(lines.IndexOfName(L"Help"), -1);  // never written
}

TEST_F(SettingsTest, LanguageIndexAndPicIdFallBack) {
    struct Case {
        const wchar_t* defaultLanguage;
        const wchar_t* picId;
        Integer index;
        const wchar_t* language;
        Integer pic;
    } cases[] = {
        {L"1", L"4", 1, L"English", 5}, {L"0", L"x", 0, L"Chinese", 1}, {L"x", L"-1", 0, L"Chinese", 0},
        {L"5", L"", 5, L"", 1},         {L"-1", L"0", -1, L"", 1},
    };
    for (const Case& c : cases) {
        WriteUtf8(L"SysInfo.Ini",
                  String(L"[SysInfo]\r\nDefaultLanguage=") + c.defaultLanguage + L"\r\nPicID=" + c.picId + L"\r\n");
        LoadSettings();
        EXPECT_EQ(AppState->LanguageIndex, c.index) << ToUtf8(c.defaultLanguage);
        EXPECT_EQ(AppState->LanguageName, c.language) << ToUtf8(c.defaultLanguage);
        EXPECT_EQ(AppState->PicID, c.pic) << ToUtf8(c.picId);
    }
}

// A hand-edited port that names no port number falls back to COM1, so that the
// port dialog and the radio link never meet it.
TEST_F(SettingsTest, PortNameWithoutANumberFallsBackToComOne) {
    struct Case {
        const wchar_t* com;
        const wchar_t* port;
    } cases[] = {
        {L"com3", L"com3"}, {L"COM20", L"COM20"}, {L"COM65535", L"COM65535"}, {L"COMx", L"COM1"},
        {L"COM", L"COM1"},  {L"COM1a", L"COM1"},  {L"COM0", L"COM1"},         {L"COM65536", L"COM1"},
        {L"LPT1", L"COM1"}, {L"COM-1", L"COM1"},  {L"COM 2", L"COM1"},
    };
    for (const Case& c : cases) {
        WriteUtf8(L"SysInfo.Ini", String(L"[SysInfo]\r\nCom=") + c.com + L"\r\n");
        LoadSettings();
        EXPECT_EQ(AppState->PortName, c.port) << ToUtf8(c.com);
    }
    EXPECT_EQ(PortNumberOf(L"com12"), 12);
    EXPECT_EQ(PortNumberOf(L"COM1x"), 0);
}

// The bytes of a text in UTF-16, little-endian, with the byte-order mark.
std::string Utf16Bytes(const String& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t ch : text) {
        bytes += static_cast<char>(ch & 0xFF);
        bytes += static_cast<char>(ch >> 8);
    }
    return bytes;
}

// The one rule of the settings file the program writes: it is written only when
// a value the program keeps there changes, in the encoding it was read in, and a
// UTF-16 file, read as UTF-8, is written as UTF-8 with the byte-order mark; one
// nothing changed in keeps its bytes, UTF-16 included.
TEST_F(SettingsTest, ListsAndSavesInTheEncodingTheFileHad) {
    const String text =
        L"[SysInfo]\r\nCom=COM2\r\nHelp=QV\r\nLanguage=Chinese||English\r\n"
        L"English=中文||英文\r\nDefaultLanguage=2\r\nPicID=7\r\n";
    const struct {
        const char* name;
        std::string bytes;
        bool savedAsUtf8;
    } cases[] = {
        {"UTF-8", std::string(Utf8ByteOrderMark) + StringToCodePage(text, CodePageUtf8), true},
        {"GBK", StringToCodePage(text, CodePageChinese), false},
        {"UTF-16", Utf16Bytes(text), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteBytes(L"SysInfo.Ini", c.bytes);
        LoadSettings();
        EXPECT_EQ(AppState->PortName, L"COM2");
        EXPECT_EQ(AppState->HelpBase, L"QV");
        EXPECT_EQ(AppState->LanguageName, L"English");
        EXPECT_EQ(AppState->PicID, 8);

        TStringList displayNames, names;
        names.Add(L"kept");
        LoadLanguageList(&displayNames, &names);
        EXPECT_EQ(names.Text(), L"kept\r\nChinese\r\n\r\nEnglish\r\n");
        EXPECT_EQ(displayNames.Text(), L"中文\r\n\r\n英文\r\n");

        SaveSettings();
        EXPECT_EQ(folder.ReadBytes(L"SysInfo.Ini"), c.bytes) << "nothing changed: the file as it was";

        AppState->PortName = L"COM4";
        SaveSettings();
        const std::string bytes = folder.ReadBytes(L"SysInfo.Ini");
        EXPECT_EQ(HasUtf8ByteOrderMark(bytes), c.savedAsUtf8);
        const String saved = DecodeTextFileBytes(bytes);
        EXPECT_NE(saved.find(L"English=中文||英文"), String::npos);
        EXPECT_NE(saved.find(L"Com=COM4"), String::npos);
        EXPECT_NE(saved.find(L"PicID=7"), String::npos);
    }
}

// What became of the settings file while the program ran.
enum class Meanwhile { Kept, Deleted, Emptied, ListReordered };

// The language is written as its place in the list the file holds as the
// program closes, which the next start reads it against: the file deleted,
// emptied or its list changed meanwhile, the next start shows the language
// chosen. A language that list does not name is written with the list it was
// chosen from.
TEST_F(SettingsTest, TheLanguageChosenIsWrittenWithTheListItIndexes) {
    const struct {
        const char* row;
        const wchar_t* list;  // as the program started
        const wchar_t* chosen;
        Meanwhile meanwhile;
        Integer written;             // DefaultLanguage as written
        const wchar_t* writtenList;  // the list written, or none
    } cases[] = {
        {"kept", L"English|Chinese", L"English", Meanwhile::Kept, 0, nullptr},
        {"deleted", L"English|Chinese", L"English", Meanwhile::Deleted, 1, nullptr},
        {"emptied", L"English|Chinese", L"English", Meanwhile::Emptied, 1, nullptr},
        {"list reordered", L"English|Chinese", L"English", Meanwhile::ListReordered, 1, nullptr},
        {"deleted, Chinese chosen", L"English|Chinese", L"Chinese", Meanwhile::Deleted, 0, nullptr},
        {"deleted, a language of its own chosen", L"Chinese|English|French", L"French", Meanwhile::Deleted, 2,
         L"Chinese|English|French"},
        {"list reordered, a language of its own chosen", L"Chinese|English|French", L"French", Meanwhile::ListReordered,
         2, L"Chinese|English|French"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        WriteUtf8(L"SysInfo.Ini", String(L"[SysInfo]\r\nLanguage=") + c.list + L"\r\nDefaultLanguage=1\r\n");
        LoadSettings();
        // Chosen as the language dialog chooses: from the list it read.
        const std::vector<String> names = SplitListText(c.list);
        const auto at = std::find(names.begin(), names.end(), String(c.chosen));
        ASSERT_NE(at, names.end());
        AppState->LanguageName = c.chosen;
        AppState->LanguageIndex = static_cast<Integer>(at - names.begin());
        switch (c.meanwhile) {
        case Meanwhile::Kept: break;
        case Meanwhile::Deleted: ASSERT_TRUE(DeleteFileW(folder.File(L"SysInfo.Ini").c_str())); break;
        case Meanwhile::Emptied: folder.WriteBytes(L"SysInfo.Ini", ""); break;
        case Meanwhile::ListReordered: WriteUtf8(L"SysInfo.Ini", L"[SysInfo]\r\nLanguage=Chinese|English\r\n"); break;
        }
        SaveSettings();
        TIniFile written(SettingsFileName());
        EXPECT_EQ(IntToStr(c.written), written.ReadString(L"SysInfo", L"DefaultLanguage", L""));
        if (c.writtenList) {
            EXPECT_EQ(c.writtenList, written.ReadString(L"SysInfo", L"Language", L""));
        }
        LoadSettings();
        EXPECT_EQ(c.chosen, AppState->LanguageName) << "at the next start";
    }
}

TEST_F(SettingsTest, DisplayNamesDefaultWhenTheLanguageHasNone) {
    LoadSettings();
    TStringList displayNames, names;
    LoadLanguageList(&displayNames, &names);
    EXPECT_EQ(names.Text(), L"Chinese\r\nEnglish\r\n");
    EXPECT_EQ(displayNames.Text(), L"中文\r\n英文\r\n");
}

TEST_F(SettingsTest, MessagesComeFromTheLanguageFileWithBuiltInFallback) {
    const TLanguage builtIn;
    const TLanguage english = TLanguage::English();
    LoadMessages(L"Chinese");  // no file
    EXPECT_EQ(Messages->Confirmation, builtIn.Confirmation);
    // English, the forms' language, has built-in texts of its own.
    LoadMessages(L"English");
    EXPECT_EQ(Messages->Confirmation, L"Information");

    WriteUtf8(L"English.Ini", L"[Language]\r\nConfirmation=Notice\r\nReadOk=Read!\r\n");
    LoadMessages(L"English");
    EXPECT_EQ(Messages->Confirmation, L"Notice");
    EXPECT_EQ(Messages->ReadOk, L"Read!");
    EXPECT_EQ(Messages->WriteOk, english.WriteOk);

    // Another language's missing keys take the built-in texts, not the previous language's.
    Write936(L"Other.Ini", L"[Language]\r\nWriteOk=写完了\r\n");
    LoadMessages(L"Other");
    EXPECT_EQ(Messages->Confirmation, builtIn.Confirmation);
    EXPECT_EQ(Messages->WriteOk, L"写完了");

    LoadMessages(L"");  // the file ".Ini"
    EXPECT_EQ(Messages->WriteOk, builtIn.WriteOk);
}

// The language files shipped beside the program name every message key, with
// the built-in texts of their language: without its file a language shows the
// same messages.
TEST_F(SettingsTest, ShippedLanguageFilesNameEveryMessage) {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    String dir(exe);
    AppState->AppDir = dir.substr(0, dir.find_last_of(L'\\') + 1);
    for (const wchar_t* language : {L"English", L"Chinese"}) {
        SCOPED_TRACE(ToUtf8(language));
        TIniFile file(LanguageFileName(language));
        TLanguage builtIn = String(language) == L"English" ? TLanguage::English() : TLanguage();
        builtIn.ForEachText([&](const wchar_t* key, String& text) {
            EXPECT_TRUE(file.ValueExists(L"Language", key)) << ToUtf8(key);
            EXPECT_EQ(text, file.ReadString(L"Language", key, String())) << ToUtf8(key);
        });
    }
}

}  // namespace
