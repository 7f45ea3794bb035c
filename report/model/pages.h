// Report pages: paper size in millimetres (from the paper table or custom),
// orientation turning the sides and margins, columns, bins, duplex, a
// background view and the bands on the page. Sizes and counts are bounded far
// above real paper so that a template cannot ask for absurd pages.
#pragma once

#include <memory>

#include "framework/rtl/string_lists.h"
#include "report/model/bands.h"
#include "report/output/printers.h"

class TPicture;
class TrpPictureView;

QV_ENUM(TrpDuplexMode, dmNone, dmVertical, dmHorizontal, dmSimplex)

// Pixels per millimetre at 96 per inch.
constexpr Extended kPixelsPerMm = 3.77953L;
// Paper sides and margins beyond this (10 m) are refused.
constexpr Extended kMaxPaperMm = 10000;

class TrpPage : public TrpComponent {
    QV_CLASS(TrpPage, TrpComponent)
public:
    bool IsPage() const override { return true; }

protected:
    explicit TrpPage(TComponent* AOwner) : TrpComponent(AOwner) {}
};

class TrpReportPage : public TrpPage {
    QV_CLASS(TrpReportPage, TrpPage)
public:
    explicit TrpReportPage(TComponent* AOwner);
    ~TrpReportPage() override;

    TColor Color() const;
    void SetColor(TColor Value);
    TrpFrame* Frame() const;
    void SetFrame(TrpFrame* Value);
    TPicture* BackPicture() const;
    void SetBackPicture(TPicture* Value);
    TrpPictureView* BackgroundView() const { return background_.get(); }

    Integer Bin = kDefaultBin, BinOtherPages = kDefaultBin;
    Extended BottomMargin() const { return bottomMargin_; }
    void SetBottomMargin(Extended Value) { bottomMargin_ = Checked(Value, L"BottomMargin"); }
    Extended LeftMargin() const { return leftMargin_; }
    void SetLeftMargin(Extended Value) { leftMargin_ = Checked(Value, L"LeftMargin"); }
    Extended RightMargin() const { return rightMargin_; }
    void SetRightMargin(Extended Value) { rightMargin_ = Checked(Value, L"RightMargin"); }
    Extended TopMargin() const { return topMargin_; }
    void SetTopMargin(Extended Value) { topMargin_ = Checked(Value, L"TopMargin"); }
    Integer Columns() const { return columns_; }
    // 0 to kMaxColumns (others raise ERangeError); spreads the column positions anew.
    void SetColumns(Integer Value);
    Extended ColumnWidth = 0;
    TStrings* ColumnPositions() const { return columnPositions_.get(); }
    void SetColumnPositions(TStrings* Value) { columnPositions_->Assign(Value); }
    TrpDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TrpDataSet* Value);
    String DataSetName() const;
    void SetDataSetName(const String& Value);
    TrpDuplexMode Duplex = dmNone;
    TStrings* HGuides() const { return hGuides_.get(); }
    void SetHGuides(TStrings* Value) { hGuides_->Assign(Value); }
    TStrings* VGuides() const { return vGuides_.get(); }
    void SetVGuides(TStrings* Value) { vGuides_->Assign(Value); }
    bool LargeDesignHeight = false;
    bool MirrorMargins = false;
    TPrinterOrientation Orientation() const { return orientation_; }
    // Turning swaps the paper's sides and turns the margins.
    virtual void SetOrientation(TPrinterOrientation Value);
    String OutlineText;
    bool PrintIfEmpty = true, PrintOnPreviousPage = false;
    TrpSubreport* Subreport = nullptr;
    bool TitleBeforeHeader = true;
    TrpNotifyEvent OnAfterPrint, OnBeforePrint, OnManualBuild;
    Extended PaperHeight() const { return paperHeight_; }
    Extended PaperWidth() const { return paperWidth_; }
    Integer PaperSize() const { return paperSize_; }
    // A side makes the paper custom (256); above 0 and up to kMaxPaperMm, else ERangeError.
    virtual void SetPaperHeight(Extended Value);
    virtual void SetPaperWidth(Extended Value);
    // A table code takes its sides (turned for landscape); 256 and above nothing else.
    virtual void SetPaperSize(Integer Value);
    // Margins 10, paper and orientation of the current printer.
    virtual void SetDefaults();

    void UpdateDimensions();
    void ArrangeChildren() override;
    void PaintBackground(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY);
    TrpBand* FindBand(TClass BandClass) const;
    bool IsSubreportPage() const { return Subreport != nullptr; }
    // The engine's band tree: top-level data bands with records, top to bottom (left to right).
    TList* MasterBands() const { return masterBands_.get(); }
    TList* VerticalMasterBands() const { return verticalMasterBands_.get(); }
    String DescriptionText() const override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Both sides in mm without touching the paper size; the size follows.
    void SetPaperSides(Extended Width, Extended Height);

private:
    static Extended Checked(Extended Value, const wchar_t* Name);

    std::unique_ptr<TrpPictureView> background_;
    std::unique_ptr<TList> masterBands_;
    std::unique_ptr<TList> verticalMasterBands_;
    Extended bottomMargin_ = 0, leftMargin_ = 0, rightMargin_ = 0, topMargin_ = 0;
    Integer columns_ = 0;
    std::unique_ptr<TStringList> columnPositions_;
    TrpDataSet* dataSet_ = nullptr;
    String dataSetName_;
    std::unique_ptr<TStringList> hGuides_;
    std::unique_ptr<TStringList> vGuides_;
    TPrinterOrientation orientation_ = poPortrait;
    Extended paperHeight_ = 0, paperWidth_ = 0;
    Integer paperSize_ = 0;
};
