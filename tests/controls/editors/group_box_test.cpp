// The group box on a shown form, on pixels: a top caption with its children
// aligned below the caption band, captions in every place, a turned left
// caption (a raster font becomes Arial), and the theme's frame enabled and
// disabled.
#include "controls/editors/checkradio/group_box.h"

#include <gtest/gtest.h>

#include <climits>

#include "controls/editors/checkradio/radio_button.h"
#include "controls/foundation/themes.h"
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

TEST_F(GroupBoxTest, TheNativeFrameIsTheThemesGroupBoxEnabledAndDisabled) {
    ASSERT_TRUE(ThemeClassUsable(totButton)) << "the test prefixes run with a visual style";
    box->GetStyle()->LookAndFeel()->SetNativeStyle(true);
    Show();
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        box->SetEnabled(enabled);
        box->Repaint();
        qvtest::PumpPending();
        TqxGroupBoxViewInfo* vi = ViewInfo();
        ASSERT_TRUE(vi->NativeStyle);
        const qvtest::Pixels pixels = qvtest::CaptureClient(box->Handle());
        // What the theme draws for the frame on the group box's background, the caption left out.
        qvtest::BitmapFixture expected(box->Width(), box->Height(), vi->BackgroundColor);
        TRect frame(0, CaptionHeight() / 2, box->Width(), box->Height());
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

}  // namespace
