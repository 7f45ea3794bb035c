// TqxCustomButtonEditProperties, TqxCustomButtonEdit, TqxButtonEdit and the
// registration of the "ButtonEdit" kind.
#include "controls/editors/dropdown/button_edit.h"

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_styles.h"
#include "controls/editcore/edit_texts.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"

namespace {

// Builds the button editor on top of the mask editor. The properties constructor seeds one
// ellipsis button, and TqxButtonEdit::ReadState empties that collection before the first stream
// read, so stored buttons do not pile up behind the seed. The editor constructors pass a
// properties class up the chain, which decides the properties object the editor works with. The
// class-definition blocks list by name the inherited properties to publish. At unit start the
// properties class is entered in the editor registry, guarded by the flag below.
bool buttonEditRegistered = false;

void StartButtonEdit() {
    // A repeated start returns here, so the class is entered once; the unit names no stop routine
    // that would reset the flag.
    if (buttonEditRegistered) return;
    buttonEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxButtonEditProperties::StaticClass(),
                                         GetEditText(sqxSEditRepositoryButtonItem));
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 45, EditorsButtonEdit, StartButtonEdit, nullptr);

TqxCustomButtonEditProperties::TqxCustomButtonEditProperties(TPersistent* AOwner)
    : TqxCustomMaskEditProperties(AOwner) {
    BeginUpdate();
    // TqxButtonEditProperties inherits this seed through its constructor, so code-created editors
    // start with one button. Changing the seed affects them but not editors read from a form,
    // which drop it in ReadState.
    Buttons()->Add()->SetKind(bkEllipsis);
    EndUpdate(false);
}

TqxEditControlClass TqxCustomButtonEditProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxButtonEdit>();
}

QV_DEFINE_CLASS(TqxCustomButtonEditProperties) {}

QV_DEFINE_CLASS(TqxButtonEditProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment",         L"AssignedValues",  L"AutoSelect",        L"BeepOnError",
               L"Buttons",           L"CaseInsensitive", L"CharCase",          L"ClickKey",
               L"EchoMode",          L"HideCursor",      L"HideSelection",     L"IgnoreMaskBlank",
               L"ImeMode",           L"ImeName",         L"IncrementalSearch", L"LookupItems",
               L"LookupItemsSorted", L"MaskKind",        L"EditMask",          L"MaxLength",
               L"OEMConvert",        L"PasswordChar",    L"ReadOnly",          L"UseLeftAlignmentOnEditing"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish(
        {L"ViewStyle", L"OnButtonClick", L"OnChange", L"OnEditValueChanged", L"OnNewLookupDisplayText", L"OnValidate"});
}

TqxCustomButtonEdit::TqxCustomButtonEdit(TComponent* AOwner)
    : TqxCustomButtonEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomButtonEditProperties>()) {}

TqxCustomButtonEdit::TqxCustomButtonEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomMaskEdit(AOwner, APropertiesClass) {}

TqxContainerStyleValues TqxCustomButtonEdit::GetIgnoredStyleValues() const {
    // The set is a bit mask: 1 shifted by the ordinal of esvPopupBorderStyle is the set with that
    // single member. The inherited set is replaced, not extended.
    return TqxContainerStyleValues(1) << esvPopupBorderStyle;
}

QV_DEFINE_CLASS(TqxCustomButtonEdit) {}

TqxButtonEdit::TqxButtonEdit(TComponent* AOwner)
    : TqxCustomButtonEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxButtonEditProperties>()) {}

void TqxButtonEdit::ReadState(TReader* Reader) {
    // The VCL can call ReadState several times for one component, once per level of an inherited
    // form. Clearing on the first call alone keeps the buttons an ancestor form has loaded.
    if (!buttonsCleared_) {
        Properties()->Buttons()->Clear();
        if (RepositoryItem()) GetActiveProperties()->Buttons()->Clear();
        buttonsCleared_ = true;
    }
    TqxCustomButtonEdit::ReadState(Reader);
}

QV_DEFINE_CLASS(TqxButtonEdit) {
    using E = TqxButtonEdit;
    c.Constructor<TComponent*>();
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Publish(L"BeepOnEnter");
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish({L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"PopupMenu", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"Enabled", L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"ImeMode",
               L"ImeName"});
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"ShowHint", L"OnClick", L"OnContextPopup", L"OnDblClick",
               L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}
