// Reports built in a few lines for the engine and prepared-page tests: pages,
// bands and memos over data sets of given rows, and a reader that lists every
// prepared page as rows (object, text, top, height) to compare with tables.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "framework/rtl/variant.h"
#include "report/model/bands.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"

// A data set over rows given in the test: Fields names the columns. Past the
// last row it answers the last row's values, as a cursor on a record set does.
class TRowsDataSet : public TrpUserDataSet {
    QV_CLASS(TRowsDataSet, TrpUserDataSet)
public:
    explicit TRowsDataSet(TComponent* AOwner);
    void SetRows(const std::vector<String>& FieldNames, std::vector<std::vector<Variant>> Rows);
    Variant Value(const String& FieldName) override;
    String DisplayText(const String& FieldName) override;

private:
    std::vector<std::vector<Variant>> rows_;
};

// One object of a prepared page: the band or memo name, the memo's text, and
// top and height rounded to pixels (a memo's top within its band).
struct PreparedRow {
    String Object;
    String Text;
    Integer Top = 0;
    Integer Height = 0;
    friend bool operator==(const PreparedRow&, const PreparedRow&) = default;
};
void PrintTo(const PreparedRow& Row, std::ostream* Out);
using PreparedPage = std::vector<PreparedRow>;

class ReportBuilder {
public:
    ReportBuilder();
    ~ReportBuilder();

    // A page of PaperHeight mm (width 210 mm) with no margins.
    TrpReportPage* AddPage(Extended PaperHeight = 100, const wchar_t* Name = nullptr);
    template <class Band>
    Band* AddBand(TrpReportPage* Page, const wchar_t* Name, Extended Top, Extended Height) {
        auto* band = new Band(Page);
        band->SetName(Name);
        band->SetBounds(0, Top, Page->Width(), Height);
        return band;
    }
    // A memo across the band's width (or Width) at Top within the band.
    TrpMemoView* AddMemo(TrpComponent* Band, const wchar_t* Name, const String& Text, Extended Top = 0,
                         Extended Height = 20, Extended Left = 0, Extended Width = 0);
    // A data set named Name of the report with one field "x" or the given fields.
    TRowsDataSet* AddData(const wchar_t* Name, std::vector<std::vector<Variant>> Rows,
                          std::vector<String> Fields = {L"x"});

    // Prepares; false with the error log when the run refused.
    bool Run();
    // Each prepared page as rows, built from the stored page objects.
    std::vector<PreparedPage> Pages();
    String Errors() const;
    // What the run noted and went on past.
    String Warnings() const;

    std::unique_ptr<TrpReport> report;

private:
    TComponent holder_{nullptr};
};
