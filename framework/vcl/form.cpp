// TCustomForm: creation from the form resource, window parameters, showing,
// activation, focus and closing.
#include "framework/vcl/forms.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/form_resources.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/hidden_form.h"
#include "framework/vcl/screen.h"

QV_DEFINE_CLASS(TScrollingWinControl) {}

QV_DEFINE_CLASS(TCustomForm) {
    c.Declare(L"Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
    c.Declare(L"ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
    c.Declare(L"ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
    c.Declare(L"ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    c.Declare(L"BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    c.Declare(L"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    c.Declare(L"FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    c.Declare(L"Icon", &TCustomForm::Icon, &TCustomForm::SetIcon);
    c.Declare(L"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    c.Declare(L"Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    c.Declare(L"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    c.Declare(L"Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    c.Declare(L"DefaultMonitor", &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor).Default(dmActiveForm);
    c.Declare(L"Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    c.Declare(L"TileMode", &TCustomForm::TileMode, &TCustomForm::SetTileMode).Default(tbHorizontal);
    c.Declare(L"WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    c.Declare(L"AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend).Default(false);
    c.Declare(L"AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue).Default(Byte(255));
    c.Declare(L"TransparentColor", &TCustomForm::TransparentColor, &TCustomForm::SetTransparentColor).Default(false);
    c.Declare(L"TransparentColorValue", &TCustomForm::TransparentColorValue, &TCustomForm::SetTransparentColorValue)
        .Type(TypeInfoTColor())
        .Default(clBlack);
    c.Declare(L"OnActivate", &TCustomForm::OnActivate, &TCustomForm::OnActivate);
    c.Declare(L"OnClose", &TCustomForm::OnClose, &TCustomForm::OnClose);
    c.Declare(L"OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::OnCloseQuery);
    c.Declare(L"OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate);
    c.Declare(L"OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::OnDeactivate);
    c.Declare(L"OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy);
    c.Declare(L"OnHide", &TCustomForm::OnHide, &TCustomForm::OnHide);
    c.Declare(L"OnPaint", &TCustomForm::OnPaint, &TCustomForm::OnPaint);
    c.Declare(L"OnShortCut", &TCustomForm::OnShortCut, &TCustomForm::OnShortCut);
    c.Declare(L"OnShow", &TCustomForm::OnShow, &TCustomForm::OnShow);
}

QV_DEFINE_CLASS(TForm) {
    c.Publish({L"Action", L"ActiveControl", L"Align", L"AlphaBlend", L"AlphaBlendValue", L"Anchors", L"BiDiMode",
               L"BorderIcons", L"BorderStyle"});
    c.Publish(L"Caption");
    c.Publish({L"ClientHeight", L"ClientWidth", L"Color", L"Constraints", L"Ctl3D", L"DragKind", L"DragMode"});
    c.Publish(L"Enabled");
    c.Publish(L"ParentFont").Default(false);
    c.Publish(
        {L"DefaultMonitor", L"Font", L"FormStyle", L"Icon", L"KeyPreview", L"Menu", L"PixelsPerInch", L"PopupMenu"});
    c.Publish({L"ParentBiDiMode", L"Position", L"Scaled", L"ShowHint"});
    c.Publish({L"TransparentColor", L"TransparentColorValue"});
    c.Publish(L"Visible").Default(false);
    c.Publish({L"WindowState", L"TileMode"});
    c.Publish({L"OnActivate", L"OnCanResize", L"OnClick", L"OnClose", L"OnCloseQuery", L"OnContextPopup"});
    c.Publish({L"OnCreate", L"OnDblClick", L"OnDestroy", L"OnDeactivate", L"OnDragDrop", L"OnDragOver"});
    c.Publish({L"OnHide", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove"});
    c.Publish({L"OnMouseUp", L"OnMouseWheel", L"OnPaint", L"OnResize", L"OnShortCut", L"OnShow"});
}

TCustomForm* GetParentForm(TControl* Control) {
    while (Control && Control->Parent()) Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(Control);
}

TCustomForm* ValidParentForm(TControl* Control) {
    TCustomForm* form = GetParentForm(Control);
    if (!form)
        throw EInvalidOperation(L"Control '" + (Control ? Control->Name() : String()) + L"' has no parent window");
    return form;
}

TControl* FindControlAt(const TPoint& ScreenPos) {
    HWND wnd = WindowFromPoint(POINT{ScreenPos.X, ScreenPos.Y});
    TWinControl* control = TWinControl::FindOwningControl(wnd);
    if (!control) return nullptr;
    if (!control->Enabled() && control->Parent()) return nullptr;
    const TPoint local = control->ScreenToClient(ScreenPos);
    if (TControl* child = control->ControlAtPos(local, false)) return child;
    return control;
}

TCustomForm::TCustomForm(TComponent* AOwner)
    : TScrollingWinControl(AOwner), icon_(std::make_unique<TIcon>()), canvas_(std::make_unique<TControlCanvas>()) {
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    canvas_->SetControl(this);
    SetVisible(false);
    SetParentColor(false);
    SetParentFont(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    positionSet_ = false;
    if (Screen) {
        pixelsPerInch_ = Screen->PixelsPerInch();
        Screen->AddForm(this);
    }
}

TCustomForm::~TCustomForm() {
    if (Screen) Screen->RemoveForm(this);
    canvas_->FreeHandle();
}

namespace form_detail {
thread_local bool createHidden = false;
}

namespace {

// Private to forms: posted to a form whose focused control refused to be left
// while its window was being left (another MDI child activated, a control of
// the frame focused); the form comes back with the focus in the control, then
// the refusal's message shows.
constexpr UINT kRefusedExit = CM_BASE + 81;

// The refusal waiting for kRefusedExit.
struct TRefusal {
    TCustomForm* form = nullptr;
    TWinControl* control = nullptr;
    std::exception_ptr error;
};
thread_local TRefusal refusal;

// The form whose window is being left: its control refusing brings it back
// once that is done, not while it runs.
thread_local const TCustomForm* leavingForm = nullptr;
// The form being brought back to its refusing control, which never left:
// the focus changes meanwhile run no exit or enter.
thread_local const TCustomForm* returningForm = nullptr;
// The control the focus is going to while the controls it leaves run their
// exits: one of them disabling it does not move the focus on from it (the
// change gives it back to the control left).
thread_local TWinControl* focusArriving = nullptr;

// An MDI frame's own control (its tree, say) that had the focus when the frame
// was deactivated: it gets the focus back when the frame is activated again,
// not the active child.
struct TFrameFocus {
    const TCustomForm* frame = nullptr;
    HWND focus = nullptr;
};
thread_local TFrameFocus frameFocus;

// How often a form was disabled by a modal window showing over it (a box, a
// dialog, a modal form): the application's loop tells by it that a press's
// activation, as the press was taken from the queue, showed one.
thread_local unsigned formsDisabled = 0;

// The user's actions so far (form_detail::NoteUserAction), and the one
// during which a refusal's reason was last shown.
thread_local unsigned userActions = 0;
struct TRefusalShown {
    bool shown = false;
    unsigned action = 0;
};
thread_local TRefusalShown refusalShown;

// Wheel turns being handled (TWheelTurn), and whether the outermost one was
// turned over the focus.
thread_local int wheelTurns = 0;
thread_local bool wheelOverFocus = true;

// Whether the focus is in `control` (or in a window of it, an editor's inner edit).
bool HoldsFocus(TWinControl* control) {
    const HWND focus = GetFocus();
    return focus && control->HandleAllocated() &&
           (focus == control->WindowHandle() || IsChild(control->WindowHandle(), focus));
}

// Leaves the focused control of `form` as a move of the focus out of its window
// does: its exit runs (and its parents' up to the form), which keeps it as its
// ActiveControl and enters it again when it is activated. False when the
// control refused: `form` comes back with the focus in it and tells why.
bool LeaveWindow(TCustomForm* form) {
    const TCustomForm* outer = std::exchange(leavingForm, form);
    TScopeExit restore([outer] { leavingForm = outer; });
    form->SetFocusedControl(form);
    return refusal.form != form;
}

}  // namespace

namespace form_detail {
bool RefusalWaits() { return refusal.form != nullptr; }
unsigned FormsDisabled() { return formsDisabled; }
bool IsButtonDown(UINT Msg) {
    switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONDBLCLK: return true;
    default: return false;
    }
}
void NoteUserAction(UINT Msg) {
    if (IsButtonDown(Msg)) {
        ++userActions;
        return;
    }
    switch (Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    // A click activating a window: told before the activation leaves another.
    case WM_MOUSEACTIVATE: ++userActions; break;
    default: break;
    }
}
TWheelTurn::TWheelTurn(const TWinControl* Target) {
    if (wheelTurns++ > 0) return;
    // Over the focused window, one holding it (a combo box around its edit),
    // or a window of the focused control (an editor's inner edit); a form
    // holding the focus itself does not make its controls focused.
    const HWND focus = GetFocus();
    const HWND target = Target->HandleAllocated() ? Target->WindowHandle() : nullptr;
    wheelOverFocus = focus && target &&
                     (focus == target || IsChild(target, focus) ||
                      (IsChild(focus, target) && !dynamic_cast<TCustomForm*>(TWinControl::FindControl(focus))));
}
TWheelTurn::~TWheelTurn() { --wheelTurns; }
}  // namespace form_detail

bool WheelTurnChangesValues() { return wheelTurns == 0 || wheelOverFocus; }

void TCustomForm::AfterConstruction() {
    // Taken at once: forms the new one creates in turn are made as usual.
    const bool hidden = std::exchange(form_detail::createHidden, false);
    formState_ += fsCreating;
    {
        TScopeExit restore([&] { formState_ -= fsCreating; });
        if (ClassType() != TForm::StaticClass() && ClassType() != TCustomForm::StaticClass() && ReadsFormResource())
            InitInheritedComponent(this, TForm::StaticClass());
    }
    if (hidden) {
        // A control that needed a window while reading made the form's, not yet shown.
        if (HandleAllocated()) DestroyHandle();
        SetVisible(false);
    }
    DoCreate();
    if (Visible()) UpdateControlState();
}

void TCustomForm::BeforeDestruction() {
    // Marked first (as its components): a release still queued, which a loop run
    // while the window goes would handle, must not free the form again.
    Destroying();
    // A refusal it waited for goes with it: clicks are not held back for a form
    // that will never come back.
    if (refusal.form == this) refusal = {};
    if (Application && Application->mainForm_ == this) Application->mainForm_ = nullptr;
    DoDestroy();
    if (HandleAllocated()) DestroyHandle();
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::SetParent(TWinControl* AParent) {
    if (Parent() == AParent) return;
    const bool changesKind = HandleAllocated() && !Parent() != !AParent;
    if (changesKind) DestroyHandle();
    TScrollingWinControl::SetParent(AParent);
    if (changesKind) UpdateControlState();
}

void TCustomForm::DoCreate() {
    try {
        if (OnCreate.Assigned()) OnCreate(this);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

void TCustomForm::DoDestroy() {
    try {
        if (OnDestroy.Assigned()) OnDestroy(this);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

void TCustomForm::Loaded() {
    TScrollingWinControl::Loaded();
    if (activeControl_) {
        TWinControl* control = activeControl_;
        activeControl_ = nullptr;
        if (control->CanFocus() || !Visible()) activeControl_ = control;
    }
}

void TCustomForm::ReadState(TReader* Reader) {
    // The density counts only when the file stores one.
    const Integer screen = Screen ? Screen->PixelsPerInch() : ScreenPixelsPerInch();
    pixelsPerInch_ = 0;
    TScopeExit undo([&] { pixelsPerInch_ = screen; });
    TScrollingWinControl::ReadState(Reader);
    undo.Dismiss();
    const Integer stored = pixelsPerInch_;
    if (stored <= 0 || scaled_) pixelsPerInch_ = screen;  // unscaled, the form stays at its density
    if (stored > 0 && scaled_ && stored != screen) ChangeScale(screen, stored);
}

void GetOwnedWithoutParent(TComponent* AOwner, const TGetChildProc& Proc) {
    for (int i = 0; i < AOwner->ComponentCount(); ++i) {
        TComponent* owned = AOwner->Components(i);
        if (!owned->HasParent()) Proc(owned);
    }
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    TScrollingWinControl::GetChildren(Proc, Root);
    if (Root == this) GetOwnedWithoutParent(this, Proc);
}

void TCustomForm::ChangeScale(Integer M, Integer D) {
    if (M == D || D == 0) return;
    // A form keeps its place on the screen; its client area, font and children scale.
    const Integer clientWidth = ClientWidth(), clientHeight = ClientHeight();
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ChangeScale(M, D);
    Constraints()->Scale(M, D);
    if (!ParentFont()) Font()->SetHeight(MulDiv(Font()->Height(), M, D));
    SetClientSize(TSize(MulDiv(clientWidth, M, D), MulDiv(clientHeight, M, D)));
    EnableAlign();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TScrollingWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == menu_) menu_ = nullptr;
    if (AComponent == activeControl_) activeControl_ = nullptr;
    if (AComponent == focusedControl_) focusedControl_ = nullptr;
}

// --- Window parameters -------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& Params) {
    TScrollingWinControl::CreateParams(Params);
    Params.Style &= ~(WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP);
    Params.Style |= WS_CLIPCHILDREN;
    Params.ExStyle &= ~WS_EX_CONTROLPARENT;
    Params.WndParent = Application ? Application->FormOwner(this) : nullptr;
    if (formStyle_ == fsMDIChild) {
        TCustomForm* frame = Application ? Application->MainForm() : nullptr;
        if (!frame || frame->FormStyle() != fsMDIForm || !frame->ClientHandle())
            throw EInvalidOperation(L"Cannot create form. No MDI forms are currently active");
        Params.WndParent = frame->ClientHandle();
        Params.ExStyle |= WS_EX_MDICHILD;
        Params.Style |= WS_CHILD | WS_CLIPSIBLINGS;
        // The client window staggers children that come without a place.
        if (position_ == poDefault || position_ == poDefaultPosOnly || !positionSet_) {
            Params.X = CW_USEDEFAULT;
            Params.Y = CW_USEDEFAULT;
        }
        if (position_ == poDefault || position_ == poDefaultSizeOnly) {
            Params.Width = CW_USEDEFAULT;
            Params.Height = CW_USEDEFAULT;
        }
    } else if (Parent()) {
        // A form placed in another control is a child window of it.
        Params.Style |= WS_CHILD | WS_CLIPSIBLINGS;
        Params.WndParent = Parent()->Handle();
    } else {
        Params.Style |= WS_POPUP;
    }
    switch (borderStyle_) {
    case bsNone:
        // The MDI client keeps its children's styles (mdi.cpp); a borderless
        // child keeps the caption and frame it had when the client gave them.
        if (formStyle_ == fsMDIChild) Params.Style |= WS_OVERLAPPEDWINDOW;
        break;
    case bsSingle:
    case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        Params.Style |= WS_CAPTION | WS_POPUP | WS_BORDER;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    }
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) Params.ExStyle |= WS_EX_TOOLWINDOW;
    if (borderStyle_ != bsNone) {
        if (borderIcons_.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
        if (borderStyle_ != bsDialog && borderStyle_ != bsToolWindow && borderStyle_ != bsSizeToolWin) {
            if (borderIcons_.Contains(biMinimize)) Params.Style |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(biMaximize)) Params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (formStyle_ == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
    Params.WindowClass.style = CS_DBLCLKS;
    if (formStyle_ == fsMDIForm || formStyle_ == fsMDIChild) Params.WindowClass.style |= CS_HREDRAW | CS_VREDRAW;
    Params.WindowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
}

namespace {

// The size of the frame a window of these styles gets around its client area.
// Forms ask for it many times while they are read, before they have windows,
// and under Wine each answer measures the caption and menu fonts; the styles
// in use are few. A form's window, once made, gives its own client area, so
// an answer kept past a change of the system's metrics only shapes the layout
// of a form that has no window yet.
TPoint FrameSize(DWORD style, bool hasMenu, DWORD exStyle) {
    struct TEntry {
        DWORD style;
        DWORD exStyle;
        bool hasMenu;
        TPoint size;
    };
    static thread_local std::vector<TEntry> known;
    for (const TEntry& e : known)
        if (e.style == style && e.exStyle == exStyle && e.hasMenu == hasMenu) return e.size;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, style, hasMenu, exStyle);
    const TPoint size(frame.right - frame.left, frame.bottom - frame.top);
    known.push_back({style, exStyle, hasMenu, size});
    return size;
}

}  // namespace

TRect TCustomForm::GetClientRect() {
    if (HandleAllocated()) return TScrollingWinControl::GetClientRect();
    // Without a window: the bounds less the frame the window will have.
    TCreateParams params;
    DWORD style = WS_POPUP, exStyle = 0;
    switch (borderStyle_) {
    case bsNone: break;
    case bsSingle:
    case bsToolWindow: style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable:
    case bsSizeToolWin: style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        style |= WS_CAPTION | WS_BORDER;
        exStyle |= WS_EX_DLGMODALFRAME;
        break;
    }
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) exStyle |= WS_EX_TOOLWINDOW;
    const TPoint frame = FrameSize(style, menu_ != nullptr, exStyle);
    return Rect(0, 0, std::max<Integer>(0, Width() - frame.X), std::max<Integer>(0, Height() - frame.Y));
}

void TCustomForm::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    if (ALeft != Left() || ATop != Top()) positionSet_ = true;
    TScrollingWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TPoint TCustomForm::ClientOrigin() {
    POINT p{0, 0};
    ::ClientToScreen(Handle(), &p);
    return TPoint(p.x, p.y);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
    if (borderIcons_ == Value) return;
    borderIcons_ = Value;
    if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
    if (formStyle_ == Value) return;
    if (Value == fsMDIChild && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning)) {
        TCustomForm* frame = Application ? Application->MainForm() : nullptr;
        if (!frame || frame == this || frame->FormStyle() != fsMDIForm)
            throw EInvalidOperation(L"Cannot create form. No MDI forms are currently active");
    }
    formStyle_ = Value;
    // An MDI child is visible from its creation.
    if (Value == fsMDIChild) SetVisible(true);
    if (HandleAllocated()) RecreateWnd();
}

void TCustomForm::SetAlphaBlend(bool Value) {
    if (alphaBlend_ == Value) return;
    alphaBlend_ = Value;
    UpdateLayeredAttributes();
}

void TCustomForm::SetAlphaBlendValue(Byte Value) {
    if (alphaBlendValue_ == Value) return;
    alphaBlendValue_ = Value;
    UpdateLayeredAttributes();
}

void TCustomForm::SetTransparentColor(bool Value) {
    if (transparentColor_ == Value) return;
    transparentColor_ = Value;
    UpdateLayeredAttributes();
}

void TCustomForm::SetTransparentColorValue(TColor Value) {
    if (transparentColorValue_ == Value) return;
    transparentColorValue_ = Value;
    UpdateLayeredAttributes();
}

void TCustomForm::UpdateLayeredAttributes() {
    // Only top-level windows can be layered.
    if (!HandleAllocated() || (GetWindowLongW(WindowHandle(), GWL_STYLE) & WS_CHILD) != 0) return;
    const LONG exStyle = GetWindowLongW(WindowHandle(), GWL_EXSTYLE);
    if (!alphaBlend_ && !transparentColor_) {
        if (exStyle & WS_EX_LAYERED) {
            SetWindowLongW(WindowHandle(), GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
            RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        }
        return;
    }
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongW(WindowHandle(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    DWORD flags = 0;
    if (alphaBlend_) flags |= LWA_ALPHA;
    if (transparentColor_) flags |= LWA_COLORKEY;
    SetLayeredWindowAttributes(WindowHandle(), ColorToRGB(transparentColorValue_), alphaBlendValue_, flags);
}

void TCustomForm::SetMenu(TComponent* Value) {
    if (menu_ == Value) return;
    if (menu_) menu_->RemoveFreeNotification(this);
    menu_ = Value;
    if (Value) Value->FreeNotification(this);
    if (HandleAllocated() && formStyle_ != fsMDIChild)
        ::SetMenu(WindowHandle(), (menu_ && MenuHooks.MenuHandle) ? MenuHooks.MenuHandle(menu_) : nullptr);
}

TWindowState TCustomForm::WindowState() {
    if (HandleAllocated() && Showing()) {
        if (IsIconic(WindowHandle())) return wsMinimized;
        if (IsZoomed(WindowHandle())) return wsMaximized;
        return wsNormal;
    }
    return windowState_;
}

void TCustomForm::SetWindowState(TWindowState Value) {
    windowState_ = Value;
    if (!HandleAllocated() || !Showing()) return;
    static constexpr int show[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
    ShowWindow(WindowHandle(), show[Value]);
}

// --- Showing -----------------------------------------------------------------

void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
    if (HandleAllocated()) {
        if (formStyle_ == fsMDIChild && Application && Application->MainForm())
            SendMessageW(Application->MainForm()->ClientHandle(), WM_MDIACTIVATE,
                         reinterpret_cast<WPARAM>(WindowHandle()), 0);
        else
            SetForegroundWindow(WindowHandle());
    }
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::UpdateShowing() {
    // A form being read from its resource shows once it is created: no window
    // is made while its controls still load.
    if (formState_.Contains(fsCreating)) return;
    if (formStyle_ == fsMDIChild && !Visible() && !ComponentState().Contains(csDestroying) && HandleAllocated())
        throw EInvalidOperation(L"Cannot hide an MDI Child Form");
    TScrollingWinControl::UpdateShowing();
}

TMonitor* TCustomForm::Monitor() { return Screen ? Screen->MonitorFromWindow(Handle()) : nullptr; }

namespace {

// The monitor the form's DefaultMonitor names (nullptr: no choice, the primary work area).
TMonitor* DefaultMonitorOf(TCustomForm* form) {
    if (!Screen) return nullptr;
    TCustomForm* other = nullptr;
    switch (form->DefaultMonitor()) {
    case dmDesktop: return nullptr;
    case dmPrimary: return Screen->MonitorFromPoint(TPoint(0, 0));
    case dmMainForm: other = Application ? Application->MainForm() : nullptr; break;
    case dmActiveForm: other = Screen->ActiveForm(); break;
    }
    if (!other || other == form || !other->HandleAllocated()) return nullptr;
    return other->Monitor();
}

}  // namespace

void TCustomForm::PlaceOnFirstShow() {
    if (placed_) return;
    placed_ = true;
    TRect area;
    switch (position_) {
    case poScreenCenter:
        area = Screen ? Screen->WorkAreaRect() : Rect(0, 0, 800, 600);
        if (TMonitor* monitor = DefaultMonitorOf(this)) area = monitor->WorkareaRect();
        break;
    case poDesktopCenter: area = Screen ? Screen->WorkAreaRect() : Rect(0, 0, 800, 600); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* other = position_ == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        if (!other && Application) other = Application->MainForm();
        if (other && other != this && other->HandleAllocated() && !IsIconic(other->WindowHandle()))
            area = other->BoundsRect();
        else
            area = Screen ? Screen->WorkAreaRect() : Rect(0, 0, 800, 600);
        break;
    }
    default: return;
    }
    Integer left = area.Left + (area.Width() - Width()) / 2;
    Integer top = area.Top + (area.Height() - Height()) / 2;
    // Centred on a form partly off the screen (or on one the window manager is
    // still moving), the form stays within the work area of the monitor
    // nearest: a window off the screen is never shown, and a modal one would
    // hold the program without a way to reach it.
    if (Screen) {
        if (TMonitor* monitor = Screen->MonitorFromPoint(TPoint(left + Width() / 2, top + Height() / 2))) {
            const TRect work = monitor->WorkareaRect();
            left = std::max(work.Left, std::min(left, work.Right - Width()));
            top = std::max(work.Top, std::min(top, work.Bottom - Height()));
        }
    }
    SetBounds(left, top, Width(), Height());
}

void TCustomForm::CMShowingChanged(TMessage&) {
    if (!HandleAllocated()) return;
    if (Showing()) {
        DoShow();
        PlaceOnFirstShow();
        int show = SW_SHOWNORMAL;
        if (windowState_ == wsMinimized) show = SW_SHOWMINIMIZED;
        if (windowState_ == wsMaximized) show = SW_SHOWMAXIMIZED;
        if (formStyle_ == fsMDIChild && windowState_ == wsNormal) {
            ShowWindow(WindowHandle(), SW_SHOW);
            if (Application && Application->MainForm())
                SendMessageW(Application->MainForm()->ClientHandle(), WM_MDIACTIVATE,
                             reinterpret_cast<WPARAM>(WindowHandle()), 0);
        } else if (formStyle_ == fsMDIForm && clientHandle_ && !IsWindowVisible(WindowHandle())) {
            // Showing a frame paints it at its new size before it lays out its
            // controls, and the client with the scroll bars it had at the old
            // size. The client and its children paint once, when all is in place.
            const HWND client = clientHandle_;
            SendMessageW(client, WM_SETREDRAW, FALSE, 0);
            TScopeExit redraw([client] {
                SendMessageW(client, WM_SETREDRAW, TRUE, 0);
                RedrawWindow(client, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
            });
            ShowWindow(WindowHandle(), show);
        } else {
            ShowWindow(WindowHandle(), show);
        }
        if (formStyle_ != fsMDIChild) SetForegroundWindow(WindowHandle());
        formState_ += fsVisible;
    } else {
        formState_ -= fsVisible;
        DoHide();
        if (Screen && Screen->ActiveForm() == this) Screen->SetActiveForm(nullptr);
        ShowWindow(WindowHandle(), SW_HIDE);
        // The owner or the main form takes over the activation.
        if (active_ && Application && Application->MainForm() && Application->MainForm() != this &&
            Application->MainForm()->Showing())
            SetActiveWindow(Application->MainForm()->WindowHandle());
    }
}

void TCustomForm::DoShow() {
    if (OnShow.Assigned()) OnShow(this);
}

void TCustomForm::DoHide() {
    if (OnHide.Assigned()) OnHide(this);
}

// --- Painting ----------------------------------------------------------------

void TCustomForm::PaintWindow(HDC DC) {
    TCanvasContextScope scope(*canvas_, DC);
    Paint();
}

void TCustomForm::Paint() {
    if (OnPaint.Assigned()) OnPaint(this);
}

// --- Closing -----------------------------------------------------------------

bool TCustomForm::CloseQuery() {
    if (formStyle_ == fsMDIForm) {
        for (int i = 0; i < MDIChildCount(); ++i)
            if (!MDIChildren(i)->CloseQuery()) return false;
    }
    bool canClose = true;
    if (OnCloseQuery.Assigned()) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
    if (OnClose.Assigned()) OnClose(this, Action);
}

void TCustomForm::Close() {
    if (formState_.Contains(fsModal)) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    if (formStyle_ == fsMDIChild) action = borderIcons_.Contains(biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone) return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
    }
}

void TCustomForm::Release() {
    // The window outlives the messages queued for it now.
    PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) {
    if (!ComponentState().Contains(csDestroying)) delete this;
}

void TCustomForm::WMClose(TMessage&) { Close(); }

// Sent when a modal window (a message box, a dialog) disables the form, and by
// the platform to the active window when one shows: it takes the mouse, so a
// press held in the form (an arrow repeating) ends.
void TCustomForm::WMCancelMode(TMessage& Message) {
    TScrollingWinControl::WMCancelMode(Message);
    if (Application && HandleAllocated()) Application->EndHeldPress(WindowHandle());
}

// --- Activation and focus ----------------------------------------------------

void TCustomForm::WMActivate(TWMActivate& Message) {
    if (formStyle_ != fsMDIForm) {
        SetActive(Message.Active != WA_INACTIVE);
        return;
    }
    if (Message.Active == WA_INACTIVE) {
        // A control of the frame itself (not of a child) has the focus: it
        // gets it back when the frame is activated again.
        const HWND focus = GetFocus();
        const bool own = focus && HandleAllocated() && IsChild(WindowHandle(), focus) &&
                         !(clientHandle_ && IsChild(clientHandle_, focus));
        if (own)
            frameFocus = {this, focus};
        else if (frameFocus.frame == this)
            frameFocus = {};
        SetActive(false);
        return;
    }
    HWND own = nullptr;
    if (frameFocus.frame == this) own = std::exchange(frameFocus, {}).focus;
    if (own && IsWindow(own) && IsChild(WindowHandle(), own) && IsWindowVisible(own) && IsWindowEnabled(own)) {
        SetActive(true);
        ::SetFocus(own);
    } else if (TCustomForm* child = ActiveMDIChild()) {
        child->SetActive(true);
    } else {
        SetActive(true);
    }
}

void TCustomForm::WMMDIActivate(TMessage& Message) {
    DefaultHandler(Message);
    if (formStyle_ != fsMDIChild) return;
    const HWND activated = reinterpret_cast<HWND>(Message.LParam);
    const bool leaving = activated != WindowHandle() && reinterpret_cast<HWND>(Message.WParam) == WindowHandle();
    SetActive(activated == WindowHandle());
    // Another child is activated: the focused control of this one is left now,
    // as a move of the focus to another of its controls would leave it.
    if (leaving && !ComponentState().Contains(csDestroying)) LeaveWindow(this);
}

void TCustomForm::WMActivateApp(TMessage& Message) {
    if (Application) Application->ActivateApp(Message.WParam != 0);
    DefaultHandler(Message);
}

void TCustomForm::SetActive(bool Value) {
    if (Value) {
        active_ = true;
        if (Screen) Screen->SetActiveForm(this);
        if (!activeControl_ && !ComponentState().Contains(csDesigning))
            activeControl_ = FindNextControl(nullptr, true, true, false);
        SetWindowFocus();
        Perform(CM_ACTIVATE);
    } else {
        if (!active_) return;
        active_ = false;
        Perform(CM_DEACTIVATE);
    }
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }
void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

void TCustomForm::Activate() {
    if (OnActivate.Assigned()) OnActivate(this);
}

void TCustomForm::Deactivate() {
    if (OnDeactivate.Assigned()) OnDeactivate(this);
}

void TCustomForm::SetWindowFocus() {
    // The focus in a child of a frame not shown yet would activate the hidden
    // frame, which then draws its caption and menu bar for nothing; the frame
    // gives its active child the focus when it is activated on showing.
    if (formStyle_ == fsMDIChild && HandleAllocated() && !IsWindowVisible(GetAncestor(WindowHandle(), GA_ROOT))) return;
    HWND focus = (activeControl_ && activeControl_->CanFocus()) ? activeControl_->Handle() : nullptr;
    if (!focus && HandleAllocated()) focus = WindowHandle();
    if (focus && GetFocus() != focus) ::SetFocus(focus);
}

void TCustomForm::SetFocus() {
    // An active MDI child need not hold the focus: a control of its frame (the
    // tree beside the children) may have it.
    if (!active_ || !HoldsFocus(this)) {
        if (!Visible() || !Enabled()) throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
        if (HandleAllocated() && formStyle_ != fsMDIChild) SetForegroundWindow(WindowHandle());
        // An MDI child is activated in its client window; not one being left
        // (its control refusing brings it back once that is done).
        if (formStyle_ == fsMDIChild && HandleAllocated() && leavingForm != this &&
            IsWindowVisible(GetAncestor(WindowHandle(), GA_ROOT))) {
            const HWND client = ::GetParent(WindowHandle());
            if (client && reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)) != WindowHandle())
                SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(WindowHandle()), 0);
        }
        SetWindowFocus();
    }
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (activeControl_ == Control) return;
    const bool loading = ComponentState().Contains(csLoading);
    // A form not shown yet (made in its OnCreate) takes the control that will
    // have the focus when it shows.
    const auto canFocus = [&] {
        if (Visible() && Enabled()) return Control->CanFocus();
        for (TControl* c = Control; c && c != this; c = c->Parent())
            if (!c->Visible() || !c->Enabled()) return false;
        return true;
    };
    if (Control && (Control == this || GetParentForm(Control) != this || (!loading && !canFocus())))
        throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
    activeControl_ = Control;
    if (!loading && active_) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
    const bool wasActive = active_;
    SetActiveControl(Control);
    // A wheel turn activates no window: the control is only its active one.
    if ((!wasActive || !HoldsFocus(this)) && wheelTurns == 0) SetFocus();
}

bool TCustomForm::SetFocusedControl(TWinControl* Control) {
    // An MDI child's own window gets the focus (from its client, as the frame is
    // activated again): its active control keeps it, entered again if it was
    // left; nothing is left.
    if (Control == this && formStyle_ == fsMDIChild && leavingForm != this && returningForm != this && activeControl_ &&
        activeControl_ != this && activeControl_->CanFocus() && activeControl_->HandleAllocated() &&
        !ComponentState().Contains(csDestroying)) {
        ::SetFocus(activeControl_->WindowHandle());
        return true;
    }
    // A control of the frame itself takes the focus (it may have had it before
    // the user went into a child): the active child's focused control is left
    // first, and a refusal keeps the focus there.
    if (formStyle_ == fsMDIForm && Control && Control != this && !ComponentState().Contains(csDestroying)) {
        if (TCustomForm* child = ActiveMDIChild(); child && !LeaveWindow(child)) return false;
    }
    if (focusedControl_ == Control || ComponentState().Contains(csDestroying) || returningForm == this) {
        if (Control != this) activeControl_ = Control;
        if (Screen) Screen->SetActiveControl(Control);
        return true;
    }
    const unsigned change = ++focusChanges_;
    TWinControl* old = focusedControl_;
    const bool couldFocus = Control && Control != this && Control->CanFocus();
    // Leaving: the old control and its parents up to the one that also holds the
    // new one. Each is left before it is told, so that a change its exit handler
    // starts leaves only what is still to be left.
    if (old) {
        TWinControl* outer = std::exchange(focusArriving, Control);
        TScopeExit restore([outer] { focusArriving = outer; });
        try {
            while (focusedControl_ && focusedControl_ != this && !focusedControl_->ContainsControl(Control)) {
                TWinControl* leaving = focusedControl_;
                focusedControl_ = leaving->Parent();
                leaving->Perform(CM_EXIT);
                if (focusChanges_ != change) return false;
            }
        } catch (...) {
            // The control refuses to let the focus go: it keeps it.
            focusedControl_ = old;
            activeControl_ = old;
            if (leavingForm == this) {
                // Its window is being left: it comes back once that is done.
                refusal = {this, old, std::current_exception()};
                if (HandleAllocated()) PostMessageW(WindowHandle(), kRefusedExit, 0, 0);
                return false;
            }
            if (old->HandleAllocated()) {
                old->controlState_ += csFocusing;
                ::SetFocus(old->WindowHandle());
                old->controlState_ -= csFocusing;
            }
            if (Application) Application->HandleException(old);
            return false;
        }
    }
    // The exits may have disabled or hidden the control the focus is going to
    // (a field greyed out as the one left was emptied): it holds no focus, the
    // control left takes it back (entered again), else the form.
    if (couldFocus && !Control->CanFocus()) {
        TWinControl* back =
            old && old != this && ContainsControl(old) && old->CanFocus() && old->HandleAllocated() ? old : nullptr;
        activeControl_ = back;
        if (back)
            ::SetFocus(back->WindowHandle());
        else if (HandleAllocated())
            ::SetFocus(WindowHandle());
        return false;
    }
    focusedControl_ = Control;
    if (Control != this) activeControl_ = Control;
    if (Screen) Screen->SetActiveControl(Control);
    try {
        std::vector<TWinControl*> chain;
        for (TWinControl* c = Control; c && c != this && !(old && c->ContainsControl(old)); c = c->Parent())
            chain.push_back(c);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            (*it)->Perform(CM_ENTER);
            if (focusChanges_ != change) return false;
        }
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
    } catch (...) {
        if (Application) Application->HandleException(Control);
    }
    return true;
}

void TCustomForm::ReturnToRefusedControl(TWinControl* Control, const std::exception_ptr& Error) {
    // The control may be gone meanwhile: only one still in the form is used.
    TWinControl* control = ContainsControl(Control) ? Control : nullptr;
    // A minimised window (or frame) is restored first: its controls take no focus.
    if (HandleAllocated()) {
        const HWND root = GetAncestor(WindowHandle(), GA_ROOT);
        if (root != WindowHandle() && IsIconic(root)) ShowWindow(root, SW_RESTORE);
        if (IsIconic(WindowHandle())) SetWindowState(wsNormal);
    }
    bool focusBack = false;
    {
        // Back into the control it never left: no exit or enter runs.
        const TCustomForm* outer = std::exchange(returningForm, this);
        TScopeExit restore([outer] { returningForm = outer; });
        if (control && control->CanFocus()) activeControl_ = control;
        if (CanFocus()) SetFocus();
        if (control && control->CanFocus() && control->HandleAllocated()) {
            if (!HoldsFocus(control)) ::SetFocus(control->WindowHandle());
            focusedControl_ = control;
        }
        focusBack = control && HoldsFocus(control);
    }
    if (control) ExitRefused(control, focusBack);
    // Once per user action: a refusal set off again during the action whose
    // refusal showed (by the activation showing it brought back) is the same
    // one. Counted actions are those the program's windows took, never what
    // answered the message, so keys typed ahead of it are actions of their own
    // (form_detail::NoteUserAction).
    if (refusalShown.shown && refusalShown.action == userActions) return;
    refusalShown = {true, userActions};
    try {
        std::rethrow_exception(Error);
    } catch (...) {
        if (Application) Application->HandleException(control ? static_cast<TObject*>(control) : this);
    }
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
    if (Removing && ContainsControl(Control)) {
        TWinControl* parent = Control->Parent();
        if (activeControl_ && Control->ContainsControl(activeControl_)) activeControl_ = nullptr;
        if (focusedControl_ && Control->ContainsControl(focusedControl_)) focusedControl_ = parent;
        (void)parent;
        return;
    }
    if (focusArriving && Control->ContainsControl(focusArriving)) return;
    if (activeControl_ && Control->ContainsControl(activeControl_)) {
        TWinControl* next = FindNextControl(activeControl_, true, true, false);
        if (next && Control->ContainsControl(next)) next = nullptr;
        activeControl_ = nullptr;
        if (active_ && HandleAllocated()) {
            if (next)
                next->SetFocus();
            else
                ::SetFocus(WindowHandle());
        }
    }
}

bool TCustomForm::IsShortCut(TWMKey& Message) {
    bool handled = false;
    if (OnShortCut.Assigned()) OnShortCut(Message, handled);
    if (!handled && menu_ && MenuHooks.IsShortCut) handled = MenuHooks.IsShortCut(menu_, Message);
    if (!handled && formStyle_ == fsMDIForm) {
        if (TCustomForm* child = ActiveMDIChild()) handled = child->IsShortCut(Message);
    }
    return handled;
}

void TCustomForm::SendCancelMode(TControl* Sender) {
    if (activeControl_) activeControl_->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
    if (Application) {
        TControl* capture = Application->CaptureControl();
        if (capture && capture != Sender && capture != activeControl_)
            capture->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(Sender));
    }
}

void TCustomForm::CMDialogKey(TWMKey& Message) {
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.CharCode) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (activeControl_ && activeControl_->Parent()) {
                activeControl_->Parent()->SelectNext(
                    activeControl_, Message.CharCode == VK_RIGHT || Message.CharCode == VK_DOWN, false);
                Message.Result = 1;
                return;
            }
            break;
        default: break;
        }
    }
    TScrollingWinControl::CMDialogKey(Message);
}

void TCustomForm::CMDialogChar(TWMKey& Message) { TScrollingWinControl::CMDialogChar(Message); }

void TCustomForm::WMCommand(TWMCommand& Message) {
    // Commands of menu items (no control window).
    if (!Message.Ctl && menu_ && MenuHooks.DispatchCommand && MenuHooks.DispatchCommand(menu_, Message.ItemID)) return;
    TScrollingWinControl::WMCommand(Message);
}

void TCustomForm::WMSysCommand(TWMSysCommand& Message) {
    DefaultHandler(reinterpret_cast<TMessage&>(Message));
    const WPARAM command = Message.CmdType & 0xFFF0;
    if (command == SC_MINIMIZE)
        windowState_ = wsMinimized;
    else if (command == SC_MAXIMIZE)
        windowState_ = wsMaximized;
    else if (command == SC_RESTORE)
        windowState_ = wsNormal;
}

void TCustomForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ACTIVATE: WMActivate(Crack<TWMActivate>(Message)); return;
    case WM_MDIACTIVATE: WMMDIActivate(Message); return;
    case WM_ACTIVATEAPP: WMActivateApp(Message); return;
    case WM_CLOSE: WMClose(Message); return;
    case WM_SYSCOMMAND: WMSysCommand(Crack<TWMSysCommand>(Message)); return;
    case CM_ACTIVATE: CMActivate(Message); return;
    case CM_DEACTIVATE: CMDeactivate(Message); return;
    case CM_RELEASE: CMRelease(Message); return;
    case kRefusedExit: {
        if (refusal.form != this) return;
        const TRefusal refused = std::exchange(refusal, {});
        ReturnToRefusedControl(refused.control, refused.error);
        return;
    }
    case WM_ENABLE:
        if (!Message.WParam) ++formsDisabled;
        break;
    case WM_NCLBUTTONDOWN:
        // A press on the frame of the active child while a control of the main
        // window (the tree beside the children) holds the focus: the child
        // takes it, as a press on one of its controls does.
        if (formStyle_ == fsMDIChild && active_ && Enabled() && !HoldsFocus(this)) SetFocus();
        break;
    case WM_SETCURSOR:
        // A click on a form that a modal window holds disabled.
        if (LOWORD(Message.LParam) == static_cast<WORD>(HTERROR) &&
            (HIWORD(Message.LParam) == WM_LBUTTONDOWN || HIWORD(Message.LParam) == WM_RBUTTONDOWN ||
             HIWORD(Message.LParam) == WM_MBUTTONDOWN) &&
            HandleAllocated())
            form_detail::BringBackModalWindow(WindowHandle());
        break;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_MENUCHAR:
        if (MenuHooks.MenuMessage && MenuHooks.MenuMessage(menu_, Message)) return;
        break;
    default: break;
    }
    TScrollingWinControl::Dispatch(Message);
}

// --- Floating dock host ------------------------------------------------------

QV_DEFINE_CLASS(TCustomDockForm) {}

TCustomDockForm::TCustomDockForm(TComponent* AOwner) : TCustomForm(AOwner) {
    SetBorderStyle(bsSizeToolWin);
    SetDockSite(true);
}

void TCustomDockForm::SetClientBounds(const TRect& R) {
    SetClientWidth(R.Width());
    SetClientHeight(R.Height());
    const TPoint origin = ClientOrigin();
    SetBounds(Left() + R.Left - origin.X, Top() + R.Top - origin.Y, Width(), Height());
}

void TCustomDockForm::DoAddDockClient(TControl* Client, const TRect& ARect) {
    TCustomForm::DoAddDockClient(Client, ARect);
    Client->SetAlign(alClient);
    SetCaption(Client->Text());
}

bool TCustomDockForm::DoUnDock(TWinControl* NewTarget, TControl* Client) {
    if (!TCustomForm::DoUnDock(NewTarget, Client)) return false;
    Client->SetAlign(alNone);
    return true;
}

void TCustomDockForm::DoRemoveDockClient(TControl* Client) {
    TCustomForm::DoRemoveDockClient(Client);
    if (DockClientCount() == 0) Release();
}

void TCustomDockForm::CMDockNotification(TMessage& Message) {
    const auto* rec = reinterpret_cast<const TDockNotifyRec*>(Message.LParam);
    if (rec && rec->ClientMsg == CM_TEXTCHANGED) SetCaption(reinterpret_cast<TControl*>(Message.WParam)->Text());
}
