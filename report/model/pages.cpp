/*
 * Holds a report page's paper, margins and columns in millimetres and derives the page's size in
 * whole pixels from them. The setters for paper sides, paper size and orientation end in
 * UpdateDimensions, so the pixel size follows the paper. Colour, frame and back picture live in a
 * private picture view, which PaintBackground fits to the area inside the margins. ArrangeChildren
 * borrows the page's pixel size for that same area while it lays out the bands. The data set is
 * held both as a pointer and as a name, so that a name with no data set yet is not lost.
 */
#include "report/model/pages.h"

#include <cmath>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/float_format.h"
#include "framework/vcl/picture.h"
#include "report/model/picture_views.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/support/report_resources.h"

QV_DEFINE_CLASS(TrpPage) {
    c.Publish(L"Font");
    c.Publish(L"Visible");
}

QV_DEFINE_CLASS(TrpReportPage) {
    using T = TrpReportPage;
    // Set in this order when read: the turn, the sides (making the paper custom),
    // the size (always stored, so that a table size takes its sides again), the
    // margins, the columns and then their stored positions.
    c.Property(L"Orientation", &T::Orientation, &T::SetOrientation).Default(poPortrait);
    // Either side sets the size code to 256, so PaperSize has to come after both. A table code
    // then replaces the sides, while a stored 256 leaves them as read. The margins come after the
    // orientation because turning the page would move them to other sides.
    c.Property(L"PaperWidth", &T::PaperWidth, &T::SetPaperWidth).Default(210.0L);
    c.Property(L"PaperHeight", &T::PaperHeight, &T::SetPaperHeight).Default(297.0L);
    c.Property(L"PaperSize", &T::PaperSize, &T::SetPaperSize);
    c.Property(L"LeftMargin", &T::LeftMargin, &T::SetLeftMargin);
    c.Property(L"RightMargin", &T::RightMargin, &T::SetRightMargin);
    c.Property(L"TopMargin", &T::TopMargin, &T::SetTopMargin);
    c.Property(L"BottomMargin", &T::BottomMargin, &T::SetBottomMargin);
    // The even spread needs the paper width and the side margins, so they are read before it.
    // ColumnWidth and ColumnPositions come after it because SetColumns overwrites both.
    c.Property(L"Columns", &T::Columns, &T::SetColumns).Default(0);
    c.Property(L"ColumnWidth", &T::ColumnWidth, &T::ColumnWidth);
    c.Property(L"ColumnPositions", &T::ColumnPositions, &T::SetColumnPositions);
    c.Property(L"BackPicture", &T::BackPicture, &T::SetBackPicture);
    c.Property(L"Bin", &T::Bin, &T::Bin).Default(kDefaultBin);
    c.Property(L"BinOtherPages", &T::BinOtherPages, &T::BinOtherPages).Default(kDefaultBin);
    c.Property(L"Color", &T::Color, &T::SetColor).Default(clNone);
    c.Property(L"DataSet", &T::DataSet, &T::SetDataSet);
    c.Property(L"DataSetName", &T::DataSetName, &T::SetDataSetName);
    c.Property(L"Duplex", &T::Duplex, &T::Duplex).Default(dmNone);
    c.Property(L"Frame", &T::Frame, &T::SetFrame);
    c.Property(L"HGuides", &T::HGuides, &T::SetHGuides);
    c.Property(L"VGuides", &T::VGuides, &T::SetVGuides);
    c.Property(L"LargeDesignHeight", &T::LargeDesignHeight, &T::LargeDesignHeight).Default(false);
    c.Property(L"MirrorMargins", &T::MirrorMargins, &T::MirrorMargins).Default(false);
    c.Property(L"OutlineText", &T::OutlineText, &T::OutlineText);
    c.Property(L"PrintIfEmpty", &T::PrintIfEmpty, &T::PrintIfEmpty).Default(true);
    c.Property(L"PrintOnPreviousPage", &T::PrintOnPreviousPage, &T::PrintOnPreviousPage).Default(false);
    c.Property(L"TitleBeforeHeader", &T::TitleBeforeHeader, &T::TitleBeforeHeader).Default(true);
    c.Property(L"OnAfterPrint", &T::OnAfterPrint, &T::OnAfterPrint);
    c.Property(L"OnBeforePrint", &T::OnBeforePrint, &T::OnBeforePrint);
    c.Property(L"OnManualBuild", &T::OnManualBuild, &T::OnManualBuild);
}

namespace {

// Whole pixels: 210 mm gives 793.70 and so 794, 297 mm gives 1122.52 and so 1123.
Extended ToPixels(Extended Mm) { return static_cast<Extended>(Round(Mm * kPixelsPerMm)); }

}  // namespace

TrpReportPage::TrpReportPage(TComponent* AOwner)
    : TrpPage(AOwner),
      background_(std::make_unique<TrpPictureView>(nullptr)),
      masterBands_(std::make_unique<TList>()),
      verticalMasterBands_(std::make_unique<TList>()),
      columnPositions_(std::make_unique<TStringList>()),
      hGuides_(std::make_unique<TStringList>()),
      vGuides_(std::make_unique<TStringList>()) {
    // A picture view starts white and keeps its picture's proportions. A page's background starts
    // without colour and lets the picture fill the whole area.
    background_->SetColor(clNone);
    background_->SetKeepAspectRatio(false);
    SetBaseName(L"Page");
    SetPaperSize(9);
}

TrpReportPage::~TrpReportPage() {
    // The subreport would otherwise keep a pointer to the destroyed page.
    if (Subreport) Subreport->SetReportPage(nullptr);
}

// Refuses NaN, infinities and magnitudes above the limit; the limit itself and negative values
// pass. It throws before the caller's assignment, so the field being set keeps its old value.
Extended TrpReportPage::Checked(Extended Value, const wchar_t* Name) {
    if (!std::isfinite(static_cast<double>(Value)) || std::fabs(static_cast<double>(Value)) > kMaxPaperMm)
        throw ERangeError(String(Name) + L" " + FloatToStr(Value) + L" mm is beyond " + FloatToStr(kMaxPaperMm) +
                          L" mm");
    return Value;
}

TColor TrpReportPage::Color() const { return background_->Color(); }
void TrpReportPage::SetColor(TColor Value) { background_->SetColor(Value); }
TrpFrame* TrpReportPage::Frame() const { return background_->Frame(); }
void TrpReportPage::SetFrame(TrpFrame* Value) { background_->SetFrame(Value); }
TPicture* TrpReportPage::BackPicture() const { return background_->Picture(); }
void TrpReportPage::SetBackPicture(TPicture* Value) { background_->SetPicture(Value); }

void TrpReportPage::UpdateDimensions() {
    SetWidth(ToPixels(paperWidth_));
    SetHeight(ToPixels(paperHeight_));
}

void TrpReportPage::SetPaperSides(Extended Width, Extended Height) {
    paperWidth_ = Checked(Width, L"PaperWidth");
    paperHeight_ = Checked(Height, L"PaperHeight");
    UpdateDimensions();
}

void TrpReportPage::SetPaperWidth(Extended Value) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(Value > 0)) throw ERangeError(L"PaperWidth must be above 0 mm");
    paperWidth_ = Checked(Value, L"PaperWidth");
    paperSize_ = 256;
    UpdateDimensions();
}

void TrpReportPage::SetPaperHeight(Extended Value) {
    if (!(Value > 0)) throw ERangeError(L"PaperHeight must be above 0 mm");
    paperHeight_ = Checked(Value, L"PaperHeight");
    paperSize_ = 256;
    UpdateDimensions();
}

// The code is stored even when the table does not know it; the sides then stay as they were. Table
// sides are swapped for landscape, so the orientation must be set before the size.
void TrpReportPage::SetPaperSize(Integer Value) {
    paperSize_ = Value;
    if (Value >= 256) return;
    Extended w, h;
    if (LookUpPaperSize(Value, w, h)) {
        if (orientation_ == poLandscape) std::swap(w, h);
        paperWidth_ = w;
        paperHeight_ = h;
    }
    UpdateDimensions();
}

// Margins turn with the sheet: left 10, right 20, top 30, bottom 40 become left 30, right 40, top
// 20, bottom 10 in landscape, and turning back restores them. Setting the present orientation
// again moves nothing. The size code stays, but the columns are not spread anew.
void TrpReportPage::SetOrientation(TPrinterOrientation Value) {
    if (Value != orientation_) {
        std::swap(paperWidth_, paperHeight_);
        const Extended l = leftMargin_, r = rightMargin_, t = topMargin_, b = bottomMargin_;
        if (Value == poLandscape) {
            leftMargin_ = t, rightMargin_ = b, topMargin_ = r, bottomMargin_ = l;
        } else {
            leftMargin_ = b, rightMargin_ = t, topMargin_ = l, bottomMargin_ = r;
        }
        UpdateDimensions();
    }
    orientation_ = Value;
}

void TrpReportPage::SetColumns(Integer Value) {
    if (Value < 0 || Value > kMaxColumns)
        throw ERangeError(L"Columns " + std::to_wstring(Value) + L" is not between 0 and " +
                          std::to_wstring(kMaxColumns));
    columns_ = Value;
    columnPositions_->Clear();
    // With no columns the positions stay empty and ColumnWidth keeps its last value.
    if (columns_ <= 0) return;
    // A 210 mm page with side margins of 10 and two columns gets a width of 95 and the positions 0
    // and 95.
    ColumnWidth = (paperWidth_ - leftMargin_ - rightMargin_) / columns_;
    for (Integer i = 0; i < columns_; ++i) columnPositions_->Add(FloatToStr(i * ColumnWidth));
}

void TrpReportPage::SetDefaults() {
    leftMargin_ = rightMargin_ = topMargin_ = bottomMargin_ = 10;
    TrpCustomPrinter* printer = PrinterList().Printer();
    if (printer) {
        // Fields are written directly because the setters would turn the margins, swap the sides
        // or make the size custom. Without a printer only the margins change.
        orientation_ = printer->DefOrientation();
        paperSize_ = printer->DefPaper();
        paperWidth_ = printer->DefPaperWidth();
        paperHeight_ = printer->DefPaperHeight();
    }
    UpdateDimensions();
}

void TrpReportPage::ArrangeChildren() {
    const Extended printableWidth = (paperWidth_ - leftMargin_ - rightMargin_) * kPixelsPerMm;
    const Extended printableHeight = (paperHeight_ - topMargin_ - bottomMargin_) * kPixelsPerMm;
    // For the time of the layout the page is as large as its printable area, so a 210 mm page with
    // side margins of 10 is 190 mm or about 718.1 pixels wide. Bands stretch from their own left
    // or top to the edge of that area.
    SetWidth(printableWidth);
    SetHeight(printableHeight);
    inherited::ArrangeChildren();
    for (TrpComponent* child : Objects()) {
        auto* band = dynamic_cast<TrpBand*>(child);
        if (!band) continue;
        if (band->Vertical)
            band->SetHeight(printableHeight - band->Top());
        else
            band->SetWidth(Width() - band->Left());
        // Runs after the band has its new width or height, so that its children are laid out in
        // the final size.
        band->ArrangeChildren();
    }
    // Gives the page its full paper size back; without this it would stay as small as the
    // printable area.
    UpdateDimensions();
}

void TrpReportPage::PaintBackground(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                                    Extended OffsetY) {
    background_->SetWidth((paperWidth_ - leftMargin_ - rightMargin_) * kPixelsPerMm);
    background_->SetHeight((paperHeight_ - topMargin_ - bottomMargin_) * kPixelsPerMm);
    background_->Paint(Canvas, ScaleX, ScaleY, OffsetX + leftMargin_ * kPixelsPerMm * ScaleX,
                       OffsetY + topMargin_ * kPixelsPerMm * ScaleY);
}

// Returns the first match in object order, and descendants of the class match too. BandClass must
// be a band class, because the result is cast without a check.
TrpBand* TrpReportPage::FindBand(TClass BandClass) const {
    for (TrpComponent* child : Objects())
        if (child->InheritsFrom(BandClass)) return static_cast<TrpBand*>(child);
    return nullptr;
}

void TrpReportPage::SetDataSet(TrpDataSet* Value) {
    if (dataSet_ == Value) return;
    if (dataSet_) dataSet_->RemoveFreeNotification(this);
    dataSet_ = Value;
    // The notification lets the page drop its pointer when the data set is destroyed; the old data
    // set's request is withdrawn first.
    if (dataSet_) dataSet_->FreeNotification(this);
    dataSetName_ = dataSet_ ? dataSet_->UserName() : String();
}

// While a data set is bound its present name counts, so a rename shows at once.
String TrpReportPage::DataSetName() const { return dataSet_ ? dataSet_->UserName() : dataSetName_; }

void TrpReportPage::SetDataSetName(const String& Value) {
    dataSetName_ = Value;
    TrpDataSet* found = FindDataSetByName(dataSet_, Value, Report());
    if (found != dataSet_) {
        SetDataSet(found);
        // SetDataSet has just replaced the name, with an empty one if nothing was found. Storing
        // it again keeps an unresolved name.
        dataSetName_ = Value;
    }
}

void TrpReportPage::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Only the pointer is cleared; the name stored when the data set was bound remains and is what
    // DataSetName now returns.
    if (AComponent == dataSet_) dataSet_ = nullptr;
    if (AComponent == Subreport) Subreport = nullptr;
}

String TrpReportPage::DescriptionText() const { return Resources().Get(L"obRepPage"); }
