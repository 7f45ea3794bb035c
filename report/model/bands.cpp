/*
 * Registers the properties of the band kinds and implements the setters behind them. TrpBand
 * declares the shared properties, and a concrete kind publishes the common ones plus the names it
 * hands to PublishBand. Child bands, data sets and subreport pages are referred to without being
 * owned: a setter asks its target for a free notification, and Notification drops the pointer when
 * the target is destroyed. Positions go through virtual setters that round them to whole cells on
 * a dot-matrix page, and a data band's column changes take the same path.
 */
#include "report/model/bands.h"

#include <cmath>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/lists.h"
#include "framework/vcl/canvas.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/support/report_resources.h"

namespace {

// The common published properties of bands and each kind's own.
template <class T>
void PublishBand(TClassBuilder<T>& c, std::initializer_list<const wchar_t*> Own) {
    // The names are plain strings, so the compiler does not catch a misspelt or renamed property.
    // A name changed in a Declare call has to be changed here and in the kinds' own lists as well.
    for (const wchar_t* name : {L"Font", L"Height", L"Left", L"ParentFont", L"Restrictions", L"Top", L"Vertical",
                                L"Visible", L"Width", L"OnAfterCalcHeight", L"OnAfterPrint", L"OnBeforePrint"})
        c.Publish(name);
    for (const wchar_t* name : Own) c.Publish(name);
}

}  // namespace

// Declaring a property here does not offer it in every kind. A page footer, for example, has the
// members AllowSplit, Child and Stretched through TrpBand, yet its empty PublishBand list leaves
// them unpublished.
QV_DEFINE_CLASS(TrpBand) {
    using T = TrpBand;
    c.Declare(L"AllowSplit", &T::AllowSplit, &T::AllowSplit).Default(false);
    c.Declare(L"Child", &T::Child, &T::SetChild);
    c.Declare(L"KeepChild", &T::KeepChild, &T::KeepChild).Default(false);
    c.Declare(L"OnAfterCalcHeight", &T::OnAfterCalcHeight, &T::OnAfterCalcHeight);
    c.Declare(L"OutlineText", &T::OutlineText, &T::OutlineText);
    c.Declare(L"StartNewPage", &T::StartNewPage, &T::StartNewPage).Default(false);
    c.Declare(L"Stretched", &T::Stretched, &T::Stretched).Default(false);
    c.Declare(L"PrintChildIfInvisible", &T::PrintChildIfInvisible, &T::PrintChildIfInvisible).Default(false);
    c.Declare(L"Vertical", &T::Vertical, &T::Vertical).Default(false);
}

QV_DEFINE_CLASS(TrpReportTitle) {
    PublishBand(c, {L"AllowSplit", L"Child", L"KeepChild", L"PrintChildIfInvisible", L"StartNewPage", L"Stretched"});
}
QV_DEFINE_CLASS(TrpReportSummary) {
    PublishBand(c, {L"AllowSplit", L"Child", L"KeepChild", L"PrintChildIfInvisible", L"StartNewPage", L"Stretched"});
}
QV_DEFINE_CLASS(TrpPageHeader) {
    PublishBand(c, {L"Child", L"PrintChildIfInvisible", L"Stretched"});
    c.Property(L"PrintOnFirstPage", &TrpPageHeader::PrintOnFirstPage, &TrpPageHeader::PrintOnFirstPage).Default(true);
}
QV_DEFINE_CLASS(TrpPageFooter) {
    PublishBand(c, {});
    c.Property(L"PrintOnFirstPage", &TrpPageFooter::PrintOnFirstPage, &TrpPageFooter::PrintOnFirstPage).Default(true);
    c.Property(L"PrintOnLastPage", &TrpPageFooter::PrintOnLastPage, &TrpPageFooter::PrintOnLastPage).Default(true);
}
QV_DEFINE_CLASS(TrpHeader) {
    // Declared in this class because TrpBand has no such member, and ahead of PublishBand, whose
    // list refers to the property by this name.
    c.Declare(L"ReprintOnNewPage", &TrpHeader::ReprintOnNewPage, &TrpHeader::ReprintOnNewPage).Default(false);
    PublishBand(c, {L"AllowSplit", L"Child", L"KeepChild", L"PrintChildIfInvisible", L"ReprintOnNewPage",
                    L"StartNewPage", L"Stretched"});
}
QV_DEFINE_CLASS(TrpFooter) {
    PublishBand(c, {L"AllowSplit", L"Child", L"KeepChild", L"PrintChildIfInvisible", L"Stretched"});
}
QV_DEFINE_CLASS(TrpGroupHeader) {
    using T = TrpGroupHeader;
    PublishBand(c, {L"AllowSplit", L"Child", L"KeepChild", L"OutlineText", L"PrintChildIfInvisible", L"StartNewPage",
                    L"Stretched"});
    c.Property(L"Condition", &T::Condition, &T::Condition);
    c.Property(L"KeepTogether", &T::KeepTogether, &T::KeepTogether).Default(false);
    c.Property(L"ReprintOnNewPage", &T::ReprintOnNewPage, &T::ReprintOnNewPage).Default(false);
}
QV_DEFINE_CLASS(TrpGroupFooter) {
    PublishBand(c, {L"AllowSplit", L"Child", L"KeepChild", L"PrintChildIfInvisible", L"Stretched"});
}
QV_DEFINE_CLASS(TrpChild) {
    PublishBand(c, {L"AllowSplit", L"Child", L"KeepChild", L"PrintChildIfInvisible", L"StartNewPage", L"Stretched"});
}
QV_DEFINE_CLASS(TrpColumnHeader) { PublishBand(c, {L"Stretched"}); }
QV_DEFINE_CLASS(TrpColumnFooter) { PublishBand(c, {}); }
QV_DEFINE_CLASS(TrpOverlay) {
    PublishBand(c, {});
    c.Property(L"PrintOnTop", &TrpOverlay::PrintOnTop, &TrpOverlay::PrintOnTop).Default(false);
}
QV_DEFINE_CLASS(TrpNullBand) { PublishBand(c, {}); }

QV_DEFINE_CLASS(TrpDataBand) {
    using T = TrpDataBand;
    PublishBand(c, {L"AllowSplit", L"Child", L"KeepChild", L"OutlineText", L"PrintChildIfInvisible", L"StartNewPage",
                    L"Stretched"});
    // These are declared first and then published by name in the loop below, so a new data band
    // property needs an entry in both places.
    c.Declare(L"ColumnGap", &T::ColumnGap, &T::ColumnGap).Default(0.0L);
    c.Declare(L"ColumnWidth", &T::ColumnWidth, &T::ColumnWidth).Default(0.0L);
    c.Declare(L"Columns", &T::Columns, &T::SetColumns).Default(0);
    c.Declare(L"DataSet", &T::DataSet, &T::SetDataSet);
    c.Declare(L"DataSetName", &T::DataSetName, &T::SetDataSetName);
    c.Declare(L"FooterAfterEach", &T::FooterAfterEach, &T::FooterAfterEach).Default(false);
    c.Declare(L"KeepFooter", &T::KeepFooter, &T::KeepFooter).Default(false);
    c.Declare(L"KeepHeader", &T::KeepHeader, &T::KeepHeader).Default(false);
    c.Declare(L"KeepTogether", &T::KeepTogether, &T::KeepTogether).Default(false);
    c.Declare(L"PrintIfDetailEmpty", &T::PrintIfDetailEmpty, &T::PrintIfDetailEmpty).Default(false);
    c.Declare(L"RowCount", &T::RowCount, &T::SetRowCount).Default(0);
    c.Declare(L"OnMasterDetail", &T::OnMasterDetail, &T::OnMasterDetail);
    for (const wchar_t* name :
         {L"ColumnGap", L"ColumnWidth", L"Columns", L"DataSet", L"DataSetName", L"FooterAfterEach", L"KeepFooter",
          L"KeepHeader", L"KeepTogether", L"PrintIfDetailEmpty", L"RowCount", L"OnMasterDetail"})
        c.Publish(name);
}
// The six data kinds add no properties to those of TrpDataBand. What separates them is their
// class, which BandNumber turns into the numbers 6 to 11.
QV_DEFINE_CLASS(TrpMasterData) {}
QV_DEFINE_CLASS(TrpDetailData) {}
QV_DEFINE_CLASS(TrpSubdetailData) {}
QV_DEFINE_CLASS(TrpDataBand4) {}
QV_DEFINE_CLASS(TrpDataBand5) {}
QV_DEFINE_CLASS(TrpDataBand6) {}

QV_DEFINE_CLASS(TrpSubreport) {
    using T = TrpSubreport;
    for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height", L"Font", L"Restrictions", L"Visible"})
        c.Publish(name);
    c.Publish(L"ParentFont").Default(false);
    c.Property(L"Page", &T::ReportPage, &T::SetReportPage);
    c.Property(L"PrintOnParent", &T::PrintOnParent, &T::PrintOnParent).Default(false);
}

// ---- bands -------------------------------------------------------------------------------------

TrpBand::TrpBand(TComponent* AOwner) : TrpReportComponent(AOwner), subBands_(std::make_unique<TList>()) {}

// Defined here and not in the header, where TList is only forward declared: destroying the
// unique_ptr needs the complete type.
TrpBand::~TrpBand() = default;

// The band does not own its child. The old child's notification is withdrawn before the pointer
// moves, so that a later destruction of that child no longer concerns this band.
void TrpBand::SetChild(TrpChild* Value) {
    if (child_ == Value) return;
    if (child_) child_->RemoveFreeNotification(this);
    child_ = Value;
    if (child_) child_->FreeNotification(this);
}

void TrpBand::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Without this the band would keep a dangling pointer after its child band is destroyed.
    if (Operation == opRemove && AComponent == child_) child_ = nullptr;
}

// A kind's number is its position in this table, so reordering or inserting entries renumbers the
// kinds after it. TrpReportTitle is 0, TrpMasterData 6, TrpGroupHeader 12 and TrpOverlay 17. A
// class that is not listed, such as TrpNullBand, also gives 0 and cannot be told from a report
// title by number alone.
Integer TrpBand::BandNumber() const {
    static const TClass kinds[] = {
        TrpReportTitle::StaticClass(),  TrpReportSummary::StaticClass(), TrpPageHeader::StaticClass(),
        TrpPageFooter::StaticClass(),   TrpHeader::StaticClass(),        TrpFooter::StaticClass(),
        TrpMasterData::StaticClass(),   TrpDetailData::StaticClass(),    TrpSubdetailData::StaticClass(),
        TrpDataBand4::StaticClass(),    TrpDataBand5::StaticClass(),     TrpDataBand6::StaticClass(),
        TrpGroupHeader::StaticClass(),  TrpGroupFooter::StaticClass(),   TrpChild::StaticClass(),
        TrpColumnHeader::StaticClass(), TrpColumnFooter::StaticClass(),  TrpOverlay::StaticClass()};
    Integer number = 0;
    // The loop does not stop at a match, so a later match would win. The listed classes do not
    // derive from one another, so at most one entry matches; adding a base class of a listed one
    // would make the order matter.
    for (Integer i = 0; i < static_cast<Integer>(std::size(kinds)); ++i)
        if (InheritsFrom(kinds[i])) number = i;
    return number;
}

// Climbs the parents to the nearest page, since a band need not sit directly on it. A band without
// a parent, or with no page above it, counts as not dot-matrix and keeps its values unrounded.
bool TrpBand::OnDotMatrixPage() {
    TrpComponent* page = Parent() ? Parent() : nullptr;
    while (page && !page->IsPage()) page = page->Parent();
    return page && page->IsDotMatrixPage();
}

// Rounds to the nearest multiple of 9.6 on a dot-matrix page: 50 / 9.6 is about 5.2, which rounds
// to 5 and gives 48.
void TrpBand::SetLeft(Extended Value) {
    if (OnDotMatrixPage()) Value = static_cast<Extended>(Round(Value / 9.6L)) * 9.6L;
    inherited::SetLeft(Value);
}

// Vertical positions use steps of 17: 40 / 17 is about 2.35, which rounds to 2 and gives 34.
void TrpBand::SetTop(Extended Value) {
    if (OnDotMatrixPage()) Value = static_cast<Extended>(Round(Value / 17)) * 17;
    inherited::SetTop(Value);
}

// Uses the same step as SetTop, so that top and bottom edges both fall on rows. A height under
// half a step becomes 0: 8 / 17 is about 0.47 and rounds to 0.
void TrpBand::SetHeight(Extended Value) {
    if (OnDotMatrixPage()) Value = static_cast<Extended>(Round(Value / 17)) * 17;
    inherited::SetHeight(Value);
}

String TrpBand::DescriptionText() const { return Resources().Get(L"obBand"); }

// ---- data bands --------------------------------------------------------------------------------

TrpDataBand::TrpDataBand(TComponent* AOwner) : TrpBand(AOwner), rowDataSet_(std::make_unique<TrpUserDataSet>(nullptr)) {
    // The band's own row data set ends by count, which is what makes the number passed on by
    // SetRowCount take effect.
    rowDataSet_->SetRangeEnd(reCount);
}

TrpDataBand::~TrpDataBand() = default;

// The range is checked before the assignment, so a refused value leaves the former column count in
// place.
void TrpDataBand::SetColumns(Integer Value) {
    if (Value < 0 || Value > kMaxColumns)
        throw ERangeError(L"Columns " + std::to_wstring(Value) + L" is not between 0 and " +
                          std::to_wstring(kMaxColumns));
    columns_ = Value;
}

// Moves the band sideways to a column counted from 1. With three columns, a width of 100 and a gap
// of 10, column 3 lies at 2 * 110 = 220, and a request for column 4 wraps to column 1 at 0. With
// Columns at 0, a request for 1 also ends at column 1.
void TrpDataBand::SetCurrentColumn(Integer Value) {
    if (Value > columns_) Value = 1;
    currentColumn_ = Value;
    // Column 1 begins a new row of columns, so the lowest position of the previous row must not
    // carry over.
    if (Value == 1) ColumnBottom = 0;
    SetLeft((Value - 1) * (ColumnWidth + ColumnGap));
}

void TrpDataBand::SetRowCount(Integer Value) {
    rowCount_ = Value;
    rowDataSet_->SetRangeEndCount(Value);
}

// Also takes over the data set's user name. Passing null clears the stored name too, which
// SetDataSetName has to make up for.
void TrpDataBand::SetDataSet(TrpDataSet* Value) {
    if (dataSet_ == Value) return;
    if (dataSet_) dataSet_->RemoveFreeNotification(this);
    dataSet_ = Value;
    if (dataSet_) dataSet_->FreeNotification(this);
    dataSetName_ = dataSet_ ? dataSet_->UserName() : String();
}

// While a data set is linked its current user name wins, so a rename shows at once. The stored
// text answers only when there is no link.
String TrpDataBand::DataSetName() const { return dataSet_ ? dataSet_->UserName() : dataSetName_; }

void TrpDataBand::SetDataSetName(const String& Value) {
    dataSetName_ = Value;
    // The search gets the present data set as well as the report, and may come back with the one
    // already linked; then only the stored name changes.
    TrpDataSet* found = FindDataSetByName(dataSet_, Value, Report());
    if (found != dataSet_) {
        SetDataSet(found);
        // SetDataSet has just overwritten the name, with an empty one if nothing was found.
        // Putting Value back keeps an unresolved name readable through DataSetName.
        dataSetName_ = Value;
    }
}

void TrpDataBand::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Only the pointer goes; dataSetName_ stays, so DataSetName still answers with the stored name
    // afterwards.
    if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

String TrpDataBand::DescriptionText() const { return Resources().Get(L"obDataBand"); }

// ---- subreport ---------------------------------------------------------------------------------

TrpSubreport::TrpSubreport(TComponent* AOwner) : TrpView(AOwner) {
    Frame()->Typ = {ftLeft, ftRight, ftTop, ftBottom};
    Font()->SetName(L"Tahoma");
    Font()->SetSize(8);
    SetColor(static_cast<TColor>(0xC0C0C0));
}

// Going through the setter clears the page's link back to this object and withdraws the
// notification; otherwise the page would point at a destroyed subreport.
TrpSubreport::~TrpSubreport() { SetReportPage(nullptr); }

void TrpSubreport::SetReportPage(TrpReportPage* Value) {
    if (page_ == Value) return;
    if (page_) {
        // The page holds a single link back, and a second subreport given the same page takes it
        // over. The test keeps the first one from erasing the second one's link when it lets go.
        if (page_->Subreport == this) page_->Subreport = nullptr;
        page_->RemoveFreeNotification(this);
    }
    page_ = Value;
    if (page_) {
        page_->Subreport = this;
        page_->FreeNotification(this);
    }
}

void TrpSubreport::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // The page is already being destroyed, so the pointer is dropped directly and SetReportPage,
    // which would write to the page, is not used.
    if (Operation == opRemove && AComponent == page_) page_ = nullptr;
}

void TrpSubreport::Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) {
    inherited::Paint(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    Canvas->Font()->Assign(Font());
    // A clear brush lets the name be drawn without a filled box behind it; the solid style is put
    // back afterwards for later drawing on the same canvas.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->TextOut(X + 2, Y + 2, Name());
    Canvas->Brush()->SetStyle(bsSolid);
}

String TrpSubreport::DescriptionText() const { return Resources().Get(L"obSubRep"); }
