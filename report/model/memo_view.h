// Memo views: the report's text objects. Lines of text with bracketed
// expressions (delimiters of the memo's choosing, inline display formats) or a
// data-set field, formatted by a display format, laid out by the report's text
// layout object inside the frame and gaps; they grow to their text's height
// and split across pages.
#pragma once

#include "framework/rtl/variant.h"
#include "report/model/report_view.h"
#include "report/model/xml_serializer.h"
#include "report/text/draw_text.h"

class TWideStrings;

class TrpCustomMemoView : public TrpStretcheable, public IrpMemoText {
    QV_CLASS(TrpCustomMemoView, TrpStretcheable)
public:
    ~TrpCustomMemoView() override;

    bool AllowExpressions = true;
    bool AllowHTMLTags = false;
    bool AutoWidth = false;
    Extended CharSpacing = 0;
    bool Clipped = true;
    TrpFormat* DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(TrpFormat* Value) { displayFormat_->Assign(Value); }
    // The opening delimiter, a comma, the closing one.
    String ExpressionDelimiters = L"[,]";
    TrpCustomMemoView* FlowTo() const { return flowTo_; }
    void SetFlowTo(TrpCustomMemoView* Value);
    Extended GapX = 2, GapY = 1;
    TrpHAlign HAlign = haLeft;
    bool HideZeros = false;
    TrpHighlight* Highlight() const { return highlight_; }
    void SetHighlight(TrpHighlight* Value) { highlight_->Assign(Value); }
    bool IsHighlightStored() const;
    Extended LineSpacing = 2;
    TWideStrings* Memo() const { return memo_; }
    void SetMemo(TWideStrings* Value);
    Extended ParagraphGap = 0;
    Integer Rotation() const { return rotation_; }
    // Kept modulo 360 with its sign.
    void SetRotation(Integer Value) { rotation_ = Value % 360; }
    bool RTLReading = false;
    const String& Style() const { return style_; }
    // Applies the report's style of the name, when there is one.
    void SetStyle(const String& Value);
    bool SuppressRepeated = false;
    bool Underlines = false;
    TrpVAlign VAlign = vaTop;
    Variant Value;
    bool WordBreak = false, WordWrap = true;
    // The prepared pages' count, set before they draw the memo.
    Integer TotalPages = 0;
    // The device text rectangle of the last PrepareDraw.
    TRect TextRect;

    // The lines as one text with CR LF line ends.
    String Text() const;
    void SetText(const String& Value);
    // Templates keep the text as UTF-8 in "Text".
    String MemoText() const override { return Text(); }
    void SetMemoText(const String& Value) override { SetText(Value); }

    bool HasAutoWidth() const override { return AutoWidth; }
    void PrepareDraw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX,
                     Extended AOffsetY) override;
    void Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) override;
    Extended CalcHeight() override;
    virtual Extended CalcWidth();
    void BeginPart() override;
    Extended FitPart() override;
    void BeginOutput() override;
    void EndOutput() override;
    void FetchData() override;
    String SearchText() override;
    AnsiString DiffText(TrpComponent* Reference) override;

    Extended HorizontalInset() const;
    Extended VerticalInset() const;
    // The value as text by Format (the display format when nil).
    String FormatValue(const Variant& AValue, TrpFormat* Format = nullptr);
    String EvaluateAndFormat(const String& Expression);
    void ReplaceTotalPages();
    // SuppressRepeated starts anew.
    void ResetRepeatedValue() { lastPrinted_ = Null; }

protected:
    explicit TrpCustomMemoView(TComponent* AOwner);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Font, options, spacings, auto width and rectangles of the layout; the
    // memo's lines last. Canvas may be nil (measuring only).
    void ConfigureLayout(TrpDrawText& Layout, TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX,
                         Extended AOffsetY);
    void SetUpLayout(TrpDrawText& Layout);
    void ExpandExpressions();
    bool IsZero(const Variant& AValue) const;
    TrpDrawText& Layout();

    TrpFormat* displayFormat_;
    TrpCustomMemoView* flowTo_ = nullptr;
    TrpHighlight* highlight_;
    TWideStrings* memo_;
    String partText_;
    Integer rotation_ = 0;
    String style_;
    String savedText_;
    Variant lastPrinted_ = Null;
};

class TrpMemoView : public TrpCustomMemoView {
    QV_CLASS(TrpMemoView, TrpCustomMemoView)
public:
    explicit TrpMemoView(TComponent* AOwner) : TrpCustomMemoView(AOwner) {}
    String DescriptionText() const override;
};

class TrpSysMemoView : public TrpCustomMemoView {
    QV_CLASS(TrpSysMemoView, TrpCustomMemoView)
public:
    explicit TrpSysMemoView(TComponent* AOwner) : TrpCustomMemoView(AOwner) {}
    String DescriptionText() const override;
};

// The report's layout object, or the shared one without a report.
TrpDrawText& DrawTextOf(TrpReport* Report);
