// Mouse cursors: the numbers of the standard cursors and loading cursors from
// resources. The table of the application's cursors is the screen's.
#pragma once

#include "framework/rtl/win32.h"

using TCursor = SmallInt;

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = crSizeAll;

// A cursor resource of a module; raises EResNotFound when there is none.
HCURSOR LoadCursorResource(HINSTANCE instance, const String& name);
HCURSOR LoadCursorResource(HINSTANCE instance, Integer id);
// A cursor kept as an RCDATA resource holding a .cur file (its first image).
// Raises EResNotFound when there is none and EInvalidGraphic when the data is
// not a cursor file.
HCURSOR LoadCursorDataResource(HINSTANCE instance, const String& name);
// The system cursor a standard cursor number stands for (nullptr for crNone,
// and for numbers the system has no cursor of: the caller draws those).
HCURSOR SystemCursor(TCursor cursor);
