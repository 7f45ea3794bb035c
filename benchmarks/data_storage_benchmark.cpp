// The data controller's record storage: 100,000 records of five typed columns
// (integer, float, string, date, currency) filled and read back, against the
// same values in a plain vector of variants measured in the same run. Then LIKE
// with a 20-wildcard pattern over 10 kB and 100 kB of text: the time should
// grow with the text, not faster. Each figure is the median of the runs.
#include "benchmarks/timing.h"
#include "controls/data/storage/data_storage.h"
#include "controls/data/storage/like_match.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/units.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRuns = 7;
constexpr Integer kRecords = 100000;
constexpr Integer kColumns = 5;

// The value of record r in column c.
Variant ValueFor(Integer r, Integer c) {
    switch (c) {
    case 0: return Variant(static_cast<int>(r));
    case 1: return Variant(r * 0.25);
    case 2: return Variant(L"Channel " + std::to_wstring(r % 512));
    case 3: return Variant::FromDateTime(45000.0 + r / 1440.0);
    default: return Variant(Currency::FromScaled(static_cast<Int64>(r) * 125));
    }
}

volatile long long sink = 0;

void Consume(const Variant& value) { sink = sink + static_cast<long long>(VarType(value)); }

}  // namespace

int main() {
    InitializeUnits();
    // The values are made once: both sides store and read the same variants.
    std::vector<Variant> source(static_cast<size_t>(kRecords * kColumns));
    for (Integer r = 0; r < kRecords; ++r)
        for (Integer c = 0; c < kColumns; ++c) source[static_cast<size_t>(r * kColumns + c)] = ValueFor(r, c);

    const double storageMs = bench::MedianMilliseconds(kRuns, [&] {
        TqxDataStorage storage;
        TqxValueDef* defs[kColumns] = {
            storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxIntegerValueType>()),
            storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxFloatValueType>()),
            storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxStringValueType>()),
            storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxDateTimeValueType>()),
            storage.Definitions()->AddDefinition(TqxValueTypeClass::Of<TqxCurrencyValueType>()),
        };
        storage.SetRecordsHeld(kRecords);
        for (Integer r = 0; r < kRecords; ++r)
            for (Integer c = 0; c < kColumns; ++c) storage.PutValueAt(r, defs[c], source[r * kColumns + c]);
        for (Integer r = 0; r < kRecords; ++r)
            for (Integer c = 0; c < kColumns; ++c) Consume(storage.ValueAt(r, defs[c]));
    });
    const double vectorMs = bench::MedianMilliseconds(kRuns, [&] {
        std::vector<Variant> values(static_cast<size_t>(kRecords * kColumns));
        for (Integer r = 0; r < kRecords; ++r)
            for (Integer c = 0; c < kColumns; ++c) values[r * kColumns + c] = source[r * kColumns + c];
        for (Integer r = 0; r < kRecords; ++r)
            for (Integer c = 0; c < kColumns; ++c) Consume(values[r * kColumns + c]);
    });
    std::printf("storage, %d records x %d columns, fill and read: %.1f ms\n", kRecords, kColumns, storageMs);
    std::printf("baseline, vector of variants, same values:      %.1f ms\n", vectorMs);
    std::printf("ratio: %.2f\n", storageMs / vectorMs);

    // 20 wildcards between letters the text holds everywhere: every wildcard
    // meets every position. The second pattern fails only at its first letter,
    // after all the rest was worked out.
    String wildcards;
    for (int i = 0; i < 20; ++i) wildcards += i % 2 ? L"%a" : L"%_";
    for (const String& pattern : {wildcards + L"b", L"z" + wildcards + L"b"}) {
        for (const int size : {10000, 100000}) {
            String text;
            while (static_cast<int>(text.size()) < size) text += L"abcab";
            text.resize(static_cast<size_t>(size));
            bool matched = false;
            const double ms =
                bench::MedianMilliseconds(kRuns, [&] { matched = MatchesLikeText(text, pattern, L'%', L'_'); });
            std::printf("LIKE, 20 wildcards, %6d characters: %.2f ms (%s)\n", size, ms, matched ? "match" : "no match");
        }
    }
    FinalizeUnits();
    return 0;
}
