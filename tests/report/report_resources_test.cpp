// The report's text table and help topics.
#include <gtest/gtest.h>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/support/report_resources.h"
#include "report/support/report_utils.h"
#include "script/core/script_messages.h"

// Keys are found regardless of case, and an unknown key comes back as its own text. That is why
// the checks below that a text differs from its key prove that the key exists.
TEST(ReportResources, BuiltInTextsAnswerEveryKey) {
    const TrpResources& r = Resources();
    EXPECT_EQ(r.Count(), 165);  // 160 keys, the password form's two and three messages
    EXPECT_EQ(r.Get(L"clPageOf"), L"第 %d 页，共 %d 页");
    EXPECT_EQ(r.Get(L"CLPAGEOF"), r.Get(L"clPageOf"));
    EXPECT_EQ(r.Get(L"no such key"), L"no such key");
    EXPECT_EQ(r.GetByNumber(150), L"Full Screen");
    EXPECT_EQ(r.Get(L"303"), L"Replace with");
    EXPECT_EQ(r.Get(L"xrCantFindClass"), L"不明的类别");
    EXPECT_EQ(r.Get(L"prRunning"), L"Preparing page %d");
    EXPECT_NE(r.Get(L"5000"), L"5000");
    EXPECT_NE(r.Get(L"5001"), L"5001");
    EXPECT_EQ(SIdUndeclared, r.Get(L"SIdUndeclared"));  // copied at start-up
    for (const wchar_t* key : {L"1", L"9", L"100", L"142", L"211", L"305", L"414", L"510", L"ppEven", L"mbError",
                               L"clErrors", L"uChar", L"crBuildMx", L"SEventError", L"zmWholePage"})
        EXPECT_NE(r.Get(key), key) << ToUtf8(key);
}

TEST(ReportResources, AddStringsReplacesByKey) {
    TrpResources r;
    r.AddStrings(
        L"ppAll=All pages\r\nnew=1\r\n=empty key\r\nempty value=\r\nno equals\r\n==== section ====\n"
        L"last=x=y");
    // Only ppAll, new and last are kept. Lines with an empty key, an empty value or no equals sign
    // are dropped, and so is the section line. Lines may end in CR LF or LF alone, and the first
    // equals sign splits, so last holds "x=y".
    EXPECT_EQ(r.Count(), 3);
    r.AddStrings(L"PPALL=every page");
    EXPECT_EQ(r.Get(L"ppAll"), L"every page");
    EXPECT_EQ(r.Get(L"last"), L"x=y");
    EXPECT_EQ(r.Get(L"==== section ===="), L"==== section ====");
    EXPECT_EQ(r.Get(L"empty value"), L"empty value");
    EXPECT_EQ(r.Count(), 3);
    // Outsized text is refused whole.
    EXPECT_THROW(r.AddStrings(String(TrpResources::kMaxTextLength + 1, L'a')), EConvertError);
    String many;
    // Runs to kMaxLines inclusive, one line over the limit. The valid ppAll line put in front must
    // not be applied either.
    for (size_t i = 0; i <= TrpResources::kMaxLines; ++i) many += L"k=v\n";
    EXPECT_THROW(r.AddStrings(L"ppAll=changed\n" + many), EConvertError);
    EXPECT_EQ(r.Get(L"ppAll"), L"every page");
}

TEST(ReportResources, HelpTopicsByFormClass) {
    EXPECT_EQ(TrpResources::HelpTopic(L"trpdesignerform"), L"::/Designer/Designer.htm");
    EXPECT_EQ(TrpResources::HelpTopic(L"TrpMemoEditorForm"), L"::/Creating reports/The 'Text' object.htm");
    // A class without a topic gives an empty string.
    EXPECT_EQ(TrpResources::HelpTopic(L"TrpPrintDialog"), L"");
    EXPECT_EQ(Resources().HelpFile(), L"FRUser.chm");
}

TEST(ReportResources, LanguagesAreTheRtxFilesBesideTheProgram) {
    const std::vector<String> files = {L"ENGLISH.RTX", L"chinese.rtx", L"deutsch.rtx.rtx"};
    // Set up before the files are made, so they are deleted however the test ends.
    TScopeExit remove([&] {
        for (const String& f : files) DeleteFile(ProgramDirectory() + f);
    });
    // The unnamed stream closes at the end of the statement, leaving an empty file; only the names
    // count.
    for (const String& f : files) TFileStream(ProgramDirectory() + f, fmCreate);
    TrpResources r;
    // Only the last extension is cut, in either case. Names get one leading capital and come out
    // sorted, not in the order of creation.
    EXPECT_EQ(r.Languages()->Text(), L"Chinese\r\nDeutsch.rtx\r\nEnglish\r\n");
}
