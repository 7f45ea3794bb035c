// A shown form for the control tests.
#pragma once

#include <gtest/gtest.h>

#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

// A shown form of 500 x 420 pixels.
class ControlFormTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override;
};
