// Undo on exit: runs a function when the scope ends, also when an exception
// leaves it.
//
//     ++depth_;
//     TScopeExit restore([&] { --depth_; });
#pragma once

#include <utility>

template <class F>
class TScopeExit {
public:
    explicit TScopeExit(F f) : f_(std::move(f)) {}
    ~TScopeExit() { f_(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F f_;
};
