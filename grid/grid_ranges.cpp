// Range move, copy and fill through the grid's byte buffer, in which each cell
// is serialised whole (texts as UTF-16 code units: the buffer never leaves the
// grid that filled it).
#include "framework/rtl/units.h"
#include "grid/cell_grid.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

UINT clipboardFormat = 0;

void StartGrid() { clipboardFormat = RegisterClipboardFormatW(L"Discovery CellGrid"); }

// Also the smallest valid record, one with three empty texts, which is why LoadBufferTo rejects
// anything shorter.
constexpr size_t kFixedCellBytes = 88;  // size, 72 fixed bytes, three text lengths

template <class T>
void Put(std::vector<Byte>& b, size_t at, T value) {
    // Copied bytewise because many fields lie at unaligned offsets, such as 6 or 10. The bounds
    // are not checked here: the buffer must already be large enough.
    std::memcpy(b.data() + at, &value, sizeof(T));
}
template <class T>
T Get(const std::vector<Byte>& b, size_t at) {
    T value;
    std::memcpy(&value, b.data() + at, sizeof(T));
    return value;
}

size_t TextBytes(const String& s) { return s.size() * sizeof(wchar_t); }

size_t CellBytes(const TCellInfo& c) {
    // Must match what WriteCell writes to the byte, since SaveRangeToBuffer sizes the buffer and
    // steps through it by this. The font name "Arial" with the texts "12" and "" gives 88 + 10 + 4
    // = 102.
    return kFixedCellBytes + TextBytes(c.FontName) + TextBytes(c.ForeText) + TextBytes(c.BackText);
}

size_t PutText(std::vector<Byte>& b, size_t at, const String& s) {
    // The length is stored in bytes, not characters. The offset just past the text is returned, so
    // the next text can follow directly.
    Put<std::int32_t>(b, at, static_cast<std::int32_t>(TextBytes(s)));
    if (!s.empty()) std::memcpy(b.data() + at + 4, s.data(), TextBytes(s));
    return at + 4 + TextBytes(s);
}

void WriteCell(std::vector<Byte>& b, size_t at, const TCellInfo& c) {
    // The total size comes first, so that LoadBufferTo can step over a record without reading its
    // texts.
    Put<std::int32_t>(b, at, static_cast<std::int32_t>(CellBytes(c)));
    Put<Byte>(b, at + 4, static_cast<Byte>(c.DataStyle));
    Put<Byte>(b, at + 5, static_cast<Byte>(c.AlignMode));
    Put<std::int32_t>(b, at + 6, c.MergeRange.Left);
    Put<std::int32_t>(b, at + 10, c.MergeRange.Top);
    Put<std::int32_t>(b, at + 14, c.MergeRange.Right);
    Put<std::int32_t>(b, at + 18, c.MergeRange.Bottom);
    // LoadBufferTo lists the same eleven flags in the same order. A change to the order or to any
    // offset here has to be made there as well.
    const bool flags[] = {c.ReadOnly,  c.AutoWordBreak, c.ShowForeText, c.TopLine,  c.LeftLine,   c.BottomLine,
                          c.RightLine, c.AllowNegative, c.TrailingZero, c.ZeroNull, c.ThousandSep};
    // The flags take up offsets 22 to 32; the unused bytes up to 36 keep the zeros the buffer was
    // filled with.
    for (size_t i = 0; i < std::size(flags); ++i) Put<Byte>(b, at + 22 + i, flags[i] ? 1 : 0);
    Put<std::int32_t>(b, at + 36, c.MaxLength);
    Put<std::int32_t>(b, at + 40, c.IntLength);
    Put<std::int32_t>(b, at + 44, c.DecLength);
    Put<std::int32_t>(b, at + 48, c.LineWidth);
    Put<Byte>(b, at + 52, static_cast<Byte>(c.PenStyle));
    Put<std::int32_t>(b, at + 56, c.UserValue);
    Put<std::int32_t>(b, at + 60, c.Color);
    Put<std::int32_t>(b, at + 64, c.FontSize);
    Put<std::int32_t>(b, at + 68, c.FontColor);
    Put<Byte>(b, at + 72, static_cast<Byte>(c.FontStyle.Bits()));
    size_t p = PutText(b, at + 76, c.FontName);
    p = PutText(b, p, c.ForeText);
    PutText(b, p, c.BackText);
}

// Reads the text at `at`, checked against the cell's end; false when it does not fit.
bool GetText(const std::vector<Byte>& b, size_t& at, size_t end, String& s) {
    if (at + 4 > end) return false;
    const std::int32_t n = Get<std::int32_t>(b, at);
    // An odd length would split a code unit, so it is refused like a negative one or one that runs
    // past the record.
    if (n < 0 || n % 2 != 0 || at + 4 + static_cast<size_t>(n) > end) return false;
    s.assign(reinterpret_cast<const wchar_t*>(b.data() + at + 4), static_cast<size_t>(n) / 2);
    // The offset moves on only after a successful read, and then points at the next text.
    at += 4 + static_cast<size_t>(n);
    return true;
}

}  // namespace

QV_UNIT(kUnitGrid, Grid, StartGrid, nullptr);

void TCustomCellGrid::SaveRangeToBuffer(const TRect& ARange) {
    const TRect r = ClampToCells(ARange);
    // The header holds four 32-bit values: the left column, the top row, and the numbers of
    // columns and rows.
    size_t size = 16;
    for (Integer col = r.Left; col <= r.Right; ++col)
        for (Integer row = r.Top; row <= r.Bottom; ++row) size += CellBytes(CellAt(col, row));
    // Sized in a first pass so that it is allocated once; the zeros also fill the gaps between the
    // fields.
    buffer_.assign(size, 0);
    Put<std::int32_t>(buffer_, 0, r.Left);
    Put<std::int32_t>(buffer_, 4, r.Top);
    // A range left empty by the clamping is stored with a count of 0, and loading it then changes
    // nothing.
    Put<std::int32_t>(buffer_, 8, std::max(0, r.Right - r.Left + 1));
    Put<std::int32_t>(buffer_, 12, std::max(0, r.Bottom - r.Top + 1));
    size_t at = 16;
    // Cells are stored column by column, the order in which LoadBufferTo reads them back.
    for (Integer col = r.Left; col <= r.Right; ++col)
        for (Integer row = r.Top; row <= r.Bottom; ++row) {
            const TCellInfo& cell = CellAt(col, row);
            WriteCell(buffer_, at, cell);
            at += CellBytes(cell);
        }
}

void TCustomCellGrid::LoadBufferTo(const TRect& ADest) {
    // A buffer shorter than its header holds no range, as after it has been cleared.
    if (buffer_.size() < 16) return;
    const TRect dest = ClampToCells(ADest);
    const Integer left = Get<std::int32_t>(buffer_, 0), top = Get<std::int32_t>(buffer_, 4);
    const Integer cols = Get<std::int32_t>(buffer_, 8), rows = Get<std::int32_t>(buffer_, 12);
    // The shift comes from the rectangle as passed, not the clamped one, so cells keep their
    // places when part of the target falls outside the grid. A range saved at column 2 and loaded
    // at 5 moves by 3.
    const Integer dx = ADest.Left - left, dy = ADest.Top - top;
    size_t at = 16;
    for (Integer c = 0; c < cols; ++c) {
        for (Integer r = 0; r < rows; ++r) {
            if (at + kFixedCellBytes > buffer_.size()) return;
            const std::int32_t size = Get<std::int32_t>(buffer_, at);
            // A record that is too short or runs past the buffer ends the loading; cells written
            // before it stay as they are.
            if (size < static_cast<std::int32_t>(kFixedCellBytes) || at + static_cast<size_t>(size) > buffer_.size())
                return;
            const size_t end = at + static_cast<size_t>(size);
            const Integer col = left + c + dx, row = top + r + dy;
            // The target rectangle only filters: cells outside it are skipped, and a larger target
            // is not filled by repetition.
            if (PointInRange(col, row, dest)) {
                // The record is read into a temporary and moved into the grid once all its texts
                // have been read, so a bad record leaves its target cell unchanged.
                TCellInfo loaded;
                loaded.DataStyle = static_cast<TDataStyle>(Get<Byte>(buffer_, at + 4));
                loaded.AlignMode = static_cast<TAlignMode>(Get<Byte>(buffer_, at + 5));
                const TRect m(Get<std::int32_t>(buffer_, at + 6), Get<std::int32_t>(buffer_, at + 10),
                              Get<std::int32_t>(buffer_, at + 14), Get<std::int32_t>(buffer_, at + 18));
                // The merge range moves with its cell, so a block copied whole stays one: columns
                // 2 to 3 shifted by 3 become 5 to 6.
                loaded.MergeRange = TRect(m.Left + dx, m.Top + dy, m.Right + dx, m.Bottom + dy);
                bool* flags[] = {&loaded.ReadOnly,  &loaded.AutoWordBreak, &loaded.ShowForeText,
                                 &loaded.TopLine,   &loaded.LeftLine,      &loaded.BottomLine,
                                 &loaded.RightLine, &loaded.AllowNegative, &loaded.TrailingZero,
                                 &loaded.ZeroNull,  &loaded.ThousandSep};
                for (size_t i = 0; i < std::size(flags); ++i) *flags[i] = Get<Byte>(buffer_, at + 22 + i) != 0;
                loaded.MaxLength = Get<std::int32_t>(buffer_, at + 36);
                loaded.IntLength = Get<std::int32_t>(buffer_, at + 40);
                loaded.DecLength = Get<std::int32_t>(buffer_, at + 44);
                loaded.LineWidth = Get<std::int32_t>(buffer_, at + 48);
                loaded.PenStyle = static_cast<TPenStyle>(Get<Byte>(buffer_, at + 52));
                loaded.UserValue = Get<std::int32_t>(buffer_, at + 56);
                loaded.Color = Get<std::int32_t>(buffer_, at + 60);
                loaded.FontSize = Get<std::int32_t>(buffer_, at + 64);
                loaded.FontColor = Get<std::int32_t>(buffer_, at + 68);
                loaded.FontStyle = TFontStyles::FromBits(Get<Byte>(buffer_, at + 72));
                size_t p = at + 76;
                if (!GetText(buffer_, p, end, loaded.FontName) || !GetText(buffer_, p, end, loaded.ForeText) ||
                    !GetText(buffer_, p, end, loaded.BackText))
                    return;
                CellAt(col, row) = std::move(loaded);
            }
            // Advances by the stored size for skipped cells too, or the following records would be
            // read from the wrong place.
            at = end;
        }
    }
}

bool TCustomCellGrid::CanDropMoveCopy(const TRect& ASource, const TPoint& AOffset) {
    const TRect dest(ASource.Left + AOffset.X, ASource.Top + AOffset.Y, ASource.Right + AOffset.X,
                     ASource.Bottom + AOffset.Y);
    // The user is asked once, at the first target cell that holds a text; the flag then ends both
    // loops.
    bool asked = false;
    for (Integer col = dest.Left; col <= dest.Right && !asked; ++col)
        for (Integer row = dest.Top; row <= dest.Bottom && !asked; ++row) {
            // Where the target overlaps the source, the cells hold the very contents being moved
            // and need no confirmation.
            if (PointInRange(col, row, ASource)) continue;
            const TCellInfo& cell = CellAt(col, row);
            if (cell.ForeText.empty() && cell.BackText.empty()) continue;
            if (!AskConfirmation(LoadResString(SOverwriteCells), 2)) return false;
            asked = true;
        }
    // A yes to the question above does not settle it: a cut merged block or a read-only cell still
    // refuses the drop.
    if (RangeCutsMerge(dest)) {
        ShowErrorBox(LoadResString(SMoveCutsMerge));
        return false;
    }
    if (RangeHasReadOnly(dest)) {
        ShowErrorBox(LoadResString(SRangeReadOnly));
        return false;
    }
    return true;
}

bool TCustomCellGrid::DropMoveCopy(const TRect& ASource, const TPoint& AOffset, bool Copy) {
    if (!CanDropMoveCopy(ASource, AOffset)) return false;
    // Dropping a range onto itself succeeds without changing anything or raising OnCopyMoveCells.
    if (AOffset == TPoint(0, 0)) return true;
    // The contents must be in the buffer before the source is reset, and the reset must come
    // before the load, or a move to an overlapping range would wipe cells just written.
    SaveRangeToBuffer(ASource);
    // A copy, because the selection changes further down and the argument may refer to it.
    const TRect source = ASource;
    if (!Copy) ResetCellRange(source);
    const TRect dest(source.Left + AOffset.X, source.Top + AOffset.Y, source.Right + AOffset.X,
                     source.Bottom + AOffset.Y);
    LoadBufferTo(dest);
    ClearBuffer();
    InvalidateCellRange(dest);
    // Taken before GoToCell, so that the shift below starts from the selection as it was before
    // the drop.
    const TRect selected = selectedRange_;
    GoToCell(currentCell_.X + AOffset.X, currentCell_.Y + AOffset.Y, true);
    SetSelectedRange(TRect(selected.Left + AOffset.X, selected.Top + AOffset.Y, selected.Right + AOffset.X,
                           selected.Bottom + AOffset.Y));
    if (OnCopyMoveCells.Assigned()) OnCopyMoveCells(this, source, dest);
    return true;
}

bool TCustomCellGrid::CanDropFill(const TRect& ASource, Integer AAmount, TFillDirection ADirection) {
    // With fdNone the strip stays the source itself.
    TRect strip = ASource;
    if (ADirection == fdHorizontal) {
        // The strip holds just the cells to be filled. For source columns 5 to 6, an amount of -2
        // gives 3 to 4 and one of 2 gives 7 to 8.
        if (AAmount <= 0)
            strip = TRect(ASource.Left + AAmount, ASource.Top, ASource.Left - 1, ASource.Bottom);
        else
            strip = TRect(ASource.Right + 1, ASource.Top, ASource.Right + AAmount, ASource.Bottom);
    } else if (ADirection == fdVertical) {
        if (AAmount <= 0)
            strip = TRect(ASource.Left, ASource.Top + AAmount, ASource.Right, ASource.Top - 1);
        else
            strip = TRect(ASource.Left, ASource.Bottom + 1, ASource.Right, ASource.Bottom + AAmount);
    }
    // An amount of 0 makes a strip that ends before it begins, so there is nothing to check.
    if (strip.Left > strip.Right || strip.Top > strip.Bottom) return true;
    if (RangeCutsMerge(strip)) {
        ShowErrorBox(LoadResString(SFillCutsMerge));
        return false;
    }
    if (RangeHasReadOnly(strip)) {
        ShowErrorBox(LoadResString(SRangeReadOnly));
        return false;
    }
    return true;
}

void TCustomCellGrid::FillRange(const TRect& ASource, Integer AAmount, TFillDirection ADirection) {
    const bool horz = ADirection == fdHorizontal;
    const Integer size = horz ? ASource.Right - ASource.Left + 1 : ASource.Bottom - ASource.Top + 1;
    const bool merged = RangeHasMerge(ASource);
    // A partial tile would cut a merged block, so such a source takes only whole multiples of its
    // size: with a size of 2, an amount of 3 is dropped without a message.
    if (merged && size > 0 && AAmount % size != 0) return;
    // A fill that would leave the scrolling cells is ignored (the drag never asks for one).
    TRect reach = ASource;
    if (horz)
        (AAmount < 0 ? reach.Left : reach.Right) += AAmount;
    else if (ADirection == fdVertical)
        (AAmount < 0 ? reach.Top : reach.Bottom) += AAmount;
    if (reach.Left <= fixedCols_ || reach.Top <= fixedRows_ || reach.Right >= colCount_ || reach.Bottom >= rowCount_)
        return;
    if (!CanDropFill(ASource, AAmount, ADirection) || ADirection == fdNone || AAmount == 0 || size <= 0) return;
    auto shifted = [&](const TRect& r, Integer by) {
        return horz ? TRect(r.Left + by, r.Top, r.Right + by, r.Bottom)
                    : TRect(r.Left, r.Top + by, r.Right, r.Bottom + by);
    };
    TRect result = ASource;
    if (horz)
        (AAmount < 0 ? result.Left : result.Right) += AAmount;
    else
        (AAmount < 0 ? result.Top : result.Bottom) += AAmount;
    // An amount of 7 or -7 with a size of 3 gives two whole tiles and a rest of 1.
    const Integer whole = std::abs(AAmount) / size;
    const Integer rest = std::abs(AAmount) % size;
    SaveRangeToBuffer(ASource);
    // Whole tiles repeat the source from the edge the fill leaves.
    TRect tile = AAmount > 0 ? shifted(ASource, size) : shifted(ASource, AAmount + rest);
    // Tiles are laid in ascending order either way. For source columns 10 to 12, an amount of 7
    // fills 13 to 15 and 16 to 18, and one of -7 fills 4 to 6 and 7 to 9.
    for (Integer i = 0; i < whole; ++i) {
        LoadBufferTo(tile);
        tile = shifted(tile, size);
    }
    if (rest > 0) {
        TRect part = ASource;
        TRect at;
        if (AAmount > 0) {
            (horz ? part.Right : part.Bottom) = (horz ? part.Left : part.Top) + rest - 1;
            // Forwards, the rest takes the source's first cells and goes after the last tile:
            // column 10 moves by 3 * 3 to 19.
            at = shifted(part, size * (whole + 1));
        } else {
            (horz ? part.Left : part.Top) = (horz ? part.Right : part.Bottom) - rest + 1;
            // Backwards, it takes the source's last cells, so that the pattern runs on without a
            // break: column 12 moves by -7 - 2 to 3.
            at = shifted(part, AAmount - (horz ? part.Left - ASource.Left : part.Top - ASource.Top));
        }
        // The buffer is refilled with just the part. The source still has its contents, as the
        // tiles were all laid outside it.
        SaveRangeToBuffer(part);
        LoadBufferTo(at);
    }
    ClearBuffer();
    InvalidateCellRange(result);
    SetSelectedRange(result);
    // Raised after the new selection is set, with the source and the whole range including it.
    if (OnFillCells.Assigned()) OnFillCells(this, ASource, result);
}
