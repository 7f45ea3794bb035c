/*
 * Asks Windows for its version record and gives back an empty optional when the query fails.
 */
#include "framework/rtl/os_version.h"

std::optional<OSVERSIONINFOW> OSVersionInfo() {
    OSVERSIONINFOW info{};
    // GetVersionExW fails unless the size is set beforehand.
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) return std::nullopt;
#pragma GCC diagnostic pop
    return info;
}
