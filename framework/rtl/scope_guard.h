// Undo on exit: TScopeExit runs its action when the scope ends, however it ends.
//   list->BeginUpdate();
//   TScopeExit endUpdate([&] { list->EndUpdate(); });
// On a normal exit an error the action raises propagates as if the action were
// written out at the end of the scope; while an error is already unwinding the
// scope, an error of the action is dropped so that the first one reaches the caller.
#pragma once

#include <exception>
#include <utility>

template <class Action>
class [[nodiscard]] TScopeExit {
public:
    explicit TScopeExit(Action action) : action_(std::move(action)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() noexcept(false) {
        if (!armed_) return;
        if (std::uncaught_exceptions() == exceptions_) {
            action_();
            return;
        }
        try {
            action_();
        } catch (...) {
        }
    }
    // The action will not run (the work it undoes was kept).
    void Dismiss() { armed_ = false; }

private:
    Action action_;
    int exceptions_ = std::uncaught_exceptions();
    bool armed_ = true;
};

// Raises a flag for the scope and puts back what it was.
class [[nodiscard]] TFlagScope {
public:
    explicit TFlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~TFlagScope() { flag_ = was_; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& flag_;
    bool was_;
};
