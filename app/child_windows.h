// The place a child window takes inside the main window.
#pragma once

#include "framework/rtl/system.h"

constexpr Integer kChildLeft = 20;
constexpr Integer kChildTop = 20;
