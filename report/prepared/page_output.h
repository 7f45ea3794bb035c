// Drawing a prepared page on a canvas, and the preview's mouse over it:
// cursors, links and click events of the objects drawn there.
#pragma once

#include "framework/vcl/controls.h"

class TCanvas;
class TrpCustomPreviewPages;

// Draws page Index at the scales with its paper's top left at (OffsetX,
// OffsetY); screen canvases are clipped to the paper. Nothing for an index
// without a page.
void PaintPreparedPage(TrpCustomPreviewPages* Pages, Integer Index, TCanvas* Canvas, Extended ScaleX, Extended ScaleY,
                       Extended OffsetX, Extended OffsetY);

// What the preview does after the mouse moved over or clicked a page.
struct TrpHitResult {
    bool Tested = false;         // the page was looked at: StatusText is the report's status text
    bool Hit = false;            // the mouse is over a view
    TCursor Cursor = crDefault;  // crDefault: the tool's cursor
    String StatusText;           // the view's link
    Integer GoToPage = 0;        // 1-based page to show; 0: none
    Integer GoToTop = -1;        // with GoToPage: the position on it (pixels at zoom 1), -1 the page's top
    bool Repaint = false;        // the page was changed by a click event
};

// The mouse at (X, Y) of a view on page Index, drawn at Scale with its paper's
// top left at (OffsetX, OffsetY). With Click, "@n" links go to page n, "#name"
// links to the last anchor of that name, openable links to the shell and the
// report's click handling runs (a changed page is stored again); without it the
// report's mouse-over event is called.
TrpHitResult HitTestPreparedPage(TrpCustomPreviewPages* Pages, Integer Index, Integer X, Integer Y, bool Click,
                                 Extended OffsetY, Extended OffsetX, Extended Scale, TMouseButton Button,
                                 TShiftState Shift);
