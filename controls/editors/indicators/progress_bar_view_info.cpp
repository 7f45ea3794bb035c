// The progress bar's layout: outer rectangle, the bar up to the position, the
// overload part and the peak marker, from the properties and the position.
#include <algorithm>
#include <climits>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editors/indicators/progress_bar.h"
#include "framework/rtl/arithmetic.h"
#include "framework/rtl/class_builder.h"

namespace {

// Borders wider than the rectangle give one with negative width or height; Calculate guards
// against that by taking the extent as at least 0.
TRect Inset(const TRect& R, Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
    return TRect(R.Left + ALeft, R.Top + ATop, R.Right - ARight, R.Bottom - ABottom);
}

// How far a value reaches along an extent.
Integer Reach(double AValue, double AMin, Integer AExtent, double ARange) {
    // Value 30 in a range of 0 to 100 along 200 pixels gives 60. Fractions of a pixel are dropped,
    // and a value outside the range gives a length outside the extent. ARange must not be zero.
    return static_cast<Integer>(Trunc((AValue - AMin) * AExtent / ARange));
}

}  // namespace

// --- TqxCustomProgressBarViewInfo ----------------------------------------------------------

TqxCustomProgressBarViewInfo::TqxCustomProgressBarViewInfo() : ImageCopy(std::make_unique<TBitmap>()) {}

TqxCustomProgressBarViewInfo::~TqxCustomProgressBarViewInfo() = default;

void TqxCustomProgressBarViewInfo::OffsetRects(Integer DX, Integer DY) {
    inherited::OffsetRects(DX, DY);
    // These four rectangles are this class's own, so they have to move together with the inherited
    // ones or the bar would be painted at its old place.
    for (TRect* r : {&OuterRect, &BarRect, &OverloadRect, &PeakRect}) OffsetRect(r->AsRect(), DX, DY);
}

bool TqxCustomProgressBarViewInfo::IsTextHintNeededInBounds(TqxCanvas* ACanvas, const TPoint& P, String& AText,
                                                            bool& AIsMultiLine, TRect& ATextRect,
                                                            const TRect& AVisibleBounds) {
    // With no text there is nothing a hint could show, so the inherited test is not asked.
    if (Text.empty()) return false;
    return inherited::IsTextHintNeededInBounds(ACanvas, P, AText, AIsMultiLine, ATextRect, AVisibleBounds);
}

QV_DEFINE_CLASS(TqxCustomProgressBarViewInfo) { c.Constructor<>(); }

// --- TqxCustomProgressBarViewData ----------------------------------------------------------

void TqxCustomProgressBarViewData::CalculateViewInfoProps(TqxCustomProgressBarViewInfo* AViewInfo) {
    TqxCustomProgressBarProperties* p = ProgressBarProperties();
    TqxCustomProgressBarViewInfo& vi = *AViewInfo;
    // Painting reads these values from the view info, not from the properties, so a change of a
    // property shows only after this has run again.
    vi.BeginColor = p->BeginColor();
    vi.EndColor = p->EndColor();
    vi.BarBevelOuter = p->BarBevelOuter();
    vi.Min = p->Min();
    vi.Max = p->Max();
    vi.Orientation = p->Orientation();
    vi.ShowText = p->ShowText();
    vi.ShowTextStyle = p->ShowTextStyle();
    vi.TextOrientation = p->TextOrientation();
    vi.SolidTextColor = p->SolidTextColor();
    vi.BarStyle = p->BarStyle();
    vi.OverloadValue = p->OverloadValue();
    vi.OverloadBeginColor = p->OverloadBeginColor();
    vi.OverloadEndColor = p->OverloadEndColor();
    vi.ShowOverload = p->ShowOverload();
    vi.PeakColor = p->PeakColor();
    vi.PeakSize = p->PeakSize();
    vi.ShowPeak = p->ShowPeak();
    vi.BorderWidth = p->BorderWidth();
    // The peak is worked out from the current position, so vi.Position has to be set before this
    // method is called.
    vi.PeakPosition = p->UpdatePeakValue(vi.Position);
    TqxCustomEdit* edit = GetEdit();
    vi.EditControl = edit;
    // In place the flag is left as it is. Without an edit control the bar counts as opaque.
    if (!IsInplace) vi.Transparent = edit && edit->Transparent();
}

void TqxCustomProgressBarViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                             TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    // INT_MAX stands for bounds that are not limited, from which no layout can be made. The
    // rectangles keep their earlier values.
    if (ABounds.Right == INT_MAX || ABounds.Bottom == INT_MAX) return;
    auto& vi = *static_cast<TqxCustomProgressBarViewInfo*>(AViewInfo);
    CalculateBordersAndColors(AViewInfo);
    vi.Font = Style->GetPaintFont();
    CalculateViewInfoProps(&vi);

    // The native look needs both the style's wish and a usable Progress theme. The view info gets
    // the outcome, so painting follows the same decision as this layout.
    const bool themed = NativeStyle && NativeStyleThemeUsable(totProgress);
    vi.NativeStyle = themed;
    const Integer border = vi.BorderWidth;
    TRect area;
    if (themed) {
        vi.OuterRect = ABounds;
        // The themed trough takes more room at the left and top. With BorderWidth 0 and bounds
        // from (0, 0) to (150, 20), the area outside a container runs from (3, 3) to (148, 18).
        const Integer leading = border + (IsInplace ? 2 : 3);
        area = Inset(ABounds, leading, leading, border + 2, border + 2);
    } else {
        vi.OuterRect = IsInplace ? ABounds : vi.BorderRect;
        area = Inset(vi.BorderRect, border, border, border, border);
    }

    const bool vertical = vi.Orientation == qxorVertical;
    // The same lower limit of 1 as in BarText, so the bar's length and the percentage are worked
    // out over the same range.
    const double range = std::max(vi.Max - vi.Min, 1.0);
    const Integer extent = std::max<Integer>(0, vertical ? area.Height() : area.Width());
    // In the area of 145 pixels from the example above, position 50 of 0 to 100 reaches 72 pixels,
    // and the bar runs from 3 to 75. A vertical bar is measured from the bottom.
    const Integer length = Reach(vi.Position, vi.Min, extent, range);
    vi.BarRect = area;
    if (vertical)
        vi.BarRect.Top = area.Bottom - length;
    else
        vi.BarRect.Right = area.Left + length;

    // The themed bar has no overload part, because its fill is repeated from a single chunk.
    vi.OverloadActive = vi.ShowOverload && !themed && vi.Position >= vi.OverloadValue;
    if (vi.OverloadActive) {
        // With 200 pixels, a range of 0 to 100, overload from 80 and position 90, the threshold is
        // 160 and the length 180. The bar then covers 0 to 160 and the overload 160 to 180.
        const Integer threshold = Reach(vi.OverloadValue, vi.Min, extent, range);
        vi.OverloadRect = vi.BarRect;
        if (vertical) {
            // Top is derived from the old Bottom, which is still the area's, so it has to be set
            // before Bottom moves up to the threshold.
            vi.OverloadRect.Top = vi.OverloadRect.Bottom - length;
            vi.OverloadRect.Bottom = std::max(area.Bottom - threshold, area.Top);
            // The bar gives up the part beyond the threshold, so the two rectangles meet without
            // overlapping. PaintBar joins them again.
            vi.BarRect.Top = vi.OverloadRect.Bottom;
        } else {
            vi.OverloadRect.Left = area.Left + threshold;
            vi.OverloadRect.Right = std::min(vi.OverloadRect.Right, area.Right);
            vi.BarRect.Right = vi.OverloadRect.Left;
        }
    } else {
        vi.OverloadRect = TRect();
    }

    // The peak marker is PeakSize thick and stays inside the bar area.
    vi.PeakVisible = vi.ShowPeak;
    // Gives the marker the bar's extent across; the two edges along the bar are set below.
    vi.PeakRect = vi.BarRect;
    const Integer peak = Reach(vi.PeakPosition, vi.Min, extent, range);
    if (vertical) {
        vi.PeakRect.Bottom = area.Bottom - peak;
        if (area.Bottom - peak - vi.PeakSize < area.Top) vi.PeakRect.Bottom = area.Top + vi.PeakSize;
        vi.PeakRect.Top = vi.PeakRect.Bottom - vi.PeakSize;
    } else {
        vi.PeakRect.Left = area.Left + peak;
        // Near the end the marker is pushed back: with an area from 0 to 200, a size of 4 and the
        // peak at 200, it covers 196 to 200. Right is derived last so that the thickness holds
        // after the shift.
        if (area.Left + peak + vi.PeakSize > area.Right) vi.PeakRect.Left = area.Right - vi.PeakSize;
        vi.PeakRect.Right = vi.PeakRect.Left + vi.PeakSize;
    }

    TBitmap* image = ProgressBarProperties()->GetForegroundImage();
    vi.ImageCopy->Assign(image);
    if (ProgressBarProperties()->TransparentImage() && !vi.ImageCopy->Empty()) {
        // The transparent colour shows the background: painted opaque later.
        vi.ImageCopy->SetTransparent(true);
        TBitmap opaque;
        opaque.SetSize(vi.ImageCopy->Width(), vi.ImageCopy->Height());
        // A brush pattern knows no transparency, so the image is merged with the background colour
        // here, once, before PaintBitmapBar uses it as a brush.
        opaque.Canvas()->Brush()->SetColor(vi.BackgroundColor);
        opaque.Canvas()->FillRect(TRect(0, 0, opaque.Width(), opaque.Height()));
        // Draw leaves out the pixels of the transparent colour, so the fill beneath shows there.
        opaque.Canvas()->Draw(0, 0, vi.ImageCopy.get());
        vi.ImageCopy->Assign(&opaque);
    }
}

void TqxCustomProgressBarViewData::PrepareDrawnValue(TqxCanvas*, const Variant& AValue,
                                                     TqxCustomEditViewInfo* AViewInfo) {
    auto& vi = *static_cast<TqxCustomProgressBarViewInfo*>(AViewInfo);
    // A preview shows a fixed position of 30, whatever the value is.
    const Variant value = Preview ? Variant(Integer(30)) : AValue;
    Variant display;
    ProgressBarProperties()->EditValueToDisplayValue(value, display, GetFocused());
    vi.Position = display.AsDouble();
    // The clamp works on the view info, so the position has to be stored there first.
    ProgressBarProperties()->ClampPosition(&vi);
}

// Adds the bar's width and one line of text to the inherited size. It reads BarRect, so the width
// follows from the layout calculated last.
void TqxCustomProgressBarViewData::CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                             TqxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize) {
    inherited::CalculateConstantPartSize(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize);
    auto& vi = *static_cast<TqxCustomProgressBarViewInfo*>(AViewInfo);
    TFont saved;
    // The canvas belongs to the caller, so its font is kept here and put back at the end.
    saved.Assign(ACanvas->GetFont());
    Integer width = vi.BarRect.Width();
    if (!AIsInplace && !(vi.NativeStyle && NativeStyleThemeUsable(totButton))) width += 4;
    ACanvas->SetFont(Style->GetPaintFont());
    // Wrapping and the single-line flag are taken out before the text is measured without a width
    // limit.
    const Integer flags = MapDTFlagsToTextOut(GetDrawTextFlags()) & ~(qxtoWordBreak | qxtoSingleLine);
    Integer widest = 0, rows = 0;
    CalculateEditTextSize(ACanvas, String(), flags, -1, 1, widest, rows);
    // An empty text measures one line of the font.
    const TSize text(widest + 3, ACanvas->TextHeight(L"Wg"));
    ASize.cx += width + text.cx;
    ASize.cy += text.cy;
    ACanvas->SetFont(&saved);
}

QV_DEFINE_CLASS(TqxCustomProgressBarViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }
