// Labels, bevels, panels, group boxes, images, paint boxes and splitters.
#include "framework/vcl/std_controls.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/mask_edit.h"
#include "framework/vcl/native_control.h"
#include "framework/vcl/page_control.h"
#include "framework/vcl/scroll_box.h"
#include "framework/vcl/tree_view.h"

// Describes the properties these controls publish, implements their sizing, painting and input,
// and at start-up registers them with controls from other units. Setters return early on an
// unchanged value, then do the follow-up the setting needs: repaint, measure again, realign
// children or recreate the window. Static text leaves its drawing to the native window, while
// labels, bevels, panels, group boxes and images draw on a canvas. Frame3D serves several of them
// and shrinks the rectangle it is given, so a caller can go on drawing inside the frame. A
// splitter drag runs from MouseDown through MouseMove to MouseUp and keeps its state in control_,
// downPos_ and startSize_.
QV_DEFINE_CLASS(TCustomLabel) {}

// Publish is given a name alone, while Property also binds the getter and setter of TLabel, so
// renaming an accessor has to be followed here but the quoted name must stay as it is for anything
// that looks the property up by name.
QV_DEFINE_CLASS(TLabel) {
    c.Publish(L"Align");
    c.Property(L"Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
    c.Publish(L"Anchors");
    c.Property(L"AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
    c.Publish(L"BiDiMode");
    c.Property(L"Caption", &TLabel::Caption, &TLabel::SetCaption);
    c.Publish({L"Color", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
    c.Publish(L"ShowHint");
    c.Property(L"Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
    c.Property(L"Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop);
    c.Publish(L"Visible");
    c.Property(L"WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TCustomStaticText) {}

QV_DEFINE_CLASS(TStaticText) {
    c.Publish(L"Align");
    c.Property(L"Alignment", &TStaticText::Alignment, &TStaticText::SetAlignment).Default(taLeftJustify);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"BorderStyle", &TStaticText::BorderStyle, &TStaticText::SetBorderStyle).Default(sbsNone);
    c.Property(L"Caption", &TStaticText::Caption, &TStaticText::SetCaption);
    c.Publish({L"Color", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl);
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar).Default(true);
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TBevel) {
    c.Publish({L"Align", L"Anchors", L"Constraints", L"ParentShowHint"});
    c.Property(L"Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
    c.Publish(L"ShowHint");
    c.Property(L"Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
    c.Publish(L"Visible");
}

QV_DEFINE_CLASS(TCustomPanel) {}

QV_DEFINE_CLASS(TPanel) {
    c.Publish(L"Align");
    c.Property(L"Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter);
    c.Publish(L"Anchors");
    c.Property(L"BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone);
    c.Property(L"BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
    c.Property(L"BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0);
    c.Property(L"BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle).Default(bsNone);
    c.Property(L"Caption", &TPanel::Caption, &TPanel::SetCaption);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentBackground", L"ParentColor", L"ParentCtl3D", L"ParentFont"});
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Publish({L"OnCanResize", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    c.Publish({L"OnResize", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TCustomGroupBox) {}

QV_DEFINE_CLASS(TGroupBox) {
    c.Publish({L"Align", L"Anchors", L"BiDiMode"});
    c.Property(L"Caption", &TGroupBox::Caption, &TGroupBox::SetCaption);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish({L"Font", L"ParentBackground", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont"});
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TImage) {
    c.Publish({L"Align", L"Anchors"});
    c.Property(L"AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
    c.Property(L"Center", &TImage::Center, &TImage::SetCenter).Default(false);
    c.Publish({L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ParentShowHint"});
    c.Property(L"Picture", &TImage::Picture, &TImage::SetPicture);
    c.Publish(L"PopupMenu");
    c.Property(L"Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
    c.Publish(L"ShowHint");
    c.Property(L"Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
    c.Property(L"Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
    c.Publish(L"Visible");
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TPaintBox) {
    c.Publish({L"Align", L"Anchors", L"Color", L"Constraints", L"DragCursor", L"DragKind", L"DragMode"});
    c.Publish({L"Enabled", L"Font", L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Publish({L"ShowHint", L"Visible"});
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    // The event is a public field rather than an accessor pair, so the same member pointer serves
    // for both reading and writing.
    c.Property(L"OnPaint", &TPaintBox::OnPaint, &TPaintBox::OnPaint);
    c.Publish(L"OnStartDrag");
}

QV_DEFINE_CLASS(TSplitter) {
    // This default and the crHSplit one below agree with what the TSplitter constructor sets;
    // change them together.
    c.Publish(L"Align").Default(alLeft);
    c.Property(L"AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(true);
    c.Property(L"Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(false);
    c.Publish({L"Color", L"Constraints"});
    c.Publish(L"Cursor").Default(crHSplit);
    c.Property(L"MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
    c.Publish(L"ParentColor");
    c.Property(L"ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
    c.Publish(L"Visible");
    c.Property(L"OnCanResize", &TSplitter::OnCanResize, &TSplitter::OnCanResize);
    c.Property(L"OnMoved", &TSplitter::OnMoved, &TSplitter::OnMoved);
}

// Draws Width nested rings, each one pixel thick, and leaves Rect as the area inside them. With
// Rect (0, 0, 10, 10) and Width 1, the lines run along 0 and 9 and Rect comes back as (1, 1, 9,
// 9). A Width of 0 draws nothing and leaves Rect alone.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width) {
    for (Integer i = 0; i < Width; ++i) {
        // Right and Bottom lie one past the area, so they are lowered before drawing to put the
        // lines on the last row and column inside it.
        --Rect.Bottom;
        --Rect.Right;
        Canvas->Pen()->SetColor(TopColor);
        Canvas->MoveTo(Rect.Left, Rect.Bottom);
        Canvas->LineTo(Rect.Left, Rect.Top);
        Canvas->LineTo(Rect.Right, Rect.Top);
        Canvas->Pen()->SetColor(BottomColor);
        Canvas->LineTo(Rect.Right, Rect.Bottom);
        // LineTo does not paint its end point, so the line runs to Left - 1 to cover the corner
        // pixel at Left. That corner therefore ends up in BottomColor.
        Canvas->LineTo(Rect.Left - 1, Rect.Bottom);
        ++Rect.Left;
        ++Rect.Top;
    }
}

namespace {

// Left justification goes through the default branch, as would a value outside the enumeration.
UINT AlignmentFlag(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

}  // namespace

// --- TCustomLabel ------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Labels start opaque, which matches the published default of false for Transparent.
    controlStyle_ += csOpaque;
    controlStyle_ += csReplicatable;
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Invalidate();
}

// The layout only moves text inside the label and does not affect its measured size, so a repaint
// is enough.
void TCustomLabel::SetLayout(TTextLayout Value) {
    if (layout_ == Value) return;
    layout_ = Value;
    Invalidate();
}

// Switching this off leaves the label at its current size, because AdjustBounds returns at once;
// switching it on fits the label to its text immediately.
void TCustomLabel::SetAutoSize(bool Value) {
    if (autoSize_ == Value) return;
    autoSize_ = Value;
    AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool Value) {
    if (wordWrap_ == Value) return;
    wordWrap_ = Value;
    AdjustBounds();
    Invalidate();
}

// The setting is kept inverted in the csOpaque style bit: transparent removes the bit and opaque
// adds it.
void TCustomLabel::SetTransparent(bool Value) {
    if (Transparent() == Value) return;
    if (Value)
        controlStyle_ -= csOpaque;
    else
        controlStyle_ += csOpaque;
    Invalidate();
}

// The size can change along with the look, since the ampersand in "&File" is either hidden as a
// prefix or shown as a character.
void TCustomLabel::SetShowAccelChar(bool Value) {
    if (showAccelChar_ == Value) return;
    showAccelChar_ = Value;
    AdjustBounds();
    Invalidate();
}

// The label does not own the target. It asks to be told when the target is freed and withdraws
// that request from the old target before moving on; null simply clears the link.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
    if (focusControl_ == Value) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = Value;
    if (Value) Value->FreeNotification(this);
}

// Drops the pointer when the target is removed, so a later accelerator key cannot reach a
// destroyed control.
void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

// Paint and AdjustBounds both take their flags from here, so the text is measured under the same
// wrapping and prefix rules it is drawn with.
UINT TCustomLabel::DrawFlags() const {
    UINT flags = DT_EXPANDTABS | AlignmentFlag(alignment_);
    if (wordWrap_) flags |= DT_WORDBREAK;
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    return flags;
}

// Fills the background only when opaque, then writes the text with a clear brush and a transparent
// background mode, so a transparent label keeps what lies behind it.
void TCustomLabel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (!Transparent()) {
        canvas->Brush()->SetColor(Color());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->FillRect(r);
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetFont(Font());
    String text = text_;
    // An empty line still takes a line's height.
    if (text.empty() || (showAccelChar_ && text.size() == 1 && text[0] == L'&')) text += L' ';
    HDC dc = canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    UINT flags = DrawFlags();
    // DrawText places multi-line text only from the top, so the height is measured first and the
    // rectangle moved. In a label 50 high with text 20 high, the centre layout gives offset 15 and
    // the bottom layout 30. Text taller than the label gets a negative offset and starts above it.
    if (layout_ != tlTop) {
        TRect calc = r;
        DrawTextW(dc, text.c_str(), -1, calc.AsRect(), flags | DT_CALCRECT);
        const Integer h = calc.Height();
        const Integer offset = layout_ == tlCenter ? (r.Height() - h) / 2 : r.Height() - h;
        r.Top += offset;
        r.Bottom = r.Top + h;
    }
    // A disabled label looks engraved: a highlight copy goes one pixel right and down, then the
    // shadow copy is drawn over it. The order matters, because the darker text must end up on top.
    if (!Enabled()) {
        TRect shifted = r;
        shifted.Left += 1;
        shifted.Top += 1;
        shifted.Right += 1;
        shifted.Bottom += 1;
        SetTextColor(dc, ColorToRGB(clBtnHighlight));
        DrawTextW(dc, text.c_str(), -1, shifted.AsRect(), flags);
        SetTextColor(dc, ColorToRGB(clBtnShadow));
    } else {
        SetTextColor(dc, ColorToRGB(Font()->Color()));
    }
    DrawTextW(dc, text.c_str(), -1, r.AsRect(), flags);
    // Puts the brush back to solid, since the clear style was wanted only while the text was
    // drawn.
    canvas->Brush()->SetStyle(bsSolid);
}

// Fits the label to its text. With word wrap the width is kept and only the height follows;
// without it both do.
void TCustomLabel::AdjustBounds() {
    // While a form loads, the text, font and width may still be incomplete, so measuring waits for
    // Loaded.
    if (!autoSize_ || ComponentState().Contains(csLoading)) return;
    String text = text_;
    if (text.empty() || (showAccelChar_ && text.size() == 1 && text[0] == L'&')) text += L' ';
    TRect r = ClientRect();
    // Without wrapping, the current width must not limit the measurement, so the rectangle is made
    // very wide and DT_CALCRECT pulls its right side back to the text.
    if (!wordWrap_) r.Right = r.Left + 0x7FFF;
    {
        // The font selection is declared after the context, so it is destroyed before it, and both
        // are gone before SetBounds runs.
        const TOwnedDC dc = MeasuringDC();
        TDCSelection font(dc, Font()->Handle());
        DrawTextW(dc, text.c_str(), -1, r.AsRect(), DrawFlags() | DT_CALCRECT);
    }
    Integer x = Left();
    const Integer w = wordWrap_ ? Width() : r.Width();
    // Keeps the edge or centre that the alignment refers to in place. For a label at 100 with
    // width 60 that shrinks to 40, right alignment moves it to 120 so the right edge stays at 160,
    // and centring moves it to 110.
    if (alignment_ == taRightJustify && !wordWrap_)
        x = Left() + Width() - w;
    else if (alignment_ == taCenter && !wordWrap_)
        x = Left() + (Width() - w) / 2;
    SetBounds(x, Top(), w, r.Height());
}

// Makes up for the AdjustBounds calls that were skipped while loading.
void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // Focuses the linked control when the pressed character is the accelerator in the text, and
    // sets the result to 1 only then. The message does not go on to the base class in either case.
    case CM_DIALOGCHAR: {
        auto& key = Crack<TWMKey>(Message);
        if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(key.CharCode, text_) && focusControl_->CanFocus()) {
            focusControl_->SetFocus();
            Message.Result = 1;
        }
        return;
    }
    case CM_FONTCHANGED:
        // The base class handles the font change first, and only then is the text measured again.
        TGraphicControl::Dispatch(Message);
        AdjustBounds();
        return;
    default: TGraphicControl::Dispatch(Message);
    }
}

// --- TCustomStaticText -------------------------------------------------------

TCustomStaticText::TCustomStaticText(TComponent* AOwner) : TWinControl(AOwner) {
    // Assigns the whole style set, replacing whatever the base constructor put there, unlike the
    // label, which adds to it.
    controlStyle_ = TControlStyle{csSetCaption, csReplicatable, csDoubleClicks};
    SetBounds(0, 0, 65, 17);
}

void TCustomStaticText::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"STATIC");
    // Without SS_NOTIFY a static window does not report clicks to its parent, and the click codes
    // handled in Dispatch would not arrive.
    Params.Style |= SS_NOTIFY;
    switch (alignment_) {
    case taRightJustify: Params.Style |= SS_RIGHT; break;
    case taCenter: Params.Style |= SS_CENTER; break;
    default: Params.Style |= SS_LEFT; break;
    }
    if (!showAccelChar_) Params.Style |= SS_NOPREFIX;
    if (borderStyle_ == sbsSingle) Params.Style |= WS_BORDER;
    if (borderStyle_ == sbsSunken) Params.Style |= SS_SUNKEN;
}

// Alignment is turned into a window style in CreateParams, so the window is created anew to pick
// it up; the border and accelerator setters do the same.
void TCustomStaticText::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    RecreateWnd();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

void TCustomStaticText::SetShowAccelChar(bool Value) {
    if (showAccelChar_ == Value) return;
    showAccelChar_ = Value;
    RecreateWnd();
}

void TCustomStaticText::SetFocusControl(TWinControl* Value) {
    if (focusControl_ == Value) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomStaticText::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TCustomStaticText::Dispatch(TMessage& Message) {
    // Turns the native click and double-click codes into Click and DblClick. Other codes are
    // dropped here without reaching the base class.
    if (Message.Msg == CN_COMMAND) {
        const Word code = Crack<TWMCommand>(Message).NotifyCode;
        if (code == STN_CLICKED) Click();
        if (code == STN_DBLCLK) DblClick();
        return;
    }
    TWinControl::Dispatch(Message);
}

void TCustomStaticText::CMDialogChar(TWMKey& Message) {
    // Follows the label's rule for accelerators, but reads the text through Caption() because this
    // control has a window of its own.
    if (focusControl_ && Enabled() && showAccelChar_ && IsAccel(Message.CharCode, Caption()) &&
        focusControl_->CanFocus()) {
        focusControl_->SetFocus();
        Message.Result = 1;
    }
}

// --- TBevel ------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    controlStyle_ += csReplicatable;
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value) {
    if (shape_ == Value) return;
    shape_ = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* canvas = Canvas();
    const TColor light = clBtnHighlight;
    const TColor dark = clBtnShadow;
    // A lowered bevel has its dark line first, at the top or left, and its light line second; a
    // raised one swaps them. The box and line shapes use this pair.
    const TColor first = style_ == bsLowered ? dark : light;
    const TColor second = style_ == bsLowered ? light : dark;
    TRect r = ClientRect();
    const Integer w = r.Width(), h = r.Height();
    auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2, TColor color) {
        canvas->Pen()->SetColor(color);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    switch (shape_) {
    case bsBox: Frame3D(canvas, r, first, second, 1); break;
    case bsFrame: {
        // Two one-colour rings set one pixel apart make the groove or ridge. At 50 by 50 the outer
        // ring runs along 0 and 48 and the inner along 1 and 49. They cross at two corner pixels,
        // where the ring drawn later wins, so the drawing order differs between the styles.
        TRect outer = Rect(0, 0, w - 1, h - 1);
        TRect inner = Rect(1, 1, w, h);
        if (style_ == bsLowered) {
            Frame3D(canvas, outer, dark, dark, 1);
            Frame3D(canvas, inner, light, light, 1);
        } else {
            Frame3D(canvas, inner, dark, dark, 1);
            Frame3D(canvas, outer, light, light, 1);
        }
        break;
    }
    case bsTopLine:
        line(0, 0, w, 0, first);
        line(0, 1, w, 1, second);
        break;
    case bsBottomLine:
        // The pair takes the last two rows, h - 2 and h - 1, so both lines stay inside the
        // control; the right-hand shape does the same with columns.
        line(0, h - 2, w, h - 2, first);
        line(0, h - 1, w, h - 1, second);
        break;
    case bsLeftLine:
        line(0, 0, 0, h, first);
        line(1, 0, 1, h, second);
        break;
    case bsRightLine:
        line(w - 2, 0, w - 2, h, first);
        line(w - 1, 0, w - 1, h, second);
        break;
    // A spacer takes up room in the layout but draws nothing.
    case bsSpacer: break;
    }
}

// --- TCustomPanel ------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                                  csOpaque,          csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    SetParentColor(true);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    AddBorderStyle(Params, borderStyle_);
    // With these class styles Windows would invalidate the whole panel whenever its width or
    // height changed; clearing them limits repainting to what is newly exposed.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Bevels and border reduce the area left to aligned children, so the children are laid out again
// before the panel repaints.
void TCustomPanel::BordersChanged() {
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel Value) {
    if (bevelInner_ == Value) return;
    bevelInner_ = Value;
    BordersChanged();
}

void TCustomPanel::SetBevelOuter(TPanelBevel Value) {
    if (bevelOuter_ == Value) return;
    bevelOuter_ = Value;
    BordersChanged();
}

void TCustomPanel::SetBevelWidth(Integer Value) {
    // A width below 1 is ignored and the old value stays; a bevel is removed by setting its kind
    // to bvNone, not by a zero width.
    if (bevelWidth_ == Value || Value < 1) return;
    bevelWidth_ = Value;
    BordersChanged();
}

void TCustomPanel::SetBorderWidth(Integer Value) {
    // Zero is valid here and means no border, while negative values are ignored.
    if (borderWidth_ == Value || Value < 0) return;
    borderWidth_ = Value;
    BordersChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    // The border style is applied in CreateParams, so it needs a new window rather than a repaint.
    RecreateWnd();
}

// Insets children by the same amount that Paint uses for its rings. With a raised outer bevel of
// width 1, no inner bevel and a border of 2, the inset is 3, and (0, 0, 185, 41) becomes (3, 3,
// 182, 38). Keep the two methods in step, or children will cover the bevels.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
    Integer inset = borderWidth_;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    Rect.Left += inset;
    Rect.Top += inset;
    Rect.Right -= inset;
    Rect.Bottom -= inset;
}

void TCustomPanel::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    // Captures r by reference, so each ring shrinks the rectangle for the next. The calls must
    // therefore run from the outside in: outer bevel, border, inner bevel.
    auto bevel = [&](TPanelBevel kind) {
        if (kind == bvNone) return;
        // bvSpace looks flat because it is drawn in the panel's own colour, yet it still takes the
        // bevel's width, as AdjustClientRect also assumes.
        if (kind == bvSpace) {
            Frame3D(canvas, r, Color(), Color(), bevelWidth_);
            return;
        }
        const TColor top = kind == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor bottom = kind == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    };
    bevel(bevelOuter_);
    Frame3D(canvas, r, Color(), Color(), borderWidth_);
    bevel(bevelInner_);
    // Only what the rings left over is filled, and the caption is then placed inside that same
    // area.
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(r);
    const String caption = text_;
    if (caption.empty()) return;
    canvas->SetFont(Font());
    canvas->Brush()->SetStyle(bsClear);
    HDC dc = canvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(Font()->Color()));
    DrawTextW(dc, caption.c_str(), -1, r.AsRect(),
              DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | AlignmentFlag(alignment_));
    canvas->Brush()->SetStyle(bsSolid);
}

// --- TCustomGroupBox ---------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    controlStyle_ =
        TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 185, 105);
}

namespace {

// The height of a line of the font, measured without a window of the control's own.
Integer FontLineHeight(TFont* font) {
    const TOwnedDC dc = MeasuringDC();
    TDCSelection selection(dc, font->Handle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight;
}

}  // namespace

// Reserves a line of the font at the top for the caption and two pixels on the other sides. With a
// line height of 13, (0, 0, 185, 105) becomes (2, 15, 183, 103).
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
    const Integer h = FontLineHeight(Font());
    Rect.Left += 2;
    Rect.Top += h + 2;
    Rect.Right -= 2;
    Rect.Bottom -= 2;
    // In a box shorter than its caption the bottom would rise above the top, so the height is held
    // at zero. With height 10 and line height 13, Top is 15 and Bottom goes from 8 to 15.
    if (Rect.Bottom < Rect.Top) Rect.Bottom = Rect.Top;
}

void TCustomGroupBox::Paint() {
    TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    const Integer h = canvas->TextHeight(L"0");
    TRect client = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(client);
    // The top edge runs through the middle of the caption line: for a text height of 16 it lies at
    // 7.
    TRect frame = Rect(0, h / 2 - 1, client.Right, client.Bottom);
    DrawEdge(canvas->Handle(), frame.AsRect(), EDGE_ETCHED, BF_RECT);
    // The window holds the text once it exists: text_ is only the text before.
    const String caption = Caption();
    if (caption.empty()) return;
    // Only the left and top matter at first; DT_CALCRECT fills in the right and bottom from the
    // text.
    TRect textRect = Rect(8, 0, 0, h);
    HDC dc = canvas->Handle();
    DrawTextW(dc, caption.c_str(), -1, textRect.AsRect(), DT_SINGLELINE | DT_CALCRECT);
    // Right to left, the caption keeps the same distance from the right edge.
    if (BiDiMode() == bdRightToLeft) {
        // The width is saved before the edges move. With a client width of 185 and a caption 40
        // wide, the text runs from 137 to 177.
        const Integer width = textRect.Width();
        textRect.Right = client.Right - 8;
        textRect.Left = textRect.Right - width;
    }
    // The opaque background covers the frame line behind the caption, which makes the gap in the
    // top edge. The frame must therefore be drawn first.
    SetBkColor(dc, ColorToRGB(Color()));
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    // The reading-order flag applies to every mode except bdLeftToRight, while the move to the
    // right edge happens for bdRightToLeft alone.
    DrawTextW(dc, caption.c_str(), -1, textRect.AsRect(),
              DT_SINGLELINE | (BiDiMode() != bdLeftToRight ? DT_RTLREADING : 0));
}

void TCustomGroupBox::TextChanged() {
    Invalidate();
    Realign();
}

void TCustomGroupBox::CMDialogChar(TWMKey& Message) {
    // If the key does not match, or no control inside can take the focus, the message goes on to
    // the base class.
    if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
        // Focus the first control of the group that takes it.
        if (TWinControl* first = FindNextControl(nullptr, true, true, false)) {
            first->SetFocus();
            Message.Result = 1;
            return;
        }
    }
    TCustomControl::CMDialogChar(Message);
}

// --- TImage ------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
    controlStyle_ += csReplicatable;
    // Any change inside the picture comes back through PictureChanged, which the setters below
    // also call directly.
    picture_->OnChange = TNotifyEvent(this, &TImage::PictureChanged);
    SetBounds(0, 0, 105, 105);
}

// picture_ is destroyed only after this body has run, so the handler is removed first to keep a
// late change from calling into an image that is being torn down.
TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::SetStretch(bool Value) {
    if (stretch_ == Value) return;
    stretch_ = Value;
    // A plain repaint would not do, because stretching also decides whether the image may count as
    // opaque; the other setters go the same way.
    PictureChanged(this);
}

void TImage::SetCenter(bool Value) {
    if (center_ == Value) return;
    center_ = Value;
    PictureChanged(this);
}

void TImage::SetProportional(bool Value) {
    if (proportional_ == Value) return;
    proportional_ = Value;
    PictureChanged(this);
}

void TImage::SetTransparent(bool Value) {
    if (transparent_ == Value) return;
    transparent_ = Value;
    PictureChanged(this);
}

void TImage::SetAutoSize(bool Value) {
    if (autoSize_ == Value) return;
    autoSize_ = Value;
    PictureChanged(this);
}

// Brings the size and the opaque flag in line with the current picture, then repaints. With no
// graphic, or an empty one, the size stays and the image is treated as not opaque.
void TImage::PictureChanged(TObject*) {
    TGraphic* g = picture_->Graphic();
    if (g && !g->Empty()) {
        g->SetTransparent(transparent_);
        // Must come before the test below, which compares the graphic with the size set here.
        if (autoSize_) SetBounds(Left(), Top(), g->Width(), g->Height());
    }
    // The image counts as opaque only when the graphic surely covers all of it: not transparent,
    // drawn unscaled from the top left corner, and at least as large as the control. Otherwise the
    // background still has to show around or through it.
    if (g && !g->Empty() && !transparent_ && !stretch_ && !center_ && g->Width() >= Width() && g->Height() >= Height())
        controlStyle_ += csOpaque;
    else
        controlStyle_ -= csOpaque;
    Invalidate();
}

// Works out where the picture goes. Stretch alone fills the control, Proportional alone only
// shrinks a picture that is too large, and both together scale it up or down to fit; with neither,
// it keeps its own size.
TRect TImage::DestRect() {
    const Integer cw = Width(), ch = Height();
    Integer w = picture_->Width(), h = picture_->Height();
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        // Compares the two shapes by cross-multiplying, in 64 bits so the products cannot
        // overflow. A 200 by 200 picture in a 100 by 50 control gives 20000 against 10000, so the
        // height is the limit and the result is 50 by 50. The zero checks keep MulDiv from
        // dividing by zero.
        if (proportional_ && w > 0 && h > 0) {
            // Fit in the client keeping the picture's shape.
            if (static_cast<long long>(cw) * h > static_cast<long long>(ch) * w) {
                // The new width needs the picture's original height, so h is overwritten only
                // afterwards; the other branch keeps the matching order.
                w = MulDiv(w, ch, h);
                h = ch;
            } else {
                h = MulDiv(h, cw, w);
                w = cw;
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r = Rect(0, 0, w, h);
    if (center_) {
        // The offsets turn negative for a picture larger than the control: 140 wide in 100 gives
        // -20, so both sides are cropped equally.
        const Integer dx = (cw - w) / 2, dy = (ch - h) / 2;
        r = Rect(dx, dy, dx + w, dy + h);
    }
    return r;
}

void TImage::Paint() {
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty()) return;
    const TRect dest = DestRect();
    // When the target has the graphic's own size, it is drawn directly and scaling is avoided.
    if (dest.Width() == g->Width() && dest.Height() == g->Height())
        Canvas()->Draw(dest.Left, dest.Top, g);
    else
        Canvas()->StretchDraw(dest, g);
}

// --- TPaintBox ---------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    controlStyle_ += csReplicatable;
    SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
    // Without a handler nothing is drawn at all, not even a background. With one, the canvas is
    // first given the control's font and colour as a starting point.
    if (OnPaint.Assigned()) {
        Canvas()->SetFont(Font());
        Canvas()->Brush()->SetColor(Color());
        OnPaint(this);
    }
}

// --- TSplitter ---------------------------------------------------------------

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner) {
    // The side set here decides which neighbour FindControl looks for, and the cursor below suits
    // a splitter that moves sideways.
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
    SetCursor(crHSplit);
}

void TSplitter::SetBeveled(bool Value) {
    if (beveled_ == Value) return;
    beveled_ = Value;
    Invalidate();
}

void TSplitter::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    // The frame comes after the fill, which would otherwise paint over it.
    if (beveled_) Frame3D(canvas, r, clBtnHighlight, clBtnShadow, 1);
}

// The control the splitter resizes: the visible one aligned to the same side
// that touches it.
TControl* TSplitter::FindControl() {
    if (!Parent()) return nullptr;
    TPoint p;
    // Picks a point just across the edge facing the neighbour. A left-aligned splitter at 150
    // probes 149, inside a control spanning 0 to 150; a right-aligned one at 300 with width 3
    // probes 303. Other alignments have no neighbour to resize.
    switch (Align()) {
    case alLeft: p = Point(Left() - 1, Top()); break;
    case alRight: p = Point(Left() + Width(), Top()); break;
    case alTop: p = Point(Left(), Top() - 1); break;
    case alBottom: p = Point(Left(), Top() + Height()); break;
    default: return nullptr;
    }
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        // Hidden controls are passed over because they can keep bounds that take no part in the
        // visible layout.
        if (c == this || !c->Visible() || c->Align() != Align()) continue;
        const TRect r = c->BoundsRect();
        // Only the coordinate along the direction of movement is compared, and the first match in
        // the parent's order is returned.
        if (Horizontal()) {
            if (p.Y >= r.Top && p.Y < r.Bottom) return c;
        } else if (p.X >= r.Left && p.X < r.Right) {
            return c;
        }
    }
    return nullptr;
}

Integer TSplitter::MaxSize(TControl* control) {
    // The control may grow into the room the parent's unaligned space leaves.
    const TRect client = Parent()->ClientRect();
    // Adds up what the other visible controls aligned along this axis take, including the splitter
    // itself but not the control being resized.
    Integer taken = 0;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        TControl* c = Parent()->Controls(i);
        if (!c->Visible() || c == control) continue;
        if (Horizontal() && (c->Align() == alTop || c->Align() == alBottom)) taken += c->Height();
        if (!Horizontal() && (c->Align() == alLeft || c->Align() == alRight)) taken += c->Width();
    }
    const Integer total = Horizontal() ? client.Height() : client.Width();
    // Leaves at least minSize_ for the unaligned space. In a client 500 wide with a splitter of 3,
    // another panel of 100 and a minimum of 30, the limit is 367. The result never falls below
    // minSize_, which std::clamp in MouseMove needs as its upper bound.
    return std::max<Integer>(total - taken - minSize_, minSize_);
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // Stays null when no neighbour is found, and MouseMove and MouseUp then ignore the drag.
    control_ = FindControl();
    // Kept in screen coordinates because the splitter moves along with the control it resizes,
    // which would shift client coordinates during the drag.
    downPos_ = ClientToScreen(Point(X, Y));
    if (control_) startSize_ = Horizontal() ? control_->Height() : control_->Width();
}

void TSplitter::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!control_ || !Shift.Contains(ssLeft)) return;
    const TPoint p = ClientToScreen(Point(X, Y));
    Integer delta = Horizontal() ? p.Y - downPos_.Y : p.X - downPos_.X;
    // On the right and bottom sides the control grows as the pointer moves towards smaller
    // coordinates. From a start size of 100, dragging a right-aligned splitter 20 to the left
    // gives a delta of -20, turned into 20, and a size of 120.
    if (Align() == alRight || Align() == alBottom) delta = -delta;
    // Counts from the size at the start of the drag, not from the last step, so after passing a
    // limit the splitter lines up with the pointer again on the way back.
    Integer size = std::clamp(startSize_ + delta, minSize_, MaxSize(control_));
    bool accept = true;
    if (OnCanResize.Assigned()) OnCanResize(this, size, accept);
    // Skips the resize when the handler refused it or the size is already right, which avoids
    // needless layout on small mouse moves.
    if (!accept || size == (Horizontal() ? control_->Height() : control_->Width())) return;
    if (Horizontal())
        control_->SetHeight(size);
    else
        control_->SetWidth(size);
    // Asks the parent to repaint at once, so the layout keeps up with the pointer during the drag.
    if (Parent()) Parent()->Update();
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !control_) return;
    // The drag is ended before the handler runs, so code called from OnMoved finds no drag in
    // progress. The event also comes after a plain click on the splitter that changed no size.
    control_ = nullptr;
    if (OnMoved.Assigned()) OnMoved(this);
}

// Start-up: the common control classes the standard controls need, and the
// controls made known to the form reader.

namespace {

void StartStandardControls() {
    // The window classes are requested before any of these controls can be created from a form. A
    // new control built on another common control class needs its flag added here as well.
    EnsureCommonControlClasses(ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS | ICC_TREEVIEW_CLASSES |
                               ICC_TAB_CLASSES);
    // Lists the concrete classes, not their TCustom bases. A control left out of this list is not
    // made known by this unit.
    RegisterClasses({TLabel::StaticClass(),       TStaticText::StaticClass(),  TBevel::StaticClass(),
                     TPanel::StaticClass(),       TGroupBox::StaticClass(),    TImage::StaticClass(),
                     TPaintBox::StaticClass(),    TSplitter::StaticClass(),    TScrollBox::StaticClass(),
                     TButton::StaticClass(),      TBitBtn::StaticClass(),      TCheckBox::StaticClass(),
                     TRadioButton::StaticClass(), TSpeedButton::StaticClass(), TEdit::StaticClass(),
                     TMaskEdit::StaticClass(),    TMemo::StaticClass(),        TListBox::StaticClass(),
                     TComboBox::StaticClass(),    TUpDown::StaticClass(),      TProgressBar::StaticClass(),
                     TTreeView::StaticClass(),    TTabSheet::StaticClass(),    TPageControl::StaticClass()});
}

}  // namespace

// Hands the start-up function to the unit mechanism, since nothing in this file calls it directly.
QV_UNIT(kUnitVcl + 200, VclStandardControls, StartStandardControls, nullptr);
