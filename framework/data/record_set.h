// TADODataSet: the in-memory record set the application fills and hands to the
// report. It has no connection: its records are those appended to it, its
// columns its stored field definitions. CreateDataSet opens it empty.
#pragma once

#include "framework/data/data_set.h"

QV_ENUM(TCursorType, ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic)
QV_ENUM(TADOLockType, ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic)

class TADODataSet : public TDataSet {
    QV_CLASS(TADODataSet, TDataSet)
public:
    explicit TADODataSet(TComponent* AOwner);

    TCursorType CursorType() const { return cursorType_; }
    void SetCursorType(TCursorType Value);
    TADOLockType LockType() const { return lockType_; }
    void SetLockType(TADOLockType Value);
    // Kept with the form; a record set without connection runs no command.
    String CommandText() const { return commandText_; }
    void SetCommandText(const String& Value) { commandText_ = Value; }

    // Opens with no records, the columns taken from FieldDefs (or from the
    // persistent fields when there are no definitions). EDatabaseError when
    // neither exists.
    void CreateDataSet();

    bool CanModify() const override { return lockType_ != ltReadOnly; }
    bool IsUniDirectional() const override { return cursorType_ == ctOpenForwardOnly; }

protected:
    void OpenCursor() override;

private:
    TCursorType cursorType_ = ctStatic;
    TADOLockType lockType_ = ltBatchOptimistic;
    String commandText_;
};
