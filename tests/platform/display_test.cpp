// A window on the test display paints through GDI and what it shows is read back.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "tests/support/test_support.h"

namespace {

// Fills a bare popup window from its WM_PAINT handler with a blue background and a red square,
// then pumps messages and captures the client area until the expected pixels appear, and checks
// the square's edges. A second test, which needs no window, asks the process's activation context
// and the loaded module's path which common controls are in use.
constexpr COLORREF kBackground = RGB(0, 0, 255);
constexpr COLORREF kSquare = RGB(255, 0, 0);
constexpr RECT kSquareRect{20, 10, 60, 50};

LRESULT CALLBACK PaintingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        // BeginPaint also validates the update region; without it Windows would keep sending
        // WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH background = CreateSolidBrush(kBackground);
        HBRUSH square = CreateSolidBrush(kSquare);
        // The background covers the whole client area, so it has to be filled before the square.
        FillRect(dc, &client, background);
        FillRect(dc, &kSquareRect, square);
        DeleteObject(background);
        DeleteObject(square);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(DisplayTest, PaintedWindowShowsItsPixels) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PaintingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QvDisplayTestWindow";
    ASSERT_NE(RegisterClassW(&windowClass), 0);

    // A popup without border or caption has a client area equal to the window size, so the capture
    // should be 100 by 80.
    HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"display test", WS_POPUP | WS_VISIBLE, 50,
                                  50, 100, 80, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);

    qvtest::Pixels pixels;
    // Each try overwrites the capture, so the checks below see the last one, even after a timeout.
    const bool painted = qvtest::PumpUntil([&] {
        pixels = qvtest::CaptureClient(window);
        return pixels.width == 100 && pixels.At(30, 20) == kSquare && pixels.At(5, 5) == kBackground;
    });
    EXPECT_TRUE(painted);
    ASSERT_EQ(pixels.width, 100);
    ASSERT_EQ(pixels.height, 80);
    // The square's edges: inside on its first row and column, outside just past its end.
    EXPECT_EQ(pixels.At(20, 10), kSquare);
    EXPECT_EQ(pixels.At(59, 49), kSquare);
    EXPECT_EQ(pixels.At(60, 49), kBackground);
    EXPECT_EQ(pixels.At(59, 50), kBackground);
    EXPECT_EQ(pixels.At(99, 79), kBackground);

    // The class can be unregistered only once its window is gone.
    DestroyWindow(window);
    UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}

}  // namespace

// Test executables carry the program's manifest: the common controls they use
// are redirected to version 6, the one with visual styles.
TEST(DisplayTest, CommonControlsAreVersionSix) {
    ACTCTX_SECTION_KEYED_DATA found{};
    found.cbSize = sizeof(found);
    // With flags 0 no context handle is returned, so there is none to release.
    EXPECT_TRUE(
        FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, L"comctl32.dll", &found));
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(controls, path, MAX_PATH);
    std::wstring lower(path);
    for (wchar_t& c : lower) c = towlower(c);
    EXPECT_NE(lower.find(L"6.0."), std::wstring::npos) << lower;
    FreeLibrary(controls);
}
