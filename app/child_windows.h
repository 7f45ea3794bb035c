// The child windows of the main window: the place each takes inside it, and
// their common base, which keeps a value being typed from being lost.
#pragma once

#include "framework/vcl/forms.h"

class TqxCustomEdit;

constexpr Integer kChildLeft = 20;
constexpr Integer kChildTop = 20;

// A child window. What its focused editor holds while the user types is not yet
// in the image; it is stored into the channel and image the window shows as
// soon as the user leaves it, whichever way:
// - the focus moving on inside the window, another child window activated or
//   a control of the main window taking the focus: the framework leaves the
//   focused editor (framework/vcl/form.cpp), whose exit stores;
// - a command of the main window (the active window's), the channel editor
//   changing its channel (its gate), and the window's own closing, with the
//   focus staying: CommitPendingEdit;
// - a change of another control that stores the window's fields (the wheel
//   turning a list, say): SettleBeforeStore.
// A value the check refuses stops each of these and keeps the window (restored
// when minimised), with the focus in the field, showing it and the reason; the
// image keeps the value last accepted, which a field that cannot take the focus
// back shows again. Once the image it shows is replaced, Discard frees the window
// without storing anything more.
class TfChildWindow : public TForm {
    QV_CLASS(TfChildWindow, TForm)
public:
    explicit TfChildWindow(TComponent* AOwner) : TForm(AOwner) {}

    // Checks and stores a pending value of the focused editor, as leaving it
    // would. False when its check refused the value: the window is activated
    // with the focus in the field and the user told why.
    virtual bool CommitPendingEdit();
    // A value the check refuses keeps the window open.
    bool CloseQuery() override;
    // The image this window shows is gone: nothing it holds is stored any more,
    // and the window goes once the messages waiting now are handled.
    void Discard();
    bool Discarded() const { return discarded_; }
    // The window is the active one and the focus is in it: not being left.
    bool HoldsFocus();

protected:
    // Every store of the window's fields asks here first: when another control
    // (`Changed`) has changed while a typed value waits in the focused field,
    // that value is settled first, as leaving the field would settle it
    // (CommitPendingEdit). False when its check refused it: nothing is stored,
    // every other control shows the image's value again, the field keeps what
    // was typed and the focus, and its reason shows.
    bool SettleBeforeStore(TObject* Changed);
    void ExitRefused(TWinControl* Control, bool FocusBack) override;
    // Shows the image's values again, as when the window opened, in every
    // control but `Keep` (a field keeping a refused value), none when null.
    virtual void LoadFromImage(TWinControl* /*Keep*/) {}

private:
    // The focused editor (the focus sits in its inner window or on itself).
    TqxCustomEdit* FocusedEdit();
    bool discarded_ = false;
    // The field whose check a store waits for: its refusal puts the other controls back.
    TqxCustomEdit* waitingStore_ = nullptr;
};
