// Source that compiling must refuse before it allocates (arrays larger than
// the bound) and source large enough that work growing with the square of its
// size would show (a long variable list, a long program): each refused with a
// clear error at its position, leaving the script as it was, or compiled within
// a generous bound of time and memory.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <ostream>

#include "framework/rtl/win32.h"

#include <psapi.h>

#include "framework/rtl/strings.h"
#include "script/core/script.h"
#include "script/core/statements.h"

namespace {

// Bound on the refusals, which do no work that grows with the source: generous
// for a loaded machine of two cores.
constexpr double kCompileSeconds = 20.0;
// A source that compiles is compiled at a tenth of its size first, in the same
// run: work that grows with the size takes about ten times as long for the
// whole source, work that grows with its square a hundred times. The bound on
// the ratio leaves room for allocation and caches growing less kindly with
// size. Times are the thread's own processor time, to which other work on a
// loaded machine adds little.
constexpr int kBaselineDivisor = 10;
constexpr double kGrowthBound = 30.0;
// The thread's times move in steps of up to this much.
constexpr double kThreadClockStepSeconds = 0.016;
// What a refused declaration may take at most.
constexpr SIZE_T kRefusalBytes = 64 * 1024 * 1024;

double ThreadSeconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

SIZE_T PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PeakWorkingSetSize;
}

String ArrayProgram(const String& dimensions) {
    return L"var\r\n  a: array[" + dimensions + L"] of Integer;\r\nbegin\r\n  a[1] := 1;\r\nend.";
}

struct TLimitCase {
    const char* Name;
    std::function<String(int)> Source;  // of the given size, built when the case runs
    int Size;                           // 0 for a source of one size
    const wchar_t* Error;               // "position message"; empty when the source compiles
};

void PrintTo(const TLimitCase& c, std::ostream* out) { *out << c.Name; }

String ListProgram(int count) {
    String text = L"var\r\n  v0";
    for (int i = 1; i < count; ++i) text += L", v" + std::to_wstring(i);
    return text + L": Integer;\r\nbegin\r\n  v" + std::to_wstring(count - 1) + L" := 1;\r\nend.";
}

String DeclarationsProgram(int count) {
    String text = L"var\r\n";
    for (int i = 0; i < count; ++i) text += L"  v" + std::to_wstring(i) + L": Integer;\r\n";
    return text + L"begin\r\n  v" + std::to_wstring(count - 1) + L" := 1;\r\nend.";
}

String StatementsProgram(int count) {
    String text = L"var\r\n  i: Integer;\r\nbegin\r\n";
    for (int i = 0; i < count; ++i) text += L"  i := i + " + std::to_wstring(i % 97) + L";\r\n";
    return text + L"end.";
}

const TLimitCase kCases[] = {
    {"WholeIntegerRange", [](int) { return ArrayProgram(L"0..2147483647"); }, 0,
     L"2:6 Array too large: more than 1000000 elements"},
    {"ElementCountBeyond32Bits", [](int) { return ArrayProgram(L"0..46340, 0..46341"); }, 0,
     L"2:6 Array too large: more than 1000000 elements"},
    {"TenMillionElements", [](int) { return ArrayProgram(L"0..10000000"); }, 0,
     L"2:6 Array too large: more than 1000000 elements"},
    {"OneBeyondTheBound", [](int) { return ArrayProgram(L"1..1000, 0..1000"); }, 0,
     L"2:6 Array too large: more than 1000000 elements"},
    {"BoundsOfConstants", [](int) { return L"const\r\n  N = 5000;\r\n" + ArrayProgram(L"1..N, 1..N"); }, 0,
     L"4:6 Array too large: more than 1000000 elements"},
    {"SmallArray", [](int) { return ArrayProgram(L"1..1000"); }, 0, L""},
    {"TwentyThousandNamesInOneList", ListProgram, 20000, L""},
    {"TwentyThousandDeclarations", DeclarationsProgram, 20000, L""},
    {"FiftyThousandStatements", StatementsProgram, 50000, L""},
};

// The thread's processor time for compiling `source` in a fresh script.
double CompileSeconds(const String& source, bool& compiled) {
    TscScript script(nullptr);
    script.CreateRTTIModules();
    script.Lines()->SetText(source);
    const double start = ThreadSeconds();
    compiled = script.Compile();
    return ThreadSeconds() - start;
}

class ScriptCompileLimits : public ::testing::TestWithParam<TLimitCase> {};

TEST_P(ScriptCompileLimits, RefusedClearlyOrCompiledInBoundedTime) {
    const TLimitCase& c = GetParam();
    if (c.Size > 0) {
        bool compiled = false;
        const double baseline = CompileSeconds(c.Source(c.Size / kBaselineDivisor), compiled);
        ASSERT_TRUE(compiled) << "a tenth of the source";
        TscScript script(nullptr);
        script.CreateRTTIModules();
        script.Lines()->SetText(c.Source(c.Size));
        const double start = ThreadSeconds();
        compiled = script.Compile();
        const double seconds = ThreadSeconds() - start;
        EXPECT_TRUE(compiled) << ToUtf8(script.ErrorPosition + L" " + script.ErrorMessage);
        EXPECT_GT(script.RootStatement()->Count(), 0);
        EXPECT_LT(seconds, kGrowthBound * (baseline + kThreadClockStepSeconds))
            << "a tenth of the source took " << baseline << " s";
        return;
    }
    TscScript script(nullptr);
    script.CreateRTTIModules();
    const Integer itemsBefore = script.Count();
    script.Lines()->SetText(c.Source(0));
    const SIZE_T peakBefore = PeakWorkingSet();
    const double start = ThreadSeconds();
    const bool compiled = script.Compile();
    EXPECT_LT(ThreadSeconds() - start, kCompileSeconds);
    if (String(c.Error).empty()) {
        EXPECT_TRUE(compiled) << ToUtf8(script.ErrorPosition + L" " + script.ErrorMessage);
        EXPECT_GT(script.RootStatement()->Count(), 0);
        return;
    }
    EXPECT_FALSE(compiled);
    EXPECT_EQ(script.ErrorPosition + L" " + script.ErrorMessage, c.Error);
    EXPECT_LT(PeakWorkingSet() - peakBefore, kRefusalBytes);
    // Nothing of the refused declaration is left behind.
    EXPECT_EQ(script.Find(L"a"), nullptr);
    EXPECT_EQ(script.Count(), itemsBefore + (script.Find(L"N") ? 1 : 0));
    EXPECT_EQ(script.RootStatement()->Count(), 0);
}

// Memory running out while a used unit is read (walking) or while its
// intermediate program is taken (building) ends the compilation with an error,
// not with the allocator's exception.
class TUnitSource : public TObject {
public:
    void Refuse(TscScript*, const String&, String&) { throw std::bad_alloc(); }
    void Give(TscScript*, const String&, String& text) { text = L"begin end."; }
};

TEST(ScriptCompileMemory, RunningOutIsACompileError) {
    TUnitSource units;
    for (const bool whileWalking : {true, false}) {
        TscScript script(nullptr);
        script.CreateRTTIModules();
        if (whileWalking) {
            script.SetOnGetUnit(TscGetUnitEvent(&units, &TUnitSource::Refuse));
        } else {
            script.SetOnGetUnit(TscGetUnitEvent(&units, &TUnitSource::Give));
            script.SetOnGetILUnit(TscGetUnitEvent(&units, &TUnitSource::Refuse));
        }
        script.Lines()->SetText(L"uses 'more.pas';\r\nbegin\r\nend.");
        bool compiled = true;
        EXPECT_NO_THROW(compiled = script.Compile()) << whileWalking;
        EXPECT_FALSE(compiled) << whileWalking;
        EXPECT_EQ(script.ErrorMessage, L"Out of memory") << whileWalking;
        if (whileWalking) {
            EXPECT_EQ(script.ErrorPosition, L"1:17");  // where the walk was
        } else {
            EXPECT_EQ(script.ErrorUnit, L"more.pas");
        }
        EXPECT_EQ(script.RootStatement()->Count(), 0) << whileWalking;
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, ScriptCompileLimits, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TLimitCase>& info) { return info.param.Name; });

}  // namespace
