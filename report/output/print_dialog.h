// The print dialog: printer, pages, copies, collation, odd or even pages,
// reverse order and printing to a file. The caller presets the fields from the
// report's print options, shows it modally and, after OK, reads them back; the
// dialog itself changes only the current printer and its output file.
#pragma once

#include "framework/vcl/forms.h"
#include "framework/vcl/owner_draw.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TPaintBox;
class TRadioButton;
class TSaveDialog;
class TUpDown;

class TrpPrintDialog : public TForm {
    QV_CLASS(TrpPrintDialog, TForm)
public:
    explicit TrpPrintDialog(TComponent* AOwner) : TForm(AOwner) {}

    TGroupBox* Label12 = nullptr;
    TComboBox* PrintersCB = nullptr;
    TLabel* TypeL = nullptr;
    TLabel* TypeL1 = nullptr;
    TLabel* WhereL = nullptr;
    TLabel* WhereL1 = nullptr;
    TButton* PropButton = nullptr;
    TCheckBox* FileCB = nullptr;
    TCheckBox* ReverseCB = nullptr;
    TGroupBox* Label1 = nullptr;
    TRadioButton* AllRB = nullptr;
    TRadioButton* CurPageRB = nullptr;
    TRadioButton* PageNumbersRB = nullptr;
    TEdit* PageNumbersE = nullptr;
    TLabel* DescrL = nullptr;
    TGroupBox* Label2 = nullptr;
    TLabel* CopiesL = nullptr;
    TEdit* CopiesE = nullptr;
    TUpDown* UpDown1 = nullptr;
    TCheckBox* CollateCB = nullptr;
    TLabel* CollateL = nullptr;
    TPaintBox* CopiesPB = nullptr;
    TImage* CollateImg = nullptr;
    TImage* NonCollateImg = nullptr;
    TLabel* PrintL = nullptr;
    TComboBox* PrintPagesCB = nullptr;
    TImage* PrinterImg = nullptr;
    TButton* OkB = nullptr;
    TButton* CancelB = nullptr;
    TSaveDialog* FileDlg = nullptr;

    // The most copies the dialog accepts.
    static constexpr Integer kMaxCopies = 999;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    // With OK: the copies and the page list are checked, then the output file
    // is asked for when printing to a file; a cancelled file dialog cancels.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void PrintersCBClick(TObject* Sender);
    void PrintersCBDrawItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
    void PropButtonClick(TObject* Sender);
    void PageNumbersEChange(TObject* Sender);
    void PageNumbersRBClick(TObject* Sender);
    void CollateLClick(TObject* Sender);
    void CollateCBClick(TObject* Sender);
    void CopiesPBPaint(TObject* Sender);

private:
    Integer oldPrinterIndex_ = -1;
};
