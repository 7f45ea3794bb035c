/*
 * Supplies the basic vocabulary of the script language: type names, constants and the functions
 * for conversion, formatting, dates, strings, mathematics and a few other jobs. The constructor
 * declares them in groups, each bound to one of six callbacks. On a call the engine passes the
 * upper-case function name, IdOf turns it into a number, and the callback's switch reads the
 * arguments by position and calls the runtime. Results return as variants, while var parameters
 * are written back with SetParam. Registration puts the module at the front of the list.
 */
#include "script/modules/standard_functions.h"

#include <cmath>
#include <unordered_map>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/com_objects.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/mask_edit.h"
#include "script/core/argument_lists.h"
#include "script/core/host_classes.h"

namespace script_standard {

QV_DEFINE_CLASS(TFunctions) {}

namespace {

// The function names each callback answers, mapped to a number once so that a
// call costs one lookup.
enum TFunctionId {
    // Stands for a name missing from the table in IdOf; it has no case in the callbacks, which
    // then return an empty variant.
    fnNone,
    // conversions
    fnIntToStr,
    fnFloatToStr,
    fnDateToStr,
    fnTimeToStr,
    fnDateTimeToStr,
    fnStrToInt,
    fnStrToFloat,
    fnStrToDate,
    fnStrToTime,
    fnStrToDateTime,
    // formatting
    fnFormat,
    fnFormatFloat,
    fnFormatDateTime,
    fnFormatMaskText,
    // dates
    fnEncodeDate,
    fnDecodeDate,
    fnEncodeTime,
    fnDecodeTime,
    fnDate,
    fnTime,
    fnNow,
    fnDayOfWeek,
    fnIsLeapYear,
    fnDaysInMonth,
    // strings
    fnLength,
    fnCopy,
    fnPos,
    fnDelete,
    fnDeleteStr,
    fnInsert,
    fnUppercase,
    fnLowercase,
    fnTrim,
    fnNameCase,
    fnCompareText,
    fnChr,
    fnOrd,
    fnSetLength,
    // mathematics
    fnRound,
    fnTrunc,
    fnInt,
    fnFrac,
    fnSqrt,
    fnAbs,
    fnSin,
    fnCos,
    fnArcTan,
    fnTan,
    fnExp,
    fnLn,
    fnPi,
    // others
    fnInc,
    fnDec,
    fnRaiseException,
    fnShowMessage,
    fnRandomize,
    fnRandom,
    fnValidInt,
    fnValidFloat,
    fnValidDate,
    fnCreateOleObject,
    fnVarArrayCreate,
    fnVarToStr,
    fnVarType,
};

struct TDeclaration {
    const wchar_t* Syntax;
    TFunctionId Id;
    const wchar_t* Name;  // upper case
};

// Builds the table on the first call and keeps it for the rest of the run, so later calls cost one
// hash lookup. The keys are upper case and the match is exact, so a name in another case gives
// fnNone.
TFunctionId IdOf(const String& upperName) {
    static const std::unordered_map<String, TFunctionId> ids = [] {
        std::unordered_map<String, TFunctionId> map;
        const std::pair<const wchar_t*, TFunctionId> names[] = {
            {L"INTTOSTR", fnIntToStr},
            {L"FLOATTOSTR", fnFloatToStr},
            {L"DATETOSTR", fnDateToStr},
            {L"TIMETOSTR", fnTimeToStr},
            {L"DATETIMETOSTR", fnDateTimeToStr},
            {L"STRTOINT", fnStrToInt},
            {L"STRTOFLOAT", fnStrToFloat},
            {L"STRTODATE", fnStrToDate},
            {L"STRTOTIME", fnStrToTime},
            {L"STRTODATETIME", fnStrToDateTime},
            {L"FORMAT", fnFormat},
            {L"FORMATFLOAT", fnFormatFloat},
            {L"FORMATDATETIME", fnFormatDateTime},
            {L"FORMATMASKTEXT", fnFormatMaskText},
            {L"ENCODEDATE", fnEncodeDate},
            {L"DECODEDATE", fnDecodeDate},
            {L"ENCODETIME", fnEncodeTime},
            {L"DECODETIME", fnDecodeTime},
            {L"DATE", fnDate},
            {L"TIME", fnTime},
            {L"NOW", fnNow},
            {L"DAYOFWEEK", fnDayOfWeek},
            {L"ISLEAPYEAR", fnIsLeapYear},
            {L"DAYSINMONTH", fnDaysInMonth},
            {L"LENGTH", fnLength},
            {L"COPY", fnCopy},
            {L"POS", fnPos},
            {L"DELETE", fnDelete},
            {L"DELETESTR", fnDeleteStr},
            {L"INSERT", fnInsert},
            {L"UPPERCASE", fnUppercase},
            {L"LOWERCASE", fnLowercase},
            {L"TRIM", fnTrim},
            {L"NAMECASE", fnNameCase},
            {L"COMPARETEXT", fnCompareText},
            {L"CHR", fnChr},
            {L"ORD", fnOrd},
            {L"SETLENGTH", fnSetLength},
            {L"ROUND", fnRound},
            {L"TRUNC", fnTrunc},
            {L"INT", fnInt},
            {L"FRAC", fnFrac},
            {L"SQRT", fnSqrt},
            {L"ABS", fnAbs},
            {L"SIN", fnSin},
            {L"COS", fnCos},
            {L"ARCTAN", fnArcTan},
            {L"TAN", fnTan},
            {L"EXP", fnExp},
            {L"LN", fnLn},
            {L"PI", fnPi},
            {L"INC", fnInc},
            {L"DEC", fnDec},
            {L"RAISEEXCEPTION", fnRaiseException},
            {L"SHOWMESSAGE", fnShowMessage},
            {L"RANDOMIZE", fnRandomize},
            {L"RANDOM", fnRandom},
            {L"VALIDINT", fnValidInt},
            {L"VALIDFLOAT", fnValidFloat},
            {L"VALIDDATE", fnValidDate},
            {L"CREATEOLEOBJECT", fnCreateOleObject},
            {L"VARARRAYCREATE", fnVarArrayCreate},
            {L"VARTOSTR", fnVarToStr},
            {L"VARTYPE", fnVarType},
        };
        // emplace keeps the first entry of a repeated name, so a second line for the same name
        // would have no effect.
        for (const auto& [name, id] : names) map.emplace(name, id);
        return map;
    }();
    const auto found = ids.find(upperName);
    return found == ids.end() ? fnNone : found->second;
}

// Arguments as the declared types.
Integer IntArg(TscMethodHelper* caller, Integer index) { return caller->GetParam(index).AsInteger(); }
// The value passes through a double, so an argument carries double precision even where Extended
// is wider.
Extended FloatArg(TscMethodHelper* caller, Integer index) { return caller->GetParam(index).AsDouble(); }
// Uses the variant's own AsString. Functions that take a Variant parameter, such as Length,
// ShowMessage and VarToStr, call the runtime's VarToStr instead.
String StrArg(TscMethodHelper* caller, Integer index) { return caller->GetParam(index).AsString(); }
// The cast keeps the low 16 bits: 65537 arrives as 1 and -1 as 65535.
Word WordArg(TscMethodHelper* caller, Integer index) { return static_cast<Word>(caller->GetParam(index).AsInteger()); }

// A whole number as the smallest integer variant that holds it.
Variant IntegerResult(Int64 value) {
    // 2147483647 is returned as an Integer, 2147483648 as a long long. Round, Trunc and Int rely
    // on it, since their results may need 64 bits.
    if (value >= INT32_MIN && value <= INT32_MAX) return static_cast<Integer>(value);
    return static_cast<long long>(value);
}

// A floating-point result; an operation outside the function's domain raises
// as the platform's floating-point unit does.
Variant MathResult(Extended argument, Extended result) {
    // Not-a-number counts as an error only when the function produced it: the square root of -1
    // raises, while an argument that already was not-a-number passes through.
    if (std::isnan(result) && !std::isnan(argument)) throw EInvalidOp(L"Invalid floating point operation");
    // The same rule for infinity: Exp(100000) raises an overflow, but an infinite argument may
    // give an infinite result.
    if (std::isinf(result) && !std::isinf(argument)) throw EOverflow(L"Floating point overflow");
    return static_cast<double>(result);
}

// Lowers the whole text first, then raises the first character and those after a blank: "john
// SMITH" becomes "John Smith". A blank at the very start does not count, so " john smith" becomes
// " john Smith".
String NameCase(const String& text) {
    String result = AnsiLowerCase(text);
    // An empty text has to leave here, as the next line indexes the first character.
    if (result.empty()) return result;
    result[0] = AnsiUpperCase(result.substr(0, 1))[0];
    // A blank at position 2 or later makes the next character upper case.
    for (size_t i = 1; i + 1 < result.size(); ++i) {
        // The loop bound i + 1 < size keeps this access inside the text when the last character is
        // a blank. After a double blank the first step upper-cases a blank, which changes nothing.
        if (result[i] == L' ') result[i + 1] = AnsiUpperCase(result.substr(i + 1, 1))[0];
    }
    return result;
}

// Runs a conversion just to see whether it raises, and drops its result. Framework exceptions mean
// False; an exception of another type passes through to the caller.
template <class F>
bool Accepts(F convert) {
    try {
        convert();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// February has its common length here; CallDate adds the leap day.
constexpr Byte kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// Declares the vocabulary in a fixed sequence: type names first, then the constants and function
// headers that mention them. Adding a function takes a header in the right group here, an
// enumerator, a line in the table of IdOf and a case in the callback of that group.
TFunctions::TFunctions(TscScript* AScript) : TscRTTIModule(AScript) {
    TscScript* script = Script;
    // Many names share one type code: Byte, Word and Cardinal are all tcInteger, and TDateTime is
    // tcFloat like Double. The table passes on the kind of value, not its width.
    const std::pair<const wchar_t*, TscTypeCode> types[] = {
        {L"Byte", tcInteger},    {L"Word", tcInteger},     {L"Integer", tcInteger},
        {L"Longint", tcInteger}, {L"Cardinal", tcInteger}, {L"TColor", tcInteger},
        {L"Boolean", tcBoolean}, {L"Real", tcFloat},       {L"Single", tcFloat},
        {L"Double", tcFloat},    {L"Extended", tcFloat},   {L"Currency", tcFloat},
        {L"TDate", tcFloat},     {L"TTime", tcFloat},      {L"TDateTime", tcFloat},
        {L"Char", tcChar},       {L"String", tcString},    {L"Variant", tcVariant},
        {L"Pointer", tcVariant}, {L"Array", tcArray},      {L"Constructor", tcConstructor},
    };
    for (const auto& [name, code] : types) script->AddType(name, code);

    script->AddConst(L"True", L"Boolean", true);
    script->AddConst(L"False", L"Boolean", false);
    // nil is the number 0 in a variant, whereas Null is the variant Null, so the two are different
    // values.
    script->AddConst(L"nil", L"Variant", 0);
    script->AddConst(L"Null", L"Variant", Null);
    script->Add(L"__StringHelper", new TscStringHelper(L"__StringHelper"));
    script->Add(L"__ArrayHelper", new TscArrayHelper(L"__ArrayHelper", L"Variant", tcVariant, -1));

    // Each callback knows the functions of its own group and nothing else. A header bound to the
    // wrong one would be accepted here, but calls to it would end in the default branch and return
    // an empty variant.
    const TscMethodCallback conv(this, &TFunctions::CallConv);
    const TscMethodCallback format(this, &TFunctions::CallFormat);
    const TscMethodCallback date(this, &TFunctions::CallDate);
    const TscMethodCallback string(this, &TFunctions::CallString);
    const TscMethodCallback math(this, &TFunctions::CallMath);
    const TscMethodCallback other(this, &TFunctions::CallOther);
    // Lives for this constructor only: Category refers to a string held elsewhere and Syntax to a
    // list built with the table, so a group must not be kept beyond the loop below.
    struct TGroup {
        const String& Category;
        TscMethodCallback Callback;
        std::initializer_list<const wchar_t*> Syntax;
    };
    // Category and callback are separate columns, so a function can be listed under one heading
    // and answered by another group's callback, as VarToStr is.
    const TGroup groups[] = {
        {CatConv,
         conv,
         {L"function IntToStr(i: Integer): String", L"function FloatToStr(e: Extended): String",
          L"function DateToStr(e: Extended): String", L"function TimeToStr(e: Extended): String",
          L"function DateTimeToStr(e: Extended): String"}},
        // VarToStr is a conversion answered with the other functions.
        {CatConv, other, {L"function VarToStr(v: Variant): String"}},
        {CatConv,
         conv,
         {L"function StrToInt(s: String): Integer", L"function StrToFloat(s: String): Extended",
          L"function StrToDate(s: String): Extended", L"function StrToTime(s: String): Extended",
          L"function StrToDateTime(s: String): Extended"}},
        {CatFormat,
         format,
         {L"function Format(Fmt: String; Args: array): String",
          L"function FormatFloat(Fmt: String; Value: Extended): String",
          L"function FormatDateTime(Fmt: String; DateTime: TDateTime): String",
          L"function FormatMaskText(EditMask: string; Value: string): string"}},
        {CatDate,
         date,
         {L"function EncodeDate(Year, Month, Day: Word): TDateTime",
          L"procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)",
          L"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime",
          L"procedure DecodeTime(Time: TDateTime; var Hour, Min, Sec, MSec: Word)", L"function Date: TDateTime",
          L"function Time: TDateTime", L"function Now: TDateTime", L"function DayOfWeek(aDate: TDateTime): Integer",
          L"function IsLeapYear(Year: Word): Boolean", L"function DaysInMonth(nYear, nMonth: Integer): Integer"}},
        {CatString,
         string,
         {L"function Length(s: Variant): Integer", L"function Copy(s: String; from, count: Integer): String",
          L"function Pos(substr, s: String): Integer", L"procedure Delete(var s: String; from, count: Integer)",
          L"procedure DeleteStr(var s: String; from, count: Integer)",
          L"procedure Insert(s: String; var s2: String; pos: Integer)", L"function Uppercase(s: String): String",
          L"function Lowercase(s: String): String", L"function Trim(s: String): String",
          L"function NameCase(s: String): String", L"function CompareText(s, s1: String): Integer",
          L"function Chr(i: Integer): Char", L"function Ord(ch: Char): Integer",
          L"procedure SetLength(var S: Variant; L: Integer)"}},
        {CatMath,
         math,
         {L"function Round(e: Extended): Integer", L"function Trunc(e: Extended): Integer",
          L"function Int(e: Extended): Integer", L"function Frac(X: Extended): Extended",
          L"function Sqrt(e: Extended): Extended", L"function Abs(e: Extended): Extended",
          L"function Sin(e: Extended): Extended", L"function Cos(e: Extended): Extended",
          L"function ArcTan(X: Extended): Extended", L"function Tan(X: Extended): Extended",
          L"function Exp(X: Extended): Extended", L"function Ln(X: Extended): Extended", L"function Pi: Extended"}},
        {CatOther,
         other,
         {L"procedure Inc(var i: Integer; incr: Integer = 1)", L"procedure Dec(var i: Integer; decr: Integer = 1)",
          L"procedure RaiseException(Param: String)", L"procedure ShowMessage(Msg: Variant)", L"procedure Randomize",
          L"function Random: Extended", L"function ValidInt(cInt: String): Boolean",
          L"function ValidFloat(cFlt: String): Boolean", L"function ValidDate(cDate: String): Boolean",
          L"function CreateOleObject(ClassName: String): Variant",
          L"function VarArrayCreate(Bounds: Array; Typ: Integer): Variant", L"function VarType(V: Variant): Integer"}},
    };
    for (const TGroup& group : groups) {
        for (const wchar_t* syntax : group.Syntax) script->AddMethod(syntax, group.Category, String(), group.Callback);
    }

    // These are the numbers VarType returns, for scripts to compare with. varArray and varByRef
    // are flags above varTypeMask: an array of variants is 8192 + 12 = 8204, and masking that with
    // 4095 gives 12 again.
    const std::pair<const wchar_t*, Integer> varTypes[] = {
        {L"varEmpty", 0},    {L"varNull", 1},     {L"varSmallint", 2},    {L"varInteger", 3},  {L"varSingle", 4},
        {L"varDouble", 5},   {L"varCurrency", 6}, {L"varDate", 7},        {L"varOleStr", 8},   {L"varDispatch", 9},
        {L"varError", 10},   {L"varBoolean", 11}, {L"varVariant", 12},    {L"varUnknown", 13}, {L"varShortInt", 16},
        {L"varByte", 17},    {L"varWord", 18},    {L"varLongWord", 19},   {L"varInt64", 20},   {L"varStrArg", 72},
        {L"varString", 256}, {L"varAny", 257},    {L"varTypeMask", 4095}, {L"varArray", 8192}, {L"varByRef", 16384},
    };
    for (const auto& [name, value] : varTypes) script->AddConst(name, L"Integer", value);
}

// Answers the conversions in both directions. The object and class are left unnamed because these
// are plain functions. A text that cannot be converted raises in the runtime routine, and the
// exception leaves through here.
Variant TFunctions::CallConv(TObject*, TClass, const String& MethodName, TscMethodHelper* Caller) {
    switch (IdOf(MethodName)) {
    // Reads 64 bits although the header says Integer, so a result of Round or Trunc beyond 32 bits
    // still prints in full.
    case fnIntToStr: return IntToStr(Caller->GetParam(0).AsInt64());
    case fnFloatToStr: return FloatToStr(FloatArg(Caller, 0));
    case fnDateToStr: return DateToStr(static_cast<TDateTime>(FloatArg(Caller, 0)));
    case fnTimeToStr: return TimeToStr(static_cast<TDateTime>(FloatArg(Caller, 0)));
    case fnDateTimeToStr: return DateTimeToStr(static_cast<TDateTime>(FloatArg(Caller, 0)));
    case fnStrToInt: return StrToInt(StrArg(Caller, 0));
    // The result is narrowed to double for the variant; the dates below go through FromDateTime
    // instead of a plain number.
    case fnStrToFloat: return static_cast<double>(StrToFloat(StrArg(Caller, 0)));
    case fnStrToDate: return Variant::FromDateTime(StrToDate(StrArg(Caller, 0)));
    case fnStrToTime: return Variant::FromDateTime(StrToTime(StrArg(Caller, 0)));
    case fnStrToDateTime: return Variant::FromDateTime(StrToDateTime(StrArg(Caller, 0)));
    default: return Variant();
    }
}

Variant TFunctions::CallFormat(TObject*, TClass, const String& MethodName, TscMethodHelper* Caller) {
    switch (IdOf(MethodName)) {
    case fnFormat: {
        std::vector<FormatArg> args = VariantsToArgs(Caller->GetParam(1));
        // The guard frees what VariantsToArgs set up, even when Format raises on a bad format
        // text. It is declared after args, so it runs while the vector still exists, and only once
        // the result has been built.
        const TScopeExit free([&args] { FreeArgs(args); });
        return Format(StrArg(Caller, 0), args);
    }
    case fnFormatFloat: return FormatFloat(StrArg(Caller, 0), FloatArg(Caller, 1));
    case fnFormatDateTime: return FormatDateTime(StrArg(Caller, 0), static_cast<TDateTime>(FloatArg(Caller, 1)));
    // The mask comes first and the value second, as in the declared header.
    case fnFormatMaskText: return FormatMaskText(StrArg(Caller, 0), StrArg(Caller, 1));
    default: return Variant();
    }
}

Variant TFunctions::CallDate(TObject*, TClass, const String& MethodName, TscMethodHelper* Caller) {
    switch (IdOf(MethodName)) {
    case fnEncodeDate:
        return Variant::FromDateTime(EncodeDate(WordArg(Caller, 0), WordArg(Caller, 1), WordArg(Caller, 2)));
    case fnDecodeDate: {
        // Filled by reference in DecodeDate. The script's variables are set afterwards, so if
        // decoding raises they keep their old values.
        Word year, month, day;
        DecodeDate(static_cast<TDateTime>(FloatArg(Caller, 0)), year, month, day);
        // Parameter 0 is the date itself, so the three var parameters begin at position 1.
        Caller->SetParam(1, year);
        Caller->SetParam(2, month);
        Caller->SetParam(3, day);
        return Variant();
    }
    case fnEncodeTime:
        return Variant::FromDateTime(
            EncodeTime(WordArg(Caller, 0), WordArg(Caller, 1), WordArg(Caller, 2), WordArg(Caller, 3)));
    case fnDecodeTime: {
        Word hour, minute, second, millisecond;
        DecodeTime(static_cast<TDateTime>(FloatArg(Caller, 0)), hour, minute, second, millisecond);
        // Positions 1 to 4 follow the header's order: hour, minute, second, millisecond.
        Caller->SetParam(1, hour);
        Caller->SetParam(2, minute);
        Caller->SetParam(3, second);
        Caller->SetParam(4, millisecond);
        return Variant();
    }
    case fnDate: return Variant::FromDateTime(Date());
    case fnTime: return Variant::FromDateTime(Time());
    case fnNow: return Variant::FromDateTime(Now());
    case fnDayOfWeek: return DayOfWeek(static_cast<TDateTime>(FloatArg(Caller, 0)));
    case fnIsLeapYear: return IsLeapYear(WordArg(Caller, 0));
    case fnDaysInMonth: {
        const Integer year = IntArg(Caller, 0);
        const Integer month = IntArg(Caller, 1);
        // A month outside 1 to 12 has no days.
        if (month < 1 || month > 12) return 0;
        // The range test comes before the cast to Word. Without it 67560 would wrap to 2024 and
        // count as a leap year; a year outside 1 to 65535 counts as a common one.
        const bool leap = year >= 1 && year <= 65535 && IsLeapYear(static_cast<Word>(year));
        // For February 2024 the table gives 28 and the leap day makes it 29. The month is known to
        // be 1 to 12 here, so the index stays between 0 and 11.
        return kDaysInMonth[month - 1] + (month == 2 && leap ? 1 : 0);
    }
    default: return Variant();
    }
}

// Functions that change a string work on a local copy and store it with SetParam; without that
// last step the script's variable would keep its old text.
Variant TFunctions::CallString(TObject*, TClass, const String& MethodName, TscMethodHelper* Caller) {
    switch (IdOf(MethodName)) {
    case fnLength: {
        const Variant value = Caller->GetParam(0);
        // Only the first dimension counts: bounds 0 to 4 give 4 - 0 + 1 = 5.
        if (VarIsArray(value)) return VarArrayHighBound(value, 1) - VarArrayLowBound(value, 1) + 1;
        // Other values are measured by their text, so the number 123 has length 3.
        return static_cast<Integer>(VarToStr(value).size());
    }
    case fnCopy: return Copy(StrArg(Caller, 0), IntArg(Caller, 1), IntArg(Caller, 2));
    case fnPos: return Pos(StrArg(Caller, 0), StrArg(Caller, 1));
    // Two script names for one operation.
    case fnDelete:
    case fnDeleteStr: {
        String text = StrArg(Caller, 0);
        Delete(text, IntArg(Caller, 1), IntArg(Caller, 2));
        Caller->SetParam(0, text);
        return Variant();
    }
    case fnInsert: {
        // The text to change is the second parameter of Insert, so it is read from position 1 and
        // stored there again; position 0 holds the part to insert.
        String text = StrArg(Caller, 1);
        Insert(StrArg(Caller, 0), text, IntArg(Caller, 2));
        Caller->SetParam(1, text);
        return Variant();
    }
    case fnUppercase: return AnsiUpperCase(StrArg(Caller, 0));
    case fnLowercase: return AnsiLowerCase(StrArg(Caller, 0));
    case fnTrim: return Trim(StrArg(Caller, 0));
    case fnNameCase: return NameCase(StrArg(Caller, 0));
    case fnCompareText: return AnsiCompareText(StrArg(Caller, 0), StrArg(Caller, 1));
    // The mask keeps the low eight bits, so the result lies between 0 and 255: 321 gives 65, the
    // letter A.
    case fnChr: return String(1, static_cast<WideChar>(IntArg(Caller, 0) & 0xFF));
    case fnOrd: {
        // The code of the first character; an empty text gives 0.
        const String text = StrArg(Caller, 0);
        return text.empty() ? 0 : static_cast<Integer>(text[0]);
    }
    case fnSetLength: {
        Variant value = Caller->GetParam(0);
        // A negative length is treated as 0, which keeps the conversion to size_t below from
        // turning it into a huge number.
        const Integer length = std::max<Integer>(IntArg(Caller, 1), 0);
        if (VarIsStr(value)) {
            String text = VarToStr(value);
            // Cuts a longer text and pads a shorter one with blanks: "ab" set to length 4 gains
            // two blanks at its end.
            text.resize(static_cast<size_t>(length), L' ');
            value = text;
        } else {
            // VarArrayRedim takes the new upper bound, not a count: length 5 means bound 4 for an
            // array that starts at 0.
            VarArrayRedim(value, length - 1);
        }
        Caller->SetParam(0, value);
        return Variant();
    }
    default: return Variant();
    }
}

Variant TFunctions::CallMath(TObject*, TClass, const String& MethodName, TscMethodHelper* Caller) {
    const TFunctionId id = IdOf(MethodName);
    // Pi has no parameters, so it is answered before the line below reads argument 0. The other
    // functions here take exactly one number.
    if (id == fnPi) return static_cast<double>(3.1415926535897932385L);
    const Extended x = FloatArg(Caller, 0);
    switch (id) {
    // Round, Trunc and Int give whole numbers through IntegerResult; the rest go through
    // MathResult, which raises on results outside the function's domain.
    case fnRound: return IntegerResult(::Round(x));
    case fnTrunc: return IntegerResult(::Trunc(x));
    // Int is the same as Trunc here and returns a whole number, as its header declares.
    case fnInt: return IntegerResult(::Trunc(x));
    case fnFrac: return MathResult(x, ::Frac(x));
    case fnSqrt: return MathResult(x, std::sqrt(x));
    // Works on the floating-point argument, so Abs(-3) returns 3 as a double, not as an Integer.
    case fnAbs: return MathResult(x, std::fabs(x));
    case fnSin: return MathResult(x, std::sin(x));
    case fnCos: return MathResult(x, std::cos(x));
    case fnArcTan: return MathResult(x, std::atan(x));
    case fnTan: return MathResult(x, std::sin(x) / std::cos(x));
    case fnExp: return MathResult(x, std::exp(x));
    case fnLn:
        // The logarithm of 0 is minus infinity, which MathResult would report as an overflow; the
        // test in front makes it a division by zero. A negative argument gives not-a-number and
        // raises as an invalid operation.
        if (x == 0) throw EZeroDivide(L"Floating point division by zero");
        return MathResult(x, std::log(x));
    default: return Variant();
    }
}

Variant TFunctions::CallOther(TObject*, TClass, const String& MethodName, TscMethodHelper* Caller) {
    switch (IdOf(MethodName)) {
    // Variant arithmetic, so the kind of the result follows the operands and is not forced to
    // Integer. The step is read without a test for its presence; a call such as Inc(i) relies on
    // the default of 1 in the header.
    case fnInc: Caller->SetParam(0, Caller->GetParam(0) + Caller->GetParam(1)); return Variant();
    case fnDec: Caller->SetParam(0, Caller->GetParam(0) - Caller->GetParam(1)); return Variant();
    // Leaves as a framework Exception carrying the script's text, the same base type that Accepts
    // catches.
    case fnRaiseException: throw Exception(StrArg(Caller, 0));
    case fnShowMessage: ShowMessage(VarToStr(Caller->GetParam(0))); return Variant();
    case fnRandomize: ::Randomize(); return Variant();
    case fnRandom: return static_cast<double>(::Random());
    // Accepts exactly what StrToInt converts, so a script can test a text before converting it.
    // The argument is read inside the lambda, so a framework exception from reading it gives False
    // as well.
    case fnValidInt: return Accepts([&] { StrToInt(StrArg(Caller, 0)); });
    case fnValidFloat: return Accepts([&] { StrToFloat(StrArg(Caller, 0)); });
    case fnValidDate: return Accepts([&] { StrToDate(StrArg(Caller, 0)); });
    case fnCreateOleObject: return ::CreateOleObject(StrArg(Caller, 0));
    case fnVarArrayCreate: {
        const Variant bounds = Caller->GetParam(0);
        // Collects the bounds as a flat list of low and high pairs: [0, 4] describes one dimension
        // of five elements. The loop uses the array's own bounds, so it need not start at 0. A
        // value that is no array leaves the list empty.
        std::vector<Integer> values;
        if (VarIsArray(bounds)) {
            for (Integer i = VarArrayLowBound(bounds, 1); i <= VarArrayHighBound(bounds, 1); ++i) {
                values.push_back(bounds.GetElement({i}).AsInteger());
            }
        }
        // The second argument is the element type as a number, for example the constant varVariant
        // declared in the constructor.
        return VarArrayCreate(values, static_cast<TVarType>(IntArg(Caller, 1)));
    }
    case fnVarToStr: return VarToStr(Caller->GetParam(0));
    case fnVarType: return static_cast<Word>(VarType(Caller->GetParam(0)));
    default: return Variant();
    }
}

namespace {

// The standard vocabulary comes before every other module's.
void RegisterStandardFunctions() {
    if (std::vector<TscRTTIModuleClass>* modules = RTTIModuleList()) {
        // Inserting at the front, where the graphics module appends, keeps these functions ahead
        // of it regardless of which unit registers first.
        modules->insert(modules->begin(), TscRTTIModuleClass::Of<TFunctions>());
    }
}

}  // namespace

QV_UNIT(kUnitScript + 1, StandardFunctions, RegisterStandardFunctions, nullptr);

}  // namespace script_standard
