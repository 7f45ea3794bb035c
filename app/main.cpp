// Program entry: starts the areas, creates the data module and the main window
// and runs the message loop until the main window closes.
#include "framework/rtl/win32.h"

#include "app/program_start.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int status = 0;
    try {
        InitializeUnits();
        Application->Initialize();
        CreateProgramForms();
        Application->Run();
    } catch (const Exception& e) {
        // Start-up failed before the message loop could report it.
        MessageBoxW(nullptr, e.Message().c_str(), L"QV-420", MB_OK | MB_ICONSTOP);
        status = 1;
    }
    FinalizeUnits();
    return status;
}
