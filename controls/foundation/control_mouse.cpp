// TqxControl and the mouse: presses and focus, the internal drag-and-drop, the
// start of platform dragging with the library's drag object and images, and the
// middle-button scrolling mode.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "controls/foundation/control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

// A press first settles focus, then arms the control's own drag or cancels one left over. Leaving
// the detect area turns ddsStarting into ddsDragging, each further move steps the drag object, and
// FinishDragAndDrop ends the drag and frees that object. Platform dragging is a separate path:
// AfterMouseDown begins it, DoStartDrag supplies the object, DoDragOver records it and DoEndDrag
// drops the images. Middle-button scrolling runs its own message loop for as long as the window
// keeps the capture. Handlers called on the way may destroy the control, so the longer paths hold
// an object link and test its Ref.
QV_DEFINE_CLASS(TqxDragAndDropObject) { c.Constructor<TqxControl*>(); }

QV_DEFINE_CLASS(TqxDragControlObject) { c.Constructor<TControl*>(); }

QV_DEFINE_CLASS(TqxDragImageList) {}

namespace {

// The platform drag object the last drag-over of a library control saw.
TDragObject* currentDragObject = nullptr;

}  // namespace

// Borrowed pointer, null before the first drag-over, after a drag-leave, and once the
// TqxDragControlObject it names has finished.
TDragObject* CurrentDragObject() { return currentDragObject; }

// --- Drag objects ------------------------------------------------------------

TqxDragAndDropObject::TqxDragAndDropObject(TqxControl* AControl)
    : CurMousePos(-1, -1),
      PrevMousePos(-1, -1),
      control_(AControl),
      canvas_(AControl ? AControl->QxCanvas() : nullptr) {}

void TqxDragAndDropObject::SetDirty(bool AValue) {
    if (dirty_ == AValue) return;
    dirty_ = AValue;
    DirtyChanged();
}

// Accepted is only read here, and MouseMove passes it in as false, so an override must set it
// before calling this for the cursor to show acceptance.
void TqxDragAndDropObject::DragAndDrop(const TPoint&, bool& Accepted) {
    SetDirty(false);
    if (Screen) Screen->SetCursor(GetDragAndDropCursor(Accepted));
}

void TqxDragControlObject::Finished(TObject* Target, Integer X, Integer Y, bool Accepted) {
    // The object is about to be deleted, so the shared pointer must not go on naming it; a pointer
    // to another object stays.
    if (currentDragObject == this) currentDragObject = nullptr;
    // The object owns itself from here: it is deleted when this method returns, after the
    // inherited call, and callers must not touch it afterwards.
    std::unique_ptr<TqxDragControlObject> self(this);
    TDragControlObject::Finished(Target, X, Y, Accepted);
}

TCursor TqxDragControlObject::GetDragCursor(bool Accepted, Integer X, Integer Y) {
    if (Accepted && IsCtrlPressed()) return crqxDragCopy;
    return TDragControlObject::GetDragCursor(Accepted, X, Y);
}

// --- Presses -----------------------------------------------------------------

void TqxControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    FixMousePos(X, Y);
    mouseDownPos_ = TPoint(X, Y);
    // Focus changes, drag objects and handlers below can run code that destroys this control;
    // link->Ref turns null then, and no member may be used.
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] {
        // Runs on every exit, so a press given up below, with its capture released, does not count
        // as pressed.
        if (link->Ref && MouseCapture()) mousePressed_ = true;
        qxRemoveObjectLink(link);
    });
    if (CanFocusOnClickAt(X, Y) && !Shift.Contains(ssDouble)) {
        SetFocus();
        if (!link->Ref) return;
        TCustomForm* form = GetParentForm(this);
        // The form may already regard this control as active while its window lacks the keyboard
        // focus, so the focus is asked for from Windows directly.
        if (form && form->ActiveControl() == this && !IsFocused() && HandleAllocated()) ::SetFocus(WindowHandle());
        // Focus was refused: the press is dropped before any drag is armed and before
        // BeforeMouseDown or the inherited handler sees it.
        if (!IsFocused() && !AcceptsMouseDownWithoutFocus()) {
            SetMouseCapture(false);
            // The focus change may have left the window holding the capture
            // without the application knowing it.
            if (HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
            return;
        }
    }
    if (Button == mbLeft && !Shift.Contains(ssDouble) && StartDragAndDrop(TPoint(X, Y))) {
        // Without an immediate start the drag only waits in ddsStarting; MouseMove begins it once
        // the pointer leaves the detect area.
        if (GetDragAndDropObject()->GetImmediateStart())
            BeginDragAndDrop();
        else
            SetDragAndDropState(ddsStarting);
    } else {
        // Another button, a double click or a refused start cancels whatever drag was still
        // pending or running.
        FinishDragAndDrop(false);
    }
    if (!link->Ref) return;
    BeforeMouseDown(Button, Shift, X, Y);
    if (!link->Ref) return;
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TqxControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    FixMousePos(X, Y);
    if (HandleAllocated() && Screen) {
        const TCursor cursor = CursorAt(X, Y);
        ::SetCursor(Screen->Cursors(cursor == crDefault ? crArrow : cursor));
    }
    TCustomControl::MouseMove(Shift, X, Y);
    // The two tests are not alternatives: BeginDragAndDrop sets ddsDragging, so the move that
    // starts the drag also makes its first step.
    if (dragAndDropState_ == ddsStarting && !IsPointInDragDetectArea(X, Y)) BeginDragAndDrop();
    if (dragAndDropState_ == ddsDragging) {
        bool accepted = false;
        DragAndDrop(TPoint(X, Y), accepted);
    }
}

void TqxControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    FixMousePos(X, Y);
    mousePressed_ = false;
    // The drag ends as accepted before the inherited handler runs, so code called from there finds
    // no drag in progress.
    FinishDragAndCapture();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TqxControl::AfterMouseDown(TMouseButton AButton, Integer X, Integer Y) {
    // DetectDragStart stands last in the chain, so it is called only when all the other conditions
    // already hold.
    if (DragMode() == dmAutomatic && AButton == mbLeft && MouseCapture() &&
        (!IsDesigning() || DesignTimeDragAllowed(X, Y, TShiftState{})) && CanBeginDrag(X, Y) &&
        DetectDragStart(WindowHandle()) == qxDragStarted)
        BeginDrag(true, -1);
    if (AButton == mbMiddle) MiddleButtonScroll();
}

void TqxControl::FinishDragAndCapture() {
    // Finishing first leaves the state at ddsNone, so dropping the capture object does not send
    // WM_CANCELMODE for a drag that ended normally.
    if (dragAndDropState_ != ddsNone) FinishDragAndDrop(true);
    SetMouseCaptureObject(nullptr);
}

void TqxControl::SetMouseCaptureObject(IqxMouseCaptureObject* AValue) {
    if (mouseCaptureObject_ == AValue) return;
    if (mouseCaptureObject_) mouseCaptureObject_->DoCancelMode();
    mouseCaptureObject_ = AValue;
    // Read before the capture changes: WM_CANCELMODE goes out only if the capture was really held
    // and its loss leaves a drag stuck in ddsStarting.
    const bool held = MouseCapture();
    SetMouseCapture(AValue != nullptr);
    if (held && !AValue && dragAndDropState_ == ddsStarting) Perform(WM_CANCELMODE);
}

// --- Internal drag-and-drop --------------------------------------------------

TqxDragAndDropObjectClass TqxControl::DragAndDropObjectClass() {
    return dragAndDropObjectClass_ ? dragAndDropObjectClass_ : TqxDragAndDropObjectClass::Of<TqxDragAndDropObject>();
}

TqxDragAndDropObject* TqxControl::GetDragAndDropObject() {
    // Created on first use and owned by the control; FinishDragAndDrop resets it, so the next drag
    // gets a new object.
    if (!dragAndDropObject_) dragAndDropObject_.reset(DragAndDropObjectClass().Create(this));
    return dragAndDropObject_.get();
}

void TqxControl::SetDragAndDropState(TqxDragAndDropState AValue) {
    if (dragAndDropState_ == AValue) return;
    dragAndDropState_ = AValue;
    // Reaching ddsNone by any route other than FinishDragAndDrop counts as a cancel, so the other
    // mouse operations are cancelled too.
    if (AValue == ddsNone && !finishingDragAndDrop_) CancelMouseOperations();
}

void TqxControl::BeginDragAndDrop() {
    TqxDragAndDropObject* object = GetDragAndDropObject();
    POINT p;
    GetCursorPos(&p);
    const TPoint local = ScreenToClient(TPoint(p.x, p.y));
    // Both positions start at the cursor, so the first step's PrevMousePos is the place where the
    // drag began.
    object->CurMousePos = object->PrevMousePos = local;
    object->BeginDragAndDrop();
    SetMouseCapture(true);
    dragAndDropPrevCursor_ = Screen ? Screen->Cursor() : crDefault;
    SetDragAndDropState(ddsDragging);
}

void TqxControl::DragAndDrop(const TPoint& P, bool& Accepted) {
    TqxDragAndDropObject* object = GetDragAndDropObject();
    object->PrevMousePos = object->CurMousePos;
    object->CurMousePos = P;
    object->DragAndDrop(P, Accepted);
}

void TqxControl::EndDragAndDrop(bool Accepted) {
    // The state is cleared before the capture is released, so code that runs as the capture goes
    // away sees no drag.
    SetDragAndDropState(ddsNone);
    if (Screen) Screen->SetCursor(dragAndDropPrevCursor_);
    SetMouseCapture(false);
    SetMouseCaptureObject(nullptr);
    TqxDragAndDropObject* object = GetDragAndDropObject();
    object->StopDragAndDrop(Accepted);
    object->EndDragAndDrop(Accepted);
}

void TqxControl::FinishDragAndDrop(bool Accepted) {
    // Ending a drag releases the capture and calls out to the drag object; a nested call made
    // meanwhile must not end the drag twice.
    if (finishingDragAndDrop_) return;
    finishingDragAndDrop_ = true;
    TScopeExit done([&] { finishingDragAndDrop_ = false; });
    if (dragAndDropState_ == ddsDragging)
        EndDragAndDrop(Accepted);
    else
        SetDragAndDropState(ddsNone);
    dragAndDropObject_.reset();
}

// --- Platform dragging -------------------------------------------------------

bool TqxControl::StartDragAllowedAt(Integer X, Integer Y) {
    return DragMode() == dmManual || IsPointInDragDetectArea(X, Y);
}

void TqxControl::DoStartDrag(TObject*& DragObject) {
    TCustomControl::DoStartDrag(DragObject);
    // The control's own object is made only when the inherited step supplied none and a class is
    // given.
    if (!DragObject && DragControlObjectClass()) DragObject = DragControlObjectClass().Create(this);
    if (!CanStartDragObject(DragObject)) {
        // A refused object is deleted whoever supplied it, and the reference is nulled so that the
        // caller cannot use it.
        delete DragObject;
        DragObject = nullptr;
        CancelDrag();
    }
}

bool TqxControl::DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) {
    // A Source that is not a platform drag object leaves the recorded one as it was.
    if (auto* object = dynamic_cast<TDragObject*>(Source)) currentDragObject = State == dsDragLeave ? nullptr : object;
    return TCustomControl::DoDragOver(Source, X, Y, State);
}

void TqxControl::DoEndDrag(TObject* Target, Integer X, Integer Y) {
    TCustomControl::DoEndDrag(Target, X, Y);
    dragImages_.reset();
}

TDragImageList* TqxControl::GetDragImageList() {
    if (!HasDragImages()) return nullptr;
    if (!dragImages_) {
        dragImages_.reset(DragImageListClass().Create(nullptr));
        InitDragImages(dragImages_.get());
    }
    // A list left empty, as for a zero drag image size, is reported as null but kept, so it is not
    // built again until DoEndDrag resets it.
    return dragImages_->Count() > 0 ? dragImages_.get() : nullptr;
}

void TqxControl::InitDragImages(TqxDragImageList* AImageList) {
    const TSize size = DragImageSize();
    AImageList->SetWidth(size.cx);
    AImageList->SetHeight(size.cy);
    if (size.cx == 0 || size.cy == 0) return;
    TBitmap bitmap;
    bitmap.SetSize(size.cx, size.cy);
    TqxCanvas canvas(bitmap.Canvas());
    DrawDragImage(&canvas, TRect(0, 0, size.cx, size.cy));
    AImageList->AddMasked(&bitmap, bitmap.TransparentColor());
}

// --- Middle-button scrolling -------------------------------------------------

namespace {

TCursor CursorOf(Integer ADirection, bool AHorz, bool AVert) {
    switch (ADirection) {
    case qxdirLeft: return crqxLeftScroll;
    case qxdirRight: return crqxRightScroll;
    case qxdirUp: return crqxUpScroll;
    case qxdirDown: return crqxDownScroll;
    // With no direction yet, the cursor shows which axes can scroll.
    default: return AHorz && AVert ? crqxFullScroll : AHorz ? crqxHorScroll : crqxVerScroll;
    }
}

}  // namespace

// Inside the rest zone the default motion comes back. Example: with A = 28, anchor (100, 100) and
// both axes on, the zone covers 86 to 113 each way; P = (100, 150) gives qxdirDown, distance 50
// and speed (50 - 14) / 5 + 1 = 8.
TqxMiddleScrollMotion MiddleScrollMotionAt(const TPoint& P, const TPoint& AAnchor, Integer A, bool AHorz, bool AVert) {
    TqxMiddleScrollMotion motion;
    TRect zone = Bounds(AAnchor.X - A / 2, AAnchor.Y - A / 2, A, A);
    // On an axis that cannot scroll, the zone spans the whole virtual screen, so movement along it
    // never counts as leaving.
    if (!AHorz) {
        zone.Left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        zone.Right = zone.Left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    }
    if (!AVert) {
        zone.Top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        zone.Bottom = zone.Top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }
    if (P.X >= zone.Left && P.X < zone.Right && P.Y >= zone.Top && P.Y < zone.Bottom) return motion;
    motion.Moved = true;
    const Integer dy = std::abs(P.Y - AAnchor.Y);
    const Integer dx = std::abs(P.X - AAnchor.X);
    Integer distance;
    // With both axes on, the larger offset decides and a tie goes to vertical.
    if (!AHorz || (AVert && dy >= dx)) {
        motion.Direction = P.Y < AAnchor.Y ? qxdirUp : qxdirDown;
        distance = dy;
    } else {
        motion.Direction = P.X < AAnchor.X ? qxdirLeft : qxdirRight;
        distance = dx;
    }
    // The cap of 12, reached at distance 69 when A is 28, keeps the divisor 13 - speed in
    // MiddleButtonScroll at 1 or more.
    motion.Speed = std::min<Integer>((distance - A / 2) / 5 + 1, 12);
    return motion;
}

void TqxControl::MiddleButtonScroll() {
    const bool horz = IsHScrollBarVisible();
    const bool vert = IsVScrollBarVisible();
    if ((!horz && !vert) || !HandleAllocated()) return;
    TPoint anchor;
    GetMouseCursorPos(anchor);
    TBitmap picture;
    picture.LoadFromResourceName(GetModuleHandleW(nullptr), horz && vert ? L"QX_FULLSCROLLBITMAP"
                                                            : horz       ? L"QX_HORSCROLLBITMAP"
                                                                         : L"QX_VERSCROLLBITMAP");
    const Integer a = picture.Width();
    const Integer h = picture.Height();
    TOwnedHandle<HWND, &DestroyWindow> anchorWindow(
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, anchor.X - a / 2, anchor.Y - h / 2,
                        a, h, WindowHandle(), nullptr, GetModuleHandleW(nullptr), nullptr));
    if (anchorWindow) {
        // Once set, the region belongs to the system, which is why the ring below needs a region
        // of its own.
        SetWindowRgn(anchorWindow, CreateEllipticRgn(0, 0, a + 1, h + 1), FALSE);
        // Shown without activation, so the focus stays where it was.
        ShowWindow(anchorWindow, SW_SHOWNOACTIVATE);
        TWindowDC dc(anchorWindow);
        BitBlt(dc, 0, 0, a, h, picture.Canvas()->Handle(), 0, 0, SRCCOPY);
        TGdiObject<HRGN> ring(CreateEllipticRgn(0, 0, a + 1, h + 1));
        FrameRgn(dc, ring, GetSysColorBrush(COLOR_WINDOWTEXT), 1, 1);
        // The picture is drawn just once, straight to the window; validating it keeps a paint
        // message from drawing the static control over it.
        ValidateRect(anchorWindow, nullptr);
    }
    Integer direction = qxdirNone;
    Integer speed = 1;
    Integer counter = 0;
    bool moved = false;
    TPoint last = anchor;
    if (Screen) Screen->SetCursor(CursorOf(direction, horz, vert));
    // A timer without a window posts WM_TIMER with a null hwnd, so the loop recognises it by its
    // identifier.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, nullptr);
    TScopeExit finish([&] {
        if (HandleAllocated() && GetCapture() == WindowHandle()) ReleaseCapture();
        KillTimer(nullptr, timer);
        if (Screen) Screen->SetCursor(crDefault);
    });
    TqxObjectLink* link = qxAddObjectLink(this);
    TScopeExit release([&] { qxRemoveObjectLink(link); });
    SetCapture(WindowHandle());
    // Holding the capture is what keeps the mode alive: losing it, or the control's destruction,
    // ends the loop at the next check.
    while (link->Ref && GetCapture() == WindowHandle()) {
        MSG msg;
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            // This nested loop has taken WM_QUIT off the queue, so it is posted again for the
            // outer loop to end as well.
            if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (RepostQuitMessage(msg)) break;
        if (msg.message == WM_PAINT && msg.hwnd == anchorWindow.Get()) {
            // An unvalidated window would keep producing WM_PAINT, and dispatching the message
            // would paint over the picture.
            ValidateRect(anchorWindow, nullptr);
            continue;
        }
        const UINT m = msg.message;
        // WM_MOUSEMOVE lies just below this range, so moves pass while other buttons and both
        // wheels end the mode.
        const bool button = (m >= WM_LBUTTONDOWN && m <= WM_MOUSELAST && m != WM_MOUSEHWHEEL) || m == WM_MOUSEWHEEL ||
                            m == WM_MOUSEHWHEEL;
        if (button && m != WM_MBUTTONUP) break;  // ends without being dispatched
        bool end = false;
        if ((m == WM_KEYDOWN || m == WM_KEYUP) && msg.wParam == VK_ESCAPE) end = true;
        if (m == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
            ++counter;
            // Speed sets how many 20 ms ticks pass between steps: 12 steps on every tick, 8 on
            // every fifth, 1 on every twelfth.
            if (direction != qxdirNone && counter % (13 - speed) == 0) ScrollStep(direction);
            continue;
        }
        if (m == WM_MOUSEMOVE) {
            TPoint p;
            GetMouseCursorPos(p);
            // Windows can send WM_MOUSEMOVE without any movement, so only a changed position is
            // evaluated.
            if (!(p == last)) {
                last = p;
                const TqxMiddleScrollMotion motion = MiddleScrollMotionAt(p, anchor, a, horz, vert);
                direction = motion.Direction;
                speed = motion.Speed;
                moved = moved || motion.Moved;
                if (Screen) Screen->SetCursor(CursorOf(direction, horz, vert));
            }
        }
        // A middle click released inside the rest zone leaves the mode on; once the pointer has
        // left the zone, letting go ends it.
        if (m == WM_MBUTTONUP && moved) end = true;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (end) break;
    }
}
