// The regular-expression mask mode with forced literals: literals the mask
// leaves no choice about are typed by the mode.
#include "controls/editcore/mask_edit_modes.h"

#include "framework/rtl/win32.h"

#include <algorithm>

#include "controls/editcore/edit_texts.h"
#include "controls/editcore/mask_edit.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

// Keeps the edited text split at the caret into head_, which the engine has consumed, and tail_,
// which has to fit behind it. Key handlers first call SyncWithCaret, then move the engine with
// Next or Prev and learn from forcedText_ or removedLiteralCount_ how many literals went along, so
// that head_, tail_ and the native edit move by the same amount. Both are scratch values, which is
// why ResetPending runs before an engine step whose literals matter. Code that replays text
// character for character switches auto-complete off first, because that text already holds its
// literals.
QV_DEFINE_CLASS(TqxMaskEditRegExprExMode) {}

TqxMaskEditRegExprExMode::TqxMaskEditRegExprExMode(IqxMaskEditModeEditor* AEdit,
                                                   TqxCustomMaskEditProperties* AProperties)
    : TqxMaskEditRegExprMode(AEdit, AProperties) {
    engine_->OnForcedSymbolAdded =
        TqxRegExprForcedSymbolAddedEvent(this, &TqxMaskEditRegExprExMode::ForcedLiteralAdded);
    engine_->OnForcedSymbolDeleted =
        TqxRegExprForcedSymbolDeletedEvent(this, &TqxMaskEditRegExprExMode::ForcedLiteralRemoved);
    engine_->SetAutoComplete(true);
    ResetPending();
}

void TqxMaskEditRegExprExMode::ResetPending() {
    forcedText_.clear();
    removedLiteralCount_ = 0;
}

// Switching auto-complete on makes the engine report the literals forced at its present position,
// so a longer forcedText_ means there are some. Lengths are compared because forcedText_ may
// already hold text. KeyDelete undoes the step with Prev, while ReselectAfterLeadingLiterals keeps
// it.
bool TqxMaskEditRegExprExMode::ToggleAutoComplete() {
    engine_->SetAutoComplete(false);
    const Integer before = Len(forcedText_);
    engine_->SetAutoComplete(true);
    return Len(forcedText_) > before;
}

// Moves one character of tail_ together with the literals it brings along. With tail_ "1-2" and
// "-" forced after the digit, count is 2: head_ gains "1-" and "2" stays.
void TqxMaskEditRegExprExMode::StepForward() {
    if (tail_.empty()) return;
    ResetPending();
    WideChar ch = tail_.front();
    engine_->Next(ch);
    const size_t count = std::min(tail_.size(), 1 + forcedText_.size());
    head_ += tail_.substr(0, count);
    tail_.erase(0, count);
}

void TqxMaskEditRegExprExMode::StepBack() {
    if (head_.empty()) return;
    ResetPending();
    engine_->Prev();
    const size_t count = std::min(head_.size(), static_cast<size_t>(removedLiteralCount_) + 1);
    // tail_ has to be extended before head_ is shortened, since the moved characters are read from
    // the end of head_.
    tail_ = head_.substr(head_.size() - count) + tail_;
    if (engine_->IsStart())
        head_.clear();
    else
        head_.erase(head_.size() - count);
}

// Walks from the present split to the selection instead of replaying the whole text. It does
// nothing unless resync_ is set, or both strings are empty while the edit has text; then the text
// is loaded into tail_ and the walk begins at zero.
void TqxMaskEditRegExprExMode::SyncWithCaret() {
    IqxMaskEditModeEditor* edit = Editor();
    if (!EditorUsable() || !edit->HasWindow() || !engine_->IsCompiled()) return;
    const String text = edit->Text();
    if (head_.empty() && tail_.empty() && !text.empty()) {
        tail_ = text;
        engine_->Reset();
        resync_ = true;
    }
    if (!resync_) return;
    resync_ = false;
    const Integer start = edit->SelStart();
    const Integer end = start + edit->SelLength();
    while (Len(head_) < start && !tail_.empty()) {
        StepForward();
        // One step can cross several characters, so the caret may lie inside a step. With head_ 1
        // long, the caret at 2 and a step over "2-", head_ grows to 3, StepBack returns it to 1
        // and the caret is put there.
        if (Len(head_) > start) {
            StepBack();
            SetInnerSelStart(Len(head_));
            break;
        }
    }
    while (Len(head_) > start && !head_.empty()) {
        StepBack();
        if (Len(head_) < start) {
            SetInnerSelStart(Len(head_));
            break;
        }
    }
    // The walk goes on to the right end of the selection, so that CutSelection finds the selected
    // text at the end of head_.
    if (start < end) {
        while (Len(head_) < end && !tail_.empty()) StepForward();
        SetInnerSelLength(Len(head_) - edit->SelStart());
    }
}

// Expects auto-complete to be off, as SettleTail leaves it, so that one Next takes one character.
// At the end of tail_ auto-complete is switched on briefly to learn which literals now follow;
// they are typed into the edit and appended to tail_. The last loop counts the lengthened tail_,
// which brings engine and caret back to the split.
void TqxMaskEditRegExprExMode::ReAddTail() {
    ResetPending();
    if (tail_.empty()) return;
    IqxMaskEditModeEditor* edit = Editor();
    for (WideChar c : tail_) {
        WideChar ch = c;
        engine_->Next(ch);
        SetInnerSelStart(edit->SelStart() + 1);
    }
    engine_->SetAutoComplete(true);
    const String forced = forcedText_;
    for (WideChar c : forced) {
        tail_ += c;
        edit->SendSyntheticChar(c);
    }
    engine_->SetAutoComplete(false);
    for (size_t i = 0; i < tail_.size(); ++i) {
        engine_->Prev();
        SetInnerSelStart(edit->SelStart() - 1);
    }
}

void TqxMaskEditRegExprExMode::SettleTail() {
    // TailFits and ReAddTail pair one Next with one Prev per character. The guard below switches
    // auto-complete on again even if a step throws.
    engine_->SetAutoComplete(false);
    TScopeExit on([this] { engine_->SetAutoComplete(true); });
    if (TailFits())
        ReAddTail();
    else
        DropTail();
}

// Works on a separate engine so that the position of engine_ is not disturbed. The handler is
// attached after compiling, and collectedText_ is cleared before auto-complete goes on, so it
// receives just the literals forced at the start of the mask.
bool TqxMaskEditRegExprExMode::PrepareCollectingEngine(TqxRegExpr& AEngine) {
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    AEngine.SetCaseInsensitive(!properties || properties->CaseInsensitive());
    AEngine.SetAutoComplete(false);
    if (!CompileCopy(AEngine)) return false;
    AEngine.OnForcedSymbolAdded =
        TqxRegExprForcedSymbolAddedEvent(this, &TqxMaskEditRegExprExMode::CollectForcedLiteral);
    collectedText_.clear();
    AEngine.SetAutoComplete(true);
    return true;
}

void TqxMaskEditRegExprExMode::ApplyMask(const String& AMask) {
    ResetPending();
    editMask_ = AMask;
    if (IsBlankMask(AMask)) return;
    // Auto-complete is on during compilation, so leading literals can reach forcedText_, the text
    // ApplyPendingValue writes once the editor is usable.
    CompileMask(AMask);
    pendingValue_ = !EditorUsable();
}

void TqxMaskEditRegExprExMode::EmptyValueText(String& AText) {
    TqxRegExpr engine;
    AText = PrepareCollectingEngine(engine) ? collectedText_ : String();
}

void TqxMaskEditRegExprExMode::FormatByMask(const String& AText, String& AResult) {
    AResult.clear();
    if (!engine_->IsCompiled()) return;
    // The base method feeds AText without additions; switching auto-complete on afterwards yields
    // the literals that follow it. If "-" is forced after two digits, "12" becomes "12-".
    engine_->SetAutoComplete(false);
    ResetPending();
    TqxMaskEditRegExprMode::FormatByMask(AText, AResult);
    engine_->SetAutoComplete(true);
    AResult += forcedText_;
}

bool TqxMaskEditRegExprExMode::IsTextComplete(const String& AText) {
    TqxRegExpr engine;
    if (!PrepareCollectingEngine(engine)) return false;
    // A text made of the leading literals alone counts as complete, since it is what
    // EmptyValueText returns.
    if (AText == collectedText_) return true;
    engine.SetAutoComplete(false);
    engine.Reset();
    for (WideChar c : AText) {
        WideChar ch = c;
        if (!engine.Next(ch)) return false;
    }
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    return (properties && properties->IgnoreMaskBlank()) || engine.IsFinal();
}

void TqxMaskEditRegExprExMode::HandleSelectAll() {
    if (!engine_->IsCompiled()) return;
    // tail_ already contains its literals; with auto-complete on, the engine would take them a
    // second time.
    engine_->SetAutoComplete(false);
    TqxMaskEditRegExprMode::HandleSelectAll();
    engine_->SetAutoComplete(true);
}

bool TqxMaskEditRegExprExMode::KeyEnd() {
    // This clears resync_ while the editor is usable, so SyncHeadAndTail in the base method does
    // not rebuild the split one character at a time.
    SyncWithCaret();
    ResetPending();
    HandleSelectAll();
    return true;
}

bool TqxMaskEditRegExprExMode::KeyHome() {
    SyncWithCaret();
    ResetPending();
    return TqxMaskEditRegExprMode::KeyHome();
}

void TqxMaskEditRegExprExMode::CutSelection() {
    // The base method calls Prev once per character cut from head_, which matches only while
    // literals are not removed in groups. Literals reported when auto-complete returns are
    // answered with a Prev, because head_ is not extended by them here.
    engine_->SetAutoComplete(false);
    TqxMaskEditRegExprMode::CutSelection();
    ResetPending();
    engine_->SetAutoComplete(true);
    if (!forcedText_.empty()) {
        engine_->Prev();
        ResetPending();
    }
}

void TqxMaskEditRegExprExMode::RestoreCut() {
    engine_->SetAutoComplete(false);
    TqxMaskEditRegExprMode::RestoreCut();
    ResetPending();
    engine_->SetAutoComplete(true);
    if (!forcedText_.empty()) {
        engine_->Prev();
        ResetPending();
    }
}

// Keeps literals at the start of the mask out of a selection that begins at 0. For "(123" with
// "(12" selected and "(" forced, head_ becomes "(", the selection shrinks to "12" and tail_
// becomes "123". The caller then starts over, and since the selection no longer begins at 0 this
// happens just once.
bool TqxMaskEditRegExprExMode::ReselectAfterLeadingLiterals() {
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->SelStart() != 0) return false;
    ResetPending();
    if (!ToggleAutoComplete()) return false;
    head_ = forcedText_;
    ResetPending();
    const Integer length = edit->SelLength();
    edit->SetSelStart(Len(head_));
    edit->SetSelLength(std::max(length - edit->SelStart(), 0));
    // head_ and tail_ were set here to match the new selection, so the next SyncWithCaret must not
    // walk again.
    resync_ = false;
    const String text = edit->Text();
    tail_ = text.substr(std::min(text.size(), head_.size()), edit->SelLength()) + tail_;
    return true;
}

bool TqxMaskEditRegExprExMode::KeyChar(WideChar& AChar) {
    SyncWithCaret();
    ResetPending();
    if (!engine_->IsCompiled()) return false;
    IqxMaskEditModeEditor* edit = Editor();
    const bool selection = edit->SelLength() > 0;
    if (selection) {
        CutSelection();
        if (ReselectAfterLeadingLiterals()) {
            cutText_.clear();
            return KeyChar(AChar);
        }
    }
    ResetPending();
    if (engine_->Next(AChar)) {
        // Copied because SettleTail may clear forcedText_, and typed after the character itself.
        // The method returns false, as these synthetic characters replace the native key.
        const String forced = forcedText_;
        head_ += AChar;
        head_ += forced;
        edit->SendSyntheticChar(AChar);
        for (WideChar c : forced) edit->SendSyntheticChar(c);
        SettleTail();
    } else {
        // The edit has not been changed yet, so putting the cut text back into head_ or tail_ is
        // enough.
        if (selection) RestoreCut();
        BeepIfAllowed();
    }
    cutText_.clear();
    return false;
}

bool TqxMaskEditRegExprExMode::KeyBackspace() {
    SyncWithCaret();
    ResetPending();
    if (!engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->SelLength() > 0) {
        CutSelection();
        if (ReselectAfterLeadingLiterals()) {
            cutText_.clear();
            return KeyBackspace();
        }
        edit->SendSyntheticChar(8);
        SettleTail();
    } else if (!head_.empty()) {
        ResetPending();
        engine_->Prev();
        if (engine_->IsStart() && edit->SelStart() == removedLiteralCount_) {
            // Only forced literals precede the caret: they stay.
            WideChar ch = head_.front();
            // Prev has already moved the engine, so it is fed again before the key is refused.
            engine_->Next(ch);
            ResetPending();
            BeepIfAllowed();
            cutText_.clear();
            return false;
        }
        // For "12-" with "-" forced, Prev takes back "-" and "2": count is 2, head_ becomes "1"
        // and two backspaces are sent.
        const size_t count = std::min(head_.size(), static_cast<size_t>(removedLiteralCount_) + 1);
        head_.erase(head_.size() - count);
        for (size_t i = 0; i < count; ++i) edit->SendSyntheticChar(8);
        SettleTail();
    }
    cutText_.clear();
    return false;
}

bool TqxMaskEditRegExprExMode::KeyDelete() {
    SyncWithCaret();
    ResetPending();
    if (!engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->SelLength() > 0) return KeyBackspace();
    if (tail_.empty()) return false;
    if (edit->SelStart() == 0 && ToggleAutoComplete()) {
        // Forced leading literals cannot be deleted.
        engine_->Prev();
        ResetPending();
        BeepIfAllowed();
        return false;
    }
    ResetPending();
    WideChar ch = tail_.front();
    // A trial step that shows how many literals hang on the deleted character: with tail_ "2-3"
    // two Delete keys are sent and "3" remains. The Prev below returns the engine to the end of
    // head_.
    engine_->Next(ch);
    const size_t count = std::min(tail_.size(), forcedText_.size() + 1);
    for (size_t i = 0; i < count; ++i) edit->SendSyntheticKey(VK_DELETE);
    tail_.erase(0, count);
    engine_->Prev();
    ResetPending();
    SettleTail();
    return false;
}

bool TqxMaskEditRegExprExMode::KeyLeft() {
    SyncWithCaret();
    ResetPending();
    if (!engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->SelLength() > 0 && !edit->Selecting()) {
        if (edit->SelStart() + edit->SelLength() == edit->GetCaretIndex()) {
            engine_->SetAutoComplete(false);
            TqxMaskEditRegExprMode::KeyLeft();
            ResetPending();
            engine_->SetAutoComplete(true);
            if (!forcedText_.empty()) engine_->Prev();
            ResetPending();
            return true;
        }
        if (edit->GetCaretIndex() == edit->SelStart()) return true;
    }
    TqxMaskEditRegExprMode::KeyLeft();
    // The base method has moved one character and the native key will move the caret by one, so
    // only the further ones are handled here. From "12-" the base moves "-", then the loop moves
    // "2" and sends one Left. When nothing but literals was crossed, no typed character is among
    // them, hence the decrement.
    Integer count = removedLiteralCount_;
    if (engine_->IsStart() &&
        ((edit->SelStart() != 0 && edit->SelStart() == count) || (edit->SelStart() == 0 && edit->SelLength() == count)))
        --count;
    for (Integer i = 0; i < count && !head_.empty(); ++i) {
        tail_.insert(tail_.begin(), head_.back());
        head_.pop_back();
        edit->SendSyntheticKey(VK_LEFT);
    }
    ResetPending();
    return true;
}

bool TqxMaskEditRegExprExMode::KeyRight() {
    SyncWithCaret();
    ResetPending();
    if (!engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->SelLength() > 0 && !edit->Selecting()) {
        if (edit->GetCaretIndex() == edit->SelStart()) {
            engine_->SetAutoComplete(false);
            TqxMaskEditRegExprMode::KeyRight();
            ResetPending();
            engine_->SetAutoComplete(true);
            return true;
        }
        if (edit->SelStart() + edit->SelLength() == edit->GetCaretIndex()) return true;
    }
    TqxMaskEditRegExprMode::KeyRight();
    // StepRight moved the typed character; the literals behind it follow here, each with its own
    // Right key.
    const size_t count = std::min(tail_.size(), forcedText_.size());
    for (size_t i = 0; i < count; ++i) {
        head_ += tail_[i];
        edit->SendSyntheticKey(VK_RIGHT);
    }
    tail_.erase(0, count);
    ResetPending();
    return true;
}

void TqxMaskEditRegExprExMode::TextAssigned(const String& AText) {
    if (engine_->IsCompiled()) {
        // AText already carries its literals, so only those forced after its end are collected and
        // added to head_. The engine then stands at the end of the text, and SyncWithCaret walks
        // it back to the caret.
        engine_->SetAutoComplete(false);
        engine_->Reset();
        for (WideChar c : AText) {
            WideChar ch = c;
            engine_->Next(ch);
        }
        ResetPending();
        engine_->SetAutoComplete(true);
    } else {
        ResetPending();
    }
    head_ = AText + forcedText_;
    tail_.clear();
    if (EditorUsable()) {
        resync_ = true;
        SyncWithCaret();
    }
    SetClipboardTextLength(0);
}

void TqxMaskEditRegExprExMode::ApplyPendingValue() {
    if (!pendingValue_) return;
    // ChangeEditValue receives the leading literals as the starting value; the flag makes this
    // happen once per ApplyMask.
    if (IqxMaskEditModeEditor* edit = Editor()) edit->ChangeEditValue(forcedText_);
    pendingValue_ = false;
}
