// Record storage: every value type through store, read, compare, stream and
// text; lazy buffers, record ids, internal records, definitions added to and
// removed from live records; nothing leaks (counted by the allocator).
#include "controls/data/storage/data_storage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "controls/data/storage/data_utils.h"
#include "controls/data/storage/lookup_list.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/streams.h"
#include "tests/controls/data/test_allocator.h"
#include "tests/support/locale_guard.h"

namespace {

// A counted object for the object cells.
struct Tracked : TObject {
    // Shared by all instances, so a test can tell from outside whether the storage has deleted an
    // object it was given.
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
};

// An object cell takes its object as a pointer packed in an integer variant. Going through
// intptr_t keeps the whole address on 32-bit and 64-bit builds.
Variant ObjectVariant(TObject* object) { return Variant(static_cast<long long>(reinterpret_cast<intptr_t>(object))); }

// One row per value type. The low value must compare strictly before the high one, and readType is
// the variant type that a read gives back, which may differ from the type written. An empty
// lowText leaves the text unchecked, as the two date rows do.
struct TypeCase {
    const char* name;
    TqxValueTypeClass type;
    Variant low, high;
    TVarType readType;
    String lowText;
};

// The names must equal the type captions, since the test compares them. The lowest Integer is
// written as -2147483647 - 1 because 2147483648 does not fit an int, and its negation would make a
// 64-bit variant. The Currency pair differs by one in the fourth decimal, the smallest step that
// type can hold.
std::vector<TypeCase> TypeCases() {
    return {
        {"String", TqxValueTypeClass::Of<TqxStringValueType>(), Variant(L"Apple"), Variant(L"apple"), varString,
         L"Apple"},
        {"WideString", TqxValueTypeClass::Of<TqxWideStringValueType>(), Variant(L"\x4E2D"), Variant(L"\x6587"),
         varOleStr, L"\x4E2D"},
        {"Smallint", TqxValueTypeClass::Of<TqxSmallintValueType>(), Variant(-32768), Variant(7), varSmallint,
         L"-32768"},
        {"Integer", TqxValueTypeClass::Of<TqxIntegerValueType>(), Variant(-2147483647 - 1), Variant(1), varInteger,
         L"-2147483648"},
        {"Word", TqxValueTypeClass::Of<TqxWordValueType>(), Variant(3), Variant(65535), varWord, L"3"},
        {"Boolean", TqxValueTypeClass::Of<TqxBooleanValueType>(), Variant(false), Variant(true), varBoolean, L"False"},
        {"Float", TqxValueTypeClass::Of<TqxFloatValueType>(), Variant(-1.5), Variant(2.25), varDouble, L"-1.5"},
        {"Currency", TqxValueTypeClass::Of<TqxCurrencyValueType>(), Variant(Currency(1.2345)),
         Variant(Currency(1.2346)), varCurrency, L"1.2345"},
        {"DateTime", TqxValueTypeClass::Of<TqxDateTimeValueType>(),
         Variant::FromDateTime(EncodeDate(2024, 1, 3) + EncodeTime(10, 30, 0, 0)),
         Variant::FromDateTime(EncodeDate(2024, 1, 4)), varDate, L""},
        {"LargeInt", TqxValueTypeClass::Of<TqxLargeIntValueType>(), Variant(-9000000000000LL), Variant(9000000000000LL),
         varInt64, L"-9000000000000"},
        {"FMTBcd", TqxValueTypeClass::Of<TqxFMTBcdValueType>(), Variant(L"-12.5"), Variant(L"0.0625"), varDouble,
         L"-12.5"},
        {"SQLTimeStamp", TqxValueTypeClass::Of<TqxSQLTimeStampValueType>(),
         Variant::FromDateTime(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 500)),
         Variant::FromDateTime(EncodeDate(2000, 1, 1)), varDate, L""},
        {"Variant", TqxValueTypeClass::Of<TqxVariantValueType>(), Variant(L"a"), Variant(L"b"), varString, L"a"},
    };
}

// The framework builds a new fixture for each test, so definitions, records and ids never carry
// over from one test to the next.
class DataStorageTest : public ::testing::Test {
protected:
    TqxDataStorage storage;
};

TEST_F(DataStorageTest, EveryValueTypeStoresReadsComparesStreamsAndShowsItsText) {
    for (const TypeCase& c : TypeCases()) {
        SCOPED_TRACE(c.name);
        TqxDataStorage s;
        TqxValueDef* def = s.Definitions()->AddDefinition(c.type);
        // The row name is plain char while String is wide. The iterator pair widens it one
        // character at a time, which is right for these ASCII names.
        EXPECT_EQ(ValueTypeOf(c.type)->TypeCaption(), String(c.name, c.name + std::strlen(c.name)));
        s.SetRecordsHeld(4);
        // Setting the record count allocates no record buffers. A buffer comes with the first
        // write to that record, and until then its value reads as Null and its text as empty.
        EXPECT_FALSE(s.HasBuffer(0));
        EXPECT_TRUE(VarIsNull(s.ValueAt(0, def)));
        EXPECT_EQ(s.TextAt(0, def), L"");
        s.PutValueAt(1, def, c.low);
        s.PutValueAt(2, def, c.high);
        // Writing to records 1 and 2 must not give a buffer to their neighbour.
        EXPECT_FALSE(s.HasBuffer(0));
        EXPECT_TRUE(s.HasBuffer(1));

        const Variant read = s.ValueAt(1, def);
        EXPECT_EQ(VarType(read), c.readType);
        // The value may have been written in another form, such as the text "-12.5" for FMTBcd,
        // which reads back as a double. It is converted to the read type before the two are
        // compared.
        EXPECT_TRUE(VarSameValue(read, VarAsType(c.low, c.readType)));
        if (!c.lowText.empty()) {
            EXPECT_EQ(s.TextAt(1, def), c.lowText);
        }
        EXPECT_EQ(s.CompareRecordValues(1, 2, def), -1);
        EXPECT_EQ(s.CompareRecordValues(2, 1, def), 1);
        EXPECT_EQ(s.CompareRecordValues(1, 1, def), 0);
        // Null sorts before every value, even the lowest Integer, and two records without buffers
        // are equal.
        EXPECT_EQ(s.CompareRecordValues(0, 1, def), -1);  // no buffer counts as Null
        EXPECT_EQ(s.CompareRecordValues(0, 3, def), 0);

        // The stream form reads back into another cell as the same value.
        const TqxValueType* type = def->ValueType();
        // These cells stand outside any record, so the test must size them from ValueSize and
        // release them itself.
        std::vector<TqxCell> cell(type->ValueSize()), copy(type->ValueSize());
        type->VariantToCell(cell.data(), c.high);
        TMemoryStream stream;
        type->SaveCell(cell.data(), &stream);
        // SaveCell leaves the position at the end of what it wrote, so the stream has to be
        // rewound before loading.
        stream.SetPosition(0);
        type->LoadCell(copy.data(), &stream);
        // LoadCell must take exactly the bytes SaveCell wrote. With cells stored one after
        // another, a byte too many or too few would shift all that follow.
        EXPECT_EQ(stream.Position(), stream.Size());
        EXPECT_EQ(type->CompareCells(cell.data(), copy.data()), 0);
        // The vector frees only the cell bytes. What a reference cell points to, such as a string,
        // must be released through the type.
        type->ReleaseCell(cell.data());
        type->ReleaseCell(copy.data());

        // Null releases the value and reads Null again.
        s.PutValueAt(1, def, Null);
        EXPECT_TRUE(VarIsNull(s.ValueAt(1, def)));
        EXPECT_EQ(s.TextAt(1, def), L"");
        // Record 1 still has its buffer and record 0 never had one, yet both count as Null and
        // compare equal.
        EXPECT_EQ(s.CompareRecordValues(1, 0, def), 0);
        // A cell emptied by Null must accept a new value, without the old one being released
        // twice.
        s.PutValueAt(1, def, c.high);
        EXPECT_EQ(s.CompareRecordValues(1, 2, def), 0);
    }
}

TEST_F(DataStorageTest, CellSizesFollowThePointerSizeForReferences) {
    const struct {
        TqxValueTypeClass type;
        Integer size;
    } sizes[] = {
        {TqxValueTypeClass::Of<TqxStringValueType>(), kqxReferenceCellSize},
        {TqxValueTypeClass::Of<TqxVariantValueType>(), kqxReferenceCellSize},
        {TqxValueTypeClass::Of<TqxObjectValueType>(), kqxReferenceCellSize},
        {TqxValueTypeClass::Of<TqxSmallintValueType>(), 2},
        {TqxValueTypeClass::Of<TqxFMTBcdValueType>(), 34},
        {TqxValueTypeClass::Of<TqxSQLTimeStampValueType>(), 16},
    };
    // Reference cells hold a pointer, so the offsets below depend on the platform and are written
    // in terms of this constant.
    static_assert(kqxReferenceCellSize == sizeof(void*));
    for (const auto& s : sizes) EXPECT_EQ(ValueTypeOf(s.type)->ValueSize(), s.size) << s.type.ClassName();

    // Offsets derive from the sizes: flag byte, cell, text cell.
    storage.SetUsesRecordIds(true);
    // The last argument asks for a text cell beside the value cell, which makes the first slot
    // longer by one reference.
    TqxValueDef* text = storage.Definitions()->AddDefinition(sizes[0].type, true, nullptr, true);
    TqxValueDef* small = storage.Definitions()->AddDefinition(sizes[3].type);
    // One byte of record flags and four bytes of id come before the first slot. On a 64-bit build
    // the second slot then starts at 5 + 1 + 8 + 8 = 22, and the record takes 22 + 1 + 2 = 25
    // bytes.
    EXPECT_EQ(text->Offset(), 5);
    EXPECT_EQ(small->Offset(), 5 + 1 + kqxReferenceCellSize + kqxReferenceCellSize);
    EXPECT_EQ(storage.Definitions()->RecordSize(), small->Offset() + 1 + 2);
    storage.SetUsesRecordIds(false);
    // Without ids only the flag byte is left in front, so each slot moves down by four bytes.
    EXPECT_EQ(text->Offset(), 1);
}

TEST_F(DataStorageTest, HeldTextsAndDefaultTexts) {
    TqxValueDef* plain = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>());
    TqxValueDef* shown =
        storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>(), true, nullptr, true);
    storage.AppendBlankRecord();
    storage.PutValueAt(0, plain, 42);
    storage.PutValueAt(0, shown, 42);
    // This definition has no text cell, so the text is dropped and TextAt goes on deriving "42"
    // from the value.
    storage.PutTextAt(0, plain, L"ignored");
    // A held text is independent of the value and wins over the text made from it.
    storage.PutTextAt(0, shown, L"forty-two");
    EXPECT_EQ(storage.TextAt(0, plain), L"42");
    EXPECT_EQ(storage.TextAt(0, shown), L"forty-two");
    EXPECT_FALSE(ValueTypeOf(TqxValueTypeClass::Of<TqxIntegerValueType>())->IsTextType());
    EXPECT_TRUE(ValueTypeOf(TqxValueTypeClass::Of<TqxWideStringValueType>())->IsTextType());
}

TEST_F(DataStorageTest, CanHoldValueConvertsOrRefuses) {
    const TqxValueType* integer = TqxIntegerValueType::Type();
    // CanHoldValue takes its variant by reference and converts it in place. After success the
    // caller holds an integer, not the text it passed in.
    Variant text = L"12";
    EXPECT_TRUE(integer->CanHoldValue(text));
    EXPECT_EQ(VarType(text), varInteger);
    Variant word = L"twelve";
    EXPECT_FALSE(integer->CanHoldValue(word));
    Variant null = Null;
    // Null passes for a typed cell too, since an empty cell is a valid state.
    EXPECT_TRUE(integer->CanHoldValue(null));
    Variant anything = L"x";
    EXPECT_TRUE(TqxVariantValueType::Type()->CanHoldValue(anything));
    // A value the cell cannot take raises and leaves the record as it was.
    TqxValueDef* def = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>());
    storage.AppendBlankRecord();
    // The conversion has to fail before the cell or its null flag is touched, or the record would
    // read as holding a value.
    EXPECT_THROW(storage.PutValueAt(0, def, L"twelve"), EVariantError);
    EXPECT_TRUE(VarIsNull(storage.ValueAt(0, def)));
}

TEST_F(DataStorageTest, RecordIdsRestartAtOneWhenEveryRecordIsGone) {
    storage.SetUsesRecordIds(true);
    TqxValueDef* def = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>());
    for (int i = 0; i < 3; ++i) storage.AppendBlankRecord();
    EXPECT_EQ(storage.RecordIdOf(0), 1);
    EXPECT_EQ(storage.RecordIdOf(2), 3);
    storage.PutValueAt(1, def, 7);
    EXPECT_EQ(storage.RecordIdOf(1), 2);  // values do not disturb the id

    storage.DiscardRecord(0);
    // Two records are left after the discard, so the new one gets index 2. Its id is 4, since ids
    // are not reused while any record remains.
    EXPECT_EQ(storage.AppendBlankRecord(), 2);
    EXPECT_EQ(storage.RecordIdOf(2), 4);  // some left: counting goes on
    storage.InsertBlankRecord(0);
    // Ids follow the order of creation, not position: the record now in front has the highest id.
    EXPECT_EQ(storage.RecordIdOf(0), 5);

    while (storage.RecordsHeld() > 0) storage.DiscardRecord(0);
    storage.AppendBlankRecord();
    EXPECT_EQ(storage.RecordIdOf(0), 1);

    // Without ids the bytes after the flags belong to the first slot.
    TqxDataStorage plain;
    TqxValueDef* first = plain.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>());
    plain.AppendBlankRecord();
    plain.PutValueAt(0, first, 123456);
    // With ids off this must write nothing. Id bytes would land at offset 1, on the null flag and
    // value of the first slot, and spoil 123456.
    plain.PutRecordIdOf(0, 99);
    EXPECT_EQ(plain.RecordIdOf(0), 0);
    EXPECT_EQ(plain.ValueAt(0, first), Variant(123456));
}

TEST_F(DataStorageTest, InternalRecordsAreReusedFromMinusOneDown) {
    TqxValueDef* def = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxStringValueType>());
    int cleared = 0;
    struct Listener : TObject {
        int* count;
        void Cleared(TqxDataStorage*) { ++*count; }
    } listener;
    listener.count = &cleared;
    // The event must be connected before the resets below, which are told apart by whether it
    // fires.
    storage.OnInternalRecordsCleared = TEvent<void(TqxDataStorage*)>(&listener, &Listener::Cleared);

    // Internal records use negative indices, so they never collide with the ordinary records
    // counted from 0.
    EXPECT_EQ(storage.AcquireInternalRecord(), -1);
    EXPECT_EQ(storage.AcquireInternalRecord(), -2);
    // Main definitions map to their internal mirrors.
    storage.PutValueAt(-2, def, L"scratch");
    // The caller passes the main definition and the storage looks up the mirror, so the same call
    // works for both kinds of record.
    EXPECT_EQ(storage.ValueAt(-2, def), Variant(L"scratch"));
    EXPECT_EQ(storage.InternalDefinitions()->DefinitionCount(), 1);
    EXPECT_EQ(storage.InternalDefinitions()->DefinitionAt(0)->BoundObject(), nullptr);

    // Discarding an internal record only frees its place: -2 keeps its index. The next request
    // takes the free -1 again, and only when no place is free does the list grow to -3.
    storage.DiscardRecord(-1);
    EXPECT_EQ(storage.AcquireInternalRecord(), -1);
    // A reused record must not show anything from its previous use.
    EXPECT_TRUE(VarIsNull(storage.ValueAt(-1, def)));
    EXPECT_EQ(storage.AcquireInternalRecord(), -3);

    // The argument tells whether internal records survive. With true they keep their values and
    // the event stays silent; with false they are dropped and the event fires once.
    storage.ResetStorage(true);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(storage.ValueAt(-2, def), Variant(L"scratch"));
    storage.ResetStorage(false);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(storage.InternalRecordCount(), 0);
    // Once the internal records are gone, an index held from before is out of range and raises an
    // error instead of reading freed memory.
    EXPECT_THROW(storage.ValueAt(-1, def), EListError);
}

TEST_F(DataStorageTest, DefinitionsComeAndGoOnLiveRecords) {
    TqxValueDef* name =
        storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxStringValueType>(), true, nullptr, true);
    // Record 1 is left without a buffer on purpose, so adding and removing definitions also meets
    // a record that has nothing to move.
    storage.SetRecordsHeld(3);
    storage.PutValueAt(0, name, L"first");
    storage.PutTextAt(0, name, L"First");
    storage.PutValueAt(2, name, L"third");
    const Integer internal = storage.AcquireInternalRecord();
    storage.PutValueAt(internal, name, L"scratch");

    // Added: every existing record reads Null in the new column.
    TqxValueDef* qty = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>());
    // The new column enlarges buffers that already exist, ordinary and internal. Its null flag has
    // to be set there, or the added bytes would read as a number.
    for (Integer r : {0, 2, internal}) EXPECT_TRUE(VarIsNull(storage.ValueAt(r, qty)));
    EXPECT_EQ(storage.ValueAt(0, name), Variant(L"first"));
    storage.PutValueAt(0, qty, 5);
    storage.PutValueAt(internal, qty, 6);

    // Removed from the front: the bytes after it move down.
    delete name;
    // Deleting a main definition also removes its mirror, which keeps the layout of internal
    // records in step.
    EXPECT_EQ(storage.InternalDefinitions()->DefinitionCount(), 1);
    // The slot of qty began after the flag byte and name's flag, value and text cells, at 1 + 1 +
    // 8 + 8 = 18 on a 64-bit build, and now begins at 1. Reading 5 shows that the bytes were moved
    // along with the offset.
    EXPECT_EQ(storage.ValueAt(0, qty), Variant(5));
    EXPECT_EQ(storage.ValueAt(internal, qty), Variant(6));
    EXPECT_TRUE(storage.HasBuffer(0));

    // The last held definition takes the buffers with it.
    delete qty;
    EXPECT_FALSE(storage.HasBuffer(0));
    EXPECT_FALSE(storage.HasBuffer(internal));
    // Only the buffers go; the records themselves are still counted.
    EXPECT_EQ(storage.RecordsHeld(), 3);
}

TEST_F(DataStorageTest, FlagChangesDropTheValuesInsteadOfMisreadingThem) {
    TqxValueDef* a = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>());
    TqxValueDef* b = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxStringValueType>());
    storage.AppendBlankRecord();
    storage.PutValueAt(0, a, 1);
    storage.PutValueAt(0, b, L"x");
    const Integer internal = storage.AcquireInternalRecord();
    storage.PutValueAt(internal, b, L"y");

    // A text cell for b changes the record layout. The old buffers are dropped, so even a, whose
    // own slot did not change, reads Null.
    b->SetHoldsText(true);
    EXPECT_TRUE(VarIsNull(storage.ValueAt(0, a)));
    storage.PutValueAt(0, b, L"z");
    storage.PutTextAt(0, b, L"Z");
    EXPECT_EQ(storage.TextAt(0, b), L"Z");

    // In this mode a definition that holds no value takes no room in the record. A write to it is
    // ignored and a read gives Null, while b next to it works as before.
    storage.SetHeldValuesOnly(true);
    a->SetHoldsValue(false);
    EXPECT_EQ(storage.Definitions()->HeldCount(), 1);
    storage.PutValueAt(0, a, 3);
    EXPECT_TRUE(VarIsNull(storage.ValueAt(0, a)));
    storage.PutValueAt(0, b, L"w");
    EXPECT_EQ(storage.ValueAt(0, b), Variant(L"w"));

    // Switching ids on moves every slot: internal records start clean and stay in use.
    storage.SetUsesRecordIds(true);
    EXPECT_TRUE(VarIsNull(storage.ValueAt(internal, b)));
    // The record lost its values but not its place. Handing out the same index again would let two
    // users write to one record.
    EXPECT_NE(storage.AcquireInternalRecord(), internal);
    storage.PutValueAt(internal, b, L"v");
    EXPECT_EQ(storage.ValueAt(internal, b), Variant(L"v"));
    EXPECT_EQ(storage.RecordIdOf(0), 1);

    // With ids on, changing the layout leaves no buffer of the old layout behind.
    storage.AppendBlankRecord();
    storage.SetHeldValuesOnly(false);  // a is held again: the record grows
    // Before the layout change the two records had ids 1 and 2. Those went with the old buffers,
    // and numbering carries on from the count instead of starting again, so record 1 comes out as
    // 4.
    EXPECT_EQ(storage.RecordIdOf(1), 4);
    storage.PutValueAt(1, a, -1);
    // Writing both columns fills the longer record to its end, which would overrun a buffer still
    // of the shorter size.
    storage.PutValueAt(1, b, L"grown");
    EXPECT_EQ(storage.ValueAt(1, a), Variant(-1));
    // The same change as for b above, this time with ids in front of the slots and a second record
    // present.
    a->SetHoldsText(true);
    storage.PutTextAt(0, a, L"minus");
    EXPECT_EQ(storage.TextAt(0, a), L"minus");
    storage.SetUsesRecordIds(false);  // the id bytes would read as a's null flag and cell
    EXPECT_TRUE(VarIsNull(storage.ValueAt(0, a)));
    EXPECT_TRUE(VarIsNull(storage.ValueAt(1, a)));
    EXPECT_EQ(storage.TextAt(1, a), L"");
}

TEST_F(DataStorageTest, ObjectCellsOwnTheirObjects) {
    TqxValueDef* def = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxObjectValueType>());
    storage.SetRecordsHeld(2);
    // Storing the pointer hands the object over to the cell. The test keeps no copy and must not
    // delete it.
    storage.PutValueAt(0, def, ObjectVariant(new Tracked));
    storage.PutValueAt(1, def, ObjectVariant(new Tracked));
    EXPECT_EQ(Tracked::alive, 2);
    // For a moment three objects exist; the count falls back to 2 as the cell lets go of its
    // former object.
    storage.PutValueAt(0, def, ObjectVariant(new Tracked));  // the one before is freed
    EXPECT_EQ(Tracked::alive, 2);
    storage.PutValueAt(1, def, Null);
    EXPECT_EQ(Tracked::alive, 1);
    // Dropping the records frees the object still held by record 0; record 1 was emptied just
    // before.
    storage.SetRecordsHeld(0);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST_F(DataStorageTest, RecordsLoadFromAReader) {
    TqxValueDef* id = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>());
    TqxValueDef* name =
        storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxStringValueType>(), true, nullptr, true);
    TqxValueDef* skipped = storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>());
    struct Reader : TqxValueDefReader {
        TqxValueDef* skip;
        // The reader is asked once per definition and answers by type, so the string column gets
        // "abc" and an integer column 9.
        Variant ReadValue(TqxValueDef* ADef) override {
            return ADef->ValueTypeClass() == TqxValueTypeClass::Of<TqxStringValueType>() ? Variant(L"abc") : Variant(9);
        }
        String ReadText(TqxValueDef*) override { return L"ABC"; }
        bool SkipsDefinition(TqxValueDef* ADef) override { return ADef == skip; }
    } reader;
    reader.skip = skipped;
    storage.SetRecordsHeld(1);
    // Stored beforehand so that a skipped definition can be told from one that was loaded: it must
    // keep 1 and become neither 9 nor Null.
    storage.PutValueAt(0, skipped, 1);
    storage.LoadRecordFromReader(0, &reader);
    EXPECT_EQ(storage.ValueAt(0, id), Variant(9));
    EXPECT_EQ(storage.ValueAt(0, name), Variant(L"abc"));
    EXPECT_EQ(storage.TextAt(0, name), L"ABC");
    EXPECT_EQ(storage.ValueAt(0, skipped), Variant(1));

    std::vector<TqxValueDef*> visited;
    // This form hands each definition to the callback, which does the loading itself; here it only
    // notes the calls.
    storage.LoadRecordPerDefinition(
        storage.AcquireInternalRecord(),
        [&](TqxValueDef* ADef, Integer ARecordIndex, TqxValueDefReader* AReader) {
            EXPECT_EQ(ARecordIndex, -1);
            EXPECT_EQ(AReader, &reader);
            visited.push_back(ADef);
        },
        &reader);
    ASSERT_EQ(visited.size(), 3u);
    // For an internal record the callback receives the mirrors, which makes the cast valid. Code
    // that needs the definition known to its caller has to go through MainDefinition.
    EXPECT_EQ(static_cast<TqxInternalValueDef*>(visited[1])->MainDefinition(), name);
}

// Takes a storage through the operations that allocate or release memory. It ends with values
// still stored, so the destructor has something to free as well.
void FillAndEmptyAStorage() {
    TqxDataStorage s;
    s.SetUsesRecordIds(true);
    for (const TypeCase& c : TypeCases()) {
        // Each definition also gets a text cell, so a record holds two releasable cells per
        // column.
        TqxValueDef* def = s.Definitions()->AddDefinition(c.type, true, nullptr, true);
        (void)def;
    }
    s.SetRecordsHeld(50);
    for (Integer r = 0; r < 50; ++r) {
        const auto cases = TypeCases();
        // The definitions were added in the order of the type cases, so one index serves both
        // lists. This must run before the deletion below, which shifts the later definitions down.
        for (Integer d = 0; d < s.Definitions()->DefinitionCount(); ++d) {
            s.PutValueAt(r, s.Definitions()->DefinitionAt(d), r % 2 ? cases[d].low : cases[d].high);
            s.PutTextAt(r, s.Definitions()->DefinitionAt(d), L"text");
        }
    }
    s.AcquireInternalRecord();
    s.PutValueAt(-1, s.Definitions()->DefinitionAt(0), L"scratch");
    // From here each step releases values by a different route: overwriting with Null, removing a
    // column from live records, discarding one record in the middle, cutting the count from 49 to
    // 20, and emptying and reusing an internal record.
    s.PutValueAt(3, s.Definitions()->DefinitionAt(0), Null);
    delete s.Definitions()->DefinitionAt(4);
    s.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxVariantValueType>());
    s.DiscardRecord(7);
    s.SetRecordsHeld(20);
    s.DiscardRecord(-1);
    s.AcquireInternalRecord();
    s.PutValueAt(-1, s.Definitions()->DefinitionAt(1), L"again");
}

TEST_F(DataStorageTest, NothingLeaks) {
    FillAndEmptyAStorage();  // first run: lazily made registries and caches
    // Taken only after the first run. Otherwise caches that stay for the life of the process would
    // count as leaks.
    const long before = qvtest::LiveAllocations();
    {
        TqxDataStorage s;
        // The order in which the two arguments are evaluated is not fixed by the language. Both
        // work, since a definition may be added before or after the record exists.
        s.PutValueAt(s.AppendBlankRecord(), s.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxStringValueType>()),
                     L"x");
        // Without this check, a counter that never moved would let the final comparison pass.
        EXPECT_GT(qvtest::LiveAllocations(), before);  // the counter sees the storage's blocks
    }
    FillAndEmptyAStorage();
    EXPECT_EQ(qvtest::LiveAllocations(), before);
}

TEST(LookupList, FindsKeysByHalvingAndGivesTheInsertionPlace) {
    TqxLookupList list;
    // Starts at -1 to show that FindKey sets the index even when it finds nothing: 0 for an empty
    // list.
    Integer index = -1;
    EXPECT_FALSE(list.FindKey(4, index));
    EXPECT_EQ(index, 0);
    for (int key : {5, 1, 3}) {
        // The index from a failed search is where the key belongs, so inserting there keeps the
        // list sorted, as halving needs. Key 5 goes to 0, 1 to 0 in front of it, and 3 to 1, which
        // gives 1, 3, 5.
        ASSERT_FALSE(list.FindKey(key, index));
        list.InsertPair(index, key, L"#" + std::to_wstring(key));
    }
    EXPECT_FALSE(list.FindKey(4, index));
    // Key 4 belongs between 3 and 5, at index 2. Key 5 is found at the same index, so only the
    // return value tells a hit from an insertion place.
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(list.FindKey(5, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list.PairAt(0).DisplayText, L"#1");
    // With three pairs in the list, place 5 would leave a gap and is refused.
    EXPECT_THROW(list.InsertPair(5, 9, L""), EListError);
}

TEST(DataUtils, WeekStartFollowsTheFirstWeekday) {
    const TDateTime wednesday = EncodeDate(2024, 1, 3) + EncodeTime(15, 0, 0, 0);
    const TDateTime monday = EncodeDate(2024, 1, 1);
    const TDateTime sunday = EncodeDate(2023, 12, 31);
    // The second argument is the first weekday, counted from Sunday as 0. The result is midnight
    // of that day, so the 15:00 in the input is dropped.
    EXPECT_EQ(WeekStart(wednesday, 1), monday);
    EXPECT_EQ(WeekStart(wednesday, 0), sunday);
    // The first day of a week belongs to its own week, even at noon.
    EXPECT_EQ(WeekStart(monday + 0.5, 1), monday);
    // In a week that starts on Monday, Sunday is the last day, so the start lies six days back and
    // not one day ahead.
    EXPECT_EQ(WeekStart(sunday, 1), EncodeDate(2023, 12, 25));
    EXPECT_EQ(WeekStart(wednesday, 4), EncodeDate(2023, 12, 28));  // Thursday before

    // The thread locale gives the first weekday.
    qvtest::ThreadLocaleGuard locale(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT));
    EXPECT_EQ(FirstWeekDay(), 1);
    EXPECT_EQ(WeekStart(wednesday), monday);
    locale.Use(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    EXPECT_EQ(FirstWeekDay(), 0);
    EXPECT_EQ(WeekStart(wednesday), sunday);
}

TEST(DataUtils, CurrencyDisplayFormatPlacesAndQuotesTheSymbol) {
    qvtest::LocaleGuard guard(qvtest::MonthFirstLocale());
    // Fixes the two zeros after the point in the expected formats.
    CurrencyDecimals = 2;
    // The format number places the symbol: 0 before, 1 after, 2 before with a space, 3 after with
    // a space. In "kr." the dot is quoted, because a bare one in a format string means the decimal
    // point. An empty symbol leaves no stray space behind.
    const struct {
        String symbol;
        Byte format;
        String expected;
    } cases[] = {
        {L"$", 0, L"$,0.00"},        {L"$", 1, L",0.00$"}, {L"$", 2, L"$ ,0.00"},
        {L"kr.", 3, L",0.00 kr'.'"}, {L"", 3, L",0.00"},
    };
    for (const auto& c : cases) {
        CurrencyString = c.symbol;
        CurrencyFormat = c.format;
        EXPECT_EQ(CurrencyDisplayFormat(), c.expected);
    }
}

TEST(DataUtils, TextMatchesIgnoresCase) {
    // With true as the last argument the second text need only be the beginning of the first; with
    // false both must have the same length.
    EXPECT_TRUE(TextMatches(L"Abcd", L"aB", true));
    EXPECT_FALSE(TextMatches(L"Abcd", L"aB", false));
    EXPECT_TRUE(TextMatches(L"Abcd", L"aBCD", false));
    EXPECT_TRUE(TextMatches(L"", L"", false));
    // An empty second text does not count as the beginning of a text that has characters. It
    // matches only another empty one, as in the line above.
    EXPECT_FALSE(TextMatches(L"a", L"", true));
    EXPECT_FALSE(TextMatches(L"a", L"ab", true));
    // Truncation goes toward zero and the fraction keeps the sign, so the two parts add up to the
    // input: -2.0 + -0.75 = -2.75. Rounding down would give -3 and 0.25.
    EXPECT_EQ(TruncToFloat(-2.75), -2.0);
    EXPECT_EQ(FractionOf(-2.75), -0.75);
}

}  // namespace
