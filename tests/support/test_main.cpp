#include <windows.h>

#include <gmock/gmock.h>

int main(int argc, char** argv) {
    // A crash must fail the run, not wait on an error dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
