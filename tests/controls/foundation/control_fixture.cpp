#include "tests/controls/foundation/control_fixture.h"

#include <vector>

namespace {
// Through the application's loop, so running drags see their input.
const qvtest::ScopedMessagePump applicationLoop(&qvtest::PumpApplication);
}  // namespace

void ControlFormTest::SetUp() {
    ShownFormTest::SetUp();
    form->SetBounds(40, 40, 500, 420);
}
