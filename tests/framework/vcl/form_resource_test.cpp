// A form read from its form resource: components, properties and events by name.
#include "tests/framework/vcl/window_fixture.h"

#include <memory>

#include "framework/vcl/hidden_form.h"
#include "tests/support/window_watch.h"

using qvtest::ClickAt;
using qvtest::PumpUntil;

class TTestWindowForm : public TForm {
    QV_CLASS(TTestWindowForm, TForm)
public:
    explicit TTestWindowForm(TComponent* AOwner) : TForm(AOwner) {}
    TTestBox* Box1 = nullptr;
    TTestPad* Pad1 = nullptr;
    std::vector<std::wstring> log;
    void FormCreate(TObject*) { log.push_back(L"Create " + std::to_wstring(Box1 != nullptr)); }
    void FormShow(TObject*) { log.push_back(L"Show"); }
    void Box1Click(TObject*) { log.push_back(L"Click"); }
};

QV_DEFINE_CLASS(TTestWindowForm) {
    c.Field(L"Box1", &TTestWindowForm::Box1);
    c.Field(L"Pad1", &TTestWindowForm::Pad1);
    c.Method(L"FormCreate", &TTestWindowForm::FormCreate);
    c.Method(L"FormShow", &TTestWindowForm::FormShow);
    c.Method(L"Box1Click", &TTestWindowForm::Box1Click);
}

TEST_F(WindowTest, AFormIsReadFromItsResourceWithItsEventsBound) {
    auto* form = CreateForm<TTestWindowForm>(nullptr);
    std::unique_ptr<TTestWindowForm> owned(form);
    ASSERT_NE(nullptr, form->Box1);
    ASSERT_NE(nullptr, form->Pad1);
    EXPECT_EQ(std::vector<std::wstring>{L"Create 1"}, form->log);
    EXPECT_EQ(L"Read from the resource", form->Caption());
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form, form->Box1->Parent());
    EXPECT_EQ(clRed, form->Box1->Color());
    EXPECT_EQ(clWhite, form->Pad1->Parent()->Color());

    form->Show();
    EXPECT_EQ(240, form->ClientWidth());
    EXPECT_EQ(120, form->ClientHeight());
    EXPECT_EQ((std::vector<std::wstring>{L"Create 1", L"Show"}), form->log);
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    ClickAt(form->Handle(), 20, 20);
    EXPECT_EQ(L"Click", form->log.back());

    // The anchors read from the file hold once the window exists.
    form->SetClientWidth(300);
    EXPECT_EQ(160, form->Box1->Width());
}

// An MDI child read from its resource, shown from the start.
class TReadChildForm : public TForm {
    QV_CLASS(TReadChildForm, TForm)
public:
    explicit TReadChildForm(TComponent* AOwner) : TForm(AOwner) {}
    TTestBox* Box1 = nullptr;
    TTestBox* Box2 = nullptr;
    std::vector<std::wstring> log;
    void FormCreate(TObject*) { log.push_back(HandleAllocated() ? L"Create with a window" : L"Create"); }
    void FormShow(TObject*) { log.push_back(L"Show"); }
};

QV_DEFINE_CLASS(TReadChildForm) {
    c.Field(L"Box1", &TReadChildForm::Box1);
    c.Field(L"Box2", &TReadChildForm::Box2);
    c.Method(L"FormCreate", &TReadChildForm::FormCreate);
    c.Method(L"FormShow", &TReadChildForm::FormShow);
}

namespace {

// The application's main form as an MDI frame, shown.
std::unique_ptr<TForm> ShownFrame() {
    std::unique_ptr<TForm> frame(static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TForm>())));
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(20, 20, 500, 400);
    frame->Show();
    return frame;
}

}  // namespace

// Reading makes no window: the form and its controls get theirs once, after
// OnCreate, when the form shows; none is made and destroyed on the way.
TEST_F(WindowTest, AFormReadFromItsResourceMakesEachWindowOnceWhenItShows) {
    const std::unique_ptr<TForm> frame = ShownFrame();
    ASSERT_NE(nullptr, frame->ClientHandle());
    qvtest::WindowWatch watch;
    std::unique_ptr<TReadChildForm> child(CreateForm<TReadChildForm>(Application));
    EXPECT_EQ((std::vector<std::wstring>{L"TReadChildForm", L"TTestBox", L"TTestBox"}), watch.Created());
    EXPECT_EQ(std::vector<std::wstring>{}, watch.Destroyed());
    EXPECT_EQ((std::vector<std::wstring>{L"Create", L"Show"}), child->log);
    EXPECT_TRUE(child->Showing());
    EXPECT_TRUE(IsWindowVisible(child->Box2->Handle()));
    EXPECT_EQ(child.get(), frame->ActiveMDIChild());
    // The anchors read from the file hold with the window made after reading.
    child->SetClientWidth(260);
    EXPECT_EQ(140, child->Box1->Width());
}

// A form made hidden for reading its texts makes no window at all: nothing
// shows, takes the activation or the focus, and the open child stays active.
TEST_F(WindowTest, AHiddenFormIsReadWithoutAnyWindow) {
    const std::unique_ptr<TForm> frame = ShownFrame();
    // Owned by the frame: the hidden one of the same name is the application's.
    std::unique_ptr<TReadChildForm> open(CreateForm<TReadChildForm>(frame.get()));
    ASSERT_TRUE(PumpUntil([&] { return frame->ActiveMDIChild() == open.get(); }));
    qvtest::PumpPending();

    qvtest::WindowWatch watch;
    std::unique_ptr<TReadChildForm> hidden(CreateHiddenForm<TReadChildForm>(Application));
    EXPECT_FALSE(hidden->Visible());
    EXPECT_FALSE(hidden->HandleAllocated());
    EXPECT_EQ(std::vector<std::wstring>{L"Create"}, hidden->log);
    EXPECT_EQ(clGreen, hidden->Box2->Color());
    EXPECT_EQ(TRect(8, 50, 88, 80), hidden->Box2->BoundsRect());
    hidden.reset();
    qvtest::PumpPending();
    EXPECT_EQ(std::vector<std::wstring>{}, watch.Created());
    EXPECT_EQ(std::vector<std::wstring>{}, watch.Destroyed());
    EXPECT_EQ(0, watch.Activations());
    EXPECT_EQ(0, watch.FocusChanges());
    EXPECT_EQ(1, frame->MDIChildCount());
    EXPECT_EQ(open.get(), frame->ActiveMDIChild());
}
