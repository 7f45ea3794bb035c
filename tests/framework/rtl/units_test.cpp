#include <gtest/gtest.h>

#include "framework/rtl/units.h"

namespace {

std::vector<String> steps;

// Start and stop steps that log their unit's name (steps are plain functions).
template <int N>
struct LoggingSteps {
    static inline const wchar_t* name = nullptr;
    static void Start() { steps.push_back(String(L"start ") + name); }
    static void Stop() { steps.push_back(String(L"stop ") + name); }
};

// Units a test enters are taken out again, so that later start-ups do not meet them.
class UnitsTest : public testing::Test {
protected:
    void SetUp() override {
        FinalizeUnits();  // whatever the test main or an earlier test started
        steps.clear();
    }
    void TearDown() override {
        FinalizeUnits();
        for (const wchar_t* name : entered) UnregisterUnit(name);
        InitializeUnits();  // the test main's units, as the other tests expect them
    }
    template <int N>
    void Enter(int order, const wchar_t* name, const wchar_t* after = nullptr) {
        LoggingSteps<N>::name = name;
        entered.push_back(name);
        RegisterUnit(order, name, &LoggingSteps<N>::Start, &LoggingSteps<N>::Stop, after);
    }
    // The steps of the units named with `part` in their name, in the order run.
    static std::vector<String> StepsOf(const wchar_t* part) {
        std::vector<String> result;
        for (const String& step : steps)
            if (step.find(part) != String::npos) result.push_back(step);
        return result;
    }
    std::vector<const wchar_t*> entered;
};

TEST_F(UnitsTest, StartByKeyAndStopInReverse) {
    entered = {L"Late", L"Early", L"Broken", L"NoStop"};
    RegisterUnit(
        300, L"Late", [] { steps.push_back(L"start late"); }, [] { steps.push_back(L"stop late"); });
    RegisterUnit(
        100, L"Early", [] { steps.push_back(L"start early"); }, [] { steps.push_back(L"stop early"); });
    RegisterUnit(
        200, L"Broken", [] { throw Exception(L"cannot start"); }, [] { steps.push_back(L"stop broken"); });
    RegisterUnit(
        150, L"NoStop", [] { steps.push_back(L"start nostop"); }, nullptr);
    EXPECT_THROW(InitializeUnits(), Exception);
    EXPECT_EQ(steps, (std::vector<String>{L"start early", L"start nostop"}));
    FinalizeUnits();
    // The unit that failed to start is not stopped.
    EXPECT_EQ(steps, (std::vector<String>{L"start early", L"start nostop", L"stop early"}));
    EXPECT_FALSE(UnitsInitialized());
}

// A unit of an early area that needs a later area's unit started first runs after
// it; a unit ordered after that one follows, and shut-down is the reverse.
TEST_F(UnitsTest, AUnitStartsAfterTheNamedUnitOfAnotherArea) {
    Enter<0>(kUnitReport + 5, L"TestReportClasses");
    Enter<1>(kUnitScript + 1, L"TestScriptGraphics", L"TestReportClasses");
    Enter<2>(kUnitScript + 2, L"TestScriptForms", L"TestScriptGraphics");
    Enter<3>(kUnitScript + 3, L"TestScriptMath");
    Enter<4>(kUnitScript + 4, L"TestScriptOther", L"NotEntered");  // binds nothing
    InitializeUnits();
    EXPECT_EQ(StepsOf(L"Test"),
              (std::vector<String>{L"start TestScriptMath", L"start TestScriptOther", L"start TestReportClasses",
                                   L"start TestScriptGraphics", L"start TestScriptForms"}));
    steps.clear();
    FinalizeUnits();
    EXPECT_EQ(StepsOf(L"Test"),
              (std::vector<String>{L"stop TestScriptForms", L"stop TestScriptGraphics", L"stop TestReportClasses",
                                   L"stop TestScriptOther", L"stop TestScriptMath"}));
}

TEST_F(UnitsTest, UnitsWaitingForEachOtherAreRefusedBeforeAnyStarts) {
    Enter<0>(50, L"TestFirst", L"TestSecond");
    Enter<1>(60, L"TestSecond", L"TestFirst");
    Enter<2>(10, L"TestFree");
    try {
        InitializeUnits();
        FAIL() << "a cycle started";
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find(L"TestFirst"), String::npos);
        EXPECT_NE(e.Message().find(L"TestSecond"), String::npos);
    }
    EXPECT_TRUE(steps.empty());
}

}  // namespace
