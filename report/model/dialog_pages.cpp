/*
 * Couples report objects to live windows: a page owns one form, and a dialog control owns at most
 * one window control. Bounds setters store through the base class first, then give the window the
 * stored value in whole pixels. ShowModal first calls PrepareForm, which ties the form's events to
 * the handlers here; these pass the page's script procedure names to the report. Where the script
 * may change an argument, it travels in a Variant array and is read back after the call. Without a
 * report the handlers call no script.
 */
#include "report/model/dialog_pages.h"

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/threads.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/messages.h"
#include "report/model/report.h"
#include "report/model/view_text.h"
#include "report/support/report_resources.h"
#include "script/core/object_handles.h"

QV_DEFINE_CLASS(TrpDialogPage) {
    using T = TrpDialogPage;
    // The defaults named here equal the initial values of the members, so a change to one side
    // needs the same change to the other.
    c.Property(L"BorderStyle", &T::BorderStyle, &T::BorderStyle).Default(bsSizeable);
    c.Property(L"Caption", &T::Caption, &T::SetCaption);
    c.Property(L"Color", &T::Color, &T::SetColor).Default(clBtnFace);
    c.Publish(L"Font");
    c.Publish(L"Left");
    c.Publish(L"Top");
    c.Publish(L"Width");
    c.Publish(L"Height");
    c.Property(L"Position", &T::Position, &T::Position).Default(poScreenCenter);
    c.Publish(L"Visible");
    c.Property(L"WindowState", &T::WindowState, &T::WindowState).Default(wsNormal);
    c.Property(L"OnActivate", &T::OnActivate, &T::OnActivate);
    c.Property(L"OnClick", &T::OnClick, &T::OnClick);
    c.Property(L"OnDeactivate", &T::OnDeactivate, &T::OnDeactivate);
    c.Property(L"OnHide", &T::OnHide, &T::OnHide);
    c.Property(L"OnKeyDown", &T::OnKeyDown, &T::OnKeyDown);
    c.Property(L"OnKeyPress", &T::OnKeyPress, &T::OnKeyPress);
    c.Property(L"OnKeyUp", &T::OnKeyUp, &T::OnKeyUp);
    c.Property(L"OnResize", &T::OnResize, &T::OnResize);
    c.Property(L"OnShow", &T::OnShow, &T::OnShow);
    c.Property(L"OnCloseQuery", &T::OnCloseQuery, &T::OnCloseQuery);
}

QV_DEFINE_CLASS(TrpDialogControl) {
    using T = TrpDialogControl;
    for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height", L"Font", L"GroupIndex", L"ParentFont"})
        c.Publish(name);
    c.Property(L"Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    c.Publish(L"Visible");
}

// ---- dialog page -------------------------------------------------------------------------------

TrpDialogPage::TrpDialogPage(TComponent* AOwner) : TrpPage(AOwner), color_(clBtnFace) {
    // The form reads its owner's Tag while it is made to know whether to make
    // itself safe for loading on other threads; the page's own Tag stays.
    const Integer savedTag = Tag();
    {
        // A guard rather than a plain call, so that the page's Tag also comes back when making the
        // form throws.
        TScopeExit restoreTag([&] { SetTag(savedTag); });
        TrpReport* report = Report();
        SetTag(report && report->EngineOptions()->SerializedLoading ? TrpDialogForm::kThreadSafeTag : 0);
        form_.reset(CreateForm<TrpDialogForm>(this));
    }
    // The form sees keys before the focused control does, so the page's key events also fire while
    // the user types in a control.
    form_->SetKeyPreview(true);
    TFont font;
    // The density is set before the size, because a VCL font turns points into a height with the
    // density it has then: 8 points at 96 per inch come to about 11 pixels.
    font.SetPixelsPerInch(96);
    font.SetName(L"Tahoma");
    font.SetSize(8);
    font.SetCharset(DEFAULT_CHARSET);
    SetFont(&font);
    form_->SetColor(color_);
}

TrpDialogPage::~TrpDialogPage() {
    // The controls go first: their windows sit on the form.
    std::unique_ptr<TCriticalSectionLock> lock;
    // The lock, when there is one, is held until this body ends, so it covers both the controls
    // and the form.
    if (ReportLoadLock()) lock = std::make_unique<TCriticalSectionLock>(*ReportLoadLock());
    Clear();
    // Destroyed here and not left to the member's own destruction, which would come only after the
    // lock is released.
    form_.reset();
}

String TrpDialogPage::DescriptionText() const { return Resources().Get(L"obDlgPage"); }

void TrpDialogPage::SetCaption(const String& Value) {
    caption_ = Value;
    form_->SetCaption(Value);
}

void TrpDialogPage::SetColor(TColor Value) {
    color_ = Value;
    form_->SetColor(Value);
}

// The base may adjust the value, so the form gets what Left() gives afterwards, not Value. The
// three setters below work the same way.
void TrpDialogPage::SetLeft(Extended Value) {
    inherited::SetLeft(Value);
    form_->SetLeft(Px(Left()));
}

void TrpDialogPage::SetTop(Extended Value) {
    inherited::SetTop(Value);
    form_->SetTop(Px(Top()));
}

void TrpDialogPage::SetWidth(Extended Value) {
    inherited::SetWidth(Value);
    form_->SetWidth(Px(Width()));
}

void TrpDialogPage::SetHeight(Extended Value) {
    inherited::SetHeight(Value);
    form_->SetHeight(Px(Height()));
}

void TrpDialogPage::FontModified() {
    inherited::FontModified();
    // Made before the form while the base is built.
    if (form_) form_->SetFont(Font());
}

// With a worker thread set, Synchronize has the main thread do the work, where VCL windows belong,
// and waits for it, so the captured page outlives the call.
void TrpDialogPage::PrepareForm() {
    TrpReport* report = Report();
    if (TThread* worker = report ? report->EngineOptions()->WorkerThread : nullptr)
        TThread::Synchronize(worker, [this] { DoPrepareForm(); });
    else
        DoPrepareForm();
}

void TrpDialogPage::DoPrepareForm() {
    // The VCL refuses to show an already visible form modally, and ShowModal comes through here.
    if (form_->Visible()) form_->Hide();
    form_->SetPosition(Position);
    form_->SetWindowState(WindowState);
    // The handlers read the page's procedure names when an event fires, so a name changed after
    // this point still takes effect.
    form_->OnActivate = TNotifyEvent(this, &TrpDialogPage::FormActivate);
    form_->OnClick = TNotifyEvent(this, &TrpDialogPage::FormClick);
    form_->OnCloseQuery = TCloseQueryEvent(this, &TrpDialogPage::FormCloseQuery);
    form_->OnDeactivate = TNotifyEvent(this, &TrpDialogPage::FormDeactivate);
    form_->OnHide = TNotifyEvent(this, &TrpDialogPage::FormHide);
    form_->OnKeyDown = TKeyEvent(this, &TrpDialogPage::FormKeyDown);
    form_->OnKeyPress = TKeyPressEvent(this, &TrpDialogPage::FormKeyPress);
    form_->OnKeyUp = TKeyEvent(this, &TrpDialogPage::FormKeyUp);
    form_->OnShow = TNotifyEvent(this, &TrpDialogPage::FormShow);
    form_->OnResize = TNotifyEvent(this, &TrpDialogPage::FormResize);
}

Integer TrpDialogPage::ShowModal() {
    PrepareForm();
    form_->SetBorderStyle(BorderStyle);
    form_->SetFormStyle(fsNormal);
    // The guard acts after the modal result has been taken, and also when the modal loop throws.
    TScopeExit stayOnTop([this] { form_->SetFormStyle(fsStayOnTop); });
    return form_->ShowModal();
}

void TrpDialogPage::FormNotify(TObject* Sender, const String& EventName) {
    if (TrpReport* report = Report()) report->DoNotifyEvent(Sender, EventName);
}

void TrpDialogPage::FormShow(TObject* Sender) {
    // Sent by hand before the script's OnShow runs: VCL buttons use this message to work out which
    // of them is the default one.
    form_->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(form_->ActiveControl()));
    FormNotify(Sender, OnShow);
}

void TrpDialogPage::FormCloseQuery(TObject* Sender, bool& CanClose) {
    TrpReport* report = Report();
    if (!report) return;
    // Element 1 is the answer: a script that sets it to false keeps the form open. Without a
    // report CanClose stays as it came.
    Variant params = VarArrayOf({ObjectToVariant(Sender), Variant(CanClose)});
    report->DoParamEvent(OnCloseQuery, params);
    CanClose = params[1].AsBoolean();
}

void TrpDialogPage::FormKey(TObject* Sender, Word& Key, TShiftState Shift, const String& EventName) {
    TrpReport* report = Report();
    if (!report) return;
    // The key goes out as a signed 16-bit number and is cut back to a Word afterwards, so 0xFFFF
    // travels as -1 and returns as 0xFFFF. A script that sets it to 0 swallows the key. Changes to
    // the shift state are not read back.
    Variant params = VarArrayOf(
        {ObjectToVariant(Sender), Variant(static_cast<SmallInt>(Key)), Variant(static_cast<Integer>(Shift.Bits()))});
    report->DoParamEvent(EventName, params);
    Key = static_cast<Word>(params[1].AsInteger());
}

void TrpDialogPage::FormKeyPress(TObject* Sender, WideChar& Key) {
    TrpReport* report = Report();
    if (!report) return;
    Variant params = VarArrayOf({ObjectToVariant(Sender), Variant(String(1, Key))});
    report->DoParamEvent(OnKeyPress, params);
    // Only the first character counts: "AB" types A, and an empty string becomes 0, which drops
    // the key.
    const String text = params[1].AsString();
    Key = text.empty() ? WideChar(0) : text[0];
}

// ---- dialog control ----------------------------------------------------------------------------

TrpDialogControl::TrpDialogControl(TComponent* AOwner) : TrpReportComponent(AOwner) {}

TrpDialogControl::~TrpDialogControl() {
    // Controls within this one go with their objects before its window does,
    // which would take them along.
    Clear();
    control_.reset();
}

// Only the first occurrence of each part is removed, so TrpDialogControl gives "Dialog".
String TrpDialogControl::DefaultBaseName() const {
    String name = ClassName();
    if (const size_t at = name.find(L"Trp"); at != String::npos) name.erase(at, 3);
    if (const size_t at = name.find(L"Control"); at != String::npos) name.erase(at, 7);
    return name;
}

// Takes ownership and destroys any former control. The stored state is copied over here because
// setters called earlier had no control to reach. Nil leaves the object without one.
void TrpDialogControl::SetControl(TControl* Value) {
    control_.reset(Value);
    if (!control_) return;
    control_->SetBounds(Px(Left()), Px(Top()), Px(Width()), Px(Height()));
    control_->SetVisible(Visible());
    control_->SetFont(Font());
    // After the font, since a VCL control clears its ParentFont when its font is changed.
    control_->SetParentFont(ParentFont());
    PlaceControl();
}

void TrpDialogControl::PlaceControl() {
    if (!control_) return;
    TWinControl* windowParent = nullptr;
    // A parent whose control is not windowed, or that has none, leaves windowParent null; the page
    // further up is not tried.
    if (auto* parentControl = dynamic_cast<TrpDialogControl*>(Parent()))
        windowParent = dynamic_cast<TWinControl*>(parentControl->Control());
    else if (auto* page = dynamic_cast<TrpDialogPage*>(Parent()))
        windowParent = page->Form();
    // A windowed control cannot create its handle without a parent, so one that is on no page
    // still gets a form to sit on.
    control_->SetParent(windowParent ? windowParent : DialogParentForm());
}

// Text and the enabled state live in the control alone: without one they read as empty and true,
// and values set are dropped.
String TrpDialogControl::Text() const { return control_ ? control_->Text() : String(); }

void TrpDialogControl::SetText(const String& Value) {
    if (control_) control_->SetText(Value);
}

bool TrpDialogControl::Enabled() const { return !control_ || control_->Enabled(); }

void TrpDialogControl::SetEnabled(bool Value) {
    if (control_) control_->SetEnabled(Value);
}

void TrpDialogControl::SetFocus() {
    // The cast gives null both for a missing control and for one without a window, and then
    // nothing happens.
    if (auto* windowed = dynamic_cast<TWinControl*>(control_.get())) windowed->SetFocus();
}

void TrpDialogControl::SetLeft(Extended Value) {
    inherited::SetLeft(Value);
    if (control_) control_->SetLeft(Px(Left()));
}

void TrpDialogControl::SetTop(Extended Value) {
    inherited::SetTop(Value);
    if (control_) control_->SetTop(Px(Top()));
}

void TrpDialogControl::SetWidth(Extended Value) {
    inherited::SetWidth(Value);
    if (control_) control_->SetWidth(Px(Width()));
}

void TrpDialogControl::SetHeight(Extended Value) {
    inherited::SetHeight(Value);
    if (control_) control_->SetHeight(Px(Height()));
}

void TrpDialogControl::SetVisible(bool Value) {
    inherited::SetVisible(Value);
    if (control_) control_->SetVisible(Value);
}

void TrpDialogControl::SetParentFont(bool Value) {
    inherited::SetParentFont(Value);
    if (control_) control_->SetParentFont(Value);
}

void TrpDialogControl::FontModified() {
    inherited::FontModified();
    if (control_) control_->SetFont(Font());
}

// The base goes first, as PlaceControl reads the new Parent().
void TrpDialogControl::SetParent(TrpComponent* Value) {
    inherited::SetParent(Value);
    PlaceControl();
}

void TrpDialogControl::SetName(const String& NewName) {
    // Tested before the base changes Name(). A control named and reading "Button1" reads "Ok" once
    // renamed to that, while one reading "Start" keeps its text. During loading the text is left
    // alone.
    const bool textFollows =
        control_ && control_->ControlStyle().Contains(csSetCaption) && control_->Text() == Name() && !IsLoading();
    inherited::SetName(NewName);
    if (textFollows) control_->SetText(NewName);
}

void TrpDialogControl::Paint(TCanvas* Canvas, Extended, Extended, Extended, Extended) {
    if (!control_) return;
    const Integer width = Px(Width()), height = Px(Height());
    if (width <= 0 || height <= 0) return;
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(Rect(0, 0, width, height));
    {
        // While the canvas is locked the VCL does not free its device context, which the control
        // paints on directly.
        canvas->Lock();
        TScopeExit unlock([&] { canvas->Unlock(); });
        const HDC dc = canvas->Handle();
        if (auto* windowed = dynamic_cast<TWinControl*>(control_.get())) {
            windowed->PaintTo(dc, 0, 0);
        } else {
            // A control without a window paints when it is sent these messages with the device
            // context as their parameter.
            control_->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            control_->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        }
    }
    // Drawn unscaled: the scale and offset arguments are not used.
    Canvas->Draw(Px(AbsLeft()), Px(AbsTop()), &bitmap);
}
