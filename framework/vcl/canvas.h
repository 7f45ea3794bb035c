// A canvas draws with its font, pen and brush on a device context, which is one
// of three kinds:
// - its own: descendants make one (a bitmap's memory context, a metafile's
//   recording context, a window's); the tools stay selected between operations;
// - attached for a scope (TCanvasContextScope): a foreign context the canvas
//   treats as its own while the scope lives; its state is saved when the scope
//   starts and put back once when it ends;
// - merely borrowed (SetHandle): every operation leaves it as it was found,
//   also when the operation fails.
// Handle() gives the context with the canvas's font, pen and brush selected, so
// raw drawing and measuring calls on it use the canvas's tools; a borrowed
// context gets its state back when the canvas lets go of it.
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
QV_ENUM(TTextFormats, tfBottom, tfCalcRect, tfCenter, tfEditControl, tfEndEllipsis, tfPathEllipsis, tfExpandTabs,
        tfExternalLeading, tfLeft, tfModifyString, tfNoClip, tfNoPrefix, tfRight, tfRtlReading, tfSingleLine, tfTop,
        tfVerticalCenter, tfWordBreak, tfHidePrefix, tfNoFullWidthCharBreak, tfPrefixOnly, tfTabStop, tfWordEllipsis)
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
    // The context as it is, no tools selected: for drawing that brings its own
    // (graphics, image lists), so that a borrowed context is left as found.
    HDC BareHandle();
    // Borrows a foreign device context (nullptr detaches).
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
    // Gives up the context: descendants free the one they made; a borrowed one
    // gets its state back.
    virtual void FreeContext() { DetachHandle(); }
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
    enum class ContextKind { None, Own, Scoped, Borrowed };
    class Selection;
    class ChangeScope;
    friend class Selection;
    friend class ChangeScope;
    friend class TCanvasContextScope;

    HDC RequireHandle();
    void DeselectFont();
    void DeselectPen();
    void DeselectBrush();
    void DeselectAll();
    void Attach(HDC dc, ContextKind kind);
    // Own and scoped contexts keep the tools selected between operations.
    bool KeepsTools() const { return kind_ == ContextKind::Own || kind_ == ContextKind::Scoped; }

    HDC dc_ = nullptr;
    ContextKind kind_ = ContextKind::None;
    int borrowedState_ = 0;  // SaveDC of a borrowed context that Handle() changed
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

// Attaches a foreign device context to a canvas as the canvas's own for the
// scope's life, for painters that draw many items into one context: the tools
// stay selected between operations and the context's state is put back once,
// when the scope ends (also when the painting throws). The canvas is locked
// meanwhile. A context the canvas had made is freed first; a foreign one it was
// using comes back when the scope ends.
class [[nodiscard]] TCanvasContextScope {
public:
    TCanvasContextScope(TCanvas& canvas, HDC dc);
    ~TCanvasContextScope();
    TCanvasContextScope(const TCanvasContextScope&) = delete;
    TCanvasContextScope& operator=(const TCanvasContextScope&) = delete;

private:
    TCanvas& canvas_;
    HDC dc_;
    int savedState_ = 0;
    HDC previousDC_ = nullptr;
    TCanvas::ContextKind previousKind_ = TCanvas::ContextKind::None;
};
