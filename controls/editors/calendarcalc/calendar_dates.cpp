/*
 * Tests a date by plain comparison, and the parts of a day before encoding them.
 */
#include "controls/editors/calendarcalc/calendar_dates.h"

bool IsDateInRange(TDateTime ADate) { return ADate == NullDate || (ADate >= MinimumDate && ADate <= MaximumDate); }

TDateTime EncodeDateIfValid(Integer AYear, Integer AMonth, Integer ADay) {
    // The month is tested first, so MonthDayCount gets only 1 to 12.
    if (AYear < 100 || AYear > 9999 || AMonth < 1 || AMonth > 12 || ADay < 1 || ADay > MonthDayCount(AYear, AMonth))
        return InvalidDate;
    return EncodeDate(static_cast<Word>(AYear), static_cast<Word>(AMonth), static_cast<Word>(ADay));
}
