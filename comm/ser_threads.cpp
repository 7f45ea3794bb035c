#include "comm/ser_threads.h"

#include "comm/ser_dispatcher.h"

// The thread itself: started by the concrete class once it is complete.
struct TSerDispatcherThread::Impl {
    HANDLE handle = nullptr;
};

TSerDispatcherThread::TSerDispatcherThread(TSerBaseDispatcher* dispatcher)
    : dispatcher_(dispatcher), impl_(new Impl) {}

TSerDispatcherThread::~TSerDispatcherThread() {
    if (impl_->handle != nullptr) CloseHandle(impl_->handle);
    delete impl_;
}

HANDLE TSerDispatcherThread::ThreadHandle() const { return impl_->handle; }

void TSerDispatcherThread::Start() {
    impl_->handle = CreateThread(
        nullptr, 0,
        [](void* self) -> DWORD {
            static_cast<TSerDispatcherThread*>(self)->Execute();
            return 0;
        },
        this, 0, nullptr);
}

void TSerDispatcherThread::Execute() {
    try {
        Body();
    } catch (const std::exception& error) {
        OutputDebugStringA(error.what());
    }
    dispatcher_->ThreadEnded(this);
}

void TComThread::Body() { Dispatcher()->RunEventThread(); }
void TDispThread::Body() { Dispatcher()->RunDispatchThread(); }
void TOutThread::Body() { Dispatcher()->RunOutputThread(); }
