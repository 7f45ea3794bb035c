// Program entry: starts the areas, creates the main form through the application
// object and runs the message loop until the main form closes.
#include "framework/rtl/win32.h"

#include "framework/rtl/exceptions.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int status = 0;
    try {
        InitializeUnits();
        Application->Initialize();
        Application->SetTitle(L"QV-420");
        // A plain form stands in for the main window until it has a form of its own.
        TForm* mainForm = nullptr;
        Application->CreateForm(mainForm);
        mainForm->SetCaption(L"QV-420");
        mainForm->SetPosition(poDefaultPosOnly);
        mainForm->SetBounds(0, 0, 800, 600);
        Application->Run();
    } catch (const Exception& e) {
        // Start-up failed before the message loop could report it.
        MessageBoxW(nullptr, e.Message().c_str(), L"QV-420", MB_OK | MB_ICONSTOP);
        status = 1;
    }
    FinalizeUnits();
    return status;
}
