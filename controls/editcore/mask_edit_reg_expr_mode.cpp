// The regular-expression mask mode: the text before the caret fed through the
// engine, the text after it kept apart and checked to fit again.
#include "controls/editcore/mask_edit_modes.h"

#include "framework/rtl/win32.h"

#include <algorithm>

#include "controls/editcore/edit_texts.h"
#include "controls/editcore/mask_edit.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

// Checks typing, deleting and caret moves by keeping the engine positioned exactly after head_,
// the text before the split, while tail_ holds the rest. Each key handler calls SyncHeadAndTail
// first, then changes the two strings and the engine together. After a change TailFits tries the
// rest of the text, and DropTail removes it if the mask no longer accepts it. Handlers return true
// to let the native edit carry out the key and false when the key was refused or already carried
// out with synthetic input.
QV_DEFINE_CLASS(TqxMaskEditRegExprMode) {}

namespace {

// The mask as the engine reads it: UTF-16, little-endian.
std::unique_ptr<TMemoryStream> MaskStream(const String& AMask) {
    auto stream = std::make_unique<TMemoryStream>();
    for (WideChar c : AMask) {
        // Low byte first: 0x0416 is written as 16 04.
        const Byte bytes[2] = {static_cast<Byte>(c & 0xFF), static_cast<Byte>(c >> 8)};
        stream->WriteBuffer(bytes, 2);
    }
    // Writing leaves the position at the end, and the engine would find nothing to read.
    stream->SetPosition(0);
    return stream;
}

}  // namespace

TqxMaskEditRegExprMode::TqxMaskEditRegExprMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties)
    : TqxMaskEditCustomMode(AEdit, AProperties), engine_(std::make_unique<TqxRegExpr>()) {
    UpdateCaseSensitivity();
}

void TqxMaskEditRegExprMode::UpdateCaseSensitivity() {
    // Without properties the engine keeps its present setting.
    if (TqxCustomMaskEditProperties* properties = ActiveProperties())
        engine_->SetCaseInsensitive(properties->CaseInsensitive());
}

void TqxMaskEditRegExprMode::CompileMask(const String& AMask) {
    try {
        // The temporary stream lives only until this statement ends, so CompileCopy has to read
        // the stream the engine itself hands out.
        engine_->Compile(MaskStream(AMask).get());
    } catch (const EqxRegExprError& e) {
        String message = GetEditText(sqxMaskEditRegExprError);
        // Each compile error goes on a line of its own below the general message.
        if (const TqxRegExprErrors* errors = e.Errors())
            for (Integer i = 0; i < errors->Count(); ++i) message += L"\r\n" + errors->Items(i).FullMessage();
        throw EqxMaskEditError(message);
    }
}

void TqxMaskEditRegExprMode::ApplyMask(const String& AMask) {
    editMask_ = AMask;
    if (IsBlankMask(AMask)) return;
    CompileMask(AMask);
}

// Compiles the current mask into another engine, so a text can be tested without moving engine_.
// False means there is no source or it does not compile.
bool TqxMaskEditRegExprMode::CompileCopy(TqxRegExpr& AEngine) const {
    TStream* source = engine_->GetSourceStream();
    if (!source) return false;
    try {
        // The stream is shared by all copies and an earlier read may have left it at its end.
        source->SetPosition(0);
        AEngine.Compile(source);
    } catch (const EqxRegExprError&) {
        return false;
    }
    return true;
}

// Rebuilds the split when resync_ is set, or when both strings are empty although the edit has
// text. The engine is reset and fed up to the caret: for "1234" with the caret at 2, head_ becomes
// "12" and tail_ "34". Without a compiled mask everything goes into tail_.
void TqxMaskEditRegExprMode::SyncHeadAndTail() {
    const String text = Editor()->Text();
    if (!((head_.empty() && tail_.empty() && !text.empty()) || resync_)) return;
    resync_ = false;
    if (!engine_->IsCompiled()) {
        head_.clear();
        tail_ = text;
        return;
    }
    engine_->Reset();
    tail_ = text;
    head_.clear();
    const Integer caret = std::min(Editor()->GetCaretIndex(), Len(text));
    for (Integer i = 0; i < caret; ++i) {
        WideChar ch = text[i];
        engine_->Next(ch);
        // Taken from tail_ and not from ch, which Next receives by reference and may change; head_
        // has to match the edit's text.
        head_ += tail_.front();
        tail_.erase(0, 1);
    }
}

// A trial run that leaves the engine where it was: only accepted characters are counted and
// undone. If the third of four characters is refused, two Prev calls follow. An empty tail_ fits.
bool TqxMaskEditRegExprMode::TailFits() {
    Integer accepted = 0;
    bool fits = true;
    for (WideChar c : tail_) {
        WideChar ch = c;
        if (!engine_->Next(ch)) {
            fits = false;
            break;
        }
        ++accepted;
    }
    for (Integer i = 0; i < accepted; ++i) engine_->Prev();
    return fits;
}

// Erases as many characters as tail_ holds, from the caret on, so the caret has to stand where the
// rest begins. When tail_ was shortened before the edit was, one character too many stays behind;
// RemoveText allows for that.
void TqxMaskEditRegExprMode::DropTail() {
    IqxMaskEditModeEditor* edit = Editor();
    String text = edit->ReadDisplayText();
    const size_t from = std::min<size_t>(std::max(edit->SelStart(), 0), text.size());
    text.erase(from, tail_.size());
    edit->WriteDisplayValue(text);
    SetInnerSelStart(Len(text));
    tail_.clear();
}

void TqxMaskEditRegExprMode::CutSelection() {
    const Integer start = Editor()->SelStart();
    const Integer length = Editor()->SelLength();
    // The split lies at one end of the selection. If it is the left end, the selected text is in
    // tail_ and the engine has not seen it; if it is the right end, the engine has to step back
    // over it. cutAtStart_ tells RestoreCut which case to undo.
    if (start == Len(head_)) {
        cutText_ = tail_.substr(0, length);
        tail_.erase(0, cutText_.size());
        cutAtStart_ = true;
    } else if (start + length == Len(head_)) {
        cutText_ = head_.substr(head_.size() - length);
        head_.erase(head_.size() - length);
        for (Integer i = 0; i < length; ++i) engine_->Prev();
        cutAtStart_ = false;
    }
}

void TqxMaskEditRegExprMode::RestoreCut() {
    if (cutAtStart_) {
        tail_ = cutText_ + tail_;
    } else {
        head_ += cutText_;
        // Text returned to head_ must be fed again, because CutSelection stepped the engine back
        // over it.
        for (WideChar c : cutText_) {
            WideChar ch = c;
            engine_->Next(ch);
        }
    }
}

void TqxMaskEditRegExprMode::FormatByMask(const String& AText, String& AResult) {
    AResult.clear();
    if (!engine_->IsCompiled()) return;
    engine_->Reset();
    for (WideChar c : AText) {
        WideChar ch = c;
        // Refused characters are left out, and ch is appended rather than c, so a change made by
        // the engine is kept.
        if (engine_->Next(ch)) AResult += ch;
    }
}

bool TqxMaskEditRegExprMode::IsTextComplete(const String& AText) {
    if (AText.empty()) return true;
    TqxRegExpr engine;
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    engine.SetCaseInsensitive(!properties || properties->CaseInsensitive());
    if (!CompileCopy(engine)) return false;
    for (WideChar c : AText) {
        WideChar ch = c;
        if (!engine.Next(ch)) return false;
    }
    // With IgnoreMaskBlank a text the mask accepts so far is enough; otherwise the engine has to
    // be in a final state.
    return (properties && properties->IgnoreMaskBlank()) || engine.IsFinal();
}

bool TqxMaskEditRegExprMode::CaretAtStart() { return Editor()->SelStart() == 0; }

bool TqxMaskEditRegExprMode::CaretAtEnd() { return Editor()->SelStart() == Len(Editor()->Text()); }

void TqxMaskEditRegExprMode::HandleSelectAll() {
    SyncHeadAndTail();
    if (!engine_->IsCompiled()) return;
    // The engine must consume tail_ before it is joined to head_, or the two would no longer
    // agree.
    for (WideChar c : tail_) {
        WideChar ch = c;
        engine_->Next(ch);
    }
    head_ += tail_;
    tail_.clear();
}

bool TqxMaskEditRegExprMode::KeyEnd() {
    HandleSelectAll();
    return true;
}

bool TqxMaskEditRegExprMode::KeyHome() {
    SyncHeadAndTail();
    if (!head_.empty() && engine_->IsCompiled()) {
        tail_ = head_ + tail_;
        head_.clear();
        // An empty head_ corresponds to the engine's start, so one Reset replaces a Prev for each
        // character.
        engine_->Reset();
    }
    return true;
}

void TqxMaskEditRegExprMode::StepLeft() {
    if (head_.empty()) return;
    engine_->Prev();
    tail_.insert(tail_.begin(), head_.back());
    head_.pop_back();
}

void TqxMaskEditRegExprMode::StepRight() {
    if (tail_.empty()) return;
    WideChar ch = tail_.front();
    engine_->Next(ch);
    head_ += tail_.front();
    tail_.erase(0, 1);
}

bool TqxMaskEditRegExprMode::KeyLeft() {
    SyncHeadAndTail();
    if (head_.empty() || !engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->SelLength() > 0 && !edit->Selecting()) {
        if (edit->SelStart() + edit->SelLength() == edit->GetCaretIndex()) {
            // The native key collapses the selection to its left end, so the split has to travel
            // the whole selection and not one character. With the caret already at that end,
            // nothing moves.
            for (Integer i = 0; i < edit->SelLength(); ++i) StepLeft();
            return true;
        }
        if (edit->GetCaretIndex() == edit->SelStart()) return true;
    }
    StepLeft();
    return true;
}

bool TqxMaskEditRegExprMode::KeyRight() {
    SyncHeadAndTail();
    if (tail_.empty() || !engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->SelLength() > 0 && !edit->Selecting()) {
        if (edit->GetCaretIndex() == edit->SelStart()) {
            // Mirrors KeyLeft: the selection collapses to its right end, and the split crosses it.
            for (Integer i = 0; i < edit->SelLength(); ++i) StepRight();
            return true;
        }
        if (edit->SelStart() + edit->SelLength() == edit->GetCaretIndex()) return true;
    }
    StepRight();
    return true;
}

bool TqxMaskEditRegExprMode::KeyChar(WideChar& AChar) {
    SyncHeadAndTail();
    if (!engine_->IsCompiled()) return false;
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->SelLength() > 0) CutSelection();
    bool result;
    if (engine_->Next(AChar)) {
        head_ += AChar;
        result = true;
        // The engine now stands after the new character, so this asks whether the old rest may
        // follow it. Without a selection DropTail removes the rest and the native key still
        // inserts the character. With one, Delete and the character are sent here, so the result
        // turns false to keep the key from being typed twice.
        if (!TailFits()) {
            if (!cutText_.empty()) {
                edit->SendSyntheticKey(VK_DELETE);
                edit->SendSyntheticChar(AChar);
                result = false;
            }
            DropTail();
        }
    } else {
        RestoreCut();
        result = false;
    }
    cutText_.clear();
    if (!result) BeepIfAllowed();
    return result;
}

bool TqxMaskEditRegExprMode::RemoveText(bool AForward) {
    SyncHeadAndTail();
    if (!engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    bool result = true;
    if (edit->SelLength() > 0) {
        CutSelection();
        // CutSelection has removed the selection from the strings but not from the edit. If the
        // rest fits, the native key does that.
        if (!TailFits()) {
            // The native key removes the selection; the tail goes after it.
            if (AForward)
                edit->SendSyntheticKey(VK_DELETE);
            else
                edit->SendSyntheticChar(8);
            DropTail();
            result = false;
        }
    } else if (AForward) {
        if (!tail_.empty()) {
            cutText_ = tail_.substr(0, 1);
            tail_.erase(0, 1);
            if (!TailFits()) {
                DropTail();
                // The native Delete removes the last character left after the caret.
                if (edit->SelStart() > 0) SetInnerSelStart(edit->SelStart() - 1);
            }
        }
    } else if (!head_.empty()) {
        // The edit still shows the character; returning true lets the native Backspace remove it.
        engine_->Prev();
        head_.pop_back();
        if (!TailFits()) DropTail();
    }
    cutText_.clear();
    if (!result) BeepIfAllowed();
    return result;
}

bool TqxMaskEditRegExprMode::KeyBackspace() { return RemoveText(false); }

bool TqxMaskEditRegExprMode::KeyDelete() { return RemoveText(true); }

void TqxMaskEditRegExprMode::TextAssigned(const String& AText) {
    if (engine_->IsCompiled()) engine_->Reset();
    if (ClipboardTextLength() < 1 || AText.empty() || !engine_->IsCompiled()) {
        head_.clear();
        tail_ = AText;
        return;
    }
    // After a paste the split belongs behind the inserted text: start 2 and a length of 3 give 5,
    // limited to the length of AText. The length is cleared afterwards so that the next assignment
    // is not taken for a paste.
    const Integer count = std::min(Editor()->SelStart() + ClipboardTextLength(), Len(AText));
    for (Integer i = 0; i < count; ++i) {
        WideChar ch = AText[i];
        engine_->Next(ch);
    }
    head_ = AText.substr(0, count);
    tail_ = AText.substr(count);
    SetClipboardTextLength(0);
}

void TqxMaskEditRegExprMode::RefreshText() {
    TqxMaskEditCustomMode::RefreshText();
    if (!Editor()) return;
    // The caret goes to the end, so the whole text belongs to head_ and the engine is fed all of
    // it.
    Editor()->SetSelStart(Len(Editor()->Text()));
    head_ = Editor()->Text();
    tail_.clear();
    if (engine_->IsCompiled()) {
        engine_->Reset();
        engine_->NextText(head_);
    }
}
