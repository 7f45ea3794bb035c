// A folder of its own for a test's files, created empty and removed with
// everything in it when the test ends.
#pragma once

#include <string>
#include <vector>

#include "framework/rtl/system.h"

namespace qvtest {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const String& Path() const { return path_; }
    // Path of a file in the folder.
    String File(const String& name) const { return path_ + L"\\" + name; }

    // Whole-file helpers that bypass the code under test.
    void WriteBytes(const String& name, const std::string& bytes) const;
    std::string ReadBytes(const String& name) const;
    bool Exists(const String& name) const;
    // Names of the files directly in the folder.
    std::vector<String> Files() const;

private:
    String path_;
};

}  // namespace qvtest
