// The main window's start, status bar, background, view switches and closing.
#include "app/main_frame.h"

#include "framework/rtl/win32.h"

#include <exception>
#include <utility>

#include "app/app_state.h"
#include "app/language.h"
#include "app/localise_form.h"
#include "app/model_tables.h"
#include "app/settings.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/os_version.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/picture.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/timer.h"
#include "framework/vcl/tool_bar.h"
#include "menus/menu_styler.h"

TfMainFrm* fMainFrm = nullptr;

// Registers the components and handlers under the names the form resource uses, so a name changed
// here must change there too.
QV_DEFINE_CLASS(TfMainFrm) {
    using T = TfMainFrm;
    c.Field(L"MainMenu", &T::MainMenu);
    c.Field(L"T1", &T::T1);
    c.Field(L"nCool", &T::nCool);
    c.Field(L"nBar", &T::nBar);
    c.Field(L"Styler", &T::Styler);
    c.Field(L"pBar", &T::pBar);
    c.Field(L"tbar", &T::tbar);
    c.Field(L"Image", &T::Image);
    c.Field(L"pTree", &T::pTree);
    c.Field(L"TreeHide", &T::TreeHide);
    c.Field(L"qxZN7341", &T::qxZN7341);
    c.Field(L"Splitter", &T::Splitter);
    c.Field(L"MainBar", &T::MainBar);
    c.Field(L"ImBack", &T::ImBack);
    c.Field(L"Label1", &T::Label1);
    c.Field(L"Label2", &T::Label2);
    c.Field(L"Label3", &T::Label3);
    c.Field(L"Label5", &T::Label5);
    c.Field(L"Label6", &T::Label6);
    c.Field(L"lCom", &T::lCom);
    c.Field(L"stModel", &T::stModel);
    c.Field(L"stFreq", &T::stFreq);
    c.Field(L"cbCom", &T::cbCom);
    c.Field(L"Timer", &T::Timer);
    c.Field(L"sdSave", &T::sdSave);
    c.Field(L"odOpen", &T::odOpen);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormPaint", &T::FormPaint);
    c.Method(L"FormCloseQuery", &T::FormCloseQuery);
    c.Method(L"FormClose", &T::FormClose);
    c.Method(L"TimerTimer", &T::TimerTimer);
    c.Method(L"ButtonClick", &T::ButtonClick);
    c.Method(L"TButtonClick", &T::TButtonClick);
    c.Method(L"nExitClick", &T::nExitClick);
    c.Method(L"T4Click", &T::T4Click);
    c.Method(L"TreeHideClick", &T::TreeHideClick);
    c.Method(L"nCoolClick", &T::nCoolClick);
    c.Method(L"nBarClick", &T::nBarClick);
    c.Method(L"qxZN7341DblClick", &T::qxZN7341DblClick);
}

namespace {

// Status bar panels.
constexpr int kDatePanel = 1;
constexpr int kTimePanel = 2;
constexpr int kPortPanel = 3;
constexpr int kModelPanel = 4;
constexpr int kBandPanel = 5;

// Tree nodes under the root.
constexpr int kInfoNode = 0;
constexpr int kChannelsNode = 1;
constexpr int kFunctionNode = 2;

// Posted by the first showing: the missing language file is named once the
// window is up, in front of it.
constexpr UINT kShowLanguageMissing = WM_USER + 1;

// Port names probed on each platform family.
constexpr int kPortsOn9x = 9;
constexpr int kPortsOnNT = 256;

String NowText(const wchar_t* pattern) { return FormatDateTime(pattern, Now()); }

// An unknown version or platform gives 0, which leaves the port list as it was, since the loop in
// EnumerateComPorts then runs no step.
int PlatformPortCount() {
    const auto version = OSVersionInfo();
    if (!version) return 0;
    switch (version->dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS: return kPortsOn9x;
    case VER_PLATFORM_WIN32_NT: return kPortsOnNT;
    default: return 0;
    }
}

}  // namespace

void EnumerateComPorts(TStrings* list) {
    if (!list) return;
    const int count = PlatformPortCount();
    for (int n = 1; n <= count; ++n) {
        const String name = L"COM" + IntToStr(n);
        // Windows opens COM1 to COM9 by their plain names but needs the device prefix from COM10
        // on: n = 12 opens \\.\COM12, while the list still gets COM12.
        const String device = n <= 9 ? name : L"\\\\.\\" + name;
        // Share mode 0 with OPEN_EXISTING makes this a real test: a port that does not exist, or
        // that another program holds open, gives no valid handle and is not listed.
        const TKernelHandle port(
            CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        if (port) list->Add(name);
    }
}

// The client window's own procedure and the one that replaces it.
struct TfMainFrm::TClientProc {
    // Members are initialised in declaration order, so the instance exists before it is installed.
    // The installing call returns the former procedure, kept in saved so that ClientWndProc can
    // pass messages on to it.
    TClientProc(HWND client, const TWndMethod& method) : window(client), instance(MakeObjectInstance(method)) {
        saved =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(client, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(instance)));
    }
    ~TClientProc() {
        if (IsWindow(window) && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) == instance)
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(saved));
        FreeObjectInstance(instance);
    }
    // A copy would put the procedure back and free the same instance a second time.
    TClientProc(const TClientProc&) = delete;
    TClientProc& operator=(const TClientProc&) = delete;

    HWND window;
    WNDPROC instance;
    WNDPROC saved = nullptr;
};

TfMainFrm::TfMainFrm(TComponent* AOwner) : TForm(AOwner) { fMainFrm = this; }

TfMainFrm::~TfMainFrm() {
    // The handler is bound to this object, so it must not stay behind once the window is gone; one
    // set since by somebody else is left alone.
    if (Application && Application->OnException == TExceptionEvent(this, &TfMainFrm::ApplicationException))
        Application->OnException = TExceptionEvent();
    if (MainWindowLink == this) MainWindowLink = nullptr;
    if (fMainFrm == this) fMainFrm = nullptr;
}

void TfMainFrm::CreateWnd() {
    // The base call makes the client window, so its procedure can be replaced only afterwards.
    // This runs again for a new window handle, which then gets its own TClientProc.
    TForm::CreateWnd();
    if (ClientHandle())
        clientProc_ = std::make_unique<TClientProc>(ClientHandle(), TWndMethod(this, &TfMainFrm::ClientWndProc));
}

void TfMainFrm::DestroyWindowHandle() {
    // Put back while the client window still exists, so that the messages of its destruction go to
    // its own procedure and not through this object.
    clientProc_.reset();
    TForm::DestroyWindowHandle();
}

void TfMainFrm::ClientWndProc(TMessage& Message) {
    // Only the erasing of the background is taken over, and only with a picture loaded. The form's
    // canvas draws for a moment on the device context in WParam, and the result 1 tells Windows
    // that the background is done, so it is not erased over the picture.
    if (Message.Msg == WM_ERASEBKGND && ImBack && !ImBack->Picture()->Bitmap()->Empty()) {
        TCanvasContextScope scope(*Canvas(), reinterpret_cast<HDC>(Message.WParam));
        FormPaint(this);
        Message.Result = 1;
        return;
    }
    Message.Result =
        CallWindowProcW(clientProc_->saved, clientProc_->window, Message.Msg, Message.WParam, Message.LParam);
}

// Relies on the tables, settings and messages loaded by DataModuleCreate, so the data module must
// be created before this window is shown.
void TfMainFrm::FormShow(TObject*) {
    MainWindowLink = this;
    Application->OnException = TExceptionEvent(this, &TfMainFrm::ApplicationException);
    try {
        ImBack->Picture()->Bitmap()->LoadFromResourceName(GetModuleHandleW(nullptr), L"PIC");
    } catch (const EResNotFound&) {
        // Without the picture the client window keeps its plain background.
    }
    T1->SetVisible(AppState->TestOnlineVisible == 1);
    // The model is set before the image is reset, as in ModelCommand, because a new image is made
    // for the current model. The start takes the first model of the table.
    SetModelByBand(ModelTable->Item(0), 0, false);
    ResetImage();

    TStringList* ports = cbCom->Properties()->Items();
    ports->Clear();
    EnumerateComPorts(ports);
    // The listed names are in upper case, so the stored name is brought to the same form before it
    // is looked up.
    AppState->PortName = UpperCase(AppState->PortName);
    cbCom->SetText(AppState->PortName);
    // A stored port that cannot be opened now gives way to the first one found: with COM7 stored
    // and only COM1 and COM3 listed, COM1 is used. With an empty list the stored name stays.
    if (ports->IndexOf(cbCom->Text()) < 0 && ports->Count() > 0) {
        cbCom->SetItemIndex(0);
        AppState->PortName = ports->Strings(0);
    }

    ParseBandText(AppState->BandText, AppState->BandLow, AppState->BandHigh);
    FileName.clear();
    // Without the chosen language's file every window shows its form's own texts.
    missingLanguageFile_ = UseChosenLanguage(kFormLanguage, FormLanguageIndex());
    // Must come before SetTreeTexts, which copies the label captions translated here into the
    // tree.
    LocaliseInCurrentLanguage(this, true);
    SetTreeTexts();
    SetCaption(AppState->Title);
    UpdateStatusBar();
    OpenChannelTable();
    // Cleared after the set-up above, so that nothing done there counts as an edit;
    // SaveChangesFirst asks only when this is 1.
    AppState->Modified = 0;
    qxZN7341->ExpandAll();
    if (TTreeNode* root = qxZN7341->Items()->GetFirstNode()) qxZN7341->SetSelectedNode(root);
    if (!missingLanguageFile_.empty()) PostMessageW(Handle(), kShowLanguageMissing, 0, 0);
}

void TfMainFrm::Dispatch(TMessage& Message) {
    if (Message.Msg != kShowLanguageMissing) {
        TForm::Dispatch(Message);
        return;
    }
    // The name is emptied before the message box opens, because the box runs its own message loop;
    // another such message arriving meanwhile finds nothing to show.
    const String file = std::exchange(missingLanguageFile_, String());
    if (!file.empty()) ShowLanguageMissing(file);
}

// The tree has no texts of its own in the chosen language: it borrows the captions of the labels,
// so it must be called again after each change of language. Below an existing root the three fixed
// nodes are expected to be there.
void TfMainFrm::SetTreeTexts() {
    TTreeNode* root = qxZN7341->Items()->GetFirstNode();
    if (!root) return;
    root->SetText(AppState->Title);
    root->Item(kInfoNode)->SetText(Label1->Caption());
    root->Item(kChannelsNode)->SetText(Label3->Caption());
    root->Item(kFunctionNode)->SetText(Label6->Caption());
    TTreeNode* channels = root->Item(kChannelsNode);
    // Numbers start at 1 to match CurrentChannel: the node with index 0 shows Label5's caption
    // followed by 1.
    for (Integer i = 0; i < channels->Count(); ++i)
        channels->Item(i)->SetText(Label5->Caption() + L" " + IntToStr(i + 1));
}

// Copies the current state to the panels, the two static texts and the window title, so whatever
// changes the port, model, band or FileName has to call it afterwards. With title T and file F the
// caption reads T [F], without a file just T.
void TfMainFrm::UpdateStatusBar() {
    TStatusPanels* panels = MainBar->Panels();
    panels->Items(0)->SetText(String());
    panels->Items(kDatePanel)->SetText(NowText(L"yyyy/mm/dd"));
    panels->Items(kTimePanel)->SetText(NowText(L"HH:mm:ss"));
    panels->Items(kPortPanel)->SetText(lCom->Caption() + AppState->PortName);
    panels->Items(kModelPanel)->SetText(AppState->ModelName);
    panels->Items(kBandPanel)->SetText(AppState->BandText);
    stModel->SetCaption(AppState->ModelName);
    stFreq->SetCaption(AppState->BandText);
    SetCaption(FileName.empty() ? AppState->Title : AppState->Title + L" [" + FileName + L"]");
}

void TfMainFrm::TimerTimer(TObject*) { MainBar->Panels()->Items(kTimePanel)->SetText(NowText(L"HH:mm:ss")); }

void TfMainFrm::FormPaint(TObject*) {
    TBitmap* picture = ImBack->Picture()->Bitmap();
    if (picture->Empty()) return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetBitmap(picture);
    // A bitmap brush repeats its picture, and an area as large as the screen covers the client
    // window at whatever size it has; Windows clips the rest.
    canvas->FillRect(TRect(0, 0, Screen->Width(), Screen->Height()));
    // The picture belongs to ImBack; the brush lets go of it so that later drawing on this canvas
    // uses a plain brush again.
    canvas->Brush()->SetBitmap(nullptr);
}

void TfMainFrm::T4Click(TObject*) { pTree->SetVisible(!pTree->Visible()); }

void TfMainFrm::TreeHideClick(TObject*) { pTree->SetVisible(false); }

void TfMainFrm::nCoolClick(TObject*) {
    // The check mark holds the state and is switched first; the bar's visibility then follows it,
    // which keeps the two in step.
    nCool->SetChecked(!nCool->Checked());
    pBar->SetVisible(nCool->Checked());
}

void TfMainFrm::nBarClick(TObject*) {
    nBar->SetChecked(!nBar->Checked());
    MainBar->SetVisible(nBar->Checked());
}

void TfMainFrm::nExitClick(TObject*) { Close(); }

// Two questions in turn: a refused exit ends here without asking about saving. After a yes,
// SaveChangesFirst decides, so a cancelled or failed save keeps the program open with its changes.
void TfMainFrm::FormCloseQuery(TObject*, bool& CanClose) {
    if (ShowMessageText(Messages->Confirmation, Messages->ExitProgram, kQuestionBox) != kAnswerYes) {
        CanClose = false;
        return;
    }
    CanClose = SaveChangesFirst();
}

// What the program writes as it closes never keeps it from closing: a settings
// file that cannot be written (read-only, a folder, in use, no room, its folder
// closed to new files) is said once, naming what refused, and the choices made
// last for this run only.
void TfMainFrm::FormClose(TObject*, TCloseAction&) {
    try {
        SaveSettings();
    } catch (const EIniFileWriteError& E) {
        const String& text = E.FolderRefused() ? Messages->SettingsFolderError : Messages->SettingsError;
        ShowMessageText(Messages->Confirmation, text + L"\r\n" + E.RefusedName(), kInfoBox);
    } catch (const std::exception&) {
        // Other failures carry no refused name, so the settings file itself is named. Nothing is
        // thrown on, and the closing continues.
        ShowMessageText(Messages->Confirmation, Messages->SettingsError + L"\r\n" + SettingsFileName(), kInfoBox);
    }
}

void TfMainFrm::ApplicationException(TObject*, const Exception& E) {
    // The cast gives null for other exceptions, which then take the application's usual way; a
    // refused value brings its own caption for the message.
    if (const auto* refused = dynamic_cast<const ERefusedValue*>(&E))
        ShowMessageText(refused->Caption, E.Message(), kInfoBox);
    else
        Application->ShowException(E);
}
