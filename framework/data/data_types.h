// The types every part of the data-set layer shares: data set states, field
// types and kinds, data events, search and filter options, bookmarks and the
// database error.
#pragma once

#include "framework/rtl/exceptions.h"
#include "framework/rtl/sets.h"
#include "framework/rtl/type_info.h"

class TComponent;

// What a data set is doing; fields read and write the record buffer the state names.
QV_ENUM(TDataSetState,
        dsInactive,    // closed
        dsBrowse,      // open, on a record (or on none when empty)
        dsEdit,        // changing the current record
        dsInsert,      // filling a new record
        dsSetKey,      // entering search keys
        dsCalcFields,  // OnCalcFields is filling the calculated fields
        dsFilter,      // OnFilterRecord / the filter text is testing a record
        dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)

// Field data types; the ordinal (0 to 37) is a stable key.
QV_ENUM(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
        ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
        ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
        ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd)

// Where a field's value comes from: the record (data), OnCalcFields (calculated),
// another data set (lookup), the record but computed (internal calc), or a
// summary over all records (aggregate).
QV_ENUM(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)

// Notifications a data set sends through its data sources to their links. The
// ordinals are fixed: deDisabledStateChange is 14. EnableControls sends it with
// Info 0 right before the deDataSetChange that stands for a layout change made
// while controls were disabled.
enum TDataEvent {
    deFieldChange,      // Info: the TField* whose value changed
    deRecordChange,     // the current record changed as a whole (Info: TField* or 0)
    deDataSetChange,    // records changed or the cursor was repositioned
    deDataSetScroll,    // the cursor moved (Info: distance the buffer window moved)
    deLayoutChange,     // field list or field display properties changed
    deUpdateRecord,     // controls are to write their pending edits into the fields
    deUpdateState,      // State changed (or Active)
    deCheckBrowseMode,  // about to leave the record: controls finish their edits
    dePropertyChange,
    deFieldListChange,
    deFocusControl,  // Info: TField** of the field whose control should take the focus
    deParentScroll,
    deConnectChange,
    deReconcileError,
    deDisabledStateChange,
};

QV_ENUM(TLocateOption, loCaseInsensitive, loPartialKey)
QV_SET(TLocateOptions, TLocateOption)

QV_ENUM(TFilterOption, foCaseInsensitive, foNoPartialCompare)
QV_SET(TFilterOptions, TFilterOption)

// What OnPostError / OnDeleteError / OnEditError decide: raise the error, abort
// silently, or try the operation again.
QV_ENUM(TDataAction, daFail, daAbort, daRetry)

// A bookmark names one record of a data set for as long as the record exists.
// It is an opaque text; an empty one is no bookmark.
using TBookmarkStr = String;
using TBookmark = String;

// Errors of data sets and fields. Messages name the field or data set concerned.
QV_DECLARE_EXCEPTION(EDatabaseError, Exception);

// Raises EDatabaseError; with a named component the message starts "Name: ".
[[noreturn]] void DatabaseError(const String& Message, TComponent* Component = nullptr);

// The next name of a ";"-separated field list from 1-based Pos, trimmed; Pos
// moves past the ";" (beyond the end when none is left).
String ExtractFieldName(const String& Fields, Integer& Pos);
