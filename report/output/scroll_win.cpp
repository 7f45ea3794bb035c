// The scrolling surface and the tool-bar panel.
#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/messages.h"
#include "report/output/flat_controls.h"

// Gives a window two flat scroll bars with a position for each, and provides a small panel that
// aligns itself to the tool bar it sits on. View sizes, ranges and positions live in fields that
// can be set before the window exists; CreateWnd then hands them to the bars. Both directions
// share one code path through an Axis, which ties pointers to three fields to the id of a bar.
// Scroll messages go from Dispatch through Scroll to SetPosition, which clamps the value, moves
// the bar and calls the change hook.
QV_DEFINE_CLASS(TrpScrollWin) {}
// The published Align and BevelOuter defaults are the values the constructor sets, so the two
// places have to change together.
QV_DEFINE_CLASS(TrpTBPanel) {
    c.Publish(L"Align").Default(alLeft);
    c.Publish(L"Anchors").Default(TAnchors{akLeft, akTop, akBottom});
    c.Publish(L"BevelOuter").Default(bvNone);
}

const TrpScrollWin::Axis TrpScrollWin::kHorz{&TrpScrollWin::viewWidth_, &TrpScrollWin::horzRange_,
                                             &TrpScrollWin::horzPosition_, SB_HORZ};
const TrpScrollWin::Axis TrpScrollWin::kVert{&TrpScrollWin::viewHeight_, &TrpScrollWin::vertRange_,
                                             &TrpScrollWin::vertPosition_, SB_VERT};

TrpScrollWin::TrpScrollWin(TComponent* AOwner) : TCustomControl(AOwner) {}

void TrpScrollWin::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // WS_CLIPCHILDREN keeps Paint, which fills the whole client area, from drawing over child
    // windows.
    Params.Style |= WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TrpScrollWin::CreateWnd() {
    TCustomControl::CreateWnd();
    // The flat scroll bar calls need this initialization on the window first. Ranges set before
    // the handle existed were only stored, so both axes are applied here.
    InitializeFlatSB(WindowHandle());
    ApplyRange(kHorz);
    ApplyRange(kVert);
}

void TrpScrollWin::SetViewWidth(Integer Value) {
    viewWidth_ = Value;
    ApplyRange(kHorz);
}

void TrpScrollWin::SetViewHeight(Integer Value) {
    viewHeight_ = Value;
    ApplyRange(kVert);
}

void TrpScrollWin::SetHorzRange(Integer Value) {
    horzRange_ = Value;
    ApplyRange(kHorz);
}

void TrpScrollWin::SetVertRange(Integer Value) {
    vertRange_ = Value;
    ApplyRange(kVert);
}

void TrpScrollWin::SetHorzPosition(Integer Value) { SetPosition(kHorz, Value); }

void TrpScrollWin::SetVertPosition(Integer Value) { SetPosition(kVert, Value); }

void TrpScrollWin::ApplyRange(const Axis& axis) {
    if (!HandleAllocated()) return;
    const Integer view = this->*axis.view, range = this->*axis.range;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    info.nMin = 0;
    // Content smaller than the view gets an empty range: 400 in a view of 600 gives nMax 0, which
    // leaves nothing to scroll.
    info.nMax = range < view ? 0 : range;
    // nPage is unsigned, so a negative view size would turn into a huge page without this floor.
    info.nPage = static_cast<UINT>(std::max<Integer>(view, 0));
    info.nPos = this->*axis.position;
    FlatSB_SetScrollInfo(WindowHandle(), axis.bar, &info, TRUE);
}

void TrpScrollWin::SetPosition(const Axis& axis, Integer Value) {
    // The last position shows the end of the content: range 1000 and view 300 allow 0 to 700. When
    // the view is larger than the range the difference is negative, and the outer max makes it 0.
    Value = std::max<Integer>(0, std::min(Value, this->*axis.range - this->*axis.view));
    if (Value == this->*axis.position) return;
    // Stored before the hook runs, so that the hook reads the new position. An unchanged position
    // has already returned above and calls no hook.
    this->*axis.position = Value;
    if (HandleAllocated()) FlatSB_SetScrollPos(WindowHandle(), axis.bar, Value, TRUE);
    if (axis.bar == SB_HORZ)
        HorzPositionChanged();
    else
        VertPositionChanged();
}

void TrpScrollWin::Scroll(const Axis& axis, Word Code, Integer Position) {
    const Integer current = this->*axis.position;
    switch (Code) {
    // The vertical codes serve the horizontal bar too, since SB_LINELEFT and its relatives have
    // the same values.
    case SB_LINEUP: SetPosition(axis, current - smallChange_); break;
    case SB_LINEDOWN: SetPosition(axis, current + smallChange_); break;
    case SB_PAGEUP: SetPosition(axis, current - largeChange_); break;
    case SB_PAGEDOWN: SetPosition(axis, current + largeChange_); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries 16 bits; the bar knows the whole position.
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        // If the call fails, the position from the message stands. A track position of 70000 would
        // arrive there as 4464.
        if (FlatSB_GetScrollInfo(WindowHandle(), axis.bar, &info)) Position = info.nTrackPos;
        SetPosition(axis, Position);
        break;
    }
    case SB_TOP: SetPosition(axis, 0); break;
    // Passes the whole range and relies on the clamp in SetPosition to bring it down to range
    // minus view.
    case SB_BOTTOM: SetPosition(axis, this->*axis.range); break;
    default: break;
    }
}

void TrpScrollWin::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
        Scroll(Message.Msg == WM_HSCROLL ? kHorz : kVert, Message.WParamLo(), static_cast<short>(Message.WParamHi()));
        Message.Result = 0;
        return;
    // Reports the background as erased, because Paint fills the client area itself; erasing first
    // would cause flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    // Asks for the arrow, Tab and other keys, which a dialog would otherwise use for its own
    // navigation.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; return;
    default: TCustomControl::Dispatch(Message);
    }
}

void TrpScrollWin::Paint() {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// ---- tool-bar panel ----

TrpTBPanel::TrpTBPanel(TComponent* AOwner) : TPanel(AOwner) {
    SetAlign(alLeft);
    SetWidth(8);
    SetHeight(8);
    SetBevelInner(bvNone);
    SetBevelOuter(bvNone);
}

void TrpTBPanel::SetParent(TWinControl* AParent) {
    TPanel::SetParent(AParent);
    // Only a panel placed on another panel adapts; with no parent or another kind of parent the
    // alignment stays as it was.
    if (!AParent || !AParent->InheritsFrom(TCustomPanel::StaticClass())) return;
    TWinControl* bar = AParent->Parent();
    // A bar docked left or right runs vertically, so its panels stack from the top; otherwise, or
    // without a bar, they line up from the left.
    const bool standing = bar && (bar->Align() == alLeft || bar->Align() == alRight);
    SetAlign(standing ? alTop : alLeft);
}

void TrpTBPanel::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(ClientRect());
    if (ComponentState().Contains(csDesigning)) {
        canvas->Pen()->SetColor(clBtnShadow);
        canvas->Pen()->SetStyle(psDot);
        // A clear brush makes Rectangle draw only the dotted outline and keep the face colour
        // filled above.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(ClientRect());
    }
}
