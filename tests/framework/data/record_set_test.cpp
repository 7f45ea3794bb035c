/*
 * Checks a TADODataSet used as an in-memory table, built from field definitions without any
 * connection or query being set. MakeRows defines six columns and opens the set through
 * CreateDataSet; AddRow then takes one row through Append, the field setters and Post. On these
 * the tests check counts and navigation, refusals by EDatabaseError, and values kept across
 * changed definitions. Two tests do without the helpers: one moves blob and memo content through
 * streams, the other creates the classes by name and sets them through published properties.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "data_fixtures.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/streams.h"

namespace {

// The body rows of a printout: TypeID, TypeName and label/value pairs.
std::unique_ptr<TADODataSet> MakeRows() {
    // With a null owner the unique_ptr is the only one to free the set.
    auto rows = std::make_unique<TADODataSet>(nullptr);
    rows->FieldDefs()->Add(L"TypeID", ftInteger);
    rows->FieldDefs()->Add(L"TypeName", ftString, 20);
    for (const wchar_t* name : {L"AField", L"AValue", L"BField", L"BValue"})
        rows->FieldDefs()->Add(name, ftString, 100);
    rows->CreateDataSet();
    return rows;
}

// Needs an open, modifiable set. Append starts a new row that the field setters fill, and Post
// stores it.
void AddRow(TDataSet* rows, int type, const wchar_t* group, const wchar_t* label, const wchar_t* value) {
    rows->Append();
    rows->FieldByName(L"TypeID")->SetAsInteger(type);
    rows->FieldByName(L"TypeName")->SetAsString(group);
    rows->FieldByName(L"AField")->SetAsString(label);
    rows->FieldByName(L"AValue")->SetAsString(value);
    rows->Post();
}

}  // namespace

TEST(RecordSet, CreatedEmptyFilledInOrderAndEmptiedAgain) {
    auto rows = MakeRows();
    EXPECT_EQ(rows->CursorType(), ctStatic);
    EXPECT_EQ(rows->LockType(), ltBatchOptimistic);
    EXPECT_TRUE(rows->Active());
    EXPECT_TRUE(rows->IsEmpty());
    // Fifteen equal rows and a different sixteenth let First and Last be told apart: TypeID 9 at
    // the start, "Channel Info" at the end.
    for (int i = 0; i < 15; ++i) AddRow(rows.get(), 9, L"Function Setting", L"Label", L"Value");
    AddRow(rows.get(), 8, L"Channel Info", L"", L"");
    EXPECT_EQ(rows->RecordCount(), 16);
    rows->First();
    EXPECT_EQ(rows->FieldByName(L"TypeID")->AsInteger(), 9);
    rows->Last();
    EXPECT_EQ(rows->FieldByName(L"TypeName")->AsString(), L"Channel Info");
    EXPECT_TRUE(rows->FieldByName(L"AValue")->IsNull());  // empty texts are no value
    EXPECT_EQ(rows->FieldByName(L"AValue")->DisplayText(), L"");
    // Emptied before the next printout.
    rows->First();
    while (!rows->IsEmpty()) rows->Delete();
    EXPECT_EQ(rows->RecordCount(), 0);
    // Deleting the last row leaves the set open, so a row can be added without another
    // CreateDataSet.
    AddRow(rows.get(), 8, L"Channel Info", L"", L"");
    EXPECT_EQ(rows->RecordCount(), 1);

    // CreateDataSet again starts empty; the field definitions stay.
    rows->Close();
    rows->CreateDataSet();
    EXPECT_EQ(rows->RecordCount(), 0);
    EXPECT_EQ(rows->FieldCount(), 6);
}

TEST(RecordSet, RefusesWhatItCannotDo) {
    TADODataSet empty(nullptr);
    // Without field definitions there is nothing to build rows from, so both ways of opening raise
    // and the set stays closed.
    EXPECT_THROW(empty.CreateDataSet(), EDatabaseError);
    EXPECT_THROW(empty.Open(), EDatabaseError);
    EXPECT_FALSE(empty.Active());

    auto rows = MakeRows();
    EXPECT_THROW(rows->CreateDataSet(), EDatabaseError);                         // already open
    EXPECT_THROW(rows->FieldDefs()->Add(L"typeid", ftInteger), EDatabaseError);  // duplicate name
    rows->Close();
    rows->SetLockType(ltReadOnly);
    rows->Open();
    EXPECT_FALSE(rows->CanModify());
    EXPECT_THROW(rows->Append(), EDatabaseError);
    // The refused Append must not leave the set half way into an insert.
    EXPECT_EQ(rows->State(), dsBrowse);
}

TEST(RecordSet, FieldDefinitionsChangedWhileClosedKeepValuesByName) {
    auto rows = MakeRows();
    AddRow(rows.get(), 9, L"g", L"label", L"value");
    rows->Close();
    // Definitions count from 0, so after TypeID and TypeName index 2 is AField. AValue moves from
    // index 3 to 2, which is why its value must be matched by name and not by position.
    rows->FieldDefs()->Items(2)->Collection()->Delete(2);  // drop AField
    rows->FieldDefs()->Add(L"Extra", ftInteger);
    // Unlike CreateDataSet, Open keeps the rows stored before Close.
    rows->Open();
    EXPECT_EQ(rows->FindField(L"AField"), nullptr);
    EXPECT_EQ(rows->FieldByName(L"AValue")->AsString(), L"value");
    EXPECT_TRUE(rows->FieldByName(L"Extra")->IsNull());
}

TEST(RecordSet, BlobAndMemoStreams) {
    TADODataSet ds(nullptr);
    ds.FieldDefs()->Add(L"Notes", ftMemo);
    ds.FieldDefs()->Add(L"Data", ftBlob);
    ds.CreateDataSet();
    ds.Append();
    auto* memo = static_cast<TMemoField*>(ds.FieldByName(L"Notes"));
    auto* blob = static_cast<TBlobField*>(ds.FieldByName(L"Data"));
    memo->SetAsString(L"line 1\r\n\x4E2D\x6587");
    TMemoryStream bytes;
    // A zero byte and bytes above 0x7F would show up any handling of the data as zero-terminated
    // or converted text.
    const Byte raw[] = {0, 1, 0xFF, 0x80};
    bytes.WriteBuffer(raw, 4);
    // Writing left the position at 4, behind the data.
    bytes.SetPosition(0);
    blob->LoadFromStream(&bytes);
    ds.Post();
    EXPECT_TRUE(blob->IsBlob());
    EXPECT_EQ(blob->BlobSize(), 4);
    EXPECT_EQ(blob->DisplayText(), L"(BLOB)");
    TMemoryStream out;
    blob->SaveToStream(&out);
    // Asserted, so that memcmp does not read beyond a shorter result.
    ASSERT_EQ(out.Size(), 4);
    EXPECT_EQ(std::memcmp(out.Memory(), raw, 4), 0);
    TMemoryStream text;
    memo->SaveToStream(&text);
    text.SetPosition(0);
    ds.Edit();
    // Cleared first, so the text compared below can only have come from the stream.
    memo->Clear();
    memo->LoadFromStream(&text);
    EXPECT_EQ(memo->AsString(), L"line 1\r\n\x4E2D\x6587");
}

TEST(RecordSet, ClassesArePublishedForFormFiles) {
    for (const wchar_t* name : {L"TADODataSet", L"TDataSource", L"TStringField", L"TIntegerField", L"TFloatField",
                                L"TBCDField", L"TDateTimeField", L"TBooleanField", L"TMemoField", L"TAggregateField"})
        EXPECT_NE(GetClass(name), nullptr) << ToUtf8(name);
    // Owns the three components created below and frees them when the test ends.
    TComponent owner(nullptr);
    auto* rows = TComponentClass(FindClass(L"TADODataSet")).Create(&owner);
    EXPECT_EQ(GetEnumProp(rows, L"CursorType"), L"ctStatic");
    EXPECT_EQ(GetEnumProp(rows, L"LockType"), L"ltBatchOptimistic");
    SetStrProp(rows, L"Filter", L"TypeID = 8");
    SetEnumProp(rows, L"Filtered", L"True");
    EXPECT_EQ(static_cast<TDataSet*>(rows)->Filter(), L"TypeID = 8");
    EXPECT_TRUE(IsPublishedProp(rows, L"FieldDefs"));
    EXPECT_TRUE(IsPublishedProp(rows, L"AfterOpen"));
    auto* source = TComponentClass(FindClass(L"TDataSource")).Create(&owner);
    SetObjectProp(source, L"DataSet", rows);
    EXPECT_EQ(static_cast<TDataSource*>(source)->DataSet(), rows);
    auto* field = TComponentClass(FindClass(L"TFloatField")).Create(&owner);
    EXPECT_TRUE(IsPublishedProp(field, L"currency"));
    SetStrProp(field, L"FieldName", L"Amount");
    // Setting the parent is what attaches the field to the data set; its owner stays the outer
    // component.
    field->SetParentComponent(rows);
    EXPECT_EQ(static_cast<TDataSet*>(rows)->FindField(L"Amount"), field);
    int children = 0;
    // The comparison adds 1 for this field only, so a total of 1 rules out both a missing and a
    // doubled report.
    rows->GetChildren([&](TComponent* child) { children += child == field; }, &owner);
    EXPECT_EQ(children, 1);
}
