// The Buttons and FlatButtons styles: the faces and frames of main, pressed,
// Selected, highlighted, hot and keyboard-focus tabs and the etched separators
// on pixels, the gap to the page, a press selecting on release and keys moving
// the keyboard focus; and which style the factory gives for an id.
#include "controls/pagecontrol/styles/buttons_painter.h"

#include <gtest/gtest.h>

#include "controls/pagecontrol/painters_factory.h"
#include "controls/pagecontrol/styles/tabs_painter.h"
#include "controls/pagecontrol/tab_control.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"

namespace {

// Checks two button-like tab styles by comparing single pixels of a real tab control's own drawing
// with system colours. SetUp builds a three-tab control on a shown form, each test picks a style
// and puts tabs into states, and Paint captures the result in shot. Centre and LookOf turn tab
// rectangles into mouse points and frame colours. The bitmap is a snapshot, so after a change of
// state Paint has to run again before At can see it. Where mouse input should change a state, the
// test pumps messages until the control reports it.
class ButtonStylesTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override {
        ShownFormTest::SetUp();
        control = new TqxCustomTabControl(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 360, 200);
        // Native drawing must be off, because the expected pixels are plain system colours that a
        // visual style would replace.
        control->LookAndFeel()->SetNativeStyle(false);
        // The hot tab test waits for IsHotTrack, which depends on hot tracking being on.
        control->SetHotTrack(true);
        for (const wchar_t* caption : {L"One", L"Two", L"Three"}) control->Tabs()->Add(caption);
        Show();
    }
    TqxTab* Tab(Integer AIndex) { return control->Tabs()->GetTab(AIndex); }
    // The control as it paints itself, into a bitmap.
    void Paint() {
        // The fill gives the bitmap the control's size, as it starts at 1 by 1. Fuchsia is none of
        // the expected colours, so a pixel the control leaves unpainted fails its check.
        qvtest::Fill(shot.bitmap, control->Width(), control->Height(), clFuchsia);
        // Printing into the bitmap's own canvas keeps the pixels independent of whatever covers
        // the window on screen.
        SendMessageW(control->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.bitmap.Canvas()->Handle()),
                     PRF_CLIENT);
    }
    TColor At(Integer X, Integer Y) { return shot.At(X, Y); }
    static TColor Rgb(TColor AColor) { return qvtest::Rgb(AColor); }
    TPoint Centre(Integer AIndex) {
        const TRect r = Tab(AIndex)->GetVisibleRect();
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Outer and inner left frame pixels and the face's first pixel of a tab.
    struct Look {
        TColor outer, inner, face;
    };
    // Samples one row, AFaceInset pixels below the tab's top, and takes the face the same distance
    // in from the left. With an inset of 2 the three columns are Left, Left + 1 and Left + 2. With
    // an inset of 1, for a one-pixel frame, inner and face are the same pixel.
    Look LookOf(Integer AIndex, Integer AFaceInset) {
        const TRect r = Tab(AIndex)->GetFullRect();
        const Integer y = r.Top + AFaceInset;
        return {At(r.Left, y), At(r.Left + 1, y), At(r.Left + AFaceInset, y)};
    }

    TqxCustomTabControl* control = nullptr;
    qvtest::BitmapFixture shot{1, 1, clFuchsia};
};

TEST_F(ButtonStylesTest, TheFactoryGivesTheButtonStylesByIdAndNeverByLookAndFeel) {
    const struct {
        TqxPCStyleID id;
        TClass painter;
        const wchar_t* name;
    } cases[] = {{2, TqxPCButtonsPainter::StaticClass(), L"Buttons"},
                 {3, TqxPCFlatButtonsPainter::StaticClass(), L"FlatButtons"}};
    // ClassType is compared for identity, so a descendant of the expected painter would not pass.
    for (const auto& c : cases) {
        control->SetStyle(c.id);
        EXPECT_EQ(control->Painter()->ClassType(), c.painter) << c.name;
        EXPECT_EQ(control->Painter()->ClassOps()->GetStyleName(), c.name);
        EXPECT_TRUE(control->Painter()->ClassOps()->AllowMultiSelection());
        EXPECT_TRUE(control->Painter()->ClassOps()->IsTabFocusIndependent());
    }
    // Style 0 leaves the choice to the look and feel, and even the classic kind yields the Tabs
    // painter, not a button style.
    control->LookAndFeel()->SetKind(lfStandard);
    control->SetStyle(0);
    EXPECT_EQ(control->Painter()->ClassType(), TqxPCTabsPainter::StaticClass()) << "classic look: the Tabs style";
}

TEST_F(ButtonStylesTest, ButtonsSinkTheMainSelectedAndFocusTabsWithTheirFaces) {
    control->SetStyle(2);
    control->SetTabIndex(0);
    Tab(1)->SetSelected(true);
    Tab(2)->SetHighlighted(true);
    Paint();
    const Look main = LookOf(0, 2);
    EXPECT_EQ(main.outer, Rgb(cl3DDkShadow));
    EXPECT_EQ(main.inner, Rgb(clBtnShadow));
    EXPECT_EQ(main.face, Rgb(clBtnHighlight)) << "the main tab's face";
    const Look selected = LookOf(1, 2);
    EXPECT_EQ(selected.outer, Rgb(cl3DDkShadow)) << "a Selected tab is sunken";
    EXPECT_EQ(selected.face, Rgb(clBtnFace));
    const Look highlighted = LookOf(2, 2);
    EXPECT_EQ(highlighted.outer, Rgb(clBtnHighlight)) << "raised";
    EXPECT_EQ(highlighted.inner, Rgb(cl3DLight));
    EXPECT_EQ(highlighted.face, Rgb(clHighlight));

    // Selected also sinks a tab, so it is cleared first. Otherwise tab 1 could not show that it
    // rises again.
    Tab(1)->SetSelected(false);
    control->SetFocus();
    // Two presses take the keyboard focus from tab 0 over tab 1 to tab 2, which is still
    // highlighted, so one tab shows both states.
    qvtest::PressKey(VK_RIGHT);
    qvtest::PressKey(VK_RIGHT);
    ASSERT_TRUE(Tab(2)->IsFocused());
    Paint();
    EXPECT_EQ(LookOf(1, 2).outer, Rgb(clBtnHighlight)) << "no longer Selected: raised";
    EXPECT_EQ(LookOf(2, 2).outer, Rgb(cl3DDkShadow)) << "the keyboard-focus tab is sunken";
    EXPECT_EQ(LookOf(2, 2).face, Rgb(clHighlight)) << "and keeps its highlighted face";

    TPoint margins;
    control->Painter()->GetTextNormalMargins(1, margins);
    EXPECT_EQ(margins, TPoint(3, 3)) << "without images";
}

TEST_F(ButtonStylesTest, ThePageStandsTwoPixelsOffTheButtonRowsUnlessTabsAreHidden) {
    for (TqxPCStyleID id : {2, 3}) {
        control->SetStyle(id);
        TRect frame;
        control->Painter()->GetPageFrameRect(frame);
        EXPECT_EQ(frame.Top, control->TopLeftTabsRect.Bottom + 2) << id;
        control->SetHideTabs(true);
        control->Painter()->GetPageFrameRect(frame);
        EXPECT_EQ(frame.Top, 0) << id;
        // Shows the tabs again, since the next style's first check measures the gap below a
        // visible row.
        control->SetHideTabs(false);
    }
}

TEST_F(ButtonStylesTest, FlatButtonsRiseWhenHotOrFocusedAndSinkWhenMain) {
    control->SetStyle(3);
    control->SetTabIndex(0);
    Paint();
    // The two dark lines stand in the opposite order to the Buttons style: here the shadow is
    // outside and the darker colour inside.
    EXPECT_EQ(LookOf(0, 2).outer, Rgb(clBtnShadow)) << "the main tab is sunken two pixels";
    EXPECT_EQ(LookOf(0, 2).inner, Rgb(cl3DDkShadow));
    EXPECT_EQ(LookOf(0, 2).face, Rgb(clBtnHighlight));
    EXPECT_EQ(LookOf(1, 1).outer, Rgb(clBtnFace)) << "an ordinary tab has no frame";

    const TPoint hot = Centre(2);
    qvtest::MoveMouseTo(control->Handle(), hot.X, hot.Y);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Tab(2)->IsHotTrack(); }));
    Paint();
    const TRect r = Tab(2)->GetFullRect();
    EXPECT_EQ(At(r.Left, r.Top + 5), Rgb(clBtnHighlight)) << "a hot tab rises by one pixel";
    // Right is exclusive, so the last column of the tab is Right - 1.
    EXPECT_EQ(At(r.Right - 1, r.Top + 5), Rgb(clBtnShadow));
    EXPECT_EQ(At(r.Left + 1, r.Top + 5), Rgb(clBtnFace));

    control->SetFocus();
    // Right and then left brings the keyboard focus back to tab 0, which makes it the main and the
    // focused tab at once.
    qvtest::PressKey(VK_RIGHT);
    qvtest::PressKey(VK_LEFT);
    ASSERT_TRUE(Tab(0)->IsFocused());
    Paint();
    EXPECT_EQ(LookOf(0, 1).outer, Rgb(clBtnHighlight)) << "the focused main tab is drawn raised";
    EXPECT_EQ(LookOf(0, 1).face, Rgb(clBtnHighlight));
}

TEST_F(ButtonStylesTest, FlatButtonsSeparateTabsOnlyWithinARow) {
    control->SetStyle(3);
    // With no main tab, all four tabs are ordinary and no sunken frame gets in the way of the
    // separator checks.
    control->SetTabIndex(-1);
    control->Tabs()->Add(L"Four");
    control->SetMultiLine(true);
    // Three tabs of 150 need 450 pixels and the control has 360, so four tabs cannot share one
    // row.
    control->SetTabWidth(150);
    Paint();
    ASSERT_GT(control->RowCount, 1);
    int within = 0;
    int across = 0;
    const Integer count = control->Tabs()->VisibleTabsCount();
    for (Integer i = 0; i < count; ++i) {
        const TRect r = Tab(i)->GetFullRect();
        const Integer y = (r.Top + r.Bottom) / 2;
        // The bound is tested first, so the tab after the last one is never asked for.
        const bool sameRow = i + 1 < count && Tab(i + 1)->Line == Tab(i)->Line;
        (sameRow ? within : across)++;
        if (sameRow) {
            // The separator is a shadow and a highlight column, 4 and 5 pixels past the tab's
            // right edge. For a tab ending at 150 they are columns 154 and 155, with 153 still
            // background.
            EXPECT_EQ(At(r.Right + 3, y), Rgb(control->Color())) << i;
            EXPECT_EQ(At(r.Right + 4, y), Rgb(clBtnShadow)) << i;
            EXPECT_EQ(At(r.Right + 5, y), Rgb(clBtnHighlight)) << i;
            EXPECT_EQ(At(r.Right + 4, r.Top), Rgb(control->Color())) << "the line keeps off the row's edge";
        } else {
            // The scan covers the ten columns where a separator would show, cut off at the
            // control's width so that it stays inside the bitmap.
            for (Integer x = r.Right; x < std::min<Integer>(r.Right + 10, control->Width()); ++x)
                EXPECT_EQ(At(x, y), Rgb(control->Color())) << "no separator after tab " << i << " at " << x;
        }
    }
    EXPECT_GT(within, 0);
    EXPECT_GT(across, 1) << "a row's last tab and the last tab";
}

TEST_F(ButtonStylesTest, APressSelectsOnReleaseOverTheSameTabAndEnterSelectsTheFocusTab) {
    control->SetStyle(2);
    control->SetTabIndex(0);
    const TPoint second = Centre(1);
    qvtest::MoveMouseTo(control->Handle(), second.X, second.Y);
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Tab(1)->IsPressed(); }));
    EXPECT_EQ(control->TabIndex(), 0) << "nothing selected while held";
    Paint();
    EXPECT_EQ(LookOf(1, 2).outer, Rgb(cl3DDkShadow)) << "the pressed tab is drawn sunken";
    qvtest::ReleaseMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return control->TabIndex() == 1; }));

    const TPoint third = Centre(2);
    qvtest::MoveMouseTo(control->Handle(), third.X, third.Y);
    qvtest::PressMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Tab(2)->IsPressed(); }));
    const TPoint first = Centre(0);
    // The button is still held here, so the release lands on tab 0 while tab 2 is the pressed one.
    qvtest::MoveMouseTo(control->Handle(), first.X, first.Y);
    qvtest::ReleaseMouseButton();
    // No change is expected, so there is no state to wait for. Handling the pending messages gives
    // a wrong selection the chance to appear.
    qvtest::PumpPending();
    EXPECT_EQ(control->TabIndex(), 1) << "released over another tab: no selection";
    EXPECT_FALSE(Tab(2)->IsPressed());

    control->SetFocus();
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(control->TabIndex(), 1) << "an arrow moves only the keyboard focus";
    EXPECT_TRUE(Tab(2)->IsFocused());
    qvtest::PressKey(VK_RETURN);
    EXPECT_EQ(control->TabIndex(), 2);
}

}  // namespace
