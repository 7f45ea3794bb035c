// TField: one column of a data set as seen on the current record, and TFields,
// the ordered list of a data set's fields.
//
// A field holds no value itself: it reads and writes the record buffer its data
// set names for the current state (the current record, the record being edited,
// the record being filtered or calculated). Values are kept as Variants of the
// field's native type; Null (or Empty) is "no value".
//
// Texts: DisplayText is what a control shows (DisplayFormat, OnGetText); Text is
// what an editor edits (EditFormat, OnGetText with DisplayText false) and
// setting it parses the text back (OnSetText).
#pragma once

#include <vector>

#include "framework/data/data_types.h"
#include "framework/rtl/alignment.h"
#include "framework/rtl/component.h"
#include "framework/rtl/events.h"
#include "framework/rtl/variant.h"

class TDataSet;
class TField;
class TStream;

using TFieldNotifyEvent = TEvent<void(TField* Sender)>;
using TFieldGetTextEvent = TEvent<void(TField* Sender, String& Text, bool DisplayText)>;
using TFieldSetTextEvent = TEvent<void(TField* Sender, const String& Text)>;

class TField : public TComponent {
    QV_CLASS(TField, TComponent)
public:
    explicit TField(TComponent* AOwner);
    ~TField() override;

    // ---- identity ----
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* Value);
    const String& FieldName() const { return fieldName_; }
    void SetFieldName(const String& Value);
    TFieldKind FieldKind() const { return fieldKind_; }
    void SetFieldKind(TFieldKind Value);
    TFieldType DataType() const { return dataType_; }
    Integer Size() const { return size_; }
    void SetSize(Integer Value);
    // 1-based position among the data set's field definitions; 0 for fields not in the record.
    Integer FieldNo() const { return fieldNo_; }
    // Position in the data set's Fields list.
    Integer Index() const;
    void SetIndex(Integer Value);
    String Origin() const { return origin_; }
    void SetOrigin(const String& Value) { origin_ = Value; }
    bool Calculated() const { return fieldKind_ == fkCalculated; }
    virtual bool IsBlob() const { return false; }

    // ---- display settings (changes are announced as a layout change) ----
    // The label shown for the field; FieldName unless set.
    String DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const String& Value);
    String DisplayName() const { return DisplayLabel(); }
    // Characters a column shows; a size-based default unless set.
    Integer DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : DefaultDisplayWidth(); }
    bool IsDisplayWidthStored() const { return displayWidth_ > 0; }
    void SetDisplayWidth(Integer Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    String EditMask() const { return editMask_; }
    void SetEditMask(const String& Value);

    // ---- rules ----
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    // Post refuses a record whose required field has no value.
    bool Required() const { return required_; }
    void SetRequired(bool Value) { required_ = Value; }
    // Not read-only, of a data set that can be modified, and a kind that holds
    // values of its own (data, internal calc; lookup through its key fields).
    bool CanModify() const;
    // Whether an editor may accept the character (digits and signs for numbers).
    virtual bool IsValidChar(WideChar Ch) const;

    // ---- lookup fields (FieldKind fkLookup) ----
    // Value = LookupDataSet's LookupResultField on the record whose LookupKeyFields
    // equal this data set's KeyFields.
    bool Lookup() const { return fieldKind_ == fkLookup; }
    void SetLookup(bool Value) { SetFieldKind(Value ? fkLookup : fkData); }
    String KeyFields() const { return keyFields_; }
    void SetKeyFields(const String& Value) { keyFields_ = Value; }
    TDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TDataSet* Value);
    String LookupKeyFields() const { return lookupKeyFields_; }
    void SetLookupKeyFields(const String& Value) { lookupKeyFields_ = Value; }
    String LookupResultField() const { return lookupResultField_; }
    void SetLookupResultField(const String& Value) { lookupResultField_ = Value; }

    // ---- value ----
    bool IsNull() const;
    void Clear() { SetValue(Null); }
    // The value as a Variant of the native type, Null when none.
    Variant Value() const { return GetAsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    Variant AsVariant() const { return GetAsVariant(); }
    void SetAsVariant(const Variant& Value);
    // The value of the record as it was before the current edit.
    Variant OldValue() const;

    // Conversions: reading Null gives "", 0, False; a value that does not convert
    // raises EDatabaseError naming the field. Setting "" in a non-text field clears it.
    String AsString() const { return GetAsString(); }
    void SetAsString(const String& Value) { SetAsStringValue(Value); }
    String AsWideString() const { return GetAsString(); }
    void SetAsWideString(const String& Value) { SetAsStringValue(Value); }
    Integer AsInteger() const;
    void SetAsInteger(Integer Value) { SetAsVariant(Variant(Value)); }
    void SetAsLargeInt(Int64 Value) { SetAsVariant(Variant(static_cast<long long>(Value))); }
    double AsFloat() const;
    void SetAsFloat(double Value) { SetAsVariant(Variant(Value)); }
    ::Currency AsCurrency() const;
    void SetAsCurrency(::Currency Value) { SetAsVariant(Variant(Value)); }
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime Value) { SetAsVariant(Variant::FromDateTime(Value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool Value) { SetAsVariant(Variant(Value)); }

    // ---- texts ----
    String DisplayText() const;
    String Text() const;
    void SetText(const String& Value);

    // Asks the data set's controls to put the focus on this field's control.
    void FocusControl();

    // ---- events ----
    TFieldNotifyEvent OnChange() const { return onChange_; }
    void SetOnChange(TFieldNotifyEvent Value) { onChange_ = Value; }
    // Runs with the new value in place; raising refuses it and restores the old one.
    TFieldNotifyEvent OnValidate() const { return onValidate_; }
    void SetOnValidate(TFieldNotifyEvent Value) { onValidate_ = Value; }
    TFieldGetTextEvent OnGetText() const { return onGetText_; }
    void SetOnGetText(TFieldGetTextEvent Value) { onGetText_ = Value; }
    TFieldSetTextEvent OnSetText() const { return onSetText_; }
    void SetOnSetText(TFieldSetTextEvent Value) { onSetText_ = Value; }

    // Form streaming: a field is written under its data set.
    TComponent* GetParentComponent() override;
    bool HasParent() override { return true; }
    void SetParentComponent(TComponent* Value) override;

    // The raw stored value (Null when none) and storing one, as the data set does it.
    Variant GetData() const;
    void SetData(const Variant& Value);

protected:
    // Native conversions of each field class.
    virtual Variant GetAsVariant() const;
    virtual String GetAsString() const;
    virtual void SetAsStringValue(const String& Value);
    // The value in the field's native type; raises EDatabaseError when it does not convert
    // or is out of range. Null and Empty pass as Null.
    virtual Variant ConvertValue(const Variant& Value) const;
    // The text for a control (DisplayText true) or an editor (false) of a non-null value.
    virtual String FormatText(const Variant& Value, bool DisplayText) const;
    virtual Integer DefaultDisplayWidth() const { return size_ > 0 ? size_ : 10; }
    void SetDataType(TFieldType Value) { dataType_ = Value; }
    [[noreturn]] void ConversionError(const String& TypeName) const;
    [[noreturn]] void InvalidValue(const String& Text) const;
    // Tells the data set's controls that a display property changed.
    void PropertyChanged(bool LayoutAffected);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TDataSet;
    friend class TFields;

    TDataSet* dataSet_ = nullptr;
    String fieldName_;
    TFieldKind fieldKind_ = fkData;
    TFieldType dataType_ = ftUnknown;
    Integer size_ = 0;
    Integer fieldNo_ = 0;
    Integer slot_ = -1;  // index in the record buffer while the data set is open
    String origin_;
    String displayLabel_;
    Integer displayWidth_ = 0;
    TAlignment alignment_ = taLeftJustify;
    bool visible_ = true;
    String editMask_;
    bool readOnly_ = false;
    bool required_ = false;
    String keyFields_;
    TDataSet* lookupDataSet_ = nullptr;
    String lookupKeyFields_;
    String lookupResultField_;
    TFieldNotifyEvent onChange_;
    TFieldNotifyEvent onValidate_;
    TFieldGetTextEvent onGetText_;
    TFieldSetTextEvent onSetText_;
};

using TFieldClass = TClassOf<TField, TComponent*>;

// The fields of a data set in order. It does not own them: default fields are
// owned by the data set, persistent fields by their form.
class TFields : public TObject {
    QV_CLASS(TFields, TObject)
public:
    explicit TFields(TDataSet* ADataSet) : dataSet_(ADataSet) {}

    TDataSet* DataSet() const { return dataSet_; }
    Integer Count() const { return static_cast<Integer>(list_.size()); }
    TField* Fields(Integer Index) const;  // EListError out of range
    TField* operator[](Integer Index) const { return Fields(Index); }
    TField* FindField(const String& FieldName) const;  // case ignored; nullptr when none
    // EDatabaseError "Field 'X' not found" naming the data set when none.
    TField* FieldByName(const String& FieldName) const;
    Integer IndexOf(TField* Field) const;
    void Add(TField* Field);
    void Remove(TField* Field);
    void Clear() { list_.clear(); }
    void GetFieldNames(std::vector<String>& Names) const;

private:
    friend class TField;
    friend class TDataSet;
    TDataSet* dataSet_;
    std::vector<TField*> list_;
};
