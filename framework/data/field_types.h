// The field classes of each data type. Stored values:
//   string fields         varString (the whole text; Size is the declared width)
//   integer fields        varInteger (largeint: varInt64), checked against MinValue/MaxValue
//   float fields          varDouble; BCD varCurrency; FMT BCD varDouble
//   date and time fields  varDate
//   Boolean               varBoolean
//   blob fields           varString, one byte per character; memo: the text
#pragma once

#include "framework/data/field.h"

class TStringField : public TField {
    QV_CLASS(TStringField, TField)
public:
    explicit TStringField(TComponent* AOwner);

protected:
    Variant ConvertValue(const Variant& Value) const override;
    void SetAsStringValue(const String& Value) override;
};

class TWideStringField : public TStringField {
    QV_CLASS(TWideStringField, TStringField)
public:
    explicit TWideStringField(TComponent* AOwner);
};

// Numbers: right-aligned, with display and edit patterns (FormatFloat).
class TNumericField : public TField {
    QV_CLASS(TNumericField, TField)
public:
    explicit TNumericField(TComponent* AOwner);

    String DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const String& Value);
    String EditFormat() const { return editFormat_; }
    void SetEditFormat(const String& Value);
    bool IsValidChar(WideChar Ch) const override;

protected:
    // The pattern for the text: DisplayFormat for display; EditFormat for editing.
    String PatternFor(bool DisplayText) const { return DisplayText ? displayFormat_ : editFormat_; }
    // Shared by the integer fields. The integer a value holds; false for no value
    // (null, empty or blank text). Text that is no integer and values that cannot
    // be one raise, naming the field and TypeName.
    bool ReadInteger(const Variant& Value, const wchar_t* TypeName, Int64& Result) const;
    // An integer's text by the display or edit pattern, else plain.
    String IntegerText(const Variant& Value, bool DisplayText) const;
    static bool IsIntegerChar(WideChar Ch);

private:
    String displayFormat_;
    String editFormat_;
};

class TIntegerField : public TNumericField {
    QV_CLASS(TIntegerField, TNumericField)
public:
    explicit TIntegerField(TComponent* AOwner);

    // Both 0: no range beyond the type's own.
    Integer MinValue() const { return minValue_; }
    void SetMinValue(Integer Value) { minValue_ = Value; }
    Integer MaxValue() const { return maxValue_; }
    void SetMaxValue(Integer Value) { maxValue_ = Value; }
    bool IsValidChar(WideChar Ch) const override;

protected:
    Variant ConvertValue(const Variant& Value) const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;
    // The range of the storage type.
    virtual Int64 TypeMin() const { return INT32_MIN; }
    virtual Int64 TypeMax() const { return INT32_MAX; }

private:
    Integer minValue_ = 0;
    Integer maxValue_ = 0;
};

class TSmallintField : public TIntegerField {
    QV_CLASS(TSmallintField, TIntegerField)
public:
    explicit TSmallintField(TComponent* AOwner);

protected:
    Int64 TypeMin() const override { return -32768; }
    Int64 TypeMax() const override { return 32767; }
};

class TWordField : public TIntegerField {
    QV_CLASS(TWordField, TIntegerField)
public:
    explicit TWordField(TComponent* AOwner);

protected:
    Int64 TypeMin() const override { return 0; }
    Int64 TypeMax() const override { return 65535; }
};

// An integer the data set numbers itself: each new record gets the next number when posted.
class TAutoIncField : public TIntegerField {
    QV_CLASS(TAutoIncField, TIntegerField)
public:
    explicit TAutoIncField(TComponent* AOwner);
};

class TLargeintField : public TNumericField {
    QV_CLASS(TLargeintField, TNumericField)
public:
    explicit TLargeintField(TComponent* AOwner);

    Int64 MinValue() const { return minValue_; }
    void SetMinValue(Int64 Value) { minValue_ = Value; }
    Int64 MaxValue() const { return maxValue_; }
    void SetMaxValue(Int64 Value) { maxValue_ = Value; }
    bool IsValidChar(WideChar Ch) const override;

protected:
    Variant ConvertValue(const Variant& Value) const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;
    Integer DefaultDisplayWidth() const override { return 15; }

private:
    Int64 minValue_ = 0;
    Int64 maxValue_ = 0;
};

// Floating-point numbers. `currency` shows amounts in the currency layout when
// no DisplayFormat is set.
class TFloatField : public TNumericField {
    QV_CLASS(TFloatField, TNumericField)
public:
    explicit TFloatField(TComponent* AOwner);

    bool currency() const { return currency_; }
    void SetCurrency(bool Value);
    // Significant digits of the general layout (2 to 15).
    Integer Precision() const { return precision_; }
    void SetPrecision(Integer Value);
    double MinValue() const { return minValue_; }
    void SetMinValue(double Value) { minValue_ = Value; }
    double MaxValue() const { return maxValue_; }
    void SetMaxValue(double Value) { maxValue_ = Value; }

protected:
    Variant ConvertValue(const Variant& Value) const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;

private:
    bool currency_ = false;
    Integer precision_ = 15;
    double minValue_ = 0;
    double maxValue_ = 0;
};

class TCurrencyField : public TFloatField {
    QV_CLASS(TCurrencyField, TFloatField)
public:
    explicit TCurrencyField(TComponent* AOwner);
};

// Exact amounts with four decimals.
class TBCDField : public TNumericField {
    QV_CLASS(TBCDField, TNumericField)
public:
    explicit TBCDField(TComponent* AOwner);

    bool currency() const { return currency_; }
    void SetCurrency(bool Value);
    Integer Precision() const { return precision_; }
    void SetPrecision(Integer Value) { precision_ = Value; }
    ::Currency MinValue() const { return minValue_; }
    void SetMinValue(::Currency Value) { minValue_ = Value; }
    ::Currency MaxValue() const { return maxValue_; }
    void SetMaxValue(::Currency Value) { maxValue_ = Value; }

protected:
    Variant ConvertValue(const Variant& Value) const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;

private:
    bool currency_ = false;
    Integer precision_ = 0;
    ::Currency minValue_;
    ::Currency maxValue_;
};

// Decimal numbers of more digits than BCD keeps; held as doubles.
class TFMTBCDField : public TNumericField {
    QV_CLASS(TFMTBCDField, TNumericField)
public:
    explicit TFMTBCDField(TComponent* AOwner);

    bool currency() const { return currency_; }
    void SetCurrency(bool Value);
    Integer Precision() const { return precision_; }
    void SetPrecision(Integer Value) { precision_ = Value; }

protected:
    Variant ConvertValue(const Variant& Value) const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;

private:
    bool currency_ = false;
    Integer precision_ = 15;
};

// "True;False" by default: the texts shown for true and false, and accepted back.
class TBooleanField : public TField {
    QV_CLASS(TBooleanField, TField)
public:
    explicit TBooleanField(TComponent* AOwner);

    String DisplayValues() const { return displayValues_; }
    // EDatabaseError for a text without two parts or with an empty true part.
    void SetDisplayValues(const String& Value);

protected:
    Variant ConvertValue(const Variant& Value) const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    Integer DefaultDisplayWidth() const override;

private:
    String displayValues_ = L"True;False";
    String trueText_ = L"True";
    String falseText_ = L"False";
};

// Dates and times. Display: DisplayFormat (FormatDateTime) or the short date
// and long time of the locale; editing and parsing use the locale's formats.
class TDateTimeField : public TField {
    QV_CLASS(TDateTimeField, TField)
public:
    explicit TDateTimeField(TComponent* AOwner);

    String DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const String& Value);

protected:
    Variant ConvertValue(const Variant& Value) const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;
    String GetAsString() const override;
    void SetAsStringValue(const String& Value) override;
    Integer DefaultDisplayWidth() const override { return 20; }
    // The text of a value without DisplayFormat, and the reading of a text.
    virtual String PlainText(TDateTime Value) const;
    virtual TDateTime ParseText(const String& Text) const;

private:
    String displayFormat_;
};

class TDateField : public TDateTimeField {
    QV_CLASS(TDateField, TDateTimeField)
public:
    explicit TDateField(TComponent* AOwner);

protected:
    Integer DefaultDisplayWidth() const override { return 10; }
    String PlainText(TDateTime Value) const override;
    TDateTime ParseText(const String& Text) const override;
};

class TTimeField : public TDateTimeField {
    QV_CLASS(TTimeField, TDateTimeField)
public:
    explicit TTimeField(TComponent* AOwner);

protected:
    Integer DefaultDisplayWidth() const override { return 10; }
    String PlainText(TDateTime Value) const override;
    TDateTime ParseText(const String& Text) const override;
};

// Time stamps: a date and a time, shown like TDateTimeField.
class TSQLTimeStampField : public TDateTimeField {
    QV_CLASS(TSQLTimeStampField, TDateTimeField)
public:
    explicit TSQLTimeStampField(TComponent* AOwner);
};

// Binary data; the text of a blob is "(BLOB)", of a graphic "(GRAPHIC)".
class TBlobField : public TField {
    QV_CLASS(TBlobField, TField)
public:
    explicit TBlobField(TComponent* AOwner);

    bool IsBlob() const override { return true; }
    TFieldType BlobType() const { return DataType(); }
    Integer BlobSize() const;
    // The bytes (memo: the text as UTF-8 with a byte-order mark) from the stream's position.
    virtual void SaveToStream(TStream* Stream) const;
    virtual void LoadFromStream(TStream* Stream);
    void SaveToFile(const String& FileName) const;
    void LoadFromFile(const String& FileName);

protected:
    Variant ConvertValue(const Variant& Value) const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;
};

class TMemoField : public TBlobField {
    QV_CLASS(TMemoField, TBlobField)
public:
    explicit TMemoField(TComponent* AOwner);

    void SaveToStream(TStream* Stream) const override;
    void LoadFromStream(TStream* Stream) override;

protected:
    String FormatText(const Variant& Value, bool DisplayText) const override;
    String GetAsString() const override;
};

class TGraphicField : public TBlobField {
    QV_CLASS(TGraphicField, TBlobField)
public:
    explicit TGraphicField(TComponent* AOwner);

protected:
    String FormatText(const Variant& Value, bool DisplayText) const override;
};

// A summary over the records the data set shows: Expression is SUM(F), MIN(F),
// MAX(F), AVG(F), COUNT(F) or COUNT(*). The value is recomputed after every
// change of the records; Null while not Active or without records.
class TAggregateField : public TField {
    QV_CLASS(TAggregateField, TField)
public:
    explicit TAggregateField(TComponent* AOwner);

    String Expression() const { return expression_; }
    void SetExpression(const String& Value);
    bool Active() const { return active_; }
    void SetActive(bool Value);
    bool currency() const { return currency_; }
    void SetCurrency(bool Value) { currency_ = Value; }
    Integer Precision() const { return precision_; }
    void SetPrecision(Integer Value) { precision_ = Value; }
    String DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const String& Value) { displayFormat_ = Value; }

protected:
    Variant GetAsVariant() const override;
    String FormatText(const Variant& Value, bool DisplayText) const override;

private:
    friend class TDataSet;
    String expression_;
    bool active_ = false;
    bool currency_ = false;
    Integer precision_ = 15;
    String displayFormat_;
    Variant value_ = Null;
};

// The field class for a data type (nullptr for types without one).
TFieldClass DefaultFieldClass(TFieldType DataType);
