// TqxPopupWindow: the borderless stay-on-top form every drop-down of the
// library descends from. It sizes itself around its children plus a frame,
// places itself beside an owner rectangle, flips to the side with more room
// inside the work area of the owner's monitor and keeps itself inside it, draws
// its frame, keeps the caption of the window active before it looking active,
// and closes when it or the application is deactivated.
#pragma once

#include "framework/rtl/win32.h"

#include <functional>
#include <memory>

#include "controls/foundation/canvas.h"
#include "framework/vcl/forms.h"

QV_ENUM(TqxPopupAlignHorz, phaLeft, phaCenter, phaRight)
QV_ENUM(TqxPopupAlignVert, pvaTop, pvaCenter, pvaBottom)
QV_ENUM(TqxPopupWindowBorderStyle, pwbsNone, pwbsSingle, pwbsFlat, pwbs3D)
QV_ENUM(TqxPopupDirection, podHorizontal, podVertical)

// Sides of FrameOffset and FrameWidth.
constexpr Integer qxsLeft = 0;
constexpr Integer qxsTop = 1;
constexpr Integer qxsRight = 2;
constexpr Integer qxsBottom = 3;

// Where a popup of the given size goes beside AOwner (screen coordinates): by
// direction and alignment, flipped along the direction to the side with more
// room inside the work area, and kept inside it across the direction (and along
// it when centred). AWorkArea gives the work area for the reference point.
TPoint CalculatePopupPosition(const TRect& AOwner, Integer AWidth, Integer AHeight, TqxPopupDirection ADirection,
                              TqxPopupAlignHorz AAlignHorz, TqxPopupAlignVert AAlignVert,
                              const std::function<TRect(const TPoint&)>& AWorkArea);

// The work area of the monitor nearest to P, by the monitor functions bound by
// name; the desktop work area when they are missing.
void GetMonitorWorkArea(const TPoint& P, TRect& R);

class TqxPopupWindow : public TForm {
    QV_CLASS(TqxPopupWindow, TForm)
public:
    explicit TqxPopupWindow(TComponent* AOwner = nullptr);
    ~TqxPopupWindow() override;

    bool Adjustable() const { return adjustable_; }
    void SetAdjustable(bool AValue) { adjustable_ = AValue; }
    TqxPopupAlignHorz AlignHorz() const { return alignHorz_; }
    void SetAlignHorz(TqxPopupAlignHorz AValue) { alignHorz_ = AValue; }
    TqxPopupAlignVert AlignVert() const { return alignVert_; }
    void SetAlignVert(TqxPopupAlignVert AValue) { alignVert_ = AValue; }
    Integer BorderSpace() const { return borderSpace_; }
    void SetBorderSpace(Integer AValue) { borderSpace_ = AValue; }
    TqxPopupWindowBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TqxPopupWindowBorderStyle AValue);
    TqxCanvas* QxCanvas() const { return canvas_.get(); }
    TqxPopupDirection Direction() const { return direction_; }
    void SetDirection(TqxPopupDirection AValue) { direction_ = AValue; }
    TColor FrameColor() const { return frameColor_; }
    void SetFrameColor(TColor AValue) { frameColor_ = AValue; }
    const TRect& OwnerBounds() const { return ownerBounds_; }
    void SetOwnerBounds(const TRect& AValue) { ownerBounds_ = AValue; }
    TControl* OwnerParent() const { return ownerParent_; }
    void SetOwnerParent(TControl* AValue) { ownerParent_ = AValue; }
    HWND PrevActiveWindow() const { return prevActiveWindow_; }

    virtual void CalculatePosition(TPoint& P);
    virtual void FitToChildren();
    virtual Integer FrameOffset(Integer ASide) { return FrameWidth(ASide) + borderSpace_; }
    virtual Integer FrameWidth(Integer ASide);
    virtual void InheritOwnerFont();
    virtual void DrawFrame();
    virtual void ClosePopup() { Hide(); }
    virtual void Popup();
    virtual void VisibleChanged() {}

protected:
    void Paint() override;
    void Deactivate() override;
    void Dispatch(TMessage& Message) override;

private:
    bool adjustable_ = true;
    TqxPopupAlignHorz alignHorz_ = phaLeft;
    TqxPopupAlignVert alignVert_ = pvaBottom;
    Integer borderSpace_ = 0;
    TqxPopupWindowBorderStyle borderStyle_ = pwbsNone;
    std::unique_ptr<TqxCanvas> canvas_;
    TqxPopupDirection direction_ = podVertical;
    TColor frameColor_ = clWindowText;
    TRect ownerBounds_;
    TControl* ownerParent_ = nullptr;
    HWND prevActiveWindow_ = nullptr;
};
