// TPersistent: objects that can be assigned to one another and take part in
// streaming; TInterfacedPersistent: the base of persistent objects that give out
// interfaces.
#pragma once

#include "framework/rtl/class_builder.h"
#include "framework/rtl/object.h"

class TFiler;

class TPersistent : public TObject {
    QV_CLASS(TPersistent, TObject)
public:
    TPersistent() = default;

    // Copies Source into this object. The base asks Source->AssignTo(this); classes
    // that can take values from other classes override it and call the inherited
    // one for the rest. Raises EConvertError "Cannot assign a TX to a TY" ("nil" for
    // a null source) when neither side knows the other.
    virtual void Assign(TPersistent* Source);
    // The path of this object in its owner's tree, as form files and designers name
    // it: "Form1.Button1", "Form1.Grid.Columns[2]".
    virtual String GetNamePath();

protected:
    virtual void AssignTo(TPersistent* Dest);
    // Properties the object streams besides its published ones (TFiler::DefineProperty).
    virtual void DefineProperties(TFiler* Filer);
    // The object this one belongs to in the streaming tree (nullptr: none).
    virtual TPersistent* GetOwner();

    friend class TFiler;
    friend class TReader;
    friend class TWriter;
    friend class TCollection;
    friend class TCollectionItem;

private:
    [[noreturn]] void AssignError(TPersistent* Source);
};

// A persistent object that gives out interfaces (through its bases or
// QueryInterface). Lifetime is by owner or `delete`; interfaces carry no count.
class TInterfacedPersistent : public TPersistent {
    QV_CLASS(TInterfacedPersistent, TPersistent)
public:
    TInterfacedPersistent() = default;
};
