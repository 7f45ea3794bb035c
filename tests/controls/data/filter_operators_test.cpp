// Filter operators: evaluation of every kind, the filter expression and caption
// each writes, LIKE words, and the date ranges for fixed days under Monday-first
// and Sunday-first locales.
#include "controls/data/storage/filter_operators.h"

#include <gtest/gtest.h>

#include "framework/rtl/datetime.h"
#include "tests/controls/data/filter_fixture.h"
#include "tests/support/locale_guard.h"

namespace qvtest {
// Runs filter operators through conditions added to a TestCriteria, mostly from tables of cases.
// AddCondition creates the operator; the tests then call Evaluate on it directly or read the
// expression and caption that the criteria builds from it. No rows are added, so record values
// come from the tables and RecordValue plays no part. Date operators get a fixed day through
// PrepareRangeFor before their bounds or text are checked, which keeps the results independent of
// the clock.
QV_DEFINE_CLASS(TestCondition) {}
QV_DEFINE_CLASS(TestCriteria) {}
}  // namespace qvtest

namespace {

using qvtest::TestCriteria;

TEST(FilterOperators, EvaluateEveryComparingKind) {
    TestCriteria criteria;
    auto* column = criteria.AddColumn(L"F");
    // Both bounds belong to the range: 1 and 10 pass foBetween, while 0 and 11 fail it.
    const Variant range = VarArrayOf({1, 10});
    const Variant list = VarArrayOf({L"a", L"b"});
    const struct {
        TqxFilterOperatorKind kind;
        Variant operand;
        Variant value;
        bool passes;
    } cases[] = {
        {foEqual, 5, 5.0, true},
        {foEqual, 5, 6, false},
        {foNotEqual, 5, 6, true},
        {foLess, 1, Null, true},  // Null orders first
        {foLess, 1, 1, false},
        {foLessEqual, 1, 1, true},
        {foGreater, 1, 2, true},
        {foGreater, 1, Null, false},
        {foGreaterEqual, 2.5, 2.5, true},
        {foLess, 5, L"text", true},  // a conversion error counts as less
        {foBetween, range, 1, true},
        {foBetween, range, 10, true},
        {foBetween, range, 0, false},
        {foBetween, range, 11, false},
        {foNotBetween, range, 0, true},
        {foNotBetween, range, 10, false},
        {foInList, list, L"b", true},
        {foInList, list, L"c", false},
        {foNotInList, list, L"c", true},
        {foLike, L"a%", L"abc", true},
        {foLike, L"a%", L"ABC", false},
        {foNotLike, L"a_c", L"abc", false},
        {foEqual, Null, Null, true},  // equals with Null is the null test
        {foNotEqual, Null, 5, true},
        {foLike, Null, Null, true},
        {foIsNull, Null, L"", false},
        {foIsNotNull, Null, 0, true},
    };
    for (const auto& c : cases) {
        // Conditions pile up in the one criteria over the loop. That does no harm, because each
        // operator is evaluated by itself and the criteria's combined result is not used.
        TqxFilterCriteriaItem* condition = criteria.AddCondition(nullptr, column, c.kind, c.operand, L"");
        // The record value comes first and the operand second, so the case with foLess, operand 1
        // and value Null asks whether Null is less than 1.
        EXPECT_EQ(condition->Operator()->Evaluate(c.value, c.operand), c.passes)
            << condition->Operator()->ClassName() << L" " << VarToStr(c.value);
    }
    // Variant errors of the list and range kinds reach the criteria.
    TqxFilterCriteriaItem* between = criteria.AddCondition(nullptr, column, foBetween, 5, L"");
    // Adding the condition with a plain 5 must succeed; the missing array is reported only when
    // the operator is evaluated.
    EXPECT_THROW(between->Operator()->Evaluate(5, 5), EVariantError);
    TqxFilterCriteriaItem* in = criteria.AddCondition(nullptr, column, foInList, 5, L"");
    EXPECT_THROW(in->Operator()->Evaluate(5, 5), EVariantError);
}

TEST(FilterOperators, ClassesFlagsAndSymbols) {
    TestCriteria criteria;
    auto* column = criteria.AddColumn(L"F");
    // Walks the kinds by number, which relies on the enum being contiguous from 0 up to the count.
    for (int kind = 0; kind < kqxFilterOperatorKindCount; ++kind) {
        const auto k = static_cast<TqxFilterOperatorKind>(kind);
        // The list and range kinds get an array, the operand shape they work on; the other kinds
        // get a single value.
        const Variant operand = (k == foBetween || k == foNotBetween || k == foInList || k == foNotInList)
                                    ? VarArrayOf({1, 2})
                                    : Variant(1);
        TqxFilterOperator* op = criteria.AddCondition(nullptr, column, k, operand, L"")->Operator();
        EXPECT_EQ(op->ClassType(), FilterOperatorClassOf(k).ClassInfo());
        // These range checks lean on the order of the enum. A kind inserted between foBetween and
        // foNotInList would be expected to take a value list, and one inserted between foYesterday
        // and foNextYear to expand its expression.
        EXPECT_EQ(op->TakesValueList(), k >= foBetween && k <= foNotInList) << kind;
        EXPECT_EQ(op->IsNullTest(), k == foIsNull || k == foIsNotNull) << kind;
        EXPECT_EQ(op->IsExpressionExpanded(), k >= foYesterday && k <= foNextYear) << kind;
        if (k >= foYesterday && k <= foNextYear) {
            // For the relative date kinds the symbol and the display name are the same text.
            EXPECT_EQ(op->ExpressionSymbol(), op->DisplayName());
        }
    }
    // A number that stands for no kind must raise ERangeError instead of yielding a class.
    EXPECT_THROW(FilterOperatorClassOf(static_cast<TqxFilterOperatorKind>(26)), ERangeError);
}

// One condition's expression and caption.
struct TextCase {
    // May name several fields separated by semicolons; "A;B" with the values 1 and 2 gives one
    // comparison for each field, joined by AND.
    const wchar_t* field;
    TqxFilterOperatorKind kind;
    Variant value;
    // The caption is built from this text and not from the value: an IN list of 1 and 2 with empty
    // display text is captioned "in ()".
    const wchar_t* display;
    TqxFilterCriteriaOptions options;
    bool translate;  // TranslateBetween and TranslateIn
    // Null in this field or in the caption means that the case leaves that text unchecked.
    const wchar_t* expression;
    const wchar_t* caption;
};

TEST(FilterOperators, ExpressionsAndCaptions) {
    // With this option captions use words instead of symbols, so foGreater reads "is greater than"
    // where the expression keeps ">". For LIKE the words follow the wildcards at the edges:
    // "%abc%" contains abc, "abc%" begins with it, "%abc" ends with it, and a pattern such as "a_"
    // stays "not like a_".
    const TqxFilterCriteriaOptions described = TqxFilterCriteriaOptions() + fcoShowOperatorDescription;
    const TqxFilterCriteriaOptions plain;
    // For the list and range kinds the display text is split at semicolons and each part is
    // trimmed. " 1 ;10;99" is captioned "between 1 and 10" with the third part left out, while "1"
    // alone leaves the upper bound blank. foEqual keeps "1;2" whole.
    const TextCase cases[] = {
        {L"Name", foEqual, L"abc", L"abc", plain, false, L"(Name = 'abc')", L"(Name = abc)"},
        {L"Name", foEqual, L"it's", L"it's", described, false, L"(Name = 'it''s')", L"(Name equals it's)"},
        {L"A;B", foEqual, VarArrayOf({1, 2}), L"1;2", plain, false, L"((A = 1) AND (B = 2))", L"(A;B = 1;2)"},
        {L"A; B", foNotEqual, VarArrayOf({1, L"x"}), L"", plain, false, L"(NOT ((A = 1) AND (B = 'x')))", nullptr},
        {L"A", foEqual, VarArrayOf({1, 2}), L"", plain, false, L"((A = 1) AND ( = 2))", nullptr},
        {L"Qty", foGreater, 5, L"5", described, false, L"(Qty > 5)", L"(Qty is greater than 5)"},
        {L"Qty", foInList, VarArrayOf({1, 2, 3}), L"1; 2 ;3", plain, false, L"(Qty IN (1, 2, 3))",
         L"(Qty in (1, 2, 3))"},
        {L"Qty", foInList, VarArrayOf({1, 2}), L"", plain, true, L"((Qty = 1) OR (Qty = 2))", L"(Qty in ())"},
        {L"Qty", foNotInList, VarArrayOf({1, 2}), L"1;2", plain, true, L"(NOT ((Qty = 1) OR (Qty = 2)))",
         L"(Qty not in (1, 2))"},
        {L"Qty", foBetween, VarArrayOf({1, 10}), L" 1 ;10;99", plain, false, L"(Qty BETWEEN 1 AND 10)",
         L"(Qty between 1 and 10)"},
        {L"Qty", foBetween, VarArrayOf({1, 10}), L"1;10", plain, true, L"((Qty >= 1) AND (Qty <= 10))", nullptr},
        {L"Qty", foNotBetween, VarArrayOf({1, 10}), L"1", plain, true, L"(NOT ((Qty >= 1) AND (Qty <= 10)))",
         L"(Qty not between 1 and )"},
        {L"Name", foLike, L"%abc%", L"%abc%", plain, false, L"(Name LIKE '%abc%')", L"(Name LIKE %abc%)"},
        {L"Name", foLike, L"%abc%", L"%abc%", described, false, nullptr, L"(Name contains abc)"},
        {L"Name", foLike, L"abc%", L"abc%", described, false, nullptr, L"(Name begins with abc)"},
        {L"Name", foLike, L"%abc", L"%abc", described, false, nullptr, L"(Name ends with abc)"},
        {L"Name", foLike, L"abc", L"abc", described, false, nullptr, L"(Name like abc)"},
        {L"Name", foNotLike, L"abc%", L"abc%", described, false, L"(Name NOT LIKE 'abc%')",
         L"(Name does not begin with abc)"},
        {L"Name", foNotLike, L"%a%", L"%a%", described, false, nullptr, L"(Name does not contain a)"},
        {L"Name", foNotLike, L"%a", L"%a", described, false, nullptr, L"(Name does not end with a)"},
        {L"Name", foNotLike, L"a_", L"a_", described, false, nullptr, L"(Name not like a_)"},
        {L"Name", foEqual, Null, L"", plain, false, L"(Name = NULL)", L"(Name = blank)"},
        {L"Name", foEqual, Null, L"", described, false, nullptr, L"(Name is blank)"},
        {L"Name", foNotEqual, Null, L"", described, false, L"(Name <> NULL)", L"(Name is not blank)"},
        {L"Ok", foEqual, true, L"yes", plain, false, L"(Ok = True)", L"(Ok = yes)"},
        {L"D", foEqual, Variant::FromDateTime(EncodeDate(2024, 1, 3)), L"3.1.", plain, false, L"(D = '2024-01-03')",
         nullptr},
    };
    for (const TextCase& c : cases) {
        // A fresh criteria for each case keeps the expression and caption down to a single
        // condition.
        TestCriteria criteria;
        criteria.SetOptions(c.options);
        // One flag can drive both settings because a case holds a single condition, which is
        // either a range or a list. Translated, BETWEEN becomes two comparisons joined by AND, and
        // IN becomes equalities joined by OR.
        criteria.SetTranslateBetween(c.translate);
        criteria.SetTranslateIn(c.translate);
        // Fixes how dates are written in the expression, so 3 January 2024 comes out as
        // '2024-01-03' whatever the display text "3.1." says.
        criteria.SetDateTimeFormat(L"yyyy-mm-dd");
        criteria.AddCondition(nullptr, criteria.AddColumn(c.field), c.kind, c.value, c.display);
        if (c.expression) {
            EXPECT_EQ(criteria.FilterExpression(), c.expression);
        }
        if (c.caption) {
            EXPECT_EQ(criteria.FilterCaption(), c.caption);
        }
    }
}

TEST(FilterOperators, DateRangeExpressionsUseTheDateFormat) {
    TestCriteria criteria;
    criteria.SetDateTimeFormat(L"yyyy-mm-dd");
    TqxFilterCriteriaItem* today =
        criteria.AddCondition(nullptr, criteria.AddColumn(L"D", L"Date"), foToday, Null, L"ignored");
    // The added 0.75 is 18:00 on that day. The time must drop out, so the range runs from the
    // start of the 3rd up to, but not including, the 4th.
    static_cast<TqxFilterDateOperator*>(today->Operator())->PrepareRangeFor(EncodeDate(2024, 1, 3) + 0.75);
    EXPECT_EQ(criteria.FilterExpression(), L"((D >= '2024-01-03') AND (D < '2024-01-04'))");
    // The caption takes its wording from the operator. The display text passed in has no effect on
    // it, though DisplayValue still returns that text.
    EXPECT_EQ(criteria.FilterCaption(), L"(Date is today)");
    EXPECT_EQ(today->DisplayValue(), L"ignored");
}

TEST(FilterOperators, DateRangesForFixedDays) {
    const auto D = [](int y, int m, int d) {
        return EncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d));
    };
    // The locale decides where a week begins. For Wednesday 3 January 2024 this week starts on
    // Monday 1 January under the German locale and on Sunday 31 December under the US one.
    const LANGID mondayFirst = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    const LANGID sundayFirst = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const struct {
        LANGID locale;
        TDateTime today;
        TqxFilterOperatorKind kind;
        // The start belongs to the range and the finish does not, so yesterday, seen from 3
        // January, is stored as 2 January to 3 January.
        TDateTime start, finish;
    } cases[] = {
        // Wednesday 3 January 2024.
        {mondayFirst, D(2024, 1, 3), foYesterday, D(2024, 1, 2), D(2024, 1, 3)},
        {mondayFirst, D(2024, 1, 3), foToday, D(2024, 1, 3), D(2024, 1, 4)},
        {mondayFirst, D(2024, 1, 3), foTomorrow, D(2024, 1, 4), D(2024, 1, 5)},
        {mondayFirst, D(2024, 1, 3), foThisWeek, D(2024, 1, 1), D(2024, 1, 8)},
        {mondayFirst, D(2024, 1, 3), foLastWeek, D(2023, 12, 25), D(2024, 1, 1)},
        {mondayFirst, D(2024, 1, 3), foNextWeek, D(2024, 1, 8), D(2024, 1, 15)},
        {sundayFirst, D(2024, 1, 3), foThisWeek, D(2023, 12, 31), D(2024, 1, 7)},
        {sundayFirst, D(2024, 1, 3), foLastWeek, D(2023, 12, 24), D(2023, 12, 31)},
        {mondayFirst, D(2024, 1, 3), foLastMonth, D(2023, 12, 1), D(2024, 1, 1)},
        {mondayFirst, D(2024, 1, 3), foThisMonth, D(2024, 1, 1), D(2024, 2, 1)},
        {mondayFirst, D(2024, 1, 3), foNextMonth, D(2024, 2, 1), D(2024, 3, 1)},
        {mondayFirst, D(2024, 1, 3), foLastYear, D(2023, 1, 1), D(2024, 1, 1)},
        {mondayFirst, D(2024, 1, 3), foThisYear, D(2024, 1, 1), D(2025, 1, 1)},
        {mondayFirst, D(2024, 1, 3), foNextYear, D(2025, 1, 1), D(2026, 1, 1)},
        // Sunday 31 December 2023: the week starts that day or six days before.
        {mondayFirst, D(2023, 12, 31), foThisWeek, D(2023, 12, 25), D(2024, 1, 1)},
        {sundayFirst, D(2023, 12, 31), foThisWeek, D(2023, 12, 31), D(2024, 1, 7)},
        {sundayFirst, D(2023, 12, 31), foNextWeek, D(2024, 1, 7), D(2024, 1, 14)},
        {mondayFirst, D(2023, 12, 31), foTomorrow, D(2024, 1, 1), D(2024, 1, 2)},
        {mondayFirst, D(2023, 12, 31), foThisMonth, D(2023, 12, 1), D(2024, 1, 1)},
        {mondayFirst, D(2023, 12, 31), foNextMonth, D(2024, 1, 1), D(2024, 2, 1)},
        {mondayFirst, D(2023, 12, 31), foLastMonth, D(2023, 11, 1), D(2023, 12, 1)},
        {mondayFirst, D(2023, 11, 15), foNextMonth, D(2023, 12, 1), D(2024, 1, 1)},
        {mondayFirst, D(2023, 12, 31), foThisYear, D(2023, 1, 1), D(2024, 1, 1)},
    };
    for (const auto& c : cases) {
        // Comes first in the loop body so that the case's locale is in force when the range is
        // worked out.
        qvtest::ThreadLocaleGuard locale(MAKELCID(c.locale, SORT_DEFAULT));
        TestCriteria criteria;
        TqxFilterCriteriaItem* condition = criteria.AddCondition(nullptr, criteria.AddColumn(L"D"), c.kind, Null, L"");
        // The cast holds only because every kind in the table is a relative date kind; another
        // kind would need its own test.
        auto* op = static_cast<TqxFilterDateOperator*>(condition->Operator());
        // Noon is passed instead of midnight, to show that the time of day does not shift the
        // bounds: the expected values are all whole days.
        op->PrepareRangeFor(c.today + 0.5);
        EXPECT_EQ(op->Start(), c.start) << op->ClassName() << L" " << DateToStr(c.today);
        EXPECT_EQ(op->Finish(), c.finish) << op->ClassName() << L" " << DateToStr(c.today);
        // The start is in, the end out, Null never.
        EXPECT_TRUE(op->Evaluate(Variant::FromDateTime(c.start), Null));
        // A date value counts days, so 1/86400 is one second. This checks 23:59:59 on the last
        // day, and the check two lines below does the same for the second before the start.
        EXPECT_TRUE(op->Evaluate(Variant::FromDateTime(c.finish - 1.0 / 86400), Null));
        EXPECT_FALSE(op->Evaluate(Variant::FromDateTime(c.finish), Null));
        EXPECT_FALSE(op->Evaluate(Variant::FromDateTime(c.start - 1.0 / 86400), Null));
        EXPECT_FALSE(op->Evaluate(Null, Null));
    }
}

}  // namespace
