// TSerBaseDispatcher: triggers, handler lists and the notification of handlers.
#include <algorithm>
#include <cctype>

#include "comm/ser_dispatcher.h"

// Takes one received byte and returns true when it completes Data. All possible starting points
// are tracked at once, so a repeated prefix is not lost: for "aab", the input "aaab" matches on
// its last byte. Partial must have at least as many elements as Data, and CheckDataTriggers stops
// feeding a trigger while Matched is set.
bool TSerDataTrigger::Feed(unsigned char value) {
    const auto same = [this](unsigned char a, unsigned char b) {
        return IgnoreCase ? std::toupper(a) == std::toupper(b) : a == b;
    };
    const size_t length = Data.size();
    // Also protects the index arithmetic below, as length - 1 would wrap around for an empty
    // string.
    if (length == 0) return false;
    // Partial[i] for the new byte: the first i bytes matched before it and it is byte i.
    for (size_t i = length - 1; i > 0; --i)
        Partial[i] = Partial[i - 1] && same(value, static_cast<unsigned char>(Data[i]));
    Partial[0] = same(value, static_cast<unsigned char>(Data[0]));
    if (Partial[length - 1]) {
        Matched = true;
        return true;
    }
    return false;
}

void TSerBaseDispatcher::ResetTriggers() {
    triggers_ = TSerTriggers();
    // Bytes that came in before the reset are not searched for triggers added afterwards.
    lastCheckedPos_ = inHead_;
    // No ring position is -1, so the next length check cannot mistake the current head for one
    // already announced.
    lastNotifiedHead_ = -1;
    outputQueued_ = false;
    RefreshEventWatch();
}

void TSerBaseDispatcher::RefreshEventWatch() {
    const bool wanted = std::any_of(triggers_.Status.begin(), triggers_.Status.end(),
                                    [](const TSerStatusTrigger& t) { return t.Kind == stModem || t.Kind == stLine; });
    // The exchange returns the previous setting, so the event is signalled only when the watch
    // goes from off to on.
    if (watchDeviceEvents_.exchange(wanted) != wanted && wanted && watchEvent_) SetEvent(watchEvent_);
}

void TSerBaseDispatcher::AddWindowHandler(HWND window) {
    TCriticalSectionLock lock(generalLock_);
    windowHandlers_.push_back({window, false});
    serviceNeeded_ = true;
    // AddLogEntry takes generalLock_ again on the same thread, so this lock has to stay
    // re-entrant.
    if (log_.On)
        AddLogEntry(lkHandlerAlloc, lsWindow, 0, nullptr, static_cast<Cardinal>(reinterpret_cast<UINT_PTR>(window)));
}

void TSerBaseDispatcher::RemoveWindowHandler(HWND window) {
    {
        TCriticalSectionLock lock(generalLock_);
        const auto found = std::find_if(windowHandlers_.begin(), windowHandlers_.end(),
                                        [window](const auto& h) { return h.Window == window && !h.Deleted; });
        if (found != windowHandlers_.end()) {
            // While a notification is running the entry is only marked, and NotifyHandlers erases
            // it at the end of its round. Outside a notification it can go at once. The other two
            // Remove methods follow the same rule.
            if (notifying_) {
                found->Deleted = true;
                purgePending_ = true;
            } else {
                windowHandlers_.erase(found);
            }
        }
        if (log_.On)
            AddLogEntry(lkHandlerDispose, lsWindow, 0, nullptr,
                        static_cast<Cardinal>(reinterpret_cast<UINT_PTR>(window)));
    }
    // Called after the lock block, and also when no handler was found; it simply recomputes the
    // flags from the lists.
    RefreshServiceFlags(0);
}

void TSerBaseDispatcher::AddProcedureHandler(TSerTriggerProc procedure) {
    TCriticalSectionLock lock(generalLock_);
    procedureHandlers_.push_back({procedure, false});
    serviceNeeded_ = true;
}

void TSerBaseDispatcher::RemoveProcedureHandler(TSerTriggerProc procedure) {
    {
        TCriticalSectionLock lock(generalLock_);
        const auto found = std::find_if(procedureHandlers_.begin(), procedureHandlers_.end(),
                                        [procedure](const auto& h) { return h.Procedure == procedure && !h.Deleted; });
        if (found != procedureHandlers_.end()) {
            if (notifying_) {
                found->Deleted = true;
                purgePending_ = true;
            } else {
                procedureHandlers_.erase(found);
            }
        }
    }
    RefreshServiceFlags(0);
}

void TSerBaseDispatcher::AddEventHandler(const TSerTriggerMethod& method, bool synchronised) {
    TCriticalSectionLock lock(generalLock_);
    eventHandlers_.push_back({method, synchronised, false});
    serviceNeeded_ = true;
}

void TSerBaseDispatcher::RemoveEventHandler(const TSerTriggerMethod& method) {
    {
        TCriticalSectionLock lock(generalLock_);
        const auto found = std::find_if(eventHandlers_.begin(), eventHandlers_.end(),
                                        [&method](const auto& h) { return h.Method == method && !h.Deleted; });
        if (found != eventHandlers_.end()) {
            if (notifying_) {
                found->Deleted = true;
                purgePending_ = true;
            } else {
                eventHandlers_.erase(found);
            }
        }
    }
    RefreshServiceFlags(0);
}

// Decides whether NotifyHandlers has anyone to serve. Mode 1 records that the port handler was
// installed, mode 2 that it was removed, and any other value recomputes the need with that flag
// unchanged.
void TSerBaseDispatcher::RefreshServiceFlags(int mode) {
    TCriticalSectionLock lock(generalLock_);
    // Entries marked Deleted are left out, so a removal made during a notification counts at once,
    // before the entry is purged.
    const auto live = [](const auto& list) {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [](const auto& h) { return !h.Deleted; }));
    };
    // A single window handler is not enough by itself; it counts only with a second one or with
    // the port handler installed. NotifyHandlers uses the same threshold when it collects windows,
    // so the two must agree.
    const bool others = live(windowHandlers_) > 1 || live(procedureHandlers_) > 0 || live(eventHandlers_) > 0;
    switch (mode) {
    case 1:
        portHandlerInstalled_ = true;
        serviceNeeded_ = true;
        break;
    case 2:
        portHandlerInstalled_ = false;
        serviceNeeded_ = others;
        break;
    default: serviceNeeded_ = others || portHandlerInstalled_; break;
    }
}

void TSerBaseDispatcher::SetLengthTrigger(int length) {
    TCriticalSectionLock lock(generalLock_);
    // Zero switches the length trigger off, and negative lengths are stored as zero.
    triggers_.LengthTrigger = std::max(length, 0);
    if (log_.On) AddLogEntry(lkTriggerDataChange, lsAvailLength, 0, nullptr, static_cast<Cardinal>(length));
}

int TSerBaseDispatcher::LengthTrigger() {
    TCriticalSectionLock lock(generalLock_);
    return triggers_.LengthTrigger;
}

namespace {

// The largest number shifted left by three is 0x7FF8, and at most 0x7FFF with the low bits set, so
// a handle stays positive even as a signed 16-bit value.
constexpr int kMaxTriggerHandle = 0x0FFF;  // handles travel in 16-bit words

}  // namespace

int TSerBaseDispatcher::AddTimerTrigger() {
    TCriticalSectionLock lock(generalLock_);
    if (triggers_.NextHandle > kMaxTriggerHandle) return ecNoMoreTriggers;
    TSerTimerTrigger trigger;
    // The low three bits are left clear for timer and data triggers; status triggers keep their
    // kind there. All three sorts draw on one counter, so their handles do not collide.
    trigger.Handle = triggers_.NextHandle++ << 3;
    triggers_.Timers.push_back(trigger);
    return trigger.Handle;
}

int TSerBaseDispatcher::AddDataTrigger(const std::string& data, bool ignoreCase) {
    if (data.empty()) return ecBadArgument;
    if (data.size() > kMaxDataTriggerLength) return ecTriggerTooLong;
    TCriticalSectionLock lock(generalLock_);
    if (triggers_.NextHandle > kMaxTriggerHandle) return ecNoMoreTriggers;
    TSerDataTrigger trigger;
    trigger.Handle = triggers_.NextHandle++ << 3;
    trigger.Data = data;
    trigger.IgnoreCase = ignoreCase;
    // Feed indexes Partial by the length of Data, so the match state is reset only after the
    // string is in place.
    trigger.Reset();
    triggers_.Data.push_back(trigger);
    return trigger.Handle;
}

int TSerBaseDispatcher::AddStatusTrigger(int kind) {
    if (kind < stModem || kind > stOutSent) return ecBadArgument;
    TCriticalSectionLock lock(generalLock_);
    if (triggers_.NextHandle > kMaxTriggerHandle) return ecNoMoreTriggers;
    TSerStatusTrigger trigger;
    // NotifyHandlers gets the kind back with handle & 7 when it logs a status trigger, so kinds
    // must fit in three bits.
    trigger.Handle = (triggers_.NextHandle++ << 3) | kind;
    trigger.Kind = kind;
    triggers_.Status.push_back(trigger);
    RefreshEventWatch();
    return trigger.Handle;
}

int TSerBaseDispatcher::SetTimerTrigger(int handle, Cardinal ticks, bool activate) {
    TCriticalSectionLock lock(generalLock_);
    for (TSerTimerTrigger& trigger : triggers_.Timers)
        if (trigger.Handle == handle) {
            // The timer is started before the trigger becomes active. Deactivating ignores ticks
            // and leaves the timer as it was.
            if (activate) StartTicks(trigger.Timer, ticks);
            trigger.Active = activate;
            return 0;
        }
    return ecBadTriggerHandle;
}

int TSerBaseDispatcher::SetStatusTrigger(int handle, Word value, bool activate) {
    TCriticalSectionLock lock(generalLock_);
    for (TSerStatusTrigger& trigger : triggers_.Status)
        if (trigger.Handle == handle) {
            trigger.Value = value;
            trigger.Active = activate;
            // Clearing Hit along with setting Active rearms a trigger that has already fired;
            // CheckStatusTriggers skips it if either flag stands in the way.
            trigger.Hit = false;
            // Only output queued after arming can satisfy this trigger. Without the reset, bytes
            // queued earlier could make it fire at once on an empty buffer.
            if (activate && trigger.Kind == stOutSent) outputQueued_ = false;
            return 0;
        }
    return ecBadTriggerHandle;
}

// The handle does not tell which list it belongs to, so the lists are tried in turn. Its number is
// not given back: NextHandle stays where it is. Only losing a status trigger can change whether
// device events are watched.
int TSerBaseDispatcher::RemoveTrigger(int handle) {
    TCriticalSectionLock lock(generalLock_);
    const auto drop = [handle](auto& list) {
        const auto found =
            std::find_if(list.begin(), list.end(), [handle](const auto& t) { return t.Handle == handle; });
        if (found == list.end()) return false;
        list.erase(found);
        return true;
    };
    if (drop(triggers_.Timers) || drop(triggers_.Data)) return 0;
    if (!drop(triggers_.Status)) return ecBadTriggerHandle;
    RefreshEventWatch();
    return 0;
}

void TSerBaseDispatcher::SaveTriggers(TSerTriggerCopy& copy) {
    TCriticalSectionLock lock(generalLock_);
    copy.Triggers = triggers_;
    copy.Saved = true;
}

void TSerBaseDispatcher::RestoreTriggers(const TSerTriggerCopy& copy) {
    if (!copy.Saved) return;
    TCriticalSectionLock lock(generalLock_);
    // Replaces the whole set, including the length trigger and NextHandle, so numbering continues
    // from the value it had at the save.
    triggers_ = copy.Triggers;
    // Partly matched strings from the time of the save are dropped, as the bytes that follow now
    // need not continue them.
    for (TSerDataTrigger& trigger : triggers_.Data) trigger.Reset();
    RefreshEventWatch();
}

void TSerBaseDispatcher::FreeTriggerCopy(TSerTriggerCopy& copy) { copy = TSerTriggerCopy(); }

bool TSerBaseDispatcher::Notifying() {
    TCriticalSectionLock lock(generalLock_);
    return notifying_;
}

// Runs one notification round: event handlers, then procedures, then windows. Returns false when a
// close was requested during the round, or when an availability message was not answered by
// reading exactly the announced count. With no service needed it returns true without doing
// anything.
bool TSerBaseDispatcher::NotifyHandlers(UINT message, int triggerHandle, int data) {
    std::vector<TSerEventHandler> events;
    std::vector<TSerProcedureHandler> procedures;
    std::vector<HWND> windows;
    {
        TCriticalSectionLock lock(generalLock_);
        if (!serviceNeeded_) return true;
        notifying_ = true;
        const int live = static_cast<int>(
            std::count_if(windowHandlers_.begin(), windowHandlers_.end(), [](const auto& h) { return !h.Deleted; }));
        // The lists are copied under the lock and the handlers called after it is released, so a
        // handler can add or remove handlers, or wait for another thread that needs the lock.
        events = eventHandlers_;
        procedures = procedureHandlers_;
        if (live > 1 || portHandlerInstalled_)
            for (const TSerWindowHandler& handler : windowHandlers_)
                if (!handler.Deleted) windows.push_back(handler.Window);
        if (log_.On) {
            const int sub = message == SER_TRIGGERAVAIL   ? lsAvail
                            : message == SER_TRIGGERDATA  ? lsData
                            : message == SER_TRIGGERTIMER ? lsTimer
                                                          : lsStatus;
            // Only status entries carry this byte as payload, and WriteLogFile turns it into
            // words. For the other sub-kinds the length is 0 and the byte is not stored.
            const Byte kind = static_cast<Byte>(triggerHandle & 7);
            AddLogEntry(lkTrigger, sub, sub == lsStatus ? 1 : 0, &kind,
                        static_cast<Cardinal>(message == SER_TRIGGERAVAIL ? data : triggerHandle));
        }
    }
    const bool reads = message == SER_TRIGGERAVAIL || message == SER_TRIGGERDATA;
    {
        TCriticalSectionLock input(inputLock_);
        // This is done after generalLock_ has been released, because the input lock must come
        // first whenever both are held.
        largestReadCount_ = 0;
        notifyReadCount_ = 0;
        readInNotification_ = reads;
    }
    // The port handle goes in the high word and the low 16 bits of data in the low word, so handle
    // 2 with data 10 gives 0x2000A.
    const LPARAM lParam = static_cast<LPARAM>(handle_) * 65536 + static_cast<Word>(data);
    bool result = true;
    // Runs after each handler. It folds that handler's read count into the largest so far and
    // clears it for the next one; on a close request it ends the round.
    const auto afterHandler = [this, &result]() {
        TCriticalSectionLock input(inputLock_);
        if (closeRequested_) {
            result = false;
            return false;
        }
        largestReadCount_ = std::max(largestReadCount_, notifyReadCount_);
        notifyReadCount_ = 0;
        return true;
    };
    bool go = true;
    for (const TSerEventHandler& handler : events) {
        if (!go || handler.Deleted) continue;
        // Synchronised handlers run on the user-interface thread through the
        // dispatch thread; without one they run here.
        RunEventHandler(handler, message, triggerHandle, lParam);
        go = afterHandler();
    }
    for (const TSerProcedureHandler& handler : procedures) {
        if (!go || handler.Deleted) continue;
        handler.Procedure(message, triggerHandle, lParam);
        go = afterHandler();
    }
    for (HWND window : windows) {
        if (!go) break;
        DWORD_PTR answer = 0;
        // The time limit of 3000 ms keeps an unresponsive window from holding up the dispatcher
        // forever.
        SendMessageTimeoutW(window, message, static_cast<WPARAM>(triggerHandle), lParam, SMTO_BLOCK, 3000, &answer);
        go = afterHandler();
    }
    if (reads) {
        TCriticalSectionLock input(inputLock_);
        readInNotification_ = false;
        // The tail moves once per round, by the largest single handler's count and not by the sum:
        // handlers that read 10 and 25 bytes remove 25. The buffer is tested again because the
        // handlers have run in between.
        if (!inBuffer_.empty() && largestReadCount_ > 0) {
            inTail_ = (inTail_ + largestReadCount_) % kInputRingSize;
            inFull_ = false;
        }
        if (message == SER_TRIGGERAVAIL && largestReadCount_ != data) result = false;
        notifyReadCount_ = largestReadCount_ = 0;
    }
    TCriticalSectionLock lock(generalLock_);
    notifying_ = false;
    // Entries marked during the round are erased now that notifying_ is off, and the service flags
    // are then computed from the cleaned lists.
    if (purgePending_) {
        purgePending_ = false;
        const auto purge = [](auto& list) {
            list.erase(std::remove_if(list.begin(), list.end(), [](const auto& h) { return h.Deleted; }), list.end());
        };
        purge(windowHandlers_);
        purge(procedureHandlers_);
        purge(eventHandlers_);
        RefreshServiceFlags(0);
    }
    return result;
}

// Lock order everywhere: input ring, output ring, general.
bool TSerBaseDispatcher::CheckDataTriggers() {
    int lengthTrigger = 0;
    bool found = false;
    bool announce = false;
    int before = 0;
    std::vector<std::pair<int, int>> sends;  // trigger handle, length
    {
        TCriticalSectionLock input(inputLock_);
        TCriticalSectionLock lock(generalLock_);
        if (inBuffer_.empty()) return false;
        lengthTrigger = triggers_.LengthTrigger;
        int position = lastCheckedPos_;
        int fresh = inHead_ - position;
        // The head may have wrapped past the end of the ring. With a ring of 100, position 95 and
        // head 5, the difference of -90 becomes 10 fresh bytes.
        if (fresh < 0) fresh += kInputRingSize;
        for (int walked = 0; walked < fresh && !triggers_.Data.empty(); ++walked) {
            const Byte value = inBuffer_[position];
            std::vector<int> matched;
            int longest = 0;
            for (TSerDataTrigger& trigger : triggers_.Data)
                if (!trigger.Matched && trigger.Feed(value)) {
                    matched.push_back(trigger.Handle);
                    longest = std::max(longest, static_cast<int>(trigger.Data.size()));
                }
            position = (position + 1) % kInputRingSize;
            if (matched.empty()) continue;
            found = true;
            // The search stops at the first byte that completes a string, and the next call
            // resumes right after it. Later matches are therefore reported in their own rounds, in
            // the order of arrival.
            lastCheckedPos_ = position;
            // Unread bytes before the matched string are announced first when enough.
            int upTo = position - inTail_;
            // A difference of zero means a full ring here, not an empty one, since the matched
            // byte itself has just been counted.
            if (upTo <= 0) upTo += kInputRingSize;
            // With the tail at 10, position at 30 and a matched string of 5 bytes, upTo is 20 and
            // before is 15. A length trigger of 15 or less is then announced first, unless this
            // position was announced already.
            before = upTo - longest;
            announce = lengthTrigger > 0 && position != lastNotifiedHead_ && before >= lengthTrigger;
            // Walks backwards, so among triggers completed by the same byte the one added last is
            // notified first. Resetting each one lets it match again.
            for (auto it = triggers_.Data.rbegin(); it != triggers_.Data.rend(); ++it)
                if (std::find(matched.begin(), matched.end(), it->Handle) != matched.end()) {
                    sends.push_back({it->Handle, static_cast<int>(it->Data.size())});
                    it->Reset();
                }
            break;
        }
        // Everything up to the head is now searched, or there was no data trigger to search for. A
        // string added later is matched only against bytes that arrive after this point.
        if (!found) lastCheckedPos_ = inHead_;
    }
    if (found) {
        bool done = true;
        // For SER_TRIGGERAVAIL the count takes the place of the trigger handle as well.
        if (announce) done = NotifyHandlers(SER_TRIGGERAVAIL, before, before);
        for (const auto& [handle, length] : sends) {
            if (closeRequested_) return false;
            // The call stands before && done, so the remaining triggers are notified even when an
            // earlier round returned false.
            done = NotifyHandlers(SER_TRIGGERDATA, handle, length) && done;
        }
        return done;
    }
    if (lengthTrigger <= 0) return false;
    int head = 0;
    {
        TCriticalSectionLock input(inputLock_);
        head = inHead_;
    }
    // An unchanged head means nothing has arrived since the last announcement, so the same bytes
    // are not announced again.
    if (head == lastNotifiedHead_) return false;
    const int count = InputCount();
    if (count < lengthTrigger) return false;
    lastNotifiedHead_ = head;
    return NotifyHandlers(SER_TRIGGERAVAIL, count, count);
}

// Fires at most one status trigger per call, the first in the list whose condition holds. It is
// disarmed before the handlers run, so a handler can arm it again with SetStatusTrigger.
bool TSerBaseDispatcher::CheckStatusTriggers() {
    // Values read outside the general lock (lock order).
    const int used = OutputCount();
    const int free = outSize_ - used;
    int handle = 0;
    int value = 0;
    {
        TCriticalSectionLock lock(generalLock_);
        for (TSerStatusTrigger& trigger : triggers_.Status) {
            if (!trigger.Active || trigger.Hit) continue;
            bool fires = false;
            switch (trigger.Kind) {
            // The low byte of Value is the state to compare with and the high byte selects the
            // bits that matter. With Value 0x2000, a modem status of 0x30 gives 0x20 and fires,
            // while 0x10 gives 0 and does not.
            case stModem: fires = ((trigger.Value & 0xFF) ^ modemStatus_) & (trigger.Value >> 8); break;
            case stLine:
                fires = (trigger.Value & lineErrors_) != 0;
                // Value now holds the errors found instead of the mask, so arming the trigger
                // again needs the mask passed anew.
                if (fires) trigger.Value = static_cast<Word>(lineErrors_);
                break;
            case stOutBuffFree:
                fires = free >= trigger.Value;
                value = free;
                break;
            case stOutBuffUsed:
                fires = used <= trigger.Value;
                value = used;
                break;
            case stOutSent:
                // Sent means written out: queued since the last check and drained.
                fires = outputQueued_ && used == 0;
                if (fires) outputQueued_ = false;
                break;
            }
            if (!fires) continue;
            trigger.Active = false;
            trigger.Hit = true;
            handle = trigger.Handle;
            // An earlier buffer trigger in the list may have left its count in value without
            // firing; modem, line and sent triggers report 0.
            if (trigger.Kind != stOutBuffFree && trigger.Kind != stOutBuffUsed) value = 0;
            break;
        }
    }
    if (handle == 0) return false;
    return NotifyHandlers(SER_TRIGGERSTATUS, handle, value);
}

void TSerBaseDispatcher::ClearStatusHits() {
    TCriticalSectionLock lock(generalLock_);
    // Clearing Hit alone does not rearm a trigger that has fired, because Active was cleared as
    // well.
    for (TSerStatusTrigger& trigger : triggers_.Status) trigger.Hit = false;
}

bool TSerBaseDispatcher::CheckTimerTriggers() {
    int handle = 0;
    {
        TCriticalSectionLock lock(generalLock_);
        for (TSerTimerTrigger& trigger : triggers_.Timers)
            if (trigger.Active && TicksExpired(trigger.Timer)) {
                // A timer fires once and then stays idle until SetTimerTrigger starts it again.
                // Only the first expired timer is handled per call, so others wait for the next
                // one.
                trigger.Active = false;
                handle = trigger.Handle;
                break;
            }
    }
    // Zero stands for no expired timer, so this relies on NextHandle not giving out the number 0.
    if (handle == 0) return false;
    return NotifyHandlers(SER_TRIGGERTIMER, handle, 0);
}
