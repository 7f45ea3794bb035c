/*
 * Converts between UTF-16 and UTF-8 through Windows, and gives exception messages as UTF-8,
 * converted on first request and kept until the message changes.
 */
#include "framework/rtl/system.h"

#include "framework/rtl/win32.h"

std::string ToUtf8(const String& text) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

String FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    String result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

void Exception::SetMessage(const String& message) {
    message_ = message;
    // Without this, what() would go on returning the old message.
    utf8_.clear();
}

const char* Exception::what() const noexcept {
    if (utf8_.empty() && !message_.empty()) {
        // what() is noexcept, so an exception from the conversion, such as a failed allocation,
        // must end here.
        try {
            utf8_ = ToUtf8(message_);
        } catch (...) {
            return "";
        }
    }
    return utf8_.c_str();
}
