/*
 * Builds a report in memory, runs it, and flattens its prepared pages into rows a test can
 * compare. A page must exist before its bands and a band before its memos, since widths come from
 * the parent. Data sets hang on the builder's own holder and are also entered in the report. Run
 * clears the logs and the old pages first, so Pages, Errors and Warnings tell about the last run.
 */
#include "tests/report/engine_fixture.h"

#include <algorithm>
#include <cmath>

#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TRowsDataSet) {}

TRowsDataSet::TRowsDataSet(TComponent* AOwner) : TrpUserDataSet(AOwner) {}

void TRowsDataSet::SetRows(const std::vector<String>& FieldNames, std::vector<std::vector<Variant>> Rows) {
    TStringList names;
    for (const String& name : FieldNames) names.Add(name);
    SetFields(&names);
    rows_ = std::move(Rows);
    // The range ends after as many records as there are rows, so an empty set has none to walk.
    SetRangeEnd(reCount);
    SetRangeEndCount(static_cast<Integer>(rows_.size()));
}

Variant TRowsDataSet::Value(const String& FieldName) {
    const Integer field = Fields()->IndexOf(FieldName);
    // The empty check must come before the next lookup: size() - 1 on an empty vector wraps around
    // to a huge index.
    if (field < 0 || RecNo < 0 || rows_.empty()) return Null;
    // Past the end a cursor stays on the last record.
    const auto& row = rows_[std::min<size_t>(static_cast<size_t>(RecNo), rows_.size() - 1)];
    // A row shorter than the field list reads as Null in its missing columns.
    return field < static_cast<Integer>(row.size()) ? row[field] : Variant(Null);
}

String TRowsDataSet::DisplayText(const String& FieldName) {
    const Variant value = Value(FieldName);
    return value.IsNull() ? String() : value.AsString();
}

void PrintTo(const PreparedRow& Row, std::ostream* Out) {
    *Out << "{" << ToUtf8(Row.Object) << ", \"" << ToUtf8(Row.Text) << "\", " << Row.Top << ", " << Row.Height << "}";
}

ReportBuilder::ReportBuilder() : report(std::make_unique<TrpReport>(nullptr)) {
    report->EngineOptions()->SetNewSilentMode(simSilent);
}

// Members go in reverse order, which would free holder_ and its data sets before the report that
// refers to them. Resetting here lets the report go first.
ReportBuilder::~ReportBuilder() { report.reset(); }

TrpReportPage* ReportBuilder::AddPage(Extended PaperHeight, const wchar_t* Name) {
    auto* page = new TrpReportPage(report.get());
    page->SetName(Name ? String(Name) : L"Page" + IntToStr(report->PageCount()));
    page->SetPaperWidth(210);
    page->SetPaperHeight(PaperHeight);
    page->SetLeftMargin(0);
    page->SetRightMargin(0);
    page->SetTopMargin(0);
    page->SetBottomMargin(0);
    return page;
}

TrpMemoView* ReportBuilder::AddMemo(TrpComponent* Band, const wchar_t* Name, const String& Text, Extended Top,
                                    Extended Height, Extended Left, Extended Width) {
    auto* memo = new TrpMemoView(Band);
    memo->SetName(Name);
    // With no Width the memo takes what is left of the band: Left 100 on a 794 pixel band gives
    // 694.
    memo->SetBounds(Left, Top, Width > 0 ? Width : Band->Width() - Left, Height);
    memo->SetText(Text);
    return memo;
}

TRowsDataSet* ReportBuilder::AddData(const wchar_t* Name, std::vector<std::vector<Variant>> Rows,
                                     std::vector<String> Fields) {
    auto* data = new TRowsDataSet(&holder_);
    data->SetName(Name);
    data->SetRows(Fields, std::move(Rows));
    static_cast<TrpDataSetItem*>(report->Datasets()->Add())->SetDataSet(data);
    return data;
}

bool ReportBuilder::Run() {
    report->ErrorLog()->Clear();
    report->WarningLog()->Clear();
    report->PreviewPages()->Clear();
    if (!report->SetUpScript()) return false;
    return report->Engine()->Run();
}

std::vector<PreparedPage> ReportBuilder::Pages() {
    std::vector<PreparedPage> pages;
    TrpCustomPreviewPages* prepared = report->PreviewPages();
    for (Integer i = 0; i < prepared->PageCount(); ++i) {
        PreparedPage rows;
        TrpReportPage* page = prepared->PageObject(i);
        if (!page) continue;
        for (TrpComponent* object : page->AllObjects()) {
            if (object->IsPage()) continue;
            auto* memo = dynamic_cast<TrpCustomMemoView*>(object);
            // Line breaks at the end are cut, so "CH1\r\n" reads as "CH1"; breaks inside the text
            // stay.
            String text = memo ? memo->Text() : String();
            while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
            rows.push_back({object->Name(), text, static_cast<Integer>(std::lround(object->Top())),
                            static_cast<Integer>(std::lround(object->Height()))});
        }
        pages.push_back(std::move(rows));
    }
    return pages;
}

String ReportBuilder::Errors() const { return report->ErrorLog()->Text(); }

String ReportBuilder::Warnings() const { return report->WarningLog()->Text(); }
