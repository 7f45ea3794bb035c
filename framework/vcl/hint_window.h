// The hint window: a small popup with a line or a few lines of text, drawn by
// us in Application->HintColor and the screen's hint font. It never takes the
// activation or the mouse.
#pragma once

#include "framework/vcl/controls.h"

class THintWindow : public TCustomControl {
    QV_CLASS(THintWindow, TCustomControl)
public:
    explicit THintWindow(TComponent* AOwner);

    // Shows AHint in Rect (screen coordinates, as CalcHintRect gave it moved
    // into place), on top of every window.
    virtual void ActivateHint(TRect Rect, const String& AHint);
    // The window rectangle, at (0, 0), the text needs when it wraps at MaxWidth.
    virtual TRect CalcHintRect(Integer MaxWidth, const String& AHint, void* AData);
    // Hides the window and gives its handle back.
    void ReleaseHandle();
    // Whether the window is on the screen.
    bool IsHintShowing() const;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
};
