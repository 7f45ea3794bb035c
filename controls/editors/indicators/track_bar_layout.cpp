// The track bar's layout: the tick areas on either side, the track between
// them, the thumb at the position and the selection band, in the view info's
// bitmap coordinates. The track, the thumb as the mouse hits it and the pixels
// per value go back into the properties for the control's mouse handling.
#include <algorithm>
#include <climits>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editors/indicators/ext_edit_utils.h"
#include "controls/editors/indicators/track_bar.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/arithmetic.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"

namespace {

bool IsHorizontal(const TqxCustomTrackBarProperties* P) { return P->Orientation() == tboHorizontal; }

// Start and end along the track, and across it.
Integer& AlongStart(TRect& R, bool AHorizontal) { return AHorizontal ? R.Left : R.Top; }
// Returning a reference lets the layout code assign an edge through the call, so one set of
// formulas serves both orientations. On a horizontal bar, AlongEnd(R) = 200 writes R.Right; on a
// vertical one it writes R.Bottom.
Integer& AlongEnd(TRect& R, bool AHorizontal) { return AHorizontal ? R.Right : R.Bottom; }
Integer& AcrossStart(TRect& R, bool AHorizontal) { return AHorizontal ? R.Top : R.Left; }
Integer& AcrossEnd(TRect& R, bool AHorizontal) { return AHorizontal ? R.Bottom : R.Right; }
Integer AlongExtent(const TRect& R, bool AHorizontal) { return AHorizontal ? R.Width() : R.Height(); }
Integer AcrossExtent(const TRect& R, bool AHorizontal) { return AHorizontal ? R.Height() : R.Width(); }

constexpr int kTrackBarThumbTrueSize = 1;  // TS_TRUE

}  // namespace

// --- TqxCustomTrackBarViewInfo --------------------------------------------------------------

TqxCustomTrackBarViewInfo::TqxCustomTrackBarViewInfo()
    : LookAndFeel(std::make_unique<TqxLookAndFeel>(nullptr)),
      Bitmap(std::make_unique<TBitmap>()),
      BitmapCanvas(std::make_unique<TqxCanvas>(Bitmap->Canvas())) {}

TqxCustomTrackBarViewInfo::~TqxCustomTrackBarViewInfo() = default;

// The base part is copied first. A source of another class fails the cast and leaves the fields
// below as they were. What is copied here is input and state; the track, thumb and selection
// rectangles are not, so CalculateTrackBarLayout has to derive them.
void TqxCustomTrackBarViewInfo::Assign(TqxContainerViewInfo* ASource) {
    inherited::Assign(ASource);
    auto* source = dynamic_cast<TqxCustomTrackBarViewInfo*>(ASource);
    if (!source) return;
    // The settings are copied into this object's own LookAndFeel; the two view infos never share
    // the instance that the unique_ptr owns.
    LookAndFeel->Assign(source->LookAndFeel.get());
    Position = source->Position;
    TrackSize = source->TrackSize;
    ThumbWidth = source->ThumbWidth;
    ThumbHeight = source->ThumbHeight;
    TrackBarBorderWidth = source->TrackBarBorderWidth;
    ThumbState = source->ThumbState;
    SelectionStart = source->SelectionStart;
    SelectionEnd = source->SelectionEnd;
}

// ClientRectCopy is kept in the coordinates of Bounds, so it has to move along. ContentRect,
// TrackRect, ThumbRect and SelectionRect are relative to the bitmap's corner and stay valid when
// the bounds move.
void TqxCustomTrackBarViewInfo::OffsetRects(Integer DX, Integer DY) {
    inherited::OffsetRects(DX, DY);
    OffsetRect(ClientRectCopy.AsRect(), DX, DY);
}

// With marks on one side the part is the one that points to that side; the default case is
// qxtmBottomRight. GetThumbBounds and DrawThumb both ask here, so the size measured belongs to the
// part painted.
Integer TqxCustomTrackBarViewInfo::GetThumbPart() const {
    const bool horizontal = TrackBarProperties()->Orientation() == tboHorizontal;
    switch (TrackBarProperties()->TickMarks()) {
    case qxtmBoth: return horizontal ? 3 : 6;     // TKP_THUMB, TKP_THUMBVERT
    case qxtmTopLeft: return horizontal ? 5 : 7;  // TKP_THUMBTOP, TKP_THUMBLEFT
    default: return horizontal ? 4 : 8;           // TKP_THUMBBOTTOM, TKP_THUMBRIGHT
    }
}

// Turns the bitmap-relative ThumbRect into the rectangle the mouse is tested against. ThumbRect
// and ThumbState must already be set.
void TqxCustomTrackBarViewInfo::GetThumbBounds(TRect& R) {
    R = ThumbRect;
    HTHEME theme = NativeStyle && NativeStyleThemeUsable(totTrackBar) ? CachedThemeHandle(totTrackBar) : nullptr;
    TSize size;
    if (theme && SUCCEEDED(qd::GetThemePartSizeByRef(theme, Bitmap->Canvas()->Handle(), GetThumbPart(), ThumbState, R,
                                                     static_cast<THEMESIZE>(kTrackBarThumbTrueSize), size))) {
        // The theme's true size is centred on the laid-out thumb. For a thumb 10 wide and a part
        // 12 wide, Left moves by (10 - 12) / 2 = -1 and the part reaches one pixel past either
        // side. Left and Top come first because Right and Bottom are built from them.
        R.Left += (R.Width() - size.cx) / 2;
        R.Top += (R.Height() - size.cy) / 2;
        R.Right = R.Left + size.cx;
        R.Bottom = R.Top + size.cy;
    } else {
        // The pointed outlines are drawn on the Right column and the Bottom row themselves, so the
        // mouse area needs one more pixel each way to include them.
        R.Right += 1;
        R.Bottom += 1;
    }
    // Bitmap coordinates start at the bounds' corner, which is where the bitmap is painted.
    OffsetRect(R.AsRect(), Bounds.Left, Bounds.Top);
}

QV_DEFINE_CLASS(TqxCustomTrackBarViewInfo) { c.Constructor<>(); }

// --- TqxCustomTrackBarViewData --------------------------------------------------------------

const TqxGetThumbRectEvent& TqxCustomTrackBarViewData::ThumbRectHandler() const {
    // When there is a track bar control, its handler is the answer even if it is unassigned; the
    // properties' own event counts only without one.
    if (auto* edit = dynamic_cast<TqxCustomTrackBar*>(GetEdit())) return edit->GetThumbRectHandler();
    return TrackBarProperties()->OnGetThumbRect;
}

bool TqxCustomTrackBarViewData::HasCustomThumbRect() const { return ThumbRectHandler().Assigned(); }

// R stays as the caller passed it when no handler is assigned, which is why the layout tests
// HasCustomThumbRect before using the result.
void TqxCustomTrackBarViewData::GetCustomThumbRect(TRect& R) const {
    const TqxGetThumbRectEvent& handler = ThumbRectHandler();
    if (handler.Assigned()) handler(TrackBarProperties(), R);
}

void TqxCustomTrackBarViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                          TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    // An edge at INT_MAX means the bounds are open-ended, and there is no finite rectangle to lay
    // out. The view info then keeps its earlier layout and the properties keep their rectangles.
    if (ABounds.Right == INT_MAX || ABounds.Bottom == INT_MAX) return;
    auto& vi = *static_cast<TqxCustomTrackBarViewInfo*>(AViewInfo);
    CalculateBordersAndColors(AViewInfo);
    vi.Font = Style->GetPaintFont();
    vi.LookAndFeel->Assign(Style->LookAndFeel());
    vi.LookAndFeel->SetKind(Style->LookAndFeel()->GetKind());
    vi.LookAndFeel->SetNativeStyle(Style->LookAndFeel()->GetNativeStyle());
    vi.NativeStyle = NativeStyle;
    // The order sets the priority: disabled beats dragging, and dragging beats hovering. The
    // number is used both as the theme's state id and as the case label in GetThumbColor.
    if (!Enabled)
        vi.ThumbState = 5;
    else if (vi.MouseFlags & qxtbmfDragging)
        vi.ThumbState = 3;
    else if (vi.MouseFlags & qxtbmfOverThumb)
        vi.ThumbState = 2;
    else
        vi.ThumbState = 1;
    TqxCustomEdit* edit = GetEdit();
    // With linked painting data the control's own value is not read, and Position stays as it was
    // set before, for example by PrepareDrawnValue.
    if (edit && !(Edit && Edit->LinkedPaintingDataCopy())) {
        Variant display;
        TrackBarProperties()->EditValueToDisplayValue(edit->EditValue(), display, GetFocused());
        vi.Position = display.AsInteger();
    }
    // Must come before the layout, which reads these values and overwrites some of them.
    CalculateViewInfoProps(&vi);
    vi.BackgroundColor = Style->Color();
    CalculateTrackBarLayout(ACanvas, &vi);
    vi.EditControl = edit;
    vi.Transparent = !IsInplace && edit && edit->IsTransparent();
}

// Loads the raw settings afresh on each calculation. The layout then narrows the border, replaces
// the track size under AutoSize, replaces the thumb size for a custom thumb and clamps the
// selection; reloading keeps those adjustments from carrying over into the next pass.
void TqxCustomTrackBarViewData::CalculateViewInfoProps(TqxCustomTrackBarViewInfo* AViewInfo) {
    TqxCustomTrackBarProperties* p = TrackBarProperties();
    AViewInfo->TrackBarBorderWidth = p->BorderWidth();
    AViewInfo->TrackSize = p->TrackSize();
    AViewInfo->SelectionStart = p->SelectionStart();
    AViewInfo->SelectionEnd = p->SelectionEnd();
    AViewInfo->ThumbHeight = p->ThumbHeight();
    AViewInfo->ThumbWidth = p->ThumbWidth();
    AViewInfo->TickColor = Enabled ? p->TickColor() : clBtnShadow;
}

// The order matters, as each step reads results of earlier ones: the thumb size needs TrackRect,
// the thumb's place needs PixelsPerValue and ThumbLength, and the selection band needs both of
// these.
void TqxCustomTrackBarViewData::CalculateTrackBarLayout(TqxCanvas* ACanvas, TqxCustomTrackBarViewInfo* AViewInfo) {
    CalculateContentRect(AViewInfo);
    CalculateTrackArea(ACanvas, AViewInfo);
    CalculateTrackRect(AViewInfo);
    CalculateThumbSize(AViewInfo);
    CalculateThumbRect(AViewInfo);
    CalculateSelectionRect(AViewInfo);
}

void TqxCustomTrackBarViewData::CalculateContentRect(TqxCustomTrackBarViewInfo* AViewInfo) {
    TqxCustomTrackBarViewInfo& vi = *AViewInfo;
    vi.ClientRectCopy = vi.ClientRect;
    vi.ContentRect = vi.ClientRect;
    // Shifts to bitmap coordinates: with Bounds at (100, 50), a client corner at (102, 52) becomes
    // (2, 2).
    OffsetRect(vi.ContentRect.AsRect(), -vi.Bounds.Left, -vi.Bounds.Top);
    // The border may take at most half of either dimension, so a content 20 high limits it to 10.
    vi.TrackBarBorderWidth =
        std::min({vi.TrackBarBorderWidth, RectWidth(vi.ContentRect) / 2, RectHeight(vi.ContentRect) / 2});
}

// Returns the space one side needs across the track. A side without marks needs none, apart from
// the extra pixel added to both sides when there is no border.
Integer TqxCustomTrackBarViewData::GetTickAreaSize(TqxCanvas* ACanvas, TqxCustomTrackBarViewInfo* AViewInfo,
                                                   bool ATopLeft) {
    TqxCustomTrackBarProperties* p = TrackBarProperties();
    Integer size = 0;
    const bool marked = ATopLeft ? p->TickMarks() != qxtmBottomRight : p->TickMarks() != qxtmTopLeft;
    if (marked) {
        if (p->TickType() == tbttTicks) {
            size = p->TickSize() + 1;
        } else {
            const String minText = IntToStr(p->Min()), maxText = IntToStr(p->Max());
            // Text takes up its width across the track when it runs at right angles to the bar,
            // otherwise its height. A vertical bar with horizontal numbers therefore reserves the
            // width.
            const bool across = (p->Orientation() == tboHorizontal) != (p->TextOrientation() == tbtoHorizontal);
            // The string with more characters stands for the widest number: for -100 to 50 it is
            // "-100". On equal length the maximum is measured.
            if (across)
                size = ACanvas->Canvas()->TextWidth(minText.size() > maxText.size() ? minText : maxText);
            else
                size = ACanvas->Canvas()->TextHeight(minText);
        }
    }
    return AViewInfo->TrackBarBorderWidth == 0 ? size + 1 : size;
}

void TqxCustomTrackBarViewData::CalculateTrackArea(TqxCanvas* ACanvas, TqxCustomTrackBarViewInfo* AViewInfo) {
    TqxCustomTrackBarProperties* p = TrackBarProperties();
    TqxCustomTrackBarViewInfo& vi = *AViewInfo;
    const bool horizontal = IsHorizontal(p);
    const Integer before = GetTickAreaSize(ACanvas, AViewInfo, true);
    const Integer after = GetTickAreaSize(ACanvas, AViewInfo, false);
    const Integer available = AcrossExtent(vi.ContentRect, horizontal) - before - after;
    // Example for a horizontal bar with a border, content height 40 and ticks of size 5 on both
    // sides: each side takes 6, 28 remain and the thickness is capped at 21. The area then runs
    // from (28 - 21) / 2 + 6 = 9 to 30.
    Integer thickness = std::clamp<Integer>(available, 10, 21);
    if (p->ThumbType() == qxttCustom && HasCustomThumbRect()) {
        TRect custom;
        GetCustomThumbRect(custom);
        thickness = std::max(thickness, AcrossExtent(custom, horizontal));
    }
    // Half the thickness leaves room for a thumb about twice as thick as the track; 21 gives a
    // track of 10.
    if (p->AutoSize()) vi.TrackSize = thickness / 2;
    TRect area;
    AcrossStart(area, horizontal) = (available - thickness) / 2 + AcrossStart(vi.ContentRect, horizontal) + before;
    AcrossEnd(area, horizontal) = AcrossStart(area, horizontal) + thickness;
    const Integer margin = vi.TrackBarBorderWidth + TqxCustomTrackBarViewInfo::EndMargin;
    AlongStart(area, horizontal) = AlongStart(vi.ContentRect, horizontal) + margin;
    AlongEnd(area, horizontal) = AlongEnd(vi.ContentRect, horizontal) - margin;
    vi.TrackArea = area;
}

void TqxCustomTrackBarViewData::CalculateTrackRect(TqxCustomTrackBarViewInfo* AViewInfo) {
    TqxCustomTrackBarViewInfo& vi = *AViewInfo;
    const bool horizontal = IsHorizontal(TrackBarProperties());
    TRect track = vi.TrackArea;
    // Centres the track in its area: a size of 10 in an area from 9 to 30 gives 14 to 24.
    AcrossStart(track, horizontal) =
        (AcrossExtent(vi.TrackArea, horizontal) - vi.TrackSize) / 2 + AcrossStart(vi.TrackArea, horizontal);
    AcrossEnd(track, horizontal) = AcrossStart(track, horizontal) + vi.TrackSize;
    vi.TrackRect = track;
    // Only the local copy is shifted back by the bounds' corner. The view info keeps bitmap
    // coordinates for painting, while the properties get the control's for the mouse.
    OffsetRect(track.AsRect(), vi.Bounds.Left, vi.Bounds.Top);
    TrackBarProperties()->TrackRect = track;
}

void TqxCustomTrackBarViewData::CalculateThumbSize(TqxCustomTrackBarViewInfo* AViewInfo) {
    TqxCustomTrackBarProperties* p = TrackBarProperties();
    TqxCustomTrackBarViewInfo& vi = *AViewInfo;
    const bool horizontal = IsHorizontal(p);
    // Equal limits would make the division below divide by zero, so the range becomes 1.
    // Subtracting in double keeps a very wide range from overflowing Integer.
    const double range = p->Max() == p->Min() ? 1.0 : static_cast<double>(p->Max()) - p->Min();
    vi.PointedThumb = p->TickMarks() != qxtmBoth;
    Integer length, thickness;
    if (p->ThumbType() == qxttCustom && HasCustomThumbRect()) {
        TRect custom;
        GetCustomThumbRect(custom);
        length = AlongExtent(custom, horizontal);
        thickness = AcrossExtent(custom, horizontal);
        // ThumbWidth is measured along the track and ThumbHeight across it, whichever way the bar
        // lies.
        vi.ThumbWidth = length;
        vi.ThumbHeight = thickness;
    } else if (p->AutoSize()) {
        length = vi.TrackSize;
        // CalculateThumbRect halves the length, so it is made even here. A track size of 7 gives a
        // length of 8 and thickness 15 on a horizontal bar, 6 and 11 on a vertical one.
        if (length % 2 != 0) length += horizontal ? 1 : -1;
        thickness = 2 * length - 1;
    } else {
        length = vi.ThumbWidth;
        thickness = vi.ThumbHeight - 1;
    }
    // The thumb's length is taken off so that at Max its far end meets the track's end. A track of
    // 210, a thumb of 10 and values 0 to 100 give 2 pixels per value.
    vi.PixelsPerValue = (AlongExtent(vi.TrackRect, horizontal) - length) / range;
    p->PixelsPerValue = vi.PixelsPerValue;
    vi.ThumbLength = length;
    vi.ThumbThickness = thickness;
}

void TqxCustomTrackBarViewData::CalculateThumbRect(TqxCustomTrackBarViewInfo* AViewInfo) {
    TqxCustomTrackBarProperties* p = TrackBarProperties();
    TqxCustomTrackBarViewInfo& vi = *AViewInfo;
    const bool horizontal = IsHorizontal(p);
    const Integer length = vi.ThumbLength, thickness = vi.ThumbThickness;
    TRect thumb;
    // With Min 0, 2 pixels per value and the track starting at 5, position 30 puts the thumb at
    // 65. The difference is taken in double so that it cannot overflow.
    AlongStart(thumb, horizontal) = static_cast<Integer>(Trunc(
        (static_cast<double>(vi.Position) - p->Min()) * vi.PixelsPerValue + AlongStart(vi.TrackRect, horizontal)));
    // Rounds the length down to an even number, 11 to 10, so that both halves around the middle
    // are equal.
    AlongEnd(thumb, horizontal) = AlongStart(thumb, horizontal) + 2 * (length / 2);
    if (horizontal) {
        // Sets the thumb's middle on the track's: track size 10, track top 14 and thickness 19
        // give 5 + 14 - 9 = 10 to 29.
        thumb.Top = vi.TrackSize / 2 + vi.TrackRect.Top - thickness / 2;
        thumb.Bottom = thumb.Top + thickness;
    } else {
        const Integer shift = p->TickMarks() == qxtmTopLeft ? -1 : 0;
        thumb.Left = vi.TrackSize / 2 + vi.TrackRect.Left - thickness / 2 + shift;
        thumb.Right = thumb.Left + thickness + shift;
    }
    if (vi.NativeStyle) {
        AlongStart(thumb, horizontal) += 1;
        AlongEnd(thumb, horizontal) += 1;
    }
    vi.ThumbRect = thumb;
    // Runs after ThumbRect is stored, since GetThumbBounds starts from it.
    vi.GetThumbBounds(p->ThumbRect);
}

void TqxCustomTrackBarViewData::CalculateSelectionRect(TqxCustomTrackBarViewInfo* AViewInfo) {
    TqxCustomTrackBarProperties* p = TrackBarProperties();
    TqxCustomTrackBarViewInfo& vi = *AViewInfo;
    const bool horizontal = IsHorizontal(p);
    // Clamping needs Min to be no greater than Max.
    vi.SelectionStart = std::clamp(vi.SelectionStart, p->Min(), p->Max());
    vi.SelectionEnd = std::clamp(vi.SelectionEnd, p->Min(), p->Max());
    // An empty or reversed selection shows no band.
    vi.SelectionVisible = vi.SelectionStart < vi.SelectionEnd;
    if (!vi.SelectionVisible) {
        vi.SelectionRect = TRect();
        return;
    }
    const double base = AlongStart(vi.TrackRect, horizontal);
    // Gives the middle of the thumb at a value, the same point where DrawTicks sets that value's
    // mark. With 2 pixels per value, a track start of 5 and a thumb of 10, values 20 and 40 give
    // 50 and 90.
    auto at = [&](Integer AValue) {
        return static_cast<Integer>(Trunc((static_cast<double>(AValue) - p->Min()) * vi.PixelsPerValue + base)) +
               vi.ThumbLength / 2;
    };
    TRect band;
    AlongStart(band, horizontal) = at(vi.SelectionStart);
    // The end of a rectangle is exclusive; the extra pixel keeps the end value's own pixel in the
    // band.
    AlongEnd(band, horizontal) = at(vi.SelectionEnd) + 1;
    AcrossStart(band, horizontal) = AcrossStart(vi.TrackRect, horizontal) + 2;
    AcrossEnd(band, horizontal) = horizontal ? vi.TrackRect.Bottom - 1 : vi.TrackRect.Right - 2;
    vi.SelectionRect = band;
}

// Sets Position alone; the thumb moves when the layout next runs.
void TqxCustomTrackBarViewData::PrepareDrawnValue(TqxCanvas*, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) {
    Variant display;
    TrackBarProperties()->EditValueToDisplayValue(AValue, display, GetFocused());
    static_cast<TqxCustomTrackBarViewInfo*>(AViewInfo)->Position = display.AsInteger();
}

void TqxCustomTrackBarViewData::CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                          TqxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize) {
    inherited::CalculateConstantPartSize(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize);
    auto& vi = *static_cast<TqxCustomTrackBarViewInfo*>(AViewInfo);
    ASize.cx += vi.ThumbRect.Width();
    ASize.cy += ACanvas->Canvas()->TextHeight(L"Wg");
}

QV_DEFINE_CLASS(TqxCustomTrackBarViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }
