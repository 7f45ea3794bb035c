// Data fields: a field ties one item of the control (or nothing, for an internal
// field) to one value definition of the controller's storage. The list keeps item
// fields first, in item order, and internal fields after them, so the position of
// an item field is its item's index. A field can answer with another field's
// definition (a reference); chains are collapsed to their end when set.
#pragma once

#include <vector>

#include "controls/data/storage/data_storage.h"

class TComponent;
class TqxCustomDataController;
class TqxCustomDataFieldList;

class TqxCustomDataField : public TObject {
    QV_CLASS(TqxCustomDataField, TObject)
public:
    explicit TqxCustomDataField(TqxCustomDataFieldList* AFieldList);
    // Leaves the list (handing its definition to a field that referenced it), then
    // frees its own definition.
    ~TqxCustomDataField() override;

    // Takes over ASource's definition and value type; ASource keeps neither.
    virtual void Reassign(TqxCustomDataField* ASource);
    virtual void RemoveNotification(TComponent*) {}
    virtual bool CanModify(bool AEditingValue) const;
    virtual bool IsEditableWithoutProvider() const { return false; }
    virtual bool GetIsInternal() const { return isInternal_; }

    // The referenced field's settings when a reference is set.
    TqxValueDef* GetValueDef() const;
    TqxValueTypeClass GetValueTypeClass() const;
    bool GetTextStored() const;

    Integer GetIndex() const;
    void SetIndex(Integer AIndex);
    TqxCustomDataFieldList* FieldList() const { return fieldList_; }
    TqxCustomDataController* GetDataController() const;
    TComponent* GetNotifier() const;

    void SetIsInternal(bool AValue);
    void SetValueTypeClass(TqxValueTypeClass AValue);
    void SetTextStored(bool AValue);
    TqxCustomDataField* ReferenceField() const { return referenceField_; }
    // Ignored when it would close a cycle.
    void SetReferenceField(TqxCustomDataField* AValue);
    TObject* Item() const { return item_; }
    void SetItem(TObject* AValue) { item_ = AValue; }
    bool CompareByValue() const { return compareByValue_; }
    void SetCompareByValue(bool AValue) { compareByValue_ = AValue; }

    // The definition is freed at the outermost begin and made once at the last end.
    void BeginRecreateData();
    void EndRecreateData();
    // Reports a structure change through the provider unless its notifications are locked.
    void Changed();

    // Scratch state of the controller's walks.
    Integer CompareMode = 0;
    bool Processed = false;

private:
    friend class TqxCustomDataFieldList;
    void FreeValueDef();

    TqxCustomDataFieldList* fieldList_;
    bool isInternal_ = false;
    TObject* item_ = nullptr;
    Integer recreateLock_ = 0;
    bool compareByValue_ = false;
    TqxCustomDataField* referenceField_ = nullptr;
    bool textStored_ = false;
    TqxValueDef* valueDef_ = nullptr;
    TqxValueTypeClass valueTypeClass_;
};

using TqxCustomDataFieldClass = TClassOf<TqxCustomDataField, TqxCustomDataFieldList*>;

class TqxCustomDataFieldList : public TObject {
    QV_CLASS(TqxCustomDataFieldList, TObject)
public:
    explicit TqxCustomDataFieldList(TqxCustomDataController* ADataController);
    ~TqxCustomDataFieldList() override;

    virtual void RemoveNotification(TComponent* AComponent);

    // An internal field goes last, any other just before the first internal one.
    void Add(TqxCustomDataField* AField);
    // The controller forgets the field; the first field that referenced it takes
    // its definition over and the later ones reference that first one.
    void Remove(TqxCustomDataField* AField);
    // Frees the fields from the last.
    void Clear();

    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TqxCustomDataField* Items(Integer AIndex) const;  // EListError out of range
    Integer ItemCount() const { return Count() - internalCount_; }
    Integer InternalCount() const { return internalCount_; }
    TqxCustomDataField* FindByItem(TObject* AItem) const;
    Integer IndexOf(const TqxCustomDataField* AField) const;
    void Move(Integer ACurrentIndex, Integer ANewIndex);
    TqxCustomDataController* DataController() const { return dataController_; }
    bool FieldDestroyed = false;

private:
    friend class TqxCustomDataField;
    void RecountInternal();

    std::vector<TqxCustomDataField*> items_;
    TqxCustomDataController* dataController_;
    Integer internalCount_ = 0;
};

// Whether ADef is the column of an internal field (value readers skip those).
bool qxIsInternalFieldValueDef(const TqxValueDef* ADef);
