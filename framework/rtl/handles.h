// Owning handles: a Win32 handle and the function that frees it, freed when the
// owner goes (exceptions included), moved but never copied.
//   TKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
// GDI objects and device contexts have theirs in framework/vcl/gdi_handles.h.
#pragma once

#include "framework/rtl/win32.h"

#include <type_traits>
#include <utility>

template <class H, auto Free>
class TOwnedHandle {
public:
    TOwnedHandle() = default;
    explicit TOwnedHandle(H handle) : handle_(handle) {}
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;
    TOwnedHandle(TOwnedHandle&& other) noexcept : handle_(other.Release()) {}
    TOwnedHandle& operator=(TOwnedHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    ~TOwnedHandle() { Reset(); }

    H Get() const { return handle_; }
    operator H() const { return handle_; }
    explicit operator bool() const { return Valid(handle_); }
    // Hands the handle to the caller, who frees it.
    H Release() { return std::exchange(handle_, H{}); }
    // Frees the handle held and takes another.
    void Reset(H handle = H{}) {
        H old = std::exchange(handle_, handle);
        if (Valid(old)) Free(old);
    }

private:
    static bool Valid(H handle) {
        if constexpr (std::is_same_v<H, HANDLE>) return handle && handle != INVALID_HANDLE_VALUE;
        else return handle != H{};
    }
    H handle_{};
};

// Events, threads, files, mutexes: what CloseHandle frees. INVALID_HANDLE_VALUE
// counts as none.
using TKernelHandle = TOwnedHandle<HANDLE, &CloseHandle>;
