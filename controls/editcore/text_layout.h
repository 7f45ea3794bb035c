// Text layout for editors that paint their own text: cutting a text into rows
// that fit a rectangle (word break, breaks inside words, line ends, tabs, end
// ellipsis, whole rows only), placing them (alignment, justification, rows
// spread over the height) and drawing them with a highlighted range. Works on a
// device context in its current font, without DrawText; text positions count
// characters of the UTF-16 text.
#pragma once

#include "framework/rtl/win32.h"

#include <vector>

#include "framework/vcl/canvas.h"

// The text-output flags. The low three bits hold the horizontal value, bits 4-5
// the vertical value.
constexpr Integer qxtoHorzMask = 0x7;
constexpr Integer qxtoAlignLeft = 0x0;
constexpr Integer qxtoAlignHCenter = 0x1;
constexpr Integer qxtoAlignRight = 0x2;
constexpr Integer qxtoAlignJustify = 0x3;     // every row but the last and those ended by a line end
constexpr Integer qxtoAlignJustifyAll = 0x4;  // every row
constexpr Integer qxtoVertMask = 0x30;
constexpr Integer qxtoAlignTop = 0x00;
constexpr Integer qxtoAlignVCenter = 0x10;
constexpr Integer qxtoAlignBottom = 0x20;
constexpr Integer qxtoAlignDistribute = 0x30;  // rows spread over the height
constexpr Integer qxtoKeepLeftInside = 0x40;
constexpr Integer qxtoKeepTopInside = 0x80;
constexpr Integer qxtoWordBreak = 0x100;
constexpr Integer qxtoSingleLine = 0x200;
constexpr Integer qxtoExpandTabs = 0x400;
constexpr Integer qxtoEndEllipsis = 0x800;
constexpr Integer qxtoExternalLeading = 0x2000;
constexpr Integer qxtoWholeRowsOnly = 0x4000;
constexpr Integer qxtoNoClip = 0x8000;
constexpr Integer qxtoReserved = 0x10000;  // recorded, no effect
constexpr Integer qxtoCharBreak = 0x20000;
constexpr Integer qxtoCalcRect = 0x100000;
constexpr Integer qxtoCalcRowCount = 0x200000;

// What the layout needs of the flags and the font, prepared once.
struct TqxTextLayoutParams {
    Integer FontHeight = 0;
    Integer ExternalLeading = 0;  // only with qxtoExternalLeading
    Integer RowHeight = 0;        // may become the distributed step
    Integer EllipsisWidth = 0;    // only with qxtoEndEllipsis
    WideChar BreakChar = L' ';
    Byte HorzAlignment = 0;
    Byte VertAlignment = 0;
    bool WordBreak = false;
    bool SingleLine = false;
    bool ExpandTabs = false;
    bool EndEllipsis = false;
    bool UseExternalLeading = false;
    bool WholeRowsOnly = false;
    bool NoClip = false;
    bool Reserved = false;
    bool KeepLeftInside = false;
    bool KeepTopInside = false;
    bool CharBreak = false;
    bool CalcRowCount = false;
    bool CalcRect = false;
    Integer MaxCharWidth = 0;
};

// One laid-out row; Text points into the laid-out text, which must outlive the rows.
struct TqxTextRow {
    const WideChar* Text = nullptr;
    Integer Length = 0;  // characters, line ends never included
    Integer Width = 0;
    Integer Height = 0;
    Integer BreakCount = 0;  // gaps justification spreads over; 0 for an unjustified row
    Integer X = 0;
    Integer Y = 0;
    Integer StartOffset = 0;  // of the row's first character in the whole text
};
using TqxTextRows = std::vector<TqxTextRow>;

void PrepareTextLayoutParams(HDC DC, Integer AFlags, TqxTextLayoutParams& AParams);
void PrepareCanvasTextLayoutParams(TCanvas* ACanvas, Integer AFlags, TqxTextLayoutParams& AParams);
// Fills ARows; False only when AMaxLineCount stopped the layout with text left.
bool MakeTextRows(HDC DC, const WideChar* AText, const TRect& R, const TqxTextLayoutParams& AParams, TqxTextRows& ARows,
                  Integer& ARowCount, Integer AMaxLineCount = 0);
bool MakeCanvasTextRows(TCanvas* ACanvas, const WideChar* AText, const TRect& R, const TqxTextLayoutParams& AParams,
                        TqxTextRows& ARows, Integer& ARowCount, Integer AMaxLineCount = 0);
// Sets X and Y of the first ARowCount rows; may change AParams.RowHeight.
void PlaceTextRows(HDC DC, const TRect& R, TqxTextLayoutParams& AParams, TqxTextRows& ARows, Integer ARowCount);
void IndentTextRect(const TRect& R, const TqxTextLayoutParams& AParams, Integer ALeftIndent, Integer ARightIndent,
                    TRect& AResult);
void UnindentTextRect(const TRect& R, const TqxTextLayoutParams& AParams, Integer ALeftIndent, Integer ARightIndent,
                      TRect& AResult);
// ACut puts the end ellipsis on the last row even when it fits.
void DrawTextRows(HDC DC, const TRect& R, const TqxTextLayoutParams& AParams, TqxTextRows& ARows, Integer ARowCount,
                  Integer ASelStart, Integer ASelLength, TColor ASelBkColor, TColor ASelTextColor, bool ACut);
Integer GetWidestTextRow(const TqxTextRows& ARows, Integer ACount);
// The whole cycle; the height of the laid-out text, or the row count with
// qxtoCalcRowCount. With qxtoCalcRect nothing is drawn and R takes the text's extent.
Integer DrawTextLayout(HDC DC, const WideChar* AText, TRect& R, Integer AFlags, Integer ASelStart, Integer ASelLength,
                       TColor ASelBkColor, TColor ASelTextColor, Integer AMaxLineCount = 0, Integer ALeftIndent = 0,
                       Integer ARightIndent = 0);
Integer DrawCanvasTextLayout(TCanvas* ACanvas, const WideChar* AText, TRect& R, Integer AFlags, Integer ASelStart,
                             Integer ASelLength, TColor ASelBkColor, TColor ASelTextColor, Integer AMaxLineCount = 0,
                             Integer ALeftIndent = 0, Integer ARightIndent = 0);
Integer DrawCanvasText(TCanvas* ACanvas, const String& AText, TRect& R, Integer AFlags, Integer AMaxLineCount = 0,
                       Integer ALeftIndent = 0, Integer ARightIndent = 0);
