// List boxes and combo boxes.
#include "framework/vcl/list_controls.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/native_control.h"

QV_DEFINE_CLASS(TListControlItems) {}

QV_DEFINE_CLASS(TCustomListBox) {}

// The defaults given here for ParentColor and TabStop match what the constructor sets; change both
// places together.
QV_DEFINE_CLASS(TListBox) {
    c.Property(L"Style", &TListBox::Style, &TListBox::SetStyle).Default(lbStandard);
    c.Publish({L"Align", L"Anchors", L"BiDiMode"});
    c.Property(L"BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle).Default(bsSingle);
    c.Publish(L"Color");
    c.Property(L"Columns", &TListBox::Columns, &TListBox::SetColumns).Default(0);
    c.Publish({L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect).Default(true);
    c.Publish({L"Font", L"ImeMode", L"ImeName"});
    c.Property(L"IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight).Default(false);
    c.Property(L"ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight).Default(16);
    c.Property(L"Items", &TListBox::Items, &TListBox::SetItems);
    // Comes after Items because SetItemIndex turns an index at or past the count into -1.
    c.Property(L"ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex).Default(-1);
    c.Property(L"MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(false);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnDrawItem", &TListBox::OnDrawItem, &TListBox::OnDrawItem);
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp"});
    c.Property(L"OnMeasureItem", &TListBox::OnMeasureItem, &TListBox::OnMeasureItem);
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TCustomComboBox) {}

QV_DEFINE_CLASS(TComboBox) {
    // The style and the items come before the selection and the text.
    c.Property(L"Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
    c.Publish({L"Anchors", L"BiDiMode", L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode"});
    c.Property(L"DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
    c.Publish({L"Enabled", L"Font", L"ImeMode", L"ImeName"});
    c.Property(L"ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight).Default(16);
    c.Property(L"Items", &TComboBox::Items, &TComboBox::SetItems);
    c.Property(L"ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
    c.Property(L"MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength).Default(0);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Text", &TComboBox::Text, &TComboBox::SetText).StoredBy<TControl>(&TextStored);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TComboBox::OnChange, &TComboBox::OnChange);
    c.Publish(L"OnClick");
    c.Property(L"OnCloseUp", &TComboBox::OnCloseUp, &TComboBox::OnCloseUp);
    c.Publish({L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnDrawItem", &TComboBox::OnDrawItem, &TComboBox::OnDrawItem);
    c.Property(L"OnDropDown", &TComboBox::OnDropDown, &TComboBox::OnDropDown);
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp"});
    c.Property(L"OnMeasureItem", &TComboBox::OnMeasureItem, &TComboBox::OnMeasureItem);
    c.Property(L"OnSelect", &TComboBox::OnSelect, &TComboBox::OnSelect);
    c.Publish(L"OnStartDrag");
}

namespace {

// One set of messages for each kind of window lets both controls share TListControlItems. Put()
// also compares InsertString to tell which kind it serves.
const TListControlItems::TMessages kListBoxMessages{LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT};
const TListControlItems::TMessages kComboBoxMessages{CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT};

// Owner-drawn lists are measured while their window is made, when the parent
// cannot yet find them by identifier; a number of their own lets later
// measuring find them.
LONG_PTR NextControlId() {
    // One counter serves list boxes and combo boxes alike. It is raised before use, so the first
    // number given out is 0x4001.
    static LONG_PTR next = 0x4000;
    return ++next;
}

}  // namespace

// The flags are independent bits, so one item can give several states, such as odSelected together
// with odFocused.
TOwnerDrawState OwnerDrawStateOf(UINT ItemState) {
    TOwnerDrawState state;
    if (ItemState & ODS_SELECTED) state += odSelected;
    if (ItemState & ODS_GRAYED) state += odGrayed;
    if (ItemState & ODS_DISABLED) state += odDisabled;
    if (ItemState & ODS_CHECKED) state += odChecked;
    if (ItemState & ODS_FOCUS) state += odFocused;
    if (ItemState & ODS_DEFAULT) state += odDefault;
    if (ItemState & ODS_HOTLIGHT) state += odHotLight;
    if (ItemState & ODS_INACTIVE) state += odInactive;
    if (ItemState & ODS_NOACCEL) state += odNoAccel;
    if (ItemState & ODS_NOFOCUSRECT) state += odNoFocusRect;
    if (ItemState & ODS_COMBOBOXEDIT) state += odComboBoxEdit;
    return state;
}

// --- TListControlItems -------------------------------------------------------

HWND TListControlItems::Window() const { return control_->HandleAllocated() ? control_->WindowHandle() : nullptr; }

// Accepts 0 to count - 1. InsertObject has its own test because it also takes the count itself,
// meaning the end.
void TListControlItems::Check(Integer index) const {
    if (index < 0 || index >= GetCount()) Error(L"List index out of bounds", index);
}

String TListControlItems::Get(Integer index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].text;
}

// Counts the items kept here, not those in the window, so the answer is the same whether or not a
// window exists.
Integer TListControlItems::GetCount() const { return static_cast<Integer>(items_.size()); }

TObject* TListControlItems::GetObject(Integer index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].object;
}

// The object is kept only in items_; the window is not told of it.
void TListControlItems::PutObject(Integer index, TObject* object) {
    Check(index);
    items_[static_cast<size_t>(index)].object = object;
}

// Replaces by deleting and inserting, as the window has no message that changes an item's text.
// The object is read before Delete() removes its entry, and the text stays at the given index even
// in a sorted list.
void TListControlItems::Put(Integer index, const String& s) {
    Check(index);
    TObject* object = items_[static_cast<size_t>(index)].object;
    HWND wnd = Window();
    // Replacing keeps the selection where it was.
    LRESULT selected =
        wnd ? SendMessageW(wnd, messages_.InsertString == LB_INSERTSTRING ? LB_GETCURSEL : CB_GETCURSEL, 0, 0) : -1;
    Delete(index);
    InsertObject(index, s, object);
    // Deleting the selected item takes the window's selection away, so it is set again once the
    // new text is in. An item that was not selected needs nothing.
    if (wnd && selected == index)
        SendMessageW(wnd, messages_.InsertString == LB_INSERTSTRING ? LB_SETCURSEL : CB_SETCURSEL, index, 0);
}

Integer TListControlItems::Add(const String& s) { return AddObject(s, nullptr); }

Integer TListControlItems::AddObject(const String& s, TObject* object) {
    Integer index = GetCount();
    // A sorted list puts the string behind its equals. With a, b, b, c and a new b, the scan
    // passes the first three and gives index 3.
    if (sorted_) {
        index = 0;
        while (index < GetCount() && CompareStrings(items_[static_cast<size_t>(index)].text, s) <= 0) ++index;
    }
    InsertObject(index, s, object);
    return index;
}

void TListControlItems::Insert(Integer index, const String& s) { InsertObject(index, s, nullptr); }

// An index equal to the count appends. The insert message is the one that does not sort, so the
// window keeps the order of items_, and index n means the same item in both.
void TListControlItems::InsertObject(Integer index, const String& s, TObject* object) {
    if (index < 0 || index > GetCount()) Error(L"List index out of bounds", index);
    items_.insert(items_.begin() + index, Item{s, object});
    if (HWND wnd = Window()) {
        const LRESULT result =
            SendMessageW(wnd, messages_.InsertString, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.c_str()));
        // The window answers with a negative value when it fails. The entry is taken out again so
        // that the two lists keep matching.
        if (result < 0) {
            items_.erase(items_.begin() + index);
            throw EOutOfResources(L"Insufficient space to add the item");
        }
    }
}

void TListControlItems::Delete(Integer index) {
    Check(index);
    items_.erase(items_.begin() + index);
    if (HWND wnd = Window()) SendMessageW(wnd, messages_.DeleteString, static_cast<WPARAM>(index), 0);
}

void TListControlItems::Clear() {
    items_.clear();
    if (HWND wnd = Window()) SendMessageW(wnd, messages_.ResetContent, 0, 0);
}

// Compares one by one, in sorted lists too, and gives the first match or -1.
Integer TListControlItems::IndexOf(const String& s) const {
    for (Integer i = 0; i < GetCount(); ++i)
        if (CompareStrings(items_[static_cast<size_t>(i)].text, s) == 0) return i;
    return -1;
}

void TListControlItems::SetSorted(bool Value) {
    if (sorted_ == Value) return;
    sorted_ = Value;
    // Turning sorting off leaves the items in the order they have.
    if (!Value) return;
    // A stable sort keeps equal strings in their old order, in line with AddObject, which puts
    // later equals behind earlier ones.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
    if (HWND wnd = Window()) {
        // The window cannot reorder its items in place, so it is emptied and filled again from
        // items_.
        SendMessageW(wnd, messages_.ResetContent, 0, 0);
        FillWindow(wnd);
    }
}

// Expects the window's list to be empty, as it is just after creation or after ResetContent; item
// i then lands at index i.
void TListControlItems::FillWindow(HWND Wnd) const {
    for (size_t i = 0; i < items_.size(); ++i)
        SendMessageW(Wnd, messages_.InsertString, i, reinterpret_cast<LPARAM>(items_[i].text.c_str()));
}

void TListControlItems::SetUpdateState(bool updating) {
    HWND wnd = Window();
    if (!wnd) return;
    // While an update runs the window does not redraw. What changed meanwhile was not painted, so
    // the end of the update invalidates the whole window.
    SendMessageW(wnd, WM_SETREDRAW, !updating, 0);
    if (!updating) InvalidateRect(wnd, nullptr, TRUE);
}

// --- TCustomListBox ----------------------------------------------------------

namespace {

// Paints one item of an owner-drawn list window on the control's canvas: the
// selection colours, the item through `draw` (an empty area has no item) and,
// with drawFocus, the focus frame.
void PaintOwnerDrawItem(TControlCanvas& canvas, TWinControl& control, TWMDrawItem& Message, bool drawFocus,
                        const std::function<void(Integer, const TRect&, TOwnerDrawState)>& draw) {
    DRAWITEMSTRUCT* item = Message.DrawItemStruct;
    const TOwnerDrawState state = OwnerDrawStateOf(item->itemState);
    TCanvasContextScope scope(canvas, item->hDC);
    canvas.SetFont(control.Font());
    canvas.SetBrush(control.Brush());
    // The window system sends an item number with all bits set when there is no item, as for an
    // empty list with the focus. As an Integer that is -1, which the tests below rely on.
    const auto index = static_cast<Integer>(item->itemID);
    const TRect rect(item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
    // Comes after the control's own font and brush are set, so that the selection colours replace
    // them for this item.
    if (index >= 0 && state.Contains(odSelected)) {
        canvas.Brush()->SetColor(clHighlight);
        canvas.Font()->SetColor(clHighlightText);
    }
    if (index >= 0)
        draw(index, rect, state);
    else
        canvas.FillRect(rect);
    // Drawn last, since DrawFocusRect inverts the pixels beneath it and later painting would cover
    // the frame.
    if (drawFocus && state.Contains(odFocused)) DrawFocusRect(item->hDC, &item->rcItem);
    Message.Result = TRUE;
}

}  // namespace

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner),
      items_(std::make_unique<TListControlItems>(this, kListBoxMessages)),
      canvas_(std::make_unique<TControlCanvas>()) {
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks};
    canvas_->SetControl(this);
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

// Runs before the members and the TWinControl part are destroyed, so the canvas lets go of its
// handle while its control still exists.
TCustomListBox::~TCustomListBox() { canvas_->FreeHandle(); }

// Turns the fields into window styles. Most of these count only at creation, which is why their
// setters call RecreateWnd().
void TCustomListBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"LISTBOX");
    // LBS_HASSTRINGS makes owner-drawn lists take the text of the insert message as a string.
    // LBS_SORT is left out because items_ does the sorting and the window has to follow its order.
    Params.Style |= LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_HSCROLL | LBS_USETABSTOPS;
    // extendedSelect_ has an effect only together with multiSelect_.
    if (multiSelect_) Params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (!integralHeight_) Params.Style |= LBS_NOINTEGRALHEIGHT;
    if (columns_ > 0) Params.Style |= LBS_MULTICOLUMN;
    // Both styles ask for one height for all items; only lbOwnerDrawVariable has them measured one
    // by one.
    if (style_ == lbOwnerDrawFixed || style_ == lbVirtualOwnerDraw) Params.Style |= LBS_OWNERDRAWFIXED;
    if (style_ == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE;
    AddBorderStyle(Params, borderStyle_);
    // Without these class styles a resize does not repaint the whole window, which keeps flicker
    // down.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Builds the window's state from the fields, which DestroyWnd() filled from the last window or the
// setters filled while there was none. The items go in before the selection and the scroll
// position, since those refer to items by index.
void TCustomListBox::CreateWnd() {
    TWinControl::CreateWnd();
    HWND wnd = WindowHandle();
    SetWindowLongPtrW(wnd, GWLP_ID, NextControlId());
    // A standard list takes its height from the font, and a variable one gets it item by item
    // through CNMeasureItem.
    if (style_ != lbStandard && style_ != lbOwnerDrawVariable) SendMessageW(wnd, LB_SETITEMHEIGHT, 0, itemHeight_);
    // The columns share the control's width, with at least one pixel each: a width of 121 and two
    // columns give 60.
    if (columns_ > 0) SendMessageW(wnd, LB_SETCOLUMNWIDTH, std::max<Integer>(Width() / columns_, 1), 0);
    items_->FillWindow(wnd);
    if (multiSelect_) {
        // selected_ and the list can differ in length when items came or went without a window, so
        // the loop stops at the shorter one.
        for (size_t i = 0; i < selected_.size() && i < static_cast<size_t>(Count()); ++i)
            if (selected_[i]) SendMessageW(wnd, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
        if (itemIndex_ >= 0) SendMessageW(wnd, LB_SETCARETINDEX, itemIndex_, FALSE);
    } else {
        // An index of -1 leaves nothing selected.
        SendMessageW(wnd, LB_SETCURSEL, itemIndex_, 0);
    }
    // Comes after the selection, because selecting an item can scroll the list to show it.
    SendMessageW(wnd, LB_SETTOPINDEX, topIndex_, 0);
    if (scrollWidth_ > 0) SendMessageW(wnd, LB_SETHORIZONTALEXTENT, scrollWidth_, 0);
}

// Negative widths become 0. Without a window the value waits in the field, and CreateWnd() sends
// it when it is above 0.
void TCustomListBox::SetScrollWidth(Integer Value) {
    Value = std::max<Integer>(Value, 0);
    if (scrollWidth_ == Value) return;
    scrollWidth_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), LB_SETHORIZONTALEXTENT, scrollWidth_, 0);
}

// Saves what only the window knows, so all of it is read before TWinControl::DestroyWnd() takes
// the window away. CreateWnd() puts it back.
void TCustomListBox::DestroyWnd() {
    HWND wnd = WindowHandle();
    itemIndex_ = ItemIndex();
    topIndex_ = static_cast<Integer>(SendMessageW(wnd, LB_GETTOPINDEX, 0, 0));
    // Sized to the present count, and all false for a single-selection list, whose choice is in
    // itemIndex_.
    selected_.assign(static_cast<size_t>(Count()), false);
    if (multiSelect_)
        for (Integer i = 0; i < Count(); ++i)
            selected_[static_cast<size_t>(i)] = SendMessageW(wnd, LB_GETSEL, i, 0) > 0;
    TWinControl::DestroyWnd();
}

// With multiple selection this is the item with the caret, which need not be selected. Otherwise
// it is the selected item, or -1 for none.
Integer TCustomListBox::ItemIndex() {
    if (!HandleAllocated()) return itemIndex_;
    if (multiSelect_) return static_cast<Integer>(SendMessageW(WindowHandle(), LB_GETCARETINDEX, 0, 0));
    return static_cast<Integer>(SendMessageW(WindowHandle(), LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(Integer Value) {
    // An index outside the list means no selection and is not an error, unlike in Selected() and
    // SetSelected().
    if (Value < -1 || Value >= Count()) Value = -1;
    if (!HandleAllocated()) {
        itemIndex_ = Value;
        return;
    }
    if (ItemIndex() == Value) return;
    if (multiSelect_) {
        // An index of -1 addresses all items here, so the old selection is cleared and the new
        // item becomes the only one selected.
        SendMessageW(WindowHandle(), LB_SETSEL, FALSE, -1);
        if (Value >= 0) {
            SendMessageW(WindowHandle(), LB_SETSEL, TRUE, Value);
            SendMessageW(WindowHandle(), LB_SETCARETINDEX, Value, FALSE);
        }
    } else {
        SendMessageW(WindowHandle(), LB_SETCURSEL, Value, 0);
    }
}

// A single-selection list gives -1 in both cases: the window answers LB_GETSELCOUNT with an error
// for such lists, and the branch without a window does the same.
Integer TCustomListBox::SelCount() {
    if (!HandleAllocated()) {
        if (!multiSelect_) return -1;
        return static_cast<Integer>(std::count(selected_.begin(), selected_.end(), true));
    }
    return static_cast<Integer>(SendMessageW(WindowHandle(), LB_GETSELCOUNT, 0, 0));
}

bool TCustomListBox::Selected(Integer Index) {
    if (Index < 0 || Index >= Count())
        throw EStringListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    if (!HandleAllocated()) {
        if (!multiSelect_) return Index == itemIndex_;
        // selected_ may be shorter than the list while there is no window; items past its end read
        // as not selected.
        return static_cast<size_t>(Index) < selected_.size() && selected_[static_cast<size_t>(Index)];
    }
    // The answer is positive for a selected item, 0 for others and negative on error, so an error
    // reads as not selected.
    return SendMessageW(WindowHandle(), LB_GETSEL, Index, 0) > 0;
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
    if (Index < 0 || Index >= Count())
        throw EStringListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    // With single selection, switching an item off matters only when it is the selected one; the
    // choice of another item stays.
    if (!multiSelect_) {
        if (Value)
            SetItemIndex(Index);
        else if (ItemIndex() == Index)
            SetItemIndex(-1);
        return;
    }
    if (!HandleAllocated()) {
        // Brought to the present count first, since items may have been added after it was last
        // sized.
        selected_.resize(static_cast<size_t>(Count()), false);
        selected_[static_cast<size_t>(Index)] = Value;
        return;
    }
    // LB_SETSEL takes the state first and the index second, the other way round from LB_GETSEL.
    SendMessageW(WindowHandle(), LB_SETSEL, Value, Index);
}

// The remembered flags are cleared along with the window's, so a list without a window is handled
// by the same branch.
void TCustomListBox::ClearSelection() {
    if (multiSelect_) {
        selected_.assign(selected_.size(), false);
        if (HandleAllocated()) SendMessageW(WindowHandle(), LB_SETSEL, FALSE, -1);
    } else {
        SetItemIndex(-1);
    }
}

void TCustomListBox::SelectAll() {
    if (!multiSelect_) return;
    selected_.assign(static_cast<size_t>(Count()), true);
    // An index of -1 stands for all items.
    if (HandleAllocated()) SendMessageW(WindowHandle(), LB_SETSEL, TRUE, -1);
}

Integer TCustomListBox::TopIndex() {
    if (!HandleAllocated()) return topIndex_;
    return static_cast<Integer>(SendMessageW(WindowHandle(), LB_GETTOPINDEX, 0, 0));
}

// Kept in the field for a window made later; DestroyWnd() overwrites it with the place actually
// scrolled to.
void TCustomListBox::SetTopIndex(Integer Value) {
    topIndex_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), LB_SETTOPINDEX, Value, 0);
}

// A standard list's height comes from the window, which derives it from the font. The other styles
// use the field that CreateWnd() and CNMeasureItem work from.
Integer TCustomListBox::ItemHeight() {
    if (HandleAllocated() && style_ == lbStandard)
        return static_cast<Integer>(SendMessageW(WindowHandle(), LB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TCustomListBox::SetItemHeight(Integer Value) {
    if (Value <= 0 || itemHeight_ == Value) return;
    itemHeight_ = Value;
    // In the variable style each item has a measured height, so the new value is only stored here
    // and becomes the starting height for later measuring.
    if (HandleAllocated() && style_ != lbStandard && style_ != lbOwnerDrawVariable) {
        SendMessageW(WindowHandle(), LB_SETITEMHEIGHT, 0, Value);
        Invalidate();
    }
}

// With Existing, a point that is on no item gives -1. Without it the result is a place to insert
// at, from 0 up to the count.
Integer TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
    const LRESULT hit = SendMessageW(Handle(), LB_ITEMFROMPOINT, 0, MAKELPARAM(Pos.X, Pos.Y));
    // The low word is the nearest item, given even for a point that is on none; the high word
    // tells that the point is outside. The client area is therefore tested separately as well.
    const Integer index = LOWORD(hit);
    const bool outside = HIWORD(hit) != 0;
    const TRect client = ClientRect();
    const bool inClient = Pos.X >= 0 && Pos.Y >= 0 && Pos.X < client.Right && Pos.Y < client.Bottom;
    if (!outside && inClient && index < Count()) return index;
    if (Existing) return -1;
    // Below the last item: the place after it.
    if (Count() > 0 && index == Count() - 1) {
        // If the last of three items ends at 48, a point at Y = 60 that failed the test above
        // gives 3, the place after the last item.
        const TRect r = ItemRect(index);
        if (Pos.Y >= r.Bottom) return Count();
    }
    return index < Count() ? index : Count();
}

// An index equal to the count gives the place where the next item would go. Any other index
// outside the list gives an empty rectangle at 0, 0.
TRect TCustomListBox::ItemRect(Integer Index) {
    RECT r{};
    if (Index >= 0 && Index < Count()) {
        SendMessageW(Handle(), LB_GETITEMRECT, Index, reinterpret_cast<LPARAM>(&r));
    } else if (Index == Count()) {
        // The place after the last item.
        if (Count() > 0) {
            SendMessageW(Handle(), LB_GETITEMRECT, Count() - 1, reinterpret_cast<LPARAM>(&r));
            // The last item's rectangle moved down by its own height: 32 to 48 becomes 48 to 64.
            const LONG h = r.bottom - r.top;
            r.top += h;
            r.bottom += h;
        } else {
            // With no item to measure from, the place is a first row across the client width.
            r = RECT{0, 0, ClientWidth(), ItemHeight()};
        }
    }
    return TRect(r.left, r.top, r.right, r.bottom);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    // The style is part of the window's creation parameters, so the window is made anew;
    // DestroyWnd() and CreateWnd() carry the selection and scroll position over.
    RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool Value) {
    if (multiSelect_ == Value) return;
    multiSelect_ = Value;
    RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool Value) {
    if (extendedSelect_ == Value) return;
    extendedSelect_ = Value;
    RecreateWnd();
}

void TCustomListBox::SetSorted(bool Value) { items_->SetSorted(Value); }

void TCustomListBox::SetIntegralHeight(bool Value) {
    if (integralHeight_ == Value) return;
    integralHeight_ = Value;
    RecreateWnd();
}

void TCustomListBox::SetColumns(Integer Value) {
    if (Value < 0) Value = 0;
    if (columns_ == Value) return;
    // Only the step between 0 and some columns switches LBS_MULTICOLUMN and needs a new window.
    // From 2 to 3 columns a new width is enough, 121 / 3 = 40, and columns_ is not 0 in that
    // branch.
    const bool styleChanges = (columns_ == 0) != (Value == 0);
    columns_ = Value;
    if (styleChanges)
        RecreateWnd();
    else if (HandleAllocated())
        SendMessageW(WindowHandle(), LB_SETCOLUMNWIDTH, std::max<Integer>(Width() / columns_, 1), 0);
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

void TCustomListBox::KeyPress(WideChar& Key) {
    // The handlers see the character first. One they set to 0 is below the space character and
    // ends the search here, as do control characters such as Backspace.
    TWinControl::KeyPress(Key);
    if (!autoComplete_ || Key < L' ' || Count() == 0) return;
    // Characters typed in quick succession search as one prefix.
    const DWORD now = GetTickCount();
    // The prefix starts afresh after a pause of more than 500 ms. The unsigned difference stays
    // right when the tick count wraps round to 0.
    if (now - lastKeyTime_ > 500) filter_.clear();
    lastKeyTime_ = now;
    filter_ += Key;
    // Marks the character as used, so DoKeyPress() returns true and the window does not run its
    // own search. This holds even when no item matches.
    Key = 0;
    // Each search starts at the first item with the whole prefix, ignoring case: b and then e
    // within the time looks for be, not for an item with e.
    for (Integer i = 0; i < Count(); ++i) {
        const String item = items_->Strings(i);
        if (item.size() >= filter_.size() &&
            CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, item.c_str(), static_cast<int>(filter_.size()),
                           filter_.c_str(), static_cast<int>(filter_.size())) == CSTR_EQUAL) {
            // The window sends no notice for a selection made by message, so Click() is called
            // here, and only if the selection moves.
            if (ItemIndex() != i) {
                SetItemIndex(i);
                Click();
            }
            return;
        }
    }
}

void TCustomListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem.Assigned()) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    // Brush and font already have the item's colours from PaintOwnerDrawItem, so the default
    // painting shows the selection as well.
    canvas_->FillRect(Rect);
    if (Index < Count()) canvas_->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
}

// Height comes in with the default, which stands if no handler changes it.
void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
    if (OnMeasureItem.Assigned()) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::CNDrawItem(TWMDrawItem& Message) {
    PaintOwnerDrawItem(
        *canvas_, *this, Message, IsFocusRectDrawn(),
        [this](Integer index, const TRect& rect, TOwnerDrawState state) { DrawItem(index, rect, state); });
}

// The window asks once for a fixed height and for each item in the variable style, starting while
// it is being created, so itemHeight_ is used and the window is not asked. The result is at least
// 1.
void TCustomListBox::CNMeasureItem(TWMMeasureItem& Message) {
    MEASUREITEMSTRUCT* item = Message.MeasureItemStruct;
    Integer height = itemHeight_;
    if (style_ == lbOwnerDrawVariable) MeasureItem(static_cast<Integer>(item->itemID), height);
    item->itemHeight = static_cast<UINT>(std::max<Integer>(height, 1));
    Message.Result = TRUE;
}

// Without a handler the answer is -1, for no match.
Integer TCustomListBox::DoFindData(const String& Data) { return OnDataFind.Assigned() ? OnDataFind(this, Data) : -1; }

// The parent sends the list's own notifications and drawing requests back as CN_ messages, which
// are handled here and go no further. Other messages take the way through TWinControl.
void TCustomListBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        switch (Crack<TWMCommand>(Message).NotifyCode) {
        case LBN_SELCHANGE: Click(); break;
        case LBN_DBLCLK: DblClick(); break;
        default: break;
        }
        return;
    case CN_DRAWITEM: CNDrawItem(Crack<TWMDrawItem>(Message)); return;
    case CN_MEASUREITEM: CNMeasureItem(Crack<TWMMeasureItem>(Message)); return;
    case WM_SIZE:
        // The base class takes in the new size first, as the column width is worked out from
        // Width().
        TWinControl::Dispatch(Message);
        if (columns_ > 0 && HandleAllocated())
            SendMessageW(WindowHandle(), LB_SETCOLUMNWIDTH, std::max<Integer>(Width() / columns_, 1), 0);
        return;
    case WM_CHAR:
        // Typed characters search the items here, not in the window.
        TWinControl::Dispatch(Message);
        return;
    default: TWinControl::Dispatch(Message);
    }
}

// --- TCustomComboBox ---------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner),
      items_(std::make_unique<TListControlItems>(this, kComboBoxMessages)),
      canvas_(std::make_unique<TControlCanvas>()) {
    controlStyle_ = TControlStyle{csSetCaption, csDoubleClicks, csFixedHeight};
    canvas_->SetControl(this);
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
}

TCustomComboBox::~TCustomComboBox() { canvas_->FreeHandle(); }

// Sorting is left to items_ here too, so CBS_SORT is not set. Both owner-drawn styles are
// drop-down lists, which have no edit part.
void TCustomComboBox::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, L"COMBOBOX");
    Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | CBS_NOINTEGRALHEIGHT;
    switch (style_) {
    case csDropDown: Params.Style |= CBS_DROPDOWN; break;
    case csSimple: Params.Style |= CBS_SIMPLE; break;
    case csDropDownList: Params.Style |= CBS_DROPDOWNLIST; break;
    case csOwnerDrawFixed: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
    }
    // The window's height includes the dropped-down list.
    if (style_ != csSimple) Params.Height = Height() + ItemHeight() * dropDownCount_ + 2;
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomComboBox::CreateWnd() {
    // Filling the window can raise edit notifications; while this is set, Dispatch() does not
    // report them as changes. The guard clears it even when creation throws.
    creating_ = true;
    TScopeExit endCreating([&] { creating_ = false; });
    // Copied before the window exists, so that nothing done to text_ during creation alters what
    // is put back below.
    const String text = text_;
    TWinControl::CreateWnd();
    HWND wnd = WindowHandle();
    SetWindowLongPtrW(wnd, GWLP_ID, NextControlId());
    if (OwnerDraw() && style_ != csOwnerDrawVariable) {
        // An index of -1 stands for the field that shows the selection, and 0 for the items of the
        // list; each has its own height.
        SendMessageW(wnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight_);
        SendMessageW(wnd, CB_SETITEMHEIGHT, 0, itemHeight_);
    }
    // A length of 0 removes the limit.
    SendMessageW(wnd, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
    items_->FillWindow(wnd);
    // Selecting an item also sets the text shown. Typed text is restored only when no item is
    // selected and there is an edit part to hold it.
    if (itemIndex_ >= 0)
        SendMessageW(wnd, CB_SETCURSEL, itemIndex_, 0);
    else if (HasEditPart())
        SetWindowTextW(wnd, text.c_str());
    HookEditPart();
}

// The index is read and the edit part released while the window still exists. HookEditPart()
// attaches to the new one in CreateWnd().
void TCustomComboBox::DestroyWnd() {
    itemIndex_ = ItemIndex();
    UnhookEditPart();
    TWinControl::DestroyWnd();
}

bool TCustomComboBox::HasEditPart() {
    // A descendant may give its window an edit part over owner-drawn items.
    if (!HandleAllocated()) return style_ == csDropDown || style_ == csSimple;
    // The low two bits of the style hold the kind: 1 is simple, 2 drop-down and 3 a drop-down
    // list, the one without an edit part.
    return (GetWindowLongPtrW(WindowHandle(), GWL_STYLE) & 3) != CBS_DROPDOWNLIST;
}

void TCustomComboBox::HookEditPart() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    // Without an edit part the item window is missing or the combo box itself, which already
    // receives its own keys, so nothing is hooked.
    if (!GetComboBoxInfo(WindowHandle(), &info) || !info.hwndItem || info.hwndItem == WindowHandle()) return;
    // The edit part gets a plain pointer to this control, so the hook must be gone before the
    // control is. editPart_ is set only if hooking worked.
    if (SetWindowSubclass(info.hwndItem, &EditPartProc, 0, reinterpret_cast<DWORD_PTR>(this)))
        editPart_ = info.hwndItem;
}

void TCustomComboBox::UnhookEditPart() {
    // The edit window may be gone already, in which case only the stored handle is cleared.
    if (editPart_ && IsWindow(editPart_)) RemoveWindowSubclass(editPart_, &EditPartProc, 0);
    editPart_ = nullptr;
}

LRESULT CALLBACK TCustomComboBox::EditPartProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR,
                                               DWORD_PTR Data) {
    // Keys typed in a combo box go to its edit window, not to the control. This passes them
    // through the same DoKey methods as keys of other controls, so form preview and handlers work
    // alike.
    auto* combo = reinterpret_cast<TCustomComboBox*>(Data);
    try {
        TMessage message{Msg, WParam, LParam, 0};
        bool handled = false;
        switch (Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: handled = combo->DoKeyDown(Crack<TWMKey>(message)); break;
        case WM_KEYUP:
        case WM_SYSKEYUP: handled = combo->DoKeyUp(Crack<TWMKey>(message)); break;
        case WM_CHAR: handled = combo->DoKeyPress(Crack<TWMKey>(message)); break;
        case WM_NCDESTROY:
            // A subclass must be removed before its window is gone. Clearing the handle keeps
            // UnhookEditPart() from using it later.
            RemoveWindowSubclass(Wnd, &EditPartProc, 0);
            if (combo->editPart_ == Wnd) combo->editPart_ = nullptr;
            break;
        default: break;
        }
        // A key used up by a handler does not reach the edit window.
        if (handled) return 0;
        // A handler may have replaced the key or character.
        return DefSubclassProc(Wnd, Msg, message.WParam, LParam);
    } catch (...) {
        // An exception must not pass through the window system's code that called this procedure,
        // so it ends here.
        HandleCallbackException();
        return 0;
    }
}

Integer TCustomComboBox::ItemIndex() {
    if (!HandleAllocated()) return itemIndex_;
    return static_cast<Integer>(SendMessageW(WindowHandle(), CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(Integer Value) {
    if (Value < -1 || Value >= items_->Count()) Value = -1;
    if (!HandleAllocated()) {
        itemIndex_ = Value;
        // With no window to work out the text, it is set to match the choice: the item's text, or
        // empty for -1.
        text_ = Value >= 0 ? items_->Strings(Value) : String();
        return;
    }
    if (ItemIndex() == Value) return;
    // The window updates the text shown but sends no selection notice, so setting the index from
    // code does not run Click() or Select().
    SendMessageW(WindowHandle(), CB_SETCURSEL, Value, 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    RecreateWnd();
}

// As in a list box, the window's height counts unless the control draws its items.
Integer TCustomComboBox::ItemHeight() {
    if (HandleAllocated() && !OwnerDraw())
        return static_cast<Integer>(SendMessageW(WindowHandle(), CB_GETITEMHEIGHT, 0, 0));
    return itemHeight_;
}

void TCustomComboBox::SetItemHeight(Integer Value) {
    if (Value <= 0 || itemHeight_ == Value) return;
    itemHeight_ = Value;
    // Both CreateParams() and CreateWnd() use the height, so owner-drawn boxes get a new window.
    // The others take theirs from the font.
    if (OwnerDraw()) RecreateWnd();
}

void TCustomComboBox::SetDropDownCount(Integer Value) {
    if (Value < 1) Value = 1;
    if (dropDownCount_ == Value) return;
    dropDownCount_ = Value;
    if (HandleAllocated() && style_ != csSimple) {
        // The list's room is the window's height below the edit part.
        RECT r;
        GetWindowRect(WindowHandle(), &r);
        // The same sum as in CreateParams(): a height of 21 with 8 items of 16 gives 21 + 128 + 2
        // = 151. The width is the window's present one, and the position 0, 0 is ignored because
        // of SWP_NOMOVE.
        SetWindowPos(WindowHandle(), nullptr, 0, 0, r.right - r.left, Height() + ItemHeight() * dropDownCount_ + 2,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
}

bool TCustomComboBox::DroppedDown() {
    return HandleAllocated() && SendMessageW(WindowHandle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool Value) { SendMessageW(Handle(), CB_SHOWDROPDOWN, Value, 0); }

void TCustomComboBox::SetSorted(bool Value) { items_->SetSorted(Value); }

void TCustomComboBox::SetMaxLength(Integer Value) {
    if (Value < 0) Value = 0;
    maxLength_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), CB_LIMITTEXT, static_cast<WPARAM>(Value), 0);
}

Integer TCustomComboBox::SelStart() {
    DWORD start = 0, end = 0;
    SendMessageW(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<Integer>(start);
}

// Start and end are the same, so this moves the caret and removes any selection.
void TCustomComboBox::SetSelStart(Integer Value) { SendMessageW(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(Value, Value)); }

Integer TCustomComboBox::SelLength() {
    DWORD start = 0, end = 0;
    SendMessageW(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return static_cast<Integer>(end - start);
}

void TCustomComboBox::SetSelLength(Integer Value) {
    const Integer start = SelStart();
    // The window takes an end position and not a length: start 3 and length 2 select from 3 to 5.
    // To set both, set the start first, since SetSelStart() empties the selection.
    SendMessageW(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(start, start + Value));
}

// An end of -1 reaches to the end of the text.
void TCustomComboBox::SelectAll() { SendMessageW(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(0, -1)); }

// While the user types, the focus is on the edit window inside the combo box, so child windows
// count too.
bool TCustomComboBox::Focused() {
    if (!HandleAllocated()) return false;
    HWND focus = GetFocus();
    return focus == WindowHandle() || IsChild(WindowHandle(), focus);
}

void TCustomComboBox::Clear() {
    items_->Clear();
    // Clearing the items does not touch text_, so the text is emptied separately.
    SetText(String());
}

void TCustomComboBox::Change() {
    if (OnChange.Assigned()) OnChange(this);
}

// Without an OnSelect handler a choice from the list is reported through Change() instead.
void TCustomComboBox::Select() {
    if (OnSelect.Assigned())
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::DropDown() {
    if (OnDropDown.Assigned()) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp.Assigned()) OnCloseUp(this);
}

void TCustomComboBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    if (OnDrawItem.Assigned()) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    canvas_->FillRect(Rect);
    // Without an item to show, only the background is painted.
    if (Index >= 0 && Index < items_->Count()) canvas_->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
}

void TCustomComboBox::MeasureItem(Integer Index, Integer& Height) {
    if (OnMeasureItem.Assigned()) OnMeasureItem(this, Index, Height);
}

void TCustomComboBox::CNDrawItem(TWMDrawItem& Message) {
    PaintOwnerDrawItem(*canvas_, *this, Message, true, [this](Integer index, const TRect& rect, TOwnerDrawState state) {
        DrawItem(index, rect, state);
    });
}

// In the variable style the item number can be -1, for the field that shows the selection, so an
// OnMeasureItem handler must expect it.
void TCustomComboBox::CNMeasureItem(TWMMeasureItem& Message) {
    MEASUREITEMSTRUCT* item = Message.MeasureItemStruct;
    Integer height = itemHeight_;
    if (style_ == csOwnerDrawVariable) MeasureItem(static_cast<Integer>(item->itemID), height);
    item->itemHeight = static_cast<UINT>(std::max<Integer>(height, 1));
    Message.Result = TRUE;
}

void TCustomComboBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_COMMAND:
        switch (Crack<TWMCommand>(Message).NotifyCode) {
        case CBN_EDITCHANGE:
            if (!creating_) Change();
            break;
        case CBN_SELCHANGE: {
            const Integer index = ItemIndex();
            // The edit part shows the choice before the events run.
            if (index >= 0 && HasEditPart()) SetWindowTextW(WindowHandle(), items_->Strings(index).c_str());
            // The order is fixed: Click() runs before Select(), and both find the new index in
            // place.
            Click();
            Select();
            break;
        }
        case CBN_DROPDOWN: DropDown(); break;
        case CBN_CLOSEUP: CloseUp(); break;
        case CBN_DBLCLK: DblClick(); break;
        default: break;
        }
        // The notifications end here, including those not listed above.
        return;
    case CN_DRAWITEM: CNDrawItem(Crack<TWMDrawItem>(Message)); return;
    case CN_MEASUREITEM: CNMeasureItem(Crack<TWMMeasureItem>(Message)); return;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
        // The list part of a combo box asks its combo box, which is this control.
        TWinControl::Dispatch(Message);
        return;
    default: TWinControl::Dispatch(Message);
    }
}
