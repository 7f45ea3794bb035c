// The clipboard: text, registered formats, several formats at once, pictures.
#include "framework/vcl/clipboard.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/picture.h"
#include "tests/framework/vcl/window_fixture.h"

TEST(ClipboardTest, TextAndRegisteredFormatsRoundTrip) {
    TClipboard* clipboard = Clipboard();
    clipboard->SetAsText(L"433.05000\t频道");
    EXPECT_TRUE(clipboard->HasFormat(CF_UNICODETEXT));
    EXPECT_TRUE(clipboard->HasFormat(CF_TEXT));  // offered to readers of 8-bit text too
    EXPECT_EQ(L"433.05000\t频道", clipboard->AsText());

    // Windows returns 0 when registration fails, and the rest of the test needs a real format
    // number.
    const UINT cells = RegisterClipboardFormatW(L"Discovery CellGrid");
    ASSERT_NE(0u, cells);
    // Zero bytes in the middle and at the end show that the data is carried by length and not cut
    // off like a string.
    const std::vector<Byte> range = {2, 0, 3, 0, 0xFF, 0x10, 0};
    clipboard->SetBuffer(cells, range.data(), range.size());
    EXPECT_TRUE(clipboard->HasFormat(cells));
    EXPECT_FALSE(clipboard->HasFormat(CF_UNICODETEXT));  // a write replaces what was there
    const std::vector<Byte> back = clipboard->GetBuffer(cells);
    // The memory block behind a clipboard format may be larger than requested, so only the leading
    // bytes are compared.
    ASSERT_GE(back.size(), range.size());
    EXPECT_TRUE(std::equal(range.begin(), range.end(), back.begin()));

    // Inside one open pair the formats are offered together.
    clipboard->Open();
    clipboard->SetAsText(L"row");
    // Outside an open pair this write would have replaced the text.
    clipboard->SetBuffer(cells, range.data(), range.size());
    clipboard->Close();
    EXPECT_TRUE(clipboard->HasFormat(cells));
    EXPECT_EQ(L"row", clipboard->AsText());
    // Windows adds converted text formats by itself, so the count can exceed the two written here.
    EXPECT_GE(clipboard->FormatCount(), 2);

    clipboard->Clear();
    EXPECT_FALSE(clipboard->HasFormat(cells));
    // Asking for text when there is none gives an empty string, not an exception.
    EXPECT_EQ(L"", clipboard->AsText());
}

TEST(ClipboardTest, PicturesGoThroughTheBitmapFormat) {
    TBitmap bitmap;
    bitmap.SetSize(6, 4);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(TRect(0, 0, 6, 4));
    // A single pixel in the far corner reveals a picture that comes back mirrored or cut short.
    bitmap.Canvas()->SetPixels(5, 3, clBlue);
    Clipboard()->Assign(&bitmap);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_PICTURE));

    TPicture picture;
    picture.Assign(Clipboard());
    ASSERT_NE(nullptr, picture.Graphic());
    EXPECT_EQ(6, picture.Width());
    EXPECT_EQ(4, picture.Height());
    EXPECT_EQ(clRed, picture.Bitmap()->Canvas()->Pixels(0, 0));
    EXPECT_EQ(clBlue, picture.Bitmap()->Canvas()->Pixels(5, 3));

    Clipboard()->SetAsText(L"no picture");
    TBitmap empty;
    // With only text on the clipboard the assignment has to throw instead of leaving the bitmap
    // silently empty.
    EXPECT_THROW(empty.Assign(Clipboard()), EInvalidGraphic);
}
