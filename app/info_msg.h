// The radio information window: the current model and band, the radio's serial
// number and the time of its last write, read from the radio image.
#pragma once

#include "app/child_windows.h"

class TLabel;
class TqxButton;
class TqxTextEdit;

class TfInfoMsg : public TfChildWindow {
    QV_CLASS(TfInfoMsg, TfChildWindow)
public:
    explicit TfInfoMsg(TComponent* AOwner);
    ~TfInfoMsg() override;

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TqxTextEdit* qxModel = nullptr;
    TqxTextEdit* qxFreq = nullptr;
    TqxTextEdit* qxSerial = nullptr;
    TqxTextEdit* qxRadioTime = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnOkClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void qxSerialPropertiesChange(TObject* Sender);

    // Relabels the window and fills it from the image; the serial number's Tag
    // is 1 meanwhile and 2 afterwards.
    void ShowInfo();
    void LoadInfo();
    // Stores the first 16 characters of the serial number, space-padded (only
    // while the serial number is editable).
    void StoreSerial();
};

// The radio information window while it exists.
extern TfInfoMsg* fInfoMsg;
