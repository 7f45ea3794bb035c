// The Office11 style on pixels: gradients only with pcoGradient (the page only
// with pcoGradientClientArea too), solid mixes otherwise, a sheet's own colour,
// etched separators, the border colour in the main tab's outline and the free
// background, the colours mixed from the system colours without visual styles,
// and the navigator's warm faces under real input.
#include "controls/pagecontrol/styles/office11_painter.h"

#include <gtest/gtest.h>

#include "controls/foundation/office11_colors.h"
#include "controls/pagecontrol/page_control.h"
#include "controls/pagecontrol/tab_control.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"

namespace {

constexpr TqxPCStyleID kOffice11 = 8;
// A gradient's first and last lines come within this of its two colours.
constexpr int kGradientTolerance = 12;

TColor Entry(int AIndex) { return Office11Colors()[static_cast<size_t>(AIndex)]; }
// Takes the half-and-half mix through qvtest::Rgb because pixels read back from a bitmap are plain
// RGB; without the conversion EXPECT_EQ would compare values in two different forms.
TColor Mix(int A, int B) { return qvtest::Rgb(MixColors(Entry(A), Entry(B), 50)); }

// Holds one tab control without pages and a bitmap it is painted into. Paint has to run after a
// change of property and before At, since At reads the bitmap and not the screen.
class Office11StyleTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override {
        ShownFormTest::SetUp();
        control = new TqxCustomTabControl(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 360, 200);
        control->LookAndFeel()->SetNativeStyle(false);
        control->SetHotTrack(true);
        for (const wchar_t* caption : {L"One", L"Two", L"Three", L"Four"}) control->Tabs()->Add(caption);
        control->SetStyle(kOffice11);
        Show();
    }
    TqxTab* Tab(Integer AIndex) { return control->Tabs()->GetTab(AIndex); }
    // The cast is unchecked. It holds because SetUp gives the control the Office11 style and no
    // test here gives this control another one.
    TqxPCOffice11Painter* Painter() { return static_cast<TqxPCOffice11Painter*>(control->Painter()); }
    // Without an argument the fixture's own control is painted. The target must be a windowed
    // control, as it is cast to TWinControl for its handle. Painting through WM_PRINTCLIENT into
    // the bitmap's DC keeps the result independent of windows that cover the form, and the fuchsia
    // fill makes a pixel left unpainted stand out.
    void Paint(TControl* AControl = nullptr) {
        TControl* target = AControl ? AControl : control;
        qvtest::Fill(shot.bitmap, target->Width(), target->Height(), clFuchsia);
        SendMessageW(static_cast<TWinControl*>(target)->Handle(), WM_PRINTCLIENT,
                     reinterpret_cast<WPARAM>(shot.bitmap.Canvas()->Handle()), PRF_CLIENT);
    }
    TColor At(Integer X, Integer Y) { return shot.At(X, Y); }
    static TColor Rgb(TColor AColor) { return qvtest::Rgb(AColor); }
    // The first colour must already be plain RGB, as At returns it; the second may be a table
    // entry, since it is converted here.
    static bool Near(TColor A, TColor B) { return qvtest::Near(A, qvtest::Rgb(B), kGradientTolerance); }

    TqxCustomTabControl* control = nullptr;
    qvtest::BitmapFixture shot{1, 1, clFuchsia};
};

TEST_F(Office11StyleTest, GradientsOnlyWithTheirOptionsAndSolidMixesOtherwise) {
    control->SetTabIndex(1);
    // The third case is the telling one: pcoGradientClientArea by itself must leave both the bands
    // and the page solid, because the page gradient needs pcoGradient as well.
    const struct {
        TqxPCOptions options;
        bool bands, page;
    } cases[] = {{TqxPCOptions{}, false, false},
                 {TqxPCOptions{pcoGradient}, true, false},
                 {TqxPCOptions{pcoGradientClientArea}, false, false},
                 {TqxPCOptions{pcoGradient, pcoGradientClientArea}, true, true}};
    for (const auto& c : cases) {
        // Labels failures with the expected outcome: 0 for all solid, 1 for gradient bands, 3 for
        // bands and page. The first and third cases share 0.
        const int option = (c.bands ? 1 : 0) + (c.page ? 2 : 0);
        control->SetOptions(c.options);
        Paint();
        const TRect row = Painter()->GetRowRect(0);
        // At a width of 360 this is column 357, near the right end of the strip, where the band is
        // expected bare of tabs. A rectangle's Bottom is exclusive, so Bottom - 2 is the line just
        // above the band's last one.
        const Integer x = control->Width() - 3;
        const TColor top = At(x, row.Top), bottom = At(x, row.Bottom - 2);
        if (c.bands) {
            EXPECT_TRUE(Near(top, Entry(0))) << option;
            EXPECT_TRUE(Near(bottom, Entry(1))) << option;
        } else {
            EXPECT_EQ(top, Mix(0, 1)) << option << ": the band a solid mix";
            EXPECT_EQ(bottom, Mix(0, 1)) << option;
        }
        const TRect main = Tab(1)->GetFullRect();
        TRect imageRect, textRect;
        // Tab 0 is not the main tab, so the corner of its text rectangle shows what lies beneath
        // the caption. An empty rectangle would make that corner meaningless, hence the assertion
        // before any pixel is read.
        control->Painter()->CalculateTabContentRects(0, imageRect, textRect);
        ASSERT_FALSE(textRect.IsEmpty());
        if (!c.bands) {
            EXPECT_EQ(At(main.Left + 2, main.Top + 2), Mix(22, 23)) << option << ": the main tab's face";
            EXPECT_EQ(At(textRect.Left, textRect.Top), Mix(0, 1)) << option << ": the band under a caption";
        } else {
            // The band's colour changes from top to bottom, so the reference is taken on the same
            // line in the bare column x. Equal colours there mean that the tab lets the band show
            // through.
            EXPECT_TRUE(Near(At(textRect.Left, textRect.Top), At(x, textRect.Top)))
                << option << ": the band's gradient";
        }
        TRect client, band;
        control->Painter()->GetPageClientRect(client);
        Painter()->GetPageBandRect(band);
        // The page band follows the band option, not the page option: it is plain entry 23 as soon
        // as pcoGradient is set, even while the page itself is still solid.
        EXPECT_EQ(At(band.Left + 5, band.Top), Rgb(c.bands ? Entry(23) : MixColors(Entry(22), Entry(23), 50)))
            << option << ": the page band";
        const TColor clientTop = At(client.Left + 5, client.Top), clientBottom = At(client.Left + 5, client.Bottom - 1);
        if (c.page) {
            EXPECT_TRUE(Near(clientTop, Entry(0))) << option;
            EXPECT_TRUE(Near(clientBottom, Entry(1))) << option;
        } else {
            EXPECT_EQ(clientTop, Mix(0, 1)) << option << ": the page a solid mix";
            EXPECT_EQ(clientBottom, Mix(0, 1)) << option;
        }
        // A gradient spans the whole page height, so a new height changes the colour of lines that
        // were already painted. A solid page has no such dependence, and gradient bands alone do
        // not ask for a redraw.
        EXPECT_EQ(Painter()->NeedRedrawOnResize(), c.page) << option;
    }
}

TEST_F(Office11StyleTest, OutlinesSeparatorsHighlightedTabsAndTheFreeBackgroundTakeTheSetsColours) {
    control->SetTabIndex(1);
    // With tab 1 as the main tab and tab 3 highlighted, one paint shows three kinds of tab; tabs 0
    // and 2 stay plain.
    Tab(3)->SetHighlighted(true);
    control->SetShowFrame(true);
    Paint();
    const TColor border = Rgb(TqxPCOffice11Painter::GetBorderColor());
    const TRect main = Tab(1)->GetFullRect();
    EXPECT_EQ(At(main.Left, main.Top + 4), border);
    EXPECT_EQ(At(main.Left + 4, main.Top), border);
    EXPECT_EQ(At(main.Right - 1, main.Top + 4), border);
    const TRect third = Tab(2)->GetFullRect();
    // Half the tab's height keeps the sample on the separator even if it is shorter than the tab.
    // The two lines lie just outside the tab, at Right and Right + 1, because Right is exclusive.
    const Integer y = (third.Top + third.Bottom) / 2;
    EXPECT_EQ(At(third.Right, y), Rgb(Entry(14))) << "the separator's dark line";
    EXPECT_EQ(At(third.Right + 1, y), Rgb(Entry(15))) << "and its light line, one lower";
    const TRect first = Tab(0)->GetFullRect();
    EXPECT_NE(At(first.Right, y), Rgb(Entry(14))) << "none before the main tab";
    const TRect highlighted = Tab(3)->GetFullRect();
    EXPECT_EQ(At(highlighted.Left + 2, highlighted.Top + 2), Rgb(clHighlight));
    // A transparent tab relies on the band beneath it. The highlighted tab and the main tab paint
    // a face of their own, so they must not report themselves as transparent.
    EXPECT_FALSE(Painter()->IsTabTransparent(3));
    EXPECT_TRUE(Painter()->IsTabTransparent(0));
    EXPECT_FALSE(Painter()->IsTabTransparent(1));
    const TRect row = Painter()->GetRowRect(0);
    // The frame takes column 0 and the last column from the bands. Those columns belong to no band
    // and are filled with the border colour, which the next two checks read.
    EXPECT_EQ(row.Left, 1) << "inside the frame the bands are shorter";
    EXPECT_EQ(At(0, (row.Top + row.Bottom) / 2), border) << "the free background";
    EXPECT_EQ(At(control->Width() - 1, (row.Top + row.Bottom) / 2), border);
    TRect client;
    control->Painter()->GetPageClientRect(client);
    EXPECT_EQ(At(client.Left - 1, client.Top + 5), border) << "the page frame";

    // The checks below hold just for a set mixed from system colours. Skipping here ends the test,
    // but the expectations above have run by then and still count.
    if (Office11SchemeColorsInUse()) GTEST_SKIP() << "visual styles with a colour scheme are active";
    EXPECT_EQ(border, Rgb(clHighlight)) << "without visual styles the set is mixed from the system colours";
    EXPECT_EQ(At(third.Right, y), Rgb(MixColors(clBtnShadow, clWindow, 70)));
}

TEST_F(Office11StyleTest, RowsOnTheFarSideWithoutAFrameGetALineAlongThePage) {
    for (const wchar_t* caption : {L"Five", L"Six"}) control->Tabs()->Add(caption);
    // Six tabs of 150 pixels need 900 in a control 360 wide. Two fit in a row, so there are three
    // rows, and with ScrollOpposite some of them move to the other side of the page. The assertion
    // after painting confirms that this layout came about.
    control->SetMultiLine(true);
    control->SetScrollOpposite(true);
    control->SetTabWidth(150);
    control->SetTabIndex(0);
    Paint();
    ASSERT_TRUE(control->Painter()->ParentInfo()->HasOppositeRows());
    const TColor border = Rgb(TqxPCOffice11Painter::GetBorderColor());
    TRect client;
    control->Painter()->GetPageClientRect(client);
    const Integer x = (client.Left + client.Right) / 2;
    EXPECT_TRUE(Painter()->HasUnframedFarRows());
    // Bottom is exclusive, so client.Bottom is the first line beyond the page and client.Bottom -
    // 1 is the page's own last line.
    EXPECT_EQ(At(x, client.Bottom), border) << "the line on the far side";
    EXPECT_NE(At(x, client.Bottom - 1), border) << "the page itself";

    control->SetShowFrame(true);
    Paint();
    EXPECT_FALSE(Painter()->HasUnframedFarRows());
    // The frame changes the layout, so the client rectangle is fetched again before its lower edge
    // is sampled.
    control->Painter()->GetPageClientRect(client);
    EXPECT_EQ(At(x, client.Bottom), border) << "the frame takes its place";
}

TEST_F(Office11StyleTest, ASheetWithItsOwnColourFillsThePageWhateverTheOptions) {
    auto* pages = new TqxPageControl(form);
    pages->SetParent(form);
    pages->SetBounds(10, 10, 360, 200);
    pages->LookAndFeel()->SetNativeStyle(false);
    pages->SetStyle(kOffice11);
    auto* own = new TqxTabSheet(form);
    own->SetPageControl(pages);
    own->SetColor(clAqua);
    auto* plain = new TqxTabSheet(form);
    plain->SetPageControl(pages);
    // A sheet paints its background through the page control's painter.
    auto erase = [&](TqxTabSheet* ASheet) {
        // The sheet is activated before the bitmap is filled, so that the width and height used
        // are those it has as the shown page. The message goes to the sheet's own window, hence
        // the sampled points are in the sheet's coordinates, not the page control's.
        pages->SetActivePage(ASheet);
        qvtest::Fill(shot.bitmap, ASheet->Width(), ASheet->Height(), clFuchsia);
        SendMessageW(ASheet->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(shot.bitmap.Canvas()->Handle()), 0);
    };
    for (bool gradient : {false, true}) {
        pages->SetOptions(gradient ? TqxPCOptions{pcoGradient, pcoGradientClientArea} : TqxPCOptions{});
        erase(own);
        EXPECT_EQ(At(3, 3), Rgb(clAqua)) << gradient;
        EXPECT_EQ(At(3, own->Height() - 2), Rgb(clAqua)) << gradient;
        erase(plain);
        if (gradient) {
            EXPECT_NE(At(3, 3), At(3, plain->Height() - 2)) << "a sheet of its parent's colour: the gradient";
        } else {
            EXPECT_EQ(At(3, 3), Mix(0, 1)) << "a sheet of its parent's colour";
        }
    }
}

TEST_F(Office11StyleTest, NavigatorButtonsLightUpWarmWhenHotAndPressed) {
    // Enough tabs that a held arrow keeps scrolling, and stays pressed, while the test looks.
    for (int i = 0; i < 30; ++i) control->Tabs()->Add(L"Tab " + std::to_wstring(i));
    // Without gradients the strip is one solid mix, so the button faces can be compared exactly.
    control->SetOptions(TqxPCOptions{});
    control->SetTabIndex(0);
    qvtest::PumpPending();
    // Stays empty if the strip shows no such button; the assertion after the loop then stops the
    // test before the mouse is sent to a meaningless place.
    TRect b;
    for (const auto& entry : Painter()->NavigatorButtonPositions)
        if (entry.Button == nbBottomRight) b = entry.Bounds;
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.Width(), 15);
    const TColor border = Rgb(TqxPCOffice11Painter::GetBorderColor());
    // The pointer stays where an earlier test left it, which may be over this button.
    qvtest::MoveMouseTo(control->Handle(), 5, control->Height() - 5);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return control->NavigatorButtonState[nbBottomRight] == nbsNormal; }));
    Paint();
    EXPECT_EQ(At(b.Left, b.Top + 4), border) << "the frame";
    EXPECT_EQ(At(b.Left + 1, b.Top + 2), Mix(0, 1)) << "normal: the band";

    qvtest::MoveMouseTo(control->Handle(), b.Left + 2, b.Top + 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return control->NavigatorButtonState[nbBottomRight] == nbsHot; }));
    Paint();
    // One pixel inside the frame and two below the top is close to the corner, away from the arrow
    // in the middle, so the sample is the face colour.
    EXPECT_EQ(At(b.Left + 1, b.Top + 2), Mix(22, 23)) << "hot";
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return control->NavigatorButtonState[nbBottomRight] == nbsPressed; }));
    Paint();
    // The button can go up before the checks because they read the bitmap painted while it was
    // still held.
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(At(b.Left + 1, b.Top + 2), Mix(24, 25)) << "pressed";
    EXPECT_EQ(At(b.Left, b.Top + 4), border);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return control->NavigatorButtonState[nbBottomRight] != nbsPressed; }));
}

}  // namespace
