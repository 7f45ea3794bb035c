/*
 * Implements a radio button that paints itself instead of leaving its look to the system. The
 * window is created owner-drawn, so each draw request reaches CNDrawItem, which lends the
 * request's device context to the canvases and runs Paint. Paint lays down the background, places
 * the glyph in buttonRect_ and then has DrawCaption fit the text into what is left beside it.
 * Mouse, enable and window creation events go through UpdateButtonState, which stores the new
 * state and invalidates just the glyph's area. That area is the buttonRect_ of the last paint, so
 * placing the glyph has to come before anything that reads it. The unit's start routine also
 * registers the radio group's properties with the editor registry.
 */
#include "controls/editors/checkradio/radio_button.h"

#include <algorithm>

#include "controls/editcore/container.h"
#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editors/checkradio/button_parts.h"
#include "controls/editors/checkradio/radio_group.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/control.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/painter_resources.h"
#include "controls/foundation/popup_window.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/menus.h"

namespace {

// The circle of the system's radio mask: the columns and rows holding black.
// Measured when a radio button first needs it: the system's glyph is the same then.
TSize MeasureRadioGlyph() {
    // Fallback for when the drawn mask can't be measured.
    TSize size{12, 12};
    const Integer w = GetSystemMetrics(SM_CXMENUCHECK) + 4;
    const Integer h = GetSystemMetrics(SM_CYMENUCHECK) + 4;
    TBitmap mask;
    mask.SetPixelFormat(pf24bit);
    mask.SetSize(w, h);
    TCanvas* canvas = mask.Canvas();
    // The bitmap starts out all black, so a draw call that fails leaves every column and row
    // black. The counts then equal w and h, and the test at the end keeps the fallback.
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(TRect(0, 0, w, h));
    RECT r{0, 0, w, h};
    DrawFrameControl(canvas->Handle(), &r, DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_CHECKED | DFCS_FLAT);
    Integer columns = 0;
    Integer rows = 0;
    for (Integer x = 0; x < w; ++x) {
        bool black = false;
        // The scan of a column stops at its first black pixel, because one is enough to count it.
        // The mask drops the high byte, so just the three colour channels are compared.
        for (Integer y = 0; y < h && !black; ++y) black = (canvas->Pixels(x, y) & 0xFFFFFF) == 0;
        columns += black ? 1 : 0;
    }
    for (Integer y = 0; y < h; ++y) {
        bool black = false;
        for (Integer x = 0; x < w && !black; ++x) black = (canvas->Pixels(x, y) & 0xFFFFFF) == 0;
        rows += black ? 1 : 0;
    }
    // A mask drawn as nothing but black (or not at all) tells nothing.
    if (columns > 0 && rows > 0 && columns < w && rows < h) size = TSize(columns, rows);
    // With a 19 by 19 bitmap and a circle touching 13 columns and 13 rows, the result is 13 by 13.
    return size;
}

bool radioButtonStarted = false;

// The radio group's registration.
void StartRadioButton() {
    // The flag is never cleared, so a repeated start does not register the class twice.
    if (radioButtonStarted) return;
    radioButtonStarted = true;
    EditorPropertiesRegistry()->Register(TqxRadioGroupProperties::StaticClass(),
                                         GetEditText(sqxSEditRepositoryRadioGroupItem));
}

TqxButtonState PainterStateOf(TqxRadioButtonState AState) {
    switch (AState) {
    case rbsDisabled: return qxbsDisabled;
    case rbsHot: return qxbsHot;
    case rbsPressed: return qxbsPressed;
    default: return qxbsNormal;
    }
}

// Theme state of BP_RADIOBUTTON: unchecked normal 1, hot 2, pressed 3, disabled 4; checked 5 to 8.
int ThemeStateOf(TqxRadioButtonState AState, bool AChecked) {
    int state = 1;
    switch (AState) {
    case rbsDisabled: state = 4; break;
    case rbsHot: state = 2; break;
    case rbsPressed: state = 3; break;
    default: state = 1; break;
    }
    // The checked states follow the unchecked ones in the same order, so a checked hot button is 2
    // + 4 = 6.
    return AChecked ? state + 4 : state;
}

}  // namespace

QV_UNIT(kUnitEditors + 12, EditorsRadioButton, StartRadioButton, nullptr);

TSize RadioButtonGlyphSize() {
    // The static keeps the first measurement for the life of the process; a later change of the
    // system metrics does not alter it.
    static const TSize size = MeasureRadioGlyph();
    return size;
}

TqxRadioButton::TqxRadioButton(TComponent* AOwner) : TRadioButton(AOwner) {
    SetControlStyle(ControlStyle() + csDoubleClicks);
    // paintCanvas_ wraps controlCanvas_ through a raw pointer, so controlCanvas_ must be created
    // first and stay alive as long as the wrapper is used.
    controlCanvas_ = std::make_unique<TControlCanvas>();
    controlCanvas_->SetControl(this);
    paintCanvas_ = std::make_unique<TqxCanvas>(controlCanvas_.get());
    lookAndFeel_ = std::make_unique<TqxLookAndFeel>(this);
    lookAndFeel_->OnChanged = TqxLookAndFeelChangedEvent(this, &TqxRadioButton::LookAndFeelChanged);
    SetParentBackground(true);
    GetRadioButtonImageList();
}

TqxRadioButton::~TqxRadioButton() {
    // Set before anything is torn down: messages that arrive while the window goes away test it
    // and skip painting or invalidating.
    destroying_ = true;
    EndMouseTracking(this);
    SetPopupMenu(nullptr);
    // The window goes with the base; what it paints with goes after it.
    DestroyHandle();
    lookAndFeel_.reset();
}

void TqxRadioButton::SetPopupMenu(TComponent* Value) {
    // Anything that is neither kind of popup menu counts as null, so assigning it clears the
    // current menu.
    if (Value && !dynamic_cast<TPopupMenu*>(Value) && !dynamic_cast<IqxPopupMenu*>(Value)) Value = nullptr;
    if (popupMenu_ == Value) return;
    // The notification is taken back from the old menu before the pointer changes, and requested
    // from the new one after. This keeps exactly the current menu tied to this control.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = Value;
    if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TqxRadioButton::Notification(TComponent* AComponent, TOperation Operation) {
    TRadioButton::Notification(AComponent, Operation);
    // The menu is being freed elsewhere, so the pointer must be dropped before it dangles.
    if (Operation == opRemove && AComponent == popupMenu_) SetPopupMenu(nullptr);
}

void TqxRadioButton::SetTransparent(bool Value) {
    if (transparent_ == Value) return;
    transparent_ = Value;
    Invalidate();
}

void TqxRadioButton::LookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues) { Invalidate(); }

bool TqxRadioButton::IsNativeStyle() { return NativeStyleThemeUsable(totButton) && lookAndFeel_->GetNativeStyle(); }

bool TqxRadioButton::IsNativeBackground() {
    return IsNativeStyle() && ParentBackground() && !IsInplace() && !transparent_;
}

bool TqxRadioButton::DoShowPopupMenu(TComponent* APopupMenu, Integer X, Integer Y) {
    return ShowPopupMenu(this, APopupMenu, X, Y);
}

// The margins are insets: left and top are added, right and bottom subtracted, and a top of -1
// lifts the text one pixel. For a standalone, non-native button with its caption on the right and
// no wrapping, a rectangle starting at 14 starts at 19 afterwards. Inplace buttons use the same
// margins for both alignments.
void TqxRadioButton::AdjustTextRect(TRect& R, bool ANative) {
    TRect margins;
    const bool left = Alignment() == taLeftJustify;
    if (IsInplace())
        margins = ANative ? TRect(3, 0, 0, 0) : TRect(5, 0, 1, 0);
    else if (!ANative)
        margins = left ? TRect(2, -1, WordWrap() ? 6 : 1, 0) : TRect(5, -1, WordWrap() ? 2 : 0, 0);
    else
        margins = left ? TRect(0, -1, WordWrap() ? 3 : 1, 0) : TRect(3, -1, 0, 0);
    R.Left += margins.Left;
    R.Top += margins.Top;
    R.Right -= margins.Right;
    R.Bottom -= margins.Bottom;
}

// --- Window ----------------------------------------------------------------------------

void TqxRadioButton::CreateParams(TCreateParams& Params) {
    TRadioButton::CreateParams(Params);
    // Button types are numbers sharing the low bits, not separate flags. The old type has to be
    // cleared first, or the combined bits could name a different type.
    Params.Style = (Params.Style & ~static_cast<DWORD>(BS_TYPEMASK)) | BS_OWNERDRAW;
}

void TqxRadioButton::CreateHandle() {
    TRadioButton::CreateHandle();
    // The cursor may already be over the new window, and the state can't be read from it until the
    // handle exists.
    UpdateButtonStateFromCursor();
}

void TqxRadioButton::CNDrawItem(TWMDrawItem& Message) {
    if (destroying_) return;
    controlCanvas_->SetHandle(Message.DrawItemStruct->hDC);
    // The device context belongs to the draw request, so the canvas lets go of it on every way
    // out, including an exception from Paint.
    TScopeExit release([this] { controlCanvas_->SetHandle(nullptr); });
    Paint();
    Message.Result = 1;
}

void TqxRadioButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_DRAWITEM: CNDrawItem(Crack<TWMDrawItem>(Message)); return;
    case CN_MEASUREITEM: {
        auto* item = Crack<TWMMeasureItem>(Message).MeasureItemStruct;
        item->itemWidth = Width();
        item->itemHeight = Height();
        return;
    }
    // Reports the background as erased, since Paint lays it down itself; erasing here as well
    // would cause flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case BM_SETCHECK:
        // The base handles the message first, then the glyph is repainted. The caption does not
        // depend on the check, so it is left alone.
        TRadioButton::Dispatch(Message);
        if (HandleAllocated()) ::InvalidateRect(WindowHandle(), buttonRect_.AsRect(), FALSE);
        return;
    case CM_ENABLEDCHANGED:
        TRadioButton::Dispatch(Message);
        // The state is worked out after the base has handled the change. The full invalidation is
        // needed on top, because the caption's colour changes too and UpdateButtonState covers
        // just the glyph.
        UpdateButtonStateFromCursor();
        Invalidate();
        return;
    case CM_SYSCOLORCHANGE:
        TRadioButton::Dispatch(Message);
        Invalidate();
        return;
    case WM_WINDOWPOSCHANGED:
        TRadioButton::Dispatch(Message);
        // A see-through button shows what lies behind it, so its picture is out of date once it
        // moves.
        if (!destroying_ && IsTransparentBackground()) Invalidate();
        return;
    case CM_MOUSEENTER:
        TRadioButton::Dispatch(Message);
        UpdateButtonStateFromCursor();
        if (HandleAllocated()) BeginMouseTracking(this, ClientRect(), this);
        return;
    case CM_MOUSELEAVE:
        TRadioButton::Dispatch(Message);
        MouseLeave();
        return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        // The popup menu's shortcuts are tried before the base sees the key. A match ends the
        // message here; other keys go on to the base below.
        if (IsPopupMenuShortCut(popupMenu_, Crack<TWMKey>(Message))) {
            Message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TRadioButton::Dispatch(Message);
}

void TqxRadioButton::WMContextMenu(TWMContextMenu& Message) {
    if (Message.Result != 0) return;
    if (IsDesigning()) {
        TRadioButton::WMContextMenu(Message);
        return;
    }
    // The system sends -1, -1 when the menu is asked for from the keyboard. The pair is passed on
    // unconverted so that DoContextPopup can recognise it.
    const bool keyboard = Message.XPos == -1 && Message.YPos == -1;
    const TPoint P = keyboard ? TPoint(-1, -1) : ScreenToClient(TPoint(Message.XPos, Message.YPos));
    // A click outside the client area is left to the base.
    if (!keyboard && !PointIn(ClientRect(), P)) {
        TRadioButton::WMContextMenu(Message);
        return;
    }
    bool handled = false;
    DoContextPopup(P, handled);
    Message.Result = handled ? 1 : 0;
}

void TqxRadioButton::DoContextPopup(TPoint MousePos, bool& Handled) {
    TRadioButton::DoContextPopup(MousePos, Handled);
    if (Handled) return;
    // A keyboard request has no mouse position, so the menu opens at the client area's top left
    // corner.
    const TPoint P = MousePos.X == -1 && MousePos.Y == -1 ? ClientToScreen(TPoint(0, 0)) : ClientToScreen(MousePos);
    Handled = DoShowPopupMenu(popupMenu_, P.X, P.Y);
}

// --- Mouse -----------------------------------------------------------------------------

void TqxRadioButton::UpdateButtonState(Integer AButton, TShiftState AShift, const TPoint& P) {
    (void)AButton;
    // The order of the tests decides the result. Disabled wins over everything, and a button in
    // the designer never reacts. While the window holds the capture, the button is pressed with
    // the cursor inside and hot when it is dragged out. Without the capture it turns hot only if
    // no button or modifier key is held, so dragging across it with the left button down leaves it
    // normal.
    TqxRadioButtonState state;
    const bool inside = PointIn(ClientRect(), P);
    if (!Enabled())
        state = rbsDisabled;
    else if (IsDesigning())
        state = rbsNormal;
    else if (HandleAllocated() && GetCapture() == WindowHandle())
        state = inside ? rbsPressed : rbsHot;
    else
        state = inside && AShift.Empty() ? rbsHot : rbsNormal;
    // Mouse moves arrive constantly; without this test each one would cause a repaint.
    if (state == buttonState_) return;
    buttonState_ = state;
    if (!HandleAllocated()) return;
    // A copy is enlarged by one pixel on each side, leaving buttonRect_ itself untouched: 1, 3,
    // 14, 16 becomes 0, 2, 15, 17.
    TRect r = buttonRect_;
    InflateRect(r.AsRect(), 1, 1);
    ::InvalidateRect(WindowHandle(), r.AsRect(), FALSE);
}

void TqxRadioButton::UpdateButtonStateFromCursor() {
    if (!HandleAllocated()) return;
    UpdateButtonState(qxcmbNone, CurrentShiftState(), ScreenToClient(GetCursorScreenPos()));
}

void TqxRadioButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TRadioButton::MouseDown(Button, Shift, X, Y);
    shiftState_ = Shift;
    UpdateButtonState(ToContainerMouseButton(Button), Shift, TPoint(X, Y));
}

void TqxRadioButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TRadioButton::MouseMove(Shift, X, Y);
    UpdateButtonState(qxcmbNone, Shift, TPoint(X, Y));
    if (HandleAllocated()) BeginMouseTracking(this, ClientRect(), this);
}

void TqxRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TRadioButton::MouseUp(Button, Shift, X, Y);
    shiftState_ = Shift;
    UpdateButtonState(ToContainerMouseButton(Button), Shift, TPoint(X, Y));
}

void TqxRadioButton::MouseLeave() {
    shiftState_ = TShiftState();
    // The point -1, -1 lies outside the client area, so an enabled button without the capture goes
    // back to normal.
    UpdateButtonState(qxcmbNone, TShiftState(), TPoint(-1, -1));
    EndMouseTracking(this);
}

// --- Painting --------------------------------------------------------------------------

void TqxRadioButton::PlaceButtonRect(const TSize& ASize, bool ANative) {
    // Centres the glyph vertically, rounding with integer division: a 13 pixel glyph in a height
    // of 17 spans 2 to 15. The alignment names the caption's side, so taRightJustify puts the
    // glyph at the left edge.
    const Integer top = (Height() - ASize.cy) / 2;
    if (Alignment() == taRightJustify) {
        const Integer left = ANative || IsInplace() ? 0 : 1;
        buttonRect_ = TRect(left, top, left + ASize.cx, top + ASize.cy);
    } else {
        buttonRect_ = TRect(Width() - ASize.cx, top, Width(), top + ASize.cy);
    }
}

void TqxRadioButton::Paint() {
    TqxCanvas* canvas = paintCanvas_.get();
    const TRect client = ClientRect();
    if (IsTransparent()) {
        DrawParentBackground(this, controlCanvas_.get(), client);
    } else if (IsNativeBackground()) {
        qd::DrawThemeParentBackground(WindowHandle(), canvas->GetHandle(), &client);
    }
    if (IsNativeStyle()) {
        // The fill has to come before the glyph here, as it covers the whole client area.
        if (!IsTransparentBackground()) FillRectSolid(canvas, client, Color());
        const int state = ThemeStateOf(buttonState_, Checked());
        HTHEME theme = CachedThemeHandle(totButton);
        // The measured size stands in when there is no theme handle. In that case no glyph is
        // drawn, but the rectangle is still placed because the caption is laid out against it.
        TSize size = RadioButtonGlyphSize();
        if (theme) qd::GetThemePartSizeNoRect(theme, canvas->GetHandle(), kRadioButtonPart, state, TS_TRUE, size);
        PlaceButtonRect(size, true);
        if (theme) qd::DrawThemeBackgroundByRef(theme, canvas->GetHandle(), kRadioButtonPart, state, buttonRect_);
        DrawCaption(true);
        return;
    }
    PlaceButtonRect(RadioButtonGlyphSize(), false);
    const TqxCustomLookAndFeelPainter* painter = lookAndFeel_->PainterForThemeClass(totButton).ClassOps();
    painter->DrawRadioButton(canvas, buttonRect_.Left, buttonRect_.Top, PainterStateOf(buttonState_), Checked(),
                             Focused(), IsTransparentBackground() ? clDefault : Color(), IsDesigning());
    // The glyph is already drawn, so it is cut out of the clip region to keep the fill below from
    // painting over it. This avoids the flicker of filling first and drawing on top.
    canvas->ExcludeClipRect(buttonRect_);
    if (!IsTransparentBackground()) FillRectSolid(canvas, client, Color());
    DrawCaption(false);
}

void TqxRadioButton::DrawCaption(bool ANative) {
    TqxCanvas* canvas = paintCanvas_.get();
    canvas->SetFont(Font());
    // True when a derived class makes the button the inner control of a container. Such a button
    // keeps its font colour when disabled.
    const bool nested = dynamic_cast<IqxContainerInnerControl*>(this) != nullptr;
    if (!Enabled() && !nested) canvas->GetFont()->SetColor(clBtnShadow);
    TRect R = ClientRect();
    if (Alignment() == taRightJustify)
        R.Left = buttonRect_.Right;
    else
        R.Right = buttonRect_.Left;
    // With a clear brush the text does not paint over the background behind it. The solid style is
    // put back after the text is drawn.
    canvas->GetBrush()->SetStyle(bsClear);
    AdjustTextRect(R, ANative);
    Integer flags = qxAlignLeft | qxAlignVCenter | qxShowPrefix;
    flags |= WordWrap() ? qxWordBreak | qxDontClip : qxSingleLine;
    // The last argument is false only for a disabled, standalone button in the non-native look.
    canvas->DrawText(Caption(), R, flags, ANative || nested || Enabled());
    canvas->GetBrush()->SetStyle(bsSolid);
    if (!Focused() || IsDesigning() || Caption().empty()) return;
    // The measurement works on a copy of the text's area and uses the same flags as the drawing,
    // so the focus frame follows the text as it was laid out.
    TRect focus = R;
    canvas->CalculateTextRect(Caption(), focus, flags);
    InflateRect(focus.AsRect(), 1, 1);
    // Together with the enlargement, text spanning 19 to 60 across and 2 to 15 down gets a frame
    // of 18 to 61 and 1 to 17, before the limits below.
    ++focus.Bottom;
    if (IsInplace()) {
        // An inplace frame stays off the first and last pixel rows: at a height of 20 it runs from
        // 1 to 19 at most.
        focus.Top = std::max<Integer>(focus.Top, 1);
        focus.Bottom = std::min<Integer>(focus.Bottom, Height() - 1);
        focus.Right = std::min<Integer>(focus.Right, Width());
    } else {
        focus.Left = std::max<Integer>(focus.Left, 0);
        focus.Top = std::max<Integer>(focus.Top, 0);
        focus.Right = std::min<Integer>(focus.Right, Width());
        focus.Bottom = std::min<Integer>(focus.Bottom, Height());
        // With the caption on the left, the enlarged frame could otherwise reach into the glyph.
        if (Alignment() == taLeftJustify) focus.Right = std::min(focus.Right, buttonRect_.Left);
    }
    canvas->GetBrush()->SetColor(Color());
    canvas->GetFont()->SetColor(Font()->Color());
    canvas->DrawFocusRect(focus);
}

QV_DEFINE_CLASS(TqxRadioButton) {
    using B = TqxRadioButton;
    c.Constructor<TComponent*>();
    c.Publish(
        {L"Alignment", L"Anchors", L"BiDiMode", L"Caption", L"Checked", L"Color", L"Constraints", L"Enabled", L"Font"});
    c.Property(L"LookAndFeel", &B::LookAndFeel, &B::SetLookAndFeel);
    // This default matches the SetParentBackground(true) in the constructor; the two have to
    // change together.
    c.Publish(L"ParentBackground").Default(true);
    c.Publish({L"ParentBiDiMode", L"ParentColor", L"ParentFont", L"ParentShowHint"});
    c.Property(L"PopupMenu", &B::PopupMenu, &B::SetPopupMenu);
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop"});
    c.Property(L"Transparent", &B::Transparent, &B::SetTransparent).Default(false);
    c.Publish({L"Visible", L"WordWrap", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnEnter", L"OnExit",
               L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
}
