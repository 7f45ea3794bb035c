/*
 * Works out which rows a client height shows, how far down the first visible row may go, and which
 * height holds whole rows, from the header height, row height and row count alone.
 */
#include "controls/data/lookup/lookup_grid_layout.h"

#include <algorithm>

void TqxLookupGridRowLayout::Calculate(Integer AClientHeight, Integer AFirstRow) {
    rows_.clear();
    visibleRowCount_ = 0;
    Integer top = headerHeight_;
    for (Integer row = std::max<Integer>(AFirstRow, 0); row < rowCount_; ++row) {
        // Added before the height test, so the last band may be cut off and Rows() can hold one
        // more than VisibleRowCount().
        rows_.push_back({row, top, top + rowHeight_});
        top += rowHeight_;
        if (top > AClientHeight) break;  // built, partly visible
        ++visibleRowCount_;
    }
    if (!rows_.empty() && visibleRowCount_ == 0) visibleRowCount_ = 1;
    emptyBelow_ = top < AClientHeight;
}

Integer TqxLookupGridRowLayout::CorrectFirstVisibleRow(Integer AClientHeight, Integer ARow) const {
    if (rowCount_ <= 0) return 0;
    ARow = std::clamp<Integer>(ARow, 0, rowCount_ - 1);
    TqxLookupGridRowLayout forward(headerHeight_, rowHeight_, rowCount_);
    forward.Calculate(AClientHeight, ARow);
    if (!forward.HasEmptyAreaBelow()) return ARow;
    // Lay out backward from the last row so that it ends the page.
    const Integer last = rowCount_ - 1;
    // With header 20, rows of 20, client height 110 and 10 rows, asking for row 8 leaves space
    // below; bottom grows 40, 60, 80, 100 while first falls from 9 to 6, and 6 is returned.
    Integer first = last;
    Integer bottom = headerHeight_ + rowHeight_;
    while (first > 0 && bottom + rowHeight_ <= AClientHeight) {
        --first;
        bottom += rowHeight_;
    }
    return std::min(first, ARow);
}

Integer TqxLookupGridRowLayout::FitHeightToRows(Integer AHeight) const {
    const Integer rows = rowHeight_ > 0 ? (AHeight - headerHeight_) / rowHeight_ : 0;
    return headerHeight_ + rowHeight_ * std::clamp<Integer>(rows, 1, std::max<Integer>(rowCount_, 1));
}
