/*
 * Paints report views and shapes, writes their properties as differences from a reference object,
 * and binds views to data sets. Painting starts in PrepareDraw, which stores the canvas and turns
 * report coordinates into the pixel fields that the fill, frame and shape steps read, so it has to
 * run before them. For data, BeginOutput saves the tag and URL templates, FetchData expands their
 * bracketed expressions through the report, and EndOutput puts the templates back. The frame,
 * highlight, format and style classes hold properties, and their Assign copies between objects of
 * the same class.
 */
#include "report/model/report_view.h"

#include <cstdlib>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/variant.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/colors.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/model/view_text.h"
#include "report/model/xml_serializer.h"
#include "report/support/report_resources.h"
#include "report/xml/xml_document.h"

QV_DEFINE_CLASS(TrpFrame) {
    using T = TrpFrame;
    c.Property(L"Color", &T::Color, &T::Color);
    c.Property(L"DropShadow", &T::DropShadow, &T::DropShadow);
    c.Property(L"ShadowColor", &T::ShadowColor, &T::ShadowColor);
    c.Property(L"ShadowWidth", &T::ShadowWidth, &T::ShadowWidth).Default(4.0L);
    c.Property(L"Style", &T::Style, &T::Style);
    c.Property(L"Typ", &T::Typ, &T::Typ).Default(TrpFrameTypes());
    c.Property(L"Width", &T::Width, &T::Width).Default(1.0L);
}

// The properties are declared here for descendants, which pick by name the ones they publish, as
// TrpShapeView does below.
QV_DEFINE_CLASS(TrpView) {
    using T = TrpView;
    c.Declare(L"Align", &T::Align, &T::SetAlign).Default(baNone);
    c.Declare(L"BrushStyle", &T::BrushStyle, &T::SetBrushStyle).Default(bsSolid);
    c.Declare(L"Color", &T::Color, &T::SetColor).Default(clNone);
    c.Declare(L"Cursor", &T::Cursor, &T::SetCursor).Default(SmallInt(0));
    c.Declare(L"DataField", &T::DataField, &T::SetDataField);
    c.Declare(L"DataSet", &T::DataSet, &T::SetDataSet);
    c.Declare(L"DataSetName", &T::DataSetName, &T::SetDataSetName);
    c.Declare(L"Frame", &T::Frame, &T::SetFrame);
    c.Declare(L"Printable", &T::Printable, &T::SetPrintable).Default(true);
    c.Declare(L"ShiftMode", &T::ShiftMode, &T::SetShiftMode).Default(smAlways);
    c.Declare(L"TagStr", &T::TagStr, &T::SetTagStr);
    c.Declare(L"URL", &T::URL, &T::SetURL);
}

QV_DEFINE_CLASS(TrpStretcheable) {
    c.Declare(L"StretchMode", &TrpStretcheable::StretchMode, &TrpStretcheable::SetStretchMode).Default(smDontStretch);
}

QV_DEFINE_CLASS(TrpShapeView) {
    using T = TrpShapeView;
    // DataField, DataSet and DataSetName are not in this list: a shape inherits the data binding
    // but does not publish it here.
    for (const wchar_t* name : {L"Align",       L"Printable",    L"ShiftMode",     L"Left",           L"Top",
                                L"Width",       L"Height",       L"GroupIndex",    L"Restrictions",   L"Visible",
                                L"OnAfterData", L"OnAfterPrint", L"OnBeforePrint", L"OnPreviewClick", L"BrushStyle",
                                L"Color",       L"Cursor",       L"Frame",         L"TagStr",         L"URL"})
        c.Publish(name);
    c.Property(L"Shape", &T::Shape, &T::SetShape).Default(skRectangle);
    c.Property(L"Curve", &T::Curve, &T::SetCurve).Default(0);
}

QV_DEFINE_CLASS(TrpHighlight) {
    using T = TrpHighlight;
    c.Property(L"Active", &T::Active, &T::Active).Default(false);
    c.Property(L"Color", &T::Color, &T::Color).Default(clNone);
    c.Property(L"Condition", &T::Condition, &T::Condition);
    c.Property(L"Font", &T::Font, &T::SetFont);
}

QV_DEFINE_CLASS(TrpFormat) {
    using T = TrpFormat;
    c.Property(L"DecimalSeparator", &T::DecimalSeparator, &T::DecimalSeparator);
    c.Property(L"FormatStr", &T::FormatStr, &T::FormatStr);
    c.Property(L"Kind", &T::Kind, &T::Kind).Default(fkText);
}

QV_DEFINE_CLASS(TrpStyleItem) {
    using T = TrpStyleItem;
    c.Property(L"Name", &T::Name, &T::SetName);
    c.Property(L"Color", &T::Color, &T::SetColor).Default(clNone);
    c.Property(L"Font", &T::Font, &T::SetFont);
    c.Property(L"Frame", &T::Frame, &T::SetFrame);
}

QV_DEFINE_CLASS(TrpStyles) {}

namespace {

AnsiString EscapedText(const String& Value) { return XMLEscape(ReportStringToBytes(Value)); }

// Each side has its own bit, so a frame with a left and a bottom side gives 1 + 8 = 9. DiffText
// writes Frame.Typ as this number.
Integer FrameTypeMask(TrpFrameTypes Typ) {
    return (Typ.Contains(ftLeft) ? 1 : 0) | (Typ.Contains(ftRight) ? 2 : 0) | (Typ.Contains(ftTop) ? 4 : 0) |
           (Typ.Contains(ftBottom) ? 8 : 0);
}

void Line(TCanvas* Canvas, Integer X, Integer Y, Integer X1, Integer Y1) {
    Canvas->MoveTo(X, Y);
    Canvas->LineTo(X1, Y1);
}

}  // namespace

// ---- frame -------------------------------------------------------------------------------------

void TrpFrame::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TrpFrame*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    Color = s->Color;
    DropShadow = s->DropShadow;
    ShadowColor = s->ShadowColor;
    ShadowWidth = s->ShadowWidth;
    Style = s->Style;
    Typ = s->Typ;
    Width = s->Width;
}

// Builds the thickness from parallel lines one pixel apart, shifted across the main direction.
// Width 3 gives the offsets -1, 0, 1 and width 4 gives -2 to 1, so an even width has its extra
// line on the lower side. Zero or less still draws one line. A line with equal extents both ways
// counts as vertical and is shifted in X.
void DrawThickLine(TCanvas* Canvas, Integer X, Integer Y, Integer X1, Integer Y1, Integer Width) {
    if (Width <= 0) Width = 1;
    const bool horizontal = std::abs(X1 - X) > std::abs(Y1 - Y);
    for (Integer i = -(Width / 2); i <= Width / 2 - 1 + Width % 2; ++i) {
        if (horizontal)
            Line(Canvas, X, Y + i, X1, Y1 + i);
        else
            Line(Canvas, X + i, Y, X1 + i, Y1);
    }
}

// ---- view --------------------------------------------------------------------------------------

TrpView::TrpView(TComponent* AOwner) : TrpReportComponent(AOwner), frame_(std::make_unique<TrpFrame>()) {
    // A descendant's constructor body runs after this one and can turn the flag off again, as
    // TrpShapeView does.
    WriteAllProperties = true;
}

TrpView::~TrpView() = default;

// The free notification is what lets Notification clear the pointer when the data set is
// destroyed, so it has to move along with each change of binding. The name is stored as well, for
// the time when no data set is bound.
void TrpView::SetDataSet(TrpDataSet* Value) {
    if (dataSet_ == Value) return;
    if (dataSet_) dataSet_->RemoveFreeNotification(this);
    dataSet_ = Value;
    if (dataSet_) dataSet_->FreeNotification(this);
    dataSetName_ = dataSet_ ? dataSet_->UserName() : String();
}

// While a data set is bound its current UserName is given, so a later rename shows here at once.
String TrpView::DataSetName() const { return dataSet_ ? dataSet_->UserName() : dataSetName_; }

void TrpView::SetDataSetName(const String& Value) {
    dataSetName_ = Value;
    // The bound data set is passed as Current, so a name that matches nothing leaves the binding
    // as it is. An empty name gives nil and unbinds.
    TrpDataSet* found = FindDataSetByName(dataSet_, Value, Report());
    if (found != dataSet_) {
        SetDataSet(found);
        // SetDataSet has just replaced the stored name with the UserName, which may differ from
        // Value in letter case, so Value is stored again.
        dataSetName_ = Value;
    }
}

void TrpView::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    // Only the pointer is cleared. The stored name stays, and DataSetName answers with it from
    // then on.
    if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

void TrpView::Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) {
    PrepareDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    FillBackground();
    PaintFrame();
}

void TrpView::PrepareDraw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) {
    Canvas = ACanvas;
    ScaleX = AScaleX;
    ScaleY = AScaleY;
    OffsetX = AOffsetX;
    OffsetY = AOffsetY;
    // The right and bottom edges are converted from their own report positions instead of adding a
    // converted width to X. Views that share an edge in the report therefore get the same pixel
    // for it.
    X = Px(OffsetX + ScaleX * AbsLeft());
    Y = Px(OffsetY + ScaleY * AbsTop());
    X1 = Px(OffsetX + ScaleX * (AbsLeft() + Width()));
    Y1 = Px(OffsetY + ScaleY * (AbsTop() + Height()));
    // The body gives up room for the shadow, so that both fit in the view's bounds: at scale 1, a
    // view 100 wide with a shadow of 4 has a body 96 wide. DX and DY are taken afterwards and
    // measure the reduced body.
    if (frame_->DropShadow) {
        X1 -= Px(ScaleX * frame_->ShadowWidth);
        Y1 -= Px(ScaleY * frame_->ShadowWidth);
    }
    DX = X1 - X;
    DY = Y1 - Y;
    FrameWidth = Px(ScaleX * frame_->Width);
}

// The colour goes down first and a hatch is drawn over it in the frame's colour. With clNone the
// first step is skipped, and what is already on the canvas stays visible beneath.
void TrpView::FillBackground() {
    if (color_ != clNone) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(color_);
        Canvas->FillRect(TRect(X, Y, X1, Y1));
    }
    // bsClear has no hatch kind: the rectangle takes the brush the canvas holds.
    if (brushStyle_ != bsSolid) {
        if (brushStyle_ != bsClear) {
            Canvas->Brush()->SetStyle(brushStyle_);
            Canvas->Brush()->SetColor(frame_->Color);
        }
        // GDI leaves out the right and bottom edge of the rectangle it is given, hence the + 1.
        // The outline is drawn with whatever pen the canvas holds at this point.
        Canvas->Rectangle(X, Y, X1 + 1, Y1 + 1);
        Canvas->Brush()->SetStyle(bsSolid);
    }
}

void TrpView::PaintFrame() {
    TrpFrame& f = *frame_;
    // The shadow does not depend on the frame's sides, so it is drawn before the test that returns
    // for a frame without any.
    if (f.DropShadow) {
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetWidth(1);
        Canvas->Pen()->SetColor(f.ShadowColor);
        const Integer s = Px(f.ShadowWidth * ScaleX);
        // The centre is moved by half the thickness so that the strip starts right at the body's
        // edge: with X1 = 96 and s = 4, DrawThickLine is centred on 98 and covers 96 to 99. This
        // strip starts s below the top, and the bottom one runs on to X1 + t, which fills the
        // corner.
        DrawThickLine(Canvas, X1 + s / 2, Y + s, X1 + s / 2, Y1, s);
        const Integer t = Px(f.ShadowWidth * ScaleY);
        DrawThickLine(Canvas, X + t, Y1 + t / 2, X1 + t, Y1 + t / 2, t);
    }
    if (f.Typ.Empty() || f.Color == clNone || f.Width == 0) return;

    Canvas->Pen()->SetColor(f.Color);
    // GDI draws dash patterns only with pens one pixel wide and makes thicker ones solid. Dashed
    // styles therefore keep a pen of width 1 and get their thickness from DrawThickLine. The cast
    // below relies on the frame styles having the ordinals of the pen styles.
    const bool dashed = f.Style != fsSolid && f.Style != fsDouble;
    Canvas->Pen()->SetStyle(dashed ? static_cast<TPenStyle>(f.Style) : psSolid);
    Canvas->Pen()->SetWidth(dashed ? 1 : FrameWidth);
    Canvas->Brush()->SetStyle(bsSolid);
    if (f.Style != fsSolid) {
        if (color_ == clNone)
            Canvas->Brush()->SetStyle(bsClear);
        else
            Canvas->Brush()->SetColor(color_);
    }

    const Integer w = FrameWidth;
    // One side from (A, P) to (B, P) for a horizontal side, (P, A) to (P, B) for a
    // vertical one; Inward is +1 when the view's inside lies at greater P; the
    // ends join their perpendicular neighbours when those are drawn.
    auto side = [&](bool Vertical, Integer P, Integer A, Integer B, Integer Inward, bool JoinA, bool JoinB) {
        auto stroke = [&](Integer Q, Integer From, Integer To) {
            if (Vertical)
                Line(Canvas, Q, From, Q, To);
            else
                Line(Canvas, From, Q, To, Q);
        };
        switch (f.Style) {
        case fsSolid: stroke(P, A, B); break;
        // The two lines lie w to either side of P. With w = 2, a left side at 10 has its outer
        // line at 8 and its inner one at 12; for a right side Inward is -1, which puts the outer
        // line at the greater X.
        case fsDouble: {
            // The outer line grows by w at a joined end, the inner one shrinks.
            const Integer outer = P - Inward * w, inner = P + Inward * w;
            stroke(outer, A - (JoinA ? w : 0), B + (JoinB ? w : 0));
            // The band between the two lines is painted in the view's colour, or left open for
            // clNone. The pen must return to the frame's colour, since the inner line and the
            // sides that follow use it.
            if (color_ != clNone) {
                Canvas->Pen()->SetColor(color_);
                stroke(P, A, B);
                Canvas->Pen()->SetColor(f.Color);
            }
            stroke(inner, A + (JoinA ? w : 0), B - (JoinB ? w : 0));
            break;
        }
        default:
            if (Vertical)
                DrawThickLine(Canvas, P, A, P, B, w);
            else
                DrawThickLine(Canvas, A, P, B, P, w);
            break;
        }
    };
    const bool left = f.Typ.Contains(ftLeft), right = f.Typ.Contains(ftRight);
    const bool top = f.Typ.Contains(ftTop), bottom = f.Typ.Contains(ftBottom);
    if (left) side(true, X, Y, Y1, +1, top, bottom);
    if (right) side(true, X1, Y, Y1, -1, top, bottom);
    if (top) side(false, Y, X, X1, +1, left, right);
    // LineTo leaves out its end point, so with one-pixel lines neither the right nor the bottom
    // side would reach the pixel at (X1, Y1). One more pixel here closes that corner.
    if (bottom) side(false, Y1, X, w == 1 ? X1 + 1 : X1, -1, left, right);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
}

// Adds an entry only where this view differs from Reference. A reference that is not a view has
// none of these fields to compare, so the base text is returned alone. A property without a line
// here, such as ShiftMode, adds nothing in this method.
AnsiString TrpView::DiffText(TrpComponent* Reference) {
    AnsiString s = BaseDiffText(Reference);
    auto* r = dynamic_cast<TrpView*>(Reference);
    if (!r) return s;
    if (r->brushStyle_ != brushStyle_) s += Item("BrushStyle", IntText(brushStyle_));
    if (r->align_ != align_) s += Item("Align", IntText(align_));
    if (r->color_ != color_) s += Item("Color", IntText(color_));
    const TrpFrame &f = *frame_, &g = *r->frame_;
    if (g.Color != f.Color) s += Item("Frame.Color", IntText(f.Color));
    if (g.DropShadow != f.DropShadow) s += Item("Frame.DropShadow", BoolText(f.DropShadow));
    if (g.ShadowColor != f.ShadowColor) s += Item("Frame.ShadowColor", IntText(f.ShadowColor));
    if (FloatsDiffer(g.ShadowWidth, f.ShadowWidth)) s += Item("Frame.ShadowWidth", FloatText(f.ShadowWidth));
    if (g.Style != f.Style) s += Item("Frame.Style", IntText(f.Style));
    if (g.Typ != f.Typ) s += Item("Frame.Typ", IntText(FrameTypeMask(f.Typ)));
    if (FloatsDiffer(g.Width, f.Width)) s += Item("Frame.Width", FloatText(f.Width));
    if (r->cursor_ != cursor_) s += Item("Cursor", IntText(cursor_));
    if (r->printable_ != printable_) s += Item("Printable", BoolText(printable_));
    // The tag and the URL are free text and may hold characters that have a meaning in XML, so
    // they are escaped, unlike the numbers above.
    if (r->tagStr_ != tagStr_) s += Item("TagStr", EscapedText(tagStr_));
    if (r->url_ != url_) s += Item("URL", EscapedText(url_));
    return s;
}

// FetchData overwrites the tag and the URL with expanded text, so the templates are kept here
// before that happens.
void TrpView::BeginOutput() {
    inherited::BeginOutput();
    savedTagStr_ = tagStr_;
    savedURL_ = url_;
}

// Without this step the brackets would be gone after the first expansion, and the next record
// would repeat the first one's values. It needs a BeginOutput before it, or it would restore
// whatever was saved last.
void TrpView::EndOutput() {
    inherited::EndOutput();
    tagStr_ = savedTagStr_;
    url_ = savedURL_;
}

// Replaces each bracketed expression by its calculated value, using positions that count from 1.
// For "a[x]b" with x = 12, start is 2 and end is 4, so "a", "12" and "b" are joined to "a12b".
// Without a report nothing can be calculated and the text comes back unchanged.
String TrpView::ExpandBrackets(const String& Text) {
    TrpReport* report = Report();
    String s = Text;
    Integer from = 1;
    while (report) {
        const size_t open = s.find(L'[', static_cast<size_t>(from - 1));
        if (open == String::npos) break;
        Integer start = static_cast<Integer>(open) + 1, end = start;
        const String expr = ExtractBracketed(s, L"[", L"]", start, end);
        // No closing bracket was found, so the rest of the text stays as written, including the
        // opening one.
        if (end > static_cast<Integer>(s.size()) || s[static_cast<size_t>(end - 1)] != L']') break;
        const String value = VarToStr(report->Calc(expr));
        s = s.substr(0, static_cast<size_t>(start - 1)) + value + s.substr(static_cast<size_t>(end));
        // The search goes on behind the inserted value, at 2 + 2 = 4 in the example. Brackets
        // inside a value are thus not evaluated, and a value that contains its own expression
        // cannot loop forever.
        from = start + static_cast<Integer>(value.size());
    }
    return s;
}

void TrpView::FetchData() {
    inherited::FetchData();
    if (tagStr_.find(L'[') != String::npos) tagStr_ = ExpandBrackets(tagStr_);
    if (url_.find(L'[') != String::npos) url_ = ExpandBrackets(url_);
}

// ---- shape -------------------------------------------------------------------------------------

TrpShapeView::TrpShapeView(TComponent* AOwner) : TrpView(AOwner) { WriteAllProperties = false; }

// Uses the frame's colour, width and style as the pen for the shape's outline. The base fill and
// side drawing are not called, so Typ has no effect on a shape.
void TrpShapeView::Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) {
    PrepareDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    Canvas->Pen()->SetColor(Frame()->Color);
    Canvas->Pen()->SetWidth(FrameWidth);
    // fsDouble has the ordinal of psClear: an invisible pen.
    Canvas->Pen()->SetStyle(static_cast<TPenStyle>(Frame()->Style));
    SetBkMode(Canvas->Handle(), OPAQUE);
    // A solid brush needs one pass, with a clear brush for clNone so that only the outline
    // appears. Other styles take up to two: the shape filled with its colour, if it has one, and
    // then the same shape again with the pattern in the frame's colour.
    if (BrushStyle() == bsSolid) {
        Canvas->Brush()->SetStyle(Color() == clNone ? bsClear : bsSolid);
        if (Color() != clNone) Canvas->Brush()->SetColor(Color());
        DrawShape();
    } else {
        if (Color() != clNone) {
            Canvas->Brush()->SetStyle(bsSolid);
            Canvas->Brush()->SetColor(Color());
            DrawShape();
        }
        Canvas->Brush()->SetStyle(BrushStyle());
        Canvas->Brush()->SetColor(Frame()->Color);
        DrawShape();
    }
    // The canvas is shared with whatever is painted next, so brush and pen go back to solid and
    // the pen to width 1.
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
}

// Relies on the pen and brush set by Paint, which may call it twice for one shape. The box shapes
// add 1 to the right and bottom as FillBackground does, while the polygons name their corner
// points directly.
void TrpShapeView::DrawShape() {
    switch (shape_) {
    case skRectangle: Canvas->Rectangle(X, Y, X1 + 1, Y1 + 1); break;
    case skRoundRectangle: {
        // Curve 0 derives the corner from the shorter side: a body of 80 by 40 pixels gets 40 / 4
        // = 10. Any other value is scaled with the page, so curve 2 at scale 1.5 gives 30.
        const Integer corner = curve_ == 0 ? std::min(DX, DY) / 4 : Px(curve_ * ScaleX * 10);
        Canvas->RoundRect(X, Y, X1 + 1, Y1 + 1, corner, corner);
        break;
    }
    case skEllipse: Canvas->Ellipse(X, Y, X1 + 1, Y1 + 1); break;
    case skTriangle: {
        const TPoint points[] = {{X1, Y1}, {X, Y1}, {X + DX / 2, Y}, {X1, Y1}};
        Canvas->Polygon(points);
        break;
    }
    case skDiamond: {
        const TPoint points[] = {{X + DX / 2, Y}, {X1, Y + DY / 2}, {X + DX / 2, Y1}, {X, Y + DY / 2}};
        Canvas->Polygon(points);
        break;
    }
    // The diagonals are lines without an area, so the brush has no effect on them. DrawThickLine
    // keeps them visible even when FrameWidth comes out as 0.
    case skDiagonal1: DrawThickLine(Canvas, X, Y1, X1, Y, FrameWidth); break;
    case skDiagonal2: DrawThickLine(Canvas, X, Y, X1, Y1, FrameWidth); break;
    }
}

AnsiString TrpShapeView::DiffText(TrpComponent* Reference) {
    AnsiString s = inherited::DiffText(Reference);
    auto* r = dynamic_cast<TrpShapeView*>(Reference);
    if (r && r->shape_ != shape_) s += Item("Shape", IntText(shape_));
    return s;
}

String TrpShapeView::DescriptionText() const { return Resources().Get(L"obShape"); }

// ---- highlight, format ---------------------------------------------------------------------------

TrpHighlight::TrpHighlight() : font_(std::make_unique<TFont>()) {
    font_->SetName(L"Arial");
    font_->SetSize(10);
    font_->SetColor(static_cast<TColor>(255));
    font_->SetCharset(DEFAULT_CHARSET);
}

TrpHighlight::~TrpHighlight() = default;

// The font is copied by content because each highlight owns its own. Active is not copied and
// stays as it was in the target.
void TrpHighlight::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TrpHighlight*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    font_->Assign(s->font_.get());
    Color = s->Color;
    Condition = s->Condition;
}

void TrpFormat::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TrpFormat*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    DecimalSeparator = s->DecimalSeparator;
    FormatStr = s->FormatStr;
    Kind = s->Kind;
}

// ---- styles ------------------------------------------------------------------------------------

TrpStyleItem::TrpStyleItem(TCollection* Collection)
    : TCollectionItem(Collection), font_(std::make_unique<TFont>()), frame_(std::make_unique<TrpFrame>()) {
    font_->SetName(L"Arial");
    font_->SetSize(10);
    font_->SetCharset(DEFAULT_CHARSET);
}

TrpStyleItem::~TrpStyleItem() = default;

// The name is copied directly, without the duplicate check that SetName makes. Font and frame are
// copied by content, as each item owns its pair.
void TrpStyleItem::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TrpStyleItem*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    name_ = s->name_;
    color_ = s->color_;
    font_->Assign(s->font_.get());
    frame_->Assign(s->frame_.get());
}

// The check covers only items that belong to a TrpStyles collection. It comes before the store, so
// the old name stays when the exception is thrown.
void TrpStyleItem::SetName(const String& Value) {
    if (auto* styles = dynamic_cast<TrpStyles*>(Collection())) {
        TrpStyleItem* other = styles->FindStyle(Value);
        // Names are compared without regard to case, so an item can find itself here; that is
        // allowed, and "title" can become "Title".
        if (other && other != this) throw Exception(L"Duplicate name");
    }
    name_ = Value;
}

TrpStyles::TrpStyles(TrpReport* AReport) : TCollection(TCollectionItemClass::Of<TrpStyleItem>()), report_(AReport) {}

// Gives the first match in collection order, or null when no style has the name.
TrpStyleItem* TrpStyles::FindStyle(const String& Name) const {
    for (Integer i = 0; i < Count(); ++i) {
        if (AnsiSameText(Items(i)->Name(), Name)) return Items(i);
    }
    return nullptr;
}
