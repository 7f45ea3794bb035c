// Database master-detail and the data set filter. A detail controller shows
// the records of its data set that belong to the master's record, matched by
// DetailKeyFieldNames (detail fields) and MasterKeyFieldNames (master fields):
// it either moves a shared data set to them (Locate) or, in DetailInSQLMode,
// reopens a query whose "Params" take the master's key values. Which of the
// two a data set class does is up to the detail filter adapter registered for
// it. TqxDBDataFilterCriteria can hand the controller's filter to the data set
// (AutoDataSetFilter).
#pragma once

#include "controls/data/controller/data_details.h"
#include "controls/data/controller/data_filter.h"
#include "controls/data/db/db_adapters.h"
#include "framework/rtl/events.h"
#include "framework/rtl/variant.h"

class TqxDBDataController;
class TqxDBDataField;

// The master key field belongs to the master controller (its values are the
// master records' keys) and to this relation, which frees it.
class TqxDBDataRelation : public TqxCustomDataRelation {
    QV_CLASS(TqxDBDataRelation, TqxCustomDataRelation)
public:
    TqxDBDataRelation(TqxCustomDataRelationList* ARelationList, TObject* AItem)
        : TqxCustomDataRelation(ARelationList, AItem) {}
    ~TqxDBDataRelation() override;

    void RemoveDataField(TqxCustomDataField* AField) override;
    TqxDBDataField* MasterKeyField() const { return masterKeyField_; }
    // A master key field and the detail's DetailKeyFieldNames.
    bool IsLinked() const;
    // Made again from the detail's MasterKeyFieldNames (none without a detail).
    void RecreateMasterKeyField();
    // Empty when not linked; else the master record's key in the multiple-key form.
    Variant GetMasterRecordKey(Integer AMasterRecordIndex);
    TqxDBDataController* DetailDBDataController() const;

private:
    void FreeMasterKeyField();
    TqxDBDataField* masterKeyField_ = nullptr;
};

// Positions a detail data set on the master's records: by Locate, or in SQL
// mode by reopening the data set with its "Params" set to the key values.
class TqxDBProviderDetailFilterAdapter : public TqxDBAdapterItem {
    QV_CLASS(TqxDBProviderDetailFilterAdapter, TqxDBAdapterItem)
public:
    using TqxDBAdapterItem::TqxDBAdapterItem;
    // The data set's parameters of AKeyFieldNames hold AKeyValues; false
    // without "Params".
    virtual bool IsCurrentQuery(TDataSet* ADataSet, const String& AKeyFieldNames, const Variant& AKeyValues);
    virtual void First(TDataSet* ADataSet, const String& AKeyFieldNames, const Variant& AKeyValues, bool ASQLMode,
                       bool& AReopened);
};

// The adapter for the data set's class or its nearest registered ancestor;
// "DetailFilterController not found" when none is registered.
TqxDBProviderDetailFilterAdapter* DetailFilterAdapterFor(TDataSet* ADataSet);
// The list (made at start-up with the adapter for TDataSet).
TqxDBAdapterList* DetailFilterAdapters();

// The data set's "Params" (nil when it publishes none) and their values by a
// ";" list of names, in the multiple-key form.
class TParams;
TParams* DataSetParams(TDataSet* ADataSet);
Variant GetParamValue(TParams* AParams, const String& ANames);
void SetParamValue(TParams* AParams, const String& ANames, const Variant& AValues);

// A condition whose null operators follow the data set's filter operator adapter.
class TqxDBDataFilterCriteriaItem : public TqxDataFilterCriteriaItem {
    QV_CLASS(TqxDBDataFilterCriteriaItem, TqxDataFilterCriteriaItem)
public:
    using TqxDataFilterCriteriaItem::TqxDataFilterCriteriaItem;
    TqxFilterOperatorClass OperatorClass() const override;
};

class TqxDBDataFilterCriteria;
using TqxDBDataFilterBeforeChangeEvent =
    TEvent<void(TqxDBDataFilterCriteria* Sender, TDataSet* ADataSet, const String& AFilterText)>;
using TqxDBDataFilterFormatFilterTextValueEvent =
    TEvent<void(TqxDBDataFilterCriteria* Sender, const Variant& AValue, String& ADisplayValue)>;

class TqxDBDataFilterCriteria : public TqxDataFilterCriteria {
    QV_CLASS(TqxDBDataFilterCriteria, TqxDataFilterCriteria)
public:
    explicit TqxDBDataFilterCriteria(TqxCustomDataController* ADataController)
        : TqxDataFilterCriteria(ADataController) {}

    void Assign(TPersistent* Source) override;
    void AssignEvents(TqxFilterCriteria* ASource) override;
    void RestoreDefaults() override;
    TqxFilterCriteriaItemClass ConditionClass() const override;
    void FormatValueText(TqxFilterCriteriaItem* ACondition, const Variant& AValue,
                         String& ADisplayValue) const override;
    // Finishes an edit of the data set first, tells OnBeforeChange, hands the
    // filter to the data set with AutoDataSetFilter, then filters as inherited.
    void DoChanged() override;
    // Not while OnBeforeChange is assigned or the data set filters.
    bool IsFiltering() override;

    bool AutoDataSetFilter() const { return autoDataSetFilter_; }
    void SetAutoDataSetFilter(bool AValue);
    bool IgnoreOrigin() const { return ignoreOrigin_; }
    void SetIgnoreOrigin(bool AValue);
    // AutoDataSetFilter, a data set and no smart refresh.
    bool UsesDataSetFilter() const;

    TqxDBDataFilterBeforeChangeEvent OnBeforeChange;
    TqxDBDataFilterFormatFilterTextValueEvent OnFormatFilterTextValue;

private:
    TqxDBDataController* DBDataController() const;
    void ApplyDataSetFilter();
    bool autoDataSetFilter_ = false;
    bool ignoreOrigin_ = true;
};
