// Checks of metafile data before the platform's metafile player sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "framework/rtl/win32.h"
#include "framework/rtl/system.h"

// Where checked data came from, for the refusal: the file's name ("" for a stream that is
// none), the position of the data's first byte in it, and what part of the file the data
// is ("" for the metafile itself, else ending in ", at its ").
struct TMetafileOrigin {
    String File;
    Int64 Start = 0;
    String Part;
    // Where set, a refusal is given to it, which raises its own: the byte of the data at
    // fault (a record's first byte), the byte of the record's field (0: the record as a
    // whole; -1: no record's) and the reason, without the record's name.
    std::function<void(Int64 At, Int64 FieldAt, const String& Reason)> Refused = {};
};

// What a real device or picture has. The player scales every record by the reference
// device's millimetres per pixel and the frame, and widens every line by its pen: beyond
// these, drawing one line takes seconds, and at 2,000,000,000 it does not end. A picture
// (a device's surface, its bounds, a pen) is at most this many pixels or logical units each
// way: a sheet of 1 m at 2,400 dots per inch is 94,488.
constexpr Int64 kLargestPicturePixels = 100000;
// A device has at least a pixel per millimetre (25.4 dots per inch), so at most as many
// millimetres as pixels; a frame (hundredths of a millimetre) is no larger than that.
constexpr Int64 kLargestFrameUnits = kLargestPicturePixels * 100;
// The player draws the frame into the rectangle it is given. Whatever a record draws (a
// point, a shape's corner, a pen's width, a font's height) lies within this many times the
// frame's larger side around the frame, so drawing costs a few times what filling the
// rectangle costs, however small the frame or large the mapping.
constexpr Int64 kLargestDrawingFrames = 4;
// The work the player may spend drawing a picture at the bound's size (1,000 pixels on its
// larger side), in pixel steps: a filled shape costs the scan lines its edges cross times
// the edges crossing each (the player sorts them on every line) and the pixels it covers; a
// line its length times its pen's width; a widened path as many edges again as its pen is
// wide; text its glyphs times their area, each pixel as 24 steps; a bitmap the pixels it
// is stretched over. This much took under half a second; a page of text or a drawing of a
// few thousand edges takes a few million.
constexpr Int64 kLargestDrawingWork = 400000000;
// A bitmap in a record is decoded whole before it is drawn: at most this many pixels.
constexpr Int64 kLargestBitmapPixels = Int64{1} << 26;

// Where a record keeps a run of items: `CountAt` gives the count (`CountBytes` wide), each
// item is `ItemBytes` long, and the run starts at `Start`, or right after the run before
// when `Start` is 0. Offsets from the record's first byte, as the file lays them out.
struct TRecordRun {
    uint16_t CountAt = 0;
    uint8_t CountBytes = 0;  // 0: no run
    uint8_t ItemBytes = 0;
    uint16_t Start = 0;
};

// A block the record places itself: `CountAt` gives how many items of `ItemBytes`, from the
// record's byte that `OffsetAt` gives. A count of 0 is no block.
struct TRecordBlock {
    uint16_t OffsetAt = 0;
    uint16_t CountAt = 0;  // 0: no block
    uint8_t ItemBytes = 0;
};

// What else a record's data must satisfy beyond its fixed part, runs and blocks.
enum class TRecordRule : uint8_t {
    None,
    PolyCounts,    // the per-polygon counts of the first run add up to no more than the second run
    Text,          // one text item at `RuleAt`: its string and widths inside the record
    PolyTexts,     // the first run holds text items
    Bitmaps,       // a packed bitmap (header, colours, bits) from `RuleAt` to the record's end
    Region,        // region data in the first run
    Gradient,      // vertices in the first run, then triangles or rectangles naming them
    Pen,           // a pen whose style and width are at `PenAt`
    Font,          // a font whose height and width are at `FontAt`
    DeviceBitmap,  // a device-dependent bitmap (type, width, height, bytes a row, planes and
                   // bits a pixel of a byte each, then its rows) from `RuleAt` to the record's end
};

// What a record draws, for the bound on its cost: where its coordinates are.
enum class TRecordDrawing : uint8_t {
    Nothing,
    Points,         // the last run holds points of `PointBytes` each
    Point,          // a point at `DrawAt`
    Box,            // a rectangle at `DrawAt`
    Placed,         // a point at `DrawAt`, a size at `SizeAt`
    Circle,         // a centre at `DrawAt`, a radius at `SizeAt`
    Parallelogram,  // three points at `DrawAt`
    Texts,          // the text items' reference points (and rectangles they clip or fill)
    Rectangles,     // the rectangles of the region data
    Vertices,       // the gradient's vertices
    Stroke,         // only the pen: the path drawn before
};

// A field the platform computes with (divides by, multiplies, allocates for): it holds a
// whole number from `Least` to `Most`, or a finite floating-point number within them.
struct TRecordField {
    uint16_t At = 0;  // 0: none
    bool Floating = false;
    int32_t Least = 0;
    int32_t Most = 0;
};

// A rectangle a blt reads from one of its bitmaps: x and y at `At`, width and height at
// `SizeAt`, in the bitmap's pixels after the source transform at `TransformAt` (0: none).
// It lies within the bitmap (`Bitmap` 0: the source, 1: the mask), or the record holds none.
struct TRecordSource {
    uint16_t At = 0;  // 0: none
    uint16_t SizeAt = 0;
    uint16_t TransformAt = 0;
    uint8_t Bitmap = 0;
};

struct TEnhancedRecordLayout {
    uint32_t Type = 0;
    uint16_t Fixed = 0;  // bytes of the fixed part, type and size included
    TRecordRun Runs[2]{};
    TRecordBlock Blocks[4]{};
    TRecordRule Rule = TRecordRule::None;
    uint16_t RuleAt = 0;  // the text item, pen or font the rule reads
    TRecordDrawing Drawing = TRecordDrawing::Nothing;
    uint16_t DrawAt = 0;
    uint16_t SizeAt = 0;
    uint8_t PointBytes = 0;
    TRecordField Fields[2]{};
    TRecordSource Sources[2]{};
    uint16_t UsageAt = 0;  // the colour usage of the bitmaps its blocks hold; 0: none, RGB colours
};

// Every enhanced metafile record the player is given, by its layout in the file. A record
// of any other type is not played: the check drops it.
std::span<const TEnhancedRecordLayout> EnhancedRecordLayouts();

struct TWindowsRecordLayout {
    uint16_t Function = 0;
    uint16_t Fixed = 0;  // bytes of the fixed part, its 6-byte header included
    TRecordRun Runs[2]{};
    TRecordRule Rule = TRecordRule::None;  // Text, PolyCounts, Bitmaps and DeviceBitmap (from `RuleAt`)
    uint16_t RuleAt = 0;
};

// Every Windows metafile record the converter is given; others are dropped.
std::span<const TWindowsRecordLayout> WindowsRecordLayouts();

// The pen and font a metafile's player starts with, selected into `dc`: the drawing bound
// plays with them, and a metafile is drawn with them.
void SelectPlayersDefaults(HDC dc);

// Each raises EInvalidGraphic "Metafile is not valid: <file>, byte <n>: <reason>" unless the
// data's whole record chain holds together: the header's sizes and counts agree with the
// records, the sizes the player scales by lie within a real device's and picture's, every
// record lies inside the data with its fixed part, runs and blocks as its layout has them,
// every object index it names lies inside the header's object table, no pen is wider than a
// picture, and the end record comes last. The enhanced check bounds the drawing as well: it
// plays the records one at a time and, before each drawing record, reads the mapping, pen
// and font the player has then; what the record draws lies within kLargestDrawingFrames of
// the frame. Each gives the data to play: a copy without the
// records whose type has no layout, its header counting what is left.
std::vector<Byte> CheckEnhancedMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin);
// A record of a Windows metafile kept by its check: where it lies in the data checked and its
// number there, from 1.
struct TKeptRecord {
    size_t At = 0;
    Int64 Number = 0;
};
// After any placeable header; `Kept`, when given, gets each record of the result as it lay in
// the data, in order.
std::vector<Byte> CheckWindowsMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin,
                                       std::vector<TKeptRecord>* Kept = nullptr);
// The enhanced metafile that comments from a checked Windows metafile's first record on
// carry; empty when there is none. Raises as above unless every comment holds its own
// fields, every chunk lies inside its comment and they add up to the size given. The
// result is not checked yet.
std::vector<Byte> CarriedEnhancedMetafile(const Byte* Data, size_t Size, const TMetafileOrigin& Origin);

// Raises EInvalidGraphic naming the origin and the byte `At` of the data.
[[noreturn]] void RefuseMetafile(const TMetafileOrigin& Origin, Int64 At, const String& Reason);
