// Triggers of a dispatcher and the handlers it notifies of them.
#pragma once

#include "framework/rtl/win32.h"

#include <string>
#include <vector>

#include "comm/ser_timing.h"

// Notification messages sent to window handlers.
constexpr UINT SER_TRIGGERAVAIL = 0x7E01;   // wParam: unread bytes
constexpr UINT SER_TRIGGERDATA = 0x7E02;    // wParam: trigger handle; lParam low: its length
constexpr UINT SER_TRIGGERTIMER = 0x7E03;   // wParam: trigger handle
constexpr UINT SER_TRIGGERSTATUS = 0x7E04;  // wParam: trigger handle; lParam low: value
constexpr UINT SER_CLOSEPENDING = 0x7E0A;   // finish a close requested inside a notification
// lParam of every notification carries the dispatcher handle in its high word.

// Status trigger kinds (the low three bits of a status trigger's handle).
enum : int {
    stNotActive = 0,
    stModem = 1,
    stLine = 2,
    stOutBuffFree = 3,
    stOutBuffUsed = 4,
    stOutSent = 5,
};

constexpr int kMaxDataTriggerLength = 255;

struct TSerTimerTrigger {
    int Handle = 0;
    TTickTimer Timer;
    bool Active = false;
};

struct TSerDataTrigger {
    int Handle = 0;
    std::string Data;
    std::vector<bool> Partial;  // Partial[i]: the first i+1 bytes matched, ending at the last byte
    bool Matched = false;
    bool IgnoreCase = false;

    void Reset() {
        Partial.assign(Data.size(), false);
        Matched = false;
    }
    // Feeds one byte; returns whether it completes the string.
    bool Feed(unsigned char value);
};

struct TSerStatusTrigger {
    int Handle = 0;
    int Kind = stNotActive;
    Word Value = 0;
    bool Active = false;
    bool Hit = false;
};

struct TSerTriggers {
    int LengthTrigger = 0;
    int NextHandle = 1;
    std::vector<TSerTimerTrigger> Timers;
    std::vector<TSerDataTrigger> Data;
    std::vector<TSerStatusTrigger> Status;
};

// What a component keeps of a dispatcher's triggers across a close and re-open.
struct TSerTriggerCopy {
    bool Saved = false;
    TSerTriggers Triggers;
};

// A plain callback handler: message, trigger handle, lParam.
using TSerTriggerProc = void (*)(UINT message, int triggerHandle, LPARAM lParam);

// A method handler: a function called with its object.
struct TSerTriggerMethod {
    void* Object = nullptr;
    void (*Method)(void* object, UINT message, int triggerHandle, LPARAM lParam) = nullptr;

    bool operator==(const TSerTriggerMethod&) const = default;
};

struct TSerWindowHandler {
    HWND Window = nullptr;
    bool Deleted = false;
};

struct TSerProcedureHandler {
    TSerTriggerProc Procedure = nullptr;
    bool Deleted = false;
};

struct TSerEventHandler {
    TSerTriggerMethod Method;
    bool Synchronised = false;
    bool Deleted = false;
};
