// TqxHeldPress, the auto-repeat of a pressed arrow (a spin button, a scroll
// bar's arrow or page, a calendar or tab navigator arrow): the press steps at
// once, then after a first delay and every period after it, only while it holds
// the mouse. It ends as it is let go, and wherever else the mouse goes: a
// message or a modal window takes it, the held press is cancelled, another
// window captures it. It watches the control's window for that while it lasts.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "framework/rtl/object.h"
#include "framework/vcl/controls.h"

class TqxTimer;

class TqxHeldPress : public TObject {
    QV_CLASS(TqxHeldPress, TObject)
public:
    TqxHeldPress(TWinControl* AControl, Cardinal AFirstDelayMs, Cardinal ARepeatMs);
    // A press still going ends without its OnEnd: its control is going.
    ~TqxHeldPress() override;

    // A step: the press's first, then each repeat.
    TNotifyEvent OnStep;
    // The press ended, however: the control draws its arrow up.
    TNotifyEvent OnEnd;

    // Begins a press from the control's mouse-down: one step, then repeats
    // while held (with ARepeat false, the one step only). A press that does not
    // hold the mouse steps nothing and ends. False when the press has ended by
    // the time this returns (also when its step's message took the mouse).
    bool Start(bool ARepeat = true);
    // Ends the press (OnEnd) if one is going.
    void Stop();
    bool Active() const { return active_; }
    // While paused (the cursor off its arrow) nothing repeats; the press goes on.
    void SetPaused(bool AValue);
    // The repetition is waiting for its next step.
    bool Repeating() const;
    // The pause before the next step: the first delay until the first repeat, then the period.
    Cardinal Interval() const;
    Cardinal FirstDelay() const { return firstDelayMs_; }
    Cardinal RepeatPeriod() const { return repeatMs_; }

private:
    static LRESULT CALLBACK WatchProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Data);
    void Watch();
    void Unwatch();
    // One step of the press numbered APress; true when it goes on after it.
    bool Step(unsigned APress);
    void TimerTick(TObject* Sender);
    void ArmTimer();

    TWinControl* control_;
    Cardinal firstDelayMs_;
    Cardinal repeatMs_;
    std::unique_ptr<TqxTimer> timer_;
    HWND watched_ = nullptr;
    // Counts presses: a step or message handler that began another press leaves it alone.
    unsigned serial_ = 0;
    bool active_ = false;
    bool repeat_ = false;
    bool paused_ = false;
    bool stepping_ = false;
    bool releasing_ = false;
};
