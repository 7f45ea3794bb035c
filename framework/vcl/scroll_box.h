// A container that scrolls its controls with the window's own scroll bars.
#pragma once

#include "framework/vcl/forms.h"

QV_ENUM(TScrollBarKind, sbHorizontal, sbVertical)

class TScrollBox;

// One of a scroll box's bars: Range is the extent of the contents (from the
// controls' places when the box scrolls by itself), Position the part scrolled off.
class TControlScrollBar : public TPersistent {
    QV_CLASS(TControlScrollBar, TPersistent)
public:
    TControlScrollBar(TScrollBox* Control, TScrollBarKind Kind) : control_(Control), kind_(Kind) {}
    void Assign(TPersistent* Source) override;

    TScrollBarKind Kind() const { return kind_; }
    Integer Increment() const { return increment_; }
    void SetIncrement(Integer Value) { increment_ = Value > 0 ? Value : 1; }
    Integer Margin() const { return margin_; }
    void SetMargin(Integer Value);
    Integer Position() const { return position_; }
    void SetPosition(Integer Value);
    Integer Range() const { return range_; }
    void SetRange(Integer Value);
    bool Tracking() const { return tracking_; }
    void SetTracking(bool Value) { tracking_ = Value; }
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // Whether the bar shows now (visible and the contents exceed the client).
    bool IsScrollBarVisible() const;

private:
    friend class TScrollBox;
    Integer ClientSize() const;
    Integer MaxPosition() const;
    // The scroll message's request (SB_ code).
    void ScrollMessage(Word Code, Integer TrackPos);

    TScrollBox* control_;
    TScrollBarKind kind_;
    Integer increment_ = 8;
    Integer margin_ = 0;
    Integer position_ = 0;
    Integer range_ = 0;
    bool tracking_ = false;
    bool visible_ = true;
    bool autoRange_ = true;  // Range follows the controls (until set)
};

class TScrollBox : public TScrollingWinControl {
    QV_CLASS(TScrollBox, TScrollingWinControl)
public:
    explicit TScrollBox(TComponent* AOwner);
    ~TScrollBox() override;

    TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
    void SetHorzScrollBar(TControlScrollBar* Value) { horz_->Assign(Value); }
    TControlScrollBar* VertScrollBar() const { return vert_.get(); }
    void SetVertScrollBar(TControlScrollBar* Value) { vert_->Assign(Value); }
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    // Recomputes the ranges from the controls and shows the bars that are needed.
    void UpdateScrollBars();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void Dispatch(TMessage& Message) override;

private:
    friend class TControlScrollBar;
    // Moves the controls by the change of a bar's position.
    void ScrollBy(Integer DeltaX, Integer DeltaY);
    void ApplyScrollInfo(TControlScrollBar* Bar);

    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
    bool autoScroll_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    bool updating_ = false;
};
