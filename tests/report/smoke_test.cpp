/*
 * Checks that a newly built report has no pages yet.
 */
#include <gtest/gtest.h>

#include "report/model/report.h"

TEST(ReportSmoke, Creates) {
    TrpReport report(nullptr);
    EXPECT_EQ(report.PageCount(), 0);
}
