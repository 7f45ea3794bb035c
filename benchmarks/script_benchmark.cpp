// Compiles and runs three PascalScript programs, five times each, and prints
// the median compile time and run time of each: a loop summing 1 to 1,000,000
// (statement dispatch, variable access, integer arithmetic), a recursive
// fib(24) (procedure calls, parameters, results) and a string built to
// 100,000 characters (string concatenation).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "script/core/host_classes.h"
#include "script/core/script.h"

namespace {

struct TProgram {
    const char* Name;
    const wchar_t* Source;
    const wchar_t* Expected;  // the value of the variable Answer afterwards
};

const TProgram kPrograms[] = {
    {"sum 1..1,000,000",
     LR"(var
  i, sum: Integer;
  Answer: Variant;
begin
  sum := 0;
  for i := 1 to 1000000 do
    sum := sum + i;
  Answer := IntToStr(sum);
end.)",
     L"500000500000"},
    {"recursive fib(24)",
     LR"(var
  Answer: Variant;

function Fib(n: Integer): Integer;
begin
  if n < 2 then
    Result := n
  else
    Result := Fib(n - 1) + Fib(n - 2);
end;

begin
  Answer := Fib(24);
end.)",
     L"46368"},
    {"string of 100,000 characters",
     LR"(var
  s: String;
  i: Integer;
  Answer: Variant;
begin
  s := '';
  for i := 1 to 10000 do
    s := s + '0123456789';
  Answer := Length(s);
end.)",
     L"100000"},
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    InitializeUnits();
    constexpr int kRuns = 5;
    std::printf("%-30s %12s %12s\n", "program", "compile ms", "run ms");
    int status = 0;
    for (const TProgram& program : kPrograms) {
        std::vector<double> compileTimes, runTimes;
        String answer;
        for (int run = 0; run < kRuns; ++run) {
            auto script = std::make_unique<TscScript>(nullptr);
            script->CreateRTTIModules();
            script->Lines()->SetText(program.Source);
            const Clock::time_point start = Clock::now();
            if (!script->Compile()) {
                std::printf("%s: %ls %ls\n", program.Name, script->ErrorPosition.c_str(),
                            script->ErrorMessage.c_str());
                return 1;
            }
            const Clock::time_point compiled = Clock::now();
            script->Execute();
            const Clock::time_point ran = Clock::now();
            compileTimes.push_back(Milliseconds(compiled - start));
            runTimes.push_back(Milliseconds(ran - compiled));
            answer = VarToStr(script->Find(L"Answer")->GetValue());
        }
        std::printf("%-30s %12.2f %12.2f\n", program.Name, Median(compileTimes), Median(runTimes));
        if (answer != program.Expected) {
            std::printf("  wrong answer: %ls, expected %ls\n", answer.c_str(), program.Expected);
            status = 1;
        }
    }
    FinalizeUnits();
    return status;
}
