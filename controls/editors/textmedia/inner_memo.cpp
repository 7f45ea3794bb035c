// The inner memo: message routing to the memo editor, the native scroll bars
// kept undrawn under the editor's own, and the helper that implements the
// inner-edit interfaces.
#include "controls/editors/textmedia/inner_memo.h"

#include "controls/editcore/inner_control_access.h"
#include "controls/editcore/text_edit.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/gdi_handles.h"

// Hosts a multi-line edit window inside the memo editor and passes keys, clipboard commands and
// text changes between the two. Keys go to the container first, and the window handles only those
// left over. Text flows both ways: WriteValue puts the editor's value into the window, while
// WM_SETTEXT from elsewhere becomes the editor's value; settingText_ marks a transfer under way so
// that it is not reported back. The native scroll bars keep their place in the window but are
// hidden while its frame is painted, and the corner between them is filled separately.
QV_DEFINE_CLASS(TqxCustomInnerMemoHelper) {}

QV_DEFINE_CLASS(TqxCustomInnerMemo) { c.Publish(L"Cursor").Default(crIBeam); }

namespace {

// Deriving from TqxCustomEdit lets these functions name its protected members; the member pointers
// then work on an edit of any class.
struct EditAccess : TqxCustomEdit {
    static bool UserActionOf(TqxCustomEdit* E) { return (E->*&EditAccess::UserAction)(); }
    static void SetUserActionOf(TqxCustomEdit* E, bool Value) { (E->*&EditAccess::SetUserAction)(Value); }
};

template <class F>
void AsUserAction(TqxCustomEdit* AEdit, F&& AAction) {
    // The earlier state is put back, also when the action throws, so a nested call does not end
    // the outer user action.
    const bool prev = EditAccess::UserActionOf(AEdit);
    EditAccess::SetUserActionOf(AEdit, true);
    TScopeExit restore([&] { EditAccess::SetUserActionOf(AEdit, prev); });
    AAction();
}

// A bar's rectangle in the memo's window coordinates; empty when it does not show.
TRect InnerMemoScrollBarRect(TqxCustomInnerMemo* AMemo, LONG AObjectId) {
    if (!AMemo->HandleAllocated() || AMemo->ComponentState().Contains(csDestroying)) return TRect{};
    SCROLLBARINFO info{};
    // GetScrollBarInfo fails unless the structure's size is filled in first.
    info.cbSize = sizeof(info);
    if (!GetScrollBarInfo(AMemo->WindowHandle(), AObjectId, &info)) return TRect{};
    if (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) return TRect{};
    RECT window{};
    GetWindowRect(AMemo->WindowHandle(), &window);
    // The bar comes in screen coordinates. With the window's left edge at 300, a bar starting at
    // 517 starts at 217 here. The origin is the window's corner, not the client area's, to match
    // the window DC used for painting.
    return TRect(info.rcScrollBar.left - window.left, info.rcScrollBar.top - window.top,
                 info.rcScrollBar.right - window.left, info.rcScrollBar.bottom - window.top);
}

void PaintInnerMemoSizeGrip(TqxCustomInnerMemo* AMemo) {
    const TRect r = InnerMemoSizeGripRect(AMemo);
    if (r.IsEmpty()) return;
    TWindowDC dc(AMemo->WindowHandle(), GetWindowDC(AMemo->WindowHandle()));
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(clBtnFace)));
    RECT rect = *r.AsRect();
    FillRect(dc, &rect, brush);
}

}  // namespace

String NormalizeLineBreaks(const String& AText) {
    String result;
    result.reserve(AText.size());
    for (size_t i = 0; i < AText.size(); ++i) {
        // "a LF CR b" becomes "a CR LF CR LF b". In "CR LF CR LF" the first LF is also followed by
        // a CR, but the CR before it shows that it ends a regular pair, so the text stays as it
        // is. A lone CR or LF is copied too.
        if (AText[i] == L'\n' && i + 1 < AText.size() && AText[i + 1] == L'\r' && (i == 0 || AText[i - 1] != L'\r')) {
            result += L"\r\n\r\n";
            // Skips the CR of the pair, which the two line breaks already stand for.
            ++i;
        } else {
            result += AText[i];
        }
    }
    return result;
}

TRect InnerMemoSizeGripRect(TqxCustomInnerMemo* AMemo) {
    if (AMemo->ScrollBars() != ssBoth) return TRect{};
    const TRect h = InnerMemoScrollBarRect(AMemo, OBJID_HSCROLL);
    const TRect v = InnerMemoScrollBarRect(AMemo, OBJID_VSCROLL);
    if (h.IsEmpty() || v.IsEmpty()) return TRect{};
    // Takes the columns of the vertical bar and the rows of the horizontal one: bars at columns
    // 183 to 200 and rows 83 to 100 give a 17 x 17 square.
    return TRect(v.Left, h.Top, v.Right, h.Bottom);
}

// --- TqxCustomInnerMemoHelper ------------------------------------------------

void TqxCustomInnerMemoHelper::WriteValue(const Variant& Value) {
    // Restored, not cleared: the write may come from the memo's own WM_SETTEXT.
    const bool settingText = edit_->settingText_;
    // With no window the text is only set on the control; the flag still keeps WMSetTextMessage
    // from reporting it to the editor as a new value.
    if (!edit_->HandleAllocated()) {
        edit_->settingText_ = true;
        TScopeExit done([&] { edit_->settingText_ = settingText; });
        edit_->SetText(VarToStr(Value));
        return;
    }
    auto* owner = dynamic_cast<TqxCustomEdit*>(edit_->Container());
    // The value comes from the editor, so the window's change notifications must not be raised as
    // an edit by the user.
    if (owner) owner->LockChangeEvents(true);
    edit_->settingText_ = true;
    TScopeExit done([&] {
        edit_->settingText_ = settingText;
        if (owner) {
            // Dropped while the lock still holds, so that a change noted during this write is not
            // left over for when events are allowed again.
            owner->DropPendingEditValueChanged();
            owner->LockChangeEvents(false);
        }
    });
    if (owner && owner->IsInplace() && edit_->WordWrap()) edit_->Lines()->Clear();
    edit_->Lines()->SetText(VarToStr(Value));
}

Integer TqxCustomInnerMemoHelper::GetSelLength() { return edit_->SelLength(); }

Integer TqxCustomInnerMemoHelper::GetSelStart() { return edit_->SelStart(); }

void TqxCustomInnerMemoHelper::SetAlignment(TAlignment Value) { edit_->SetAlignment(Value); }

void TqxCustomInnerMemoHelper::SetSelLength(Integer Value) {
    // Without a window the call is ignored and not remembered for later.
    if (edit_->HandleAllocated()) edit_->SetSelLength(Value);
}

void TqxCustomInnerMemoHelper::SetSelStart(Integer Value) {
    if (edit_->HandleAllocated()) edit_->SetSelStart(Value);
}

TPoint TqxCustomInnerMemoHelper::GetCaretPos() { return edit_->CaretPos(); }

TStrings* TqxCustomInnerMemoHelper::GetLines() { return edit_->Lines(); }

TScrollStyle TqxCustomInnerMemoHelper::GetScrollBars() { return edit_->ScrollBars(); }

bool TqxCustomInnerMemoHelper::GetWantReturns() { return edit_->WantReturns(); }

bool TqxCustomInnerMemoHelper::GetWantTabs() { return edit_->WantTabs(); }

bool TqxCustomInnerMemoHelper::GetWordWrap() { return edit_->WordWrap(); }

void TqxCustomInnerMemoHelper::SetCaretPos(const TPoint& Value) {
    HWND wnd = edit_->Handle();
    const auto start = SendMessageW(wnd, EM_LINEINDEX, Value.Y, 0) + Value.X;
    SendMessageW(wnd, EM_SETSEL, start, start);
}

void TqxCustomInnerMemoHelper::SetScrollBars(TScrollStyle Value) { edit_->SetScrollBars(Value); }

void TqxCustomInnerMemoHelper::SetWantReturns(bool Value) { edit_->SetWantReturns(Value); }

void TqxCustomInnerMemoHelper::SetWantTabs(bool Value) { edit_->SetWantTabs(Value); }

void TqxCustomInnerMemoHelper::SetWordWrap(bool Value) { edit_->SetWordWrap(Value); }

// --- TqxCustomInnerMemo --------------------------------------------------------

TqxCustomInnerMemo::TqxCustomInnerMemo(TComponent* AOwner) : inherited(AOwner) {
    creating_ = true;
    TScopeExit created([&] { creating_ = false; });
    if (!ComponentState().Contains(csDesigning)) SetCursor(crIBeam);
    SetControlStyle(ControlStyle() + csDoubleClicks + csClickEvents);
    SetParentColor(true);
    SetParentFont(true);
    // Until the helper exists, QueryInterface answers from the base class only, also for calls
    // that the property setters above may cause.
    helper_ = std::make_unique<TqxCustomInnerMemoHelper>(this);
    keyConsumed_ = false;
}

// The helper points back to this memo, so it goes before the base destructors take the memo apart.
TqxCustomInnerMemo::~TqxCustomInnerMemo() { helper_.reset(); }

void* TqxCustomInnerMemo::QueryInterface(const std::type_info& iid) {
    if (helper_) {
        // Each interface sits at its own address within the helper. The cast must come before the
        // conversion to void*, as the caller casts back to exactly the interface it asked for.
        if (iid == typeid(IqxInnerMemo)) return static_cast<IqxInnerMemo*>(helper_.get());
        if (iid == typeid(IqxInnerTextEdit)) return static_cast<IqxInnerTextEdit*>(helper_.get());
        if (iid == typeid(IqxCustomInnerEdit)) return static_cast<IqxCustomInnerEdit*>(helper_.get());
        if (iid == typeid(IqxContainerInnerControl)) return static_cast<IqxContainerInnerControl*>(helper_.get());
    }
    return TCustomMemo::QueryInterface(iid);
}

// --- Window creation ---------------------------------------------------------------

void TqxCustomInnerMemo::CreateParams(TCreateParams& Params) {
    TCustomMemo::CreateParams(Params);
    // Cleared after the base call, which could otherwise set the frame styles again.
    Params.Style &= ~static_cast<DWORD>(WS_BORDER | WS_DLGFRAME | WS_THICKFRAME);
    Params.ExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    // Only a wrapping memo repaints wholly when its width changes.
    Params.WindowClass.style &= ~static_cast<UINT>(CS_VREDRAW);
    // A memo with a horizontal scroll bar counts as not wrapping here, even with WordWrap on.
    if (!WordWrap() || ScrollBars() == ssHorizontal || ScrollBars() == ssBoth)
        Params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW);
}

void TqxCustomInnerMemo::CreateWindowHandle(const TCreateParams& Params) {
    auto* owner = dynamic_cast<TqxCustomEdit*>(Container());
    const bool lock = owner && owner->IsInplace();
    // Held until the function returns, so it also covers the text set at the end: merely opening
    // an in-place editor must not count as starting to edit.
    if (lock) owner->LockEditValueChanging(true);
    TScopeExit unlock([&] {
        if (lock) owner->LockEditValueChanging(false);
    });
    // The text goes in through Lines once, which makes a lone CR or LF a line break the
    // window knows; a text that changed so becomes the editor's value.
    const String text = text_;
    // A copy with an empty caption, so that the window does not receive the text a first time on
    // creation.
    TCreateParams params = Params;
    params.Caption = L"";
    TCustomMemo::CreateWindowHandle(params);
    Lines()->SetText(text);
}

void TqxCustomInnerMemo::CreateWnd() {
    if (TqxContainer* container = Container()) container->ResetInnerControlRegion();
    TCustomMemo::CreateWnd();
    // Needs the window, so it follows the base call.
    UpdateContainerScrollBars();
}

void TqxCustomInnerMemo::UpdateContainerScrollBars() {
    if (TqxContainer* container = Container()) container->UpdateInnerScrollBars(false);
}

// --- Keys ------------------------------------------------------------------------------

void TqxCustomInnerMemo::KeyDown(Word& Key, TShiftState Shift) {
    keyConsumed_ = false;
    if (TqxContainer* container = Container()) TqxHostAccess::CallKeyDown(container, Key, Shift);
    // A container that handles the key sets it to 0. The base class then never sees it, and
    // WMKeyDownMessage learns of it through the flag.
    if (Key == 0)
        keyConsumed_ = true;
    else
        TCustomMemo::KeyDown(Key, Shift);
}

void TqxCustomInnerMemo::KeyPress(WideChar& Key) {
    keyConsumed_ = false;
    // Cleared before the container is called, so neither it nor the memo acts on a tab the memo
    // does not want, and the key counts as consumed.
    if (Key == VK_TAB && !WantTabs()) Key = 0;
    if (TqxContainer* container = Container()) TqxHostAccess::CallKeyPress(container, Key);
    if (Key == 0)
        keyConsumed_ = true;
    else
        TCustomMemo::KeyPress(Key);
}

void TqxCustomInnerMemo::KeyUp(Word& Key, TShiftState Shift) {
    keyConsumed_ = false;
    if (Key == VK_TAB && !WantTabs()) Key = 0;
    if (TqxContainer* container = Container()) TqxHostAccess::CallKeyUp(container, Key, Shift);
    if (Key == 0)
        keyConsumed_ = true;
    else
        TCustomMemo::KeyUp(Key, Shift);
}

// --- Messages ----------------------------------------------------------------------------

void TqxCustomInnerMemo::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_KEYDOWN: WMKeyDownMessage(Message); return;
    case WM_GETDLGCODE: WMGetDlgCode(Message); return;
    case CN_KEYDOWN: {
        // The flag lives only while this message is handled. WM_GETDLGCODE arriving in that time
        // then no longer claims all keys, which lets Esc through to the dialog.
        escapeKeyDown_ = Message.WParam == VK_ESCAPE;
        TScopeExit clear([&] { escapeKeyDown_ = false; });
        TCustomMemo::Dispatch(Message);
        return;
    }
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: WMClipboardCommand(Message); return;
    case WM_SETTEXT: WMSetTextMessage(Message); return;
    case EM_REPLACESEL: WMReplaceSel(Message); return;
    case WM_NCPAINT: WMNCPaint(Message); return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: WMFocus(Message); return;
    case WM_WINDOWPOSCHANGED:
        UpdateContainerScrollBars();
        TCustomMemo::Dispatch(Message);
        return;
    case WM_WINDOWPOSCHANGING:
        TCustomMemo::Dispatch(Message);
        UpdateContainerScrollBars();
        return;
    // The edit control can choose new margins for a new font, so an in-place memo sets both to 0
    // after the base has handled the message.
    case WM_SETFONT:
        TCustomMemo::Dispatch(Message);
        if (TqxContainer* container = Container(); container && container->IsInplace() && HandleAllocated())
            SendMessageW(WindowHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
        return;
    default: break;
    }
    TCustomMemo::Dispatch(Message);
}

void TqxCustomInnerMemo::WMKeyDownMessage(TMessage& Message) {
    auto* owner = dynamic_cast<TqxCustomEdit*>(Container());
    const auto key = static_cast<Word>(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(static_cast<Integer>(Message.LParam));
    // Selection and text are recorded first, because comparing them afterwards is the only sign of
    // whether the key had an effect in the window.
    const Integer selStart = HandleAllocated() ? SelStart() : 0;
    const Integer selLength = HandleAllocated() ? SelLength() : 0;
    const String text = Text();
    keyConsumed_ = false;
    TCustomMemo::Dispatch(Message);
    if (!owner) return;
    owner->PostUpdateInnerScrollBars();
    // A window that is gone after the key counts as a change, which also avoids asking it for its
    // selection.
    const bool changed = !HandleAllocated() || SelStart() != selStart || SelLength() != selLength || Text() != text;
    // A key that did nothing, such as Left at the start of the text, is offered to the editor. Up
    // and Down are excepted. What the editor leaves in afterKey goes back into the message.
    if (!keyConsumed_ && !changed && key != 0 && key != VK_UP && key != VK_DOWN) {
        Word afterKey = key;
        owner->DoAfterKeyDown(afterKey, shift);
        Message.WParam = afterKey;
    }
}

void TqxCustomInnerMemo::WMGetDlgCode(TMessage& Message) {
    TCustomMemo::Dispatch(Message);
    // A negative key state means that Ctrl is down. Ctrl+Tab is thus not claimed here, while a
    // plain Tab comes to the memo even without WantTabs and is dropped in KeyPress.
    if (GetKeyState(VK_CONTROL) >= 0) Message.Result |= DLGC_WANTTAB;
    if (escapeKeyDown_) Message.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS);
}

void TqxCustomInnerMemo::WMClipboardCommand(TMessage& Message) {
    auto* owner = dynamic_cast<TqxCustomTextEdit*>(Container());
    // Without a text editor around it the window handles the command itself, except that a
    // read-only memo ignores paste and clear.
    if (!owner) {
        if (Message.Msg == WM_CUT || !ReadOnly()) TCustomMemo::Dispatch(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_CUT:
        AsUserAction(owner, [&] {
            // Cutting from a read-only memo still copies the selection.
            if (ReadOnly())
                owner->CopyToClipboard();
            else
                owner->CutToClipboard();
        });
        break;
    case WM_PASTE:
        if (!ReadOnly()) AsUserAction(owner, [&] { owner->PasteFromClipboard(); });
        break;
    default:
        // While the editor is clearing, WM_CLEAR is its own request and must reach the window.
        // Passing it to ClearSelection again would go round in circles.
        if (auto* hooks = dynamic_cast<IqxInnerMemoOwner*>(owner); hooks && hooks->Clearing())
            TCustomMemo::Dispatch(Message);
        else if (!ReadOnly())
            AsUserAction(owner, [&] { owner->ClearSelection(); });
        break;
    }
}

void TqxCustomInnerMemo::WMSetTextMessage(TMessage& Message) {
    TCustomMemo::Dispatch(Message);
    // The text came from WriteValue or from the change reported below, so the editor knows it
    // already.
    if (settingText_) return;
    auto* owner = dynamic_cast<TqxCustomEdit*>(Container());
    if (!owner) return;
    // Changing the editor's value may write it back to this memo. The flag stops that second
    // WM_SETTEXT here, and WriteValue leaves it set because it restores the state it found.
    settingText_ = true;
    TScopeExit done([&] { settingText_ = false; });
    owner->ChangeEditValue(Variant(String(Message.LParam ? reinterpret_cast<const wchar_t*>(Message.LParam) : L"")));
}

void TqxCustomInnerMemo::WMReplaceSel(TMessage& Message) {
    const LPARAM original = Message.LParam;
    const String text = NormalizeLineBreaks(original ? reinterpret_cast<const wchar_t*>(original) : L"");
    // The message points into the local string, which therefore has to outlive the dispatch. The
    // sender's own pointer is put back afterwards.
    Message.LParam = reinterpret_cast<LPARAM>(text.c_str());
    {
        TScopeExit restore([&] { Message.LParam = original; });
        TCustomMemo::Dispatch(Message);
    }
    if (auto* owner = dynamic_cast<TqxCustomTextEdit*>(Container())) owner->SynchronizeEditValue();
}

void TqxCustomInnerMemo::WMNCPaint(TMessage& Message) {
    if (!OwnScrollBarsSupported() || !HandleAllocated()) {
        TCustomMemo::Dispatch(Message);
        return;
    }
    HWND wnd = WindowHandle();
    const LONG style = GetWindowLongW(wnd, GWL_STYLE);
    // Without the style bits the default painting draws no scroll bars. Changing the style alone
    // does not recalculate the client area, so the strips for the bars remain reserved.
    SetWindowLongW(wnd, GWL_STYLE, style & ~static_cast<LONG>(WS_HSCROLL | WS_VSCROLL));
    {
        TScopeExit restore([&] {
            // The bits are rebuilt from the ScrollBars property and added to the style as it is
            // now, which keeps other style changes made during the painting.
            LONG bars = 0;
            if (ScrollBars() == ssHorizontal || ScrollBars() == ssBoth) bars |= WS_HSCROLL;
            if (ScrollBars() == ssVertical || ScrollBars() == ssBoth) bars |= WS_VSCROLL;
            SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | bars);
        });
        TCustomMemo::Dispatch(Message);
    }
    // Comes after the styles are restored, since the corner is found from two visible bars, and
    // after the default painting, which could cover it.
    PaintInnerMemoSizeGrip(this);
}

void TqxCustomInnerMemo::WMFocus(TMessage& Message) {
    TCustomMemo::Dispatch(Message);
    // Selects before the container is told of the focus, so it finds the selection already made.
    // Losing the focus leaves the selection alone.
    if (Message.Msg == WM_SETFOCUS && AutoSelect() && HandleAllocated()) SelectAll();
    NotifyContainerOfFocus(Message);
}
