// Painting: grid lines per band, cell backgrounds, borders and texts, titles,
// merged blocks, the selection and the focus frame.
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"
#include "grid/cell_grid.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kTitleFontName = L"MS Sans Serif";
constexpr Integer kTitleFontSize = 9;
// Kept free on each side of a cell's text. OneLineWidth adds it twice, so a width measured there
// matches the rectangle PaintCell draws in.
constexpr Integer kTextMargin = 4;

// Clips a device context to a rectangle for the scope's life; the clip region
// it had comes back when the scope ends.
class [[nodiscard]] TClipScope {
public:
    // GetClipRgn copies into an existing region, so an empty one is created first to receive the
    // old clip.
    TClipScope(HDC dc, const TRect& r) : dc_(dc), saved_(CreateRectRgn(0, 0, 0, 0)) {
        // Any result but 1 means that no clip region was copied. The handle is then dropped, and
        // selecting a null region in the destructor removes the clipping altogether.
        if (GetClipRgn(dc_, saved_) != 1) saved_.Reset();
        Set(r);
    }
    ~TClipScope() { SelectClipRgn(dc_, saved_); }
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;
    void Set(const TRect& r) {
        // SelectClipRgn works on a copy of the region, so this one can be freed as soon as the
        // call returns.
        TGdiObject<HRGN> rgn(CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom));
        SelectClipRgn(dc_, rgn);
    }

private:
    HDC dc_;
    TGdiObject<HRGN> saved_;
};

// The font a cell's text is drawn in (its colour apart, which depends on the state).
void SetCellFont(TCanvas& c, const TCellInfo& cell) {
    c.Font()->SetName(cell.FontName);
    c.Font()->SetSize(cell.FontSize);
    c.Font()->SetStyle(cell.FontStyle);
}

bool Intersects(const TRect& a, const TRect& b) {
    // The comparisons are strict: rectangles that only share an edge do not intersect, and an
    // empty one intersects nothing.
    return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) &&
           std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// Segments of one region and direction, drawn by one multi-polyline call.
class TLineBuffer {
public:
    void Add(Integer x1, Integer y1, Integer x2, Integer y2) {
        points_.push_back(POINT{x1, y1});
        points_.push_back(POINT{x2, y2});
        // Each segment counts as a polyline of two points, which lets PolyPolyline draw
        // unconnected lines in a single call.
        counts_.push_back(2);
    }
    void Draw(HDC dc, TColor color, Integer width) {
        if (counts_.empty()) return;
        LOGBRUSH brush{BS_SOLID, ColorToRGB(color), 0};
        // Wide pens get flat caps so that a segment ends exactly at its end point. The round caps
        // of a plain wide pen would run into the merged blocks the segments were cut for.
        TGdiObject<HPEN> pen(width > 1 ? ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER,
                                                      static_cast<DWORD>(width), &brush, 0, nullptr)
                                       : CreatePen(PS_SOLID, 1, ColorToRGB(color)));
        // Declared after the pen and so destroyed before it, as a pen must not be deleted while it
        // is selected into a device context.
        TDCSelection select(dc, pen);
        const int rop = SetROP2(dc, R2_COPYPEN);
        PolyPolyline(dc, points_.data(), counts_.data(), static_cast<DWORD>(counts_.size()));
        SetROP2(dc, rop);
        // Emptying the buffer lets the next direction or region reuse it with another colour,
        // without allocating again.
        points_.clear();
        counts_.clear();
    }
    void Reserve(size_t segments) {
        points_.reserve(segments * 2);
        counts_.reserve(segments);
    }

private:
    std::vector<POINT> points_;
    std::vector<DWORD> counts_;
};

}  // namespace

// One paint of the grid: the layout and the buffers it shares between regions.
class TCustomCellGrid::TPainter {
public:
    explicit TPainter(TCustomCellGrid& grid) : g_(grid), c_(*grid.Canvas()), dc_(grid.Canvas()->Handle()) {
        l_ = g_.CalcLayout();
    }

    void Run() {
        const TAxisLayout& h = l_.Horz;
        const TAxisLayout& v = l_.Vert;
        // The regions end at the client edge or at the last cell, whichever comes first; Run fills
        // what is left of the client area at the end.
        const Integer w = std::min(g_.ClientWidth(), h.GridEnd);
        const Integer ht = std::min(g_.ClientHeight(), v.GridEnd);
        // One cell past the last full one takes in a cell that is cut off by the edge. This has to
        // be set before the scans below, which run up to lastCol_ and lastRow_.
        lastCol_ = std::min(g_.colCount_ - 1, h.LastFullCell + 1);
        lastRow_ = std::min(g_.rowCount_ - 1, v.LastFullCell + 1);
        // A merged block that starts before the scroll origin is drawn from its top-left cell.
        firstCol_ = g_.scrollOrigin_.X;
        firstRow_ = g_.scrollOrigin_.Y;
        // With the scroll origin at column 5, a block over columns 3 to 6 reports 3 here, so
        // drawing starts at column 3 and the block's top-left cell is reached.
        for (Integer row : RowsToScan()) firstCol_ = std::min(firstCol_, Cell(g_.scrollOrigin_.X, row).MergeRange.Left);
        for (Integer col : ColsToScan()) firstRow_ = std::min(firstRow_, Cell(col, g_.scrollOrigin_.Y).MergeRange.Top);

        const Integer fc = g_.fixedCols_, fr = g_.fixedRows_;
        const Integer sx = g_.scrollOrigin_.X, sy = g_.scrollOrigin_.Y;
        // Cells, first cells of the lines, kind (1 titles, 2 fixed, 3 scrolling), scrolling axes.
        regions_[0] = {TRect(0, 0, h.TitleEnd, v.TitleEnd), 0, 0, 0, 0, 0, 0, 1, false, false};
        regions_[1] = {TRect(h.TitleEnd, 0, h.FixedEnd, v.TitleEnd), 1, fc, 0, 0, 1, 0, 1, false, false};
        regions_[2] = {TRect(0, v.TitleEnd, h.TitleEnd, v.FixedEnd), 0, 0, 1, fr, 0, 1, 1, false, false};
        // Cells start at firstCol_, which may lie left of the scroll origin, but lines start at
        // the origin itself, the first column on screen.
        regions_[3] = {TRect(h.FixedEnd, 0, w, v.TitleEnd), firstCol_, lastCol_, 0, 0, sx, 0, 1, true, false};
        regions_[4] = {TRect(0, v.FixedEnd, h.TitleEnd, ht), 0, 0, firstRow_, lastRow_, 0, sy, 1, false, true};
        regions_[5] = {TRect(h.TitleEnd, v.TitleEnd, h.FixedEnd, v.FixedEnd), 1, fc, 1, fr, 1, 1, 2, false, false};
        regions_[6] = {TRect(h.FixedEnd, v.TitleEnd, w, v.FixedEnd), firstCol_, lastCol_, 1, fr, sx, 1, 2, true, false};
        regions_[7] = {
            TRect(h.TitleEnd, v.FixedEnd, h.FixedEnd, ht), 1, fc, firstRow_, lastRow_, 1, sy, 2, false, true};
        regions_[8] = {
            TRect(h.FixedEnd, v.FixedEnd, w, ht), firstCol_, lastCol_, firstRow_, lastRow_, sx, sy, 3, true, true};

        if (h.LineWidth > 0 || v.LineWidth > 0) {
            // Only an estimate: lines cut by merged blocks add more segments, and the vectors then
            // grow.
            lines_.Reserve(static_cast<size_t>(lastCol_ + lastRow_ + 8));
            // Lines of all regions come before any cell, so that the cells' fills and borders end
            // up on top of them.
            for (const Region& r : regions_) DrawLines(r);
        }
        // Both values are read by DrawCell, so they must be set before the cells are drawn.
        selection_ = g_.selectedRange_;
        focused_ = g_.IsFocusedGrid();
        for (const Region& r : regions_) DrawCells(r);
        const TCellGridOptions o = g_.options_;
        // The frame goes over the finished cells. It is left out in the designer, where the editor
        // is permanently shown and where whole rows are selected.
        if (g_.defaultDrawing_ && !g_.Designing() && !(o.Contains(goEditing) && o.Contains(goAlwaysShowEditor)) &&
            !o.Contains(goRowSelect))
            DrawFocusFrame();
        c_.Brush()->SetColor(g_.Color());
        c_.Brush()->SetStyle(bsSolid);
        // This strip stops at the grid's lower end and the next one takes the full client width,
        // so the corner is filled just once.
        if (h.GridEnd < g_.ClientWidth()) c_.FillRect(TRect(h.GridEnd, 0, g_.ClientWidth(), v.GridEnd));
        if (v.GridEnd < g_.ClientHeight()) c_.FillRect(TRect(0, v.GridEnd, g_.ClientWidth(), g_.ClientHeight()));
    }

private:
    struct Region {
        TRect Rect;
        Integer FirstCol, LastCol, FirstRow, LastRow;  // cells drawn
        Integer LineCol, LineRow;                      // first cell of the lines
        int Kind;                                      // 1 titles, 2 fixed, 3 scrolling
        bool ScrollH, ScrollV;                         // moves with the scroll origin
    };

    TCellInfo& Cell(Integer col, Integer row) { return g_.CellAt(col, row); }
    std::vector<Integer> RowsToScan() const {
        // The origin's row may turn up again in the loop, which does no harm because the caller
        // takes a minimum. Listing it first covers the case where the loop adds nothing.
        std::vector<Integer> rows{g_.scrollOrigin_.Y};
        for (Integer r = 1; r <= lastRow_; ++r) rows.push_back(r);
        return rows;
    }
    std::vector<Integer> ColsToScan() const {
        std::vector<Integer> cols{g_.scrollOrigin_.X};
        for (Integer c = 1; c <= lastCol_; ++c) cols.push_back(c);
        return cols;
    }
    static bool ScrollsHorizontally(const Region& r) { return r.ScrollH; }
    static bool ScrollsVertically(const Region& r) { return r.ScrollV; }

    void DrawLines(const Region& r) {
        if (r.Rect.IsEmpty()) return;
        const TCellGridOptions o = g_.options_;
        bool vertOn = true, horzOn = true;
        TColor vertColor = clBlack, horzColor = clBlack;
        if (r.Kind == 1) {
            // In titles the option changes just the order of drawing; both directions stay black.
            horzOn = o.Contains(goFixedHorzLine);
        } else if (r.Kind == 2) {
            vertOn = o.Contains(goFixedVertLine);
            horzOn = o.Contains(goFixedHorzLine);
            // A line that is switched off is still drawn, in the grid's background colour, so the
            // gap between the cells does not keep old pixels.
            vertColor = vertOn ? g_.fixedLineColor_ : g_.Color();
            horzColor = horzOn ? g_.fixedLineColor_ : g_.Color();
        } else {
            vertOn = o.Contains(goVertLine);
            horzOn = o.Contains(goHorzLine);
            vertColor = vertOn ? g_.clientLineColor_ : g_.Color();
            horzColor = horzOn ? g_.clientLineColor_ : g_.Color();
        }
        // The direction drawn last wins at the crossings. Horizontal lines in the background
        // colour therefore go first, or they would break the visible vertical ones.
        if (!horzOn) {
            HorizontalLines(r, horzColor);
            VerticalLines(r, vertColor);
        } else {
            VerticalLines(r, vertColor);
            HorizontalLines(r, horzColor);
        }
    }

    void VerticalLines(const Region& r, TColor color) {
        const Integer lw = l_.Horz.LineWidth;
        if (lw <= 0) return;
        const Integer last = r.LastCol;
        Integer col = r.LineCol;
        // The x of the middle of the gap after the first column. With the region at 100, no pixel
        // offset and a width of 64, a line width of 1 gives 164 and one of 3 gives 165.
        Integer x = r.Rect.Left - (ScrollsHorizontally(r) ? g_.pixelOffset_ : 0) + g_.GetColWidths(col) + lw / 2;
        // The limit lies one line width past the edge, so that a line on the region's boundary is
        // still drawn.
        while (x < r.Rect.Right + lw && col <= last) {
            // A negative width gets no line of its own. With a line width of 1, a width of -1 also
            // moves x by 0, so the column takes up no room.
            if (g_.GetColWidths(col) >= 0) AddCutLine(true, col, x, r);
            ++col;
            x += g_.GetColWidths(col) + lw;
        }
        lines_.Draw(dc_, color, g_.gridLineWidth_);
    }

    void HorizontalLines(const Region& r, TColor color) {
        const Integer lw = l_.Vert.LineWidth;
        if (lw <= 0) return;
        const Integer last = r.LastRow;
        Integer row = r.LineRow;
        // Rows start at a whole cell, so there is no pixel offset to subtract as there is for the
        // columns.
        Integer y = r.Rect.Top + g_.GetRowHeights(row) + lw / 2;
        while (y < r.Rect.Bottom + lw && row <= last) {
            if (g_.GetRowHeights(row) >= 0) AddCutLine(false, row, y, r);
            ++row;
            y += g_.GetRowHeights(row) + lw;
        }
        lines_.Draw(dc_, color, g_.gridLineWidth_);
    }

    // The line after cell `index` at `at`, with the stretches inside merged
    // blocks left out.
    void AddCutLine(bool vertical, Integer index, Integer at, const Region& r) {
        const Integer from = vertical ? r.Rect.Top : r.Rect.Left;
        const Integer to = vertical ? r.Rect.Bottom : r.Rect.Right;
        const bool beyondTitles = vertical ? (l_.Vert.TitleEnd < from && l_.Horz.TitleEnd < at)
                                           : (l_.Horz.TitleEnd < from && l_.Vert.TitleEnd < at);
        Integer start = from;
        if (beyondTitles) {
            const Integer first = vertical ? r.FirstRow : r.FirstCol;
            const Integer last = vertical ? r.LastRow : r.LastCol;
            for (Integer i = first; i <= last; ++i) {
                const TCellInfo& cell = vertical ? Cell(index, i) : Cell(i, index);
                const TRect& m = cell.MergeRange;
                // A line is cut by a block of more than one cell unless it runs along the block's
                // far edge. For columns 2 to 4, the lines after 2 and 3 are cut and the one after
                // 4 stays.
                const bool cut = vertical ? (m.Right > m.Left || m.Bottom > m.Top) && m.Right != index
                                          : (m.Right > m.Left || m.Bottom > m.Top) && m.Bottom != index;
                if (!cut) continue;
                const TRect block = g_.CellRangeRect(m, false);
                const Integer stop = vertical ? block.Top : block.Left;
                const Integer resume = vertical ? block.Bottom : block.Right;
                // For a line from 20 to 200 and a block from 60 to 100, this adds 20 to 60 and
                // moves the start to 100; the last step adds 100 to 200.
                if (stop > start) Add(vertical, at, start, std::min(stop, to));
                // The maximum keeps the start from moving back when a block begins and ends before
                // the region's edge.
                start = std::max(start, resume);
                // Jumps to the block's last cell, so that the same block is not cut out again for
                // each cell it covers.
                i = vertical ? m.Bottom : m.Right;
            }
        }
        if (start < to) Add(vertical, at, start, to);
    }

    void Add(bool vertical, Integer at, Integer from, Integer to) {
        if (vertical)
            lines_.Add(at, from, at, to);
        else
            lines_.Add(from, at, to, at);
    }

    void DrawCells(const Region& r) {
        if (r.Rect.IsEmpty()) return;
        TClipScope clip(dc_, r.Rect);
        const Integer lwH = l_.Horz.LineWidth, lwV = l_.Vert.LineWidth;
        Integer x0 = r.Rect.Left;
        Integer y0 = r.Rect.Top;
        if (ScrollsHorizontally(r)) {
            x0 -= g_.pixelOffset_;
            // Walks back over the cells before the scroll origin, so a block that starts off
            // screen gets its true position. With the origin at 5 and a first column of 3, the
            // widths of columns 3 and 4 and their lines are taken off.
            for (Integer col = r.FirstCol; col < g_.scrollOrigin_.X; ++col) x0 -= g_.GetColWidths(col) + lwH;
        }
        if (ScrollsVertically(r))
            for (Integer row = r.FirstRow; row < g_.scrollOrigin_.Y; ++row) y0 -= g_.GetRowHeights(row) + lwV;
        const TCellGridOptions o = g_.options_;
        Integer y = y0;
        for (Integer row = r.FirstRow; row <= r.LastRow && y < r.Rect.Bottom; ++row) {
            Integer x = x0;
            for (Integer col = r.FirstCol; col <= r.LastCol && x < r.Rect.Right; ++col) {
                const TRect m = Cell(col, row).MergeRange;
                const TCellInfo& cell = Cell(col, row);
                // Only the top-left cell of a block draws, for the whole block; the others just
                // advance the position. An ordinary cell passes because its merge range is the
                // cell itself.
                if (m.Left == col && m.Top == row) {
                    // Starting at minus one line leaves out the line after the last cell: two
                    // columns of 64 with a line of 1 give -1 + 65 + 65 = 129.
                    Integer wsum = -lwH, hsum = -lwV;
                    for (Integer i = m.Left; i <= m.Right; ++i) wsum += g_.GetColWidths(i) + lwH;
                    for (Integer i = m.Top; i <= m.Bottom; ++i) hsum += g_.GetRowHeights(i) + lwV;
                    const TRect rect(x, y, x + wsum, y + hsum);
                    if (!rect.IsEmpty() && Intersects(rect, r.Rect)) DrawCell(r, col, row, cell, rect, o);
                }
                x += g_.GetColWidths(col) + lwH;
            }
            y += g_.GetRowHeights(row) + lwV;
        }
    }

    void DrawCell(const Region& r, Integer col, Integer row, const TCellInfo& cell, const TRect& rect,
                  TCellGridOptions o) {
        TCellGridDrawState state;
        if (r.Kind == 1)
            state += gdTitled;
        else if (r.Kind == 2)
            state += gdFixed;
        const bool current = g_.currentCell_ == TPoint(col, row);
        if (focused_ && current) state += gdFocused;
        // Tested on the whole merge range, so a block counts as selected as soon as the selection
        // touches any part of it.
        if (RangesOverlap(cell.MergeRange, selection_)) state += gdSelected;
        // The active editor covers the current cell, so neither its background nor its text is
        // painted and OnDrawCell is not called for it.
        if (current && o.Contains(goEditing) && g_.editorActive_ && !g_.Designing()) return;
        if (g_.defaultDrawing_ || g_.Designing()) {
            TColor fill = cell.Color;
            // With either option the current cell is highlighted along with the rest of the
            // selection. Without them it falls through to its own colour and so stands out among
            // the selected cells.
            if (state.Contains(gdSelected) && (o.Contains(goDrawFocusSelected) || o.Contains(goRowSelect))) {
                fill = g_.highLightColor_;
                c_.Font()->SetColor(g_.highLightTextColor_);
            } else if (state.Contains(gdTitled)) {
                fill = g_.titleColor_;
            } else if (state.Contains(gdSelected) && !current) {
                fill = g_.highLightColor_;
            }
            c_.Brush()->SetStyle(bsSolid);
            c_.Brush()->SetColor(fill);
            c_.FillRect(rect);
        }
        // Called even when default drawing is off, because PaintCell also raises OnDrawCell.
        g_.PaintCell(col, row, state, r.Rect, rect);
        if (r.Kind == 1 && g_.defaultDrawing_ && g_.Ctl3D()) {
            RECT e = *rect.AsRect();
            // Without BF_ADJUST the call leaves the rectangle as it was, so the second call draws
            // the other two edges of the same one.
            DrawEdge(c_.Handle(), &e, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
            DrawEdge(c_.Handle(), &e, BDR_RAISEDINNER, BF_TOPLEFT);
        }
    }

    void DrawFocusFrame() {
        const TAxisLayout& h = l_.Horz;
        const TAxisLayout& v = l_.Vert;
        // Keeps the frame out of the titles and the fixed cells when the selection has been partly
        // scrolled away.
        TClipScope clip(dc_, TRect(h.FixedEnd, v.FixedEnd, h.GridEnd, v.GridEnd));
        const TRect R = g_.CellRangeRect(selection_, true);
        const bool fits = g_.RangeFitsMerges(selection_);
        c_.Brush()->SetStyle(bsSolid);
        // The heavy frame with its handle belongs to grids that allow copying, moving or filling;
        // in other cases a selection that cuts no merged block gets the plain focus rectangle.
        if ((focused_ || g_.alwaysDrawFocus_) && (g_.gridCanCopyMove_ || g_.gridCanFill_)) {
            if (fits) {
                TPen* pen = c_.Pen();
                pen->SetColor(clBlack);
                pen->SetStyle(psSolid);
                pen->SetMode(pmCopy);
                pen->SetWidth(3);
                auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2) {
                    c_.MoveTo(x1, y1);
                    c_.LineTo(x2, y2);
                };
                line(R.Left, R.Top, R.Right - 3, R.Top);
                line(R.Left, R.Top, R.Left, R.Bottom - 3);
                // This line and the next stop short of the corner to leave room for the handle. In
                // a range too narrow or too low for that they are skipped, as they would run
                // backwards.
                if (R.Left < R.Right - 6) line(R.Left, R.Bottom - 2, R.Right - 7, R.Bottom - 2);
                if (R.Top < R.Bottom - 6) line(R.Right - 2, R.Top, R.Right - 2, R.Bottom - 6);
                c_.Brush()->SetColor(clBlack);
                // The outline is drawn with the pen of width 3 too, so the handle comes out larger
                // than the 3 by 3 rectangle given here.
                c_.Rectangle(R.Right - 3, R.Bottom - 3, R.Right, R.Bottom);
                // A thin white line inside the black one sets the frame off from the cells'
                // contents.
                pen->SetWidth(1);
                pen->SetColor(clWhite);
                line(R.Left + 2, R.Top + 2, R.Right - 4, R.Top + 2);
                line(R.Left + 2, R.Top + 2, R.Left + 2, R.Bottom - 4);
                // This line and the next run on to the range's outer edge, which puts white
                // between the handle and the ends of the black lines.
                line(R.Left + 2, R.Bottom - 4, R.Right + 1, R.Bottom - 4);
                line(R.Right - 4, R.Top + 2, R.Right - 4, R.Bottom + 1);
            } else {
                // A selection that cuts a merged block has no usable outline, so just the block
                // holding the current cell is framed.
                const TRect& m = Cell(g_.currentCell_.X, g_.currentCell_.Y).MergeRange;
                TRect f = g_.CellRangeRect(m, true);
                f.Right -= 2;
                f.Bottom -= 2;
                c_.Brush()->SetColor(clBlack);
                c_.FrameRect(f);
            }
        } else if (fits) {
            c_.DrawFocusRect(TRect(R.Left, R.Top, R.Right - 1, R.Bottom - 1));
        }
    }

    TCustomCellGrid& g_;
    TCanvas& c_;
    HDC dc_;
    TGridLayout l_;
    Integer firstCol_ = 1, firstRow_ = 1, lastCol_ = 1, lastRow_ = 1;
    Region regions_[9];
    TLineBuffer lines_;
    TRect selection_;
    bool focused_ = false;
};

void TCustomCellGrid::Paint() {
    TPainter painter(*this);
    painter.Run();
}

String TCustomCellGrid::ColumnTitle(Integer AIndex) {
    // The index counts from 0, and 255 is the last column of the largest grid, which also keeps
    // titles to two letters.
    if (AIndex < 0 || AIndex > 255) return String();
    if (AIndex < 26) return String(1, static_cast<wchar_t>(L'A' + AIndex));
    String s;
    // The first letter counts from 1 and the second from 0: 26 gives "AA", and 255 gives 9 and 21,
    // which is "IV".
    s += static_cast<wchar_t>(64 + AIndex / 26);
    s += static_cast<wchar_t>(65 + AIndex % 26);
    return s;
}

void TCustomCellGrid::PaintCell(Integer ACol, Integer ARow, TCellGridDrawState AState, const TRect& AClipRect,
                                const TRect& ARect) {
    TCanvas& c = *Canvas();
    const TCellInfo& cell = CellAt(ACol, ARow);
    const HDC dc = c.Handle();
    if (cell.TopLine || cell.LeftLine || cell.BottomLine || cell.RightLine) {
        c.Pen()->SetColor(clBlack);
        c.Pen()->SetMode(pmCopy);
        c.Pen()->SetWidth(cell.LineWidth);
        c.Pen()->SetStyle(cell.PenStyle);
        const Integer h = cell.LineWidth / 2;
        // With a line width of 1 the half is 0, so the border falls one pixel before the cell on
        // the left and top and just past it on the right and bottom, where one-pixel grid lines
        // run. Wider borders reach into the cell.
        const Integer left = ARect.Left + h - 1, top = ARect.Top + h - 1;
        const Integer right = ARect.Right - h, bottom = ARect.Bottom - h;
        auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2) {
            c.MoveTo(x1, y1);
            c.LineTo(x2, y2);
        };
        if (cell.TopLine) line(left, top, right, top);
        if (cell.LeftLine) line(left, top, left, bottom);
        if (cell.BottomLine) line(left, bottom, right, bottom);
        if (cell.RightLine) line(right, top, right, bottom);
    }
    TRect eventRect = ARect;
    const bool titleRow = ARow == 0 && ACol > 0;
    const bool titleCol = ACol == 0 && ARow > 0;
    // The corner cell at 0, 0 is neither kind of title and is drawn like an ordinary cell, from
    // its own texts.
    if (titleRow || titleCol) {
        // A clear brush keeps the text from painting over the background already filled by
        // DrawCell.
        c.Brush()->SetStyle(bsClear);
        c.Font()->SetName(kTitleFontName);
        c.Font()->SetSize(kTitleFontSize);
        c.Font()->SetColor(clBlack);
        TFontStyles style;
        const bool selected = titleRow ? (ACol >= selectedRange_.Left && ACol <= selectedRange_.Right)
                                       : (ARow >= selectedRange_.Top && ARow <= selectedRange_.Bottom);
        if (!Designing() && selected) {
            style += fsBold;
            c.Font()->SetColor(focusedTitleColor_);
        }
        c.Font()->SetStyle(style);
        // Column 0 holds the row titles, so column 1 is the one called "A"; rows show their index
        // as it is.
        String text = titleRow ? ColumnTitle(ACol - 1) : std::to_wstring(ARow);
        TRect r = ARect;
        c.TextRect(r, text, TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix});
    } else {
        TRect textRect(ARect.Left + kTextMargin, ARect.Top + kTextMargin, ARect.Right - kTextMargin,
                       ARect.Bottom - kTextMargin);
        // OnDrawCell gets the area inside the margins for ordinary cells, but the full cell for
        // titles.
        eventRect = textRect;
        String text = cell.ShowForeText ? cell.ForeText : cell.BackText;
        if (!text.empty()) {
            TClipScope clip(dc, textRect);
            SetCellFont(c, cell);
            const bool current = currentCell_ == TPoint(ACol, ARow);
            // The current cell keeps its own font colour within a selection, unless whole rows are
            // selected.
            c.Font()->SetColor(AState.Contains(gdSelected) && (options_.Contains(goRowSelect) || !current)
                                   ? highLightTextColor_
                                   : cell.FontColor);
            c.Brush()->SetStyle(bsClear);
            TTextFormat format{tfNoPrefix};
            if (cell.AutoWordBreak) format += tfWordBreak;
            TRect measure = textRect;
            String probe = text;
            // With tfCalcRect nothing is drawn; the rectangle copy is resized to the text. Word
            // wrap is part of the format by now, so the height counts the wrapped lines.
            c.TextRect(measure, probe, format + tfCalcRect);
            const Integer textHeight = measure.Height();
            const Integer mode = static_cast<Integer>(cell.AlignMode);
            // The order of the alignment values matters here: 5 gives row 1 and column 2, which is
            // middle right.
            const Integer row = mode / 3;     // 0 top, 1 middle, 2 bottom
            const Integer column = mode % 3;  // 0 left, 1 centre, 2 right
            // A text 16 high in an area of 40 starts 12 lower when centred. The shift is needed
            // because the draw call itself aligns only horizontally.
            if (row == 1)
                textRect.Top += (textRect.Height() - textHeight) / 2;
            else if (row == 2)
                textRect.Top = textRect.Bottom - textHeight;
            eventRect = textRect;
            if (column == 1)
                format += tfCenter;
            else if (column == 2)
                format += tfRight;
            else
                format += tfLeft;
            c.TextRect(textRect, text, format);
        }
        (void)AClipRect;  // the clip goes back to the region's when the scope ends
    }
    // Raised last, so that a handler draws on top of the default content.
    if (OnDrawCell.Assigned()) OnDrawCell(this, ACol, ARow, eventRect, AState);
}

Integer TCustomCellGrid::OneLineWidth(Integer ACol, Integer ARow) {
    const TCellInfo& cell = CellAt(ACol, ARow);
    // A temporary bitmap supplies a canvas to measure on, so the grid's own font and canvas stay
    // untouched.
    TBitmap measure;
    TCanvas* c = measure.Canvas();
    SetCellFont(*c, cell);
    // Word wrap is ignored: this is the width the text needs on one line, with both margins.
    return c->TextWidth(cell.ShowForeText ? cell.ForeText : cell.BackText) + 2 * kTextMargin;
}
