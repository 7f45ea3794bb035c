/*
 * Connects the form's controls and creation handler to their names, fills the list with the serial
 * ports that a probe finds, and turns the chosen entry back into a port number.
 */
#include "comm/com_select_form.h"

#include "comm/ser_port_probe.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"

QV_DEFINE_CLASS(TComSelectForm) {
    c.Field(L"Label1", &TComSelectForm::Label1);
    c.Field(L"Label2", &TComSelectForm::Label2);
    c.Field(L"Bevel1", &TComSelectForm::Bevel1);
    c.Field(L"PortsComboBox", &TComSelectForm::PortsComboBox);
    c.Field(L"OkBtn", &TComSelectForm::OkBtn);
    c.Field(L"AbortBtn", &TComSelectForm::AbortBtn);
    c.Method(L"FormCreate", &TComSelectForm::FormCreate);
}

namespace {

constexpr int kLastListedPort = 50;

}  // namespace

void TComSelectForm::FormCreate(TObject*) {
    // Ports that do not exist leave no gap, so a list index says nothing about the port number.
    for (int number = 1; number <= kLastListedPort; ++number)
        if (PortExists(number)) PortsComboBox->Items()->Add(L"COM" + std::to_wstring(number));
    PortsComboBox->SetItemIndex(0);
}

Word TComSelectForm::SelectedPortNumber() {
    const String text = PortsComboBox->Text();
    // Skips the three letters of the prefix: "COM12" gives "12" and then 12. Text that is too
    // short or not numeric gives 0.
    return text.size() > 3 ? static_cast<Word>(StrToIntDef(text.substr(3), 0)) : 0;
}
