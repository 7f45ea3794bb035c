// The aggregate functions SUM, AVG, MIN, MAX and COUNT of memo texts: before a
// run every call in the memos of footers and summaries becomes an item; the
// engine adds each printed record of the item's data band, the memo's function
// asks for the value, and the footer that prints it resets it.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/variant.h"
#include "report/model/bands.h"

class TrpCustomMemoView;
class TrpReport;
class TrpReportPage;

class TrpAggregateItem {
public:
    enum : Byte { kSum, kAvg, kMin, kMax, kCount };

    // One record of DataBand.
    void Calc();
    // The accumulated value for VColumn (or the whole); 0 when nothing was counted.
    Variant Value();
    void Reset();
    void ClearValue();
    void StartKeep();
    void EndKeep();

    Byte Kind = kSum;
    TrpDataBand* DataBand = nullptr;
    bool CountInvisible = false;
    bool DontReset = false;
    String Expression;
    bool InPageFooter = false;
    bool Keeping = false;
    // Per vertical column (index 1 on), grown as columns are met; empty when not per column.
    std::vector<Variant> ColumnValues;
    std::vector<Integer> ColumnCounts;
    Integer Count = 0;
    Variant Accumulated = Null;
    Integer SavedCount = 0;
    Variant SavedValue = Null;
    String MemoName;
    String CallText;
    TrpBand* ParentBand = nullptr;
    TrpReport* Report = nullptr;
    Integer KeepCount = 0;
    Variant KeepValue = Null;
    Integer VColumn = 0;

private:
    void Combine(Variant& Accumulator, const Variant& X) const;
    Variant Result(const Variant& Value, Integer ValueCount) const;
};

class TrpAggregateList {
public:
    explicit TrpAggregateList(TrpReport* AReport) : report_(AReport) {}
    ~TrpAggregateList();

    // The calls of the memos of the page's footers, group footers, page and
    // column footers and summary.
    void AddItems(TrpReportPage* Page);
    // The calls of one memo, over DefaultBand unless a call names its band.
    void AddMemo(TrpCustomMemoView* Memo, TrpDataBand* DefaultBand);
    void Calc(TrpBand* Band, Integer VColumn);
    // Null when no item matches.
    Variant Value(TrpBand* ParentBand, Integer VColumn, const String& Name, const String& Expression,
                  TrpComponent* Band, Integer Flags);
    void Reset(TrpBand* ParentBand);
    void UndoLast(TrpBand* Band);
    void StartKeep();
    void EndKeep();
    // Every item back to nothing, running totals too.
    void ClearValues();
    void Clear();

    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TrpAggregateItem& Items(Integer Index) { return *items_[Index]; }

private:
    void AddBandTree(TrpBand* Band, bool Vertical);
    void Scan(const String& Text, TrpCustomMemoView* Memo, TrpDataBand* DefaultBand, Integer Depth);
    void AddItem(const String& Name, const std::vector<String>& Arguments, const String& CallText,
                 TrpCustomMemoView* Memo, TrpDataBand* DefaultBand);

    TrpReport* report_;
    std::vector<std::unique_ptr<TrpAggregateItem>> items_;
};
