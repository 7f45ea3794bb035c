/*
 * Runs a modal dialog that edits one report page's paper, orientation and margins. FormShow fills
 * the fields from the page, the click and change handlers keep paper list, sides and orientation
 * in step while the user edits, FormCloseQuery checks the input, and FormHide writes it to the
 * page. Page values are in millimetres: Show converts them to the displayed unit and FromUnits
 * converts them back, sharing a record of what each field was given. The updating_ flag marks
 * changes made by the code itself, so that the handlers do not take them for the user's.
 */
#include "report/preview/page_settings_form.h"

#include <cmath>
#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/picture.h"
#include "framework/vcl/std_controls.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/support/report_resources.h"
#include "report/support/report_utils.h"

// Pairs each control and handler with the name it can be found by. The control pointers start as
// nullptr and are used unchecked in the handlers, so they must be bound before FormCreate runs.
QV_DEFINE_CLASS(TrpPageSettingsForm) {
    using T = TrpPageSettingsForm;
    c.Field(L"SizeL", &T::SizeL);
    c.Field(L"WidthL", &T::WidthL);
    c.Field(L"HeightL", &T::HeightL);
    c.Field(L"UnitL1", &T::UnitL1);
    c.Field(L"UnitL2", &T::UnitL2);
    c.Field(L"SizeCB", &T::SizeCB);
    c.Field(L"WidthE", &T::WidthE);
    c.Field(L"HeightE", &T::HeightE);
    c.Field(L"OrientationL", &T::OrientationL);
    c.Field(L"PortraitImg", &T::PortraitImg);
    c.Field(L"LandscapeImg", &T::LandscapeImg);
    c.Field(L"PortraitRB", &T::PortraitRB);
    c.Field(L"LandscapeRB", &T::LandscapeRB);
    c.Field(L"MarginsL", &T::MarginsL);
    c.Field(L"LeftL", &T::LeftL);
    c.Field(L"TopL", &T::TopL);
    c.Field(L"RightL", &T::RightL);
    c.Field(L"BottomL", &T::BottomL);
    c.Field(L"UnitL3", &T::UnitL3);
    c.Field(L"UnitL4", &T::UnitL4);
    c.Field(L"UnitL5", &T::UnitL5);
    c.Field(L"UnitL6", &T::UnitL6);
    c.Field(L"MarginLeftE", &T::MarginLeftE);
    c.Field(L"MarginTopE", &T::MarginTopE);
    c.Field(L"MarginRightE", &T::MarginRightE);
    c.Field(L"MarginBottomE", &T::MarginBottomE);
    c.Field(L"OtherL", &T::OtherL);
    c.Field(L"ApplyToCurRB", &T::ApplyToCurRB);
    c.Field(L"ApplyToAllRB", &T::ApplyToAllRB);
    c.Field(L"OKB", &T::OKB);
    c.Field(L"CancelB", &T::CancelB);
    c.Method(L"FormCreate", &T::FormCreate);
    c.Method(L"FormShow", &T::FormShow);
    c.Method(L"FormCloseQuery", &T::FormCloseQuery);
    c.Method(L"FormHide", &T::FormHide);
    c.Method(L"FormKeyDown", &T::FormKeyDown);
    c.Method(L"PortraitRBClick", &T::PortraitRBClick);
    c.Method(L"SizeCBClick", &T::SizeCBClick);
    c.Method(L"WidthEChange", &T::WidthEChange);
}

namespace {

// A sheet with a few lines of text on it, upright or lying.
void DrawSheet(TImage* Image, bool Landscape) {
    // The sheet is centred in a 34 by 34 square. Upright it is 24 by 32 at (5, 1) with text lines
    // at y = 6, 10 and so on to 26; lying it is 32 by 24 at (1, 5) with lines from 10 to 22.
    const Integer width = Landscape ? 32 : 24, height = Landscape ? 24 : 32;
    TBitmap* bitmap = Image->Picture()->Bitmap();
    bitmap->SetSize(34, 34);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(TRect(0, 0, 34, 34));
    const Integer left = (34 - width) / 2, top = (34 - height) / 2;
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetColor(clWhite);
    canvas->Rectangle(left, top, left + width, top + height);
    canvas->Pen()->SetColor(clGray);
    for (Integer y = top + 5; y < top + height - 4; y += 4) {
        canvas->MoveTo(left + 4, y);
        canvas->LineTo(left + width - 4, y);
    }
}

}  // namespace

// Both pictures are drawn once here; PortraitRBClick later only switches which one is visible.
void TrpPageSettingsForm::FormCreate(TObject*) {
    DrawSheet(PortraitImg, false);
    DrawSheet(LandscapeImg, true);
}

// Only a stored 1 means inches; any other value falls back to centimetres, as does the choice of
// unit caption in FormShow.
Extended TrpPageSettingsForm::UnitFactor() const { return units_ == 1 ? 25.4 : 10.0; }

// Remembers the exact millimetres beside the rounded text before setting it, so that FromUnits can
// tell an untouched field from an edited one.
void TrpPageSettingsForm::Show(TEdit* Edit, Extended Millimetres) {
    const String text = FloatToShortStr(Millimetres / UnitFactor());
    shown_[Edit] = {text, Millimetres};
    Edit->SetText(text);
}

// A field left as shown keeps its exact value: inches shown with two
// decimals would otherwise move an untouched 297 mm to 296.926.
Extended TrpPageSettingsForm::FromUnits(TEdit* Edit) const {
    auto shown = shown_.find(Edit);
    // The comparison is by text, so a field changed from 11.69 to 12 and back to 11.69 inches
    // gives its exact 297 mm again.
    if (shown != shown_.end() && shown->second.first == Edit->Text()) return shown->second.second;
    return StrToFloatLenient(Edit->Text()) * UnitFactor();
}

// The code of the chosen item: the virtual printer's table papers have no
// names, so looking the combo's text up would find the first of them.
Integer TrpPageSettingsForm::SelectedPaper() const {
    TrpCustomPrinter* printer = PrinterList().Printer();
    if (!printer) return kCustomPaper;
    // The combo's index is used directly in the printer's paper list, so the items must keep the
    // order in which FormShow copied them.
    const Integer index = SizeCB->ItemIndex();
    if (index < 0 || index >= printer->Papers()->Count()) return kCustomPaper;
    return PaperCode(printer->Papers(), index);
}

void TrpPageSettingsForm::FormShow(TObject*) {
    // Filling the fields and radio buttons can fire their handlers; with the flag set they neither
    // reset the chosen paper nor resize it. The scope guard clears the flag on the early return
    // without a page and on exceptions too.
    updating_ = true;
    TScopeExit done([&] { updating_ = false; });
    units_ = 0;
    if (Report) {
        std::unique_ptr<TCustomIniFile> settings(Report->OpenSettings());
        units_ = settings->ReadInteger(L"Form.TrpDesignerForm", L"Units", 0);
    }
    const TrpResources& texts = Resources();
    SetCaption(texts.Get(L"400"));
    WidthL->SetCaption(texts.Get(L"401"));
    HeightL->SetCaption(texts.Get(L"402"));
    SizeL->SetCaption(texts.Get(L"403"));
    OrientationL->SetCaption(texts.Get(L"404"));
    LeftL->SetCaption(texts.Get(L"405"));
    TopL->SetCaption(texts.Get(L"406"));
    RightL->SetCaption(texts.Get(L"407"));
    BottomL->SetCaption(texts.Get(L"408"));
    MarginsL->SetCaption(texts.Get(L"409"));
    PortraitRB->SetCaption(texts.Get(L"410"));
    LandscapeRB->SetCaption(texts.Get(L"411"));
    OKB->SetCaption(texts.Get(L"1"));
    CancelB->SetCaption(texts.Get(L"2"));
    OtherL->SetCaption(texts.Get(L"412"));
    ApplyToCurRB->SetCaption(texts.Get(L"413"));
    ApplyToAllRB->SetCaption(texts.Get(L"414"));
    const String unit = texts.Get(units_ == 1 ? L"uInch" : L"uCm");
    for (TLabel* label : {UnitL1, UnitL2, UnitL3, UnitL4, UnitL5, UnitL6}) label->SetCaption(unit);

    TrpCustomPrinter* printer = PrinterList().Printer();
    // Values remembered from an earlier showing must go, or a field with matching text could
    // return another page's millimetres.
    shown_.clear();
    SizeCB->Items()->Clear();
    if (printer) SizeCB->Items()->Assign(printer->Papers());
    if (!Page) return;
    Integer index = printer ? PaperIndexByCode(printer, Page->PaperSize()) : -1;
    // A paper the printer does not list selects the first item, the same one WidthEChange picks
    // once a side is typed.
    SizeCB->SetItemIndex(index >= 0 ? index : 0);
    Show(WidthE, Page->PaperWidth());
    Show(HeightE, Page->PaperHeight());
    Show(MarginLeftE, Page->LeftMargin());
    Show(MarginTopE, Page->TopMargin());
    Show(MarginRightE, Page->RightMargin());
    Show(MarginBottomE, Page->BottomMargin());
    shownOrientation_ = Page->Orientation();
    PortraitRB->SetChecked(shownOrientation_ == poPortrait);
    LandscapeRB->SetChecked(shownOrientation_ == poLandscape);
    // Called directly to set the pictures; updating_ is still true, so the page's own sides are
    // not replaced by ApplySize.
    PortraitRBClick(nullptr);
}

void TrpPageSettingsForm::PortraitRBClick(TObject*) {
    PortraitImg->SetVisible(PortraitRB->Checked());
    LandscapeImg->SetVisible(!PortraitRB->Checked());
    const TPrinterOrientation orientation = PortraitRB->Checked() ? poPortrait : poLandscape;
    // Compared before shownOrientation_ is overwritten. A click on the button already chosen gives
    // false, so a user size is not exchanged a second time.
    const bool turned = orientation != shownOrientation_;
    if (updating_) return;
    shownOrientation_ = orientation;
    ApplySize(turned);
}

void TrpPageSettingsForm::SizeCBClick(TObject*) {
    // Choosing a paper leaves the orientation as it was, hence no exchange of sides.
    if (!updating_) ApplySize(false);
}

// A listed paper shows the printer's sides for the orientation; a user size
// keeps the typed sides, exchanged when the orientation turned. Fields that
// hold no number are left as they are.
void TrpPageSettingsForm::ApplySize(bool Turned) {
    TrpCustomPrinter* printer = PrinterList().Printer();
    if (!printer) return;
    const Integer code = SelectedPaper();
    const TPrinterOrientation orientation = PortraitRB->Checked() ? poPortrait : poLandscape;
    Extended width = 0, height = 0;
    try {
        width = FromUnits(WidthE);
        height = FromUnits(HeightE);
    } catch (const EConvertError&) {
        // Only a user size needs the typed sides. For a listed paper unreadable text does no harm,
        // since the printer supplies both sides and the fields are overwritten below.
        if (code == kCustomPaper) return;
    }
    if (code == kCustomPaper) {
        // With a user size of 100 by 200 mm, turning the page passes 200 by 100 to the printer.
        if (Turned) std::swap(width, height);
        printer->ApplyViewSettings(code, width, height, orientation);
    } else {
        printer->ApplyViewSettings(code, 0, 0, orientation);
    }
    // Without the flag, setting the side fields would run WidthEChange and drop the listed paper
    // just chosen to the first item.
    updating_ = true;
    TScopeExit done([&] { updating_ = false; });
    Show(WidthE, printer->PaperWidth());
    Show(HeightE, printer->PaperHeight());
}

// A side typed by hand no longer belongs to the listed paper, so the selection moves to the first
// item.
void TrpPageSettingsForm::WidthEChange(TObject*) {
    if (!updating_) SizeCB->SetItemIndex(0);
}

void TrpPageSettingsForm::FormCloseQuery(TObject*, bool& CanClose) {
    // Any result but OK closes without checks, so bad input never stops the user from cancelling.
    if (ModalResult() != mrOk) return;
    struct Field {
        TEdit* edit;
        TLabel* label;
        Extended value;
    } fields[] = {{WidthE, WidthL, 0},   {HeightE, HeightL, 0},     {MarginLeftE, LeftL, 0},
                  {MarginTopE, TopL, 0}, {MarginRightE, RightL, 0}, {MarginBottomE, BottomL, 0}};
    // Names the field by its label's caption, puts the cursor in it with the text selected for
    // retyping, and keeps the dialog open.
    auto refuse = [&](Field& field) {
        ErrorMessage(Resources().Get(L"prInvProp") + L": " + field.label->Caption());
        field.edit->SetFocus();
        field.edit->SelectAll();
        CanClose = false;
    };
    for (Field& field : fields) {
        try {
            field.value = FromUnits(field.edit);
        } catch (const EConvertError&) {
            return refuse(field);
        }
        const bool side = &field == &fields[0] || &field == &fields[1];
        // The finite test comes first because NaN makes every comparison false and would pass the
        // range checks. Margins may be zero, but a side must be above zero and at most
        // kMaxPaperMm.
        if (!std::isfinite(field.value) || field.value < 0 || (side && (field.value <= 0 || field.value > kMaxPaperMm)))
            return refuse(field);
    }
    // The margins must leave some paper to print on.
    if (fields[2].value + fields[4].value >= fields[0].value) return refuse(fields[4]);
    // Runs after the loop because it needs all values converted. A sum equal to the side is
    // refused too: margins of 148.5 and 148.5 mm on a 297 mm height leave nothing, and the focus
    // goes to the bottom margin.
    if (fields[3].value + fields[5].value >= fields[1].value) return refuse(fields[5]);
}

// Writes the page only after OK, when FormCloseQuery has already found every field convertible.
// Reading through FromUnits again gives untouched fields their exact millimetres, so pressing OK
// without edits does not shift the sides or margins by rounding.
void TrpPageSettingsForm::FormHide(TObject*) {
    if (ModalResult() != mrOk || !Page) return;
    Page->SetOrientation(PortraitRB->Checked() ? poPortrait : poLandscape);
    Page->SetPaperWidth(FromUnits(WidthE));
    Page->SetPaperHeight(FromUnits(HeightE));
    Page->SetPaperSize(SelectedPaper());
    Page->SetLeftMargin(FromUnits(MarginLeftE));
    Page->SetTopMargin(FromUnits(MarginTopE));
    Page->SetRightMargin(FromUnits(MarginRightE));
    Page->SetBottomMargin(FromUnits(MarginBottomE));
    // Comes last so that the page recalculates from the complete set of new values.
    Page->UpdateDimensions();
}

void TrpPageSettingsForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1) Resources().Help(this);
}
