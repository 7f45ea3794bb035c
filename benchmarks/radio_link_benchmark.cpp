// The radio read and write against the radio peer at 2400 baud: the program's
// dialogs (Ok to the end of the transfer) against a minimal client of the same
// protocol (the same bytes and pauses through plain CreateFile, ReadFile and
// WriteFile on the same port), alternating in one run; medians and their ratio.
//
//   tools/bench radio_link_benchmark
// or by hand, from any folder:
//   tools/wine-run --peer tools/peers/radio build/benchmarks/radio_link_benchmark.exe
//
// The dialog's time ends when its ReadOk or WriteOk box comes up, right after
// the end byte left; the client's when it has sent the end byte.
#include "framework/rtl/win32.h"
#include "benchmarks/timing.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/image_file.h"
#include "app/language.h"
#include "app/model_tables.h"
#include "app/read_radio.h"
#include "app/write_radio.h"
#include "controls/editors/buttonspin/push_button.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/units.h"

namespace {

constexpr int kRuns = 5;
constexpr int kBlocks = kRadioEndAddress / kRadioBlockSize;
constexpr DWORD kAnswerWaitMs = 450;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::wstring DevicePath(int com) { return L"\\\\.\\COM" + std::to_wstring(com); }

TKernelHandle OpenPort(int com) {
    return TKernelHandle(
        CreateFileW(DevicePath(com).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
}

// Puts the peer back to its defaults (2400 baud pacing, a QVMA radio) between runs.
bool ResetPeer(int com) {
    const TKernelHandle port = OpenPort(com);
    if (!port) return false;
    COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, 100, 0, 0};
    SetCommTimeouts(port, &timeouts);
    const std::string frame = "\x1bQVPEER:reset\n";
    DWORD written = 0;
    if (!WriteFile(port, frame.data(), static_cast<DWORD>(frame.size()), &written, nullptr)) return false;
    std::string received;
    const auto start = Clock::now();
    while (MillisecondsSince(start) < 5000) {
        char buffer[256];
        DWORD count = 0;
        if (!ReadFile(port, buffer, sizeof(buffer), &count, nullptr)) return false;
        received.append(buffer, count);
        if (received.find("\nOK \n") != std::string::npos) return true;
    }
    return false;
}

// ---- The minimal client ----

class MinimalClient {
public:
    explicit MinimalClient(int com) : port_(OpenPort(com)) {
        if (!port_) return;
        DCB dcb{};
        dcb.DCBlength = sizeof(dcb);
        GetCommState(port_, &dcb);
        dcb.BaudRate = 2400;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = TWOSTOPBITS;
        dcb.fBinary = TRUE;
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = dcb.fOutX = dcb.fInX = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        SetCommState(port_, &dcb);
        // A read returns once its count arrived, or after the step's time-out.
        COMMTIMEOUTS timeouts{0, 0, kAnswerWaitMs, 0, 0};
        SetCommTimeouts(port_, &timeouts);
    }

    bool Open() const { return static_cast<bool>(port_); }

    // Ok to the end byte sent; false when an answer did not come.
    bool Transfer(bool write) {
        Sleep(450);
        PurgeComm(port_, PURGE_RXCLEAR | PURGE_TXCLEAR);
        Sleep(50);
        const Byte handshake[] = {'P', 'R', 'O', 'G', 'R', 'A', 'M'};
        for (size_t i = 0; i < std::size(handshake); ++i) {
            Send(&handshake[i], 1);
            if (i + 1 < std::size(handshake)) Sleep(2);
        }
        if (!Receive(1)) return false;
        Sleep(5);
        if (!Request({kRadioIdentify}, 16, write)) return false;
        if (!Request({kRadioAck}, 1, write) || buffer_[0] != kRadioAck) return false;
        for (int block = 0; block < kBlocks; ++block) {
            const Byte high = static_cast<Byte>(block * kRadioBlockSize >> 8);
            const Byte low = static_cast<Byte>(block * kRadioBlockSize & 0xFF);
            if (write) {
                std::array<Byte, 12> request{kRadioWrite, high, low, kRadioBlockSize};
                for (int i = 0; i < kRadioBlockSize; ++i)
                    request[4 + i] = AppState->Image[static_cast<size_t>(kRadioOffset + block * kRadioBlockSize + i)];
                Send(request.data(), static_cast<DWORD>(request.size()));
                Drain(write);
                if (!Receive(1) || buffer_[0] != kRadioAck) return false;
            } else {
                if (!Request({kRadioRead, high, low, kRadioBlockSize}, 12, write)) return false;
                if (!Request({kRadioAck}, 1, write) || buffer_[0] != kRadioAck) return false;
            }
        }
        const Byte end = kRadioEnd;
        Send(&end, 1);
        Drain(write);
        return true;
    }

private:
    void Send(const Byte* bytes, DWORD count) {
        DWORD written = 0;
        WriteFile(port_, bytes, count, &written, nullptr);
    }
    // The dialogs' wait for the output to leave: 20 ms pauses (write: 50 ms).
    void Drain(bool write) {
        for (int pauses = 0; pauses <= (write ? 100 : 50); ++pauses) {
            DWORD errors = 0;
            COMSTAT status{};
            if (!ClearCommError(port_, &errors, &status) || status.cbOutQue == 0) return;
            Sleep(write ? 50 : 20);
        }
    }
    bool Receive(DWORD count) {
        DWORD got = 0;
        return ReadFile(port_, buffer_.data(), count, &got, nullptr) && got == count;
    }
    bool Request(std::initializer_list<Byte> bytes, DWORD answer, bool write) {
        Send(bytes.begin(), static_cast<DWORD>(bytes.size()));
        Drain(write);
        return Receive(answer);
    }

    TKernelHandle port_;
    std::array<Byte, 64> buffer_{};
};

// ---- The dialogs ----

// Clicks Ok once the dialog shows, notes when its closing message box comes up
// and answers it; closes a write dialog, which stays open after a write. The
// driving timer is off from the click to the box: its ticks would wake the
// dialog's thread a hundred times a second during the transfer, which neither
// a user nor the minimal client adds.
struct DialogRun {
    TfRadioLink* dialog = nullptr;
    bool closeAfterBox = false;
    UINT_PTR timer = 0;
    Clock::time_point start{};
    Clock::time_point end{};
    bool clicked = false;
    bool boxSeen = false;
    std::wstring boxText;
};

DialogRun* current = nullptr;

void CALLBACK DriveTimer(HWND, UINT, UINT_PTR, DWORD);

LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && current != nullptr && !current->boxSeen) {
        const HWND window = reinterpret_cast<HWND>(wParam);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring(name) == L"#32770") {
            current->end = Clock::now();
            current->boxSeen = true;
            wchar_t text[256] = {};
            GetDlgItemTextW(window, 0xFFFF, text, 256);
            current->boxText = text;
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            if (current->closeAfterBox) current->timer = SetTimer(nullptr, 0, 10, DriveTimer);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK DriveTimer(HWND, UINT, UINT_PTR, DWORD) {
    DialogRun* run = current;
    if (run == nullptr) return;
    TfRadioLink* dialog = run->dialog;
    if (!run->clicked) {
        if (!IsWindowVisible(dialog->Handle()) || !dialog->btnOk->Enabled()) return;
        run->clicked = true;
        KillTimer(nullptr, run->timer);
        run->timer = 0;
        run->start = Clock::now();
        dialog->btnOk->Click();
        return;
    }
    if (run->closeAfterBox && run->boxSeen && dialog->btnOk->Enabled()) dialog->Close();
}

// Ok to the closing box of one dialog run; negative when the transfer failed.
template <class Dialog>
double DialogTransfer(bool write, const std::wstring& expected) {
    std::unique_ptr<Dialog> dialog(CreateForm<Dialog>(nullptr));
    DialogRun run;
    run.dialog = dialog.get();
    run.closeAfterBox = write;
    current = &run;
    const HHOOK hook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    run.timer = SetTimer(nullptr, 0, 10, DriveTimer);
    dialog->ShowModal();
    if (run.timer != 0) KillTimer(nullptr, run.timer);
    UnhookWindowsHookEx(hook);
    current = nullptr;
    if (!run.boxSeen || run.boxText != expected) return -1;
    return std::chrono::duration<double, std::milli>(run.end - run.start).count();
}

struct Figures {
    std::vector<double> dialog;
    std::vector<double> client;
};

bool Measure(int com, bool write, Figures& figures) {
    for (int run = 0; run < kRuns; ++run) {
        if (!ResetPeer(com)) return false;
        const double dialogMs = write ? DialogTransfer<TfWriteRadio>(true, Messages->WriteOk)
                                      : DialogTransfer<TfReadRadio>(false, Messages->ReadOk);
        if (dialogMs < 0) return false;
        figures.dialog.push_back(dialogMs);
        if (!ResetPeer(com)) return false;
        MinimalClient client(com);
        if (!client.Open()) return false;
        const auto start = Clock::now();
        if (!client.Transfer(write)) return false;
        figures.client.push_back(MillisecondsSince(start));
    }
    return true;
}

void Print(const char* what, const Figures& figures) {
    const double dialog = bench::Median(figures.dialog);
    const double client = bench::Median(figures.client);
    std::printf("%s, Ok to the end (median of %d): dialog %.0f ms, minimal client %.0f ms, ratio %.3f\n", what, kRuns,
                dialog, client, dialog / client);
    std::printf("  per block beyond the client: %.2f ms\n", (dialog - client) / kBlocks);
}

}  // namespace

int wmain() {
    const char* com = std::getenv("QV_TEST_COM");
    if (com == nullptr || std::atoi(com) <= 0) {
        std::fprintf(stderr, "run under tools/wine-run --peer tools/peers/radio\n");
        return 2;
    }
    const int number = std::atoi(com);
    InitializeUnits();
    ModelTable = new TMacList;
    AppState = new TALL;
    BandTable = new TFrqList;
    Messages = new TLanguage;
    LoadBandTable();
    LoadModelTable();
    // The first model, whose code (QVMA) the peer reports.
    SetModelByBand(ModelTable->Item(0), 0, false);
    ParseBandText(AppState->BandText, AppState->BandLow, AppState->BandHigh);
    ResetImage();
    AppState->PortName = L"COM" + std::to_wstring(number);

    Figures read;
    Figures written;
    if (!Measure(number, false, read)) {
        std::printf("radio link benchmark: a read failed\n");
        return 1;
    }
    Print("read", read);
    if (!Measure(number, true, written)) {
        std::printf("radio link benchmark: a write failed\n");
        return 1;
    }
    Print("write", written);
    delete Messages;
    delete BandTable;
    delete AppState;
    delete ModelTable;
    FinalizeUnits();
    return 0;
}
