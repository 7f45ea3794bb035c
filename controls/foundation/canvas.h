// The drawing layer of the control library: TqxCanvas wraps a canvas it does not
// own and adds the library's text flags, framed and edged rectangles, bitmap
// tiling and rotation, and clip-region handling through TqxRegion. TqxScreenCanvas
// draws on (measures with) the screen. Also the colour and rectangle routines the
// painters share.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <span>

#include "framework/rtl/sets.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"

class TBitmap;
class TGraphic;

QV_ENUM(TqxRegionCombineMode, rcmSet, rcmAdd, rcmSubtract, rcmIntersect)

// A region; the handle is owned and deleted with the object.
class TqxRegion : public TObject {
    QV_CLASS(TqxRegion, TObject)
public:
    // The empty rectangle 0, 0, 0, 0.
    TqxRegion();
    // Adopts the region handle.
    explicit TqxRegion(HRGN AHandle);
    explicit TqxRegion(const TRect& R);
    TqxRegion(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);

    static TqxRegion* Create() { return new TqxRegion(); }
    static TqxRegion* CreateFromHandle(HRGN AHandle) { return new TqxRegion(AHandle); }
    static TqxRegion* CreateFromRect(const TRect& R) { return new TqxRegion(R); }
    static TqxRegion* CreateFromCoords(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
        return new TqxRegion(ALeft, ATop, ARight, ABottom);
    }

    // rcmSet: this region becomes a copy of ARegion; else combined with it. ARegion
    // is deleted afterwards when ADestroyRegion.
    void Combine(TqxRegion* ARegion, TqxRegionCombineMode AOperation, bool ADestroyRegion = true);
    void Offset(Integer DX, Integer DY);
    bool PtInRegion(const TPoint& P) const { return PtInRegionXY(P.X, P.Y); }
    bool PtInRegionXY(Integer X, Integer Y) const;
    bool IsEmpty() const;
    TRect BoundsRect() const;

    HRGN Handle() const { return handle_; }

private:
    TGdiObject<HRGN> handle_;
};

// Sides of a rectangle that a frame operation draws.
QV_ENUM(TqxBorder, bLeft, bTop, bRight, bBottom)
QV_SET(TqxBorders, TqxBorder)
inline const TqxBorders qxBordersAll{bLeft, bTop, bRight, bBottom};

// How a painter passes the look of an area.
struct TqxPaintParams {
    TBitmap* Bitmap = nullptr;
    TColor Color = clDefault;
    TFont* Font = nullptr;
    TColor TextColor = clDefault;
};

// The library's text flags.
constexpr Integer qxAlignLeft = 0x0001;
constexpr Integer qxAlignRight = 0x0002;
constexpr Integer qxAlignHCenter = 0x0004;
constexpr Integer qxAlignTop = 0x0008;
constexpr Integer qxAlignBottom = 0x0010;
constexpr Integer qxAlignVCenter = 0x0020;
constexpr Integer qxSingleLine = 0x0040;
constexpr Integer qxDontClip = 0x0080;
constexpr Integer qxExpandTabs = 0x0100;
constexpr Integer qxShowPrefix = 0x0200;
constexpr Integer qxWordBreak = 0x0400;
constexpr Integer qxShowEndEllipsis = 0x0800;
constexpr Integer qxDontPrint = 0x1000;
constexpr Integer qxShowPathEllipsis = 0x2000;
constexpr Integer qxDontBreakChars = 0x4000;

// The DrawText flags the library's text flags stand for.
UINT TextFlagsToDrawTextFlags(Integer AFlags);

class TqxCanvas : public TObject {
    QV_CLASS(TqxCanvas, TObject)
public:
    // Wraps ACanvas, which stays its owner's.
    explicit TqxCanvas(TCanvas* ACanvas) : canvas_(ACanvas) {}

    TCanvas* Canvas() const { return canvas_; }
    TBrush* GetBrush() const { return canvas_->Brush(); }
    TFont* GetFont() const { return canvas_->Font(); }
    TPen* GetPen() const { return canvas_->Pen(); }
    // The device context, its tools selected.
    HDC GetHandle() const { return canvas_->Handle(); }
    void SetFont(TFont* AFont) { canvas_->SetFont(AFont); }
    void SetPixel(Integer X, Integer Y, TColor AColor) { canvas_->SetPixels(X, Y, AColor); }
    void MoveTo(Integer X, Integer Y) { canvas_->MoveTo(X, Y); }
    void LineTo(Integer X, Integer Y) { canvas_->LineTo(X, Y); }
    void Polygon(std::span<const TPoint> APoints) { canvas_->Polygon(APoints); }
    void Polyline(std::span<const TPoint> APoints) { canvas_->Polyline(APoints); }
    void CopyRect(const TRect& ADest, TCanvas* ACanvas, const TRect& ASource) {
        canvas_->CopyRect(ADest, ACanvas, ASource);
    }
    void Draw(Integer X, Integer Y, TGraphic* AGraphic) { canvas_->Draw(X, Y, AGraphic); }
    void BeginPath() { ::BeginPath(GetHandle()); }
    void EndPath() { ::EndPath(GetHandle()); }
    TPoint GetWindowOrg() const;
    void SetWindowOrg(const TPoint& P);
    TPoint GetViewportOrg() const;
    // Viewport origin minus window origin.
    TPoint GetDCOrigin() const;

    // Sets the brush colour only when it differs (the brush is not made again).
    void SetBrushColor(TColor AColor);

    void DrawText(const String& AText, TRect R, Integer AFlags, bool AEnabled = true);
    // Measures the text and places the measured rectangle inside R by the alignment flags.
    void CalculateTextRect(const String& AText, TRect& R, Integer AFlags);
    void TextExtent(const String& AText, TSize& ASize);
    TSize TextExtent(const String& AText);
    Integer TextWidth(const String& AText) { return TextExtent(AText).cx; }
    Integer TextHeight(const String& AText) { return TextExtent(AText).cy; }
    // Takes the font and answers the height of "Qq" in it.
    Integer FontHeight(TFont* AFont);

    // With the brush, or tiled with a non-empty bitmap; nothing for an empty R.
    void FillRect(const TRect& R, TBitmap* ABitmap = nullptr);
    void FillRectByParams(TRect R, const TqxPaintParams& AParams, TqxBorders ABorders = {},
                          TColor ABorderColor = clDefault, Integer ALineWidth = 1);
    // The named sides as strips ALineWidth wide, never outside R (clDefault: the brush colour).
    void FrameRect(const TRect& R, TColor AColor = clDefault, Integer ALineWidth = 1,
                   TqxBorders ABorders = qxBordersAll);
    // Left and top in the first colour, right and bottom in the second; not clipped to R.
    void DrawComplexFrame(const TRect& R, TColor ALeftTopColor, TColor ARightBottomColor,
                          TqxBorders ABorders = qxBordersAll, Integer ALineWidth = 1);
    void DrawEdge(const TRect& R, bool ASunken, bool AOuter, TqxBorders ABorders = qxBordersAll);
    void DrawFocusRect(const TRect& R);
    void InvertRect(const TRect& R);
    // AAngle 0 none, 1 a quarter counter-clockwise, 2 a quarter clockwise, 3 half a turn;
    // AMirror flips the turned image top to bottom.
    static void RotateBitmap(TBitmap* ABitmap, Integer AAngle, bool AMirror);

    void ExcludeClipRect(const TRect& R);
    void IntersectClipRect(const TRect& R);
    // A new region (the caller's) holding the clip region; 0, 0, 30000, 30000 when
    // the context has none. With AConsiderOrigin in logical coordinates.
    TqxRegion* GetClipRegion(bool AConsiderOrigin = true);
    void SetClipRegion(TqxRegion* ARegion, TqxRegionCombineMode AOperation, bool ADestroyRegion = true,
                       bool AConsiderOrigin = true);

protected:
    // Moves R.Top so that multi-line text aligned bottom or centred sits there.
    void AlignMultiLineTextVertically(const String& AText, TRect& R, Integer AFlags, bool AEnabled);

private:
    TCanvas* canvas_;
};

// A canvas on the screen: its context is the desktop's, got when first needed
// and released when the canvas is freed.
class TScreenCanvas : public TCanvas {
    QV_CLASS(TScreenCanvas, TCanvas)
public:
    TScreenCanvas() = default;
    ~TScreenCanvas() override;

protected:
    void CreateHandle() override;
    void FreeContext() override;

private:
    TWindowDC dc_;
};

// A TqxCanvas over a screen canvas of its own.
class TqxScreenCanvas : public TqxCanvas {
    QV_CLASS(TqxScreenCanvas, TqxCanvas)
public:
    TqxScreenCanvas();
    ~TqxScreenCanvas() override;

private:
    std::unique_ptr<TScreenCanvas> screen_;
};

// R less the margins on each side; returns R.
TRect& qxRectContent(TRect& R, const TRect& AMargins);
// The colour the screen really shows for AColor.
TColor NearestScreenColor(TColor AColor);
// Mixes the button face, highlight and window colours by the percentages; the
// highlight colour alone when the face is pure black or white.
TColor MixSystemColors(ShortInt ABtnFacePercent, ShortInt AHighlightPercent, ShortInt AWindowPercent);
TColor UltraFlatPressedColor();
TColor UltraFlatHotColor();
