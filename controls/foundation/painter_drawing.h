// Drawing routines the painters share: tools put back after drawing, fills,
// lines, polygons, moved rectangles, the scroll bar's page areas, and the
// painter of another class for operations one look borrows from another.
#pragma once

#include "framework/rtl/win32.h"

#include <span>

#include "controls/foundation/look_and_feel_painters.h"

namespace qxdraw {

// Pen and brush come back as they were when the drawing ends, also when it throws.
class TToolsScope {
public:
    explicit TToolsScope(TqxCanvas* ACanvas)
        : canvas_(ACanvas),
          pen_(ACanvas->GetPen()->Color()),
          brush_(ACanvas->GetBrush()->Color()),
          style_(ACanvas->GetBrush()->Style()) {}
    TToolsScope(const TToolsScope&) = delete;
    TToolsScope& operator=(const TToolsScope&) = delete;
    ~TToolsScope() {
        canvas_->GetPen()->SetColor(pen_);
        canvas_->SetBrushColor(brush_);
        if (canvas_->GetBrush()->Style() != style_) canvas_->GetBrush()->SetStyle(style_);
    }

private:
    TqxCanvas* canvas_;
    TColor pen_;
    TColor brush_;
    TBrushStyle style_;
};

// R moved by DX, DY.
TRect Moved(TRect R, Integer DX, Integer DY);
void Fill(TqxCanvas* ACanvas, const TRect& R, TColor AColor);
void Line(TqxCanvas* ACanvas, Integer X1, Integer Y1, Integer X2, Integer Y2);
// A polygon filled and outlined in AColor, the tools put back afterwards.
void FillPolygon(TqxCanvas* ACanvas, std::span<const TPoint> APoints, TColor AColor);
// The painter of another class, for operations one look borrows from another.
const TqxCustomLookAndFeelPainter* PainterOf(TClass AClass);
// Page areas of a scroll bar: the checker pattern, dark while pressed.
void DrawScrollBarPage(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState);
// The arrow of a scroll bar's line button.
TqxArrowDirection ScrollArrowDirection(bool AHorizontal, TqxScrollBarPart AElement);
// The text of a cell over what is there, in AFont when given and ATextColor.
void DrawCellText(TqxCanvas* ACanvas, const TRect& ATextRect, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                  bool AMultiLine, bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor);
// One ring of a splitter's edges, AFirst along its top (left) and ALast along its
// bottom (right); R becomes what lies inside them.
void DrawSplitterEdges(TqxCanvas* ACanvas, TRect& R, bool AHorizontal, TColor AFirst, TColor ALast);

}  // namespace qxdraw
