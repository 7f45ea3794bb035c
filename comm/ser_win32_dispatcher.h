// The device layer over the Windows communications functions, on one handle
// opened for overlapped input and output; and its variant over a handle the
// telephony mode hands in.
#pragma once

#include "comm/ser_dispatcher.h"

class TSerWin32Dispatcher : public TSerBaseDispatcher {
public:
    explicit TSerWin32Dispatcher(TSerCustomComPort* owner);
    ~TSerWin32Dispatcher() override;

    int EscapeFunction(int code) override;
    int PurgeQueue(bool input) override;
    int ReadComStatus(TSerComStatus& status) override;
    int ReportDeviceError(int code) override;
    int ReadDeviceState(DCB& state) override;
    int ReadDevice(Byte* buffer, int count) override;
    int WriteDeviceState(DCB& state) override;
    int QueueOutput(const Byte* data, int count) override;
    bool WaitDeviceEvent(DWORD& mask, OVERLAPPED* overlapped) override;
    bool SetupQueues(int inSize, int outSize) override;
    int OpenDevice(const String& name, int inSize, int outSize) override;
    int CloseDevice() override;
    int Yield() override;

protected:
    bool CreateDeviceEvents();
    void CloseDeviceEvents();

    OVERLAPPED readOverlapped_{};  // its event is readEvent_
    TKernelHandle readEvent_;
    TKernelHandle secondEvent_;
};

class TSerTAPI32Dispatcher : public TSerWin32Dispatcher {
public:
    TSerTAPI32Dispatcher(TSerCustomComPort* owner, HANDLE handle);

    int OpenDevice(const String& name, int inSize, int outSize) override;

private:
    HANDLE givenHandle_;
};

// The device name of port `number`: "\\.\COMn".
String ComDeviceName(int number);
