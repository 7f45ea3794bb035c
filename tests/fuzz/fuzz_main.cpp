// The fuzz driver: feeds every reader of outside data damaged and aimed inputs
// made from a round, and regression inputs kept in a corpus, each judged in a
// child process of its own batch under a time and a memory limit. A batch whose
// child faults, hangs or passes the memory limit is resumed past the input it
// was judging, which is run alone again to tell whether it fails by itself.
// Each failure is printed and its input written into the findings folder.
// Usage: tests/fuzz/README.md.
#include "framework/rtl/win32.h"

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

#include "framework/rtl/handles.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "tests/fuzz/metafile_samples.h"
#include "tests/fuzz/readers.h"

namespace {

using fuzz::TReader;
using fuzz::TVerdict;
using Clock = std::chrono::steady_clock;

// The exit status of a child that passed its memory limit, or showed a box.
constexpr DWORD kMemoryExit = 0xE0000001;
constexpr DWORD kBoxExit = 0xE0000002;

struct TOptions {
    String sources;
    String corpus;
    String findings = L"fuzz-findings";
    std::set<std::string> readers;  // empty: all
    std::uint64_t round = 1;
    std::uint64_t inputs = 200;  // per reader and round
    double minutes = 0;          // more samples until this time has passed
    std::uint64_t batch = 1000;
    double timeLimit = 20;             // seconds of one input
    std::uint64_t memoryLimit = 1024;  // MB of a child
    // A child's part: the reader, the source of its inputs, the range and the progress file.
    bool child = false;
    std::string reader;
    String source;
    std::uint64_t first = 0, count = 0;
    std::int64_t then = -1;  // an input judged after the range
    String progress;
    bool heapChecks = false;  // the heaps validated after each input
    bool samples = false;     // prints the readers' samples instead of a run
};

// A Unix path handed through Wine is one of drive Z:.
String Windows(const String& path) { return path.starts_with(L"/") ? L"Z:" + path : path; }

TOptions Parse(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const String name = FromUtf8(argv[i]);
        if (name == L"--child") {
            o.child = true;
            continue;
        }
        if (name == L"--samples") {
            o.samples = true;
            continue;
        }
        if (name == L"--heap-checks") {
            o.heapChecks = true;
            continue;
        }
        if (i + 1 >= argc) throw Exception(L"No value after " + name);
        const String value = FromUtf8(argv[++i]);
        const auto number = [&] { return static_cast<std::uint64_t>(std::stoull(value)); };
        if (name == L"--sources")
            o.sources = Windows(value);
        else if (name == L"--corpus")
            o.corpus = Windows(value);
        else if (name == L"--findings")
            o.findings = Windows(value);
        else if (name == L"--readers") {
            std::string names = ToUtf8(value) + ",";
            for (size_t at = 0, comma; (comma = names.find(',', at)) != std::string::npos; at = comma + 1) {
                o.readers.insert(names.substr(at, comma - at));
            }
        } else if (name == L"--round")
            o.round = number();
        else if (name == L"--inputs")
            o.inputs = number();
        else if (name == L"--minutes")
            o.minutes = std::stod(value);
        else if (name == L"--batch")
            o.batch = number();
        else if (name == L"--time-limit")
            o.timeLimit = std::stod(value);
        else if (name == L"--memory-limit")
            o.memoryLimit = number();
        else if (name == L"--reader")
            o.reader = ToUtf8(value);
        else if (name == L"--source")
            o.source = value;
        else if (name == L"--first")
            o.first = number();
        else if (name == L"--count")
            o.count = number();
        else if (name == L"--then")
            o.then = static_cast<std::int64_t>(number());
        else if (name == L"--progress")
            o.progress = value;
        else
            throw Exception(L"Unknown option " + name);
    }
    if (o.sources.empty()) throw Exception(L"--sources names no checkout");
    return o;
}

const TReader& ReaderNamed(const std::string& name) {
    for (const TReader& r : fuzz::Readers()) {
        if (name == r.name) return r;
    }
    throw Exception(L"No reader " + FromUtf8(name));
}

// ---- inputs ----

// Where a reader's inputs come from: the generator under a round, or a corpus folder's files.
struct TSource {
    String text;  // "round:N" or the folder
    bool generated = false;
    std::uint64_t round = 0;
    std::vector<String> files;  // of the folder, by name

    static TSource Of(const String& text) {
        TSource s;
        s.text = text;
        if (text.starts_with(L"round:")) {
            s.generated = true;
            s.round = std::stoull(text.substr(6));
            return s;
        }
        WIN32_FIND_DATAW found;
        TFindHandle find(FindFirstFileW((text + L"\\*").c_str(), &found));
        if (find) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) s.files.push_back(found.cFileName);
            } while (FindNextFileW(find.Get(), &found));
        }
        std::sort(s.files.begin(), s.files.end());
        return s;
    }
    std::string Name(std::uint64_t index) const {
        return generated ? "round" + std::to_string(round) + "-" + std::to_string(index) : ToUtf8(files[index]);
    }
};

std::string ReadFileBytes(const String& file) {
    TKernelHandle h(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) return {};
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

void WriteFileBytes(const String& file, const std::string& bytes) {
    TKernelHandle h(
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!h || !WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        throw Exception(L"Cannot write " + file);
    }
}

struct TInputs {
    const TReader& reader;
    std::vector<std::string> samples;
    TSource source;

    std::string At(std::uint64_t index) const {
        if (!source.generated) return ReadFileBytes(source.text + L"\\" + source.files[index]);
        std::uint64_t salt = 0;
        for (const char* c = reader.name; *c; ++c) salt = salt * 131 + static_cast<unsigned char>(*c);
        return fuzz::MakeInput(reader.format, samples, salt, source.round, index);
    }
};

// ---- the child: judges its range, noting each input before and its verdict after ----

class TProgress {
public:
    explicit TProgress(const String& file)
        : file_(CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    void Line(std::string text) {
        for (char& c : text) {
            if (c == '\r' || c == '\n') c = ' ';
        }
        if (text.size() > 400) text.resize(400);
        text += '\n';
        DWORD written = 0;
        WriteFile(file_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }

private:
    TKernelHandle file_;
};

// A window of the process's own that waits for an answer (a message box or
// dialog), with its caption and texts; empty when none shows.
String ShownBox() {
    struct TFound {
        String text;
    } found;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (process != GetCurrentProcessId() || !IsWindowVisible(window) || String(name) != L"#32770") return TRUE;
            auto* f = reinterpret_cast<TFound*>(data);
            const auto add = [](HWND w, LPARAM d) -> BOOL {
                wchar_t text[256] = {};
                GetWindowTextW(w, text, 256);
                reinterpret_cast<TFound*>(d)->text += String(text) + L" | ";
                return TRUE;
            };
            add(window, data);
            EnumChildWindows(window, add, data);
            return f->text.empty();
        },
        reinterpret_cast<LPARAM>(&found));
    return found.text;
}

// Ends the process once it holds more memory than the limit, or shows a box,
// which would wait for an answer, noting why.
void WatchChild(TProgress& progress, std::uint64_t limitMB) {
    std::thread([&progress, limitMB] {
        for (;;) {
            // Committed memory and resident memory both count: Wine reports either.
            PROCESS_MEMORY_COUNTERS counters{};
            counters.cb = sizeof counters;
            GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
            const std::uint64_t used = std::max(counters.WorkingSetSize, counters.PagefileUsage);
            if (used > limitMB << 20) {
                progress.Line("memory " + std::to_string(counters.WorkingSetSize >> 20) + " MB resident, " +
                              std::to_string(counters.PagefileUsage >> 20) + " MB committed");
                TerminateProcess(GetCurrentProcess(), kMemoryExit);
            }
            if (const String box = ShownBox(); !box.empty()) {
                progress.Line("box " + ToUtf8(box));
                TerminateProcess(GetCurrentProcess(), kBoxExit);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }).detach();
}

// This process's environment, with the host allocator's own checks on: under Wine the
// platform's drawing keeps its memory there, and a block written past is found when freed.
std::wstring CheckedEnvironment() {
    std::wstring block;
    if (wchar_t* strings = GetEnvironmentStringsW()) {
        for (const wchar_t* at = strings; *at; at += wcslen(at) + 1) block += std::wstring(at) + L'\0';
        FreeEnvironmentStringsW(strings);
    }
    const wchar_t* debug = L"Z:\\usr\\lib\\x86_64-linux-gnu\\libc_malloc_debug.so.0";
    if (GetFileAttributesW(debug) != INVALID_FILE_ATTRIBUTES) {
        block += L"LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libc_malloc_debug.so.0";
        block += L'\0';
        block += L"GLIBC_TUNABLES=glibc.malloc.check=3";
        block += L'\0';
    }
    return block + L'\0';
}

// Every heap of the process validates: an input that wrote past what it was given is
// found at once, not inputs later when what it overwrote is used.
bool HeapsSound() {
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    for (DWORD i = 0; i < std::min<DWORD>(count, 256); ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

int RunChild(const TOptions& o) {
    TProgress progress(o.progress);
    WatchChild(progress, o.memoryLimit);
    const TReader& reader = ReaderNamed(o.reader);
    const TInputs inputs{reader, fuzz::SamplesOf(reader, o.sources), TSource::Of(o.source)};
    if (inputs.samples.empty()) throw Exception(L"No samples for " + FromUtf8(reader.name));
    static const char* const kKinds[] = {"read", "refused", "failed"};
    static TProgress* noted = &progress;
    fuzz::stepNoted = [](const std::string& what) { noted->Line("step " + what); };
    std::vector<std::uint64_t> order;
    for (std::uint64_t i = o.first; i < o.first + o.count; ++i) order.push_back(i);
    if (o.then >= 0) order.push_back(static_cast<std::uint64_t>(o.then));
    for (const std::uint64_t i : order) {
        progress.Line("start " + std::to_string(i));
        TVerdict verdict;
        try {
            verdict = reader.judge(inputs.At(i), inputs.samples.front());
        } catch (const Exception& e) {
            verdict = fuzz::Failed(std::string("raised ") + typeid(e).name() + ": " + ToUtf8(e.Message()));
        } catch (const std::exception& e) {
            verdict = fuzz::Failed(std::string("raised ") + typeid(e).name() + ": " + e.what());
        }
        if (o.heapChecks && verdict.kind != TVerdict::kFailed && !HeapsSound()) {
            verdict = fuzz::Failed("memory corrupted: a heap of the process no longer validates after it");
        }
        progress.Line(std::to_string(i) + " " + kKinds[verdict.kind] + " " + verdict.detail);
    }
    progress.Line("end");
    return 0;
}

// ---- the parent ----

struct TFinding {
    std::string reader, input, what;
};

struct TTally {
    std::uint64_t read = 0, refused = 0, failed = 0;
};

struct TBatch {
    std::map<std::uint64_t, TVerdict> verdicts;
    std::int64_t culprit = -1;  // the input being judged when the child ended early
    std::string how;            // how it ended
};

class TDriver {
public:
    explicit TDriver(const TOptions& o) : o_(o) {
        wchar_t path[MAX_PATH];
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        exe_ = path;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        progress_ = String(temp) + L"qv_fuzz_" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        job_ = TKernelHandle(CreateJobObjectW(nullptr, nullptr));
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limit{};
        limit.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        limit.ProcessMemoryLimit = static_cast<SIZE_T>(o.memoryLimit + 256) << 20;
        SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limit, sizeof limit);
    }

    // Judges `count` inputs of the source, in batches.
    void Run(const TReader& reader, const TSource& source, std::uint64_t count) {
        TTally& tally = tallies_[reader.name];
        for (std::uint64_t next = 0; next < count;) {
            const std::uint64_t end = std::min(count, next + o_.batch);
            const TBatch batch = RunBatch(reader, source, next, end - next);
            for (const auto& [index, verdict] : batch.verdicts) {
                if (verdict.kind == TVerdict::kRead) ++tally.read;
                if (verdict.kind == TVerdict::kRefused) ++tally.refused;
                if (verdict.kind == TVerdict::kFailed) Found(reader, source, index, verdict.detail);
            }
            if (batch.culprit < 0) {
                next = end;
                continue;
            }
            const auto culprit = static_cast<std::uint64_t>(batch.culprit);
            const TBatch alone = RunBatch(reader, source, culprit, 1);
            if (alone.culprit >= 0 || alone.verdicts.count(culprit) == 0 ||
                alone.verdicts.at(culprit).kind == TVerdict::kFailed) {
                Found(reader, source, culprit, batch.how);
            } else {
                Found(reader, source, Reduced(reader, source, next, culprit, batch.how));
            }
            next = culprit + 1;
        }
    }

    // A batch ended at `culprit`, which passes alone: an input before it broke what it
    // left. First the batch again with the heaps checked (the process's heaps validated
    // after each input, and, under Wine, the host's allocator checking each block freed),
    // which ends it at the input that wrote past its memory, if that fails alone so checked.
    // Else the batch in halves, each followed by the culprit, down to the one input after
    // which the culprit fails: kept, with the culprit named.
    std::pair<std::uint64_t, std::string> Reduced(const TReader& reader, const TSource& source, std::uint64_t first,
                                                  std::uint64_t culprit, const std::string& how) {
        const TBatch checked = RunBatch(reader, source, first, culprit + 1 - first, true);
        std::int64_t cause = checked.culprit;
        for (const auto& [index, verdict] : checked.verdicts)
            if (cause < 0 && verdict.kind == TVerdict::kFailed) cause = static_cast<std::int64_t>(index);
        if (cause >= 0) {
            const auto at = static_cast<std::uint64_t>(cause);
            const TBatch alone = RunBatch(reader, source, at, 1, true);
            if (alone.culprit >= 0) return {at, alone.how + " (with the heaps checked)"};
            if (alone.verdicts.count(at) && alone.verdicts.at(at).kind == TVerdict::kFailed)
                return {at, alone.verdicts.at(at).detail + " (with the heaps checked)"};
        }
        std::uint64_t lo = first, hi = culprit;
        while (hi - lo > 1) {
            const std::uint64_t mid = lo + (hi - lo) / 2;
            if (RunBatch(reader, source, mid, hi - mid, false, static_cast<std::int64_t>(culprit)).culprit >= 0)
                lo = mid;
            else
                hi = mid;
        }
        const TBatch pair = RunBatch(reader, source, lo, 1, false, static_cast<std::int64_t>(culprit));
        if (lo < culprit && pair.culprit >= 0) {
            return {lo, pair.how + " of input " + source.Name(culprit) + " judged right after this one (" +
                            std::to_string(culprit - first) + " inputs after its batch began); neither fails alone"};
        }
        return {culprit, how + " only after the inputs before it in its batch (from " + source.Name(first) +
                             "), which no one input before it causes"};
    }

    // A failure of the samples themselves: a record type of the reader's tables none holds.
    void Unsampled(const TReader& reader, const std::string& what) {
        std::printf("FAILED %s/samples: %s\n", reader.name, what.c_str());
        std::fflush(stdout);
        findings_.push_back({reader.name, "samples", what});
    }

    // Prints the findings' classes and each reader's figures; true when nothing failed.
    bool Report(double seconds) const {
        std::printf("\n%-12s %10s %10s %10s %8s\n", "reader", "inputs", "read", "refused", "failed");
        std::uint64_t total = 0;
        for (const auto& [name, t] : tallies_) {
            const std::uint64_t inputs = t.read + t.refused + t.failed;
            total += inputs;
            std::printf("%-12s %10llu %10llu %10llu %8llu\n", name.c_str(), static_cast<unsigned long long>(inputs),
                        static_cast<unsigned long long>(t.read), static_cast<unsigned long long>(t.refused),
                        static_cast<unsigned long long>(t.failed));
        }
        std::printf("%llu inputs in %.0f s, %zu failures\n", static_cast<unsigned long long>(total), seconds,
                    findings_.size());
        std::map<std::string, int> classes;
        for (const TFinding& f : findings_) ++classes[f.reader + ": " + f.what.substr(0, f.what.find(':'))];
        for (const auto& [what, n] : classes) std::printf("  %4d  %s\n", n, what.c_str());
        std::fflush(stdout);
        return findings_.empty();
    }

private:
    TBatch RunBatch(const TReader& reader, const TSource& source, std::uint64_t first, std::uint64_t count,
                    bool heapChecks = false, std::int64_t then = -1) {
        DeleteFileW(progress_.c_str());
        const String command = L"\"" + exe_ + L"\" --child --sources \"" + o_.sources + L"\" --reader " +
                               FromUtf8(reader.name) + L" --source \"" + source.text + L"\" --first " +
                               std::to_wstring(first) + L" --count " + std::to_wstring(count) + L" --progress \"" +
                               progress_ + L"\" --memory-limit " + std::to_wstring(o_.memoryLimit) +
                               (heapChecks ? L" --heap-checks" : L"") +
                               (then >= 0 ? L" --then " + std::to_wstring(then) : String());
        std::wstring line = command;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        std::wstring environment = heapChecks ? CheckedEnvironment() : std::wstring();
        // A start the platform refuses once (a busy machine) is tried again a few times.
        bool launched = false;
        DWORD error = 0;
        for (int attempt = 0; attempt < 5 && !launched; ++attempt) {
            line = command;
            launched = CreateProcessW(exe_.c_str(), line.data(), nullptr, nullptr, FALSE,
                                      CREATE_SUSPENDED | (heapChecks ? CREATE_UNICODE_ENVIRONMENT : 0),
                                      heapChecks ? environment.data() : nullptr, nullptr, &startup, &process);
            if (!launched) error = GetLastError();
        }
        if (!launched) {
            throw Exception(L"Cannot start (error " + std::to_wstring(error) + L") " + command);
        }
        const TKernelHandle child(process.hProcess), thread(process.hThread);
        AssignProcessToJobObject(job_, child);
        ResumeThread(thread);
        // Each input is judged within the time limit: the progress file grows at
        // every input begun and ended.
        const auto limit = std::chrono::duration<double>(o_.timeLimit);
        auto changed = Clock::now();
        size_t seen = 0;
        bool hung = false;
        while (WaitForSingleObject(child, 100) == WAIT_TIMEOUT) {
            const size_t now = ReadFileBytes(progress_).size();
            if (now != seen) {
                seen = now;
                changed = Clock::now();
            } else if (Clock::now() - changed > limit) {
                TerminateProcess(child, 1);
                WaitForSingleObject(child, INFINITE);
                hung = true;
            }
        }
        DWORD status = 0;
        GetExitCodeProcess(child, &status);
        TBatch batch;
        std::int64_t started = -1;
        bool ended = false;
        std::string memory, box, step;
        const std::string text = ReadFileBytes(progress_);
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            const std::string l = text.substr(at, end - at);
            at = end + 1;
            if (l == "end") {
                ended = true;
            } else if (l.starts_with("start ")) {
                started = std::stoll(l.substr(6));
            } else if (l.starts_with("memory ")) {
                memory = l;
            } else if (l.starts_with("box ")) {
                box = l.substr(4);
            } else if (l.starts_with("step")) {
                step = l.size() > 5 ? l.substr(5) : std::string();
            } else {
                const size_t space = l.find(' '), second = l.find(' ', space + 1);
                const std::string kind = l.substr(space + 1, second - space - 1);
                TVerdict v{kind == "read"      ? TVerdict::kRead
                           : kind == "refused" ? TVerdict::kRefused
                                               : TVerdict::kFailed,
                           second == std::string::npos ? std::string() : l.substr(second + 1)};
                batch.verdicts[std::stoull(l.substr(0, space))] = v;
                started = -1;
                step.clear();
            }
        }
        if (ended && status == 0) return batch;
        if (started < 0) {
            throw Exception(L"The child for " + FromUtf8(reader.name) + L" ended with status " +
                            std::to_wstring(status) + L" before an input: " + command);
        }
        batch.culprit = started;
        char how[96];
        if (!box.empty()) {
            batch.how = "box shown, waiting for an answer: " + box;
            return batch;
        }
        if (hung) {
            std::snprintf(how, sizeof how, "hang: no verdict within %.0f s", o_.timeLimit);
        } else if (!memory.empty() || status == kMemoryExit) {
            std::snprintf(how, sizeof how, "memory: over %llu MB (%s)", static_cast<unsigned long long>(o_.memoryLimit),
                          memory.c_str());
        } else {
            std::snprintf(how, sizeof how, "crash: status 0x%08lX", static_cast<unsigned long>(status));
        }
        batch.how = how;
        if (!step.empty()) batch.how += ", " + step;
        return batch;
    }

    void Found(const TReader& reader, const TSource& source, const std::pair<std::uint64_t, std::string>& found) {
        Found(reader, source, found.first, found.second);
    }
    void Found(const TReader& reader, const TSource& source, std::uint64_t index, const std::string& what) {
        const String folder = o_.findings + L"\\" + FromUtf8(reader.name);
        CreateDirectoryW(o_.findings.c_str(), nullptr);
        CreateDirectoryW(folder.c_str(), nullptr);
        std::string name = source.Name(index);
        if (source.generated) name += std::string(".") + reader.extension;
        std::vector<std::string>& samples = samples_[reader.name];
        if (source.generated && samples.empty()) samples = fuzz::SamplesOf(reader, o_.sources);
        const TInputs inputs{reader, samples, source};
        WriteFileBytes(folder + L"\\" + FromUtf8(name), inputs.At(index));
        const std::string note = std::string(reader.name) + "/" + name + ": " + what + "\n";
        const String notes = o_.findings + L"\\notes.txt";
        WriteFileBytes(notes, ReadFileBytes(notes) + note);
        std::printf("FAILED %s", note.c_str());
        std::fflush(stdout);
        findings_.push_back({reader.name, name, what});
        ++tallies_[reader.name].failed;
    }

    const TOptions& o_;
    String exe_, progress_;
    TKernelHandle job_;
    std::map<std::string, TTally> tallies_;
    std::map<std::string, std::vector<std::string>> samples_;  // of the readers with findings
    std::vector<TFinding> findings_;
};

// Each reader's samples, and the metafile record types of the reader's tables none holds.
int ShowSamples(const TOptions& o) {
    int missing = 0;
    for (const TReader& r : fuzz::Readers()) {
        if (!o.readers.empty() && !o.readers.count(r.name)) continue;
        const std::vector<std::string> samples = fuzz::SamplesOf(r, o.sources);
        std::printf("%s: %zu samples\n", r.name, samples.size());
        const std::string name = r.name;
        if (name != "emf" && name != "wmf") continue;
        for (const std::string& line : fuzz::MissingRecordTypes(samples, name == "emf")) {
            std::printf("  %s\n", line.c_str());
            missing += line.starts_with("no record");
        }
        if (!o.findings.empty()) {
            CreateDirectoryW(o.findings.c_str(), nullptr);
            for (size_t i = 0; i < samples.size(); ++i)
                WriteFileBytes(
                    o.findings + L"\\sample-" + FromUtf8(name) + std::to_wstring(i) + L"." + FromUtf8(r.extension),
                    samples[i]);
        }
    }
    std::fflush(stdout);
    return missing ? 1 : 0;
}

int RunParent(const TOptions& o) {
    if (o.samples) return ShowSamples(o);
    const auto start = Clock::now();
    TDriver driver(o);
    std::vector<const TReader*> readers;
    for (const TReader& r : fuzz::Readers()) {
        if (o.readers.empty() || o.readers.count(r.name)) readers.push_back(&r);
    }
    // The metafile samples hold every record type of the reader's tables: the aims reach no
    // other.
    for (const TReader* r : readers) {
        const std::string name = r->name;
        if (name != "emf" && name != "wmf") continue;
        for (const std::string& line : fuzz::MissingRecordTypes(fuzz::SamplesOf(*r, o.sources), name == "emf"))
            if (line.starts_with("no record")) driver.Unsampled(*r, line);
    }
    // The regression inputs first: each failure found before, kept as a fixture.
    if (!o.corpus.empty()) {
        for (const TReader* r : readers) {
            const TSource corpus = TSource::Of(o.corpus + L"\\" + FromUtf8(r->name));
            if (!corpus.files.empty()) driver.Run(*r, corpus, corpus.files.size());
        }
    }
    const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    try {
        for (std::uint64_t round = o.round;; ++round) {
            for (const TReader* r : readers) {
                std::printf("%s: %llu inputs of round %llu\n", r->name, static_cast<unsigned long long>(o.inputs),
                            static_cast<unsigned long long>(round));
                std::fflush(stdout);
                driver.Run(*r, TSource::Of(L"round:" + std::to_wstring(round)), o.inputs);
            }
            if (elapsed() >= o.minutes * 60) break;
        }
    } catch (const Exception&) {
        // A run that cannot go on (its display gone, a child that cannot start) still
        // reports what it found.
        driver.Report(elapsed());
        throw;
    }
    return driver.Report(elapsed()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const TOptions o = Parse(argc, argv);
        InitializeUnits();
        const int status = o.child ? RunChild(o) : RunParent(o);
        FinalizeUnits();
        return status;
    } catch (const Exception& e) {
        std::fprintf(stderr, "qv_fuzz: %s\n", ToUtf8(e.Message()).c_str());
        return 2;
    }
}
