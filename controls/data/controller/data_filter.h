// The controller's filter criteria: conditions bound to the controller's data
// fields, the value list of a column's filter drop-down ("(All)", "(Custom...)",
// the column's values, "(Blanks)", "(NonBlanks)"), and the list of extra filters
// a control evaluates itself. The criteria, the incremental filter and
// OnFilterRecord are applied by the recalculation's filter pass.
#pragma once

#include <vector>

#include "controls/data/storage/filter_criteria.h"

class TqxCustomDataController;
class TqxCustomDataField;
class TqxDataFilterCriteria;
class TqxDataFilterValueList;

using TqxDataFilterGetValueListEvent =
    TEvent<void(TqxFilterCriteria* Sender, Integer AItemIndex, TqxDataFilterValueList* AValueList)>;

// A condition on a data field; its link in streams and texts is the field's item.
class TqxDataFilterCriteriaItem : public TqxFilterCriteriaItem {
    QV_CLASS(TqxDataFilterCriteriaItem, TqxFilterCriteriaItem)
public:
    using TqxFilterCriteriaItem::TqxFilterCriteriaItem;

    Variant RecordValue(Integer ARecordIndex) const override;
    String LinkCaption() const override;
    String LinkFieldName() const override;
    // The field's item; nil without field.
    TObject* Link() const override;

    TqxCustomDataField* GetField() const;
    TqxCustomDataController* GetDataController() const;
};

class TqxDataFilterValueList : public TqxFilterValueList {
    QV_CLASS(TqxDataFilterValueList, TqxFilterValueList)
public:
    using TqxFilterValueList::TqxFilterValueList;
    // The special entries and the values of the item over every record,
    // filtered out or not.
    virtual void Load(Integer AItemIndex);
    TqxCustomDataController* GetDataController() const;
};

class TqxDataFilterCriteria : public TqxFilterCriteria {
    QV_CLASS(TqxDataFilterCriteria, TqxFilterCriteria)
public:
    explicit TqxDataFilterCriteria(TqxCustomDataController* ADataController);
    // Leaves the controller's extra filters first.
    ~TqxDataFilterCriteria() override;

    void Assign(TPersistent* Source) override;
    void AssignEvents(TqxFilterCriteria* ASource) override;
    Integer LinkId(TObject* ALink) const override;
    TObject* LinkFromId(Integer AId) const override;
    TqxFilterCriteriaItemClass ConditionClass() const override;
    TClassOf<TqxFilterValueList, TqxFilterCriteria*> ValueListClass() const override;
    // Posts and filters again unless this is an extra filter, something is being
    // destroyed or the controller's owner is loading.
    void DoChanged() override;
    // An item as the link stands for its field.
    TqxFilterCriteriaItem* AddCondition(TqxFilterCriteriaItemList* AGroup, TObject* ALink,
                                        TqxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                        const String& ADisplayValue) override;
    TqxFilterCriteriaItem* FindConditionByLink(TObject* ALink) const override;
    // The caller owns the list.
    virtual TqxDataFilterValueList* CreateValueList();
    // Active, with conditions, and the provider not in grid mode.
    virtual bool IsFiltering();

    bool Active() const { return active_; }
    void SetActive(bool AValue);
    TqxCustomDataController* DataController() const { return dataController_; }
    bool Destroying() const { return destroying_; }
    TqxDataFilterGetValueListEvent OnGetValueList;

protected:
    // "Criteria": the condition tree as binary data, stored when there is one.
    void DefineProperties(TFiler* Filer) override;
    // A condition is of the field of ALink (an item stands for its field).
    bool IsConditionOfLink(TqxFilterCriteriaItem* ACondition, TObject* ALink) const override;

private:
    // Refuses data left after the tree; the conditions are then as they were.
    void ReadCriteria(TStream* AStream);
    // The data field for an item (a field stays itself).
    TObject* FieldOfLink(TObject* ALink) const;

    bool active_ = false;
    TqxCustomDataController* dataController_;
    bool destroying_ = false;
};

using TqxDataFilterCriteriaClass = TClassOf<TqxDataFilterCriteria, TqxCustomDataController*>;

// The controller's extra filters; owns them.
class TqxDataFilterList : public TObject {
    QV_CLASS(TqxDataFilterList, TObject)
public:
    TqxDataFilterList() = default;
    // Frees every filter, the last first.
    ~TqxDataFilterList() override { Clear(); }
    void Add(TqxDataFilterCriteria* AFilter) { items_.push_back(AFilter); }
    // Takes AFilter out (not freed).
    void Remove(TqxDataFilterCriteria* AFilter);
    void Clear();
    bool Contains(const TqxDataFilterCriteria* AFilter) const;
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TqxDataFilterCriteria* Items(Integer AIndex) const { return items_.at(static_cast<size_t>(AIndex)); }
    void RemoveConditionsOfLink(TqxCustomDataField* AField);

private:
    std::vector<TqxDataFilterCriteria*> items_;
};
