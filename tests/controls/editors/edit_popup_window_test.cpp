// The edit popup window beside a stand-in editor on a shown form: client
// extents by border style and panel side, placement below and above with the
// grip corner and the shadow's cut-out, the frame, shadow and grip on pixels,
// the native frame without a region, and resizing by real drags on the grip
// and the frame.
#include "controls/editors/dropdown/edit_popup_window.h"

#include <gtest/gtest.h>

#include "framework/vcl/colors.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// A control standing in for a drop-down editor.
class TPopupOwner : public TCustomControl, public IqxEditPopupWindowOwner {
public:
    explicit TPopupOwner(TComponent* AOwner) : TCustomControl(AOwner) {}

    void GetPopupOwnerRect(TRect& R) override { R = BoundsRect(); }
    void GetPopupContentSize(TSize& ASize) override { ASize = content; }
    void SetPopupContentBounds(const TRect& R) override { contentBounds = R; }
    void CloseUp(TqxPopupCloseReason AReason) override {
        closeReasons.push_back(AReason);
        if (popup) popup->ClosePopup();
    }
    bool IsPopupSizeAdjustable() override { return true; }
    TqxLookAndFeelKind PopupLookAndFeelKind() override { return lfStandard; }
    IqxTextEditLookupData* PopupLookupList() override { return nullptr; }
    void PopupResizedByUser() override { resized = true; }
    bool PopupSizeRemembered() override { return false; }

    TSize content{120, 60};
    TRect contentBounds;
    std::vector<TqxPopupCloseReason> closeReasons;
    bool resized = false;
    TqxCustomEditPopupWindow* popup = nullptr;
};

struct EditPopupWindowTest : qvtest::ShownFormTest {
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        owner = new TPopupOwner(form);
        owner->SetParent(form);
        owner->SetBounds(10, 10, 160, 22);
        popup = new TqxCustomEditPopupWindow(owner);
        owner->popup = popup;
        popup->SetCaptureFocus(false);
        popup->SetOwnerParent(form);
        popup->SetFitContent(true);
    }
    void TearDown() override {
        if (popup) popup->ClosePopup();
        delete popup;
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    void Open() {
        popup->PopupFor(nullptr);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(popup->Handle()) != FALSE; }));
        popup->UpdateAfterResize();
        popup->SetWindowRegion();
        qvtest::PumpPending();
    }
    TRect OwnerOnScreen() {
        const TPoint p = form->ClientToScreen(TPoint(owner->Left(), owner->Top()));
        return TRect(p.X, p.Y, p.X + owner->Width(), p.Y + owner->Height());
    }

    TPopupOwner* owner = nullptr;
    TqxCustomEditPopupWindow* popup = nullptr;
    POINT cursor{};
};

TEST_F(EditPopupWindowTest, ClientExtentsFollowBorderStyleEdgeShadowAndPanelSide) {
    struct Case {
        TqxEditPopupBorderStyle style;
        bool native;
        bool clientEdge;
        bool shadow;
        Integer side;  // each side without shadow and panel
    };
    const Case cases[] = {
        {epbsDefault, false, false, false, 0}, {epbsSingle, false, false, false, 1},
        {epbsSingle, false, true, false, 3},   {epbsFrame3D, false, true, true, 6},
        {epbsFlat, false, true, false, 3},     {epbsFrame3D, true, true, false, 3},
    };
    TqxCustomEditPopupWindowViewInfo* vi = popup->ViewInfo();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " native " << c.native);
        popup->SetFrameStyle(c.style);
        popup->SetThemedPaint(c.native);
        popup->SetHasClientEdge(c.clientEdge);
        popup->SetDropShadow(c.shadow);
        popup->SetShowSysPanel(false);
        TRect e;
        vi->GetClientExtent(e);
        const Integer shadow = c.shadow ? kEditPopupShadowWidth : 0;
        EXPECT_EQ(TRect(c.side, c.side, c.side + shadow, c.side + shadow), e);

        // The panel lies on the side of the grip, with a separator pixel for a single or native frame.
        popup->SetShowSysPanel(true);
        const Integer separator = c.native || c.style == epbsSingle ? 1 : 0;
        for (Integer corner : {qxgcBottomRight, qxgcTopLeft}) {
            vi->SizeGripCorner = corner;
            vi->GetClientExtent(e);
            const Integer panel = vi->SysPanelHeight + separator;
            EXPECT_GE(vi->SysPanelHeight, GetSystemMetrics(SM_CYHSCROLL));
            EXPECT_EQ(corner == qxgcTopLeft ? c.side + panel : c.side, e.Top);
            EXPECT_EQ(corner == qxgcTopLeft ? c.side + shadow : c.side + shadow + panel, e.Bottom);
        }
    }
}

TEST_F(EditPopupWindowTest, OpensBelowWithTheGripBottomRightAndAboveNearTheScreenBottom) {
    owner->content = TSize(200, 60);  // wider than the editor
    popup->SetDropShadow(true);
    popup->SetFrameStyle(epbsSingle);
    popup->SetShowSysPanel(true);
    popup->SetUserSizeable(true);
    Show();
    Open();
    TRect o = OwnerOnScreen();
    EXPECT_EQ(o.Left, popup->Left());
    EXPECT_EQ(o.Bottom, popup->Top());
    EXPECT_EQ(qxgcBottomRight, popup->ViewInfo()->SizeGripCorner);
    const Integer expectedWidth = owner->content.cx + 2 + kEditPopupShadowWidth;
    EXPECT_EQ(expectedWidth, popup->Width());
    EXPECT_EQ(popup->ViewInfo()->ClientRect, owner->contentBounds);
    popup->ClosePopup();

    // Near the bottom of the work area the popup opens above, 3 pixels lower so
    // that its shadow lies over the editor, whose part is cut out of the region.
    TRect area;
    GetMonitorWorkArea(TPoint(o.Left, o.Top), area);
    form->SetTop(area.Bottom - 60);
    qvtest::PumpPending();
    Open();
    o = OwnerOnScreen();
    EXPECT_EQ(qxgcTopRight, popup->ViewInfo()->SizeGripCorner);
    EXPECT_EQ(o.Top - popup->Height() + kEditPopupShadowWidth, popup->Top());
    EXPECT_TRUE(popup->ViewInfo()->GripAtTop());
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(popup->Handle(), region));
    const Integer bottom = popup->Height() - 1;
    EXPECT_FALSE(PtInRegion(region, 20, bottom));                 // over the editor
    EXPECT_TRUE(PtInRegion(region, popup->Width() - 2, bottom));  // the shadow beyond it
    EXPECT_FALSE(PtInRegion(region, popup->Width() - 1, 1));      // the shadow's offset corner
    DeleteObject(region);

    // The grip sits in the top-right corner, its dots mirrored toward it.
    const TRect grip = popup->ViewInfo()->SizeGripRect;
    EXPECT_EQ(popup->ViewInfo()->InnerRect.Top, grip.Top);
    EXPECT_EQ(popup->ViewInfo()->InnerRect.Right, grip.Right);
    const COLORREF face = ColorToRGB(clBtnFace);
    qvtest::Pixels pixels;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        pixels = qvtest::CaptureClient(popup->Handle());
        int notFace = 0;
        for (int y = grip.Top; y < grip.Bottom; ++y)
            for (int x = grip.Left; x < grip.Right; ++x) notFace += pixels.At(x, y) != face;
        return notFace > 0;
    }));
    EXPECT_EQ(face, pixels.At(grip.Left + 1, grip.Bottom - 2));  // away from the corner
}

TEST_F(EditPopupWindowTest, FrameShadowAndGripPaintWhereTheyBelong) {
    popup->SetDropShadow(true);
    popup->SetFrameStyle(epbsSingle);
    popup->SetShowSysPanel(true);
    popup->SetUserSizeable(true);
    Show();
    Open();
    TqxCustomEditPopupWindowViewInfo* vi = popup->ViewInfo();
    const COLORREF text = ColorToRGB(clBtnText);
    const COLORREF shadow = ColorToRGB(clBtnShadow);
    const COLORREF face = ColorToRGB(clBtnFace);
    const Integer w = popup->Width(), h = popup->Height();
    qvtest::Pixels pixels;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        pixels = qvtest::CaptureClient(popup->Handle());
        return pixels.At(0, h / 2) == text;
    }));
    EXPECT_EQ(text, pixels.At(w / 2, 0));                              // frame
    EXPECT_EQ(text, pixels.At(w - kEditPopupShadowWidth - 1, h / 2));  // its right side
    EXPECT_EQ(shadow, pixels.At(w - 1, h / 2));                        // shadow
    EXPECT_EQ(shadow, pixels.At(w / 2, h - 1));
    // The grip's bottom-right corner: the system grip's dots, not all of it the face colour.
    const TRect grip = vi->SizeGripRect;
    EXPECT_EQ(grip.Right, vi->InnerRect.Right);
    EXPECT_EQ(grip.Bottom, vi->InnerRect.Bottom);
    int notFace = 0;
    for (int y = grip.Top; y < grip.Bottom; ++y)
        for (int x = grip.Left; x < grip.Right; ++x) notFace += pixels.At(x, y) != face;
    EXPECT_GT(notFace, 0);
    EXPECT_EQ(face, pixels.At(grip.Left + 1, grip.Top + 1));  // the grip's dots are toward the corner
}

TEST_F(EditPopupWindowTest, TheNativeFrameIsOnePixelAndSetsNoRegion) {
    popup->SetThemedPaint(true);
    popup->SetDropShadow(true);
    Show();
    Open();
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(ERROR, GetWindowRgn(popup->Handle(), region));
    DeleteObject(region);
    TRect e;
    popup->ViewInfo()->GetClientExtent(e);
    EXPECT_EQ(1, e.Left);
    qvtest::Pixels pixels;
    ASSERT_TRUE(qvtest::PumpUntil([&] {
        pixels = qvtest::CaptureClient(popup->Handle());
        return pixels.At(0, 5) == ColorToRGB(clBtnText);
    }));
}

TEST_F(EditPopupWindowTest, TheGripResizesTowardItsCornerAndTheFarFrameDoesNothing) {
    popup->SetFrameStyle(epbsSingle);
    popup->SetShowSysPanel(true);
    popup->SetUserSizeable(true);
    Show();
    Open();
    const HWND wnd = popup->Handle();
    const Integer width = popup->Width(), height = popup->Height();
    const TRect grip = popup->ViewInfo()->SizeGripSizingRect;

    // The left frame of a popup whose grip is bottom-right resizes nothing.
    qvtest::MoveMouseTo(wnd, 0, height / 2);
    qvtest::PressMouseButton();
    qvtest::MoveMouseTo(wnd, -30, height / 2);
    qvtest::ReleaseMouseButton();
    EXPECT_FALSE(popup->Resizing());
    EXPECT_EQ(width, popup->Width());
    EXPECT_FALSE(owner->resized);

    // The grip grows the popup right and down; the window takes the size on release.
    const Integer gx = (grip.Left + grip.Right) / 2, gy = (grip.Top + grip.Bottom) / 2;
    qvtest::MoveMouseTo(wnd, gx, gy);
    qvtest::PressMouseButton();
    EXPECT_TRUE(popup->Resizing());
    qvtest::MoveMouseTo(wnd, gx + 40, gy + 30);
    EXPECT_EQ(width, popup->Width());  // only the ghost frame moves meanwhile
    qvtest::ReleaseMouseButton();
    EXPECT_FALSE(popup->Resizing());
    EXPECT_TRUE(owner->resized);
    EXPECT_EQ(width + 40, popup->Width());
    EXPECT_EQ(height + 30, popup->Height());
    EXPECT_EQ(popup->ViewInfo()->ClientRect, owner->contentBounds);

    // Dragged far left, the popup still overlaps the editor by a pixel (and keeps its minimum).
    const TRect grip2 = popup->ViewInfo()->SizeGripSizingRect;
    qvtest::MoveMouseTo(wnd, (grip2.Left + grip2.Right) / 2, (grip2.Top + grip2.Bottom) / 2);
    qvtest::PressMouseButton();
    qvtest::MoveMouseTo(wnd, -400, (grip2.Top + grip2.Bottom) / 2);
    qvtest::ReleaseMouseButton();
    TSize minimum;
    popup->GetMinSize(minimum);
    EXPECT_EQ(std::max<Integer>(1, minimum.cx), popup->Width());
}

TEST_F(EditPopupWindowTest, TheCloseButtonClosesOnlyWhenReleasedOnIt) {
    popup->SetFrameStyle(epbsSingle);
    popup->SetShowSysPanel(true);
    popup->SetShowCloseButton(true);
    Show();
    Open();
    const HWND wnd = popup->Handle();
    const TRect button = popup->ViewInfo()->CloseButtonRect;
    ASSERT_FALSE(button.IsEmpty());
    const Integer bx = (button.Left + button.Right) / 2, by = (button.Top + button.Bottom) / 2;
    qvtest::MoveMouseTo(wnd, bx, by);
    qvtest::PressMouseButton();
    EXPECT_EQ(qxbsPressed, popup->ViewInfo()->CloseButtonState);
    qvtest::MoveMouseTo(wnd, bx + 60, by);
    qvtest::ReleaseMouseButton();
    EXPECT_TRUE(owner->closeReasons.empty());
    EXPECT_TRUE(IsPopupWindowOpen(popup));

    qvtest::ClickAt(wnd, bx, by);
    ASSERT_EQ(1u, owner->closeReasons.size());
    EXPECT_EQ(pcrOther, owner->closeReasons[0]);
    EXPECT_FALSE(IsPopupWindowOpen(popup));
}

}  // namespace

namespace {

// A character forwarded to an open popup reaches the focused window whole, a
// character outside the low byte included.
TEST_F(EditPopupWindowTest, AForwardedCharacterReachesTheFocusedWindowWhole) {
    auto* target = new TEdit(form);
    target->SetParent(form);
    target->SetBounds(10, 100, 120, 22);
    Show();
    Open();
    target->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == target->Handle(); }));
    for (WideChar c : {L'A', L'\u4E2D'}) PostMessageW(popup->Handle(), CM_QX_POPUPFORWARDCHAR, c, 0);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return target->Text().size() == 2; }));
    EXPECT_EQ(L"A\u4E2D", target->Text());
    popup->ClosePopup();
    PostMessageW(popup->Handle(), CM_QX_POPUPFORWARDCHAR, L'B', 0);
    qvtest::PumpPending();
    EXPECT_EQ(L"A\u4E2D", target->Text());  // only while open
}

}  // namespace
