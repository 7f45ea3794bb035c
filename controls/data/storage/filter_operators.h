// Filter operators: every condition of a filter owns one. It decides whether a
// record's value passes, and writes the condition as a filter expression
// (field names, symbols, quoted values) or as a caption (words, display values).
// The kind number (0..25) is what a filter stream stores.
#pragma once

#include "framework/rtl/object.h"
#include "framework/rtl/type_info.h"
#include "framework/rtl/variant.h"

class TqxFilterCriteria;
class TqxFilterCriteriaItem;

QV_ENUM(TqxFilterOperatorKind, foEqual, foNotEqual, foLess, foLessEqual, foGreater, foGreaterEqual, foLike, foNotLike,
        foBetween, foNotBetween, foInList, foNotInList, foYesterday, foToday, foTomorrow, foLastWeek, foLastMonth,
        foLastYear, foThisWeek, foThisMonth, foThisYear, foNextWeek, foNextMonth, foNextYear, foIsNull, foIsNotNull)
constexpr Integer kqxFilterOperatorKindCount = 26;

class TqxFilterOperator : public TObject {
    QV_CLASS(TqxFilterOperator, TObject)
public:
    explicit TqxFilterOperator(TqxFilterCriteriaItem* ACriteriaItem) : criteriaItem_(ACriteriaItem) {}

    // The condition written out in full (field by field, range by range).
    virtual String ExpandedExpression(const Variant& AValue) const { return ValueExpression(AValue); }
    // A value as an expression: "NULL", 'date', 'text', Boolean and plain texts.
    virtual String ValueExpression(const Variant& AValue) const;
    virtual void AdjustDisplayValue(String&) const {}
    virtual void PrepareRange() {}
    virtual bool ListValueExpression(const Variant&, String&) const { return false; }
    virtual bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const = 0;
    virtual String DisplayName() const { return ExpressionSymbol(); }
    virtual String ExpressionSymbol() const = 0;
    virtual bool TakesValueList() const { return false; }
    virtual bool IsExpressionExpanded() const { return false; }
    virtual bool IsNullTest() const { return false; }

    TqxFilterCriteriaItem* CriteriaItem() const { return criteriaItem_; }
    TqxFilterCriteria* Criteria() const;

protected:
    // The condition's field text for expressions.
    String FieldText() const;

private:
    TqxFilterCriteriaItem* criteriaItem_;
};

using TqxFilterOperatorClass = TClassOf<TqxFilterOperator, TqxFilterCriteriaItem*>;

#define QV_FILTER_OPERATOR(Name, Parent) \
    class Name : public Parent {         \
        QV_CLASS(Name, Parent)           \
    public:                              \
        using Parent::Parent;

QV_FILTER_OPERATOR(TqxFilterEqualOperator, TqxFilterOperator)
String ExpandedExpression(const Variant& AValue) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"="; }
bool IsExpressionExpanded() const override;
}
;

QV_FILTER_OPERATOR(TqxFilterNotEqualOperator, TqxFilterEqualOperator)
String ExpandedExpression(const Variant& AValue) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"<>"; }
}
;

QV_FILTER_OPERATOR(TqxFilterLessOperator, TqxFilterOperator)
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"<"; }
}
;

QV_FILTER_OPERATOR(TqxFilterLessEqualOperator, TqxFilterOperator)
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"<="; }
}
;

QV_FILTER_OPERATOR(TqxFilterGreaterOperator, TqxFilterOperator)
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L">"; }
}
;

QV_FILTER_OPERATOR(TqxFilterGreaterEqualOperator, TqxFilterOperator)
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L">="; }
}
;

// The criteria's wildcards; the display name tells begins/ends with and contains.
QV_FILTER_OPERATOR(TqxFilterLikeOperator, TqxFilterOperator)
void AdjustDisplayValue(String& AText) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"LIKE"; }

protected:
// StripEdgeWildcards of the operand's text.
Integer EdgeWildcards() const;
}
;

QV_FILTER_OPERATOR(TqxFilterNotLikeOperator, TqxFilterLikeOperator)
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"NOT LIKE"; }
}
;

// Elements 0 and 1 of the operand array are the bounds, both included.
QV_FILTER_OPERATOR(TqxFilterBetweenOperator, TqxFilterOperator)
String ExpandedExpression(const Variant& AValue) const override;
void AdjustDisplayValue(String& AText) const override;
bool ListValueExpression(const Variant& AValue, String& AText) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"BETWEEN"; }
bool TakesValueList() const override { return true; }
bool IsExpressionExpanded() const override;
}
;

QV_FILTER_OPERATOR(TqxFilterNotBetweenOperator, TqxFilterBetweenOperator)
String ExpandedExpression(const Variant& AValue) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"NOT BETWEEN"; }
}
;

QV_FILTER_OPERATOR(TqxFilterInListOperator, TqxFilterOperator)
String ExpandedExpression(const Variant& AValue) const override;
void AdjustDisplayValue(String& AText) const override;
bool ListValueExpression(const Variant& AValue, String& AText) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"IN"; }
bool TakesValueList() const override { return true; }
bool IsExpressionExpanded() const override;
}
;

QV_FILTER_OPERATOR(TqxFilterNotInListOperator, TqxFilterInListOperator)
String ExpandedExpression(const Variant& AValue) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"NOT IN"; }
}
;

// A range of dates relative to today: [Start, Finish).
QV_FILTER_OPERATOR(TqxFilterDateOperator, TqxFilterOperator)
String ExpandedExpression(const Variant& AValue) const override;
void AdjustDisplayValue(String& AText) const override { AText.clear(); }
void PrepareRange() override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String ExpressionSymbol() const override { return DisplayName(); }
bool IsExpressionExpanded() const override { return true; }

// The range for the day AToday (PrepareRange uses today).
void PrepareRangeFor(TDateTime AToday);
TDateTime Start() const { return start_; }
TDateTime Finish() const { return finish_; }

protected:
// The range for the day T whose week begins on W, in year Y and month M.
virtual void CalculateRange(TDateTime T, TDateTime W, Integer Y, Integer M) = 0;
TDateTime start_ = 0;
TDateTime finish_ = 0;
}
;

#define QV_FILTER_DATE_OPERATOR(Name)                                             \
    QV_FILTER_OPERATOR(Name, TqxFilterDateOperator)                               \
    String DisplayName() const override;                                          \
                                                                                  \
protected:                                                                        \
    void CalculateRange(TDateTime T, TDateTime W, Integer Y, Integer M) override; \
    }                                                                             \
    ;

QV_FILTER_DATE_OPERATOR(TqxFilterYesterdayOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterTodayOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterTomorrowOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterLastWeekOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterLastMonthOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterLastYearOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterThisWeekOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterThisMonthOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterThisYearOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterNextWeekOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterNextMonthOperator)
QV_FILTER_DATE_OPERATOR(TqxFilterNextYearOperator)

// The criteria's Null test ("=" NULL in an expression).
QV_FILTER_OPERATOR(TqxFilterNullOperator, TqxFilterEqualOperator)
void AdjustDisplayValue(String& AText) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
bool IsNullTest() const override { return true; }
}
;

QV_FILTER_OPERATOR(TqxFilterNotNullOperator, TqxFilterNullOperator)
String ExpandedExpression(const Variant& AValue) const override;
bool Evaluate(const Variant& ARecordValue, const Variant& AOperand) const override;
String DisplayName() const override;
String ExpressionSymbol() const override { return L"<>"; }
}
;

#undef QV_FILTER_DATE_OPERATOR
#undef QV_FILTER_OPERATOR

// The class of each kind (the table of kinds 0..25).
TqxFilterOperatorClass FilterOperatorClassOf(TqxFilterOperatorKind AKind);
