/*
 * Writes the image block by block, each step started by an answer from the radio. A click sends
 * the ident block and the handshake; CheckIdentification then compares models, and GoOn stamps the
 * image and requests the first acknowledgement. From there StepBlock sends one block per
 * acknowledgement until the end address. BlockAddr and BlockNo advance together and carry the
 * position between calls.
 */
#include "app/write_radio.h"

#include <algorithm>
#include <exception>

#include "app/app_state.h"
#include "app/language.h"
#include "app/localise_form.h"
#include "app/model_tables.h"
#include "app/time_stamp.h"
#include "app/value_text.h"
#include "comm/ser_com_port.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/indicators/progress_bar.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/timer.h"

QV_DEFINE_CLASS(TfWriteRadio) {
    c.Method(L"FormShow", &TfWriteRadio::FormShow);
    c.Method(L"btnOkClick", &TfWriteRadio::btnOkClick);
}

namespace {

constexpr int kStartPauseMs = 450;
constexpr int kOpenPauseMs = 50;
constexpr int kPasswordBlockAddress = 0x0148;
constexpr int kBlockWriteSize = 4 + kRadioBlockSize;

}  // namespace

void TfWriteRadio::FormShow(TObject*) {
    LocaliseInCurrentLanguage(this, false);
    pBar->Properties()->SetMax(kProgressMax);
    if (!OpenRadioPort(false)) CloseTime->SetEnabled(true);
}

void TfWriteRadio::btnOkClick(TObject*) {
    WriteIdentBlock();
    RadioPause(kStartPauseMs);
    StartWrite();
}

void TfWriteRadio::StartWrite() {
    try {
        Step = TLinkStep::Idle;
        ErrorShown = false;
        pBar->SetPosition(0);
        // Bytes left from an earlier attempt could otherwise be read as the answer to the
        // handshake.
        myPort->DiscardInput();
        myPort->DiscardOutput();
        btnOk->SetEnabled(false);
        RecvLen = 0;
        RadioPause(kOpenPauseMs);
        HeadTime->SetEnabled(true);
        SendHandshake();
    } catch (const std::exception&) {
        ShowPortError();
    }
}

void TfWriteRadio::CheckIdentification() {
    const TMacType* found = ModelTable->FindByCode(BytesToText(&RecvBuf[1], 4));
    if (found != nullptr && found->Code == AppState->ModelCode) {
        GoOn();
        return;
    }
    // Until the user decides, what the radio still sends starts nothing.
    Step = TLinkStep::Idle;
    // An unknown model, or one with the same channel count, can be forced by the user; a differing
    // count is refused outright.
    if (found == nullptr || found->ChannelCount == AppState->ChannelCount) {
        if (ShowMessageText(Messages->Confirmation, Messages->Modforce, kQuestionBox) == kAnswerYes)
            GoOn();
        else
            LeaveRadio();
        return;
    }
    LeaveRadio();
    ShowMessageText(Messages->Confirmation, Messages->ModError, kInfoBox);
}

void TfWriteRadio::GoOn() {
    EncodeTimeStamp(FormatDateTime(L"yyyy-MM-dd HH:mm:ss", Now()), &AppState->Image[kTimeStampOffset]);
    Step = TLinkStep::Blocks;
    // One block below the start, since StepBlock adds the block size before sending: -8 + 8 puts
    // the first block at address 0.
    BlockAddr = -8;
    BlockNo = 0;
    SendAckAndWait();
}

void TfWriteRadio::StepBlock() {
    if (RecvBuf[0] != kRadioAck) return;
    TryTime->SetEnabled(false);
    BlockAddr += kRadioBlockSize;
    if (BlockAddr == kRadioEndAddress) {
        EndTransfer();
        ShowMessageText(Messages->Confirmation, Messages->WriteOk, kInfoBox);
        pBar->SetPosition(0);
        btnOk->SetEnabled(true);
        return;
    }
    std::array<Byte, kBlockWriteSize> block{kRadioWrite, static_cast<Byte>(BlockAddr >> 8),
                                            static_cast<Byte>(BlockAddr & 0xFF), static_cast<Byte>(kRadioBlockSize)};
    // The third block, with BlockNo 2, goes to address 0x10 and comes from kRadioOffset + 16.
    const Byte* data = &AppState->Image[static_cast<size_t>(kRadioOffset + kRadioBlockSize * BlockNo)];
    // Kept outside the if because data may point into it until the copy.
    std::array<Byte, 8> password{};
    if (BlockAddr == kPasswordBlockAddress && AppState->NewPasswordOn) {
        password = ScramblePassword(&AppState->Image[kNewPasswordOffset]);
        data = password.data();
    }
    std::copy_n(data, kRadioBlockSize, block.begin() + 4);
    ++BlockNo;
    Expected = 1;
    RecvLen = 0;
    AwaitAck = false;
    Send(block.data(), kBlockWriteSize);
    WaitOutputDrained();
    // Started after the output has drained, so sending time does not count against the radio's
    // answer.
    TryTime->SetEnabled(true);
    pBar->SetPosition(pBar->Position() + 1);
}

// StartWrite disabled the button; enabling it here allows another try.
void TfWriteRadio::BeforeTimeOutMessage() { btnOk->SetEnabled(true); }
