// The application object: the message loop, the hidden application window that
// hears activation changes and the application's messages, the owners of the
// top-level windows, exception reporting, and the forms the program creates at
// start-up.
#pragma once

#include "framework/rtl/win32.h"

#include <exception>
#include <memory>
#include <vector>

#include "framework/rtl/com_objects.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/icon.h"

class THintWindow;
// TApplication::MessageBox is a member; the macro would rename it.

class TCustomForm;

using TExceptionEvent = TEvent<void(TObject* Sender, const Exception& E)>;
using TIdleEvent = TEvent<void(TObject* Sender, bool& Done)>;
using TMessageEvent = TEvent<void(MSG& Msg, bool& Handled)>;
// A hook on the application window: true when it handled the message (its
// Result is then the answer and nothing else sees it).
using TWindowHook = TEvent<bool(TMessage& Message)>;

class TApplication : public TComponent {
    QV_CLASS(TApplication, TComponent)
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    void Initialize();
    // Creates a form or data module of class T owned by the application; the
    // first form created becomes MainForm.
    template <class T>
    void CreateForm(T*& Reference) {
        Reference = static_cast<T*>(CreateForm(TClassOf<TComponent, TComponent*>::Of<T>()));
    }
    TComponent* CreateForm(TComponentClass InstanceClass);
    // Shows the main form and handles messages until the program is to end.
    void Run();
    // Handles every message waiting now.
    void ProcessMessages();
    // Handles one message, or waits for one after the idle work.
    void HandleMessage();
    // Ends Run (posts the quit message).
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Exceptions caught at the message loop and at callback frames: OnException
    // when assigned, else ShowException. EAbort is silent.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);
    TExceptionEvent OnException;
    TIdleEvent OnIdle;
    TMessageEvent OnMessage;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

    // A message box for DialogOwner().
    Integer MessageBox(const String& Text, const String& Caption, UINT Flags = MB_OK);
    // The window a message box or a system dialog belongs to, the one in front
    // that takes input: the innermost modal form, else the root window of the
    // active form, else the main form's, each while it shows and is enabled;
    // else the thread's enabled active window; else none (the box then stands
    // for the program).
    HWND DialogOwner() const;
    // The owner of a top-level form's window: none for the main form, whose
    // window is the program's entry in the task bar and the window switcher;
    // the main form's window for every other form, which keeps dialogs out of
    // the task bar, in front of the main window, and minimised and restored
    // with it; the application window while the main form has no window.
    HWND FormOwner(const TCustomForm* Form) const;

    HWND Handle() const { return handle_; }
    // Hooks see every message of the application window, sent and posted,
    // before it handles them, the first hooked first.
    void HookMainWindow(const TWindowHook& Hook);
    void UnhookMainWindow(const TWindowHook& Hook);
    bool Active() const { return active_; }
    String ExeName() const;
    const String& Title() const { return title_; }
    void SetTitle(const String& Value);
    TIcon* Icon() const { return icon_.get(); }
    // The program's icon at the size of a caption's and a task bar button's.
    TIcon* SmallIcon() const { return smallIcon_.get(); }
    TCustomForm* MainForm() const { return mainForm_; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool Value) { showMainForm_ = Value; }
    void Minimize();
    void Restore();

    // Hints. When the mouse rests HintPause milliseconds on a control whose
    // ShowHint is on, the short part of its Hint (or its parents') shows in a
    // hint window for HintHidePause; moving on to another control while one
    // shows, the next shows after HintShortPause. Leaving the control, a click
    // or a key hides it. Hint holds the long part for the control under the
    // mouse (whatever ShowHint says); OnHint tells of each change.
    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor Value) { hintColor_ = Value; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool Value);
    Integer HintPause() const { return hintPause_; }
    void SetHintPause(Integer Value) { hintPause_ = Value; }
    Integer HintShortPause() const { return hintShortPause_; }
    void SetHintShortPause(Integer Value) { hintShortPause_ = Value; }
    Integer HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(Integer Value) { hintHidePause_ = Value; }
    const String& Hint() const { return hint_; }
    void SetHint(const String& Value);
    TNotifyEvent OnHint;
    // Hides the hint; the next one waits until the mouse moves.
    void CancelHint();
    // Mouse messages of controls: moves arm the hint of the control, presses cancel it.
    void HintMouseMessage(TControl* Control, TMessage& Message);

    // The control that holds the mouse (windowless ones through their parent).
    TControl* CaptureControl();
    void SetCaptureControl(TControl* Control);
    // Ends the press of the control that holds the mouse (in Within or one of
    // its windows, when given): it is told by WM_CANCELMODE, as when a message
    // or another window takes the mouse, and lets the mouse go.
    void EndHeldPress(HWND Within = nullptr);
    // The control under the mouse; enter and leave messages follow changes.
    TControl* MouseControl() const { return mouseControl_; }
    void NoteMouseControl(TControl* Control);
    void CheckMouseLeave(TWinControl* Control);
    void ControlDestroyed(TControl* Control);

    // Whether a locale change in the system settings reads the format settings
    // (GetFormatSettings) again.
    bool UpdateFormatSettings() const { return updateFormatSettings_; }
    void SetUpdateFormatSettings(bool Value) { updateFormatSettings_ = Value; }

    // Whether a message was one of ours to pre-process (keys, MDI keys).
    bool IsKeyMsg(MSG& Msg);
    // Depth of modal loops running.
    Integer ModalLevel() const { return static_cast<Integer>(modalForms_.size()); }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TCustomForm;
    // Automation objects (CreateOleObject) work on the user-interface thread
    // while the application exists.
    TComInitialization com_;
    bool ProcessMessage(MSG& Msg);
    void NoteAltCombination(const MSG& Msg);
    void Idle(const MSG& Msg);
    bool IsMDIMsg(MSG& Msg);
    bool RedirectHeldKey(MSG& Msg);
    void WndProc(TMessage& Message);
    void ActivateApp(bool Value);
    void SettingChange(TMessage& Message);
    // Gives every top-level form window the owner FormOwner names; one owned
    // by `Leaving`, a window about to go, goes to the application window.
    void UpdateFormOwners(HWND Leaving = nullptr);
    // Hints (application_hints.cpp).
    static constexpr UINT_PTR kHintShowTimer = 1;
    static constexpr UINT_PTR kHintHideTimer = 2;
    // The hint of the control or, when it has none, of its nearest parent with one.
    static String ControlHint(TControl* Control);
    // Input that hides the hint (keys, presses, the wheel).
    void CheckHintInput(const MSG& Msg);
    void UpdateHintControl(TControl* Control);
    void ShowHintNow();
    void HideHintWindow();
    // Sends a component message to every form, which passes it to its controls.
    void NotifyForms(UINT Msg, WPARAM WParam, LPARAM LParam);

    HWND handle_ = nullptr;
    String title_;
    std::unique_ptr<TIcon> icon_;
    std::unique_ptr<TIcon> smallIcon_;
    TCustomForm* mainForm_ = nullptr;
    TControl* captureControl_ = nullptr;
    TControl* mouseControl_ = nullptr;
    bool terminated_ = false;
    WPARAM quitCode_ = 0;
    bool active_ = false;
    bool showMainForm_ = true;
    bool showHint_ = true;
    bool handlingException_ = false;
    bool updateFormatSettings_ = true;
    TColor hintColor_ = clInfoBk;
    Integer hintPause_ = 500;
    Integer hintShortPause_ = 50;
    Integer hintHidePause_ = 2500;
    String hint_;
    THintWindow* hintWindow_ = nullptr;
    TControl* hintControl_ = nullptr;       // the control the hint is armed or shown for
    TRect hintCursorRect_;                  // screen area the shown hint belongs to
    bool hintActive_ = false;               // a hint showed and the mouse stayed on hint controls
    std::vector<TCustomForm*> modalForms_;  // the forms in modal loops, innermost last
    std::vector<TWindowHook> windowHooks_;
};

extern TApplication* Application;
