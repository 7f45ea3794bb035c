/*
 * Replaces the null tests of a filter by their SQL forms when the data set is a query.
 * FilterOperatorAdapterFor finds the adapter for a data set's class in a list that lives from
 * StartDBFilter to StopDBFilter, and the caller then passes its operator class through
 * AdjustOperatorClass.
 */
#include "controls/data/db/db_filter_operators.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

QV_DEFINE_CLASS(TqxFilterSQLNullOperator) {}
QV_DEFINE_CLASS(TqxFilterSQLNotNullOperator) {}

void TqxDBFilterOperatorAdapter::AdjustOperatorClass(TDataSet* ADataSet, TqxFilterOperatorClass& AOperatorClass) const {
    if (!AOperatorClass.InheritsFrom(TqxFilterNullOperator::StaticClass())) return;
    if (AnsiUpperCase(ADataSet->ClassName()).find(AnsiUpperCase(L"Query")) == String::npos) return;
    // The not-null test comes first to pick its own replacement; whatever else descends from the
    // null operator gets the plain one.
    if (AOperatorClass.InheritsFrom(TqxFilterNotNullOperator::StaticClass()))
        AOperatorClass = TqxFilterOperatorClass::Of<TqxFilterSQLNotNullOperator>();
    else
        AOperatorClass = TqxFilterOperatorClass::Of<TqxFilterSQLNullOperator>();
}

QV_DEFINE_CLASS(TqxDBFilterOperatorAdapter) {}

namespace {

TqxDBAdapterList* adapters = nullptr;

void StartDBFilter() {
    adapters = new TqxDBAdapterList;
    adapters->RegisterAdapter(TDataSetClass::Of<TDataSet>(), TqxDBAdapterItemClass::Of<TqxDBFilterOperatorAdapter>());
}

void StopDBFilter() {
    delete adapters;
    adapters = nullptr;
}

}  // namespace

TqxDBFilterOperatorAdapter* FilterOperatorAdapterFor(TDataSet* ADataSet) {
    // The list is null before the unit starts and after it stops, and the answer then is no
    // adapter.
    if (!ADataSet || !adapters) return nullptr;
    Integer index = -1;
    if (!adapters->Find(TDataSetClass(ADataSet->ClassType()), index)) return nullptr;
    return dynamic_cast<TqxDBFilterOperatorAdapter*>(adapters->Items(index));
}

QV_UNIT(kUnitControlsData + 20, DataDBFilter, StartDBFilter, StopDBFilter);
