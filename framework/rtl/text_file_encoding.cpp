#include "framework/rtl/text_file_encoding.h"

#include "framework/rtl/codepage.h"

TTextFileEncoding DetectTextFileEncoding(const std::string& bytes) {
    // A UTF-16 file is saved again as UTF-8, which holds every character.
    return HasUtf8ByteOrderMark(Utf16FileBytesAsUtf8(bytes)) ? teUtf8WithBom : teCodePage936;
}

bool FitsCodePage936(const String& text) {
    return CodePageToString(StringToCodePage(text, CodePageChinese), CodePageChinese) == text;
}

std::string EncodeTextFile(const String& text, TTextFileEncoding encoding) {
    const bool utf8 = encoding == teUtf8WithBom || !FitsCodePage936(text);
    return EncodeTextFileBytes(text, utf8);
}
