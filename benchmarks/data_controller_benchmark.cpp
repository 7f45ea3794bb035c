// The data controller's write path: 100,000 records appended and three values set
// in each (integer, float, string) through the controller inside one update
// bracket, against appending the same records and writing the same values into
// a storage of the same three columns directly, measured in the same run. Each
// figure is the median of the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "benchmarks/column_controller.h"
#include "benchmarks/timing.h"
#include "controls/data/controller/data_controller.h"
#include "framework/rtl/units.h"

namespace {

constexpr int kRuns = 7;
constexpr Integer kRecords = 100000;
constexpr Integer kColumns = 3;

// The default branch takes column 2 and any higher index, here and in ValueFor, so a larger
// kColumns would add string columns to both sides.
TqxValueTypeClass ColumnType(Integer c) {
    switch (c) {
    case 0: return TqxValueTypeClass::Of<TqxIntegerValueType>();
    case 1: return TqxValueTypeClass::Of<TqxFloatValueType>();
    default: return TqxValueTypeClass::Of<TqxStringValueType>();
    }
}

// The kinds of value have to follow ColumnType case by case. Record 513 gives 513, 128.25 and
// "Channel 1", as the text repeats every 512 records.
Variant ValueFor(Integer r, Integer c) {
    switch (c) {
    case 0: return Variant(static_cast<int>(r));
    case 1: return Variant(r * 0.25);
    default: return Variant(L"Channel " + std::to_wstring(r % 512));
    }
}

std::vector<TqxValueTypeClass> ColumnTypes() {
    std::vector<TqxValueTypeClass> types;
    for (Integer c = 0; c < kColumns; ++c) types.push_back(ColumnType(c));
    return types;
}

// Volatile, so the compiler has to carry out each write and cannot drop the counts that the
// measured work ends with.
volatile long long sink = 0;

}  // namespace

int main() {
    InitializeUnits();
    // One flat table of 300,000 values, record by record: column 1 of record 2 is element 2 * 3 +
    // 1 = 7. It is filled before either measurement, so building the strings counts in neither
    // figure.
    std::vector<Variant> source(static_cast<size_t>(kRecords * kColumns));
    for (Integer r = 0; r < kRecords; ++r)
        for (Integer c = 0; c < kColumns; ++c) source[static_cast<size_t>(r * kColumns + c)] = ValueFor(r, c);

    long notices = 0;
    const double controllerMs = bench::MedianMilliseconds(kRuns, [&] {
        // Each run makes its own controller, so records do not pile up from one run to the next;
        // making it is part of the measured work, as it is for the storage below.
        const auto owner = bench::ColumnController::Make(ColumnTypes());
        bench::ColumnController& controller = *owner;
        controller.BeginUpdate();
        for (Integer r = 0; r < kRecords; ++r) {
            const Integer record = controller.AppendRecord();
            for (Integer c = 0; c < kColumns; ++c) controller.SetValue(record, c, source[r * kColumns + c]);
        }
        controller.EndUpdate();
        sink = sink + controller.GetRecordCount();
        ++notices;
    });
    const double storageMs = bench::MedianMilliseconds(kRuns, [&] {
        TqxDataStorage storage;
        // PutValueAt takes a column's definition instead of its index, so the pointers are kept in
        // column order for the inner loop.
        TqxValueDef* defs[kColumns];
        for (Integer c = 0; c < kColumns; ++c) defs[c] = storage.Definitions()->AddDefinition(ColumnType(c));
        for (Integer r = 0; r < kRecords; ++r) {
            const Integer record = storage.AppendBlankRecord();
            for (Integer c = 0; c < kColumns; ++c) storage.PutValueAt(record, defs[c], source[r * kColumns + c]);
        }
        sink = sink + storage.RecordsHeld();
    });
    std::printf("controller, %d records appended x %d values set, one update: %.1f ms\n", kRecords, kColumns,
                controllerMs);
    std::printf("baseline, the same into the storage directly:                 %.1f ms\n", storageMs);
    // Above 1 the controller is slower than the bare storage; 2.00 means twice the time.
    std::printf("ratio: %.2f\n", controllerMs / storageMs);
    FinalizeUnits();
    return 0;
}
