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

}  // namespace qvtest
