// Mouse: enter and leave over windowed and windowless controls, capture while
// a button is held, clicks, a double click on native controls letting the
// mouse go, context menus on a right click, and an exception thrown by a click
// handler.
#include "tests/framework/vcl/window_fixture.h"

#include "tests/support/dialog_driver.h"

#include <windowsx.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "framework/vcl/edit_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/tree_view.h"

using qvtest::ClickAt;
using qvtest::MoveMouseTo;
using qvtest::PumpUntil;

namespace {

class TClicks : public TObject {
public:
    int clicks = 0;
    bool throwing = false;
    void Click(TObject*) {
        ++clicks;
        if (throwing) throw EConvertError(L"'x' is not a valid integer value");
    }
};

// Where each control was asked for its context menu.
class TContextRequests : public TObject {
public:
    std::vector<std::pair<TObject*, TPoint>> requests;
    void Popup(TObject* Sender, TPoint MousePos, bool& Handled) {
        requests.emplace_back(Sender, MousePos);
        Handled = true;
    }
};

// The native class of TDragDetectingBox: as the platform's tree view does, it
// follows the second press of a double click in a loop of its own (it looks
// for a drag), which takes the release.
constexpr wchar_t kDragDetectingClass[] = L"QvDragDetectingBox";

LRESULT CALLBACK DragDetectingProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_LBUTTONDBLCLK) {
        POINT p{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        ClientToScreen(Wnd, &p);
        DragDetect(Wnd, p);
        return 0;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

void RegisterDragDetectingClass() {
    static const bool registered = [] {
        WNDCLASSEXW c{};
        c.cbSize = sizeof(c);
        c.style = CS_DBLCLKS;
        c.lpfnWndProc = DragDetectingProc;
        c.hInstance = GetModuleHandleW(nullptr);
        c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        c.lpszClassName = kDragDetectingClass;
        return RegisterClassExW(&c) != 0;
    }();
    ASSERT_TRUE(registered);
}

// The modifiers of each press the control layer hears.
struct TPressShifts : TObject {
    std::vector<TShiftState> shifts;
    void MouseDown(TObject*, TMouseButton, TShiftState Shift, Integer, Integer) { shifts.push_back(Shift); }
};

// Counts the releases the control layer hears.
struct TReleaseCount : TObject {
    int releases = 0;
    void MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { ++releases; }
};

}  // namespace

// A framework control over that native class.
class TDragDetectingBox : public TWinControl {
    QV_CLASS(TDragDetectingBox, TWinControl)
public:
    explicit TDragDetectingBox(TComponent* AOwner) : TWinControl(AOwner) {
        SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks});
    }

protected:
    void CreateParams(TCreateParams& Params) override {
        TWinControl::CreateParams(Params);
        CreateSubClass(Params, kDragDetectingClass);
    }
};

QV_DEFINE_CLASS(TDragDetectingBox) {}

class MouseTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 200);
        box = new TTestBox(form);
        box->SetBounds(10, 10, 60, 40);
        box->SetParent(form);
        pad = new TTestPad(form);
        pad->SetBounds(150, 10, 40, 40);
        pad->SetParent(form);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
        MoveMouseTo(form->Handle(), 250, 150);
        ASSERT_TRUE(PumpUntil([&] { return Application->MouseControl() == form; }));
    }
    TForm* form = nullptr;
    TTestBox* box = nullptr;
    TTestPad* pad = nullptr;
};

// A double click on a native control lets the mouse go, whichever class: one
// that follows the second press in a loop of its own takes its release, which
// the control layer is told of, so the next click into another control gives
// that control the focus.
TEST_F(MouseTest, ADoubleClickOnANativeControlLetsTheMouseGoForTheNextClick) {
    RegisterDragDetectingClass();
    if (HasFatalFailure()) return;
    auto* next = new TEdit(form);
    next->SetParent(form);
    next->SetBounds(200, 150, 80, 24);
    struct Row {
        const char* name;
        std::function<TWinControl*()> make;
    };
    const Row rows[] = {
        {"a class detecting a drag", [&]() -> TWinControl* { return new TDragDetectingBox(form); }},
        {"a tree view",
         [&]() -> TWinControl* {
             auto* tree = new TTreeView(form);
             tree->SetParent(form);
             tree->Items()->Add(nullptr, L"Node");
             return tree;
         }},
        {"a list box",
         [&]() -> TWinControl* {
             auto* list = new TListBox(form);
             list->SetParent(form);
             list->Items()->Add(L"Item");
             return list;
         }},
        {"an edit",
         [&]() -> TWinControl* {
             auto* edit = new TEdit(form);
             edit->SetParent(form);
             edit->SetText(L"word");
             return edit;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TWinControl* control = row.make();
        control->SetParent(form);
        control->SetBounds(80, 60, 100, 80);
        TReleaseCount count;
        control->OnMouseUp = TMouseEvent(&count, &TReleaseCount::MouseUp);
        control->SetFocus();
        qvtest::PumpPending();
        qvtest::DoubleClickAt(control->Handle(), 12, 8);
        qvtest::PumpPending();
        EXPECT_EQ(nullptr, GetCapture());
        EXPECT_FALSE(control->MouseCapture());
        EXPECT_EQ(2, count.releases) << "each click's release reached the control layer";
        ClickAt(next->Handle(), 8, 10);
        EXPECT_TRUE(next->Focused());
        delete control;
        qvtest::PumpPending();
    }
}

TEST_F(MouseTest, EnterAndLeaveFollowTheMouse) {
    // Each enter is matched by one leave; the control under the mouse has one more.
    auto inside = [](auto* c) { return c->EnterCount >= 1 && c->EnterCount == c->LeaveCount + 1; };
    auto outside = [](auto* c) { return c->EnterCount == c->LeaveCount; };
    MoveMouseTo(form->Handle(), 30, 30);
    ASSERT_TRUE(PumpUntil([&] { return inside(box) && Application->MouseControl() == box; }));
    MoveMouseTo(form->Handle(), 160, 20);  // onto the windowless pad
    ASSERT_TRUE(PumpUntil([&] { return inside(pad) && outside(box); }));
    EXPECT_EQ(pad, Application->MouseControl());
    MoveMouseTo(form->Handle(), 250, 150);
    ASSERT_TRUE(PumpUntil([&] { return outside(pad) && outside(box); }));
    EXPECT_EQ(form, Application->MouseControl());
}

// A click or press given modifiers reaches the control with them, and leaves
// none of them held: the verbs every modified click of the tests goes through.
TEST_F(MouseTest, AModifiedClickCarriesItsModifiersAndLeavesNoneHeld) {
    TPressShifts presses;
    box->OnMouseDown = TMouseEvent(&presses, &TPressShifts::MouseDown);
    const HWND h = form->Handle();
    const struct {
        const char* name;
        std::function<void()> press;
        bool ctrl, shift;
    } rows[] = {
        {"plain", [&] { ClickAt(h, 30, 30); }, false, false},
        {"Ctrl", [&] { ClickAt(h, 30, 30, {VK_CONTROL}); }, true, false},
        {"Shift", [&] { ClickAt(h, 30, 30, {VK_SHIFT}); }, false, true},
        {"Ctrl+Shift",
         [&] {
             ClickAt(h, 30, 30, {VK_CONTROL, VK_SHIFT});
         },
         true, true},
        {"a press with Ctrl",
         [&] {
             MoveMouseTo(h, 30, 30);
             qvtest::PressMouseButton({VK_CONTROL});
             qvtest::ReleaseMouseButton();
         },
         true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        presses.shifts.clear();
        row.press();
        ASSERT_EQ(1u, presses.shifts.size());
        EXPECT_EQ(row.ctrl, presses.shifts[0].Contains(ssCtrl));
        EXPECT_EQ(row.shift, presses.shifts[0].Contains(ssShift));
        EXPECT_GE(GetKeyState(VK_CONTROL), 0);
        EXPECT_GE(GetKeyState(VK_SHIFT), 0);
        EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0);
        EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    }
}

TEST_F(MouseTest, PressCapturesAndReleaseOutsideIsNoClick) {
    TClicks clicks;
    box->OnClick = TNotifyEvent(&clicks, &TClicks::Click);
    ClickAt(form->Handle(), 30, 30);
    EXPECT_EQ(1, clicks.clicks);

    // Pressed on the control, released elsewhere: the control kept the mouse
    // and sees the release, but that is no click.
    MoveMouseTo(form->Handle(), 30, 30);
    INPUT down{};
    down.type = INPUT_MOUSE;
    down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &down, sizeof(down));
    ASSERT_TRUE(PumpUntil([&] { return box->MouseCapture(); }));
    EXPECT_EQ(box->Handle(), GetCapture());
    MoveMouseTo(form->Handle(), 250, 150);
    INPUT up = down;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &up, sizeof(up));
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == nullptr; }));
    EXPECT_EQ(1, clicks.clicks);
    EXPECT_FALSE(box->ControlState().Contains(csClicked));

    // A windowless control clicks through its parent.
    pad->OnClick = TNotifyEvent(&clicks, &TClicks::Click);
    ClickAt(form->Handle(), 160, 20);
    EXPECT_EQ(2, clicks.clicks);
}

// A modal window that shows while a button is held on a control takes the
// mouse: the press ends there, the control is told (WM_CANCELMODE, once) and
// lets the mouse go, windowed or windowless, whichever modal window it is;
// the button let go after is no click.
TEST_F(MouseTest, AModalWindowShownDuringAPressEndsIt) {
    enum class Modal { OwnedBox, ApplicationBox, ModalForm };
    struct Row {
        const char* name;
        Modal modal;
        bool windowless;
    };
    const Row rows[] = {{"a box owned by the form", Modal::OwnedBox, false},
                        {"the application's box", Modal::ApplicationBox, false},
                        {"a form shown modal", Modal::ModalForm, false},
                        {"a box, over a windowless control", Modal::OwnedBox, true}};
    TClicks clicks;
    box->OnClick = TNotifyEvent(&clicks, &TClicks::Click);
    pad->OnClick = TNotifyEvent(&clicks, &TClicks::Click);
    TForm* modal = NewForm(150, 100);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TControl* pressed = row.windowless ? static_cast<TControl*>(pad) : box;
        const int& cancels = row.windowless ? pad->CancelModeCount : box->CancelModeCount;
        const int cancelsBefore = cancels;
        MoveMouseTo(form->Handle(), pressed->Left() + 10, pressed->Top() + 10);
        qvtest::PressMouseButton();
        ASSERT_TRUE(PumpUntil([&] { return Application->CaptureControl() == pressed; }));
        {
            qvtest::DialogDriver driver;
            switch (row.modal) {
            case Modal::OwnedBox:
                driver.AnswerMessageBox(IDOK);
                MessageBoxW(form->Handle(), L"Meanwhile", L"Box", MB_OK);
                break;
            case Modal::ApplicationBox:
                driver.AnswerMessageBox(IDOK);
                Application->MessageBox(L"Meanwhile", L"Box", MB_OK);
                break;
            case Modal::ModalForm:
                driver.Then([&] { return IsWindowVisible(modal->Handle()) != FALSE; },
                            [&] { modal->SetModalResult(mrOk); });
                modal->ShowModal();
                break;
            }
            EXPECT_TRUE(driver.Done());
        }
        EXPECT_EQ(cancels, cancelsBefore + 1) << "told once";
        EXPECT_EQ(Application->CaptureControl(), nullptr);
        EXPECT_EQ(GetCapture(), nullptr);
        qvtest::ReleaseMouseButton();
        qvtest::PumpPending();
        EXPECT_EQ(clicks.clicks, 0);
        EXPECT_FALSE(pressed->ControlState().Contains(csClicked));
    }
}

TEST_F(MouseTest, AnExceptionInAHandlerIsReportedAndTheProgramGoesOn) {
    TClicks clicks;
    clicks.throwing = true;
    box->OnClick = TNotifyEvent(&clicks, &TClicks::Click);
    ClickAt(form->Handle(), 30, 30);
    ASSERT_EQ(1, clicks.clicks);
    EXPECT_EQ(std::vector<std::wstring>{L"'x' is not a valid integer value"}, reported);
    // The window still works.
    clicks.throwing = false;
    ClickAt(form->Handle(), 50, 40);  // far enough away not to be a double click
    EXPECT_EQ(2, clicks.clicks);
    EXPECT_EQ(1u, reported.size());
}

TEST_F(WindowTest, ExceptionsOfTimersAndMessageWindowsGoToTheHandler) {
    struct TThrower : TObject {
        HWND wnd = nullptr;
        void WndProc(TMessage& Message) {
            if (Message.Msg == WM_USER) throw Exception(L"from a message window");
            Message.Result = DefWindowProcW(wnd, Message.Msg, Message.WParam, Message.LParam);
        }
    } thrower;
    thrower.wnd = AllocateHWnd(TWndMethod(&thrower, &TThrower::WndProc));
    EXPECT_EQ(0, SendMessageW(thrower.wnd, WM_USER, 0, 0));
    DeallocateHWnd(thrower.wnd);
    EXPECT_EQ(std::vector<std::wstring>{L"from a message window"}, reported);

    // A silent abort reports nothing.
    thrower.wnd = AllocateHWnd(TWndMethod(&thrower, &TThrower::WndProc));
    struct TAborter : TObject {
        void Click(TObject*) { throw EAbort(L""); }
    } aborter;
    TForm* form = NewForm();
    auto* box = new TTestBox(form);
    box->SetParent(form);
    box->OnClick = TNotifyEvent(&aborter, &TAborter::Click);
    box->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(2, 2));
    SendMessageW(box->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    DeallocateHWnd(thrower.wnd);
    EXPECT_EQ(1u, reported.size());
}

TEST_F(MouseTest, ARightClickAsksWindowedAndWindowlessControlsForTheirContextMenu) {
    TContextRequests requests;
    box->OnContextPopup = TContextPopupEvent(&requests, &TContextRequests::Popup);
    pad->OnContextPopup = TContextPopupEvent(&requests, &TContextRequests::Popup);
    for (TControl* control : std::initializer_list<TControl*>{box, pad}) {
        MoveMouseTo(form->Handle(), control->Left() + 7, control->Top() + 9);
        INPUT input[2]{};
        input[0].type = input[1].type = INPUT_MOUSE;
        input[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
        input[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
        SendInput(2, input, sizeof(INPUT));
        ASSERT_TRUE(PumpUntil([&] { return !requests.requests.empty(); }));
        EXPECT_EQ(requests.requests.size(), 1u);  // once: the release asks, not the window's parents too
        EXPECT_EQ(requests.requests.back().first, control);
        EXPECT_EQ(requests.requests.back().second, TPoint(7, 9));
        requests.requests.clear();
    }
}
