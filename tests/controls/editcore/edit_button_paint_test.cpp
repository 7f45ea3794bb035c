// The editor frame and its buttons painted into bitmaps: frames per button style,
// content by kind with the pressed shift, the background kept off the buttons,
// buttons clipped to their visible part; button widths, native information and
// content margins.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/editcore/container.h"
#include "controls/editcore/edit_buttons.h"
#include "controls/editcore/edit_paint_utils.h"
#include "controls/foundation/office11_colors.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/colors.h"
#include "tests/support/bitmap_fixture.h"

namespace {

// Pure green, which the view's own black, yellow and red never produce. A pixel that still has
// this colour was not painted.
constexpr TColor kBack = 0x00FF00;

// An editor's view info as the painters see it; its button operations are the default ones.
class FakeViewInfo : public TqxContainerViewInfo, public IqxEditPaintViewInfo {
public:
    // Makes the button fully visible by giving both rectangles the same bounds; a test that needs
    // a clipped button changes VisibleBounds afterwards. The returned pointer stays valid while
    // more buttons are added, because the vector holds owning pointers, and dies with
    // buttons.clear().
    TqxEditButtonViewInfo* AddButton(const TRect& ABounds, TqxEditButtonKind AKind, TqxEditButtonStyle AStyle,
                                     TqxEditButtonState AState = ebsNormal) {
        auto button = std::make_unique<TqxEditButtonViewInfo>();
        button->Bounds = button->VisibleBounds = ABounds;
        button->Data.Kind = AKind;
        button->Data.Style = AStyle;
        button->Data.State = AState;
        buttons.push_back(std::move(button));
        return buttons.back().get();
    }

    TqxContainerViewInfo* PaintContainerInfo() override { return this; }
    TqxEditBorderStyle PaintBorderStyle() const override { return editBorderStyle; }
    bool PaintIsInplace() const override { return inplace; }
    bool PaintHasInplaceBorder() const override { return inplaceBorder; }
    Byte PaintDrawingFlags() const override { return 0; }
    // The interface wants a changeable font from a const method, hence the cast.
    TFont* PaintFont() const override { return const_cast<TFont*>(&font); }
    TColor PaintTextColor() const override { return textColor; }
    Integer PaintButtonCount() const override { return static_cast<Integer>(buttons.size()); }
    // The index is not checked, so it must be below PaintButtonCount().
    TqxEditButtonViewInfo* PaintButton(Integer AIndex) const override { return buttons[AIndex].get(); }
    bool DoInplaceCustomDraw(TqxCanvas*) override { return false; }
    // The index is recorded before the paintButtons test, so drawn lists the buttons the painter
    // asked for even when nothing is painted. With paintButtons off, the pixels under a button
    // show what the background painting did there.
    void DrawButton(TqxCanvas* ACanvas, Integer AIndex) override {
        drawn.push_back(AIndex);
        if (paintButtons) DrawEditButtonDefault(ACanvas, this, AIndex);
    }
    // Records the style the painter passes in, which can differ from the button's own: a hot
    // btsSimple button arrives here as btsFlat.
    void DrawButtonBorder(TqxCanvas* ACanvas, Integer AIndex, TqxEditButtonStyle AStyle, const TRect& R) override {
        borderStyles.push_back(AStyle);
        DrawEditButton(ACanvas, this, AIndex, AStyle, R);
    }
    // The counter lets a test tell that content was skipped, which pixels alone could not show.
    void DrawButtonContent(TqxCanvas* ACanvas, Integer AIndex, const TRect& R, const TRect& AContentRect,
                           TColor AContentColor, TColor ABackgroundColor) override {
        ++contentCalls;
        DrawEditButtonContent(ACanvas, this, AIndex, R, AContentRect, AContentColor, ABackgroundColor);
    }
    void DrawButtonBackground(TqxCanvas* ACanvas, Integer, TColor AColor, const TRect& R) override {
        FillRectSolid(ACanvas, R, AColor);
    }

    std::vector<std::unique_ptr<TqxEditButtonViewInfo>> buttons;
    TqxEditBorderStyle editBorderStyle = ebsSingle;
    bool inplace = false;
    bool inplaceBorder = false;
    bool paintButtons = true;
    TFont font;
    TColor textColor = clRed;
    std::vector<Integer> drawn;
    std::vector<TqxEditButtonStyle> borderStyles;
    int contentCalls = 0;
};

using qvtest::Rgb;

struct ButtonPaintTest : ::testing::Test, qvtest::BitmapFixture {
    // Tests also call this in mid-run to get a fresh bitmap. It resets the bitmap, the canvas, the
    // rectangles, the edges and two colours, but not the buttons, the border style, the shadow,
    // the native style or the in-place flags. Those carry over, so a test that calls it again must
    // reset them itself where they matter.
    void SetUp() override {
        Reset(80, 24, kBack);
        SelectClipRgn(bitmap.Canvas()->Handle(), nullptr);  // a shadow leaves itself out of the clip
        canvas = std::make_unique<TqxCanvas>(bitmap.Canvas());
        // The editor takes 60 by 20 pixels of the 80 by 24 bitmap, so painting beyond its right or
        // bottom edge lands on green and can be seen.
        view.Bounds = TRect(0, 0, 60, 20);
        // One pixel inside the bounds on each side, which leaves room for the single frame line.
        view.BorderRect = TRect(1, 1, 59, 19);
        view.Edges = qxBordersAll;
        view.BorderColor = clBlack;
        view.BackgroundColor = clYellow;
    }
    // Paints the whole editor with its background. Tests that want no background call the function
    // themselves with false.
    void Paint() { DrawEditBackgroundAndButtons(canvas.get(), &view, true, 0); }

    std::unique_ptr<TqxCanvas> canvas;
    FakeViewInfo view;
};

TEST_F(ButtonPaintTest, FrameBackgroundAndAHotFlatGroupOfTwo) {
    // The two buttons are 17 pixels wide, meet at x 42 and fill the border rectangle from y 1 to
    // 19. Right and bottom are exclusive, so the last columns are 41 and 58.
    TqxEditButtonViewInfo* left = view.AddButton(TRect(25, 1, 42, 19), bkEllipsis, btsHotFlat);
    TqxEditButtonViewInfo* right = view.AddButton(TRect(42, 1, 59, 19), bkEllipsis, btsHotFlat);
    // The painter reads the position in the group from these flags, so the test sets them by hand.
    left->Data.Leftmost = true;
    right->Data.Rightmost = true;
    Paint();
    EXPECT_EQ(view.drawn, (std::vector<Integer>{0, 1}));
    EXPECT_EQ(left->Data.BackgroundColor, clYellow);  // the buttons take the editor's background
    // The editor: a one-pixel frame in the border colour around the background.
    EXPECT_EQ(At(0, 10), clBlack);
    EXPECT_EQ(At(10, 0), clBlack);
    EXPECT_EQ(At(59, 5), clBlack);
    EXPECT_EQ(At(10, 19), clBlack);
    EXPECT_EQ(At(10, 10), Rgb(clYellow));
    EXPECT_EQ(At(65, 10), kBack);
    // The leftmost button of a right-aligned group is framed all round.
    for (const TPoint p : {TPoint(25, 10), TPoint(41, 10), TPoint(30, 1), TPoint(30, 18)})
        EXPECT_EQ(At(p.X, p.Y), Rgb(clBtnShadow)) << p.X << "," << p.Y;
    EXPECT_EQ(At(26, 10), Rgb(clBtnFace));
    // The other one: top, right and bottom, its left side in its face colour.
    for (const TPoint p : {TPoint(42, 1), TPoint(50, 1), TPoint(58, 10), TPoint(50, 18)})
        EXPECT_EQ(At(p.X, p.Y), Rgb(clBtnShadow)) << p.X << "," << p.Y;
    EXPECT_EQ(At(42, 10), Rgb(clBtnFace));
    EXPECT_EQ(At(43, 10), Rgb(clBtnFace));
    // Its ellipsis: three 2 x 2 dots centred in the content rectangle (44, 2, 57, 18).
    EXPECT_EQ(BoundsOf(clBtnText, TRect(44, 2, 57, 18)), TRect(45, 9, 55, 11));
    EXPECT_EQ(At(47, 9), Rgb(clBtnFace));
}

// Draws the button alone, without the editor around it. Columns 40 and 56 are the outer ring of
// the frame, 41 and 55 the inner one.
TEST_F(ButtonPaintTest, ThreeDimensionalFramesNormalAndPressed) {
    TqxEditButtonViewInfo* button = view.AddButton(TRect(40, 0, 57, 20), bkEllipsis, bts3D);
    DrawEditButtonDefault(canvas.get(), &view, 0);
    EXPECT_EQ(At(48, 0), Rgb(cl3DLight));
    EXPECT_EQ(At(40, 10), Rgb(cl3DLight));
    EXPECT_EQ(At(56, 10), Rgb(cl3DDkShadow));
    EXPECT_EQ(At(48, 19), Rgb(cl3DDkShadow));
    EXPECT_EQ(At(41, 10), Rgb(clBtnHighlight));
    EXPECT_EQ(At(55, 10), Rgb(clBtnShadow));
    EXPECT_EQ(At(43, 3), Rgb(clBtnFace));
    // The pressed button is painted over the normal one without clearing, so the new frame has to
    // cover the old light and dark lines.
    button->Data.State = ebsPressed;
    DrawEditButtonDefault(canvas.get(), &view, 0);
    EXPECT_EQ(At(48, 0), Rgb(clBtnShadow));
    EXPECT_EQ(At(56, 10), Rgb(clBtnShadow));
    // The inner ring loses its highlight when pressed and shows the face colour.
    EXPECT_EQ(At(41, 10), Rgb(clBtnFace));
}

TEST_F(ButtonPaintTest, UltraFlatAndOffice11Buttons) {
    const struct {
        TqxEditButtonStyle style;
        TqxEditButtonState state;
        TColor edge;  // the left edge at x 42
        TColor face;  // inside, clear of the arrow
    } cases[] = {
        {btsUltraFlat, ebsNormal, clYellow, clBtnFace},
        {btsOffice11, ebsNormal, clYellow, Office11FaceColor()},
        {btsUltraFlat, ebsDisabled, clYellow, clBtnFace},
        {btsUltraFlat, ebsHot, clHighlight, GetEditButtonHighlightColor(false, false)},
        {btsUltraFlat, ebsPressed, clHighlight, GetEditButtonHighlightColor(true, false)},
        {btsOffice11, ebsHot, GetEditBorderHighlightColor(true), GetEditButtonHighlightColor(false, true)},
    };
    for (const auto& c : cases) {
        // The buttons are cleared separately because SetUp leaves them in the view, and index 0
        // must be the button of this case.
        SetUp();
        view.buttons.clear();
        TqxEditButtonViewInfo* button = view.AddButton(TRect(42, 1, 59, 19), bkDown, c.style, c.state);
        button->Data.Rightmost = true;
        // Set by hand because DrawEditButtonDefault is called directly. In a full paint the
        // buttons receive this colour from the editor. It is the yellow edge expected in the
        // normal and disabled rows.
        button->Data.BackgroundColor = clYellow;
        DrawEditButtonDefault(canvas.get(), &view, 0);
        EXPECT_EQ(At(42, 10), Rgb(c.edge)) << c.style << " " << c.state;
        EXPECT_EQ(At(44, 3), Rgb(c.face)) << c.style << " " << c.state;
        // The rightmost button against the editor's border has no right line when hot or pressed.
        EXPECT_EQ(At(58, 10), Rgb(c.state == ebsNormal || c.state == ebsDisabled ? c.edge : c.face))
            << c.style << " " << c.state;
    }
}

TEST_F(ButtonPaintTest, FramesByBorderStyleShadowAndInplaceStrips) {
    // A thick border is two pixels of the border colour.
    view.editBorderStyle = ebsThick;
    // Two pixels inside the bounds, to match the thick frame. Column 2 is thus already background,
    // while row 18 is the first of the bottom frame.
    view.BorderRect = TRect(2, 2, 58, 18);
    Paint();
    EXPECT_EQ(At(0, 10), clBlack);
    EXPECT_EQ(At(1, 10), clBlack);
    EXPECT_EQ(At(2, 10), Rgb(clYellow));
    EXPECT_EQ(At(30, 18), clBlack);

    // A shadow lies along the right and bottom of the frame.
    SetUp();
    // Leaves four pixels at the right and bottom instead of one. The frame is checked in the first
    // of them, at x 56, and the shadow further out at 58. The border style is still ebsThick from
    // the part above.
    view.BorderRect = TRect(1, 1, 56, 16);
    view.Shadow = true;
    Paint();
    EXPECT_EQ(At(56, 10), clBlack);
    EXPECT_EQ(At(58, 10), Rgb(clBtnShadow));
    EXPECT_EQ(At(30, 18), Rgb(clBtnShadow));
    EXPECT_EQ(At(1, 18), kBack);
    EXPECT_EQ(At(30, 10), Rgb(clYellow));

    // In place without the background: only the strips between bounds and border rectangle.
    SetUp();
    view.Shadow = false;
    view.inplace = view.inplaceBorder = true;
    view.editBorderStyle = ebsNone;
    // The strips are three pixels wide at the left and right and two high at the top and bottom.
    // The four points checked below fall into one strip each.
    view.BorderRect = TRect(3, 2, 57, 18);
    DrawEditBackgroundAndButtons(canvas.get(), &view, false, 0);
    for (const TPoint p : {TPoint(1, 10), TPoint(30, 1), TPoint(58, 10), TPoint(30, 19)})
        EXPECT_EQ(At(p.X, p.Y), Rgb(clYellow)) << p.X << "," << p.Y;
    // The middle stays green because the background was not asked for.
    EXPECT_EQ(At(30, 10), kBack);
}

TEST_F(ButtonPaintTest, NativeFrames) {
    view.NativeStyle = true;
    view.inplace = true;
    // The background is switched off here, and yet the middle is expected in yellow, unlike the
    // in-place frame without native style in the test above.
    DrawEditBackgroundAndButtons(canvas.get(), &view, false, 0);
    EXPECT_EQ(At(0, 0), Rgb(clYellow));  // in place: the whole bounds, background or not
    EXPECT_EQ(At(30, 10), Rgb(clYellow));

    SetUp();
    view.inplace = false;
    view.NativeStyle = true;
    // The client rectangle starts three pixels inside the bounds, so (3, 3) is its first pixel and
    // (0, 10) belongs to the frame.
    view.ClientRect = TRect(3, 3, 57, 17);
    DrawEditBackgroundAndButtons(canvas.get(), &view, true, 2);
    EXPECT_EQ(At(30, 10), Rgb(clYellow));
    EXPECT_EQ(At(3, 3), Rgb(clYellow));
    // The look of the frame can be checked just where a theme is available; without one the test
    // covers the client area alone.
    if (ThemeClassUsable(totEdit)) {
        EXPECT_NE(At(0, 10), kBack);  // the theme's edit frame
        EXPECT_NE(At(0, 10), Rgb(clYellow));
    }
}

TEST_F(ButtonPaintTest, GlyphButtonsComposeBackgroundAndGlyph) {
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(6, 6);
    glyph.Canvas()->Brush()->SetColor(clFuchsia);  // the bottom-left pixel: the transparent colour
    // The whole glyph is filled first and a 4 by 4 blue square then covers its middle, leaving a
    // transparent ring one pixel wide.
    glyph.Canvas()->FillRect(Rect(0, 0, 6, 6));
    glyph.Canvas()->Brush()->SetColor(clBlue);
    glyph.Canvas()->FillRect(Rect(1, 1, 5, 5));
    TqxEditButtonViewInfo* button = view.AddButton(TRect(40, 0, 57, 20), bkGlyph, btsFlat);
    // The button merely points to the bitmap, which must therefore live until the painting is
    // done.
    button->Glyph = &glyph;
    DrawEditButtonDefault(canvas.get(), &view, 0);
    // Content (42, 1, 55, 19): the glyph at (45, 7), its transparent ring showing the face.
    EXPECT_EQ(BoundsOf(clBlue, TRect(40, 0, 57, 20)), TRect(46, 8, 50, 12));
    EXPECT_EQ(At(45, 7), Rgb(clBtnFace));
    EXPECT_TRUE(BoundsOf(clFuchsia, TRect(40, 0, 57, 20)).IsEmpty());
    EXPECT_EQ(At(43, 3), Rgb(clBtnFace));
}

TEST_F(ButtonPaintTest, ContentMovesByOnePixelWhenPressed) {
    for (TqxEditButtonKind kind : {bkEllipsis, bkDown}) {
        SetUp();
        view.buttons.clear();
        TqxEditButtonViewInfo* button = view.AddButton(TRect(40, 0, 57, 20), kind, bts3D);
        // Leaves out the two frame pixels on each side. The 3D frame uses clBtnShadow too, and
        // would otherwise satisfy the check of the disabled content.
        const TRect inside(42, 2, 55, 18);
        DrawEditButtonDefault(canvas.get(), &view, 0);
        const TRect normal = BoundsOf(clBtnText, inside);
        // Stops here if no content was found, since shifting an empty rectangle would compare
        // nothing useful.
        ASSERT_FALSE(normal.IsEmpty()) << kind;
        button->Data.State = ebsPressed;
        DrawEditButtonDefault(canvas.get(), &view, 0);
        const TRect pressed = BoundsOf(clBtnText, inside);
        // All four sides move together, so the content keeps its size and is not cut by the shift.
        EXPECT_EQ(pressed, TRect(normal.Left + 1, normal.Top + 1, normal.Right + 1, normal.Bottom + 1)) << kind;
        // Disabled: no content colour, the shadow colour instead.
        button->Data.State = ebsDisabled;
        DrawEditButtonDefault(canvas.get(), &view, 0);
        EXPECT_TRUE(BoundsOf(clBtnText, inside).IsEmpty()) << kind;
        EXPECT_FALSE(BoundsOf(clBtnShadow, inside).IsEmpty()) << kind;
    }
}

TEST_F(ButtonPaintTest, TextButtonsDrawTheirCaptionInTheirTextColour) {
    TqxEditButtonViewInfo* button = view.AddButton(TRect(20, 0, 57, 20), bkText, btsFlat);
    button->Data.Caption = L"&WW";
    // Resolves to PaintTextColor(), which is red in FakeViewInfo.
    button->Data.TextColor = clDefault;  // the editor's text colour
    const TRect inside(22, 2, 55, 18);
    DrawEditButtonDefault(canvas.get(), &view, 0);
    EXPECT_FALSE(BoundsOf(clRed, inside).IsEmpty());
    // The second paint goes over the first, so the red disappears only if the button's face covers
    // the old caption.
    button->Data.TextColor = clBlue;
    DrawEditButtonDefault(canvas.get(), &view, 0);
    EXPECT_TRUE(BoundsOf(clRed, inside).IsEmpty());
    EXPECT_FALSE(BoundsOf(clBlue, inside).IsEmpty());
}

TEST_F(ButtonPaintTest, SimpleButtonsHotOrPressedDrawAsFlat) {
    const struct {
        TqxEditButtonState state;
        Integer nativePart;
        TqxEditButtonStyle drawn;
    } cases[] = {{ebsNormal, 0, btsSimple},
                 {ebsDisabled, 0, btsSimple},
                 {ebsHot, 0, btsFlat},
                 {ebsPressed, 0, btsFlat},
                 {ebsHot, 1, btsSimple}};
    // Starts each case with empty lists. The comparison with a one-element vector then also proves
    // that the border was drawn exactly once.
    for (const auto& c : cases) {
        view.buttons.clear();
        view.borderStyles.clear();
        // A native part other than 0 keeps a hot button at btsSimple; the last row covers this.
        view.AddButton(TRect(40, 0, 57, 20), bkDown, btsSimple, c.state)->Data.NativePart = c.nativePart;
        DrawEditButtonDefault(canvas.get(), &view, 0);
        EXPECT_EQ(view.borderStyles, std::vector<TqxEditButtonStyle>{c.drawn}) << c.state << " " << c.nativePart;
    }
}

TEST_F(ButtonPaintTest, NativeDropDownDrawsOnlyTheThemePart) {
    TqxEditButtonViewInfo* button = view.AddButton(TRect(40, 0, 57, 20), bkDown, bts3D);
    button->Data.NativeStyle = true;
    // The native state is given directly, because CalcEditButtonNativeInfo is not called in this
    // test.
    button->Data.NativeState = 1;
    button->Data.ComboBoxStyle = true;
    DrawEditButtonDefault(canvas.get(), &view, 0);
    // With the combo box style the theme part brings its own arrow, so the content must not be
    // drawn on top. This holds whether or not a theme is active.
    EXPECT_EQ(view.contentCalls, 0);
    if (ThemeClassUsable(totComboBox)) {
        EXPECT_NE(At(48, 10), kBack);
    }
    button->Data.ComboBoxStyle = false;
    DrawEditButtonDefault(canvas.get(), &view, 0);
    // The counter was still 0 before this paint, so the single call belongs to the button without
    // the combo box style.
    EXPECT_EQ(view.contentCalls, 1);
}

TEST_F(ButtonPaintTest, BackgroundStaysOffButtonsAndButtonsStayInTheirVisiblePart) {
    view.editBorderStyle = ebsNone;
    // Without a frame the border rectangle equals the bounds, so the background reaches the
    // editor's edge.
    view.BorderRect = view.Bounds;
    view.paintButtons = false;
    TqxEditButtonViewInfo* button = view.AddButton(TRect(40, 0, 57, 20), bkDown, bts3D);
    Paint();
    EXPECT_EQ(At(48, 10), kBack);  // not painted under the button
    EXPECT_EQ(At(30, 10), Rgb(clYellow));
    // A theme button whose background shows through lets the background paint under it.
    button->Data.BackgroundPartiallyTransparent = true;
    // Painted over the first result without a reset: the pixel under the button was green and has
    // to turn yellow now.
    Paint();
    EXPECT_EQ(At(48, 10), Rgb(clYellow));

    // A button cut by the editor's edge paints only its visible part.
    SetUp();
    view.editBorderStyle = ebsNone;
    view.BorderRect = view.Bounds;
    view.buttons.clear();
    view.paintButtons = true;
    // The button runs to x 70 while the editor ends at 60. The bitmap is 80 wide, so a missing
    // clip would show at 65 and 69.
    TqxEditButtonViewInfo* cut = view.AddButton(TRect(50, 0, 70, 20), bkDown, bts3D);
    cut->VisibleBounds = TRect(50, 0, 60, 20);
    Paint();
    EXPECT_EQ(At(50, 10), Rgb(cl3DLight));
    EXPECT_EQ(At(65, 10), kBack);
    EXPECT_EQ(At(69, 10), kBack);
    // An empty visible part is skipped.
    view.drawn.clear();
    // A default rectangle is empty, and the painter then does not even call DrawButton for this
    // button.
    cut->VisibleBounds = TRect();
    Paint();
    EXPECT_TRUE(view.drawn.empty());
}

TEST_F(ButtonPaintTest, ButtonWidths) {
    // This system metric is the width of the ellipsis and arrow buttons, and the least width of a
    // text button without an explicit one.
    const Integer scrollBar = GetSystemMetrics(SM_CYHSCROLL);
    TBitmap glyph10, glyph2;
    glyph10.SetSize(10, 10);
    glyph2.SetSize(2, 8);
    // The font is chosen before the caption is measured, so the expected and the calculated width
    // come from the same canvas and font.
    canvas->SetFont(&view.font);
    const String longCaption = L"A rather long caption";
    const Integer longWidth = canvas->TextWidth(longCaption);
    // A glyph button is its glyph plus 4, so 10 gives 14 and 2 gives 6, even below the scroll bar
    // width. Text adds 7 to the caption. An explicit width wins over the caption, but not below 4:
    // 30 stays 30, while 2 becomes 4.
    const struct {
        const char* what;
        TqxEditButtonKind kind;
        Integer width;
        TBitmap* glyph;
        String caption;
        Integer expected;
    } cases[] = {
        {"ellipsis", bkEllipsis, 0, nullptr, L"", scrollBar},
        {"down", bkDown, 0, nullptr, L"", scrollBar},
        {"empty text", bkText, 0, nullptr, L"", scrollBar},
        {"long text", bkText, 0, nullptr, longCaption, std::max(scrollBar, longWidth + 7)},
        {"glyph", bkGlyph, 0, &glyph10, L"", 14},
        {"narrow glyph", bkGlyph, 0, &glyph2, L"", 6},
        {"glyph kind without glyph", bkGlyph, 0, nullptr, L"", scrollBar},
        {"explicit 2", bkEllipsis, 2, nullptr, L"", 4},
        {"explicit 30", bkText, 30, nullptr, longCaption, 30},
    };
    for (const auto& c : cases) {
        TqxEditButtonViewInfo button;
        button.Data.Kind = c.kind;
        // The width is measured from VisibleCaption, not from Caption.
        button.Data.VisibleCaption = c.caption;
        button.Width = c.width;
        button.Glyph = c.glyph;
        EXPECT_EQ(CalcEditButtonWidth(canvas.get(), &button), c.expected) << c.what;
    }
}

TEST(EditButtonNativeInfo, PartAndStateByState) {
    TqxEditButtonViewInfo button;
    // Leftover values are planted first, so the zeros checked below prove that the calculation
    // clears them when the native style is not set.
    button.Data.NativeState = 7;
    button.Data.BackgroundPartiallyTransparent = true;
    CalcEditButtonNativeInfo(&button);
    EXPECT_EQ(button.Data.NativePart, 0);
    EXPECT_EQ(button.Data.NativeState, 0);
    EXPECT_FALSE(button.Data.BackgroundPartiallyTransparent);
    // The clearing above needs no theme and has been checked by now; just the part and state
    // numbers are skipped.
    if (!ThemeClassUsable(totButton)) GTEST_SKIP() << "visual styles are not active";
    const struct {
        TqxEditButtonState state;
        Integer native;
    } cases[] = {{ebsDisabled, 4}, {ebsNormal, 1}, {ebsPressed, 3}, {ebsHot, 2}};
    // The combo box style must not change the result, so both values run through the same table.
    for (bool combo : {false, true})
        for (const auto& c : cases) {
            button.Data.NativeStyle = true;
            button.Data.ComboBoxStyle = combo;
            button.Data.State = c.state;
            CalcEditButtonNativeInfo(&button);
            EXPECT_EQ(button.Data.NativePart, 1);
            EXPECT_EQ(button.Data.NativeState, c.native) << c.state << " " << combo;
        }
}

TEST(EditButtonContentMargin, ByTheFirstButtonsStyle) {
    FakeViewInfo view;
    // A view without buttons has no first button to ask, and its margin is 0. The canvas is null
    // in all these calls, so the result has to come from the view alone.
    EXPECT_EQ(EditButtonContentVertMargin(nullptr, &view), 0);
    const struct {
        TqxEditButtonStyle style;
        Integer margin;
    } cases[] = {{btsDefault, 0}, {bts3D, 4},        {btsFlat, 2},    {btsSimple, 2},
                 {btsHotFlat, 2}, {btsUltraFlat, 2}, {btsOffice11, 2}};
    for (const auto& c : cases) {
        // The first button decides, so the one from the previous case has to go before the next
        // style is tried.
        view.buttons.clear();
        view.AddButton(TRect(0, 0, 10, 10), bkDown, c.style);
        EXPECT_EQ(EditButtonContentVertMargin(nullptr, &view), c.margin) << c.style;
    }
}

}  // namespace
