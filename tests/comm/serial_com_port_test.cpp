// The port component over a real serial line, with tools/peers/comm-test on the
// other end: it answers each byte with the byte plus one, and takes commands.
#include "framework/rtl/win32.h"
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "comm/ser_com_port.h"
#include "framework/rtl/handles.h"
#include "tests/comm/modal_form_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

namespace {

constexpr Byte kStartStream = 0xF0, kStopStream = 0xF1, kSend64 = 0xF2, kGoDeaf = 0xF3, kHangUp = 0xFE;

// Timing tolerances of the serial runs.
// Bound on the wait for the peer to have answered everything: it may first sit
// out a deaf spell (2 s) and then answer a backlog of some kilobytes.
constexpr DWORD kPeerSettleMs = 15000;
// How long each attempt to back up the line waits to see output stay pending.
constexpr DWORD kBackUpPollMs = 50;
// The free room of a backed-up output ring counts as settled when it has not
// changed for this long: the output thread hands the line a chunk at a time.
constexpr DWORD kOutputSteadyMs = 400;
// A discard of pending output ends within the 5 s the dispatcher gives the
// output thread to acknowledge it, and the slack of a loaded machine.
constexpr ULONGLONG kDiscardBoundMs = 15000;
// The span over which the CPU load of a port on a dead line is measured, and
// the load that counts as a worker spinning (half a core).
constexpr DWORD kLoadSpanMs = 1000;
constexpr double kSpinningLoad = 0.5;
// Bound on the wait for the threads the system started for a closed port to
// end: Wine serves each wait for port events with a thread of its own, which
// ends by itself a moment after the wait it served, i.e. after the close.
constexpr DWORD kSystemThreadEndMs = 5000;

// Collects what a port's events deliver.
class Listener : public TObject {
public:
    std::string received;
    std::vector<Word> messages;
    std::vector<Word> triggerHandles;
    std::vector<Word> dataValues;
    std::vector<Word> dataTriggers, timerTriggers, statusTriggers;
    int outSent = 0, outFree = 0, outUsed = 0, modem = 0, opened = 0, closed = 0;
    DWORD thread = 0;
    bool closeInside = false;
    bool readNothing = false;

    void Trigger(TObject*, Word Msg, Word TriggerHandle, Word Data) {
        messages.push_back(Msg);
        triggerHandles.push_back(TriggerHandle);
        dataValues.push_back(Data);
        thread = GetCurrentThreadId();
    }
    void Avail(TObject* CP, Word Count) {
        auto* port = static_cast<TSerCustomComPort*>(CP);
        if (closeInside) {
            port->SetOpen(false);
            return;
        }
        if (readNothing) return;
        for (Word i = 0; i < Count; ++i) received += static_cast<char>(port->ReadByte());
    }
    void Data(TObject*, Word TriggerHandle) { dataTriggers.push_back(TriggerHandle); }
    void Timer(TObject*, Word TriggerHandle) { timerTriggers.push_back(TriggerHandle); }
    void Status(TObject*, Word TriggerHandle) { statusTriggers.push_back(TriggerHandle); }
    void OutSent(TObject*) { ++outSent; }
    void OutFree(TObject*) { ++outFree; }
    void OutUsed(TObject*) { ++outUsed; }
    void Modem(TObject*) { ++modem; }
    void Opened(TObject*) { ++opened; }
    void Closed(TObject*) { ++closed; }

    void Attach(TSerCustomComPort& port) {
        port.SetOnTrigger(TTriggerEvent(this, &Listener::Trigger));
        port.SetOnTriggerAvail(TTriggerAvailEvent(this, &Listener::Avail));
        port.SetOnPortOpen(TNotifyEvent(this, &Listener::Opened));
        port.SetOnPortClose(TNotifyEvent(this, &Listener::Closed));
    }
};

// A port set up as the radio link uses it: 2400 baud, 8 data bits, no parity, 2 stop bits.
struct RadioPort {
    Listener listener;  // outlives the port
    TSerComPort port{nullptr};

    RadioPort() {
        port.SetComNumber(static_cast<Word>(qvtest::TestComPort()));
        port.SetBaud(2400);
        port.SetDataBits(8);
        port.SetParity(pNone);
        port.SetStopBits(2);
        listener.Attach(port);
    }
    void Send(const std::string& bytes) { port.WriteBlock(bytes.data(), static_cast<Word>(bytes.size())); }
    void Send(Byte command) { port.WriteBlock(&command, 1); }
};

// The ids of this process's running threads.
std::set<DWORD> ProcessThreads() {
    const TKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    std::set<DWORD> threads;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) threads.insert(entry.th32ThreadID);
    return threads;
}

DWORD ProcessHandleCount() {
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

// Waits until the peer has answered everything sent so far and stopped any
// stream: it answers in order, so the answer to a marker comes last.
void Settle(RadioPort& radio) {
    radio.listener.readNothing = false;
    radio.listener.received.clear();
    radio.Send(kStopStream);
    radio.Send("M");
    EXPECT_TRUE(qvtest::PumpUntil(
        [&] { return !radio.listener.received.empty() && radio.listener.received.back() == 'N'; }, kPeerSettleMs));
    radio.listener.received.clear();
}

// Each test starts on a quiet line, whatever ran before it: nothing streaming,
// nothing left to answer.
class SerialComPortTest : public testing::Test {
protected:
    void SetUp() override {
        RadioPort radio;
        radio.port.SetOpen(true);
        Settle(radio);
        radio.port.SetOpen(false);
    }
};

std::string ReadFileText(const String& name) {
    std::ifstream file(name.c_str(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST_F(SerialComPortTest, ExchangesBytesAt2400Baud8N2AndRaisesEventsOnTheUserInterfaceThread) {
    RadioPort radio;
    radio.port.SetOpen(true);
    ASSERT_TRUE(radio.port.Open());
    EXPECT_EQ(radio.listener.opened, 1);
    DCB state{};
    state.DCBlength = sizeof(state);
    ASSERT_TRUE(GetCommState(radio.port.CurrentDispatcher()->ComHandle(), &state));
    EXPECT_EQ(state.BaudRate, 2400u);
    EXPECT_EQ(state.ByteSize, 8);
    EXPECT_EQ(state.Parity, NOPARITY);
    EXPECT_EQ(state.StopBits, TWOSTOPBITS);

    // The handshake goes out one byte at a time, as the radio dialogs send it.
    // On an idle line each byte is written as it is queued: nothing is left
    // pending for the output thread, so the dialogs' drain check passes at once.
    for (char c : std::string("PROGRAM")) {
        radio.Send(std::string(1, c));
        EXPECT_EQ(radio.port.PendingOutputCount(), 0) << c;
    }
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() >= 7; }));
    EXPECT_EQ(radio.listener.received, "QSPHSBN");
    ASSERT_FALSE(radio.listener.messages.empty());
    for (size_t i = 0; i < radio.listener.messages.size(); ++i) {
        EXPECT_EQ(radio.listener.messages[i], SER_TRIGGERAVAIL);
        EXPECT_EQ(radio.listener.triggerHandles[i], radio.listener.dataValues[i]);  // the byte count, twice
        EXPECT_GE(radio.listener.dataValues[i], 1);
    }
    EXPECT_EQ(radio.listener.thread, GetCurrentThreadId());
    EXPECT_FALSE(radio.port.ByteAvailable());

    // A block of 64 bytes arrives whole, whatever batches it comes in.
    radio.listener.received.clear();
    radio.Send(kSend64);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() >= 64; }));
    for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<Byte>(radio.listener.received[i]), i);

    radio.port.SetOpen(false);
    EXPECT_FALSE(radio.port.Open());
    EXPECT_EQ(radio.listener.closed, 1);
    EXPECT_EQ(radio.port.PendingOutputCount(), 0);
}

TEST_F(SerialComPortTest, ReopensManyTimesWithoutLeakingThreadsHandlesOrEvents) {
    RadioPort radio;
    const auto cycle = [&](int round) {
        radio.port.SetOpen(true);
        radio.listener.received.clear();
        const std::string probe(1, static_cast<char>('A' + round % 26));
        radio.Send(probe);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() >= 1; })) << round;
        EXPECT_EQ(radio.listener.received, std::string(1, static_cast<char>(probe[0] + 1)));
        radio.port.SetOpen(false);
    };
    cycle(0);
    cycle(1);  // the first rounds settle what the process keeps once
    const std::set<DWORD> before = ProcessThreads();
    const DWORD handles = ProcessHandleCount();
    for (int round = 2; round < 42; ++round) cycle(round);
    // Every thread started during the rounds ends: each close waits for the
    // port's own ones, and the system's end by themselves soon after.
    std::vector<DWORD> started;
    EXPECT_TRUE(qvtest::PumpUntil(
        [&] {
            const std::set<DWORD> now = ProcessThreads();
            started.clear();
            std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(started));
            return started.empty();
        },
        kSystemThreadEndMs))
        << started.size() << " threads started during the rounds still run";
    EXPECT_LE(ProcessHandleCount(), handles + 2);  // no growth with the 40 rounds
    EXPECT_EQ(radio.listener.opened, 42);
    EXPECT_EQ(radio.listener.closed, 42);
}

TEST_F(SerialComPortTest, DiscardsInputAndOutputAndCountsPendingOutput) {
    RadioPort radio;
    radio.listener.readNothing = true;  // received bytes stay in the input ring
    radio.port.SetOpen(true);
    radio.Send("abc");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.port.CurrentDispatcher()->InputCount() == 3; }));
    EXPECT_TRUE(radio.port.ByteAvailable());
    radio.port.DiscardInput();
    EXPECT_FALSE(radio.port.ByteAvailable());
    EXPECT_THROW(radio.port.ReadByte(), EBufferIsEmpty);

    // The peer stops reading: the line backs up and output stays pending.
    radio.Send(kGoDeaf);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.port.PendingOutputCount() == 0; }));
    const std::vector<char> block(4000, 'x');
    bool pending = false;
    for (int i = 0; i < 40 && !pending; ++i) {
        if (radio.port.CurrentDispatcher()->OutputFree() >= 4000) radio.port.WriteBlock(block.data(), 4000);
        pending = qvtest::PumpUntil([&] { return radio.port.PendingOutputCount() > 0; }, kBackUpPollMs);
    }
    ASSERT_TRUE(pending) << "the line never backed up";
    // The output thread may still be handing bytes to the line: wait until the
    // free room stops changing, or a block sized from it could fit after all.
    int free = radio.port.CurrentDispatcher()->OutputFree();
    ULONGLONG steadySince = GetTickCount64();
    ASSERT_TRUE(qvtest::PumpUntil(
        [&] {
            const int now = radio.port.CurrentDispatcher()->OutputFree();
            if (now != free) {
                free = now;
                steadySince = GetTickCount64();
            }
            return GetTickCount64() - steadySince >= kOutputSteadyMs;
        },
        kPeerSettleMs))
        << "the output ring kept draining into a deaf line";
    // One byte more than the free room (none at all when the ring is full) is refused whole.
    const std::vector<char> more(static_cast<size_t>(free) + 1, 'y');
    EXPECT_THROW(radio.port.WriteBlock(more.data(), static_cast<Word>(more.size())), EOutputBufferTooSmall);
    const ULONGLONG start = GetTickCount64();
    radio.port.DiscardOutput();
    EXPECT_LT(GetTickCount64() - start, kDiscardBoundMs);
    EXPECT_EQ(radio.port.PendingOutputCount(), 0);
    Settle(radio);  // the peer answers its backlog once it listens again
    EXPECT_TRUE(radio.port.Open());
    radio.port.SetOpen(false);
}

TEST_F(SerialComPortTest, FiresDataTimerAndStatusTriggers) {
    RadioPort radio;
    Listener& l = radio.listener;
    radio.port.SetOnTriggerData(TTriggerDataEvent(&l, &Listener::Data));
    radio.port.SetOnTriggerTimer(TTriggerTimerEvent(&l, &Listener::Timer));
    radio.port.SetOnTriggerStatus(TTriggerStatusEvent(&l, &Listener::Status));
    radio.port.SetOnTriggerOutSent(TNotifyEvent(&l, &Listener::OutSent));
    radio.port.SetOnTriggerOutbuffFree(TNotifyEvent(&l, &Listener::OutFree));
    radio.port.SetOnTriggerOutbuffUsed(TNotifyEvent(&l, &Listener::OutUsed));
    radio.port.SetOnTriggerModemStatus(TNotifyEvent(&l, &Listener::Modem));
    radio.port.SetOpen(true);

    // Data trigger: "sb" matches the peer's answer to "ra", ignoring case.
    const int data = radio.port.AddDataTrigger("sb", true);
    radio.Send("xRA");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !l.dataTriggers.empty() && l.received.size() >= 3; }));
    EXPECT_EQ(l.dataTriggers, std::vector<Word>{static_cast<Word>(data)});
    EXPECT_EQ(l.received, "ySB");

    // Timer trigger: two ticks of 55 ms.
    const int timer = radio.port.AddTimerTrigger();
    const ULONGLONG armed = GetTickCount64();
    radio.port.SetTimerTrigger(timer, 2, true);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !l.timerTriggers.empty(); }));
    EXPECT_EQ(l.timerTriggers[0], timer);
    EXPECT_GE(GetTickCount64() - armed, kTickMs);

    // Output sent fires once the queued bytes have been written out.
    const int sent = radio.port.AddStatusTrigger(stOutSent);
    radio.port.SetStatusTrigger(sent, 0, true);
    radio.Send("z");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return l.outSent == 1; }));
    EXPECT_EQ(radio.port.PendingOutputCount(), 0);
    const int free = radio.port.AddStatusTrigger(stOutBuffFree);
    radio.port.SetStatusTrigger(free, 100, true);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return l.outFree == 1; }));
    const int used = radio.port.AddStatusTrigger(stOutBuffUsed);
    radio.port.SetStatusTrigger(used, 0, true);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return l.outUsed == 1; }));
    EXPECT_EQ(l.statusTriggers.size(), 3u);
    for (Word handle : l.statusTriggers) EXPECT_TRUE(handle == sent || handle == free || handle == used);

    EXPECT_THROW(radio.port.SetTimerTrigger(9999, 1, true), EBadTriggerHandle);
    radio.port.RemoveTrigger(timer);
    EXPECT_THROW(radio.port.RemoveTrigger(timer), EBadTriggerHandle);
    radio.port.SetOpen(false);
}

TEST_F(SerialComPortTest, FiresTheModemStatusTriggerWhenALineDiffersFromTheWantedState) {
    if (!qvtest::TestLineHasModemLines())
        GTEST_SKIP() << "this run's line reports no modem lines (a pseudo-terminal without the cable shim)";
    RadioPort radio;
    radio.port.SetOnTriggerModemStatus(TNotifyEvent(&radio.listener, &Listener::Modem));
    radio.port.SetOpen(true);
    // The cable reports CTS up: a trigger wanting it down fires.
    ASSERT_TRUE(radio.port.ModemStatus() & kLineCTS);
    const int modem = radio.port.AddStatusTrigger(stModem);
    radio.port.SetStatusTrigger(modem, (kLineCTS << 8) | 0, true);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.modem == 1; }));
    radio.port.SetOpen(false);
}

// The event thread waits for the driver's events only while a modem or line
// status trigger wants them: a pending wait costs every exchange (under Wine a
// helper thread polls the device each millisecond for it).
TEST_F(SerialComPortTest, WaitsForDeviceEventsOnlyWhileAModemOrLineTriggerIsSet) {
    if (!qvtest::TestLineHasModemLines())
        GTEST_SKIP() << "this run's line reports no modem lines (a pseudo-terminal without the cable shim)";
    for (const int kind : {stModem, stLine}) {
        SCOPED_TRACE(kind);
        RadioPort radio;
        radio.port.SetOpen(true);
        TSerBaseDispatcher* dispatcher = radio.port.CurrentDispatcher();
        radio.Send("PROGRAM");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() >= 7; }));
        EXPECT_FALSE(dispatcher->WaitingForDeviceEvents());
        const int trigger = radio.port.AddStatusTrigger(kind);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return dispatcher->WaitingForDeviceEvents(); }));
        radio.port.RemoveTrigger(trigger);
        radio.port.SetOpen(false);
    }
}

TEST_F(SerialComPortTest, ClosingWhileBytesArriveAndFromInsideAHandlerIsSafe) {
    RadioPort radio;
    for (int round = 0; round < 5; ++round) {
        radio.port.SetOpen(true);
        radio.Send(kStartStream);
        ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() > 100; }));
        radio.port.SetOpen(false);
        EXPECT_FALSE(radio.port.Open());
        radio.listener.received.clear();
    }
    // Closed from its own data-available handler: finishes once the handler returned.
    radio.port.SetOpen(true);
    radio.listener.closeInside = true;
    radio.Send(kStartStream);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !radio.port.Open() && radio.port.PortWindow() == nullptr; }));
    radio.listener.closeInside = false;
    // And it opens again: the stream is still running.
    radio.port.SetOpen(true);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() > 10; }));
    radio.port.SetOpen(false);
}

TEST_F(SerialComPortTest, WritesTraceAndLogFilesWhenClosed) {
    const qvtest::TempFolder folder;  // runs of this suite may overlap
    const String trace = folder.File(L"comm_test.trc");
    const String log = folder.File(L"comm_test.log");
    RadioPort radio;
    radio.port.SetTraceName(trace);
    radio.port.SetLogName(log);
    radio.port.SetOpen(true);
    radio.port.SetTracing(tlOn);
    radio.port.SetLogging(tlOn);
    EXPECT_EQ(radio.port.Tracing(), tlOn);
    radio.Send("PROGRAM");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() >= 7; }));
    radio.port.SetOpen(false);
    EXPECT_EQ(radio.port.Tracing(), tlOff);
    EXPECT_EQ(radio.port.Logging(), tlOff);

    EXPECT_EQ(ReadFileText(trace), "Transmit: PROGRAM\r\n\r\nReceive: QSPHSBN\r\n");
    const std::string text = ReadFileText(log);
    EXPECT_EQ(text.rfind("SERIAL v4.05\r\nCompiler : Unknown\r\nOperating System : ", 0), 0u);
    EXPECT_NE(text.find("\r\nDevice: COM" + std::to_string(qvtest::TestComPort()) + "\r\nDate/time: "),
              std::string::npos);
    EXPECT_NE(text.find("Time      Type      SubType       Data      OtherData\r\n"
                        "--------  --------  ------------  --------  ---------\r\n"),
              std::string::npos);
    // The write of the block, with its bytes after the fixed columns.
    EXPECT_NE(text.find("Dispatch  WriteCom      00000007  PROGRAM\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Dispatch  ReadCom       0000000"), std::string::npos) << text;
    EXPECT_NE(text.find("Trigger   Avail         0000000"), std::string::npos) << text;

    // Appending adds to what the file holds; a file that cannot be made is an error.
    radio.port.SetTracing(tlOn);
    radio.port.SetOpen(true);
    radio.Send("A");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() >= 8; }));
    radio.port.SetTracing(tlAppend);
    EXPECT_EQ(radio.port.Tracing(), tlOff);
    EXPECT_EQ(ReadFileText(trace), "Transmit: PROGRAM\r\n\r\nReceive: QSPHSBN\r\nTransmit: A\r\n\r\nReceive: B\r\n");
    radio.port.SetTraceName(folder.File(L"no such folder\\comm_test.trc"));
    radio.port.SetTracing(tlOn);
    radio.Send("A");
    ASSERT_TRUE(qvtest::PumpUntil([&] { return radio.listener.received.size() >= 9; }));
    try {
        radio.port.SetTracing(tlDump);
        ADD_FAILURE() << "no error for a trace file in a missing folder";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.ErrorCode, 3);
        EXPECT_EQ(error.Message(), L"Path not found");
    }
    EXPECT_EQ(radio.port.Tracing(), tlOff);
    radio.port.SetOpen(false);
    DeleteFileW(trace.c_str());
    DeleteFileW(log.c_str());
}

// The port selection form with the serial pair: COMn exists, the peer on its other end.
TEST_F(SerialComPortTest, PortSelectionFormListsAPortInUseAndOpensThePortChosenWithOk) {
    const int number = qvtest::TestComPort();
    const String name = L"COM" + std::to_wstring(number);
    {
        // Held open by another handle, the port is still listed.
        TKernelHandle held(CreateFileW((L"\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
        ASSERT_TRUE(held);
        std::unique_ptr<TComSelectForm> form(CreateForm<TComSelectForm>(nullptr));
        held.Reset();
        EXPECT_GE(ItemOf(*form, name), 0);
        EXPECT_EQ(ItemOf(*form, L"COM199"), -1);
    }

    TSerComPort port(nullptr);
    ModalFormDriver driver([&](TComSelectForm& form) {
        const int item = ItemOf(form, name);
        ASSERT_GE(item, 0);
        SendMessageW(form.PortsComboBox->Handle(), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
        Click(form.OkBtn);
    });
    port.SetOpen(true);
    EXPECT_TRUE(driver.Ran());
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(port.ComNumber(), number);
    port.SetOpen(false);
}

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The peer is gone afterwards: the suite has a run (and a line) of its own.
TEST(SerialHangUpTest, PeerThatHangsUpGivesACleanErrorWithoutSpinning) {
    RadioPort radio;
    radio.port.SetOpen(true);
    radio.Send(kHangUp);
    // Writing on goes wrong visibly: the failed write is reported on the next one.
    int code = 0;
    const bool refused = qvtest::PumpUntil([&] {
        try {
            radio.Send("x");
        } catch (const EPutBlockFail& error) {
            code = error.ErrorCode();
            return true;
        }
        return false;
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(code, -3004);
    const double before = ProcessCpuSeconds();
    const ULONGLONG start = GetTickCount64();
    qvtest::PumpFor(kLoadSpanMs);
    const double load = (ProcessCpuSeconds() - before) / ((GetTickCount64() - start) / 1000.0);
    EXPECT_LT(load, kSpinningLoad) << "a worker spins on the dead line";
    radio.port.SetOpen(false);
    EXPECT_FALSE(radio.port.Open());
}

}  // namespace
