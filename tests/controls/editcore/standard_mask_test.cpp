// Standard masks: items built from mask texts, texts fitted into the
// positions, checked and turned into stored values.
#include "controls/editcore/standard_mask.h"

#include <gtest/gtest.h>

#include "framework/rtl/format_settings.h"

namespace {

// Marks such as "!", ">" and "<" and the settings tail take no position, so ">L<l<>a" counts 3 and
// "!(999)000;0;*" counts 8. A backslash makes the next character a literal: "\09" is a fixed 0
// followed by one digit position. The empty value holds spaces where the empty text holds blanks,
// and drops the literals when the second field is 0, so "000-0000;0;_" gives seven spaces, not
// eight characters.
TEST(StandardMask, ItemsEmptyTextAndEmptyValue) {
    TFormatSettingsSnapshot settings;
    DateSeparator = L'.';
    TimeSeparator = L'-';
    const struct {
        const wchar_t* mask;
        Integer count;
        const wchar_t* emptyText;
        const wchar_t* emptyValue;
    } cases[] = {
        {L"000-0000;1;_", 8, L"___-____", L"   -    "},
        {L"000-0000;0;_", 8, L"___-____", L"       "},
        {L"!(999)000;0;*", 8, L"(***)***", L"      "},
        {L"LL;1", 2, L"__", L"  "},
        {L"\\09", 2, L"0_", L"0 "},
        {L"0\\", 1, L"_", L" "},                               // a final "\" is dropped
        {L"00/00 00:00", 11, L"__.__ __-__", L"  .     -  "},  // separators of the moment
        {L"0;1;__", 6, L"_;1;__", L" ;1;__"},                  // a malformed tail is literal
        {L"0;2", 3, L"_;2", L" ;2"},
        {L">L<l<>a", 3, L"___", L"   "},
    };
    for (const auto& c : cases) {
        // The expectations below do not stop the loop, so the trace tells which mask a failure
        // belongs to.
        SCOPED_TRACE(testing::PrintToString(String(c.mask)));
        TqxStandardMask mask;
        mask.SetMask(c.mask);
        EXPECT_EQ(mask.Mask(), c.mask);
        EXPECT_EQ(mask.Count(), c.count);
        EXPECT_EQ(mask.EmptyText(), c.emptyText);
        EXPECT_EQ(mask.EmptyValue(), c.emptyValue);
    }
    // Case marks hold until the next one: ">" gives 0, "<" gives 1 and "<>" gives 2. The casts are
    // unchecked, so the positions indexed here must really be TqxStandardMaskManyItem objects.
    TqxStandardMask mask;
    mask.SetMask(L">L<l<>a");
    EXPECT_EQ(static_cast<TqxStandardMaskManyItem*>(mask.Items(0))->CaseControl(), 0);
    EXPECT_EQ(static_cast<TqxStandardMaskManyItem*>(mask.Items(1))->CaseControl(), 1);
    EXPECT_EQ(static_cast<TqxStandardMaskManyItem*>(mask.Items(2))->CaseControl(), 2);
    EXPECT_FALSE(static_cast<TqxStandardMaskManyItem*>(mask.Items(0))->Optional());
    EXPECT_TRUE(static_cast<TqxStandardMaskManyItem*>(mask.Items(1))->Optional());
    // Both settings are moved off their defaults first; otherwise the checks after Clear would
    // pass even if it reset nothing.
    mask.SetMask(L"0;0;*");
    EXPECT_FALSE(mask.SaveLiteralCharacters());
    EXPECT_EQ(mask.BlankChar(), L'*');
    mask.Clear();
    EXPECT_EQ(mask.Count(), 0);
    EXPECT_TRUE(mask.SaveLiteralCharacters());
    EXPECT_EQ(mask.BlankChar(), L'_');
}

// Fitting supplies missing literals, skips characters that suit no position and fills the rest
// with blanks: "1x2" loses its x and becomes "12_-____".
TEST(StandardMask, TextsAreFittedIntoThePositions) {
    const struct {
        const wchar_t* mask;
        const wchar_t* text;
        bool converted;
        const wchar_t* fitted;
    } cases[] = {
        {L"000-0000;1;_", L"1234567", true, L"123-4567"},
        {L"000-0000;1;_", L"123-4567", true, L"123-4567"},
        // The space takes the first free digit after the literal; the last digit is dropped.
        {L"000-0000;1;_", L"123 4567", true, L"123-_456"},
        {L"000-0000;1;_", L"12", true, L"12_-____"},
        {L"000-0000;1;_", L"1x2", true, L"12_-____"},
        {L">LL", L"ab", true, L"AB"},
        {L">LL", L"ab", false, L"ab"},
        // The copy converted by the alpha position is what the literal compares.
        {L">0\\A", L"a", true, L"_A"},
        {L"#99", L"-5", true, L"-5_"},
        {L"", L"abc", true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(String(c.mask)) << " "
                                        << testing::PrintToString(String(c.text)));
        TqxStandardMask mask;
        mask.SetMask(c.mask);
        // FitText rewrites its argument, so it needs a String of its own rather than the table's
        // constant.
        String text = c.text;
        mask.FitText(text, c.converted);
        EXPECT_EQ(text, c.fitted);
    }
}

// Blanks pass only in optional positions: "12_-4567" suits "999-0000" but not "000-0000".
TEST(StandardMask, TextsAreValidatedAndValuesExtracted) {
    const struct {
        const wchar_t* mask;
        const wchar_t* text;
        bool valid;
        const wchar_t* checked;
        const wchar_t* value;
    } cases[] = {
        {L"000-0000;1;_", L"123-4567", true, L"123-4567", L"123-4567"},
        {L"000-0000;0;_", L"123-4567", true, L"123-4567", L"1234567"},
        {L"000-0000;1;_", L"123-456", false, L"123-456", L"123-456"},     // wrong length
        {L"000-0000;1;_", L"12_-4567", false, L"12_-4567", L"12 -4567"},  // a required blank
        {L"999-0000;1;_", L"12_-4567", true, L"12_-4567", L"12 -4567"},   // an optional blank
        {L"999-0000;1;_", L"12 -4567", true, L"12 -4567", L"12 -4567"},
        {L"000-0000;1;_", L"123+4567", false, L"123+4567", L"123+4567"},
        {L">LL", L"ab", true, L"AB", L"AB"},
        {L"<LL;0;*", L"A*", false, L"a*", L"a "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(String(c.mask)) << " "
                                        << testing::PrintToString(String(c.text)));
        TqxStandardMask mask;
        mask.SetMask(c.mask);
        String text = c.text;
        // The check also rewrites the text, even when it fails: "A*" under "<LL;0;*" is refused,
        // yet comes back as "a*".
        EXPECT_EQ(mask.IsValid(text), c.valid);
        EXPECT_EQ(text, c.checked);
        // Extraction works on the text as the check left it and does not depend on its verdict:
        // the refused "a*" still yields "a ", its blank turned into a space.
        mask.ExtractValue(text);
        EXPECT_EQ(text, c.value);
    }
}

}  // namespace
