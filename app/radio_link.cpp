/*
 * Drives a transfer with the radio over the serial port as a state machine fed by received bytes.
 * A derived dialog opens the port and sends the handshake; myPortTrigger then collects bytes in
 * RecvBuf and, once Expected have come, StepLink acts on Step, handing identification and blocks
 * to the derived class. Before each request Expected is set and RecvLen cleared, so an answer is
 * counted from its first byte. HeadTime guards handshake and identification, TryTime the blocks,
 * and ErrorShown keeps timers and port errors from reporting an attempt twice.
 */
#include "app/radio_link.h"

#include "framework/rtl/win32.h"

#include <exception>
#include <utility>

#include "app/app_state.h"
#include "app/language.h"
#include "app/settings.h"
#include "comm/ser_com_port.h"
#include "comm/ser_triggers.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/indicators/progress_bar.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/timer.h"

QV_DEFINE_CLASS(TfRadioLink) {
    using T = TfRadioLink;
    c.Field(L"pBar", &T::pBar);
    c.Field(L"btnOk", &T::btnOk);
    c.Field(L"btnCancel", &T::btnCancel);
    c.Field(L"mr", &T::mr);
    c.Field(L"myPort", &T::myPort);
    c.Field(L"HeadTime", &T::HeadTime);
    c.Field(L"TryTime", &T::TryTime);
    c.Field(L"CloseTime", &T::CloseTime);
    c.Method(L"FormClose", &T::FormClose);
    c.Method(L"btnCancelClick", &T::btnCancelClick);
    c.Method(L"HeadTimeTimer", &T::HeadTimeTimer);
    c.Method(L"TryTimeTimer", &T::TryTimeTimer);
    c.Method(L"CloseTimeTimer", &T::CloseTimeTimer);
    c.Method(L"myPortTrigger", &T::myPortTrigger);
}

namespace {

constexpr Byte kHandshake[] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
constexpr int kHandshakeGapMs = 2;
constexpr int kIdentifyPauseMs = 5;
constexpr int kHandshakeErrorPauseMs = 2500;
constexpr int kIdentAnswerSize = 16;
constexpr int kOpenPauseMs = 50;

// The radio's line.
constexpr int kRadioBaud = 2400;
constexpr int kRadioDataBits = 8;
constexpr int kRadioStopBits = 2;

}  // namespace

void RadioPause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

// The Cancel button and CloseTime both go through Close, so the port is released here for either.
void TfRadioLink::FormClose(TObject*, TCloseAction&) { myPort->SetOpen(false); }

void TfRadioLink::btnCancelClick(TObject*) { Close(); }

void TfRadioLink::CloseTimeTimer(TObject*) {
    CloseTime->SetEnabled(false);
    Close();
}

void TfRadioLink::HeadTimeTimer(TObject*) {
    // Stopped first, which makes the timer one-shot. Going to Idle before the pause and the
    // message keeps a late answer from starting anything.
    HeadTime->SetEnabled(false);
    Step = TLinkStep::Idle;
    if (ErrorShown) return;
    RadioPause(kHandshakeErrorPauseMs);
    ErrorShown = true;
    ShowMessageText(Messages->Confirmation, Messages->ComError, kInfoBox);
    CloseTime->SetEnabled(true);
}

void TfRadioLink::TryTimeTimer(TObject*) {
    TryTime->SetEnabled(false);
    FailTransfer();
}

void TfRadioLink::FailTransfer() {
    TryTime->SetEnabled(false);
    PaintBar();
    Step = TLinkStep::Idle;
    if (ErrorShown) return;
    // The derived class gets its hook only when the message follows; an attempt that already
    // reported an error has returned above, without starting CloseTime.
    BeforeTimeOutMessage();
    ErrorShown = true;
    ShowMessageText(Messages->Confirmation, Messages->ComError, kInfoBox);
    CloseTime->SetEnabled(true);
}

bool TfRadioLink::OpenRadioPort(bool AClearFirst) {
    try {
        if (AClearFirst) myPort->SetOpen(false);
        RadioPause(kOpenPauseMs);
        if (!SetPortNumber()) return false;
        Step = TLinkStep::Idle;
        myPort->SetBaud(kRadioBaud);
        myPort->SetParity(pNone);
        myPort->SetDataBits(kRadioDataBits);
        myPort->SetStopBits(kRadioStopBits);
        if (AClearFirst) {
            // The port opens itself here, with the settings above.
            myPort->DiscardInput();
            myPort->DiscardOutput();
        }
        myPort->SetOpen(true);
        return true;
    } catch (const std::exception&) {
        ShowPortError();
        return false;
    }
}

bool TfRadioLink::SetPortNumber() {
    const Integer number = PortNumberOf(AppState->PortName);
    if (number == 0) {
        ShowPortError();
        return false;
    }
    myPort->SetComNumber(static_cast<Word>(number));
    return true;
}

void TfRadioLink::ShowPortError() {
    if (ErrorShown) return;
    ErrorShown = true;
    ShowMessageText(Messages->Confirmation, Messages->LPortError + L"\r\n" + AppState->PortName, kInfoBox);
}

void TfRadioLink::Send(std::initializer_list<Byte> bytes) { Send(bytes.begin(), static_cast<int>(bytes.size())); }

void TfRadioLink::Send(const Byte* bytes, int count) { myPort->WriteBlock(bytes, static_cast<Word>(count)); }

void TfRadioLink::SendHandshake() {
    // Step and the counters are set before the first byte leaves, so the answer is read as a
    // handshake answer. The seven letters go out one by one, with six pauses of 2 ms between them
    // and none after the last.
    Step = TLinkStep::Handshake;
    Expected = 1;
    RecvLen = 0;
    const int count = static_cast<int>(std::size(kHandshake));
    for (int i = 0; i < count; ++i) {
        Send(&kHandshake[i], 1);
        if (i + 1 < count) RadioPause(kHandshakeGapMs);
    }
}

void TfRadioLink::SendAckAndWait(bool AAdvanceBar) {
    AwaitAck = true;
    Expected = 1;
    RecvLen = 0;
    Send({kRadioAck});
    if (AAdvanceBar) {
        // Moving the position marks the bar for repainting; ValidateRect cancels that, and
        // barPaintHeld_ records that PaintBar has to make up for it.
        pBar->SetPosition(pBar->Position() + 1);
        if (pBar->HandleAllocated()) ValidateRect(pBar->Handle(), nullptr);
        barPaintHeld_ = true;
    }
    // The timer starts after the drain, so that it measures the radio's answer and not the
    // sending.
    WaitOutputDrained();
    TryTime->SetEnabled(true);
}

void TfRadioLink::PaintBar() {
    // exchange clears the flag as it reads it, so a held repaint is made up once and further calls
    // do nothing.
    if (std::exchange(barPaintHeld_, false)) pBar->Invalidate();
}

void TfRadioLink::WaitOutputDrained() {
    // The port's output thread hands the bytes to the device a moment after
    // they were queued: a whole pause after each request would hold the next
    // answer up by it, so the count is looked at each millisecond, up to the
    // same bound.
    const ULONGLONG limit = static_cast<ULONGLONG>(DrainPauseLimit() + 1) * static_cast<ULONGLONG>(DrainPauseMs());
    // A limit of 9 pauses of 10 ms, for example, would give a bound of (9 + 1) * 10 = 100 ms.
    // Running out of time is not reported; the caller simply goes on.
    const ULONGLONG start = GetTickCount64();
    while ((myPort->PendingOutputCount() & 0xFFFF) != 0 && GetTickCount64() - start < limit) RadioPause(1);
}

void TfRadioLink::EndTransfer() {
    PaintBar();
    Expected = 1;
    RecvLen = 0;
    AwaitAck = false;
    Send({kRadioEnd});
    WaitOutputDrained();
    Step = TLinkStep::Idle;
    pBar->SetPosition(pBar->Properties()->Max());
}

void TfRadioLink::LeaveRadio() {
    Step = TLinkStep::Idle;
    Expected = 1;
    RecvLen = 0;
    try {
        Send({kRadioEnd});
    } catch (const std::exception&) {
        // The message that follows says the attempt ended; a dead port adds nothing.
    }
}

void TfRadioLink::myPortTrigger(TObject*, Word Msg, Word, Word Data) {
    if (Msg != SER_TRIGGERAVAIL) return;
    try {
        // Only bytes actually read are stored: an announcement larger than
        // what the port holds must not complete a step with invented bytes.
        for (int i = 0; i < Data && myPort->ByteAvailable(); ++i) {
            const Byte value = myPort->ReadByte();
            // Bytes past the 49 the buffer holds are still read from the port, but dropped. A full
            // buffer also fails the test below, so it completes no step.
            if (RecvLen < kRecvSize) RecvBuf[static_cast<size_t>(RecvLen++)] = value;
        }
        if (RecvLen >= Expected && RecvLen < kRecvSize) StepLink();
    } catch (const std::exception&) {
        // The pending timer reports the stall.
    }
}

void TfRadioLink::StepLink() {
    switch (Step) {
    // When a stray byte comes alone, RecvLen stays 1 and the acknowledgement lands in RecvBuf[1],
    // where the next call finds it. The RecvLen test keeps a byte left from an earlier answer from
    // counting.
    case TLinkStep::Handshake:
        // A stray byte may come before the acknowledgement.
        if (RecvBuf[0] == kRadioAck || (RecvLen > 1 && RecvBuf[1] == kRadioAck)) {
            AwaitAck = false;
            HeadTime->SetEnabled(false);
            Step = TLinkStep::Identification;
            Expected = kIdentAnswerSize;
            RecvLen = 0;
            RadioPause(kIdentifyPauseMs);
            Send({kRadioIdentify});
            WaitOutputDrained();
            // Started afresh, so that the identification gets a full time-out of its own.
            HeadTime->SetEnabled(true);
        }
        break;
    case TLinkStep::Identification:
        HeadTime->SetEnabled(false);
        CheckIdentification();
        break;
    case TLinkStep::Blocks: StepBlock(); break;
    default: break;
    }
}
