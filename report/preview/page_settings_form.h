// The page settings dialog the preview opens for a page: paper, orientation
// and margins in the unit the designer settings name (centimetres or inches).
// The caller sets Page and Report, shows it modally and, after OK, reads
// ApplyToAllRB; the dialog has already written the page.
#pragma once

#include <map>

#include "framework/vcl/forms.h"
#include "report/output/printers.h"

class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TImage;
class TLabel;
class TRadioButton;
class TrpReport;
class TrpReportPage;

class TrpPageSettingsForm : public TForm {
    QV_CLASS(TrpPageSettingsForm, TForm)
public:
    explicit TrpPageSettingsForm(TComponent* AOwner) : TForm(AOwner) {}

    TGroupBox* SizeL = nullptr;
    TLabel* WidthL = nullptr;
    TLabel* HeightL = nullptr;
    TLabel* UnitL1 = nullptr;
    TLabel* UnitL2 = nullptr;
    TComboBox* SizeCB = nullptr;
    TEdit* WidthE = nullptr;
    TEdit* HeightE = nullptr;
    TGroupBox* OrientationL = nullptr;
    TImage* PortraitImg = nullptr;
    TImage* LandscapeImg = nullptr;
    TRadioButton* PortraitRB = nullptr;
    TRadioButton* LandscapeRB = nullptr;
    TGroupBox* MarginsL = nullptr;
    TLabel* LeftL = nullptr;
    TLabel* TopL = nullptr;
    TLabel* RightL = nullptr;
    TLabel* BottomL = nullptr;
    TLabel* UnitL3 = nullptr;
    TLabel* UnitL4 = nullptr;
    TLabel* UnitL5 = nullptr;
    TLabel* UnitL6 = nullptr;
    TEdit* MarginLeftE = nullptr;
    TEdit* MarginTopE = nullptr;
    TEdit* MarginRightE = nullptr;
    TEdit* MarginBottomE = nullptr;
    TGroupBox* OtherL = nullptr;
    TRadioButton* ApplyToCurRB = nullptr;
    TRadioButton* ApplyToAllRB = nullptr;
    TButton* OKB = nullptr;
    TButton* CancelB = nullptr;

    TrpReportPage* Page = nullptr;
    TrpReport* Report = nullptr;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    // With OK every field must be a number, the paper's sides within the
    // page's bounds and the margins leave a printable area; else a message
    // names the field and the dialog stays open.
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormHide(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void PortraitRBClick(TObject* Sender);
    void SizeCBClick(TObject* Sender);
    void WidthEChange(TObject* Sender);

private:
    // Millimetres per shown unit: 10 for centimetres, 25.4 for inches.
    Extended UnitFactor() const;
    void Show(TEdit* Edit, Extended Millimetres);
    // The field's value in millimetres; EConvertError when it is no number.
    Extended FromUnits(TEdit* Edit) const;
    Integer SelectedPaper() const;
    void ApplySize(bool Turned);

    Integer units_ = 0;
    bool updating_ = false;
    TPrinterOrientation shownOrientation_ = poPortrait;
    // What each field was given, as text and in millimetres.
    std::map<TEdit*, std::pair<String, Extended>> shown_;
};
