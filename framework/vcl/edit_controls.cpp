// Single-line and multi-line edits.
#include "framework/vcl/edit_controls.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/native_control.h"

// Passed to StoredBy for TEdit's Text property, so that it answers false for an empty text.
bool TextStored(TControl* control) { return !control->Text().empty(); }

QV_DEFINE_CLASS(TCustomEdit) {}

// Property binds a name to TEdit's own accessors, while Publish takes a name without any. The
// defaults for TabStop and ParentColor repeat what the TCustomEdit constructor sets, so change
// them together.
QV_DEFINE_CLASS(TEdit) {
    c.Publish(L"Anchors");
    c.Property(L"AutoSelect", &TEdit::AutoSelect, &TEdit::SetAutoSelect).Default(true);
    c.Property(L"AutoSize", &TEdit::AutoSize, &TEdit::SetAutoSize).Default(true);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderStyle", &TEdit::BorderStyle, &TEdit::SetBorderStyle).Default(bsSingle);
    c.Property(L"CharCase", &TEdit::CharCase, &TEdit::SetCharCase).Default(ecNormal);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish(L"Font");
    c.Property(L"HideSelection", &TEdit::HideSelection, &TEdit::SetHideSelection).Default(true);
    c.Publish({L"ImeMode", L"ImeName"});
    c.Property(L"MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
    c.Property(L"OEMConvert", &TEdit::OEMConvert, &TEdit::SetOEMConvert).Default(false);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint"});
    c.Property(L"PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(WideChar(0));
    c.Publish(L"PopupMenu");
    c.Property(L"ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
    c.Publish({L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Text", &TEdit::Text, &TEdit::SetText).StoredBy<TControl>(&TextStored);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TEdit::OnChange, &TEdit::OnChange);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TMemoStrings) {}

QV_DEFINE_CLASS(TCustomMemo) {}

// Text is not listed here: the memo's content is published through Lines. AutoSize, AutoSelect,
// CharCase, PasswordChar and OEMConvert are left out as well.
QV_DEFINE_CLASS(TMemo) {
    c.Publish(L"Align");
    c.Property(L"Alignment", &TMemo::Alignment, &TMemo::SetAlignment).Default(taLeftJustify);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"BorderStyle", &TMemo::BorderStyle, &TMemo::SetBorderStyle).Default(bsSingle);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish(L"Font");
    c.Property(L"HideSelection", &TMemo::HideSelection, &TMemo::SetHideSelection).Default(true);
    c.Publish({L"ImeMode", L"ImeName"});
    c.Property(L"Lines", &TMemo::Lines, &TMemo::SetLines);
    c.Property(L"MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength).Default(0);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
    c.Property(L"ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone);
    c.Publish({L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Property(L"WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true);
    c.Property(L"WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false);
    c.Property(L"WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
    c.Property(L"OnChange", &TMemo::OnChange, &TMemo::OnChange);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

// --- TCustomEdit -------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
    // csFixedHeight suits a single line, whose height comes from the font; TCustomMemo takes it
    // out again.
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight};
    SetBounds(0, 0, 121, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

// Asks the window's actual style, so the answer is false while there is no window, even for a
// memo. Callers that care must test HandleAllocated themselves, as CMTextChanged does.
bool TCustomEdit::IsMultiLine() {
    return HandleAllocated() && (GetWindowLongW(WindowHandle(), GWL_STYLE) & ES_MULTILINE);
}

// These styles are read when the window is made. That is why the setters for password, border,
// selection hiding, OEM conversion and case rebuild an existing window, while SetReadOnly can use
// a message.
void TCustomEdit::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"EDIT");
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (readOnly_) Params.Style |= ES_READONLY;
    if (passwordChar_) Params.Style |= ES_PASSWORD;
    if (!hideSelection_) Params.Style |= ES_NOHIDESEL;
    if (oemConvert_) Params.Style |= ES_OEMCONVERT;
    if (charCase_ == ecUpperCase) Params.Style |= ES_UPPERCASE;
    if (charCase_ == ecLowerCase) Params.Style |= ES_LOWERCASE;
    AddBorderStyle(Params, borderStyle_);
}

// The base puts the window up first, then the settings that have no creation style are sent to it.
// A maxLength_ of 0 selects the platform's own maximum.
void TCustomEdit::CreateWnd() {
    creating_ = true;
    {
        // Change is held back while creating_ is set; the scope exit clears it even when creation
        // throws, or later edits would go unreported.
        TScopeExit restore([&] { creating_ = false; });
        TWinControl::CreateWnd();
    }
    HWND wnd = WindowHandle();
    SendMessageW(wnd, EM_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    if (passwordChar_) SendMessageW(wnd, EM_SETPASSWORDCHAR, passwordChar_, 0);
    // Gives the new window the flag that DestroyWnd saved from the previous one.
    SendMessageW(wnd, EM_SETMODIFY, modified_, 0);
    AdjustHeight();
}

void TCustomEdit::DestroyWnd() {
    // The flag lives in the window while there is one, so it has to be fetched before the base
    // destroys it.
    modified_ = SendMessageW(WindowHandle(), EM_GETMODIFY, 0, 0) != 0;
    TWinControl::DestroyWnd();
}

// Fits the height of a single-line edit to its font. It needs a window, so CreateWnd calls it
// again for settings made earlier.
void TCustomEdit::AdjustHeight() {
    if (!autoSize_ || !HandleAllocated() || (GetWindowLongW(WindowHandle(), GWL_STYLE) & ES_MULTILINE)) return;
    TEXTMETRICW metrics{};
    {
        // The inner scope ends the font selection first and the DC after it, both before SetHeight
        // resizes the window.
        const TOwnedDC dc = MeasuringDC();
        TDCSelection font(dc, Font()->Handle());
        GetTextMetricsW(dc, &metrics);
    }
    // Room for border and margins. A font 13 pixels high with a single 3D border gives 13 + 8 =
    // 21, the height the constructor starts with.
    const Integer extra = borderStyle_ == bsSingle ? (Ctl3D() ? 8 : 6) : 2;
    SetHeight(metrics.tmHeight + extra);
}

void TCustomEdit::SetAutoSize(bool Value) {
    if (autoSize_ == Value) return;
    autoSize_ = Value;
    // Switching it off leaves the present height as it is.
    if (Value) AdjustHeight();
}

Integer TCustomEdit::SelStart() {
    DWORD start = 0, end = 0;
    // The positions come back through the pointers, as the message's return value has just 16 bits
    // for each end.
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<Integer>(start);
}

// Both ends get the same position, so any selection is dropped. To select a range, set SelStart
// first and SelLength after it.
void TCustomEdit::SetSelStart(Integer Value) { SendMessageW(Handle(), EM_SETSEL, Value, Value); }

Integer TCustomEdit::SelLength() {
    DWORD start = 0, end = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<Integer>(end - start);
}

// Keeps the start and moves the end: a start of 3 and a Value of 4 select from 3 to 7.
void TCustomEdit::SetSelLength(Integer Value) {
    DWORD start = 0, end = 0;
    SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SendMessageW(Handle(), EM_SETSEL, start, static_cast<LPARAM>(start) + Value);
    // EM_SETSEL does not bring the caret into view by itself.
    SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
}

String TCustomEdit::SelText() {
    const Integer start = SelStart(), length = SelLength();
    const String text = Text();
    // substr throws when the start lies beyond the text; a length that runs past the end it
    // shortens by itself.
    if (start >= static_cast<Integer>(text.size())) return String();
    return text.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

void TCustomEdit::SetSelText(const String& Value) {
    // TRUE lets the user undo the replacement. With nothing selected the text goes in at the
    // caret, and an empty Value deletes the selection.
    SendMessageW(Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomEdit::SelectAll() {
    // 0 to -1 is the control's form for the whole text.
    if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETSEL, 0, -1);
}

void TCustomEdit::ClearSelection() { SendMessageW(Handle(), WM_CLEAR, 0, 0); }

void TCustomEdit::Clear() { SetText(String()); }

void TCustomEdit::CutToClipboard() { SendMessageW(Handle(), WM_CUT, 0, 0); }

void TCustomEdit::CopyToClipboard() { SendMessageW(Handle(), WM_COPY, 0, 0); }

void TCustomEdit::PasteFromClipboard() { SendMessageW(Handle(), WM_PASTE, 0, 0); }

// The undo buffer belongs to the window, so without one there is nothing to undo.
bool TCustomEdit::CanUndo() { return HandleAllocated() && SendMessageW(WindowHandle(), EM_CANUNDO, 0, 0) != 0; }

void TCustomEdit::Undo() {
    if (HandleAllocated()) SendMessageW(WindowHandle(), WM_UNDO, 0, 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (readOnly_ == Value) return;
    readOnly_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetPasswordChar(WideChar Value) {
    if (passwordChar_ == Value) return;
    passwordChar_ = Value;
    // Both ES_PASSWORD and the character are applied as the window is made, in CreateParams and
    // CreateWnd.
    RecreateWnd();
}

// A negative length counts as 0, meaning no limit of our own. The limit governs what the user
// enters; text already there is not cut.
void TCustomEdit::SetMaxLength(Integer Value) {
    if (Value < 0) Value = 0;
    if (maxLength_ == Value) return;
    maxLength_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), EM_LIMITTEXT, static_cast<WPARAM>(Value), 0);
}

// With a window, the case style is applied by rebuilding it. Going back to ecNormal does not
// restore letters that were converted before.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
    if (charCase_ == Value) return;
    charCase_ = Value;
    if (HandleAllocated()) {
        RecreateWnd();
    } else if (Value != ecNormal) {
        // Without a window to convert the text, the stored copy is converted here. It is written
        // straight to text_, not through SetText, so this path does not call Change.
        String text = text_;
        for (auto& ch : text) ch = static_cast<wchar_t>(Value == ecUpperCase ? towupper(ch) : towlower(ch));
        text_ = text;
    }
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
    if (hideSelection_ == Value) return;
    hideSelection_ = Value;
    RecreateWnd();
}

void TCustomEdit::SetOEMConvert(bool Value) {
    if (oemConvert_ == Value) return;
    oemConvert_ = Value;
    RecreateWnd();
}

// The window's flag counts while it exists, since typing sets it there; modified_ is then just the
// last value set or saved.
bool TCustomEdit::Modified() {
    if (HandleAllocated()) return SendMessageW(WindowHandle(), EM_GETMODIFY, 0, 0) != 0;
    return modified_;
}

void TCustomEdit::SetModified(bool Value) {
    modified_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), EM_SETMODIFY, Value, 0);
}

void TCustomEdit::Change() {
    if (OnChange.Assigned()) OnChange(this);
}

void TCustomEdit::CMTextChanged(TMessage& Message) {
    // Change is called here for the two cases EN_CHANGE leaves out: no window yet, and a
    // multi-line window, which sends none when its whole text is set. Calling it for single-line
    // windows too would raise OnChange twice.
    TWinControl::CMTextChanged(Message);
    // A single-line window reports a change of its text itself (EN_CHANGE); a text put
    // into the window as it is made is no change, as EN_CHANGE then is none.
    if (!creating_ && (!HandleAllocated() || IsMultiLine())) Change();
}

void TCustomEdit::CMEnter(TMessage& Message) {
    // A negative key state means the left button is down. On entry by mouse the selection is left
    // alone, so the click can place the caret; entry by keyboard selects everything.
    if (autoSelect_ && GetKeyState(VK_LBUTTON) >= 0 && !IsMultiLine()) SelectAll();
    TWinControl::CMEnter(Message);
}

void TCustomEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        // Typing and SetText on a single-line window arrive here. Other notification codes are
        // dropped without reaching the base.
        if (Crack<TWMCommand>(Message).NotifyCode == EN_CHANGE && !creating_) Change();
        return;
    case CM_FONTCHANGED:
        TWinControl::Dispatch(Message);
        // The height follows the new font once the base has dealt with the change.
        AdjustHeight();
        return;
    // A read-only or disabled edit asks for its colours with the static message, an editable one
    // with the edit message; both get the same answer.
    case CN_CTLCOLORSTATIC:
    case CN_CTLCOLOREDIT: {
        auto dc = reinterpret_cast<HDC>(Message.WParam);
        SetTextColor(dc, ColorToRGB(Font()->Color()));
        // The text background must match the brush returned below, or the characters would stand
        // in boxes of another colour. The brush still belongs to Brush().
        SetBkColor(dc, ColorToRGB(Brush()->Color()));
        Message.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
        return;
    }
    default: TWinControl::Dispatch(Message);
    }
}

// --- TMemoStrings ------------------------------------------------------------

std::vector<String> TMemoStrings::Split() const {
    // The memo's text is the sole store of the lines, so they are cut anew on every call and a
    // loop over Get splits the whole text at each step. CR LF, a lone CR and a lone LF all end a
    // line; a break at the very end opens no further one, so "a", CR LF, CR LF, "b", CR LF gives
    // "a", an empty line and "b".
    std::vector<String> lines;
    const String text = memo_->Text();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(L"\r\n", start);
        if (end == String::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        // Steps onto the LF of a pair so that it counts as one break: in "a", CR, LF, "b" end
        // moves from 1 to 2 and the next line starts at 3.
        if (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n') ++end;
        start = end + 1;
    }
    return lines;
}

// Writes the lines back as one text, with breaks between them and none after the last. Put, Insert
// and Delete all split, change the list and come here, so each replaces the memo's entire text.
void TMemoStrings::Join(const std::vector<String>& lines) {
    String text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += L"\r\n";
        text += lines[i];
    }
    memo_->SetText(text);
}

String TMemoStrings::Get(Integer index) const {
    const auto lines = Split();
    // The access below relies on Error not returning.
    if (index < 0 || index >= static_cast<Integer>(lines.size())) Error(L"List index out of bounds", index);
    return lines[static_cast<size_t>(index)];
}

Integer TMemoStrings::GetCount() const { return static_cast<Integer>(Split().size()); }

void TMemoStrings::Put(Integer index, const String& s) {
    auto lines = Split();
    if (index < 0 || index >= static_cast<Integer>(lines.size())) Error(L"List index out of bounds", index);
    lines[static_cast<size_t>(index)] = s;
    Join(lines);
}

void TMemoStrings::Insert(Integer index, const String& s) {
    auto lines = Split();
    // An index equal to the count is allowed and appends, unlike in Put and Delete.
    if (index < 0 || index > static_cast<Integer>(lines.size())) Error(L"List index out of bounds", index);
    lines.insert(lines.begin() + index, s);
    Join(lines);
}

void TMemoStrings::Delete(Integer index) {
    auto lines = Split();
    if (index < 0 || index >= static_cast<Integer>(lines.size())) Error(L"List index out of bounds", index);
    lines.erase(lines.begin() + index);
    Join(lines);
}

void TMemoStrings::Clear() { memo_->SetText(String()); }

String TMemoStrings::GetTextStr() const { return TStrings::GetTextStr(); }

void TMemoStrings::SetTextStr(const String& text) {
    // The window breaks lines only at CR LF: a lone CR or LF becomes one.
    String adjusted;
    // A starting size; each lone CR or LF makes the result one character longer.
    adjusted.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            adjusted += L"\r\n";
            // Without this skip the LF of a CR LF pair would be turned into a second break.
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            adjusted += text[i];
        }
    }
    memo_->SetText(adjusted);
}

// Stops the window painting during a batch of changes. What changed meanwhile was not drawn, so
// the end of the batch needs the Refresh.
void TMemoStrings::SetUpdateState(bool updating) {
    if (!memo_->HandleAllocated()) return;
    SendMessageW(memo_->WindowHandle(), WM_SETREDRAW, !updating, 0);
    if (!updating) memo_->Refresh();
}

// --- TCustomMemo -------------------------------------------------------------

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), lines_(std::make_unique<TMemoStrings>(this)) {
    // A memo's height is the user's to choose, so the fixed height and automatic sizing set up for
    // single-line edits are both undone.
    controlStyle_ -= csFixedHeight;
    SetBounds(0, 0, 185, 89);
    SetAutoSize(false);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= ES_MULTILINE;
    // The base sets ES_AUTOHSCROLL, so this must run after it. A multi-line edit wraps its lines
    // when that style is absent.
    if (wordWrap_) Params.Style &= ~ES_AUTOHSCROLL;
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
    // Left alignment is the absence of both bits, so it has no case.
    if (alignment_ == taCenter) Params.Style |= ES_CENTER;
    if (alignment_ == taRightJustify) Params.Style |= ES_RIGHT;
}

// Alignment, scroll bars and word wrap are set through creation styles, so each of these setters
// rebuilds the window.
void TCustomMemo::SetAlignment(TAlignment Value) {
    if (alignment_ == Value) return;
    alignment_ = Value;
    RecreateWnd();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (scrollBars_ == Value) return;
    scrollBars_ = Value;
    RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (wordWrap_ == Value) return;
    wordWrap_ = Value;
    RecreateWnd();
}

TPoint TCustomMemo::CaretPos() {
    HWND wnd = Handle();
    const Integer start = SelStart();
    const auto line = static_cast<Integer>(SendMessageW(wnd, EM_LINEFROMCHAR, start, 0));
    const auto lineStart = static_cast<Integer>(SendMessageW(wnd, EM_LINEINDEX, line, 0));
    return Point(start - lineStart, line);
}

void TCustomMemo::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // The base answers first, then its result is adjusted. DLGC_WANTTAB decides whether Tab
        // comes to the memo or moves the focus; dropping DLGC_WANTALLKEYS leaves Enter to the
        // dialog's default button.
        TCustomEdit::Dispatch(Message);
        if (wantTabs_)
            Message.Result |= DLGC_WANTTAB;
        else
            Message.Result &= ~DLGC_WANTTAB;
        if (!wantReturns_) Message.Result &= ~DLGC_WANTALLKEYS;
        return;
    case WM_CHAR: {
        // Keys the memo does not want do not reach the window as characters.
        const Word ch = Crack<TWMKey>(Message).CharCode;
        // WM_CHAR carries characters, not key codes, but for Enter (13) and Tab (9) the two values
        // are the same.
        if ((ch == VK_RETURN && !wantReturns_) || (ch == VK_TAB && !wantTabs_)) return;
        break;
    }
    default: break;
    }
    TCustomEdit::Dispatch(Message);
}
