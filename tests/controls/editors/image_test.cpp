// The picture editor: its value (with and without the graphic field's header, a
// value no class can read), the fitting rule, the picture on pixels (stretched,
// centred, scrolled by the wheel, the caption without a picture, a picture of
// no width), bitmaps and JPEG images through the clipboard keys and through the
// context menu's Save As and Load with the file dialogs answered, and the menu's
// items by graphic class and read-only state.
#include "controls/editors/textmedia/image.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "controls/editors/textmedia/image_value.h"
#include "controls/editors/textmedia/image_view_info.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/menus.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

// A picture of four coloured quarters split at (splitX, splitY).
struct Quarters {
    TColor topLeft, topRight, bottomLeft, bottomRight;
};

// The four rectangles meet at the split without overlapping. A split at (width, height) leaves
// three of them empty, so the whole bitmap takes the top-left colour; the one-colour helpers below
// rely on this.
std::unique_ptr<TBitmap> QuarterBitmap(Integer width, Integer height, Integer splitX, Integer splitY,
                                       const Quarters& q) {
    auto bitmap = std::make_unique<TBitmap>();
    // A fixed format, so that the stored bytes do not follow the colour depth of the display.
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    TCanvas* c = bitmap->Canvas();
    const std::pair<TRect, TColor> parts[] = {{TRect(0, 0, splitX, splitY), q.topLeft},
                                              {TRect(splitX, 0, width, splitY), q.topRight},
                                              {TRect(0, splitY, splitX, height), q.bottomLeft},
                                              {TRect(splitX, splitY, width, height), q.bottomRight}};
    for (const auto& [r, color] : parts) {
        c->Brush()->SetColor(color);
        c->FillRect(r);
    }
    return bitmap;
}

// Builds the value with the same PictureToBlobValue that the editor's tests exercise, so the test
// data has the form the loader expects. Callers keep ownership of the graphic and may free it once
// the value is returned.
Variant ValueOf(TGraphic* graphic) {
    TPicture picture;
    picture.SetGraphic(graphic);
    return PictureToBlobValue(&picture);
}

Variant BitmapValue(Integer width, Integer height, TColor color) {
    return ValueOf(QuarterBitmap(width, height, width, height, {color, color, color, color}).get());
}

// Assigning a bitmap gives the JPEG object pixels; JPEGNeeded makes it compress them before the
// value is taken. The compression is lossy, so tests that look at the colour afterwards need a
// tolerance.
Variant JpegValue(Integer width, Integer height, TColor color) {
    auto bitmap = QuarterBitmap(width, height, width, height, {color, color, color, color});
    TJPEGImage jpeg;
    jpeg.Assign(bitmap.get());
    jpeg.JPEGNeeded();
    return ValueOf(&jpeg);
}

// Puts eight characters, one per byte, before the data: 1, 0, 0, 1 and then the size with its
// lowest byte first. A declared size of 300 (hex 12C) becomes 2C 01 00 00. The size is a parameter
// of its own so that a test can declare a wrong one.
String WithGraphicFieldHeader(const String& bytes, Integer declaredSize) {
    String header;
    for (Integer b : {1, 0, 0, 1}) header += static_cast<wchar_t>(b);
    for (int i = 0; i < 4; ++i) header += static_cast<wchar_t>((declaredSize >> (8 * i)) & 0xFF);
    return header + bytes;
}

// A graphic that is not empty and has no width: what a damaged file can give.
class TNoWidthGraphic : public TGraphic {
    QV_CLASS(TNoWidthGraphic, TGraphic)
public:
    TNoWidthGraphic() = default;
    // The class has no state, so there is nothing to copy from another of its kind; a source of a
    // different class is left to TGraphic.
    void Assign(TPersistent* Source) override {
        if (!dynamic_cast<TNoWidthGraphic*>(Source)) TGraphic::Assign(Source);
    }
    // Not empty, yet with a width of 0: the picture passes the check for a missing graphic, and
    // the code that scales by the width has to cope.
    bool Empty() override { return false; }
    Integer Width() override { return 0; }
    void SetWidth(Integer) override {}
    Integer Height() override { return 40; }
    void SetHeight(Integer) override {}
    void LoadFromStream(TStream*) override {}
    void SaveToStream(TStream*) override {}

protected:
    void Draw(TCanvas*, const TRect&) override {}
};

}  // namespace

// Stands at global scope between the two parts of the unnamed namespace; the class name is still
// found here, because names of an unnamed namespace are visible in the scope around it.
QV_DEFINE_CLASS(TNoWidthGraphic) { c.Constructor<>(); }

namespace {

// The result keeps the top-left corner and the proportions and fills the side that runs out first.
// A 100 x 50 picture in 200 x 200 takes the full width and a height of 200 x 50 / 100 = 100; a 50
// x 100 picture in 200 x 100 takes the full height and a width of 50, from 10 to 60.
TEST(ImageValueTest, FitRectProportionallyByTable) {
    struct Case {
        TRect r;
        Integer w, h;
        TRect fitted;
    };
    const Case cases[] = {
        {TRect(0, 0, 200, 200), 100, 50, TRect(0, 0, 200, 100)},
        {TRect(10, 10, 210, 110), 50, 100, TRect(10, 10, 60, 110)},
        {TRect(0, 0, 100, 30), 7, 3, TRect(0, 0, 70, 30)},  // 30 x 7 / 3 truncates to 70
        {TRect(0, 0, 0, 50), 10, 10, TRect(0, 0, 0, 50)},   // an empty rectangle stays
        {TRect(0, 0, 80, 50), 0, 10, TRect(0, 0, 80, 50)},  // no width: nothing to fit
    };
    for (const Case& c : cases) {
        const TRect got = FitRectProportionally(c.r, c.w, c.h);
        EXPECT_EQ(c.fitted, got) << c.w << " x " << c.h << " in " << c.r.Width() << " x " << c.r.Height();
    }
}

// Each failing row breaks one thing: a declared size one more than the bytes that follow, 20
// characters where a 30 x 20 picture needs 1800 bytes of colour alone, and characters above 255
// that cannot stand for bytes.
TEST(ImageValueTest, TheGraphicFieldHeaderIsSkippedOnlyWhenItMatches) {
    const String plain = VarToStr(BitmapValue(30, 20, clRed));
    struct Case {
        const char* name;
        String value;
        bool loaded;
    };
    const Case cases[] = {
        {"plain", plain, true},
        {"header", WithGraphicFieldHeader(plain, static_cast<Integer>(plain.size())), true},
        {"header with a wrong size", WithGraphicFieldHeader(plain, static_cast<Integer>(plain.size()) + 1), false},
        {"short", plain.substr(0, 20), false},
        {"no byte string", String(L"\u4E2D\u6587"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPicture picture;
        const TqxPictureLoadResult result =
            LoadPictureFromBlobValue(&picture, TGraphicClass::Of<TBitmap>(), Variant(c.value));
        EXPECT_EQ(c.loaded, result.Loaded);
        // The flag and the error text must agree: a loaded picture has no error, and a failed load
        // has to give one.
        EXPECT_EQ(c.loaded, result.ErrorText.empty());
        if (c.loaded) {
            ASSERT_FALSE(PictureHasNoGraphic(&picture));
            EXPECT_EQ(30, picture.Width());
            EXPECT_EQ(20, picture.Height());
            EXPECT_EQ(ColorToRGB(clRed), ColorToRGB(picture.Bitmap()->Canvas()->Pixels(5, 5)));
        } else {
            EXPECT_TRUE(PictureHasNoGraphic(&picture));
        }
    }
    TPicture picture;
    // Null is a valid value meaning no picture: it loads without error even when no class is
    // given, and an empty picture turns back into Null.
    EXPECT_TRUE(LoadPictureFromBlobValue(&picture, nullptr, Null).Loaded);
    EXPECT_TRUE(PictureHasNoGraphic(&picture));
    EXPECT_TRUE(VarIsNull(PictureToBlobValue(&picture)));
}

TEST(ImageValueTest, GraphicClassesAreFoundByNameInAnyCase) {
    const auto& classes = RegisteredGraphicClasses();
    ASSERT_GE(classes.size(), 4u);
    EXPECT_EQ(TGraphicClass::Of<TBitmap>(), classes[0]);
    EXPECT_EQ(TGraphicClass::Of<TJPEGImage>(), FindGraphicClass(L"tjpegimage"));
    EXPECT_EQ(TGraphicClass(), FindGraphicClass(L"TPngImage"));
    TqxImageProperties properties(nullptr);
    EXPECT_EQ(TGraphicClass::Of<TBitmap>(), properties.GraphicClass());
    properties.SetGraphicClassName(L"TJPEGIMAGE");
    EXPECT_EQ(TGraphicClass::Of<TJPEGImage>(), properties.GraphicClass());
    // An unknown name leaves the class as it was, here still JPEG, while the empty name below
    // clears it.
    properties.SetGraphicClassName(L"TPngImage");
    EXPECT_EQ(TGraphicClass::Of<TJPEGImage>(), properties.GraphicClass());
    properties.SetGraphicClassName(L"");
    EXPECT_EQ(TGraphicClass(), properties.GraphicClass());
    const Integer index = EditorPropertiesRegistry()->IndexOfClass(TqxImageProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"Image|Represents an image editor", EditorPropertiesRegistry()->Descriptions(index));
}

struct ImageTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        image = new TqxImage(form);
        image->SetParent(form);
        image->SetBounds(10, 10, 200, 200);
        // No border, a white ground and no focus rectangle: any pixel in the client area that is
        // not white then comes from the picture, the caption or the placeholder.
        image->GetStyle()->SetBorderStyle(ebsNone);
        image->GetStyle()->SetColor(clWhite);
        image->Properties()->SetShowFocusRect(false);
        // A second editor to receive a copy of the first one's value.
        other = new TqxImage(form);
        other->SetParent(form);
        other->SetBounds(250, 10, 40, 40);
    }
    // Sizes the editor so that its client area is 200 x 200 at its top-left.
    void ShowWithClientOf200() {
        Show();
        // The client area is known once the editor is shown, so the frame is measured first and
        // added to the wanted size: a client width of 196 in an editor 200 wide gives 200 + 200 -
        // 196 = 204.
        const TRect client = image->ViewInfo()->ClientRect;
        image->SetBounds(10, 10, 200 + image->Width() - client.Width(), 200 + image->Height() - client.Height());
        qvtest::PumpPending();
        // Read again after the resize; At adds this offset, so tests can count from the corner of
        // the client area. A test that does not call this method has to set origin itself.
        origin = TPoint(image->ViewInfo()->ClientRect.Left, image->ViewInfo()->ClientRect.Top);
    }
    COLORREF At(const qvtest::Pixels& p, int x, int y) const { return p.At(origin.X + x, origin.Y + y); }
    void Focus() {
        image->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return image->Focused(); }));
    }
    // Forces a repaint before the capture, so the pixels reflect properties changed just before
    // the call.
    qvtest::Pixels Shown() {
        image->Invalidate();
        image->Update();
        qvtest::PumpPending();
        return qvtest::CaptureClient(image->Handle());
    }
    // Right-clicks the editor; inside the menu's loop `inMenu` runs, then the
    // menu gets `key` (a mnemonic, or Esc).
    void UseContextMenu(WPARAM key, const std::function<void()>& inMenu, qvtest::DialogDriver& driver) {
        // Must be called before RightClick: the menu runs its own message loop, so the step has to
        // be waiting in the driver when the menu opens. #32768 is the window class Windows gives
        // its menus. The step runs after this method has returned, hence the captures by value.
        driver.Then([] { return qvtest::FindThreadWindow(L"#32768") != nullptr; },
                    [key, inMenu] {
                        // Runs while the menu is still open, before the key below closes it.
                        if (inMenu) inMenu();
                        HWND menu = qvtest::FindThreadWindow(L"#32768");
                        // Esc is handled as a key press, a mnemonic as a character. Both are
                        // posted, not sent, so this step ends before the menu acts on them.
                        if (key == VK_ESCAPE)
                            PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
                        else
                            PostMessageW(menu, WM_CHAR, key, 0);
                    });
    }
    // Goes through real mouse input at a screen position, so the menu opens when the messages are
    // pumped and not inside this call.
    void RightClick() {
        const HWND wnd = image->Handle();
        POINT p{30, 30};
        ClientToScreen(wnd, &p);
        SetCursorPos(p.x, p.y);
        qvtest::RawMouse(MOUSEEVENTF_RIGHTDOWN);
        qvtest::RawMouse(MOUSEEVENTF_RIGHTUP);
    }

    TqxImage* image = nullptr;
    TqxImage* other = nullptr;
    TPoint origin;
};

// The 100 x 50 picture is scaled to 200 x 100 in the 200 x 200 area. Centring leaves (200 - 100) /
// 2 = 50 rows above it, which is the top expected in the second case.
TEST_F(ImageTest, AStretchedPictureFillsTheWidthAndMovesDownWhenCentred) {
    image->Properties()->SetStretch(true);
    image->Properties()->SetCenter(false);
    image->SetEditValue(BitmapValue(100, 50, clRed));
    ShowWithClientOf200();
    // The pixel positions below hold for exactly this size, so the test stops here if the sizing
    // failed.
    ASSERT_EQ(200, image->ViewInfo()->ClientRect.Width());
    ASSERT_EQ(200, image->ViewInfo()->ClientRect.Height());
    struct Case {
        bool center;
        Integer top;  // where the 200 x 100 picture starts
    };
    for (const Case& c : {Case{false, 0}, Case{true, 50}}) {
        SCOPED_TRACE(c.center ? "centred" : "at the top");
        image->Properties()->SetCenter(c.center);
        const qvtest::Pixels p = Shown();
        EXPECT_EQ(ColorToRGB(clRed), At(p, 0, c.top));
        EXPECT_EQ(ColorToRGB(clRed), At(p, 199, c.top + 99));
        EXPECT_EQ(ColorToRGB(clWhite), At(p, 100, c.top + 100));
        // With a top of 0 there is no row above the picture to look at.
        if (c.top > 0) {
            EXPECT_EQ(ColorToRGB(clWhite), At(p, 100, c.top - 1));
        }
    }
}

// Each quarter is 150 x 150, so the colour at a point tells which part of the 300 x 300 picture is
// drawn there.
TEST_F(ImageTest, ALargePictureShowsItsTopLeftScrollsByTheWheelAndShowsItsMiddleWhenCentred) {
    image->Properties()->SetCenter(false);
    image->SetEditValue(ValueOf(QuarterBitmap(300, 300, 150, 150, {clRed, clLime, clBlue, clYellow}).get()));
    Show();
    ASSERT_TRUE(image->IsVScrollBarVisible());
    ASSERT_TRUE(image->IsHScrollBarVisible());
    // Set by hand, since the editor keeps its first size here and the scroll bars take part of it.
    origin = TPoint(image->ViewInfo()->ClientRect.Left, image->ViewInfo()->ClientRect.Top);
    qvtest::Pixels p = Shown();
    EXPECT_EQ(ColorToRGB(clRed), At(p, 100, 100));
    // The last red pixel before the split at 150, so a picture shifted by a single pixel up or
    // left would fail.
    EXPECT_EQ(ColorToRGB(clRed), At(p, 149, 149));

    Focus();
    // The editor has the focus and the pointer is over it, so the wheel message reaches it
    // whichever of the two decides.
    qvtest::MoveMouseTo(image->Handle(), 60, 60);
    qvtest::TurnWheel(-WHEEL_DELTA);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return image->VScrollBar()->Position() > 0; }));
    const Integer scrolled = image->VScrollBar()->Position();
    // Keeps the split in view and the red row above it on the client area: with a position of 40,
    // red is expected at 109 and blue at 110.
    ASSERT_LT(scrolled, 140);
    p = Shown();
    EXPECT_EQ(ColorToRGB(clRed), At(p, 100, 149 - scrolled));
    EXPECT_EQ(ColorToRGB(clBlue), At(p, 100, 150 - scrolled));

    // Centred, the picture loses (300 - 200) / 2 = 50 pixels on each side. Client pixel (99, 99)
    // is then picture pixel (149, 149), the last red one, and (100, 100) is (150, 150), the first
    // yellow one.
    image->Properties()->SetCenter(true);
    ShowWithClientOf200();
    EXPECT_FALSE(image->IsVScrollBarVisible());
    p = Shown();
    // The middle of the picture sits in the middle of the 200 x 200 area.
    EXPECT_EQ(ColorToRGB(clRed), At(p, 99, 99));
    EXPECT_EQ(ColorToRGB(clYellow), At(p, 100, 100));
    EXPECT_EQ(ColorToRGB(clLime), At(p, 100, 99));
}

TEST_F(ImageTest, WithoutAPictureOrWithOneOfNoWidthOnlyTheCaptionShows) {
    image->Properties()->SetCaption(L"no image");
    // Stretching makes the drawing code fit the picture to the client area, which is where a width
    // of 0 matters.
    image->Properties()->SetStretch(true);
    ShowWithClientOf200();
    for (const char* state : {"no picture", "no width"}) {
        SCOPED_TRACE(state);
        // The second state builds on the first: the editor stays as it is and just gets the
        // graphic.
        if (std::string(state) == "no width") {
            TNoWidthGraphic graphic;
            image->Picture()->SetGraphic(&graphic);
            ASSERT_FALSE(PictureHasNoGraphic(image->Picture()));
        }
        const qvtest::Pixels p = Shown();
        // The box starts inside out. If no pixel differs from white, right stays at -1 and left at
        // 200, and the ASSERT below reports that the caption is missing.
        Integer left = 200, right = -1, top = 200, bottom = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                if (At(p, x, y) != ColorToRGB(clWhite)) {
                    left = std::min<Integer>(left, x);
                    right = std::max<Integer>(right, x);
                    top = std::min<Integer>(top, y);
                    bottom = std::max<Integer>(bottom, y);
                }
        ASSERT_GE(right, left) << "the caption shows";
        EXPECT_NEAR(100, (left + right) / 2, 3);
        EXPECT_NEAR(100, (top + bottom) / 2, 3);
        EXPECT_LT(bottom - top, 20) << "one line";
    }
}

// The editor keeps the bytes it cannot read and gives them back unchanged, so showing a record
// does not destroy its data. A picture put in by the user ends that.
TEST_F(ImageTest, AValueTheClassCannotReadStaysTheValueUntilThePictureIsReplaced) {
    const String damaged = L"BM\x10\x20 these are no pixels";
    image->Properties()->SetCenter(false);
    image->SetEditValue(damaged);
    Show();
    EXPECT_EQ(damaged, VarToStr(image->EditValue()));
    EXPECT_FALSE(image->PictureLoadError().empty());
    EXPECT_TRUE(PictureHasNoGraphic(image->Picture()));
    // The placeholder: a crossed frame in the grey-text colour.
    origin = TPoint(image->ViewInfo()->ClientRect.Left, image->ViewInfo()->ClientRect.Top);
    const TRect client = image->ViewInfo()->ClientRect;
    const qvtest::Pixels p = Shown();
    EXPECT_EQ(ColorToRGB(clGrayText), At(p, 2, 2));
    // The arms of the cross meet in the middle. The client size is whatever the border and bars
    // leave, so the point is computed from it.
    EXPECT_EQ(ColorToRGB(clGrayText), At(p, client.Width() / 2, client.Height() / 2));

    // A copy of the value, as a blob popup or a post would take it, keeps the bytes.
    other->SetEditValue(image->EditValue());
    EXPECT_EQ(damaged, VarToStr(other->EditValue()));

    // The user's picture replaces it.
    Clipboard()->Assign(QuarterBitmap(20, 10, 20, 10, {clRed, clRed, clRed, clRed}).get());
    Focus();
    qvtest::PressKey('V', {VK_CONTROL});
    // The paste arrives through the message queue; the checks below wait until the picture is
    // there.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !PictureHasNoGraphic(image->Picture()); }));
    EXPECT_TRUE(image->PictureLoadError().empty());
    EXPECT_NE(damaged, VarToStr(image->EditValue()));
    EXPECT_EQ(20, image->Picture()->Width());
}

TEST_F(ImageTest, ABitmapAndAJpegSurviveTheClipboardKeys) {
    struct Case {
        const char* name;
        TGraphicClass graphicClass;
        Variant value;
    };
    const Case cases[] = {{"bitmap", TGraphicClass::Of<TBitmap>(), BitmapValue(40, 30, clBlue)},
                          {"jpeg", TGraphicClass::Of<TJPEGImage>(), JpegValue(40, 30, clBlue)}};
    Show();
    Focus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The class comes before the value, because it decides how the bytes are read.
        image->Properties()->SetGraphicClass(c.graphicClass);
        image->SetEditValue(c.value);
        qvtest::PressKey(VK_INSERT, {VK_CONTROL});  // copy
        // The cut follows the copy and empties the editor, so both key combinations are used
        // before the paste.
        qvtest::PressKey(VK_DELETE, {VK_SHIFT});    // cut
        // Waiting for the empty picture proves that the one found after the paste came from the
        // clipboard.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return PictureHasNoGraphic(image->Picture()); }));
        EXPECT_TRUE(VarIsNull(image->EditValue()));
        qvtest::PressKey('V', {VK_CONTROL});
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !PictureHasNoGraphic(image->Picture()); }));
        // The pasted graphic must be of the class the row set: a JPEG may not come back as a
        // bitmap.
        EXPECT_EQ(c.graphicClass, TGraphicClass(image->Picture()->Graphic()->ClassType()));
        EXPECT_EQ(40, image->Picture()->Width());
        EXPECT_EQ(30, image->Picture()->Height());
        // Loads the editor's new value into a separate picture, which checks the stored bytes and
        // not just what the editor holds in memory.
        TPicture back;
        ASSERT_TRUE(LoadPictureFromBlobValue(&back, c.graphicClass, image->EditValue()).Loaded);
        // Drawn onto a bitmap so that the pixel can be read in the same way for both classes; the
        // tolerance of 8 allows for the loss of JPEG compression.
        TBitmap drawn;
        drawn.SetSize(40, 30);
        drawn.Canvas()->StretchDraw(TRect(0, 0, 40, 30), back.Graphic());
        EXPECT_TRUE(qvtest::Near(qvtest::Rgb(clBlue), qvtest::Rgb(drawn.Canvas()->Pixels(20, 15)), 8));
    }
}

TEST_F(ImageTest, ABitmapAndAJpegSurviveSaveAsAndLoadFromTheContextMenu) {
    qvtest::TempFolder folder;
    struct Case {
        const char* name;
        TGraphicClass graphicClass;
        Variant value;
        const wchar_t* file;
    };
    const Case cases[] = {{"bitmap", TGraphicClass::Of<TBitmap>(), BitmapValue(40, 30, clRed), L"picture.bmp"},
                          {"jpeg", TGraphicClass::Of<TJPEGImage>(), JpegValue(40, 30, clRed), L"picture.jpg"}};
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->Properties()->SetGraphicClass(c.graphicClass);
        image->SetEditValue(c.value);
        {
            // The driver lives in its own block, so the steps for saving are gone before those for
            // loading are queued.
            qvtest::DialogDriver driver(qvtest::kFileDialogMs);
            // The steps are queued in the order they will be needed, the menu's mnemonic and then
            // the file dialog, and the click that starts it all comes last.
            UseContextMenu(L'a', nullptr, driver);
            driver.AnswerFileDialog(folder.File(c.file));
            RightClick();
            // Menu and dialog run while this loop pumps. The longer limit is for the file dialog;
            // a step that did not finish in time is reported here.
            ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, qvtest::kFileDialogMs));
            EXPECT_FALSE(driver.TimedOut());
        }
        ASSERT_TRUE(folder.Exists(c.file));
        // Empties the editor, so the picture checked after Load can come from nowhere but the
        // file.
        image->SetEditValue(Null);
        {
            qvtest::DialogDriver driver(qvtest::kFileDialogMs);
            UseContextMenu(L'l', nullptr, driver);
            driver.AnswerFileDialog(folder.File(c.file));
            RightClick();
            ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done(); }, qvtest::kFileDialogMs));
            EXPECT_FALSE(driver.TimedOut());
        }
        ASSERT_FALSE(PictureHasNoGraphic(image->Picture()));
        EXPECT_EQ(c.graphicClass, TGraphicClass(image->Picture()->Graphic()->ClassType()));
        EXPECT_EQ(40, image->Picture()->Width());
        // Loading from the menu is a change made by the user, so it must mark the editor as
        // modified.
        EXPECT_TRUE(image->Modified());
    }
}

// Paste needs a class that can take the bitmap on the clipboard, Cut and Delete need a picture
// that may be changed, and Copy and Save need just a picture. An empty editor of the icon class is
// left with Load alone.
TEST_F(ImageTest, MenuItemsAreEnabledByGraphicClassPictureAndReadOnly) {
    struct Case {
        const char* name;
        TGraphicClass graphicClass;
        bool withPicture;
        bool readOnly;
        // Cut, Copy, Paste, Delete, Load, Save
        std::array<bool, 6> enabled;
    };
    const Case cases[] = {
        {"bitmap", TGraphicClass::Of<TBitmap>(), true, false, {true, true, true, true, true, true}},
        {"empty", TGraphicClass::Of<TBitmap>(), false, false, {false, false, true, false, true, false}},
        {"read-only", TGraphicClass::Of<TBitmap>(), true, true, {false, true, false, false, false, true}},
        {"icon", TGraphicClass::Of<TIcon>(), false, false, {false, false, false, false, true, false}},
    };
    Show();
    // The clipboard holds a bitmap for the whole table, so whether Paste is enabled depends on the
    // class and the read-only state.
    Clipboard()->Assign(QuarterBitmap(8, 8, 8, 8, {clRed, clRed, clRed, clRed}).get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the row before: the value is set on a writable editor of the bitmap class, and
        // the row's own class and read-only state follow after that.
        image->Properties()->SetReadOnly(false);
        image->Properties()->SetGraphicClass(TGraphicClass::Of<TBitmap>());
        image->SetEditValue(c.withPicture ? BitmapValue(20, 20, clRed) : Null);
        image->Properties()->SetGraphicClass(c.graphicClass);
        image->Properties()->SetReadOnly(c.readOnly);
        std::array<bool, 6> enabled{};
        qvtest::DialogDriver driver;
        UseContextMenu(
            VK_ESCAPE,
            [&] {
                TMenuItem* items = image->ContextMenu()->Items();
                // Menu positions in the order of the table's columns. Position 4 is none of the
                // six commands and is passed over, so Load is at 5 and Save at 6.
                const int positions[] = {0, 1, 2, 3, 5, 6};
                for (int i = 0; i < 6; ++i) enabled[i] = items->Items(positions[i])->Enabled();
            },
            driver);
        RightClick();
        // Waits for the menu to close as well as for the driver, since a menu still open would
        // satisfy the next row's search for one.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !qvtest::FindThreadWindow(L"#32768"); }));
        EXPECT_EQ(c.enabled, enabled);
    }
    // Without items no menu of its own shows.
    image->Properties()->PopupMenuLayout()->SetMenuItems({});
    // Perform hands the message straight to the editor, without the mouse. The position (-1, -1)
    // is how Windows marks a context menu asked for by the keyboard.
    image->Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(image->Handle()), MAKELPARAM(-1, -1));
    EXPECT_EQ(nullptr, qvtest::FindThreadWindow(L"#32768"));
}

}  // namespace
