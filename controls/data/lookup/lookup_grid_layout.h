// The vertical geometry of the lookup grid: a header band and rows of one
// height (grid line included) built from the first visible row down to the
// first row that passes the client bottom. The last page is always full: a
// first row that would leave space below the last row moves back.
#pragma once

#include <vector>

#include "framework/rtl/system.h"

struct TqxLookupGridRowBand {
    Integer RowIndex = 0;
    Integer Top = 0;
    Integer Bottom = 0;
};

class TqxLookupGridRowLayout {
public:
    TqxLookupGridRowLayout(Integer AHeaderHeight, Integer ARowHeight, Integer ARowCount)
        : headerHeight_(AHeaderHeight), rowHeight_(ARowHeight), rowCount_(ARowCount) {}

    // Builds the rows shown in a client area AClientHeight high from AFirstRow.
    void Calculate(Integer AClientHeight, Integer AFirstRow);
    const std::vector<TqxLookupGridRowBand>& Rows() const { return rows_; }
    // Rows whose bottom is within the client area; 1 when rows exist but none fits whole.
    Integer VisibleRowCount() const { return visibleRowCount_; }
    // Space left below the last row of the data.
    bool HasEmptyAreaBelow() const { return emptyBelow_; }

    // The first row that keeps the last page full, clamped to the rows.
    Integer CorrectFirstVisibleRow(Integer AClientHeight, Integer ARow) const;
    // The header plus as many whole rows as fit in AHeight (at least 1, at most the row count).
    Integer FitHeightToRows(Integer AHeight) const;
    Integer HeightForRows(Integer ARowCount) const { return ARowCount * rowHeight_ + headerHeight_; }

private:
    Integer headerHeight_;
    Integer rowHeight_;
    Integer rowCount_;
    std::vector<TqxLookupGridRowBand> rows_;
    Integer visibleRowCount_ = 0;
    bool emptyBelow_ = false;
};
