// Channel rows made up from the record number, as report data: the four fields
// the report benchmarks print, and a zone for grouping. Shared by those benchmarks.
#pragma once

#include "framework/rtl/strings.h"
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

}  // namespace bench
