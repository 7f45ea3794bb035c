// Limits on how deep a running script may nest: script procedure calls are
// counted, and every nested evaluation checks the room left on the thread's
// stack, so a runaway script raises a script error instead of overflowing
// the host's stack.
#pragma once

#include "framework/rtl/exceptions.h"
#include "framework/rtl/system.h"

// Raised by the interpreter while a script runs: nesting too deep, object
// references that are not valid, indexes outside a string.
QV_DECLARE_EXCEPTION(EscRuntimeError, Exception);

// Script procedure calls nest at most this deep.
constexpr Integer kMaxScriptCallDepth = 1000;
// Nested evaluation stops while less than this many bytes of stack are left.
constexpr size_t kScriptStackReserve = 256 * 1024;

// Held for the duration of one nested evaluation (a statement, an expression
// node, a designator). Raises EscRuntimeError when the stack runs short.
class TscNestingGuard {
public:
    TscNestingGuard();
    TscNestingGuard(const TscNestingGuard&) = delete;
    TscNestingGuard& operator=(const TscNestingGuard&) = delete;
};

// Held for the duration of one script procedure call: also counts the call.
class TscCallGuard {
public:
    TscCallGuard();
    ~TscCallGuard();
    TscCallGuard(const TscCallGuard&) = delete;
    TscCallGuard& operator=(const TscCallGuard&) = delete;

    // Calls now running on this thread.
    static Integer Depth();

private:
    TscNestingGuard stack_;
};
