// Editor defaults from a data set field: the answers per field class with the
// data set open, the base answers with it closed, and the field's destruction.
#include "controls/data/db/db_edit_defaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/data/field_types.h"
#include "framework/data/record_set.h"
#include "tests/controls/data/db_fixture.h"

using qv_test::AddDataSetField;

namespace {

// Each row pairs a maker with the answers the provider must give for that field while the data set
// is open. The rows are initialised by position, so a member added in the middle shifts the values
// behind it, and neighbouring bools would shift without a compile error.
struct DefaultsCase {
    const wchar_t* name;
    std::function<TField*(TDataSet*)> make;
    // Both limits are 0 in the rows whose maker sets none.
    Extended maxValue, minValue;
    Integer maxLength, precision;
    bool isFloat, currency, isBlob;
    Byte blobKind;
    // The first two are the answers of IsDisplayFormatDefined for false and for true, so a field
    // that only has its currency flag set gives false, true.
    bool formatDefined, currencyFormatDefined, nonNumericFormat;
    TAlignment alignment;
};

const DefaultsCase kDefaultsCases[] = {
    {L"integer with limits",
     [](TDataSet* d) {
         auto* f = AddDataSetField<TIntegerField>(d, L"F");
         f->SetMaxValue(99);
         f->SetMinValue(-5);
         return f;
     },
     99, -5, 0, 15, false, false, false, 0, false, false, false, taRightJustify},
    {L"float, precision 4",
     [](TDataSet* d) {
         auto* f = AddDataSetField<TFloatField>(d, L"F");
         f->SetPrecision(4);
         // The limits come back rounded to the field's precision, counted in significant digits
         // and not in decimals: with precision 4, 123.456789 becomes 123.5 and -0.000123456
         // becomes -0.0001235.
         f->SetMaxValue(123.456789);
         f->SetMinValue(-0.000123456);
         return f;
     },
     123.5, -0.0001235, 0, 4, true, false, false, 0, false, false, false, taRightJustify},
    {L"float, currency",
     [](TDataSet* d) {
         auto* f = AddDataSetField<TFloatField>(d, L"F");
         f->SetCurrency(true);
         return f;
     },
     0, 0, 0, 15, true, true, false, 0, false, true, false, taRightJustify},
    {L"float with a display format",
     [](TDataSet* d) {
         auto* f = AddDataSetField<TFloatField>(d, L"F");
         f->SetDisplayFormat(L"0.00");
         return f;
     },
     0, 0, 0, 15, true, false, false, 0, true, true, false, taRightJustify},
    {L"BCD",
     [](TDataSet* d) {
         auto* f = AddDataSetField<TBCDField>(d, L"F");
         // The limit goes in as a Currency and is compared as an Extended. This row expects a
         // precision of 0, not the 15 of the other rows that set none.
         f->SetMaxValue(::Currency(12.34));
         return f;
     },
     12.34, 0, 0, 0, true, false, false, 0, false, false, false, taRightJustify},
    {L"string of 20", [](TDataSet* d) { return AddDataSetField<TStringField>(d, L"F", 20); }, 0, 0, 20, 15, false,
     false, false, 0, false, false, false, taLeftJustify},
    {L"memo", [](TDataSet* d) { return AddDataSetField<TMemoField>(d, L"F"); }, 0, 0, 0, 15, false, false, true, 3,
     false, false, false, taLeftJustify},
    {L"date-time with a display format",
     [](TDataSet* d) {
         auto* f = AddDataSetField<TDateTimeField>(d, L"F");
         // The only row with a non-numeric format: the format counts as defined for both
         // arguments, yet the field is not a float and aligns left.
         f->SetDisplayFormat(L"yyyy-mm-dd");
         return f;
     },
     0, 0, 0, 15, false, false, false, 0, true, true, true, taLeftJustify},
};

TEST(DBEditDefaultsTest, AnswersPerFieldClassWithTheDataSetOpenAndClosed) {
    for (const DefaultsCase& c : kDefaultsCases) {
        SCOPED_TRACE(testing::Message() << String(c.name));
        TADODataSet data(nullptr);
        TField* field = c.make(&data);
        // The field has to be added before this call, which creates the data set from the fields
        // it already has.
        data.CreateDataSet();
        TqxCustomDBEditDefaultValuesProvider provider;
        provider.SetField(field);

        EXPECT_TRUE(provider.IsDataAvailable());
        // The tolerances absorb representation error only. A maximum left unrounded at 123.456789
        // would miss 123.5 by about 0.043 and fail.
        EXPECT_NEAR(provider.DefaultMaxValue(), c.maxValue, 1e-9);
        EXPECT_NEAR(provider.DefaultMinValue(), c.minValue, 1e-12);
        EXPECT_EQ(provider.DefaultMaxLength(), c.maxLength);
        EXPECT_EQ(provider.DefaultPrecision(), c.precision);
        EXPECT_EQ(provider.DefaultIsFloatValue(), c.isFloat);
        EXPECT_EQ(provider.DefaultCurrency(), c.currency);
        EXPECT_EQ(provider.IsBlob(), c.isBlob);
        EXPECT_EQ(provider.DefaultBlobKind(), c.blobKind);
        EXPECT_EQ(provider.IsDisplayFormatDefined(false), c.formatDefined);
        EXPECT_EQ(provider.IsDisplayFormatDefined(true), c.currencyFormatDefined);
        EXPECT_EQ(provider.HasNonNumericDisplayFormat(), c.nonNumericFormat);
        EXPECT_EQ(provider.DefaultAlignment(), c.alignment);
        EXPECT_TRUE(provider.CanModify());
        EXPECT_TRUE(provider.IsDataBound());

        // Closed: the base answers, except precision and currency.
        data.Close();
        // Comparing with a plain base provider instead of literals keeps these checks right if the
        // base defaults change.
        TqxCustomEditDefaultValuesProvider base;
        EXPECT_FALSE(provider.IsDataAvailable());
        EXPECT_EQ(provider.DefaultMaxValue(), base.DefaultMaxValue());
        EXPECT_EQ(provider.DefaultMinValue(), base.DefaultMinValue());
        EXPECT_EQ(provider.DefaultMaxLength(), base.DefaultMaxLength());
        EXPECT_EQ(provider.DefaultIsFloatValue(), base.DefaultIsFloatValue());
        EXPECT_EQ(provider.DefaultAlignment(), base.DefaultAlignment());
        EXPECT_EQ(provider.DefaultBlobKind(), 0);
        EXPECT_FALSE(provider.IsDisplayFormatDefined(true));
        EXPECT_FALSE(provider.CanModify());
        // These two still follow the row: the float field with precision 4 answers 4 after Close
        // as well.
        EXPECT_EQ(provider.DefaultPrecision(), c.precision);
        EXPECT_EQ(provider.DefaultCurrency(), c.currency);
    }
}

TEST(DBEditDefaultsTest, RulesOfTheFieldAndItsDestruction) {
    qv_test::ShopData shop(3, 3);
    TqxCustomDBEditDefaultValuesProvider provider;
    // A lookup field is edited through its key fields.
    provider.SetField(shop.orders->FieldByName(L"CustName"));
    EXPECT_TRUE(provider.CanModify());
    // Only the key field changes here, not the lookup field the provider holds, and that alone
    // turns the answer to false.
    shop.orders->FieldByName(L"CustID")->SetReadOnly(true);
    EXPECT_FALSE(provider.CanModify());

    TField* name = shop.customers->FieldByName(L"Name");
    name->SetRequired(true);
    name->SetEditMask(L">L");
    provider.SetField(name);
    EXPECT_TRUE(provider.DefaultRequired());
    String mask;
    provider.DefaultEditMask(mask);
    EXPECT_EQ(mask, L">L");
    name->SetReadOnly(true);
    EXPECT_TRUE(provider.DefaultReadOnly());
    EXPECT_FALSE(provider.CanModify());

    TField* balance = shop.customers->FieldByName(L"Balance");
    provider.SetField(balance);
    EXPECT_TRUE(provider.IsCharAllowed(L'7'));
    EXPECT_FALSE(provider.IsCharAllowed(L'x'));
    // The provider still points at the balance field when its data set is destroyed, and must let
    // go of it by itself. The local pointers name and balance dangle from here on, so nothing
    // below may use them.
    shop.customerSource.reset();
    shop.customers.reset();
    EXPECT_EQ(provider.Field(), nullptr);
    EXPECT_FALSE(provider.IsDataAvailable());
}

}  // namespace
