/*
 * Draws the grab area of a splitter in four looks and registers each look by name. DrawHotZone
 * drives a paint: it calculates the zone's rectangle, at which point the styles also store the
 * places of their arrows and dots, then draws the background and last the marks, which read those
 * stored places. Direction and base colour are asked of the owner when needed, and a setter that
 * changes a value tells the owner through Changed. Alignments 0 and 1 mean a vertical zone, other
 * values a horizontal one.
 */
#include "controls/editors/indicators/hot_zone_styles.h"

#include <array>
#include <memory>

#include "controls/editors/indicators/ext_edit_consts.h"
#include "controls/editors/indicators/ext_edit_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"

namespace {

// Null until HotZoneStyleRegistry is first called, and null again once StopHotZoneStyles has run.
std::unique_ptr<TqxRegisteredClasses> hotZoneStyles;

// StopHotZoneStyles removes these same four classes, so a new style has to be added to both lists.
void StartHotZoneStyles() {
    HotZoneStyleRegistry()->Register(TqxMediaPlayer8Style::StaticClass(), LoadResString(sqxHotZoneStyleMediaPlayer8));
    HotZoneStyleRegistry()->Register(TqxMediaPlayer9Style::StaticClass(), LoadResString(sqxHotZoneStyleMediaPlayer9));
    HotZoneStyleRegistry()->Register(TqxXPTaskBarStyle::StaticClass(), LoadResString(sqxHotZoneStyleXPTaskBar));
    HotZoneStyleRegistry()->Register(TqxSimpleStyle::StaticClass(), LoadResString(sqxHotZoneStyleSimple));
}

void StopHotZoneStyles() {
    // The pointer is tested directly because going through HotZoneStyleRegistry would create a
    // registry just to empty it.
    if (!hotZoneStyles) return;
    for (TClass style : {TqxMediaPlayer8Style::StaticClass(), TqxMediaPlayer9Style::StaticClass(),
                         TqxXPTaskBarStyle::StaticClass(), TqxSimpleStyle::StaticClass()})
        hotZoneStyles->Unregister(style);
    hotZoneStyles.reset();
}

// True when the zone's length lies along y. Values other than 0 and 1 count as horizontal, which
// agrees with the default branches of the alignment switches below.
bool RunsVertically(Integer AAlignment) { return AAlignment == 0 || AAlignment == 1; }

// FillRect leaves out the right and bottom edges, so X + 2 and Y + 2 give exactly two pixels each
// way. The brush keeps AColor afterwards.
void FillSquare(TCanvas* ACanvas, Integer X, Integer Y, TColor AColor) {
    ACanvas->Brush()->SetColor(AColor);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->FillRect(TRect(X, Y, X + 2, Y + 2));
}

// Grip dots along R: 2 x 2 squares in AColor1 with AColor2 one pixel down-right
// over them (raised), or the other way round (sunken).
void DrawGripDots(TqxCanvas* ACanvas, const TRect& R, bool ASunken, bool AForward, TColor AColor1, TColor AColor2,
                  Integer AAlignment, Integer AStep, Integer AAcross) {
    TCanvas* canvas = ACanvas->Canvas();
    const bool vertical = RunsVertically(AAlignment);
    const Integer start = vertical ? R.Top : R.Left, end = vertical ? R.Bottom : R.Right;
    auto dot = [&](Integer AAlong) {
        const Integer x = vertical ? R.Left + AAcross : AAlong, y = vertical ? AAlong : R.Top + AAcross;
        // The two squares share the pixel at (x + 1, y + 1), which takes the colour of the one
        // filled last. Swapping the two calls in a branch would change the look of the dot.
        if (ASunken) {
            FillSquare(canvas, x + 1, y + 1, AColor1);
            FillSquare(canvas, x, y, AColor2);
        } else {
            FillSquare(canvas, x, y, AColor1);
            FillSquare(canvas, x + 1, y + 1, AColor2);
        }
    };
    if (AForward) {
        // A dot with its offset square is three pixels long, and dots repeat every AStep + 2
        // pixels. With AStep 3 over 0 to 36 they start at 3, 8, 13 and so on to 33, the last
        // ending exactly at the limit. A range shorter than 2 * AStep gets no dots.
        for (Integer along = start + AStep; along + AStep <= end; along += AStep + 2) dot(along);
    } else {
        // Counted back from the far end, so the gap there is fixed and any remainder falls at the
        // start. With AStep 3 over 0 to 36 the dots start at 30, 25 and so on down to 0.
        for (Integer along = end - 2 * AStep; along >= start; along -= AStep + 2) dot(along);
    }
}

// A chevron of seven strokes around the middle of R, its apex toward the side the alignment names.
void DrawHotZoneArrow(TqxCanvas* ACanvas, const TRect& R, bool AHighlighted, bool AInverted, Integer AAlignment,
                      TColor AHighlightColor, TColor AColor) {
    TCanvas* canvas = ACanvas->Canvas();
    // The inverted state wins: an inverted zone keeps the plain arrow colour even while
    // highlighted.
    const TColor color = AHighlighted && !AInverted ? AHighlightColor : AColor;
    const bool vertical = RunsVertically(AAlignment);
    const Integer M = vertical ? R.Top + (R.Bottom - R.Top) / 2 + 1 : R.Left + (R.Right - R.Left) / 2 + 1;
    for (Integer i = 0; i <= 3; ++i) {
        Integer from, to;
        switch (AAlignment) {
        case 0:
        case 2:
            // Offsets are across the zone, with the end pixel excluded. The middle stroke covers 4
            // and 5, the next ones 3 and 4, then 2 and 3, and the outermost only 2, so the tip
            // points toward larger x for alignment 0 and larger y for 2.
            from = (AAlignment == 0 ? R.Left : R.Top) + 4 - i + (i == 3 ? 1 : 0);
            to = (AAlignment == 0 ? R.Left : R.Top) + 6 - i;
            break;
        default:
            // Mirror image of the branch above: the middle stroke covers offsets 2 and 3 and the
            // outermost only 5, so the tip points toward smaller x for alignment 1 and smaller y
            // otherwise.
            from = (AAlignment == 1 ? R.Left : R.Top) + 2 + i;
            to = (AAlignment == 1 ? R.Left : R.Top) + 3 + i + (i < 3 ? 1 : 0);
            break;
        }
        // For i = 0 both values are M, so the middle stroke is simply drawn twice in the same
        // place.
        for (Integer line : {M - i, M + i}) {
            if (vertical)
                DrawColoredLine(canvas, color, TPoint(from, line), TPoint(to, line));
            else
                DrawColoredLine(canvas, color, TPoint(line, from), TPoint(line, to));
        }
    }
}

// Pen and brush stay in AColor afterwards. FillRect leaves out the right column and bottom row of
// R, which DrawTwoColorFrame does cover for the same rectangle.
void FillWithOwnerColor(TqxCanvas* ACanvas, const TRect& R, TColor AColor) {
    TCanvas* canvas = ACanvas->Canvas();
    canvas->Pen()->SetColor(AColor);
    canvas->Brush()->SetColor(AColor);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(R);
}

}  // namespace

QV_UNIT(kUnitEditors + 32, EditorsHotZoneStyles, StartHotZoneStyles, StopHotZoneStyles);

TqxRegisteredClasses* HotZoneStyleRegistry() {
    // Built on demand, so a style can be registered whatever has run before. Callers get a
    // borrowed pointer that is valid until StopHotZoneStyles destroys the registry.
    if (!hotZoneStyles) hotZoneStyles = std::make_unique<TqxRegisteredClasses>(false);
    return hotZoneStyles.get();
}

// --- TqxHotZoneStyle ----------------------------------------------------------------------

TqxHotZoneStyle::TqxHotZoneStyle(IqxHotZoneStyleOwner* AOwner) : owner_(AOwner) {}

// The owner is borrowed, so it is only forgotten here, not freed.
TqxHotZoneStyle::~TqxHotZoneStyle() { owner_ = nullptr; }

void TqxHotZoneStyle::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxHotZoneStyle*>(Source);
    // A null source or one that is not a hot-zone style ends in the TPersistent version, which is
    // the place for reporting an impossible assignment.
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Going through the setters means that this style's owner is notified once for each value that
    // really differs. The owner itself is not copied.
    SetSizePercent(source->SizePercent());
    SetVisible(source->Visible());
}

void TqxHotZoneStyle::SetSizePercent(Integer Value) {
    // Raised to at least 1 before the comparison, so setting 0 on a style already at 1 changes
    // nothing and sends no notification. There is no upper limit here.
    Value = std::max<Integer>(Value, 1);
    if (sizePercent_ == Value) return;
    sizePercent_ = Value;
    Changed();
}

void TqxHotZoneStyle::SetVisible(bool Value) {
    if (visible_ == Value) return;
    visible_ = Value;
    Changed();
}

void TqxHotZoneStyle::Changed() {
    // A style without an owner still accepts changes; they just go unannounced.
    if (owner_) owner_->HotZoneStyleChanged(this);
}

// Without an owner the zone counts as alignment 0, a vertical one.
Integer TqxHotZoneStyle::GetAlignment() const { return owner_ ? owner_->HotZoneAlignment() : 0; }

TColor TqxHotZoneStyle::OwnerColor() const { return owner_ ? owner_->HotZoneColor() : clBtnFace; }

void TqxHotZoneStyle::CalculateHotZoneRect(const TRect& ABounds, TRect& R) {
    if (RunsVertically(GetAlignment())) {
        // The zone is 7 wide and SizePercent of the height long. For a height of 200 and 30
        // percent, L = 60 and the zone runs from 100 - 30 = 70 to 130. The end is the start plus
        // L, so an odd length loses no pixel to the halving.
        const Integer H = ABounds.Bottom - ABounds.Top, L = SizePercent() * H / 100;
        R = TRect(ABounds.Left, H / 2 - L / 2, ABounds.Left + 7, H / 2 - L / 2 + L);
    } else {
        const Integer W = ABounds.Right - ABounds.Left, L = SizePercent() * W / 100;
        R = TRect(W / 2 - L / 2, ABounds.Top, W / 2 - L / 2 + L, ABounds.Top + 7);
    }
    // Kept as a member for DrawHotZone, while R gives the caller the same rectangle.
    HotZoneBounds = R;
}

void TqxHotZoneStyle::DrawHotZone(TqxCanvas* ACanvas, const TRect& ABounds, bool AHighlighted, bool AInverted,
                                  TRect& R) {
    // Recalculated at each paint, before anything is drawn, so the stored places of arrows and
    // dots follow the current bounds and alignment. Visible is not consulted here.
    CalculateHotZoneRect(ABounds, R);
    TCanvas* canvas = ACanvas->Canvas();
    canvas->Lock();
    // Releases the canvas on every way out, including an exception thrown while drawing.
    TScopeExit unlock([canvas] { canvas->Unlock(); });
    canvas->Brush()->SetColor(OwnerColor());
    // The background must come first, since it fills the area on which the marks are drawn.
    DrawBackground(ACanvas, HotZoneBounds, AHighlighted, AInverted);
    DrawMarks(ACanvas, AHighlighted, AInverted);
}

// Publishes what the styles have in common. The four concrete classes add their colours and a
// constructor that takes the owner.
QV_DEFINE_CLASS(TqxHotZoneStyle) {
    using S = TqxHotZoneStyle;
    c.Property(L"SizePercent", &S::SizePercent, &S::SetSizePercent).Default(30);
    c.Property(L"Visible", &S::Visible, &S::SetVisible).Default(true);
}

// Stores a differing colour and notifies.
#define QX_HOT_ZONE_COLOR(Class, Name, field) \
    void Class::Set##Name(TColor Value) {     \
        if (field == Value) return;           \
        field = Value;                        \
        Changed();                            \
    }

// --- TqxMediaPlayer9Style -----------------------------------------------------------------

QX_HOT_ZONE_COLOR(TqxMediaPlayer9Style, ArrowColor, arrowColor_)
QX_HOT_ZONE_COLOR(TqxMediaPlayer9Style, ArrowHighlightColor, arrowHighlightColor_)
QX_HOT_ZONE_COLOR(TqxMediaPlayer9Style, LightColor, lightColor_)
QX_HOT_ZONE_COLOR(TqxMediaPlayer9Style, BorderColor, borderColor_)
QX_HOT_ZONE_COLOR(TqxMediaPlayer9Style, ShadowStartColor, shadowStartColor_)
QX_HOT_ZONE_COLOR(TqxMediaPlayer9Style, ShadowHighlightStartColor, shadowHighlightStartColor_)

void TqxMediaPlayer9Style::Assign(TPersistent* Source) {
    // The base copies size and visibility from any hot-zone style. The colours follow only when
    // the source is of this class too, so assigning a different look keeps this one's colours.
    TqxHotZoneStyle::Assign(Source);
    auto* source = dynamic_cast<TqxMediaPlayer9Style*>(Source);
    if (!source) return;
    SetArrowColor(source->ArrowColor());
    SetArrowHighlightColor(source->ArrowHighlightColor());
    SetLightColor(source->LightColor());
    SetBorderColor(source->BorderColor());
    SetShadowStartColor(source->ShadowStartColor());
    SetShadowHighlightStartColor(source->ShadowHighlightStartColor());
}

void TqxMediaPlayer9Style::CalculateHotZoneRect(const TRect& ABounds, TRect& R) {
    TqxHotZoneStyle::CalculateHotZoneRect(ABounds, R);
    // A box 7 across and 14 along, centred on the zone. For a zone from 70 to 130 it runs from 70
    // + 30 - 7 = 93 to 107.
    if (RunsVertically(GetAlignment()))
        ArrowBounds = TRect(R.Left, R.Top + RectHeight(R) / 2 - 7, R.Left + 7, R.Top + RectHeight(R) / 2 + 7);
    else
        ArrowBounds = TRect(R.Left + RectWidth(R) / 2 - 7, R.Top, R.Left + RectWidth(R) / 2 + 7, R.Top + 7);
}

void TqxMediaPlayer9Style::DrawBackground(TqxCanvas* ACanvas, const TRect& R, bool AHighlighted, bool AInverted) {
    TCanvas* canvas = ACanvas->Canvas();
    const bool vertical = RunsVertically(GetAlignment());
    // The body gives up one pixel at each end, which leaves room for the end caps drawn further
    // down.
    TRect shortened = R;
    if (vertical) {
        shortened.Top += 1;
        shortened.Bottom -= 1;
    } else {
        shortened.Left += 1;
        shortened.Right -= 1;
    }
    canvas->Pen()->SetColor(BorderColor());
    canvas->Brush()->SetColor(LightColor());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(shortened);
    TRect inner;
    DrawTwoColorFrame(ACanvas, shortened, BorderColor(), BorderColor(), inner);
    // Lines along the zone: x and y exchanged for a bar running horizontally.
    auto line = [&](TColor AColor, Integer AAcross1, Integer AAlong1, Integer AAcross2, Integer AAlong2) {
        if (vertical)
            DrawColoredLine(canvas, AColor, TPoint(AAcross1, AAlong1), TPoint(AAcross2, AAlong2));
        else
            DrawColoredLine(canvas, AColor, TPoint(AAlong1, AAcross1), TPoint(AAlong2, AAcross2));
    };
    // Across is measured over the zone's thickness and along over its length, so the calls below
    // serve both directions.
    const Integer acrossStart = vertical ? R.Left : R.Top, acrossEnd = vertical ? R.Right : R.Bottom;
    const Integer alongStart = vertical ? R.Top : R.Left, alongEnd = vertical ? R.Bottom : R.Right;
    // End caps.
    line(LightColor(), acrossStart + 2, alongStart + 1, acrossEnd - 1, alongStart + 1);
    // This border row lies just outside the body's frame and is one pixel shorter on each side.
    // The light line before it overpaints the middle of the frame's own end row, and together they
    // make a rounded end.
    line(BorderColor(), acrossStart + 1, alongStart, acrossEnd, alongStart);
    line(LightColor(), acrossStart + 2, alongEnd - 1, acrossEnd - 1, alongEnd - 1);
    line(BorderColor(), acrossStart + 1, alongEnd, acrossEnd, alongEnd);
    // The shades step down by 0, 30 and 60 in each channel: a red of 205 becomes 175 and then 145.
    // The start colour needs channels of at least 60 for all three steps to stay in range.
    const TColor start = AHighlighted ? ShadowHighlightStartColor() : ShadowStartColor();
    auto shade = [&](Integer k) { return LightenColor(start, k, k, k); };
    if (!AInverted) {
        // The shadow lies in offsets 4 to 6, darkest next to the border at offset 7.
        line(shade(0), acrossStart + 4, alongStart + 2, acrossStart + 4, alongEnd);
        line(shade(-30), acrossStart + 5, alongStart + 3, acrossStart + 5, alongEnd);
        line(shade(-60), acrossStart + 6, alongStart + 3, acrossStart + 6, alongEnd - 1);
    } else {
        // Inverted, the shadow moves to the opposite side, offsets 1 to 3, again darkest next to
        // the border.
        line(shade(-60), acrossStart + 1, alongStart, acrossStart + 1, alongEnd - 2);
        line(shade(-30), acrossStart + 2, alongStart + 1, acrossStart + 2, alongEnd - 2);
        line(shade(0), acrossStart + 3, alongStart + 1, acrossStart + 3, alongEnd - 3);
    }
    // The lines above left the pen in a shadow shade; both tools are handed on in the owner's
    // colour.
    canvas->Pen()->SetColor(OwnerColor());
    canvas->Brush()->SetColor(OwnerColor());
}

void TqxMediaPlayer9Style::DrawMarks(TqxCanvas* ACanvas, bool AHighlighted, bool AInverted) {
    DrawHotZoneArrow(ACanvas, ArrowBounds, AHighlighted, AInverted, GetAlignment(), ArrowHighlightColor(),
                     ArrowColor());
}

QV_DEFINE_CLASS(TqxMediaPlayer9Style) {
    using S = TqxMediaPlayer9Style;
    c.Constructor<IqxHotZoneStyleOwner*>();
    c.Property(L"ArrowColor", &S::ArrowColor, &S::SetArrowColor).Type(TypeInfoTColor()).Default(clWindowText);
    // TColor keeps blue in its high byte, so the default 0xFF0000 is pure blue, not red.
    c.Property(L"ArrowHighlightColor", &S::ArrowHighlightColor, &S::SetArrowHighlightColor)
        .Type(TypeInfoTColor())
        .Default(TColor(0xFF0000));
    c.Property(L"LightColor", &S::LightColor, &S::SetLightColor).Type(TypeInfoTColor()).Default(clWindow);
    c.Property(L"BorderColor", &S::BorderColor, &S::SetBorderColor).Type(TypeInfoTColor()).Default(clBtnShadow);
    // In the same byte order this default is red 205, green 230, blue 245, a pale blue; the
    // highlighted one below is red 195, green 245, blue 175, a pale green.
    c.Property(L"ShadowStartColor", &S::ShadowStartColor, &S::SetShadowStartColor)
        .Type(TypeInfoTColor())
        .Default(TColor(0xF5E6CD));
    c.Property(L"ShadowHighlightStartColor", &S::ShadowHighlightStartColor, &S::SetShadowHighlightStartColor)
        .Type(TypeInfoTColor())
        .Default(TColor(0xAFF5C3));
}

// --- TqxMediaPlayer8Style -----------------------------------------------------------------

QX_HOT_ZONE_COLOR(TqxMediaPlayer8Style, ArrowColor, arrowColor_)
QX_HOT_ZONE_COLOR(TqxMediaPlayer8Style, ArrowHighlightColor, arrowHighlightColor_)
QX_HOT_ZONE_COLOR(TqxMediaPlayer8Style, LightColor, lightColor_)
QX_HOT_ZONE_COLOR(TqxMediaPlayer8Style, ShadowColor, shadowColor_)

void TqxMediaPlayer8Style::Assign(TPersistent* Source) {
    TqxHotZoneStyle::Assign(Source);
    // As in the other styles, a source of a different look has already supplied its size and
    // visibility, and no colours are taken from it.
    auto* source = dynamic_cast<TqxMediaPlayer8Style*>(Source);
    if (!source) return;
    SetArrowColor(source->ArrowColor());
    SetArrowHighlightColor(source->ArrowHighlightColor());
    SetLightColor(source->LightColor());
    SetShadowColor(source->ShadowColor());
}

void TqxMediaPlayer8Style::CalculateHotZoneRect(const TRect& ABounds, TRect& R) {
    TqxHotZoneStyle::CalculateHotZoneRect(ABounds, R);
    const bool vertical = RunsVertically(GetAlignment());
    const Integer start = vertical ? R.Top : R.Left, end = vertical ? R.Bottom : R.Right;
    // G is the length of each dotted stretch: what remains after a margin of 4 at both ends and 19
    // for the arrow box, halved. A zone 60 long gives (60 - 27) / 2 = 16.
    const Integer G = ((end - start) - 27) / 2;
    auto along = [&](Integer AFrom, Integer ATo) {
        return vertical ? TRect(R.Left, AFrom, R.Right, ATo) : TRect(AFrom, R.Top, ATo, R.Bottom);
    };
    // For a zone from 0 to 60 the leading dots get 4 to 20, the arrow box 20 to 39 and the
    // trailing dots 40 to 56; the odd pixel falls between box and trailing dots. Below a length of
    // 27 the dotted stretches have no room and stay empty, while the box keeps its 19.
    LeadingDotsBounds = along(start + 4, start + 4 + G);
    TrailingDotsBounds = along(end - 4 - G, end - 4);
    ArrowBounds = along(start + G + 4, start + G + 23);
}

void TqxMediaPlayer8Style::DrawBackground(TqxCanvas* ACanvas, const TRect& R, bool, bool AInverted) {
    // Clears the zone first, because the outline below consists of single lines and leaves the
    // interior untouched.
    FillWithOwnerColor(ACanvas, R, OwnerColor());
    const Integer L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
    struct Segment {
        Integer x1, y1, x2, y2;
    };
    using Segments = std::initializer_list<Segment>;
    auto draw = [&](TColor AColor, Segments ASegments) {
        for (const Segment& s : ASegments)
            DrawColoredLine(ACanvas->Canvas(), AColor, TPoint(s.x1, s.y1), TPoint(s.x2, s.y2));
    };
    // Each case draws an outline with two cut corners on one long side and a straight opposite
    // side, then light lines just inside it. A segment's second point is not drawn, hence ends
    // such as T + 3 for a last pixel at T + 4.
    switch (GetAlignment()) {
    case 0:
        // Cut corners on the left, straight side on the right. The top line runs to Rt + 1 to
        // include the corner pixel that the upward right line leaves out.
        draw(ShadowColor(), {{L, B - 4, L, T + 3},
                             {Rt, B, Rt, T},
                             {L + 1, B - 2, L + 1, B - 4},
                             {L + 1, T + 2, L + 1, T + 4},
                             {L + 2, B - 1, L + 4, B - 1},
                             {L + 2, T + 1, L + 4, T + 1},
                             {L + 4, B, Rt, B},
                             {L + 4, T, Rt + 1, T}});
        // Light along the left and top edges makes the zone look raised; inverted, it moves to the
        // right and bottom edges and the zone looks pressed.
        if (!AInverted)
            draw(LightColor(), {{L + 1, B - 4, L + 1, T + 3},
                                {L + 2, T + 2, L + 2, T + 4},
                                {L + 2, T + 2, L + 4, T + 2},
                                {L + 4, T + 1, Rt, T + 1},
                                {L + 2, B - 2, L + 2, B - 4},
                                {L + 2, B - 2, L + 4, B - 2},
                                {L + 4, B - 1, L + 5, B - 1}});
        else
            draw(LightColor(),
                 {{Rt - 1, B - 1, Rt - 1, T + 1}, {L + 2, B - 2, L + 4, B - 2}, {L + 4, B - 1, L + 7, B - 1}});
        break;
    case 1:
        // Cut corners on the right, straight side on the left. Several lines run right to left, so
        // their end is one pixel further left than the last one drawn, as in L - 1.
        draw(ShadowColor(), {{Rt, B - 4, Rt, T + 3},
                             {L, B, L, T},
                             {Rt - 1, B - 2, Rt - 1, B - 4},
                             {Rt - 1, T + 2, Rt - 1, T + 4},
                             {Rt - 2, B - 1, Rt - 4, B - 1},
                             {Rt - 2, T + 1, Rt - 4, T + 1},
                             {Rt - 4, B, L, B},
                             {Rt - 3, T, L - 1, T}});
        // The light again lies left when raised and right when inverted, so here it is the
        // inverted form that follows the cut corners. Offsets from L rely on the width of 7: L + 6
        // is the column just inside Rt.
        if (!AInverted)
            draw(LightColor(),
                 {{L + 1, B - 1, L + 1, T + 1}, {L + 1, T + 1, L + 4, T + 1}, {L + 4, T + 2, L + 6, T + 2}});
        else
            draw(LightColor(), {{L + 3, T + 1, L + 4, T + 1},
                                {L + 4, T + 2, L + 6, T + 2},
                                {L + 5, T + 2, L + 5, T + 4},
                                {L + 6, T + 4, L + 6, B - 3},
                                {L + 1, B - 1, L + 4, B - 1},
                                {L + 4, B - 2, L + 6, B - 2},
                                {L + 5, B - 2, L + 5, B - 4}});
        break;
    case 2:
        // Cut corners at the top, straight side at the bottom. The raised form has its long light
        // line under the top edge, the inverted one above the bottom edge.
        draw(ShadowColor(), {{L + 4, T, Rt - 3, T},
                             {L, B, Rt, B},
                             {L + 2, T + 1, L + 4, T + 1},
                             {Rt - 2, T + 1, Rt - 4, T + 1},
                             {L + 1, T + 2, L + 1, T + 4},
                             {Rt - 1, T + 2, Rt - 1, T + 4},
                             {L, T + 4, L, B},
                             {Rt, T + 4, Rt, B + 1}});
        if (!AInverted)
            draw(LightColor(), {{L + 4, T + 1, Rt - 3, T + 1},
                                {Rt - 2, T + 2, Rt - 4, T + 2},
                                {Rt - 2, T + 2, Rt - 2, T + 4},
                                {Rt - 1, T + 4, Rt - 1, B},
                                {L + 2, T + 2, L + 4, T + 2},
                                {L + 2, T + 2, L + 2, T + 4},
                                {L + 1, T + 4, L + 1, T + 5}});
        else
            draw(LightColor(),
                 {{L + 1, B - 1, Rt - 1, B - 1}, {L + 2, T + 2, L + 2, T + 4}, {L + 1, T + 4, L + 1, T + 7}});
        break;
    default:
        // Cut corners at the bottom, straight side at the top. This branch takes every alignment
        // other than 0, 1 and 2, in line with RunsVertically.
        draw(ShadowColor(), {{L + 4, B, Rt - 3, B},
                             {L, T, Rt, T},
                             {L + 2, B - 1, L + 4, B - 1},
                             {Rt - 2, B - 1, Rt - 4, B - 1},
                             {L + 1, B - 2, L + 1, B - 4},
                             {Rt - 1, B - 2, Rt - 1, B - 4},
                             {L, B - 4, L, T},
                             {Rt, B - 3, Rt, T - 1}});
        if (!AInverted)
            draw(LightColor(),
                 {{L + 1, T + 1, Rt - 1, T + 1}, {L + 2, B - 2, L + 2, B - 4}, {L + 1, B - 4, L + 1, B - 7}});
        else
            draw(LightColor(), {{L + 4, B - 1, Rt - 3, B - 1},
                                {Rt - 2, B - 2, Rt - 4, B - 2},
                                {Rt - 2, B - 2, Rt - 2, B - 4},
                                {Rt - 1, B - 4, Rt - 1, T},
                                {L + 2, B - 2, L + 4, B - 2},
                                {L + 2, B - 2, L + 2, B - 4},
                                {L + 1, B - 4, L + 1, B - 5}});
        break;
    }
}

void TqxMediaPlayer8Style::DrawMarks(TqxCanvas* ACanvas, bool AHighlighted, bool AInverted) {
    const Integer alignment = GetAlignment();
    // The leading dots are laid backwards and the trailing ones forwards, so both rows start
    // beside the arrow box and any uneven remainder ends up at the outer ends.
    DrawGripDots(ACanvas, LeadingDotsBounds, AInverted, false, LightColor(), ShadowColor(), alignment, 3, 3);
    DrawGripDots(ACanvas, TrailingDotsBounds, AInverted, true, LightColor(), ShadowColor(), alignment, 3, 3);
    // The box is filled, then framed, then given its arrow; a later fill would wipe out the other
    // two.
    FillWithOwnerColor(ACanvas, ArrowBounds, OwnerColor());
    TRect inner;
    // The frame is shaded against the zone: sunken while the zone looks raised, raised while it is
    // inverted.
    if (AInverted)
        DrawTwoColorFrame(ACanvas, ArrowBounds, LightColor(), ShadowColor(), inner);
    else
        DrawTwoColorFrame(ACanvas, ArrowBounds, ShadowColor(), LightColor(), inner);
    DrawHotZoneArrow(ACanvas, ArrowBounds, AHighlighted, AInverted, alignment, ArrowHighlightColor(), ArrowColor());
}

QV_DEFINE_CLASS(TqxMediaPlayer8Style) {
    using S = TqxMediaPlayer8Style;
    c.Constructor<IqxHotZoneStyleOwner*>();
    c.Property(L"ArrowColor", &S::ArrowColor, &S::SetArrowColor).Type(TypeInfoTColor()).Default(clWindowText);
    c.Property(L"ArrowHighlightColor", &S::ArrowHighlightColor, &S::SetArrowHighlightColor)
        .Type(TypeInfoTColor())
        .Default(clWindow);
    c.Property(L"LightColor", &S::LightColor, &S::SetLightColor).Type(TypeInfoTColor()).Default(clWindow);
    c.Property(L"ShadowColor", &S::ShadowColor, &S::SetShadowColor).Type(TypeInfoTColor()).Default(clBtnShadow);
}

// --- TqxXPTaskBarStyle --------------------------------------------------------------------

QX_HOT_ZONE_COLOR(TqxXPTaskBarStyle, LightColor, lightColor_)
QX_HOT_ZONE_COLOR(TqxXPTaskBarStyle, ShadowColor, shadowColor_)

void TqxXPTaskBarStyle::Assign(TPersistent* Source) {
    TqxHotZoneStyle::Assign(Source);
    // Without a source of this class, only the base's size and visibility have been copied.
    auto* source = dynamic_cast<TqxXPTaskBarStyle*>(Source);
    if (!source) return;
    SetLightColor(source->LightColor());
    SetShadowColor(source->ShadowColor());
}

void TqxXPTaskBarStyle::CalculateHotZoneRect(const TRect& ABounds, TRect& R) {
    TqxHotZoneStyle::CalculateHotZoneRect(ABounds, R);
    // Two staggered rows of dots; the halves are taken of the absolute coordinates.
    if (RunsVertically(GetAlignment())) {
        // With R.Left at 0 and R.Right at 7 the rows start at x = 1 and x = 7 / 2 + 1 = 4. The
        // second begins 3 further down, half of the 6-pixel pitch that DrawMarks uses, so its dots
        // fall midway between those of the first.
        LeadingDotsBounds = TRect(R.Left + 1, R.Top, R.Right / 2, R.Bottom);
        TrailingDotsBounds = TRect(R.Right / 2 + 1, R.Top + 3, R.Right, R.Bottom);
    } else {
        LeadingDotsBounds = TRect(R.Left, R.Top + 1, R.Right, R.Bottom / 2);
        TrailingDotsBounds = TRect(R.Left + 3, R.Bottom / 2 + 1, R.Right, R.Bottom);
    }
}

void TqxXPTaskBarStyle::DrawBackground(TqxCanvas* ACanvas, const TRect& R, bool, bool) {
    // This look has no frame; the dots stand directly on the owner's colour.
    FillWithOwnerColor(ACanvas, R, OwnerColor());
}

void TqxXPTaskBarStyle::DrawMarks(TqxCanvas* ACanvas, bool, bool AInverted) {
    const Integer alignment = GetAlignment();
    // The negation makes the dots sunken in the normal state and raised when inverted, the reverse
    // of the media player 8 look. DrawGripDots places them from the near side of each rectangle,
    // here with no further offset across the zone.
    DrawGripDots(ACanvas, LeadingDotsBounds, !AInverted, true, LightColor(), ShadowColor(), alignment, 4, 0);
    DrawGripDots(ACanvas, TrailingDotsBounds, !AInverted, true, LightColor(), ShadowColor(), alignment, 4, 0);
}

QV_DEFINE_CLASS(TqxXPTaskBarStyle) {
    using S = TqxXPTaskBarStyle;
    c.Constructor<IqxHotZoneStyleOwner*>();
    c.Property(L"LightColor", &S::LightColor, &S::SetLightColor).Type(TypeInfoTColor()).Default(clWindow);
    c.Property(L"ShadowColor", &S::ShadowColor, &S::SetShadowColor).Type(TypeInfoTColor()).Default(clBtnShadow);
}

// --- TqxSimpleStyle -----------------------------------------------------------------------

QX_HOT_ZONE_COLOR(TqxSimpleStyle, LightColor, lightColor_)
QX_HOT_ZONE_COLOR(TqxSimpleStyle, ShadowColor, shadowColor_)
QX_HOT_ZONE_COLOR(TqxSimpleStyle, ArrowColor, arrowColor_)
QX_HOT_ZONE_COLOR(TqxSimpleStyle, ArrowHighlightColor, arrowHighlightColor_)
QX_HOT_ZONE_COLOR(TqxSimpleStyle, DotsColor, dotsColor_)
QX_HOT_ZONE_COLOR(TqxSimpleStyle, DotsShadowColor, dotsShadowColor_)

#undef QX_HOT_ZONE_COLOR

void TqxSimpleStyle::Assign(TPersistent* Source) {
    TqxHotZoneStyle::Assign(Source);
    // The base call has dealt with size and visibility; a source of another look stops here.
    auto* source = dynamic_cast<TqxSimpleStyle*>(Source);
    if (!source) return;
    SetLightColor(source->LightColor());
    SetShadowColor(source->ShadowColor());
    SetArrowColor(source->ArrowColor());
    SetArrowHighlightColor(source->ArrowHighlightColor());
    SetDotsColor(source->DotsColor());
    SetDotsShadowColor(source->DotsShadowColor());
}

void TqxSimpleStyle::CalculateHotZoneRect(const TRect& ABounds, TRect& R) {
    TqxHotZoneStyle::CalculateHotZoneRect(ABounds, R);
    if (RunsVertically(GetAlignment())) {
        // Each arrow gets 7 pixels along the zone, set 5 in from its end. For a zone from 70 to
        // 130 the boxes are 75 to 82 and 118 to 125.
        LeadingArrowBounds = TRect(R.Left, R.Top + 5, R.Right, R.Top + 12);
        TrailingArrowBounds = TRect(R.Left, R.Bottom - 12, R.Right, R.Bottom - 5);
    } else {
        LeadingArrowBounds = TRect(R.Left + 5, R.Top, R.Left + 12, R.Bottom);
        TrailingArrowBounds = TRect(R.Right - 12, R.Top, R.Right - 5, R.Bottom);
    }
}

void TqxSimpleStyle::DrawBackground(TqxCanvas* ACanvas, const TRect& R, bool, bool AInverted) {
    TRect inner;
    DrawTwoColorFrame(ACanvas, R, ShadowColor(), ShadowColor(), inner);
    // The fill misses the right column and bottom row of inner, but the second frame covers
    // exactly those.
    FillWithOwnerColor(ACanvas, inner, OwnerColor());
    // One side pair takes the light colour and the other the owner's, so only the lit edges stand
    // out: left and top normally, right and bottom when inverted. Passing inner as both source and
    // result works because it is written last.
    if (AInverted)
        DrawTwoColorFrame(ACanvas, inner, OwnerColor(), LightColor(), inner);
    else
        DrawTwoColorFrame(ACanvas, inner, LightColor(), OwnerColor(), inner);
    const bool vertical = RunsVertically(GetAlignment());
    const Integer middle = vertical ? R.Left + RectWidth(R) / 2 : R.Top + RectHeight(R) / 2;
    const Integer start = vertical ? R.Top : R.Left;
    // Index of the last dot pair. A length of 60 gives (60 - 32) / 3 = 9, so ten pairs. Division
    // rounds toward zero, so lengths 30 and 31 still give 0 and one pair, while 29 gives -1 and
    // none.
    const Integer count = ((vertical ? RectHeight(R) : RectWidth(R)) - 32) / 3;
    const TColor first = AInverted ? DotsColor() : DotsShadowColor();
    const TColor second = AInverted ? DotsShadowColor() : DotsColor();
    // Single pixels go straight to the device context, past pen and brush, so the colours must be
    // turned into real RGB values first.
    const HDC dc = ACanvas->GetHandle();
    for (Integer k = 0; count >= 0 && k <= count; ++k) {
        // Each pair is two diagonal pixels, repeated every 3. For a length of 60 they run from
        // offset 15 to 43, between the arrow boxes that end at 12 and begin at 48.
        const Integer a = start + 3 * k + 15, b = start + 3 * k + 16;
        if (vertical) {
            SetPixelV(dc, middle, a, ColorToRGB(first));
            SetPixelV(dc, middle + 1, b, ColorToRGB(second));
        } else {
            SetPixelV(dc, a, middle, ColorToRGB(first));
            SetPixelV(dc, b, middle + 1, ColorToRGB(second));
        }
    }
}

void TqxSimpleStyle::DrawMarks(TqxCanvas* ACanvas, bool AHighlighted, bool AInverted) {
    const Integer alignment = GetAlignment();
    // Both arrows get the same alignment, so they point the same way, one near each end of the
    // dotted line.
    DrawHotZoneArrow(ACanvas, LeadingArrowBounds, AHighlighted, AInverted, alignment, ArrowHighlightColor(),
                     ArrowColor());
    DrawHotZoneArrow(ACanvas, TrailingArrowBounds, AHighlighted, AInverted, alignment, ArrowHighlightColor(),
                     ArrowColor());
}

QV_DEFINE_CLASS(TqxSimpleStyle) {
    using S = TqxSimpleStyle;
    c.Constructor<IqxHotZoneStyleOwner*>();
    c.Property(L"LightColor", &S::LightColor, &S::SetLightColor).Type(TypeInfoTColor()).Default(clWindow);
    c.Property(L"ShadowColor", &S::ShadowColor, &S::SetShadowColor).Type(TypeInfoTColor()).Default(clBtnShadow);
    c.Property(L"ArrowColor", &S::ArrowColor, &S::SetArrowColor).Type(TypeInfoTColor()).Default(clWindowText);
    c.Property(L"ArrowHighlightColor", &S::ArrowHighlightColor, &S::SetArrowHighlightColor)
        .Type(TypeInfoTColor())
        .Default(clWindow);
    // DotsColor and DotsShadowColor trade places within each pair when the zone is inverted.
    c.Property(L"DotsColor", &S::DotsColor, &S::SetDotsColor).Type(TypeInfoTColor()).Default(clHighlight);
    c.Property(L"DotsShadowColor", &S::DotsShadowColor, &S::SetDotsShadowColor)
        .Type(TypeInfoTColor())
        .Default(clWindow);
}
