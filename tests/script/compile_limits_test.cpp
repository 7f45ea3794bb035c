// Source that compiling must refuse before it allocates (arrays larger than
// the bound) and source large enough that work growing with the square of its
// size would show (a long variable list, a long program): each refused with a
// clear error at its position, leaving the script as it was, or compiled within
// a generous bound of time and memory.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <new>
#include <ostream>

#include "framework/rtl/win32.h"

#include <psapi.h>

#include "framework/rtl/strings.h"
#include "script/core/script.h"
#include "script/core/statements.h"

namespace {

// Generous for a loaded machine of two cores: the work measured takes well
// under a tenth of this where it grows with the size of the source.
constexpr double kCompileSeconds = 20.0;
// What a refused declaration may take at most.
constexpr SIZE_T kRefusalBytes = 64 * 1024 * 1024;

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
    std::function<String()> Source;  // built when the case runs
    const wchar_t* Error;            // "position message"; empty when the source compiles
};

void PrintTo(const TLimitCase& c, std::ostream* out) { *out << c.Name; }

const TLimitCase kCases[] = {
    {"WholeIntegerRange", [] { return ArrayProgram(L"0..2147483647"); },
     L"2:6 Array too large: more than 1000000 elements"},
    {"ElementCountBeyond32Bits", [] { return ArrayProgram(L"0..46340, 0..46341"); },
     L"2:6 Array too large: more than 1000000 elements"},
    {"TenMillionElements", [] { return ArrayProgram(L"0..10000000"); },
     L"2:6 Array too large: more than 1000000 elements"},
    {"OneBeyondTheBound", [] { return ArrayProgram(L"1..1000, 0..1000"); },
     L"2:6 Array too large: more than 1000000 elements"},
    {"BoundsOfConstants", [] { return L"const\r\n  N = 5000;\r\n" + ArrayProgram(L"1..N, 1..N"); },
     L"4:6 Array too large: more than 1000000 elements"},
    {"SmallArray", [] { return ArrayProgram(L"1..1000"); }, L""},
    {"TwentyThousandNamesInOneList",
     [] {
         String text = L"var\r\n  v0";
         for (int i = 1; i < 20000; ++i) text += L", v" + std::to_wstring(i);
         return text + L": Integer;\r\nbegin\r\n  v19999 := 1;\r\nend.";
     },
     L""},
    {"TwentyThousandDeclarations",
     [] {
         String text = L"var\r\n";
         for (int i = 0; i < 20000; ++i) text += L"  v" + std::to_wstring(i) + L": Integer;\r\n";
         return text + L"begin\r\n  v19999 := 1;\r\nend.";
     },
     L""},
    {"FiftyThousandStatements",
     [] {
         String text = L"var\r\n  i: Integer;\r\nbegin\r\n";
         for (int i = 0; i < 50000; ++i) text += L"  i := i + " + std::to_wstring(i % 97) + L";\r\n";
         return text + L"end.";
     },
     L""},
};

class ScriptCompileLimits : public ::testing::TestWithParam<TLimitCase> {};

TEST_P(ScriptCompileLimits, RefusedClearlyOrCompiledInBoundedTime) {
    const TLimitCase& c = GetParam();
    TscScript script(nullptr);
    script.CreateRTTIModules();
    const Integer itemsBefore = script.Count();
    script.Lines()->SetText(c.Source());
    const SIZE_T peakBefore = PeakWorkingSet();
    const auto start = std::chrono::steady_clock::now();
    const bool compiled = script.Compile();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, kCompileSeconds);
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
