// TqxButtonGroupItem and its collection, TqxCustomButtonGroupProperties, the
// button group's view data and view info, and TqxCustomButtonGroup.
#include "controls/editors/checkradio/button_group.h"

#include <algorithm>

#include "controls/editors/checkradio/button_parts.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

namespace {

// Division rounded up: 7 by 3 gives 3. A divisor of 0 gives 0, which is how an empty group comes
// to have no rows.
Integer CeilDiv(Integer A, Integer B) { return B > 0 ? (A + B - 1) / B : 0; }

}  // namespace

// --- TqxButtonGroupItem -----------------------------------------------------------

void TqxButtonGroupItem::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxButtonGroupItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The fields are copied directly so that one Changed call reports them together; SetCaption
    // and SetEnabled would each report on their own.
    caption_ = source->caption_;
    enabled_ = source->enabled_;
    tag_ = source->tag_;
    Changed(false);
}

void TqxButtonGroupItem::SetCaption(const String& Value) {
    if (caption_ == Value) return;
    caption_ = Value;
    Changed(false);
}

void TqxButtonGroupItem::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    enabled_ = Value;
    Changed(false);
}

QV_DEFINE_CLASS(TqxButtonGroupItem) {
    using I = TqxButtonGroupItem;
    c.Constructor<TCollection*>();
    c.Declare(L"Caption", &I::Caption, &I::SetCaption);
    c.Declare(L"Tag", &I::Tag, &I::SetTag).Default(0);
}

// --- TqxButtonGroupItems ----------------------------------------------------------

TqxButtonGroupItems::TqxButtonGroupItems(TPersistent* AOwner, TCollectionItemClass AItemClass)
    : TOwnedCollection(AOwner, AItemClass) {}

// Notes an insertion or removal for the Update that follows, with the item's index at this moment.
// Apart from cnExtracting, which is passed over, an action other than cnAdded counts as a
// deletion. pending_ stays set until Update has used it.
void TqxButtonGroupItems::Notify(TCollectionItem* Item, TCollectionNotification Action) {
    TOwnedCollection::Notify(Item, Action);
    if (Action == cnExtracting) return;
    pending_ = true;
    changedIndex_ = Item->Index();
    changeOperation_ = Action == cnAdded ? bgcAdded : bgcDeleted;
}

// Tells the owning properties what changed, in three cases. After Notify the recorded insertion or
// deletion stands; with an Item alone it is a change of that item; with neither, the collection
// changed as a whole and no single change is announced.
void TqxButtonGroupItems::Update(TCollectionItem* Item) {
    TOwnedCollection::Update(Item);
    const bool single = pending_ || Item;
    if (!pending_ && Item) {
        changedIndex_ = Item->Index();
        changeOperation_ = bgcChanged;
    }
    pending_ = false;
    auto* owner = dynamic_cast<TqxCustomEditProperties*>(Owner());
    if (!owner) return;
    // True just while owner->Changed() runs, since the index and operation describe this one
    // change. SetButtonCount asks for it to learn whether it may replay a single insertion or
    // deletion; the scope guard clears it on an exception too.
    notifying_ = single;
    TScopeExit clear([this] { notifying_ = false; });
    owner->Changed();
}

QV_DEFINE_CLASS(TqxButtonGroupItems) {}

// --- TqxCustomButtonGroupProperties ---------------------------------------------------

TqxCustomButtonGroupProperties::~TqxCustomButtonGroupProperties() {
    // Deleting the items can run Notify and Update, which call Changed on these properties. The
    // update bracket keeps such calls from being acted on while the object is being taken apart.
    BeginUpdate();
    items_.reset();
    EndUpdate(false);
}

void TqxCustomButtonGroupProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomButtonGroupProperties*>(Source);
    if (!source) {
        TqxCustomGroupBoxProperties::Assign(Source);
        return;
    }
    // The bracket joins the changes of columns, items and wrapping into one notification; the
    // guard ends it even if an assignment throws.
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(true); });
    TqxCustomGroupBoxProperties::Assign(Source);
    SetColumns(source->columns_);
    Items()->Assign(source->Items());
    SetWordWrap(source->wordWrap_);
}

void TqxCustomButtonGroupProperties::SetColumns(Integer Value) {
    // Raised to 1 before the comparison, so setting 0 on a group with one column changes nothing.
    Value = std::max<Integer>(Value, 1);
    if (columns_ == Value) return;
    columns_ = Value;
    Changed();
}

void TqxCustomButtonGroupProperties::SetWordWrap(bool Value) {
    if (wordWrap_ == Value) return;
    wordWrap_ = Value;
    Changed();
}

// The collection is made on the first call and belongs to items_; callers must not delete it.
// Being const, the method can serve the layout code as well as the setters.
TqxButtonGroupItems* TqxCustomButtonGroupProperties::Items() const {
    if (!items_) items_.reset(CreateItems());
    return items_.get();
}

TqxButtonGroupItems* TqxCustomButtonGroupProperties::CreateItems() const {
    // The collection needs a non-const owner because its Update calls Changed on it.
    return new TqxButtonGroupItems(const_cast<TqxCustomButtonGroupProperties*>(this),
                                   TCollectionItemClass::Of<TqxButtonGroupItem>());
}

// The columns really used, which can be fewer than Columns, because items fill each column from
// top to bottom. With 5 items and Columns 4, two rows are needed, and two rows fill only 3
// columns. An empty group has none.
Integer TqxCustomButtonGroupProperties::GetColumnCount() const {
    const Integer n = Items()->Count();
    if (n == 0) return 0;
    const Integer c = std::max<Integer>(std::min(columns_, n), 1);
    return CeilDiv(n, CeilDiv(n, c));
}

Integer TqxCustomButtonGroupProperties::GetRowCount() const { return CeilDiv(Items()->Count(), GetColumnCount()); }

TqxCustomEditProperties* TqxCustomButtonGroupProperties::CreatePreviewProperties() {
    // The cast relies on the inherited method returning properties of this class or a descendant.
    auto* preview =
        static_cast<TqxCustomButtonGroupProperties*>(TqxCustomGroupBoxProperties::CreatePreviewProperties());
    for (const wchar_t* caption : {L"A", L"B", L"C"})
        static_cast<TqxButtonGroupItem*>(preview->Items()->Add())->SetCaption(caption);
    // Three items in three columns make a single row.
    preview->SetColumns(3);
    return preview;
}

TqxEditControlClass TqxCustomButtonGroupProperties::GetEditClass() const {
    return TqxEditControlClass(TqxCustomButtonGroup::StaticClass());
}

TClass TqxCustomButtonGroupProperties::GetViewDataClass() const { return TqxButtonGroupViewData::StaticClass(); }

TqxContainerViewInfoClass TqxCustomButtonGroupProperties::GetViewInfoClass() const {
    return TqxContainerViewInfoClass::Of<TqxButtonGroupViewInfo>();
}

// The two values differ in bit 0x0020 alone, which is set once the group has an item.
Word TqxCustomButtonGroupProperties::GetCapabilityFlags() { return Items()->Count() == 0 ? 0x088F : 0x08AF; }

QV_DEFINE_CLASS(TqxCustomButtonGroupProperties) {
    using P = TqxCustomButtonGroupProperties;
    c.Declare(L"Columns", &P::Columns, &P::SetColumns).Default(1);
    c.Declare(L"WordWrap", &P::WordWrap, &P::SetWordWrap).Default(false);
}

// --- View info ---------------------------------------------------------------------

QV_DEFINE_CLASS(TqxButtonGroupButtonViewInfo) { c.Constructor<>(); }

// The view data reads and writes Caption, Column and Row through Button(i), so the view info must
// create its buttons from this class.
TqxEditButtonViewInfoClass TqxButtonGroupViewInfo::GetButtonViewInfoClass() const {
    return TqxEditButtonViewInfoClass::Of<TqxButtonGroupButtonViewInfo>();
}

QV_DEFINE_CLASS(TqxButtonGroupViewInfo) { c.Constructor<>(); }

// --- TqxButtonGroupViewData ----------------------------------------------------------

Integer TqxButtonGroupViewData::GetDrawTextFlags() {
    Integer flags = qxAlignLeft | qxAlignVCenter | qxShowPrefix;
    // Word breaking applies while MeasuringWrapped is set, as GetConstantPartSize does around its
    // measuring loop; otherwise a caption is one line.
    flags |= MeasuringWrapped ? qxWordBreak | qxDontClip : qxSingleLine;
    return flags;
}

// Default metrics, whatever the arguments. An implementation that uses the canvas must cope with
// null, since CalculateButtonPositions passes none.
void TqxButtonGroupViewData::GetButtonMetrics(bool, TqxCanvas*, TqxButtonGroupMetrics& AMetrics) {
    AMetrics = TqxButtonGroupMetrics();
}

bool TqxButtonGroupViewData::IsButtonNativeStyle(TqxLookAndFeel* ALookAndFeel) {
    return ALookAndFeel && ALookAndFeel->GetNativeStyle() && NativeStyleThemeUsable(totButton);
}

TqxEditButtonStyle TqxButtonGroupViewData::ItemButtonStyle() const {
    // In place the look and feel decides; a standalone group follows its own border style instead.
    if (IsInplace) {
        switch (Style->LookAndFeel()->GetKind()) {
        case lfFlat: return btsFlat;
        case lfUltraFlat: return btsUltraFlat;
        case lfOffice11: return btsOffice11;
        default: return bts3D;
        }
    }
    // GetBorderStyle is not const, hence the cast. Single, thick and flat borders share the flat
    // button style.
    switch (const_cast<TqxButtonGroupViewData*>(this)->GetBorderStyle()) {
    case ebsUltraFlat: return btsUltraFlat;
    case ebsOffice11: return btsOffice11;
    case ebsSingle:
    case ebsThick:
    case ebsFlat: return btsFlat;
    default: return bts3D;
    }
}

// Expects the view info to have one button per item already, since captions are fetched by button
// index; CalculateButtonsViewInfo sets the count first.
void TqxButtonGroupViewData::InitializeButtons(TqxCustomEditViewInfo* AViewInfo) {
    auto* vi = static_cast<TqxButtonGroupViewInfo*>(AViewInfo);
    TqxButtonGroupItems* items = GroupProperties()->Items();
    const Integer rows = std::max<Integer>(GroupProperties()->GetRowCount(), 1);
    const TqxEditButtonStyle style = ItemButtonStyle();
    for (Integer i = 0; i < vi->ButtonCount(); ++i) {
        TqxButtonGroupButtonViewInfo* button = vi->Button(i);
        button->Data.Style = style;
        button->Caption = items->ItemCaption(i);
        // Items run down a column before the next one starts: with 2 rows, item 3 lands in column
        // 1, row 1. rows is kept at 1 or more for these divisions.
        button->Column = i / rows;
        button->Row = i % rows;
    }
}

// Splits the content area into equal cells, in the same column-first order as InitializeButtons.
// ArrangeButtons later gives these bounds to the child controls, so the view info and the windows
// agree.
void TqxButtonGroupViewData::CalculateButtonPositions(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo) {
    auto* vi = static_cast<TqxButtonGroupViewInfo*>(AViewInfo);
    const Integer columns = GroupProperties()->GetColumnCount();
    const Integer rows = GroupProperties()->GetRowCount();
    if (columns == 0 || rows == 0) return;
    TRect extent;
    GetContentExtent(ACanvas, AViewInfo, extent);
    TqxButtonGroupMetrics metrics;
    GetButtonMetrics(false, nullptr, metrics);
    const TRect& b = vi->Bounds;
    // The gaps between columns come off before the division: a content width of 100 with 3 columns
    // and a spacing of 5 gives 30 each. Pixels lost in rounding stay unused at the right.
    const Integer columnWidth = (b.Width() + metrics.ColumnAreaWidthCorrection - extent.Left - extent.Right -
                                 (columns - 1) * metrics.ColumnSpacing) /
                                columns;
    const Integer available = b.Bottom - (b.Top + extent.Top) - extent.Bottom;
    const Integer rowHeight = available / rows;
    // Half of the height left over by the division goes above the first row: 50 pixels for 3 rows
    // give rows of 16 and a start 1 pixel lower.
    const Integer firstTop = b.Top + extent.Top + (available % rows) / 2;
    for (Integer i = 0; i < vi->ButtonCount(); ++i) {
        const Integer k = i / rows;
        const Integer j = i % rows;
        const Integer left = b.Left + extent.Left + (columnWidth + metrics.ColumnSpacing) * k + metrics.LeftOffset;
        const Integer top = firstTop + rowHeight * j;
        TqxButtonGroupButtonViewInfo* button = vi->Button(i);
        button->Bounds = TRect(left, top, left + columnWidth, top + rowHeight);
        button->VisibleBounds = button->Bounds;
    }
}

void TqxButtonGroupViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                       TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TqxGroupBoxViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    // The flags and margins are added after the inherited calculation; a view info of another
    // class keeps just the inherited result.
    if (auto* vi = dynamic_cast<TqxButtonGroupViewInfo*>(AViewInfo)) {
        vi->CaptionFlags = GetDrawTextFlags();
        vi->MarginsRect = GetMarginsRect();
    }
}

// Works out each button's state from the pointer, the mouse button and the state it had before.
// The old states must therefore be read before the count and the states are overwritten. Layout
// comes next, because the hit test in the loop needs the new bounds.
void TqxButtonGroupViewData::CalculateButtonsViewInfo(TqxCanvas* ACanvas, const TRect&, const TPoint& P, Integer Button,
                                                      TShiftState Shift, TqxCustomEditViewInfo* AViewInfo,
                                                      bool AIsMouseEvent) {
    auto* vi = dynamic_cast<TqxButtonGroupViewInfo*>(AViewInfo);
    if (!vi) return;
    const Integer count = GroupProperties()->Items()->Count();
    // States the buttons had before, by index.
    std::vector<TqxEditButtonState> previous;
    for (Integer i = 0; i < vi->ButtonCount(); ++i) previous.push_back(vi->Button(i)->Data.State);
    // PressedButton is reset below, so a mouse event keeps its old value here; otherwise -1
    // matches no button.
    const Integer wasPressed = AIsMouseEvent ? vi->PressedButton : -1;
    vi->SetButtonCount(count);
    vi->PressedButton = -1;
    vi->HotButton = -1;
    vi->RepaintButtons = false;
    if (count == 0) return;
    InitializeButtons(AViewInfo);
    CalculateButtonPositions(ACanvas, AViewInfo);
    const bool native = IsButtonNativeStyle(Style->LookAndFeel());
    const TqxEditButtonTransparency transparency = StyleButtonTransparency();
    const bool hot = ContainerState.Contains(qcsHot);
    const TShiftState leftOnly{ssLeft};
    const TShiftState leftDouble{ssLeft, ssDouble};
    for (Integer i = 0; i < count; ++i) {
        TqxButtonGroupButtonViewInfo* button = vi->Button(i);
        button->ButtonIndex = i;
        button->Data.NativeStyle = native;
        // ebtInactive makes a button transparent as long as the group is neither focused nor hot.
        button->Data.Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Focused && !hot);
        button->Data.BackgroundColor = vi->BackgroundColor;
        // A button beyond the earlier count starts as normal. The old states go by index, not by
        // item.
        const TqxEditButtonState before = i < static_cast<Integer>(previous.size()) ? previous[i] : ebsNormal;
        TqxEditButtonState state = ebsNormal;
        // A button that IsButtonPressed reports shows as pressed wherever the pointer is, even
        // while designing, but a disabled group still wins over it.
        const bool forced = IsButtonPressed(AViewInfo, i);
        if (!Enabled) {
            state = ebsDisabled;
        } else if (forced || (!IsDesigning && PointIn(button->Bounds, P))) {
            // The pointer returning to the captured button with the left button still held.
            // Leaving the button made it normal; coming back presses it again if CanPressButton
            // agrees.
            const bool captureMove =
                Button == qxcmbNone && Shift.Contains(ssLeft) && before == ebsNormal && i == GetCapturedButtonIndex();
            // The shift state must match exactly, so a left press with Ctrl held does not count.
            const bool leftPress = Button == qxcmbLeft && (Shift == leftOnly || Shift == leftDouble);
            const bool stillPressed = before == ebsPressed && Shift.Contains(ssLeft);
            // Plain hovering does not ask for a repaint of the buttons.
            if (forced || leftPress || stillPressed || captureMove) vi->RepaintButtons = true;
            // Hot needs an empty shift state: with Ctrl held and nothing pressed, the button under
            // the pointer stays normal. The pressed branch covers a forced button, a return to the
            // captured one, a permitted left press, and a button already down while the left
            // button is held.
            if (!forced && Shift.Empty() && !captureMove) {
                state = ebsHot;
                vi->HotButton = i;
            } else if (forced || (captureMove && CanPressButton(AViewInfo, i)) ||
                       ((Shift == leftOnly || Shift == leftDouble) &&
                        ((Button == qxcmbLeft && CanPressButton(AViewInfo, i)) || i == wasPressed)) ||
                       stillPressed) {
                state = ebsPressed;
                vi->PressedButton = i;
            }
        }
        button->Data.State = state;
        CalculateButtonNativeInfo(AViewInfo, button);
    }
}

// Without a width limit (Width below 0) the size comes from the captions and WordWrap plays no
// part. With one, the width is taken as given and the height is worked out from it.
void TqxButtonGroupViewData::GetConstantPartSize(TqxCanvas* ACanvas, const TqxEditSizeProperties& AEditSizeProperties,
                                                 TSize& AMinContentSize, TqxCustomEditViewInfo*, TSize& ASize) {
    AMinContentSize = TSize(0, 0);
    ACanvas->SetFont(Style->GetPaintFont());
    TSize margins;
    GetContentMarginsSize(margins);
    // A capital and a letter with a descender give the full height of a text line.
    const Integer textHeight = ACanvas->TextHeight(L"Zg") + margins.cy;
    TqxButtonGroupItems* items = GroupProperties()->Items();
    const Integer n = items->Count();
    const Integer columns = GroupProperties()->GetColumnCount();
    const Integer rows = GroupProperties()->GetRowCount();
    TqxButtonGroupMetrics metrics;
    const bool limited = AEditSizeProperties.Width >= 0;
    GetButtonMetrics(limited, ACanvas, metrics);
    // An empty group is one text line high. Returning here also keeps the column count of 0 out of
    // the division below.
    if (n == 0) {
        ASize = TSize(limited ? AEditSizeProperties.Width : 0, textHeight);
        return;
    }
    if (!limited) {
        Integer widest = 0;
        for (Integer i = 0; i < n; ++i) widest = std::max(widest, ACanvas->TextWidth(items->ItemCaption(i)));
        // Columns are equally wide, so the widest caption sizes them all. With a caption of 40,
        // gap 4, glyph 13, two columns, spacing 6 and no margin the width is 57 * 2 + 6 = 120.
        ASize.cx = (widest + metrics.TextGap + metrics.GlyphWidth) * columns + (columns - 1) * metrics.ColumnSpacing +
                   metrics.TotalHorizontalMargin;
        ASize.cy = std::max(metrics.GlyphHeight, textHeight) * rows;
        return;
    }
    const Integer width = AEditSizeProperties.Width;
    // The room a caption has in its column: a width of 200 with two columns, spacing 10, glyph 13
    // and gap 4, no margins or correction, leaves 95 - 17 = 78. It is kept at 1 or more, so a very
    // narrow group can still be measured.
    const Integer textWidth = std::max<Integer>((width + metrics.WidthCorrection - InplaceMargins.Left -
                                                 InplaceMargins.Right - (columns - 1) * metrics.ColumnSpacing) /
                                                        columns -
                                                    metrics.GlyphWidth - metrics.TextGapWithWidthLimit,
                                                1);
    Integer rowHeight = textHeight;
    if (GroupProperties()->WordWrap()) {
        // Makes GetDrawTextFlags return the word-break flags for the loop; the guard resets it
        // afterwards, so later calls get the single-line flags again.
        MeasuringWrapped = true;
        TScopeExit done([this] { MeasuringWrapped = false; });
        // The measuring rectangle starts with no height, so the text is aligned to its top rather
        // than centred.
        const Integer flags = (GetDrawTextFlags() & ~(qxAlignVCenter | qxAlignBottom)) | qxAlignTop;
        for (Integer i = 0; i < n; ++i) {
            const String caption = items->ItemCaption(i);
            if (caption.empty()) continue;
            TRect r(0, 0, textWidth, 0);
            ACanvas->CalculateTextRect(caption, r, flags);
            // The tallest wrapped caption sets the height of every row, as
            // CalculateButtonPositions makes all rows equal. Empty captions keep the one-line
            // height.
            rowHeight = std::max(rowHeight, r.Height() + margins.cy);
        }
    }
    ASize = TSize(width, rowHeight * rows);
}

QV_DEFINE_CLASS(TqxButtonGroupViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// --- TqxCustomButtonGroup --------------------------------------------------------------

TqxCustomButtonGroup::TqxCustomButtonGroup(TComponent* AOwner)
    : TqxCustomButtonGroup(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomButtonGroupProperties>()) {}

TqxCustomButtonGroup::TqxCustomButtonGroup(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomGroupBox(AOwner, APropertiesClass) {
    InitializeButtonGroup();
}

void TqxCustomButtonGroup::InitializeButtonGroup() { SetTabStop(true); }

TqxCustomButtonGroup::~TqxCustomButtonGroup() {
    // Walks a copy, because a deleted button takes itself out of buttons_.
    for (TWinControl* button : std::vector<TWinControl*>(buttons_)) delete button;
    buttons_.clear();
}

// Takes the button off the list without deleting it; a button that is not listed changes nothing.
void TqxCustomButtonGroup::ForgetButton(TWinControl* AButton) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), AButton), buttons_.end());
}

// Compares window handles with the one that has the keyboard focus. The HandleAllocated test comes
// first, so a button without a window is passed over; -1 means that no button has the focus.
Integer TqxCustomButtonGroup::FocusedButtonIndex() const {
    const HWND focus = GetFocus();
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->HandleAllocated() && buttons_[i]->WindowHandle() == focus) return static_cast<Integer>(i);
    return -1;
}

// Stops at the shorter of the two lists, as the controls and the view info can differ in count
// while items change.
void TqxCustomButtonGroup::ArrangeButtons() {
    TqxCustomEditViewInfo* vi = GetViewInfo();
    if (!vi) return;
    for (Integer i = 0; i < ButtonCount() && i < vi->ButtonCount(); ++i)
        buttons_[i]->SetBoundsRect(vi->ButtonInfo(i)->Bounds);
}

void TqxCustomButtonGroup::InitializeButton(TWinControl* AButton) {
    AButton->SetParentShowHint(false);
    AButton->SetParent(this);
    // The child windows receive the input, so these handlers pass it on to the group, which then
    // acts as one control towards its own event handlers.
    AButton->OnDragDrop = TDragDropEvent(this, &TqxCustomButtonGroup::ButtonDragDrop);
    AButton->OnDragOver = TDragOverEvent(this, &TqxCustomButtonGroup::ButtonDragOver);
    AButton->OnKeyDown = TKeyEvent(this, &TqxCustomButtonGroup::ButtonKeyDown);
    AButton->OnKeyPress = TKeyPressEvent(this, &TqxCustomButtonGroup::ButtonKeyPress);
    AButton->OnKeyUp = TKeyEvent(this, &TqxCustomButtonGroup::ButtonKeyUp);
    AButton->OnMouseDown = TMouseEvent(this, &TqxCustomButtonGroup::ButtonMouseDown);
    AButton->OnMouseMove = TMouseMoveEvent(this, &TqxCustomButtonGroup::ButtonMouseMove);
    AButton->OnMouseUp = TMouseEvent(this, &TqxCustomButtonGroup::ButtonMouseUp);
    AButton->OnMouseWheel = TMouseWheelEvent(this, &TqxCustomButtonGroup::ButtonMouseWheel);
}

// First replays a single insertion or deletion at its own index, then adds or deletes at the end
// until the count fits. Deleting the second of three items thus removes the second control, and
// the third keeps its window and focus. Both deletions rely on a button leaving buttons_ as it is
// destroyed; the shrinking loop would not end otherwise.
void TqxCustomButtonGroup::SetButtonCount(Integer ACount) {
    auto* items = GetActiveProperties() ? ActiveProperties()->Items() : nullptr;
    auto add = [this](size_t AAt) {
        TWinControl* button = CreateButton();
        // CreateButton may give no control; the list then stays as it was.
        if (!button) return;
        // CreateButton may have listed it already; it belongs at AAt.
        ForgetButton(button);
        buttons_.insert(buttons_.begin() + std::min(AAt, buttons_.size()), button);
        InitializeButton(button);
    };
    if (items && items->Notifying()) {
        const Integer index = items->ChangedItemIndex();
        switch (items->ChangedItemOperation()) {
        case bgcAdded: add(static_cast<size_t>(std::max<Integer>(index, 0))); break;
        case bgcDeleted:
            if (index >= 0 && index < ButtonCount()) delete buttons_[index];  // the button leaves the list itself
            break;
        default: break;
        }
    }
    while (ButtonCount() > ACount) delete buttons_.back();
    while (ButtonCount() < ACount) {
        const Integer before = ButtonCount();
        add(buttons_.size());
        // Without this exit the loop would never end when CreateButton gives no control.
        if (ButtonCount() == before) break;
    }
}

void TqxCustomButtonGroup::UpdateButtonStyles() {
    TqxContainerStyle* active = ActiveStyle();
    if (!active) return;
    for (TWinControl* button : buttons_) {
        button->SetColor(active->Color());
        // Assign replaces the whole font, colour included, so the text colour has to be set after
        // it.
        button->Font()->Assign(GetStyle()->GetPaintFont());
        button->Font()->SetColor(active->GetTextColor());
    }
}

// Brings the child controls in line with the items: count, enabled state, layout and cursor. The
// flag turns away nested calls, since the steps below can themselves raise changes that lead back
// here.
void TqxCustomButtonGroup::UpdateButtons() {
    if (updatingButtons_) return;
    updatingButtons_ = true;
    TScopeExit done([this] { updatingButtons_ = false; });
    TqxButtonGroupItems* items = ActiveProperties()->Items();
    SetButtonCount(items->Count());
    for (Integer i = 0; i < ButtonCount(); ++i)
        buttons_[i]->SetEnabled(Enabled() && i < items->Count() && items->Items(i)->Enabled());
    RefreshContainer(false);
    for (TWinControl* button : buttons_) button->SetCursor(Cursor());
}

// The focus usually lies in a child button's window, and the group counts as focused then too.
bool TqxCustomButtonGroup::Focused() {
    if (TqxCustomGroupBox::Focused()) return true;
    return FocusedButtonIndex() != -1;
}

void TqxCustomButtonGroup::PropertiesChanged(TObject* Sender) {
    // While the properties are still being read the item list is incomplete; Loaded updates the
    // buttons at the end.
    if (!ComponentState().Contains(csReading)) UpdateButtons();
    TqxCustomGroupBox::PropertiesChanged(Sender);
}

void TqxCustomButtonGroup::ContainerStyleChanged(TObject* Sender) {
    TqxCustomGroupBox::ContainerStyleChanged(Sender);
    // UpdateButtons needs the active properties, and a style change can arrive before there are
    // any.
    if (!ComponentState().Contains(csLoading) && GetActiveProperties()) UpdateButtons();
}

void TqxCustomButtonGroup::CursorChanged() {
    TqxCustomGroupBox::CursorChanged();
    UpdateButtons();
}

void TqxCustomButtonGroup::Loaded() {
    TqxCustomGroupBox::Loaded();
    UpdateButtons();
    // After UpdateButtons, so that the value is shown on a full set of buttons; CreateHandle keeps
    // the same order.
    SynchronizeDisplayValue();
}

void TqxCustomButtonGroup::CreateHandle() {
    TqxCustomGroupBox::CreateHandle();
    UpdateButtons();
    SynchronizeDisplayValue();
}

bool TqxCustomButtonGroup::RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent) {
    const bool result = TqxCustomGroupBox::RefreshViewState(P, AButton, AShift, AIsMouseEvent);
    // The inherited call must come first, as the button bounds are taken from the view info it
    // refreshes.
    ArrangeButtons();
    UpdateButtonStyles();
    return result;
}

// Activates the editor and hands the mouse action that did so to the button under the pointer, so
// the same click also works the button. X and Y are in the parent's coordinates and are converted
// by way of the screen.
void TqxCustomButtonGroup::ActivateByMouse(TShiftState Shift, Integer X, Integer Y, TqxCustomEditData*& AEditData) {
    Activate(AEditData);
    const TPoint p = Parent() ? ScreenToClient(Parent()->ClientToScreen(TPoint(X, Y))) : TPoint(X, Y);
    TqxCustomEditViewInfo* vi = GetViewInfo();
    if (!vi) return;
    for (Integer i = 0; i < ButtonCount() && i < vi->ButtonCount(); ++i) {
        const TRect r = vi->ButtonInfo(i)->Bounds;
        if (!PointIn(r, p) || !buttons_[i]->HandleAllocated()) continue;
        // The message carries the middle of the button in its own client coordinates, not the real
        // point: 40, 10 for a button of 80 by 20.
        const LPARAM centre = MAKELPARAM((r.Right - r.Left) / 2, (r.Bottom - r.Top) / 2);
        WPARAM keys = 0;
        if (Shift.Contains(ssShift)) keys |= MK_SHIFT;
        if (Shift.Contains(ssCtrl)) keys |= MK_CONTROL;
        if (Shift.Contains(ssLeft)) keys |= MK_LBUTTON;
        // With the left button held the button gets a press, otherwise a release. SendMessageW
        // returns after the button has handled it.
        SendMessageW(buttons_[i]->WindowHandle(), Shift.Contains(ssLeft) ? WM_LBUTTONDOWN : WM_LBUTTONUP, keys, centre);
        break;
    }
}

// Moves the focus between buttons laid out column by column. True means the key is used up, even
// at an edge where nothing moves, so an arrow does not carry the focus out of the group. False
// means another key, or that no button has the focus.
bool TqxCustomButtonGroup::MoveFocusByArrow(Word Key) {
    if (Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN) return false;
    const Integer focused = FocusedButtonIndex();
    if (focused == -1) return false;
    const Integer n = ButtonCount();
    const Integer rows = std::max<Integer>(ActiveProperties()->GetRowCount(), 1);
    const Integer column = focused / rows;
    const Integer row = focused % rows;
    // The last column may hold fewer rows.
    const Integer rowsHere = std::min(rows, n - (focused - row));
    Integer target = -1;
    switch (Key) {
    case VK_LEFT: target = column > 0 ? focused - rows : -1; break;
    case VK_UP: target = row > 0 ? focused - 1 : -1; break;
    // The neighbour on the right may not exist: from item 3 of 5 with 2 rows, index 5 is past the
    // end.
    case VK_RIGHT: target = focused + rows < n ? focused + rows : -1; break;
    default: target = row < rowsHere - 1 ? focused + 1 : -1; break;
    }
    // A button that cannot take the focus stops the move; it is not skipped.
    if (target >= 0 && buttons_[target]->CanFocus()) buttons_[target]->SetFocus();
    return true;
}

void TqxCustomButtonGroup::DoEditKeyDown(Word& Key, TShiftState Shift) {
    if (FocusedButtonIndex() == -1) return;
    if (MoveFocusByArrow(Key)) {
        // A zero key tells the caller that the key has been used.
        Key = 0;
        return;
    }
    TqxCustomGroupBox::DoEditKeyDown(Key, Shift);
}

void TqxCustomButtonGroup::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
        TqxCustomGroupBox::Dispatch(Message);
        // The enabled state of each button depends on the group's, so all of them are set again.
        UpdateButtons();
        return;
    case WM_WINDOWPOSCHANGED:
        TqxCustomGroupBox::Dispatch(Message);
        // The buttons show the parent through them: what they showed moved with the group.
        if (!IsDestroying() && HandleAllocated() && IsTransparentBackground())
            RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
        return;
    default: break;
    }
    // The arrows of a focused button come here before the form's dialog navigation takes them.
    if (Message.Msg == CM_CHILDKEY) {
        const Word key = static_cast<Word>(Message.WParam);
        auto* sender = reinterpret_cast<TWinControl*>(Message.LParam);
        // The sender is only looked up in the list, so keys from other child controls go on to the
        // inherited handling.
        if (std::find(buttons_.begin(), buttons_.end(), sender) != buttons_.end() && MoveFocusByArrow(key)) {
            Message.Result = 1;
            return;
        }
    }
    TqxCustomGroupBox::Dispatch(Message);
}

// The position arrives relative to the button. Adding its Left and Top makes it relative to the
// group: 5, 4 on a button at 10, 30 becomes 15, 34. The other handlers with a position do the
// same.
void TqxCustomButtonGroup::ButtonDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y) {
    auto* button = static_cast<TControl*>(Sender);
    DragDrop(Source, X + button->Left(), Y + button->Top());
}

void TqxCustomButtonGroup::ButtonDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                          bool& Accept) {
    auto* button = static_cast<TControl*>(Sender);
    Accept = DoDragOver(Source, X + button->Left(), Y + button->Top(), State);
}

// Key goes on by reference, so a change made by the group's handler, such as clearing it, reaches
// the button.
void TqxCustomButtonGroup::ButtonKeyDown(TObject*, Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }

void TqxCustomButtonGroup::ButtonKeyPress(TObject*, WideChar& Key) { KeyPress(Key); }

void TqxCustomButtonGroup::ButtonKeyUp(TObject*, Word& Key, TShiftState Shift) { KeyUp(Key, Shift); }

void TqxCustomButtonGroup::ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                           Integer Y) {
    auto* button = static_cast<TControl*>(Sender);
    // Marks the press as forwarded from a button for as long as the group's MouseDown runs; the
    // guard clears the mark even on an exception. Moves and releases are passed on without it.
    SetForwardedMouseEvent(true);
    TScopeExit done([this] { SetForwardedMouseEvent(false); });
    MouseDown(Button, Shift, X + button->Left(), Y + button->Top());
}

void TqxCustomButtonGroup::ButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
    auto* button = static_cast<TControl*>(Sender);
    MouseMove(Shift, X + button->Left(), Y + button->Top());
}

// The wheel is not passed to the group; Handled false leaves it to the normal processing.
void TqxCustomButtonGroup::ButtonMouseWheel(TObject*, TShiftState, Integer, TPoint, bool& Handled) { Handled = false; }

void TqxCustomButtonGroup::ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                         Integer Y) {
    auto* button = static_cast<TControl*>(Sender);
    MouseUp(Button, Shift, X + button->Left(), Y + button->Top());
}

QV_DEFINE_CLASS(TqxCustomButtonGroup) {}
