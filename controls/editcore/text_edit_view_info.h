// Layout and painting of the text editors. TqxCustomTextEditViewData turns the
// edit value into the text to draw, decides the text rectangle, the text-output
// flags and the selection colours, and measures the text for auto size.
// TqxCustomTextEditViewInfo paints background and focus rectangle and, while the
// inner edit does not show the text (unfocused right-aligned editors, list-only
// combo boxes, in-place editors without an inner edit), the text itself through
// the text layout, keeping the laid-out rows between paints.
#pragma once

#include "controls/editcore/edit_view_info.h"
#include "controls/editcore/text_edit_properties.h"
#include "controls/editcore/text_layout.h"

class TqxCustomTextEditViewData;

// Paints the text area R instead of the view info (AData: the view info).
using TqxTextEditCustomDrawHandler = TEvent<void(TObject* AData, TqxCanvas* ACanvas, const TRect& R)>;

// Bits of the view data's and the view info's flags read here.
constexpr Byte qxedfSingleLineTest = 2;  // a single-line text may break into rows when it does not fit
constexpr Byte qxedfEndEllipsis = 8;     // cut text ends in "..."

class TqxCustomTextEditViewInfo : public TqxCustomEditViewInfo {
    QV_CLASS(TqxCustomTextEditViewInfo, TqxCustomEditViewInfo)
public:
    TqxCustomTextEditViewInfo();
    ~TqxCustomTextEditViewInfo() override;

    bool ComboBoxLook = false;
    TqxTextEditCustomDrawHandler CustomDrawHandler;
    // The whole text is painted highlighted; every calculation clears it.
    bool Selected = false;
    Integer TextFlags = 0;  // text-output flags (qxto...)
    Byte TextEditingMode = 0;
    bool PopupOpen = false;
    bool InnerEditShowsText = false;
    bool CustomDrawAssigned = false;  // CustomDrawHandler paints the text area
    Integer MaxLineCount = 0;         // 0: no limit
    Integer SelStart = 0;
    Integer SelLength = 0;
    TColor SelTextColor = clDefault;
    TColor SelBackgroundColor = clDefault;
    String Text;
    bool TextCut = false;  // the laid-out rows do not show the whole text
    TRect TextRect;        // where the text goes

    // The laid-out rows, valid while RowsLaidOut() (Calculate and a new Text
    // make them stale).
    bool RowsLaidOut() const { return rowsLaidOut_ && laidOutText_ == Text; }
    void ResetRows() { rowsLaidOut_ = false; }
    Integer RowCount() const { return rowCount_; }
    const TqxTextRows& Rows() const { return rows_; }
    const TRect& RowsRect() const { return rowsRect_; }
    const TqxTextLayoutParams& TextParams() const { return textParams_; }

    void InternalPaint(TqxCanvas* ACanvas) override;
    void OffsetRects(Integer DX, Integer DY) override;
    bool IsTextHintNeededInBounds(TqxCanvas* ACanvas, const TPoint& P, String& AText, bool& AIsMultiLine,
                                  TRect& ATextRect, const TRect& AVisibleBounds) override;

    // Operations of the class, in their order.
    virtual void PaintText(TqxCanvas* ACanvas);

private:
    friend void DrawTextEditRows(TqxCanvas* ACanvas, TqxCustomTextEditViewInfo* AViewInfo);
    void LayOutRows(TqxCanvas* ACanvas);

    bool rowsLaidOut_ = false;
    String laidOutText_;  // the text the rows point into
    Integer rowCount_ = 0;
    // The selection as drawn: clipped to the text.
    Integer drawnSelStart_ = 0;
    Integer drawnSelLength_ = 0;
    TColor drawnSelTextColor_ = clDefault;
    TColor drawnSelBackgroundColor_ = clDefault;
    TqxTextLayoutParams textParams_;
    TRect rowsRect_;
    TqxTextRows rows_;
};

// The view data of the text editors; its properties are text edit properties
// (EInvalidOperation otherwise).
class TqxCustomTextEditViewData : public TqxCustomEditViewData {
    QV_CLASS(TqxCustomTextEditViewData, TqxCustomEditViewData)
public:
    TqxCustomTextEditViewData(TqxCustomEditProperties* AProperties, TqxContainerStyle* AStyle, bool AIsInplace);

    TqxCustomTextEditProperties* TextProperties() const { return textProperties_; }

    // The data source formats the value (the properties' UsesDataDisplayFormat).
    bool UsesDataFormat = false;
    // What the editor gives for painting: the maximum line count (0: no limit)
    // and the selection shown while the inner edit is hidden.
    Integer MaxLineCount = 0;
    Integer SelStart = 0;
    Integer SelLength = 0;
    // An empty text measured within a width limit takes no height.
    bool NoHeightForEmptyText = false;

    // Operations of the class, in their order.
    virtual bool IsInnerEditVisible();
    virtual Integer GetMaxLineCount() { return MaxLineCount; }
    virtual bool HasComboBoxLook() { return false; }
    virtual void CalculateTextParams(TqxCanvas* ACanvas, TqxCustomTextEditViewInfo* AViewInfo);
    virtual void DisplayValueToDrawText(const Variant& ADisplayValue, TqxCustomTextEditViewInfo* AViewInfo);
    virtual Integer GetDrawTextFlags();
    virtual void GetTextMargins(TRect& R);

    // Overrides of the edit view data.
    void Initialize() override;
    void EditValueToDisplayText(const Variant& AEditValue, String& AText) override;
    void InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                    const TqxEditSizeProperties& AEditSizeProperties, TSize& ASize) override;
    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) override;
    void GetContentExtent(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R) override;

private:
    // The native combo look draws a combo-box-looking editor.
    bool UsesNativeComboLook();

    TqxCustomTextEditProperties* textProperties_;
};

// R := the view data's text margins, one pixel further in for a standalone editor
// in text editing mode 2 or 3.
void CalculateTextEditTextRect(TqxCustomTextEditViewData* AViewData, TRect& R);
// AText laid out with AFlags, without bounds (AWidth < 0) or within AWidth: its
// widest row and its row count (at most AMaxLineCount when that is above 0).
void CalculateEditTextSize(TqxCanvas* ACanvas, const String& AText, Integer AFlags, Integer AWidth,
                           Integer AMaxLineCount, Integer& AWidestRow, Integer& ARowCount);
void PaintTextEditViewInfo(TqxCanvas* ACanvas, TqxCustomTextEditViewInfo* AViewInfo);
// Draws the view info's text (laid out on first use) with its selection.
void DrawTextEditRows(TqxCanvas* ACanvas, TqxCustomTextEditViewInfo* AViewInfo);
// The view info's selection and its colours, from the view data.
void CalculateSelection(TqxCustomTextEditViewData* AViewData, TqxCustomTextEditViewInfo* AViewInfo);
