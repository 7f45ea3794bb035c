// Views: the visible objects of a report page. TrpView holds the fill, the
// frame (TrpFrame: sides, line style, width, drop shadow), the alignment in the
// parent, the shift mode, a data binding, a cursor and the tag and link texts
// (bracketed expressions in them are filled in during output), and the drawing
// steps every view shares. TrpShapeView draws a shape. TrpHighlight and
// TrpFormat belong to memo views; TrpStyleItem and TrpStyles are a report's
// named styles.
#pragma once

#include <memory>

#include "framework/rtl/collection.h"
#include "framework/vcl/graphics.h"
#include "report/model/report_component.h"

class TrpDataSet;

QV_ENUM(TrpFrameStyle, fsSolid, fsDash, fsDot, fsDashDot, fsDashDotDot, fsDouble)
QV_ENUM(TrpFrameType, ftLeft, ftRight, ftTop, ftBottom)
QV_SET(TrpFrameTypes, TrpFrameType)
QV_ENUM(TrpShiftMode, smDontShift, smAlways, smWhenOverlapped)
QV_ENUM(TrpShapeKind, skRectangle, skRoundRectangle, skEllipse, skTriangle, skDiamond, skDiagonal1, skDiagonal2)
QV_ENUM(TrpFormatKind, fkText, fkNumeric, fkDateTime, fkBoolean)
QV_ENUM(TrpStretchMode, smDontStretch, smActualHeight, smMaxHeight)

class TrpFrame : public TPersistent {
    QV_CLASS(TrpFrame, TPersistent)
public:
    TrpFrame() = default;
    void Assign(TPersistent* Source) override;

    TColor Color = clBlack;
    bool DropShadow = false;
    TColor ShadowColor = clBlack;
    Extended ShadowWidth = 4;
    TrpFrameStyle Style = fsSolid;
    TrpFrameTypes Typ;
    Extended Width = 1;  // pixels at 96 per inch
};

class TrpView : public TrpReportComponent {
    QV_CLASS(TrpView, TrpReportComponent)
public:
    ~TrpView() override;

    bool IsView() const override { return true; }
    TrpView* AsView() override { return this; }
    TrpAlign ViewAlign() const override { return align_; }

    TrpAlign Align() const { return align_; }
    void SetAlign(TrpAlign Value) { align_ = Value; }
    TBrushStyle BrushStyle() const { return brushStyle_; }
    void SetBrushStyle(TBrushStyle Value) { brushStyle_ = Value; }
    TColor Color() const { return color_; }
    void SetColor(TColor Value) { color_ = Value; }
    SmallInt Cursor() const { return cursor_; }
    void SetCursor(SmallInt Value) { cursor_ = Value; }
    const String& DataField() const { return dataField_; }
    void SetDataField(const String& Value) { dataField_ = Value; }
    TrpDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TrpDataSet* Value);
    String DataSetName() const;
    void SetDataSetName(const String& Value);
    TrpFrame* Frame() const { return frame_.get(); }
    void SetFrame(TrpFrame* Value) { frame_->Assign(Value); }
    bool Printable() const { return printable_; }
    void SetPrintable(bool Value) { printable_ = Value; }
    TrpShiftMode ShiftMode() const { return shiftMode_; }
    void SetShiftMode(TrpShiftMode Value) { shiftMode_ = Value; }
    const String& TagStr() const { return tagStr_; }
    void SetTagStr(const String& Value) { tagStr_ = Value; }
    const String& URL() const { return url_; }
    void SetURL(const String& Value) { url_ = Value; }

    // Device rectangle and frame width of the last drawing, in pixels.
    Integer X = 0, Y = 0, X1 = 0, Y1 = 0, DX = 0, DY = 0, FrameWidth = 0;
    Extended ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;
    // The canvas of the last drawing (not owned).
    TCanvas* Canvas = nullptr;

    void Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) override;
    // Remembers the canvas, scales and offsets and works out the device rectangle
    // (less the shadow) and the frame width.
    virtual void PrepareDraw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX,
                             Extended AOffsetY);
    virtual void FillBackground();
    virtual void PaintFrame();

    AnsiString DiffText(TrpComponent* Reference) override;
    bool HasDataBinding() const { return dataSet_ && !dataField_.empty(); }
    void BeginOutput() override;
    void EndOutput() override;
    // Fills the bracketed expressions of TagStr and URL in with their values.
    void FetchData() override;

protected:
    // Only kinds of views are made.
    explicit TrpView(TComponent* AOwner);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Every bracketed expression of Text replaced by the text of its value.
    String ExpandBrackets(const String& Text);

private:
    TrpAlign align_ = baNone;
    TBrushStyle brushStyle_ = bsSolid;
    TColor color_ = clNone;
    SmallInt cursor_ = 0;
    String dataField_;
    TrpDataSet* dataSet_ = nullptr;
    String dataSetName_;
    std::unique_ptr<TrpFrame> frame_;
    bool printable_ = true;
    TrpShiftMode shiftMode_ = smAlways;
    String tagStr_, url_;
    String savedTagStr_, savedURL_;
};

// A view the engine may stretch to the height its content needs.
class TrpStretcheable : public TrpView {
    QV_CLASS(TrpStretcheable, TrpView)
public:
    TrpStretchMode StretchMode() const { return stretchMode_; }
    void SetStretchMode(TrpStretchMode Value) { stretchMode_ = Value; }
    // The height the content needs; here the object's own.
    virtual Extended CalcHeight() { return Height(); }
    // How much of the content fits the height (here none) and where a part starts.
    virtual Extended FitPart() { return 0; }
    virtual void BeginPart() {}
    // The height still to be output while its band is split.
    Extended SavedHeight = 0;

protected:
    explicit TrpStretcheable(TComponent* AOwner) : TrpView(AOwner) {}

private:
    TrpStretchMode stretchMode_ = smDontStretch;
};

class TrpShapeView : public TrpView {
    QV_CLASS(TrpShapeView, TrpView)
public:
    explicit TrpShapeView(TComponent* AOwner);

    TrpShapeKind Shape() const { return shape_; }
    void SetShape(TrpShapeKind Value) { shape_ = Value; }
    // Corner size of a rounded rectangle in tenths of ScaleX pixels; 0: a quarter of the shorter side.
    Integer Curve() const { return curve_; }
    void SetCurve(Integer Value) { curve_ = Value; }

    void Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) override;
    AnsiString DiffText(TrpComponent* Reference) override;
    String DescriptionText() const override;
    // Flags is the shape (out of range: a rectangle).
    void InitForDesigner(Word Flags) override { shape_ = Flags < 7 ? static_cast<TrpShapeKind>(Flags) : skRectangle; }

private:
    void DrawShape();

    TrpShapeKind shape_ = skRectangle;
    Integer curve_ = 0;
};

// A line of Width pixels drawn as one-pixel lines side by side (0 counts as 1),
// moved vertically when the line is more horizontal than vertical, else sideways.
void DrawThickLine(TCanvas* Canvas, Integer X, Integer Y, Integer X1, Integer Y1, Integer Width);

class TrpHighlight : public TPersistent {
    QV_CLASS(TrpHighlight, TPersistent)
public:
    TrpHighlight();
    ~TrpHighlight() override;
    // Font, colour and condition; Active stays.
    void Assign(TPersistent* Source) override;

    bool Active = false;
    TColor Color = clNone;
    String Condition;
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }

private:
    std::unique_ptr<TFont> font_;
};

class TrpFormat : public TPersistent {
    QV_CLASS(TrpFormat, TPersistent)
public:
    void Assign(TPersistent* Source) override;

    String DecimalSeparator;
    String FormatStr;
    TrpFormatKind Kind = fkText;
};

class TrpStyleItem : public TCollectionItem {
    QV_CLASS(TrpStyleItem, TCollectionItem)
public:
    explicit TrpStyleItem(TCollection* Collection);
    ~TrpStyleItem() override;
    void Assign(TPersistent* Source) override;

    const String& Name() const { return name_; }
    // Fails with "Duplicate name" when another item of the collection has the name.
    void SetName(const String& Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value) { color_ = Value; }
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value) { font_->Assign(Value); }
    TrpFrame* Frame() const { return frame_.get(); }
    void SetFrame(TrpFrame* Value) { frame_->Assign(Value); }

private:
    String name_;
    TColor color_ = clNone;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TrpFrame> frame_;
};

class TrpStyles : public TCollection {
    QV_CLASS(TrpStyles, TCollection)
public:
    explicit TrpStyles(TrpReport* AReport = nullptr);
    TrpReport* Report() const { return report_; }
    TrpStyleItem* Add() { return static_cast<TrpStyleItem*>(TCollection::Add()); }
    TrpStyleItem* Items(Integer Index) const { return static_cast<TrpStyleItem*>(TCollection::Items(Index)); }
    // The first item of the name (locale, case ignored), or nil.
    TrpStyleItem* FindStyle(const String& Name) const;

private:
    TrpReport* report_;
};
