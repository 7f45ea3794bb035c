// The password window (a child window over the image's password bytes) and
// the test-frequency, embedded-message and about dialogs.
#pragma once

#include "app/child_windows.h"
#include "framework/vcl/forms.h"

class TCellGrid;
class TImage;
class TLabel;
class TMemo;
class TPanel;
class TqxButton;
class TqxCheckBox;
class TqxTextEdit;

class TfPassWord : public TfChildWindow {
    QV_CLASS(TfPassWord, TfChildWindow)
public:
    explicit TfPassWord(TComponent* AOwner);
    ~TfPassWord() override;

    TLabel* Label1 = nullptr;
    TqxTextEdit* qxoPasd = nullptr;
    TLabel* Label2 = nullptr;
    TqxTextEdit* qxnPasd = nullptr;
    TqxCheckBox* cbNps = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void cbNpsPropertiesEditValueChanged(TObject* Sender);
    void qxoPasdPropertiesChange(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // Relabels and fills the window; the Tag of qxoPasd is 1 meanwhile, 2 after.
    void ShowPasswords();
    void LoadPasswords();
    // Each password as its first 8 characters, space-padded; the new password
    // only while it is switched on.
    void StorePasswords();
};

class TfTestFrequency : public TForm {
    QV_CLASS(TfTestFrequency, TForm)
public:
    explicit TfTestFrequency(TComponent* AOwner);

    TCellGrid* gvData = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;
    TLabel* Label1 = nullptr;

    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void gvDataSetForeText(TObject* Sender, Integer ACol, Integer ARow, String& Value);
    void btnCloseClick(TObject* Sender);

    void BuildGrid();
    // Set once a frequency was typed while showing.
    bool Edited = false;
};

class TfEmbeddedMessage : public TForm {
    QV_CLASS(TfEmbeddedMessage, TForm)
public:
    explicit TfEmbeddedMessage(TComponent* AOwner);

    TqxTextEdit* edEMA = nullptr;
    TqxTextEdit* edEMB = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;

    void FormShow(TObject* Sender);
    void edEMAKeyPress(TObject* Sender, WideChar& Key);
    void btnCloseClick(TObject* Sender);
};

class TfFrmAbout : public TForm {
    QV_CLASS(TfFrmAbout, TForm)
public:
    explicit TfFrmAbout(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TImage* ImApp = nullptr;
    TMemo* Memo1 = nullptr;
    TPanel* Panel1 = nullptr;

    void FormShow(TObject* Sender);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // Enter and Esc close the window as a click does.
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};

// The password window while it exists.
extern TfPassWord* fPassWord;
