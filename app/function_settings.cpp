/*
 * Shows bytes of the radio image in a window's controls and writes them back as the user edits.
 * LoadFunctions and StoreFunctions mirror each other over fixed offsets, so a changed offset or
 * encoding in one needs the same change in the other. A change event leads to StoreFunctions,
 * which rewrites the bytes from the controls and marks the image modified. Filling the controls
 * can raise the same events, so busy_ is set meanwhile; otherwise a half-filled window would be
 * stored over the image.
 */
#include "app/function_settings.h"

#include "app/app_state.h"
#include "app/child_windows.h"
#include "app/localise_form.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/variant.h"
#include "framework/vcl/std_controls.h"

TfBFunSet* fBFunSet = nullptr;

// The strings are the names the form resource binds by, so a renamed member must keep its string
// or the resource must change with it.
QV_DEFINE_CLASS(TfBFunSet) {
    using T = TfBFunSet;
    c.Field(L"L1", &T::L1);
    c.Field(L"L2", &T::L2);
    c.Field(L"L3", &T::L3);
    c.Field(L"L4", &T::L4);
    c.Field(L"L5", &T::L5);
    c.Field(L"L6", &T::L6);
    c.Field(L"L7", &T::L7);
    c.Field(L"L8", &T::L8);
    c.Field(L"L9", &T::L9);
    c.Field(L"L10", &T::L10);
    c.Field(L"L11", &T::L11);
    c.Field(L"L12", &T::L12);
    c.Field(L"L13", &T::L13);
    c.Field(L"Label8", &T::Label8);
    c.Field(L"qxWaveof", &T::qxWaveof);
    c.Field(L"cbVoice", &T::cbVoice);
    c.Field(L"qxScan", &T::qxScan);
    c.Field(L"qxAlt", &T::qxAlt);
    c.Field(L"qxFM", &T::qxFM);
    c.Field(L"qxRxShape", &T::qxRxShape);
    c.Field(L"qxTxShape", &T::qxTxShape);
    c.Field(L"qxRevTx", &T::qxRevTx);
    c.Field(L"qxRate", &T::qxRate);
    c.Field(L"qxWhisper", &T::qxWhisper);
    c.Field(L"cbSQvelch", &T::cbSQvelch);
    c.Field(L"cbMonikey", &T::cbMonikey);
    c.Field(L"cbTxTimeout", &T::cbTxTimeout);
    c.Field(L"GroupBox1", &T::GroupBox1);
    c.Field(L"chVoxFun", &T::chVoxFun);
    c.Field(L"Panel1", &T::Panel1);
    c.Field(L"seVoxLevel", &T::seVoxLevel);
    c.Field(L"chVoxInhibit", &T::chVoxInhibit);
    c.Field(L"cbVolLow", &T::cbVolLow);
    c.Field(L"cbVolhigh", &T::cbVolhigh);
    c.Field(L"cbBeepTone", &T::cbBeepTone);
    c.Field(L"cbBattSave", &T::cbBattSave);
    c.Field(L"qxComp", &T::qxComp);
    c.Field(L"qxScrm", &T::qxScrm);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormClose", &T::FormClose);
    c.Method(L"ComborPropertiesChange", &T::ComborPropertiesChange);
    c.Method(L"chVoxFunClick", &T::chVoxFunClick);
    c.Method(L"btnOkClick", &T::btnOkClick);
    c.Method(L"btnCancelClick", &T::btnCancelClick);
}

namespace {

// Bounds of the level as the spin shows it; the byte holds one less, 0 to 8.
constexpr double kLowestVoxLevel = 1;
constexpr double kHighestVoxLevel = 9;

// Returns a reference, so loading reads and storing writes through the same call. Writing through
// it does not set Modified.
Byte& FunctionByte(int offset) { return AppState->Image[offset]; }

// A list shows the item its byte names, none for a byte beyond the list.
void ShowIndex(TqxComboBox* list, Integer index) {
    list->SetItemIndex(index < list->Properties()->Items()->Count() ? index : -1);
}

// The list's item index into its byte; no item shown keeps the byte.
void StoreIndex(TqxComboBox* list, int offset) {
    const Integer index = list->ItemIndex();
    // Together with ShowIndex this preserves unknown values: with a list of 3 items, a byte of 7
    // shows no item and is still 7 after a store.
    if (index >= 0) FunctionByte(offset) = static_cast<Byte>(index);
}

Byte TickedAsOne(TqxCheckBox* box) { return box->Checked() ? 1 : 0; }

}  // namespace

TfBFunSet::TfBFunSet(TComponent* AOwner) : TfChildWindow(AOwner) { fBFunSet = this; }

TfBFunSet::~TfBFunSet() {
    // A newer window may have taken over the pointer, so the one being destroyed clears it only
    // while it is still its own.
    if (fBFunSet == this) fBFunSet = nullptr;
}

void TfBFunSet::FormShow(TObject*) {
    SetBounds(kChildLeft, kChildTop, Width(), Height());
    ShowFunctions();
}

// caFree has the form destroyed after closing, and the destructor then resets fBFunSet.
void TfBFunSet::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TfBFunSet::btnOkClick(TObject* Sender) {
    StoreFunctions(Sender);
    Close();
}

// Restores nothing: what earlier change events stored stays in the image.
void TfBFunSet::btnCancelClick(TObject*) { Close(); }

void TfBFunSet::ComborPropertiesChange(TObject* Sender) {
    if (!busy_ && !Discarded()) StoreFunctions(Sender);
}

void TfBFunSet::chVoxFunClick(TObject* Sender) {
    // Set before the busy_ test in ComborPropertiesChange, so the panel follows the tick during a
    // fill too.
    Panel1->SetEnabled(chVoxFun->Checked());
    ComborPropertiesChange(Sender);
}

void TfBFunSet::ShowFunctions() {
    busy_ = true;
    // Clears busy_ on every way out, an exception included; left set, it would stop later changes
    // from being stored.
    TScopeExit idle([this] { busy_ = false; });
    // Relabelling comes first because it can rewrite list items; the indexes are then chosen on
    // the final texts.
    LocaliseInCurrentLanguage(this, true);
    LoadFunctions();
}

// Refills without relabelling, for an image that changed while the window is open.
void TfBFunSet::LoadFromImage(TWinControl* Keep) {
    busy_ = true;
    TScopeExit idle([this] { busy_ = false; });
    LoadFunctions(Keep);
}

void TfBFunSet::LoadFunctions(TWinControl* Keep) {
    ShowIndex(qxWaveof, FunctionByte(304));
    ShowIndex(cbVoice, FunctionByte(305));
    ShowIndex(qxScan, FunctionByte(306));
    // Only 1 counts as ticked. Another value, such as 255, shows unticked and becomes 0 at the
    // next store.
    chVoxFun->SetChecked(FunctionByte(307) == 1);
    // The byte counts from 0 and the spin from 1: byte 4 shows as 5.
    if (seVoxLevel != Keep) seVoxLevel->SetValue(Variant(FunctionByte(308) + 1));
    chVoxInhibit->SetChecked(FunctionByte(309) == 1);
    cbVolLow->SetChecked(FunctionByte(310) == 1);
    cbVolhigh->SetChecked(FunctionByte(311) == 1);
    ShowIndex(qxAlt, FunctionByte(312));
    ShowIndex(qxFM, FunctionByte(313));
    // Two lists share this byte, receive in the low four bits and transmit in the high four: 0x21
    // selects item 1 and item 2.
    ShowIndex(qxRxShape, FunctionByte(316) & 0x0F);
    ShowIndex(qxTxShape, FunctionByte(316) >> 4);
    ShowIndex(qxRevTx, FunctionByte(317));
    ShowIndex(qxRate, FunctionByte(318));
    ShowIndex(qxWhisper, FunctionByte(319));
    cbBeepTone->SetChecked((FunctionByte(320) & 1) != 0);
    ShowIndex(cbSQvelch, FunctionByte(321));
    ShowIndex(cbMonikey, FunctionByte(322));
    ShowIndex(cbTxTimeout, FunctionByte(323));
    // Repeated here so that the panel is right even if setting the tick raised no click event.
    Panel1->SetEnabled(chVoxFun->Checked());
}

void TfBFunSet::StoreFunctions(TObject* Changed) {
    // Returning here leaves the whole image untouched, as no byte has been written yet.
    if (!SettleBeforeStore(Changed)) return;
    StoreIndex(qxWaveof, 304);
    StoreIndex(cbVoice, 305);
    StoreIndex(qxScan, 306);
    FunctionByte(307) = TickedAsOne(chVoxFun);
    // The level the spin last accepted (a typed one once it passed its check,
    // never a part of it typed on the way).
    const Variant level = seVoxLevel->Value();
    // A level outside 1 to 9 or not numeric keeps the old byte; 9 is stored as 8.
    if (VarIsNumeric(level) && level.AsDouble() >= kLowestVoxLevel && level.AsDouble() <= kHighestVoxLevel)
        FunctionByte(308) = static_cast<Byte>(level.AsDouble() - 1);
    FunctionByte(309) = TickedAsOne(chVoxInhibit);
    FunctionByte(310) = TickedAsOne(cbVolLow);
    FunctionByte(311) = TickedAsOne(cbVolhigh);
    StoreIndex(qxAlt, 312);
    StoreIndex(qxFM, 313);
    // Written only when both lists show an item, as half a value would corrupt the other half.
    // Transmit 2 and receive 1 give 2 * 16 + 1 = 33, or 0x21.
    if (qxRxShape->ItemIndex() >= 0 && qxTxShape->ItemIndex() >= 0)
        FunctionByte(316) = static_cast<Byte>(qxTxShape->ItemIndex() * 16 + (qxRxShape->ItemIndex() & 15));
    StoreIndex(qxRevTx, 317);
    StoreIndex(qxRate, 318);
    StoreIndex(qxWhisper, 319);
    // Only bit 0 belongs to the check box; the other bits are kept, so 0x06 becomes 0x07 when
    // ticked.
    FunctionByte(320) = static_cast<Byte>((FunctionByte(320) & ~1) | TickedAsOne(cbBeepTone));
    StoreIndex(cbSQvelch, 321);
    StoreIndex(cbMonikey, 322);
    StoreIndex(cbTxTimeout, 323);
    Panel1->SetEnabled(chVoxFun->Checked());
    AppState->Modified = 1;
}
