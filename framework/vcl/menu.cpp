// TMenu, TMainMenu and TPopupMenu; the hidden window that owns popup menus
// while they are tracked; the hooks through which forms and controls reach
// their menus.
#include "framework/vcl/menus.h"

#include <algorithm>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/tool_bar.h"

QV_DEFINE_CLASS(TMenu) {
    c.Declare(L"Images", &TMenu::Images, &TMenu::SetImages);
    c.Declare(L"OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(false);
}

QV_DEFINE_CLASS(TMainMenu) { c.Publish({L"Images", L"OwnerDraw"}); }

QV_DEFINE_CLASS(TPopupMenu) {
    c.Property(L"Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
    c.Property(L"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    c.Publish({L"Images", L"OwnerDraw"});
    c.Property(L"OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::OnPopup);
}

TMenuItem* MenuItemFromCommand(Word Command);
TMenuItem* MenuItemFromData(ULONG_PTR Data);

// --- TMenu -------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(std::make_unique<TMenuItem>(this)) {
    items_->menu_ = this;
}

TMenu::~TMenu() = default;

void TMenu::SetImages(TImageList* Value) {
    if (images_ == Value) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = Value;
    if (Value) Value->FreeNotification(this);
    items_->RebuildHandle();
    MenuChanged(nullptr);
}

void TMenu::SetOwnerDraw(bool Value) {
    if (ownerDraw_ == Value) return;
    ownerDraw_ = Value;
    // Every native menu carries the owner-draw flag on its entries.
    std::function<void(TMenuItem*)> rebuild = [&](TMenuItem* item) {
        item->RebuildHandle();
        for (TMenuItem* sub : item->items_) rebuild(sub);
    };
    rebuild(items_.get());
    MenuChanged(nullptr);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
        items_->RebuildHandle();
    }
}

void TMenu::MenuChanged(TMenuItem*) {}

bool TMenu::IsShortCut(TWMKey& Message) {
    const TShortCut shortCut = ::ShortCut(Message.CharCode, KeyDataToShiftState(Message.KeyData));
    return items_->RunShortCut(shortCut);
}

bool TMenu::DispatchCommand(Word ACommand) {
    TMenuItem* item = items_->FindItemByCommand(ACommand);
    if (!item || item == items_.get()) return false;
    item->Click();
    return true;
}

TMenuItem* TMenu::FindItem(HMENU Handle, Word ACommand) {
    if (Handle) {
        std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* item) -> TMenuItem* {
            if (item->handle_ == Handle) return item;
            for (TMenuItem* sub : item->items_)
                if (TMenuItem* found = find(sub)) return found;
            return nullptr;
        };
        return find(items_.get());
    }
    return items_->FindItemByCommand(ACommand);
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { items_->GetChildren(Proc, Root); }

// --- TMainMenu ---------------------------------------------------------------

TMainMenu::~TMainMenu() {
    // A window must not keep showing a menu bar that is about to go.
    TCustomForm* form = Form();
    if (form && form->HandleAllocated() && Items()->HandleAllocated() &&
        GetMenu(form->WindowHandle()) == Items()->Handle())
        ::SetMenu(form->WindowHandle(), nullptr);
}

TCustomForm* TMainMenu::Form() const {
    if (auto* form = dynamic_cast<TCustomForm*>(Owner()); form && form->Menu() == this) return form;
    if (Screen)
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->Menu() == this) return Screen->Forms(i);
    return nullptr;
}

void TMainMenu::MenuChanged(TMenuItem* Source) {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    // An item inside one of the bar's menus leaves the bar as it is; the
    // window measures its bar again for every redraw asked of it.
    if (Source && Source != Items() && Source->Parent() != Items()) return;
    TCustomForm* form = Form();
    if (form && form->HandleAllocated()) DrawMenuBar(form->WindowHandle());
}

// --- Access keys -------------------------------------------------------------

namespace {

// WM_MENUCHAR for a native menu of items (owner-drawn items carry no text the
// system could search): the first item after the highlighted one whose caption
// has the key as its accelerator, chosen at once (MNC_EXECUTE) when it is the
// only one and highlighted (MNC_SELECT) when several have it; MNC_IGNORE when
// none has it. False for menus that hold no items.
bool ProcessMenuChar(TMessage& Message) {
    // The system menu keeps the system's own answer.
    if (HIWORD(Message.WParam) & MF_SYSMENU) return false;
    const auto menu = reinterpret_cast<HMENU>(Message.LParam);
    const Word key = LOWORD(Message.WParam);
    // Positions in the native menu: hidden items are not in it, and an MDI
    // frame adds entries of its own to the menu bar.
    bool ours = false;
    int highlighted = -1;
    std::vector<int> matches;
    const int count = GetMenuItemCount(menu);
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA | MIIM_STATE;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) continue;
        const TMenuItem* item = MenuItemFromData(info.dwItemData);
        if (!item) continue;
        ours = true;
        if (info.fState & MFS_HILITE) highlighted = position;
        if (!item->IsLine() && !(info.fState & MFS_DISABLED) && IsAccel(key, item->Caption()))
            matches.push_back(position);
    }
    if (!ours) return false;
    if (matches.empty()) {
        Message.Result = MAKELRESULT(0, MNC_IGNORE);
        return true;
    }
    const auto after = std::find_if(matches.begin(), matches.end(), [&](int p) { return p > highlighted; });
    const int chosen = after == matches.end() ? matches.front() : *after;
    Message.Result = MAKELRESULT(chosen, matches.size() == 1 ? MNC_EXECUTE : MNC_SELECT);
    return true;
}

}  // namespace

// --- Popup menus -------------------------------------------------------------

namespace {

// Hears the commands and drawing requests of tracked popup menus.
class TPopupList : public TObject {
public:
    TPopupList() { window_ = AllocateHWnd(TWndMethod(this, &TPopupList::WndProc)); }
    ~TPopupList() override { DeallocateHWnd(window_); }
    HWND Window() const { return window_; }

private:
    void WndProc(TMessage& Message) {
        try {
            switch (Message.Msg) {
            case WM_COMMAND:
                if (HIWORD(Message.WParam) == 0 && Message.LParam == 0) {
                    if (TMenuItem* item = MenuItemFromCommand(LOWORD(Message.WParam))) item->Click();
                    return;
                }
                break;
            case WM_MEASUREITEM:
            case WM_DRAWITEM:
                if (TMenu::DispatchOwnerDraw(Message)) return;
                break;
            case WM_MENUCHAR:
                if (ProcessMenuChar(Message)) return;
                break;
            default: break;
            }
        } catch (...) {
            HandleCallbackException();
            return;
        }
        Message.Result = DefWindowProcW(window_, Message.Msg, Message.WParam, Message.LParam);
    }

    HWND window_ = nullptr;
};

TPopupList* popupList = nullptr;

}  // namespace

HWND PopupListWindow() {
    if (!popupList) popupList = new TPopupList;
    return popupList->Window();
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::SetPopupComponent(TComponent* Value) {
    if (popupComponent_ == Value) return;
    if (popupComponent_) popupComponent_->RemoveFreeNotification(this);
    popupComponent_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
    if (OnPopup.Assigned()) OnPopup(Sender);
}

void TPopupMenu::Popup(Integer X, Integer Y) {
    popupPoint_ = TPoint(X, Y);
    DoPopup(this);
    UINT flags = TPM_RIGHTBUTTON;
    switch (alignment_) {
    case paLeft: flags |= TPM_LEFTALIGN; break;
    case paRight: flags |= TPM_RIGHTALIGN; break;
    case paCenter: flags |= TPM_CENTERALIGN; break;
    }
    // The chosen item's command is posted to the popup list window.
    TrackPopupMenu(Handle(), flags, X, Y, 0, PopupListWindow(), nullptr);
}

// --- Hooks -------------------------------------------------------------------

namespace {

void StartMenus() {
    MenuHooks.IsShortCut = [](TComponent* menu, TWMKey& message) {
        auto* m = dynamic_cast<TMenu*>(menu);
        return m && m->IsShortCut(message);
    };
    MenuHooks.Popup = [](TComponent* menu, TControl* control, TPoint pos) {
        auto* popup = dynamic_cast<TPopupMenu*>(menu);
        if (!popup || !popup->AutoPopup()) return false;
        popup->SetPopupComponent(control);
        popup->Popup(pos.X, pos.Y);
        return true;
    };
    MenuHooks.MenuHandle = [](TComponent* menu) -> HMENU {
        auto* m = dynamic_cast<TMainMenu*>(menu);
        return m ? m->Handle() : nullptr;
    };
    MenuHooks.DispatchCommand = [](TComponent* menu, Word command) {
        auto* m = dynamic_cast<TMenu*>(menu);
        return m && m->DispatchCommand(command);
    };
    MenuHooks.MenuMessage = [](TComponent*, TMessage& message) {
        return message.Msg == WM_MENUCHAR ? ProcessMenuChar(message) : TMenu::DispatchOwnerDraw(message);
    };
}

void StopMenus() {
    MenuHooks = TMenuHooks{};
    delete popupList;
    popupList = nullptr;
}

}  // namespace

QV_UNIT(kUnitVcl + 200, VclMenus, StartMenus, StopMenus);

// Form files name these classes without code naming them.
static void StartMenuClasses() {
    RegisterClasses({TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass(),
                     TToolBar::StaticClass(), TToolButton::StaticClass(), TStatusBar::StaticClass()});
}

QV_UNIT(kUnitVcl + 210, VclMenuClasses, StartMenuClasses, nullptr);
