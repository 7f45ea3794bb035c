// Talks to the radio peer (tools/peers/radio) over the test's COM port between
// transfers: sets its memory, model, pace and fault, and reads back what a
// write left in it.
#pragma once

#include "framework/rtl/win32.h"

#include <array>
#include <cstdint>
#include <string>

struct RadioPeerState {
    std::array<uint8_t, 368> memory{};
    int ends = 0;      // end bytes received
    int sessions = 0;  // handshakes answered
    int blocks = 0;    // block requests served
    int acks = 0;      // acknowledgements of blocks read
    std::string line;  // the line settings of the last byte the program sent: "2400-8N2"
    std::string tail;  // hex of the program's bytes since the radio last answered, "" for none
};

class RadioPeer {
public:
    // Sends the control words (see the peer's description) and waits for its
    // answer; fails the current test when none comes.
    static std::string Command(const std::string& words);
    static RadioPeerState Dump();
    static std::string Hex(const uint8_t* bytes, size_t count);
};
