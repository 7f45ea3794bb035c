// Texts of the indicator editors and hot-zone styles, and colour-name tables.
#pragma once

#include <array>

#include "framework/rtl/resource_strings.h"

QV_RESOURCE_STRING(sqxSEditRepositoryProgressBarItem, L"ProgressBar|Represents a ProgressBar");
QV_RESOURCE_STRING(sqxSEditRepositoryTrackBarItem, L"TrackBar|Represents a TrackBar");
// Names of the splitter's hot-zone styles.
QV_RESOURCE_STRING(sqxHotZoneStyleMediaPlayer9, L"MediaPlayer9");
QV_RESOURCE_STRING(sqxHotZoneStyleMediaPlayer8, L"MediaPlayer8");
QV_RESOURCE_STRING(sqxHotZoneStyleXPTaskBar, L"XPTaskBar");
QV_RESOURCE_STRING(sqxHotZoneStyleSimple, L"Simple");

// The platform's colour constants, by name.
extern const std::array<const wchar_t*, 52> qxSystemColorNames;
// The 16 basic web colours.
extern const std::array<const wchar_t*, 16> qxBasicWebColorNames;
// The 140 named web colours, alphabetically (case ignored) and by hue.
extern const std::array<const wchar_t*, 140> qxExtendedWebColorNames;
extern const std::array<const wchar_t*, 140> qxExtendedWebColorNamesByHue;
