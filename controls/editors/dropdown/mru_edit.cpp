// TqxCustomMRUEditProperties, TqxCustomMRUEdit, TqxMRUEdit and the
// registration of the "MRUEdit" kind.
#include "controls/editors/dropdown/mru_edit.h"

#include <algorithm>

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"

namespace {

// Keeps the lookup list of a combo box in most-recently-used order. A text reaches AddItem when
// Enter is pressed, when a validated text is stored, or when the current list item changes. The
// last way is shut while stepping_ is set, because reordering during a walk through the list would
// disturb the walk. The properties hold the length limit and a fixed pair of buttons, 0 for the
// drop-down and 1 for the ellipsis, and the click and glyph code relies on those numbers. Unit
// start registers the properties class for the editor repository.
bool mruEditRegistered = false;

void StartMRUEdit() {
    // A repeated start leaves at once, so the class is registered a single time.
    if (mruEditRegistered) return;
    mruEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxMRUEditProperties::StaticClass(), GetEditText(sqxSEditRepositoryMRUItem));
}

// These keys move the current item while the list is closed. DoEditKeyDown uses the answer to tell
// walking from choosing.
bool IsStepKey(Word Key) {
    return Key == VK_UP || Key == VK_DOWN || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_HOME || Key == VK_END;
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 44, EditorsMRUEdit, StartMRUEdit, nullptr);

// --- TqxCustomMRUEditProperties ----------------------------------------------------

TqxCustomMRUEditProperties::TqxCustomMRUEditProperties(TPersistent* AOwner) : TqxCustomComboBoxProperties(AOwner) {
    BeginUpdate();
    // The second button shows the glyph and is clicked by ClickKey; the first stays the drop-down.
    TqxEditButton* ellipsis = Buttons()->Add();
    // Add appends, so index 1 is right only because the base has already made button 0.
    // SetShowEllipsis, DoButtonClick and PropertiesChanged count on the same positions.
    SetGlyphButtonIndex(1);
    ellipsis->SetKind(bkEllipsis);
    ellipsis->SetDefault(true);
    SetDropDownListStyle(lsEditList);
    SetMRUMode(true);
    EndUpdate(false);
}

void TqxCustomMRUEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomMRUEditProperties*>(Source);
    // A source of another class has no limit or ellipsis to copy, so the base handles it alone.
    if (!source) {
        TqxCustomComboBoxProperties::Assign(Source);
        return;
    }
    // The base copy and the setters below form one update. The scope exit ends it even when one of
    // them throws.
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomComboBoxProperties::Assign(Source);
    // Follows the base copy because the setter cuts whatever list is in place at that moment.
    SetMaxItemCount(source->maxItemCount_);
    SetShowEllipsis(source->showEllipsis_);
    OnButtonClick = source->OnButtonClick;
}

void TqxCustomMRUEditProperties::SetMaxItemCount(Integer Value) {
    // With the limit at 0, a call with -5 becomes 0, equals the current value and ends without a
    // change notice.
    Value = std::max<Integer>(Value, 0);
    if (maxItemCount_ == Value) return;
    maxItemCount_ = Value;
    // Cut before Changed, so whoever reacts to the notice already sees the shortened list.
    TruncateItems();
    Changed();
}

void TqxCustomMRUEditProperties::SetShowEllipsis(bool Value) {
    if (showEllipsis_ == Value) return;
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    showEllipsis_ = Value;
    // The button is hidden, not deleted, so its index stays 1. The count is tested because the
    // button collection may hold fewer than two.
    if (Buttons()->Count() > 1) Buttons()->Items(1)->SetVisible(Value);
    // Without the ellipsis the glyph goes back to the drop-down button.
    SetGlyphButtonIndex(Value ? 1 : 0);
}

void TqxCustomMRUEditProperties::TruncateItems() {
    // 0 means no limit. Without this exit the loop would compare with 0 and empty the list.
    if (maxItemCount_ <= 0) return;
    // The oldest texts stand at the end because AddItem puts new ones at the top. With five items
    // and a limit of 3, indexes 4 and 3 go.
    TStringList* items = LookupItems();
    while (items->Count() > maxItemCount_) items->Delete(items->Count() - 1);
}

void TqxCustomMRUEditProperties::CopyRuntimeDataTo(TqxCustomEditProperties* AProperties) {
    // The recent list travels with the run-time data.
    if (auto* target = dynamic_cast<TqxCustomMRUEditProperties*>(AProperties))
        target->LookupItems()->Assign(LookupItems());
}

TqxEditControlClass TqxCustomMRUEditProperties::GetEditClass() const { return TqxEditControlClass::Of<TqxMRUEdit>(); }

QV_DEFINE_CLASS(TqxCustomMRUEditProperties) {
    using P = TqxCustomMRUEditProperties;
    // The defaults repeat the initial values of maxItemCount_ and showEllipsis_, so a change to
    // one side needs the same change on the other.
    c.Declare(L"MaxItemCount", &P::MaxItemCount, &P::SetMaxItemCount).Default(0);
    c.Declare(L"ShowEllipsis", &P::ShowEllipsis, &P::SetShowEllipsis).Default(true);
}

QV_DEFINE_CLASS(TqxMRUEditProperties) {
    using P = TqxMRUEditProperties;
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"BeepOnError", L"ButtonGlyph", L"CaseInsensitive",
               L"CharCase", L"ClickKey"});
    c.Property(L"DropDownAutoWidth", &P::DropDownAutoWidth, &P::SetDropDownAutoWidth).Default(true);
    c.Publish({L"DropDownListStyle", L"DropDownRows"});
    c.Property(L"DropDownSizeable", &P::DropDownSizeable, &P::SetDropDownSizeable).Default(false);
    c.Property(L"DropDownWidth", &P::DropDownWidth, &P::SetDropDownWidth).Default(0);
    c.Publish({L"HideSelection",
               L"IgnoreMaskBlank",
               L"ImeMode",
               L"ImeName",
               L"ImmediateDropDown",
               L"ImmediatePost",
               L"ImmediateUpdateText",
               L"ItemHeight",
               L"LookupItems",
               L"MaskKind",
               L"EditMask",
               L"MaxItemCount",
               L"MaxLength",
               L"OEMConvert",
               L"PopupAlignment",
               L"PostPopupValueOnTab",
               L"ReadOnly",
               L"Revertable",
               L"ShowEllipsis",
               L"UseLeftAlignmentOnEditing"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"OnButtonClick", L"OnChange", L"OnCloseUp", L"OnDrawItem", L"OnEditValueChanged", L"OnInitPopup",
               L"OnMeasureItem", L"OnPopup", L"OnValidate"});
}

// --- TqxCustomMRUEdit ------------------------------------------------------------------

TqxCustomMRUEdit::TqxCustomMRUEdit(TComponent* AOwner)
    : TqxCustomMRUEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomMRUEditProperties>()) {}

TqxCustomMRUEdit::TqxCustomMRUEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomComboBox(AOwner, APropertiesClass) {}

void TqxCustomMRUEdit::AddItem(const String& AText) {
    if (AText.empty()) return;
    TStringList* items = ActiveProperties()->LookupItems();
    const Integer index = items->IndexOf(AText);
    // A text already on top needs no change, so DoEditing is not even asked. Otherwise the list is
    // touched only if editing is allowed.
    if (index == 0 || !DoEditing()) return;
    if (index == -1) {
        // With a limit of 3, adding D to A, B, C gives D, A, B. Only this branch makes the list
        // longer, so only it has to truncate.
        items->Insert(0, AText);
        ActiveProperties()->TruncateItems();
    } else {
        // Moving keeps the length: choosing C in A, B, C gives C, A, B without a duplicate.
        items->Move(index, 0);
    }
}

void TqxCustomMRUEdit::DoEditKeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_RETURN && !Shift.Contains(ssAlt)) {
        // A highlighted row is taken by the closing instead.
        auto* lookup = dynamic_cast<TqxCustomTextEditLookupData*>(GetLookupData());
        // With the popup open and no row highlighted (ListRow is -1), the typed text is still
        // added.
        if (!(HasPopupWindow() && lookup && lookup->ListRow() != -1)) AddItem(Text());
    }
    const bool step = IsStepKey(Key) && !HasPopupWindow();
    // The earlier state is put back rather than cleared, so a key handled inside an outer step
    // does not end that step early.
    const bool saved = stepping_;
    stepping_ = stepping_ || step;
    TScopeExit restore([&] { stepping_ = saved; });
    TqxCustomComboBox::DoEditKeyDown(Key, Shift);
}

void TqxCustomMRUEdit::StoreValidatedDisplayValue(const Variant& ADisplayValue) {
    // The base stores the text first, so Text() below reads the validated one. If Enter has just
    // added the same text, AddItem finds it at index 0 and does nothing.
    TqxCustomComboBox::StoreValidatedDisplayValue(ADisplayValue);
    AddItem(Text());
}

void TqxCustomMRUEdit::LookupItemChanged(TObject* Sender) {
    TqxCustomComboBox::LookupItemChanged(Sender);
    // Suppose Down moves from A to B in A, B, C. Adding B now would give B, A, C, the next Down
    // would land on A again, and C would never be reached.
    if (!stepping_ && DoEditing()) AddItem(Text());
}

void TqxCustomMRUEdit::DblClick() {
    // The flag must cover the whole base call, since the base may change the current item and so
    // enter LookupItemChanged.
    stepping_ = true;
    TScopeExit clear([this] { stepping_ = false; });
    TqxCustomComboBox::DblClick();
}

bool TqxCustomMRUEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
    stepping_ = true;
    TScopeExit clear([this] { stepping_ = false; });
    return TqxCustomComboBox::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TqxCustomMRUEdit::DoButtonClick(Integer AButtonVisibleIndex) {
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    if (!viewInfo || AButtonVisibleIndex < 0 || AButtonVisibleIndex >= viewInfo->ButtonCount()) return;
    // The argument counts visible buttons only, while ButtonIndex is the place in the collection.
    // With button 0 hidden, the ellipsis is visible button 0 but still has ButtonIndex 1. Clicks
    // on other buttons are not passed on.
    if (viewInfo->ButtonInfo(AButtonVisibleIndex)->ButtonIndex != 1) return;
    TqxCustomComboBox::DoButtonClick(AButtonVisibleIndex);
}

void TqxCustomMRUEdit::PropertiesChanged(TObject* Sender) {
    TqxCustomMRUEditProperties* properties = ActiveProperties();
    const Integer glyphButton = properties->ShowEllipsis() ? 1 : 0;
    if (glyphButton < properties->Buttons()->Count()) {
        TqxEditButton* button = properties->Buttons()->Items(glyphButton);
        // An assigned glyph wins over the ellipsis, and the down arrow is used when neither
        // applies.
        const TqxEditButtonKind kind = !properties->ButtonGlyph()->Empty() ? bkGlyph
                                       : properties->ShowEllipsis()        ? bkEllipsis
                                                                           : bkDown;
        // A kind that is already right is left alone, so if SetKind leads back here, the second
        // pass finds nothing to change.
        if (button->Kind() != kind) button->SetKind(kind);
        // The glyph now belongs to button 0, so the hidden button 1 gives up its glyph kind.
        if (!properties->ShowEllipsis() && properties->Buttons()->Count() > 1 &&
            properties->Buttons()->Items(1)->Kind() == bkGlyph)
            properties->Buttons()->Items(1)->SetKind(bkEllipsis);
    }
    // Runs last so that the base works with the button kinds chosen above.
    TqxCustomComboBox::PropertiesChanged(Sender);
}

QV_DEFINE_CLASS(TqxCustomMRUEdit) {}

// --- TqxMRUEdit ------------------------------------------------------------------------

TqxMRUEdit::TqxMRUEdit(TComponent* AOwner)
    : TqxCustomMRUEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxMRUEditProperties>()) {}

QV_DEFINE_CLASS(TqxMRUEdit) {
    using E = TqxMRUEdit;
    c.Constructor<TComponent*>();
    PublishEditorLayout(c);
    PublishEditorStyles(c);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}
