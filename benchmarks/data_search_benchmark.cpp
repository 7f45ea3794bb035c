// The data controller's incremental search: five characters typed one after
// another over 100,000 records, each a Locate from the record the previous one
// found (the matches sit a fifth of the list apart, so the five searches read
// every record once); against a loop applying TextMatches to the same display
// texts from the same start positions. Each figure is the median of the runs.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "benchmarks/column_controller.h"
#include "benchmarks/timing.h"
#include "controls/data/controller/data_controller.h"
#include "controls/data/storage/data_utils.h"
#include "framework/rtl/units.h"

namespace {

constexpr int kRuns = 7;
constexpr Integer kRecords = 100000;
const String kTyped = L"zebra";

// Record (k + 1) * 20,000 - 1 begins with the first k + 1 typed characters, in
// another case; every other record with "Channel".
String TextOf(Integer r) {
    const Integer step = kRecords / static_cast<Integer>(kTyped.size());
    if ((r + 1) % step == 0) {
        String text = kTyped.substr(0, static_cast<size_t>((r + 1) / step));
        for (wchar_t& c : text) c = static_cast<wchar_t>(towupper(c));
        return text + L" " + std::to_wstring(r);
    }
    return L"Channel " + std::to_wstring((r * 104729) % 99991);
}

}  // namespace

int main() {
    InitializeUnits();
    const auto owner = bench::ColumnController::Make({TqxValueTypeClass::Of<TqxStringValueType>()});
    bench::ColumnController& controller = *owner;
    controller.BeginUpdate();
    controller.SetRecordCount(kRecords);
    for (Integer r = 0; r < kRecords; ++r) controller.SetValue(r, 0, Variant(TextOf(r)));
    controller.EndUpdate();
    TqxDataControllerSearch* search = controller.Search();

    std::vector<Integer> found;
    const double searchMs = bench::MedianMilliseconds(
        kRuns,
        [&] {
            for (size_t n = 1; n <= kTyped.size(); ++n) {
                search->Locate(0, kTyped.substr(0, n));
                found.push_back(controller.GetFocusedRowIndex());
            }
        },
        [&] {
            controller.ChangeFocusedRowIndex(0);
            found.clear();
        });

    std::vector<String> texts;
    for (Integer r = 0; r < kRecords; ++r) texts.push_back(controller.GetDisplayTextByItem(r, 0));
    std::vector<Integer> matched;
    const double baselineMs = bench::MedianMilliseconds(
        kRuns,
        [&] {
            Integer start = 0;
            for (size_t n = 1; n <= kTyped.size(); ++n) {
                const String typed = kTyped.substr(0, n);
                for (Integer p = start; p < kRecords; ++p)
                    if (TextMatches(texts[static_cast<size_t>(p)], typed, true)) {
                        start = p;
                        break;
                    }
                matched.push_back(start);
            }
        },
        [&] { matched.clear(); });

    const bool same = found == matched && found.size() == kTyped.size() && found.back() == kRecords - 1;
    std::printf("incremental search, %d typed characters over %d records, median of %d runs\n",
                static_cast<int>(kTyped.size()), static_cast<int>(kRecords), kRuns);
    std::printf("  controller Locate:             %8.2f ms\n", searchMs);
    std::printf("  TextMatches over the texts:    %8.2f ms\n", baselineMs);
    std::printf("  ratio: %.2fx  same rows found: %s\n", searchMs / baselineMs, same ? "yes" : "no");
    return same ? 0 : 1;
}
