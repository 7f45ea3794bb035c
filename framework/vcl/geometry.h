// Points, sizes and rectangles laid out as the Win32 POINT, SIZE and RECT, so
// that they pass to the drawing functions as they are.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/rtl/system.h"

// Field order and type must stay as in POINT, because AsPoint casts the object itself and copies
// nothing. Writes through the returned pointer therefore land in X and Y.
struct TPoint {
    Integer X = 0;
    Integer Y = 0;
    constexpr TPoint() = default;
    constexpr TPoint(Integer x, Integer y) : X(x), Y(y) {}
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
    POINT* AsPoint() { return reinterpret_cast<POINT*>(this); }
    const POINT* AsPoint() const { return reinterpret_cast<const POINT*>(this); }
};

struct TSize {
    Integer cx = 0;
    Integer cy = 0;
    constexpr TSize() = default;
    constexpr TSize(Integer w, Integer h) : cx(w), cy(h) {}
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Right and Bottom lie just outside the rectangle: TRect(2, 3, 10, 8) is 8 wide and 5 high.
// Nothing orders the edges, so a reversed rectangle gives a negative Width or Height.
struct TRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;
    constexpr TRect() = default;
    constexpr TRect(Integer left, Integer top, Integer right, Integer bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom) {}
    constexpr Integer Width() const { return Right - Left; }
    constexpr Integer Height() const { return Bottom - Top; }
    // One collapsed or reversed side is enough: TRect(5, 5, 5, 9) is empty although its height is
    // 4.
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
    RECT* AsRect() { return reinterpret_cast<RECT*>(this); }
    const RECT* AsRect() const { return reinterpret_cast<const RECT*>(this); }
};

// Compares sizes only, so it would not notice two fields swapped.
static_assert(sizeof(TPoint) == sizeof(POINT) && sizeof(TRect) == sizeof(RECT) && sizeof(TSize) == sizeof(SIZE));

constexpr TRect Rect(Integer left, Integer top, Integer right, Integer bottom) {
    return TRect(left, top, right, bottom);
}
// Takes extents where Rect takes edges: Bounds(10, 20, 30, 40) gives the edges 10, 20, 40, 60.
constexpr TRect Bounds(Integer left, Integer top, Integer width, Integer height) {
    return TRect(left, top, left + width, top + height);
}
constexpr TPoint Point(Integer x, Integer y) { return TPoint(x, y); }
