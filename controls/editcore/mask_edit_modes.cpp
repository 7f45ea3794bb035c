#include "controls/editcore/mask_edit_modes.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/win32.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/mask_edit.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxMaskEditCustomMode) {}

QV_DEFINE_CLASS(TqxMaskEditStandardMode) {}

QV_DEFINE_CLASS(TqxMaskEditRegExprMode) {}

QV_DEFINE_CLASS(TqxMaskEditRegExprExMode) {}

namespace {

// The mask as the engine reads it: UTF-16, little-endian.
std::unique_ptr<TMemoryStream> MaskStream(const String& AMask) {
    auto stream = std::make_unique<TMemoryStream>();
    for (WideChar c : AMask) {
        const Byte bytes[2] = {static_cast<Byte>(c & 0xFF), static_cast<Byte>(c >> 8)};
        stream->WriteBuffer(bytes, 2);
    }
    stream->SetPosition(0);
    return stream;
}

Integer Len(const String& S) { return static_cast<Integer>(S.size()); }

}  // namespace

bool IsBlankMaskChar(WideChar AChar) {
    return AChar == 0 || AChar == 9 || AChar == 10 || AChar == 12 || AChar == 13 || AChar == L' ';
}

bool IsBlankMask(const String& AMask) { return std::all_of(AMask.begin(), AMask.end(), IsBlankMaskChar); }

// --- TqxMaskEditCustomMode ---------------------------------------------------

TqxMaskEditCustomMode::TqxMaskEditCustomMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties)
    : properties_(AEdit ? nullptr : AProperties), editor_(AEdit) {}

TqxCustomMaskEditProperties* TqxMaskEditCustomMode::ActiveProperties() const {
    return editor_ ? editor_->ModeProperties() : properties_;
}

bool TqxMaskEditCustomMode::EditorUsable() const { return editor_ && !editor_->IsInnerEditUnavailable(); }

void TqxMaskEditCustomMode::BeepIfAllowed() const {
    if (TqxCustomMaskEditProperties* properties = ActiveProperties(); properties && properties->BeepOnError())
        MessageBeep(MB_OK);
}

void TqxMaskEditCustomMode::SetInnerSelStart(Integer AValue) const {
    if (editor_) editor_->SetInnerSelStart(AValue);
}

void TqxMaskEditCustomMode::SetInnerSelLength(Integer AValue) const {
    if (editor_) editor_->SetInnerSelLength(AValue);
}

void TqxMaskEditCustomMode::RefreshText() {
    if (!EditorUsable()) return;
    Variant value;
    if (editor_->IsUserModified()) {
        value = FormatByMask(editor_->GetDisplayText());
    } else if (TqxCustomMaskEditProperties* properties = ActiveProperties()) {
        properties->EditValueToDisplayValue(editor_->GetEditValue(), value, editor_->IsFocused());
    }
    editor_->SetDisplayValue(value);
}

String TqxMaskEditCustomMode::FormatByMask(const String& AText) {
    String result;
    FormatByMask(AText, result);
    return result;
}

String TqxMaskEditCustomMode::ValueFromText(const String& AText) {
    String result;
    ValueFromText(AText, result);
    return result;
}

// --- TqxMaskEditStandardMode -------------------------------------------------

TqxMaskEditStandardMode::TqxMaskEditStandardMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties)
    : TqxMaskEditCustomMode(AEdit, AProperties), standardMask_(std::make_unique<TqxStandardMask>()) {}

bool TqxMaskEditStandardMode::IsLiteral(Integer APosition) const {
    return APosition >= 0 && APosition < standardMask_->Count() &&
           dynamic_cast<TqxStandardMaskLiteralItem*>(standardMask_->Items(APosition)) != nullptr;
}

WideChar TqxMaskEditStandardMode::GetBlankChar(Integer) { return standardMask_->BlankChar(); }

void TqxMaskEditStandardMode::ApplyMask(const String& AMask) {
    editMask_ = AMask;
    if (IsBlankMask(AMask)) return;
    standardMask_->SetMask(AMask);
    pendingValue_ = !EditorUsable();
}

void TqxMaskEditStandardMode::EmptyValueText(String& AText) { AText = standardMask_->EmptyValue(); }

void TqxMaskEditStandardMode::FormatByMask(const String& AText, String& AResult) {
    AResult = AText;
    standardMask_->FitText(AResult, true);
}

bool TqxMaskEditStandardMode::CaretAtStart() {
    Integer literals = 0;
    while (IsLiteral(literals)) ++literals;
    return literals >= Editor()->SelStart() &&
           (Editor()->SelLength() < 2 || Editor()->GetCaretIndex() == Editor()->SelStart());
}

bool TqxMaskEditStandardMode::CaretAtEnd() { return Editor()->SelStart() == Len(Editor()->GetMaskedText()); }

bool TqxMaskEditStandardMode::IsTextComplete(const String& AText) {
    String text = AText;
    if (standardMask_->IsValid(text)) return true;
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    return properties && properties->IgnoreMaskBlank() && AText == FormatByMask(String());
}

void TqxMaskEditStandardMode::CaretMoved() {
    IqxMaskEditModeEditor* edit = Editor();
    if (!edit || !edit->HasWindow()) return;
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    if (properties && properties->HasEditMask() && edit->SelLength() == 0) SetInnerSelLength(1);
}

void TqxMaskEditStandardMode::PreparePaste() {
    // The editor stores the length of the text it is about to insert, whether
    // that comes from the clipboard or from SetSelText.
    savedSelStart_ = Editor()->SelStart();
    savedText_ = Editor()->GetMaskedText();
    SetInnerSelStart(savedSelStart_);
    SetInnerSelLength(ClipboardTextLength());
}

void TqxMaskEditStandardMode::FinishPaste() {
    IqxMaskEditModeEditor* edit = Editor();
    // The inserted characters are fitted into the template from the paste
    // position on, whatever the inner edit made of them: a character that
    // matches the literal of its position takes that position, other literals
    // are stepped over, a character the position refuses is dropped, and
    // nothing grows the text beyond the template.
    String fitted = savedText_;
    fitted.resize(standardMask_->Count(), standardMask_->BlankChar());
    Integer position = std::max(savedSelStart_, 0);
    for (WideChar typed : ClipboardText()) {
        while (position < standardMask_->Count() && IsLiteral(position) &&
               static_cast<TqxStandardMaskLiteralItem*>(standardMask_->Items(position))->Literal() != typed)
            ++position;
        if (position >= standardMask_->Count()) break;
        WideChar ch = typed;
        if (IsLiteral(position)) {
            ++position;
        } else if (standardMask_->Items(position)->Check(ch) && edit->ValidateMaskChar(ch, position + 1) && ch) {
            fitted[position++] = ch;
        } else if (typed == standardMask_->BlankChar() || typed == L' ') {
            if (const WideChar blank = GetBlankChar(position + 1)) fitted[position] = blank;
            ++position;
        } else {
            // The character of a literal further on moves the paste behind it.
            Integer next = position + 1;
            while (next < standardMask_->Count() &&
                   !(IsLiteral(next) &&
                     static_cast<TqxStandardMaskLiteralItem*>(standardMask_->Items(next))->Literal() == typed))
                ++next;
            if (next < standardMask_->Count()) position = next + 1;
        }
    }
    if (fitted != edit->GetMaskedText()) edit->SetDisplayValue(fitted);

    edit->SetSelStart(position);
    const Integer length = Len(edit->GetMaskedText());
    if (edit->SelStart() >= length) edit->SetSelStart(length - 1);
    if (edit->SelStart() < 0) edit->SetSelStart(0);
    if (IsLiteral(edit->SelStart())) {
        edit->SetSelecting(false);
        KeyRight();
    }
}

bool TqxMaskEditStandardMode::KeyDelete() {
    IqxMaskEditModeEditor* edit = Editor();
    String text = edit->GetMaskedText();
    const Integer start = edit->SelStart();
    const Integer end = std::min(start + edit->SelLength(), Len(text));
    bool changed = false;
    for (Integer p = start; p < end; ++p) {
        if (IsLiteral(p)) continue;
        const WideChar blank = GetBlankChar(p + 1);
        if (blank == 0) continue;
        text[p] = blank;
        changed = true;
    }
    if (changed) {
        edit->SetDisplayValue(text);
        edit->SetSelStart(start);
    }
    return false;
}

bool TqxMaskEditStandardMode::KeyBackspace() {
    if (Editor()->SelLength() <= 1) KeyLeft();
    KeyDelete();
    return false;
}

bool TqxMaskEditStandardMode::KeyHome() {
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->Selecting()) return true;
    edit->SetSelStart(0);
    if (standardMask_->Count() > 0 && IsLiteral(edit->SelStart())) KeyRight();
    return false;
}

bool TqxMaskEditStandardMode::KeyEnd() {
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->Selecting()) return true;
    edit->SetSelStart(Len(edit->GetMaskedText()));
    return false;
}

bool TqxMaskEditStandardMode::KeyLeft() {
    IqxMaskEditModeEditor* edit = Editor();
    const Integer start = edit->SelStart();
    const Integer selLength = edit->SelLength();
    const Integer length = Len(edit->GetMaskedText());
    if (edit->Selecting()) {
        // Let the native Shift+Left extend from the right end of the caret cell.
        if (selLength == 1) {
            edit->SetSelStart(start + 1);
            edit->SetSelLength(0);
            edit->SendSyntheticKey(VK_LEFT);
            edit->SendSyntheticKey(VK_LEFT);
        }
        return true;
    }
    if (selLength >= 2) {
        Integer end = start + selLength;
        if (end >= length) --end;
        end = std::max(end, 0);
        Integer literals = 0;
        while (start + literals <= end && IsLiteral(start + literals)) ++literals;
        if (start + literals > end) literals = start + selLength < length ? 0 : end - start + 1;
        edit->SetSelStart(0);
        edit->SetSelStart(start + literals);
        return false;
    }
    Integer literals = 0;
    while (IsLiteral(start - literals - 1)) ++literals;
    const Integer target = start - (literals + 1);
    edit->SetSelStart(start > 0 && target >= 0 ? target : start);
    return false;
}

bool TqxMaskEditStandardMode::KeyRight() {
    IqxMaskEditModeEditor* edit = Editor();
    const Integer start = edit->SelStart();
    const Integer selLength = edit->SelLength();
    const Integer length = Len(edit->GetMaskedText());
    if (edit->Selecting()) {
        if (selLength == 1 && edit->GetCaretIndex() == start) edit->SetSelLength(0);
        return true;
    }
    if (selLength < 2) {
        Integer literals = 0;
        while (IsLiteral(start + 1 + literals)) ++literals;
        const Integer target = start + literals + 1;
        edit->SetSelStart(target <= length ? target : start);
        return false;
    }
    Integer end = start + selLength;
    if (end < length) {
        Integer literals = 0;
        while (end - 1 - literals >= start && IsLiteral(end - 1 - literals)) ++literals;
        if (end - 1 - literals < start) literals = 0;
        end -= literals + 1;
    }
    edit->SetSelStart(0);
    edit->SetSelStart(end);
    return false;
}

bool TqxMaskEditStandardMode::KeyChar(WideChar& AChar) {
    IqxMaskEditModeEditor* edit = Editor();
    const Integer length = Len(edit->GetMaskedText());
    const Integer start = edit->SelStart();
    if (length == 0 || start >= length || start >= standardMask_->Count()) return false;
    if (IsLiteral(start)) {
        // Typing over a literal lands on the next editable position.
        edit->SetSelecting(false);
        if (edit->SelLength() > 1) KeyDelete();
        const Integer before = edit->SelStart();
        KeyRight();
        if (before < edit->SelStart()) KeyChar(AChar);
        return false;
    }
    if (!standardMask_->Items(start)->Check(AChar)) return false;
    if (!edit->ValidateMaskChar(AChar, start + 1)) return false;
    if (AChar == 0) {
        BeepIfAllowed();
        return false;
    }
    if (edit->SelLength() > 1) KeyDelete();
    String text = edit->GetMaskedText();
    if (start < Len(text)) text[start] = AChar;
    edit->SetDisplayValue(text);
    edit->SetSelStart(start);
    edit->SetSelecting(false);
    KeyRight();
    return false;
}

void TqxMaskEditStandardMode::RefreshText() {
    TqxMaskEditCustomMode::RefreshText();
    CaretMoved();
}

void TqxMaskEditStandardMode::ApplyPendingValue() {
    if (!pendingValue_) return;
    if (IqxMaskEditModeEditor* edit = Editor()) {
        String text;
        EmptyValueText(text);
        edit->ChangeEditValue(text);
    }
    pendingValue_ = false;
}

void TqxMaskEditStandardMode::ValueFromText(const String& AText, String& AValue) {
    AValue = AText;
    if (standardMask_->Count() == 0) return;
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    standardMask_->FitText(AValue, !properties || properties->CharCase() == ecNormal);
    standardMask_->ExtractValue(AValue);
}

// --- TqxMaskEditRegExprMode --------------------------------------------------

TqxMaskEditRegExprMode::TqxMaskEditRegExprMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties)
    : TqxMaskEditCustomMode(AEdit, AProperties), engine_(std::make_unique<TqxRegExpr>()) {
    UpdateCaseSensitivity();
}

void TqxMaskEditRegExprMode::UpdateCaseSensitivity() {
    if (TqxCustomMaskEditProperties* properties = ActiveProperties())
        engine_->SetCaseInsensitive(properties->CaseInsensitive());
}

void TqxMaskEditRegExprMode::CompileMask(const String& AMask) {
    try {
        engine_->Compile(MaskStream(AMask).get());
    } catch (const EqxRegExprError& e) {
        String message = GetEditText(sqxMaskEditRegExprError);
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

bool TqxMaskEditRegExprMode::CompileCopy(TqxRegExpr& AEngine) const {
    TStream* source = engine_->GetSourceStream();
    if (!source) return false;
    try {
        source->SetPosition(0);
        AEngine.Compile(source);
    } catch (const EqxRegExprError&) {
        return false;
    }
    return true;
}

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
        head_ += tail_.front();
        tail_.erase(0, 1);
    }
}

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
    return (properties && properties->IgnoreMaskBlank()) || engine.IsFinal();
}

bool TqxMaskEditRegExprMode::CaretAtStart() { return Editor()->SelStart() == 0; }

bool TqxMaskEditRegExprMode::CaretAtEnd() { return Editor()->SelStart() == Len(Editor()->Text()); }

void TqxMaskEditRegExprMode::HandleSelectAll() {
    SyncHeadAndTail();
    if (!engine_->IsCompiled()) return;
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

bool TqxMaskEditRegExprMode::KeyBackspace() {
    SyncHeadAndTail();
    if (!engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    bool result = true;
    if (edit->SelLength() > 0) {
        CutSelection();
        if (!TailFits()) {
            edit->SendSyntheticChar(8);
            DropTail();
            result = false;
        }
    } else if (!head_.empty()) {
        engine_->Prev();
        head_.pop_back();
        if (!TailFits()) DropTail();
    }
    cutText_.clear();
    if (!result) BeepIfAllowed();
    return result;
}

bool TqxMaskEditRegExprMode::KeyDelete() {
    SyncHeadAndTail();
    if (!engine_->IsCompiled()) return true;
    IqxMaskEditModeEditor* edit = Editor();
    bool result = true;
    if (edit->SelLength() > 0) {
        CutSelection();
        if (!TailFits()) {
            edit->SendSyntheticKey(VK_DELETE);
            DropTail();
            result = false;
        }
    } else if (!tail_.empty()) {
        cutText_ = tail_.substr(0, 1);
        tail_.erase(0, 1);
        if (!TailFits()) {
            DropTail();
            // The native Delete removes the last character left after the caret.
            if (edit->SelStart() > 0) SetInnerSelStart(edit->SelStart() - 1);
        }
    }
    cutText_.clear();
    if (!result) BeepIfAllowed();
    return result;
}

void TqxMaskEditRegExprMode::TextAssigned(const String& AText) {
    if (engine_->IsCompiled()) engine_->Reset();
    if (ClipboardTextLength() < 1 || AText.empty() || !engine_->IsCompiled()) {
        head_.clear();
        tail_ = AText;
        return;
    }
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
    Editor()->SetSelStart(Len(Editor()->Text()));
    head_ = Editor()->Text();
    tail_.clear();
    if (engine_->IsCompiled()) {
        engine_->Reset();
        engine_->NextText(head_);
    }
}

// --- TqxMaskEditRegExprExMode ------------------------------------------------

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

bool TqxMaskEditRegExprExMode::ToggleAutoComplete() {
    engine_->SetAutoComplete(false);
    const Integer before = Len(forcedText_);
    engine_->SetAutoComplete(true);
    return Len(forcedText_) > before;
}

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
    tail_ = head_.substr(head_.size() - count) + tail_;
    if (engine_->IsStart())
        head_.clear();
    else
        head_.erase(head_.size() - count);
}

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
    if (start < end) {
        while (Len(head_) < end && !tail_.empty()) StepForward();
        SetInnerSelLength(Len(head_) - edit->SelStart());
    }
}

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
    engine_->SetAutoComplete(false);
    TScopeExit on([this] { engine_->SetAutoComplete(true); });
    if (TailFits())
        ReAddTail();
    else
        DropTail();
}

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
    engine_->SetAutoComplete(false);
    ResetPending();
    TqxMaskEditRegExprMode::FormatByMask(AText, AResult);
    engine_->SetAutoComplete(true);
    AResult += forcedText_;
}

bool TqxMaskEditRegExprExMode::IsTextComplete(const String& AText) {
    TqxRegExpr engine;
    if (!PrepareCollectingEngine(engine)) return false;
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
    engine_->SetAutoComplete(false);
    TqxMaskEditRegExprMode::HandleSelectAll();
    engine_->SetAutoComplete(true);
}

bool TqxMaskEditRegExprExMode::KeyEnd() {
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
        const String forced = forcedText_;
        head_ += AChar;
        head_ += forced;
        edit->SendSyntheticChar(AChar);
        for (WideChar c : forced) edit->SendSyntheticChar(c);
        SettleTail();
    } else {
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
            engine_->Next(ch);
            ResetPending();
            BeepIfAllowed();
            cutText_.clear();
            return false;
        }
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
    if (IqxMaskEditModeEditor* edit = Editor()) edit->ChangeEditValue(forcedText_);
    pendingValue_ = false;
}
