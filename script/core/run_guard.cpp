#include "script/core/run_guard.h"

#include "framework/rtl/win32.h"

namespace {

thread_local Integer callDepth = 0;
thread_local const char* stackLow = nullptr;  // lowest address of this thread's stack

const char* StackLow() {
    if (!stackLow) {
        MEMORY_BASIC_INFORMATION info{};
        VirtualQuery(&info, &info, sizeof info);
        stackLow = static_cast<const char*>(info.AllocationBase);
    }
    return stackLow;
}

}  // namespace

TscNestingGuard::TscNestingGuard() {
    const char here = 0;
    const char* low = StackLow();
    if (low && &here - low < static_cast<std::ptrdiff_t>(kScriptStackReserve)) {
        throw EscRuntimeError(L"Script nesting too deep: stack exhausted");
    }
}

TscCallGuard::TscCallGuard() {
    if (callDepth >= kMaxScriptCallDepth) {
        throw EscRuntimeError(L"Script calls nested too deep (more than " + std::to_wstring(kMaxScriptCallDepth) +
                              L")");
    }
    ++callDepth;
}

TscCallGuard::~TscCallGuard() { --callDepth; }

Integer TscCallGuard::Depth() { return callDepth; }
