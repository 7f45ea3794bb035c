// The application objects as the data module sets them up, and the kind of a
// message box a test answered.
#pragma once

#include "app/app_state.h"
#include "app/image_file.h"
#include "app/language.h"
#include "app/model_tables.h"

#include <gtest/gtest.h>

#include "tests/support/dialog_driver.h"
#include "tests/support/temp_folder.h"

#include <memory>
#include <string>
#include <vector>

class TForm;

// The kind ShowMessageText was asked for: kInfoBox for an OK box, kQuestionBox for Yes and No.
int BoxKind(const qvtest::MessageBoxSeen& box);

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
    // An MDI frame for reading MDI children in, as the program reads them;
    // none when the application has its main form already.
    static std::unique_ptr<TForm> MdiFrameUnlessMainForm();

    RecordingMainWindow mainWindow;
};
