// The ExtraFlat and UltraFlat styles on pixels: the main tab's open outline and
// the separators between ordinary tabs, the three lines under each row by the
// row's place, the page band and frame, tab measures, and the navigator's flat
// buttons in their normal, hot, pressed and disabled looks under real input.
#include "controls/pagecontrol/styles/extraflat_painter.h"

#include <gtest/gtest.h>

#include "controls/pagecontrol/styles/style_services.h"
#include "controls/pagecontrol/tab_control.h"
#include "framework/vcl/image_list.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"

namespace {

// Checks two flat tab styles on the pixels, rectangles and measures of a real four-tab control.
// The fixture builds the control, and the tests set a style, position or state, call Paint to
// capture the control in a bitmap, and read colours at points derived from the painter's and tabs'
// rectangles. Most rules are run for both styles in a loop, so each pass has to undo or set again
// what the pass before it left on the control. Rectangles belong to one layout and are fetched
// anew after a change that moves tabs.
constexpr TqxPCStyleID kExtraFlat = 5;
constexpr TqxPCStyleID kUltraFlat = 6;

// Keeps the control and the bitmap that its drawing goes into. At reads the last snapshot, so a
// Paint must lie between a change and the check that looks for it.
class FlatStylesTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override {
        ShownFormTest::SetUp();
        control = new TqxCustomTabControl(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 360, 200);
        control->LookAndFeel()->SetNativeStyle(false);
        control->SetHotTrack(true);
        for (const wchar_t* caption : {L"One", L"Two", L"Three", L"Four"}) control->Tabs()->Add(caption);
        Show();
    }
    TqxTab* Tab(Integer AIndex) { return control->Tabs()->GetTab(AIndex); }
    // The cast is unchecked. Call it after SetStyle has chosen one of the two flat styles, and
    // don't keep the result across a style change.
    TqxPCExtraFlatPainter* Painter() { return static_cast<TqxPCExtraFlatPainter*>(control->Painter()); }
    void Paint() {
        // Resizes the 1 by 1 bitmap to the control and marks it with a colour no check expects, so
        // unpainted pixels stand out.
        qvtest::Fill(shot.bitmap, control->Width(), control->Height(), clFuchsia);
        SendMessageW(control->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.bitmap.Canvas()->Handle()),
                     PRF_CLIENT);
    }
    TColor At(Integer X, Integer Y) { return shot.At(X, Y); }
    static TColor Rgb(TColor AColor) { return qvtest::Rgb(AColor); }
    // The lines under a row, from the page side toward the tabs, at a column right of its last tab.
    std::vector<TColor> LinesUnder(Integer ARow) {
        const TRect r = Painter()->GetRowRect(ARow);
        // Three pixels from the right edge the column lies past the last tab of a row, so the
        // lines are read without a tab's outline over them.
        const Integer x = control->Width() - 3;
        // Bottom is exclusive, so index 0 is the row's last pixel line and index 2 the one nearest
        // the tabs. This order suits a top strip; on a bottom strip the lines are at the row's top
        // instead.
        return {At(x, r.Bottom - 1), At(x, r.Bottom - 2), At(x, r.Bottom - 3)};
    }
    TRect ButtonBounds(TqxPCNavigatorButton AButton) {
        for (const auto& entry : Painter()->NavigatorButtonPositions)
            if (entry.Button == AButton) return entry.Bounds;
        // An empty rectangle means that the painter placed no such button.
        return TRect();
    }

    TqxCustomTabControl* control = nullptr;
    qvtest::BitmapFixture shot{1, 1, clFuchsia};
};

TEST_F(FlatStylesTest, ExtraFlatOutlinesTheMainTabOpenToThePageAndSeparatesOnlyOrdinaryNeighbours) {
    control->SetStyle(kExtraFlat);
    ASSERT_EQ(control->Painter()->ClassType(), TqxPCExtraFlatPainter::StaticClass());
    control->SetTabIndex(1);
    ::SetFocus(FormHandle());  // no focus rectangle over the outline
    Paint();
    const TRect main = Tab(1)->GetFullRect();
    // The main tab's full rectangle is its normal one grown by a pixel on each side, so it reaches
    // over the space next to its neighbours.
    EXPECT_EQ(main, TRect(Tab(1)->GetNormalRect().Left - 1, Tab(1)->GetNormalRect().Top - 1,
                          Tab(1)->GetNormalRect().Right + 1, Tab(1)->GetNormalRect().Bottom + 1));
    EXPECT_EQ(At(main.Left, main.Top + 4), Rgb(clWhite)) << "left line";
    EXPECT_EQ(At(main.Left + 3, main.Top), Rgb(clWhite)) << "top line";
    EXPECT_EQ(At(main.Right - 1, main.Top + 4), Rgb(clBlack)) << "right line";
    EXPECT_EQ(At(main.Left + 3, main.Bottom - 1), Rgb(clBtnFace)) << "open toward the page";
    EXPECT_EQ(At(main.Left + 2, main.Top + 2), Rgb(clBtnFace)) << "the main tab's face";

    const TRect first = Tab(0)->GetFullRect();
    EXPECT_EQ(At(first.Left + 2, first.Top + 2), Rgb(LightButtonFaceColor())) << "an ordinary tab is the band's colour";
    // All four tabs stand in one row, so this middle line serves for the other tabs as well.
    const Integer y = (first.Top + first.Bottom) / 2;
    // First.Right is the column where a separator would stand; the grown main tab's left line is
    // found there instead.
    EXPECT_EQ(At(first.Right, y), Rgb(clWhite)) << "no separator before the main tab: its left line";
    const TRect third = Tab(2)->GetFullRect();
    EXPECT_EQ(At(third.Right, y), Rgb(clBtnShadow)) << "between two ordinary tabs";
    EXPECT_EQ(At(third.Right, third.Top), Rgb(LightButtonFaceColor())) << "a separator keeps one pixel off the end";
    EXPECT_EQ(At(third.Right, third.Bottom - 1), Rgb(LightButtonFaceColor()));
    const TRect last = Tab(3)->GetFullRect();
    EXPECT_EQ(At(last.Right, y), Rgb(LightButtonFaceColor())) << "none after the last tab";
    EXPECT_EQ(At(main.Left - 2, y), Rgb(LightButtonFaceColor())) << "none after the tab before the main tab";

    const std::vector<TColor> lines = LinesUnder(0);
    EXPECT_EQ(lines[0], Rgb(clBtnFace));
    EXPECT_EQ(lines[1], Rgb(clBtnFace));
    EXPECT_EQ(lines[2], Rgb(clWhite)) << "a white line right under the tabs";
    EXPECT_EQ(At(control->Width() - 3, 1), Rgb(LightButtonFaceColor())) << "the band reaches the control's edges";

    control->SetTabPosition(tpBottom);
    Paint();
    // The strip has moved, so the row is fetched again. Top + 2 mirrors the Bottom - 3 of a top
    // strip: both are the third line from the page side.
    const TRect row = Painter()->GetRowRect(0);
    EXPECT_EQ(At(control->Width() - 3, row.Top + 2), Rgb(clBlack))
        << "on a bottom strip the line next to the tabs is black";
    const TRect bottomMain = Tab(1)->GetFullRect();
    EXPECT_EQ(At(bottomMain.Left, bottomMain.Top + 4), Rgb(clWhite)) << "left line";
    EXPECT_EQ(At(bottomMain.Left + 3, bottomMain.Bottom - 1), Rgb(clBlack)) << "bottom line";
    EXPECT_EQ(At(bottomMain.Right - 1, bottomMain.Top + 4), Rgb(clBlack)) << "right line";
    EXPECT_EQ(At(bottomMain.Left, bottomMain.Top), Rgb(clBlack)) << "the corner pixel";
}

TEST_F(FlatStylesTest, UltraFlatDrawsABlackLineUnderTheRowNextToThePageAndMidLinesUnderTheOthers) {
    control->SetStyle(kUltraFlat);
    for (const wchar_t* caption : {L"Five", L"Six"}) control->Tabs()->Add(caption);
    control->SetMultiLine(true);
    // Two tabs of 150 fit into 360 pixels and a third does not, so six tabs make three rows.
    control->SetTabWidth(150);
    control->SetTabIndex(2);
    Paint();
    ASSERT_EQ(control->RowCount, 3);
    // The main tab's row is read from the tab after layout and not worked out from its index, so
    // the check holds wherever the row is placed.
    const Integer mainRow = Tab(2)->VisibleRow;
    for (Integer row = 0; row < 3; ++row) {
        const std::vector<TColor> lines = LinesUnder(row);
        const bool nextToPage = row == mainRow;
        EXPECT_EQ(Painter()->IsRowNextToPage(row), nextToPage) << row;
        EXPECT_EQ(lines[0], Rgb(clBtnFace)) << row;
        // Seen from the page side, the main row reads face, face, black, and the other rows read
        // face, black, face.
        EXPECT_EQ(lines[1], Rgb(nextToPage ? clBtnFace : clBlack)) << row;
        EXPECT_EQ(lines[2], Rgb(nextToPage ? clBlack : clBtnFace)) << row;
    }
    const TRect main = Tab(2)->GetFullRect();
    EXPECT_EQ(At(main.Left, main.Top + 4), Rgb(clBlack)) << "the main tab's outline is black";
    EXPECT_EQ(At(main.Left + 3, main.Top), Rgb(clBlack));

    control->SetTabIndex(-1);
    // Without a main tab the strip's position decides, and the row nearest the page counts as next
    // to it.
    EXPECT_TRUE(Painter()->IsRowNextToPage(control->RowCount - 1)) << "no main tab: the last row on a top strip";
    control->SetTabPosition(tpBottom);
    EXPECT_TRUE(Painter()->IsRowNextToPage(0)) << "and the first on a bottom strip";
}

TEST_F(FlatStylesTest, TabMeasuresFollowTheFlatRules) {
    TImageList images(nullptr, 16, 16);
    // One 16 by 16 picture is enough, as the widths depend on the image size and not on its
    // content.
    TBitmap red;
    qvtest::Fill(red, 16, 16, clRed);
    images.Add(&red, nullptr);
    const struct {
        TqxPCStyleID style;
        const wchar_t* caption;
        bool images;
        Integer tabWidth;
        Integer width;
    } widths[] = {{kExtraFlat, L"", false, 0, 12},
                  {kExtraFlat, L"", false, 5, 5},
                  {kExtraFlat, L"", true, 5, 20},
                  {kUltraFlat, L"", true, 30, 30},
                  {kUltraFlat, L"", true, 0, 32}};
    // A TabWidth of 5 is taken as it is without images, although the automatic width is 12. With
    // the 16-pixel image the same 5 is raised to 20, while 30 is wide enough and stays.
    for (const auto& c : widths) {
        control->SetStyle(c.style);
        control->SetImages(c.images ? &images : nullptr);
        // A zero border keeps the image's share of the width to the picture itself plus the
        // painter's own spacing.
        control->SetImageBorder(0);
        control->SetTabWidth(c.tabWidth);
        Tab(0)->SetCaption(c.caption);
        EXPECT_EQ(control->Painter()->CalculateTabNormalWidth(Tab(0)), c.width)
            << c.style << " images " << c.images << " TabWidth " << c.tabWidth;
    }
    // Takes the image out of the caption measure that follows, and detaches the list, a local of
    // this test, before it goes out of scope.
    control->SetImages(nullptr);
    control->SetTabWidth(0);
    Tab(0)->SetCaption(L"&One");
    const Integer text = MeasureText(L"One", control->QxCanvas()).cx;
    EXPECT_EQ(control->Painter()->CalculateTabNormalWidth(Tab(0)), text + 9) << "the caption without its prefix";

    for (TqxPCStyleID style : {kExtraFlat, kUltraFlat}) {
        control->SetStyle(style);
        control->SetTabIndex(0);
        // Set in each pass, because the pass before ends with a height of 10. An ordinary tab gets
        // 25 - 4 = 21, and the main tab 21 + 2 = 23.
        control->SetTabHeight(25);
        EXPECT_EQ(Tab(1)->GetFullRect().Height(), 21) << style << ": TabHeight less 4";
        EXPECT_EQ(Tab(0)->GetFullRect().Height(), 23) << "the main tab one pixel larger on both sides";
        control->SetTabHeight(10);
        // 10 - 4 would leave 6 pixels, so the natural height takes over.
        EXPECT_GE(Tab(1)->GetFullRect().Height(), 17) << style << ": the natural height";
        // The natural height is the font height plus 5, but at least 17. A font height of 11 gives
        // 16 and is raised to 17; one of 16 gives 21.
        EXPECT_EQ(control->Painter()->CalculateTabNormalHeight(),
                  std::max<Integer>(17, GetScreenCanvas()->FontHeight(control->QxCanvas()->GetFont()) + 5));
    }
}

TEST_F(FlatStylesTest, HiddenTabsCloseThePageFrameAndDropThePageBand) {
    // The page gets a colour other than the band's clBtnFace, so the place where the band ends can
    // be seen.
    control->SetColor(clWindow);
    control->SetShowFrame(true);
    for (TqxPCStyleID style : {kExtraFlat, kUltraFlat}) {
        // The two styles differ in the frame's left and top lines; the right line is clBtnShadow
        // in both.
        const TColor light = style == kExtraFlat ? clBtnHighlight : clBtnShadow;
        control->SetStyle(style);
        control->SetTabIndex(0);
        control->SetHideTabs(false);
        Paint();
        TRect frame, client;
        control->Painter()->GetPageFrameRect(frame);
        control->Painter()->GetPageClientRect(client);
        const Integer x = (frame.Left + frame.Right) / 2;
        // The client area starts two lines below the frame's top, and both lines belong to the
        // band. There is no frame line on the side of the tabs.
        EXPECT_EQ(client.Top, frame.Top + 2) << style << ": the band inside the frame, the tab side left open";
        EXPECT_EQ(At(x, frame.Top), Rgb(clBtnFace)) << style << ": the page band";
        EXPECT_EQ(At(x, frame.Top + 1), Rgb(clBtnFace)) << style;
        EXPECT_EQ(At(x, client.Top), Rgb(clWindow)) << style;
        EXPECT_EQ(At(frame.Left, client.Top + 5), Rgb(light)) << style;
        EXPECT_EQ(At(frame.Right - 1, client.Top + 5), Rgb(clBtnShadow)) << style;

        control->SetHideTabs(true);
        Paint();
        control->Painter()->GetPageFrameRect(frame);
        control->Painter()->GetPageClientRect(client);
        EXPECT_EQ(frame, TRect(0, 0, control->Width(), control->Height())) << style;
        EXPECT_EQ(At(x, 0), Rgb(light)) << style << ": closed on the top";
        EXPECT_EQ(At(x, 1), Rgb(clWindow)) << style << ": no band";
        EXPECT_EQ(client.Top, 1) << style;
    }
}

TEST_F(FlatStylesTest, NavigatorButtonsAreFlatAndShowFramesWhenHotOrPressed) {
    // Enough tabs that a held arrow keeps scrolling, and stays pressed, while the test looks.
    for (int i = 0; i < 30; ++i) control->Tabs()->Add(L"Tab " + std::to_wstring(i));
    const TColor light = LightButtonFaceColor();
    const struct {
        // Edge is the button's leftmost column and face the one beside it. For ExtraFlat both are
        // the light colour in the normal state, so no frame shows.
        TqxPCStyleID style;
        TColor normalEdge, normalFace, hotEdge, hotFace, pressedEdge, pressedFace;
    } cases[] = {
        {kExtraFlat, light, light, cl3DLight, clBtnFace, cl3DDkShadow, clBtnFace},
        {kUltraFlat, clBtnShadow, light, clBlack, clBtnFace, clBlack, clBtnShadow},
    };
    for (const auto& c : cases) {
        control->SetStyle(c.style);
        control->SetTabIndex(0);
        qvtest::PumpPending();
        const TRect b = ButtonBounds(nbBottomRight);
        ASSERT_FALSE(b.IsEmpty()) << c.style;
        EXPECT_EQ(b.Height(), c.style == kExtraFlat ? 13 : 15);
        const Integer y = b.Top + 1;
        // The pass before leaves the mouse over the button, so it is moved down into the page to
        // get the normal look.
        qvtest::MoveMouseTo(control->Handle(), 5, control->Height() - 5);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return control->NavigatorButtonState[nbBottomRight] == nbsNormal; }));
        Paint();
        EXPECT_EQ(At(b.Left, y), Rgb(c.normalEdge)) << c.style << " normal";
        EXPECT_EQ(At(b.Left + 1, y), Rgb(c.normalFace)) << c.style << " normal";

        qvtest::MoveMouseTo(control->Handle(), b.Left + 1, b.Top + 1);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return control->NavigatorButtonState[nbBottomRight] == nbsHot; }));
        Paint();
        EXPECT_EQ(At(b.Left, y), Rgb(c.hotEdge)) << c.style << " hot";
        EXPECT_EQ(At(b.Left + 1, y), Rgb(c.hotFace)) << c.style << " hot";

        qvtest::PressMouseButton();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return control->NavigatorButtonState[nbBottomRight] == nbsPressed; }));
        Paint();
        // The picture is already captured, so the button can be let go before the checks, which
        // read the held look from the bitmap.
        qvtest::ReleaseMouseButton();
        EXPECT_EQ(At(b.Left, y), Rgb(c.pressedEdge)) << c.style << " pressed";
        EXPECT_EQ(At(b.Left + 1, y), Rgb(c.pressedFace)) << c.style << " pressed";
        // The next pass needs the button released, or its wait for the normal state would start
        // from a held one.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return control->NavigatorButtonState[nbBottomRight] != nbsPressed; }));
    }
}

TEST_F(FlatStylesTest, ADisabledControlShowsHollowArrowsInExtraFlatAndShadowArrowsInUltraFlat) {
    // Ten tabs on one line are too many for the width, which brings up the navigator buttons.
    for (const wchar_t* caption : {L"Five", L"Six", L"Seven", L"Eight", L"Nine", L"Ten"}) control->Tabs()->Add(caption);
    const struct {
        TqxPCStyleID style;
        TPoint glyph;  // where the right arrow starts inside its button
        TColor inside;
    } cases[] = {{kExtraFlat, TPoint(3, 2), LightButtonFaceColor()}, {kUltraFlat, TPoint(5, 3), clBtnShadow}};
    // Two neighbouring pixels, four lines below the glyph's start, tell a hollow arrow from a
    // filled one. In ExtraFlat they are at 3, 6 and 4, 6 inside the button, and in UltraFlat at 5,
    // 7 and 6, 7.
    for (const auto& c : cases) {
        control->SetStyle(c.style);
        // Undoes the disabling at the end of the pass before, so the solid arrow can be checked
        // first.
        control->SetEnabled(true);
        Paint();
        const TRect b = ButtonBounds(nbBottomRight);
        const TPoint p(b.Left + c.glyph.X, b.Top + c.glyph.Y);
        EXPECT_EQ(At(p.X + 1, p.Y + 4), Rgb(clBtnText)) << c.style << ": a solid arrow while enabled";
        control->SetEnabled(false);
        Paint();
        EXPECT_EQ(At(p.X, p.Y + 4), Rgb(clBtnShadow)) << c.style << ": the outline";
        // For UltraFlat the inside has the outline's colour, so the whole arrow is shadow. For
        // ExtraFlat it is the button's face showing through.
        EXPECT_EQ(At(p.X + 1, p.Y + 4), Rgb(c.inside)) << c.style << ": inside";
    }
}

}  // namespace
