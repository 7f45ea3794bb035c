// Memo views, text in and printed text out: expressions with the memo's
// delimiters and inline formats, display formats in a comma-decimal locale,
// hidden zeros, repeated values, [TotalPages#] filled in when drawn, a long
// memo split over its FlowTo memo; heights, rotation and difference texts.
#include <gtest/gtest.h>

#include "framework/rtl/datetime.h"
#include "report/model/memo_view.h"
#include "report/model/report_variables.h"
#include "report/text/wide_strings.h"
#include "tests/report/report_fixture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/locale_guard.h"

namespace {

// Every test gets a fixture of its own, so a setting left on the memo never reaches the next test.
// The report in t is built before the constructor body runs, which is why the memo can be placed
// on t.Band there. The four variables give expressions a fraction, both booleans and a numeric
// zero to work with.
struct MemoFixture : ::testing::Test {
    MemoFixture() {
        memo = new TrpMemoView(t.Band);
        memo->SetBounds(0, 0, 300, 100);
        memo->Font()->SetName(L"DejaVu Sans");
        t.Report->Variables()->SetValueByName(L"Pi", 3.14159);
        t.Report->Variables()->SetValueByName(L"Yes", true);
        t.Report->Variables()->SetValueByName(L"No", false);
        t.Report->Variables()->SetValueByName(L"Zero", 0);
    }
    // The text the memo prints for Text.
    String Printed(const String& Text) {
        // One output pass: BeginOutput, FetchData to evaluate the text, EndOutput to bring the
        // template text back. The result has to be read before EndOutput, since afterwards Text()
        // is the template again. The template is compared with what Text() gave after SetText, not
        // with the argument, because Text() ends its last line with a line break that the argument
        // may lack.
        memo->SetText(Text);
        const String before = memo->Text();
        memo->BeginOutput();
        memo->FetchData();
        String printed = memo->Text();
        memo->EndOutput();
        EXPECT_EQ(memo->Text(), before);
        return printed;
    }
    TTestReport t;
    TrpMemoView* memo;
};

}  // namespace

TEST_F(MemoFixture, ExpressionsTable) {
    // Fixed here because the row with #0.000 expects a decimal point, which would otherwise depend
    // on the machine's settings.
    qvtest::LocaleGuard locale(qvtest::MonthFirstLocale());
    // In the two "%2" rows the character between the digits becomes the decimal separator, so
    // 3.14159 prints as 3,14 or 3-14 whatever the locale says. With hidden zeros, a[Zero]b['0']
    // gives ab0: the numeric zero vanishes but the string '0' stays. A bracket inside a quoted
    // string does not end the expression, and one that is never closed prints as it stands.
    struct Case {
        const wchar_t* delimiters;
        bool hideZeros;
        const wchar_t* text;
        const wchar_t* printed;
    } cases[] = {
        {L"[,]", false, L"Total: [1+2]", L"Total: 3\r\n"},
        {L"<%,%>", false, L"Total: <%1+2%> [1+2]", L"Total: 3 [1+2]\r\n"},
        {L"[,]", false, L"[Pi #n%2,2f]", L"3,14\r\n"},
        {L"[,]", false, L"[Pi #n%2-2f]", L"3-14\r\n"},
        {L"[,]", false, L"[Pi #n#0.000]", L"3.142\r\n"},
        {L"[,]", false, L"[Yes #bNo,Yes]/[No #bNo,Yes]", L"Yes/No\r\n"},
        {L"[,]", false, L"['a #' + IntToStr(2)]", L"a #2\r\n"},  // ")" after " #": no format
        {L"[,]", true, L"a[Zero]b['0']", L"ab0\r\n"},
        {L"[,]", false, L"a[Zero]b", L"a0b\r\n"},
        {L"[,]", false, L"['[x]'+'y']", L"[x]y\r\n"},
        {L"[,]", false, L"x [unclosed", L"x [unclosed\r\n"},
        {L"[,]", false, L"of [TotalPages#]", L"of [TotalPages#]\r\n"},
        {L"[,]", false, L"line 1\r\n[1+2]", L"line 1\r\n3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text));
        memo->ExpressionDelimiters = c.delimiters;
        memo->HideZeros = c.hideZeros;
        EXPECT_EQ(Printed(c.text), c.printed);
    }
    // The last row left the delimiters at "[,]", so with expressions allowed this text would print
    // 3.
    memo->AllowExpressions = false;
    EXPECT_EQ(Printed(L"[1+2]"), L"[1+2]\r\n");
}

TEST_F(MemoFixture, DisplayFormatsInACommaDecimalLocale) {
    // This locale writes a decimal comma and groups thousands with a dot, hence 1.234,50 for
    // 1234.5 and 2,5 for a plain text value.
    qvtest::LocaleGuard locale(qvtest::DayFirstLocale());
    // The first two rows differ in the separator alone: a dot given by the format wins over the
    // locale's comma. FormatValue is called directly, without a pass through the memo's lines, so
    // the expected texts carry no line break.
    struct Case {
        TrpFormatKind kind;
        const wchar_t* format;
        const wchar_t* separator;
        Variant value;
        const wchar_t* text;
    } cases[] = {
        {fkNumeric, L"%2.2f", L"", 3.14159, L"3,14"},
        {fkNumeric, L"%2.2f", L".", 3.14159, L"3.14"},
        {fkNumeric, L"#,##0.00", L"", 1234.5, L"1.234,50"},
        {fkNumeric, L"%2.2f", L"", String(L"abc"), L"abc"},  // no number: the value's text
        {fkDateTime, L"yyyy-mm-dd", L"", EncodeDate(2024, 3, 9), L"2024-03-09"},
        {fkBoolean, L"No,Yes", L"", true, L"Yes"},
        {fkBoolean, L"No,Yes", L"", false, L"No"},
        {fkText, L"", L"", 2.5, L"2,5"},
        {fkNumeric, L"%2.2f", L"", Null, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.format) + L" " + c.text);
        memo->DisplayFormat()->Kind = c.kind;
        memo->DisplayFormat()->FormatStr = c.format;
        memo->DisplayFormat()->DecimalSeparator = c.separator;
        EXPECT_EQ(memo->FormatValue(c.value), c.text);
    }
}

TEST_F(MemoFixture, RepeatedValuesAreSuppressedUntilTheyChange) {
    memo->SuppressRepeated = true;
    std::vector<String> printed;
    // Each call is a full output pass, so the remembered value has to survive EndOutput and the
    // next SetText. The comparison is with the value just before, not with all values seen: the
    // last "a" follows a "b" and prints again.
    for (const wchar_t* text : {L"a", L"a", L"b", L"b", L"a"}) printed.push_back(Printed(text));
    EXPECT_EQ(printed, (std::vector<String>{L"a\r\n", L"", L"b\r\n", L"", L"a\r\n"}));
}

TEST_F(MemoFixture, TotalPagesIsFilledInWhenThePageIsDrawn) {
    memo->SetText(L"Page 1 of [TotalPages#]");
    // Called without BeginOutput and EndOutput, so the fetched text stays in the memo for the
    // checks below.
    memo->FetchData();
    EXPECT_EQ(memo->Text(), L"Page 1 of [TotalPages#]\r\n");
    // The total is known only after the text was fetched, which is why the token has to outlive
    // FetchData. SearchText gives the finished text before anything is painted, and after Paint
    // the memo's own text holds the number too.
    memo->TotalPages = 12;
    EXPECT_EQ(memo->SearchText(), L"Page 1 of 12\r\n");
    qvtest::BitmapFixture page(320, 120, clWhite);
    memo->Paint(page.bitmap.Canvas(), 1, 1, 0, 0);
    EXPECT_EQ(memo->Text(), L"Page 1 of 12\r\n");
    EXPECT_LT(page.Count(clWhite), 320 * 120);  // drawn
}

TEST_F(MemoFixture, ALongMemoIsSplitOverItsFlowToMemo) {
    auto* next = new TrpMemoView(t.Band);
    memo->SetFlowTo(next);
    String text;
    for (int k = 1; k <= 30; ++k) text += L"line " + std::to_wstring(k) + L"\r\n";
    memo->SetText(text);
    // The height must be set before FetchData, which does the splitting: lines beyond it move to
    // the next memo.
    memo->SetHeight(100);
    memo->FetchData();
    const Integer kept = memo->Memo()->Count();
    EXPECT_GT(kept, 3);
    EXPECT_LT(kept, 10);
    EXPECT_EQ(memo->Memo()->Strings(kept - 1), L"line " + std::to_wstring(kept));
    EXPECT_EQ(next->Memo()->Count(), 30 - kept);
    EXPECT_EQ(next->Memo()->Strings(0), L"line " + std::to_wstring(kept + 1));
    // The moved lines have already been through FetchData; with expressions off, a bracket in them
    // is not evaluated a second time.
    EXPECT_FALSE(next->AllowExpressions);
    // What fits is measured by the memo's height.
    memo->SetText(text);
    // SetText has put all 30 lines back. FitPart must then leave as many as the split above did,
    // so both ways of dividing a memo agree.
    memo->BeginPart();
    EXPECT_GT(memo->FitPart(), 0);
    EXPECT_EQ(memo->Memo()->Count(), kept);
    // The memo holds a plain pointer to the next one and has to drop it here, or it would point to
    // a deleted object.
    delete next;
    EXPECT_EQ(memo->FlowTo(), nullptr);
}

TEST_F(MemoFixture, HeightsWidthsRotationAndDifferences) {
    memo->SetText(L"");
    memo->GapY = 1;
    EXPECT_EQ(memo->CalcHeight(), 2);
    memo->SetText(L"a\r\nb\r\nc");
    const Extended three = memo->CalcHeight();
    memo->SetText(L"a");
    EXPECT_NEAR(three - 2, 3 * (memo->CalcHeight() - 2), 2);
    memo->SetText(L"wide text here");
    const Extended narrow = memo->CalcWidth();
    memo->SetText(L"wide text here and more");
    EXPECT_GT(memo->CalcWidth(), narrow);

    // Whole turns are taken off and the sign is kept: 450 - 360 is 90, while -90 stays -90 and
    // does not become 270.
    memo->SetRotation(450);
    EXPECT_EQ(memo->Rotation(), 90);
    memo->SetRotation(-90);
    EXPECT_EQ(memo->Rotation(), -90);

    auto* copy = new TrpMemoView(t.Band);
    copy->Assign(memo);
    // The text is written even though the copy has the same one; properties that are equal, such
    // as the rotation, are left out.
    EXPECT_EQ(memo->DiffText(copy), " u=\"wide text here and more\"");
    memo->SetText(L"a<b\r\nc\r\n");
    copy->HAlign = haCenter;
    // The difference carries this memo's value, not the copy's haCenter. The text is escaped for
    // an attribute, and its final line break is dropped.
    EXPECT_EQ(memo->DiffText(copy), " HAlign=\"0\" u=\"a&#60;b&#13;&#10;c\"");
}

TEST_F(MemoFixture, MemosGoThroughTemplatesWithTheirText) {
    memo->SetName(L"Text1");
    memo->SetText(L"第一行\r\n[1+2]");
    memo->HAlign = haBlock;
    memo->DisplayFormat()->Kind = fkNumeric;
    memo->Highlight()->Condition = L"Value > 2";
    const std::string saved = SaveText(t.Report);
    TTestReport u;
    LoadText(u.Report, saved);
    auto* loaded = dynamic_cast<TrpMemoView*>(u.Report->FindObject(L"Text1"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Text(), memo->Text());
    EXPECT_EQ(loaded->HAlign, haBlock);
    EXPECT_EQ(loaded->DisplayFormat()->Kind, fkNumeric);
    EXPECT_EQ(loaded->Highlight()->Condition, L"Value > 2");
    // Saving the loaded report again and comparing the whole text also catches properties the
    // single checks above do not name.
    EXPECT_EQ(SaveText(u.Report), saved);
}

TEST_F(MemoFixture, StyleTakesTheReportsNamedStyle) {
    TrpStyleItem* heading = t.Report->Style()->Add();
    heading->SetName(L"Heading");
    heading->SetColor(clYellow);
    heading->Font()->SetName(L"DejaVu Sans");
    heading->Font()->SetSize(14);
    heading->Font()->SetStyle(TFontStyles{fsBold});
    heading->Frame()->Typ = TrpFrameTypes{ftLeft, ftTop};
    heading->Frame()->Width = 3;
    heading->Frame()->Color = clBlue;
    memo->SetName(L"Title");
    // Switched on first so that the later check proves the style turns it off; otherwise the
    // parent's font could replace the style's.
    memo->SetParentFont(true);

    memo->SetStyle(L"heading");  // names compare without regard to case
    EXPECT_EQ(memo->Style(), L"heading");
    EXPECT_EQ(memo->Color(), clYellow);
    EXPECT_EQ(memo->Font()->Size(), 14);
    EXPECT_EQ(memo->Font()->Style(), TFontStyles{fsBold});
    EXPECT_FALSE(memo->ParentFont());
    EXPECT_EQ(memo->Frame()->Typ, (TrpFrameTypes{ftLeft, ftTop}));
    // Copies: the style changed later leaves the memo as it was.
    heading->Frame()->Width = 5;
    heading->Font()->SetSize(20);
    EXPECT_EQ(memo->Frame()->Width, 3);
    EXPECT_EQ(memo->Font()->Size(), 14);

    // Drawn with the style's fill and frame.
    memo->SetBounds(0, 0, 40, 20);
    memo->SetText(L"");
    qvtest::BitmapFixture fixture(60, 40, clWhite);
    memo->Paint(fixture.bitmap.Canvas(), 1, 1, 5, 5);
    // The memo is painted at offset 5, 5 with a size of 40 by 20, so it covers 5 to 45 across and
    // 5 to 25 down. The first point lies in its middle, the other two on the left and top edges.
    EXPECT_EQ(fixture.At(25, 15), qvtest::Rgb(clYellow));
    EXPECT_EQ(fixture.At(5, 15), qvtest::Rgb(clBlue));
    EXPECT_EQ(fixture.At(25, 5), qvtest::Rgb(clBlue));

    // A name the report has no style for is only kept.
    memo->SetStyle(L"Missing");
    EXPECT_EQ(memo->Style(), L"Missing");
    EXPECT_EQ(memo->Color(), clYellow);

    // The styles travel with the template and the memo's own values with it;
    // clearing the report empties them.
    const std::string saved = SaveText(t.Report);
    TTestReport u;
    LoadText(u.Report, saved);
    ASSERT_EQ(u.Report->Style()->Count(), 1);
    const TrpStyleItem* read = u.Report->Style()->FindStyle(L"Heading");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Color(), clYellow);
    EXPECT_EQ(read->Font()->Size(), 20);
    EXPECT_EQ(read->Frame()->Width, 5);
    auto* title = dynamic_cast<TrpMemoView*>(u.Report->FindObject(L"Title"));
    ASSERT_NE(title, nullptr);
    // The memo was saved under the style name Missing, so 14 and 3 can only be its own saved
    // values; Heading has 20 and 5 by now.
    EXPECT_EQ(title->Font()->Size(), 14);
    EXPECT_EQ(title->Frame()->Width, 3);
    // The pointers read and title belong to this report, so nothing may use them after this call.
    u.Report->Clear();
    EXPECT_EQ(u.Report->Style()->Count(), 0);

    // A memo outside any report keeps the name only.
    TrpMemoView loose(nullptr);
    loose.SetStyle(L"Heading");
    EXPECT_EQ(loose.Style(), L"Heading");
    EXPECT_EQ(loose.Color(), clNone);
}
