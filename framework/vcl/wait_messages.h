// The messages a wait of the thread handles while it keeps the windows alive
// (a worker thread's end): sent, posted, timer and paint messages. Input stays
// queued for the loop that takes it next, with its key pipeline, at the focus
// of that moment: a key typed with the key that closed a window so reaches the
// window in front, never the one going.
#pragma once

#include "framework/rtl/win32.h"

// The wake mask of such a wait's MsgWaitForMultipleObjects.
constexpr DWORD kWaitMessages = QS_SENDMESSAGE | QS_POSTMESSAGE | QS_TIMER | QS_HOTKEY | QS_PAINT;

// Handles one message such a wait takes; false when none waits, or when it is
// the quit message, which is posted again for the loop that owns it.
bool HandleWaitMessage();
