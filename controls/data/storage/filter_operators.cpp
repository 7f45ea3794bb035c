/*
 * Holds the behaviour behind each kind of filter condition: whether a record value passes, how the
 * condition reads in a filter expression, and what name and value text a caption shows. An
 * operator keeps no operand of its own; it works on the value passed in or on that of its
 * condition, and reaches the criteria through that condition for wildcards, options and text
 * formatting. Negative operators derive from the positive ones and invert their result, so a
 * change to a positive operator changes both. Date operators also carry a computed range, which
 * must be prepared before they evaluate or write an expression. A table at the end turns an
 * operator kind into its class.
 */
#include "controls/data/storage/filter_operators.h"

#include "controls/data/storage/data_utils.h"
#include "controls/data/storage/filter_criteria.h"
#include "controls/data/storage/filter_texts.h"
#include "controls/data/storage/like_match.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/strings.h"

namespace {

// The record value is the left side in the ordering operators, so a negative result means the
// record lies below the operand. Callers test only the sign against 0.
Integer Compare(const Variant& AValue, const Variant& AOperand) { return CompareVariants(AValue, AOperand); }

// The elements of a one-dimensional array operand.
std::vector<Variant> Elements(const Variant& AArray) {
    // Runs over the array's real bounds, so an array from 1 to 3 works as well as one from 0 to 2,
    // and one whose high bound is below its low bound gives an empty vector. Callers check first
    // that the value is an array.
    std::vector<Variant> elements;
    const Integer low = VarArrayLowBound(AArray, 1);
    const Integer high = VarArrayHighBound(AArray, 1);
    for (Integer i = low; i <= high; ++i) elements.push_back(AArray[i]);
    return elements;
}

// "(" + A + ") AND (" + B + ")" and the like.
String Parenthesized(const String& AText) { return L"(" + AText + L")"; }

// The names of a ";" list, each trimmed.
std::vector<String> SplitNames(const String& AText) {
    std::vector<String> names;
    size_t start = 0;
    // The test is <= so that the position just past a final separator still yields a name: "A;"
    // gives "A" and an empty name, and an empty text gives one empty name. For "ID; Name" the
    // first pass takes "ID" and moves start to 3, the second takes the rest and trims it to
    // "Name".
    while (start <= AText.size()) {
        const size_t end = AText.find(L';', start);
        names.push_back(Trim(AText.substr(start, end == String::npos ? String::npos : end - start)));
        if (end == String::npos) break;
        start = end + 1;
    }
    return names;
}

// The parentheses make NOT cover the whole text. Without them it would bind to the first
// comparison of an AND or OR chain only.
String Negated(const String& AText) { return L"NOT (" + AText + L")"; }

// An operand array of exactly two elements: the bounds of a range.
bool IsPair(const Variant& AValue) {
    // The array test comes first because the dimension and bound calls need an array. The
    // difference of the bounds is compared, not their values, so 0 to 1 and 1 to 2 both count as a
    // pair.
    return VarIsArray(AValue) && VarArrayDimCount(AValue) == 1 &&
           VarArrayHighBound(AValue, 1) - VarArrayLowBound(AValue, 1) == 1;
}

// A value's text; an array's is the list of its elements' texts.
String OperandText(const Variant& AValue) {
    // A single value ends the recursion. An array of 1 and 2 becomes "(1, 2)", and an array inside
    // an array gets parentheses of its own.
    if (!VarIsArray(AValue)) return VarToStr(AValue);
    String text;
    for (const Variant& element : Elements(AValue)) {
        if (!text.empty()) text += L", ";
        text += OperandText(element);
    }
    return Parenthesized(text);
}

}  // namespace

// Base ---------------------------------------------------------------------------

TqxFilterCriteria* TqxFilterOperator::Criteria() const { return criteriaItem_->OwnerCriteria(); }

// Asks for the link text that is not localized, since it goes into an expression and not into a
// caption.
String TqxFilterOperator::FieldText() const { return Criteria()->ConditionLinkText(criteriaItem_, false); }

// Builds the text in three stages: the operator's own list form if ListValueExpression accepts the
// value, otherwise a form chosen by the variant's type, and last the criteria's FormatValueText.
// List forms call back into this method for their elements, so the method must stay usable for a
// single element as well as for the whole operand.
String TqxFilterOperator::ValueExpression(const Variant& AValue) const {
    String text;
    if (!ListValueExpression(AValue, text)) {
        switch (VarType(AValue) & varTypeMask) {
        case varNull: text = L"NULL"; break;
        // The quotes are added here, so an override of DateText returns the bare text.
        // BooleanText, in contrast, is written exactly as returned.
        case varDate: text = L"'" + Criteria()->DateText(AValue) + L"'"; break;
        case varOleStr:
        // QuotedStr doubles quotes inside the text, so O'Brien becomes 'O''Brien' and does not end
        // the literal early.
        case varString: text = QuotedStr(AValue.AsString()); break;
        case varBoolean: text = Criteria()->BooleanText(AValue); break;
        default:
            if (VarIsArray(AValue)) {
                // Any array a stream brings: the list of its elements.
                for (const Variant& element : Elements(AValue)) {
                    if (!text.empty()) text += L", ";
                    text += ValueExpression(element);
                }
                text = Parenthesized(text);
            } else
                text = VarToStr(AValue);
            break;
        }
    }
    // Runs last, so derived criteria can replace whatever was built. For an array it is called
    // once for each element, through the recursion, and then once more for the finished list.
    Criteria()->FormatValueText(criteriaItem_, AValue, text);
    return text;
}

QV_DEFINE_CLASS(TqxFilterOperator) {}

// Comparisons --------------------------------------------------------------------

bool TqxFilterEqualOperator::IsExpressionExpanded() const { return VarIsArray(CriteriaItem()->Value()); }

// An array operand belongs to a link over several fields, whose text is a ";" list of names
// matched to the elements by position. With the names "ID;Code" and the values 1 and 2 the result
// is "(ID = 1) AND (Code = 2)".
String TqxFilterEqualOperator::ExpandedExpression(const Variant& AValue) const {
    if (!VarIsArray(AValue)) return ValueExpression(AValue);
    const std::vector<String> names = SplitNames(FieldText());
    String text;
    const std::vector<Variant> elements = Elements(AValue);
    for (size_t k = 0; k < elements.size(); ++k) {
        if (k > 0) text += L" AND ";
        const String name = k < names.size() ? names[k] : String();
        text += Parenthesized(name + L" = " + ValueExpression(elements[k]));
    }
    return text;
}

bool TqxFilterEqualOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return Compare(ARecordValue, AOperand) == 0;
}
String TqxFilterEqualOperator::DisplayName() const { return FilterWord(sqxFilterOperatorEqual); }
QV_DEFINE_CLASS(TqxFilterEqualOperator) {}

// Negates the conjunction as a whole, giving "NOT ((ID = 1) AND (Code = 2))". A record that
// differs in just one field therefore passes, which negating each comparison would not allow.
String TqxFilterNotEqualOperator::ExpandedExpression(const Variant& AValue) const {
    return Negated(TqxFilterEqualOperator::ExpandedExpression(AValue));
}
bool TqxFilterNotEqualOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return !TqxFilterEqualOperator::Evaluate(ARecordValue, AOperand);
}
String TqxFilterNotEqualOperator::DisplayName() const { return FilterWord(sqxFilterOperatorNotEqual); }
QV_DEFINE_CLASS(TqxFilterNotEqualOperator) {}

bool TqxFilterLessOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return Compare(ARecordValue, AOperand) < 0;
}
String TqxFilterLessOperator::DisplayName() const { return FilterWord(sqxFilterOperatorLess); }
QV_DEFINE_CLASS(TqxFilterLessOperator) {}

bool TqxFilterLessEqualOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return Compare(ARecordValue, AOperand) <= 0;
}
String TqxFilterLessEqualOperator::DisplayName() const { return FilterWord(sqxFilterOperatorLessEqual); }
QV_DEFINE_CLASS(TqxFilterLessEqualOperator) {}

bool TqxFilterGreaterOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return Compare(ARecordValue, AOperand) > 0;
}
String TqxFilterGreaterOperator::DisplayName() const { return FilterWord(sqxFilterOperatorGreater); }
QV_DEFINE_CLASS(TqxFilterGreaterOperator) {}

bool TqxFilterGreaterEqualOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return Compare(ARecordValue, AOperand) >= 0;
}
String TqxFilterGreaterEqualOperator::DisplayName() const { return FilterWord(sqxFilterOperatorGreaterEqual); }
QV_DEFINE_CLASS(TqxFilterGreaterEqualOperator) {}

// Like ---------------------------------------------------------------------------

Integer TqxFilterLikeOperator::EdgeWildcards() const {
    // Works on a copy because StripEdgeWildcards changes the text it is given. Only the returned
    // code is wanted here, and the DisplayName methods choose their word by it.
    String text = OperandText(CriteriaItem()->Value());
    return StripEdgeWildcards(text, Criteria()->PercentWildcard());
}

void TqxFilterLikeOperator::AdjustDisplayValue(String& AText) const {
    // With operator descriptions shown, the caption already says "begins with" or "contains" in
    // words, so the wildcards at the edges would repeat it. Without that option the text keeps
    // them, as they are then the only sign of the kind of match.
    if (Criteria()->Options().Contains(fcoShowOperatorDescription))
        StripEdgeWildcards(AText, Criteria()->PercentWildcard());
}

// Both sides are compared as text, so a numeric record value 125 can match the pattern "12%". The
// wildcards are read from the criteria at each call, so a changed setting applies without creating
// the operator again.
bool TqxFilterLikeOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return MatchesLikeText(VarToStr(ARecordValue), VarToStr(AOperand), Criteria()->PercentWildcard(),
                           Criteria()->UnderscoreWildcard());
}

String TqxFilterLikeOperator::DisplayName() const {
    // The default case takes patterns without an edge wildcard, such as "a%b", for which none of
    // the special wordings would be true.
    switch (EdgeWildcards()) {
    case 1: return FilterWord(sqxFilterOperatorBeginsWith);
    case 2: return FilterWord(sqxFilterOperatorEndsWith);
    case 3: return FilterWord(sqxFilterOperatorContains);
    default: return FilterWord(sqxFilterOperatorLike);
    }
}
QV_DEFINE_CLASS(TqxFilterLikeOperator) {}

bool TqxFilterNotLikeOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return !TqxFilterLikeOperator::Evaluate(ARecordValue, AOperand);
}

String TqxFilterNotLikeOperator::DisplayName() const {
    switch (EdgeWildcards()) {
    case 1: return FilterWord(sqxFilterOperatorDoesNotBeginWith);
    case 2: return FilterWord(sqxFilterOperatorDoesNotEndWith);
    case 3: return FilterWord(sqxFilterOperatorDoesNotContain);
    default: return FilterWord(sqxFilterOperatorNotLike);
    }
}
QV_DEFINE_CLASS(TqxFilterNotLikeOperator) {}

// Between ------------------------------------------------------------------------

bool TqxFilterBetweenOperator::IsExpressionExpanded() const {
    // Only a pair of bounds makes a range; anything else is written as it stands.
    return Criteria()->TranslateBetween() && IsPair(CriteriaItem()->Value());
}

// Both bounds are inclusive, as in Evaluate. For a field Price and the bounds 1 and 5 the result
// is "(Price >= 1) AND (Price <= 5)".
String TqxFilterBetweenOperator::ExpandedExpression(const Variant& AValue) const {
    if (!IsPair(AValue)) return ValueExpression(AValue);
    const String field = FieldText();
    const std::vector<Variant> bounds = Elements(AValue);
    return Parenthesized(field + L" >= " + ValueExpression(bounds[0])) + L" AND " +
           Parenthesized(field + L" <= " + ValueExpression(bounds[1]));
}

void TqxFilterBetweenOperator::AdjustDisplayValue(String& AText) const {
    // Display text holds the bounds separated by ";", so "10; 20" becomes "10", the word for and,
    // "20". Without a separator the whole text is the low bound and the high one stays empty;
    // anything after a second separator is dropped.
    const size_t first = AText.find(L';');
    String low = AText.substr(0, first);
    String high;
    if (first != String::npos) {
        const size_t second = AText.find(L';', first + 1);
        high = AText.substr(first + 1, second == String::npos ? String::npos : second - first - 1);
    }
    AText = Trim(low) + L" " + FilterWord(sqxFilterAndCaption) + L" " + Trim(high);
}

// Writes the operand for the unexpanded form, such as "1 AND 5", without parentheses. Returning
// false for anything but a pair leaves the text untouched and sends ValueExpression on to its
// choice by type.
bool TqxFilterBetweenOperator::ListValueExpression(const Variant& AValue, String& AText) const {
    if (!IsPair(AValue)) return false;
    const std::vector<Variant> bounds = Elements(AValue);
    AText = ValueExpression(bounds[0]) + L" AND " + ValueExpression(bounds[1]);
    return true;
}

bool TqxFilterBetweenOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    // A record equal to either bound passes. The bounds are not sorted, so a range from 9 to 5
    // matches nothing.
    return Compare(AOperand[0], ARecordValue) <= 0 && Compare(ARecordValue, AOperand[1]) <= 0;
}
String TqxFilterBetweenOperator::DisplayName() const { return FilterWord(sqxFilterOperatorBetween); }
QV_DEFINE_CLASS(TqxFilterBetweenOperator) {}

// Keeps the range in one negated group, "NOT ((Price >= 1) AND (Price <= 5))", to agree with the
// inverted Evaluate below.
String TqxFilterNotBetweenOperator::ExpandedExpression(const Variant& AValue) const {
    return Negated(TqxFilterBetweenOperator::ExpandedExpression(AValue));
}
bool TqxFilterNotBetweenOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return !TqxFilterBetweenOperator::Evaluate(ARecordValue, AOperand);
}
String TqxFilterNotBetweenOperator::DisplayName() const { return FilterWord(sqxFilterOperatorNotBetween); }
QV_DEFINE_CLASS(TqxFilterNotBetweenOperator) {}

// In list ------------------------------------------------------------------------

bool TqxFilterInListOperator::IsExpressionExpanded() const { return Criteria()->TranslateIn(); }

// Rewrites the list as equality tests joined by OR: the values 1 and 2 for a field ID give "(ID =
// 1) OR (ID = 2)". An operand that is not an array is written as a plain value.
String TqxFilterInListOperator::ExpandedExpression(const Variant& AValue) const {
    if (!VarIsArray(AValue)) return ValueExpression(AValue);
    const String field = FieldText();
    String text;
    for (const Variant& element : Elements(AValue)) {
        if (!text.empty()) text += L" OR ";
        text += Parenthesized(field + L" = " + ValueExpression(element));
    }
    return text;
}

void TqxFilterInListOperator::AdjustDisplayValue(String& AText) const {
    String text;
    if (!AText.empty()) {
        // The display text separates its parts with ";", so "a; b" is rebuilt as "(a, b)" with the
        // spaces trimmed.
        for (const String& part : SplitNames(AText)) {
            if (!text.empty()) text += L", ";
            text += part;
        }
    }
    AText = Parenthesized(text);
}

bool TqxFilterInListOperator::ListValueExpression(const Variant& AValue, String& AText) const {
    // A refusal lets ValueExpression write a single value without list parentheses. An accepted
    // array, such as 1 and 2, becomes "(1, 2)" and skips the choice by type altogether.
    if (!VarIsArray(AValue)) return false;
    String text;
    for (const Variant& element : Elements(AValue)) {
        if (!text.empty()) text += L", ";
        text += ValueExpression(element);
    }
    AText = Parenthesized(text);
    return true;
}

bool TqxFilterInListOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    // An operand of the wrong shape raises an error and does not count as a mismatch. Otherwise
    // the negated operator, which calls this method, would let every record through.
    if (!VarIsArray(AOperand)) throw EVariantInvalidArgError(L"Variant is not an array");
    // Stops at the first equal element. An empty list matches no record, so the negated operator
    // then accepts all of them.
    for (const Variant& element : Elements(AOperand))
        if (ARecordValue == element) return true;
    return false;
}
String TqxFilterInListOperator::DisplayName() const { return FilterWord(sqxFilterOperatorInList); }
QV_DEFINE_CLASS(TqxFilterInListOperator) {}

String TqxFilterNotInListOperator::ExpandedExpression(const Variant& AValue) const {
    return Negated(TqxFilterInListOperator::ExpandedExpression(AValue));
}
bool TqxFilterNotInListOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return !TqxFilterInListOperator::Evaluate(ARecordValue, AOperand);
}
String TqxFilterNotInListOperator::DisplayName() const { return FilterWord(sqxFilterOperatorNotInList); }
QV_DEFINE_CLASS(TqxFilterNotInListOperator) {}

// Dates --------------------------------------------------------------------------

namespace {

// The first day of month AMonth (any integer: 0 is December before, 13 January after).
TDateTime FirstOfMonth(Integer AYear, Integer AMonth) {
    // Counts months from year 0 with January as 0, so division and remainder carry across a year's
    // end. Year 2024, month 0 gives 24287, which is 2023 remainder 11, so December 2023; month 13
    // gives 24300, which is 2025 remainder 0, so January 2025.
    const Integer months = AYear * 12 + (AMonth - 1);
    return EncodeDate(static_cast<Word>(months / 12), static_cast<Word>(months % 12 + 1), 1);
}

}  // namespace

// Ignores the operand and writes the range last computed by PrepareRange. The range includes its
// start and excludes its finish, matching Evaluate, so any time of day on the last day still
// belongs to it.
String TqxFilterDateOperator::ExpandedExpression(const Variant&) const {
    const String field = FieldText();
    return Parenthesized(field + L" >= " + ValueExpression(Variant::FromDateTime(start_))) + L" AND " +
           Parenthesized(field + L" < " + ValueExpression(Variant::FromDateTime(finish_)));
}

// Takes the current day from the system. The bounds then stay fixed until the next call, so an
// operator kept past midnight has to be prepared again to follow the new day.
void TqxFilterDateOperator::PrepareRange() { PrepareRangeFor(Date()); }

void TqxFilterDateOperator::PrepareRangeFor(TDateTime AToday) {
    // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes
    // 45000. Without the cut, a range for today would begin at the current time of day.
    const TDateTime today = static_cast<double>(static_cast<Int64>(AToday));
    Word year, month, day;
    DecodeDate(today, year, month, day);
    // The derived class picks what it needs from these four values. Which weekday begins a week is
    // decided by WeekStart alone.
    CalculateRange(today, WeekStart(today), year, month);
}

bool TqxFilterDateOperator::Evaluate(const Variant& ARecordValue, const Variant&) const {
    // A null record value is outside every date range, so it is turned away before it reaches the
    // comparisons. The condition's IsNullValue is virtual, so derived conditions can widen what
    // counts as null.
    if (CriteriaItem()->IsNullValue(ARecordValue)) return false;
    return Variant::FromDateTime(start_) <= ARecordValue && ARecordValue < Variant::FromDateTime(finish_);
}
QV_DEFINE_CLASS(TqxFilterDateOperator) {}

// Defines one date operator from its word and two bounds, written in terms of today (T), the start
// of the week (W), the year (Y) and the month (M). The finish is the first day after the range.
// The casts to void keep the compiler quiet about the values a given operator doesn't use.
#define QV_DATE_RANGE(Name, Word, StartExpression, FinishExpression)            \
    String Name::DisplayName() const { return FilterWord(Word); }               \
    void Name::CalculateRange(TDateTime T, TDateTime W, Integer Y, Integer M) { \
        (void)T, (void)W, (void)Y, (void)M;                                     \
        start_ = StartExpression;                                               \
        finish_ = FinishExpression;                                             \
    }                                                                           \
    QV_DEFINE_CLASS(Name) {}

// Neighbouring ranges share a bound, as yesterday ends at T where today begins, so no moment is
// missed or counted twice. The month rows rely on FirstOfMonth to accept months outside 1 to 12:
// in January last month starts at month 0, and in December next month runs from month 13 to month
// 14.
QV_DATE_RANGE(TqxFilterYesterdayOperator, sqxFilterOperatorYesterday, T - 1, T)
QV_DATE_RANGE(TqxFilterTodayOperator, sqxFilterOperatorToday, T, T + 1)
QV_DATE_RANGE(TqxFilterTomorrowOperator, sqxFilterOperatorTomorrow, T + 1, T + 2)
QV_DATE_RANGE(TqxFilterLastWeekOperator, sqxFilterOperatorLastWeek, W - 7, W)
QV_DATE_RANGE(TqxFilterThisWeekOperator, sqxFilterOperatorThisWeek, W, W + 7)
QV_DATE_RANGE(TqxFilterNextWeekOperator, sqxFilterOperatorNextWeek, W + 7, W + 14)
QV_DATE_RANGE(TqxFilterLastMonthOperator, sqxFilterOperatorLastMonth, FirstOfMonth(Y, M - 1), FirstOfMonth(Y, M))
QV_DATE_RANGE(TqxFilterThisMonthOperator, sqxFilterOperatorThisMonth, FirstOfMonth(Y, M), FirstOfMonth(Y, M + 1))
QV_DATE_RANGE(TqxFilterNextMonthOperator, sqxFilterOperatorNextMonth, FirstOfMonth(Y, M + 1), FirstOfMonth(Y, M + 2))
QV_DATE_RANGE(TqxFilterLastYearOperator, sqxFilterOperatorLastYear, FirstOfMonth(Y - 1, 1), FirstOfMonth(Y, 1))
QV_DATE_RANGE(TqxFilterThisYearOperator, sqxFilterOperatorThisYear, FirstOfMonth(Y, 1), FirstOfMonth(Y + 1, 1))
QV_DATE_RANGE(TqxFilterNextYearOperator, sqxFilterOperatorNextYear, FirstOfMonth(Y + 1, 1), FirstOfMonth(Y + 2, 1))

#undef QV_DATE_RANGE

// Null ---------------------------------------------------------------------------

void TqxFilterNullOperator::AdjustDisplayValue(String& AText) const {
    // With descriptions shown, the operator's name already states the null test, so a value text
    // after it would be redundant.
    if (Criteria()->Options().Contains(fcoShowOperatorDescription)) AText.clear();
}
bool TqxFilterNullOperator::Evaluate(const Variant& ARecordValue, const Variant&) const {
    // The operand plays no part; the condition decides what counts as null, in the same way as for
    // the date operators.
    return CriteriaItem()->IsNullValue(ARecordValue);
}
String TqxFilterNullOperator::DisplayName() const { return FilterWord(sqxFilterOperatorIsNull); }
QV_DEFINE_CLASS(TqxFilterNullOperator) {}

// Only the wrapping is added here; the inner text is whatever the positive null test writes for
// the same value.
String TqxFilterNotNullOperator::ExpandedExpression(const Variant& AValue) const {
    return Negated(TqxFilterNullOperator::ExpandedExpression(AValue));
}
bool TqxFilterNotNullOperator::Evaluate(const Variant& ARecordValue, const Variant& AOperand) const {
    return !TqxFilterNullOperator::Evaluate(ARecordValue, AOperand);
}
String TqxFilterNotNullOperator::DisplayName() const { return FilterWord(sqxFilterOperatorIsNotNull); }
QV_DEFINE_CLASS(TqxFilterNotNullOperator) {}

// Finds the class by using the kind's number as an index, so the table must keep the order in
// which the kinds are declared. Index 0 is equal, 6 is like and 25 is not null. The date kinds do
// not run by unit: last week, month and year (15 to 17) come first, then the three for the current
// period, then the three for the next. A new kind needs its entry at the matching position.
TqxFilterOperatorClass FilterOperatorClassOf(TqxFilterOperatorKind AKind) {
    using C = TqxFilterOperatorClass;
    static const C classes[kqxFilterOperatorKindCount] = {
        C::Of<TqxFilterEqualOperator>(),     C::Of<TqxFilterNotEqualOperator>(),
        C::Of<TqxFilterLessOperator>(),      C::Of<TqxFilterLessEqualOperator>(),
        C::Of<TqxFilterGreaterOperator>(),   C::Of<TqxFilterGreaterEqualOperator>(),
        C::Of<TqxFilterLikeOperator>(),      C::Of<TqxFilterNotLikeOperator>(),
        C::Of<TqxFilterBetweenOperator>(),   C::Of<TqxFilterNotBetweenOperator>(),
        C::Of<TqxFilterInListOperator>(),    C::Of<TqxFilterNotInListOperator>(),
        C::Of<TqxFilterYesterdayOperator>(), C::Of<TqxFilterTodayOperator>(),
        C::Of<TqxFilterTomorrowOperator>(),  C::Of<TqxFilterLastWeekOperator>(),
        C::Of<TqxFilterLastMonthOperator>(), C::Of<TqxFilterLastYearOperator>(),
        C::Of<TqxFilterThisWeekOperator>(),  C::Of<TqxFilterThisMonthOperator>(),
        C::Of<TqxFilterThisYearOperator>(),  C::Of<TqxFilterNextWeekOperator>(),
        C::Of<TqxFilterNextMonthOperator>(), C::Of<TqxFilterNextYearOperator>(),
        C::Of<TqxFilterNullOperator>(),      C::Of<TqxFilterNotNullOperator>(),
    };
    // The check is made on the plain number because a value cast to the enumeration can lie
    // outside its named kinds. It must come before the table is read.
    const Integer kind = static_cast<Integer>(AKind);
    if (kind < 0 || kind >= kqxFilterOperatorKindCount)
        throw ERangeError(L"Filter operator kind " + IntToStr(kind) + L" out of range");
    return classes[kind];
}
