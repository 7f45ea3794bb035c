// The track bar on a shown form: its range and keys as a table, edit values of
// each kind read as positions, the Shift selection, clicks and drags of the
// thumb by the real mouse, the layout and its pixels (ticks, numbers, the
// pointed thumb, the themed thumb, the frames of track and rectangular thumb by
// look, the reversed thumb, turned numbers), and its registrations.
#include "controls/editors/indicators/track_bar.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/forms.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Fixture with one track bar on a form. SetUp builds the bar but leaves the form hidden, so a test
// can set orientation, marks or look first and then call Show or ShowFocused itself. Pixel tests
// call Shown to repaint and capture, then read Info() for the layout those pixels were drawn from.
struct TrackBarTest : qvtest::ShownFormTest {
    // As a member it is built before SetUp and destroyed after TearDown, so the pump is in place
    // for the whole life of the bar.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        // The form is the bar's owner and frees it, so the fixture keeps a plain pointer and must
        // not delete it.
        bar = new TqxTrackBar(form);
        bar->SetParent(form);
        bar->SetLeft(10);
        bar->SetTop(10);
        bar->SetTabStop(true);
        PlainLook();
    }
    // Drawn by the standard look, without visual styles.
    void PlainLook() {
        // Normal, disabled, focused and hot state each have a look of their own. All four are set,
        // otherwise the drawing would change as soon as the bar gets the focus or the mouse passes
        // over it. The cast gives the braced list one element type, without which the loop does
        // not compile.
        for (TqxContainerStyle* style :
             {(TqxContainerStyle*)bar->Style(), bar->StyleDisabled(), bar->StyleFocused(), bar->StyleHot()}) {
            style->LookAndFeel()->SetKind(lfStandard);
            style->LookAndFeel()->SetNativeStyle(false);
        }
    }
    void ShowFocused() {
        Show();
        bar->SetFocus();
        // Focus may arrive only after messages are handled, so this polls for it. A failing ASSERT
        // leaves only this helper; the calling test goes on with the failure recorded.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == bar->Handle(); }));
    }
    qvtest::Pixels Shown() {
        // Invalidating and then pumping makes the bar paint before the capture, so properties set
        // just before the call are in the picture.
        bar->Invalidate();
        qvtest::PumpPending();
        return qvtest::CaptureClient(bar->Handle());
    }
    // The ThumbRect in here names its last row and column: pixels at Right and Bottom still belong
    // to the thumb. The ThumbRect of the properties is one larger on both sides, with exclusive
    // edges, so the two must not be mixed.
    TqxCustomTrackBarViewInfo* Info() const { return bar->TrackBarViewInfo(); }
    // The columns of row y in the tick colour, left to right.
    std::vector<int> TickColumns(const qvtest::Pixels& APixels, int y) const {
        // Matches the exact colour and knows nothing of ticks, so it fits only rows where nothing
        // else is drawn in clWindowText, such as those just below the thumb.
        std::vector<int> columns;
        for (int x = 0; x < APixels.width; ++x)
            if (APixels.At(x, y) == static_cast<COLORREF>(ColorToRGB(clWindowText))) columns.push_back(x);
        return columns;
    }
    // Where value V's tick lies along the track.
    int TickX(Int64 V) const {
        // V is Int64 so that V - Min cannot overflow: INT_MAX - INT_MIN is 4294967295. The product
        // is cut, not rounded: at 17.3 pixels per value, value 3 gives 51.9 and so 51. Half the
        // thumb's length is added because at Min the thumb's left edge, not its middle, stands at
        // the track's start.
        const TqxCustomTrackBarProperties* p = bar->Properties();
        return static_cast<int>(static_cast<double>(V - p->Min()) * Info()->PixelsPerValue) + Info()->TrackRect.Left +
               Info()->ThumbLength / 2;
    }

    TqxTrackBar* bar = nullptr;
};

TEST_F(TrackBarTest, KeysAndBoundsMoveThePosition) {
    ShowFocused();
    TqxTrackBarProperties* p = bar->Properties();
    struct Step {
        const char* what;
        std::function<void()> apply;
        int min, max, position;
    };
    // The steps build on each other: each starts from the range, page size and position the one
    // before left behind, so rows cannot be reordered or dropped alone. Near the end the bounds
    // push each other. Min 20 lifts Max from 10 to 20, then Max 5 pulls Min down to 5, so Min
    // never ends up above Max, and the position is held inside the range each time.
    const Step steps[] = {
        {"defaults", [] {}, 0, 10, 0},
        {"Right", [] { qvtest::PressKey(VK_RIGHT); }, 0, 10, 1},
        {"Down steps up too", [] { qvtest::PressKey(VK_DOWN); }, 0, 10, 2},
        {"Up steps down", [] { qvtest::PressKey(VK_UP); }, 0, 10, 1},
        {"End", [] { qvtest::PressKey(VK_END); }, 0, 10, 10},
        {"Page Down at Max stays", [] { qvtest::PressKey(VK_NEXT); }, 0, 10, 10},
        {"Page Up by PageSize 3",
         [&] {
             // Set only now, with the position at 10 from the End key, so that Page Up gives 10 -
             // 3 = 7.
             p->SetPageSize(3);
             qvtest::PressKey(VK_PRIOR);
         },
         0, 10, 7},
        {"Home", [] { qvtest::PressKey(VK_HOME); }, 0, 10, 0},
        {"Left at Min stays", [] { qvtest::PressKey(VK_LEFT); }, 0, 10, 0},
        {"Min 20 over Max 10 moves Max", [&] { p->SetMin(20); }, 20, 20, 20},
        {"Max 5 then moves Min", [&] { p->SetMax(5); }, 5, 5, 5},
        {"Max 50 again, position from the edit value", [&] { p->SetMax(50); }, 5, 50, 5},
        {"Position 80 in code is clamped", [&] { bar->SetPosition(80); }, 5, 50, 50},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply();
        // The bounds are checked after the key steps too, so a key that moved Min or Max instead
        // of the position would show.
        EXPECT_EQ(p->Min(), step.min);
        EXPECT_EQ(p->Max(), step.max);
        EXPECT_EQ(bar->Position(), step.position);
    }
}

TEST_F(TrackBarTest, UserChangesAreCommittedAtOnceAndRefusedWhenEditingIs) {
    ShowFocused();
    int changes = 0;
    // A local class cannot use the test's local variables, so the handler counts through a pointer
    // that is set right after.
    struct Counter : TObject {
        int* count;
        void Changed(TObject*) { ++*count; }
    } counter;
    counter.count = &changes;
    bar->Properties()->OnChange = TNotifyEvent(&counter, &Counter::Changed);
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(bar->Position(), 1);
    // The edit value already holds the 1 while the bar still has the focus; nothing has to leave
    // the editor to commit it.
    EXPECT_EQ(bar->EditValue().AsInteger(), 1);
    EXPECT_TRUE(bar->UserModified());
    // Only a lower bound: the test does not fix how many times OnChange runs for one key.
    EXPECT_GE(changes, 1);
    // The key is the same one that moved the bar from 0 to 1 above, so a position still at 1 can
    // only come from the read-only state.
    bar->Properties()->SetReadOnly(true);
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(bar->Position(), 1) << "a read-only track bar drops the key";
}

// Numbers of every kind are rounded; texts are read by the parser that checks them.
TEST_F(TrackBarTest, EditValuesOfEachKindReadAsPositions) {
    // Min is -5 so that the fallback can be told from zero: Null, Empty and text that is no
    // integer read as -5, whereas a plain conversion to 0 would lie inside the range and show up.
    TqxTrackBarProperties* p = bar->Properties();
    p->SetMin(-5);
    p->SetMax(40);
    struct Case {
        const char* what;
        Variant value;
        int position;
    };
    // Halves go to the even neighbour, so 7.5 gives 8 but 6.5 gives 6. Int64 1 << 40 must be
    // clamped as a wide number: its low 32 bits are all zero, so cutting it first would read 0
    // instead of 40. The $ marks hexadecimal, and $1A is 1 * 16 + 10 = 26.
    const Case cases[] = {
        {"Null", Null, -5},
        {"Empty", Variant(), -5},
        {"Integer", Variant(Integer(12)), 12},
        {"Int64 beyond Max", Variant(Int64(1) << 40), 40},
        {"Double 7.0", Variant(7.0), 7},
        {"Double 7.5 to the even neighbour", Variant(7.5), 8},
        {"Double 6.5 to the even neighbour", Variant(6.5), 6},
        {"Double below Min", Variant(-1e12), -5},
        {"Single", Variant(3.25f), 3},
        {"text 12", Variant(L"12"), 12},
        {"text with blanks", Variant(L"  21 "), 21},
        {"text 1 2 is no integer", Variant(L"1 2"), -5},
        {"hexadecimal text", Variant(L"$1A"), 26},
        {"text 4.2", Variant(L"4.2"), -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->SetEditValue(c.value);
        EXPECT_EQ(bar->Position(), c.position);
        // The display text is made from the raw value, not from the bar's position, and must pass
        // through the same rounding and clamping: 7.5 shows as 8.
        EXPECT_EQ(p->GetDisplayText(c.value, true), IntToStr(c.position));
    }
}

TEST_F(TrackBarTest, ShiftSelectsFromTheAnchor) {
    ShowFocused();
    // The position at the moment Shift goes down becomes the anchor, here 4.
    bar->SetPosition(4);
    {
        // Shift held through every key: letting it go ends the selection.
        qvtest::THeldKey shift(VK_SHIFT);
        // Three steps take the position from 4 to 7, and the selection's end goes with it. The
        // Left key afterwards pulls only the end back to 6, while the start stays at the anchor.
        for (int i = 0; i < 3; ++i) qvtest::PressKey(VK_RIGHT);
        EXPECT_EQ(bar->Properties()->SelectionStart(), 4);
        EXPECT_EQ(bar->Properties()->SelectionEnd(), 7);
        qvtest::PressKey(VK_LEFT);
        EXPECT_EQ(bar->Properties()->SelectionStart(), 4);
        EXPECT_EQ(bar->Properties()->SelectionEnd(), 6);
    }
    // Without Shift the selection stays as it is.
    qvtest::PressKey(VK_LEFT);
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_EQ(bar->Properties()->SelectionEnd(), 6);
    // The band is drawn between the two values.
    const qvtest::Pixels pixels = Shown();
    const TRect& band = Info()->SelectionRect;
    ASSERT_TRUE(Info()->SelectionVisible);
    // One pixel in from the corner, so that the band's fill is read and not its edge.
    EXPECT_EQ(pixels.At(band.Left + 1, band.Top + 1), static_cast<COLORREF>(ColorToRGB(clHighlight)));
    EXPECT_EQ(band.Left, TickX(4));
    // The right edge is exclusive, hence the + 1: the band takes in the tick columns of both 4 and
    // 6.
    EXPECT_EQ(band.Right, TickX(6) + 1);
}

TEST_F(TrackBarTest, ClicksBesideTheThumbStepOrJump) {
    ShowFocused();
    bar->SetPosition(5);
    qvtest::PumpPending();
    const TRect thumb = bar->Properties()->ThumbRect;
    // Half the thumb's height is a row where the track takes clicks. Only x changes from case to
    // case.
    const int y = (thumb.Top + thumb.Bottom) / 2;
    struct Case {
        TqxTrackBarThumbStep step;
        int value;  // clicked at this value's tick
        int position;
    };
    // Each case starts from 5. A normal step moves by one towards the click, so value 1 gives 4
    // and value 9 gives 6; a jump goes to the clicked value itself.
    const Case cases[] = {{qxtsNormal, 1, 4}, {qxtsNormal, 9, 6}, {qxtsJump, 2, 2}, {qxtsJump, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The previous case moved the thumb. Without the reset the next click might land on it
        // instead of beside it.
        bar->SetPosition(5);
        bar->Properties()->SetThumbStep(c.step);
        qvtest::PumpPending();
        // The tick of a value lies under the thumb's middle when the thumb is there.
        qvtest::ClickAt(bar->Handle(), TickX(c.value) + 1, y);
        EXPECT_EQ(bar->Position(), c.position);
    }
}

TEST_F(TrackBarTest, CtrlClickOnTheThumbClearsTheSelectionAndDrags) {
    ShowFocused();
    int clicks = 0;
    struct Counter : TObject {
        int* count;
        void Clicked(TObject*) { ++*count; }
    } counter;
    counter.count = &clicks;
    bar->OnClick = TNotifyEvent(&counter, &Counter::Clicked);
    bar->SetPosition(2);
    // A selection of 1 to 3 that is not empty, so the zeros expected after the press show that it
    // was cleared.
    bar->Properties()->SetSelectionStart(1);
    bar->Properties()->SetSelectionEnd(3);
    qvtest::PumpPending();
    const TRect thumb = bar->Properties()->ThumbRect;
    const int y = (thumb.Top + thumb.Bottom) / 2;
    qvtest::MoveMouseTo(bar->Handle(), (thumb.Left + thumb.Right) / 2, y);
    // Ctrl goes with the press, and the button stays down: the dragging below depends on it until
    // ReleaseMouseButton.
    qvtest::PressMouseButton({VK_CONTROL});
    EXPECT_EQ(bar->Properties()->SelectionStart(), 0);
    EXPECT_EQ(bar->Properties()->SelectionEnd(), 0);
    EXPECT_TRUE(Info()->MouseFlags & qxtbmfDragging);
    // The thumb closes in on the pointer over successive moves.
    for (int i = 0; i < 30 && bar->Position() < 8; ++i) qvtest::MoveMouseTo(bar->Handle(), TickX(8), y);
    EXPECT_EQ(bar->Position(), 8);
    qvtest::ReleaseMouseButton();
    EXPECT_FALSE(Info()->MouseFlags & qxtbmfDragging);
    // Were the capture kept, later mouse messages would still go to the bar wherever the pointer
    // is.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(clicks, 0) << "releasing the mouse raises no Click";
    // The thumb now stands at 8, so this point lies on it: a full press and release that moves
    // nothing, and still no Click.
    qvtest::ClickAt(bar->Handle(), TickX(8) + 1, y);
    EXPECT_EQ(clicks, 0);
}

// --- Layout and pixels ------------------------------------------------------------------

TEST_F(TrackBarTest, TheDefaultBarShowsElevenTicksAndAThumbPointingDown) {
    Show();
    // The rows and columns probed below go with the default size. Another size stops the test
    // here, before a string of puzzling pixel failures.
    ASSERT_EQ(bar->Width(), 196);
    ASSERT_EQ(bar->Height(), 76);
    const qvtest::Pixels pixels = Shown();
    const TRect T = Info()->ThumbRect;
    // Every tick covers the three rows below the thumb; those at Min and Max one more.
    std::vector<int> expected;
    for (int v = 0; v <= 10; ++v) expected.push_back(TickX(v));
    // T.Bottom is the thumb's last row. Row + 4 is the last one that all eleven ticks reach, + 5
    // is reached only by the two ends, and + 6 by none.
    EXPECT_EQ(TickColumns(pixels, T.Bottom + 4), expected);
    EXPECT_EQ(TickColumns(pixels, T.Bottom + 5), (std::vector<int>{TickX(0), TickX(10)}));
    EXPECT_TRUE(TickColumns(pixels, T.Bottom + 6).empty());
    // The thumb narrows to its point at the bottom.
    const COLORREF background = pixels.At(2, 2);
    // The column of the tip, counted from the thumb's left edge.
    const int c = Info()->ThumbLength / 2;
    EXPECT_EQ(pixels.At(T.Left + 2, T.Top + 3), static_cast<COLORREF>(ColorToRGB(clBtnFace)));
    EXPECT_NE(pixels.At(T.Left + c, T.Bottom), background);
    EXPECT_EQ(pixels.At(T.Left, T.Bottom), background);
    EXPECT_EQ(pixels.At(T.Right, T.Bottom), background);
    // The layout the mouse reads, in control coordinates.
    EXPECT_EQ(bar->Properties()->ThumbRect, TRect(T.Left, T.Top, T.Right + 1, T.Bottom + 1));
    EXPECT_EQ(bar->Properties()->TrackRect, Info()->TrackRect);
}

TEST_F(TrackBarTest, TicksFollowFrequencyAndRange) {
    Show();
    TqxTrackBarProperties* p = bar->Properties();
    struct Case {
        const char* what;
        int min, max, frequency;
        std::vector<int> marked;
    };
    // Inner ticks stand on multiples of Frequency, not at steps counted from Min: for 3..12 by 5
    // they are 5 and 10, not 8. Min and Max are marked in any case, even with Frequency 0.
    const Case cases[] = {
        {"Frequency 5 over 3..12 marks multiples of 5", 3, 12, 5, {3, 5, 10, 12}},
        {"Frequency 0 marks only the ends", 0, 10, 0, {0, 10}},
        {"negative values", -4, 4, 2, {-4, -2, 0, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Either setter may push the other bound, but the second call puts it right. After a range
        // of 20..30, for example, Max 4 would pull Min to 4, and Min -4 then completes -4..4. A
        // new row therefore need not fit the one before it.
        p->SetMax(c.max);
        p->SetMin(c.min);
        p->SetFrequency(c.frequency);
        const qvtest::Pixels pixels = Shown();
        std::vector<int> expected;
        // Worked out after the capture, because TickX reads the scale of the current range.
        for (int v : c.marked) expected.push_back(TickX(v));
        EXPECT_EQ(TickColumns(pixels, Info()->ThumbRect.Bottom + 4), expected);
    }
}

TEST_F(TrackBarTest, ValueNumbersStandAtTheEndsAndThePosition) {
    Show();
    bar->Properties()->SetTickType(tbttValueNumber);
    // A value between the ends, so that the position's number stands apart from those of Min and
    // Max: numbers at 0, 4 and 10.
    bar->SetPosition(4);
    const qvtest::Pixels pixels = Shown();
    const TRect T = Info()->ThumbRect;
    const COLORREF ink = ColorToRGB(clWindowText), background = pixels.At(1, 1);
    // A number's glyphs lie in a box under its value; the other values keep their lines.
    auto inkNear = [&](int x) {
        // The box is 9 columns by 14 rows. Every pixel unlike the background counts, not just the
        // text colour, since smoothed glyphs have edges in mixed colours.
        int count = 0;
        for (int dy = 2; dy < 16; ++dy)
            for (int dx = -4; dx <= 4; ++dx)
                if (pixels.At(x + dx, T.Bottom + dy) != background) ++count;
        return count;
    };
    for (int v : {0, 4, 10}) {
        SCOPED_TRACE(v);
        // A tick line has 3 pixels, or 4 at the ends, so more than 12 can only be glyphs.
        EXPECT_GT(inkNear(TickX(v)), 12) << "a number, not a line";
    }
    for (int v : {1, 7}) {
        SCOPED_TRACE(v);
        for (int dy = 2; dy <= 4; ++dy) EXPECT_EQ(pixels.At(TickX(v), T.Bottom + dy), ink);
        EXPECT_NE(pixels.At(TickX(v), T.Bottom + 5), ink);
    }
}

TEST_F(TrackBarTest, LayoutEdgeCases) {
    Show();
    TqxTrackBarProperties* p = bar->Properties();
    // Painted once so that the thumb rectangle compared below has been laid out.
    Shown();
    const TRect withTicks = p->ThumbRect;
    p->SetShowTicks(false);
    const qvtest::Pixels bare = Shown();
    EXPECT_EQ(p->ThumbRect, withTicks) << "the tick room stays reserved";
    EXPECT_TRUE(TickColumns(bare, Info()->ThumbRect.Bottom + 4).empty());
    p->SetShowTicks(true);

    // Max = Min: the range counts as 1 and the thumb sits at the track's start.
    p->SetMin(6);
    p->SetMax(6);
    Shown();
    EXPECT_EQ(Info()->ThumbRect.Left, Info()->TrackRect.Left);
    // The scale is the thumb's travel divided by the range. With a range of 0 counted as 1 there
    // is no division by zero, and the whole travel belongs to one value.
    EXPECT_DOUBLE_EQ(Info()->PixelsPerValue, Info()->TrackRect.Width() - Info()->ThumbLength);

    // A band from Min to 4 for -5..4; none when start lies after end.
    p->SetMin(0);
    p->SetMax(10);
    p->SetSelectionStart(-5);
    p->SetSelectionEnd(4);
    Shown();
    EXPECT_TRUE(Info()->SelectionVisible);
    // The start at -5 lies below Min 0, so the band is cut off at the tick of 0.
    EXPECT_EQ(Info()->SelectionRect.Left, TickX(0));
    p->SetSelectionStart(8);
    p->SetSelectionEnd(2);
    Shown();
    EXPECT_FALSE(Info()->SelectionVisible);

    // The whole Integer range paints at once, one mark per pixel at most, the ends longer.
    p->SetMin(INT_MIN);
    // That makes 4294967296 values on a track of fewer than 200 pixels, so the work of painting
    // has to follow the pixels and not the values.
    p->SetMax(INT_MAX);
    const qvtest::Pixels whole = Shown();
    const int below = Info()->ThumbRect.Bottom;
    EXPECT_EQ(TickColumns(whole, below + 5), (std::vector<int>{TickX(INT_MIN), TickX(INT_MAX)}));
    const std::vector<int> marks = TickColumns(whole, below + 4);
    EXPECT_EQ(marks.front(), TickX(INT_MIN));
    EXPECT_EQ(marks.back(), TickX(INT_MAX));
    // As many marks as there are columns between the two ends, so no column is left out.
    EXPECT_EQ(static_cast<int>(marks.size()), TickX(INT_MAX) - TickX(INT_MIN) + 1);
    // Keys at the ends do not overflow.
    bar->SetPosition(INT_MAX);
    bar->SetFocus();
    qvtest::PressKey(VK_RIGHT);
    // One step or one page beyond INT_MAX would wrap round to a negative number, so the sum must
    // be limited before it is stored. Home and Left test the same at INT_MIN.
    qvtest::PressKey(VK_NEXT);
    EXPECT_EQ(bar->Position(), INT_MAX);
    qvtest::PressKey(VK_HOME);
    qvtest::PressKey(VK_LEFT);
    EXPECT_EQ(bar->Position(), INT_MIN);
}

TEST_F(TrackBarTest, AVerticalBarMarksToTheRightAndACustomThumbIsAskedFor) {
    TqxTrackBarProperties* p = bar->Properties();
    p->SetOrientation(tboVertical);
    // The default size of 196 by 76 turned on its side, so the track is as long as in the
    // horizontal tests.
    bar->SetWidth(76);
    bar->SetHeight(196);
    Show();
    const qvtest::Pixels pixels = Shown();
    const TRect T = Info()->ThumbRect;
    // Rows of the tick colour in column x, top to bottom.
    auto tickRows = [&](int x) {
        std::vector<int> rows;
        for (int y = 0; y < pixels.height; ++y)
            if (pixels.At(x, y) == static_cast<COLORREF>(ColorToRGB(clWindowText))) rows.push_back(y);
        return rows;
    };
    std::vector<int> expected;
    // TickX turned by a quarter: Top takes the place of Left. Min is 0 here, so v needs no
    // subtraction.
    for (int v = 0; v <= 10; ++v)
        expected.push_back(static_cast<int>(v * Info()->PixelsPerValue) + Info()->TrackRect.Top +
                           Info()->ThumbLength / 2);
    EXPECT_EQ(tickRows(T.Right + 4), expected);
    EXPECT_EQ(tickRows(T.Right + 5), (std::vector<int>{expected.front(), expected.back()}));
    EXPECT_TRUE(tickRows(T.Left - 3).empty()) << "no marks on the left";

    // A custom thumb takes its size from OnGetThumbRect and is painted by OnDrawThumb.
    struct Handlers : TObject {
        TRect drawn;
        // 24 is the size across the bar and 9 the size along it. The odd 9 is there to show the
        // rounding down to 8.
        void GetThumbRect(TObject*, TRect& R) { R = TRect(0, 0, 24, 9); }
        void DrawThumb(TObject*, TqxCanvas* ACanvas, const TRect& R) {
            drawn = R;
            FillRectSolid(ACanvas, R, clRed);
        }
    } handlers;
    p->OnGetThumbRect = TqxGetThumbRectEvent(&handlers, &Handlers::GetThumbRect);
    p->OnDrawThumb = TqxDrawThumbEvent(&handlers, &Handlers::DrawThumb);
    p->SetThumbType(qxttCustom);
    const qvtest::Pixels custom = Shown();
    EXPECT_EQ(Info()->ThumbRect.Width(), 24) << "across a vertical bar";
    EXPECT_EQ(Info()->ThumbRect.Height(), 8) << "along, made even";
    EXPECT_EQ(handlers.drawn, Info()->ThumbRect);
    EXPECT_EQ(custom.At(Info()->ThumbRect.Left + 2, Info()->ThumbRect.Top + 2),
              static_cast<COLORREF>(ColorToRGB(clRed)));
    // The handlers object ends with this test, but the bar lives on until the fixture is torn
    // down. A thumb painted or measured in between would call into a dead object.
    p->OnGetThumbRect = {};
    p->OnDrawThumb = {};
}

TEST_F(TrackBarTest, TrackAndRectangularThumbAreFramedByTheLook) {
    struct Case {
        TqxLookAndFeelKind kind;
        TColor trackTopLeft, trackBottomRight, trackInner;
        TColor thumbTopLeft, thumbBottomRight;
    };
    TqxTrackBarProperties* p = bar->Properties();
    // The ultra-flat look frames track and thumb in a single colour, and its track is filled with
    // the bar's own TrackColor, so that cell is read from the properties.
    const Case cases[] = {
        {lfFlat, clBtnShadow, clBtnHighlight, clBtnFace, clWindow, clBtnShadow},
        {lfStandard, clBtnShadow, clBtnHighlight, cl3DDkShadow, clWindow, clWindowFrame},
        {lfUltraFlat, clWindowFrame, clWindowFrame, p->TrackColor(), clWindowFrame, clWindowFrame},
    };
    p->SetTickMarks(qxtmBoth);  // a rectangular thumb
    Show();
    // Puts the thumb in the middle of the track, away from the ends where the track's frame is
    // read.
    bar->SetPosition(5);
    auto rgb = [](TColor AColor) { return static_cast<COLORREF>(ColorToRGB(AColor)); };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // Native style stays off from SetUp, so the kind alone decides how the frames are drawn.
        for (TqxContainerStyle* style :
             {(TqxContainerStyle*)bar->Style(), bar->StyleDisabled(), bar->StyleFocused(), bar->StyleHot()})
            style->LookAndFeel()->SetKind(c.kind);
        const qvtest::Pixels pixels = Shown();
        // The track's frame, with the thumb standing in its middle.
        const TRect track = Info()->TrackRect;
        const Integer midY = (track.Top + track.Bottom) / 2;
        EXPECT_EQ(pixels.At(track.Left, midY), rgb(c.trackTopLeft));
        EXPECT_EQ(pixels.At(track.Left + 3, track.Top), rgb(c.trackTopLeft));
        // The right line of the frame is read at Right - 1 but the lower one at Bottom: across the
        // track the rectangle's last row counts as part of it.
        EXPECT_EQ(pixels.At(track.Right - 1, midY), rgb(c.trackBottomRight));
        EXPECT_EQ(pixels.At(track.Left + 3, track.Bottom), rgb(c.trackBottomRight));
        EXPECT_EQ(pixels.At(track.Left + 1, midY), rgb(c.trackInner));
        // The thumb: a frame of two colours around its face.
        const TRect T = Info()->ThumbRect;
        const Integer thumbMidY = (T.Top + T.Bottom) / 2;
        EXPECT_EQ(pixels.At(T.Left, thumbMidY), rgb(c.thumbTopLeft));
        // Two pixels in from the corner, where the two frame colours meet.
        EXPECT_EQ(pixels.At(T.Left + 2, T.Top), rgb(c.thumbTopLeft));
        EXPECT_EQ(pixels.At(T.Right, thumbMidY), rgb(c.thumbBottomRight));
        EXPECT_EQ(pixels.At(T.Left + 2, T.Bottom), rgb(c.thumbBottomRight));
    }
}

TEST_F(TrackBarTest, MarksAboveTurnTheThumbUpAndNumbersCanStandTurned) {
    TqxTrackBarProperties* p = bar->Properties();
    p->SetTickMarks(qxtmTopLeft);
    Show();
    bar->SetPosition(5);
    const qvtest::Pixels pixels = Shown();
    const TRect T = Info()->ThumbRect;
    const COLORREF background = pixels.At(2, 2);
    const Integer c = Info()->ThumbLength / 2;
    // Pointing up: the tip at the top, the top corners empty, the bottom corners drawn.
    EXPECT_NE(pixels.At(T.Left + c, T.Top), background);
    EXPECT_EQ(pixels.At(T.Left, T.Top), background);
    EXPECT_EQ(pixels.At(T.Right, T.Top), background);
    EXPECT_NE(pixels.At(T.Left, T.Bottom), background);
    EXPECT_NE(pixels.At(T.Right, T.Bottom), background);
    // Ticks above the thumb, none below.
    const COLORREF tick = static_cast<COLORREF>(ColorToRGB(clWindowText));
    // The middle one of the three tick rows, now counted upwards from the thumb.
    EXPECT_EQ(pixels.At(TickX(0), T.Top - 3), tick);
    EXPECT_NE(pixels.At(TickX(0), T.Bottom + 4), tick);

    // Numbers turned upright: the text of Max stands taller than wide beside its place.
    p->SetTickMarks(qxtmBottomRight);
    // Four digits make the text long enough to tell its direction. The position stays at 5 of
    // 1000, so the thumb and the number of Min keep to the left, outside the searched right half.
    p->SetMax(1000);
    p->SetFrequency(0);
    p->SetTickType(tbttNumbers);
    p->SetTextOrientation(tbtoVertical);
    const qvtest::Pixels turned = Shown();
    const TRect thumb = Info()->ThumbRect;
    // Starts inside out, so the first matching pixel sets all four sides. If none is found Left
    // stays above Right, and the ASSERT stops the test before the height and width are computed
    // from these extremes.
    TRect text(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    // Inside the border, which may share the text's colour.
    for (int y = thumb.Bottom + 2; y < turned.height - 3; ++y)
        for (int x = turned.width / 2; x < turned.width - 3; ++x)
            if (turned.At(x, y) == tick) {
                text.Left = std::min(text.Left, x);
                text.Top = std::min(text.Top, y);
                text.Right = std::max(text.Right, x + 1);
                text.Bottom = std::max(text.Bottom, y + 1);
            }
    ASSERT_LT(text.Left, text.Right) << "the number 1000 is drawn";
    EXPECT_GT(text.Height(), 2 * text.Width());
    // Glyphs have uneven side space, so the middle may be off by up to 3 pixels.
    EXPECT_NEAR((text.Left + text.Right) / 2, TickX(1000), 3);
}

TEST_F(TrackBarTest, TheThemedThumbIsCentredInTheHitRectangle) {
    // Without a visual style there is no themed thumb to measure, so the test fails at once with
    // the reason.
    ASSERT_TRUE(ThemeClassUsable(totTrackBar)) << "the test prefixes run with a visual style";
    for (TqxContainerStyle* style :
         {(TqxContainerStyle*)bar->Style(), bar->StyleDisabled(), bar->StyleFocused(), bar->StyleHot()})
        style->LookAndFeel()->SetNativeStyle(true);
    Show();
    Shown();
    ASSERT_TRUE(Info()->NativeStyle);
    TSize size;
    ASSERT_TRUE(SUCCEEDED(
        qd::GetThemePartSizeByRef(CachedThemeHandle(totTrackBar), nullptr, 4, 1, Info()->ThumbRect, TS_TRUE, size)));
    // The laid rectangle is the room the layout gives the thumb; the hit rectangle, which the
    // mouse reads, takes the size the theme reports.
    const TRect laid = Info()->ThumbRect, hit = bar->Properties()->ThumbRect;
    EXPECT_EQ(hit.Width(), size.cx);
    EXPECT_EQ(hit.Height(), size.cy);
    // Half the spare room goes to each side, cut to whole pixels: 21 laid and 16 themed gives an
    // offset of 2.
    EXPECT_EQ(hit.Left, laid.Left + (laid.Width() - size.cx) / 2);
    EXPECT_EQ(hit.Top, laid.Top + (laid.Height() - size.cy) / 2);
}

TEST(TrackBarRegistrationTest, TheKindAndItsFilterHelperAreRegistered) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxTrackBarProperties::StaticClass());
    // A class that is not found has no valid index, so the description must not be read then.
    ASSERT_GE(index, 0);
    EXPECT_EQ(registry->Descriptions(index), L"TrackBar|Represents a TrackBar");
    EXPECT_EQ(FilterEditsController()->GetClass(TqxTrackBarProperties::StaticClass()),
              TqxFilterTrackBarHelper::StaticClass());
    // The filter editor is a spin editor over the same range, paged by PageSize.
    TqxTrackBarProperties source(nullptr);
    source.SetMin(-3);
    source.SetMax(30);
    source.SetPageSize(6);
    auto target = std::make_unique<TqxSpinEditProperties>(nullptr);
    const auto* helper = ClassOps<TqxCustomFilterEditHelper>(TqxFilterTrackBarHelper::StaticClass());
    ASSERT_NE(helper, nullptr);
    // Copies the range and page size from the track bar's properties into those of the spin
    // editor: -3 and 30 become its limits, PageSize 6 its large increment.
    helper->InitializeFilterProperties(target.get(), &source, false);
    auto* spin = dynamic_cast<TqxCustomSpinEditProperties*>(target.get());
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->MinValue(), -3);
    EXPECT_EQ(spin->MaxValue(), 30);
    EXPECT_EQ(spin->LargeIncrement(), 6);
    EXPECT_EQ(target->Buttons()->Count(), 2);
}

}  // namespace
