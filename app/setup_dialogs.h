// The language and model dialogs of the Setup menu: each is shown modally by
// its command, which then reads what was chosen.
#pragma once

#include "framework/vcl/forms.h"

class TLabel;
class TListBox;
class TqxButton;
class TqxComboBox;

class TfSetLanguage : public TForm {
    QV_CLASS(TfSetLanguage, TForm)
public:
    explicit TfSetLanguage(TComponent* AOwner);

    TLabel* lbName = nullptr;
    TqxComboBox* cbLanguage = nullptr;
    TListBox* Language = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;

    void FormShow(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // Set when Ok confirmed another language than the current one.
    bool Changed = false;
};

class TfModel : public TForm {
    QV_CLASS(TfModel, TForm)
public:
    explicit TfModel(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TqxComboBox* cbCopmut = nullptr;
    TLabel* Label2 = nullptr;
    TqxComboBox* cbPd = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;

    void FormShow(TObject* Sender);
    void cbCopmutChange(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // Set when Ok confirmed the choice.
    bool Confirmed = false;
};
