// The small forms of the report engine: the text search dialog of the preview,
// the borderless progress window shown while a report prepares, prints or
// exports, the password prompt for protected report files and the empty form
// that hosts a report's own dialog pages.
#pragma once

#include "framework/vcl/forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TProgressBar;

class TrpSearchDialog : public TForm {
    QV_CLASS(TrpSearchDialog, TForm)
public:
    explicit TrpSearchDialog(TComponent* AOwner) : TForm(AOwner) {}

    TLabel* TextL = nullptr;
    TEdit* TextE = nullptr;
    TPanel* ReplacePanel = nullptr;
    TLabel* ReplaceL = nullptr;
    TEdit* ReplaceE = nullptr;
    TGroupBox* SearchL = nullptr;
    TCheckBox* TopCB = nullptr;
    TCheckBox* CaseCB = nullptr;
    TButton* OkB = nullptr;
    TButton* CancelB = nullptr;

    // The text last searched for in this process.
    static String& LastText();

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};

// Made while the report works; the form active then stays disabled until this
// window hides. The owner polls Terminated between steps.
class TrpProgress : public TForm {
    QV_CLASS(TrpProgress, TForm)
public:
    explicit TrpProgress(TComponent* AOwner) : TForm(AOwner) {}
    ~TrpProgress() override;

    TPanel* Panel1 = nullptr;
    TLabel* LMessage = nullptr;
    TProgressBar* Bar = nullptr;
    TButton* CancelB = nullptr;

    void Execute(Integer MaxValue, const String& Msg, bool ShowBar, bool ShowCancel);
    Integer Position() const { return position_; }
    void SetPosition(Integer Value);
    const String& Message() const { return message_; }
    void SetMessage(const String& Value);
    bool ShowProgressBar() const { return showBar_; }
    void SetShowProgressBar(bool Value);
    bool Terminated() const { return terminated_; }
    // The form that was active when this one was made (disabled meanwhile).
    TCustomForm* ActiveForm() const { return activeForm_; }

    void FormCreate(TObject* Sender);
    void FormHide(TObject* Sender);
    void CancelBClick(TObject* Sender);

protected:
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void EnableActiveForm();

    TCustomForm* activeForm_ = nullptr;
    Integer position_ = 0;
    String message_;
    bool terminated_ = false;
    bool showBar_ = true;
};

class TrpPasswordForm : public TForm {
    QV_CLASS(TrpPasswordForm, TForm)
public:
    explicit TrpPasswordForm(TComponent* AOwner) : TForm(AOwner) {}

    TLabel* PasswordL = nullptr;
    TEdit* PasswordE = nullptr;
    TButton* OkB = nullptr;
    TButton* CancelB = nullptr;

    void FormCreate(TObject* Sender);
};

// The window of a report dialog page (caption a blank, key preview on, from
// its form file); it closes only through the modal result its page sets.
class TrpDialogForm : public TForm {
    QV_CLASS(TrpDialogForm, TForm)
public:
    // Thread safe when AOwner's Tag is kThreadSafeTag; made without an owner.
    explicit TrpDialogForm(TComponent* AOwner);

    static constexpr Integer kThreadSafeTag = 318;

    bool ThreadSafe() const { return threadSafe_; }
    // Called after the window was moved or resized.
    TNotifyEvent OnModify;

protected:
    void Dispatch(TMessage& Message) override;
    // A thread-safe form skips its form file: it may be made while a report
    // loads on another thread.
    bool ReadsFormResource() const override { return !threadSafe_; }

private:
    bool threadSafe_ = false;
};
