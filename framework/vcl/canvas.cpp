/*
 * Draws shapes, text and graphics with GDI on a device context, using the font, pen and brush the
 * canvas holds. An operation typically announces itself through ChangeScope, then builds a
 * Selection, which obtains the context and selects the tools, and then calls GDI. The bits in
 * state_ record which tools are selected to stay; a change to a tool clears its bit, so the next
 * operation selects it again. Attach and DetachHandle switch contexts, and TCanvasContextScope
 * wraps them to lend a context for a while. The pen position lives in penPos_ and outlasts any one
 * context.
 */
#include "framework/vcl/canvas.h"

#include <exception>
#include <optional>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/graphic.h"

QV_DEFINE_CLASS(TCanvas) {
    c.Property(L"Brush", &TCanvas::Brush, &TCanvas::SetBrush);
    c.Property(L"Font", &TCanvas::Font, &TCanvas::SetFont);
    c.Property(L"Pen", &TCanvas::Pen, &TCanvas::SetPen);
}

// Selects the tools an operation needs. On an own or scoped context they stay
// selected; on a borrowed one everything changed is put back on leaving, also
// when the operation throws. Handle() selects them to stay on any context.
class TCanvas::Selection {
public:
    // KeepsTools() is read before RequireHandle() may create the context. The first operation on a
    // canvas without one therefore puts its tools back, and the next one leaves them selected.
    Selection(TCanvas& canvas, unsigned needs) : Selection(canvas, needs, !canvas.KeepsTools()) {}
    // dc is declared before canvas_, so RequireHandle() runs first and a throw there leaves
    // nothing selected. foreign_ must be set before the Select calls, which branch on it.
    Selection(TCanvas& canvas, unsigned needs, bool restore) : dc(canvas.RequireHandle()), canvas_(canvas) {
        foreign_ = restore;
        if (needs & csFontValid) SelectFont();
        if (needs & csPenValid) SelectPen();
        if (needs & csBrushValid) SelectBrush();
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        // Tools selected to stay are put back later, by the canvas's Deselect methods.
        if (!foreign_) return;
        // Zero, null and CLR_INVALID mean "not changed", so only the tools named in needs are
        // undone.
        if (oldBkMode_) SetBkMode(dc, oldBkMode_);
        if (oldBkColor_ != CLR_INVALID) SetBkColor(dc, oldBkColor_);
        if (oldBrush_) SelectObject(dc, oldBrush_);
        if (oldRop2_) SetROP2(dc, oldRop2_);
        if (oldPen_) SelectObject(dc, oldPen_);
        if (oldTextColor_ != CLR_INVALID) SetTextColor(dc, oldTextColor_);
        if (oldFont_) SelectObject(dc, oldFont_);
    }

    HDC dc;

private:
    void SelectFont() {
        // A set bit means the font and its colour are already in the context, which saves the GDI
        // calls on repeated drawing.
        if (!foreign_ && (canvas_.state_ & csFontValid)) return;
        HGDIOBJ previous = SelectObject(dc, canvas_.font_.Handle());
        COLORREF text = SetTextColor(dc, ColorToRGB(canvas_.font_.Color()));
        if (foreign_) {
            oldFont_ = previous;
            oldTextColor_ = text;
        } else {
            // Keeps the object the context came with, which DeselectFont() needs to put back. The
            // text colour is not kept here; the next SelectFont() sets it again.
            if (!canvas_.oldFont_) canvas_.oldFont_ = previous;
            canvas_.state_ |= csFontValid;
        }
    }
    void SelectPen() {
        if (!foreign_ && (canvas_.state_ & csPenValid)) return;
        HGDIOBJ previous = SelectObject(dc, canvas_.pen_.Handle());
        int rop2 = SetROP2(dc, canvas_.pen_.Rop2());
        if (foreign_) {
            oldPen_ = previous;
            oldRop2_ = rop2;
        } else {
            if (!canvas_.oldPen_) canvas_.oldPen_ = previous;
            canvas_.state_ |= csPenValid;
        }
    }
    void SelectBrush() {
        if (!foreign_ && (canvas_.state_ & csBrushValid)) return;
        TBrush& brush = canvas_.brush_;
        HBRUSH handle = brush.Handle();
        UnrealizeObject(handle);
        HGDIOBJ previous = SelectObject(dc, handle);
        // Text and hatches show the context's background: the brush colour
        // behind solid text, nothing behind anything else.
        COLORREF background;
        int mode;
        if (brush.Style() == bsSolid && !brush.Bitmap()) {
            background = SetBkColor(dc, ColorToRGB(brush.Color()));
            mode = SetBkMode(dc, OPAQUE);
        } else {
            // The mask drops the top byte that the complement sets: red, 0x0000FF, becomes
            // 0xFFFFFF00 and then 0xFFFF00.
            background = SetBkColor(dc, ~ColorToRGB(brush.Color()) & 0xFFFFFF);
            mode = SetBkMode(dc, TRANSPARENT);
        }
        if (foreign_) {
            oldBrush_ = previous;
            oldBkColor_ = background;
            oldBkMode_ = mode;
        } else {
            if (!canvas_.oldBrush_) canvas_.oldBrush_ = previous;
            canvas_.state_ |= csBrushValid;
        }
    }

    TCanvas& canvas_;
    // True when this object itself puts the context back; false when the canvas's state_ and old
    // handles track the selection.
    bool foreign_;
    HGDIOBJ oldFont_ = nullptr;
    HGDIOBJ oldPen_ = nullptr;
    HGDIOBJ oldBrush_ = nullptr;
    COLORREF oldTextColor_ = CLR_INVALID;
    COLORREF oldBkColor_ = CLR_INVALID;
    int oldRop2_ = 0;
    int oldBkMode_ = 0;
};

// Announces a drawing operation: OnChanging before, OnChange after it succeeded.
class TCanvas::ChangeScope {
public:
    // If Changing() throws, the scope was never completed, its destructor does not run and
    // OnChange stays silent.
    explicit ChangeScope(TCanvas& canvas) : canvas_(canvas) { canvas_.Changing(); }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;
    ~ChangeScope() {
        // Comparing counts rather than testing for zero keeps this right when drawing happens
        // inside a destructor during unwinding: the count is then already 1 at the start, and only
        // a rise to 2 means this operation failed.
        if (std::uncaught_exceptions() == exceptions_) canvas_.Changed();
    }

private:
    TCanvas& canvas_;
    int exceptions_ = std::uncaught_exceptions();
};

// Goes before the Selection in each operation. Locals are destroyed in reverse order, so a
// borrowed context is already put back when OnChange runs.
#define QV_CANVAS_CHANGE ChangeScope changeScope(*this)

// Each tool reports its changes to the canvas, which then takes the outdated handle out of the
// context.
TCanvas::TCanvas() {
    font_.OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
    pen_.OnChange = TNotifyEvent(this, &TCanvas::PenChanged);
    brush_.OnChange = TNotifyEvent(this, &TCanvas::BrushChanged);
}

// Descendants are already destroyed here, so a virtual call would not reach their FreeContext().
// This only puts the tools back and forgets the context; it does not delete it.
TCanvas::~TCanvas() { DetachHandle(); }

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

HDC TCanvas::RequireHandle() {
    // The base CreateHandle() does nothing, so a plain canvas with no context attached ends in the
    // exception below.
    if (!dc_) CreateHandle();
    if (!dc_) throw EInvalidOperation(L"Canvas does not allow drawing");
    return dc_;
}

HDC TCanvas::Handle() {
    HDC dc = RequireHandle();
    // Saved before the tools go in, and only once per borrowing: later calls find borrowedState_
    // set, so DetachHandle() returns to the state before the first call.
    if (kind_ == ContextKind::Borrowed && !borrowedState_) borrowedState_ = SaveDC(dc);
    // With restore false the tools stay selected after this object is gone, even on a borrowed
    // context, and are recorded in state_.
    Selection selection(*this, csFontValid | csPenValid | csBrushValid, false);
    return dc;
}

HDC TCanvas::BareHandle() { return RequireHandle(); }

void TCanvas::SetHandle(HDC dc) {
    // Borrowing the same context again keeps its saved state and selected tools. Any other handle,
    // null included, goes through Attach(), which detaches first.
    if (dc == dc_ && kind_ == ContextKind::Borrowed) return;
    Attach(dc, ContextKind::Borrowed);
}

void TCanvas::AttachOwnHandle(HDC dc) { Attach(dc, ContextKind::Own); }

void TCanvas::Attach(HDC dc, ContextKind kind) {
    DetachHandle();
    if (!dc) return;
    dc_ = dc;
    kind_ = kind;
    // Only the handle bit is set, so the first operation on the new context selects every tool it
    // needs.
    state_ = csHandleValid;
    // Sets up what later operations rely on: the current position follows penPos_ from the
    // previous context, and shrinking drops pixel rows instead of combining them. A borrowed
    // context is left as found.
    if (KeepsTools()) {
        SetStretchBltMode(dc, COLORONCOLOR);
        MoveToEx(dc, penPos_.X, penPos_.Y, nullptr);
    }
}

void TCanvas::DetachHandle() {
    if (!dc_) return;
    // The tools must come out while dc_ is still set, because the Deselect methods use it.
    // RestoreDC then undoes the rest of what changed since Handle() saved the state, such as
    // colours.
    DeselectAll();
    if (borrowedState_) RestoreDC(dc_, borrowedState_);
    borrowedState_ = 0;
    dc_ = nullptr;
    kind_ = ContextKind::None;
    state_ = 0;
}

TCanvasContextScope::TCanvasContextScope(TCanvas& canvas, HDC dc) : canvas_(canvas), dc_(dc) {
    // Locked before the canvas is touched, and unlocked last in the destructor, so the previous
    // context is recorded and reattached under the lock.
    canvas_.Lock();
    previousDC_ = canvas_.dc_;
    previousKind_ = canvas_.kind_;
    // A context the canvas made is freed, not just forgotten, and is not reattached later; the
    // next operation creates another through RequireHandle().
    if (previousKind_ == TCanvas::ContextKind::Own)
        canvas_.FreeContext();
    else
        canvas_.DetachHandle();
    // With a null context the canvas simply has none attached during the scope; the destructor
    // still reattaches a foreign one and unlocks.
    if (!dc_) return;
    // Must precede Attach(), which already changes the stretch mode and the current position.
    savedState_ = SaveDC(dc_);
    canvas_.Attach(dc_, TCanvas::ContextKind::Scoped);
}

TCanvasContextScope::~TCanvasContextScope() {
    if (dc_) {
        // The tools come out first, then the saved state goes back, undoing colours and modes too.
        canvas_.DetachHandle();
        RestoreDC(dc_, savedState_);
    }
    // A borrowed context returns without the selection an earlier Handle() made, since detaching
    // undid it. Code that needs the tools there must call Handle() again.
    if (previousKind_ == TCanvas::ContextKind::Scoped || previousKind_ == TCanvas::ContextKind::Borrowed)
        canvas_.Attach(previousDC_, previousKind_);
    canvas_.Unlock();
}

// Puts back the context's original font and clears the bit, so that the next SelectFont() does not
// return early. The pen and brush versions work the same way.
void TCanvas::DeselectFont() {
    if (state_ & csFontValid) {
        SelectObject(dc_, oldFont_);
        oldFont_ = nullptr;
        state_ &= ~csFontValid;
    }
}

void TCanvas::DeselectPen() {
    if (state_ & csPenValid) {
        SelectObject(dc_, oldPen_);
        oldPen_ = nullptr;
        state_ &= ~csPenValid;
    }
}

void TCanvas::DeselectBrush() {
    if (state_ & csBrushValid) {
        SelectObject(dc_, oldBrush_);
        oldBrush_ = nullptr;
        state_ &= ~csBrushValid;
    }
}

void TCanvas::DeselectAll() {
    DeselectFont();
    DeselectPen();
    DeselectBrush();
}

void TCanvas::Refresh() {
    if (dc_) DeselectAll();
}

void TCanvas::FontChanged(TObject*) {
    if (dc_) DeselectFont();
}

void TCanvas::PenChanged(TObject*) {
    if (dc_) DeselectPen();
}

void TCanvas::BrushChanged(TObject*) {
    if (dc_) DeselectBrush();
}

// ---------------------------------------------------------------- shapes

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
    QV_CANVAS_CHANGE;
    Selection selection(*this, csPenValid | csBrushValid);
    ::Rectangle(selection.dc, x1, y1, x2, y2);
}

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
    QV_CANVAS_CHANGE;
    Selection selection(*this, csPenValid | csBrushValid);
    ::RoundRect(selection.dc, x1, y1, x2, y2, x3, y3);
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
    QV_CANVAS_CHANGE;
    Selection selection(*this, csPenValid | csBrushValid);
    ::Ellipse(selection.dc, x1, y1, x2, y2);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    // front() must not be called on an empty span. The points are passed to GDI as one contiguous
    // array starting at the first.
    if (points.empty()) return;
    QV_CANVAS_CHANGE;
    Selection selection(*this, csPenValid | csBrushValid);
    ::Polygon(selection.dc, points.front().AsPoint(), static_cast<int>(points.size()));
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    if (points.empty()) return;
    QV_CANVAS_CHANGE;
    Selection selection(*this, csPenValid);
    ::Polyline(selection.dc, points.front().AsPoint(), static_cast<int>(points.size()));
}

void TCanvas::MoveTo(Integer x, Integer y) {
    penPos_ = TPoint(x, y);
    // On a borrowed context the move is only remembered in penPos_; LineTo() applies it when it
    // draws.
    if (dc_ && KeepsTools()) MoveToEx(dc_, x, y, nullptr);
}

void TCanvas::LineTo(Integer x, Integer y) {
    QV_CANVAS_CHANGE;
    Selection selection(*this, csPenValid);
    if (KeepsTools()) {
        ::LineTo(selection.dc, x, y);
    } else {
        // A borrowed context has its own current position, so the line starts from penPos_ and
        // that position is put back afterwards.
        POINT old;
        MoveToEx(selection.dc, penPos_.X, penPos_.Y, &old);
        ::LineTo(selection.dc, x, y);
        MoveToEx(selection.dc, old.x, old.y, nullptr);
    }
    penPos_ = TPoint(x, y);
}

void TCanvas::FillRect(const TRect& rect) {
    QV_CANVAS_CHANGE;
    // The brush is passed as an argument, so nothing is selected and nothing needs putting back.
    HDC dc = RequireHandle();
    ::FillRect(dc, rect.AsRect(), brush_.Handle());
}

void TCanvas::FrameRect(const TRect& rect) {
    QV_CANVAS_CHANGE;
    HDC dc = RequireHandle();
    ::FrameRect(dc, rect.AsRect(), brush_.Handle());
}

void TCanvas::DrawFocusRect(const TRect& rect) {
    QV_CANVAS_CHANGE;
    Selection selection(*this, csBrushValid);
    ::DrawFocusRect(selection.dc, rect.AsRect());
}

// ---------------------------------------------------------------- text

void TCanvas::TextOut(Integer x, Integer y, const String& text) {
    QV_CANVAS_CHANGE;
    Selection selection(*this, csFontValid | csBrushValid);
    HDC dc = selection.dc;
    // The context moves its current position past the text, which gives the new
    // pen position without measuring the text a second time.
    UINT align = GetTextAlign(dc);
    POINT old;
    MoveToEx(dc, x, y, &old);
    // With TA_UPDATECP the text starts at the current position and the x and y arguments are
    // ignored, hence the MoveToEx before it. Left-aligned text 50 units wide drawn at x = 10
    // leaves the position at 60.
    SetTextAlign(dc, align | TA_UPDATECP);
    BOOL drawn = ExtTextOutW(dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    POINT after{x, y};
    GetCurrentPositionEx(dc, &after);
    SetTextAlign(dc, align);
    // A kept context must agree with penPos_, because LineTo() draws from its current position
    // there.
    if (KeepsTools())
        MoveToEx(dc, after.x, after.y, nullptr);
    else
        MoveToEx(dc, old.x, old.y, nullptr);
    penPos_ = TPoint(drawn ? after.x : x, drawn ? after.y : y);
}

void TCanvas::TextRect(const TRect& rect, Integer x, Integer y, const String& text) {
    QV_CANVAS_CHANGE;
    Selection selection(*this, csFontValid | csBrushValid);
    UINT options = ETO_CLIPPED;
    // A clear brush leaves the rectangle's background untouched; otherwise it is filled with the
    // background colour.
    if (brush_.Style() != bsClear) options |= ETO_OPAQUE;
    ExtTextOutW(selection.dc, x, y, options, rect.AsRect(), text.c_str(), static_cast<UINT>(text.size()), nullptr);
}

void TCanvas::TextRect(TRect& rect, String& text, TTextFormat format) {
    static const struct {
        TTextFormats option;
        UINT flag;
    } kFlags[] = {
        {tfBottom, DT_BOTTOM},
        {tfCalcRect, DT_CALCRECT},
        {tfCenter, DT_CENTER},
        {tfEditControl, DT_EDITCONTROL},
        {tfEndEllipsis, DT_END_ELLIPSIS},
        {tfPathEllipsis, DT_PATH_ELLIPSIS},
        {tfExpandTabs, DT_EXPANDTABS},
        {tfExternalLeading, DT_EXTERNALLEADING},
        {tfLeft, DT_LEFT},
        {tfModifyString, DT_MODIFYSTRING},
        {tfNoClip, DT_NOCLIP},
        {tfNoPrefix, DT_NOPREFIX},
        {tfRight, DT_RIGHT},
        {tfRtlReading, DT_RTLREADING},
        {tfSingleLine, DT_SINGLELINE},
        {tfTop, DT_TOP},
        {tfVerticalCenter, DT_VCENTER},
        {tfWordBreak, DT_WORDBREAK},
        {tfHidePrefix, DT_HIDEPREFIX},
        {tfNoFullWidthCharBreak, DT_NOFULLWIDTHCHARBREAK},
        {tfPrefixOnly, DT_PREFIXONLY},
        {tfTabStop, DT_TABSTOP},
        {tfWordEllipsis, DT_WORD_ELLIPSIS},
    };
    UINT flags = 0;
    // The options are combined into one value: tfCenter with tfSingleLine gives 0x01 | 0x20 =
    // 0x21. tfLeft and tfTop map to zero and add nothing.
    for (const auto& entry : kFlags)
        if (format.Contains(entry.option)) flags |= entry.flag;
    bool measureOnly = format.Contains(tfCalcRect);
    // Optional because measuring draws nothing and must raise no events. It stands outside the if
    // so that it lasts until the function ends.
    std::optional<ChangeScope> changeScope;
    if (!measureOnly) changeScope.emplace(*this);
    Selection selection(*this, measureOnly ? unsigned(csFontValid) : unsigned(csFontValid | csBrushValid));
    // DrawText may write the shortened text back, up to four characters more.
    std::vector<wchar_t> buffer(text.begin(), text.end());
    // Four extra characters and a closing null: a text of 10 gets a buffer of 15. Working on a
    // copy keeps the caller's text unchanged unless tfModifyString is given.
    buffer.resize(text.size() + 5, L'\0');
    DrawTextW(selection.dc, buffer.data(), static_cast<int>(text.size()), rect.AsRect(), flags);
    if (format.Contains(tfModifyString)) text = buffer.data();
}

TSize TCanvas::TextExtent(const String& text) {
    Selection selection(*this, csFontValid);
    // Stays 0 by 0 if GDI cannot measure the text.
    SIZE size{0, 0};
    GetTextExtentPoint32W(selection.dc, text.c_str(), static_cast<int>(text.size()), &size);
    return TSize(size.cx, size.cy);
}

// ---------------------------------------------------------------- graphics and copies

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    QV_CANVAS_CHANGE;
    // Fails here if there is no context. No tools are selected, as the graphic draws with what it
    // needs itself.
    RequireHandle();
    graphic->Draw(this, Bounds(x, y, graphic->Width(), graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
    if (!graphic || graphic->Empty()) return;
    QV_CANVAS_CHANGE;
    RequireHandle();
    graphic->Draw(this, rect);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source) {
    QV_CANVAS_CHANGE;
    HDC from = canvas->BareHandle();
    // The brush is selected because copyMode_ may be an operation that combines it, such as
    // cmPatCopy or cmMergeCopy.
    Selection selection(*this, csBrushValid);
    StretchBlt(selection.dc, dest.Left, dest.Top, dest.Width(), dest.Height(), from, source.Left, source.Top,
               source.Width(), source.Height(), copyMode_);
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color) {
    if (!bitmap || bitmap->Empty()) return;
    QV_CANVAS_CHANGE;
    HDC from = bitmap->Canvas()->Handle();
    Selection selection(*this, csBrushValid);
    HDC dc = selection.dc;
    const int width = source.Width(), height = source.Height();
    // A mask of the pixels of that colour (white), the rest black.
    TGdiObject<HBITMAP> mask(CreateBitmap(width, height, 1, 1, nullptr));
    TMemoryDC maskDC(mask);
    // Copying colour to monochrome turns pixels equal to the source context's background colour
    // white and the others black, so the background is set to the wanted colour for this one copy.
    COLORREF sourceBack = SetBkColor(from, ColorToRGB(color));
    BitBlt(maskDC, 0, 0, width, height, from, source.Left, source.Top, SRCCOPY);
    SetBkColor(from, sourceBack);
    // The image, then the brush where the mask is white (DSPDxax).
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), from, source.Left, source.Top, width, height,
               SRCCOPY);
    // Copying monochrome to colour paints black pixels in the text colour and white ones in the
    // background colour. Pure black and white keep the mask bits intact for the next operation.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    // Computes D ^ (S & (P ^ D)): where the mask S is white this gives the brush P, where it is
    // black the image D stays.
    StretchBlt(dc, dest.Left, dest.Top, dest.Width(), dest.Height(), maskDC, 0, 0, width, height, 0x00E20746);
    // Needed on kept contexts too: their state_ bits still claim the tools' colours are in place,
    // so no later Select call would set them again.
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
}

TColor TCanvas::Pixels(Integer x, Integer y) {
    COLORREF color = GetPixel(RequireHandle(), x, y);
    // GetPixel reports a point outside the clipping region as CLR_INVALID, which callers see as
    // clNone.
    return color == CLR_INVALID ? clNone : static_cast<TColor>(color);
}

void TCanvas::SetPixels(Integer x, Integer y, TColor color) {
    QV_CANVAS_CHANGE;
    SetPixelV(RequireHandle(), x, y, ColorToRGB(color));
}

TRect TCanvas::ClipRect() {
    TRect rect;
    GetClipBox(RequireHandle(), rect.AsRect());
    return rect;
}

// ---------------------------------------------------------------- locking

void TCanvas::Lock() {
    lock_.Enter();
    // lockCount_ changes only while the lock is held: raised after entering, lowered before
    // leaving.
    ++lockCount_;
}

void TCanvas::Unlock() {
    --lockCount_;
    lock_.Leave();
}

bool TCanvas::TryLock() {
    // A failed try leaves the count alone and must not be followed by Unlock(); a successful one
    // must.
    if (!lock_.TryEnter()) return false;
    ++lockCount_;
    return true;
}
