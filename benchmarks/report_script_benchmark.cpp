// Prepares a report of 10,000 master records (four field memos) whose band's
// before-print script reads a memo's Value and sets a property of another
// memo, against the same report with the event unbound; prints the best of
// five alternating runs of each and their ratio.
#include <algorithm>
#include <cstdio>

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
#include "script/core/script.h"

namespace {

// One report is built once in main and then prepared again and again; between runs only the
// handler name in the band's OnBeforePrint changes. Each pass sets that name, sets up the script,
// zeroes its counter and times clearing the old pages together with the engine's run. The script's
// global Calls ties the two sides: the handler raises it, and main resets and reads it by name to
// show how often the handler ran.
constexpr int kRecords = 10000;
constexpr int kRounds = 5;

// Both branches assign Color, so a call costs one property write whatever the text's length.
// Field1 and Field3 must match the memo names set in main.
const wchar_t kScript[] =
    L"var\r\n"
    L"  Calls: Integer;\r\n"
    L"\r\n"
    L"procedure ChannelsOnBeforePrint(Sender: TObject);\r\n"
    L"begin\r\n"
    L"  Calls := Calls + 1;\r\n"
    L"  if Length(VarToStr(Field1.Value)) > 10 then\r\n"
    L"    Field3.Color := clYellow\r\n"
    L"  else\r\n"
    L"    Field3.Color := clWhite;\r\n"
    L"end;\r\n"
    L"\r\n"
    L"begin\r\n"
    L"end.";

}  // namespace

int main() {
    InitializeUnits();
    {
        // The holder is declared before the report and so destroyed after it: the data set it owns
        // outlasts the band that points to it. The block closes both before FinalizeUnits.
        TComponent holder(nullptr);
        auto* data = new bench::TChannelData(&holder, kRecords);
        data->SetName(L"Data");
        TrpReport report(nullptr);
        TrpReportPage* page = bench::NewSilentReportPage(report, data);
        auto* master = new TrpMasterData(page);
        master->SetName(L"Channels");
        master->SetBounds(0, 0, 700, 20);
        master->SetDataSet(data);
        for (int i = 0; i < 4; ++i) {
            auto* memo = new TrpMemoView(master);
            memo->SetName(String(L"Field") + IntToStr(i + 1));
            // Left edges fall at 0, 170, 340 and 510; the last memo ends at 670, inside the band's
            // 700.
            memo->SetBounds(i * 170.0, 0, 160, 20);
            memo->SetText(String(L"[<Data.\"") + bench::kChannelFields[i] + L"\">]");
        }
        report.ScriptText()->SetText(kScript);

        // Rounds alternate between the event bound and not, the script compiled
        // alike; the best of each counts.
        double plain = 1e300, scripted = 1e300;
        Integer pages = 0;
        Variant calls;
        for (int round = 0; round < kRounds; ++round) {
            for (bool bound : {false, true}) {
                master->OnBeforePrint = bound ? L"ChannelsOnBeforePrint" : L"";
                if (!report.SetUpScript()) {
                    std::printf("the script did not compile\n");
                    return 1;
                }
                // Without this reset the count could not be relied on to cover a single run.
                if (TscCustomVariable* counter = report.Script()->FindLocal(L"Calls")) counter->SetValue(0);
                const double time = bench::Milliseconds([&] {
                    report.PreviewPages()->Clear();
                    report.Engine()->Run();
                });
                pages = report.PreviewPages()->PageCount();
                double& best = bound ? scripted : plain;
                best = std::min(best, time);
                // Unbound passes are skipped, since their zero would say nothing about the
                // handler.
                if (TscCustomVariable* counter = report.Script()->FindLocal(L"Calls"); bound && counter)
                    calls = counter->GetValue();
            }
        }
        if (!report.ErrorLog()->Text().empty()) std::printf("errors: %s\n", ToUtf8(report.ErrorLog()->Text()).c_str());
        std::printf("preparing %d records with four field memos, no script: %.1f ms (%d pages)\n", kRecords, plain,
                    static_cast<int>(pages));
        std::printf(
            "the same with the band's before-print script reading a Value and setting a Color: %.1f ms "
            "(%s calls)\n",
            scripted, ToUtf8(VarToStr(calls)).c_str());
        // Times of 100 ms plain and 130 ms scripted would print 1.30, a cost of 30% for the
        // handler.
        std::printf("ratio: %.2f\n", scripted / plain);
    }
    FinalizeUnits();
    return 0;
}
