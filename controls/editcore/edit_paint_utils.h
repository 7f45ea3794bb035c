// Drawing services the editors share: the process-wide cache of solid brushes,
// solid fills and one-pixel lines, arrows and ellipsis dots, the conversion
// between the editors' text-output flags and the canvas text flags, hot-key
// prefixes, logical fonts and a few colours.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <span>
#include <vector>

#include "controls/editcore/edit_styles.h"
#include "controls/foundation/canvas.h"
#include "controls/foundation/look_and_feel.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/image_list.h"

class TqxContainerViewInfo;
class TqxEditButtonViewInfo;

// Solid brushes by colour. System colours answer with the platform's system
// brushes; other colours are kept sorted and found by bisection, at most
// AMaxDepth of them, the least used one giving way to a new colour. A brush that
// is selected into a device context through SelectBrush stays alive (and in the
// cache) until that selection ends, whatever evicts or clears it meanwhile.
class TqxSolidBrushCache : public TObject {
    QV_CLASS(TqxSolidBrushCache, TObject)
public:
    explicit TqxSolidBrushCache(Integer AMaxDepth = 128);
    ~TqxSolidBrushCache() override;

    // The cache's brush: callers never delete it, and select it into a device
    // context only through SelectBrush.
    HBRUSH GetBrush(TColor AColor);
    // Deletes every cached brush that is not selected; selected ones go when
    // their selection ends.
    void Clear();
    Integer Depth() const { return static_cast<Integer>(entries_.size()); }
    Integer MaxDepth() const { return maxDepth_; }

    // Selects the colour's brush into DC for the selection's life.
    class TSelection {
    public:
        TSelection(TqxSolidBrushCache& ACache, HDC DC, TColor AColor);
        ~TSelection();
        TSelection(const TSelection&) = delete;
        TSelection& operator=(const TSelection&) = delete;
        HBRUSH Brush() const { return brush_; }

    private:
        TqxSolidBrushCache& cache_;
        HDC dc_;
        HBRUSH brush_;
        HGDIOBJ old_ = nullptr;
    };
    [[nodiscard]] std::unique_ptr<TSelection> SelectBrush(HDC DC, TColor AColor) {
        return std::make_unique<TSelection>(*this, DC, AColor);
    }

protected:
    virtual void SystemPaletteChanged() { Clear(); }

private:
    struct TEntry {
        TColor Color;
        TGdiObject<HBRUSH> Brush;
        Cardinal UseCount = 0;
        Integer PinCount = 0;  // selections that hold the brush
    };
    void PaletteChanged(TObject*) { SystemPaletteChanged(); }
    void Pin(HBRUSH ABrush);
    void Unpin(HBRUSH ABrush);

    std::vector<TEntry> entries_;
    // Brushes cleared while selected, deleted when their last selection ends.
    std::vector<std::pair<TGdiObject<HBRUSH>, Integer>> retired_;
    Integer maxDepth_;
    std::unique_ptr<TqxSystemPaletteChangedNotifier> paletteNotifier_;
};

// The shared cache (depth 128), alive between start-up and shut-down.
TqxSolidBrushCache* SolidBrushCache();
HBRUSH GetSolidBrush(TColor AColor);
HBRUSH GetCanvasSolidBrush(TqxCanvas* ACanvas, TColor AColor);

// Fills with the cached brush; the canvas brush is left alone.
void FillRectSolid(TqxCanvas* ACanvas, const TRect& R, TColor AColor);
void FillDCRect(HDC DC, const TRect& R, HBRUSH ABrush);
// Fills the part of R outside AInner.
void FillRectAround(TqxCanvas* ACanvas, const TRect& R, const TRect& AInner, HBRUSH ABrush);

// A polyline through APoints[0..ALastIndex] including its end point; with
// AUseBrush (axis-parallel segments only) drawn as one-pixel fills.
void DrawPolylineInclusive(TqxCanvas* ACanvas, std::span<const TPoint> APoints, Integer ALastIndex, TColor AColor,
                           bool AUseBrush = false);
// One-pixel lines on the chosen sides; each drawn side of R moves inward by one.
void DrawRectSides(TqxCanvas* ACanvas, TRect& R, TqxBorders ASides, TColor AColor);
// ADirection 0 up, 1 down, 2 left, 3 right.
void DrawArrowGlyphs(TqxCanvas* ACanvas, Integer ASize, const TRect& R, Integer ADirection, bool ADouble, bool APressed,
                     TColor AColor);
void ArrowDimensions(const TSize& ASize, Integer ADirection, TSize& AResult);
void DrawEditEllipsisDots(TqxCanvas* ACanvas, Integer X, Integer Y, Integer ASize, TColor AColor);
bool IsBitmapDrawable(TBitmap* ABitmap);
// AGlyph at (X, Y) with its transparent colour left out: onto ABackgroundBitmap
// (then drawn at (X, Y)) when given, else filled with ABackgroundColor, or left
// showing what is there with clNone. A disabled glyph is drawn greyed.
void DrawGlyphBitmap(TqxCanvas* ACanvas, Integer X, Integer Y, TBitmap* AGlyph, bool AEnabled, TColor ABackgroundColor,
                     TBitmap* ABackgroundBitmap = nullptr);
void DrawGlyphBitmap(TCanvas* ACanvas, Integer X, Integer Y, TBitmap* AGlyph, bool AEnabled, TColor ABackgroundColor,
                     TBitmap* ABackgroundBitmap = nullptr);
// Image AImageIndex at R's top-left on ABackgroundColor or on ABackgroundBitmap,
// greyed unless AEnabled; reaches the canvas in one copy.
void DrawImageListImage(TqxCanvas* ACanvas, TImageList* AImageList, Integer AImageIndex, const TRect& R,
                        TColor ABackgroundColor, bool AEnabled, TBitmap* ABackgroundBitmap = nullptr);
// Paints what lies behind R (AControl's client coordinates) of AControl onto
// ACanvas at its origin: the parent and the windowed siblings below AControl.
void DrawParentBackground(TControl* AControl, TCanvas* ACanvas, const TRect& R);

// 3-pixel clBtnShadow strips along the right and bottom of R, left out of the clip afterwards.
void DrawContainerShadow(TqxCanvas* ACanvas, const TRect& R);

// The painter class for editor parts.
TqxCustomLookAndFeelPainterClass PainterClassForKind(bool ANativeStyle, TqxLookAndFeelKind AKind);

Integer MapTextOutFlagsToDT(Integer AFlags);
Integer MapDTFlagsToTextOut(Integer AFlags);
// AFlags with the DrawText flags of AControl's BiDiMode: right-to-left reading
// unless it is bdLeftToRight, and left and right swapped (centred text stays)
// with bdRightToLeft.
Integer DrawTextBiDiModeFlags(const TControl* AControl, Integer AFlags);
// The text without "&" prefixes; "&&" gives "&", a trailing "&" gives "_".
void StripHotKeyPrefixes(const String& S, String& AResult);
void SetCanvasLogFont(TqxCanvas* ACanvas, const LOGFONTW& ALogFont);
void GetCanvasLogFont(TqxCanvas* ACanvas, LOGFONTW& ALogFont);

TColor HotLightColor();
TColor GetEditBorderHighlightColor(bool AIsOffice11);
TColor GetEditButtonHighlightColor(bool APressed, bool AIsOffice11);

// What the frame and button painters read of an editor's view info and the
// operations they call back into. The edit view info implements it; its button
// operations default to DrawEditButtonDefault, DrawEditButton and
// DrawEditButtonContent below.
class IqxEditPaintViewInfo {
public:
    virtual ~IqxEditPaintViewInfo() = default;
    // Bounds, border and client rectangles, background and border colours,
    // edges, shadow, native flag and native state.
    virtual TqxContainerViewInfo* PaintContainerInfo() = 0;
    virtual TqxEditBorderStyle PaintBorderStyle() const = 0;
    virtual bool PaintIsInplace() const = 0;
    // The in-place margins are not empty.
    virtual bool PaintHasInplaceBorder() const = 0;
    virtual Byte PaintDrawingFlags() const = 0;
    virtual TFont* PaintFont() const = 0;
    virtual TColor PaintTextColor() const = 0;
    virtual Integer PaintButtonCount() const = 0;
    virtual TqxEditButtonViewInfo* PaintButton(Integer AIndex) const = 0;

    // True when an in-place editor's custom-draw handler painted the editor.
    virtual bool DoInplaceCustomDraw(TqxCanvas* ACanvas) = 0;
    virtual void DrawButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex) = 0;
    virtual void DrawButtonBorder(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, TqxEditButtonStyle AStyle,
                                  const TRect& R) = 0;
    // R receives the background, AContentRect the ellipsis, arrow, glyph or caption.
    virtual void DrawButtonContent(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, const TRect& R,
                                   const TRect& AContentRect, TColor AContentColor, TColor ABackgroundColor) = 0;
    virtual void DrawButtonBackground(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, TColor AColor,
                                      const TRect& R) = 0;
};

// The whole editor but its content: frame, background and buttons.
// AComboDrawMode (0 to 2) chooses the native content rectangle.
void DrawEditBackgroundAndButtons(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, bool ADrawBackground,
                                  Integer AComboDrawMode);
// Default bodies of the view info's DrawButton, DrawButtonBorder and DrawButtonContent.
void DrawEditButtonDefault(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex);
void DrawEditButton(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex,
                    TqxEditButtonStyle AStyle, const TRect& R);
void DrawEditButtonContent(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo, Integer AButtonVisibleIndex,
                           const TRect& R, const TRect& AContentRect, TColor AContentColor, TColor ABackgroundColor);
// A button's face colour: its background colour when transparent, else clBtnFace.
TColor EditButtonFaceColor(const TqxEditButtonViewInfo* AButtonViewInfo);
// The button's width: explicit, or from its kind, glyph or caption; clears the
// native flag where the theme cannot draw the button.
Integer CalcEditButtonWidth(TqxCanvas* ACanvas, TqxEditButtonViewInfo* AButtonViewInfo);
// Fills native part, native state and the partially-transparent flag.
void CalcEditButtonNativeInfo(TqxEditButtonViewInfo* AButtonViewInfo);
// What the buttons' frames take from the height.
Integer EditButtonContentVertMargin(TqxCanvas* ACanvas, IqxEditPaintViewInfo* AViewInfo);
