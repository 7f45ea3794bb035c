/*
 * Two small controls paint themselves in their colour and record the messages and keys that reach
 * them, and a gtest fixture gives tests forms to put them on. Each control records first and then
 * hands the call to its base class, so recording does not replace the normal handling. The fixture
 * binds the application's OnException to a catcher object, which passes what it hears through the
 * fixture into `reported`. Forms from NewForm are deleted when the test ends.
 */
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/screen.h"

namespace {
// Tests wait through the application's loop, so keys take the platform's road.
const qvtest::ScopedMessagePump applicationLoop(&qvtest::PumpApplication);
}  // namespace

TTestBox::TTestBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetBounds(0, 0, 40, 30);
}

void TTestBox::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TTestBox::Dispatch(TMessage& Message) {
    // Log stays null unless a test sets it, and the vector remains the test's.
    if (Message.Msg == CN_KEYDOWN && Log) Log->push_back(Name() + L".CN_KEYDOWN");
    // Only a zero LParam counts: in the VCL a parent is told of a child's enter or leave with the
    // child in LParam.
    if (Message.Msg == CM_MOUSEENTER && Message.LParam == 0) ++EnterCount;
    if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0) ++LeaveCount;
    if (Message.Msg == WM_CANCELMODE) ++CancelModeCount;
    TCustomControl::Dispatch(Message);
}

void TTestBox::KeyDown(Word& Key, TShiftState Shift) {
    if (Log) Log->push_back(Name() + L".KeyDown");
    TCustomControl::KeyDown(Key, Shift);
}

void TTestBox::KeyPress(WideChar& Key) {
    if (Log) Log->push_back(Name() + L".KeyPress");
    TCustomControl::KeyPress(Key);
}

TTestPad::TTestPad(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 20, 20); }

void TTestPad::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

void TTestPad::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_MOUSEENTER && Message.LParam == 0) ++EnterCount;
    if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0) ++LeaveCount;
    if (Message.Msg == WM_CANCELMODE) ++CancelModeCount;
    TGraphicControl::Dispatch(Message);
}

// The test controls publish what their forms set, as a control of a library would.
QV_DEFINE_CLASS(TTestBox) {
    c.Publish({L"Align", L"Anchors", L"Color", L"Constraints", L"Font", L"ParentColor", L"ParentFont"});
    c.Publish({L"ParentShowHint", L"ShowHint", L"TabOrder"});
    // Must match SetTabStop(true) in the constructor, because VCL-style streaming leaves out a
    // property that equals its default.
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"OnClick", L"Action", L"BiDiMode", L"ParentBiDiMode", L"ParentBackground"});
    c.Publish({L"ImeMode", L"ImeName"});
}
QV_DEFINE_CLASS(TTestPad) {
    c.Publish({L"Align", L"Anchors", L"Color", L"Constraints", L"Font", L"ParentColor", L"ParentFont"});
    c.Publish({L"ParentShowHint", L"ShowHint", L"Visible", L"OnClick"});
}

// The event binds to a method of a TObject, which WindowTest is not. Being nested, this class may
// call the protected OnException.
class WindowTest::TCatcher : public TObject {
public:
    explicit TCatcher(WindowTest* test) : test_(test) {}
    void Caught(TObject* Sender, const Exception& E) { test_->OnException(Sender, E); }

private:
    WindowTest* test_;
};

void WindowTest::SetUp() {
    catcher_ = new TCatcher(this);
    Application->OnException = TExceptionEvent(catcher_, &TCatcher::Caught);
}

// The order matters: the forms go first, then the messages still pending are pumped while the
// handler is in place, and the handler is cleared before the catcher it points to is deleted.
void WindowTest::TearDown() {
    for (TForm* form : forms_) delete form;
    forms_.clear();
    qvtest::PumpPending();
    Application->OnException = nullptr;
    delete catcher_;
}

void WindowTest::OnException(TObject*, const Exception& E) { reported.push_back(E.Message()); }

// The form has no owner and TearDown deletes it, so a test must not delete it itself.
TForm* WindowTest::NewForm(int width, int height) {
    auto* form = CreateForm<TForm>(nullptr);
    form->SetBounds(40, 40, width, height);
    forms_.push_back(form);
    return form;
}
