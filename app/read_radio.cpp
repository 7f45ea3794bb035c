/*
 * Reads the radio's memory into the program's image. Showing the form opens the port, and the OK
 * button starts the handshake. After that StepBlock alternates between two answers: an
 * acknowledgement, which leads to the next read request, and a block, which is copied to ReadArea
 * and acknowledged. AppState->Image is written only by FinishRead after the last block, so a
 * transfer that breaks off leaves the old image as it was.
 */
#include "app/read_radio.h"

#include <algorithm>
#include <exception>

#include "app/app_state.h"
#include "app/language.h"
#include "app/localise_form.h"
#include "app/model_tables.h"
#include "app/value_text.h"
#include "comm/ser_com_port.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/indicators/progress_bar.h"
#include "framework/rtl/class_builder.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/timer.h"

QV_DEFINE_CLASS(TfReadRadio) {
    c.Method(L"FormShow", &TfReadRadio::FormShow);
    c.Method(L"btnOkClick", &TfReadRadio::btnOkClick);
}

namespace {

constexpr int kStartPauseMs = 450;
constexpr int kDiscardPauseMs = 50;
constexpr int kBlockAnswerSize = 12;
constexpr size_t kStoredSize = 416;  // image offsets 16 to 431

}  // namespace

void TfReadRadio::FormShow(TObject*) {
    ReadDone = false;
    LocaliseInCurrentLanguage(this, false);
    pBar->Properties()->SetMax(kProgressMax);
    myPort->SetOpen(false);
    if (!OpenRadioPort(true)) CloseTime->SetEnabled(true);
}

void TfReadRadio::btnOkClick(TObject*) {
    try {
        mr->Clear();
        ReadDone = false;
        Step = TLinkStep::Idle;
        ErrorShown = false;
        pBar->SetPosition(0);
        btnOk->SetEnabled(false);
        RadioPause(kStartPauseMs);
        RecvLen = 0;
        myPort->DiscardInput();
        myPort->DiscardOutput();
        RadioPause(kDiscardPauseMs);
        HeadTime->SetEnabled(true);
        SendHandshake();
    } catch (const std::exception&) {
        // HeadTime may already be running; with ErrorShown now set, its handler goes to Idle
        // without a second message.
        ShowPortError();
    }
}

void TfReadRadio::CheckIdentification() {
    const String code = BytesToText(&RecvBuf[1], 4);
    if (ModelTable->FindByCode(code) == nullptr) {
        LeaveRadio();
        ShowMessageText(Messages->Confirmation, Messages->ModError, kInfoBox);
        return;
    }
    RadioCode = code;
    Step = TLinkStep::Blocks;
    // One block before 0, because the first acknowledgement adds 8 before anything is requested.
    BlockAddr = -8;
    ReadCount = 0;
    SendAckAndWait();
}

void TfReadRadio::StepBlock() {
    if (AwaitAck) {
        // The wrong byte stays in RecvBuf[0] and TryTime keeps running, so the attempt ends by
        // time-out.
        if (RecvBuf[0] != kRadioAck) return;
        TryTime->SetEnabled(false);
        BlockAddr += kRadioBlockSize;
        if (BlockAddr == kRadioEndAddress) {
            FinishRead();
            return;
        }
        Expected = kBlockAnswerSize;
        RecvLen = 0;
        AwaitAck = false;
        // The last address requested, 360, goes out as 1 and 104, since 360 = 256 + 104. The
        // acknowledgement after it brings 368, which ends the read after 46 blocks.
        Send({kRadioRead, static_cast<Byte>(BlockAddr >> 8), static_cast<Byte>(BlockAddr & 0xFF),
              static_cast<Byte>(kRadioBlockSize)});
        WaitOutputDrained();
        TryTime->SetEnabled(true);
        PaintBar();
        return;
    }
    TryTime->SetEnabled(false);
    // The answer echoes the request; anything else is not the block asked for.
    if (RecvBuf[0] != kRadioRead || RecvBuf[1] != (BlockAddr >> 8) || RecvBuf[2] != (BlockAddr & 0xFF) ||
        RecvBuf[3] != kRadioBlockSize) {
        FailTransfer();
        return;
    }
    // The first four of the 12 bytes are the echoed request; the other 8 are the data.
    std::copy_n(RecvBuf.begin() + 4, kRadioBlockSize, ReadArea.begin() + ReadCount);
    ReadCount += kRadioBlockSize;
    SendAckAndWait(true);
}

void TfReadRadio::FinishRead() {
    EndTransfer();
    ShowMessageText(Messages->Confirmation, Messages->ReadOk, kInfoBox);
    StoreReadImage();
    SanitiseFunctions();
    AppState->Modified = 1;
    ReadDone = true;
    CloseTime->SetEnabled(true);
}

void TfReadRadio::StoreReadImage() {
    std::copy_n(ReadArea.begin(), kStoredSize, AppState->Image.begin() + kRadioOffset);
    // The band code is taken from the image, so the copy above must come first.
    SetModelByBand(AppState->Model, AppState->Image[kBandCodeOffset], true);
}
