// Dialogs: the system's common dialogs as components (open and save file,
// colour, font, print and printer setup), message boxes (MessageDlg,
// ShowMessage) and a one-line input box (InputBox, InputQuery).
//
// Every dialog is modal on the active window and answers whether the user
// accepted; what the user chose is read from the component afterwards.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "framework/rtl/component.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/graphics.h"

QV_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
        ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt, ofShareAware,
        ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog,
        ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing)
QV_SET(TOpenOptions, TOpenOption)
QV_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
QV_SET(TColorDialogOptions, TColorDialogOption)
QV_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel,
        fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize,
        fdScalableOnly, fdApplyButton)
QV_SET(TFontDialogOptions, TFontDialogOption)
QV_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth)
QV_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile)
QV_SET(TPrintDialogOptions, TPrintDialogOption)
QV_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)
QV_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
QV_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp)
QV_SET(TMsgDlgButtons, TMsgDlgBtn)

class TCommonDialog : public TComponent {
    QV_CLASS(TCommonDialog, TComponent)
public:
    explicit TCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
    // Shows the dialog; whether the user accepted.
    virtual bool Execute() = 0;

    TNotifyEvent OnShow;
    TNotifyEvent OnClose;

protected:
    // The window the dialog is modal on.
    static HWND OwnerWindow();
    void DoShow();
    void DoClose();
    // Runs the system's dialog function between the show and close events.
    template <class F>
    bool Run(F Dialog) {
        DoShow();
        TScopeExit close([&] { DoClose(); });
        return Dialog();
    }
};

class TOpenDialog : public TCommonDialog {
    QV_CLASS(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* AOwner);
    ~TOpenDialog() override;
    bool Execute() override;

    const String& FileName() const { return fileName_; }
    void SetFileName(const String& Value) { fileName_ = Value; }
    // The chosen files (several with ofAllowMultiSelect), full paths.
    TStrings* Files() const { return files_.get(); }
    // "Text|*.txt|All|*.*": pairs of a description and its patterns.
    const String& Filter() const { return filter_; }
    void SetFilter(const String& Value) { filter_ = Value; }
    Integer FilterIndex() const { return filterIndex_; }  // 1-based
    void SetFilterIndex(Integer Value) { filterIndex_ = Value; }
    // Added to a name typed without one; "dat", ".dat" and "*.dat" alike.
    const String& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const String& Value) { defaultExt_ = Value; }
    const String& InitialDir() const { return initialDir_; }
    void SetInitialDir(const String& Value) { initialDir_ = Value; }
    const String& Title() const { return title_; }
    void SetTitle(const String& Value) { title_ = Value; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions Value) { options_ = Value; }

protected:
    bool DoExecute(bool Save);

private:
    String fileName_;
    std::unique_ptr<TStringList> files_;
    String filter_;
    Integer filterIndex_ = 1;
    String defaultExt_;
    String initialDir_;
    String title_;
    TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
};

class TSaveDialog : public TOpenDialog {
    QV_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    bool Execute() override;
};

class TColorDialog : public TCommonDialog {
    QV_CLASS(TColorDialog, TCommonDialog)
public:
    explicit TColorDialog(TComponent* AOwner);
    ~TColorDialog() override;
    bool Execute() override;

    TColor Color() const { return color_; }
    void SetColor(TColor Value) { color_ = Value; }
    // "ColorA=808022" .. "ColorP=...": the sixteen custom colours (hex BGR).
    TStrings* CustomColors() const { return customColors_.get(); }
    void SetCustomColors(TStrings* Value) { customColors_->Assign(Value); }
    TColorDialogOptions Options() const { return options_; }
    void SetOptions(TColorDialogOptions Value) { options_ = Value; }

private:
    TColor color_ = clBlack;
    std::unique_ptr<TStringList> customColors_;
    TColorDialogOptions options_;
};

class TFontDialog : public TCommonDialog {
    QV_CLASS(TFontDialog, TCommonDialog)
public:
    explicit TFontDialog(TComponent* AOwner);
    ~TFontDialog() override;
    bool Execute() override;

    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }
    TFontDialogDevice Device() const { return device_; }
    void SetDevice(TFontDialogDevice Value) { device_ = Value; }
    Integer MinFontSize() const { return minFontSize_; }
    void SetMinFontSize(Integer Value) { minFontSize_ = Value; }
    Integer MaxFontSize() const { return maxFontSize_; }
    void SetMaxFontSize(Integer Value) { maxFontSize_ = Value; }
    TFontDialogOptions Options() const { return options_; }
    void SetOptions(TFontDialogOptions Value) { options_ = Value; }

private:
    std::unique_ptr<TFont> font_;
    TFontDialogDevice device_ = fdScreen;
    Integer minFontSize_ = 0;
    Integer maxFontSize_ = 0;
    TFontDialogOptions options_{fdEffects};
};

// The system's print dialog: copies, range and pages as the user set them.
class TPrintDialog : public TCommonDialog {
    QV_CLASS(TPrintDialog, TCommonDialog)
public:
    explicit TPrintDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
    bool Execute() override;

    Integer Copies() const { return copies_; }
    void SetCopies(Integer Value) { copies_ = Value; }
    bool Collate() const { return collate_; }
    void SetCollate(bool Value) { collate_ = Value; }
    Integer FromPage() const { return fromPage_; }
    void SetFromPage(Integer Value) { fromPage_ = Value; }
    Integer ToPage() const { return toPage_; }
    void SetToPage(Integer Value) { toPage_ = Value; }
    Integer MinPage() const { return minPage_; }
    void SetMinPage(Integer Value) { minPage_ = Value; }
    Integer MaxPage() const { return maxPage_; }
    void SetMaxPage(Integer Value) { maxPage_ = Value; }
    TPrintRange PrintRange() const { return printRange_; }
    void SetPrintRange(TPrintRange Value) { printRange_ = Value; }
    bool PrintToFile() const { return printToFile_; }
    void SetPrintToFile(bool Value) { printToFile_ = Value; }
    TPrintDialogOptions Options() const { return options_; }
    void SetOptions(TPrintDialogOptions Value) { options_ = Value; }

private:
    Integer copies_ = 1;
    bool collate_ = false;
    Integer fromPage_ = 0;
    Integer toPage_ = 0;
    Integer minPage_ = 0;
    Integer maxPage_ = 0;
    TPrintRange printRange_ = prAllPages;
    bool printToFile_ = false;
    TPrintDialogOptions options_;
};

class TPrinterSetupDialog : public TCommonDialog {
    QV_CLASS(TPrinterSetupDialog, TCommonDialog)
public:
    explicit TPrinterSetupDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}
    bool Execute() override;
};

// The system's message box with the type's icon and caption ("Warning",
// "Error", "Information", "Confirmation"; the application's title for
// mtCustom) and the buttons asked for; the pressed button's modal result
// (mrYes, mrNo, mrOk, ...). The box can show the button sets OK, OK Cancel,
// Yes No, Yes No Cancel, Retry Cancel and Abort Retry Ignore (each with Help);
// a set is shown as the smallest of these that holds it, and a set none of
// them holds (All, Yes to All, No to All) raises EInvalidOperation.
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
// The text in a message box with an OK button, captioned with the title.
void ShowMessage(const String& Msg);
// Asks for one line of text: Value is shown first and takes the text when the
// user accepts (whether they did).
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
// As InputQuery; ADefault when the user cancels.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault);
