#include "tests/app/app_fixture.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TestFolder::TestFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    wchar_t name[MAX_PATH];
    GetTempFileNameW(temp, L"qvt", 0, name);  // a unique name; the file becomes the folder
    DeleteFileW(name);
    CreateDirectoryW(name, nullptr);
    path_ = String(name) + L"\\";
}

TestFolder::~TestFolder() {
    for (const String& file : Files()) {
        SetFileAttributesW(File(file).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(File(file).c_str());
    }
    RemoveDirectoryW(path_.c_str());
}

void TestFolder::WriteBytes(const String& name, const std::string& bytes) const {
    std::ofstream out(std::filesystem::path(File(name)), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestFolder::ReadBytes(const String& name) const {
    std::ifstream in(std::filesystem::path(File(name)), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestFolder::Exists(const String& name) const {
    return GetFileAttributesW(File(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<String> TestFolder::Files() const {
    std::vector<String> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path_ + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

AppFixture::AppFixture() {
    ModelTable = new TMacList;
    AppState = new TALL;
    BandTable = new TFrqList;
    Messages = new TLanguage;
    LoadBandTable();
    LoadModelTable();
    MessageBoxHandler = [this](const String& caption, const String& text, int kind) {
        boxes.push_back({caption, text, kind});
        return kind == kQuestionBox ? answer : kAnswerOk;
    };
    MainWindowLink = &mainWindow;
}

AppFixture::~AppFixture() {
    MainWindowLink = nullptr;
    MessageBoxHandler = nullptr;
    delete Messages;
    delete BandTable;
    delete AppState;
    delete ModelTable;
    Messages = nullptr;
    BandTable = nullptr;
    AppState = nullptr;
    ModelTable = nullptr;
}

void AppFixture::StartUp() {
    AppState->CurrentChannel = 1;
    SetModelByBand(ModelTable->Item(0), 0, false);
    ParseBandText(AppState->BandText, AppState->BandLow, AppState->BandHigh);
    ResetImage();
    AppState->Modified = 0;
}

void AppFixture::SelectBand(Byte code) {
    SetModelByBand(ModelTable->Item(0), code, true);
    ResetImage();
}
