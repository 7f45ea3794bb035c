/*
 * Exercises a canvas by drawing on small in-memory bitmaps and on raw GDI contexts, then reading
 * back pixels, ink bounds, pen position or context state. Tests on a bitmap fill it with one
 * background colour first, so that whatever differs afterwards was drawn by the call under test.
 * Tests on foreign contexts start from unusual tools, colours and modes and require these to come
 * back after drawing, after a throw and after the canvas lets go. A context scope is the exception
 * to restoring at each step: it leaves the canvas's tools selected until it ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::Fill;
using qvtest::InkBounds;

TEST(Canvas, ShapesFillWithTheBrushAndOutlineWithThePen) {
    TBitmap bitmap;
    Fill(bitmap, 40, 40, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clRed);
    canvas->Pen()->SetColor(clBlue);
    // The shape covers pixels 5 to 14 both ways, so the one-pixel outline lies on columns 5 and
    // 14, and (14, 10) tests the right side while (15, 15) is already outside.
    canvas->Rectangle(5, 5, 15, 15);
    EXPECT_EQ(clBlue, canvas->Pixels(5, 5));
    EXPECT_EQ(clBlue, canvas->Pixels(14, 10));
    EXPECT_EQ(clRed, canvas->Pixels(10, 10));
    EXPECT_EQ(clWhite, canvas->Pixels(15, 15));  // right and bottom edges excluded

    canvas->Brush()->SetStyle(bsClear);
    // The bounding box ends at pixel 39, so the outline touches column 20 near half height, where
    // (20, 30) is read.
    canvas->Ellipse(20, 20, 40, 40);
    EXPECT_EQ(clWhite, canvas->Pixels(30, 30));  // a clear brush leaves the inside
    EXPECT_EQ(clBlue, canvas->Pixels(20, 30));

    canvas->Brush()->SetColor(clLime);  // a colour makes the brush solid again
    EXPECT_EQ(bsSolid, canvas->Brush()->Style());
    // The frame is one pixel wide and painted with the brush, not the pen: column 0 turns lime
    // although the pen is still blue, and (5, 25) inside stays white.
    canvas->FrameRect(Rect(0, 20, 10, 30));
    EXPECT_EQ(clLime, canvas->Pixels(0, 25));
    EXPECT_EQ(clWhite, canvas->Pixels(5, 25));

    // A polyline is not closed, so no line joins the last point to the first. The checks use the
    // first point and the peak, because GDI leaves out the final pixel of a line.
    const TPoint triangle[] = {{0, 39}, {10, 30}, {19, 39}};
    canvas->Pen()->SetColor(clBlack);
    canvas->Polyline(triangle);
    EXPECT_EQ(clBlack, canvas->Pixels(0, 39));
    EXPECT_EQ(clBlack, canvas->Pixels(10, 30));
}

TEST(Canvas, LinesMoveThePenAndPenModesCombine) {
    TBitmap bitmap;
    Fill(bitmap, 20, 20, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->MoveTo(0, 5);
    // The line covers x 0 to 9. The end point becomes the pen position but is not painted, which
    // is why (9, 5) is black and (10, 5) still white.
    canvas->LineTo(10, 5);
    EXPECT_EQ(TPoint(10, 5), canvas->PenPos());
    EXPECT_EQ(clBlack, canvas->Pixels(9, 5));
    EXPECT_EQ(clWhite, canvas->Pixels(10, 5));
    // This mode ignores the pen's colour and inverts what is already there. The vertical line at x
    // 5 covers y 0 to 9, so it crosses the black line at y 5 and white everywhere else.
    canvas->Pen()->SetMode(pmNot);
    canvas->MoveTo(5, 0);
    canvas->LineTo(5, 10);
    EXPECT_EQ(clWhite, canvas->Pixels(5, 5));  // black inverted
    EXPECT_EQ(clBlack, canvas->Pixels(5, 2));  // white inverted
}

TEST(Canvas, DrawingStaysInsideTheClipRegion) {
    TBitmap bitmap;
    Fill(bitmap, 30, 30, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    // GDI keeps its own copy of the region, so the temporary may be destroyed at the end of this
    // statement without undoing the clipping.
    SelectClipRgn(canvas->Handle(), TGdiObject<HRGN>(CreateRectRgn(10, 10, 20, 20)));
    EXPECT_EQ(Rect(10, 10, 20, 20), canvas->ClipRect());
    canvas->Brush()->SetColor(clRed);
    // The fill asks for the whole bitmap; only the 10 by 10 pixels of the clip region may change.
    canvas->FillRect(Rect(0, 0, 30, 30));
    EXPECT_EQ(Rect(10, 10, 20, 20), InkBounds(bitmap, clWhite));
}

TEST(Canvas, TextExtentMatchesTheDrawnText) {
    TBitmap bitmap;
    Fill(bitmap, 200, 60, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetColor(clBlack);
    canvas->Font()->SetSize(12);
    const String text = L"Hxg 420";
    TSize extent = canvas->TextExtent(text);
    // The clipping check further down draws into a box 20 pixels wide from its left edge. Only
    // text wider than that runs past the right side, so a narrower one would make that check
    // meaningless.
    ASSERT_GT(extent.cx, 20);
    // With a clear brush only the letters are painted, so the ink bounds below measure the glyphs
    // and not the cell behind them.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(10, 10, text);
    // Drawing text moves the pen to the right end of the text at the same height, so a following
    // call could continue there.
    EXPECT_EQ(TPoint(10 + extent.cx, 10), canvas->PenPos());
    TRect ink = InkBounds(bitmap, clWhite);
    EXPECT_GE(ink.Left, 10);
    EXPECT_GE(ink.Top, 10);
    // One extra pixel is allowed on the right, as a glyph may reach slightly beyond its advance
    // width.
    EXPECT_LE(ink.Right, 10 + extent.cx + 1);
    EXPECT_LE(ink.Bottom, 10 + extent.cy);
    EXPECT_GT(ink.Width(), extent.cx * 3 / 4);  // the text fills most of its extent

    // A solid brush paints the whole cell behind the text; TextRect clips.
    Fill(bitmap, 200, 60, clWhite);
    canvas->Brush()->SetColor(clYellow);
    // The ink must equal the box exactly: the yellow background reaches each side of it and
    // nothing shows outside.
    canvas->TextRect(Rect(10, 10, 30, 20), 10, 10, text);
    EXPECT_EQ(Rect(10, 10, 30, 20), InkBounds(bitmap, clWhite));
    EXPECT_EQ(canvas->TextWidth(text), extent.cx);
    EXPECT_EQ(canvas->TextHeight(text), extent.cy);
}

TEST(Canvas, FormattedTextRectMeasuresAndShortens) {
    TBitmap bitmap;
    Fill(bitmap, 100, 40, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    String text = L"one two three four five six";
    // With tfCalcRect the call writes the needed size back into the rectangle. The width of 40 is
    // the limit for wrapping, and the height starts at 0 so that any height found afterwards was
    // measured.
    TRect measured(0, 0, 40, 0);
    canvas->TextRect(measured, text, TTextFormat{tfCalcRect, tfWordBreak});
    EXPECT_GT(measured.Height(), canvas->TextHeight(L"one"));  // wrapped to several lines
    EXPECT_EQ(-1, InkBounds(bitmap, clWhite).Right);           // measuring draws nothing

    TRect box(0, 0, 60, 20);
    // With tfModifyString the shortened text is written back into the argument, so a copy is
    // passed and the original stays available for comparison.
    String shortened = text;
    canvas->TextRect(box, shortened, TTextFormat{tfSingleLine, tfEndEllipsis, tfModifyString});
    EXPECT_NE(text, shortened);
    EXPECT_NE(String::npos, shortened.find(L"..."));
    EXPECT_LE(InkBounds(bitmap, clWhite).Right, 60);
}

TEST(Canvas, TransparentBitmapLeavesItsTransparentColourOut) {
    TBitmap sprite;
    Fill(sprite, 4, 4, clFuchsia);
    sprite.Canvas()->Brush()->SetColor(clBlue);
    // The blue square covers pixels 1 and 2 both ways and leaves a fuchsia border, so the
    // bottom-left pixel that supplies the transparent colour is still fuchsia.
    sprite.Canvas()->FillRect(Rect(1, 1, 3, 3));
    EXPECT_EQ(clFuchsia, sprite.TransparentColor());  // bottom-left pixel
    sprite.SetTransparent(true);

    TBitmap target;
    Fill(target, 8, 8, clRed);
    // Drawn at (2, 2), the sprite's corner (0, 0) falls on (2, 2) and is left out, while its blue
    // pixel (1, 1) falls on (3, 3).
    target.Canvas()->Draw(2, 2, &sprite);
    EXPECT_EQ(clRed, target.Canvas()->Pixels(2, 2));
    EXPECT_EQ(clBlue, target.Canvas()->Pixels(3, 3));

    // Setting a colour also switches the mode to tmFixed. The roles then swap: the fuchsia border
    // is painted and the blue square lets the red target show.
    sprite.SetTransparentColor(clBlue);  // fixed colour
    EXPECT_EQ(tmFixed, sprite.TransparentMode());
    Fill(target, 8, 8, clRed);
    target.Canvas()->Draw(2, 2, &sprite);
    EXPECT_EQ(clFuchsia, target.Canvas()->Pixels(2, 2));
    EXPECT_EQ(clRed, target.Canvas()->Pixels(3, 3));
}

TEST(Canvas, StretchDrawScalesAndCopyRectCopies) {
    TBitmap quad;
    Fill(quad, 2, 2, clRed);
    quad.Canvas()->SetPixels(1, 0, clLime);
    quad.Canvas()->SetPixels(0, 1, clBlue);
    quad.Canvas()->SetPixels(1, 1, clYellow);

    TBitmap target;
    Fill(target, 20, 20, clWhite);
    // Each of the four source pixels grows to a 10 by 10 block. The checks at 4 and 15 lie well
    // inside the blocks, away from the seam at 10.
    target.Canvas()->StretchDraw(Rect(0, 0, 20, 20), &quad);
    EXPECT_EQ(clRed, target.Canvas()->Pixels(4, 4));
    EXPECT_EQ(clLime, target.Canvas()->Pixels(15, 4));
    EXPECT_EQ(clBlue, target.Canvas()->Pixels(4, 15));
    EXPECT_EQ(clYellow, target.Canvas()->Pixels(15, 15));

    TBitmap copy;
    Fill(copy, 10, 10, clWhite);
    // The source rectangle lies entirely in the yellow block. Only 5 by 5 pixels are copied, so
    // (6, 6) keeps its white.
    copy.Canvas()->CopyRect(Rect(0, 0, 5, 5), target.Canvas(), Rect(10, 10, 15, 15));
    EXPECT_EQ(clYellow, copy.Canvas()->Pixels(2, 2));
    EXPECT_EQ(clWhite, copy.Canvas()->Pixels(6, 6));
    // This mode inverts the source while copying: yellow is full red and green without blue, so
    // its inverse is pure blue.
    copy.Canvas()->SetCopyMode(cmNotSrcCopy);
    copy.Canvas()->CopyRect(Rect(0, 0, 5, 5), target.Canvas(), Rect(10, 10, 15, 15));
    EXPECT_EQ(clBlue, copy.Canvas()->Pixels(2, 2));  // inverted yellow
}

TEST(Canvas, BrushCopyPaintsThatColourWithTheBrush) {
    TBitmap glyph;
    Fill(glyph, 4, 4, clOlive);
    glyph.Canvas()->SetPixels(1, 1, clBlack);
    TBitmap target;
    Fill(target, 4, 4, clWhite);
    target.Canvas()->Brush()->SetColor(clBtnFace);
    // Source pixels of the colour given last are replaced by the brush, and the others are copied
    // as they are, so the olive background takes the button colour while the black pixel stays.
    target.Canvas()->BrushCopy(Rect(0, 0, 4, 4), &glyph, Rect(0, 0, 4, 4), clOlive);
    // clBtnFace is a system colour number and not an RGB value, whereas a pixel reads back as
    // plain RGB, so the expected value is converted first.
    EXPECT_EQ(qvtest::Rgb(clBtnFace), target.Canvas()->Pixels(0, 0));
    EXPECT_EQ(clBlack, target.Canvas()->Pixels(1, 1));
}

TEST(Canvas, AnnouncesEveryDrawingOperation) {
    // Declared before the bitmap and therefore destroyed after it, so the object the canvas events
    // point to outlives the canvas.
    struct Counter : TObject {
        int changing = 0, changed = 0;
        void Changing(TObject*) { ++changing; }
        void Changed(TObject*) { ++changed; }
    } counter;
    TBitmap bitmap;
    Fill(bitmap, 10, 10, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    // The handlers are attached after Fill, so its drawing is not counted.
    canvas->OnChanging = TNotifyEvent(&counter, &Counter::Changing);
    canvas->OnChange = TNotifyEvent(&counter, &Counter::Changed);
    canvas->FillRect(Rect(0, 0, 2, 2));
    canvas->TextOut(0, 0, L"x");
    canvas->TextWidth(L"x");  // measuring changes nothing
    // The fill and the text output each raise both events once, which makes two of each; the
    // measurement adds none.
    EXPECT_EQ(2, counter.changing);
    EXPECT_EQ(2, counter.changed);
}

TEST(Canvas, WithoutADeviceContextRefusesToDraw) {
    TCanvas canvas;
    // This canvas was never given a context, so drawing has to fail with an exception instead of
    // silently doing nothing.
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
    canvas.Lock();
    EXPECT_EQ(1, canvas.LockCount());
    // Locks nest on the same thread: this raises the count from 1 to 2, so two calls of Unlock are
    // needed to return to 0. None of this needs a context.
    EXPECT_TRUE(canvas.TryLock());
    canvas.Unlock();
    canvas.Unlock();
    EXPECT_EQ(0, canvas.LockCount());
}

// ---------------------------------------------------------------- foreign contexts

namespace {

// A memory context in a known state, and a check that it is still in it.
class ForeignContext {
public:
    // Each setting checked later differs from what a new memory context starts with. A canvas that
    // merely reset the context to defaults would therefore be caught as well as one that left its
    // own tools behind.
    ForeignContext() {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // The negative height makes the rows run from top to bottom. At 24 bits per pixel colours
        // are stored exactly, so pixels can be compared without rounding.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -40, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits;
        bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // The bitmap selected before is kept because the new one must be taken out of the context
        // again before it can be deleted.
        oldBitmap_ = SelectObject(dc, bitmap_);
        pen_ = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
        brush_ = CreateSolidBrush(RGB(4, 5, 6));
        font_ = CreateFontW(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
        SelectObject(dc, pen_);
        SelectObject(dc, brush_);
        SelectObject(dc, font_);
        SetROP2(dc, R2_MASKPEN);
        SetTextColor(dc, RGB(7, 8, 9));
        SetBkColor(dc, RGB(10, 11, 12));
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_BASELINE);
        MoveToEx(dc, 3, 4, nullptr);
    }
    ~ForeignContext() {
        // GDI objects must not be deleted while selected, so stock objects take the places of the
        // pen, brush and font first. The old handles need not be kept, since a new memory context
        // starts with these stock objects.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SelectObject(dc, oldBitmap_);
        DeleteObject(pen_);
        DeleteObject(brush_);
        DeleteObject(font_);
        DeleteObject(bitmap_);
        DeleteDC(dc);
    }
    // Compares handles for the tools, so an equal-looking replacement pen or font still counts as
    // a change. The operation's name is attached to each failure through the trace.
    void ExpectUnchanged(const char* operation) const {
        SCOPED_TRACE(operation);
        EXPECT_EQ(pen_, GetCurrentObject(dc, OBJ_PEN));
        EXPECT_EQ(brush_, GetCurrentObject(dc, OBJ_BRUSH));
        EXPECT_EQ(font_, GetCurrentObject(dc, OBJ_FONT));
        EXPECT_EQ(R2_MASKPEN, GetROP2(dc));
        EXPECT_EQ(RGB(7, 8, 9), GetTextColor(dc));
        EXPECT_EQ(RGB(10, 11, 12), GetBkColor(dc));
        EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
        EXPECT_EQ(static_cast<UINT>(TA_BASELINE), GetTextAlign(dc));
        POINT position;
        GetCurrentPositionEx(dc, &position);
        EXPECT_EQ(3, position.x);
        EXPECT_EQ(4, position.y);
    }

    // Owned and deleted by this object; a canvas that borrows it must not use it after this object
    // is gone.
    HDC dc;

private:
    HBITMAP bitmap_;
    HGDIOBJ oldBitmap_;
    HPEN pen_;
    HBRUSH brush_;
    HFONT font_;
};

// A graphic whose drawing fails half way, after drawing on the canvas.
class FailingGraphic : public TGraphic {
public:
    bool Empty() override { return false; }
    Integer Width() override { return 5; }
    void SetWidth(Integer) override {}
    Integer Height() override { return 5; }
    void SetHeight(Integer) override {}
    void LoadFromStream(TStream*) override {}
    void SaveToStream(TStream*) override {}

protected:
    // Draws before throwing, so the canvas has already had to select its pen and brush when the
    // exception passes through.
    void Draw(TCanvas* canvas, const TRect& rect) override {
        canvas->Rectangle(rect);
        throw EInvalidGraphicOperation(L"drawing failed");
    }
};

}  // namespace

TEST(Canvas, LeavesAForeignContextAsItFoundIt) {
    ForeignContext context;
    TCanvas canvas;
    canvas.SetHandle(context.dc);
    // Font colour, pen mode and brush colour differ from the context's, so a tool left selected
    // would show up in the check.
    canvas.Font()->SetColor(clRed);
    canvas.Pen()->SetMode(pmXor);
    canvas.Brush()->SetColor(clLime);
    TBitmap source;
    Fill(source, 4, 4, clBlue);
    TBitmap glyph;
    Fill(glyph, 4, 4, clOlive);
    const TPoint points[] = {{1, 1}, {8, 2}, {4, 9}};

    // The operations run in this order on one canvas, and the lambdas refer to the locals above,
    // which must stay alive through the loop.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"FillRect", [&] { canvas.FillRect(Rect(0, 0, 5, 5)); }},
        {"FrameRect", [&] { canvas.FrameRect(Rect(0, 0, 5, 5)); }},
        {"Rectangle", [&] { canvas.Rectangle(0, 0, 5, 5); }},
        {"RoundRect", [&] { canvas.RoundRect(0, 0, 9, 9, 3, 3); }},
        {"Ellipse", [&] { canvas.Ellipse(0, 0, 9, 9); }},
        {"Polygon", [&] { canvas.Polygon(points); }},
        {"Polyline", [&] { canvas.Polyline(points); }},
        {"MoveTo/LineTo",
         [&] {
             // Both calls move a pen position, yet the context's own must read (3, 4) again
             // afterwards.
             canvas.MoveTo(1, 1);
             canvas.LineTo(9, 9);
         }},
        {"TextOut", [&] { canvas.TextOut(2, 2, L"abc"); }},
        {"TextRect", [&] { canvas.TextRect(Rect(0, 0, 20, 20), 1, 1, L"abc"); }},
        {"TextRect formatted",
         [&] {
             // This overload can write to both arguments, so it gets local variables instead of
             // temporaries.
             TRect r(0, 0, 30, 30);
             String s = L"a b c";
             canvas.TextRect(r, s, TTextFormat{tfWordBreak, tfCenter});
         }},
        {"TextExtent", [&] { canvas.TextExtent(L"abc"); }},
        {"Draw", [&] { canvas.Draw(1, 1, &source); }},
        {"StretchDraw", [&] { canvas.StretchDraw(Rect(0, 0, 9, 9), &source); }},
        {"CopyRect", [&] { canvas.CopyRect(Rect(0, 0, 4, 4), source.Canvas(), Rect(0, 0, 4, 4)); }},
        {"BrushCopy", [&] { canvas.BrushCopy(Rect(0, 0, 4, 4), &glyph, Rect(0, 0, 4, 4), clOlive); }},
        {"DrawFocusRect", [&] { canvas.DrawFocusRect(Rect(0, 0, 9, 9)); }},
        {"Pixels",
         [&] {
             canvas.SetPixels(1, 1, clRed);
             canvas.Pixels(1, 1);
         }},
        {"ClipRect", [&] { canvas.ClipRect(); }},
        {"Refresh", [&] { canvas.Refresh(); }},
    };
    for (const auto& [name, operation] : operations) {
        operation();
        // Checked after each operation and not once at the end, so that a failure names the call
        // that left something behind and a later call can't hide it.
        context.ExpectUnchanged(name);
    }
    // Tool changes between operations are picked up and still undone.
    canvas.Font()->SetStyle(TFontStyles{fsItalic});
    canvas.Pen()->SetWidth(3);
    canvas.Brush()->SetStyle(bsDiagCross);
    canvas.Rectangle(0, 0, 9, 9);
    canvas.TextOut(0, 0, L"x");
    context.ExpectUnchanged("after tool changes");

    FailingGraphic failing;
    // The exception has to reach the caller, and the context has to be restored on the way out.
    EXPECT_THROW(canvas.Draw(0, 0, &failing), EInvalidGraphicOperation);
    context.ExpectUnchanged("failing Draw");

    // Letting go of the context must neither delete it nor disturb its state, as the check that
    // follows still reads from it.
    canvas.SetHandle(nullptr);
    context.ExpectUnchanged("detached");
}

TEST(Canvas, OwnContextPicksUpToolChanges) {
    TBitmap bitmap;
    Fill(bitmap, 10, 10, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(Rect(0, 0, 10, 10));
    canvas->Pen()->SetColor(clRed);
    canvas->Brush()->SetColor(clBlue);
    canvas->Rectangle(0, 0, 10, 10);  // the pen and brush selected before are replaced
    EXPECT_EQ(clRed, canvas->Pixels(0, 0));
    EXPECT_EQ(clBlue, canvas->Pixels(5, 5));
    canvas->Pen()->SetColor(clLime);
    // Row 9 is already red from the rectangle's outline, so lime at (4, 9) proves that the line
    // used the new pen colour and not the pen selected earlier.
    canvas->MoveTo(0, 9);
    canvas->LineTo(9, 9);
    EXPECT_EQ(clLime, canvas->Pixels(4, 9));
}

// ---------------------------------------------------------------- the context and its tools

namespace {

// A font that measures unlike the system's.
void UseLargeFont(TCanvas& canvas) {
    // The pen and brush are changed too, so that all three tools differ from those of a foreign
    // context and a missing selection can't pass unnoticed.
    canvas.Font()->SetName(L"Arial");
    canvas.Font()->SetSize(26);
    canvas.Font()->SetStyle(TFontStyles{fsBold});
    canvas.Pen()->SetColor(clRed);
    canvas.Brush()->SetColor(clLime);
}

// Measures with whatever font is selected in the context, bypassing the canvas. This gives an
// independent value to hold against the canvas's own TextExtent.
TSize RawExtent(HDC dc, const String& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return TSize(size.cx, size.cy);
}

// The canvas's tools must be the very objects selected in the context, so handles are compared.
// The font colour may be a system colour number, hence the conversion before it is compared with
// the context's RGB value.
void ExpectToolsSelected(TCanvas& canvas, HDC dc) {
    EXPECT_EQ(canvas.Font()->Handle(), GetCurrentObject(dc, OBJ_FONT));
    EXPECT_EQ(canvas.Pen()->Handle(), GetCurrentObject(dc, OBJ_PEN));
    EXPECT_EQ(canvas.Brush()->Handle(), GetCurrentObject(dc, OBJ_BRUSH));
    EXPECT_EQ(ColorToRGB(canvas.Font()->Color()), GetTextColor(dc));
}

}  // namespace

// Raw GDI calls on the context a canvas hands out see the canvas's tools, on
// every kind of context, also after a tool changed.
TEST(Canvas, HandleHasTheToolsSelected) {
    const String text = L"Channel 16 MHz";
    TBitmap bitmap;
    Fill(bitmap, 40, 40, clWhite);
    // Both contexts are declared before the canvases that use them, so they are destroyed later.
    ForeignContext borrowed;
    ForeignContext scoped;
    TCanvas borrowing;
    borrowing.SetHandle(borrowed.dc);
    TCanvas scoping;
    // Held in an optional so that the scope can be ended in the middle of the test, while its
    // context still exists to be checked.
    std::optional<TCanvasContextScope> scope(std::in_place, scoping, scoped.dc);

    const std::pair<const char*, TCanvas*> canvases[] = {
        {"own", bitmap.Canvas()}, {"borrowed", &borrowing}, {"scoped", &scoping}};
    for (const auto& [kind, canvas] : canvases) {
        SCOPED_TRACE(kind);
        UseLargeFont(*canvas);
        HDC dc = canvas->Handle();
        EXPECT_EQ(canvas->TextExtent(text), RawExtent(dc, text));
        EXPECT_NE(RawExtent(TWindowDC(nullptr), text), RawExtent(dc, text));  // not the system font's
        ExpectToolsSelected(*canvas, dc);
        canvas->Font()->SetSize(12);
        canvas->Pen()->SetColor(clBlue);
        // The handle is asked for again after the changes, and the new font and pen are expected
        // in the context from this call on.
        dc = canvas->Handle();
        EXPECT_EQ(canvas->TextExtent(text), RawExtent(dc, text));
        ExpectToolsSelected(*canvas, dc);
    }
    // A borrowed context gets its state back when the canvas lets it go, a
    // scoped one when the scope ends.
    borrowing.SetHandle(nullptr);
    borrowed.ExpectUnchanged("borrowed context let go");
    scope.reset();
    scoped.ExpectUnchanged("scope ended");
}

// Inside the scope the tools stay selected between operations and raw calls
// see them; the context's state comes back once, when the scope ends, also
// when the painting throws. A context the canvas used before comes back too.
TEST(Canvas, ContextScopeKeepsToolsAndRestoresOnceAtTheEnd) {
    ForeignContext outer;
    ForeignContext inner;
    TCanvas canvas;
    UseLargeFont(canvas);
    canvas.SetHandle(outer.dc);
    {
        TCanvasContextScope scope(canvas, inner.dc);
        // The scope holds one lock on the canvas for as long as it lives; the count is back at 0
        // once it ends.
        EXPECT_EQ(1, canvas.LockCount());
        canvas.TextOut(1, 1, L"a");
        canvas.Rectangle(0, 0, 5, 5);
        ExpectToolsSelected(canvas, inner.dc);  // still there after the operations
        // Inside a scope the move reaches the context itself, unlike with a borrowed context,
        // whose position is put back after each operation.
        canvas.MoveTo(7, 8);
        POINT position{};
        GetCurrentPositionEx(inner.dc, &position);
        EXPECT_EQ(7, position.x);
        EXPECT_EQ(8, position.y);
    }
    inner.ExpectUnchanged("after the scope");
    EXPECT_EQ(0, canvas.LockCount());
    EXPECT_EQ(outer.dc, canvas.Handle());  // the borrowed context is back
    // Asking for the handle above selected the canvas's tools into the outer context. It has to be
    // let go before its original state can be expected.
    canvas.SetHandle(nullptr);
    outer.ExpectUnchanged("outer");

    FailingGraphic failing;
    EXPECT_THROW(
        {
            TCanvasContextScope scope(canvas, inner.dc);
            canvas.Draw(0, 0, &failing);
        },
        EInvalidGraphicOperation);
    // The scope is destroyed while the exception unwinds, which both restores the context and
    // releases the lock.
    inner.ExpectUnchanged("after a failing painter");
    EXPECT_EQ(0, canvas.LockCount());

    // A canvas with a context of its own frees it for the scope and makes it
    // again afterwards.
    TBitmap bitmap;
    Fill(bitmap, 10, 10, clWhite);
    {
        TCanvasContextScope scope(*bitmap.Canvas(), inner.dc);
        bitmap.Canvas()->Brush()->SetColor(clRed);
        bitmap.Canvas()->FillRect(Rect(0, 0, 10, 10));
    }
    // The fill inside the scope went to the other context, so the bitmap is still white and the
    // red is found there instead.
    EXPECT_EQ(clWhite, bitmap.Canvas()->Pixels(5, 5));
    EXPECT_EQ(clRed, static_cast<TColor>(GetPixel(inner.dc, 5, 5)));
    // The brush belongs to the canvas and not to the context, so the red chosen inside the scope
    // still applies and this fill needs no new colour.
    bitmap.Canvas()->FillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(clRed, bitmap.Canvas()->Pixels(5, 5));
}
