// Controls: TControl (bounds, parent, visibility, font and colour, text, mouse),
// TWinControl (a window of its own: handle life, the window procedure, children,
// alignment, focus and keys), TCustomControl and TGraphicControl (controls that
// paint themselves, with and without a window).
//
// Messages reach a control through WindowProc (by default WndProc), which
// passes them to Dispatch; Dispatch calls the handler of the message number and
// sends the rest to DefaultHandler (for a windowed control the window class's
// own procedure). Descendants override any of the three or one handler.
#pragma once

#include "framework/rtl/win32.h"
#include "framework/rtl/alignment.h"
#include "framework/vcl/cursors.h"

#include <functional>
#include <memory>
#include <vector>

#include "framework/rtl/component.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/geometry.h"
#include "framework/vcl/graphics.h"
#include "framework/vcl/messages.h"

class TWinControl;
class TCustomForm;
class TControl;
class TImageList;
class TDragObject;
class TBasicAction;
class TControlActionLink;

QV_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
QV_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
QV_SET(TAnchors, TAnchorKind)
QV_ENUM(TControlStyleItem, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
        csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
        csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csParentBackground)
QV_SET(TControlStyle, TControlStyleItem)
QV_ENUM(TControlStateItem, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
        csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking)
QV_SET(TControlState, TControlStateItem)
QV_ENUM(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
QV_SET(TShiftState, TShiftStateItem)
QV_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
QV_ENUM(TDragMode, dmManual, dmAutomatic)
QV_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
QV_ENUM(TDragKind, dkDrag, dkDock)
QV_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;  // controls take bsNone or bsSingle
QV_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
QV_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
        imSHanguel, imHanguel)
using TImeName = String;

using TCaption = String;
using TModalResult = Integer;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrAll = mrNo + 1;
constexpr TModalResult mrNoToAll = mrAll + 1;
constexpr TModalResult mrYesToAll = mrNoToAll + 1;

// Cursors (framework/vcl/cursors.h) by number in the screen's cursor list.
const TTypeInfo* TypeInfoTCursor();

// Key and shift state helpers.
TShiftState KeysToShiftState(Word Keys);           // MK_* flags of mouse messages
TShiftState KeyDataToShiftState(Integer KeyData);  // key messages: Alt from the data, the rest from the keyboard
TShiftState KeyboardStateToShiftState();
using TShortCut = Word;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
TShortCut ShortCut(Word Key, TShiftState Shift);
// Whether `key` is the accelerator (the character after '&') of `caption`.
bool IsAccel(Word key, const String& caption);

// Events.
using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, WideChar& Key)>;
using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = TEvent<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TDragOverEvent =
    TEvent<void(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, Integer X, Integer Y)>;
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, Integer X, Integer Y)>;
using TStartDragEvent = TEvent<void(TObject* Sender, TObject*& DragObject)>;
using TStartDockEvent = TEvent<void(TObject* Sender, TObject*& DragObject)>;
using TMouseWheelUpDownEvent = TEvent<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = TEvent<void(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize)>;
using TAlignPositionEvent = TEvent<void(TWinControl* Sender, TControl* Control, Integer& NewLeft, Integer& NewTop,
                                        Integer& NewWidth, Integer& NewHeight, TRect& AlignRect)>;

// What the menus contribute to the key and mouse handling of controls and
// forms. The menu area fills these in; empty, controls have no menus.
struct TMenuHooks {
    // Whether Menu (a main or popup menu) takes the key as one of its shortcuts
    // (and ran the item).
    std::function<bool(TComponent* Menu, TWMKey& Message)> IsShortCut;
    // Shows a popup menu for Control at a screen point; whether it was shown.
    std::function<bool(TComponent* Menu, TControl* Control, TPoint ScreenPos)> Popup;
    // The menu bar of a form's main menu (nullptr: none).
    std::function<HMENU(TComponent* Menu)> MenuHandle;
    // A WM_COMMAND from a menu item of the form's menus (main or popup);
    // whether an item took it.
    std::function<bool(TComponent* Menu, Word Command)> DispatchCommand;
    // Owner-draw requests (WM_MEASUREITEM, WM_DRAWITEM) and access keys
    // (WM_MENUCHAR) for menu items that reach a form; whether the menus answered.
    std::function<bool(TComponent* Menu, TMessage& Message)> MenuMessage;
};
extern TMenuHooks MenuHooks;

// Limits of a control's size; 0 is no limit.
class TSizeConstraints : public TPersistent {
    QV_CLASS(TSizeConstraints, TPersistent)
public:
    explicit TSizeConstraints(TControl* Control = nullptr) : control_(Control) {}
    void Assign(TPersistent* Source) override;

    Integer MinWidth() const { return minWidth_; }
    void SetMinWidth(Integer Value);
    Integer MinHeight() const { return minHeight_; }
    void SetMinHeight(Integer Value);
    Integer MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(Integer Value);
    Integer MaxHeight() const { return maxHeight_; }
    void SetMaxHeight(Integer Value);
    void Apply(Integer& Width, Integer& Height) const;
    void Scale(Integer M, Integer D);  // every limit by M/D

    TNotifyEvent OnChange;

private:
    void Changed();
    TControl* control_;
    Integer minWidth_ = 0;
    Integer minHeight_ = 0;
    Integer maxWidth_ = 0;
    Integer maxHeight_ = 0;
};

// What a hint will show: a control answering CM_HINTSHOW may change any of it,
// or answer nonzero to show none.
struct THintInfo {
    TControl* HintControl = nullptr;
    TPoint HintPos;            // screen point of the hint window's top-left corner
    Integer HintMaxWidth = 0;  // the text wraps at this width
    TColor HintColor = clInfoBk;
    TRect CursorRect;          // client rectangle of HintControl the hint belongs to
    TPoint CursorPos;          // the mouse in HintControl's client coordinates
    Integer HideTimeout = 0;   // milliseconds the hint stays; 0 until the mouse leaves
    String HintStr;            // the short hint
    void* HintData = nullptr;  // passed on to the hint window's CalcHintRect
};

// CM_HINTSHOW: the hint about to show for the control.
struct TCMHintShow {
    UINT Msg;
    UINT MsgFiller;
    WPARAM Reserved;
    THintInfo* HintInfo;
    LRESULT Result;
};

// The parts of a hint "short|long": the short one shows in the hint window, the
// long one in Application->Hint (a status bar). Without "|" both are the whole.
String GetShortHint(const String& Hint);
String GetLongHint(const String& Hint);

// Dragging. One drag runs at a time. It starts with BeginDrag (at once or once
// the mouse moved the threshold) and asks the source for a drag object
// (DoStartDrag / OnStartDrag; without one the source is dragged by a drag-control
// object of its own). While it runs, the control under the mouse is asked with
// CM_DRAG: dmFindTarget (which control of a window takes it), dmDragEnter,
// dmDragMove and dmDragLeave (whether it accepts: OnDragOver), and at the end
// dmDragDrop (OnDragDrop) on the accepting target or dmDragCancel after Esc or
// CancelDrag. The drag object learns the end in Finished; a drag-control object
// passes it to its control's DoEndDrag (OnEndDrag). The drag object's images
// follow the mouse over targets with csDisplayDragImage.
//
// The application's message loop passes every message to DragFilterMessage
// first; a control's private message loop must do so too.
QV_ENUM(TDragMessage, dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget)
using TDragImageList = TImageList;

struct TDragRec {
    TPoint Pos;  // the mouse, screen coordinates
    TDragObject* Source = nullptr;
    TControl* Target = nullptr;  // the control the message is for
    bool Docking = false;
};

// CM_DRAG. Result: for dmDragEnter/dmDragMove/dmDragLeave whether the target
// accepts; for dmFindTarget the TControl* that takes the drag.
struct TCMDrag {
    UINT Msg;
    UINT MsgFiller;
    WPARAM DragMessage;  // TDragMessage
    TDragRec* DragRec;
    LRESULT Result;
};

// What a drag carries. Descendants say which cursor and images show and hear
// how the drag ended.
class TDragObject : public TObject {
    QV_CLASS(TDragObject, TObject)
public:
    TDragObject() = default;
    TDragObject(const TDragObject&) = delete;
    TDragObject& operator=(const TDragObject&) = delete;

    // The mouse in screen coordinates, the control under it and the mouse in
    // that control's client coordinates.
    TPoint DragPos() const { return dragPos_; }
    TControl* DragTarget() const { return dragTarget_; }
    TPoint DragTargetPos() const { return dragTargetPos_; }
    // Set once the drag ends: dropped on an accepting target, or cancelled.
    bool Dropped() const { return dropped_; }
    bool Cancelling() const { return cancelling_; }

    // The cursor over a target (X, Y: its client coordinates).
    virtual TCursor GetDragCursor(bool Accepted, Integer X, Integer Y);
    // The images that follow the mouse (nullptr: none).
    virtual TDragImageList* GetDragImages() { return nullptr; }
    void HideDragImage();
    void ShowDragImage();
    // The drag ended on Target (nullptr when no target accepted), X and Y in its
    // client coordinates (else the source's). The object may free itself here:
    // the drag does not touch it afterwards.
    virtual void Finished(TObject* Target, Integer X, Integer Y, bool Accepted);

private:
    friend class TDragController;
    TPoint dragPos_;
    TControl* dragTarget_ = nullptr;
    TPoint dragTargetPos_;
    bool dropped_ = false;
    bool cancelling_ = false;
};

// Drags a control: its DragCursor and drag images show, its DoEndDrag ends it.
class TDragControlObject : public TDragObject {
    QV_CLASS(TDragControlObject, TDragObject)
public:
    explicit TDragControlObject(TControl* AControl) : control_(AControl) {}
    TControl* Control() const { return control_; }
    void SetControl(TControl* Value) { control_ = Value; }
    TCursor GetDragCursor(bool Accepted, Integer X, Integer Y) override;
    TDragImageList* GetDragImages() override;
    void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) override;

private:
    TControl* control_;
};

// Docking: a drag of a control whose DragKind is dkDock. It asks DoStartDock
// (OnStartDock) for its object, a TDragDockObject made when none is given, and
// ends in DoEndDock (OnEndDock). Only windowed controls with DockSite set are
// its targets: the site under the mouse (or its nearest parent that is one) is
// asked with GetSiteInfo (OnGetSiteInfo) whether it takes the control, then
// with CM_DRAG (TDragRec::Docking set) DockOver (OnDockOver); a drop on an
// accepting site docks the control there (ManualDock) and fires OnDockDrop.
class TDragDockObject : public TDragControlObject {
    QV_CLASS(TDragDockObject, TDragControlObject)
public:
    explicit TDragDockObject(TControl* AControl) : TDragControlObject(AControl) {}
    void Finished(TObject* Target, Integer X, Integer Y, bool Accepted) override;
    // Where the control would go, in screen coordinates: a site's DockOver sets it.
    TRect DockRect;
};

using TDockDropEvent = TEvent<void(TObject* Sender, TDragDockObject* Source, Integer X, Integer Y)>;
using TDockOverEvent =
    TEvent<void(TObject* Sender, TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)>;
using TGetSiteInfoEvent =
    TEvent<void(TObject* Sender, TControl* DockClient, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)>;
using TUnDockEvent = TEvent<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

// CM_DOCKNOTIFICATION: sent to a docked control's host when the control's text
// or visibility changed. WParam: the control; LParam: this record.
struct TDockNotifyRec {
    UINT ClientMsg;  // CM_TEXTCHANGED or CM_VISIBLECHANGED
    WPARAM MsgWParam;
    LPARAM MsgLParam;
};

// Ends the running drag as not accepted (dmDragCancel to the target).
void CancelDrag();
// The running drag's object (nullptr when no drag runs or it has not started).
TDragObject* DragObject();
// Feeds a message to the running drag: mouse moves, the release, Esc and a
// right press; true when the drag took it (the caller does not dispatch it).
bool DragFilterMessage(const MSG& Msg);

// A canvas on a control's surface: its window's device context, or for a
// control without a window its parent's, moved and clipped to the control.
class TControlCanvas : public TCanvas {
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;
    TControl* Control() const { return control_; }
    void SetControl(TControl* Control);
    // Gives back the device context taken for drawing outside painting.
    // Painting code draws on its context through TCanvasContextScope.
    void FreeHandle();

protected:
    void CreateHandle() override;
    void FreeContext() override { FreeHandle(); }

private:
    TControl* control_ = nullptr;
    TWindowDC ownDC_;  // taken for drawing outside painting
};

// A control: a rectangle on its parent that paints, takes the mouse and has
// the properties forms read from their form files.
class TControl : public TComponent {
    QV_CLASS(TControl, TComponent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Messages.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    LRESULT Perform(TMessage& Message);
    TWndMethod WindowProc;  // initially WndProc; may be replaced and chained
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    // Parent and bounds.
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* AParent);
    Integer Left() const { return left_; }
    void SetLeft(Integer Value) { SetBounds(Value, top_, width_, height_); }
    Integer Top() const { return top_; }
    void SetTop(Integer Value) { SetBounds(left_, Value, width_, height_); }
    Integer Width() const { return width_; }
    void SetWidth(Integer Value) { SetBounds(left_, top_, Value, height_); }
    Integer Height() const { return height_; }
    void SetHeight(Integer Value) { SetBounds(left_, top_, width_, Value); }
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
    virtual void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    virtual TRect GetClientRect();
    TRect ClientRect() { return GetClientRect(); }
    Integer ClientWidth() { return ClientRect().Right; }
    void SetClientWidth(Integer Value);
    Integer ClientHeight() { return ClientRect().Bottom; }
    void SetClientHeight(Integer Value);
    void SetClientSize(TSize Size);
    virtual TPoint ClientOrigin();  // screen position of the client area's corner
    TPoint ClientToScreen(const TPoint& P);
    TPoint ScreenToClient(const TPoint& P);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(TSizeConstraints* Value) { constraints_->Assign(Value); }
    void BringToFront();

    // State and look.
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    void Show();
    void Hide();
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool Value);
    virtual bool Showing() const;  // visible here and on every parent
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool Value);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool Value);
    bool Ctl3D() const { return ctl3D_; }
    void SetCtl3D(bool Value);
    bool ParentCtl3D() const { return parentCtl3D_; }
    void SetParentCtl3D(bool Value);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor Value);
    const String& Hint() const { return hint_; }
    void SetHint(const String& Value) { hint_ = Value; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool Value);
    TComponent* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TComponent* Value);
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode Value) { dragMode_ = Value; }
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor Value) { dragCursor_ = Value; }
    TDragKind DragKind() const { return dragKind_; }
    void SetDragKind(TDragKind Value) { dragKind_ = Value; }
    // Reading order. Kept, streamed and passed on to children that follow their
    // parent (CM_BIDIMODECHANGED, CM_PARENTBIDIMODECHANGED); this layer reads
    // left to right and mirrors only check, radio and group box layouts.
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode Value);
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool Value);
    virtual bool UseRightToLeftReading() const { return false; }

    // Text: Caption and Text are the same text (WM_GETTEXT / WM_SETTEXT).
    String Text();
    void SetText(const String& Value);
    String Caption() { return Text(); }
    void SetCaption(const String& Value) { SetText(Value); }

    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle Value) { controlStyle_ = Value; }
    TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState Value) { controlState_ = Value; }

    // Painting.
    virtual void Invalidate();
    virtual void Update();
    virtual void Repaint();
    void Refresh() { Repaint(); }

    // Mouse.
    bool MouseCapture();
    void SetMouseCapture(bool Value);
    bool MouseInClient();  // whether the mouse is over the control now

    // Dragging: starts at once or after the mouse moved Threshold pixels (-1:
    // the mouse's drag threshold).
    void BeginDrag(bool Immediate, Integer Threshold = -1);
    void EndDrag(bool Drop);
    bool Dragging() const;
    virtual void DragDrop(TObject* Source, Integer X, Integer Y);

    // Docking: the dock site the control is docked in (nullptr: none).
    TWinControl* HostDockSite() const { return hostDockSite_; }
    // Docks the control in NewDockSite (nullptr: a docked control floats where
    // it is). The old site's OnUnDock may refuse; false then.
    bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
    // Undocks the control to float at ScreenPos (its bounds in screen
    // coordinates): in a floating host window of its own, or, for a form, as a
    // top-level window. The old site's OnUnDock may refuse; false then.
    bool ManualFloat(const TRect& ScreenPos);
    // The images shown while this control is dragged (nullptr: none).
    virtual TDragImageList* GetDragImages() { return nullptr; }

    // Scales position, size and font by M/D (forms read at another pixel density).
    virtual void ChangeScale(Integer M, Integer D);
    // Asks the parent to place this control again after its bounds, alignment or
    // visibility changed.
    virtual void RequestAlign();

    void SetName(const String& NewName) override;

    // Streaming.
    TComponent* GetParentComponent() override;
    bool HasParent() override;
    void SetParentComponent(TComponent* Value) override;

    // Events.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnResize;
    TCanResizeEvent OnCanResize;
    TContextPopupEvent OnContextPopup;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;
    TStartDockEvent OnStartDock;
    TEndDragEvent OnEndDock;

    virtual void Click();
    virtual void DblClick();

    // The action that drives this control (actions.h): its caption, enabled
    // state, hint, visibility and OnExecute (as OnClick) follow the action.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    // Brings the linked action up to date (the application does so when idle).
    virtual void InitiateAction();

protected:
    friend class TWinControl;
    friend class TControlActionLink;
    friend class TDragControlObject;
    friend class TDragDockObject;

    // Actions: the link made for a new Action, the link itself, and taking the
    // action's properties (CheckDefaults: only those the control left at their
    // defaults, as when read from a form file).
    virtual std::unique_ptr<TControlActionLink> CreateActionLink();
    TControlActionLink* ActionLink() const { return actionLink_.get(); }
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    friend class TApplication;
    friend class TControlCanvas;
    friend class TDragController;

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    virtual void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    virtual void MouseMove(TShiftState Shift, Integer X, Integer Y);
    virtual void Resize();
    virtual bool CanResize(Integer& NewWidth, Integer& NewHeight);
    virtual bool DoCanAutoSize(Integer&, Integer&) { return true; }
    virtual void DoContextPopup(TPoint MousePos, bool& Handled);
    virtual void DoStartDrag(TObject*& DragObject);
    virtual bool DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State);
    virtual void DoEndDrag(TObject* Target, Integer X, Integer Y);
    virtual void DoStartDock(TObject*& DragObject);
    virtual void DoEndDock(TObject* Target, Integer X, Integer Y);
    // The host a floating control is docked in, its client area covering
    // Bounds (screen coordinates; nullptr: the control floats by itself).
    virtual TWinControl* CreateFloatingDockSite(const TRect& Bounds);
    virtual void ConstrainedResize(Integer& NewWidth, Integer& NewHeight);
    virtual bool GetEnabled() const { return enabled_; }
    // Called when the control's text changed (CM_TEXTCHANGED follows).
    virtual void TextChanged() {}
    virtual void VisibleChanging() {}
    void InvalidateControl(bool IsVisible, bool IsOpaque);
    void SendCancelMode(TControl* Sender);
    // Whether a colour / font change of the parent reaches this control.
    void ParentColorChanged(TColor ParentValue);
    void ParentFontChanged(TFont* ParentValue);
    // Position for anchoring: remembers the distances to the parent's edges.
    void UpdateAnchorRules();
    void UpdateBoundsRect(const TRect& R);
    void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
    void DoMouseUp(TWMMouse& Message, TMouseButton Button);
    // Tells the host dock site of a change of this docked control (CM_DOCKNOTIFICATION).
    void NotifyHostDockSite(TMessage& Message);
    // Leaves the dock site (its OnUnDock may refuse: false), puts the control
    // in its new place (PlaceControl answers the site that takes it, if any),
    // then lets the old site let go.
    bool MoveToDockSite(TWinControl* NewTarget, const std::function<TWinControl*()>& PlaceControl);

    // Message handlers.
    virtual void WMLButtonDown(TWMMouse& Message);
    virtual void WMLButtonDblClk(TWMMouse& Message);
    virtual void WMLButtonUp(TWMMouse& Message);
    virtual void WMRButtonDown(TWMMouse& Message);
    virtual void WMRButtonDblClk(TWMMouse& Message);
    virtual void WMRButtonUp(TWMMouse& Message);
    virtual void WMMButtonDown(TWMMouse& Message);
    virtual void WMMButtonDblClk(TWMMouse& Message);
    virtual void WMMButtonUp(TWMMouse& Message);
    virtual void WMMouseMove(TWMMouse& Message);
    virtual void WMContextMenu(TWMContextMenu& Message);
    virtual void WMCancelMode(TMessage& Message);
    virtual void WMWindowPosChanged(TWMWindowPos& Message);
    virtual void WMGetText(TMessage& Message);
    virtual void WMGetTextLength(TMessage& Message);
    virtual void WMSetText(TMessage& Message);
    virtual void CMMouseEnter(TCMMouseEnterLeave& Message);
    virtual void CMMouseLeave(TCMMouseEnterLeave& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMParentFontChanged(TMessage& Message);
    virtual void CMParentColorChanged(TMessage& Message);
    virtual void CMParentShowHintChanged(TMessage& Message);
    virtual void CMShowHintChanged(TMessage& Message);
    virtual void CMHintShow(TCMHintShow& Message);
    virtual void CMParentCtl3DChanged(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMCursorChanged(TMessage& Message);
    virtual void CMHitTest(TCMHitTest& Message);
    virtual void CMDesignHitTest(TCMDesignHitTest& Message);
    virtual void CMMouseWheel(TCMMouseWheel& Message);
    virtual void CMSysColorChange(TMessage& Message);
    virtual void CMCancelModeMsg(TCMCancelMode& Message);
    virtual void CMDrag(TCMDrag& Message);
    virtual void CMBiDiModeChanged(TMessage& Message);
    virtual void CMParentBiDiModeChanged(TMessage& Message);

    TWinControl* parent_ = nullptr;
    Integer left_ = 0;
    Integer top_ = 0;
    Integer width_ = 0;
    Integer height_ = 0;
    TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState controlState_;
    String text_;

private:
    void FontChanged(TObject* Sender);
    void ConstraintsChanged(TObject* Sender);

    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = true;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    TCursor cursor_ = crDefault;
    String hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TComponent* popupMenu_ = nullptr;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    std::unique_ptr<TSizeConstraints> constraints_;
    TDragMode dragMode_ = dmManual;
    TCursor dragCursor_ = crDrag;
    TDragKind dragKind_ = dkDrag;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    std::unique_ptr<TControlActionLink> actionLink_;
    void DoActionChange(TObject* Sender);
    // Anchoring: the control's bounds and the parent's client size they belong to.
    TRect anchorBounds_;
    TSize anchorParentSize_;
    bool anchorsValid_ = false;
    bool updatingFromParent_ = false;
    bool inFontChange_ = false;
    TWinControl* hostDockSite_ = nullptr;
};

using TControlClass = TClassOf<TControl, TComponent*>;

// Window creation parameters.
struct TCreateParams {
    const wchar_t* Caption = L"";
    DWORD Style = 0;
    DWORD ExStyle = 0;
    Integer X = 0;
    Integer Y = 0;
    Integer Width = 0;
    Integer Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    WNDCLASSEXW WindowClass{};
    wchar_t WinClassName[64] = {};
};

// Hooks a control with a window can leave to the keyboard code.
enum TSelectDirection { sdForward, sdBackward };

class TWinControl : public TControl {
    QV_CLASS(TWinControl, TControl)
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // Window handle.
    HWND Handle();  // created on demand (with its parents)
    HWND WindowHandle() const { return handle_; }
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded();
    // A window that is not a control of ours and parents this control.
    HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND Value);
    void RecreateWnd();
    // The control whose window this is (nullptr for windows that are not ours).
    static TWinControl* FindControl(HWND Wnd);
    // The control of this window or of its nearest ancestor that is ours.
    static TWinControl* FindOwningControl(HWND Wnd);

    // Children.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int Index) const { return controls_.at(Index); }
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(TControl* Control) const;
    // The child at a client point: enabled ones only unless AllowDisabled;
    // windowed children too when AllowWinControls.
    TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);
    void Broadcast(TMessage& Message);  // to every child until one answers nonzero
    void NotifyControls(UINT Msg);
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int Order) override;

    // Alignment.
    void Realign();
    void DisableAlign();
    void EnableAlign();
    bool AlignDisabled() const { return alignLevel_ > 0; }
    TAlignPositionEvent OnAlignPosition;

    // Focus and tab order.
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool Value);
    int TabOrder() const;
    void SetTabOrder(int Value);
    // Appends the child controls in tab order, each followed by its own list.
    virtual void GetTabOrderList(std::vector<TWinControl*>& List);
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    virtual bool CanFocus();
    // Whether the user sees this control hold the focus (a caret, a focus frame,
    // a focused look), so that Tab and the arrows may stop on it: a control of
    // input of its own. One that holds other controls shows the focus only
    // through them and a static text never; a holder that draws a focus of its
    // own (a page control's tabs) answers so.
    virtual bool ShowsFocus();
    virtual bool Focused();
    virtual void SetFocus();

    // Painting.
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void PaintTo(HDC DC, Integer X, Integer Y);
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }
    TBrush* Brush() const { return brush_.get(); }
    // Whether the control shows its parent's background behind what it paints
    // (csParentBackground); a change sends CM_PARENTBACKGROUNDCHANGED (WParam:
    // the new value), which repaints.
    bool ParentBackground() const { return controlStyle_.Contains(csParentBackground); }
    virtual void SetParentBackground(bool Value);

    // Input method: kept and streamed for the forms that set them.
    TImeMode ImeMode() const { return imeMode_; }
    void SetImeMode(TImeMode Value) { imeMode_ = Value; }
    const TImeName& ImeName() const { return imeName_; }
    void SetImeName(const TImeName& Value) { imeName_ = Value; }

    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    TRect GetClientRect() override;
    TPoint ClientOrigin() override;
    bool Showing() const override { return showing_; }
    void SetParent(TWinControl* AParent) override;
    void ChangeScale(Integer M, Integer D) override;

    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

    // Docking: whether controls may be docked here, and those that are.
    bool DockSite() const { return dockSite_; }
    void SetDockSite(bool Value) { dockSite_ = Value; }
    Integer DockClientCount() const { return static_cast<Integer>(dockClients_.size()); }
    TControl* DockClients(Integer Index) const { return dockClients_.at(static_cast<size_t>(Index)); }
    TDockDropEvent OnDockDrop;
    TDockOverEvent OnDockOver;
    TGetSiteInfoEvent OnGetSiteInfo;
    TUnDockEvent OnUnDock;

protected:
    friend class TControl;
    friend class TDragController;

    // Docking steps of a site.
    virtual void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock);
    virtual void DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    virtual void DockDrop(TDragDockObject* Source, Integer X, Integer Y);
    virtual void DoAddDockClient(TControl* Client, const TRect& ARect);
    virtual void DoRemoveDockClient(TControl* Client);
    virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);
    virtual void CMDockNotification(TMessage&) {}
    // CM_CONTROLCHANGE: a child has just joined (Inserting) or is about to leave.
    virtual void CMControlChange(TCMControlListChange&) {}
    friend class TCustomForm;
    friend class TApplication;

    // Window life.
    // The window border of BorderStyle: for bsSingle a sunken client edge, or a
    // plain line without Ctl3D; nothing for bsNone.
    void AddBorderStyle(TCreateParams& Params, TBorderStyle Style) const;
    virtual void CreateParams(TCreateParams& Params);
    // A native window class as the base of this control's window class: its
    // procedure becomes DefaultHandler's.
    void CreateSubClass(TCreateParams& Params, const wchar_t* ControlClassName);
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateWnd();
    virtual void CreateHandle();
    virtual void DestroyWindowHandle();
    virtual void DestroyWnd();
    virtual void DestroyHandle();
    void UpdateBounds();  // bounds from the window
    virtual void UpdateShowing();
    void UpdateControlState();
    // Asks the parents to show this control (a page control brings up its page).
    virtual void ShowControl(TControl* AControl);
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Layout.
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    virtual void AdjustClientRect(TRect&) {}
    virtual bool CustomAlignInsertBefore(TControl* C1, TControl* C2);
    virtual void CustomAlignPosition(TControl* Control, Integer& NewLeft, Integer& NewTop, Integer& NewWidth,
                                     Integer& NewHeight, TRect& AlignRect);
    void AlignControl(TControl* AControl);
    void AnchorControls();

    // Painting.
    virtual void PaintWindow(HDC DC);
    void PaintHandler(TWMPaint& Message);
    void PaintControls(HDC DC, TControl* First);

    // Focus and keys.
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(Word& Key, TShiftState Shift);
    virtual void KeyUp(Word& Key, TShiftState Shift);
    virtual void KeyPress(WideChar& Key);
    bool DoKeyDown(TWMKey& Message);
    bool DoKeyUp(TWMKey& Message);
    bool DoKeyPress(TWMKey& Message);
    virtual bool IsMenuKey(TWMKey& Message);
    virtual bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
    // OnMouseWheelDown (Up); true when it handled the turn.
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    // Focuses the first control within this one in its tab order: the first
    // tab stop, else the first that can take the focus.
    void SelectFirst();

    // Message handlers.
    virtual void WMPaint(TWMPaint& Message);
    virtual void WMEraseBkgnd(TWMEraseBkgnd& Message);
    // The client area painted into the message's device context (WParam).
    virtual void WMPrintClient(TWMPaint& Message);
    virtual void WMCommand(TWMCommand& Message);
    virtual void WMNotify(TWMNotify& Message);
    virtual void WMDrawItem(TWMDrawItem& Message);
    virtual void WMMeasureItem(TWMMeasureItem& Message);
    virtual void WMCtlColor(TMessage& Message);
    virtual void WMScroll(TMessage& Message);
    virtual void WMSize(TWMSize& Message);
    virtual void WMMove(TWMMove& Message);
    virtual void WMWindowPosChanged(TWMWindowPos& Message) override;
    virtual void WMWindowPosChanging(TWMWindowPos& Message);
    virtual void WMSetCursor(TWMSetCursor& Message);
    virtual void WMSetFocus(TWMSetFocus& Message);
    virtual void WMKillFocus(TWMKillFocus& Message);
    virtual void WMKeyDown(TWMKey& Message);
    virtual void WMSysKeyDown(TWMKey& Message);
    virtual void WMKeyUp(TWMKey& Message);
    virtual void WMSysKeyUp(TWMKey& Message);
    virtual void WMChar(TWMKey& Message);
    virtual void WMMouseWheel(TWMMouseWheel& Message);
    // Scrolls the window by the lines of one wheel turn (the system's setting),
    // through its vertical scroll messages.
    void ScrollByWheel(Integer WheelDelta);
    virtual void WMMouseLeave(TMessage& Message);
    virtual void WMNCDestroy(TMessage& Message);
    virtual void WMGetMinMaxInfo(TWMGetMinMaxInfo& Message);
    virtual void CNKeyDown(TWMKey& Message);
    virtual void CNKeyUp(TWMKey& Message);
    virtual void CNChar(TWMKey& Message);
    virtual void CNSysKeyDown(TWMKey& Message);
    virtual void CNSysChar(TWMKey& Message);
    virtual void CMDialogKey(TWMKey& Message);
    virtual void CMDialogChar(TWMKey& Message);
    virtual void CMEnter(TMessage& Message);
    virtual void CMExit(TMessage& Message);
    virtual void CMShowingChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message) override;
    virtual void CMEnabledChanged(TMessage& Message) override;
    virtual void CMColorChanged(TMessage& Message) override;
    virtual void CMFontChanged(TMessage& Message) override;
    virtual void CMTextChanged(TMessage& Message) override;
    virtual void CMCtl3DChanged(TMessage& Message);
    virtual void CMSysColorChange(TMessage& Message) override;
    virtual void CMWinIniChange(TMessage& Message);
    virtual void CMCursorChanged(TMessage& Message) override;
    virtual void CMChildKey(TCMChildKey& Message);
    virtual void CMFocusChanged(TCMFocusChanged& Message);
    virtual void CMRecreateWnd(TMessage& Message);
    virtual void CMInvalidate(TMessage& Message);
    virtual void CMControlListChange(TCMControlListChange& Message);
    virtual void CMBiDiModeChanged(TMessage& Message) override;
    virtual void CMParentBackgroundChanged(TMessage& Message);
    void CMDrag(TCMDrag& Message) override;
    std::unique_ptr<TControlActionLink> CreateActionLink() override;

    WNDPROC DefWndProc() const { return defWndProc_; }
    void SetDefWndProc(WNDPROC Proc) { defWndProc_ = Proc; }

private:
    friend class TControlCanvas;
    void MainWndProc(TMessage& Message);
    void RouteMouseToControl(TMessage& Message, bool& Handled);
    bool ReflectNotification(TMessage& Message, HWND Child);
    void ChildrenInZOrder(std::vector<TWinControl*>& List);
    void InsertTabList(TWinControl* Control);
    static LRESULT CALLBACK InitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

    HWND handle_ = nullptr;
    HWND parentWindow_ = nullptr;
    WNDPROC defWndProc_ = DefWindowProcW;
    WNDPROC objectInstance_ = nullptr;
    std::vector<TControl*> controls_;  // in z-order, bottom first
    std::vector<TControl*> dockClients_;
    bool dockSite_ = false;
    std::vector<TWinControl*> tabList_;  // in tab order
    bool tabStop_ = false;
    bool showing_ = false;
    bool doubleBuffered_ = false;
    bool trackingMouse_ = false;
    int alignLevel_ = 0;
    TImeMode imeMode_ = imDontCare;
    TImeName imeName_;
    std::unique_ptr<TBrush> brush_;
};

// A windowed control that paints itself on its Canvas in Paint.
class TCustomControl : public TWinControl {
    QV_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas() { return canvas_.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// A control without a window that its parent paints: Paint on its Canvas.
class TGraphicControl : public TControl {
    QV_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* Canvas() { return canvas_.get(); }

protected:
    virtual void Paint() {}
    void Dispatch(TMessage& Message) override;
    virtual void WMPaint(TWMPaint& Message);

private:
    std::unique_ptr<TControlCanvas> canvas_;
};

// The form a control sits on (nullptr when none).
TCustomForm* GetParentForm(TControl* Control);
// As GetParentForm; raises EInvalidOperation "Control '%s' has no parent window".
TCustomForm* ValidParentForm(TControl* Control);
TControl* FindControlAt(const TPoint& ScreenPos);
