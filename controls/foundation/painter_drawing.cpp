// The drawing routines the painter files share.
#include "controls/foundation/painter_drawing.h"

#include "controls/foundation/painter_resources.h"
#include "framework/rtl/scope_guard.h"

namespace qxdraw {

// Small drawing steps that leave different traces on the canvas, which callers have to know. A
// plain fill leaves its brush colour set, and cell text leaves its font and text colour. The
// pattern and text routines put the brush back through a scope guard, even when drawing throws.
TRect Moved(TRect R, Integer DX, Integer DY) {
    OffsetRect(R.AsRect(), DX, DY);
    return R;
}

void FillPolygon(TqxCanvas* ACanvas, std::span<const TPoint> APoints, TColor AColor) {
    TToolsScope tools(ACanvas);
    ACanvas->GetBrush()->SetStyle(bsSolid);
    ACanvas->SetBrushColor(AColor);
    // A polygon is outlined with the pen, so the pen takes the fill colour; otherwise the edge
    // would show in the previous pen colour.
    ACanvas->GetPen()->SetColor(AColor);
    ACanvas->Polygon(APoints);
}

void Fill(TqxCanvas* ACanvas, const TRect& R, TColor AColor) {
    ACanvas->SetBrushColor(AColor);
    ACanvas->FillRect(R);
}

void Line(TqxCanvas* ACanvas, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    ACanvas->MoveTo(X1, Y1);
    ACanvas->LineTo(X2, Y2);
}

const TqxCustomLookAndFeelPainter* PainterOf(TClass AClass) { return ClassOps<TqxCustomLookAndFeelPainter>(AClass); }

void DrawScrollBarPage(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) {
    TScopeExit solid([&] { ACanvas->GetBrush()->SetBitmap(nullptr); });
    ACanvas->GetBrush()->SetBitmap(ScrollBarPatternBitmap(AState == qxbsPressed));
    ACanvas->FillRect(R);
}

TqxArrowDirection ScrollArrowDirection(bool AHorizontal, TqxScrollBarPart AElement) {
    if (AHorizontal) return AElement == sbpLineUp ? adLeft : adRight;
    return AElement == sbpLineUp ? adUp : adDown;
}

void DrawCellText(TqxCanvas* ACanvas, const TRect& ATextRect, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                  bool AMultiLine, bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor) {
    // Returns before touching the canvas, so empty text leaves font and brush as they were.
    if (AText.empty()) return;
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    // A clear brush lets the gradient show behind the letters.
    ACanvas->GetBrush()->SetStyle(bsClear);
    if (AFont) ACanvas->SetFont(AFont);
    ACanvas->GetFont()->SetColor(ATextColor);
    ACanvas->DrawText(AText, ATextRect, qxTextFlags(AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis));
}

void DrawSplitterEdges(TqxCanvas* ACanvas, TRect& R, bool AHorizontal, TColor AFirst, TColor ALast) {
    if (AHorizontal) {
        Fill(ACanvas, TRect(R.Left, R.Top, R.Right, R.Top + 1), AFirst);
        Fill(ACanvas, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), ALast);
        // R returns as the inner area, one pixel longer at both ends: (0, 0, 100, 6) becomes (-1,
        // 1, 101, 5).
        R = TRect(R.Left - 1, R.Top + 1, R.Right + 1, R.Bottom - 1);
    } else {
        Fill(ACanvas, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), AFirst);
        Fill(ACanvas, TRect(R.Right - 1, R.Top, R.Right, R.Bottom), ALast);
        R = TRect(R.Left + 1, R.Top - 1, R.Right - 1, R.Bottom + 1);
    }
}

}  // namespace qxdraw
