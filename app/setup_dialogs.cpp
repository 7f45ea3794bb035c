/*
 * Fills the language and model dialogs from AppState and the model table each time they show, and
 * records what Ok confirmed. The language dialog writes its choice into AppState itself; the model
 * dialog just sets Confirmed and leaves the choice in its combo boxes. Both flags are cleared on
 * show, so closing by Cancel leaves them false.
 */
#include "app/setup_dialogs.h"

#include "app/app_state.h"
#include "app/localise_form.h"
#include "app/model_tables.h"
#include "app/settings.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"

// Pairs name strings with members; a component or handler that is to be found by name needs an
// entry here.
QV_DEFINE_CLASS(TfSetLanguage) {
    using T = TfSetLanguage;
    c.Field(L"lbName", &T::lbName);
    c.Field(L"cbLanguage", &T::cbLanguage);
    c.Field(L"Language", &T::Language);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"btnOkClick", &T::btnOkClick);
    c.Method(L"btnCancelClick", &T::btnCancelClick);
}

QV_DEFINE_CLASS(TfModel) {
    using T = TfModel;
    c.Field(L"Label1", &T::Label1);
    c.Field(L"cbCopmut", &T::cbCopmut);
    c.Field(L"Label2", &T::Label2);
    c.Field(L"cbPd", &T::cbPd);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"cbCopmutChange", &T::cbCopmutChange);
    c.Method(L"btnOkClick", &T::btnOkClick);
    c.Method(L"btnCancelClick", &T::btnCancelClick);
}

namespace {

// Shows the item equal to `text`, else item 0.
void ShowItemOrFirst(TqxComboBox* list, const String& text) {
    const Integer index = list->Properties()->Items()->IndexOf(text);
    list->SetItemIndex(index >= 0 ? index : 0);
}

}  // namespace

TfSetLanguage::TfSetLanguage(TComponent* AOwner) : TForm(AOwner) {}

void TfSetLanguage::FormShow(TObject*) {
    TStrings* displayNames = cbLanguage->Properties()->Items();
    // LoadLanguageList appends, so without clearing both lists a second showing would double the
    // entries.
    displayNames->Clear();
    Language->Items()->Clear();
    LoadLanguageList(displayNames, Language->Items());
    LocaliseInCurrentLanguage(this, false);
    cbLanguage->SetItemIndex(AppState->LanguageIndex);
    Changed = false;
}

void TfSetLanguage::btnOkClick(TObject*) {
    // The combo box shows display names and Language holds the real names at the same positions,
    // so one index serves both.
    const Integer index = cbLanguage->ItemIndex();
    if (index >= 0 && index < Language->Items()->Count() && index != AppState->LanguageIndex) {
        Changed = true;
        AppState->LanguageName = Language->Items()->Strings(index);
        AppState->LanguageIndex = index;
        // Kept with the index, so that SaveSettings can restore the list the index was counted in.
        AppState->LanguageList = ListText(Language->Items());
    }
    Close();
}

void TfSetLanguage::btnCancelClick(TObject*) { Close(); }

TfModel::TfModel(TComponent* AOwner) : TForm(AOwner) {}

void TfModel::FormShow(TObject*) {
    LocaliseInCurrentLanguage(this, false);
    ModelTable->FillNames(cbCopmut->Properties()->Items());
    ShowItemOrFirst(cbCopmut, AppState->ModelName);
    // Fills the bands of the model just shown and selects its default. It has to run before the
    // current band is selected, or the default would replace that band.
    cbCopmutChange(cbCopmut);
    ShowItemOrFirst(cbPd, AppState->BandText);
    Confirmed = false;
}

void TfModel::cbCopmutChange(TObject*) {
    TStrings* bands = cbPd->Properties()->Items();
    bands->Clear();
    const TMacType* model = ModelTable->FindByName(cbCopmut->Text());
    // A model the table does not know leaves the band list empty.
    if (!model) return;
    for (const String& band : model->Bands) bands->Add(band);
    ShowItemOrFirst(cbPd, model->DefaultBand);
}

void TfModel::btnOkClick(TObject*) {
    Confirmed = true;
    Close();
}

void TfModel::btnCancelClick(TObject*) { Close(); }
