// The form that asks for a serial port when a port component has no number.
#pragma once

#include "framework/vcl/forms.h"

class TBevel;
class TButton;
class TComboBox;
class TLabel;

class TComSelectForm : public TForm {
    QV_CLASS(TComSelectForm, TForm)
public:
    explicit TComSelectForm(TComponent* AOwner) : TForm(AOwner) {}

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TBevel* Bevel1 = nullptr;
    TComboBox* PortsComboBox = nullptr;
    TButton* OkBtn = nullptr;
    TButton* AbortBtn = nullptr;

    // Lists the ports from COM1 to COM50 that exist and selects the first.
    void FormCreate(TObject* Sender);
    // The number of the selected port, 0 when none is selected.
    Word SelectedPortNumber();
};
