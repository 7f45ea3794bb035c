// The native painter: with visual styles active it draws the theme's parts in the
// states its tables name; without them it draws what the standard painter draws.
#include "controls/foundation/native_painter.h"

#include <gtest/gtest.h>

#include <vsstyle.h>

#include <functional>
#include <memory>

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/office11_painter.h"
#include "framework/vcl/bitmap.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// Both pictures of a comparison start in this colour, and Blank counts it, so a painter that used
// it for drawing would look as if it had drawn nothing.
constexpr TColor kNativeBack = 0xFF00FF;

using qvtest::Rgb;

// Painters are reached through their class reference, as the look-and-feel code does, so no
// painter object is created or owned here.
const TqxCustomLookAndFeelPainter* Native() {
    return TqxCustomLookAndFeelPainterClass::Of<TqxWinXPLookAndFeelPainter>().ClassOps();
}
const TqxCustomLookAndFeelPainter* Standard() {
    return TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>().ClassOps();
}

// A bitmap to draw on, compared pixel by pixel with another.
struct TPicture : qvtest::BitmapFixture {
    // The canvas wraps the canvas of the fixture's bitmap, which the base class has already built
    // and which outlives it.
    TPicture() : BitmapFixture(40, 30, kNativeBack) { canvas = std::make_unique<TqxCanvas>(bitmap.Canvas()); }
    // Compares the whole 40 by 30 area, margins included, so drawing outside the given rectangle
    // counts as a difference. The bounds must match the size passed in the constructor.
    bool operator==(TPicture& other) {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                if (At(x, y) != other.At(x, y)) return false;
        return true;
    }
    bool Blank() { return Count(kNativeBack) == 40 * 30; }
    std::unique_ptr<TqxCanvas> canvas;
};

using TDraw = std::function<void(const TqxCustomLookAndFeelPainter*, TqxCanvas*)>;

// Covers 30 by 20 pixels and leaves a margin of 5 on each side of the 40 by 30 picture, where
// stray drawing shows up.
const TRect kR(5, 5, 35, 25);

TEST(NativePainter, StateTables) {
    // Indexed by button state in the order default, normal, hot, pressed, disabled. A checked box
    // is its unchecked state plus 4: hot gives 2 unchecked and 6 checked.
    const Integer push[] = {5, 1, 2, 3, 4}, unchecked[] = {1, 1, 2, 3, 4}, checked[] = {5, 5, 6, 7, 8};
    // Headers have no state of their own for default or disabled and use 1, the normal one. Tool
    // buttons share 2 between default and normal.
    const Integer header[] = {1, 1, 2, 3, 1}, tool[] = {2, 2, 5, 3, 4};
    for (int s = qxbsDefault; s <= qxbsDisabled; ++s) {
        const auto state = static_cast<TqxButtonState>(s);
        EXPECT_EQ(NativePushButtonState(state), push[s]) << s;
        EXPECT_EQ(NativeCheckBoxState(state, false), unchecked[s]) << s;
        EXPECT_EQ(NativeCheckBoxState(state, true), checked[s]) << s;
        EXPECT_EQ(NativeHeaderState(state), header[s]) << s;
        EXPECT_EQ(NativeToolButtonState(state), tool[s]) << s;
    }
    // Each direction takes a run of four states, in the order up, down, left, right. Down and hot
    // gives 4 + 2 = 6, right and disabled gives 12 + 4 = 16.
    EXPECT_EQ(NativeScrollArrowState(adUp, qxbsNormal), 1);
    EXPECT_EQ(NativeScrollArrowState(adDown, qxbsHot), 6);
    EXPECT_EQ(NativeScrollArrowState(adLeft, qxbsPressed), 11);
    EXPECT_EQ(NativeScrollArrowState(adRight, qxbsDisabled), 16);
    // Arrows have no default state, so it counts as normal: 12 + 1 = 13.
    EXPECT_EQ(NativeScrollArrowState(adRight, qxbsDefault), 13);
}

// Wine's own visual style is active in the test prefixes: the painter draws its parts.
TEST(NativePainter, WithVisualStylesItDrawsTheThemesParts) {
    // Asserted and not merely expected, because without these theme classes the painter falls back
    // to the standard look and the comparisons below would mean nothing.
    ASSERT_TRUE(
        ThemeClassesUsable(qdThemeClassBit(totButton) | qdThemeClassBit(totScrollBar) | qdThemeClassBit(totComboBox)))
        << "visual styles are off in the test prefix";
    auto part = [](TqdThemeClass AClass, int APart, int AState) {
        return [=](TqxCanvas* ACanvas, const TRect& R) {
            // The theme handle is looked up when the drawing runs, not when the table is built.
            // The inner lambda copies class, part and state, as it outlives the call that made it.
            qd::DrawThemeBackgroundByRef(CachedThemeHandle(AClass), ACanvas->GetHandle(), APart, AState, R);
        };
    };
    const struct {
        const char* what;
        TDraw draw;
        std::function<void(TqxCanvas*, const TRect&)> theme;
    } cases[] = {
        {"normal button", [](auto p, auto c) { p->DrawPushButton(c, kR, L"", qxbsNormal); },
         part(totButton, BP_PUSHBUTTON, PBS_NORMAL)},
        {"hot button", [](auto p, auto c) { p->DrawPushButton(c, kR, L"", qxbsHot); },
         part(totButton, BP_PUSHBUTTON, PBS_HOT)},
        {"default button", [](auto p, auto c) { p->DrawButtonBackground(c, kR, qxbsDefault); },
         part(totButton, BP_PUSHBUTTON, PBS_DEFAULTED)},
        {"checked box", [](auto p, auto c) { p->DrawCheckBox(c, TRect(5, 5, 18, 18), qxbsNormal, true); },
         [](TqxCanvas* c, const TRect&) {
             // A box is drawn at 13 by 13 pixels, so this entry uses its own rectangle and ignores
             // the one passed in.
             qd::DrawThemeBackgroundByRef(CachedThemeHandle(totButton), c->GetHandle(), BP_CHECKBOX, CBS_CHECKEDNORMAL,
                                          TRect(5, 5, 18, 18));
         }},
        {"pressed drop-down", [](auto p, auto c) { p->DrawDropDownButton(c, kR, qxbsPressed, false); },
         part(totComboBox, CP_DROPDOWNBUTTON, 3)},
        {"disabled down arrow",
         [](auto p, auto c) { p->DrawScrollBarElement(c, false, kR, sbpLineDown, qxbsDisabled); },
         part(totScrollBar, SBP_ARROWBTN, ABS_DOWNDISABLED)},
        {"hot right arrow", [](auto p, auto c) { p->DrawArrowButton(c, kR, qxbsHot, adRight); },
         part(totScrollBar, SBP_ARROWBTN, ABS_RIGHTHOT)},
        {"pressed page", [](auto p, auto c) { p->DrawScrollBarElement(c, true, kR, sbpPageDown, qxbsPressed); },
         part(totScrollBar, SBP_UPPERTRACKHORZ, 3)},
    };
    for (const auto& c : cases) {
        TPicture painted, theme, standard;
        c.draw(Native(), painted.canvas.get());
        c.theme(theme.canvas.get(), kR);
        c.draw(Standard(), standard.canvas.get());
        // Equality with the direct theme call proves part and state. The next check rules out that
        // the standard painter would have given the same picture, which would make the match
        // worthless.
        EXPECT_TRUE(painted == theme) << c.what;
        EXPECT_FALSE(painted == standard) << c.what;
    }
    // A disabled thumb is drawn too (the standard painter leaves it out).
    TPicture thumb;
    // Just the presence of drawing is checked here, not which part or state was used.
    Native()->DrawScrollBarElement(thumb.canvas.get(), false, kR, sbpThumbnail, qxbsDisabled);
    EXPECT_FALSE(thumb.Blank());
    // The radio button is the theme's glyph at its true size.
    TPicture radio;
    // The call passes a position and no size, so the painter has to find the glyph's size itself.
    Native()->DrawRadioButton(radio.canvas.get(), 5, 5, qxbsNormal, true, false, clDefault);
    EXPECT_FALSE(radio.Blank());
    // The theme's glyph brings its own border, so no frame is added; without visual styles the
    // same call gives 2.
    EXPECT_EQ(Native()->CheckBoxFrameWidth(), 0);

    // NativeStyle picks this painter; the Office 2003 look borrows its scroll-bar elements.
    TqxLookAndFeel lookAndFeel(nullptr);
    lookAndFeel.SetNativeStyle(true);
    // Compares the painter instances behind the class references, so the look must have picked
    // this very painter and not one that merely draws alike.
    EXPECT_EQ(lookAndFeel.GetPainter().ClassOps(), Native());
    EXPECT_EQ(lookAndFeel.PainterForThemeClass(totScrollBar).ClassOps(), Native());
    TPicture office, native;
    TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>().ClassOps()->DrawScrollBarElement(
        office.canvas.get(), false, kR, sbpLineUp, qxbsHot);
    Native()->DrawScrollBarElement(native.canvas.get(), false, kR, sbpLineUp, qxbsHot);
    EXPECT_TRUE(office == native);
}

// Without the visual-style library every element falls back to the standard look.
struct NativeWithoutStylesFixture : ::testing::Test {
    void SetUp() override {
        ReleaseThemeLibrary();
        // Binding to a library name that cannot be loaded leaves the theme functions unavailable,
        // which imitates a system without visual styles. The real library has to be released
        // first.
        BindThemeLibrary(L"qv-no-such-theme-library.dll");
        ASSERT_FALSE(ThemeClassUsable(totButton));
    }
    // Runs even when the assertion in SetUp fails, so the default library is bound again for the
    // tests that follow in this process.
    void TearDown() override {
        ReleaseThemeLibrary();
        BindThemeLibrary();
    }
};

TEST_F(NativeWithoutStylesFixture, EveryElementIsTheStandardOneExceptTheRadioButton) {
    const struct {
        const char* what;
        TDraw draw;
    } cases[] = {
        {"push button", [](auto p, auto c) { p->DrawPushButton(c, kR, L"OK", qxbsNormal); }},
        {"pressed button", [](auto p, auto c) { p->DrawPushButton(c, kR, L"", qxbsPressed); }},
        {"check box", [](auto p, auto c) { p->DrawCheckBox(c, TRect(5, 5, 18, 18), qxbsHot, true); }},
        {"drop-down", [](auto p, auto c) { p->DrawDropDownButton(c, kR, qxbsNormal, true); }},
        {"scroll arrow", [](auto p, auto c) { p->DrawScrollBarElement(c, true, kR, sbpLineUp, qxbsPressed); }},
        {"scroll page", [](auto p, auto c) { p->DrawScrollBarElement(c, false, kR, sbpPageUp, qxbsNormal); }},
        {"control border", [](auto p, auto c) { p->DrawControlBorder(c, kR); }},
        {"plus-minus", [](auto p, auto c) { p->DrawPlusMinusButton(c, TRect(5, 5, 17, 17), true, clDefault); }},
        {"footer frame", [](auto p, auto c) { p->DrawFooterFrame(c, kR); }},
        {"tab pane", [](auto p, auto c) { p->DrawTabPane(c, kR, qxBordersAll, false); }},
        {"header",
         [](auto p, auto c) {
             p->DrawHeader(c, kR, kR, {}, qxBordersAll, qxbsNormal, taLeftJustify, vaTop, false, false, L"", nullptr,
                           clBlack, clWindow);
         }},
    };
    for (const auto& c : cases) {
        TPicture native, standard;
        c.draw(Native(), native.canvas.get());
        c.draw(Standard(), standard.canvas.get());
        EXPECT_TRUE(native == standard) << c.what;
        // Two untouched pictures would also be equal, so each element must have left at least one
        // pixel that is not background.
        EXPECT_FALSE(native.Blank()) << c.what;
    }
    TPicture radio;
    Native()->DrawRadioButton(radio.canvas.get(), 5, 5, qxbsNormal, true, false, clWindow);
    // The exception named in the test: the radio button has no standard fallback and leaves the
    // picture untouched.
    EXPECT_TRUE(radio.Blank());
    // These sizes come from the fallback too, so layout and drawing agree: the frame width is 2
    // here and 0 when the theme draws the box.
    EXPECT_EQ(Native()->CheckBoxFrameWidth(), 2);
    EXPECT_EQ(Native()->ControlBorderWidth(), 2);
    EXPECT_EQ(Native()->PlusMinusButtonSize(), 12);
    EXPECT_EQ(Rgb(Native()->DefaultThinFrameColor()), Rgb(clBtnShadow));

    // NativeStyle without styles: the painter of the Kind.
    TqxLookAndFeel lookAndFeel(nullptr);
    lookAndFeel.SetNativeStyle(true);
    // lfFlat differs from the default lfUltraFlat, so the result shows that the assigned Kind was
    // consulted and not a fixed fallback.
    lookAndFeel.SetKind(lfFlat);
    EXPECT_EQ(lookAndFeel.GetPainter(), TqxCustomLookAndFeelPainterClass::Of<TqxFlatLookAndFeelPainter>());
}

}  // namespace
