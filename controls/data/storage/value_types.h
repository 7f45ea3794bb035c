// Value types: how one kind of value sits in a fixed-size cell of a record
// buffer, converts to and from a variant, compares, reads as text and streams.
// A value type class is its own immutable singleton (class_builder.h Singleton);
// a TqxValueTypeClass leads to it:
//     const TqxValueType* type = TqxIntegerValueType::Type();
//     Variant v = type->CellToVariant(cell);
// Cells are not aligned: every read and write goes through memcpy. String,
// wide string, variant and object cells, and text cells, hold a pointer.
#pragma once

#include <cstddef>

#include "framework/rtl/object.h"
#include "framework/rtl/variant.h"

class TStream;

using TqxCell = std::byte;

class TqxValueType : public TObject {
    QV_CLASS(TqxValueType, TObject)
public:
    TqxValueType() = default;

    // CompareData of the cells' data (CellDataPointer of each).
    virtual Integer CompareCells(const TqxCell* ACell1, const TqxCell* ACell2) const;
    // Frees what the cell refers to (reference types); the cell is left as it is.
    virtual void ReleaseCell(TqxCell* ACell) const;
    void ReleaseTextCell(TqxCell* ATextCell) const;
    virtual Integer ValueSize() const { return 0; }
    virtual Variant CellToVariant(const TqxCell* ACell) const;
    // VarToStr of the value; empty when the conversion fails.
    virtual String DefaultCellText(const TqxCell* ACell) const;
    String TextCellToString(const TqxCell* ATextCell) const;
    virtual void LoadCell(TqxCell* ACell, TStream* AStream) const;
    void LoadTextCell(TqxCell* ATextCell, TStream* AStream) const;
    // Converts the value to the type (EVariantError when it cannot).
    virtual void VariantToCell(TqxCell* ACell, const Variant& AValue) const;
    void StringToTextCell(TqxCell* ATextCell, const String& AText) const;
    virtual void SaveCell(const TqxCell* ACell, TStream* AStream) const;
    void SaveTextCell(const TqxCell* ATextCell, TStream* AStream) const;
    // The class name less a leading "Tqx" and the first "ValueType": "DateTime".
    String TypeCaption() const;
    // Compares data as CellDataPointer gives it: -1, 0 or 1.
    virtual Integer CompareData(const void* AData1, const void* AData2) const;
    virtual Variant DataToVariant(const void* AData) const;
    virtual TVarType VariantKind() const { return varVariant; }
    // True for Null and for variant-kind types; otherwise converts AValue in place
    // to the type's variant kind and answers whether that worked.
    bool CanHoldValue(Variant& AValue) const;
    virtual bool IsTextType() const { return false; }
    // Where the value's data is: the cell, or the heap object of a reference type.
    virtual const void* CellDataPointer(const TqxCell* ACell) const { return ACell; }
};

using TqxValueTypeClass = TClassOf<TqxValueType>;

// The value type's operations reached from its class.
inline const TqxValueType* ValueTypeOf(TqxValueTypeClass AClass) { return AClass.ClassOps(); }

// Size of a reference held in a cell (a heap string, variant or object).
constexpr Integer kqxReferenceCellSize = static_cast<Integer>(sizeof(void*));

// A value kept in the cell itself as a T that reads out as a variant of kind
// Kind: what every such type does alike (value_types.cpp gives each
// instantiation its stream and variant forms).
template <class T, TVarType Kind>
class TqxInCellValueType : public TqxValueType {
public:
    Integer ValueSize() const override { return static_cast<Integer>(sizeof(T)); }
    Variant CellToVariant(const TqxCell* ACell) const override { return DataToVariant(ACell); }
    void LoadCell(TqxCell* ACell, TStream* AStream) const override;
    void VariantToCell(TqxCell* ACell, const Variant& AValue) const override;
    void SaveCell(const TqxCell* ACell, TStream* AStream) const override;
    Integer CompareData(const void* AData1, const void* AData2) const override;
    Variant DataToVariant(const void* AData) const override;
    TVarType VariantKind() const override { return Kind; }
};

// A value kept on the heap as a T, the cell holding the pointer (nil: none).
template <class T>
class TqxReferenceValueType : public TqxValueType {
public:
    void ReleaseCell(TqxCell* ACell) const override;
    Integer ValueSize() const override { return kqxReferenceCellSize; }
    Variant CellToVariant(const TqxCell* ACell) const override { return DataToVariant(CellDataPointer(ACell)); }
    const void* CellDataPointer(const TqxCell* ACell) const override;
};

// A value type class: its descriptor names Parent; its code comes from Base
// (Parent unless given).
#define QV_VALUE_TYPE_ON(Name, Parent, ...) \
    class Name : public __VA_ARGS__ {       \
        QV_CLASS(Name, Parent)              \
    public:                                 \
        Name() = default;                   \
        static const Name* Type() { return static_cast<const Name*>(StaticClass()->ClassOps()); }
#define QV_VALUE_TYPE(Name, Parent) QV_VALUE_TYPE_ON(Name, Parent, Parent)

// varString; a pointer to a heap String (nil: none).
QV_VALUE_TYPE_ON(TqxStringValueType, TqxValueType, TqxReferenceValueType<String>)
void LoadCell(TqxCell* ACell, TStream* AStream) const override;
void VariantToCell(TqxCell* ACell, const Variant& AValue) const override;
void SaveCell(const TqxCell* ACell, TStream* AStream) const override;
Integer CompareData(const void* AData1, const void* AData2) const override;
Variant DataToVariant(const void* AData) const override;
TVarType VariantKind() const override { return varString; }
bool IsTextType() const override { return true; }
}
;

// varOleStr; streamed as a wide string.
QV_VALUE_TYPE(TqxWideStringValueType, TqxStringValueType)
void LoadCell(TqxCell* ACell, TStream* AStream) const override;
void SaveCell(const TqxCell* ACell, TStream* AStream) const override;
Variant DataToVariant(const void* AData) const override;
TVarType VariantKind() const override { return varOleStr; }
}
;

QV_VALUE_TYPE_ON(TqxSmallintValueType, TqxValueType, TqxInCellValueType<SmallInt, varSmallint>)
}
;

QV_VALUE_TYPE_ON(TqxIntegerValueType, TqxValueType, TqxInCellValueType<Integer, varInteger>)
}
;

QV_VALUE_TYPE_ON(TqxWordValueType, TqxValueType, TqxInCellValueType<Word, varWord>)
}
;

// One byte; "True" or "False" as text.
QV_VALUE_TYPE_ON(TqxBooleanValueType, TqxValueType, TqxInCellValueType<Byte, varBoolean>)
String DefaultCellText(const TqxCell* ACell) const override;
Integer CompareData(const void* AData1, const void* AData2) const override;
}
;

// A double; streamed as a 10-byte extended.
QV_VALUE_TYPE_ON(TqxFloatValueType, TqxValueType, TqxInCellValueType<double, varDouble>)
}
;

// The amount times 10000 as a signed 64-bit integer.
QV_VALUE_TYPE_ON(TqxCurrencyValueType, TqxValueType, TqxInCellValueType<Int64, varCurrency>)
}
;

// A date-time double; the text falls back to DateTimeToStr.
QV_VALUE_TYPE_ON(TqxDateTimeValueType, TqxValueType, TqxInCellValueType<double, varDate>)
String DefaultCellText(const TqxCell* ACell) const override;
}
;

QV_VALUE_TYPE_ON(TqxLargeIntValueType, TqxValueType, TqxInCellValueType<Int64, varInt64>)
}
;

// An exact decimal in 34 bytes: precision (digit count), sign (0x80) and decimal
// places, 32 bytes of digits two to a byte, high nibble first. The variant layer
// has no decimal kind: a value reads out as a double.
QV_VALUE_TYPE(TqxFMTBcdValueType, TqxValueType)
Integer ValueSize() const override { return 34; }
Variant CellToVariant(const TqxCell* ACell) const override;
String DefaultCellText(const TqxCell* ACell) const override;
void VariantToCell(TqxCell* ACell, const Variant& AValue) const override;
Integer CompareData(const void* AData1, const void* AData2) const override;
Variant DataToVariant(const void* AData) const override;
TVarType VariantKind() const override { return varDouble; }
}
;

// Year (signed 16-bit), month, day, hour, minute, second (unsigned 16-bit) and
// milliseconds (unsigned 32-bit); reads out as a date.
QV_VALUE_TYPE(TqxSQLTimeStampValueType, TqxValueType)
Integer ValueSize() const override { return 16; }
Variant CellToVariant(const TqxCell* ACell) const override;
void VariantToCell(TqxCell* ACell, const Variant& AValue) const override;
Integer CompareData(const void* AData1, const void* AData2) const override;
Variant DataToVariant(const void* AData) const override;
TVarType VariantKind() const override { return varDate; }
}
;

// A pointer to a heap Variant.
QV_VALUE_TYPE_ON(TqxVariantValueType, TqxValueType, TqxReferenceValueType<Variant>)
void VariantToCell(TqxCell* ACell, const Variant& AValue) const override;
Integer CompareData(const void* AData1, const void* AData2) const override;
Variant DataToVariant(const void* AData) const override;
}
;

// An owned object: the cell holds the pointer, the variant its address as a
// 64-bit integer; releasing the cell frees the object. Not streamed.
QV_VALUE_TYPE(TqxObjectValueType, TqxIntegerValueType)
void ReleaseCell(TqxCell* ACell) const override;
Integer ValueSize() const override { return kqxReferenceCellSize; }
Variant CellToVariant(const TqxCell* ACell) const override;
void LoadCell(TqxCell* ACell, TStream* AStream) const override;
void VariantToCell(TqxCell* ACell, const Variant& AValue) const override;
void SaveCell(const TqxCell* ACell, TStream* AStream) const override;
Integer CompareData(const void* AData1, const void* AData2) const override;
Variant DataToVariant(const void* AData) const override;
TVarType VariantKind() const override { return varInt64; }
}
;

#undef QV_VALUE_TYPE
#undef QV_VALUE_TYPE_ON

// The process-wide list of value type classes (the storage unit fills it at
// start-up in the order String ... Object).
class TqxValueTypeClassList : public TObject {
    QV_CLASS(TqxValueTypeClassList, TObject)
public:
    TqxValueTypeClassList() = default;
    void RegisterValueType(TqxValueTypeClass AClass);
    void UnregisterValueType(TqxValueTypeClass AClass);
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TqxValueTypeClass Items(Integer AIndex) const;  // EListError out of range

private:
    std::vector<TqxValueTypeClass> items_;
};

// Created on first call; freed by the storage unit's stop.
TqxValueTypeClassList* ValueTypeRegistry();
