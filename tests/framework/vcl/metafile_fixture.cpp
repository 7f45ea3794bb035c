#include "tests/framework/vcl/metafile_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/scope_guard.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/cpu_time.h"
#include "tests/support/placeable_metafile.h"
#include "tests/support/temp_folder.h"

namespace qvtest {

// Offsets of the records of an enhanced metafile.
std::vector<size_t> RecordOffsets(const std::string& emf) {
    std::vector<size_t> offsets;
    for (size_t at = 0; at + 8 <= emf.size(); at += Get<DWORD>(emf, at + 4)) offsets.push_back(at);
    return offsets;
}

size_t FindRecord(const std::string& emf, DWORD type) {
    for (size_t at : RecordOffsets(emf))
        if (Get<DWORD>(emf, at) == type) return at;
    return std::string::npos;
}

// The first record of a type whose field at `offset` satisfies `test`.
size_t FindRecordWhere(const std::string& emf, DWORD type, size_t offset, const std::function<bool(DWORD)>& test) {
    for (size_t at : RecordOffsets(emf))
        if (Get<DWORD>(emf, at) == type && test(Get<DWORD>(emf, at + offset))) return at;
    return std::string::npos;
}

std::string Saved(TMetafile& metafile, bool enhanced) {
    metafile.SetEnhanced(enhanced);
    TMemoryStream stream;
    metafile.SaveToStream(&stream);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// Draws a red left half on a 40 x 40 metafile, then what `more` draws.
void DrawRedLeftHalf(TMetafile& source, const std::function<void(TMetafileCanvas&)>& more) {
    source.SetWidth(40);
    source.SetHeight(40);
    TMetafileCanvas canvas(&source, nullptr);
    canvas.Brush()->SetColor(clRed);
    canvas.FillRect(Rect(0, 0, 20, 40));
    if (more) more(canvas);
}

// A placeable metafile of a red left half, its header giving the frame and units per inch.
std::string PlaceableWith(SHORT left, SHORT top, SHORT right, SHORT bottom, WORD inch) {
    TMetafile source;
    DrawRedLeftHalf(source);
    std::string bytes = Saved(source, false);
    const SHORT frame[] = {left, top, right, bottom};
    std::memcpy(bytes.data() + 6, frame, sizeof frame);
    Put<WORD>(bytes, 14, inch);
    WORD sum = 0;
    for (size_t at = 0; at < 20; at += 2) sum ^= Get<WORD>(bytes, at);
    Put<WORD>(bytes, 20, sum);
    return bytes;
}

// An enhanced metafile record: type, size, the 4-byte fields, then `tail`, to 4 bytes.
std::string EmfRecord(DWORD type, const std::vector<LONG>& fields, const std::string& tail) {
    std::string record(8, '\0');
    Put<DWORD>(record, 0, type);
    for (const LONG field : fields) {
        record.append(4, '\0');
        Put<LONG>(record, record.size() - 4, field);
    }
    record += tail;
    record.resize((record.size() + 3) / 4 * 4, '\0');
    Put<DWORD>(record, 4, static_cast<DWORD>(record.size()));
    return record;
}

// An enhanced metafile of the records and an end record: a square frame of `frame` hundredths
// of a millimetre on a reference device of `pixels` pixels over `mm` millimetres each way, an
// object table of 4. The defaults: 4 pixels a millimetre, a frame of 40 pixels.
std::string EmfOf(const std::vector<std::string>& records, LONG frame, LONG pixels, LONG mm) {
    std::string bytes(kFirstRecord, '\0');
    Put<DWORD>(bytes, 0, EMR_HEADER);
    Put<DWORD>(bytes, 4, kFirstRecord);
    const LONG bounds = static_cast<LONG>(Int64{frame} * pixels / (Int64{mm} * 100));
    Put<LONG>(bytes, 16, bounds);
    Put<LONG>(bytes, 20, bounds);
    Put<LONG>(bytes, 32, frame);
    Put<LONG>(bytes, 36, frame);
    Put<DWORD>(bytes, 40, ENHMETA_SIGNATURE);
    Put<DWORD>(bytes, 44, 0x10000);
    Put<WORD>(bytes, 56, 4);
    for (const size_t at : {72, 76}) Put<LONG>(bytes, at, pixels);
    for (const size_t at : {80, 84}) Put<LONG>(bytes, at, mm);
    for (const size_t at : {100, 104}) Put<LONG>(bytes, at, mm * 1000);
    for (const std::string& record : records) bytes += record;
    bytes += EmfRecord(EMR_EOF, {0, 16, 20});
    Put<DWORD>(bytes, 48, static_cast<DWORD>(bytes.size()));
    Put<DWORD>(bytes, 52, static_cast<DWORD>(records.size() + 2));
    return bytes;
}

// A placeable Windows metafile of the records (each: function, then 2-byte parameters)
// and an end record; its metafile header at byte 22, the first record at 40.
std::string WmfOf(const std::vector<std::string>& records, SHORT side, WORD inch) {
    return PlaceableMetafileOf(records, 4, side, inch);
}

std::string WmfRecord(WORD function, const std::vector<WORD>& parameters, const std::string& tail) {
    std::string record(6, '\0');
    Put<WORD>(record, 4, function);
    for (const WORD parameter : parameters) {
        record.append(2, '\0');
        Put<WORD>(record, record.size() - 2, parameter);
    }
    record += tail;
    if (record.size() % 2) record += '\0';
    Put<DWORD>(record, 0, static_cast<DWORD>(record.size() / 2));
    return record;
}

// Loads the bytes into a metafile that holds a picture: refused with a message that begins
// "Metafile is not valid: byte <at>: " and holds `words`, the picture kept.
void ExpectMetafileRefused(const std::string& bytes, size_t at, const std::wstring& words, const std::string& what) {
    TMetafile held;
    DrawRedLeftHalf(held);
    TMetafile metafile;
    metafile.Assign(&held);
    TStringStream stream(bytes);
    try {
        metafile.LoadFromStream(&stream);
        ADD_FAILURE() << "accepted: " << what;
        return;  // not drawn: it may never finish
    } catch (const EInvalidGraphic& e) {
        const String start = L"Metafile is not valid: byte " + std::to_wstring(at) + L": ";
        EXPECT_EQ(e.Message().find(start), 0u) << what << ": " << e.what();
        EXPECT_NE(e.Message().find(words), String::npos) << what << ": " << e.what();
    }
    TBitmap target;
    qvtest::Fill(target, 40, 40, clWhite);
    target.Canvas()->StretchDraw(Rect(0, 0, 40, 40), &metafile);
    EXPECT_EQ(clRed, target.Canvas()->Pixels(5, 20)) << what;
}

namespace {

// The processor time a thread has used.
std::chrono::nanoseconds CpuTimeOf(HANDLE thread) {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetThreadTimes(thread, &created, &exited, &kernel, &user);
    const auto hundreds = [](const FILETIME& t) {
        return static_cast<int64_t>(static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
    };
    return std::chrono::nanoseconds((hundreds(kernel) + hundreds(user)) * 100);
}

struct TDrawingJob {
    TMetafile* metafile;
    TBitmap* target;
    // The drawing thread's processor time when it is done, read by the thread itself: Wine
    // gives a thread that has ended none.
    std::chrono::nanoseconds used{};
};

DWORD WINAPI DrawJob(void* data) {
    auto* job = static_cast<TDrawingJob*>(data);
    job->target->Canvas()->StretchDraw(Rect(0, 0, job->target->Width(), job->target->Height()), job->metafile);
    job->used = ThreadCpuTime();
    return 0;
}

}  // namespace

void DrawWithinBound(TMetafile& metafile, TBitmap& target, const std::string& what) {
    target.Canvas()->Handle();  // made here, used there
    TDrawingJob job{&metafile, &target};
    const HANDLE thread = CreateThread(nullptr, 0, DrawJob, &job, 0, nullptr);
    ASSERT_NE(thread, nullptr) << what;
    // Polled on the drawing thread's processor time, which a loaded machine does not stretch.
    while (WaitForSingleObject(thread, 20) == WAIT_TIMEOUT) {
        if (CpuTimeOf(thread) > 4 * kDrawingBound) {
            ADD_FAILURE() << what << ": the drawing is still running after "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(CpuTimeOf(thread)).count()
                          << " ms of processor time; the test program ends here";
            std::fflush(stdout);
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    }
    EXPECT_LT(job.used, kDrawingBound) << what;
    CloseHandle(thread);
}

namespace {

// Set in a child LoadedAndDrawnApart starts: the first picture it takes, then the file its
// outcomes go to, a line each.
constexpr wchar_t kPictureChildVariable[] = L"QV_PICTURE_CHILD";
// A child's whole run: a Wine process's start on a busy machine, then every picture loaded
// and drawn (a drawing is stopped at 4 x kDrawingBound of processor time).
constexpr DWORD kPictureChildRunMs = 180000;
// The code a child ends with when it stops a drawing that runs on, its outcome written.
constexpr UINT kPictureChildStopped = 0x51;

String Variable(const wchar_t* name) {
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (!length) return {};
    String value(length, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), length));
    return value;
}

// The child: loads and draws the pictures from `first` on, writing each outcome as it is
// known, then ends the program.
// Work for a thread of its own, and the thread's processor time when it is done.
struct TBoundedWork {
    std::function<void()> work;
    std::chrono::nanoseconds used{};
};

DWORD WINAPI RunWork(void* data) {
    auto* job = static_cast<TBoundedWork*>(data);
    job->work();
    job->used = ThreadCpuTime();
    return 0;
}

// The child: loads and draws the pictures from `first` on, writing each outcome as it is
// known, then ends the program. The load (which plays the records) and the drawing each run
// on a thread of their own, stopped at 4 x kDrawingBound of its processor time.
[[noreturn]] void LoadAndDrawAsChild(const std::vector<std::string>& pictures, size_t first, const String& out) {
    FILE* file = _wfopen(out.c_str(), L"ab");
    const auto say = [&](const std::string& outcome) {
        std::fputs((outcome + "\n").c_str(), file);
        std::fflush(file);
    };
    const auto milliseconds = [](std::chrono::nanoseconds time) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(time).count());
    };
    const auto bounded = [&](const std::function<void()>& work, const char* doing) {
        TBoundedWork job{work};
        const HANDLE thread = CreateThread(nullptr, 0, RunWork, &job, 0, nullptr);
        while (WaitForSingleObject(thread, 20) == WAIT_TIMEOUT) {
            if (CpuTimeOf(thread) > 4 * kDrawingBound) {
                say(std::string("still ") + doing + " after " + milliseconds(CpuTimeOf(thread)) + " ms");
                std::fclose(file);
                TerminateProcess(GetCurrentProcess(), kPictureChildStopped);
            }
        }
        CloseHandle(thread);
        return job.used;
    };
    for (size_t i = first; i < pictures.size(); ++i) {
        TMetafile metafile;
        std::string refusal;
        bounded(
            [&] {
                TStringStream stream(pictures[i]);
                try {
                    metafile.LoadFromStream(&stream);
                } catch (const Exception& e) {
                    refusal = "refused: " + std::string(e.what());
                }
            },
            "loading");
        if (!refusal.empty()) {
            say(refusal);
            continue;
        }
        TBitmap target;
        qvtest::Fill(target, 1000, 750, clWhite);
        target.Canvas()->Handle();
        TDrawingJob job{&metafile, &target};
        const std::chrono::nanoseconds used = bounded([&] { DrawJob(&job); }, "drawing");
        say(used < kDrawingBound ? "drawn" : "drawn in " + milliseconds(used) + " ms of processor time");
    }
    std::fclose(file);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 0);
    std::abort();
}

}  // namespace

std::vector<std::string> LoadedAndDrawnApart(const std::vector<std::string>& pictures) {
    if (const String child = Variable(kPictureChildVariable); !child.empty()) {
        const size_t bar = child.find(L'|');
        LoadAndDrawAsChild(pictures, std::stoul(child.substr(0, bar)), child.substr(bar + 1));
    }
    std::vector<std::string> outcomes;
    const TempFolder folder;
    const String out = folder.File(L"outcomes.txt");
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const String line =
        L"\"" + String(self, length) + L"\" --gtest_brief=1 --gtest_filter=" +
        String(test->test_suite_name(), test->test_suite_name() + std::strlen(test->test_suite_name())) + L"." +
        String(test->name(), test->name() + std::strlen(test->name()));
    // The child runs the one test whatever share of the tests this program runs.
    const String shards = Variable(L"GTEST_TOTAL_SHARDS"), shard = Variable(L"GTEST_SHARD_INDEX");
    SetEnvironmentVariableW(L"GTEST_TOTAL_SHARDS", nullptr);
    SetEnvironmentVariableW(L"GTEST_SHARD_INDEX", nullptr);
    TScopeExit restore([&] {
        SetEnvironmentVariableW(kPictureChildVariable, nullptr);
        if (!shards.empty()) SetEnvironmentVariableW(L"GTEST_TOTAL_SHARDS", shards.c_str());
        if (!shard.empty()) SetEnvironmentVariableW(L"GTEST_SHARD_INDEX", shard.c_str());
    });
    while (outcomes.size() < pictures.size()) {
        const size_t first = outcomes.size();
        folder.WriteBytes(L"outcomes.txt", {});
        SetEnvironmentVariableW(kPictureChildVariable, (std::to_wstring(first) + L"|" + out).c_str());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        String commandLine = line;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info)) {
            ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
            outcomes.resize(pictures.size(), "not run");
            break;
        }
        const TKernelHandle process(info.hProcess), thread(info.hThread);
        const bool ended = WaitForSingleObject(process, kPictureChildRunMs) == WAIT_OBJECT_0;
        if (!ended) TerminateProcess(process, 1);
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        const std::string said = folder.ReadBytes(L"outcomes.txt");
        for (size_t at = 0, end; (end = said.find('\n', at)) != std::string::npos; at = end + 1)
            outcomes.push_back(said.substr(at, end - at));
        if (outcomes.size() < pictures.size() && !(ended && code == kPictureChildStopped)) {
            std::ostringstream ending;
            ending << (ended ? "ended the program (exit code 0x" : "did not end (exit code 0x") << std::hex << code
                   << ")";
            outcomes.push_back(ending.str());
        }
    }
    return outcomes;
}

TRect LoadAndDraw(const std::string& bytes, const std::string& what, TMetafile& metafile) {
    TStringStream stream(bytes);
    try {
        metafile.LoadFromStream(&stream);
    } catch (const Exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
        return TRect(0, 0, -1, -1);
    }
    TBitmap large;
    qvtest::Fill(large, 400, 400, clWhite);
    DrawWithinBound(metafile, large, what);
    TBitmap small;
    qvtest::Fill(small, 40, 40, clWhite);
    small.Canvas()->StretchDraw(Rect(0, 0, 40, 40), &metafile);
    return qvtest::InkBounds(small, clWhite);
}

std::string BitmapInfoHeader(LONG width, LONG height, WORD bits) {
    std::string info(40, '\0');
    Put<DWORD>(info, 0, 40);
    Put<LONG>(info, 4, width);
    Put<LONG>(info, 8, height);
    Put<WORD>(info, 12, 1);
    Put<WORD>(info, 14, bits);
    return info;
}

std::string Select(DWORD index) { return EmfRecord(EMR_SELECTOBJECT, {static_cast<LONG>(index)}); }
std::string Pen(LONG width) { return EmfRecord(EMR_CREATEPEN, {1, PS_SOLID, width, 0, 0}); }
// Index 1, no bitmap, a solid geometric pen: width at 32, brush style at 36.
std::string ExtPen(LONG width, LONG brushStyle) {
    return EmfRecord(EMR_EXTCREATEPEN, {1, 0, 0, 0, 0, PS_GEOMETRIC | PS_SOLID, width, brushStyle, 0, 0, 0});
}
// Index 1: height at 12, weight 400, no face name.
std::string FontOf(LONG height) {
    return EmfRecord(EMR_EXTCREATEFONTINDIRECTW, {1, height, 0, 0, 0, 400, 0, 0}, std::string(64, '\0'));
}
// One character at (x, y): the string at 76, its width at 80.
std::string TextAt(LONG x, LONG y) {
    return EmfRecord(EMR_EXTTEXTOUTW, {0, 0, 0, 0, GM_COMPATIBLE, 0, 0, x, y, 1, 76, 0, 0, 0, 0, 0, 80},
                     std::string("A\0\0\0\x08\0\0\0", 8));
}
// `items` text items declared, one there: its string at `stringAt` (80 is where it is), its width at 84.
std::string PolyTextOf(LONG items, LONG stringAt) {
    if (items == 0) return EmfRecord(EMR_POLYTEXTOUTW, {0, 0, 0, 0, GM_COMPATIBLE, 0, 0, 0});
    return EmfRecord(EMR_POLYTEXTOUTW, {0, 0, 0, 0, GM_COMPATIBLE, 0, 0, items, 10, 10, 1, stringAt, 0, 0, 0, 0, 0, 84},
                     std::string("A\0\0\0\x08\0\0\0", 8));
}
// `vertices` declared, three there, one rectangle naming two.
std::string GradientOf(LONG vertices) {
    return EmfRecord(EMR_GRADIENTFILL,
                     {0, 0, 0, 0, vertices, 1, GRADIENT_FILL_RECT_H, 0, 0, 0, 0, 30, 30, 0, 0, 10, 10, 0, 0, 0, 1});
}
std::string Shape(DWORD type, LONG left, LONG top, LONG right, LONG bottom) {
    return EmfRecord(type, {left, top, right, bottom});
}
LONG FloatBits(float value) {
    LONG bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
std::string WorldTransform(DWORD type, float scale, DWORD mode) {
    std::vector<LONG> fields{FloatBits(scale), 0, 0, FloatBits(scale), 0, 0};
    if (type == EMR_MODIFYWORLDTRANSFORM) fields.push_back(static_cast<LONG>(mode));
    return EmfRecord(type, fields);
}

// The records of an enhanced metafile, by type.
std::vector<DWORD> RecordTypes(const std::string& emf) {
    std::vector<DWORD> types;
    for (size_t at : RecordOffsets(emf)) types.push_back(Get<DWORD>(emf, at));
    return types;
}
}  // namespace qvtest
