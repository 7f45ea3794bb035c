// Owning handles: a Win32 handle and the function that frees it, freed when the
// owner goes (exceptions included), moved but never copied.
//   TKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
// GDI objects and device contexts have theirs in framework/vcl/gdi_handles.h.
// Needs no <windows.h>, so that headers kept free of it can hold a TKernelHandle.
#pragma once

#include <cstdint>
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
    // Frees the handle now and tells whether that succeeded; none held counts as done.
    bool Close() {
        H old = Release();
        return !Valid(old) || Free(old);
    }

private:
    static bool Valid(H handle) {
        // void* is HANDLE, whose INVALID_HANDLE_VALUE is all ones.
        if constexpr (std::is_same_v<H, void*>)
            return handle && handle != reinterpret_cast<void*>(~std::uintptr_t{0});
        else
            return handle != H{};
    }
    H handle_{};
};

// CloseHandle, FindClose, LocalFree and GlobalFree, reached without <windows.h>;
// true on success.
bool CloseKernelHandle(void* handle);
bool CloseFindHandle(void* search);
bool FreeLocalMemory(void* memory);
bool FreeGlobalMemory(void* memory);

// Events, threads, files, mutexes: what CloseHandle frees. INVALID_HANDLE_VALUE
// counts as none.
using TKernelHandle = TOwnedHandle<void*, &CloseKernelHandle>;
// A search FindFirstFileW started.
using TFindHandle = TOwnedHandle<void*, &CloseFindHandle>;
// Memory the system allocated for the caller (FormatMessage's buffer, a print
// dialog's device data).
using TLocalMemory = TOwnedHandle<void*, &FreeLocalMemory>;
using TGlobalMemory = TOwnedHandle<void*, &FreeGlobalMemory>;
