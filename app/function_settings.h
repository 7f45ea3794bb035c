// The function settings window: the radio-wide settings at image offsets 304
// to 323, one control per byte. Every change stores all controls at once.
#pragma once

#include "app/child_windows.h"

class TGroupBox;
class TLabel;
class TPanel;
class TqxButton;
class TqxCheckBox;
class TqxComboBox;
class TqxSpinEdit;

class TfBFunSet : public TfChildWindow {
    QV_CLASS(TfBFunSet, TfChildWindow)
public:
    explicit TfBFunSet(TComponent* AOwner);
    ~TfBFunSet() override;

    TLabel* L1 = nullptr;
    TLabel* L2 = nullptr;
    TLabel* L3 = nullptr;
    TLabel* L4 = nullptr;
    TLabel* L5 = nullptr;
    TLabel* L6 = nullptr;
    TLabel* L7 = nullptr;
    TLabel* L8 = nullptr;
    TLabel* L9 = nullptr;
    TLabel* L10 = nullptr;
    TLabel* L11 = nullptr;
    TLabel* L12 = nullptr;
    TLabel* L13 = nullptr;
    TLabel* Label8 = nullptr;
    TqxComboBox* qxWaveof = nullptr;
    TqxComboBox* cbVoice = nullptr;
    TqxComboBox* qxScan = nullptr;
    TqxComboBox* qxAlt = nullptr;
    TqxComboBox* qxFM = nullptr;
    TqxComboBox* qxRxShape = nullptr;
    TqxComboBox* qxTxShape = nullptr;
    TqxComboBox* qxRevTx = nullptr;
    TqxComboBox* qxRate = nullptr;
    TqxComboBox* qxWhisper = nullptr;
    TqxComboBox* cbSQvelch = nullptr;
    TqxComboBox* cbMonikey = nullptr;
    TqxComboBox* cbTxTimeout = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TqxCheckBox* chVoxFun = nullptr;
    TPanel* Panel1 = nullptr;
    TqxSpinEdit* seVoxLevel = nullptr;
    TqxCheckBox* chVoxInhibit = nullptr;
    TqxCheckBox* cbVolLow = nullptr;
    TqxCheckBox* cbVolhigh = nullptr;
    TqxCheckBox* cbBeepTone = nullptr;
    TqxCheckBox* cbBattSave = nullptr;
    TqxCheckBox* qxComp = nullptr;
    TqxCheckBox* qxScrm = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;

    // Handlers the form resource binds.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComborPropertiesChange(TObject* Sender);
    void chVoxFunClick(TObject* Sender);
    void btnOkClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);

    // Relabels the window and fills it from the image, storing nothing meanwhile.
    void ShowFunctions();
    // Fills the controls from the image but `Keep` (a field keeping a refused value).
    void LoadFunctions(TWinControl* Keep = nullptr);
    // Stores every control into its byte, once a value typed into another
    // field than `Changed` passed its check (SettleBeforeStore); a list
    // showing no item leaves its byte as it is.
    void StoreFunctions(TObject* Changed);

protected:
    void LoadFromImage(TWinControl* Keep) override;

private:
    bool busy_ = false;
};

// The function settings window while it exists.
extern TfBFunSet* fBFunSet;
