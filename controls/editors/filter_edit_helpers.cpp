/*
 * Turns an editor's settings into a second editor, in which a filter value for the same data is
 * entered. The unit's start procedure pairs editor properties classes with helper classes in one
 * registry, and its stop procedure destroys that registry for good. A helper names the filter
 * editor's class, prepares that editor's properties, lists the operators offered, and then puts
 * values into the editor and reads them back. Preparation runs down the inheritance chain: the
 * base copies the source properties and resets the common ones, then each descendant overrides
 * what its kind needs. Check boxes and radio groups leave that chain and use a fixed combo box
 * list, where the position of a text stands for the value. Helpers hold no data of their own, so
 * everything travels through the editor and properties passed in.
 */
#include "controls/editors/filter_edit_helpers.h"

#include <memory>
#include <vector>

#include "controls/editcore/edit_buttons.h"
#include "controls/editcore/mask_edit.h"
#include "controls/editcore/text_edit_properties.h"
#include "controls/editors/buttonspin/currency_edit.h"
#include "controls/editors/buttonspin/hyperlink_edit.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/buttonspin/time_edit.h"
#include "controls/editors/calendarcalc/calc_edit.h"
#include "controls/editors/calendarcalc/date_edit_properties.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/checkradio/radio_group.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/dropdown/drop_down_edit.h"
#include "controls/editors/dropdown/image_combo_box.h"
#include "controls/editors/dropdown/mru_edit.h"
#include "controls/editors/textmedia/memo.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"

namespace {

// Owned here and created on the first call of FilterEditsController(), so other code must fetch it
// through that function and not keep the pointer past StopFilterEdits.
std::unique_ptr<TqxFilterEditsController> filterEditsController;
// Set once and not cleared again: it tells "not created yet" from "already destroyed", which a
// null pointer alone cannot do.
bool filterEditsStopped = false;

// Pass the concrete properties class, not its custom base: the controller itself steps up to the
// parent, so passing the base would store the pair one level too high.
template <class Properties, class Helper>
void RegisterHelper() {
    FilterEditsController()->Register(Properties::StaticClass(), Helper::StaticClass());
}

// The editor kinds of this library; the lookup editor's helper is registered with them.
void StartFilterEdits() {
    RegisterHelper<TqxCalcEditProperties, TqxFilterCalcEditHelper>();
    RegisterHelper<TqxCheckBoxProperties, TqxFilterCheckBoxHelper>();
    RegisterHelper<TqxComboBoxProperties, TqxFilterComboBoxHelper>();
    RegisterHelper<TqxCurrencyEditProperties, TqxFilterCurrencyEditHelper>();
    RegisterHelper<TqxDateEditProperties, TqxFilterDateEditHelper>();
    RegisterHelper<TqxHyperLinkEditProperties, TqxFilterHyperLinkEditHelper>();
    RegisterHelper<TqxImageComboBoxProperties, TqxFilterImageComboBoxHelper>();
    RegisterHelper<TqxMaskEditProperties, TqxFilterMaskEditHelper>();
    RegisterHelper<TqxMemoProperties, TqxFilterMemoHelper>();
    RegisterHelper<TqxMRUEditProperties, TqxFilterMRUEditHelper>();
    RegisterHelper<TqxRadioGroupProperties, TqxFilterRadioGroupHelper>();
    RegisterHelper<TqxSpinEditProperties, TqxFilterSpinEditHelper>();
    RegisterHelper<TqxTextEditProperties, TqxFilterTextEditHelper>();
    RegisterHelper<TqxTimeEditProperties, TqxFilterTimeEditHelper>();
}

// The flag goes up before the reset. A call to FilterEditsController() made during or after the
// destruction then gets null, where otherwise it would build a new registry that this procedure no
// longer frees.
void StopFilterEdits() {
    filterEditsStopped = true;
    filterEditsController.reset();
}

// Finds the editor class by its registered name at the time of the call, so the string must match
// the registered name exactly.
TqxEditControlClass EditClassNamed(const wchar_t* AName) { return TqxEditControlClass(GetClass(AName)); }

// The base set: 1-10 (1-14 extended), like and not like only for text.
TqxFilterOperatorSet BaseOperators(TqxFilterValueKind AValueKind, bool AExtended) {
    // Operator n is bit n, so 1-10 gives 0x7FE and 1-14 gives 0x7FFE.
    TqxFilterOperatorSet result = FilterOperators(1, AExtended ? 14 : 10);
    // Untyped data loses like and not like as well, not just Other. For the basic set this clears
    // bits 7 and 8 (0x180), turning 0x7FE into 0x67E.
    if (AValueKind != TqxFilterValueKind::Text) result &= ~FilterOperators(7, 8);
    return result;
}

// 1-6, 9, 10, and with AExtended AExtendedLast beyond 10.
TqxFilterOperatorSet ComparisonOperators(bool AExtended, Integer AExtendedLast) {
    // Bits 1-6 and 9-10 make 0x67E. With AExtended and a last position of 14, bits 11-14 (0x7800)
    // join them, giving 0x7E7E; a last position of 26 adds the relative dates too.
    TqxFilterOperatorSet result = FilterOperators(1, 6) | FilterOperators(9, 10);
    if (AExtended) result |= FilterOperators(11, AExtendedLast);
    return result;
}

// The filter combo box offers the given texts and takes nothing else.
void MakeFixedList(TqxCustomEditProperties* AProperties, const std::vector<String>& ATexts,
                   const TqxCustomFilterEditHelper& AHelper) {
    // The cast is unchecked, so AProperties must belong to a combo box. Both callers ensure this
    // by naming TqxComboBox as their filter editor class.
    auto* properties = static_cast<TqxCustomComboBoxProperties*>(AProperties);
    TStringList* items = properties->GetItems();
    // Clearing first makes the list position equal the position in ATexts. The check box and radio
    // group helpers translate values by that position, so a leftover entry would shift their
    // results.
    items->Clear();
    for (const String& text : ATexts) items->Add(text);
    properties->SetDropDownListStyle(lsFixedList);
    properties->SetDefaultValuesProvider(nullptr);
    AHelper.ClearPropertiesEvents(properties);
}

// The index of the filter combo box's text in its list; -1 when none.
Integer FilterComboIndex(TqxCustomEdit* AEdit) {
    auto* properties = static_cast<TqxCustomComboBoxProperties*>(AEdit->GetActiveProperties());
    const Variant value = AEdit->EditValue();
    return value.IsNull() ? -1 : properties->GetItems()->IndexOf(value.AsString());
}

// The counterpart of FilterComboIndex. An index outside the list, including -1, stores Null, which
// FilterComboIndex reads back as -1, so "no choice" survives a round trip.
void SetFilterComboIndex(TqxCustomEdit* AEdit, Integer AIndex) {
    auto* properties = static_cast<TqxCustomComboBoxProperties*>(AEdit->GetActiveProperties());
    if (AIndex >= 0 && AIndex < properties->GetItems()->Count())
        AEdit->SetEditValue(properties->GetItems()->Strings(AIndex));
    else
        AEdit->SetEditValue(Null);
}

}  // namespace

// Stops after the editor units that unregister from it.
QV_UNIT(kUnitEditors + 1, EditorsFilterEdits, StartFilterEdits, StopFilterEdits);

// Returns null once StopFilterEdits has run, so code that may run during shutdown has to test the
// result. Before that, the first caller creates the registry, whichever unit it belongs to.
TqxFilterEditsController* FilterEditsController() {
    if (!filterEditsController && !filterEditsStopped)
        filterEditsController = std::make_unique<TqxFilterEditsController>();
    return filterEditsController.get();
}

QV_DEFINE_CLASS(TqxFilterEditsController) {}

// For example, registering TqxCalcEditProperties files the helper under the class that
// TqxCalcEditProperties derives from. Registering a sibling with the same parent writes to the
// same key.
void TqxFilterEditsController::Register(TClass AItemClass, TClass ARegisteredClass) {
    TqxRegisteredClassList::Register(AItemClass->ClassParent(), ARegisteredClass);
}

// Has to apply the same step to the parent as Register, and must be given the same class that was
// registered; otherwise it looks under a different key and the pair stays.
void TqxFilterEditsController::Unregister(TClass AItemClass, TClass ARegisteredClass) {
    TqxRegisteredClassList::Unregister(AItemClass->ClassParent(), ARegisteredClass);
}

// TqxCustomFilterEditHelper

QV_DEFINE_CLASS(TqxCustomFilterEditHelper) { c.Singleton(); }

// Accepts null and then does nothing. Handlers other than these four are left as they are.
void TqxCustomFilterEditHelper::ClearPropertiesEvents(TqxCustomEditProperties* AProperties) const {
    if (!AProperties) return;
    AProperties->OnButtonClick = nullptr;
    AProperties->OnChange = nullptr;
    AProperties->OnEditValueChanged = nullptr;
    AProperties->OnValidate = nullptr;
}

// AEditProperties is the source being filtered, while the properties changed are those of AEdit
// itself. Whether buttons stay is decided by the class of the filter editor, not of the source: a
// source with buttons whose filter editor is a plain text editor loses them.
void TqxCustomFilterEditHelper::InitializeFilterEdit(TqxCustomEdit* AEdit,
                                                     TqxCustomEditProperties* AEditProperties) const {
    TqxCustomEditProperties* properties = AEdit->GetActiveProperties();
    InitializeFilterProperties(properties, AEditProperties, KeepsEditButtons(properties));
}

// The answer comes from the class alone, and null gives false. TqxFilterMRUEditHelper overrides
// this to false for every class.
bool TqxCustomFilterEditHelper::KeepsEditButtons(TqxCustomEditProperties* AProperties) const {
    return AProperties && (AProperties->InheritsFrom(TqxCustomDropDownEditProperties::StaticClass()) ||
                           AProperties->InheritsFrom(TqxCustomSpinEditProperties::StaticClass()));
}

// The value comes from the filter editor, but its text is formatted by the source properties, so
// the condition reads the way the source editor would show it.
void TqxCustomFilterEditHelper::ReadFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AEditProperties,
                                                String& ADisplayText, Variant& AValue) const {
    AValue = AEdit->EditValue();
    ADisplayText = AEditProperties->GetDisplayText(AValue, false);
}

TqxFilterOperatorSet TqxCustomFilterEditHelper::SupportedOperators(TqxCustomEditProperties*,
                                                                   TqxFilterValueKind AValueKind,
                                                                   bool AExtended) const {
    return BaseOperators(AValueKind, AExtended);
}

// Overrides call this first and then set their own properties. The order matters because Assign
// copies from the source and would overwrite settings made before it.
void TqxCustomFilterEditHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                           TqxCustomEditProperties* AEditProperties,
                                                           bool AHasButtons) const {
    AProperties->Assign(AEditProperties);
    AProperties->Alignment()->SetHorz(taLeftJustify);
    AProperties->Alignment()->SetVert(taTopJustify);
    AProperties->SetBeepOnError(false);
    // Also removes the buttons Assign has just copied, so it cannot move above that call.
    if (!AHasButtons) AProperties->Buttons()->Clear();
    // The source may be read-only, yet a filter value still has to be typed in.
    AProperties->SetReadOnly(false);
    AProperties->SetValidateOnEnter(true);
    // The question goes to the helper, with the source properties. The helpers declared with this
    // one all inherit the answer true, so the provider is dropped only if a descendant overrides
    // KeepsDefaultValuesProvider.
    if (!KeepsDefaultValuesProvider(AEditProperties)) AProperties->SetDefaultValuesProvider(nullptr);
    // Runs after Assign so that no application handler for these events stays attached to the
    // filter editor, where it would react to input that is not meant for the source editor.
    ClearPropertiesEvents(AProperties);
}

// Text

QV_DEFINE_CLASS(TqxFilterTextEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterTextEditHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxTextEdit"); }

// Requires AProperties to derive from TqxCustomTextEditProperties, since the cast is unchecked.
// The AutoSelect value set here is provisional for mask-based editors: TqxFilterMaskEditHelper
// sets it again.
void TqxFilterTextEditHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties,
                                                         bool AHasButtons) const {
    TqxCustomFilterEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    auto* properties = static_cast<TqxCustomTextEditProperties*>(AProperties);
    properties->SetAutoSelect(true);
    properties->SetHideSelection(true);
    properties->SetViewStyle(vsNormal);
}

// Stores the value as it is, with no conversion through the properties. The base version does
// nothing, so this is the one that the mask, combo, spin, date and other text descendants rely on;
// the two fixed-list helpers have their own.
void TqxFilterTextEditHelper::PutFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties*,
                                             const Variant& AValue) const {
    AEdit->SetEditValue(AValue);
}

QV_DEFINE_CLASS(TqxFilterMemoHelper) { c.Singleton(); }

// Leaves just like, not like, blank and not blank (0x780), whatever the value kind and AExtended
// say: no equality or ordering on memo text. The filter editor is the TqxTextEdit inherited from
// the text helper.
TqxFilterOperatorSet TqxFilterMemoHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind, bool) const {
    return FilterOperators(7, 10);
}

// Differs from the text helper only in KeepsEditButtons, which is false, so InitializeFilterEdit
// clears the copied buttons.
QV_DEFINE_CLASS(TqxFilterMRUEditHelper) { c.Singleton(); }

QV_DEFINE_CLASS(TqxFilterHyperLinkEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterHyperLinkEditHelper::GetFilterEditClass() const {
    return EditClassNamed(L"TqxHyperLinkEdit");
}

// Mask and what derives from it

QV_DEFINE_CLASS(TqxFilterMaskEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterMaskEditHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxMaskEdit"); }

// Like and not like need both text data and a source without an edit mask. Unmasked text gets
// 1-10, masked text 1-6, 9 and 10; AExtended adds 11-14 to either. A source that is not a mask
// editor counts as unmasked. The combo box helper inherits this rule.
TqxFilterOperatorSet TqxFilterMaskEditHelper::SupportedOperators(TqxCustomEditProperties* AEditProperties,
                                                                 TqxFilterValueKind AValueKind, bool AExtended) const {
    TqxFilterOperatorSet result = ComparisonOperators(AExtended, 14);
    auto* mask = dynamic_cast<TqxCustomMaskEditProperties*>(AEditProperties);
    if ((!mask || !mask->HasEditMask()) && AValueKind == TqxFilterValueKind::Text) result |= FilterOperators(7, 8);
    return result;
}

void TqxFilterMaskEditHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties,
                                                         bool AHasButtons) const {
    TqxFilterTextEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    auto* properties = static_cast<TqxCustomMaskEditProperties*>(AProperties);
    // The kind is tested on the source but changed on the filter editor, after the inherited call
    // has copied the source, so the copy cannot undo it. Sources with other mask kinds, or none,
    // keep what was copied.
    if (auto* source = dynamic_cast<TqxCustomMaskEditProperties*>(AEditProperties);
        source && source->MaskKind() == emkRegExpr)
        properties->SetMaskKind(emkRegExprEx);
    // Replaces the true set by the text helper: automatic selection stays on only without a mask.
    // It is asked of the filter editor's properties, so it has to follow both the copy and the
    // change of mask kind.
    properties->SetAutoSelect(!properties->HasEditMask());
}

QV_DEFINE_CLASS(TqxFilterComboBoxHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterComboBoxHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxComboBox"); }

// Puts the drop-down look and behaviour at fixed values after the copy, so filter combo boxes act
// alike however the source was set up. The image combo box helper builds on this and changes two
// of these settings again.
void TqxFilterComboBoxHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties,
                                                         bool AHasButtons) const {
    TqxFilterMaskEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    auto* properties = static_cast<TqxCustomComboBoxProperties*>(AProperties);
    properties->SetButtonGlyph(nullptr);
    properties->SetDropDownRows(8);
    properties->SetDropDownListStyle(lsEditList);
    properties->SetImmediateDropDown(false);
    properties->SetPopupAlignment(taLeftJustify);
    properties->SetRevertable(false);
}

QV_DEFINE_CLASS(TqxFilterImageComboBoxHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterImageComboBoxHelper::GetFilterEditClass() const {
    return EditClassNamed(L"TqxImageComboBox");
}

// The values are picks from a list, so ordering, like and between are left out: 1, 2, 9 and 10
// make 0x606, and AExtended adds in and not in for 0x6606.
TqxFilterOperatorSet TqxFilterImageComboBoxHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind,
                                                                      bool AExtended) const {
    TqxFilterOperatorSet result = FilterOperators(1, 2) | FilterOperators(9, 10);
    if (AExtended) result |= FilterOperators(13, 14);
    return result;
}

// The inherited call has set lsEditList and no immediate drop-down; both are reversed here, so
// these lines must stay after it.
void TqxFilterImageComboBoxHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                              TqxCustomEditProperties* AEditProperties,
                                                              bool AHasButtons) const {
    TqxFilterComboBoxHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    auto* properties = static_cast<TqxCustomImageComboBoxProperties*>(AProperties);
    properties->SetDropDownListStyle(lsFixedList);
    properties->SetImmediateDropDown(true);
    properties->SetShowDescriptions(true);
}

QV_DEFINE_CLASS(TqxFilterCalcEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterCalcEditHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxCalcEdit"); }

// Unlike the mask helper it derives from, this does not offer like and not like, even for unmasked
// text data.
TqxFilterOperatorSet TqxFilterCalcEditHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind,
                                                                 bool AExtended) const {
    return ComparisonOperators(AExtended, 14);
}

void TqxFilterCalcEditHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties,
                                                         bool AHasButtons) const {
    TqxFilterMaskEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    static_cast<TqxCustomCalcEditProperties*>(AProperties)->SetQuickClose(true);
}

QV_DEFINE_CLASS(TqxFilterSpinEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterSpinEditHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxSpinEdit"); }

TqxFilterOperatorSet TqxFilterSpinEditHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind,
                                                                 bool AExtended) const {
    return ComparisonOperators(AExtended, 14);
}

// The inherited call copies the source's settings, so CanEdit is switched on after it; a source
// that allows no typing would otherwise pass that on to the filter editor.
void TqxFilterSpinEditHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties,
                                                         bool AHasButtons) const {
    TqxFilterMaskEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    static_cast<TqxCustomSpinEditProperties*>(AProperties)->SetCanEdit(true);
}

QV_DEFINE_CLASS(TqxFilterTimeEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterTimeEditHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxTimeEdit"); }

// The time is reset after the properties are prepared, so the editor starts at zero, which is
// midnight. Call PutFilterValue after this, or the reset replaces the value. An editor that is not
// a time editor is prepared but keeps its value.
void TqxFilterTimeEditHelper::InitializeFilterEdit(TqxCustomEdit* AEdit,
                                                   TqxCustomEditProperties* AEditProperties) const {
    TqxFilterSpinEditHelper::InitializeFilterEdit(AEdit, AEditProperties);
    if (auto* timeEdit = dynamic_cast<TqxCustomTimeEdit*>(AEdit)) timeEdit->SetTime(0);
}

QV_DEFINE_CLASS(TqxFilterDateEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterDateEditHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxDateEdit"); }

// The only helper here that goes past position 14: with AExtended the relative dates, 15-26, are
// offered as well. Without it the set is the same as for numbers.
TqxFilterOperatorSet TqxFilterDateEditHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind,
                                                                 bool AExtended) const {
    return ComparisonOperators(AExtended, 26);
}

// AProperties must belong to a date editor. These settings replace the source's own after the
// copy, so the buttons, the handling of bad input and the input kind do not depend on how the
// source was configured.
void TqxFilterDateEditHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties,
                                                         bool AHasButtons) const {
    TqxFilterMaskEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    auto* properties = static_cast<TqxCustomDateEditProperties*>(AProperties);
    properties->SetDateButtons(TDateButtons{btnClear, btnToday});
    properties->SetDateOnError(deNull);
    properties->SetInputKind(ikRegExpr);
    properties->SetSaveTime(true);
}

QV_DEFINE_CLASS(TqxFilterCurrencyEditHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterCurrencyEditHelper::GetFilterEditClass() const {
    return EditClassNamed(L"TqxCurrencyEdit");
}

TqxFilterOperatorSet TqxFilterCurrencyEditHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind,
                                                                     bool AExtended) const {
    return ComparisonOperators(AExtended, 14);
}

// Builds on the text helper rather than the mask helper, so no mask handling applies. The source's
// limits are overwritten after the copy, since a value to compare with need not lie in the range
// allowed for data entry. Null is permitted even if the source forbids it.
void TqxFilterCurrencyEditHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                             TqxCustomEditProperties* AEditProperties,
                                                             bool AHasButtons) const {
    TqxFilterTextEditHelper::InitializeFilterProperties(AProperties, AEditProperties, AHasButtons);
    auto* properties = static_cast<TqxCustomCurrencyEditProperties*>(AProperties);
    properties->SetMinValue(0);
    properties->SetMaxValue(0);
    properties->SetNullable(true);
    properties->SetNullString(String());
}

// Check box and radio group: a fixed list of their values' texts

QV_DEFINE_CLASS(TqxFilterCheckBoxHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterCheckBoxHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxComboBox"); }

// AExtended is ignored: with two values to choose from, in and not in are not offered, while the
// radio group helper does offer them.
TqxFilterOperatorSet TqxFilterCheckBoxHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind,
                                                                 bool) const {
    return FilterOperators(1, 2) | FilterOperators(9, 10);
}

// Does not call the inherited version, so nothing is assigned from the source, which is a check
// box and not a combo box. The order of the texts is a contract: 0 is checked and 1 is unchecked,
// and both ReadFilterValue and PutFilterValue depend on it.
void TqxFilterCheckBoxHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                         TqxCustomEditProperties* AEditProperties, bool) const {
    auto* source = static_cast<TqxCustomCheckBoxProperties*>(AEditProperties);
    MakeFixedList(AProperties,
                  {source->GetDisplayText(source->ValueChecked(), false),
                   source->GetDisplayText(source->ValueUnchecked(), false)},
                  *this);
}

// AEditProperties must be the source check box properties, which supply the real values. With the
// second text chosen the index is 1, so AValue becomes ValueUnchecked and the text is formatted
// from it. With no match the index is -1 and the result is Null with no text.
void TqxFilterCheckBoxHelper::ReadFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AEditProperties,
                                              String& ADisplayText, Variant& AValue) const {
    auto* source = static_cast<TqxCustomCheckBoxProperties*>(AEditProperties);
    switch (FilterComboIndex(AEdit)) {
    case 0: AValue = source->ValueChecked(); break;
    case 1: AValue = source->ValueUnchecked(); break;
    default:
        AValue = Null;
        ADisplayText.clear();
        return;
    }
    ADisplayText = source->GetDisplayText(AValue, false);
}

// AProperties is the source's properties here, not the combo box's: its conversion turns the edit
// value into a check state, and the state into a list position.
void TqxFilterCheckBoxHelper::PutFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AProperties,
                                             const Variant& AValue) const {
    Variant state;
    AProperties->EditValueToDisplayValue(AValue, state, false);
    // Null is tested before AsInteger is used. A state that is neither checked nor unchecked has
    // no entry in the list, so it maps to -1 and the combo box is emptied.
    const Integer index = state.IsNull()                      ? -1
                          : state.AsInteger() == cbsChecked   ? 0
                          : state.AsInteger() == cbsUnchecked ? 1
                                                              : -1;
    SetFilterComboIndex(AEdit, index);
}

QV_DEFINE_CLASS(TqxFilterRadioGroupHelper) { c.Singleton(); }

TqxEditControlClass TqxFilterRadioGroupHelper::GetFilterEditClass() const { return EditClassNamed(L"TqxComboBox"); }

TqxFilterOperatorSet TqxFilterRadioGroupHelper::SupportedOperators(TqxCustomEditProperties*, TqxFilterValueKind,
                                                                   bool AExtended) const {
    TqxFilterOperatorSet result = FilterOperators(1, 2) | FilterOperators(9, 10);
    if (AExtended) result |= FilterOperators(13, 14);
    return result;
}

// List position i holds the caption of item i, which lets ReadFilterValue go from the position
// straight to the item. As with the check box, nothing is assigned from the source. A group
// without items gives an empty list.
void TqxFilterRadioGroupHelper::InitializeFilterProperties(TqxCustomEditProperties* AProperties,
                                                           TqxCustomEditProperties* AEditProperties, bool) const {
    auto* source = static_cast<TqxCustomRadioGroupProperties*>(AEditProperties);
    std::vector<String> captions;
    for (Integer i = 0; i < source->GetItems()->Count(); ++i)
        captions.push_back(source->GetItems()->GetItem(i)->Caption());
    MakeFixedList(AProperties, captions, *this);
}

void TqxFilterRadioGroupHelper::ReadFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AEditProperties,
                                                String& ADisplayText, Variant& AValue) const {
    auto* source = static_cast<TqxCustomRadioGroupProperties*>(AEditProperties);
    const Integer index = FilterComboIndex(AEdit);
    // No choice gives the group's default value and caption, not Null as for the check box. The
    // upper bound matters too, because the position comes from the combo box's list while the
    // items belong to the source, which may have fewer by now.
    if (index < 0 || index >= source->GetItems()->Count()) {
        AValue = source->DefaultValue();
        ADisplayText = source->DefaultCaption();
        return;
    }
    AValue = source->GetItems()->GetItem(index)->Value();
    ADisplayText = source->GetItems()->GetItem(index)->Caption();
}

// The source's conversion yields the item index of the value. With three items, index 2 selects
// the third caption; Null or an index outside the list empties the combo box, and ReadFilterValue
// then answers with the default value.
void TqxFilterRadioGroupHelper::PutFilterValue(TqxCustomEdit* AEdit, TqxCustomEditProperties* AProperties,
                                               const Variant& AValue) const {
    Variant index;
    AProperties->EditValueToDisplayValue(AValue, index, false);
    SetFilterComboIndex(AEdit, index.IsNull() ? -1 : index.AsInteger());
}
