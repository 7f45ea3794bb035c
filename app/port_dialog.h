// The port dialog: the serial port as one of COM1 to COM20, only those that
// can be opened now being offered.
#pragma once

#include "framework/vcl/forms.h"

class TLabel;
class TqxButton;
class TqxComboBox;
class TqxGroupBox;
class TqxRadioButton;

constexpr Integer kPortButtonCount = 20;

class TfSetPort : public TForm {
    QV_CLASS(TfSetPort, TForm)
public:
    explicit TfSetPort(TComponent* AOwner);

    TqxGroupBox* qxPort = nullptr;
    TLabel* lbName = nullptr;
    TqxComboBox* cbCom = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;

    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // qxPort1 to qxPort20.
    TqxRadioButton* PortButton(Integer number) const;
};
