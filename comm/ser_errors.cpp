/*
 * Turns a numeric result code into a text to show. A table is built once, on first use, by
 * expanding compact code ranges into one row per code; each row takes a specific text, a generic
 * group text or, on purpose, none. Lookups then search the rows by absolute value and ask Windows
 * for its message when the row is missing or empty. The search works only while the ranges stay in
 * ascending order of absolute value.
 */
#include "comm/ser_errors.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// One row of the finished table. It owns its text, since group texts are composed at run time and
// have no literal to point to.
struct TextEntry {
    int code;
    String text;
};

// Code ranges of the table, in table order (ordered by absolute value).
struct CodeRange {
    // Both ends are included, and first is the end nearer zero: negative ranges run downwards, as
    // in -2 to -6.
    int first;
    int last;
};

// The order is a precondition of the binary search in ErrorText, which ignores signs. A new range
// goes where its absolute values fit, whatever its sign, and must not overlap another: 13933
// stands between -13932 and -13934 for this reason.
constexpr CodeRange kRanges[] = {
    {0, 0},           {-2, -6},         {-8, -8},         {-15, -15},       {-18, -18},       {-100, -105},
    {-150, -162},     {-1001, -1009},   {-2001, -2012},   {-3001, -3010},   {-4001, -4017},   {-4020, -4021},
    {4101, 4101},     {4200, 4213},     {4301, 4312},     {4401, 4403},     {4500, 4523},     {4550, 4553},
    {4599, 4611},     {4630, 4633},     {4660, 4671},     {4700, 4728},     {4730, 4730},     {4801, 4808},
    {4820, 4828},     {4830, 4832},     {4840, 4843},     {-5001, -5003},   {-5501, -5506},   {-6001, -6016},
    {-7001, -7014},   {-7500, -7502},   {-8001, -8005},   {-8050, -8055},   {-8060, -8075},   {-8080, -8083},
    {-8085, -8085},   {-8087, -8092},   {-8100, -8103},   {-8300, -8305},   {-8310, -8318},   {-8320, -8322},
    {-8330, -8332},   {-8340, -8340},   {-8500, -8500},   {9001, 9007},     {10000, 10000},   {10004, 10004},
    {10009, 10009},   {10013, 10014},   {10022, 10022},   {10024, 10024},   {10035, 10071},   {10091, 10093},
    {10101, 10101},   {11001, 11004},   {13501, 13516},   {13533, 13557},   {13565, 13565},   {13597, 13601},
    {13650, 13670},   {-13801, -13803}, {-13805, -13848}, {-13850, -13886}, {-13928, -13932}, {13933, 13933},
    {-13934, -13945}, {-13950, -13959}, {-13980, -13980}, {15001, 15021},   {15100, 15351},   {15501, 15502},
    {15601, 15608},   {15700, 15742},
};

// Entries whose text is empty on purpose: the system message stands in for them.
constexpr int kEmptyEntries[] = {4200, 4600, 4630, 4660, 4725, 4726, 4727, 4728, 4730, 10000, 15100};

// Holds a plain pointer to a literal, so the list below can be a compile-time constant, which a
// String member would not allow for here.
struct KnownText {
    int code;
    const wchar_t* text;
};

// Matched by the exact signed code, so the sign must be the one used in kRanges: an entry for 2
// would not serve the row -2. An entry whose code lies in no range is never used. The order of
// this list does not matter.
constexpr KnownText kKnownTexts[] = {
    {0, L"OK"},
    {-2, L"File not found"},
    {-3, L"Path not found"},
    {-4, L"Too many open files"},
    {-5, L"File access denied"},
    {-6, L"Invalid file handle"},
    {-8, L"Insufficient memory"},
    {-15, L"Invalid drive"},
    {-18, L"No more files"},
    {-100, L"Attempt to read beyond end of file"},
    {-101, L"Disk is full"},
    {-102, L"File/device not assigned"},
    {-103, L"File/device not open"},
    {-104, L"File/device not open for input"},
    {-105, L"File/device not open for output"},
    {-150, L"Disk is write-protected"},
    {-151, L"Unknown disk unit"},
    {-152, L"Drive is not ready"},
    {-153, L"Unknown command"},
    {-154, L"Data error"},
    {-155, L"Bad request structure length"},
    {-156, L"Seek error"},
    {-157, L"Unknown media type"},
    {-158, L"Disk sector not found"},
    {-159, L"Printer is out of paper"},
    {-160, L"Device write error"},
    {-161, L"Device read error"},
    {-162, L"General failure"},
    {-1001, L"Bad handle passed to com function"},
    {-1002, L"Bad argument passed to function"},
    {-1003, L"Yield function received a quit message"},
    {-1004, L"Buffer size too big"},
    {-1005, L"Port not assigned"},
    {-1006, L"Internal error"},
    {-1007, L"Modem not assigned"},
    {-1008, L"Phonebook not assigned"},
    {-1009, L"Cannot use this function with sockets"},
    {-2001, L"ie_BadId - Specified comport doesn't exist"},
    {-2002, L"ie_Baudrate - unsupported baud rate"},
    {-2003, L"ie_Bytesize - invalid byte size"},
    {-2004, L"ie_Default - error in default parameters"},
    {-2005, L"ie_Hardware - Specified comport in use"},
    {-2006, L"ie_Memory - unable to allocate queues"},
    {-2007, L"ie_NOpen - device not open"},
    {-2008, L"ie_Open - device already open"},
    {-2009, L"No more handles, can't open port"},
    {-2010, L"No timers available"},
    {-2011, L"The ComNumber property of the TSerComPort has not been set"},
    {-2012, L"Comport was not opened by Tapi"},
    {-3001, L"No device layer specified"},
    {-3002, L"Function not supported by driver"},
    {-3003, L"EnableCommNotification failed"},
    {-3004, L"Failed to put entire block"},
    {-3005, L"Failed to get entire block"},
    {-3006, L"Output buffer too small for block"},
    {-3007, L"Buffer is empty"},
    {-3008, L"Tracing not enabled"},
    {-3009, L"Logging not enabled"},
    {-3010, L"Base address not set"},
    {-5001, L"No more triggers available"},
    {-5002, L"Trigger string too long"},
    {-5003, L"Bad trigger handle"},
    // Dispatch-log vocabulary: kinds (15001 + kind), sub-kinds (15100 + sub-kind).
    {15001, L"None"},
    {15002, L"Dispatch"},
    {15003, L"Trigger"},
    {15004, L"Error"},
    {15005, L"Thread"},
    {15006, L"User"},
    {15007, L"Device"},
    {15008, L"TrgHdAlc"},
    {15009, L"TrgHdDsp"},
    {15010, L"TrDatChg"},
    {15011, L"TrTimChg"},
    {15012, L"TrStaChg"},
    {15013, L"TrDatAlc"},
    {15014, L"TrTimAlc"},
    {15015, L"TrStaAlc"},
    {15016, L"TrDatDsp"},
    {15017, L"TrTimDsp"},
    {15018, L"TrStaDsp"},
    {15019, L"Packet"},
    {15020, L"Protocol"},
    {15021, L"Special"},
    {15101, L"ReadCom"},
    {15102, L"WriteCom"},
    {15103, L"LineStat"},
    {15104, L"ModemStat"},
    {15105, L"Avail"},
    {15106, L"Timer"},
    {15107, L"Data"},
    {15108, L"Status"},
    {15109, L"Thread"},
    {15110, L"Sleep"},
    {15111, L"Wake"},
    {15112, L"Start"},
    {15113, L"Stop"},
    {15114, L"Error"},
    {15115, L"Length"},
    {15116, L"Avail"},
    {15117, L"Window"},
    {15118, L"Procedure"},
    {15119, L"Method"},
    {15120, L"Packet"},
    {15501, L"Time      Type      SubType       Data      OtherData"},
    {15502, L"--------  --------  ------------  --------  ---------"},
    {15601, L"DCTS "},
    {15602, L"DDSR "},
    {15603, L"TERI "},
    {15604, L"DDCD "},
    {15605, L"CTS "},
    {15606, L"DSR "},
    {15607, L"RI "},
    {15608, L"DCD "},
};

// Texts of rows no part of this system raises or shows: named by their range.
String GroupText(int code) {
    // Groups are chosen by absolute value, but the number shown keeps its sign: -4005 gives "Modem
    // error -4005". The groups do not overlap, so the order of the tests has no effect.
    const int key = std::abs(code);
    const String number = std::to_wstring(code);
    if (key >= 4001 && key <= 4021) return L"Modem error " + number;
    if (key >= 4101 && key <= 4843) return L"Dialer and connection status " + number;
    if (key >= 5501 && key <= 5506) return L"Data packet error " + number;
    if (key >= 6001 && key <= 6016) return L"Protocol error " + number;
    if (key >= 7001 && key <= 7014) return L"INI database error " + number;
    if (key >= 7500 && key <= 7502) return L"Speech error " + number;
    if (key >= 8001 && key <= 8500) return L"Fax error " + number;
    if (key >= 9001 && key <= 11004) return L"Socket error " + number;
    if (key >= 13501 && key <= 13670) return L"Telephony line state " + number;
    if (key >= 13801 && key <= 13980) return L"Telephony error " + number;
    // Sub-kinds are numbered from the start of their range and shown without the offset: 15121
    // becomes "SubType21". Log notes below work the same way, 15742 becoming "Log note 42".
    if (key >= 15100 && key <= 15351) return L"SubType" + std::to_wstring(key - 15100);
    if (key >= 15700 && key <= 15742) return L"Log note " + std::to_wstring(key - 15700);
    // An empty result would make ErrorText fall back to the system message, so a new range needs a
    // group here or its own known texts.
    return String();
}

// The static local is filled by the first caller, and the language makes other threads wait until
// that is done. Afterwards the table is not changed, so the returned reference stays valid.
const std::vector<TextEntry>& Table() {
    static const std::vector<TextEntry> table = [] {
        std::vector<TextEntry> entries;
        for (const CodeRange& range : kRanges) {
            // Lets one loop serve both directions: -2 to -6 steps by -1, 4200 to 4213 by 1.
            const int step = range.last >= range.first ? 1 : -1;
            // Has no condition of its own; the test at the end of the body leaves after the last
            // code has been stored. A single-code range such as 0 to 0 thus still yields its one
            // row.
            for (int code = range.first;; code += step) {
                String text;
                // Compared without sign, because the list of empty entries holds absolute values.
                const bool empty = std::find(std::begin(kEmptyEntries), std::end(kEmptyEntries), std::abs(code)) !=
                                   std::end(kEmptyEntries);
                if (!empty) {
                    const auto known = std::find_if(std::begin(kKnownTexts), std::end(kKnownTexts),
                                                    [code](const KnownText& k) { return k.code == code; });
                    text = known != std::end(kKnownTexts) ? String(known->text) : GroupText(code);
                }
                // Rows with an empty text are stored too, so they count in ErrorTextCount().
                entries.push_back({code, std::move(text)});
                if (code == range.last) break;
            }
        }
        return entries;
    }();
    return table;
}

String SystemText(int number) {
    wchar_t buffer[256];
    // Inserts are ignored because no arguments are supplied for placeholders such as %1. On
    // failure the length is 0 and the text comes out empty, without the buffer being read.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(number),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer, 255, nullptr);
    String text(buffer, length);
    for (wchar_t& c : text)
        if (c < 32) c = L' ';
    // System messages usually end in a carriage return and line feed, which have just become two
    // spaces and now shrink to one. Each pass removes one space and searches again, so longer runs
    // also end as a single space.
    for (size_t pair; (pair = text.find(L"  ")) != String::npos;) text.erase(pair, 1);
    return text;
}

}  // namespace

// The sign of the code is ignored, so 2 and -2 both give "File not found". The result can be
// empty, when neither the table nor Windows has a text.
String ErrorText(int code) {
    const std::vector<TextEntry>& table = Table();
    const int key = std::abs(code);
    String text;
    int low = 0;
    int high = static_cast<int>(table.size()) - 1;
    // Each pass halves the range between low and high; when they cross, the code is not in the
    // table and text stays empty.
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int entry = std::abs(table[middle].code);
        if (entry == key) {
            text = table[middle].text;
            break;
        }
        if (key < entry)
            high = middle - 1;
        else
            low = middle + 1;
    }
    // Reached with an empty text by codes outside the table, such as 7, and by rows left empty on
    // purpose. The positive key is passed on, so -7 asks for system message 7.
    if (text.empty()) text = SystemText(key);
    // Keeps the result within 255 characters wherever it came from; system texts already fit,
    // since their buffer is no larger.
    if (text.size() > 255) text.resize(255);
    return text;
}

// Counts rows, not distinct texts, and builds the table if nothing has used it yet.
int ErrorTextCount() { return static_cast<int>(Table().size()); }
