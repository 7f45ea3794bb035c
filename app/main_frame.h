// The main window: an MDI frame with the styled main menu, the tool bar, the
// command tree, the status bar and a tiled background. Every command runs
// through RunCommand by its number, the Tag of its menu item, tool button or
// (as StateIndex) tree node. main_frame.cpp holds the start, the status bar and
// closing; main_commands.cpp the commands and the child windows.
#pragma once

#include "app/image_file.h"
#include "framework/vcl/forms.h"

#include <memory>

class TImage;
class TImageList;
class TLabel;
class TMainMenu;
class TMenuItem;
class TMenuStyler;
class TOpenDialog;
class TPanel;
class TSaveDialog;
class TSplitter;
class TStaticText;
class TStatusBar;
class TStrings;
class TTimer;
class TToolBar;
class TToolButton;
class TqxButton;
class TqxComboBox;
class TqxTreeView;

// Command numbers: the Tag of menu items and tool buttons, the StateIndex of
// the command tree's nodes.
enum TCommand : Integer {
    kCmdNew = 1,
    kCmdOpen = 2,
    kCmdSave = 3,
    kCmdSaveAs = 4,
    kCmdChannelTable = 5,
    kCmdPrint = 7,
    kCmdPrintPreview = 8,
    kCmdModel = 9,
    kCmdChannelEditor = 10,
    kCmdRadioInformation = 11,
    kCmdPassword = 12,
    kCmdTestFrequency = 18,
    kCmdEmbeddedMessage = 19,
    kCmdReadRadio = 20,
    kCmdWriteRadio = 21,
    kCmdTestOnline = 22,
    kCmdPort = 24,
    kCmdLanguage = 25,
    kCmdCascade = 29,
    kCmdTileHorizontally = 30,
    kCmdTileVertically = 31,
    kCmdArrangeIcons = 32,
    kCmdCloseAll = 33,
    kCmdHelp = 34,
    kCmdAbout = 35,
    kCmdBatchEdit = 36,
    kCmdFunctionSettings = 37,
};

class TfMainFrm : public TForm, public IMainWindowLink {
    QV_CLASS(TfMainFrm, TForm)
public:
    explicit TfMainFrm(TComponent* AOwner);
    ~TfMainFrm() override;

    // Form resource components.
    TMainMenu* MainMenu = nullptr;
    TMenuItem* T1 = nullptr;
    TMenuItem* nCool = nullptr;
    TMenuItem* nBar = nullptr;
    TMenuStyler* Styler = nullptr;
    TPanel* pBar = nullptr;
    TToolBar* tbar = nullptr;
    TImageList* Image = nullptr;
    TPanel* pTree = nullptr;
    TqxButton* TreeHide = nullptr;
    TqxTreeView* qxZN7341 = nullptr;
    TSplitter* Splitter = nullptr;
    TStatusBar* MainBar = nullptr;
    TImage* ImBack = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* lCom = nullptr;
    TStaticText* stModel = nullptr;
    TStaticText* stFreq = nullptr;
    TqxComboBox* cbCom = nullptr;
    TTimer* Timer = nullptr;
    TSaveDialog* sdSave = nullptr;
    TOpenDialog* odOpen = nullptr;

    // Handlers the form resource binds.
    void FormShow(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void TimerTimer(TObject* Sender);
    void ButtonClick(TObject* Sender);
    void TButtonClick(TObject* Sender);
    void nExitClick(TObject* Sender);
    void T4Click(TObject* Sender);
    void TreeHideClick(TObject* Sender);
    void nCoolClick(TObject* Sender);
    void nBarClick(TObject* Sender);
    void qxZN7341DblClick(TObject* Sender);
    // The application's exception handler: a refused value shows as the
    // application's own messages do, anything else as usual.
    void ApplicationException(TObject* Sender, const Exception& E);

    // IMainWindowLink
    void SetFileName(const String& fileName) override { FileName = fileName; }
    void UpdateStatusBar() override;
    // 0 redraws the current channel's row of the channel table, 1 closes every
    // child window and opens the channel table, 2 reloads the channel editor.
    void RefreshChildren(int kind) override;

    void SetTreeTexts();
    // Stores what every child window's focused editor holds; false when a
    // check refused a value (that window then shows it with the reason).
    bool CommitPendingEdits();
    void RunCommand(Integer tag);
    void OpenChannelTable();
    // Closes every child window; each is visited once.
    void CloseAllChildren();
    // Selects the tree node of the current channel; kind 2 also reloads the
    // channel editor.
    void SelectChannelNode(int kind);

    // The image's file, empty while it has none.
    String FileName;

protected:
    void CreateWnd() override;
    void DestroyWindowHandle() override;
    void Dispatch(TMessage& Message) override;

private:
    // The MDI client window's procedure: its background is what FormPaint
    // paints, so the picture lies behind the child windows.
    void ClientWndProc(TMessage& Message);
    struct TClientProc;
    std::unique_ptr<TClientProc> clientProc_;

    // Asks whether to save unsaved changes: true to go on (saved, or No), false
    // when the user cancelled or the save did not happen.
    bool SaveChangesFirst();
    // Save (tag 3) and Save As (tag 4): true once the image is in a file.
    bool SaveCommand(bool askName);
    void NewCommand();
    // A new image of the current model, no file, only the channel table open.
    void StartNewImage();
    void OpenCommand();
    void ReadCommand();
    void WriteCommand();
    void LanguageCommand();
    // Names the chosen language's file, which gives no texts.
    void ShowLanguageMissing(const String& file);
    // The missing language file the first showing names once the window is up.
    String missingLanguageFile_;
    // The model dialog; a confirmed model and band start a new image.
    void ModelCommand();
    // Brings the help window forward or opens the help file; says which file
    // when it cannot be opened.
    void ShowHelp();
    // Shows the child window `existing`, or one of that class made now when
    // there is none; restores it when minimised.
    TCustomForm* OpenChild(TFormClass formClass, TCustomForm* existing);
};

// The main window while it exists.
extern TfMainFrm* fMainFrm;

// Appends "COMn" to the list for every serial port that can be opened now:
// COM1 to COM9 on the Windows 9x family, COM1 to COM256 on NT (from COM10 on
// under the device name "\\.\COMn"). Nothing happens without a list.
void EnumerateComPorts(TStrings* list);
