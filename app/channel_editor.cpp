/*
 * Shows one channel of the radio image in a window and writes the user's changes back at once.
 * LoadChannel decodes the record into the controls; a change handler corrects the text of its
 * control and calls StoreAll, which encodes the controls into the record and refreshes the table
 * window. The channel on display is channel_, and stores go there rather than to
 * AppState->CurrentChannel. Code that fills controls sets busy_, which makes the change handlers
 * and StoreAll return early, and it must be cleared again before a store is meant to happen.
 */
#include "app/channel_editor.h"

#include "app/app_state.h"
#include "app/channel_codec.h"
#include "app/channel_keys.h"
#include "app/channel_table.h"
#include "app/child_windows.h"
#include "app/image_file.h"
#include "app/language.h"
#include "app/localise_form.h"
#include "app/main_frame.h"
#include "app/tone_picker.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/pagecontrol/page_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/variant.h"
#include "framework/vcl/std_controls.h"

#include <algorithm>
#include <cmath>

TfBInfoEdit* fBInfoEdit = nullptr;

QV_DEFINE_CLASS(TfBInfoEdit) {
    using T = TfBInfoEdit;
    c.Field(L"Label3", &T::Label3);
    c.Field(L"sexd", &T::sexd);
    c.Field(L"btnClose", &T::btnClose);
    c.Field(L"qxChInfo", &T::qxChInfo);
    c.Field(L"qxtbBase", &T::qxtbBase);
    c.Field(L"eRx", &T::eRx);
    c.Field(L"eTX", &T::eTX);
    c.Field(L"cbQT", &T::cbQT);
    c.Field(L"cbDQT", &T::cbDQT);
    c.Field(L"cbkz", &T::cbkz);
    c.Field(L"cbfsgl", &T::cbfsgl);
    c.Field(L"chsmtj", &T::chsmtj);
    c.Field(L"chfm", &T::chfm);
    c.Field(L"chCp", &T::chCp);
    c.Field(L"chSr", &T::chSr);
    c.Field(L"chWp", &T::chWp);
    c.Field(L"chpppy", &T::chpppy);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormClose", &T::FormClose);
    c.Method(L"sexdChange", &T::sexdChange);
    c.Method(L"SpinEditPropertiesValidate", &T::SpinEditPropertiesValidate);
    c.Method(L"eRxKeyPress", &T::eRxKeyPress);
    c.Method(L"FrequencyValidate", &T::FrequencyValidate);
    c.Method(L"eReceivePropertiesEditValueChanged", &T::eReceivePropertiesEditValueChanged);
    c.Method(L"eSendPropertiesEditValueChanged", &T::eSendPropertiesEditValueChanged);
    c.Method(L"ToneChange", &T::ToneChange);
    c.Method(L"ToneKeyPress", &T::ToneKeyPress);
    c.Method(L"ToneDblClick", &T::ToneDblClick);
    c.Method(L"cbkzChange", &T::cbkzChange);
    c.Method(L"CheckBoxClick", &T::CheckBoxClick);
    c.Method(L"btnCloseClick", &T::btnCloseClick);
}

namespace {

String ItemOf(TqxComboBox* selector, Integer index) {
    TStrings* items = selector->Properties()->Items();
    return index >= 0 && index < items->Count() ? items->Strings(index) : String();
}

// A switch stored as 0 while its box is ticked.
const wchar_t* TickedAsZero(TqxCheckBox* box) { return box->Checked() ? L"0" : L"1"; }

// The table's row of a channel follows the image.
void RefreshTableRow(int channel) {
    // The table may be closed or still without a window handle; it is left alone then. Channel 1
    // is passed as row 2.
    if (fChInfo && fChInfo->HandleAllocated()) fChInfo->LoadRow(channel + 1);
}

}  // namespace

TfBInfoEdit::TfBInfoEdit(TComponent* AOwner) : TfChildWindow(AOwner) { fBInfoEdit = this; }

TfBInfoEdit::~TfBInfoEdit() {
    // The pointer is cleared only while it still refers to this window, so that destroying an
    // older window does not lose a newer one.
    if (fBInfoEdit == this) fBInfoEdit = nullptr;
}

void TfBInfoEdit::FormShow(TObject*) {
    busy_ = true;
    TScopeExit idle([this] { busy_ = false; });
    // The tone selectors list every tone; item 0 is relabelled with the form.
    for (TqxComboBox* tones : {cbQT, cbDQT}) {
        TStringList* items = tones->Properties()->Items();
        // A list that is already filled is skipped, so showing the window again does not add the
        // tones twice.
        if (items->Count() > 0) continue;
        for (const String& tone : ToneSelectorList()) items->Add(tone);
    }
    LocaliseInCurrentLanguage(this, true);
    SetBounds(kChildLeft, kChildTop, Width(), Height());
}

// caFree destroys the window on closing, and the destructor then resets fBInfoEdit.
void TfBInfoEdit::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TfBInfoEdit::btnCloseClick(TObject*) { Close(); }

// eRx is not in the list: it stays usable in an empty channel, because typing a receive frequency
// is what brings the other fields back.
void TfBInfoEdit::EnableFields(bool flag) {
    const std::initializer_list<TWinControl*> fields = {eTX,  cbQT,   cbDQT,  cbkz, cbfsgl,
                                                        chfm, chsmtj, chpppy, chCp, chSr};
    // Fields greying out in a window that is not active with the focus left in
    // one of them: the focus comes back to RX, where the channel is typed again.
    // (In the active window the focus never stays in a disabled control.)
    TWinControl* active = ActiveControl();
    if (!flag && !Active() && active && eRx->CanFocus() &&
        std::any_of(fields.begin(), fields.end(), [&](TWinControl* c) { return c->ContainsControl(active); }))
        SetActiveControl(eRx);
    for (TWinControl* control : fields) control->SetEnabled(flag);
}

// Keep names a text field to leave untouched. Callers set busy_ first, otherwise the first control
// reset here could store a half-cleared channel.
void TfBInfoEdit::ClearFields(TWinControl* Keep) {
    for (TqxTextEdit* field : {eRx, eTX})
        if (field != Keep) field->SetText(String());
    cbQT->SetItemIndex(0);
    cbDQT->SetItemIndex(0);
    cbkz->SetItemIndex(0);
    for (TqxCheckBox* box : {chfm, chsmtj, chpppy, chCp, chSr}) box->SetChecked(false);
}

void TfBInfoEdit::LoadChannel(TWinControl* Keep) {
    // The window opens with the focus in the receive frequency before its text
    // is loaded: the text loaded is selected, as entering the field selects it,
    // so that what the user types replaces it.
    TScopeExit selectTyped([this] {
        if (eRx->Focused()) eRx->SelectAll();
    });
    // The earlier value is restored instead of false, since a caller may already have busy_ set.
    // Scope guards run in reverse order, so this one ends before the text is selected.
    const bool wasBusy = busy_;
    busy_ = true;
    TScopeExit idle([this, wasBusy] { busy_ = wasBusy; });
    channel_ = AppState->CurrentChannel;
    sexd->SetValue(Variant(channel_));
    const TChannelData data = DecodeChannel(&AppState->Image[ChannelOffset(channel_)]);
    auto showText = [Keep](TqxTextEdit* field, const String& text) {
        if (field != Keep) field->SetText(text);
    };
    // A record without a valid receive frequency is shown blank, and the image itself is not
    // changed by that.
    if (!data.Valid) {
        EnableFields(false);
        ClearFields(Keep);
        return;
    }
    // This enables cbDQT too, so it has to come before the transmit test below, which disables
    // cbDQT again for a channel that only receives.
    EnableFields(true);
    showText(eRx, FormatFrequency(data.RxFreq));
    auto showTone = [](TqxComboBox* selector, const String& tone) {
        if (tone.empty())
            selector->SetItemIndex(0);
        else
            selector->SetText(tone);
    };
    showTone(cbQT, data.DecodeTone);
    showTone(cbDQT, data.EncodeTone);
    if (data.TxFreq >= 0) {
        showText(eTX, FormatFrequency(data.TxFreq));
        cbDQT->SetEnabled(true);
    } else {
        showText(eTX, String());
        cbDQT->SetItemIndex(0);
        cbDQT->SetEnabled(false);
    }
    // The bit serves directly as the item index, so both selectors must list the meaning of 0
    // first: item 1 is narrow in cbkz and high power in cbfsgl.
    cbkz->SetItemIndex(data.Bits[kNarrowBit]);
    cbfsgl->SetItemIndex(data.Bits[kHighPowerBit]);
    chsmtj->SetChecked(data.Bits[kScanAddBit] == 0);
    chCp->SetChecked(data.Bits[kCompanderBit] == 0);
    chfm->SetChecked(data.Bits[kBusyLockBit] == 0);
    chSr->SetChecked(data.Bits[kScramblerBit] == 0);
}

void TfBInfoEdit::StoreAll(TObject* Changed) {
    // Every stored field is written again, not just the changed one. If SettleBeforeStore answers
    // false, nothing has been written yet.
    if (busy_ || Discarded() || !SettleBeforeStore(Changed)) return;
    const int channel = channel_;
    auto toneOf = [](TqxComboBox* selector) {
        const String text = selector->Text();
        // Item 0 carries a translated label, so no tone is recognised by comparing with that item,
        // not with a fixed word. Empty text is then stored as FF FF.
        return text == ItemOf(selector, 0) ? String() : text;
    };
    StoreChannelField(channel, cfRxFrequency, eRx->Text());
    StoreChannelField(channel, cfTxFrequency, eTX->Text());
    StoreChannelField(channel, cfDecodeTone, toneOf(cbQT));
    StoreChannelField(channel, cfEncodeTone, toneOf(cbDQT));
    StoreChannelField(channel, cfFirstBit + kBusyLockBit, TickedAsZero(chfm));
    StoreChannelField(channel, cfFirstBit + kNarrowBit, IntToStr(cbkz->ItemIndex()));
    StoreChannelField(channel, cfFirstBit + kHighPowerBit, IntToStr(cbfsgl->ItemIndex()));
    StoreChannelField(channel, cfFirstBit + kScanAddBit, TickedAsZero(chsmtj));
    StoreChannelField(channel, cfFirstBit + kCompanderBit, TickedAsZero(chCp));
    StoreChannelField(channel, cfFirstBit + kScramblerBit, TickedAsZero(chSr));
    StoreChannelField(channel, cfFirstBit + kWhisperBit, TickedAsZero(chWp));
    AppState->Modified = 1;
    // The row is reloaded from the image, so this must follow the stores.
    RefreshTableRow(channel);
}

void TfBInfoEdit::sexdChange(TObject*) {
    if (busy_) return;
    const Variant value = sexd->Value();
    if (!VarIsNumeric(value)) return;
    // The fraction is cut off, so 3.7 asks for channel 3. Numbers outside the channel count and
    // the channel already shown are ignored.
    const Integer channel = static_cast<Integer>(value.AsDouble());
    if (channel < 1 || channel > AppState->ChannelCount || channel == channel_) return;
    ShowChannel(channel);
}

bool TfBInfoEdit::ShowChannel(Integer Channel) {
    // The spin's own value is the channel asked for: nothing else is typed then.
    if (Channel != channel_ && !sexd->Focused() && !CommitPendingEdit()) return false;
    // This comes after the commit, which must still store to the old channel_, and before
    // LoadChannel, which takes its channel from here.
    AppState->CurrentChannel = Channel;
    if (fMainFrm) fMainFrm->SelectChannelNode(0);
    LoadChannel();
    return true;
}

void TfBInfoEdit::ExitRefused(TWinControl* Control, bool FocusBack) {
    // The program's current channel, the spin and the tree show the channel the
    // window still shows; it is the one shown again from the image.
    AppState->CurrentChannel = channel_;
    TfChildWindow::ExitRefused(Control, FocusBack);
    {
        // Keeps sexdChange from treating the value put back as a request for a channel.
        busy_ = true;
        TScopeExit idle([this] { busy_ = false; });
        sexd->SetValue(Variant(channel_));
    }
    if (fMainFrm) fMainFrm->SelectChannelNode(0);
}

void TfBInfoEdit::SpinEditPropertiesValidate(TObject*, Variant& DisplayValue, TCaption&, bool& Error) {
    double value = 0;
    if (!TryNumberTextToFloat(Trim(VarToStr(DisplayValue)), value)) return;
    auto* properties = sexd->Properties();
    const double low = static_cast<double>(properties->MinValue());
    const double high = static_cast<double>(properties->MaxValue());
    // A step of at least 1 rules out a division by zero. With limits 1 and 16 and step 1, "3.7"
    // becomes 1 + floor(2.7) = 3 and "20" is clamped to 16.
    const double step = std::max(1.0, std::round(properties->Increment()));
    value = low + std::floor((value - low) / step) * step;
    value = std::clamp(value, low, high);
    DisplayValue = Variant(static_cast<Integer>(value));
    Error = false;
}

// A Key of 0 drops the character. Pasted text does not pass through here character by character,
// so FrequencyValidate still has to check the whole text.
void TfBInfoEdit::eRxKeyPress(TObject*, WideChar& Key) {
    if (!IsFrequencyKey(Key)) Key = 0;
}

void TfBInfoEdit::FrequencyValidate(TObject*, Variant& DisplayValue, TCaption&, bool&) {
    // A text that is no number is refused wherever it is taken: it stays shown
    // with the focus in it, nothing is stored, and what was leaving it (the
    // focus, another window, a command) stops. The refusal's message shows once
    // the focus is back in the field.
    const String text = Trim(VarToStr(DisplayValue));
    double mhz = 0;
    // Empty text is accepted because it has a meaning: no channel in eRx, no transmission in eTX.
    // Range is left to the value-changed handlers.
    if (text.empty() || TryNumberTextToFloat(text, mhz)) return;
    throw ERefusedValue(Messages->Caution, Messages->ErrRange);
}

void TfBInfoEdit::eReceivePropertiesEditValueChanged(TObject*) {
    if (busy_ || Discarded()) return;
    const String text = Trim(eRx->Text());
    // Stored directly and not through StoreAll, which would go on to write switch bits into the
    // byte that was just blanked.
    if (text.empty()) {
        // The whole record goes: an empty channel holds nothing else.
        StoreChannelField(channel_, cfRxFrequency, String());
        AppState->Modified = 1;
        RefreshTableRow(channel_);
        busy_ = true;
        TScopeExit idle([this] { busy_ = false; });
        ClearFields();
        EnableFields(false);
        return;
    }
    double mhz = 0;
    if (!TryNumberTextToFloat(text, mhz)) {
        ShowMessageText(Messages->Caution, Messages->ErrRange, kInfoBox);
        return;
    }
    const String frequency = CheckTypedFrequency(mhz);
    {
        // The block ends before StoreAll on purpose: with busy_ still set, StoreAll would return
        // without storing.
        busy_ = true;
        TScopeExit idle([this] { busy_ = false; });
        eRx->SetText(frequency);
        EnableFields(true);
        // A channel with no transmit frequency gets the receive frequency, so a newly typed
        // channel sends and receives on the same one.
        if (Trim(eTX->Text()).empty()) {
            eTX->SetText(frequency);
            cbDQT->SetEnabled(true);
        }
        // Blank selectors get their first item, so that StoreAll finds a defined choice in each.
        if (cbQT->Text().empty()) cbQT->SetItemIndex(0);
        if (cbDQT->Text().empty()) cbDQT->SetItemIndex(0);
        if (cbfsgl->ItemIndex() < 0) cbfsgl->SetItemIndex(0);
        if (cbkz->ItemIndex() < 0) cbkz->SetItemIndex(0);
    }
    StoreAll(eRx);
}

void TfBInfoEdit::eSendPropertiesEditValueChanged(TObject*) {
    if (busy_ || eTX->Tag() != 0) return;
    const String text = Trim(eTX->Text());
    if (!text.empty()) {
        double mhz = 0;
        if (!TryNumberTextToFloat(text, mhz)) {
            ShowMessageText(Messages->Caution, Messages->ErrRange, kInfoBox);
            return;
        }
        const String frequency = CheckTypedFrequency(mhz);
        // busy_ also covers the focus move below, so a change handler it triggers cannot store
        // before StoreAll does.
        busy_ = true;
        TScopeExit idle([this] { busy_ = false; });
        eTX->SetText(frequency);
        cbDQT->SetEnabled(true);
        // Not when the window itself is being left: the focus goes where the user sent it.
        if (cbQT->CanFocus() && HoldsFocus()) cbQT->SetFocus();
    } else {
        busy_ = true;
        TScopeExit idle([this] { busy_ = false; });
        // Without a transmit frequency there is nothing to carry an encode tone; item 0 makes
        // StoreAll write FF FF for it.
        cbDQT->SetItemIndex(0);
        cbDQT->SetEnabled(false);
    }
    StoreAll(eTX);
}

void TfBInfoEdit::SettleTone(TqxComboBox* selector) {
    {
        busy_ = true;
        TScopeExit idle([this] { busy_ = false; });
        const String text = Trim(selector->Text());
        // The label for no tone must be caught here, since NormaliseToneText would turn it into
        // "D777N". Other text is corrected: "300" becomes "290.0".
        if (text.empty() || text == ItemOf(selector, 0))
            selector->SetItemIndex(0);
        else
            selector->SetText(NormaliseToneText(text));
    }
    StoreAll(selector);
}

void TfBInfoEdit::ToneChange(TObject* Sender) {
    if (busy_) return;
    // The cast is unchecked, so this handler may be attached to combo boxes only.
    SettleTone(static_cast<TqxComboBox*>(Sender));
}

void TfBInfoEdit::ToneKeyPress(TObject*, WideChar& Key) {
    if (!IsToneKey(Key)) Key = 0;
}

void TfBInfoEdit::ToneDblClick(TObject* Sender) {
    auto* selector = static_cast<TqxComboBox*>(Sender);
    const String code = PickTone(this);
    if (code.empty() || code == selector->Text()) return;
    {
        // The picked code is set with ToneChange held off, and SettleTone then corrects and stores
        // it once.
        busy_ = true;
        TScopeExit idle([this] { busy_ = false; });
        selector->SetText(code);
    }
    SettleTone(selector);
}

// A choice from this selector needs no correction, so it goes straight to StoreAll, which ignores
// the changes made while LoadChannel fills the controls.
void TfBInfoEdit::cbkzChange(TObject* Sender) { StoreAll(Sender); }

void TfBInfoEdit::CheckBoxClick(TObject* Sender) { StoreAll(Sender); }
