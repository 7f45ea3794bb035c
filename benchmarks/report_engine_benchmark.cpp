// Prepares a report of 1,000 master records (a group header every ten records,
// four field memos that grow to their text) into prepared pages, against a
// loop that evaluates the same 4,000 fields through the report's Calc and
// measures each text with the text layout object; prints the best of five runs
// of each and their ratio.
#include <cstdio>
#include <functional>

#include "benchmarks/report_channel_data.h"
#include "benchmarks/timing.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "report/model/bands.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/text/draw_text.h"

namespace {

// TChannelData derives the zone as RecNo / 10, so 1,000 records make 100 groups, zones 0 to 99.
constexpr int kRecords = 1000;
constexpr int kRounds = 5;

// Name becomes <Data."Name">. The prefix must stay equal to the name set on the data set in main.
// The group condition and Calc take this form as it is; memo texts wrap it in square brackets.
String FieldExpression(const wchar_t* Field) { return String(L"<Data.\"") + Field + L"\">"; }

}  // namespace

int main() {
    InitializeUnits();
    {
        // Owns the data set. It is declared before the report, so it is destroyed after it and the
        // report's pointers to the data stay valid until then.
        TComponent holder(nullptr);
        auto* data = new bench::TChannelData(&holder, kRecords);
        data->SetName(L"Data");
        TrpReport report(nullptr);
        TrpReportPage* page = bench::NewSilentReportPage(report, data);
        auto* group = new TrpGroupHeader(page);
        group->SetName(L"Zone");
        group->SetBounds(0, 0, 700, 24);
        // The value changes at records 10, 20 and so on, which starts a new group there.
        group->Condition = FieldExpression(L"Zone");
        auto* zone = new TrpMemoView(group);
        zone->SetName(L"ZoneText");
        zone->SetBounds(0, 0, 300, 20);
        zone->SetText(L"Zone [" + FieldExpression(L"Zone") + L"]");
        auto* master = new TrpMasterData(page);
        master->SetName(L"Channels");
        master->SetBounds(0, 40, 700, 20);
        master->SetDataSet(data);
        master->Stretched = true;
        for (int i = 0; i < 4; ++i) {
            auto* memo = new TrpMemoView(master);
            memo->SetName(String(L"Field") + IntToStr(i + 1));
            // The memos start at 0, 170, 340 and 510. Each is 160 wide, so the last ends at 670,
            // inside the band's 700.
            memo->SetBounds(i * 170.0, 0, 160, 20);
            memo->SetStretchMode(smActualHeight);
            memo->SetText(L"[" + FieldExpression(bench::kChannelFields[i]) + L"]");
        }
        // Done once, ahead of both timings, so this call is in neither figure.
        if (!report.SetUpScript()) {
            std::printf("the script did not compile\n");
            return 1;
        }

        Integer pages = 0;
        const double prepare = bench::BestMilliseconds(kRounds, [&] {
            // Drops the pages of the previous round, so each round prepares from empty and the
            // count is that of a single run.
            report.PreviewPages()->Clear();
            report.Engine()->Run();
            pages = report.PreviewPages()->PageCount();
        });

        // The same fields through Calc, each text measured in a memo's width.
        TrpMemoView* sample = static_cast<TrpMemoView*>(master->Objects()[0]);
        double sink = 0;
        const double baseline = bench::BestMilliseconds(kRounds, [&] {
            report.Datasets()->BeginRun();
            // The layout is set up once per round, so its cost is shared by 4,000 texts; only
            // SetText and CalcHeight repeat for each.
            TrpDrawText layout;
            layout.SetFont(sample->Font());
            layout.SetOptions(true, false, 0, true, false, false);
            layout.SetGaps(2, 0, 0);
            const TRect rect(0, 0, 156, 2000);
            layout.SetDimensions(rect, rect, 1, 1);
            data->First();
            while (!data->Eof()) {
                for (const wchar_t* field : bench::kChannelFields) {
                    // The expression string is built anew for each field, and that work counts in
                    // the baseline.
                    const String text = report.Calc(FieldExpression(field)).AsString();
                    layout.SetText(std::vector<String>{text});
                    sink += layout.CalcHeight();
                }
                data->Next();
            }
            report.Datasets()->EndRun();
        });
        std::printf("preparing %d records with four field memos and a group header: %.1f ms (%d pages)\n", kRecords,
                    prepare, static_cast<int>(pages));
        std::printf("evaluating and measuring the same %d fields alone: %.1f ms\n", kRecords * 4, baseline);
        // The test on sink keeps the measured heights in use; the suffix is empty unless their sum
        // is negative. The group header's text is prepared by the report but not evaluated in the
        // baseline, so its cost shows in the ratio.
        std::printf("ratio: %.2f%s\n", prepare / baseline, sink < 0 ? " " : "");
    }
    FinalizeUnits();
    return 0;
}
