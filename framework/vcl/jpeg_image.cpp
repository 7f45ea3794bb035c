/*
 * Converts between a compressed JPEG in memory and a 24-bit bitmap by means of libjpeg. TJPEGImage
 * may hold either form or both: data_ has the compressed bytes and bitmap_ the pixels, and the
 * missing one is made from the other on demand, by Bitmap() through Decode() or by JPEGNeeded()
 * through Compress(). A change of quality or grayscale can drop one form so that it is made again.
 * ReadHeader() must run before Decode(), which sizes its bitmap from width_ and height_. The two
 * runners report failure as false with a message, and the methods turn that into EInvalidGraphic.
 */
#include "framework/vcl/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/scope_guard.h"

extern "C" {
#include <jpeglib.h>
}

namespace {

// libjpeg reports errors through error_exit, which must not return: it jumps
// back to the call that started the work, which then raises the error in C++.
struct ErrorManager {
    // Must stay the first member: info->err points at it, and ErrorExit casts that pointer back to
    // the whole ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The message is formatted before the jump, because the branch it lands in destroys the library's
// object. There setjmp returns 1, so the runner cleans up and returns false.
void ErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->base.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg's default handler prints warnings to stderr; with this one they are dropped and the work
// goes on.
void NoOutput(j_common_ptr) {}

[[noreturn]] void RaiseJpegError(const char* message) { throw EInvalidGraphic(L"JPEG error: " + FromUtf8(message)); }

struct Decoded {
    Integer width = 0;
    Integer height = 0;
    bool cmyk = false;
};

// Reads the header only (rows == nullptr) or decodes into the rows, each
// width * 3 bytes (blue, green, red) long. Returns false with the message on error.
bool RunDecoder(const std::vector<Byte>& data, bool grayscale, Decoded& result, TBitmap* target, ErrorManager& errors) {
    jpeg_decompress_struct info;
    // Set before jpeg_create_decompress, which can itself fail and then needs error_exit.
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = NoOutput;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    result.width = static_cast<Integer>(info.image_width);
    result.height = static_cast<Integer>(info.image_height);
    // YCCK counts as CMYK because the library can turn it into CMYK, so both arrive below as four
    // components.
    result.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (!target) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    // The library does not convert CMYK to BGR, so CMYK is requested and converted in the loop.
    // JCS_EXT_BGR is the libjpeg-turbo order that matches the bytes of a 24-bit bitmap row.
    if (result.cmyk)
        info.out_color_space = JCS_CMYK;
    else
        info.out_color_space = grayscale ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    // A row of its own is needed because the decoder may deliver one or four bytes a pixel where
    // the bitmap takes three. The output sizes are known only after jpeg_start_decompress.
    std::vector<Byte> row(static_cast<size_t>(info.output_width) * info.output_components);
    while (info.output_scanline < info.output_height) {
        // Fetched before the read, since jpeg_read_scanlines advances output_scanline; that
        // advance also ends the loop.
        Byte* line = static_cast<Byte*>(target->ScanLine(static_cast<Integer>(info.output_scanline)));
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        const Byte* from = row.data();
        for (JDIMENSION x = 0; x < info.output_width; ++x, line += 3) {
            if (info.output_components == 3) {
                std::memcpy(line, from, 3);
                from += 3;
            } else if (info.output_components == 1) {
                line[0] = line[1] = line[2] = *from++;
            } else {  // inverted CMYK, as image editors write it
                // Inverted values say how much light is left, so each colour is scaled by k. The
                // bytes 255, 128, 0 with k = 128 give red 128, green 128 * 128 / 255 = 64 and blue
                // 0.
                const unsigned k = from[3];
                line[0] = static_cast<Byte>(from[2] * k / 255);
                line[1] = static_cast<Byte>(from[1] * k / 255);
                line[2] = static_cast<Byte>(from[0] * k / 255);
                from += 4;
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// The source must already be in pf24bit, as Compress() makes it, because its scan lines go to the
// library directly as three bytes a pixel.
bool RunEncoder(TBitmap& source, Integer quality, bool grayscale, std::vector<Byte>& out, ErrorManager& errors) {
    jpeg_compress_struct info;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = ErrorExit;
    errors.base.output_message = NoOutput;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&info);
    // The library allocates the buffer with malloc and leaves it to the caller, so both ways out
    // free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(source.Width());
    info.image_height = static_cast<JDIMENSION>(source.Height());
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // The defaults depend on in_color_space, so they come after it; they would also undo a
    // grayscale choice made earlier, so that comes next.
    jpeg_set_defaults(&info);
    if (grayscale) jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {static_cast<JSAMPROW>(source.ScanLine(static_cast<Integer>(info.next_scanline)))};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size hold the final result only once jpeg_finish_compress has run.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return true;
}

}  // namespace

QV_DEFINE_CLASS(TJPEGImage) {}

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// Sends no change notice; Assign() calls Changed() itself afterwards.
void TJPEGImage::Clear() {
    data_.clear();
    bitmap_.reset();
    width_ = height_ = 0;
}

bool TJPEGImage::Empty() { return data_.empty() && (!bitmap_ || bitmap_->Empty()); }

Integer TJPEGImage::Width() { return width_; }
Integer TJPEGImage::Height() { return height_; }

void TJPEGImage::SetCompressionQuality(Integer quality) {
    // Out-of-range values are brought to the nearest end: 0 becomes 1 and 250 becomes 100.
    quality = std::clamp(quality, 1, 100);
    if (quality == quality_) return;
    quality_ = quality;
    // An image compressed at another quality is made again from its pixels.
    if (bitmap_ && !data_.empty()) data_.clear();
}

void TJPEGImage::SetGrayscale(bool value) {
    if (value == grayscale_) return;
    grayscale_ = value;
    // Compressed bytes stay as they are; only the pixels are dropped, and the next Bitmap()
    // decodes them with the new setting.
    if (!data_.empty())
        bitmap_.reset();
    else if (bitmap_)
        data_.clear();
    Changed(this);
}

void TJPEGImage::ReadHeader() {
    ErrorManager errors{};
    Decoded header;
    if (!RunDecoder(data_, grayscale_, header, nullptr, errors)) RaiseJpegError(errors.message);
    width_ = header.width;
    height_ = header.height;
}

// Works on a local bitmap and stores it only on success, so a failed decode leaves bitmap_
// untouched. The size must come from the header of the same data_, since the decoder writes one
// scan line for each image row.
void TJPEGImage::Decode() {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width_, height_);
    ErrorManager errors{};
    Decoded decoded;
    if (!RunDecoder(data_, grayscale_, decoded, bitmap.get(), errors)) RaiseJpegError(errors.message);
    bitmap_ = std::move(bitmap);
}

void TJPEGImage::Compress() {
    if (!bitmap_ || bitmap_->Empty()) return;
    // A copy, so that the change to 24 bits does not touch the bitmap that callers may hold.
    TBitmap pixels;
    pixels.Assign(bitmap_.get());
    pixels.SetPixelFormat(pf24bit);
    ErrorManager errors{};
    std::vector<Byte> out;
    if (!RunEncoder(pixels, quality_, grayscale_, out, errors)) RaiseJpegError(errors.message);
    data_ = std::move(out);
}

// The image keeps ownership, and the pointer ends with the next reset or replacement of bitmap_.
// With no image at all an empty bitmap is made, so the result is not null.
TBitmap* TJPEGImage::Bitmap() {
    if (!bitmap_) {
        if (data_.empty())
            bitmap_ = std::make_unique<TBitmap>();
        else
            Decode();
    }
    return bitmap_.get();
}

void TJPEGImage::JPEGNeeded() {
    if (data_.empty()) Compress();
}

void TJPEGImage::LoadFromStream(TStream* stream) {
    // The bytes are read into a local first, so a failing read happens before any member changes.
    Int64 size = stream->Size() - stream->Position();
    std::vector<Byte> data(static_cast<size_t>(std::max<Int64>(size, 0)));
    if (!data.empty()) stream->ReadBuffer(data.data(), static_cast<Integer>(data.size()));
    std::swap(data, data_);
    const Integer oldWidth = width_, oldHeight = height_;
    std::unique_ptr<TBitmap> oldBitmap = std::move(bitmap_);
    TScopeExit keepOld([&] {  // a bad image leaves the old one in place
        std::swap(data, data_);
        width_ = oldWidth;
        height_ = oldHeight;
        bitmap_ = std::move(oldBitmap);
    });
    ReadHeader();
    // Decoded whole: what the decoder refuses (tables it lacks, a second frame) is refused
    // now, not at the first drawing.
    Decode();
    // From here the new image stays, even if something called by Changed() throws.
    keepOld.Dismiss();
    Changed(this);
}

void TJPEGImage::SaveToStream(TStream* stream) {
    JPEGNeeded();
    // With neither bytes nor pixels nothing is written.
    if (!data_.empty()) stream->WriteBuffer(data_.data(), static_cast<Integer>(data_.size()));
}

void TJPEGImage::Assign(TPersistent* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        Changed(this);
        return;
    }
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
        data_ = jpeg->data_;
        bitmap_.reset();
        // Pixels are copied only when the source has no compressed bytes; otherwise they can be
        // decoded from the copied data_ when needed.
        if (jpeg->data_.empty() && jpeg->bitmap_) {
            bitmap_ = std::make_unique<TBitmap>();
            bitmap_->Assign(jpeg->bitmap_.get());
        }
        width_ = jpeg->width_;
        height_ = jpeg->height_;
        quality_ = jpeg->quality_;
        grayscale_ = jpeg->grayscale_;
        Changed(this);
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        // Pixels from any other picture; compressed when saved.
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->Assign(graphic);
        // Set again because Assign may have left another pixel format.
        bitmap->SetPixelFormat(pf24bit);
        data_.clear();
        width_ = bitmap->Width();
        height_ = bitmap->Height();
        bitmap_ = std::move(bitmap);
        Changed(this);
        return;
    }
    TGraphic::Assign(source);
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) {
    if (Empty()) return;
    canvas->StretchDraw(rect, Bitmap());
}
