/*
 * Gives a test a uniquely named folder under the system's temp path and clears it with a recursive
 * delete, both before creation and at destruction. The file helpers call Windows directly and
 * resolve names against that folder.
 */
#include "tests/support/temp_folder.h"

#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include "framework/rtl/handles.h"

namespace {

// Works depth first, since RemoveDirectoryW takes only an empty folder. A path that does not exist
// passes through without effect.
void RemoveTree(const String& path) {
    WIN32_FIND_DATAW found;
    const TFindHandle search(FindFirstFileW((path + L"\\*").c_str(), &found));
    if (search) {
        do {
            const String name = found.cFileName;
            // Following these entries would recurse into the folder itself or climb to its parent.
            if (name == L"." || name == L"..") continue;
            const String child = path + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileW refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &found));
    }
    RemoveDirectoryW(path.c_str());
}

}  // namespace

namespace qvtest {

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static unsigned counter = 0;
    // The process id separates test programs running at once, the counter the folders within one:
    // "qvtest-1234-1", then "qvtest-1234-2". An earlier process may have had the same id, so
    // leftovers are removed before creation.
    path_ = String(base) + L"qvtest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    RemoveTree(path_);
    EXPECT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
}

TempFolder::~TempFolder() {
    // A file dialog that browsed here may have left the folder the current
    // directory, which keeps it from being removed.
    wchar_t current[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
    // A result of MAX_PATH or more is the size needed, with no path in the buffer. rfind at
    // position 0 tests whether the current directory starts with path_, so subfolders count too.
    if (length > 0 && length < MAX_PATH && String(current, length).rfind(path_, 0) == 0) {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        SetCurrentDirectoryW(base);
    }
    RemoveTree(path_);
}

void TempFolder::WriteBytes(const String& name, const std::string& bytes) const {
    DWORD written = 0;
    {
        const TKernelHandle file(CreateFileW(File(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file);
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    ASSERT_EQ(written, bytes.size());
}

std::string TempFolder::ReadBytes(const String& name) const {
    // Sharing for writing lets a file be read while a writer still has it open, if that writer
    // shares reading.
    const TKernelHandle file(CreateFileW(File(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    // Tells a file that cannot be opened from an empty one, which gives "".
    if (!file) return "<missing>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

bool TempFolder::Exists(const String& name) const {
    return GetFileAttributesW(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<String> TempFolder::Files() const {
    std::vector<String> files;
    WIN32_FIND_DATAW found;
    const TFindHandle search(FindFirstFileW((path_ + L"\\*").c_str(), &found));
    if (!search) return files;
    do {
        // Skips subfolders, and with them "." and "..". Names come in the order the file system
        // lists them, unsorted.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    return files;
}

}  // namespace qvtest
