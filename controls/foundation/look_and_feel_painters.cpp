// The root painter and the Standard, Flat and UltraFlat painters.
#include "controls/foundation/look_and_feel_painters.h"

#include <algorithm>

#include "controls/foundation/painter_resources.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

QV_DEFINE_CLASS(TqxCustomLookAndFeelPainter) { c.Singleton(); }

QV_DEFINE_CLASS(TqxStandardLookAndFeelPainter) { c.Singleton(); }

QV_DEFINE_CLASS(TqxFlatLookAndFeelPainter) { c.Singleton(); }

QV_DEFINE_CLASS(TqxUltraFlatLookAndFeelPainter) { c.Singleton(); }

Integer qxTextFlags(TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis) {
    static const Integer horizontal[] = {qxAlignLeft, qxAlignRight, qxAlignHCenter};
    static const Integer vertical[] = {qxAlignTop, qxAlignBottom, qxAlignVCenter};
    return horizontal[AAlignHorz] | vertical[AAlignVert] | (AMultiLine ? qxWordBreak : qxSingleLine) |
           (AShowEndEllipsis ? qxShowEndEllipsis : 0);
}

namespace {

TRect Moved(TRect R, Integer DX, Integer DY) {
    OffsetRect(R.AsRect(), DX, DY);
    return R;
}

// Pen and brush come back as they were when the drawing ends, also when it throws.
class TToolsScope {
public:
    explicit TToolsScope(TqxCanvas* ACanvas)
        : canvas_(ACanvas),
          pen_(ACanvas->GetPen()->Color()),
          brush_(ACanvas->GetBrush()->Color()),
          style_(ACanvas->GetBrush()->Style()) {}
    TToolsScope(const TToolsScope&) = delete;
    TToolsScope& operator=(const TToolsScope&) = delete;
    ~TToolsScope() {
        canvas_->GetPen()->SetColor(pen_);
        canvas_->SetBrushColor(brush_);
        if (canvas_->GetBrush()->Style() != style_) canvas_->GetBrush()->SetStyle(style_);
    }

private:
    TqxCanvas* canvas_;
    TColor pen_;
    TColor brush_;
    TBrushStyle style_;
};

void FillPolygon(TqxCanvas* ACanvas, std::span<const TPoint> APoints, TColor AColor) {
    TToolsScope tools(ACanvas);
    ACanvas->GetBrush()->SetStyle(bsSolid);
    ACanvas->SetBrushColor(AColor);
    ACanvas->GetPen()->SetColor(AColor);
    ACanvas->Polygon(APoints);
}

void Fill(TqxCanvas* ACanvas, const TRect& R, TColor AColor) {
    ACanvas->SetBrushColor(AColor);
    ACanvas->FillRect(R);
}

void Line(TqxCanvas* ACanvas, Integer X1, Integer Y1, Integer X2, Integer Y2) {
    ACanvas->MoveTo(X1, Y1);
    ACanvas->LineTo(X2, Y2);
}

// The painter of another class, for operations one look borrows from another.
const TqxCustomLookAndFeelPainter* PainterOf(TClass AClass) { return ClassOps<TqxCustomLookAndFeelPainter>(AClass); }

}  // namespace

void qxDrawRing(TqxCanvas* ACanvas, const TRect& R, TColor ALeftTop, TColor ARightBottom) {
    ACanvas->DrawComplexFrame(R, ALeftTop, ARightBottom, qxBordersAll, 1);
}

TRect qxInflated(const TRect& R, Integer ADelta) {
    TRect result = R;
    InflateRect(result.AsRect(), -ADelta, -ADelta);
    return result;
}

// ---------------------------------------------------------------- root painter

TqxArrowPoints TqxCustomLookAndFeelPainter::CalculateArrowPoints(TRect R, TqxArrowDirection ADirection,
                                                                 bool AProportional) const {
    if (AProportional) {
        const Integer d = R.Width() - R.Height();
        if (d > 0)
            InflateRect(R.AsRect(), -(d / 2), 0);
        else
            InflateRect(R.AsRect(), 0, -((-d) / 2));
    }
    Integer w, h;
    if (ADirection == adUp || ADirection == adDown) {
        w = (R.Width() - 1) / 2;
        if (w % 2 == 0) ++w;
        h = w / 2 + 1;
    } else {
        h = (R.Height() - 1) / 2;
        if (h % 2 == 0) ++h;
        w = h / 2 + 1;
    }
    const Integer xc = (R.Left + R.Right - w) / 2;
    const Integer ym = MulDiv(R.Top + R.Bottom - h, 1, 2);
    const Integer xm = (R.Left + R.Right - 1) / 2;
    const Integer yc = (R.Top + R.Bottom) / 2;
    switch (ADirection) {
    case adUp: return {TPoint(xm, ym), TPoint(xc, ym + h - 1), TPoint(xc + w - 1, ym + h - 1)};
    case adDown: return {TPoint(xc, ym), TPoint(xc + w - 1, ym), TPoint(xm, ym + h - 1)};
    case adLeft: return {TPoint(xc, yc), TPoint(xc + w - 1, ym), TPoint(xc + w - 1, ym + h - 1)};
    default: return {TPoint(xc, ym), TPoint(xc + w - 1, yc), TPoint(xc, ym + h - 1)};
    }
}

void TqxCustomLookAndFeelPainter::DrawDownArrow(TqxCanvas* ACanvas, const TRect& R, TColor AColor) const {
    Integer w = R.Width() / 2;
    if (w % 2 == 0) ++w;
    const Integer h = w / 2 + 1;
    const Integer x = (R.Left + R.Right - w) / 2;
    const Integer y = MulDiv(R.Top + R.Bottom - h, 1, 2);
    const TPoint points[] = {TPoint(x, y), TPoint(x + w - 1, y), TPoint(x + w / 2, y + h - 1)};
    FillPolygon(ACanvas, points, AColor);
}

void TqxCustomLookAndFeelPainter::DrawCellContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect, Integer,
                                                  TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                  bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                  TColor ATextColor, TColor ABkColor,
                                                  const TqxDrawBackgroundEvent& AOnDrawBackground, bool) const {
    if (!(AOnDrawBackground && AOnDrawBackground(AOnDrawBackground.Data(), ACanvas, R))) Fill(ACanvas, R, ABkColor);
    if (AText.empty()) return;
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    ACanvas->GetBrush()->SetStyle(bsClear);
    if (AFont) ACanvas->SetFont(AFont);
    ACanvas->GetFont()->SetColor(ATextColor);
    ACanvas->DrawText(AText, ATextRect, qxTextFlags(AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis));
}

TRect TqxCustomLookAndFeelPainter::FooterCellContentBounds(const TRect& R) const {
    return qxInflated(R, FooterCellFrameWidth());
}

TRect TqxCustomLookAndFeelPainter::FooterCellTextBounds(const TRect& R) const {
    return qxInflated(FooterCellContentBounds(R), 2);
}

void TqxCustomLookAndFeelPainter::DrawArrow(TqxCanvas* ACanvas, const TRect& R, TqxArrowDirection ADirection,
                                            TColor AColor) const {
    const TqxArrowPoints points = CalculateArrowPoints(R, ADirection, true);
    FillPolygon(ACanvas, points, AColor);
}

void TqxCustomLookAndFeelPainter::DrawArrowButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                  TqxArrowDirection ADirection, bool AWithButton) const {
    if (AWithButton)
        DrawButtonBackground(ACanvas, R, AState);
    else
        Fill(ACanvas, R, ButtonFaceColor(AState));
    const TqxArrowPoints points = CalculateArrowPoints(R, ADirection, false);
    FillPolygon(ACanvas, points, ButtonGlyphColor(AState, clDefault));
}

void TqxCustomLookAndFeelPainter::DrawButtonBackground(TqxCanvas* ACanvas, const TRect& R,
                                                       TqxButtonState AState) const {
    ACanvas->GetBrush()->SetStyle(bsSolid);
    Fill(ACanvas, R, ButtonFaceColor(AState));
    DrawButtonFrame(ACanvas, R, AState);
}

void TqxCustomLookAndFeelPainter::DrawButtonGlyphArrow(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                       TqxArrowDirection ADirection) const {
    TRect r = R;
    if (AState == qxbsPressed) r = Moved(r, ButtonPressedShift(), ButtonPressedShift());
    const TqxArrowPoints points = CalculateArrowPoints(r, ADirection, true);
    if (AState == qxbsDisabled) {
        TqxArrowPoints moved = points;
        for (TPoint& p : moved) p = TPoint(p.X + 1, p.Y + 1);
        FillPolygon(ACanvas, moved, clBtnHighlight);
        FillPolygon(ACanvas, points, clBtnShadow);
    } else
        FillPolygon(ACanvas, points, ButtonGlyphColor(AState, clDefault));
}

TRect TqxCustomLookAndFeelPainter::ButtonFocusBounds(TqxCanvas*, const TRect& R) const {
    const TRect bounds = qxInflated(R, 4);
    return bounds.IsEmpty() ? R : bounds;
}

TRect TqxCustomLookAndFeelPainter::GroupButtonMargins(Integer, Integer) const {
    const Integer w = ButtonFrameWidth(qxbsNormal);
    return TRect(w, w, w, w);
}

TColor TqxCustomLookAndFeelPainter::ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor) const {
    if (AState == qxbsDisabled) return clBtnShadow;
    return ADefaultColor == clDefault ? clBtnText : ADefaultColor;
}

void TqxCustomLookAndFeelPainter::DrawPushButton(TqxCanvas* ACanvas, const TRect& R, const String& ACaption,
                                                 TqxButtonState AState, bool AWithFrame, TColor AColor,
                                                 TColor ATextColor) const {
    TRect r = R;
    if (AWithFrame) {
        DrawButtonFrame(ACanvas, r, AState);
        r = qxInflated(r, ButtonFrameWidth(AState));
    }
    if (AColor == clDefault) AColor = ButtonFaceColor(AState);
    ACanvas->GetBrush()->SetStyle(bsSolid);
    Fill(ACanvas, r, AColor);
    if (ATextColor == clDefault) ATextColor = ButtonGlyphColor(AState, clDefault);
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    ACanvas->GetFont()->SetColor(ATextColor);
    ACanvas->GetBrush()->SetStyle(bsClear);
    if (r.Height() % 2 != 0) --r.Bottom;
    if (r.Height() < 18) --r.Top;
    if (AState == qxbsPressed) r = Moved(r, ButtonPressedShift(), ButtonPressedShift());
    if (!ACaption.empty())
        ACanvas->DrawText(ACaption, r, qxAlignHCenter | qxAlignVCenter | qxSingleLine | qxShowPrefix,
                          AState != qxbsDisabled);
}

void TqxCustomLookAndFeelPainter::DrawGroupButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, Integer,
                                                  Integer, TColor) const {
    DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
}

void TqxCustomLookAndFeelPainter::DrawChevronButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                    TqxButtonState AState) const {
    DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
    TToolsScope tools(ACanvas);
    ACanvas->GetPen()->SetColor(ButtonGlyphColor(AState, clDefault));
    const Integer x0 = (R.Left + R.Right - 7) / 2;
    const Integer y0 = (R.Top + R.Bottom - 8) / 2;
    for (Integer y : {y0, y0 + 1, y0 + 4, y0 + 5}) {
        // Seven pixels wide, the middle three rows above (up) or below the ends.
        const TPoint up[] = {TPoint(x0, y + 3), TPoint(x0 + 3, y), TPoint(x0 + 7, y + 4)};
        const TPoint down[] = {TPoint(x0, y), TPoint(x0 + 3, y + 3), TPoint(x0 + 7, y - 1)};
        ACanvas->Polyline(AExpanded ? std::span<const TPoint>(up) : std::span<const TPoint>(down));
    }
}

void TqxCustomLookAndFeelPainter::DrawExpandCross(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                  TColor AColor) const {
    const Integer cx = (R.Left + R.Right) / 2;
    const Integer cy = (R.Top + R.Bottom) / 2;
    const Integer h = (R.Width() - 4) / 2;
    Fill(ACanvas, TRect(cx - h, cy, cx + h + 1, cy + 1), AColor);
    if (!AExpanded) Fill(ACanvas, TRect(cx, cy - h, cx + 1, cy + h + 1), AColor);
}

void TqxCustomLookAndFeelPainter::DrawPlusMinusBox(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                   TColor AFrameColor, TColor AColor) const {
    ACanvas->FrameRect(R, AFrameColor);
    if (AColor != clDefault) Fill(ACanvas, qxInflated(R, 1), AColor);
    DrawExpandCross(ACanvas, R, AExpanded, clBtnText);
}

bool TqxCustomLookAndFeelPainter::PointInChevronButton(const TRect& R, const TPoint& P) const {
    return PtInRect(R.AsRect(), POINT{P.X, P.Y}) != FALSE;
}

TColor TqxCustomLookAndFeelPainter::CheckBoxBackgroundColor(TqxButtonState AState) const {
    return AState == qxbsPressed || AState == qxbsDisabled ? clBtnFace : clWindow;
}

void TqxCustomLookAndFeelPainter::DrawCheckBoxInterior(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                       bool AChecked, TColor ACheckColor) const {
    Fill(ACanvas, R, CheckBoxBackgroundColor(AState));
    if (!AChecked) return;
    TToolsScope tools(ACanvas);
    ACanvas->GetPen()->SetColor(ACheckColor);
    const Integer w = R.Width() - 2;
    const Integer h = R.Height() - 4;
    const Integer x = (R.Left + R.Right) / 2 - 1;
    const Integer y0 = (R.Top + R.Bottom + h) / 2 - 2;
    for (Integer d = 0; d < 3; ++d) {
        const TPoint mark[] = {TPoint(x + 1 - w / 2, y0 + d - h / 2), TPoint(x, y0 + d),
                               TPoint(x + w / 2 + 2, y0 + d - h)};
        ACanvas->Polyline(mark);
    }
}

void TqxCustomLookAndFeelPainter::DrawCheckBox(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                               bool AChecked) const {
    DrawCheckBoxFrame(ACanvas, R, AState);
    DrawCheckBoxInterior(ACanvas, qxInflated(R, CheckBoxFrameWidth()), AState, AChecked,
                         AState == qxbsDisabled ? clGrayText : clBtnText);
}

void TqxCustomLookAndFeelPainter::DrawRadioButton(TqxCanvas* ACanvas, Integer X, Integer Y, TqxButtonState AState,
                                                  bool AChecked, bool AFocused, TColor ABkColor,
                                                  bool ASecondHighlight) const {
    const Integer style = PainterStyle();
    const Integer kind = style == qxpsFlat ? 0 : style == qxpsUltraFlat ? 2 : style == qxpsOffice11 ? 3 : 1;
    GetRadioButtonImageList()->Draw(ACanvas, X, Y, kind, AState, AChecked, AFocused, ABkColor, ASecondHighlight);
}

void TqxCustomLookAndFeelPainter::DrawHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                             TqxNeighbors ANeighbors, TqxBorders ABorders, TqxButtonState AState,
                                             TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                             bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                             TColor ATextColor, TColor ABkColor,
                                             const TqxDrawBackgroundEvent& AOnDrawBackground, bool) const {
    DrawHeaderFrame(ACanvas, R, ANeighbors, ABorders);
    DrawCellContent(ACanvas, HeaderContentBounds(R, ABorders), ATextRect, AState, AAlignHorz, AAlignVert, AMultiLine,
                    AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
}

void TqxCustomLookAndFeelPainter::DrawInsetHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                  TqxNeighbors ANeighbors, TqxBorders ABorders, TqxButtonState AState,
                                                  TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                  bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                  TColor ATextColor, TColor ABkColor,
                                                  const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawHeader(ACanvas, R, ATextRect, ANeighbors, ABorders, AState, AAlignHorz, AAlignVert, AMultiLine,
               AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
}

void TqxCustomLookAndFeelPainter::DrawHeaderSection(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                    TqxNeighbors, TqxBorders ABorders, TqxButtonState AState,
                                                    TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                    bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                    TColor ATextColor, TColor ABkColor) const {
    DrawHeaderSectionFrame(ACanvas, R, ABorders, AState);
    DrawHeaderSectionContent(ACanvas, HeaderSectionContentBounds(R, AState), ATextRect, AState, AAlignHorz, AAlignVert,
                             AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor);
}

void TqxCustomLookAndFeelPainter::DrawHeaderSectionContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                           TqxButtonState AState, TAlignment AAlignHorz,
                                                           TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                           bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                           TColor ATextColor, TColor ABkColor) const {
    Fill(ACanvas, R, ABkColor);
    DrawHeaderSectionText(ACanvas, HeaderSectionTextBounds(ATextRect, AState), AState, AAlignHorz, AAlignVert,
                          AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor);
}

void TqxCustomLookAndFeelPainter::DrawHeaderSectionText(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                        TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                                                        bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                                                        TFont* AFont, TColor ATextColor) const {
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    ACanvas->GetBrush()->SetStyle(bsClear);
    if (AText.empty()) return;
    if (AFont) ACanvas->SetFont(AFont);
    const Integer flags = qxTextFlags(AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis);
    if (AState == qxbsDisabled) {
        ACanvas->GetFont()->SetColor(clBtnHighlight);
        ACanvas->DrawText(AText, Moved(R, 1, 1), flags);
        ACanvas->GetFont()->SetColor(clBtnShadow);
    } else
        ACanvas->GetFont()->SetColor(ATextColor);
    ACanvas->DrawText(AText, R, flags);
}

TRect TqxCustomLookAndFeelPainter::HeaderOuterBounds(const TRect& R, TqxNeighbors ANeighbors,
                                                     TqxBorders ABorders) const {
    const TqxBorders visible = HeaderVisibleBorders(ANeighbors);
    const Integer w = HeaderFrameWidth();
    TRect result = R;
    if (ABorders.Contains(bLeft) && !visible.Contains(bLeft)) result.Left -= w;
    if (ABorders.Contains(bTop) && !visible.Contains(bTop)) result.Top -= w;
    if (ABorders.Contains(bRight) && !visible.Contains(bRight)) result.Right += w;
    if (ABorders.Contains(bBottom) && !visible.Contains(bBottom)) result.Bottom += w;
    return result;
}

TRect TqxCustomLookAndFeelPainter::HeaderContentBounds(const TRect& R, TqxBorders ABorders) const {
    const Integer w = HeaderFrameWidth();
    TRect result = R;
    if (ABorders.Contains(bLeft)) result.Left += w;
    if (ABorders.Contains(bTop)) result.Top += w;
    if (ABorders.Contains(bRight)) result.Right -= w;
    if (ABorders.Contains(bBottom)) result.Bottom -= w;
    return result;
}

TRect TqxCustomLookAndFeelPainter::HeaderSectionTextBounds(const TRect& R, TqxButtonState AState) const {
    return AState == qxbsPressed ? Moved(R, 1, 1) : R;
}

TRect TqxCustomLookAndFeelPainter::HeaderSectionContentBounds(const TRect& R, TqxButtonState AState) const {
    return qxInflated(R, HeaderSectionFrameWidth(AState));
}

Integer TqxCustomLookAndFeelPainter::HeaderWidthForText(TqxCanvas* ACanvas, TqxBorders ABorders, const String& AText,
                                                        TFont* AFont) const {
    if (AFont) ACanvas->SetFont(AFont);
    Integer width = ACanvas->TextWidth(AText) + 4;
    if (ABorders.Contains(bLeft)) width += HeaderFrameWidth();
    if (ABorders.Contains(bRight)) width -= HeaderFrameWidth();
    return width;
}

void TqxCustomLookAndFeelPainter::DrawFooterCell(TqxCanvas* ACanvas, const TRect& R, TAlignment AAlignHorz,
                                                 TqxAlignmentVert AAlignVert, bool AMultiLine, const String& AText,
                                                 TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                 const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawFooterCellFrame(ACanvas, R);
    DrawCellContent(ACanvas, FooterCellContentBounds(R), FooterCellTextBounds(R), 0, AAlignHorz, AAlignVert, AMultiLine,
                    false, AText, AFont, ATextColor, ABkColor, AOnDrawBackground, true);
}

void TqxCustomLookAndFeelPainter::DrawFooterSeparator(TqxCanvas* ACanvas, const TRect& R) const {
    Fill(ACanvas, R, FooterLineColor());
}

void TqxCustomLookAndFeelPainter::DrawCrossButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    DrawButtonFrame(ACanvas, R, AState);
    const TRect r = qxInflated(R, ButtonFrameWidth(qxbsNormal));
    Fill(ACanvas, r, ButtonFaceColor(AState));
    Integer s = CrossButtonSize().cx / 2;
    if (s % 2 == 0) --s;
    Integer x = (r.Left + r.Right - s) / 2;
    Integer y = (r.Top + r.Bottom - s) / 2;
    if (ButtonGlyphState(AState) == qxbsPressed) {
        ++x;
        ++y;
    }
    TToolsScope tools(ACanvas);
    ACanvas->GetPen()->SetColor(ButtonGlyphColor(AState, clDefault));
    for (Integer dx : {0, 1}) {
        Line(ACanvas, x + dx, y, x + dx + s, y + s);
        Line(ACanvas, x + dx, y + s - 1, x + dx + s, y - 1);
    }
}

void TqxCustomLookAndFeelPainter::DrawPlusButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    DrawButtonFrame(ACanvas, R, AState);
    const TRect r = qxInflated(R, ButtonFrameWidth(qxbsNormal));
    Fill(ACanvas, r, ButtonFaceColor(AState));
    DrawPlusSign(ACanvas, r, AState);
}

void TqxCustomLookAndFeelPainter::DrawPlusSign(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    const bool disabled = AState == qxbsDisabled;
    const TColor first = disabled ? clBtnHighlight : DefaultPlusSignColor();
    const TColor second = disabled ? clBtnShadow : DefaultPlusSignColor();
    auto plus = [&](const TRect& q, TColor color) {
        const Integer row = q.Top + q.Height() / 2 - 1;
        const Integer column = q.Left + q.Width() / 2 - 1;
        Fill(ACanvas, TRect(q.Left, row, q.Right - 1, row + 1), color);
        Fill(ACanvas, TRect(column, q.Top, column + 1, q.Bottom - 1), color);
        return TPoint(column, row);
    };
    const TRect q = qxInflated(R, 1);
    const TRect moved = Moved(q, 1, 1);
    const TPoint c1 = plus(moved, first);
    ACanvas->SetPixel(moved.Left - 1, c1.Y, first);
    ACanvas->SetPixel(c1.X, moved.Top - 1, first);
    const TPoint c2 = plus(q, second);
    ACanvas->SetPixel(q.Right - 1, c2.Y, first);
    ACanvas->SetPixel(c2.X, q.Bottom - 1, first);
}

void TqxCustomLookAndFeelPainter::DrawPinButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool APinned,
                                                TColor) const {
    DrawButtonFrame(ACanvas, R, AState);
    const TRect r = qxInflated(R, ButtonFrameWidth(qxbsNormal));
    Fill(ACanvas, r, ButtonFaceColor(AState));
    TBitmap* pin = PinBitmap(APinned);
    if (!pin) return;
    Integer x = (r.Left + r.Right - pin->Width()) / 2;
    Integer y = (r.Top + r.Bottom - pin->Height()) / 2;
    if (AState == qxbsPressed) {
        ++x;
        ++y;
    }
    ACanvas->Draw(x, y, pin);
}

void TqxCustomLookAndFeelPainter::DrawIndicatorImage(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind) const {
    if (AKind == ikNone) return;
    DrawIndicatorBitmap(ACanvas, R, AKind - 1);
}

void TqxCustomLookAndFeelPainter::DrawIndicatorCell(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind,
                                                    TColor ABkColor,
                                                    const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawHeader(ACanvas, R, R, {}, HeaderVisibleBorders(TqxNeighbors{nTop, nBottom}), qxbsNormal, taLeftJustify, vaTop,
               false, false, L"", nullptr, clNone, ABkColor, AOnDrawBackground, false);
    DrawIndicatorImage(ACanvas, R, AKind);
}

void TqxCustomLookAndFeelPainter::DrawInsetIndicatorCell(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind,
                                                         TColor ABkColor,
                                                         const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawInsetHeader(ACanvas, R, R, {}, qxBordersAll, qxbsNormal, taLeftJustify, vaTop, false, false, L"", nullptr,
                    clNone, ABkColor, AOnDrawBackground);
    DrawIndicatorImage(ACanvas, R, AKind);
}

void TqxCustomLookAndFeelPainter::DrawHeaderArrows(TqxCanvas* ACanvas, const TRect& R, TqxHeaderArrows AArrows,
                                                   Integer AArrowOffset, TColor AColor) const {
    if (AArrows == haNone) return;
    TRect area = R;
    area.Top += ControlBorderWidth();
    area = TRect(area.Left, area.Top + 1, area.Right, area.Bottom - 1);
    Integer c = area.Height() / 2;
    if (c % 2 == 0) ++c;
    const Integer y = (area.Top + area.Bottom - c) / 2;
    const Integer reach = c / 2 + 1;
    if (AArrows == haLeft || AArrows == haBoth) {
        const Integer x = area.Left + (AArrowOffset - 1);
        const TPoint points[] = {TPoint(x, y), TPoint(x - reach, y + c / 2), TPoint(x, y + c - 1)};
        FillPolygon(ACanvas, points, AColor);
    }
    if (AArrows == haRight || AArrows == haBoth) {
        const Integer x = area.Right - AArrowOffset;
        const TPoint points[] = {TPoint(x, y), TPoint(x + reach, y + c / 2), TPoint(x, y + c - 1)};
        FillPolygon(ACanvas, points, AColor);
    }
}

void TqxCustomLookAndFeelPainter::DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText,
                                                       TqxNeighbors ANeighbors, const TqxViewParams& AViewParams,
                                                       TqxHeaderArrows AArrows, Integer AArrowOffset,
                                                       const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawHeader(ACanvas, R, R, ANeighbors, HeaderVisibleBorders(ANeighbors), qxbsNormal, taCenter, vaCenter, false,
               false, AText, AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground, false);
    DrawHeaderArrows(ACanvas, R, AArrows, AArrowOffset, clWindowText);
}

void TqxCustomLookAndFeelPainter::DrawSortMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending, TColor ALightColor,
                                               TColor ADarkColor) const {
    const TSize size = SortOrderMarkSize();
    if (size.cx <= 0 || size.cy <= 0) return;
    const Integer left = R.Left + (R.Width() - size.cx) / 2;
    const Integer top = R.Top + (R.Height() - size.cy) / 2;
    const Integer right = left + size.cx - 1;
    const Integer bottom = top + size.cy - 1;
    Integer apex = left + size.cx / 2;
    if (size.cx % 2 == 0) --apex;
    const Integer apexY = AAscending ? top : bottom;
    const Integer baseY = AAscending ? bottom : top;
    const Integer step = AAscending ? 1 : -1;
    TToolsScope tools(ACanvas);
    ACanvas->GetPen()->SetColor(ALightColor);
    // The right side twice, ending one row apart.
    Line(ACanvas, apex, apexY, right + 1, baseY + step);
    Line(ACanvas, apex + 1, apexY, right + 1, baseY);
    ACanvas->GetPen()->SetColor(AAscending ? ALightColor : ADarkColor);
    Line(ACanvas, left, baseY, right + 1, baseY);
    ACanvas->GetPen()->SetColor(ADarkColor);
    Line(ACanvas, apex, apexY, left - 1, baseY + step);
    Line(ACanvas, apex - 1, apexY, left - 1, baseY);
}

// ---------------------------------------------------------------- standard painter

void TqxStandardLookAndFeelPainter::DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const {
    qxDrawRing(ACanvas, R, clBtnShadow, clBtnHighlight);
    qxDrawRing(ACanvas, qxInflated(R, 1), cl3DDkShadow, cl3DLight);
}

void TqxStandardLookAndFeelPainter::DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    TRect r = R;
    if (AState == qxbsPressed) {
        qxDrawRing(ACanvas, r, clBlack, clBlack);
        qxDrawRing(ACanvas, qxInflated(r, 1), clBtnShadow, clBtnShadow);
        return;
    }
    if (AState == qxbsDefault) {
        qxDrawRing(ACanvas, r, clBlack, clBlack);
        r = qxInflated(r, 1);
    }
    qxDrawRing(ACanvas, r, clBtnHighlight, cl3DDkShadow);
    qxDrawRing(ACanvas, qxInflated(r, 1), cl3DLight, clBtnShadow);
}

void TqxStandardLookAndFeelPainter::DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                        TColor AColor) const {
    ACanvas->DrawEdge(R, false, false, TqxBorders{bLeft, bTop});
    ACanvas->DrawEdge(R, false, true, TqxBorders{bRight, bBottom});
    const TRect inner = qxInflated(R, 1);
    ACanvas->DrawEdge(inner, false, false, TqxBorders{bRight, bBottom});
    const TRect interior(inner.Left, inner.Top, inner.Right - 1, inner.Bottom - 1);
    Fill(ACanvas, interior, AColor == clDefault ? clBtnFace : AColor);
    DrawExpandCross(ACanvas, interior, AExpanded, clBtnText);
    ACanvas->ExcludeClipRect(R);
}

void TqxStandardLookAndFeelPainter::DrawChevronButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                      TqxButtonState AState) const {
    PainterOf(TqxFlatLookAndFeelPainter::StaticClass())
        ->TqxCustomLookAndFeelPainter::DrawChevronButton(ACanvas, R, AExpanded, AState);
}

void TqxStandardLookAndFeelPainter::DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState) const {
    ACanvas->DrawEdge(R, true, false);
    ACanvas->DrawEdge(qxInflated(R, 1), true, true);
}

namespace {

void DrawClassicHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors ANeighbors) {
    ACanvas->DrawEdge(R, false, false);
    if (ANeighbors.Contains(nLeft)) {
        ACanvas->SetPixel(R.Left, R.Top + 1, clBtnFace);
        ACanvas->SetPixel(R.Left, R.Bottom - 2, clBtnFace);
    }
    if (ANeighbors.Contains(nRight)) {
        ACanvas->SetPixel(R.Right - 1, R.Top, clBtnHighlight);
        ACanvas->SetPixel(R.Right - 1, R.Top + 1, clBtnFace);
        ACanvas->SetPixel(R.Right - 1, R.Bottom - 2, clBtnFace);
    }
}

// One side strip of a tab in the classic looks.
void DrawClassicTabFrame(TqxCanvas* ACanvas, TRect R, TqxBorder ASide, TqxBorders ABorders, bool AVertical) {
    if (AVertical) {
        if (ASide == bLeft) {
            R.Top += ABorders.Contains(bTop) ? 2 : 1;
            R.Bottom -= ABorders.Contains(bBottom) ? 2 : 1;
            ACanvas->SetPixel(R.Left + 1, R.Top - 1, clBtnHighlight);
            ACanvas->SetPixel(R.Left + 1, R.Bottom, clBtnHighlight);
        } else if ((ASide == bTop || ASide == bBottom) && ABorders.Contains(bLeft))
            R.Left += 1;
    } else {
        if (ASide == bLeft || ASide == bRight) {
            if (ABorders.Contains(bTop)) R.Top += 2;
            if (ABorders.Contains(bBottom)) R.Bottom -= 1;
        } else if (ASide == bTop) {
            R.Left += 1;
            R.Right -= 1;
            ACanvas->SetPixel(R.Left - 1, R.Top + 1, clBtnHighlight);
            ACanvas->SetPixel(R.Right, R.Top + 1, clBtnHighlight);
        }
    }
    const bool dark = (AVertical && ASide == bBottom) || (!AVertical && ASide == bRight);
    Fill(ACanvas, R, dark ? clBtnShadow : clBtnHighlight);
}

void DrawClassicDropDownButton(const TqxCustomLookAndFeelPainter& APainter, TqxCanvas* ACanvas, const TRect& R,
                               TqxButtonState AState, bool AIsActive) {
    if (AState == qxbsPressed)
        ACanvas->DrawEdge(R, true, true);
    else
        ACanvas->DrawEdge(R, false, false);
    const TRect inside = qxInflated(R, 1);
    Fill(ACanvas, inside, clBtnFace);
    APainter.DrawDownArrow(ACanvas, inside, AIsActive ? clBlue : clBtnText);
}

// Page areas: the checker pattern, dark while pressed.
void DrawScrollBarPage(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) {
    TScopeExit solid([&] { ACanvas->GetBrush()->SetBitmap(nullptr); });
    ACanvas->GetBrush()->SetBitmap(ScrollBarPatternBitmap(AState == qxbsPressed));
    ACanvas->FillRect(R);
}

TqxArrowDirection ScrollArrowDirection(bool AHorizontal, TqxScrollBarPart AElement) {
    if (AHorizontal) return AElement == sbpLineUp ? adLeft : adRight;
    return AElement == sbpLineUp ? adUp : adDown;
}

}  // namespace

void TqxStandardLookAndFeelPainter::DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors ANeighbors,
                                                    TqxBorders) const {
    DrawClassicHeaderFrame(ACanvas, R, ANeighbors);
}

void TqxStandardLookAndFeelPainter::DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                                           TqxButtonState AState) const {
    if (AState == qxbsPressed) {
        ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnShadow, ABorders);
        return;
    }
    ACanvas->DrawComplexFrame(R, clBtnHighlight, cl3DDkShadow, ABorders);
    ACanvas->DrawComplexFrame(qxInflated(R, 1), cl3DLight, clBtnShadow, ABorders);
}

void TqxStandardLookAndFeelPainter::DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    DrawSortMark(ACanvas, R, AAscending, clBtnHighlight, clBtnShadow);
}

void TqxStandardLookAndFeelPainter::DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawEdge(R, false, false);
}

void TqxStandardLookAndFeelPainter::DrawFooterCellFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawEdge(R, true, true);
}

void TqxStandardLookAndFeelPainter::DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                       bool AIsActive) const {
    DrawClassicDropDownButton(*this, ACanvas, R, AState, AIsActive);
}

void TqxStandardLookAndFeelPainter::DrawPlusSign(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    TRect r(R.Left, R.Top, R.Right - 1, R.Bottom - 1);
    if (AState == qxbsPressed) r = Moved(r, 1, 1);
    TqxCustomLookAndFeelPainter::DrawPlusSign(ACanvas, r, AState);
}

void TqxStandardLookAndFeelPainter::DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide,
                                                 TqxBorders ABorders, bool AVertical) const {
    DrawClassicTabFrame(ACanvas, R, ASide, ABorders, AVertical);
}

void TqxStandardLookAndFeelPainter::DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders, bool) const {
    ACanvas->DrawEdge(R, false, false, ABorders);
}

void TqxStandardLookAndFeelPainter::DrawScrollButtonBevel(TqxCanvas* ACanvas, const TRect& R, TqxScrollBarPart AElement,
                                                          TqxButtonState AState) const {
    if (AState == qxbsPressed && AElement != sbpThumbnail) {
        qxDrawRing(ACanvas, R, clBtnShadow, clBtnShadow);
        qxDrawRing(ACanvas, qxInflated(R, 1), clBtnFace, clBtnFace);
        return;
    }
    qxDrawRing(ACanvas, R, clBtnFace, cl3DDkShadow);
    qxDrawRing(ACanvas, qxInflated(R, 1), clBtnHighlight, clBtnShadow);
}

void TqxStandardLookAndFeelPainter::DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                         TqxScrollBarPart AElement, TqxButtonState AState) const {
    if (R.IsEmpty() || (AElement == sbpThumbnail && AState == qxbsDisabled)) return;
    if (AState == qxbsHot) AState = qxbsNormal;
    switch (AElement) {
    case sbpPageUp:
    case sbpPageDown: DrawScrollBarPage(ACanvas, R, AState); break;
    case sbpThumbnail:
        DrawScrollButtonBevel(ACanvas, R, AElement, AState);
        Fill(ACanvas, qxInflated(R, ButtonFrameWidth(qxbsNormal)), clBtnFace);
        break;
    case sbpLineUp:
    case sbpLineDown: {
        static const UINT styles[] = {DFCS_SCROLLUP, DFCS_SCROLLDOWN, DFCS_SCROLLLEFT, DFCS_SCROLLRIGHT};
        UINT style = styles[ScrollArrowDirection(AHorizontal, AElement)];
        if (AState == qxbsDisabled) style |= DFCS_INACTIVE;
        if (AState == qxbsPressed) style |= DFCS_FLAT;
        TRect r = AState == qxbsPressed ? Moved(R, 1, 1) : R;
        DrawFrameControl(ACanvas->GetHandle(), r.AsRect(), DFC_SCROLL, style);
        DrawScrollButtonBevel(ACanvas, R, AElement, AState);
        break;
    }
    default: break;
    }
}

void TqxStandardLookAndFeelPainter::DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText,
                                                         TqxNeighbors ANeighbors, const TqxViewParams& AViewParams,
                                                         TqxHeaderArrows AArrows, Integer AArrowOffset,
                                                         const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    TqxBorders sides = qxBordersAll;
    if (ANeighbors.Contains(nRight)) sides.Exclude(bRight);
    if (ANeighbors.Contains(nLeft)) sides.Exclude(bLeft);
    ACanvas->FrameRect(R, clBlack, 1, sides);
    const TRect content = HeaderContentBounds(R, sides);
    DrawHeader(ACanvas, content, content, ANeighbors, qxBordersAll, qxbsNormal, taCenter, vaCenter, false, false, AText,
               AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground, false);
    DrawHeaderArrows(ACanvas, R, AArrows, AArrowOffset, clWindowText);
}

void TqxStandardLookAndFeelPainter::DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                                                 bool AHorizontal) const {
    TRect r = R;
    auto edges = [&](TColor first, TColor last) {
        if (AHorizontal) {
            Fill(ACanvas, TRect(r.Left, r.Top, r.Right, r.Top + 1), first);
            Fill(ACanvas, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), last);
            r = TRect(r.Left - 1, r.Top + 1, r.Right + 1, r.Bottom - 1);
        } else {
            Fill(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), first);
            Fill(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), last);
            r = TRect(r.Left + 1, r.Top - 1, r.Right - 1, r.Bottom + 1);
        }
    };
    edges(clBtnFace, cl3DDkShadow);
    edges(clBtnHighlight, clBtnShadow);
    ACanvas->FillRectByParams(r, AViewParams);
}

// ---------------------------------------------------------------- flat painter

void TqxFlatLookAndFeelPainter::DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawEdge(R, true, true);
}

void TqxFlatLookAndFeelPainter::DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    if (AState == qxbsPressed) {
        qxDrawRing(ACanvas, R, clBtnShadow, clBtnHighlight);
        return;
    }
    TRect r = R;
    if (AState == qxbsDefault) {
        qxDrawRing(ACanvas, r, clBlack, clBlack);
        r = qxInflated(r, 1);
    }
    qxDrawRing(ACanvas, r, clBtnHighlight, clBtnShadow);
}

void TqxFlatLookAndFeelPainter::DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                    TColor AColor) const {
    DrawPushButton(ACanvas, R, L"", qxbsNormal, true, AColor, clDefault);
    DrawExpandCross(ACanvas, qxInflated(R, 1), AExpanded, clBtnText);
    ACanvas->ExcludeClipRect(R);
}

void TqxFlatLookAndFeelPainter::DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    ACanvas->DrawEdge(R, true, true);
    ACanvas->FrameRect(qxInflated(R, 1), CheckBoxBackgroundColor(AState));
}

void TqxFlatLookAndFeelPainter::DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors ANeighbors,
                                                TqxBorders) const {
    DrawClassicHeaderFrame(ACanvas, R, ANeighbors);
}

void TqxFlatLookAndFeelPainter::DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                                       TqxButtonState AState) const {
    if (AState == qxbsPressed)
        ACanvas->DrawComplexFrame(R, clBtnShadow, clBtnHighlight, ABorders);
    else
        ACanvas->DrawComplexFrame(R, clBtnHighlight, clBtnShadow, ABorders);
}

void TqxFlatLookAndFeelPainter::DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    DrawSortMark(ACanvas, R, AAscending, clBtnHighlight, clBtnShadow);
}

void TqxFlatLookAndFeelPainter::DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawEdge(R, false, false);
}

void TqxFlatLookAndFeelPainter::DrawFooterCellFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->DrawEdge(R, true, true);
}

void TqxFlatLookAndFeelPainter::DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                   bool AIsActive) const {
    DrawClassicDropDownButton(*this, ACanvas, R, AState, AIsActive);
}

void TqxFlatLookAndFeelPainter::DrawPlusSign(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    TRect r(R.Left, R.Top, R.Right - 1, R.Bottom - 1);
    if (AState == qxbsPressed) r = Moved(r, 1, 1);
    TqxCustomLookAndFeelPainter::DrawPlusSign(ACanvas, r, AState);
}

void TqxFlatLookAndFeelPainter::DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide, TqxBorders ABorders,
                                             bool AVertical) const {
    DrawClassicTabFrame(ACanvas, R, ASide, ABorders, AVertical);
}

void TqxFlatLookAndFeelPainter::DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders, bool) const {
    ACanvas->DrawEdge(R, false, false, ABorders);
}

void TqxFlatLookAndFeelPainter::DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                     TqxScrollBarPart AElement, TqxButtonState AState) const {
    if (R.IsEmpty() || (AElement == sbpThumbnail && AState == qxbsDisabled)) return;
    if (AState == qxbsHot) AState = qxbsNormal;
    switch (AElement) {
    case sbpPageUp:
    case sbpPageDown: DrawScrollBarPage(ACanvas, R, AState); break;
    case sbpThumbnail: DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault); break;
    case sbpLineUp:
    case sbpLineDown:
        DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
        DrawButtonGlyphArrow(ACanvas, qxInflated(R, ButtonFrameWidth(qxbsNormal)), AState,
                             ScrollArrowDirection(AHorizontal, AElement));
        break;
    default: break;
    }
}

void TqxFlatLookAndFeelPainter::DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                                             bool AHorizontal) const {
    TRect r = R;
    if (AHorizontal) {
        Fill(ACanvas, TRect(r.Left, r.Top, r.Right, r.Top + 1), clBtnHighlight);
        Fill(ACanvas, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), clBtnShadow);
        r = TRect(r.Left - 1, r.Top + 1, r.Right + 1, r.Bottom - 1);
    } else {
        Fill(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), clBtnHighlight);
        Fill(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), clBtnShadow);
        r = TRect(r.Left + 1, r.Top - 1, r.Right - 1, r.Bottom + 1);
    }
    ACanvas->FillRectByParams(r, AViewParams);
}

// ---------------------------------------------------------------- ultra-flat painter

TColor TqxUltraFlatLookAndFeelPainter::SmallButtonFrameColor(TqxButtonState AState) const {
    return AState == qxbsNormal ? clBtnShadow : clHighlight;
}

void TqxUltraFlatLookAndFeelPainter::DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, clBtnShadow);
}

TColor TqxUltraFlatLookAndFeelPainter::ButtonFaceColor(TqxButtonState AState) const {
    if (AState == qxbsHot) return UltraFlatHotColor();
    if (AState == qxbsPressed) return UltraFlatPressedColor();
    return clBtnFace;
}

TRect TqxUltraFlatLookAndFeelPainter::ButtonFocusBounds(TqxCanvas*, const TRect& R) const {
    const TRect bounds = qxInflated(R, 3);
    return bounds.IsEmpty() ? R : bounds;
}

TRect TqxUltraFlatLookAndFeelPainter::GroupButtonMargins(Integer AButtonCount, Integer AButtonIndex) const {
    TRect margins(1, 2, 1, 2);
    if (AButtonIndex == 0) margins.Left = 2;
    if (AButtonIndex == AButtonCount - 1 && AButtonIndex != 0) margins.Right = 2;
    return margins;
}

TColor TqxUltraFlatLookAndFeelPainter::ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor) const {
    if (AState == qxbsPressed) return clHighlightText;
    return TqxCustomLookAndFeelPainter::ButtonGlyphColor(AState, ADefaultColor);
}

void TqxUltraFlatLookAndFeelPainter::DrawGroupButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                     Integer AButtonCount, Integer AButtonIndex,
                                                     TColor AFrameColor) const {
    TRect r(R.Left, R.Top + 1, R.Right, R.Bottom - 1);
    if (AButtonIndex == 0) ++r.Left;
    if (AButtonIndex == AButtonCount - 1) --r.Right;
    if (AState == qxbsNormal || AState == qxbsDisabled) {
        ACanvas->FrameRect(r, AFrameColor);
        r = qxInflated(r, 1);
    } else {
        if (AButtonIndex > 0) {
            Fill(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), HotFrameColor());
            ++r.Left;
        }
        if (AButtonIndex < AButtonCount - 1) {
            Fill(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), HotFrameColor());
            --r.Right;
        }
    }
    Fill(ACanvas, r, ButtonFaceColor(AState));
}

void TqxUltraFlatLookAndFeelPainter::DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    switch (AState) {
    case qxbsDefault:
        ACanvas->FrameRect(R, clWindowFrame);
        ACanvas->FrameRect(qxInflated(R, 1), clWindowFrame);
        break;
    case qxbsNormal: ACanvas->FrameRect(R, clBtnText); break;
    case qxbsDisabled: ACanvas->FrameRect(R, clBtnShadow); break;
    default: ACanvas->FrameRect(R, clHighlight); break;
    }
}

void TqxUltraFlatLookAndFeelPainter::DrawStateFrame(TqxCanvas* ACanvas, const TRect& R, bool AFirstFlag,
                                                    bool ASecondFlag) const {
    ACanvas->FrameRect(R, AFirstFlag ? clBtnText : ASecondFlag ? HotFrameColor() : clBtnShadow);
}

void TqxUltraFlatLookAndFeelPainter::DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                         TColor AColor) const {
    ACanvas->FrameRect(R, clBtnShadow);
    const TRect inside = qxInflated(R, 1);
    Fill(ACanvas, inside, AColor == clDefault ? clBtnFace : AColor);
    DrawExpandCross(ACanvas, inside, AExpanded, clBtnText);
    ACanvas->ExcludeClipRect(R);
}

void TqxUltraFlatLookAndFeelPainter::DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R,
                                                       TqxButtonState AState) const {
    ACanvas->FrameRect(R, clBtnText);
    ACanvas->FrameRect(qxInflated(R, 1), CheckBoxBackgroundColor(AState));
}

void TqxUltraFlatLookAndFeelPainter::DrawInsetHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                     TqxNeighbors ANeighbors, TqxBorders ABorders,
                                                     TqxButtonState AState, TAlignment AAlignHorz,
                                                     TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                     bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                     TColor ATextColor, TColor ABkColor,
                                                     const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    DrawCellContent(ACanvas, R, qxInflated(ATextRect, 1), AState, AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis,
                    AText, AFont, ATextColor, ABkColor, AOnDrawBackground, false);
    DrawHeaderFrame(ACanvas, qxInflated(R, 1), ANeighbors, ABorders);
}

void TqxUltraFlatLookAndFeelPainter::DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors,
                                                     TqxBorders ABorders) const {
    TqxBorders sides{bRight, bBottom};
    if (ABorders.Contains(bLeft)) sides.Include(bLeft);
    if (ABorders.Contains(bTop)) sides.Include(bTop);
    ACanvas->FrameRect(R, clBtnText, 1, sides);
}

void TqxUltraFlatLookAndFeelPainter::DrawHeaderSectionFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                                            TqxButtonState AState) const {
    ACanvas->FrameRect(R, AState == qxbsDisabled ? clBtnShadow : clBlack, 1, ABorders);
}

void TqxUltraFlatLookAndFeelPainter::DrawHeaderSectionContent(TqxCanvas* ACanvas, const TRect& R,
                                                              const TRect& ATextRect, TqxButtonState AState,
                                                              TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                                                              bool AMultiLine, bool AShowEndEllipsis,
                                                              const String& AText, TFont* AFont, TColor ATextColor,
                                                              TColor ABkColor) const {
    const bool faced = AState == qxbsHot || AState == qxbsPressed || AState == qxbsDisabled;
    Fill(ACanvas, R, faced ? ButtonFaceColor(AState) : ABkColor);
    DrawHeaderSectionText(ACanvas, ATextRect, AState, AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis, AText,
                          AFont, ATextColor);
}

void TqxUltraFlatLookAndFeelPainter::DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    DrawSortMark(ACanvas, R, AAscending, clBtnShadow, clBtnShadow);
}

TqxBorders TqxUltraFlatLookAndFeelPainter::HeaderVisibleBorders(TqxNeighbors ANeighbors) const {
    TqxBorders borders = qxBordersAll;
    if (ANeighbors.Contains(nLeft)) borders.Exclude(bLeft);
    if (ANeighbors.Contains(nTop)) borders.Exclude(bTop);
    return borders;
}

void TqxUltraFlatLookAndFeelPainter::DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, FooterLineColor(), 1, TqxBorders{bRight, bBottom});
}

void TqxUltraFlatLookAndFeelPainter::DrawFooterCellFrame(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, FooterLineColor());
}

void TqxUltraFlatLookAndFeelPainter::DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                        bool AIsActive) const {
    ACanvas->FrameRect(R, SmallButtonFrameColor(AState));
    const TRect inside = qxInflated(R, 1);
    Fill(ACanvas, inside, ButtonFaceColor(AState));
    DrawDownArrow(ACanvas, inside, AIsActive ? clBlue : ButtonGlyphColor(AState, clDefault));
}

void TqxUltraFlatLookAndFeelPainter::DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide, TqxBorders,
                                                  bool AVertical) const {
    TRect r = R;
    const bool shadow = (!AVertical && ASide == bRight) || (AVertical && ASide == bBottom);
    if (!AVertical && ASide == bRight) r.Bottom -= TabFrameWidth(AVertical);
    Fill(ACanvas, r, shadow ? TabShadowColor() : TabFrameColor());
}

void TqxUltraFlatLookAndFeelPainter::DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                                 bool AVertical) const {
    ACanvas->FrameRect(R, TabFrameColor(), TabFrameWidth(AVertical), ABorders);
}

void TqxUltraFlatLookAndFeelPainter::DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                          TqxScrollBarPart AElement, TqxButtonState AState) const {
    if (R.IsEmpty() || (AElement == sbpThumbnail && AState == qxbsDisabled)) return;
    switch (AElement) {
    case sbpPageUp:
    case sbpPageDown: DrawScrollBarPage(ACanvas, R, AState); break;
    case sbpThumbnail: DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault); break;
    case sbpLineUp:
    case sbpLineDown:
        DrawPushButton(ACanvas, R, L"", AState, true, clDefault, clDefault);
        DrawButtonGlyphArrow(ACanvas, R, AState, ScrollArrowDirection(AHorizontal, AElement));
        break;
    default: break;
    }
}

void TqxUltraFlatLookAndFeelPainter::DrawToolButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    DrawPushButton(ACanvas, R, L"", AState, AState == qxbsHot || AState == qxbsPressed, clDefault, clDefault);
}

void TqxUltraFlatLookAndFeelPainter::DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                                                  bool AHorizontal) const {
    TRect r = R;
    if (AHorizontal) {
        Fill(ACanvas, TRect(r.Left, r.Top, r.Right, r.Top + 1), DefaultThinFrameColor());
        Fill(ACanvas, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), DefaultThinFrameColor());
        r = TRect(r.Left - 1, r.Top + 1, r.Right + 1, r.Bottom - 1);
    } else {
        Fill(ACanvas, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), DefaultThinFrameColor());
        Fill(ACanvas, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), DefaultThinFrameColor());
        r = TRect(r.Left + 1, r.Top - 1, r.Right - 1, r.Bottom + 1);
    }
    ACanvas->FillRectByParams(r, AViewParams);
}
