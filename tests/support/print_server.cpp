/*
 * Finds the print run's queues and output through environment variables, and reads the results
 * back as files. Paths stay in Unix form between these functions, as the host's tools need them,
 * and go through DosPath only where a Windows or stream call opens them.
 */
#include "tests/support/print_server.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/host_command.h"
#include "tests/support/test_support.h"

namespace qvtest {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Widens byte by byte, so it suits ASCII paths: "/tmp/a.pdf" becomes "Z:\tmp\a.pdf".
std::wstring DosPath(const std::string& unixPath) {
    std::wstring path = L"Z:" + std::wstring(unixPath.begin(), unixPath.end());
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    return path;
}

std::vector<std::wstring> PrintQueues() {
    std::vector<std::wstring> queues;
    // The variable holds the path of a list file with one queue name a line, not the names
    // themselves.
    const std::string list = Environment("QV_TEST_PRINT_QUEUES");
    if (list.empty()) return queues;
    std::ifstream file(std::filesystem::path(DosPath(list)));
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) queues.emplace_back(line.begin(), line.end());
    return queues;
}

std::string PrintOutputFolder() { return Environment("QV_TEST_PRINT_OUTPUT"); }

std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string WaitForPdf(const std::string& title) {
    const std::string folder = PrintOutputFolder();
    std::string found;
    PumpUntil(
        [&] {
            WIN32_FIND_DATAW data;
            HANDLE search = FindFirstFileW(DosPath(folder + "/" + title + "*.pdf").c_str(), &data);
            if (search == INVALID_HANDLE_VALUE) return false;
            FindClose(search);
            const std::wstring name = data.cFileName;
            const std::string path = folder + "/" + std::string(name.begin(), name.end());
            const std::string bytes = ReadFileBytes(DosPath(path));
            // A PDF still being written lacks its end marker, so the wait goes on. The marker may
            // start at most 8 bytes before the end, which leaves up to 3 bytes for line ends after
            // it. The size test comes first because size() - 8 would wrap on a shorter file.
            if (bytes.size() < 8 || bytes.find("%%EOF", bytes.size() - 8) == std::string::npos) return false;
            found = path;
            return true;
        },
        kPdfArrivalMs);
    return found;
}

std::string PdfText(const std::string& pdf) {
    // The text lands beside the PDF: "a.pdf" gives "a.pdf.txt".
    const std::string text = pdf + ".txt";
    if (HostCommand("pdftotext -enc UTF-8 '" + pdf + "' '" + text + "'") != 0) return {};
    return ReadFileBytes(DosPath(text));
}

}  // namespace qvtest
