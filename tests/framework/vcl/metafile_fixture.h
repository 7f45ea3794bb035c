// Metafiles built byte by byte for the reader's tests: enhanced and placeable Windows
// metafiles of given records, loaded and refused or drawn within a bound of processor time.
#pragma once

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/vcl/metafile.h"

namespace qvtest {

template <class T>
void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}
template <class T>
T Get(const std::string& bytes, size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Offsets of the records of an enhanced metafile.
std::vector<size_t> RecordOffsets(const std::string& emf);
size_t FindRecord(const std::string& emf, DWORD type);
// The first record of a type whose field at `offset` satisfies `test`.
size_t FindRecordWhere(const std::string& emf, DWORD type, size_t offset, const std::function<bool(DWORD)>& test);
// The records of an enhanced metafile, by type.
std::vector<DWORD> RecordTypes(const std::string& emf);

// The metafile saved as an enhanced (true) or placeable Windows metafile.
std::string Saved(TMetafile& metafile, bool enhanced);
// Draws a red left half on a 40 x 40 metafile, then what `more` draws.
void DrawRedLeftHalf(TMetafile& source, const std::function<void(TMetafileCanvas&)>& more = {});
// A placeable metafile of a red left half, its header giving the frame and units per inch.
std::string PlaceableWith(SHORT left, SHORT top, SHORT right, SHORT bottom, WORD inch = 1440);

// An enhanced metafile record: type, size, the 4-byte fields, then `tail`, to 4 bytes.
std::string EmfRecord(DWORD type, const std::vector<LONG>& fields, const std::string& tail = {});
constexpr size_t kFirstRecord = 108;  // after the header EmfOf writes
// An enhanced metafile of the records and an end record: a square frame of `frame` hundredths
// of a millimetre on a reference device of `pixels` pixels over `mm` millimetres each way, an
// object table of 4. The defaults: 4 pixels a millimetre, a frame of 40 pixels.
std::string EmfOf(const std::vector<std::string>& records, LONG frame = 1000, LONG pixels = 1000, LONG mm = 250);
// A placeable Windows metafile of the records (each: function, then 2-byte parameters)
// and an end record; its metafile header at byte 22, the first record at 40.
std::string WmfOf(const std::vector<std::string>& records, SHORT side = 1000, WORD inch = 1440);
std::string WmfRecord(WORD function, const std::vector<WORD>& parameters, const std::string& tail = {});

// Records: select object `index`; pen and extended pen 1 of a width; font 1 of a height
// (weight 400, no face name); one character at (x, y); text items, `items` declared and
// one there with its string at `stringAt`; a gradient of `vertices` declared, three there,
// one rectangle naming two; a shape's box; a world transform scaling by `scale`.
std::string Select(DWORD index);
std::string Pen(LONG width);
std::string ExtPen(LONG width, LONG brushStyle);
std::string FontOf(LONG height);
std::string TextAt(LONG x, LONG y);
std::string PolyTextOf(LONG items, LONG stringAt);
std::string GradientOf(LONG vertices);
std::string Shape(DWORD type, LONG left, LONG top, LONG right, LONG bottom);
LONG FloatBits(float value);
std::string WorldTransform(DWORD type, float scale, DWORD mode = 0);
// A bitmap's 40-byte info header: `width` x `height`, one plane, `bits` a pixel.
std::string BitmapInfoHeader(LONG width, LONG height, WORD bits);

// Loads the bytes into a metafile that holds a picture: refused with a message that begins
// "Metafile is not valid: byte <at>: " and holds `words`, the picture kept.
void ExpectMetafileRefused(const std::string& bytes, size_t at, const std::wstring& words, const std::string& what);

// Drawing a picture the reader took costs at most this much processor time: a shape,
// pen or font at the reader's bound on a 400-pixel target takes milliseconds; what the
// bound keeps out took seconds or never ended.
constexpr auto kDrawingBound = std::chrono::seconds(1);

// Draws the metafile stretched over the bitmap on a thread of its own, failing the test
// when it takes more than kDrawingBound of that thread's processor time. A drawing that
// does not end ends the test program there, with the failure reported, so that a hang
// fails at once instead of running into the test run's time limit.
void DrawWithinBound(TMetafile& metafile, TBitmap& target, const std::string& what);

// What became of each picture loaded, and drawn at 1,000 x 750 when it loads, in a process of
// its own (this test program again, running the calling test as far as this call): "drawn",
// "refused: " and the message, "drawn in <n> ms of processor time" past kDrawingBound, "still
// loading (or drawing) after <n> ms" (the child stops there), or "ended the program (exit
// code <n>)". A
// picture that ends the program costs only itself: the pictures after it go to a new child.
// A test calls it once; the pictures it gives are made the same way each run.
std::vector<std::string> LoadedAndDrawnApart(const std::vector<std::string>& pictures);

// Loads the bytes, draws them into a white 400 x 400 bitmap within kDrawingBound, and
// gives the bitmap's ink drawn at 40 x 40.
TRect LoadAndDraw(const std::string& bytes, const std::string& what, TMetafile& metafile);

}  // namespace qvtest
