// TqxCustomEdit: keeping the view info current and repainting only what
// changed, edit buttons pressed by the mouse or by accelerators, auto size,
// the streamed size, and painting (also of a copy of a bound value).
#include "controls/editcore/edit.h"

#include "controls/foundation/timers.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"

// ---------------------------------------------------------------------------
// Styles and view info as the editor's types

TqxEditStyle* TqxCustomEdit::GetStyle() const { return dynamic_cast<TqxEditStyle*>(TqxContainer::GetStyle()); }
void TqxCustomEdit::SetStyle(TqxEditStyle* Value) { TqxContainer::SetStyle(Value); }
TqxEditStyle* TqxCustomEdit::GetStyleDisabled() const { return dynamic_cast<TqxEditStyle*>(StyleDisabled()); }
void TqxCustomEdit::SetStyleDisabled(TqxEditStyle* Value) { TqxContainer::SetStyleDisabled(Value); }
TqxEditStyle* TqxCustomEdit::GetStyleFocused() const { return dynamic_cast<TqxEditStyle*>(StyleFocused()); }
void TqxCustomEdit::SetStyleFocused(TqxEditStyle* Value) { TqxContainer::SetStyleFocused(Value); }
TqxEditStyle* TqxCustomEdit::GetStyleHot() const { return dynamic_cast<TqxEditStyle*>(StyleHot()); }
void TqxCustomEdit::SetStyleHot(TqxEditStyle* Value) { TqxContainer::SetStyleHot(Value); }
TqxEditStyle* TqxCustomEdit::ActiveStyle() { return dynamic_cast<TqxEditStyle*>(TqxContainer::ActiveStyle()); }

// Null when the container holds a view info of another class, as with properties that name no edit
// view info. Callers that can meet that case test for null and fall back to the container or
// report no button.
TqxCustomEditViewInfo* TqxCustomEdit::GetViewInfo() const { return dynamic_cast<TqxCustomEditViewInfo*>(ViewInfo()); }

// ---------------------------------------------------------------------------
// View data and view info

TqxCustomEditViewData* TqxCustomEdit::CreateViewData() {
    // The caller owns the result; the callers here wrap it in a unique_ptr. It carries style,
    // content parameters, edit link and window, but not the live state, which InitializeViewData
    // adds.
    TqxCustomEditViewData* data =
        GetActiveProperties()->CreateViewData(TqxContainer::ActiveStyle(), IsInplace(), false);
    if (IsInplace() && contentParamsRemembered_) data->ContentParams = contentParams_;
    // The link stays null while the inner edit is unavailable, so the view data has no editor to
    // call back then.
    data->Edit = IsInnerEditUnavailable() ? nullptr : static_cast<IqxEditLink*>(this);
    // Only an existing window is passed on. Reading WindowHandle() without the test could create
    // the window merely to measure something.
    data->WindowHandle = HandleAllocated() ? WindowHandle() : nullptr;
    return data;
}

// Adds the state of the live control: focus, scroll bars, inner edit. Only CalculateEditViewInfo
// calls it. CalculateAutoSize and PaintCopyFromDataBinding leave it out, as they measure or draw a
// value and do not describe the control as it stands.
void TqxCustomEdit::InitializeViewData(TqxCustomEditViewData* AViewData) {
    AViewData->Enabled = Enabled();
    AViewData->Focused = Focused();
    AViewData->HScrollBar = IsHScrollBarVisible() ? HScrollBar() : nullptr;
    AViewData->InnerEdit = innerEdit_;
    AViewData->IsDesigning = IsDesigning();
    AViewData->VScrollBar = IsVScrollBarVisible() ? VScrollBar() : nullptr;
}

// Recomputes the editor's own view info in place, so whoever needs the old state must copy it
// first, as RefreshViewState does for mouse events. P is in client coordinates, since the bounds
// start at 0, 0.
void TqxCustomEdit::CalculateEditViewInfo(const TPoint& P, Integer AButton, bool AIsMouseEvent, TShiftState AShift) {
    std::unique_ptr<TqxCustomEditViewData> data(CreateViewData());
    InitializeViewData(data.get());
    data->Calculate(QxCanvas(), TRect(0, 0, Width(), Height()), P, AButton, AShift, GetViewInfo(), AIsMouseEvent);
}

void TqxCustomEdit::CalculateViewInfoAtCursor() {
    CalculateEditViewInfo(ScreenToClient(GetCursorScreenPos()), qxcmbNone, false, CurrentShiftState());
}

bool TqxCustomEdit::RefreshContainer(bool AIsMouseEvent) {
    // A refresh ends up setting bounds, which can ask for alignment again, and RequestAlign calls
    // back here. The flag turns such a nested call into a no-op that returns false.
    if (!HandleAllocated() || IsDestroying() || refreshing_) return false;
    refreshing_ = true;
    TScopeExit clear([this] { refreshing_ = false; });
    return RefreshViewState(ScreenToClient(GetCursorScreenPos()), qxcmbNone, CurrentShiftState(), AIsMouseEvent);
}

// Recalculates the view info, repaints, then brings inner control and window region in line. A
// mouse event that changes nothing visible stops early with false; other refreshes go through all
// steps even if Repaint reports no change.
bool TqxCustomEdit::RefreshViewState(const TPoint& P, Integer AButton, TShiftState AShift, bool AIsMouseEvent) {
    if (!HandleAllocated() || ControlState().Contains(csDestroyingHandle) || IsDestroying()) return false;
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    // A properties class that names no edit view info keeps the container's way.
    if (!viewInfo) return TqxContainer::RefreshViewState(P, AButton, AShift, AIsMouseEvent);
    // Once the mouse capture is gone, no release will arrive for the remembered button, so it is
    // forgotten before the new state is calculated.
    if (capturedButtonIndex_ != -1 && !MouseCapture()) capturedButtonIndex_ = -1;
    std::unique_ptr<TqxCustomEditViewInfo> previous;
    if (AIsMouseEvent) {
        // The copy has the same class as the live view info, so Assign can carry over the state
        // that Repaint and ProcessViewInfoChanges compare. It must be taken before
        // CalculateEditViewInfo overwrites the original.
        previous.reset(static_cast<TqxCustomEditViewInfo*>(GetViewInfoClass().Create()));
        previous->Assign(viewInfo);
    }
    CalculateEditViewInfo(P, AButton, AIsMouseEvent, AShift);
    TRect innerEditRect;
    // The rectangle is read before AdjustInnerControl below can move the inner control, so Repaint
    // works with the place it holds on screen now.
    if (innerEdit_ && IsInnerEditShown()) innerEditRect = innerEdit_->GetHostedControl()->BoundsRect();
    const bool changed = viewInfo->Repaint(this, innerEditRect, previous.get());
    if (previous && !changed) return false;
    AdjustInnerControl();
    ApplyStyleToInnerControl();
    if (HandleAllocated()) {
        // The platform's non-client sizing would undo the region being set.
        suppressNonClientSize_ = true;
        TScopeExit restore([this] { suppressNonClientSize_ = false; });
        SetShadowedRegion();
    }
    // Button events come last, when geometry, style and region are settled, because handlers run
    // code that may look at the editor or change it. Without a previous copy there is nothing to
    // compare and no event is raised.
    if (previous && changed) ProcessViewInfoChanges(previous.get(), AButton != qxcmbNone);
    return true;
}

// Turns the difference between two view infos into button events. Example: button 1 was pressed;
// now PressedButton is -1 and HotButton is 1, so DoButtonUp(1) and DoButtonClick(1) follow. Had
// the mouse left the button, HotButton would differ and only DoButtonUp(1) would run.
void TqxCustomEdit::ProcessViewInfoChanges(TqxCustomEditViewInfo* APrevViewInfo, bool) {
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    if (!viewInfo) return;
    if (viewInfo->PressedButton == APrevViewInfo->PressedButton && viewInfo->HotButton == APrevViewInfo->HotButton)
        return;
    const Integer previousPressed = APrevViewInfo->PressedButton;
    if (previousPressed != -1) {
        DoButtonUp(previousPressed);
        // Released over the button it was pressed on.
        if (viewInfo->HotButton == previousPressed) DoButtonClick(previousPressed);
    }
    // A press counts only if no button was pressed before; going straight from one pressed button
    // to another raises no DoButtonDown.
    if (viewInfo->PressedButton != -1 && previousPressed == -1) DoButtonDown(viewInfo->PressedButton);
}

// ---------------------------------------------------------------------------
// Edit buttons

Integer TqxCustomEdit::GetButtonIndexAt(const TPoint& P) {
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    if (!viewInfo) return -1;
    // The first button containing the point wins. PtInRect leaves out the right and bottom edges,
    // so for a button from 80 to 97 the point x = 97 is already outside.
    for (Integer i = 0; i < viewInfo->ButtonCount(); ++i)
        if (PtInRect(viewInfo->ButtonInfo(i)->Bounds.AsRect(), *P.AsPoint())) return i;
    return -1;
}

// The result is a position in the view info, as DoButtonClick expects, not a ButtonIndex. The
// first button marked Default is taken, -1 stands for none.
Integer TqxCustomEdit::DefaultButtonIndex() {
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    if (!viewInfo) return -1;
    for (Integer i = 0; i < viewInfo->ButtonCount(); ++i)
        if (viewInfo->ButtonInfo(i)->Data.Default) return i;
    return -1;
}

bool TqxCustomEdit::ClickDefaultButton() {
    const Integer index = DefaultButtonIndex();
    if (index < 0) return false;
    DoButtonClick(index);
    return true;
}

// The key is claimed only while a default button exists to receive it; otherwise the click key
// stays free for other uses.
bool TqxCustomEdit::IsEditorKey(Word Key, TShiftState Shift) {
    return DefaultButtonIndex() >= 0 && ShortCut(Key, Shift) == GetActiveProperties()->ClickKey();
}

// Takes a position among the view info's buttons and reports the button's ButtonIndex, which can
// differ: position 1 with ButtonIndex 2 is reported as 2. Positions out of range are ignored.
void TqxCustomEdit::DoButtonClick(Integer AButtonVisibleIndex) {
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    if (!viewInfo || AButtonVisibleIndex < 0 || AButtonVisibleIndex >= viewInfo->ButtonCount()) return;
    // Read into a local before any handler runs, so both notifications below carry the same index
    // even if the first handler changes the buttons.
    const Integer index = viewInfo->ButtonInfo(AButtonVisibleIndex)->ButtonIndex;
    properties_->OnButtonClick(this, index);
    // With a repository item the active properties are notified too, after the editor's own.
    if (repositoryItem_) GetActiveProperties()->OnButtonClick(this, index);
}

void TqxCustomEdit::CMDialogChar(TWMKey& Message) {
    if (TqxCustomEditViewInfo* viewInfo = GetViewInfo())
        for (Integer i = 0; i < viewInfo->ButtonCount(); ++i) {
            const TqxEditButtonViewInfoData& data = viewInfo->ButtonInfo(i)->Data;
            // Disabled buttons are passed over, so a later button with the same accelerator can
            // still take the character. The first match ends the search.
            if (data.State != ebsDisabled && IsAccel(Message.CharCode, data.Caption)) {
                DoButtonClick(i);
                // A nonzero result marks the character as handled; unmatched characters go on to
                // the container.
                Message.Result = 1;
                return;
            }
        }
    TqxContainer::CMDialogChar(Message);
}

// ---------------------------------------------------------------------------
// Mouse

bool TqxCustomEdit::ClickTimerRunning() const { return clickTimer_ && clickTimer_->Enabled(); }

void TqxCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // A press soon after an activating press is the second of a double click.
    if (Button == mbLeft && ClickTimerRunning()) {
        // Stopped before DblClick, which may call MouseDown again for a button. A timer still
        // running would make that inner call start another double click.
        clickTimer_->SetEnabled(false);
        if (GetButtonIndexAt(TPoint(X, Y)) == -1) DblClick();
    }
    // The container goes first: the capture and the pressed state tested below are read as they
    // stand after its handling, which may also have begun to destroy the editor.
    TqxContainer::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || IsDestroying() || !MouseCapture()) return;
    const Integer index = GetButtonIndexAt(TPoint(X, Y));
    // The button is remembered only if the view info really shows it pressed, which leaves out a
    // disabled one. GetViewInfo() cannot be null here, since GetButtonIndexAt would have returned
    // -1.
    if (index != -1 && GetViewInfo()->ButtonInfo(index)->Data.State == ebsPressed) capturedButtonIndex_ = index;
}

void TqxCustomEdit::DblClick() {
    // The event brings no coordinates, so the current cursor position decides whether a button was
    // hit.
    const TPoint P = ScreenToClient(GetCursorScreenPos());
    if (GetButtonIndexAt(P) == -1) {
        TqxContainer::DblClick();
        return;
    }
    // A double click on a button is a second press and click of it.
    MouseDown(mbLeft, TShiftState{ssLeft} + CurrentShiftState(), P.X, P.Y);
    Click();
}

// ---------------------------------------------------------------------------
// Geometry and auto size

void TqxCustomEdit::AdjustInnerEditPosition() {
    if (!innerEdit_) return;
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    // Without an edit view info the container's client rectangle serves instead.
    TRect R = viewInfo ? viewInfo->ClientRect : ViewInfo()->ClientRect;
    TWinControl* control = innerEdit_->GetHostedControl();
    control->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    AlignControls(control, R);
}

void TqxCustomEdit::AdjustInnerControl() {
    if (!HandleAllocated() || IsDestroying()) return;
    // Both values go in and out of CalculateAutoSize. A dimension that is not auto-sized comes
    // back unchanged, so SetBounds then keeps the current size. The inner edit is placed only
    // after the outer bounds are set.
    Integer W = Width();
    Integer H = GetHeight();
    CalculateAutoSize(W, H);
    SetBounds(Left(), Top(), W, H);
    if (innerEdit_) AdjustInnerEditPosition();
}

void TqxCustomEdit::GetBorderExtent(TRect& R) {
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    if (!viewInfo) {
        TqxContainer::GetBorderExtent(R);
        return;
    }
    const TRect& bounds = viewInfo->Bounds;
    const TRect& inner = viewInfo->BorderClientRect;
    // The result holds four thicknesses, not a rectangle in coordinates: Bounds (0, 0, 100, 21)
    // with BorderClientRect (2, 2, 98, 19) gives (2, 2, 2, 2).
    R = TRect(inner.Left - bounds.Left, inner.Top - bounds.Top, bounds.Right - inner.Right,
              bounds.Bottom - inner.Bottom);
}

TqxEditSizeProperties TqxCustomEdit::GetEditSizeProperties() {
    TqxEditSizeProperties result;
    result.MaxLineCount = 1;
    result.Width = Width();
    return result;
}

void TqxCustomEdit::CalculateAutoSize(Integer& AWidth, Integer& AHeight) {
    // Auto width has no effect without auto height; DefineProperties follows the same rule when it
    // decides what to store.
    if (!IsAutoHeight()) return;
    TqxEditSizeProperties sizeProperties = GetEditSizeProperties();
    // The width is the result here: limiting it by the current width would keep
    // the editor from ever growing.
    if (IsAutoWidth()) sizeProperties.Width = -1;
    TSize size;
    {
        std::unique_ptr<TqxCustomEditViewData> data(CreateViewData());
        data->CalculateEditSize(ContainerScreenCanvas(), GetEditValue(), size, 0, sizeProperties);
    }
    // A dimension the alignment dictates is left alone. With alTop, a measured 120 x 21 turns 300
    // x 50 into 300 x 21; with alLeft only the width can change; alClient and alCustom keep both.
    const TAlign align = Align();
    if (IsAutoWidth() && align != alTop && align != alBottom && align != alClient && align != alCustom)
        AWidth = size.cx;
    if (align != alLeft && align != alRight && align != alClient && align != alCustom) AHeight = size.cy;
}

bool TqxCustomEdit::CanResize(Integer& NewWidth, Integer& NewHeight) {
    const bool result = TqxContainer::CanResize(NewWidth, NewHeight);
    // Every accepted resize passes through here, so an auto-sized dimension returns to its
    // measured value. While loading, the streamed numbers are taken as they come.
    if (result && !IsLoading()) CalculateAutoSize(NewWidth, NewHeight);
    return result;
}

void TqxCustomEdit::SetAutoSize(bool Value) {
    if (autoSize_ == Value || IsInplace()) return;
    autoSize_ = Value;
    // Switching auto size off keeps the size last reached.
    if (!Value) return;
    GetHeight();  // creates the window when a parent has one
    AdjustInnerControl();
    RefreshContainer(false);
}

// Reading the height can create the window, so that the value returned already includes auto size.
// That happens only if some ancestor has a window; otherwise the stored height is returned.
Integer TqxCustomEdit::GetHeight() {
    if (!HandleAllocated() && !creatingHandleForHeight_ && !IsDestroying()) {
        bool parentHasWindow = false;
        for (TWinControl* parent = Parent(); parent && !parentHasWindow; parent = parent->Parent())
            parentHasWindow = parent->HandleAllocated();
        if (parentHasWindow) {
            // Creating the window applies auto size.
            creatingHandleForHeight_ = true;
            TScopeExit clear([this] { creatingHandleForHeight_ = false; });
            HandleNeeded();
        }
    }
    return Height();
}

void TqxCustomEdit::SetHeight(Integer Value) { TqxContainer::SetHeight(Value); }

void TqxCustomEdit::RequestAlign() {
    TqxContainer::RequestAlign();
    RefreshContainer(false);
}

void TqxCustomEdit::CMShowingChanged(TMessage& Message) {
    TqxContainer::CMShowingChanged(Message);
    // Size and inner edit are brought up to date when the editor becomes visible.
    if (Showing()) AdjustInnerControl();
}

// An auto-sized dimension is not stored.
void TqxCustomEdit::DefineProperties(TFiler* Filer) {
    TqxContainer::DefineProperties(Filer);
    // Width is left out only if both dimensions are automatic, because auto width alone does
    // nothing in CalculateAutoSize.
    const bool autoHeight = IsAutoHeight();
    Filer->DefineProperty(
        L"Height", [this](TReader* Reader) { ReadHeight(Reader); }, [this](TWriter* Writer) { WriteHeight(Writer); },
        !autoHeight);
    Filer->DefineProperty(
        L"Width", [this](TReader* Reader) { ReadWidth(Reader); }, [this](TWriter* Writer) { WriteWidth(Writer); },
        !(autoHeight && IsAutoWidth()));
}

void TqxCustomEdit::ReadHeight(TReader* Reader) { SetHeight(Reader->ReadInteger()); }
void TqxCustomEdit::WriteHeight(TWriter* Writer) { Writer->WriteInteger(GetHeight()); }
void TqxCustomEdit::ReadWidth(TReader* Reader) { SetWidth(Reader->ReadInteger()); }
void TqxCustomEdit::WriteWidth(TWriter* Writer) { Writer->WriteInteger(Width()); }

// ---------------------------------------------------------------------------
// Painting and window messages

void TqxCustomEdit::Paint() {
    TqxCustomEditViewInfo* viewInfo = GetViewInfo();
    if (!viewInfo) {
        TqxContainer::Paint();
        return;
    }
    if (IsPaintingDataCopy())
        PaintCopyFromDataBinding();
    else
        viewInfo->Paint(QxCanvas());
}

void TqxCustomEdit::PaintCopyFromDataBinding() {
    TqxCanvas* canvas = QxCanvas();
    ClipToVisibleBounds();
    // A separate view info is used so that drawing the stored value leaves the live one, with its
    // hot and pressed buttons, untouched.
    std::unique_ptr<TqxCustomEditViewInfo> viewInfo(static_cast<TqxCustomEditViewInfo*>(GetViewInfoClass().Create()));
    std::unique_ptr<TqxCustomEditViewData> data(CreateViewData());
    Variant value;
    dataBinding_->ReadStoredValue(value);
    data->PrepareDrawnValue(canvas, value, viewInfo.get());
    const TRect bounds(0, 0, Width(), Height());
    // The point (-1, -1) lies outside the bounds and no mouse button is given, so the copy shows
    // no button as hot or pressed. PrepareDrawnValue has to put the value into the view info
    // before this layout.
    data->Calculate(canvas, bounds, TPoint(-1, -1), qxcmbNone, TShiftState(), viewInfo.get(), false);
    viewInfo->Paint(canvas);
    // Taken out of the clip region so that later painting on this canvas does not cover the copy.
    canvas->ExcludeClipRect(bounds);
}

void TqxCustomEdit::WndProc(TMessage& Message) {
    // The flag is set only while RefreshViewState sets the region; at other times the message
    // takes the normal path.
    if (Message.Msg == WM_NCCALCSIZE && suppressNonClientSize_) {
        Message.Result = 0;
        return;
    }
    TqxContainer::WndProc(Message);
}
