// Dragging a control onto another with real mouse input: the target hears
// CM_DRAG in order, the source starts and ends the drag, Esc cancels.
#include "tests/framework/vcl/window_fixture.h"

#include <algorithm>
#include <memory>

#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/screen.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::MoveMouseTo;
using qvtest::PressKey;
using qvtest::PressMouseButton;
using qvtest::PumpUntil;
using qvtest::ReleaseMouseButton;

namespace {

// A drop that a cancelled drag's release would still bring has come by then.
constexpr DWORD kLateDropSpanMs = 100;

std::wstring DragMessageName(WPARAM message) {
    static const wchar_t* const names[] = {L"enter", L"leave", L"move", L"drop", L"cancel", L"find"};
    return message < std::size(names) ? names[message] : L"?";
}

// A target that logs each CM_DRAG it hears and accepts every drag.
class TDropBox : public TTestBox {
public:
    using TTestBox::TTestBox;
    std::vector<std::wstring>* DragLog = nullptr;

protected:
    void CMDrag(TCMDrag& Message) override {
        DragLog->push_back(DragMessageName(Message.DragMessage));
        TTestBox::CMDrag(Message);
    }
};

// A source with a drag image of its own.
class TImageSource : public TTestBox {
public:
    explicit TImageSource(TComponent* AOwner) : TTestBox(AOwner), images(std::make_unique<TImageList>(nullptr, 8, 8)) {
        TBitmap image;
        qvtest::Fill(image, 8, 8, clRed);
        images->AddMasked(&image, clFuchsia);
        images->SetDragImage(0, 0, 0);
    }
    TDragImageList* GetDragImages() override { return images.get(); }
    std::unique_ptr<TImageList> images;
};

// The handlers of both ends, logging into one list.
class TDragEvents : public TObject {
public:
    std::vector<std::wstring> log;
    TObject* overSource = nullptr;
    TObject* endTarget = reinterpret_cast<TObject*>(1);
    TPoint dropAt;
    void StartDrag(TObject*, TObject*&) { log.push_back(L"start"); }
    void DragOver(TObject*, TObject* Source, Integer, Integer, TDragState, bool& Accept) {
        overSource = Source;
        Accept = true;
    }
    void DragDrop(TObject*, TObject*, Integer X, Integer Y) { dropAt = TPoint(X, Y); }
    void EndDrag(TObject*, TObject* Target, Integer, Integer) {
        log.push_back(L"end");
        endTarget = Target;
    }
};

// The log without the target searches and without repeats of one step (the
// number of mouse moves the window system delivers may vary).
std::vector<std::wstring> Steps(const std::vector<std::wstring>& log) {
    std::vector<std::wstring> steps;
    for (const std::wstring& step : log)
        if (step != L"find" && (steps.empty() || steps.back() != step)) steps.push_back(step);
    return steps;
}

}  // namespace

class DragTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 200);
        source = new TImageSource(form);
        source->SetBounds(10, 10, 60, 40);
        source->SetParent(form);
        source->SetDragMode(dmAutomatic);
        target = new TDropBox(form);
        target->SetBounds(150, 10, 100, 80);
        target->SetParent(form);
        target->DragLog = &events.log;
        source->OnStartDrag = TStartDragEvent(&events, &TDragEvents::StartDrag);
        source->OnEndDrag = TEndDragEvent(&events, &TDragEvents::EndDrag);
        target->OnDragOver = TDragOverEvent(&events, &TDragEvents::DragOver);
        target->OnDragDrop = TDragDropEvent(&events, &TDragEvents::DragDrop);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    }
    void TearDown() override {
        ReleaseMouseButton();  // whatever a failed test left pressed
        WindowTest::TearDown();
    }
    // Presses on the source and moves the mouse over the target.
    void DragOntoTarget() {
        MoveMouseTo(form->Handle(), 30, 30);
        PressMouseButton();
        ASSERT_TRUE(PumpUntil([&] { return source->Dragging(); }));
        MoveMouseTo(form->Handle(), 100, 30);  // past the threshold, over the form
        ASSERT_TRUE(PumpUntil([&] { return DragObject() != nullptr; }));
        EXPECT_EQ(crNoDrop, Screen->Cursor());  // the form takes nothing
        MoveMouseTo(form->Handle(), 170, 30);
        MoveMouseTo(form->Handle(), 190, 40);
        ASSERT_TRUE(PumpUntil([&] { return DragObject() && DragObject()->DragTarget() == target; }));
    }

    TForm* form = nullptr;
    TImageSource* source = nullptr;
    TDropBox* target = nullptr;
    TDragEvents events;
};

TEST_F(DragTest, TheTargetHearsEnterMoveLeaveAndDropInOrder) {
    DragOntoTarget();
    EXPECT_EQ(source, events.overSource);  // dragged without an object of its own: the control
    EXPECT_EQ(TPoint(40, 30), DragObject()->DragTargetPos());
    EXPECT_EQ(source->DragCursor(), Screen->Cursor());  // accepted: the source's drag cursor
    EXPECT_TRUE(source->images->Dragging());            // its image follows the mouse
    ReleaseMouseButton();
    ASSERT_TRUE(PumpUntil([&] { return !source->Dragging(); }));
    EXPECT_EQ(Steps(events.log), (std::vector<std::wstring>{L"start", L"enter", L"move", L"leave", L"drop", L"end"}));
    EXPECT_NE(std::find(events.log.begin(), events.log.end(), L"find"), events.log.end());
    EXPECT_EQ(TPoint(40, 30), events.dropAt);
    EXPECT_EQ(target, events.endTarget);
    EXPECT_EQ(nullptr, DragObject());
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_FALSE(source->images->Dragging());
}

TEST_F(DragTest, EscCancelsTheDrag) {
    DragOntoTarget();
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !source->Dragging(); }));
    EXPECT_EQ(Steps(events.log), (std::vector<std::wstring>{L"start", L"enter", L"move", L"leave", L"cancel", L"end"}));
    EXPECT_EQ(nullptr, events.endTarget);
    // The release that follows drops nothing.
    ReleaseMouseButton();
    qvtest::PumpFor(kLateDropSpanMs);
    EXPECT_EQ(L"end", events.log.back());
}

TEST_F(DragTest, CancelDragFromAHandlerEndsItAsNotAccepted) {
    DragOntoTarget();
    CancelDrag();
    EXPECT_FALSE(source->Dragging());
    EXPECT_EQ(L"cancel", Steps(events.log).end()[-2]);
    EXPECT_EQ(nullptr, events.endTarget);
}

namespace {
// A control's own message loop: each message goes to the drag first; a quit
// is left for the application.
void PrivatePump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (RepostQuitMessage(message)) return;
        if (DragFilterMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
}  // namespace

TEST_F(DragTest, APrivateLoopThatFiltersKeepsTheDragGoing) {
    {
        const qvtest::ScopedMessagePump privateLoop(&PrivatePump);
        DragOntoTarget();
        ReleaseMouseButton();
        ASSERT_TRUE(PumpUntil([&] { return !source->Dragging(); }));
    }
    EXPECT_EQ(Steps(events.log), (std::vector<std::wstring>{L"start", L"enter", L"move", L"leave", L"drop", L"end"}));
}

// --- Docking ---------------------------------------------------------------------

namespace {

// A dock site that logs the dock notifications of its clients.
class TDockBox : public TTestBox {
public:
    using TTestBox::TTestBox;
    std::vector<UINT> notifications;

protected:
    void CMDockNotification(TMessage& Message) override {
        notifications.push_back(reinterpret_cast<TDockNotifyRec*>(Message.LParam)->ClientMsg);
    }
};

class TDockEvents : public TObject {
public:
    std::vector<std::wstring> log;
    bool allowUndock = true;
    bool canDock = true;
    TObject* endTarget = reinterpret_cast<TObject*>(1);
    void StartDock(TObject*, TObject*&) { log.push_back(L"start dock"); }
    void EndDock(TObject*, TObject* Target, Integer, Integer) {
        log.push_back(L"end dock");
        endTarget = Target;
    }
    void GetSiteInfo(TObject*, TControl*, TRect&, TPoint, bool& CanDock) { CanDock = canDock; }
    void DockOver(TObject*, TDragDockObject*, Integer, Integer, TDragState, bool&) {
        if (log.empty() || log.back() != L"dock over") log.push_back(L"dock over");
    }
    void DockDrop(TObject*, TDragDockObject* Source, Integer, Integer) {
        log.push_back(L"dock drop " + Source->Control()->Name());
    }
    void UnDock(TObject*, TControl*, TWinControl*, bool& Allow) {
        log.push_back(L"undock");
        Allow = allowUndock;
    }
};

}  // namespace

class DockTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 200);
        client = new TTestBox(form);
        client->SetName(L"Client");
        client->SetBounds(10, 10, 60, 40);
        client->SetParent(form);
        client->SetDragMode(dmAutomatic);
        client->SetDragKind(dkDock);
        client->OnStartDock = TStartDockEvent(&events, &TDockEvents::StartDock);
        client->OnEndDock = TEndDragEvent(&events, &TDockEvents::EndDock);
        site = new TDockBox(form);
        site->SetBounds(150, 10, 120, 120);
        site->SetParent(form);
        site->OnGetSiteInfo = TGetSiteInfoEvent(&events, &TDockEvents::GetSiteInfo);
        site->OnDockOver = TDockOverEvent(&events, &TDockEvents::DockOver);
        site->OnDockDrop = TDockDropEvent(&events, &TDockEvents::DockDrop);
        site->OnUnDock = TUnDockEvent(&events, &TDockEvents::UnDock);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    }
    void TearDown() override {
        ReleaseMouseButton();
        WindowTest::TearDown();
    }
    void DragClientTo(int X, int Y) {
        MoveMouseTo(form->Handle(), 30, 30);
        PressMouseButton();
        ASSERT_TRUE(PumpUntil([&] { return client->Dragging(); }));
        MoveMouseTo(form->Handle(), 60, 60);
        MoveMouseTo(form->Handle(), X, Y);
        MoveMouseTo(form->Handle(), X + 2, Y + 2);
        ReleaseMouseButton();
        ASSERT_TRUE(PumpUntil([&] { return !client->Dragging(); }));
    }
    TForm* form = nullptr;
    TTestBox* client = nullptr;
    TDockBox* site = nullptr;
    TDockEvents events;
};

TEST_F(DockTest, ADockDragStartsAndEndsWithTheDockEventsAndOnlyDockSitesTakeIt) {
    // Not a dock site yet: the drag ends without a target.
    DragClientTo(200, 50);
    EXPECT_EQ((std::vector<std::wstring>{L"start dock", L"end dock"}), events.log);
    EXPECT_EQ(nullptr, events.endTarget);
    EXPECT_EQ(form, client->Parent());

    // A site that refuses in OnGetSiteInfo is no target either.
    site->SetDockSite(true);
    events.canDock = false;
    events.log.clear();
    DragClientTo(200, 50);
    EXPECT_EQ((std::vector<std::wstring>{L"start dock", L"end dock"}), events.log);

    events.canDock = true;
    events.log.clear();
    DragClientTo(200, 50);
    EXPECT_EQ((std::vector<std::wstring>{L"start dock", L"dock over", L"dock drop Client", L"end dock"}), events.log);
    EXPECT_EQ(site, events.endTarget);
    EXPECT_EQ(site, client->Parent());
    EXPECT_EQ(site, client->HostDockSite());
    ASSERT_EQ(1, site->DockClientCount());
    EXPECT_EQ(client, site->DockClients(0));

    // The host hears of the docked control's text and visibility.
    client->SetText(L"Docked");
    client->SetVisible(false);
    EXPECT_EQ((std::vector<UINT>{CM_TEXTCHANGED, CM_VISIBLECHANGED}), site->notifications);
}

TEST_F(DockTest, ManualDockAsksTheOldSiteFloatsWithoutOneAndAFreedClientLeavesItsSite) {
    site->SetDockSite(true);
    ASSERT_TRUE(client->ManualDock(site));
    EXPECT_EQ(site, client->Parent());
    events.allowUndock = false;
    EXPECT_FALSE(client->ManualDock(nullptr));
    EXPECT_EQ(site, client->HostDockSite());
    events.allowUndock = true;
    client->SetText(L"Tools");
    // Wider than the least width of a tool window with a caption.
    client->SetWidth(160);
    const TPoint before = client->ClientToScreen(TPoint(0, 0));
    EXPECT_TRUE(client->ManualDock(nullptr));
    EXPECT_EQ(0, site->DockClientCount());
    EXPECT_EQ((std::vector<std::wstring>{L"undock", L"undock"}), events.log);

    // Undocked to no site it floats where it was, in a tool window of its own.
    auto* host = dynamic_cast<TCustomDockForm*>(client->HostDockSite());
    ASSERT_NE(nullptr, host);
    EXPECT_EQ(host, client->Parent());
    EXPECT_EQ(nullptr, host->Parent());
    EXPECT_TRUE(IsWindowVisible(host->Handle()));
    EXPECT_TRUE(GetWindowLongW(host->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_EQ(before, client->ClientToScreen(TPoint(0, 0)));
    EXPECT_EQ(TRect(0, 0, 160, 40), host->ClientRect());
    EXPECT_EQ(TRect(0, 0, 160, 40), client->BoundsRect());
    EXPECT_EQ(L"Tools", host->Caption());
    client->SetText(L"Tool box");
    EXPECT_EQ(L"Tool box", host->Caption());
    // Resizing the window resizes the control in it.
    host->SetClientWidth(190);
    EXPECT_EQ(190, client->Width());

    // Docked again, the control leaves an empty window that goes.
    const HWND hostWindow = host->Handle();
    ASSERT_TRUE(client->ManualDock(site));
    EXPECT_EQ(site, client->Parent());
    EXPECT_EQ(alNone, client->Align());
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hostWindow); }));

    delete client;
    EXPECT_EQ(0, site->DockClientCount());
}
