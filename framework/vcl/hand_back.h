// The hand-back of the activation when the active window of the thread goes
// (hand_back.cpp): what may be asked of it from outside.
#pragma once

namespace form_detail {
// While one lives, the focus relay an active window leaves for a window
// manager as it hides stays past its time, so that whoever drives the window
// manager's offer to it finds it however late it acts; a time that ran out
// meanwhile withdraws the relay as the last hold ends.
struct TFocusRelayHold {
    TFocusRelayHold();
    ~TFocusRelayHold();
    TFocusRelayHold(const TFocusRelayHold&) = delete;
    TFocusRelayHold& operator=(const TFocusRelayHold&) = delete;
};
}  // namespace form_detail
