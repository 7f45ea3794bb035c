// Measures an open serial port: the CPU time it takes while idle, and the time
// from sending a byte to the 0x7E01 notification of the peer's answer.
//
//   tools/bench comm_bench
// or by hand, from any folder:
//   tools/wine-run --peer tools/peers/comm-test [--modem-lines build/tools/libserial-line.so]
//                  build/benchmarks/comm_bench.exe
//
// The latency is a round trip (our write, the peer's answer, the notification),
// so it bounds the arrival-to-notification time from above.
#include "framework/rtl/win32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "comm/ser_com_port.h"

namespace {

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

double NowMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Runs the message loop until `done` or `ms` pass, waiting for messages without spinning.
template <class Done>
bool Pump(Done done, double ms) {
    const double end = NowMs() + ms;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (done()) return true;
        const double left = end - NowMs();
        if (left <= 0) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left) + 1, QS_ALLINPUT);
    }
}

class Probe : public TObject {
public:
    double notifiedAt = 0;
    int received = 0;
    void Avail(TObject* CP, Word Count) {
        notifiedAt = NowMs();
        auto* port = static_cast<TSerCustomComPort*>(CP);
        for (Word i = 0; i < Count; ++i) port->ReadByte();
        received += Count;
    }
};

}  // namespace

int main() {
    const char* com = std::getenv("QV_TEST_COM");
    if (com == nullptr) {
        std::fprintf(stderr, "run under tools/wine-run --peer tools/peers/comm-test\n");
        return 2;
    }
    Probe probe;
    TSerComPort port(nullptr);
    port.SetComNumber(static_cast<Word>(std::atoi(com)));
    port.SetBaud(2400);
    port.SetStopBits(2);
    port.SetOnTriggerAvail(TTriggerAvailEvent(&probe, &Probe::Avail));
    port.SetOpen(true);

    // Idle: nothing on the line for 5 s while the message loop waits.
    Pump([] { return false; }, 500);
    const double cpuBefore = CpuSeconds();
    const double wallBefore = NowMs();
    Pump([] { return false; }, 5000);
    const double idleCpu = CpuSeconds() - cpuBefore;
    const double idleWall = (NowMs() - wallBefore) / 1000.0;

    // Latency: 200 single bytes, each answered by the peer.
    std::vector<double> latencies;
    for (int i = 0; i < 200; ++i) {
        const Byte value = static_cast<Byte>('A' + i % 26);
        const int before = probe.received;
        const double sent = NowMs();
        port.WriteBlock(&value, 1);
        if (!Pump([&] { return probe.received > before; }, 2000)) {
            std::printf("no answer to byte %d\n", i);
            continue;
        }
        latencies.push_back(probe.notifiedAt - sent);
    }
    port.SetOpen(false);
    std::sort(latencies.begin(), latencies.end());
    const auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(q * (latencies.size() - 1))];
    };
    std::printf("idle: %.3f s CPU over %.2f s = %.2f%% of one core\n", idleCpu, idleWall, 100.0 * idleCpu / idleWall);
    std::printf("round trip to 0x7E01 over %zu bytes: median %.2f ms, 90%% %.2f ms, max %.2f ms\n", latencies.size(),
                at(0.5), at(0.9), at(1.0));
    return 0;
}
