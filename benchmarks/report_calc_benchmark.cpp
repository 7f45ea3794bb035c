// Times the report's evaluation of bracketed expressions: 100,000 Calc of a
// data-set field (the fast path, no script) against reading the same field's
// Value from the record set directly, and 100,000 Calc of a cached compiled
// expression ("1+2") against the fast path.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "benchmarks/timing.h"
#include "framework/data/record_set.h"
#include "framework/rtl/units.h"
#include "report/model/db_dataset.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"

namespace {

// One timed pass makes this many evaluations, so a printed 25 ms means 250 ns for each.
constexpr int kEvaluations = 100000;
constexpr int kRounds = 5;

}  // namespace

int main() {
    // The inner block ends before FinalizeUnits, so the report, the data sets and the strings are
    // destroyed while the units are still initialized.
    InitializeUnits();
    {
        // The channel rows as the application fills them.
        TADODataSet rows(nullptr);
        rows.FieldDefs()->Add(L"TypeID", ftInteger);
        rows.FieldDefs()->Add(L"TypeName", ftString, 20);
        for (const wchar_t* name : {L"AField", L"AValue", L"BField", L"BValue"})
            rows.FieldDefs()->Add(name, ftString, 100);
        rows.CreateDataSet();
        // One row is enough: the timed loops stay on it, so no figure includes moving between
        // records.
        rows.Append();
        rows.FieldByName(L"TypeID")->SetAsInteger(8);
        rows.FieldByName(L"AField")->SetAsString(L"CH1");
        rows.Post();

        TrpDBDataset rpDataset(nullptr);
        rpDataset.SetName(L"rpDataset");
        rpDataset.SetDataSet(&rows);
        TrpReport report(nullptr);
        report.EngineOptions()->SetNewSilentMode(simSilent);
        static_cast<TrpDataSetItem*>(report.Datasets()->Add())->SetDataSet(&rpDataset);
        report.SetUpScript();
        report.Datasets()->BeginRun();
        rpDataset.First();

        // Each result feeds this sum, which is printed at the end so the loops cannot be optimized
        // away. "CH1" has 3 characters and 1+2 is 3, so every pass of every loop adds 300,000.
        size_t sink = 0;
        // Looked up once, outside the loop, so the direct figure holds no search by name. The data
        // set's Value below is handed the name on each call.
        TField* field = rows.FieldByName(L"AField");
        const double direct = bench::BestMilliseconds(kRounds, [&] {
            for (int i = 0; i < kEvaluations; ++i) sink += field->Value().AsString().size();
        });
        const String fieldName = L"AField";
        const double dataSet = bench::BestMilliseconds(kRounds, [&] {
            for (int i = 0; i < kEvaluations; ++i) sink += rpDataset.Value(fieldName).AsString().size();
        });
        // The prefix must match the name given to rpDataset above, and the field name stands in
        // quotes.
        const String expression = L"rpDataset.\"AField\"";
        const double fast = bench::BestMilliseconds(kRounds, [&] {
            for (int i = 0; i < kEvaluations; ++i) sink += report.Calc(expression).AsString().size();
        });
        const String sum = L"1+2";
        const double compiled = bench::BestMilliseconds(kRounds, [&] {
            for (int i = 0; i < kEvaluations; ++i) sink += static_cast<size_t>(report.Calc(sum).AsInteger());
        });
        report.Datasets()->EndRun();

        std::printf("%d evaluations (best of %d)\n", kEvaluations, kRounds);
        std::printf("  field Value read directly:        %.2f ms\n", direct);
        std::printf("  the report data set's Value:      %.2f ms\n", dataSet);
        std::printf("  Calc of rpDataset.\"AField\":       %.2f ms, %.2fx the direct read\n", fast, fast / direct);
        // This ratio divides by the fast path's time, not the direct read's: 30 ms against 20 ms
        // prints 1.50x.
        std::printf("  Calc of the cached \"1+2\":         %.2f ms, %.2fx the field's Calc\n", compiled,
                    compiled / fast);
        std::printf("  (checksum %zu)\n", sink);
    }
    FinalizeUnits();
    return 0;
}
