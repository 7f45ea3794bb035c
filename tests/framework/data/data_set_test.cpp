/*
 * Exercises a data set through its public calls: moving, editing, bookmarks, searching, filtering
 * and computed fields. MakeParts supplies an open set with the fields ID, Name and Qty, and Ids
 * lists the IDs of the records that are visible. Changes follow one path: Edit, Insert or Append
 * opens a record, field setters fill it, and Post stores it or Cancel drops it. Filters,
 * aggregates and bookmarks are then checked against the stored records. Event handlers are small
 * local structs bound by object and method pointer.
 */
#include <gtest/gtest.h>

#include "data_fixtures.h"

using ::testing::Test;

TEST(DataSetNavigation, WalksRecordsWithBofEofAndRecNo) {
    auto ds = MakeParts({{1, L"bolt", 3}, {2, L"nut", 5}, {3, L"washer", 7}});
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    // Record numbers start at 1, so the last of three records is 3.
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Next();
    EXPECT_FALSE(ds->Bof());
    EXPECT_EQ(ds->FieldByName(L"Name")->AsString(), L"nut");
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 3);
    ds->Next();  // past the end: stays on the last record
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 3);
    // MoveBy returns the rows really moved, with their sign: from record 3 a request for -10 stops
    // at record 1 and gives -2.
    EXPECT_EQ(ds->MoveBy(-10), -2);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);
    ds->SetRecNo(2);
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 2);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 2, 3}));
}

// An empty set is at both ends at once and has record number -1. Reading a field there gives null,
// while Delete throws because there is no record to remove.
TEST(DataSetNavigation, EmptyAndClosedDataSets) {
    auto ds = MakeParts({});
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_TRUE(ds->FieldByName(L"Name")->IsNull());
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    ds->Close();
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->FieldCount(), 0);  // default fields go with the cursor
    // Moving needs an open data set; on a closed one it throws, though RecordCount above simply
    // answers 0.
    EXPECT_THROW(ds->First(), EDatabaseError);
    ds->Open();  // the records were kept
    EXPECT_EQ(ds->FieldCount(), 3);
}

TEST(DataSetEditing, EditPostAndCancelMoveThroughStates) {
    auto ds = MakeParts({{1, L"bolt", 3}, {2, L"nut", 5}});
    // The field object belongs to the data set rather than to a record. This one pointer reads
    // whatever record is current, so it stays usable through all the moves and posts below.
    TField* name = ds->FieldByName(L"Name");
    EXPECT_THROW(name->SetAsString(L"x"), EDatabaseError);  // browse state refuses writes
    ds->Edit();
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_FALSE(ds->Modified());
    name->SetAsString(L"screw");
    EXPECT_TRUE(ds->Modified());
    // While the edit is open the field holds both texts: "screw" as its value and "bolt" as the
    // old one, which Cancel brings back.
    EXPECT_EQ(name->OldValue().AsString(), L"bolt");
    ds->Cancel();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(name->AsString(), L"bolt");

    ds->Edit();
    name->SetAsString(L"screw");
    ds->Post();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(name->AsString(), L"screw");
    EXPECT_EQ(ds->RecordCount(), 2);

    // Moving away posts a modified record.
    ds->Edit();
    name->SetAsString(L"rivet");
    // No Post is called here. Next leaves record 1 and First returns to it, so the text read
    // afterwards comes from the stored record and not from an open edit.
    ds->Next();
    ds->First();
    EXPECT_EQ(name->AsString(), L"rivet");
}

TEST(DataSetEditing, InsertGoesBeforeCurrentAndAppendAtEnd) {
    auto ds = MakeParts({{1, L"a", 0}, {2, L"b", 0}});
    // With the cursor on 2, Insert opens a blank record in front of it, which is why 9 ends up
    // between 1 and 2.
    ds->Next();  // on 2
    ds->Insert();
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_TRUE(ds->FieldByName(L"ID")->IsNull());
    ds->FieldByName(L"ID")->SetAsInteger(9);
    ds->FieldByName(L"Name")->SetAsString(L"new");
    ds->Post();
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 9);  // the posted record is current
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 9, 2}));

    ds->Insert();
    ds->Cancel();  // nothing is added
    EXPECT_EQ(ds->RecordCount(), 3);

    // Starting from the first record shows that Append ignores the cursor: 10 still lands behind
    // 2.
    ds->First();
    ds->Append();
    ds->FieldByName(L"ID")->SetAsInteger(10);
    ds->FieldByName(L"Name")->SetAsString(L"end");
    ds->Post();
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{1, 9, 2, 10}));
}

TEST(DataSetEditing, RequiredFieldRefusesPostAndKeepsTheRecord) {
    auto ds = MakeParts({{1, L"a", 0}});
    ds->Append();
    ds->FieldByName(L"ID")->SetAsInteger(2);
    // A try block is used in place of EXPECT_THROW because the message has to be read, and it must
    // name the field. FAIL returns from the test without throwing, so the catch sees only what
    // Post threw.
    try {
        ds->Post();
        FAIL() << "post of a record without Name";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find(L"Field 'Name' must have a value"), String::npos);
    }
    EXPECT_EQ(ds->State(), dsInsert);  // still editing, nothing lost
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 2);
    ds->FieldByName(L"Name")->SetAsString(L"");  // empty text is no value either
    EXPECT_THROW(ds->Post(), EDatabaseError);
    // The record is still open after two refused posts, so filling in the missing field is enough
    // for the next Post to succeed.
    ds->FieldByName(L"Name")->SetAsString(L"b");
    ds->Post();
    EXPECT_EQ(ds->RecordCount(), 2);
}

// Post on a record without Name calls the handler, whose answer decides what happens next. daAbort
// ends the Post with EAbort and leaves the record open; daRetry makes Post try again after the
// handler has repaired the record.
TEST(DataSetEditing, PostErrorHandlerCanRetryOrAbort) {
    struct Handler : TObject {
        TDataAction action = daFail;
        int calls = 0;
        // The parameter hides the member of the same name, so this->action is the answer the test
        // configured and plain action is what the data set reads back.
        void OnError(TDataSet* ds, EDatabaseError*, TDataAction& action) {
            ++calls;
            if (this->action == daRetry) ds->FieldByName(L"Name")->SetAsString(L"fixed");
            action = this->action;
        }
    } handler;
    // Declared after the handler, so it is destroyed first and the handler is alive for as long as
    // the data set can call it.
    auto ds = MakeParts({});
    ds->SetOnPostError(TDataSetErrorEvent(&handler, &Handler::OnError));
    ds->Append();
    handler.action = daAbort;
    EXPECT_THROW(ds->Post(), EAbort);
    handler.action = daRetry;
    ds->Post();
    // One call for each failing Post: the abort and the first try of the second Post. The retried
    // post succeeds and asks nothing.
    EXPECT_EQ(handler.calls, 2);
    EXPECT_EQ(ds->FieldByName(L"Name")->AsString(), L"fixed");
}

TEST(DataSetEditing, ValidateRefusalRestoresTheOldValue) {
    struct Handler : TObject {
        void Validate(TField* f) {
            // During validation the field already returns the new value, so -5 is what gets tested
            // here. Throwing refuses it and the field goes back to 1.
            if (f->AsInteger() < 0) throw EDatabaseError(L"negative");
        }
    } handler;
    auto ds = MakeParts({{1, L"a", 0}});
    TField* id = ds->FieldByName(L"ID");
    id->SetOnValidate(TFieldNotifyEvent(&handler, &Handler::Validate));
    ds->Edit();
    EXPECT_THROW(id->SetAsInteger(-5), EDatabaseError);
    EXPECT_EQ(id->AsInteger(), 1);
    EXPECT_THROW(id->SetAsString(L"abc"), EDatabaseError);  // not a number: refused, named
    EXPECT_EQ(id->AsInteger(), 1);
}

// The cursor goes to the record that takes the deleted one's place: deleting 2 leads to 3.
// Deleting 3 leaves nothing behind it, so the cursor falls back to 1, and the last Delete leaves
// the set empty.
TEST(DataSetEditing, DeleteMovesToFollowingOrNewLastRecord) {
    auto ds = MakeParts({{1, L"a", 0}, {2, L"b", 0}, {3, L"c", 0}});
    ds->Next();
    ds->Delete();
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 3);
    ds->Delete();
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 1);
    ds->Delete();
    EXPECT_TRUE(ds->IsEmpty());
}

TEST(DataSetEditing, EventsRunInOrder) {
    struct Log : TObject {
        std::vector<String> entries;
        TDataSet* ds = nullptr;
        void Add(const wchar_t* name) { entries.push_back(name); }
        void BeforeInsert(TDataSet*) { Add(L"BeforeInsert"); }
        void AfterInsert(TDataSet*) { Add(L"AfterInsert"); }
        // Runs after the blank record exists and before AfterInsert, so default values set here
        // are in place when the caller gets control back.
        void NewRecord(TDataSet* d) {
            Add(L"OnNewRecord");
            d->FieldByName(L"Qty")->SetAsFloat(1);
        }
        void BeforePost(TDataSet*) { Add(L"BeforePost"); }
        void AfterPost(TDataSet*) { Add(L"AfterPost"); }
        void BeforeScroll(TDataSet*) { Add(L"BeforeScroll"); }
        void AfterScroll(TDataSet*) { Add(L"AfterScroll"); }
    } log;
    auto ds = MakeParts({{1, L"a", 0}});
    ds->SetBeforeInsert(TDataSetNotifyEvent(&log, &Log::BeforeInsert));
    ds->SetAfterInsert(TDataSetNotifyEvent(&log, &Log::AfterInsert));
    ds->SetOnNewRecord(TDataSetNotifyEvent(&log, &Log::NewRecord));
    ds->SetBeforePost(TDataSetNotifyEvent(&log, &Log::BeforePost));
    ds->SetAfterPost(TDataSetNotifyEvent(&log, &Log::AfterPost));
    ds->SetBeforeScroll(TDataSetNotifyEvent(&log, &Log::BeforeScroll));
    ds->SetAfterScroll(TDataSetNotifyEvent(&log, &Log::AfterScroll));
    // Append counts as leaving the current record, so the scroll events are woven into the insert
    // events. Post adds only its own pair, because the cursor stays on the new record.
    ds->Append();
    EXPECT_FALSE(ds->Modified());  // defaults from OnNewRecord are no user change
    EXPECT_EQ(ds->FieldByName(L"Qty")->AsFloat(), 1);
    ds->FieldByName(L"Name")->SetAsString(L"b");
    ds->Post();
    EXPECT_EQ(log.entries, (std::vector<String>{L"BeforeInsert", L"BeforeScroll", L"OnNewRecord", L"AfterInsert",
                                                L"AfterScroll", L"BeforePost", L"AfterPost"}));
}

TEST(DataSetBookmarks, SurviveInsertsAndDeletes) {
    auto ds = MakeParts({{1, L"a", 0}, {2, L"b", 0}, {3, L"c", 0}});
    ds->SetRecNo(2);
    // A bookmark stands for the record itself, not its position. This one is taken at record
    // number 2 and later leads to the same record at number 1.
    const TBookmark second = ds->GetBookmark();
    ds->Last();
    const TBookmark third = ds->Bookmark();
    EXPECT_LT(ds->CompareBookmarks(second, third), 0);
    EXPECT_GT(ds->CompareBookmarks(third, second), 0);
    EXPECT_EQ(ds->CompareBookmarks(second, second), 0);
    // An empty bookmark sorts before a real one.
    EXPECT_LT(ds->CompareBookmarks(TBookmark(), second), 0);

    ds->First();
    ds->Insert();  // before 1
    ds->FieldByName(L"ID")->SetAsInteger(0);
    ds->FieldByName(L"Name")->SetAsString(L"z");
    ds->Post();
    ds->First();
    ds->Delete();  // removes the inserted one again... and 1:
    ds->Delete();
    // A hard assertion, because GotoBookmark throws on a bookmark that is no longer valid and the
    // checks after it would mean nothing.
    ASSERT_TRUE(ds->BookmarkValid(second));
    ds->GotoBookmark(second);
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 2);
    EXPECT_EQ(ds->RecNo(), 1);
    // The bookmarked record itself goes now. The cursor moves to 3, and the failed GotoBookmark
    // below must leave it there.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValid(second));
    EXPECT_THROW(ds->GotoBookmark(second), EDatabaseError);
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 3);
    ds->GotoBookmark(third);
    EXPECT_EQ(ds->FieldByName(L"Name")->AsString(), L"c");
    // FreeBookmark empties the variable it is given, so it gets a copy; third is const.
    TBookmark held = third;
    ds->FreeBookmark(held);
    EXPECT_TRUE(held.empty());
}

TEST(DataSetSearch, LocateWithOptions) {
    auto ds = MakeParts({{1, L"Bolt", 3}, {2, L"nut", 5}, {3, L"Washer", 5}});
    // Without options the whole text must match, including case; loPartialKey accepts a beginning
    // such as "Wash". Qty 5 fits both 2 and 3, and the first in record order wins, while adding
    // Name as a second key singles out 3. The text "3" also matches the integer ID 3.
    struct Case {
        const wchar_t* fields;
        Variant keys;
        TLocateOptions options;
        int found;  // ID, 0 when not found
    } cases[] = {
        {L"Name", Variant(L"nut"), {}, 2},
        {L"Name", Variant(L"NUT"), {}, 0},
        {L"Name", Variant(L"NUT"), {loCaseInsensitive}, 2},
        {L"Name", Variant(L"Wash"), {}, 0},
        {L"Name", Variant(L"Wash"), {loPartialKey}, 3},
        {L"Name", Variant(L"wash"), {loPartialKey, loCaseInsensitive}, 3},
        {L"Qty", Variant(5), {}, 2},
        {L"Qty;Name", VarArrayOf({Variant(5), Variant(L"Washer")}), {}, 3},
        {L"ID", Variant(L"3"), {}, 3},
        {L"ID", Null, {}, 0},
    };
    for (const auto& c : cases) {
        // Each search starts from record 1. That gives a failed one a known place to stay, which
        // is why ID 1 is expected when found is 0.
        ds->First();
        const bool found = ds->Locate(c.fields, c.keys, c.options);
        EXPECT_EQ(found, c.found != 0) << ToUtf8(c.fields) << " " << ToUtf8(VarToStr(c.keys));
        EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), c.found ? c.found : 1) << ToUtf8(VarToStr(c.keys));
    }
    // An unknown field name is an error, not a search without a result.
    EXPECT_THROW(ds->Locate(L"Missing", Variant(1), {}), EDatabaseError);
    ds->First();
    EXPECT_EQ(ds->Lookup(L"ID", Variant(3), L"Name").AsString(), L"Washer");
    EXPECT_EQ(ds->RecNo(), 1);  // Lookup does not move
    EXPECT_TRUE(ds->Lookup(L"ID", Variant(7), L"Name").IsNull());
    // Several result fields come back as an array in the order they were named; a single one comes
    // back as a plain value.
    const Variant both = ds->Lookup(L"ID", Variant(2), L"Name;Qty");
    EXPECT_EQ(both[0].AsString(), L"nut");
    EXPECT_EQ(both[1].AsDouble(), 5);
}

TEST(DataSetFilter, TextAndEventFiltersHideRecords) {
    auto ds = MakeParts({{1, L"Bolt", 3}, {2, L"nut", 5}, {3, L"Washer", 8}, {4, L"nail", 0}});
    // In an "=" comparison a trailing * matches any ending, so 'n*' finds nut and nail. With
    // foNoPartialCompare the star no longer does so, and nothing matches. NOT covers only the
    // bracketed comparison after it: NOT (ID = 1) leaves 2, 3 and 4, and the AND part then removes
    // 4.
    struct Case {
        const wchar_t* filter;
        TFilterOptions options;
        std::vector<int> ids;
    } cases[] = {
        {L"Qty > 4", {}, {2, 3}},
        {L"(Qty >= 3) AND (Qty < 8)", {}, {1, 2}},
        {L"Name = 'n*'", {}, {2, 4}},
        {L"Name = 'N*'", {foCaseInsensitive}, {2, 4}},
        {L"Name = 'n*'", {foNoPartialCompare}, {}},
        {L"Name LIKE '%a%'", {}, {3, 4}},
        {L"NOT (ID = 1) AND ID <> 4", {}, {2, 3}},
        {L"ID IN (1, 4)", {}, {1, 4}},
        {L"[Name] = 'Bolt' OR Qty = 0", {}, {1, 4}},
    };
    for (const auto& c : cases) {
        ds->SetFilterOptions(c.options);
        ds->SetFilter(c.filter);
        ds->SetFiltered(true);
        EXPECT_EQ(Ids(ds.get()), c.ids) << ToUtf8(c.filter);
        // The count covers the visible records only; with filtering off it is 4 again after the
        // loop.
        EXPECT_EQ(ds->RecordCount(), static_cast<Integer>(c.ids.size()));
        ds->SetFiltered(false);
    }
    EXPECT_EQ(ds->RecordCount(), 4);
    // The text is parsed as soon as it is set. Filtering is off at this point, and a broken
    // expression still throws.
    EXPECT_THROW(ds->SetFilter(L"Qty > "), EDatabaseError);
    EXPECT_THROW(ds->SetFilter(L"Name = 'open"), EDatabaseError);

    struct Handler : TObject {
        void Accept(TDataSet* d, bool& accept) { accept = d->FieldByName(L"ID")->AsInteger() % 2 == 0; }
    } handler;
    // Clearing the text leaves the event as the only test, so the even IDs 2 and 4 remain.
    // Changing 2 to 5 then makes that record fail, and only 4 is left.
    ds->SetFilter(L"");
    ds->SetOnFilterRecord(TFilterRecordEvent(&handler, &Handler::Accept));
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{2, 4}));
    // A posted record that no longer passes leaves the records shown.
    ds->First();
    ds->Edit();
    ds->FieldByName(L"ID")->SetAsInteger(5);
    ds->Post();
    EXPECT_EQ(Ids(ds.get()), (std::vector<int>{4}));
}

// A posted edit leaves the other records where they were and the cursor on the
// edited one, unless a filter still in force turns the edited record away.
TEST(DataSetFilter, PostedEditKeepsRecordsAndCursorUnlessFilteredOut) {
    // Each row edits Qty of record 2, originally 5. With "Qty > 2" in force, 6 keeps the record
    // and the cursor, while 1 hides it and the cursor goes on to 3. Filter text alone has no
    // effect once filtering is switched off, and an empty text lets all four records pass.
    struct Case {
        const wchar_t* name;
        const wchar_t* filter;
        bool filtered;
        bool filterSwitchedOff;
        double qty;
        int currentId;
        std::vector<int> ids;
    } cases[] = {
        {L"no filter", L"", false, false, 1, 2, {1, 2, 3, 4}},
        {L"filter passed", L"Qty > 2", true, false, 6, 2, {1, 2, 3}},
        {L"filter left", L"Qty > 2", true, false, 1, 3, {1, 3}},
        {L"filter switched off", L"Qty > 2", true, true, 1, 2, {1, 2, 3, 4}},
        {L"empty filter text", L"", true, false, 1, 2, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        // A new data set for each case, since the edit changes record 2 for good.
        auto ds = MakeParts({{1, L"bolt", 3}, {2, L"nut", 5}, {3, L"washer", 8}, {4, L"nail", 0}});
        ds->SetFilter(c.filter);
        ds->SetFiltered(c.filtered);
        if (c.filterSwitchedOff) ds->SetFiltered(false);
        ASSERT_TRUE(ds->Locate(L"ID", Variant(2), TLocateOptions())) << ToUtf8(c.name);
        ds->Edit();
        ds->FieldByName(L"Qty")->SetAsFloat(c.qty);
        ds->Post();
        EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), c.currentId) << ToUtf8(c.name);
        EXPECT_EQ(ds->RecordCount(), static_cast<Integer>(c.ids.size())) << ToUtf8(c.name);
        EXPECT_EQ(Ids(ds.get()), c.ids) << ToUtf8(c.name);
        // Showing everything again proves that the filter only hid the record: it is still second
        // and holds the new Qty.
        ds->SetFiltered(false);
        ASSERT_TRUE(ds->Locate(L"ID", Variant(2), TLocateOptions())) << ToUtf8(c.name);
        EXPECT_EQ(ds->FieldByName(L"Qty")->AsFloat(), c.qty) << ToUtf8(c.name);
        EXPECT_EQ(ds->RecNo(), 2) << ToUtf8(c.name);
    }
}

TEST(DataSetFields, LookupAndCalculatedFields) {
    auto kinds = std::make_unique<TADODataSet>(nullptr);
    kinds->FieldDefs()->Add(L"Code", ftInteger);
    kinds->FieldDefs()->Add(L"Title", ftString, 20);
    kinds->CreateDataSet();
    for (auto [code, title] : {std::pair{9, L"Function"}, std::pair{8, L"Channel"}}) {
        kinds->Append();
        kinds->FieldByName(L"Code")->SetAsInteger(code);
        kinds->FieldByName(L"Title")->SetAsString(title);
        kinds->Post();
    }

    // Owns the fields created with new below and frees them. It is declared before rows, so the
    // fields are still alive when rows is destroyed.
    TComponent owner(nullptr);
    TADODataSet rows(&owner);
    rows.FieldDefs()->Add(L"TypeID", ftInteger);
    rows.FieldDefs()->Add(L"Qty", ftInteger);
    // Persistent fields: two data fields, a lookup and a calculated one.
    auto* typeId = new TIntegerField(&owner);
    typeId->SetFieldName(L"TypeID");
    typeId->SetDataSet(&rows);
    auto* qty = new TIntegerField(&owner);
    qty->SetFieldName(L"Qty");
    qty->SetDataSet(&rows);
    // A lookup field holds no data of its own. It takes TypeID from the current row, finds the
    // kinds record with that Code and shows its Title, so 8 reads as "Channel".
    auto* typeName = new TStringField(&owner);
    typeName->SetFieldName(L"TypeName");
    typeName->SetFieldKind(fkLookup);
    typeName->SetLookupDataSet(kinds.get());
    typeName->SetKeyFields(L"TypeID");
    typeName->SetLookupKeyFields(L"Code");
    typeName->SetLookupResultField(L"Title");
    typeName->SetDataSet(&rows);
    auto* doubled = new TIntegerField(&owner);
    doubled->SetFieldName(L"Doubled");
    doubled->SetFieldKind(fkCalculated);
    doubled->SetDataSet(&rows);
    struct Calc : TObject {
        // Doubled may be written here, inside the calculation event; the same write from outside
        // throws further down.
        void Run(TDataSet* d) { d->FieldByName(L"Doubled")->SetAsInteger(d->FieldByName(L"Qty")->AsInteger() * 2); }
    } calc;
    rows.SetOnCalcFields(TDataSetNotifyEvent(&calc, &Calc::Run));
    // Called after the fields are attached, so the set works with those four and creates no
    // default ones.
    rows.CreateDataSet();
    EXPECT_FALSE(rows.DefaultFields());

    rows.Append();
    typeId->SetAsInteger(8);
    qty->SetAsInteger(21);
    EXPECT_EQ(typeName->AsString(), L"Channel");  // recomputed while editing
    EXPECT_EQ(doubled->AsInteger(), 42);
    EXPECT_THROW(doubled->SetAsInteger(1), EDatabaseError);
    rows.Post();
    EXPECT_EQ(typeName->AsString(), L"Channel");
    EXPECT_EQ(typeName->FieldKind(), fkLookup);
    // Setting a lookup value sets the key field from the lookup data set.
    rows.Edit();
    typeName->SetAsString(L"Function");
    EXPECT_EQ(typeId->AsInteger(), 9);
    // The text must exist among the Titles, because otherwise there would be no Code to store in
    // TypeID.
    EXPECT_THROW(typeName->SetAsString(L"nothing"), EDatabaseError);
    rows.Post();
    // Locate also accepts the lookup field as a key, although its text is not stored in the rows.
    EXPECT_TRUE(rows.Locate(L"TypeName", Variant(L"function"), {loCaseInsensitive}));
    rows.Close();
    EXPECT_EQ(rows.FieldCount(), 4);  // persistent fields stay
}

// SUM(Qty) starts at 3 + 5 = 8, becomes 10 once a row with 2 is posted, and returns to 8 when the
// filter "Qty > 2" hides that row. The total therefore covers the visible records, not the stored
// ones.
TEST(DataSetFields, AggregatesFollowTheRecords) {
    auto ds = MakeParts({{1, L"a", 3}, {2, L"b", 5}});
    ds->Close();
    auto* total = new TAggregateField(ds.get());
    total->SetFieldName(L"Total");
    total->SetExpression(L"SUM(Qty)");
    total->SetActive(true);
    total->SetDataSet(ds.get());
    // The aggregate was added by hand while the set was closed, yet Name and Qty are still created
    // on opening and can be used below.
    ds->Open();
    EXPECT_EQ(ds->AggFields()->Count(), 1);
    EXPECT_EQ(total->Value().AsDouble(), 8);
    ds->Append();
    ds->FieldByName(L"Name")->SetAsString(L"c");
    ds->FieldByName(L"Qty")->SetAsFloat(2);
    ds->Post();
    EXPECT_EQ(total->AsFloat(), 10);
    ds->SetFilter(L"Qty > 2");
    ds->SetFiltered(true);
    EXPECT_EQ(ds->FindField(L"Total")->AsFloat(), 8);
}

TEST(DataSetFields, FieldValuesAndNames) {
    auto ds = MakeParts({{1, L"a", 3}});
    EXPECT_EQ(ds->FieldValues(L"Name").AsString(), L"a");
    // The blank after the semicolon does not become part of the field name.
    const Variant v = ds->FieldValues(L"ID; Qty");
    EXPECT_EQ(v[0].AsInteger(), 1);
    EXPECT_EQ(v[1].AsDouble(), 3);
    ds->Edit();
    ds->SetFieldValues(L"ID;Name", VarArrayOf({Variant(4), Variant(L"d")}));
    ds->Post();
    EXPECT_EQ(ds->FieldByName(L"ID")->AsInteger(), 4);
    std::vector<String> names;
    ds->GetFieldNames(names);
    EXPECT_EQ(names, (std::vector<String>{L"ID", L"Name", L"Qty"}));
    try {
        ds->FieldByName(L"Nope");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find(L"Field 'Nope' not found"), String::npos);
    }
    // FindField answers null for an unknown name where FieldByName throws. Names are matched
    // without regard to case.
    EXPECT_EQ(ds->FindField(L"nope"), nullptr);
    EXPECT_EQ(ds->FindField(L"qty"), ds->FieldByName(L"Qty"));
    // Index counts from 0 and FieldNo from 1, so the third field gives 2 and 3.
    EXPECT_EQ(ds->FieldByName(L"Qty")->Index(), 2);
    EXPECT_EQ(ds->FieldByName(L"Qty")->FieldNo(), 3);
}
