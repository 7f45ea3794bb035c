#include <gtest/gtest.h>

#include "framework/vcl/bitmap.h"

TEST(Canvas, FillsRect) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(20, 10);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    bitmap.Canvas()->FillRect(Rect(2, 2, 5, 5));
    EXPECT_EQ(clRed, bitmap.Canvas()->Pixels(3, 3));
    EXPECT_EQ(clWhite, bitmap.Canvas()->Pixels(5, 5));
}
