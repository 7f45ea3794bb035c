// The native painter: visual-style parts with the standard painter as fallback.
#include "controls/foundation/native_painter.h"

#include <vsstyle.h>

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/painter_drawing.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"

using namespace qxdraw;

// Paints buttons, check boxes, headers, footers, tabs, scroll bars and splitters with the parts of
// the current Windows visual style, and answers size and colour questions from the same parts. A
// typical method asks Theme() for the handle of its theme class; a null handle sends it to an
// inherited painter or to a fixed number. Button states are first translated through small tables
// into the state numbers of the part. Measuring and drawing methods belong together in pairs, such
// as border width and border, so a change to the part or the fallback of one has to be matched in
// the other. The unit's start and stop functions register and withdraw the class as the native
// painter.
QV_DEFINE_CLASS(TqxWinXPLookAndFeelPainter) { c.Singleton(); }

namespace {

// Colour properties read from the parts.
constexpr int kFaceColorProperty = 204;
constexpr int kBorderColorProperty = 3801;  // TMT_BORDERCOLOR
constexpr int kTextColorProperty = 3803;    // TMT_TEXTCOLOR

// The handle comes from a cache and the callers do not close it. They ask for it again on each
// call instead of keeping it, and take null as the sign to use their fallback.
HTHEME Theme(TqdThemeClass AClass) { return CachedThemeHandle(AClass); }

void Background(TqxCanvas* ACanvas, HTHEME ATheme, int APart, int AState, const TRect& R,
                const TRect* AClip = nullptr) {
    qd::DrawThemeBackgroundByRef(ATheme, ACanvas->GetHandle(), APart, AState, R, AClip);
}

// The content rectangle of a part inside 0, 0, 100, 100; false when the query fails.
bool ContentIn100(HTHEME ATheme, int APart, int AState, TRect& AContent) {
    // The query needs a device context although nothing is drawn, so a temporary one serves. With
    // a box of 100 the margins can be read off directly: Left and Top are the near ones, 100 -
    // Right and 100 - Bottom the far ones.
    TWindowDC screen(nullptr);
    return SUCCEEDED(
        qd::GetThemeBackgroundContentRectByRef(ATheme, screen, APart, AState, TRect(0, 0, 100, 100), AContent));
}

// The true size of a part; false when the query fails.
bool TrueSize(HTHEME ATheme, int APart, int AState, TSize& ASize) {
    TWindowDC screen(nullptr);
    return SUCCEEDED(qd::GetThemePartSizeNoRect(ATheme, screen, APart, AState, TS_TRUE, ASize));
}

// AColor is written on success only. Callers rely on this: they preset their default colour and
// may ignore the result.
bool ThemeColor(HTHEME ATheme, int APart, int AState, int AProperty, TColor& AColor) {
    COLORREF color = 0;
    if (FAILED(qd::GetThemeColor(ATheme, APart, AState, AProperty, &color))) return false;
    AColor = static_cast<TColor>(color);
    return true;
}

// Small close button, drop-down button, tab item, scroll-bar parts.
Integer PlainState(TqxButtonState AState) {
    // Indexed by the button state in the order default, normal, hot, pressed, disabled, which the
    // PBS_ names in NativePushButtonState show. Reordering the enumeration would break all the
    // state tables here without a compile error. Default shares state 1 with normal.
    static const Integer states[] = {1, 1, 2, 3, 4};
    return states[AState];
}

// Pin and group expand buttons: a disabled one looks normal.
Integer UndisabledState(TqxButtonState AState) {
    static const Integer states[] = {1, 1, 2, 3, 1};
    return states[AState];
}

}  // namespace

Integer NativePushButtonState(TqxButtonState AState) {
    // The one table in which default has a look of its own, distinct from normal.
    static const Integer states[] = {PBS_DEFAULTED, PBS_NORMAL, PBS_HOT, PBS_PRESSED, PBS_DISABLED};
    return states[AState];
}

Integer NativeCheckBoxState(TqxButtonState AState, bool AChecked) {
    // The checked states are the unchecked ones plus 4: hot is 2 unchecked and 6 checked. Radio
    // buttons number their states in the same way, so DrawRadioButton uses this function too.
    static const Integer unchecked[] = {1, 1, 2, 3, 4};
    static const Integer checked[] = {5, 5, 6, 7, 8};
    return AChecked ? checked[AState] : unchecked[AState];
}

Integer NativeHeaderState(TqxButtonState AState) {
    // Disabled falls back to 1, the normal state. DrawHeader compares the result with HIS_NORMAL,
    // so default and disabled headers pass that test as well.
    static const Integer states[] = {1, 1, 2, 3, 1};
    return states[AState];
}

Integer NativeToolButtonState(TqxButtonState AState) {
    // Unlike the other tables this one does not rise with the state: default and normal share 2,
    // while hot takes 5.
    static const Integer states[] = {2, 2, 5, 3, 4};
    return states[AState];
}

Integer NativeScrollArrowState(TqxArrowDirection ADirection, TqxButtonState AState) {
    // The part numbers its states in blocks of four, one block per direction, starting at 1.
    // Direction 0 pressed gives 0 + 3 = 3, direction 2 hot gives 8 + 2 = 10. The order of
    // TqxArrowDirection must therefore match the order of the blocks.
    return 4 * ADirection + PlainState(AState);
}

// ---------------------------------------------------------------- text and colours

void TqxWinXPLookAndFeelPainter::DrawThemedText(TqxCanvas* ACanvas, HTHEME ATheme, Integer APartId, Integer AStateId,
                                                const TRect&, const TRect& R, TAlignment AAlignHorz,
                                                TqxAlignmentVert AAlignVert, bool AMultiLine, bool AShowEndEllipsis,
                                                bool AShowPrefix, const String& AText, TFont* AFont,
                                                TColor ATextColor) const {
    // Leaves before the canvas is touched; with text, the font and its colour stay changed on the
    // canvas after the call.
    if (AText.empty()) return;
    if (AFont) ACanvas->SetFont(AFont);
    ACanvas->GetFont()->SetColor(ATextColor);
    TRect r = R;
    if (AMultiLine) {
        // Placed vertically by us; the themed drawing does not.
        TRect measured = R;
        ACanvas->CalculateTextRect(AText, measured, qxTextFlags(AAlignHorz, AAlignVert, true, AShowEndEllipsis));
        // Only the vertical extent is taken over. Left and Right stay those of R, so horizontal
        // alignment still works across the full width.
        r.Top = measured.Top;
        r.Bottom = measured.Bottom;
    }
    // Both tables are indexed by the alignment enumerations and depend on their order: left,
    // right, centre and top, bottom, centre. DrawText honours DT_BOTTOM and DT_VCENTER for single
    // lines only, which is why multi-line text was measured above. Without AShowPrefix an
    // ampersand is drawn as it stands.
    static const DWORD horizontal[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    static const DWORD vertical[] = {DT_TOP, DT_BOTTOM, DT_VCENTER};
    const DWORD flags = horizontal[AAlignHorz] | vertical[AAlignVert] | (AMultiLine ? DT_WORDBREAK : DT_SINGLELINE) |
                        (AShowEndEllipsis ? DT_END_ELLIPSIS : 0) | (AShowPrefix ? 0 : DT_NOPREFIX) | DT_EDITCONTROL;
    qd::DrawThemeText(ATheme, ACanvas->GetHandle(), APartId, AStateId, AText, flags, 0, r.AsRect());
}

TColor TqxWinXPLookAndFeelPainter::DefaultThinFrameColor() const {
    // Remains the answer when there is no combo box theme or the theme lacks the property.
    TColor color = clBtnShadow;
    if (HTHEME theme = Theme(totComboBox)) ThemeColor(theme, CP_DROPDOWNBUTTON, 1, kBorderColorProperty, color);
    return color;
}

// ---------------------------------------------------------------- buttons

void TqxWinXPLookAndFeelPainter::DrawArrowButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                 TqxArrowDirection ADirection, bool AWithButton) const {
    // Button and arrow come in one part, so AWithButton has an effect in the fallback only.
    if (HTHEME theme = Theme(totScrollBar))
        Background(ACanvas, theme, SBP_ARROWBTN, NativeScrollArrowState(ADirection, AState), R);
    else
        TqxStandardLookAndFeelPainter::DrawArrowButton(ACanvas, R, AState, ADirection, AWithButton);
}

void TqxWinXPLookAndFeelPainter::DrawButtonBackground(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    if (HTHEME theme = Theme(totButton))
        Background(ACanvas, theme, BP_PUSHBUTTON, NativePushButtonState(AState), R);
    else
        TqxStandardLookAndFeelPainter::DrawButtonBackground(ACanvas, R, AState);
}

// Goes with DrawControlBorder, which paints a rim of one pixel under the same theme class. The
// width must change together with that rim, or contents would overlap it or leave a gap.
Integer TqxWinXPLookAndFeelPainter::ControlBorderWidth() const { return Theme(totListView) ? 1 : 2; }

void TqxWinXPLookAndFeelPainter::DrawControlBorder(TqxCanvas* ACanvas, const TRect& R) const {
    HTHEME theme = Theme(totListView);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawControlBorder(ACanvas, R);
        return;
    }
    // Only the one-pixel rim: the inside is taken out of the clip region.
    const HDC dc = ACanvas->GetHandle();
    // The clip region is part of the saved state. Without the restore, whatever is drawn later
    // inside the control would be clipped away.
    const int saved = SaveDC(dc);
    TScopeExit restore([&] { RestoreDC(dc, saved); });
    // A positive amount shrinks the rectangle: for R = 0, 0, 50, 20 the excluded inside is 1, 1,
    // 49, 19. It has to be excluded before the background is drawn.
    const TRect inside = qxInflated(R, 1);
    ExcludeClipRect(dc, inside.Left, inside.Top, inside.Right, inside.Bottom);
    qd::DrawThemeBackgroundByRef(theme, dc, 5, 0, R);
}

TRect TqxWinXPLookAndFeelPainter::GroupButtonBounds(const TRect& R, Integer, Integer) const {
    HTHEME theme = Theme(totButton);
    // A negative amount grows the rectangle, so 10, 10, 60, 30 becomes 9, 9, 61, 31.
    // GroupButtonMargins makes the same transparency test and adds 1 to each margin in that case;
    // the two tests must stay alike.
    if (theme && qd::IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, PBS_NORMAL)) return qxInflated(R, -1);
    return R;
}

// The left content margin stands for the frame on all sides. A content rectangle starting at 3 in
// the box of 100 gives a width of 3; without a theme, or when the query fails, the width is 2.
Integer TqxWinXPLookAndFeelPainter::ButtonFrameWidth(TqxButtonState AState) const {
    TRect content;
    if (HTHEME theme = Theme(totButton))
        if (ContentIn100(theme, BP_PUSHBUTTON, NativePushButtonState(AState), content)) return content.Left;
    return 2;
}

TColor TqxWinXPLookAndFeelPainter::ButtonFaceColor(TqxButtonState AState) const {
    // Preset, because ThemeColor leaves it alone when the property cannot be read.
    TColor color = clBtnFace;
    if (HTHEME theme = Theme(totButton))
        ThemeColor(theme, BP_PUSHBUTTON, NativePushButtonState(AState), kFaceColorProperty, color);
    return color;
}

// The focus rectangle is the content area of the normal state, whatever state the button is shown
// in. A failed query ends in the same inherited answer as a missing theme.
TRect TqxWinXPLookAndFeelPainter::ButtonFocusBounds(TqxCanvas* ACanvas, const TRect& R) const {
    if (HTHEME theme = Theme(totButton)) {
        TRect content;
        if (SUCCEEDED(qd::GetThemeBackgroundContentRectByRef(theme, ACanvas->GetHandle(), BP_PUSHBUTTON, PBS_NORMAL, R,
                                                             content)))
            return content;
    }
    return TqxStandardLookAndFeelPainter::ButtonFocusBounds(ACanvas, R);
}

TRect TqxWinXPLookAndFeelPainter::GroupButtonMargins(Integer AButtonCount, Integer AButtonIndex) const {
    HTHEME theme = Theme(totButton);
    TRect content;
    if (!theme || !ContentIn100(theme, BP_PUSHBUTTON, PBS_NORMAL, content))
        return TqxStandardLookAndFeelPainter::GroupButtonMargins(AButtonCount, AButtonIndex);
    const Integer grow = qd::IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, PBS_NORMAL) ? 1 : 0;
    // The result holds four margins, not a rectangle. A content area of 3, 3, 97, 97 gives 3 on
    // each side for an opaque button and 4 for a partly transparent one, whose bounds
    // GroupButtonBounds has grown by 1.
    return TRect(content.Left + grow, content.Top + grow, 100 - content.Right + grow, 100 - content.Bottom + grow);
}

TColor TqxWinXPLookAndFeelPainter::ButtonGlyphColor(TqxButtonState AState, TColor ADefaultColor) const {
    // Not preset, so it may be returned only where ThemeColor reports success. The other paths ask
    // the inherited painter, which gets ADefaultColor.
    TColor color;
    if (HTHEME theme = Theme(totButton))
        if (ThemeColor(theme, BP_PUSHBUTTON, NativePushButtonState(AState), kTextColorProperty, color)) return color;
    return TqxStandardLookAndFeelPainter::ButtonGlyphColor(AState, ADefaultColor);
}

// With a theme the frame flag and both colours have no effect, since the style decides them. The
// caption is centred on one line over the whole of R, not just over the content area.
void TqxWinXPLookAndFeelPainter::DrawPushButton(TqxCanvas* ACanvas, const TRect& R, const String& ACaption,
                                                TqxButtonState AState, bool AWithFrame, TColor AColor,
                                                TColor ATextColor) const {
    HTHEME theme = Theme(totButton);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawPushButton(ACanvas, R, ACaption, AState, AWithFrame, AColor, ATextColor);
        return;
    }
    const Integer state = NativePushButtonState(AState);
    Background(ACanvas, theme, BP_PUSHBUTTON, state, R);
    if (ACaption.empty()) return;
    TRect r = R;
    qd::DrawThemeText(theme, ACanvas->GetHandle(), BP_PUSHBUTTON, state, ACaption,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, r.AsRect());
}

void TqxWinXPLookAndFeelPainter::DrawPlusMinusButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                     TColor AColor) const {
    HTHEME theme = Theme(totTreeView);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawPlusMinusButton(ACanvas, R, AExpanded, AColor);
        return;
    }
    Background(ACanvas, theme, TVP_GLYPH, AExpanded ? GLPS_OPENED : GLPS_CLOSED, R);
    // Takes the button out of the clip region once it is drawn, so that later drawing on this
    // canvas does not cover it. The reduced region is left in place for the caller, hence the
    // order: background first, exclusion second.
    ACanvas->ExcludeClipRect(R);
}

void TqxWinXPLookAndFeelPainter::DrawChevronButton(TqxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                   TqxButtonState AState) const {
    // An expanded group shows the part that collapses it, and the other way round. UndisabledState
    // gives a disabled button the normal look.
    if (HTHEME theme = Theme(totExplorerBar))
        Background(ACanvas, theme, AExpanded ? EBP_NORMALGROUPCOLLAPSE : EBP_NORMALGROUPEXPAND, UndisabledState(AState),
                   R);
    else
        TqxStandardLookAndFeelPainter::DrawChevronButton(ACanvas, R, AExpanded, AState);
}

// The themed box ignores both colours. The fallback names TqxCustomLookAndFeelPainter and so
// passes over the standard painter's version.
void TqxWinXPLookAndFeelPainter::DrawPlusMinusBox(TqxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor,
                                                  TColor AColor) const {
    if (Theme(totTreeView))
        DrawPlusMinusButton(ACanvas, R, AExpanded, clDefault);
    else
        TqxCustomLookAndFeelPainter::DrawPlusMinusBox(ACanvas, R, AExpanded, AColor, clDefault);
}

// The glyph is taken as square: its width alone is the size. The 12 also applies when a theme
// exists but does not report a size.
Integer TqxWinXPLookAndFeelPainter::PlusMinusButtonSize() const {
    TSize size;
    if (HTHEME theme = Theme(totTreeView))
        if (TrueSize(theme, TVP_GLYPH, GLPS_OPENED, size)) return size.cx;
    return 12;
}

Integer TqxWinXPLookAndFeelPainter::ChevronButtonSize() const {
    TSize size;
    // Measured on the expand part in state 1 and used for both directions, as PointInChevronButton
    // does for its region.
    if (HTHEME theme = Theme(totExplorerBar))
        if (TrueSize(theme, EBP_NORMALGROUPEXPAND, 1, size)) return size.cx;
    return 15;
}

// Tests against the real outline of the part, so a point in a transparent corner of R does not
// hit. R and P must be in the same coordinates, because the region is built from R.
bool TqxWinXPLookAndFeelPainter::PointInChevronButton(const TRect& R, const TPoint& P) const {
    if (HTHEME theme = Theme(totExplorerBar)) {
        TWindowDC screen(nullptr);
        HRGN handle = nullptr;
        if (SUCCEEDED(qd::GetThemeBackgroundRegion(theme, screen, EBP_NORMALGROUPEXPAND, 1, R.AsRect(), &handle))) {
            // The region handed out by the theme call belongs to the caller, and this wrapper
            // deletes it on return. A successful query without a region counts as a miss and does
            // not lead to the fallback.
            TGdiObject<HRGN> region(handle);
            return region && PtInRegion(region, P.X, P.Y);
        }
    }
    return TqxStandardLookAndFeelPainter::PointInChevronButton(R, P);
}

// Without a theme the box is 9, not the 12 that PlusMinusButtonSize would return, so the theme has
// to be tested here first.
Integer TqxWinXPLookAndFeelPainter::PlusMinusBoxSize() const { return Theme(totTreeView) ? PlusMinusButtonSize() : 9; }

// Zero because the themed check box part includes its own frame. DrawCheckBoxFrame accordingly
// draws nothing under the same theme class, and DrawCheckBoxInterior fills the whole of R. The
// three have to agree.
Integer TqxWinXPLookAndFeelPainter::CheckBoxFrameWidth() const { return Theme(totButton) ? 0 : 2; }

void TqxWinXPLookAndFeelPainter::DrawCheckBoxInterior(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                      bool AChecked, TColor ACheckColor) const {
    if (HTHEME theme = Theme(totButton))
        Background(ACanvas, theme, BP_CHECKBOX, NativeCheckBoxState(AState, AChecked), R);
    else
        TqxStandardLookAndFeelPainter::DrawCheckBoxInterior(ACanvas, R, AState, AChecked, ACheckColor);
}

void TqxWinXPLookAndFeelPainter::DrawCheckBoxFrame(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    if (!Theme(totButton)) TqxStandardLookAndFeelPainter::DrawCheckBoxFrame(ACanvas, R, AState);
}

void TqxWinXPLookAndFeelPainter::DrawRadioButton(TqxCanvas* ACanvas, Integer X, Integer Y, TqxButtonState AState,
                                                 bool AChecked, bool, TColor, bool) const {
    HTHEME theme = Theme(totButton);
    if (!theme) return;
    const Integer state = NativeCheckBoxState(AState, AChecked);
    // Preset to 13 x 13 because the result of the size query below is not looked at. X and Y give
    // the top left corner, and the part is drawn at its true size.
    TSize size(13, 13);
    TrueSize(theme, BP_RADIOBUTTON, state, size);
    Background(ACanvas, theme, BP_RADIOBUTTON, state, Bounds(X, Y, size.cx, size.cy));
}

// ---------------------------------------------------------------- headers

void TqxWinXPLookAndFeelPainter::DrawHeader(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                            TqxNeighbors ANeighbors, TqxBorders ABorders, TqxButtonState AState,
                                            TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                            bool AShowEndEllipsis, const String& AText, TFont* AFont, TColor ATextColor,
                                            TColor ABkColor, const TqxDrawBackgroundEvent& AOnDrawBackground,
                                            bool AIsLast) const {
    // The themed path uses neither the neighbours and borders nor the background colour and event;
    // they matter to the standard painter alone.
    HTHEME theme = Theme(totHeader);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawHeader(ACanvas, R, ATextRect, ANeighbors, ABorders, AState, AAlignHorz,
                                                  AAlignVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor,
                                                  ABkColor, AOnDrawBackground, AIsLast);
        return;
    }
    const Integer state = NativeHeaderState(AState);
    const Byte scheme = GetOffice11Scheme();
    // The right-edge item exists in the blue and olive Luna styles only.
    const bool rightEdge =
        AIsLast && state == HIS_NORMAL && (scheme == qxOffice11SchemeBlue || scheme == qxOffice11SchemeOlive);
    // A hot or pressed last item takes the ordinary part, as does the last item under any other
    // scheme.
    const Integer part = rightEdge ? HP_HEADERITEMRIGHT : HP_HEADERITEM;
    Background(ACanvas, theme, part, state, R);
    // A pressed header shifts its text by one pixel each way, so 4, 2, 96, 18 becomes 5, 3, 97,
    // 19.
    const TRect text = AState == qxbsPressed ? Moved(ATextRect, 1, 1) : ATextRect;
    DrawThemedText(ACanvas, theme, part, state, text, text, AAlignHorz, AAlignVert, AMultiLine, AShowEndEllipsis, false,
                   AText, AFont, ATextColor);
}

void TqxWinXPLookAndFeelPainter::DrawHeaderSection(TqxCanvas* ACanvas, const TRect& R, const TRect& ATextRect,
                                                   TqxNeighbors ANeighbors, TqxBorders ABorders, TqxButtonState AState,
                                                   TAlignment AAlignHorz, TqxAlignmentVert AAlignVert, bool AMultiLine,
                                                   bool AShowEndEllipsis, const String& AText, TFont* AFont,
                                                   TColor ATextColor, TColor ABkColor) const {
    // Painted first so that transparent spots of the header part show the button face colour and
    // not earlier pixels. AIsLast is passed as false, so a section does not get the right-edge
    // part.
    ACanvas->SetBrushColor(clBtnFace);
    ACanvas->FillRect(R);
    DrawHeader(ACanvas, R, ATextRect, ANeighbors, ABorders, AState, AAlignHorz, AAlignVert, AMultiLine,
               AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr, false);
}

void TqxWinXPLookAndFeelPainter::DrawSortOrderMark(TqxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    DrawSortMark(ACanvas, R, AAscending, clBtnShadow, clBtnShadow);
}

Integer TqxWinXPLookAndFeelPainter::HeaderFrameWidth() const {
    TRect content;
    if (HTHEME theme = Theme(totHeader))
        if (ContentIn100(theme, HP_HEADERITEM, HIS_NORMAL, content)) return (content.Left + content.Top) / 2;
    return 1;
}

TRect TqxWinXPLookAndFeelPainter::HeaderSectionContentBounds(const TRect& R, TqxButtonState AState) const {
    // The same width on all four sides, whatever the state. With a theme whose query fails,
    // HeaderFrameWidth still supplies 1.
    if (Theme(totHeader)) return qxInflated(R, HeaderFrameWidth());
    return TqxStandardLookAndFeelPainter::HeaderSectionContentBounds(R, AState);
}

// ---------------------------------------------------------------- footers and small buttons

void TqxWinXPLookAndFeelPainter::DrawFooterCell(TqxCanvas* ACanvas, const TRect& R, TAlignment AAlignHorz,
                                                TqxAlignmentVert AAlignVert, bool AMultiLine, const String& AText,
                                                TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    HTHEME theme = Theme(totTrackBar);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawFooterCell(ACanvas, R, AAlignHorz, AAlignVert, AMultiLine, AText, AFont,
                                                      ATextColor, ABkColor, AOnDrawBackground);
        return;
    }
    // The track of a track bar serves as the sunken cell. FooterCellFrameWidth measures this same
    // part and state, so a different part here needs the same change there.
    Background(ACanvas, theme, TKP_TRACK, 1, R);
    // The text rectangle comes from FooterCellTextBounds and not from the content area of the
    // part. The background colour and event have no effect here.
    const TRect text = FooterCellTextBounds(R);
    DrawThemedText(ACanvas, theme, TKP_TRACK, 1, text, text, AAlignHorz, AAlignVert, AMultiLine, false, false, AText,
                   AFont, ATextColor);
}

Integer TqxWinXPLookAndFeelPainter::FooterCellFrameWidth() const {
    TRect content;
    if (HTHEME theme = Theme(totTrackBar))
        if (ContentIn100(theme, TKP_TRACK, 1, content)) return content.Left;
    return 1;
}

void TqxWinXPLookAndFeelPainter::DrawFooterFrame(TqxCanvas* ACanvas, const TRect& R) const {
    // Only an edge is drawn, on all four sides; the inside of R is left as it is.
    if (HTHEME theme = Theme(totEdit))
        qd::DrawThemeEdge(theme, ACanvas->GetHandle(), 0, 0, R.AsRect(), BDR_RAISEDINNER, BF_RECT, nullptr);
    else
        TqxStandardLookAndFeelPainter::DrawFooterFrame(ACanvas, R);
}

void TqxWinXPLookAndFeelPainter::DrawCrossButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    if (HTHEME theme = Theme(totWindow))
        Background(ACanvas, theme, WP_SMALLCLOSEBUTTON, PlainState(AState), R);
    else
        TqxStandardLookAndFeelPainter::DrawCrossButton(ACanvas, R, AState);
}

void TqxWinXPLookAndFeelPainter::DrawDropDownButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState,
                                                    bool AIsActive) const {
    if (HTHEME theme = Theme(totComboBox))
        Background(ACanvas, theme, CP_DROPDOWNBUTTON, PlainState(AState), R);
    else
        TqxStandardLookAndFeelPainter::DrawDropDownButton(ACanvas, R, AState, AIsActive);
}

TSize TqxWinXPLookAndFeelPainter::SmallCheckBoxSize() const {
    TSize size;
    if (HTHEME theme = Theme(totButton))
        if (TrueSize(theme, BP_CHECKBOX, CBS_CHECKEDNORMAL, size)) return size;
    return TSize(13, 13);
}

TSize TqxWinXPLookAndFeelPainter::CrossButtonSize() const {
    TSize size;
    if (HTHEME theme = Theme(totWindow))
        if (TrueSize(theme, WP_SMALLCLOSEBUTTON, 1, size)) return TSize(size.cx + 4, size.cy + 4);
    return TSize(16, 14);
}

TSize TqxWinXPLookAndFeelPainter::PinButtonSize() const {
    TSize size;
    if (HTHEME theme = Theme(totExplorerBar))
        if (TrueSize(theme, EBP_HEADERPIN, 1, size)) return size;
    return TSize(16, 14);
}

void TqxWinXPLookAndFeelPainter::DrawPlusButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    HTHEME theme = Theme(totButton);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawPlusButton(ACanvas, R, AState);
        return;
    }
    Background(ACanvas, theme, BP_PUSHBUTTON, NativePushButtonState(AState), R);
    // The sign sits 2 pixels inside the button, and a disabled one moves by a further pixel: 0, 0,
    // 16, 16 gives 2, 2, 14, 14 and, disabled, 3, 3, 15, 15. The theme supplies the button only;
    // the sign is the standard painter's.
    TRect r = qxInflated(R, 2);
    if (AState == qxbsDisabled) r = Moved(r, 1, 1);
    TqxStandardLookAndFeelPainter::DrawPlusSign(ACanvas, r, AState);
}

void TqxWinXPLookAndFeelPainter::DrawPinButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState, bool APinned,
                                               TColor AColor) const {
    HTHEME theme = Theme(totExplorerBar);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawPinButton(ACanvas, R, AState, APinned, AColor);
        return;
    }
    // Drawn in a bitmap because the theme has a single pin picture and the unpinned look is that
    // picture turned. The bitmap is filled with AColor before the pin is drawn, since it is copied
    // as a full rectangle and would otherwise show unset pixels around the pin.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf32bit);
    bitmap.SetSize(R.Width(), R.Height());
    bitmap.Canvas()->Brush()->SetColor(AColor);
    bitmap.Canvas()->FillRect(Rect(0, 0, R.Width(), R.Height()));
    qd::DrawThemeBackgroundByRef(theme, bitmap.Canvas()->Handle(), EBP_HEADERPIN, UndisabledState(AState),
                                 TRect(0, 0, R.Width(), R.Height()));
    if (!APinned) TqxCanvas::RotateBitmap(&bitmap, 1, false);
    ACanvas->Draw(R.Left, R.Top, &bitmap);
}

// ---------------------------------------------------------------- tabs

void TqxWinXPLookAndFeelPainter::DrawTab(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders, TqxButtonState AState,
                                         bool AVertical, const String& AText, TFont* AFont, TColor ATextColor,
                                         TAlignment, TqxAlignmentVert, bool, bool AShowPrefix) const {
    HTHEME theme = Theme(totTab);
    if (!theme || R.IsEmpty()) return;
    const Integer state = PlainState(AState);
    // The drawing reaches 2 pixels past the ends without a border; a selected tab
    // reaches one pixel below R, any other is clipped one pixel above its bottom.
    TRect drawing = R;
    // Moves the edge of the part out of sight where the tab has no border. For a horizontal R =
    // 10, 0, 60, 20 without a left border the drawing starts at 8, and the clip at 10 cuts off
    // those 2 pixels.
    if (AVertical) {
        if (!ABorders.Contains(bTop)) drawing.Top -= 2;
        if (!ABorders.Contains(bBottom)) drawing.Bottom += 2;
    } else {
        if (!ABorders.Contains(bLeft)) drawing.Left -= 2;
        if (!ABorders.Contains(bRight)) drawing.Right += 2;
    }
    // Starts as R and does not grow with the drawing, so the enlarged drawing stays inside R on
    // the canvas. Only an unselected tab makes it smaller, which leaves the bottom row of R
    // untouched.
    TRect clip = R;
    if (AState == qxbsPressed)
        ++drawing.Bottom;
    else
        --clip.Bottom;
    if (!AVertical)
        Background(ACanvas, theme, TABP_TABITEM, state, drawing, &clip);
    else {
        // Drawn lying down in a bitmap with the sides exchanged, then turned upright.
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetSize(R.Height(), R.Width());
        bitmap.Canvas()->CopyRect(Rect(0, 0, R.Height(), R.Width()), ACanvas->Canvas(), R);
        // Makes a rectangle relative to R and exchanges its axes. With R = 10, 100, 30, 160 an
        // unselected tab's clip 10, 100, 30, 159 becomes 0, 0, 59, 20 in a bitmap 60 wide and 20
        // high. Drawing and clip must both pass through it to stay aligned.
        auto swap = [&](const TRect& q) {
            return TRect(q.Top - R.Top, q.Left - R.Left, q.Bottom - R.Top, q.Right - R.Left);
        };
        const TRect lyingClip = swap(clip);
        qd::DrawThemeBackgroundByRef(theme, bitmap.Canvas()->Handle(), TABP_TABITEM, state, swap(drawing), &lyingClip);
        TqxCanvas::RotateBitmap(&bitmap, 1, true);
        // After the turn the bitmap has the sides of R again, so this copies without stretching.
        ACanvas->CopyRect(R, bitmap.Canvas(), Rect(0, 0, R.Width(), R.Height()));
    }
    // The text of a selected tab is raised by 2 pixels. It is centred on one line in every case;
    // the alignment and multi-line arguments are ignored.
    const TRect text = AState == qxbsPressed ? Moved(R, 0, -2) : R;
    DrawThemedText(ACanvas, theme, TABP_TABITEM, state, text, text, taCenter, vaCenter, false, false, AShowPrefix,
                   AText, AFont, ATextColor);
}

void TqxWinXPLookAndFeelPainter::DrawTabFrame(TqxCanvas* ACanvas, const TRect& R, TqxBorder ASide, TqxBorders ABorders,
                                              bool AVertical) const {
    // With a theme the tab part drawn by DrawTab already brings its frame, so there is nothing to
    // add.
    if (!Theme(totTab)) TqxStandardLookAndFeelPainter::DrawTabFrame(ACanvas, R, ASide, ABorders, AVertical);
}

void TqxWinXPLookAndFeelPainter::DrawTabPane(TqxCanvas* ACanvas, const TRect& R, TqxBorders ABorders,
                                             bool AVertical) const {
    HTHEME theme = Theme(totTab);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawTabPane(ACanvas, R, ABorders, AVertical);
        return;
    }
    TRect content = R;
    qd::GetThemeBackgroundContentRectByRef(theme, ACanvas->GetHandle(), TABP_PANE, 0, R, content);
    // Widths of the pane's own borders on each side, taken as the distance between R and the
    // content area.
    const Integer left = content.Left - R.Left, top = content.Top - R.Top;
    const Integer right = R.Right - content.Right, bottom = R.Bottom - content.Bottom;
    // The pane's far edges lie outside R, so only its near edges show.
    TRect pane = R;
    if (AVertical) {
        pane.Right += 10;
        pane.Bottom += bottom - top;
    } else {
        // The bottom edge is pushed 10 pixels out and cut off by the clip to R. On the right the
        // pane grows by the difference of the borders, so the part left inside R is as wide as the
        // left border: with 2 left and 4 right it grows by 2, and 4 - 2 = 2 remain. A vertical
        // pane does the same with the axes exchanged.
        pane.Bottom += 10;
        pane.Right += right - left;
    }
    Background(ACanvas, theme, TABP_PANE, 0, pane, &R);
}

Integer TqxWinXPLookAndFeelPainter::TabMetricA(bool) const { return Theme(totTab) ? 1 : 0; }
Integer TqxWinXPLookAndFeelPainter::TabMetricB(bool) const { return Theme(totTab) ? 1 : 0; }

// ---------------------------------------------------------------- indicator, scroll bar and the rest

void TqxWinXPLookAndFeelPainter::DrawIndicatorCell(TqxCanvas* ACanvas, const TRect& R, TqxIndicatorKind AKind,
                                                   TColor ABkColor,
                                                   const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    // Runs the base implementation on the flat painter's object. The qualified name skips an
    // override of this method, while virtual calls made inside it still reach the flat painter
    // rather than this one.
    PainterOf(TqxFlatLookAndFeelPainter::StaticClass())
        ->TqxCustomLookAndFeelPainter::DrawIndicatorCell(ACanvas, R, AKind, ABkColor, AOnDrawBackground);
}

void TqxWinXPLookAndFeelPainter::DrawScrollBarElement(TqxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                      TqxScrollBarPart AElement, TqxButtonState AState) const {
    if (R.IsEmpty()) return;
    HTHEME theme = Theme(totScrollBar);
    if (!theme) {
        TqxStandardLookAndFeelPainter::DrawScrollBarElement(ACanvas, AHorizontal, R, AElement, AState);
        return;
    }
    const Integer state = PlainState(AState);
    switch (AElement) {
    case sbpLineUp:
    // Passes AState and not the translated number, because DrawArrowButton does its own
    // translation with the direction included.
    case sbpLineDown: DrawArrowButton(ACanvas, R, AState, ScrollArrowDirection(AHorizontal, AElement), true); break;
    case sbpThumbnail:
        Background(ACanvas, theme, AHorizontal ? SBP_THUMBBTNHORZ : SBP_THUMBBTNVERT, state, R);
        // The gripper goes on top of the thumb button, so it has to be drawn second. It uses state
        // 0 whatever the state of the button.
        Background(ACanvas, theme, AHorizontal ? SBP_GRIPPERHORZ : SBP_GRIPPERVERT, 0, R);
        break;
    // The page-up area takes the LOWERTRACK parts and the page-down area the UPPERTRACK ones.
    // Elements not listed in this switch draw nothing.
    case sbpPageUp: Background(ACanvas, theme, AHorizontal ? SBP_LOWERTRACKHORZ : SBP_LOWERTRACKVERT, state, R); break;
    case sbpPageDown:
        Background(ACanvas, theme, AHorizontal ? SBP_UPPERTRACKHORZ : SBP_UPPERTRACKVERT, state, R);
        break;
    default: break;
    }
}

void TqxWinXPLookAndFeelPainter::DrawHeaderWithArrows(TqxCanvas* ACanvas, const TRect& R, const String& AText,
                                                      TqxNeighbors ANeighbors, const TqxViewParams& AViewParams,
                                                      TqxHeaderArrows AArrows, Integer AArrowOffset,
                                                      const TqxDrawBackgroundEvent& AOnDrawBackground) const {
    // A header without a right neighbour counts as the last one, which allows DrawHeader to choose
    // the right-edge part. The arrows follow afterwards because the header background would cover
    // them.
    DrawHeader(ACanvas, R, R, ANeighbors, qxBordersAll, qxbsNormal, taCenter, vaCenter, false, false, AText,
               AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground,
               !ANeighbors.Contains(nRight));
    DrawHeaderArrows(ACanvas, R, AArrows, AArrowOffset, clWindowText);
}

void TqxWinXPLookAndFeelPainter::DrawToolButton(TqxCanvas* ACanvas, const TRect& R, TqxButtonState AState) const {
    if (HTHEME theme = Theme(totToolBar))
        Background(ACanvas, theme, TP_BUTTON, NativeToolButtonState(AState), R);
    else
        TqxCustomLookAndFeelPainter::DrawToolButton(ACanvas, R, AState);
}

void TqxWinXPLookAndFeelPainter::DrawSplitter(TqxCanvas* ACanvas, const TRect& R, const TqxViewParams& AViewParams,
                                              bool AHorizontal) const {
    // Both theme classes have to be usable, although only the combo box supplies a value here, the
    // line colour.
    if (!ThemeClassesUsable(qdThemeClassBit(totComboBox) | qdThemeClassBit(totListView))) {
        TqxStandardLookAndFeelPainter::DrawSplitter(ACanvas, R, AViewParams, AHorizontal);
        return;
    }
    TColor line = clBtnShadow;
    ThemeColor(Theme(totComboBox), CP_DROPDOWNBUTTON, 1, kBorderColorProperty, line);
    TRect r = R;
    ACanvas->SetBrushColor(line);
    if (AHorizontal) {
        ACanvas->FillRect(TRect(r.Left, r.Top, r.Right, r.Top + 1));
        ACanvas->FillRect(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
        // The fill lies between the two lines and runs one pixel past both ends. For R = 0, 0,
        // 100, 5 the lines cover rows 0 and 4 and the fill is -1, 1, 101, 4. The vertical case
        // below exchanges the axes.
        r = TRect(r.Left - 1, r.Top + 1, r.Right + 1, r.Bottom - 1);
    } else {
        ACanvas->FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom));
        ACanvas->FillRect(TRect(r.Right - 1, r.Top, r.Right, r.Bottom));
        r = TRect(r.Left + 1, r.Top - 1, r.Right - 1, r.Bottom + 1);
    }
    ACanvas->FillRectByParams(r, AViewParams);
}

// ---------------------------------------------------------------- start-up

namespace {

// Registers the class, not an instance.
void StartNativePainter() {
    SetNativeLookAndFeelPainterClass(TqxCustomLookAndFeelPainterClass::Of<TqxWinXPLookAndFeelPainter>());
}

// Puts an empty class reference back, so the registration does not outlast this unit.
void StopNativePainter() { SetNativeLookAndFeelPainterClass(TqxCustomLookAndFeelPainterClass()); }

}  // namespace

QV_UNIT(kUnitControlsFoundation + 5, ControlsNativePainter, StartNativePainter, StopNativePainter);
