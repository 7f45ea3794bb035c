// The report utilities: component names, bracket scanning, lenient numbers, hex
// streams, page lists.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "framework/rtl/format_settings.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/forms.h"
#include "report/model/report.h"
#include "report/model/xml_serializer.h"
#include "report/support/report_utils.h"

// Runs the report helpers on small tables of input and expected result, and checks that a refused
// hex text or page list leaves the caller's object as it was. Positions are 1-based, as in Delphi
// strings: a bracket scan takes the position of the opening bracket and gives back that of the
// closing one, so in a[b[c]d]e a start of 2 gives 8. The last test builds a form, a data module
// and reports, writes reference names for their components and looks them up again.
TEST(ReportUtils, ExtractBracketedTable) {
    struct Case {
        const wchar_t* text;
        Integer start;
        const wchar_t* result;
        Integer end;
    };
    const Case cases[] = {
        {L"a[b[c]d]e", 2, L"b[c]d", 8},
        {L"[x]", 1, L"x", 3},
        {L"[\"]\"]", 1, L"\"]\"", 5},         // a ] in double quotes does not close
        {L"['a]b']", 1, L"'a]b'", 7},         // nor one in single quotes
        {L"[\"it's\"]x", 1, L"\"it's\"", 8},  // a single quote inside double quotes is text
        {L"[a[b]", 1, L"a[b]", 5},            // unbalanced: to the end
        {L"ab[c]", 1, L"", 1},                // no bracket at the start
        {L"[中文[字]]", 1, L"中文[字]", 7},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a scan that left end unset would fail the check below.
        Integer start = c.start, end = -1;
        EXPECT_EQ(ExtractBracketed(String(c.text), L"[", L"]", start, end), c.result) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
        EXPECT_EQ(start, c.start);
    }
    // With brackets of two characters, end is the last character of the closing pair: the text has
    // ten characters and the outer >> takes positions 9 and 10.
    Integer start = 1, end = 0;
    EXPECT_EQ(ExtractBracketed(String(L"<<a<<b>>>>"), L"<<", L">>", start, end), L"a<<b>>");
    EXPECT_EQ(end, 10);
}

// Positions count bytes here, so the first text closes at 4: a bracket, two bytes, a bracket. In
// the second text the byte 0x5B ends a character and must not count as an opening bracket, or the
// nesting would be one level too deep and the bracket at 8 would not close the outer one.
TEST(ReportUtils, ExtractBracketedStepsOverDoubleByteCharacters) {
    // 0x81 0x5D is one character of code page 936 whose second byte is ']'.
    struct Case {
        AnsiString text, result;
        Integer end;
    };
    for (const Case& c : {Case{"[\x81\x5D]", "\x81\x5D", 4}, Case{"[\xD6\xD0[\x81\x5B]]", "\xD6\xD0[\x81\x5B]", 8},
                          Case{"[a]", "a", 3}}) {
        Integer start = 1, end = 0;
        EXPECT_EQ(ExtractBracketed(c.text, AnsiString("["), AnsiString("]"), start, end), c.result);
        EXPECT_EQ(end, c.end);
    }
}

TEST(ReportUtils, StrToFloatLenientTable) {
    const WideChar saved = DecimalSeparator;
    // The separator is a global, so it is put back on every way out of the test, an unexpected
    // exception included.
    TScopeExit restore([&] { DecimalSeparator = saved; });
    // Both settings must read the same values: point and comma each serve as the decimal sign
    // whatever the global says, and the space in 1 234,5 is dropped. A text with both signs, such
    // as 1,234.5, is refused rather than read with a thousands sign.
    for (WideChar separator : {L'.', L','}) {
        DecimalSeparator = separator;
        EXPECT_EQ(StrToFloatLenient(L"1 234,5"), 1234.5L);
        EXPECT_EQ(StrToFloatLenient(L"1234.5"), 1234.5L);
        EXPECT_EQ(StrToFloatLenient(L" -2 "), -2.0L);
        for (const wchar_t* bad : {L"", L"1.2.3", L"abc", L"1,234.5"})
            EXPECT_THROW(StrToFloatLenient(bad), EConvertError) << bad;
    }
    // The loop ends with the comma set, while the text expected below has a point. A fraction is
    // written with two digits, a whole number with none.
    DecimalSeparator = L'.';
    EXPECT_EQ(FloatToShortStr(2.5L), L"2.50");
    EXPECT_EQ(FloatToShortStr(3.0L), L"3");
}

TEST(ReportUtils, HexStreamsTable) {
    TMemoryStream stream;
    const Byte bytes[] = {0x00, 0x7F, 0xAB, 0xFF};
    stream.WriteBuffer(bytes, 4);
    // The write left the stream at its end, yet all four bytes come out, so the conversion does
    // not start from the current position.
    EXPECT_EQ(StreamToHex(&stream), L"007FABFF");
    struct Case {
        const wchar_t* text;
        std::string bytes;
    };
    // The explicit length 4 is needed because the first byte is zero, which would end a plain C
    // string at once. Lower-case digits are accepted as well.
    for (const Case& c : {Case{L"007FabFF", std::string("\x00\x7F\xAB\xFF", 4)}, Case{L"", ""}, Case{L"41", "A"}}) {
        TStringStream out;
        HexToStream(c.text, &out);
        EXPECT_EQ(out.DataString(), c.bytes) << c.text;
    }
    // ABC and 41- begin with a good pair of digits, so they show that the stream gets no byte of a
    // text that turns out bad further on.
    for (const wchar_t* bad : {L"0", L"ABC", L"0G", L"4 1", L"41-"}) {
        TStringStream out("kept");
        EXPECT_THROW(HexToStream(bad, &out), EConvertError) << bad;
        EXPECT_EQ(out.DataString(), "kept");
    }
}

TEST(ReportUtils, PageListsAreRangesClampedToThePages) {
    struct Case {
        const wchar_t* text;
        Integer pageCount;
        std::vector<Integer> pages;  // the pages 1..pageCount that are in the list
    };
    // An open end runs to the last page, a reversed range is valid but empty, and an empty text
    // means all pages. Numbers out of range are no error: 0,4-9 on 5 pages gives 4 and 5, and a
    // number too large for an Integer gives no page.
    const Case cases[] = {
        {L"1,3,5-12", 20, {1, 3, 5, 6, 7, 8, 9, 10, 11, 12}},
        {L"2-", 4, {2, 3, 4}},
        {L" 1 , 2 ", 5, {1, 2}},
        {L"5-3", 9, {}},
        {L"0,4-9", 5, {4, 5}},
        {L"1-999999999", 3, {1, 2, 3}},
        {L"99999999999999", 3, {}},
        {L"", 3, {1, 2, 3}},
        {L"7-", 3, {}},
    };
    for (const Case& c : cases) {
        TrpPageList list;
        ParsePageList(c.text, list, c.pageCount);
        std::vector<Integer> pages;
        for (Integer p = 1; p <= c.pageCount; ++p)
            if (list.Contains(p)) pages.push_back(p);
        EXPECT_EQ(pages, c.pages) << c.text;
        EXPECT_EQ(list.Count(c.pageCount), static_cast<Integer>(c.pages.size())) << c.text;
        // Validity depends on the text alone: 7- is valid although 3 pages leave nothing for it to
        // select.
        EXPECT_TRUE(IsValidPageList(c.text));
    }
    // A range is kept as one entry, not page by page; otherwise this list would need almost a
    // thousand million entries.
    TrpPageList huge;
    ParsePageList(L"1-999999999", huge, INT_MAX);
    EXPECT_EQ(huge.Ranges.size(), 1u);
    EXPECT_TRUE(huge.Contains(999999999));

    for (const wchar_t* bad : {L",,", L"1,,2", L"a", L"1-b", L"-3", L"1,", L"3-5-7", L"1.5"}) {
        EXPECT_FALSE(IsValidPageList(bad)) << bad;
        TrpPageList list;
        // The list starts with page 2 to show that a failed parse keeps the old content. Page 3
        // would appear if 3-5-7 were applied up to its error.
        ParsePageList(L"2", list, 5);
        EXPECT_THROW(ParsePageList(bad, list, 5), EConvertError) << bad;
        EXPECT_TRUE(list.Contains(2));
        EXPECT_FALSE(list.Contains(3));
    }
}

TEST(ReportUtils, TokensAndTemporaryFiles) {
    // GetToken moves position past each separator, here to 3, 6 and 7, and after the last token
    // beyond the seven characters, which ends the loop. Two separators in a row give an empty
    // token.
    Integer position = 1;
    const String text = L"a;bb;;c";
    std::vector<String> tokens;
    while (position <= static_cast<Integer>(text.size())) tokens.push_back(GetToken(text, position, L';'));
    EXPECT_EQ(tokens, (std::vector<String>{L"a", L"bb", L"", L"c"}));
    TStringList list;
    SplitString(L"x,y", &list, L',');
    EXPECT_EQ(list.CommaText(), L"x,y");
    // The list still holds x and y; splitting an empty text must clear it, not add an empty entry.
    SplitString(L"", &list, L',');
    EXPECT_EQ(list.Count(), 0);
    const String temp = TempFileName(L"");
    EXPECT_NE(temp.find(L"\\fr"), String::npos);
    // Leaves no file behind if one was made under that name; the result is ignored, so a missing
    // file does not matter.
    DeleteFileW(temp.c_str());
    EXPECT_EQ(ProgramDirectory().back(), L'\\');
}

// References between components are stored by name: the name a reference is written
// by is the one it is found by again.
TEST(ReportUtils, ComponentNamesWrittenAndFoundAgain) {
    // Ownership decides the names: the form owns the edit, the frame and the report, the report
    // owns its page, and the module its table. Owners free what they own, so only the form and the
    // module need a smart pointer.
    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetName(L"ReportNamesForm");
    auto* edit = new TComponent(form.get());
    edit->SetName(L"Edit1");
    auto* frame = new TComponent(form.get());
    frame->SetName(L"Frame1");
    frame->SetInline(true);
    auto* inFrame = new TComponent(frame);
    inFrame->SetName(L"Label1");
    std::unique_ptr<TDataModule> module(new TDataModule(nullptr));
    module->SetName(L"ReportNamesData");
    auto* table = new TComponent(module.get());
    table->SetName(L"Table1");
    auto* report = new TrpReport(form.get());
    report->SetName(L"Report1");
    auto* page = new TrpComponent(report);
    page->SetName(L"Page1");
    TComponent loose(nullptr);
    loose.SetName(L"Loose1");
    // This owner has no name, so there is nothing to put before a dot.
    TComponent plainOwner(nullptr);
    auto* ownedElsewhere = new TComponent(&plainOwner);
    ownedElsewhere->SetName(L"Other1");

    const struct {
        TComponent* component;
        const wchar_t* name;
    } cases[] = {
        {page, L"Page1"},                             // the report's
        {edit, L"Edit1"},                             // its form's, the report's owner
        {&loose, L"Loose1"},                          // owned by nothing
        {table, L"ReportNamesData.Table1"},           // a data module's
        {inFrame, L"ReportNamesForm.Frame1.Label1"},  // a frame's in a form
        {ownedElsewhere, L"Other1"},                  // another owner: the name alone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ComponentReferenceName(report, c.component), c.name);
        // These two get a bare name that does not say where they are, so the way back from the
        // name is not checked for them.
        if (c.component != &loose && c.component != ownedElsewhere) {
            EXPECT_EQ(FindComponentByName(report, c.name), c.component) << ToUtf8(c.name);
        }
    }
    EXPECT_EQ(ComponentReferenceName(report, nullptr), L"");
    // A report whose owner is not the component's owner qualifies the form.
    TrpReport free(nullptr);
    EXPECT_EQ(ComponentReferenceName(&free, edit), L"ReportNamesForm.Edit1");
    EXPECT_EQ(FindComponentByName(&free, L"ReportNamesForm.Edit1"), edit);
    // Case is ignored in each part of the path.
    EXPECT_EQ(FindComponentByName(&free, L"reportnamesform.FRAME1.label1"), inFrame);

    // A failed lookup gives null, not an exception, even for a path with too many parts, a lone
    // dot or an empty text.
    for (const wchar_t* missing : {L"Nothing", L"ReportNamesForm.Nothing", L"Nowhere.Edit1", L"A.B.C.D", L".", L""})
        EXPECT_EQ(FindComponentByName(report, missing), nullptr) << ToUtf8(missing);
    EXPECT_EQ(FindComponentByName(report, L"ReportNamesForm." + String(300, L'x')), nullptr);
}
