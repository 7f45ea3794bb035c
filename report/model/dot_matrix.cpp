/*
 * Keeps the objects of a dot-matrix page on a grid of character cells, kCharCellX by kCharCellY
 * pixels. Position setters, and the size setters defined here, turn a value into a count of cells,
 * limit it and hand the base class the product. Texts and commands begin on cell edges, lines in
 * the middle of a cell. The page takes its paper sides to whole cells as well and pushes its font
 * style down to objects with ParentFont set, which look it up through DotMatrixPageOf. Each
 * DiffText adds an attribute to the base's text only where the object differs from its reference.
 */
#include "report/model/dot_matrix.h"

#include <algorithm>
#include <cmath>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/units.h"
#include "framework/vcl/graphics.h"
#include "report/designer/registries.h"
#include "report/model/xml_serializer.h"
#include "report/support/report_resources.h"
#include "report/xml/xml_document.h"

namespace {

// Cells hold positions written back from templates, which may be a hair short
// of a whole cell after the trip through text.
constexpr Extended kCellTolerance = 1e-6L;

// Whole cells toward zero.
Extended TruncCells(Extended Value, Extended Cell) {
    // The tolerance points away from zero: 2.9999999 cells give 3 and -2.9999999 give -3, while
    // 2.7 still gives 2 and -2.7 gives -2.
    const Extended c = Value / Cell;
    return static_cast<Extended>(Trunc(c + (c < 0 ? -kCellTolerance : kCellTolerance)));
}

Extended RoundCells(Extended Value, Extended Cell) { return static_cast<Extended>(Round(Value / Cell)); }

// Halves up, so that a value already on a half cell stays where it is.
Extended RoundHalfUpCells(Extended Value, Extended Cell) { return std::floor(Value / Cell + 0.5L + kCellTolerance); }

// Cells x Cell + Offset, with Cells kept to those whose position a report file
// may hold (kMaxReportExtent): a value read from a file never snaps to one the
// file would refuse when written back.
Extended OnGrid(Extended Cells, Extended Cell, Extended Offset = 0) {
    // The limits are rounded inward, so the position is within the extent even with Offset added.
    // With an extent of 100 and a cell of 8, the counts run from -12 to 12, and a larger value
    // ends at 96.
    const Extended least = std::ceil((-kMaxReportExtent - Offset) / Cell);
    const Extended most = std::floor((kMaxReportExtent - Offset) / Cell);
    return std::clamp(Cells, least, most) * Cell + Offset;
}

Extended SnapRound(Extended Value, Extended Cell) { return OnGrid(RoundCells(Value, Cell), Cell); }

// A paper side in mm taken to whole cells, rounded or (a printer's paper)
// truncated: at least one, as a side of none is no paper.
Extended PaperSide(Extended Mm, Extended Cell, bool Truncate = false) {
    // From mm to pixels to cells and back. With 4 pixels per mm and a cell of 10, a side of 21 mm
    // is 84 pixels, 8.4 cells, so 8 cells or 20 mm; a side of 1 mm would round to no cell and
    // becomes one, 2.5 mm. A side already on the grid comes back unchanged, so repeated rounding
    // does not shrink the paper.
    const Extended pixels = Mm * kPixelsPerMm;
    const Extended cells = Truncate ? TruncCells(pixels, Cell) : RoundCells(pixels, Cell);
    return std::max<Extended>(cells, 1) * Cell / kPixelsPerMm;
}

// Courier New 12 with bold, italic and underline of Styles; the others are the printer's.
// The font no longer tells its object of changes: they would clear ParentFont.
void SetDMPFont(TFont* Font, TrpDMPFontStyles Styles) {
    Font->OnChange = {};
    Font->SetName(L"Courier New");
    Font->SetSize(12);
    TFontStyles style;
    if (Styles.Contains(fsxBold)) style.Include(fsBold);
    if (Styles.Contains(fsxItalic)) style.Include(fsItalic);
    if (Styles.Contains(fsxUnderline)) style.Include(fsUnderline);
    Font->SetStyle(style);
}

AnsiString FontStyleDiff(TrpDMPFontStyles Style, TrpDMPFontStyles Reference) {
    // Nothing is written for equal styles. Otherwise the set goes out as the decimal value of its
    // lowest nine bits, with a leading space because it is appended to other attributes.
    if (Style == Reference) return {};
    return " FontStyle=\"" + std::to_string(Style.Bits() & 0x1FF) + "\"";
}

}  // namespace

// Null when the object's page is of another kind or it has none, so callers must test the result.
TrpDMPPage* DotMatrixPageOf(TrpComponent* Object) { return dynamic_cast<TrpDMPPage*>(Object->Page()); }

// ---- text ----------------------------------------------------------------------------------------

QV_DEFINE_CLASS(TrpDMPMemoView) {
    using T = TrpDMPMemoView;
    // Font is not in this list, nor are the spacings and gaps the constructor fixes; FontStyle
    // below is what a user sets instead.
    for (const wchar_t* name : {L"Align",
                                L"Printable",
                                L"ShiftMode",
                                L"Left",
                                L"Top",
                                L"Width",
                                L"Height",
                                L"GroupIndex",
                                L"Restrictions",
                                L"Visible",
                                L"OnAfterData",
                                L"OnAfterPrint",
                                L"OnBeforePrint",
                                L"OnPreviewClick",
                                L"StretchMode",
                                L"AutoWidth",
                                L"AllowExpressions",
                                L"DataField",
                                L"DataSet",
                                L"DataSetName",
                                L"DisplayFormat",
                                L"ExpressionDelimiters",
                                L"FlowTo",
                                L"Frame",
                                L"HAlign",
                                L"HideZeros",
                                L"Memo",
                                L"ParentFont",
                                L"RTLReading",
                                L"SuppressRepeated",
                                L"WordWrap",
                                L"VAlign"})
        c.Publish(name);
    c.Property(L"FontStyle", &T::FontStyle, &T::SetFontStyle).Stored(&T::IsFontStyleStored);
}

TrpDMPMemoView::TrpDMPMemoView(TComponent* AOwner) : TrpCustomMemoView(AOwner) {
    // An object that is not yet on a dot-matrix page keeps the initial style; it takes the page's
    // when SetParentFont(true) is called later.
    if (ParentFont())
        if (TrpDMPPage* page = DotMatrixPageOf(this)) fontStyle_ = page->FontStyle();
    SetDMPFont(Font(), fontStyle_);
    // Zero character spacing and gaps add nothing to sizes that are counted in whole cells.
    CharSpacing = 0;
    LineSpacing = 1;
    GapX = 0;
    GapY = 0;
}

void TrpDMPMemoView::SetFontStyle(TrpDMPFontStyles Value) {
    fontStyle_ = Value;
    // A style of its own ends following the page. With false, SetParentFont returns before it
    // touches fontStyle_, so the value just stored stays.
    SetParentFont(false);
    SetDMPFont(Font(), fontStyle_);
}

// Whatever font the base leaves when true is passed, Courier New 12 is put back at the end, in the
// page's style. Without a dot-matrix page the former style is kept.
void TrpDMPMemoView::SetParentFont(bool Value) {
    inherited::SetParentFont(Value);
    if (!Value) return;
    // Taking the page's style leaves ParentFont set.
    if (TrpDMPPage* page = DotMatrixPageOf(this)) fontStyle_ = page->FontStyle();
    SetDMPFont(Font(), fontStyle_);
}

void TrpDMPMemoView::SetLeft(Extended Value) {
    // A right-aligned text is cut, not rounded, so that it does not move further right than asked:
    // 4.6 cells become 4, where another alignment gives 5.
    const Extended cells = Align() == baRight ? TruncCells(Value, kCharCellX) : RoundCells(Value, kCharCellX);
    inherited::SetLeft(OnGrid(cells, kCharCellX));
}

// Top, width and height go to the nearest cell, so a size below half a cell becomes 0.
void TrpDMPMemoView::SetTop(Extended Value) { inherited::SetTop(SnapRound(Value, kCharCellY)); }
void TrpDMPMemoView::SetWidth(Extended Value) { inherited::SetWidth(SnapRound(Value, kCharCellX)); }
void TrpDMPMemoView::SetHeight(Extended Value) { inherited::SetHeight(SnapRound(Value, kCharCellY)); }

void TrpDMPMemoView::PaintFrame() {
    // The base paints the frame from these members, so they are moved half a cell outward on every
    // side for the call. A text at cell 2 that is 3 cells wide gets a frame from 1.5 to 5.5,
    // through the middle of the neighbouring cells.
    const Integer x = X, y = Y, x1 = X1, y1 = Y1, dx = DX, dy = DY;
    const auto px = [](Extended Value) { return static_cast<Integer>(Round(Value)); };
    X = px((AbsLeft() - kCharCellX / 2) * ScaleX + OffsetX);
    Y = px((AbsTop() - kCharCellY / 2) * ScaleY + OffsetY);
    X1 = px((AbsLeft() + Width() + kCharCellX / 2) * ScaleX + OffsetX);
    Y1 = px((AbsTop() + Height() + kCharCellY / 2) * ScaleY + OffsetY);
    // Taken from the rounded edges and not from the scaled width, so that position and size agree
    // to the pixel.
    DX = X1 - X;
    DY = Y1 - Y;
    inherited::PaintFrame();
    // Put back so that whatever is painted after the frame finds the object's own bounds.
    X = x, Y = y, X1 = x1, Y1 = y1, DX = dx, DY = dy;
}

// The calculated sizes are already on the grid, so passing them to SetHeight or SetWidth does not
// change them again.
Extended TrpDMPMemoView::CalcHeight() { return SnapRound(inherited::CalcHeight(), kCharCellY); }
Extended TrpDMPMemoView::CalcWidth() { return SnapRound(inherited::CalcWidth(), kCharCellX); }

AnsiString TrpDMPMemoView::DiffText(TrpComponent* Reference) {
    AnsiString s = inherited::DiffText(Reference);
    if (auto* r = dynamic_cast<TrpDMPMemoView*>(Reference)) s += FontStyleDiff(fontStyle_, r->fontStyle_);
    return s;
}

String TrpDMPMemoView::DescriptionText() const { return Resources().Get(L"obDMPText"); }

// ---- line ----------------------------------------------------------------------------------------

QV_DEFINE_CLASS(TrpDMPLineView) {
    using T = TrpDMPLineView;
    for (const wchar_t* name :
         {L"Align", L"Printable", L"ShiftMode", L"Left", L"Top", L"Width", L"Height", L"GroupIndex", L"Restrictions",
          L"Visible", L"OnAfterData", L"OnAfterPrint", L"OnBeforePrint", L"OnPreviewClick", L"StretchMode", L"Frame",
          L"Diagonal", L"ParentFont"})
        c.Publish(name);
    // Named a second time to give them defaults: a line's zero position is half a cell in, not 0.
    c.Publish(L"Left").Default(kCharCellX / 2);
    c.Publish(L"Top").Default(kCharCellY / 2);
    c.Property(L"FontStyle", &T::FontStyle, &T::SetFontStyle).Stored(&T::IsFontStyleStored);
}

TrpDMPLineView::TrpDMPLineView(TComponent* AOwner) : TrpCustomLineView(AOwner) {
    // The setters turn 0 into half a cell, which is the default declared for both properties.
    SetLeft(0);
    SetTop(0);
}

// Only the style is kept here; unlike the text object, a line does not set up a font for it.
void TrpDMPLineView::SetFontStyle(TrpDMPFontStyles Value) {
    fontStyle_ = Value;
    SetParentFont(false);
}

void TrpDMPLineView::SetParentFont(bool Value) {
    inherited::SetParentFont(Value);
    if (!Value) return;
    if (TrpDMPPage* page = DotMatrixPageOf(this)) fontStyle_ = page->FontStyle();
}

void TrpDMPLineView::SetLeft(Extended Value) {
    const Extended half = kCharCellX / 2;
    // In cells, a negative value is cut and moved back by a half, so -1.5 stays -1.5. A
    // right-aligned line goes to the last half cell not beyond the value: 3 gives 2.5 and 2.4
    // gives 1.5. Otherwise the line goes to the middle of the cell the value lies in, so 2, 2.5
    // and 2.9 all give 2.5. In each case a result fed in again gives itself, so saving and loading
    // do not move the line.
    if (Value < 0)
        Value = OnGrid(TruncCells(Value, kCharCellX), kCharCellX, -half);
    else if (Align() == baRight)
        Value = OnGrid(RoundHalfUpCells(Value, kCharCellX), kCharCellX, -half);
    else
        Value = OnGrid(TruncCells(Value, kCharCellX), kCharCellX, half);
    inherited::SetLeft(Value);
}

void TrpDMPLineView::SetTop(Extended Value) {
    // From zero up, this is the middle of the text line the value lies in: 2 and 2.9 lines both
    // give 2.5.
    inherited::SetTop(OnGrid(TruncCells(Value, kCharCellY), kCharCellY, kCharCellY / 2));
}

void TrpDMPLineView::SetWidth(Extended Value) {
    // Whole cells, so that with a left end in the middle of a cell the right end is in the middle
    // of one too. A line aligned to the full width is cut so as not to reach past the space given:
    // 9.7 cells become 9, not 10.
    const Extended cells = Align() == baWidth ? TruncCells(Value, kCharCellX) : RoundCells(Value, kCharCellX);
    inherited::SetWidth(OnGrid(cells, kCharCellX));
}

AnsiString TrpDMPLineView::DiffText(TrpComponent* Reference) {
    AnsiString s = inherited::DiffText(Reference);
    if (auto* r = dynamic_cast<TrpDMPLineView*>(Reference)) s += FontStyleDiff(fontStyle_, r->fontStyle_);
    return s;
}

String TrpDMPLineView::DescriptionText() const { return Resources().Get(L"obDMPLine"); }

// ---- command -------------------------------------------------------------------------------------

QV_DEFINE_CLASS(TrpDMPCommand) {
    for (const wchar_t* name : {L"Left", L"Top", L"Width", L"Height", L"GroupIndex", L"Restrictions", L"Visible"})
        c.Publish(name);
    c.Property(L"Command", &TrpDMPCommand::Command, &TrpDMPCommand::Command);
}

void TrpDMPCommand::SetLeft(Extended Value) { inherited::SetLeft(SnapRound(Value, kCharCellX)); }
void TrpDMPCommand::SetTop(Extended Value) { inherited::SetTop(SnapRound(Value, kCharCellY)); }

AnsiString TrpDMPCommand::DiffText(TrpComponent* Reference) {
    AnsiString s = inherited::DiffText(Reference);
    auto* r = dynamic_cast<TrpDMPCommand*>(Reference);
    // Converted to the report's code page first and escaped afterwards, so that markup characters
    // in the command cannot end the attribute. A reference of another class adds nothing.
    if (r && r->Command != Command) s += " Command=\"" + XMLEscape(StringToCodePage(Command, kReportCodePage)) + "\"";
    return s;
}

String TrpDMPCommand::DescriptionText() const { return Resources().Get(L"obDMPCmd"); }

// ---- page ----------------------------------------------------------------------------------------

QV_DEFINE_CLASS(TrpDMPPage) {
    c.Publish(L"PaperWidth").Default(kDMPDefaultPaperWidth);
    c.Publish(L"PaperHeight").Default(kDMPDefaultPaperHeight);
    c.Property(L"FontStyle", &TrpDMPPage::FontStyle, &TrpDMPPage::SetFontStyle).Default(TrpDMPFontStyles());
}

// The report page's paper is taken to whole cells and lines too, so that a new
// page keeps its size through a template.
TrpDMPPage::TrpDMPPage(TComponent* AOwner) : TrpReportPage(AOwner) {
    SetDMPFont(Font(), fontStyle_);
    RoundPaperToCells();
}

void TrpDMPPage::RoundPaperToCells() {
    // Sets both sides in one call and bypasses the width and height setters, which would each
    // round again.
    SetPaperSides(PaperSide(PaperWidth(), kCharCellX), PaperSide(PaperHeight(), kCharCellY));
}

void TrpDMPPage::SetFontStyle(TrpDMPFontStyles Value) {
    // Stored before the loop, because the objects read the style back from the page. Calling
    // SetParentFont(true) on an object that already has it set is what makes it fetch the new
    // style.
    fontStyle_ = Value;
    SetDMPFont(Font(), fontStyle_);
    // Pre-order: a band takes the page's font before the objects on it take the band's.
    for (TrpComponent* object : AllObjects())
        if (object->ParentFont()) object->SetParentFont(true);
}

void TrpDMPPage::SetDefaults() {
    inherited::SetDefaults();
    // The margins are one character cell at each side and one text line at top and bottom,
    // converted to mm.
    SetLeftMargin(kCharCellX / kPixelsPerMm);
    SetRightMargin(kCharCellX / kPixelsPerMm);
    SetTopMargin(kCharCellY / kPixelsPerMm);
    SetBottomMargin(kCharCellY / kPixelsPerMm);
    // Cut and not rounded, so that the page does not become larger than the printer's paper: 80.7
    // cells become 80.
    SetPaperSides(PaperSide(PaperWidth(), kCharCellX, true), PaperSide(PaperHeight(), kCharCellY, true));
}

void TrpDMPPage::SetPaperWidth(Extended Value) {
    inherited::SetPaperWidth(Value);
    // Rounds what the base made of the value and passes the height through as it is. It uses
    // SetPaperSides because calling this setter again would recurse without end.
    SetPaperSides(PaperSide(PaperWidth(), kCharCellX), PaperHeight());
}

void TrpDMPPage::SetPaperHeight(Extended Value) {
    inherited::SetPaperHeight(Value);
    SetPaperSides(PaperWidth(), PaperSide(PaperHeight(), kCharCellY));
}

void TrpDMPPage::SetPaperSize(Integer Value) {
    inherited::SetPaperSize(Value);
    // The base may have taken the sides of the chosen paper, which need not be whole cells.
    RoundPaperToCells();
}

void TrpDMPPage::SetOrientation(TPrinterOrientation Value) {
    inherited::SetOrientation(Value);
    // When the sides change places, one that was a whole number of character widths must now be a
    // whole number of text lines, and the other way round.
    RoundPaperToCells();
}

// ---- start-up ------------------------------------------------------------------------------------

namespace {

// The objects' tool-button images in the designer's strip: text 2, line 5, command 53.
void RegisterDotMatrixObjects() {
    AddObjectClass(TrpDMPMemoView::StaticClass(), nullptr, 2);
    AddObjectClass(TrpDMPLineView::StaticClass(), nullptr, 5);
    AddObjectClass(TrpDMPCommand::StaticClass(), nullptr, 53);
}

}  // namespace

QV_UNIT(kUnitReport + 7, ReportDotMatrix, RegisterDotMatrixObjects, nullptr);
