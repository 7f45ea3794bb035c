// Common controls of the system's control library: the up-down (spin) buttons
// and the progress bar.
#pragma once

#include "framework/vcl/controls.h"

// Declares controls whose state lives in two places: fields that outlast the window, and the
// native window while it exists. Plain getters return the field, while Position() may first
// refresh it from the window and so is not const. The overridden CreateParams and CreateWnd carry
// the fields into each new window. TCustomUpDown holds the behaviour and TUpDown adds only the
// published properties, whereas TProgressBar does both itself.
QV_ENUM(TUDAlignButton, udLeft, udRight)
QV_ENUM(TUDOrientation, udHorizontal, udVertical)
QV_ENUM(TUDBtnType, btNext, btPrev)
QV_ENUM(TProgressBarOrientation, pbHorizontal, pbVertical)

using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// Makes sure the system's common controls of the given classes are registered.
void EnsureCommonControlClasses(DWORD Classes);

// Arrow buttons that step Position between Min and Max; with an Associate the
// buttons sit beside it and write the position into it.
class TCustomUpDown : public TWinControl {
    QV_CLASS(TCustomUpDown, TWinControl)
public:
    explicit TCustomUpDown(TComponent* AOwner);

    TWinControl* Associate() const { return associate_; }
    void SetAssociate(TWinControl* Value);
    Integer Min() const { return min_; }
    void SetMin(Integer Value);
    Integer Max() const { return max_; }
    void SetMax(Integer Value);
    Integer Position();
    void SetPosition(Integer Value);
    Integer Increment() const { return increment_; }
    void SetIncrement(Integer Value);
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation Value);
    TUDAlignButton AlignButton() const { return alignButton_; }
    void SetAlignButton(TUDAlignButton Value);
    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool Value);
    bool Thousands() const { return thousands_; }
    void SetThousands(bool Value);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool Value);

    // Its own click event, which tells the button.
    TUDClickEvent OnClick;
    // Raised before the position changes; clearing AllowChange keeps the old position.
    TUDChangingEvent OnChanging;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Dispatch calls this before a step and DoClick after it, so an override of either can add to
    // or replace the event.
    virtual bool CanChange();
    virtual void DoClick(TUDBtnType Button);

private:
    // Not owned. Notification clears it when the associate is removed, which relies on
    // SetAssociate having asked for that notice.
    TWinControl* associate_ = nullptr;
    Integer min_ = 0;
    Integer max_ = 100;
    // The last known position, which may lag behind the window; read it through Position() when a
    // window exists.
    Integer position_ = 0;
    Integer increment_ = 1;
    TUDOrientation orientation_ = udVertical;
    TUDAlignButton alignButton_ = udRight;
    bool arrowKeys_ = true;
    bool thousands_ = true;
    bool wrap_ = false;
    // Carries the direction from the notification before a step to the scroll message after it.
    TUDBtnType lastButton_ = btNext;
};

class TUpDown : public TCustomUpDown {
    QV_CLASS(TUpDown, TCustomUpDown)
public:
    explicit TUpDown(TComponent* AOwner) : TCustomUpDown(AOwner) {}
};

// A bar showing how far Position lies between Min and Max. It sends no event of its own when the
// position changes.
class TProgressBar : public TWinControl {
    QV_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* AOwner);

    Integer Min() const { return min_; }
    void SetMin(Integer Value);
    Integer Max() const { return max_; }
    void SetMax(Integer Value);
    Integer Position();
    void SetPosition(Integer Value);
    Integer Step() const { return step_; }
    void SetStep(Integer Value);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool Value);
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    Integer min_ = 0;
    Integer max_ = 100;
    Integer position_ = 0;
    // How far the native step message advances the bar; changing it does not move the position.
    Integer step_ = 10;
    bool smooth_ = false;
    TProgressBarOrientation orientation_ = pbHorizontal;
};
