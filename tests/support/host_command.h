// Commands of the machine that runs Wine, started from a test: the host's X
// tools, pdftotext, chmod.
#pragma once

#include "framework/rtl/win32.h"

#include <string>

namespace qvtest {

// A host command lasts as long as starting a few small X clients: well under a
// second alone, but seconds on two cores that other runs share. The wait ends
// as the command does; past this bound the test fails naming the command.
constexpr DWORD kHostCommandMs = 30000;

// The host's name of a file of the program (Wine's own function); empty when
// not under Wine.
std::string HostPath(const std::wstring& path);

// Runs a shell command of the host and returns its exit status, or -1 when it
// could not start or did not end within kHostCommandMs (the test then fails
// naming it); `output`, when given, receives what it wrote. The thread's
// messages are handled meanwhile, unless `pump` is false: keys typed then are
// left to the loop that runs when the command ends (a dialog's own loop hands
// them to its dialog manager; one handled here would skip it).
int HostCommand(const std::string& command, std::string* output = nullptr, bool pump = true);

// Makes `link` (a name of the program's) a symbolic link of the host to
// `target`, which need not exist: under Wine the link looks like the file it
// names. False when not under Wine or the host refused.
bool MakeHostLink(const std::wstring& link, const std::wstring& target);
// Whether `path` is a symbolic link of the host.
bool IsHostLink(const std::wstring& path);

// Closes a folder to new files while it lives (the files in it stay writable):
// the host's write permission taken away, or, for root, whom no permission
// stops, the folder made immutable. Closed() is false where that cannot be done
// (not under Wine, a file system without the flag): a test then skips.
class THostClosedFolder {
public:
    explicit THostClosedFolder(const std::wstring& folder);
    ~THostClosedFolder();
    THostClosedFolder(const THostClosedFolder&) = delete;
    THostClosedFolder& operator=(const THostClosedFolder&) = delete;
    bool Closed() const { return closed_; }

private:
    std::string hostFolder_;
    bool closed_ = false;
};

}  // namespace qvtest
