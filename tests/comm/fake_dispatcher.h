// A dispatcher over a device layer kept in memory. Without worker threads the
// test makes the passes the dispatch thread makes; with them the real threads
// run over the fake device.
#pragma once

#include "framework/rtl/win32.h"

#include <deque>
#include <string>

#include "comm/ser_dispatcher.h"

// A driver whose input queue the test fills; its output is the output ring.
class TFakeDispatcher : public TSerBaseDispatcher {
public:
    explicit TFakeDispatcher(bool workerThreads = false) : TSerBaseDispatcher(nullptr), workerThreads_(workerThreads) {}
    ~TFakeDispatcher() override {
        if (IsOpen()) CloseLine();
    }

    int reads = 0;

    void Arrive(const std::string& bytes) {
        TCriticalSectionLock lock(driverLock_);
        driverInput_.insert(driverInput_.end(), bytes.begin(), bytes.end());
    }
    size_t DriverCount() {
        TCriticalSectionLock lock(driverLock_);
        return driverInput_.size();
    }
    // The output thread's confirmation that `count` bytes went out.
    void Sent(int count) {
        TCriticalSectionLock lock(outputLock_);
        AdvanceOutputTail(count);
    }
    std::string TakeAll() {
        std::string taken;
        Byte value = 0;
        while (TakeInput(value) == 0) taken += static_cast<char>(value);
        return taken;
    }
    bool StopBegun() const { return killThreads_; }
    void SetStopWait(DWORD ms) { stopWaitMs_ = ms; }

    int EscapeFunction(int) override { return 0; }
    int PurgeQueue(bool input) override {
        if (input) {
            TCriticalSectionLock lock(driverLock_);
            driverInput_.clear();
        } else {
            TCriticalSectionLock lock(outputLock_);
            outHead_ = outTail_ = 0;
            outFull_ = false;
        }
        return 0;
    }
    int ReadComStatus(TSerComStatus& status) override {
        status.InQueue = static_cast<Cardinal>(DriverCount());
        TCriticalSectionLock lock(outputLock_);
        status.OutQueue = static_cast<Cardinal>(OutputRingCount());
        return 0;
    }
    int ReportDeviceError(int) override { return 0; }
    int ReadDeviceState(DCB& state) override {
        state = state_;
        return 0;
    }
    int ReadDevice(Byte* buffer, int count) override {
        TCriticalSectionLock lock(driverLock_);
        ++reads;
        int n = 0;
        for (; n < count && !driverInput_.empty(); ++n) {
            buffer[n] = driverInput_.front();
            driverInput_.pop_front();
        }
        return n;
    }
    int WriteDeviceState(DCB& state) override {
        state_ = state;
        return 0;
    }
    int QueueOutput(const Byte* data, int count) override {
        TCriticalSectionLock lock(outputLock_);
        for (int i = 0; i < count; ++i) {
            outBuffer_[outHead_] = data[i];
            if (++outHead_ == outSize_) outHead_ = 0;
        }
        return count;
    }
    // The fake cannot wait for device events: the dispatch thread polls.
    bool WaitDeviceEvent(DWORD&, OVERLAPPED*) override { return false; }
    bool SetupQueues(int, int) override { return true; }
    void StartThreads() override {
        if (workerThreads_) TSerBaseDispatcher::StartThreads();
    }
    void StopThreads() override {
        if (workerThreads_) TSerBaseDispatcher::StopThreads();
    }
    int OpenDevice(const String&, int, int) override {
        // Any handle that is not a communications device: the few direct
        // device calls of the dispatcher fail on it harmlessly.
        comHandle_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        return 0;
    }
    int CloseDevice() override {
        comHandle_.Reset();
        return 0;
    }
    int Yield() override { return 0; }

private:
    const bool workerThreads_;
    TCriticalSection driverLock_;  // the driver queue, shared with the dispatch thread
    std::deque<Byte> driverInput_;
    DCB state_{};
};
