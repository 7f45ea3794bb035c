// TqxCustomComboBoxProperties, the combo box's inner edit, view data and view
// info, TqxCustomComboBox, TqxComboBox and the registration of the "ComboBox" kind.
#include "controls/editors/dropdown/combo_box.h"

#include <algorithm>

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/variant_utils.h"
#include "controls/editors/dropdown/combo_list.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/messages.h"

namespace {

// Gives the drop-down text editor a list of items to choose from. Typing arrives in
// InnerEditChanged and a double click in DblClick; both read the lookup's current item before and
// after the change and act on a difference. For owner drawing, the view data chooses an item index
// and a drawing source and stores them in the view info, whose handler then calls the draw events.
// While the popup is open, the editor bounds its size by the monitor and the popup settings, and
// hands a captured mouse drag over to the list.
bool comboBoxRegistered = false;

void StartComboBox() {
    // The flag is set before the registration, so a repeated start leaves the first entry alone.
    if (comboBoxRegistered) return;
    comboBoxRegistered = true;
    EditorPropertiesRegistry()->Register(TqxComboBoxProperties::StaticClass(),
                                         GetEditText(sqxSEditRepositoryComboBoxItem));
}

// The change test of InnerEditChanged and DblClick: lookup values read before and after an edit
// count as a new item when this returns false.
bool SameKey(const Variant& A, const Variant& B) { return VariantsEqualBoolAsText(A, B); }

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 22, EditorsComboBox, StartComboBox, nullptr);

// --- TqxCustomComboBoxProperties -------------------------------------------------

TqxCustomComboBoxProperties::TqxCustomComboBoxProperties(TPersistent* AOwner)
    : TqxCustomDropDownEditProperties(AOwner) {}

void TqxCustomComboBoxProperties::Assign(TPersistent* Source) {
    // The cast yields null for another class and for a null Source, and both cases are left to the
    // inherited Assign.
    auto* source = dynamic_cast<TqxCustomComboBoxProperties*>(Source);
    if (!source) {
        TqxCustomDropDownEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    // The guard closes the update block on an exception as well, so the update count stays
    // balanced. The setters below each call Changed when their value differs, and the block
    // brackets those calls.
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomDropDownEditProperties::Assign(Source);
    SetDropDownListStyle(source->dropDownListStyle_);
    SetDropDownRows(source->dropDownRows_);
    SetItemHeight(source->itemHeight_);
    // Revertable and the two events are copied directly and call no Changed here.
    revertable_ = source->revertable_;
    OnDrawItem = source->OnDrawItem;
    OnMeasureItem = source->OnMeasureItem;
}

void TqxCustomComboBoxProperties::SetDropDownListStyle(TqxEditDropDownListStyle Value) {
    if (dropDownListStyle_ == Value) return;
    dropDownListStyle_ = Value;
    Changed();
}

void TqxCustomComboBoxProperties::SetDropDownRows(Integer Value) {
    // A count below 1 is ignored, not clamped: with 8 rows set, SetDropDownRows(0) leaves 8 and
    // calls no Changed.
    if (Value < 1 || dropDownRows_ == Value) return;
    dropDownRows_ = Value;
    Changed();
}

void TqxCustomComboBoxProperties::SetItemHeight(Integer Value) {
    if (itemHeight_ == Value) return;
    itemHeight_ = Value;
    Changed();
}

Byte TqxCustomComboBoxProperties::GetTextEditingMode() {
    // The style determines how far typed text is bound to the items. InnerEditChanged relies on
    // the two restricted modes to resynchronise the list even while the popup is closed;
    // lsEditList falls to the default, free text.
    switch (dropDownListStyle_) {
    case lsEditFixedList: return qxtemItemOrEmpty;
    case lsFixedList: return qxtemItemsOnly;
    default: return qxtemFreeText;
    }
}

TqxEditControlClass TqxCustomComboBoxProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxComboBox>(); }

// The view data and view info classes belong together: the view data casts to
// TqxCustomComboBoxViewInfo and skips its owner-draw setup when the cast fails.
TClass TqxCustomComboBoxProperties::GetViewDataClass() const { return TqxCustomComboBoxViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomComboBoxProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxCustomComboBoxViewInfo>();
}

TClass TqxCustomComboBoxProperties::GetLookupDataClass() const { return TqxComboBoxLookupData::StaticClass(); }

TqxCustomEditPopupWindowClass TqxCustomComboBoxProperties::GetPopupWindowClass() const {
    return TqxCustomEditPopupWindowClass::Of<TqxComboBoxPopupWindow>();
}

QV_DEFINE_CLASS(TqxCustomComboBoxProperties) {
    using P = TqxCustomComboBoxProperties;
    // The names declared in this block are published by name in TqxComboBoxProperties, so a rename
    // has to be made in both places.
    c.Declare(L"DropDownListStyle", &P::DropDownListStyle, &P::SetDropDownListStyle).Default(lsEditList);
    c.Declare(L"DropDownRows", &P::DropDownRows, &P::SetDropDownRows).Default(8);
    c.Declare(L"ItemHeight", &P::ItemHeight, &P::SetItemHeight).Default(0);
    c.Declare(L"Revertable", &P::Revertable, &P::SetRevertable).Default(false);
    c.Declare(L"OnDrawItem", &P::OnDrawItem, &P::OnDrawItem);
    c.Declare(L"OnMeasureItem", &P::OnMeasureItem, &P::OnMeasureItem);
}

QV_DEFINE_CLASS(TqxComboBoxProperties) {
    using P = TqxComboBoxProperties;
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"BeepOnError", L"ButtonGlyph", L"CaseInsensitive",
               L"CharCase"});
    c.Property(L"DropDownAutoWidth", &P::DropDownAutoWidth, &P::SetDropDownAutoWidth).Default(true);
    c.Publish({L"DropDownListStyle", L"DropDownRows"});
    c.Property(L"DropDownSizeable", &P::DropDownSizeable, &P::SetDropDownSizeable).Default(false);
    c.Property(L"DropDownWidth", &P::DropDownWidth, &P::SetDropDownWidth).Default(0);
    c.Publish({L"HideSelection", L"IgnoreMaskBlank", L"ImeMode", L"ImeName", L"ImmediateDropDown", L"ImmediatePost",
               L"ImmediateUpdateText", L"IncrementalSearch", L"ItemHeight"});
    c.Property(L"Items", &P::Items, &P::SetItems);
    c.Publish({L"MaskKind", L"EditMask", L"MaxLength", L"OEMConvert", L"PopupAlignment", L"PostPopupValueOnTab",
               L"ReadOnly", L"Revertable"});
    c.Property(L"Sorted", &P::Sorted, &P::SetSorted).Default(false);
    c.Publish(L"UseLeftAlignmentOnEditing");
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"OnChange", L"OnCloseUp", L"OnDrawItem", L"OnEditValueChanged", L"OnInitPopup", L"OnMeasureItem",
               L"OnNewLookupDisplayText", L"OnPopup", L"OnValidate"});
}

// --- TqxCustomComboBoxInnerEdit ----------------------------------------------------

void TqxCustomComboBoxInnerEdit::Dispatch(TMessage& Message) {
    // The release raises no Click: the combo box clicks only for value changes.
    if (Message.Msg == WM_LBUTTONUP) {
        // The VCL raises Click on a button release while csClicked is set, so the flag must be
        // cleared before the inherited Dispatch sees the message.
        TControlState state = ControlState();
        state.Exclude(csClicked);
        SetControlState(state);
    }
    TqxCustomDropDownInnerEdit::Dispatch(Message);
}

QV_DEFINE_CLASS(TqxCustomComboBoxInnerEdit) { c.Constructor<TComponent*>(); }

// --- TqxCustomComboBoxViewInfo --------------------------------------------------------

TqxCustomComboBoxViewInfo::TqxCustomComboBoxViewInfo() {
    // Binding the handler does not by itself select custom drawing; the view data sets
    // CustomDrawAssigned separately for that.
    CustomDrawHandler = TqxTextEditCustomDrawHandler(this, &TqxCustomComboBoxViewInfo::CustomDraw);
}

void TqxCustomComboBoxViewInfo::CustomDraw(TObject*, TqxCanvas* ACanvas, const TRect& R) {
    DrawOwnerDrawnText(ACanvas, R);
}

void TqxCustomComboBoxViewInfo::DrawOwnerDrawnText(TqxCanvas* ACanvas, const TRect& R) {
    TOwnerDrawState state{odComboBoxEdit};
    // The state passed to the handler follows Focused, while the colours below follow Selected, so
    // the two can differ.
    if (Focused) {
        state += odSelected;
        state += odFocused;
    }
    if (Font) ACanvas->SetFont(Font);
    PrepareCanvasFont(ACanvas);
    // Colours are set after the font, so the chosen text colour wins over the one the font brings.
    // The event handler starts from this prepared canvas.
    ACanvas->SetBrushColor(Selected ? clHighlight : BackgroundColor);
    ACanvas->GetFont()->SetColor(Selected ? clHighlightText : TextColor);
    // With an editor at hand, DoDrawItem runs and the handler receives the combo box as sender.
    // Without one, the properties' event is called with a null sender, which handlers have to
    // expect.
    if (ComboBox) {
        ComboBox->DoDrawItem(ACanvas, OwnerDrawnItemIndex, R, state);
    } else if (auto* properties = dynamic_cast<TqxCustomComboBoxProperties*>(Properties);
               properties && properties->OnDrawItem.Assigned()) {
        properties->OnDrawItem(nullptr, ACanvas, OwnerDrawnItemIndex, R, state);
    }
}

QV_DEFINE_CLASS(TqxCustomComboBoxViewInfo) {}

// --- TqxCustomComboBoxViewData --------------------------------------------------------

void TqxCustomComboBoxViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                          TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TqxCustomDropDownEditViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    auto* vi = dynamic_cast<TqxCustomComboBoxViewInfo*>(AViewInfo);
    if (!vi) return;
    auto* properties = dynamic_cast<TqxCustomComboBoxProperties*>(Properties);
    auto* combo = dynamic_cast<TqxCustomComboBox*>(GetEdit());
    // Owner drawing in the edit area is limited to lsFixedList, the style that accepts nothing but
    // items, and needs a draw handler on the editor's own or its active properties.
    if (properties && properties->DropDownListStyle() == lsFixedList && combo && combo->IsOwnerDrawnItems()) {
        vi->OwnerDrawnItemIndex = combo->ItemIndex();
        vi->ComboBox = combo;
    } else {
        // Both fields are reset because the view info may still hold the results of an earlier
        // calculation.
        vi->OwnerDrawnItemIndex = -1;
        vi->ComboBox = nullptr;
    }
    // An index of -1 also covers a fixed list with no current item: even with a handler assigned,
    // CustomDrawAssigned is then false.
    vi->CustomDrawAssigned = vi->OwnerDrawnItemIndex != -1;
}

void TqxCustomComboBoxViewData::PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue,
                                                  TqxCustomEditViewInfo* AViewInfo) {
    TqxCustomDropDownEditViewData::PrepareDrawnValue(ACanvas, AValue, AViewInfo);
    auto* vi = dynamic_cast<TqxCustomComboBoxViewInfo*>(AViewInfo);
    auto* properties = dynamic_cast<TqxCustomComboBoxProperties*>(Properties);
    if (!vi || !properties) return;
    // A drawn value is painted without a live editor, so clearing ComboBox sends the drawing to
    // the properties' own event.
    vi->ComboBox = nullptr;
    // The item is found by its text, after the inherited call has run. If that text is the third
    // item, the index is 2 and the item is owner drawn; text missing from the list gives -1 and no
    // custom drawing.
    vi->OwnerDrawnItemIndex = properties->DropDownListStyle() == lsFixedList && properties->OnDrawItem.Assigned()
                                  ? properties->Items()->IndexOf(vi->Text)
                                  : -1;
    vi->CustomDrawAssigned = vi->OwnerDrawnItemIndex != -1;
}

QV_DEFINE_CLASS(TqxCustomComboBoxViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// --- TqxCustomComboBox ------------------------------------------------------------------

TqxCustomComboBox::TqxCustomComboBox(TComponent* AOwner)
    : TqxCustomComboBox(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomComboBoxProperties>()) {}

TqxCustomComboBox::TqxCustomComboBox(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomDropDownEdit(AOwner, APropertiesClass, TqxInnerEditClass::Of<TqxCustomComboBoxInnerEdit>()) {
    InitializeComboBox();
}

void TqxCustomComboBox::InitializeComboBox() {
    // OnClick comes from value changes only.
    TControlStyle style = ControlStyle();
    // Without csClickEvents the VCL does not turn mouse presses on the control into clicks.
    // InnerEditChanged raises the click itself when the current item changes.
    style.Exclude(csClickEvents);
    SetControlStyle(style);
}

// An editor without lookup data may still drop down; what prevents it is lookup data that reports
// no items.
bool TqxCustomComboBox::CanDropDown() { return !GetLookupData() || !GetLookupData()->HasNoItems(); }

void TqxCustomComboBox::Activate(TqxCustomEditData*& AEditData) {
    TqxCustomDropDownEdit::Activate(AEditData);
    // The selection is synchronised after the inherited activation, so that it follows the value
    // the editor has just been given.
    if (GetLookupData()) GetLookupData()->SyncSelection();
}

void TqxCustomComboBox::InnerEditChanged(TObject* Sender) {
    IqxTextEditLookupData* lookup = GetLookupData();
    Variant previous;
    // The value must be read before the inherited handler runs, since that call and SyncSelection
    // may move the current item.
    if (lookup) lookup->GetCurrentItemValue(previous);
    {
        // Clicks are locked while the text is processed. The inner block ends the lock before the
        // comparison below, otherwise SetModifiedAndClick would run with clicks still locked.
        LockClick(true);
        TScopeExit unlock([this] { LockClick(false); });
        TqxCustomDropDownEdit::InnerEditChanged(Sender);
        const Byte mode = ActiveProperties()->GetTextEditingMode();
        // The list follows the text if the popup is open, if a popup is pending with incremental
        // search off, or if the mode restricts text to items. Free text with no popup open or
        // pending leaves the selection alone. LookupTextFlag, which DblClick sets while it steps
        // through items, suppresses the synchronisation so that the text change does not feed back
        // into the list.
        if (lookup && !LookupTextFlag() &&
            (HasPopupWindow() || (!ActiveProperties()->CanIncrementalSearch() && IsPopupRequestPending()) ||
             mode == qxtemItemOrEmpty || mode == qxtemItemsOnly))
            lookup->SyncSelection();
    }
    if (!lookup) return;
    Variant current;
    lookup->GetCurrentItemValue(current);
    if (!SameKey(previous, current)) SetModifiedAndClick();
}

void TqxCustomComboBox::DblClick() {
    TqxCustomDropDownEdit::DblClick();
    IqxTextEditLookupData* lookup = GetLookupData();
    if (!lookup) return;
    LockChangeEvents(true);
    SetLookupTextFlag(true);
    // The guard undoes the flag and the lock in reverse order on each exit below, including the
    // early return. The commit at the end therefore still runs with both in force.
    TScopeExit done([this] {
        SetLookupTextFlag(false);
        LockChangeEvents(false);
    });
    // Stepping to the next item is meant for a closed list with Revertable on and items to step
    // through.
    if (HasPopupWindow() || !ActiveProperties()->Revertable() || lookup->HasNoItems()) return;
    Variant previous;
    lookup->GetCurrentItemValue(previous);
    lookup->StepCurrentItem(lsdNext, true);
    Variant current;
    lookup->GetCurrentItemValue(current);
    // The tests run left to right, so CheckEnteredValue is reached only for a changed item that
    // may be posted at once. If it returns false, nothing is committed.
    if (!SameKey(previous, current) && CanPostEditValue() && ActiveProperties()->ImmediatePost() &&
        CheckEnteredValue(true))
        CommitEditValue(false);
}

void TqxCustomComboBox::GetPopupContentSize(TSize& ASize) {
    // The size is zeroed first, so a caller gets an empty size when there is no lookup data or
    // popup window.
    ASize = TSize();
    IqxTextEditLookupData* lookup = GetLookupData();
    if (!lookup || !PopupWindow()) return;
    TqxCustomComboBoxProperties* properties = ActiveProperties();
    TRect e;
    PopupWindow()->ViewInfo()->GetClientExtent(e);
    TRect o;
    GetPopupOwnerRect(o);
    // The owner rectangle is in the parent's coordinates, while the work areas are in screen
    // coordinates. Converting the top left corner and adding the old width and height keeps the
    // size.
    if (Parent()) {
        const TPoint topLeft = Parent()->ClientToScreen(TPoint(o.Left, o.Top));
        o = TRect(topLeft.X, topLeft.Y, topLeft.X + o.Width(), topLeft.Y + o.Height());
    }
    TRect areaTop, areaBottom;
    // The upper and lower edges of the owner can lie on different monitors, so the room above and
    // the room below are measured against separate work areas.
    GetMonitorWorkArea(TPoint(o.Left, o.Top), areaTop);
    GetMonitorWorkArea(TPoint(o.Left, o.Bottom), areaBottom);
    // Room is what remains between owner and work area after the popup's own borders. With the
    // owner from 500 to 521, a work area from 0 to 1040, borders of 1 and no shadow, above is 498
    // and below is 517, so the list may be 517 high.
    Integer above = o.Top - areaTop.Top - e.Top - e.Bottom;
    if (PopupWindow()->DropShadow()) above += kEditPopupShadowWidth;
    const Integer below = areaBottom.Bottom - o.Bottom - e.Top - e.Bottom;
    const Integer maxHeight = std::max(above, below);
    Integer maxWidth;
    // A sizeable or auto-sized popup may use the width of the work area. Otherwise a positive
    // PopupWidth applies, and 0 falls back to the owner's width. With side borders of 1, a
    // PopupWidth of 200 leaves 198 for the list, and 0 with an owner 120 wide leaves 118.
    if (properties->PopupSizeable() || properties->PopupAutoSize())
        maxWidth = areaTop.Width() - e.Left - e.Right;
    else if (properties->PopupWidth() > 0)
        maxWidth = properties->PopupWidth() - e.Left - e.Right;
    else
        maxWidth = o.Width() - e.Left - e.Right;
    lookup->CalculateListSize(maxHeight, maxWidth, ASize);
}

void TqxCustomComboBox::SetupPopupWindow() {
    TqxCustomDropDownEdit::SetupPopupWindow();
    // A sizeable list always shows the panel with its grip.
    PopupWindow()->SetShowSysPanel(ActiveProperties()->PopupSizeable());
}

void TqxCustomComboBox::PopupWindowShowed(TObject* Sender) {
    TqxCustomDropDownEdit::PopupWindowShowed(Sender);
    IqxTextEditLookupData* lookup = GetLookupData();
    // Windows can send a mouse move to a window that appears under a resting pointer. The flag
    // marks it as one to skip, so opening the list does not count as pointing at a row.
    if (lookup && lookup->IsMouseOverList(GetCursorScreenPos())) SetSkipListMouseMove(true);
}

void TqxCustomComboBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TqxCustomDropDownEdit::MouseMove(Shift, X, Y);
    IqxTextEditLookupData* lookup = GetLookupData();
    // This applies to a drag that began with a press on the editor: the capture sends the moves
    // here even when the pointer is over the popup.
    if (!MouseCapture() || !HasPopupWindow() || !lookup) return;
    TWinControl* list = lookup->GetListControl();
    if (!list || !list->HandleAllocated()) return;
    const TPoint screen = ClientToScreen(TPoint(X, Y));
    const TPoint inPopup = PopupWindow()->ScreenToClient(screen);
    const TRect client = PopupWindow()->ViewInfo()->ClientRect;
    // Right and bottom are exclusive, as usual for a TRect: with a client area from 0 to 100, an X
    // of 99 is inside and 100 is not.
    if (inPopup.X < client.Left || inPopup.X >= client.Right || inPopup.Y < client.Top || inPopup.Y >= client.Bottom ||
        !lookup->IsMouseOverList(screen))
        return;
    // The list takes over the drag and highlights the row under the pointer.
    const TPoint local = list->ScreenToClient(screen);
    // The point is converted to the list's client coordinates because WM_LBUTTONDOWN carries them
    // in its LPARAM. Once the list has captured the mouse, the MouseCapture test above stops
    // further presses from being sent.
    SendMessageW(list->WindowHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.X, local.Y));
}

void TqxCustomComboBox::Dispatch(TMessage& Message) {
    // Covers releases that reach the combo box itself; those over the text are handled the same
    // way in the inner edit. The flag has to be cleared before the inherited call.
    if (Message.Msg == WM_LBUTTONUP) {
        TControlState state = ControlState();
        state.Exclude(csClicked);
        SetControlState(state);
    }
    TqxCustomDropDownEdit::Dispatch(Message);
}

void TqxCustomComboBox::ResetPopupHeight() {
    TqxCustomDropDownEditData* data = DropDownEditData();
    // A sizeable in-place editor resets the height in its edit data, leaving the properties
    // untouched. Without edit data, or outside in-place use, the height in the active properties
    // is reset.
    if (IsInplace() && ActiveProperties()->PopupSizeable() && data)
        data->PopupHeight = 0;
    else
        ActiveProperties()->SetPopupHeight(0);
}

void TqxCustomComboBox::DoDrawItem(TqxCanvas* ACanvas, Integer AIndex, const TRect& ARect, TOwnerDrawState AState) {
    if (Properties()->OnDrawItem.Assigned()) Properties()->OnDrawItem(this, ACanvas, AIndex, ARect, AState);
    // With a repository item, its handler runs after the editor's own and paints over that result.
    // The RepositoryItem test keeps a single handler from running twice when the active properties
    // are the editor's own.
    if (RepositoryItem() && ActiveProperties()->OnDrawItem.Assigned())
        ActiveProperties()->OnDrawItem(this, ACanvas, AIndex, ARect, AState);
}

void TqxCustomComboBox::DoMeasureItem(Integer AIndex, TqxCanvas* ACanvas, Integer& AHeight) {
    // AHeight is passed by reference through both handlers: if the editor's own sets 20, the
    // repository's receives 20 and may replace it.
    if (Properties()->OnMeasureItem.Assigned()) Properties()->OnMeasureItem(this, AIndex, ACanvas, AHeight);
    if (RepositoryItem() && ActiveProperties()->OnMeasureItem.Assigned())
        ActiveProperties()->OnMeasureItem(this, AIndex, ACanvas, AHeight);
}

bool TqxCustomComboBox::IsOwnerDrawnItems() {
    // One assigned handler is enough, matching the two sources DoDrawItem calls. No repository
    // test is needed, since asking the same object twice does not change the answer.
    return Properties()->OnDrawItem.Assigned() || ActiveProperties()->OnDrawItem.Assigned();
}

bool TqxCustomComboBox::IsOwnerMeasuredItems() {
    return Properties()->OnMeasureItem.Assigned() || ActiveProperties()->OnMeasureItem.Assigned();
}

QV_DEFINE_CLASS(TqxCustomComboBox) {}

// --- TqxComboBox -------------------------------------------------------------------------

TqxComboBox::TqxComboBox(TComponent* AOwner)
    : TqxCustomComboBox(AOwner, TqxCustomEditPropertiesClass::Of<TqxComboBoxProperties>()) {}

QV_DEFINE_CLASS(TqxComboBox) {
    using E = TqxComboBox;
    c.Constructor<TComponent*>();
    PublishEditorLayout(c);
    // Stored(false) keeps the index out of the form file, so no saved position can disagree with a
    // later change to the items.
    c.Property(L"ItemIndex", &E::ItemIndex, &E::SetItemIndex).Default(-1).Stored(false);
    PublishEditorStyles(c);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}
