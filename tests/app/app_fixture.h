// The application objects as the data module sets them up, a recorder of the
// message boxes shown, and a folder for the test's files.
#pragma once

#include "app/app_state.h"
#include "app/image_file.h"
#include "app/language.h"
#include "app/model_tables.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

#include <string>
#include <vector>

struct ShownBox {
    String caption;
    String text;
    int kind;
};

// Records the main window's refresh calls.
class RecordingMainWindow : public IMainWindowLink {
public:
    void SetFileName(const String& fileName) override { calls.push_back(L"FileName=" + fileName); }
    void UpdateStatusBar() override { calls.push_back(L"UpdateStatusBar"); }
    void RefreshChildren(int kind) override { calls.push_back(L"RefreshChildren(" + std::to_wstring(kind) + L")"); }
    std::vector<String> calls;
};

class AppFixture : public testing::Test {
protected:
    AppFixture();
    ~AppFixture() override;

    // Start-up state: the first model, its default band and a new image.
    void StartUp();
    // Selects the band with that code as the model dialog does.
    void SelectBand(Byte code);

    std::vector<ShownBox> boxes;
    int answer = kAnswerOk;  // what every question box answers
    RecordingMainWindow mainWindow;
};
