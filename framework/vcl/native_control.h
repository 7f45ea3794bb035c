// Helpers shared by the controls that wrap a native window class.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/vcl/canvas.h"
#include "framework/vcl/geometry.h"

// The control layer's mouse handlers keep mouse messages from the window's own
// procedure; a native control must see them (buttons press, edits select), so
// its Dispatch passes them on first and then lets the control layer raise its
// events.
inline bool IsNativeMouseMessage(UINT Msg) {
    return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST && Msg != WM_MOUSEWHEEL && Msg != WM_MOUSEHWHEEL;
}

// Dispatches a native control's message: mouse messages reach the window
// procedure before the control layer's handlers (whose result is dropped).
#define QV_DISPATCH_NATIVE_MOUSE(Message)               \
    if (IsNativeMouseMessage((Message).Msg)) {          \
        DefaultHandler(Message);                        \
        const LRESULT nativeResult = (Message).Result;  \
        inherited::Dispatch(Message);                   \
        (Message).Result = nativeResult;                \
        return;                                         \
    }

// A three-dimensional frame of Width pixels inside Rect, which shrinks by it.
void Frame3D(TCanvas* Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, Integer Width);
