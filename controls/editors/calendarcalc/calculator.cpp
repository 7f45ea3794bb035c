/*
 * Lays out, paints and runs a button calculator with chained arithmetic, percent, square root,
 * reciprocal and one memory. Button presses from mouse and keyboard meet in ButtonClick, which
 * edits the display text or hands operators to ComputeOperator. The current number exists as text
 * behind GetDisplayText and SetDisplayText, so a descendant can keep it elsewhere. entryState_
 * tells whether the next digit starts a number, extends it or is refused after an error, while
 * operand_ and pendingOperator_ hold the left side of the calculation. Sizes run from Resize
 * through CalcMetrics to LayoutButtons, which also resets the calculation and the memory.
 */
#include "controls/editors/calendarcalc/calculator.h"

#include <cmath>

#include "controls/editcore/edit_texts.h"
#include "controls/editcore/text_edit_properties.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/clipboard.h"

namespace {

// One row of the table below. LayoutButtons uses the row's index as the button kind, so the rows
// must stay in the order of the TqxCalcButtonKind values.
struct ButtonInfo {
    const wchar_t* caption;
    TColor color;
};

// Captions and colours by button index; the decimal key's caption is the locale's.
constexpr ButtonInfo kButtonInfo[kCalcButtonCount] = {
    {L"Back", clMaroon}, {L"CE", clMaroon}, {L"C", clMaroon}, {L"MC", clRed}, {L"MR", clRed}, {L"MS", clRed},
    {L"M+", clRed},      {L"0", clBlue},    {L"1", clBlue},   {L"2", clBlue}, {L"3", clBlue}, {L"4", clBlue},
    {L"5", clBlue},      {L"6", clBlue},    {L"7", clBlue},   {L"8", clBlue}, {L"9", clBlue}, {L"+/-", clBlue},
    {L",", clBlue},      {L"/", clRed},     {L"*", clRed},    {L"-", clRed},  {L"+", clRed},  {L"sqrt", clNavy},
    {L"%", clNavy},      {L"1/x", clNavy},  {L"=", clRed}};

// The largest magnitude a double holds, as the calc edit accepts it.
constexpr Extended kMaxCalcValue = 1.7e308L;

// MulDiv rounds to the nearest integer instead of cutting off: 26 * 3 / 22 is 3.55 and gives 4.
Integer RoundedMulDiv(Integer A, Integer B, Integer C) { return ::MulDiv(A, B, C); }

// Relies on the ten digit kinds following one another from cbtNum0.
TqxCalcButtonKind Digit(Integer N) { return static_cast<TqxCalcButtonKind>(cbtNum0 + N); }

// Equals and percent are not counted, so after either of them no operation is waiting for a right
// side.
bool IsArithmetic(TqxCalcButtonKind AKind) {
    return AKind == cbtDiv || AKind == cbtMul || AKind == cbtSub || AKind == cbtAdd;
}

}  // namespace

// The finite test catches NaN, which would pass the magnitude comparison as not greater.
bool IsCalcResultOutOfRange(Extended AValue) { return !std::isfinite(AValue) || std::fabs(AValue) > kMaxCalcValue; }

TqxCustomCalculator::TqxCustomCalculator(TComponent* AOwner) : TqxControl(AOwner) {
    SetWidth(calcWidth_);
    SetHeight(calcHeight_);
    SetControlStyle(TControlStyle{csCaptureMouse, csOpaque});
    SetColor(clBtnFace);
    SetParentColor(false);
    SetTabStop(true);
    SetKeys(TqxControlKeys{ckAll, ckArrows, ckChars, ckTab});
    // Gives the buttons their kinds, captions and bounds from the starting sizes, so that painting
    // and hit tests have something to work on.
    LayoutButtons();
}

// --- Display --------------------------------------------------------------------------

String TqxCustomCalculator::DisplayText() {
    String text;
    GetDisplayText(text);
    return text;
}

// In the error state the display holds a message, which StrToFloat would reject with an exception,
// so 0 is returned without reading it. Separators are removed because the text may come from an
// editor that shows them.
Extended TqxCustomCalculator::GetDisplayValue() {
    if (entryState_ == cesError) return 0;
    String text = Trim(DisplayText());
    if (text.empty()) text = L"0";
    RemoveThousandSeparators(text);
    return StrToFloat(text);
}

void TqxCustomCalculator::SetDisplayValue(Extended Value) {
    // Uses at least two digits even when the precision is 0 or 1, the same floor as the digit
    // limit in ButtonClick.
    const String text = FloatToStrF(Value, ffGeneral, std::max<Integer>(2, precision_), 0);
    // When the text would not change, nothing is written and OnDisplayChange stays silent.
    if (text == DisplayText()) return;
    SetDisplayText(text);
    if (OnDisplayChange) OnDisplayChange(this);
}

// Acts only when a number is due to start. It puts up a 0, which the first digit replaces and a
// decimal separator extends to a fraction.
void TqxCustomCalculator::StartNumber() {
    if (entryState_ != cesNewNumber) return;
    entryState_ = cesEntering;
    SetDisplayText(L"0");
}

void TqxCustomCalculator::SetError() {
    // The state changes before the text, so a read of the value triggered by the new text gives 0
    // and does not try to convert the message.
    entryState_ = cesError;
    SetDisplayText(GetEditText(sqxCalcError));
    if (beepOnError_) MessageBeep(0);
}

// Ends an error as well, since the state is replaced. operand_ may keep its old number: with
// equals pending, ComputeOperator does not use it. The memory is left alone.
void TqxCustomCalculator::Clear() {
    entryState_ = cesNewNumber;
    SetDisplayValue(0);
    pendingOperator_ = cbtEqual;
}

// With nothing in the memory, MC and MR are grayed and do not answer the mouse.
void TqxCustomCalculator::UpdateMemoryButtons() {
    buttons_[cbtMC].Grayed = memory_ == 0;
    buttons_[cbtMR].Grayed = memory_ == 0;
    InvalidateButton(cbtMC);
    InvalidateButton(cbtMR);
}

// --- Buttons --------------------------------------------------------------------------

void TqxCustomCalculator::ComputeOperator(TqxCalcButtonKind AButton) {
    // Calculates only if a right side was entered; otherwise the operator just replaces the
    // pending one. For 12 + 5 =, the plus stores 12, the 5 sets the entering state, and equals
    // shows 17. For 12 + * 5 =, the second operator finds no new number, so the multiplication
    // wins and gives 60.
    if (entryState_ == cesEntering) {
        // Set before the calculation because SetError below may replace it with the error state,
        // which has to last.
        entryState_ = cesNewNumber;
        Extended value = GetDisplayValue();
        // Percent depends on the pending operator. 200 + 10 % takes 10 percent of 200 and gives
        // 220, while 200 * 10 % multiplies by 0.1 and gives 20. With no operator pending the
        // number stays as it is.
        if (AButton == cbtPercent) {
            if (pendingOperator_ == cbtDiv || pendingOperator_ == cbtMul)
                value = value / 100;
            else if (pendingOperator_ == cbtSub || pendingOperator_ == cbtAdd)
                value = operand_ * value / 100;
        }
        if (IsArithmetic(pendingOperator_)) {
            Extended result = 0;
            bool failed = false;
            switch (pendingOperator_) {
            case cbtDiv:
                failed = value == 0;
                if (!failed) result = operand_ / value;
                break;
            case cbtMul: result = operand_ * value; break;
            case cbtSub: result = operand_ - value; break;
            default: result = operand_ + value; break;
            }
            // A result no double holds cannot be shown or taken by the editor.
            if (failed || IsCalcResultOutOfRange(result))
                SetError();
            else
                SetDisplayValue(result);
        }
    }
    // The result becomes the left side of the next operation, so chains run from left to right
    // without precedence: 2 + 3 * 4 = gives 20.
    pendingOperator_ = AButton;
    // Read back from the display, so the calculation goes on with the digits shown, not with
    // hidden ones. After an error this is 0.
    operand_ = GetDisplayValue();
    // OnResult also fires when the calculation ended in an error.
    if ((AButton == cbtPercent || AButton == cbtEqual) && OnResult) OnResult(this);
}

void TqxCustomCalculator::ButtonClick(TqxCalcButtonKind AButton) {
    // The event comes before the key takes effect, so a handler still sees the old display.
    if (OnButtonClick) OnButtonClick(this, AButton);
    // Just CE and C lead out of an error. Other buttons show the message again, and beep if that
    // is on.
    if (entryState_ == cesError && AButton != cbtClearEntry && AButton != cbtClear) {
        SetError();
        return;
    }
    const Integer limit = std::max<Integer>(2, precision_);
    switch (AButton) {
    case cbtDecimal: {
        StartNumber();
        const String text = DisplayText();
        // A number that already has a separator is left unchanged.
        if (text.find(DecimalSeparator) == String::npos) SetDisplayText(text + DecimalSeparator);
        break;
    }
    case cbtNum0:
    case cbtNum1:
    case cbtNum2:
    case cbtNum3:
    case cbtNum4:
    case cbtNum5:
    case cbtNum6:
    case cbtNum7:
    case cbtNum8:
    case cbtNum9: {
        StartNumber();
        String text = DisplayText();
        // A lone 0 is replaced, so typing 5 gives 5 and not 05.
        if (text == L"0") text.clear();
        // A minus sign does not use up a digit's place: with a limit of 3, -12 still takes a digit
        // and -123 takes no more. A decimal separator does count towards the limit.
        const Integer signLength = text.find(L'-') != String::npos ? 1 : 0;
        if (static_cast<Integer>(text.size()) < limit + signLength) {
            text += static_cast<WideChar>(L'0' + (AButton - cbtNum0));
            SetDisplayText(text);
        } else if (beepOnError_) {
            MessageBeep(0);
        }
        break;
    }
    case cbtBack: {
        // After a finished result this starts a new number, so Back gives 0 instead of cutting
        // digits off the result.
        StartNumber();
        String text = DisplayText();
        // Removing the last digit must not leave an empty text or a lone minus, so both 5 and -5
        // become 0.
        if (text.size() == 1 || (text.size() == 2 && text[0] == L'-'))
            text = L"0";
        else if (!text.empty())
            text.pop_back();
        SetDisplayText(text);
        break;
    }
    case cbtClearEntry:
    case cbtClear: Clear(); break;
    case cbtSign: SetDisplayValue(-GetDisplayValue()); break;
    case cbtDiv:
    case cbtMul:
    case cbtSub:
    case cbtAdd:
    case cbtPercent:
    case cbtEqual: ComputeOperator(AButton); break;
    case cbtSqrt:
    case cbtRev: {
        // With an operator waiting, the root or reciprocal counts as the entered right side: 10 +
        // 9 sqrt = gives 13. Otherwise the next digit starts a new number. The state is set first
        // so that SetError can still replace it.
        entryState_ = IsArithmetic(pendingOperator_) ? cesEntering : cesNewNumber;
        const Extended value = GetDisplayValue();
        if (AButton == cbtSqrt) {
            if (value < 0)
                SetError();
            else
                SetDisplayValue(std::sqrt(value));
        } else if (value == 0) {
            // Tested ahead of the reciprocal so that the division by zero is not carried out.
            SetError();
        } else if (IsCalcResultOutOfRange(1 / value)) {
            // A number very near zero ends here: 1E-309 has the reciprocal 1E309, beyond the
            // limit.
            SetError();
        } else {
            SetDisplayValue(1 / value);
        }
        break;
    }
    case cbtMS:
        // Storing ends the entry, so the next digit starts a new number instead of extending the
        // stored one.
        entryState_ = cesNewNumber;
        memory_ = GetDisplayValue();
        UpdateMemoryButtons();
        break;
    case cbtMP: {
        entryState_ = cesNewNumber;
        // A sum no double holds would come back through MR as a text no editor takes.
        const Extended sum = memory_ + GetDisplayValue();
        if (IsCalcResultOutOfRange(sum)) {
            // The break leaves the memory as it was, so the earlier sum can still be recalled.
            SetError();
            break;
        }
        memory_ = sum;
        UpdateMemoryButtons();
        break;
    }
    case cbtMR:
        entryState_ = cesNewNumber;
        // Moves on to the entering state, so the recalled number counts as a typed right side:
        // with 3 in the memory, 5 + MR = gives 8.
        StartNumber();
        SetDisplayValue(memory_);
        break;
    case cbtMC:
        memory_ = 0;
        UpdateMemoryButtons();
        break;
    default: break;
    }
}

void TqxCustomCalculator::HidePopup(TqxPopupCloseReason AReason) {
    if (OnHidePopup) OnHidePopup(this, AReason);
}

TqxCustomLookAndFeelPainterClass TqxCustomCalculator::GetButtonPainter() {
    return TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>();
}

// --- Clipboard ------------------------------------------------------------------------

void TqxCustomCalculator::CopyToClipboard() { Clipboard()->SetAsText(DisplayText()); }

// Pastes a number and not raw text: what is shown is the converted value in the calculator's own
// format, and text that does not convert or is out of range shows 0.
void TqxCustomCalculator::PasteFromClipboard() {
    if (!Clipboard()->HasFormat(CF_TEXT)) return;
    String text = Clipboard()->AsText();
    // An empty currency string would be found at position 0 again and again, and the loop would
    // not end.
    if (!CurrencyString.empty())
        for (size_t at; (at = text.find(CurrencyString)) != String::npos;) text.erase(at, CurrencyString.size());
    Extended value = 0;
    if (TryStrToFloat(Trim(text), value) && !IsCalcResultOutOfRange(value)) {
        SetDisplayValue(value);
        // The pasted number counts as typed, so a pending operator takes it as its right side.
        entryState_ = cesEntering;
    } else {
        SetDisplayValue(0);
    }
}

// --- Layout ---------------------------------------------------------------------------

void TqxCustomCalculator::CalcMetrics(Integer AWidth, Integer AHeight) {
    // Looks for the button height whose five rows and six gaps come closest to the target, the
    // smaller of the client height and the height matching the width. For 198 by 131 the target is
    // 131: height 22 makes 128, 23 makes 133 and 24 makes 138, so 23 is taken.
    if (autoFontSize_) {
        const Integer target = std::min(RoundedMulDiv(AWidth, 131, 198), AHeight);
        Integer best = target;
        Integer height = 22;
        for (Integer b = 22;; ++b) {
            const Integer distance = std::abs(5 * b + 6 * RoundedMulDiv(b, 3, 22) - target);
            // The total grows with b, so once the distance stops shrinking no larger height can do
            // better. A target below 128 stays at 22, the smallest height the search gives.
            if (distance >= best) break;
            best = distance;
            height = b;
        }
        buttonHeight_ = height;
    } else {
        TqxScreenCanvas screen;
        buttonHeight_ = 2 * screen.FontHeight(Font());
    }
    // The remaining sizes keep fixed proportions to the height. Height 22 gives width 28, gaps of
    // 3, large buttons of 48, font size 8 and a client area of 196 by 128.
    buttonWidth_ = RoundedMulDiv(buttonHeight_, 28, 22);
    buttonHorzSpacing_ = RoundedMulDiv(buttonHeight_, 3, 22);
    buttonVertSpacing_ = buttonHorzSpacing_;
    largeButtonWidth_ = RoundedMulDiv(buttonWidth_, 17, 10);
    calcFontSize_ = RoundedMulDiv(buttonHeight_, 8, 22);
    calcHeight_ = 5 * buttonHeight_ + 6 * buttonVertSpacing_;
    // Six columns and eight gaps; the extra 4 widens the space between the memory column and the
    // grid and must match the 4 in columnLeft.
    calcWidth_ = 6 * buttonWidth_ + 8 * buttonHorzSpacing_ + 4;
    LayoutButtons();
}

// Rebuilds the whole button table from the current sizes and returns the calculator to its
// starting state. It runs on each pass through CalcMetrics, so a resize drops the memory and the
// pending operation.
void TqxCustomCalculator::LayoutButtons() {
    for (Integer i = 0; i < kCalcButtonCount; ++i) {
        TqxCalcButton& button = buttons_[i];
        button.Kind = static_cast<TqxCalcButtonKind>(i);
        button.Caption = kButtonInfo[i].caption;
        button.CaptionColor = kButtonInfo[i].color;
        button.Bounds = TRect();
        button.Down = false;
        button.Grayed = false;
    }
    // The table holds a comma in this place; the separator in force replaces it, so the key shows
    // what it types.
    buttons_[cbtDecimal].Caption = String(1, DecimalSeparator);
    const Integer bw = buttonWidth_, bh = buttonHeight_, lw = largeButtonWidth_;
    const Integer hs = buttonHorzSpacing_, vs = buttonVertSpacing_;
    // Row 0 is the top row with Back, CE and C, and rows 1 to 4 hold the memory column and the
    // grid. At height 22 and gap 3, row 1 runs from 28 to 50.
    auto rowTop = [&](Integer r) { return r * (bh + vs) + vs; };
    auto rowBottom = [&](Integer r) { return (r + 1) * (bh + vs); };
    const TqxCalcButtonKind memoryColumn[] = {cbtMC, cbtMR, cbtMS, cbtMP};
    for (Integer r = 1; r <= 4; ++r) buttons_[memoryColumn[r - 1]].Bounds = TRect(hs, rowTop(r), hs + bw, rowBottom(r));
    const TqxCalcButtonKind grid[4][5] = {{Digit(7), Digit(8), Digit(9), cbtDiv, cbtSqrt},
                                          {Digit(4), Digit(5), Digit(6), cbtMul, cbtPercent},
                                          {Digit(1), Digit(2), Digit(3), cbtSub, cbtRev},
                                          {Digit(0), cbtSign, cbtDecimal, cbtAdd, cbtEqual}};
    auto columnLeft = [&](Integer c) { return bw + 3 * hs + 4 + c * (bw + hs); };
    for (Integer r = 1; r <= 4; ++r)
        for (Integer c = 0; c < 5; ++c)
            buttons_[grid[r - 1][c]].Bounds = TRect(columnLeft(c), rowTop(r), columnLeft(c) + bw, rowBottom(r));
    // The large buttons are set from the right edge of the grid towards the left. At the sizes for
    // height 22 that edge is 193, so C covers 145 to 193, CE 94 to 142 and Back 43 to 91.
    Integer right = columnLeft(4) + bw;
    for (TqxCalcButtonKind kind : {cbtClear, cbtClearEntry, cbtBack}) {
        buttons_[kind].Bounds = TRect(right - lw, vs, right, vs + bh);
        right -= lw + vs;
    }
    memory_ = 0;
    operand_ = 0;
    pendingOperator_ = cbtEqual;
    entryState_ = cesNewNumber;
    // Comes after the memory is cleared, because the loop above has switched off graying for MC
    // and MR and the empty memory must bring it back.
    UpdateMemoryButtons();
}

// A point in the gaps between buttons gives cbtNone, which callers must not use as an index into
// buttons_.
TqxCalcButtonKind TqxCustomCalculator::GetButtonAt(Integer X, Integer Y) const {
    for (const TqxCalcButton& button : buttons_)
        if (PtInRect(button.Bounds.AsRect(), POINT{X, Y})) return button.Kind;
    return cbtNone;
}

// Takes cbtNone so that callers need not test for it, and does nothing before the window exists.
void TqxCustomCalculator::InvalidateButton(TqxCalcButtonKind AButton) {
    if (AButton != cbtNone && HandleAllocated()) InvalidateRect(buttons_[AButton].Bounds, false);
}

void TqxCustomCalculator::SetShowFocusRect(bool Value) {
    if (showFocusRect_ == Value) return;
    showFocusRect_ = Value;
    InvalidateButton(cbtEqual);
}

void TqxCustomCalculator::SetAutoFontSize(bool Value) {
    if (autoFontSize_ == Value) return;
    autoFontSize_ = Value;
    FontChanged();
}

void TqxCustomCalculator::Resize() {
    // The client area is then set to the exact size of the layout, which may call Resize again.
    // That settles: 196 by 128 leads to height 22 and so to 196 by 128 once more.
    CalcMetrics(ClientWidth(), ClientHeight());
    SetClientWidth(calcWidth_);
    SetClientHeight(calcHeight_);
    TqxControl::Resize();
}

void TqxCustomCalculator::FontChanged() {
    // A font set on the calculator ends the link to the parent's font. While the form is loading,
    // the stored setting is left as it is.
    if (!ComponentState().Contains(csLoading)) SetParentFont(false);
    TqxControl::FontChanged();
}

void TqxCustomCalculator::FocusChanged() {
    TqxControl::FocusChanged();
    // The equals button is the one whose look depends on focus.
    InvalidateButton(cbtEqual);
}

void TqxCustomCalculator::SetEnabled(bool Value) {
    TqxControl::SetEnabled(Value);
    Invalidate();
}

void TqxCustomCalculator::CreateParams(TCreateParams& Params) {
    TqxControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP | WS_CLIPCHILDREN;
    // Without this, Windows would turn the second of two quick clicks into a double-click message;
    // now it arrives as an ordinary press, so 55 can be clicked fast.
    Params.WindowClass.style &= ~CS_DBLCLKS;
    if (isPopup_)
        Params.Style &= ~WS_BORDER;
    else if (BorderStyle() == bsSingle) {
        // The thin border gives way to the sunken client edge, so that the two are not drawn
        // together.
        Params.Style &= ~WS_BORDER;
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
}

// --- Painting -------------------------------------------------------------------------

void TqxCustomCalculator::Paint() {
    if (!HandleAllocated()) return;
    TqxCanvas* canvas = QxCanvas();
    canvas->SetBrushColor(Color());
    canvas->FillRect(ClientRect());
    canvas->SetFont(Font());
    if (autoFontSize_) {
        canvas->GetFont()->SetSize(calcFontSize_);
        canvas->GetFont()->SetStyle(calcFontSize_ >= 10 ? TFontStyles{fsBold} : TFontStyles{});
    }
    const TqxCustomLookAndFeelPainterClass painter = GetButtonPainter();
    const bool focused = Focused();
    for (const TqxCalcButton& button : buttons_) {
        if (!RectVisible(canvas->GetHandle(), button.Bounds.AsRect())) continue;
        // The order of the tests sets the priority: disabled, pressed, hot, then default. A button
        // that is held while the mouse has moved off it is neither pressed nor hot and looks
        // normal.
        TqxButtonState state = qxbsNormal;
        if (button.Grayed || !Enabled())
            state = qxbsDisabled;
        else if (button.Down)
            state = qxbsPressed;
        else if (button.Kind == hotButton_ && button.Kind != trackedButton_)
            state = qxbsHot;
        else if (button.Kind == cbtEqual && focused)
            state = qxbsDefault;
        // The painter gets an empty caption and draws just the face; the text follows below
        // because each button has its own colour.
        painter.ClassOps()->DrawPushButton(canvas, button.Bounds, L"", state, true, clDefault, clDefault);
        TRect textBounds = button.Bounds;
        // The text moves with the face so that a pressed button looks pushed in as a whole.
        if (state == qxbsPressed) {
            const Integer shift = painter.ClassOps()->ButtonPressedShift();
            OffsetRect(textBounds.AsRect(), shift, shift);
        }
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->GetFont()->SetColor(button.CaptionColor);
        canvas->DrawText(button.Caption, textBounds, qxAlignHCenter | qxAlignVCenter | qxSingleLine | qxShowPrefix,
                         state != qxbsDisabled);
        // The clear brush was for the text; the next button and the focus rectangle get a solid
        // one again.
        canvas->GetBrush()->SetStyle(bsSolid);
        if (showFocusRect_ && button.Kind == cbtEqual && focused) {
            TRect focus = button.Bounds;
            InflateRect(focus.AsRect(), -3, -3);
            canvas->DrawFocusRect(focus);
        }
    }
}

// --- Mouse ----------------------------------------------------------------------------

bool TqxCustomCalculator::HotTracking() {
    return GetButtonPainter().ClassOps()->HotTracksButtons() && Enabled() && !Dragging();
}

void TqxCustomCalculator::SetButtonDown(TqxCalcButtonKind AButton, bool ADown) {
    // Does nothing when the state is unchanged, so the calls from MouseMove during a drag repaint
    // only when the pointer crosses the button's edge.
    if (AButton == cbtNone || buttons_[AButton].Down == ADown) return;
    buttons_[AButton].Down = ADown;
    InvalidateButton(AButton);
}

void TqxCustomCalculator::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // A click in the popup form does not move the focus to the calculator.
    if (!IsDesigning() && !isPopup_ && (CanFocus() || !GetParentForm(this))) SetFocus();
    const TqxCalcButtonKind kind = GetButtonAt(X, Y);
    if (Button == mbLeft && kind != cbtNone && !buttons_[kind].Grayed) {
        // With the capture set, the release arrives here even if the mouse has left the window by
        // then.
        SetCapture(Handle());
        tracking_ = true;
        trackedButton_ = kind;
        SetButtonDown(kind, true);
        // Paints the pressed look at once instead of waiting for the next paint message.
        Update();
    }
    TqxControl::MouseDown(Button, Shift, X, Y);
}

void TqxCustomCalculator::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    const TqxCalcButtonKind kind = GetButtonAt(X, Y);
    if (tracking_) {
        // Moving off the held button lifts it and moving back presses it again, so the user can
        // still call off the click by releasing elsewhere.
        SetButtonDown(trackedButton_, kind == trackedButton_);
    } else if (HotTracking() && kind != hotButton_) {
        // Grayed buttons look the same when hot, so they need no repainting.
        if (hotButton_ != cbtNone && !buttons_[hotButton_].Grayed) InvalidateButton(hotButton_);
        hotButton_ = kind;
        if (hotButton_ != cbtNone && !buttons_[hotButton_].Grayed) InvalidateButton(hotButton_);
    }
    TqxControl::MouseMove(Shift, X, Y);
}

void TqxCustomCalculator::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    const TqxCalcButtonKind tracked = trackedButton_;
    // Read before the button is lifted below, since Down tells whether the mouse was still over it
    // at the release.
    const bool wasDown = tracked != cbtNone && buttons_[tracked].Down;
    if (tracking_) {
        tracking_ = false;
        SetButtonDown(tracked, false);
        ReleaseCapture();
    }
    // The click comes after the button is up and the capture is released, so its handlers run with
    // the mouse free.
    if (Button == mbLeft && wasDown) ButtonClick(tracked);
    trackedButton_ = cbtNone;
    TqxControl::MouseUp(Button, Shift, X, Y);
}

void TqxCustomCalculator::MouseLeave(TControl* AControl) {
    TqxControl::MouseLeave(AControl);
    if (HotTracking() && hotButton_ != cbtNone) {
        InvalidateButton(hotButton_);
        hotButton_ = cbtNone;
    }
}

// --- Keyboard -------------------------------------------------------------------------

void TqxCustomCalculator::ReleaseKeyboardButton() {
    SetButtonDown(keyboardButton_, false);
    keyboardButton_ = cbtNone;
}

void TqxCustomCalculator::PressKeyboardButton(TqxCalcButtonKind AButton) {
    // Ignoring the button already held stops key repeat: holding 5 enters a single 5 until the key
    // is released.
    if (AButton == cbtNone || AButton == keyboardButton_) return;
    // In fast typing the next key can come before the last one is up, so the earlier button is
    // lifted here.
    ReleaseKeyboardButton();
    keyboardButton_ = AButton;
    SetButtonDown(AButton, true);
    Update();
    // Back is clicked by KeyPress instead, which lets it repeat; a click here as well would delete
    // two digits on the first press.
    if (AButton != cbtBack) ButtonClick(AButton);
}

// Handles the keys that produce no character for KeyPress to act on, together with the letter
// commands. C and R mean clear and reciprocal without Ctrl. With Ctrl, R recalls the memory, and C
// is left to KeyPress, which copies.
void TqxCustomCalculator::KeyDown(Word& Key, TShiftState Shift) {
    TqxControl::KeyDown(Key, Shift);
    const bool ctrl = Shift.Contains(ssCtrl);
    TqxCalcButtonKind kind = cbtNone;
    switch (Key) {
    case VK_RETURN: kind = cbtEqual; break;
    case VK_ESCAPE: kind = cbtClear; break;
    case VK_DELETE: kind = cbtClearEntry; break;
    case 'C': kind = ctrl ? cbtNone : cbtClear; break;
    case 'L': kind = ctrl ? cbtMC : cbtNone; break;
    case 'M': kind = ctrl ? cbtMS : cbtNone; break;
    case 'P': kind = ctrl ? cbtMP : cbtNone; break;
    case 'R': kind = ctrl ? cbtMR : cbtRev; break;
    case VK_F9: kind = cbtSign; break;
    default: break;
    }
    PressKeyboardButton(kind);
}

void TqxCustomCalculator::KeyPress(WideChar& Key) {
    TqxControl::KeyPress(Key);
    // The codes 22 and 3 are the characters that Ctrl+V and Ctrl+C produce.
    if (Key == 22)
        PasteFromClipboard();
    else if (Key == 3)
        CopyToClipboard();
    TqxCalcButtonKind kind = cbtNone;
    switch (Key) {
    case 8: kind = cbtBack; break;
    case L'%': kind = cbtPercent; break;
    case L'*': kind = cbtMul; break;
    case L'+': kind = cbtAdd; break;
    // Both marks stand for the decimal key whatever the locale, and ButtonClick inserts the
    // separator in force.
    case L',':
    case L'.': kind = cbtDecimal; break;
    case L'-': kind = cbtSub; break;
    case L'/': kind = cbtDiv; break;
    case L'=': kind = cbtEqual; break;
    case L'@': kind = cbtSqrt; break;
    default:
        if (Key >= L'0' && Key <= L'9') kind = Digit(Key - L'0');
        break;
    }
    PressKeyboardButton(kind);
    // While Back is held, each repeated character comes through here, so digits go on being
    // deleted although PressKeyboardButton ignores the repeat.
    if (keyboardButton_ == cbtBack) ButtonClick(cbtBack);
}

void TqxCustomCalculator::KeyUp(Word& Key, TShiftState Shift) {
    TqxControl::KeyUp(Key, Shift);
    // Lifts the button whichever key was released, which also allows the same key to be pressed
    // again.
    ReleaseKeyboardButton();
}

QV_DEFINE_CLASS(TqxCustomCalculator) { c.Publish(L"TabStop").Default(true); }
