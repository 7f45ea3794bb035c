/*
 * Breaks a text into rows, places them in a rectangle and draws them with GDI in the font selected
 * in the device context. DrawTextLayout runs the whole cycle: flags and font metrics become
 * parameters, MakeTextRows breaks the text, PlaceTextRows gives the rows their positions and
 * DrawTextRows outputs them. The steps can also be called one by one, but in that order and with
 * the same font and parameters, because widths measured while breaking are used again for placing
 * and drawing. With CalcRect set, the cycle stops after placing and resizes the rectangle instead
 * of drawing.
 */
#include "controls/editcore/text_layout.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/gdi_handles.h"

namespace {

constexpr WideChar kTab = 9;
constexpr WideChar kLF = 10;
constexpr WideChar kCR = 13;
const WideChar kEllipsis[] = L"...";
constexpr Integer kEllipsisLength = 3;

// Justified text breaks into rows even without WordBreak, drops the break characters at its row
// ends and is kept out of the ellipsis rule in BreakTextRow.
bool IsJustified(const TqxTextLayoutParams& AParams) {
    return AParams.HorzAlignment == qxtoAlignJustify || AParams.HorzAlignment == qxtoAlignJustifyAll;
}

// The extent of ACount characters, tab-expanded when the parameters say so.
TSize TextPieceExtent(HDC DC, const WideChar* AText, Integer ACount, const TqxTextLayoutParams& AParams) {
    // GDI packs both extents into one DWORD, so width and height are 16-bit values on this path.
    if (AParams.ExpandTabs) {
        const DWORD extent = GetTabbedTextExtentW(DC, AText, ACount, 0, nullptr);
        return TSize{static_cast<Integer>(LOWORD(extent)), static_cast<Integer>(HIWORD(extent))};
    }
    SIZE size{};
    GetTextExtentPoint32W(DC, AText, ACount, &size);
    return TSize{size.cx, size.cy};
}

Integer CharWidth(HDC DC, WideChar AChar) {
    SIZE size{};
    GetTextExtentPoint32W(DC, &AChar, 1, &size);
    return size.cx;
}

void OutputRow(HDC DC, const TqxTextRow& ARow, const TqxTextLayoutParams& AParams) {
    // The row's own X is the tab origin, so tabs land at the same distances from the row start as
    // when TextPieceExtent measured the row.
    if (AParams.ExpandTabs)
        TabbedTextOutW(DC, ARow.X, ARow.Y, ARow.Text, ARow.Length, 0, nullptr, ARow.X);
    else
        TextOutW(DC, ARow.X, ARow.Y, ARow.Text, ARow.Length);
}

// Decided before the row is broken, because BreakTextRow may cut the last row by a different rule.
bool IsLastTextRow(Integer ARunningHeight, Integer AHeight, const TqxTextLayoutParams& AParams, Integer ARowCount,
                   Integer AMaxLineCount) {
    if (AParams.SingleLine) return true;
    // Centred, bottom and distributed rows need the full row count before they can be placed, and
    // with CalcRect the height is still to be found, so here only the line limit stops the layout.
    // Top-aligned drawing does not look at the limit; DrawTextLayout trims its count afterwards.
    if (AParams.VertAlignment != 0 || AParams.CalcRect) return AMaxLineCount > 0 && ARowCount == AMaxLineCount;
    // Stops when one more row would not fit whole. With rows of 16 in a height of 40, the second
    // row is last, as 32 + 16 > 40; without WholeRowsOnly the third is, as 48 > 40, and it is
    // drawn partly visible.
    if (AParams.WholeRowsOnly && !AParams.NoClip) return ARunningHeight + AParams.RowHeight > AHeight;
    return ARunningHeight > AHeight;
}

// Breaks one row off the text at ACursor, moving the cursor past it and past
// the breaks and line end that follow.
void BreakTextRow(HDC DC, TqxTextRow& ARow, const WideChar*& ACursor, Integer& ARemaining, Integer AWidth,
                  bool ALastRow, const TqxTextLayoutParams& AParams) {
    ARow = TqxTextRow{};
    const bool breaking = !AParams.SingleLine && (AParams.WordBreak || IsJustified(AParams));
    const bool breakInsideWords = breaking && AParams.CharBreak;
    // Such a row runs on through line ends until it is wider than AWidth. DrawTextRows recognises
    // the excess width and puts the ellipsis there.
    const bool ellipsisRow =
        ALastRow && AParams.EndEllipsis && !AParams.WholeRowsOnly && !AParams.NoClip && !IsJustified(AParams);
    Integer lastBreak = -1;
    Integer width = 0;
    for (Integer i = 0; i < ARemaining; ++i) {
        const WideChar c = ACursor[i];
        // Provisional: the row includes the current character until one of the exits below takes
        // it off again.
        ARow.Length = i + 1;
        if (c == AParams.BreakChar || c == kTab) {
            ++ARow.BreakCount;
            lastBreak = i;
        }
        if ((c == kCR || c == kLF) && !ellipsisRow && !AParams.SingleLine) {
            --ARow.Length;
            // A row closed by a line end stays unjustified with qxtoAlignJustify;
            // qxtoAlignJustifyAll keeps its gaps.
            if (AParams.HorzAlignment == qxtoAlignJustify) ARow.BreakCount = 0;
            break;
        }
        // Without breaking, only a line end or the end of the text closes the row, so measuring
        // each character would be wasted.
        if (!breaking && !ellipsisRow && !AParams.SingleLine) continue;
        // The width of a tab depends on where it starts, so the row is measured again from its
        // beginning for each character; otherwise adding single widths is enough to find the
        // break.
        if (AParams.ExpandTabs)
            width = TextPieceExtent(DC, ACursor, ARow.Length, AParams).cx;
        else
            width += CharWidth(DC, c);
        if (width <= AWidth) continue;
        // The character that passed the limit stays in the row, which leaves it wider than AWidth
        // and so marks it for clipping or an ellipsis.
        if (ellipsisRow || AParams.SingleLine) break;
        // Breaks after the last space or tab. With characters 10 wide and a width of 55, "ab cd
        // ef" passes the limit at the second space (60), giving "ab cd " with two breaks. A word
        // too long for the row runs on to the next break unless breaks inside words are allowed.
        if (lastBreak >= 0) {
            ARow.Length = lastBreak + 1;
            break;
        }
        if (breakInsideWords) {
            // A first character that is already too wide is kept, so that the cursor moves on and
            // the loop in MakeTextRows ends.
            if (i > 0) ARow.Length = i;
            break;
        }
    }
    ARow.Text = ACursor;
    // Trailing breaks would take a share of the justification and leave the right edge ragged. "ab
    // cd " becomes "ab cd" with one gap, width 50, and in a width of 55 that gap takes the 5 spare
    // pixels.
    if (IsJustified(AParams))
        while (ARow.Length > 0 && (ACursor[ARow.Length - 1] == AParams.BreakChar || ACursor[ARow.Length - 1] == kTab)) {
            --ARow.Length;
            if (ARow.BreakCount > 0) --ARow.BreakCount;
        }
    const TSize extent = TextPieceExtent(DC, ACursor, ARow.Length, AParams);
    ARow.Width = extent.cx;
    ARow.Height = extent.cy;

    // Skips what separates the rows so that the next one starts with its text: any run of break
    // characters, then at most one tab, one CR and one LF. CR LF thus counts as a single line end,
    // and a second pair gives an empty row.
    Integer passed = ARow.Length;
    while (passed < ARemaining && ACursor[passed] == AParams.BreakChar) ++passed;
    if (passed < ARemaining && ACursor[passed] == kTab) ++passed;
    bool passedCR = false;
    if (passed < ARemaining && ACursor[passed] == kCR) {
        ++passed;
        passedCR = true;
    }
    if (passed < ARemaining && ACursor[passed] == kLF) ++passed;
    ACursor += passed;
    ARemaining -= passed;
    // Also covers a row broken by width whose trailing breaks are followed by a CR, and the final
    // row of the text.
    if (AParams.HorzAlignment == qxtoAlignJustify && (passedCR || ARemaining == 0)) ARow.BreakCount = 0;
}

// The clip region of a context, put back when the guard ends.
class TClipRegionSave {
public:
    explicit TClipRegionSave(HDC DC) : dc_(DC), region_(CreateRectRgn(0, 0, 0, 0)) {
        // GetClipRgn returns 1 only if the context has a clip region. Otherwise the handle is
        // dropped, and selecting a null region at the end removes the clipping added meanwhile.
        if (GetClipRgn(DC, region_.Get()) != 1) region_.Reset();
    }
    // SelectClipRgn copies the region, so the member may delete its handle right afterwards.
    ~TClipRegionSave() { SelectClipRgn(dc_, region_.Get()); }
    TClipRegionSave(const TClipRegionSave&) = delete;
    TClipRegionSave& operator=(const TClipRegionSave&) = delete;

private:
    HDC dc_;
    TGdiObject<HRGN> region_;
};

}  // namespace

// The font must already be selected in DC, since the heights, the break character and the ellipsis
// width are read from it. Changing the font afterwards calls for new parameters.
void PrepareTextLayoutParams(HDC DC, Integer AFlags, TqxTextLayoutParams& AParams) {
    AParams = TqxTextLayoutParams{};
    TEXTMETRICW metrics{};
    GetTextMetricsW(DC, &metrics);
    AParams.FontHeight = metrics.tmHeight;
    AParams.UseExternalLeading = (AFlags & qxtoExternalLeading) != 0;
    AParams.ExternalLeading = AParams.UseExternalLeading ? metrics.tmExternalLeading : 0;
    AParams.RowHeight = AParams.FontHeight + AParams.ExternalLeading;
    AParams.EndEllipsis = (AFlags & qxtoEndEllipsis) != 0;
    if (AParams.EndEllipsis) {
        SIZE size{};
        GetTextExtentPoint32W(DC, kEllipsis, kEllipsisLength, &size);
        AParams.EllipsisWidth = size.cx;
    }
    AParams.BreakChar = metrics.tmBreakChar;
    AParams.HorzAlignment = static_cast<Byte>(AFlags & qxtoHorzMask);
    // Shifted down to 0..3 for top, centre, bottom and distributed, while HorzAlignment keeps the
    // values of the qxtoAlign constants.
    AParams.VertAlignment = static_cast<Byte>((AFlags & qxtoVertMask) >> 4);
    AParams.WordBreak = (AFlags & qxtoWordBreak) != 0;
    AParams.SingleLine = (AFlags & qxtoSingleLine) != 0;
    AParams.ExpandTabs = (AFlags & qxtoExpandTabs) != 0;
    AParams.WholeRowsOnly = (AFlags & qxtoWholeRowsOnly) != 0;
    AParams.NoClip = (AFlags & qxtoNoClip) != 0;
    AParams.Reserved = (AFlags & qxtoReserved) != 0;
    AParams.KeepLeftInside = (AFlags & qxtoKeepLeftInside) != 0;
    AParams.KeepTopInside = (AFlags & qxtoKeepTopInside) != 0;
    // A Far East system locale breaks rows between any two characters.
    AParams.CharBreak = (AFlags & qxtoCharBreak) != 0 || GetSystemMetrics(SM_DBCSENABLED) != 0;
    AParams.CalcRowCount = (AFlags & qxtoCalcRowCount) != 0;
    AParams.CalcRect = (AFlags & qxtoCalcRect) != 0;
    AParams.MaxCharWidth = metrics.tmMaxCharWidth;
}

void PrepareCanvasTextLayoutParams(TCanvas* ACanvas, Integer AFlags, TqxTextLayoutParams& AParams) {
    PrepareTextLayoutParams(ACanvas->Handle(), AFlags, AParams);
}

// A null text gives no rows and counts as fitting. Each pass breaks one row and moves the cursor
// on, until the text ends or IsLastTextRow has named the row as last.
bool MakeTextRows(HDC DC, const WideChar* AText, const TRect& R, const TqxTextLayoutParams& AParams, TqxTextRows& ARows,
                  Integer& ARowCount, Integer AMaxLineCount) {
    ARows.clear();
    ARowCount = 0;
    if (!AText) return true;
    Integer remaining = static_cast<Integer>(std::wcslen(AText));
    // Measuring a single line ignores the width of R: the whole text becomes one row, and even an
    // empty text yields a row.
    if (AParams.CalcRect && AParams.SingleLine) {
        TqxTextRow row;
        row.Text = AText;
        row.Length = remaining;
        const TSize extent = TextPieceExtent(DC, AText, remaining, AParams);
        row.Width = extent.cx;
        row.Height = extent.cy;
        ARows.push_back(row);
        ARowCount = 1;
        return true;
    }
    const Integer width = R.Width();
    const Integer height = R.Height();
    Integer runningHeight = 0;
    const WideChar* cursor = AText;
    bool last = false;
    while (remaining > 0 && *cursor && !last) {
        ++ARowCount;
        // The vector grows four rows at a time and is cut back to the real count after the loop.
        // The reference to the row is taken only after this, as resizing may move the rows.
        if (static_cast<Integer>(ARows.size()) < ARowCount) ARows.resize(ARows.size() + 4);
        runningHeight += AParams.RowHeight;
        last = IsLastTextRow(runningHeight, height, AParams, ARowCount, AMaxLineCount);
        // Taken before BreakTextRow moves the cursor and stored after it, because BreakTextRow
        // resets the row.
        const Integer startOffset = static_cast<Integer>(cursor - AText);
        TqxTextRow& row = ARows[ARowCount - 1];
        BreakTextRow(DC, row, cursor, remaining, width, last, AParams);
        row.StartOffset = startOffset;
        if (!last) last = remaining == 0;
    }
    ARows.resize(ARowCount);
    return !(!AParams.SingleLine && !AParams.CalcRect && AMaxLineCount >= 1 && ARowCount == AMaxLineCount &&
             remaining > 0 && *cursor);
}

bool MakeCanvasTextRows(TCanvas* ACanvas, const WideChar* AText, const TRect& R, const TqxTextLayoutParams& AParams,
                        TqxTextRows& ARows, Integer& ARowCount, Integer AMaxLineCount) {
    ARows.clear();
    return MakeTextRows(ACanvas->Handle(), AText, R, AParams, ARows, ARowCount, AMaxLineCount);
}

// Distribution overwrites AParams.RowHeight with the step between rows, which DrawTextRows then
// uses for its clip boxes. Prepare the parameters anew before laying out another text with them.
void PlaceTextRows(HDC DC, const TRect& R, TqxTextLayoutParams& AParams, TqxTextRows& ARows, Integer ARowCount) {
    (void)DC;
    const Integer count = std::min<Integer>(ARowCount, static_cast<Integer>(ARows.size()));
    Integer extra = 0;
    if (AParams.VertAlignment == 3 && count > 1) {
        // The distance from the top of the first row to the top of the last. Height 102, font
        // height 16 and 4 rows give 86, so a step of 28 with 2 pixels over; the rows start at 0,
        // 29, 58 and 86, and the last ends at 102. If the step would not exceed the font height,
        // the rows stay at the top with their normal height.
        const Integer gap = R.Height() - AParams.FontHeight;
        if (AParams.FontHeight < static_cast<double>(gap) / (count - 1)) {
            AParams.RowHeight = gap / (count - 1);
            extra = gap % (count - 1);
        }
    }
    Integer top = R.Top;
    switch (AParams.VertAlignment) {
    case 1: top = R.Top + (R.Height() - count * AParams.RowHeight) / 2; break;
    // The external leading below the last row may hang out, so that its characters end on the
    // bottom edge. Two rows of 16 + 2 above a bottom of 100 start at 66 and 84.
    case 2: top = R.Bottom - count * AParams.RowHeight + AParams.ExternalLeading; break;
    default: break;
    }
    if (AParams.KeepTopInside && top < R.Top) top = R.Top;
    for (Integer i = 0; i < count; ++i) {
        TqxTextRow& row = ARows[i];
        switch (AParams.HorzAlignment) {
        case qxtoAlignHCenter: row.X = R.Left + (R.Width() - row.Width) / 2; break;
        case qxtoAlignRight: row.X = R.Right - row.Width; break;
        default: row.X = R.Left; break;
        }
        // A centred or right-aligned row wider than R would start left of it; pinning it shows the
        // beginning of the text instead.
        if (AParams.KeepLeftInside && row.X < R.Left) row.X = R.Left;
        row.Y = top;
        top += AParams.RowHeight;
        if (extra > 0) {
            ++top;
            --extra;
        }
    }
}

void IndentTextRect(const TRect& R, const TqxTextLayoutParams&, Integer ALeftIndent, Integer ARightIndent,
                    TRect& AResult) {
    AResult = R;
    AResult.Left += ALeftIndent;
    AResult.Right -= ARightIndent;
}

// Reverses IndentTextRect, so that a measured rectangle goes back to the caller with its indents
// included.
void UnindentTextRect(const TRect& R, const TqxTextLayoutParams&, Integer ALeftIndent, Integer ARightIndent,
                      TRect& AResult) {
    AResult = R;
    AResult.Left -= ALeftIndent;
    AResult.Right += ARightIndent;
}

namespace {

// Shortens the row to what fits before the ellipsis, keeping one character.
void ShortenForEllipsis(HDC DC, TqxTextRow& ARow, Integer AWidth, const TqxTextLayoutParams& AParams) {
    const Integer available = std::max<Integer>(0, AWidth - AParams.EllipsisWidth);
    INT fit = 0;
    SIZE size{};
    if (!ARow.Text || !GetTextExtentExPointW(DC, ARow.Text, ARow.Length, available, &fit, nullptr, &size)) fit = 0;
    // One character stays even if none fits beside the ellipsis, so a very narrow row still shows
    // some text.
    ARow.Length = std::max<Integer>(1, fit);
    if (!ARow.Text) return;
    const TSize extent = TextPieceExtent(DC, ARow.Text, ARow.Length, AParams);
    ARow.Width = extent.cx;
    ARow.Height = extent.cy;
}

void OutputEllipsis(HDC DC, const TqxTextRow& ARow, TRect& AClipBox, const TqxTextLayoutParams& AParams) {
    const Integer x = AClipBox.Left + ARow.Width;
    AClipBox.Left = x;
    if (x >= AClipBox.Right) return;
    // Clips only if the dots would cross the right edge. In a width of 10 with a kept character of
    // 7 and an ellipsis of 9, just the first 3 pixels of the dots appear.
    const UINT options = !AParams.NoClip && x + AParams.EllipsisWidth > AClipBox.Right ? ETO_CLIPPED : 0;
    ExtTextOutW(DC, x, ARow.Y, options, AClipBox.AsRect(), kEllipsis, kEllipsisLength, nullptr);
}

}  // namespace

// Draws rows that PlaceTextRows has positioned. An ellipsis shortens the last row in ARows itself,
// so when the same rows are drawn again its width no longer shows the excess, and ACut has to ask
// for the ellipsis.
void DrawTextRows(HDC DC, const TRect& R, const TqxTextLayoutParams& AParams, TqxTextRows& ARows, Integer ARowCount,
                  Integer ASelStart, Integer ASelLength, TColor ASelBkColor, TColor ASelTextColor, bool ACut) {
    const Integer width = R.Width();
    const Integer count = std::min<Integer>(ARowCount, static_cast<Integer>(ARows.size()));
    const int oldMode = SetBkMode(DC, TRANSPARENT);
    TScopeExit restoreMode([&] { SetBkMode(DC, oldMode); });
    TGdiObject<HBRUSH> selectionBrush;
    if (ASelLength > 0) selectionBrush.Reset(CreateSolidBrush(ColorToRGB(ASelBkColor)));
    TRect clipBox = R;
    for (Integer i = 0; i < count; ++i) {
        TqxTextRow& row = ARows[i];
        const bool lastRow = i == count - 1;
        // Reset for each row, as OutputEllipsis moves the left edge.
        clipBox.Left = R.Left;
        clipBox.Right = R.Right;
        if (row.Length == 0) {
            if (lastRow && ACut && AParams.EndEllipsis) {
                clipBox.Top = row.Y;
                clipBox.Bottom = row.Y + AParams.RowHeight;
                ShortenForEllipsis(DC, row, width, AParams);
                OutputEllipsis(DC, row, clipBox, AParams);
            }
            continue;
        }
        clipBox.Top = row.Y;
        clipBox.Bottom = row.Y + AParams.RowHeight;
        const bool ellipsis = AParams.EndEllipsis && lastRow && (ACut || row.Width > width);
        Integer extra = 0;
        if (IsJustified(AParams) && !ellipsis) {
            extra = width - row.Width;
            // GDI spreads the extra pixels over the row's break characters and also counts them in
            // later extent measurements, so the highlight below matches the widened gaps.
            if (row.BreakCount > 0 && extra > 0) SetTextJustification(DC, extra, row.BreakCount);
        }
        std::unique_ptr<TClipRegionSave> savedClip;
        // The clip region is touched only if the row sticks out of R. The same limits go into
        // clipBox, which keeps the highlight and the ellipsis inside vertically.
        if (!AParams.NoClip && (row.Width > width || row.Y < R.Top || row.Y + AParams.RowHeight > R.Bottom)) {
            clipBox.Top = std::max(clipBox.Top, R.Top);
            clipBox.Bottom = std::min(clipBox.Bottom, R.Bottom);
            savedClip = std::make_unique<TClipRegionSave>(DC);
            IntersectClipRect(DC, clipBox.Left, clipBox.Top, clipBox.Right, clipBox.Bottom);
        }
        // Comes before the output and the selection, so that neither reaches into the space of the
        // dots.
        if (ellipsis) ShortenForEllipsis(DC, row, width, AParams);
        OutputRow(DC, row, AParams);
        if (ASelLength > 0 && ASelStart < row.StartOffset + row.Length && row.StartOffset < ASelStart + ASelLength) {
            // The selected part in characters of this row. For a row of 8 starting at 10 and a
            // selection of 10 from 14, a is 4 and b is 8.
            const Integer a = std::max(ASelStart, row.StartOffset) - row.StartOffset;
            const Integer b = std::min(ASelStart + ASelLength, row.StartOffset + row.Length) - row.StartOffset;
            if (a < b) {
                TRect highlight;
                highlight.Left = row.X + (a > 0 ? TextPieceExtent(DC, row.Text, a, AParams).cx : 0);
                highlight.Right = highlight.Left + TextPieceExtent(DC, row.Text + a, b - a, AParams).cx;
                highlight.Top = clipBox.Top;
                highlight.Bottom = clipBox.Bottom;
                if (!highlight.IsEmpty()) {
                    // The whole row is drawn a second time, clipped to the highlight, so that its
                    // characters fall exactly on those of the first pass. The guard returns to the
                    // clipping in force before, including that of savedClip.
                    TClipRegionSave clip(DC);
                    IntersectClipRect(DC, highlight.Left, highlight.Top, highlight.Right, highlight.Bottom);
                    FillRect(DC, highlight.AsRect(), selectionBrush.Get());
                    const COLORREF oldColor = SetTextColor(DC, ColorToRGB(ASelTextColor));
                    OutputRow(DC, row, AParams);
                    SetTextColor(DC, oldColor);
                }
            }
        }
        if (ellipsis) OutputEllipsis(DC, row, clipBox, AParams);
        savedClip.reset();
        // The context keeps its justification, so it is cleared before the next row is measured or
        // drawn.
        if (extra > 0) SetTextJustification(DC, 0, 0);
    }
}

Integer GetWidestTextRow(const TqxTextRows& ARows, Integer ACount) {
    Integer widest = 0;
    const Integer count = std::min<Integer>(ACount, static_cast<Integer>(ARows.size()));
    for (Integer i = 0; i < count; ++i) widest = std::max(widest, ARows[i].Width);
    return widest;
}

// Returns 0 if nothing is laid out: for a null or empty text, or when the indents leave no room. R
// then stays as it was.
Integer DrawTextLayout(HDC DC, const WideChar* AText, TRect& R, Integer AFlags, Integer ASelStart, Integer ASelLength,
                       TColor ASelBkColor, TColor ASelTextColor, Integer AMaxLineCount, Integer ALeftIndent,
                       Integer ARightIndent) {
    if (!AText || !*AText) return 0;
    const Integer textLength = static_cast<Integer>(std::wcslen(AText));
    TqxTextLayoutParams params;
    PrepareTextLayoutParams(DC, AFlags, params);
    TRect layout;
    IndentTextRect(R, params, ALeftIndent, ARightIndent, layout);
    // Measuring needs only a width, as the height is the result.
    if (params.CalcRect ? layout.Width() <= 0 : layout.IsEmpty()) return 0;
    TqxTextRows rows;
    Integer count = 0;
    const bool allFit = MakeTextRows(DC, AText, layout, params, rows, count, AMaxLineCount);
    if (count == 0) return 0;
    if (params.CalcRect) {
        if (AMaxLineCount > 0 && AMaxLineCount < count) count = AMaxLineCount;
        layout.Right = layout.Left + GetWidestTextRow(rows, count);
        // The rectangle has shrunk to the widest row, so the rows are broken again to match it
        // before they are placed.
        if (!params.SingleLine) MakeTextRows(DC, AText, layout, params, rows, count, AMaxLineCount);
        PlaceTextRows(DC, layout, params, rows, count);
        layout.Bottom = rows[count - 1].Y + params.FontHeight;
        UnindentTextRect(layout, params, ALeftIndent, ARightIndent, R);
    } else {
        bool cut = false;
        if (AMaxLineCount > 0 && count >= AMaxLineCount) {
            count = AMaxLineCount;
            // With WholeRowsOnly the last row is broken like the others and may fit the width, so
            // DrawTextRows could not tell from its width that text is left over.
            cut = !allFit && params.EndEllipsis && params.WholeRowsOnly && !params.SingleLine;
        }
        PlaceTextRows(DC, layout, params, rows, count);
        // A start outside the text drops the selection, and a length past the end is trimmed:
        // start 7 and length 8 in a text of 10 leaves 3.
        if (ASelStart < 0 || ASelStart >= textLength)
            ASelLength = 0;
        else if (ASelStart + ASelLength > textLength)
            ASelLength = textLength - ASelStart;
        DrawTextRows(DC, layout, params, rows, count, ASelStart, ASelLength, ASelBkColor, ASelTextColor, cut);
    }
    // Measured from the top of the rectangle, so space above aligned rows counts: one row of 16
    // centred in 100 starts at 42 and gives 58.
    const Integer height = rows[count - 1].Y + params.FontHeight - layout.Top;
    // As 0 stands for nothing laid out, a height of 0 is replaced by the row count.
    return params.CalcRowCount || height == 0 ? count : height;
}

Integer DrawCanvasTextLayout(TCanvas* ACanvas, const WideChar* AText, TRect& R, Integer AFlags, Integer ASelStart,
                             Integer ASelLength, TColor ASelBkColor, TColor ASelTextColor, Integer AMaxLineCount,
                             Integer ALeftIndent, Integer ARightIndent) {
    return DrawTextLayout(ACanvas->Handle(), AText, R, AFlags, ASelStart, ASelLength, ASelBkColor, ASelTextColor,
                          AMaxLineCount, ALeftIndent, ARightIndent);
}

Integer DrawCanvasText(TCanvas* ACanvas, const String& AText, TRect& R, Integer AFlags, Integer AMaxLineCount,
                       Integer ALeftIndent, Integer ARightIndent) {
    // The selection length of 0 keeps DrawTextRows from using either colour.
    return DrawCanvasTextLayout(ACanvas, AText.c_str(), R, AFlags, 0, 0, ACanvas->Font()->Color(), clBlack,
                                AMaxLineCount, ALeftIndent, ARightIndent);
}
