#include "framework/rtl/win32.h"

#include <gmock/gmock.h>

#include "framework/rtl/units.h"

int main(int argc, char** argv) {
    // A crash must fail the run, not wait on an error dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleMock(&argc, argv);
    InitializeUnits();
    const int result = RUN_ALL_TESTS();
    FinalizeUnits();
    return result;
}
