/*
 * Runs the modal print dialog on top of the shared printer list and checks the input before OK may
 * close it. Picking a printer switches the list's current printer at once, so the index found on
 * showing is remembered and put back on hiding unless the result is OK. On OK the close query
 * checks the copies and the page list first and only then sets the output file of the current
 * printer.
 */
#include "report/output/print_dialog.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/format.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/picture.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/std_controls.h"
#include "report/output/printers.h"
#include "report/support/report_graphics.h"
#include "report/support/report_resources.h"
#include "report/support/report_utils.h"

QV_DEFINE_CLASS(TrpPrintDialog) {
    using T = TrpPrintDialog;
    c.Field(L"Label12", &T::Label12);
    c.Field(L"PrintersCB", &T::PrintersCB);
    c.Field(L"TypeL", &T::TypeL);
    c.Field(L"TypeL1", &T::TypeL1);
    c.Field(L"WhereL", &T::WhereL);
    c.Field(L"WhereL1", &T::WhereL1);
    c.Field(L"PropButton", &T::PropButton);
    c.Field(L"FileCB", &T::FileCB);
    c.Field(L"ReverseCB", &T::ReverseCB);
    c.Field(L"Label1", &T::Label1);
    c.Field(L"AllRB", &T::AllRB);
    c.Field(L"CurPageRB", &T::CurPageRB);
    c.Field(L"PageNumbersRB", &T::PageNumbersRB);
    c.Field(L"PageNumbersE", &T::PageNumbersE);
    c.Field(L"DescrL", &T::DescrL);
    c.Field(L"Label2", &T::Label2);
    c.Field(L"CopiesL", &T::CopiesL);
    c.Field(L"CopiesE", &T::CopiesE);
    c.Field(L"UpDown1", &T::UpDown1);
    c.Field(L"CollateCB", &T::CollateCB);
    c.Field(L"CollateL", &T::CollateL);
    c.Field(L"CopiesPB", &T::CopiesPB);
    c.Field(L"CollateImg", &T::CollateImg);
    c.Field(L"NonCollateImg", &T::NonCollateImg);
    c.Field(L"PrintL", &T::PrintL);
    c.Field(L"PrintPagesCB", &T::PrintPagesCB);
    c.Field(L"PrinterImg", &T::PrinterImg);
    c.Field(L"OkB", &T::OkB);
    c.Field(L"CancelB", &T::CancelB);
    c.Field(L"FileDlg", &T::FileDlg);
    c.Method(L"FormCreate", &T::FormCreate);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormHide", &T::FormHide);
    c.Method(L"FormCloseQuery", &T::FormCloseQuery);
    c.Method(L"FormKeyDown", &T::FormKeyDown);
    c.Method(L"PrintersCBClick", &T::PrintersCBClick);
    c.Method(L"PrintersCBDrawItem", &T::PrintersCBDrawItem);
    c.Method(L"PropButtonClick", &T::PropButtonClick);
    c.Method(L"PageNumbersEChange", &T::PageNumbersEChange);
    c.Method(L"PageNumbersRBClick", &T::PageNumbersRBClick);
    c.Method(L"CollateLClick", &T::CollateLClick);
    c.Method(L"CollateCBClick", &T::CollateCBClick);
    c.Method(L"CopiesPBPaint", &T::CopiesPBPaint);
}

void TrpPrintDialog::FormCreate(TObject*) {
    const TrpResources& texts = Resources();
    SetCaption(texts.Get(L"200"));
    Label12->SetCaption(texts.Get(L"201"));
    Label1->SetCaption(texts.Get(L"202"));
    CopiesL->SetCaption(texts.Get(L"203"));
    CollateL->SetCaption(texts.Get(L"204"));
    Label2->SetCaption(texts.Get(L"205"));
    PrintL->SetCaption(texts.Get(L"206"));
    TypeL->SetCaption(texts.Get(L"207"));
    WhereL->SetCaption(texts.Get(L"208"));
    PropButton->SetCaption(texts.Get(L"209"));
    FileCB->SetCaption(texts.Get(L"210"));
    ReverseCB->SetCaption(texts.Get(L"211"));
    OkB->SetCaption(texts.Get(L"1"));
    CancelB->SetCaption(texts.Get(L"2"));
    AllRB->SetCaption(texts.Get(L"3"));
    CurPageRB->SetCaption(texts.Get(L"4"));
    PageNumbersRB->SetCaption(texts.Get(L"5"));
    DescrL->SetCaption(texts.Get(L"9"));
    // The order of adding fixes the meaning of the item index: 0 for ppAll, 1 for ppOdd, 2 for
    // ppEven.
    PrintPagesCB->Items()->Clear();
    PrintPagesCB->Items()->Add(texts.Get(L"ppAll"));
    PrintPagesCB->Items()->Add(texts.Get(L"ppOdd"));
    PrintPagesCB->Items()->Add(texts.Get(L"ppEven"));
    PrintPagesCB->SetItemIndex(0);
    HWND copies = CopiesE->Handle();
    // ES_NUMBER stops non-digits from being typed but not from being pasted, so FormCloseQuery
    // still parses the text. The bit is added to the existing style, which keeps the control's
    // other style bits.
    SetWindowLongPtrW(copies, GWL_STYLE, GetWindowLongPtrW(copies, GWL_STYLE) | ES_NUMBER);
    if (Screen && Screen->PixelsPerInch() > 96) PrintersCB->SetItemHeight(19);
}

void TrpPrintDialog::FormShow(TObject*) {
    TrpPrinters& printers = PrinterList();
    PrintersCB->Items()->Assign(printers.PrinterNames());
    PrintersCB->SetItemIndex(printers.PrinterIndex());
    // Runs the selection handler by hand to fill the type and port labels. It also turns an index
    // of -1 into the default printer, and oldPrinterIndex_ is read afterwards, so it holds the
    // resolved index.
    PrintersCBClick(nullptr);
    oldPrinterIndex_ = printers.PrinterIndex();
    CopiesPB->Invalidate();
    // Placed when the dialog shows, after FormCreate has set the label's caption, so the list
    // starts 11 pixels past the label's current width.
    PrintPagesCB->SetLeft(PrintL->Left() + PrintL->Width() + 11);
}

void TrpPrintDialog::FormHide(TObject*) {
    // Undoes the switching done by PrintersCBClick. The saved value is a position, so it fits only
    // while the printer list is not refilled.
    if (ModalResult() != mrOk) PrinterList().SetPrinterIndex(oldPrinterIndex_);
}

void TrpPrintDialog::FormCloseQuery(TObject*, bool& CanClose) {
    // Cancelling skips the checks, so wrong input cannot keep the dialog open.
    if (ModalResult() != mrOk) return;
    Integer copies = 0;
    // The parse comes first, so the range is tested only on a number that was really read. Empty
    // text, 0 and 1000 are refused; 1 and 999 pass.
    if (!TryStrToInt(Trim(CopiesE->Text()), copies) || copies < 1 || copies > kMaxCopies) {
        ErrorMessage(Format(L"%s: 1 - %d", {Resources().Get(L"203"), kMaxCopies}));
        CopiesE->SetFocus();
        CanClose = false;
        return;
    }
    // Text left in the page box does not matter while another page option is chosen. The error
    // shown is the same text as the hint in DescrL.
    if (PageNumbersRB->Checked() && !IsValidPageList(PageNumbersE->Text())) {
        ErrorMessage(Resources().Get(L"9"));
        PageNumbersE->SetFocus();
        CanClose = false;
        return;
    }
    TrpCustomPrinter* printer = PrinterList().Printer();
    // Cleared before the checkbox is looked at, since the printer object outlives the dialog and a
    // name from an earlier job would otherwise send this one to a file.
    printer->SetFileName(String());
    if (!FileCB->Checked()) return;
    // The extension is replaced, so "report.txt" becomes "report.prn". Cancelling leaves CanClose
    // alone and changes the result instead: the dialog still closes, and FormHide sees a result
    // other than OK and restores the printer.
    if (FileDlg->Execute())
        printer->SetFileName(ChangeFileExt(FileDlg->FileName(), L".prn"));
    else
        SetModalResult(mrCancel);
}

void TrpPrintDialog::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) Resources().Help(this);
}

void TrpPrintDialog::PrintersCBClick(TObject*) {
    TrpPrinters& printers = PrinterList();
    // Selecting also initialises the printer, so the first pick may have to query its driver; once
    // that has succeeded, later picks skip it.
    printers.SetPrinterIndex(PrintersCB->ItemIndex());
    TrpCustomPrinter* printer = printers.Printer();
    TypeL1->SetCaption(printer ? printer->Name() : String());
    WhereL1->SetCaption(printer ? printer->Port() : String());
}

void TrpPrintDialog::PrintersCBDrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
    TCanvas* canvas = PrintersCB->Canvas();
    canvas->FillRect(Rect);
    // The picture is drawn 2 pixels in and the text 24, so a picture wider than 22 pixels would
    // run under the name.
    DrawTransparent(canvas, Rect.Left + 2, Rect.Top, PrinterImg->Picture()->Bitmap());
    canvas->TextOut(Rect.Left + 24, Rect.Top + 1, PrintersCB->Items()->Strings(Index));
}

void TrpPrintDialog::PropButtonClick(TObject*) {
    if (TrpCustomPrinter* printer = PrinterList().Printer()) printer->ShowPropertiesDialog();
}

void TrpPrintDialog::PageNumbersEChange(TObject*) { PageNumbersRB->SetChecked(true); }

void TrpPrintDialog::PageNumbersRBClick(TObject*) {
    // A control in a hidden window cannot take the focus, and the option may be preset before the
    // dialog is shown.
    if (Visible()) PageNumbersE->SetFocus();
}

void TrpPrintDialog::CollateLClick(TObject*) { CollateCB->SetChecked(!CollateCB->Checked()); }

// The picture depends on the checkbox, which CopiesPBPaint reads when it draws, so a repaint is
// all that is needed.
void TrpPrintDialog::CollateCBClick(TObject*) { CopiesPB->Invalidate(); }

void TrpPrintDialog::CopiesPBPaint(TObject*) {
    TCanvas* canvas = CopiesPB->Canvas();
    canvas->Brush()->SetColor(Color());
    // The pictures are drawn transparently, so without this fill the previous one would show
    // through after collation is toggled.
    canvas->FillRect(TRect(0, 0, CopiesPB->Width(), CopiesPB->Height()));
    TImage* image = CollateCB->Checked() ? CollateImg : NonCollateImg;
    DrawTransparent(canvas, 0, 0, image->Picture()->Bitmap());
}
