// The data controller's sort: 100,000 records with a grouping integer (50
// values), a string and an integer, sorted by the group, then the string, then
// the integer, through the controller's recalculation; against std::sort of the
// same key tuples (with the record index as the last key) in the same run. Each
// figure is the median of the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "benchmarks/column_controller.h"
#include "controls/data/controller/data_controller.h"
#include "framework/rtl/units.h"

namespace {

constexpr int kRuns = 5;
constexpr Integer kRecords = 100000;

// Calls prepare before every run and outside the clock, so each run can start from the same state
// without the reset being counted. After sorting the times, the middle one is returned: with five
// runs that is index 2, so one slow run does not move the result much.
double MedianMilliseconds(const std::function<void()>& prepare, const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// 7919 shares no factor with 50, so neighbouring records land in different groups and all 50
// values occur: records 1, 2 and 3 get 19, 38 and 7.
Integer GroupOf(Integer r) { return (r * 7919) % 50; }
String TextOf(Integer r) { return L"Channel " + std::to_wstring((r * 104729) % 997); }
Integer NumberOf(Integer r) { return (r * 31) % 1009; }

}  // namespace

int main() {
    InitializeUnits();
    const auto owner = bench::ColumnController::Make({TqxValueTypeClass::Of<TqxIntegerValueType>(),
                                                      TqxValueTypeClass::Of<TqxStringValueType>(),
                                                      TqxValueTypeClass::Of<TqxIntegerValueType>()});
    bench::ColumnController& controller = *owner;
    controller.BeginUpdate();
    controller.SetRecordCount(kRecords);
    for (Integer r = 0; r < kRecords; ++r) {
        controller.SetValue(r, 0, Variant(GroupOf(r)));
        controller.SetValue(r, 1, Variant(TextOf(r)));
        controller.SetValue(r, 2, Variant(NumberOf(r)));
    }
    // Grouping is set once, before any measurement, and makes column 0 the leading key of the
    // order checked at the end.
    controller.ChangeGroupIndex(0, 0);
    controller.EndUpdate();

    // The sorting is cleared in the untimed step, so each measured run has to set up both sorts
    // again.
    const double controllerMs = MedianMilliseconds([&] { controller.ClearSorting(true); },
                                                   [&] {
                                                       controller.BeginUpdate();
                                                       // The string is added before the integer, matching
                                                       // the order of the elements in the baseline's
                                                       // tuples. Both changes sit in one update bracket.
                                                       controller.ChangeSorting(1, soAscending);
                                                       controller.ChangeSorting(2, soAscending);
                                                       controller.EndUpdate();
                                                   });

    using Key = std::tuple<Integer, String, Integer, Integer>;
    // Declared outside the lambdas because the sorted tuples of the last run are compared with the
    // controller's order below.
    std::vector<Key> keys;
    const double baselineMs = MedianMilliseconds(
        [&] {
            // std::sort works in place, so the tuples are rebuilt in record order; otherwise later
            // runs would sort an already sorted list. The record index as last element makes every
            // tuple distinct, so std::sort, which is not stable, can give only one order.
            keys.clear();
            for (Integer r = 0; r < kRecords; ++r) keys.emplace_back(GroupOf(r), TextOf(r), NumberOf(r), r);
        },
        [&] { std::sort(keys.begin(), keys.end()); });

    // The two orders agree.
    bool same = controller.GetRecordListCount() == kRecords;
    // Does not start when the counts differ, and stops at the first position where the record
    // index differs from the one carried in the tuple.
    for (Integer i = 0; same && i < kRecords; ++i)
        same = controller.GetRecordListItem(i) == std::get<3>(keys[static_cast<size_t>(i)]);

    std::printf("sort of %d records (group, string, integer), median of %d runs\n", static_cast<int>(kRecords), kRuns);
    std::printf("  controller recalculation: %8.2f ms\n", controllerMs);
    std::printf("  std::sort of key tuples:  %8.2f ms\n", baselineMs);
    std::printf("  ratio: %.2fx  orders agree: %s\n", controllerMs / baselineMs, same ? "yes" : "no");
    // A difference in order gives exit code 1, so a caller can notice it without reading the
    // output.
    return same ? 0 : 1;
}
