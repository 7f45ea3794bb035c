// Editor popups driven by real input on the test display: closing on a click
// outside, on the owner, on deactivation, on the owner being hidden and on
// Escape in the modal loop; what closed them; nested popups; window families.
#include "controls/editcore/edit_popup_window.h"

#include <gtest/gtest.h>

#include "controls/editcore/container.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/screen.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Through the application's loop, so that dialog keys reach the popup's buttons.
// What a popup went through, in order: "showing", "showed", "closing" (with
// "+flag" when closed by a click elsewhere or the close message), "closed".
class PopupLog : public TObject {
public:
    void Watch(TqxCustomPopupWindow* APopup) {
        APopup->OnShowing = TNotifyEvent(this, &PopupLog::Showing);
        APopup->OnShowed = TNotifyEvent(this, &PopupLog::Showed);
        APopup->OnClosing = TNotifyEvent(this, &PopupLog::Closing);
        APopup->OnClosed = TNotifyEvent(this, &PopupLog::Closed);
    }
    void Showing(TObject*) { events += L"showing "; }
    void Showed(TObject*) { events += L"showed "; }
    void Closing(TObject* Sender) {
        events += static_cast<TqxCustomPopupWindow*>(Sender)->ClosingInProgress() ? L"closing+flag " : L"closing ";
    }
    void Closed(TObject*) { events += L"closed "; }
    void Clicked(TObject*) { ++clicks; }
    String events;
    int clicks = 0;
};

class EditPopupTest : public qvtest::ShownFormTest {
protected:
    // Keys take the program's road through the application's loop.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        form->SetBounds(60, 60, 420, 320);
        owner = new TButton(form);
        owner->SetParent(form);
        owner->SetBounds(10, 10, 120, 24);
        owner->OnClick = TNotifyEvent(&log, &PopupLog::Clicked);
        other = new TButton(form);
        other->SetParent(form);
        other->SetBounds(10, 200, 120, 24);
        Show();
        popup = MakePopup(owner);
        log.Watch(popup);
    }
    void TearDown() override {
        if (GetCapture()) ReleaseCapture();
        delete popup;
        ShownFormTest::TearDown();
    }
    // A focus-taking, non-modal popup below AOwner with one button inside.
    TqxCustomPopupWindow* MakePopup(TWinControl* AOwner) {
        auto* result = new TqxCustomPopupWindow(AOwner);
        result->SetModalMode(false);
        auto* inner = new TButton(result);
        inner->SetParent(result);
        inner->SetBounds(0, 0, 150, 80);
        result->SetOwnerParent(AOwner);
        result->SetOwnerBounds(TRect(0, 0, AOwner->Width(), AOwner->Height()));
        return result;
    }
    void Open(TqxCustomPopupWindow* APopup) {
        APopup->PopupFor(nullptr);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(APopup->Handle()) != FALSE; }));
        qvtest::PumpPending();
    }
    bool WaitClosed(TqxCustomPopupWindow* APopup) {
        return qvtest::PumpUntil([&] { return !IsPopupWindowOpen(APopup) && !APopup->Visible(); });
    }

    PopupLog log;
    TButton* owner = nullptr;
    TButton* other = nullptr;
    TqxCustomPopupWindow* popup = nullptr;
};

TEST_F(EditPopupTest, OpensBelowItsOwnerAndClosesOnAClickElsewhereOnTheForm) {
    Open(popup);
    EXPECT_EQ(log.events, L"showing showed ");
    EXPECT_TRUE(IsPopupWindowOpen(popup));
    ASSERT_EQ(OpenPopupWindows().size(), 1u);
    const TPoint below = owner->ClientToScreen(TPoint(0, owner->Height()));
    EXPECT_EQ(popup->Left(), below.X);
    EXPECT_EQ(popup->Top(), below.Y);
    // A focus-taking popup is a pop-up owned by the owner's form.
    EXPECT_EQ(GetWindow(popup->Handle(), GW_OWNER), form->Handle());
    EXPECT_TRUE(popup->Focused());
    // Opening it again does nothing.
    popup->PopupFor(nullptr);
    EXPECT_EQ(log.events, L"showing showed ");

    // A click inside the popup keeps it open.
    qvtest::ClickAt(popup->Handle(), 5, 5);
    qvtest::PumpPending();
    EXPECT_TRUE(IsPopupWindowOpen(popup));

    // A click on the form elsewhere closes it, by the mouse, and reaches the form.
    qvtest::ClickAt(other->Handle(), 5, 5);
    ASSERT_TRUE(WaitClosed(popup));
    EXPECT_EQ(log.events, L"showing showed closing+flag closed ");
    EXPECT_FALSE(popup->ClosingInProgress());
    EXPECT_FALSE(popup->Focused());

    // Opened again after the last one closed, it closes on a click elsewhere again.
    Open(popup);
    qvtest::ClickAt(other->Handle(), 5, 5);
    ASSERT_TRUE(WaitClosed(popup));
    EXPECT_EQ(log.events, L"showing showed closing+flag closed showing showed closing+flag closed ");
}

TEST_F(EditPopupTest, AClickOnTheOwnerClosesThePopupAndReachesTheOwner) {
    Open(popup);
    qvtest::ClickAt(owner->Handle(), 5, 5);
    ASSERT_TRUE(WaitClosed(popup));
    EXPECT_EQ(log.events, L"showing showed closing+flag closed ");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return log.clicks == 1; }));

    // An owner that the closing hides does not get the click.
    log.events.clear();
    struct Hider : TObject {
        TButton* owner;
        void Hide(TObject*) { owner->SetVisible(false); }
    } hider;
    hider.owner = owner;
    popup->OnClosed = TNotifyEvent(&hider, &Hider::Hide);
    Open(popup);
    qvtest::ClickAt(owner->Handle(), 5, 5);
    ASSERT_TRUE(WaitClosed(popup));
    qvtest::PumpPending();
    EXPECT_EQ(log.clicks, 1);
}

TEST_F(EditPopupTest, ClosesWhenAnotherWindowIsActivatedOrTheApplicationIsDeactivated) {
    Open(popup);
    // Another window of the application is activated: closed by deactivation.
    SetActiveWindow(form->Handle());
    ASSERT_TRUE(WaitClosed(popup));
    EXPECT_EQ(log.events, L"showing showed closing closed ");

    // The application loses activation: a non-focus popup closes, and the
    // owner's form is told to draw its caption inactive.
    log.events.clear();
    popup->SetCaptureFocus(false);
    popup->PopupFor(owner);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(popup->Handle()) != FALSE; }));
    EXPECT_EQ(GetWindowLongW(popup->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_EQ(GetAncestor(popup->Handle(), GA_PARENT), GetDesktopWindow());
    SendMessageW(form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
    ASSERT_TRUE(WaitClosed(popup));
    EXPECT_EQ(log.events, L"showing showed closing closed ");
}

TEST_F(EditPopupTest, HidingTheOwnerClosesItsPopupAndThoseOpenedAfterIt) {
    Open(popup);
    auto* inner = static_cast<TWinControl*>(popup->Controls(0));
    TqxCustomPopupWindow* nested = MakePopup(inner);
    PopupLog nestedLog;
    nestedLog.Watch(nested);
    Open(nested);
    ASSERT_EQ(OpenPopupWindows().size(), 2u);
    // The nested popup belongs to the first one's family.
    EXPECT_TRUE(IsWindowInControlFamily(popup, nested->Handle()));
    EXPECT_TRUE(IsWindowInControlFamily(inner, nested->Handle()));
    EXPECT_FALSE(IsWindowInControlFamily(popup, popup->Handle()));
    EXPECT_TRUE(IsWindowInOwnerForm(owner, other->Handle()));
    // The owner's form reaches the nested popup through the first one.
    EXPECT_TRUE(IsWindowInOwnerForm(owner, nested->Handle()));
    EXPECT_FALSE(IsWindowInOwnerForm(owner, GetDesktopWindow()));

    owner->SetVisible(false);
    ASSERT_TRUE(WaitClosed(popup));
    ASSERT_TRUE(WaitClosed(nested));
    EXPECT_EQ(nestedLog.events, L"showing showed closing closed ");
    delete nested;

    // Opening for a hidden owner closes at once and shows nothing.
    log.events.clear();
    popup->PopupFor(nullptr);
    EXPECT_EQ(log.events, L"closing closed ");
    EXPECT_FALSE(popup->Visible());
    EXPECT_TRUE(OpenPopupWindows().empty());
}

TEST_F(EditPopupTest, NestedPopupsCloseInnerFirstAndStayOpenForClicksInside) {
    Open(popup);
    auto* inner = static_cast<TWinControl*>(popup->Controls(0));
    TqxCustomPopupWindow* nested = MakePopup(inner);
    PopupLog nestedLog;
    nestedLog.Watch(nested);
    Open(nested);
    // A click inside the nested popup closes nothing.
    qvtest::ClickAt(nested->Handle(), 5, 5);
    qvtest::PumpPending();
    EXPECT_TRUE(IsPopupWindowOpen(popup));
    EXPECT_TRUE(IsPopupWindowOpen(nested));
    // A click on the first popup closes only the nested one.
    qvtest::ClickAt(popup->Handle(), 2, popup->Height() - 2);
    ASSERT_TRUE(WaitClosed(nested));
    EXPECT_EQ(nestedLog.events, L"showing showed closing+flag closed ");
    qvtest::PumpPending();
    EXPECT_TRUE(IsPopupWindowOpen(popup));

    // With both open, a click on the form closes both, the nested one first.
    nestedLog.events.clear();
    Open(nested);
    qvtest::ClickAt(other->Handle(), 5, 5);
    ASSERT_TRUE(WaitClosed(nested));
    ASSERT_TRUE(WaitClosed(popup));
    EXPECT_TRUE(OpenPopupWindows().empty());
    delete nested;
}

TEST_F(EditPopupTest, EscapeInTheModalLoopClosesThePopupByItsModalResult) {
    popup->SetModalMode(true);
    auto* cancel = static_cast<TButton*>(popup->Controls(0));
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    qvtest::DialogDriver driver;
    driver.Then([&] { return IsPopupWindowOpen(popup) && popup->Focused(); }, [] { qvtest::PressKey(VK_ESCAPE); });
    popup->PopupFor(cancel);  // runs its own loop until closed
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_FALSE(IsPopupWindowOpen(popup));
    EXPECT_EQ(popup->ModalResult(), mrCancel);
    EXPECT_EQ(log.events, L"showing showed closing closed ");
    EXPECT_EQ(popup->FocusedControl(), cancel);
}

TEST_F(EditPopupTest, ThePrivateMessagesOpenAndCloseAfterTheCurrentMessage) {
    Open(popup);
    PostClosePopup(popup);
    EXPECT_TRUE(IsPopupWindowOpen(popup));
    ASSERT_TRUE(WaitClosed(popup));
    EXPECT_EQ(log.events, L"showing showed closing+flag closed ");
    PostMessageW(popup->Handle(), CM_QX_SHOWPOPUP, 0, 0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsPopupWindowOpen(popup); }));
}

// Records the system keys the application's loop receives.
class SysKeyLog : public TObject {
public:
    void Message(MSG& Msg, bool&) {
        if (Msg.message == WM_SYSKEYDOWN) keys.push_back(static_cast<WORD>(Msg.wParam));
    }
    std::vector<WORD> keys;
};

TEST_F(EditPopupTest, ANonModalPopupLetsOnlyItsSystemKeysThrough) {
    SysKeyLog sysKeys;
    Application->OnMessage = TMessageEvent(&sysKeys, &SysKeyLog::Message);
    TScopeExit restore([] { Application->OnMessage = nullptr; });
    Open(popup);
    for (WORD key : {WORD('X'), WORD(VK_F4), WORD(VK_DOWN), WORD(VK_MENU)})
        PostMessageW(form->Handle(), WM_SYSKEYDOWN, key, 1 << 29);
    qvtest::PumpPending();
    EXPECT_EQ(sysKeys.keys, (std::vector<WORD>{VK_F4, VK_DOWN}));
    EXPECT_TRUE(popup->IsSysKeyAccepted(VK_PRIOR));
    EXPECT_FALSE(popup->IsSysKeyAccepted(VK_RETURN));

    // With no popup open every key passes.
    popup->ClosePopup();
    sysKeys.keys.clear();
    PostMessageW(form->Handle(), WM_SYSKEYDOWN, 'X', 1 << 29);
    qvtest::PumpPending();
    EXPECT_EQ(sysKeys.keys, (std::vector<WORD>{WORD('X')}));
}

class AdjustablePopup : public TqxCustomPopupWindow {
public:
    using TqxCustomPopupWindow::TqxCustomPopupWindow;
    bool IsSizeAdjustable() override { return true; }
};

TEST(EditPopupPlacement, AnAdjustablePopupIsFittedIntoTheWorkArea) {
    AdjustablePopup popup(nullptr);
    TRect area;
    GetMonitorWorkArea(TPoint(0, 0), area);
    popup.SetBounds(0, 0, 200, 100);
    TPoint p(area.Left - 30, area.Top + 10);
    popup.FitToWorkArea(p);
    EXPECT_EQ(p, TPoint(area.Left, area.Top + 10));
    EXPECT_EQ(popup.Width(), 170);
    EXPECT_EQ(popup.Height(), 100);
    p = TPoint(area.Right - 50, area.Bottom - 40);
    popup.FitToWorkArea(p);
    EXPECT_EQ(popup.Width(), 50);
    EXPECT_EQ(popup.Height(), 40);
    // Not adjustable: nothing changes.
    TqxCustomPopupWindow fixed(nullptr);
    fixed.SetBounds(0, 0, 200, 100);
    TPoint q(area.Left - 30, area.Top - 30);
    fixed.FitToWorkArea(q);
    EXPECT_EQ(q, TPoint(area.Left - 30, area.Top - 30));
    EXPECT_EQ(fixed.Width(), 200);
}

// --- View info, activation and captions -------------------------------------------

// A view info that says when it goes.
class TTestPopupViewInfo : public TqxContainerViewInfo {
    QV_CLASS(TTestPopupViewInfo, TqxContainerViewInfo)
public:
    TTestPopupViewInfo() = default;
    ~TTestPopupViewInfo() override { ++freed; }
    static inline int freed = 0;
};

// A popup whose frame is 6 pixels of red around its client rectangle.
class FramedPopup : public TqxCustomPopupWindow {
public:
    explicit FramedPopup(TControl* AOwner)
        : TqxCustomPopupWindow(AOwner, TqxContainerStyleClass::Of<TqxContainerStyle>(),
                               TqxContainerViewInfoClass::Of<TTestPopupViewInfo>()) {}
    void CalculateViewInfo() override {
        TqxCustomPopupWindow::CalculateViewInfo();
        ViewInfo()->BorderStyle = cbsThick;
        ViewInfo()->BorderWidth = 6;
        ViewInfo()->BorderColor = clRed;
        const TRect r = ViewInfo()->Bounds;
        ViewInfo()->BorderRect = TRect(r.Left + 6, r.Top + 6, r.Right - 6, r.Bottom - 6);
        ViewInfo()->ClientRect = ViewInfo()->BorderRect;
    }
};

// A container that counts its focus-change handling.
class CountingContainer : public TqxContainer {
public:
    using TqxContainer::TqxContainer;
    void FocusChanged() override {
        ++focusChanges;
        TqxContainer::FocusChanged();
    }
    int focusChanges = 0;
};

// A form that counts the caption deactivations reaching its own handling.
class CaptionForm : public TForm {
public:
    using TForm::TForm;
    void Dispatch(TMessage& Message) override {
        if (Message.Msg == WM_NCACTIVATE && Message.WParam == 0) ++inactiveCaptions;
        TForm::Dispatch(Message);
    }
    int inactiveCaptions = 0;
};

TEST_F(EditPopupTest, TheViewInfoOfItsClassPlacesTheChildrenAndPaintsTheFrame) {
    TTestPopupViewInfo::freed = 0;
    auto* framed = new FramedPopup(owner);
    framed->SetModalMode(false);
    EXPECT_TRUE(framed->ViewInfo()->InheritsFrom(TTestPopupViewInfo::StaticClass()));
    EXPECT_EQ(framed->GetViewInfoClass(), TTestPopupViewInfo::StaticClass());
    framed->SetBounds(0, 0, 120, 90);
    auto* child = new TButton(framed);
    child->SetParent(framed);
    child->SetAlign(alClient);
    framed->SetOwnerParent(owner);
    framed->SetOwnerBounds(TRect(0, 0, owner->Width(), owner->Height()));
    Open(framed);
    // The child fills the view info's client rectangle, inside the frame.
    EXPECT_EQ(child->BoundsRect(), TRect(6, 6, framed->ClientWidth() - 6, framed->ClientHeight() - 6));
    RedrawWindow(framed->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const qvtest::Pixels pixels = qvtest::CaptureClient(framed->Handle());
    EXPECT_EQ(pixels.At(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(pixels.At(pixels.width - 3, pixels.height - 3), RGB(255, 0, 0));
    framed->ClosePopup();
    delete framed;
    EXPECT_EQ(TTestPopupViewInfo::freed, 1) << "the view info goes with its window";

    // The plain popup's view info covers its client area in the style's colour.
    popup->SetBounds(0, 0, 100, 60);
    Open(popup);
    EXPECT_EQ(popup->ViewInfo()->ClientRect, popup->ClientRect());
    EXPECT_EQ(popup->ViewInfo()->BackgroundColor, popup->Style()->GetEffectiveColor());
}

TEST_F(EditPopupTest, LosingTheApplicationClosesAContainersPopupAndRedrawsItsFocus) {
    auto* container = new CountingContainer(form);
    container->SetParent(form);
    container->SetBounds(10, 60, 120, 24);
    auto* own = MakePopup(container);
    own->SetCaptureFocus(false);
    own->PopupFor(nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(own->Handle()) != FALSE; }));
    const int before = container->focusChanges;
    SendMessageW(form->Handle(), WM_ACTIVATEAPP, FALSE, 0);
    ASSERT_TRUE(WaitClosed(own));
    EXPECT_EQ(container->focusChanges, before + 1);
    delete own;
}

class EditPopupCaptionTest : public qvtest::ShownFormTest {
protected:
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    TForm* NewForm() override { return new CaptionForm(nullptr); }
};

TEST_F(EditPopupCaptionTest, TheOwnersFormKeepsAnActiveCaptionWhileItsPopupIsOpen) {
    auto* captionForm = static_cast<CaptionForm*>(form);
    auto* owner = new TButton(form);
    owner->SetParent(form);
    owner->SetBounds(10, 10, 100, 24);
    Show();
    auto* popup = new TqxCustomPopupWindow(owner);
    TScopeExit freePopup([&] { delete popup; });
    popup->SetModalMode(false);
    popup->SetBounds(0, 0, 80, 40);
    popup->SetOwnerParent(owner);
    popup->SetOwnerBounds(TRect(0, 0, owner->Width(), owner->Height()));
    popup->PopupFor(nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(popup->Handle()) != FALSE; }));
    const LONG_PTR procedure = GetWindowLongPtrW(form->Handle(), GWLP_WNDPROC);
    captionForm->inactiveCaptions = 0;

    // Swallowed once per message, answered True, the form's procedure put back.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(SendMessageW(form->Handle(), WM_NCACTIVATE, FALSE, 0), TRUE);
        EXPECT_EQ(GetWindowLongPtrW(form->Handle(), GWLP_WNDPROC), procedure);
    }
    EXPECT_EQ(captionForm->inactiveCaptions, 0);
    // Activation passes untouched; another window's caption too.
    SendMessageW(form->Handle(), WM_NCACTIVATE, TRUE, 0);
    EXPECT_EQ(GetWindowLongPtrW(form->Handle(), GWLP_WNDPROC), procedure);

    popup->ClosePopup();
    SendMessageW(form->Handle(), WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(captionForm->inactiveCaptions, 1) << "with no popup open the caption deactivates";
}

TEST(EditPopupMdi, AClickInTheFrameClosesThePopupOfAnMdiChild) {
    if (Application->MainForm()) GTEST_SKIP() << "another test made the main form";
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    auto* frame = static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TForm>()));
    TScopeExit freeFrame([&] { delete frame; });
    ASSERT_EQ(frame, Application->MainForm());
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(20, 20, 500, 400);
    frame->Show();
    ASSERT_TRUE(qvtest::ShowInFront(frame->Handle()));
    auto* child = new TForm(Application);
    TScopeExit freeChild([&] { delete child; });
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(0, 0, 220, 150);
    auto* owner = new TButton(child);
    owner->SetParent(child);
    owner->SetBounds(10, 10, 100, 24);
    child->Show();
    auto* popup = new TqxCustomPopupWindow(owner);
    TScopeExit freePopup([&] { delete popup; });
    popup->SetModalMode(false);
    popup->SetCaptureFocus(false);
    popup->SetBounds(0, 0, 80, 40);
    popup->SetOwnerParent(owner);
    popup->SetOwnerBounds(TRect(0, 0, owner->Width(), owner->Height()));
    popup->PopupFor(nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(popup->Handle()) != FALSE; }));

    // The frame's client area, outside the child.
    RECT client;
    GetClientRect(frame->ClientHandle(), &client);
    qvtest::ClickAt(frame->ClientHandle(), client.right - 10, client.bottom - 10);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !IsPopupWindowOpen(popup); }));
}

}  // namespace

QV_DEFINE_CLASS(TTestPopupViewInfo) {}
