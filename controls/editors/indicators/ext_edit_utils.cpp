/*
 * Gathers the frame, line, rectangle, colour and text helpers that the indicator code draws and
 * parses with. Each works on its arguments alone, except the last, which asks for the current
 * keyboard state. DrawTwoColorFrame builds its four edges from DrawColoredLine, whose end point is
 * left undrawn, so the edge coordinates run one pixel past the last one wanted.
 */
#include "controls/editors/indicators/ext_edit_utils.h"

#include <algorithm>

#include "framework/rtl/strings.h"
#include "framework/vcl/graphics.h"

void DrawTwoColorFrame(TqxCanvas* ACanvas, const TRect& R, TColor ATopLeftColor, TColor ABottomRightColor,
                       TRect& AInner) {
    TCanvas* canvas = ACanvas->Canvas();
    DrawColoredLine(canvas, ATopLeftColor, TPoint(R.Left, R.Top), TPoint(R.Left, R.Bottom + 1));
    DrawColoredLine(canvas, ATopLeftColor, TPoint(R.Left, R.Top), TPoint(R.Right + 1, R.Top));
    DrawColoredLine(canvas, ABottomRightColor, TPoint(R.Right, R.Top + 1), TPoint(R.Right, R.Bottom));
    DrawColoredLine(canvas, ABottomRightColor, TPoint(R.Left + 1, R.Bottom), TPoint(R.Right + 1, R.Bottom));
    // Written last, so a caller may pass the same rectangle as R and AInner.
    AInner = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

void DrawColoredLine(TCanvas* ACanvas, TColor AColor, const TPoint& P1, const TPoint& P2) {
    ACanvas->Pen()->SetColor(AColor);
    ACanvas->MoveTo(P1.X, P1.Y);
    ACanvas->LineTo(P2.X, P2.Y);
}

void ExtendRect(TRect& R, Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
    R.Left += ALeft;
    R.Top += ATop;
    R.Right += ARight;
    R.Bottom += ABottom;
}

Integer RectWidth(const TRect& R) { return std::max<Integer>(0, R.Right - R.Left); }

Integer RectHeight(const TRect& R) { return std::max<Integer>(0, R.Bottom - R.Top); }

TColor LightenColor(TColor AColor, Integer ARed, Integer AGreen, Integer ABlue) {
    // System colours such as clBtnFace are resolved to real RGB first, because their constants
    // hold no channel values to add to.
    const COLORREF rgb = ColorToRGB(AColor);
    auto channel = [](Integer AValue, Integer AAmount) { return static_cast<BYTE>(std::min(AValue + AAmount, 255)); };
    return static_cast<TColor>(
        RGB(channel(GetRValue(rgb), ARed), channel(GetGValue(rgb), AGreen), channel(GetBValue(rgb), ABlue)));
}

bool IsNullOrEmptyVariant(const Variant& AValue) { return AValue.IsNull() || AValue.IsEmpty(); }

bool IsIntegerText(const String& S) {
    const String text = Trim(S);
    Integer value = 0;
    return !text.empty() && TryStrToInt(text, value);
}

Integer ExtractInteger(const String& S, bool AStopAtInvalid) {
    String collected;
    for (WideChar c : S) {
        // "12px5" gives 125, or 12 with AStopAtInvalid; "px5" with it gives 0.
        if (c == L'-' || (c >= L'0' && c <= L'9'))
            collected += c;
        else if (AStopAtInvalid)
            break;
    }
    if (collected.empty()) collected = L"0";
    return StrToInt(collected);
}

TShiftState GetKeyboardShiftState() { return KeyboardStateToShiftState(); }
