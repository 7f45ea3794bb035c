// The data controller's message texts.
#pragma once

#include "framework/rtl/resource_strings.h"

// Supplies the wording for failed stream access, duplicate items, indexes outside their range and
// a missing key field, detail filter controller or grid mode; the texts have no placeholders, so a
// message cannot carry the offending index.
QV_RESOURCE_STRING(sqxDataReadError, L"Stream read error");
QV_RESOURCE_STRING(sqxDataWriteError, L"Stream write error");
QV_RESOURCE_STRING(sqxDataItemExistsError, L"Item already exists");
QV_RESOURCE_STRING(sqxDataRecordIndexError, L"RecordIndex out of range");
QV_RESOURCE_STRING(sqxDataItemIndexError, L"ItemIndex out of range");
QV_RESOURCE_STRING(sqxDataRowIndexError, L"RowIndex out of range");
QV_RESOURCE_STRING(sqxDataDetailFilterControllerNotFound, L"DetailFilterController not found");
QV_RESOURCE_STRING(sqxDataControllerNotInGridMode, L"DataController not in GridMode");
QV_RESOURCE_STRING(sqxDataKeyFieldNotFound, L"Key Field not found");
