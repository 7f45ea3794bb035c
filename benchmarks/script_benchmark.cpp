// Compiles and runs five PascalScript programs, five times each, and prints the
// median compile time and run time of each: a loop summing 1 to 1,000,000
// (statement dispatch, variable access, integer arithmetic), a recursive
// fib(24) (procedure calls, parameters, results), 1,000,000 calls of a small
// procedure, a string built to 100,000 characters (concatenation) and the same
// inside a function (local string variables). Then compiles generated programs
// of 5,000 and 20,000 lines (procedures with locals, branches and calls, and a
// long main block) and prints the compile time and the peak working set, and
// main blocks of 12,500 to 50,000 statements alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/rtl/win32.h"
#include "benchmarks/timing.h"

#include <psapi.h>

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
    {"1,000,000 procedure calls",
     LR"(var
  i, total: Integer;
  Answer: Variant;

procedure Step(n: Integer);
begin
  total := total + n;
end;

begin
  total := 0;
  for i := 1 to 1000000 do
    Step(i);
  Answer := IntToStr(total);
end.)",
     L"500000500000"},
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
    {"the same inside a function",
     LR"(var
  Answer: Variant;

function Build(n: Integer): String;
var
  s: String;
  i: Integer;
begin
  s := '';
  for i := 1 to n do
    s := s + '0123456789';
  Result := s;
end;

begin
  Answer := Length(Build(10000));
end.)",
     L"100000"},
};

// A program of about `lines` lines: procedures of ten lines (a parameter, a
// local, an assignment, a branch) and a main block that assigns and calls.
String GeneratedProgram(int lines) {
    const int procedures = lines / 20;
    String text = L"var\n  total: Integer;\n  Answer: Variant;\n";
    for (int p = 0; p < procedures; ++p) {
        const String n = std::to_wstring(p);
        text += L"procedure P" + n + L"(a: Integer);\nvar\n  x: Integer;\nbegin\n  x := a * 2 + " + n +
                L";\n  if x > 10 then\n    total := total + x\n  else\n    total := total - 1;\nend;\n";
    }
    text += L"begin\n  total := 0;\n";
    for (int s = 0; s < procedures * 10; ++s) {
        const String n = std::to_wstring((s / 2) % procedures);
        text += s % 2 ? L"  P" + n + L"(total mod 7);\n" : L"  total := total + " + n + L";\n";
    }
    text += L"  Answer := total;\nend.\n";
    return text;
}

// One main block of `statements` assignments and nothing else.
String MainBlock(int statements) {
    String text = L"var\n  i: Integer;\nbegin\n";
    for (int s = 0; s < statements; ++s) text += L"  i := i + " + std::to_wstring(s % 97) + L";\n";
    return text + L"end.\n";
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

PROCESS_MEMORY_COUNTERS Memory() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

double Megabytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

int RunPrograms() {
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
                std::printf("%s: %ls %ls\n", program.Name, script->ErrorPosition.c_str(), script->ErrorMessage.c_str());
                return 1;
            }
            const Clock::time_point compiled = Clock::now();
            script->Execute();
            const Clock::time_point ran = Clock::now();
            compileTimes.push_back(Milliseconds(compiled - start));
            runTimes.push_back(Milliseconds(ran - compiled));
            answer = VarToStr(script->Find(L"Answer")->GetValue());
        }
        std::printf("%-30s %12.2f %12.2f\n", program.Name, bench::Median(compileTimes), bench::Median(runTimes));
        if (answer != program.Expected) {
            std::printf("  wrong answer: %ls, expected %ls\n", answer.c_str(), program.Expected);
            status = 1;
        }
    }
    return status;
}

int CompileGenerated() {
    // The process's peak working set only grows: each figure is the peak after
    // compiling that size, against the peak before the first.
    std::printf("\n%-30s %12s %12s\n", "generated program", "compile ms", "peak MB");
    std::printf("%-30s %12s %12.1f\n", "(before)", "", Megabytes(Memory().PeakWorkingSetSize));
    for (const int lines : {5000, 20000}) {
        const String text = GeneratedProgram(lines);
        std::vector<double> times;
        for (int run = 0; run < 3; ++run) {
            auto script = std::make_unique<TscScript>(nullptr);
            script->CreateRTTIModules();
            script->Lines()->SetText(text);
            const Clock::time_point start = Clock::now();
            if (!script->Compile()) {
                std::printf("%d lines: %ls %ls\n", lines, script->ErrorPosition.c_str(), script->ErrorMessage.c_str());
                return 1;
            }
            times.push_back(Milliseconds(Clock::now() - start));
        }
        const String name = std::to_wstring(std::count(text.begin(), text.end(), L'\n')) + L" lines";
        std::printf("%-30ls %12.2f %12.1f\n", name.c_str(), bench::Median(times),
                    Megabytes(Memory().PeakWorkingSetSize));
    }
    // Growth with the length of a single block: each size once.
    std::printf("\n%-30s %12s\n", "one main block", "compile ms");
    for (const int statements : {12500, 25000, 50000}) {
        auto script = std::make_unique<TscScript>(nullptr);
        script->CreateRTTIModules();
        script->Lines()->SetText(MainBlock(statements));
        const Clock::time_point start = Clock::now();
        if (!script->Compile()) {
            std::printf("%d statements: %ls %ls\n", statements, script->ErrorPosition.c_str(),
                        script->ErrorMessage.c_str());
            return 1;
        }
        const String name = std::to_wstring(statements) + L" statements";
        std::printf("%-30ls %12.2f\n", name.c_str(), Milliseconds(Clock::now() - start));
    }
    return 0;
}

}  // namespace

int main() {
    InitializeUnits();
    int status = RunPrograms();
    if (status == 0) status = CompileGenerated();
    FinalizeUnits();
    return status;
}
