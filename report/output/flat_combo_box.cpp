// The flat combo box: a native drop-down combo box whose frame and button are
// painted over flat, and whose list is sized, edged and kept from scrolling
// when all its items fit.
#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/messages.h"
#include "framework/vcl/screen.h"
#include "report/output/flat_controls.h"

QV_DEFINE_CLASS(TrpCustomComboBox) {}

// Properties go from here to report files by name. A declared default has to equal what a new
// control holds, as ListWidth 0 and ReadOnly false equal the field initialisers: the serializer
// normally leaves out a property at its default, so reading back relies on the constructor giving
// that value.
QV_DEFINE_CLASS(TrpComboBox) {
    using T = TrpComboBox;
    c.Publish({L"Color", L"DragMode", L"DragCursor"});
    c.Property(L"DropDownCount", &T::DropDownCount, &T::SetDropDownCount).Default(8);
    c.Publish({L"Enabled", L"Font"});
    // No default is declared: UpdateItemHeight takes the height from the font's metrics, so no
    // fixed number stands for an untouched control.
    c.Property(L"ItemHeight", &T::ItemHeight, &T::SetItemHeight);
    c.Property(L"Items", &T::Items, &T::SetItems);
    c.Property(L"MaxLength", &T::MaxLength, &T::SetMaxLength).Default(0);
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"Sorted", &T::Sorted, &T::SetSorted).Default(false);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Text", &T::Text, &T::SetText);
    c.Publish(L"Visible");
    c.Property(L"ItemIndex", &T::ItemIndex, &T::SetItemIndex).Default(-1);
    c.Publish({L"Anchors", L"BiDiMode", L"Constraints", L"DragKind", L"ParentBiDiMode"});
    c.Property(L"ListWidth", &T::ListWidth, &T::SetListWidth).Default(0);
    c.Property(L"ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
    c.Property(L"OnChange", &T::OnChange, &T::OnChange);
    c.Publish({L"OnClick", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnDrawItem", &T::OnDrawItem, &T::OnDrawItem);
    c.Property(L"OnDropDown", &T::OnDropDown, &T::OnDropDown);
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnStartDrag"});
}

// The control's procedure in front of the list's, through the common controls'
// subclass chain, which lets go of it in any order.
class TrpCustomComboBox::TListHook {
public:
    TListHook(HWND list, TrpCustomComboBox* owner) : list_(list), owner_(owner) {
        // The object's own address is the reference data handed back to Proc, so a hook must stay
        // where it was built; hence the deleted copies below. Proc and the id 0 together identify
        // the entry to remove.
        SetWindowSubclass(list_, &Proc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    ~TListHook() {
        // The list window may already be gone when the hook dies; then there is nothing left to
        // unhook.
        if (IsWindow(list_)) RemoveWindowSubclass(list_, &Proc, 0);
    }
    TListHook(const TListHook&) = delete;
    TListHook& operator=(const TListHook&) = delete;
    LRESULT CallPrevious(const TMessage& Message) const {
        return DefSubclassProc(list_, Message.Msg, Message.WParam, Message.LParam);
    }

private:
    static LRESULT CALLBACK Proc(HWND, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
        auto* hook = reinterpret_cast<TListHook*>(data);
        TMessage message{msg, wParam, lParam, 0};
        // An exception must not unwind through the system's window procedure call. It is reported
        // here, and the message returns the result set so far, 0 at first.
        try {
            hook->owner_->ListWndProc(message);
        } catch (...) {
            HandleCallbackException();
        }
        return message.Result;
    }

    HWND list_;
    TrpCustomComboBox* owner_;
};

TrpCustomComboBox::TrpCustomComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
    SetStyle(csOwnerDrawFixed);
    SetWidth(100);
    UpdateItemHeight();
}

// The hook goes first, while the members ListWndProc reads still exist; messages the list gets
// later bypass this object.
TrpCustomComboBox::~TrpCustomComboBox() { listHook_.reset(); }

// Measured on a screen DC, so it works before the control has a window, as in the constructor. The
// font is deselected before the DC is released, since locals are destroyed in reverse order.
void TrpCustomComboBox::UpdateItemHeight() {
    TWindowDC screen(nullptr);
    TDCSelection font(screen, Font()->Handle());
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SetItemHeight(metrics.tmHeight);
}

void TrpCustomComboBox::SetReadOnly(bool Value) {
    readOnly_ = Value;
    // Without an edit window the value is only stored; CreateWnd calls this again to apply it to
    // the new one.
    if (edit_) SendMessageW(edit_, EM_SETREADONLY, Value, 0);
}

Integer TrpCustomComboBox::DropDownHeight() {
    // With 12 items, DropDownCount 8 and item height 13 the list is 8 * 13 + 4 = 108 high. An
    // empty list still gets one row: 17.
    const Integer count = std::min(Items()->Count(), DropDownCount());
    return count > 0 ? ItemHeight() * count + 4 : ItemHeight() + 4;
}

void TrpCustomComboBox::CreateParams(TCreateParams& Params) {
    TCustomComboBox::CreateParams(Params);
    // An edit part over owner-drawn items; the system places the list by the
    // height the window has when dropped.
    Params.Style = (Params.Style & ~(CBS_DROPDOWNLIST | CBS_SIMPLE)) | CBS_DROPDOWN;
    Params.Height = Height() + DropDownHeight();
}

void TrpCustomComboBox::CreateWnd() {
    TCustomComboBox::CreateWnd();
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // On failure both handles stay null and the list is not hooked, so the list keeps its native
    // size and edge.
    if (!GetComboBoxInfo(WindowHandle(), &info)) return;
    edit_ = info.hwndItem;
    list_ = info.hwndList;
    SetReadOnly(readOnly_);
    if (!list_) return;
    SetWindowLongPtrW(list_, GWL_STYLE, GetWindowLongPtrW(list_, GWL_STYLE) & ~WS_BORDER);
    SetWindowLongPtrW(list_, GWL_EXSTYLE, GetWindowLongPtrW(list_, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    // Changed frame styles take effect only once the frame is recalculated, which SWP_FRAMECHANGED
    // forces without moving or sizing the list.
    SetWindowPos(list_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    listHook_ = std::make_unique<TListHook>(list_, this);
    PlaceEdit();
}

void TrpCustomComboBox::DestroyWnd() {
    // Unhooked while the list still exists. The handles are then cleared so that PlaceEdit,
    // SetReadOnly and Hot don't use windows about to be destroyed.
    listHook_.reset();
    edit_ = list_ = nullptr;
    TCustomComboBox::DestroyWnd();
}

void TrpCustomComboBox::ListWndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
        if (!(pos->flags & SWP_NOSIZE)) {
            pos->cx = listWidth_ > 0 ? listWidth_ : Width() - 1;
            pos->cy = DropDownHeight();
            const TPoint origin = ClientOrigin();
            // Upward when the system already put the list above the control or when its bottom
            // would pass the screen's. With origin 700, height 108 and a screen 768 high, y = 721
            // would end at 829, so y becomes 700 - 108 - 2 = 590.
            listOpenedUpward_ = pos->y < origin.Y || pos->y + pos->cy > GetSystemMetrics(SM_CYSCREEN);
            if (listOpenedUpward_) pos->y = origin.Y - pos->cy - 2;
        }
        break;
    }
    case WM_NCPAINT: {
        // The native frame is painted first, or it would cover the raised edge drawn after it.
        Message.Result = listHook_->CallPrevious(Message);
        TWindowDC dc(list_, GetWindowDC(list_));
        RECT rect;
        GetWindowRect(list_, &rect);
        OffsetRect(&rect, -rect.left, -rect.top);
        DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT);
        return;
    }
    case LB_SETTOPINDEX:
        // Answered without passing it on, so a list whose items all fit keeps its first item on
        // top.
        if (Items()->Count() <= DropDownCount()) {
            Message.Result = 0;
            return;
        }
        break;
    default: break;
    }
    Message.Result = listHook_->CallPrevious(Message);
}

void TrpCustomComboBox::PlaceEdit() {
    if (!edit_) return;
    // For width 100 and EditOffset 0 the edit part covers columns 3 to 84. PaintFlat's inner ring
    // takes column 85, its outer frame 86, and the button starts at 87.
    SetWindowPos(edit_, nullptr, EditOffset + 3, 3, Width() - kButtonWidth - EditOffset - 7, Height() - 6,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TrpCustomComboBox::Hot() {
    // The focus of a combo box with an edit part sits in that child window, so it is the edit
    // handle that is compared.
    return ComponentState().Contains(csDesigning) || DroppedDown() || (edit_ && GetFocus() == edit_) || mouseInControl_;
}

void TrpCustomComboBox::PaintPicture(TCanvas* Canvas, const TRect& Rect) {
    if (EditOffset <= 0) return;
    Canvas->Brush()->SetColor(clWindow);
    Canvas->FillRect(Rect);
}

// Paints on a DC of its own, so it can run outside WM_PAINT when only the hot state changes.
// Frame, ring and button are all redrawn each time, which also wipes the edges of the previous
// state.
void TrpCustomComboBox::PaintFlat() {
    if (!HandleAllocated()) return;
    TCanvas* canvas = Canvas();
    TWindowDC dc(WindowHandle());
    TCanvasContextScope scope(*canvas, dc);
    const Integer w = Width(), h = Height();
    const bool enabled = Enabled();
    if (enabled) PaintPicture(canvas, TRect(3, 3, EditOffset + 3, h - 3));
    const bool hot = enabled && Hot();
    const TColor face = clBtnFace;
    const TColor inside = enabled ? clWindow : clBtnFace;
    canvas->Brush()->SetColor(face);
    canvas->FrameRect(TRect(0, 0, w, h));
    canvas->Brush()->SetColor(inside);
    canvas->FrameRect(TRect(1, 1, w - kButtonWidth - 2, h - 1));
    // The ring between that frame and the edit part, where the native button's
    // edge would show.
    canvas->FrameRect(TRect(2, 2, w - kButtonWidth - 3, h - 2));
    RECT whole{0, 0, w, h};
    if (hot) DrawEdge(dc, &whole, BDR_SUNKENOUTER, BF_RECT);

    RECT button{w - kButtonWidth - 2, 2, w - 2, h - 2};
    canvas->Brush()->SetColor(face);
    canvas->FillRect(TRect(button.left, button.top, button.right, button.bottom));
    const bool pressed = hot && DroppedDown();
    if (!hot) {
        canvas->Brush()->SetColor(inside);
        canvas->FrameRect(TRect(button.left, button.top, button.right, button.bottom));
    } else {
        DrawEdge(dc, &button, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    // A black downward triangle of lines 5, 3 and 1 pixels wide.
    const Integer shift = pressed ? 1 : 0;
    // For w = 100 and h = 21, lround(5.5) = 6 gives x = 91 and lround(8.5) = 9 gives y = 10: the
    // rows span columns 91 to 95, 92 to 94 and 93. Pressed, everything moves one pixel right and
    // down.
    const Integer x = static_cast<Integer>(std::lround(kButtonWidth / 2.0)) + w - kButtonWidth - 4 + shift;
    const Integer y = static_cast<Integer>(std::lround((h - 4) / 2.0)) + 1 + shift;
    canvas->Brush()->SetColor(clBlack);
    for (Integer row = 0; row < 3; ++row) canvas->FillRect(TRect(x + row, y + row, x + 5 - row, y + row + 1));
}

void TrpCustomComboBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT:
    case WM_NCPAINT:  // themed combo boxes draw their frame here
        TCustomComboBox::Dispatch(Message);
        PaintFlat();
        return;
    case WM_SETTEXT:
        TCustomComboBox::Dispatch(Message);
        Invalidate();
        return;
    case WM_SIZE:
    case WM_SETFONT:
    case CB_SETITEMHEIGHT:
        // The native control lays its edit part out again; ours goes up to the flat button.
        TCustomComboBox::Dispatch(Message);
        PlaceEdit();
        return;
    case CM_FONTCHANGED:
        TCustomComboBox::Dispatch(Message);
        UpdateItemHeight();
        // Recreating the window runs CreateParams again, which derives the dropped height from the
        // new item height.
        if (HandleAllocated()) RecreateWnd();
        return;
    case CM_ENABLEDCHANGED:
        TCustomComboBox::Dispatch(Message);
        Invalidate();
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TCustomComboBox::Dispatch(Message);
        if (Message.LParam == 0) {
            mouseInControl_ = Message.Msg == CM_MOUSEENTER;
            PaintFlat();
        }
        return;
    case CN_COMMAND: {
        const Word code = Message.WParamHi();
        TCustomComboBox::Dispatch(Message);
        // These notifications mark changes of focus or of the dropped state, both of which Hot
        // reads, so the frame is repainted once the inherited handling is done.
        if (code == CBN_SETFOCUS || code == CBN_KILLFOCUS || code == CBN_CLOSEUP || code == CBN_DROPDOWN) PaintFlat();
        return;
    }
    default: TCustomComboBox::Dispatch(Message);
    }
}
