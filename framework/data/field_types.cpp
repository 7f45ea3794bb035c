/*
 * Gives each column type its own field class, which turns incoming Variants into one native type
 * and turns stored values into text. ConvertValue is the gate for new values: it answers Null for
 * "no value", and raises a database error for what does not convert or breaks a limit. FormatText
 * expects a value that is not Null and makes the text for a control or an editor. Constructors run
 * from base to derived, so the data type set last is the one that stays. DefaultFieldClass links
 * data types to these classes, and the published parts at the end tell form streaming which
 * properties to keep.
 */
#include "framework/data/field_types.h"

#include <cmath>

#include "framework/data/data_set.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"

namespace {

String RangeText(const String& value, const String& low, const String& high, const String& field) {
    return value + L" is not a valid value for field '" + field + L"'. The allowed range is " + low + L" to " + high;
}

bool IsDigitChar(WideChar ch) { return ch >= L'0' && ch <= L'9'; }

}  // namespace

// ---- strings ----

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftString);
    SetSize(20);
}

// The text is not trimmed, unlike in number, Boolean and date fields, so a single space counts as
// a value.
Variant TStringField::ConvertValue(const Variant& Value) const {
    if (Value.IsNull() || Value.IsEmpty()) return Null;
    String text;
    try {
        text = Value.AsString();
    } catch (const EVariantError&) {
        ConversionError(L"String");
    }
    // An empty text is no value, so that Required refuses it.
    return text.empty() ? Null : Variant(text);
}

void TStringField::SetAsStringValue(const String& Value) { SetAsVariant(Variant(Value)); }

// The base constructor has already set size 20; only the data type is replaced.
TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

// ---- numbers ----

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { SetAlignment(taRightJustify); }

void TNumericField::SetDisplayFormat(const String& Value) {
    displayFormat_ = Value;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const String& Value) {
    editFormat_ = Value;
    PropertyChanged(false);
}

// Judges one character at a time, without its place in the text: "1E5" passes, but so does each
// character of "E-+", which is refused only when the whole text is converted. The decimal sign is
// the one in the current format settings.
bool TNumericField::IsValidChar(WideChar Ch) const {
    return IsDigitChar(Ch) || Ch == L'+' || Ch == L'-' || Ch == DecimalSeparator || Ch == L'E' || Ch == L'e';
}

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftInteger); }

// Shared by the 32-bit and 64-bit integer fields. False means "no value" (Null, Empty or blank
// text) and the caller must then ignore Result. " 42 " gives True and 42, "" gives False, and "4x"
// raises an error naming the field.
bool TNumericField::ReadInteger(const Variant& Value, const wchar_t* TypeName, Int64& Result) const {
    if (Value.IsNull() || Value.IsEmpty()) return false;
    if (VarIsStr(Value)) {
        const String text = Trim(Value.AsString());
        if (text.empty()) return false;
        if (!TryStrToInt64(text, Result))
            DatabaseError(L"'" + text + L"' is not a valid integer value for field '" + DisplayName() + L"'");
        return true;
    }
    // Only a failed Variant conversion is turned into the field's own error; other exceptions pass
    // through unchanged.
    try {
        Result = Value.AsInt64();
    } catch (const EVariantError&) {
        ConversionError(TypeName);
    }
    return true;
}

// Without a pattern the digits come straight from the 64-bit integer, with no floating point step
// in between.
String TNumericField::IntegerText(const Variant& Value, bool DisplayText) const {
    const String pattern = PatternFor(DisplayText);
    if (!pattern.empty()) return FormatFloat(pattern, static_cast<Extended>(Value.AsInt64()));
    return IntToStr(Value.AsInt64());
}

// Narrower than the general numeric test: no decimal sign and no exponent. It sits in the common
// base because TIntegerField and TLargeintField do not derive from each other.
bool TNumericField::IsIntegerChar(WideChar Ch) { return IsDigitChar(Ch) || Ch == L'+' || Ch == L'-'; }

bool TIntegerField::IsValidChar(WideChar Ch) const { return IsIntegerChar(Ch); }

// The number stays 64 bits wide until the range test is done, so a value too large for the column
// is refused instead of being cut down by the final cast.
Variant TIntegerField::ConvertValue(const Variant& Value) const {
    Int64 n = 0;
    if (!ReadInteger(Value, L"Integer", n)) return Null;
    Int64 low = TypeMin(), high = TypeMax();
    // The two limits count as a pair, and only 0 and 0 together mean "no limits". With -10 and 0
    // the range is -10 to 0, so 5 is refused. The limits can narrow the type's own range but not
    // widen it, because the tighter bound wins on each side.
    if (minValue_ != 0 || maxValue_ != 0) {
        low = std::max<Int64>(low, minValue_);
        high = std::min<Int64>(high, maxValue_);
    }
    if (n < low || n > high) DatabaseError(RangeText(IntToStr(n), IntToStr(low), IntToStr(high), DisplayName()));
    return Variant(static_cast<int>(n));
}

String TIntegerField::FormatText(const Variant& Value, bool DisplayText) const {
    return IntegerText(Value, DisplayText);
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftSmallint); }
TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftWord); }
TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftLargeint); }

bool TLargeintField::IsValidChar(WideChar Ch) const { return IsIntegerChar(Ch); }

Variant TLargeintField::ConvertValue(const Variant& Value) const {
    Int64 n = 0;
    if (!ReadInteger(Value, L"Largeint", n)) return Null;
    // No type range is needed here, since the value already fits the native 64 bits; only the
    // limits set on the field are tested.
    if ((minValue_ != 0 || maxValue_ != 0) && (n < minValue_ || n > maxValue_))
        DatabaseError(RangeText(IntToStr(n), IntToStr(minValue_), IntToStr(maxValue_), DisplayName()));
    return Variant(static_cast<long long>(n));
}

String TLargeintField::FormatText(const Variant& Value, bool DisplayText) const {
    return IntegerText(Value, DisplayText);
}

namespace {

// Common conversion for TFloatField and TFMTBCDField. Since 0 is a real value, "no value" is told
// through isNull, and the returned 0 has no meaning when that is set. Blank text counts as no
// value.
double ToDouble(const TField* field, const Variant& value, bool& isNull) {
    isNull = false;
    if (value.IsNull() || value.IsEmpty()) {
        isNull = true;
        return 0;
    }
    if (VarIsStr(value)) {
        const String text = Trim(value.AsString());
        if (text.empty()) {
            isNull = true;
            return 0;
        }
        Extended x;
        if (!TryStrToFloat(text, x))
            DatabaseError(L"'" + text + L"' is not a valid floating point value for field '" + field->DisplayName() +
                          L"'");
        return static_cast<double>(x);
    }
    // ConversionError is a protected member and out of reach of a free function, so the message is
    // built here.
    try {
        return value.AsDouble();
    } catch (const EVariantError&) {
        DatabaseError(L"'" + field->DisplayName() + L"' cannot be converted to Float");
    }
}

}  // namespace

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

void TFloatField::SetCurrency(bool Value) {
    currency_ = Value;
    PropertyChanged(false);
}

void TFloatField::SetPrecision(Integer Value) {
    // Kept within 2 to 15 significant digits, so 0 becomes 2 and 20 becomes 15. Fifteen is the
    // number of decimal digits a double holds reliably.
    precision_ = Value < 2 ? 2 : (Value > 15 ? 15 : Value);
    PropertyChanged(false);
}

Variant TFloatField::ConvertValue(const Variant& Value) const {
    bool isNull;
    const double x = ToDouble(this, Value, isNull);
    if (isNull) return Null;
    // Has to come before the limits: every comparison with NaN is false, so NaN would pass the
    // range test below.
    if (!std::isfinite(x)) InvalidValue(FloatToStr(x));
    // Both limits are inclusive, and the test is off while both are 0.
    if ((minValue_ != 0 || maxValue_ != 0) && (x < minValue_ || x > maxValue_))
        DatabaseError(RangeText(FloatToStr(x), FloatToStr(minValue_), FloatToStr(maxValue_), DisplayName()));
    return Variant(x);
}

// A pattern goes before the currency setting, and the general format is the last resort.
String TFloatField::FormatText(const Variant& Value, bool DisplayText) const {
    const double x = Value.AsDouble();
    const String pattern = PatternFor(DisplayText);
    if (!pattern.empty()) return FormatFloat(pattern, x);
    // The editor gets the fixed form because the text has to parse again: a currency sign or
    // thousands separators would make the conversion fail. With two currency decimals and a point
    // as decimal sign, 1234.5 is edited as "1234.50".
    if (currency_) return FloatToStrF(x, DisplayText ? ffCurrency : ffFixed, precision_, CurrencyDecimals);
    return FloatToStrF(x, ffGeneral, precision_, 0);
}

// Values still pass through the inherited conversion and are kept as doubles; what changes is the
// data type and the default look.
TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftCurrency);
    SetCurrency(true);
}

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftBCD);
    SetSize(4);
}

void TBCDField::SetCurrency(bool Value) {
    currency_ = Value;
    PropertyChanged(false);
}

// Values are kept as ::Currency, a scaled integer with four decimals, so amounts such as 0.1 are
// exact, which they are not in a float field.
Variant TBCDField::ConvertValue(const Variant& Value) const {
    if (Value.IsNull() || Value.IsEmpty()) return Null;
    ::Currency amount;
    if (VarIsStr(Value)) {
        const String text = Trim(Value.AsString());
        if (text.empty()) return Null;
        if (!TryStrToCurr(text, amount)) InvalidValue(text);
    } else {
        // Two failures are told apart: a kind of value that cannot become a number is a conversion
        // error, while a number that ::Currency cannot hold is reported as an invalid value.
        try {
            amount = Value.AsCurrency();
        } catch (const EVariantError&) {
            ConversionError(L"BCD");
        } catch (const EMathError&) {
            InvalidValue(VarToStr(Value));
        }
    }
    // Compared as ::Currency, so no rounding to double can move an amount across a limit. A
    // default ::Currency in both limits turns the test off.
    if ((minValue_ != ::Currency() || maxValue_ != ::Currency()) && (amount < minValue_ || amount > maxValue_))
        DatabaseError(RangeText(CurrToStr(amount), CurrToStr(minValue_), CurrToStr(maxValue_), DisplayName()));
    return Variant(amount);
}

// Only a pattern takes the amount through Extended; the other two forms are made from the
// ::Currency itself.
String TBCDField::FormatText(const Variant& Value, bool DisplayText) const {
    const ::Currency amount = Value.AsCurrency();
    const String pattern = PatternFor(DisplayText);
    if (!pattern.empty()) return FormatFloat(pattern, amount.ToExtended());
    if (currency_) return CurrToStrF(amount, DisplayText ? ffCurrency : ffFixed, CurrencyDecimals);
    return CurrToStr(amount);
}

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftFMTBcd);
    SetSize(8);
}

void TFMTBCDField::SetCurrency(bool Value) {
    currency_ = Value;
    PropertyChanged(false);
}

// The value is kept as a double, as in a float field, and not as a BCD number. No limits are
// tested here.
Variant TFMTBCDField::ConvertValue(const Variant& Value) const {
    bool isNull;
    const double x = ToDouble(this, Value, isNull);
    if (isNull) return Null;
    if (!std::isfinite(x)) InvalidValue(FloatToStr(x));
    return Variant(x);
}

String TFMTBCDField::FormatText(const Variant& Value, bool DisplayText) const {
    const double x = Value.AsDouble();
    const String pattern = PatternFor(DisplayText);
    if (!pattern.empty()) return FormatFloat(pattern, x);
    // The currency form asks for 18 digits whatever Precision says; Precision acts on the general
    // form below.
    if (currency_) return FloatToStrF(x, DisplayText ? ffCurrency : ffFixed, 18, CurrencyDecimals);
    return FloatToStrF(x, ffGeneral, precision_, 0);
}

// ---- Boolean ----

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

// Splits at the first semicolon: "Yes;No" gives "Yes" and "No", and "A;B;C" gives "A" and "B;C".
void TBooleanField::SetDisplayValues(const String& Value) {
    const auto sep = Value.find(L';');
    const String yes = sep == String::npos ? Value : Value.substr(0, sep);
    const String no = sep == String::npos ? String() : Value.substr(sep + 1);
    // The text for True and the semicolon are required, while the text for False may be empty:
    // "Yes" and ";No" are refused, "X;" is accepted. The members are assigned only after this
    // test, so a refused value leaves the old pair in force.
    if (yes.empty() || sep == String::npos)
        DatabaseError(L"'" + Value + L"' is not a valid pair of Boolean texts for field '" + DisplayName() + L"'");
    displayValues_ = Value;
    trueText_ = yes;
    falseText_ = no;
    PropertyChanged(false);
}

Variant TBooleanField::ConvertValue(const Variant& Value) const {
    if (Value.IsNull() || Value.IsEmpty()) return Null;
    if (VarIsStr(Value)) {
        const String text = Trim(Value.AsString());
        if (text.empty()) return Null;
        // The field's own texts are tried before the general Boolean words, so they win where the
        // two disagree. Case is ignored: with "Y;N", "y" is True.
        if (AnsiSameText(text, trueText_)) return Variant(true);
        if (AnsiSameText(text, falseText_)) return Variant(false);
        bool b;
        if (TryStrToBool(text, b)) return Variant(b);
        DatabaseError(L"'" + text + L"' is not a valid Boolean value for field '" + DisplayName() + L"'");
    }
    try {
        return Variant(Value.AsBoolean());
    } catch (const EVariantError&) {
        ConversionError(L"Boolean");
    }
}

// Controls and editors get the same text, one that ConvertValue recognises when it is typed back.
String TBooleanField::FormatText(const Variant& Value, bool) const {
    return Value.AsBoolean() ? trueText_ : falseText_;
}

String TBooleanField::GetAsString() const {
    const Variant v = GetAsVariant();
    return v.IsNull() ? String() : FormatText(v, false);
}

void TBooleanField::SetAsStringValue(const String& Value) { SetAsVariant(Variant(Value)); }

// Wide enough for the longer text: "True;False" gives 5.
Integer TBooleanField::DefaultDisplayWidth() const {
    return static_cast<Integer>(std::max(trueText_.size(), falseText_.size()));
}

// ---- dates and times ----

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }

void TDateTimeField::SetDisplayFormat(const String& Value) {
    displayFormat_ = Value;
    PropertyChanged(false);
}

// ParseText does the reading of text, and TDateField and TTimeField bring their own, so this one
// conversion serves the whole family.
Variant TDateTimeField::ConvertValue(const Variant& Value) const {
    if (Value.IsNull() || Value.IsEmpty()) return Null;
    if (VarIsStr(Value)) {
        const String text = Trim(Value.AsString());
        if (text.empty()) return Null;
        return Variant::FromDateTime(ParseText(text));
    }
    try {
        return Variant::FromDateTime(Value.AsDateTime());
    } catch (const EVariantError&) {
        ConversionError(L"DateTime");
    }
}

// DisplayFormat is for controls only. An editor gets PlainText, because a free pattern such as one
// showing only the month could not be parsed back.
String TDateTimeField::FormatText(const Variant& Value, bool DisplayText) const {
    const TDateTime t = Value.AsDateTime();
    if (DisplayText && !displayFormat_.empty()) return FormatDateTime(displayFormat_, t);
    return PlainText(t);
}

// DisplayFormat is left out here too, so the string can be assigned to a field of the same class
// again.
String TDateTimeField::GetAsString() const {
    const Variant v = GetAsVariant();
    return v.IsNull() ? String() : PlainText(v.AsDateTime());
}

void TDateTimeField::SetAsStringValue(const String& Value) { SetAsVariant(Variant(Value)); }

String TDateTimeField::PlainText(TDateTime Value) const { return DateTimeToStr(Value); }

TDateTime TDateTimeField::ParseText(const String& Text) const {
    TDateTime t;
    // InvalidValue does not return, so t is set whenever the next line is reached.
    if (!TryStrToDateTime(Text, t)) InvalidValue(Text);
    return t;
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }

// Must stay the counterpart of ParseText below: an editor shows what this writes and hands it back
// to be read there.
String TDateField::PlainText(TDateTime Value) const { return DateToStr(Value); }

TDateTime TDateField::ParseText(const String& Text) const {
    TDateTime t;
    if (!TryStrToDate(Text, t)) InvalidValue(Text);
    return t;
}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }

// The same pairing for times: TimeToStr writes what TryStrToTime reads.
String TTimeField::PlainText(TDateTime Value) const { return TimeToStr(Value); }

TDateTime TTimeField::ParseText(const String& Text) const {
    TDateTime t;
    if (!TryStrToTime(Text, t)) InvalidValue(Text);
    return t;
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTimeStamp); }

// ---- blobs ----

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }

// Binary content travels as a string with one character per byte, the form LoadFromStream builds
// and SaveToStream takes apart.
Variant TBlobField::ConvertValue(const Variant& Value) const {
    if (Value.IsNull() || Value.IsEmpty()) return Null;
    try {
        return Variant(Value.AsString());
    } catch (const EVariantError&) {
        ConversionError(L"Blob");
    }
}

// A fixed mark stands in for the content, in editors as well, since raw bytes make no readable
// text.
String TBlobField::FormatText(const Variant&, bool) const { return L"(BLOB)"; }

// Counts characters, which equals bytes for content loaded by LoadFromStream of this class. Null
// counts as 0.
Integer TBlobField::BlobSize() const {
    const Variant v = GetAsVariant();
    return v.IsNull() ? 0 : static_cast<Integer>(v.AsString().size());
}

void TBlobField::SaveToStream(TStream* Stream) const {
    const Variant v = GetAsVariant();
    // Null writes nothing, so SaveToFile then leaves an empty file.
    if (v.IsNull()) return;
    const String data = v.AsString();
    std::string bytes(data.size(), '\0');
    // The low eight bits of each character are the byte, the reverse of the widening in
    // LoadFromStream.
    for (size_t i = 0; i < data.size(); ++i) bytes[i] = static_cast<char>(data[i] & 0xFF);
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TBlobField::LoadFromStream(TStream* Stream) {
    // Reads from the current position to the end, not from the start: at position 4 of a 10-byte
    // stream, 6 bytes are taken. A position past the end counts as nothing left.
    const Int64 count = Stream->Size() - Stream->Position();
    std::string bytes(static_cast<size_t>(count > 0 ? count : 0), '\0');
    if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    String data(bytes.size(), L'\0');
    // The unsigned cast matters where char is signed: byte 0xE9 would otherwise widen as -23 and
    // not as 233.
    for (size_t i = 0; i < bytes.size(); ++i) data[i] = static_cast<unsigned char>(bytes[i]);
    // No bytes means no value, so Required treats an empty stream as a missing one.
    SetAsVariant(data.empty() ? Null : Variant(data));
}

void TBlobField::SaveToFile(const String& FileName) const {
    // fmCreate replaces the content of a file that already exists.
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TBlobField::LoadFromFile(const String& FileName) {
    // Others may read the file during the load but not write to it.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }

// A control shows only the mark, while an editor gets the whole text, which it needs to change it.
String TMemoField::FormatText(const Variant& Value, bool DisplayText) const {
    return DisplayText ? String(L"(MEMO)") : Value.AsString();
}

// Returns the stored text itself and never the "(MEMO)" mark.
String TMemoField::GetAsString() const {
    const Variant v = GetAsVariant();
    return v.IsNull() ? String() : v.AsString();
}

void TMemoField::SaveToStream(TStream* Stream) const {
    const String text = GetAsString();
    static const unsigned char bom[] = {0xEF, 0xBB, 0xBF};
    // The UTF-8 byte order mark is written before the text and even without one, so a Null memo
    // gives 3 bytes. LoadFromStream removes the mark and turns the empty rest into Null again.
    Stream->WriteBuffer(bom, 3);
    const std::string utf8 = ToUtf8(text);
    if (!utf8.empty()) Stream->WriteBuffer(utf8.data(), static_cast<Integer>(utf8.size()));
}

void TMemoField::LoadFromStream(TStream* Stream) {
    const Int64 count = Stream->Size() - Stream->Position();
    std::string bytes(static_cast<size_t>(count > 0 ? count : 0), '\0');
    if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    // The mark is optional: bytes without it are decoded as UTF-8 all the same. It has to go
    // before decoding, or it would become an invisible first character of the text.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    const String text = FromUtf8(bytes);
    SetAsVariant(text.empty() ? Null : Variant(text));
}

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftGraphic); }

String TGraphicField::FormatText(const Variant&, bool) const { return L"(GRAPHIC)"; }

// ---- aggregates ----

TAggregateField::TAggregateField(TComponent* AOwner) : TField(AOwner) {
    // The base class starts as fkData; an aggregate is not a stored column, so the kind is changed
    // at once.
    SetFieldKind(fkAggregate);
    SetAlignment(taRightJustify);
}

void TAggregateField::SetExpression(const String& Value) {
    expression_ = Value;
    // A field not yet attached only stores the expression, as there is no data set to tell.
    if (DataSet()) DataSet()->UpdateAggregates();
}

void TAggregateField::SetActive(bool Value) {
    active_ = Value;
    if (DataSet()) DataSet()->UpdateAggregates();
}

// Reads the field's own member instead of the record buffer, because the result belongs to a set
// of records and not to the current one.
Variant TAggregateField::GetAsVariant() const { return value_; }

// Numbers follow the pattern first, then the currency setting, then the general format. Other
// results, such as the latest date, take the plain Variant text. Control and editor texts do not
// differ.
String TAggregateField::FormatText(const Variant& Value, bool) const {
    if (VarIsNumeric(Value)) {
        const Extended x = Value.AsDouble();
        if (!displayFormat_.empty()) return FormatFloat(displayFormat_, x);
        if (currency_) return FloatToStrF(x, ffCurrency, precision_, CurrencyDecimals);
        return FloatToStrF(x, ffGeneral, precision_, 0);
    }
    return VarToStr(Value);
}

// Several data types share a class, so ftGuid gives a TStringField and ftOraClob a TMemoField. A
// type not listed gives a null class, which TFieldDefs::Add and TFieldDef::CreateField test for
// and refuse; a new data type therefore needs its case here before it can be defined.
TFieldClass DefaultFieldClass(TFieldType DataType) {
    switch (DataType) {
    case ftString:
    case ftFixedChar:
    case ftGuid: return TFieldClass::Of<TStringField>();
    case ftWideString: return TFieldClass::Of<TWideStringField>();
    case ftSmallint: return TFieldClass::Of<TSmallintField>();
    case ftInteger: return TFieldClass::Of<TIntegerField>();
    case ftWord: return TFieldClass::Of<TWordField>();
    case ftAutoInc: return TFieldClass::Of<TAutoIncField>();
    case ftLargeint: return TFieldClass::Of<TLargeintField>();
    case ftBoolean: return TFieldClass::Of<TBooleanField>();
    case ftFloat: return TFieldClass::Of<TFloatField>();
    case ftCurrency: return TFieldClass::Of<TCurrencyField>();
    case ftBCD: return TFieldClass::Of<TBCDField>();
    case ftFMTBcd: return TFieldClass::Of<TFMTBCDField>();
    case ftDate: return TFieldClass::Of<TDateField>();
    case ftTime: return TFieldClass::Of<TTimeField>();
    case ftDateTime: return TFieldClass::Of<TDateTimeField>();
    case ftTimeStamp: return TFieldClass::Of<TSQLTimeStampField>();
    case ftBlob:
    case ftBytes:
    case ftVarBytes:
    case ftTypedBinary:
    case ftOraBlob: return TFieldClass::Of<TBlobField>();
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob: return TFieldClass::Of<TMemoField>();
    case ftGraphic: return TFieldClass::Of<TGraphicField>();
    default: return nullptr;
    }
}

// ---- published parts ----

QV_DEFINE_CLASS(TStringField) { c.Property(L"Size", &TField::Size, &TField::SetSize).Default(20); }
QV_DEFINE_CLASS(TWideStringField) {}
// The defaults in these blocks must agree with what the constructors set: a property equal to its
// default is left out of the form file, and on loading the constructor's value stands.
QV_DEFINE_CLASS(TNumericField) {
    c.Property(L"Alignment", &TField::Alignment, &TField::SetAlignment).Default(taRightJustify);
    c.Property(L"DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
    c.Property(L"EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}
QV_DEFINE_CLASS(TIntegerField) {
    c.Property(L"MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(0);
    c.Property(L"MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(0);
}
QV_DEFINE_CLASS(TSmallintField) {}
QV_DEFINE_CLASS(TWordField) {}
QV_DEFINE_CLASS(TAutoIncField) {}
QV_DEFINE_CLASS(TLargeintField) {
    c.Property(L"MaxValue", &TLargeintField::MaxValue, &TLargeintField::SetMaxValue).Default(0);
    c.Property(L"MinValue", &TLargeintField::MinValue, &TLargeintField::SetMinValue).Default(0);
}
QV_DEFINE_CLASS(TFloatField) {
    c.Property(L"currency", &TFloatField::currency, &TFloatField::SetCurrency).Default(false);
    c.Property(L"MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue);
    c.Property(L"MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue);
    c.Property(L"Precision", &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
}
// Declared again only to change the default to true, matching the constructor; with the inherited
// false, a currency field switched to false would not be saved as such.
QV_DEFINE_CLASS(TCurrencyField) {
    c.Property(L"currency", &TFloatField::currency, &TFloatField::SetCurrency).Default(true);
}
QV_DEFINE_CLASS(TBCDField) {
    c.Property(L"currency", &TBCDField::currency, &TBCDField::SetCurrency).Default(false);
    c.Property(L"Precision", &TBCDField::Precision, &TBCDField::SetPrecision).Default(0);
    c.Property(L"Size", &TField::Size, &TField::SetSize).Default(4);
}
QV_DEFINE_CLASS(TFMTBCDField) {
    c.Property(L"currency", &TFMTBCDField::currency, &TFMTBCDField::SetCurrency).Default(false);
    c.Property(L"Precision", &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision).Default(15);
    c.Property(L"Size", &TField::Size, &TField::SetSize).Default(8);
}
// Only the joined pair is kept in the form; on loading, the setter checks it and splits it again.
QV_DEFINE_CLASS(TBooleanField) {
    c.Property(L"DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues)
        .Default(String(L"True;False"));
}
QV_DEFINE_CLASS(TDateTimeField) {
    c.Property(L"DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
}
QV_DEFINE_CLASS(TDateField) {}
QV_DEFINE_CLASS(TTimeField) {}
QV_DEFINE_CLASS(TSQLTimeStampField) {}
// No blob constructor sets a size, so the default is the 0 that TField starts with.
QV_DEFINE_CLASS(TBlobField) { c.Property(L"Size", &TField::Size, &TField::SetSize).Default(0); }
QV_DEFINE_CLASS(TMemoField) {}
QV_DEFINE_CLASS(TGraphicField) {}
QV_DEFINE_CLASS(TAggregateField) {
    // An aggregate field starts as one and right-justified.
    c.Publish(L"Alignment").Default(taRightJustify);
    c.Publish(L"FieldKind").Default(fkAggregate);
    // Loading goes through the same setters as code does, so Active and Expression each notify the
    // data set if the field is already attached.
    c.Property(L"Active", &TAggregateField::Active, &TAggregateField::SetActive).Default(false);
    c.Property(L"currency", &TAggregateField::currency, &TAggregateField::SetCurrency).Default(false);
    c.Property(L"DisplayFormat", &TAggregateField::DisplayFormat, &TAggregateField::SetDisplayFormat);
    c.Property(L"Expression", &TAggregateField::Expression, &TAggregateField::SetExpression);
    c.Property(L"Precision", &TAggregateField::Precision, &TAggregateField::SetPrecision).Default(15);
}
