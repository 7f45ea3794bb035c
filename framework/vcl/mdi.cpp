// TCustomForm: MDI frames (the client window that holds the children) and MDI children.
#include "framework/vcl/forms.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/rtl/handles.h"
#include "framework/vcl/application.h"
#include "framework/vcl/screen.h"

namespace {
constexpr UINT kFirstMDIChildId = 0xFF00;
// The message an MDI client posts itself to fit its scroll bars to its children.
constexpr UINT kCalcChildScroll = 0x003F;

// Fits an MDI client's scroll bars to its children: a bar shows while a
// visible child reaches past that edge, its range the children's union with
// the client's area and its position 0 (the client's own edge); none shows
// while a child is maximised. The client's own fitting is not relied on: it
// fits when it or a child is resized but not when a child only moves, and
// under Wine it never shows a bar again once it has dropped both, and drops a
// bar whenever the children reach past the edge by less than the client's size.
void FitScrollBars(HWND client) {
    RECT area;
    if (!client || !GetClientRect(client, &area)) return;
    RECT children{};
    bool maximised = false;
    for (HWND child = GetWindow(client, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (!(style & WS_VISIBLE)) continue;
        if (style & WS_MAXIMIZE) maximised = true;
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(HWND_DESKTOP, client, reinterpret_cast<POINT*>(&r), 2);
        UnionRect(&children, &children, &r);
    }
    if (maximised) SetRectEmpty(&children);
    // Each bar shown or dropped changes the area the other measures against:
    // fit again until the area stays.
    for (int pass = 0; pass < 3; ++pass) {
        RECT reach;
        UnionRect(&reach, &area, &children);
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS | SIF_RANGE | SIF_PAGE;
        // A page one longer than the client, so that a bar goes when the children fit.
        info.nMin = reach.left;
        info.nMax = reach.right;
        info.nPage = static_cast<UINT>(area.right + 1);
        SetScrollInfo(client, SB_HORZ, &info, TRUE);
        info.nMin = reach.top;
        info.nMax = reach.bottom;
        info.nPage = static_cast<UINT>(area.bottom + 1);
        SetScrollInfo(client, SB_VERT, &info, TRUE);
        RECT now;
        GetClientRect(client, &now);
        if (EqualRect(&now, &area)) break;
        area = now;
    }
}

// Scrolls an MDI client's children as its bar asks, within the range
// FitScrollBars gave it, then fits the bars to where they are.
void ScrollClient(HWND client, int bar, WPARAM request) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(client, bar, &info)) return;
    RECT area;
    GetClientRect(client, &area);
    const int page = bar == SB_HORZ ? area.right : area.bottom;
    const int line = GetSystemMetrics(bar == SB_HORZ ? SM_CXHSCROLL : SM_CYVSCROLL);
    const int last = std::max(info.nMin, info.nMax - static_cast<int>(info.nPage) + 1);
    int pos = info.nPos;
    switch (LOWORD(request)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    // Positions may be below 0: the word is signed.
    case SB_THUMBPOSITION: pos = static_cast<short>(HIWORD(request)); break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = last; break;
    // The children move when the thumb is let go.
    default: return;
    }
    pos = std::clamp(pos, info.nMin, last);
    if (pos == info.nPos) return;
    const int by = info.nPos - pos;
    ScrollWindowEx(client, bar == SB_HORZ ? by : 0, bar == SB_VERT ? by : 0, nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    FitScrollBars(client);
}

// A child whose frame has no maximise box is never maximised, whoever asks:
// the client maximises every child it activates while the active one is
// maximised (Ctrl+F6, the Window menu, a child shown, focused or left when
// another closes), and a form of a fixed frame would spread over the client,
// showing what it lays out of sight. The client then restores the maximised
// child and activates this one as it is (what the restore uncovers is drawn:
// see WM_SETREDRAW in DefaultHandler).
LRESULT CALLBACK RefuseMaximise(int Code, WPARAM WParam, LPARAM LParam) {
    if (Code == HCBT_MINMAX) {
        const auto wnd = reinterpret_cast<HWND>(WParam);
        const int show = LOWORD(LParam);
        if ((show == SW_MAXIMIZE || show == SW_SHOWMAXIMIZED) && (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_MDICHILD) &&
            !(GetWindowLongW(wnd, GWL_STYLE) & WS_MAXIMIZEBOX))
            return 1;
    }
    return CallNextHookEx(nullptr, Code, WParam, LParam);
}

// The hook of the thread that makes MDI frames, set once and kept.
void WatchMaximising() {
    static TOwnedHandle<HHOOK, &UnhookWindowsHookEx> hook;
    if (!hook) hook.Reset(SetWindowsHookExW(WH_CBT, &RefuseMaximise, nullptr, GetCurrentThreadId()));
}

// The MDI client's procedure in front of its own: its bars are fitted and
// scrolled by the two functions above.
LRESULT CALLBACK ClientProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR) {
    switch (Msg) {
    // Not passed on: the client's own fitting would undo this one, and each
    // undoing resize would have it post the message again.
    case kCalcChildScroll: FitScrollBars(Wnd); return 0;
    case WM_HSCROLL:
    case WM_VSCROLL: ScrollClient(Wnd, Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, WParam); return 0;
    case WM_NCDESTROY: RemoveWindowSubclass(Wnd, &ClientProc, 0); break;
    }
    return DefSubclassProc(Wnd, Msg, WParam, LParam);
}
}  // namespace

void TCustomForm::CreateWnd() {
    TScrollingWinControl::CreateWnd();
    if (formStyle_ == fsMDIForm) {
        CLIENTCREATESTRUCT ccs{};
        ccs.idFirstChild = kFirstMDIChildId;
        const TRect client = GetClientRect();
        // The children's frames and caption buttons are those their forms ask
        // for (CreateParams), not the sizing frame and all buttons the client
        // would give every child.
        clientHandle_ = CreateWindowExW(
            WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES,
            0, 0, client.Width(), client.Height(), WindowHandle(), nullptr, GetModuleHandleW(nullptr), &ccs);
        if (clientHandle_) SetWindowSubclass(clientHandle_, &ClientProc, 0, 0);
        WatchMaximising();
        Realign();
    }
    if (formStyle_ == fsMDIChild) {
        // Take the place the client window chose; a new window keeps it.
        UpdateBounds();
        positionSet_ = true;
    }
    if (menu_ && MenuHooks.MenuHandle && formStyle_ != fsMDIChild)
        ::SetMenu(WindowHandle(), MenuHooks.MenuHandle(menu_));
    // What the task bar and the window switcher show: the form's own icon, else the program's.
    const bool own = !icon_->Empty();
    const HICON bigIcon = own ? icon_->Handle() : Application ? Application->Icon()->Handle() : nullptr;
    const HICON smallIcon = own ? icon_->Handle() : Application ? Application->SmallIcon()->Handle() : nullptr;
    if (bigIcon) SendMessageW(WindowHandle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    if (smallIcon) SendMessageW(WindowHandle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    UpdateLayeredAttributes();
    // The other forms' windows that were made while this one had none.
    if (Application && Application->MainForm() == this) Application->UpdateFormOwners();
}

void TCustomForm::DestroyWindowHandle() {
    // The windows it owns would go with it.
    if (HandleAllocated() && formStyle_ != fsMDIChild && Application) Application->UpdateFormOwners(WindowHandle());
    // The window would destroy the menu bar it shows; the menu keeps it.
    if (HandleAllocated() && formStyle_ != fsMDIChild) ::SetMenu(WindowHandle(), nullptr);
    if (formStyle_ == fsMDIChild && HandleAllocated()) {
        HWND client = GetParent(WindowHandle());
        if (client) {
            SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(WindowHandle()), 0);
            if (!IsWindow(WindowHandle())) {
                TScrollingWinControl::DestroyWindowHandle();
                return;
            }
        }
    }
    clientHandle_ = nullptr;
    TScrollingWinControl::DestroyWindowHandle();
}

void TCustomForm::DefaultHandler(TMessage& Message) {
    if (!HandleAllocated() || (Message.Msg >= CM_BASE && Message.Msg < 0xC000)) {
        TScrollingWinControl::DefaultHandler(Message);
        return;
    }
    if (formStyle_ == fsMDIForm && clientHandle_) {
        Message.Result = DefFrameProcW(WindowHandle(), clientHandle_, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    if (formStyle_ == fsMDIChild) {
        Message.Result = DefMDIChildProcW(WindowHandle(), Message.Msg, Message.WParam, Message.LParam);
        // Moved, resized, shown or hidden: the client's bars follow.
        if (Message.Msg == WM_WINDOWPOSCHANGED) FitScrollBars(GetParent(WindowHandle()));
        // The client restores a maximised child with its drawing turned off, for
        // the child it maximises next to cover it (activating another, Ctrl+F6,
        // a child closed or made), and turns drawing back on without drawing:
        // refused or smaller, that child would leave the old picture around it.
        // So whenever a child draws again, the client and every child draw anew.
        if (Message.Msg == WM_SETREDRAW && Message.WParam)
            RedrawWindow(GetParent(WindowHandle()), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
        return;
    }
    TScrollingWinControl::DefaultHandler(Message);
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
    TScrollingWinControl::AlignControls(AControl, Rect);
    // The MDI client takes what the aligned controls leave.
    if (clientHandle_) {
        SetWindowPos(clientHandle_, HWND_BOTTOM, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), SWP_NOACTIVATE);
        // The client would fit its scroll bars when its queue next runs; until
        // then every repaint of the frame would draw the old ones.
        FitScrollBars(clientHandle_);
    }
}

TCustomForm* TCustomForm::ActiveMDIChild() {
    if (formStyle_ != fsMDIForm || !clientHandle_) return nullptr;
    auto active = reinterpret_cast<HWND>(SendMessageW(clientHandle_, WM_MDIGETACTIVE, 0, 0));
    return dynamic_cast<TCustomForm*>(FindControl(active));
}

int TCustomForm::MDIChildCount() {
    if (formStyle_ != fsMDIForm || !clientHandle_ || !Screen) return 0;
    int count = 0;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (f->FormStyle() == fsMDIChild && f->HandleAllocated() && GetParent(f->WindowHandle()) == clientHandle_)
            ++count;
    }
    return count;
}

TCustomForm* TCustomForm::MDIChildren(int Index) {
    if (formStyle_ == fsMDIForm && clientHandle_ && Screen) {
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            if (f->FormStyle() == fsMDIChild && f->HandleAllocated() && GetParent(f->WindowHandle()) == clientHandle_) {
                if (Index == 0) return f;
                --Index;
            }
        }
    }
    throw EListError(L"List index out of bounds");
}

void TCustomForm::Cascade() {
    if (clientHandle_) SendMessageW(clientHandle_, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile() {
    if (clientHandle_)
        SendMessageW(clientHandle_, WM_MDITILE, tileMode_ == tbVertical ? MDITILE_VERTICAL : MDITILE_HORIZONTAL, 0);
}

void TCustomForm::ArrangeIcons() {
    if (clientHandle_) SendMessageW(clientHandle_, WM_MDIICONARRANGE, 0, 0);
}

void TCustomForm::Next() {
    if (clientHandle_) SendMessageW(clientHandle_, WM_MDINEXT, 0, 0);
}

void TCustomForm::Previous() {
    if (clientHandle_) SendMessageW(clientHandle_, WM_MDINEXT, 0, 1);
}
