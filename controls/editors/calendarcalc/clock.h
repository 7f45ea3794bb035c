// TqxClock: an analogue clock face showing the time last set (it does not
// run): hour marks, hour and minute hands as filled shapes and a second hand,
// all scaled to the control's width and height, so a non-square control shows
// an elliptic face.
#pragma once

#include "controls/foundation/control.h"
#include "framework/rtl/datetime.h"

class TqxClock : public TqxControl {
    QV_CLASS(TqxClock, TqxControl)
public:
    explicit TqxClock(TComponent* AOwner);

    TDateTime Time() const { return time_; }
    // Keeps the time of day only; repaints when it changed.
    void SetTime(TDateTime Value);
    TColor MinuteDotColor() const { return minuteDotColor_; }
    void SetMinuteDotColor(TColor Value);

protected:
    void Paint() override;

private:
    TDateTime time_ = 0;
    TColor minuteDotColor_ = clWindow;
};
