#include <gtest/gtest.h>

#include "framework/rtl/units.h"

namespace {

std::vector<String> steps;

TEST(UnitsTest, StartByKeyAndStopInReverse) {
    FinalizeUnits();  // whatever the test main started
    steps.clear();
    // Units stay registered for the process: once, however often the test runs.
    static const bool registered = [] {
        RegisterUnit(300, L"Late", [] { steps.push_back(L"start late"); }, [] { steps.push_back(L"stop late"); });
        RegisterUnit(100, L"Early", [] { steps.push_back(L"start early"); }, [] { steps.push_back(L"stop early"); });
        RegisterUnit(200, L"Broken", [] { throw Exception(L"cannot start"); },
                     [] { steps.push_back(L"stop broken"); });
        RegisterUnit(150, L"NoStop", [] { steps.push_back(L"start nostop"); }, nullptr);
        return true;
    }();
    ASSERT_TRUE(registered);
    EXPECT_THROW(InitializeUnits(), Exception);
    EXPECT_EQ(steps, (std::vector<String>{L"start early", L"start nostop"}));
    FinalizeUnits();
    // The unit that failed to start is not stopped.
    EXPECT_EQ(steps, (std::vector<String>{L"start early", L"start nostop", L"stop early"}));
    EXPECT_FALSE(UnitsInitialized());
}

}  // namespace
