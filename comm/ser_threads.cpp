/*
 * Runs one dispatcher body on each worker thread and reports to the dispatcher once that body has
 * ended.
 */
#include "comm/ser_threads.h"

#include "comm/ser_dispatcher.h"
#include "framework/rtl/class_builder.h"

QV_DEFINE_CLASS(TSerDispatcherThread) {}
QV_DEFINE_CLASS(TComThread) {}
QV_DEFINE_CLASS(TDispThread) {}
QV_DEFINE_CLASS(TOutThread) {}

TSerDispatcherThread::TSerDispatcherThread(TSerBaseDispatcher* dispatcher) : TThread(true), dispatcher_(dispatcher) {
    // Set while the thread is still suspended, so it holds before the body can end.
    SetFreeOnTerminate(true);
}

void TSerDispatcherThread::DoTerminate() {
    inherited::DoTerminate();
    dispatcher_->ThreadEnded(this);  // last: the dispatcher may be gone right after
}

void TComThread::Execute() { Dispatcher()->RunEventThread(); }
void TDispThread::Execute() { Dispatcher()->RunDispatchThread(); }
void TOutThread::Execute() { Dispatcher()->RunOutputThread(); }
