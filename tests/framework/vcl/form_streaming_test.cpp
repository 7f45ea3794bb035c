// Pictures and image lists kept in form files: written, read into a fresh tree
// and drawn again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/form_text.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/picture.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::Fill;

// A component with a published picture, as an image control has.
class TTestPictureHolder : public TComponent {
    QV_CLASS(TTestPictureHolder, TComponent)
public:
    explicit TTestPictureHolder(TComponent* AOwner) : TComponent(AOwner) {}
    TPicture* Picture() { return &picture_; }
    // The value is copied with Assign into the holder's own picture, so a pointer obtained from
    // Picture() stays good across a set.
    void SetPicture(TPicture* value) { picture_.Assign(value); }

private:
    // Held by value, so Picture() never returns null; a holder without an image shows it by a null
    // Graphic() instead.
    TPicture picture_;
};

QV_DEFINE_CLASS(TTestPictureHolder) {
    c.Property(L"Picture", &TTestPictureHolder::Picture, &TTestPictureHolder::SetPicture);
}

// A root that streams the components it owns.
class TTestGraphicsForm : public TComponent {
    QV_CLASS(TTestGraphicsForm, TComponent)
public:
    explicit TTestGraphicsForm(TComponent* AOwner) : TComponent(AOwner) {}
    // Passes on every component the root owns, in index order, and ignores the second argument.
    // The tests create their holders and image lists with the root as owner, which is what puts
    // them in this list.
    void GetChildren(const TGetChildProc& Proc, TComponent*) override {
        for (int i = 0; i < ComponentCount(); ++i) Proc(Components(i));
    }
};

QV_DEFINE_CLASS(TTestGraphicsForm) {}

namespace {

enum class Form { Text, Binary };

// Writes the tree in the form and reads it back into a new tree.
std::unique_ptr<TComponent> RoundTrip(TComponent* root, Form form, String* text = nullptr) {
    // Only the text form fills the caller's string. In the binary form it stays as it was, so
    // callers look at it only after checking for Form::Text.
    if (form == Form::Text) {
        const String written = WriteComponentText(root);
        if (text) *text = written;
        // No existing root is passed, so the reader builds a new tree, and the caller owns it
        // through the returned pointer.
        return std::unique_ptr<TComponent>(ReadComponentText(written, nullptr));
    }
    TMemoryStream stream;
    {
        // The inner scope destroys the writer before the stream is rewound, so nothing it still
        // holds can be written after reading has begun.
        TWriter writer(&stream);
        writer.WriteRootComponent(root);
    }
    // Writing leaves the position at the end of the data; reading has to start from the first
    // byte.
    stream.SetPosition(0);
    return std::unique_ptr<TComponent>(ReadComponentFromStream(&stream, nullptr));
}

// Every pixel of a 20 x 20 fuchsia ground with the graphic drawn on it.
std::vector<TColor> Drawn(TGraphic* graphic) {
    TBitmap target;
    // A 16 x 16 graphic drawn at (2, 2) covers columns and rows 2 to 17, so a margin of ground
    // remains on each side. A transparent pixel shows fuchsia, and a graphic that came back larger
    // or shifted would change the margin.
    Fill(target, 20, 20, clFuchsia);
    target.Canvas()->Draw(2, 2, graphic);
    std::vector<TColor> pixels;
    // Row by row from the top, 400 entries in all, so two results compare equal only if each pixel
    // matches at its own place.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) pixels.push_back(target.Canvas()->Pixels(x, y));
    return pixels;
}

// Every pixel of each image drawn enabled on the ground colour.
std::vector<TColor> Drawn(TImageList& images, TColor ground) {
    std::vector<TColor> pixels;
    // The images follow one another in index order: three of 16 x 16 give 768 entries. An empty
    // list gives an empty vector, so the tests check the count separately.
    for (int i = 0; i < images.Count(); ++i) {
        TBitmap target;
        Fill(target, images.Width(), images.Height(), ground);
        images.Draw(target.Canvas(), 0, 0, i);
        for (int y = 0; y < images.Height(); ++y)
            for (int x = 0; x < images.Width(); ++x) pixels.push_back(target.Canvas()->Pixels(x, y));
    }
    return pixels;
}

// Quadrants red, green / blue, white: a picture whose every corner matters.
void PaintQuadrants(TBitmap& bitmap) {
    Fill(bitmap, 16, 16, clWhite);
    // Just three blocks are painted; the lower right quadrant keeps the white of the ground. With
    // four different colours, a flipped image or swapped red and blue channels would show.
    const std::pair<TRect, TColor> blocks[] = {
        {Rect(0, 0, 8, 8), clRed}, {Rect(8, 0, 16, 8), clLime}, {Rect(0, 8, 8, 16), clBlue}};
    for (const auto& [rect, color] : blocks) {
        bitmap.Canvas()->Brush()->SetColor(color);
        bitmap.Canvas()->FillRect(rect);
    }
}

// A blue square on a transparent ground.
void MakeIcon(TIcon& icon) {
    TBitmap color;
    // Outside the square the colour bitmap must be black. Where the mask is white the screen is
    // kept and combined with the colour by XOR, and black leaves it unchanged.
    Fill(color, 16, 16, clBlack);
    color.Canvas()->Brush()->SetColor(clBlue);
    color.Canvas()->FillRect(Rect(4, 4, 12, 12));
    TBitmap mask;
    // White in the mask means transparent, black means opaque, so the black square here has the
    // same bounds as the blue one.
    Fill(mask, 16, 16, clWhite);
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(4, 4, 12, 12));
    // An icon's mask has one bit per pixel. The conversion comes after painting, when the bitmap
    // holds nothing but black and white.
    mask.SetMonochrome(true);
    // TRUE asks for an icon rather than a cursor; Windows then ignores the two hot spot values.
    // CreateIconIndirect copies both bitmaps, so the local ones may go when the function returns.
    ICONINFO info{TRUE, 0, 0, mask.Handle(), color.Handle()};
    icon.SetHandle(CreateIconIndirect(&info));
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Taken as unsigned, since a negative char would give a negative index. For example, 0xD8
    // gives digits[13] and digits[8], \"D8\".
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The four bytes in memory order, which is little-endian on Windows: 1000 becomes E8 03 00 00.
std::string Int32(Integer value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

std::string ImagesHeader(Integer width, Integer height, Integer count, char masked) {
    // Thirteen bytes: three integers of four bytes each, then one byte for the masked flag.
    return Int32(width) + Int32(height) + Int32(count) + std::string(1, masked);
}

}  // namespace

TEST(FormStreaming, PicturesRoundTripThroughFormTextAndStreams) {
    enum Kind { Bitmap, Jpeg, Icon };
    for (Form form : {Form::Text, Form::Binary}) {
        for (Kind kind : {Bitmap, Jpeg, Icon}) {
            // The kind is traced as its number: 0 for a bitmap, 1 for a JPEG, 2 for an icon.
            SCOPED_TRACE(testing::Message() << (form == Form::Text ? "text " : "binary ") << kind);
            TTestGraphicsForm root(nullptr);
            root.SetName(L"Form1");
            auto* holder = new TTestPictureHolder(&root);
            holder->SetName(L"Image1");
            auto* empty = new TTestPictureHolder(&root);
            empty->SetName(L"Image2");
            TBitmap quadrants;
            PaintQuadrants(quadrants);
            if (kind == Bitmap) {
                holder->Picture()->SetBitmap(&quadrants);
            } else if (kind == Jpeg) {
                // As loaded from a file: the compressed data must pass unchanged.
                TJPEGImage jpeg;
                jpeg.Assign(&quadrants);
                TMemoryStream file;
                jpeg.SaveToStream(&file);
                // The stream stands at its end after saving, so it is rewound before the image
                // loads itself from it.
                file.SetPosition(0);
                jpeg.LoadFromStream(&file);
                holder->Picture()->SetGraphic(&jpeg);
            } else {
                // The icon is built in place inside the holder's picture, unlike the other two
                // kinds, which are made outside and then handed over.
                MakeIcon(*holder->Picture()->Icon());
            }

            String text;
            std::unique_ptr<TComponent> copy = RoundTrip(&root, form, &text);
            if (form == Form::Text) {
                EXPECT_NE(String::npos, text.find(L"Picture.Data = {")) << ToUtf8(text);
                // The first and the last match being at the same place means that the name occurs
                // exactly once.
                EXPECT_EQ(text.find(L"Picture.Data"), text.rfind(L"Picture.Data"));  // the empty one writes nothing
            }
            auto* read = dynamic_cast<TTestPictureHolder*>(copy->FindComponent(L"Image1"));
            ASSERT_NE(nullptr, read);
            ASSERT_NE(nullptr, read->Picture()->Graphic());
            // Equal pixels alone would not show that a JPEG came back as a plain bitmap, so the
            // class is compared too.
            EXPECT_EQ(holder->Picture()->Graphic()->ClassName(), read->Picture()->Graphic()->ClassName());
            EXPECT_EQ(Drawn(holder->Picture()->Graphic()), Drawn(read->Picture()->Graphic()));
            auto* readEmpty = dynamic_cast<TTestPictureHolder*>(copy->FindComponent(L"Image2"));
            ASSERT_NE(nullptr, readEmpty);
            EXPECT_EQ(nullptr, readEmpty->Picture()->Graphic());
        }
    }
}

TEST(FormStreaming, ImageListsRoundTripWithTheirMasks) {
    // Three 16 x 16 images on a fuchsia ground; the third is added with a mask of
    // its own that leaves some of its colour (not black) outside the mask.
    TBitmap strip;
    // Twice the width of an image, so AddMasked cuts it into two: the red rectangle lies in the
    // first half, the ellipse in the second.
    Fill(strip, 32, 16, clFuchsia);
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect(Rect(2, 2, 10, 14));
    strip.Canvas()->Brush()->SetColor(clNavy);
    strip.Canvas()->Ellipse(Rect(18, 1, 31, 15));
    TBitmap third;
    Fill(third, 16, 16, clYellow);
    third.Canvas()->Brush()->SetColor(clGreen);
    third.Canvas()->FillRect(Rect(0, 0, 16, 5));
    TBitmap mask;  // white: transparent
    Fill(mask, 16, 16, clWhite);
    mask.Canvas()->Brush()->SetColor(clBlack);
    // The opaque part is columns 3 to 12 and rows 0 to 10. It takes in the green band, rows 0 to
    // 4, and some of the yellow below it.
    mask.Canvas()->FillRect(Rect(3, 0, 13, 11));

    for (bool masked : {true, false}) {
        for (Form form : {Form::Text, Form::Binary}) {
            SCOPED_TRACE(testing::Message() << (form == Form::Text ? "text " : "binary ") << masked);
            TTestGraphicsForm root(nullptr);
            root.SetName(L"Form1");
            auto* images = new TImageList(&root);
            images->SetName(L"Images");
            images->SetMasked(masked);
            images->AddMasked(&strip, clFuchsia);
            images->Add(&third, &mask);
            // Two images from the strip and one added with its own mask.
            ASSERT_EQ(3, images->Count());
            auto* unused = new TImageList(&root, 8, 8);
            unused->SetName(L"Unused");

            String text;
            std::unique_ptr<TComponent> copy = RoundTrip(&root, form, &text);
            if (form == Form::Text) {
                EXPECT_NE(String::npos, text.find(L"Bitmap = {")) << ToUtf8(text);
                EXPECT_EQ(text.find(L"Bitmap = {"), text.rfind(L"Bitmap = {"));  // the empty list writes nothing
            }
            auto* read = dynamic_cast<TImageList*>(copy->FindComponent(L"Images"));
            ASSERT_NE(nullptr, read);
            EXPECT_EQ(3, read->Count());
            EXPECT_EQ(16, read->Width());
            EXPECT_EQ(16, read->Height());
            EXPECT_EQ(masked, read->Masked());
            // Two grounds tell a transparent pixel from one that merely has the ground's colour:
            // only the transparent one changes with the ground.
            for (TColor ground : {clWhite, clLime}) EXPECT_EQ(Drawn(*images, ground), Drawn(*read, ground));
            if (masked) {  // the transparent corners show the ground
                TBitmap target;
                Fill(target, 16, 16, clLime);
                read->Draw(target.Canvas(), 0, 0, 2);
                // Column 0 and row 15 both lie outside the mask's opaque part, so the ground shows
                // although the source is yellow there. The next two points are inside it: row 2 is
                // in the green band, row 8 below it.
                EXPECT_EQ(clLime, target.Canvas()->Pixels(0, 15));
                EXPECT_EQ(clGreen, target.Canvas()->Pixels(5, 2));
                EXPECT_EQ(clYellow, target.Canvas()->Pixels(5, 8));
            }
            auto* readUnused = dynamic_cast<TImageList*>(copy->FindComponent(L"Unused"));
            ASSERT_NE(nullptr, readUnused);
            EXPECT_EQ(0, readUnused->Count());
        }
    }
}

TEST(FormStreaming, MalformedDataRaisesReadErrorsNamingThePlace) {
    // Picture data starts with the class name, preceded by its length in one byte. The T after the
    // escape is no hex digit and so ends it.
    const std::string bitmapName = "\x07TBitmap";
    // The picture cases cut or spoil the data at successive points: the name, the size, then the
    // image itself. \"TBit\" is one character short of its length byte 5, and the size 1000 is
    // followed by two bytes. In the icon case the data begins at byte 6, after the length byte and
    // five letters, and each pair of 01 bytes reads as 257. The image list cases vary the header
    // and the number of bytes after it; 0x10000 times 0x10000 is 2^32, which would wrap to 0 in 32
    // bits.
    const struct {
        const char* component;  // "picture" or "images"
        std::string data;
        const wchar_t* message;
    } cases[] = {
        {"picture", "", L"Error reading Image1.Picture.Data: Picture data is not valid at line 3"},
        {"picture", "\x06TThing", L"Error reading Image1.Picture.Data: Unknown picture class TThing at line 3"},
        {"picture", "\x05TBit", L"Error reading Image1.Picture.Data: Picture data is not valid at line 3"},
        {"picture", bitmapName, L"Error reading Image1.Picture.Data: Picture data is not valid at line 3"},
        {"picture", bitmapName + Int32(1000) + "BM",
         L"Error reading Image1.Picture.Data: Picture data is not valid at line 3"},
        {"picture", bitmapName + Int32(-1), L"Error reading Image1.Picture.Data: Picture data is not valid at line 3"},
        {"picture", bitmapName + Int32(6) + "BMxxxx",
         L"Error reading Image1.Picture.Data: Bitmap image is not valid at line 3"},
        {"picture", "\x0ATJPEGImage" + Int32(8) + "\xFF\xD8garbag",
         L"Error reading Image1.Picture.Data: JPEG error: JPEG datastream contains no image at line 3"},
        {"picture", "\x05TIcon" + std::string(30, '\x01'),
         L"Error reading Image1.Picture.Data: Icon image is not valid: byte 6: an icon directory starts with 0 and "
         L"type "
         L"1, not 257 and 257 at line 3"},
        {"images", "", L"Error reading Images.Bitmap: Image list data is not valid at line 3"},
        {"images", ImagesHeader(16, 16, 1, 1), L"Error reading Images.Bitmap: Image list data is not valid at line 3"},
        {"images", ImagesHeader(2, 1, 1, 0) + "123456" + "7", L"Image list data is not valid at line 3"},
        {"images", ImagesHeader(2, 1, 1, 1) + "123456", L"Image list data is not valid at line 3"},
        {"images", ImagesHeader(0, 16, 0, 0), L"Image list data is not valid at line 3"},
        {"images", ImagesHeader(16, -1, 0, 0), L"Image list data is not valid at line 3"},
        {"images", ImagesHeader(1, 1, -1, 0), L"Image list data is not valid at line 3"},
        {"images", ImagesHeader(1, 1, 1, 2) + "123" + "x", L"Image list data is not valid at line 3"},
        {"images", ImagesHeader(0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 1) + "123",
         L"Image list data is not valid at line 3"},
        {"images", ImagesHeader(0x10000, 0x10000, 0x7FFF, 0) + std::string(64, 'x'),
         L"Image list data is not valid at line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Hex(c.data));
        const bool picture = std::string(c.component) == "picture";
        const std::string hex = Hex(c.data);
        const String text = String(L"object Form1: TTestGraphicsForm\n") +
                            (picture ? L"  object Image1: TTestPictureHolder\n    Picture.Data = {"
                                     : L"  object Images: TImageList\n    Bitmap = {") +
                            String(hex.begin(), hex.end()) + L"}\n  end\nend\n";
        try {
            // Reading should throw before there is anything to delete; if it returns a tree after
            // all, the tree is freed and the next line reports the failure.
            delete ReadComponentText(text, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            // A search rather than a comparison, because some of the expected messages leave out
            // the leading part that names the property.
            EXPECT_NE(String::npos, e.Message().find(c.message)) << ToUtf8(e.Message());
        }
    }
}

TEST(FormStreaming, AFailedReadKeepsWhatTheComponentsHeld) {
    TTestGraphicsForm root(nullptr);
    root.SetName(L"Form1");
    auto* images = new TImageList(&root, 4, 4);
    images->SetName(L"Images");
    TBitmap square;
    Fill(square, 4, 4, clRed);
    images->Add(&square, nullptr);
    auto* holder = new TTestPictureHolder(&root);
    holder->SetName(L"Image1");
    holder->Picture()->SetBitmap(&square);

    // The header announces two masked images of 4 x 4, but the bytes suffice for one: 48 for the
    // colours at three per pixel and 4 for the mask.
    const std::string shortImages = Hex(ImagesHeader(4, 4, 2, 1) + std::string(4 * 4 * 3 + 4, '\0'));
    // The picture announces 100 bytes and holds two.
    const std::string shortPicture = Hex("\x07TBitmap" + Int32(100) + "BM");
    for (const std::string& body :
         {"  inherited Images: TImageList\n    Bitmap = {" + shortImages + "}\n  end\n",
          "  inherited Image1: TTestPictureHolder\n    Picture.Data = {" + shortPicture + "}\n  end\n"}) {
        const String text = L"inherited Form1: TTestGraphicsForm\n" + String(body.begin(), body.end()) + L"end\n";
        // Passing the root makes the reader work on the existing tree, where the inherited entries
        // refer to the components already there by name.
        EXPECT_THROW(ReadComponentText(text, &root), EReadError);
    }
    // Still the single image added above, not the two announced by the failed data; the picture
    // likewise keeps its 4 pixel wide bitmap.
    EXPECT_EQ(1, images->Count());
    EXPECT_EQ(4, images->Width());
    ASSERT_NE(nullptr, holder->Picture()->Graphic());
    EXPECT_EQ(4, holder->Picture()->Width());
}
