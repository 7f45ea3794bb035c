/*
 * Shows the model, band, serial number and time stamp held in the application state, and lets the
 * serial number be edited where that is allowed. The Tag of qxSerial tells the change handler
 * whether a change comes from filling the window or from the user. StoreSerial is the one path
 * back into the image, reached from typing and from the OK button.
 */
#include "app/info_msg.h"

#include "app/app_state.h"
#include "app/child_windows.h"
#include "app/localise_form.h"
#include "app/time_stamp.h"
#include "app/value_text.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/push_button.h"
#include "framework/rtl/class_builder.h"
#include "framework/vcl/std_controls.h"

TfInfoMsg* fInfoMsg = nullptr;

QV_DEFINE_CLASS(TfInfoMsg) {
    using T = TfInfoMsg;
    c.Field(L"Label1", &T::Label1);
    c.Field(L"Label2", &T::Label2);
    c.Field(L"Label3", &T::Label3);
    c.Field(L"Label4", &T::Label4);
    c.Field(L"qxModel", &T::qxModel);
    c.Field(L"qxFreq", &T::qxFreq);
    c.Field(L"qxSerial", &T::qxSerial);
    c.Field(L"qxRadioTime", &T::qxRadioTime);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormClose", &T::FormClose);
    c.Method(L"btnOkClick", &T::btnOkClick);
    c.Method(L"btnCancelClick", &T::btnCancelClick);
    c.Method(L"qxSerialPropertiesChange", &T::qxSerialPropertiesChange);
}

namespace {

constexpr Integer kTagFilling = 1;
constexpr Integer kTagFilled = 2;
constexpr int kSerialLength = 16;

}  // namespace

TfInfoMsg::TfInfoMsg(TComponent* AOwner) : TfChildWindow(AOwner) { fInfoMsg = this; }

TfInfoMsg::~TfInfoMsg() {
    // Leaves the pointer alone if another window has since set it to itself.
    if (fInfoMsg == this) fInfoMsg = nullptr;
}

void TfInfoMsg::FormShow(TObject*) {
    ShowInfo();
    SetBounds(kChildLeft, kChildTop, Width(), Height());
}

void TfInfoMsg::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TfInfoMsg::btnCancelClick(TObject*) { Close(); }

void TfInfoMsg::btnOkClick(TObject*) {
    StoreSerial();
    Close();
}

void TfInfoMsg::qxSerialPropertiesChange(TObject*) {
    // Setting the text in LoadInfo can raise this event too; without the test, opening the window
    // could rewrite the serial number and mark the image modified.
    if (qxSerial->Tag() == kTagFilled) StoreSerial();
}

void TfInfoMsg::ShowInfo() {
    // Must come before anything that touches the field, and the filled value only after the last
    // such step.
    qxSerial->SetTag(kTagFilling);
    LocaliseInCurrentLanguage(this, true);
    LoadInfo();
    qxSerial->SetTag(kTagFilled);
}

void TfInfoMsg::LoadInfo() {
    qxModel->SetText(AppState->ModelName);
    qxFreq->SetText(AppState->BandText);
    // This only lifts the restriction; when editing is not allowed, the field keeps the state it
    // already had.
    if (AppState->SerialEditable == 1) {
        qxSerial->Properties()->SetReadOnly(false);
        qxSerial->Style()->SetColor(clWindow);
    }
    String serial;
    // Gathers the text for all 16 bytes first, so the field is set once.
    for (int i = 0; i < kSerialLength; ++i) serial += PrintableCharText(AppState->Image[kSerialOffset + i]);
    qxSerial->SetText(serial);
    qxRadioTime->SetText(FormatTimeStamp(&AppState->Image[kTimeStampOffset]));
}

void TfInfoMsg::StoreSerial() {
    // Tested here and not just in the field, because the OK button calls this whether or not
    // editing is allowed.
    if (AppState->SerialEditable != 1) return;
    // Adding 16 spaces before cutting guarantees 16 characters for the loop: ABC becomes ABC and
    // 13 spaces, and a text of 20 loses its last 4.
    const String text = (qxSerial->Text() + String(kSerialLength, L' ')).substr(0, kSerialLength);
    for (int i = 0; i < kSerialLength; ++i) AppState->Image[kSerialOffset + i] = static_cast<Byte>(text[i]);
    AppState->Modified = 1;
}
