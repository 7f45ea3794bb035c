// MDI frames and children: opening, tiling, closing with deferred free.
#include "tests/framework/vcl/window_fixture.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "framework/vcl/screen.h"

using qvtest::PumpUntil;

namespace {

// A form made by the application as an MDI frame of the given size, shown.
TForm* ShowMDIFrame(int width, int height) {
    auto* frame = static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TForm>()));
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(20, 20, width, height);
    frame->Show();
    return frame;
}

class TChildForm : public TForm {
    QV_CLASS(TChildForm, TForm)
public:
    explicit TChildForm(TComponent* AOwner) : TForm(AOwner) {
        SetFormStyle(fsMDIChild);
        OnClose = TCloseEvent(this, &TChildForm::FormClose);
    }
    ~TChildForm() override {
        if (freed) *freed = true;
    }
    void FormClose(TObject*, TCloseAction& Action) { Action = caFree; }
    bool* freed = nullptr;
};

class TPlacedChild : public TForm {
    QV_CLASS(TPlacedChild, TForm)
public:
    explicit TPlacedChild(TComponent* AOwner) : TForm(AOwner) {
        SetBounds(7, 9, 200, 150);
        SetFormStyle(fsMDIChild);
    }
};

// A child that can be maximised, filled with red, freed when closed.
class TRedChild : public TChildForm {
    QV_CLASS(TRedChild, TChildForm)
public:
    explicit TRedChild(TComponent* AOwner) : TChildForm(AOwner) {
        SetColor(clRed);
        SetBounds(10, 10, 200, 120);
    }
};

// A child of a fixed frame without a maximise box, filled with lime.
class TFixedChild : public TChildForm {
    QV_CLASS(TFixedChild, TChildForm)
public:
    explicit TFixedChild(TComponent* AOwner) : TChildForm(AOwner) {
        SetBorderStyle(bsSingle);
        SetBorderIcons({biSystemMenu, biMinimize});
        SetColor(clLime);
        SetBounds(240, 150, 180, 100);
    }
};

}  // namespace

QV_DEFINE_CLASS(TChildForm) {}
QV_DEFINE_CLASS(TPlacedChild) {}
QV_DEFINE_CLASS(TRedChild) {}
QV_DEFINE_CLASS(TFixedChild) {}

TEST_F(WindowTest, MDIChildrenOpenTileAndFreeThemselvesOnClose) {
    // The application's main form is the frame the children live in.
    TForm* frame = ShowMDIFrame(500, 400);
    ASSERT_EQ(frame, Application->MainForm());
    ASSERT_NE(nullptr, frame->ClientHandle());

    bool freed[3] = {false, false, false};
    std::vector<TChildForm*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = CreateForm<TChildForm>(Application);
        child->freed = &freed[i];
        child->SetCaption(L"Child " + std::to_wstring(i));
        children.push_back(child);
    }
    ASSERT_EQ(3, frame->MDIChildCount());
    for (TChildForm* child : children) {
        EXPECT_TRUE(child->Showing());
        EXPECT_EQ(frame->ClientHandle(), GetParent(child->Handle()));
    }
    EXPECT_EQ(children.back(), frame->ActiveMDIChild());

    // Tiled horizontally, the children stack and together fill the client.
    frame->Tile();
    RECT client;
    GetClientRect(frame->ClientHandle(), &client);
    int covered = 0;
    for (TChildForm* child : children) {
        EXPECT_EQ(client.right, child->Width());
        covered += child->Height();
    }
    EXPECT_EQ(client.bottom, covered);
    frame->Cascade();
    EXPECT_LT(children[0]->Left(), children[2]->Left());

    // Closing frees the child once the close has been handled, not during it.
    children[1]->Close();
    EXPECT_FALSE(freed[1]);
    ASSERT_TRUE(PumpUntil([&] { return freed[1]; }));
    EXPECT_EQ(2, frame->MDIChildCount());
    for (TChildForm* child : {children[0], children[2]}) {
        child->Close();
    }
    ASSERT_TRUE(PumpUntil([&] { return freed[0] && freed[2]; }));
    EXPECT_EQ(0, frame->MDIChildCount());

    // An MDI child needs a frame.
    delete frame;
    EXPECT_EQ(nullptr, Application->MainForm());
    EXPECT_THROW(CreateForm<TChildForm>(nullptr), EInvalidOperation);
}

TEST_F(WindowTest, MDIChildrenWithoutAPlaceAreStaggeredAndTileVertically) {
    TForm* frame = ShowMDIFrame(600, 450);
    std::unique_ptr<TForm> ownedFrame(frame);
    ASSERT_NE(nullptr, frame->ClientHandle());

    // Children given no place step down and right from one another, keeping their size.
    std::vector<TChildForm*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = CreateForm<TChildForm>(Application);
        child->SetCaption(L"Child " + std::to_wstring(i));
        children.push_back(child);
    }
    for (TChildForm* child : children) {
        RECT r;
        GetWindowRect(child->Handle(), &r);
        MapWindowPoints(HWND_DESKTOP, frame->ClientHandle(), reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, child->Left());
        EXPECT_EQ(r.top, child->Top());
        EXPECT_EQ(320, child->Width());
        EXPECT_EQ(240, child->Height());
    }
    const int stepX = children[1]->Left() - children[0]->Left();
    const int stepY = children[1]->Top() - children[0]->Top();
    EXPECT_GT(stepX, 0);
    EXPECT_EQ(stepX, stepY);
    EXPECT_EQ(children[1]->Left() + stepX, children[2]->Left());
    EXPECT_EQ(children[1]->Top() + stepY, children[2]->Top());

    // A child placed by the program stays where it was put; one with a default
    // position and size takes both from the client window.
    auto* placed = CreateForm<TPlacedChild>(Application);
    EXPECT_EQ(TRect(7, 9, 207, 159), placed->BoundsRect());
    RECT r;
    GetWindowRect(placed->Handle(), &r);
    MapWindowPoints(HWND_DESKTOP, frame->ClientHandle(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(7, r.left);
    EXPECT_EQ(9, r.top);
    delete placed;

    // Tiled vertically, the children stand side by side and together fill the client.
    EXPECT_EQ(tbHorizontal, frame->TileMode());
    frame->SetTileMode(tbVertical);
    frame->Tile();
    RECT client;
    GetClientRect(frame->ClientHandle(), &client);
    std::vector<TChildForm*> byLeft = children;
    std::sort(byLeft.begin(), byLeft.end(), [](TChildForm* a, TChildForm* b) { return a->Left() < b->Left(); });
    int right = 0;
    for (TChildForm* child : byLeft) {
        EXPECT_EQ(0, child->Top());
        EXPECT_EQ(client.bottom, child->Height());
        EXPECT_EQ(right, child->Left());
        right = child->Left() + child->Width();
    }
    EXPECT_EQ(client.right, right);

    for (TChildForm* child : children) delete child;
}

TEST_F(WindowTest, MDIClientFitsItsScrollBarsAsSoonAsItIsResized) {
    const auto scrollBars = [](HWND window) { return GetWindowLongW(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    TForm* frame = ShowMDIFrame(500, 400);
    std::unique_ptr<TForm> ownedFrame(frame);
    ASSERT_NE(nullptr, frame->ClientHandle());
    // The client, kept from painting while its frame first showed, is back.
    EXPECT_TRUE(IsWindowVisible(frame->ClientHandle()));

    // A child reaching past the client's edges keeps both bars.
    std::unique_ptr<TForm> child(CreateForm<TPlacedChild>(Application));
    child->SetBounds(300, 250, 400, 300);
    qvtest::PumpPending();
    EXPECT_EQ(WS_HSCROLL | WS_VSCROLL, scrollBars(frame->ClientHandle()));

    // Grown around the child, the client drops them at once, not when its
    // queue next runs: the frame's next repaint must not draw them.
    frame->SetBounds(0, 0, 1100, 900);
    EXPECT_EQ(0, scrollBars(frame->ClientHandle()));
}

TEST_F(WindowTest, MDIClientBarsComeAndGoWithTheFrameAndTheChildren) {
    const auto scrollBars = [](HWND window) { return GetWindowLongW(window, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    TForm* frame = ShowMDIFrame(500, 400);
    std::unique_ptr<TForm> ownedFrame(frame);
    const HWND client = frame->ClientHandle();
    ASSERT_NE(nullptr, client);
    std::unique_ptr<TForm> child(CreateForm<TPlacedChild>(Application));

    // Each way the child comes to reach past an edge or back inside, at once:
    // the frame resized, the child moved without a change of size, resized,
    // hidden, maximised and restored.
    struct Step {
        const char* what;
        TRect frameBounds;
        TRect childBounds;
        LONG bars;
    } steps[] = {
        {"a child inside a small frame", TRect(0, 0, 500, 400), TRect(7, 9, 207, 159), 0},
        {"the child moved past the right edge", TRect(0, 0, 500, 400), TRect(400, 9, 600, 159), WS_HSCROLL},
        {"the child moved past the bottom only", TRect(0, 0, 500, 400), TRect(7, 300, 207, 450), WS_VSCROLL},
        {"the child moved back inside", TRect(0, 0, 500, 400), TRect(7, 9, 207, 159), 0},
        {"the child grown past both edges", TRect(0, 0, 500, 400), TRect(7, 9, 807, 659), WS_HSCROLL | WS_VSCROLL},
        {"the frame grown around the child", TRect(0, 0, 1100, 900), TRect(7, 9, 807, 659), 0},
        {"the frame made small again", TRect(0, 0, 500, 400), TRect(7, 9, 807, 659), WS_HSCROLL | WS_VSCROLL},
        {"the frame grown again", TRect(0, 0, 1100, 900), TRect(7, 9, 807, 659), 0},
        {"the frame made small once more", TRect(0, 0, 500, 400), TRect(7, 9, 807, 659), WS_HSCROLL | WS_VSCROLL},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        frame->SetBounds(step.frameBounds.Left, step.frameBounds.Top, step.frameBounds.Width(),
                         step.frameBounds.Height());
        child->SetBounds(step.childBounds.Left, step.childBounds.Top, step.childBounds.Width(),
                         step.childBounds.Height());
        EXPECT_EQ(step.bars, scrollBars(client));
        // And they stay so once the client has run what it posted itself.
        qvtest::PumpPending();
        EXPECT_EQ(step.bars, scrollBars(client));
        // A bar's range is what lies past the client: the child's edge.
        RECT area;
        GetClientRect(client, &area);
        SCROLLINFO info{sizeof(info), SIF_ALL, 0, 0, 0, 0, 0};
        if (step.bars & WS_HSCROLL) {
            ASSERT_TRUE(GetScrollInfo(client, SB_HORZ, &info));
            EXPECT_EQ(step.childBounds.Right, info.nMax - info.nMin);
            EXPECT_EQ(static_cast<UINT>(area.right + 1), info.nPage);
        }
    }

    // Hidden, the child needs no bars; shown again, it does.
    child->SetBounds(7, 9, 800, 650);
    EXPECT_EQ(WS_HSCROLL | WS_VSCROLL, scrollBars(client));
    ShowWindow(child->Handle(), SW_HIDE);
    qvtest::PumpPending();
    EXPECT_EQ(0, scrollBars(client));
    ShowWindow(child->Handle(), SW_SHOW);
    qvtest::PumpPending();
    EXPECT_EQ(WS_HSCROLL | WS_VSCROLL, scrollBars(client));
    // Maximised, it fills the client and needs none; restored, it does.
    SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    qvtest::PumpPending();
    EXPECT_EQ(0, scrollBars(client));
    SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    qvtest::PumpPending();
    EXPECT_EQ(WS_HSCROLL | WS_VSCROLL, scrollBars(client));
}

// Whatever way a maximised child is put back, what that uncovers (the client,
// the other children, its own frame at its place) is drawn at once: the client
// shows what it shows once everything is drawn anew.
TEST_F(WindowTest, WhatARestoredChildUncoversIsDrawnWhicheverWayItIsRestored) {
    TForm* frame = ShowMDIFrame(640, 480);
    std::unique_ptr<TForm> ownedFrame(frame);
    const HWND client = frame->ClientHandle();
    ASSERT_NE(nullptr, client);
    ASSERT_TRUE(qvtest::ShowInFront(frame->Handle()));
    TFixedChild* fixed = CreateForm<TFixedChild>(Application);
    struct Way {
        const char* name;
        std::function<void(TForm* table)> restore;
    };
    const Way ways[] = {
        {"the fixed child activated",
         [&](TForm*) { SendMessageW(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(fixed->Handle()), 0); }},
        {"the next child (Ctrl+F6)",
         [&](TForm* table) { SendMessageW(client, WM_MDINEXT, reinterpret_cast<WPARAM>(table->Handle()), 0); }},
        {"its restore button", [](TForm* table) { SendMessageW(table->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0); }},
        {"the client's restore",
         [&](TForm* table) { SendMessageW(client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(table->Handle()), 0); }},
        {"its minimise button", [](TForm* table) { SendMessageW(table->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0); }},
        {"a fixed child shown", [](TForm*) { CreateForm<TFixedChild>(Application); }},
        {"a child made maximised", [&](TForm*) { CreateForm<TRedChild>(Application)->SetWindowState(wsMaximized); }},
        {"it closed", [](TForm* table) { table->Close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TForm* table = CreateForm<TRedChild>(Application);
        SendMessageW(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(table->Handle()), 0);
        qvtest::PumpPending();
        ASSERT_TRUE(IsZoomed(table->Handle()));
        way.restore(table);
        qvtest::PumpPending();
        EXPECT_EQ(0u, qvtest::StalePixels(client, qvtest::CaptureShown(client)));
        // Every child but the first fixed one closes, the table among them.
        for (int i = frame->MDIChildCount() - 1; i >= 0; --i)
            if (frame->MDIChildren(i) != fixed) frame->MDIChildren(i)->Close();
        ASSERT_TRUE(PumpUntil([&] { return frame->MDIChildCount() == 1; }));
    }
}
