// The calendar's date range and the encoding of days that may not exist.
#include "controls/editors/calendarcalc/calendar_dates.h"

#include <gtest/gtest.h>

namespace {

// Probes the range check and the non-throwing day encoder with values just inside and just outside
// the years 100 to 9999.
TEST(CalendarDates, RangeHoldsTheNullDateAndYears100To9999) {
    struct Case {
        TDateTime date;
        bool inRange;
    };
    // The upper limit falls within the last second of 9999: 0.99999 of a day is about 23:59:59.14
    // and passes, 0.999995 is about 23:59:59.57 and fails.
    const Case cases[] = {
        {NullDate, true},
        {MinimumDate, true},
        {MinimumDate - 1, false},
        {EncodeDate(9999, 12, 31) + 0.99999, true},
        {EncodeDate(9999, 12, 31) + 0.999995, false},
        {0, true},
        {InvalidDate, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDateInRange(c.date), c.inRange) << c.date;
}

TEST(CalendarDates, OnlyExistingDaysOfYears100To9999AreEncoded) {
    EXPECT_EQ(EncodeDateIfValid(2024, 2, 29), EncodeDate(2024, 2, 29));
    EXPECT_EQ(EncodeDateIfValid(100, 1, 1), MinimumDate);
    // A TDateTime counts days from 30 December 1899, so this literal checks the result
    // independently of EncodeDate.
    EXPECT_EQ(EncodeDateIfValid(9999, 12, 31), 2958465.0);
    struct Case {
        Integer year, month, day;
    };
    const Case invalid[] = {{2023, 2, 29}, {99, 12, 31},  {10000, 1, 1}, {2024, 0, 1},
                            {2024, 13, 1}, {2024, 4, 31}, {2024, 1, 0}};
    for (const Case& c : invalid)
        EXPECT_EQ(EncodeDateIfValid(c.year, c.month, c.day), InvalidDate) << c.year << "-" << c.month << "-" << c.day;
}

}  // namespace
