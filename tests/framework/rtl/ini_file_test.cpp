/*
 * Runs TIniFile against real files in a temporary folder and checks both the values it returns and
 * the exact bytes it leaves on disk. A typical test writes the starting bytes, works through one
 * or two objects, then reads the file back raw, so line order, spacing, quoting and encoding are
 * part of the expected result. The last tests change or lock the file while an object is in use,
 * because an object has to follow the file and not its own earlier reading of it.
 */
#include "framework/rtl/ini_files.h"

#include <gtest/gtest.h>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/string_lists.h"
#include "tests/support/temp_folder.h"

#include "framework/rtl/win32.h"

namespace {

// Copies the list into a vector so that one EXPECT_EQ covers count, order and text together.
std::vector<String> Lines(const TStrings& list) {
    std::vector<String> lines;
    for (Integer i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

// Shared by the first two tests. Almost every line is there for a case: blanks around a key and
// its value, a value that is no number, quoted outer blanks, an empty value, and a comment
// standing between two sections.
const char kSettings[] =
    "; settings\r\n"
    "[SysInfo]\r\n"
    "Com=COM3\r\n"
    "  DefaultLanguage = 1  \r\n"
    "PicID=x\r\n"
    "Quoted=\" padded \"\r\n"
    "Empty=\r\n"
    "\r\n"
    "; languages\r\n"
    "[Other]\r\n"
    "Hex=0x1F\r\n";

TEST(IniFileTest, ReadsWithDefaultsIgnoringCase) {
    qvtest::TempFolder folder;
    folder.WriteBytes(L"SysInfo.Ini", kSettings);
    TIniFile ini(folder.File(L"SysInfo.Ini"));
    EXPECT_EQ(ini.ReadString(L"sysinfo", L"COM", L"Com1"), L"COM3");
    EXPECT_EQ(ini.ReadString(L"SysInfo", L"Help", L"KX"), L"KX");
    EXPECT_EQ(ini.ReadString(L"Missing", L"Com", L"Com1"), L"Com1");
    // The quotes are taken off and the blanks inside them stay.
    EXPECT_EQ(ini.ReadString(L"SysInfo", L"Quoted", L""), L" padded ");
    // A key that is present but empty counts as found, so the text default is not used.
    // ReadInteger does fall back for the same key, since empty text is no number.
    EXPECT_EQ(ini.ReadString(L"SysInfo", L"Empty", L"default"), L"");
    EXPECT_EQ(ini.ReadInteger(L"SysInfo", L"DefaultLanguage", 0), 1);
    EXPECT_EQ(ini.ReadInteger(L"SysInfo", L"PicID", 7), 7);
    EXPECT_EQ(ini.ReadInteger(L"SysInfo", L"Empty", 7), 7);
    // A 0x prefix is read as hexadecimal: 1 * 16 + 15 = 31.
    EXPECT_EQ(ini.ReadInteger(L"Other", L"Hex", 0), 31);
    EXPECT_TRUE(ini.ReadBool(L"SysInfo", L"DefaultLanguage", false));
    EXPECT_TRUE(ini.ReadBool(L"SysInfo", L"Nothing", true));
    EXPECT_TRUE(ini.SectionExists(L"OTHER"));
    EXPECT_FALSE(ini.SectionExists(L"Language"));
    EXPECT_TRUE(ini.ValueExists(L"SysInfo", L"empty"));
    EXPECT_FALSE(ini.ValueExists(L"SysInfo", L"Help"));

    TStringList list;
    // An old entry shows that ReadSection replaces the contents of the list instead of adding to
    // them.
    list.Add(L"stale");
    ini.ReadSection(L"SysInfo", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{L"Com", L"DefaultLanguage", L"PicID", L"Quoted", L"Empty"}));
    ini.ReadSections(&list);
    EXPECT_EQ(Lines(list), (std::vector<String>{L"SysInfo", L"Other"}));
    // Gives the whole line with the value as text; 0x1F is not turned into a number here.
    ini.ReadSectionValues(L"Other", &list);
    EXPECT_EQ(Lines(list), (std::vector<String>{L"Hex=0x1F"}));

    // Reading from a file that does not exist yields the defaults and must not create the file.
    TIniFile missing(folder.File(L"English.Ini"));
    EXPECT_EQ(missing.ReadString(L"Language", L"Confirmation", L"\u63d0\u793a"), L"\u63d0\u793a");
    EXPECT_FALSE(folder.Exists(L"English.Ini"));
}

TEST(IniFileTest, WritesKeepTheRestOfTheFile) {
    qvtest::TempFolder folder;
    folder.WriteBytes(L"SysInfo.Ini", kSettings);
    TIniFile ini(folder.File(L"SysInfo.Ini"));
    ini.WriteString(L"SYSINFO", L"com", L"COM4");  // the key keeps its spelling
    // An existing key is replaced on its own line, while new keys such as Flag go after the last
    // entry of the section, ahead of the blank line and comment that follow it.
    ini.WriteInteger(L"SysInfo", L"PicID", -1);
    ini.WriteBool(L"SysInfo", L"Flag", true);
    // Outer blanks would be lost on reading, so the value is stored in double quotes. The next
    // value carries quotes of its own and gets an outer pair for the same reason: reading strips
    // one pair and returns 'q' whole.
    ini.WriteString(L"SysInfo", L"Spaced", L" a ");
    ini.WriteString(L"SysInfo", L"Quotes", L"'q'");
    ini.WriteString(L"New", L"Key", L"value");
    ini.DeleteKey(L"SysInfo", L"Empty");
    // Takes away the header and its keys only. The "; languages" comment stands above the header
    // and survives, so [New] ends up below it.
    ini.EraseSection(L"other");
    EXPECT_EQ(folder.ReadBytes(L"SysInfo.Ini"),
              "; settings\r\n"
              "[SysInfo]\r\n"
              "Com=COM4\r\n"
              "  DefaultLanguage = 1  \r\n"
              "PicID=-1\r\n"
              "Quoted=\" padded \"\r\n"
              "Flag=1\r\n"
              "Spaced=\" a \"\r\n"
              "Quotes=\"'q'\"\r\n"
              "\r\n"
              "; languages\r\n"
              "[New]\r\n"
              "Key=value\r\n");
    // A fresh object has to get these values from the disk, which proves that the quoting can be
    // undone.
    TIniFile again(folder.File(L"SysInfo.Ini"));
    EXPECT_EQ(again.ReadString(L"SysInfo", L"Spaced", L""), L" a ");
    EXPECT_EQ(again.ReadString(L"SysInfo", L"Quotes", L""), L"'q'");
    EXPECT_FALSE(again.ReadBool(L"SysInfo", L"Missing", false));

    // Names that would break the file are refused.
    EXPECT_THROW(ini.WriteString(L"SysInfo", L"a=b", L"x"), EIniFileException);
    EXPECT_THROW(ini.WriteString(L"SysInfo", L" ", L"x"), EIniFileException);
    // A bracket inside the name would end the section header early.
    EXPECT_THROW(ini.WriteString(L"Sys]Info", L"a", L"x"), EIniFileException);
    // A line break in a value would turn its second half into a line of its own.
    EXPECT_THROW(ini.WriteString(L"SysInfo", L"a", L"two\r\nlines"), EIniFileException);
}

TEST(IniFileTest, ChineseTextRoundTripsInEitherEncoding) {
    qvtest::TempFolder folder;
    const String message = L"\u786e\u5b9a\u8981\u9000\u51fa\u7cfb\u7edf\uff1f";  // fits code page 936
    // The prefix is the complete starting file. After the writes the file must still begin with
    // exactly these bytes.
    struct Case {
        const wchar_t* name;
        std::string prefix;
        TTextFileEncoding encoding;
    };
    const Case cases[] = {
        {L"utf8.Ini", "\xEF\xBB\xBF[Language]\r\nConfirmation=\xE6\x8F\x90\xE7\xA4\xBA\r\n", teUtf8WithBom},
        {L"gbk.Ini", "[Language]\r\nConfirmation=\xCC\xE1\xCA\xBE\r\n", teCodePage936},
    };
    for (const Case& c : cases) {
        folder.WriteBytes(c.name, c.prefix);
        {
            TIniFile ini(folder.File(c.name));
            EXPECT_EQ(ini.Encoding(), c.encoding);
            EXPECT_EQ(ini.ReadString(L"language", L"Confirmation", L""), L"\u63d0\u793a");
            ini.WriteString(L"Language", L"ExitProgram", message);
            ini.WriteString(L"\u8bed\u8a00", L"\u540d", L"\u4e2d\u6587|\u82f1\u6587");
        }
        const std::string bytes = folder.ReadBytes(c.name);
        // rfind with position 0 can only match at the very start, so this is a "starts with" test.
        EXPECT_EQ(bytes.rfind(c.prefix, 0), 0u) << ToUtf8(c.name);  // old lines untouched, same encoding
        TIniFile ini(folder.File(c.name));
        EXPECT_EQ(ini.Encoding(), c.encoding);
        EXPECT_EQ(ini.ReadString(L"Language", L"ExitProgram", L""), message);
        EXPECT_EQ(ini.ReadString(L"\u8bed\u8a00", L"\u540d", L""), L"\u4e2d\u6587|\u82f1\u6587");
    }

    // A new file is written in code page 936 ...
    {
        TIniFile ini(folder.File(L"new.Ini"));
        ini.WriteString(L"SysInfo", L"Chinese", L"\u4e2d\u6587");
    }
    EXPECT_EQ(folder.ReadBytes(L"new.Ini"), "[SysInfo]\r\nChinese=\xD6\xD0\xCE\xC4\r\n");
    // ... until it must hold text that code page cannot.
    TIniFile ini(folder.File(L"new.Ini"));
    // This Thai letter has no place in code page 936, so the whole file is converted, not just the
    // new line: the Chinese value saved above as D6 D0 CE C4 becomes E4 B8 AD E6 96 87.
    ini.WriteString(L"SysInfo", L"Thai", L"\u0e01");
    EXPECT_EQ(ini.Encoding(), teUtf8WithBom);
    EXPECT_EQ(folder.ReadBytes(L"new.Ini"),
              "\xEF\xBB\xBF[SysInfo]\r\nChinese=\xE4\xB8\xAD\xE6\x96\x87\r\nThai=\xE0\xB8\x81\r\n");
}

TEST(IniFileTest, AUtf16FileIsReadAndSavedAgainAsUtf8) {
    using namespace std::string_literals;
    qvtest::TempFolder folder;
    // "[Language]\r\nConfirmation=\u63d0\u793a\r\n" in UTF-16 little-endian, as a text editor saves it.
    std::string bytes = "\xFF\xFE"s;
    // Low byte first: '[' becomes 5B 00 and U+63D0 becomes D0 63. The zero bytes are why the text
    // is built in a std::string, which counts its length.
    for (wchar_t c : String(L"[Language]\r\nConfirmation=\u63d0\u793a\r\n")) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    folder.WriteBytes(L"utf16.Ini", bytes);
    {
        TIniFile ini(folder.File(L"utf16.Ini"));
        EXPECT_EQ(ini.ReadString(L"Language", L"Confirmation", L""), L"\u63d0\u793a");
        // A single added key rewrites the old lines as UTF-8 too, since a file can have only one
        // encoding.
        ini.WriteString(L"Language", L"Exit", L"\u9000\u51fa");
    }
    EXPECT_EQ(folder.ReadBytes(L"utf16.Ini"),
              "\xEF\xBB\xBF[Language]\r\nConfirmation=\xE6\x8F\x90\xE7\xA4\xBA\r\n"
              "Exit=\xE9\x80\x80\xE5\x87\xBA\r\n");
}

TEST(IniFileTest, SeesChangesMadeThroughAnotherObject) {
    qvtest::TempFolder folder;
    TIniFile first(folder.File(L"shared.Ini"));
    // Both objects exist before the file does, so neither can have picked up the other's keys on
    // construction.
    TIniFile second(folder.File(L"shared.Ini"));
    first.WriteString(L"A", L"one", L"1");
    EXPECT_EQ(second.ReadString(L"a", L"ONE", L""), L"1");
    second.WriteString(L"A", L"two", L"2");
    // The first object must take in "two" before it saves; writing from what it knew earlier would
    // lose that line.
    first.WriteString(L"A", L"three", L"3");
    EXPECT_EQ(folder.ReadBytes(L"shared.Ini"), "[A]\r\none=1\r\ntwo=2\r\nthree=3\r\n");
}

TEST(IniFileTest, FailedWriteLeavesTheOldFile) {
    qvtest::TempFolder folder;
    const std::string original = "[SysInfo]\r\nCom=COM3\r\n";
    folder.WriteBytes(L"SysInfo.Ini", original);
    const String path = folder.File(L"SysInfo.Ini");
    TIniFile ini(path);

    // The file cannot be replaced while another holds it open (for reading only).
    TKernelHandle reader(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(reader);
    try {
        ini.WriteString(L"SysInfo", L"Com", L"COM9");
        ADD_FAILURE() << "the write was not reported";
    } catch (const EIniFileException& error) {
        // Only the start of the message is compared; the text after it is left open.
        EXPECT_EQ(error.Message().rfind(L"Unable to write to " + path + L". ", 0), 0u) << error.what();
    }
    // The handle has to be closed here, or the WriteBytes below could not change the file.
    reader.Reset();
    EXPECT_EQ(folder.ReadBytes(L"SysInfo.Ini"), original);
    EXPECT_EQ(ini.ReadString(L"SysInfo", L"Com", L""), L"COM3");  // the failed change is dropped

    // A changed file that cannot be read reads as empty and is not overwritten.
    const std::string changed = "[SysInfo]\r\nCom=COM5\r\nHelp=KX\r\n";
    folder.WriteBytes(L"SysInfo.Ini", changed);
    // Share mode 0 shuts out readers as well, so the new contents cannot be loaded. The answer is
    // then the default Com1, not the COM3 read before.
    TKernelHandle lock(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock);
    EXPECT_EQ(ini.ReadString(L"SysInfo", L"Com", L"Com1"), L"Com1");
    // Saving now would put a file with just PicID in place of lines that were never read, so the
    // write has to fail.
    EXPECT_THROW(ini.WriteString(L"SysInfo", L"PicID", L"0"), EIniFileException);
    lock.Reset();
    EXPECT_EQ(folder.ReadBytes(L"SysInfo.Ini"), changed);
    // Once the lock is gone the same object reads the file again; the failure is not remembered.
    EXPECT_EQ(ini.ReadString(L"SysInfo", L"Com", L"Com1"), L"COM5");

    // No temporary files are left behind.
    WIN32_FIND_DATAW found;
    // FindFirstFileW gives an invalid handle when nothing matches, so an empty search means no
    // leftovers.
    const TFindHandle search(FindFirstFileW((folder.Path() + L"\\*.tmp").c_str(), &found));
    EXPECT_FALSE(search);
}

}  // namespace
