/*
 * Runs the preview window: toolbar clicks, keys and menu items become calls on one preview
 * control, and that control's events come back to refresh the buttons, the zoom box and the status
 * bar. FormCreate has to run first, since it makes the preview and the right-click menu that
 * ApplyPreviewOptions then uses. ApplyPreviewOptions shows or hides the buttons by the report's
 * options, connects the report and fills the menus from what is left visible. The preview's
 * Working state governs much of the rest: which buttons are enabled, whether the window may close
 * and what the cancel button does.
 */
#include "report/preview/preview_form.h"

#include <cmath>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/tool_bar.h"
#include "report/designer/registries.h"
#include "report/model/report.h"
#include "report/output/flat_controls.h"
#include "report/output/printers.h"
#include "report/prepared/export_filter.h"
#include "report/preview/preview.h"
#include "report/support/report_resources.h"
#include "report/support/report_utils.h"

// Ties names to the form's controls and handlers. FormCreate uses these pointers without creating
// the controls, so they must be filled before it runs, and a renamed member needs its string here
// kept in step. Handlers attached in code, such as ExportItemClick and ZoomChanged, need no entry.
QV_DEFINE_CLASS(TrpPreviewForm) {
    using T = TrpPreviewForm;
    c.Field(L"ToolBar", &T::ToolBar);
    c.Field(L"PrintB", &T::PrintB);
    c.Field(L"OpenB", &T::OpenB);
    c.Field(L"SaveB", &T::SaveB);
    c.Field(L"ExportB", &T::ExportB);
    c.Field(L"ExportPopup", &T::ExportPopup);
    c.Field(L"PdfB", &T::PdfB);
    c.Field(L"EmailB", &T::EmailB);
    c.Field(L"FindB", &T::FindB);
    c.Field(L"Sep1", &T::Sep1);
    c.Field(L"ZoomWholePageB", &T::ZoomWholePageB);
    c.Field(L"ZoomPageWidthB", &T::ZoomPageWidthB);
    c.Field(L"Zoom100B", &T::Zoom100B);
    c.Field(L"Zoom50B", &T::Zoom50B);
    c.Field(L"Sep3", &T::Sep3);
    c.Field(L"ZoomCB", &T::ZoomCB);
    c.Field(L"FullScreenBtn", &T::FullScreenBtn);
    c.Field(L"Sep2", &T::Sep2);
    c.Field(L"PageSettingsB", &T::PageSettingsB);
    c.Field(L"OutlineB", &T::OutlineB);
    c.Field(L"Sep5", &T::Sep5);
    c.Field(L"HandToolB", &T::HandToolB);
    c.Field(L"ZoomToolB", &T::ZoomToolB);
    c.Field(L"Sep7", &T::Sep7);
    c.Field(L"NewPageB", &T::NewPageB);
    c.Field(L"DelPageB", &T::DelPageB);
    c.Field(L"DesignerB", &T::DesignerB);
    c.Field(L"Sep6", &T::Sep6);
    c.Field(L"FirstB", &T::FirstB);
    c.Field(L"PriorB", &T::PriorB);
    c.Field(L"Sep4", &T::Sep4);
    c.Field(L"PageE", &T::PageE);
    c.Field(L"NextB", &T::NextB);
    c.Field(L"LastB", &T::LastB);
    c.Field(L"frTBPanel1", &T::frTBPanel1);
    c.Field(L"CancelB", &T::CancelB);
    c.Field(L"StatusBar", &T::StatusBar);
    c.Method(L"FormCreate", &T::FormCreate);
    c.Method(L"FormCloseQuery", &T::FormCloseQuery);
    c.Method(L"FormKeyDown", &T::FormKeyDown);
    c.Method(L"PrintBClick", &T::PrintBClick);
    c.Method(L"PageSettingsBClick", &T::PageSettingsBClick);
    c.Method(L"OpenBClick", &T::OpenBClick);
    c.Method(L"SaveBClick", &T::SaveBClick);
    c.Method(L"PdfBClick", &T::PdfBClick);
    c.Method(L"EmailBClick", &T::EmailBClick);
    c.Method(L"FindBClick", &T::FindBClick);
    c.Method(L"ZoomWholePageBClick", &T::ZoomWholePageBClick);
    c.Method(L"ZoomPageWidthBClick", &T::ZoomPageWidthBClick);
    c.Method(L"Zoom100BClick", &T::Zoom100BClick);
    c.Method(L"Zoom50BClick", &T::Zoom50BClick);
    c.Method(L"ZoomCBClick", &T::ZoomCBClick);
    c.Method(L"ZoomCBKeyDown", &T::ZoomCBKeyDown);
    c.Method(L"PageEKeyDown", &T::PageEKeyDown);
    c.Method(L"FirstBClick", &T::FirstBClick);
    c.Method(L"PriorBClick", &T::PriorBClick);
    c.Method(L"NextBClick", &T::NextBClick);
    c.Method(L"LastBClick", &T::LastBClick);
    c.Method(L"OutlineBClick", &T::OutlineBClick);
    c.Method(L"HandToolBClick", &T::HandToolBClick);
    c.Method(L"NewPageBClick", &T::NewPageBClick);
    c.Method(L"DelPageBClick", &T::DelPageBClick);
    c.Method(L"FullScreenBtnClick", &T::FullScreenBtnClick);
    c.Method(L"CancelBClick", &T::CancelBClick);
}

// Captions and hints are fetched by resource key. The preview's events are attached here, before
// ApplyPreviewOptions connects a report, so changes made while connecting already reach the form.
void TrpPreviewForm::FormCreate(TObject*) {
    const TrpResources& texts = Resources();
    SetCaption(texts.Get(L"100"));
    struct Texts {
        TToolButton* button;
        const wchar_t *caption, *hint;
    } buttons[] = {
        {PrintB, L"101", L"102"},         {OpenB, L"103", L"104"},    {SaveB, L"105", L"106"},
        {ExportB, L"107", L"108"},        {FindB, L"109", L"110"},    {ZoomWholePageB, L"111", L"112"},
        {ZoomPageWidthB, L"113", L"114"}, {Zoom100B, L"115", L"116"}, {Zoom50B, L"117", L"118"},
        {PageSettingsB, L"120", L"121"},  {OutlineB, L"122", L"123"}, {HandToolB, L"124", L"125"},
        {ZoomToolB, L"126", L"127"},      {NewPageB, L"128", L"129"}, {DelPageB, L"130", L"131"},
        {DesignerB, L"132", L"133"},      {FirstB, L"134", L"135"},   {PriorB, L"136", L"137"},
        {NextB, L"138", L"139"},          {LastB, L"140", L"141"},
    };
    for (const Texts& t : buttons) {
        t.button->SetCaption(texts.Get(t.caption));
        t.button->SetHint(texts.Get(t.hint));
    }
    ZoomCB->SetHint(texts.Get(L"119"));
    CancelB->SetCaption(texts.Get(L"2"));
    PageE->SetHint(texts.Get(L"142"));
    FullScreenBtn->SetHint(texts.Get(L"150"));
    PdfB->SetHint(texts.Get(L"151"));
    EmailB->SetHint(texts.Get(L"152"));
    // The order is part of the contract with ZoomCBClick: the six percentages take indexes 0 to 5,
    // page width is 6 and whole page 7. An item inserted before the last two shifts them and needs
    // the tests there changed too.
    ZoomCB->Items()->Clear();
    for (const wchar_t* item : {L"25%", L"50%", L"75%", L"100%", L"150%", L"200%"}) ZoomCB->Items()->Add(item);
    ZoomCB->Items()->Add(texts.Get(L"zmPageWidth"));
    ZoomCB->Items()->Add(texts.Get(L"zmWholePage"));
    ToolBar->SetImages(Resources().PreviewButtonImages());
    // The form is the preview's owner and its parent, so the control is freed with the form and
    // nothing here deletes it.
    preview_ = new TrpPreview(this);
    preview_->SetParent(this);
    preview_->SetAlign(alClient);
    preview_->OnPageChanged = TrpPageChangedEvent(this, &TrpPreviewForm::PageChanged);
    preview_->OnZoomChanged = TNotifyEvent(this, &TrpPreviewForm::ZoomChanged);
    preview_->OnWorkingChanged = TNotifyEvent(this, &TrpPreviewForm::WorkingChanged);
    preview_->OnDblClick = TNotifyEvent(this, &TrpPreviewForm::PreviewDblClick);
    SetActiveControl(preview_->Workspace());
    RightMenu = new TPopupMenu(this);
    PageDigitsOnly();
}

// ES_NUMBER is set on the window handle, not kept by the control, so it has to be applied again to
// each new window. It stops letters being typed but not pasted, which is why PageEKeyDown still
// checks the text.
void TrpPreviewForm::PageDigitsOnly() {
    HWND page = PageE->Handle();
    SetWindowLongPtrW(page, GWL_STYLE, GetWindowLongPtrW(page, GWL_STYLE) | ES_NUMBER);
}

namespace {

// The main form stands for the application (Application->Minimize minimises it).
bool ApplicationMinimized() {
    // Without a main form there is nothing to restore, so the answer is false.
    TCustomForm* main = Application->MainForm();
    return main && main->WindowState() == wsMinimized;
}

}  // namespace

// Expects a non-null report and a form that has been through FormCreate. Visibility is settled
// first, then the report is connected, and the steps that read the outcome come last.
void TrpPreviewForm::ApplyPreviewOptions(TrpReport* Report) {
    TrpPreviewOptions* options = Report->PreviewOptions();
    if (options->Maximized) SetWindowState(wsMaximized);
    if (options->MDIChild) {
        SetFormStyle(fsMDIChild);
        // The window was made again: the page box's style with it.
        PageDigitsOnly();
    }
    const TrpPreviewButtons b = options->Buttons;
    PrintB->SetVisible(b.Contains(pbPrint));
    OpenB->SetVisible(b.Contains(pbLoad));
    SaveB->SetVisible(b.Contains(pbSave));
    // Also decides whether ExportB, PdfB and EmailB show, and has to precede BuildRightMenu, which
    // copies the export items.
    BuildExportMenu(b);
    FindB->SetVisible(b.Contains(pbFind));
    const bool zoom = b.Contains(pbZoom);
    for (TControl* control : {static_cast<TControl*>(ZoomWholePageB), static_cast<TControl*>(ZoomPageWidthB),
                              static_cast<TControl*>(Zoom100B), static_cast<TControl*>(Zoom50B),
                              static_cast<TControl*>(Sep3), static_cast<TControl*>(FullScreenBtn)})
        control->SetVisible(zoom);
    Sep1->SetVisible(zoom);
    OutlineB->SetVisible(b.Contains(pbOutline));
    OutlineB->SetDown(options->OutlineVisible);
    PageSettingsB->SetVisible(b.Contains(pbPageSetup));
    // Reads the visibility back from the two buttons, so it must follow both of their SetVisible
    // calls. The separator goes only when neither button is shown.
    Sep2->SetVisible(OutlineB->Visible() || PageSettingsB->Visible());
    HandToolB->SetVisible(b.Contains(pbTools));
    ZoomToolB->SetVisible(b.Contains(pbTools));
    Sep5->SetVisible(b.Contains(pbTools));
    NewPageB->SetVisible(b.Contains(pbEdit));
    DelPageB->SetVisible(b.Contains(pbEdit));
    DesignerB->SetVisible(false);
    Sep7->SetVisible(b.Contains(pbEdit));
    const bool navigator = b.Contains(pbNavigator);
    for (TControl* control :
         {static_cast<TControl*>(FirstB), static_cast<TControl*>(PriorB), static_cast<TControl*>(NextB),
          static_cast<TControl*>(LastB), static_cast<TControl*>(Sep4)})
        control->SetVisible(navigator);
    Sep6->SetVisible(navigator);
    ToolBar->SetShowCaptions(options->ShowCaptions);
    if (!Report->ReportOptions()->Name.empty()) SetCaption(Report->ReportOptions()->Name);
    // UpdateControls below asks the preview for its page count and its report's AllowEdit, so the
    // report has to be connected before it.
    preview_->Connect(Report);
    preview_->SetOutlineVisible(options->OutlineVisible);
    preview_->SetOutlineWidth(options->OutlineWidth);
    // zmDefault means that the numeric zoom counts: 0.75 gives 75%. With another mode the mode
    // decides and options->Zoom is not read.
    if (options->ZoomMode == zmDefault)
        preview_->SetZoom(options->Zoom);
    else
        preview_->SetZoomMode(options->ZoomMode);
    UpdateControls();
    ShowZoom();
    // Copies only visible buttons, so it comes after all the SetVisible calls above. A later
    // change of visibility shows in the menu only when this is run again.
    BuildRightMenu();
}

// Builds the menu from the toolbar's visible buttons up to the second visible separator. With A,
// B, separator, C, separator, D the menu gets A, B, a line and C. Items reuse the buttons' own
// click handlers, which are then called with the menu item as Sender.
void TrpPreviewForm::BuildRightMenu() {
    RightMenu->Items()->Clear();
    RightMenu->SetImages(ToolBar->Images());
    bool separatorMet = false;
    for (int i = 0; i < ToolBar->ButtonCount(); ++i) {
        TToolButton* button = ToolBar->Buttons(i);
        // Tested before the separator check, so hidden separators neither draw a line nor end the
        // menu.
        if (!button->Visible()) continue;
        if (button->Style() == tbsSeparator || button->Style() == tbsDivider) {
            if (separatorMet) break;
            separatorMet = true;
            auto* line = new TMenuItem(RightMenu);
            line->SetCaption(L"-");
            RightMenu->Items()->Add(line);
            continue;
        }
        // The hint serves as the item's caption, so a button without one has nothing to show.
        // Check buttons are left out because their handlers read the button's Down state, which a
        // menu click would not change.
        if (button->Hint().empty() || button->Style() == tbsCheck) continue;
        auto* item = new TMenuItem(RightMenu);
        item->SetCaption(button->Hint());
        item->SetImageIndex(button->ImageIndex());
        item->OnClick = button->OnClick;
        // A button's drop-down menu becomes a submenu of copies. The Tag must be copied along with
        // the handler, because ExportItemClick finds its filter by the Tag of the Sender.
        if (TPopupMenu* drop = button->DropdownMenu()) {
            for (int n = 0; n < drop->Items()->Count(); ++n) {
                TMenuItem* source = drop->Items()->Items(n);
                auto* sub = new TMenuItem(RightMenu);
                sub->SetCaption(source->Caption());
                sub->SetTag(source->Tag());
                sub->OnClick = source->OnClick;
                item->Add(sub);
            }
        }
        RightMenu->Items()->Add(item);
    }
    SetPopupMenu(RightMenu);
}

// Output buttons need a finished run with at least one page. The editing buttons do not look at
// the page count, but they need a report whose options allow editing; the report is tested for
// null first because the preview may have none connected.
void TrpPreviewForm::UpdateControls() {
    const bool ready = !preview_->Working() && preview_->PageCount() > 0;
    for (TToolButton* button : {PrintB, OpenB, SaveB, ExportB, PdfB, EmailB, FindB, PageSettingsB})
        button->SetEnabled(ready);
    const bool edit = !preview_->Working() && preview_->Report() && preview_->Report()->PreviewOptions()->AllowEdit;
    for (TToolButton* button : {NewPageB, DelPageB, DesignerB}) button->SetEnabled(edit);
}

// Rounds to a whole percent, so a zoom of 0.666 shows as 67%. The box shows the number even when a
// zoom mode produced it.
void TrpPreviewForm::ShowZoom() {
    ZoomCB->SetText(IntToStr(static_cast<Integer>(std::lround(static_cast<double>(preview_->Zoom() * 100)))) + L"%");
}

void TrpPreviewForm::ZoomChanged(TObject*) { ShowZoom(); }

// Panel 1 holds this text and panel 0 the page position. ProcessMessages gets the text painted at
// once, but it also runs waiting clicks and keys, so callers must expect the form's state to have
// changed on return.
void TrpPreviewForm::ShowStatus(const String& Text) {
    StatusBar->Panels()->Items(1)->SetText(Text);
    Application->ProcessMessages();
}

// While a report is being prepared the window stays open; the run has to be cancelled or end
// first. Otherwise CanClose keeps the value it came with.
void TrpPreviewForm::FormCloseQuery(TObject*, bool& CanClose) {
    if (preview_->Working()) CanClose = false;
}

// Escape acts as the cancel button, also in full screen, where it closes the window rather than
// bringing the bars back. Its key is zeroed so that no other control handles it again.
void TrpPreviewForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
    switch (Key) {
    case VK_ESCAPE:
        CancelBClick(nullptr);
        Key = 0;
        break;
    case VK_F11: FullScreenBtnClick(nullptr); break;
    case VK_F1: Resources().Help(this); break;
    default: break;
    }
}

void TrpPreviewForm::PrintBClick(TObject*) {
    if (PrinterList().HasPhysicalPrinters())
        preview_->Print();
    else
        ErrorMessage(Resources().Get(L"clNoPrinters"));
    SetEnabled(true);
}

void TrpPreviewForm::PageSettingsBClick(TObject*) { preview_->PageSetup(); }

// Keeps the caption of CancelB in step with what CancelBClick will do: cancel during a run, close
// otherwise. The status text is cleared only once work is over, so a progress text survives the
// calls made during the run.
void TrpPreviewForm::WorkingChanged(TObject*) {
    UpdateControls();
    const bool working = preview_->Working();
    CancelB->SetCaption(Resources().Get(working ? L"clCancel" : L"clClose"));
    if (!working) StatusBar->Panels()->Items(1)->SetText(String());
}

// Only leaves full screen, never enters it. The toolbar is hidden then, so this and F11 are the
// ways back.
void TrpPreviewForm::PreviewDblClick(TObject*) {
    if (fullScreen_) FullScreenBtnClick(nullptr);
}

// The inherited call comes first, so that caFree overrides whatever action it chose. With caFree
// the form is freed after closing, and pointers to it must not be used afterwards.
void TrpPreviewForm::DoClose(TCloseAction& Action) {
    TForm::DoClose(Action);
    if (FreeOnClose) Action = caFree;
}
// Fills the export menu from the registered filters. Each item's Tag is the filter's index in the
// collection, not its place in the menu: if index 0 is the dot matrix filter, the first item has
// Tag 1. The quick buttons' filters are reset first and then found by class name, so a button
// whose filter is not registered stays hidden.
void TrpPreviewForm::BuildExportMenu(const TrpPreviewButtons& Buttons) {
    ExportPopup->Items()->Clear();
    pdfFilter_ = mailFilter_ = nullptr;
    TrpExportFilterCollection& filters = rpExportFilters();
    for (int i = 0; i < filters.Count(); ++i) {
        auto* filter = dynamic_cast<TrpExportFilter*>(filters.Items(i)->Filter);
        if (!filter || filter == DotMatrixExportFilter()) continue;
        auto* item = new TMenuItem(this);
        item->SetCaption(filter->Description() + L"...");
        item->SetTag(i);
        item->OnClick = TNotifyEvent(this, &TrpPreviewForm::ExportItemClick);
        ExportPopup->Items()->Add(item);
        const String name = filter->ClassName();
        if (name == L"TrpPDFExport") pdfFilter_ = filter;
        if (name == L"TrpMailExport") mailFilter_ = filter;
    }
    ExportB->SetVisible(Buttons.Contains(pbExport) && ExportPopup->Items()->Count() > 0);
    PdfB->SetVisible(pdfFilter_ && Buttons.Contains(pbExportQuick));
    EmailB->SetVisible(mailFilter_ && Buttons.Contains(pbExportQuick));
}

void TrpPreviewForm::OpenBClick(TObject*) { preview_->LoadFromFile(); }
void TrpPreviewForm::SaveBClick(TObject*) { preview_->SaveToFile(); }

void TrpPreviewForm::ExportItemClick(TObject* Sender) {
    const Integer index = static_cast<TComponent*>(Sender)->Tag();
    TrpExportFilterCollection& filters = rpExportFilters();
    // The collection is looked up again at the click, so a Tag beyond its present end is ignored.
    if (index < 0 || index >= filters.Count()) return;
    // The guard enables the form on every way out, including an exception from Export.
    TScopeExit enable([&] { SetEnabled(true); });
    preview_->Export(dynamic_cast<TrpExportFilter*>(filters.Items(index)->Filter));
}

void TrpPreviewForm::PdfBClick(TObject*) { preview_->Export(pdfFilter_); }
void TrpPreviewForm::EmailBClick(TObject*) { preview_->Export(mailFilter_); }

void TrpPreviewForm::FindBClick(TObject*) { preview_->Find(); }
void TrpPreviewForm::ZoomWholePageBClick(TObject*) {
    preview_->SetZoomMode(zmWholePage);
    ShowZoom();
}
void TrpPreviewForm::ZoomPageWidthBClick(TObject*) {
    preview_->SetZoomMode(zmPageWidth);
    ShowZoom();
}
void TrpPreviewForm::Zoom100BClick(TObject*) {
    preview_->SetZoom(1);
    ShowZoom();
}
// Despite its name this picks the many-pages mode, not a fixed 50%; the box then shows whatever
// zoom results.
void TrpPreviewForm::Zoom50BClick(TObject*) {
    preview_->SetZoomMode(zmManyPages);
    ShowZoom();
}

// Serves both a pick from the list and Enter in the box. Items 6 and 7 are zoom modes; everything
// else, including typed text with index -1, is read as a percentage. "150 %" loses its sign and
// spaces, becomes 150 and sets zoom 1.5. Empty, unreadable or infinite input leaves the zoom
// alone.
void TrpPreviewForm::ZoomCBClick(TObject*) {
    preview_->Workspace()->SetFocus();
    const Integer item = ZoomCB->ItemIndex();
    if (item == 6) {
        preview_->SetZoomMode(zmPageWidth);
    } else if (item == 7) {
        preview_->SetZoomMode(zmWholePage);
    } else {
        String text = StringReplace(ZoomCB->Text(), L"%", L" ", {rfReplaceAll});
        text = StringReplace(text, L" ", L"", {rfReplaceAll});
        try {
            if (!text.empty()) {
                const Extended percent = StrToFloatLenient(text);
                if (std::isfinite(static_cast<double>(percent))) preview_->SetZoom(percent / 100);
            }
        } catch (const EConvertError&) {
            // Not a number: the box shows the zoom again.
        }
    }
    // Posted, not called, so that the text is written after the box has finished with its own
    // click, which could otherwise overwrite it. It also replaces rejected input with the current
    // zoom.
    PostMessageW(Handle(), kShowZoom, 0, 0);
}

void TrpPreviewForm::ZoomCBKeyDown(TObject* Sender, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    ZoomCBClick(Sender);
}

// Enter goes to the typed page. Text that is empty, not a number or too large for an Integer fails
// TryStrToInt, and the box gets the current page number back.
void TrpPreviewForm::PageEKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_RETURN) return;
    Key = 0;
    Integer page = 0;
    if (TryStrToInt(Trim(PageE->Text()), page))
        preview_->SetPageNo(page);
    else
        PageE->SetText(IntToStr(preview_->PageNo()));
    preview_->Workspace()->SetFocus();
}

void TrpPreviewForm::FirstBClick(TObject*) { preview_->First(); }
void TrpPreviewForm::PriorBClick(TObject*) { preview_->Prior(); }
void TrpPreviewForm::NextBClick(TObject*) { preview_->Next(); }
void TrpPreviewForm::LastBClick(TObject*) { preview_->Last(); }

// Showing or hiding the tree changes the width left for the pages, so a zoom that fits them to the
// view has to be worked out again.
void TrpPreviewForm::OutlineBClick(TObject*) {
    preview_->SetOutlineVisible(OutlineB->Down());
    preview_->UpdateZoom();
}

// Looks at both buttons instead of Sender, so the one handler can serve either tool.
void TrpPreviewForm::HandToolBClick(TObject*) {
    if (HandToolB->Down()) preview_->SetTool(0);
    if (ZoomToolB->Down()) preview_->SetTool(1);
}

void TrpPreviewForm::NewPageBClick(TObject*) { preview_->AddPage(); }
void TrpPreviewForm::DelPageBClick(TObject*) { preview_->DeletePage(); }

// Border style and window state are saved before they are overwritten, so a window that was
// maximised earlier comes back maximised. The saved values mean something only while fullScreen_
// is true.
void TrpPreviewForm::FullScreenBtnClick(TObject*) {
    fullScreen_ = !fullScreen_;
    if (fullScreen_) {
        savedBorderStyle_ = BorderStyle();
        savedWindowState_ = WindowState();
        ToolBar->SetVisible(false);
        StatusBar->SetVisible(false);
        SetBorderStyle(bsNone);
        SetWindowState(wsMaximized);
    } else {
        SetBorderStyle(savedBorderStyle_);
        SetWindowState(savedWindowState_);
        ToolBar->SetVisible(true);
        StatusBar->SetVisible(true);
    }
}

// During a run this only asks the preview to stop and leaves the window open, as FormCloseQuery
// would refuse to close it anyway. Another press after the run has ended closes it.
void TrpPreviewForm::CancelBClick(TObject*) {
    if (preview_->Working())
        preview_->Cancel();
    else
        Close();
}

// While the engine runs a pass that is not the final one, the page total is still provisional, so
// the status bar shows just the pages counted so far. Otherwise it shows the page and the total.
// The report and its engine may both be null, hence the order of the tests.
void TrpPreviewForm::PageChanged(TObject*, Integer PageNo) {
    const TrpResources& texts = Resources();
    TrpReport* report = preview_->Report();
    const bool firstPass = report && report->Engine() && report->Engine()->Running && !report->Engine()->FinalPass;
    const Integer count = preview_->PageCount();
    StatusBar->Panels()->Items(0)->SetText(firstPass ? texts.Get(L"clFirstPass") + L" " + IntToStr(count)
                                                     : Format(texts.Get(L"clPageOf"), {PageNo, count}));
    PageE->SetText(IntToStr(PageNo));
}

void TrpPreviewForm::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // Posted by ZoomCBClick.
    case kShowZoom: ShowZoom(); return;
    case WM_ACTIVATEAPP:
        // Coming back to a minimised application brings this window up with it.
        if (Message.WParam && ApplicationMinimized()) {
            Application->Restore();
            // SetFocus raises an exception on a window that is hidden or disabled, so CanFocus is
            // asked first.
            if (CanFocus()) SetFocus();
        }
        TForm::Dispatch(Message);
        return;
    // Windows uses the low four bits of this WParam itself, so they are masked off before
    // comparing: 0xF022 becomes 0xF020, SC_MINIMIZE. The handled case returns without the
    // inherited Dispatch, which would minimise this window by itself.
    case WM_SYSCOMMAND:
        // Minimising the preview minimises the application, unless it lives in the
        // frame or there is no main form to stand for the application.
        if ((Message.WParam & 0xFFF0) == SC_MINIMIZE && FormStyle() != fsMDIChild && Application->MainForm() &&
            Application->MainForm() != this) {
            Application->Minimize();
            Message.Result = 0;
            return;
        }
        TForm::Dispatch(Message);
        return;
    // The high word is signed and needs the cast to short: 0xFF88 is -120, a turn towards the
    // user, but would read as 65416 without it. MouseWheel goes by the sign, so both directions
    // would look the same.
    case WM_MOUSEWHEEL:
        preview_->MouseWheel(static_cast<short>(HIWORD(Message.WParam)), (LOWORD(Message.WParam) & MK_CONTROL) != 0);
        Message.Result = 0;
        return;
    default: TForm::Dispatch(Message);
    }
}
