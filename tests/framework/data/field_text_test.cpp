/*
 * Checks how a single field turns its value into text and back. OneField builds a data set with
 * one field "F" and leaves a new record open, so the field can be written at once. Locale sets the
 * global format settings to known values, which the expected texts and error messages depend on.
 * Tables of cases then cover display text, edit text and refused input, followed by handlers,
 * limits and default display settings.
 */
#include <gtest/gtest.h>

#include "data_fixtures.h"
#include "framework/rtl/format_settings.h"

namespace {

// One field of the given class in an open record set, in edit state.
struct OneField {
    TADODataSet ds{nullptr};
    TField* field = nullptr;

    OneField(TFieldType type, Integer size = 0) {
        ds.FieldDefs()->Add(L"F", type, size);
        ds.CreateDataSet();
        // Fields refuse writes in browse state. Append opens a blank record, so the field is
        // writable and starts as null.
        ds.Append();
        field = ds.FieldByName(L"F");
    }
};

struct Locale {
    // As a member it is constructed before the constructor body runs, so it captures the settings
    // as they were before the assignments.
    TFormatSettingsSnapshot saved;
    Locale() {
        DecimalSeparator = L'.';
        ThousandSeparator = L',';
        CurrencyString = L"$";
        CurrencyFormat = 0;
        NegCurrFormat = 1;
        CurrencyDecimals = 2;
        ShortDateFormat = L"yyyy/mm/dd";
        DateSeparator = L'/';
        LongTimeFormat = L"hh:nn:ss";
        TimeSeparator = L':';
    }
};

}  // namespace

TEST(FieldText, DisplayAndEditTextsFollowFormats) {
    Locale locale;
    // Display text is for reading and edit text for typing: a currency value of 1234.5 shows as
    // "$1,234.50" but is edited as "1234.50". A display format may round, as 12345.67 does to
    // "12,345.7", while the edit text keeps the digits. A memo shows only a marker, and its
    // content appears in the edit text.
    struct Case {
        TFieldType type;
        const wchar_t* displayFormat;
        const wchar_t* editFormat;
        bool currency;
        Variant value;
        const wchar_t* display;
        const wchar_t* edit;
    } cases[] = {
        {ftInteger, L"", L"", false, Variant(1234), L"1234", L"1234"},
        {ftInteger, L"#,##0", L"0", false, Variant(1234), L"1,234", L"1234"},
        {ftFloat, L"", L"", false, Variant(2.5), L"2.5", L"2.5"},
        {ftFloat, L"0.000", L"", false, Variant(2.5), L"2.500", L"2.5"},
        {ftFloat, L"", L"", true, Variant(1234.5), L"$1,234.50", L"1234.50"},
        {ftCurrency, L"", L"", true, Variant(-3.0), L"-$3.00", L"-3.00"},
        {ftBCD, L"", L"", false, Variant(Currency(12.345)), L"12.345", L"12.345"},
        {ftBCD, L"#,##0.0", L"0.00", false, Variant(Currency(12345.67)), L"12,345.7", L"12345.67"},
        {ftLargeint, L"", L"", false, Variant(9000000000LL), L"9000000000", L"9000000000"},
        {ftBoolean, L"", L"", false, Variant(true), L"True", L"True"},
        {ftDate, L"", L"", false, Variant::FromDateTime(EncodeDate(2024, 3, 5)), L"2024/03/05", L"2024/03/05"},
        {ftDate, L"dd.mm.yy", L"", false, Variant::FromDateTime(EncodeDate(2024, 3, 5)), L"05.03.24", L"2024/03/05"},
        {ftDateTime, L"", L"", false, Variant::FromDateTime(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0)),
         L"2024/03/05 14:07:09", L"2024/03/05 14:07:09"},
        {ftTime, L"hh:nn", L"", false, Variant::FromDateTime(EncodeTime(8, 30, 0, 0)), L"08:30", L"08:30:00"},
        {ftString, L"", L"", false, Variant(L"abc"), L"abc", L"abc"},
        {ftMemo, L"", L"", false, Variant(L"two\r\nlines"), L"(MEMO)", L"two\r\nlines"},
    };
    for (const auto& c : cases) {
        OneField f(c.type, c.type == ftString ? 10 : 0);
        // The casts apply each setting only to field classes that have it; the other kinds of
        // field skip these lines.
        if (auto* n = dynamic_cast<TNumericField*>(f.field)) {
            n->SetDisplayFormat(c.displayFormat);
            n->SetEditFormat(c.editFormat);
        }
        if (auto* d = dynamic_cast<TDateTimeField*>(f.field)) d->SetDisplayFormat(c.displayFormat);
        if (auto* fl = dynamic_cast<TFloatField*>(f.field)) fl->SetCurrency(c.currency);
        if (auto* b = dynamic_cast<TBCDField*>(f.field)) b->SetCurrency(c.currency);
        f.field->SetValue(c.value);
        EXPECT_EQ(f.field->DisplayText(), c.display) << ToUtf8(c.display);
        EXPECT_EQ(f.field->Text(), c.edit) << ToUtf8(c.edit);
        // The edit text reads back to the same value.
        f.field->SetText(f.field->Text());
        EXPECT_EQ(f.field->Text(), c.edit) << ToUtf8(c.edit);
    }
}

TEST(FieldText, NullsAndHandlers) {
    Locale locale;
    OneField f(ftInteger);
    EXPECT_TRUE(f.field->IsNull());
    EXPECT_EQ(f.field->DisplayText(), L"");
    EXPECT_EQ(f.field->AsInteger(), 0);
    EXPECT_EQ(f.field->AsString(), L"");
    struct Handlers : TObject {
        void GetText(TField* s, String& text, bool display) {
            // The prefix shows which text was asked for, D for display and E for edit. The handler
            // is called for null fields too, so an empty field gives "D-".
            text = (display ? L"D" : L"E") + (s->IsNull() ? String(L"-") : s->AsString());
        }
        // Stores the length of the text, so "four" becomes 4. A plain conversion would refuse that
        // word, which proves the handler was used.
        void SetText(TField* s, const String& text) { s->SetAsInteger(static_cast<Integer>(text.size())); }
    } handlers;
    f.field->SetOnGetText(TFieldGetTextEvent(&handlers, &Handlers::GetText));
    f.field->SetOnSetText(TFieldSetTextEvent(&handlers, &Handlers::SetText));
    EXPECT_EQ(f.field->DisplayText(), L"D-");
    f.field->SetText(L"four");
    EXPECT_EQ(f.field->AsInteger(), 4);
    EXPECT_EQ(f.field->Text(), L"E4");
    // SetAsString does not pass through the SetText handler, which would have stored the length 0
    // instead of null.
    f.field->SetAsString(L"");  // clears
    EXPECT_TRUE(f.field->IsNull());
}

TEST(FieldText, ConversionsAndRangesGiveClearErrors) {
    Locale locale;
    // The expected messages depend on the locale: "1,5" fails because the decimal separator is a
    // point, and 2024/13/40 has no month 13 in yyyy/mm/dd order.
    struct Case {
        TFieldType type;
        const wchar_t* text;
        const wchar_t* message;  // part of the error
    } cases[] = {
        {ftInteger, L"12x", L"'12x' is not a valid integer value for field 'F'"},
        {ftSmallint, L"40000", L"40000 is not a valid value for field 'F'. The allowed range is -32768 to 32767"},
        {ftWord, L"-1", L"The allowed range is 0 to 65535"},
        {ftFloat, L"1,5", L"'1,5' is not a valid floating point value for field 'F'"},
        {ftBoolean, L"maybe", L"'maybe' is not a valid Boolean value for field 'F'"},
        {ftDate, L"2024/13/40", L"'2024/13/40' is not a valid value for field 'F'"},
    };
    for (const auto& c : cases) {
        OneField f(c.type);
        try {
            f.field->SetAsString(c.text);
            // ADD_FAILURE records the problem and carries on, so one wrongly accepted text does
            // not hide the remaining cases.
            ADD_FAILURE() << "accepted " << ToUtf8(c.text);
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find(c.message), String::npos) << ToUtf8(e.Message());
        }
        // A refused text must leave nothing behind: the field is as null as it was before.
        EXPECT_TRUE(f.field->IsNull());
    }
    OneField limited(ftInteger);
    // The limit is inclusive: 11 is refused and 10 is stored.
    static_cast<TIntegerField*>(limited.field)->SetMaxValue(10);
    EXPECT_THROW(limited.field->SetAsInteger(11), EDatabaseError);
    limited.field->SetAsInteger(10);
    EXPECT_EQ(limited.field->AsInteger(), 10);

    OneField flag(ftBoolean);
    // The text for true comes first, then the one for false. Input is matched without regard to
    // case, so "no" gives false and is shown as "No". A single text without its partner is
    // refused.
    static_cast<TBooleanField*>(flag.field)->SetDisplayValues(L"Yes;No");
    flag.field->SetAsString(L"no");
    EXPECT_FALSE(flag.field->AsBoolean());
    EXPECT_EQ(flag.field->DisplayText(), L"No");
    EXPECT_THROW(static_cast<TBooleanField*>(flag.field)->SetDisplayValues(L"Yes"), EDatabaseError);
}

TEST(FieldText, DefaultsOfDisplaySettings) {
    OneField s(ftString, 30);
    // The width of a text field follows its size, and the label falls back to the field name until
    // one is set.
    EXPECT_EQ(s.field->DisplayWidth(), 30);
    EXPECT_EQ(s.field->Alignment(), taLeftJustify);
    EXPECT_EQ(s.field->DisplayLabel(), L"F");
    s.field->SetDisplayLabel(L"Label");
    EXPECT_EQ(s.field->DisplayName(), L"Label");
    OneField n(ftFloat);
    EXPECT_EQ(n.field->Alignment(), taRightJustify);
    // A numeric field accepts digits as input characters and turns letters away.
    EXPECT_TRUE(n.field->IsValidChar(L'5'));
    EXPECT_FALSE(n.field->IsValidChar(L'x'));
    OneField d(ftDateTime);
    EXPECT_EQ(d.field->DisplayWidth(), 20);
    OneField w(ftWideString, 12);
    EXPECT_EQ(w.field->ClassName(), L"TWideStringField");
    EXPECT_EQ(w.field->Size(), 12);
}
