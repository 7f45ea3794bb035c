// The combo box's popup window, list boxes and lookup data: list and popup
// sizing, row snapping, row heights and owner drawing through the combo box,
// and a click on a row that closes the popup.
#include "controls/editors/dropdown/combo_list.h"

#include <algorithm>
#include <climits>

#include "controls/editors/dropdown/combo_box.h"
#include "controls/foundation/control.h"
#include "framework/rtl/class_builder.h"

QV_DEFINE_CLASS(TqxComboBoxPopupWindow) {}
QV_DEFINE_CLASS(TqxCustomComboBoxListBox) { c.Constructor<TComponent*>(); }
QV_DEFINE_CLASS(TqxComboBoxListBox) { c.Constructor<TComponent*>(); }
QV_DEFINE_CLASS(TqxComboBoxLookupData) { c.Constructor<TPersistent*>(); }

namespace {

TSize ScrollBarSizes() {
    TSize size;
    GetSystemScrollBarSizes(size);
    return size;
}

}  // namespace

// --- TqxComboBoxPopupWindow ----------------------------------------------------

void TqxComboBoxPopupWindow::FitToChildren() {
    ViewInfo()->SizeGripCorner = qxgcBottomRight;
    // Without an owner to ask, the popup keeps its present bounds. Everything below depends on the
    // owner's rectangle and content size.
    IqxEditPopupWindowOwner* edit = Edit();
    if (!edit) return;
    TRect owner;
    edit->GetPopupOwnerRect(owner);
    SetOwnerBounds(owner);
    TRect e;
    ViewInfo()->GetClientExtent(e);
    TSize m;
    GetMinSize(m);
    TSize c;
    edit->GetPopupContentSize(c);
    // A remembered size that was reset to 0 sizes by the rows again.
    const bool remembered = edit->PopupSizeRemembered() && UserSizeable();
    const Integer editorWidth = owner.Width();
    Integer width;
    // A remembered or requested width wins. Otherwise the popup is at least as wide as the editor:
    // content of 180 with borders of 1 on both sides beside an editor of 120 gives 182, and
    // without FitContent it gives 120.
    if ((remembered && RequestedWidth() > 0) || (!FitContent() && RequestedWidth() > 0))
        width = RequestedWidth();
    else if (FitContent())
        width = std::max(c.cx + e.Left + e.Right, editorWidth);
    else
        width = editorWidth;
    // The configured minimum counts only for a popup the user can size. The window's own minimum
    // is applied after it and holds in every case.
    if (UserSizeable() && MinimumWidth() > 0) width = std::max(width, MinimumWidth());
    width = std::max(width, m.cx);
    // A requested height of 0 means the height of the content plus the borders. A height above 0
    // is used as it stands, except that FitContent without user sizing goes back to the content.
    Integer height;
    if (remembered && RequestedHeight() > 0)
        height = RequestedHeight();
    else if (RequestedHeight() == 0)
        height = c.cy + e.Top + e.Bottom;
    else if (UserSizeable())
        height = RequestedHeight();
    else if (FitContent())
        height = c.cy + e.Top + e.Bottom;
    else
        height = RequestedHeight();
    if (UserSizeable() && MinimumHeight() > 0) height = std::max(height, MinimumHeight());
    height = std::max(height, m.cy);
    SetBounds(Left(), Top(), width, height);
}

// --- TqxCustomComboBoxListBox --------------------------------------------------

TqxCustomComboBoxListBox::TqxCustomComboBoxListBox(TComponent* AOwner) : TqxCustomEditListBox(AOwner) {
    // With this style Windows asks for the height of each row, which MeasureItem answers.
    // TqxComboBoxListBox narrows it to the fixed style when rows are not measured by an event.
    SetStyle(lbOwnerDrawVariable);
}

TqxCustomComboBox* TqxCustomComboBoxListBox::ComboBox() {
    // The way to the combo box leads from the list's Owner, the popup, to the popup's owner
    // control. Either cast may fail, so callers have to expect nil.
    auto* popup = dynamic_cast<TqxCustomPopupWindow*>(Owner());
    return popup ? dynamic_cast<TqxCustomComboBox*>(popup->OwnerControl()) : nullptr;
}

bool TqxCustomComboBoxListBox::DoDrawItem(Integer AIndex, const TRect& ARect, TOwnerDrawState AState) {
    TqxCustomComboBox* combo = ComboBox();
    if (!combo || !combo->IsOwnerDrawnItems()) return false;
    combo->DoDrawItem(QxCanvas(), AIndex, ARect, AState);
    return true;
}

void TqxCustomComboBoxListBox::GetItemText(Integer AIndex, String& AText) {
    TqxCustomComboBox* combo = ComboBox();
    auto* lookup = combo ? dynamic_cast<TqxCustomTextEditLookupData*>(combo->GetLookupData()) : nullptr;
    // The range check keeps -1 and rows past the end away from the lookup data. Those indexes go
    // to the list's inherited text lookup instead.
    if (lookup && AIndex >= 0 && AIndex < lookup->GetItemCount())
        lookup->GetItemText(AIndex, AText);
    else
        TqxCustomEditListBox::GetItemText(AIndex, AText);
}

void TqxCustomComboBoxListBox::ApplyItemStyle() {
    // The owner-draw style is fixed when a window is created, so an existing window has to be made
    // anew. Without a handle the next creation picks the style up.
    if (HandleAllocated()) RecreateWnd();
}

Integer TqxCustomComboBoxListBox::GetHeight(Integer ARowCount, Integer) {
    Integer height = 0;
    // Rows may differ in height, so they are added one by one from the first: 16, 16 and 30 give
    // 62. The maximum height is not applied here.
    for (Integer i = 0; i < ARowCount; ++i) height += GetItemHeight(i);
    return height;
}

void TqxCustomComboBoxListBox::MeasureItem(Integer Index, Integer& Height) { Height = GetItemHeight(Index); }

void TqxCustomComboBoxListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxCustomComboBox* combo = ComboBox();
    // Windows can report a mouse move although the pointer rests, for instance after the list
    // scrolled beneath it. The flag swallows one such move and is cleared at once, so the next
    // real move selects again.
    if (combo && combo->SkipListMouseMove()) {
        combo->SetSkipListMouseMove(false);
        return;
    }
    TqxCustomEditListBox::MouseMove(Shift, X, Y);
}

// --- TqxComboBoxListBox ----------------------------------------------------------

Integer TqxComboBoxListBox::GetItemHeight(Integer AIndex) {
    TqxCustomComboBox* combo = ComboBox();
    Integer height = combo ? combo->ActiveProperties()->ItemHeight() : 0;
    if (height <= 0) height = TqxCustomComboBoxListBox::GetItemHeight(AIndex);
    // The event receives the height found so far and may change it. Index -1 asks for the height
    // common to all rows, so no event is raised for it.
    if (AIndex >= 0 && combo && combo->IsOwnerMeasuredItems()) combo->DoMeasureItem(AIndex, QxCanvas(), height);
    return height;
}

void TqxComboBoxListBox::ApplyItemStyle() {
    TqxCustomComboBox* combo = ComboBox();
    SetItemHeight(GetItemHeight(-1));
    const TListBoxStyle style = combo && combo->IsOwnerMeasuredItems() ? lbOwnerDrawVariable : lbOwnerDrawFixed;
    // The window is recreated only if the style really changes, since every recreation throws away
    // the old list window.
    if (Style() != style) {
        SetStyle(style);
        TqxCustomComboBoxListBox::ApplyItemStyle();
    }
}

void TqxComboBoxListBox::SetItemIndex(Integer Value) {
    // Set before the inherited call, because the selection itself can scroll the list and bring on
    // the mouse move that MouseMove has to skip.
    if (TqxCustomComboBox* combo = ComboBox()) combo->SetSkipListMouseMove(true);
    TqxCustomComboBoxListBox::SetItemIndex(Value);
}

void TqxComboBoxListBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomComboBoxListBox::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const Integer row = ItemAtPos(TPoint(X, Y), true);
    // The release counts only on a row and within the client width. A drag that ends beside the
    // list leaves the popup open.
    if (row == -1 || X < 0 || X >= ClientWidth()) return;
    SetMouseCapture(false);
    // The row is selected before closing, because CloseUp with pcrAccept takes the value from the
    // list's current row.
    SetItemIndex(row);
    if (TqxCustomComboBox* combo = ComboBox()) combo->CloseUp(pcrAccept);
}

void TqxComboBoxListBox::Resize() {
    TqxCustomComboBoxListBox::Resize();
    TqxCustomComboBox* combo = ComboBox();
    if (!combo || !combo->HasPopupWindow() || !HandleAllocated()) return;
    const TRect grip = GetSizeGripRect();
    if (grip.IsEmpty()) return;
    // The corner between both bars belongs to the non-client area.
    RECT window;
    GetWindowRect(WindowHandle(), &window);
    // WM_NCPAINT expects its region in screen coordinates, so the grip is moved by the window's
    // origin: a window at 300 with the grip at 100 starts the region at 400.
    HRGN region = CreateRectRgn(window.left + grip.Left, window.top + grip.Top, window.left + grip.Right,
                                window.top + grip.Bottom);
    SendMessageW(WindowHandle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
    DeleteObject(region);
}

// --- TqxComboBoxLookupData -------------------------------------------------------

void TqxComboBoxLookupData::CalculateListSize(Integer AMaxHeight, Integer AMaxWidth, TSize& ASize) {
    TqxCustomEditListBox* list = List();
    auto* properties = dynamic_cast<TqxCustomComboBoxProperties*>(GetActiveProperties());
    if (!list || !properties) {
        ASize = TSize();
        return;
    }
    const Integer count = GetItemCount();
    const Integer rows = std::min(count, properties->DropDownRows());
    ASize.cy = list->GetHeight(rows, AMaxHeight);
    Integer widest = 0;
    // All items are measured, not just the visible rows, so that scrolling never meets a wider
    // one. The cost grows with the number of items.
    for (Integer i = 0; i < count; ++i) widest = std::max(widest, list->GetItemWidth(i));
    ASize.cx = widest + 4;
    list->SetScrollWidth(0);
    list->SetScrollWidth(ASize.cx);
    const TSize bars = ScrollBarSizes();
    // The vertical bar gets room only when rows stay hidden. With 20 items, 8 rows, a widest item
    // of 100 and a bar of 17, the width is 100 + 4 + 17 = 121.
    if (count > properties->DropDownRows()) ASize.cx += bars.cx;
    // Wider than the room: the list scrolls sideways, its bar adds to the height.
    if (AMaxWidth > 0 && ASize.cx > AMaxWidth) ASize.cy += bars.cy;
}

bool TqxComboBoxLookupData::AdjustListSize(TSize& ASize, Integer AMaxHeight) {
    TqxCustomEditListBox* list = List();
    if (!list) return true;
    if (ASize == TSize(list->Width(), list->Height())) return true;
    const Integer maxHeight = AMaxHeight == 0 ? INT_MAX : AMaxHeight;
    const TSize bars = ScrollBarSizes();
    const Integer count = GetItemCount();
    const bool shrinking = ASize.cy < list->Height();
    Integer rowsSum = 0;
    Integer previous = 0;  // the candidate height of one row fewer
    Integer shown = 0;
    Integer chosen = 0;
    bool decided = false;
    // Rows are added until the wanted height is met or passed. With rows of 16 and no sideways
    // bar, growing from 64 to 70 falls back to 64, while shrinking from 80 to 70 stays at 80 and
    // keeps the fifth row.
    for (Integer n = 1; n <= count && !decided; ++n) {
        rowsSum += list->GetItemHeight(n - 1);
        // While rows remain hidden the vertical bar takes part of the width, which can in turn
        // call for the sideways bar and its height. The last row needs no vertical bar.
        const Integer textWidth = ASize.cx - (n < count ? bars.cx : 0);
        const Integer candidate = rowsSum + (list->ScrollWidth() > textWidth ? bars.cy : 0);
        if (candidate == ASize.cy && candidate <= maxHeight) {
            chosen = candidate;
            shown = n;
            decided = true;
        } else if (candidate > ASize.cy || candidate > maxHeight) {
            // Made smaller, the row that was cut stays whole; otherwise it goes.
            if (shrinking && candidate <= maxHeight) {
                chosen = candidate;
                shown = n;
            } else {
                chosen = previous;
                shown = n - 1;
            }
            decided = true;
        } else {
            previous = candidate;
        }
    }
    // The wanted height exceeds all rows together, so it shrinks to their sum. An empty list ends
    // here with 0.
    if (!decided) {
        chosen = previous;
        shown = count;
    }
    ASize.cy = chosen;
    if (shown < count) {
        // A list with hidden rows must stay wide enough for its vertical bar, and for a second bar
        // width when it also scrolls sideways.
        Integer minimumWidth = bars.cx;
        if (list->ScrollWidth() > ASize.cx - bars.cx) minimumWidth += bars.cx;
        ASize.cx = std::max(ASize.cx, minimumWidth);
    }
    return true;
}

void TqxComboBoxLookupData::PrepareList(TqxCustomPopupWindow* AOwner) {
    TqxCustomTextEditLookupData::PrepareList(AOwner);
    auto* combo = AOwner ? dynamic_cast<TqxCustomComboBox*>(AOwner->OwnerControl()) : nullptr;
    // List is read after the inherited call, which prepares it. The list then follows the look
    // that the combo box works out for its popup controls.
    if (List() && combo) List()->LookAndFeel()->SetMasterLookAndFeel(combo->PopupControlsLookAndFeel());
}
