/*
 * Checks the string, file-name, file-system and code-page helpers against fixed inputs and exact
 * results. Most string tests walk a table of cases and stream the input into the failure message,
 * so a failing row can be told apart. String positions in these calls are one-based, with 0
 * meaning not found. The code-page tests convert the same short Chinese text back and forth
 * between wide text, code page 936, UTF-8 and UTF-16. The disk test works in a temporary folder,
 * and its steps build on each other, so their order matters.
 */
#include "framework/rtl/win32.h"

#include "framework/rtl/strings.h"

#include <gtest/gtest.h>

#include "framework/rtl/codepage.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/text_file_encoding.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(StringsTest, TrimAndOneBasedEditing) {
    EXPECT_EQ(Trim(L" \t a b \r\n"), L"a b");
    EXPECT_EQ(TrimLeft(L"  a "), L"a ");
    EXPECT_EQ(TrimRight(L"  a "), L"  a");
    EXPECT_EQ(Trim(L"\u3000x"), L"\u3000x");  // only code 32 and below

    // Positions count from 1: in "hello lo" the first "lo" starts at 4. An empty search text gives
    // 0, the same as no match.
    EXPECT_EQ(Pos(L"lo", L"hello lo"), 4);
    EXPECT_EQ(Pos(L"x", L"hello"), 0);
    EXPECT_EQ(Pos(L"", L"hello"), 0);
    // The start position limits the search but not the result, which still counts from the start
    // of the text: 7, not 3. A start past the end finds nothing.
    EXPECT_EQ(PosEx(L"lo", L"hello lo", 5), 7);
    EXPECT_EQ(PosEx(L"lo", L"hello lo", 20), 0);

    struct CopyCase {
        Integer index, count;
        const wchar_t* expected;
    };
    // An index below 1 is taken as 1 and the count is not shortened for it, so {0, 2} gives "ab"
    // and not "a". A count past the end is cut to what is left, and a count of zero or less gives
    // empty text.
    const CopyCase copies[] = {{1, 3, L"abc"}, {4, 100, L"def"}, {0, 2, L"ab"}, {-5, 1, L"a"},
                               {7, 1, L""},    {3, 0, L""},      {3, -1, L""}};
    for (const CopyCase& c : copies) EXPECT_EQ(Copy(L"abcdef", c.index, c.count), c.expected) << c.index;

    String text = L"abcdef";
    // Removes positions 2 and 3, the "bc".
    Delete(text, 2, 2);
    EXPECT_EQ(text, L"adef");
    // A start outside the text, whether past the end or at 0, leaves it unchanged. Unlike Copy,
    // Delete does not move a low index up to 1.
    Delete(text, 9, 1);
    Delete(text, 0, 1);
    EXPECT_EQ(text, L"adef");
    // A start inside the text with too large a count removes the rest: "adef" from position 3
    // leaves "ad".
    Delete(text, 3, 100);
    EXPECT_EQ(text, L"ad");
    Insert(L"XY", text, 2);
    EXPECT_EQ(text, L"aXYd");
    // Insert moves an index outside the text to the nearer end, so -3 puts the text in front and
    // 99 puts it behind.
    Insert(L"<", text, -3);
    Insert(L">", text, 99);
    EXPECT_EQ(text, L"<aXYd>");
}

TEST(StringsTest, IntegerText) {
    struct Case {
        const wchar_t* text;
        bool valid;
        Integer value;
    };
    // Hexadecimal input may fill all 32 bits and is taken as a bit pattern, so $FFFFFFFF is -1,
    // while decimal 2147483648 is out of range. A sign may precede the dollar prefix, but no blank
    // may follow the sign. The lowest value is written as -2147483647 - 1 because the literal
    // 2147483648 does not fit an int before the minus applies.
    const Case cases[] = {
        {L"0", true, 0},
        {L"-17", true, -17},
        {L"+5", true, 5},
        {L"  42 ", true, 42},
        {L"$1F", true, 31},
        {L"0x1f", true, 31},
        {L"$FFFFFFFF", true, -1},
        {L"-$10", true, -16},
        {L"2147483647", true, 2147483647},
        {L"-2147483648", true, -2147483647 - 1},
        {L"2147483648", false, 0},
        {L"$100000000", false, 0},
        {L"", false, 0},
        {L"1.5", false, 0},
        {L"12a", false, 0},
        {L"$", false, 0},
        {L"- 1", false, 0},
    };
    for (const Case& c : cases) {
        Integer value = 99;
        EXPECT_EQ(TryStrToInt(c.text, value), c.valid) << c.text;
        // The value is compared only after success, so the 0 in the invalid rows is a filler and
        // says nothing about what a failed call leaves behind.
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
            EXPECT_EQ(StrToIntDef(c.text, -9), -9);
        }
    }
    try {
        StrToInt(L"abc");
        // Reached only when nothing was thrown; FAIL then ends the test.
        FAIL();
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.Message(), L"'abc' is not a valid integer value");
    }
    // Above 2147483647, so this needs the 64-bit path. As in the 32-bit case, a full set of hex
    // digits reads as -1.
    EXPECT_EQ(StrToInt64(L"3000000000"), 3000000000LL);
    EXPECT_EQ(StrToInt64(L"$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(IntToStr(3000000000LL), L"3000000000");
    EXPECT_EQ(IntToStr(-5), L"-5");
    // The second argument is a least width, not a limit: 255 is padded to four digits, while
    // 0x12345 keeps its five. A negative value is shown at 64 bits, hence sixteen F digits for -1.
    EXPECT_EQ(IntToHex(255, 4), L"00FF");
    EXPECT_EQ(IntToHex(0x12345, 2), L"12345");
    EXPECT_EQ(IntToHex(-1, 2), L"FFFFFFFFFFFFFFFF");
}

TEST(StringsTest, BooleanText) {
    EXPECT_EQ(BoolToStr(true, true), L"True");
    EXPECT_EQ(BoolToStr(false, true), L"False");
    // Without the second argument the result is numeric text, and true is -1 rather than 1.
    EXPECT_EQ(BoolToStr(true), L"-1");
    EXPECT_TRUE(StrToBool(L"true"));
    EXPECT_TRUE(StrToBool(L"Yes"));
    EXPECT_TRUE(StrToBool(L"-1"));
    EXPECT_FALSE(StrToBool(L"FALSE"));
    EXPECT_FALSE(StrToBool(L"0"));
    EXPECT_THROW(StrToBool(L"maybe"), EConvertError);
    EXPECT_TRUE(StrToBoolDef(L"maybe", true));
}

TEST(StringsTest, CaseAndComparison) {
    EXPECT_EQ(UpperCase(L"abc\u00e9z"), L"ABC\u00e9Z");  // ASCII only
    EXPECT_EQ(AnsiUpperCase(L"abc\u00e9z"), L"ABC\u00c9Z");
    EXPECT_EQ(LowerCase(L"ABC\u00c9"), L"abc\u00c9");
    EXPECT_EQ(AnsiLowerCase(L"ABC\u00c9"), L"abc\u00e9");
    EXPECT_EQ(AnsiUpperCase(L"\u4fe1\u9053a"), L"\u4fe1\u9053A");

    EXPECT_EQ(CompareText(L"abc", L"ABC"), 0);
    EXPECT_LT(CompareText(L"abc", L"abd"), 0);
    EXPECT_GT(CompareText(L"abcd", L"ABC"), 0);
    // The code of "A" is 65 and that of "a" is 97.
    EXPECT_LT(CompareStr(L"ABC", L"abc"), 0);  // ordinal: upper case first
    EXPECT_TRUE(SameText(L"Channel", L"CHANNEL"));
    // SameText folds ASCII letters only, so the accented pair differs here and matches in the Ansi
    // form below.
    EXPECT_FALSE(SameText(L"\u00e9", L"\u00c9"));
    EXPECT_TRUE(AnsiSameText(L"\u00e9", L"\u00c9"));
    EXPECT_EQ(AnsiCompareText(L"abc", L"ABC"), 0);
    // By character code "a" (97) would follow "B" (66); the Ansi comparison ignores case and puts
    // it first.
    EXPECT_LT(AnsiCompareText(L"a", L"B"), 0);
    EXPECT_NE(AnsiCompareStr(L"a", L"A"), 0);
    EXPECT_LT(AnsiCompareStr(L"a", L"b"), 0);
    EXPECT_GT(AnsiCompareStr(L"b", L"a"), 0);
}

TEST(StringsTest, ReplaceAndQuote) {
    struct Case {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        TReplaceFlags flags;
        const wchar_t* expected;
    };
    // Without rfReplaceAll only the first match changes. Replaced text is not searched again, so
    // "aaa" with "a" to "aa" ends at six letters instead of growing forever. An empty search text
    // changes nothing.
    const Case cases[] = {
        {L"a.b.c", L".", L",", {}, L"a,b.c"},
        {L"a.b.c", L".", L",", {rfReplaceAll}, L"a,b,c"},
        {L"Ab ab AB", L"ab", L"x", {rfReplaceAll}, L"Ab x AB"},
        {L"Ab ab AB", L"ab", L"x", {rfReplaceAll, rfIgnoreCase}, L"x x x"},
        {L"Ab ab AB", L"ab", L"x", {rfIgnoreCase}, L"x ab AB"},
        {L"aaa", L"a", L"aa", {rfReplaceAll}, L"aaaaaa"},
        {L"abc", L"", L"x", {rfReplaceAll}, L"abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(StringReplace(c.text, c.from, c.to, c.flags), c.expected) << c.text;

    EXPECT_EQ(QuotedStr(L"it's"), L"'it''s'");
    EXPECT_EQ(AnsiQuotedStr(L"say \"hi\"", L'"'), L"\"say \"\"hi\"\"\"");
    // Doubled quotes inside become one, and reading stops at the closing quote, so "rest" is
    // dropped below. A missing closing quote is accepted, and text that does not begin with the
    // quote comes back as it is.
    EXPECT_EQ(AnsiDequotedStr(L"'it''s'", L'\''), L"it's");
    EXPECT_EQ(AnsiDequotedStr(L"'open", L'\''), L"open");
    EXPECT_EQ(AnsiDequotedStr(L"plain", L'\''), L"plain");
    EXPECT_EQ(AnsiDequotedStr(L"'a'rest", L'\''), L"a");
}

TEST(StringsTest, FileNames) {
    struct Case {
        const wchar_t* name;
        const wchar_t* path;
        const wchar_t* file;
        const wchar_t* ext;
        const wchar_t* changed;
    };
    // Backslash, slash and colon each end the path part, which keeps its delimiter. The extension
    // runs from the last dot of the file name, so the dot in "dir.d/name" does not count. Where
    // there is no extension, ChangeFileExt appends the new one.
    const Case cases[] = {
        {L"C:\\radio\\image.dat", L"C:\\radio\\", L"image.dat", L".dat", L"C:\\radio\\image.bak"},
        {L"C:image", L"C:", L"image", L"", L"C:image.bak"},
        {L"dir.d/name", L"dir.d/", L"name", L"", L"dir.d/name.bak"},
        {L"a.b.c", L"", L"a.b.c", L".c", L"a.b.bak"},
        {L"\\folder\\", L"\\folder\\", L"", L"", L"\\folder\\.bak"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
        EXPECT_EQ(ChangeFileExt(c.name, L".bak"), c.changed) << c.name;
    }
    EXPECT_EQ(ExtractFileDir(L"C:\\radio\\image.dat"), L"C:\\radio");
    // The root keeps its backslash, because on Windows "C:" alone means the current folder of that
    // drive.
    EXPECT_EQ(ExtractFileDir(L"C:\\image.dat"), L"C:\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter(L"C:\\radio"), L"C:\\radio\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter(L"C:\\radio\\"), L"C:\\radio\\");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(L"C:\\radio\\"), L"C:\\radio");
}

TEST(StringsTest, FilesOnDisk) {
    const qvtest::TempFolder folder;
    const String directory = folder.File(L"rtl_strings_\u4fe1");
    CreateDirectoryW(directory.c_str(), nullptr);
    ASSERT_TRUE(DirectoryExists(directory));
    // FileExists and DirectoryExists each answer only for their own kind; the mirror check on the
    // file follows below.
    EXPECT_FALSE(FileExists(directory));

    const String first = directory + L"\\a.txt";
    const String second = directory + L"\\b.txt";
    // Share mode 0 bars other access while the file is open, so it has to be closed before the
    // rename. The handle is a temporary whose life ends with this statement.
    ASSERT_TRUE(TKernelHandle(CreateFileW(first.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
    EXPECT_TRUE(FileExists(first));
    EXPECT_FALSE(DirectoryExists(first));
    EXPECT_TRUE(RenameFile(first, second));
    EXPECT_FALSE(FileExists(first));
    EXPECT_FALSE(RenameFile(first, second));  // source gone
    EXPECT_TRUE(DeleteFile(second));
    EXPECT_FALSE(DeleteFile(second));
    EXPECT_FALSE(FileExists(second));
    RemoveDirectoryW(directory.c_str());
    EXPECT_FALSE(DirectoryExists(directory));
}

TEST(CodePageTest, ConvertsBothWays) {
    const String chinese = L"\u4fe1\u9053 1";  // "channel 1"
    // Code page 936 takes two bytes for each of the two Chinese characters, and the ASCII tail
    // stays at one byte each. UTF-8 needs three bytes for each of them.
    const AnsiString gbk = "\xd0\xc5\xb5\xc0 1";
    EXPECT_EQ(StringToCodePage(chinese, CodePageChinese), gbk);
    EXPECT_EQ(CodePageToString(gbk, CodePageChinese), chinese);
    EXPECT_EQ(StringToCodePage(chinese, CodePageUtf8), "\xe4\xbf\xa1\xe9\x81\x93 1");
    EXPECT_EQ(CodePageToString("\xe4\xbf\xa1\xe9\x81\x93 1", CodePageUtf8), chinese);
    EXPECT_EQ(AnsiToString(StringToAnsi(L"plain ASCII")), L"plain ASCII");
    EXPECT_EQ(CodePageToString(StringToCodePage(L"", CodePageUtf8), CodePageUtf8), L"");
}

TEST(CodePageTest, TextFileBytesByByteOrderMark) {
    const String text = L"[Main]\r\nCaption=\u4fe1\u9053";
    // The flag picks the encoding as well as the mark: true gives UTF-8 with a byte order mark,
    // false gives code page 936 without one.
    const AnsiString utf8 = EncodeTextFileBytes(text, true);
    EXPECT_TRUE(HasUtf8ByteOrderMark(utf8));
    EXPECT_EQ(DecodeTextFileBytes(utf8), text);
    const AnsiString gbk = EncodeTextFileBytes(text, false);
    EXPECT_FALSE(HasUtf8ByteOrderMark(gbk));
    EXPECT_EQ(gbk, "[Main]\r\nCaption=\xd0\xc5\xb5\xc0");
    EXPECT_EQ(DecodeTextFileBytes(gbk), text);
    // UTF-8 bytes without the mark are read as 936, not guessed.
    EXPECT_NE(DecodeTextFileBytes("\xe4\xbf\xa1"), L"\u4fe1");
    EXPECT_EQ(DecodeTextFileBytes("\xEF\xBB\xBF"), L"");
    // Two of the three mark bytes are not a mark.
    EXPECT_FALSE(HasUtf8ByteOrderMark("\xEF\xBB"));
}

TEST(CodePageTest, Utf16FilesAreReadByTheirByteOrderMark) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, at which a plain character pointer would end. In the
    // third case the literal is split because "\xFEA" would be read as one longer hex escape.
    // There "A\0" makes one whole unit and the single "B" left over becomes U+FFFD.
    const struct {
        const char* name;
        std::string bytes;
        String text;
    } cases[] = {
        {"little-endian", "\xFF\xFE[\0M\0]\0\xE1\x4F\x53\x90"s, L"[M]\u4fe1\u9053"},
        {"big-endian", "\xFE\xFF\0[\0M\0]\x4F\xE1\x90\x53"s, L"[M]\u4fe1\u9053"},
        {"a lone last byte",
         "\xFF\xFE"
         "A\0B"s,
         L"A\uFFFD"},
        {"the mark alone", "\xFF\xFE"s, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeTextFileBytes(c.bytes), c.text) << c.name;
        EXPECT_EQ(DetectTextFileEncoding(c.bytes), teUtf8WithBom) << c.name;  // saved again as UTF-8
    }
    // Code page 936 text that merely starts like a mark is not UTF-16.
    EXPECT_EQ(DecodeTextFileBytes("\xFF"), CodePageToString("\xFF", CodePageChinese));
}

}  // namespace
