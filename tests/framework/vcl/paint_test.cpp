// Painting: own-drawn controls, windowless children, double buffering, PaintTo.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/bitmap.h"

using qvtest::CaptureClient;
using qvtest::PumpUntil;

// Checks what forms and controls look like by reading colours back from a window capture or a
// bitmap and comparing single pixels with the colours that were set. The painting tests show a
// form first and poll, because the expected pixels may not be there at the first capture. Two
// further tests take no pixels: one follows colour and font from parent to child through the
// getters, the other asks Windows for the layered style and its attributes.
TEST_F(WindowTest, ControlsPaintTheirPartsOfTheForm) {
    TForm* form = NewForm(200, 150);
    form->SetColor(clWhite);
    auto* box = new TTestBox(form);
    box->SetBounds(10, 10, 60, 40);
    box->SetColor(clRed);
    box->SetParent(form);
    auto* pad = new TTestPad(form);
    pad->SetBounds(100, 10, 30, 30);
    pad->SetColor(clBlue);
    pad->SetParent(form);
    auto* buffered = new TTestBox(form);
    buffered->SetBounds(10, 70, 40, 40);
    buffered->SetColor(clLime);
    buffered->SetDoubleBuffered(true);
    buffered->SetParent(form);
    form->Show();
    form->Update();

    // Declared outside the lambda so that the last capture is still there for the checks after the
    // loop.
    qvtest::Pixels pixels;
    ASSERT_TRUE(PumpUntil([&] {
        form->Repaint();
        pixels = CaptureClient(form->Handle());
        // Each point lies well inside one control: the box spans 10 to 70 across and 10 to 50
        // down, the pad 100 to 130 and 10 to 40, the buffered box 10 to 50 and 70 to 110.
        return pixels.At(30, 30) == RGB(255, 0, 0) && pixels.At(115, 25) == RGB(0, 0, 255) &&
               pixels.At(30, 90) == RGB(0, 255, 0);
    }));
    EXPECT_EQ(RGB(255, 255, 255), pixels.At(5, 5));
    EXPECT_EQ(RGB(255, 255, 255), pixels.At(135, 25));  // just beside the pad

    // Moving the windowless child repaints both places.
    pad->SetLeft(140);
    // Unlike the first loop this one never calls Repaint, which would hide a move that fails to
    // invalidate. The pad now spans 140 to 170, so 115 must turn white and 155 blue.
    ASSERT_TRUE(PumpUntil([&] {
        pixels = CaptureClient(form->Handle());
        return pixels.At(115, 25) == RGB(255, 255, 255) && pixels.At(155, 25) == RGB(0, 0, 255);
    }));

    // PaintTo draws the form with its children into a bitmap.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(200, 150);
    form->PaintTo(bitmap.Canvas()->Handle(), 0, 0);
    EXPECT_EQ(clRed, bitmap.Canvas()->Pixels(30, 30));
    // The pad is looked for at its new place, as it was moved before the form was drawn into the
    // bitmap.
    EXPECT_EQ(clBlue, bitmap.Canvas()->Pixels(155, 25));
    EXPECT_EQ(clLime, bitmap.Canvas()->Pixels(30, 90));
    EXPECT_EQ(clWhite, bitmap.Canvas()->Pixels(5, 5));
}

namespace {
class TFormPainter : public TObject {
public:
    void Paint(TObject* Sender) {
        // The cast is unchecked, so this handler may be attached only to events whose sender is a
        // TForm.
        TCanvas* canvas = static_cast<TForm*>(Sender)->Canvas();
        canvas->Brush()->SetColor(clRed);
        // Covers the point (30, 30) but not (10, 10), so the test can tell the handler's painting
        // from the form's white background.
        canvas->FillRect(TRect(20, 20, 60, 50));
    }
};
}  // namespace

TEST_F(WindowTest, AFormWithoutChildrenPaintsThroughOnPaint) {
    TForm* form = NewForm(200, 150);
    form->SetColor(clWhite);
    TFormPainter painter;
    form->OnPaint = TNotifyEvent(&painter, &TFormPainter::Paint);
    form->Show();
    qvtest::Pixels pixels;
    ASSERT_TRUE(PumpUntil([&] {
        form->Repaint();
        pixels = CaptureClient(form->Handle());
        return pixels.At(30, 30) == RGB(255, 0, 0);
    }));
    EXPECT_EQ(RGB(255, 255, 255), pixels.At(10, 10));
}

TEST_F(WindowTest, ParentColourAndFontReachChildren) {
    TForm* form = NewForm();
    auto* box = new TTestBox(form);
    box->SetParent(form);
    form->SetColor(clYellow);
    EXPECT_EQ(clYellow, box->Color());
    // A colour of its own ends the link to the parent: ParentColor turns false and the later
    // clAqua stays with the form.
    box->SetColor(clRed);
    form->SetColor(clAqua);
    EXPECT_EQ(clRed, box->Color());
    EXPECT_FALSE(box->ParentColor());

    form->Font()->SetSize(14);
    EXPECT_EQ(14, box->Font()->Size());
    // The font follows the same rule: once set on the box, size 9 outlasts the form's change to
    // 20.
    box->Font()->SetSize(9);
    form->Font()->SetSize(20);
    EXPECT_EQ(9, box->Font()->Size());
}

// AlphaBlend and TransparentColor make a top-level form layered, whether set
// before its window exists or after; clearing both makes it plain again.
TEST_F(WindowTest, FormsAreLayeredByAlphaBlendAndTransparentColor) {
    struct Case {
        bool alpha;
        Byte alphaValue;
        bool colourKey;
        TColor keyColour;
        bool beforeWindow;
    };
    // Covers alpha alone, colour key alone and both together, set before and after the window
    // exists. The last key is a system colour, which is why the check below passes it through
    // ColorToRGB.
    const Case cases[] = {
        {true, 128, false, clBlack, true},
        {true, 40, false, clBlack, false},
        {false, 255, true, clRed, true},
        {true, 200, true, clBtnFace, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " key " << c.colourKey << " before "
                                        << c.beforeWindow);
        TForm* form = NewForm(120, 80);
        const auto apply = [&] {
            form->SetAlphaBlendValue(c.alphaValue);
            form->SetAlphaBlend(c.alpha);
            form->SetTransparentColorValue(c.keyColour);
            form->SetTransparentColor(c.colourKey);
        };
        if (c.beforeWindow) apply();
        form->Show();
        if (!c.beforeWindow) apply();
        // Taken only after apply has run in either order, so the style is read from the window as
        // it stands then.
        const HWND wnd = form->Handle();
        ASSERT_NE(0, GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(wnd, &key, &alpha, &flags));
        EXPECT_EQ(c.alpha, (flags & LWA_ALPHA) != 0);
        EXPECT_EQ(c.colourKey, (flags & LWA_COLORKEY) != 0);
        // Windows gives the alpha and key values a meaning only when their flag is set, so each is
        // compared only in the cases that use it.
        if (c.alpha) {
            EXPECT_EQ(c.alphaValue, alpha);
        }
        if (c.colourKey) {
            EXPECT_EQ(ColorToRGB(c.keyColour), key);
        }

        // Either property alone keeps the form layered, so both are cleared before the style is
        // expected to be gone.
        form->SetAlphaBlend(false);
        form->SetTransparentColor(false);
        EXPECT_EQ(0, GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    }
}
