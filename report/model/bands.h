// Bands: the strips of a report page the engine prints in order (titles,
// headers and footers of pages, columns and groups, data rows, summaries,
// children, overlays), each kind numbered; data bands with their columns and
// row count. TrpSubreport names another page printed inside the current one.
#pragma once

#include <memory>

#include "framework/rtl/variant.h"
#include "report/model/report_view.h"

class TrpChild;
class TrpGroupHeader;
class TrpReportPage;
class TrpUserDataSet;
class TList;

// Columns of a data band or page beyond this are refused.
constexpr Integer kMaxColumns = 1000;

class TrpBand : public TrpReportComponent {
    QV_CLASS(TrpBand, TrpReportComponent)
public:
    ~TrpBand() override;
    bool IsBand() const override { return true; }

    bool AllowSplit = false;
    TrpChild* Child() const { return child_; }
    void SetChild(TrpChild* Value);
    bool KeepChild = false;
    TrpNotifyEvent OnAfterCalcHeight;
    String OutlineText;
    bool StartNewPage = false, Stretched = false, PrintChildIfInvisible = false, Vertical = false;
    // Run-time state of the engine.
    bool Overflow = false;
    TList* SubBands() const { return subBands_.get(); }
    Integer LineNumber = 0, LineNumberThrough = 0;
    Integer BaseObjectCount = -1;
    bool HasCrossObjects = false;
    // A data band's header and footer; a group header's footer.
    TrpBand* Header = nullptr;
    TrpBand* Footer = nullptr;

    void Paint(TCanvas*, Extended, Extended, Extended, Extended) override {}
    // The kind number (0 for a band of no listed kind).
    Integer BandNumber() const;
    // Snapped to the character grid on a dot-matrix page.
    void SetLeft(Extended Value) override;
    void SetTop(Extended Value) override;
    void SetHeight(Extended Value) override;
    String DescriptionText() const override;

protected:
    explicit TrpBand(TComponent* AOwner);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    bool OnDotMatrixPage();

private:
    TrpChild* child_ = nullptr;
    std::unique_ptr<TList> subBands_;
};

#define QV_REPORT_BAND(Name, Base)                          \
    class Name : public Base {                              \
        QV_CLASS(Name, Base)                                \
    public:                                                 \
        explicit Name(TComponent* AOwner) : Base(AOwner) {} \
    };

QV_REPORT_BAND(TrpReportTitle, TrpBand)
QV_REPORT_BAND(TrpReportSummary, TrpBand)
QV_REPORT_BAND(TrpFooter, TrpBand)
QV_REPORT_BAND(TrpGroupFooter, TrpBand)
QV_REPORT_BAND(TrpChild, TrpBand)
QV_REPORT_BAND(TrpColumnHeader, TrpBand)
QV_REPORT_BAND(TrpColumnFooter, TrpBand)
QV_REPORT_BAND(TrpNullBand, TrpBand)

class TrpHeader : public TrpBand {
    QV_CLASS(TrpHeader, TrpBand)
public:
    explicit TrpHeader(TComponent* AOwner) : TrpBand(AOwner) {}
    bool ReprintOnNewPage = false;
};

class TrpPageHeader : public TrpBand {
    QV_CLASS(TrpPageHeader, TrpBand)
public:
    explicit TrpPageHeader(TComponent* AOwner) : TrpBand(AOwner) {}
    bool PrintOnFirstPage = true;
};

class TrpPageFooter : public TrpBand {
    QV_CLASS(TrpPageFooter, TrpBand)
public:
    explicit TrpPageFooter(TComponent* AOwner) : TrpBand(AOwner) {}
    bool PrintOnFirstPage = true, PrintOnLastPage = true;
};

class TrpGroupHeader : public TrpBand {
    QV_CLASS(TrpGroupHeader, TrpBand)
public:
    explicit TrpGroupHeader(TComponent* AOwner) : TrpBand(AOwner) {}
    String Condition;
    bool KeepTogether = false, ReprintOnNewPage = false;
    // The condition's value when the group last began.
    Variant LastValue;
};

class TrpOverlay : public TrpBand {
    QV_CLASS(TrpOverlay, TrpBand)
public:
    explicit TrpOverlay(TComponent* AOwner) : TrpBand(AOwner) {}
    bool PrintOnTop = false;
};

class TrpDataBand : public TrpBand {
    QV_CLASS(TrpDataBand, TrpBand)
public:
    ~TrpDataBand() override;

    Extended ColumnGap = 0, ColumnWidth = 0;
    Integer Columns() const { return columns_; }
    // 0 to kMaxColumns; others raise ERangeError.
    void SetColumns(Integer Value);
    Integer CurrentColumn() const { return currentColumn_; }
    // Past the last column back to the first; the first starts a new row.
    void SetCurrentColumn(Integer Value);
    TrpDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TrpDataSet* Value);
    String DataSetName() const;
    void SetDataSetName(const String& Value);
    bool FooterAfterEach = false, KeepFooter = false, KeepHeader = false, KeepTogether = false;
    bool PrintIfDetailEmpty = false;
    Integer RowCount() const { return rowCount_; }
    // The band's own row data set then ends after Value rows.
    void SetRowCount(Integer Value);
    TrpNotifyEvent OnMasterDetail;
    TrpUserDataSet* RowDataSet() const { return rowDataSet_.get(); }
    // The lowest position reached in the current row of columns.
    Extended ColumnBottom = 0;
    // The outermost group header; its SubBands hold the chain, outer to inner.
    TrpGroupHeader* GroupChain = nullptr;
    String DescriptionText() const override;

protected:
    explicit TrpDataBand(TComponent* AOwner);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    Integer columns_ = 0, currentColumn_ = 0, rowCount_ = 0;
    TrpDataSet* dataSet_ = nullptr;
    String dataSetName_;
    std::unique_ptr<TrpUserDataSet> rowDataSet_;
};

QV_REPORT_BAND(TrpMasterData, TrpDataBand)
QV_REPORT_BAND(TrpDetailData, TrpDataBand)
QV_REPORT_BAND(TrpSubdetailData, TrpDataBand)
QV_REPORT_BAND(TrpDataBand4, TrpDataBand)
QV_REPORT_BAND(TrpDataBand5, TrpDataBand)
QV_REPORT_BAND(TrpDataBand6, TrpDataBand)

#undef QV_REPORT_BAND

class TrpSubreport : public TrpView {
    QV_CLASS(TrpSubreport, TrpView)
public:
    explicit TrpSubreport(TComponent* AOwner);
    ~TrpSubreport() override;
    // The page it prints (the property "Page").
    TrpReportPage* ReportPage() const { return page_; }
    // The page learns that this subreport prints it.
    void SetReportPage(TrpReportPage* Value);
    bool PrintOnParent = false;
    void Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) override;
    String DescriptionText() const override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TrpReportPage* page_ = nullptr;
};
