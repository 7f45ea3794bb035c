// The binary property "Bitmap" in which form files keep an image list's images.
//
// Layout (integers 32-bit little-endian):
//   Integer width, Integer height   both above 0
//   Integer count                   0 or more
//   Byte masked                     0 or 1
//   count images                    each `height` rows, top row first, of `width`
//                                   pixels of three bytes: blue, green, red
//   count masks (masked lists)      each `height` rows, top row first, of
//                                   (width + 7) / 8 bytes; the leftmost pixel is the
//                                   highest bit; 1 where the image is transparent
// Nothing follows. The images are kept as the list holds them (drawn without the
// mask), so with their masks they draw as before.
#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/filer.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/image_list.h"

namespace {

constexpr Int64 kHeaderSize = 13;

[[noreturn]] void InvalidImages() { throw EInvalidGraphic(L"Image list data is not valid"); }

Integer MaskRowBytes(Integer width) { return (width + 7) / 8; }

}  // namespace

void TImageList::DefineProperties(TFiler* filer) {
    TComponent::DefineProperties(filer);
    filer->DefineBinaryProperty(
        L"Bitmap", [this](TStream* stream) { ReadImages(stream); }, [this](TStream* stream) { WriteImages(stream); },
        Count() > 0);
}

void TImageList::WriteImages(TStream* stream) {
    const Integer count = Count();
    const Byte masked = masked_ ? 1 : 0;
    stream->WriteBuffer(&width_, sizeof(width_));
    stream->WriteBuffer(&height_, sizeof(height_));
    stream->WriteBuffer(&count, sizeof(count));
    stream->WriteBuffer(&masked, 1);
    if (count == 0) return;

    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(width_, height_);
    HDC dc = frame.Canvas()->Handle();
    const Integer rowBytes = width_ * 3;
    for (Integer i = 0; i < count; ++i) {
        PatBlt(dc, 0, 0, width_, height_, BLACKNESS);
        ImageList_DrawEx(handle_, i, dc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_IMAGE);
        for (Integer y = 0; y < height_; ++y) stream->WriteBuffer(frame.ScanLine(y), rowBytes);
    }
    if (!masked_) return;

    // The mask drawn into colour: set bits come out white, clear ones black. On
    // white, as some image lists combine the mask with what is there.
    COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    std::vector<Byte> row(static_cast<size_t>(MaskRowBytes(width_)));
    for (Integer i = 0; i < count; ++i) {
        PatBlt(dc, 0, 0, width_, height_, WHITENESS);
        ImageList_DrawEx(handle_, i, dc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
        for (Integer y = 0; y < height_; ++y) {
            const auto* pixels = static_cast<const Byte*>(frame.ScanLine(y));
            std::fill(row.begin(), row.end(), Byte{0});
            for (Integer x = 0; x < width_; ++x)
                if (pixels[x * 3] >= 0x80) row[x / 8] |= static_cast<Byte>(0x80 >> (x % 8));
            stream->WriteBuffer(row.data(), static_cast<Integer>(row.size()));
        }
    }
    SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
}

void TImageList::ReadImages(TStream* stream) {
    // Everything is checked against the block's size before anything is read or
    // allocated, and the list changes only once every image has been added.
    const Int64 available = stream->Size() - stream->Position();
    if (available < kHeaderSize) InvalidImages();
    Integer width = 0, height = 0, count = 0;
    Byte masked = 0;
    stream->ReadBuffer(&width, sizeof(width));
    stream->ReadBuffer(&height, sizeof(height));
    stream->ReadBuffer(&count, sizeof(count));
    stream->ReadBuffer(&masked, 1);
    if (width <= 0 || height <= 0 || count < 0 || masked > 1) InvalidImages();
    const Int64 rest = available - kHeaderSize;
    const Int64 pixels = Int64{width} * height;
    if (count > 0) {
        if (pixels > rest / 3) InvalidImages();
        const Int64 perImage = pixels * 3 + (masked ? Int64{MaskRowBytes(width)} * height : 0);
        if (count > rest / perImage || count * perImage != rest) InvalidImages();
    } else if (rest != 0) {
        InvalidImages();
    }
    std::vector<Byte> data(static_cast<size_t>(rest));
    if (rest) stream->ReadBuffer(data.data(), static_cast<Integer>(rest));

    TImageListHandle list = CreateList(width, height, masked != 0);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t maskRowBytes = static_cast<size_t>(MaskRowBytes(width));
    const Byte* colors = data.data();
    const Byte* masks = colors + static_cast<size_t>(count) * height * rowBytes;
    for (Integer i = 0; i < count; ++i) {
        TBitmap image;
        image.SetPixelFormat(pf24bit);
        image.SetSize(width, height);
        for (Integer y = 0; y < height; ++y, colors += rowBytes) std::memcpy(image.ScanLine(y), colors, rowBytes);
        TBitmap mask;
        if (masked) {
            mask.SetPixelFormat(pf1bit);
            mask.SetSize(width, height);
            for (Integer y = 0; y < height; ++y, masks += maskRowBytes)
                std::memcpy(mask.ScanLine(y), masks, maskRowBytes);
        }
        TGdiObject<HBITMAP> imageBits(image.ReleaseHandle());
        TGdiObject<HBITMAP> maskBits(masked ? mask.ReleaseHandle() : nullptr);
        if (ImageList_Add(list, imageBits, maskBits) < 0) throw EOutOfResources(L"Failed to add the image");
    }
    if (dragging_) EndDrag();
    handle_ = std::move(list);
    width_ = width;
    height_ = height;
    masked_ = masked != 0;
    Change();
}
