// TqxControl, the base of every windowed control of the library: a TqxCanvas
// over its canvas, a look-and-feel whose painter draws its border, optional
// owner-drawn scroll bars with a size grip, a popup menu that may be a platform
// popup menu or any component offering IqxPopupMenu, wheel and middle-button
// scrolling, an internal drag-and-drop operation and the start of platform
// dragging, font listeners, focus rules and the hooks descendants override.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "controls/foundation/canvas.h"
#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/mouse_tracking.h"
#include "controls/foundation/scroll_bar.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/interface_list.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/image_list.h"

class TqxControl;

// Sent to a control when the system's scroll-bar sizes may have changed.
constexpr UINT QXM_NCSIZECHANGED = 0x8131;

// A popup menu of the library's own kind.
class IqxPopupMenu {
public:
    virtual ~IqxPopupMenu() = default;
    virtual bool IsShortCutKey(TWMKey& Message) = 0;
    virtual void Popup(Integer X, Integer Y) = 0;
};

// An object that holds a control's mouse capture and hears when it loses it.
class IqxMouseCaptureObject {
public:
    virtual ~IqxMouseCaptureObject() = default;
    virtual void DoCancelMode() = 0;
};

// Hears every font change of a control.
class IqxFontListener {
public:
    virtual ~IqxFontListener() = default;
    virtual void FontChanged(TObject* Sender, TFont* AFont) = 0;
};

QV_ENUM(TqxControlKey, ckAll, ckArrows, ckChars, ckTab)
QV_SET(TqxControlKeys, TqxControlKey)
QV_ENUM(TqxDragAndDropState, ddsNone, ddsStarting, ddsDragging)
QV_ENUM(TqxMouseButtonKind, qmbLeft, qmbRight, qmbMiddle)

// Directions of ScrollStep.
constexpr Integer qxdirNone = 0;
constexpr Integer qxdirLeft = 1;
constexpr Integer qxdirRight = 2;
constexpr Integer qxdirUp = 3;
constexpr Integer qxdirDown = 4;

// What a control runs while it drags something inside itself.
class TqxDragAndDropObject : public TObject {
    QV_CLASS(TqxDragAndDropObject, TObject)
public:
    explicit TqxDragAndDropObject(TqxControl* AControl);

    TqxControl* Control() const { return control_; }
    TqxCanvas* Canvas() const { return canvas_; }
    bool Dirty() const { return dirty_; }
    void SetDirty(bool AValue);
    TPoint CurMousePos;
    TPoint PrevMousePos;

    virtual void DirtyChanged() {}
    virtual TCursor GetDragAndDropCursor(bool Accepted) { return Accepted ? crDrag : crNoDrop; }
    virtual bool GetImmediateStart() { return false; }
    virtual void EndDragAndDrop(bool) {}
    virtual void BeginDragAndDrop() { DirtyChanged(); }
    virtual void DragAndDrop(const TPoint& P, bool& Accepted);
    virtual void StopDragAndDrop(bool) { SetDirty(true); }

private:
    TqxControl* control_;
    TqxCanvas* canvas_;
    bool dirty_ = false;
};
using TqxDragAndDropObjectClass = TClassOf<TqxDragAndDropObject, TqxControl*>;

// The platform drag object of a library control: it frees itself when the drag
// ends and shows the copy cursor while Ctrl is held over an accepting target.
class TqxDragControlObject : public TDragControlObject {
    QV_CLASS(TqxDragControlObject, TDragControlObject)
public:
    explicit TqxDragControlObject(TControl* AControl) : TDragControlObject(AControl) {}
    void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) override;
    TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
};
using TqxDragControlObjectClass = TClassOf<TqxDragControlObject, TControl*>;

class TqxDragImageList : public TImageList {
    QV_CLASS(TqxDragImageList, TImageList)
public:
    explicit TqxDragImageList(TComponent* AOwner) : TImageList(AOwner) {}
};
using TqxDragImageListClass = TClassOf<TqxDragImageList, TComponent*>;

// The data a scroll-bar update collects before it applies it.
struct TqxScrollBarData {
    Integer Min = 0;
    Integer Max = 100;
    Integer Position = 0;
    Integer PageSize = 0;
    SmallInt SmallChange = 1;
    SmallInt LargeChange = 1;
    bool Enabled = true;
    bool Visible = false;
    bool AllowShow = false;
    bool AllowHide = false;
};

// A scroll bar owned by a TqxControl: it follows the control's look-and-feel
// and focuses its parent on a press.
class TqxControlScrollBar : public TqxScrollBar {
    QV_CLASS(TqxControlScrollBar, TqxScrollBar)
public:
    explicit TqxControlScrollBar(TComponent* AOwner);
    ~TqxControlScrollBar() override;

    TqxScrollBarData Data;
    // Range, position and page when visible, step sizes, then Enabled and Visible.
    void ApplyData();

protected:
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
};

class TqxSizeGrip : public TCustomControl {
    QV_CLASS(TqxSizeGrip, TCustomControl)
public:
    explicit TqxSizeGrip(TComponent* AOwner);

protected:
    void Paint() override;
};

class TqxControl : public TCustomControl {
    QV_CLASS(TqxControl, TCustomControl)
public:
    explicit TqxControl(TComponent* AOwner);
    ~TqxControl() override;
    void BeforeDestruction() override;

    TqxCanvas* QxCanvas() const { return canvas_.get(); }
    TqxLookAndFeel* LookAndFeel() const { return lookAndFeel_.get(); }
    void SetLookAndFeel(TqxLookAndFeel* AValue) { lookAndFeel_->Assign(AValue); }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle AValue);
    TqxControlKeys Keys() const { return keys_; }
    void SetKeys(TqxControlKeys AValue) { keys_ = AValue; }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle AValue);
    bool FocusOnClick() const { return focusOnClick_; }
    void SetFocusOnClick(bool AValue) { focusOnClick_ = AValue; }
    // The menu when it is a platform popup menu.
    TComponent* PopupMenu() const;
    // Anything other than a platform popup menu or an IqxPopupMenu is taken as nil.
    void SetPopupMenu(TComponent* AValue);
    TComponent* PopupMenuComponent() const { return popupMenu_; }
    TqxControlScrollBar* HScrollBar() const { return hScrollBar_.get(); }
    TqxControlScrollBar* VScrollBar() const { return vScrollBar_.get(); }
    TqxSizeGrip* SizeGrip() const { return sizeGrip_.get(); }
    TCursor DefaultCursor() const { return defaultCursor_; }
    TPoint MouseDownPos() const { return mouseDownPos_; }
    bool MousePressed() const { return mousePressed_; }
    void SetBoundsOverride(const TRect& R) { boundsOverride_ = R; }

    void SetScrollBarInfo(TScrollBarKind AKind, Integer AMin, Integer AMax, Integer AStep, Integer APage, Integer APos,
                          bool AAllowShow, bool AAllowHide);
    bool IsHScrollBarVisible() const;
    bool IsVScrollBarVisible() const;
    void InvalidateRect(const TRect& R, bool AEraseBackground);
    void ScrollStep(Integer ADirection);
    bool IsPopupMenuShortCut(TWMKey& Message);
    void AddFontListener(IqxFontListener* AListener) { fontListeners_.Add(AListener); }
    void RemoveFontListener(IqxFontListener* AListener) { fontListeners_.Remove(AListener); }
    void DesignerModified();

    // Internal drag-and-drop.
    TqxDragAndDropState DragAndDropState() const { return dragAndDropState_; }
    void SetDragAndDropState(TqxDragAndDropState AValue);
    TqxDragAndDropObject* GetDragAndDropObject();
    void SetDragAndDropObjectClass(TqxDragAndDropObjectClass AValue) { dragAndDropObjectClass_ = AValue; }
    void FinishDragAndDrop(bool Accepted);
    IqxMouseCaptureObject* MouseCaptureObject() const { return mouseCaptureObject_; }
    void SetMouseCaptureObject(IqxMouseCaptureObject* AValue);
    bool IsPointInDragDetectArea(Integer X, Integer Y) const { return ::IsPointInDragDetectArea(mouseDownPos_, X, Y); }
    TDragImageList* GetDragImageList();
    // The middle-button scrolling mode: runs until a button ends it.
    void MiddleButtonScroll();

    // Operations of the class, in their order.
    virtual bool DoShowPopupMenu(TComponent* APopupMenu, Integer X, Integer Y);
    virtual void ParentBackgroundChanged() {}
    virtual void AfterMouseDown(TMouseButton AButton, Integer X, Integer Y);
    virtual bool DesignTimeDragAllowed(Integer, Integer, TShiftState) { return true; }
    virtual void BeforeMouseDown(TMouseButton, TShiftState, Integer, Integer) {}
    virtual void BringScrollBarsToFront();
    virtual void FinishDragAndCapture();
    virtual bool CanFocusOnClick();
    virtual bool CanFocusOnClickAt(Integer, Integer) { return CanFocusOnClick(); }
    virtual bool CanFocusOnScrollBarClick(TqxControlScrollBar*) { return CanFocusOnClick(); }
    virtual Integer OuterBorderWidth();
    virtual TRect ControlBounds();
    virtual TRect ClientBounds();
    virtual TCursor CursorAt(Integer, Integer) { return defaultCursor_; }
    virtual bool IsDesigning() const { return ComponentState().Contains(csDesigning); }
    virtual bool IsFocused() { return Focused(); }
    // 0 none, 1 horizontal, 2 vertical.
    virtual Integer MouseWheelScrollKind() { return IsVScrollBarVisible() ? 2 : 0; }
    virtual bool WantsEraseBackground() { return false; }
    virtual void SetInternalControlsParent();
    virtual bool IsInternalControl(TControl* AControl) const;
    virtual TqxCustomLookAndFeelPainterClass LookAndFeelPainter() const { return lookAndFeel_->GetPainter(); }
    virtual void LookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues) {}
    virtual TRect HScrollBarBounds();
    virtual TRect SizeGripBounds();
    virtual TRect VScrollBarBounds();
    virtual void InitScrollBarsParameters() {}
    virtual bool HidesScrollBarWhenFits(TScrollBarKind) { return false; }
    virtual bool HasScrollBars() const { return true; }
    virtual bool KeepScrollBarsOnTop() { return true; }
    virtual void Scroll(TScrollBarKind, TScrollCode, Integer&) {}
    virtual void PlaceScrollBars();
    virtual void UpdateScrollBars();
    virtual TqxDragAndDropObjectClass DragAndDropObjectClass();
    virtual void DrawDragImage(TqxCanvas*, const TRect&) {}
    virtual TqxDragImageListClass DragImageListClass() { return TqxDragImageListClass::Of<TqxDragImageList>(); }
    virtual TSize DragImageSize() { return TSize(0, 0); }
    virtual bool HasDragImages() { return false; }
    virtual void InitDragImages(TqxDragImageList* AImageList);
    virtual bool IsFocusable();
    virtual bool StartDragAllowedAt(Integer X, Integer Y);

    // Hooks (message-style in spirit: run by the messages that name them).
    virtual void ColorChanged() {}
    virtual void VisibleChanged() {}
    virtual void AddChildComponent(TComponent* AComponent);
    virtual void RemoveChildComponent(TComponent* AComponent);
    virtual bool AcceptsMouseDownWithoutFocus() { return false; }
    virtual void BoundsChanged() { UpdateScrollBars(); }
    virtual bool CanBeginDrag(Integer, Integer) { return dragAndDropState_ == ddsNone; }
    virtual void CursorChanged() { defaultCursor_ = Cursor(); }
    virtual void CancelMouseOperations();
    virtual void FocusChanged();
    virtual void FontChanged();
    virtual bool GetDesignHitTest(Integer, Integer, TShiftState) {
        return dragAndDropState_ != ddsNone || mousePressed_;
    }
    virtual TqxDragControlObjectClass DragControlObjectClass() {
        return TqxDragControlObjectClass::Of<TqxDragControlObject>();
    }
    virtual bool MayFocus() { return true; }
    virtual void MouseEnter(TControl* AControl);
    virtual void MouseLeave(TControl* AControl);
    void TextChanged() override {}
    virtual void DragAndDrop(const TPoint& P, bool& Accepted);
    virtual void EndDragAndDrop(bool Accepted);
    virtual bool StartDragAndDrop(const TPoint&) { return false; }
    virtual void BeginDragAndDrop();
    virtual bool CanStartDragObject(TObject*) { return true; }

    TNotifyEvent OnFocusChanged;
    TEvent<void(TObject* Sender, TControl* AControl)> OnMouseEnter;
    TEvent<void(TObject* Sender, TControl* AControl)> OnMouseLeave;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
    void DoStartDrag(TObject*& DragObject) override;
    bool DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) override;
    void DoEndDrag(TObject* Target, Integer X, Integer Y) override;
    void WMContextMenu(TWMContextMenu& Message) override;

    void CreateScrollBars();
    void DestroyScrollBars();
    void ScrollBarScroll(TObject* Sender, TScrollCode AScrollCode, Integer& AScrollPos);

private:
    friend class TqxSettingsController;
    void LookAndFeelChangedHandler(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) {
        LookAndFeelChanged(Sender, AChangedValues);
    }
    TqxControlScrollBar* ScrollBarOf(TScrollBarKind AKind) const {
        return AKind == sbHorizontal ? hScrollBar_.get() : vScrollBar_.get();
    }
    void CalculateScrollBarsParameters();
    void NcSizeChanged();
    // The true point of a mouse message on a control too wide for 16-bit coordinates.
    void FixMousePos(Integer& X, Integer& Y) const;

    TBorderStyle borderStyle_ = bsNone;
    bool calculatingScrollBarsParams_ = false;
    std::unique_ptr<TqxCanvas> canvas_;
    TCursor defaultCursor_ = crDefault;
    std::unique_ptr<TqxDragAndDropObject> dragAndDropObject_;
    TqxDragAndDropObjectClass dragAndDropObjectClass_;
    TCursor dragAndDropPrevCursor_ = crDefault;
    TqxDragAndDropState dragAndDropState_ = ddsNone;
    bool finishingDragAndDrop_ = false;
    std::unique_ptr<TqxDragImageList> dragImages_;
    bool focusOnClick_ = true;
    TInterfaceList<IqxFontListener> fontListeners_;
    std::unique_ptr<TqxControlScrollBar> hScrollBar_;
    std::unique_ptr<TqxControlScrollBar> vScrollBar_;
    std::unique_ptr<TqxSizeGrip> sizeGrip_;
    bool initialHScrollBarVisible_ = false;
    bool initialVScrollBarVisible_ = false;
    bool innerUpdate_ = false;
    bool flipBack_ = false;
    TqxControlKeys keys_;
    std::unique_ptr<TqxLookAndFeel> lookAndFeel_;
    bool mousePressed_ = false;
    IqxMouseCaptureObject* mouseCaptureObject_ = nullptr;
    TPoint mouseDownPos_;
    TComponent* popupMenu_ = nullptr;
    TScrollStyle scrollBars_ = ssBoth;
    bool parentBackground_ = true;
    TRect boundsOverride_;
    bool largeMousePos_ = false;
    TPoint largeMousePoint_;
};

// A component owned by a control and streamed as its child.
class TqxControlChildComponent : public TqxComponent {
    QV_CLASS(TqxControlChildComponent, TqxComponent)
public:
    explicit TqxControlChildComponent(TComponent* AOwner);
    TqxControlChildComponent(TqxControl* AControl, bool AAssignOwner);
    ~TqxControlChildComponent() override;

    TqxControl* Control() const { return control_; }
    void SetControl(TqxControl* AValue) { control_ = AValue; }
    TComponent* GetParentComponent() override { return control_; }
    bool HasParent() override { return control_ != nullptr; }
    void SetParentComponent(TComponent* Value) override;

protected:
    virtual void Initialize() {}

private:
    TqxControl* control_ = nullptr;
};

// The hidden window that tells every control with scroll bars when the
// system's scroll-bar sizes change.
class TqxSettingsController : public TObject {
    QV_CLASS(TqxSettingsController, TObject)
public:
    TqxSettingsController() = default;
    ~TqxSettingsController() override;
    void AddListener(TqxControl* AControl);
    void RemoveListener(TqxControl* AControl);
    int ListenerCount() const { return static_cast<int>(controls_.size()); }
    HWND Window() const { return window_ ? window_->Handle() : nullptr; }

private:
    class Window_;
    std::vector<TqxControl*> controls_;
    std::unique_ptr<TqxMessageWindow> window_;
};
TqxSettingsController* SettingsController();

// Shared routines.
bool ShowPopupMenu(TControl* AControl, TComponent* APopupMenu, Integer X, Integer Y);
bool IsPopupMenuShortCut(TComponent* APopupMenu, TWMKey& Message);
Integer GetPopupMenuHeight(TComponent* APopupMenu);
bool HasParentWithHandle(TControl* AControl);
UINT DoubleClickTime();
void MapWindowPoint(HWND AFrom, HWND ATo, TPoint& P);
void MapWindowRect(HWND AFrom, HWND ATo, TRect& R);
void GetSystemScrollBarSizes(TSize& ASize);
// AValueType: 0 integer, 1 float, 2 float with exponent.
bool IsNumericChar(WideChar Ch, Integer AValueType);
bool IsTextChar(WideChar Ch);
Word TranslateKey(Word AKey);
// Middle-button scrolling: the direction (qxdir...) and speed (0 in the neutral
// square of side AAnchorWidth around the anchor, else 1 to 12) for a cursor
// point, and whether it left that square.
struct TqxMiddleScrollMotion {
    Integer Direction = qxdirNone;
    Integer Speed = 0;
    bool Moved = false;
};
TqxMiddleScrollMotion MiddleScrollMotionAt(const TPoint& P, const TPoint& AAnchor, Integer AAnchorWidth, bool AHorz,
                                           bool AVert);
// The platform drag object of the drag running now, as the last drag-over saw it.
TDragObject* CurrentDragObject();
