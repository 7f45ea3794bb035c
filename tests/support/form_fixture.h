// Controls tested on a shown form: a fixture owning one form on the test
// display, shown in front when the test asks, gone with the test.
#pragma once

#include <gtest/gtest.h>

#include "framework/vcl/forms.h"
#include "tests/support/test_support.h"

namespace qvtest {

class ShownFormTest : public ::testing::Test {
protected:
    // Makes `form` (through NewForm) at (40, 40), 400 x 300 pixels, not yet shown.
    void SetUp() override;
    // Ends a capture a test left, deletes the form and handles what its going posted.
    void TearDown() override;
    // The form a test works on; a fixture whose tests need a form class of their own makes it here.
    virtual TForm* NewForm();
    // Shows the form, brings it in front and lets it paint; fails the test when it never shows.
    void Show();
    HWND FormHandle() const { return form->Handle(); }

    TForm* form = nullptr;
};

}  // namespace qvtest
