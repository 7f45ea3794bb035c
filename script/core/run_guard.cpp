/*
 * Raises EscRuntimeError when the calling thread has less stack left than the reserve, measured
 * from the base of the memory region its stack lies in, or when script calls nest too deep.
 */
#include "script/core/run_guard.h"

#include "framework/rtl/win32.h"

namespace {

// The lowest address of the calling thread's stack.
const char* StackLow() {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(&info, &info, sizeof info);
    return static_cast<const char*>(info.AllocationBase);
}

thread_local const char* threadStackLow = nullptr;

}  // namespace

TscNestingGuard::TscNestingGuard() {
    if (!threadStackLow) threadStackLow = StackLow();
    const char here = 0;
    if (threadStackLow && &here - threadStackLow < static_cast<std::ptrdiff_t>(kScriptStackReserve)) {
        throw EscRuntimeError(L"Script nesting too deep: stack exhausted");
    }
}

TscStackLimit::TscStackLimit() {
    const char* low = StackLow();
    // Without a base the limit is 0, which no address is below, so Check never raises.
    limit_ = low ? reinterpret_cast<std::uintptr_t>(low) + kScriptStackReserve : 0;
}

void TscStackLimit::Exhausted() { throw EscRuntimeError(L"Script nesting too deep: stack exhausted"); }

void TscCallGuard::TooDeep() {
    throw EscRuntimeError(L"Script calls nested too deep (more than " + std::to_wstring(kMaxScriptCallDepth) + L")");
}
