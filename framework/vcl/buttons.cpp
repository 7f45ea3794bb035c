// Push buttons, check boxes, radio buttons and speed buttons.
#include "framework/vcl/buttons.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/native_control.h"

QV_DEFINE_CLASS(TButtonControl) {}

QV_DEFINE_CLASS(TButton) {
    c.Publish({L"Action", L"Align", L"Anchors", L"BiDiMode"});
    c.Property(L"Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    c.Property(L"Caption", &TButton::Caption, &TButton::SetCaption);
    c.Publish(L"Constraints");
    c.Property(L"Default", &TButton::Default, &TButton::SetDefault).Default(false);
    c.Publish({L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Font"});
    c.Property(L"ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
    c.Publish({L"ParentBiDiMode", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Property(L"WordWrap", &TButton::WordWrap, &TButton::SetWordWrap).Default(false);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter"});
    c.Publish({L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove"});
    c.Publish({L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TCustomCheckBox) {}

QV_DEFINE_CLASS(TCheckBox) {
    c.Publish({L"Action", L"Align"});
    c.Property(L"Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment).Default(taRightJustify);
    c.Property(L"AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"Caption", &TCheckBox::Caption, &TCheckBox::SetCaption);
    // Not stored, because State is published as well and can also hold the grayed value.
    c.Property(L"Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Stored(false);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont", L"ParentShowHint"});
    c.Publish(L"PopupMenu");
    c.Publish(L"ShowHint");
    c.Property(L"State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Property(L"WordWrap", &TCheckBox::WordWrap, &TCheckBox::SetWordWrap).Default(false);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter"});
    c.Publish({L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove"});
    c.Publish({L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TRadioButton) {
    c.Publish({L"Action", L"Align"});
    c.Property(L"Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"Caption", &TRadioButton::Caption, &TRadioButton::SetCaption);
    c.Property(L"Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont", L"ParentShowHint"});
    c.Publish(L"PopupMenu");
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Property(L"WordWrap", &TRadioButton::WordWrap, &TRadioButton::SetWordWrap).Default(false);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TSpeedButton) {
    c.Publish({L"Action", L"Align"});
    c.Property(L"AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
    c.Publish({L"Anchors", L"BiDiMode", L"Constraints"});
    // Listed before Down because SetDown turns true into false while the group index is 0.
    c.Property(L"GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    c.Property(L"Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
    c.Property(L"Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
    c.Publish(L"Enabled");
    c.Property(L"Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
    c.Publish(L"Font");
    c.Property(L"Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    c.Property(L"Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    c.Property(L"Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
    // Has to be set after Glyph: a change of the glyph may work out a count of its own and
    // overwrite this one.
    c.Property(L"NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
    c.Publish({L"ParentFont", L"ParentShowHint", L"ParentBiDiMode", L"PopupMenu", L"ShowHint"});
    c.Property(L"Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
    c.Property(L"Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(true);
    c.Publish(L"Visible");
    c.Publish({L"OnClick", L"OnDblClick", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
}

// --- Glyph layout ------------------------------------------------------------

void CalcButtonLayout(const TRect& R, TSize AGlyph, TSize AText, TButtonLayout ALayout, Integer AMargin,
                      Integer ASpacing, TPoint& AGlyphPos, TPoint& ATextPos) {
    const bool horizontal = ALayout == blGlyphLeft || ALayout == blGlyphRight;
    // Spacing separates two things, so it counts only when both glyph and text have a width.
    const Integer space = (AGlyph.cx > 0 && AText.cx > 0) ? ASpacing : 0;
    const Integer total = horizontal ? AGlyph.cx + space + AText.cx : AGlyph.cy + space + AText.cy;
    const Integer extent = horizontal ? R.Width() : R.Height();
    // A margin of 0 or more is the distance from the edge on the glyph's side; a negative one
    // centres the pair. Glyph 16, spacing 4 and text 40 make 60, so a width of 100 leaves a start
    // of 20.
    const Integer start = AMargin >= 0 ? AMargin : (extent - total) / 2;
    switch (ALayout) {
    case blGlyphLeft:
        // With those numbers the glyph stands at 20 and the text at 20 + 16 + 4 = 40. Across the
        // layout direction, glyph and text are centred separately.
        AGlyphPos = Point(R.Left + start, R.Top + (R.Height() - AGlyph.cy) / 2);
        ATextPos = Point(AGlyphPos.X + AGlyph.cx + space, R.Top + (R.Height() - AText.cy) / 2);
        break;
    case blGlyphRight:
        // Measured back from the right edge: the text starts at 100 - 20 - 16 - 4 - 40 = 20 and
        // the glyph at 64, so it ends 20 short of the edge.
        ATextPos = Point(R.Right - start - AGlyph.cx - space - AText.cx, R.Top + (R.Height() - AText.cy) / 2);
        AGlyphPos = Point(ATextPos.X + AText.cx + space, R.Top + (R.Height() - AGlyph.cy) / 2);
        break;
    case blGlyphTop:
        // As for the glyph on the left, with heights in place of widths: start counts from the top
        // edge.
        AGlyphPos = Point(R.Left + (R.Width() - AGlyph.cx) / 2, R.Top + start);
        ATextPos = Point(R.Left + (R.Width() - AText.cx) / 2, AGlyphPos.Y + AGlyph.cy + space);
        break;
    case blGlyphBottom:
        // Start counts from the bottom edge here, so the text's top is found first and the glyph
        // follows below it.
        ATextPos = Point(R.Left + (R.Width() - AText.cx) / 2, R.Bottom - start - AGlyph.cy - space - AText.cy);
        AGlyphPos = Point(R.Left + (R.Width() - AGlyph.cx) / 2, ATextPos.Y + AText.cy + space);
        break;
    }
}

void CopyGlyphImage(TBitmap* AStrip, Integer ACount, Integer AIndex, TBitmap& AImage) {
    ACount = std::max<Integer>(ACount, 1);
    // A strip without an image for the wanted state shows its first one.
    if (AIndex >= ACount) AIndex = 0;
    // In a strip of 64 x 16 with four images each is 16 wide, and index 2 is cut from x = 32 to
    // 48.
    const Integer w = AStrip->Width() / ACount, h = AStrip->Height();
    AImage.SetSize(w, h);
    AImage.Canvas()->CopyRect(Rect(0, 0, w, h), AStrip->Canvas(), Bounds(AIndex * w, 0, w, h));
    AImage.SetTransparent(true);
    // Taken from the whole strip, so that all images leave out the same colour, not each the one
    // in its own bottom-left corner.
    AImage.SetTransparentColor(AStrip->TransparentColor());
}

// --- TButtonControl ----------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    // The native button raises the clicks (BN_CLICKED), not the mouse layer.
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks};
    SetTabStop(true);
}

void TButtonControl::SetWordWrap(bool Value) {
    if (wordWrap_ == Value) return;
    wordWrap_ = Value;
    // BS_MULTILINE is applied in CreateParams, so a change needs a new window.
    RecreateWnd();
}

void TButtonControl::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"BUTTON");
    // The style bits are added after the base class and CreateSubClass have filled in Params.
    if (wordWrap_) Params.Style |= BS_MULTILINE;
}

// Answers the native button's request for colours. The brush in Result paints the background, and
// the same colour is set behind the text so that the two match.
void TButtonControl::CNCtlColor(TMessage& Message) {
    auto dc = reinterpret_cast<HDC>(Message.WParam);
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    SetBkColor(dc, ColorToRGB(Brush()->Color()));
    Message.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
}

void TButtonControl::Dispatch(TMessage& Message) {
    // Both messages are answered here in full and do not reach the base class.
    if (Message.Msg == CN_CTLCOLORBTN || Message.Msg == CN_CTLCOLORSTATIC) {
        CNCtlColor(Message);
        return;
    }
    TWinControl::Dispatch(Message);
}

// --- TButton -----------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

void TButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    // Uses active_, not default_: while another button has the focus, the default button is not
    // the one that takes Enter.
    Params.Style |= active_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::CreateWnd() {
    TButtonControl::CreateWnd();
    // CreateParams has used the active_ of before, so the state is set back to the default and the
    // style brought into line with it.
    active_ = default_;
    SetButtonStyle(active_);
}

void TButton::SetButtonStyle(bool ADefault) {
    if (!HandleAllocated()) return;
    // The low four bits of the style hold the button's type. Comparing them first saves a message
    // and a redraw when nothing changes.
    const LONG style = GetWindowLongW(WindowHandle(), GWL_STYLE) & 0x0F;
    const LONG wanted = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (style != wanted) SendMessageW(WindowHandle(), BM_SETSTYLE, wanted, TRUE);
}

void TButton::SetDefault(bool Value) {
    if (default_ == Value) return;
    default_ = Value;
    // Without a window the stored value is enough, as CreateWnd reads it.
    if (!HandleAllocated()) return;
    // The default follows unless another button has the focus.
    TCustomForm* form = GetParentForm(this);
    TWinControl* active = form ? form->ActiveControl() : nullptr;
    // When the active control is a TButton, this one included, active_ stays as it is; the next
    // CM_FOCUSCHANGED settles it.
    if (!dynamic_cast<TButton*>(active)) {
        active_ = Value;
        SetButtonStyle(Value);
    }
}

void TButton::Click() {
    // The form gets the modal result before the click event runs, so a handler can still replace
    // it.
    if (modalResult_ != mrNone) {
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    }
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        if (Crack<TWMCommand>(Message).NotifyCode == BN_CLICKED) Click();
        return;
    case CM_FOCUSCHANGED: {
        // The focused button takes Enter; with none focused the default does.
        auto* focused = dynamic_cast<TButton*>(Crack<TCMFocusChanged>(Message).Sender);
        // When the focus moves to a second button, that one becomes active and the default gives
        // up its frame; when it moves on to an edit field, the default is active again.
        active_ = focused ? focused == this : default_;
        SetButtonStyle(active_);
        TButtonControl::Dispatch(Message);
        return;
    }
    case WM_GETDLGCODE:
        // The dialog keys come through CM_DIALOGKEY, not as the button's own keys.
        Message.Result = active_ ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON;
        return;
    default: TButtonControl::Dispatch(Message);
    }
}

void TButton::CMDialogKey(TWMKey& Message) {
    // Enter belongs to the active button and Escape to the cancel button, both without Shift, Ctrl
    // or Alt. If the button cannot take the focus, the key goes on to the base class.
    if (((Message.CharCode == VK_RETURN && active_) || (Message.CharCode == VK_ESCAPE && cancel_)) &&
        KeyDataToShiftState(Message.KeyData).Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogKey(Message);
}

void TButton::CMDialogChar(TWMKey& Message) {
    // The accelerator clicks at once and leaves the focus where it is, unlike that of a check box
    // or radio button.
    if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogChar(Message);
}

// --- TBitBtn -----------------------------------------------------------------

namespace {

// The table below is indexed directly by the kind, so a new kind needs its entry at the same
// position.
struct TBitBtnKindInfo {
    const wchar_t* Caption;
    TModalResult Result;
};

// Caption and modal result of each kind, in the order of TBitBtnKind.
constexpr TBitBtnKindInfo kBitBtnKinds[] = {
    {L"", mrNone},        {L"OK", mrOk},          {L"Cancel", mrCancel}, {L"&Help", mrNone},
    {L"&Yes", mrYes},     {L"&No", mrNo},         {L"&Close", mrNone},   {L"Abort", mrAbort},
    {L"&Retry", mrRetry}, {L"&Ignore", mrIgnore}, {L"&All", mrAll},
};

}  // namespace

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner), glyph_(std::make_unique<TBitmap>()) {
    // Lets a change made inside the glyph, not just a new glyph, update the count and repaint.
    glyph_->OnChange = TNotifyEvent(this, &TBitBtn::GlyphChanged);
}

// Cuts the link first, so that no notice from the glyph can reach a button that is being
// destroyed.
TBitBtn::~TBitBtn() { glyph_->OnChange = nullptr; }

void TBitBtn::GlyphChanged(TObject*) {
    // A strip of square images tells its count.
    const Integer w = glyph_->Width(), h = glyph_->Height();
    // 32 x 16 gives two images. 80 x 16 would give five and 24 x 16 does not divide evenly, so
    // both leave the count as it was.
    if (h > 0 && w % h == 0 && w / h >= 1 && w / h <= 4) numGlyphs_ = w / h;
    Invalidate();
}

void TBitBtn::SetNumGlyphs(Integer Value) {
    // Values out of range are moved to the nearest end: 0 becomes 1 and 9 becomes 4.
    Value = std::clamp<Integer>(Value, 1, 4);
    if (numGlyphs_ == Value) return;
    numGlyphs_ = Value;
    Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind Value) {
    if (kind_ == Value) return;
    kind_ = Value;
    // Going back to bkCustom keeps the caption, result and flags that the previous kind has set.
    if (Value == bkCustom) return;
    const TBitBtnKindInfo& info = kBitBtnKinds[Value];
    SetCaption(info.Caption);
    SetModalResult(info.Result);
    // Both flags are written for every kind but bkCustom, so bkHelp, for example, also clears a
    // Default set by hand.
    SetDefault(Value == bkOK || Value == bkYes);
    SetCancel(Value == bkCancel || Value == bkNo);
}

void TBitBtn::SetLayout(TButtonLayout Value) {
    if (layout_ == Value) return;
    layout_ = Value;
    Invalidate();
}

void TBitBtn::SetMargin(Integer Value) {
    // Anything below -1 becomes -1, which means centred.
    Value = std::max<Integer>(Value, -1);
    if (margin_ == Value) return;
    margin_ = Value;
    Invalidate();
}

void TBitBtn::SetSpacing(Integer Value) {
    if (spacing_ == Value) return;
    spacing_ = Value;
    Invalidate();
}

void TBitBtn::CreateParams(TCreateParams& Params) {
    TButton::CreateParams(Params);
    // The type is a number in the low four bits, not a set of flags, so the push button type from
    // TButton is cleared before the owner-drawn one goes in.
    Params.Style = (Params.Style & ~0x0FUL) | BS_OWNERDRAW;
}

void TBitBtn::SetButtonStyle(bool ADefault) {
    // The window stays owner-drawn; the default frame is drawn here.
    if (isDefault_ == ADefault) return;
    isDefault_ = ADefault;
    Invalidate();
}

void TBitBtn::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_DRAWITEM) {
        // LParam points to the system's description of the item: context, rectangle and state.
        DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam));
        Message.Result = 1;
        return;
    }
    // An owner-drawn button takes no press from a double click; as a push
    // button's, it counts as a second press.
    if (Message.Msg == WM_LBUTTONDBLCLK) Message.Msg = WM_LBUTTONDOWN;
    TButton::Dispatch(Message);
}

// Draws from the back to the front: outer frame, button face, glyph, caption and last the focus
// rectangle. Pressed, disabled and focused come from the item's state, not from fields of the
// button.
void TBitBtn::DrawItem(const DRAWITEMSTRUCT& AItem) {
    TCanvas canvas;
    TCanvasContextScope scope(canvas, AItem.hDC);
    TRect r(AItem.rcItem.left, AItem.rcItem.top, AItem.rcItem.right, AItem.rcItem.bottom);
    const bool pressed = (AItem.itemState & ODS_SELECTED) != 0;
    const bool enabled = (AItem.itemState & ODS_DISABLED) == 0;
    // Both a default and a focused button get the extra frame, and the face shrinks by one pixel a
    // side to make room for it.
    if (isDefault_ || (AItem.itemState & ODS_FOCUS) != 0) {
        canvas.Brush()->SetColor(clWindowFrame);
        canvas.FrameRect(r);
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    TRect face = r;
    DrawFrameControl(AItem.hDC, face.AsRect(), DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    // The two pixels leave the edges of the face free.
    TRect inner = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
    // Moves the content one pixel right and down without changing its size, so that it seems to
    // sink with the face.
    if (pressed) inner = Rect(inner.Left + 1, inner.Top + 1, inner.Right + 1, inner.Bottom + 1);

    Integer gw = 0, gh = 0;
    if (!glyph_->Empty()) {
        // The layout needs the width of one image: a strip of 32 with two images counts as 16.
        gw = glyph_->Width() / numGlyphs_;
        gh = glyph_->Height();
    }
    canvas.SetFont(Font());
    const String caption = Caption();
    TRect textSize = Rect(0, 0, inner.Width(), 0);
    // DT_CALCRECT only measures and draws nothing; the size goes into the layout below.
    if (!caption.empty()) DrawTextW(AItem.hDC, caption.c_str(), -1, textSize.AsRect(), DT_CALCRECT | DT_SINGLELINE);
    TPoint glyphPos, textPos;
    CalcButtonLayout(inner, TSize{gw, gh}, TSize{textSize.Width(), textSize.Height()}, layout_, margin_, spacing_,
                     glyphPos, textPos);
    if (gw > 0) {
        TBitmap part;
        // Image 1 is for disabled, 2 for pressed and 0 for the rest. With a strip of two, pressed
        // falls back to image 0.
        CopyGlyphImage(glyph_.get(), numGlyphs_, !enabled ? 1 : (pressed ? 2 : 0), part);
        canvas.Draw(glyphPos.X, glyphPos.Y, &part);
    }
    if (!caption.empty()) {
        // Without this the text would be drawn on boxes of the background colour.
        SetBkMode(AItem.hDC, TRANSPARENT);
        SetTextColor(AItem.hDC, ColorToRGB(enabled ? Font()->Color() : clGrayText));
        TRect tr = Bounds(textPos.X, textPos.Y, textSize.Width(), textSize.Height());
        DrawTextW(AItem.hDC, caption.c_str(), -1, tr.AsRect(), DT_SINGLELINE);
    }
    if ((AItem.itemState & ODS_FOCUS) != 0) {
        TRect focus = Rect(r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3);
        DrawFocusRect(AItem.hDC, focus.AsRect());
    }
}

QV_DEFINE_CLASS(TBitBtn) {
    // Glyph comes before NumGlyphs because GlyphChanged may replace the count when the picture
    // arrives.
    c.Property(L"Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
    c.Property(L"Kind", &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
    c.Property(L"Layout", &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
    c.Property(L"Margin", &TBitBtn::Margin, &TBitBtn::SetMargin).Default(-1);
    c.Property(L"NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs).Default(1);
    c.Property(L"Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
}

// --- TCustomCheckBox ---------------------------------------------------------

namespace {

// The box sits on the caption's far side: right of a left-justified caption,
// mirrored when the control lays itself out right to left.
DWORD BoxSideStyle(const TControl* control, TAlignment alignment) {
    const bool mirrored = control->BiDiMode() == bdRightToLeft;
    // Either condition alone puts the box on the right, and both together cancel out: a
    // left-justified caption in a right-to-left control has its box on the left again.
    return (alignment == taLeftJustify) != mirrored ? BS_LEFTTEXT : 0;
}

}  // namespace

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 97, 17); }

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    // The control keeps the state itself: the window only shows it.
    Params.Style |= BS_3STATE | BoxSideStyle(this, alignment_);
}

void TCustomCheckBox::CreateWnd() {
    TButtonControl::CreateWnd();
    // A new window starts unchecked, so the state is sent again after each creation, those of
    // RecreateWnd included.
    SendMessageW(WindowHandle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    // The side of the box is a window style set in CreateParams.
    RecreateWnd();
}

// The one place where the state changes, for mouse, keyboard and program alike. The field and the
// window are up to date before Click runs, so a handler sees the new state.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (state_ == Value) return;
    state_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), BM_SETCHECK, static_cast<WPARAM>(state_), 0);
    // A change made by the program raises a click too, unless clicks are disabled or the component
    // is being loaded.
    if (!ClicksDisabled() && !ComponentState().Contains(csLoading)) Click();
}

// With grayed allowed the order is unchecked, checked, grayed, unchecked. From grayed it goes on
// to unchecked even if AllowGrayed has been switched off since.
void TCustomCheckBox::Toggle() {
    switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(allowGrayed_ ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
    }
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_COMMAND) {
        const Word code = Crack<TWMCommand>(Message).NotifyCode;
        // The second press of a double click arrives under its own code; counting it keeps fast
        // clicking from losing every other change.
        if (code == BN_CLICKED || code == BN_DOUBLECLICKED) Toggle();
        return;
    }
    TButtonControl::Dispatch(Message);
    // The box changes sides with the layout.
    if (Message.Msg == CM_BIDIMODECHANGED) RecreateWnd();
}

void TCustomCheckBox::CMDialogChar(TWMKey& Message) {
    if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
        SetFocus();
        // The focus may be refused, for instance when the control losing it takes it back; then
        // the state stays as it is, though the key still counts as handled.
        if (Focused()) Toggle();
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogChar(Message);
}

// --- TRadioButton ------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    SetBounds(0, 0, 113, 17);
    // Off until the button is checked; SetChecked moves the tab stop along with the mark.
    SetTabStop(false);
}

void TRadioButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    // With this type the system does not check the button by itself; SetChecked does that and
    // clears the others.
    Params.Style |= BS_RADIOBUTTON | BoxSideStyle(this, alignment_);
}

void TRadioButton::CreateWnd() {
    TButtonControl::CreateWnd();
    SendMessageW(WindowHandle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    RecreateWnd();
}

// Marks this button first and then clears its siblings, each through this same method. Those calls
// leave at the test for false, so they neither go on to further siblings nor raise a click.
void TRadioButton::SetChecked(bool Value) {
    if (checked_ == Value) return;
    checked_ = Value;
    // In a group only the checked button is a tab stop.
    SetTabStop(Value);
    if (HandleAllocated()) SendMessageW(WindowHandle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
    if (!Value) return;
    if (TWinControl* parent = Parent()) {
        // The group is all radio buttons directly on the same parent; a second group needs a
        // parent of its own.
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i)); sibling && sibling != this)
                sibling->SetChecked(false);
    }
    // Comes last, so a handler finds exactly this button of the group checked.
    if (!ClicksDisabled() && !ComponentState().Contains(csLoading)) Click();
}

void TRadioButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_COMMAND) {
        const Word code = Crack<TWMCommand>(Message).NotifyCode;
        // A click on the button already checked changes nothing and raises no Click.
        if (code == BN_CLICKED) SetChecked(true);
        if (code == BN_DOUBLECLICKED) DblClick();
        return;
    }
    if (Message.Msg == WM_SETFOCUS) {
        // Moving into a group with the arrow keys checks the button reached.
        TButtonControl::Dispatch(Message);
        // GetKeyState is negative while the mouse button is held. Focus that comes from a press is
        // left alone here, and BN_CLICKED does the checking if the press is completed.
        if (!checked_ && GetKeyState(VK_LBUTTON) >= 0 && Focused()) SetChecked(true);
        return;
    }
    TButtonControl::Dispatch(Message);
    if (Message.Msg == CM_BIDIMODECHANGED) RecreateWnd();
}

void TRadioButton::CMDialogChar(TWMKey& Message) {
    if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
        SetFocus();
        // Taking the focus may already have checked the button through WM_SETFOCUS; SetChecked
        // then does nothing, so Click is raised once.
        if (Focused()) SetChecked(true);
        Message.Result = 1;
        return;
    }
    TButtonControl::CMDialogChar(Message);
}

// --- TSpeedButton ------------------------------------------------------------

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    glyph_->OnChange = TNotifyEvent(this, &TSpeedButton::GlyphChanged);
    // Capture keeps mouse moves coming when the pointer leaves the button during a press, which
    // MouseMove and MouseUp count on.
    controlStyle_ = TControlStyle{csCaptureMouse, csDoubleClicks};
    SetBounds(0, 0, 23, 22);
}

TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::GlyphChanged(TObject*) {
    // A strip of square images tells its count.
    const Integer w = glyph_->Width(), h = glyph_->Height();
    // The rule is that of TBitBtn: 64 x 16 gives four images, while a shape that does not come to
    // one to four squares leaves the count alone.
    if (h > 0 && w % h == 0 && w / h >= 1 && w / h <= 4) numGlyphs_ = w / h;
    Invalidate();
}

// Copies the picture into the button's own bitmap, which stays the same object with its OnChange
// link; a null value empties it.
void TSpeedButton::SetGlyph(TBitmap* Value) { glyph_->Assign(Value); }

void TSpeedButton::SetNumGlyphs(Integer Value) {
    Value = std::clamp<Integer>(Value, 1, 4);
    if (numGlyphs_ == Value) return;
    numGlyphs_ = Value;
    Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    if (allowAllUp_ == Value) return;
    allowAllUp_ = Value;
    // Hands the new setting on to the other buttons of the group, so they agree on it.
    UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(Integer Value) {
    if (groupIndex_ == Value) return;
    groupIndex_ = Value;
    // A button that is down when it joins a group releases the one that was down there.
    UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
    // Outside a group a button cannot stay down.
    if (groupIndex_ == 0) Value = false;
    if (down_ == Value) return;
    // The last down button of a group stays down unless AllowAllUp.
    if (down_ && !allowAllUp_) return;
    down_ = Value;
    state_ = Value ? bsExclusive : bsUp;
    Invalidate();
    // Only going down affects the others; a button that comes up leaves them as they are.
    if (Value) UpdateExclusive();
}

void TSpeedButton::SetFlat(bool Value) {
    if (flat_ == Value) return;
    flat_ = Value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (layout_ == Value) return;
    layout_ = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(Integer Value) {
    // Values below -1 are ignored and the old margin stays, where TBitBtn would take them as -1.
    if (margin_ == Value || Value < -1) return;
    margin_ = Value;
    Invalidate();
}

void TSpeedButton::SetSpacing(Integer Value) {
    if (spacing_ == Value) return;
    spacing_ = Value;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
    if (transparent_ == Value) return;
    transparent_ = Value;
    if (Value)
        controlStyle_ -= csOpaque;
    else
        controlStyle_ += csOpaque;
    Invalidate();
}

void TSpeedButton::Loaded() {
    TGraphicControl::Loaded();
    // UpdateExclusive does nothing while the component is loading, so a button loaded as down
    // settles its group here.
    if (down_) UpdateExclusive();
}

// Tells the other buttons of the group on the same parent about this one.
void TSpeedButton::UpdateExclusive() {
    if (groupIndex_ == 0 || !Parent() || ComponentState().Contains(csLoading)) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        if (!other || other == this || other->groupIndex_ != groupIndex_) continue;
        // Written straight to the fields, because SetDown would refuse to release the last down
        // button of a group without AllowAllUp.
        if (down_ && other->down_) {
            other->down_ = false;
            other->state_ = bsUp;
            other->Invalidate();
        }
        // Copied even when neither button is down, as the whole group shares one setting.
        other->allowAllUp_ = allowAllUp_;
    }
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        if (Message.LParam == 0 && Enabled()) {
            mouseInControl_ = true;
            // Only a flat button changes its look under the mouse, so the others need no repaint.
            if (flat_) Invalidate();
        }
        break;
    case CM_MOUSELEAVE:
        if (Message.LParam == 0) {
            mouseInControl_ = false;
            if (flat_) Invalidate();
        }
        break;
    case CM_ENABLEDCHANGED:
        // A button that is disabled under the mouse would otherwise show its hover edge when
        // enabled again.
        if (!Enabled()) mouseInControl_ = false;
        break;
    case CM_DIALOGCHAR: {
        auto& key = Crack<TWMKey>(Message);
        if (IsAccel(key.CharCode, text_) && Enabled() && Visible() && Parent() && Parent()->Showing()) {
            Click();
            Message.Result = 1;
        }
        return;
    }
    default: break;
    }
    TGraphicControl::Dispatch(Message);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    // A button already down looks pressed as it is and keeps its state; the drag starts in either
    // case.
    if (!down_) {
        state_ = bsDown;
        Invalidate();
    }
    dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!dragging_) return;
    const bool inside = X >= 0 && X < Width() && Y >= 0 && Y < Height();
    // Dragging off the button shows what a release there would leave: exclusive for a down button,
    // up for the others. Coming back inside shows it pressed again.
    TButtonState wanted = inside ? bsDown : (down_ ? bsExclusive : bsUp);
    if (!inside && !down_) wanted = bsUp;
    if (wanted != state_) {
        state_ = wanted;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // A release counts only after a left press that began on this button.
    if (!dragging_ || Button != mbLeft) return;
    dragging_ = false;
    const bool inside = X >= 0 && X < Width() && Y >= 0 && Y < Height();
    if (groupIndex_ == 0) {
        // The button goes up before Click, so a handler that takes long or opens a window does not
        // leave it pressed.
        state_ = bsUp;
        Invalidate();
        if (inside) Click();
        return;
    }
    if (inside) {
        SetDown(!down_);
        // Read back from down_, since SetDown may have refused. For the only down button of a
        // group without AllowAllUp, down_ stays true and the look returns to exclusive; Click is
        // raised all the same.
        state_ = down_ ? bsExclusive : bsUp;
        Invalidate();
        Click();
    } else {
        // Released outside: nothing is toggled and no click raised, and the look goes back to what
        // down_ says.
        state_ = down_ ? bsExclusive : bsUp;
        Invalidate();
    }
}

// Also brings state_ into line with Enabled. When the button is enabled again, the look is worked
// out from down_, so a group's down button comes back as exclusive.
void TSpeedButton::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (!Enabled())
        state_ = bsDisabled;
    else if (state_ == bsDisabled)
        state_ = down_ ? bsExclusive : bsUp;
    const bool pressed = state_ == bsDown || state_ == bsExclusive;
    // Only a button both flat and transparent skips the fill and lets what lies behind show
    // through.
    if (!transparent_ || !flat_) {
        canvas->Brush()->SetColor(state_ == bsExclusive ? clBtnHighlight : Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(r);
    }
    if (flat_) {
        // A flat button has an edge only while pressed or under the mouse, and otherwise shows
        // just glyph and caption.
        if (pressed || (mouseInControl_ && state_ != bsDisabled))
            DrawEdge(canvas->Handle(), r.AsRect(), pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    } else {
        DrawEdge(canvas->Handle(), r.AsRect(), pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    TRect inner = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
    // Shifts the content one pixel right and down, as TBitBtn does.
    if (pressed) {
        inner.Left += 1;
        inner.Top += 1;
        inner.Right += 1;
        inner.Bottom += 1;
    }
    // Glyph and caption laid out as Layout, Margin and Spacing say.
    Integer gw = 0, gh = 0;
    if (!glyph_->Empty()) {
        gw = glyph_->Width() / numGlyphs_;
        gh = glyph_->Height();
    }
    // The font is set before the caption is measured, so that the size fits the text drawn later.
    canvas->SetFont(Font());
    const String caption = Caption();
    TRect textSize = Rect(0, 0, inner.Width(), 0);
    if (!caption.empty())
        DrawTextW(canvas->Handle(), caption.c_str(), -1, textSize.AsRect(), DT_CALCRECT | DT_SINGLELINE);
    TPoint glyphPos, textPos;
    CalcButtonLayout(inner, TSize{gw, gh}, TSize{textSize.Width(), textSize.Height()}, layout_, margin_, spacing_,
                     glyphPos, textPos);
    if (gw > 0) {
        // Image n of the strip for the state, the first when the strip lacks it.
        Integer index = 0;
        // In a strip of two, bsDown asks for image 2 and bsExclusive for image 3; CopyGlyphImage
        // then takes image 0 for both.
        if (state_ == bsDisabled) index = 1;
        if (state_ == bsDown) index = 2;
        if (state_ == bsExclusive) index = 3;
        TBitmap part;
        CopyGlyphImage(glyph_.get(), numGlyphs_, index, part);
        canvas->Draw(glyphPos.X, glyphPos.Y, &part);
    }
    if (!caption.empty()) {
        // A clear brush keeps the caption from painting over the glyph or the face; the style is
        // set back to solid after the text.
        canvas->Brush()->SetStyle(bsClear);
        HDC dc = canvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        // Set on the context itself, so the grey of a disabled caption does not alter the button's
        // Font.
        SetTextColor(dc, ColorToRGB(state_ == bsDisabled ? clGrayText : Font()->Color()));
        TRect tr = Bounds(textPos.X, textPos.Y, textSize.Width(), textSize.Height());
        DrawTextW(dc, caption.c_str(), -1, tr.AsRect(), DT_SINGLELINE);
        canvas->Brush()->SetStyle(bsSolid);
    }
}
