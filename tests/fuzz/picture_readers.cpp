// The picture readers: bitmaps, icons (with bitmap and PNG images), JPEG images,
// enhanced and placeable Windows metafiles. Their fields come from the formats'
// own tables: headers, directories, chunks, segments and records.
#include "framework/rtl/win32.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/streams.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/metafile.h"
#include "framework/vcl/metafile_records.h"
#include "tests/fuzz/metafile_samples.h"
#include "tests/fuzz/readers.h"
#include "tests/support/cpu_time.h"

namespace fuzz {

namespace {

std::int64_t Left(const std::string& bytes, size_t from, size_t unit = 1) {
    return from <= bytes.size() ? static_cast<std::int64_t>((bytes.size() - from) / unit) : 0;
}

// ---- fields ----

std::vector<TField> BitmapFields(const std::string& b) {
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return {};
    const auto offset = ReadAt<std::uint32_t>(b, 10);
    const auto header = ReadAt<std::uint32_t>(b, 14);
    std::vector<TField> f = {
        {2, 4, 0, false, Left(b, 0)},
        {10, 4, 0, false, Left(b, 0)},
        {14, 4},
        {18, 4},
        {22, 4},
        {26, 2},
        {28, 2},
        {30, 4},
        {34, 4, 0, false, Left(b, offset)},
        {46, 4, 0, false, offset > 14 + header ? static_cast<std::int64_t>(offset - 14 - header) / 4 : -1},
        {50, 4}};
    for (size_t mask = 54; header >= 52 && mask + 4 <= 14 + header && mask < 70 && mask + 4 <= b.size(); mask += 4) {
        f.push_back({mask, 4});
    }
    return f;
}

// The chunks of a PNG file at `start` that ends at `limit`.
void PngFields(const std::string& b, size_t start, size_t limit, std::vector<TField>& f) {
    size_t at = start + 8;
    for (int n = 0; n < 64 && at + 12 <= limit; ++n) {
        const auto length = ReadAt<std::uint32_t>(b, at, true);
        f.push_back({at, 4, 0, true, static_cast<std::int64_t>(limit - at - 12)});
        if (b.compare(at + 4, 4, "IHDR") == 0 && at + 21 <= limit) {
            f.push_back({at + 8, 4, 0, true});
            f.push_back({at + 12, 4, 0, true});
            for (size_t one = 16; one <= 20; ++one) f.push_back({at + one, 1});
        }
        if (length > limit - at - 12) break;
        at += 12 + length;
    }
}

void ForEachIconImage(const std::string& b, const std::function<void(size_t entry, size_t at, size_t end)>& visit) {
    if (b.size() < 6) return;
    const size_t count = std::min<size_t>(ReadAt<std::uint16_t>(b, 4), 64);
    for (size_t i = 0; i < count && 6 + 16 * i + 16 <= b.size(); ++i) {
        const size_t entry = 6 + 16 * i;
        const size_t size = ReadAt<std::uint32_t>(b, entry + 8);
        const size_t at = ReadAt<std::uint32_t>(b, entry + 12);
        if (at >= b.size()) continue;
        visit(entry, at, at + std::min(size, b.size() - at));
    }
}

bool IsPng(const std::string& b, size_t at) { return b.compare(at, 8, "\x89PNG\r\n\x1A\n") == 0; }

std::vector<TField> IconFields(const std::string& b) {
    std::vector<TField> f;
    if (b.size() < 6) return f;
    f.push_back({4, 2, 0, false, Left(b, 6, 16)});
    ForEachIconImage(b, [&](size_t entry, size_t at, size_t end) {
        for (size_t one = 0; one < 4; ++one) f.push_back({entry + one, 1});
        f.push_back({entry + 4, 2});
        f.push_back({entry + 6, 2});
        f.push_back({entry + 8, 4, 0, false, Left(b, at)});
        f.push_back({entry + 12, 4, 0, false, Left(b, 0)});
        if (IsPng(b, at)) {
            PngFields(b, at, end, f);
        } else if (at + 40 <= b.size()) {
            for (size_t field : {0, 4, 8, 16, 20, 32}) f.push_back({at + field, 4});
            f.push_back({at + 12, 2});
            f.push_back({at + 14, 2});
        }
    });
    return f;
}

// Each PNG chunk's checksum made right again.
void MendPng(std::string& b) {
    const auto crc = [&](size_t from, size_t length) {
        std::uint32_t c = 0xFFFFFFFF;
        for (size_t i = from; i < from + length; ++i) {
            c ^= static_cast<unsigned char>(b[i]);
            for (int bit = 0; bit < 8; ++bit) c = c >> 1 ^ (c & 1 ? 0xEDB88320 : 0);
        }
        return ~c;
    };
    ForEachIconImage(b, [&](size_t, size_t start, size_t end) {
        if (!IsPng(b, start)) return;
        size_t at = start + 8;
        for (int n = 0; n < 64 && at + 12 <= end; ++n) {
            const auto length = ReadAt<std::uint32_t>(b, at, true);
            if (length > end - at - 12) break;
            WriteAt(b, at + 8 + length, 4, crc(at + 4, 4 + length), true);
            at += 12 + length;
        }
    });
}

std::vector<TField> JpegFields(const std::string& b) {
    std::vector<TField> f;
    size_t at = 2;
    for (int n = 0; n < 64 && at + 4 <= b.size(); ++n) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) break;
        const auto marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        f.push_back({at + 2, 2, 0, true, Left(b, at + 2)});
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && at + 10 <= b.size()) {
            f.push_back({at + 4, 1});
            f.push_back({at + 5, 2, 0, true});
            f.push_back({at + 7, 2, 0, true});
            f.push_back({at + 9, 1});
            for (size_t c = 0; c < 12 && at + 10 + c < b.size(); ++c) f.push_back({at + 10 + c, 1});
        }
        if (marker == 0xDB || marker == 0xC4 || marker == 0xDA) {
            for (size_t c = 0; c < 6 && at + 4 + c < b.size(); ++c) f.push_back({at + 4 + c, 1});
        }
        if (marker == 0xDA) break;  // the entropy-coded data follows
        at += 2 + ReadAt<std::uint16_t>(b, at + 2, true);
    }
    return f;
}

// Every record's size, and each 4-byte field of its first 120 bytes, counted from the record.
std::vector<TField> EmfFields(const std::string& b) {
    std::vector<TField> f;
    size_t at = 0;
    for (int n = 0; n < 2000 && at + 8 <= b.size(); ++n) {
        const auto size = ReadAt<std::uint32_t>(b, at + 4);
        for (size_t field = 4; field + 4 <= std::min<size_t>(size, 120) && at + field + 4 <= b.size(); field += 4) {
            f.push_back({at + field, 4, 0, false, Left(b, at)});
        }
        if (size < 8 || size > b.size() - at) break;
        at += size;
    }
    // The range rows' edges weigh as much as all other fields: they are few.
    const std::vector<TField> rows = EnhancedRangeFields(b);
    for (size_t copies = rows.empty() ? 0 : std::max<size_t>(1, f.size() / rows.size()); copies > 0; --copies)
        f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;

// The placeable header, the metafile header and every record's size and
// parameters (2-byte words, sizes counted in words from the record).
std::vector<TField> WmfFields(const std::string& b) {
    std::vector<TField> f;
    size_t header = 0;
    if (b.size() >= 22 && ReadAt<std::uint32_t>(b, 0) == kPlaceableKey) {
        for (size_t field = 6; field <= 14; field += 2) f.push_back({field, 2});
        header = 22;
    }
    if (header + 18 > b.size()) return f;
    f.push_back({header + 2, 2});
    f.push_back({header + 4, 2});
    f.push_back({header + 6, 4, 0, false, Left(b, header, 2)});
    f.push_back({header + 10, 2});
    f.push_back({header + 12, 4});
    size_t at = header + 18;
    for (int n = 0; n < 2000 && at + 6 <= b.size(); ++n) {
        const size_t words = ReadAt<std::uint32_t>(b, at);
        f.push_back({at, 4, 0, false, Left(b, at, 2)});
        for (size_t field = 4; field + 2 <= std::min<size_t>(2 * words, 80) && at + field + 2 <= b.size(); field += 2) {
            f.push_back({at + field, 2, 0, false, Left(b, at, 2)});
        }
        if (words < 3 || words > (b.size() - at) / 2) break;
        at += 2 * words;
    }
    // The placeable frame's and the bitmap headers' aims weigh as much as all other fields.
    const std::vector<TField> aims = WindowsRangeFields(b);
    for (size_t copies = aims.empty() ? 0 : std::max<size_t>(1, f.size() / aims.size()); copies > 0; --copies)
        f.insert(f.end(), aims.begin(), aims.end());
    return f;
}

// The placeable header's checksum: the exclusive or of its first ten words.
void MendPlaceable(std::string& b) {
    if (b.size() < 22 || ReadAt<std::uint32_t>(b, 0) != kPlaceableKey) return;
    std::uint16_t sum = 0;
    for (size_t at = 0; at < 20; at += 2) sum ^= ReadAt<std::uint16_t>(b, at);
    WriteAt(b, 20, 2, sum);
}

// ---- samples the framework writes ----

void DrawSample(TCanvas* canvas, int width, int height) {
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, width, height));
    canvas->Brush()->SetColor(clRed);
    canvas->Ellipse(2, 2, width / 2, height / 2);
    canvas->Pen()->SetWidth(3);
    const TPoint points[] = {{width / 2, 2}, {width - 2, height / 3}, {width / 3, height - 2}};
    canvas->Polygon(points);
    canvas->Font()->SetHeight(-12);
    canvas->TextOut(4, height / 2, L"Fuzz 123");
}

TBitmap* SampleBitmap(TBitmap& bitmap, int width, int height) {
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    DrawSample(bitmap.Canvas(), width, height);
    return &bitmap;
}

std::vector<std::string> JpegSamples(const String&) {
    std::vector<std::string> samples;
    for (const bool grey : {false, true}) {
        TBitmap bitmap;
        TJPEGImage jpeg;
        jpeg.SetGrayscale(grey);
        jpeg.SetCompressionQuality(grey ? 40 : 90);
        jpeg.Assign(SampleBitmap(bitmap, 33, 21));
        samples.push_back(SavedBytes(jpeg));
    }
    return samples;
}

std::vector<std::string> MetafileSamples(bool enhanced) {
    std::vector<std::string> samples;
    for (int kind = 0; kind < 2; ++kind) {
        TMetafile metafile;
        metafile.SetWidth(60);
        metafile.SetHeight(40);
        {
            TMetafileCanvas canvas(&metafile, nullptr);
            DrawSample(&canvas, 60, 40);
            if (kind == 1) {
                TBitmap bitmap;
                canvas.StretchDraw(TRect(5, 5, 40, 30), SampleBitmap(bitmap, 8, 6));
            }
        }
        metafile.SetEnhanced(enhanced);
        samples.push_back(SavedBytes(metafile));
    }
    return samples;
}

std::vector<std::string> Joined(std::vector<std::string> first, std::vector<std::string> second) {
    for (std::string& s : second) first.push_back(std::move(s));
    return first;
}

std::vector<std::string> BitmapSamples(const String& sources) {
    std::vector<std::string> samples;
    for (const wchar_t* file : {L"tests/framework/vcl/resources/quadrants.bmp", L"app/images/background.bmp"}) {
        for (std::string& bytes : FilesOf(sources, file)) samples.push_back(std::move(bytes));
    }
    return samples;
}

// ---- the judge ----

// The sizes a picture is drawn at: a thumbnail's, a preview's and a window's a picture fills.
const TSize kDrawSizes[] = {{48, 48}, {160, 120}, {1000, 750}};
// The processor time one drawing may take: a picture drawn at a window's size within it
// draws as a person waits for it.
constexpr auto kDrawBudget = std::chrono::seconds(1);

// Draws the picture stretched over each size, timed on this thread's processor time: what
// went wrong, or empty.
template <class G>
std::string DrawnWithinBudget(G& graphic) {
    for (const TSize& size : kDrawSizes) {
        char step[64];
        std::snprintf(step, sizeof step, "drawn at %d x %d", size.cx, size.cy);
        Step(step);
        TBitmap target;
        target.SetPixelFormat(pf24bit);
        target.SetSize(size.cx, size.cy);
        const auto start = qvtest::ThreadCpuTime();
        target.Canvas()->StretchDraw(TRect(0, 0, size.cx, size.cy), &graphic);
        const auto spent = qvtest::ThreadCpuTime() - start;
        if (spent > kDrawBudget) {
            char what[160];
            std::snprintf(what, sizeof what, "time: %s took %.1f s of processor time, past the budget of %lld s", step,
                          std::chrono::duration<double>(spent).count(), static_cast<long long>(kDrawBudget.count()));
            Step("");
            return what;
        }
    }
    Step("");
    return {};
}

// Loads the input over the kept picture: refused with the invalid-graphic error
// and the picture kept, or read, drawn, and saved as read.
template <class G, bool placeNamed>
TVerdict JudgePicture(const std::string& input, const std::string& kept) {
    TRoundTrip<G> r;
    r.make = [] { return std::make_unique<G>(); };
    r.load = LoadBytes<G>;
    r.save = SavedBytes<G>;
    r.refusal = Is<EInvalidGraphic>;
    r.placeNamed = placeNamed;
    r.use = [](G& graphic) { return DrawnWithinBudget(graphic); };
    r.unsaved = Is<EInvalidGraphicOperation>;
    return JudgeRoundTrip(r, input, kept);
}

using TWindowsMetafileHandle = TOwnedHandle<HMETAFILE, &DeleteMetaFile>;

// The share of a bitmap's pixels that are not white, in 1/1000.
int Ink(TBitmap& bitmap) {
    int inked = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* row = static_cast<const Byte*>(bitmap.ScanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x)
            if (row[3 * x] != 255 || row[3 * x + 1] != 255 || row[3 * x + 2] != 255) ++inked;
    }
    return static_cast<int>(Int64{inked} * 1000 / (Int64{bitmap.Width()} * bitmap.Height()));
}

// A placeable Windows metafile whose every record the reader converts (it drops none),
// setting its own window extent, played as given by the platform's own player into the placeable frame: its ink at
// 160 x 120, or -1 where the input is not such a metafile.
int PlayedAsGiven(const std::string& input) {
    if (input.size() < 40 || ReadAt<std::uint32_t>(input, 0) != kPlaceableKey) return -1;
    const size_t words = ReadAt<std::uint32_t>(input, 22 + 6);
    if (words > (input.size() - 22) / 2 || words < 9) return -1;
    bool extent = false;
    for (size_t at = 40; at + 6 <= 22 + 2 * words;) {
        const size_t size = 2 * size_t{ReadAt<std::uint32_t>(input, at)};
        const auto function = ReadAt<std::uint16_t>(input, at + 4);
        extent = extent || function == 0x020C;
        const auto& layouts = WindowsRecordLayouts();
        if (std::none_of(layouts.begin(), layouts.end(), [&](const auto& l) { return l.Function == function; }))
            return -1;
        if (function == 0) break;
        if (size < 6 || size > input.size() - at) return -1;
        at += size;
    }
    // Without a window extent of its own, how the placeable frame maps the records is the
    // converter's choice, not a fact both players share.
    if (!extent) return -1;
    const auto left = ReadAt<std::int16_t>(input, 6), top = ReadAt<std::int16_t>(input, 8);
    const auto right = ReadAt<std::int16_t>(input, 10), bottom = ReadAt<std::int16_t>(input, 12);
    if (right == left || bottom == top) return -1;
    TWindowsMetafileHandle metafile(
        SetMetaFileBitsEx(static_cast<UINT>(2 * words), reinterpret_cast<const BYTE*>(input.data() + 22)));
    if (!metafile) return -1;
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(160, 120);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect(0, 0, 160, 120));
    HDC dc = target.Canvas()->Handle();
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, left, top, nullptr);
    SetWindowExtEx(dc, right - left, bottom - top, nullptr);
    SetViewportExtEx(dc, 160, 120, nullptr);
    Step("played as given by the platform's player");
    PlayMetaFile(dc, metafile);
    Step("");
    RestoreDC(dc, saved);
    return Ink(target);
}

// A Windows metafile: judged as every picture; where read, of the size its placeable frame
// gives (a unit or more each way), and also played as given by the platform's player, which
// must neither fault nor draw a wholly other picture: one of them inking a quarter of it
// where the other inks next to nothing.
TVerdict JudgeWindowsMetafile(const std::string& input, const std::string& kept) {
    const TVerdict verdict = JudgePicture<TMetafile, true>(input, kept);
    if (verdict.kind != TVerdict::kRead || input.size() < 22 || ReadAt<std::uint32_t>(input, 0) != kPlaceableKey)
        return verdict;
    TMetafile metafile;
    try {
        LoadBytes(metafile, input);
    } catch (const EInvalidGraphic& e) {
        return Failed("read over the picture held, refused when read into an empty one: " + ToUtf8(e.Message()));
    }
    // Its size is the one its frame gives, where the frame is a unit or more each way.
    const auto left = ReadAt<std::int16_t>(input, 6), top = ReadAt<std::int16_t>(input, 8);
    const auto right = ReadAt<std::int16_t>(input, 10), bottom = ReadAt<std::int16_t>(input, 12);
    const auto inch = ReadAt<std::uint16_t>(input, 14);
    if (inch && right > left && bottom > top) {
        const int wide = MulDiv(right - left, 2540, inch), high = MulDiv(bottom - top, 2540, inch);
        if (metafile.MMWidth() != wide || metafile.MMHeight() != high)
            return Failed("read as " + std::to_string(metafile.MMWidth()) + " x " +
                          std::to_string(metafile.MMHeight()) + " hundredths of a millimetre, where its frame of " +
                          std::to_string(right - left) + " x " + std::to_string(bottom - top) + " units at " +
                          std::to_string(inch) + " an inch gives " + std::to_string(wide) + " x " +
                          std::to_string(high));
    }
    const int platform = PlayedAsGiven(input);
    if (platform < 0) return verdict;
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(160, 120);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect(0, 0, 160, 120));
    target.Canvas()->StretchDraw(TRect(0, 0, 160, 120), &metafile);
    const int reader = Ink(target);
    if ((platform >= 250 && reader <= 5) || (reader >= 250 && platform <= 5)) {
        return Failed("unlike the platform's player: the reader's drawing inks " + std::to_string(reader / 10) +
                      "% of the picture, the platform's " + std::to_string(platform / 10) + "%");
    }
    return verdict;
}

}  // namespace

void AddPictureReaders(std::vector<TReader>& readers) {
    // The bitmap and JPEG readers' refusals name no place.
    readers.push_back({"bmp",
                       "bmp",
                       {false, BitmapFields, nullptr},
                       L"tests/fuzz/samples/bmp/*.bmp",
                       BitmapSamples,
                       JudgePicture<TBitmap, false>});
    readers.push_back({"ico",
                       "ico",
                       {false, IconFields, nullptr},
                       L"tests/fuzz/samples/ico/*.ico",
                       [](const String& sources) { return FilesOf(sources, L"app/QV420.ico"); },
                       JudgePicture<TIcon, true>});
    readers.push_back({"png",
                       "ico",
                       {false, IconFields, MendPng},
                       L"tests/fuzz/samples/png/*.ico",
                       nullptr,
                       JudgePicture<TIcon, true>});
    readers.push_back(
        {"jpeg", "jpg", {false, JpegFields, nullptr}, nullptr, JpegSamples, JudgePicture<TJPEGImage, false>});
    readers.push_back({"emf",
                       "emf",
                       {false, EmfFields, nullptr, ReshapeEnhanced},
                       nullptr,
                       [](const String&) { return Joined(MetafileSamples(true), EnhancedSamples()); },
                       JudgePicture<TMetafile, true>});
    readers.push_back({"wmf",
                       "wmf",
                       {false, WmfFields, MendPlaceable, ReshapeWindows},
                       nullptr,
                       [](const String&) { return Joined(MetafileSamples(false), WindowsSamples()); },
                       JudgeWindowsMetafile});
}

}  // namespace fuzz
