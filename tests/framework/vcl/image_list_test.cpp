#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::Fill;

namespace {

// Two 8 x 8 images on a fuchsia ground: a black square, a red square.
void PaintStrip(TBitmap& strip) {
    Fill(strip, 16, 8, clFuchsia);
    strip.Canvas()->Brush()->SetColor(clBlack);
    strip.Canvas()->FillRect(Rect(2, 2, 6, 6));
    strip.Canvas()->Brush()->SetColor(clRed);
    strip.Canvas()->FillRect(Rect(10, 2, 14, 6));
}

}  // namespace

TEST(ImageList, AddsMaskedImagesAndDrawsThemEnabledAndDisabled) {
    struct Counter : TObject {
        int changes = 0;
        void Changed(TObject*) { ++changes; }
    } counter;
    TImageList images(nullptr, 8, 8);
    images.OnChange = TNotifyEvent(&counter, &Counter::Changed);
    TBitmap strip;
    PaintStrip(strip);
    EXPECT_EQ(0, images.AddMasked(&strip, clFuchsia));
    EXPECT_EQ(2, images.Count());
    EXPECT_EQ(2, ImageList_GetImageCount(images.Handle()));  // a real image list
    EXPECT_EQ(1, counter.changes);
    EXPECT_EQ(clFuchsia, strip.Canvas()->Pixels(0, 0));  // the source is left alone

    TBitmap target;
    Fill(target, 20, 10, clWhite);
    images.Draw(target.Canvas(), 0, 0, 1);
    images.Draw(target.Canvas(), 10, 0, 0, false);
    EXPECT_EQ(clWhite, target.Canvas()->Pixels(0, 0));  // masked out
    EXPECT_EQ(clRed, target.Canvas()->Pixels(3, 3));
    // Disabled: the dark square in the shadow colour, its highlight one pixel off.
    EXPECT_EQ(qvtest::Rgb(clBtnShadow), target.Canvas()->Pixels(13, 3));
    EXPECT_EQ(qvtest::Rgb(clBtnHighlight), target.Canvas()->Pixels(16, 6));
    EXPECT_EQ(clWhite, target.Canvas()->Pixels(10, 0));

    TBitmap single;
    ASSERT_TRUE(images.GetBitmap(1, &single));
    EXPECT_EQ(8, single.Width());
    EXPECT_EQ(clRed, single.Canvas()->Pixels(3, 3));
    EXPECT_EQ(qvtest::Rgb(clBtnFace), single.Canvas()->Pixels(0, 0));
    EXPECT_FALSE(images.GetBitmap(5, &single));

    images.Delete(0);
    EXPECT_EQ(1, images.Count());
    EXPECT_THROW(images.Delete(3), EInvalidOperation);
    images.SetWidth(16);  // another size empties the list
    EXPECT_EQ(0, images.Count());
}

TEST(ImageList, AddsWithAnExplicitMaskAndAtTheDefaultColour) {
    TImageList images(nullptr, 8, 8);
    TBitmap strip;
    PaintStrip(strip);
    TBitmap mask;  // white: transparent; black: drawn
    Fill(mask, 8, 8, clWhite);
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(Rect(0, 0, 4, 8));
    TBitmap first;
    first.Assign(&strip);
    first.SetWidth(8);
    EXPECT_EQ(0, images.Add(&first, &mask));
    EXPECT_EQ(1, images.AddMasked(&first, clDefault));  // bottom-left pixel: fuchsia

    TBitmap target;
    Fill(target, 20, 10, clLime);
    images.Draw(target.Canvas(), 0, 0, 0);
    images.Draw(target.Canvas(), 10, 0, 1);
    EXPECT_EQ(clFuchsia, target.Canvas()->Pixels(0, 0));  // inside the mask
    EXPECT_EQ(clLime, target.Canvas()->Pixels(6, 6));     // outside it
    EXPECT_EQ(clLime, target.Canvas()->Pixels(10, 0));
    EXPECT_EQ(clBlack, target.Canvas()->Pixels(13, 3));
}

TEST(ImageList, DragImageFollowsTheMouse) {
    TImageList images(nullptr, 8, 8);
    TBitmap strip;
    PaintStrip(strip);
    images.AddMasked(&strip, clFuchsia);
    EXPECT_FALSE(images.SetDragImage(7, 0, 0));
    ASSERT_TRUE(images.SetDragImage(1, 2, 2));
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(images.BeginDrag(window, 10, 10));
    EXPECT_TRUE(images.Dragging());
    EXPECT_TRUE(images.DragMove(20, 20));
    images.HideDragImage();
    images.ShowDragImage();
    images.EndDrag();
    EXPECT_FALSE(images.Dragging());
    EXPECT_FALSE(images.DragMove(5, 5));
    DestroyWindow(window);
}

namespace {

// A mask that cannot be copied, as when the system runs out of bitmaps.
class UncopyableBitmap : public TBitmap {
public:
    Integer Width() override { throw EOutOfResources(L"Out of system resources"); }
};

// Committed private memory of the process: the pixels of bitmaps nobody frees
// pile up here.
size_t CommittedPrivateBytes() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION info{};
    for (const char* at = nullptr; VirtualQuery(at, &info, sizeof(info)) == sizeof(info);
         at = static_cast<const char*>(info.BaseAddress) + info.RegionSize) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE) total += info.RegionSize;
    }
    return total;
}

}  // namespace

// When the mask cannot be copied the colour copy made before it is freed and
// the list stays as it was.
TEST(ImageList, AFailingMaskCopyLeavesTheListAndFreesTheImageCopy) {
    constexpr int kSide = 256;  // 192 KB of pixels a copy
    constexpr int kAttempts = 60;
    TImageList images(nullptr, kSide, kSide);
    TBitmap image;
    Fill(image, kSide, kSide, clRed);
    TBitmap good;
    Fill(good, kSide, kSide, clBlack);
    images.Add(&image, &good);
    struct Counter : TObject {
        int changes = 0;
        void Changed(TObject*) { ++changes; }
    } counter;
    images.OnChange = TNotifyEvent(&counter, &Counter::Changed);
    UncopyableBitmap mask;
    mask.SetSize(kSide, kSide);

    const std::pair<const char*, std::function<void()>> calls[] = {
        {"Add", [&] { images.Add(&image, &mask); }},
        {"Replace", [&] { images.Replace(0, &image, &mask); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        EXPECT_THROW(call(), EOutOfResources);  // once, so that the heap has settled
        const size_t before = CommittedPrivateBytes();
        for (int i = 0; i < kAttempts; ++i) EXPECT_THROW(call(), EOutOfResources);
        const size_t grown = CommittedPrivateBytes() - std::min(before, CommittedPrivateBytes());
        EXPECT_LT(grown, size_t{kAttempts} * kSide * kSide * 3 / 4) << grown << " bytes kept";
        EXPECT_EQ(1, images.Count());
        EXPECT_EQ(0, counter.changes);
    }
}

// Clients registered with RegisterChanges hear every change; a link or a list
// freed first unties the pair.
TEST(ImageList, ChangeLinksHearEveryChangeUntilUntied) {
    struct Client : TObject {
        std::vector<TObject*> senders;
        void Changed(TObject* Sender) { senders.push_back(Sender); }
    } client;
    TBitmap strip;
    PaintStrip(strip);
    auto list = std::make_unique<TImageList>(nullptr, 8, 8);
    TImageList other(nullptr, 8, 8);
    TChangeLink first, second;
    first.OnChange = TNotifyEvent(&client, &Client::Changed);
    second.OnChange = TNotifyEvent(&client, &Client::Changed);
    list->RegisterChanges(&first);
    list->RegisterChanges(&second);
    list->RegisterChanges(&first);  // once only
    EXPECT_EQ(list.get(), first.Sender());
    list->AddMasked(&strip, clFuchsia);
    EXPECT_EQ((std::vector<TObject*>{list.get(), list.get()}), client.senders);

    // Moving a link to another list takes it off the first.
    other.RegisterChanges(&second);
    client.senders.clear();
    list->Clear();
    other.Clear();
    EXPECT_EQ((std::vector<TObject*>{list.get(), &other}), client.senders);

    {
        TChangeLink gone;
        list->RegisterChanges(&gone);
    }  // unregisters itself
    list->UnRegisterChanges(&first);
    EXPECT_EQ(nullptr, first.Sender());
    list->RegisterChanges(&first);
    list.reset();
    EXPECT_EQ(nullptr, first.Sender());  // the list went first
}
