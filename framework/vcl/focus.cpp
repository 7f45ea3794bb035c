// TWinControl: focus, tab stops and tab order.
#include "framework/vcl/controls.h"

#include <algorithm>
#include <map>

#include "framework/vcl/forms.h"
#include "framework/vcl/read_tab_order.h"

namespace {

// Where a control's client area starts within its window (its border).
TPoint ClientOffset(TWinControl* Control) {
    if (!Control->HandleAllocated()) return TPoint(0, 0);
    RECT window{};
    GetWindowRect(Control->WindowHandle(), &window);
    POINT origin{0, 0};
    ClientToScreen(Control->WindowHandle(), &origin);
    return TPoint(origin.x - window.left, origin.y - window.top);
}

// Whether some of the control lies inside the client area of each of its
// parents up to the form, where the user can see it. A control or a parent of
// no size (not laid out yet, or a minimised form, whose controls keep the
// places they show in once it is restored) is not judged by it.
bool InViewOfForm(TWinControl* Control, TCustomForm* Form) {
    TRect shown = Control->BoundsRect();
    for (TWinControl* parent = Control->Parent(); parent; parent = parent->Parent()) {
        const TRect client = parent->ClientRect();
        if (!shown.IsEmpty() && !client.IsEmpty() && !IntersectRect(shown.AsRect(), shown.AsRect(), client.AsRect()))
            return false;
        if (parent == Form) return true;
        const TPoint offset = ClientOffset(parent);
        OffsetRect(shown.AsRect(), parent->Left() + offset.X, parent->Top() + offset.Y);
    }
    return false;
}

}  // namespace

// The one rule of what takes the focus, by Tab, Shift+Tab, the arrows, a
// click, an accelerator or the program: a control the user can see in its
// form, shown and enabled with its parents.
bool TWinControl::CanFocus() {
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    for (TControl* c = this; c && c != form; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return form->Visible() && form->Enabled() && InViewOfForm(this, form);
}

bool TWinControl::ShowsFocus() {
    return !ControlStyle().Contains(csAcceptsControls) && (Perform(WM_GETDLGCODE) & DLGC_STATIC) == 0;
}

bool TWinControl::Focused() { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
    if (TCustomForm* form = GetParentForm(this)) {
        form->FocusControl(this);
    } else if (parentWindow_) {
        ::SetFocus(Handle());
    } else {
        ValidParentForm(this);
    }
}

void TWinControl::SetTabStop(bool Value) {
    if (tabStop_ == Value) return;
    tabStop_ = Value;
    if (handle_) {
        LONG style = GetWindowLongW(handle_, GWL_STYLE);
        SetWindowLongW(handle_, GWL_STYLE, Value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
    Perform(CM_TABSTOPCHANGED);
}

int TWinControl::TabOrder() const {
    if (!parent_) return -1;
    const auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (!parent_) return;
    if (ComponentState().Contains(csReading) && parent_->ComponentState().Contains(csReading)) {
        tab_order_detail::Remember(this, Value);
        return;
    }
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    const int count = static_cast<int>(list.size());
    if (Value < 0 || Value > count) Value = count;
    list.insert(list.begin() + Value, this);
}

namespace tab_order_detail {

namespace {

// Lives as long as the process: a control freed at exit still leaves it.
std::map<const TWinControl*, int>& ReadOrders() {
    static auto* orders = new std::map<const TWinControl*, int>;
    return *orders;
}

}  // namespace

void Remember(const TWinControl* Control, int Order) { ReadOrders()[Control] = Order; }

void Forget(const TWinControl* Control) {
    if (!ReadOrders().empty()) ReadOrders().erase(Control);
}

void Place(std::vector<TWinControl*>& TabList) {
    auto& orders = ReadOrders();
    if (orders.empty()) return;
    const size_t count = TabList.size();
    std::vector<TWinControl*> claims(count, nullptr);
    for (TWinControl* c : TabList) {
        const auto it = orders.find(c);
        if (it == orders.end()) continue;
        if (it->second >= 0 && static_cast<size_t>(it->second) < count) claims[static_cast<size_t>(it->second)] = c;
        orders.erase(it);
    }
    for (size_t at = 0; at < count; ++at) {
        TWinControl* c = claims[at];
        if (!c) continue;
        TabList.erase(std::find(TabList.begin(), TabList.end(), c));
        TabList.insert(TabList.begin() + static_cast<std::ptrdiff_t>(at), c);
    }
}

}  // namespace tab_order_detail

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    for (TWinControl* c : tabList_) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    const int count = static_cast<int>(list.size());
    if (count == 0) return nullptr;
    int start = static_cast<int>(std::find(list.begin(), list.end(), CurControl) - list.begin());
    if (start == count) start = GoForward ? count - 1 : 0;
    int i = start;
    for (int n = 0; n < count; ++n) {
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* c = list[i];
        if (c == CurControl) break;
        // Tab, Shift+Tab and the arrows stop only where the user sees the focus.
        if (c->CanFocus() && c->ShowsFocus() && (!CheckTabStop || c->TabStop()) &&
            (!CheckParent || c->Parent() == this))
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) c->SetFocus();
}

void TWinControl::SelectFirst() {
    if (!GetParentForm(this)) return;
    // The first control within this one, in its own tab order.
    TWinControl* c = FindNextControl(nullptr, true, true, false);
    if (!c) c = FindNextControl(nullptr, true, false, false);
    if (c) c->SetFocus();
}

void TWinControl::DoEnter() {
    if (OnEnter.Assigned()) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit.Assigned()) OnExit(this);
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }

void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::CMFocusChanged(TCMFocusChanged& Message) {
    TMessage copy = reinterpret_cast<TMessage&>(Message);
    Broadcast(copy);
}

void TWinControl::WMSetFocus(TWMSetFocus& Message) { DefaultHandler(reinterpret_cast<TMessage&>(Message)); }

void TWinControl::WMKillFocus(TWMKillFocus& Message) { DefaultHandler(reinterpret_cast<TMessage&>(Message)); }
