// The Slanted and OneNote styles: tab outlines, overlaps and least widths by
// TabSlants on pixels and measures, a click where two tabs overlap going to
// the main tab when it is the right-hand one, the main tab's highlight strip
// and faces with and without gradients, and OneNote's refusal of Rotate.
#include "controls/pagecontrol/styles/slanted_painter.h"

#include <gtest/gtest.h>

#include "controls/foundation/office11_colors.h"
#include "controls/pagecontrol/tab_control.h"
#include "controls/pagecontrol/tab_images.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"

namespace {

// The tests here drive a live three-tab control and judge it in two ways. For drawing, they set
// style, slants or options, call Paint to have the control print itself into the bitmap shot, and
// read pixels with At at offsets from a tab's GetFullRect. For hit testing, they ask TabAtPos or
// send real mouse input and look at TabIndex. At reads whatever the last Paint left, so a property
// change needs a new Paint before pixels are compared. Tab rectangles are copies taken at one
// moment and have to be read again once the layout has moved.
constexpr TqxPCStyleID kSlanted = 9;
constexpr TqxPCStyleID kOneNote = 10;
// Gradient samples are taken a row or more inside the end whose colour they are compared with, so
// they are close to it but not equal. The colours the tests must tell apart lie further away: for
// this control's colour, BrightenColor by 20 raises red from 192 to about 230, some 38 above the
// plain face.
constexpr int kSlantedGradientTolerance = 12;

class SlantedStylesTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override {
        ShownFormTest::SetUp();
        // The form is passed as owner and also becomes the parent, and the fixture itself never
        // deletes the control.
        control = new TqxCustomTabControl(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 360, 200);
        control->LookAndFeel()->SetNativeStyle(false);
        control->SetColor(0x80A0C0);  // dark enough that brightening shows
        for (const wchar_t* caption : {L"One", L"Two", L"Three"}) control->Tabs()->Add(caption);
        control->SetStyle(kSlanted);
        Show();
    }
    TqxTab* Tab(Integer AIndex) { return control->Tabs()->GetTab(AIndex); }
    // The cast is unchecked, so call this only while style 9 or 10 is selected. Fetch the painter
    // again after SetStyle instead of keeping the pointer, because the style decides which painter
    // the control has.
    TqxPCSlantedPainter* Painter() { return static_cast<TqxPCSlantedPainter*>(control->Painter()); }
    void Slants(TqxTabSlantKind AKind, TqxTabSlantPositions APositions) {
        control->TabSlants()->SetKind(AKind);
        control->TabSlants()->SetPositions(APositions);
    }
    // The bitmap is first filled with fuchsia at the control's size, so a pixel the control fails
    // to paint stays fuchsia and misses the expected colours. SendMessageW returns after the
    // painting is done, so At may be called straight away.
    void Paint() {
        qvtest::Fill(shot.bitmap, control->Width(), control->Height(), clFuchsia);
        SendMessageW(control->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.bitmap.Canvas()->Handle()),
                     PRF_CLIENT);
    }
    TColor At(Integer X, Integer Y) { return shot.At(X, Y); }
    static TColor Rgb(TColor AColor) { return qvtest::Rgb(AColor); }
    // Pending messages are pumped after the click so that its effects are in place before the
    // caller looks at TabIndex.
    TPoint Click(Integer X, Integer Y) {
        qvtest::ClickAt(control->Handle(), X, Y);
        qvtest::PumpPending();
        return TPoint(X, Y);
    }

    TqxCustomTabControl* control = nullptr;
    qvtest::BitmapFixture shot{1, 1, clFuchsia};
};

TEST_F(SlantedStylesTest, SlantsAndCutCornersSetOutlinesOverlapsAndLeastWidths) {
    control->SetTabHeight(20);
    // With no main tab, tab 0 is painted as an ordinary one, which the outline and gradient
    // samples below rely on.
    control->SetTabIndex(-1);
    // The expected numbers follow from the tab height of 20, which makes a slant 19 wide. Two
    // slants need 19 * 2 - 4 + 8 = 42 pixels and overlap the neighbour by 18; one slant needs 19 -
    // 2 + 8 = 25 and overlaps by 9. Cut corners leave a gap of 1 instead. A negative interval
    // means an overlap.
    const struct {
        TqxTabSlantKind kind;
        TqxTabSlantPositions positions;
        bool rotate;
        Integer interval, minWidth;
        TPoint outside, outline;  // from the tab's top-left corner
    } cases[] = {
        {skCutCorner, {}, false, 1, 8, TPoint(0, 0), TPoint(1, 1)},
        {skCutCorner, {spLeft}, false, 1, 6 + 1 + 4, TPoint(2, 2), TPoint(3, 3)},
        {skCutCorner, {spLeft, spRight}, false, 1, 12 + 4, TPoint(2, 2), TPoint(3, 3)},
        {skSlant, {spLeft, spRight}, false, -18, 19 * 2 - 4 + 8, TPoint(16, 1), TPoint(18, 1)},
        {skSlant, {spLeft}, false, -9, 19 - 2 + 8, TPoint(16, 1), TPoint(18, 1)},
        {skSlant, {spLeft, spRight}, true, 1, 0, TPoint(0, 0), TPoint(1, 1)},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(&c - cases);
        Slants(c.kind, c.positions);
        control->SetRotate(c.rotate);
        Paint();
        EXPECT_EQ(control->Painter()->CalculateTabNormalHeight(), 20) << n;
        EXPECT_EQ(Painter()->GetMinTabWidth(), c.minWidth) << n;
        TPoint interval;
        Painter()->GetTabsInterval(interval);
        // With Rotate the interval is read from Y instead of X.
        EXPECT_EQ(c.rotate ? interval.Y : interval.X, c.interval) << n;
        if (c.rotate) {
            // The rotated case asks for two slants and must get none. The loop then moves on, so
            // that row's outside and outline points are not used.
            EXPECT_TRUE(Painter()->GetSlantedSides().Empty()) << n << ": no slants with Rotate";
            continue;
        }
        const TRect first = Tab(0)->GetFullRect();
        const TRect second = Tab(1)->GetFullRect();
        EXPECT_EQ(second.Left - first.Right, c.interval) << n << ": overlap or gap";
        // For the slanted cases the outline passes (18, 1) near the top while (16, 1) is still
        // background, so the two samples pin the edge to within two pixels.
        EXPECT_EQ(At(first.Left + c.outline.X, first.Top + c.outline.Y), Rgb(clBtnShadow)) << n << ": the outline";
        EXPECT_EQ(At(first.Left + c.outside.X, first.Top + c.outside.Y), Rgb(control->Color()))
            << n << ": outside the shape, the control's background";
        EXPECT_TRUE(qvtest::Near(At(first.Left + c.outline.X + 1, first.Top + c.outline.Y + 1),
                                 Rgb(BrightenColor(control->Color(), 13)), kSlantedGradientTolerance))
            << n << ": the face just inside, at the top of its gradient";
    }
}

TEST_F(SlantedStylesTest, AClickWhereTabsOverlapGoesToTheMainTabWhenItIsTheRightHandOne) {
    Slants(skSlant, {spLeft, spRight});
    control->SetTabHeight(20);
    control->SetTabIndex(2);
    // Takes the middle of the strip shared by tab ALeft and its right neighbour, three pixels
    // above the bottom, where the slants have spread enough for both shapes to cover it. If the
    // left tab ends at 100 and the next begins at 82, the point is at x = 91.
    auto overlap = [&](Integer ALeft) {
        const TRect a = Tab(ALeft)->GetFullRect();
        const TRect b = Tab(ALeft + 1)->GetFullRect();
        return TPoint((b.Left + a.Right) / 2, a.Bottom - 3);
    };
    const TPoint rightMain = overlap(1);
    EXPECT_EQ(control->TabAtPos(rightMain.X, rightMain.Y), 2);
    Click(rightMain.X, rightMain.Y);
    EXPECT_EQ(control->TabIndex(), 2) << "the main tab on the right wins";
    // Tab 2 is still the main one, so tabs 0 and 1 are both ordinary here and the left one is hit.
    const TPoint plain = overlap(0);
    EXPECT_EQ(control->TabAtPos(plain.X, plain.Y), 0) << "between ordinary tabs the left one";
    Click(plain.X, plain.Y);
    EXPECT_EQ(control->TabIndex(), 0);
    // The click has made tab 0 the main tab, so the point is worked out again from the current
    // rectangles.
    const TPoint leftMain = overlap(0);
    EXPECT_EQ(control->TabAtPos(leftMain.X, leftMain.Y), 0) << "the main tab on the left";
    const TRect second = Tab(1)->GetFullRect();
    // With an overlap of 18 this point is 17 pixels inside the first tab's right edge. So near the
    // top it is beyond the first tab's right slant and still before the second tab's left one,
    // although it lies in both rectangles.
    EXPECT_EQ(control->TabAtPos(second.Left + 1, second.Top + 1), -1) << "above the slant: no tab";
}

TEST_F(SlantedStylesTest, EveryTabIsHitAtItsCentreOnEverySideAndMissedBeyondItsSlant) {
    control->SetTabHeight(20);
    for (TqxPCStyleID style : {kSlanted, kOneNote}) {
        control->SetStyle(style);
        Slants(skSlant, {spLeft});
        for (TqxTabPosition position : {tpTop, tpBottom, tpLeft, tpRight}) {
            control->SetTabPosition(position);
            control->SetTabIndex(1);
            for (Integer i = 0; i < 3; ++i) {
                // Read again for each position, since moving the strip to another side moves the
                // tabs.
                const TRect r = Tab(i)->GetFullRect();
                EXPECT_EQ(control->TabAtPos((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), i)
                    << style << " side " << int(position) << " tab " << i;
            }
            // The outer corner at the slanted end lies outside the first tab.
            const TRect first = Tab(0)->GetFullRect();
            // The single slant sits at the start of the tab, which is the left end on a top or
            // bottom strip and the lower end on a side strip. The corner is taken on the edge away
            // from the page. Right and Bottom are exclusive, so Bottom - 2 is the second row from
            // the edge, just as Top + 1 is on the other side.
            TPoint corner;
            switch (position) {
            case tpTop: corner = TPoint(first.Left + 1, first.Top + 1); break;
            case tpBottom: corner = TPoint(first.Left + 1, first.Bottom - 2); break;
            case tpLeft: corner = TPoint(first.Left + 1, first.Bottom - 2); break;
            case tpRight: corner = TPoint(first.Right - 2, first.Bottom - 2); break;
            }
            EXPECT_EQ(control->TabAtPos(corner.X, corner.Y), -1) << style << " side " << int(position);
        }
        // Back to the top strip, so that the next style is selected from the same position as the
        // first.
        control->SetTabPosition(tpTop);
    }
}

TEST_F(SlantedStylesTest, TheMainTabIsSolidWithAHighlightStripAndOthersFadeWithGradients) {
    Slants(skCutCorner, {});
    control->SetTabIndex(0);
    // An empty option set takes pcoGradient away, so the faces are compared exactly here and not
    // with a tolerance.
    control->SetOptions(TqxPCOptions{});
    Paint();
    const TRect main = Tab(0)->GetFullRect();
    const Integer x = (main.Left + main.Right) / 2;
    EXPECT_EQ(At(x, main.Top + 1), Rgb(clHighlight));
    EXPECT_EQ(At(x, main.Top + 3), Rgb(clHighlight)) << "four pixels deep";
    EXPECT_EQ(At(main.Left + 3, main.Top + 4), Rgb(control->Color()));
    EXPECT_EQ(At(main.Left + 3, main.Bottom - 1), Rgb(control->Color()));
    // Bottom is exclusive, so this is the first row below the tab. Under the main tab it carries
    // the face colour; under an ordinary tab the same row holds the base line.
    EXPECT_EQ(At(main.Left + 3, main.Bottom), Rgb(control->Color())) << "joined to the page";
    const TRect other = Tab(1)->GetFullRect();
    EXPECT_EQ(At(other.Left + 4, other.Top + 2), Rgb(control->Color())) << "solid without pcoGradient";
    EXPECT_EQ(At(other.Left + 3, other.Bottom), Rgb(clBtnShadow)) << "the row's base line";

    // The rectangles read earlier are used again after this change, so the checks also depend on
    // pcoGradient leaving the layout alone.
    control->SetOptions(TqxPCOptions{pcoGradient});
    Paint();
    EXPECT_TRUE(qvtest::Near(At(other.Left + 4, other.Top + 2), Rgb(BrightenColor(control->Color(), 13)),
                             kSlantedGradientTolerance));
    EXPECT_TRUE(qvtest::Near(At(other.Left + 3, other.Bottom - 2), Rgb(ScaleColor(control->Color(), 90)),
                             kSlantedGradientTolerance));
    EXPECT_EQ(At(main.Left + 3, main.Top + 5), Rgb(control->Color())) << "the main tab stays solid";
}

TEST_F(SlantedStylesTest, OneNoteRefusesRotateAndOverlapsBySlantLessFive) {
    // Rotate is accepted while the style is still Slanted. That gives the switch to OneNote
    // something to turn off, whereas setting it under OneNote raises an exception.
    control->SetRotate(true);
    control->SetStyle(kOneNote);
    EXPECT_FALSE(control->Rotate()) << "turned off silently on switching";
    try {
        control->SetRotate(true);
        // Reached only if SetRotate returns normally. It records a failure without leaving the
        // test.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"OneNote style does not support rotation of tabs");
    }
    // The refused call must leave the property as it was.
    EXPECT_FALSE(control->Rotate());

    control->SetTabIndex(1);
    Paint();
    const Integer slant = Painter()->GetSlantWidth();
    EXPECT_EQ(slant, control->Painter()->CalculateTabNormalHeight() + 2);
    const TRect first = Tab(0)->GetFullRect();
    const TRect second = Tab(1)->GetFullRect();
    const TRect third = Tab(2)->GetFullRect();
    // The slant is the tab height plus 2, so a height of 20 would give a slant of 22 and an
    // interval of 5 - 22 = -17.
    EXPECT_EQ(second.Left - first.Right, 5 - slant);
    EXPECT_GE(first.Width(), slant + 4);
    // The samples are taken h + 4 pixels from the left, past the slant and on the straight part of
    // the outer line: for a height of 20, column 24 against a slant of 22.
    const Integer h = first.Height();
    EXPECT_EQ(At(first.Left + h + 4, first.Top), Rgb(OneNoteColor1())) << "an ordinary tab's outer line";
    EXPECT_EQ(At(third.Left + h + 4, third.Top), Rgb(OneNoteColor1()));
    EXPECT_EQ(At(second.Left + h + 4, second.Top), Rgb(OneNoteColor0())) << "the main tab's outer line";
    EXPECT_EQ(At(second.Left + h + 4, second.Bottom), Rgb(control->Color())) << "joined to the page";
    const TPoint overlap((first.Right + second.Left) / 2, first.Bottom - 3);
    EXPECT_EQ(control->TabAtPos(overlap.X, overlap.Y), 1) << "the main tab wins on the right";
}

TEST_F(SlantedStylesTest, AHotTabCarriesTheStripInSlantedAndAHotMainTabItsGradientInOneNote) {
    control->SetHotTrack(true);
    control->SetOptions(TqxPCOptions{pcoGradient});
    Slants(skCutCorner, {});
    control->SetTabIndex(0);
    // Returns the tab's rectangle once the tab reports itself hot and the control has been painted
    // in that state. Hot tracking arrives through messages, so the helper pumps until it shows
    // instead of checking at once.
    auto hover = [&](Integer AIndex) {
        const TRect r = Tab(AIndex)->GetFullRect();
        qvtest::MoveMouseTo(control->Handle(), (r.Left + r.Right) / 2 + 6, r.Bottom - 3);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return Tab(AIndex)->IsHotTrack(); })) << AIndex;
        Paint();
        return r;
    };
    const TRect hot = hover(1);
    EXPECT_EQ(At(hot.Left + 4, hot.Top + 2), Rgb(clHighlight)) << "Slanted: a hot tab's strip";
    // The gradient of a hot tab starts from BrightenColor by 20, where an ordinary tab's starts
    // from 13.
    EXPECT_TRUE(qvtest::Near(At(hot.Left + 4, hot.Top + 5), Rgb(BrightenColor(control->Color(), 20)),
                             kSlantedGradientTolerance))
        << "fading from a brighter tint";

    control->SetStyle(kOneNote);
    control->SetTabIndex(1);
    for (TqxTabPosition position : {tpTop, tpBottom}) {
        control->SetTabPosition(position);
        const TRect main = hover(1);
        const Integer x = main.Right - 8;
        const TColor bright = Rgb(BrightenColor(control->Color(), 20));
        const TColor plain = Rgb(control->Color());
        // The bright end is at the edge away from the page, so it changes ends with the strip. Top
        // + 3 and Bottom - 4 are both the fourth row from their edge, which lets the same two
        // samples serve both positions with their colours swapped.
        const bool top = position == tpTop;
        EXPECT_NE(At(x, main.Top + 2), Rgb(clHighlight)) << "no strip in OneNote";
        EXPECT_TRUE(qvtest::Near(At(x, main.Top + 3), top ? bright : plain, kSlantedGradientTolerance)) << position;
        EXPECT_TRUE(qvtest::Near(At(x, main.Bottom - 4), top ? plain : bright, kSlantedGradientTolerance)) << position;
    }
}

}  // namespace
