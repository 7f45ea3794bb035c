// The channel editor: one channel of the radio image in ordinary controls,
// the current channel when it was loaded. Every change is stored into that
// channel at once and the channel table's row follows.
#pragma once

#include "app/child_windows.h"

class TLabel;
class TqxButton;
class TqxCheckBox;
class TqxComboBox;
class TqxPageControl;
class TqxSpinEdit;
class TqxTabSheet;
class TqxTextEdit;

class TfBInfoEdit : public TfChildWindow {
    QV_CLASS(TfBInfoEdit, TfChildWindow)
public:
    explicit TfBInfoEdit(TComponent* AOwner);
    ~TfBInfoEdit() override;

    TLabel* Label3 = nullptr;
    TqxSpinEdit* sexd = nullptr;
    TqxButton* btnClose = nullptr;
    TqxPageControl* qxChInfo = nullptr;
    TqxTabSheet* qxtbBase = nullptr;
    TqxTextEdit* eRx = nullptr;
    TqxTextEdit* eTX = nullptr;
    TqxComboBox* cbQT = nullptr;
    TqxComboBox* cbDQT = nullptr;
    TqxComboBox* cbkz = nullptr;
    TqxComboBox* cbfsgl = nullptr;
    TqxCheckBox* chsmtj = nullptr;
    TqxCheckBox* chfm = nullptr;
    TqxCheckBox* chCp = nullptr;
    TqxCheckBox* chSr = nullptr;
    TqxCheckBox* chWp = nullptr;
    TqxCheckBox* chpppy = nullptr;

    // Handlers the form resource binds.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void sexdChange(TObject* Sender);
    void SpinEditPropertiesValidate(TObject* Sender, Variant& DisplayValue, TCaption& ErrorText, bool& Error);
    void eRxKeyPress(TObject* Sender, WideChar& Key);
    void FrequencyValidate(TObject* Sender, Variant& DisplayValue, TCaption& ErrorText, bool& Error);
    void eReceivePropertiesEditValueChanged(TObject* Sender);
    void eSendPropertiesEditValueChanged(TObject* Sender);
    void ToneChange(TObject* Sender);
    void ToneKeyPress(TObject* Sender, WideChar& Key);
    void ToneDblClick(TObject* Sender);
    void cbkzChange(TObject* Sender);
    void CheckBoxClick(TObject* Sender);
    void btnCloseClick(TObject* Sender);

    // The one way the window changes the channel it shows (its spin by arrows,
    // wheel or keys, the tree, the table's row, the command): what is typed is
    // first stored into the channel shown, then `Channel` becomes the current
    // one and is loaded. False when the typed value is refused: the window, its
    // spin and the tree keep the channel shown.
    bool ShowChannel(Integer Channel);
    // Fills the controls from the current channel, which becomes the one the
    // window shows; nothing is stored meanwhile. `Keep` (a field keeping a
    // refused value) is left as it is.
    void LoadChannel(TWinControl* Keep = nullptr);
    // Stores every control into the channel the window shows, once a value
    // typed into another field than `Changed` passed its check
    // (SettleBeforeStore); nothing when it did not.
    void StoreAll(TObject* Changed);
    // The channel the window shows (and stores into).
    int Channel() const { return channel_; }
    void EnableFields(bool flag);
    // Empties the fields but `Keep`.
    void ClearFields(TWinControl* Keep = nullptr);

protected:
    void ExitRefused(TWinControl* Control, bool FocusBack) override;
    void LoadFromImage(TWinControl* Keep) override { LoadChannel(Keep); }

private:
    // A tone selector's text made canonical ("None" for nothing), then stored.
    void SettleTone(TqxComboBox* selector);
    bool busy_ = false;
    int channel_ = 1;
};

// The channel editor while it exists.
extern TfBInfoEdit* fBInfoEdit;
