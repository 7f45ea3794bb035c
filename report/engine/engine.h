// TrpEngine turns a report's pages of bands into prepared pages: one or two
// passes over the report pages (engine_run.cpp: the run, the page cycle, the
// header list, keeping), the band tree and the walk over data bands with
// groups and columns (band_tree.cpp), and the output of one band with its
// stretching, shifting and splitting (band_output.cpp).
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "report/model/bands.h"
#include "report/model/report.h"

class TrpAggregateList;
class TrpReportPage;
class TrpXMLItem;

class TrpHeaderListItem {
public:
    TrpBand* Band = nullptr;
    Extended X = 0;
    bool AddedWhileKeeping = false;
};

// Bands printed again at the top of every new page or page column.
class TrpHeaderList {
public:
    void Clear() { items_.clear(); }
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TrpHeaderListItem& Items(Integer Index) { return items_[Index]; }
    void Add(TrpBand* Band, bool AddedWhileKeeping, Extended X) { items_.push_back({Band, X, AddedWhileKeeping}); }
    // The first item of that band leaves the list.
    void Remove(TrpBand* Band);

private:
    std::vector<TrpHeaderListItem> items_;
};

class TrpEngine : public TrpCustomEngine {
    QV_CLASS(TrpEngine, TrpCustomEngine)
public:
    explicit TrpEngine(TrpReport* AReport);
    ~TrpEngine() override;

    bool Run() override { return RunReport(); }
    void Aggregate(const String& FunctionName, const String& Expression, TrpComponent* Band, Integer Flags,
                   Variant& Result) override;

    bool RunReport();
    void NewPage();
    void NewColumn();
    void FinishPage();
    void ShowBand(TrpBand* Band);
    void ShowBandOfClass(TClass BandClass);
    Extended FooterSpace();
    Extended FreeSpace();
    Variant AggregateValue(const String& Name, const String& Expression, TrpComponent* Band, Integer Flags);
    void StartKeep(TrpBand* Band, Integer Position);
    void EndKeep(TrpBand* Band);
    // An outline entry for the band's OutlineText, its top where the band began.
    void AddBandOutline(TrpBand* Band);
    // An outline entry at the root for the report page's OutlineText.
    void AddPageOutline();
    // One outline level up after the details of a band with an OutlineText.
    void EndBandOutline(TrpBand* Band);

    // ---- band tree and data (band_tree.cpp) ----
    void BuildBandTree(TrpReportPage* Page, bool Vertical);
    // Page: its master bands; band: its sub-bands.
    bool HasData(TrpComponent* Owner, bool PrintIfEmpty);
    void RunDataBands(TrpComponent* Owner);

    TrpAggregateList* Aggregates() const { return aggregates_.get(); }
    TrpHeaderList& HeaderList() { return headerList_; }
    TrpCustomPreviewPages* PreviewPages() const;

    Extended HeaderBottom = 0;
    bool ShowingHeaders = false;
    bool SummaryShowing = false;
    TrpBand* AggregateBand = nullptr;
    bool FirstReportPage = false;
    bool KeepSuppressed = false;
    bool FirstPage = false;
    bool LastPage = false;
    TrpBand* KeepBand = nullptr;
    bool FooterShowing = false;
    bool Keeping = false;
    Integer KeepPosition = 0;
    TrpXMLItem* KeepOutlineItem = nullptr;
    TrpReportPage* CurReportPage = nullptr;
    Extended PageX = 0;
    TrpBand* NewPageBand = nullptr;
    // The horizontal band vertical bands are filling with cells, and where its cells go to a next page.
    TrpBand* CrossBand = nullptr;
    std::vector<Integer> CrossBreaks;
    bool CrossPageColumn = false;
    // Where output starts on a new page or column, below the headers printed again there.
    Extended FreshPageTop = 0;
    // Receives the output of inline subreports while they run.
    TrpNullBand* SubreportCollector = nullptr;

private:
    // ---- run and page cycle ----
    bool StartRun();
    void FinishRun();
    void RunReportPages();
    void RunPages();
    void RunPage(TrpReportPage* Page);
    bool ShowDialogPages();
    void RunPageBody(TrpReportPage* Page);
    void ShowPageObjects(TrpReportPage* Page);
    void StartPage();
    void ShowPageHeaders();
    void ShowFooterBand(TrpBand* Band);
    void StartColumn();
    void EndColumn();
    Extended ColumnOffset(Integer Column) const;

    // ---- data ----
    void ShowGroupHeaders(TrpGroupHeader* Chain, Integer From, bool Reset);
    void CheckGroups(TrpDataBand* Band, TrpGroupHeader* Chain, Extended RowTop, Integer ColumnStart);
    void ShowGroupFooters(TrpGroupHeader* Chain, Integer DownTo);
    void NextDataColumn(TrpDataBand* Band, Integer ColumnStart, Extended RowTop);
    void AddReprintHeader(TrpBand* Band);
    void RemoveReprintHeader(TrpBand* Band);
    void AddVerticalReprintHeader(TrpBand* Band);
    void RemoveVerticalReprintHeader(TrpBand* Band);
    void MoveCrossObjects(TrpReportPage* Page, TrpBand* Band);
    static TrpDataSet* DataOf(TrpBand* Band);
    void ResetRepeatedValues(TrpBand* Band);
    void NotifyListeners(TrpBand* Band);
    // Lets the program handle pending window messages, at most every kPumpInterval.
    void PumpMessages();

    // ---- band output ----
    void ShowBandCore(TrpBand* Band);
    void PrepareBand(TrpBand* Band);
    void FinishBand(TrpBand* Band);
    void BuildShiftList(TrpBand* Band);
    void ShiftObjects(TrpReportComponent* Node, Extended Offset, bool IsBand);
    void SplitBand(TrpBand* Band);
    void AppendBand(TrpBand* Band);
    void RunSubreports(TrpBand* Band);
    // Vertical bands: the cells of a horizontal band they cross.
    void StartCrossBand(TrpBand* Band);
    void RunVerticalDataBands(TList* Bands);
    void ShowVerticalBand(TrpBand* Band);
    void OutputCrossBand(Extended SavedX);
    void RunInlineSubreports(TrpBand* Band);
    void ResetAggregates(TrpBand* Band);

    static constexpr std::chrono::milliseconds kPumpInterval{20};
    std::unique_ptr<TrpAggregateList> aggregates_;
    TrpHeaderList headerList_;
    std::chrono::steady_clock::time_point lastPump_;
    std::vector<TrpBand*> verticalReprintList_;
};
