// The styler manager and the flat frame of popup menu windows.
#include "menus/menu_styler_manager.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/screen.h"
#include "menus/control_subclass.h"

namespace {

// Keeps one shared manager that spreads the active styler's look to forms without a styler and
// frames popup menu windows. Forms are queued by CollectForms or FormNotification and styled later
// in MainWindowHook, which also answers the painter's posted frame requests. When the active
// styler leaves, HandOver passes its subclassed controls to a successor or has RestoreForm undo
// them. Posted addresses and queued forms may outlive their objects, so they are looked up among
// the screen's forms before use. DrawMenuWindowFrame and MenuWindowProc share the old window
// procedure through a window property.
TMenuStylerManager* manager = nullptr;
int stylers = 0;

// Where a framed popup menu window keeps the procedure it had before.
constexpr wchar_t kOldProcProperty[] = L"QVMenuStylerWindowProc";

// A control counts as inside itself, so passing the form gives true; a null control gives false.
bool Inside(TControl* control, const TCustomForm* form) {
    for (TControl* c = control; c; c = c->Parent())
        if (c == form) return true;
    return false;
}

}  // namespace

TMenuStylerManager* MenuStylerManager() { return manager; }

void AcquireMenuStylerManager() {
    ++stylers;
    if (!manager) manager = new TMenuStylerManager;
}

// The manager goes when the count is zero and no styler is registered, so a leaving styler has to
// call RemoveMenu first. With two stylers the first release only lowers the count to 1.
void ReleaseMenuStylerManager() {
    if (stylers > 0) --stylers;
    if (manager && stylers == 0 && manager->Menus().empty()) {
        delete manager;
        manager = nullptr;
    }
}

QV_DEFINE_CLASS(TMenuStylerManager) {}

TMenuStylerManager::TMenuStylerManager() {
    if (Application) Application->HookMainWindow(TWindowHook(this, &TMenuStylerManager::MainWindowHook));
}

// The hook is taken off with a TWindowHook built from the same object and method as in the
// constructor; otherwise the application window would go on calling a freed manager.
TMenuStylerManager::~TMenuStylerManager() {
    if (Application) Application->UnhookMainWindow(TWindowHook(this, &TMenuStylerManager::MainWindowHook));
}

bool TMenuStylerManager::Contains(const std::vector<TCustomForm*>& List, const TCustomForm* Form) {
    return std::find(List.begin(), List.end(), Form) != List.end();
}

// Form may already be freed, so its address is matched against the screen's list before its state
// is read. A form that is being destroyed counts as gone.
bool TMenuStylerManager::IsLiveForm(const TCustomForm* Form) {
    if (!Screen || !Form) return false;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i) == Form) return !Form->ComponentState().Contains(csDestroying);
    return false;
}

TCustomForm* TMenuStylerManager::ScreenForm(const TComponent* Component) {
    if (!Screen || !Component) return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (static_cast<const TComponent*>(Screen->Forms(i)) == Component) return Screen->Forms(i);
    return nullptr;
}

bool TMenuStylerManager::OwnsStyler(const TCustomForm* Form) {
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (dynamic_cast<TMenuStyler*>(Form->Components(i))) return true;
    return false;
}

// Data is compared as a plain number and not dereferenced, since the item may have been freed
// after the request was posted. The search covers components owned directly by the screen's forms;
// an item with another owner gives nullptr.
TMenuItem* TMenuStylerManager::LiveMenuItem(LPARAM Data) {
    if (!Screen || !Data) return nullptr;
    for (int f = 0; f < Screen->FormCount(); ++f) {
        TCustomForm* form = Screen->Forms(f);
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (reinterpret_cast<LPARAM>(form->Components(i)) == Data)
                return dynamic_cast<TMenuItem*>(form->Components(i));
    }
    return nullptr;
}

// Adding a styler twice leaves the lists unchanged. Its own form is marked as styled at once,
// which keeps the active menu from styling it too. The active role goes to this styler only if it
// is vacant.
void TMenuStylerManager::AddMenu(TMenuStyler* Menu) {
    if (std::find(menus_.begin(), menus_.end(), Menu) == menus_.end()) menus_.push_back(Menu);
    if (auto* form = dynamic_cast<TCustomForm*>(Menu->Form()); form && !Contains(styledForms_, form))
        styledForms_.push_back(form);
    if (!activeMenu_ && Menu->Active() && !Menu->DisableSubclassing()) {
        activeMenu_ = Menu;
        CollectForms();
    }
}

// HandOver has to run while Menu is still the active menu, because it reads the subclasses Menu
// owns.
void TMenuStylerManager::RemoveMenu(TMenuStyler* Menu) {
    if (activeMenu_ == Menu) HandOver(Menu);
    menus_.erase(std::remove(menus_.begin(), menus_.end(), Menu), menus_.end());
    if (activeMenu_ == Menu) activeMenu_ = nullptr;
}

void TMenuStylerManager::FormNotification(TComponent* AComponent, TOperation Operation) {
    if (!AComponent) return;
    if (Operation == opRemove) {
        // Forgotten whatever the active menu: the lists never keep a freed form.
        // A form being freed is no form any more by its type: it is found by address.
        const auto same = [AComponent](TCustomForm* form) { return static_cast<TComponent*>(form) == AComponent; };
        pendingForms_.erase(std::remove_if(pendingForms_.begin(), pendingForms_.end(), same), pendingForms_.end());
        styledForms_.erase(std::remove_if(styledForms_.begin(), styledForms_.end(), same), styledForms_.end());
        inserted_.erase(std::remove(inserted_.begin(), inserted_.end(), AComponent), inserted_.end());
    } else if (activeMenu_) {
        // Still being constructed: whether it is a form shows on the next message.
        inserted_.push_back(AComponent);
        // WM_NULL has no effect of its own; it makes sure MainWindowHook runs soon and looks at
        // the inserted component even if no other message arrives.
        if (Application && Application->Handle()) PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    }
}

// Only queues the forms; the styling itself waits for the next message in MainWindowHook. A form
// with a styler of its own is skipped even if that styler is not active.
void TMenuStylerManager::CollectForms() {
    if (!Screen) return;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        if (Contains(styledForms_, form) || form->Tag() == kUnstyledTag || OwnsStyler(form)) continue;
        if (!Contains(pendingForms_, form)) pendingForms_.push_back(form);
    }
}

bool TMenuStylerManager::MainWindowHook(TMessage& Message) {
    if (Message.Msg == WM_MENUSTYLER_ITEMFRAME) {
        if (TMenuItem* item = LiveMenuItem(Message.LParam); item && item->Parent() && activeMenu_) {
            TMenuItem* parent = item->Parent();
            RECT r{};
            // With a null window, GetMenuItemRect finds the popup's window itself and gives screen
            // coordinates. The item's centre then leads to that window: a rectangle from (100, 40)
            // to (300, 60) gives the point (200, 50).
            if (parent->HandleAllocated() && GetMenuItemRect(nullptr, parent->Handle(), item->MenuIndex(), &r)) {
                const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                if (HWND window = WindowFromPoint(centre)) DrawMenuWindowFrame(activeMenu_, window, false);
            }
        }
    } else if (Message.Msg == WM_MENUSTYLER_WINDOWFRAME) {
        const auto window = reinterpret_cast<HWND>(Message.LParam);
        // The request was posted, so the popup may have closed in the meantime.
        if (activeMenu_ && IsWindow(window)) DrawMenuWindowFrame(activeMenu_, window, Message.WParam != 0);
    }
    for (TMenuStyler* menu : std::vector<TMenuStyler*>(menus_)) menu->StyleDetected();
    // The list is emptied before the loop, so components inserted meanwhile wait for the next
    // message instead of changing the vector being read.
    for (TComponent* component : std::exchange(inserted_, {})) {
        TCustomForm* form = ScreenForm(component);
        if (form && activeMenu_ && !Contains(pendingForms_, form)) pendingForms_.push_back(form);
    }
    if (!pendingForms_.empty()) {
        const std::vector<TCustomForm*> pending = std::exchange(pendingForms_, {});
        for (TCustomForm* form : pending) {
            // Checked again for each form, because styling an earlier one may have freed this one
            // or changed the active menu.
            if (!activeMenu_ || Contains(styledForms_, form) || !IsLiveForm(form)) continue;
            // Marked before the attempt, so that a form whose styling throws is not tried again by
            // a later CollectForms.
            styledForms_.push_back(form);
            try {
                activeMenu_->ActivateComponents(form, true, true);
            } catch (...) {
                // A form that cannot be styled keeps its own look.
            }
        }
    }
    return false;
}

TMenuStyler* TMenuStylerManager::FindSuccessor(TMenuStyler* Leaving) const {
    for (TMenuStyler* menu : menus_)
        if (menu != Leaving && menu->Active() && !menu->DisableSubclassing()) return menu;
    return nullptr;
}

// With a successor and no active menu, the successor just takes the role and collects forms. With
// both, the active menu's subclasses are rebuilt for the successor. Without a successor, the other
// forms are restored and the lists emptied.
void TMenuStylerManager::HandOver(TMenuStyler* Leaving) {
    TMenuStyler* successor = FindSuccessor(Leaving);
    if (successor) {
        if (!activeMenu_) {
            activeMenu_ = successor;
            CollectForms();
            return;
        }
        const auto* leavingForm = Leaving ? dynamic_cast<TCustomForm*>(Leaving->Form()) : nullptr;
        std::vector<TControlSubClass*> subclasses;
        for (int i = 0; i < activeMenu_->ComponentCount(); ++i)
            if (auto* s = dynamic_cast<TControlSubClass*>(activeMenu_->Components(i))) subclasses.push_back(s);
        // Controls on the leaving styler's own form are not passed on; only those on other forms
        // get a subclass for the successor.
        for (TControlSubClass* s : subclasses) {
            if (!s->Control() || (leavingForm && Inside(s->Control(), leavingForm))) continue;
            new TControlSubClass(successor, *s);
        }
    } else {
        pendingForms_.clear();
        if (Application && Application->MainForm() && activeMenu_) {
            const auto* leavingForm = Leaving ? dynamic_cast<TCustomForm*>(Leaving->Form()) : nullptr;
            for (TCustomForm* form : std::vector<TCustomForm*>(styledForms_))
                if (form != leavingForm && IsLiveForm(form)) RestoreForm(form);
        }
        styledForms_.clear();
    }
    // Set last, since the copying and RestoreForm above both work on the subclasses of the old
    // active menu.
    activeMenu_ = successor;
}

void TMenuStylerManager::RestoreForm(TCustomForm* Form) {
    if (!activeMenu_) return;
    // Runs backwards so that the indexes still to come stay valid if Restore removes the subclass
    // from the list.
    for (int i = activeMenu_->ComponentCount() - 1; i >= 0; --i) {
        auto* s = dynamic_cast<TControlSubClass*>(activeMenu_->Components(i));
        if (!s || !s->Control() || !Inside(s->Control(), Form)) continue;
        try {
            s->Restore();
        } catch (...) {
            // The next control is given back all the same.
        }
    }
}

// --- Popup menu windows --------------------------------------------------------------

void DrawMenuWindowFrame(TMenuStyler* Menu, HWND Window, bool RightToLeft) {
    // Changing the region or painting can send messages that lead back here; the flag stops such a
    // nested call, and the scope guard clears it on every return.
    if (!Menu || !Window || Menu->drawingFrame_) return;
    Menu->drawingFrame_ = true;
    TScopeExit done([&] { Menu->drawingFrame_ = false; });
    if (Menu->ColorsDirty()) Menu->UpdateColors();
    const TMenuStylerColors& colors = Menu->Colors();

    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Window, GWLP_WNDPROC)) != MenuWindowProc) {
        const LONG_PTR old = GetWindowLongPtrW(Window, GWLP_WNDPROC);
        // Stored before the procedure is swapped, because MenuWindowProc looks it up on every
        // message and falls back to DefWindowProcW without it.
        SetPropW(Window, kOldProcProperty, reinterpret_cast<HANDLE>(old));
        SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MenuWindowProc));
    }
    RECT bounds{};
    GetWindowRect(Window, &bounds);
    Integer W = bounds.right - bounds.left;
    Integer H = bounds.bottom - bounds.top;
    const bool xp = Menu->IsWinXP();
    if (!xp) {
        TGdiObject<HRGN> current(CreateRectRgn(0, 0, 0, 0));
        RECT box{};
        const bool hasRegion = GetWindowRgn(Window, current.Get()) != ERROR;
        if (hasRegion) GetRgnBox(current.Get(), &box);
        // The region is rebuilt only if it is missing or its box is more than 5 pixels off the
        // window's size, which spares repeated calls a repaint. For a 200 by 300 window the union
        // of (0, 0, 198, 298) and (2, 2, 200, 300) leaves out a 2 by 2 square at the top right and
        // bottom left.
        if (!hasRegion || std::abs((box.right - box.left) - W) > 5 || std::abs((box.bottom - box.top) - H) > 5) {
            TGdiObject<HRGN> region(CreateRectRgn(0, 0, W - 2, H - 2));
            TGdiObject<HRGN> shadow(CreateRectRgn(2, 2, W, H));
            CombineRgn(region.Get(), region.Get(), shadow.Get(), RGN_OR);
            // The window owns the region once it took it.
            if (SetWindowRgn(Window, region.Get(), TRUE)) region.Release();
        }
        // From here W and H measure the menu without its shadow; they are widened again before the
        // shadow is painted.
        W -= 2;
        H -= 2;
    }
    TWindowDC dc(Window, GetWindowDC(Window));
    if (!dc) return;
    TCanvas canvas;
    TCanvasContextScope scope(canvas, dc);
    canvas.Brush()->SetColor(colors.MenuFrame);
    canvas.FrameRect(Rect(0, 0, W, H));
    if (RightToLeft) {
        canvas.Pen()->SetColor(colors.IconColumn);
        canvas.MoveTo(W - 3, 2);
        canvas.LineTo(W - 2, H - 1);
    } else {
        canvas.Brush()->SetColor(colors.IconColumn);
        canvas.FillRect(Rect(1, 2, 3, H - 1));
    }
    // Row 3 covers the system's border above it.
    StretchBlt(dc, 1, 1, W - 2, 2, dc, 1, 3, W - 2, 1, SRCCOPY);
    if (xp) {
        StretchBlt(dc, 1, H - 3, W - 2, 2, dc, 1, 3, W - 2, 1, SRCCOPY);
        canvas.Brush()->SetColor(colors.Background);
        // Covers the two columns just inside the right frame line, which stays visible at W - 1.
        canvas.FillRect(Rect(W - 3, 1, W - 1, H - 1));
        return;
    }
    W += 2;
    H += 2;
    canvas.Brush()->SetColor(colors.MenuShadow);
    // The two strips fill the part of the region outside the frame: for 200 by 300, rows 298 and
    // 299 from x = 2, and columns 198 and 199 from y = 2.
    canvas.FillRect(Rect(2, H - 2, W, H));
    canvas.FillRect(Rect(W - 2, 2, W, H));
}

LRESULT CALLBACK MenuWindowProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    const auto old = reinterpret_cast<WNDPROC>(GetPropW(Window, kOldProcProperty));
    if (!old) return DefWindowProcW(Window, Msg, WParam, LParam);
    // Reports the background as erased, so the old procedure does not paint it over the frame.
    if (Msg == WM_ERASEBKGND) return 1;
    // Hiding counts as closing too, so a window that is shown again starts with its own procedure
    // and is framed afresh.
    const bool closing = Msg == WM_CLOSE || Msg == WM_DESTROY || (Msg == WM_SHOWWINDOW && WParam == 0);
    if (!closing) return CallWindowProcW(old, Window, Msg, WParam, LParam);
    // Region, procedure and property are given back before the message is passed on, as the old
    // procedure may finish the window off; the local copy in old is still there for the call.
    SetWindowRgn(Window, nullptr, FALSE);
    SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropW(Window, kOldProcProperty);
    const LRESULT result = CallWindowProcW(old, Window, Msg, WParam, LParam);
    // The parent menu window repaints where the shadow lay.
    RECT r{};
    GetWindowRect(Window, &r);
    // Probes two points just right of the closed popup: for one from (100, 50) to (300, 250),
    // first (302, 52), then (302, 248). Only a window that still has this procedure is repainted,
    // so other windows there are left alone.
    HWND parent = WindowFromPoint(POINT{r.right + 2, r.top + 2});
    if (!parent || reinterpret_cast<WNDPROC>(GetWindowLongPtrW(parent, GWLP_WNDPROC)) != MenuWindowProc)
        parent = WindowFromPoint(POINT{r.right + 2, r.bottom - 2});
    if (parent && parent != Window &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(parent, GWLP_WNDPROC)) == MenuWindowProc)
        InvalidateRect(parent, nullptr, TRUE);
    return result;
}
