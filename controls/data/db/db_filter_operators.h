// The database side of the filter operators: null tests written the SQL way
// ("IS NULL", "IS NOT NULL") for query data sets, chosen through an adapter
// registered per data set class.
#pragma once

#include "controls/data/db/db_adapters.h"
#include "controls/data/storage/filter_operators.h"

class TqxFilterSQLNullOperator : public TqxFilterNullOperator {
    QV_CLASS(TqxFilterSQLNullOperator, TqxFilterNullOperator)
public:
    using TqxFilterNullOperator::TqxFilterNullOperator;
    String ExpressionSymbol() const override { return L"IS"; }
};

class TqxFilterSQLNotNullOperator : public TqxFilterNotNullOperator {
    QV_CLASS(TqxFilterSQLNotNullOperator, TqxFilterNotNullOperator)
public:
    using TqxFilterNotNullOperator::TqxFilterNotNullOperator;
    String ExpressionSymbol() const override { return L"IS NOT"; }
};

class TqxDBFilterOperatorAdapter : public TqxDBAdapterItem {
    QV_CLASS(TqxDBFilterOperatorAdapter, TqxDBAdapterItem)
public:
    using TqxDBAdapterItem::TqxDBAdapterItem;
    // A null operator class becomes its SQL form for a data set whose class
    // name holds "QUERY" (case ignored).
    virtual void AdjustOperatorClass(TDataSet* ADataSet, TqxFilterOperatorClass& AOperatorClass) const;
};

// The adapter for the data set's class or its nearest registered ancestor; nil
// for no data set or none registered.
TqxDBFilterOperatorAdapter* FilterOperatorAdapterFor(TDataSet* ADataSet);
