// The tree view's input and the notifications of its window.
#include "framework/vcl/tree_view.h"

namespace {

// The timer that fires OnChange ChangeDelay milliseconds after the last change.
constexpr UINT_PTR kChangeTimer = 1;

}  // namespace

// --- Input ---------------------------------------------------------------------

void TCustomTreeView::WndProc(TMessage& Message) {
    // Cases that handle a message fully return; those that break hand it to TWinControl::WndProc
    // below.
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        if (multiSelect_ && HandleAllocated()) {
            // The keys as the thread sees them with this message.
            const TShiftState keys = KeyboardStateToShiftState();
            // Ctrl and Shift alone are copied, so shift.Empty() means a plain click even if other
            // keys are down. A plain click goes on to the window and reaches the selection through
            // TVN_SELCHANGEDW.
            TShiftState shift;
            if (keys.Contains(ssCtrl)) shift += ssCtrl;
            if (keys.Contains(ssShift)) shift += ssShift;
            // The halves of LParam are signed 16-bit values. Without the cast to short, 0xFFFB
            // would read as 65531 instead of -5.
            const Integer x = static_cast<short>(LOWORD(Message.LParam));
            const Integer y = static_cast<short>(HIWORD(Message.LParam));
            TTreeNode* node = shift.Empty() ? nullptr : GetNodeAt(x, y);
            // A click on the expand button is left to the window, so it still opens or closes the
            // branch with Ctrl or Shift held.
            if (node && !GetHitTestInfoAt(x, y).Contains(htOnButton)) {
                // The window never sees this click, so the focus it would have taken has to be set
                // here.
                if (CanFocus()) SetFocus();
                Select(node, shift);
                return;
            }
        }
        break;
    case WM_TIMER:
        if (Message.WParam == kChangeTimer) {
            ChangeTimerFired();
            return;
        }
        break;
    default: break;
    }
    TWinControl::WndProc(Message);
}

// A Windows timer repeats until it is killed, so it is stopped first to fire once per delay. The
// flag is cleared before Change runs, which lets a handler that moves the selection start a new
// delay. Change gets the node selected now, not the one that started the timer.
void TCustomTreeView::ChangeTimerFired() {
    if (HandleAllocated()) KillTimer(WindowHandle(), kChangeTimer);
    if (!changeTimerRunning_) return;
    changeTimerRunning_ = false;
    Change(Selected());
}

// Answers the window's notifications. For the "-ing" ones and the start of a label edit, a result
// of TRUE forbids the action, which is why the allow flags are turned round.
void TCustomTreeView::CNNotify(TWMNotify& Message) {
    NMHDR* header = Message.NMHdr;
    // While the window goes, its notifications speak of nodes that are kept.
    if (destroyingWindow_ || !items_) return;
    switch (header->code) {
    case TVN_SELCHANGINGW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
        Message.Result = CanChange(node) ? FALSE : TRUE;
        break;
    }
    case TVN_SELCHANGEDW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        auto* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
        // SetSelections and ClearSelection raise settingSelection_ while they move the caret.
        // Without that test, setting {A, B} would select A in the window, arrive here and cut the
        // list down to {A}.
        if (multiSelect_ && !settingSelection_) {
            // The user moved the caret: it is the whole selection now.
            for (TTreeNode* other : selections_)
                if (other != node) MarkSelected(other, false);
            selections_.clear();
            if (node) selections_.push_back(node);
            shiftAnchor_ = node;
        }
        // Setting a timer with the same window and id restarts it, so quick changes merge into one
        // event. With changeDelay_ at 500, changes at 0 and 300 ms give one Change at about 800
        // ms.
        if (changeDelay_ > 0) {
            changeTimerRunning_ = true;
            SetTimer(WindowHandle(), kChangeTimer, static_cast<UINT>(changeDelay_), nullptr);
        } else {
            Change(node);
        }
        break;
    }
    case TVN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        auto* node = reinterpret_cast<TTreeNode*>(info->item.lParam);
        if (!node) break;
        if (info->item.mask & TVIF_IMAGE) {
            // The return value is not used: the index is read from the node's field after the
            // call, so a handler's new value must land in that field to be shown.
            GetImageIndex(node);
            info->item.iImage = node->imageIndex_;
        }
        if (info->item.mask & TVIF_SELECTEDIMAGE) {
            GetSelectedIndex(node);
            info->item.iSelectedImage = node->selectedIndex_;
        }
        break;
    }
    case NM_CUSTOMDRAW: CustomDrawNotify(Message); break;
    case NM_RCLICK:
        if (rightClickSelect_) {
            // NM_RCLICK carries no position, so it comes from the message being handled, in screen
            // coordinates. These can be negative on a monitor left of or above the primary one,
            // hence the casts to short.
            const DWORD pos = GetMessagePos();
            const TPoint p = ScreenToClient(TPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))));
            if (TTreeNode* node = GetNodeAt(p.X, p.Y)) Select(node);
        }
        break;
    case TVN_ITEMEXPANDINGW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
        bool allow = true;
        // The expand bit is tested first, so an action with both bits, such as TVE_TOGGLE, counts
        // as expanding. With neither bit the action is allowed.
        if (info->action & TVE_EXPAND)
            allow = CanExpand(node);
        else if (info->action & TVE_COLLAPSE)
            allow = CanCollapse(node);
        Message.Result = allow ? FALSE : TRUE;
        break;
    }
    case TVN_ITEMEXPANDEDW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
        if (info->action & TVE_EXPAND)
            Expand(node);
        else if (info->action & TVE_COLLAPSE)
            Collapse(node);
        break;
    }
    case TVN_BEGINLABELEDITW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        // OnEditing is not asked in a read-only tree, so a handler can refuse an edit but cannot
        // permit one there.
        bool allow = !readOnly_;
        if (allow && OnEditing.Assigned()) OnEditing(this, reinterpret_cast<TTreeNode*>(info->item.lParam), allow);
        Message.Result = allow ? FALSE : TRUE;
        break;
    }
    case TVN_ENDLABELEDITW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(info->item.lParam);
        // A null text means the user cancelled the edit; an emptied label arrives as an empty
        // string and is stored like any other.
        if (!info->item.pszText) {
            CancelEdit(node);
            break;
        }
        // The text is copied so that OnEdited can alter it before it is stored in the node.
        String text = info->item.pszText;
        if (OnEdited.Assigned()) OnEdited(this, node, text);
        if (node) {
            node->text_ = text;
            node->UpdateItem(TVIF_TEXT);
        }
        // FALSE keeps the window from taking over the typed text itself, which may differ from
        // what OnEdited made of it; the label is updated through UpdateItem instead.
        Message.Result = FALSE;
        break;
    }
    case NM_CLICK: Click(); break;
    case NM_DBLCLK: DblClick(); break;
    default: break;
    }
}

// CN_NOTIFY ends here, so the inherited Dispatch does not see it. Other messages pass through
// unchanged.
void TCustomTreeView::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_NOTIFY) {
        CNNotify(Crack<TWMNotify>(Message));
        return;
    }
    TWinControl::Dispatch(Message);
}
