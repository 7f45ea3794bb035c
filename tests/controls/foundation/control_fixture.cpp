#include "tests/controls/foundation/control_fixture.h"

#include <vector>

namespace {
// Through the application's loop, so running drags see their input.
void PumpApplication() { Application->ProcessMessages(); }
const bool pumpInstalled = (qvtest::SetMessagePump(&PumpApplication), true);
}  // namespace

namespace qvtest {

void RawMoveTo(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input.mi.dx = (p.x * 65535 + w / 2) / (w - 1);
    input.mi.dy = (p.y * 65535 + h / 2) / (h - 1);
    SendInput(1, &input, sizeof(INPUT));
}

void RawMouse(DWORD flags, DWORD data) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    SendInput(1, &input, sizeof(INPUT));
}

void TurnWheel(int delta) {
    RawMouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta));
    PumpUntil([] { return GetQueueStatus(QS_INPUT) == 0; }, 500);
    PumpPending();
}

}  // namespace qvtest

void ControlFormTest::SetUp() {
    form = CreateForm<TForm>(nullptr);
    form->SetBounds(40, 40, 500, 420);
}

void ControlFormTest::TearDown() {
    if (GetCapture()) ReleaseCapture();
    delete form;
    qvtest::PumpPending();
}

void ControlFormTest::Show() {
    form->Show();
    ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
}
