#include "framework/vcl/metafile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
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

// A frame of hundredths of a millimetre in pixels of the screen, the device the platform
// converts an old metafile for.
std::pair<double, double> ReferencePixels(Integer hundredthsWide, Integer hundredthsHigh) {
    TWindowDC screen(nullptr);
    return {hundredthsWide * double(GetDeviceCaps(screen, HORZRES)) / (GetDeviceCaps(screen, HORZSIZE) * 100.0),
            hundredthsHigh * double(GetDeviceCaps(screen, VERTRES)) / (GetDeviceCaps(screen, VERTSIZE) * 100.0)};
}

// A length in hundredths of a millimetre in units of which `inch` make an inch,
// rounded as MulDiv rounds.
Int64 PlaceableUnits(Integer hundredthsMm, Integer inch) {
    const Int64 product = Int64{hundredthsMm} * inch;
    return (product >= 0 ? product + 1270 : product - 1270) / 2540;
}

template <class T>
T FieldOf(const std::vector<Byte>& data, size_t at) {
    T value{};
    if (at + sizeof value <= data.size()) std::memcpy(&value, data.data() + at, sizeof value);
    return value;
}

// The enhanced metafile's bytes, or none.
std::vector<Byte> EnhancedBits(HENHMETAFILE metafile) {
    const UINT size = metafile ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
    std::vector<Byte> bits(size);
    if (!size || GetEnhMetaFileBits(metafile, size, bits.data()) != size) return {};
    return bits;
}

// Where each record of an enhanced metafile starts, the header's first.
std::vector<size_t> EnhancedRecordStarts(const std::vector<Byte>& bits) {
    std::vector<size_t> starts;
    for (size_t at = 0; at + 8 <= bits.size();) {
        starts.push_back(at);
        const DWORD size = FieldOf<DWORD>(bits, at + 4);
        if (size < 8 || size > bits.size() - at) break;
        at += size;
    }
    return starts;
}

// The fields the platform's conversion copies from an old record to the enhanced one it
// writes: a field of the enhanced record of `Type` at `At` is the old record's at `From`.
struct TConvertedField {
    DWORD Type;
    uint16_t At;
    WORD Function;
    uint16_t From;
};
// clang-format off
constexpr TConvertedField kConvertedFields[] = {
    {EMR_CREATEPEN, 12, 0x02FA, 6},  {EMR_CREATEPEN, 16, 0x02FA, 8},        // style, width
    {EMR_EXTCREATEFONTINDIRECTW, 12, 0x02FB, 6},                            // height
    {EMR_EXTCREATEFONTINDIRECTW, 16, 0x02FB, 8},                            // width
    {EMR_RECTANGLE, 8, 0x041B, 6},   {EMR_ELLIPSE, 8, 0x0418, 6},           // the box
    {EMR_ROUNDRECT, 8, 0x061C, 10},  {EMR_ROUNDRECT, 24, 0x061C, 6},        // the box, the corners
    {EMR_LINETO, 8, 0x0213, 6},      {EMR_MOVETOEX, 8, 0x0214, 6},          // the point
};
// clang-format on

// A refusal of the enhanced metafile the platform converts a Windows metafile's records to,
// said of the file's own record that the conversion wrote the refused one from, and of its
// field where the conversion copies it; of the placeable frame where the conversion wrote it
// from the frame. `data` is what was converted, its records `kept` from the file's; `picture`
// the size it was converted at. Raises.
class TConversionRefusal {
public:
    TConversionRefusal(const std::vector<Byte>& data, const std::vector<TKeptRecord>& kept, const METAFILEPICT& picture,
                       const std::vector<Byte>& converted, const TMetafileOrigin& file, const String& frame)
        : data_(data), kept_(kept), picture_(picture), converted_(converted), file_(file), frame_(frame) {}

    [[noreturn]] void operator()(Int64 at, Int64 fieldAt, const String& reason) const {
        const std::vector<size_t> starts = EnhancedRecordStarts(converted_);
        size_t index = 0;
        while (index + 1 < starts.size() && starts[index + 1] <= static_cast<size_t>(std::max<Int64>(at, 0))) ++index;
        const size_t source = index == 0 ? 0 : SourceRecord(index);
        if (source == 0)
            RefuseMetafile({file_.File, file_.Start, String()}, offsetof(PlaceableHeader, left),
                           frame_ + L", as the platform converts it: " + reason);
        const TKeptRecord& record = kept_[source - 1];
        const size_t recordAt = RecordStarts()[source - 1];
        const WORD function = FieldOf<WORD>(data_, recordAt + 4);
        const DWORD type = FieldOf<DWORD>(converted_, starts[index]);
        String field;
        for (const TConvertedField& f : kConvertedFields)
            if (f.Type == type && f.At == fieldAt && f.Function == function)
                field = L", its byte " + std::to_wstring(f.From);
        RefuseMetafile({file_.File, file_.Start + static_cast<Int64>(sizeof(PlaceableHeader)), String()},
                       static_cast<Int64>(record.At),
                       L"record " + std::to_wstring(record.Number) + L" (function " + std::to_wstring(function) + L")" +
                           field + L", as the platform converts it to a record of type " + std::to_wstring(type) +
                           L": " + reason);
    }

private:
    // Where each record of the data converted starts.
    std::vector<size_t> RecordStarts() const {
        std::vector<size_t> starts;
        for (size_t at = 18; at + 6 <= data_.size();) {
            starts.push_back(at);
            const DWORD words = FieldOf<DWORD>(data_, at);
            if (words < 3 || words > (data_.size() - at) / 2) break;
            at += size_t{words} * 2;
        }
        return starts;
    }

    // The records the platform converts the first `count` records of the data to, an end
    // record after them.
    std::vector<Byte> ConvertedPrefix(const std::vector<size_t>& starts, size_t count) const {
        std::vector<Byte> prefix(data_.begin(), data_.begin() + 18);
        const size_t end = count < starts.size() ? starts[count] : data_.size();
        prefix.insert(prefix.end(), data_.begin() + 18, data_.begin() + static_cast<std::ptrdiff_t>(end));
        constexpr Byte kEnd[6] = {3, 0, 0, 0, 0, 0};
        prefix.insert(prefix.end(), std::begin(kEnd), std::end(kEnd));
        const DWORD words = static_cast<DWORD>(prefix.size() / 2);
        std::memcpy(prefix.data() + 6, &words, sizeof words);
        TEnhMetafileHandle metafile(
            SetWinMetaFileBits(static_cast<UINT>(prefix.size()), prefix.data(), nullptr, &picture_));
        return EnhancedBits(metafile);
    }

    // How many leading records of `bits` are those of the whole conversion (its header and
    // comments, which carry the old records, by their type).
    size_t SharedRecords(const std::vector<Byte>& bits) const {
        const std::vector<size_t> mine = EnhancedRecordStarts(bits), whole = EnhancedRecordStarts(converted_);
        size_t shared = 0;
        for (; shared < mine.size() && shared < whole.size(); ++shared) {
            const DWORD type = FieldOf<DWORD>(bits, mine[shared]), size = FieldOf<DWORD>(bits, mine[shared] + 4);
            if (type != FieldOf<DWORD>(converted_, whole[shared])) break;
            if (type == EMR_HEADER || type == EMR_GDICOMMENT) continue;
            if (size != FieldOf<DWORD>(converted_, whole[shared] + 4) ||
                std::memcmp(bits.data() + mine[shared], converted_.data() + whole[shared], size) != 0)
                break;
        }
        return shared;
    }

    // The number of the record of the data (from 1) whose conversion wrote the converted
    // record `index`; 0 where the conversion writes it before any record.
    size_t SourceRecord(size_t index) const {
        const std::vector<size_t> starts = RecordStarts();
        // The fewest records whose conversion holds the record: the last of them wrote it.
        size_t low = 0, high = starts.size();
        while (low < high) {
            const size_t middle = (low + high) / 2;
            if (SharedRecords(ConvertedPrefix(starts, middle)) > index)
                high = middle;
            else
                low = middle + 1;
        }
        return std::min(low, kept_.size());
    }

    const std::vector<Byte>& data_;
    const std::vector<TKeptRecord>& kept_;
    const METAFILEPICT& picture_;
    const std::vector<Byte>& converted_;
    const TMetafileOrigin& file_;
    const String& frame_;
};

// The enhanced metafile the platform converted a placeable one to, checked as any enhanced
// metafile is, its refusals said of the file's records (TConversionRefusal); without the
// records the check drops.
TEnhMetafileHandle CheckedConversion(TEnhMetafileHandle converted, const TConversionRefusal& refusal,
                                     const std::vector<Byte>& bits, const TMetafileOrigin& origin) {
    if (bits.empty()) RefuseMetafile(origin, 0, L"the platform cannot convert its records");
    const std::vector<Byte> played =
        CheckEnhancedMetafile(bits.data(), bits.size(), {origin.File, 0, String(), std::cref(refusal)});
    if (played.size() == bits.size()) return converted;
    TEnhMetafileHandle kept(SetEnhMetaFileBits(static_cast<UINT>(played.size()), played.data()));
    if (!kept) RefuseMetafile(origin, 0, L"the platform cannot read what it converted");
    return kept;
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
    frame_ = {};
    Changed(this);
}

void TMetafile::SetMMHeight(Integer value) {
    if (value == mmHeight_) return;
    mmHeight_ = value;
    frame_ = {};
    Changed(this);
}

void TMetafile::SetInch(Integer value) {
    if (value == inch_) return;
    inch_ = value;
    frame_ = {};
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
    auto* file = dynamic_cast<TFileStream*>(stream);
    const TMetafileOrigin origin{file ? file->FileName() : String(), stream->Position(), String()};
    const Int64 available = stream->Size() - origin.Start;
    if (available < 22) RefuseMetafile(origin, 0, std::to_wstring(available) + L" bytes are no metafile");
    DWORD first = 0;
    stream->ReadBuffer(&first, sizeof(first));
    stream->Seek(-4, soCurrent);
    if (first == kPlaceableKey) {
        PlaceableHeader header{};
        stream->ReadBuffer(&header, sizeof(header));
        if (header.checksum != Checksum(header))
            RefuseMetafile(origin, offsetof(PlaceableHeader, checksum),
                           L"the placeable header's checksum is " + std::to_wstring(header.checksum) +
                               L" where its fields give " + std::to_wstring(Checksum(header)));
        if (header.inch == 0) RefuseMetafile(origin, offsetof(PlaceableHeader, inch), L"0 units per inch");
        // The Windows metafile header holds the file's size in words at offset 6.
        const TMetafileOrigin records{origin.File, origin.Start + static_cast<Int64>(sizeof(header)), String()};
        Byte head[18];
        if (available - static_cast<Int64>(sizeof(header)) < static_cast<Int64>(sizeof(head)))
            RefuseMetafile(records, 0, L"the data ends inside the metafile header");
        stream->ReadBuffer(head, sizeof(head));
        DWORD words = 0;
        std::memcpy(&words, head + 6, sizeof(words));
        if (words * 2ull > static_cast<UInt64>(available) - sizeof(header) || words * 2ull < sizeof(head))
            RefuseMetafile(records, 6,
                           L"the header gives " + std::to_wstring(words * 2ull) + L" bytes where the file holds " +
                               std::to_wstring(available - static_cast<Int64>(sizeof(header))));
        std::vector<Byte> data(static_cast<size_t>(words) * 2);
        std::memcpy(data.data(), head, sizeof(head));
        stream->ReadBuffer(data.data() + sizeof(head), static_cast<Integer>(data.size() - sizeof(head)));
        std::vector<TKeptRecord> kept;
        const std::vector<Byte> played = CheckWindowsMetafile(data.data(), data.size(), records, &kept);
        // The platform plays an enhanced metafile the comments carry instead of the records.
        const std::vector<Byte> carried = CarriedEnhancedMetafile(data.data(), data.size(), records);
        if (!carried.empty())
            CheckEnhancedMetafile(carried.data(), carried.size(),
                                  {origin.File, 0,
                                   L"the enhanced metafile its comments carry from byte " +
                                       std::to_wstring(records.Start + 18) + L", at its "});
        // A frame with a side of 0 or less units gives no size: the records' size shows. The
        // frame is saved as read all the same.
        Integer width = MulDiv(header.right - header.left, 2540, header.inch);
        Integer height = MulDiv(header.bottom - header.top, 2540, header.inch);
        if (header.right <= header.left || header.bottom <= header.top) {
            width = height = 0;
        } else if (const auto [wide, high] = ReferencePixels(width, height); wide < 0.5 || high < 0.5) {
            // The frame the conversion is given, under half a pixel of its reference device
            // either way, as the converted picture's own frame may not be.
            wchar_t size[64];
            std::swprintf(size, std::size(size), L"%.2f x %.2f", wide, high);
            RefuseMetafile(origin, offsetof(PlaceableHeader, left),
                           L"the frame (" + std::to_wstring(header.left) + L", " + std::to_wstring(header.top) + L", " +
                               std::to_wstring(header.right) + L", " + std::to_wstring(header.bottom) + L") at " +
                               std::to_wstring(header.inch) + L" units per inch is " + size +
                               L" pixels of the reference device, where a picture has at least half a pixel each way");
        }
        // The frame is the picture's size: drawn at it, and carried by a save, it is no
        // larger than the reader takes a picture.
        const Integer pixelsWide = ScreenPixels(width, 0), pixelsHigh = ScreenPixels(height, 1);
        if (pixelsWide > kLargestPicturePixels || pixelsHigh > kLargestPicturePixels)
            RefuseMetafile(origin, offsetof(PlaceableHeader, left),
                           L"the frame (" + std::to_wstring(header.left) + L", " + std::to_wstring(header.top) + L", " +
                               std::to_wstring(header.right) + L", " + std::to_wstring(header.bottom) + L") at " +
                               std::to_wstring(header.inch) + L" units per inch is " + std::to_wstring(pixelsWide) +
                               L" x " + std::to_wstring(pixelsHigh) + L" pixels, where a picture is at most " +
                               std::to_wstring(kLargestPicturePixels));
        const METAFILEPICT picture{MM_ANISOTROPIC, width, height, nullptr};
        TEnhMetafileHandle metafile(
            SetWinMetaFileBits(static_cast<UINT>(played.size()), played.data(), nullptr, &picture));
        if (!metafile) RefuseMetafile(records, 0, L"the platform cannot convert its records");
        // What the platform made of it is what draws, and what a save carries: it passes the
        // reader's checks, or the file is refused, so what is saved opens again.
        const std::vector<Byte> converted = EnhancedBits(metafile);
        const String frame = L"the frame (" + std::to_wstring(header.left) + L", " + std::to_wstring(header.top) +
                             L", " + std::to_wstring(header.right) + L", " + std::to_wstring(header.bottom) + L") at " +
                             std::to_wstring(header.inch) + L" units per inch";
        const TConversionRefusal refusal(played, kept, picture, converted, origin, frame);
        metafile = CheckedConversion(std::move(metafile), refusal, converted, origin);
        Clear();
        handle_ = std::move(metafile);
        mmWidth_ = width;
        mmHeight_ = height;
        inch_ = header.inch;
        enhanced_ = false;
        frame_ = {header.left, header.top, header.right, header.bottom, header.inch};
    } else {
        // The header as the file lays it out: type at 0, signature at 40, the file's bytes at 48.
        constexpr size_t kHeaderBytes = 108, kBytesAt = 48;
        Byte head[kHeaderBytes];
        if (available < static_cast<Int64>(sizeof(head)))
            RefuseMetafile(origin, 0, std::to_wstring(available) + L" bytes cannot hold an enhanced metafile header");
        stream->ReadBuffer(head, sizeof(head));
        DWORD type = 0, signature = 0, bytes = 0;
        std::memcpy(&type, head, sizeof(type));
        std::memcpy(&signature, head + 40, sizeof(signature));
        std::memcpy(&bytes, head + kBytesAt, sizeof(bytes));
        if (type != EMR_HEADER || signature != ENHMETA_SIGNATURE)
            RefuseMetafile(origin, 0, L"neither a placeable nor an enhanced metafile header");
        if (bytes < sizeof(head) || bytes > available)
            RefuseMetafile(origin, kBytesAt,
                           L"the header gives " + std::to_wstring(bytes) + L" bytes where the file holds " +
                               std::to_wstring(available));
        std::vector<Byte> data(bytes);
        std::memcpy(data.data(), head, sizeof(head));
        stream->ReadBuffer(data.data() + sizeof(head), static_cast<Integer>(bytes - sizeof(head)));
        const std::vector<Byte> played = CheckEnhancedMetafile(data.data(), data.size(), origin);
        TEnhMetafileHandle metafile(SetEnhMetaFileBits(static_cast<UINT>(played.size()), played.data()));
        if (!metafile) RefuseMetafile(origin, 0, L"the platform cannot read it");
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
    PlaceableHeader header{};
    header.key = kPlaceableKey;
    if (frame_.inch) {
        // Nothing changed its size since it was read: the frame goes back as read.
        header.left = frame_.left;
        header.top = frame_.top;
        header.right = frame_.right;
        header.bottom = frame_.bottom;
        header.inch = static_cast<WORD>(frame_.inch);
    } else {
        // The header's frame is four 16-bit numbers: a frame they cannot hold is refused
        // before anything is written, naming the figures it was asked for.
        const Integer inch = inch_ ? inch_ : 1440;
        const Integer mmWidth = MMWidth(), mmHeight = MMHeight();
        const String asked = L"Cannot save a metafile of " + std::to_wstring(mmWidth) + L" x " +
                             std::to_wstring(mmHeight) + L" hundredths of a millimetre at " + std::to_wstring(inch) +
                             L" units per inch: ";
        if (inch < 1 || inch > 0xFFFF)
            throw EInvalidGraphicOperation(asked + L"a placeable metafile holds 1 to 65535 units per inch");
        const Int64 right = PlaceableUnits(mmWidth, inch), bottom = PlaceableUnits(mmHeight, inch);
        const auto fits = [](Int64 units) { return units >= INT16_MIN && units <= INT16_MAX; };
        if (!fits(right) || !fits(bottom))
            throw EInvalidGraphicOperation(asked + std::to_wstring(right) + L" x " + std::to_wstring(bottom) +
                                           L" units, where a placeable metafile holds at most " +
                                           std::to_wstring(INT16_MAX) + L" each way");
        header.right = static_cast<SHORT>(right);
        header.bottom = static_cast<SHORT>(bottom);
        header.inch = static_cast<WORD>(inch);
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
    // The pen and font the reader's drawing bound played it with.
    SelectPlayersDefaults(dc);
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
