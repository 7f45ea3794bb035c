// Layout and painting of the spin buttons, shared by the spin editor and the
// editors built on it. The view data places the two or four buttons by
// SpinButtons.Position (up over down, both at the right, or down at the left
// and up at the right), with the fast buttons outside them, and gives each
// button the theme's Spin part and state when the editor is drawn natively.
// The view info draws the buttons in the non-native button styles with
// borders that take the neighbouring button into account.
#pragma once

#include "controls/editcore/text_edit_view_info.h"
#include "controls/editors/buttonspin/spin_edit.h"

class TqxSpinEditViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxSpinEditViewInfo, TqxCustomTextEditViewInfo)
public:
    TqxSpinEditViewInfo() = default;

    // Height of the arrow glyph of the non-native drawing.
    Integer ArrowSize = 0;
    TqxSpinEditButtonsPosition ButtonsPosition = sbpVert;
    // The one-pixel line between the up and down buttons when native; both points 0 when none.
    TPoint SeparatorLine[2];

    void InternalPaint(TqxCanvas* ACanvas) override;
    void DrawButtonBorder(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, TqxEditButtonStyle AStyle,
                          const TRect& R) override;
    void DrawButtonContent(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, const TRect& R, const TRect& AContentRect,
                           TColor AContentColor, TColor ABackgroundColor) override;

private:
    void DrawHotFlatButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex);
    void DrawUltraFlatButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, bool AOffice11);
};

class TqxSpinEditViewData : public TqxCustomTextEditViewData {
    QV_CLASS(TqxSpinEditViewData, TqxCustomTextEditViewData)
public:
    using TqxCustomTextEditViewData::TqxCustomTextEditViewData;

    // The editor's KeySpinButton: 1 + the code of the button drawn pressed for a held key.
    Byte KeySpinButton = 0;

    void CalculateButtonNativeInfo(TqxEditButtonViewInfo*) override {}
    bool CanPressButton(TqxCustomEditViewInfo* AViewInfo, Integer AButtonVisibleIndex) override;
    bool IsButtonPressed(TqxCustomEditViewInfo* AViewInfo, Integer AButtonVisibleIndex) override;
    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void CalculateButtonBounds(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R,
                               Integer AButtonVisibleIndex) override;
    void CalculateButtonViewInfo(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R,
                                 Integer AButtonVisibleIndex) override;

private:
    TqxSpinEditButtonsPosition Position() const;
    // Places every button at once in R (the area offered for buttons).
    void LayOutButtons(TqxCanvas* ACanvas, TqxSpinEditViewInfo* AViewInfo, const TRect& AArea);
};
