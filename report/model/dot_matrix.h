// Objects of reports for character printers: a text, a line, a raw printer
// command and a page, all laid out on a grid of character cells 9.6 pixels wide
// (a tenth of an inch) and 17 pixels high, in Courier New 12 with the styles
// the printer is told of. Snapped positions and sizes stay within what a report
// file may hold, so that a file written reads back the same.
#pragma once

#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/picture_views.h"

constexpr Extended kCharCellX = 9.6L;
constexpr Extended kCharCellY = 17;
// A new page's A4 paper taken to whole cells and lines (83 x 66), in mm.
constexpr Extended kDMPDefaultPaperWidth = 83 * kCharCellX / kPixelsPerMm;
constexpr Extended kDMPDefaultPaperHeight = 66 * kCharCellY / kPixelsPerMm;

QV_ENUM(TrpDMPFontStyle, fsxBold, fsxItalic, fsxUnderline, fsxSuperScript, fsxSubScript, fsxCondensed, fsxWide,
        fsx12cpi, fsx15cpi)
QV_SET(TrpDMPFontStyles, TrpDMPFontStyle)

class TrpDMPMemoView : public TrpCustomMemoView {
    QV_CLASS(TrpDMPMemoView, TrpCustomMemoView)
public:
    explicit TrpDMPMemoView(TComponent* AOwner);

    TrpDMPFontStyles FontStyle() const { return fontStyle_; }
    // Clears ParentFont.
    void SetFontStyle(TrpDMPFontStyles Value);
    // Set, it takes the style of the dot-matrix page the object is on.
    void SetParentFont(bool Value) override;
    // Right-aligned texts keep the cell they start in; others go to the nearest.
    void SetLeft(Extended Value) override;
    void SetTop(Extended Value) override;
    void SetWidth(Extended Value) override;
    void SetHeight(Extended Value) override;
    // The frame lies half a cell outside the text.
    void PaintFrame() override;
    Extended CalcHeight() override;
    Extended CalcWidth() override;
    AnsiString DiffText(TrpComponent* Reference) override;
    String DescriptionText() const override;
    bool IsFontStyleStored() const { return !ParentFont(); }

private:
    TrpDMPFontStyles fontStyle_;
};

class TrpDMPLineView : public TrpCustomLineView {
    QV_CLASS(TrpDMPLineView, TrpCustomLineView)
public:
    // Starts in the middle of the first cell, as any position it is given.
    explicit TrpDMPLineView(TComponent* AOwner);

    TrpDMPFontStyles FontStyle() const { return fontStyle_; }
    void SetFontStyle(TrpDMPFontStyles Value);
    void SetParentFont(bool Value) override;
    // Lines run through the middle of cells.
    void SetLeft(Extended Value) override;
    void SetTop(Extended Value) override;
    void SetWidth(Extended Value) override;
    AnsiString DiffText(TrpComponent* Reference) override;
    String DescriptionText() const override;
    bool IsFontStyleStored() const { return !ParentFont(); }

private:
    TrpDMPFontStyles fontStyle_;
};

// Text sent to the printer as it is.
class TrpDMPCommand : public TrpView {
    QV_CLASS(TrpDMPCommand, TrpView)
public:
    explicit TrpDMPCommand(TComponent* AOwner) : TrpView(AOwner) {}

    String Command;
    void SetLeft(Extended Value) override;
    void SetTop(Extended Value) override;
    AnsiString DiffText(TrpComponent* Reference) override;
    String DescriptionText() const override;
};

class TrpDMPPage : public TrpReportPage {
    QV_CLASS(TrpDMPPage, TrpReportPage)
public:
    explicit TrpDMPPage(TComponent* AOwner);

    bool IsDotMatrixPage() const override { return true; }
    TrpDMPFontStyles FontStyle() const { return fontStyle_; }
    // The objects that follow their parent's font take the style again.
    void SetFontStyle(TrpDMPFontStyles Value);
    // Margins of one cell and one line; the printer's paper cut to whole cells and lines.
    void SetDefaults() override;
    // The sides round to whole cells (width) and lines (height), at least one.
    void SetPaperWidth(Extended Value) override;
    void SetPaperHeight(Extended Value) override;
    void SetPaperSize(Integer Value) override;
    // Turned, the sides swap between cells and lines and are rounded again.
    void SetOrientation(TPrinterOrientation Value) override;

private:
    void RoundPaperToCells();

    TrpDMPFontStyles fontStyle_;
};

// The dot-matrix page an object lies on, or nil.
TrpDMPPage* DotMatrixPageOf(TrpComponent* Object);
