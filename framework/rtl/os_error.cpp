/*
 * Turns a Win32 error code into one sentence that ends in a single full stop, falling back to the
 * bare number when the system has no text for the code.
 */
#include "framework/rtl/os_error.h"

#include "framework/rtl/win32.h"

#include "framework/rtl/handles.h"

String SystemErrorText(Cardinal code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const TLocalMemory buffer(text);
    String result = length != 0 ? String(text, length) : L"System error " + std::to_wstring(code);
    // System messages usually end in a full stop and a line break, which would double the one
    // added below.
    while (!result.empty() &&
           (result.back() == L'\n' || result.back() == L'\r' || result.back() == L' ' || result.back() == L'.')) {
        result.pop_back();
    }
    return result + L".";
}
