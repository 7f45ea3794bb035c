// What the readers of outside data do with the largest damaged input of each kind,
// and the time to refuse it. Each case runs in a process of its own, so that its
// peak memory can be measured from outside (the process counters Wine reports do
// not follow the heap):
//   damaged_input_benchmark.exe            runs every case
//   damaged_input_benchmark.exe <case>     runs one
//   damaged_input_benchmark.exe <case> prepare   only builds its input (the baseline
//                                          for a process-wide peak measured outside)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/rtl/win32.h"

#include "app/settings.h"
#include "benchmarks/damaged_script_input.h"
#include "controls/editcore/reg_expr.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/form_text.h"
#include "framework/rtl/handles.h"
#include "framework/rtl/ini_files.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/metafile.h"
#include "grid/cell_grid.h"

namespace {

// Overwrites sizeof(T) bytes at offset `at`, in the machine's own byte order. Callers name T
// explicitly because it sets the width of the file field. The string is not grown, so it must
// already reach past the field.
template <class T>
void Put(std::string& bytes, size_t at, T value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A length byte followed by the characters: "A" becomes 01 41. One byte holds the length, so s may
// have at most 255 characters.
std::string Str(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

// The 54 bytes are a 14-byte file header and a 40-byte info header. `pixels` is the number of data
// bytes really present and is independent of width, height and depth, which lets a case declare
// more than it supplies. Fields not set stay zero, which for the compression field means
// uncompressed.
std::string BitmapHeader(LONG width, LONG height, WORD depth, size_t pixels) {
    std::string bytes(54 + pixels, '\0');
    Put<WORD>(bytes, 0, 0x4D42);
    Put<DWORD>(bytes, 10, 54);
    Put<DWORD>(bytes, 14, 40);
    Put<LONG>(bytes, 18, width);
    Put<LONG>(bytes, 22, height);
    Put<WORD>(bytes, 26, 1);
    Put<WORD>(bytes, 28, depth);
    return bytes;
}

// An enhanced metafile of `records` pixel records whose header counts one record too many.
std::string LongMetafile(size_t records) {
    TMetafile metafile;
    metafile.SetWidth(10);
    metafile.SetHeight(10);
    {
        // The recording reaches the metafile when the canvas is destroyed, so the canvas needs
        // this inner block to end before SaveToStream.
        TMetafileCanvas canvas(&metafile, nullptr);
        canvas.Pixels(1, 1);
    }
    TMemoryStream stream;
    metafile.SaveToStream(&stream);
    std::string emf(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    // Each metafile record begins with its type and then its size, so offset 4 of the file holds
    // the length of the header record.
    DWORD headerSize;
    std::memcpy(&headerSize, emf.data() + 4, 4);
    // The end record is 20 bytes when it carries no palette; it is kept to close the lengthened
    // file.
    const std::string eof = emf.substr(emf.size() - 20);
    // A pixel record is 20 bytes: type, size, two coordinates and a colour. The zeros left in
    // place mean a black pixel at 0, 0.
    std::string pixel(20, '\0');
    Put<DWORD>(pixel, 0, EMR_SETPIXELV);
    Put<DWORD>(pixel, 4, 20);
    std::string out = emf.substr(0, headerSize);
    out.reserve(headerSize + records * 20 + 20);
    for (size_t i = 0; i < records; ++i) out += pixel;
    out += eof;
    // The byte count is set to the true length, so the record count is the only wrong field:
    // 838860 pixels with header and end make 838862 records, and the header says 838863.
    Put<DWORD>(out, 48, static_cast<DWORD>(out.size()));
    Put<DWORD>(out, 52, static_cast<DWORD>(records + 3));  // header, pixels, end: one more
    return out;
}

// The converted text is dropped; what matters is whether the reader accepts the bytes or throws,
// and an exception passes through to RunOne.
void ConvertToText(const std::string& bytes) {
    TStringStream input(bytes);
    TStringStream output;
    ObjectBinaryToText(&input, &output);
}

void TextToBinary(const std::string& text) {
    TStringStream input(text);
    TMemoryStream binary;
    ObjectTextToBinary(&input, &binary);
}

// GetTempPathW ends the folder with a backslash, so the name can be appended directly.
String TempFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return String(folder) + name;
}

void WriteFile(const String& path, const std::string& bytes) {
    TFileStream file(path, fmCreate);
    file.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

// One input and its reader. The two functions take no arguments and meet only in g_bytes or
// g_path: prepare fills one of them where the case needs it, and run reads it.
struct Case {
    const char* name;
    const char* input;
    std::function<void()> prepare;  // builds the input; not timed
    std::function<void()> run;      // reads it
};

// Not cleared between cases, because a process runs just one case.
std::string g_bytes;
String g_path;

std::vector<Case> Cases() {
    return {
        {"bitmap-overflow", "100-byte bitmap declaring 134217728 x 1 pixels of 32 bits",
         [] { g_bytes = BitmapHeader(1 << 27, 1, 32, 46); },
         [] {
             // 134217728 pixels of 32 bits are 2^32 bits, which wraps to 0 in 32-bit arithmetic,
             // while only 46 bytes of pixels follow the header.
             TStringStream s(g_bytes);
             TBitmap b;
             b.LoadFromStream(&s);
         }},
        {"bitmap-short", "64 MiB bitmap (4096 x 4096 x 32 bits) one byte short",
         [] { g_bytes = BitmapHeader(4096, 4096, 32, 4096 * 4096 * 4 - 1); },
         [] {
             // The header asks for 67108864 bytes of pixels and 67108863 are there, so the
             // shortage shows only at the very end of the data.
             TStringStream s(g_bytes);
             TBitmap b;
             b.LoadFromStream(&s);
         }},
        {"metafile-chain", "16 MiB enhanced metafile (838860 records) counting one record too many",
         [] { g_bytes = LongMetafile(838860); },
         [] {
             TStringStream s(g_bytes);
             TMetafile m;
             m.LoadFromStream(&s);
         }},
        {"stream-length", "19-byte value stream declaring a 2 GiB string",
         [] { g_bytes = "TPF0" + Str("TForm") + Str("F") + Str("A") + "\x0C\xFF\xFF\xFF\x7F"; },
         [] { ConvertToText(g_bytes); }},
        {"stream-unknown-tag", "2 MiB value stream: a list of 1 M small integers ending in an unknown tag",
         [] {
             g_bytes = "TPF0" + Str("TForm") + Str("F") + Str("A") + "\x01";
             for (int i = 0; i < 1024 * 1024; ++i) g_bytes += "\x02\x01";
             // Placed last, so the reader has to work through the million valid items before it
             // meets the tag it must refuse.
             g_bytes += "\xEE";
         },
         [] { ConvertToText(g_bytes); }},
        {"stream-nesting", "1 MiB value stream of lists nested 524288 deep",
         [] {
             // Every opening list tag has its closing zero byte, so the depth is what strains the
             // reader, not a missing end.
             g_bytes = "TPF0" + Str("TForm") + Str("F") + Str("A") + std::string(512 * 1024, '\x01') +
                       std::string(512 * 1024, '\0');
         },
         [] { ConvertToText(g_bytes); }},
        {"text-nesting", "1 MiB form text of lists nested 1048576 deep",
         [] { g_bytes = "object F: TForm\n A = " + std::string(1024 * 1024, '(') + "\nend\n"; },
         [] { TextToBinary(g_bytes); }},
        {"text-float", "form text with the literal 1e5000 after 1 MiB of properties",
         [] {
             g_bytes = "object F: TForm\n";
             // Each line is 17 bytes, about 1.1 MB in all, and has to be parsed before the literal
             // is reached. 1e5000 exceeds a double, which ends near 1.8e308, and an 80-bit
             // extended, which ends near 1.2e4932.
             for (int i = 0; i < 65536; ++i) g_bytes += " Width = 1234567\n";
             g_bytes += " Ratio = 1e5000\nend\n";
         },
         [] { TextToBinary(g_bytes); }},
        {"language-device", "language file named COM1 (COM1.Ini beside the program)",
         [] { g_path = TempFile(L"COM1.Ini"); },
         [] {
             // Windows reserves COM1 as a device name even with an extension. The read is expected
             // to fall back to its default; any other text means that something was read through
             // that name.
             TIniFile ini(g_path);
             if (ini.ReadString(L"Language", L"Confirmation", L"built-in") != L"built-in") std::puts("read a device");
             ini.WriteString(L"Language", L"Confirmation", L"x");
         }},
        {"list-split", "1 MiB list value of 524288 items", [] { g_bytes.assign(1024 * 1024, '|'); },
         [] {
             const String text(g_bytes.begin(), g_bytes.end());
             // The check expects as many items as there are bars: "a" and the empty items between
             // bars count, and nothing is counted after the last bar.
             if (SplitListText(String(L"a") + text).size() != 1024 * 1024) std::puts("wrong count");
         }},
        {"ini-save", "8 MiB settings file: one value changed",
         [] {
             // RunOne deletes the file afterwards because its name contains qv_bench; a name
             // without that text would stay in the temporary folder.
             g_path = TempFile(L"qv_bench.ini");
             std::string bytes = "[S]\r\n";
             for (int i = 0; i < 262144; ++i) bytes += "Key" + std::to_string(i) + "=value of key\r\n";
             WriteFile(g_path, bytes);
         },
         [] {
             TIniFile ini(g_path);
             // Key131072 lies halfway through the 262144 keys, so there is as much to keep before
             // the changed line as after it.
             ini.WriteString(L"S", L"Key131072", L"changed");
         }},
    };
}

// The readers added since, and the masks, memory streams and grid counts: the
// largest input of each kind.
std::vector<Case> ReaderRobustnessCases() {
    return {
        {"metafile-object", "16 MiB enhanced metafile (838860 records) whose last selects object 65535 of 1",
         [] {
             // LongMetafile counts one record too many, and the select record added below makes
             // that count right: header, 838860 pixels, select and end are 838863. The object
             // number is then the only thing wrong.
             g_bytes = LongMetafile(838860);
             std::string select(12, '\0');
             Put<DWORD>(select, 0, EMR_SELECTOBJECT);
             Put<DWORD>(select, 4, 12);
             Put<DWORD>(select, 8, 0xFFFF);
             // Goes in front of the 20-byte end record, which must remain last. The file grows by
             // 12 bytes, so the byte count in the header is written again.
             g_bytes.insert(g_bytes.size() - 20, select);
             Put<DWORD>(g_bytes, 48, static_cast<DWORD>(g_bytes.size()));
             // The handle count includes entry 0, the metafile itself, so a count of 1 leaves no
             // object that could be selected.
             Put<WORD>(g_bytes, 56, 1);
         },
         [] {
             TStringStream s(g_bytes);
             TMetafile m;
             m.LoadFromStream(&s);
         }},
        {"icon-rows", "1150-byte icon of 16 x 16 whose image header gives 8388624 rows and bit count 0",
         [] {
             // One 32-bit image: header, colour rows, mask rows; the directory says 16 x 16.
             constexpr DWORD kImage = 40 + 16 * 16 * 4 + 16 * 4;
             // A 6-byte file header, one 16-byte directory entry and the image: 22 + 1128 = 1150
             // bytes. The image part is 40 bytes of header, 1024 of colour and 64 of mask, whose
             // 2-byte rows are padded to 4.
             g_bytes.assign(6 + 16 + kImage, '\0');
             Put<WORD>(g_bytes, 2, 1);
             Put<WORD>(g_bytes, 4, 1);
             g_bytes[6] = g_bytes[7] = 16;
             Put<WORD>(g_bytes, 6 + 4, 1);
             Put<WORD>(g_bytes, 6 + 6, 32);
             Put<DWORD>(g_bytes, 6 + 8, kImage);
             Put<DWORD>(g_bytes, 6 + 12, 22);
             Put<DWORD>(g_bytes, 22, 40);
             Put<LONG>(g_bytes, 22 + 4, 16);
             // An icon's image height counts colour and mask rows together, so 16777248 stands for
             // 8388624 rows, where 16 x 16 would need 32. The image's own bit count at 22 + 14 is
             // left at 0 although the directory says 32.
             Put<LONG>(g_bytes, 22 + 8, 16777248);
             Put<WORD>(g_bytes, 22 + 12, 1);
         },
         [] {
             TStringStream s(g_bytes);
             TIcon icon;
             icon.LoadFromStream(&s);
             // Drawing is part of the run, so a header that loading accepts is still tried when
             // the image is used.
             TBitmap target;
             target.SetSize(16, 16);
             target.Canvas()->Draw(0, 0, &icon);
         }},
        {"variant-nesting", "1.6 MB variant stream: arrays nested 32 deep, each counting every byte after it",
         [] {
             constexpr int kLevels = kMaxStreamVariantNesting;
             g_bytes.assign(1600 * 1000, '\0');
             // Each level is 6 bytes: list tag, vaInt32 and a four-byte count. The count equals
             // the bytes after it, 1599994 for the first level and 1599988 for the second, so each
             // one passes a check against the remaining data although together they ask for far
             // more than the stream holds.
             for (int i = 0; i < kLevels; ++i) {
                 g_bytes[i * 6] = vaList;
                 g_bytes[i * 6 + 1] = vaInt32;
                 Put<Integer>(g_bytes, i * 6 + 2, static_cast<Integer>(g_bytes.size()) - (i + 1) * 6);
             }
         },
         [] {
             TStringStream s(g_bytes);
             StreamReadVariant(&s);
         }},
        {"memory-stream", "400000 one-byte writes to a memory stream", [] {},
         [] {
             TMemoryStream s;
             // A buffer enlarged to the exact size at each write could copy about 400000 * 400000
             // / 2 = 80 billion bytes, so the time shows how the stream grows.
             for (int i = 0; i < 400000; ++i) s.WriteBuffer("x", 1);
         }},
        {"mask-typing", "1000 characters typed against the mask .* repeated 4000 times", [] {},
         [] {
             String mask;
             for (int i = 0; i < 4000; ++i) mask += L".*";
             TMemoryStream source;
             // Stream sizes are in bytes and a WideChar takes two: 8000 characters are 16000
             // bytes.
             source.WriteBuffer(mask.data(), static_cast<Integer>(mask.size() * 2));
             source.SetPosition(0);
             TqxRegExpr re;
             re.Compile(&source);
             // Each .* can match nothing or go on matching, so all 4000 stay possible after each
             // character. Any x fits the mask, so a refusal is reported.
             for (int i = 0; i < 1000; ++i) {
                 WideChar ch = L'x';
                 if (!re.Next(ch)) std::puts("refused a character");
             }
         }},
        {"grid-rows", "74-byte form text of a grid with 10000000 rows",
         [] { g_bytes = "object Grid1: TCellGrid\n  RowCount = 10000000\n  DefaultRowHeight = 20\nend\n"; },
         [] {
             TCellGrid grid(nullptr);  // also brings in the grid's classes
             grid.SetName(L"Grid1");
             // The text is tiny but declares 10000000 rows of 20 pixels, 200 million pixels in
             // height, so memory spent per row would show at once.
             ReadComponentText(FromUtf8(g_bytes), &grid);
         }},
    };
}

// Builds the input outside the timed part, then reports how the reader ended. A refusal is a
// normal result and still returns 0; an exception from prepare is not caught here.
int RunOne(const Case& c, bool prepareOnly) {
    c.prepare();
    if (prepareOnly) return 0;
    const auto start = std::chrono::steady_clock::now();
    std::string outcome = "accepted";
    try {
        c.run();
    } catch (const Exception& e) {
        // The first matching type gives the printed name; other descendants of Exception appear
        // under that general name, with their message kept.
        const char* kind = dynamic_cast<const EReadError*>(&e)          ? "EReadError"
                           : dynamic_cast<const EInvalidGraphic*>(&e)   ? "EInvalidGraphic"
                           : dynamic_cast<const EFOpenError*>(&e)       ? "EFOpenError"
                           : dynamic_cast<const EIniFileException*>(&e) ? "EIniFileException"
                                                                        : "Exception";
        outcome = std::string(kind) + ": " + ToUtf8(e.Message());
    } catch (const std::exception& e) {
        outcome = std::string("std::exception: ") + e.what();
    }
    // Taken after the handlers, so the time of a refusal includes throwing and catching the
    // exception.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-18s %s\n    -> %s\n    %.1f ms\n", c.name, c.input, outcome.substr(0, 200).c_str(), ms);
    if (!g_path.empty() && g_path.find(L"qv_bench") != String::npos) DeleteFileW(g_path.c_str());
    return 0;
}

}  // namespace

// Without arguments the program starts itself once for each case and waits; with a case name it
// runs that case in this process. A second argument of any text means prepare only. An unknown
// name returns 2, and a child that cannot be started returns 1.
int wmain(int argc, wchar_t** argv) {
    std::vector<Case> cases = Cases();
    for (Case& c : ReaderRobustnessCases()) cases.push_back(std::move(c));
    for (TDamagedScriptCase& c : DamagedScriptCases()) cases.push_back({c.Name, c.Input, c.Prepare, c.Run});
    if (argc > 1) {
        for (const Case& c : cases)
            if (String(argv[1]) == String(c.name, c.name + std::strlen(c.name))) return RunOne(c, argc > 2);
        return 2;
    }
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (const Case& c : cases) {
        // The program path is quoted because it may contain spaces. CreateProcessW may write into
        // the command line, so the string has to be modifiable.
        String command = L"\"" + String(self) + L"\" " + String(c.name, c.name + std::strlen(c.name));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return 1;
        const TKernelHandle child(process.hProcess), childThread(process.hThread);
        // One child at a time, so cases do not disturb each other's times or mix their output. The
        // exit code is not read, so a case that crashes does not keep the later ones from running.
        WaitForSingleObject(child, INFINITE);
    }
    return 0;
}
