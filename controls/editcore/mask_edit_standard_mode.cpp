// The standard mask mode: a fixed template of literals and blanks, each key
// decided against it.
#include "controls/editcore/mask_edit_modes.h"

#include "framework/rtl/win32.h"

#include <algorithm>

#include "controls/editcore/edit_texts.h"
#include "controls/editcore/mask_edit.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

// Edits a text of fixed length in which each position is either a literal or a cell that holds a
// character or the blank. The caret is shown as a one-character selection, so the handlers treat a
// selection length below 2 as a plain caret and 2 or more as a real selection. KeyChar and
// KeyDelete overwrite cells without shifting the text, then KeyLeft and KeyRight step over
// literals. A paste runs in two parts: PreparePaste saves the text and caret, and FinishPaste fits
// the clipboard text into what was saved.
QV_DEFINE_CLASS(TqxMaskEditStandardMode) {}

TqxMaskEditStandardMode::TqxMaskEditStandardMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties)
    : TqxMaskEditCustomMode(AEdit, AProperties), standardMask_(std::make_unique<TqxStandardMask>()) {}

// A position outside the mask is not a literal, which ends the scanning loops at either edge.
bool TqxMaskEditStandardMode::IsLiteral(Integer APosition) const {
    return APosition >= 0 && APosition < standardMask_->Count() &&
           dynamic_cast<TqxStandardMaskLiteralItem*>(standardMask_->Items(APosition)) != nullptr;
}

WideChar TqxMaskEditStandardMode::GetBlankChar(Integer) { return standardMask_->BlankChar(); }

void TqxMaskEditStandardMode::ApplyMask(const String& AMask) {
    editMask_ = AMask;
    if (IsBlankMask(AMask)) return;
    standardMask_->SetMask(AMask);
    // Without a usable editor the empty template cannot be written yet; ApplyPendingValue does it
    // later.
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
    // Leading literals count as the start: in "(__)" the caret at 1 is already there. With two or
    // more characters selected, the caret has to be at the left end of the selection.
    return literals >= Editor()->SelStart() &&
           (Editor()->SelLength() < 2 || Editor()->GetCaretIndex() == Editor()->SelStart());
}

bool TqxMaskEditStandardMode::CaretAtEnd() { return Editor()->SelStart() == Len(Editor()->GetMaskedText()); }

bool TqxMaskEditStandardMode::IsTextComplete(const String& AText) {
    String text = AText;
    if (standardMask_->IsValid(text)) return true;
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    // An unfilled template passes too when IgnoreMaskBlank is set; a partly filled one does not
    // pass by this test.
    return properties && properties->IgnoreMaskBlank() && AText == FormatByMask(String());
}

void TqxMaskEditStandardMode::CaretMoved() {
    IqxMaskEditModeEditor* edit = Editor();
    if (!edit || !edit->HasWindow()) return;
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    // Widens an empty selection to the one-character caret cell that KeyBackspace and KeyDelete
    // rely on.
    if (properties && properties->HasEditMask() && edit->SelLength() == 0) SetInnerSelLength(1);
}

void TqxMaskEditStandardMode::PreparePaste() {
    // The editor stores the length of the text it is about to insert, whether
    // that comes from the clipboard or from SetSelText.
    savedSelStart_ = Editor()->SelStart();
    savedText_ = Editor()->GetMaskedText();
    SetInnerSelStart(savedSelStart_);
    // Selecting as many characters as will arrive makes the native paste replace text instead of
    // pushing it to the right.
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
    // Brings the saved text to exactly one character per mask position, so the index used below
    // stays in range.
    fitted.resize(standardMask_->Count(), standardMask_->BlankChar());
    Integer position = std::max(savedSelStart_, 0);
    for (WideChar typed : ClipboardText()) {
        // Only literals that differ from the typed character are skipped; an equal one is consumed
        // in the branch below.
        while (position < standardMask_->Count() && IsLiteral(position) &&
               static_cast<TqxStandardMaskLiteralItem*>(standardMask_->Items(position))->Literal() != typed)
            ++position;
        if (position >= standardMask_->Count()) break;
        WideChar ch = typed;
        if (IsLiteral(position)) {
            // ValidateMaskChar and GetBlankChar count positions from 1, the mask items from 0. A
            // character that validation turns into 0 is not stored.
            ++position;
        } else if (standardMask_->Items(position)->Check(ch) && edit->ValidateMaskChar(ch, position + 1) && ch) {
            fitted[position++] = ch;
        } else if (typed == standardMask_->BlankChar() || typed == L' ') {
            if (const WideChar blank = GetBlankChar(position + 1)) fitted[position] = blank;
            ++position;
        } else {
            // The character of a literal further on moves the paste behind it.
            Integer next = position + 1;
            // In a date-like template "__/__" pasting "1/2" puts "1" at 0; the "/" is refused at 1
            // but found at 2, so "2" lands at 3 and the result is "1_/2_". If no such literal
            // follows, the character is dropped.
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
    // The position may have run past the last cell. In an empty text the first correction gives
    // -1, which the next line raises to 0.
    if (edit->SelStart() >= length) edit->SetSelStart(length - 1);
    if (edit->SelStart() < 0) edit->SetSelStart(0);
    if (IsLiteral(edit->SelStart())) {
        // KeyRight moves to the next cell only when no selection is being extended.
        edit->SetSelecting(false);
        KeyRight();
    }
}

// Blanks the selected cells and leaves literals alone, so the text keeps its length: "(12)" fully
// selected becomes "(__)". A blank of 0 leaves the cell as it is.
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
        // Writing the text may move the caret, so it is put back where the deletion began.
        edit->SetSelStart(start);
    }
    return false;
}

bool TqxMaskEditStandardMode::KeyBackspace() {
    // With a plain caret the cell to the left is the one to clear; a longer selection is cleared
    // where it stands.
    if (Editor()->SelLength() <= 1) KeyLeft();
    KeyDelete();
    return false;
}

bool TqxMaskEditStandardMode::KeyHome() {
    IqxMaskEditModeEditor* edit = Editor();
    if (edit->Selecting()) return true;
    edit->SetSelStart(0);
    // A template that opens with a literal places the caret on the first cell behind the leading
    // literals.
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
        // A real selection collapses to its first cell that is not a literal: with "(12" selected
        // in "(12)" the caret goes to 1. If there are only literals, it goes to the start of the
        // selection, or behind the text when the selection reaches its end.
        Integer literals = 0;
        while (start + literals <= end && IsLiteral(start + literals)) ++literals;
        if (start + literals > end) literals = start + selLength < length ? 0 : end - start + 1;
        edit->SetSelStart(0);
        edit->SetSelStart(start + literals);
        return false;
    }
    Integer literals = 0;
    while (IsLiteral(start - literals - 1)) ++literals;
    // In "12/34" the caret at 3 skips the literal at 2 and lands on 1. In "(12" the caret at 1
    // would get -1, so it stays.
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
        // Collapses the caret cell to its left edge, so the native Shift+Right extends the
        // selection from there.
        if (selLength == 1 && edit->GetCaretIndex() == start) edit->SetSelLength(0);
        return true;
    }
    if (selLength < 2) {
        Integer literals = 0;
        while (IsLiteral(start + 1 + literals)) ++literals;
        // The target may equal the length, which is the place behind the last cell; anything
        // further leaves the caret where it is.
        const Integer target = start + literals + 1;
        edit->SetSelStart(target <= length ? target : start);
        return false;
    }
    Integer end = start + selLength;
    if (end < length) {
        // The caret goes to the last cell of the selection that is not a literal: with "12/"
        // selected in "12/34", end drops from 3 to 1. If the selection holds only literals, its
        // last position is used. A selection that reaches the end of the text puts the caret
        // behind it.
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
        // The key is tried again only if the caret has moved forward, which keeps the recursion
        // from going on without end.
        if (before < edit->SelStart()) KeyChar(AChar);
        return false;
    }
    if (!standardMask_->Items(start)->Check(AChar)) return false;
    const String before = edit->GetMaskedText();
    if (!edit->ValidateMaskChar(AChar, start + 1)) return false;
    // The validation may have edited the text itself and moved the caret on.
    const bool editedByValidation = edit->GetMaskedText() != before || edit->SelStart() != start;
    if (AChar == 0) {
        if (!editedByValidation) BeepIfAllowed();
        return false;
    }
    const Integer at = editedByValidation ? std::min(edit->SelStart(), length - 1) : start;
    // Clears the rest of a longer selection before the character goes into its first cell; the
    // text is therefore read again below.
    if (edit->SelLength() > 1 && !editedByValidation) KeyDelete();
    String text = edit->GetMaskedText();
    if (at < Len(text)) text[at] = AChar;
    edit->SetDisplayValue(text);
    edit->SetSelStart(at);
    // Must come before KeyRight, which would otherwise extend the selection instead of moving on.
    edit->SetSelecting(false);
    KeyRight();
    return false;
}

void TqxMaskEditStandardMode::RefreshText() {
    TqxMaskEditCustomMode::RefreshText();
    // Restores the one-character caret cell after the text was written.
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
    // Without a mask the text is the value as it stands.
    if (standardMask_->Count() == 0) return;
    TqxCustomMaskEditProperties* properties = ActiveProperties();
    // The text is fitted to the template first, so that ExtractValue works on characters in their
    // mask positions.
    standardMask_->FitText(AValue, !properties || properties->CharCase() == ecNormal);
    standardMask_->ExtractValue(AValue);
}
