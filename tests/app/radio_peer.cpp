/*
 * Each command opens the port anew, writes one framed line and collects bytes until a complete
 * answer line or the deadline. Dump sends its request through Command and parses the text
 * returned. No state is kept between calls, and failures are reported to the running test with an
 * empty or partly default result.
 */
#include "tests/app/radio_peer.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "framework/rtl/handles.h"
#include "tests/support/test_support.h"

namespace {

// Bounds one blocking read, so a silent line still lets the loop recheck its deadline.
constexpr DWORD kReadSliceMs = 100;

}  // namespace

std::string RadioPeer::Command(const std::string& words) {
    // The device prefix is required for port numbers above 9.
    const std::wstring name = L"\\\\.\\COM" + std::to_wstring(qvtest::TestComPort());
    HANDLE raw = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot open the peer's port, error " << GetLastError();
        return {};
    }
    // Owns the handle from here, so every return below closes the port.
    const TKernelHandle port(raw);
    // A read returns as soon as a byte is there, or after a slice.
    COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, kReadSliceMs, 0, 0};
    SetCommTimeouts(raw, &timeouts);
    const std::string frame = "\x1bQVPEER:" + words + "\n";
    DWORD written = 0;
    if (!WriteFile(raw, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr) || written != frame.size()) {
        ADD_FAILURE() << "cannot write to the peer";
        return {};
    }
    // Whatever a stopped transfer left on the line comes before the answer.
    std::string received;
    const ULONGLONG deadline = GetTickCount64() + qvtest::kDefaultWaitMs;
    while (GetTickCount64() < deadline) {
        char buffer[1024];
        DWORD count = 0;
        if (!ReadFile(raw, buffer, sizeof(buffer), &count, nullptr)) break;
        received.append(buffer, count);
        // Searches everything received so far, since one read may end inside the marker. With
        // "xx\nOK 12ab\n", start is 2 and end is 10, giving "12ab".
        const size_t start = received.find("\nOK ");
        if (start == std::string::npos) continue;
        const size_t end = received.find('\n', start + 1);
        if (end != std::string::npos) return received.substr(start + 4, end - start - 4);
    }
    ADD_FAILURE() << "the peer did not answer \"" << words << "\"";
    return {};
}

RadioPeerState RadioPeer::Dump() {
    RadioPeerState state;
    const std::string reply = Command("dump");
    // Two hex digits per byte: 368 bytes take 736 characters, and the counters follow them.
    const size_t hexSize = state.memory.size() * 2;
    if (reply.size() < hexSize) {
        ADD_FAILURE() << "short dump: " << reply;
        return state;
    }
    for (size_t i = 0; i < state.memory.size(); ++i)
        state.memory[i] = static_cast<uint8_t>(std::stoi(reply.substr(2 * i, 2), nullptr, 16));
    char line[64] = "";
    char tail[1024] = "";
    // The widths leave room for the terminating null; fields not matched keep their defaults.
    std::sscanf(reply.c_str() + hexSize, " ends=%d sessions=%d blocks=%d acks=%d line=%63s tail=%1023s", &state.ends,
                &state.sessions, &state.blocks, &state.acks, line, tail);
    state.line = line;
    // A lone "-" stands for no bytes, as %s cannot match an empty word.
    state.tail = std::string(tail) == "-" ? std::string() : std::string(tail);
    return state;
}

std::string RadioPeer::Hex(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // High half first, so 0x1B becomes "1b".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}
