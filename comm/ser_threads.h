// The worker threads of an open port. Each runs one body of its dispatcher and
// frees itself when it ends; its end clears the dispatcher's reference to it.
#pragma once

#include <atomic>

#include "framework/rtl/threads.h"

class TSerBaseDispatcher;

class TSerDispatcherThread : public TThread {
    QV_CLASS(TSerDispatcherThread, TThread)
public:
    // Created suspended; the dispatcher records the thread and then starts it.
    explicit TSerDispatcherThread(TSerBaseDispatcher* dispatcher);
    TSerBaseDispatcher* Dispatcher() const { return dispatcher_; }

protected:
    // Runs on the thread after the body, also when the body raised.
    void DoTerminate() override;

private:
    TSerBaseDispatcher* dispatcher_;
};

class TComThread : public TSerDispatcherThread {
    QV_CLASS(TComThread, TSerDispatcherThread)
public:
    using TSerDispatcherThread::TSerDispatcherThread;

protected:
    void Execute() override;
};

class TDispThread : public TSerDispatcherThread {
    QV_CLASS(TDispThread, TSerDispatcherThread)
public:
    using TSerDispatcherThread::TSerDispatcherThread;

protected:
    void Execute() override;
};

class TOutThread : public TSerDispatcherThread {
    QV_CLASS(TOutThread, TSerDispatcherThread)
public:
    using TSerDispatcherThread::TSerDispatcherThread;

protected:
    void Execute() override;
};
