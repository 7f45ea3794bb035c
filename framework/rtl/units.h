// Ordered start-up and shut-down of the areas ("units"). Each area enters its
// steps with a fixed order key; InitializeUnits runs the start-up steps by
// ascending key, FinalizeUnits the shut-down steps of the started units in reverse.
// The program's entry point and the test main call them once each; units still
// started when the program exits are stopped then, before static destruction.
//
//     static void StartEditors() { ... }
//     static void StopEditors() { ... }
//     QV_UNIT(kUnitEditors, Editors, StartEditors, StopEditors);
//
// A step that needs a step of another area started first names it (by its unit
// name) and runs after it, whatever the keys say:
//
//     QV_UNIT_AFTER(kUnitScript, ScriptGraphics, ReportClasses, StartGraphics, nullptr);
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
// start in order of their names. With After, the unit starts only after the
// unit of that name (when one is entered; a name nobody entered binds nothing),
// and those ordered after it follow it; shut-down runs in the reverse of the
// actual start order.
void RegisterUnit(int Order, const wchar_t* Name, TUnitProc Initialize, TUnitProc Finalize,
                  const wchar_t* After = nullptr);

// Removes a unit that is not started (tests enter units of their own and take
// them out again); nothing when no such unit waits.
void UnregisterUnit(const wchar_t* Name);

// Runs every start-up step not yet run. Units whose After names form a cycle
// raise Exception before any step runs. A step that raises stops the start-up;
// the units started before it stay started (FinalizeUnits stops them).
void InitializeUnits();
// Runs the shut-down steps of the started units, last started first.
void FinalizeUnits();
bool UnitsInitialized();

struct TUnitRegistration {
    TUnitRegistration(int Order, const wchar_t* Name, TUnitProc Initialize, TUnitProc Finalize,
                      const wchar_t* After = nullptr) {
        RegisterUnit(Order, Name, Initialize, Finalize, After);
    }
};

#define QV_UNIT_WIDEN_(text) L##text
#define QV_UNIT_WIDEN(text) QV_UNIT_WIDEN_(text)
#define QV_UNIT(Order, Name, Initialize, Finalize) \
    [[maybe_unused]] static const TUnitRegistration qvUnit_##Name(Order, QV_UNIT_WIDEN(#Name), Initialize, Finalize)
#define QV_UNIT_AFTER(Order, Name, After, Initialize, Finalize)                                                      \
    [[maybe_unused]] static const TUnitRegistration qvUnit_##Name(Order, QV_UNIT_WIDEN(#Name), Initialize, Finalize, \
                                                                  QV_UNIT_WIDEN(#After))
