// The grid, the control library, the editors and the report engine linked into
// one program with their cursors: every cursor loads by its name and shows its
// own drawing.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/foundation/timers.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/screen.h"
#include "grid/cell_grid.h"
#include "report/model/report_component.h"

namespace {

constexpr int kCursorSize = 32;

// The cursor drawn over a plain background, pixel by pixel: over white and
// over black, so that both its mask and its image count.
std::vector<TColor> Drawing(HCURSOR cursor) {
    std::vector<TColor> pixels;
    for (const TColor background : {clWhite, clBlack}) {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(kCursorSize, kCursorSize);
        bitmap.Canvas()->Brush()->SetColor(background);
        bitmap.Canvas()->FillRect(TRect(0, 0, kCursorSize, kCursorSize));
        DrawIconEx(bitmap.Canvas()->Handle(), 0, 0, cursor, kCursorSize, kCursorSize, 0, nullptr, DI_NORMAL);
        for (int y = 0; y < kCursorSize; ++y)
            for (int x = 0; x < kCursorSize; ++x) pixels.push_back(bitmap.Canvas()->Pixels(x, y));
    }
    return pixels;
}

std::vector<String> AreaCursorNames() {
    std::vector<String> names{L"EXCEL", L"ZOOMIN", L"ZOOMOUT"};
    for (const wchar_t* name : qxCursorResourceNames) names.emplace_back(name);
    names.emplace_back(L"QXEDIT_MOUSEWHEEL");
    for (const wchar_t* name : {L"RPHAND", L"RPZOOM", L"RPFORMAT"}) names.emplace_back(name);
    return names;
}

}  // namespace

// Each cursor resource is the cursor of its own file, with its hot spot: no
// area's cursor group leads to another area's images.
TEST(LinkedResources, EveryAreasCursorsLoadAsTheirOwnDrawings) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    for (const String& name : AreaCursorNames()) {
        SCOPED_TRACE(testing::Message() << std::string(name.begin(), name.end()));
        const TCursorHandle loaded(LoadCursorResource(instance, name));
        // Named without underscores: Wine finds a name among others by comparing them
        // in lower case, while the linker sorted them in upper case, so names that
        // first differ at an underscore against a letter ("QX_..", "QXEDIT..") can be missed.
        String file;
        for (wchar_t c : name)
            if (c != L'_') file += c;
        const TCursorHandle drawn(LoadCursorDataResource(instance, file + L"FILE"));
        const TIconInfo loadedInfo(loaded);
        const TIconInfo drawnInfo(drawn);
        ASSERT_TRUE(loadedInfo);
        ASSERT_TRUE(drawnInfo);
        EXPECT_FALSE(loadedInfo->fIcon);
        EXPECT_EQ(drawnInfo->xHotspot, loadedInfo->xHotspot);
        EXPECT_EQ(drawnInfo->yHotspot, loadedInfo->yHotspot);
        EXPECT_EQ(Drawing(drawn), Drawing(loaded));
    }
}

// What the areas register on the screen at start-up, and the grid when one is
// made, are those cursors.
TEST(LinkedResources, AreasRegisterTheirCursorsOnTheScreen) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* grid = new TCellGrid(form.get());
    grid->SetParent(form.get());
    const TCursor numbers[] = {
        crGridCell, crGridZoomIn, crGridZoomOut, crqxDragCopy, crqxDragCopy + 14, 4101 /* the editors' mouse wheel */,
        crHand,     crZoom,       crFormat};
    const String names[] = {
        L"EXCEL",  L"ZOOMIN", L"ZOOMOUT", L"QX_DRAGCOPYCURSOR", L"QX_HANDPOINTCURSOR", L"QXEDIT_MOUSEWHEEL",
        L"RPHAND", L"RPZOOM", L"RPFORMAT"};
    for (size_t i = 0; i < std::size(numbers); ++i) {
        SCOPED_TRACE(numbers[i]);
        const TCursorHandle expected(LoadCursorResource(GetModuleHandleW(nullptr), names[i]));
        EXPECT_NE(Screen->Cursors(numbers[i]), Screen->Cursors(crArrow));
        EXPECT_EQ(Drawing(expected), Drawing(Screen->Cursors(numbers[i])));
    }
}
