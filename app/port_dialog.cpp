/*
 * Lets the user pick one of twenty serial ports. Showing the form lists the ports found, enables
 * the matching radio buttons and checks the one named by AppState->PortName. OK writes the checked
 * one back there as COM and its number; Cancel leaves the name alone.
 */
#include "app/port_dialog.h"

#include "app/app_state.h"
#include "app/localise_form.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/checkradio/group_box.h"
#include "controls/editors/checkradio/radio_button.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/std_controls.h"

QV_DEFINE_CLASS(TfSetPort) {
    using T = TfSetPort;
    c.Field(L"qxPort", &T::qxPort);
    c.Field(L"lbName", &T::lbName);
    c.Field(L"cbCom", &T::cbCom);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"btnOKClick", &T::btnOKClick);
    c.Method(L"btnCancelClick", &T::btnCancelClick);
}

TfSetPort::TfSetPort(TComponent* AOwner) : TForm(AOwner) {}

// The buttons are not fields of the class, so each is looked up by component name, qxPort7 for 7.
// The result is null when no radio button has that name, so callers stay within 1 to
// kPortButtonCount.
TqxRadioButton* TfSetPort::PortButton(Integer number) const {
    return dynamic_cast<TqxRadioButton*>(FindComponent(L"qxPort" + IntToStr(number)));
}

void TfSetPort::FormShow(TObject*) {
    if (LocaliseInCurrentLanguage(this, true)) {
        for (Integer n = 1; n <= kPortButtonCount; ++n) PortButton(n)->SetCaption(lbName->Caption() + IntToStr(n));
    }
    qxPort->SetCaption(Caption());
    TStrings* ports = cbCom->Properties()->Items();
    ports->Clear();
    EnumerateComPorts(ports);
    for (Integer i = 0; i < ports->Count(); ++i) {
        const Integer n = PortNumberOf(ports->Strings(i));
        // A port such as COM25 has no button and is passed over.
        if (n >= 1 && n <= kPortButtonCount) PortButton(n)->SetEnabled(true);
    }
    // A name that names no port (the settings file is edited by hand) selects nothing.
    const Integer current = PortNumberOf(AppState->PortName);
    if (current >= 1 && current <= kPortButtonCount) PortButton(current)->SetChecked(true);
}

void TfSetPort::btnOKClick(TObject*) {
    // With no button checked, PortName keeps its old value.
    for (Integer n = 1; n <= kPortButtonCount; ++n)
        if (PortButton(n)->Checked()) AppState->PortName = L"COM" + IntToStr(n);
    Close();
}

void TfSetPort::btnCancelClick(TObject*) { Close(); }
