// TqxCustomEditPopupWindow: the window a drop-down editor shows beside itself.
// Over the popup window of the editor framework it adds a frame by popup border
// style, a sunken client edge, a 3-pixel shadow, a system panel along the edge
// away from the editor with a close button and, when sizeable, a size grip in
// the corner the popup extends to; resizing by a ghost frame; and the size
// fitted to the editor's content. Geometry and painting live in its view info.
#pragma once

#include "framework/rtl/win32.h"

#include "controls/editcore/edit_popup_window.h"
#include "controls/editcore/edit_styles.h"
#include "controls/editcore/lookup_data.h"
#include "controls/foundation/look_and_feel.h"

// Why a drop-down editor's popup closed.
QV_ENUM(TqxPopupCloseReason, pcrOther, pcrTab, pcrToggle, pcrCancel, pcrAccept)

// The popup window asks the editor only through this.
class IqxEditPopupWindowOwner {
public:
    virtual ~IqxEditPopupWindowOwner() = default;
    // The rectangle the popup is aligned to, in the editor's parent's coordinates.
    virtual void GetPopupOwnerRect(TRect& R) = 0;
    virtual void GetPopupContentSize(TSize& ASize) = 0;
    virtual void SetPopupContentBounds(const TRect& R) = 0;
    virtual void CloseUp(TqxPopupCloseReason AReason) = 0;
    virtual bool IsPopupSizeAdjustable() = 0;
    virtual TqxLookAndFeelKind PopupLookAndFeelKind() = 0;
    // The lookup data when the popup shows its list, else nil.
    virtual IqxTextEditLookupData* PopupLookupList() = 0;
    // The user resized the popup: its size is to be remembered.
    virtual void PopupResizedByUser() = 0;
    virtual bool PopupSizeRemembered() = 0;
};

// Grip corners.
constexpr Integer qxgcTopLeft = 0;
constexpr Integer qxgcTopRight = 1;
constexpr Integer qxgcBottomLeft = 2;
constexpr Integer qxgcBottomRight = 3;

// Width of the shadow right of and below the popup.
constexpr Integer kEditPopupShadowWidth = 3;

class TqxCustomEditPopupWindowViewInfo : public TqxContainerViewInfo {
    QV_CLASS(TqxCustomEditPopupWindowViewInfo, TqxContainerViewInfo)
public:
    TqxEditPopupBorderStyle BorderStyle = epbsDefault;
    bool ClientEdge = false;
    bool CloseButton = false;
    bool NativeStyle = false;
    bool Shadow = false;
    bool Sizeable = false;
    bool SysPanelStyle = false;

    TRect CloseButtonRect;
    TqxLookAndFeelKind CloseButtonKind = lfStandard;
    TqxButtonState CloseButtonState = qxbsNormal;
    // The window theme's close-button state; 0 when not drawn by the theme.
    Integer CloseButtonNativeState = 0;
    Integer MinSysPanelHeight = 0;
    Integer SysPanelHeight = 0;
    Integer SizingOffset = 0;
    Integer SizeGripCorner = qxgcBottomRight;
    TRect SizeGripRect;
    TRect SizeGripSizingRect;
    // The bounds less the frame (and the shadow).
    TRect InnerRect;

    // Operations of the class, in their order.
    virtual void Calculate();
    virtual void DrawBorderFrame(TqxCanvas* ACanvas, TRect& R);
    virtual void CalculateClientExtent(TRect& R);
    virtual void GetClientExtent(TRect& R) { CalculateClientExtent(R); }
    virtual Integer GetSysPanelHeight();
    // Sets the shared sizing directions; False where (X, Y) resizes nothing.
    virtual bool GetSizingDirection(Integer X, Integer Y);

    void InternalPaint(TqxCanvas* ACanvas) override;

    Integer FrameWidth() const;
    Integer ClientEdgeWidth() const;
    bool GripAtTop() const { return SizeGripCorner == qxgcTopLeft || SizeGripCorner == qxgcTopRight; }
    bool GripAtLeft() const { return SizeGripCorner == qxgcTopLeft || SizeGripCorner == qxgcBottomLeft; }

private:
    // The panel height before the minimum applies.
    Integer MeasuredPanelHeight();
    void DrawSizeGrip(TqxCanvas* ACanvas);
    void DrawCloseButton(TqxCanvas* ACanvas);
};

class TqxCustomEditPopupWindow : public TqxCustomPopupWindow {
    QV_CLASS(TqxCustomEditPopupWindow, TqxCustomPopupWindow)
public:
    explicit TqxCustomEditPopupWindow(TControl* AOwnerControl);
    ~TqxCustomEditPopupWindow() override;

    TqxCustomEditPopupWindowViewInfo* ViewInfo() const {
        return static_cast<TqxCustomEditPopupWindowViewInfo*>(TqxCustomPopupWindow::ViewInfo());
    }
    IqxEditPopupWindowOwner* Edit() const;

    // Set by the editor before each opening; "mirrored" values go to the view info too.
    bool FitContent() const { return fitContent_; }
    void SetFitContent(bool AValue) { fitContent_ = AValue; }
    TqxEditPopupBorderStyle FrameStyle() const { return ViewInfo()->BorderStyle; }
    void SetFrameStyle(TqxEditPopupBorderStyle AValue) { ViewInfo()->BorderStyle = AValue; }
    bool HasClientEdge() const { return ViewInfo()->ClientEdge; }
    void SetHasClientEdge(bool AValue) { ViewInfo()->ClientEdge = AValue; }
    bool ShowCloseButton() const { return ViewInfo()->CloseButton; }
    void SetShowCloseButton(bool AValue) { ViewInfo()->CloseButton = AValue; }
    Integer MinimumHeight() const { return minimumHeight_; }
    void SetMinimumHeight(Integer AValue) { minimumHeight_ = AValue; }
    Integer MinimumWidth() const { return minimumWidth_; }
    void SetMinimumWidth(Integer AValue) { minimumWidth_ = AValue; }
    bool ThemedPaint() const { return ViewInfo()->NativeStyle; }
    void SetThemedPaint(bool AValue) { ViewInfo()->NativeStyle = AValue; }
    Integer RequestedHeight() const { return requestedHeight_; }
    void SetRequestedHeight(Integer AValue) { requestedHeight_ = AValue; }
    Integer RequestedWidth() const { return requestedWidth_; }
    void SetRequestedWidth(Integer AValue) { requestedWidth_ = AValue; }
    bool DropShadow() const { return ViewInfo()->Shadow; }
    void SetDropShadow(bool AValue) { ViewInfo()->Shadow = AValue; }
    bool UserSizeable() const { return ViewInfo()->Sizeable; }
    void SetUserSizeable(bool AValue) { ViewInfo()->Sizeable = AValue; }
    bool ShowSysPanel() const { return ViewInfo()->SysPanelStyle; }
    void SetShowSysPanel(bool AValue) { ViewInfo()->SysPanelStyle = AValue; }
    Integer MinimumPanelHeight() const { return ViewInfo()->MinSysPanelHeight; }
    void SetMinimumPanelHeight(Integer AValue) { ViewInfo()->MinSysPanelHeight = AValue; }
    // A mouse resize is running.
    bool Resizing() const;
    // Destroys the window, which is made again when next shown.
    void DestroyPopupHandle() {
        if (HandleAllocated()) DestroyHandle();
    }

    // Operations of the class, in their order.
    void CalculateViewInfo() override;
    virtual void ForwardChar(WideChar AKey);
    virtual void GetMinSize(TSize& ASize);

    // Owner bounds from the editor, view info, content bounds, repaint.
    void UpdateAfterResize();
    // The window region: frame and shadow, less the shadow strip over the editor.
    void SetWindowRegion();
    // Below the editor (the grip corner is at the bottom).
    bool OpenedBelow() const { return !ViewInfo()->GripAtTop(); }

    bool IsSizeAdjustable() override;
    void CalculatePosition(TPoint& P) override;
    void FitToChildren() override;
    void DoClosed() override;
    void DoClosing() override;
    void CloseByModalResult() override;

protected:
    // Descendants with a view info of their own name it here.
    TqxCustomEditPopupWindow(TControl* AOwnerControl, TqxContainerViewInfoClass AViewInfoClass);

    void AdjustClientRect(TRect& Rect) override;
    bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Resize() override;
    void MouseLeave(TControl* AControl) override;
    void Dispatch(TMessage& Message) override;
    // Draws the ghost frame at R, erasing the last one.
    void DrawSizeFrame(const TRect& R);
    // The owner rectangle in screen coordinates.
    TRect OwnerScreenRect();

private:
    void SetCloseButtonState(TqxButtonState AState);
    void UpdateSizingCursor(Integer X, Integer Y);
    void ResizeTo(Integer X, Integer Y);

    bool fitContent_ = false;
    Integer minimumHeight_ = 0;
    Integer minimumWidth_ = 0;
    Integer requestedHeight_ = 0;
    Integer requestedWidth_ = 0;
};

// Private message: a character the editor forwards to the focused control of its popup.
constexpr UINT CM_QX_POPUPFORWARDCHAR = 0x806B;
