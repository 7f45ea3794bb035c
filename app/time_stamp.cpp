/*
 * Converts a write time between its text form and seven bytes. Text is cut into six numbers at
 * fixed positions, which the numeric overload stores; formatting reverses this.
 */
#include "app/time_stamp.h"

#include "framework/rtl/exceptions.h"

namespace {

// Characters [first, first + count) of text (0-based) as a decimal number.
int DecimalField(const String& text, size_t first, size_t count) {
    // Checked before reading, so text that ends inside a field raises an error instead of being
    // read past its end.
    if (text.size() < first + count) {
        throw EConvertError(L"'" + text + L"' is not a valid time stamp");
    }
    int value = 0;
    for (size_t i = first; i < first + count; ++i) {
        const WideChar c = text[i];
        if (c < L'0' || c > L'9') throw EConvertError(L"'" + text + L"' is not a valid time stamp");
        value = value * 10 + (c - L'0');
    }
    return value;
}

String TwoDigits(int value) {
    String text = std::to_wstring(value);
    return text.size() < 2 ? L"0" + text : text;
}

}  // namespace

void EncodeTimeStamp(const String& text, Byte* bytes) {
    // All fields are parsed before the first byte is written, so a bad text leaves bytes
    // untouched. The separators between the fields are skipped unread.
    EncodeTimeStamp(DecimalField(text, 0, 4), DecimalField(text, 5, 2), DecimalField(text, 8, 2),
                    DecimalField(text, 11, 2), DecimalField(text, 14, 2), DecimalField(text, 17, 2), bytes);
}

void EncodeTimeStamp(int year, int month, int day, int hour, int minute, int second, Byte* bytes) {
    // 2024 is stored as 232 and 7, since 7 * 256 + 232 = 2024.
    bytes[0] = static_cast<Byte>(year % 256);
    bytes[1] = static_cast<Byte>(year / 256);
    bytes[2] = static_cast<Byte>(month);
    bytes[3] = static_cast<Byte>(day);
    bytes[4] = static_cast<Byte>(hour);
    bytes[5] = static_cast<Byte>(minute);
    bytes[6] = static_cast<Byte>(second);
}

String FormatTimeStamp(const Byte* bytes) {
    return std::to_wstring(bytes[0] + 256 * bytes[1]) + L"-" + TwoDigits(bytes[2]) + L"-" + TwoDigits(bytes[3]) + L" " +
           TwoDigits(bytes[4]) + L":" + TwoDigits(bytes[5]) + L":" + TwoDigits(bytes[6]);
}
