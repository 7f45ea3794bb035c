// An owner-drawn scroll bar: it lays out its two arrows, the thumb and the two
// page areas itself, draws each through the look-and-feel painter into a
// double-buffer bitmap, repeats arrow and page steps while the mouse is held
// (first after 400 ms, then every 60 ms), drags the thumb with a snap-back zone
// and reports through OnScroll and OnChange. It also takes the platform's
// scroll notifications, so it can stand in for a standard scroll bar.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "controls/foundation/canvas.h"
#include "controls/foundation/held_press.h"
#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/resource_strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/scroll_box.h"

QV_ENUM(TScrollCode, scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)

using TScrollEvent = TEvent<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;

QV_RESOURCE_STRING(sqxScrollBarOutOfRange, L"Scrollbar property out of range");

// Half of the thumb-drag zone's margin along the bar, and the margin across it:
// leaving the zone puts the thumb back where the drag began.
constexpr Integer qxScrollBarTrackingAlong = 34;
constexpr Integer qxScrollBarTrackingAcross = 136;
// The first repeat of a held arrow or page area, and the ones after it.
constexpr Cardinal qxScrollBarFirstRepeat = 400;
constexpr Cardinal qxScrollBarRepeat = 60;

class TqxScrollBar : public TCustomControl {
    QV_CLASS(TqxScrollBar, TCustomControl)
public:
    // Parts by number: 0 none, then as TqxScrollBarPart.
    explicit TqxScrollBar(TComponent* AOwner);
    ~TqxScrollBar() override;

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind AValue);
    Integer Position() const { return position_; }
    void SetPosition(Integer AValue) { SetScrollParams(min_, max_, AValue, pageSize_, true); }
    Integer Min() const { return min_; }
    void SetMin(Integer AValue) { SetScrollParams(AValue, max_, position_, pageSize_, true); }
    Integer Max() const { return max_; }
    void SetMax(Integer AValue) { SetScrollParams(min_, AValue, position_, pageSize_, true); }
    Integer PageSize() const { return pageSize_; }
    void SetPageSize(Integer AValue) { SetScrollParams(min_, max_, position_, AValue, true); }
    SmallInt SmallChange() const { return smallChange_; }
    void SetSmallChange(SmallInt AValue) { smallChange_ = AValue; }
    SmallInt LargeChange() const { return largeChange_; }
    void SetLargeChange(SmallInt AValue) { largeChange_ = AValue; }
    bool UnlimitedTracking() const { return unlimitedTracking_; }
    void SetUnlimitedTracking(bool AValue) { unlimitedTracking_ = AValue; }
    TqxLookAndFeel* LookAndFeel() const { return lookAndFeel_.get(); }
    void SetLookAndFeel(TqxLookAndFeel* AValue) { lookAndFeel_->Assign(AValue); }

    // EInvalidOperation "Scrollbar property out of range" before anything changes
    // when AMax < AMin or AMax < APageSize.
    void SetScrollParams(Integer AMin, Integer AMax, Integer APosition, Integer APageSize, bool ARedraw = true);
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    TqxCustomLookAndFeelPainterClass Painter() const;
    // The part under a client point (0 none).
    TqxScrollBarPart HitTest(const TPoint& P) const;
    // The position the thumb's place stands for.
    Integer PositionFromThumb() const;

    // Layout, for painting and tests.
    const TRect& FirstArrowRect() const { return firstArrow_; }
    const TRect& SecondArrowRect() const { return secondArrow_; }
    const TRect& ThumbRect() const { return thumb_; }
    const TRect& PageBeforeRect() const { return pageBefore_; }
    const TRect& PageAfterRect() const { return pageAfter_; }
    TqxScrollBarPart PressedPart() const { return pressedPart_; }
    TqxScrollBarPart HotPart() const { return hotPart_; }
    Integer MinThumbSize() const { return minThumbSize_; }
    // The press of an arrow or page area, repeating while held.
    TqxHeldPress* HeldPress() const { return heldPress_.get(); }

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    virtual void Change();
    virtual void Scroll(TScrollCode AScrollCode, Integer& AScrollPos);
    virtual void MouseEnter(TControl* AControl);
    virtual void MouseLeave(TControl* AControl);

    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

    void DoScroll(TScrollCode AScrollCode);
    void DoPartScroll(TqxScrollBarPart APart);
    void StopScroll();
    void CalcArrowRects();
    void CalcThumb();
    void CalcPageRects();
    void CalcMinThumbSize();
    void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues);
    void ThemeChanged(TObject* Sender);

private:
    void PressStep(TObject* Sender);
    void PressEnded(TObject*) { StopScroll(); }
    // The repetition pauses while the cursor is off the pressed part.
    void UpdateTimer(const TPoint& ACursor);
    TqxButtonState PartState(TqxScrollBarPart APart) const;
    bool HotTracks() const;
    bool Vertical() const { return kind_ == sbVertical; }
    // The start and end of the track between the arrows, along the bar.
    Integer TrackStart() const { return Vertical() ? firstArrow_.Bottom : firstArrow_.Right; }
    Integer TrackEnd() const { return Vertical() ? secondArrow_.Top : secondArrow_.Left; }
    Integer ThumbStart() const { return Vertical() ? thumb_.Top : thumb_.Left; }
    Integer ThumbLength() const { return Vertical() ? thumb_.Height() : thumb_.Width(); }
    void RenewPainterBitmaps();

    std::unique_ptr<TBitmap> bitmap_;
    TqxScrollBarPart pressedPart_ = sbpNone;
    TqxScrollBarPart hotPart_ = sbpNone;
    std::unique_ptr<TqxHeldPress> heldPress_;
    std::unique_ptr<TqxCanvas> canvas_;
    std::unique_ptr<TqxLookAndFeel> lookAndFeel_;
    std::unique_ptr<TqdThemeChangedNotificator> themeNotificator_;
    Integer minThumbSize_ = 8;
    TRect firstArrow_, secondArrow_, thumb_, pageBefore_, pageAfter_;
    TScrollBarKind kind_ = sbHorizontal;
    Integer position_ = 0;
    Integer savedPosition_ = 0;
    TPoint savedThumbTopLeft_;
    TPoint mouseDownPos_;
    Integer min_ = 0;
    Integer max_ = 100;
    Integer pageSize_ = 0;
    SmallInt smallChange_ = 1;
    SmallInt largeChange_ = 1;
    bool unlimitedTracking_ = false;
};
