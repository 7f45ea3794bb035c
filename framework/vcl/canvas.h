// A canvas draws with its font, pen and brush on a device context: its own
// (descendants make one: a bitmap's memory context, a metafile's recording
// context) or a foreign one given through SetHandle. A foreign context is left
// as it was found after every operation, also when the operation fails; on a
// context of its own the canvas keeps its tools selected between operations.
#pragma once

#include "framework/rtl/win32.h"

#include <span>

#include "framework/rtl/threads.h"
#include "framework/vcl/geometry.h"
#include "framework/vcl/graphics.h"

class TGraphic;
class TBitmap;

// Raster operations of Draw, StretchDraw and CopyRect.
using TCopyMode = Integer;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

// Options of TextRect's formatted form.
QV_ENUM(TTextFormats, tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis,
        tfExpandTabs, tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight,
        tfRtlReading, tfSingleLine, tfTop, tfVerticalCenter, tfWordBreak, tfHidePrefix,
        tfNoFullWidthCharBreak, tfPrefixOnly, tfTabStop, tfWordEllipsis)
QV_SET(TTextFormat, TTextFormats)

class TCanvas : public TPersistent {
    QV_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;
    ~TCanvas() override;

    // Drawing with the pen, filled with the brush.
    void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2);
    void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3);
    void Ellipse(Integer x1, Integer y1, Integer x2, Integer y2);
    void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
    void Polygon(std::span<const TPoint> points);
    void Polyline(std::span<const TPoint> points);
    void MoveTo(Integer x, Integer y);
    void LineTo(Integer x, Integer y);
    TPoint PenPos() const { return penPos_; }
    void SetPenPos(const TPoint& pos) { MoveTo(pos.X, pos.Y); }

    // Areas with the brush alone.
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    void DrawFocusRect(const TRect& rect);

    // Text in the font; the background is the brush's unless the brush is clear.
    // TextOut leaves the pen position after the text.
    void TextOut(Integer x, Integer y, const String& text);
    // Text at (x, y) clipped to rect.
    void TextRect(const TRect& rect, Integer x, Integer y, const String& text);
    // Text laid out in rect by format; tfCalcRect only measures, returning the
    // rectangle the text needs; tfModifyString returns the text as shortened.
    void TextRect(TRect& rect, String& text, TTextFormat format);
    TSize TextExtent(const String& text);
    Integer TextWidth(const String& text) { return TextExtent(text).cx; }
    Integer TextHeight(const String& text) { return TextExtent(text).cy; }

    // Graphics and other canvases; bitmaps are copied with CopyMode.
    void Draw(Integer x, Integer y, TGraphic* graphic);
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
    // Copies source of bitmap to dest, the pixels of colour drawn in the brush.
    void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);

    TColor Pixels(Integer x, Integer y);
    void SetPixels(Integer x, Integer y, TColor color);

    TCopyMode CopyMode() const { return copyMode_; }
    void SetCopyMode(TCopyMode mode) { copyMode_ = mode; }
    // The part of the surface drawing can reach, in logical units.
    TRect ClipRect();

    // Serialises drawing from several threads.
    void Lock();
    void Unlock();
    bool TryLock();
    Integer LockCount() const { return lockCount_; }

    // Deselects the tools so that the next operation selects them afresh.
    void Refresh();

    HDC Handle();
    // Draws on a foreign device context (nullptr detaches).
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != nullptr; }

    TFont* Font() { return &font_; }
    void SetFont(TFont* font) { font_.Assign(font); }
    TPen* Pen() { return &pen_; }
    void SetPen(TPen* pen) { pen_.Assign(pen); }
    TBrush* Brush() { return &brush_; }
    void SetBrush(TBrush* brush) { brush_.Assign(brush); }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    enum : unsigned { csHandleValid = 1, csFontValid = 2, csPenValid = 4, csBrushValid = 8 };

    // Descendants make their device context here (calling AttachOwnHandle).
    virtual void CreateHandle() {}
    // Takes a context that the canvas's descendant made; the tools stay selected.
    void AttachOwnHandle(HDC dc);
    // Puts back what the canvas selected, then forgets the context.
    void DetachHandle();
    virtual void Changing();
    virtual void Changed();
    virtual void FontChanged(TObject* sender);
    virtual void PenChanged(TObject* sender);
    virtual void BrushChanged(TObject* sender);

private:
    class Selection;
    class ChangeScope;
    friend class Selection;
    friend class ChangeScope;

    HDC RequireHandle();
    void DeselectFont();
    void DeselectPen();
    void DeselectBrush();
    void DeselectAll();

    HDC dc_ = nullptr;
    bool ownHandle_ = false;  // tools stay selected between operations
    unsigned state_ = 0;
    HGDIOBJ oldFont_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
    TFont font_;
    TPen pen_;
    TBrush brush_;
    TPoint penPos_;
    TCopyMode copyMode_ = cmSrcCopy;
    TCriticalSection lock_;
    Integer lockCount_ = 0;
};
