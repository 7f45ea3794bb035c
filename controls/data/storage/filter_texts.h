// The words of filters: operator names and connectives for captions, and the
// entries of a column's filter value list. Each passes FilterWord.
#pragma once

#include "framework/rtl/resource_strings.h"

// The operator words from here to "is not blank" follow the order of TqxFilterOperatorKind,
// foEqual to foIsNotNull. Keep the two in step when adding a kind.
QV_RESOURCE_STRING(sqxFilterOperatorEqual, L"equals");
QV_RESOURCE_STRING(sqxFilterOperatorNotEqual, L"does not equal");
QV_RESOURCE_STRING(sqxFilterOperatorLess, L"is less than");
QV_RESOURCE_STRING(sqxFilterOperatorLessEqual, L"is less than or equal to");
QV_RESOURCE_STRING(sqxFilterOperatorGreater, L"is greater than");
QV_RESOURCE_STRING(sqxFilterOperatorGreaterEqual, L"is greater than or equal to");
QV_RESOURCE_STRING(sqxFilterOperatorLike, L"like");
QV_RESOURCE_STRING(sqxFilterOperatorNotLike, L"not like");
QV_RESOURCE_STRING(sqxFilterOperatorBetween, L"between");
QV_RESOURCE_STRING(sqxFilterOperatorNotBetween, L"not between");
QV_RESOURCE_STRING(sqxFilterOperatorInList, L"in");
QV_RESOURCE_STRING(sqxFilterOperatorNotInList, L"not in");
// The date words are complete predicates with their own "is": the date operators clear the display
// value, so no operand text follows them.
QV_RESOURCE_STRING(sqxFilterOperatorYesterday, L"is yesterday");
QV_RESOURCE_STRING(sqxFilterOperatorToday, L"is today");
QV_RESOURCE_STRING(sqxFilterOperatorTomorrow, L"is tomorrow");
QV_RESOURCE_STRING(sqxFilterOperatorLastWeek, L"is last week");
QV_RESOURCE_STRING(sqxFilterOperatorLastMonth, L"is last month");
QV_RESOURCE_STRING(sqxFilterOperatorLastYear, L"is last year");
QV_RESOURCE_STRING(sqxFilterOperatorThisWeek, L"is this week");
QV_RESOURCE_STRING(sqxFilterOperatorThisMonth, L"is this month");
QV_RESOURCE_STRING(sqxFilterOperatorThisYear, L"is this year");
QV_RESOURCE_STRING(sqxFilterOperatorNextWeek, L"is next week");
QV_RESOURCE_STRING(sqxFilterOperatorNextMonth, L"is next month");
QV_RESOURCE_STRING(sqxFilterOperatorNextYear, L"is next year");
QV_RESOURCE_STRING(sqxFilterOperatorIsNull, L"is blank");
QV_RESOURCE_STRING(sqxFilterOperatorIsNotNull, L"is not blank");
// These six refine "like" and "not like" by where the wildcard stands. With % as the wildcard,
// StripEdgeWildcards gives 1 for "ab%" (begins with), 2 for "%ab" (ends with) and 3 for "%ab%"
// (contains).
QV_RESOURCE_STRING(sqxFilterOperatorBeginsWith, L"begins with");
QV_RESOURCE_STRING(sqxFilterOperatorDoesNotBeginWith, L"does not begin with");
QV_RESOURCE_STRING(sqxFilterOperatorEndsWith, L"ends with");
QV_RESOURCE_STRING(sqxFilterOperatorDoesNotEndWith, L"does not end with");
QV_RESOURCE_STRING(sqxFilterOperatorContains, L"contains");
QV_RESOURCE_STRING(sqxFilterOperatorDoesNotContain, L"does not contain");
// Connectives are bare words without surrounding spaces, so whoever joins conditions into a
// caption has to add the spacing.
QV_RESOURCE_STRING(sqxFilterAndCaption, L"and");
QV_RESOURCE_STRING(sqxFilterOrCaption, L"or");
QV_RESOURCE_STRING(sqxFilterNotCaption, L"not");
// A noun for the missing value itself, unlike "is blank" above, which already includes the verb.
QV_RESOURCE_STRING(sqxFilterBlankCaption, L"blank");
// The parentheses belong to the text of these four entries, so a hook receives them too and its
// replacement has to bring its own.
QV_RESOURCE_STRING(sqxFilterBoxAllCaption, L"(All)");
QV_RESOURCE_STRING(sqxFilterBoxCustomCaption, L"(Custom...)");
QV_RESOURCE_STRING(sqxFilterBoxBlanksCaption, L"(Blanks)");
QV_RESOURCE_STRING(sqxFilterBoxNonBlanksCaption, L"(NonBlanks)");

// The loaded text through the filter-word hook (FilterResourceStringHook of the
// editor framework) when it is set.
String FilterWord(const ResourceString& AWord);
