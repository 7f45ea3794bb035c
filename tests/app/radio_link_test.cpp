// The read and write dialogs end to end: real clicks on the dialogs, message
// boxes answered through the dialog driver, a radio peer on the other end of a
// pseudo-terminal pair (Serial* suites). The peer paces its bytes at 2400 baud.
#include "app/read_radio.h"
#include "app/write_radio.h"

#include "app/model_tables.h"
#include "app/value_text.h"
#include "comm/ser_com_port.h"
#include "comm/ser_triggers.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/indicators/progress_bar.h"
#include "framework/rtl/datetime.h"
#include "framework/vcl/timer.h"
#include "tests/app/app_fixture.h"
#include "tests/app/radio_peer.h"
#include "tests/support/dialog_driver.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>

using qvtest::ClickControl;
using qvtest::DialogDriver;

namespace {

// A whole transfer at 2400 baud takes about 5 s; a time-out adds 3 s.
constexpr DWORD kTransferWaitMs = 4 * qvtest::kDefaultWaitMs;
constexpr int kRadioBytes = 368;
constexpr Byte kReadBand = 240;  // "150 - 174MHz", a band of the VHF model
// The radio's line as the peer reads it: 2400 baud, 8 data bits, no parity, 2 stop bits.
constexpr const char* kRadioLine = "2400-8N2";

using TStallClock = std::chrono::steady_clock;
// A block request or write the radio leaves unanswered ends the transfer this
// long after it went out.
constexpr std::chrono::milliseconds kBlockTimeOut{450};
// The report of an unanswered request has come by the time a timer this long,
// armed as the radio's last answer was handled, comes: the thread's timers come
// in the order they fall due however late a loaded machine runs the thread, so
// this holds at any load, where a bound on the clock does not.
constexpr std::chrono::milliseconds kStallReportBound = 2 * kBlockTimeOut;
// The time-outs of a dialog whose test is not about them: the simulated radio
// answers within them however long a loaded machine keeps it from running.
constexpr Cardinal kPatientTimeOutMs = 5000;

// Radio memory the peer holds for a read: every byte differs from its
// neighbours, the function settings are in range, and the band code in the
// memory is that of the VHF model.
std::array<uint8_t, kRadioBytes> ReadMemory() {
    std::array<uint8_t, kRadioBytes> memory{};
    for (int a = 0; a < kRadioBytes; ++a) memory[a] = static_cast<uint8_t>(a * 13 + 5);
    for (int a = kFunctionOffset - kRadioOffset; a < kFunctionOffset - kRadioOffset + kFunctionCount; ++a)
        memory[a] = 0;
    memory[kBandCodeOffset - kRadioOffset] = kReadBand;
    return memory;
}

bool FormShowing(TForm* form) { return IsWindowVisible(form->Handle()) && IsWindowEnabled(form->Handle()); }

// When the program last heard the radio: the time of each notification of
// received bytes, taken before the dialog handles it; and whether the report
// had come once kStallReportBound passed after the dialog handled the last.
class TLastAnswer : public TObject {
public:
    TLastAnswer(TfRadioLink* dialog, std::function<bool()> reportCame)
        : dialog_(dialog), reportCame_(std::move(reportCame)) {
        dialog->myPort->SetOnTrigger(TTriggerEvent(this, &TLastAnswer::Heard));
        current_ = this;
    }
    ~TLastAnswer() override {
        if (timer_) KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    TStallClock::time_point at;
    std::optional<bool> cameInTime;  // empty until the bound has passed

private:
    void Heard(TObject* CP, Word Msg, Word TriggerHandle, Word Data) {
        if (Msg == SER_TRIGGERAVAIL) at = TStallClock::now();
        dialog_->myPortTrigger(CP, Msg, TriggerHandle, Data);
        // Armed after the dialog's next request and its time-out.
        if (Msg == SER_TRIGGERAVAIL && !cameInTime)
            timer_ = SetTimer(nullptr, timer_, static_cast<UINT>(kStallReportBound.count()), &TLastAnswer::Due);
    }
    static void CALLBACK Due(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        if (!current_ || current_->cameInTime) return;
        current_->timer_ = 0;
        current_->cameInTime = current_->reportCame_();
    }
    static inline TLastAnswer* current_ = nullptr;
    TfRadioLink* dialog_;
    std::function<bool()> reportCame_;
    UINT_PTR timer_ = 0;
};

// The progress bar's position at each paint of its window: what the user saw.
class TBarPaints : public TObject {
public:
    explicit TBarPaints(TqxProgressBar* bar) : bar_(bar), old_(bar->WindowProc) {
        bar->WindowProc = TWndMethod(this, &TBarPaints::Hear);
    }
    ~TBarPaints() override { bar_->WindowProc = old_; }
    // Whether a paint of the bar is still to come.
    bool Pending() const { return GetUpdateRect(bar_->Handle(), nullptr, FALSE) != FALSE; }
    int Last() const { return positions.empty() ? -1 : positions.back(); }
    std::vector<int> positions;

private:
    void Hear(TMessage& Message) {
        if (Message.Msg == WM_PAINT) positions.push_back(static_cast<int>(bar_->Position()));
        old_(Message);
    }
    TqxProgressBar* bar_;
    TWndMethod old_;
};

class RadioLinkTest : public AppFixture {
protected:
    RadioLinkTest() {
        StartUp();
        AppState->PortName = L"COM" + std::to_wstring(qvtest::TestComPort());
        for (int i = 432; i < kImageSize; ++i) AppState->Image[i] = 0xAB;
        before = AppState->Image;
    }

    // The dialog's handshake and block time-outs made kPatientTimeOutMs.
    template <class TDialog>
    static std::unique_ptr<TDialog> Patient(std::unique_ptr<TDialog> dialog) {
        dialog->HeadTime->SetInterval(kPatientTimeOutMs);
        dialog->TryTime->SetInterval(kPatientTimeOutMs);
        return dialog;
    }
    // Steps that click the dialog's Ok button once the dialog shows.
    static void ClickOk(DialogDriver& driver, TfRadioLink* dialog) {
        driver.Then([dialog] { return FormShowing(dialog) && dialog->btnOk->Enabled(); },
                    [dialog] { ClickControl(dialog->btnOk->Handle()); });
    }
    // A read from the peer as `reset` sets it up: Ok clicked and the one box
    // that ends the read answered, which must say `message`.
    static std::unique_ptr<TfReadRadio> ReadToOneBox(const std::string& reset, const String& message) {
        RadioPeer::Command(reset);
        auto dialog = Patient(std::unique_ptr<TfReadRadio>(CreateForm<TfReadRadio>(nullptr)));
        DialogDriver driver(kTransferWaitMs);
        ClickOk(driver, dialog.get());
        driver.AnswerMessageBox(IDOK);
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{message});
        return dialog;
    }
    static void ClickCancel(DialogDriver& driver, TfRadioLink* dialog) {
        driver.Then([dialog] { return FormShowing(dialog); }, [dialog] { ClickControl(dialog->btnCancel->Handle()); });
    }

    // Runs a transfer the radio stops answering and checks that ComError
    // shows the block time-out after the radio's last answer (a timer never
    // comes early), and before a timer twice as long comes.
    static void ExpectTheStallReportedInTime(TfRadioLink* dialog) {
        TStallClock::time_point shown;
        TLastAnswer heard(dialog, [&] {
            return shown != TStallClock::time_point{} || qvtest::FindThreadWindow(L"#32770") != nullptr;
        });
        DialogDriver driver(kTransferWaitMs);
        ClickOk(driver, dialog);
        driver.Then([] { return qvtest::FindThreadWindow(L"#32770") != nullptr; }, [&] { shown = TStallClock::now(); });
        driver.AnswerMessageBox(IDOK);
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->ComError});
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(shown - heard.at), kBlockTimeOut);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return heard.cameInTime.has_value(); }));
        EXPECT_EQ(heard.cameInTime, std::optional<bool>(true))
            << "no report " << kStallReportBound.count() << " ms after the radio's last answer";
    }

    TRadioImage before{};
};

// ---- Reading ----

using SerialRadioReadTest = RadioLinkTest;

TEST_F(SerialRadioReadTest, AWholeReadStoresTheRadioMemoryAndTakesModelAndBandFromIt) {
    const auto memory = ReadMemory();
    // The identification answer names a UHF band; the band read from memory counts.
    // The dialog closes by itself after the read.
    const auto dialog =
        ReadToOneBox("reset band=f4 mem=" + RadioPeer::Hex(memory.data(), memory.size()), Messages->ReadOk);
    EXPECT_TRUE(dialog->ReadDone);
    EXPECT_EQ(dialog->RadioCode, L"QVMA");
    EXPECT_EQ(AppState->Modified, 1);
    for (int a = 0; a < kRadioBytes; ++a) ASSERT_EQ(AppState->Image[kRadioOffset + a], memory[a]) << "address " << a;
    for (int i = 384; i < 432; ++i) ASSERT_EQ(AppState->Image[i], 0) << "offset " << i;
    for (int i = 432; i < kImageSize; ++i) ASSERT_EQ(AppState->Image[i], 0xAB) << "offset " << i;
    for (int i = 0; i < kRadioOffset; ++i) ASSERT_EQ(AppState->Image[i], before[i]) << "offset " << i;
    EXPECT_EQ(AppState->ModelName, L"QV-420(VHF)");
    EXPECT_EQ(AppState->BandText, L"150 - 174MHz");
    EXPECT_EQ(dialog->pBar->Position(), kProgressMax);
    const RadioPeerState peer = RadioPeer::Dump();
    EXPECT_EQ(peer.blocks, kRadioBytes / kRadioBlockSize);
    // Each block acknowledged before the next was asked for (the radio serves
    // no request before that).
    EXPECT_EQ(peer.acks, kRadioBytes / kRadioBlockSize);
    EXPECT_EQ(peer.ends, 1);
    // The radio's line as the peer saw it; after its last answer, the end byte alone.
    EXPECT_EQ(peer.line, kRadioLine);
    EXPECT_EQ(peer.tail, "45");
}

// A stray byte may come before the handshake's acknowledgement.
TEST_F(SerialRadioReadTest, AStrayByteBeforeTheHandshakeAcknowledgementIsPassedOver) {
    const auto dialog = ReadToOneBox("reset fault=stray", Messages->ReadOk);
    EXPECT_TRUE(dialog->ReadDone);
    const RadioPeerState peer = RadioPeer::Dump();
    EXPECT_EQ(peer.blocks, kRadioBytes / kRadioBlockSize);
    EXPECT_EQ(peer.tail, "45");
}

// Each fault ends the read with one ComError; the dialog closes by itself and
// the image stays as it was. After the radio's last answer the program sent
// exactly the request left unanswered: no end byte, nothing else; every block
// answered before was acknowledged. One test per fault, so that the runs share
// them out.
struct ReadFault {
    const char* name;  // a test's name: letters only
    const char* fault;
    const char* tail;
    int acks;
};

const ReadFault kReadFaults[] = {
    {"Silence", "silence", "50524f4752414d", 0},  // the handshake, never acknowledged
    {"NoIdentification", "noident", "02", 0},     // acknowledged, then no identification
    {"NoAcknowledgement", "noack", "", 1},        // the refused acknowledgement ends it
    {"Drop", "drop:5", "52002808", 5},
    {"Garble", "garble:7", "", 7},            // the answer names address 0x0040 for 0x0038
    {"GarbleHigh", "garblehigh:40", "", 40},  // the answer names address 0x0040 for 0x0140
    {"Disconnect", "disconnect:20", "5200a008", 20},
};

class SerialRadioReadFaultTest : public RadioLinkTest, public testing::WithParamInterface<ReadFault> {};

TEST_P(SerialRadioReadFaultTest, EndsTheReadWithOneMessageAndNoChange) {
    const ReadFault& c = GetParam();
    const auto dialog = ReadToOneBox(std::string("reset fault=") + c.fault, Messages->ComError);
    EXPECT_FALSE(dialog->ReadDone);
    EXPECT_TRUE(AppState->Image == before);
    EXPECT_EQ(AppState->Modified, 0);
    // No further box came up after the first.
    EXPECT_EQ(qvtest::FindThreadWindow(L"#32770"), nullptr);
    const RadioPeerState peer = RadioPeer::Dump();
    EXPECT_EQ(peer.tail, c.tail);
    EXPECT_EQ(peer.acks, c.acks);
}

INSTANTIATE_TEST_SUITE_P(SerialReads, SerialRadioReadFaultTest, testing::ValuesIn(kReadFaults),
                         [](const testing::TestParamInfo<ReadFault>& info) { return std::string(info.param.name); });

// The radio stops answering halfway through (the request for block 20): the
// message comes the block time-out after its last answer.
TEST_F(SerialRadioReadTest, ARadioThatStopsAnsweringIsReportedAfterTheBlockTimeOut) {
    RadioPeer::Command("reset fault=disconnect:20");
    std::unique_ptr<TfReadRadio> dialog(CreateForm<TfReadRadio>(nullptr));
    ExpectTheStallReportedInTime(dialog.get());
    EXPECT_EQ(RadioPeer::Dump().tail, "5200a008");
}

// The bar's repaint after each data answer waits for the next request; it
// still shows every block as the read goes, and where a failed read stopped.
TEST_F(SerialRadioReadTest, TheProgressBarShowsTheBlocksReadSoFar) {
    {
        SCOPED_TRACE("whole read");
        RadioPeer::Command("reset");
        auto dialog = Patient(std::unique_ptr<TfReadRadio>(CreateForm<TfReadRadio>(nullptr)));
        TBarPaints paints(dialog->pBar);
        DialogDriver driver(kTransferWaitMs);
        ClickOk(driver, dialog.get());
        driver.AnswerMessageBox(IDOK);
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->ReadOk});
        // Paints come when the thread is free: a loaded machine that runs the
        // thread only once the next answer is in shows two steps as one, as
        // often as it likes, so only steps shown as the read goes are asked for.
        std::set<int> between;
        for (const int position : paints.positions)
            if (position > 0 && position < kProgressMax) between.insert(position);
        EXPECT_GE(between.size(), 1u);
        EXPECT_TRUE(std::is_sorted(paints.positions.begin(), paints.positions.end()));
    }
    {
        // The first acknowledgement is refused after one block was read.
        SCOPED_TRACE("noack");
        RadioPeer::Command("reset fault=noack");
        auto dialog = Patient(std::unique_ptr<TfReadRadio>(CreateForm<TfReadRadio>(nullptr)));
        TBarPaints paints(dialog->pBar);
        DialogDriver driver(kTransferWaitMs);
        ClickOk(driver, dialog.get());
        int shown = -1;
        driver.Then([&] { return qvtest::FindThreadWindow(L"#32770") != nullptr && !paints.Pending(); },
                    [&] { shown = paints.Last(); });
        driver.AnswerMessageBox(IDOK);
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->ComError});
        EXPECT_EQ(dialog->pBar->Position(), 1);
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(SerialRadioReadTest, AnUnknownModelEndsTheAttemptOnceAndTheDialogWaits) {
    // Bytes that follow the identification must not bring the message again.
    RadioPeer::Command("reset model=ZZZZ fault=trail:3");
    auto dialog = Patient(std::unique_ptr<TfReadRadio>(CreateForm<TfReadRadio>(nullptr)));
    DialogDriver driver(kTransferWaitMs);
    ClickOk(driver, dialog.get());
    driver.AnswerMessageBox(IDOK);
    bool waiting = false;
    // The dialog stays open: the user cancels it.
    driver.Then([&] { return FormShowing(dialog.get()) && qvtest::FindThreadWindow(L"#32770") == nullptr; },
                [&] {
                    waiting = !dialog->btnOk->Enabled();
                    ClickControl(dialog->btnCancel->Handle());
                });
    dialog->ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(waiting);
    EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->ModError});
    EXPECT_FALSE(dialog->ReadDone);
    EXPECT_TRUE(AppState->Image == before);
    EXPECT_EQ(AppState->Modified, 0);
    const RadioPeerState peer = RadioPeer::Dump();
    EXPECT_EQ(peer.ends, 1);
    EXPECT_EQ(peer.blocks, 0);
    // The end byte once, after the identification; nothing more for the bytes after it.
    EXPECT_EQ(peer.tail, "45");
}

// ---- Writing ----

using SerialRadioWriteTest = RadioLinkTest;

// An image whose radio part differs in every byte from the peer's memory.
void FillImageToWrite() {
    for (int i = 0; i < kImageSize; ++i) AppState->Image[i] = static_cast<Byte>(i * 31 + 11);
    const Byte password[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    std::copy_n(password, 8, &AppState->Image[kNewPasswordOffset]);
}

// The 7 write-time bytes as seconds-comparable text "yyyy-MM-dd HH:mm:ss".
std::string TimeText(const uint8_t* t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t[0] | t[1] << 8, t[2], t[3], t[4], t[5], t[6]);
    return text;
}

std::string NowText() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    return text;
}

TEST_F(SerialRadioWriteTest, AWholeWritePutsTheImageIntoTheRadio) {
    for (const bool newPassword : {true, false}) {
        SCOPED_TRACE(newPassword ? "new password" : "no new password");
        FillImageToWrite();
        AppState->NewPasswordOn = newPassword ? 1 : 0;
        const TRadioImage image = AppState->Image;
        RadioPeer::Command("reset");
        auto dialog = Patient(std::unique_ptr<TfWriteRadio>(CreateForm<TfWriteRadio>(nullptr)));
        DialogDriver driver(kTransferWaitMs);
        ClickOk(driver, dialog.get());
        driver.AnswerMessageBox(IDOK);
        bool okAgain = false;
        // The dialog stays open for another write.
        driver.Then([&] { return FormShowing(dialog.get()) && qvtest::FindThreadWindow(L"#32770") == nullptr; },
                    [&] {
                        okAgain = dialog->btnOk->Enabled();
                        ClickControl(dialog->btnCancel->Handle());
                    });
        const std::string start = NowText();
        dialog->ShowModal();
        const std::string end = NowText();
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(okAgain);
        EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->WriteOk});
        EXPECT_EQ(AppState->Modified, 0);

        const RadioPeerState peer = RadioPeer::Dump();
        EXPECT_EQ(peer.ends, 1);
        EXPECT_EQ(peer.blocks, kRadioBytes / kRadioBlockSize);
        EXPECT_EQ(peer.line, kRadioLine);
        EXPECT_EQ(peer.tail, "45");
        // The identification block: 'P', the current model's code, the band code, two zeros.
        const uint8_t* ident = &peer.memory[kIdentOffset - kRadioOffset];
        EXPECT_EQ(std::string(ident, ident + 5), "PQVMA");
        EXPECT_EQ(ident[5], BandTable->CodeOf(AppState->BandText));
        EXPECT_EQ(ident[6], 0);
        EXPECT_EQ(ident[7], 0);
        // The time of this write, in the image and in the radio.
        const std::string written = TimeText(&peer.memory[kTimeStampOffset - kRadioOffset]);
        EXPECT_LE(start, written);
        EXPECT_GE(end, written);
        EXPECT_TRUE(std::equal(peer.memory.begin() + (kTimeStampOffset - kRadioOffset),
                               peer.memory.begin() + (kTimeStampOffset - kRadioOffset) + 7,
                               &AppState->Image[kTimeStampOffset]));
        // The password block: scrambled from the new password, or the image's bytes.
        const uint8_t* block = &peer.memory[kRadioPasswordOffset - kRadioOffset];
        for (int i = 0; i < 8; ++i) {
            const Byte first = image[kNewPasswordOffset];
            const Byte scrambled = static_cast<Byte>(i == 0 ? first ^ 0x5E : first ^ image[kNewPasswordOffset + i]);
            EXPECT_EQ(block[i], newPassword ? scrambled : image[kRadioPasswordOffset + i]) << "byte " << i;
        }
        // Everything else is the image, which the write left alone.
        for (int a = 0; a < kRadioBytes; ++a) {
            const int offset = kRadioOffset + a;
            const bool stamped = (offset >= kIdentOffset && offset < kIdentOffset + 8) ||
                                 (offset >= kTimeStampOffset && offset < kTimeStampOffset + 7);
            if (stamped || (offset >= kRadioPasswordOffset && offset < kRadioPasswordOffset + 8)) continue;
            ASSERT_EQ(peer.memory[a], image[offset]) << "address " << a;
            ASSERT_EQ(AppState->Image[offset], image[offset]) << "offset " << offset;
        }
    }
}

// A radio of an unknown model is written only after Yes; No ends the attempt
// once and the dialog waits.
TEST_F(SerialRadioWriteTest, AnUnknownModelAsksWhetherToWriteAnyway) {
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        FillImageToWrite();
        RadioPeer::Command("reset model=ZZZZ fault=trail:3");
        auto dialog = Patient(std::unique_ptr<TfWriteRadio>(CreateForm<TfWriteRadio>(nullptr)));
        DialogDriver driver(kTransferWaitMs);
        ClickOk(driver, dialog.get());
        driver.AnswerMessageBox(answer);
        if (answer == IDYES) driver.AnswerMessageBox(IDOK);
        bool okEnabled = false;
        driver.Then([&] { return FormShowing(dialog.get()) && qvtest::FindThreadWindow(L"#32770") == nullptr; },
                    [&] {
                        okEnabled = dialog->btnOk->Enabled();
                        ClickControl(dialog->btnCancel->Handle());
                    });
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(driver.TimedOut());
        const RadioPeerState peer = RadioPeer::Dump();
        EXPECT_EQ(peer.ends, 1);
        // After the last block, or after the identification when No ends it.
        EXPECT_EQ(peer.tail, "45");
        if (answer == IDYES) {
            EXPECT_EQ(driver.Answered(), (std::vector<std::wstring>{Messages->Modforce, Messages->WriteOk}));
            EXPECT_EQ(peer.blocks, kRadioBytes / kRadioBlockSize);
            EXPECT_EQ(peer.memory[0], AppState->Image[kRadioOffset]);
            EXPECT_TRUE(okEnabled);
        } else {
            EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->Modforce});
            EXPECT_EQ(peer.blocks, 0);
            EXPECT_FALSE(okEnabled);
        }
    }
}

TEST_F(SerialRadioWriteTest, ARadioOfAnotherModelIsRefusedOnce) {
    ModelTable->Add(new TMacType(L"QVMB", L"Eight channels", 8));
    FillImageToWrite();
    RadioPeer::Command("reset model=QVMB fault=trail:3");
    auto dialog = Patient(std::unique_ptr<TfWriteRadio>(CreateForm<TfWriteRadio>(nullptr)));
    DialogDriver driver(kTransferWaitMs);
    ClickOk(driver, dialog.get());
    driver.AnswerMessageBox(IDOK);
    ClickCancel(driver, dialog.get());
    dialog->ShowModal();
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->ModError});
    const RadioPeerState peer = RadioPeer::Dump();
    EXPECT_EQ(peer.ends, 1);
    EXPECT_EQ(peer.blocks, 0);
    EXPECT_EQ(peer.tail, "45");
}

// Each fault ends the write with one ComError and the dialog closes; only the
// identification block and the write time (once the model check passed) changed.
// After the radio's last answer the program sent exactly the request left
// unanswered (a block write: that block of the image).
TEST_F(SerialRadioWriteTest, AFailingRadioEndsTheWriteWithOneMessage) {
    const struct {
        const char* fault;
        const char* tail;  // or, with unansweredBlock set, that block's write
        int unansweredBlock;
        bool okBeforeMessage;  // a handshake time-out leaves Ok disabled; a block time-out enables it
    } cases[] = {
        {"silence", "50524f4752414d", -1, false},
        {"noident", "02", -1, false},
        {"noack", "", -1, true},
        {"drop:3", nullptr, 3, true},
        {"disconnect:20", nullptr, 20, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        FillImageToWrite();
        const TRadioImage image = AppState->Image;
        RadioPeer::Command(std::string("reset fault=") + c.fault);
        auto dialog = Patient(std::unique_ptr<TfWriteRadio>(CreateForm<TfWriteRadio>(nullptr)));
        DialogDriver driver(kTransferWaitMs);
        ClickOk(driver, dialog.get());
        bool okBeforeMessage = false;
        driver.Then([] { return qvtest::FindThreadWindow(L"#32770") != nullptr; },
                    [&] { okBeforeMessage = dialog->btnOk->Enabled(); });
        driver.AnswerMessageBox(IDOK);
        dialog->ShowModal();
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->ComError});
        EXPECT_EQ(okBeforeMessage, c.okBeforeMessage);
        EXPECT_EQ(AppState->Modified, 0);
        for (int i = 0; i < kImageSize; ++i) {
            if ((i >= kIdentOffset && i < kIdentOffset + 8) || (i >= kTimeStampOffset && i < kTimeStampOffset + 7))
                continue;
            ASSERT_EQ(AppState->Image[i], image[i]) << "offset " << i;
        }
        EXPECT_EQ(qvtest::FindThreadWindow(L"#32770"), nullptr);
        std::string tail = c.tail ? c.tail : "";
        if (c.unansweredBlock >= 0) {
            const int address = c.unansweredBlock * kRadioBlockSize;
            const uint8_t request[] = {kRadioWrite, static_cast<uint8_t>(address >> 8),
                                       static_cast<uint8_t>(address & 0xFF), kRadioBlockSize};
            tail = RadioPeer::Hex(request, 4) + RadioPeer::Hex(&image[kRadioOffset + address], kRadioBlockSize);
        }
        EXPECT_EQ(RadioPeer::Dump().tail, tail);
    }
}

// The radio stops answering halfway through (the write of block 20): the
// message comes the block time-out after its last answer.
TEST_F(SerialRadioWriteTest, ARadioThatStopsAnsweringIsReportedAfterTheBlockTimeOut) {
    FillImageToWrite();
    RadioPeer::Command("reset fault=disconnect:20");
    std::unique_ptr<TfWriteRadio> dialog(CreateForm<TfWriteRadio>(nullptr));
    ExpectTheStallReportedInTime(dialog.get());
    EXPECT_EQ(RadioPeer::Dump().blocks, 21);
}

// ---- The port name ----

// A port name whose number is no number (a hand-edited settings file) gives
// LPortError naming the port; the dialog closes and nothing else happens.
using RadioPortNameTest = AppFixture;

TEST_F(RadioPortNameTest, ARadioDialogRefusesAPortNameWithoutANumber) {
    StartUp();
    for (const wchar_t* name : {L"COMx", L"COM", L"COM1a", L"COM99999999"}) {
        for (const bool read : {true, false}) {
            SCOPED_TRACE(testing::Message() << std::string(name, name + wcslen(name)) << (read ? " read" : " write"));
            AppState->PortName = name;
            const TRadioImage image = AppState->Image;
            std::unique_ptr<TfRadioLink> dialog(read ? static_cast<TfRadioLink*>(CreateForm<TfReadRadio>(nullptr))
                                                     : CreateForm<TfWriteRadio>(nullptr));
            DialogDriver driver;
            driver.AnswerMessageBox(IDOK);
            dialog->ShowModal();  // closes by itself
            EXPECT_TRUE(driver.Done());
            EXPECT_FALSE(driver.TimedOut());
            EXPECT_EQ(driver.Answered(), std::vector<std::wstring>{Messages->LPortError + L"\r\n" + name});
            EXPECT_EQ(dialog->myPort->ComNumber(), 0);
            EXPECT_FALSE(dialog->myPort->Open());
            EXPECT_TRUE(AppState->Image == image);
        }
    }
}

}  // namespace
