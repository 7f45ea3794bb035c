/*
 * Checks rounding, truncation and random numbers against fixed cases and ranges, including the
 * values that Round and Trunc must refuse with EInvalidOp.
 */
#include <gtest/gtest.h>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/exceptions.h"

#include <cmath>
#include <limits>

TEST(ArithmeticTest, RoundTakesHalvesToTheEvenNeighbour) {
    const struct {
        Extended value;
        Int64 rounded;
    } cases[] = {
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {3.5L, 4},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {-3.5L, -4},
        {2.4999L, 2},
        {2.5001L, 3},
        {-2.7L, -3},
        {0.0L, 0},
        {3000000000.0L, 3000000000LL},
        {1e18L + 0.5L, 1000000000000000000LL},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rounded, Round(c.value)) << static_cast<double>(c.value);
}

TEST(ArithmeticTest, TruncIntAndFracSplitTowardZero) {
    EXPECT_EQ(-2, Trunc(-2.7L));
    EXPECT_EQ(2, Trunc(2.7L));
    EXPECT_EQ(2.0L, Int(2.7L));
    EXPECT_EQ(-2.0L, Int(-2.7L));
    EXPECT_EQ(0.75L, Frac(2.75L));
    EXPECT_EQ(-0.75L, Frac(-2.75L));
    // An Int64 ends near 9.22e18, so 1e19 has no integer result, just as NaN and infinity have
    // none.
    for (Extended bad :
         {std::numeric_limits<Extended>::quiet_NaN(), std::numeric_limits<Extended>::infinity(), 1e19L, -1e19L}) {
        EXPECT_THROW(Round(bad), EInvalidOp);
        EXPECT_THROW(Trunc(bad), EInvalidOp);
    }
}

TEST(ArithmeticTest, RandomStaysInItsRangeAndSpreads) {
    Randomize();
    bool low = false, high = false;
    // Asserts inside the loop stop at the first bad draw. A fair generator misses the lowest tenth
    // in all 2000 draws with a chance of 0.9 to the power 2000, practically nil.
    for (int i = 0; i < 2000; ++i) {
        const Extended x = Random();
        ASSERT_GE(x, 0.0L);
        ASSERT_LT(x, 1.0L);
        low = low || x < 0.1L;
        high = high || x > 0.9L;
        const Integer n = Random(6);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 6);
    }
    EXPECT_TRUE(low && high);
    // No number is both at least 0 and below 0, so an empty range gives 0.
    EXPECT_EQ(0, Random(0));
}
