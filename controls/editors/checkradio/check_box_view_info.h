// Layout and painting of the check box: where the glyph (the check square) and
// the caption go, which of four glyph states it shows, and how the glyph is
// drawn: from the visual-style theme, by the platform's frame-control drawing
// or a flat frame of its own chosen by border style, or from a user image strip.
#pragma once

#include "controls/editcore/text_edit_view_info.h"
#include "controls/editors/checkradio/check_box.h"

QV_ENUM(TqxCheckGlyphState, cgsNormal, cgsHot, cgsPressed, cgsDisabled)

class TqxCustomCheckBoxViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxCustomCheckBoxViewInfo, TqxCustomTextEditViewInfo)
public:
    TqxCustomCheckBoxViewInfo() = default;

    Byte Alignment = 0;       // 0 left, 1 right, 2 centre
    Integer FrameOffset = 0;  // 2 less the frame width; 0 for native and user glyphs
    TqxContainerBorderStyle FrameKind = cbsNone;
    TBitmap* Glyph = nullptr;  // the properties' strip, not owned
    Integer GlyphCount = 0;
    bool HasUserGlyph = false;
    TRect GlyphRect;
    TqxCheckGlyphState GlyphState = cgsNormal;
    TqxCustomCheckBox* EditControl = nullptr;
    TRect FocusRect;  // empty: no focus rectangle
    bool TextColorAssigned = false;
    Integer NativeGlyphState = 0;  // the theme state id; 0 when not native
    TqxCheckBoxNullValueShowingStyle NullStyle = nssGrayedChecked;
    TqxCheckBoxState CheckState = cbsUnchecked;
    // Set by an in-place host whose cell shows what lies behind it.
    bool Transparent = false;

    void InternalPaint(TqxCanvas* ACanvas) override;
    void PaintText(TqxCanvas* ACanvas) override;
    void Assign(TqxContainerViewInfo* ASource) override;
    TqxRegion* GetChangedRegion(TqxContainerViewInfo* APrevViewInfo) override;
    void OffsetRects(Integer DX, Integer DY) override;
    bool HasHotButton() const override { return true; }
    bool IsHotTrackPoint(const TPoint&) const override { return HasHotButton(); }
    bool IsTextHintNeededInBounds(TqxCanvas* ACanvas, const TPoint& P, String& AText, bool& AIsMultiLine,
                                  TRect& ATextRect, const TRect& AVisibleBounds) override;
    bool Repaint(TWinControl* AControl, const TRect& AInnerEditRect, TqxCustomEditViewInfo* AOldViewInfo) override;
};

class TqxCustomCheckBoxViewData : public TqxCustomEditViewData {
    QV_CLASS(TqxCustomCheckBoxViewData, TqxCustomEditViewData)
public:
    using TqxCustomEditViewData::TqxCustomEditViewData;

    // Set by an in-place host that asks centred check boxes for a focus rectangle.
    bool ShowInplaceFocusRect = false;

    TqxCustomCheckBoxProperties* CheckBoxProperties() const {
        return static_cast<TqxCustomCheckBoxProperties*>(Properties);
    }

    // Operations of the class, in their order.
    // The library's text flags of the caption.
    virtual Integer GetDrawTextFlags();

    // Overrides.
    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) override;
    TqxEditBorderStyle GetBorderStyle() override { return ebsNone; }
    void CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TqxCustomEditViewInfo* AViewInfo,
                                   TSize& AMinContentSize) override;
    // Native means the Button theme draws the glyph.
    bool IsNativeStyle(TqxLookAndFeel* ALookAndFeel) const override;

private:
    // Native with a usable Button theme.
    bool ButtonThemed() const;
    TSize GlyphSize(TqxCanvas* ACanvas, TqxCustomCheckBoxViewInfo* AViewInfo);
    // Steps that PrepareDrawnValue repeats: native glyph state, background, focus rectangle.
    void CalculateStateParts(TqxCanvas* ACanvas, TqxCustomCheckBoxViewInfo* AViewInfo);
};

// The frame kind a border style gives in a hot-track state.
TqxContainerBorderStyle CheckBoxFrameKind(TqxEditBorderStyle AStyle, Byte AHotState);
// The theme state id of BP_CHECKBOX for a check state and glyph state.
Integer CheckBoxNativeState(TqxCheckBoxState ACheckState, TqxCheckGlyphState AGlyphState,
                            TqxCheckBoxNullValueShowingStyle ANullStyle);
// The strip image a state reads: check state, plus 3 when pressed; indexes
// beyond the strip fall back modulo 3, then to its last image.
Integer CheckBoxGlyphIndex(TqxCheckBoxState ACheckState, TqxCheckGlyphState AGlyphState, Integer AGlyphCount);
// Width and height of one image of the system check-box bitmap.
TSize DefaultCheckBoxGlyphSize();

struct TqxCheckBoxGlyphParams {
    TqxCheckBoxState CheckState = cbsUnchecked;
    TqxCheckBoxNullValueShowingStyle NullStyle = nssGrayedChecked;
    TqxCheckGlyphState GlyphState = cgsNormal;
    bool Focused = false;
    bool Designing = false;
    bool FillBackground = true;
    TColor Color = clWindow;  // clNone: transparent
    TColor BorderColor = clDefault;
    bool Native = false;
    Integer NativeState = 0;
    TqxContainerBorderStyle FrameKind = cbsNone;
    Integer GlyphCount = 0;
    TBitmap* Glyph = nullptr;  // a user strip, or nil
};

// Draws one check box glyph into R.
void DrawCheckBoxGlyph(TqxCanvas* ACanvas, const TRect& R, const TqxCheckBoxGlyphParams& AParams);
