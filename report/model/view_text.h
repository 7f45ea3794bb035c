// What the report's views share: design units as whole pixels, and the
// attribute texts of the XML they save.
#pragma once

#include <string>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/codepage.h"
#include "framework/rtl/float_format.h"
#include "report/xml/xml_document.h"

inline Integer Px(Extended Value) { return static_cast<Integer>(Round(Value)); }

inline AnsiString Item(const char* Name, const AnsiString& Value) {
    return AnsiString(" ") + Name + "=\"" + Value + "\"";
}
inline AnsiString IntText(Int64 Value) { return std::to_string(Value); }
inline AnsiString FloatText(Extended Value) { return StringToCodePage(FloatToStr(Value), kReportCodePage); }
inline AnsiString BoolText(bool Value) { return Value ? "1" : "0"; }
