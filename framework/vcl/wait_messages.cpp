/*
 * Takes at most one message other than input from the queue per call and dispatches it, unless
 * RepostQuitMessage claims it.
 */
#include "framework/vcl/wait_messages.h"

#include "framework/vcl/messages.h"

bool HandleWaitMessage() {
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE | PM_QS_PAINT))
        return false;
    if (RepostQuitMessage(message)) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    return true;
}
