// Dialog pages: forms a report shows before it is built, so that a user can
// enter values its script then reads; the form's events call the script
// procedures the page names, while the report runs. Dialog controls wrap one
// window control each (made by a descendant) placed on such a page.
#pragma once

#include <memory>

#include "report/forms/report_dialogs.h"
#include "report/model/pages.h"

class TControl;

// Script procedure names of dialog events.
using TrpKeyEvent = String;
using TrpKeyPressEvent = String;
using TrpCloseQueryEvent = String;

class TrpDialogPage : public TrpPage {
    QV_CLASS(TrpDialogPage, TrpPage)
public:
    explicit TrpDialogPage(TComponent* AOwner);
    ~TrpDialogPage() override;

    bool IsDialogPage() const override { return true; }
    String DescriptionText() const override;

    // Only stored; given to the form when the page is shown or run.
    TFormBorderStyle BorderStyle = bsSizeable;
    String Caption() const { return caption_; }
    void SetCaption(const String& Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value);
    TPosition Position = poScreenCenter;
    TWindowState WindowState = wsNormal;
    TrpNotifyEvent OnActivate, OnClick, OnDeactivate, OnHide, OnResize, OnShow;
    TrpKeyEvent OnKeyDown, OnKeyUp;
    TrpKeyPressEvent OnKeyPress;
    TrpCloseQueryEvent OnCloseQuery;

    // The page's window, owned by the page; only its modal result closes it.
    TrpDialogForm* Form() const { return form_.get(); }
    TModalResult ModalResult() const { return form_->ModalResult(); }
    void SetModalResult(TModalResult Value) { form_->SetModalResult(Value); }

    // The bounds are also the form's.
    void SetLeft(Extended Value) override;
    void SetTop(Extended Value) override;
    void SetWidth(Extended Value) override;
    void SetHeight(Extended Value) override;
    void FontModified() override;

    // On the report's worker thread when it has one: hides the form, applies
    // Position and WindowState and ties the form's events to the script.
    void PrepareForm();
    // Shows the form modally and gives its modal result; the form stays on top
    // afterwards, as the engine keeps it between its steps.
    Integer ShowModal();

private:
    void DoPrepareForm();
    void FormNotify(TObject* Sender, const String& EventName);
    void FormActivate(TObject* Sender) { FormNotify(Sender, OnActivate); }
    void FormClick(TObject* Sender) { FormNotify(Sender, OnClick); }
    void FormDeactivate(TObject* Sender) { FormNotify(Sender, OnDeactivate); }
    void FormHide(TObject* Sender) { FormNotify(Sender, OnHide); }
    void FormResize(TObject* Sender) { FormNotify(Sender, OnResize); }
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift) { FormKey(Sender, Key, Shift, OnKeyDown); }
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift) { FormKey(Sender, Key, Shift, OnKeyUp); }
    void FormKey(TObject* Sender, Word& Key, TShiftState Shift, const String& EventName);
    void FormKeyPress(TObject* Sender, WideChar& Key);

    std::unique_ptr<TrpDialogForm> form_;
    String caption_;
    TColor color_;
};

class TrpDialogControl : public TrpReportComponent {
    QV_CLASS(TrpDialogControl, TrpReportComponent)
public:
    explicit TrpDialogControl(TComponent* AOwner);
    ~TrpDialogControl() override;

    // The wrapped control (owned), or nil when a descendant made none.
    TControl* Control() const { return control_.get(); }
    String Text() const;
    void SetText(const String& Value);
    bool Enabled() const;
    void SetEnabled(bool Value);
    // Gives a windowed control the input focus.
    void SetFocus();

    void SetLeft(Extended Value) override;
    void SetTop(Extended Value) override;
    void SetWidth(Extended Value) override;
    void SetHeight(Extended Value) override;
    void SetVisible(bool Value) override;
    void SetParentFont(bool Value) override;
    void FontModified() override;
    // The control's window parent follows: a dialog control's control, a dialog
    // page's form, else the hidden dialog parent form.
    void SetParent(TrpComponent* Value) override;
    // A control showing its name as its text keeps doing so.
    void SetName(const String& NewName) override;
    // The control as it paints itself, on the button face, at its place.
    void Paint(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) override;

protected:
    // The base name drops "Control" where views drop "View".
    String DefaultBaseName() const override;
    // Descendants hand over the control they make (in their constructor).
    void SetControl(TControl* Value);

private:
    // Gives the control its window parent by this object's parent.
    void PlaceControl();

    std::unique_ptr<TControl> control_;
};
