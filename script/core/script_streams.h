// Stream reads and writes that scripts ask for with a count of their own: the
// count is clamped to the data actually there, so a script cannot make the
// host allocate or copy beyond it. Each byte is one character of the text.
#pragma once

#include "framework/rtl/streams.h"
#include "framework/rtl/system.h"

// Up to `count` bytes from the stream's position (no more than it has left;
// nothing for a negative count), as a text of that many characters.
String ScriptStreamRead(TStream* stream, Integer count);
// The first `count` characters of `buffer` (no more than it holds; nothing for
// a negative count), each as one byte; the number of bytes written.
Integer ScriptStreamWrite(TStream* stream, const String& buffer, Integer count);
