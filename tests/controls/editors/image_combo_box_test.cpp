// The image combo box on a shown form: edit values mapped to items (the
// default description and image for a value no item has, True not matching
// -1) as a table, the image beside the text and the rows of the list on
// pixels, a row picked by a click, the image index a new item gets, the editor
// grown to its images and a multi-line list wrapping beside a scroll bar when
// there is no room.
#include "controls/editors/dropdown/image_combo_box.h"

#include <gtest/gtest.h>

#include "controls/foundation/class_registries.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

const TColor kImageColours[] = {clRed, clLime, clBlue};

struct ImageComboBoxTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        images = new TImageList(form, 16, 16);
        for (TColor colour : kImageColours) {
            TBitmap bitmap;
            qvtest::Fill(bitmap, 16, 16, colour);
            images->Add(&bitmap, nullptr);
        }
        combo = new TqxImageComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(10, 10, 180, 24);
        TqxImageComboBoxProperties* p = combo->Properties();
        p->SetImages(images);
        p->SetDefaultDescription(L"Unknown");
        p->SetDefaultImageIndex(2);
        const wchar_t* descriptions[] = {L"One", L"Two", L"Three"};
        for (int i = 0; i < 3; ++i) {
            TqxImageComboBoxItem* item = p->ImageItems()->Add();
            item->SetDescription(descriptions[i]);
            item->SetValue(Variant(i + 1));
        }
        TqxImageComboBoxItem* minus = p->ImageItems()->Add();
        minus->SetDescription(L"Minus");
        minus->SetValue(Variant(-1));
        minus->SetImageIndex(1);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    int CountIn(HWND window, TColor colour) {
        const qvtest::Pixels pixels = qvtest::CaptureClient(window);
        const COLORREF wanted = static_cast<COLORREF>(qvtest::Rgb(colour));
        int count = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x) count += pixels.At(x, y) == wanted ? 1 : 0;
        return count;
    }

    TImageList* images = nullptr;
    TqxImageComboBox* combo = nullptr;
    POINT cursor{};
};

TEST_F(ImageComboBoxTest, NewItemsTakeTheirOwnImageWhileTheImagesReach) {
    TqxImageComboBoxProperties properties(nullptr);
    TImageList two(nullptr, 16, 16);
    for (int i = 0; i < 2; ++i) {
        TBitmap bitmap;
        qvtest::Fill(bitmap, 16, 16, clRed);
        two.Add(&bitmap, nullptr);
    }
    properties.SetImages(&two);
    const Integer expected[] = {0, 1, -1};
    for (Integer e : expected) EXPECT_EQ(e, properties.ImageItems()->Add()->ImageIndex());
    properties.SetImages(nullptr);
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxImageComboBoxProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(
        L"ImageComboBox|Represents an editor displaying the list of images and text strings within the dropdown "
        L"window",
        registry->Descriptions(index));
}

TEST_F(ImageComboBoxTest, EditValuesShowTheirItemOrTheDefaults) {
    struct Case {
        Variant value;
        const wchar_t* text;
        Integer itemIndex;
        TColor image;
    };
    const Case cases[] = {
        {Variant(2), L"Two", 1, clLime},         {Variant(1), L"One", 0, clRed},
        {Variant(7), L"Unknown", -1, clBlue},     // the default description and image
        {Variant(true), L"Unknown", -1, clBlue},  // True is not the item of -1
        {Variant(-1), L"Minus", 3, clLime},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << VarToStr(c.value));
        combo->SetEditValue(c.value);
        qvtest::PumpPending();
        EXPECT_EQ(String(c.text), combo->Text());
        EXPECT_EQ(c.itemIndex, combo->ItemIndex());
        EXPECT_EQ(VarToStr(c.value), VarToStr(combo->EditValue()));  // kept until the user picks an item
        UpdateWindow(combo->Handle());
        EXPECT_GT(CountIn(combo->Handle(), c.image), 100);
        for (TColor other : kImageColours) {
            if (other == c.image) continue;
            EXPECT_EQ(0, CountIn(combo->Handle(), other));
        }
    }
}

TEST_F(ImageComboBoxTest, TheListShowsEachRowsImageAndAClickPicksItsValue) {
    combo->SetEditValue(Variant(1));
    Show();
    combo->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return combo->Focused(); }));
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return combo->DroppedDown(); }));
    qvtest::PumpPending();
    auto* list = static_cast<TqxImageComboBoxListBox*>(combo->GetLookupData()->GetListControl());
    ASSERT_NE(nullptr, list);
    UpdateWindow(list->Handle());
    // Red, blue and two green rows, each a 16 x 16 image.
    EXPECT_EQ(256, CountIn(list->Handle(), clRed));
    EXPECT_EQ(256, CountIn(list->Handle(), clBlue));
    EXPECT_EQ(512, CountIn(list->Handle(), clLime));
    EXPECT_GE(list->GetContentWidth(), 16 + 8);
    const TRect row = list->ItemRect(2);
    qvtest::ClickAt(list->Handle(), row.Left + 30, (row.Top + row.Bottom) / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !combo->DroppedDown(); }));
    EXPECT_EQ(3, combo->EditValue().AsInt64());
    EXPECT_EQ(L"Three", combo->Text());
}

// Auto size makes the editor as high as its images, so that they are not cut.
TEST_F(ImageComboBoxTest, AnEditorGrowsToTheHeightOfItsImages) {
    constexpr Integer kImageSize = 40;
    auto* large = new TImageList(form, kImageSize, kImageSize);
    TBitmap bitmap;
    qvtest::Fill(bitmap, kImageSize, kImageSize, clRed);
    large->Add(&bitmap, nullptr);
    combo->Properties()->SetImages(large);
    combo->Properties()->ImageItems()->Items(0)->SetImageIndex(0);
    combo->SetEditValue(Variant(1));
    Show();
    EXPECT_GT(combo->Height(), kImageSize);
    UpdateWindow(combo->Handle());
    EXPECT_EQ(kImageSize * kImageSize, CountIn(combo->Handle(), clRed));
}

// With MultiLineText a list that will not fit the room below or above the editor
// gets a scroll bar, so its rows wrap in the narrower width and grow.
TEST_F(ImageComboBoxTest, AMultiLineListWithoutRoomWrapsItsRowsBesideAScrollBar) {
    TqxImageComboBoxProperties* p = combo->Properties();
    p->SetMultiLineText(true);
    String text;
    for (int i = 0; i < 3; ++i) {
        text += L"a description long enough to wrap over several lines ";
        p->ImageItems()->Items(i)->SetDescription(text);
    }
    Show();
    combo->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return combo->Focused(); }));
    qvtest::PressKey(VK_F4);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return combo->DroppedDown(); }));
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !combo->DroppedDown(); }));
    auto* list = static_cast<TqxImageComboBoxListBox*>(combo->GetLookupData()->GetListControl());
    ASSERT_NE(nullptr, list);
    const Integer rows = p->ImageItems()->Count();
    const Integer roomy = list->GetHeight(rows, 10000);
    const Integer cramped = list->GetHeight(rows, roomy - 1);
    EXPECT_GT(cramped, roomy);
}

}  // namespace
