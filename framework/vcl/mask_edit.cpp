// The edit mask language and the masked edit.
#include "framework/vcl/mask_edit.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"
#include "framework/vcl/native_control.h"

// Parses an edit mask into a list of positions, one for each character shown, and runs an edit
// control over that list. Text has two forms: the edit text, with literals and blank characters,
// which the window holds, and the value, which callers get through the text messages and which
// text_ keeps while there is no window. Dispatch and SetRawText convert between them with mask_.
// Typing, pasting and deleting rewrite the whole edit text and then set the caret, so no literal
// shifts. Entering the control saves the edit text for Reset, and leaving it checks the required
// positions if the text was modified.
QV_DEFINE_CLASS(TCustomMaskEdit) {}

QV_DEFINE_CLASS(TMaskEdit) {
    c.Publish(L"Anchors");
    c.Property(L"AutoSelect", &TMaskEdit::AutoSelect, &TMaskEdit::SetAutoSelect).Default(true);
    c.Property(L"AutoSize", &TMaskEdit::AutoSize, &TMaskEdit::SetAutoSize).Default(true);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderStyle", &TMaskEdit::BorderStyle, &TMaskEdit::SetBorderStyle).Default(bsSingle);
    c.Property(L"CharCase", &TMaskEdit::CharCase, &TMaskEdit::SetCharCase).Default(ecNormal);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    // The mask comes before the text it formats.
    c.Property(L"EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
    c.Publish({L"Font", L"ImeMode", L"ImeName"});
    c.Property(L"MaxLength", &TMaskEdit::MaxLength, &TMaskEdit::SetMaxLength).Default(0);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint"});
    c.Property(L"PasswordChar", &TMaskEdit::PasswordChar, &TMaskEdit::SetPasswordChar).Default(WideChar(0));
    c.Publish(L"PopupMenu");
    c.Property(L"ReadOnly", &TMaskEdit::ReadOnly, &TMaskEdit::SetReadOnly).Default(false);
    c.Publish({L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Text", &TMaskEdit::Text, &TMaskEdit::SetText).StoredBy<TControl>(&TextStored);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TMaskEdit::OnChange, &TMaskEdit::OnChange);
    c.Publish({L"OnClick", L"OnDblClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

namespace {

const wchar_t kInvalidInput[] = L"Invalid input value. Use escape key to abandon changes";

// Mask letters that stand for an input position. The other special characters are dealt with by
// the parser before it asks here, so whatever gets false is a literal.
bool IsMaskChar(WideChar c) {
    switch (c) {
    case L'L':
    case L'l':
    case L'A':
    case L'a':
    case L'C':
    case L'c':
    case L'0':
    case L'9':
    case L'#': return true;
    default: return false;
    }
}

// Only the ten ASCII digits pass; digits of other scripts are refused at 0, 9 and #.
bool IsDigit(WideChar c) { return c >= L'0' && c <= L'9'; }

// Gives an empty string when the clipboard cannot be opened or holds no text. The data handle
// stays the clipboard's, so it is unlocked but not freed, and the text is copied before the
// clipboard is closed.
String ClipboardText() {
    String result;
    if (!OpenClipboard(nullptr)) return result;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            result = text;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}

}  // namespace

// --- TEditMaskInfo -----------------------------------------------------------

TEditMaskInfo::TEditMaskInfo(const String& EditMask) {
    // The mask ends at the first ';' that is not escaped.
    size_t end = 0;
    for (; end < EditMask.size(); ++end) {
        if (EditMask[end] == L'\\') {
            // Steps over the escaped character as well: in 0\;0;1 the ';' at index 2 is passed and
            // the mask ends at index 4.
            ++end;
            continue;
        }
        if (EditMask[end] == L';') break;
    }
    if (end < EditMask.size()) {
        const String rest = EditMask.substr(end + 1);
        const size_t second = rest.find(L';');
        // Without a second ';', second is npos and the whole rest is the save section.
        const String save = rest.substr(0, second);
        // Only a section of exactly "0" drops the literals; an empty one keeps them.
        saveLiterals_ = !(save.size() == 1 && save[0] == L'0');
        // Just the first character of the third section counts. A mask that stops at the second
        // ';' keeps the default blank.
        if (second != String::npos && second + 1 < rest.size()) blank_ = rest[second + 1];
    }
    TCaseMode mode = cmAsTyped;
    for (size_t i = 0; i < end && i < EditMask.size(); ++i) {
        const WideChar c = EditMask[i];
        TPosition p;
        p.Case = mode;
        // A continue goes on to the next mask character without adding a position, which is how
        // the directives work; a break leads to the push_back below. The case in force stays until
        // another directive changes it.
        switch (c) {
        // Applies to the whole mask, wherever the '!' stands.
        case L'!': leadingBlanks_ = true; continue;
        case L'>': mode = cmUpper; continue;
        case L'<':
            // Looks one character ahead and skips the '>', which would otherwise be read as the
            // upper case directive.
            if (i + 1 < end && EditMask[i + 1] == L'>') {
                mode = cmAsTyped;
                ++i;
            } else {
                mode = cmLower;
            }
            continue;
        case L'\\':
            if (i + 1 >= end) continue;
            p.Literal = true;
            p.Char = EditMask[++i];
            break;
        case L':':
            p.Literal = true;
            // The separator is copied while parsing, so changing it later does not alter a mask
            // already parsed.
            p.Char = TimeSeparator;
            break;
        case L'/':
            p.Literal = true;
            p.Char = DateSeparator;
            break;
        default:
            p.Literal = !IsMaskChar(c);
            p.Char = c;
            break;
        }
        positions_.push_back(p);
    }
}

// Ch is changed only when the character is accepted, so after a refusal the caller still has what
// it passed. Literal positions and indexes out of range accept nothing.
bool TEditMaskInfo::Accepts(Integer Index, WideChar& Ch) const {
    if (Index < 0 || Index >= Length()) return false;
    const TPosition& p = At(Index);
    if (p.Literal) return false;
    bool ok = false;
    switch (p.Char) {
    case L'L':
    case L'l': ok = IsCharAlphaW(Ch) != FALSE; break;
    case L'A':
    case L'a': ok = IsCharAlphaNumericW(Ch) != FALSE; break;
    case L'C':
    case L'c': ok = Ch >= L' '; break;
    case L'0':
    case L'9': ok = IsDigit(Ch); break;
    case L'#': ok = IsDigit(Ch) || Ch == L'+' || Ch == L'-'; break;
    default: break;
    }
    if (!ok) return false;
    // CharUpperW and CharLowerW convert a single character when the pointer's high bits are zero,
    // and return it the same way; hence the casts.
    if (p.Case == cmUpper)
        Ch = static_cast<WideChar>(
            reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(Ch)))));
    if (p.Case == cmLower)
        Ch = static_cast<WideChar>(
            reinterpret_cast<ULONG_PTR>(CharLowerW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(Ch)))));
    return true;
}

// The literal test must come first: an escaped \L has Char 'L' but asks for no input.
bool TEditMaskInfo::Required(Integer Index) const {
    if (Index < 0 || Index >= Length() || At(Index).Literal) return false;
    const WideChar c = At(Index).Char;
    return c == L'L' || c == L'A' || c == L'C' || c == L'0';
}

Integer TEditMaskInfo::NextInput(Integer Index) const {
    for (Integer i = std::max<Integer>(Index, 0); i < Length(); ++i)
        if (!At(i).Literal) return i;
    return Length();
}

Integer TEditMaskInfo::PriorInput(Integer Index) const {
    for (Integer i = std::min(Index, Length()) - 1; i >= 0; --i)
        if (!At(i).Literal) return i;
    return -1;
}

String TEditMaskInfo::EmptyEditText() const {
    String result;
    for (const TPosition& p : positions_) result += p.Literal ? p.Char : blank_;
    return result;
}

// Walks the mask with i and the value with j. A character that does not fit uses up its position
// and leaves it blank: with mask 00/00 and '/' as date separator, "1234" gives "12/34" and "1x34"
// gives "1_/34".
String TEditMaskInfo::EditTextOf(const String& Value) const {
    String value = Value;
    if (leadingBlanks_) {
        // Counts as many characters as TextOf would return, then pads on the left. With mask
        // !9990;0 the value "12" is widened to four characters and shows as "__12".
        Integer wanted = 0;
        for (const TPosition& p : positions_)
            if (saveLiterals_ || !p.Literal) ++wanted;
        if (static_cast<Integer>(value.size()) < wanted)
            value.insert(0, static_cast<size_t>(wanted) - value.size(), L' ');
    }
    String result;
    size_t j = 0;
    for (Integer i = 0; i < Length(); ++i) {
        const TPosition& p = At(i);
        if (p.Literal) {
            // A value with its literals carries this one here.
            if (j < value.size() && value[j] == p.Char) ++j;
            result += p.Char;
            continue;
        }
        WideChar c = j < value.size() ? value[j++] : blank_;
        // TextOf writes blanks as spaces, so a space has to read back as unfilled. Accepts also
        // puts c in the position's case before it is added.
        if (c == L' ' || c == blank_ || !Accepts(i, c)) c = blank_;
        result += c;
    }
    return result;
}

// The result has the same length however much is filled in, because blanks become spaces and a
// short edit text counts as blank at its end. With mask 00/00;0, "1_/34" gives "1 34", which
// EditTextOf can turn back.
String TEditMaskInfo::TextOf(const String& EditText) const {
    String result;
    for (Integer i = 0; i < Length(); ++i) {
        const TPosition& p = At(i);
        const WideChar c = i < static_cast<Integer>(EditText.size()) ? EditText[static_cast<size_t>(i)] : blank_;
        if (p.Literal) {
            if (saveLiterals_) result += p.Char;
        } else {
            result += c == blank_ ? L' ' : c;
        }
    }
    return result;
}

Integer TEditMaskInfo::FirstMissing(const String& EditText) const {
    for (Integer i = 0; i < Length(); ++i) {
        if (!Required(i)) continue;
        const WideChar c = i < static_cast<Integer>(EditText.size()) ? EditText[static_cast<size_t>(i)] : blank_;
        // A space fills a C position, unless the blank character is itself a space; at the other
        // required positions it counts as missing.
        if (c == blank_ || (c == L' ' && At(i).Char != L'C')) return i;
    }
    return -1;
}

String FormatMaskText(const String& EditMask, const String& Value) {
    const TEditMaskInfo mask(EditMask);
    // With no positions EditTextOf would return an empty string, so a missing mask has to hand the
    // value back here.
    if (mask.Empty()) return Value;
    return mask.EditTextOf(Value);
}

// --- TCustomMaskEdit ---------------------------------------------------------

TCustomMaskEdit::TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}

void TCustomMaskEdit::SetEditMask(const String& Value) {
    if (editMask_ == Value) return;
    // Read while the old mask is still in place, since that mask is what turns the window's edit
    // text into a value.
    const String value = Text();
    editMask_ = Value;
    mask_ = TEditMaskInfo(Value);
    if (HandleAllocated()) {
        SendMessageW(WindowHandle(), EM_LIMITTEXT, IsMasked() ? mask_.Length() : MaxLength(), 0);
        if (IsMasked())
            SetRawText(mask_.EditTextOf(value));
        else
            SetRawText(value);
    } else if (IsMasked()) {
        // text_ holds a value, not an edit text; going through the edit text and back drops the
        // characters the new mask refuses.
        text_ = mask_.TextOf(mask_.EditTextOf(value));
    }
}

void TCustomMaskEdit::CreateWnd() {
    TCustomEdit::CreateWnd();
    if (!IsMasked()) return;
    SendMessageW(WindowHandle(), EM_LIMITTEXT, mask_.Length(), 0);
    SetRawText(mask_.EditTextOf(text_));
    // Filling the window is not a user's change: Escape and CMExit both go by Modified.
    SendMessageW(WindowHandle(), EM_SETMODIFY, FALSE, 0);
}

String TCustomMaskEdit::RawText() {
    if (!HandleAllocated()) return IsMasked() ? mask_.EditTextOf(text_) : text_;
    // The window procedure is called directly: the text messages through the
    // control give Text, not the edit text.
    const auto length = CallWindowProcW(DefWndProc(), WindowHandle(), WM_GETTEXTLENGTH, 0, 0);
    // WM_GETTEXT counts the terminating null in the size it is given, hence the extra character;
    // the resize below takes it off again.
    String text(static_cast<size_t>(length) + 1, L'\0');
    const auto got =
        CallWindowProcW(DefWndProc(), WindowHandle(), WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(0, std::min<LRESULT>(got, length))));
    return text;
}

// With a mask, Value must be an edit text. Without a window it is stored as a value, which is the
// form CreateWnd and RawText expect in text_.
void TCustomMaskEdit::SetRawText(const String& Value) {
    if (!HandleAllocated()) {
        text_ = IsMasked() ? mask_.TextOf(Value) : Value;
        return;
    }
    // Straight to the window procedure: WM_SETTEXT through the control takes a value.
    TMessage message;
    message.Msg = WM_SETTEXT;
    message.LParam = reinterpret_cast<LPARAM>(Value.c_str());
    DefaultHandler(message);
}

String TCustomMaskEdit::EditText() { return RawText(); }

void TCustomMaskEdit::SetEditText(const String& Value) {
    // Going through the value restores the mask's own literals and blanks whatever a position does
    // not accept.
    SetRawText(IsMasked() ? mask_.EditTextOf(mask_.TextOf(Value)) : Value);
    Perform(CM_TEXTCHANGED);
}

void TCustomMaskEdit::GetSel(Integer& Start, Integer& End) {
    DWORD s = 0, e = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    Start = static_cast<Integer>(s);
    End = static_cast<Integer>(e);
}

void TCustomMaskEdit::SetSel(Integer Start, Integer End) { SendMessageW(Handle(), EM_SETSEL, Start, End); }

// Copies the range from the empty edit text, so literals inside it survive: blanking 1 to 4 of
// "12/34" gives "1_/_4". The caret ends at Start. ReadOnly is not tested here; callers must do so.
void TCustomMaskEdit::BlankRange(Integer Start, Integer End) {
    String text = RawText();
    const String empty = mask_.EmptyEditText();
    for (Integer i = std::max<Integer>(Start, 0); i < End && i < static_cast<Integer>(text.size()); ++i)
        text[static_cast<size_t>(i)] = empty[static_cast<size_t>(i)];
    SetRawText(text);
    // Setting the text clears the edit's modified flag and moves its caret, so both are set
    // afterwards.
    SendMessageW(WindowHandle(), EM_SETMODIFY, TRUE, 0);
    SetSel(Start, Start);
}

// The caller must have checked that there is a mask and that the control is not read-only. A false
// result means the key fits neither the next input position nor a literal ahead.
bool TCustomMaskEdit::InputChar(WideChar Key) {
    Integer start, end;
    GetSel(start, end);
    if (start != end) BlankRange(start, end);
    // A caret on a literal types into the input position after it: in 00/00 with the caret at 2, a
    // digit goes to position 3.
    const Integer i = mask_.NextInput(start);
    WideChar ch = Key;
    if (i >= mask_.Length() || !mask_.Accepts(i, ch)) {
        // A typed literal steps to the same literal ahead, leaving the
        // positions before it blank.
        for (Integer k = start; k < mask_.Length(); ++k) {
            if (mask_.At(k).Literal && mask_.At(k).Char == Key) {
                // With mask 99/99 and the caret at 1, typing the separator matches position 2 and
                // puts the caret at 3. With no input position after the literal, the caret goes to
                // the end.
                const Integer next = mask_.NextInput(k + 1);
                SetSel(next, next);
                return true;
            }
        }
        return false;
    }
    String text = RawText();
    // Brings a short text up to the mask's full length, so that index i exists.
    if (static_cast<Integer>(text.size()) < mask_.Length()) text = mask_.EditTextOf(mask_.TextOf(text));
    text[static_cast<size_t>(i)] = ch;
    SetRawText(text);
    SendMessageW(WindowHandle(), EM_SETMODIFY, TRUE, 0);
    Integer next = mask_.NextInput(i + 1);
    // After the last input position the caret stops right behind it, not behind the closing
    // literals: in (00) it rests at 3, before the ')'.
    if (next >= mask_.Length()) next = i + 1;
    SetSel(next, next);
    return true;
}

// Feeds the characters through InputChar as if typed, dropping refused ones without a beep.
// Pasting "12/34" into an empty 00/00 works: after the 2 the caret is already past the separator,
// so the pasted one is refused and the digits go on.
void TCustomMaskEdit::PasteText(const String& Value) {
    if (ReadOnly()) return;
    for (WideChar c : Value)
        if (c >= L' ') InputChar(c);
}

void TCustomMaskEdit::CheckCursor() {
    if (!IsMasked() || !HandleAllocated()) return;
    Integer start, end;
    GetSel(start, end);
    // A selection is left alone, and so is a caret on closing literals, which have no input
    // position after them.
    if (start == end && start < mask_.Length() && mask_.At(start).Literal) {
        const Integer next = mask_.NextInput(start);
        if (next < mask_.Length()) SetSel(next, next);
    }
}

void TCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (!IsMasked() || Key == 0) return;
    if (Key == VK_ESCAPE) {
        // With nothing changed, Escape stays in Key and is not used up here.
        if (Modified()) {
            Reset();
            Key = 0;
        }
        return;
    }
    if (Key == VK_DELETE && !ReadOnly()) {
        Integer start, end;
        GetSel(start, end);
        if (Shift.Contains(ssShift)) {
            Perform(WM_CUT);
        } else {
            // With no selection, Delete blanks the position at the caret; on a literal this
            // changes nothing. Clearing Key keeps the edit from deleting by itself, which would
            // shift the rest of the text left.
            if (start == end) end = start + 1;
            BlankRange(start, end);
        }
        Key = 0;
    }
}

void TCustomMaskEdit::KeyPress(WideChar& Key) {
    TCustomEdit::KeyPress(Key);
    if (!IsMasked() || Key == 0) return;
    if (Key == VK_BACK) {
        if (!ReadOnly()) {
            Integer start, end;
            GetSel(start, end);
            if (start != end) {
                BlankRange(start, end);
            } else {
                // Steps back over literals: in "12/34" with the caret at 3, Backspace blanks
                // position 1 and leaves "1_/34" with the caret at 1.
                const Integer prior = mask_.PriorInput(start);
                if (prior >= 0) BlankRange(prior, prior + 1);
            }
        }
        Key = 0;
        return;
    }
    // Other control characters (copy, cut, paste, undo) are the window's.
    if (Key < L' ') return;
    if (ReadOnly() || !InputChar(Key)) MessageBeep(0);
    // Cleared whether or not the key was taken, as the edit would otherwise insert it and push the
    // literals along.
    Key = 0;
}

void TCustomMaskEdit::Reset() {
    if (!IsMasked()) return;
    // savedText_ is empty until the control has been entered with a mask; the blank mask is shown
    // then.
    SetRawText(savedText_.empty() ? mask_.EmptyEditText() : savedText_);
    if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETMODIFY, FALSE, 0);
    Perform(CM_TEXTCHANGED);
}

void TCustomMaskEdit::ValidateError() {
    MessageBeep(0);
    throw EDBEditError(kInvalidInput);
}

void TCustomMaskEdit::ValidateEdit() {
    if (!IsMasked()) return;
    const Integer missing = mask_.FirstMissing(EditText());
    if (missing < 0) return;
    if (HandleAllocated()) SetSel(missing, missing);
    // An override of ValidateError that returns lets ValidateEdit return normally, and CMExit then
    // goes on.
    ValidateError();
}

void TCustomMaskEdit::CMEnter(TMessage& Message) {
    // Taken before the inherited handling, so Reset goes back to the text as it stood before that
    // ran.
    if (IsMasked()) savedText_ = EditText();
    TCustomEdit::CMEnter(Message);
    if (IsMasked() && !AutoSelect()) CheckCursor();
}

void TCustomMaskEdit::CMExit(TMessage& Message) {
    // An exception here skips the inherited exit handling. Text that was not modified is not
    // checked, so an empty required field can be passed through.
    if (IsMasked() && Modified()) ValidateEdit();
    TCustomEdit::CMExit(Message);
}

// With a mask and a window, the text messages carry the value while the window holds the edit
// text. Messages not handled here go to the inherited Dispatch.
void TCustomMaskEdit::Dispatch(TMessage& Message) {
    if (IsMasked() && HandleAllocated()) {
        switch (Message.Msg) {
        case WM_GETTEXT: {
            const String text = mask_.TextOf(RawText());
            const auto capacity = static_cast<size_t>(Message.WParam);
            auto* buffer = reinterpret_cast<wchar_t*>(Message.LParam);
            if (capacity == 0 || !buffer) {
                Message.Result = 0;
                return;
            }
            // The capacity includes the null: a buffer of 4 gets three characters of "1234".
            const size_t n = std::min(capacity - 1, text.size());
            std::copy_n(text.data(), n, buffer);
            buffer[n] = 0;
            Message.Result = static_cast<LRESULT>(n);
            return;
        }
        // Must agree with WM_GETTEXT: under 00/00;0 the shown "12/34" has length 4.
        case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(mask_.TextOf(RawText()).size()); return;
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<const wchar_t*>(Message.LParam);
            SetRawText(mask_.EditTextOf(text ? text : L""));
            Message.Result = TRUE;
            return;
        }
        case WM_PASTE: PasteText(ClipboardText()); return;
        case WM_CUT:
            if (!ReadOnly()) {
                // Copy comes first, because BlankRange removes the selection.
                Perform(WM_COPY);
                Integer start, end;
                GetSel(start, end);
                BlankRange(start, end);
            }
            return;
        case WM_CLEAR:
            if (!ReadOnly()) {
                Integer start, end;
                GetSel(start, end);
                BlankRange(start, end);
            }
            return;
        case WM_LBUTTONUP:
            // The edit handles the click first; only then can the caret be moved off a literal.
            TCustomEdit::Dispatch(Message);
            CheckCursor();
            return;
        default: break;
        }
    }
    TCustomEdit::Dispatch(Message);
}
