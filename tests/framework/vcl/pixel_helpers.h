// Small fixtures of the graphics tests: bitmaps of a colour, pixel searches.
#pragma once

#include "framework/vcl/bitmap.h"

namespace vcltest {

// A 24-bit bitmap of the size, filled with the colour.
inline void Fill(TBitmap& bitmap, Integer width, Integer height, TColor color) {
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
}

// The smallest rectangle holding every pixel that is not `background`.
inline TRect InkBounds(TBitmap& bitmap, TColor background) {
    TRect bounds(bitmap.Width(), bitmap.Height(), -1, -1);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Canvas()->Pixels(x, y) != background) {
                bounds.Left = std::min(bounds.Left, x);
                bounds.Top = std::min(bounds.Top, y);
                bounds.Right = std::max(bounds.Right, x + 1);
                bounds.Bottom = std::max(bounds.Bottom, y + 1);
            }
    return bounds;
}

inline bool Near(TColor a, TColor b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// A folder of the test's own under the temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ = String(base) + L"qv-vcl-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(counter_++);
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempDir() {
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((path_ + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((path_ + L"\\" + data.cFileName).c_str());
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(path_.c_str());
    }
    String File(const String& name) const { return path_ + L"\\" + name; }

private:
    String path_;
    static inline int counter_ = 0;
};

}  // namespace vcltest
