// Record keys and the full update: a source that reloads and renumbers its
// records keeps the selection, the focus and the expanded groups on the same
// records by their keys.
#include "controls/data/controller/data_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

namespace {

// Rows with an id, a group text and a number; loaded in `order`, so a reload
// can renumber them. Handles are the row positions, ids are 100 + position.
class KeyedSource : public TqxCustomDataSource {
public:
    struct Row {
        Variant values[2];
    };
    std::vector<Row> rows;
    std::vector<size_t> order;
    bool recordIds = true;

    static TqxDataRecordHandle HandleOf(size_t AIndex) {
        return reinterpret_cast<TqxDataRecordHandle>((AIndex + 1) * 16);
    }
    static size_t IndexOf(TqxDataRecordHandle AHandle) { return reinterpret_cast<uintptr_t>(AHandle) / 16 - 1; }

    void LoadRecordHandles() override {
        for (size_t index : order) Provider()->AddSourceRecordHandle(HandleOf(index));
    }
    Variant GetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem) override {
        return rows.at(IndexOf(AHandle)).values[reinterpret_cast<uintptr_t>(AItem)];
    }
    bool IsRecordIdSupported() override { return recordIds; }
    Variant GetRecordId(TqxDataRecordHandle AHandle) override {
        return Variant(static_cast<Integer>(100 + IndexOf(AHandle)));
    }
    // A deleted row goes at once, and the records are loaded again.
    void DeleteRecord(TqxDataRecordHandle AHandle) override {
        order.erase(std::find(order.begin(), order.end(), IndexOf(AHandle)));
        Reload();
    }
    void Reload() { Provider()->DataChanged(dckTotal, -1, -1); }
};

class KeyedController : public RecordingController {
public:
    using RecordingController::RecordingController;
    std::vector<TqxCustomDataField*> keyFields;
    int keyFieldRequests = 0;
    void GetKeyFields(std::vector<TqxCustomDataField*>& AList) override {
        ++keyFieldRequests;
        AList = keyFields;
    }
};

struct KeyedFixture {
    KeyedFixture() {
        controller.SetMultiSelect(true);
        controller.AddTestItem(StringType());
        controller.AddTestItem(IntegerType());
        const wchar_t* groups[] = {L"a", L"b", L"a", L"b", L"c"};
        for (size_t i = 0; i < 5; ++i) {
            source.rows.push_back({{Variant(groups[i]), Variant(static_cast<Integer>(i * 10))}});
            source.order.push_back(i);
        }
        controller.SetCustomDataSource(&source);
    }
    ~KeyedFixture() { controller.SetCustomDataSource(nullptr); }
    // The row's id from its handle, with or without record ids.
    Integer IdOf(Integer ARecordIndex) {
        return 100 + static_cast<Integer>(KeyedSource::IndexOf(controller.GetRecordHandle(ARecordIndex)));
    }
    Integer RecordOfId(Integer AId) {
        for (Integer r = 0; r < controller.GetRecordCount(); ++r)
            if (IdOf(r) == AId) return r;
        return -1;
    }
    Integer IdOfRow(Integer ARowIndex) { return IdOf(controller.GetRowInfo(ARowIndex).RecordIndex); }
    std::vector<Integer> SelectedIds() {
        std::vector<Integer> ids;
        for (Integer i = 0; i < controller.GetSelectedCount(); ++i)
            ids.push_back(IdOfRow(controller.GetSelectedRowIndex(i)));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    void SelectIds(std::initializer_list<Integer> AIds) {
        for (Integer id : AIds)
            controller.ChangeRowSelection(controller.GetRowIndexByRecordIndex(RecordOfId(id), true), true);
    }
    KeyedSource source;
    KeyedController controller;
};

}  // namespace

TEST(DataKeysTest, AFullUpdateThatRenumbersKeepsSelectionAndFocusByKey) {
    KeyedFixture f;
    ASSERT_TRUE(f.controller.IsKeyNavigation());
    f.SelectIds({101, 102, 103});
    f.controller.ChangeFocusedRecordIndex(f.RecordOfId(103));
    f.controller.BeginFullUpdate();
    f.source.order = {4, 3, 2, 0};  // 101 gone, the rest renumbered
    f.source.Reload();
    f.controller.EndFullUpdate();
    EXPECT_EQ(f.RecordOfId(103), 1);
    EXPECT_EQ(f.SelectedIds(), (std::vector<Integer>{102, 103}));
    EXPECT_EQ(f.IdOfRow(f.controller.GetFocusedRowIndex()), 103);

    // Deleting a selection reloads after each record; the focus stays on its record.
    f.controller.ChangeFocusedRecordIndex(f.RecordOfId(104));
    f.controller.DeleteSelection();
    EXPECT_EQ(f.source.order, (std::vector<size_t>{4, 0}));
    EXPECT_EQ(f.controller.GetSelectedCount(), 0);
    EXPECT_EQ(f.IdOfRow(f.controller.GetFocusedRowIndex()), 104);
}

TEST(DataKeysTest, GroupsStayExpandedAndSelectedAcrossAFullUpdate) {
    KeyedFixture f;
    f.controller.ChangeGroupIndex(0, 0);  // groups a, b, c collapsed
    ASSERT_EQ(f.controller.GetRowCount(), 3);
    f.controller.GetRowIndexByRecordIndex(f.RecordOfId(101), true);  // b expanded: a, b, 101, 103, c
    f.controller.Refresh();
    ASSERT_EQ(f.controller.GetRowCount(), 5);
    f.controller.ChangeRowSelection(0, true);  // group a
    f.SelectIds({103});
    f.controller.BeginFullUpdate();
    f.source.order = {3, 2, 1, 4};
    f.source.Reload();
    f.controller.EndFullUpdate();
    ASSERT_EQ(f.controller.GetRowCount(), 5);
    EXPECT_EQ(f.controller.GetRowInfo(2).Level, 1);
    EXPECT_TRUE(f.controller.IsRowSelected(0));
    EXPECT_EQ(f.controller.GetSelectedCount(), 2);
    EXPECT_TRUE(f.controller.IsRowSelected(f.controller.GetRowIndexByRecordIndex(f.RecordOfId(103), false)));
}

TEST(DataKeysTest, NestedFullUpdatesSaveAndRestoreOnce) {
    KeyedFixture f;
    f.SelectIds({104});
    f.controller.keyFieldRequests = 0;
    f.controller.BeginFullUpdate();
    f.controller.BeginFullUpdate();
    EXPECT_EQ(f.controller.keyFieldRequests, 2);  // detail and selected keys saved once
    f.source.order = {4, 0, 1, 2, 3};
    f.source.Reload();
    f.controller.EndFullUpdate();
    EXPECT_EQ(f.controller.keyFieldRequests, 2);
    EXPECT_TRUE(f.controller.IsFullUpdating());
    f.controller.EndFullUpdate();
    EXPECT_EQ(f.controller.keyFieldRequests, 4);
    EXPECT_FALSE(f.controller.IsFullUpdating());
    EXPECT_EQ(f.SelectedIds(), (std::vector<Integer>{104}));
    f.controller.EndFullUpdate();  // an unmatched end changes nothing
    EXPECT_EQ(f.SelectedIds(), (std::vector<Integer>{104}));
}

TEST(DataKeysTest, WithoutKeyNavigationOnlyOutOfRangeSelectionLeaves) {
    KeyedFixture f;
    f.source.recordIds = false;
    ASSERT_FALSE(f.controller.IsKeyNavigation());
    f.SelectIds({101, 104});
    f.controller.BeginFullUpdate();
    f.source.order = {4, 3, 2, 1};
    f.source.Reload();
    f.controller.EndFullUpdate();
    // Record 1 is now id 103; record 4 is gone.
    EXPECT_EQ(f.SelectedIds(), (std::vector<Integer>{103}));
}

TEST(DataKeysTest, KeyValuesByKeyFields) {
    KeyedFixture f;
    TqxCustomDataField* group = f.controller.FieldOf(0);
    TqxCustomDataField* number = f.controller.FieldOf(1);
    EXPECT_EQ(f.controller.GetKeyValue(2, {}), Variant(102));
    EXPECT_EQ(f.controller.GetKeyValue(2, {number}), Variant(20));
    const Variant both = f.controller.GetKeyValue(2, {group, number});
    ASSERT_TRUE(VarIsArray(both));
    EXPECT_EQ(VarArrayHighBound(both, 1), 1);
    EXPECT_EQ(both[0], Variant(L"a"));
    EXPECT_EQ(both[1], Variant(20));
    RecordingController plain;
    plain.FillColumn({Variant(5)});
    EXPECT_TRUE(VarIsNull(plain.GetKeyValue(0, {})));

    // Two key fields: a selected record found again by both values.
    f.controller.keyFields = {group, number};
    f.SelectIds({102, 103});
    f.controller.BeginFullUpdate();
    f.source.rows[2].values[1] = Variant(30);  // now equal to 103's number, but in another group
    f.source.order = {3, 2, 1, 0};
    f.source.Reload();
    f.controller.EndFullUpdate();
    EXPECT_EQ(f.SelectedIds(), (std::vector<Integer>{103}));
}
