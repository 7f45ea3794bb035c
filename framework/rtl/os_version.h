// The running system's version, as the platform's version query reports it:
// the one place that asks (the query is deprecated, but it is what tells the
// platform families and releases apart the way the callers need).
#pragma once

#include "framework/rtl/win32.h"

#include <optional>

// The version record; none when the query fails.
std::optional<OSVERSIONINFOW> OSVersionInfo();
