// The clock face on a shown form, on pixels: at 12:00:00 all hands point up,
// at 3:00:30 the hour hand points right, the minute hand up and the second
// hand down, a wide control draws its hour marks on an ellipse, and the time
// kept is the time of day only.
#include "controls/editors/calendarcalc/clock.h"

#include <gtest/gtest.h>

#include "framework/vcl/forms.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);

struct ClockTest : qvtest::ShownFormTest {
    TqxClock* AddClock(Integer W, Integer H) {
        auto* clock = new TqxClock(form);
        clock->SetParent(form);
        clock->SetBounds(10, 10, W, H);
        clock->SetColor(clWhite);
        return clock;
    }
    // Pixels of the colour in [left, right) x [top, bottom).
    static int Count(const qvtest::Pixels& P, const TRect& R, COLORREF AColor) {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x) n += P.At(x, y) == AColor;
        return n;
    }
};

TEST_F(ClockTest, AtNoonAllHandsPointUp) {
    TqxClock* clock = AddClock(101, 101);
    clock->SetTime(EncodeDate(2024, 5, 6) + EncodeTime(12, 0, 0, 0));
    EXPECT_DOUBLE_EQ(clock->Time(), 0.5);
    Show();
    const qvtest::Pixels p = qvtest::CaptureClient(clock->Handle());
    // Centre (50, 50), radii 48.5; the tails reach at most 10 pixels past the centre.
    EXPECT_GT(Count(p, TRect(40, 8, 61, 38), kTeal), 20);
    EXPECT_GT(Count(p, TRect(49, 8, 52, 38), kRed), 20);
    // Inside the ring of hour marks.
    EXPECT_EQ(Count(p, TRect(30, 62, 71, 85), kTeal) + Count(p, TRect(30, 62, 71, 85), kRed), 0);
    EXPECT_EQ(Count(p, TRect(5, 38, 38, 62), kTeal), 0);
    EXPECT_EQ(Count(p, TRect(63, 38, 96, 62), kTeal), 0);
    // The hour mark at twelve: teal dot, aqua on its left, the text colour on its right.
    EXPECT_GT(Count(p, TRect(49, 0, 52, 4), kTeal), 0);
    EXPECT_GT(Count(p, TRect(47, 0, 50, 4), RGB(0, 255, 255)), 0);
}

TEST_F(ClockTest, AtThreeTheHourHandPointsRightOnAnEllipticFace) {
    TqxClock* clock = AddClock(201, 101);
    clock->SetTime(EncodeTime(3, 0, 30, 0));
    Show();
    const qvtest::Pixels p = qvtest::CaptureClient(clock->Handle());
    // Hour hand right to 0.75 of the horizontal radius 98.5, minute hand (almost) up,
    // second hand down; nothing on the left.
    EXPECT_GT(Count(p, TRect(115, 45, 170, 56), kTeal), 20);
    EXPECT_EQ(Count(p, TRect(176, 45, 195, 56), kTeal), 0);
    EXPECT_GT(Count(p, TRect(90, 8, 111, 38), kTeal), 10);
    EXPECT_GT(Count(p, TRect(98, 62, 103, 92), kRed), 20);
    EXPECT_EQ(Count(p, TRect(6, 40, 85, 61), kTeal), 0);
    // Hour marks on the ellipse: at three, twelve and nine o'clock.
    EXPECT_GT(Count(p, TRect(196, 49, 201, 52), kTeal), 0);
    EXPECT_GT(Count(p, TRect(99, 0, 102, 4), kTeal), 0);
    EXPECT_GT(Count(p, TRect(0, 49, 5, 52), kTeal), 0);
}

TEST_F(ClockTest, OnlyAChangedTimeOfDayRepaints) {
    TqxClock* clock = AddClock(60, 60);
    Show();
    clock->SetTime(EncodeTime(9, 15, 0, 0));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !GetUpdateRect(clock->Handle(), nullptr, FALSE); }));
    clock->SetTime(EncodeDate(2001, 1, 1) + EncodeTime(9, 15, 0, 0));
    EXPECT_FALSE(GetUpdateRect(clock->Handle(), nullptr, FALSE));
    clock->SetTime(EncodeTime(9, 16, 0, 0));
    EXPECT_TRUE(GetUpdateRect(clock->Handle(), nullptr, FALSE));
}

}  // namespace
