// In-memory histories of a dispatcher: the trace of every byte received and
// sent, and the dispatch log of every dispatcher event.
#pragma once

#include <vector>

#include "framework/rtl/system.h"

constexpr Cardinal kMaxTraceSize = 4000000;
constexpr Cardinal kMaxLogSize = 16000000;

// Trace entry kinds.
constexpr char kTraceReceive = 'R';
constexpr char kTraceTransmit = 'T';

// Dispatch-log kinds and sub-kinds (named by texts 15001 + kind and 15100 + sub-kind).
enum : int {
    lkDispatch = 1,
    lkTrigger = 2,
    lkHandlerAlloc = 7,
    lkHandlerDispose = 8,
    lkTriggerDataChange = 9,
};
enum : int {
    lsReadCom = 1,
    lsWriteCom = 2,
    lsAvail = 5,
    lsTimer = 6,
    lsData = 7,
    lsStatus = 8,
    lsAvailLength = 16,
    lsWindow = 17,
};

struct TSerTrace {
    std::vector<Byte> Entries;  // kind, byte; two bytes an entry
    Cardinal Position = 0;      // next entry
    bool Wrapped = false;
    bool On = false;

    bool Allocated() const { return !Entries.empty(); }
    Cardinal Size() const { return static_cast<Cardinal>(Entries.size() / 2); }
};

constexpr Cardinal kLogHeaderSize = 16;

struct TSerLog {
    std::vector<Byte> Ring;
    Cardinal ReadPos = 0;
    Cardinal WritePos = 0;
    Cardinal Free = 0;
    bool On = false;

    bool Allocated() const { return !Ring.empty(); }
};
