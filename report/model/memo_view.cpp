/*
 * Carries a report text object through data fetching, measuring, painting and comparison with a
 * reference object. FetchData turns a bound field or the bracketed expressions into plain text in
 * memo_, and measuring and painting then read that same memo_. SetUpLayout and ConfigureLayout
 * hand font, options, rectangles and text to a layout object that may be shared, so each use sets
 * it up afresh. Output changes the memo, so BeginOutput must come before FetchData and EndOutput
 * after it for an unbound object to get its template text back.
 */
#include "report/model/memo_view.h"

#include "framework/rtl/win32.h"

#include <memory>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/canvas.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/model/view_text.h"
#include "report/support/report_resources.h"
#include "report/support/report_utils.h"
#include "report/text/wide_strings.h"
#include "report/xml/xml_document.h"

QV_DEFINE_CLASS(TrpCustomMemoView) {
    using T = TrpCustomMemoView;
    c.Declare(L"AllowExpressions", &T::AllowExpressions, &T::AllowExpressions).Default(true);
    c.Declare(L"AllowHTMLTags", &T::AllowHTMLTags, &T::AllowHTMLTags).Default(false);
    c.Declare(L"AutoWidth", &T::AutoWidth, &T::AutoWidth).Default(false);
    c.Declare(L"CharSpacing", &T::CharSpacing, &T::CharSpacing).Default(0.0L);
    c.Declare(L"Clipped", &T::Clipped, &T::Clipped).Default(true);
    c.Declare(L"DisplayFormat", &T::DisplayFormat, &T::SetDisplayFormat);
    c.Declare(L"ExpressionDelimiters", &T::ExpressionDelimiters, &T::ExpressionDelimiters).Default(String(L"[,]"));
    c.Declare(L"FlowTo", &T::FlowTo, &T::SetFlowTo);
    c.Declare(L"GapX", &T::GapX, &T::GapX).Default(2.0L);
    c.Declare(L"GapY", &T::GapY, &T::GapY).Default(1.0L);
    c.Declare(L"HAlign", &T::HAlign, &T::HAlign).Default(haLeft);
    c.Declare(L"HideZeros", &T::HideZeros, &T::HideZeros).Default(false);
    c.Declare(L"Highlight", &T::Highlight, &T::SetHighlight).Stored(&T::IsHighlightStored);
    c.Declare(L"LineSpacing", &T::LineSpacing, &T::LineSpacing).Default(2.0L);
    // The text goes to templates through IrpMemoText.
    c.Declare(L"Memo", &T::Memo, &T::SetMemo).Stored(false);
    c.Declare(L"ParagraphGap", &T::ParagraphGap, &T::ParagraphGap).Default(0.0L);
    c.Declare(L"Rotation", &T::Rotation, &T::SetRotation).Default(0);
    c.Declare(L"RTLReading", &T::RTLReading, &T::RTLReading).Default(false);
    c.Declare(L"Style", &T::Style, &T::SetStyle);
    c.Declare(L"SuppressRepeated", &T::SuppressRepeated, &T::SuppressRepeated).Default(false);
    c.Declare(L"Underlines", &T::Underlines, &T::Underlines).Default(false);
    c.Declare(L"VAlign", &T::VAlign, &T::VAlign).Default(vaTop);
    c.Declare(L"WordBreak", &T::WordBreak, &T::WordBreak).Default(false);
    c.Declare(L"WordWrap", &T::WordWrap, &T::WordWrap).Default(true);
}

QV_DEFINE_CLASS(TrpMemoView) {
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
                                L"AllowExpressions",
                                L"AllowHTMLTags",
                                L"AutoWidth",
                                L"CharSpacing",
                                L"Clipped",
                                L"DisplayFormat",
                                L"ExpressionDelimiters",
                                L"FlowTo",
                                L"GapX",
                                L"GapY",
                                L"HAlign",
                                L"HideZeros",
                                L"Highlight",
                                L"LineSpacing",
                                L"Memo",
                                L"ParagraphGap",
                                L"Rotation",
                                L"RTLReading",
                                L"Style",
                                L"SuppressRepeated",
                                L"Underlines",
                                L"VAlign",
                                L"WordBreak",
                                L"WordWrap",
                                L"BrushStyle",
                                L"Color",
                                L"Cursor",
                                L"DataField",
                                L"DataSet",
                                L"DataSetName",
                                L"Font",
                                L"Frame",
                                L"ParentFont",
                                L"TagStr",
                                L"URL",
                                L"StretchMode"})
        c.Publish(name);
}

// Leaves out data binding, expression settings, HTML tags, FlowTo, Clipped, StretchMode and the
// line and paragraph gaps. The members still exist in the shared base class and act with the
// values they hold.
QV_DEFINE_CLASS(TrpSysMemoView) {
    for (const wchar_t* name : {L"Align",         L"Printable",      L"ShiftMode",     L"Left",
                                L"Top",           L"Width",          L"Height",        L"GroupIndex",
                                L"Restrictions",  L"Visible",        L"OnAfterData",   L"OnAfterPrint",
                                L"OnBeforePrint", L"OnPreviewClick", L"AutoWidth",     L"BrushStyle",
                                L"CharSpacing",   L"Color",          L"DisplayFormat", L"Font",
                                L"Frame",         L"GapX",           L"GapY",          L"HAlign",
                                L"HideZeros",     L"Highlight",      L"Memo",          L"ParentFont",
                                L"Rotation",      L"RTLReading",     L"Style",         L"SuppressRepeated",
                                L"VAlign",        L"WordWrap"})
        c.Publish(name);
}

namespace {

const TRect kWideArea(0, 0, 10000, 10000);

// The place of the first "[TOTALPAGES#]" in Text, case ignored, or npos.
size_t FindTotalPages(const String& Text) { return UpperCase(Text).find(L"[TOTALPAGES#]"); }

}  // namespace

TrpCustomMemoView::TrpCustomMemoView(TComponent* AOwner)
    : TrpStretcheable(AOwner),
      displayFormat_(std::make_unique<TrpFormat>()),
      highlight_(std::make_unique<TrpHighlight>()),
      memo_(std::make_unique<TWideStrings>()) {
    WriteAllProperties = false;
    // SetParentFont is virtual, but during construction C++ does not call the override of a
    // derived class such as TrpDMPMemoView.
    SetParentFont(true);
}

TrpCustomMemoView::~TrpCustomMemoView() = default;

// The free notification lets Notification clear flowTo_ when the target is destroyed; without it
// the pointer would dangle. The former target is released first, as this object no longer refers
// to it.
void TrpCustomMemoView::SetFlowTo(TrpCustomMemoView* Value) {
    if (flowTo_ == Value) return;
    if (flowTo_) flowTo_->RemoveFreeNotification(this);
    flowTo_ = Value;
    if (flowTo_) flowTo_->FreeNotification(this);
}

void TrpCustomMemoView::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == flowTo_) flowTo_ = nullptr;
}

void TrpCustomMemoView::SetMemo(TWideStrings* Value) { memo_->Assign(Value); }

bool TrpCustomMemoView::IsHighlightStored() const { return !Trim(highlight_->Condition).empty(); }

// The name is kept even when there is no report or no such style; colour, font and frame then stay
// as they are. A style that is found replaces all three.
void TrpCustomMemoView::SetStyle(const String& Value) {
    style_ = Value;
    TrpReport* report = Report();
    TrpStyleItem* item = report ? report->Style()->FindStyle(Value) : nullptr;
    if (!item) return;
    SetColor(item->Color());
    SetFont(item->Font());
    SetFrame(item->Frame());
}

String TrpCustomMemoView::Text() const { return memo_->Text(); }

void TrpCustomMemoView::SetText(const String& Value) { memo_->SetText(Value); }

TrpDrawText& DrawTextOf(TrpReport* Report) {
    if (Report && Report->DrawText()) return *Report->DrawText();
    return SharedDrawText();
}

TrpDrawText& TrpCustomMemoView::Layout() { return DrawTextOf(Report()); }

// ---- geometry ----------------------------------------------------------------------------------

void TrpCustomMemoView::PrepareDraw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX,
                                    Extended AOffsetY) {
    inherited::PrepareDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    const TrpFrame& f = *Frame();
    const Integer gx = Px(ScaleX * GapX), gy = Px(ScaleY * GapY);
    // The text area lies inside the gaps and the inner part of the frame. With GapX 2, scale 1 and
    // left and right frames 3 wide, the left edge moves in by 2 + (3 - 1) / 2 = 3 and the right
    // one by 2 + Px(1.5), less the 1 added at the end.
    TextRect.Left = X + gx + (f.Typ.Contains(ftLeft) ? Px((ScaleX * f.Width - 1) / 2) : 0);
    TextRect.Top = Y + gy + (f.Typ.Contains(ftTop) ? Px((ScaleY * f.Width - 1) / 2) : 0);
    TextRect.Right = X1 - gx - (f.Typ.Contains(ftRight) ? Px(ScaleX * f.Width / 2) : 0) + 1;
    TextRect.Bottom = Y1 - gy - (f.Typ.Contains(ftBottom) ? Px(ScaleY * f.Width / 2) : 0) + 1;
}

// What a width needs beyond the text itself, unscaled. GapX 2, left and right frames 3 wide and a
// shadow of 4 give 4 + 1 + 1.5 + 4 = 10.5. The gap and frame terms follow PrepareDraw; change them
// together, or a measured text no longer fits its rectangle.
Extended TrpCustomMemoView::HorizontalInset() const {
    const TrpFrame& f = *Frame();
    Extended inset = 2 * GapX;
    if (f.Typ.Contains(ftLeft)) inset += (f.Width - 1) / 2;
    if (f.Typ.Contains(ftRight)) inset += f.Width / 2;
    if (f.DropShadow) inset += f.ShadowWidth;
    return inset;
}

Extended TrpCustomMemoView::VerticalInset() const {
    const TrpFrame& f = *Frame();
    Extended inset = 2 * GapY;
    if (f.Typ.Contains(ftTop)) inset += (f.Width - 1) / 2;
    if (f.Typ.Contains(ftBottom)) inset += f.Width / 2;
    if (f.DropShadow) inset += f.ShadowWidth;
    return inset;
}

// Besides the layout it changes the object's own Color when the highlight is active. Paint,
// CalcHeight, CalcWidth and FitPart therefore note the colour beforehand and put it back.
void TrpCustomMemoView::SetUpLayout(TrpDrawText& Layout) {
    if (highlight_->Active) {
        Layout.SetFont(highlight_->Font());
        SetColor(highlight_->Color);
    } else {
        Layout.SetFont(Font());
    }
    Layout.SetOptions(WordWrap, AllowHTMLTags, rotation_, Clipped, WordBreak, RTLReading);
    Layout.SetGaps(LineSpacing, CharSpacing, ParagraphGap);
}

void TrpCustomMemoView::ConfigureLayout(TrpDrawText& Layout, TCanvas* ACanvas, Extended AScaleX, Extended AScaleY,
                                        Extended AOffsetX, Extended AOffsetY) {
    SetUpLayout(Layout);
    // The automatic width comes from text measured in the wide area, and the object is really
    // resized, not just drawn wider. In the designer it keeps the size it was given.
    if (AutoWidth && !CreatedByDesigner()) {
        Layout.SetDimensions(kWideArea, kWideArea, 1, 1);
        Layout.SetText(memo_.get());
        const Extended oldWidth = Width();
        SetWidth(Layout.CalcWidth() + HorizontalInset());
        // The edge or centre the text is aligned to stays put. Going from Left 50 and width 100 to
        // width 60, right alignment gives 100 + 50 - 60 = 90 and centring (100 - 60) / 2 + 50 =
        // 70.
        if (HAlign == haRight)
            SetLeft(oldWidth + Left() - Width());
        else if (HAlign == haCenter)
            SetLeft((oldWidth - Width()) / 2 + Left());
        if (Parent()) Parent()->ArrangeChildren();
    }
    PrepareDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    // Both PrepareDraw calls write TextRect, so the device rectangle is copied before the second
    // call works out the unscaled one. The layout needs both, with the scale between them.
    const TRect device = TextRect;
    PrepareDraw(ACanvas, 1, 1, 0, 0);
    Layout.SetDimensions(TextRect, device, AScaleX, AScaleY);
    Layout.SetText(memo_.get());
}

// ---- drawing -----------------------------------------------------------------------------------

void TrpCustomMemoView::Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX,
                              Extended AOffsetY) {
    // The page count goes into the memo itself and stays there, so this is not done in the
    // designer, where the placeholder must remain.
    if (!CreatedByDesigner()) ReplaceTotalPages();
    const TColor keptColor = Color();
    TrpDrawTextUse layout(Layout());
    std::unique_ptr<TWideStrings> kept;
    // In the designer a bound object shows its binding, such as [Orders."Total"], in place of its
    // text. The memo holds this only until the layout has been set up.
    if (CreatedByDesigner() && HasDataBinding()) {
        kept = std::make_unique<TWideStrings>();
        kept->Assign(memo_.get());
        memo_->SetText(L"[" + DataSetName() + L".\"" + DataField() + L"\"]");
    }
    ConfigureLayout(*layout, ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    if (kept) memo_->Assign(kept.get());
    TrpView::Paint(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    if (Underlines && rotation_ == 0) {
        Canvas->Pen()->SetStyle(psSolid);
        Canvas->Pen()->SetMode(pmCopy);
        Canvas->Pen()->SetColor(Frame()->Color);
        Canvas->Pen()->SetWidth(FrameWidth);
        // Each line is worked out from k, so rounding errors do not add up: with Y 100 and a step
        // of 17.5 the lines fall at 117.5, 135 and 152.5 before Px. A step of zero or less must
        // end the loop, as y would never reach Y1.
        const Extended step = layout->LineHeight() * ScaleY;
        for (Integer k = 1;; ++k) {
            const Integer y = Px(Y + step * k);
            if (y >= Y1 || step <= 0) break;
            Canvas->MoveTo(X, y);
            Canvas->LineTo(X1, y);
        }
        Canvas->Pen()->SetWidth(1);
    }
    layout->DrawTo(ACanvas, HAlign, VAlign);
    SetColor(keptColor);
}

// The highlight's colour is put back at once, since only its font matters for measuring. Without
// AutoWidth the text is laid out in the present width, so the width must be settled before the
// height is asked for.
Extended TrpCustomMemoView::CalcHeight() {
    TrpDrawTextUse layout(Layout());
    const TColor keptColor = Color();
    SetUpLayout(*layout);
    SetColor(keptColor);
    if (AutoWidth) {
        layout->SetDimensions(kWideArea, kWideArea, 1, 1);
    } else {
        PrepareDraw(nullptr, 1, 1, 0, 0);
        layout->SetDimensions(TextRect, TextRect, 1, 1);
    }
    layout->SetText(memo_.get());
    return static_cast<Extended>(Px(layout->CalcHeight() + VerticalInset()));
}

Extended TrpCustomMemoView::CalcWidth() {
    TrpDrawTextUse layout(Layout());
    const TColor keptColor = Color();
    SetUpLayout(*layout);
    SetColor(keptColor);
    layout->SetDimensions(kWideArea, kWideArea, 1, 1);
    layout->SetText(memo_.get());
    return static_cast<Extended>(Px(layout->CalcWidth() + HorizontalInset()));
}

// Starts the splitting of a long text: partText_ holds what is still to be placed, and each
// FitPart takes its share from it.
void TrpCustomMemoView::BeginPart() { partText_ = Text(); }

// Puts what fits the present size into the memo and leaves the rest in partText_ for the next
// call. Returns the layout's free height, or the whole Height() when that is zero.
Extended TrpCustomMemoView::FitPart() {
    const TColor keptColor = Color();
    TrpDrawTextUse layout(Layout());
    SetText(partText_);
    ConfigureLayout(*layout, nullptr, 1, 1, 0, 0);
    partText_ = layout->TextBeyondBounds();
    String fitted = layout->SourceText();
    // A line break left at the cut is dropped, as it would end the part with an empty line.
    if (fitted.size() >= 2 && fitted.compare(fitted.size() - 2, 2, L"\r\n") == 0) fitted.resize(fitted.size() - 2);
    SetText(fitted);
    const Extended free = layout->FreeHeight();
    SetColor(keptColor);
    return free == 0 ? Height() : free;
}

// ---- output ------------------------------------------------------------------------------------

void TrpCustomMemoView::BeginOutput() {
    inherited::BeginOutput();
    // Only text of the template needs keeping; a bound object takes its text from the field at
    // each FetchData.
    if (!HasDataBinding()) savedText_ = Text();
}

void TrpCustomMemoView::EndOutput() {
    if (!HasDataBinding()) SetText(savedText_);
    inherited::EndOutput();
}

// Strings, Null and Empty do not count as zero, so even the text "0" is left alone by HideZeros. A
// value that cannot be compared with 0 counts as not zero too.
bool TrpCustomMemoView::IsZero(const Variant& AValue) const {
    if (VarIsStr(AValue) || VarIsNull(AValue) || VarIsEmpty(AValue)) return false;
    try {
        return VarSameValue(AValue, Variant(0));
    } catch (const Exception&) {
        return false;
    }
}

// The order matters. The text is made and zeros are hidden, then the value is handed to the report
// before the highlight condition is calculated, so that the condition can refer to it. Repeats are
// judged on the finished text, and what does not fit is split off last.
void TrpCustomMemoView::FetchData() {
    inherited::FetchData();
    TrpReport* report = Report();
    if (HasDataBinding()) {
        TrpDataSet* data = DataSet();
        if (data->IsBlobField(DataField())) {
            data->CopyBlobTo(DataField(), memo_.get());
        } else {
            Value = data->Value(DataField());
            SetText(displayFormat_->Kind != fkText ? FormatValue(Value) : data->DisplayText(DataField()));
        }
        if (HideZeros && IsZero(Value)) SetText(String());
    } else if (AllowExpressions) {
        ExpandExpressions();
    }
    if (report) report->SetValueVariable(Value);
    highlight_->Active = false;
    if (report && !highlight_->Condition.empty()) highlight_->Active = report->Calc(highlight_->Condition).AsBoolean();
    if (SuppressRepeated) {
        const String text = Text();
        // Null means nothing has been printed yet, so the first text gets through. The texts A, A,
        // A, B print as A, blank, blank, B, because lastPrinted_ keeps A while repeats are
        // blanked.
        if (VarIsNull(lastPrinted_) || VarToStr(lastPrinted_) != text)
            lastPrinted_ = text;
        else
            SetText(String());
    }
    if (flowTo_) {
        BeginPart();
        FitPart();
        flowTo_->SetText(partText_);
        // The text passed on is already expanded; brackets in it that came from data must not be
        // evaluated as expressions.
        flowTo_->AllowExpressions = false;
    }
}

// Replaces delimited expressions by their formatted values, from left to right. The delimiters
// "[,]" split into "[" and "]", and "<%,%>" into "<%" and "%>". With no comma, or with either part
// empty, the text stays as it is.
void TrpCustomMemoView::ExpandExpressions() {
    const size_t comma = ExpressionDelimiters.find(L',');
    const String open = ExpressionDelimiters.substr(0, comma);
    const String close = comma == String::npos ? String() : ExpressionDelimiters.substr(comma + 1, 255);
    String s = Text();
    if (open.empty() || close.empty() || s.find(open) == String::npos) return;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(open, from);
        if (at == String::npos) break;
        // These positions count from 1, while find counts from 0. In "a[x]b" at is 1 and start 2;
        // end comes back as 4, the place of "]", so substr(4) yields the remaining "b".
        Integer start = static_cast<Integer>(at) + 1, end = start;
        const String expr = ExtractBracketed(s, open, close, start, end);
        // Unbalanced: the scan ran to the end without the closing delimiter.
        const auto last = static_cast<size_t>(end);
        if (last > s.size() || last < close.size() || s.compare(last - close.size(), close.size(), close) != 0 ||
            last < at + open.size() + close.size())
            break;
        const String value = EvaluateAndFormat(expr);
        s = s.substr(0, at) + value + s.substr(last);
        // The search goes on behind the inserted value, so brackets inside a value are not
        // evaluated, and a [TotalPages#] put back as text does not keep the loop running.
        from = at + value.size();
    }
    SetText(s);
}

String TrpCustomMemoView::EvaluateAndFormat(const String& Expression) {
    String expr = Expression;
    std::unique_ptr<TrpFormat> format;
    // A format may follow the expression after " #": "Price #n%2,2f" calculates Price and formats
    // it with "%2.2f" and a comma as decimal separator. A ")" further on is taken to mean that the
    // mark lies inside the expression, which is then left whole.
    if (const size_t at = expr.find(L" #"); at != String::npos) {
        const String formatText = expr.substr(at + 2);
        if (formatText.find(L')') == String::npos) {
            expr = expr.substr(0, at);
            format = std::make_unique<TrpFormat>();
            const WideChar kind = formatText.empty() ? L' ' : formatText[0];
            format->FormatStr = formatText.empty() ? String() : formatText.substr(1, 255);
            switch (kind) {
            case L'B':
            case L'b': format->Kind = fkBoolean; break;
            case L'D':
            case L'd':
            case L'T':
            case L't': format->Kind = fkDateTime; break;
            case L'N':
            case L'n':
                format->Kind = fkNumeric;
                for (WideChar& c : format->FormatStr) {
                    if (c == L',' || c == L'-') {
                        format->DecimalSeparator = String(1, c);
                        c = L'.';
                    }
                }
                break;
            default: format->Kind = fkText; break;
            }
        }
    }
    // The placeholder is put back as text here, and Paint or SearchText swaps it for TotalPages
    // later.
    if (UpperCase(expr) == L"TOTALPAGES#")
        Value = String(L"[TotalPages#]");
    else
        Value = Report() ? Report()->Calc(expr) : Variant(Null);
    if (HideZeros && IsZero(Value)) return {};
    return FormatValue(Value, format.get());
}

String TrpCustomMemoView::FormatValue(const Variant& AValue, TrpFormat* Format) {
    if (VarIsNull(AValue)) return {};
    TrpFormat* f = Format ? Format : displayFormat_.get();
    try {
        switch (f->Kind) {
        case fkText: return VarToStr(AValue);
        case fkNumeric: {
            // A format starting with # is a mask for FormatFloat; others, such as "%2.2f", go to
            // Format. The value 12.5 then becomes 12.50, and 12,50 when the format asks for a
            // comma and the global separator is a point.
            String s = !f->FormatStr.empty() && f->FormatStr[0] == L'#' ? FormatFloat(f->FormatStr, AValue.AsExtended())
                                                                        : ::Format(f->FormatStr, {AValue.AsExtended()});
            if (f->DecimalSeparator.size() == 1 && f->DecimalSeparator[0] != DecimalSeparator) {
                for (WideChar& c : s)
                    if (c == DecimalSeparator) c = f->DecimalSeparator[0];
            }
            return s;
        }
        case fkDateTime: return FormatDateTime(f->FormatStr, AValue.AsDateTime());
        case fkBoolean: {
            // The words for false and true, in that order: "No,Yes" gives No for false and Yes for
            // true. Without a comma, true prints nothing and false prints the whole string.
            const size_t comma = f->FormatStr.find(L',');
            const bool isTrue = VarSameValue(AValue, Variant(true));
            if (isTrue) return comma == String::npos ? String() : f->FormatStr.substr(comma + 1, 255);
            return f->FormatStr.substr(0, comma);
        }
        }
    } catch (const Exception&) {
    }
    // A value of no text at all (an array) prints nothing.
    try {
        return VarToStr(AValue);
    } catch (const Exception&) {
        return {};
    }
}

void TrpCustomMemoView::ReplaceTotalPages() {
    if (!AllowExpressions) return;
    String s = Text();
    const size_t at = FindTotalPages(s);
    if (at == String::npos) return;
    // The placeholder is 13 characters long. Its place was found in an upper-cased copy, so this
    // relies on UpperCase keeping the length of the text.
    s.replace(at, 13, std::to_wstring(TotalPages));
    SetText(s);
}

// Gives the text with the page count filled in, as Paint would, but works on a copy, so a search
// leaves the memo unchanged.
String TrpCustomMemoView::SearchText() {
    String s = Text();
    if (AllowExpressions) {
        if (const size_t at = FindTotalPages(s); at != String::npos) s.replace(at, 13, std::to_wstring(TotalPages));
    }
    return s;
}

// Adds to the inherited items the settings that differ from Reference. If Reference is not a memo
// there is nothing to compare with, and the inherited items are returned alone.
AnsiString TrpCustomMemoView::DiffText(TrpComponent* Reference) {
    AnsiString s = inherited::DiffText(Reference);
    auto* r = dynamic_cast<TrpCustomMemoView*>(Reference);
    if (!r) return s;
    if (r->AutoWidth != AutoWidth) s += Item("AutoWidth", BoolText(AutoWidth));
    if (FloatsDiffer(r->CharSpacing, CharSpacing)) s += Item("CharSpacing", FloatText(CharSpacing));
    if (FloatsDiffer(r->GapX, GapX)) s += Item("GapX", FloatText(GapX));
    if (FloatsDiffer(r->GapY, GapY)) s += Item("GapY", FloatText(GapY));
    if (r->HAlign != HAlign) s += Item("HAlign", IntText(HAlign));
    if (r->highlight_->Active != highlight_->Active) s += Item("Highlight.Active", BoolText(highlight_->Active));
    if (FloatsDiffer(r->LineSpacing, LineSpacing)) s += Item("LineSpacing", FloatText(LineSpacing));
    // The text is written without comparing it, even when it equals that of the reference. It
    // becomes UTF-8 before it is escaped, since the result is a byte string.
    s += Item("u", XMLEscape(ToUtf8(StoredMemoText(Text()))));
    if (FloatsDiffer(r->ParagraphGap, ParagraphGap)) s += Item("ParagraphGap", FloatText(ParagraphGap));
    if (r->rotation_ != rotation_) s += Item("Rotation", IntText(rotation_));
    if (r->RTLReading != RTLReading) s += Item("RTLReading", BoolText(RTLReading));
    if (r->Underlines != Underlines) s += Item("Underlines", BoolText(Underlines));
    if (r->VAlign != VAlign) s += Item("VAlign", IntText(VAlign));
    if (r->WordWrap != WordWrap) s += Item("WordWrap", BoolText(WordWrap));
    return s;
}

String TrpMemoView::DescriptionText() const { return Resources().Get(L"obText"); }

String TrpSysMemoView::DescriptionText() const { return Resources().Get(L"obSysText"); }
