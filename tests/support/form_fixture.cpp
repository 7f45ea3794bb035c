/*
 * Gives each test a form of its own, hidden until Show, and clears up after it.
 */
#include "tests/support/form_fixture.h"

namespace qvtest {

void ShownFormTest::SetUp() {
    form = NewForm();
    form->SetBounds(40, 40, 400, 300);
}

void ShownFormTest::TearDown() {
    if (GetCapture()) ReleaseCapture();
    delete form;
    form = nullptr;
    PumpPending();
}

TForm* ShownFormTest::NewForm() { return CreateForm<TForm>(nullptr); }

void ShownFormTest::Show() {
    form->Show();
    // A failed assertion returns from Show alone; its caller runs on.
    ASSERT_TRUE(ShowInFront(form->Handle())) << "the form never showed";
}

}  // namespace qvtest
