// The grid's cell record and its store: one TCellInfo per column and row, title
// cells included, and the cell-range arithmetic every grid operation uses.
// A cell travels as a TPoint (X column, Y row); a range as a TRect whose four
// bounds are inclusive column and row numbers.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/system.h"
#include "framework/vcl/geometry.h"
#include "framework/vcl/graphics.h"

class TCustomCellGrid;

QV_ENUM(TDataStyle, dsText, dsNumber, dsDate, dsTime, dsFormula)
// Scoped: the framework's TAlignment already names its own taCenter.
enum class TAlignMode : Byte {
    taTopLeft,
    taTop,
    taTopRight,
    taLeft,
    taCenter,
    taRight,
    taBottomLeft,
    taBottom,
    taBottomRight
};
QV_ENUM_INFO(TAlignMode, taTopLeft, taTop, taTopRight, taLeft, taCenter, taRight, taBottomLeft, taBottom, taBottomRight)

// One cell: its two texts and everything painting, editing and copying read.
struct TCellInfo {
    TDataStyle DataStyle = dsText;
    TAlignMode AlignMode = TAlignMode::taTopLeft;
    TRect MergeRange;  // the merged block, or the cell itself in all four bounds
    bool ReadOnly = false;
    bool AutoWordBreak = false;
    bool ShowForeText = true;
    bool TopLine = false;
    bool LeftLine = false;
    bool BottomLine = false;
    bool RightLine = false;
    bool AllowNegative = true;
    bool TrailingZero = false;
    bool ZeroNull = false;
    bool ThousandSep = false;
    Integer MaxLength = 0;
    Integer IntLength = 0;
    Integer DecLength = 0;
    Integer LineWidth = 1;
    TPenStyle PenStyle = psSolid;
    Integer UserValue = 0;
    TColor Color = clWhite;
    Integer FontSize = 8;
    TColor FontColor = clBlack;
    TFontStyles FontStyle;
    String FontName;
    String ForeText;  // displayed and edited while ShowForeText
    String BackText;  // the value kept beside it; displayed otherwise
};

// Codes of the bulk cell setters (SetColCellProp and the others).
enum TCellProp : Integer {
    cpDataStyle,
    cpAlignMode,
    cpReadOnly,
    cpAutoWordBreak,
    cpShowForeText,
    cpTopLine,
    cpLeftLine,
    cpRightLine,
    cpBottomLine,
    cpAllowNegative,
    cpTrailingZero,
    cpZeroNull,
    cpThousandSep,
    cpMaxLength,
    cpIntLength,
    cpDecLength,
    cpLineWidth,
    cpPenStyle,
    cpUserValue,
    cpColor,
    cpFontSize,
    cpFontColor,
    cpFontStyle,
    cpFontName,
    cpForeText,
    cpBackText
};

// The value of a bulk setter: a number for codes cpDataStyle to cpFontColor
// (byte fields take its low byte), a style set for cpFontStyle, a text for
// cpFontName, cpForeText and cpBackText.
struct TCellPropValue {
    TCellPropValue(Integer value) : Ord(value) {}
    TCellPropValue(TAlignMode mode) : Ord(static_cast<Integer>(mode)) {}
    TCellPropValue(TFontStyles styles) : Styles(styles) {}
    TCellPropValue(const String& text) : Text(text) {}
    TCellPropValue(const wchar_t* text) : Text(text ? text : L"") {}

    Integer Ord = 0;
    TFontStyles Styles;
    String Text;
};

// The records of one column, one per row. Index errors raise EListError.
class TColCellInfoList {
public:
    Integer Count() const { return static_cast<Integer>(cells_.size()); }
    TCellInfo& Items(Integer Row);
    void Add(std::unique_ptr<TCellInfo> Cell) { cells_.push_back(std::move(Cell)); }
    void Reserve(Integer Count) { cells_.reserve(static_cast<size_t>(Count)); }
    // Frees the records from the last one down to row Count.
    void Truncate(Integer Count);
    void Clear() { cells_.clear(); }

private:
    std::vector<std::unique_ptr<TCellInfo>> cells_;
};

// The columns of a grid's cells. Index errors raise EListError.
class TCells {
public:
    explicit TCells(TCustomCellGrid* Grid) : grid_(Grid) {}
    TCustomCellGrid* Grid() const { return grid_; }
    Integer Count() const { return static_cast<Integer>(columns_.size()); }
    TColCellInfoList& Items(Integer Col);
    void Add(std::unique_ptr<TColCellInfoList> Column) { columns_.push_back(std::move(Column)); }
    void Reserve(Integer Count) { columns_.reserve(static_cast<size_t>(Count)); }
    void Truncate(Integer Count);
    void Clear() { columns_.clear(); }

private:
    TCustomCellGrid* grid_;
    std::vector<std::unique_ptr<TColCellInfoList>> columns_;
};

// Range arithmetic over cell coordinates (inclusive bounds).
TRect NormalizeRange(const TPoint& A, const TPoint& B);
bool PointInRange(Integer ACol, Integer ARow, const TRect& ARange);
bool RangesOverlap(const TRect& A, const TRect& B);
// Column into MinCol..MaxCol, row into MinRow..MaxRow.
void ClampCell(TPoint& ACell, Integer MinCol, Integer MinRow, Integer MaxRow, Integer MaxCol);
// The smallest range holding both ranges.
TRect UnionRange(const TRect& A, const TRect& B);
