// The in-place editor and the grid's side of editing: when the editor opens,
// how its text is loaded and committed.
#include "grid/inplace_edit.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/forms.h"

// The window takes the system focus and the keys while the form is told that the grid is focused.
// Text comes in through LoadCellText and leaves through CellText, and the grid decides when either
// happens.
QV_DEFINE_CLASS(TInplaceEdit) {}

TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
    SetParentCtl3D(false);
    SetCtl3D(false);
    SetTabStop(false);
    SetBorderStyle(bsNone);
    SetDoubleBuffered(false);
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
    TCustomMaskEdit::CreateParams(Params);
    // Multi-line without horizontal scrolling: the text wraps inside the cell.
    Params.Style = (Params.Style | ES_MULTILINE) & ~static_cast<DWORD>(ES_AUTOHSCROLL);
}

void TInplaceEdit::SetTextMargins() {
    if (!HandleAllocated()) return;
    // The margins are 2 pixels at the left, top and right, and none at the bottom: a 100 by 20
    // window gives (2, 2)-(98, 20). EM_SETRECTNP works on multi-line edits, which ES_MULTILINE in
    // CreateParams makes this one, and it doesn't redraw.
    RECT r{2, 2, Width() - 2, Height()};
    SendMessageW(WindowHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
    SendMessageW(WindowHandle(), EM_SCROLLCARET, 0, 0);
}

// cell_ is a copy, so key and paste handling keep to the style the cell had when it was loaded.
// The new mask goes in before the text, which is then formatted by it.
void TInplaceEdit::LoadCellText() {
    SetEditMask(String());
    SetText(String());
    const TPoint at = grid_->CurrentCell();
    cell_ = grid_->CellAt(at.X, at.Y);
    String text;
    if (cell_.ShowForeText) {
        String mask;
        switch (cell_.DataStyle) {
        case dsText: grid_->ReadEditMask(at.X, at.Y, mask); break;
        // Semicolons split the mask into three fields: the pattern (9 an optional digit, 0 a
        // required one), 1 to keep the literals in Text, and the blank character, here a space.
        case dsDate: mask = L"9999/99/99;1; "; break;
        case dsTime: mask = L"00:00:00;1; "; break;
        default: break;
        }
        SetEditMask(mask);
        grid_->ReadEditText(at.X, at.Y, text);
        if (cell_.DataStyle == dsNumber && cell_.ThousandSep) text = StripThousandSeparators(text);
        SetText(text);
        SetMaxLength(grid_->EditLengthLimit());
    } else {
        grid_->ReadEditText(at.X, at.Y, text);
        SetText(text);
        SetMaxLength(0);
    }
    // Read back from the edit, not taken from the local, so that it holds the text as the mask
    // shaped it.
    loadedText_ = Text();
    SetColor(cell_.Color);
    Font()->SetName(cell_.FontName);
    Font()->SetSize(cell_.FontSize);
    Font()->SetStyle(cell_.FontStyle);
    Font()->SetColor(cell_.FontColor);
}

void TInplaceEdit::MoveTo(const TRect& ARect, bool Redraw) {
    if (ARect.IsEmpty()) {
        HideEditor();
        return;
    }
    HandleNeeded();
    if (!IsWindowVisible(WindowHandle())) Redraw = true;
    SetWindowPos(WindowHandle(), HWND_TOP, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(),
                 SWP_SHOWWINDOW | SWP_NOREDRAW);
    // SetWindowPos went round the control, so its own bounds are refreshed here. SetTextMargins
    // works from Width and Height and must come after.
    UpdateBounds();
    SetVisible(true);
    SetTextMargins();
    if (Redraw) {
        InvalidateRect(WindowHandle(), nullptr, TRUE);
        if (grid_ && grid_->HandleAllocated()) grid_->Invalidate();
    }
    // The window takes the focus directly: the form keeps the grid as its active control.
    if (grid_ && grid_->Focused()) ::SetFocus(WindowHandle());
}

void TInplaceEdit::HideEditor() {
    if (!HandleAllocated() || !IsWindowVisible(WindowHandle())) return;
    const bool hadFocus = Focused();
    const TRect r = BoundsRect();
    SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOSIZE);
    SetVisible(false);
    if (grid_ && grid_->HandleAllocated()) {
        InvalidateRect(grid_->WindowHandle(), r.AsRect(), FALSE);
        // The grid is already its form's active control, so asking the form to
        // focus it changes nothing: the window itself takes the focus back.
        if (hadFocus) ::SetFocus(grid_->WindowHandle());
    }
}

// A mask shows its literals and blanks in an empty cell: the end of the text is
// after the last position filled in.
Integer TInplaceEdit::TextEnd() {
    if (!IsMasked()) return static_cast<Integer>(Text().size());
    const TEditMaskInfo mask(EditMask());
    const String edit = EditText();
    // Taking the shorter length keeps both indexes in range. With the date mask, "2024/0 /  "
    // starts at 10, drops two blanks, the slash and a blank, and stops at 6, after the 0. With
    // nothing filled in, n reaches 0.
    Integer n = std::min(mask.Length(), static_cast<Integer>(edit.size()));
    while (n > 0 && (mask.At(n - 1).Literal || edit[static_cast<size_t>(n - 1)] == mask.Blank())) --n;
    return std::min(mask.NextInput(n), static_cast<Integer>(edit.size()));
}

// Without the test, an untouched date mask would be committed as its slashes and spaces, because
// its literals are kept in Text.
String TInplaceEdit::CellText() { return TextEnd() == 0 && IsMasked() ? String() : Text(); }

void TInplaceEdit::CaretToEnd() {
    SetSelStart(TextEnd());
    SetSelLength(0);
}

void TInplaceEdit::PassToGrid(Word& Key, TShiftState Shift) {
    grid_->KeyDown(Key, Shift);
    Key = 0;
}

void TInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl);
    const Integer start = SelStart();
    const Integer end = start + SelLength();
    const Integer length = static_cast<Integer>(Text().size());
    // In a text of 5 characters, atStart holds for a caret at 0 or the selection 0 to 5, and atEnd
    // for a caret at 5 or that same selection. A partial selection counts for neither, so the
    // arrow stays with the edit.
    const bool atStart = start == 0 && (end == 0 || end == length);
    const bool atEnd = (SelLength() == 0 || start == 0) && end == length;
    switch (Key) {
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) return PassToGrid(Key, Shift);
        break;
    // The loaded text goes back before the grid sees the key, so an edit the grid ends on Escape
    // commits that text.
    case VK_ESCAPE: SetText(loadedText_); return PassToGrid(Key, Shift);
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN: return PassToGrid(Key, Shift);
    case VK_LEFT:
        if (!ctrl && atStart) return PassToGrid(Key, Shift);
        break;
    case VK_RIGHT:
        if (!ctrl && atEnd) return PassToGrid(Key, Shift);
        break;
    case VK_HOME:
        if (!ctrl && atStart) {
            // Already at the edge, Home is handed over as Left and End as Right, so the grid
            // handles them as arrows and not as its own Home and End.
            Key = VK_LEFT;
            return PassToGrid(Key, Shift);
        }
        break;
    case VK_END:
        if (!ctrl && atEnd) {
            Key = VK_RIGHT;
            return PassToGrid(Key, Shift);
        }
        break;
    case VK_INSERT:
        if (Shift.Empty()) return PassToGrid(Key, Shift);
        break;
    case VK_F2:
        if (grid_->OnKeyDown.Assigned()) grid_->OnKeyDown(grid_, Key, Shift);
        if (Key == VK_F2) {
            CaretToEnd();
            Key = 0;
        }
        return;
    default: break;
    }
    if (Key != 0 && grid_->OnKeyDown.Assigned()) grid_->OnKeyDown(grid_, Key, Shift);
    if (Key != 0) TCustomMaskEdit::KeyDown(Key, Shift);
}

void TInplaceEdit::KeyUp(Word& Key, TShiftState Shift) { grid_->KeyUp(Key, Shift); }

void TInplaceEdit::KeyPress(WideChar& Key) {
    grid_->KeyPress(Key);
    if (Key == 0) return;
    if (Key == VK_TAB || Key == VK_ESCAPE) {
        Key = 0;
        return;
    }
    // Enter switches between the whole text selected and the caret at its end. The key is cleared
    // because a multi-line edit would insert a line break.
    if (Key == VK_RETURN) {
        const bool all = SelStart() == 0 && SelLength() == static_cast<Integer>(Text().size());
        if (all)
            CaretToEnd();
        else
            SelectAll();
        Key = 0;
        return;
    }
    switch (cell_.DataStyle) {
    case dsNumber: {
        // Control+C, backspace, Control+V, Control+X and Control+Z are the edit's own.
        if (Key == 3 || Key == VK_BACK || Key == 22 || Key == 24 || Key == 26 || Key < 32) return;
        // Setting the whole text loses the caret, so it is put after the new character: 5 typed at
        // position 2 of 1234 gives 12534 with the caret at 3.
        String text = Text();
        const Integer at = SelStart();
        text.insert(static_cast<size_t>(at), 1, Key);
        SetText(text);
        SetSelStart(at + 1);
        SetSelLength(0);
        Key = 0;
        return;
    }
    case dsFormula: return;
    default: TCustomMaskEdit::KeyPress(Key); return;
    }
}

void TInplaceEdit::ValidateError() {
    // The refused text is reported once: leaving the editor again, as the box's
    // own focus changes make it, checks nothing more.
    SetModified(false);
    ShowInfoBox(LoadResString(SCellEditInvalid));
}

void TInplaceEdit::WndProc(TMessage& Message) {
    if (Message.Msg != WM_SETFOCUS) return TCustomMaskEdit::WndProc(Message);
    // The form is told that the grid holds the focus, never the editor: the grid
    // stays the active control (so it counts as focused) and the form moves the
    // focus nowhere. A form that refuses drops the message.
    if (TCustomForm* form = GetParentForm(this); form && grid_ && !form->SetFocusedControl(grid_)) return;
    // Calling TControl skips the focus handling of the classes between, which would name this
    // editor as the form's focused control.
    TControl::WndProc(Message);
}

void TInplaceEdit::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PASTE:
        // Other styles get the paste by hand: with 12345, two characters selected at position 1
        // and 99 on the clipboard, the text becomes 19945 and the caret stands at 3.
        if (cell_.DataStyle != dsText && Clipboard()->HasFormat(CF_UNICODETEXT)) {
            const String paste = Clipboard()->AsText();
            String text = Text();
            const Integer start = SelStart();
            text.replace(static_cast<size_t>(start), static_cast<size_t>(SelLength()), paste);
            SetText(text);
            SetSelStart(start + static_cast<Integer>(paste.size()));
            SetSelLength(0);
            return;
        }
        break;
    case WM_GETDLGCODE:
        TCustomMaskEdit::Dispatch(Message);
        if (grid_ && grid_->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
        return;
    case WM_LBUTTONDOWN:
        // The grid got the first press, so the system doesn't pair the second, which lands here,
        // into a double click. Clearing clickTime_ keeps one press from being paired twice.
        if (clickTime_ != 0 && static_cast<UINT>(GetMessageTime() - clickTime_) < GetDoubleClickTime()) {
            clickTime_ = 0;
            Message.Msg = WM_LBUTTONDBLCLK;
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (grid_) grid_->DblClick();
        return;
    case WM_MOUSEWHEEL:
        if (grid_) {
            grid_->Perform(Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        break;
    case CM_SHOWINGCHANGED: return;  // the grid alone shows and hides the editor
    default: break;
    }
    TCustomMaskEdit::Dispatch(Message);
}

// --- The grid's side ---------------------------------------------------------------------

TInplaceEdit* TCustomCellGrid::CreateEditor() { return new TInplaceEdit(this); }

// editorActive_ is the standing wish for an editor: OpenEditor sets it and CloseEditor drops it.
// goAlwaysShowEditor lifts the need for focus, not the other conditions.
bool TCustomCellGrid::EditorAllowed() {
    return options_.Contains(goEditing) && !options_.Contains(goRowSelect) && editorActive_ && !Designing() &&
           HandleAllocated() && (options_.Contains(goAlwaysShowEditor) || IsFocusedGrid()) &&
           !CellAt(currentCell_.X, currentCell_.Y).ReadOnly;
}

void TCustomCellGrid::OpenEditor() {
    // A cell left of or above the scrolled area is brought into view first. With the origin at 5,
    // the cell at 3 and a maximum of 8, the origin becomes 3.
    if (currentCell_.X < scrollOrigin_.X || currentCell_.Y < scrollOrigin_.Y) {
        const TPoint max = MaxScrollOrigin(currentCell_);
        SetScrollOrigin(std::min(currentCell_.X, max.X), std::min(currentCell_.Y, max.Y));
    }
    editorActive_ = true;
    PlaceEditor();
}

void TCustomCellGrid::CommitEditText() {
    if (editor_ && editingCell_.X >= 0) WriteEditText(editingCell_.X, editingCell_.Y, editor_->CellText());
}

void TCustomCellGrid::FinishEdit() {
    // A box the check shows takes the focus; the focus leaving must not finish the edit again.
    if (!editor_ || finishingEdit_) return;
    finishingEdit_ = true;
    // The guard clears the flag even when a handler throws; otherwise no later edit could be
    // finished.
    const TScopeExit finished([this] { finishingEdit_ = false; });
    const TPoint cell = editingCell_;
    const String text = editor_->CellText();
    // Cleared before the handlers run: a CommitEditText called from one of them then finds no cell
    // and writes nothing.
    editingCell_ = TPoint(-1, -1);
    if (cell.X >= 0) {
        WriteEditText(cell.X, cell.Y, text);
        if (OnHideEdit.Assigned()) OnHideEdit(this, cell.X, cell.Y, text);
    }
    // The form never tells the editor that it is left (the grid stays focused):
    // the grid does, so the mask checks what was typed.
    editor_->Perform(CM_EXIT);
    editor_->HideEditor();
}

void TCustomCellGrid::CloseEditor() {
    // Dropped before FinishEdit, so a PlaceEditor call from one of its handlers can't show the
    // editor again.
    editorActive_ = false;
    FinishEdit();
}

void TCustomCellGrid::LoadEditor() {
    editingCell_ = currentCell_;
    editor_->LoadCellText();
    if (!editor_->CellText().empty()) editor_->CaretToEnd();
}

void TCustomCellGrid::PlaceEditor() {
    if (!EditorAllowed()) return;
    if (!editor_) {
        editor_ = CreateEditor();
        editor_->SetGrid(this);
        editor_->SetParent(this);
        LoadEditor();
    } else if (editingCell_ != currentCell_) {
        FinishEdit();
        LoadEditor();
    }
    // Finishing and loading run event handlers, which may have closed the editor or made the cell
    // read-only.
    if (!EditorAllowed()) return;
    const TRect& m = CellAt(currentCell_.X, currentCell_.Y).MergeRange;
    const TRect a = CellRect(m.Left, m.Top);
    const TRect b = CellRect(m.Right, m.Bottom);
    editor_->MoveTo(TRect(a.Left + 2, a.Top + 2, b.Right - 2, b.Bottom - 2), true);
}

void TCustomCellGrid::MoveEditorAfterScroll() {
    if (!editor_ || !editor_->Visible()) return;
    const TRect& m = CellAt(currentCell_.X, currentCell_.Y).MergeRange;
    const TRect a = CellRect(m.Left, m.Top);
    const TRect b = CellRect(m.Right, m.Bottom);
    TRect r(a.Left + 2, a.Top + 2, b.Right - 2, b.Bottom - 2);
    // A cell scrolled under the fixed cells keeps its editor, and the keys, out
    // of sight: shown there it would cover them.
    const TGridLayout l = CalcLayout();
    // An 80 by 20 editor goes to (-81, -21)-(-1, -1). Its size is kept because MoveTo would take
    // an empty rectangle as an order to hide.
    if (r.Left < l.Horz.FixedEnd || r.Top < l.Vert.FixedEnd) r = TRect(-r.Width() - 1, -r.Height() - 1, -1, -1);
    editor_->MoveTo(r, true);
}

void TCustomCellGrid::UpdateEditorAfterResize() {
    if (editor_ && editor_->Visible()) PlaceEditor();
}

void TCustomCellGrid::ShowInplaceEditor(bool AShow) {
    if (!AShow) {
        CloseEditor();
        return;
    }
    OpenEditor();
    if (editor_) editor_->CaretToEnd();
}

void TCustomCellGrid::SelectInplaceEditorText() {
    if (editor_ && editor_->HandleAllocated()) editor_->SelectAll();
}

void TCustomCellGrid::OpenEditorWithChar(WideChar ACh) {
    OpenEditor();
    // Posted, not sent: the character arrives once the current message is done and passes through
    // KeyPress like a typed one.
    if (editor_ && editor_->HandleAllocated()) PostMessageW(editor_->WindowHandle(), WM_CHAR, ACh, 0);
}

void TCustomCellGrid::ReadEditText(Integer ACol, Integer ARow, String& Value) {
    const TRect& m = CellAt(ACol, ARow).MergeRange;
    const TCellInfo& cell = CellAt(m.Left, m.Top);
    Value = cell.ShowForeText ? cell.ForeText : cell.BackText;
    if (OnGetEditText.Assigned()) OnGetEditText(this, ACol, ARow, Value);
}

void TCustomCellGrid::WriteEditText(Integer ACol, Integer ARow, const String& Value) {
    const TCellInfo& cell = CellAt(ACol, ARow);
    if (cell.ShowForeText) {
        // An unchanged text skips the setter, while OnSetEditText below is called either way.
        if (Value != cell.ForeText) SetForeText(ACol, ARow, Value);
    } else if (Value != cell.BackText) {
        SetBackText(ACol, ARow, Value);
    }
    if (OnSetEditText.Assigned()) OnSetEditText(this, ACol, ARow, Value);
}

void TCustomCellGrid::ReadEditMask(Integer ACol, Integer ARow, String& Value) {
    Value.clear();
    if (OnGetEditMask.Assigned()) OnGetEditMask(this, ACol, ARow, Value);
}
