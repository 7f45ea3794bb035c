// Buttons: push buttons (TButton), check boxes, radio buttons (native BUTTON
// windows), bit buttons (push buttons drawn with a glyph) and speed buttons
// (drawn, windowless, optionally grouped).
#pragma once

#include "framework/vcl/bitmap.h"
#include "framework/vcl/controls.h"

QV_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
QV_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
QV_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
QV_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)

// Where a button's glyph and caption go inside R: one block, the glyph on the
// Layout side of the caption, Spacing apart (none when either is missing), at
// Margin from that side or centred when Margin is -1.
void CalcButtonLayout(const TRect& R, TSize AGlyph, TSize AText, TButtonLayout ALayout, Integer AMargin,
                      Integer ASpacing, TPoint& AGlyphPos, TPoint& ATextPos);
// Image AIndex of a strip of ACount glyphs side by side (the first when the
// strip has fewer), transparent in the strip's transparent colour.
void CopyGlyphImage(TBitmap* AStrip, Integer ACount, Integer AIndex, TBitmap& AImage);

class TButtonControl : public TWinControl {
    QV_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* AOwner);

    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void CNCtlColor(TMessage& Message);
    // Clicks raised while the control changes its own state are not the user's.
    bool ClicksDisabled() const { return clicksDisabled_; }
    void SetClicksDisabled(bool Value) { clicksDisabled_ = Value; }

private:
    bool wordWrap_ = false;
    bool clicksDisabled_ = false;
};

// A push button. Default buttons take Enter, Cancel buttons Escape; a
// ModalResult closes the modal form the button is on.
class TButton : public TButtonControl {
    QV_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* AOwner);

    bool Default() const { return default_; }
    void SetDefault(bool Value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool Value) { cancel_ = Value; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    void Click() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void CMDialogKey(TWMKey& Message) override;
    void CMDialogChar(TWMKey& Message) override;
    // Shows whether the button takes Enter now. Every change of that (window
    // creation, focus changes, Default) comes here; the native button changes
    // between BS_PUSHBUTTON and BS_DEFPUSHBUTTON. A descendant that draws the
    // button itself (BS_OWNERDRAW from its CreateParams) overrides this to keep
    // its style and repaint instead.
    virtual void SetButtonStyle(bool ADefault);
    // Takes Enter now: focused, or the default while no button is.
    bool Active() const { return active_; }

private:
    bool default_ = false;
    bool cancel_ = false;
    bool active_ = false;  // takes Enter now: focused, or the default while no button is
    TModalResult modalResult_ = mrNone;
};

// A push button drawn by itself with a glyph beside its caption. Kind gives
// the caption, modal result, Default and Cancel of the standard buttons.
class TBitBtn : public TButton {
    QV_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;

    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* Value) { glyph_->Assign(Value); }
    // Glyph holds this many images side by side: up, disabled, down.
    Integer NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(Integer Value);
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind Value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout Value);
    Integer Margin() const { return margin_; }
    void SetMargin(Integer Value);
    Integer Spacing() const { return spacing_; }
    void SetSpacing(Integer Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    void SetButtonStyle(bool ADefault) override;

private:
    void GlyphChanged(TObject* Sender);
    void DrawItem(const DRAWITEMSTRUCT& AItem);

    std::unique_ptr<TBitmap> glyph_;
    Integer numGlyphs_ = 1;
    TBitBtnKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
    Integer margin_ = -1;
    Integer spacing_ = 4;
    bool isDefault_ = false;  // drawn with the default frame
};

class TCustomCheckBox : public TButtonControl {
    QV_CLASS(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(TComponent* AOwner);

    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState Value);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool Value) { allowGrayed_ = Value; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void CMDialogChar(TWMKey& Message) override;
    // The next state of a click: unchecked, checked, then grayed when allowed.
    virtual void Toggle();

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
    QV_CLASS(TCheckBox, TCustomCheckBox)
public:
    explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

// A radio button: checking one clears the radio buttons beside it (same parent).
class TRadioButton : public TButtonControl {
    QV_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* AOwner);

    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void CMDialogChar(TWMKey& Message) override;

private:
    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
};

// A windowless button with a glyph; buttons of one GroupIndex (not 0) stay
// down one at a time.
class TSpeedButton : public TGraphicControl {
    QV_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    Integer GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(Integer Value);
    bool Down() const { return down_; }
    void SetDown(bool Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* Value);
    // Glyph holds this many images side by side: up, disabled, down, exclusive.
    Integer NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(Integer Value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout Value);
    Integer Margin() const { return margin_; }
    void SetMargin(Integer Value);
    Integer Spacing() const { return spacing_; }
    void SetSpacing(Integer Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    // Whether the mouse is over a flat button (it shows raised then).
    bool MouseInControl() const { return mouseInControl_; }
    TButtonState State() const { return state_; }

    void Click() override;

protected:
    void Paint() override;
    void Loaded() override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    void UpdateExclusive();
    void GlyphChanged(TObject* Sender);

    std::unique_ptr<TBitmap> glyph_;
    bool allowAllUp_ = false;
    Integer groupIndex_ = 0;
    bool down_ = false;
    bool flat_ = false;
    bool dragging_ = false;
    bool mouseInControl_ = false;
    bool transparent_ = true;
    Integer numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    Integer margin_ = -1;
    Integer spacing_ = 4;
    TButtonState state_ = bsUp;
};
