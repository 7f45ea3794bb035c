// The group box on a shown form, on pixels: a top caption with its children
// aligned below the caption band, captions in every place, a turned left
// caption (a raster font becomes Arial), a caption read right to left, the
// frame of every border style with and without Ctl3D, and the theme's frame
// of every border style enabled and disabled; the caption's accelerator
// moving the focus into the group.
#include "controls/editors/checkradio/group_box.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "controls/editors/checkradio/radio_button.h"
#include "controls/foundation/themes.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/gdi_handles.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

struct GroupBoxTest : qvtest::ShownFormTest {
    void SetUp() override {
        ShownFormTest::SetUp();
        form->SetBounds(40, 40, 420, 300);
        box = new TqxGroupBox(form);
        box->SetParent(form);
        box->SetBounds(10, 10, 361, 177);
        box->SetCaption(L"Port");
        box->GetStyle()->LookAndFeel()->SetNativeStyle(false);
    }
    TqxGroupBoxViewInfo* ViewInfo() { return static_cast<TqxGroupBoxViewInfo*>(box->GetViewInfo()); }
    // Height of "Qq" in the caption font.
    Integer CaptionHeight() {
        TBitmap bitmap;
        bitmap.SetSize(1, 1);
        bitmap.Canvas()->SetFont(box->CaptionFont());
        return bitmap.Canvas()->TextHeight(L"Qq");
    }
    // Pixels of the group box whose colour is `color`, in `area`.
    int Count(const qvtest::Pixels& pixels, TColor color, const TRect& area) {
        const COLORREF rgb = qvtest::Rgb(color) & 0xFFFFFF;
        int n = 0;
        for (int y = std::max<int>(area.Top, 0); y < std::min<int>(area.Bottom, pixels.height); ++y)
            for (int x = std::max<int>(area.Left, 0); x < std::min<int>(area.Right, pixels.width); ++x)
                n += pixels.At(x, y) == rgb;
        return n;
    }

    TqxGroupBox* box = nullptr;
};

TEST_F(GroupBoxTest, ATopCaptionLeavesItsBandAndChildrenStartBelowIt) {
    auto* child = new TqxRadioButton(form);
    child->SetParent(box);
    child->SetAlign(alClient);
    Show();
    const Integer h = CaptionHeight();
    EXPECT_EQ(child->Top(), h + 3);
    const TRect caption = ViewInfo()->CaptionRect;
    EXPECT_EQ(caption.Left, 8);
    EXPECT_EQ(caption.Top, 0);
    EXPECT_EQ(caption.Bottom, h);
    // The caption's ink lies in its rectangle.
    child->SetVisible(false);
    qvtest::PumpPending();
    box->Repaint();
    const qvtest::Pixels pixels = qvtest::CaptureClient(box->Handle());
    const int ink = Count(pixels, clBtnText, TRect(0, 0, box->Width(), box->Height()));
    EXPECT_GT(ink, 0);
    EXPECT_EQ(Count(pixels, clBtnText, caption), ink);
}

TEST_F(GroupBoxTest, CaptionsTakeTheirPlaces) {
    struct Case {
        TqxCaptionAlignment alignment;
        bool vertical;  // turned
    };
    const Case cases[] = {{alTopLeft, false},      {alTopCenter, false},   {alTopRight, false},   {alBottomLeft, false},
                          {alBottomCenter, false}, {alBottomRight, false}, {alLeftTop, true},     {alLeftCenter, true},
                          {alLeftBottom, true},    {alRightTop, true},     {alRightCenter, true}, {alRightBottom, true},
                          {alCenterCenter, false}};
    auto* child = new TqxRadioButton(form);
    child->SetParent(box);
    child->SetAlign(alClient);
    Show();
    const Integer W = box->Width();
    const Integer H = box->Height();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        box->SetAlignment(c.alignment);
        qvtest::PumpPending();
        const TRect r = ViewInfo()->CaptionRect;
        EXPECT_EQ(r.Width() < r.Height(), c.vertical);
        // The children keep out of the caption's band: h + 3 on its side.
        const Integer band = CaptionHeight() + 3;
        const TRect placed = child->BoundsRect();
        switch (CaptionSideOf(c.alignment)) {
        case csdTop:
            EXPECT_EQ(r.Top, 0);
            EXPECT_EQ(placed.Top, band);
            break;
        case csdBottom:
            EXPECT_EQ(r.Bottom, H - 2);
            EXPECT_EQ(placed.Bottom, H - band);
            break;
        case csdLeft:
            EXPECT_EQ(r.Left, -1);
            EXPECT_EQ(placed.Left, band);
            break;
        case csdRight:
            EXPECT_EQ(r.Right, W + 1);
            EXPECT_EQ(placed.Right, W - band);
            break;
        default:
            EXPECT_NEAR((r.Top + r.Bottom) / 2, H / 2, 1);
            EXPECT_LT(placed.Top, band);
            break;
        }
    }
}

// A bitmap font: "Small Fonts", which Windows has; under Wine it is taken from
// Wine's font folder for this process (a prefix made before Wine's fonts were
// installed has none).
struct BitmapFont {
    static constexpr const wchar_t* kName = L"Small Fonts";
    static constexpr const wchar_t* kWineFile = L"Z:\\usr\\share\\wine\\fonts\\smalle.fon";
    // Added before any font of the name is made: a made font keeps the face it was mapped to.
    BitmapFont() { added = AddFontResourceExW(kWineFile, FR_PRIVATE, nullptr) > 0; }
    ~BitmapFont() {
        if (added) RemoveFontResourceExW(kWineFile, FR_PRIVATE, nullptr);
    }
    static bool IsBitmapFont() {
        TWindowDC screen(nullptr);
        TFont font;
        font.SetName(kName);
        TDCSelection selection(screen, font.Handle());
        TEXTMETRICW metrics{};
        GetTextMetricsW(screen, &metrics);
        wchar_t face[LF_FACESIZE] = {};
        GetTextFaceW(screen, LF_FACESIZE, face);
        return (metrics.tmPitchAndFamily & TMPF_TRUETYPE) == 0 && String(face) == kName;
    }
    bool added = false;
};

TEST_F(GroupBoxTest, ALeftCaptionIsTurnedAndARasterFontBecomesArial) {
    BitmapFont bitmapFont;
    ASSERT_TRUE(BitmapFont::IsBitmapFont()) << "no bitmap font to test with";
    box->GetStyle()->Font()->SetName(BitmapFont::kName);
    box->SetAlignment(alLeftCenter);
    Show();
    EXPECT_EQ(box->CaptionFont()->Name(), L"Arial");
    LOGFONTW logFont{};
    GetObjectW(box->CaptionFont()->Handle(), sizeof(logFont), &logFont);
    EXPECT_EQ(logFont.lfEscapement, 900);
    // The turned text reads upwards in a band at the left side, taller than wide.
    box->Repaint();
    const qvtest::Pixels pixels = qvtest::CaptureClient(box->Handle());
    const TRect caption = ViewInfo()->CaptionRect;
    EXPECT_GT(caption.Height(), caption.Width());
    // What is not background in the caption's rectangle: the text, taller than wide.
    const COLORREF background = qvtest::Rgb(ViewInfo()->BackgroundColor) & 0xFFFFFF;
    TRect ink(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = std::max<int>(caption.Top, 0); y < caption.Bottom; ++y)
        for (int x = std::max<int>(caption.Left, 0); x < caption.Right; ++x)
            if (pixels.At(x, y) != background) {
                ink.Left = std::min<int>(ink.Left, x);
                ink.Top = std::min<int>(ink.Top, y);
                ink.Right = std::max<int>(ink.Right, x + 1);
                ink.Bottom = std::max<int>(ink.Bottom, y + 1);
            }
    ASSERT_LT(ink.Left, ink.Right) << "no caption drawn";
    EXPECT_GT(ink.Height(), 2 * ink.Width());
    // A child starts right of the caption band.
    auto* child = new TqxRadioButton(form);
    child->SetParent(box);
    child->SetAlign(alClient);
    qvtest::PumpPending();
    EXPECT_EQ(child->Left(), CaptionHeight() + 3);
}

// The caption is drawn as the platform draws the text in right-to-left reading
// order, which puts the leading bracket at the other end.
TEST_F(GroupBoxTest, ARightToLeftCaptionIsDrawnInRightToLeftReadingOrder) {
    box->SetBiDiMode(bdRightToLeft);
    box->SetCaption(L"(Port");
    Show();
    box->Repaint();
    const TRect caption = ViewInfo()->CaptionRect;
    ASSERT_FALSE(caption.IsEmpty());
    // The caption's rectangle drawn in either reading order.
    auto draw = [&](UINT AFlags) {
        qvtest::BitmapFixture expected(caption.Width(), caption.Height(), ViewInfo()->BackgroundColor);
        TCanvas* canvas = expected.bitmap.Canvas();
        canvas->SetFont(box->CaptionFont());
        const HDC dc = canvas->Handle();
        SetTextColor(dc, ColorToRGB(box->CaptionFont()->Color()));
        SetBkMode(dc, TRANSPARENT);
        RECT r{0, 0, caption.Width(), caption.Height()};
        DrawTextW(dc, L"(Port", -1, &r, DT_SINGLELINE | AFlags);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < caption.Height(); ++y)
            for (int x = 0; x < caption.Width(); ++x) pixels.push_back(expected.At(x, y) & 0xFFFFFF);
        return pixels;
    };
    const std::vector<COLORREF> rightToLeft = draw(DT_RIGHT | DT_RTLREADING);
    ASSERT_NE(rightToLeft, draw(0)) << "the reading order shows no difference to test with";
    const qvtest::Pixels pixels = qvtest::CaptureClient(box->Handle());
    std::vector<COLORREF> shown;
    for (int y = caption.Top; y < caption.Bottom; ++y)
        for (int x = caption.Left; x < caption.Right; ++x) shown.push_back(pixels.At(x, y));
    EXPECT_EQ(shown, rightToLeft);
}

// The frame by border style on the left, right and bottom sides, from the edge inwards.
TEST_F(GroupBoxTest, TheFrameFollowsTheBorderStyleAndCtl3D) {
    const TColor background = clDefault;  // the view info's background colour
    const TColor border = clNone;         // the view info's border colour
    struct Case {
        TqxContainerBorderStyle style;
        bool ctl3D;
        std::vector<TColor> left, right, bottom;
    };
    const Case cases[] = {
        {cbsNone, true, {background}, {background}, {background}},
        // One pixel of a transparent border outside a single line.
        {cbsSingle,
         true,
         {background, border, background},
         {background, border, background},
         {background, border, background}},
        {cbsThick, true, {border, border, background}, {border, border, background}, {border, border, background}},
        {cbsFlat,
         true,
         {clBtnShadow, clBtnHighlight, background},
         {clBtnShadow, clBtnHighlight, background},
         {clBtnShadow, clBtnHighlight, background}},
        // An etched line: the shadow one pixel up and left of the highlight.
        {cbs3D,
         true,
         {clBtnShadow, clBtnHighlight, background},
         {clBtnHighlight, clBtnShadow, background},
         {clBtnHighlight, clBtnShadow, background}},
        {cbs3D,
         false,
         {clWindowFrame, background, background},
         {clWindowFrame, background, background},
         {clWindowFrame, background, background}},
        {cbsUltraFlat,
         true,
         {background, border, background},
         {background, border, background},
         {background, border, background}},
        {cbsOffice11,
         true,
         {background, border, background},
         {background, border, background},
         {background, border, background}},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.style) << (c.ctl3D ? " Ctl3D" : ""));
        box->GetStyle()->SetBorderStyle(c.style);
        box->SetCtl3D(c.ctl3D);
        box->Repaint();
        qvtest::PumpPending();
        const qvtest::Pixels pixels = qvtest::CaptureClient(box->Handle());
        auto rgb = [&](TColor color) {
            if (color == background) color = ViewInfo()->BackgroundColor;
            if (color == border) color = ViewInfo()->BorderColor;
            return qvtest::Rgb(color) & 0xFFFFFF;
        };
        const int W = pixels.width;
        const int H = pixels.height;
        for (size_t i = 0; i < c.left.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "pixel " << i << " from the edge");
            const int n = static_cast<int>(i);
            EXPECT_EQ(pixels.At(n, H / 2), rgb(c.left[i])) << "left";
            EXPECT_EQ(pixels.At(W - 1 - n, H / 2), rgb(c.right[i])) << "right";
            EXPECT_EQ(pixels.At(W / 2, H - 1 - n), rgb(c.bottom[i])) << "bottom";
        }
    }
}

TEST_F(GroupBoxTest, TheNativeFrameIsTheThemesGroupBoxEnabledAndDisabled) {
    ASSERT_TRUE(ThemeClassUsable(totButton)) << "the test prefixes run with a visual style";
    box->GetStyle()->LookAndFeel()->SetNativeStyle(true);
    Show();
    for (TqxContainerBorderStyle style : {cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11})
        for (bool enabled : {true, false}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(style) << (enabled ? " enabled" : " disabled"));
            box->GetStyle()->SetBorderStyle(style);
            box->SetEnabled(enabled);
            box->Repaint();
            qvtest::PumpPending();
            TqxGroupBoxViewInfo* vi = ViewInfo();
            ASSERT_TRUE(vi->NativeStyle);
            const qvtest::Pixels pixels = qvtest::CaptureClient(box->Handle());
            // What the theme draws for the frame on the group box's background, the caption left out; no frame
            // without a border.
            qvtest::BitmapFixture expected(box->Width(), box->Height(), vi->BackgroundColor);
            TRect frame(0, CaptionHeight() / 2, box->Width(), box->Height());
            if (style != cbsNone)
                qd::DrawThemeBackgroundByRef(CachedThemeHandle(totButton), expected.bitmap.Canvas()->Handle(), 4,
                                             enabled ? 1 : 2, frame);
            const TRect caption = vi->CaptionRect;
            int differing = 0;
            for (int y = 0; y < pixels.height; ++y)
                for (int x = 0; x < pixels.width; ++x) {
                    if (x >= caption.Left && x < caption.Right && y >= caption.Top && y < caption.Bottom) continue;
                    differing += (expected.At(x, y) & 0xFFFFFF) != pixels.At(x, y);
                }
            EXPECT_EQ(differing, 0);
            // The caption is in the theme's text colour of the state.
            COLORREF text = 0;
            ASSERT_TRUE(SUCCEEDED(qd::GetThemeColor(CachedThemeHandle(totButton), 4, enabled ? 1 : 2, 3803, &text)));
            EXPECT_GT(Count(pixels, static_cast<TColor>(text), caption), 0);
        }
}

// Alt and the caption's letter focus the group's first child in the group's own
// tab order (a tab stop first), never the control before the group on the form.
TEST_F(GroupBoxTest, TheCaptionsAcceleratorFocusesTheGroupsFirstChild) {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    box->SetCaption(L"&Port");
    auto* before = new TEdit(form);
    before->SetParent(form);
    before->SetBounds(10, 200, 100, 24);
    before->SetTabOrder(0);
    auto* later = new TEdit(form);
    later->SetParent(box);
    later->SetBounds(20, 30, 100, 24);
    auto* first = new TEdit(form);
    first->SetParent(box);
    first->SetBounds(20, 70, 100, 24);
    first->SetTabOrder(0);
    Show();
    struct Case {
        bool firstIsTabStop;
        TEdit* focused;
    };
    for (const Case& c : {Case{true, first}, Case{false, later}}) {
        SCOPED_TRACE(c.firstIsTabStop);
        first->SetTabStop(c.firstIsTabStop);
        before->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == before->Handle(); }));
        qvtest::PressKey('P', {VK_MENU});
        EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == c.focused->Handle(); }));
        EXPECT_FALSE(box->SelectingFirst()) << "set only while the focus moves in";
    }
}

}  // namespace
