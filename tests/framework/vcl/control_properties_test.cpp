// Control properties kept for the libraries built on the window layer: parent
// background, reading order, input method, align requests, and the monitor a
// form is on.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/rtl/properties.h"
#include "framework/vcl/screen.h"

using qvtest::PumpUntil;

namespace {

// Records the messages a control receives, then lets it handle them.
class TMessageLog : public TObject {
public:
    explicit TMessageLog(TControl* control) : control_(control), old_(control->WindowProc) {
        control->WindowProc = TWndMethod(this, &TMessageLog::Hear);
    }
    ~TMessageLog() override { control_->WindowProc = old_; }
    int Count(UINT msg) const { return static_cast<int>(std::count(heard.begin(), heard.end(), msg)); }
    std::vector<UINT> heard;
    WPARAM lastWParam = 0;

private:
    void Hear(TMessage& Message) {
        heard.push_back(Message.Msg);
        lastWParam = Message.WParam;
        old_(Message);
    }
    TControl* control_;
    TWndMethod old_;
};

class TAlignCounter : public TTestPad {
public:
    using TTestPad::TTestPad;
    int requests = 0;
    void RequestAlign() override {
        ++requests;
        TTestPad::RequestAlign();
    }
};

}  // namespace

TEST_F(WindowTest, ParentBackgroundIsAControlStyleAndItsChangeIsTold) {
    TForm* form = NewForm();
    auto* box = new TTestBox(form);
    box->SetParent(form);
    TMessageLog log(box);
    EXPECT_FALSE(box->ParentBackground());
    box->SetParentBackground(true);
    EXPECT_TRUE(box->ControlStyle().Contains(csParentBackground));
    EXPECT_EQ(1, log.Count(CM_PARENTBACKGROUNDCHANGED));
    EXPECT_EQ(1u, log.lastWParam);
    box->SetParentBackground(true);  // no change, no message
    EXPECT_EQ(1, log.Count(CM_PARENTBACKGROUNDCHANGED));
    box->SetParentBackground(false);
    EXPECT_FALSE(box->ControlStyle().Contains(csParentBackground));
    EXPECT_EQ(2, log.Count(CM_PARENTBACKGROUNDCHANGED));
}

TEST_F(WindowTest, ReadingOrderPassesToChildrenThatFollowTheirParent) {
    TForm* form = NewForm();
    auto* panel = new TTestBox(form);
    panel->SetParent(form);
    auto* follower = new TTestPad(form);
    follower->SetParent(panel);
    auto* own = new TTestPad(form);
    own->SetParent(panel);
    own->SetBiDiMode(bdLeftToRight);
    own->SetBiDiMode(bdRightToLeftNoAlign);
    EXPECT_FALSE(own->ParentBiDiMode());

    form->SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(bdRightToLeft, panel->BiDiMode());
    EXPECT_EQ(bdRightToLeft, follower->BiDiMode());
    EXPECT_TRUE(follower->ParentBiDiMode());
    EXPECT_EQ(bdRightToLeftNoAlign, own->BiDiMode());
    // A child that joins follows; one that turns ParentBiDiMode back on takes it.
    auto* late = new TTestPad(form);
    late->SetParent(panel);
    EXPECT_EQ(bdRightToLeft, late->BiDiMode());
    own->SetParentBiDiMode(true);
    EXPECT_EQ(bdRightToLeft, own->BiDiMode());
    // Text still reads left to right.
    EXPECT_FALSE(follower->UseRightToLeftReading());
    EXPECT_FALSE(form->UseRightToLeftReading());
}

TEST_F(WindowTest, NewControlPropertiesArePublished) {
    TForm* form = NewForm();
    auto* box = new TTestBox(form);
    SetEnumProp(box, L"BiDiMode", L"bdRightToLeftReadingOnly");
    SetEnumProp(box, L"ImeMode", L"imChinese");
    SetStrProp(box, L"ImeName", L"Pinyin");
    SetOrdProp(box, L"ParentBackground", 1);
    EXPECT_EQ(bdRightToLeftReadingOnly, box->BiDiMode());
    EXPECT_FALSE(box->ParentBiDiMode());
    EXPECT_EQ(imChinese, box->ImeMode());
    EXPECT_EQ(L"Pinyin", box->ImeName());
    EXPECT_TRUE(box->ParentBackground());
    EXPECT_EQ(L"imDontCare", GetEnumProp(new TTestBox(form), L"ImeMode"));
    EXPECT_EQ(L"dmActiveForm", GetEnumProp(form, L"DefaultMonitor"));
    EXPECT_EQ(L"bdLeftToRight", GetEnumProp(form, L"BiDiMode"));
}

TEST_F(WindowTest, AnAlignedControlRequestsAlignmentWhenItChanges) {
    TForm* form = NewForm();
    auto* pad = new TAlignCounter(form);
    pad->SetParent(form);
    pad->SetAlign(alTop);
    EXPECT_EQ(1, pad->requests);
    pad->SetHeight(30);
    EXPECT_EQ(2, pad->requests);
    EXPECT_EQ(30, pad->Height());
    EXPECT_EQ(form->ClientWidth(), pad->Width());
    pad->SetVisible(false);
    EXPECT_EQ(3, pad->requests);
    pad->SetAlign(alNone);
    pad->SetVisible(true);
    pad->SetLeft(5);
    EXPECT_EQ(4, pad->requests);  // unaligned moves ask nothing; giving up alTop did
}

TEST_F(WindowTest, AFormIsOnTheMonitorItsWindowIsOn) {
    TForm* form = NewForm();
    form->Show();
    TMonitor* monitor = form->Monitor();
    ASSERT_NE(nullptr, monitor);
    EXPECT_EQ(Screen->MonitorFromWindow(form->Handle()), monitor);
    // Counting the monitors again keeps the objects handed out.
    Screen->MonitorCount();
    EXPECT_EQ(monitor, form->Monitor());
    EXPECT_TRUE(monitor->Primary());

    // Centred on the screen: on the default monitor's work area.
    TForm* other = NewForm(100, 80);
    other->SetPosition(poScreenCenter);
    other->SetDefaultMonitor(dmMainForm);
    other->Show();
    const TRect area = monitor->WorkareaRect();
    EXPECT_EQ(area.Left + (area.Width() - other->Width()) / 2, other->Left());
    EXPECT_EQ(area.Top + (area.Height() - other->Height()) / 2, other->Top());
}

// A form centred on another is centred on it, but stays within the work area:
// a window off the screen is never shown. Centred on a minimised form, it is
// centred on the work area.
TEST_F(WindowTest, AFormCentredOnAnotherStaysOnTheScreen) {
    const TRect area = Screen->MonitorFromPoint(TPoint(0, 0))->WorkareaRect();
    struct Row {
        const char* name;
        int left, top;
        bool minimised;
        TPoint expected;
    };
    const Row rows[] = {
        {"inside", 100, 100, false, TPoint(150, 125)},
        {"off right and bottom", area.Right - 60, area.Bottom - 40, false, TPoint(area.Right - 200, area.Bottom - 150)},
        {"off left and top", area.Left - 280, area.Top - 190, false, TPoint(area.Left, area.Top)},
        {"far off", 3 * area.Right, 3 * area.Bottom, false, TPoint(area.Right - 200, area.Bottom - 150)},
        {"minimised", 100, 100, true,
         TPoint(area.Left + (area.Width() - 200) / 2, area.Top + (area.Height() - 150) / 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TForm* owner = NewForm();
        owner->SetBounds(row.left, row.top, 300, 200);
        owner->Show();
        if (row.minimised) ShowWindow(owner->Handle(), SW_MINIMIZE);
        auto* form = CreateForm<TForm>(owner);
        form->SetBounds(0, 0, 200, 150);
        form->SetPosition(poOwnerFormCenter);
        form->Show();
        RECT r{};
        GetWindowRect(form->Handle(), &r);
        EXPECT_EQ(row.expected.X, r.left);
        EXPECT_EQ(row.expected.Y, r.top);
        delete form;
    }
}

TEST_F(WindowTest, AWindowNamesItsControlOnlyWhileItExists) {
    TForm* form = NewForm();
    auto* box = new TTestBox(form);
    box->SetParent(form);
    const HWND first = box->Handle();
    EXPECT_EQ(TWinControl::FindControl(first), box);
    EXPECT_EQ(TWinControl::FindControl(form->Handle()), form);
    EXPECT_EQ(TWinControl::FindControl(GetDesktopWindow()), nullptr);

    // (The window is made again at once where its form shows, else when asked for.)
    box->RecreateWnd();
    const HWND second = box->Handle();
    ASSERT_FALSE(IsWindow(first));
    EXPECT_EQ(TWinControl::FindControl(first), nullptr);
    EXPECT_EQ(TWinControl::FindControl(second), box);

    // A native window inside a control's window names no control of its own.
    const HWND native = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, second, nullptr, nullptr, nullptr);
    EXPECT_EQ(TWinControl::FindControl(native), nullptr);
    EXPECT_EQ(TWinControl::FindOwningControl(native), box);

    delete box;
    EXPECT_EQ(TWinControl::FindControl(second), nullptr);
}
