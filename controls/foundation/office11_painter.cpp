// The Office 2003 painter.
#include "controls/foundation/office11_painter.h"

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/native_painter.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/painter_drawing.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"

using namespace qxdraw;

// Draws the Office 2003 look by asking the shared colour set for each colour at the moment of
// drawing, so a rebuilt set shows at the next repaint and the painter keeps no colour of its own.
// Header cells take their fill and bottom gradient from the cell content routine, and their lines
// from the frame routine, whose end pixels use the same two colours so that the lines fade into
// that gradient. Scroll-bar parts and tool buttons go to other painter classes. The unit's
// start-up enters the class under lfOffice11 and its shutdown clears the entry.
QV_DEFINE_CLASS(TqxOffice11LookAndFeelPainter) { c.Singleton(); }

namespace {

// Reaches the native painter through its class object, whichever look is registered at the time.
// The scroll-bar routine does not use it, since that one has to choose between two classes.
const TqxCustomLookAndFeelPainter* Native() {
    return ClassOps<TqxCustomLookAndFeelPainter>(TqxWinXPLookAndFeelPainter::StaticClass());
}

}  // namespace

TColor TqxOffice11LookAndFeelPainter::HeaderGradientColor() const { return Office11GradientEndColor(); }
TColor TqxOffice11LookAndFeelPainter::HeaderDarkLineColor() const { return Office11DarkLineColor(); }
TColor TqxOffice11LookAndFeelPainter::HeaderLightLineColor() const { return Office11LightLineColor(); }

// Half of each gradient end colour, taken per channel: 200 and 100 give 150. It is the flat part
// of a header cell and also the colour the frame's end pixels fade to.
TColor TqxOffice11LookAndFeelPainter::HeaderBackgroundColor() const {
    return MixColors(Office11GradientBeginColor(), Office11GradientEndColor(), 50);
}

void TqxOffice11LookAndFeelPainter::DrawCellContent(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                    Integer AState, TAlignment AAlignHorz, TqxAlignmentVert AAlignVert,
                                                    bool AMultiLine, bool AShowEndEllipsis, const String& AText,
                                                    TFont* AFont, TColor ATextColor, TColor,
                                                    const TqxDrawBackgroundEvent& AOnDrawBackground,
                                                    bool AIsFooterCell) const {
    // Only the hot state changes the cell; pressed and disabled cells are drawn like normal ones
    // here.
    const bool hot = AState == qxbsHot;
    // A callback that returns true has painted the background itself. The text and the hot
    // underline below are still drawn over it.
    if (!(AOnDrawBackground && AOnDrawBackground(AOnDrawBackground.Data(), ACanvas, R))) {
        const TColor fill = hot ? Office11GradientBeginColor() : HeaderBackgroundColor();
        // For a hot cell both colours are the same, so the gradient call below becomes one solid
        // fill and the whole cell is flat.
        const TColor gradient = hot ? Office11GradientBeginColor() : HeaderGradientColor();
        if (AIsFooterCell)
            Fill(ACanvas, R, fill);
        else {
            // The flat part and the gradient share one row. In a cell with Top 0 and Bottom 20 the
            // flat fill covers rows 0 to 16 and the gradient rows 16 to 19, so the gradient must
            // come second to own row 16.
            Fill(ACanvas, TRect(R.Left, R.Top, R.Right, R.Bottom - 3), fill);
            FillTwoColorGradient(ACanvas->GetHandle(), TRect(R.Left, R.Bottom - 4, R.Right, R.Bottom), fill, gradient,
                                 false);
        }
    }
    DrawCellText(ACanvas, ATextRect, AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor);
    // The hot underline reaches one pixel past the left and bottom edges.
    if (hot)
        FillTwoColorGradient(ACanvas->GetHandle(), TRect(R.Left - 1, R.Bottom - 2, R.Right, R.Bottom + 1),
                             Office11HotColor1(), Office11HotColor2(), false);
}

// Several numbered colours share one entry of the set: 14 and 32 are both the mid shadow, and 59
// equals the header and content colours. Changing an entry therefore moves all the colours that
// read it.
TColor TqxOffice11LookAndFeelPainter::DefaultColor14() const { return Office11MidShadowColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultColor24() const { return Office11ShadowColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultColor25() const { return Office11HighlightEdgeColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultColor30() const { return Office11SecondFaceColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultColor32() const { return Office11MidShadowColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultColor33() const { return Office11GradientBeginColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultHeaderColor() const { return Office11FaceColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultContentColor() const { return Office11FaceColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultSelectionColor() const { return Office11SelectionColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultThinFrameColor() const { return Office11ThinFrameColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultColor48() const { return Office11HeaderFaceColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultColor54() const { return Office11FaceLightColor(); }
TColor TqxOffice11LookAndFeelPainter::DefaultColor59() const { return Office11FaceColor(); }

void TqxOffice11LookAndFeelPainter::DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, Office11ControlBorderColor());
}

// The disabled face is the system button colour and so does not follow the scheme, unlike the
// other states.
TColor TqxOffice11LookAndFeelPainter::ButtonFaceColor(TqxButtonState AState) const {
    switch (AState) {
    case qxbsHot: return Office11HotColor1();
    case qxbsPressed: return Office11PressedColor1();
    case qxbsDisabled: return clBtnFace;
    default: return Office11FaceColor();
    }
}

TColor TqxOffice11LookAndFeelPainter::ButtonGlyphColor(TqxButtonState AState, TColor) const {
    // A pressed glyph takes the highlight text colour only when the scheme is 0 or visual styles
    // were off at the last rebuild; with a blue, olive or silver set it keeps the ordinary text
    // colour.
    if (AState == qxbsPressed && !Office11SchemeColorsInUse()) return clHighlightText;
    return AState == qxbsDisabled ? Office11DisabledTextColor() : Office11TextColor();
}

void TqxOffice11LookAndFeelPainter::DrawButtonFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    switch (AState) {
    // qxbsDefault is the state of a default button and keeps the inherited frame. The switch's own
    // default label below is a different thing: it catches the remaining states, such as hot and
    // pressed.
    case qxbsDefault: TqxUltraFlatLookAndFeelPainter::DrawButtonFrame(ACanvas, R, AState); break;
    case qxbsNormal: ACanvas->FrameRect(R, clBtnText); break;
    case qxbsDisabled: ACanvas->FrameRect(R, Office11DisabledTextColor()); break;
    default: ACanvas->FrameRect(R, Office11SelectedFrameColor()); break;
    }
}

void TqxOffice11LookAndFeelPainter::DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                        TColor) const {
    TBitmap* button = Office11ExpandButtonBitmap(AExpanded);
    // No bitmap exists while no colour set is in use, and then nothing is drawn.
    if (!button) return;
    // The corners are blended with what lies under them.
    TCanvas* target = ACanvas->Canvas();
    // The background is read before the bitmap is drawn, as afterwards these pixels would hold the
    // button itself. The mix is a quarter corner colour and three quarters background: red 158
    // over white 255 gives about 231.
    const TColor topLeft = MixColors(qxOffice11ExpandCornerColor1, target->Pixels(R.Left, R.Top), 25);
    // One sample at the far corner serves the other three corners. It lies under the bitmap's last
    // pixel when R is 11 x 11, the size PlusMinusButtonSize gives.
    const TColor other = MixColors(qxOffice11ExpandCornerColor2, target->Pixels(R.Right - 1, R.Bottom - 1), 25);
    TCanvas* image = button->Canvas();
    // The bitmap is shared by all buttons of its kind, so its four corners are set anew at each
    // draw and replace those left from the previous place. Index 10 is the last row and column of
    // the 11 x 11 image.
    image->SetPixels(0, 0, topLeft);
    image->SetPixels(10, 10, other);
    image->SetPixels(0, 10, other);
    image->SetPixels(10, 0, other);
    ACanvas->Draw(R.Left, R.Top, button);
}

void TqxOffice11LookAndFeelPainter::DrawPlusMinusBox(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor,
                                                     TColor AColor) const {
    // The box looks the same as the button: the frame colour is dropped here, and the button
    // routine ignores the colour it is given.
    DrawPlusMinusButton(ACanvas, R, AExpanded, AColor);
}

// Normal and default boxes are window-coloured, where a button in those states would have the
// Office face colour.
TColor TqxOffice11LookAndFeelPainter::CheckBoxBackgroundColor(TqxButtonState AState) const {
    if (AState == qxbsHot || AState == qxbsPressed || AState == qxbsDisabled) return ButtonFaceColor(AState);
    return clWindow;
}

void TqxOffice11LookAndFeelPainter::DrawHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                               TqxNeighbors ANeighbors, TqxBorders ABorders, TqxButtonState AState,
                                               TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                               bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                               TColor ATextColor, TColor ABkColor, const TqxDrawBackgroundEvent&,
                                               bool AIsLast) const {
    // Calls the root painter class directly, passing over the header drawing of any class in
    // between. The caller's background callback is not handed on; the root gets nullptr in its
    // place.
    TqxCustomLookAndFeelPainter::DrawHeader(ACanvas, R, ATextRect, ANeighbors, ABorders, AState, AAlignHorz, AAlignVert,
                                            AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr,
                                            AIsLast);
}

void TqxOffice11LookAndFeelPainter::DrawHeaderFrame(TqxCanvas* ACanvas, const TRect& R, TqxNeighbors ANeighbors,
                                                    TqxBorders ABorders) const {
    const TColor back = HeaderBackgroundColor(), gradient = HeaderGradientColor();
    const TColor dark = HeaderDarkLineColor(), light = HeaderLightLineColor();
    const Integer x0 = R.Left, x1 = R.Right - 1;
    // Draws a one-pixel column with both ends included, hence the + 1 on the bottom. The test
    // skips an empty span: with a neighbour, a cell 5 high would ask for rows 2 to 1.
    auto column = [&](Integer x, Integer top, Integer bottom, TColor color) {
        if (bottom >= top) Fill(ACanvas, TRect(x, top, x + 1, bottom + 1), color);
    };
    if (ABorders.Contains(bTop)) Fill(ACanvas, TRect(R.Left, R.Top, R.Right, R.Top + 1), back);
    if (ABorders.Contains(bBottom)) Fill(ACanvas, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), dark);
    // The lines first; the pixels at their ends blend them into the cell.
    if (ABorders.Contains(bLeft)) {
        // With Top 0 and Bottom 20, a left neighbour gives a light line on rows 3 to 16 with row
        // 17 mixed; without one the line runs on rows 2 to 17. Row 1 is background and row 18
        // gradient colour in both cases.
        if (ANeighbors.Contains(nLeft)) {
            column(x0, R.Top + 2, R.Bottom - 4, light);
            ACanvas->SetPixel(x0, R.Top + 2, back);
            ACanvas->SetPixel(x0, R.Bottom - 3, MixColors(back, gradient, 25));
        } else
            column(x0, R.Top + 1, R.Bottom - 3, light);
        // This covers the first pixel of the longer line, so it has to follow the column.
        ACanvas->SetPixel(x0, R.Top + 1, back);
        ACanvas->SetPixel(x0, R.Bottom - 2, gradient);
    }
    if (ABorders.Contains(bRight)) {
        if (ANeighbors.Contains(nRight)) {
            column(x1, R.Top + 2, R.Bottom - 4, dark);
            ACanvas->SetPixel(x1, R.Top + 1, back);
            ACanvas->SetPixel(x1, R.Top + 2, back);
            // A quarter background and three quarters gradient colour, to match the gradient that
            // lies behind this row in the cell.
            ACanvas->SetPixel(x1, R.Bottom - 3, MixColors(back, gradient, 25));
            ACanvas->SetPixel(x1, R.Bottom - 2, gradient);
        } else {
            column(x1, R.Top + 1, R.Bottom - 3, dark);
            // Where no cell follows, the dark line reaches further: its ends fade by half on the
            // top row and on the row above the bottom line. The top one lands on the top border,
            // so it must come after that border is filled.
            ACanvas->SetPixel(x1, R.Top, MixColors(back, dark, 50));
            ACanvas->SetPixel(x1, R.Bottom - 2, MixColors(gradient, dark, 50));
        }
    }
}

void TqxOffice11LookAndFeelPainter::DrawHeaderSection(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                      TqxNeighbors ANeighbors, TqxBorders ABorders,
                                                      TqxButtonState AState, TAlignment AAlignHorz,
                                                      TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                      bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                      TColor ATextColor, TColor ABkColor) const {
    DrawHeader(ACanvas, R, ATextRect, ANeighbors, ABorders, AState, AAlignHorz, AAlignVert, AMultiLine,
               AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr, false);
    // The pressed look is laid over the finished header, so it has to be the last step.
    if (AState == qxbsPressed) InvertHeaderSection(ACanvas, R);
}

void TqxOffice11LookAndFeelPainter::DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    DrawSortMark(ACanvas, R, AAscending, HeaderLightLineColor(), HeaderDarkLineColor());
}

void TqxOffice11LookAndFeelPainter::DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                         TqxScrollBarPart AElement, TqxButtonState AState) const {
    // The choice is made at every call: the native class while the scroll-bar theme can be used,
    // the standard class otherwise. A change of theme thus takes effect at the next draw.
    const TClass painter = ThemeClassUsable(totScrollBar) ? TqxWinXPLookAndFeelPainter::StaticClass()
                                                          : TqxStandardLookAndFeelPainter::StaticClass();
    ClassOps<TqxCustomLookAndFeelPainter>(painter)->DrawScrollBarElement(ACanvas, AHorizontal, R, AElement, AState);
}

void TqxOffice11LookAndFeelPainter::DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText,
                                                         TqxNeighbors, const TqxViewParams& AViewParams,
                                                         TqxHeaderArrows AArrows, Integer AArrowOffset,
                                                         const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    // The background and the text use the cell grown by one pixel on each side, so (10, 10, 50,
    // 30) becomes (9, 9, 51, 31), and a callback receives that larger rectangle. The arrows are
    // placed by the original R.
    const TRect r = qxInflated(R, 1);
    if (!(AOnDrawBackground && AOnDrawBackground(AOnDrawBackground.Data(), ACanvas, r)))
        ACanvas->FillRectByParams(r, AViewParams);
    DrawCellText(ACanvas, r, taCenter, vaCenter, false, false, AText, AViewParams.Font, AViewParams.TextColor);
    DrawHeaderArrows(ACanvas, R, AArrows, AArrowOffset, clWindowText);
}

void TqxOffice11LookAndFeelPainter::DrawAreaBorder(TqxCanvas* ACanvas, const TRect& R) const {
    ACanvas->FrameRect(R, DefaultThinFrameColor());
}

void TqxOffice11LookAndFeelPainter::DrawToolButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    Native()->DrawToolButton(ACanvas, R, AState);
}

TColor TqxOffice11LookAndFeelPainter::SmallButtonFrameColor(TqxButtonState AState) const {
    // Every state except normal gets the selected frame, disabled and default included.
    return AState == qxbsNormal ? HeaderDarkLineColor() : Office11SelectedFrameColor();
}

TColor TqxOffice11LookAndFeelPainter::HotFrameColor() const { return Office11SelectedFrameColor(); }

// ---------------------------------------------------------------- start-up

namespace {

void StartOffice11Painter() {
    SetLookAndFeelPainterClass(lfOffice11, TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>());
}

// An empty class reference takes the painter out of the lfOffice11 entry.
void StopOffice11Painter() { SetLookAndFeelPainterClass(lfOffice11, TqxCustomLookAndFeelPainterClass()); }

}  // namespace

QV_UNIT(kUnitControlsFoundation + 5, ControlsOffice11Painter, StartOffice11Painter, StopOffice11Painter);
