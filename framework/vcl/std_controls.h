// Simple controls: labels (TLabel, TStaticText), bevels, panels, group boxes,
// images, paint boxes and splitters.
#pragma once

#include "framework/vcl/controls.h"
#include "framework/vcl/picture.h"

// Declares simple controls as property state plus the virtual hooks through which they draw and
// react. Labels, bevels, images, paint boxes and splitters derive from TGraphicControl and draw in
// Paint without a window of their own, while the static text, panel and group box are windowed.
// Getters read private fields directly and changes go through setters. Where a TCustom class
// exists, it holds all the state and behaviour, and its plain counterpart adds just a constructor
// and its class entry.
QV_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
QV_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
using TPanelBevel = TBevelCut;
// The enumerators are used unqualified, so the bs prefix is shared with TBevelStyle and with the
// bsNone of TBorderStyle. A new name here must differ from all of those.
QV_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer)
QV_ENUM(TBevelStyle, bsLowered, bsRaised)
QV_ENUM(TStaticBorderStyle, sbsNone, sbsSingle, sbsSunken)
QV_ENUM(TResizeStyle, rsNone, rsLine, rsUpdate, rsPattern)

// A text drawn on its parent. Its accelerator (the character after '&')
// focuses FocusControl.
class TCustomLabel : public TGraphicControl {
    QV_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* AOwner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    // There is no field behind this property: it is the absence of csOpaque in the control style.
    // Code that replaces controlStyle_ as a whole therefore changes Transparent too.
    bool Transparent() const { return !controlStyle_.Contains(csOpaque); }
    void SetTransparent(bool Value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool Value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Value);

protected:
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    // The focus control is another component and may be freed before the label. This hook is where
    // the label hears of a removal and can let go of its pointer.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // A new text may need another size, so bounds are worked out again on each change. The call is
    // made without testing autoSize_, which leaves that decision to AdjustBounds.
    void TextChanged() override { AdjustBounds(); }
    // Sizes the label to its text (AutoSize), keeping the edge the alignment holds.
    virtual void AdjustBounds();
    // DrawText flags of the label's look.
    UINT DrawFlags() const;

private:
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    // A raw pointer that may be null: the label neither creates nor owns this control.
    TWinControl* focusControl_ = nullptr;
};

// Adds no state or behaviour, so a change meant for every kind of label belongs in TCustomLabel.
class TLabel : public TCustomLabel {
    QV_CLASS(TLabel, TCustomLabel)
public:
    explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// A label with a window of its own (STATIC).
class TCustomStaticText : public TWinControl {
    QV_CLASS(TCustomStaticText, TWinControl)
public:
    explicit TCustomStaticText(TComponent* AOwner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TStaticBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TStaticBorderStyle Value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool Value);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Dispatch(TMessage& Message) override;
    // This windowed control takes the accelerator in a handler of its own, whereas TCustomLabel
    // declares none and has Dispatch to catch its messages in.
    void CMDialogChar(TWMKey& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TAlignment alignment_ = taLeftJustify;
    TStaticBorderStyle borderStyle_ = sbsNone;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TStaticText : public TCustomStaticText {
    QV_CLASS(TStaticText, TCustomStaticText)
public:
    explicit TStaticText(TComponent* AOwner) : TCustomStaticText(AOwner) {}
};

// A sunken or raised line or frame.
class TBevel : public TGraphicControl {
    QV_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* AOwner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

// A container with outer and inner bevels and a caption.
class TCustomPanel : public TCustomControl {
    QV_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* AOwner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel Value);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel Value);
    Integer BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(Integer Value);
    Integer BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(Integer Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;
    // The caption is only drawn on the panel and does not set its size, so a repaint is enough
    // here, unlike the label, which adjusts its bounds.
    void TextChanged() override { Invalidate(); }
    void BordersChanged();

private:
    TAlignment alignment_ = taCenter;
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    // One width serves both bevels, as the inner and outer bevel differ only in their cut.
    Integer bevelWidth_ = 1;
    Integer borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
    QV_CLASS(TPanel, TCustomPanel)
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};

// A captioned frame around other controls. Its accelerator focuses the first
// control inside.
class TCustomGroupBox : public TCustomControl {
    QV_CLASS(TCustomGroupBox, TCustomControl)
public:
    explicit TCustomGroupBox(TComponent* AOwner);

protected:
    void AdjustClientRect(TRect& Rect) override;
    void Paint() override;
    void TextChanged() override;
    void CMDialogChar(TWMKey& Message) override;
};

class TGroupBox : public TCustomGroupBox {
    QV_CLASS(TGroupBox, TCustomGroupBox)
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};

// A picture shown as it is, centred, stretched or kept in proportion.
class TImage : public TGraphicControl {
    QV_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* Picture() const { return picture_.get(); }
    // Assigns into the existing picture instead of storing Value, so Picture() returns the same
    // object before and after, and the image keeps no pointer to Value itself.
    void SetPicture(TPicture* Value) { picture_->Assign(Value); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool Value);
    bool Center() const { return center_; }
    void SetCenter(bool Value);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value);
    // Where the picture is drawn, in client coordinates.
    TRect DestRect();

    TNotifyEvent OnProgress;

protected:
    void Paint() override;

private:
    void PictureChanged(TObject* Sender);

    // The image is the sole owner. The pointer that Picture() hands out is valid only as long as
    // the image lives.
    std::unique_ptr<TPicture> picture_;
    // Stretch, centre and proportion are separate flags and not one mode, so they can be combined.
    // DestRect turns the combination into a single rectangle.
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
};

// A surface the program paints in OnPaint.
class TPaintBox : public TGraphicControl {
    QV_CLASS(TPaintBox, TGraphicControl)
public:
    explicit TPaintBox(TComponent* AOwner);
    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

// A bar between aligned controls that resizes the control before it when dragged.
using TCanResizeSplitterEvent = TEvent<void(TObject* Sender, Integer& NewSize, bool& Accept)>;

class TSplitter : public TGraphicControl {
    QV_CLASS(TSplitter, TGraphicControl)
public:
    explicit TSplitter(TComponent* AOwner);

    bool Beveled() const { return beveled_; }
    void SetBeveled(bool Value);
    Integer MinSize() const { return minSize_; }
    // Anything below 1 is stored as 1, so SetMinSize(0) and SetMinSize(-5) both leave MinSize() at
    // 1. Nothing is repainted, as the limit does not show.
    void SetMinSize(Integer Value) { minSize_ = Value < 1 ? 1 : Value; }
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle Value) { resizeStyle_ = Value; }
    bool AutoSnap() const { return autoSnap_; }
    void SetAutoSnap(bool Value) { autoSnap_ = Value; }

    // NewSize and Accept are references, so a handler can correct the proposed size as well as
    // refuse it.
    TCanResizeSplitterEvent OnCanResize;
    TNotifyEvent OnMoved;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
    TControl* FindControl();
    // Tells how the bar itself lies. Every Align other than alTop and alBottom counts as vertical.
    bool Horizontal() const { return Align() == alTop || Align() == alBottom; }
    Integer MaxSize(TControl* control);

    bool beveled_ = false;
    Integer minSize_ = 30;
    TResizeStyle resizeStyle_ = rsPattern;
    bool autoSnap_ = true;
    // MouseMove and MouseUp are given only the current position, so what a drag needs from its
    // start has to be kept in fields between the calls.
    TControl* control_ = nullptr;
    TPoint downPos_;
    Integer startSize_ = 0;
};
