/*
 * Checks how a new image is filled and how SanitiseFunctions repairs bytes in it. The fixture
 * tests share the global AppState: each runs StartUp to select the default band and blank the
 * image, then changes bytes and compares the result. ClampOrDefault is checked alone, without the
 * fixture.
 */
#include "tests/app/app_fixture.h"
#include "tests/support/test_support.h"

#include "app/time_stamp.h"

#include "framework/rtl/win32.h"

namespace {

class AppStateTest : public AppFixture {};

// Both bounds count as inside: 8 in 0 to 8 stays 8, while 9 gives the fallback 4. The fallback may
// itself lie outside the range: 2 in 3 to 5 gives 7.
TEST(ClampOrDefaultTest, KeepsValuesInRangeOnly) {
    struct Case {
        Byte value, low, high, fallback, expected;
    } cases[] = {{0, 0, 8, 4, 0},    {8, 0, 8, 4, 8}, {9, 0, 8, 4, 4},
                 {0xFF, 0, 8, 4, 4}, {2, 3, 5, 7, 7}, {3, 3, 5, 7, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(ClampOrDefault(c.value, c.low, c.high, c.fallback), c.expected) << int(c.value);
}

TEST_F(AppStateTest, NewImageIsBlankButForFunctionsIdentAndWriteTime) {
    const SYSTEMTIME today = qvtest::RunOnOneDay([&] { StartUp(); });
    const TRadioImage& image = AppState->Image;
    for (int i = 0; i < 432; ++i) {
        const bool kept = (i >= kFunctionOffset && i < kFunctionOffset + kFunctionCount) ||
                          (i >= kIdentOffset && i < kIdentOffset + 8) ||
                          (i >= kTimeStampOffset && i < kTimeStampOffset + kTimeStampSize);
        if (!kept) {
            ASSERT_EQ(image[i], 0xFF) << "offset " << i;
        }
    }
    const Byte functions[kFunctionCount] = {1, 1, 0, 0, 5, 1, 1, 1, 0, 1, 0xFF, 0xFF, 0xFF, 1, 3, 0xFF, 1, 5, 1, 6};
    for (int i = 0; i < kFunctionCount; ++i) EXPECT_EQ(image[kFunctionOffset + i], functions[i]) << i;
    EXPECT_EQ(AppState->NewPasswordOn, 0);

    // The write time is now.
    EXPECT_EQ(image[kTimeStampOffset] + 256 * image[kTimeStampOffset + 1], today.wYear);
    EXPECT_EQ(image[kTimeStampOffset + 2], today.wMonth);
    EXPECT_EQ(image[kTimeStampOffset + 3], today.wDay);
}

TEST_F(AppStateTest, SecondNewKeepsTheLastRowAndClearsThePasswordFlag) {
    StartUp();
    // The cast keeps the low byte, so offset 432 (0x1B0) holds 0xB0 and a blanked or shifted row
    // would show.
    for (int i = 432; i < kImageSize; ++i) AppState->Image[i] = static_cast<Byte>(i);
    AppState->Image[100] = 0x12;
    AppState->NewPasswordOn = 1;
    ResetImage();
    for (int i = 432; i < kImageSize; ++i) EXPECT_EQ(AppState->Image[i], static_cast<Byte>(i));
    EXPECT_EQ(AppState->Image[100], 0xFF);
    EXPECT_EQ(AppState->NewPasswordOn, 0);
}

TEST_F(AppStateTest, IdentBlockCarriesCodeAndBand) {
    StartUp();
    ASSERT_EQ(AppState->BandText, L"450 - 470MHz");
    // 0xF4 is 244, the code of the band StartUp selects.
    const Byte expected[8] = {0x50, 'Q', 'V', 'M', 'A', 0xF4, 0x00, 0x00};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(AppState->Image[kIdentOffset + i], expected[i]) << i;

    SelectBand(240);  // "150 - 174MHz", the VHF model
    EXPECT_EQ(AppState->Image[kBandCodeOffset], 0xF0);
}

TEST_F(AppStateTest, SanitiserBringsFunctionsIntoRange) {
    StartUp();
    for (int i = 0; i < kFunctionCount; ++i) AppState->Image[kFunctionOffset + i] = 0xFF;
    SanitiseFunctions();
    // The replacement differs by byte, and 0xFF is left alone at indices 10, 11, 15 and 16.
    const Byte expected[kFunctionCount] = {1, 1, 1, 1, 4, 1, 1, 1, 1, 1, 0xFF, 0xFF, 0x00, 0, 4, 0xFF, 0xFF, 5, 1, 6};
    for (int i = 0; i < kFunctionCount; ++i)
        EXPECT_EQ(AppState->Image[kFunctionOffset + i], expected[i]) << "offset " << kFunctionOffset + i;
}

TEST_F(AppStateTest, SanitiserKeepsValidValues) {
    StartUp();
    // Offset 316 holds two nibbles judged apart: 0x31 loses only its high one and gives 0x01, 0x13
    // only its low one and gives 0x10. Elsewhere limits are inclusive: 308 keeps 8 but turns 9
    // into 4.
    struct Case {
        int offset;
        Byte stored, expected;
    } cases[] = {
        {316, 0x21, 0x21}, {316, 0x31, 0x01}, {316, 0x13, 0x10}, {316, 0x00, 0x00}, {323, 10, 10}, {323, 25, 25},
        {323, 11, 11},     {323, 30, 30},     {323, 31, 6},      {308, 8, 8},       {308, 9, 4},   {318, 4, 4},
        {321, 9, 9},       {321, 10, 5},      {322, 3, 3},       {322, 4, 1},       {317, 2, 2},   {317, 3, 0},
        {304, 2, 0},       {313, 3, 1},       {320, 0xFE, 0xFE}, {314, 7, 7},
    };
    // The image is not reset between cases; each sets its own offset before the sanitiser runs.
    for (const Case& c : cases) {
        AppState->Image[c.offset] = c.stored;
        SanitiseFunctions();
        EXPECT_EQ(AppState->Image[c.offset], c.expected) << c.offset << " from " << int(c.stored);
    }
}

TEST_F(AppStateTest, SanitiserRefreshesTheBandCode) {
    StartUp();
    // Any other code will do here: it is replaced by that of the selected band, not clamped.
    AppState->Image[kBandCodeOffset] = 0x12;
    SanitiseFunctions();
    EXPECT_EQ(AppState->Image[kBandCodeOffset], 0xF4);
}

}  // namespace
