// The pocket calculator: 27 buttons drawn by a look-and-feel painter, strict
// left-to-right evaluation, a one-value memory and an error state that only the
// clear keys leave. It keeps no display of its own: the shown number is read
// and written through GetDisplayText and SetDisplayText (the popup calculator
// of the calc edit shows it in the editor's text).
#pragma once

#include <array>

#include "controls/editors/dropdown/edit_popup_window.h"
#include "controls/foundation/control.h"
#include "controls/foundation/look_and_feel_painters.h"

QV_ENUM(TqxCalcButtonKind, cbtBack, cbtClearEntry, cbtClear, cbtMC, cbtMR, cbtMS, cbtMP, cbtNum0, cbtNum1, cbtNum2,
        cbtNum3, cbtNum4, cbtNum5, cbtNum6, cbtNum7, cbtNum8, cbtNum9, cbtSign, cbtDecimal, cbtDiv, cbtMul, cbtSub,
        cbtAdd, cbtSqrt, cbtPercent, cbtRev, cbtEqual, cbtNone)
QV_ENUM(TqxCalcEntryState, cesNewNumber, cesEntering, cesError)

inline constexpr int kCalcButtonCount = 27;

struct TqxCalcButton {
    TqxCalcButtonKind Kind = cbtNone;
    String Caption;
    TColor CaptionColor = clBlack;
    TRect Bounds;
    bool Down = false;
    bool Grayed = false;
};

using TqxCalcButtonClickEvent = TEvent<void(TObject* Sender, TqxCalcButtonKind& AButton)>;
using TqxCalcHidePopupEvent = TEvent<void(TObject* Sender, TqxPopupCloseReason AReason)>;

class TqxCustomCalculator : public TqxControl {
    QV_CLASS(TqxCustomCalculator, TqxControl)
public:
    explicit TqxCustomCalculator(TComponent* AOwner);

    // Processes one button exactly as a click on it.
    void ButtonClick(TqxCalcButtonKind AButton);
    // 0 in the error state; raises the conversion error for a text that is no number.
    Extended GetDisplayValue();
    void SetDisplayValue(Extended Value);
    void CopyToClipboard();
    void PasteFromClipboard();
    void CalcMetrics(Integer AWidth, Integer AHeight);
    void LayoutButtons();
    TqxCalcButtonKind GetButtonAt(Integer X, Integer Y) const;
    void InvalidateButton(TqxCalcButtonKind AButton);

    const TqxCalcButton& Button(TqxCalcButtonKind AKind) const { return buttons_[AKind]; }
    Extended Memory() const { return memory_; }
    TqxCalcEntryState EntryState() const { return entryState_; }
    TqxCalcButtonKind PendingOperator() const { return pendingOperator_; }
    Byte Precision() const { return precision_; }
    void SetPrecision(Byte Value) { precision_ = Value; }
    bool BeepOnError() const { return beepOnError_; }
    void SetBeepOnError(bool Value) { beepOnError_ = Value; }
    bool ShowFocusRect() const { return showFocusRect_; }
    void SetShowFocusRect(bool Value);
    bool AutoFontSize() const { return autoFontSize_; }
    void SetAutoFontSize(bool Value);
    bool IsPopup() const { return isPopup_; }
    TqxCalcButtonKind KeyboardButton() const { return keyboardButton_; }
    Integer CalcWidth() const { return calcWidth_; }
    Integer CalcHeight() const { return calcHeight_; }
    Integer ButtonHeight() const { return buttonHeight_; }

    TqxCalcButtonClickEvent OnButtonClick;
    TNotifyEvent OnDisplayChange;
    TNotifyEvent OnResult;
    TqxCalcHidePopupEvent OnHidePopup;

    // Operations of the class, in their order.
    virtual TqxCustomLookAndFeelPainterClass GetButtonPainter();
    virtual void GetDisplayText(String& AText) { AText.clear(); }
    virtual void SetDisplayText(const String&) {}
    virtual void HidePopup(TqxPopupCloseReason AReason);

protected:
    void SetEnabled(bool Value) override;
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Resize() override;
    void FontChanged() override;
    void FocusChanged() override;
    void MouseLeave(TControl* AControl) override;

    bool isPopup_ = false;
    TqxCalcButtonKind keyboardButton_ = cbtNone;

private:
    String DisplayText();
    void StartNumber();
    void SetError();
    void Clear();
    void UpdateMemoryButtons();
    void ComputeOperator(TqxCalcButtonKind AButton);
    void SetButtonDown(TqxCalcButtonKind AButton, bool ADown);
    // A key mapped to a button: press it (release the one held before) and process it.
    void PressKeyboardButton(TqxCalcButtonKind AButton);
    void ReleaseKeyboardButton();
    bool HotTracking();

    std::array<TqxCalcButton, kCalcButtonCount> buttons_;
    Extended memory_ = 0;
    Extended operand_ = 0;
    TqxCalcButtonKind pendingOperator_ = cbtEqual;
    TqxCalcEntryState entryState_ = cesNewNumber;
    Byte precision_ = 15;
    bool beepOnError_ = true;
    bool showFocusRect_ = true;
    bool autoFontSize_ = true;
    Integer buttonWidth_ = 28;
    Integer buttonHeight_ = 22;
    Integer largeButtonWidth_ = 47;
    Integer buttonHorzSpacing_ = 3;
    Integer buttonVertSpacing_ = 3;
    Integer calcFontSize_ = 8;
    Integer calcWidth_ = 198;
    Integer calcHeight_ = 131;
    TqxCalcButtonKind hotButton_ = cbtNone;
    TqxCalcButtonKind trackedButton_ = cbtNone;
    bool tracking_ = false;
};

// A result the display cannot hold as a double: not finite, or beyond 1.7e308.
bool IsCalcResultOutOfRange(Extended AValue);
