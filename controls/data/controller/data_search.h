// Finding records by content: the incremental search (typed text matched at the
// start of one item's display texts, continued forwards or backwards), the
// locate objects that find a record by the values of some fields (keys, group
// values) and the value readers those values are read through.
#pragma once

#include <vector>

#include "controls/data/storage/data_storage.h"
#include "framework/rtl/object.h"

class TqxCustomDataController;
class TqxCustomDataField;

// The incremental search of one controller. Texts compare case-insensitively,
// upper-cased in the user's locale.
class TqxDataControllerSearch : public TObject {
    QV_CLASS(TqxDataControllerSearch, TObject)
public:
    explicit TqxDataControllerSearch(TqxCustomDataController* ADataController) : dataController_(ADataController) {}

    // Focuses the record at the record-list position and selects it alone.
    virtual void FocusRecordListPosition(Integer APosition);
    // The first position from AFrom towards ATo (-1: the end in that direction)
    // whose search text begins with AText; -1 when none.
    virtual Integer DoSearch(Integer AFrom, Integer ATo, bool AForward, const String& AText);
    // From the focused record to the end, then from the start up to it.
    virtual bool Locate(Integer AItemIndex, const String& AText);
    // The next or previous match from the focused record; never wraps.
    virtual bool LocateNext(bool AForward);
    // While locked, focus changes do not cancel the search.
    virtual void Lock() { ++lockCount_; }
    virtual void Unlock() { --lockCount_; }

    void Cancel();
    // The search field's item index; -1 without one.
    Integer GetItemIndex() const;
    bool IsSearching() const { return active_; }
    String GetSearchText() const { return text_; }
    TqxCustomDataField* SearchField() const { return field_; }
    // Ends the search when it runs on AField.
    void FieldRemoved(TqxCustomDataField* AField);
    bool Locked() const { return lockCount_ != 0; }
    TqxCustomDataController* DataController() const { return dataController_; }

private:
    TqxCustomDataController* dataController_;
    TqxCustomDataField* field_ = nullptr;
    bool active_ = false;
    String text_;
    Integer lockCount_ = 0;
};

using TqxDataControllerSearchClass = TClassOf<TqxDataControllerSearch, TqxCustomDataController*>;

// Values for the fields of a record read from outside the storage: the values
// set here, by definition.
class TqxValueDefUnboundReader : public TqxValueDefReader {
    QV_CLASS(TqxValueDefUnboundReader, TqxValueDefReader)
public:
    TqxValueDefUnboundReader() = default;

    Variant ReadValue(TqxValueDef* AValueDef) override;
    bool SkipsDefinition(TqxValueDef* AValueDef) override;

    void SetValue(TqxValueDef* AValueDef, const Variant& AValue);
    // Forgets the values of the definitions from ACount on.
    void Truncate(Integer ACount);
    void Clear() { Truncate(0); }
    Integer Count() const { return static_cast<Integer>(defs_.size()); }

private:
    std::vector<TqxValueDef*> defs_;
    // Parallel to the definitions; a slot without value reads Null.
    std::vector<bool> held_;
    std::vector<Variant> values_;
};

// Reads one record of a controller as its fields give it.
class TqxValueDefRecordReader : public TqxValueDefReader {
    QV_CLASS(TqxValueDefRecordReader, TqxValueDefReader)
public:
    TqxValueDefRecordReader(TqxCustomDataController* ADataController, Integer ARecordIndex)
        : dataController_(ADataController), recordIndex_(ARecordIndex) {}

    String ReadText(TqxValueDef* AValueDef) override;
    Variant ReadValue(TqxValueDef* AValueDef) override;
    bool SkipsDefinition(TqxValueDef* AValueDef) override;

private:
    TqxCustomDataController* dataController_;
    Integer recordIndex_;
};

// The values looked for live in an internal storage record of the controller.
class TqxDataControllerLocateObject : public TObject {
    QV_CLASS(TqxDataControllerLocateObject, TObject)
public:
    explicit TqxDataControllerLocateObject(TqxCustomDataController* ADataController)
        : dataController_(ADataController) {}
    ~TqxDataControllerLocateObject() override { Clear(); }

    virtual void Clear();
    // The record index found; -1 when none.
    virtual Integer FindRecordIndex() = 0;

    void ReadData(TqxValueDefReader* AReader);
    Integer RecordIndex() const { return recordIndex_; }
    TqxCustomDataController* DataController() const { return dataController_; }

private:
    TqxCustomDataController* dataController_;
    Integer recordIndex_ = 0;  // 0: none yet
};

// Finds the first record equal in every key field (filled by the caller).
class TqxDataControllerKeyLocateObject : public TqxDataControllerLocateObject {
    QV_CLASS(TqxDataControllerKeyLocateObject, TqxDataControllerLocateObject)
public:
    using TqxDataControllerLocateObject::TqxDataControllerLocateObject;
    Integer FindRecordIndex() override;
    std::vector<TqxCustomDataField*> KeyFields;
};

// Finds a record of the group of the given level with the values read: by
// bisection over the record list, or linearly when a grouping field is sorted by
// its display texts (the list is then not in value order).
class TqxDataControllerGroupLocateObject : public TqxDataControllerLocateObject {
    QV_CLASS(TqxDataControllerGroupLocateObject, TqxDataControllerLocateObject)
public:
    explicit TqxDataControllerGroupLocateObject(TqxCustomDataController* ADataController);
    Integer FindRecordIndex() override;

    Integer Level() const { return level_; }
    void SetLevel(Integer AValue);
    bool BisectionAllowed() const { return bisectionAllowed_; }
    const std::vector<TqxCustomDataField*>& GroupingFields() const { return groupingFields_; }

private:
    std::vector<TqxCustomDataField*> groupingFields_;
    std::vector<TqxCustomDataField*> linearFields_;
    bool bisectionAllowed_ = true;
    Integer level_ = -1;
};
