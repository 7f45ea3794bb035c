// Channel rows made up from the record number, as report data: the four fields
// the report benchmarks print, and a zone for grouping; and the silent report
// page those benchmarks lay their bands on. Shared by the report benchmarks.
#pragma once

#include "framework/rtl/strings.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"

namespace bench {

inline const wchar_t* const kChannelFields[4] = {L"Name", L"Frequency", L"Power", L"Remark"};

class TChannelData : public TrpUserDataSet {
public:
    TChannelData(TComponent* AOwner, int Records) : TrpUserDataSet(AOwner) {
        SetRangeEnd(reCount);
        SetRangeEndCount(Records);
    }
    Variant Value(const String& FieldName) override {
        if (FieldName == L"Name") return String(L"Channel ") + IntToStr(RecNo + 1);
        if (FieldName == L"Frequency") return 400.0 + RecNo * 0.0125;
        if (FieldName == L"Power") return String(RecNo % 2 ? L"High" : L"Low");
        if (FieldName == L"Remark") return String(L"Zone ") + IntToStr(RecNo / 10) + L", scan list A";
        if (FieldName == L"Zone") return RecNo / 10;
        return Null;
    }
};

// Makes Report silent over Data and gives it its first page, Letter size.
inline TrpReportPage* NewSilentReportPage(TrpReport& Report, TrpDataSet* Data) {
    Report.EngineOptions()->SetNewSilentMode(simSilent);
    static_cast<TrpDataSetItem*>(Report.Datasets()->Add())->SetDataSet(Data);
    auto* page = new TrpReportPage(&Report);
    page->SetName(L"Page1");
    page->SetPaperSize(9);
    return page;
}

}  // namespace bench
