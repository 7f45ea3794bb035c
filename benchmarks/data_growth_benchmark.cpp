// Data controller work that must grow with the data and not faster, each at two
// sizes ten times apart: deleting a tenth of the records (every tenth row
// selected), restoring a selection of a tenth of the rows when the records are
// sorted again (plain and grouped), loading a filter value list of distinct
// values, appending records through a custom data source, reading filter
// criteria of that many conditions, and removing a column whose conditions fill
// a group of that many (alone, or every other one). The last column is the larger time over
// the smaller: about 10 for work that grows with the data, about 100 for work
// that grows with its square. Each figure is the median of the runs.
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "benchmarks/timing.h"
#include "controls/data/controller/data_controller.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/units.h"

namespace {

constexpr int kRuns = 3;
constexpr Integer kSmall = 10000;
constexpr Integer kLarge = 100000;

struct Column : TObject {};

// Integer columns; column 0 holds distinct values in no order (the record's
// number times a prime, modulo the count), column 1 a group of a hundred records.
class Controller : public TqxCustomDataController {
public:
    static std::unique_ptr<Controller> Make(Integer ARecords) {
        std::unique_ptr<Controller> controller(new Controller());
        controller->BeginUpdate();
        for (Integer r = 0; r < ARecords; ++r) {
            const Integer record = controller->AppendRecord();
            controller->SetValue(record, 0, Variant(static_cast<int>(static_cast<Int64>(r) * 7919 % ARecords)));
            controller->SetValue(record, 1, Variant(static_cast<int>(r / 100)));
        }
        controller->EndUpdate();
        return controller;
    }
    ~Controller() override { Fields()->Clear(); }
    TObject* GetItem(Integer AIndex) override { return items_.at(static_cast<size_t>(AIndex)).get(); }
    using TqxCustomDataController::SetMultiSelect;

    // Every tenth row selected.
    void SelectEveryTenthRow() {
        BeginUpdate();
        for (Integer row = 0; row < GetRowCount(); row += 10) ChangeRowSelection(row, true);
        EndUpdate();
    }

private:
    Controller() : TqxCustomDataController(nullptr) {
        for (int c = 0; c < 2; ++c) {
            items_.push_back(std::make_unique<Column>());
            AddItem(items_.back().get())->SetValueTypeClass(TqxValueTypeClass::Of<TqxIntegerValueType>());
        }
        SetMultiSelect(true);
    }
    std::vector<std::unique_ptr<Column>> items_;
};

// A source that hands the controller each record it appends at once.
class AppendingSource : public TqxCustomDataSource {
public:
    TqxDataRecordHandle AppendRecord() override {
        rows.push_back(static_cast<int>(rows.size()));
        auto handle = reinterpret_cast<TqxDataRecordHandle>(rows.size());
        Provider()->AddSourceRecordHandle(handle);
        return handle;
    }
    Variant GetValue(TqxDataRecordHandle AHandle, TqxDataItemHandle) override {
        return Variant(rows[reinterpret_cast<size_t>(AHandle) - 1]);
    }
    std::vector<int> rows;
};

volatile long long sink = 0;

// The median time of AWork at both sizes, AReady making what it works on, untimed.
void Report(const char* AWhat, const std::function<void(Integer)>& AReady, const std::function<void(Integer)>& AWork) {
    double times[2];
    const Integer sizes[2] = {kSmall, kLarge};
    for (int i = 0; i < 2; ++i) {
        const Integer size = sizes[i];
        times[i] = bench::MedianMilliseconds(
            kRuns, [&] { AWork(size); }, [&] { AReady(size); });
    }
    std::printf("%-52s %9.1f ms %9.1f ms   x%.1f\n", AWhat, times[0], times[1], times[1] / times[0]);
}

}  // namespace

int main() {
    InitializeUnits();
    std::printf("%-52s %12s %12s\n", "", "10,000", "100,000");
    std::unique_ptr<Controller> controller;
    auto selected = [&](Integer ASize) {
        controller.reset();
        controller = Controller::Make(ASize);
        controller->SelectEveryTenthRow();
    };
    Report("deleting the selected tenth of the records", selected, [&](Integer) {
        controller->DeleteSelection();
        sink = sink + controller->GetRecordCount();
    });
    Report("sorting again with a tenth of the rows selected", selected, [&](Integer) {
        controller->ChangeSorting(0, soDescending);
        sink = sink + controller->GetSelectedCount();
    });
    Report(
        "the same grouped by hundreds, groups expanded",
        [&](Integer ASize) {
            controller.reset();
            controller = Controller::Make(ASize);
            TqxDataControllerOptions options = controller->Options();
            options.Include(optGroupsAlwaysExpanded);
            controller->SetOptions(options);
            controller->ChangeGroupIndex(1, 0);
            controller->SelectEveryTenthRow();
        },
        [&](Integer) {
            controller->ChangeSorting(0, soDescending);
            sink = sink + controller->GetSelectedCount();
        });
    std::unique_ptr<TqxDataFilterValueList> list;
    Report(
        "a filter value list of as many distinct values",
        [&](Integer ASize) {
            list.reset();
            controller.reset();
            controller = Controller::Make(ASize);
            list.reset(controller->Filter()->CreateValueList());
        },
        [&](Integer) {
            list->Load(0);
            sink = sink + list->Count();
        });
    list.reset();
    std::unique_ptr<AppendingSource> source;
    Report(
        "appending as many records through a custom source",
        [&](Integer) {
            controller.reset();
            source = std::make_unique<AppendingSource>();
            controller = Controller::Make(0);
            controller->SetCustomDataSource(source.get());
        },
        [&](Integer ASize) {
            controller->BeginUpdate();
            for (Integer r = 0; r < ASize; ++r) controller->AppendRecord();
            controller->EndUpdate();
            sink = sink + controller->GetRecordCount();
        });
    controller.reset();
    source.reset();
    // Criteria of as many conditions, written once, read into another controller's filter.
    std::unique_ptr<Controller> reader;
    TMemoryStream stream;
    Report(
        "reading filter criteria of as many conditions",
        [&](Integer ASize) {
            controller = Controller::Make(0);
            reader = Controller::Make(0);
            TqxDataFilterCriteria* filter = controller->Filter();
            filter->BeginUpdate();
            filter->Root()->SetBoolOperatorKind(fboOr);
            for (Integer i = 0; i < ASize; ++i)
                filter->AddCondition(nullptr, controller->GetItem(0), foEqual, Variant(static_cast<int>(i)), L"");
            filter->EndUpdate();
            stream.Clear();
            filter->WriteConditions(&stream);
        },
        [&](Integer) {
            stream.SetPosition(0);
            reader->Filter()->ReadConditions(&stream);
            sink = sink + reader->Filter()->Root()->Count();
        });
    reader.reset();
    // A group of as many conditions in an OR root; removing the column frees its
    // conditions (and the group when none is left).
    for (const Integer columns : {1, 2}) {
        Report(
            columns == 1 ? "removing the column of a group of as many conditions"
                         : "the same, the column's every other condition",
            [&](Integer ASize) {
                controller = Controller::Make(0);
                TqxDataFilterCriteria* filter = controller->Filter();
                filter->BeginUpdate();
                filter->Root()->SetBoolOperatorKind(fboOr);
                TqxFilterCriteriaItemList* group = filter->Root()->AddGroup(fboAnd);
                for (Integer i = 0; i < ASize; ++i)
                    group->AddCondition(controller->GetItem(i % columns), foNotEqual, Variant(static_cast<int>(i)),
                                        L"");
                filter->EndUpdate();
            },
            [&](Integer) {
                controller->RemoveItem(controller->GetItem(0));
                sink = sink + controller->Filter()->Root()->Count();
            });
    }
    controller.reset();
    FinalizeUnits();
    return 0;
}
