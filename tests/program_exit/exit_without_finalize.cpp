// Starts every area, opens the program's windows as the program does and
// returns from main with them open and without FinalizeUnits: the units still
// started are stopped at exit, and every object their shut-down reaches is
// still there then. Ends with status 0; a crash ends it with the fault's code.
#include "app/program_start.h"
#include "framework/rtl/units.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

int main() {
    // A fault ends the program at once with its code and report (fault_report.cpp).
    InitializeUnits();
    Application->Initialize();
    CreateProgramForms();
    Application->MainForm()->Show();
    Application->ProcessMessages();
    return 0;
}
