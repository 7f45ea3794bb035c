/*
 * Checks how colours, fonts, pens and brushes translate between numbers, names and GDI values.
 * Colours are converted to text and back and resolved to RGB, and the drawing tools are set
 * through their property names and read back through their ordinary methods. The last test covers
 * the link between a font's size, its height and its pixels per inch.
 */
#include <gtest/gtest.h>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/properties.h"
#include "framework/vcl/graphics.h"

TEST(Colors, SystemColoursResolveToTheCurrentSystemColour) {
    // The high bit marks a system colour and the low byte holds its index: 0x0F is 15, the value
    // of COLOR_BTNFACE.
    EXPECT_EQ(static_cast<TColor>(0x8000000F), clBtnFace);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), ColorToRGB(clBtnFace));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), ColorToRGB(clHighlight));
    EXPECT_EQ(0x123456u, ColorToRGB(0x123456));
}

TEST(Colors, NamesAndNumbersBothWays) {
    const struct {
        TColor color;
        const wchar_t* text;
    } cases[] = {
        {clRed, L"clRed"},
        {clBtnFace, L"clBtnFace"},
        {clNone, L"clNone"},
        {clDefault, L"clDefault"},
        {clSilver, L"clSilver"},
        {0x00123456, L"$00123456"},
        {clWindowText, L"clWindowText"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, ColorToString(c.color));
        EXPECT_EQ(c.color, StringToColor(c.text)) << ToUtf8(c.text);
    }
    EXPECT_EQ(clRed, StringToColor(L"CLRED"));
    // A second name for the same colour is accepted when reading, while writing gives clSilver, as
    // the table above shows.
    EXPECT_EQ(clSilver, StringToColor(L"clLtGray"));
    EXPECT_EQ(255, StringToColor(L"255"));
    // The signed form of 0x8000000F: -2147483648 plus 15.
    EXPECT_EQ(clBtnFace, StringToColor(L"-2147483633"));
    // In turn: empty text, an unknown name, a digit that is not hexadecimal, trailing letters, and
    // a value that needs more than 32 bits.
    for (const wchar_t* bad : {L"", L"clNoSuchColour", L"$12G", L"12abc", L"$100000000"})
        EXPECT_THROW(StringToColor(bad), EConvertError) << ToUtf8(bad);
}

TEST(Colors, FontPenAndBrushTakeTheirPropertiesByName) {
    TFont font;
    SetStrProp(&font, L"Name", L"Arial");
    SetSetProp(&font, L"Style", L"[fsBold,fsItalic]");
    SetOrdProp(&font, L"Size", 12);
    SetOrdProp(&font, L"Color", clRed);
    EXPECT_EQ(L"Arial", font.Name());
    EXPECT_EQ((TFontStyles{fsBold, fsItalic}), font.Style());
    EXPECT_EQ(12, font.Size());
    EXPECT_EQ(clRed, font.Color());
    // Colour properties are of the colour type, whose names the form reader uses.
    TIdentToInt identToInt = nullptr;
    // Stops the test on failure, because the function found here is called next.
    ASSERT_TRUE(FindIdentToInt(GetPropInfo(&font, L"Color")->PropType, identToInt));
    Integer value = 0;
    EXPECT_TRUE(identToInt(L"clBtnFace", value));
    EXPECT_EQ(clBtnFace, value);

    TPen pen;
    SetEnumProp(&pen, L"Style", L"psDash");
    SetEnumProp(&pen, L"Mode", L"pmXor");
    EXPECT_EQ(psDash, pen.Style());
    EXPECT_EQ(R2_XORPEN, pen.Rop2());
    TBrush brush;
    SetEnumProp(&brush, L"Style", L"bsCross");
    EXPECT_EQ(bsCross, brush.Style());
}

TEST(Colors, FontSizeAndHeightFollowPixelsPerInch) {
    TFont font;
    font.SetPixelsPerInch(96);
    font.SetSize(9);
    // Height is minus size times pixels per inch over 72: 9 * 96 / 72 is 12 here, and 9 * 192 / 72
    // gives the 24 below.
    EXPECT_EQ(-12, font.Height());
    font.SetPixelsPerInch(192);  // keeps the height, so the size halves
    EXPECT_EQ(-12, font.Height());
    font.SetSize(9);
    EXPECT_EQ(-24, font.Height());

    TFont copy;
    copy.SetPixelsPerInch(96);
    int changes = 0;
    struct Counter : TObject {
        int* count;
        void Changed(TObject*) { ++*count; }
    } counter;
    counter.count = &changes;
    copy.OnChange = TNotifyEvent(&counter, &Counter::Changed);
    // The copy keeps its own 96 pixels per inch and takes over the size, so the source's height of
    // -24 becomes -12, all with a single notification.
    copy.Assign(&font);
    EXPECT_EQ(9, copy.Size());
    EXPECT_EQ(-12, copy.Height());
    EXPECT_EQ(1, changes);
    copy.SetSize(9);  // no change, no notification
    EXPECT_EQ(1, changes);
}
