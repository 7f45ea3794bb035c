// Master-detail bookkeeping. A master controller holds relations, one per kind
// of detail; each master record may own a detail object (kept in an internal
// object field of the master's storage, which frees it with the record) that
// holds per relation a link object leading to that record's detail controller,
// the active relation and whether the detail is expanded. A detail controller is
// the pattern of a relation or a clone bound to one master record; descendants
// make the link objects and clones (this library makes none).
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/object.h"

class TqxCustomDataController;
class TqxCustomDataField;
class TqxCustomDataRelationList;

class TqxCustomDataRelation : public TObject {
    QV_CLASS(TqxCustomDataRelation, TObject)
public:
    // Adds itself to ARelationList.
    TqxCustomDataRelation(TqxCustomDataRelationList* ARelationList, TObject* AItem);
    // Detaches its pattern controller, then leaves the list.
    ~TqxCustomDataRelation() override;

    virtual void RemoveDataField(TqxCustomDataField*) {}

    void Changed();
    // The master.
    TqxCustomDataController* GetDataController() const;
    Integer GetIndex() const;
    TqxCustomDataController* DetailDataController() const { return detailDataController_; }
    TObject* Item() const { return item_; }
    TqxCustomDataRelationList* RelationList() const { return relationList_; }

private:
    friend class TqxCustomDataRelationList;
    friend class TqxCustomDataController;
    TqxCustomDataController* detailDataController_ = nullptr;
    TObject* item_;
    TqxCustomDataRelationList* relationList_ = nullptr;
};

using TqxCustomDataRelationClass = TClassOf<TqxCustomDataRelation, TqxCustomDataRelationList*, TObject*>;

// One relation's part of a master record's detail: the link object (owned).
class TqxDetailInfoObject : public TObject {
    QV_CLASS(TqxDetailInfoObject, TObject)
public:
    TqxDetailInfoObject() = default;
    ~TqxDetailInfoObject() override;
    // Forgets the link object without freeing it.
    TObject* ReleaseLinkObject();
    void SetLinkObject(TObject* AValue);
    TObject* LinkObject() const { return linkObject_.get(); }
    bool Changed = false;

private:
    std::unique_ptr<TObject> linkObject_;
};

class TqxDetailObject : public TObject {
    QV_CLASS(TqxDetailObject, TObject)
public:
    TqxDetailObject() = default;
    ~TqxDetailObject() override { Clear(); }

    void SetInfoObjectCount(Integer ACount);
    Integer InfoObjectCount() const { return static_cast<Integer>(infoObjects_.size()); }
    TqxDetailInfoObject* GetInfoObject(Integer AIndex) const;
    TObject* GetLinkObject(Integer AIndex) const;
    void SetLinkObject(Integer AIndex, TObject* AValue);
    void FreeInfoObject(Integer AIndex);
    void Clear();
    bool IsEmpty() const;
    // Clears every changed flag; true when one was set.
    bool ResetChanged();

    Integer ActiveRelationIndex = -1;
    bool Expanded = false;

private:
    std::vector<std::unique_ptr<TqxDetailInfoObject>> infoObjects_;
};

class TqxCustomDataRelationList : public TObject {
    QV_CLASS(TqxCustomDataRelationList, TObject)
public:
    explicit TqxCustomDataRelationList(TqxCustomDataController* ADataController) : dataController_(ADataController) {}
    ~TqxCustomDataRelationList() override { Clear(); }

    void BeginUpdate() { ++lockCount_; }
    void EndUpdate();
    void Add(TqxCustomDataRelation* ARelation);
    void Remove(TqxCustomDataRelation* ARelation);
    // Frees the relations from the last.
    void Clear();
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TqxCustomDataRelation* Items(Integer AIndex) const { return items_.at(static_cast<size_t>(AIndex)); }
    Integer IndexOf(const TqxCustomDataRelation* ARelation) const;
    TqxCustomDataRelation* FindByItem(TObject* AItem) const;
    void Changed(TqxCustomDataRelation* ARelation);
    void Update(TqxCustomDataRelation* ARelation);

    // True when no relation of the pattern controller's list has a detail controller.
    bool NoPatternControllers() const;
    // The record's detail object, made (and sized to the relations) when missing;
    // nil without detail-object field or pattern controllers.
    TqxDetailObject* GetDetailObject(Integer ARecordIndex);
    // The record's detail object as stored; nil when none.
    TqxDetailObject* ReadDetailObject(Integer ARecordIndex) const;
    // ARelationIndex -1: any relation.
    bool HasDetailLinkObject(Integer ARecordIndex, Integer ARelationIndex);
    // ARelationIndex -1: every relation; false when there was nothing to clear.
    bool ClearDetailObject(Integer ARecordIndex, Integer ARelationIndex);
    void FieldRemoved(TqxCustomDataField* AField);

    TqxCustomDataController* DataController() const { return dataController_; }
    TqxCustomDataField* DetailObjectField() const { return detailObjectField_; }
    bool Locked() const { return lockCount_ != 0; }

private:
    friend class TqxCustomDataController;
    void FreeDetailObject(Integer ARecordIndex);

    TqxCustomDataController* dataController_;
    TqxCustomDataField* detailObjectField_ = nullptr;
    std::vector<TqxCustomDataRelation*> items_;
    Integer lockCount_ = 0;
};
