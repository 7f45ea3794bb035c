// The relay an active owned window leaves for a window manager as it hides
// (hand_back.cpp), and a modal window brought back by a click on the window it
// holds disabled.
#include <optional>
#include <string>

#include "framework/rtl/handles.h"
#include "framework/vcl/hand_back.h"
#include "tests/framework/vcl/window_fixture.h"
#include "tests/support/dialog_driver.h"

using qvtest::PumpUntil;

namespace {

// The focus relay of the thread, shown or not; nullptr before one was made.
HWND FocusRelay() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND wnd, LPARAM data) -> BOOL {
            wchar_t name[32]{};
            GetClassNameW(wnd, name, 32);
            if (std::wstring(name) != L"TFocusRelay") return TRUE;
            *reinterpret_cast<HWND*>(data) = wnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

bool RelayShows() {
    const HWND relay = FocusRelay();
    return relay && IsWindowVisible(relay);
}

// A window manager answers the relay within milliseconds; it stays at least
// this long however quick the machine.
constexpr ULONGLONG kRelayKeptMs = 500;

// An owned window active as it hides leaves the relay for a window manager
// only where its owner can take the keys: shown, under it with no shape, owned
// by that owner, there long enough for a window manager to act and then
// withdrawn. An owner hidden, minimised or disabled (a progress window's) is
// left no relay: a window manager would offer the focus to a window that
// cannot take it.
TEST_F(WindowTest, AnOwnedWindowHidingLeavesARelayOnlyForAnOwnerThatTakesKeys) {
    struct Case {
        const char* owner;
        int show;  // how the owner shows
        bool enabled;
        bool relay;
    };
    const Case cases[] = {
        {"shown", SW_SHOW, true, true},
        {"hidden", SW_HIDE, true, false},
        {"minimised", SW_MINIMIZE, true, false},
        {"disabled", SW_SHOW, false, false},
    };
    TForm* owner = NewForm();
    owner->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        // A relay a row before left (wrongly) goes first.
        EXPECT_TRUE(PumpUntil([] { return !RelayShows(); }));
        ShowWindow(owner->Handle(), SW_RESTORE);
        ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
        ShowWindow(owner->Handle(), c.show);
        EnableWindow(owner->Handle(), c.enabled);
        TOwnedHandle<HWND, &DestroyWindow> going(CreateWindowExW(0, L"STATIC", L"Going", WS_POPUP | WS_CAPTION, 60, 70,
                                                                 160, 90, owner->Handle(), nullptr, nullptr, nullptr));
        ASSERT_TRUE(going);
        ShowWindow(going, SW_SHOW);
        SetActiveWindow(going);
        ASSERT_EQ(going.Get(), GetActiveWindow());
        RECT at{};
        GetWindowRect(going, &at);
        ShowWindow(going, SW_HIDE);
        const ULONGLONG hiddenAt = GetTickCount64();
        EnableWindow(owner->Handle(), TRUE);
        EXPECT_EQ(c.relay, RelayShows());
        if (!c.relay || !RelayShows()) continue;
        const HWND relay = FocusRelay();
        EXPECT_EQ(owner->Handle(), GetWindow(relay, GW_OWNER));
        RECT r{};
        GetWindowRect(relay, &r);
        EXPECT_EQ(at.left, r.left);
        EXPECT_EQ(at.top, r.top);
        TOwnedHandle<HRGN, &DeleteObject> region(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(NULLREGION, GetWindowRgn(relay, region)) << "the relay shows itself";
        EXPECT_FALSE(IsWindowEnabled(relay));
        EXPECT_TRUE(PumpUntil([] { return !RelayShows(); })) << "the relay was left";
        EXPECT_GE(GetTickCount64() - hiddenAt, kRelayKeptMs) << "withdrawn before a window manager could act";
        EXPECT_EQ(nullptr, GetWindow(relay, GW_OWNER));
    }
}

// Past the relay's own time (a second) on a loaded machine too.
constexpr ULONGLONG kPastRelayTimeMs = 1500;

// Held, the relay stands past its time, however long a row takes to drive a
// window manager's offer to it, and goes as the last hold ends; a relay shown
// under a hold that ends in time keeps its own time.
TEST_F(WindowTest, AHeldRelayStandsUntilTheLastHoldEnds) {
    TForm* owner = NewForm();
    owner->Show();
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    const auto leaveRelay = [&] {
        TOwnedHandle<HWND, &DestroyWindow> going(CreateWindowExW(0, L"STATIC", L"Going", WS_POPUP | WS_CAPTION, 60, 70,
                                                                 160, 90, owner->Handle(), nullptr, nullptr, nullptr));
        ShowWindow(going, SW_SHOW);
        SetActiveWindow(going);
        ShowWindow(going, SW_HIDE);
    };
    {
        std::optional<form_detail::TFocusRelayHold> outer(std::in_place);
        {
            const form_detail::TFocusRelayHold inner;
            leaveRelay();
            ASSERT_TRUE(RelayShows());
            const ULONGLONG shownAt = GetTickCount64();
            qvtest::PumpFor(static_cast<DWORD>(kPastRelayTimeMs));
            ASSERT_GE(GetTickCount64() - shownAt, kPastRelayTimeMs);
            EXPECT_TRUE(RelayShows()) << "withdrawn under a hold";
        }
        EXPECT_TRUE(RelayShows()) << "withdrawn while a hold lives";
        outer.reset();
        EXPECT_FALSE(RelayShows()) << "left after the last hold";
    }
    {
        const form_detail::TFocusRelayHold hold;
        leaveRelay();
        ASSERT_TRUE(RelayShows());
    }
    EXPECT_TRUE(RelayShows()) << "withdrawn before its time";
    EXPECT_TRUE(PumpUntil([] { return !RelayShows(); })) << "the relay was left";
}

// The platform may take the activation away just after the window went (Wine
// does so on a focus change it takes late). While the thread has no active
// window, the relay takes a window manager's offer (which the platform hands
// to the window as a mouse activation) and passes it on: the owner becomes the
// foreground window again, the relay never active. Once the thread is active
// again it takes none.
TEST_F(WindowTest, TheRelayPassesAnOfferOnWhileTheThreadHasNoActiveWindow) {
    TForm* owner = NewForm();
    owner->Show();
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    TOwnedHandle<HWND, &DestroyWindow> going(CreateWindowExW(0, L"STATIC", L"Going", WS_POPUP | WS_CAPTION, 60, 70, 160,
                                                             90, owner->Handle(), nullptr, nullptr, nullptr));
    ASSERT_TRUE(going);
    ShowWindow(going, SW_SHOW);
    SetActiveWindow(going);
    ShowWindow(going, SW_HIDE);
    ASSERT_TRUE(RelayShows());
    const HWND relay = FocusRelay();
    EXPECT_FALSE(IsWindowEnabled(relay));
    SetForegroundWindow(GetDesktopWindow());
    ASSERT_EQ(nullptr, GetActiveWindow());
    EXPECT_TRUE(IsWindowEnabled(relay)) << "the relay would take no offer";
    const LPARAM offer = MAKELPARAM(HTMENU, WM_LBUTTONDOWN);
    EXPECT_EQ(MA_NOACTIVATE, SendMessageW(relay, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(relay), offer));
    EXPECT_EQ(owner->Handle(), GetForegroundWindow());
    EXPECT_EQ(owner->Handle(), GetActiveWindow());
    EXPECT_FALSE(IsWindowEnabled(relay)) << "the relay takes offers while the thread is active";
    EXPECT_TRUE(PumpUntil([] { return !RelayShows(); })) << "the relay was left";
}

// A modal form stands while another program is in front of it: a click on
// the form it holds disabled brings it in front of the other program, the
// foreground window with its focus kept.
TEST_F(WindowTest, AClickOnTheFormAModalOneHoldsBringsItInFrontOfAnotherProgram) {
    TForm* owner = NewForm(500, 400);
    owner->Show();
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    TForm* dialog = NewForm(150, 100);
    auto* box = new TTestBox(dialog);
    box->SetParent(dialog);
    box->SetBounds(10, 10, 60, 30);
    const qvtest::OtherThreadInFront other;
    const HWND otherWindow = GetForegroundWindow();
    HWND topmostShown = nullptr;
    qvtest::DialogDriver driver;
    driver
        .Then([&] { return GetActiveWindow() == dialog->Handle(); },
              [&] {
                  box->SetFocus();
                  // The other program in front, over the dialog.
                  RECT r{};
                  GetWindowRect(dialog->Handle(), &r);
                  SetWindowPos(otherWindow, HWND_TOP, r.left + 20, r.top + 20, 0, 0, SWP_NOSIZE);
                  SetForegroundWindow(otherWindow);
              })
        .Then([&] { return GetForegroundWindow() == otherWindow && GetActiveWindow() == nullptr; },
              [&] {
                  // On the owner, beside the dialog and the other program.
                  qvtest::RawMoveTo(owner->Handle(), 450, 350);
                  qvtest::RawMouse(MOUSEEVENTF_LEFTDOWN);
                  qvtest::RawMouse(MOUSEEVENTF_LEFTUP);
              })
        .Then([&] { return GetForegroundWindow() == dialog->Handle() && box->Focused(); },
              [&] {
                  // The first shown top-level window from the top of the order.
                  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
                      if (IsWindowVisible(w) && (w == dialog->Handle() || w == otherWindow)) {
                          topmostShown = w;
                          break;
                      }
                  dialog->SetModalResult(mrOk);
              });
    dialog->ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut()) << "the dialog did not come back as the foreground window";
    EXPECT_EQ(dialog->Handle(), topmostShown) << "the dialog stays under the other program";
}

}  // namespace
