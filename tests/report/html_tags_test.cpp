// Inline tags taken out of memo lines: the records' source places, styles,
// sizes and colours, unknown tags kept as text, lines split for wrapping.
#include <gtest/gtest.h>

#include "framework/vcl/colors.h"
#include "report/text/html_tags.h"

namespace {

struct Parsed {
    String text;
    TrpHTMLTags tags;
};

// Runs a single line through a fresh list whose base format is black, size 12 and no styles; the
// expectations below lean on these values. The list's Parse edits its argument in place, so it
// gets a copy of Line.
Parsed Parse(const String& Line, bool AllowTags = true) {
    TrpHTMLTagsList list;
    list.AllowTags = AllowTags;
    list.Reset(clBlack, 12, {});
    String text = Line;
    list.Parse(text);
    return {text, list.Line(0)};
}

}  // namespace

TEST(HTMLTags, TagsAreRemovedAndEachCharacterKeepsItsSourcePlaceAndStyle) {
    const Parsed p = Parse(L"a<b>b</b>c");
    EXPECT_EQ(p.text, L"abc");
    ASSERT_EQ(p.tags.size(), 3u);
    // Source places count from 1 and include the tags: "a" is 1, "<b>" takes 2 to 4, "b" is 5,
    // "</b>" takes 6 to 9, "c" is 10.
    EXPECT_EQ(p.tags[0].SourcePos, 1);
    EXPECT_EQ(p.tags[1].SourcePos, 5);
    EXPECT_EQ(p.tags[2].SourcePos, 10);
    // The first record has no predecessor; it counts as the same because it still has the base
    // format given to Reset.
    EXPECT_TRUE(p.tags[0].SameAsPrevious);
    EXPECT_EQ(p.tags[1].FontStyle, TFontStyles{fsBold});
    EXPECT_FALSE(p.tags[1].SameAsPrevious);
    EXPECT_TRUE(p.tags[2].FontStyle.Empty());
    EXPECT_FALSE(p.tags[2].SameAsPrevious);
}

TEST(HTMLTags, TableOfTags) {
    struct Case {
        const wchar_t* line;
        const wchar_t* text;
        // Counts from 0 in the resulting text, so a tag that stays as text counts too: in "sub> 2"
        // the digit is record 5.
        int index;  // the record checked
        TFontStyles style;
        // TColor keeps blue in the high byte, so the tag's "#0080ff" is expected as 0xFF8000.
        TColor color;
        // Both sub and sup bring size 12 down to 8; only sub is expected to have a shift of 1.
        Integer size, shift;
    } cases[] = {
        {L"H<sub>2</sub>O", L"H2O", 1, {}, clBlack, 8, 1},
        {L"H<sub>2</sub>O", L"H2O", 2, {}, clBlack, 12, 0},
        {L"x<SUP>2", L"x2", 1, {}, clBlack, 8, 0},
        {L"<i><U>x", L"x", 0, {fsItalic, fsUnderline}, clBlack, 12, 0},
        {L"<strike>x</strike>y", L"xy", 0, {fsStrikeOut}, clBlack, 12, 0},
        {L"<strike>x</strike>y", L"xy", 1, {}, clBlack, 12, 0},
        {L"<b><b>x</b>y", L"xy", 1, {}, clBlack, 12, 0},  // no nesting by count
        {L"<font color=\"#FF0000\">r", L"r", 0, {}, clRed, 12, 0},
        {L"<font color=\"#0080ff\">r", L"r", 0, {}, static_cast<TColor>(0xFF8000), 12, 0},
        {L"<font color=  red>r</font>k", L"rk", 0, {}, clRed, 12, 0},
        {L"<font color=red>r</font>k", L"rk", 1, {}, clBlack, 12, 0},
        {L"<font color=\"red\">r", L"<font color=\"red\">r", 0, {}, clBlack, 12, 0},
        {L"<font color=\"#XYZ\">r", L"<font color=\"#XYZ\">r", 0, {}, clBlack, 12, 0},
        {L"<font color=red", L"<font color=red", 0, {}, clBlack, 12, 0},
        {L"a<x>b<s>c</q>", L"a<x>b<s>c</q>", 2, {}, clBlack, 12, 0},  // unknown tags stay
        {L"sub> <sub>2", L"sub> 2", 5, {}, clBlack, 8, 1},
        {L"<", L"<", 0, {}, clBlack, 12, 0},
        {L"", L" ", 0, {}, clBlack, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.line) + L" #" + std::to_wstring(c.index));
        const Parsed p = Parse(c.line);
        EXPECT_EQ(p.text, c.text);
        // Stops before the indexing below could run past the records. An empty line passes too,
        // since it becomes one space with one record.
        ASSERT_EQ(p.tags.size(), p.text.size());
        const TrpHTMLTag& tag = p.tags[static_cast<size_t>(c.index)];
        EXPECT_EQ(tag.FontStyle, c.style);
        EXPECT_EQ(tag.FontColor, c.color);
        EXPECT_EQ(tag.FontSize, c.size);
        EXPECT_EQ(tag.Shift, c.shift);
        EXPECT_EQ(tag.Reduced, c.size != 12);
    }
}

TEST(HTMLTags, WithoutTagsEveryCharacterIsPlainAndLikeThePrevious) {
    const Parsed p = Parse(L"<b>x", false);
    EXPECT_EQ(p.text, L"<b>x");
    ASSERT_EQ(p.tags.size(), 4u);
    for (const TrpHTMLTag& tag : p.tags) {
        EXPECT_TRUE(tag.SameAsPrevious);
        EXPECT_TRUE(tag.FontStyle.Empty());
    }
    // With tags off, "<b>" takes up places 1 to 3 as plain text.
    EXPECT_EQ(p.tags[3].SourcePos, 4);
}

TEST(HTMLTags, LinesFollowEachOtherAndSplitWithTheirFormatting) {
    TrpHTMLTagsList list;
    list.Reset(clBlack, 10, {});
    String first = L"ab<b>cd";
    list.Parse(first);
    // The line break is not part of the parsed string, so its two characters are added to the
    // source place by hand.
    list.SkipSource(2);
    list.NewLine();
    String second = L"ef";
    list.Parse(second);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Line(1)[0].SourcePos, 10);     // 7 characters and CR LF before it
    EXPECT_TRUE(list.Line(1)[0].SameAsPrevious);  // bold goes on into the next line
    EXPECT_EQ(list.Line(1)[0].FontStyle, TFontStyles{fsBold});

    // Split "ef" after one record: the moved "f" is like "e" and takes its record.
    list.SplitLine(1, false);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Line(1).size(), 1u);
    EXPECT_EQ(list.Line(2)[0].SourcePos, 10);
    // With a hyphen the kept part gains a record for it.
    String third = L"ghij";
    // Without a NewLine before it, this text joins the last line, giving "fghij" with five
    // records.
    list.Parse(third);
    list.SplitLine(2, true);
    EXPECT_EQ(list.Line(2).size(), 3u);  // "f", "g" and the hyphen
    // "h", "i" and "j" moved on, so a count of 3 or more now leaves nothing to move.
    EXPECT_EQ(list.Line(3).size(), 3u);
    // Counts that leave nothing to move do nothing.
    for (Integer count : {0, 3, 4, 100}) list.SplitLine(count, true);
    EXPECT_EQ(list.Count(), 4);
}

TEST(HTMLTags, ALineOf100000CharactersKeepsARecordPerCharacter) {
    String line(100000, L'x');
    // Overwrites three characters, so the source stays 100000 long and the text loses exactly
    // three.
    line.replace(70000, 3, L"<b>");
    const Parsed p = Parse(line);
    ASSERT_EQ(p.text.size(), 99997u);
    ASSERT_EQ(p.tags.size(), 99997u);
    EXPECT_EQ(p.tags[70000].FontStyle, TFontStyles{fsBold});
    // Record 70000 is the first after the tag: 70000 characters and 3 of tag come before it, which
    // makes its place 70004.
    EXPECT_EQ(p.tags[70000].SourcePos, 70004);
    EXPECT_EQ(p.tags.back().SourcePos, 100000);
}
