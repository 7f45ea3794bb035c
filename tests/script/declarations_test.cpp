/*
 * Checks how the script engine turns text into declarations, constants and positions, and how it
 * converts call arguments to Variants and back. Most tests run a table of inputs through one
 * function and compare each result with the row's expected values, printing the row's input or
 * kind when it fails. Parsed parameters are first flattened to text by Describe, so that a whole
 * list is compared at once. The tests share two pieces of process-wide state: the decimal
 * separator and the handle taken for an object, each to be put back by the test that changes it.
 */
#include "script/core/declarations.h"

#include <gtest/gtest.h>

#include "framework/rtl/format.h"
#include "framework/rtl/format_settings.h"
#include "script/core/argument_lists.h"
#include "tests/script/script_scope_fixture.h"
#include "tests/support/locale_guard.h"

namespace {

// A parameter as one text: name ":" type "/" code, then "var", "opt" and
// "=" default as they apply.
String Describe(const TscParamItem* param) {
    // The type code is written as a number, so a wrong code shows even when the type name is
    // right: "var S: String" becomes "S:String/4 var".
    String text = param->Name() + L":" + param->TypeName + L"/" + std::to_wstring(param->TypeCode);
    if (param->ByRef) text += L" var";
    if (param->Optional) text += L" opt";
    // A Null default means there is none to show. The type in brackets tells apart defaults that
    // read alike, as in "=0(Integer)".
    if (!param->DefaultValue.IsNull()) {
        text += L" =" + VarToStr(param->DefaultValue) + L"(" + VarTypeAsText(VarType(param->DefaultValue)) + L")";
    }
    return text;
}

TEST(ScriptDeclarations, ParsesTheDeclarationsHostsRegister) {
    scripttest::FakeScope scope;
    const struct {
        const wchar_t* text;
        const wchar_t* name;
        // Empty where nothing is returned, as for procedures and the constructor; the type code is
        // then tcClass.
        const wchar_t* typeName;
        TscTypeCode typeCode;
        bool isMacro;
        // Counts the parameters without a default, wherever they stand. In P these are S and U:
        // the name Unknown does not resolve, so U stays required although optional ones surround
        // it. In "a, b: Integer = 5" the default goes to b alone, which leaves one.
        Integer required;
        std::vector<String> params;
    } cases[] = {
        {L"function Get(Name: String): Variant", L"Get", L"Variant", tcVariant, false, 1, {L"Name:String/4"}},
        {L"procedure Set(Name: String; Value: Variant)",
         L"Set",
         L"",
         tcClass,
         false,
         2,
         {L"Name:String/4", L"Value:Variant/7"}},
        {L"macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant",
         L"IIF",
         L"Variant",
         tcVariant,
         true,
         3,
         {L"Expr:Boolean/1", L"TrueValue:Variant/7", L"FalseValue:Variant/7"}},
        {L"macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
         L"SUM",
         L"Variant",
         tcVariant,
         true,
         1,
         {L"Expr:Variant/7", L"Band:Variant/7 opt =0(Integer)", L"Flags:Integer/0 opt =0(Integer)"}},
        {L"function Max(a, b: Integer = 5): Integer",
         L"Max",
         L"Integer",
         tcInteger,
         false,
         1,
         {L"a:Integer/0", L"b:Integer/0 opt =5(Integer)"}},
        {L"procedure P(var S: String; const X: Extended = -1.5; Y: Boolean = True; Z: Variant = nil;"
         L" W: String = 'it''s'; U: Integer = Unknown; H: Integer = $10)",
         L"P",
         L"",
         tcClass,
         false,
         2,
         {L"S:String/4 var", L"X:Extended/2 opt =-1.5(Double)", L"Y:Boolean/1 opt =True(Boolean)",
          L"Z:Variant/7 opt =0(Integer)", L"W:String/4 opt =it's(String)", L"U:Integer/0",
          L"H:Integer/0 opt =16(Integer)"}},
        {L"function Now: TDateTime", L"Now", L"TDateTime", tcClass, false, 0, {}},
        {L"MacroProcedure Touch(var A, B: Integer)",
         L"Touch",
         L"",
         tcClass,
         true,
         2,
         {L"A:Integer/0 var", L"B:Integer/0 var"}},
        {L"constructor Create(AOwner: TComponent)", L"Create", L"", tcClass, false, 1, {L"AOwner:TComponent/5"}},
        {L"function Pos(Sub, S: String): Integer",
         L"Pos",
         L"Integer",
         tcInteger,
         false,
         2,
         {L"Sub:String/4", L"S:String/4"}},
        {L"function Broken(a: Integer", L"Broken", L"Integer", tcInteger, false, 1, {L"a:Integer/0"}},
        {L"procedure Empty()", L"Empty", L"", tcClass, false, 0, {}},
        {L"", L"", L"", tcClass, false, 0, {}},
    };
    for (const auto& c : cases) {
        // A symbol comes back even for empty or unclosed text, so it is used without a null check.
        const auto symbol = ParseDeclaration(c.text, &scope);
        const std::string what = ToUtf8(c.text);
        EXPECT_EQ(symbol->Name(), c.name) << what;
        EXPECT_EQ(symbol->TypeName, c.typeName) << what;
        EXPECT_EQ(symbol->TypeCode, c.typeCode) << what;
        EXPECT_EQ(symbol->IsMacro, c.isMacro) << what;
        EXPECT_EQ(symbol->RequiredCount(), c.required) << what;
        std::vector<String> params;
        for (Integer i = 0; i < symbol->Count(); ++i) params.push_back(Describe(symbol->Params(i)));
        EXPECT_EQ(params, c.params) << what;
    }
    // Without a scope every type name is taken for a class and named defaults are Null.
    const auto symbol = ParseDeclaration(L"function F(a: Integer = True): Integer", nullptr);
    EXPECT_EQ(symbol->TypeCode, tcClass);
    // The default True was dropped, so neither "opt" nor a value appears, and Integer has code 5,
    // as TComponent has in the table.
    EXPECT_EQ(Describe(symbol->Params(0)), L"a:Integer/5");
}

TEST(ScriptDeclarations, ParsesConstantsInAnyLocale) {
    // The loop below overwrites the global DecimalSeparator, so the guard is taken before the
    // first change and lives until the test ends.
    const qvtest::LocaleGuard restore;
    const struct {
        const wchar_t* text;
        Variant value;
        // The type is checked apart from the value because the size of a number decides it:
        // 2147483647 stays varInteger, while 2147483648, one more, becomes varInt64.
        TVarType type;
    } cases[] = {
        {L"", Null, varNull},
        {L"'abc'", L"abc", varString},
        {L"''", L"", varString},
        {L"'a''b'", L"a''b", varString},  // the tokenizer undoubles quotes, this does not
        {L"$FF", 255, varInteger},
        {L"2147483647", 2147483647, varInteger},
        {L"-2147483648", static_cast<Integer>(-2147483647 - 1), varInteger},
        {L"2147483648", 2147483648LL, varInt64},
        {L"3000000000", 3000000000LL, varInt64},
        {L"$100000000", 4294967296LL, varInt64},
        {L"1.5", 1.5, varDouble},
        {L"-2.5e3", -2500.0, varDouble},
        {L"1e3", 1000.0, varDouble},
    };
    // Script constants are written with a point whatever the separator, so 1.5 must give the same
    // double under both.
    for (const WideChar locale : {L'.', L','}) {
        DecimalSeparator = locale;
        for (const auto& c : cases) {
            const Variant value = ParseConstant(c.text);
            EXPECT_EQ(VarType(value), c.type) << ToUtf8(c.text);
            if (!c.value.IsNull()) {
                EXPECT_TRUE(value == c.value) << ToUtf8(c.text);
            }
        }
        // Text that is neither quoted nor a number must throw rather than give Null, which is kept
        // for empty text.
        EXPECT_THROW(ParseConstant(L"abc"), EConvertError);
        EXPECT_THROW(ParseConstant(L"1.2.3"), EConvertError);
    }
}

TEST(ScriptDeclarations, ParsesPositions) {
    const struct {
        const wchar_t* text;
        Integer column, line;
    } cases[] = {{L"", 0, 0}, {L"12:7", 7, 12}, {L"3:", 0, 3}, {L"5", 0, 5}, {L"x:y", 0, 0}};
    for (const auto& c : cases) {
        const TscPosition position = ParsePosition(c.text);
        EXPECT_EQ(position.Column, c.column) << ToUtf8(c.text);
        EXPECT_EQ(position.Line, c.line) << ToUtf8(c.text);
    }
}

class Host : public TObject {};

TEST(ScriptArguments, TypedArgumentsBecomeScriptValues) {
    Host host;
    const struct {
        TscArg arg;
        // Null marks the kinds that have no script value here: plain pointers, class references
        // and 64-bit integers. For these rows the type check alone decides.
        Variant value;
        TVarType type;
    } cases[] = {
        {TscArg(42), 42, varInteger},
        {TscArg(true), true, varBoolean},
        {TscArg(L'x'), L"x", varString},
        {TscArg(2.5), 2.5, varDouble},
        {TscArg(String(L"text")), L"text", varString},
        {TscArg(L"chars"), L"chars", varString},
        {TscArg(&host), ObjectToVariant(&host), varInteger},
        {TscArg(Variant(L"v")), L"v", varString},
        {TscArg(static_cast<const void*>(&host)), Null, varNull},
        {TscArg(Host::StaticClass()), Null, varNull},
        {TscArg(1LL << 40), Null, varNull},
    };
    for (const auto& c : cases) {
        const Variant value = ArgToVariant(c.arg);
        EXPECT_EQ(VarType(value), c.type) << c.arg.Kind();
        if (!c.value.IsNull()) {
            EXPECT_TRUE(value == c.value) << c.arg.Kind();
        }
    }
    // An object travels as an integer Variant, so the way back must yield the same address, and a
    // null object must come back as null.
    EXPECT_EQ(VariantToObject(ArgToVariant(TscArg(&host))), &host);
    EXPECT_EQ(VariantToObject(ArgToVariant(TscArg(static_cast<TObject*>(nullptr)))), nullptr);
    // The host lives on the stack, so its handle is released before the object goes away.
    ReleaseObjectHandle(&host);
}

TEST(ScriptArguments, VariantArraysBecomeFormatArguments) {
    // Long enough to show that a string of 300 characters passes through uncut.
    const String longText(300, L'w');
    // One value for each specifier in the format below, in order. The unsigned char must print as
    // the number 9, true as 1 and Null as nothing between the brackets.
    Variant values = VarArrayOf({static_cast<short>(7), 42, static_cast<unsigned char>(9), 1.5, Currency(2.25), L"text",
                                 longText, true, 5000000000LL, Null});
    auto args = VariantsToArgs(values);
    ASSERT_EQ(args.size(), 10u);
    EXPECT_EQ(Format(L"%d %d %d %.2f %.2f %s %s %d %d [%s]", args),
              L"7 42 9 1.50 2.25 text " + longText + L" 1 5000000000 []");
    // Freed only after Format has read the arguments; the list itself is emptied too.
    FreeArgs(args);
    EXPECT_TRUE(args.empty());
    // A Variant that is not an array counts as a list of one.
    EXPECT_EQ(Format(L"%d", VariantsToArgs(Variant(3))), L"3");
}

}  // namespace
