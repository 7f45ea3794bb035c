/*
 * Implements four small windows: passwords, test frequencies, embedded message and about. The
 * password window works directly on the radio image in AppState: it loads both passwords on show
 * and writes them back as they are edited and on Ok. A tag on the first edit field keeps loading
 * from being taken for editing. The test-frequency grid corrects each typed value through its
 * set-text event and remembers that something was typed, which decides whether a message appears
 * on closing. The other two filter keys or show label texts.
 */
#include "app/small_windows.h"

#include "app/app_state.h"
#include "app/channel_codec.h"
#include "app/child_windows.h"
#include "app/language.h"
#include "app/localise_form.h"
#include "app/value_text.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/checkradio/check_box.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/picture.h"
#include "framework/vcl/std_controls.h"
#include "grid/cell_grid.h"

// Set by the constructor and cleared by the destructor, so it is null whenever no password window
// exists.
TfPassWord* fPassWord = nullptr;

QV_DEFINE_CLASS(TfPassWord) {
    using T = TfPassWord;
    c.Field(L"Label1", &T::Label1);
    c.Field(L"qxoPasd", &T::qxoPasd);
    c.Field(L"Label2", &T::Label2);
    c.Field(L"qxnPasd", &T::qxnPasd);
    c.Field(L"cbNps", &T::cbNps);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormClose", &T::FormClose);
    c.Method(L"cbNpsPropertiesEditValueChanged", &T::cbNpsPropertiesEditValueChanged);
    c.Method(L"qxoPasdPropertiesChange", &T::qxoPasdPropertiesChange);
    c.Method(L"btnOkClick", &T::btnOkClick);
    c.Method(L"btnCancelClick", &T::btnCancelClick);
}

QV_DEFINE_CLASS(TfTestFrequency) {
    using T = TfTestFrequency;
    c.Field(L"gvData", &T::gvData);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Field(L"Label1", &T::Label1);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormCloseQuery", &T::FormCloseQuery);
    c.Method(L"gvDataSetForeText", &T::gvDataSetForeText);
    c.Method(L"btnCloseClick", &T::btnCloseClick);
}

QV_DEFINE_CLASS(TfEmbeddedMessage) {
    using T = TfEmbeddedMessage;
    c.Field(L"edEMA", &T::edEMA);
    c.Field(L"edEMB", &T::edEMB);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"edEMAKeyPress", &T::edEMAKeyPress);
    c.Method(L"btnCloseClick", &T::btnCloseClick);
}

QV_DEFINE_CLASS(TfFrmAbout) {
    using T = TfFrmAbout;
    c.Field(L"Label1", &T::Label1);
    c.Field(L"Label2", &T::Label2);
    c.Field(L"Label3", &T::Label3);
    c.Field(L"Label4", &T::Label4);
    c.Field(L"Label5", &T::Label5);
    c.Field(L"Label6", &T::Label6);
    c.Field(L"Label7", &T::Label7);
    c.Field(L"Label8", &T::Label8);
    c.Field(L"Label9", &T::Label9);
    c.Field(L"ImApp", &T::ImApp);
    c.Field(L"Memo1", &T::Memo1);
    c.Field(L"Panel1", &T::Panel1);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormMouseDown", &T::FormMouseDown);
    c.Method(L"FormKeyDown", &T::FormKeyDown);
}

namespace {

// States of qxoPasd's Tag: its change handler stores to the image only in the filled state.
constexpr Integer kTagFilling = 1;
constexpr Integer kTagFilled = 2;
constexpr int kPasswordLength = 8;

// The test-frequency grid: channel numbers in column 1, frequencies in 2 and 3.
constexpr Integer kTitleRow = 1;
constexpr Integer kReceiveCol = 2;
constexpr Integer kTransmitCol = 3;
constexpr Integer kTestChannels = 16;
constexpr Integer kFrequencyIntDigits = 5;
constexpr Integer kFrequencyDecimals = 5;

// Reads eight image bytes from offset. Trimming removes the padding that StorePasswordText adds,
// and any leading spaces too.
String PasswordText(int offset) {
    String text;
    for (int i = 0; i < kPasswordLength; ++i) text += PrintableCharText(AppState->Image[offset + i]);
    return Trim(text);
}

// The first 8 characters of the trimmed text, padded with spaces; a character
// no single byte holds is stored as '?'.
void StorePasswordText(int offset, const String& text) {
    const String trimmed = Trim(text);
    // "AB12" is stored as its four characters followed by four spaces, so nothing of a longer
    // earlier password remains.
    for (int i = 0; i < kPasswordLength; ++i) {
        const WideChar ch = i < static_cast<int>(trimmed.size()) ? trimmed[static_cast<size_t>(i)] : L' ';
        AppState->Image[offset + i] = ch < 0x80 ? static_cast<Byte>(ch) : Byte{'?'};
    }
}

}  // namespace

// --- Password window ---------------------------------------------------------

TfPassWord::TfPassWord(TComponent* AOwner) : TfChildWindow(AOwner) { fPassWord = this; }

TfPassWord::~TfPassWord() {
    // A window created later may have taken over the pointer; destroying the older one must not
    // clear it then.
    if (fPassWord == this) fPassWord = nullptr;
}

void TfPassWord::FormShow(TObject*) {
    ShowPasswords();
    // Moves the window to the common child position and keeps its size.
    SetBounds(kChildLeft, kChildTop, Width(), Height());
}

// Closing frees the form instead of hiding it, and the destructor then clears fPassWord.
void TfPassWord::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }

void TfPassWord::ShowPasswords() {
    // Must come before any text is set. LoadPasswords sets the old password first, and a change
    // event handled at that moment would store the still unfilled new-password field over the
    // image's bytes.
    qxoPasd->SetTag(kTagFilling);
    LocaliseInCurrentLanguage(this, true);
    LoadPasswords();
    qxoPasd->SetTag(kTagFilled);
}

void TfPassWord::LoadPasswords() {
    qxoPasd->SetText(PasswordText(kPasswordOffset));
    // The new password is read from the image only while it is switched on.
    if (AppState->NewPasswordOn == 1) {
        cbNps->SetChecked(true);
        qxnPasd->SetText(PasswordText(kNewPasswordOffset));
    }
    // Set here as well as in the check box handler, so the field is right even when loading did
    // not change the check box.
    qxnPasd->SetEnabled(cbNps->Checked());
}

void TfPassWord::StorePasswords() {
    StorePasswordText(kPasswordOffset, qxoPasd->Text());
    // While the new password is off, its image bytes keep what they held.
    if (AppState->NewPasswordOn == 1) StorePasswordText(kNewPasswordOffset, qxnPasd->Text());
}

void TfPassWord::cbNpsPropertiesEditValueChanged(TObject*) {
    qxnPasd->SetEnabled(cbNps->Checked());
    // Takes effect at once, so the next StorePasswords already includes or skips the new password
    // accordingly.
    AppState->NewPasswordOn = cbNps->Checked() ? 1 : 0;
}

void TfPassWord::qxoPasdPropertiesChange(TObject*) {
    // Once filled, a change writes both passwords to the image without waiting for Ok.
    if (qxoPasd->Tag() == kTagFilled) StorePasswords();
}

void TfPassWord::btnOkClick(TObject*) {
    StorePasswords();
    Close();
}

void TfPassWord::btnCancelClick(TObject*) { Close(); }

// --- Test-frequency window ----------------------------------------------------

TfTestFrequency::TfTestFrequency(TComponent* AOwner) : TForm(AOwner) {}

void TfTestFrequency::FormShow(TObject*) {
    BuildGrid();
    LocaliseInCurrentLanguage(this, true);
    // Cleared last, so each showing starts as unedited whatever the set-up above did.
    Edited = false;
}

void TfTestFrequency::BuildGrid() {
    // The earlier setting is put back at the end rather than forced on, so a caller that had
    // updates off keeps them off.
    const bool update = gvData->AutoUpdate();
    gvData->SetAutoUpdate(false);
    gvData->SetFixedCols(1);
    gvData->SetFixedRows(1);
    gvData->SetColWidths(1, 60);
    gvData->SetColWidths(kReceiveCol, 100);
    gvData->SetColWidths(kTransmitCol, 100);
    gvData->SetForeText(1, kTitleRow, L"信道");
    gvData->SetForeText(kReceiveCol, kTitleRow, L"接收[MHz]");
    gvData->SetForeText(kTransmitCol, kTitleRow, L"发射[MHz]");
    // Row 1 holds the titles, so channel 1 stands in row 2 and channel 16 in row 17.
    for (Integer row = 2; row <= kTestChannels + 1; ++row) gvData->SetForeText(1, row, IntToStr(row - 1));
    gvData->SetColCellProp(1, cpColor, static_cast<Integer>(clBtnFace));
    gvData->SetRowCellProp(kTitleRow, cpColor, static_cast<Integer>(clBtnFace));
    gvData->SetColCellProp(1, cpAlignMode, TAlignMode::taCenter);
    for (Integer col = kReceiveCol; col <= kTransmitCol; ++col) {
        gvData->SetColCellProp(col, cpDataStyle, dsNumber);
        gvData->SetColCellProp(col, cpIntLength, kFrequencyIntDigits);
        gvData->SetColCellProp(col, cpDecLength, kFrequencyDecimals);
        gvData->SetColCellProp(col, cpAlignMode, TAlignMode::taRight);
    }
    // Comes after the column loop, which right-aligns whole columns, so that the titles are
    // centred last.
    gvData->SetRowCellProp(kTitleRow, cpAlignMode, TAlignMode::taCenter);
    gvData->SetAutoUpdate(update);
}

void TfTestFrequency::gvDataSetForeText(TObject*, Integer ACol, Integer ARow, String& Value) {
    // The grid reports every text set, BuildGrid's titles and channel numbers
    // too: only the frequency cells hold frequencies.
    const bool frequencyCell = ACol >= kReceiveCol && ACol <= kTransmitCol && ARow > kTitleRow;
    // A blank text passes unchanged and does not count as an edit.
    if (!frequencyCell || Trim(Value).empty()) return;
    double mhz = 0;
    try {
        mhz = NumberTextToFloat(Trim(Value));
    } catch (const EConvertError& error) {
        // Said so; the cell keeps what the grid stored.
        Application->ShowException(error);
        return;
    }
    // Value is a reference: the typed text is replaced by the range-checked number in the uniform
    // frequency format. Edited is set after that, so text that is no number never sets it.
    Value = FormatFrequency(CheckFrequencyRange(mhz));
    Edited = true;
}

void TfTestFrequency::FormCloseQuery(TObject*, bool& CanClose) {
    // The message only informs; the window may close in either case.
    if (Edited) ShowMessageText(Messages->Confirmation, Label1->Caption(), kInfoBox);
    CanClose = true;
}

void TfTestFrequency::btnCloseClick(TObject*) { Close(); }

// --- Embedded-message window --------------------------------------------------

TfEmbeddedMessage::TfEmbeddedMessage(TComponent* AOwner) : TForm(AOwner) {}

void TfEmbeddedMessage::FormShow(TObject*) { LocaliseInCurrentLanguage(this, true); }

void TfEmbeddedMessage::edEMAKeyPress(TObject*, WideChar& Key) {
    // Letters A to Z, digits, space, Enter and Backspace pass. Control keys arrive here as
    // characters too, so Backspace has to be listed or deleting would stop working.
    const bool passes = Key == VK_BACK || Key == VK_RETURN || Key == L' ' || (Key >= L'0' && Key <= L'9') ||
                        (Key >= L'A' && Key <= L'Z') || (Key >= L'a' && Key <= L'z');
    // A zero key tells the control to ignore the character, as for "-" or an accented letter.
    if (!passes) Key = 0;
}

void TfEmbeddedMessage::btnCloseClick(TObject*) { Close(); }

// --- About window ---------------------------------------------------------------

TfFrmAbout::TfFrmAbout(TComponent* AOwner) : TForm(AOwner) {}

void TfFrmAbout::FormShow(TObject*) {
    ImApp->Picture()->SetIcon(Application->Icon());
    // Has to precede the lines below: the memo is put together from label captions, which must be
    // in the current language by then, and the window caption is then set to the program title.
    LocaliseInCurrentLanguage(this, false);
    SetCaption(AppState->Title);
    Memo1->Lines()->SetText(Label5->Caption() + L"\r\n" + Label6->Caption() + L"\r\n\r\n" + Label7->Caption());
}

void TfFrmAbout::FormMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) { Close(); }

void TfFrmAbout::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    // Enter or Esc together with Shift, Ctrl or Alt is ignored.
    if ((Key != VK_RETURN && Key != VK_ESCAPE) || !Shift.Empty()) return;
    // Marks the key as handled before the form closes.
    Key = 0;
    Close();
}
