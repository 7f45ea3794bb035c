// The popup window: fitting around its children with the frame, the frame
// styles, placement beside the owner with flipping and clamping inside the work
// area (screen edges, and a second work area given to the placement routine,
// since the test display has one monitor), and closing on deactivation.
#include "controls/foundation/popup_window.h"

#include <gtest/gtest.h>

#include "framework/vcl/buttons.h"
#include "framework/vcl/screen.h"
#include "tests/controls/foundation/control_fixture.h"

namespace {

struct PlaceCase {
    const char* name;
    TRect owner;
    Integer width, height;
    TqxPopupDirection direction;
    TqxPopupAlignHorz horz;
    TqxPopupAlignVert vert;
    TPoint expected;
};

// One work area 0, 0, 800, 600.
TRect Single(const TPoint&) { return TRect(0, 0, 800, 600); }

TEST(PopupPlacement, BesideTheOwnerFlippedAndKeptInsideTheWorkArea) {
    const PlaceCase cases[] = {
        {"below, left aligned", {100, 100, 200, 120}, 150, 80, podVertical, phaLeft, pvaBottom, {100, 120}},
        {"right aligned", {100, 100, 200, 120}, 150, 80, podVertical, phaRight, pvaBottom, {50, 120}},
        {"centred", {100, 100, 200, 120}, 150, 80, podVertical, phaCenter, pvaBottom, {75, 120}},
        {"above", {100, 100, 200, 120}, 150, 80, podVertical, phaLeft, pvaTop, {100, 20}},
        // Near the bottom with more room above: opens above.
        {"flips up", {100, 550, 200, 570}, 150, 80, podVertical, phaLeft, pvaBottom, {100, 470}},
        // Equal room (290 above, 290 below) and no fit: stays below, overlapping.
        {"equal room stays", {100, 290, 200, 310}, 150, 400, podVertical, phaLeft, pvaBottom, {100, 310}},
        {"above without room flips down", {100, 30, 200, 50}, 150, 80, podVertical, phaLeft, pvaTop, {100, 50}},
        // Wider than the room right of the owner's left edge: pushed left.
        {"pushed left", {700, 100, 760, 120}, 300, 80, podVertical, phaLeft, pvaBottom, {500, 120}},
        // Wider than the work area: left edge on the work area's left edge.
        {"wider than area", {700, 100, 760, 120}, 900, 80, podVertical, phaLeft, pvaBottom, {0, 120}},
        {"right of owner", {100, 100, 200, 120}, 150, 80, podHorizontal, phaRight, pvaTop, {200, 100}},
        {"flips left", {700, 100, 760, 120}, 150, 80, podHorizontal, phaRight, pvaTop, {550, 100}},
        {"bottom aligned kept inside", {100, 10, 200, 30}, 150, 80, podHorizontal, phaRight, pvaBottom, {200, 0}},
        {"left without room flips right", {20, 100, 60, 120}, 150, 80, podHorizontal, phaLeft, pvaTop, {60, 100}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CalculatePopupPosition(c.owner, c.width, c.height, c.direction, c.horz, c.vert, &Single), c.expected);
    }
}

TEST(PopupPlacement, TheWorkAreaIsTheOneOfTheReferencePointNotOfTheCursor) {
    // Two monitors side by side; the second one's work area leaves 40 pixels at its top.
    const auto twoAreas = [](const TPoint& P) { return P.X < 800 ? TRect(0, 0, 800, 600) : TRect(800, 40, 1824, 768); };
    TPoint seen;
    const auto recording = [&](const TPoint& P) {
        seen = P;
        return twoAreas(P);
    };
    // Below an owner on the second monitor near its bottom: flips up inside it.
    EXPECT_EQ(CalculatePopupPosition(TRect(900, 700, 1000, 720), 200, 100, podVertical, phaLeft, pvaBottom, recording),
              TPoint(900, 600));
    EXPECT_EQ(seen, TPoint(900, 720));
    // Right-aligned to an owner whose right edge is on the second monitor: the
    // reference point is that edge, so the second work area keeps it inside.
    EXPECT_EQ(CalculatePopupPosition(TRect(780, 20, 830, 40), 100, 50, podHorizontal, phaRight, pvaTop, twoAreas),
              TPoint(830, 40));
    // The same on the first monitor is not moved down.
    EXPECT_EQ(CalculatePopupPosition(TRect(680, 20, 730, 40), 60, 50, podHorizontal, phaRight, pvaTop, twoAreas),
              TPoint(730, 20));
}

TEST(PopupPlacement, TheMonitorWorkAreaComesFromTheNearestMonitor) {
    TRect area;
    GetMonitorWorkArea(TPoint(5, 5), area);
    EXPECT_EQ(area, Screen->MonitorFromPoint(TPoint(5, 5))->WorkareaRect());
    // Far outside every monitor: the nearest one still answers.
    TRect distant;
    GetMonitorWorkArea(TPoint(-100000, -100000), distant);
    EXPECT_FALSE(distant.IsEmpty());
}

class PopupWindowTest : public ControlFormTest {
protected:
    void SetUp() override {
        ControlFormTest::SetUp();
        popup = new TqxPopupWindow(nullptr);
    }
    void TearDown() override {
        delete popup;
        ControlFormTest::TearDown();
    }
    TqxPopupWindow* popup = nullptr;
};

TEST_F(PopupWindowTest, FitsAroundItsChildrenWithTheFrameAndBorderSpace) {
    EXPECT_EQ(popup->FormStyle(), fsStayOnTop);
    EXPECT_EQ(popup->TForm::BorderStyle(), bsNone);
    auto* child = new TButton(popup);
    child->SetParent(popup);
    child->SetBounds(0, 0, 100, 50);
    popup->SetBorderStyle(pwbs3D);
    popup->SetBorderSpace(2);
    popup->FitToChildren();
    EXPECT_EQ(popup->Width(), 108);
    EXPECT_EQ(popup->Height(), 58);
    EXPECT_EQ(child->Left(), 4);
    EXPECT_EQ(child->Top(), 4);
    // A new border style moves the children back first.
    popup->SetBorderStyle(pwbsSingle);
    EXPECT_EQ(child->Left(), 0);
    popup->FitToChildren();
    EXPECT_EQ(child->Left(), 3);
    EXPECT_EQ(popup->Width(), 106);

    popup->SetAdjustable(false);
    popup->SetBounds(0, 0, 30, 30);
    popup->FitToChildren();
    EXPECT_EQ(popup->Width(), 30);
    EXPECT_EQ(child->Left(), 3);
}

TEST_F(PopupWindowTest, WithoutChildrenTheSizeStays) {
    popup->SetBounds(0, 0, 77, 33);
    popup->SetBorderStyle(pwbs3D);
    popup->FitToChildren();
    EXPECT_EQ(popup->Width(), 77);
    EXPECT_EQ(popup->Height(), 33);
}

TEST_F(PopupWindowTest, PopsUpBesideItsOwnerAtTheScreenEdgesAndClosesWhenDeactivated) {
    auto* owner = new TButton(form);
    owner->SetParent(form);
    owner->SetBounds(10, 10, 80, 24);
    Show();
    auto* child = new TButton(popup);
    child->SetParent(popup);
    child->SetBounds(0, 0, 120, 60);
    popup->SetBorderStyle(pwbsSingle);
    popup->SetOwnerParent(owner);
    popup->SetOwnerBounds(TRect(0, 0, owner->Width(), owner->Height()));
    popup->Popup();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(popup->Handle()) != FALSE; }));
    const TPoint below = owner->ClientToScreen(TPoint(0, owner->Height()));
    EXPECT_EQ(popup->Left(), below.X);
    EXPECT_EQ(popup->Top(), below.Y);
    EXPECT_NE(GetWindowLongW(popup->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    // At the bottom-right corner of the work area: above the owner, pushed left.
    popup->ClosePopup();
    const TRect work = Screen->MonitorFromPoint(TPoint(0, 0))->WorkareaRect();
    form->SetBounds(work.Right - 60, work.Bottom - 60, 60, 60);
    popup->Popup();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(popup->Handle()) != FALSE; }));
    EXPECT_EQ(popup->Left() + popup->Width(), work.Right);
    EXPECT_EQ(popup->Top() + popup->Height(), owner->ClientToScreen(TPoint(0, 0)).Y);

    // Activating another window closes it.
    SetForegroundWindow(form->Handle());
    SetActiveWindow(form->Handle());
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !popup->Visible(); }));
}

struct FrameCase {
    const char* name;
    TqxPopupWindowBorderStyle style;
    // Colours of the outer ring (left and top, right and bottom), then of the
    // inner ring where the frame is two pixels wide.
    TColor outerLight, outerDark, innerLight, innerDark;
};

TEST_F(PopupWindowTest, DrawsItsFrameRoundItsChildrenOnItsOwnSurface) {
    Show();
    auto* child = new TButton(popup);
    child->SetParent(popup);
    child->SetBounds(0, 0, 120, 60);
    popup->SetFrameColor(clRed);
    popup->SetOwnerParent(form);
    popup->SetOwnerBounds(TRect(10, 10, 50, 30));
    const FrameCase cases[] = {
        {"single", pwbsSingle, clRed, clRed, clNone, clNone},
        {"flat", pwbsFlat, clBtnHighlight, clBtnShadow, clNone, clNone},
        {"3D", pwbs3D, cl3DLight, cl3DDkShadow, clBtnHighlight, clBtnShadow},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        popup->ClosePopup();
        popup->SetBorderStyle(c.style);
        popup->Popup();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(popup->Handle()) != FALSE; }));
        popup->Update();
        const qvtest::Pixels pixels = qvtest::CaptureClient(popup->Handle());
        const int w = popup->Width(), h = popup->Height();
        // The window has no frame of its own: its surface is all client.
        ASSERT_EQ(pixels.width, w);
        ASSERT_EQ(pixels.height, h);
        const COLORREF light = ColorToRGB(c.outerLight), dark = ColorToRGB(c.outerDark);
        EXPECT_EQ(pixels.At(0, h / 2), light);
        EXPECT_EQ(pixels.At(w / 2, 0), light);
        EXPECT_EQ(pixels.At(w - 1, h / 2), dark);
        EXPECT_EQ(pixels.At(w / 2, h - 1), dark);
        if (c.innerLight != clNone) {
            EXPECT_EQ(pixels.At(1, h / 2), ColorToRGB(c.innerLight));
            EXPECT_EQ(pixels.At(w - 2, h / 2), ColorToRGB(c.innerDark));
        } else {
            // One pixel wide: the child begins right inside it.
            EXPECT_NE(pixels.At(1, h / 2), light);
        }
    }
}

}  // namespace
