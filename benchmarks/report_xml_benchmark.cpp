// Times saving and loading a report template of 2,000 memo views through the
// serializer (objects, published properties, fix-ups) against writing and
// reading the same XML through the document classes alone; then a template of
// one page holding 50,000 and 200,000 empty line views loaded, saved, cleared
// and freed, and as many memo views bound to one data set loaded and freed,
// whose times should grow with the count (x4), not its square (x16).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "benchmarks/timing.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/picture_views.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/model/xml_serializer.h"
#include "report/xml/xml_document.h"

class TBenchPage : public TrpComponent {
    QV_CLASS(TBenchPage, TrpComponent)
public:
    explicit TBenchPage(TComponent* AOwner) : TrpComponent(AOwner) {}
    bool IsPage() const override { return true; }
};

class TBenchMemo : public TrpComponent, public IrpMemoText {
    QV_CLASS(TBenchMemo, TrpComponent)
public:
    explicit TBenchMemo(TComponent* AOwner) : TrpComponent(AOwner) { SetBaseName(L"Memo"); }
    bool IsView() const override { return true; }
    String MemoText() const override { return text_; }
    void SetMemoText(const String& Value) override { text_ = Value; }

private:
    String text_;
};

QV_DEFINE_CLASS(TBenchPage) {
    for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height", L"Font", L"ParentFont", L"Visible"})
        c.Publish(name);
}

QV_DEFINE_CLASS(TBenchMemo) {
    for (const wchar_t* name :
         {L"Left", L"Top", L"Width", L"Height", L"Font", L"ParentFont", L"Visible", L"Description", L"GroupIndex"})
        c.Publish(name);
}

namespace {

constexpr int kMemos = 2000;
constexpr int kRounds = 5;
constexpr int kFewLines = 50000;
constexpr int kManyLines = 200000;

struct LineTimes {
    double load, save, clear, free;
};

// One page of ALines named, empty line views: loading its template into a new
// report, saving it, clearing the report, and freeing it loaded again.
LineTimes TimeLines(int ALines) {
    std::string text;
    {
        TrpReport made(nullptr);
        auto* page = new TrpReportPage(&made);
        page->SetName(L"Page1");
        for (int i = 0; i < ALines; ++i) {
            auto* line = new TrpLineView(page);
            line->SetName(L"Line" + IntToStr(i + 1));
            line->SetBounds(i % 7 * 100.5L, i % 50 * 18.9L, 95, 0);
        }
        TStringStream out;
        made.SaveToStream(&out);
        text = out.DataString();
    }
    LineTimes times{};
    auto* report = new TrpReport(nullptr);
    auto load = [&] {
        TStringStream in(text);
        report->LoadFromStream(&in);
    };
    times.load = bench::Milliseconds(load);
    times.save = bench::Milliseconds([&] {
        TStringStream out;
        report->SaveToStream(&out);
    });
    times.clear = bench::Milliseconds([&] { report->Clear(); });
    load();
    times.free = bench::Milliseconds([&] { delete report; });
    return times;
}

struct BoundTimes {
    double load, free;
    int bound;  // memos found bound to the data set after loading
};

// One page of AMemos memo views bound to the report's one data set, each of
// which asks to be told of the data set's end: loading its template into a new
// report and freeing it.
BoundTimes TimeBoundMemos(int AMemos) {
    TrpUserDataSet data(nullptr);
    data.SetUserName(L"Channels");
    auto useData = [&](TrpReport* AReport) {
        static_cast<TrpDataSetItem*>(AReport->Datasets()->Add())->SetDataSet(&data);
    };
    std::string text;
    {
        TrpReport made(nullptr);
        useData(&made);
        auto* page = new TrpReportPage(&made);
        page->SetName(L"Page1");
        for (int i = 0; i < AMemos; ++i) {
            auto* memo = new TrpMemoView(page);
            memo->SetName(L"Memo" + IntToStr(i + 1));
            memo->SetDataSet(&data);
        }
        TStringStream out;
        made.SaveToStream(&out);
        text = out.DataString();
    }
    BoundTimes times{};
    auto* report = new TrpReport(nullptr);
    useData(report);
    times.load = bench::Milliseconds([&] {
        TStringStream in(text);
        report->LoadFromStream(&in);
    });
    for (TrpComponent* c : report->AllObjects())
        if (auto* memo = dynamic_cast<TrpMemoView*>(c); memo && memo->DataSet() == &data) ++times.bound;
    times.free = bench::Milliseconds([&] { delete report; });
    return times;
}

}  // namespace

int main() {
    InitializeUnits();
    {
        TrpReport report(nullptr);
        report.EngineOptions()->SetNewSilentMode(simSilent);
        auto* page = new TBenchPage(&report);
        page->SetName(L"Page1");
        for (int i = 0; i < kMemos; ++i) {
            auto* memo = new TBenchMemo(page);
            memo->SetName(L"Memo" + IntToStr(i + 1));
            memo->SetBounds(i % 7 * 100.5L, i * 18.9L, 95, 18.9L);
            memo->SetMemoText(L"[rpMainData.\"Channel\"] 频道 " + IntToStr(i));
            if (i % 3 == 0) memo->Font()->SetSize(12);
        }
        TStringStream saved;
        report.SaveToStream(&saved);
        const std::string text = saved.DataString();

        const double save = bench::BestMilliseconds(kRounds, [&] {
            TStringStream out;
            report.SaveToStream(&out);
        });
        const double load = bench::BestMilliseconds(kRounds, [&] {
            TStringStream in(text);
            report.LoadFromStream(&in);
        });
        TrpXMLDocument doc;
        doc.AutoIndent = true;
        const double docLoad = bench::BestMilliseconds(kRounds, [&] {
            TStringStream in(text);
            doc.LoadFromStream(&in);
        });
        const double docSave = bench::BestMilliseconds(kRounds, [&] {
            TStringStream out;
            doc.SaveToStream(&out);
        });
        std::printf("report template of %d memo views, %zu bytes (best of %d)\n", kMemos, text.size(), kRounds);
        std::printf("  save: serializer %.2f ms, document alone %.2f ms, ratio %.2f\n", save, docSave, save / docSave);
        std::printf("  load: serializer %.2f ms, document alone %.2f ms, ratio %.2f\n", load, docLoad, load / docLoad);
        // What the load cannot go below: making, naming and freeing the objects.
        TrpReport bare(nullptr);
        const double objects = bench::BestMilliseconds(kRounds, [&] {
            auto* p = new TBenchPage(&bare);
            for (int i = 0; i < kMemos; ++i) {
                auto* memo = new TBenchMemo(p);
                memo->SerializerLoading = true;
                memo->SetName(L"Memo" + IntToStr(i + 1));
                memo->SerializerLoading = false;
            }
            delete p;
        });
        std::printf("  making, naming and freeing the %d objects alone: %.2f ms\n", kMemos, objects);
        std::printf("  objects after load: %zu\n", report.AllObjects().size());
    }
    const LineTimes few = TimeLines(kFewLines);
    const LineTimes many = TimeLines(kManyLines);
    std::printf("one page of empty line views (one run each) %10d %10d\n", kFewLines, kManyLines);
    auto row = [](const char* AWhat, double AFew, double AMany) {
        std::printf("  %-40s %7.0f ms %7.0f ms   x%.1f\n", AWhat, AFew, AMany, AMany / AFew);
    };
    row("load", few.load, many.load);
    row("save", few.save, many.save);
    row("clear (the report's Clear)", few.clear, many.clear);
    row("free (the report freed)", few.free, many.free);
    const BoundTimes fewBound = TimeBoundMemos(kFewLines);
    const BoundTimes manyBound = TimeBoundMemos(kManyLines);
    std::printf("one page of memo views bound to one data set (%d and %d bound)\n", fewBound.bound, manyBound.bound);
    row("load", fewBound.load, manyBound.load);
    row("free (the report freed)", fewBound.free, manyBound.free);
    FinalizeUnits();
    return 0;
}
