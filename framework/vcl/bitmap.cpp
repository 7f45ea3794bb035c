/*
 * Holds a picture either as a GDI bitmap or, while dormant, as the bytes of a BMP file. A new size
 * or pixel format goes through Rebuild, which makes another bitmap and copies the old picture into
 * it; a load, an assignment or a new handle replaces the picture. Handle, pixel pointer, size and
 * format describe one bitmap and have to change together. The canvas is a memory context with the
 * bitmap selected, so that context is given up before the bitmap is replaced, freed or handed out,
 * and made again when next needed.
 */
#include "framework/vcl/bitmap.h"

#include <cstring>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/dib_file.h"
#include "framework/vcl/gdi_handles.h"

namespace {

// The default covers pf32bit and also pfDevice, which has no fixed depth of its own here.
int BitsPerPixel(TPixelFormat format) {
    switch (format) {
    case pf1bit: return 1;
    case pf24bit: return 24;
    default: return 32;
    }
}

// Header and colour table of a device-independent bitmap.
struct DibInfo {
    // The colours must follow the header directly: Info() passes this struct to GDI as a
    // BITMAPINFO, which has that layout.
    BITMAPINFOHEADER header{};
    RGBQUAD colors[256]{};
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// The sign of height is kept and sets the row order: negative for top row first, positive for
// bottom row first.
DibInfo MakeInfo(int bitsPerPixel, Integer width, Integer height) {
    DibInfo info;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.header.biCompression = BI_RGB;
    // Colour 0 stays black from the zero initialisation, so a set bit means white.
    if (bitsPerPixel == 1) {
        info.header.biClrUsed = 2;
        info.colors[1] = RGBQUAD{255, 255, 255, 0};
    }
    return info;
}

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(L"Bitmap image is not valid"); }

}  // namespace

QV_DEFINE_CLASS(TBitmap) {}

// Rounds the bits up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, which gives 8 units
// or 32 bytes. The product is formed in 64 bits so that a wide row does not overflow.
Integer BytesPerScanLine(Integer width, Integer bitsPerPixel) {
    return static_cast<Integer>((Int64{width} * bitsPerPixel + 31) / 32 * 4);
}

// ---------------------------------------------------------------- TBitmapCanvas

TBitmapCanvas::~TBitmapCanvas() { FreeContext(); }

// Asking the bitmap for its handle also wakes a dormant picture. If no context can be made,
// memory_ is emptied again before the throw, so that FreeContext finds nothing to detach.
void TBitmapCanvas::CreateHandle() {
    HBITMAP bitmap = bitmap_->Handle();
    memory_.emplace(bitmap);
    if (!*memory_) {
        memory_.reset();
        throw EOutOfResources(L"Out of system resources");
    }
    AttachOwnHandle(*memory_);
}

void TBitmapCanvas::FreeContext() {
    if (!memory_) return;
    // Detached first, so that the canvas does not keep a handle to a context that is gone.
    DetachHandle();
    memory_.reset();
}

// ---------------------------------------------------------------- TBitmap

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas goes first because its context may still have the bitmap selected.
    canvas_.reset();
    FreeImage();
}

// Size and format are left as they were. Dormant relies on that to keep reporting its size;
// callers that want an empty bitmap clear the size themselves.
void TBitmap::FreeImage() {
    if (canvas_) canvas_->FreeContext();
    handle_.Reset();
    bits_ = nullptr;
    dormant_.clear();
}

HBITMAP TBitmap::NewBitmap(TPixelFormat format, Integer width, Integer height, void** bits) {
    *bits = nullptr;
    // An empty size is the one case that returns null; a failure of GDI throws instead.
    if (width <= 0 || height <= 0) return nullptr;
    HBITMAP bitmap;
    if (format == pfDevice) {
        TWindowDC screen(nullptr);
        bitmap = CreateCompatibleBitmap(screen, width, height);
    } else {
        DibInfo info = MakeInfo(BitsPerPixel(format), width, -height);  // top row first
        bitmap = CreateDIBSection(nullptr, info.Info(), DIB_RGB_COLORS, bits, nullptr, 0);
    }
    if (!bitmap) throw EOutOfResources(L"Out of system resources");
    return bitmap;
}

// Makes the new bitmap before touching the old one, so a failed allocation leaves the picture in
// place.
void TBitmap::Rebuild(TPixelFormat format, Integer width, Integer height) {
    if (!dormant_.empty()) Restore();
    if (width < 0 || height < 0) throw EInvalidGraphicOperation(L"Invalid image size");
    void* bits;
    TGdiObject<HBITMAP> bitmap(NewBitmap(format, width, height, &bits));
    // A bitmap can be selected into one context at a time, and the old one is about to be selected
    // into another for the copy.
    if (canvas_) canvas_->FreeContext();
    if (bitmap) {
        TMemoryDC to(bitmap);
        // White fills whatever the old picture does not cover: going from 100 x 50 to 80 x 60
        // copies 80 x 50 and leaves ten white rows below.
        PatBlt(to, 0, 0, width, height, WHITENESS);
        if (handle_) {
            TMemoryDC from(handle_);
            SetBkColor(from, RGB(255, 255, 255));  // white stays white in one bit
            // When the old bitmap has one bit a pixel, these colours of the target turn its 0 into
            // black and its 1 into white.
            SetTextColor(to, RGB(0, 0, 0));
            SetBkColor(to, RGB(255, 255, 255));
            BitBlt(to, 0, 0, std::min(width, width_), std::min(height, height_), from, 0, 0, SRCCOPY);
        }
    }
    // A size with a zero side has no picture but keeps both sides, so that
    // setting Width and then Height of an empty bitmap gives that size.
    const bool keepSize = bitmap || width == 0 || height == 0;
    width_ = keepSize ? width : 0;
    height_ = keepSize ? height : 0;
    handle_ = std::move(bitmap);
    bits_ = bits;
    pixelFormat_ = format;
}

void TBitmap::Adopt(HBITMAP bitmap) {
    FreeImage();
    width_ = height_ = 0;
    if (!bitmap) return;
    DIBSECTION section{};
    // The size returned tells the kinds apart: a full DIBSECTION for a device-independent section,
    // less for a device bitmap.
    int size = GetObjectW(bitmap, sizeof(section), &section);
    if (size == 0) throw EInvalidGraphic(L"Invalid bitmap handle");
    handle_.Reset(bitmap);
    width_ = section.dsBm.bmWidth;
    height_ = std::abs(section.dsBm.bmHeight);
    bool isDib = size == sizeof(DIBSECTION);
    int depth = section.dsBm.bmBitsPixel;
    if (!isDib) {
        pixelFormat_ = pfDevice;
        // A one-bit device bitmap is copied into a pf1bit section, so that it has pixels in memory
        // like any other of that format.
        if (depth == 1) Rebuild(pf1bit, width_, height_);
        return;
    }
    // A depth such as 8 is marked pf32bit just for the moment; the Rebuild below reads the real
    // format from the handle and leaves a pf24bit copy.
    pixelFormat_ = depth == 1 ? pf1bit : depth == 24 ? pf24bit : pf32bit;
    bits_ = section.dsBm.bmBits;
    // Rows bottom first, or a format without its own pixel format: copy into ours.
    if (section.dsBmih.biHeight > 0 || (depth != 1 && depth != 24 && depth != 32))
        Rebuild(depth == 1 ? pf1bit : depth == 32 ? pf32bit : pf24bit, width_, height_);
}

void TBitmap::SetSize(Integer width, Integer height) {
    if (width == width_ && height == height_) return;
    Rebuild(pixelFormat_, width, height);
    Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == pixelFormat_) return;
    Rebuild(format, width_, height_);
    Changed(this);
}

void TBitmap::SetMonochrome(bool value) {
    if (value == Monochrome()) return;
    // Switching off gives pfDevice, whatever format the bitmap had before it became monochrome.
    SetPixelFormat(value ? pf1bit : pfDevice);
}

TColor TBitmap::TransparentColor() {
    // A fixed mode with clDefault as its colour falls through to the bottom-left pixel, as tmAuto
    // does.
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clDefault;
    return Canvas()->Pixels(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
    transparentColor_ = color;
    transparentMode_ = color == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode mode) {
    if (mode == transparentMode_) return;
    if (mode == tmAuto)
        transparentColor_ = clDefault;
    else
        transparentColor_ = TransparentColor();
    // Set after the colour: when going to tmFixed, TransparentColor() must still see the old mode
    // to return the pixel's colour, which is then frozen.
    transparentMode_ = mode;
    Changed(this);
}

// The pointer holds until the bitmap is next rebuilt, replaced or freed. Writing through it raises
// no change notice.
void* TBitmap::ScanLine(Integer y) {
    if (!dormant_.empty()) Restore();
    if (y < 0 || y >= height_) throw ERangeError(L"Scan line index out of range");
    // A device bitmap has no pixels in memory to point at.
    if (pixelFormat_ == pfDevice) Rebuild(pf32bit, width_, height_);
    GdiFlush();  // drawing still queued must land before the caller reads
    // With 10 pixels in pf24bit a row takes 32 bytes, so row 2 starts at byte 64.
    return static_cast<Byte*>(bits_) + static_cast<size_t>(y) * BytesPerScanLine(width_, BitsPerPixel(pixelFormat_));
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TBitmapCanvas>(this);
        // Drawing on the canvas is reported as a change of the bitmap.
        canvas_->OnChange = TNotifyEvent(this, &TBitmap::Changed);
    }
    return canvas_.get();
}

HBITMAP TBitmap::Handle() {
    if (!handle_ && !dormant_.empty()) Restore();
    return handle_;
}

void TBitmap::SetHandle(HBITMAP bitmap) {
    // Taking over the handle already held would free it first, in Adopt.
    if (bitmap == handle_) return;
    Adopt(bitmap);
    Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
    // Handle() comes first because it wakes a dormant picture, which would otherwise have nothing
    // to hand out.
    HBITMAP bitmap = Handle();
    if (canvas_) canvas_->FreeContext();
    handle_.Release();
    bits_ = nullptr;
    width_ = height_ = 0;
    return bitmap;
}

void TBitmap::Dormant() {
    if (!handle_) return;
    TMemoryStream stream;
    SaveToStream(&stream);
    const Byte* data = static_cast<const Byte*>(stream.Memory());
    std::vector<Byte> image(data, data + stream.Size());
    TPixelFormat format = pixelFormat_;
    FreeImage();
    // Stored after FreeImage, which clears dormant_.
    dormant_ = std::move(image);
    pixelFormat_ = format;
}

void TBitmap::Restore() {
    // Moved out first, so that the load and the rebuild below find no dormant image and do not
    // start another restore.
    std::vector<Byte> image = std::move(dormant_);
    dormant_.clear();
    TPixelFormat format = pixelFormat_;
    TMemoryStream stream;
    stream.WriteBuffer(image.data(), static_cast<Integer>(image.size()));
    stream.SetPosition(0);
    LoadFromStream(&stream);
    // The file form has no device format: a pfDevice picture is saved with 24 bits, loaded as
    // pf24bit and turned back here.
    if (format != pixelFormat_) Rebuild(format, width_, height_);
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const String& name) {
    auto bitmap = static_cast<HBITMAP>(LoadImageW(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) throw EResNotFound(L"Resource " + name + L" not found");
    SetHandle(bitmap);
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, Integer id) {
    auto bitmap =
        static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!bitmap) throw EResNotFound(L"Resource " + std::to_wstring(id) + L" not found");
    SetHandle(bitmap);
}

// The new bitmap is complete before the old one is freed, so a bad stream leaves the picture as it
// was.
void TBitmap::LoadFromStream(TStream* stream) {
    TDibFile dib;
    ReadDibFile(stream, dib);
    const Integer width = dib.width, height = dib.height;
    const int depth = dib.depth;

    // Depths without a format of their own, such as 4 or 8, become pf24bit; SetDIBits converts the
    // pixels.
    TPixelFormat format = depth == 1 ? pf1bit : depth == 32 ? pf32bit : pf24bit;
    void* bits;
    TGdiObject<HBITMAP> bitmap(NewBitmap(format, width, height, &bits));
    if (SetDIBits(TWindowDC(nullptr), bitmap, 0, height, dib.pixels.data(), dib.Info(), DIB_RGB_COLORS) == 0)
        InvalidBitmap();
    FreeImage();
    handle_ = std::move(bitmap);
    bits_ = bits;
    width_ = width;
    height_ = height;
    pixelFormat_ = format;
    Changed(this);
}

void TBitmap::SaveToStream(TStream* stream) {
    if (!dormant_.empty()) {
        // The dormant bytes are already a BMP file and go out without waking the picture.
        stream->WriteBuffer(dormant_.data(), static_cast<Integer>(dormant_.size()));
        return;
    }
    // An empty bitmap writes nothing, not even a file header.
    if (Empty()) return;
    const int depth = pixelFormat_ == pf1bit ? 1 : pixelFormat_ == pf32bit ? 32 : 24;
    DibInfo info = MakeInfo(depth, width_, height_);  // rows bottom first, as files keep them
    const Integer rowBytes = BytesPerScanLine(width_, depth);
    std::vector<Byte> pixels(static_cast<size_t>(rowBytes) * height_);
    if (canvas_) canvas_->FreeContext();  // GetDIBits wants the bitmap unselected
    if (GetDIBits(TWindowDC(nullptr), handle_, 0, height_, pixels.data(), info.Info(), DIB_RGB_COLORS) == 0)
        throw EInvalidGraphicOperation(L"Cannot read the bitmap's pixels");
    const DWORD colors = depth == 1 ? 2 : 0;
    // Filled in after GetDIBits, which writes to the header it is given.
    info.header.biClrUsed = colors;
    info.header.biSizeImage = static_cast<DWORD>(pixels.size());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The headers take 14 + 40 = 54 bytes, or 62 with the two colours of a one-bit image. For 10 x
    // 2 pixels of 24 bits the file is 54 + 64 = 118 bytes long.
    file.bfOffBits = sizeof(file) + sizeof(BITMAPINFOHEADER) + colors * sizeof(RGBQUAD);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    stream->WriteBuffer(&file, sizeof(file));
    stream->WriteBuffer(&info.header, sizeof(BITMAPINFOHEADER));
    if (colors) stream->WriteBuffer(info.colors, colors * sizeof(RGBQUAD));
    stream->WriteBuffer(pixels.data(), static_cast<Integer>(pixels.size()));
}

void TBitmap::Assign(TPersistent* source) {
    if (source == this) return;
    if (!source) {
        FreeImage();
        width_ = height_ = 0;
        Changed(this);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
        FreeImage();
        width_ = height_ = 0;
        void* bits;
        // The target gets a bitmap of its own in the source's format; the two share no handle.
        TGdiObject<HBITMAP> copy(NewBitmap(bitmap->pixelFormat_, bitmap->Width(), bitmap->Height(), &bits));
        if (copy) {
            TMemoryDC to(copy);
            BitBlt(to, 0, 0, bitmap->width_, bitmap->height_, bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
        }
        width_ = copy ? bitmap->width_ : 0;
        height_ = copy ? bitmap->height_ : 0;
        handle_ = std::move(copy);
        bits_ = bits;
        pixelFormat_ = bitmap->pixelFormat_;
        transparentColor_ = bitmap->transparentColor_;
        transparentMode_ = bitmap->transparentMode_;
        transparent_ = bitmap->transparent_;
        Changed(this);
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        // Any other picture is drawn onto a white bitmap of its size.
        Integer width = graphic->Width(), height = graphic->Height();
        FreeImage();
        width_ = height_ = 0;
        // A one-bit target changes to pfDevice so that a coloured picture keeps its colours. The
        // old size is cleared before this, so nothing of the old picture is carried over.
        Rebuild(pixelFormat_ == pf1bit ? pfDevice : pixelFormat_, width, height);
        if (!Empty()) Canvas()->Draw(0, 0, graphic);
        Changed(this);
        return;
    }
    TGraphic::Assign(source);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect) {
    if (Empty()) return;
    HDC dest = canvas->BareHandle();
    HDC source = Canvas()->Handle();
    // This path does not use the canvas's CopyMode; pixels of the transparent colour leave the
    // destination as it is.
    if (Transparent()) {
        TransparentBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, width_, height_,
                       ColorToRGB(TransparentColor()));
        return;
    }
    // One-bit pixels take the destination's text (0) and background (1) colours.
    COLORREF oldText = 0, oldBack = 0;
    if (pixelFormat_ == pf1bit) {
        oldText = SetTextColor(dest, RGB(0, 0, 0));
        oldBack = SetBkColor(dest, RGB(255, 255, 255));
    }
    StretchBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, width_, height_,
               canvas->CopyMode());
    // The destination belongs to the caller, so its colours are put back.
    if (pixelFormat_ == pf1bit) {
        SetTextColor(dest, oldText);
        SetBkColor(dest, oldBack);
    }
}

void TBitmap::Changed(TObject* sender) { TGraphic::Changed(sender); }
