#include "framework/vcl/colors.h"

#include "framework/vcl/win32.h"

#include <cwchar>
#include <cwctype>

#include "framework/rtl/exceptions.h"

namespace {

const TColorIdent kColorNames[] = {
    {clBlack, L"clBlack"}, {clMaroon, L"clMaroon"}, {clGreen, L"clGreen"},
    {clOlive, L"clOlive"}, {clNavy, L"clNavy"}, {clPurple, L"clPurple"},
    {clTeal, L"clTeal"}, {clGray, L"clGray"}, {clSilver, L"clSilver"},
    {clRed, L"clRed"}, {clLime, L"clLime"}, {clYellow, L"clYellow"},
    {clBlue, L"clBlue"}, {clFuchsia, L"clFuchsia"}, {clAqua, L"clAqua"},
    {clWhite, L"clWhite"}, {clMoneyGreen, L"clMoneyGreen"}, {clSkyBlue, L"clSkyBlue"},
    {clCream, L"clCream"}, {clMedGray, L"clMedGray"},
    {clActiveBorder, L"clActiveBorder"}, {clActiveCaption, L"clActiveCaption"},
    {clAppWorkSpace, L"clAppWorkSpace"}, {clBackground, L"clBackground"},
    {clBtnFace, L"clBtnFace"}, {clBtnHighlight, L"clBtnHighlight"},
    {clBtnShadow, L"clBtnShadow"}, {clBtnText, L"clBtnText"},
    {clCaptionText, L"clCaptionText"}, {clDefault, L"clDefault"},
    {clGradientActiveCaption, L"clGradientActiveCaption"},
    {clGradientInactiveCaption, L"clGradientInactiveCaption"}, {clGrayText, L"clGrayText"},
    {clHighlight, L"clHighlight"}, {clHighlightText, L"clHighlightText"},
    {clHotLight, L"clHotLight"}, {clInactiveBorder, L"clInactiveBorder"},
    {clInactiveCaption, L"clInactiveCaption"}, {clInactiveCaptionText, L"clInactiveCaptionText"},
    {clInfoBk, L"clInfoBk"}, {clInfoText, L"clInfoText"}, {clMenu, L"clMenu"},
    {clMenuBar, L"clMenuBar"}, {clMenuHighlight, L"clMenuHighlight"},
    {clMenuText, L"clMenuText"}, {clNone, L"clNone"}, {clScrollBar, L"clScrollBar"},
    {cl3DDkShadow, L"cl3DDkShadow"}, {cl3DLight, L"cl3DLight"},
    {clWindow, L"clWindow"}, {clWindowFrame, L"clWindowFrame"}, {clWindowText, L"clWindowText"},
    // Other names of the same values; never chosen when a colour is named.
    {clLtGray, L"clLtGray"}, {clDkGray, L"clDkGray"},
};

bool ParseColorNumber(const String& text, TColor& color) {
    const wchar_t* p = text.c_str();
    while (std::iswspace(*p)) ++p;
    bool negative = false;
    if (*p == L'-' || *p == L'+') negative = *p++ == L'-';
    int base = 10;
    if (*p == L'$') {
        base = 16;
        ++p;
    } else if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
        base = 16;
        p += 2;
    }
    if (!*p) return false;
    unsigned long long value = 0;
    for (; *p; ++p) {
        int digit;
        if (*p >= L'0' && *p <= L'9') digit = *p - L'0';
        else if (base == 16 && *p >= L'a' && *p <= L'f') digit = *p - L'a' + 10;
        else if (base == 16 && *p >= L'A' && *p <= L'F') digit = *p - L'A' + 10;
        else if (std::iswspace(*p)) break;
        else return false;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull) return false;
    }
    while (std::iswspace(*p)) ++p;
    if (*p) return false;
    if (base == 10 && !negative && value > 0x7FFFFFFFull) return false;
    if (negative && value > 0x80000000ull) return false;
    auto bits = static_cast<std::uint32_t>(value);
    color = static_cast<TColor>(negative ? 0u - bits : bits);
    return true;
}

}  // namespace

Cardinal ColorToRGB(TColor color) {
    if (color < 0) return GetSysColor(color & 0xFF);
    return static_cast<Cardinal>(color);
}

const TTypeInfo* TypeInfoTColor() {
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
    wchar_t buffer[16];
    std::swprintf(buffer, std::size(buffer), L"$%.8X", static_cast<unsigned>(color));
    return buffer;
}

TColor StringToColor(const String& text) {
    TColor color = 0;
    if (IdentToColor(text, color) || ParseColorNumber(text, color)) return color;
    throw EConvertError(L"'" + text + L"' is not a valid integer value");
}
