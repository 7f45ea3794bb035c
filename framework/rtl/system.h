// Basic types every area uses: the string type, fixed-size integers under the
// names the code uses, and the root exception class.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// Text is UTF-16, as the wide Win32 functions take it.
using String = std::wstring;
using WideChar = wchar_t;

using Byte = std::uint8_t;
using ShortInt = std::int8_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Extended = long double;

// UTF-16 <-> UTF-8, for diagnostics and files kept in UTF-8.
std::string ToUtf8(const String& text);
String FromUtf8(const std::string& text);

// Root of every exception the system raises. `what()` gives the message in UTF-8.
class Exception : public std::exception {
public:
    explicit Exception(String message) : message_(std::move(message)) {}

    const String& Message() const { return message_; }
    void SetMessage(const String& message);
    const char* what() const noexcept override;

private:
    String message_;
    mutable std::string utf8_;  // what() as last computed
};
