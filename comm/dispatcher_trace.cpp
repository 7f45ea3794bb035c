// TSerBaseDispatcher: the trace of received and sent bytes, the dispatch log and
// the text files they are written to.
#include "framework/rtl/win32.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "comm/ser_dispatcher.h"
#include "framework/rtl/os_version.h"
#include "framework/rtl/text_file.h"

namespace {

constexpr size_t kTextBufferSize = 512;

// Opens `file` for writing `name` with I/O checking off: appended to when asked
// and the file exists, else created anew. Gives the I/O result (0 when open).
Integer OpenTextFile(TextFile& file, const String& name, bool append) {
    file.SetIOChecking(false);
    AssignFile(file, name);
    if (append && FileExistsZ(name.c_str()))
        Append(file);
    else
        Rewrite(file);
    return IOResult(file);
}

// Closes `file` and gives the I/O result of everything written since it opened.
Integer CloseTextFile(TextFile& file) {
    CloseFile(file);
    return IOResult(file);
}

// Copies character by character with no code page conversion, so the text passed in should be
// plain ASCII. Narrow and ByteWriter both produce only characters below 128.
String Widen(const std::string& text) { return String(text.begin(), text.end()); }

// Lays out bytes as the trace shows them, breaking lines past the column limit.
class ByteWriter {
public:
    ByteWriter(TextFile& out, bool hex, bool allHex, size_t indent, size_t limit)
        : out_(out), hex_(hex), allHex_(allHex), indent_(indent), limit_(limit) {}

    // Tells the writer how much of the current line the caller has already filled, since it counts
    // only its own output. After a "Receive: " heading the column is 9.
    void SetColumn(size_t column) { column_ = column; }

    // The allHex_ mode brackets each byte in hex. Otherwise printable characters appear as
    // themselves and the rest as a bracketed number, hex or decimal by hex_. Byte 13 becomes [0D]
    // or [13]. A space is shown as [20] in hex mode but stays a space in decimal mode, because the
    // printable range starts one character later in hex mode. The longest piece, "[255]", fits the
    // buffer with its terminator.
    void Put(Byte value) {
        char piece[8];
        const char first = hex_ ? '!' : ' ';
        if (allHex_)
            std::snprintf(piece, sizeof piece, "[%02X]", value);
        else if (value >= static_cast<Byte>(first) && value <= '~')
            std::snprintf(piece, sizeof piece, "%c", value);
        else if (hex_)
            std::snprintf(piece, sizeof piece, "[%02X]", value);
        else
            std::snprintf(piece, sizeof piece, "[%u]", value);
        const size_t width = std::char_traits<char>::length(piece);
        // The break comes before the piece, so a bracketed number is never split over two lines.
        // With a limit of 78, a four-character piece at column 74 still fits, while at column 75
        // it starts a new line.
        if (column_ + width > limit_) {
            Writeln(out_);
            Write(out_, String(indent_, L' '));
            column_ = indent_;
        }
        Write(out_, Widen(piece));
        column_ += width;
    }

private:
    TextFile& out_;
    bool hex_;
    bool allHex_;
    size_t indent_;
    size_t limit_;
    size_t column_ = 0;
};

std::string Narrow(const String& text) {
    std::string result;
    for (wchar_t c : text) result += c < 128 ? static_cast<char>(c) : '?';
    return result;
}

std::string PlatformDescription() {
    const auto version = OSVersionInfo();
    if (!version) return "Unknown";
    const OSVERSIONINFOW& info = *version;
    std::string text;
    // Only these two platforms get the szCSDVersion text appended at the end. On the 95 and 98
    // branches that field only supplies the letter that picks the release.
    const bool service = info.dwPlatformId == VER_PLATFORM_WIN32s || info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: text = "Win32s on Windows "; break;
    case VER_PLATFORM_WIN32_WINDOWS:
        if (info.dwMinorVersion == 0)
            text = info.szCSDVersion[1] == L'B' ? "Win32 on Windows 95 OSR 2 " : "Win32 on Windows 95 OSR 1 ";
        else if (info.dwMinorVersion == 10)
            text = info.szCSDVersion[1] == L'A' ? "Win32 on Windows 98 OSR 2 " : "Win32 on Windows 98 OSR 1 ";
        else if (info.dwMinorVersion == 90 && info.dwBuildNumber == 0x045A0BB8)
            text = "Win32 on Windows ME ";
        else
            text = "Win32 on Windows 9x";
        break;
    case VER_PLATFORM_WIN32_NT:
        if (info.dwMajorVersion == 3)
            text = "Windows NT 3.5 ";
        else if (info.dwMajorVersion == 4)
            text = "Windows NT 4 ";
        else if (info.dwMajorVersion == 5 && info.dwMinorVersion == 0)
            text = "Windows 2000 ";
        else if (info.dwMajorVersion == 5 && info.dwMinorVersion == 1)
            text = "Windows XP ";
        else
            text = "WinNT ";
        break;
    default: return "Unknown";
    }
    // Each name ends in a space so the numbers can follow directly: version 5.1 gives "Windows XP
    // 5.1 " and then the service pack text, if there is one.
    text += std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion) + " ";
    if (service) text += Narrow(info.szCSDVersion);
    return text;
}

const char* StatusKindWords(int kind) {
    switch (kind) {
    case stModem: return "(Modem status)";
    case stLine: return "(Line status)";
    case stOutBuffFree: return "(Output buffer free)";
    case stOutBuffUsed: return "(Output buffer used)";
    case stOutSent: return "(Output sent)";
    default: return "(Not active)";
    }
}

}  // namespace

// Trace.

int TSerBaseDispatcher::BeginTrace(Cardinal size) {
    // The size counts entries, not bytes. Zero is refused because AddTraceEntry stores an entry
    // before it checks for the end of the ring.
    if (size > kMaxTraceSize || size == 0) return ecBadArgument;
    TCriticalSectionLock lock(generalLock_);
    // Each entry takes two bytes, the kind and then the value, so entry n lies at n * 2 and n * 2
    // + 1. Starting again discards an earlier trace.
    trace_.Entries.assign(static_cast<size_t>(size) * 2, 0);
    trace_.Position = 0;
    trace_.Wrapped = false;
    trace_.On = true;
    return 0;
}

void TSerBaseDispatcher::AddTraceEntry(char kind, Byte value) {
    TCriticalSectionLock lock(generalLock_);
    if (!trace_.On || !trace_.Allocated()) return;
    trace_.Entries[trace_.Position * 2] = static_cast<Byte>(kind);
    trace_.Entries[trace_.Position * 2 + 1] = value;
    // Position is the next slot to write. Once Wrapped is set it is also the oldest entry, the one
    // overwritten next. With a size of 4, the fourth entry sets Position back to 0 and the fifth
    // replaces the first.
    if (++trace_.Position >= trace_.Size()) {
        trace_.Position = 0;
        trace_.Wrapped = true;
    }
}

void TSerBaseDispatcher::ClearTrace() {
    TCriticalSectionLock lock(generalLock_);
    // The old bytes stay in the buffer, but Position and Wrapped alone decide which entries count.
    // Whether tracing is on or paused does not change.
    trace_.Position = 0;
    trace_.Wrapped = false;
}

void TSerBaseDispatcher::EndTrace() {
    TCriticalSectionLock lock(generalLock_);
    trace_ = TSerTrace();
}

void TSerBaseDispatcher::ResumeTrace() {
    TCriticalSectionLock lock(generalLock_);
    if (trace_.Allocated()) trace_.On = true;
}

void TSerBaseDispatcher::PauseTrace() {
    TCriticalSectionLock lock(generalLock_);
    trace_.On = false;
}

bool TSerBaseDispatcher::TraceActive() {
    TCriticalSectionLock lock(generalLock_);
    // A paused trace still counts as active, since the test is for the buffer and not for the On
    // flag.
    return trace_.Allocated();
}

// Writing uses the trace up: the buffer is taken away and BeginTrace is needed before anything is
// recorded again, even if the file cannot be opened. Gives 0 on success or when there is nothing
// to write, and the negated I/O error otherwise.
int TSerBaseDispatcher::WriteTraceFile(const String& name, bool append, bool hex, bool allHex) {
    TSerTrace trace;
    {
        TCriticalSectionLock lock(generalLock_);
        if (!trace_.Allocated()) return 0;
        trace_.On = false;
        // The entries are moved to a local under the lock, so the slow file output runs without
        // holding up threads that want generalLock_.
        trace = std::move(trace_);
        trace_ = TSerTrace();
    }
    if (!trace.Wrapped && trace.Position == 0) return 0;
    TextFile file(kTextBufferSize);
    if (const Integer error = OpenTextFile(file, name, append)) return -error;
    ByteWriter bytes(file, hex, allHex, 0, 78);
    const Cardinal count = trace.Wrapped ? trace.Size() : trace.Position;
    // A wrapped ring is read from its oldest entry. With a size of 4 and Position 1, the order is
    // 1, 2, 3, 0.
    const Cardinal first = trace.Wrapped ? trace.Position : 0;
    int previous = -1;
    for (Cardinal i = 0; i < count; ++i) {
        const Cardinal at = (first + i) % trace.Size();
        const Byte kind = trace.Entries[at * 2];
        // A heading is written only when the kind changes, so a run of received bytes shares one
        // "Receive: ". The starting value of -1 differs from any byte and forces a heading for the
        // first entry.
        if (kind != previous) {
            if (previous >= 0) {
                Writeln(file);
                Writeln(file);
            }
            const std::string head = kind == kTraceReceive ? "Receive: "
                                     : kind == kTraceTransmit
                                         ? "Transmit: "
                                         : std::string("Special-") + static_cast<char>(kind) + ": ";
            Write(file, Widen(head));
            bytes.SetColumn(head.size());
            previous = kind;
        }
        bytes.Put(trace.Entries[at * 2 + 1]);
    }
    Writeln(file);
    return -CloseTextFile(file);
}

// Dispatch log.

int TSerBaseDispatcher::BeginLog(Cardinal size) {
    // Here the size is in bytes, shared by the headers and payloads of all entries.
    if (size > kMaxLogSize || size == 0) return ecBadArgument;
    TCriticalSectionLock lock(generalLock_);
    log_.Ring.assign(size, 0);
    log_.ReadPos = log_.WritePos = 0;
    log_.Free = size;
    log_.On = true;
    return 0;
}

// The caller holds generalLock_ and has made sure that Free is at least length. Free is unsigned
// and would wrap to a huge value otherwise.
void TSerBaseDispatcher::PutLogBytes(const Byte* data, Cardinal length) {
    const Cardinal size = static_cast<Cardinal>(log_.Ring.size());
    for (Cardinal i = 0; i < length; ++i) {
        log_.Ring[log_.WritePos] = data[i];
        log_.WritePos = (log_.WritePos + 1) % size;
    }
    log_.Free -= length;
}

// Removes the bytes it copies by moving ReadPos on and giving the space back to Free. The caller
// must not ask for more than is stored.
void TSerBaseDispatcher::GetLogBytes(Byte* data, Cardinal length) {
    const Cardinal size = static_cast<Cardinal>(log_.Ring.size());
    for (Cardinal i = 0; i < length; ++i) {
        data[i] = log_.Ring[log_.ReadPos];
        log_.ReadPos = (log_.ReadPos + 1) % size;
    }
    log_.Free += length;
}

void TSerBaseDispatcher::AddLogEntry(int kind, int subKind, Cardinal length, const Byte* payload, Cardinal data) {
    TCriticalSectionLock lock(generalLock_);
    if (!log_.On || !log_.Allocated()) return;
    const Cardinal size = static_cast<Cardinal>(log_.Ring.size());
    const Cardinal total = kLogHeaderSize + length;
    // An entry that could not fit beside at least one free byte is dropped before anything is
    // evicted. This also guarantees that the loop below ends, as an emptied ring has room for
    // total.
    if (total >= size) return;
    // Makes room by discarding whole entries, oldest first. Taking the payload length from the
    // header and skipping that far keeps ReadPos on the start of a header, which each reader of
    // the ring depends on.
    while (log_.Free < total) {
        Byte header[kLogHeaderSize];
        GetLogBytes(header, kLogHeaderSize);
        Cardinal skip = 0;
        std::memcpy(&skip, header + 12, 4);
        log_.ReadPos = (log_.ReadPos + skip) % size;
        log_.Free += skip;
    }
    Byte header[kLogHeaderSize] = {};
    // Header layout: kind at 0, sub-kind at 1, elapsed time at 4, data at 8 and payload length at
    // 12. The eviction loop above and WriteLogFile read the same offsets, so all three must change
    // together.
    header[0] = static_cast<Byte>(kind);
    header[1] = static_cast<Byte>(subKind);
    const Cardinal elapsed = Milliseconds() - startTime_;
    std::memcpy(header + 4, &elapsed, 4);
    std::memcpy(header + 8, &data, 4);
    std::memcpy(header + 12, &length, 4);
    PutLogBytes(header, kLogHeaderSize);
    if (length > 0) PutLogBytes(payload, length);
}

void TSerBaseDispatcher::ClearLog() {
    TCriticalSectionLock lock(generalLock_);
    log_.ReadPos = log_.WritePos = 0;
    log_.Free = static_cast<Cardinal>(log_.Ring.size());
}

void TSerBaseDispatcher::EndLog() {
    TCriticalSectionLock lock(generalLock_);
    log_ = TSerLog();
}

void TSerBaseDispatcher::ResumeLog() {
    TCriticalSectionLock lock(generalLock_);
    if (log_.Allocated()) log_.On = true;
}

void TSerBaseDispatcher::PauseLog() {
    TCriticalSectionLock lock(generalLock_);
    log_.On = false;
}

bool TSerBaseDispatcher::LogActive() {
    TCriticalSectionLock lock(generalLock_);
    return log_.Allocated();
}

// Takes the log over and ends it, as WriteTraceFile does with the trace, with the same kind of
// result.
int TSerBaseDispatcher::WriteLogFile(const String& name, bool append, bool hex, bool allHex) {
    TSerLog log;
    {
        TCriticalSectionLock lock(generalLock_);
        log_.On = false;
        log = std::move(log_);
        log_ = TSerLog();
    }
    // ReadPos and WritePos are equal both in an empty ring and in a full one, so emptiness is
    // judged by Free.
    if (!log.Allocated() || log.Free == log.Ring.size()) return 0;
    TextFile file(kTextBufferSize);
    if (const Integer error = OpenTextFile(file, name, append)) return -error;

    Writeln(file, L"SERIAL v4.05");
    Writeln(file, L"Compiler : Unknown");
    Writeln(file, L"Operating System : " + Widen(PlatformDescription()));
    Writeln(file, L"Device: " + Widen(Narrow(deviceName_)));
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "Date/time: %02u/%02u/%02u, %02u:%02u:%02u", now.wDay, now.wMonth,
                  now.wYear % 100, now.wHour, now.wMinute, now.wSecond);
    Writeln(file, Widen(stamp));
    Writeln(file, Widen(Narrow(ErrorText(15501))));
    Writeln(file, Widen(Narrow(ErrorText(15502))));

    const Cardinal size = static_cast<Cardinal>(log.Ring.size());
    Cardinal position = log.ReadPos;
    Cardinal remaining = size - log.Free;
    // Reads from the local ring through its own position and remaining count, leaving the log's
    // fields as they were.
    const auto get = [&](Byte* out, Cardinal length) {
        for (Cardinal i = 0; i < length; ++i) {
            out[i] = log.Ring[position];
            position = (position + 1) % size;
        }
        remaining -= length;
    };
    while (remaining >= kLogHeaderSize) {
        Byte header[kLogHeaderSize];
        get(header, kLogHeaderSize);
        Cardinal elapsed = 0, data = 0, length = 0;
        std::memcpy(&elapsed, header + 4, 4);
        std::memcpy(&data, header + 8, 4);
        std::memcpy(&length, header + 12, 4);
        std::vector<Byte> payload(length);
        if (length > 0) get(payload.data(), length);

        char digits[16];
        // At least seven digits leave room for the point before the last three: 1234 becomes
        // 0001234 and then 0001.234, which fills the eight-character column.
        std::snprintf(digits, sizeof digits, "%.7u", elapsed);
        std::string time = digits;
        time.insert(time.size() - 3, ".");
        const std::string kindText = Narrow(ErrorText(15001 + header[0]));
        const std::string subText = header[1] == 0 ? std::string() : Narrow(ErrorText(15100 + header[1]));
        char line[128];
        std::snprintf(line, sizeof line, "%8s  %-8s  %-12s  %.8x  ", time.c_str(), kindText.c_str(), subText.c_str(),
                      data);
        Write(file, Widen(line));
        const bool statusEntry =
            (header[0] == lkTrigger && header[1] == lsStatus) ||
            ((header[0] == lkHandlerAlloc || header[0] == lkHandlerDispose) && header[1] == lsStatus);
        if (statusEntry && length > 0) {
            Write(file, Widen(StatusKindWords(payload[0])));
        } else if (length > 0) {
            // The indent of 44 is the width of the fixed columns, 8 + 2 + 8 + 2 + 12 + 2 + 8 + 2,
            // so continued payload lines align under the first. A change to the format above must
            // be matched here.
            ByteWriter bytes(file, hex, allHex, 44, 79);
            bytes.SetColumn(44);
            for (Byte value : payload) bytes.Put(value);
        }
        Writeln(file);
    }
    return -CloseTextFile(file);
}
