/*
 * Keeps one icon as a system handle with its size and, when it came from an ICO stream, the bytes
 * of that file. Loading checks the directory and the images, has the platform build the one
 * closest to the system icon size, and passes handle and bytes to Adopt, which replaces the old
 * icon; SetHandle, LoadFromResourceName and Assign go through Adopt too. Saving writes the kept
 * bytes, or first builds a one-image file from the handle's bitmaps. Adopt and Clear do not
 * notify, so the public methods that replace the icon call Changed afterwards.
 */
#include "framework/vcl/icon.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/dib_file.h"

namespace {

#pragma pack(push, 2)
struct IconDir {
    WORD reserved;
    WORD type;  // 1: icon
    WORD count;
};
// With two-byte packing the directory takes 6 bytes and an entry 16. Entries therefore start at
// bytes 6, 22, 38 and so on, where a DWORD is aligned to two bytes only; the packing is what lets
// LoadFromStream read them in place. `offset` counts from the start of the directory.
struct IconDirEntry {
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    DWORD offset;
};
#pragma pack(pop)

// Where a stream's bytes come from, for an error: the file's name, or nothing.
String Source(TStream* stream) {
    auto* file = dynamic_cast<TFileStream*>(stream);
    return file ? file->FileName() + L", " : String();
}

// Refuses the file naming where it came from, the byte `at` and the reason.
[[noreturn]] void InvalidIcon(TStream* stream, Int64 at, const String& reason) {
    throw EInvalidGraphic(L"Icon image is not valid: " + Source(stream) + L"byte " + std::to_wstring(at) + L": " +
                          reason);
}

// An ICO file of one 32-bit image made from an icon's colour and mask bitmaps.
std::vector<Byte> IconFile(HICON icon) {
    TIconInfo info(icon);
    if (!info) throw EInvalidGraphicOperation(L"Invalid icon handle");
    BITMAP mask{};
    GetObjectW(info->hbmMask, sizeof(mask), &mask);
    const int width = mask.bmWidth;
    // Without a colour bitmap the mask holds two halves, one above the other, so a 32 x 64 mask
    // belongs to a 32 x 32 icon.
    const int height = info->hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    // The directory holds a size in a byte, 0 standing for 256.
    if (width > 256 || height > 256)
        throw EInvalidGraphicOperation(L"An icon larger than 256 x 256 pixels cannot be saved");
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    std::vector<Byte> color(static_cast<size_t>(width) * height * 4);
    // Mask rows are padded to 32 bits: a width of 16 gives 4 bytes, a width of 48 gives 8.
    const int maskStride = ((width + 31) / 32) * 4;
    std::vector<Byte> andMask(static_cast<size_t>(maskStride) * height);
    TWindowDC screen(nullptr);
    // GetDIBits writes into the header it is given, so it gets a copy; `header` itself goes into
    // the file.
    BITMAPINFOHEADER query = header;
    if (info->hbmColor)
        GetDIBits(screen, info->hbmColor, 0, height, color.data(), reinterpret_cast<BITMAPINFO*>(&query),
                  DIB_RGB_COLORS);
    // A one-bit query also returns a colour table of two entries, which needs room right behind
    // the header.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } monochrome{};
    monochrome.header = header;
    monochrome.header.biBitCount = 1;
    monochrome.header.biHeight = info->hbmColor ? height : height * 2;
    // A positive height means the bottom row comes first, so the upper half of a two-part mask,
    // the AND half, lands in the second half of this buffer. For a 32 x 32 monochrome icon 256
    // bytes are read and bytes 128 to 255 are the AND mask.
    std::vector<Byte> maskBits(static_cast<size_t>(maskStride) * monochrome.header.biHeight);
    GetDIBits(screen, info->hbmMask, 0, monochrome.header.biHeight, maskBits.data(),
              reinterpret_cast<BITMAPINFO*>(&monochrome), DIB_RGB_COLORS);
    // A two-part mask (monochrome icon) keeps its AND half at the bottom rows.
    std::memcpy(andMask.data(), maskBits.data() + (info->hbmColor ? 0 : andMask.size()), andMask.size());

    header.biHeight = height * 2;  // colour and mask, as icon resources keep them
    // For 32 x 32 pixels this is 40 + 4096 + 128 = 4264 bytes, placed at byte 22, behind the
    // directory and its single entry.
    const DWORD bytes = static_cast<DWORD>(sizeof(header) + color.size() + andMask.size());
    std::vector<Byte> file(sizeof(IconDir) + sizeof(IconDirEntry) + bytes);
    IconDir dir{0, 1, 1};
    IconDirEntry entry{
        static_cast<BYTE>(width >= 256 ? 0 : width), static_cast<BYTE>(height >= 256 ? 0 : height), 0, 0, 1, 32, bytes,
        sizeof(IconDir) + sizeof(IconDirEntry)};
    Byte* p = file.data();
    std::memcpy(p, &dir, sizeof(dir));
    std::memcpy(p += sizeof(dir), &entry, sizeof(entry));
    std::memcpy(p += sizeof(entry), &header, sizeof(header));
    std::memcpy(p += sizeof(header), color.data(), color.size());
    std::memcpy(p + color.size(), andMask.data(), andMask.size());
    return file;
}

}  // namespace

QV_DEFINE_CLASS(TIcon) {}

TIcon::TIcon() { transparent_ = true; }

TIcon::~TIcon() { Clear(); }

void TIcon::Clear() {
    handle_.Reset();
    width_ = height_ = 0;
    file_.clear();
}

// Takes ownership of `icon` only once its bitmaps could be read: the check comes before Clear, so
// a refused handle leaves the present icon as it was. An empty `file` means there are no original
// bytes, and SaveToStream will build them.
void TIcon::Adopt(HICON icon, std::vector<Byte> file) {
    TIconInfo info(icon);
    if (!info) throw EInvalidGraphic(L"Invalid icon handle");
    BITMAP mask{};
    GetObjectW(info->hbmMask, sizeof(mask), &mask);
    Clear();
    handle_.Reset(icon);
    width_ = mask.bmWidth;
    height_ = info->hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    file_ = std::move(file);
}

void TIcon::SetWidth(Integer width) {
    if (width != width_) throw EInvalidGraphicOperation(L"Cannot change the size of an icon");
}

void TIcon::SetHeight(Integer height) {
    if (height != height_) throw EInvalidGraphicOperation(L"Cannot change the size of an icon");
}

void TIcon::SetHandle(HICON icon) {
    // Adopting the handle already held would destroy it in Clear and then keep the dead handle.
    if (icon == handle_) return;
    if (!icon)
        Clear();
    else
        Adopt(icon, {});
    Changed(this);
}

// The caller owns the returned icon and has to destroy it; this object is left empty.
HICON TIcon::ReleaseHandle() {
    HICON icon = handle_.Release();
    width_ = height_ = 0;
    file_.clear();
    Changed(this);
    return icon;
}

void TIcon::LoadFromResourceName(HINSTANCE instance, const String& name) {
    // Loaded without LR_SHARED, so the icon belongs to this object and may be destroyed with it.
    auto icon = static_cast<HICON>(LoadImageW(instance, name.c_str(), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (!icon) throw EResNotFound(L"Resource " + name + L" not found");
    Adopt(icon, {});
    Changed(this);
}

void TIcon::Assign(TPersistent* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        Changed(this);
        return;
    }
    if (auto* icon = dynamic_cast<TIcon*>(source)) {
        Clear();
        // The handle is copied because each object frees its own; the file bytes go along, so both
        // save the same images.
        if (icon->handle_) Adopt(CopyIcon(icon->handle_), icon->file_);
        Changed(this);
        return;
    }
    TGraphic::Assign(source);
}

// Treats everything from the current position to the stream's end as the ICO file, with its
// offsets counted from that position. The present icon is untouched until Adopt, so a refused file
// leaves it in place.
void TIcon::LoadFromStream(TStream* stream) {
    const Int64 start = stream->Position();
    const Int64 available = stream->Size() - start;
    const auto number = [](Int64 value) { return std::to_wstring(value); };
    if (available < static_cast<Int64>(sizeof(IconDir) + sizeof(IconDirEntry)))
        InvalidIcon(stream, start, number(available) + L" bytes hold no icon directory with an image");
    std::vector<Byte> file(static_cast<size_t>(available));
    stream->ReadBuffer(file.data(), static_cast<Integer>(file.size()));
    IconDir dir;
    std::memcpy(&dir, file.data(), sizeof(dir));
    if (dir.reserved != 0 || dir.type != 1)
        InvalidIcon(
            stream, start,
            L"an icon directory starts with 0 and type 1, not " + number(dir.reserved) + L" and " + number(dir.type));
    // Two images, for example, need 6 + 2 * 16 = 38 bytes before any pixel data.
    if (dir.count == 0 || sizeof(IconDir) + dir.count * sizeof(IconDirEntry) > file.size())
        InvalidIcon(stream, start + offsetof(IconDir, count),
                    L"the directory counts " + number(dir.count) +
                        L" images, where the file has room for the entries of " +
                        number((available - static_cast<Int64>(sizeof(IconDir))) / Int64{sizeof(IconDirEntry)}));
    // The image closest to the system icon size, the deepest among equals.
    const int wanted = GetSystemMetrics(SM_CXICON);
    const IconDirEntry* best = nullptr;
    for (int i = 0; i < dir.count; ++i) {
        auto* entry = reinterpret_cast<const IconDirEntry*>(file.data() + sizeof(IconDir) + i * sizeof(IconDirEntry));
        const Int64 entryAt = start + static_cast<Int64>(sizeof(IconDir) + i * sizeof(IconDirEntry));
        // The size is compared with what remains behind the offset, as adding the two DWORDs could
        // wrap round. In a file of 100 bytes, an image of 50 bytes at byte 60 is refused because
        // only 40 remain.
        if (entry->offset > file.size() || entry->bytes > file.size() - entry->offset || entry->bytes < 40)
            InvalidIcon(stream, entryAt + offsetof(IconDirEntry, bytes),
                        L"the directory entry of image " + number(i + 1) + L" of " + number(dir.count) + L" places " +
                            number(entry->bytes) + L" bytes at byte " + number(entry->offset) +
                            L", where an image holds 40 or more inside the file's " + number(available));
        // Every image, not only the one shown: the file is saved as it came.
        const String fault = IconImageFault(file.data() + entry->offset, entry->bytes, entry->width, entry->height);
        if (!fault.empty())
            throw EInvalidGraphic(L"Icon image is not valid: " + Source(stream) + L"image " + std::to_wstring(i + 1) +
                                  L" of " + std::to_wstring(dir.count) + L" at byte " +
                                  std::to_wstring(start + entry->offset) + L": " + fault);
        const int size = entry->width ? entry->width : 256;
        if (!best) {
            best = entry;
            continue;
        }
        const int bestSize = best->width ? best->width : 256;
        // The comparison is strict, so the earlier of two equally distant sizes stays: with 32
        // wanted, 48 followed by 16 keeps 48. Depth decides only between images of the same width.
        if (std::abs(size - wanted) < std::abs(bestSize - wanted) ||
            (size == bestSize && entry->bitCount > best->bitCount))
            best = entry;
    }
    // `best` points into `file`, so the icon has to be made before the bytes are cut and moved
    // away.
    HICON icon =
        CreateIconFromResourceEx(file.data() + best->offset, best->bytes, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
    if (!icon)
        InvalidIcon(stream, start + best->offset,
                    L"the image of " + number(best->width ? best->width : 256) + L" pixels the platform cannot read");
    // The file's end is where its last image ends.
    Int64 end = 0;
    // Images may lie in any order, so the furthest end counts, not that of the last entry. With
    // 5000 bytes available and the furthest image ending at 4286, the rest is dropped and the
    // stream is set back to start + 4286, where the next reader goes on.
    for (int i = 0; i < dir.count; ++i) {
        auto* entry = reinterpret_cast<const IconDirEntry*>(file.data() + sizeof(IconDir) + i * sizeof(IconDirEntry));
        end = std::max<Int64>(end, Int64(entry->offset) + entry->bytes);
    }
    file.resize(static_cast<size_t>(end));
    stream->SetPosition(start + end);
    Adopt(icon, std::move(file));
    Changed(this);
}

void TIcon::SaveToStream(TStream* stream) {
    if (!handle_) return;
    // The built file is kept, so later saves write the same bytes; Adopt, Clear and ReleaseHandle
    // discard it together with the handle.
    if (file_.empty()) file_ = IconFile(handle_);
    stream->WriteBuffer(file_.data(), static_cast<Integer>(file_.size()));
}

void TIcon::Draw(TCanvas* canvas, const TRect& rect) {
    if (!handle_) return;
    // The icon is stretched to the rectangle; DI_NORMAL applies the mask along with the image.
    DrawIconEx(canvas->BareHandle(), rect.Left, rect.Top, handle_, rect.Width(), rect.Height(), 0, nullptr, DI_NORMAL);
}
