// Lookup data over the properties' LookupItems, and the list box drop-down
// editors show the items in.
#include "controls/editcore/lookup_data.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/screen.h"

#include "controls/editcore/container.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/shared_classes.h"

QV_DEFINE_CLASS(TqxCustomEditListBox) {}

QV_DEFINE_CLASS(TqxCustomTextEditLookupData) { c.Constructor<TPersistent*>(); }

namespace {

// Keys of this class are item indexes; anything but a number is no item.
Integer KeyToIndex(const Variant& AKey) { return VarIsNumeric(AKey) ? AKey.AsInteger() : -1; }

}  // namespace

// --- TqxCustomEditListBox ----------------------------------------------------

TqxCustomEditListBox::TqxCustomEditListBox(TComponent* AOwner) : TqxCustomInnerListBox(AOwner) {
    // Every row is as high as GetItemHeight says; the items are painted here.
    SetStyle(lbOwnerDrawVariable);
    SetBorderStyle(bsNone);
}

// The list is created with the popup window as its Owner, so the editor is found through that
// popup's OwnerControl. Under any other owner the result is nil, and callers have to test for it.
IqxTextEditLookupDataOwner* TqxCustomEditListBox::GetEdit() {
    auto* popup = dynamic_cast<TqxCustomPopupWindow*>(Owner());
    return popup ? Supports<IqxTextEditLookupDataOwner>(popup->OwnerControl()) : nullptr;
}

// The common end of SetItemIndex and Click: selections made by code and by mouse both reach
// OnSelectionChanged, which is how the lookup data keeps listRow_ equal to the list's row.
void TqxCustomEditListBox::SelectionChanged() {
    UpdateScrollBars();
    if (OnSelectionChanged.Assigned()) OnSelectionChanged(this);
}

void TqxCustomEditListBox::SetItemIndex(Integer Value) {
    TqxCustomInnerListBox::SetItemIndex(Value);
    SelectionChanged();
}

void TqxCustomEditListBox::Click() {
    TqxCustomInnerListBox::Click();
    SelectionChanged();
}

bool TqxCustomEditListBox::IsFocusRectDrawn() {
    IqxTextEditLookupDataOwner* edit = GetEdit();
    TqxCustomTextEditProperties* properties = edit ? edit->GetLookupActiveProperties() : nullptr;
    if (!properties) return false;
    const Byte mode = properties->GetTextEditingMode();
    return mode == qxtemItemsOnly || mode == qxtemNoEditing;
}

// Painting and width measuring both take their text from here, so a descendant that overrides this
// method changes both together.
void TqxCustomEditListBox::GetItemText(Integer AIndex, String& AText) { AText = Items()->Strings(AIndex); }

// The canvas is shared, so the font is set on every call; a font left there by another user would
// give wrong heights and widths.
TqxCanvas* TqxCustomEditListBox::MeasureCanvas() {
    TqxCanvas* canvas = ContainerScreenCanvas();
    canvas->SetFont(Font());
    return canvas;
}

// All rows are equally high here, so 8 rows of 15 pixels take 120. The room available is not
// applied.
Integer TqxCustomEditListBox::GetHeight(Integer ARowCount, Integer) { return ARowCount * GetItemHeight(-1); }

Integer TqxCustomEditListBox::GetItemHeight(Integer) { return MeasureCanvas()->TextHeight(L"Wg"); }

Integer TqxCustomEditListBox::GetItemWidth(Integer AIndex) {
    String text;
    GetItemText(AIndex, text);
    return MeasureCanvas()->TextWidth(text);
}

// A descendant may paint the whole item in DoDrawItem. Otherwise the background is filled before
// the index is tested, so a call without an item still erases its rectangle.
void TqxCustomEditListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    if (DoDrawItem(Index, Rect, State)) return;
    TCanvas* canvas = Canvas();
    canvas->FillRect(Rect);
    // Windows asks an empty owner-drawn list box to draw item -1, for which there is no text to
    // read.
    if (Index < 0 || Index >= Count()) return;
    TRect r = Rect;
    // tfNoPrefix shows an ampersand in an item as it is instead of underlining the next character.
    TTextFormat format{tfSingleLine, tfVerticalCenter, tfNoPrefix};
    if (UseRightToLeftReading()) {
        r.Right -= 2;
        format += tfRight;
        format += tfRtlReading;
    } else {
        r.Left += 2;
    }
    String text;
    GetItemText(Index, text);
    canvas->TextRect(r, text, format);
}

void TqxCustomEditListBox::MeasureItem(Integer, Integer& Height) { Height = GetItemHeight(-1); }

// Windows asks for the height of a variable-height row when the row is added, so rows already in
// the list keep their old height until each is set again. Without a window there are no such rows.
void TqxCustomEditListBox::CMFontChanged(TMessage& Message) {
    TqxCustomInnerListBox::CMFontChanged(Message);
    if (!HandleAllocated()) return;
    const Integer height = GetItemHeight(-1);
    for (Integer i = 0; i < Count(); ++i) Perform(LB_SETITEMHEIGHT, i, height);
}

void TqxCustomEditListBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxCustomInnerListBox::MouseMove(Shift, X, Y);
    // While the mouse is captured, as during a drag with the button down, hot tracking leaves the
    // selection alone.
    if (MouseCapture() || !hotTrack_ || !HandleAllocated()) return;
    const Integer index = ItemAtPos(TPoint(X, Y), true);
    // Only a different row is selected; otherwise every mouse move within one row would raise
    // OnSelectionChanged again.
    if (index != -1 && index != ItemIndex()) SetItemIndex(index);
}

// The inherited handler goes first. If it does not take the wheel, the list scrolls by the
// system's line count: a setting of 3 sends three line scrolls.
bool TqxCustomEditListBox::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    if (TqxCustomInnerListBox::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    if (!HandleAllocated()) return false;
    const WPARAM code = WheelDelta > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (Integer i = 0; i < Mouse->WheelScrollLines(); ++i) Perform(WM_VSCROLL, code, 0);
    return true;
}

// The message goes straight to the default window procedure, past the control's own message
// handlers, so the control does not act as if it had received the focus.
void TqxCustomEditListBox::CMShowingChanged(TMessage& Message) {
    TqxCustomInnerListBox::CMShowingChanged(Message);
    // The list paints its selection as focused without taking the focus.
    if (HandleAllocated()) CallWindowProcW(DefWndProc(), WindowHandle(), WM_SETFOCUS, 0, 0);
}

// --- TqxCustomTextEditLookupData ---------------------------------------------

TqxCustomTextEditLookupData::TqxCustomTextEditLookupData(TPersistent* AOwner)
    : TqxInterfacedPersistent(AOwner), edit_(Supports<IqxTextEditLookupDataOwner>(AOwner)) {}

// The popup owns the list and may outlive this object, so the list is not deleted here but both
// its links back are cut. A set list_ implies listWatch_, since PrepareList creates the two
// together.
TqxCustomTextEditLookupData::~TqxCustomTextEditLookupData() {
    if (list_) {
        listWatch_->RemoveSender(list_);
        list_->OnSelectionChanged = TNotifyEvent();
    }
}

TqxCustomTextEditProperties* TqxCustomTextEditLookupData::GetActiveProperties() {
    return edit_ ? edit_->GetLookupActiveProperties() : nullptr;
}

// Needs active properties and an index within the items. Callers ensure both by testing against
// GetItemCount, which is 0 without properties.
void TqxCustomTextEditLookupData::GetItemText(Integer AIndex, String& AText) {
    AText = GetActiveProperties()->LookupItems()->Strings(AIndex);
}

Integer TqxCustomTextEditLookupData::GetItemCount() {
    TqxCustomTextEditProperties* properties = GetActiveProperties();
    return properties ? properties->LookupItems()->Count() : 0;
}

// Only the row follows the list; currentKey_ stays, so highlighting a row does not yet choose its
// item.
void TqxCustomTextEditLookupData::ListSelectionChanged(TObject*) {
    if (list_) listRow_ = list_->ItemIndex();
}

// With three items, -1 to 2 are taken and 3 is ignored. The editor is not told here;
// MakeItemCurrent does that.
void TqxCustomTextEditLookupData::SetCurrentItem(Integer AIndex) {
    if (AIndex < -1 || AIndex >= GetItemCount()) return;
    currentKey_ = AIndex;
    SelectListRow(AIndex);
}

// Moves the highlight and leaves currentKey_ alone. A row already highlighted is skipped, but -1
// goes through each time so that the list also scrolls back.
void TqxCustomTextEditLookupData::SelectListRow(Integer AIndex) {
    if (AIndex < -1 || AIndex >= GetItemCount() || (AIndex == listRow_ && AIndex != -1)) return;
    if (list_ && list_->Count() > 0) {
        // Through the first row, so that the list scrolls back to the top.
        if (AIndex == -1) list_->SetItemIndex(0);
        list_->SetItemIndex(AIndex);
    }
    // A filled list has already stored the row through ListSelectionChanged. This line serves a
    // list that is not created yet or is empty; PrepareList applies the row later.
    listRow_ = AIndex;
}

Integer TqxCustomTextEditLookupData::ItemIndexOfText(const String& AText) {
    const String text = AnsiUpperCase(AText);
    const Integer count = GetItemCount();
    String item;
    for (Integer i = 0; i < count; ++i) {
        GetItemText(i, item);
        if (AnsiUpperCase(item) == text) return i;
    }
    return -1;
}

// A typed "lon" that finds the item "London" returns "Lon" in AText and "don" in ATail, and makes
// the item current. On a miss both strings stay as they were.
bool TqxCustomTextEditLookupData::LocateText(String& AText, String& ATail, bool AFromCurrent, bool AExactInMRUMode) {
    TqxCustomTextEditProperties* properties = GetActiveProperties();
    const Integer count = GetItemCount();
    if (count > 0) {
        if (AExactInMRUMode && properties && properties->MRUMode()) {
            const Integer index = ItemIndexOfText(AText);
            // An index of -1 is passed on too, so a miss in this branch clears the current item
            // whatever the editing mode.
            SetCurrentItem(index);
            if (index == -1) return false;
            ATail.clear();
            return true;
        }
        const size_t length = AText.size();
        if (length > 0) {
            const String prefix = AnsiUpperCase(AText);
            String item;
            // With AFromCurrent and row 2 highlighted the search starts at item 3, so a repeated
            // search moves on to the next match. It does not wrap around.
            for (Integer i = (AFromCurrent ? listRow_ : -1) + 1; i < count; ++i) {
                GetItemText(i, item);
                if (item.size() < length || AnsiUpperCase(item.substr(0, length)) != prefix) continue;
                AText = item.substr(0, length);
                ATail = item.substr(length);
                SetCurrentItem(i);
                return true;
            }
        }
    }
    // Nothing found: whether the current item goes depends on how the text is edited.
    bool clear = true;
    // AExactInMRUMode counts here even when the properties are not in MRU mode, so a miss from
    // SyncSelection clears the current item in every editing mode. A prefix search in
    // qxtemItemsOnly keeps it.
    switch (properties ? properties->GetTextEditingMode() : qxtemFreeText) {
    case qxtemItemOrEmpty: clear = AExactInMRUMode || (AText.empty() && ItemIndexOfText(AText) == -1); break;
    case qxtemItemsOnly: clear = AExactInMRUMode; break;
    default: break;
    }
    if (clear) SetCurrentItem(-1);
    return false;
}

// Needs list_. Only the number of rows is matched, with empty strings; item texts are not copied,
// so a list that shows them has to get them through GetItemText or DoDrawItem.
void TqxCustomTextEditLookupData::SetListItemCount(Integer ACount) {
    TStrings* items = list_->Items();
    if (items->Count() == ACount) return;
    items->BeginUpdate();
    TScopeExit endUpdate([&] { items->EndUpdate(); });
    while (items->Count() < ACount) items->Add(String());
    while (items->Count() > ACount) items->Delete(items->Count() - 1);
}

void TqxCustomTextEditLookupData::UpdateListItemCount() {
    if (list_) SetListItemCount(GetItemCount());
}

// Once list_ is cleared, the next PrepareList creates a new list.
void TqxCustomTextEditLookupData::ListFreed(TComponent* AComponent) {
    if (AComponent == list_) list_ = nullptr;
}

// Can be called for each drop-down: an existing list is reused and only its style, parent, rows
// and selection are renewed. When GetListBoxClass gives nil, as it does here, no list is made.
void TqxCustomTextEditLookupData::PrepareList(TqxCustomPopupWindow* AOwner) {
    if (!list_) {
        const TqxCustomEditListBoxClass listClass = GetListBoxClass();
        if (!listClass) return;
        list_ = listClass.Create(AOwner);
        if (!listWatch_) {
            listWatch_ = std::make_unique<TqxFreeNotificator>(nullptr);
            listWatch_->OnFreeNotification = TEvent<void(TComponent*)>(this, &TqxCustomTextEditLookupData::ListFreed);
        }
        listWatch_->AddSender(list_);
    }
    if (TqxContainerStyle* style = edit_ ? edit_->GetLookupActiveStyle() : nullptr) {
        list_->SetColor(style->Color());
        CopyFont(style->Font(), list_->Font());
    }
    list_->Canvas()->SetFont(list_->Font());
    list_->SetParent(AOwner);
    list_->OnSelectionChanged = TNotifyEvent(this, &TqxCustomTextEditLookupData::ListSelectionChanged);
    // The rows have to exist before listRow_ can be selected among them.
    SetListItemCount(GetItemCount());
    list_->SetItemIndex(listRow_);
    list_->ApplyItemStyle();
    SyncSelection();
}

void TqxCustomTextEditLookupData::SetListBounds(const TRect& R) {
    if (list_) list_->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

// Brings the highlighted row in line with the editor's text. A row that already matches is kept,
// so among equal items the search does not jump back to the first. LocateText changes only the
// local copies, not the editor's text.
void TqxCustomTextEditLookupData::SyncSelection() {
    if (!edit_ || edit_->IsLookupEditableTestRunning()) return;
    String text = edit_->GetLookupEditText();
    String rowText;
    GetItemTextOfKey(listRow_, rowText);
    if (AnsiUpperCase(rowText) == AnsiUpperCase(text)) return;
    String tail;
    LocateText(text, tail, false, true);
}

void TqxCustomTextEditLookupData::GetItemTextOfKey(const Variant& AKey, String& AText) {
    AText.clear();
    const Integer key = KeyToIndex(AKey);
    if (key >= 0 && key < GetItemCount()) GetItemText(key, AText);
}

// Steps start from the highlighted row, or from the current item when no row is highlighted. An
// empty item list leaves everything unchanged.
void TqxCustomTextEditLookupData::StepCurrentItem(TqxLookupStepDirection ADirection, bool AWrap) {
    const Integer count = GetItemCount();
    if (count == 0) return;
    const Integer from = listRow_ != -1 ? listRow_ : currentKey_;
    const Integer last = count - 1;
    TqxCustomTextEditProperties* properties = GetActiveProperties();
    const Integer rows = properties ? properties->GetDropDownRowCount() : 8;
    Integer target = from;
    switch (ADirection) {
    case lsdFirst: target = 0; break;
    case lsdLast: target = last; break;
    case lsdNext:
        if (from < last)
            target = from + 1;
        else if (AWrap)
            target = 0;
        break;
    // From -1, no item, this goes to the last item with AWrap and otherwise stays at -1.
    case lsdPrevious:
        if (from > 0)
            target = from - 1;
        else if (AWrap)
            target = last;
        break;
    // A page moves by one row less than the list shows: with 8 rows, item 10 goes to 3 and item 5
    // stops at 0.
    case lsdPageUp:
        if (from == -1)
            target = AWrap ? last : -1;
        else if (from == 0 && AWrap)
            target = last;
        else
            target = std::max(from - rows + 1, 0);
        break;
    // With 20 items and 8 rows the steps go from -1 to 7, 14 and 19; from 19, AWrap leads to 0.
    case lsdPageDown:
        target = from == -1 ? rows - 1 : from + rows - 1;
        if (target >= count) target = AWrap && from == last ? 0 : last;
        break;
    }
    // While the list is showing, a step only moves the highlight and SelectListItem makes the
    // choice later. With immediate update, and if the editor may be changed, the item becomes
    // current at once.
    const bool immediate = properties && properties->ImmediateUpdateText() && edit_ && edit_->LookupDoEditing();
    if (!list_ || !list_->Showing() || immediate)
        MakeItemCurrent(target);
    else
        SelectListRow(target);
}

bool TqxCustomTextEditLookupData::IsMouseOverList(const TPoint& P) {
    if (!list_ || !list_->HandleAllocated()) return false;
    const TPoint local = list_->ScreenToClient(P);
    // Left and top edges count as inside, right and bottom do not: a width of 100 accepts 0 to 99.
    return local.X >= 0 && local.Y >= 0 && local.X < list_->Width() && local.Y < list_->Height();
}

void TqxCustomTextEditLookupData::DoSelectItem() {
    if (onSelectItem_.Assigned()) onSelectItem_(this);
}

// The old key is saved before SetCurrentItem, because only a real change notifies without further
// test. The lookup-text flag stays set during the notification and is cleared even if a handler
// throws.
void TqxCustomTextEditLookupData::MakeItemCurrent(const Variant& AKey) {
    const Variant oldKey = currentKey_;
    const Integer key = KeyToIndex(AKey);
    SetCurrentItem(key);
    if (edit_) edit_->SetLookupTextFlag(true);
    TScopeExit clearFlag([&] {
        if (edit_) edit_->SetLookupTextFlag(false);
    });
    if (!VariantsEqual(oldKey, Variant(currentKey_))) {
        // The item is already current, but the user may have edited the text. The comparison
        // respects case, so "london" in the editor is replaced by the item "London".
        DoSelectItem();
    } else if (key >= 0 && key < GetItemCount() && edit_) {
        String itemText;
        GetItemText(key, itemText);
        if (edit_->GetLookupEditText() != itemText) DoSelectItem();
    }
}

void TqxCustomTextEditLookupData::SelectListItem() {
    if (listRow_ == -1) return;
    const Integer oldKey = currentKey_;
    MakeItemCurrent(listRow_);
    // A pick always reaches the editor, also of the item already current.
    if (currentKey_ == oldKey) DoSelectItem();
}
