// Text edit properties: values shown through display and edit formats, value
// bounds, effective values from the assigned value, the provider or the default,
// case, password echo and length, lookup-item validation, Assign, streaming of
// the assigned flags and the old "IsDisplayFormatAssigned", locale changes heard
// from the format controller, and the thousand-separator routines.
#include "controls/editcore/text_edit_properties.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/editcore/edit.h"
#include "controls/editcore/format_controller.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/format_settings.h"
#include "tests/support/editcore/test_editor.h"

// A numeric editor's properties: values are formatted; publishes the settings
// numeric editors publish, so that their flags can be streamed.
class TTestNumberTextProperties : public TqxCustomTextEditProperties {
    QV_CLASS(TTestNumberTextProperties, TqxCustomTextEditProperties)
public:
    explicit TTestNumberTextProperties(TPersistent* AOwner) : TqxCustomTextEditProperties(AOwner) {}
    // This answer puts values on the number path: with it, a Boolean raises EConvertError and 150
    // is refused against a maximum of 100. The plain TqxTextEditProperties objects in the same
    // tests show the Boolean as True and accept the 150.
    bool IsValueFormatted() override { return true; }
    // The argument is ignored; the answer comes from the public field, so a table row can switch
    // grouping on without another class.
    bool IsThousandSeparatorUsed(bool) override { return thousands; }
    bool thousands = false;
};

// DisplayFormat is in this list but not in the one TqxTextEditProperties publishes. The streaming
// test depends on that difference: it expects an AssignedValues.DisplayFormat line under Number
// and none under Text, although both objects have an empty format assigned.
QV_DEFINE_CLASS(TTestNumberTextProperties) {
    c.Publish(
        {L"AssignedValues", L"DisplayFormat", L"EditFormat", L"MaxValue", L"MinValue", L"UseDisplayFormatWhenEditing"});
}

// A list editor's properties: text only from the lookup items.
class TTestListTextProperties : public TqxCustomTextEditProperties {
    QV_CLASS(TTestListTextProperties, TqxCustomTextEditProperties)
public:
    explicit TTestListTextProperties(TPersistent* AOwner) : TqxCustomTextEditProperties(AOwner) {}
    // Returned from a field so that one object can go through several editing modes; the item test
    // sets it anew for each row while keeping the same lookup items.
    Byte GetTextEditingMode() override { return mode; }
    // Any class stands for the lookup data, which other units supply.
    TClass GetLookupDataClass() const override { return TObject::StaticClass(); }
    Byte mode = qxtemItemsOnly;
};

QV_DEFINE_CLASS(TTestListTextProperties) {}

// A component whose form data holds text properties.
class TTestTextPropertiesHolder : public TComponent {
    QV_CLASS(TTestTextPropertiesHolder, TComponent)
public:
    // Both properties objects get the holder as their owner argument, but the unique_ptr members
    // are what delete them. They are created in declaration order, text_ before number_, and
    // destroyed before the TComponent base.
    explicit TTestTextPropertiesHolder(TComponent* AOwner)
        : TComponent(AOwner),
          text_(std::make_unique<TqxTextEditProperties>(this)),
          number_(std::make_unique<TTestNumberTextProperties>(this)) {}
    TqxTextEditProperties* Text() const { return text_.get(); }
    // Copies the settings into the object the holder already has and does not keep the pointer.
    // The caller still owns what it passed, and pointers obtained earlier from Text() stay valid.
    // SetNumber works the same way.
    void SetText(TqxTextEditProperties* Value) { text_->Assign(Value); }
    TTestNumberTextProperties* Number() const { return number_.get(); }
    void SetNumber(TTestNumberTextProperties* Value) { number_->Assign(Value); }

private:
    std::unique_ptr<TqxTextEditProperties> text_;
    std::unique_ptr<TTestNumberTextProperties> number_;
};

// The names given here become the path prefixes in the form text, such as Number.MaxValue or
// Text.MaxLength. The streaming tests search for and read back exactly these prefixes, so renaming
// a property means changing the expected lines too.
QV_DEFINE_CLASS(TTestTextPropertiesHolder) {
    using H = TTestTextPropertiesHolder;
    c.Property(L"Number", &H::Number, &H::SetNumber);
    c.Property(L"Text", &H::Text, &H::SetText);
}

namespace {

// Defaults as a data field would give them.
class TTestProvider : public TqxCustomEditDefaultValuesProvider {
public:
    // Each method reads its field at the time of the call. A test can therefore attach the
    // provider once, change a field afterwards and expect the next query on the properties to give
    // the new result, with no need to attach it again.
    void DefaultDisplayFormat(String& AResult) override { AResult = displayFormat; }
    void DefaultEditFormat(String& AResult) override { AResult = editFormat; }
    Integer DefaultMaxLength() override { return maxLength; }
    Extended DefaultMaxValue() override { return maxValue; }
    Extended DefaultMinValue() override { return minValue; }
    Integer DefaultPrecision() override { return precision; }
    bool DefaultCurrency() override { return currency; }
    bool HasNonNumericDisplayFormat() override { return nonNumeric; }

    String displayFormat;
    String editFormat;
    Integer maxLength = 0;
    Extended maxValue = 0;
    Extended minValue = 0;
    Integer precision = 15;
    bool currency = false;
    bool nonNumeric = false;
};

// Counts the change notifications of a properties object.
class TTextChangeCounter : public TObject {
public:
    // Takes over the OnSettingsChanged slot by plain assignment, so a counter created later on the
    // same object replaces the earlier one. Changes made before the counter exists are not
    // counted, which is why tests create it after preparing the object.
    explicit TTextChangeCounter(TqxCustomEditProperties* AProperties) {
        AProperties->OnSettingsChanged = TNotifyEvent(this, &TTextChangeCounter::Changed);
    }
    void Changed(TObject*) {
        ++count;
        // Most tests leave onChange empty, and calling an empty std::function throws
        // std::bad_function_call, hence the check. The count has already gone up when the callback
        // runs.
        if (onChange) onChange();
    }
    // Does nothing with its arguments. It exists to supply a method of the right signature, so
    // that the Assign test has an event value to copy and compare.
    void NewLookupDisplayText(TObject*, const TCaption&) {}
    int count = 0;
    std::function<void()> onChange;
};

// Point decimal separator, comma thousands, two currency decimals.
class TextEditPropertiesTest : public ::testing::Test {
protected:
    // The expected texts in this file are written for these three global settings. Any one of them
    // taken from the machine's locale would change results such as 1,234,567.89 or the two
    // decimals of a currency value.
    void SetUp() override {
        DecimalSeparator = L'.';
        ThousandSeparator = L',';
        CurrencyDecimals = 2;
    }
    // As a fixture member it is constructed before SetUp writes the globals and destroyed after
    // the test body has ended, so its lifetime encloses all changes the tests make to the format
    // settings, including the separator set to 0 in the last test.
    TFormatSettingsSnapshot snapshot_;
};

// --- display text --------------------------------------------------------------------

TEST_F(TextEditPropertiesTest, UnfocusedValuesShowThroughTheDisplayFormat) {
    struct Case {
        const wchar_t* format;  // nullptr: not assigned
        Variant value;
        const wchar_t* text;
    };
    // In the three-section format the sign of the value picks the section: -2.26 takes the second
    // one, is rounded to 2.3 and gets brackets in place of the minus, while 0 takes the quoted
    // text of the third. Null and the empty string give an empty text, not a formatted zero.
    const Case cases[] = {
        {L"0.00", 1234.5, L"1234.50"},
        {L"#,##0.00", 1234567.891, L"1,234,567.89"},
        {L"0.0;(0.0);'zero'", -2.26, L"(2.3)"},
        {L"0.0;(0.0);'zero'", 0, L"zero"},
        {L"0.00", L"12.5", L"12.50"},  // a numeric text is formatted as its number
        {L"", L"abc", L"abc"},         // an empty format shows the text as it is
        {nullptr, 7.25, L"7.25"},
        {L"0.00", Null, L""},
        {L"0.00", String(), L""},
    };
    TTestNumberTextProperties properties(nullptr);
    for (const Case& c : cases) {
        // One properties object serves all rows, so the format of the row before has to be
        // cleared. Without this the nullptr row would run with the assigned empty format of the
        // row above it and no longer test an unassigned format.
        properties.RestoreDefaults();
        if (c.format) properties.SetDisplayFormat(c.format);
        EXPECT_EQ(properties.GetDisplayText(c.value, true), c.text) << VarToStr(c.value).c_str();
    }
}

TEST_F(TextEditPropertiesTest, ValuesThatAreNoNumbersAreRefused) {
    TTestNumberTextProperties properties(nullptr);
    properties.SetDisplayFormat(L"0.00");
    Variant shown;
    EXPECT_THROW(properties.EditValueToDisplayValue(L"abc", shown, false), EConvertError);
    // Caught by hand because the message is compared as well as the exception type. The
    // ADD_FAILURE is reached only if the call returns normally.
    try {
        properties.EditValueToDisplayValue(true, shown, false);
        ADD_FAILURE() << "a Boolean was formatted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Could not convert to numeric value");
    }
    // A plain text editor shows any value as its text.
    TqxTextEditProperties text(nullptr);
    text.EditValueToDisplayValue(true, shown, false);
    EXPECT_EQ(VarToStr(shown), L"True");
}

TEST_F(TextEditPropertiesTest, FocusedValuesFollowTheEditingFormat) {
    TTestProvider provider;
    struct Case {
        const wchar_t* editFormat;     // assigned EditFormat, or nullptr
        const wchar_t* displayFormat;  // assigned DisplayFormat, or nullptr
        bool useDisplayFormat;
        bool withProvider;
        bool currency;
        Integer precision;
        bool thousands;
        double value;
        const wchar_t* text;
    };
    // Traced examples: 3.14159 with a precision of 4 keeps four significant digits and gives
    // 3.142, while the currency row takes its two decimals from the CurrencyDecimals set in SetUp
    // and gives 3.14. The row with 2.26 appears twice to show that UseDisplayFormatWhenEditing
    // alone decides between 2.26 and 2.3.
    const Case cases[] = {
        {L"0.000", nullptr, false, false, false, 15, false, 2.5, L"2.500"},
        {nullptr, L"0.0", false, false, false, 15, false, 2.26, L"2.26"},  // display format only unfocused
        {nullptr, L"0.0", true, false, false, 15, false, 2.26, L"2.3"},
        {nullptr, nullptr, false, true, false, 4, false, 3.14159, L"3.142"},  // provider's precision
        {nullptr, nullptr, false, true, true, 15, false, 3.14159, L"3.14"},   // currency decimals
        {nullptr, nullptr, false, false, false, 15, true, -1234567.5, L"-1,234,567.5"},
    };
    for (const Case& c : cases) {
        // A new object for each row means that no format or flag carries over. The provider is
        // shared instead, so its fields are written in each round, even for rows that do not
        // attach it.
        TTestNumberTextProperties properties(nullptr);
        if (c.editFormat) properties.SetEditFormat(c.editFormat);
        if (c.displayFormat) properties.SetDisplayFormat(c.displayFormat);
        properties.SetUseDisplayFormatWhenEditing(c.useDisplayFormat);
        properties.thousands = c.thousands;
        provider.currency = c.currency;
        provider.precision = c.precision;
        if (c.withProvider) properties.SetDefaultValuesProvider(&provider);
        Variant shown;
        properties.EditValueToDisplayValue(c.value, shown, true);
        EXPECT_EQ(VarToStr(shown), c.text) << c.value;
    }
}

// The steps add one source at a time, each outranking those before it: the display format when
// UseDisplayFormatWhenEditing is set, then the provider's edit format, then the request to use the
// data source's text, and at the top an assigned EditFormat. The order of the statements matters,
// because earlier settings stay in force and each check shows that the newer one wins.
TEST_F(TextEditPropertiesTest, EditingFormatIsResolvedInSteps) {
    TTestProvider provider;
    TTestNumberTextProperties properties(nullptr);
    auto editing = [&](bool& AIsCurrency, bool& AUseDataText) {
        // Starts with a value no step would produce, so an empty result proves that
        // GetEditingFormat wrote the parameter and did not leave it alone. The two flags start as
        // true for the same reason.
        String format = L"junk";
        properties.GetEditingFormat(AIsCurrency, AUseDataText, format, nullptr);
        return format;
    };
    bool isCurrency = true;
    bool useDataText = true;
    // Nothing assigned, no provider: no format.
    EXPECT_EQ(editing(isCurrency, useDataText), L"");
    EXPECT_FALSE(isCurrency);
    EXPECT_FALSE(useDataText);

    properties.SetDefaultValuesProvider(&provider);
    provider.currency = true;
    EXPECT_EQ(editing(isCurrency, useDataText), L"");
    EXPECT_TRUE(isCurrency);  // the provider's currency, as no display format is given

    // The provider still reports currency here, yet the currency flag drops to false. Having a
    // display format is enough for that, even while the format itself is not used for editing and
    // the result stays empty.
    provider.displayFormat = L"0.0#";
    EXPECT_EQ(editing(isCurrency, useDataText), L"");  // display formats only with UseDisplayFormatWhenEditing
    EXPECT_FALSE(isCurrency);
    properties.SetUseDisplayFormatWhenEditing(true);
    EXPECT_EQ(editing(isCurrency, useDataText), L"0.0#");

    provider.editFormat = L"0.000";
    EXPECT_EQ(editing(isCurrency, useDataText), L"0.000");

    // The provider's edit format is still 0.000 at this point, but the non-numeric display format
    // comes first: the format is returned empty and the caller is told to use the data text.
    provider.nonNumeric = true;
    EXPECT_EQ(editing(isCurrency, useDataText), L"");
    EXPECT_TRUE(useDataText);

    // An editor in place does not take the data source's text.
    qvtest::TTestWindowlessEdit inplace(true);
    String format;
    properties.GetEditingFormat(isCurrency, useDataText, format, &inplace);
    EXPECT_EQ(format, L"0.000");
    EXPECT_FALSE(useDataText);
    // A standalone editor gives the same answer as the null editor used by the lambda; the editor
    // built with true above is the one that falls back to the provider's 0.000.
    qvtest::TTestWindowlessEdit standalone(false);
    properties.GetEditingFormat(isCurrency, useDataText, format, &standalone);
    EXPECT_TRUE(useDataText);

    properties.SetEditFormat(L"00");
    EXPECT_EQ(editing(isCurrency, useDataText), L"00");
    EXPECT_FALSE(useDataText);
    EXPECT_EQ(properties.EditFormat(), L"00");
    properties.SetDefaultValuesProvider(nullptr);
}

// --- effective values ----------------------------------------------------------------

TEST_F(TextEditPropertiesTest, EffectiveValuesComeFromAssignedThenProviderThenDefault) {
    TTestProvider provider;
    provider.displayFormat = L"0.0";
    provider.maxLength = 12;
    provider.maxValue = 99;
    provider.minValue = -9;
    TTestNumberTextProperties properties(nullptr);

    EXPECT_EQ(properties.DisplayFormat(), L"");
    EXPECT_EQ(properties.MaxLength(), 0);
    EXPECT_EQ(properties.MaxValue(), 0);
    EXPECT_EQ(properties.MinValue(), 0);

    properties.SetDefaultValuesProvider(&provider);
    EXPECT_EQ(properties.DisplayFormat(), L"0.0");
    EXPECT_EQ(properties.MaxLength(), 12);
    EXPECT_EQ(properties.MaxValue(), 99);
    EXPECT_EQ(properties.MinValue(), -9);

    properties.SetDisplayFormat(L"");  // assigned empty: the provider's no longer counts
    properties.SetMaxLength(3);
    // Zero is also the default, so this shows that the assigned flag decides and not the value:
    // the maximum becomes 0 although the provider still offers 99.
    properties.SetMaxValue(0);
    properties.SetMinValue(1);
    EXPECT_EQ(properties.DisplayFormat(), L"");
    EXPECT_EQ(properties.MaxLength(), 3);
    EXPECT_EQ(properties.MaxValue(), 0);
    EXPECT_EQ(properties.MinValue(), 1);

    // Clearing a flag hands the value back to the provider.
    properties.AssignedValues()->SetMaxLength(false);
    properties.AssignedValues()->SetDisplayFormat(false);
    EXPECT_EQ(properties.MaxLength(), 12);
    EXPECT_EQ(properties.DisplayFormat(), L"0.0");
    properties.SetDefaultValuesProvider(nullptr);
}

TEST_F(TextEditPropertiesTest, SettersNotifyOnlyRealChanges) {
    TqxTextEditProperties properties(nullptr);
    TTextChangeCounter changes(&properties);
    // A negative length is stored as 0. The effective length was 0 before as well, but the
    // property was not assigned, so setting the flag counts as the one change. The same call with
    // 0 below finds both flag and value in place and stays silent.
    properties.SetMaxLength(-3);
    EXPECT_EQ(properties.MaxLength(), 0);
    EXPECT_TRUE(properties.AssignedValues()->MaxLength());
    EXPECT_EQ(changes.count, 1);
    properties.SetMaxLength(0);
    // These three calls set the values the object already holds after construction. They have no
    // assigned flag to raise, so none of them may notify.
    properties.SetCharCase(ecNormal);
    properties.SetEchoMode(eemNormal);
    properties.SetHideSelection(true);
    EXPECT_EQ(changes.count, 1);
    properties.SetDisplayFormat(L"");  // first assignment counts even with the default value
    EXPECT_EQ(changes.count, 2);
    properties.SetDisplayFormat(L"");
    EXPECT_EQ(changes.count, 2);
    // KeepSearchPrefix matters only when the text comes from the items.
    properties.SetKeepSearchPrefix(false);
    EXPECT_EQ(changes.count, 2);
    // The list class reports qxtemItemsOnly, so the same call that was silent on the free-text
    // object above has to notify here.
    TTestListTextProperties list(nullptr);
    TTextChangeCounter listChanges(&list);
    list.SetKeepSearchPrefix(false);
    EXPECT_EQ(listChanges.count, 1);
    // Every change of the lookup items is a change.
    properties.LookupItems()->Add(L"one");
    EXPECT_EQ(changes.count, 3);
    // An alignment change is one change.
    properties.Alignment()->SetHorz(taRightJustify);
    EXPECT_EQ(changes.count, 4);
}

// --- bounds ------------------------------------------------------------------------------

TEST_F(TextEditPropertiesTest, ValuesOutsideTheBoundsAreRefused) {
    struct Case {
        bool minAssigned;
        double minValue;
        bool maxAssigned;
        double maxValue;
        double value;
        bool refused;
    };
    // clang-format off
    const Case cases[] = {
        {true, 1, true, 100, 1, false},
        {true, 1, true, 100, 100, false},
        {true, 1, true, 100, 0.5, true},
        {true, 1, true, 100, 100.01, true},
        {true, 10, true, 10, -1e9, false},  // equal bounds define nothing
        {true, 10, true, 10, 1e9, false},
        {false, 0, true, -5, 0, true},      // a lone maximum below the default minimum
        {false, 0, true, -5, -7, false},
        {true, 5, false, 0, 4, true},       // a lone minimum above the default maximum
        {true, 5, false, 0, 1e9, false},
        {true, 5, true, 0, 1e9, false},     // both assigned and reversed: nothing
        {false, 0, false, 0, 1e9, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        TTestNumberTextProperties properties(nullptr);
        if (c.minAssigned) properties.SetMinValue(c.minValue);
        if (c.maxAssigned) properties.SetMaxValue(c.maxValue);
        Variant value = c.value;
        TCaption errorText;
        bool error = false;
        // With a null editor the passed value itself is tested. The error text is filled in either
        // way: an accepted value leaves the general message behind with the error flag false, so
        // callers have to look at the flag and not at whether the text is empty.
        properties.ValidateDisplayValue(value, errorText, error, nullptr);
        EXPECT_EQ(error, c.refused) << c.minValue << ".." << c.maxValue << " " << c.value;
        EXPECT_EQ(errorText,
                  c.refused ? L"Value out of bounds" : L"Invalid input value. Use escape key to abandon changes");
    }
}

TEST_F(TextEditPropertiesTest, BoundsAreTestedOnTheEditorsValue) {
    TTestNumberTextProperties properties(nullptr);
    properties.SetMinValue(1);
    properties.SetMaxValue(100);
    qvtest::TTestWindowlessEdit edit(false);
    const struct {
        const wchar_t* text;
        bool refused;
    } cases[] = {{L"150", true}, {L"50", false}, {L"abc", false}, {L"-1", true}};
    // The text abc passes although both bounds are assigned: with an editor given, the bounds
    // check does not double as a check that the text is a number. 150 and -1 fall on either side
    // of 1..100 and are refused.
    for (const auto& c : cases) {
        Variant value = c.text;
        TCaption errorText;
        bool error = false;
        properties.ValidateDisplayValue(value, errorText, error, &edit);
        EXPECT_EQ(error, c.refused) << c.text;
    }
    // One entry per table row, so a new row needs a larger count here. The comparison stands
    // before the plain-text call below because that call is given the same editor.
    EXPECT_EQ(edit.focusedFlags, std::vector<bool>(4, false));  // the editor's own focus state

    // Only formatted values have bounds.
    TqxTextEditProperties text(nullptr);
    text.SetMinValue(1);
    text.SetMaxValue(100);
    Variant value = L"150";
    TCaption errorText;
    bool error = false;
    text.ValidateDisplayValue(value, errorText, error, &edit);
    EXPECT_FALSE(error);
}

// --- case, echo, length, items -------------------------------------------------------

TEST_F(TextEditPropertiesTest, DisplayTextTakesCaseAndPasswordEcho) {
    struct Case {
        TEditCharCase charCase;
        TqxEditEchoMode echo;
        WideChar passwordChar;
        const wchar_t* value;
        const wchar_t* text;
    };
    // A password character of 0 stands for the asterisk. The mask has one character for each
    // character of the text, so hello gives five and an empty text gives none.
    const Case cases[] = {
        {ecUpperCase, eemNormal, 0, L"abc \u00e9z", L"ABC \u00e9Z"},  // only ASCII letters change
        {ecLowerCase, eemNormal, 0, L"AbC \u00c9", L"abc \u00c9"},
        {ecNormal, eemNormal, 0, L"MiXed", L"MiXed"},
        {ecNormal, eemPassword, 0, L"hello", L"*****"},
        {ecUpperCase, eemPassword, L'#', L"hello", L"#####"},
        {ecNormal, eemPassword, 0, L"", L""},
    };
    for (const Case& c : cases) {
        TqxTextEditProperties properties(nullptr);
        properties.SetCharCase(c.charCase);
        properties.SetEchoMode(c.echo);
        properties.SetPasswordChar(c.passwordChar);
        EXPECT_EQ(properties.GetDisplayText(c.value, true), c.text) << c.value;
    }
    // Values compare as they are shown.
    TqxTextEditProperties properties(nullptr);
    // The two texts differ while no case is set. Once upper case is set, both are shown as ABC and
    // therefore count as equal.
    EXPECT_FALSE(properties.CompareDisplayValues(L"abc", L"ABC"));
    properties.SetCharCase(ecUpperCase);
    EXPECT_TRUE(properties.CompareDisplayValues(L"abc", L"ABC"));
}

TEST_F(TextEditPropertiesTest, ListTextsMustBeItems) {
    TTestListTextProperties properties(nullptr);
    properties.LookupItems()->Add(L"Red");
    properties.LookupItems()->Add(L"Green");
    struct Case {
        Byte mode;
        TEditCharCase charCase;
        const wchar_t* text;
        bool valid;
        const wchar_t* stored;
    };
    // The stored column records what the call leaves in its argument. A valid text is rewritten in
    // the case set, so red becomes RED, but it does not take the spelling of the item Red. A
    // refused text stays unchanged, and an empty text is valid in items-only mode although no item
    // is empty.
    const Case cases[] = {
        {qxtemItemsOnly, ecNormal, L"red", true, L"red"},  // items compare without case
        {qxtemItemsOnly, ecUpperCase, L"red", true, L"RED"},  {qxtemItemsOnly, ecNormal, L"Blue", false, L"Blue"},
        {qxtemItemsOnly, ecNormal, L"", true, L""},           {qxtemItemOrEmpty, ecNormal, L"Blue", false, L"Blue"},
        {qxtemFreeText, ecLowerCase, L"Blue", true, L"blue"},
    };
    for (const Case& c : cases) {
        properties.mode = c.mode;
        properties.SetCharCase(c.charCase);
        Variant value = c.text;
        EXPECT_EQ(properties.IsEditValueValid(value), c.valid) << c.text;
        EXPECT_EQ(VarToStr(value), c.stored) << c.text;
    }
    // A text that is no item is still shown, in the case set.
    properties.mode = qxtemItemsOnly;
    properties.SetCharCase(ecUpperCase);
    EXPECT_EQ(properties.GetDisplayText(L"Blue", true), L"BLUE");
    EXPECT_EQ(properties.GetDisplayText(L"red", true), L"RED");
    // Only texts are matched against the items. The number 5 is no item and is still accepted, and
    // it must keep its integer type although upper case is set at this point.
    Variant number = 5;
    EXPECT_TRUE(properties.IsEditValueValid(number));
    EXPECT_EQ(VarType(number), varInteger);
}

TEST_F(TextEditPropertiesTest, EditingModesAndViewStyles) {
    TqxTextEditProperties properties(nullptr);
    EXPECT_EQ(properties.GetTextEditingMode(), qxtemFreeText);
    EXPECT_TRUE(properties.CanIncrementalSearch());
    properties.SetIncrementalSearch(false);
    EXPECT_FALSE(properties.CanIncrementalSearch());
    EXPECT_TRUE(properties.CanResetEditValue());

    // The order of the rows matters. Each style differs from the one before, so each round is a
    // real change and notifies once, and vsNormal comes last so that the cursor is no longer
    // hidden when SetHideCursor is tested below.
    const struct {
        TqxTextEditViewStyle style;
        Byte layoutMode;
        bool hideCursor;
    } cases[] = {
        {vsHideCursor, 0, true}, {vsButtonsOnly, 1, true}, {vsButtonsAutoWidth, 2, true}, {vsNormal, 0, false}};
    for (const auto& c : cases) {
        TTextChangeCounter changes(&properties);
        properties.SetViewStyle(c.style);
        EXPECT_EQ(properties.ViewStyle(), c.style);
        EXPECT_EQ(properties.ButtonLayoutMode(), c.layoutMode);
        EXPECT_EQ(properties.HideCursor(), c.hideCursor);
        EXPECT_EQ(changes.count, 1);
    }
    // Hiding the cursor changes more than the look: the editing mode becomes qxtemNoEditing, and
    // resetting the edit value, allowed at the start of the test, is refused.
    properties.SetHideCursor(true);
    EXPECT_EQ(properties.GetTextEditingMode(), qxtemNoEditing);
    EXPECT_FALSE(properties.CanIncrementalSearch());
    EXPECT_FALSE(properties.CanResetEditValue());
}

// --- Assign ------------------------------------------------------------------------------

TEST_F(TextEditPropertiesTest, AssignCopiesSettingsFlagsAndItemsWithOneNotification) {
    TTestNumberTextProperties source(nullptr);
    TTextChangeCounter handler(&source);
    source.SetCharCase(ecUpperCase);
    source.SetEchoMode(eemPassword);
    source.SetPasswordChar(L'#');
    source.SetKeepSearchPrefix(false);
    source.SetHideSelection(false);
    source.SetImmediateUpdateText(true);
    source.SetIncrementalSearch(false);
    source.SetMRUMode(true);
    source.SetOEMConvert(true);
    source.SetImeMode(imChinese);
    source.SetImeName(L"ime");
    source.SetUseDisplayFormatWhenEditing(true);
    TqxEditAdditionalValidChars chars;
    chars.set('+');
    source.SetAdditionalValidChars(chars);
    // Added in reverse order on purpose. Sorting is switched on afterwards, and the target must
    // end up with both the sorted flag and the order a,b.
    source.LookupItems()->Add(L"b");
    source.LookupItems()->Add(L"a");
    source.SetLookupItemsSorted(true);
    source.SetDisplayFormat(L"0.00");
    source.SetMaxLength(7);
    source.SetMaxValue(10);
    source.OnNewLookupDisplayText = TqxNewLookupDisplayTextEvent(&handler, &TTextChangeCounter::NewLookupDisplayText);

    TTestNumberTextProperties target(nullptr);
    target.SetMinValue(3);  // the source's minimum is not assigned: the target's goes
    target.SetEditFormat(L"0");
    // Attached after the target's own setup, so the count starts at 0 and covers Assign alone.
    // More than twenty settings, items and flags are then copied, yet the listener may hear of it
    // only once.
    TTextChangeCounter changes(&target);
    target.Assign(&source);
    EXPECT_EQ(changes.count, 1);

    EXPECT_EQ(target.CharCase(), ecUpperCase);
    EXPECT_EQ(target.EchoMode(), eemPassword);
    EXPECT_EQ(target.PasswordChar(), L'#');
    EXPECT_FALSE(target.KeepSearchPrefix());
    EXPECT_FALSE(target.HideSelection());
    EXPECT_TRUE(target.ImmediateUpdateText());
    EXPECT_FALSE(target.IncrementalSearch());
    EXPECT_TRUE(target.MRUMode());
    EXPECT_TRUE(target.OEMConvert());
    EXPECT_EQ(target.ImeMode(), imChinese);
    EXPECT_EQ(target.ImeName(), L"ime");
    EXPECT_TRUE(target.UseDisplayFormatWhenEditing());
    EXPECT_EQ(target.AdditionalValidChars(), chars);
    EXPECT_TRUE(target.LookupItemsSorted());
    EXPECT_EQ(target.LookupItems()->CommaText(), L"a,b");
    EXPECT_EQ(target.DisplayFormat(), L"0.00");
    EXPECT_EQ(target.MaxLength(), 7);
    EXPECT_EQ(target.MaxValue(), 10);
    EXPECT_FALSE(target.AssignedValues()->MinValue());
    EXPECT_FALSE(target.AssignedValues()->EditFormat());
    EXPECT_TRUE(target.AssignedValues()->DisplayFormat());
    EXPECT_TRUE(target.AssignedValues()->MaxLength());
    EXPECT_EQ(target.OnNewLookupDisplayText, source.OnNewLookupDisplayText);
    // The target keeps its own listener.
    const int sourceChanges = handler.count;
    target.SetCharCase(ecLowerCase);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(handler.count, sourceChanges);

    // From a plain properties object only the common part is taken.
    TqxCustomEditProperties plain(nullptr);
    plain.SetAutoSelect(false);
    target.Assign(&plain);
    EXPECT_FALSE(target.AutoSelect());
    EXPECT_EQ(target.DisplayFormat(), L"0.00");
}

TEST_F(TextEditPropertiesTest, AssignedValuesAssignAndResetNotifyOnce) {
    TTestNumberTextProperties source(nullptr);
    source.SetDisplayFormat(L"0");
    source.SetMinValue(2);
    source.SetReadOnly(true);
    TTestNumberTextProperties target(nullptr);
    TTextChangeCounter changes(&target);
    // Three flags change in this one call, ReadOnly among them, which belongs to the same set of
    // flags. The notifications have to be gathered into one, and RestoreDefaults below has to do
    // the same when it clears them.
    target.AssignedValues()->Assign(source.AssignedValues());
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(target.AssignedValues()->DisplayFormat());
    EXPECT_TRUE(target.AssignedValues()->MinValue());
    EXPECT_TRUE(target.AssignedValues()->ReadOnly());
    EXPECT_FALSE(target.AssignedValues()->MaxLength());

    target.AssignedValues()->RestoreDefaults();
    EXPECT_EQ(changes.count, 2);
    EXPECT_FALSE(target.AssignedValues()->DisplayFormat());
    EXPECT_FALSE(target.AssignedValues()->MinValue());
    EXPECT_FALSE(target.AssignedValues()->ReadOnly());
}

// --- streaming -----------------------------------------------------------------------

TEST_F(TextEditPropertiesTest, FlagsAreStreamedOnlyWhereTheValueCannotTellThem) {
    TTestTextPropertiesHolder holder(nullptr);
    holder.SetName(L"Holder");
    auto written = [&] { return WriteComponentText(&holder); };
    // A plain substring search. The checks for absence become strict with a short text: looking
    // for DisplayFormat alone also catches the flag line and the old property name.
    auto has = [](const String& AText, const wchar_t* ALine) { return AText.find(ALine) != String::npos; };

    String text = written();
    EXPECT_FALSE(has(text, L"DisplayFormat")) << text.c_str();
    EXPECT_FALSE(has(text, L"MaxLength")) << text.c_str();

    holder.Number()->SetDisplayFormat(L"0.00");
    // A maximum of 0 equals the default, so the number alone could not tell that it was assigned
    // and the flag has to be written. The minimum of -4 differs from the default, is written as a
    // value and implies its own flag, so no flag line may appear for it.
    holder.Number()->SetMaxValue(0);
    holder.Number()->SetMinValue(-4);
    holder.Text()->SetMaxLength(0);
    holder.Text()->SetDisplayFormat(L"");  // assigned, but the text editor does not publish it
    text = written();
    EXPECT_TRUE(has(text, L"Number.DisplayFormat = '0.00'")) << text.c_str();
    EXPECT_FALSE(has(text, L"Number.AssignedValues.DisplayFormat")) << text.c_str();
    EXPECT_TRUE(has(text, L"Number.AssignedValues.MaxValue = True")) << text.c_str();
    EXPECT_TRUE(has(text, L"Number.MinValue = -4")) << text.c_str();
    EXPECT_FALSE(has(text, L"Number.AssignedValues.MinValue")) << text.c_str();
    EXPECT_TRUE(has(text, L"Text.MaxLength = 0")) << text.c_str();
    EXPECT_TRUE(has(text, L"Text.AssignedValues.MaxLength = True")) << text.c_str();
    EXPECT_FALSE(has(text, L"Text.AssignedValues.DisplayFormat")) << text.c_str();
    EXPECT_FALSE(has(text, L"IsDisplayFormatAssigned")) << text.c_str();

    holder.Number()->SetDisplayFormat(L"");
    text = written();
    EXPECT_TRUE(has(text, L"Number.AssignedValues.DisplayFormat = True")) << text.c_str();
    EXPECT_FALSE(has(text, L"IsDisplayFormatAssigned")) << text.c_str();

    // Read back, the flags and values are as written.
    TTestTextPropertiesHolder copy(nullptr);
    // The text read here is the second one written, where Number has its display format assigned
    // but empty. The flag can therefore reach the copy only through its AssignedValues line.
    ReadComponentText(text, &copy);
    EXPECT_TRUE(copy.Number()->AssignedValues()->DisplayFormat());
    EXPECT_TRUE(copy.Number()->AssignedValues()->MaxValue());
    EXPECT_EQ(copy.Number()->MinValue(), -4);
    EXPECT_EQ(copy.Text()->MaxLength(), 0);
    EXPECT_TRUE(copy.Text()->AssignedValues()->MaxLength());
}

TEST_F(TextEditPropertiesTest, OldDataWithIsDisplayFormatAssignedSetsTheFlag) {
    TTestProvider provider;
    provider.displayFormat = L"0.0";
    TTestTextPropertiesHolder holder(nullptr);
    // The provider makes the flag visible from outside. Before reading, the effective format is
    // the provider's 0.0; once the flag is set, the stored empty format counts instead, although
    // the old data carries no format text at all.
    holder.Number()->SetDefaultValuesProvider(&provider);
    EXPECT_EQ(holder.Number()->DisplayFormat(), L"0.0");
    ReadComponentText(
        L"object Holder: TTestTextPropertiesHolder\n"
        L"  Number.IsDisplayFormatAssigned = True\n"
        L"end\n",
        &holder);
    EXPECT_TRUE(holder.Number()->AssignedValues()->DisplayFormat());
    EXPECT_EQ(holder.Number()->DisplayFormat(), L"");
    EXPECT_EQ(holder.Number()->GetDisplayText(2.5, true), L"2.5");
    holder.Number()->SetDefaultValuesProvider(nullptr);
}

// --- published list and locale changes -------------------------------------------------

TEST_F(TextEditPropertiesTest, TextEditorPropertiesPublishTheirList) {
    std::vector<String> names;
    // The order is compared too: the settings come alphabetically, followed by the events.
    // Publishing another property, dropping one or changing the order makes this test fail.
    // DisplayFormat and EditFormat are absent, which the streaming test above relies on.
    for (const TPropInfo* prop : TqxTextEditProperties::StaticClass()->Properties()) names.push_back(prop->Name);
    const std::vector<String> expected = {L"Alignment",
                                          L"AssignedValues",
                                          L"AutoSelect",
                                          L"BeepOnError",
                                          L"CharCase",
                                          L"EchoMode",
                                          L"HideSelection",
                                          L"ImeMode",
                                          L"ImeName",
                                          L"IncrementalSearch",
                                          L"LookupItems",
                                          L"LookupItemsSorted",
                                          L"MaxLength",
                                          L"OEMConvert",
                                          L"PasswordChar",
                                          L"ReadOnly",
                                          L"UseLeftAlignmentOnEditing",
                                          L"ValidateOnEnter",
                                          L"OnChange",
                                          L"OnEditValueChanged",
                                          L"OnNewLookupDisplayText",
                                          L"OnValidate"};
    EXPECT_EQ(names, expected);
}

TEST_F(TextEditPropertiesTest, LocaleChangesAreReportedAsChanges) {
    TqxTextEditProperties properties(nullptr);
    TTextChangeCounter changes(&properties);
    bool changingSeen = false;
    // FormatChanging is true only while the notification runs, so it has to be read inside the
    // callback. By the time SendMessageW returns it is false again, as the last check confirms.
    changes.onChange = [&] { changingSeen = properties.FormatChanging(); };
    const HWND wnd = FormatControllerInstance()->WindowHandle();
    ASSERT_NE(wnd, nullptr);
    // Windows names the section intl in this message when regional settings change. SendMessageW
    // returns after the window procedure has handled the message, so the count can be checked at
    // once without running a message loop.
    SendMessageW(wnd, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(changingSeen);
    EXPECT_FALSE(properties.FormatChanging());
}

// --- number texts --------------------------------------------------------------------

TEST_F(TextEditPropertiesTest, ThousandSeparatorsGroupTheIntegerPart) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"1234567", L"1,234,567"},
        {L"1234567.12345", L"1,234,567.12345"},
        {L"-123", L"-123"},
        {L"-1234", L"-1,234"},
        {L"+1234", L"+1,234"},
        {L"12", L"12"},
        {L"1,23,4567", L"1,234,567"},         // old separators are dropped first
        {L"  12345E+10 ", L"  12,345E+10 "},  // blanks and exponent kept aside
        {L"1234.5e-3", L"1,234.5e-3"},
        {L"", L""},
        {L"   ", L"   "},
    };
    for (const auto& c : cases) {
        String s = c.in;
        InsertThousandSeparators(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    String s = L"1,234,567.5E3";
    String exponent;
    // Cuts the exponent out of the text and hands it over with its letter, leaving 1,234,567.5
    // behind. The separators are then removed from that remainder, which is why the final text has
    // no E3.
    ExtractExponentPart(s, exponent);
    EXPECT_EQ(exponent, L"E3");
    RemoveThousandSeparators(s);
    EXPECT_EQ(s, L"1234567.5");
    // A locale without a thousand separator groups nothing.
    ThousandSeparator = 0;
    s = L"1234567";
    InsertThousandSeparators(s);
    EXPECT_EQ(s, L"1234567");
}

}  // namespace
