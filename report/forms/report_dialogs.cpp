/*
 * Fills the captions of the search, progress and password forms from the shared resource texts and
 * handles their events. The search dialog passes its text from one showing to the next through a
 * process-wide string. The progress window disables the active form when it is created and enables
 * it again when it hides or is destroyed; in between it pumps messages, so that a click on Cancel
 * can set the flag its owner polls. The dialog page form works by filtering window messages before
 * they reach TForm.
 */
#include "report/forms/report_dialogs.h"

#include "framework/rtl/class_builder.h"
#include "framework/vcl/application.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/std_controls.h"
#include "report/support/report_resources.h"

QV_DEFINE_CLASS(TrpSearchDialog) {
    using T = TrpSearchDialog;
    c.Field(L"TextL", &T::TextL);
    c.Field(L"TextE", &T::TextE);
    c.Field(L"ReplacePanel", &T::ReplacePanel);
    c.Field(L"ReplaceL", &T::ReplaceL);
    c.Field(L"ReplaceE", &T::ReplaceE);
    c.Field(L"SearchL", &T::SearchL);
    c.Field(L"TopCB", &T::TopCB);
    c.Field(L"CaseCB", &T::CaseCB);
    c.Field(L"OkB", &T::OkB);
    c.Field(L"CancelB", &T::CancelB);
    c.Method(L"FormCreate", &T::FormCreate);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormHide", &T::FormHide);
    c.Method(L"FormKeyDown", &T::FormKeyDown);
}

QV_DEFINE_CLASS(TrpProgress) {
    using T = TrpProgress;
    c.Field(L"Panel1", &T::Panel1);
    c.Field(L"LMessage", &T::LMessage);
    c.Field(L"Bar", &T::Bar);
    c.Field(L"CancelB", &T::CancelB);
    c.Method(L"FormCreate", &T::FormCreate);
    c.Method(L"FormHide", &T::FormHide);
    c.Method(L"CancelBClick", &T::CancelBClick);
}

QV_DEFINE_CLASS(TrpPasswordForm) {
    using T = TrpPasswordForm;
    c.Field(L"PasswordL", &T::PasswordL);
    c.Field(L"PasswordE", &T::PasswordE);
    c.Field(L"OkB", &T::OkB);
    c.Field(L"CancelB", &T::CancelB);
    c.Method(L"FormCreate", &T::FormCreate);
}

QV_DEFINE_CLASS(TrpDialogForm) {}

// ---- search ----

String& TrpSearchDialog::LastText() {
    // Created empty on first use and kept until the process ends. The reference lets FormHide
    // write to it.
    static String text;
    return text;
}

void TrpSearchDialog::FormCreate(TObject*) {
    const TrpResources& texts = Resources();
    SetCaption(texts.Get(L"300"));
    TextL->SetCaption(texts.Get(L"301"));
    SearchL->SetCaption(texts.Get(L"302"));
    ReplaceL->SetCaption(texts.Get(L"303"));
    TopCB->SetCaption(texts.Get(L"304"));
    CaseCB->SetCaption(texts.Get(L"305"));
    OkB->SetCaption(texts.Get(L"1"));
    CancelB->SetCaption(texts.Get(L"2"));
}

void TrpSearchDialog::FormShow(TObject*) {
    TextE->SetText(LastText());
    TextE->SetFocus();
    // With everything selected, typing replaces the previous search text.
    TextE->SelectAll();
}

void TrpSearchDialog::FormHide(TObject*) {
    // A cancelled search leaves the remembered text as it was.
    if (ModalResult() == mrOk) LastText() = TextE->Text();
}

void TrpSearchDialog::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) Resources().Help(this);
}

// ---- progress ----

TrpProgress::~TrpProgress() { EnableActiveForm(); }

void TrpProgress::FormCreate(TObject*) {
    CancelB->SetCaption(Resources().Get(L"2"));
    activeForm_ = Screen ? Screen->ActiveForm() : nullptr;
    // An active MDI child stands for its frame: the frame is what takes input.
    if (activeForm_ && activeForm_->FormStyle() == fsMDIChild && Application) activeForm_ = Application->MainForm();
    // This window must not disable itself, or it could not take the click on Cancel.
    if (activeForm_ == this) activeForm_ = nullptr;
    if (activeForm_) {
        // Asks to be told if that form is destroyed first. Notification then clears the pointer,
        // so EnableActiveForm does not touch a dead form.
        activeForm_->FreeNotification(this);
        activeForm_->SetEnabled(false);
    }
    Bar->SetMin(0);
    Bar->SetMax(100);
    Bar->SetPosition(0);
}

void TrpProgress::EnableActiveForm() {
    // Both FormHide and the destructor come here. The pointer is cleared at the end, so the second
    // call does nothing.
    if (!activeForm_) return;
    activeForm_->SetEnabled(true);
    // Hiding while active, this window left the activation nowhere (the form
    // was disabled): the form takes it back, and with it its focus (or that of
    // the frame's active child).
    const HWND active = GetActiveWindow();
    if ((!active || (HandleAllocated() && active == WindowHandle())) && activeForm_->HandleAllocated())
        SetActiveWindow(activeForm_->WindowHandle());
    activeForm_->RemoveFreeNotification(this);
    activeForm_ = nullptr;
}

void TrpProgress::Notification(TComponent* AComponent, TOperation Operation) {
    TForm::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == activeForm_) activeForm_ = nullptr;
}

void TrpProgress::Execute(Integer MaxValue, const String& Msg, bool ShowBar, bool ShowCancel) {
    terminated_ = false;
    CancelB->SetVisible(ShowCancel);
    SetShowProgressBar(ShowBar);
    Bar->SetMin(0);
    Bar->SetPosition(0);
    Bar->SetMax(MaxValue);
    position_ = 0;
    SetMessage(Msg);
    Show();
    // The work that follows may hold up this thread, so waiting messages are handled now to get
    // the window painted.
    Application->ProcessMessages();
}

void TrpProgress::SetPosition(Integer Value) {
    position_ = Value;
    Bar->SetPosition(Value);
    if (HandleAllocated()) BringWindowToTop(Handle());
    // Each step handles waiting messages, which is how a click on Cancel gets through during the
    // work. Handlers of other windows can run here too.
    Application->ProcessMessages();
}

void TrpProgress::SetMessage(const String& Value) {
    message_ = Value;
    LMessage->SetCaption(Value);
    LMessage->Repaint();
}

void TrpProgress::SetShowProgressBar(bool Value) {
    showBar_ = Value;
    Bar->SetVisible(Value);
    // Without the bar the message moves down into the space that it leaves.
    LMessage->SetTop(Value ? 15 : 35);
}

void TrpProgress::CancelBClick(TObject*) {
    // The flag stays set after the window has closed, until the next Execute clears it, so the
    // owner can still read it.
    terminated_ = true;
    Close();
}

void TrpProgress::FormHide(TObject*) { EnableActiveForm(); }

// Dragged by any point: the client area answers as the caption.
void TrpProgress::Dispatch(TMessage& Message) {
    // The base class answers first and only a plain client hit is changed. The Cancel button is a
    // window of its own and still gets its clicks.
    TForm::Dispatch(Message);
    if (Message.Msg == WM_NCHITTEST && Message.Result == HTCLIENT) Message.Result = HTCAPTION;
}

// ---- password ----

void TrpPasswordForm::FormCreate(TObject*) {
    const TrpResources& texts = Resources();
    SetCaption(texts.Get(L"5000"));
    PasswordL->SetCaption(texts.Get(L"5001"));
    OkB->SetCaption(texts.Get(L"1"));
    CancelB->SetCaption(texts.Get(L"2"));
}

// ---- dialog page ----

TrpDialogForm::TrpDialogForm(TComponent* AOwner)
    : TForm(nullptr), threadSafe_(AOwner && AOwner->Tag() == kThreadSafeTag) {}

void TrpDialogForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_CLOSE:
        // Only the page's modal result ends it.
        return;
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of this value internally, so they are masked off before
        // comparing.
        if ((Message.WParam & 0xFFF0) == SC_CLOSE) return;
        break;
    // Asks for the arrow and Tab keys to be delivered here instead of being used for dialog
    // navigation.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB; return;
    case WM_EXITSIZEMOVE:
        // The base class goes first, so OnModify is called after it has dealt with the end of the
        // move or resize.
        TForm::Dispatch(Message);
        if (OnModify.Assigned()) OnModify(this);
        return;
    }
    TForm::Dispatch(Message);
}
