// The step machine both radio dialogs run over their port: handshake,
// identification, then 46 blocks of 8 bytes, each step ended by its answer or
// stopped by a one-shot timer. Everything runs on the user-interface thread,
// driven by the port's data-available notifications.
#pragma once

#include "framework/vcl/forms.h"

#include <array>
#include <initializer_list>

class TMemo;
class TqxButton;
class TqxProgressBar;
class TSerComPort;
class TTimer;

constexpr int kRadioBlockSize = 8;
constexpr int kRadioEndAddress = 368;  // one past the last block
constexpr int kProgressMax = 44;

// Bytes of the radio protocol.
constexpr Byte kRadioAck = 0x06;
constexpr Byte kRadioIdentify = 0x02;
constexpr Byte kRadioEnd = 0x45;
constexpr Byte kRadioRead = 0x52;
constexpr Byte kRadioWrite = 0x57;

class TfRadioLink : public TForm {
    QV_CLASS(TfRadioLink, TForm)
public:
    explicit TfRadioLink(TComponent* AOwner) : TForm(AOwner) {}

    TqxProgressBar* pBar = nullptr;
    TqxButton* btnOk = nullptr;
    TqxButton* btnCancel = nullptr;
    TMemo* mr = nullptr;
    TSerComPort* myPort = nullptr;
    TTimer* HeadTime = nullptr;
    TTimer* TryTime = nullptr;
    TTimer* CloseTime = nullptr;

    void FormClose(TObject* Sender, TCloseAction& Action);
    void btnCancelClick(TObject* Sender);
    void HeadTimeTimer(TObject* Sender);
    void TryTimeTimer(TObject* Sender);
    void CloseTimeTimer(TObject* Sender);
    // Accumulates the announced bytes and advances the step machine once the
    // current step's answer is complete.
    void myPortTrigger(TObject* CP, Word Msg, Word TriggerHandle, Word Data);

protected:
    static constexpr int kRecvSize = 49;

    // Where the transfer stands; the next complete answer is read for this step.
    enum class TLinkStep {
        Idle,            // no transfer, or one that ended: answers start nothing
        Handshake,       // handshake sent, its acknowledgement awaited
        Identification,  // identification requested, its answer awaited
        Blocks,          // block requests and acknowledgements
    };

    std::array<Byte, kRecvSize> RecvBuf{};
    int RecvLen = 0;
    int Expected = 0;
    TLinkStep Step = TLinkStep::Idle;
    int BlockAddr = -8;
    bool AwaitAck = false;
    bool ErrorShown = false;

    // Opens the port for transfers: port number, the radio's line settings,
    // open. AClearFirst closes the port first and discards what its buffers
    // hold. False, with LPortError shown unless an error already was, when
    // that fails.
    bool OpenRadioPort(bool AClearFirst);
    // ComNumber from PortName ("COM" and a number); false, with LPortError shown
    // and nothing else changed, when the rest is no port number.
    bool SetPortNumber();
    // LPortError naming the port, unless this attempt already showed an error.
    void ShowPortError();
    // Queues bytes for sending in one block.
    void Send(std::initializer_list<Byte> bytes);
    void Send(const Byte* bytes, int count);
    void SendHandshake();
    // AAdvanceBar advances the progress bar once the acknowledgement is out.
    // Its repaint is held until PaintBar: painting the bar takes about as long
    // as the acknowledgement's answer, which would wait for it.
    void SendAckAndWait(bool AAdvanceBar = false);
    // Repaints the bar when SendAckAndWait held its repaint back; after the
    // next request is out, and wherever the transfer ends.
    void PaintBar();
    // Waits until the port has sent everything, or gives up after the time of
    // DrainPauseLimit() + 1 pauses of DrainPauseMs().
    void WaitOutputDrained();
    // The end byte after the last block: the radio leaves programming mode.
    void EndTransfer();
    // Ends a transfer that failed: the attempt stops, ComError is shown unless
    // an error already was, and the dialog closes shortly after.
    void FailTransfer();
    // Ends an attempt whose radio does not fit: the end byte once, and no more
    // reaction to what the radio still sends.
    void LeaveRadio();

    virtual void CheckIdentification() = 0;
    virtual void StepBlock() = 0;
    virtual int DrainPauseMs() const = 0;
    virtual int DrainPauseLimit() const = 0;
    // What a step time-out does before its message.
    virtual void BeforeTimeOutMessage() {}

private:
    void StepLink();

    bool barPaintHeld_ = false;
};

// Blocks the user-interface thread for the protocol's fixed pauses.
void RadioPause(int milliseconds);
