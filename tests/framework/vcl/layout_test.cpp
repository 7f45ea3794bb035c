// Alignment, anchors and constraints on real windows being resized.
#include "tests/framework/vcl/window_fixture.h"

using qvtest::PumpUntil;

namespace {
TRect ClientOf(TWinControl* c) { return c->ClientRect(); }
}  // namespace

// The controls are made in a different order from the one they are laid out in: the top and bottom
// strips take the full width, left and right share the height between them, and the client control
// gets what remains, though top2 comes last.
TEST_F(WindowTest, AlignedChildrenShareTheClientAreaAfterResizes) {
    TForm* form = NewForm(300, 200);
    auto* top = new TTestBox(form);
    top->SetHeight(20);
    top->SetAlign(alTop);
    top->SetParent(form);
    auto* bottom = new TTestBox(form);
    bottom->SetHeight(15);
    bottom->SetAlign(alBottom);
    bottom->SetParent(form);
    auto* left = new TTestBox(form);
    left->SetWidth(50);
    left->SetAlign(alLeft);
    left->SetParent(form);
    auto* right = new TTestBox(form);
    right->SetWidth(30);
    right->SetAlign(alRight);
    right->SetParent(form);
    auto* client = new TTestBox(form);
    client->SetAlign(alClient);
    client->SetParent(form);
    // A second top control placed below the first stays below it.
    auto* top2 = new TTestBox(form);
    // Top 100 puts it after the first strip, which is at 0. Its height of 10 is kept and its width
    // is stretched, so the middle band starts at 20 + 10 = 30.
    top2->SetBounds(0, 100, 10, 10);
    top2->SetAlign(alTop);
    top2->SetParent(form);
    form->Show();

    // SetBounds takes the outer size of the form, so the expected places are worked out from the
    // client area read back after each resize. The sizes grow and then shrink, to try both
    // directions.
    for (TSize size : {TSize(300, 200), TSize(420, 330), TSize(250, 160)}) {
        form->SetBounds(40, 40, size.cx, size.cy);
        const TRect c = ClientOf(form);
        SCOPED_TRACE(size.cx);
        EXPECT_EQ(Bounds(0, 0, c.Right, 20), top->BoundsRect());
        EXPECT_EQ(Bounds(0, 20, c.Right, 10), top2->BoundsRect());
        EXPECT_EQ(Bounds(0, c.Bottom - 15, c.Right, 15), bottom->BoundsRect());
        EXPECT_EQ(Rect(0, 30, 50, c.Bottom - 15), left->BoundsRect());
        EXPECT_EQ(Rect(c.Right - 30, 30, c.Right, c.Bottom - 15), right->BoundsRect());
        EXPECT_EQ(Rect(50, 30, c.Right - 30, c.Bottom - 15), client->BoundsRect());
        // The windows are where the controls say.
        RECT r;
        GetWindowRect(client->Handle(), &r);
        // Two points, so both corners of the rectangle go from screen to form coordinates, which
        // are those BoundsRect uses.
        MapWindowPoints(HWND_DESKTOP, form->Handle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(client->BoundsRect(), TRect(r.left, r.top, r.right, r.bottom));
    }

    // Hiding an aligned control gives its room to the others.
    top->Hide();
    EXPECT_EQ(0, top2->Top());
}

TEST_F(WindowTest, AnchorsKeepDistancesToTheEdges) {
    TForm* form = NewForm(300, 200);
    form->Show();
    const TRect c0 = ClientOf(form);
    struct Case {
        TAnchors anchors;
        TRect expected;  // after the client grows by 100 x 50
    };
    // Each box starts at (10, 10) with a size of 40 x 30. Anchored right and bottom it moves by
    // the whole growth, to 110 and 60; anchored on all four sides it stretches to 140 x 80. With
    // neither top nor bottom it moves by half the growth in height: 10 + 50 / 2 = 35.
    const Case cases[] = {
        {TAnchors{akLeft, akTop}, Bounds(10, 10, 40, 30)},
        {TAnchors{akRight, akBottom}, Bounds(110, 60, 40, 30)},
        {TAnchors{akLeft, akTop, akRight, akBottom}, Bounds(10, 10, 140, 80)},
        {TAnchors{akLeft, akRight}, Bounds(10, 35, 140, 30)},
    };
    std::vector<TTestBox*> boxes;
    for (const Case& k : cases) {
        auto* box = new TTestBox(form);
        box->SetBounds(10, 10, 40, 30);
        box->SetParent(form);
        box->SetAnchors(k.anchors);
        boxes.push_back(box);
    }
    form->SetBounds(form->Left(), form->Top(), form->Width() + 100, form->Height() + 50);
    // The expected places rest on the client area growing as much as the form does, so nothing
    // further is compared if it did not.
    ASSERT_EQ(c0.Right + 100, ClientOf(form).Right);
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].expected, boxes[i]->BoundsRect());
    }
    // Back to the first size: back to the first places.
    form->SetBounds(form->Left(), form->Top(), form->Width() - 100, form->Height() - 50);
    // The way back must lose nothing to rounding: the box without a vertical anchor goes from 35
    // to 10 again.
    for (TTestBox* box : boxes) EXPECT_EQ(Bounds(10, 10, 40, 30), box->BoundsRect());
}

TEST_F(WindowTest, ConstraintsLimitSizeAndCustomAlignAsksTheParent) {
    TForm* form = NewForm(300, 200);
    auto* box = new TTestBox(form);
    box->Constraints()->SetMaxWidth(100);
    box->Constraints()->SetMinHeight(25);
    box->SetParent(form);
    // Both limits are broken in one call: 250 is cut to the maximum of 100, and 5 is raised to the
    // minimum of 25.
    box->SetBounds(0, 0, 250, 5);
    EXPECT_EQ(100, box->Width());
    EXPECT_EQ(25, box->Height());

    struct TPlacer : TObject {
        // The place and size are passed by reference and the answer is written into them; r is the
        // area to place the control in. This one asks for a 12 x 7 box at its right edge, 3 down.
        void Place(TWinControl*, TControl*, Integer& l, Integer& t, Integer& w, Integer& h, TRect& r) {
            l = r.Right - 12;
            t = 3;
            w = 12;
            h = 7;
        }
    } placer;
    form->OnAlignPosition = TAlignPositionEvent(&placer, &TPlacer::Place);
    auto* custom = new TTestBox(form);
    custom->SetAlign(alCustom);
    custom->SetParent(form);
    form->Show();
    EXPECT_EQ(Bounds(ClientOf(form).Right - 12, 3, 12, 7), custom->BoundsRect());
    // The placer is a local of this test and the form outlives it, so the handler is taken off
    // before the placer goes.
    form->OnAlignPosition = nullptr;
}
