#include "framework/vcl/metafile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/metafile_records.h"

namespace {

constexpr DWORD kPlaceableKey = 0x9AC6CDD7;

#pragma pack(push, 2)
struct PlaceableHeader {
    DWORD key;
    WORD handle;
    SHORT left, top, right, bottom;
    WORD inch;
    DWORD reserved;
    WORD checksum;
};
#pragma pack(pop)
static_assert(sizeof(PlaceableHeader) == 22);

WORD Checksum(const PlaceableHeader& header) {
    const WORD* words = reinterpret_cast<const WORD*>(&header);
    WORD sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= words[i];
    return sum;
}

// Hundredths of a millimetre <-> screen pixels.
Integer ScreenPixels(Integer hundredthsMm, int axis) {
    const int pixels = GetDeviceCaps(TWindowDC(nullptr), axis == 0 ? LOGPIXELSX : LOGPIXELSY);
    return MulDiv(hundredthsMm, pixels, 2540);
}

Integer HundredthsMm(Integer pixels, int axis) {
    const int ppi = GetDeviceCaps(TWindowDC(nullptr), axis == 0 ? LOGPIXELSX : LOGPIXELSY);
    return MulDiv(pixels, 2540, ppi);
}

// A length in hundredths of a millimetre in units of which `inch` make an inch,
// rounded as MulDiv rounds.
Int64 PlaceableUnits(Integer hundredthsMm, Integer inch) {
    const Int64 product = Int64{hundredthsMm} * inch;
    return (product >= 0 ? product + 1270 : product - 1270) / 2540;
}

}  // namespace

QV_DEFINE_CLASS(TMetafile) {}
QV_DEFINE_CLASS(TMetafileCanvas) {}

TMetafile::~TMetafile() { Clear(); }

void TMetafile::Clear() {
    handle_.Reset();
    mmWidth_ = mmHeight_ = 0;
    inch_ = 0;
    frame_ = {};
}

Integer TMetafile::MMWidth() {
    if (mmWidth_ || !handle_) return mmWidth_;
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(handle_, sizeof(header), &header);
    return header.rclFrame.right - header.rclFrame.left;
}

Integer TMetafile::MMHeight() {
    if (mmHeight_ || !handle_) return mmHeight_;
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(handle_, sizeof(header), &header);
    return header.rclFrame.bottom - header.rclFrame.top;
}

void TMetafile::SetMMWidth(Integer value) {
    if (value == mmWidth_) return;
    mmWidth_ = value;
    Changed(this);
}

void TMetafile::SetMMHeight(Integer value) {
    if (value == mmHeight_) return;
    mmHeight_ = value;
    Changed(this);
}

Integer TMetafile::Width() { return ScreenPixels(MMWidth(), 0); }
Integer TMetafile::Height() { return ScreenPixels(MMHeight(), 1); }
void TMetafile::SetWidth(Integer width) { SetMMWidth(HundredthsMm(width, 0)); }
void TMetafile::SetHeight(Integer height) { SetMMHeight(HundredthsMm(height, 1)); }

void TMetafile::SetHandle(HENHMETAFILE metafile) {
    if (metafile == handle_) return;
    Clear();
    handle_.Reset(metafile);
    Changed(this);
}

HENHMETAFILE TMetafile::ReleaseHandle() {
    HENHMETAFILE metafile = handle_.Release();
    mmWidth_ = mmHeight_ = 0;
    frame_ = {};
    Changed(this);
    return metafile;
}

void TMetafile::Assign(TPersistent* source) {
    if (source == this) return;
    if (!source) {
        Clear();
        Changed(this);
        return;
    }
    if (auto* metafile = dynamic_cast<TMetafile*>(source)) {
        Clear();
        if (metafile->handle_) handle_.Reset(CopyEnhMetaFileW(metafile->handle_, nullptr));
        mmWidth_ = metafile->mmWidth_;
        mmHeight_ = metafile->mmHeight_;
        inch_ = metafile->inch_;
        enhanced_ = metafile->enhanced_;
        frame_ = metafile->frame_;
        Changed(this);
        return;
    }
    TGraphic::Assign(source);
}

void TMetafile::LoadFromStream(TStream* stream) {
    const Int64 available = stream->Size() - stream->Position();
    if (available < 22) RaiseInvalidMetafile();
    DWORD first = 0;
    stream->ReadBuffer(&first, sizeof(first));
    stream->Seek(-4, soCurrent);
    if (first == kPlaceableKey) {
        PlaceableHeader header{};
        stream->ReadBuffer(&header, sizeof(header));
        if (header.checksum != Checksum(header) || header.inch == 0) RaiseInvalidMetafile();
        // The Windows metafile header holds the file's size in words at offset 6.
        Byte head[18];
        if (available - static_cast<Int64>(sizeof(header)) < static_cast<Int64>(sizeof(head))) RaiseInvalidMetafile();
        stream->ReadBuffer(head, sizeof(head));
        DWORD words = 0;
        std::memcpy(&words, head + 6, sizeof(words));
        if (words * 2ull > static_cast<UInt64>(available) - sizeof(header) || words * 2ull < sizeof(head))
            RaiseInvalidMetafile();
        std::vector<Byte> data(static_cast<size_t>(words) * 2);
        std::memcpy(data.data(), head, sizeof(head));
        stream->ReadBuffer(data.data() + sizeof(head), static_cast<Integer>(data.size() - sizeof(head)));
        CheckWindowsMetafile(data.data(), data.size());
        const Integer width = MulDiv(header.right - header.left, 2540, header.inch);
        const Integer height = MulDiv(header.bottom - header.top, 2540, header.inch);
        METAFILEPICT picture{MM_ANISOTROPIC, width, height, nullptr};
        TEnhMetafileHandle metafile(SetWinMetaFileBits(words * 2, data.data(), nullptr, &picture));
        if (!metafile) RaiseInvalidMetafile();
        Clear();
        handle_ = std::move(metafile);
        mmWidth_ = width;
        mmHeight_ = height;
        inch_ = header.inch;
        enhanced_ = false;
        frame_ = {header.left, header.top, header.right, header.bottom, header.inch};
    } else {
        ENHMETAHEADER header{};
        if (available < static_cast<Int64>(sizeof(header))) RaiseInvalidMetafile();
        stream->ReadBuffer(&header, sizeof(header));
        if (header.iType != EMR_HEADER || header.dSignature != ENHMETA_SIGNATURE || header.nBytes < sizeof(header) ||
            header.nBytes > available)
            RaiseInvalidMetafile();
        std::vector<Byte> data(header.nBytes);
        std::memcpy(data.data(), &header, sizeof(header));
        stream->ReadBuffer(data.data() + sizeof(header), static_cast<Integer>(header.nBytes - sizeof(header)));
        CheckEnhancedMetafile(data.data(), data.size());
        TEnhMetafileHandle metafile(SetEnhMetaFileBits(header.nBytes, data.data()));
        if (!metafile) RaiseInvalidMetafile();
        Clear();
        handle_ = std::move(metafile);
        enhanced_ = true;
    }
    Changed(this);
}

void TMetafile::SaveToStream(TStream* stream) {
    if (!handle_) return;
    if (enhanced_) {
        UINT size = GetEnhMetaFileBits(handle_, 0, nullptr);
        std::vector<Byte> data(size);
        GetEnhMetaFileBits(handle_, size, data.data());
        stream->WriteBuffer(data.data(), static_cast<Integer>(size));
        return;
    }
    // The header's frame is four 16-bit numbers: a frame they cannot hold is refused
    // before anything is written.
    const Integer inch = inch_ ? inch_ : 1440;
    if (inch < 1 || inch > 0xFFFF)
        throw EInvalidGraphicOperation(L"Cannot save a placeable metafile of " + std::to_wstring(inch) +
                                       L" units per inch");
    const Integer mmWidth = MMWidth(), mmHeight = MMHeight();
    PlaceableHeader header{};
    header.key = kPlaceableKey;
    header.inch = static_cast<WORD>(inch);
    if (frame_.inch == inch && MulDiv(frame_.right - frame_.left, 2540, inch) == mmWidth &&
        MulDiv(frame_.bottom - frame_.top, 2540, inch) == mmHeight) {
        header.left = frame_.left;
        header.top = frame_.top;
        header.right = frame_.right;
        header.bottom = frame_.bottom;
    } else {
        const Int64 right = PlaceableUnits(mmWidth, inch), bottom = PlaceableUnits(mmHeight, inch);
        const auto fits = [](Int64 units) { return units >= INT16_MIN && units <= INT16_MAX; };
        if (!fits(right) || !fits(bottom))
            throw EInvalidGraphicOperation(L"Cannot save a metafile of " + std::to_wstring(right) + L" x " +
                                           std::to_wstring(bottom) + L" units at " + std::to_wstring(inch) +
                                           L" units per inch: a placeable metafile holds at most " +
                                           std::to_wstring(INT16_MAX) + L" each way");
        header.right = static_cast<SHORT>(right);
        header.bottom = static_cast<SHORT>(bottom);
    }
    header.checksum = Checksum(header);
    TWindowDC screen(nullptr);
    UINT size = GetWinMetaFileBits(handle_, 0, nullptr, MM_ANISOTROPIC, screen);
    std::vector<Byte> data(size);
    if (size) GetWinMetaFileBits(handle_, size, data.data(), MM_ANISOTROPIC, screen);
    if (!size) throw EInvalidGraphicOperation(L"Cannot convert the metafile");
    stream->WriteBuffer(&header, sizeof(header));
    stream->WriteBuffer(data.data(), static_cast<Integer>(size));
}

void TMetafile::Draw(TCanvas* canvas, const TRect& rect) {
    if (!handle_) return;
    HDC dc = canvas->BareHandle();
    // Playing may change the context's state; the context is left as it was found.
    int saved = SaveDC(dc);
    PlayEnhMetaFile(dc, handle_, rect.AsRect());
    RestoreDC(dc, saved);
}

// ---------------------------------------------------------------- TMetafileCanvas

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC referenceDevice) : metafile_(metafile) {
    Start(referenceDevice, String(), String());
}

TMetafileCanvas::TMetafileCanvas(TMetafile* metafile, HDC referenceDevice, const String& creator,
                                 const String& description)
    : metafile_(metafile) {
    Start(referenceDevice, creator, description);
}

void TMetafileCanvas::Start(HDC referenceDevice, const String& creator, const String& description) {
    // The frame is the metafile's size when it has one, else what is drawn.
    RECT frame{0, 0, metafile_->MMWidth(), metafile_->MMHeight()};
    const bool sized = !metafile_->Empty() || (frame.right > 0 && frame.bottom > 0);
    String text;
    if (!creator.empty() || !description.empty()) {
        text = creator + L'\0' + description + L'\0' + L'\0';
    }
    recordingDC_ = CreateEnhMetaFileW(referenceDevice, nullptr, sized && frame.right > 0 ? &frame : nullptr,
                                      text.empty() ? nullptr : text.c_str());
    if (!recordingDC_) throw EOutOfResources(L"Out of system resources");
    AttachOwnHandle(recordingDC_);
}

TMetafileCanvas::~TMetafileCanvas() {
    DetachHandle();
    HENHMETAFILE recorded = CloseEnhMetaFile(recordingDC_);
    const Integer width = metafile_->MMWidth(), height = metafile_->MMHeight();
    metafile_->SetHandle(recorded);
    if (width > 0 && height > 0) {
        metafile_->SetMMWidth(width);
        metafile_->SetMMHeight(height);
    }
}
