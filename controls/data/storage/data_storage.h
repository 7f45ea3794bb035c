// Record storage: value definitions lay out one column each in a record buffer;
// TqxDataStorage holds the buffers of ordinary records (indexes from 0) and of
// internal scratch records (indexes from -1 down), each allocated zero-filled
// when first written, so a record without a buffer reads as all Null.
//
// A buffer: a flags byte (bit 0: internal record in use), the 4-byte record id
// when ids are on, then per held definition a null-flag byte (1: a value), the
// value's cell and, when a display text is held, a text cell.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/data/storage/value_types.h"
#include "framework/rtl/events.h"

class TqxDataStorage;
class TqxValueDefs;

// No record (the data controller's answer for none).
constexpr Integer kqxNoRecordIndex = -2147483647;

class TqxValueDef : public TObject {
    QV_CLASS(TqxValueDef, TObject)
public:
    TqxValueDef(TqxValueDefs* AOwner, TqxValueTypeClass AValueType);
    // Removes itself, and its slot from every buffer of its list, first.
    ~TqxValueDef() override;

    // The main definition's bound object for an internal definition.
    virtual TObject* BoundObject() const { return boundObject_; }
    virtual bool IsHeld() const;
    virtual void SetBoundObject(TObject* AValue) { boundObject_ = AValue; }

    bool HoldsValue() const { return holdsValue_; }
    void SetHoldsValue(bool AValue);
    bool HoldsText() const { return holdsText_; }
    void SetHoldsText(bool AValue);
    bool IsTextHeld() const { return IsHeld() && holdsText_; }

    TqxValueDefs* Owner() const { return owner_; }
    TqxValueTypeClass ValueTypeClass() const { return valueTypeClass_; }
    const TqxValueType* ValueType() const { return valueType_; }
    Integer Offset() const { return offset_; }
    Integer SlotSize() const { return slotSize_; }
    Integer DataSize() const { return dataSize_; }

private:
    friend class TqxValueDefs;
    friend class TqxDataStorage;

    Integer slotSize_ = 0;
    Integer dataSize_ = 0;
    bool holdsValue_ = true;
    TObject* boundObject_ = nullptr;
    Integer offset_ = 0;
    bool holdsText_ = false;
    TqxValueDefs* owner_;
    TqxValueTypeClass valueTypeClass_;
    const TqxValueType* valueType_;  // the class's operations, looked up once
};

// The internal mirror of a main definition: always held, bound to it.
class TqxInternalValueDef : public TqxValueDef {
    QV_CLASS(TqxInternalValueDef, TqxValueDef)
public:
    using TqxValueDef::TqxValueDef;
    TObject* BoundObject() const override;
    bool IsHeld() const override { return true; }
    TqxValueDef* MainDefinition() const { return main_; }

private:
    friend class TqxInternalValueDefs;
    TqxValueDef* main_ = nullptr;
};

// The layout of one kind of record; owns its definitions.
class TqxValueDefs : public TObject {
    QV_CLASS(TqxValueDefs, TObject)
public:
    // Asks the storage to lay it out at once.
    explicit TqxValueDefs(TqxDataStorage* AStorage);
    ~TqxValueDefs() override;

    // A definition's flags changed (ANeedsResync: the text flag).
    virtual void DefinitionChanged(TqxValueDef* ADef, bool ANeedsResync);
    // Offsets from AStart on; returns the record size.
    virtual Integer LayOut(Integer AStart);

    // Adds a definition; existing records read Null in it.
    TqxValueDef* AddDefinition(TqxValueTypeClass AValueType, bool AHoldsValue = true, TObject* ABoundObject = nullptr,
                               bool AHoldsText = false);
    // Frees the definitions from the last.
    void ClearDefinitions();
    Integer DefinitionCount() const { return static_cast<Integer>(items_.size()); }
    TqxValueDef* DefinitionAt(Integer AIndex) const;  // EListError out of range
    Integer HeldCount() const;
    Integer RecordSize() const { return recordSize_; }
    Integer RecordOffset() const { return recordOffset_; }
    TqxDataStorage* Storage() const { return storage_; }
    bool IsInternal() const { return internal_; }

protected:
    TqxValueDefs(TqxDataStorage* AStorage, bool AInternal);

private:
    friend class TqxValueDef;
    friend class TqxDataStorage;
    void Remove(TqxValueDef* ADef);

    TqxDataStorage* storage_;
    std::vector<TqxValueDef*> items_;
    Integer recordOffset_ = 0;
    Integer recordSize_ = 0;
    bool internal_ = false;
    bool clearing_ = false;
};

// The mirrors of the main definitions, one each.
class TqxInternalValueDefs : public TqxValueDefs {
    QV_CLASS(TqxInternalValueDefs, TqxValueDefs)
public:
    explicit TqxInternalValueDefs(TqxDataStorage* AStorage) : TqxValueDefs(AStorage, true) {}
    // The mirror of AMain, searched from the last; nullptr when none.
    TqxInternalValueDef* FindByMain(const TqxValueDef* AMain) const;
    // Adds the mirror of AMain (same type and text flag).
    TqxInternalValueDef* NewMirror(TqxValueDef* AMain);
};

// Where a whole record is read from (the database provider reads data set fields).
class TqxValueDefReader : public TObject {
    QV_CLASS(TqxValueDefReader, TObject)
public:
    TqxValueDefReader() = default;
    virtual String ReadText(TqxValueDef*) { return String(); }
    virtual Variant ReadValue(TqxValueDef*) { return Null; }
    virtual bool SkipsDefinition(TqxValueDef*) { return false; }
};

class TqxDataStorage : public TObject {
    QV_CLASS(TqxDataStorage, TObject)
public:
    TqxDataStorage();
    ~TqxDataStorage() override;

    virtual void LayOutDefinitions(TqxValueDefs* ADefs);
    // A definition's flags changed: its list's layout no longer matches the
    // buffers, which are dropped (the records stay) before it is laid out again.
    virtual void DefinitionChanged(TqxValueDef* ADef, bool ANeedsResync);
    // The internal definitions for a negative index, the main ones otherwise.
    virtual TqxValueDefs* DefinitionsFor(Integer ARecordIndex) const;

    TqxValueDefs* Definitions() const { return defs_.get(); }
    TqxInternalValueDefs* InternalDefinitions() const { return internalDefs_.get(); }

    // Records
    Integer AppendBlankRecord();
    void InsertBlankRecord(Integer ARecordIndex);
    void DiscardRecord(Integer ARecordIndex);
    // DiscardRecord of each ordinary record listed (ascending, no repeats), in one pass.
    void DiscardRecords(const std::vector<Integer>& ARecordIndexes);
    Integer AcquireInternalRecord();
    Integer RecordsHeld() const { return static_cast<Integer>(records_.size()); }
    void SetRecordsHeld(Integer AValue);
    Integer InternalRecordCount() const { return static_cast<Integer>(internalRecords_.size()); }
    bool HasBuffer(Integer ARecordIndex) const { return BufferAt(ARecordIndex) != nullptr; }
    // Grows whenever records come or go, or values are dropped other than by a
    // write: what was found by value may have changed.
    Int64 RecordsChangeCount() const { return recordsChangeCount_; }

    // Values
    Variant ValueAt(Integer ARecordIndex, TqxValueDef* ADef) const;
    void PutValueAt(Integer ARecordIndex, TqxValueDef* ADef, const Variant& AValue);
    String TextAt(Integer ARecordIndex, TqxValueDef* ADef) const;
    void PutTextAt(Integer ARecordIndex, TqxValueDef* ADef, const String& AText);
    Integer CompareRecordValues(Integer ARecordIndex1, Integer ARecordIndex2, TqxValueDef* ADef) const;
    // True when the value is Null; otherwise AData is where CompareData takes it.
    bool CompareInfoAt(Integer ARecordIndex, TqxValueDef* ADef, const void*& AData) const;
    static Integer CompareWithNullFlags(const TqxValueDef* ADef, bool ANull1, bool ANull2, const void* AData1,
                                        const void* AData2);
    void LoadRecordFromReader(Integer ARecordIndex, TqxValueDefReader* AReader);
    using TqxLoadDefinitionProc = std::function<void(TqxValueDef*, Integer ARecordIndex, TqxValueDefReader*)>;
    void LoadRecordPerDefinition(Integer ARecordIndex, const TqxLoadDefinitionProc& AProc, TqxValueDefReader* AReader);

    // Record ids: touched only with ids on (0 otherwise).
    Integer RecordIdOf(Integer ARecordIndex);
    void PutRecordIdOf(Integer ARecordIndex, Integer AId);

    void ResetStorage(bool AKeepInternal);
    void DiscardAllRecords(bool AEmptyList);
    bool HeldValuesOnly() const { return heldValuesOnly_; }
    void SetHeldValuesOnly(bool AValue);
    bool UsesRecordIds() const { return usesRecordIds_; }
    void SetUsesRecordIds(bool AValue);
    virtual void BeginLoad() {}
    virtual void EndLoad() {}

    // Called after the internal records were dropped.
    TEvent<void(TqxDataStorage* AStorage)> OnInternalRecordsCleared;

private:
    friend class TqxValueDefs;
    friend class TqxValueDef;
    using Buffer = TqxCell*;

    // Frees the buffers laid out by ADefs before its layout changes: ordinary
    // records keep their places, internal records stay in use.
    void DropBuffersOf(const TqxValueDefs* ADefs);

    std::vector<Buffer>& BuffersOf(const TqxValueDefs* ADefs);
    Buffer& EntryAt(Integer ARecordIndex);
    Buffer BufferAt(Integer ARecordIndex) const;
    Buffer Allocate(Integer ARecordIndex);
    void ReleaseBuffer(Buffer& ABuffer, const TqxValueDefs* ADefs);
    // ADef as it applies to the record's list; nullptr when it cannot.
    TqxValueDef* Map(Integer ARecordIndex, TqxValueDef* ADef) const;
    void IssueRecordId(Buffer ABuffer);
    // With ids on, every ordinary record without one gets one.
    void IssueRecordIds();
    void DropInternalRecords();
    // Live records and the list layout when a definition comes or goes.
    void DefinitionAdded(TqxValueDef* ADef);
    void DefinitionRemoving(TqxValueDef* ADef);

    std::vector<Buffer> internalRecords_;
    std::unique_ptr<TqxInternalValueDefs> internalDefs_;
    bool heldValuesOnly_ = false;
    std::vector<Buffer> records_;
    Int64 recordsChangeCount_ = 0;
    Integer nextRecordId_ = 1;
    bool usesRecordIds_ = false;
    // Internal records were dropped to blank buffers of the old layout: the next
    // layout of the internal definitions makes them again at the new size.
    bool internalBuffersStale_ = false;
    std::unique_ptr<TqxValueDefs> defs_;
};
