// The tab control's answers to the user: the navigator buttons with their
// auto-repeat, hot tracking, presses on tabs, keys, accelerators, the wheel and
// the go-to-tab menu.
#include <algorithm>
#include <vector>

#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/forms.h"

QV_DEFINE_CLASS(TqxPCGoDialog) {}

// The tag holds the collection index that ShowGoDialog stored, so the handler can use it as
// TabIndex directly.
void TqxPCGoDialog::ItemClick(TObject* Sender) {
    if (auto* item = dynamic_cast<TMenuItem*>(Sender); item && OnTabClick) OnTabClick(item->Tag());
}

// Returns the visible index of the tab under a point, or -1. The point must lie in the tab's
// clipped rectangle, right and bottom edges left out, and then pass the painter's PtInTab. In a
// single line the search covers just the scrolled-in tabs, clamped because GetVisibleTab raises on
// a bad index.
Integer TqxCustomTabControl::TabAtPos(Integer X, Integer Y) {
    const Integer count = tabs_->VisibleTabsCount();
    if (!painter_ || count == 0) return -1;
    Integer first = 0;
    Integer last = count - 1;
    if (!multiLine_) {
        first = std::max<Integer>(FirstVisibleTab, 0);
        last = std::min(LastVisibleTab, count - 1);
    }
    for (Integer i = first; i <= last; ++i) {
        const TRect r = tabs_->GetVisibleTab(i)->GetVisibleRect();
        if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom && painter_->PtInTab(i, X, Y)) return i;
    }
    return -1;
}

// --- navigator buttons

bool TqxCustomTabControl::IsButtonEnabled(TqxPCNavigatorButton Button) {
    // In reverse order the top-left arrow is the one that raises FirstVisibleTab. ScrollTabs maps
    // the arrows the same way, so the two must change together.
    const TqxPCNavigatorButton forward = IsReverseOrder() ? nbTopLeft : nbBottomRight;
    switch (Button) {
    case nbTopLeft:
    case nbBottomRight:
        // Forward stays enabled until the last tab shows in full or is the sole tab in view. With
        // 10 tabs, FirstVisibleTab 7 and a cut-off tab 9, another step can still uncover more; at
        // FirstVisibleTab 9 there is nowhere left to go.
        if (Button == forward)
            return !(LastVisibleTab >= tabs_->VisibleTabsCount() - 1 &&
                     (LastTabFullyVisible || LastVisibleTab == FirstVisibleTab));
        return FirstVisibleTab > 0;
    case nbClose: return MainTabVisibleIndex != -1;
    case nbGoDialog: return true;
    }
    return true;
}

void TqxCustomTabControl::UpdateButtonState(TqxPCNavigatorButton Button) {
    if (!NavigatorButtons.Contains(Button)) return;
    const TqxPCNavigatorButtonState old = NavigatorButtonState[Button];
    TqxPCNavigatorButtonState state = old;
    if (!IsButtonEnabled(Button))
        state = nbsDisabled;
    else if (old == nbsDisabled)
        state = nbsNormal;
    if (state == old) return;
    if (state == nbsDisabled) {
        // PressStep looks at PressedButtons after a scroll, so emptying it here is what ends the
        // auto-repeat of an arrow that has become disabled.
        HotButtons = {};
        PressedButtons = {};
    }
    NavigatorButtonState[Button] = state;
    if (painter_) painter_->RepaintButton(Button, old);
    UpdateHotTrack();
}

void TqxCustomTabControl::UpdateButtonsState() {
    UpdateButtonState(nbTopLeft);
    UpdateButtonState(nbBottomRight);
    UpdateButtonState(nbClose);
}

// Cools the old buttons before it heats the new ones. The passes change nbsHot to nbsNormal and
// then nbsNormal to nbsHot, so a pressed or disabled button keeps its state even when it is in a
// set.
void TqxCustomTabControl::SetHotButtons(TqxPCNavigatorButtons AButtons) {
    for (TqxPCNavigatorButton button : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
        if (HotButtons.Contains(button) && NavigatorButtonState[button] == nbsHot) {
            NavigatorButtonState[button] = nbsNormal;
            if (painter_) painter_->RepaintButton(button, nbsHot);
        }
    }
    HotButtons = AButtons;
    for (TqxPCNavigatorButton button : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
        if (AButtons.Contains(button) && NavigatorButtonState[button] == nbsNormal) {
            NavigatorButtonState[button] = nbsHot;
            if (painter_) painter_->RepaintButton(button, nbsNormal);
        }
    }
}

void TqxCustomTabControl::ScrollTabs(TqxPCNavigatorButton Button) {
    // This is also the range check for the step: going back needs a FirstVisibleTab above 0.
    if (!IsButtonEnabled(Button)) return;
    const TqxPCNavigatorButton forward = IsReverseOrder() ? nbTopLeft : nbBottomRight;
    FirstVisibleTab += Button == forward ? 1 : -1;
    RequestLayout();
}

// Finds the hot button or tab from the current cursor position and key state, not from a mouse
// message, so it can run after a change of state as well as after a move. When hot tracking is
// off, both results stay empty and the last two calls clear what was hot.
void TqxCustomTabControl::UpdateHotTrack() {
    if (IsLoading() || IsDestroying() || ComponentState().Contains(csDesigning) || !HandleAllocated() ||
        GoDialogShowing || !tabs_)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    ::ScreenToClient(WindowHandle(), &cursor);
    const bool leftDown = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    TqxPCNavigatorButtons hotButtons;
    Integer hotTab = -1;
    const bool active = (hotTrack_ || (painter_ && painter_->IsNativePainting())) && Enabled() && painter_;
    if (active) {
        TqxPCNavigatorButton button = nbTopLeft;
        // IsOverButton tells through its last argument which button was hit. No button turns hot
        // while the left mouse button is down; a pressed or disabled one is skipped too, and the
        // tabs are tested instead.
        if (!leftDown && painter_->IsOverButton(cursor.x, cursor.y, button) && NavigatorButtons.Contains(button) &&
            NavigatorButtonState[button] != nbsPressed && NavigatorButtonState[button] != nbsDisabled) {
            hotButtons += button;
        } else if (!(leftDown && painter_->ClassOps()->IsTabFocusIndependent())) {
            hotTab = TabAtPos(cursor.x, cursor.y);
            if (hotTab != -1 && !tabs_->GetVisibleTab(hotTab)->Enabled()) hotTab = -1;
        }
    }
    if (hotButtons != HotButtons) SetHotButtons(hotButtons);
    tabs_->SetHotTrackTab(hotTab);
}

void TqxCustomTabControl::EndPress() {
    // Through its end, which comes back here.
    if (heldPress_->Active()) {
        heldPress_->Stop();
        return;
    }
    for (TqxPCNavigatorButton button : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
        if (!PressedButtons.Contains(button)) continue;
        // The press is forgotten whatever the state, but just a button still in nbsPressed goes
        // back to nbsNormal, so one disabled meanwhile stays disabled.
        PressedButtons = {};
        if (NavigatorButtonState[button] != nbsPressed) continue;
        NavigatorButtonState[button] = nbsNormal;
        if (painter_) painter_->RepaintButton(button, nbsPressed);
    }
    if (PressedTabVisibleIndex != -1) {
        const Integer pressed = PressedTabVisibleIndex;
        // Cleared before the repaint because TqxTab::IsPressed compares with this field and would
        // otherwise still report the tab as pressed.
        PressedTabVisibleIndex = -1;
        if (painter_) painter_->RepaintTab(pressed, tpcPressed);
    }
}

void TqxCustomTabControl::PressStep(TObject*) {
    for (TqxPCNavigatorButton button : {nbTopLeft, nbBottomRight}) {
        if (PressedButtons.Contains(button)) {
            ScrollTabs(button);
            if (!PressedButtons.Contains(button)) heldPress_->Stop();  // disabled at the end
            return;
        }
    }
}

void TqxCustomTabControl::ButtonDown(TqxPCNavigatorButton Button) {
    const TqxPCNavigatorButtonState old = NavigatorButtonState[Button];
    if (old == nbsPressed || old == nbsDisabled) return;
    PressedButtons = {Button};
    NavigatorButtonState[Button] = nbsPressed;
    if (painter_) painter_->RepaintButton(Button, old);
    // The arrows step and repeat; every press ends where the mouse goes.
    heldPress_->Start(Button == nbTopLeft || Button == nbBottomRight);
}

// Carries out the action only if the released button is the one that was pressed; releasing over
// another button just resets that one's state.
void TqxCustomTabControl::ButtonUp(TqxPCNavigatorButton Button) {
    const TqxPCNavigatorButtonState old = NavigatorButtonState[Button];
    if (old == nbsDisabled) return;
    const bool wasPressed = PressedButtons.Contains(Button);
    if (!ComponentState().Contains(csDesigning) && Button == nbGoDialog && wasPressed) {
        // No reset here: once the menu has closed, ShowGoDialog ends in GoDialogClick, which
        // clears the press and the state.
        ShowGoDialog();
        return;
    }
    if (wasPressed) PressedButtons = {};
    NavigatorButtonState[Button] = nbsNormal;
    if (painter_) painter_->RepaintButton(Button, old);
    UpdateHotTrack();
    if (Button == nbClose && wasPressed && !ComponentState().Contains(csDesigning) && CanCloseActivePage())
        CloseActivePage();
}

// --- tabs under the mouse

void TqxCustomTabControl::TabClick(Integer TabVisibleIndex, bool ACtrl) {
    TqxTab* tab = tabs_->GetVisibleTab(TabVisibleIndex);
    // With Ctrl and multi-selection, a click on the current tab sets TabIndex to -1, while a click
    // on another toggles its Selected and leaves TabIndex alone. TabIndex counts in the
    // collection, hence Index() and not the visible index.
    if (MultiSelect && painter_ && painter_->ClassOps()->AllowMultiSelection() && ACtrl) {
        if (tab->Index() == tabIndex_)
            SetTabIndex(-1);
        else
            tab->SetSelected(!tab->Selected());
        return;
    }
    SetTabIndex(tab->Index());
    if (!IsLoading()) DesignerModified();
}

void TqxCustomTabControl::TabDown(Integer TabVisibleIndex, TShiftState Shift) {
    const bool designing = ComponentState().Contains(csDesigning);
    if (designing) {
        TabClick(TabVisibleIndex, Shift.Contains(ssCtrl));
        return;
    }
    if (!tabs_->GetVisibleTab(TabVisibleIndex)->RealEnabled()) return;
    if (painter_ && painter_->ClassOps()->IsTabFocusIndependent()) {
        // With such a painter the press just marks the tab, and the choice waits for TabUp on the
        // same tab, so moving off first cancels it. With others the press itself chooses, below.
        PressedTabVisibleIndex = TabVisibleIndex;
        painter_->RepaintTab(TabVisibleIndex, tpcPressed);
        heldPress_->Start(false);
        return;
    }
    TabClick(TabVisibleIndex, Shift.Contains(ssCtrl));
}

void TqxCustomTabControl::TabUp(Integer TabVisibleIndex, TShiftState Shift) {
    if (!ComponentState().Contains(csDesigning)) {
        if (!tabs_->GetVisibleTab(TabVisibleIndex)->RealEnabled()) return;
        if (painter_ && painter_->ClassOps()->IsTabFocusIndependent() && PressedTabVisibleIndex == TabVisibleIndex) {
            PressedTabVisibleIndex = -1;
            painter_->RepaintTab(TabVisibleIndex, tpcPressed);
            TabClick(TabVisibleIndex, Shift.Contains(ssCtrl));
        }
    }
    UpdateHotTrack();
}

void TqxCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxControl::MouseDown(Button, Shift, X, Y);
    if (!ComponentState().Contains(csDesigning) && (hideTabs_ || Button != mbLeft)) return;
    // A press acts only while it holds the mouse: one that lost it on its way
    // here (its focus refused, a message shown as the focus came) presses nothing.
    if (!painter_ || !MouseCapture()) return;
    UpdateHotTrack();
    TqxPCNavigatorButton button = nbTopLeft;
    if (painter_->IsOverButton(X, Y, button) && NavigatorButtons.Contains(button)) {
        ButtonDown(button);
        return;
    }
    const Integer tab = TabAtPos(X, Y);
    if (tab != -1) TabDown(tab, Shift);
}

// True means the control takes the mouse itself at design time. Besides what the base class
// claims, that goes for the arrows and for tabs other than the main one, so the strip can be
// scrolled and switched in the designer.
bool TqxCustomTabControl::GetDesignHitTest(Integer X, Integer Y, TShiftState Shift) {
    if (TqxControl::GetDesignHitTest(X, Y, Shift)) return true;
    if (!painter_ || hideTabs_) return false;
    TqxPCNavigatorButton button = nbTopLeft;
    if (painter_->IsOverButton(X, Y, button) && NavigatorButtons.Contains(button))
        return button == nbTopLeft || button == nbBottomRight;
    const Integer tab = TabAtPos(X, Y);
    return tab != -1 && tab != MainTabVisibleIndex;
}

void TqxCustomTabControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxControl::MouseMove(Shift, X, Y);
    if (hideTabs_ || GoDialogShowing || !painter_) return;
    for (TqxPCNavigatorButton button : {nbTopLeft, nbBottomRight, nbGoDialog, nbClose}) {
        if (!PressedButtons.Contains(button)) continue;
        TqxPCNavigatorButton over = nbTopLeft;
        // Leaving the button ends its press; coming back with the mouse still down does not resume
        // it.
        if (!painter_->IsOverButton(X, Y, over) || over != button) EndPress();
    }
    if (PressedTabVisibleIndex != -1 && TabAtPos(X, Y) != PressedTabVisibleIndex) {
        const Integer pressed = PressedTabVisibleIndex;
        PressedTabVisibleIndex = -1;
        painter_->RepaintTab(pressed, tpcPressed);
    }
    UpdateHotTrack();
}

void TqxCustomTabControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxControl::MouseUp(Button, Shift, X, Y);
    if (hideTabs_ || Button != mbLeft || GoDialogShowing || !painter_) return;
    TqxPCNavigatorButton button = nbTopLeft;
    if (painter_->IsOverButton(X, Y, button) && NavigatorButtons.Contains(button)) {
        ButtonUp(button);
        return;
    }
    const Integer tab = TabAtPos(X, Y);
    if (tab != -1) TabUp(tab, Shift);
}

void TqxCustomTabControl::MouseLeave(TControl* AControl) {
    TqxControl::MouseLeave(AControl);
    if (!GoDialogShowing) UpdateHotTrack();
}

bool TqxCustomTabControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    if (!multiLine_ && painter_ && FirstVisibleTab >= 0 && FirstVisibleTab < tabs_->VisibleTabsCount() &&
        HandleAllocated()) {
        POINT p{MousePos.X, MousePos.Y};
        ::ScreenToClient(WindowHandle(), &p);
        const TRect r = tabs_->GetVisibleTab(FirstVisibleTab)->GetFullRect();
        const bool horizontal = tabPosition_ == tpTop || tabPosition_ == tpBottom;
        // The cursor needs to be level with the first visible tab's row, not over a tab, so the
        // wheel works along the whole strip.
        const bool across = horizontal ? p.y >= r.Top && p.y < r.Bottom : p.x >= r.Left && p.x < r.Right;
        if (across) {
            // WHEEL_DELTA is 120, so -240 asks for two steps with nbBottomRight. A delta of 60
            // gives none, yet the message still counts as handled.
            for (Integer notches = std::abs(WheelDelta) / WHEEL_DELTA; notches > 0; --notches)
                ScrollTabs(WheelDelta < 0 ? nbBottomRight : nbTopLeft);
            return true;
        }
    }
    return TqxControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// --- keys

bool TqxCustomTabControl::ProcessKey(Word& Key, TShiftState Shift) {
    const Integer count = tabs_->VisibleTabsCount();
    // The result tells whether the key was used up, which can be so even when nothing moved, as at
    // the last tab.
    if (hideTabs_ || count == 0 || Shift == TShiftState{ssAlt} || Shift == TShiftState{ssShift, ssAlt}) return false;
    Integer step = 0;
    bool cyclic = false;
    bool home = false;
    bool end = false;
    switch (Key) {
    case VK_TAB:
        if (!Shift.Contains(ssCtrl)) return false;
        step = Shift.Contains(ssShift) ? -1 : 1;
        cyclic = true;
        break;
    case VK_LEFT:
    case VK_UP: step = -1; break;
    case VK_RIGHT:
    case VK_DOWN: step = 1; break;
    case VK_RETURN:
    case VK_SPACE:
        if (FocusedTabVisibleIndex == -1) return false;
        SetTabIndex(tabs_->GetVisibleTab(FocusedTabVisibleIndex)->Index());
        return true;
    case VK_HOME: home = true; break;
    case VK_END: end = true; break;
    default: return false;
    }
    Integer target;
    if (home || end) {
        // Home in normal order and End in reverse order both go to visible tab 0. The step points
        // inward, so a disabled tab at the edge is skipped toward the others.
        const bool first = home != IsReverseOrder();
        target = first ? 0 : count - 1;
        step = first ? 1 : -1;
    } else {
        if (IsReverseOrder()) step = -step;
        const Integer from = FocusedTabVisibleIndex != -1 ? FocusedTabVisibleIndex : MainTabVisibleIndex;
        if (from == -1)
            target = step > 0 ? 0 : count - 1;
        else
            target = from + step;
        if (target < 0 || target >= count) {
            if (!cyclic) return true;
            // Ctrl+Tab wraps: with 5 tabs, 5 becomes 0 and -1 becomes 4. Arrow keys stop at the
            // edge instead.
            target = (target + count) % count;
        }
    }
    // Skip tabs that cannot be chosen, in the step's direction.
    const Integer start = target;
    // With 5 tabs of which 3 and 4 are disabled, Ctrl+Tab from 2 tries 3, 4 and then 0. Coming
    // back to start means no tab can be chosen; without that test the cyclic search would not end.
    while (!tabs_->GetVisibleTab(target)->RealEnabled()) {
        target += step;
        if (target < 0 || target >= count) {
            if (!cyclic) return true;
            target = (target + count) % count;
        }
        if (target == start) return true;
    }
    const bool focusIndependent = painter_ && painter_->ClassOps()->IsTabFocusIndependent();
    // Here arrows, Home and End just move the focus mark, and Enter or Space chooses the marked
    // tab. Ctrl+Tab chooses at once.
    if (focusIndependent && Key != VK_TAB) {
        tabs_->SetFocusedTab(target);
    } else if (target != MainTabVisibleIndex) {
        SetTabIndex(tabs_->GetVisibleTab(target)->Index());
    }
    return true;
}

void TqxCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
    TqxControl::KeyDown(Key, Shift);
    // The base class goes first, so a key it has set to 0 is not acted on. Zeroing a used key
    // likewise stops later handling.
    if (Key != 0 && ProcessKey(Key, Shift)) Key = 0;
}

bool TqxCustomTabControl::HasFocusInside() {
    HWND focus = GetFocus();
    return HandleAllocated() && focus && (focus == WindowHandle() || IsChild(WindowHandle(), focus));
}

void TqxCustomTabControl::CMDialogKey(TWMKey& Message) {
    if (HasFocusInside()) {
        Word key = Message.CharCode;
        if (ProcessKey(key, KeyDataToShiftState(Message.KeyData))) {
            Message.Result = 1;
            return;
        }
    }
    TqxControl::CMDialogKey(Message);
}

void TqxCustomTabControl::CMDialogChar(TWMKey& Message) {
    // Goes through the collection, so i serves as TabIndex directly. Of several tabs with the same
    // accelerator, the first that can take the focus wins.
    for (Integer i = 0; i < tabs_->Count(); ++i) {
        TqxTab* tab = tabs_->GetTab(i);
        if (IsAccel(Message.CharCode, tab->Caption()) && CanFocusTab(i) && CanFocus()) {
            Message.Result = 1;
            SetTabIndex(i);
            return;
        }
    }
    TqxControl::CMDialogChar(Message);
}

void TqxCustomTabControl::Dispatch(TMessage& Message) {
    if (Message.Msg == WM_GETDLGCODE) {
        TqxControl::Dispatch(Message);
        // Added to the base class's answer, not put in its place. Without this flag a dialog would
        // use the arrow keys to move between controls.
        Message.Result |= DLGC_WANTARROWS;
        return;
    }
    TqxControl::Dispatch(Message);
}

// --- the go-to-tab menu

void TqxCustomTabControl::ShowGoDialog() {
    if (!goDialog_ || !painter_) return;
    // While this is set, MouseMove, MouseUp and UpdateHotTrack leave the strip alone;
    // GoDialogClick takes it back.
    GoDialogShowing = true;
    TStringList entries;
    for (Integer i = 0; i < tabs_->VisibleTabsCount(); ++i) {
        TqxTab* tab = tabs_->GetVisibleTab(i);
        if (tab->RealEnabled()) entries.AddObject(StripHotkey(tab->Caption()), tab);
    }
    if (options_.Contains(pcoSort)) entries.Sort();
    TMenuItem* items = goDialog_->Items();
    items->Clear();
    for (Integer i = 0; i < entries.Count(); ++i) {
        auto* item = new TMenuItem(goDialog_.get());
        item->SetCaption(entries.Strings(i));
        // The collection index, not i: sorting and left-out disabled tabs make i differ from the
        // tab's own numbering.
        item->SetTag(static_cast<TqxTab*>(entries.Objects(i))->Index());
        item->OnClick = TNotifyEvent(goDialog_.get(), &TqxPCGoDialog::ItemClick);
        items->Add(item);
    }
    TRect bounds;
    painter_->GetGoDialogButtonBounds(bounds);
    POINT p{bounds.Left, bounds.Bottom};
    ::ClientToScreen(WindowHandle(), &p);
    goDialog_->SetPopupComponent(this);
    goDialog_->Popup(p.x, p.y);
    // Reached when Popup returns. The -1 chooses no tab and just resets the button; a picked item
    // reports through ItemClick.
    GoDialogClick(-1);
}

void TqxCustomTabControl::GoDialogClick(Integer TabIndex) {
    // Must come before UpdateHotTrack, which returns at once while this is true.
    GoDialogShowing = false;
    const TqxPCNavigatorButtonState old = NavigatorButtonState[nbGoDialog];
    if (old != nbsDisabled) NavigatorButtonState[nbGoDialog] = nbsNormal;
    PressedButtons = {};
    if (painter_) painter_->RepaintButton(nbGoDialog, nbsPressed);
    if (TabIndex != -1) SetTabIndex(TabIndex);
    UpdateHotTrack();
}
