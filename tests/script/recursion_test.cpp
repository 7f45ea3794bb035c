// Recursive script functions whose arguments read their own parameters: every
// argument of a call is computed before any parameter is assigned, and the
// caller's locals and by-reference results survive the inner call, also when it
// ends by an exception; nested routines read the running call's locals.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "framework/rtl/strings.h"
#include "script/core/run_guard.h"
#include "script/core/script.h"

namespace {

struct TRecursionCase {
    const char* Name;
    const wchar_t* Declarations;  // functions, before the main block
    const wchar_t* Answer;        // the expression whose value is checked
    const wchar_t* Expected;
};

const TRecursionCase kRecursionCases[] = {
    {"SecondArgumentReadsTheFirstParameter",
     LR"(function F(a, b: Integer): Integer;
begin
  if a = 0 then Result := b else Result := F(a - 1, a);
end;)",
     L"F(1, 0)", L"1"},
    {"Ackermann",
     LR"(function Ack(m, n: Integer): Integer;
begin
  if m = 0 then
    Result := n + 1
  else if n = 0 then
    Result := Ack(m - 1, 1)
  else
    Result := Ack(m - 1, Ack(m, n - 1));
end;)",
     L"Ack(2, 3)", L"9"},
    {"SwapByRecursion",
     LR"(function Swap(a, b, depth: Integer): String;
begin
  if depth = 0 then
    Result := IntToStr(a) + ',' + IntToStr(b)
  else
    Result := Swap(b, a, depth - 1);
end;)",
     L"Swap(1, 2, 1) + ' ' + Swap(1, 2, 2) + ' ' + Swap(1, 2, 3)", L"2,1 1,2 2,1"},
    {"VarAndValueParametersMixed",
     LR"(procedure Digits(var acc: String; a, b: Integer);
begin
  acc := acc + IntToStr(a) + IntToStr(b);
  if a > 0 then Digits(acc, a - 1, a);
end;

function Run: String;
var
  s: String;
begin
  s := '>';
  Digits(s, 2, 9);
  Result := s;
end;)",
     L"Run", L">291201"},
    {"LocalsSurviveTheInnerCall",
     LR"(function Sum(n: Integer): Integer;
var
  mine: Integer;
begin
  mine := n * 10;
  if n = 0 then Result := 0 else Result := Sum(n - 1) + mine + n;
end;)",
     L"Sum(3)", L"66"},
    {"NestedRoutineReadsTheRunningCallsLocal",
     LR"(function Outer(n: Integer): Integer;
var
  base: Integer;

  function Plus(v: Integer): Integer;
  begin
    Result := base + v;
  end;

begin
  base := n * 100;
  if n = 0 then Result := Plus(1) else Result := Outer(n - 1) + Plus(n);
end;)",
     L"Outer(2)", L"304"},
    {"AnExceptionLeavesThroughTheInnerFrames",
     LR"(function Catch(n: Integer): String;
var
  mine: Integer;
begin
  mine := n * 10;
  if n = 0 then
    RaiseException('bottom')
  else if n = 2 then
  begin
    try
      Catch(n - 1);
    except
      Result := 'caught ';
    end;
    Result := Result + IntToStr(mine);
  end
  else
    Result := Catch(n - 1);
end;)",
     L"Catch(3) + ', ' + Catch(3)", L"caught 20, caught 20"},
};

void PrintTo(const TRecursionCase& c, std::ostream* out) { *out << c.Name; }

class ScriptRecursion : public ::testing::TestWithParam<TRecursionCase> {};

TEST_P(ScriptRecursion, ArgumentsAreComputedBeforeAnyParameterIsAssigned) {
    const TRecursionCase& c = GetParam();
    TscScript script(nullptr);
    script.CreateRTTIModules();
    script.Lines()->SetText(String(L"var\n  Answer: Variant;\n\n") + c.Declarations + L"\n\nbegin\n  Answer := " +
                            c.Answer + L";\nend.");
    ASSERT_TRUE(script.Compile()) << ToUtf8(script.ErrorPosition + L" " + script.ErrorMessage);
    script.Execute();
    EXPECT_EQ(VarToStr(script.Find(L"Answer")->GetValue()), c.Expected);
}

// Each call evaluates a sum 1,200 terms deep, its next call at the deepest
// point: the stack runs out inside an expression, long before the call limit,
// and the run ends with a script error.
TEST(ScriptRecursionLimits, DeepExpressionsInRunawayRecursionRaiseAScriptError) {
    String sum = L"Deep(n - 1)";
    for (int i = 0; i < 1200; ++i) sum += L" + n";
    TscScript script(nullptr);
    script.CreateRTTIModules();
    script.Lines()->SetText(
        L"var\n  Answer: Variant;\n\nfunction Deep(n: Integer): Integer;\nbegin\n  if n = 0 then Result := 0 else "
        L"Result := " +
        sum + L";\nend;\n\nbegin\n  Answer := Deep(900);\nend.");
    ASSERT_TRUE(script.Compile()) << ToUtf8(script.ErrorPosition + L" " + script.ErrorMessage);
    EXPECT_THROW(script.Execute(), EscRuntimeError);
    EXPECT_EQ(script.RunGuard, nullptr);
    // Shallow enough, the same function runs.
    script.Clear();
    script.Lines()->SetText(
        L"var\n  Answer: Variant;\n\nfunction Deep(n: Integer): Integer;\nbegin\n  if n = 0 then Result := 0 else "
        L"Result := " +
        sum + L";\nend;\n\nbegin\n  Answer := Deep(1);\nend.");
    ASSERT_TRUE(script.Compile());
    script.Execute();
    EXPECT_EQ(script.Find(L"Answer")->GetValue().AsInteger(), 1200);
}

INSTANTIATE_TEST_SUITE_P(Calls, ScriptRecursion, ::testing::ValuesIn(kRecursionCases),
                         [](const ::testing::TestParamInfo<TRecursionCase>& info) { return info.param.Name; });

}  // namespace
