/*
 * Lays out and paints the check box, from the choice of frame and theme state to the caption and
 * its focus rectangle. The view data's Calculate fills a view info with rectangles, text flags and
 * the glyph state, and PrepareDrawnValue then puts in the state of the value to be drawn.
 * InternalPaint uses only those stored results: background first, then glyph, caption and focus
 * rectangle. The glyph comes from the user's strip, the theme or classic drawing, in that order of
 * preference, and the layout makes the same choice when it measures. The system glyph size and
 * check mark are loaded once at unit start and shared by all check boxes.
 */
#include "controls/editors/checkradio/check_box_view_info.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editors/checkradio/button_parts.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/gdi_handles.h"

namespace {

// Button theme part and states of the check box.
constexpr int kCheckBoxPart = 3;        // BP_CHECKBOX
// Used only to ask the theme for the glyph's size, not for drawing.
constexpr int kCheckedNormalState = 5;  // CBS_CHECKEDNORMAL
// The system's check-box bitmap (OBM_CHECKBOXES): 4 columns, 3 rows of images.
constexpr WORD kSystemCheckBoxesBitmap = 32759;
// Brush where the source is black, destination elsewhere (PSDPxax).
constexpr DWORD kBrushWhereSourceBlack = 0x00B8074A;

// The size starts as 13 by 13 and the mark as empty; both stay so when the system bitmap cannot be
// loaded.
struct TCheckBoxMetrics {
    TSize GlyphSize{13, 13};
    // Black where the mark is; a device-dependent bitmap, whose copies follow
    // the target's text and background colours.
    TGdiObject<HBITMAP> CheckMark;
};

// Owned by StartCheckBox and StopCheckBox and null outside that span, so readers test it first.
TCheckBoxMetrics* metrics = nullptr;

void StartCheckBox() {
    if (metrics) return;
    metrics = new TCheckBoxMetrics();
    TBitmap system;
    system.SetHandle(LoadBitmapW(nullptr, MAKEINTRESOURCEW(kSystemCheckBoxesBitmap)));
    if (!system.Empty()) {
        // One image is a quarter of the bitmap's width and a third of its height: a 52 by 39
        // bitmap gives 13 by 13.
        const Integer w = system.Width() / 4, h = system.Height() / 3;
        metrics->GlyphSize = TSize(w, h);
        // The mark is what tells the checked image from the unchecked one.
        metrics->CheckMark.Reset(CreateBitmap(w, h, 1, 1, nullptr));
        // The first two images of the top row are compared pixel by pixel. Where they differ, the
        // mask becomes black, which leaves the tick alone without the box frame common to both.
        TMemoryDC mark(metrics->CheckMark);
        TCanvas* source = system.Canvas();
        for (Integer y = 0; y < h; ++y)
            for (Integer x = 0; x < w; ++x)
                SetPixel(mark, x, y,
                         source->Pixels(x, y) != source->Pixels(x + w, y) ? RGB(0, 0, 0) : RGB(255, 255, 255));
    }
    EditorPropertiesRegistry()->Register(TqxCheckBoxProperties::StaticClass(),
                                         GetEditText(sqxSEditRepositoryCheckBoxItem));
}

void StopCheckBox() {
    delete metrics;
    // Setting it to null brings back the 13 by 13 fallback and lets StartCheckBox load the metrics
    // again.
    metrics = nullptr;
}

// Cuts the caption rectangle off at the glyph when the glyph does not fit.
void EmptyRect(TRect& R) { R.Right = R.Left; }

void OffsetBy(TRect& R, Integer DX, Integer DY) { OffsetRect(R.AsRect(), DX, DY); }

// R moved inward on each side by the extent's member of that side.
TRect Inset(const TRect& R, const TRect& AExtent) {
    // Negative extents enlarge the rectangle: (2, 2, 11, 11) with -2 on each side gives (0, 0, 13,
    // 13). The drawing and focus code below uses it both ways.
    return TRect(R.Left + AExtent.Left, R.Top + AExtent.Top, R.Right - AExtent.Right, R.Bottom - AExtent.Bottom);
}

TqxCustomCheckBox* CheckBoxOf(TqxCustomEditViewData* AViewData) {
    // Gives null when the view data has no editor, or one of another class; callers then do
    // without a caption and a pressed space key.
    return dynamic_cast<TqxCustomCheckBox*>(AViewData->GetEdit());
}

}  // namespace

QV_UNIT(kUnitEditors + 10, EditorsCheckBox, StartCheckBox, StopCheckBox);

TSize DefaultCheckBoxGlyphSize() { return metrics ? metrics->GlyphSize : TSize(13, 13); }

// Under the mouse, the none, single and flat styles each change to a stronger frame, while the
// other styles keep theirs. The frame decides the border width, so Calculate must choose it before
// it works out FrameOffset.
TqxContainerBorderStyle CheckBoxFrameKind(TqxEditBorderStyle AStyle, Byte AHotState) {
    const bool hot = AHotState == qxhsHot;
    switch (AStyle) {
    case ebsNone: return hot ? cbsFlat : cbsNone;
    case ebsSingle: return hot ? cbsThick : cbsSingle;
    case ebsThick: return cbsThick;
    case ebsFlat: return hot ? cbs3D : cbsFlat;
    case ebs3D: return cbs3D;
    case ebsUltraFlat: return cbsUltraFlat;
    case ebsOffice11: return cbsOffice11;
    }
    return cbsNone;
}

// Theme states come in runs of four (normal, hot, pressed, disabled), starting at 1 for unchecked,
// 5 for checked and 9 for mixed. The sum relies on the glyph states being numbered 0 to 3 in that
// order: checked and pressed gives 5 + 2 = 7. The inactive null style uses 4, the disabled
// unchecked image, whatever the glyph state.
Integer CheckBoxNativeState(TqxCheckBoxState ACheckState, TqxCheckGlyphState AGlyphState,
                            TqxCheckBoxNullValueShowingStyle ANullStyle) {
    const Integer glyph = static_cast<Integer>(AGlyphState);
    switch (ACheckState) {
    case cbsUnchecked: return 1 + glyph;
    case cbsChecked: return 5 + glyph;
    case cbsGrayed:
        switch (ANullStyle) {
        case nssUnchecked: return 1 + glyph;
        case nssInactive: return 4;
        case nssGrayedChecked: return 9 + glyph;
        }
    }
    return 1;
}

// Images are ordered unchecked, checked, grayed, then the same three pressed. With six images,
// checked and pressed is 1 + 3 = 4. With three images, 4 is out of range and becomes 4 % 3 = 1,
// the normal checked image. With two images, grayed stays 2 and is cut to 1.
Integer CheckBoxGlyphIndex(TqxCheckBoxState ACheckState, TqxCheckGlyphState AGlyphState, Integer AGlyphCount) {
    Integer index = static_cast<Integer>(ACheckState) + (AGlyphState == cgsPressed ? 3 : 0);
    // Strips without pressed images fall back to the normal ones, and strips of
    // one or two images to their last image.
    if (index >= AGlyphCount) index %= 3;
    return std::max<Integer>(0, std::min(index, AGlyphCount - 1));
}

// --- Drawing one glyph ---------------------------------------------------------------

namespace {

// The caller must have made sure that GlyphCount is above zero, since the strip's width is divided
// by it.
void DrawUserGlyph(TqxCanvas* ACanvas, const TRect& R, const TqxCheckBoxGlyphParams& AParams, TqxCheckBoxState AState) {
    TBitmap* strip = AParams.Glyph;
    const Integer cellWidth = strip->Width() / AParams.GlyphCount;
    const Integer index = CheckBoxGlyphIndex(AState, AParams.GlyphState, AParams.GlyphCount);
    TBitmap cell;
    cell.SetSize(R.Width(), R.Height());
    // When the target is lower than the strip, the middle of the image is shown: a strip 16 high
    // in a rectangle 12 high is read from row 2.
    const TRect source = Bounds(index * cellWidth, (strip->Height() - R.Height()) / 2, R.Width(), R.Height());
    cell.Canvas()->CopyRect(TRect(0, 0, R.Width(), R.Height()), strip->Canvas(), source);
    // The cell is a separate bitmap, so the strip's transparent colour has to be carried over; one
    // worked out from the cell's own pixels could be different.
    cell.SetTransparentColor(strip->TransparentColor());
    DrawGlyphBitmap(ACanvas, R.Left, R.Top, &cell, AParams.GlyphState != cgsDisabled, AParams.Color);
}

void DrawFlatMark(TqxCanvas* ACanvas, const TRect& AMarkRect, const TqxCheckBoxGlyphParams& AParams,
                  TqxCheckBoxState AState) {
    const TqxCheckGlyphState glyph = AParams.GlyphState;
    const bool office11 = AParams.FrameKind == cbsOffice11;
    TColor interior;
    if (glyph == cgsHot || glyph == cgsPressed)
        interior = GetEditButtonHighlightColor(glyph == cgsPressed, office11);
    else if (glyph == cgsDisabled || (AState == cbsGrayed && AParams.NullStyle == nssInactive))
        interior = clBtnFace;
    else
        interior = clWindow;
    FillRectSolid(ACanvas, AMarkRect, interior);
    // A grayed box has a tick only in the nssGrayedChecked style; nssInactive is shown by the face
    // colour of the interior alone.
    const bool marked = AState == cbsChecked || (AState == cbsGrayed && AParams.NullStyle == nssGrayedChecked);
    // Without the system mask, only the interior is drawn.
    if (!marked || !metrics || !metrics->CheckMark) return;
    // The full text colour is kept for an enabled checked box; a disabled or grayed tick uses the
    // shadow colour.
    const TColor markColor = AState == cbsChecked && glyph != cgsDisabled ? clBtnText : clBtnShadow;
    const HDC dc = ACanvas->GetHandle();
    // The clip region and the text and background colours changed below belong to the caller's
    // canvas, so they are put back on leaving.
    const int saved = SaveDC(dc);
    TScopeExit restore([&] { RestoreDC(dc, saved); });
    IntersectClipRect(dc, AMarkRect.Left, AMarkRect.Top, AMarkRect.Right, AMarkRect.Bottom);
    // The mono mask's black and white become the text and background colours.
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
    TDCSelection brush(dc, GetSolidBrush(markColor));
    const TSize size = metrics->GlyphSize;
    TMemoryDC mask(metrics->CheckMark);
    // The mask covers the whole glyph including its two-pixel frame, while AMarkRect is only the
    // interior. Starting two pixels further left and up lines the tick up again.
    BitBlt(dc, AMarkRect.Left - 2, AMarkRect.Top - 2, size.cx, size.cy, mask, 0, 0, kBrushWhereSourceBlack);
}

// Translates the state into DrawFrameControl flags. The nssUnchecked style needs no case here, as
// DrawCheckBoxGlyph has already turned such a grayed state into unchecked.
void DrawFrameControlMark(TqxCanvas* ACanvas, const TRect& AMarkRect, const TqxCheckBoxGlyphParams& AParams,
                          TqxCheckBoxState AState) {
    UINT flags = 0;
    const bool grayedChecked = AState == cbsGrayed && AParams.NullStyle == nssGrayedChecked;
    if (AParams.GlyphState == cgsDisabled) {
        // A disabled box is drawn as a pushed three-state button, which gives it the gray
        // interior; the tick appears only when the state would show one.
        flags = DFCS_BUTTON3STATE | DFCS_PUSHED;
        flags |= AState == cbsChecked || grayedChecked ? DFCS_CHECKED : DFCS_INACTIVE;
    } else {
        if (AState == cbsChecked) flags = DFCS_CHECKED;
        if (AState == cbsGrayed) {
            flags = DFCS_BUTTON3STATE;
            if (AParams.NullStyle == nssInactive) flags |= DFCS_INACTIVE;
            if (AParams.NullStyle == nssGrayedChecked) flags |= DFCS_CHECKED;
        }
        if (AParams.GlyphState == cgsPressed) flags |= DFCS_PUSHED;
    }
    if (AParams.FrameKind != cbs3D) flags |= DFCS_FLAT;
    const HDC dc = ACanvas->GetHandle();
    const int saved = SaveDC(dc);
    TScopeExit restore([&] { RestoreDC(dc, saved); });
    // Only the control's interior shows: its own frame lies outside the clip.
    IntersectClipRect(dc, AMarkRect.Left, AMarkRect.Top, AMarkRect.Right, AMarkRect.Bottom);
    // The system draws a box with a two-pixel frame of its own, so it gets the mark rectangle
    // enlarged by 2 on each side. A 9 by 9 interior becomes 13 by 13, and the clip set above hides
    // the outer ring.
    RECT whole = *Inset(AMarkRect, TRect(-2, -2, -2, -2)).AsRect();
    DrawFrameControl(dc, &whole, DFC_BUTTON, DFCS_BUTTONCHECK | flags);
}

}  // namespace

void DrawCheckBoxGlyph(TqxCanvas* ACanvas, const TRect& R, const TqxCheckBoxGlyphParams& AParams) {
    TqxCheckBoxState state = AParams.CheckState;
    // Done before the drawing method is chosen, so that the strip index and the classic marks
    // treat this case as plain unchecked. The theme state was worked out earlier, with the same
    // rule, in CheckBoxNativeState.
    if (state == cbsGrayed && AParams.NullStyle == nssUnchecked) state = cbsUnchecked;
    if (AParams.Glyph && IsBitmapDrawable(AParams.Glyph) && AParams.GlyphCount > 0) {
        DrawUserGlyph(ACanvas, R, AParams, state);
        return;
    }
    if (AParams.Native) {
        if (HTHEME theme = CachedThemeHandle(totButton))
            qd::DrawThemeBackgroundByRef(theme, ACanvas->GetHandle(), kCheckBoxPart, AParams.NativeState, R);
        return;
    }
    const TqxContainerBorderStyle kind = AParams.FrameKind;
    TRect frame = R;
    // Two pixels are reserved around the mark whatever the frame. A frame one pixel wide leaves a
    // gap of 1, which is filled with the background colour before the frame is drawn inside it.
    // This keeps the mark in the same place when the frame changes under the mouse.
    const Integer gap = 2 - ContainerBorderWidth(kind);
    if (AParams.FillBackground && gap > 0) ACanvas->FrameRect(frame, AParams.Color, gap);
    frame = Inset(frame, TRect(gap, gap, gap, gap));
    const TqxCheckGlyphState glyph = AParams.GlyphState;
    switch (kind) {
    case cbsNone: return;
    case cbsSingle: ACanvas->FrameRect(frame, AParams.BorderColor, 1); break;
    case cbsThick: ACanvas->FrameRect(frame, AParams.BorderColor, 2); break;
    case cbsFlat:
        ACanvas->DrawEdge(frame, true, true);
        frame = Inset(frame, TRect(1, 1, 1, 1));
        ACanvas->FrameRect(frame, clBtnFace, 1);
        break;
    case cbs3D:
        ACanvas->DrawEdge(frame, true, true);
        frame = Inset(frame, TRect(1, 1, 1, 1));
        ACanvas->DrawComplexFrame(frame, cl3DDkShadow, cl3DLight, qxBordersAll, 1);
        break;
    case cbsUltraFlat:
    case cbsOffice11: {
        TColor border;
        // The highlight colour marks hot and pressed glyphs, a focused normal one, and at design
        // time each glyph that is not disabled.
        if (glyph == cgsHot || glyph == cgsPressed || (AParams.Designing && glyph != cgsDisabled) ||
            (glyph == cgsNormal && AParams.Focused))
            border = GetEditBorderHighlightColor(kind == cbsOffice11);
        else if (kind == cbsOffice11 && glyph == cgsNormal)
            border = clBtnText;
        else
            border = clBtnShadow;
        ACanvas->FrameRect(frame, border, 1);
        break;
    }
    }
    // Measured from R and not from frame, which the cases above may have narrowed further.
    const TRect mark = Inset(R, TRect(2, 2, 2, 2));
    if (kind == cbsUltraFlat || kind == cbsOffice11)
        DrawFlatMark(ACanvas, mark, AParams, state);
    else
        DrawFrameControlMark(ACanvas, mark, AParams, state);
}

// --- TqxCustomCheckBoxViewInfo -----------------------------------------------------------

void TqxCustomCheckBoxViewInfo::InternalPaint(TqxCanvas* ACanvas) {
    // Says whether the glyph must leave the background alone. The in-place branch below replaces
    // it once it is known whether a custom draw handler painted the cell.
    bool transparent = Transparent || (!IsInplace && EditControl && EditControl->IsTransparentBackground());
    ACanvas->SetBrushColor(BackgroundColor);
    const HDC dc = ACanvas->GetHandle();
    {
        // The glyph's area is cut out of the clip region only while the background is painted.
        // Restoring the DC at the end of this block is what lets the glyph itself be drawn
        // afterwards.
        const int saved = SaveDC(dc);
        TScopeExit restore([&] { RestoreDC(dc, saved); });
        const bool mayShowThrough = (!IsInplace && EditControl && EditControl->IsTransparentBackground()) ||
                                    (IsInplace && HasCustomDrawHandler());
        // A user strip counts as see-through, and for a themed glyph the theme is asked. Such a
        // glyph needs the background under it when that may be a parent's or a handler's drawing,
        // so its area is then not excluded.
        bool seeThroughGlyph = HasUserGlyph;
        if (!seeThroughGlyph && NativeGlyphState != 0)
            if (HTHEME theme = CachedThemeHandle(totButton))
                seeThroughGlyph = qd::IsThemeBackgroundPartiallyTransparent(theme, kCheckBoxPart, NativeGlyphState);
        if (!Transparent && !(mayShowThrough && seeThroughGlyph))
            ACanvas->ExcludeClipRect(Inset(GlyphRect, TRect(FrameOffset, FrameOffset, FrameOffset, FrameOffset)));
        // The branch order matters: the themed parent background goes before plain transparency,
        // and both before the solid fills, which would cover what should show through.
        if (!IsInplace && EditControl && EditControl->IsNativeBackground()) {
            TRect bounds = Bounds;
            qd::DrawThemeParentBackground(EditControl->WindowHandle(), dc, &bounds);
        } else if (!IsInplace && EditControl && EditControl->IsTransparent()) {
            DrawParentBackground(EditControl, ACanvas->Canvas(), Bounds);
        } else if (IsInplace) {
            const bool drawn = !Transparent && DoInplaceCustomDraw(ACanvas);
            if (!drawn) FillRectSolid(ACanvas, Bounds, BackgroundColor);
            // After custom drawing, the glyph must not fill its surroundings with the plain
            // colour. After the solid fill it may, even when Transparent was set.
            transparent = drawn;
        } else if (NativeStyle) {
            FillRectSolid(ACanvas, Bounds, BackgroundColor);
        } else {
            DrawEditBackgroundAndButtons(ACanvas, this, true, 0);
        }
    }
    TqxCheckBoxGlyphParams glyph;
    glyph.CheckState = CheckState;
    glyph.NullStyle = NullStyle;
    glyph.GlyphState = GlyphState;
    glyph.Focused = Focused;
    glyph.Designing = IsDesigning;
    glyph.FillBackground = !transparent;
    glyph.Color = transparent ? clNone : BackgroundColor;
    glyph.BorderColor = BorderColor;
    glyph.Native = NativeStyle;
    glyph.NativeState = NativeGlyphState;
    glyph.FrameKind = FrameKind;
    glyph.GlyphCount = GlyphCount;
    glyph.Glyph = HasUserGlyph ? Glyph : nullptr;
    DrawCheckBoxGlyph(ACanvas, GlyphRect, glyph);
    // Alignment 2 centres the glyph and leaves no place for a caption.
    if (Alignment != 2) PaintText(ACanvas);
    if (!FocusRect.IsEmpty()) ACanvas->DrawFocusRect(FocusRect);
}

void TqxCustomCheckBoxViewInfo::PaintText(TqxCanvas* ACanvas) {
    ACanvas->SetFont(Font);
    ACanvas->GetFont()->SetColor(TextColor);
    TBrush* brush = ACanvas->GetBrush();
    // A clear brush keeps the text from painting a box over the background. The guard sets the
    // brush back to solid for the drawing that follows.
    brush->SetStyle(bsClear);
    TScopeExit solid([brush] { brush->SetStyle(bsSolid); });
    // Only a plain disabled check box shows embossed text.
    const bool enabled = Enabled || NativeStyle || TextColorAssigned || NestedEdit;
    ACanvas->DrawText(Text, TextRect, TextFlags, enabled);
}

void TqxCustomCheckBoxViewInfo::Assign(TqxContainerViewInfo* ASource) {
    if (auto* source = dynamic_cast<TqxCustomCheckBoxViewInfo*>(ASource)) {
        // These are the two states that GetChangedRegion and Repaint compare between the old and
        // the new view info, so a copy without them would report false changes.
        GlyphState = source->GlyphState;
        NativeGlyphState = source->NativeGlyphState;
    }
    inherited::Assign(ASource);
}

TqxRegion* TqxCustomCheckBoxViewInfo::GetChangedRegion(TqxContainerViewInfo* APrevViewInfo) {
    TqxRegion* result = inherited::GetChangedRegion(APrevViewInfo);
    auto* previous = dynamic_cast<TqxCustomCheckBoxViewInfo*>(APrevViewInfo);
    // The glyph's area is added only when its look differs, so moving the mouse within an
    // unchanged box adds nothing. A previous view info of another class is ignored.
    if (previous && (previous->GlyphState != GlyphState || previous->NativeGlyphState != NativeGlyphState))
        result->Combine(new TqxRegion(GlyphRect), rcmAdd);
    return result;
}

void TqxCustomCheckBoxViewInfo::OffsetRects(Integer DX, Integer DY) {
    inherited::OffsetRects(DX, DY);
    // The glyph and focus rectangles are added by this class and must move with the inherited
    // ones, or they would be painted at the old place.
    OffsetBy(GlyphRect, DX, DY);
    OffsetBy(FocusRect, DX, DY);
}

bool TqxCustomCheckBoxViewInfo::IsTextHintNeededInBounds(TqxCanvas* ACanvas, const TPoint& P, String& AText,
                                                         bool& AIsMultiLine, TRect& ATextRect,
                                                         const TRect& AVisibleBounds) {
    if (Text.empty()) return false;
    return inherited::IsTextHintNeededInBounds(ACanvas, P, AText, AIsMultiLine, ATextRect, AVisibleBounds);
}

bool TqxCustomCheckBoxViewInfo::Repaint(TWinControl* AControl, const TRect& AInnerEditRect,
                                        TqxCustomEditViewInfo* AOldViewInfo) {
    if (!AControl || !AControl->HandleAllocated()) return false;
    bool result = inherited::Repaint(AControl, AInnerEditRect, AOldViewInfo);
    auto* old = dynamic_cast<TqxCustomCheckBoxViewInfo*>(AOldViewInfo);
    // With no old view info, the glyph counts as changed and is invalidated, but the result then
    // stays what the inherited call returned.
    const bool glyphChanged = !old || old->GlyphState != GlyphState || old->NativeGlyphState != NativeGlyphState;
    if (old && glyphChanged) result = true;
    if (glyphChanged) {
        TRect glyph = GlyphRect;
        // GlyphRect is relative to the view info's origin, while the window needs client
        // coordinates.
        OffsetBy(glyph, Origin.X, Origin.Y);
        ::InvalidateRect(AControl->WindowHandle(), glyph.AsRect(), FALSE);
    }
    return result;
}

QV_DEFINE_CLASS(TqxCustomCheckBoxViewInfo) { c.Constructor<>(); }

// --- TqxCustomCheckBoxViewData -------------------------------------------------------------

bool TqxCustomCheckBoxViewData::IsNativeStyle(TqxLookAndFeel* ALookAndFeel) const {
    // The look and feel may ask for the native style while no usable button theme exists; both
    // must hold, and a null look and feel gives false.
    return ALookAndFeel && ALookAndFeel->GetNativeStyle() && NativeStyleThemeUsable(totButton);
}

bool TqxCustomCheckBoxViewData::ButtonThemed() const { return NativeStyle && CachedThemeHandle(totButton) != 0; }

TSize TqxCustomCheckBoxViewData::GlyphSize(TqxCanvas* ACanvas, TqxCustomCheckBoxViewInfo* AViewInfo) {
    // HasUserGlyph already implies a count above zero, so Calculate has to set it before calling
    // this. A strip 96 wide with 6 images gives cells 16 wide.
    if (AViewInfo->HasUserGlyph)
        return TSize(AViewInfo->Glyph->Width() / AViewInfo->GlyphCount, AViewInfo->Glyph->Height());
    if (ButtonThemed()) {
        TSize size;
        if (SUCCEEDED(qd::GetThemePartSizeNoRect(CachedThemeHandle(totButton), ACanvas->GetHandle(), kCheckBoxPart,
                                                 kCheckedNormalState, TS_TRUE, size)))
            return size;
    }
    return DefaultCheckBoxGlyphSize();
}

// Used for painting as well as for measuring, so that both break the caption in the same way. Only
// a standalone multi-line caption is aligned to the top; the others are centred vertically.
Integer TqxCustomCheckBoxViewData::GetDrawTextFlags() {
    TqxCustomCheckBoxProperties* properties = CheckBoxProperties();
    Integer flags = properties->Alignment() == taCenter ? qxAlignHCenter : qxAlignLeft;
    flags |= qxShowPrefix;
    if (properties->MultiLine())
        flags |= qxDontClip | qxWordBreak;
    else
        flags |= qxSingleLine;
    flags |= IsInplace || !properties->MultiLine() ? qxAlignVCenter : qxAlignTop;
    return flags;
}

void TqxCustomCheckBoxViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                          TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    auto& vi = *static_cast<TqxCustomCheckBoxViewInfo*>(AViewInfo);
    TqxCustomCheckBoxProperties* properties = CheckBoxProperties();
    TqxCustomCheckBox* checkBox = CheckBoxOf(this);
    const bool captionInplace = properties->IsCaptionShownInplace();
    // Bounds of INT_MAX mean that there is no limit on that side, as when a size is being worked
    // out.
    const bool unbounded = ABounds.Right == INT_MAX || ABounds.Bottom == INT_MAX;

    vi.TextFlags = GetDrawTextFlags();
    CalculateBordersAndColors(AViewInfo);
    vi.TextRect = vi.ClientRect;
    if (checkBox) vi.Text = checkBox->Caption();

    // Alignment is 0 for the glyph on the left, 1 for the right and 2 for centred without a
    // caption. An in-place box without a caption is centred unless UseAlignmentWhenInplace asks
    // for the configured side.
    if (IsInplace && !captionInplace && !properties->UseAlignmentWhenInplace() && vi.Text.empty())
        vi.Alignment = 2;
    else
        switch (properties->Alignment()) {
        case taRightJustify: vi.Alignment = 1; break;
        case taCenter: vi.Alignment = 2; break;
        default: vi.Alignment = 0; break;
        }

    const bool themed = ButtonThemed();
    vi.FrameKind = CheckBoxFrameKind(static_cast<TqxEditBorderStyle>(Style->BorderStyle()), vi.HotState);
    vi.Glyph = properties->GlyphIfAny();
    vi.GlyphCount = properties->GlyphCount();
    vi.NullStyle = properties->NullStyle();
    vi.HasUserGlyph = IsBitmapDrawable(vi.Glyph) && vi.GlyphCount > 0;
    // The same gap that DrawCheckBoxGlyph leaves around a thin frame. Themed and user glyphs fill
    // their whole rectangle and have none.
    vi.FrameOffset = themed || vi.HasUserGlyph ? 0 : 2 - ContainerBorderWidth(vi.FrameKind);

    // The rectangles.
    const TSize glyphSize = GlyphSize(ACanvas, &vi);
    TRect& caption = vi.TextRect;
    TRect& glyph = vi.GlyphRect;
    // Both rectangles start as the full client area and are cut down in steps: margins first, then
    // the glyph's size, and last the caption's edge beside the glyph.
    glyph = caption = vi.ClientRect;
    if (IsInplace) {
        if (vi.Alignment == 0) {
            caption.Right -= 2;
            if (!captionInplace) glyph.Left += 2;
        } else if (vi.Alignment == 1) {
            caption.Left += 2;
            if (!captionInplace) glyph.Right -= 2;
        }
        caption.Top += InplaceMargins.Top;
        caption.Bottom -= InplaceMargins.Bottom;
    } else {
        caption = Inset(caption, TRect(2, captionInplace ? 2 : 1, 2, 2));
    }
    if (!IsInplace && !themed) glyph = Inset(glyph, TRect(2, 2, 2, 2));
    // Centres the glyph vertically: in a height of 20, a glyph 13 high starts 3 below the top. If
    // it is too tall, the rectangle keeps the available height.
    if (glyphSize.cy < glyph.Height()) {
        glyph.Top += (glyph.Height() - glyphSize.cy) / 2;
        glyph.Bottom = glyph.Top + glyphSize.cy;
    }
    // The glyph is placed first and the caption gets what remains after a space of 3. For a
    // standalone classic box whose client area starts at 0, the glyph takes 2 to 15 and the
    // caption starts at 18. Without spare width, the caption is emptied instead of overlapping the
    // glyph.
    if (glyphSize.cx < glyph.Width()) {
        switch (vi.Alignment) {
        case 2:
            glyph.Left += (glyph.Width() - glyphSize.cx) / 2;
            glyph.Right = glyph.Left + glyphSize.cx;
            break;
        case 0:
            glyph.Right = glyph.Left + glyphSize.cx;
            caption.Left = glyph.Right + 3;
            break;
        default:
            glyph.Left = glyph.Right - glyphSize.cx;
            caption.Right = glyph.Left - 3 + (IsInplace && captionInplace ? 1 : 0);
            break;
        }
    } else {
        EmptyRect(caption);
    }
    // Left out for unlimited bounds, where the edges can lie close to INT_MAX and adding to them
    // risks overflow.
    if (!Enabled && !unbounded) {
        ++caption.Right;
        ++caption.Bottom;
    }

    // The glyph state.
    if (!Enabled)
        vi.GlyphState = cgsDisabled;
    else if (checkBox && checkBox->SpacePressed())
        vi.GlyphState = cgsPressed;
    else if (IsDesigning)
        vi.GlyphState = cgsNormal;
    else if (PointIn(vi.BorderRect, P)) {
        // Hot needs the pointer inside with no button or modifier key down. Pressed needs the left
        // button alone, and either this event is its press or the glyph was already pressed, which
        // is why the old GlyphState is read here. Moving in with a button pressed elsewhere
        // therefore shows normal.
        if (Shift.Empty())
            vi.GlyphState = cgsHot;
        else if (Shift == TShiftState{ssLeft} && (Button == qxcmbLeft || vi.GlyphState == cgsPressed))
            vi.GlyphState = cgsPressed;
        else
            vi.GlyphState = cgsNormal;
    } else {
        vi.GlyphState = cgsNormal;
    }

    // Has to follow the choice of GlyphState, from which the theme state is derived, and the
    // layout of TextRect, from which the focus rectangle is made.
    CalculateStateParts(ACanvas, &vi);

    // Replaces the border colour set by CalculateBordersAndColors, so it must come after that
    // call.
    if (IsInplace && vi.FrameKind == cbsSingle)
        vi.BorderColor = vi.GlyphState == cgsHot || (IsDesigning && Enabled) ? clHighlight : clBtnShadow;
    vi.TextColorAssigned = Style->IsValueAssigned(csvTextColor);
    // Null when there is no check box editor behind the view data; the painting code tests it
    // before asking about transparency.
    vi.EditControl = checkBox;
}

// Holds the parts that depend on the state and the text. It runs at the end of Calculate and again
// in PrepareDrawnValue, which changes both, so it must start from a cleared focus rectangle each
// time.
void TqxCustomCheckBoxViewData::CalculateStateParts(TqxCanvas* ACanvas, TqxCustomCheckBoxViewInfo* AViewInfo) {
    TqxCustomCheckBoxViewInfo& vi = *AViewInfo;
    TqxCustomCheckBoxProperties* properties = CheckBoxProperties();
    const bool captionInplace = properties->IsCaptionShownInplace();
    vi.NativeGlyphState = ButtonThemed() ? CheckBoxNativeState(vi.CheckState, vi.GlyphState, vi.NullStyle) : 0;
    vi.SetBackgroundColor(Style->Color());

    TRect& focus = vi.FocusRect;
    focus = TRect();
    if (vi.Focused) {
        // The focus is drawn around the caption when there is one to show, or inside the cell for
        // a centred in-place glyph. A standalone centred box, or one with an empty caption, gets
        // no focus rectangle.
        if ((!IsInplace || captionInplace) && vi.Alignment != 2) {
            if (!vi.Text.empty()) {
                focus = vi.TextRect;
                // Without FullFocusRect, the rectangle shrinks to the measured text. The font must
                // be selected first, as the measurement depends on it.
                if (!properties->FullFocusRect()) {
                    ACanvas->SetFont(vi.Font);
                    ACanvas->CalculateTextRect(vi.Text, focus, vi.TextFlags);
                }
                focus = Inset(focus, TRect(-1, -1, -1, -1));
            }
        } else if (vi.Alignment == 2 && IsInplace && ShowInplaceFocusRect) {
            focus = Inset(vi.ClientRect, TRect(1, 1, 1, 1));
        }
    }
    if (focus.IsEmpty()) return;
    if (vi.Alignment == 2) {
        focus.Top = std::max(focus.Top, vi.ClientRect.Top);
        focus.Bottom = std::min(focus.Bottom, vi.ClientRect.Bottom);
        return;
    }
    // The rectangle may pass the caption by one pixel at the sides. Above and below, it may do so
    // only when standalone; in place it stays one pixel inside. The right edge also keeps one
    // pixel away from the border.
    TRect limit = IsInplace ? Inset(vi.TextRect, TRect(-1, 1, -1, 1)) : Inset(vi.TextRect, TRect(-1, -1, -1, -1));
    limit.Right = std::min(limit.Right, vi.BorderRect.Right - 1);
    TRect clipped;
    // When the two do not meet, the result is empty and InternalPaint draws no focus rectangle.
    IntersectRect(clipped.AsRect(), focus.AsRect(), limit.AsRect());
    focus = clipped;
}

void TqxCustomCheckBoxViewData::PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue,
                                                  TqxCustomEditViewInfo* AViewInfo) {
    auto& vi = *static_cast<TqxCustomCheckBoxViewInfo*>(AViewInfo);
    // A preview has no real value to show and is drawn as checked.
    vi.CheckState = Preview ? cbsChecked : CheckBoxProperties()->GetValueState(AValue);
    if (IsInplace && !CheckBoxProperties()->IsCaptionShownInplace()) vi.Text.clear();
    // The theme state and focus rectangle from Calculate belong to the earlier state and text, so
    // they are worked out again.
    CalculateStateParts(ACanvas, &vi);
}

void TqxCustomCheckBoxViewData::CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                                          TqxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize) {
    inherited::CalculateConstantPartSize(ACanvas, AIsInplace, ASize, AViewInfo, AMinContentSize);
    auto& vi = *static_cast<TqxCustomCheckBoxViewInfo*>(AViewInfo);
    TqxCustomCheckBoxProperties* properties = CheckBoxProperties();
    TqxCustomCheckBox* checkBox = CheckBoxOf(this);
    const String caption = checkBox ? checkBox->Caption() : String();
    String plainCaption;
    // Accelerator marks are not drawn as characters, so they must not add to the width: '&Save' is
    // measured as 'Save'.
    StripHotKeyPrefixes(caption, plainCaption);
    TSize size(vi.GlyphRect.Width(), vi.GlyphRect.Height());
    if (AIsInplace) {
        if (vi.Alignment != 2 && !caption.empty()) {
            ACanvas->SetFont(Style->GetPaintFont());
            // The text width plus what lies beside TextRect on both sides, which already includes
            // the glyph. With bounds from 0 to 100, a caption area from 18 to 98 and a text 40
            // wide, this gives 40 + 18 + 2 = 60.
            size.cx = ACanvas->TextWidth(plainCaption) + (vi.TextRect.Left - vi.Bounds.Left) +
                      (vi.Bounds.Right - vi.TextRect.Right);
        } else {
            size.cx += 4;
        }
        // Adds 2 when the glyph has no gap around its frame, nothing for a gap of 1, and takes 2
        // away for a gap of 2, as the gap is already part of the glyph's height.
        size.cy += (1 - vi.FrameOffset) * 2;
    } else if (!ButtonThemed()) {
        // Matches the two pixels that Calculate takes off above and below a standalone glyph
        // without a theme.
        size.cy += 4;
    }
    // Where the caption's own lines do not decide the height, a sample text stands in for it, so
    // that the row still has room for one line of the font.
    const String measured = vi.Alignment == 2 || AIsInplace ? String(L"Gg") : plainCaption;
    if (!measured.empty()) {
        ACanvas->SetFont(Style->GetPaintFont());
        const Integer flags = MapDTFlagsToTextOut(GetDrawTextFlags()) | qxtoSingleLine | qxtoCharBreak;
        const Integer width = checkBox ? checkBox->GetEditSizeProperties().Width : -1;
        const Integer maxLines = properties->MultiLine() ? 0 : 1;
        Integer widest = 0, rows = 0;
        CalculateEditTextSize(ACanvas, measured, flags, width < 0 ? -1 : width, maxLines, widest, rows);
        // The taller of glyph and text wins: a glyph of 13 + 4 = 17 beside two lines of 13 gives
        // 26.
        size.cy = std::max<Integer>(size.cy, rows * ACanvas->TextHeight(L"Gg"));
    }
    ASize.cx += size.cx;
    ASize.cy += size.cy;
}

QV_DEFINE_CLASS(TqxCustomCheckBoxViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }
