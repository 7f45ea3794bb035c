// Record keys: when a full update reloads and renumbers the records, a
// controller with key navigation finds its selected records, its focused
// record and its expanded details again by their keys.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/object.h"
#include "framework/rtl/variant.h"

class TqxCustomDataController;
class TqxCustomDataField;
class TqxSaveObject;

class TqxKeyInfo : public TObject {
    QV_CLASS(TqxKeyInfo, TObject)
public:
    Variant Key;
};

class TqxSelectedKeyInfo : public TqxKeyInfo {
    QV_CLASS(TqxSelectedKeyInfo, TqxKeyInfo)
public:
    Integer SelectionIndex = -1;  // the selection entry
};

class TqxDetailKeyInfo : public TqxKeyInfo {
    QV_CLASS(TqxDetailKeyInfo, TqxKeyInfo)
public:
    ~TqxDetailKeyInfo() override;
    Integer ActiveRelationIndex = 0;
    std::unique_ptr<TqxSaveObject> SaveObject;  // the detail controller's state
};

// Keys sorted by value; the first of equal keys in list order is found first.
class TqxKeys : public TObject {
    QV_CLASS(TqxKeys, TObject)
public:
    TqxKeys() = default;
    ~TqxKeys() override;

    virtual void ApplyKeys() {}
    virtual void CollectKeys() {}
    virtual void FreeKey(TqxKeyInfo* AKey) { delete AKey; }
    virtual void Clear();
    void Delete(Integer AIndex);
    void SetDataController(TqxCustomDataController* AValue);
    void Save(TqxCustomDataController* ADataController);
    void Restore(TqxCustomDataController* ADataController);
    // The first key equal to the record's key: true and its position.
    bool FindKey(Integer ARecordIndex, Integer& AIndex);

    Integer Count() const { return static_cast<Integer>(keys_.size()); }
    TqxKeyInfo* Items(Integer AIndex) const { return keys_.at(static_cast<size_t>(AIndex)); }
    TqxCustomDataController* DataController() const { return dataController_; }

protected:
    void Add(TqxKeyInfo* AKey) { keys_.push_back(AKey); }
    Variant KeyOf(Integer ARecordIndex);

private:
    TqxCustomDataController* dataController_ = nullptr;
    std::vector<TqxCustomDataField*> keyFields_;
    std::vector<TqxKeyInfo*> keys_;
};

// Records whose details are expanded, with their active relations and the
// state of their detail controllers.
class TqxDetailKeys : public TqxKeys {
    QV_CLASS(TqxDetailKeys, TqxKeys)
public:
    ~TqxDetailKeys() override { Clear(); }
    void ApplyKeys() override;
    void CollectKeys() override;
};

// Selected data rows by key, the focused record, and the expanded and selected
// group rows by their values.
class TqxSelectedKeys : public TqxKeys {
    QV_CLASS(TqxSelectedKeys, TqxKeys)
public:
    ~TqxSelectedKeys() override { Clear(); }
    void ApplyKeys() override;
    void CollectKeys() override;
    void Clear() override;

private:
    bool focusSaved_ = false;
    Variant focusedKey_;
};

class TqxSaveObject : public TObject {
    QV_CLASS(TqxSaveObject, TObject)
public:
    TqxSaveObject();
    ~TqxSaveObject() override;
    void Save(TqxCustomDataController* ADataController);
    void Restore(TqxCustomDataController* ADataController);

private:
    std::unique_ptr<TqxDetailKeys> detailKeys_;
    std::unique_ptr<TqxSelectedKeys> selectedKeys_;
};
