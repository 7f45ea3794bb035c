/*
 * Sets up the application's global objects anew for each test and frees them afterwards, since
 * gtest builds one fixture per test.
 */
#include "tests/app/app_fixture.h"

#include "framework/rtl/win32.h"

#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

AppFixture::AppFixture() {
    ModelTable = new TMacList;
    AppState = new TALL;
    BandTable = new TFrqList;
    Messages = new TLanguage;
    LoadBandTable();
    LoadModelTable();
    MainWindowLink = &mainWindow;
}

AppFixture::~AppFixture() {
    // Unlinked first, since mainWindow is a member and is destroyed right after this body.
    MainWindowLink = nullptr;
    delete Messages;
    delete BandTable;
    delete AppState;
    delete ModelTable;
    Messages = nullptr;
    BandTable = nullptr;
    AppState = nullptr;
    ModelTable = nullptr;
}

int BoxKind(const qvtest::MessageBoxSeen& box) {
    switch (box.flags & MB_TYPEMASK) {
    case MB_OK: return kInfoBox;
    case MB_YESNO: return kQuestionBox;
    default: return 0;
    }
}

void AppFixture::StartUp() {
    AppState->CurrentChannel = 1;
    // The band is set before ResetImage, because the ident block of a new image carries the band
    // code.
    SetModelByBand(ModelTable->Item(0), 0, false);
    ParseBandText(AppState->BandText, AppState->BandLow, AppState->BandHigh);
    ResetImage();
    AppState->Modified = 0;
}

void AppFixture::SelectBand(Byte code) {
    SetModelByBand(ModelTable->Item(0), code, true);
    ResetImage();
}

// Null when a main form exists; otherwise the caller owns the frame and must keep it while
// children live in it.
std::unique_ptr<TForm> AppFixture::MdiFrameUnlessMainForm() {
    std::unique_ptr<TForm> frame;
    if (Application->MainForm()) return frame;
    frame.reset(static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TForm>())));
    frame->SetFormStyle(fsMDIForm);
    frame->HandleNeeded();
    return frame;
}
