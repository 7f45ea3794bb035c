/*
 * Keeps typed values in raw byte buffers, one per record, and turns a record index plus a
 * definition into a cell address. Reads and writes pass through Map, which picks the definition
 * that applies to the record, and then use its offset in the buffer. Each main definition gets a
 * mirror in the internal list, so scratch records accept the same definitions. Offsets, record
 * size and live buffers have to agree: a flag change drops the buffers under the old layout before
 * laying out again, while adding or removing a definition rebuilds each buffer around the slot
 * concerned.
 */
#include "controls/data/storage/data_storage.h"

#include <algorithm>
#include <cstring>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"

namespace {

constexpr Integer kFlagsSize = 1;
// Ids are copied in and out with sizeof(Integer), so this has to equal that size or the id would
// run into the first slot.
constexpr Integer kRecordIdSize = 4;
constexpr Byte kInternalInUse = 0x01;

[[noreturn]] void RaiseIndexError(Integer AIndex) {
    throw EListError(L"List index out of bounds (" + IntToStr(AIndex) + L")");
}

// The zero fill carries meaning: a zero null flag reads as Null, a zero id as not issued yet and
// zero flags as not in use.
TqxCell* NewBuffer(Integer ASize) {
    auto* buffer = static_cast<TqxCell*>(::operator new(static_cast<size_t>(ASize)));
    std::memset(buffer, 0, static_cast<size_t>(ASize));
    return buffer;
}

// Frees only the bytes. Whatever the cells refer to must have been released before, or carried
// over to another buffer by a plain copy.
void FreeBuffer(TqxCell* ABuffer) { ::operator delete(ABuffer); }

// A held definition with a 4-byte value takes 1 + 4 = 5 bytes, plus one reference cell when it
// holds text. One that is not held takes 0.
Integer SlotSizeOf(const TqxValueDef* ADef) {
    if (!ADef->IsHeld()) return 0;
    return 1 + ADef->DataSize() + (ADef->IsTextHeld() ? kqxReferenceCellSize : 0);
}

}  // namespace

// Definitions --------------------------------------------------------------------

TqxValueDef::TqxValueDef(TqxValueDefs* AOwner, TqxValueTypeClass AValueType)
    : owner_(AOwner), valueTypeClass_(AValueType), valueType_(ValueTypeOf(AValueType)) {
    if (!valueType_) throw EInvalidOperation(L"A value definition needs a value type");
    dataSize_ = valueType_->ValueSize();
}

// Runs while the type and offsets are still intact, because Remove needs them to release this
// definition's cells in live buffers.
TqxValueDef::~TqxValueDef() {
    if (owner_) owner_->Remove(this);
}

// Unless the storage keeps held values only, every main definition has a slot, whatever its own
// flag says.
bool TqxValueDef::IsHeld() const { return holdsValue_ || !owner_->Storage()->HeldValuesOnly(); }

// A real change costs the values of all definitions in the list, not just this one's, since whole
// buffers are dropped. The drop comes before the flag is set because releasing the cells relies on
// the old flag and offsets.
void TqxValueDef::SetHoldsValue(bool AValue) {
    if (holdsValue_ == AValue) return;
    owner_->Storage()->DropBuffersOf(owner_);
    holdsValue_ = AValue;
    owner_->DefinitionChanged(this, false);
}

void TqxValueDef::SetHoldsText(bool AValue) {
    if (holdsText_ == AValue) return;
    owner_->Storage()->DropBuffersOf(owner_);
    holdsText_ = AValue;
    owner_->DefinitionChanged(this, true);
}

QV_DEFINE_CLASS(TqxValueDef) {}

TObject* TqxInternalValueDef::BoundObject() const { return main_ ? main_->BoundObject() : nullptr; }

QV_DEFINE_CLASS(TqxInternalValueDef) {}

TqxValueDefs::TqxValueDefs(TqxDataStorage* AStorage) : TqxValueDefs(AStorage, false) {}

TqxValueDefs::TqxValueDefs(TqxDataStorage* AStorage, bool AInternal) : storage_(AStorage), internal_(AInternal) {
    storage_->LayOutDefinitions(this);
}

TqxValueDefs::~TqxValueDefs() { ClearDefinitions(); }

void TqxValueDefs::DefinitionChanged(TqxValueDef* ADef, bool ANeedsResync) {
    storage_->DefinitionChanged(ADef, ANeedsResync);
}

// With ids on AStart is 5, so two held 4-byte definitions without text get offsets 5 and 10 and
// the record size is 15. A definition that is not held adds nothing and shares its offset with the
// next one, so check IsHeld before using an offset.
Integer TqxValueDefs::LayOut(Integer AStart) {
    recordOffset_ = AStart;
    Integer position = AStart;
    for (TqxValueDef* def : items_) {
        def->offset_ = position;
        def->slotSize_ = SlotSizeOf(def);
        position += def->slotSize_;
    }
    recordSize_ = position;
    return recordSize_;
}

TqxValueDef* TqxValueDefs::AddDefinition(TqxValueTypeClass AValueType, bool AHoldsValue, TObject* ABoundObject,
                                         bool AHoldsText) {
    TqxValueDef* def = internal_ ? new TqxInternalValueDef(this, AValueType) : new TqxValueDef(this, AValueType);
    // The flags must be set before DefinitionAdded, which sizes the slot from them and copies the
    // text flag to the mirror.
    def->holdsValue_ = AHoldsValue;
    def->holdsText_ = AHoldsText;
    def->boundObject_ = ABoundObject;
    storage_->DefinitionAdded(def);
    return def;
}

// Each destructor takes its definition out of items_ through Remove, which is what ends the loop.
void TqxValueDefs::ClearDefinitions() {
    while (!items_.empty()) delete items_.back();
}

TqxValueDef* TqxValueDefs::DefinitionAt(Integer AIndex) const {
    if (AIndex < 0 || AIndex >= DefinitionCount()) RaiseIndexError(AIndex);
    return items_[AIndex];
}

Integer TqxValueDefs::HeldCount() const {
    return static_cast<Integer>(std::count_if(items_.begin(), items_.end(), [](auto* def) { return def->IsHeld(); }));
}

// The storage is told first, while the definition is still listed and the old offsets stand, so
// that it can cut the slot out of the buffers. Only then is the entry erased and the rest laid
// out. A definition that was never listed is ignored.
void TqxValueDefs::Remove(TqxValueDef* ADef) {
    if (std::find(items_.begin(), items_.end(), ADef) == items_.end()) return;
    storage_->DefinitionRemoving(ADef);
    items_.erase(std::find(items_.begin(), items_.end(), ADef));
    storage_->LayOutDefinitions(this);
    ADef->owner_ = nullptr;
}

QV_DEFINE_CLASS(TqxValueDefs) {}

TqxInternalValueDef* TqxInternalValueDefs::FindByMain(const TqxValueDef* AMain) const {
    for (Integer i = DefinitionCount() - 1; i >= 0; --i) {
        auto* def = static_cast<TqxInternalValueDef*>(DefinitionAt(i));
        if (def->MainDefinition() == AMain) return def;
    }
    return nullptr;
}

TqxInternalValueDef* TqxInternalValueDefs::NewMirror(TqxValueDef* AMain) {
    // The held flag is passed as true although the mirror's IsHeld ignores it: during destruction
    // the base class version of IsHeld runs, and it reads this flag to decide whether there is a
    // slot to remove.
    auto* def =
        static_cast<TqxInternalValueDef*>(AddDefinition(AMain->ValueTypeClass(), true, AMain, AMain->HoldsText()));
    def->main_ = AMain;
    return def;
}

QV_DEFINE_CLASS(TqxInternalValueDefs) {}
QV_DEFINE_CLASS(TqxValueDefReader) {}

// Storage ------------------------------------------------------------------------

TqxDataStorage::TqxDataStorage() {
    // The internal list has to exist before any main definition is added, because DefinitionAdded
    // creates the mirror in it.
    internalDefs_ = std::make_unique<TqxInternalValueDefs>(this);
    defs_ = std::make_unique<TqxValueDefs>(this);
}

TqxDataStorage::~TqxDataStorage() {
    // Values are released here, while both lists still exist, because ReleaseBuffer finds the
    // cells by walking the definitions.
    ResetStorage(false);
    // The definitions go first (members, freed after this): they take the
    // internal mirrors with them.
}

void TqxDataStorage::LayOutDefinitions(TqxValueDefs* ADefs) {
    // The first slot starts at byte 1, or at byte 5 with record ids on.
    ADefs->LayOut(usesRecordIds_ ? kFlagsSize + kRecordIdSize : kFlagsSize);
    if (ADefs != internalDefs_.get() || !internalBuffersStale_) return;
    internalBuffersStale_ = false;
    for (Buffer& buffer : internalRecords_) {
        if (!buffer) continue;
        // DropBuffersOf already released the values, so the flags byte is all there is to carry
        // over to the buffer of the new size.
        const TqxCell flags = buffer[0];
        FreeBuffer(buffer);
        buffer = NewBuffer(internalDefs_->RecordSize());
        buffer[0] = flags;
    }
}

// Expects the buffers to have been dropped by the setter that calls it. Ordinary records lost
// their ids with them, so new ones are issued, but only after the layout gives new buffers their
// right size.
void TqxDataStorage::DefinitionChanged(TqxValueDef* ADef, bool) {
    LayOutDefinitions(ADef->Owner());
    if (ADef->Owner() == defs_.get()) IssueRecordIds();
}

TqxValueDefs* TqxDataStorage::DefinitionsFor(Integer ARecordIndex) const {
    return ARecordIndex < 0 ? internalDefs_.get() : defs_.get();
}

std::vector<TqxDataStorage::Buffer>& TqxDataStorage::BuffersOf(const TqxValueDefs* ADefs) {
    return ADefs == internalDefs_.get() ? internalRecords_ : records_;
}

// Internal indexes count down from -1: -1 is entry 0 and -3 is entry 2. An index outside either
// list raises EListError, and so does kqxNoRecordIndex, which maps to entry 2147483646. The
// reference is valid only until the vector changes.
TqxDataStorage::Buffer& TqxDataStorage::EntryAt(Integer ARecordIndex) {
    if (ARecordIndex >= 0) {
        if (ARecordIndex >= RecordsHeld()) RaiseIndexError(ARecordIndex);
        return records_[ARecordIndex];
    }
    const Integer entry = -(ARecordIndex + 1);
    if (entry >= InternalRecordCount()) RaiseIndexError(ARecordIndex);
    return internalRecords_[entry];
}

TqxDataStorage::Buffer TqxDataStorage::BufferAt(Integer ARecordIndex) const {
    return const_cast<TqxDataStorage*>(this)->EntryAt(ARecordIndex);
}

// Gives the record a buffer on first use, sized by the current layout, so it must not run between
// a layout change's drop and the new layout.
TqxDataStorage::Buffer TqxDataStorage::Allocate(Integer ARecordIndex) {
    Buffer& entry = EntryAt(ARecordIndex);
    if (!entry) entry = NewBuffer(DefinitionsFor(ARecordIndex)->RecordSize());
    return entry;
}

// Releases the cells using the offsets and flags ADefs has now, so they must still be those the
// buffer was made with. The entry itself stays in its vector as nullptr, which reads as Null.
void TqxDataStorage::ReleaseBuffer(Buffer& ABuffer, const TqxValueDefs* ADefs) {
    if (!ABuffer) return;
    ++recordsChangeCount_;
    for (TqxValueDef* def : ADefs->items_) {
        if (!def->IsHeld()) continue;
        TqxCell* slot = ABuffer + def->offset_;
        if (static_cast<Byte>(slot[0]) != 0) def->valueType_->ReleaseCell(slot + 1);
        // The text is released whatever the null flag says, as a Null value can still have a
        // display text.
        if (def->IsTextHeld()) def->valueType_->ReleaseTextCell(slot + 1 + def->dataSize_);
    }
    FreeBuffer(ABuffer);
    ABuffer = nullptr;
}

void TqxDataStorage::DropBuffersOf(const TqxValueDefs* ADefs) {
    if (ADefs == defs_.get()) {
        // Ids are issued again once the new layout stands: a buffer made now
        // would have the old size.
        for (Buffer& buffer : records_) ReleaseBuffer(buffer, defs_.get());
        if (records_.empty()) nextRecordId_ = 1;
        return;
    }
    // Internal records stay in use; their values go.
    for (Buffer& buffer : internalRecords_) {
        if (!buffer) continue;
        const Byte flags = static_cast<Byte>(buffer[0]);
        ReleaseBuffer(buffer, internalDefs_.get());
        if (flags & kInternalInUse) {
            // This blank buffer still has the old size and serves only to keep the flags;
            // LayOutDefinitions replaces it.
            buffer = NewBuffer(internalDefs_->RecordSize());
            buffer[0] = static_cast<TqxCell>(flags);
            internalBuffersStale_ = true;
        }
    }
}

// For an internal record a main definition is replaced by its mirror. An internal definition on an
// ordinary record, or one that is not held, gives nullptr, which callers treat as Null on reading
// and as nothing to do on writing.
TqxValueDef* TqxDataStorage::Map(Integer ARecordIndex, TqxValueDef* ADef) const {
    if (!ADef) return nullptr;
    const TqxValueDefs* list = DefinitionsFor(ARecordIndex);
    if (ADef->Owner() == list) return ADef->IsHeld() ? ADef : nullptr;
    if (ARecordIndex < 0 && ADef->Owner() == defs_.get()) return internalDefs_->FindByMain(ADef);
    return nullptr;
}

// An id of 0 means none yet, so a record that has one keeps it. The id starts at byte 1 and may be
// unaligned, hence memcpy.
void TqxDataStorage::IssueRecordId(Buffer ABuffer) {
    Integer id;
    std::memcpy(&id, ABuffer + kFlagsSize, sizeof(id));
    if (id != 0) return;
    id = nextRecordId_++;
    std::memcpy(ABuffer + kFlagsSize, &id, sizeof(id));
}

Integer TqxDataStorage::AppendBlankRecord() {
    ++recordsChangeCount_;
    records_.push_back(nullptr);
    const Integer index = RecordsHeld() - 1;
    if (usesRecordIds_) IssueRecordId(Allocate(index));
    return index;
}

void TqxDataStorage::InsertBlankRecord(Integer ARecordIndex) {
    // An index equal to RecordsHeld is accepted and appends.
    if (ARecordIndex < 0 || ARecordIndex > RecordsHeld()) RaiseIndexError(ARecordIndex);
    ++recordsChangeCount_;
    records_.insert(records_.begin() + ARecordIndex, nullptr);
    if (usesRecordIds_) IssueRecordId(Allocate(ARecordIndex));
}

void TqxDataStorage::DiscardRecord(Integer ARecordIndex) {
    Buffer& entry = EntryAt(ARecordIndex);
    if (ARecordIndex < 0) {
        // The entry stays in the list, so other internal indexes do not shift, and
        // AcquireInternalRecord can hand it out again.
        ReleaseBuffer(entry, internalDefs_.get());
        return;
    }
    ReleaseBuffer(entry, defs_.get());
    // Counted here as well because ReleaseBuffer counts nothing for a record that never had a
    // buffer.
    ++recordsChangeCount_;
    records_.erase(records_.begin() + ARecordIndex);
    if (records_.empty()) nextRecordId_ = 1;
}

void TqxDataStorage::DiscardRecords(const std::vector<Integer>& ARecordIndexes) {
    // All indexes are checked before anything moves, so a bad one raises with the records
    // untouched.
    for (Integer index : ARecordIndexes)
        if (index < 0 || index >= RecordsHeld()) RaiseIndexError(index);
    ++recordsChangeCount_;
    // The records are gone before their values are released (a value may own an
    // object that looks at the storage), the last first.
    std::vector<Buffer> discarded;
    discarded.reserve(ARecordIndexes.size());
    size_t next = 0;
    size_t kept = 0;
    // Compacts in place: discarding {1, 3} of five records moves 0, 2 and 4 to the front and
    // resizes to 3. The indexes must ascend, since one that comes too late never matches and its
    // record would stay.
    for (size_t i = 0; i < records_.size(); ++i) {
        if (next < ARecordIndexes.size() && static_cast<size_t>(ARecordIndexes[next]) == i) {
            discarded.push_back(records_[i]);
            ++next;
            continue;
        }
        records_[kept++] = records_[i];
    }
    records_.resize(kept);
    if (records_.empty()) nextRecordId_ = 1;
    for (auto buffer = discarded.rbegin(); buffer != discarded.rend(); ++buffer) ReleaseBuffer(*buffer, defs_.get());
}

// Takes the first entry that has no buffer or is not marked in use, and appends one if there is
// none. Entry 2 is returned as index -3.
Integer TqxDataStorage::AcquireInternalRecord() {
    Integer entry = 0;
    while (entry < InternalRecordCount() && internalRecords_[entry] &&
           (static_cast<Byte>(internalRecords_[entry][0]) & kInternalInUse))
        ++entry;
    if (entry == InternalRecordCount()) internalRecords_.push_back(nullptr);
    // A free buffer written to without being acquired starts clean as well.
    ReleaseBuffer(internalRecords_[entry], internalDefs_.get());
    const Integer index = -(entry + 1);
    Buffer buffer = Allocate(index);
    buffer[0] = static_cast<TqxCell>(kInternalInUse);
    return index;
}

void TqxDataStorage::SetRecordsHeld(Integer AValue) {
    // A negative count empties the list. Shrinking discards from the end, so the remaining records
    // keep their indexes.
    AValue = std::max(AValue, 0);
    while (RecordsHeld() < AValue) AppendBlankRecord();
    while (RecordsHeld() > AValue) DiscardRecord(RecordsHeld() - 1);
}

Variant TqxDataStorage::ValueAt(Integer ARecordIndex, TqxValueDef* ADef) const {
    const void* data;
    if (CompareInfoAt(ARecordIndex, ADef, data)) return Null;
    // ADef may be a main definition while the data came from its mirror; both have the same value
    // type, so its operations fit.
    return ADef->valueType_->DataToVariant(data);
}

void TqxDataStorage::PutValueAt(Integer ARecordIndex, TqxValueDef* ADef, const Variant& AValue) {
    TqxValueDef* def = Map(ARecordIndex, ADef);
    if (!def) return;
    TqxCell* slot = Allocate(ARecordIndex) + def->offset_;
    if (VarIsNull(AValue)) {
        if (static_cast<Byte>(slot[0]) != 0) def->valueType_->ReleaseCell(slot + 1);
        // Leaves the cell as in a fresh buffer, so no released reference stays behind in it.
        std::memset(slot + 1, 0, static_cast<size_t>(def->dataSize_));
        slot[0] = TqxCell{0};
        return;
    }
    def->valueType_->VariantToCell(slot + 1, AValue);
    // Set only after the conversion, so a slot that was Null remains Null if VariantToCell raises.
    slot[0] = TqxCell{1};
}

// A held text is returned even when the value is Null. Without one the text is derived from the
// value, and Null gives an empty string.
String TqxDataStorage::TextAt(Integer ARecordIndex, TqxValueDef* ADef) const {
    const TqxValueDef* def = Map(ARecordIndex, ADef);
    const Buffer buffer = BufferAt(ARecordIndex);
    if (!def || !buffer) return String();
    const TqxCell* slot = buffer + def->offset_;
    if (def->IsTextHeld()) return def->valueType_->TextCellToString(slot + 1 + def->dataSize_);
    if (static_cast<Byte>(slot[0]) == 0) return String();
    return def->valueType_->DefaultCellText(slot + 1);
}

// Ignored unless the definition holds text; the value and its null flag are not touched.
void TqxDataStorage::PutTextAt(Integer ARecordIndex, TqxValueDef* ADef, const String& AText) {
    const TqxValueDef* def = Map(ARecordIndex, ADef);
    if (!def || !def->IsTextHeld()) return;
    def->valueType_->StringToTextCell(Allocate(ARecordIndex) + def->offset_ + 1 + def->dataSize_, AText);
}

// An unwritten record, a definition that does not apply and a cleared null flag all count as Null.
// An index out of range still raises, through BufferAt.
bool TqxDataStorage::CompareInfoAt(Integer ARecordIndex, TqxValueDef* ADef, const void*& AData) const {
    AData = nullptr;
    const Buffer buffer = BufferAt(ARecordIndex);
    const TqxValueDef* def = buffer ? Map(ARecordIndex, ADef) : nullptr;
    if (!def) return true;
    const TqxCell* slot = buffer + def->offset_;
    if (static_cast<Byte>(slot[0]) == 0) return true;
    AData = def->valueType_->CellDataPointer(slot + 1);
    return false;
}

Integer TqxDataStorage::CompareWithNullFlags(const TqxValueDef* ADef, bool ANull1, bool ANull2, const void* AData1,
                                             const void* AData2) {
    // Null sorts before any value: Null against a value gives -1, the reverse 1, two Nulls 0.
    // CompareData is reached only when both sides have data.
    if (ANull1 || ANull2) return ANull1 == ANull2 ? 0 : (ANull1 ? -1 : 1);
    return ADef->ValueType()->CompareData(AData1, AData2);
}

Integer TqxDataStorage::CompareRecordValues(Integer ARecordIndex1, Integer ARecordIndex2, TqxValueDef* ADef) const {
    const void* data1;
    const void* data2;
    const bool null1 = CompareInfoAt(ARecordIndex1, ADef, data1);
    const bool null2 = CompareInfoAt(ARecordIndex2, ADef, data2);
    return CompareWithNullFlags(ADef, null1, null2, data1, data2);
}

// Skipped definitions keep what the record held before. The list is walked directly, so the reader
// must not add or remove definitions meanwhile.
void TqxDataStorage::LoadRecordFromReader(Integer ARecordIndex, TqxValueDefReader* AReader) {
    Allocate(ARecordIndex);
    for (TqxValueDef* def : DefinitionsFor(ARecordIndex)->items_) {
        if (AReader->SkipsDefinition(def)) continue;
        PutValueAt(ARecordIndex, def, AReader->ReadValue(def));
        if (def->IsTextHeld()) PutTextAt(ARecordIndex, def, AReader->ReadText(def));
    }
}

void TqxDataStorage::LoadRecordPerDefinition(Integer ARecordIndex, const TqxLoadDefinitionProc& AProc,
                                             TqxValueDefReader* AReader) {
    // A copy: the procedure may not change the list, but it must not trip over it either.
    const std::vector<TqxValueDef*> defs = DefinitionsFor(ARecordIndex)->items_;
    for (TqxValueDef* def : defs) AProc(def, ARecordIndex, AReader);
}

// Not a plain read: it gives the record a buffer and an id if it has none.
Integer TqxDataStorage::RecordIdOf(Integer ARecordIndex) {
    if (!usesRecordIds_) return 0;
    Buffer buffer = Allocate(ARecordIndex);
    IssueRecordId(buffer);
    Integer id;
    std::memcpy(&id, buffer + kFlagsSize, sizeof(id));
    return id;
}

void TqxDataStorage::PutRecordIdOf(Integer ARecordIndex, Integer AId) {
    if (!usesRecordIds_) return;
    std::memcpy(Allocate(ARecordIndex) + kFlagsSize, &AId, sizeof(AId));
}

// The event comes after the list is empty, and also when there was nothing to drop or the storage
// is being destroyed.
void TqxDataStorage::DropInternalRecords() {
    for (Buffer& buffer : internalRecords_) ReleaseBuffer(buffer, internalDefs_.get());
    internalRecords_.clear();
    if (OnInternalRecordsCleared) OnInternalRecordsCleared(this);
}

void TqxDataStorage::ResetStorage(bool AKeepInternal) {
    if (!AKeepInternal) DropInternalRecords();
    DiscardAllRecords(true);
}

// With AEmptyList false the records keep their places but lose their values. With ids on they are
// numbered anew: three records with ids 1 to 3 come out as 4 to 6, because numbering restarts only
// when the list is empty.
void TqxDataStorage::DiscardAllRecords(bool AEmptyList) {
    ++recordsChangeCount_;
    for (Buffer& buffer : records_) ReleaseBuffer(buffer, defs_.get());
    if (AEmptyList) records_.clear();
    if (records_.empty()) nextRecordId_ = 1;
    IssueRecordIds();
}

void TqxDataStorage::IssueRecordIds() {
    if (usesRecordIds_)
        for (Integer i = 0; i < RecordsHeld(); ++i) IssueRecordId(Allocate(i));
}

// Only the main list is laid out again, as mirrors are held in either mode.
void TqxDataStorage::SetHeldValuesOnly(bool AValue) {
    if (heldValuesOnly_ == AValue) return;
    DropBuffersOf(defs_.get());
    heldValuesOnly_ = AValue;
    LayOutDefinitions(defs_.get());
    IssueRecordIds();
}

void TqxDataStorage::SetUsesRecordIds(bool AValue) {
    if (usesRecordIds_ == AValue) return;
    // The header size changes for the internal records too.
    DropBuffersOf(defs_.get());
    DropBuffersOf(internalDefs_.get());
    usesRecordIds_ = AValue;
    LayOutDefinitions(defs_.get());
    LayOutDefinitions(internalDefs_.get());
    IssueRecordIds();
}

// The new slot goes at the end, so existing offsets stand and the old bytes can be copied as they
// are: a 10-byte record with a 5-byte slot added becomes 15, the new part zero and thus Null.
// References move with the bytes, so the old buffer is freed without releasing cells.
void TqxDataStorage::DefinitionAdded(TqxValueDef* ADef) {
    TqxValueDefs* list = ADef->Owner();
    const Integer slot = SlotSizeOf(ADef);
    const Integer oldSize = list->RecordSize();
    if (slot > 0) {
        for (Buffer& buffer : BuffersOf(list)) {
            if (!buffer) continue;
            Buffer grown = NewBuffer(oldSize + slot);
            std::memcpy(grown, buffer, static_cast<size_t>(oldSize));
            FreeBuffer(buffer);
            buffer = grown;
        }
    }
    list->items_.push_back(ADef);
    LayOutDefinitions(list);
    // The mirror comes back through this method with the internal list, where the condition is
    // false, so it gets no mirror of its own.
    if (list == defs_.get()) internalDefs_->NewMirror(ADef);
}

void TqxDataStorage::DefinitionRemoving(TqxValueDef* ADef) {
    ++recordsChangeCount_;
    TqxValueDefs* list = ADef->Owner();
    // Deleting the mirror runs this method again for the internal list, which cuts its slot from
    // the internal records.
    if (list == defs_.get()) delete internalDefs_->FindByMain(ADef);
    if (!ADef->IsHeld() || ADef->slotSize_ == 0) return;
    const bool onlyHeld = list->HeldCount() == 1;
    const Integer size = list->RecordSize();
    const Integer slotEnd = ADef->offset_ + ADef->slotSize_;
    for (Buffer& buffer : BuffersOf(list)) {
        if (!buffer) continue;
        // With no other held definition left there are no values to keep, so the buffer goes whole
        // and the record reads as Null.
        if (onlyHeld) {
            ReleaseBuffer(buffer, list);
            continue;
        }
        TqxCell* slot = buffer + ADef->offset_;
        if (static_cast<Byte>(slot[0]) != 0) ADef->valueType_->ReleaseCell(slot + 1);
        if (ADef->IsTextHeld()) ADef->valueType_->ReleaseTextCell(slot + 1 + ADef->dataSize_);
        // Joins the bytes before and after the slot. Removing a slot at 5 to 10 from a 15-byte
        // record copies 5 bytes, then moves the last 5 from offset 10 to 5, which is where the
        // following LayOutDefinitions places them.
        Buffer shrunk = NewBuffer(size - ADef->slotSize_);
        std::memcpy(shrunk, buffer, static_cast<size_t>(ADef->offset_));
        std::memcpy(shrunk + ADef->offset_, buffer + slotEnd, static_cast<size_t>(size - slotEnd));
        FreeBuffer(buffer);
        buffer = shrunk;
    }
}

QV_DEFINE_CLASS(TqxDataStorage) {}
