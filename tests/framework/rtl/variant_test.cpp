/*
 * Checks how Variant values are built, converted, compared, combined and passed through the
 * automation layer's VARIANT. Most of the checks are tables: a row holds input variants with the
 * expected value, type code or order, and a loop applies the operation and labels a failure with
 * the row's types, texts or number. Conversions between text and numbers or dates read global
 * format settings, so the fixture sets known ones before a test body runs, and some tests change
 * them halfway through. Later tests cover array variants, reference counts of held interfaces, and
 * round trips through VARIANT.
 */
#include "framework/rtl/win32.h"
#include <oleauto.h>

#include "framework/rtl/variant.h"

#include <gtest/gtest.h>

#include "framework/rtl/format_settings.h"

namespace {

class VariantTest : public ::testing::Test {
protected:
    // Constructed with the fixture, before SetUp assigns the globals, so the snapshot is made
    // while the previous settings are still in place. The tests change the separators and formats
    // and do not put them back themselves.
    TFormatSettingsSnapshot saved_;
    void SetUp() override {
        DecimalSeparator = L'.';
        DateSeparator = L'/';
        TimeSeparator = L':';
        ShortDateFormat = L"m/d/yyyy";
        LongTimeFormat = L"hh:nn:ss";
    }
};

TEST_F(VariantTest, ConstructionGivesTheTypeCodes) {
    // The C++ type of the argument picks the code, not the size of the value: short(1), 1, 1u and
    // Byte(1) hold the same number under four codes. Wide text becomes varString; varOleStr has to
    // be asked for through FromOleString. VarArrayOf yields Variant elements even when its items
    // are plain integers.
    const std::pair<Variant, TVarType> cases[] = {
        {Variant(), varEmpty},
        {Null, varNull},
        {Variant(short(1)), varSmallint},
        {Variant(1), varInteger},
        {Variant(1.5f), varSingle},
        {Variant(1.5), varDouble},
        {Variant(Currency(1.5)), varCurrency},
        {Variant::FromDateTime(45000.5), varDate},
        {Variant::FromOleString(L"x"), varOleStr},
        {Variant::FromError(5), varError},
        {Variant(true), varBoolean},
        {Variant(static_cast<signed char>(-1)), varShortInt},
        {Variant(Byte(1)), varByte},
        {Variant(Word(1)), varWord},
        {Variant(1u), varLongWord},
        {Variant(3000000000LL), varInt64},
        {Variant(L"text"), varString},
        {Variant(String(L"text")), varString},
        {VarArrayOf({1, 2}), varArray | varVariant},
        {VarArrayCreate({0, 3}, varInteger), varArray | varInteger},
    };
    for (const auto& [value, type] : cases) EXPECT_EQ(VarType(value), type) << ToUtf8(VarTypeAsText(type));
    EXPECT_TRUE(VarIsNull(Null));
    EXPECT_TRUE(VarIsEmpty(Unassigned));
    // Numeric and ordinal are different sets: Currency counts as numeric, while a Boolean is
    // ordinal but not numeric.
    EXPECT_TRUE(VarIsNumeric(Variant(Currency(1))));
    EXPECT_FALSE(VarIsNumeric(Variant(true)));
    EXPECT_TRUE(VarIsOrdinal(Variant(true)));
    EXPECT_FALSE(VarIsOrdinal(Variant(1.0)));
    EXPECT_TRUE(VarIsFloat(Variant(1.0f)));
    EXPECT_TRUE(VarIsStr(Variant::FromOleString(L"")));
    // An empty item list still makes an array, not an Empty variant.
    EXPECT_TRUE(VarIsArray(VarArrayOf({})));
}

TEST_F(VariantTest, ToText) {
    // The single 0.1f must print as 0.1; widened to double and printed with 15 digits it would
    // show 0.100000001490116. One third pins the 15 digits for doubles. A date at midnight prints
    // without a time part, and any other time is added in LongTimeFormat.
    const std::pair<Variant, const wchar_t*> cases[] = {
        {Variant(), L""},
        {Null, L""},
        {Variant(true), L"True"},
        {Variant(false), L"False"},
        {Variant(-42), L"-42"},
        {Variant(3000000000LL), L"3000000000"},
        {Variant(Byte(200)), L"200"},
        {Variant(2.5), L"2.5"},
        {Variant(0.1f), L"0.1"},
        {Variant(1.0 / 3), L"0.333333333333333"},
        {Variant(Currency(12.3456)), L"12.3456"},
        {Variant::FromDateTime(EncodeDate(2024, 3, 9)), L"3/9/2024"},
        {Variant::FromDateTime(EncodeDate(2024, 3, 9) + EncodeTime(14, 5, 6, 0)), L"3/9/2024 14:05:06"},
        {Variant(L"\u4fe1\u9053"), L"\u4fe1\u9053"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(VarToStr(value), text) << ToUtf8(VarTypeAsText(value.Type()));
    // Null has two text readings: VarToStr gives empty text, while AsString refuses the
    // conversion. Callers that need to tell Null from empty text can use VarToStrDef with their
    // own default.
    EXPECT_THROW(Null.AsString(), EVariantTypeCastError);
    EXPECT_EQ(VarToStrDef(Null, L"(none)"), L"(none)");
    EXPECT_EQ(VarAsType(Variant(5), varOleStr).Type(), varOleStr);
    EXPECT_EQ(VarAsType(Variant(5), varString).AsString(), L"5");

    // The settings are read at the time of the conversion, so a change applies to the next call.
    // In ShortDateFormat the slash stands for DateSeparator, which is why dd/mm/yyyy prints
    // 09.03.2024 here.
    DecimalSeparator = L',';
    ShortDateFormat = L"dd/mm/yyyy";
    DateSeparator = L'.';
    EXPECT_EQ(VarToStr(Variant(2.5)), L"2,5");
    EXPECT_EQ(VarToStr(Variant::FromDateTime(EncodeDate(2024, 3, 9))), L"09.03.2024");
}

TEST_F(VariantTest, FromTextAndBetweenScalars) {
    // An Empty expected value marks a row whose conversion must overflow; the loop below relies on
    // this, so a row that should really yield Empty cannot be written this way.
    struct Case {
        Variant from;
        TVarType to;
        Variant expected;
    };
    // A dollar sign introduces hexadecimal, so $10 is 16, and blanks around a number are ignored.
    // Text for a Boolean may be a word or a number, where nonzero means True. Currency keeps four
    // decimals, so 12.34567 becomes 12.3457. An Empty source converts to the zero or empty text of
    // the target type.
    const Case cases[] = {
        {Variant(L"42"), varInteger, Variant(42)},
        {Variant(L" -7 "), varSmallint, Variant(short(-7))},
        {Variant(L"$10"), varInteger, Variant(16)},
        {Variant(L"2.5"), varDouble, Variant(2.5)},
        {Variant(L"2.5"), varInteger, Variant(2)},  // rounds halves to even
        {Variant(L"3.5"), varInteger, Variant(4)},
        {Variant(L"1e3"), varInt64, Variant(1000LL)},
        {Variant(L"true"), varBoolean, Variant(true)},
        {Variant(L"False"), varBoolean, Variant(false)},
        {Variant(L"0"), varBoolean, Variant(false)},
        {Variant(L"-1"), varBoolean, Variant(true)},
        {Variant(L"12.34567"), varCurrency, Variant(Currency(12.3457))},
        {Variant(L"3/9/2024"), varDate, Variant::FromDateTime(EncodeDate(2024, 3, 9))},
        {Variant(L"3/9/2024 10:30"), varDate, Variant::FromDateTime(EncodeDate(2024, 3, 9) + EncodeTime(10, 30, 0, 0))},
        {Variant(true), varInteger, Variant(-1)},
        {Variant(false), varDouble, Variant(0.0)},
        {Variant(7), varBoolean, Variant(true)},
        {Variant(2.5), varInteger, Variant(2)},
        {Variant(-2.5), varInteger, Variant(-2)},
        {Variant(2.5), varCurrency, Variant(Currency(2.5))},
        {Variant(45000.25), varDate, Variant::FromDateTime(45000.25)},
        {Variant::FromDateTime(45000.25), varDouble, Variant(45000.25)},
        {Variant(300), varByte, Variant()},        // overflow
        {Variant(70000), varSmallint, Variant()},  // overflow
        {Variant(), varInteger, Variant(0)},
        {Variant(), varString, Variant(L"")},
    };
    for (const Case& c : cases) {
        const String label = VarToStr(c.from) + L" -> " + VarTypeAsText(c.to);
        // Picks out the overflow rows, such as 300 into a byte that ends at 255 or 70000 into a
        // smallint that ends at 32767. Rows with an Empty source are kept out, as Empty converts
        // without error.
        if (c.expected.IsEmpty() && c.to != varEmpty && c.from.Type() != varEmpty) {
            EXPECT_THROW(VarAsType(c.from, c.to), EVariantOverflowError) << ToUtf8(label);
            continue;
        }
        const Variant result = VarAsType(c.from, c.to);
        // The type needs its own check because == compares across types: a result of 16.0 would
        // equal the expected 16 and hide a wrong type.
        EXPECT_EQ(result.Type(), c.to) << ToUtf8(label);
        EXPECT_TRUE(result == c.expected) << ToUtf8(label) << " gave " << ToUtf8(VarToStr(result));
    }
    // These fail for different reasons, so the loop accepts any exception derived from
    // EVariantError. Null to varString fails here although VarToStr turns Null into empty text.
    const std::pair<Variant, TVarType> failures[] = {
        {Variant(L"abc"), varInteger},
        {Variant(L"abc"), varDouble},
        {Variant(L"maybe"), varBoolean},
        {Variant(L"31/31/2024"), varDate},
        {Null, varInteger},
        {Null, varString},
        {VarArrayOf({1}), varInteger},
        {Variant::FromError(1), varDouble},
    };
    for (const auto& [from, to] : failures) {
        EXPECT_THROW(VarAsType(from, to), EVariantError) << ToUtf8(VarTypeAsText(from.Type()));
    }
    // EXPECT_THROW would not give access to the message, so the exception is caught by hand; FAIL
    // ends the test if nothing is thrown.
    try {
        Variant(L"abc").AsInteger();
        FAIL();
    } catch (const EVariantTypeCastError& error) {
        EXPECT_EQ(error.Message(), L"Could not convert variant of type (String) into type (Integer)");
    }
    // Text follows the decimal separator of the settings.
    DecimalSeparator = L',';
    EXPECT_EQ(Variant(L"2,5").AsDouble(), 2.5);
    // With a comma as the decimal separator the point is not accepted as a second choice, so 2.5
    // fails instead of being read as some other number.
    EXPECT_THROW(Variant(L"2.5").AsDouble(), EVariantTypeCastError);
    // Dates in the day-first order of another locale, and the locale's own reading as a fallback.
    ShortDateFormat = L"dd/mm/yyyy";
    DateSeparator = L'.';
    // Day and month are both valid either way round, so this proves that the order comes from
    // ShortDateFormat: 9 March, not 3 September.
    EXPECT_EQ(Variant(L"09.03.2024").AsDateTime(), EncodeDate(2024, 3, 9));
    EXPECT_EQ(Variant(L"9 March 2024").AsDateTime(), EncodeDate(2024, 3, 9));
    EXPECT_EQ(Variant(L"2024 03 09").AsDateTime(), EncodeDate(2024, 3, 9));
    // Day 0 is 30 December 1899. Day numbers have to agree with that count, because a date crosses
    // to VARIANT as a plain double.
    EXPECT_EQ(EncodeDate(2024, 3, 9), 45360);  // the automation layer's day numbers
}

TEST_F(VariantTest, ComparisonAndEquality) {
    struct Case {
        Variant a, b;
        // Only the sign counts: negative when a sorts before b, zero when they are equal, positive
        // when a sorts after b.
        int order;
    };
    // 4000000000u against -1 needs a type wider than 32 bits: as signed it would turn into
    // -294967296, and as unsigned the -1 would turn into 4294967295, both giving the wrong order.
    // Empty equals both 0 and empty text, while Null sorts below either.
    const Case cases[] = {
        {Variant(1), Variant(2), -1},
        {Variant(2.5), Variant(2), 1},
        {Variant(3000000000LL), Variant(5), 1},
        {Variant(static_cast<unsigned short>(7)), Variant(7), 0},  // mixed integer kinds
        {Variant(static_cast<unsigned short>(7)), Variant(8.5), -1},
        {Variant(4000000000u), Variant(-1), 1},
        {Variant(static_cast<signed char>(-3)), Variant(static_cast<unsigned char>(3)), -1},
        {Variant(Currency(1.5)), Variant(1.5), 0},
        {Variant(L"abc"), Variant(L"abd"), -1},
        {Variant(L"abc"), Variant(L"abc"), 0},
        {Variant(L"10"), Variant(9), 1},  // text read as a number
        {Variant(L"1.5"), Variant(1.5), 0},
        {Variant(L"True"), Variant(true), 0},
        {Variant(true), Variant(false), -1},  // True is -1
        {Variant(), Variant(0), 0},
        {Variant(), Variant(L""), 0},
        {Variant::FromDateTime(EncodeDate(2024, 1, 2)), Variant(L"1/1/2024"), 1},
        {Null, Variant(0), -1},
        {Variant(L""), Null, 1},
    };
    for (const Case& c : cases) {
        const std::string label = ToUtf8(VarToStr(c.a) + L" vs " + VarToStr(c.b));
        EXPECT_EQ(c.a < c.b, c.order < 0) << label;
        EXPECT_EQ(c.a > c.b, c.order > 0) << label;
        // The two Null rows carry a nonzero order, so == must be false there while < and > still
        // give an answer.
        EXPECT_EQ(c.a == c.b, c.order == 0 && !c.a.IsNull() && !c.b.IsNull()) << label;
    }
    EXPECT_TRUE(Null == Null);
    // Empty matches 0 and empty text, but not Null, so the two kinds of missing value stay
    // distinct.
    EXPECT_FALSE(Null == Variant());
    // VarCompareValue reports Null against a number only as not equal, unlike the < operator,
    // which places Null first.
    EXPECT_EQ(VarCompareValue(Null, Variant(1)), vrNotEqual);
    EXPECT_EQ(VarCompareValue(Variant(1), Variant(1.0)), vrEqual);

    // Values that cannot be brought to a common type raise an error even for ==, which does not
    // simply answer false. The array row shows that the ordering of Null does not extend to
    // arrays.
    const std::pair<Variant, Variant> incompatible[] = {
        {Variant(L"abc"), Variant(1)},     {Variant(1), Variant(L"x1")},        {VarArrayOf({1}), Variant(1)},
        {Variant(L"yes?"), Variant(true)}, {Variant::FromError(1), Variant(1)}, {VarArrayOf({1}), Null},
    };
    for (const auto& [a, b] : incompatible) {
        EXPECT_THROW((void)(a == b), EVariantError) << ToUtf8(VarTypeAsText(a.Type()));
        EXPECT_THROW((void)(a < b), EVariantError) << ToUtf8(VarTypeAsText(a.Type()));
    }
}

TEST_F(VariantTest, ArithmeticAsTheAutomationLayerComputes) {
    struct Case {
        Variant result;
        Variant expected;
        TVarType type;
    };
    // The operators run while the table is built, so one that throws ends the test before any row
    // is checked. Two rows, 2147483647 + 1 and text "1" + 2, take their type from the operation
    // itself and so check the value alone. VarIntDiv cuts toward zero (-7 by 2 is -3) and VarMod
    // keeps the sign of the dividend (-7 by 3 leaves -1). VarShr fills with zero bits, so -1
    // shifted by 28 is 15; a sign-keeping shift would give -1.
    const Case cases[] = {
        {Variant(2) + Variant(3), Variant(5), varInteger},
        {Variant(2147483647) + Variant(1), Variant(2147483648LL), VarType(Variant(2147483647) + Variant(1))},
        {Variant(L"ab") + Variant(L"cd"), Variant(L"abcd"), varString},
        {Variant(L"1") + Variant(2), Variant(3), VarType(Variant(L"1") + Variant(2))},
        {Variant(L"1.5") + Variant(2), Variant(3.5), varDouble},
        {Variant() + Variant(L"x"), Variant(L"x"), varString},
        {Variant() + Variant(4), Variant(4), varInteger},
        {Variant(7) - Variant(10), Variant(-3), varInteger},
        {Variant(2.5) * Variant(2), Variant(5.0), varDouble},
        {Variant(7) / Variant(2), Variant(3.5), varDouble},
        {Variant(6) / Variant(3), Variant(2.0), varDouble},
        {VarIntDiv(Variant(7), Variant(2)), Variant(3), varInteger},
        {VarIntDiv(Variant(-7), Variant(2)), Variant(-3), varInteger},
        {VarMod(Variant(7), Variant(3)), Variant(1), varInteger},
        {VarMod(Variant(-7), Variant(3)), Variant(-1), varInteger},
        {VarAnd(Variant(true), Variant(false)), Variant(false), varBoolean},
        {VarOr(Variant(true), Variant(false)), Variant(true), varBoolean},
        {VarXor(Variant(true), Variant(true)), Variant(false), varBoolean},
        {VarAnd(Variant(12), Variant(10)), Variant(8), varInteger},
        {VarOr(Variant(12), Variant(3)), Variant(15), varInteger},
        {VarNot(Variant(true)), Variant(false), varBoolean},
        {VarNot(Variant(0)), Variant(-1), varInteger},
        {VarShl(Variant(1), Variant(4)), Variant(16), varInteger},
        {VarShr(Variant(-1), Variant(28)), Variant(15), varInteger},
        {VarShl(Variant(1LL), Variant(40)), Variant(1LL << 40), varInt64},
        {-Variant(5), Variant(-5), varInteger},
        {-Variant(L"2.5"), Variant(-2.5), varDouble},
        {Variant(Currency(1.25)) + Variant(Currency(2.5)), Variant(Currency(3.75)), varCurrency},
        {Variant::FromDateTime(45000) + Variant(1), Variant::FromDateTime(45001), varDate},
    };
    int row = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(VarType(c.result), c.type) << "row " << row;
        EXPECT_TRUE(c.result == c.expected) << "row " << row << ": " << ToUtf8(VarToStr(c.result));
        ++row;
    }
    // Widening instead of wrapping: the sum is exact whatever type carries it.
    EXPECT_EQ((Variant(2147483647) + Variant(1)).AsInt64(), 2147483648LL);
    EXPECT_NE(VarType(Variant(2147483647) + Variant(1)), varInteger);

    // Null as either operand makes the result Null, also for text joining and for the Boolean And.
    for (const Variant& result : {Variant(1) + Null, Null * Variant(2), VarAnd(Null, Variant(true)), -Null,
                                  VarNot(Null), VarShl(Null, Variant(1)), Null + Variant(L"a")}) {
        EXPECT_TRUE(VarIsNull(result));
    }
    // The / operator divides as floating point and reports EZeroDivide, while the integer
    // operations report EDivByZero; handlers have to tell the two apart.
    EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
    EXPECT_THROW(VarIntDiv(Variant(1), Variant(0)), EDivByZero);
    EXPECT_THROW(VarMod(Variant(1), Variant(0)), EDivByZero);
    // Two texts joined by + are concatenated, but a number on one side makes it an addition, so
    // the text must be convertible. Multiplication has no text meaning, so it converts even when
    // both sides are text.
    EXPECT_THROW(Variant(L"abc") + Variant(1), EVariantTypeCastError);
    EXPECT_THROW(Variant(L"abc") * Variant(L"2"), EVariantTypeCastError);
    EXPECT_THROW(VarArrayOf({1}) + Variant(1), EVariantInvalidOpError);
    EXPECT_THROW(-Variant(VarArrayOf({1})), EVariantInvalidOpError);
    // A 32-bit sum can widen to a larger type, but the largest 64-bit integer has no wider integer
    // to go to, so the addition raises an error instead of wrapping.
    EXPECT_THROW(Variant(9223372036854775807LL) + Variant(1LL), EVariantOverflowError);
}

TEST_F(VariantTest, Arrays) {
    // Bounds come as low and high pairs, one pair per dimension: 1 to 3 and 0 to 1, six elements
    // that start at 0.
    Variant grid = VarArrayCreate({1, 3, 0, 1}, varInteger);
    EXPECT_EQ(VarArrayDimCount(grid), 2);
    EXPECT_EQ(VarArrayLowBound(grid, 1), 1);
    EXPECT_EQ(VarArrayHighBound(grid, 1), 3);
    EXPECT_EQ(VarArrayLowBound(grid, 2), 0);
    EXPECT_EQ(VarArrayHighBound(grid, 2), 1);
    EXPECT_EQ(grid.GetElement({2, 1}).AsInteger(), 0);
    grid.SetElement({2, 1}, Variant(L"17"));  // kept as the element type
    EXPECT_EQ(grid.GetElement({2, 1}).Type(), varInteger);
    EXPECT_EQ(grid.GetElement({2, 1}).AsInteger(), 17);
    EXPECT_EQ(grid.GetElement({2, 0}).AsInteger(), 0);
    EXPECT_THROW(grid.GetElement({4, 0}), EVariantBadIndexError);
    // The number of indexes must match the number of dimensions; a single index does not select a
    // row.
    EXPECT_THROW(grid.GetElement({1}), EVariantBadIndexError);
    // Dimensions are counted from 1, so 3 is past the end of this two-dimensional array.
    EXPECT_THROW(VarArrayHighBound(grid, 3), EVariantBadIndexError);
    EXPECT_THROW(grid.SetElement({1, 0}, Variant(L"x")), EVariantTypeCastError);

    const Variant copy = grid;  // copies are independent
    grid.SetElement({1, 0}, Variant(5));
    // The copy was taken after the failed SetElement above, so the 0 also shows that the refused
    // text left the element unchanged.
    EXPECT_EQ(copy.GetElement({1, 0}).AsInteger(), 0);

    Variant list = VarArrayOf({1, L"two", 3.0, Null});
    EXPECT_EQ(VarArrayHighBound(list, 1) - VarArrayLowBound(list, 1) + 1, 4);
    EXPECT_EQ(list[1].AsString(), L"two");
    EXPECT_TRUE(VarIsNull(list[3]));
    // The argument is the new high bound, not a count: 1 keeps elements 0 and 1 and drops the
    // other two.
    VarArrayRedim(list, 1);
    EXPECT_EQ(VarArrayHighBound(list, 1), 1);
    EXPECT_EQ(list[0].AsInteger(), 1);
    VarArrayRedim(list, 5);
    // Growing again does not bring back dropped elements; new places in a Variant array start
    // Empty.
    EXPECT_TRUE(VarIsEmpty(list[5]));
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
    // Asking a scalar for its dimension count gives 0, but asking for a bound is an error, so code
    // that may meet scalars checks the count first.
    EXPECT_THROW(VarArrayLowBound(Variant(1), 1), EVariantError);
    // The start value follows the element type: Empty for Variant elements, but a string of type
    // varOleStr for OLE strings.
    EXPECT_EQ(VarArrayCreate({0, 9}, varVariant)[9].Type(), varEmpty);
    EXPECT_EQ(VarArrayCreate({0, 9}, varOleStr)[9].Type(), varOleStr);
}

// A counted object to watch references.
class Counted : public IUnknown {
public:
    // Starts at 1 for the test's own reference. The object lives on the stack and Release never
    // deletes it, so the count can still be read after the last Variant has let go.
    ULONG references = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
};

TEST_F(VariantTest, InterfacesAreReferenceCounted) {
    Counted object;
    {
        Variant held(static_cast<IUnknown*>(&object));
        EXPECT_EQ(held.Type(), varUnknown);
        EXPECT_EQ(object.references, 2u);
        Variant copy = held;
        EXPECT_EQ(object.references, 3u);
        // A move takes over the reference without AddRef, so the count stays at 3; a copy here
        // would make it 4.
        Variant moved = std::move(copy);
        EXPECT_EQ(object.references, 3u);
        // Assigning another value over an interface has to release it first, which brings the
        // count back to 2.
        moved = Variant(1);
        EXPECT_EQ(object.references, 2u);
        EXPECT_EQ(held.AsUnknown(), &object);
        EXPECT_THROW((void)(held == Variant(1)), EVariantInvalidOpError);
        EXPECT_THROW(held.AsInteger(), EVariantTypeCastError);
        // Left uninitialised, so ToOle must write it as pure output and not clear an earlier
        // content.
        VARIANT ole;
        held.ToOle(reinterpret_cast<tagVARIANT&>(ole));
        EXPECT_EQ(object.references, 3u);
        // ToOle gave the VARIANT a reference of its own; without this call the count would end at
        // 2 after the scope instead of 1.
        VariantClear(&ole);
    }
    EXPECT_EQ(object.references, 1u);
    // A Variant made from a null interface pointer counts as clear.
    EXPECT_TRUE(VarIsClear(Variant(static_cast<IUnknown*>(nullptr))));
}

TEST_F(VariantTest, CrossesTheAutomationBoundary) {
    const Variant values[] = {Variant(),
                              Null,
                              Variant(5),
                              Variant(2.5),
                              Variant(true),
                              Variant(Currency(1.5)),
                              Variant::FromDateTime(45000.5),
                              Variant::FromOleString(L"\u4fe1"),
                              Variant(7LL),
                              Variant(Byte(9))};
    for (const Variant& value : values) {
        VARIANT ole;
        value.ToOle(reinterpret_cast<tagVARIANT&>(ole));
        // The VARIANT is cleared before the result is compared, so FromOle must make its own copy
        // of strings and other held data.
        const Variant back = Variant::FromOle(reinterpret_cast<tagVARIANT&>(ole));
        VariantClear(&ole);
        EXPECT_EQ(back.Type(), value.Type());
        EXPECT_TRUE(back == value || (back.IsNull() && value.IsNull()));
    }
    VARIANT ole;
    // The nested array checks that conversion goes down into elements: the inner array must arrive
    // as an array that can be indexed, not just as an opaque value.
    VarArrayOf({1, L"a", VarArrayOf({2})}).ToOle(reinterpret_cast<tagVARIANT&>(ole));
    EXPECT_EQ(V_VT(&ole), VT_ARRAY | VT_VARIANT);
    const Variant back = Variant::FromOle(reinterpret_cast<tagVARIANT&>(ole));
    VariantClear(&ole);
    EXPECT_EQ(back[0].AsInteger(), 1);
    EXPECT_EQ(back[1].AsString(), L"a");
    EXPECT_EQ(back[2][0].AsInteger(), 2);
}

}  // namespace
