/*
 * Turns object methods into Win32 window procedures and creates hidden windows that use them.
 * MakeObjectInstance writes a small x64 code stub for a heap record holding the method; the stub
 * leads to InstanceProc, which packs the parameters into a TMessage and returns its Result. Stubs
 * are carved from executable blocks and recycled through a free list, both guarded by
 * instanceLock. A stub must outlive the window that uses it, so DeallocateHWnd destroys the window
 * first and frees the stub after.
 */
#include "framework/vcl/messages.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/rtl/exceptions.h"

TPoint TWMMouse::Pos() const { return TPoint(XPos, YPos); }

namespace {

// An object instance is a small piece of code that loads the address of its
// record into the first argument register (where the window handle was) and
// jumps to InstanceProc:
//     mov rcx, record ; mov rax, InstanceProc ; jmp rax
struct TInstanceRecord {
    TWndMethod Method;
};

// The code takes 22 bytes of the 32; one block yields 65536 / 32 = 2048 thunks.
constexpr size_t kThunkSize = 32;
constexpr size_t kBlockSize = 64 * 1024;

// TakeThunk and IsThunk do not lock; their callers must hold this mutex, which is not recursive.
std::mutex instanceLock;
std::vector<Byte*> freeThunks;
std::vector<std::pair<Byte*, Byte*>> blocks;  // [begin, end) of executable blocks

LRESULT InstanceProc(TInstanceRecord* record, UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    try {
        record->Method(message);
    } catch (...) {
        // An exception must not unwind into the system's calling code. Result keeps what the
        // method had set so far, 0 by default.
        HandleCallbackException();
    }
    return message.Result;
}

Byte* TakeThunk() {
    if (freeThunks.empty()) {
        void* block = VirtualAlloc(nullptr, kBlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
        if (!block) throw EOutOfResources(L"Out of system resources");
        auto* begin = static_cast<Byte*>(block);
        blocks.emplace_back(begin, begin + kBlockSize);
        // Pushed from the end of the block backwards, so that back() hands out the lowest address
        // first.
        for (size_t offset = kBlockSize; offset >= kThunkSize; offset -= kThunkSize)
            freeThunks.push_back(begin + offset - kThunkSize);
    }
    Byte* thunk = freeThunks.back();
    freeThunks.pop_back();
    return thunk;
}

bool IsThunk(const void* code) {
    auto* p = static_cast<const Byte*>(code);
    for (const auto& [begin, end] : blocks)
        if (p >= begin && p < end) return true;
    return false;
}

const wchar_t kUtilWindowClass[] = L"QvUtilWindow";

}  // namespace

WNDPROC MakeObjectInstance(const TWndMethod& Method) {
    // Owned until a thunk is at hand, since TakeThunk can throw.
    std::unique_ptr<TInstanceRecord> owned(new TInstanceRecord{Method});
    std::lock_guard guard(instanceLock);
    Byte* thunk = TakeThunk();
    // The thunk holds the record from here on; FreeObjectInstance frees it.
    TInstanceRecord* record = owned.release();
    const auto recordAddress = reinterpret_cast<UINT64>(record);
    const auto procAddress = reinterpret_cast<UINT64>(&InstanceProc);
    Byte code[kThunkSize] = {0x48, 0xB9};
    std::memcpy(code + 2, &recordAddress, 8);
    code[10] = 0x48;
    code[11] = 0xB8;
    std::memcpy(code + 12, &procAddress, 8);
    code[20] = 0xFF;
    code[21] = 0xE0;
    std::memcpy(thunk, code, kThunkSize);
    FlushInstructionCache(GetCurrentProcess(), thunk, kThunkSize);
    return reinterpret_cast<WNDPROC>(thunk);
}

bool RepostQuitMessage(const MSG& Msg) {
    if (Msg.message != WM_QUIT) return false;
    PostQuitMessage(static_cast<int>(Msg.wParam));
    return true;
}

void FreeObjectInstance(WNDPROC Instance) {
    if (!Instance) return;
    auto* thunk = reinterpret_cast<Byte*>(Instance);
    std::lock_guard guard(instanceLock);
    if (!IsThunk(thunk)) return;
    TInstanceRecord* record;
    // The record's address sits after the two opcode bytes, where MakeObjectInstance put it; keep
    // both offsets the same.
    std::memcpy(&record, thunk + 2, 8);
    delete record;
    // Filled with breakpoint instructions, so a late call stops at once instead of using the
    // deleted record, until the thunk is reused.
    std::memset(thunk, 0xCC, kThunkSize);
    freeThunks.push_back(thunk);
}

namespace {

HWND MakeUtilWindow(const TWndMethod& Method, HWND Parent) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    // The window class is registered on first use and shared by all these windows.
    if (!GetClassInfoExW(instance, kUtilWindowClass, &existing)) {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = instance;
        wc.lpszClassName = kUtilWindowClass;
        RegisterClassExW(&wc);
    }
    HWND wnd = CreateWindowExW(Parent ? 0 : WS_EX_TOOLWINDOW, kUtilWindowClass, L"", Parent ? 0 : WS_POPUP, 0, 0, 0, 0,
                               Parent, nullptr, instance, nullptr);
    if (!wnd) throw EOutOfResources(L"Cannot create a message window");
    // The procedure is replaced after creation, so Method does not see creation messages such as
    // WM_CREATE.
    if (Method.Assigned()) SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MakeObjectInstance(Method)));
    return wnd;
}

}  // namespace

HWND AllocateHWnd(const TWndMethod& Method) { return MakeUtilWindow(Method, nullptr); }

HWND AllocateMessageHWnd(const TWndMethod& Method) { return MakeUtilWindow(Method, HWND_MESSAGE); }

void DeallocateHWnd(HWND Wnd) {
    if (!Wnd) return;
    // Read before the window is destroyed, as the handle is invalid afterwards.
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Wnd, GWLP_WNDPROC));
    DestroyWindow(Wnd);
    bool ours;
    {
        // The lock ends with this block because FreeObjectInstance takes it again.
        std::lock_guard guard(instanceLock);
        ours = IsThunk(reinterpret_cast<void*>(proc));
    }
    if (ours) FreeObjectInstance(proc);
}
