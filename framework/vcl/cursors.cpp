#include "framework/vcl/cursors.h"

#include "framework/rtl/exceptions.h"

HCURSOR LoadCursorResource(HINSTANCE instance, const String& name) {
    auto cursor = static_cast<HCURSOR>(LoadImageW(instance, name.c_str(), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    if (!cursor) throw EResNotFound(L"Resource " + name + L" not found");
    return cursor;
}

HCURSOR LoadCursorResource(HINSTANCE instance, Integer id) {
    auto cursor = static_cast<HCURSOR>(
        LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    if (!cursor) throw EResNotFound(L"Resource " + std::to_wstring(id) + L" not found");
    return cursor;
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
