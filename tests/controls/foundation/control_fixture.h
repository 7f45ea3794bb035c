// A shown form for the control tests, and mouse input that does not pump: what
// a step of a DialogDriver sends while a control runs a message loop of its own.
#pragma once

#include <gtest/gtest.h>

#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_support.h"

namespace qvtest {

// Input sent into the queue only; the loop that runs takes it.
void RawMoveTo(HWND window, int x, int y);
void RawMouse(DWORD flags, DWORD data = 0);
// A wheel turn over the window under the cursor, then pumped.
void TurnWheel(int delta);

}  // namespace qvtest

class ControlFormTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void Show();
    HWND FormHandle() { return form->Handle(); }

    TForm* form = nullptr;
};
