// The worker threads of an open port. Each runs one body of its dispatcher and
// tells the dispatcher when it ends; the dispatcher owns and frees them.
#pragma once

#include "framework/rtl/win32.h"

class TSerBaseDispatcher;

class TSerDispatcherThread {
public:
    explicit TSerDispatcherThread(TSerBaseDispatcher* dispatcher);
    virtual ~TSerDispatcherThread();
    TSerDispatcherThread(const TSerDispatcherThread&) = delete;
    TSerDispatcherThread& operator=(const TSerDispatcherThread&) = delete;

    HANDLE ThreadHandle() const;
    TSerBaseDispatcher* Dispatcher() const { return dispatcher_; }

protected:
    virtual void Body() = 0;
    void Start();

private:
    void Execute();
    TSerBaseDispatcher* dispatcher_;
    struct Impl;
    Impl* impl_;
};

class TComThread : public TSerDispatcherThread {
public:
    explicit TComThread(TSerBaseDispatcher* dispatcher) : TSerDispatcherThread(dispatcher) { Start(); }

protected:
    void Body() override;
};

class TDispThread : public TSerDispatcherThread {
public:
    explicit TDispThread(TSerBaseDispatcher* dispatcher) : TSerDispatcherThread(dispatcher) { Start(); }

protected:
    void Body() override;
};

class TOutThread : public TSerDispatcherThread {
public:
    explicit TOutThread(TSerBaseDispatcher* dispatcher) : TSerDispatcherThread(dispatcher) { Start(); }

protected:
    void Body() override;
};
