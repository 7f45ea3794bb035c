// Regular-expression masks: compile errors with their texts and positions,
// inputs accepted and refused character by character, forced literals, and
// masks that would build endless or huge graphs refused quickly.
#include "controls/editcore/reg_expr.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "framework/rtl/format_settings.h"

namespace {

// The mask as the stream holds it: UTF-16, little-endian.
std::unique_ptr<TMemoryStream> MaskStream(const String& AMask) {
    auto stream = std::make_unique<TMemoryStream>();
    for (WideChar c : AMask) {
        const Byte bytes[2] = {static_cast<Byte>(c & 0xFF), static_cast<Byte>(c >> 8)};
        stream->WriteBuffer(bytes, 2);
    }
    return stream;
}

void Compile(TqxRegExpr& ARegExpr, const String& AMask) { ARegExpr.Compile(MaskStream(AMask).get()); }

// The full texts of the errors a mask gives, one a line; empty when it compiles.
String CompileErrors(const String& AMask) {
    TqxRegExpr re;
    try {
        Compile(re, AMask);
    } catch (const EqxRegExprError& e) {
        EXPECT_FALSE(re.IsCompiled());
        EXPECT_EQ(e.Errors(), &re.Errors());
        return e.Message();
    }
    return {};
}

TEST(RegExprCompiler, ErrorsWithTheirTextsAndPositions) {
    const struct {
        const wchar_t* mask;
        const wchar_t* errors;
    } cases[] = {
        {L"", L"The source stream is empty"},
        {L" \t\r\n", L"The source stream is empty"},
        {L"a|", L"The alternative should not be empty"},
        {L"a||b", L"Line1, Char3: The alternative should not be empty"},
        {L"()", L"Line1, Char2: The block should not be empty"},
        {L"((a)", L"Missing ')'"},
        {L"a)", L"Unnecessary ')'"},
        {L")(", L"Line1, Char1: Illegal ')'\r\nThe alternative should not be empty"},
        {L"a**", L"Line1, Char3: The '*' quantifier cannot be applied here"},
        {L"a?+", L"Line1, Char3: The '+' quantifier cannot be applied here"},
        {L"(a?)+", L"Line1, Char5: The '+' quantifier cannot be applied here"},
        {L"*a", L"Line1, Char1: Illegal quantifier '*'"},
        {L"x{2,1}", L"Line1, Char6: Incorrect parameter quantifier"},
        {L"x{2,a}", L"Line1, Char5: Illegal 'a'"},
        {L"x{'}", L"Line1, Char3: Illegal ' ' '"},
        {L"x{2", L"Line1, Char4: Missing '}'"},
        {L"{2}", L"Line1, Char1: Incorrect parameter quantifier"},
        {L"x?{2}", L"Line1, Char3: The parameter quantifier cannot be applied here"},
        // A repetition without bound of something that can match nothing.
        {L"(a?){2,}", L"Line1, Char5: The '*' quantifier cannot be applied here"},
        {L"(a|b*){0,}", L"Line1, Char7: The '*' quantifier cannot be applied here"},
        {L"(ab)\\2", L"Line1, Char5: Too big reference number"},
        {L"[a-a]", L"Line1, Char4: The starting character of the subrange must be less than the finishing one"},
        {L"[a-b-c]", L"Line1, Char5: Illegal '-'"},
        {L"[]", L"Line1, Char2: Can't create empty enumeration"},
        {L"[ab", L"Line1, Char4: Missing ']'"},
        {L"'abc", L"Line1, Char5: Missing ' ' '"},
        {L"\\x4", L"Line1, Char4: Hexadecimal number expected"},
        {L"\\xg1", L"Line1, Char3: Hexadecimal number expected but 'g' found"},
        {L"\\ a", L"Line1, Char1: The space character is not allowed after '\\'"},
        // Carriage returns count lines and columns; line feeds start the column again.
        {L"a\r\nb**", L"Line2, Char3: The '*' quantifier cannot be applied here"},
        // Several errors are collected.
        {L"*a**", L"Line1, Char1: Illegal quantifier '*'\r\nLine1, Char4: The '*' quantifier cannot be applied here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << testing::PrintToString(String(c.mask)));
        EXPECT_EQ(CompileErrors(c.mask), String(c.errors));
    }
}

TEST(RegExprCompiler, ErrorListAndUnassignedStream) {
    TqxRegExpr re;
    try {
        re.Compile(nullptr);
        FAIL() << "compiled without a stream";
    } catch (const EqxRegExprError& e) {
        EXPECT_EQ(e.Message(), L"The source stream is not assigned");
    }
    try {
        Compile(re, L"a\r\nb**");
        FAIL() << "compiled a**";
    } catch (const EqxRegExprError&) {
    }
    ASSERT_EQ(re.Errors().Count(), 1);
    EXPECT_EQ(re.Errors().Items(0).Line(), 2);
    EXPECT_EQ(re.Errors().Items(0).Column(), 3);
    EXPECT_EQ(re.Errors().Items(0).Message(), L"The '*' quantifier cannot be applied here");
    EXPECT_EQ(re.GetSourceStream(), nullptr);
    // A later good compile starts afresh.
    Compile(re, L"\\d");
    EXPECT_TRUE(re.IsCompiled());
    EXPECT_EQ(re.Errors().Count(), 0);
    ASSERT_NE(re.GetSourceStream(), nullptr);
    EXPECT_EQ(re.GetSourceStream()->Size(), 4);
    re.Clear();
    EXPECT_FALSE(re.IsCompiled());
    WideChar ch = L'1';
    EXPECT_THROW(
        {
            try {
                re.Next(ch);
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), L"Regular expression is not compiled");
                throw;
            }
        },
        Exception);
}

// How many characters of AText are accepted before the first refusal, and
// whether the position reached is a complete match.
struct Fed {
    size_t accepted;
    bool final;
    bool operator==(const Fed&) const = default;
};

Fed Feed(TqxRegExpr& ARegExpr, const String& AText) {
    ARegExpr.Reset();
    size_t n = 0;
    for (WideChar c : AText) {
        if (!ARegExpr.Next(c)) break;
        ++n;
    }
    return {n, ARegExpr.IsFinal()};
}

TEST(RegExprEngine, InputsAcceptedAndRefusedCharacterByCharacter) {
    const struct {
        const wchar_t* mask;
        const wchar_t* text;
        Fed expected;
    } cases[] = {
        {L"\\d\\d", L"12", {2, true}},     {L"\\d\\d", L"1", {1, false}},
        {L"\\d\\d", L"1a2", {1, false}},   {L"\\d\\d", L"123", {2, true}},
        {L"\\d \\d", L"12", {2, true}},  // blanks between tokens are ignored
        {L"' '", L" ", {1, true}},         {L"x{3}", L"xxxx", {3, true}},
        {L"x{3}", L"xx", {2, false}},      {L"x{2,}", L"x", {1, false}},
        {L"x{2,}", L"xxxxxx", {6, true}},  {L"x{2,4}", L"xxxxx", {4, true}},
        {L"x{2,4}", L"xxx", {3, true}},    {L"x{1,4}", L"xxxxx", {4, true}},
        {L"(a?){2}", L"aaa", {2, true}},   {L"(ab)\\1", L"abab", {4, true}},
        {L"(ab)\\1", L"ab", {2, false}},   {L"(a|b)\\1", L"ab", {2, true}},  // the pattern is repeated, not the text
        {L"b(a?)", L"b", {1, false}},      {L"b(a?)", L"ba", {2, true}},
        {L"a|b?", L"", {0, true}},         {L"a|b?", L"b", {1, true}},
        {L"a*?", L"aaa", {3, true}},       {L"a*?", L"", {0, true}},
        {L"[-a]", L"-", {1, true}},        {L"[a-]", L"-", {1, true}},
        {L"[a-c]+", L"abcd", {3, true}},   {L"[^0-9]", L"5", {0, false}},
        {L"[^0-9]", L"x", {1, true}},      {L"[\\d_]+", L"1_2x", {3, true}},
        {L"\\w+", L"a_1-", {3, true}},     {L"\\W\\s\\S\\D.", L"- xyz", {5, true}},
        {L"\\x41\\t", L"A\t", {2, true}},  {L"'it''s'", L"it's", {4, true}},
        {L"\\(\\*\\.", L"(*.", {3, true}}, {L"(a|bc)+d", L"abcad", {5, true}},
        {L"(a|bc)+d", L"abd", {2, false}}, {L"x{0}", L"", {0, true}},  // no times: the empty text only
        {L"ab{0}c{0,0}", L"a", {1, true}}, {L"a(b{0})", L"a", {1, true}},
        {L"(a)\\1{0}", L"a", {1, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << testing::PrintToString(String(c.mask)) << " text "
                                        << testing::PrintToString(String(c.text)));
        TqxRegExpr re;
        Compile(re, c.mask);
        const Fed fed = Feed(re, c.text);
        EXPECT_EQ(fed.accepted, c.expected.accepted);
        EXPECT_EQ(fed.final, c.expected.final);
    }
}

TEST(RegExprEngine, CaseSeparatorsAndSteppingBack) {
    TqxRegExpr re;
    Compile(re, L"A");
    WideChar ch = L'a';
    EXPECT_FALSE(re.Next(ch));
    re.SetCaseInsensitive(true);
    EXPECT_TRUE(re.Next(ch));
    EXPECT_EQ(ch, L'A');  // comes back as the mask writes it

    // Separators are the locale's at the time of the test, not of the compile.
    TFormatSettingsSnapshot settings;
    DateSeparator = L'.';
    TimeSeparator = L'-';
    DecimalSeparator = L',';
    Compile(re, L"\\d/\\d:\\d\\p");
    EXPECT_EQ(Feed(re, L"1.2-3,"), (Fed{6, true}));
    DateSeparator = L'/';
    EXPECT_EQ(Feed(re, L"1.2"), (Fed{1, false}));
    EXPECT_EQ(Feed(re, L"1/2-3,"), (Fed{6, true}));

    Compile(re, L"\\d+");
    EXPECT_TRUE(re.IsStart());
    EXPECT_FALSE(re.Prev());
    EXPECT_EQ(re.NextText(L"12x34"), L"1234");
    EXPECT_FALSE(re.IsStart());
    EXPECT_TRUE(re.Prev());
    EXPECT_TRUE(re.Prev());
    EXPECT_TRUE(re.Prev());
    EXPECT_TRUE(re.Prev());
    EXPECT_TRUE(re.IsStart());
    EXPECT_FALSE(re.Prev());
}

class ForcedLiterals : public TObject {
public:
    void Added(WideChar ACh) { log += ACh; }
    void Deleted() { log += L'~'; }
    String log;
};

TEST(RegExprEngine, ForcedLiteralsAreInsertedAndTakenBack) {
    ForcedLiterals sink;
    TqxRegExpr re;
    re.OnForcedSymbolAdded = TqxRegExprForcedSymbolAddedEvent(&sink, &ForcedLiterals::Added);
    re.OnForcedSymbolDeleted = TqxRegExprForcedSymbolDeletedEvent(&sink, &ForcedLiterals::Deleted);
    re.SetAutoComplete(true);
    // A leading literal comes at once.
    Compile(re, L"'('\\d\\d\\d')'");
    EXPECT_EQ(sink.log, L"(");
    for (WideChar c : String(L"123")) ASSERT_TRUE(re.Next(c));
    EXPECT_EQ(sink.log, L"()");
    EXPECT_TRUE(re.IsFinal());
    // Stepping back takes the forced ")" and the typed "3".
    EXPECT_TRUE(re.Prev());
    EXPECT_EQ(sink.log, L"()~");
    EXPECT_FALSE(re.IsFinal());
    WideChar four = L'4';
    EXPECT_TRUE(re.Next(four));
    EXPECT_EQ(sink.log, L"()~)");

    TFormatSettingsSnapshot settings;
    DateSeparator = L'-';
    sink.log.clear();
    Compile(re, L"\\d\\d/\\d\\d");
    EXPECT_EQ(sink.log, L"");
    for (WideChar c : String(L"12")) ASSERT_TRUE(re.Next(c));
    EXPECT_EQ(sink.log, L"-");
    // The separator goes, and then the 2.
    EXPECT_TRUE(re.Prev());
    EXPECT_EQ(sink.log, L"-~");
    WideChar seven = L'7';
    EXPECT_TRUE(re.Next(seven));
    EXPECT_EQ(sink.log, L"-~-");
    EXPECT_EQ(re.NextText(L"89"), L"89");
    EXPECT_TRUE(re.IsFinal());

    // Switched on after the compile, the literals come at once; none past a complete match.
    sink.log.clear();
    re.SetAutoComplete(false);
    Compile(re, L"ab?c");
    EXPECT_EQ(sink.log, L"");
    re.SetAutoComplete(true);
    EXPECT_EQ(sink.log, L"a");
    Compile(re, L"x(yz)?");
    EXPECT_EQ(sink.log, L"ax");
}

// An item repeated no times ("x{0}", "\\1{0}") matches the empty text only: a
// match ends before it as before an absent item, so a group holding it still has
// an end and a key forces no endless run of its literals. Typed is fed after the
// compile; Forced holds every literal the compile and the keys inserted.
TEST(RegExprEngine, ItemsRepeatedNoTimesLeaveTheMatchAnEnd) {
    const struct {
        const wchar_t* mask;
        const wchar_t* typed;
        const wchar_t* forced;
        bool final;
    } cases[] = {
        {L"(x|y)(z\\1{0})*", L"", L"", false},
        {L"(x|y)(z\\1{0})*", L"x", L"", true},
        {L"(x|y)(z\\1{0})*", L"xzz", L"", true},
        {L"(x|y)(z\\1{0})*", L"yz", L"", true},
        {L"x(z(y){0})+", L"", L"xz", true},
        {L"xz(y){0}", L"", L"xz", true},
        {L"x(y{0})", L"", L"x", true},
        {L"x((y{0}){2})?z", L"", L"xz", true},
        {L"(ab)c\\1{0,0}", L"", L"abc", true},
        // As with b(a?), a group that may match the empty text but holds a
        // character must be there: its literal is forced.
        {L"a(b{0}|c)", L"", L"ac", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << testing::PrintToString(String(c.mask)) << " typed "
                                        << testing::PrintToString(String(c.typed)));
        ForcedLiterals sink;
        TqxRegExpr re;
        re.OnForcedSymbolAdded = TqxRegExprForcedSymbolAddedEvent(&sink, &ForcedLiterals::Added);
        re.SetAutoComplete(true);
        Compile(re, c.mask);
        for (WideChar ch : String(c.typed)) EXPECT_TRUE(re.Next(ch));
        EXPECT_EQ(sink.log, c.forced);
        EXPECT_EQ(re.IsFinal(), c.final);
    }
}

TEST(RegExprEngine, MasksThatWouldBuildEndlessOrHugeGraphsFinishQuickly) {
    // Refused at compile time.
    const wchar_t* refused[] = {
        L"(a?){2,}", L"((a?)?){1,}", L"x{5000}", L"x{99999999999999}", L"(x{100}){100}",
    };
    for (const wchar_t* mask : refused) {
        SCOPED_TRACE(testing::PrintToString(String(mask)));
        EXPECT_NE(CompileErrors(mask), L"");
    }
    // Deep nesting and repeated references are refused before they grow.
    EXPECT_EQ(CompileErrors(String(500, L'(') + L"a" + String(500, L')')), L"Line1, Char101: Illegal '('");
    String question = L"a";
    for (int i = 0; i < 200; ++i) question += L'?';
    EXPECT_NE(CompileErrors(question), L"");
    String doubling = L"(a";
    for (int i = 0; i < 40; ++i) doubling += L"\\1";
    EXPECT_NE(CompileErrors(doubling + L")").find(L"Too big reference number"), String::npos);
    EXPECT_NE(CompileErrors(String(5000, L'a')), L"");

    // Shared paths and loops of empty-matching groups are walked once per step.
    TqxRegExpr re;
    String optional;
    for (int i = 0; i < 60; ++i) optional += L"(a?)";
    Compile(re, optional);
    EXPECT_EQ(Feed(re, String(60, L'a')), (Fed{60, true}));
    Compile(re, L"(a|a)+");
    EXPECT_EQ(Feed(re, String(500, L'a')), (Fed{500, true}));
}

// A step follows each link of the mask's graph once at most, and the graph has
// a few links per item: typing costs the text times the mask's size, never more.
// Each state reached was once tried against every following item it may skip
// to (".*" 1,000 times took 26 s for 1,000 characters). The work is counted in
// links followed, by the engine, and checked here, never the time it took.
TEST(RegExprEngine, AStepCostsTheStatesItReachesNotStatesTimesTheItemsTheySkipTo) {
    // Links per character of the mask: an optional item has three ("a?": its
    // gap to it and past it, it to the next gap), a repeated one four, a group
    // seven ("(a?)").
    constexpr Integer kLinksPerMaskCharacter = 3;
    String dotStars, questions, groups, mixed, longQuestions;
    for (int i = 0; i < 1000; ++i) dotStars += L".*";
    for (int i = 0; i < 500; ++i) questions += L"a?";
    for (int i = 0; i < 1000; ++i) groups += L"(a?)";
    for (int i = 0; i < 1300; ++i) mixed += L"[ab]?";
    for (int i = 0; i < 4000; ++i) longQuestions += L"a?";
    longQuestions += String(10, L'a');
    const struct {
        const char* what;
        String mask;
        String text;
        Fed expected;
        bool autoComplete;
    } cases[] = {
        {".* x 1000", dotStars, String(1000, L'x'), {1000, true}, false},
        {"a? x 500", questions, String(500, L'a'), {500, true}, false},
        {"a? x 500, one too many", questions, String(501, L'a'), {500, true}, false},
        {"(a?) x 1000", groups, String(1000, L'a'), {1000, true}, false},
        {"[ab]? x 1300 then c", mixed + L"c", String(1300, L'b') + L"c", {1301, true}, false},
        {"a? x 4000 then a x 10", longQuestions, String(1000, L'a'), {1000, true}, false},
        // The ten a's forced at the compile, then typed on; each key a step.
        {"a? x 4000 then a x 10, forced", longQuestions, String(1000, L'a'), {1000, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TqxRegExpr re;
        re.SetAutoComplete(c.autoComplete);
        Compile(re, c.mask);
        const Integer bound = re.StepBound();
        EXPECT_GT(bound, 0);
        if (bound > kLinksPerMaskCharacter * static_cast<Integer>(c.mask.size())) {
            ADD_FAILURE() << "the graph has " << bound << " links for " << c.mask.size() << " characters";
            continue;  // stepping it would cost that many links a character
        }
        // The forced literals of the compile: one step each.
        EXPECT_LE(re.StepWork(), (c.autoComplete ? 10u : 0u) * static_cast<std::uint64_t>(bound));
        size_t accepted = 0;
        for (WideChar ch : c.text) {
            const std::uint64_t before = re.StepWork();
            const bool taken = re.Next(ch);
            if (re.StepWork() - before > static_cast<std::uint64_t>(bound)) {
                ADD_FAILURE() << "character " << accepted << " followed " << re.StepWork() - before << " links";
                break;
            }
            if (!taken) break;
            ++accepted;
        }
        EXPECT_EQ((Fed{accepted, re.IsFinal()}), c.expected);
        const std::uint64_t typed = re.StepWork();
        while (re.Prev()) {
        }
        EXPECT_TRUE(re.IsStart());
        // Stepping back follows no link, but over forced literals, which it looks at.
        if (!c.autoComplete) {
            EXPECT_EQ(re.StepWork(), typed);
        }
    }
}

}  // namespace
