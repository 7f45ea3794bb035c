// Ordered start-up and shut-down of the areas ("units"). Each area enters its
// steps with a fixed order key; InitializeUnits runs the start-up steps by
// ascending key, FinalizeUnits the shut-down steps of the started units in reverse.
// The program's entry point and the test main call them once each.
//
//     static void StartEditors() { ... }
//     static void StopEditors() { ... }
//     QV_UNIT(kUnitEditors, Editors, StartEditors, StopEditors);
//
// Put QV_UNIT in the .cpp of the area's central class, so that it is linked
// whenever the area is used. Keys are fixed below; areas take keys in their range
// in the order their units must start.
#pragma once

#include "framework/rtl/system.h"

using TUnitProc = void (*)();

// Order keys by area (dependencies start first).
inline constexpr int kUnitRtl = 1000;
inline constexpr int kUnitVcl = 2000;
inline constexpr int kUnitData = 3000;
inline constexpr int kUnitComm = 4000;
inline constexpr int kUnitGrid = 5000;
inline constexpr int kUnitControlsFoundation = 6000;
inline constexpr int kUnitEditCore = 7000;
inline constexpr int kUnitEditors = 8000;
inline constexpr int kUnitPageControl = 9000;
inline constexpr int kUnitControlsData = 10000;
inline constexpr int kUnitScript = 11000;
inline constexpr int kUnitReport = 12000;
inline constexpr int kUnitMenus = 13000;
inline constexpr int kUnitApp = 20000;

// Enters a unit. Either step may be nullptr. Units entered with the same key
// start in order of their names.
void RegisterUnit(int Order, const wchar_t* Name, TUnitProc Initialize, TUnitProc Finalize);

// Runs every start-up step not yet run. A step that raises stops the start-up;
// the units started before it stay started (FinalizeUnits stops them).
void InitializeUnits();
// Runs the shut-down steps of the started units, last started first.
void FinalizeUnits();
bool UnitsInitialized();

struct TUnitRegistration {
    TUnitRegistration(int Order, const wchar_t* Name, TUnitProc Initialize, TUnitProc Finalize) {
        RegisterUnit(Order, Name, Initialize, Finalize);
    }
};

#define QV_UNIT_WIDEN_(text) L##text
#define QV_UNIT_WIDEN(text) QV_UNIT_WIDEN_(text)
#define QV_UNIT(Order, Name, Initialize, Finalize) \
    [[maybe_unused]] static const TUnitRegistration qvUnit_##Name(Order, QV_UNIT_WIDEN(#Name), Initialize, Finalize)
