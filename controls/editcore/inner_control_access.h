// The protected event handlers of the editor that hosts an inner window (a
// container or an owning editor), which the inner window hands its keys, mouse
// and drag events to; reached through pointers to members named in a derived
// class. The calls are virtual, so each host's own overrides run.
#pragma once

#include "framework/vcl/controls.h"

struct TqxHostAccess : TWinControl {
    static void CallMouseDown(TControl* C, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
        (C->*&TqxHostAccess::MouseDown)(Button, Shift, X, Y);
    }
    static void CallMouseMove(TControl* C, TShiftState Shift, Integer X, Integer Y) {
        (C->*&TqxHostAccess::MouseMove)(Shift, X, Y);
    }
    static void CallMouseUp(TControl* C, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
        (C->*&TqxHostAccess::MouseUp)(Button, Shift, X, Y);
    }
    static bool CallDoDragOver(TControl* C, TObject* Source, Integer X, Integer Y, TDragState State) {
        return (C->*&TqxHostAccess::DoDragOver)(Source, X, Y, State);
    }
    static bool CallDoMouseWheel(TWinControl* C, TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
        return (C->*&TqxHostAccess::DoMouseWheel)(Shift, WheelDelta, MousePos);
    }
    static void CallKeyDown(TWinControl* C, Word& Key, TShiftState Shift) { (C->*&TqxHostAccess::KeyDown)(Key, Shift); }
    static void CallKeyPress(TWinControl* C, WideChar& Key) { (C->*&TqxHostAccess::KeyPress)(Key); }
    static void CallKeyUp(TWinControl* C, Word& Key, TShiftState Shift) { (C->*&TqxHostAccess::KeyUp)(Key, Shift); }
};
