// Limits on how deep a script may nest, while it compiles (TscNestingGuard,
// TscStackLimit) and while it runs (TscRunGuard, TscCallGuard).
#pragma once

#include <cstdint>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/system.h"

// Raised by the interpreter while a script runs: nesting too deep, object
// references that are not valid, indexes outside a string.
QV_DECLARE_EXCEPTION(EscRuntimeError, Exception);

// Script procedure calls nest at most this deep.
constexpr Integer kMaxScriptCallDepth = 1000;
// Nested evaluation stops while less than this many bytes of stack are left.
constexpr size_t kScriptStackReserve = 256 * 1024;

// Held for the duration of one nested step of compiling, or of evaluating a node
// deep in an expression tree. Raises EscRuntimeError when the thread's stack
// runs short.
class TscNestingGuard {
public:
    TscNestingGuard();
    TscNestingGuard(const TscNestingGuard&) = delete;
    TscNestingGuard& operator=(const TscNestingGuard&) = delete;
};

// The stack room of the thread that made it: Check raises EscRuntimeError
// while less than the reserve is left. Cheap enough for every step of a walk.
class TscStackLimit {
public:
    TscStackLimit();
    void Check() const {
        // Where the stack is, read from a local's address. Not from
        // __builtin_frame_address: the compiler then fixes the frame pointer of
        // the function early and writes unwind data that restores the XMM
        // registers it saved from the wrong place when an exception passes
        // through it, so that its callers go on with garbage in them.
        const char probe = 0;
        if (reinterpret_cast<std::uintptr_t>(&probe) < limit_) Exhausted();
    }

private:
    [[noreturn]] static void Exhausted();
    std::uintptr_t limit_;  // the lowest stack address allowed
};

// The limits of one run of a script, held by the scripts that run (their
// RunGuard) rather than per thread: calls are counted, and the stack room left
// is checked per call and per statement list (and by expression nodes deep in
// their tree, through TscNestingGuard), so a runaway script raises a script
// error instead of overflowing the host's stack. Made on the thread that runs
// the script.
class TscRunGuard {
public:
    TscRunGuard() = default;
    TscRunGuard(const TscRunGuard&) = delete;
    TscRunGuard& operator=(const TscRunGuard&) = delete;

    void CheckStack() const { stack_.Check(); }

    Integer CallDepth = 0;  // script procedure calls now running

private:
    TscStackLimit stack_;
};

// Held for the duration of one script procedure call: counts it and checks the
// stack room.
class TscCallGuard {
public:
    explicit TscCallGuard(TscRunGuard& run) : run_(run) {
        if (run.CallDepth >= kMaxScriptCallDepth) TooDeep();
        run.CheckStack();
        ++run.CallDepth;
    }
    ~TscCallGuard() { --run_.CallDepth; }
    TscCallGuard(const TscCallGuard&) = delete;
    TscCallGuard& operator=(const TscCallGuard&) = delete;

private:
    [[noreturn]] static void TooDeep();
    TscRunGuard& run_;
};
