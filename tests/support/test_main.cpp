#include <gmock/gmock.h>

#include "framework/rtl/units.h"
#include "tests/support/dialog_driver.h"

// A fault ends the run at once with its report (fault_report.cpp, linked beside);
// a dialog no test expected fails its test at once.
int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    InitializeUnits();
    qvtest::WatchForUnexpectedDialogs();
    const int result = RUN_ALL_TESTS();
    FinalizeUnits();
    return result;
}
