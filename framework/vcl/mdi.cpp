// TCustomForm: MDI frames (the client window that holds the children) and MDI children.
#include "framework/vcl/forms.h"

#include "framework/vcl/application.h"
#include "framework/vcl/screen.h"

namespace {
constexpr UINT kFirstMDIChildId = 0xFF00;
// The message an MDI client posts itself to fit its scroll bars to its children.
constexpr UINT kCalcChildScroll = 0x003F;
}  // namespace

void TCustomForm::CreateWnd() {
    TScrollingWinControl::CreateWnd();
    if (formStyle_ == fsMDIForm) {
        CLIENTCREATESTRUCT ccs{};
        ccs.idFirstChild = kFirstMDIChildId;
        const TRect client = GetClientRect();
        clientHandle_ =
            CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL, 0, 0,
                            client.Width(), client.Height(), WindowHandle(), nullptr, GetModuleHandleW(nullptr), &ccs);
        Realign();
    }
    if (formStyle_ == fsMDIChild) {
        // Take the place the client window chose; a new window keeps it.
        UpdateBounds();
        positionSet_ = true;
    }
    if (menu_ && MenuHooks.MenuHandle && formStyle_ != fsMDIChild)
        ::SetMenu(WindowHandle(), MenuHooks.MenuHandle(menu_));
    if (!icon_->Empty()) SendMessageW(WindowHandle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_->Handle()));
    UpdateLayeredAttributes();
}

void TCustomForm::DestroyWindowHandle() {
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
        return;
    }
    TScrollingWinControl::DefaultHandler(Message);
}

void TCustomForm::AlignControls(TControl* AControl, TRect& Rect) {
    TScrollingWinControl::AlignControls(AControl, Rect);
    // The MDI client takes what the aligned controls leave.
    if (clientHandle_) {
        SetWindowPos(clientHandle_, HWND_BOTTOM, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), SWP_NOACTIVATE);
        // The client fits its scroll bars to its children when its queue next
        // runs; until then every repaint of the frame draws the old ones (the
        // maximised main window's first showing drew both, then took them
        // away). With children to fit, have it do so now. Without, the bars
        // wait: under Wine a client that has dropped both never shows them
        // again, and the first children may be about to come.
        if (GetWindow(clientHandle_, GW_CHILD)) SendMessageW(clientHandle_, kCalcChildScroll, 0, 0);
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
