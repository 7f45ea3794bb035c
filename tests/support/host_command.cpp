#include "tests/support/host_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "framework/rtl/handles.h"
#include "tests/support/test_support.h"

namespace qvtest {

std::string HostPath(const std::wstring& path) {
    using TUnixName = char*(CDECL*)(const wchar_t*);
    static const auto unixName = reinterpret_cast<TUnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!unixName) return {};
    char* name = unixName(path.c_str());
    std::string result = name ? name : "";
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

int HostCommand(const std::string& command, std::string* output, bool pump) {
    static int count = 0;
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring base = folder + std::wstring(L"qv-host-") + std::to_wstring(++count);
    const std::string hostBase = HostPath(base);
    {
        // Line feeds only: the host's shell reads a carriage return as part of a word.
        std::ofstream script((base + L".sh").c_str(), std::ios::binary);
        script << "export PATH=/usr/bin:/bin\n"
               << "{ " << command << "\n} >'" << hostBase << ".out'\n"
               << "echo $? >>'" << hostBase << ".status'\n";
    }
    const std::wstring status = base + L".status";
    std::ofstream(status.c_str()).close();
    const std::string hostScript = hostBase + ".sh";
    std::wstring line = L"sh \"" + std::wstring(hostScript.begin(), hostScript.end()) + L"\"";
    STARTUPINFOW start{};
    start.cb = sizeof(start);
    // Wine starts a program of the host without a handle to wait on, and leaves
    // in the process information whatever its stack held: a value there may be
    // one of this process's own handles (its standard output's, say), so none
    // of it is closed. The command leaves its status in a file instead.
    PROCESS_INFORMATION ignored{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &start, &ignored))
        return -1;
    int result = -1;
    const auto ended = [&] { return bool(std::ifstream(status.c_str()) >> result); };
    const auto timedOut = [&] {
        ADD_FAILURE() << "the host command did not end within " << kHostCommandMs << " ms: " << command;
        return -1;
    };
    if (pump) {
        if (!PumpUntil(ended, kHostCommandMs)) return timedOut();
    } else {
        const ULONGLONG deadline = GetTickCount64() + kHostCommandMs;
        while (!ended()) {
            if (GetTickCount64() >= deadline) return timedOut();
            Sleep(10);
        }
    }
    if (output) {
        std::ifstream written((base + L".out").c_str(), std::ios::binary);
        output->assign(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
    }
    DeleteFileW(status.c_str());
    DeleteFileW((base + L".sh").c_str());
    DeleteFileW((base + L".out").c_str());
    return result;
}

namespace {

// A host name in single quotes for the shell.
std::string Quoted(const std::wstring& path) { return "'" + HostPath(path) + "'"; }

}  // namespace

bool MakeHostLink(const std::wstring& link, const std::wstring& target) {
    if (HostPath(link).empty()) return false;
    return HostCommand("ln -s " + Quoted(target) + " " + Quoted(link)) == 0;
}

bool IsHostLink(const std::wstring& path) {
    return !HostPath(path).empty() && HostCommand("test -L " + Quoted(path)) == 0;
}

THostClosedFolder::THostClosedFolder(const std::wstring& folder) : hostFolder_(HostPath(folder)) {
    if (hostFolder_.empty()) return;
    HostCommand("chmod a-w '" + hostFolder_ + "' && { test \"$(id -u)\" != 0 || chattr +i '" + hostFolder_ + "'; }");
    // Closed only when a new file cannot be made there.
    const std::wstring probe = folder + L"\\closed-probe";
    closed_ = !TKernelHandle(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    if (!closed_) DeleteFileW(probe.c_str());
}

THostClosedFolder::~THostClosedFolder() {
    if (!hostFolder_.empty())
        HostCommand("chattr -i '" + hostFolder_ + "' 2>/dev/null; chmod u+w '" + hostFolder_ + "'");
}

}  // namespace qvtest
