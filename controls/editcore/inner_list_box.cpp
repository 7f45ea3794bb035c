// TqxCustomInnerListBox: the link to its container, own scroll bars over the
// native ones, the size grip square and the incremental search.
#include "controls/editcore/inner_list_box.h"

#include <algorithm>

#include "controls/editcore/inner_control_access.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/gdi_handles.h"

// The default of 500 is in milliseconds, since DoAutoComplete compares the delay with a difference
// of GetTickCount values.
QV_DEFINE_CLASS(TqxCustomInnerListBox) {
    using S = TqxCustomInnerListBox;
    c.Declare(L"AutoCompleteDelay", &S::AutoCompleteDelay, &S::SetAutoCompleteDelay).Default(500);
}

namespace {

// GetKeyState sets the top bit of its SHORT result while the key is down, so a held key reads as
// negative.
bool KeyHeld(int AKey) { return GetKeyState(AKey) < 0; }

// GetScrollBarInfo, bound by name; missing on old systems.
using TGetScrollBarInfo = BOOL(WINAPI*)(HWND, LONG, PSCROLLBARINFO);

// Looks the function up once, on the first call, and keeps the result. A null result makes
// UpdateScrollBars return at once, so the own bars then stay hidden as CreateScrollBars left them.
TGetScrollBarInfo ScrollBarInfoFunction() {
    static const TGetScrollBarInfo function = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        return user ? reinterpret_cast<TGetScrollBarInfo>(
                          reinterpret_cast<void*>(GetProcAddress(user, "GetScrollBarInfo")))
                    : nullptr;
    }();
    return function;
}

// Clears AInfo and sets cbSize first, because the system function checks the size before it fills
// the record. Returns false when the function is missing or the call fails; the caller must not
// read AInfo then.
bool QueryBarInfo(HWND AWnd, LONG AObject, SCROLLBARINFO& AInfo) {
    AInfo = SCROLLBARINFO{};
    AInfo.cbSize = sizeof(AInfo);
    const TGetScrollBarInfo function = ScrollBarInfoFunction();
    return function && function(AWnd, AObject, &AInfo);
}

}  // namespace

// The bars must exist before the look and feel is made, as both are then tied to it as their
// master.
TqxCustomInnerListBox::TqxCustomInnerListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
    qxCanvas_ = std::make_unique<TqxCanvas>(Canvas());
    CreateScrollBars();
    lookAndFeel_ = std::make_unique<TqxLookAndFeel>(this);
    lookAndFeel_->OnChanged = TqxLookAndFeelChangedEvent(this, &TqxCustomInnerListBox::LookAndFeelChanged);
    hScrollBar_->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel_.get());
    vScrollBar_->LookAndFeel()->SetMasterLookAndFeel(lookAndFeel_.get());
    SetBorderStyle(bsNone);
    TControlStyle style = ControlStyle();
    style -= csOpaque;
    style += csDoubleClicks;
    SetControlStyle(style);
    SetParentColor(false);
    SetParentFont(true);
}

// Asks the new container for a free notification, so that Notification can clear container_ if the
// container is destroyed first. The old container's notification is withdrawn before the pointer
// changes.
void TqxCustomInnerListBox::SetContainer(TqxContainer* AValue) {
    if (container_ == AValue) return;
    if (container_) container_->RemoveFreeNotification(this);
    container_ = AValue;
    if (container_) container_->FreeNotification(this);
}

TqxCustomInnerListBox::~TqxCustomInnerListBox() {
    if (container_) container_->RemoveFreeNotification(this);
    // A bar placed into the parent belongs to the parent's control list; it is
    // freed here either way, being owned by the list box.
    for (TqxScrollBar** bar : {&hScrollBar_, &vScrollBar_}) {
        // A bar may already be gone: Notification clears the field when something else frees the
        // bar.
        if (!*bar) continue;
        (*bar)->LookAndFeel()->SetMasterLookAndFeel(nullptr);
        // The field is emptied before the delete, so code that runs during the bar's destruction
        // finds null and not a half-destroyed bar.
        TqxScrollBar* doomed = std::exchange(*bar, nullptr);
        delete doomed;
    }
    // Goes after the bars, which used it as their master until they were detached above.
    lookAndFeel_.reset();
    qxCanvas_.reset();
}

// Makes both bars owned by the list box, hidden and without a parent. UpdateScrollBar gives a bar
// its parent when it is first shown.
void TqxCustomInnerListBox::CreateScrollBars() {
    const auto make = [&](TScrollBarKind AKind) {
        auto* bar = new TqxScrollBar(this);
        bar->FreeNotification(this);
        bar->SetKind(AKind);
        bar->SetSmallChange(1);
        bar->SetVisible(false);
        return bar;
    };
    hScrollBar_ = make(sbHorizontal);
    hScrollBar_->OnScroll = TScrollEvent(this, &TqxCustomInnerListBox::HScrollBarScroll);
    vScrollBar_ = make(sbVertical);
    vScrollBar_->OnScroll = TScrollEvent(this, &TqxCustomInnerListBox::VScrollBarScroll);
}

// Drops the pointer to a bar or container that is being destroyed. The bars sit in the parent's
// control list, so they can go before the list box does; the other methods therefore test these
// fields for null.
void TqxCustomInnerListBox::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomListBox::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == hScrollBar_) hScrollBar_ = nullptr;
    if (AComponent == vScrollBar_) vScrollBar_ = nullptr;
    if (AComponent == container_) container_ = nullptr;
}

void TqxCustomInnerListBox::LookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues) {
    if (HandleAllocated()) Invalidate();
}

// Hands the scroll straight to the native window procedure, past WndProc, so the WM_HSCROLL branch
// there does not update the bars in the middle of the bar's own event. ScrollPos is then read
// back, so that the bar shows the position the list really took.
void TqxCustomInnerListBox::HScrollBarScroll(TObject*, TScrollCode ScrollCode, Integer& ScrollPos) {
    if (!HandleAllocated()) return;
    CallWindowProcW(DefWndProc(), WindowHandle(), WM_HSCROLL, MAKEWPARAM(ScrollCode, ScrollPos),
                    reinterpret_cast<LPARAM>(hScrollBar_ ? hScrollBar_->Handle() : nullptr));
    ScrollPos = GetScrollPos(WindowHandle(), SB_HORZ);
}

void TqxCustomInnerListBox::VScrollBarScroll(TObject*, TScrollCode ScrollCode, Integer& ScrollPos) {
    if (!HandleAllocated()) return;
    // Only the two line steps fall to the else branch, where ScrollPos is taken as the index of
    // the new top item. Page, thumb and end codes go to the native procedure.
    if (ScrollCode > scLineDown) {
        CallWindowProcW(DefWndProc(), WindowHandle(), WM_VSCROLL, MAKEWPARAM(ScrollCode, ScrollPos),
                        reinterpret_cast<LPARAM>(vScrollBar_ ? vScrollBar_->Handle() : nullptr));
        ScrollPos = GetScrollPos(WindowHandle(), SB_VERT);
    } else {
        SetTopIndex(ScrollPos);
    }
}

bool TqxCustomInnerListBox::BothBarsVisible() const {
    return hScrollBar_ && vScrollBar_ && hScrollBar_->Visible() && vScrollBar_->Visible();
}

// The bars are placed in the parent's coordinates, so the list's own Left and Top are taken off to
// get window coordinates. For a list at (10, 20), a vertical bar at Left 93 and a horizontal one
// at Top 83, both 17 thick, the square is (83, 63, 100, 80). The rectangle is empty unless both
// bars show.
TRect TqxCustomInnerListBox::GetSizeGripRect() {
    if (!BothBarsVisible()) return TRect();
    const Integer left = vScrollBar_->Left() - Left();
    const Integer top = hScrollBar_->Top() - Top();
    return TRect(left, top, left + vScrollBar_->Width(), top + hScrollBar_->Height());
}

// Lays one own bar exactly over its native counterpart and copies its range, position and page.
// The bar is hidden when there is no parent, when the native bar is invisible or off screen, or
// when its rectangle does not fit.
void TqxCustomInnerListBox::UpdateScrollBar(TqxScrollBar* ABar) {
    const bool horizontal = ABar->Kind() == sbHorizontal;
    bool show = false;
    TWinControl* parent = Parent();
    SCROLLBARINFO info;
    if (parent && QueryBarInfo(WindowHandle(), horizontal ? OBJID_HSCROLL : OBJID_VSCROLL, info) &&
        (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0) {
        ABar->SetEnabled((info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0 && parent->Enabled());
        const TPoint topLeft = parent->ScreenToClient(TPoint(info.rcScrollBar.left, info.rcScrollBar.top));
        const Integer width = info.rcScrollBar.right - info.rcScrollBar.left;
        const Integer height = info.rcScrollBar.bottom - info.rcScrollBar.top;
        // The native rectangle came in screen coordinates. One that starts left of or above the
        // parent's client area, or is larger than the list box, is refused and the bar stays
        // hidden.
        if (topLeft.X >= 0 && topLeft.Y >= 0 && width <= Width() && height <= Height()) {
            ABar->SetBounds(topLeft.X, topLeft.Y, width, height);
            show = true;
        }
    }
    if (show) {
        // Changing the parent and the z-order can send messages back to the list box; the count
        // makes UpdateScrollBars return at once meanwhile.
        ++scrollBarsLockCount_;
        TScopeExit unlock([&] { --scrollBarsLockCount_; });
        ABar->SetParent(parent);
        ABar->SetCtl3D(false);
        ABar->BringToFront();
    } else {
        ABar->SetBounds(0, 0, 0, 0);
    }
    ABar->SetVisible(show);
    if (!show) return;
    SCROLLINFO scroll{};
    scroll.cbSize = sizeof(scroll);
    scroll.fMask = SIF_ALL;
    // On failure the bar stays visible with the parameters it had.
    if (!GetScrollInfo(WindowHandle(), horizontal ? SB_HORZ : SB_VERT, &scroll)) return;
    // The page is held to the maximum: with nMax 5 and nPage 10 the bar gets a page of 5.
    const Integer page = std::min<Integer>(static_cast<Integer>(scroll.nPage), scroll.nMax);
    ABar->SetScrollParams(scroll.nMin, scroll.nMax, scroll.nPos, page, true);
}

void TqxCustomInnerListBox::UpdateScrollBars() {
    if (ComponentState().Contains(csDestroying) || scrollBarsLockCount_ > 0 || !HandleAllocated() ||
        !ScrollBarInfoFunction())
        return;
    // Read by the WM_NCCALCSIZE branch of WndProc, which would otherwise start another update from
    // within this one.
    updatingScrollBars_ = true;
    TScopeExit done([&] { updatingScrollBars_ = false; });
    if (hScrollBar_) UpdateScrollBar(hScrollBar_);
    if (vScrollBar_) UpdateScrollBar(vScrollBar_);
}

void TqxCustomInnerListBox::DefaultHandler(TMessage& Message) {
    if (container_ && container_->InnerControlDefaultHandler(Message)) return;
    TCustomListBox::DefaultHandler(Message);
}

// Handles the messages that behave differently inside a container. True means the message is
// finished and WndProc must not pass it to the base class again. The caller makes sure that
// container_ is set.
bool TqxCustomInnerListBox::ContainerMessage(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // The base class runs first because it sets Result; the flags are then added to its
        // answer.
        TCustomListBox::WndProc(Message);
        Message.Result |= DLGC_WANTCHARS;
        // With Ctrl held the Tab flag is not added, which leaves Ctrl+Tab to the form's
        // navigation.
        if (!KeyHeld(VK_CONTROL)) Message.Result |= DLGC_WANTTAB;
        return true;
    case WM_CONTEXTMENU:
        // The container's popup menu.
        Message.Result =
            container_->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(container_->Handle()), Message.LParam);
        return true;
    case WM_LBUTTONDOWN:
        if (container_->DragMode() != dmAutomatic || container_->IsDesigning()) return false;
        ContainerLeftButtonDown(Message);
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomListBox::WndProc(Message);
        // container_ is tested again because handlers run by the base class may have destroyed the
        // container, and Notification then clears the field.
        if (!container_ || container_->IsDestroying() || ComponentState().Contains(csDestroying)) return true;
        // For WM_SETFOCUS, WParam is the window that lost the focus. If that is the container
        // itself, it handed the focus on and needs no word of it.
        if (Message.Msg == WM_SETFOCUS && container_->HandleAllocated() &&
            reinterpret_cast<HWND>(Message.WParam) == container_->WindowHandle())
            return true;
        static_cast<TqxControl*>(container_)->FocusChanged();
        return true;
    default: return false;
    }
}

// Starts a drag of the container, not of the list box, while keeping normal selection. In a
// multi-select list, a plain click on one of three selected items drags with all three kept; a
// click on an unselected item selects it first and then drags; a Ctrl or Shift click that changes
// the selection starts no drag.
void TqxCustomInnerListBox::ContainerLeftButtonDown(TMessage& Message) {
    TqxContainer* container = container_;
    const TDragMode previous = DragMode();
    // Manual mode keeps the base class from starting a drag of the list box itself; the old mode
    // returns on every way out.
    SetDragMode(dmManual);
    TScopeExit restore([&] { SetDragMode(previous); });
    const TShiftState shift = KeysToShiftState(static_cast<Word>(Message.WParam));
    // The casts to short keep the sign: a low word of 0xFFFF is -1, not 65535.
    const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
    const bool multi = MultiSelect();
    if (multi && (!shift.Contains(ssShift) || shift.Contains(ssCtrl))) {
        const Integer item = ItemAtPos(p, true);
        // Dragging a selection keeps it as it is.
        if (item >= 0 && Selected(item)) {
            container->BeginDrag(false);
            return;
        }
    }
    TCustomListBox::WndProc(Message);
    if (!container_ || (multi && (shift.Contains(ssCtrl) || shift.Contains(ssShift)))) return;
    container->BeginDrag(false);
}

// The container may consume a message first, and then nothing below runs, not even the bar update.
// Otherwise the message is handled before the switch, so the update reads the native bars in their
// new state.
void TqxCustomInnerListBox::WndProc(TMessage& Message) {
    if (container_ && container_->InnerControlMessage(Message)) return;
    if (!container_ || !ContainerMessage(Message)) TCustomListBox::WndProc(Message);
    switch (Message.Msg) {
    case WM_SETREDRAW:
        // Only when redrawing is turned back on.
        if (Message.WParam != 0) UpdateScrollBars();
        break;
    case WM_WINDOWPOSCHANGED:
        UpdateScrollBars();
        if (BothBarsVisible() && !ComponentState().Contains(csDestroying) && HandleAllocated()) {
            // Repaint the size grip square.
            RECT window;
            GetWindowRect(WindowHandle(), &window);
            const TRect grip = GetSizeGripRect();
            TGdiObject<HRGN> region(CreateRectRgn(window.left + grip.Left, window.top + grip.Top,
                                                  window.left + grip.Right, window.top + grip.Bottom));
            // WM_NCPAINT takes its region in screen coordinates, hence the window's corner added
            // to the grip. SendMessage returns after the painting, so the region lives long
            // enough.
            SendMessageW(WindowHandle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region.Get()), 0);
        }
        break;
    case WM_NCPAINT:
        if (BothBarsVisible() && ScrollBarInfoFunction() && HandleAllocated()) {
            const TRect grip = GetSizeGripRect();
            // The square lies outside the client area, so a window DC is needed; its origin is the
            // window's corner, which is also where GetSizeGripRect measures from.
            HDC dc = GetWindowDC(WindowHandle());
            if (dc) {
                TScopeExit release([&] { ReleaseDC(WindowHandle(), dc); });
                RECT r{grip.Left, grip.Top, grip.Right, grip.Bottom};
                FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            }
        }
        break;
    case WM_NCCALCSIZE:
        // The native bars come and go with this message, unless an update of the own bars caused
        // it.
        if (!updatingScrollBars_) UpdateScrollBars();
        break;
    // These can change the range, the position or the presence of the native bars, so the own bars
    // are matched to them afterwards.
    case WM_HSCROLL:
    case WM_VSCROLL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETCURSEL:
    case LB_SETHORIZONTALEXTENT:
    case LB_SETTOPINDEX:
    case LB_SETCARETINDEX:
    case WM_MOUSEWHEEL:
    case CM_WININICHANGE: UpdateScrollBars(); break;
    default: break;
    }
}

void TqxCustomInnerListBox::Click() {
    TCustomListBox::Click();
    // A click can scroll the list, so the vertical bar is set to the item now on top.
    if (vScrollBar_ && HandleAllocated()) vScrollBar_->SetPosition(TopIndex());
    if (container_) container_->Click();
}

void TqxCustomInnerListBox::DblClick() {
    TCustomListBox::DblClick();
    if (container_) container_->DblClick();
}

void TqxCustomInnerListBox::DragDrop(TObject* Source, Integer X, Integer Y) {
    // Left and Top move the point into the container's client area: with the list at (2, 2), the
    // point (5, 7) becomes (7, 9). The other forwarded mouse and drag events do the same.
    if (container_)
        container_->DragDrop(Source, X + Left(), Y + Top());
    else
        TCustomListBox::DragDrop(Source, X, Y);
}

bool TqxCustomInnerListBox::DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) {
    if (container_) return TqxHostAccess::CallDoDragOver(container_, Source, X + Left(), Y + Top(), State);
    return TCustomListBox::DoDragOver(Source, X, Y, State);
}

// The container gets the wheel first; the list scrolls only if the container declines it.
bool TqxCustomInnerListBox::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    if (container_ && TqxHostAccess::CallDoMouseWheel(container_, Shift, WheelDelta, MousePos)) return true;
    return TCustomListBox::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TqxCustomInnerListBox::MouseEnter(TControl*) {}

void TqxCustomInnerListBox::MouseLeave(TControl*) {
    if (container_) container_->RefreshViewStateAtCursor(true);
}

void TqxCustomInnerListBox::CMMouseEnter(TCMMouseEnterLeave& Message) {
    TCustomListBox::CMMouseEnter(Message);
    MouseEnter(Message.Control ? Message.Control : this);
}

void TqxCustomInnerListBox::CMMouseLeave(TCMMouseEnterLeave& Message) {
    TCustomListBox::CMMouseLeave(Message);
    MouseLeave(Message.Control ? Message.Control : this);
}

void TqxCustomInnerListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomListBox::MouseDown(Button, Shift, X, Y);
    TqxContainer* container = container_;
    if (!container) return;
    // Marks the call below as a forwarded event for the container; the scope guard lowers the mark
    // even if a handler throws.
    container->SetForwardedMouseEvent(true);
    TScopeExit done([&] { container->SetForwardedMouseEvent(false); });
    TqxHostAccess::CallMouseDown(container, Button, Shift, X + Left(), Y + Top());
}

void TqxCustomInnerListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TCustomListBox::MouseMove(Shift, X, Y);
    if (container_) TqxHostAccess::CallMouseMove(container_, Shift, X + Left(), Y + Top());
}

void TqxCustomInnerListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomListBox::MouseUp(Button, Shift, X, Y);
    if (container_) TqxHostAccess::CallMouseUp(container_, Button, Shift, X + Left(), Y + Top());
}

// The container sees the key first and can swallow it by setting Key to 0, which keeps it from the
// list box. KeyUp and KeyPress follow the same rule.
void TqxCustomInnerListBox::KeyDown(Word& Key, TShiftState Shift) {
    if (container_) TqxHostAccess::CallKeyDown(container_, Key, Shift);
    if (Key != 0) TCustomListBox::KeyDown(Key, Shift);
}

void TqxCustomInnerListBox::KeyUp(Word& Key, TShiftState Shift) {
    // Tab is dropped for the container as well as for the list box.
    if (Key == VK_TAB) Key = 0;
    if (Key != 0 && container_) TqxHostAccess::CallKeyUp(container_, Key, Shift);
    if (Key != 0) TCustomListBox::KeyUp(Key, Shift);
}

void TqxCustomInnerListBox::KeyPress(WideChar& Key) {
    if (Key == L'\t') Key = 0;
    if (Key != 0 && container_) TqxHostAccess::CallKeyPress(container_, Key);
    // Enter reaches the container but goes no further, so it never becomes part of the search
    // text.
    if (Key == L'\r') Key = 0;
    if (Key == 0) return;
    // OnKeyPress, without the platform's own search.
    TWinControl::KeyPress(Key);
    if (Key != 0 && AutoComplete()) DoAutoComplete(Key);
}

// Returns the index of the first item that begins with AText, or -1. In the virtual styles the
// window holds no strings to search, so DoFindData is asked instead.
Integer TqxCustomInnerListBox::FindItemStartingWith(const String& AText) {
    if (Style() == lbVirtual || Style() == lbVirtualOwnerDraw) return DoFindData(AText);
    if (!HandleAllocated()) return -1;
    // A start index of -1 searches from the top of the list, not from the current item.
    const auto found = static_cast<Integer>(
        SendMessageW(WindowHandle(), LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(AText.c_str())));
    return found == LB_ERR ? -1 : found;
}

// Adds the key to the search text and selects the first item that begins with it. With a delay of
// 500, "b" and then "e" 200 ms later look for "be"; 600 ms later the text starts anew and only "e"
// is looked for.
void TqxCustomInnerListBox::DoAutoComplete(WideChar& Key) {
    const DWORD now = GetTickCount();
    if (now - lastKeyTime_ >= autoCompleteDelay_) searchText_.clear();
    lastKeyTime_ = now;
    if (Key == 8) {
        if (!searchText_.empty()) {
            // A surrogate pair goes as one character.
            searchText_.pop_back();
            if (!searchText_.empty() && IS_HIGH_SURROGATE(searchText_.back())) searchText_.pop_back();
        }
    } else {
        searchText_ += Key;
    }
    // Only a backspace can leave the text empty. The first item is then selected, and the base
    // class's Click is called, so the container's Click does not run here as it does for a found
    // item.
    if (searchText_.empty()) {
        SetItemIndex(0);
        TCustomListBox::Click();
        return;
    }
    // Without a match the selection stays, but the text keeps the key, so further keys extend it
    // until the delay passes or backspace shortens it.
    if (const Integer found = FindItemStartingWith(searchText_); found >= 0) {
        // In a multi-select list the old selection is cleared and the range from found to found
        // selects just the one item.
        if (MultiSelect() && HandleAllocated()) {
            ClearSelection();
            SendMessageW(WindowHandle(), LB_SELITEMRANGE, TRUE, MAKELPARAM(found, found));
        }
        SetItemIndex(found);
        Click();
    }
    // The key counts as used even when nothing matched; backspace, Enter and Escape keep their
    // value for the caller.
    if (Key != 8 && Key != L'\r' && Key != 27) Key = 0;
}
