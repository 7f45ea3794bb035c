// The data controller tests' control: a controller over plain items that records
// every data change it is told of, an array source whose record handles lie above
// 4 GiB, and a controller filled with one column of values.
#pragma once

#include <memory>
#include <vector>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_provider.h"
#include "framework/rtl/strings.h"
#include "tests/controls/data/controller_fixture.h"

namespace dctest {

using qv_test::IntegerType;
using qv_test::StringType;

struct Item : TObject {};

// A control's controller whose items are plain objects; it records every data
// change the control is told of.
class TestController : public TqxCustomDataController {
public:
    TestController() : TqxCustomDataController(nullptr) { Hook(); }
    explicit TestController(TqxCustomDataProviderClass AProviderClass)
        : TqxCustomDataController(nullptr, AProviderClass) {
        Hook();
    }
    ~TestController() override {
        // The fields go with the controller; the items after them.
        Fields()->Clear();
    }

    TObject* GetItem(Integer AIndex) override { return items_.at(static_cast<size_t>(AIndex)).get(); }

    Integer AddTestItem(TqxValueTypeClass AType = IntegerType()) {
        items_.push_back(std::make_unique<Item>());
        TqxCustomDataField* field = AddItem(items_.back().get());
        field->SetValueTypeClass(AType);
        return field->GetIndex();
    }
    TqxCustomDataField* FieldOf(Integer AItemIndex) { return Fields()->Items(AItemIndex); }

    struct Notice {
        TqxDataChangeKind kind;
        Integer item, record;
    };
    std::vector<Notice> notices;
    // Every notification object's class name, in the order received.
    std::vector<String> received;
    std::vector<Integer> selectionRows;

    // The selection, as the focus layer would report it.
    Integer selectedCount = 0;
    Integer selectedRow = -1;
    Integer GetSelectedCount() override { return selectedCount; }
    Integer GetSelectedRowIndex(Integer) override { return selectedRow; }

    std::vector<Integer> RecordList() { return DataControllerInfo()->RecordList(); }
    using TqxCustomDataController::SetNewItemRowMode;

private:
    void Hook() { OnUpdateControl = TqxUpdateControlEvent(this, &TestController::ControlUpdated); }
    void ControlUpdated(TqxUpdateControlInfo* AInfo) {
        received.push_back(AInfo->ClassName());
        if (auto* info = dynamic_cast<TqxDataChangedInfo*>(AInfo))
            notices.push_back({info->Kind, info->ItemIndex, info->RecordIndex});
        if (auto* info = dynamic_cast<TqxSelectionChangedInfo*>(AInfo)) {
            selectionRows.clear();
            for (Integer i = 0; i < info->GetRowIndexCount(); ++i) selectionRows.push_back(info->GetRowIndex(i));
        }
    }
    std::vector<std::unique_ptr<Item>> items_;
};

// A source over an array of records; a record's handle is its place in a block
// that lies above 4 GiB, so a handle cut to 32 bits names another record.
class ArraySource : public TqxCustomDataSource {
public:
    static constexpr uintptr_t kHandleBase = 0x1'2345'0000ull;
    struct Row {
        Variant values[2];
        bool alive = true;
    };
    std::vector<Row> rows;
    std::vector<TqxDataRecordHandle> loadOrder;  // when set, loaded instead of the rows
    bool failLoad = false;

    static TqxDataRecordHandle HandleOf(size_t AIndex) {
        return reinterpret_cast<TqxDataRecordHandle>(kHandleBase + AIndex * 16);
    }
    static size_t IndexOf(TqxDataRecordHandle AHandle) {
        return (reinterpret_cast<uintptr_t>(AHandle) - kHandleBase) / 16;
    }

    void LoadRecordHandles() override {
        if (failLoad) throw Exception(L"source unavailable");
        if (!loadOrder.empty()) {
            for (TqxDataRecordHandle handle : loadOrder) Provider()->AddSourceRecordHandle(handle);
            return;
        }
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].alive) Provider()->AddSourceRecordHandle(HandleOf(i));
    }
    Variant GetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem) override {
        return rows.at(IndexOf(AHandle)).values[reinterpret_cast<uintptr_t>(AItem)];
    }
    void SetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem, const Variant& AValue) override {
        rows.at(IndexOf(AHandle)).values[reinterpret_cast<uintptr_t>(AItem)] = AValue;
    }
    String GetDisplayText(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem) override {
        return L"#" + VarToStr(GetValue(AHandle, AItem));
    }
    TqxDataRecordHandle AppendRecord() override {
        rows.push_back({});
        return HandleOf(rows.size() - 1);
    }
    void DeleteRecord(TqxDataRecordHandle AHandle) override { rows.at(IndexOf(AHandle)).alive = false; }
    // Tells the controller its data changed (as an application's source would).
    void Changed() { Provider()->DataChanged(dckTotal, -1, -1); }
};

// Records with the given values in item 0 (and their index in item 1).
inline std::unique_ptr<TestController> ControllerWith(const std::vector<Variant>& AValues,
                                                      TqxValueTypeClass AType = IntegerType()) {
    auto controller = std::make_unique<TestController>();
    controller->AddTestItem(AType);
    controller->AddTestItem();
    controller->BeginUpdate();
    controller->SetRecordCount(static_cast<Integer>(AValues.size()));
    for (size_t i = 0; i < AValues.size(); ++i) {
        controller->SetValue(static_cast<Integer>(i), 0, AValues[i]);
        controller->SetValue(static_cast<Integer>(i), 1, Variant(static_cast<Integer>(i)));
    }
    controller->EndUpdate();
    return controller;
}

}  // namespace dctest
