// The child windows of the main window: the place each takes inside it, and
// their common base, which keeps a value being typed from being lost.
#pragma once

#include "framework/vcl/forms.h"

constexpr Integer kChildLeft = 20;
constexpr Integer kChildTop = 20;

// A child window. What its focused editor holds while the user types is not yet
// in the image (an editor stores when it is left or takes Enter): every command
// of the main window, and the window's own closing, commit it first, so that
// nothing is saved, printed, written or dropped that differs from the screen.
class TfChildWindow : public TForm {
    QV_CLASS(TfChildWindow, TForm)
public:
    explicit TfChildWindow(TComponent* AOwner) : TForm(AOwner) {}

    // Checks and stores a pending value of the focused editor, as leaving it
    // would. False when its check refused the value: the check has told the
    // user (its message, or the editor's error shown) and the focus stays.
    virtual bool CommitPendingEdit();
    // A value the check refuses keeps the window open.
    bool CloseQuery() override;
};
