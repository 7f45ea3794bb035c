#include <gmock/gmock.h>

#include "framework/rtl/units.h"

// A fault ends the run at once with its report (fault_report.cpp, linked beside).
int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    InitializeUnits();
    const int result = RUN_ALL_TESTS();
    FinalizeUnits();
    return result;
}
