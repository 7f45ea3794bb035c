// TqxContainer: the control every editor derives from. It hosts at most one
// inner window, paints the frame and background around it by its active style,
// clips itself and the inner window with window regions so that a shadow and
// missing edges show, follows the mouse for hot tracking, moves focus between
// itself and the inner window, and lays its own scroll bars over the inner
// window's native ones. Geometry and colours are computed into a
// TqxContainerViewInfo, which paints them.
#pragma once

#include "framework/rtl/win32.h"

#include "controls/editcore/container_styles.h"
#include "controls/foundation/control.h"
#include "controls/foundation/mouse_tracking.h"
#include "controls/foundation/themes.h"

class TqxContainer;

// Posted to a container to copy the inner window's scroll state to its own bars.
constexpr UINT QXM_UPDATEINNERSCROLLBARS = 0x8068;

// Width of the shadow along the right and the bottom.
constexpr Integer qxContainerShadowWidth = 3;

QV_ENUM(TqxContainerStateItem, qcsNormal, qcsFocused, qcsDisabled, qcsHot)
QV_SET(TqxContainerState, TqxContainerStateItem)

// Hot state of a view info.
constexpr Byte qxhsNoHotTrack = 0;
constexpr Byte qxhsNotHot = 1;
constexpr Byte qxhsHot = 2;

// Mouse button codes of RefreshViewState.
constexpr Integer qxcmbNone = 0;
constexpr Integer qxcmbLeft = 1;
constexpr Integer qxcmbRight = 2;
constexpr Integer qxcmbMiddle = 3;
Integer ToContainerMouseButton(TMouseButton AButton);

// Implemented by every window a container hosts.
class IqxContainerInnerControl {
public:
    virtual ~IqxContainerInnerControl() = default;
    virtual TWinControl* GetHostedControl() = 0;
    virtual TqxContainer* GetControlContainer() = 0;
};

// The remembered window region of the inner control.
struct TqxContainerInnerControlRegion {
    bool WholeVisible = true;
    TRect Rect;
};

class TqxContainerViewInfo : public TObject {
    QV_CLASS(TqxContainerViewInfo, TObject)
public:
    TqxContainerViewInfo() = default;

    TColor BackgroundColor = clWindow;
    TColor BorderColor = clDefault;
    TRect BorderRect;                               // inside the frame
    TqxContainerBorderStyle BorderStyle = cbsNone;  // as drawn
    Integer BorderWidth = 0;
    TRect Bounds;
    TRect ClientRect;  // where the inner control goes
    TqxContainerState ContainerState{qcsNormal};
    TqxBorders Edges;
    Byte HotState = qxhsNoHotTrack;
    bool NativeStyle = false;
    bool Shadow = false;
    Integer NativePart = 0;
    Integer NativeState = 0;
    TqdThemeClass ThemeClass = totEdit;

    virtual void DrawBorder(TqxCanvas* ACanvas, const TRect& R);
    virtual TqxContainerBorderStyle GetBorderStyle() const { return BorderStyle; }
    virtual void InternalPaint(TqxCanvas* ACanvas);
    virtual void SetBackgroundColor(TColor AValue) { BackgroundColor = AValue; }
    virtual void Assign(TqxContainerViewInfo* ASource) { ClientRect = ASource->ClientRect; }
    // The caller owns the region.
    virtual TqxRegion* GetChangedRegion(TqxContainerViewInfo*) { return new TqxRegion(); }
    virtual void OffsetRects(Integer DX, Integer DY);
    virtual void Paint(TqxCanvas* ACanvas) { InternalPaint(ACanvas); }
};
using TqxContainerViewInfoClass = TClassOf<TqxContainerViewInfo>;

class TqxContainer : public TqxControl, public IqxContainerStyleOwner, public IqxMouseTrackingCaller {
    QV_CLASS(TqxContainer, TqxControl)
public:
    explicit TqxContainer(TComponent* AOwner);
    ~TqxContainer() override;

    TWinControl* InnerControl() const { return innerControl_; }
    TqxContainerViewInfo* ViewInfo() const { return viewInfo_.get(); }
    TqxContainerStyles* Styles() const { return styles_.get(); }
    TqxContainerStyle* ActiveStyle();
    TqxContainerStyle* Style() const { return styles_->GetNormalStyle(); }
    TqxContainerStyle* GetStyle() const { return Style(); }
    void SetStyle(TqxContainerStyle* AValue) { styles_->AssignNormalStyle(AValue); }
    TqxContainerStyle* StyleDisabled() const { return styles_->GetDisabledStyle(); }
    void SetStyleDisabled(TqxContainerStyle* AValue) { styles_->AssignDisabledStyle(AValue); }
    TqxContainerStyle* StyleFocused() const { return styles_->GetFocusedStyle(); }
    void SetStyleFocused(TqxContainerStyle* AValue) { styles_->AssignFocusedStyle(AValue); }
    TqxContainerStyle* StyleHot() const { return styles_->GetHotStyle(); }
    void SetStyleHot(TqxContainerStyle* AValue) { styles_->AssignHotStyle(AValue); }

    bool RefreshViewStateAtCursor(bool AIsMouseEvent);
    void PostUpdateInnerScrollBars();
    // Each lock raises a counter, each unlock lowers it (never below zero).
    void LockInnerControlAlign(bool ALock);
    void LockContextPopup(bool ALock);
    bool IsDestroying() const;
    void SetDragMode(TDragMode AValue);
    TDragKind GetDragKind() const { return DragKind(); }
    // Inner controls set it while they pass a mouse press on to the container.
    void SetForwardedMouseEvent(bool AValue) { forwardedMouseEvent_ = AValue; }

    bool Focused() override;
    void SetFocus() override;
    TRect ClientBounds() override;
    TDragImageList* GetDragImages() override;
    bool CanFocusOnClick() override;
    bool MayFocus() override;
    // The children are not tab stops of their own; while the inner control is the
    // form's active control it stands in the container's place.
    void GetTabOrderList(std::vector<TWinControl*>& List) override;

    // Operations of the class, in their order.
    virtual bool IsFocusWithin() { return Focused(); }
    virtual void ApplyStyleToInnerControl();
    virtual void CalculateViewInfo(const TPoint& P, bool AHotTrack);
    virtual bool CanShowPopupMenu(const TPoint&) { return true; }
    virtual void ContainerStyleChanged(TObject* Sender);
    virtual void ReservedHookA() {}
    virtual void ReservedHookB() {}
    virtual bool DefaultParentColor() const { return false; }
    virtual void MouseTrackingLeave();
    virtual void GetBorderExtent(TRect& R);
    virtual void CalculateInnerControlRegion(const TRect& ABounds, TWinControl* AControl,
                                             TqxContainerInnerControlRegion& ARegion);
    virtual void GetVisibleBounds(TRect& R);
    virtual TqxContainerStyleClass GetStyleClass() const { return styleClass_; }
    virtual TqxContainerStylesClass GetStylesClass() const { return stylesClass_; }
    virtual TqxContainerViewInfoClass GetViewInfoClass() const { return viewInfoClass_; }
    virtual bool HasShadow();
    virtual TqxContainerStyle* InternalGetActiveStyle();
    virtual TqxContainerStyleValues GetIgnoredStyleValues() const { return 0; }
    virtual bool HasChildTabStops() { return false; }
    virtual bool IsTransparentBackground() { return false; }
    virtual bool RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent);
    virtual void AdjustInnerControl();
    virtual void ClipToVisibleBounds();
    virtual bool HandlesTabKey() { return false; }
    virtual void ReservedHookC() {}
    virtual void UpdateScrollBarPosition(TqxControlScrollBar* AScrollBar);
    virtual TqdThemeClass GetThemeClass() const { return totEdit; }
    virtual Integer GetNativePart() const { return 1; }
    virtual Integer GetNativeState() const;
    virtual void GetScrollBarBounds(const TRect& AScreenRect, TRect& R);
    virtual bool GetScrollBarEnabled(TqxControlScrollBar* AScrollBar, const SCROLLBARINFO& AInfo);
    virtual bool GetInnerScrollBarInfo(SCROLLBARINFO& AInfo, TScrollBarKind AKind);
    virtual bool IsInnerScrollBarVisible(const SCROLLBARINFO& AInfo);
    virtual bool IsNativeStyle() const;
    virtual void FocusInnerControl();
    virtual void SetDragKind(TDragKind AValue);
    virtual void SetScrollBarVisible(TqxControlScrollBar* AScrollBar, bool AVisible);
    virtual void ResetInnerControlRegion() { innerControlRegion_.WholeVisible = true; }
    virtual void GetHotTrackBounds(TRect& R);
    virtual bool HasPopupWindow() const { return false; }
    virtual bool InnerControlDefaultHandler(TMessage&) { return false; }
    virtual bool InnerControlMessage(TMessage& Message);
    virtual bool IsInplace() const { return false; }
    virtual void UpdateInnerScrollBars(bool AValuesOnly);

    // The style owner.
    bool StyleOwnerParentColor() const override { return ParentColor(); }
    void StyleOwnerSetParentColor(bool AValue) override { SetParentColor(AValue); }
    bool StyleOwnerParentFont() const override { return ParentFont(); }
    void StyleOwnerSetParentFont(bool AValue) override { SetParentFont(AValue); }
    bool StyleOwnerDefaultParentColor() const override { return DefaultParentColor(); }
    bool StyleOwnerIsInplace() const override { return IsInplace(); }
    TqxContainerStyleValues StyleOwnerIgnoredValues() const override { return GetIgnoredStyleValues(); }
    bool StyleOwnerParentControlColor(TColor& AColor) const override;

    // Mouse tracking ends: the mouse left the hot-track bounds.
    void MouseLeave() override { MouseTrackingLeave(); }
    void MouseEnter(TControl* AControl) override;
    void MouseLeave(TControl* AControl) override;

protected:
    // Descendants name their style, view-info and style-set classes here (they are
    // needed while constructing).
    TqxContainer(TComponent* AOwner, TqxContainerStyleClass AStyleClass, TqxContainerViewInfoClass AViewInfoClass,
                 TqxContainerStylesClass AStylesClass = nullptr);
    // Sets the inner control (the descendant that creates it calls this).
    void SetInnerControl(TWinControl* AValue) { innerControl_ = AValue; }
    // ParentColor from DefaultParentColor, IsInplace and the normal style's colour.
    void InitParentColor();

    void AlignControls(TControl* AControl, TRect& Rect) override;
    void AdjustClientRect(TRect& Rect) override;
    void ChangeScale(Integer M, Integer D) override;
    void CreateParams(TCreateParams& Params) override;
    void CreateWindowHandle(const TCreateParams& Params) override;
    void CreateWnd() override;
    void CursorChanged() override;
    bool DesignTimeDragAllowed(Integer, Integer, TShiftState) override { return false; }
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void Dispatch(TMessage& Message) override;
    void FocusChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void Resize() override;
    void WndProc(TMessage& Message) override;
    // Clips the window to its visible bounds (and shadow).
    void SetShadowedRegion();

private:
    bool InnerHasFocus() const;
    bool OwnWindowHasFocus() const;

    TqxContainerState cachedState_{qcsNormal};
    TqxContainerStyle* cachedStyle_ = nullptr;
    TWinControl* innerControl_ = nullptr;
    TqxContainerInnerControlRegion innerControlRegion_;
    bool forwardedMouseEvent_ = false;
    bool destroying_ = false;
    bool adjustingInnerControl_ = false;
    bool refreshingViewState_ = false;
    bool applyingStyle_ = false;
    bool creating_ = false;
    Integer innerControlAlignLock_ = 0;
    Integer contextPopupLock_ = 0;
    TqxContainerStyleClass styleClass_;
    TqxContainerStylesClass stylesClass_;
    TqxContainerViewInfoClass viewInfoClass_;
    std::unique_ptr<TqxContainerStyles> styles_;
    std::unique_ptr<TqxContainerViewInfo> viewInfo_;
};

// Frame width of a border style.
Integer ContainerBorderWidth(TqxContainerBorderStyle ABorderStyle);
// The container itself, or the one an inner control reports, else nil.
TqxContainer* ContainerOfControl(TControl* AControl);
// The square between a container's own visible scroll bars, in the inner
// window's coordinates; empty unless both bars show.
TRect InnerControlSizeGripRect(TWinControl* AInnerControl);
// One screen canvas for measuring text, alive between start-up and shut-down.
TqxScreenCanvas* ContainerScreenCanvas();
TRect ControlSizeRect(TControl* AControl);
void CopyFont(TFont* ASource, TFont* ADest);
TShiftState CurrentShiftState();
TPoint GetCursorScreenPos();
void InvalidateControlRect(TWinControl* AControl);
// Invalidates the parts of the control outside R.
void InvalidateRectOutside(TWinControl* AControl, const TRect& R, bool AEraseBackground);
// Invalidates R less AInner (all of R when AInner is empty).
void InvalidateRectOutside(TWinControl* AControl, const TRect& R, const TRect& AInner, bool AEraseBackground);
// R moved inward by AWidth on each side not in AEdges.
void ShrinkRectWhereNoBorder(TRect& R, TqxBorders AEdges, Integer AWidth);
// The window's region: none with ANoRegion, else R (with its copy moved by the
// shadow width when AShadow) less AHole when that is not empty. The window is
// told only when the region changes.
void SetShadowedWindowRegion(HWND AWindow, const TRect& R, bool ANoRegion, const TRect& AHole, bool AShadow);
bool OwnScrollBarsSupported();
bool QueryScrollBarInfo(HWND AWindow, LONG AObject, SCROLLBARINFO& AInfo);
bool NativeStyleThemeUsable(TqdThemeClass AThemeClass);
