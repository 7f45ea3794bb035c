/*
 * Converts colours between numeric values, the names used in form files and the RGB values that
 * Windows drawing calls take. One constant table serves the name lookups in both directions, and
 * the property type registers those same two lookups, so published colour properties and direct
 * callers agree on the names. Text is tried as a name first and as a number second, and an
 * exception is raised when both fail. The type is built on its first request, so callers have no
 * set-up order to keep.
 */
#include "framework/vcl/colors.h"

#include "framework/rtl/win32.h"

#include <cstdint>
#include <cwchar>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/strings.h"

namespace {

// Both lookups scan from the top and stop at the first match, so order matters where values
// repeat: 0xC0C0C0 is written as clSilver, while clLtGray is still understood when read.
const TColorIdent kColorNames[] = {
    {clBlack, L"clBlack"},
    {clMaroon, L"clMaroon"},
    {clGreen, L"clGreen"},
    {clOlive, L"clOlive"},
    {clNavy, L"clNavy"},
    {clPurple, L"clPurple"},
    {clTeal, L"clTeal"},
    {clGray, L"clGray"},
    {clSilver, L"clSilver"},
    {clRed, L"clRed"},
    {clLime, L"clLime"},
    {clYellow, L"clYellow"},
    {clBlue, L"clBlue"},
    {clFuchsia, L"clFuchsia"},
    {clAqua, L"clAqua"},
    {clWhite, L"clWhite"},
    {clMoneyGreen, L"clMoneyGreen"},
    {clSkyBlue, L"clSkyBlue"},
    {clCream, L"clCream"},
    {clMedGray, L"clMedGray"},
    {clActiveBorder, L"clActiveBorder"},
    {clActiveCaption, L"clActiveCaption"},
    {clAppWorkSpace, L"clAppWorkSpace"},
    {clBackground, L"clBackground"},
    {clBtnFace, L"clBtnFace"},
    {clBtnHighlight, L"clBtnHighlight"},
    {clBtnShadow, L"clBtnShadow"},
    {clBtnText, L"clBtnText"},
    {clCaptionText, L"clCaptionText"},
    {clDefault, L"clDefault"},
    {clGradientActiveCaption, L"clGradientActiveCaption"},
    {clGradientInactiveCaption, L"clGradientInactiveCaption"},
    {clGrayText, L"clGrayText"},
    {clHighlight, L"clHighlight"},
    {clHighlightText, L"clHighlightText"},
    {clHotLight, L"clHotLight"},
    {clInactiveBorder, L"clInactiveBorder"},
    {clInactiveCaption, L"clInactiveCaption"},
    {clInactiveCaptionText, L"clInactiveCaptionText"},
    {clInfoBk, L"clInfoBk"},
    {clInfoText, L"clInfoText"},
    {clMenu, L"clMenu"},
    {clMenuBar, L"clMenuBar"},
    {clMenuHighlight, L"clMenuHighlight"},
    {clMenuText, L"clMenuText"},
    {clNone, L"clNone"},
    {clScrollBar, L"clScrollBar"},
    {cl3DDkShadow, L"cl3DDkShadow"},
    {cl3DLight, L"cl3DLight"},
    {clWindow, L"clWindow"},
    {clWindowFrame, L"clWindowFrame"},
    {clWindowText, L"clWindowText"},
    // Other names of the same values; never chosen when a colour is named.
    {clLtGray, L"clLtGray"},
    {clDkGray, L"clDkGray"},
};

// A number as form files write colours: decimal, or "$" hexadecimal of all 32 bits.
bool ParseColorNumber(const String& text, TColor& color) {
    Int64 value = 0;
    // The range covers the signed and the unsigned reading of 32 bits, so "-2147483633" and
    // "$8000000F" both end up as clBtnFace. On failure color is left untouched.
    if (!TryStrToInt64(text, value) || value < INT32_MIN || value > UINT32_MAX) return false;
    color = static_cast<TColor>(static_cast<std::uint32_t>(value));
    return true;
}

}  // namespace

Cardinal ColorToRGB(TColor color) {
    // A system colour has the high bit set and is therefore negative; its low byte is the index
    // for GetSysColor, so 0x8000000F asks for index 15. clNone and clDefault are positive and pass
    // through below.
    if (color < 0) return GetSysColor(color & 0xFF);
    return static_cast<Cardinal>(color);
}

const TTypeInfo* TypeInfoTColor() {
    // The static initialiser runs once, so the names are registered a single time and before a
    // caller receives the pointer.
    static const TTypeInfo* const type = [] {
        const TTypeInfo* t = DefineIntegerType(L"TColor");
        RegisterIntegerConsts(
            t, [](const String& ident, Integer& value) { return IdentToColor(ident, value); },
            [](Integer value, String& ident) { return ColorToIdent(value, ident); });
        return t;
    }();
    return type;
}

const TColorIdent* ColorIdents(size_t& count) {
    // The count includes the alias names at the end, so a caller listing the table meets some
    // values twice. The array is static and must not be freed.
    count = std::size(kColorNames);
    return kColorNames;
}

bool ColorToIdent(TColor color, String& ident) {
    for (const auto& entry : kColorNames) {
        if (entry.value == color) {
            ident = entry.name;
            return true;
        }
    }
    return false;
}

bool IdentToColor(const String& ident, TColor& color) {
    for (const auto& entry : kColorNames) {
        // Case is ignored, so "CLRED" finds clRed.
        if (_wcsicmp(entry.name, ident.c_str()) == 0) {
            color = entry.value;
            return true;
        }
    }
    return false;
}

String ColorToString(TColor color) {
    String ident;
    if (ColorToIdent(color, ident)) return ident;
    // The unsigned cast keeps the value at 32 bits, and padding gives eight digits: 0x123456
    // becomes "$00123456", which StringToColor reads back.
    return L"$" + IntToHex(static_cast<std::uint32_t>(color), 8);
}

TColor StringToColor(const String& text) {
    TColor color = 0;
    if (IdentToColor(text, color) || ParseColorNumber(text, color)) return color;
    throw EConvertError(L"'" + text + L"' is not a valid integer value");
}
