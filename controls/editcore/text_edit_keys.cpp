// TqxCustomTextEdit: keys that change the value, the navigation keys,
// incremental search through the lookup items while the user types, stepping
// through the items with keys and the wheel, and the item index.
#include "controls/editcore/text_edit.h"

#include "controls/editcore/variant_utils.h"
#include "framework/rtl/scope_guard.h"

namespace {

// Turns keys, typed characters and wheel turns into moves of the lookup data's current item and
// matching editor text. Stepping goes through StepLookupItem, while typed characters are built
// into a candidate prefix for SearchTypedText, which writes the found item with its untyped rest
// selected, so that the next character replaces that rest. The two paths share searching_, which
// tells whether the text comes from a running search. A handler marks a key as used by setting it
// to 0. Clicks stay locked while the item moves, and comparing the item key before and after
// decides whether a change is reported.
constexpr WideChar kBackspace = 8;
constexpr WideChar kCtrlV = 22;
constexpr WideChar kCtrlX = 24;
constexpr WideChar kEscape = 27;

// The type test comes first, so an integer 1 and a string "1" count as different keys whatever
// VariantsEqual makes of them.
bool SameKey(const Variant& A, const Variant& B) { return VarType(A) == VarType(B) && VariantsEqual(A, B); }

// Drops the last character of S, both halves of a surrogate pair.
void DropLastCharacter(String& S) {
    if (S.empty()) return;
    S.pop_back();
    if (!S.empty() && IS_HIGH_SURROGATE(S.back())) S.pop_back();
}

}  // namespace

bool TqxCustomTextEdit::IsValueChangingKey(Word Key, TShiftState Shift) {
    if (TqxCustomEdit::IsValueChangingKey(Key, Shift) || Key == VK_DELETE) return true;
    // Page and arrow keys count as changes just when they could step an item; with the popup
    // window open they do not.
    if (!UsesLookupData() || lookupData_->HasNoItems() || !CanChangeLookupItem(false) || HasPopupWindow()) return false;
    if (Key == VK_PRIOR || Key == VK_NEXT) return true;
    return (Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt);
}

bool TqxCustomTextEdit::IsValueChangingChar(WideChar Key) {
    // Below 32, the three named control characters alone count: Enter (13) gives false, a space
    // (32) gives true.
    return Key == kBackspace || Key == kCtrlV || Key == kCtrlX || Key >= 32;
}

void TqxCustomTextEdit::KeyPress(WideChar& Key) {
    // The first Escape that arrives with no popup window clears the flag, and the character still
    // goes on to the base class.
    if (Key == kEscape && closedByKey_ && !HasPopupWindow()) closedByKey_ = false;
    TqxCustomEdit::KeyPress(Key);
}

// Callers must have checked that lookup data is in use and has items. Change events stay locked
// until the function exits, so the commit at the end also runs under the lock.
void TqxCustomTextEdit::StepLookupItem(TqxLookupStepDirection ADirection) {
    LockChangeEvents(true);
    stepping_ = true;
    TScopeExit release([this] {
        stepping_ = false;
        LockChangeEvents(false);
    });
    Variant previous;
    lookupData_->GetCurrentItemValue(previous);
    {
        // This inner scope ends the click lock before SetModifiedAndClick runs below.
        LockClick(true);
        TScopeExit unlock([this] { LockClick(false); });
        lookupData_->StepCurrentItem(ADirection, false);
    }
    Variant current;
    lookupData_->GetCurrentItemValue(current);
    // A step that leaves the same item current, as at the end of a list, reports no modification
    // and commits nothing.
    if (SameKey(previous, current)) return;
    SetModifiedAndClick();
    if (CanPostEditValue() && GetActiveProperties()->ImmediatePost() && CheckEnteredValue(true)) CommitEditValue(false);
}

void TqxCustomTextEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    const Byte mode = ActiveProperties()->GetTextEditingMode();
    if (mode == qxtemItemsOnly && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_DELETE)) {
        SetSearchSelection(false);
        DoAfterKeyDown(Key, Shift);
        Key = 0;
        return;
    }
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (inner) inner->SetKeyConsumed(true);
    // The base handler may set Key to 0, so the tests for Enter and End after it use this copy.
    // The search state is saved for the same reason.
    const Word key = Key;
    const bool wasSearching = searching_;
    TqxCustomEdit::DoEditKeyDown(Key, Shift);
    if (key == VK_RETURN && wasSearching) SelectAll();
    switch (Key) {
    case 0: break;
    case VK_LEFT:
    case VK_RIGHT:
        // Without Shift, an arrow collapses the selection to the edge on its side and is used up.
        // With start 2 and length 3, Right puts the caret at 5 and Left at 2.
        if (!Shift.Contains(ssShift) && inner && inner->GetSelLength() > 0) {
            const Integer start = inner->GetSelStart();
            inner->SetSelStart(Key == VK_RIGHT ? start + inner->GetSelLength() : start);
            inner->SetSelLength(0);
            Key = 0;
        }
        SetSearchSelection(false);
        break;
    case VK_DELETE:
        if (mode == qxtemItemOrEmpty) {
            DoAfterKeyDown(Key, Shift);
            Key = 0;
        } else {
            SetSearchSelection(false);
        }
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_UP:
    case VK_DOWN: {
        // Home and End choose an item in a list of items only; in the other modes they are left to
        // move the caret.
        const bool homeOrEnd = Key == VK_HOME || Key == VK_END;
        if ((!homeOrEnd || mode == qxtemItemsOnly) && UsesLookupData() && CanChangeLookupItem(false) &&
            !lookupData_->HasNoItems()) {
            const bool ctrl = Shift.Contains(ssCtrl);
            TqxLookupStepDirection direction = lsdNext;
            switch (Key) {
            case VK_PRIOR: direction = ctrl ? lsdFirst : lsdPageUp; break;
            case VK_NEXT: direction = ctrl ? lsdLast : lsdPageDown; break;
            case VK_END: direction = lsdLast; break;
            case VK_HOME: direction = lsdFirst; break;
            case VK_UP: direction = lsdPrevious; break;
            default: direction = lsdNext; break;
            }
            StepLookupItem(direction);
            Key = 0;
        }
        // A vertical key that stepped nothing is still reported to DoAfterKeyDown, then kept from
        // a single-line inner edit. Home, End and a multi-line edit get their keys.
        if (Key != 0 && Key != VK_HOME && Key != VK_END && !(inner && inner->GetMultiLine())) {
            DoAfterKeyDown(Key, Shift);
            Key = 0;
        }
        break;
    }
    default: break;
    }
    if (key == VK_END && mode != qxtemItemsOnly && inner && inner->GetSelLength() == 0) SetSearchSelection(false);
    if (Key != 0 && inner) inner->SetKeyConsumed(false);
}

void TqxCustomTextEdit::DoEditKeyPress(WideChar& Key) {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    if (inner) inner->SetKeyConsumed(true);
    TqxCustomEdit::DoEditKeyPress(Key);
    if (Key == 0) return;
    lookupText_ = false;
    SetUserAction(true);
    TqxCustomTextEditProperties* props = ActiveProperties();
    const Byte mode = props->GetTextEditingMode();
    // This return comes before the exit guard exists, so it must reset the user action itself.
    if (mode == qxtemItemsOnly && Key == kBackspace && !props->KeepSearchPrefix()) {
        SetUserAction(false);
        Key = 0;
        SetSearchSelection(false);
        return;
    }
    Variant previousKey;
    if (lookupData_) lookupData_->GetCurrentItemValue(previousKey);
    const bool wasSearching = searching_;
    bool found = false;
    LockClick(true);
    // Runs on every later exit. Several search attempts may move the item during one key press,
    // but this single comparison reports at most one change, after clicks are unlocked.
    TScopeExit finish([&] {
        LockClick(false);
        SetUserAction(false);
        if (UsesLookupData()) {
            Variant currentKey;
            lookupData_->GetCurrentItemValue(currentKey);
            if (!SameKey(currentKey, previousKey)) SetModifiedAndClick();
        }
    });
    const bool lookup = UsesLookupData();
    String text;
    GetDisplayText(text);
    if (Key == kBackspace) {
        if (lookup && props->CanIncrementalSearch()) {
            // Outside a search, the text after the caret is selected as if it were a found rest.
            // In "Paris" with the caret at 3, "is" is selected, so the search below starts from
            // "Par" and shortens it to "Pa".
            if (mode == qxtemItemOrEmpty && !text.empty() && !searching_ && inner) {
                const Integer start = std::min<Integer>(inner->GetSelStart(), static_cast<Integer>(text.size()));
                inner->SetSelStart(start);
                inner->SetSelLength(static_cast<Integer>(text.size()) - start);
                SetSearchSelection(true);
            }
            if (searching_) {
                // The selected rest is not part of what was typed. For "Paris" with "ris"
                // selected, kept is 5 - 3 = 2, and "Pa" becomes "P".
                const Integer kept = std::max<Integer>(0, static_cast<Integer>(text.size()) - GetSelLength());
                String prefix = text.substr(0, kept);
                DropLastCharacter(prefix);
                lookupText_ = true;
                found = SearchTypedText(prefix);
            }
            if (mode == qxtemItemsOnly) Key = 0;
        }
    } else if (Key >= 32 && lookup) {
        const Integer selStart = std::min<Integer>(GetSelStart(), static_cast<Integer>(text.size()));
        const Integer selLength = GetSelLength();
        const bool atEndWithoutSelection = selStart == static_cast<Integer>(text.size()) && selLength == 0;
        // In free text, typing in the middle with no selection and no search running starts no
        // lookup; the character goes to the inner edit.
        const bool due = mode == qxtemItemOrEmpty || mode == qxtemItemsOnly ||
                         (mode == qxtemFreeText && (atEndWithoutSelection || searching_ || selLength > 0));
        if (props->CanIncrementalSearch() && due) {
            lookupText_ = true;
            String typed;
            if (selLength > 0) {
                // The selection and all text behind it are dropped: "Paris" with "ris" selected
                // and "l" typed gives "Pal".
                typed = text.substr(0, selStart) + Key;
            } else if (mode != qxtemItemsOnly) {
                typed = text.substr(0, selStart) + Key + text.substr(selStart);
            } else if (searching_) {
                // With nothing selected, the whole text counts as the prefix. If "1" followed by
                // "2" finds no "12", the search restarts below with "2" alone.
                typed = text + Key;
                found = SearchTypedText(typed);
                if (!found) typed = String(1, Key);
            } else {
                typed = String(1, Key);
            }
            if (!found) found = SearchTypedText(typed);
            if (mode == qxtemItemsOnly && !props->KeepSearchPrefix() && !found) {
                typed = String(1, Key);
                found = SearchTypedText(typed);
            }
        }
        // Modes bound to the list refuse a character that leads to no item. The failed attempt has
        // cleared searching_, so the search selection is requested again where the text is to
        // stay.
        if ((mode == qxtemItemOrEmpty || mode == qxtemItemsOnly) && !found) {
            Key = 0;
            if (mode == qxtemItemOrEmpty && !text.empty()) SetSearchSelection(true);
            if (mode == qxtemItemsOnly && props->KeepSearchPrefix() && wasSearching) SetSearchSelection(true);
        }
    }
    // SearchTypedText has already written the character as part of the item, so the inner edit
    // must not insert it again.
    if (found) Key = 0;
    if (Key != 0 && inner) inner->SetKeyConsumed(false);
}

// AText is the prefix and may be altered. If "Pa" finds "Paris", tail is "ris", the whole word is
// written, and the selection starts at 2 with length 3.
bool TqxCustomTextEdit::SearchTypedText(String& AText) {
    IqxInnerTextEdit* inner = GetInnerTextEdit();
    const WideChar secondHalf = inner ? inner->GetPendingSecondByte() : 0;
    if (secondHalf != 0) AText += secondHalf;
    String tail;
    const bool found = lookupData_->FindItemByPrefix(AText, tail, false);
    // The pending unit took part in the search but moves to the tail, so the written text stays
    // whole while the selection begins before that unit.
    if (found && secondHalf != 0 && !AText.empty()) {
        tail.insert(tail.begin(), AText.back());
        AText.pop_back();
    }
    searching_ = found;
    // An empty prefix ends the search even when an item was found; that item is then written below
    // with its whole text selected.
    if (AText.empty()) {
        if (ActiveProperties()->GetTextEditingMode() != qxtemItemsOnly) InternalSetDisplayValue(String());
        searching_ = false;
    }
    if (found) {
        DataBinding()->WriteDisplayValue(AText + tail);
        if (inner) {
            inner->SetSelStart(static_cast<Integer>(AText.size()));
            inner->SetSelLength(static_cast<Integer>(tail.size()));
        }
    }
    UpdateDrawnValue();
    return found;
}

bool TqxCustomTextEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    if (TqxCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (!CanChangeLookupItem(true) || HasPopupWindow() || !UsesLookupData() || lookupData_->HasNoItems() ||
        !UseMouseWheelNow(Shift))
        return false;
    // One message moves one item whatever the size of WheelDelta: 120 goes to the previous item,
    // -120 to the next. The wheel counts as handled even if editing is refused.
    if (DoEditing()) StepLookupItem(WheelDelta <= 0 ? lsdNext : lsdPrevious);
    return true;
}

// ---------------------------------------------------------------------------
// Item index

Integer TqxCustomTextEdit::GetItemIndex() {
    if (!lookupData_) return -1;
    Variant key;
    lookupData_->GetCurrentItemValue(key);
    return LookupKeyToItemIndex(key);
}

Integer TqxCustomTextEdit::LookupKeyToItemIndex(const Variant& AKey) {
    // Treats the key itself as the index, matching the default ItemIndexToLookupKey. A descendant
    // with other keys has to override both.
    return AKey.IsNull() || VarType(AKey) == varEmpty ? -1 : AKey.AsInteger();
}

void TqxCustomTextEdit::LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) {
    String text;
    if (lookupData_) lookupData_->GetItemTextOfKey(AKey, text);
    DisplayValueToEditValue(text, AEditValue, false);
}

void TqxCustomTextEdit::SetItemIndex(Integer Value) {
    if (!lookupData_) return;
    const Integer previous = GetItemIndex();
    {
        LockClick(true);
        TScopeExit unlock([this] { LockClick(false); });
        Variant key;
        ItemIndexToLookupKey(Value, key);
        lookupData_->MakeItemCurrent(key);
        // The current key is read back rather than assuming the requested item was accepted, so
        // the edit value follows the item actually current.
        Variant current;
        lookupData_->GetCurrentItemValue(current);
        Variant value;
        LookupKeyToEditValue(current, value);
        if (!SameKey(value, EditValue())) SetEditValue(value);
    }
    // Setting the index already current raises no click. A real change clears the modified flag
    // and clicks once, after the lock is released.
    if (GetItemIndex() == previous) return;
    SetModifiedFlag(false);
    Click();
}

void TqxCustomTextEdit::LookupItemChanged(TObject*) {
    Variant key;
    lookupData_->GetCurrentItemValue(key);
    Variant value;
    LookupKeyToEditValue(key, value);
    const bool differs = !SameKey(value, EditValue());
    // An equal value passes without asking to edit, and still gets the selection and refresh
    // below.
    if (differs && !DoEditing()) return;
    {
        // Popping restores the modified flags from before ChangeEditValue, so the user-modified
        // flag must be set after this scope or it would be lost.
        PushModifiedFlags();
        TScopeExit pop([this] { PopModifiedFlags(); });
        ChangeEditValue(value);
    }
    if (differs) SetUserModifiedFlag(true);
    SelectAll();
    RefreshContainer(false);
}
