/*
 * Works out, measures and paints the text of text-based editors. The view data side turns an edit
 * value into display text and fills a view info with the text rectangle, the text flags and the
 * selection colours. The view info side paints from those fields and breaks the text into rows
 * only at the first draw that needs them, keeping the rows for later paints. Size calculation, the
 * wrap test and the hint test make temporary rows of their own and leave the kept ones alone.
 * Measuring uses the font currently set on the canvas, so the font has to be selected before any
 * rows are made.
 */
#include "controls/editcore/text_edit_view_info.h"

#include <algorithm>
#include <climits>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_paint_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/scope_guard.h"

// The argument types listed here follow the parameters of the constructor below, so the two have
// to change together.
QV_DEFINE_CLASS(TqxCustomTextEditViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

QV_DEFINE_CLASS(TqxCustomTextEditViewInfo) { c.Constructor<>(); }

namespace {

// Far enough for any text, short of overflowing when added to a coordinate.
constexpr Integer kUnbounded = INT_MAX / 4;

// Right and bottom edges are outside: with Left 0 and Right 10, X = 9 is in and X = 10 is not. An
// empty rectangle therefore contains no point.
bool PointIn(const TRect& R, const TPoint& P) {
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

void OffsetBy(TRect& R, Integer DX, Integer DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

bool IsWordBreakMultiLine(Integer AFlags) { return (AFlags & qxtoWordBreak) != 0 && (AFlags & qxtoSingleLine) == 0; }

// Measures a fixed sample rather than the shown text, so the height depends on the font alone and
// an empty text still gets a full line.
Integer LineHeight(TqxCanvas* ACanvas) { return ACanvas->TextHeight(L"Zg"); }

// The width of a row without its trailing blanks.
Integer RowInkWidth(HDC DC, const TqxTextRow& ARow) {
    // Only the blank character is trimmed, not tabs. A row of nothing but blanks counts as width
    // 0, so blanks at a wrap point cannot make a row look too wide to the hint test.
    Integer length = ARow.Length;
    while (length > 0 && ARow.Text[length - 1] == L' ') --length;
    if (length == 0) return 0;
    SIZE size{};
    GetTextExtentPoint32W(DC, ARow.Text, length, &size);
    return size.cx;
}

}  // namespace

// TqxCustomTextEditViewInfo --------------------------------------------------------------

TqxCustomTextEditViewInfo::TqxCustomTextEditViewInfo() = default;

TqxCustomTextEditViewInfo::~TqxCustomTextEditViewInfo() = default;

void TqxCustomTextEditViewInfo::InternalPaint(TqxCanvas* ACanvas) { PaintTextEditViewInfo(ACanvas, this); }

// Rows hold absolute coordinates, so rows already laid out must move along with TextRect. Without
// a layout there is nothing to move, as LayOutRows will start from the shifted TextRect.
void TqxCustomTextEditViewInfo::OffsetRects(Integer DX, Integer DY) {
    inherited::OffsetRects(DX, DY);
    OffsetBy(TextRect, DX, DY);
    if (!rowsLaidOut_) return;
    OffsetBy(rowsRect_, DX, DY);
    for (TqxTextRow& row : rows_) {
        row.X += DX;
        row.Y += DY;
    }
}

void TqxCustomTextEditViewInfo::PaintText(TqxCanvas* ACanvas) {
    // Returning here also skips the layout, so an empty text never causes rows to be made by
    // painting.
    if (Text.empty()) return;
    // The font goes onto the canvas before DrawTextEditRows, because a first draw measures the
    // rows with it.
    if (Font) ACanvas->SetFont(Font);
    ACanvas->GetFont()->SetColor(Selected ? clHighlightText : TextColor);
    PrepareCanvasFont(ACanvas);
    DrawTextEditRows(ACanvas, this);
}

// Breaks Text into rows inside TextRect and positions them. The canvas must already carry the
// drawing font. The results stay in the fields, and DrawTextEditRows reuses them while RowsLaidOut
// holds.
void TqxCustomTextEditViewInfo::LayOutRows(TqxCanvas* ACanvas) {
    rowsLaidOut_ = true;
    // Rows are made from this copy, not from Text, so that assigning Text later does not pull the
    // string away from under rows already laid out.
    laidOutText_ = Text;
    rows_.clear();
    rowCount_ = 0;
    TextCut = false;
    const HDC dc = ACanvas->GetHandle();
    PrepareTextLayoutParams(dc, TextFlags, textParams_);
    IndentTextRect(TextRect, textParams_, 0, 0, rowsRect_);
    // With no room the row count stays 0 and drawing stops there. The layout still counts as done,
    // so it is not tried again at each paint.
    if (rowsRect_.IsEmpty()) return;
    const bool allFit = MakeTextRows(dc, laidOutText_.c_str(), rowsRect_, textParams_, rows_, rowCount_, MaxLineCount);
    TextCut = !allFit;
    // Once the line limit is reached, leaving out further rows is intended, so the text counts as
    // cut only if an ellipsis is to show it. With MaxLineCount 3, three rows made and text left
    // over, TextCut is true with EndEllipsis and false without it.
    if (MaxLineCount > 0 && rowCount_ >= MaxLineCount) {
        rowCount_ = MaxLineCount;
        TextCut = !allFit && textParams_.EndEllipsis;
    }
    // Placing comes after the count is limited, so that rows beyond the limit take no part in the
    // alignment.
    PlaceTextRows(dc, rowsRect_, textParams_, rows_, rowCount_);
}

// Tells whether part of the text is hidden under the mouse point, by laying it out afresh and
// comparing each row with the visible area. P and AVisibleBounds include Origin, while TextRect
// does not. The output parameters are written only when the result is true.
bool TqxCustomTextEditViewInfo::IsTextHintNeededInBounds(TqxCanvas* ACanvas, const TPoint& P, String& AText,
                                                         bool& AIsMultiLine, TRect& ATextRect,
                                                         const TRect& AVisibleBounds) {
    const TPoint local(P.X - Origin.X, P.Y - Origin.Y);
    TRect testRect = TextRect;
    // An all-zero AVisibleBounds means no extra clipping. Otherwise the test area shrinks to the
    // overlap, and with no overlap it becomes empty, so the point test below fails and no hint is
    // given.
    if (AVisibleBounds != TRect()) {
        TRect bounds = AVisibleBounds;
        OffsetBy(bounds, -Origin.X, -Origin.Y);
        IntersectRect(testRect.AsRect(), bounds.AsRect(), TextRect.AsRect());
    }
    if (!PointIn(testRect, local) || Text.empty()) return false;

    if (Font) ACanvas->SetFont(Font);
    PrepareCanvasFont(ACanvas);
    const HDC dc = ACanvas->GetHandle();
    // Vertical alignment is dropped because the loop below adds up row heights from the top of
    // TextRect.
    const Integer flags = (TextFlags & ~qxtoVertMask) | qxtoCalcRowCount;
    const bool multiLine = IsWordBreakMultiLine(flags);
    TqxTextLayoutParams params;
    PrepareTextLayoutParams(dc, flags, params);
    TRect layout = TextRect;
    // A single-line text gets practically endless room, so its rows come out at full width and can
    // be compared with the real one. A wrapped text keeps TextRect, since its width decides the
    // breaks.
    if (!multiLine) {
        layout.Right = layout.Left + kUnbounded;
        layout.Bottom = layout.Top + kUnbounded;
    }
    TqxTextRows rows;
    Integer count = 0;
    bool needed = !MakeTextRows(dc, Text.c_str(), layout, params, rows, count, MaxLineCount);
    const Integer layoutWidth = TextRect.Width();
    Integer height = 0;
    // Stops at the first row that sticks out. Example for centred text: TextRect from 0 to 100 and
    // a row 60 wide give left = 20 and a right end of 80, so a visible area ending at 70 needs the
    // hint.
    for (Integer i = 0; i < count && !needed; ++i) {
        const Integer width = RowInkWidth(dc, rows[i]);
        Integer left = TextRect.Left;
        switch (params.HorzAlignment) {
        case qxtoAlignHCenter: left += (layoutWidth - width) / 2; break;
        case qxtoAlignRight: left = TextRect.Right - width; break;
        default: break;
        }
        height += params.RowHeight;
        needed = width > layoutWidth || left + width > testRect.Right || TextRect.Top + height > testRect.Bottom;
    }
    if (!needed) return false;
    AIsMultiLine = multiLine;
    AText = Text;
    ATextRect = TextRect;
    OffsetBy(ATextRect, Origin.X, Origin.Y);
    return true;
}

// TqxCustomTextEditViewData --------------------------------------------------------------

TqxCustomTextEditViewData::TqxCustomTextEditViewData(TqxCustomEditProperties* AProperties, TqxContainerStyle* AStyle,
                                                     bool AIsInplace)
    : TqxCustomEditViewData(AProperties, AStyle, AIsInplace),
      textProperties_(dynamic_cast<TqxCustomTextEditProperties*>(AProperties)) {
    // Other methods use textProperties_ without testing it, so a wrong properties class is refused
    // at construction.
    if (!textProperties_)
        throw EInvalidOperation(L"TqxCustomTextEditViewData.Create: the properties are not text edit properties");
}

void TqxCustomTextEditViewData::Initialize() {
    inherited::Initialize();
    UsesDataFormat = textProperties_->UsesDataDisplayFormat();
}

bool TqxCustomTextEditViewData::IsInnerEditVisible() {
    TqxCustomEdit* edit = GetEdit();
    return edit && edit->IsInnerEditShown();
}

// Left and top alignment have no flag of their own: they are what remains when no alignment bit is
// set. CalculateTextParams relies on this when it clears the vertical bits.
Integer TqxCustomTextEditViewData::GetDrawTextFlags() {
    Integer flags = 0;
    switch (HorzAlignment) {
    case taRightJustify: flags |= qxtoAlignRight; break;
    case taCenter: flags |= qxtoAlignHCenter; break;
    default: break;
    }
    switch (VertAlignment) {
    case taBottomJustify: flags |= qxtoAlignBottom; break;
    case taVCenter: flags |= qxtoAlignVCenter; break;
    default: break;
    }
    return flags | qxtoSingleLine | qxtoKeepLeftInside | qxtoKeepTopInside;
}

void TqxCustomTextEditViewData::GetTextMargins(TRect& R) { CalculateTextEditTextRect(this, R); }

void TqxCustomTextEditViewData::EditValueToDisplayText(const Variant& AEditValue, String& AText) {
    // Runs at both exits, after AText has been filled, so data-formatted text and ordinary display
    // text both go through DisplayValueToDisplayText.
    TScopeExit displayText([&] { textProperties_->DisplayValueToDisplayText(AText); });
    if (UsesDataFormat) {
        AText = VarToStr(AEditValue);
        return;
    }
    Variant displayValue;
    textProperties_->MakeDisplayValue(AEditValue, displayValue, GetFocused());
    AText = VarToStr(displayValue);
}

// Takes a value already in display form, so unlike EditValueToDisplayText it skips
// MakeDisplayValue. It leaves the selection fields as they are.
void TqxCustomTextEditViewData::DisplayValueToDrawText(const Variant& ADisplayValue,
                                                       TqxCustomTextEditViewInfo* AViewInfo) {
    String text = VarToStr(ADisplayValue);
    textProperties_->DisplayValueToDisplayText(text);
    AViewInfo->Text = text;
}

// AViewInfo must be a TqxCustomTextEditViewInfo, as the cast is not checked. A preview gets an
// empty text, but its selection fields are still filled.
void TqxCustomTextEditViewData::PrepareDrawnValue(TqxCanvas*, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) {
    auto* viewInfo = static_cast<TqxCustomTextEditViewInfo*>(AViewInfo);
    if (Preview)
        viewInfo->Text.clear();
    else
        EditValueToDisplayText(AValue, viewInfo->Text);
    CalculateSelection(this, viewInfo);
}

bool TqxCustomTextEditViewData::UsesNativeComboLook() {
    return HasComboBoxLook() && NativeStyle && NativeStyleThemeUsable(totEdit);
}

// The extra unit for a standalone native combo look has a counterpart in
// InternalGetEditContentSize, which leaves out its own extra pixel in that same case.
void TqxCustomTextEditViewData::GetContentExtent(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R) {
    inherited::GetContentExtent(ACanvas, AViewInfo, R);
    if (!IsInplace && UsesNativeComboLook()) ++R.Right;
}

void TqxCustomTextEditViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                          TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    inherited::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    auto& vi = *static_cast<TqxCustomTextEditViewInfo*>(AViewInfo);
    vi.Selected = false;
    vi.TextEditingMode = textProperties_->GetTextEditingMode();
    vi.InnerEditShowsText = IsInnerEditVisible();
    TqxContainer* container = GetEditContainer();
    vi.PopupOpen = container && container->HasPopupWindow();
    TRect margins;
    GetTextMargins(margins);
    vi.TextRect = TRect(vi.ClientRect.Left + margins.Left, vi.ClientRect.Top + margins.Top,
                        vi.ClientRect.Right - margins.Right, vi.ClientRect.Bottom - margins.Bottom);
    if (!IsInplace) {
        // The line is measured in the font the text is drawn with.
        if (vi.Font) ACanvas->SetFont(vi.Font);
        const Integer line = LineHeight(ACanvas);
        // A text rectangle lower than one line grows downwards, but not past the client area. With
        // Top 4, height 10 and a line of 13, Bottom becomes 17, or ClientRect.Bottom if that is
        // smaller.
        if (vi.TextRect.Height() < line) vi.TextRect.Bottom = std::min(vi.TextRect.Top + line, vi.ClientRect.Bottom);
    }
    vi.MaxLineCount = GetMaxLineCount();
    // Kept rows depend on the rectangle, line limit and flags being set here, so they are dropped;
    // the next draw makes new ones.
    vi.ResetRows();
    CalculateTextParams(ACanvas, &vi);
}

// Chooses the text flags. Normally they come straight from GetDrawTextFlags; for single-line
// properties under qxedfSingleLineTest a trial layout decides whether the text wraps. That trial
// reads vi.Text, so the text must be set beforehand, and an empty one stays on a single line.
void TqxCustomTextEditViewData::CalculateTextParams(TqxCanvas* ACanvas, TqxCustomTextEditViewInfo* AViewInfo) {
    TqxCustomTextEditViewInfo& vi = *AViewInfo;
    if (!textProperties_->IsMultiLine() && (textProperties_->GetCapabilityFlags() & 2) != 0 &&
        (Flags & qxedfSingleLineTest) != 0) {
        if (vi.Font) {
            ACanvas->SetFont(vi.Font);
            vi.TextFlags = GetDrawTextFlags();
            if ((vi.DrawingFlags & qxedfSingleLineTest) != 0 && !vi.Text.empty()) {
                const Integer flags =
                    (vi.TextFlags & ~qxtoSingleLine) | qxtoWordBreak | qxtoWholeRowsOnly | qxtoCalcRowCount;
                const HDC dc = ACanvas->GetHandle();
                TqxTextLayoutParams params;
                PrepareTextLayoutParams(dc, flags, params);
                // The trial keeps the real width but has open height, so the count is not limited
                // by how many rows fit.
                const TRect layout(vi.TextRect.Left, vi.TextRect.Top, vi.TextRect.Right, vi.TextRect.Top + kUnbounded);
                TqxTextRows rows;
                Integer count = 0;
                MakeTextRows(dc, vi.Text.c_str(), layout, params, rows, count);
                if (count > 1) {
                    vi.TextFlags = (vi.TextFlags & ~qxtoSingleLine) | qxtoWordBreak | qxtoWholeRowsOnly;
                    // Rows taller than the rectangle are aligned to the top, so the beginning of
                    // the text stays visible. Three rows of 13 need 39: in a height of 30 the
                    // vertical bits go, in 40 they stay.
                    if (count * params.RowHeight > vi.TextRect.Height()) vi.TextFlags &= ~qxtoVertMask;
                }
            }
        }
    } else {
        vi.TextFlags = GetDrawTextFlags();
    }
    if ((vi.DrawingFlags & qxedfEndEllipsis) != 0) vi.TextFlags |= qxtoEndEllipsis;
    vi.ComboBoxLook = HasComboBoxLook();
}

// A negative Width asks for the natural size: the text's own width and the height of one line.
// Otherwise Width is kept and the height follows from the rows that fit it, so Width 100 with
// margins of 6 lays the text out in 94.
void TqxCustomTextEditViewData::InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                                           const TqxEditSizeProperties& AEditSizeProperties,
                                                           TSize& ASize) {
    inherited::InternalGetEditContentSize(ACanvas, AEditValue, AEditSizeProperties, ASize);
    String text;
    EditValueToDisplayText(AEditValue, text);
    const Integer flags = GetDrawTextFlags();
    TSize margins;
    GetContentMarginsSize(margins);
    ACanvas->SetFont(Style->GetPaintFont());
    const Integer line = LineHeight(ACanvas);
    const Integer maxLines = AEditSizeProperties.MaxLineCount;
    Integer widest = 0;
    Integer rowCount = 0;
    if (AEditSizeProperties.Width < 0) {
        if ((flags & qxtoSingleLine) != 0) {
            ASize.cx = text.empty() ? 0 : ACanvas->TextWidth(text);
        } else {
            CalculateEditTextSize(ACanvas, text, flags, -1, maxLines, widest, rowCount);
            ASize.cx = widest;
        }
        ASize.cy = line;
        const Byte mode = textProperties_->GetTextEditingMode();
        // Makes up for the pixel CalculateTextEditTextRect adds to the left margin in these two
        // modes; without it the text would be one pixel short of room.
        if (!IsInplace && (mode == qxtemItemsOnly || mode == qxtemNoEditing) && !UsesNativeComboLook()) ++ASize.cx;
        ASize.cx += margins.cx;
    } else {
        CalculateEditTextSize(ACanvas, text, flags, std::max<Integer>(0, AEditSizeProperties.Width - margins.cx),
                              maxLines, widest, rowCount);
        ASize.cx = AEditSizeProperties.Width;
        if (text.empty())
            ASize.cy = NoHeightForEmptyText ? 0 : line;
        else
            ASize.cy = rowCount * line;
    }
    // A height of 0, as for an empty text under NoHeightForEmptyText, gets no margins and so stays
    // 0.
    if (ASize.cy > 0) ASize.cy += margins.cy;
}

// Routines -------------------------------------------------------------------------------

void CalculateTextEditTextRect(TqxCustomTextEditViewData* AViewData, TRect& R) {
    R = AViewData->ContentParams.Offsets;
    if (AViewData->IsInplace) return;
    const Byte mode = AViewData->TextProperties()->GetTextEditingMode();
    if (mode != qxtemItemsOnly && mode != qxtemNoEditing) return;
    ++R.Left;
    if (AViewData->VertAlignment == taTopJustify) {
        ++R.Top;
        --R.Bottom;
    }
}

// A negative AWidth means unlimited width, and an AMaxLineCount of 0 means no line limit. Both
// results are 0 for an empty text.
void CalculateEditTextSize(TqxCanvas* ACanvas, const String& AText, Integer AFlags, Integer AWidth,
                           Integer AMaxLineCount, Integer& AWidestRow, Integer& ARowCount) {
    AWidestRow = 0;
    ARowCount = 0;
    if (AText.empty()) return;
    const HDC dc = ACanvas->GetHandle();
    TqxTextLayoutParams params;
    PrepareTextLayoutParams(dc, AFlags | qxtoCalcRect, params);
    const TRect layout(0, 0, AWidth < 0 ? kUnbounded : AWidth, kUnbounded);
    TqxTextRows rows;
    MakeTextRows(dc, AText.c_str(), layout, params, rows, ARowCount, AMaxLineCount);
    // The limit is applied before the widest row is sought, so rows that will not be shown cannot
    // widen the result.
    if (AMaxLineCount > 0) ARowCount = std::min(ARowCount, AMaxLineCount);
    AWidestRow = GetWidestTextRow(rows, ARowCount);
}

// Copies the selection and picks its colours: an explicit colour wins, and if only one of the pair
// is given the other is its inverse. With no selection the colour fields keep their old values.
void CalculateSelection(TqxCustomTextEditViewData* AViewData, TqxCustomTextEditViewInfo* AViewInfo) {
    TqxCustomTextEditViewInfo& vi = *AViewInfo;
    vi.SelStart = AViewData->SelStart;
    vi.SelLength = AViewData->SelLength;
    if (vi.SelLength == 0) return;
    const TColor background = AViewData->SelectionColor;
    const TColor text = AViewData->SelectionTextColor;
    // System colours are resolved to RGB first, since flipping the bits of a system colour index
    // would give no real inverse. For example, 0xFF8000 becomes 0x007FFF.
    auto inverse = [](TColor AColor) { return static_cast<TColor>(ColorToRGB(AColor) ^ 0xFFFFFF); };
    if (background != clDefault) {
        vi.SelBackgroundColor = background;
        vi.SelTextColor = text != clDefault ? text : inverse(background);
    } else if (text != clDefault) {
        vi.SelTextColor = text;
        vi.SelBackgroundColor = inverse(text);
    } else if (AViewData->GetStyle()->Color() == clHighlight) {
        vi.SelBackgroundColor = clBlack;
        vi.SelTextColor = clWhite;
    } else {
        vi.SelBackgroundColor = clHighlight;
        vi.SelTextColor = clHighlightText;
    }
}

// Paints from back to front: background and buttons, client fill, highlight and text or the custom
// drawing, then the focus rectangle.
void PaintTextEditViewInfo(TqxCanvas* ACanvas, TqxCustomTextEditViewInfo* AViewInfo) {
    TqxCustomTextEditViewInfo& vi = *AViewInfo;
    const bool listLike = vi.TextEditingMode == qxtemItemsOnly || vi.TextEditingMode == qxtemNoEditing;
    const Integer comboDrawMode = !vi.ComboBoxLook ? 0 : listLike ? 2 : 1;
    DrawEditBackgroundAndButtons(ACanvas, &vi, !vi.Selected, comboDrawMode);

    TRect R = vi.ClientRect;
    if (!vi.IsInplace) {
        if ((!vi.NativeStyle || vi.Selected) && vi.TextEditingMode != qxtemNoEditing)
            FillRectSolid(ACanvas, R, vi.BackgroundColor);
        // From here on R is one pixel smaller on each side, and custom drawing, highlight and
        // focus rectangle all use it.
        R = TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
    }
    // A custom handler replaces both highlight and text, but the focus rectangle below can still
    // be drawn over its result.
    if (vi.CustomDrawAssigned && vi.CustomDrawHandler) {
        vi.CustomDrawHandler(&vi, ACanvas, R);
    } else {
        if (vi.Selected) FillRectSolid(ACanvas, R, clHighlight);
        // Text is left out while the inner edit is visible and shows it itself; otherwise it would
        // be drawn twice.
        if (!(vi.InnerEditVisible && vi.InnerEditShowsText)) vi.PaintText(ACanvas);
    }

    if (vi.InnerEditShowsText || !vi.Focused || vi.IsInplace || vi.PopupOpen) return;
    TBrush* brush = ACanvas->GetBrush();
    TFont* font = ACanvas->GetFont();
    const TColor brushColor = brush->Color();
    const TColor fontColor = font->Color();
    TScopeExit restore([&] {
        ACanvas->SetBrushColor(brushColor);
        font->SetColor(fontColor);
    });
    ACanvas->SetBrushColor(vi.Selected ? clHighlight : vi.BackgroundColor);
    font->SetColor(vi.Selected ? clHighlightText : clBtnText);
    ::DrawFocusRect(ACanvas->GetHandle(), R.AsRect());
}

// Lays out the rows if needed, limits the selection to the text and draws. The canvas font must be
// set already, as PaintText does.
void DrawTextEditRows(TqxCanvas* ACanvas, TqxCustomTextEditViewInfo* AViewInfo) {
    TqxCustomTextEditViewInfo& vi = *AViewInfo;
    if (!vi.RowsLaidOut()) vi.LayOutRows(ACanvas);
    if (vi.rowCount_ == 0) return;
    const Integer length = static_cast<Integer>(vi.laidOutText_.size());
    vi.drawnSelStart_ = vi.SelStart;
    vi.drawnSelLength_ = vi.SelLength;
    // The selection is checked against the laid-out text. For a length of 5, start 3 with length
    // 10 is cut to 2, while start 5 or a negative value selects nothing.
    if (vi.drawnSelStart_ < 0 || vi.drawnSelStart_ >= length || vi.drawnSelLength_ < 0)
        vi.drawnSelLength_ = 0;
    else if (vi.drawnSelLength_ > length - vi.drawnSelStart_)
        vi.drawnSelLength_ = length - vi.drawnSelStart_;
    vi.drawnSelTextColor_ = vi.SelTextColor;
    vi.drawnSelBackgroundColor_ = vi.SelBackgroundColor;
    // Drawing shortens rows that end in an ellipsis: it works on a copy, so that
    // every paint starts from the rows as laid out.
    TqxTextRows rows = vi.rows_;
    DrawTextRows(ACanvas->GetHandle(), vi.rowsRect_, vi.textParams_, rows, vi.rowCount_, vi.drawnSelStart_,
                 vi.drawnSelLength_, vi.drawnSelBackgroundColor_, vi.drawnSelTextColor_, vi.TextCut);
}
