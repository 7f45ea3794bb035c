// The two encodings of the system's text files (string lists, INI files).
// Reading accepts both: UTF-8 (or UTF-16, kept as UTF-8) after a byte-order
// mark, anything else as code page 936.
#pragma once

#include <string>

#include "framework/rtl/system.h"

enum TTextFileEncoding {
    teCodePage936,
    teUtf8WithBom,
};

TTextFileEncoding DetectTextFileEncoding(const std::string& bytes);

// The file's bytes in the given encoding; code page 936 falls back to UTF-8 with
// a byte-order mark when it cannot hold every character, so that nothing is lost.
std::string EncodeTextFile(const String& text, TTextFileEncoding encoding);

// Whether code page 936 holds every character of the text.
bool FitsCodePage936(const String& text);
