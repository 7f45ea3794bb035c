// The preview window: a tool bar, the preview filling the client area and a
// status bar. The report makes it, applies its preview options and shows it.
#pragma once

#include "framework/vcl/forms.h"
#include "report/model/report.h"

class TEdit;
class TPopupMenu;
class TrpExportFilter;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;
class TrpComboBox;
class TrpPreview;
class TrpReport;
class TrpTBPanel;

class TrpPreviewForm : public TForm {
    QV_CLASS(TrpPreviewForm, TForm)
public:
    explicit TrpPreviewForm(TComponent* AOwner) : TForm(AOwner) {}

    TToolBar* ToolBar = nullptr;
    TToolButton *PrintB = nullptr, *OpenB = nullptr, *SaveB = nullptr, *ExportB = nullptr, *PdfB = nullptr,
                *EmailB = nullptr, *FindB = nullptr, *Sep1 = nullptr, *ZoomWholePageB = nullptr,
                *ZoomPageWidthB = nullptr, *Zoom100B = nullptr, *Zoom50B = nullptr, *FullScreenBtn = nullptr,
                *Sep2 = nullptr, *PageSettingsB = nullptr, *OutlineB = nullptr, *Sep5 = nullptr, *HandToolB = nullptr,
                *ZoomToolB = nullptr, *Sep7 = nullptr, *NewPageB = nullptr, *DelPageB = nullptr, *DesignerB = nullptr,
                *Sep6 = nullptr, *FirstB = nullptr, *PriorB = nullptr, *NextB = nullptr, *LastB = nullptr;
    TrpTBPanel *Sep3 = nullptr, *Sep4 = nullptr, *frTBPanel1 = nullptr;
    TrpComboBox* ZoomCB = nullptr;
    TEdit* PageE = nullptr;
    TSpeedButton* CancelB = nullptr;
    TStatusBar* StatusBar = nullptr;
    // The window's pop-up menu: the first buttons of the tool bar.
    TPopupMenu* RightMenu = nullptr;
    // A window shown without waiting frees itself when it closes.
    bool FreeOnClose = false;
    TPopupMenu* ExportPopup = nullptr;

    TrpPreview* Preview() const { return preview_; }
    // Binds the report and takes its preview options.
    void ApplyPreviewOptions(TrpReport* Report);
    // Enables the buttons for what the preview can do now.
    void UpdateControls();
    // Shows the zoom as a percentage in the zoom box.
    void ShowZoom();
    // The second status panel (the link under the mouse, progress), then
    // pending messages are processed.
    void ShowStatus(const String& Text);

    void FormCreate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // The preview's print dialog and printing, or a message without printers.
    void PrintBClick(TObject* Sender);
    void PageSettingsBClick(TObject* Sender);
    void OpenBClick(TObject* Sender);
    void SaveBClick(TObject* Sender);
    // An item of the export menu: exports through the filter its tag names.
    void ExportItemClick(TObject* Sender);
    void PdfBClick(TObject* Sender);
    void EmailBClick(TObject* Sender);
    void FindBClick(TObject* Sender);
    void ZoomWholePageBClick(TObject* Sender);
    void ZoomPageWidthBClick(TObject* Sender);
    void Zoom100BClick(TObject* Sender);
    void Zoom50BClick(TObject* Sender);
    // The chosen item, or the typed percentage; text that is no number is
    // ignored and the box shows the zoom again.
    void ZoomCBClick(TObject* Sender);
    void ZoomCBKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // Enter: the typed page; an empty or oversized number shows the page again.
    void PageEKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FirstBClick(TObject* Sender);
    void PriorBClick(TObject* Sender);
    void NextBClick(TObject* Sender);
    void LastBClick(TObject* Sender);
    void OutlineBClick(TObject* Sender);
    void HandToolBClick(TObject* Sender);
    void NewPageBClick(TObject* Sender);
    void DelPageBClick(TObject* Sender);
    void FullScreenBtnClick(TObject* Sender);
    void CancelBClick(TObject* Sender);
    void PageChanged(TObject* Sender, Integer PageNo);
    void ZoomChanged(TObject* Sender);
    // Preparing started or ended: buttons and the Close button's caption.
    void WorkingChanged(TObject* Sender);
    // A double click on the pages ends full screen.
    void PreviewDblClick(TObject* Sender);
    bool FullScreen() const { return fullScreen_; }

protected:
    void Dispatch(TMessage& Message) override;
    void DoClose(TCloseAction& Action) override;

private:
    void BuildRightMenu();
    // The page box takes digits only.
    void PageDigitsOnly();

    static constexpr UINT kShowZoom = WM_USER + 1;
    TrpPreview* preview_ = nullptr;
    // The registered filters of the quick-export buttons, nil when none.
    TrpExportFilter* pdfFilter_ = nullptr;
    TrpExportFilter* mailFilter_ = nullptr;
    // An item per registered export filter but the dot-matrix one.
    void BuildExportMenu(const TrpPreviewButtons& Buttons);
    bool fullScreen_ = false;
    TFormBorderStyle savedBorderStyle_ = bsSizeable;
    TWindowState savedWindowState_ = wsNormal;
};
