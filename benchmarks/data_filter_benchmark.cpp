// The incremental filter: five characters typed one after the other over
// 100,000 records of one string column, each a SetIncrementalFilter that
// filters the whole record list again; against a loop applying TextMatches
// (partial) to the same display texts for the same five prefixes. Medians of
// five runs.
#include <cstdio>
#include <memory>
#include <vector>

#include "benchmarks/column_controller.h"
#include "benchmarks/timing.h"
#include "controls/data/controller/data_controller.h"
#include "controls/data/storage/data_utils.h"
#include "framework/rtl/units.h"

namespace {

constexpr int kRuns = 5;
constexpr Integer kRecords = 100000;
const wchar_t* const kTyped[] = {L"b", L"bA", L"bac", L"baCd", L"bacda"};

// Six letters from a..e in mixed case: each typed letter keeps about a fifth.
String WordOf(Integer ARecord) {
    String word;
    unsigned state = static_cast<unsigned>(ARecord) * 2654435761u + 12345u;
    for (int i = 0; i < 6; ++i) {
        state = state * 1103515245u + 12345u;
        const wchar_t letter = static_cast<wchar_t>(L'a' + (state >> 16) % 5);
        word += ((state >> 8) & 1) ? static_cast<wchar_t>(letter - L'a' + L'A') : letter;
    }
    return word;
}

}  // namespace

int main() {
    InitializeUnits();
    const auto owner = bench::ColumnController::Make({TqxValueTypeClass::Of<TqxStringValueType>()});
    bench::ColumnController& controller = *owner;
    controller.BeginUpdate();
    controller.SetRecordCount(kRecords);
    for (Integer r = 0; r < kRecords; ++r) controller.SetValue(r, 0, Variant(WordOf(r)));
    controller.EndUpdate();

    std::vector<Integer> kept(std::size(kTyped));
    const double filterMs = bench::MedianMilliseconds(
        kRuns,
        [&] {
            for (size_t i = 0; i < std::size(kTyped); ++i) {
                controller.SetIncrementalFilter(0, kTyped[i]);
                kept[i] = controller.GetRecordListCount();
            }
        },
        [&] { controller.ResetIncrementalFilter(); });

    std::vector<String> texts;
    texts.reserve(kRecords);
    for (Integer r = 0; r < kRecords; ++r) texts.push_back(controller.GetDisplayTextByItem(r, 0));
    std::vector<Integer> matched(std::size(kTyped));
    const double loopMs = bench::MedianMilliseconds(kRuns, [&] {
        for (size_t i = 0; i < std::size(kTyped); ++i) {
            Integer count = 0;
            for (const String& text : texts)
                if (TextMatches(text, kTyped[i], true)) ++count;
            matched[i] = count;
        }
    });

    std::printf("incremental filter, 5 typed characters over %d records, median of %d runs\n",
                static_cast<int>(kRecords), kRuns);
    std::printf("  records left:");
    for (Integer count : kept) std::printf(" %d", static_cast<int>(count));
    std::printf("\n  SetIncrementalFilter x5:         %8.2f ms\n", filterMs);
    std::printf("  TextMatches loop over the texts: %8.2f ms\n", loopMs);
    std::printf("  ratio: %.2fx  counts agree: %s\n", filterMs / loopMs, kept == matched ? "yes" : "no");
    return kept == matched ? 0 : 1;
}
