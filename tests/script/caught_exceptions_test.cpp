// Exceptions that scripts catch: raised by procedures and functions called at
// any depth, in loops, in the middle of expressions and by host methods. Each
// script prints what it handled and is then freed, which must find every object
// whole; and the interpreter's caller gets back the registers a callee keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "framework/rtl/strings.h"
#include "script/core/host_classes.h"
#include "script/core/script.h"

namespace {

// Collects what the script prints.
class TPrinted : public TObject {
public:
    std::vector<String> Lines;
    Variant Print(TObject*, TClass, const String&, TscMethodHelper* caller) {
        Lines.push_back(VarToStr(caller->GetParam(0)));
        return 0;
    }
};

// A compiled script with Print; freed by its owner.
std::unique_ptr<TscScript> Compiled(const wchar_t* Language, const wchar_t* Source, TPrinted& Printed) {
    auto script = std::make_unique<TscScript>(nullptr);
    script->CreateRTTIModules();
    script->AddMethod(L"procedure Print(S: String)", String(), String(), TscMethodCallback(&Printed, &TPrinted::Print));
    script->SetSyntaxType(Language);
    script->Lines()->SetText(Source);
    EXPECT_TRUE(script->Compile()) << ToUtf8(script->ErrorPosition + L" " + script->ErrorMessage);
    return script;
}

struct TCaughtCase {
    const char* Name;
    const wchar_t* Language;
    const wchar_t* Source;
    std::vector<String> Printed;
};

void PrintTo(const TCaughtCase& c, std::ostream* out) { *out << c.Name; }

const std::vector<String> kHandledTwice = {L"handled", L"handled"};

const TCaughtCase kCaughtCases[] = {
    // A procedure with an argument raising on two passes of a loop.
    {"LoopInPascalScript", L"PascalScript",
     LR"(procedure Risky(n: Integer);
begin
  if n > 2 then RaiseException('too big');
end;
var i: Integer;
begin
  for i := 3 to 4 do
    try Risky(i); except Print('handled'); end;
end.)",
     kHandledTwice},
    {"LoopInCppScript", L"C++Script",
     LR"(int i;
void Risky(int n) {
  if (n > 2) RaiseException("too big");
}
{
  for (i = 3; i <= 4; i++) {
    try { Risky(i); } except { Print("handled"); }
  }
})",
     kHandledTwice},
    {"LoopInBasicScript", L"BasicScript",
     LR"(Dim i As Integer
Sub Risky(n As Integer)
  If n > 2 Then RaiseException("too big")
End Sub
For i = 3 To 4
  Try
    Risky(i)
  Catch
    Print("handled")
  End Try
Next)",
     kHandledTwice},
    {"LoopInJScript", L"JScript",
     LR"(var i;
function Risky(n) {
  if (n > 2) RaiseException("too big");
}
for (i = 3; i <= 4; i++) {
  try { Risky(i); } except { Print("handled"); }
})",
     kHandledTwice},
    // The function leaves an expression half computed: the target keeps its value.
    {"FunctionInTheMiddleOfAnExpression",
     L"PascalScript",
     LR"(function Risky(n: Integer): Integer;
begin
  if n > 2 then RaiseException('too big');
  Result := n;
end;
var i, x: Integer;
begin
  x := 0;
  for i := 1 to 4 do
    try x := 1 + Risky(i); except Print('kept ' + IntToStr(x)); end;
  Print(IntToStr(x));
end.)",
     {L"kept 3", L"kept 3", L"3"}},
    // Three calls deep, inside a while inside a for; the handler breaks or continues.
    {"ThreeCallsDeepInNestedLoopsWithBreakAndContinue",
     L"PascalScript",
     LR"(procedure Deepest(n: Integer);
begin
  if n mod 2 = 0 then RaiseException('even ' + IntToStr(n));
end;
procedure Middle(n: Integer);
var k: Integer;
begin
  k := n * 10;
  Deepest(n);
end;
function Outer(n: Integer): Integer;
begin
  Middle(n);
  Result := n;
end;
var i, j, total: Integer;
begin
  total := 0;
  for i := 1 to 3 do
  begin
    j := 0;
    while j < 5 do
    begin
      j := j + 1;
      try
        total := total + Outer(j);
      except
        if j = 4 then Break;
        Continue;
      end;
      Print(IntToStr(i) + ':' + IntToStr(j));
    end;
  end;
  Print('total ' + IntToStr(total));
end.)",
     {L"1:1", L"1:3", L"2:1", L"2:3", L"3:1", L"3:3", L"total 12"}},
    // Recursion: caught at the top of the loop, or halfway down by the function itself.
    {"RecursionCaughtAtDifferentDepths",
     L"PascalScript",
     LR"(function Down(n: Integer): Integer;
begin
  if n = 0 then RaiseException('bottom');
  if n = 2 then
  begin
    try Result := Down(n - 1) + 1; except Result := 100; end;
  end
  else
    Result := Down(n - 1) + 1;
end;
var i: Integer;
begin
  for i := 0 to 3 do
    try Print(IntToStr(Down(i + 1))); except Print('from the bottom'); end;
end.)",
     {L"from the bottom", L"100", L"101", L"102"}},
    // A method of a host class raising (a list index out of bounds).
    {"MethodOfAHostClass",
     L"PascalScript",
     LR"(var L: TStringList;
    i: Integer;
begin
  L := TStringList.Create;
  L.Add('a');
  L.Add('b');
  for i := 0 to 2 do
    try L.Delete(1); Print('deleted'); except Print('no line ' + IntToStr(i)); end;
  L.Free;
end.)",
     {L"deleted", L"no line 1", L"no line 2"}},
};

class ScriptCaughtExceptions : public ::testing::TestWithParam<TCaughtCase> {};

TEST_P(ScriptCaughtExceptions, RunOnAndFreeCleanly) {
    const TCaughtCase& c = GetParam();
    TPrinted printed;
    std::unique_ptr<TscScript> script = Compiled(c.Language, c.Source, printed);
    script->Execute();
    EXPECT_EQ(printed.Lines, c.Printed);
    // Run again: what the first run left behind is whole.
    printed.Lines.clear();
    script->Execute();
    EXPECT_EQ(printed.Lines, c.Printed);
    script.reset();
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptCaughtExceptions, ::testing::ValuesIn(kCaughtCases),
                         [](const ::testing::TestParamInfo<TCaughtCase>& info) { return info.param.Name; });

// The registers xmm6 to xmm15 (those a callee keeps) before and after a call of
// Run(Context), made with each holding a pattern of its own.
struct TKeptRegisters {
    alignas(16) std::uint8_t Before[10][16];
    alignas(16) std::uint8_t After[10][16];
};

void CallKeepingRegisters(void (*Run)(void*), void* Context, TKeptRegisters& Registers) {
    for (int r = 0; r < 10; ++r) {
        for (int b = 0; b < 16; ++b) Registers.Before[r][b] = static_cast<std::uint8_t>(0x40 + r * 16 + b);
    }
    // The call made from here, with the stack aligned and its shadow space, so
    // that nothing the compiler keeps in those registers stands between (the
    // callee may change Context's register: an output).
    asm volatile(
        "movdqu 0(%[before]), %%xmm6\n\t"
        "movdqu 16(%[before]), %%xmm7\n\t"
        "movdqu 32(%[before]), %%xmm8\n\t"
        "movdqu 48(%[before]), %%xmm9\n\t"
        "movdqu 64(%[before]), %%xmm10\n\t"
        "movdqu 80(%[before]), %%xmm11\n\t"
        "movdqu 96(%[before]), %%xmm12\n\t"
        "movdqu 112(%[before]), %%xmm13\n\t"
        "movdqu 128(%[before]), %%xmm14\n\t"
        "movdqu 144(%[before]), %%xmm15\n\t"
        "movq %%rsp, %%r12\n\t"
        "andq $-16, %%rsp\n\t"
        "subq $32, %%rsp\n\t"
        "callq *%[run]\n\t"
        "movq %%r12, %%rsp\n\t"
        "movdqu %%xmm6, 0(%%rbx)\n\t"
        "movdqu %%xmm7, 16(%%rbx)\n\t"
        "movdqu %%xmm8, 32(%%rbx)\n\t"
        "movdqu %%xmm9, 48(%%rbx)\n\t"
        "movdqu %%xmm10, 64(%%rbx)\n\t"
        "movdqu %%xmm11, 80(%%rbx)\n\t"
        "movdqu %%xmm12, 96(%%rbx)\n\t"
        "movdqu %%xmm13, 112(%%rbx)\n\t"
        "movdqu %%xmm14, 128(%%rbx)\n\t"
        "movdqu %%xmm15, 144(%%rbx)\n\t"
        : "+c"(Context)
        : [before] "r"(Registers.Before), "b"(Registers.After), [run] "r"(Run)
        : "rax", "rdx", "r8", "r9", "r10", "r11", "r12", "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
          "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory", "cc");
}

// An exception caught inside the script, raised through script procedure calls
// and statement lists: the caller of Execute gets its registers back as a
// normal return gives them.
TEST(ScriptCaughtExceptionsRegisters, ExecuteKeepsTheCallersRegisters) {
    TPrinted printed;
    std::unique_ptr<TscScript> script = Compiled(L"PascalScript",
                                                 LR"(procedure Deepest(n: Integer);
begin
  if n > 0 then RaiseException('too big');
end;
procedure Risky(n: Integer);
begin
  Deepest(n);
end;
begin
  try Risky(1); except Print('handled'); end;
end.)",
                                                 printed);
    TKeptRegisters registers;
    // Nothing may leave through the frame the call is made from.
    CallKeepingRegisters(
        [](void* Script) {
            try {
                static_cast<TscScript*>(Script)->Execute();
            } catch (...) {
            }
        },
        script.get(), registers);
    EXPECT_EQ(printed.Lines, std::vector<String>{L"handled"});
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(std::memcmp(registers.Before[r], registers.After[r], 16), 0) << "xmm" << r + 6;
    }
}

}  // namespace
