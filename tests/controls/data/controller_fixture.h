// A control's data controller for the tests: its items are plain objects, and it
// records every notification object the control receives and every edit event,
// in one log in the order they came. Beside it, an array source whose record
// handles lie above 4 GiB, and a controller filled with one column of values.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_provider.h"
#include "framework/rtl/strings.h"

namespace qv_test {

inline TqxValueTypeClass IntegerType() { return TqxValueTypeClass::Of<TqxIntegerValueType>(); }
inline TqxValueTypeClass StringType() { return TqxValueTypeClass::Of<TqxStringValueType>(); }

struct TestItem : TObject {};

// Tests drive this controller through its public methods, then read what ControlUpdated and the
// edit event handlers stored. The item objects belong to items_, while the base class keeps a
// field for each one.
class RecordingController : public TqxCustomDataController {
public:
    RecordingController() : TqxCustomDataController(nullptr) { Hook(); }
    explicit RecordingController(TPersistent* AOwner) : TqxCustomDataController(AOwner) { Hook(); }
    explicit RecordingController(TqxCustomDataProviderClass AProviderClass)
        : TqxCustomDataController(nullptr, AProviderClass) {
        Hook();
    }
    // The fields were created for objects in items_, so they are cleared here, while those objects
    // and this class's GetItem still exist. Members are destroyed only after this body, and the
    // base class after them.
    ~RecordingController() override { Fields()->Clear(); }

    // An index outside the items throws std::out_of_range instead of returning null.
    TObject* GetItem(Integer AIndex) override { return items_.at(static_cast<size_t>(AIndex)).get(); }
    // The item is stored before AddItem, so its owner is in place when the field is made. The
    // returned field index is what FieldOf and ValueAt take as the item index.
    Integer AddTestItem(TqxValueTypeClass AType = IntegerType()) {
        items_.push_back(std::make_unique<TestItem>());
        TqxCustomDataField* field = AddItem(items_.back().get());
        field->SetValueTypeClass(AType);
        return field->GetIndex();
    }
    TqxCustomDataField* FieldOf(Integer AItemIndex) { return Fields()->Items(AItemIndex); }

    // One item, one record per value.
    void FillColumn(const std::vector<Variant>& AValues, TqxValueTypeClass AType = IntegerType()) {
        // AType counts only when there is no item yet; a later call keeps the existing column's
        // type and appends further records to it.
        if (GetItemCount() == 0) AddTestItem(AType);
        BeginUpdate();
        for (const Variant& value : AValues) SetValue(AppendRecord(), 0, value);
        EndUpdate();
    }
    std::vector<Integer> RecordList() { return DataControllerInfo()->RecordList(); }
    Variant ValueAt(Integer ARecordIndex, Integer AItemIndex = 0) { return GetValueByItem(ARecordIndex, AItemIndex); }

    // When set, the selection as the focus layer would report it, in place of
    // the controller's own.
    std::optional<Integer> selectedCount;
    Integer selectedRow = -1;
    Integer GetSelectedCount() override {
        return selectedCount ? *selectedCount : TqxCustomDataController::GetSelectedCount();
    }
    Integer GetSelectedRowIndex(Integer AIndex) override {
        return selectedCount ? selectedRow : TqxCustomDataController::GetSelectedRowIndex(AIndex);
    }

    using TqxCustomDataController::SetMultiSelect;
    using TqxCustomDataController::SetNewItemRowMode;

    struct DataNotice {
        TqxDataChangeKind kind;
        Integer item, record;
    };
    // One entry per data change notification, with the kind and indexes as they came; the log
    // keeps only the kind as text.
    std::vector<DataNotice> notices;
    // Class names of the notification objects, in the order received.
    std::vector<String> received;
    // Rows of the latest selection notification only: each one replaces the list. ClearRecords
    // leaves it alone, so it can still hold rows from before a clear.
    std::vector<Integer> selectionRows;
    // Notifications and events as short texts, in order.
    std::vector<String> log;
    void ClearRecords() {
        notices.clear();
        received.clear();
        log.clear();
    }

private:
    // Called from every constructor once the base class is built, so anything raised during base
    // construction is not recorded.
    void Hook() {
        OnUpdateControl = TqxUpdateControlEvent(this, &RecordingController::ControlUpdated);
        OnBeforeInsert = TNotifyEvent(this, &RecordingController::BeforeInsert);
        OnAfterInsert = TNotifyEvent(this, &RecordingController::AfterInsert);
        OnBeforePost = TNotifyEvent(this, &RecordingController::BeforePost);
        OnAfterPost = TNotifyEvent(this, &RecordingController::AfterPost);
        OnBeforeCancel = TNotifyEvent(this, &RecordingController::BeforeCancel);
        OnAfterCancel = TNotifyEvent(this, &RecordingController::AfterCancel);
        OnAfterDelete = TNotifyEvent(this, &RecordingController::AfterDelete);
        OnBeforeDelete = TqxDataControllerRecordEvent(this, &RecordingController::BeforeDelete);
        OnNewRecord = TqxDataControllerRecordEvent(this, &RecordingController::NewRecord);
    }
    void ControlUpdated(TqxUpdateControlInfo* AInfo) {
        // Recorded before the type is examined, so a notification of a class not handled below
        // still leaves its name here, though nothing in the log.
        received.push_back(AInfo->ClassName());
        if (auto* info = dynamic_cast<TqxDataChangedInfo*>(AInfo)) {
            notices.push_back({info->Kind, info->ItemIndex, info->RecordIndex});
            // Indexed by the numeric value of Kind, so the texts have to stay in the order of the
            // TqxDataChangeKind values.
            static const wchar_t* const kinds[] = {L"value", L"record", L"added", L"deleted", L"total"};
            log.push_back(String(L"data ") + kinds[info->Kind]);
        } else if (auto* info = dynamic_cast<TqxFocusedRowChangedInfo*>(AInfo)) {
            // Previous index first: a move from row 2 to row 5 is logged as "row 2>5".
            log.push_back(L"row " + IntToStr(info->PrevFocusedRowIndex) + L">" + IntToStr(info->FocusedRowIndex));
        } else if (auto* info = dynamic_cast<TqxFocusedRecordChangedInfo*>(AInfo)) {
            log.push_back(L"record " + IntToStr(info->PrevFocusedRecordIndex) + L">" +
                          IntToStr(info->FocusedRecordIndex));
        } else if (auto* info = dynamic_cast<TqxSelectionChangedInfo*>(AInfo)) {
            // Selection changes write no log line, so tests that compare the whole log are not
            // affected by them.
            selectionRows.clear();
            for (Integer i = 0; i < info->GetRowIndexCount(); ++i) selectionRows.push_back(info->GetRowIndex(i));
        }
    }
    void BeforeInsert(TObject*) { log.push_back(L"BeforeInsert"); }
    void AfterInsert(TObject*) { log.push_back(L"AfterInsert"); }
    void BeforePost(TObject*) { log.push_back(L"BeforePost"); }
    void AfterPost(TObject*) { log.push_back(L"AfterPost"); }
    void BeforeCancel(TObject*) { log.push_back(L"BeforeCancel"); }
    void AfterCancel(TObject*) { log.push_back(L"AfterCancel"); }
    void AfterDelete(TObject*) { log.push_back(L"AfterDelete"); }
    void BeforeDelete(TObject*, Integer ARecordIndex) { log.push_back(L"BeforeDelete " + IntToStr(ARecordIndex)); }
    void NewRecord(TObject*, Integer ARecordIndex) { log.push_back(L"NewRecord " + IntToStr(ARecordIndex)); }

    std::vector<std::unique_ptr<TestItem>> items_;
};

// A source over an array of records; a record's handle is its place in a block
// that lies above 4 GiB, so a handle cut to 32 bits names another record.
class ArraySource : public TqxCustomDataSource {
public:
    // Needs 64-bit pointers. Cut to 32 bits, the base becomes 0x23450000, and IndexOf no longer
    // leads back to the same row.
    static constexpr uintptr_t kHandleBase = 0x1'2345'0000ull;
    struct Row {
        Variant values[2];
        // Deleting only clears this flag. The row stays in place, so the handles of the rows after
        // it keep their meaning.
        bool alive = true;
    };
    std::vector<Row> rows;
    // Passed on exactly as given, without looking at alive, so a test can choose the order and
    // leave records out.
    std::vector<TqxDataRecordHandle> loadOrder;  // when set, loaded instead of the rows
    bool failLoad = false;

    // Records lie 16 bytes apart: index 3 gives 0x123450030, and IndexOf turns the offset 0x30
    // back into 3. The handle is only a number and must never be dereferenced.
    static TqxDataRecordHandle HandleOf(size_t AIndex) {
        return reinterpret_cast<TqxDataRecordHandle>(kHandleBase + AIndex * 16);
    }
    static size_t IndexOf(TqxDataRecordHandle AHandle) {
        return (reinterpret_cast<uintptr_t>(AHandle) - kHandleBase) / 16;
    }

    void LoadRecordHandles() override {
        // Thrown before any handle is added, so a failed load delivers no records at all.
        if (failLoad) throw Exception(L"source unavailable");
        if (!loadOrder.empty()) {
            for (TqxDataRecordHandle handle : loadOrder) Provider()->AddSourceRecordHandle(handle);
            return;
        }
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].alive) Provider()->AddSourceRecordHandle(HandleOf(i));
    }
    // The item handle is itself the column number, 0 or 1, cast to a pointer type. A record handle
    // outside the rows makes at() throw.
    Variant GetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem) override {
        return rows.at(IndexOf(AHandle)).values[reinterpret_cast<uintptr_t>(AItem)];
    }
    void SetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem, const Variant& AValue) override {
        rows.at(IndexOf(AHandle)).values[reinterpret_cast<uintptr_t>(AItem)] = AValue;
    }
    // The "#" sets display text apart from the value: 5 is shown as "#5", so a test can tell which
    // of the two was used.
    String GetDisplayText(TqxDataRecordHandle AHandle, TqxDataItemHandle AItem) override {
        return L"#" + VarToStr(GetValue(AHandle, AItem));
    }
    // New rows go at the end, after deleted ones too, so the handle of a deleted record is never
    // given out again.
    TqxDataRecordHandle AppendRecord() override {
        rows.push_back({});
        return HandleOf(rows.size() - 1);
    }
    void DeleteRecord(TqxDataRecordHandle AHandle) override { rows.at(IndexOf(AHandle)).alive = false; }
    // Tells the controller its data changed (as an application's source would).
    void Changed() { Provider()->DataChanged(dckTotal, -1, -1); }
};

// Records with the given values in item 0 (and their index in item 1).
inline std::unique_ptr<RecordingController> ControllerWith(const std::vector<Variant>& AValues,
                                                           TqxValueTypeClass AType = IntegerType()) {
    // Item 1 remembers where each record started: with values 30, 10, 20, record 1 holds 10 and 1.
    // After sorting or filtering, that column still identifies the record.
    auto controller = std::make_unique<RecordingController>();
    controller->AddTestItem(AType);
    controller->AddTestItem();
    controller->BeginUpdate();
    // The records are created at once, before the loop, because SetValue below addresses them by
    // index; an empty list gives a controller with two items and no records.
    controller->SetRecordCount(static_cast<Integer>(AValues.size()));
    for (size_t i = 0; i < AValues.size(); ++i) {
        controller->SetValue(static_cast<Integer>(i), 0, AValues[i]);
        controller->SetValue(static_cast<Integer>(i), 1, Variant(static_cast<Integer>(i)));
    }
    controller->EndUpdate();
    return controller;
}

}  // namespace qv_test
