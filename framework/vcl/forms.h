// Forms: top-level windows (plain, MDI frame, MDI child, stay-on-top), shown
// modeless or modal, with their form resources read after construction; data
// modules, the non-visual counterpart.
//
// A form class's form resource (its form file, named by the class) is read when
// the form is made through its class reference (CreateForm, TApplication::
// CreateForm or TClassOf::Create), which runs AfterConstruction after the
// constructor: the reader then sets the published fields of the finished object.
#pragma once

#include <exception>

#include "framework/vcl/controls.h"
#include "framework/vcl/icon.h"

class TMonitor;

QV_ENUM(TFormStyle, fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)
QV_ENUM(TPosition, poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter,
        poMainFormCenter, poOwnerFormCenter)
QV_ENUM(TWindowState, wsNormal, wsMinimized, wsMaximized)
QV_ENUM(TDefaultMonitor, dmDesktop, dmPrimary, dmMainForm, dmActiveForm)
QV_ENUM(TCloseAction, caNone, caHide, caFree, caMinimize)
QV_ENUM(TBorderIcon, biSystemMenu, biMinimize, biMaximize, biHelp)
QV_SET(TBorderIcons, TBorderIcon)
QV_ENUM(TFormStateItem, fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated)
QV_SET(TFormState, TFormStateItem)
// How Tile arranges MDI children: one above the other, or side by side.
QV_ENUM(TTileMode, tbHorizontal, tbVertical)

using TCloseEvent = TEvent<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = TEvent<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = TEvent<void(TWMKey& Msg, bool& Handled)>;

// The base of windows that scroll their contents; forms descend from it.
class TScrollingWinControl : public TWinControl {
    QV_CLASS(TScrollingWinControl, TWinControl)
public:
    explicit TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner) {}
};

// Calls Proc for each component AOwner owns that no parent streams (HasParent
// false), in the order owned: what a form or data module writes besides its controls.
void GetOwnedWithoutParent(TComponent* AOwner, const TGetChildProc& Proc);

class TCustomForm : public TScrollingWinControl {
    QV_CLASS(TCustomForm, TScrollingWinControl)
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    void AfterConstruction() override;
    void BeforeDestruction() override;
    void ReadState(TReader* Reader) override;
    // A form between top level and a parent gets the window of its new kind.
    void SetParent(TWinControl* AParent) override;
    // The controls, then (for the form being written) the components it owns
    // outside the window tree: menus, timers, image lists and the like.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    // Showing and closing.
    void Show();
    void Hide();
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages waiting now are handled.
    void Release();
    virtual Integer ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value) { modalResult_ = Value; }
    TFormState FormState() const { return formState_; }
    bool Active() const { return active_; }

    // Look.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons Value);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle Value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition Value) { position_ = Value; }
    // The monitor a form centred on the screen (poScreenCenter) appears on: any
    // (the primary's work area), the primary one, the main form's or the active
    // form's.
    TDefaultMonitor DefaultMonitor() const { return defaultMonitor_; }
    void SetDefaultMonitor(TDefaultMonitor Value) { defaultMonitor_ = Value; }
    // The monitor the form's window is on (nearest).
    TMonitor* Monitor();
    TWindowState WindowState();
    void SetWindowState(TWindowState Value);
    TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* Value) { icon_->Assign(Value); }
    TCanvas* Canvas() { return canvas_.get(); }
    // The main menu (a component of the menu area).
    TComponent* Menu() const { return menu_; }
    void SetMenu(TComponent* Value);
    // The pixel density the form file was laid out at; a form read at another
    // density is scaled to the screen's when Scaled is on.
    Integer PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(Integer Value) { pixelsPerInch_ = Value; }
    bool Scaled() const { return scaled_; }
    void SetScaled(bool Value) { scaled_ = Value; }
    // A top-level form drawn as a layered window: translucent by AlphaBlendValue
    // (0 invisible .. 255 opaque) when AlphaBlend is on, and see-through where it
    // paints TransparentColorValue when TransparentColor is on.
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool Value);
    Byte AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(Byte Value);
    bool TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(bool Value);
    TColor TransparentColorValue() const { return transparentColorValue_; }
    void SetTransparentColorValue(TColor Value);

    // Focus and keys.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool Value) { keyPreview_ = Value; }
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* Control);
    void FocusControl(TWinControl* Control);
    // Moves the focus to Control when the window focus reached it; false when
    // the control that had it refused to give it up (an exception in its exit)
    // or a handler of the change moved the focus on (that change then stands).
    bool SetFocusedControl(TWinControl* Control);
    // Takes the focus away from Control (being hidden, disabled or removed).
    void DefocusControl(TWinControl* Control, bool Removing);
    // Control refused a value (Error, raised by its exit or its check) while the
    // user was leaving it: the form comes back, restored if it or its frame is
    // minimised and activated, with the focus in Control, then the reason shows.
    // A control that cannot take the focus back has ExitRefused put its value
    // back. The reason shows once per user action: a refusal set off again by
    // what showing it did (a window activated again), with no input since, is
    // not shown again.
    void ReturnToRefusedControl(TWinControl* Control, const std::exception_ptr& Error);
    void SetFocus() override;
    bool CanFocus() override { return Visible() && Enabled(); }
    virtual bool IsShortCut(TWMKey& Message);
    void SendCancelMode(TControl* Sender);

    // MDI.
    HWND ClientHandle() const { return clientHandle_; }
    TCustomForm* ActiveMDIChild();
    int MDIChildCount();
    TCustomForm* MDIChildren(int Index);
    void Cascade();
    TTileMode TileMode() const { return tileMode_; }
    void SetTileMode(TTileMode Value) { tileMode_ = Value; }
    void Tile();  // as TileMode says
    void ArrangeIcons();
    void Next();
    void Previous();

    TRect GetClientRect() override;
    TPoint ClientOrigin() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void ChangeScale(Integer M, Integer D) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnPaint;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    TShortCutEvent OnShortCut;

    bool DoKeyDown(TWMKey& Message) { return TWinControl::DoKeyDown(Message); }
    bool DoKeyUp(TWMKey& Message) { return TWinControl::DoKeyUp(Message); }
    bool DoKeyPress(TWMKey& Message) { return TWinControl::DoKeyPress(Message); }

protected:
    friend class TApplication;

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWindowHandle() override;
    void DefaultHandler(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void UpdateShowing() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void PaintWindow(HDC DC) override;
    virtual void Paint();
    // Whether AfterConstruction reads the class's form resource.
    virtual bool ReadsFormResource() const { return true; }
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    // A refused control is back (FocusBack) or could not take the focus back,
    // before the reason shows: the form puts back what the refused action
    // changed elsewhere, and without the focus the control's last accepted value.
    virtual void ExitRefused(TWinControl*, bool /*FocusBack*/) {}
    void CloseModal();
    void SetWindowFocus();

    virtual void WMActivate(TWMActivate& Message);
    void WMCancelMode(TMessage& Message) override;
    virtual void WMClose(TMessage& Message);
    virtual void WMMDIActivate(TMessage& Message);
    virtual void WMSysCommand(TWMSysCommand& Message);
    virtual void WMActivateApp(TMessage& Message);
    virtual void CMActivate(TMessage& Message);
    virtual void CMDeactivate(TMessage& Message);
    virtual void CMRelease(TMessage& Message);
    void CMShowingChanged(TMessage& Message) override;
    // A form floats as a top-level window of its own.
    TWinControl* CreateFloatingDockSite(const TRect&) override { return nullptr; }
    void CMDialogKey(TWMKey& Message) override;
    void CMDialogChar(TWMKey& Message) override;
    void WMCommand(TWMCommand& Message) override;

private:
    void SetActive(bool Value);
    void PlaceOnFirstShow();
    // Makes the window layered with the attributes above, or plain again.
    void UpdateLayeredAttributes();

    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TDefaultMonitor defaultMonitor_ = dmActiveForm;
    TWindowState windowState_ = wsNormal;
    TFormState formState_;
    TModalResult modalResult_ = mrNone;
    bool keyPreview_ = false;
    bool active_ = false;
    bool alphaBlend_ = false;
    Byte alphaBlendValue_ = 255;
    bool transparentColor_ = false;
    TColor transparentColorValue_ = clBlack;
    bool placed_ = false;
    Integer pixelsPerInch_ = 96;
    bool scaled_ = true;
    TTileMode tileMode_ = tbHorizontal;
    // Whether Left or Top was given: an MDI child without them takes the
    // client window's staggered default place.
    bool positionSet_ = false;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    // Counts the focus changes begun, so that one a handler starts while another
    // runs (an exit handler focusing a third control) is seen by the one it cuts short.
    unsigned focusChanges_ = 0;
    TComponent* menu_ = nullptr;
    std::unique_ptr<TIcon> icon_;
    std::unique_ptr<TControlCanvas> canvas_;
    HWND clientHandle_ = nullptr;
};

class TForm : public TCustomForm {
    QV_CLASS(TForm, TCustomForm)
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// The window a control floats in when it is undocked to no site: a sizeable
// tool window that holds it filling its client area, shows its text as the
// caption, and frees itself when the control leaves.
class TCustomDockForm : public TCustomForm {
    QV_CLASS(TCustomDockForm, TCustomForm)
public:
    explicit TCustomDockForm(TComponent* AOwner);
    // Places the window so that its client area covers R (screen coordinates).
    void SetClientBounds(const TRect& R);

protected:
    void DoAddDockClient(TControl* Client, const TRect& ARect) override;
    bool DoUnDock(TWinControl* NewTarget, TControl* Client) override;
    void DoRemoveDockClient(TControl* Client) override;
    void CMDockNotification(TMessage& Message) override;
};

using TFormClass = TClassOf<TCustomForm, TComponent*>;

// A form of class T owned by AOwner, its form resource read and OnCreate run.
template <class T>
T* CreateForm(TComponent* AOwner) {
    return static_cast<T*>(TClassOf<TCustomForm, TComponent*>::Of<T>().Create(AOwner));
}

namespace form_detail {
// A click on a window of the thread that a modal window holds disabled brings
// the modal window back, restored and in front (modal.cpp).
void BringBackModalWindow(HWND Disabled);
// Whether a form's control refused to be left and the form is not back yet:
// the click that left it goes no further (the application's loop).
bool RefusalWaits();
// How often a modal window (a box, a dialog, a modal form) has disabled a form
// as it showed: a press whose activation showed one goes no further either.
unsigned FormsDisabled();
// Whether the message is a button pressed (or double-clicked) on a control or
// on a frame: its title bar, its buttons, its edges.
bool IsButtonDown(UINT Msg);
// Notes a message a window of the program takes (its window procedure, or the
// application's loop for the keys it takes itself): a key or a button pressed
// or the wheel turned is a new user action, in which a refusal's reason shows
// once. What answers a message box reaches no window of the program.
void NoteUserAction(UINT Msg);
// Once the thread has taken every key the window system gave it (the
// application's loop goes idle, or a timer's tick comes in a loop of the
// platform's, and no key came as the keyboard was read), a key its key state
// holds down that is really up is let go (keys.cpp).
void FollowKeysReallyDown();
// Held while a turn of the mouse wheel over `Target` is handled: the wheel
// scrolls the window under the pointer and activates none (a control taking the
// focus in a window that is not active only becomes its active control). A turn
// handled within another (passed on to a parent window) is part of that one.
struct TWheelTurn {
    explicit TWheelTurn(const TWinControl* Target);
    ~TWheelTurn();
    TWheelTurn(const TWheelTurn&) = delete;
    TWheelTurn& operator=(const TWheelTurn&) = delete;
};
}  // namespace form_detail

// Whether the wheel turn being handled may change a value: it was turned over
// the control that holds the focus (or a window of that control, or one holding
// it). Over any other control the wheel only scrolls: its wheel events and its
// scrolling run, a native window's own wheel handling is replaced by line
// scrolls, and no editor steps its value. True outside a wheel turn.
bool WheelTurnChangesValues();

// A container of non-visual components read from its own form resource.
class TDataModule : public TComponent {
    QV_CLASS(TDataModule, TComponent)
public:
    explicit TDataModule(TComponent* AOwner);
    ~TDataModule() override;
    void AfterConstruction() override;
    void BeforeDestruction() override;
    // The components it owns (those without a parent of their own), when it is
    // the one being written.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    virtual void DoCreate();
    virtual void DoDestroy();
};
