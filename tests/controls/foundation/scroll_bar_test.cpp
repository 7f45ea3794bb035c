// The owner-drawn scroll bar: layout, range checks, stepping and auto-repeat
// under a held button, thumb dragging with its snap-back zone, driven with real
// mouse input on a shown form.
#include "controls/foundation/scroll_bar.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/controls/foundation/control_fixture.h"

namespace {

// A held arrow repeats first after 400 ms; a timer may fire early by the clock's
// grain (about 16 ms), so the first repeat comes no sooner than this.
constexpr ULONGLONG kFirstRepeatNotBeforeMs = 380;

struct TScrollLog : public TObject {
    struct Entry {
        TScrollCode code;
        Integer pos;
        ULONGLONG tick;
    };
    std::vector<Entry> scrolls;
    int changes = 0;
    void Scroll(TObject*, TScrollCode ACode, Integer& APos) { scrolls.push_back({ACode, APos, GetTickCount64()}); }
    void Change(TObject*) { ++changes; }
    int Count(TScrollCode ACode) const {
        int n = 0;
        for (const auto& e : scrolls) n += e.code == ACode;
        return n;
    }
};

class ScrollBarTest : public ControlFormTest {
protected:
    void SetUp() override {
        ControlFormTest::SetUp();
        arrow = GetSystemMetrics(SM_CXVSCROLL);
        bar = new TqxScrollBar(form);
        bar->SetParent(form);
        bar->SetKind(sbVertical);
        bar->SetBounds(20, 10, GetSystemMetrics(SM_CXVSCROLL), 200 + 2 * arrow);
        bar->OnScroll = TScrollEvent(&log, &TScrollLog::Scroll);
        bar->OnChange = TNotifyEvent(&log, &TScrollLog::Change);
    }
    HWND Wnd() { return bar->Handle(); }
    int MidX() { return bar->Width() / 2; }

    TScrollLog log;
    TqxScrollBar* bar = nullptr;
    Integer arrow = 0;
};

TEST_F(ScrollBarTest, ThumbLengthAndPlaceFollowPageAndPosition) {
    bar->SetScrollParams(0, 100, 0, 50);
    EXPECT_EQ(bar->ThumbRect().Height(), MulDiv(50, 200, 101));  // 99
    EXPECT_EQ(bar->ThumbRect().Top, arrow);
    EXPECT_EQ(bar->PageBeforeRect().Height(), 0);
    bar->SetPosition(51);
    EXPECT_EQ(bar->ThumbRect().Bottom, arrow + 200);  // the far end
    EXPECT_EQ(bar->PageAfterRect().Height(), 0);
    EXPECT_EQ(bar->PositionFromThumb(), 51);

    // A bar shorter than two arrows: arrows of half its length, no thumb.
    bar->SetHeight(arrow);
    EXPECT_EQ(bar->FirstArrowRect().Height(), arrow / 2);
    EXPECT_EQ(bar->SecondArrowRect().Height(), arrow / 2);
    EXPECT_TRUE(bar->ThumbRect().IsEmpty());
    EXPECT_EQ(bar->HitTest(TPoint(1, arrow / 2 + 1)), sbpLineDown);

    // Kind exchanges width and height.
    bar->SetBounds(0, 0, 17, 150);
    bar->SetKind(sbHorizontal);
    EXPECT_EQ(bar->Width(), 150);
    EXPECT_EQ(bar->Height(), 17);
}

TEST_F(ScrollBarTest, RangeChecksRefuseBeforeChangingAndPositionsAreHeldToTheRange) {
    bar->SetScrollParams(0, 100, 20, 10);
    try {
        bar->SetMax(5);
        FAIL() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(String(e.Message()), L"Scrollbar property out of range");
    }
    EXPECT_THROW(bar->SetMin(101), EInvalidOperation);
    EXPECT_EQ(bar->Max(), 100);
    EXPECT_EQ(bar->Min(), 0);
    EXPECT_EQ(bar->PageSize(), 10);
    EXPECT_EQ(bar->Position(), 20);

    bar->SetPosition(500);
    EXPECT_EQ(bar->Position(), 100);
    bar->SetPosition(-3);
    EXPECT_EQ(bar->Position(), 0);
    bar->SetEnabled(false);
    EXPECT_TRUE(bar->ThumbRect().IsEmpty());
    bar->SetPosition(7);  // a new position enables the bar
    EXPECT_TRUE(bar->Enabled());
    EXPECT_EQ(log.changes, 4);
}

TEST_F(ScrollBarTest, ArrowAndPageClicksStepOnceAndEndTheScroll) {
    bar->SetScrollParams(0, 100, 50, 10);
    bar->SetSmallChange(2);
    bar->SetLargeChange(10);
    log.changes = 0;
    Show();
    qvtest::ClickAt(Wnd(), MidX(), arrow / 2);
    EXPECT_EQ(bar->Position(), 48);
    qvtest::ClickAt(Wnd(), MidX(), bar->Height() - arrow / 2);
    EXPECT_EQ(bar->Position(), 50);
    qvtest::ClickAt(Wnd(), MidX(), bar->PageAfterRect().Top + 2);
    EXPECT_EQ(bar->Position(), 60);
    qvtest::ClickAt(Wnd(), MidX(), bar->PageBeforeRect().Top + 2);
    EXPECT_EQ(bar->Position(), 50);
    EXPECT_EQ(log.Count(scEndScroll), 4);
    EXPECT_EQ(log.changes, 4);
    EXPECT_EQ(bar->PressedPart(), sbpNone);
    EXPECT_FALSE(bar->HeldPress()->Repeating());
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsAfter400ThenEvery60AndPausesOffTheArrow) {
    bar->SetScrollParams(0, 1000, 0, 10);
    Show();
    qvtest::MoveMouseTo(Wnd(), MidX(), bar->Height() - arrow / 2);
    const ULONGLONG pressed = GetTickCount64();
    qvtest::PressMouseButton();
    ASSERT_EQ(log.Count(scLineDown), 1);  // once at once
    EXPECT_EQ(bar->HeldPress()->Interval(), 400u);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return log.Count(scLineDown) >= 4; }));
    const auto downs = [&] {
        std::vector<ULONGLONG> t;
        for (const auto& e : log.scrolls)
            if (e.code == scLineDown) t.push_back(e.tick);
        return t;
    }();
    // Timers never fire early by more than the clock's grain.
    EXPECT_GE(downs[1] - pressed, kFirstRepeatNotBeforeMs);
    // The later steps come faster: the timer's period, which a loaded machine
    // stretches on the clock but not on the timer.
    EXPECT_EQ(bar->HeldPress()->Interval(), 60u);

    qvtest::MoveMouseTo(Wnd(), MidX(), bar->Height() / 2);  // off the arrow: pause
    EXPECT_FALSE(bar->HeldPress()->Repeating());
    const int paused = log.Count(scLineDown);
    qvtest::MoveMouseTo(Wnd(), MidX(), bar->Height() - arrow / 2);  // back: resume
    EXPECT_TRUE(bar->HeldPress()->Repeating());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return log.Count(scLineDown) > paused; }));
    qvtest::ReleaseMouseButton();
    EXPECT_FALSE(bar->HeldPress()->Repeating());
    EXPECT_EQ(bar->Position(), log.Count(scLineDown));
}

// Disabled or hidden while an arrow is held, the bar ends the press: its end
// reported once, the arrow drawn up and nothing repeating after.
TEST_F(ScrollBarTest, DisabledOrHiddenWhileHeldTheBarEndsThePress) {
    bar->SetScrollParams(0, 1000, 0, 10);
    Show();
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        bar->SetEnabled(true);
        bar->SetVisible(true);
        qvtest::PumpPending();
        log.scrolls.clear();
        qvtest::MoveMouseTo(Wnd(), MidX(), bar->Height() - arrow / 2);
        qvtest::PressMouseButton();
        ASSERT_TRUE(bar->HeldPress()->Active());
        if (hide)
            bar->SetVisible(false);
        else
            bar->SetEnabled(false);
        EXPECT_FALSE(bar->HeldPress()->Active());
        EXPECT_EQ(bar->PressedPart(), sbpNone);
        EXPECT_EQ(log.Count(scEndScroll), 1);
        const int steps = log.Count(scLineDown);
        EXPECT_FALSE(qvtest::PumpUntil([&] { return log.Count(scLineDown) != steps; }, kFirstRepeatNotBeforeMs * 2))
            << "stepped on";
        qvtest::ReleaseMouseButton();
        qvtest::PumpPending();
    }
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksWithoutChangeAndSnapsBackFarToTheSide) {
    bar->SetScrollParams(0, 100, 0, 50);
    Show();
    const Integer thumbMid = bar->ThumbRect().Top + bar->ThumbRect().Height() / 2;
    qvtest::MoveMouseTo(Wnd(), MidX(), thumbMid);
    qvtest::PressMouseButton();
    EXPECT_EQ(bar->PressedPart(), sbpThumbnail);
    qvtest::MoveMouseTo(Wnd(), MidX(), thumbMid + 50);
    EXPECT_EQ(bar->ThumbRect().Top, arrow + 50);
    const Integer tracked = bar->Position();
    EXPECT_EQ(tracked, MulDiv(51, 50, 200 - 99));
    EXPECT_GT(log.Count(scTrack), 0);
    EXPECT_EQ(log.changes, 0);  // tracking changes no OnChange

    // More than 136 pixels to the side: back to where the drag began.
    qvtest::MoveMouseTo(Wnd(), MidX() + bar->Width() + 140, thumbMid + 50);
    EXPECT_EQ(bar->Position(), 0);
    // Back inside the zone: the thumb follows again.
    qvtest::MoveMouseTo(Wnd(), MidX(), thumbMid + 50);
    EXPECT_EQ(bar->Position(), tracked);
    const int changesBefore = log.changes;
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(log.scrolls.back().code, scEndScroll);
    EXPECT_EQ(log.Count(scPosition), 1);
    EXPECT_EQ(bar->Position(), tracked);
    EXPECT_EQ(bar->PressedPart(), sbpNone);
    EXPECT_GE(log.changes, changesBefore);
}

TEST_F(ScrollBarTest, UnlimitedTrackingKeepsFollowingFarFromTheBar) {
    bar->SetScrollParams(0, 100, 0, 50);
    bar->SetUnlimitedTracking(true);
    Show();
    const Integer thumbMid = bar->ThumbRect().Top + bar->ThumbRect().Height() / 2;
    qvtest::MoveMouseTo(Wnd(), MidX(), thumbMid);
    qvtest::PressMouseButton();
    qvtest::MoveMouseTo(Wnd(), MidX() + 200, thumbMid + 300);
    EXPECT_EQ(bar->Position(), 51);  // held at the far end, not snapped back
    qvtest::ReleaseMouseButton();
    EXPECT_EQ(bar->Position(), 51);
}

TEST_F(ScrollBarTest, PaintsEveryPartThroughThePainter) {
    bar->LookAndFeel()->SetKind(lfStandard);
    bar->SetScrollParams(0, 100, 0, 50);
    Show();
    bar->Repaint();
    const qvtest::Pixels pixels = qvtest::CaptureClient(Wnd());
    // The page area after the thumb shows the checker of light colours.
    const Integer y = bar->PageAfterRect().Top + 4;
    const COLORREF a = pixels.At(4, y), b = pixels.At(5, y);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == ColorToRGB(clBtnHighlight) && b == ColorToRGB(clBtnFace)) ||
                (b == ColorToRGB(clBtnHighlight) && a == ColorToRGB(clBtnFace)));
}

}  // namespace
