/*
 * Turns cursor resources and standard cursor numbers into Windows cursor handles. Two loaders let
 * the system read a cursor resource by name or number; a third takes a whole .cur file stored as
 * raw data, checks its directory and rebuilds the first image in the layout the system expects.
 * The resource loaders throw on failure, while SystemCursor can answer nullptr. Ownership differs
 * too: loaded cursors are the caller's to destroy, but system cursors are shared and must not be
 * destroyed.
 */
#include "framework/vcl/cursors.h"

#include <cstring>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/streams.h"

HCURSOR LoadCursorResource(HINSTANCE instance, const String& name) {
    auto cursor = static_cast<HCURSOR>(LoadImageW(instance, name.c_str(), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    if (!cursor) throw EResNotFound(L"Resource " + name + L" not found");
    return cursor;
}

HCURSOR LoadCursorResource(HINSTANCE instance, Integer id) {
    auto cursor = static_cast<HCURSOR>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    if (!cursor) throw EResNotFound(L"Resource " + std::to_wstring(id) + L" not found");
    return cursor;
}

HCURSOR LoadCursorDataResource(HINSTANCE instance, const String& name) {
    TResourceStream stream(instance, name, RT_RCDATA);
    const auto* data = static_cast<const Byte*>(stream.Memory());
    const auto size = static_cast<size_t>(stream.Size());
    // The file stores numbers low byte first: bytes 02 01 read as 0x0102, or 258.
    const auto word = [data](size_t at) { return static_cast<Word>(data[at] | data[at + 1] << 8); };
    const auto dword = [&word](size_t at) { return static_cast<DWORD>(word(at) | word(at + 2) << 16); };
    // Directory: reserved 0, type 2 (cursor), count; then 16-byte entries.
    constexpr size_t kHeader = 6, kEntry = 16;
    // The fixed offsets read below need 22 bytes. The size test stands first so that word() is not
    // called on shorter data.
    if (size < kHeader + kEntry || word(0) != 0 || word(2) != 2 || word(4) < 1)
        throw EInvalidGraphic(L"Resource " + name + L" is not a cursor");
    const Word hotX = word(kHeader + 4), hotY = word(kHeader + 6);
    const DWORD imageSize = dword(kHeader + 8), imageOffset = dword(kHeader + 12);
    // Testing the offset first keeps the subtraction from wrapping: with 100 bytes and an offset
    // of 22, at most 78 are left for the image.
    if (imageOffset > size || imageSize > size - imageOffset || imageSize < sizeof(BITMAPINFOHEADER))
        throw EInvalidGraphic(L"Resource " + name + L" is not a cursor");
    // A cursor resource is the hot spot followed by the image.
    std::vector<Byte> image(4 + imageSize);
    image[0] = static_cast<Byte>(hotX);
    image[1] = static_cast<Byte>(hotX >> 8);
    image[2] = static_cast<Byte>(hotY);
    image[3] = static_cast<Byte>(hotY >> 8);
    std::memcpy(image.data() + 4, data + imageOffset, imageSize);
    // FALSE asks for a cursor rather than an icon, which makes the system take the four leading
    // bytes as the hot spot.
    HICON cursor = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), FALSE, 0x00030000, 0, 0,
                                            LR_DEFAULTCOLOR);
    if (!cursor) throw EInvalidGraphic(L"Resource " + name + L" is not a cursor");
    return static_cast<HCURSOR>(cursor);
}

HCURSOR SystemCursor(TCursor cursor) {
    const wchar_t* id = nullptr;
    switch (cursor) {
    case crDefault:
    case crArrow: id = IDC_ARROW; break;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass: id = IDC_WAIT; break;
    case crNo: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: return nullptr;
    }
    return LoadCursorW(nullptr, id);
}
