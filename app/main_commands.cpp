// The main window's commands: the dispatcher, the file and radio commands, the
// command tree and the child windows.
#include "app/main_frame.h"

#include "framework/rtl/win32.h"

#include <shellapi.h>

#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/channel_editor.h"
#include "app/channel_table.h"
#include "app/child_windows.h"
#include "app/function_settings.h"
#include "app/info_msg.h"
#include "app/language.h"
#include "app/localise_form.h"
#include "app/model_tables.h"
#include "app/port_dialog.h"
#include "app/print_image.h"
#include "app/read_radio.h"
#include "app/settings.h"
#include "app/setup_dialogs.h"
#include "app/small_windows.h"
#include "app/write_radio.h"
#include "controls/editors/dropdown/combo_box.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/tree_view.h"

namespace {

// A dialog whose command only shows it.
template <class Dialog>
void ShowDialog() {
    const std::unique_ptr<Dialog> dialog(CreateForm<Dialog>(fMainFrm));
    dialog->ShowModal();
}

// The StateIndex of the channel nodes of the command tree.
constexpr Integer kChannelNodeCommand = kCmdChannelEditor;

}  // namespace

void TfMainFrm::ButtonClick(TObject* Sender) { RunCommand(static_cast<TComponent*>(Sender)->Tag()); }

void TfMainFrm::TButtonClick(TObject* Sender) { RunCommand(static_cast<TComponent*>(Sender)->Tag()); }

bool TfMainFrm::CommitPendingEdits() {
    // Only the active window can hold a value being typed: leaving a window
    // stores what it holds (the framework).
    auto* active = dynamic_cast<TfChildWindow*>(ActiveMDIChild());
    return !active || active->CommitPendingEdit();
}

void TfMainFrm::RunCommand(Integer tag) {
    // A value being typed goes into the image before any command, which then
    // saves, prints or writes what the screen shows, or replaces the image; a
    // value its check refuses stops the command.
    if (!CommitPendingEdits()) return;
    // What the table's editors hold is taken before any command.
    if (fChInfo && fChInfo->HandleAllocated()) fChInfo->HideEditors();
    switch (tag) {
    case kCmdNew: NewCommand(); break;
    case kCmdOpen: OpenCommand(); break;
    case kCmdSave: SaveCommand(false); break;
    case kCmdSaveAs: SaveCommand(true); break;
    case kCmdChannelTable: OpenChannelTable(); break;
    case kCmdPrint: PrintImage(false); break;
    case kCmdPrintPreview: PrintImage(true); break;
    case kCmdChannelEditor:
        OpenChild(TfBInfoEdit::StaticClass(), fBInfoEdit);
        if (fBInfoEdit) fBInfoEdit->ShowChannel(AppState->CurrentChannel);
        break;
    case kCmdRadioInformation: OpenChild(TfInfoMsg::StaticClass(), fInfoMsg); break;
    case kCmdPassword: OpenChild(TfPassWord::StaticClass(), fPassWord); break;
    case kCmdTestFrequency: ShowDialog<TfTestFrequency>(); break;
    case kCmdEmbeddedMessage: ShowDialog<TfEmbeddedMessage>(); break;
    case kCmdAbout: ShowDialog<TfFrmAbout>(); break;
    case kCmdFunctionSettings: OpenChild(TfBFunSet::StaticClass(), fBFunSet); break;
    case kCmdReadRadio: ReadCommand(); break;
    case kCmdWriteRadio: WriteCommand(); break;
    case kCmdPort: {
        const std::unique_ptr<TfSetPort> dialog(CreateForm<TfSetPort>(this));
        dialog->ShowModal();
        UpdateStatusBar();
        break;
    }
    case kCmdLanguage: LanguageCommand(); break;
    case kCmdModel: ModelCommand(); break;
    case kCmdCascade: Cascade(); break;
    case kCmdTileHorizontally:
    case kCmdTileVertically:
        SetTileMode(tag == kCmdTileHorizontally ? tbHorizontal : tbVertical);
        Tile();
        break;
    case kCmdArrangeIcons: ArrangeIcons(); break;
    case kCmdCloseAll:
        for (int i = MDIChildCount() - 1; i >= 0; --i) MDIChildren(i)->Close();
        break;
    case kCmdHelp: ShowHelp(); break;
    // Test online and batch edit do nothing.
    default: break;
    }
}

bool TfMainFrm::SaveChangesFirst() {
    if (AppState->Modified != 1) return true;
    switch (ShowMessageText(Messages->Confirmation, Messages->SaveProgram, kQuestionCancelBox)) {
    case kAnswerYes: return SaveCommand(false);
    case kAnswerNo: return true;
    default: return false;
    }
}

bool TfMainFrm::SaveCommand(bool askName) {
    // Save As leaves the file first, so a cancelled dialog leaves the image
    // without one; the dialog offers the former name.
    const String former = FileName;
    if (askName) FileName.clear();
    String name = FileName;
    if (name.empty()) {
        sdSave->SetFileName(former);
        if (sdSave->Execute()) name = sdSave->FileName();
    }
    // A chosen name becomes the image's once the image is in that file.
    const bool saved = !name.empty() && SaveImageFile(name);
    if (saved) FileName = name;
    UpdateStatusBar();
    return saved;
}

void TfMainFrm::NewCommand() {
    if (SaveChangesFirst()) StartNewImage();
}

void TfMainFrm::StartNewImage() {
    ResetImage();
    FileName.clear();
    UpdateStatusBar();
    RefreshChildren(1);
    AppState->Modified = 0;
}

void TfMainFrm::OpenCommand() {
    if (!SaveChangesFirst()) return;
    if (!odOpen->Execute()) return;
    // The image file takes the name once the file is opened.
    OpenImageFile(odOpen->FileName());
    UpdateStatusBar();
}

void TfMainFrm::ReadCommand() {
    // A read replaces the image as New and Open do.
    if (!SaveChangesFirst()) return;
    const std::unique_ptr<TfReadRadio> dialog(CreateForm<TfReadRadio>(this));
    dialog->ShowModal();
    if (!dialog->ReadDone) return;
    FileName.clear();
    UpdateStatusBar();
    RefreshChildren(1);
}

void TfMainFrm::WriteCommand() {
    const std::unique_ptr<TfWriteRadio> dialog(CreateForm<TfWriteRadio>(this));
    dialog->ShowModal();
}

void TfMainFrm::LanguageCommand() {
    const String shownName = AppState->LanguageName;
    const Integer shown = AppState->LanguageIndex;
    bool changed = false;
    {
        const std::unique_ptr<TfSetLanguage> dialog(CreateForm<TfSetLanguage>(this));
        dialog->ShowModal();
        changed = dialog->Changed;
    }
    if (!changed) return;
    // A language without its file is refused: the one shown stays.
    const String missing = UseChosenLanguage(shownName, shown);
    if (!missing.empty()) {
        ShowLanguageMissing(missing);
        return;
    }
    LocaliseInCurrentLanguage(this, true);
    UpdateStatusBar();
    CloseAllChildren();
    SetTreeTexts();
    OpenChannelTable();
    // The image and its unsaved changes stay as they are.
}

void TfMainFrm::ShowLanguageMissing(const String& file) {
    ShowMessageText(Messages->Confirmation, Messages->LanguageMissing + L"\r\n" + file, kInfoBox);
}

void TfMainFrm::ModelCommand() {
    String model;
    String band;
    {
        const std::unique_ptr<TfModel> dialog(CreateForm<TfModel>(this));
        dialog->ShowModal();
        if (!dialog->Confirmed) return;
        model = dialog->cbCopmut->Text();
        band = dialog->cbPd->Text();
    }
    if (AppState->Modified == 1 &&
        ShowMessageText(Messages->Confirmation, Messages->ClearData, kQuestionBox) != kAnswerYes)
        return;
    // Saved, if at all, under the model the image was made for; the new model
    // comes only once nothing can stop the command.
    if (!SaveChangesFirst()) return;
    SetModelByBand(ModelTable->FindByName(model), BandTable->CodeOf(band), true);
    StartNewImage();
}

void TfMainFrm::ShowHelp() {
    const String title = AppState->HelpBase + L"_Help";
    if (HWND help = FindWindowW(nullptr, title.c_str())) {
        SendMessageW(help, WM_SHOWWINDOW, 0, 0);
        return;
    }
    const String file = AppState->AppDir + AppState->HelpBase + L"_" + AppState->LanguageName + L".chm";
    // Without the shell's own error box: one message, naming the file.
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof request;
    request.fMask = SEE_MASK_FLAG_NO_UI;
    request.hwnd = Handle();
    request.lpVerb = L"open";
    request.lpFile = file.c_str();
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request))
        ShowMessageText(Messages->Confirmation, Messages->HelpError + L"\r\n" + file, kInfoBox);
}

void TfMainFrm::qxZN7341DblClick(TObject*) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(qxZN7341->InnerTreeView()->Handle(), &cursor);
    TTreeNode* node = qxZN7341->NodeAtPoint(cursor.x, cursor.y);
    if (!node || node != qxZN7341->GetSelectedNode()) return;
    if (node->StateIndex() == kChannelNodeCommand) {
        // An open editor moves through its gate, which stores what is typed for
        // the channel it shows first, or keeps that channel.
        const int channel = node->Index() + 1;
        if (fBInfoEdit && fBInfoEdit->HandleAllocated() && !fBInfoEdit->ShowChannel(channel)) return;
        AppState->CurrentChannel = channel;
    }
    RunCommand(node->StateIndex());
}

TCustomForm* TfMainFrm::OpenChild(TFormClass formClass, TCustomForm* existing) {
    TCustomForm* child = existing;
    if (child && child->HandleAllocated())
        child->SetFocus();
    else
        child = formClass.Create(this);
    child->Show();
    if (child->WindowState() == wsMinimized) child->SetWindowState(wsNormal);
    return child;
}

void TfMainFrm::OpenChannelTable() { OpenChild(TfChInfo::StaticClass(), fChInfo); }

void TfMainFrm::CloseAllChildren() {
    // Called once the image the windows show is replaced (their values were
    // taken before): nothing of theirs is stored any more. Taken first: the
    // list shrinks as windows go, each is visited once.
    std::vector<TCustomForm*> children;
    for (int i = 0; i < MDIChildCount(); ++i) children.push_back(MDIChildren(i));
    for (TCustomForm* child : children) {
        auto* window = dynamic_cast<TfChildWindow*>(child);
        if (window) window->Discard();
        // The table goes at once, so that a new one can open now.
        if (child == fChInfo)
            delete child;
        else if (!window)
            child->Close();
    }
}

void TfMainFrm::RefreshChildren(int kind) {
    switch (kind) {
    case 0:
        if (fChInfo && fChInfo->HandleAllocated()) fChInfo->LoadRow(AppState->CurrentChannel + 1);
        break;
    case 1:
        CloseAllChildren();
        OpenChannelTable();
        break;
    case 2:
        if (fBInfoEdit && fBInfoEdit->HandleAllocated()) fBInfoEdit->ShowChannel(AppState->CurrentChannel);
        break;
    default: break;
    }
}

void TfMainFrm::SelectChannelNode(int kind) {
    TTreeNode* root = qxZN7341->Items()->GetFirstNode();
    if (!root || root->Count() < 2) return;
    TTreeNode* channels = root->Item(1);
    const Integer index = AppState->CurrentChannel - 1;
    if (index >= 0 && index < channels->Count()) qxZN7341->SetSelectedNode(channels->Item(index));
    if (kind == 2) RefreshChildren(2);
}
