#include "framework/rtl/text_file_encoding.h"

#include "framework/rtl/codepage.h"

TTextFileEncoding DetectTextFileEncoding(const std::string& bytes) {
    return HasUtf8ByteOrderMark(bytes) ? teUtf8WithBom : teCodePage936;
}

bool FitsCodePage936(const String& text) {
    return CodePageToString(StringToCodePage(text, CodePageChinese), CodePageChinese) == text;
}

std::string EncodeTextFile(const String& text, TTextFileEncoding encoding) {
    const bool utf8 = encoding == teUtf8WithBom || !FitsCodePage936(text);
    return EncodeTextFileBytes(text, utf8);
}
