// What a data change was, and the objects the control is told of a change with.
#pragma once

#include "framework/rtl/object.h"
#include "framework/rtl/type_info.h"

QV_ENUM(TqxDataChangeKind, dckValue, dckRecord, dckRecordsAdded, dckRecordsDeleted, dckTotal)

// Handed to the control (OnUpdateControl) and freed afterwards.
class TqxUpdateControlInfo : public TObject {
    QV_CLASS(TqxUpdateControlInfo, TObject)
public:
    TqxUpdateControlInfo() = default;
};

class TqxDataChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxDataChangedInfo, TqxUpdateControlInfo)
public:
    TqxDataChangedInfo(TqxDataChangeKind AKind, Integer AItemIndex, Integer ARecordIndex)
        : Kind(AKind), ItemIndex(AItemIndex), RecordIndex(ARecordIndex) {}
    TqxDataChangeKind Kind;
    Integer ItemIndex;
    Integer RecordIndex;
};

class TqxLayoutChangedInfo : public TqxUpdateControlInfo {
    QV_CLASS(TqxLayoutChangedInfo, TqxUpdateControlInfo)
public:
    TqxLayoutChangedInfo() = default;
};
