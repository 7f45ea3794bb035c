// The program's own windows as a test finds and answers them: the first form
// of a class that the screen lists, and a dialog button pressed by the command
// its click sends.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

namespace qvtest {

// The first form of class T that the screen lists and `which` accepts, or nullptr.
template <class T, class Which>
T* ScreenForm(Which which) {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form && which(*form)) return form;
    return nullptr;
}

// The first form of class T that the screen lists, or nullptr.
template <class T>
T* ScreenForm() {
    return ScreenForm<T>([](T&) { return true; });
}

// The first form of class T whose window shows, or nullptr.
template <class T>
T* ShownForm() {
    return ScreenForm<T>([](T& form) { return form.HandleAllocated() && IsWindowVisible(form.Handle()); });
}

// Presses a button of a dialog (not a message box: the dialog driver's
// AnswerMessageBox answers those) by the command its click sends.
inline void PressDialogButton(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace qvtest
