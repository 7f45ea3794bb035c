// The Office 2003 colour set, its scheme detection and rebuild, colour mixing,
// gradients and the expand-button bitmaps.
#include "controls/foundation/office11_colors.h"

#include <algorithm>
#include <memory>

#include "controls/foundation/canvas.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"

namespace {

// Entries of the set by number.
enum : int {
    // The numbers are positions in the array that Office11Colors() hands out, so renumbering one
    // moves a colour for callers that index it. Numbers skipped here, such as 5 to 10, are not
    // filled by Office11ColorSetOf and stay clNone.
    eGradientBegin = 0,
    eGradientEnd = 1,
    eFace = 2,
    eFaceLight = 3,
    // This entry and eMidShadowB are set only for the blue, olive and silver schemes, where they
    // are blended into MidShadowColor. In the system set both stay clNone and MidShadowColor is
    // mixed directly.
    eMidShadowA = 4,
    eMidShadowB = 11,
    eDarkLine = 14,
    eLightLine = 15,
    eShadow = 16,
    eControlBorder = 18,
    eSelectedFrame = 21,
    eHot1 = 22,
    eHot2 = 23,
    ePressed1 = 24,
    ePressed2 = 25,
    eText = 30,
    eDisabledText = 31,
    eSecondFace = 32,
    eSelection = 33,
    eHeaderFace = 34,
    eThinFrame = 35,
};

// The carried entries of the blue, olive and silver rows.
struct TSchemeEntry {
    int Entry;
    // Values are in TColor order, blue in the high byte: 0xFEECDD is red 221, green 236, blue 254.
    TColor Blue, Olive, Silver;
};
// The order of the rows does not matter, but an entry should appear once, since a second row would
// overwrite the first. An entry without a row is clNone in all three schemes.
constexpr TSchemeEntry kSchemeTable[] = {
    {eGradientBegin, 0xFEECDD, 0xDEF7F4, 0xFAF4F3}, {eGradientEnd, 0xE2A981, 0x91C6B7, 0xB59799},
    {eFace, 0xF5BE9E, 0xA7D9D9, 0xE5D7D7},          {eFaceLight, 0xF9DAC3, 0xE4F0F2, 0xF7F3F3},
    {eMidShadowA, 0x913500, 0x6B7760, 0x927476},    {eMidShadowB, 0xE0A47B, 0x8FC4B5, 0xB09193},
    {eDarkLine, 0xCB8C6A, 0x588060, 0x8F6D6E},      {eLightLine, 0xFFF9F1, 0xDEF7F4, 0xFFFFFF},
    {eShadow, 0xC9662A, 0x5E8674, 0x99797A},        {eControlBorder, 0x962D00, 0x5E8D75, 0x947C7C},
    {eSelectedFrame, 0x800000, 0x385D3F, 0x6F4B4B}, {eHot1, 0xCCF4FF, 0xCCF4FF, 0xCCF4FF},
    {eHot2, 0x91D0FF, 0x91D0FF, 0x91D0FF},          {ePressed1, 0x8ED3FF, 0x8ED3FF, 0x8ED3FF},
    {ePressed2, 0x4E91FE, 0x4E91FE, 0x4E91FE},      {eText, 0x000000, 0x000000, 0x000000},
    {eDisabledText, 0x8D8D8D, 0x8D8D8D, 0x8D8D8D},  {eSecondFace, 0xFBDABE, 0x91BAAF, 0xEBE5E5},
    {eSelection, 0x94E6FB, 0x94E6FB, 0x94E6FB},     {eHeaderFace, 0xFADAC4, 0xE4F1F2, 0xF7F3F3},
    {eThinFrame, 0x962D00, 0x588060, 0x947C7C},
};

TqxOffice11ColorSet current;  // built by CreateOffice11Colors at start-up
Byte scheme = qxOffice11SchemeSystem;
bool schemeColorsInUse = false;
// Counts Create calls not yet matched by a Release. It governs the lifetime of the bitmaps only;
// the colours outlive the last release.
Integer usageCount = 0;
std::unique_ptr<TBitmap> expandButtons[2];  // plus, minus

// Turns a system colour id into its present value. The stored set is therefore a snapshot and does
// not follow a change of system colours until the next Rebuild.
TColor Rgb(TColor AColor) { return static_cast<TColor>(ColorToRGB(AColor)); }

// Puts new bitmap objects in place of the old ones, so a pointer obtained earlier from
// Office11ExpandButtonBitmap is dangling after this.
void LoadExpandButtons() {
    static const wchar_t* const names[] = {L"QDEXPANDBUTTON_PLUS", L"QDEXPANDBUTTON_MINUS"};
    for (int i = 0; i < 2; ++i) {
        expandButtons[i] = std::make_unique<TBitmap>();
        // A resource that cannot be loaded leaves the bitmap empty.
        try {
            // A null module name means the running executable, so the two bitmaps must be linked
            // into it; resources in a DLL are not searched.
            expandButtons[i]->LoadFromResourceName(GetModuleHandleW(nullptr), names[i]);
        } catch (const Exception&) {
            // Drops whatever the failed load left behind. The fresh bitmap is empty, which
            // Office11ExpandButtonBitmap reports as null.
            expandButtons[i] = std::make_unique<TBitmap>();
        }
    }
}

// Detection has to come first, as the two lines after it read scheme. The set is replaced in
// place, so references to it stay valid but show new colours.
void Rebuild() {
    scheme = DetectOffice11Scheme();
    schemeColorsInUse = ThemeClassesUsable(0) && scheme != qxOffice11SchemeSystem;
    current = Office11ColorSetOf(schemeColorsInUse ? scheme : qxOffice11SchemeSystem);
}

}  // namespace

Byte Office11SchemeOfTheme(const String& AFileName, const String& AColorName) {
    // Only the file name counts, in any letter case. For example luna.msstyles in any folder with
    // the variant HomeStead gives olive. The literals must stay in upper case, since they are
    // compared with upper-cased text.
    if (AnsiUpperCase(ExtractFileName(AFileName)) != L"LUNA.MSSTYLES") return qxOffice11SchemeSystem;
    const String variant = AnsiUpperCase(AColorName);
    if (variant == L"NORMALCOLOR") return qxOffice11SchemeBlue;
    if (variant == L"HOMESTEAD") return qxOffice11SchemeOlive;
    if (variant == L"METALLIC") return qxOffice11SchemeSilver;
    return qxOffice11SchemeSystem;
}

Byte DetectOffice11Scheme() {
    // The function pointer is tested before the call because the theme library may not offer it.
    if (!ThemeClassesUsable(0) || !ThemeFunctions().GetCurrentThemeName) return qxOffice11SchemeSystem;
    constexpr int size = 1024;
    wchar_t file[size] = {}, color[size] = {}, sizeName[size] = {};
    // The sizes are counts of characters, not bytes, which is why the array length is passed and
    // not sizeof.
    if (FAILED(qd::GetCurrentThemeName(file, size, color, size, sizeName, size))) return qxOffice11SchemeSystem;
    // Forces an end on both texts before they become Strings, so a name that fills its buffer is
    // cut and not read past the end.
    file[size - 1] = color[size - 1] = 0;
    return Office11SchemeOfTheme(file, color);
}

TqxOffice11ColorSet Office11ColorSetOf(Byte AScheme) {
    TqxOffice11ColorSet set;
    // clNone marks an entry nobody filled; zero would not do, because it is black, a valid colour.
    set.Colors.fill(clNone);
    TqxOffice11Colors& c = set.Colors;
    // Relies on blue, olive and silver being consecutive with the system value outside them. Any
    // other byte falls through to the system colours, and within the range whatever is not blue or
    // olive is taken as silver.
    if (AScheme >= qxOffice11SchemeBlue && AScheme <= qxOffice11SchemeSilver) {
        for (const TSchemeEntry& e : kSchemeTable)
            c[e.Entry] = AScheme == qxOffice11SchemeBlue    ? e.Blue
                         : AScheme == qxOffice11SchemeOlive ? e.Olive
                                                            : e.Silver;
        set.HighlightEdgeColor = clWhite;
        set.MidShadowColor = MixColors(c[eMidShadowA], c[eMidShadowB], 50);
        return set;
    }
    c[eFace] = Rgb(clBtnFace);
    // The percentage is the weight of the first colour: 20 means one fifth button face and four
    // fifths window.
    c[eFaceLight] = MixColors(clBtnFace, clWindow, 20);
    c[eGradientBegin] = MixColors(clBtnFace, clWindow, 22);
    c[eGradientEnd] = MixColors(clBtnFace, clWindow, 96);
    c[eDarkLine] = MixColors(clBtnShadow, clWindow, 70);
    c[eLightLine] = clWhite;
    c[eShadow] = Rgb(clBtnShadow);
    set.HighlightEdgeColor = Rgb(clBtnHighlight);
    c[eControlBorder] = Rgb(clBtnShadow);
    c[eThinFrame] = Rgb(clBtnShadow);
    c[eSelectedFrame] = Rgb(clHighlight);
    // With both hot colours equal, a gradient between them ends as one solid fill in
    // FillTwoColorGradient. The pressed pair works the same way.
    c[eHot1] = c[eHot2] = UltraFlatHotColor();
    c[ePressed1] = c[ePressed2] = UltraFlatPressedColor();
    c[eText] = Rgb(clBtnText);
    c[eDisabledText] = Rgb(clGrayText);
    c[eSecondFace] = Rgb(clBtnFace);
    c[eSelection] = MixSystemColors(41, 11, 48);
    // Copies an entry set above, so it must stay after the eFace line.
    c[eHeaderFace] = c[eFace];
    set.MidShadowColor = MixColors(clBtnShadow, clBtnFace, 50);
    return set;
}

Byte GetOffice11Scheme() { return scheme; }
bool Office11SchemeColorsInUse() { return schemeColorsInUse; }
Integer Office11ColorsUsageCount() { return usageCount; }

// Only the first call builds; later ones just count. The count rises after the work, so if
// building throws it stays 0 and the next call tries again. Each call needs one
// ReleaseOffice11Colors.
void CreateOffice11Colors() {
    if (usageCount == 0) {
        Rebuild();
        LoadExpandButtons();
    }
    ++usageCount;
}

void RefreshOffice11Colors() {
    Rebuild();
    // Without users the bitmaps are not loaded, since no release would follow to free them.
    if (usageCount > 0) LoadExpandButtons();
}

void ReleaseOffice11Colors() {
    // Keeps a surplus release from taking the count below zero, which would make the next Create
    // skip the build.
    if (usageCount == 0) return;
    if (--usageCount == 0)
        for (auto& bitmap : expandButtons) bitmap.reset();
}

// Refers to the live set, which Rebuild overwrites; copy it to keep the old colours.
const TqxOffice11Colors& Office11Colors() { return current.Colors; }
TColor Office11FaceColor() { return current.Colors[eFace]; }
TColor Office11FaceLightColor() { return current.Colors[eFaceLight]; }
TColor Office11GradientBeginColor() { return current.Colors[eGradientBegin]; }
TColor Office11GradientEndColor() { return current.Colors[eGradientEnd]; }
TColor Office11DarkLineColor() { return current.Colors[eDarkLine]; }
TColor Office11LightLineColor() { return current.Colors[eLightLine]; }
TColor Office11ShadowColor() { return current.Colors[eShadow]; }
TColor Office11HighlightEdgeColor() { return current.HighlightEdgeColor; }
TColor Office11ControlBorderColor() { return current.Colors[eControlBorder]; }
TColor Office11ThinFrameColor() { return current.Colors[eThinFrame]; }
TColor Office11SelectedFrameColor() { return current.Colors[eSelectedFrame]; }
TColor Office11HotColor1() { return current.Colors[eHot1]; }
TColor Office11HotColor2() { return current.Colors[eHot2]; }
TColor Office11PressedColor1() { return current.Colors[ePressed1]; }
TColor Office11PressedColor2() { return current.Colors[ePressed2]; }
TColor Office11TextColor() { return current.Colors[eText]; }
TColor Office11DisabledTextColor() { return current.Colors[eDisabledText]; }
TColor Office11SecondFaceColor() { return current.Colors[eSecondFace]; }
TColor Office11SelectionColor() { return current.Colors[eSelection]; }
TColor Office11HeaderFaceColor() { return current.Colors[eHeaderFace]; }
TColor Office11MidShadowColor() { return current.MidShadowColor; }

TBitmap* Office11ExpandButtonBitmap(bool AExpanded) {
    // false is index 0 and true index 1, so an expanded node gets the minus. The bitmap stays
    // owned here and lasts until the next refresh or the last release. The result is null before
    // creation.
    TBitmap* bitmap = expandButtons[AExpanded].get();
    return bitmap && !bitmap->Empty() ? bitmap : nullptr;
}

// ---------------------------------------------------------------- mixing and filling

TColor MixColors(TColor AColor1, TColor AColor2, Integer APercent) {
    const COLORREF a = ColorToRGB(AColor1), b = ColorToRGB(AColor2);
    auto channel = [&](int shift) {
        // MulDiv rounds each share by itself, halves upwards, so the sum can pass the range: 255
        // and 255 at 50 percent give 128 + 128 = 256. The clamp brings this back to 255 and keeps
        // the carry out of the next channel.
        const int value = MulDiv((a >> shift) & 0xFF, APercent, 100) + MulDiv((b >> shift) & 0xFF, 100 - APercent, 100);
        return static_cast<COLORREF>(std::clamp(value, 0, 255)) << shift;
    };
    return NearestScreenColor(static_cast<TColor>(channel(0) | channel(8) | channel(16)));
}

// 100 leaves the colour as it is, more brightens each channel up to 255, and a negative percentage
// counts as 0 and gives black. Unlike MixColors, the result is not matched to the screen.
TColor ScaleColor(TColor AColor, Integer APercent) {
    const COLORREF c = ColorToRGB(AColor);
    auto channel = [&](int shift) {
        const Int64 product = static_cast<Int64>((c >> shift) & 0xFF) * std::max<Integer>(APercent, 0);
        Int64 value = product / 100;
        const Int64 rest = product % 100;
        // Rounds halves to the even number: at 50 percent a channel of 5 gives 2.5 and stays 2,
        // while 7 gives 3.5 and becomes 4.
        if (rest > 50 || (rest == 50 && value % 2 != 0)) ++value;
        return static_cast<COLORREF>(std::min<Int64>(value, 255)) << shift;
    };
    return static_cast<TColor>(channel(0) | channel(8) | channel(16));
}

void FillRectSolid(HDC DC, const TRect& R, TColor AColor) {
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(AColor)));
    FillRect(DC, R.AsRect(), brush);
}

void FillTwoColorGradient(HDC DC, const TRect& R, TColor AColor1, TColor AColor2, bool AHorizontal) {
    const COLORREF c1 = ColorToRGB(AColor1), c2 = ColorToRGB(AColor2);
    // Compared after resolving, so a system colour and a literal of the same value also count as
    // equal.
    if (c1 == c2) {
        FillRectSolid(DC, R, AColor1);
        return;
    }
    const Integer start = AHorizontal ? R.Left : R.Top;
    const Integer size = AHorizontal ? R.Width() : R.Height();
    if (size <= 0) return;
    // A channel has 256 levels, so more bands would add no new shades.
    const Integer n = std::min<Integer>(size, 256);
    Integer from = start;
    for (Integer i = 0; i < n; ++i) {
        // Each edge is computed from start, not from the previous edge, so rounding does not add
        // up and the last band ends exactly at start + size. With size 600 and n 256 the first
        // edges are 2, 5 and 7.
        const Integer to = start + MulDiv(i + 1, size, n);
        auto channel = [&](int shift) {
            const int a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
            // Dividing by n - 1 makes the first band exactly the first colour and the last band
            // exactly the second. A single band would divide by zero, so it takes the first
            // colour.
            return static_cast<COLORREF>(n == 1 ? a : a + MulDiv(i, b - a, n - 1)) << shift;
        };
        if (to > from) {
            // FillRect leaves out the right and bottom edges, so neighbouring bands can share a
            // coordinate without overlap or gap.
            const TRect band = AHorizontal ? TRect(from, R.Top, to, R.Bottom) : TRect(R.Left, from, R.Right, to);
            FillRectSolid(DC, band, static_cast<TColor>(channel(0) | channel(8) | channel(16)));
        }
        from = to;
        if (to >= start + size) break;
    }
}
