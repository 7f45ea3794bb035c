// Linked into every test program and benchmark: a fault (an exception nobody
// handles) ends the program at once, its code, address and stack written to
// standard error and the code its exit status, instead of Wine's debugger
// starting and the run waiting for CTest's time limit.
//
// The filter runs in a damaged process: it takes no lock, allocates nothing and
// writes with WriteFile alone. Frames are printed as module+offset and as the
// address the module was linked for, which `addr2line -fCe <module>` reads.
#include "framework/rtl/win32.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxFrames = 64;

// A line of output built in place.
class TFaultLine {
public:
    TFaultLine& Text(const char* AText) {
        while (*AText && length_ < sizeof text_) text_[length_++] = *AText++;
        return *this;
    }
    TFaultLine& Hex(std::uint64_t AValue, int ADigits = 1) {
        char digits[16];
        int count = 0;
        do {
            digits[count++] = "0123456789abcdef"[AValue & 15];
            AValue >>= 4;
        } while (AValue != 0 || count < ADigits);
        Text("0x");
        while (count > 0 && length_ < sizeof text_) text_[length_++] = digits[--count];
        return *this;
    }
    TFaultLine& Number(unsigned AValue) {
        char digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + AValue % 10);
            AValue /= 10;
        } while (AValue != 0);
        while (count > 0 && length_ < sizeof text_) text_[length_++] = digits[--count];
        return *this;
    }
    // The name of the module holding AAddress and the offset into it, as
    // "name+0x1234 (0x140001234)" with the address it was linked for; else the
    // address alone.
    TFaultLine& Place(std::uint64_t AAddress) {
        HMODULE module = nullptr;
        if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(AAddress), &module) ||
            !module)
            return Hex(AAddress, 16).Text(" (in no module)");
        wchar_t path[MAX_PATH];
        const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
        DWORD start = length;
        while (start > 0 && path[start - 1] != L'\\' && path[start - 1] != L'/') --start;
        for (DWORD i = start; i < length && length_ < sizeof text_; ++i)
            text_[length_++] = path[i] < 128 ? static_cast<char>(path[i]) : '?';
        const auto base = reinterpret_cast<std::uint64_t>(module);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
        const auto* nt =
            reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const BYTE*>(module) + dos->e_lfanew);
        return Text("+")
            .Hex(AAddress - base)
            .Text(" (")
            .Hex(nt->OptionalHeader.ImageBase + (AAddress - base))
            .Text(")");
    }
    void Write() {
        Text("\n");
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), text_, static_cast<DWORD>(length_), &written, nullptr);
        length_ = 0;
    }

private:
    char text_[512];
    size_t length_ = 0;
};

const char* FaultName(DWORD ACode) {
    switch (ACode) {
    case EXCEPTION_ACCESS_VIOLATION: return "access violation";
    case EXCEPTION_STACK_OVERFLOW: return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION: return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "integer division by zero";
    case EXCEPTION_INT_OVERFLOW: return "integer overflow";
    case EXCEPTION_IN_PAGE_ERROR: return "in-page error";
    case EXCEPTION_BREAKPOINT: return "breakpoint";
    case EXCEPTION_DATATYPE_MISALIGNMENT: return "misaligned data";
    case 0xC0000374: return "heap corruption";
    case 0xC0000409: return "stack buffer overrun";
    default: return "exception";
    }
}

// Walks the frames from the fault's context: by the unwind data of each
// function, or, where there is none (a leaf function, or execution that left
// the code through a bad pointer), by the return address on top of the stack.
void WriteStack(CONTEXT AContext) {
    const auto* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    const auto low = reinterpret_cast<DWORD64>(tib->StackLimit);
    const auto high = reinterpret_cast<DWORD64>(tib->StackBase);
    TFaultLine line;
    line.Text("fault: stack:").Write();
    for (int frame = 0; frame < kMaxFrames && AContext.Rip != 0; ++frame) {
        line.Text("fault:   #").Number(static_cast<unsigned>(frame)).Text(" ").Place(AContext.Rip).Write();
        const DWORD64 rsp = AContext.Rsp;
        DWORD64 imageBase = 0;
        if (RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(AContext.Rip, &imageBase, nullptr)) {
            void* handlerData = nullptr;
            DWORD64 establisherFrame = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, AContext.Rip, function, &AContext, &handlerData,
                             &establisherFrame, nullptr);
        } else {
            if (rsp < low || rsp + sizeof(DWORD64) > high) break;
            AContext.Rip = *reinterpret_cast<const DWORD64*>(rsp);
            AContext.Rsp = rsp + sizeof(DWORD64);
        }
        // A frame that does not move up the stack ends the walk.
        if (AContext.Rsp <= rsp || AContext.Rsp > high) break;
    }
}

// The thread reporting a fault; another that faults meanwhile waits for the end.
volatile LONG reportingThread = 0;

LONG WINAPI ReportFault(EXCEPTION_POINTERS* APointers) {
    const EXCEPTION_RECORD& record = *APointers->ExceptionRecord;
    // Unix sees only the status's low byte, which must not read as success.
    const UINT status = (record.ExceptionCode & 0xFF) != 0 ? record.ExceptionCode : record.ExceptionCode | 1;
    const auto self = static_cast<LONG>(GetCurrentThreadId());
    const LONG previous = InterlockedCompareExchange(&reportingThread, self, 0);
    if (previous == self) TerminateProcess(GetCurrentProcess(), status);  // the report itself faulted
    if (previous != 0) Sleep(INFINITE);

    TFaultLine line;
    line.Text("fault: ")
        .Text(FaultName(record.ExceptionCode))
        .Text(" ")
        .Hex(record.ExceptionCode, 8)
        .Text(" at ")
        .Place(reinterpret_cast<std::uint64_t>(record.ExceptionAddress))
        .Text(", thread ")
        .Number(static_cast<unsigned>(self))
        .Write();
    if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
        const ULONG_PTR access = record.ExceptionInformation[0];
        line.Text("fault: ")
            .Text(access == 0   ? "reading"
                  : access == 1 ? "writing"
                                : "executing")
            .Text(" address ")
            .Hex(record.ExceptionInformation[1], 16)
            .Write();
    }
    WriteStack(*APointers->ContextRecord);
    TerminateProcess(GetCurrentProcess(), status);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Before other static initialisers, so that a fault in one is reported too.
__attribute__((constructor(101))) void InstallFaultReport() {
    // No error box and no debugger for what reaches the system after all.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(ReportFault);
}

}  // namespace
