/*
 * Paints and drives a push button with a glyph, per-state colours and an optional drop-down menu,
 * on top of an owner-drawn TButton. Window messages enter through Dispatch, and CN_DRAWITEM leads
 * to DrawButton, which derives one button state from the flags left by the mouse, keyboard and
 * menu handlers. A menu takes two posted steps: StartDropDown posts QXM_DROPDOWNMENU, whose
 * handler shows the menu and then posts QXM_CLOSEUPMENU for CloseUpMenu to clear up. The steps
 * share menuVisible_, lockDown_, isMouseClick_ and mouseInControl_, so a change in one handler
 * affects the others.
 */
#include "controls/editors/buttonspin/push_button.h"

#include "controls/editcore/edit_paint_utils.h"
#include "controls/foundation/control.h"
#include "controls/foundation/native_painter.h"
#include "controls/foundation/popup_window.h"
#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/actions.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/image_list.h"

namespace {

// Used only to ask whether the themed button lets its parent show through; the button face itself
// is left to the painter.
constexpr int kPushButtonPart = 1;    // BP_PUSHBUTTON
constexpr int kPushButtonNormal = 1;  // PBS_NORMAL

}  // namespace

// Only qxpsOffice11 is replaced, by the XP painter when the button theme class is usable and by
// the standard painter otherwise. Drawing, hot tracking and background erasing all get their
// painter here through GetPainterClass, so they agree.
TqxCustomLookAndFeelPainterClass GetButtonPainterClass(TqxLookAndFeel* ALookAndFeel) {
    TqxCustomLookAndFeelPainterClass painter = ALookAndFeel->GetPainter();
    if (painter.ClassOps()->PainterStyle() != qxpsOffice11) return painter;
    if (ThemeClassUsable(totButton)) return TqxCustomLookAndFeelPainterClass::Of<TqxWinXPLookAndFeelPainter>();
    return TqxCustomLookAndFeelPainterClass::Of<TqxStandardLookAndFeelPainter>();
}

// --- TqxButtonColors -----------------------------------------------------------------

TPersistent* TqxButtonColors::GetOwner() { return owner_; }

void TqxButtonColors::Changed() {
    if (owner_) owner_->Invalidate();
}

// Keeps assignedColors_ in step with colors_: a state joins the set with a real colour and leaves
// it with clDefault. clNone is folded into clDefault, so setting qxbsHot to clNone stores
// clDefault and takes qxbsHot out of the set.
void TqxButtonColors::SetColor(TqxButtonState AState, TColor Value) {
    if (Value == clNone || Value == clDefault) {
        colors_[AState] = clDefault;
        assignedColors_ -= AState;
    } else if (colors_[AState] != Value) {
        colors_[AState] = Value;
        assignedColors_ += AState;
    }
    Changed();
}

// Takes effect only at design time and with an owner. States can be removed this way, which resets
// their colours, but not added, because a state still at clDefault is taken out of Value again.
// From {qxbsHot}, writing {qxbsNormal} ends with an empty set and qxbsHot back at clDefault.
void TqxButtonColors::SetAssignedColors(TqxButtonAssignedColors Value) {
    if (!owner_ || !owner_->ComponentState().Contains(csDesigning) || assignedColors_ == Value) return;
    for (Integer state = qxbsDefault; state <= qxbsDisabled; ++state) {
        const auto s = static_cast<TqxButtonState>(state);
        if (!Value.Contains(s))
            colors_[s] = clDefault;
        else if (colors_[s] == clDefault)
            Value -= s;
    }
    assignedColors_ = Value;
    Changed();
}

void TqxButtonColors::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxButtonColors*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Copied directly and not through SetColor, so the owner is invalidated once instead of once
    // per state.
    for (Integer state = qxbsDefault; state <= qxbsDisabled; ++state) colors_[state] = source->colors_[state];
    assignedColors_ = source->assignedColors_;
    Changed();
}

QV_DEFINE_CLASS(TqxButtonColors) {
    using C = TqxButtonColors;
    c.Property(L"AssignedColors", &C::AssignedColors, &C::SetAssignedColors).Default(TqxButtonAssignedColors());
    c.Property(L"Default", &C::Default, &C::SetDefault).Type(TypeInfoTColor()).StoredBy<C>([](C* c) {
        return c->IsColorStored(qxbsDefault);
    });
    c.Property(L"Normal", &C::Normal, &C::SetNormal).Type(TypeInfoTColor()).StoredBy<C>([](C* c) {
        return c->IsColorStored(qxbsNormal);
    });
    c.Property(L"Hot", &C::Hot, &C::SetHot).Type(TypeInfoTColor()).StoredBy<C>([](C* c) {
        return c->IsColorStored(qxbsHot);
    });
    c.Property(L"Pressed", &C::Pressed, &C::SetPressed).Type(TypeInfoTColor()).StoredBy<C>([](C* c) {
        return c->IsColorStored(qxbsPressed);
    });
    c.Property(L"Disabled", &C::Disabled, &C::SetDisabled).Type(TypeInfoTColor()).StoredBy<C>([](C* c) {
        return c->IsColorStored(qxbsDisabled);
    });
}

// --- TqxCustomButton -----------------------------------------------------------------

TqxCustomButton::TqxCustomButton(TComponent* AOwner) : TButton(AOwner) {
    buttonGlyph_.reset(GetGlyphClass().Create());
    buttonGlyph_->OnChange = TNotifyEvent(this, &TqxCustomButton::GlyphChanged);
    colors_ = std::make_unique<TqxButtonColors>(this);
    controlCanvas_ = std::make_unique<TControlCanvas>();
    controlCanvas_->SetControl(this);
    // Wraps the raw pointer of controlCanvas_, which therefore has to be created first. CNDrawItem
    // lends that canvas a device context for each paint.
    paintCanvas_ = std::make_unique<TqxCanvas>(controlCanvas_.get());
    lookAndFeel_ = std::make_unique<TqxLookAndFeel>(this);
    lookAndFeel_->OnChanged = TqxLookAndFeelChangedEvent(this, &TqxCustomButton::LookAndFeelChanged);
    SetDoubleBuffered(true);
    SetControlStyle(ControlStyle() + csOpaque + csReflector);
}

TqxCustomButton::~TqxCustomButton() {
    // Set before anything is torn down, because CNDrawItem and the WM_ERASEBKGND case test it to
    // keep away from the painter.
    destroying_ = true;
    EndMouseTracking(this);
    SetDropDownMenu(nullptr);
    SetPopupMenu(nullptr);
    // The window goes with the base; what it paints with goes after it.
    DestroyHandle();
    // Has to outlive the window: DestroyWindowHandle may still run a queued CloseUpMenu, which
    // reaches lookAndFeel_ through CanHotTrack.
    lookAndFeel_.reset();
    colors_.reset();
}

// The window is rebuilt and not just repainted, so CreateHandle runs again and remakes the common
// glyph image.
void TqxCustomButton::LookAndFeelChanged(TqxLookAndFeel*, TqxLookAndFeelValues) { RecreateWnd(); }

void TqxCustomButton::SetKind(TqxButtonKind Value) {
    if (kind_ == Value) return;
    kind_ = Value;
    RecreateWnd();
}

void TqxCustomButton::SetGlyph(TBitmap* Value) {
    buttonGlyph_->SetGlyph(Value);
    Invalidate();
}

void TqxCustomButton::SetNumGlyphs(TNumGlyphs Value) {
    // Clamped before the comparison, so 7 on a button that already has 4 changes nothing and
    // causes no repaint.
    Value = std::min<TNumGlyphs>(Value, 4);
    if (Value == buttonGlyph_->NumGlyphs()) return;
    buttonGlyph_->SetNumGlyphs(Value);
    Invalidate();
}

void TqxCustomButton::SetLayout(TButtonLayout Value) {
    if (layout_ == Value) return;
    layout_ = Value;
    Invalidate();
}

void TqxCustomButton::SetMargin(Integer Value) {
    // Values below -1, the declared default, are ignored and leave the old margin in place.
    if (Value == margin_ || Value < -1) return;
    margin_ = Value;
    Invalidate();
}

void TqxCustomButton::SetSpacing(Integer Value) {
    if (Value == spacing_) return;
    spacing_ = Value;
    Invalidate();
}

void TqxCustomButton::SetDropDownMenu(TPopupMenu* Value) {
    if (dropDownMenu_ == Value) return;
    // The old menu is released before the new one is registered. The free notification lets
    // Notification clear the pointer when a menu owned elsewhere is destroyed first.
    if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
    dropDownMenu_ = Value;
    if (dropDownMenu_) dropDownMenu_->FreeNotification(this);
}

void TqxCustomButton::SetPopupMenu(TComponent* Value) {
    // A component that is neither kind of menu counts as null, so assigning one also clears the
    // menu set before.
    if (Value && !dynamic_cast<TPopupMenu*>(Value) && !dynamic_cast<IqxPopupMenu*>(Value)) Value = nullptr;
    if (popupMenu_ == Value) return;
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = Value;
    if (popupMenu_) popupMenu_->FreeNotification(this);
}

void TqxCustomButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TButton::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action || !action->ActionList()) return;
    TImageList* images = action->ActionList()->Images();
    const Integer index = action->ImageIndex();
    // An existing glyph wins over the action's image, whatever CheckDefaults says. An index
    // outside the list, such as -1, leaves the button without a picture from the action.
    if (!images || index < 0 || index >= images->Count() || !Glyph()->Empty()) return;
    TBitmap glyph;
    glyph.SetSize(images->Width(), images->Height());
    // Pixels the image does not cover keep this fill colour in the glyph.
    glyph.Canvas()->Brush()->SetColor(clFuchsia);
    glyph.Canvas()->FillRect(TRect(0, 0, images->Width(), images->Height()));
    images->Draw(glyph.Canvas(), 0, 0, index);
    SetGlyph(&glyph);
}

void TqxCustomButton::Notification(TComponent* AComponent, TOperation Operation) {
    TButton::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Without these two lines the button would keep a pointer to a destroyed menu and use it at
    // the next click or shortcut.
    if (AComponent == dropDownMenu_) dropDownMenu_ = nullptr;
    if (AComponent == popupMenu_) SetPopupMenu(nullptr);
}

TqxCustomLookAndFeelPainterClass TqxCustomButton::GetPainterClass() const {
    return GetButtonPainterClass(lookAndFeel_.get());
}

// Gates the hover state for the mouse handlers and CloseUpMenu. It depends on the painter as well
// as on Enabled, so a look without hot buttons never gets mouseInControl_ set.
bool TqxCustomButton::CanHotTrack() {
    return !IsSystemPainted() && GetPainterClass().ClassOps()->HotTracksButtons() && Enabled();
}

// Asks for the window under the cursor instead of comparing coordinates, so a button covered by
// another window at that point gives false.
bool TqxCustomButton::CursorOverButton() {
    POINT P;
    GetCursorPos(&P);
    return HandleAllocated() && WindowFromPoint(P) == WindowHandle();
}

void TqxCustomButton::CreateParams(TCreateParams& Params) {
    TButton::CreateParams(Params);
    // BS_OWNERDRAW (0x0B) swallows the default-button bit: 0x01 | 0x0B is still 0x0B. The default
    // look therefore has to be tracked in SetButtonStyle and drawn here.
    Params.Style |= BS_OWNERDRAW;
}

void TqxCustomButton::CreateHandle() {
    TButton::CreateHandle();
    // The common image is made before the first paint.
    buttonGlyph_->CreateButtonGlyph(Enabled() ? qxbsNormal : qxbsDisabled);
}

void TqxCustomButton::DestroyWindowHandle() {
    // A closed menu's message must not be lost with the window.
    MSG message;
    // If the message were dropped, menuVisible_ and lockDown_ could stay set, and the button would
    // come back looking pressed in its next window.
    if (HandleAllocated() && PeekMessageW(&message, WindowHandle(), QXM_CLOSEUPMENU, QXM_CLOSEUPMENU, PM_REMOVE))
        Perform(QXM_CLOSEUPMENU, message.wParam, message.lParam);
    TButton::DestroyWindowHandle();
}

// Only records the default look and repaints; the base is not called, so the owner-draw style
// stays. Despite its name, isFocused_ is not the keyboard focus, which DrawButton asks for with
// Focused().
void TqxCustomButton::SetButtonStyle(bool ADefault) {
    if (isFocused_ == ADefault) return;
    isFocused_ = ADefault;
    Invalidate();
}

// The strip that takes presses for the menu. DrawButton works out the same strip for painting, so
// the two have to change together.
TRect TqxCustomButton::DropDownPartRect() const {
    const TRect client = const_cast<TqxCustomButton*>(this)->ClientRect();
    return TRect(client.Right - qxDropDownPartWidth, client.Top, client.Right, client.Bottom);
}

void TqxCustomButton::CNDrawItem(TWMDrawItem& Message) {
    if (destroying_) return;
    const DRAWITEMSTRUCT& item = *Message.DrawItemStruct;
    // While lockDown_ is set, the selected state Windows reports is ignored, so a press meant for
    // the menu does not push the face in.
    pressedLook_ = !lockDown_ && (item.itemState & ODS_SELECTED) != 0;
    defaultLook_ = (item.itemState & ODS_FOCUS) != 0 || (ComponentState().Contains(csDesigning) && Default());
    controlCanvas_->SetHandle(item.hDC);
    // The device context is only lent for this message, so it is given back on every way out,
    // exceptions included.
    TScopeExit release([this] { controlCanvas_->SetHandle(nullptr); });
    DrawButton(TRect(item.rcItem.left, item.rcItem.top, item.rcItem.right, item.rcItem.bottom), item.itemState);
    Message.Result = 1;
}

void TqxCustomButton::DrawButton(const TRect&, UINT) {
    TqxCanvas* canvas = paintCanvas_.get();
    TRect R = ClientRect();
    const TqxCustomLookAndFeelPainterClass painterClass = GetPainterClass();
    const TqxCustomLookAndFeelPainter* painter = painterClass.ClassOps();
    const bool xpPainter = painterClass == TqxCustomLookAndFeelPainterClass::Of<TqxWinXPLookAndFeelPainter>();
    // Themed buttons can have see-through areas, such as rounded corners, so the parent's
    // background goes down before the face.
    if (xpPainter)
        if (HTHEME theme = CachedThemeHandle(totButton);
            theme && qd::IsThemeBackgroundPartiallyTransparent(theme, kPushButtonPart, kPushButtonNormal))
            qd::DrawThemeParentBackground(WindowHandle(), canvas->GetHandle(), &R);

    TRect dropDownPart;
    // This kind looks pressed for as long as its menu is open, whatever the mouse button does.
    if (kind_ == qxbkDropDown) pressedLook_ = menuVisible_;
    if (kind_ == qxbkDropDownButton) {
        // The face and the strip overlap by qxDropDownFaceOverlap. If the strip were 15 wide and
        // the overlap 1, a client width of 100 would put the face at 0 to 86 and the strip at 85
        // to 100.
        dropDownPart = TRect(R.Right - qxDropDownPartWidth, R.Top, R.Right, R.Bottom);
        R.Right -= qxDropDownPartWidth - qxDropDownFaceOverlap;
        if (lockDown_) pressedLook_ = false;
    }
    // The order sets the priority: disabled beats pressed, pressed beats hot, and hot beats
    // default. An open menu counts as pressed for the face as well as for the strip.
    TqxButtonState state;
    if (!Enabled())
        state = qxbsDisabled;
    else if (pressedLook_ || menuVisible_)
        state = qxbsPressed;
    else if (mouseInControl_)
        state = qxbsHot;
    else if (defaultLook_ || isFocused_)
        state = qxbsDefault;
    else
        state = qxbsNormal;

    // The font comes first, as it would overwrite the colour set below. The handler receives the
    // colour and the canvas font and may change both, so textColor is read only after it has run.
    canvas->SetFont(Font());
    TColor color = colors_->GetColor(state);
    canvas->GetFont()->SetColor(painter->ButtonGlyphColor(state, Font()->Color()));
    if (OnGetDrawParams) OnGetDrawParams(this, state, color, canvas->GetFont());
    const TColor textColor = canvas->GetFont()->Color();
    // The caption is left empty because buttonGlyph_ draws the text together with the picture
    // further down.
    painter->DrawPushButton(canvas, R, String(), state, true, color, textColor);

    const Integer shift = painter->ButtonPressedShift();
    const TPoint offset = state == qxbsPressed && shift != 0 ? TPoint(shift, shift) : TPoint(0, 0);
    // Layout uses the frame of qxbsDefault and clipping that of the current state, so the content
    // does not jump when the frame width changes. For a 75 by 25 client with a default frame of 3,
    // content is laid out in 3..72 by 3..22; a state with a frame of 2 only widens the clip to
    // 2..73 by 2..23.
    auto contentRect = [&](TqxButtonState AState) {
        const Integer frame = painter->ButtonFrameWidth(AState);
        TRect content = ClientRect();
        InflateRect(content.AsRect(), -frame, -frame);
        if (kind_ == qxbkDropDownButton) content.Right -= qxDropDownPartWidth - qxDropDownFaceOverlap;
        return content;
    };
    {
        TqxRegion* saved = canvas->GetClipRegion();
        // The old clip has to be back before the strip is painted below, since contentRect leaves
        // most of the strip outside.
        TScopeExit restore([&] { canvas->SetClipRegion(saved, rcmSet); });
        canvas->SetClipRegion(new TqxRegion(contentRect(state)), rcmSet);
        buttonGlyph_->Draw(canvas, contentRect(qxbsDefault), offset, Caption(), layout_, margin_, spacing_, state,
                           DrawTextBiDiModeFlags(this, 0), xpPainter, WordWrap());
    }
    if (kind_ == qxbkDropDownButton) {
        painter->DrawPushButton(canvas, dropDownPart, String(), state, true, color, textColor);
        painter->DrawButtonGlyphArrow(canvas, dropDownPart, state, adDown);
    }
    // R is the narrowed face here, so the focus rectangle of a qxbkDropDownButton stays off the
    // strip.
    if (Focused() && !menuVisible_) canvas->DrawFocusRect(painter->ButtonFocusBounds(canvas, R));
}

// For qxbkDropDown a click opens the menu and does not reach TButton::Click while the menu is
// closed. isMouseClick_ marks only the press that closed an open menu, so that the click following
// it does not open the menu again.
void TqxCustomButton::Click() {
    if (kind_ == qxbkDropDown && !menuVisible_) {
        if (!isMouseClick_) StartDropDown();
        isMouseClick_ = false;
        return;
    }
    // For qxbkDropDownButton the click belonging to a press that closed the menu is swallowed, so
    // dismissing the menu does not also run the button's action.
    if (kind_ != qxbkStandard && isMouseClick_) {
        isMouseClick_ = false;
        return;
    }
    TButton::Click();
}

// Posts instead of opening the menu directly, so the mouse or key message in progress finishes
// first. lockDown_ keeps the face from looking pushed until then.
void TqxCustomButton::StartDropDown() {
    lockDown_ = true;
    if (HandleAllocated()) PostMessageW(WindowHandle(), QXM_DROPDOWNMENU, 0, 0);
}

// The handler may put another menu into APopupMenu, which counts for this opening only, or set
// handled to suppress the menu. Without a handler the result is false and dropDownMenu_ is used.
bool TqxCustomButton::DoDropDownMenuPopup(TPopupMenu*& APopupMenu) {
    bool handled = false;
    if (OnDropDownMenuPopup) OnDropDownMenuPopup(this, APopupMenu, handled);
    return handled;
}

bool TqxCustomButton::DoShowPopupMenu(TComponent* APopupMenu, Integer X, Integer Y) {
    return ShowPopupMenu(this, APopupMenu, X, Y);
}

TPoint TqxCustomButton::GetMenuPosition(TPopupMenu* AMenu) {
    Integer x = 0;
    switch (popupAlignment_) {
    case paLeft: x = 0; break;
    case paRight: x = Width(); break;
    case paCenter: x = Width() / 2; break;
    }
    TPoint P = ClientToScreen(TPoint(x, Height()));
    TRect workArea;
    GetMonitorWorkArea(P, workArea);
    const Integer menuHeight = GetPopupMenuHeight(AMenu);
    // Moves the menu above the button when it does not fit below. With a 25 high button at y 1000,
    // a 100 high menu and a work area ending at 1040, P.Y goes from 1025 to 898, and the menu ends
    // at 998, two pixels above the button.
    if (workArea.Bottom < P.Y + menuHeight) P.Y -= menuHeight + Height() + 2;
    return P;
}

TPopupAlignment TqxCustomButton::GetMenuAlignment(const TPoint& P) const {
    TRect workArea;
    GetMonitorWorkArea(P, workArea);
    if (P.X <= workArea.Left) return paRight;
    if (P.X >= workArea.Right) return paLeft;
    return popupAlignment_;
}

void TqxCustomButton::DropDownMenuRequest() {
    if (kind_ == qxbkStandard) return;
    TPopupMenu* menu = dropDownMenu_;
    // With no menu to show, no close-up message will follow, so lockDown_ has to be released here.
    if (DoDropDownMenuPopup(menu) || !menu) {
        lockDown_ = false;
        return;
    }
    menuVisible_ = true;
    // Painted at once, because Popup does not return until the menu is closed, and the pressed
    // look should show during that time.
    Repaint();
    const TPoint P = GetMenuPosition(menu);
    const TPopupAlignment savedAlignment = menu->Alignment();
    // The menu may be shared with other controls, so its own alignment is put back afterwards,
    // even when Popup throws.
    menu->SetAlignment(GetMenuAlignment(P));
    menu->SetPopupComponent(this);
    {
        TScopeExit restore([&] { menu->SetAlignment(savedAlignment); });
        menu->Popup(P.X, P.Y);
    }
    // Posted, so menuVisible_ stays set for now. A press on the button handled before the message
    // takes the closing branch in MouseDown instead of reopening the menu.
    if (HandleAllocated()) PostMessageW(WindowHandle(), QXM_CLOSEUPMENU, 0, 0);
}

void TqxCustomButton::CloseUpMenu() {
    // The cursor may have moved while the menu was open, so the hover state is worked out afresh
    // and not taken from before.
    mouseInControl_ = CanHotTrack() && CursorOverButton();
    menuVisible_ = false;
    Repaint();
    // Released only after the repaint, so that a selected state still reported by Windows does not
    // flash the face as pressed.
    lockDown_ = false;
}

// Turned into a message so that the leave handling stays in one place, the CM_MOUSELEAVE case of
// Dispatch.
void TqxCustomButton::MouseLeave() {
    if (HandleAllocated()) Perform(CM_MOUSELEAVE, 0, 0);
}

void TqxCustomButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_DRAWITEM: CNDrawItem(Crack<TWMDrawItem>(Message)); return;
    case CN_MEASUREITEM: {
        auto* item = Crack<TWMMeasureItem>(Message).MeasureItemStruct;
        item->itemWidth = Width();
        item->itemHeight = Height();
        return;
    }
    case WM_ERASEBKGND:
        // The XP painter needs the base's erasing; for the others the erase is reported as done,
        // which avoids flicker. destroying_ is tested first, so the painter is not asked for
        // during destruction.
        if (destroying_ || GetPainterClass() == TqxCustomLookAndFeelPainterClass::Of<TqxWinXPLookAndFeelPainter>())
            break;
        Message.Result = 1;
        return;
    case QXM_DROPDOWNMENU: DropDownMenuRequest(); return;
    case QXM_CLOSEUPMENU: CloseUpMenu(); return;
    case CM_MOUSEENTER:
        TButton::Dispatch(Message);
        // A non-null Control means the message concerns a child, not the button itself. While any
        // window of the thread holds the capture, no hover starts; MouseMove or WM_CAPTURECHANGED
        // makes up for it later.
        if (Crack<TCMMouseEnterLeave>(Message).Control != nullptr || IsDesigning() || mouseInControl_ ||
            !CanHotTrack() || GetCapture() != nullptr)
            return;
        BeginMouseTracking(this, ClientRect(), this);
        mouseInControl_ = true;
        Repaint();
        return;
    case CM_MOUSELEAVE:
        TButton::Dispatch(Message);
        if (Crack<TCMMouseEnterLeave>(Message).Control != nullptr || IsDesigning()) return;
        EndMouseTracking(this);
        if (mouseInControl_ && CanHotTrack()) {
            mouseInControl_ = false;
            Invalidate();
        }
        return;
    case WM_CAPTURECHANGED:
        TButton::Dispatch(Message);
        // Enter messages are ignored during a capture, so the hover state is recomputed once the
        // capture changes.
        if (!IsDesigning()) mouseInControl_ = CanHotTrack() && CursorOverButton();
        return;
    case CM_ENABLEDCHANGED:
        TButton::Dispatch(Message);
        if (!Enabled()) mouseInControl_ = false;
        Invalidate();
        return;
    case CM_FONTCHANGED:
        TButton::Dispatch(Message);
        Invalidate();
        return;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        // The context menu's shortcuts are tried before the base sees the key, and a match ends
        // the processing.
        if (IsPopupMenuShortCut(popupMenu_, Crack<TWMKey>(Message))) {
            Message.Result = 1;
            return;
        }
        break;
    default: break;
    }
    TButton::Dispatch(Message);
}

void TqxCustomButton::WMLButtonDblClk(TWMMouse& Message) {
    // A double click is a second press.
    TMessage press{WM_LBUTTONDOWN, Message.Keys, MAKELPARAM(Message.XPos, Message.YPos), 0};
    // Goes through Dispatch, so the second press takes the full path of the first, including
    // WMLButtonDown and MouseDown.
    Dispatch(press);
    Message.Result = press.Result;
}

void TqxCustomButton::WMLButtonDown(TWMMouse& Message) {
    // Has to come before the base call, during which Windows may select and repaint the button;
    // the lock keeps that paint from showing the face pressed.
    if (kind_ == qxbkDropDownButton && PtInRect(DropDownPartRect().AsRect(), POINT{Message.XPos, Message.YPos}))
        lockDown_ = true;
    TButton::WMLButtonDown(Message);
}

void TqxCustomButton::WMLButtonUp(TWMMouse& Message) {
    lockDown_ = false;
    TButton::WMLButtonUp(Message);
}

void TqxCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (Button == mbLeft && kind_ != qxbkStandard) {
        // A press on the button while the menu counts as open closes it: the flag is cleared, the
        // button repainted and the coming click marked for Click to swallow.
        if (menuVisible_) {
            isMouseClick_ = true;
            menuVisible_ = false;
            pressedLook_ = false;
            Repaint();
        } else if (kind_ == qxbkDropDown || PtInRect(DropDownPartRect().AsRect(), POINT{X, Y})) {
            StartDropDown();
        }
    }
    TButton::MouseDown(Button, Shift, X, Y);
}

void TqxCustomButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TButton::MouseMove(Shift, X, Y);
    if (mouseInControl_ || !CanHotTrack()) return;
    // Catches up on a hover that had no enter message, for example when the button is enabled
    // under a resting cursor. The zero parameters make it look like the button's own enter, not a
    // child's.
    if (PtInRect(ClientRect().AsRect(), POINT{X, Y}) && GetCapture() == nullptr) Perform(CM_MOUSEENTER, 0, 0);
}

void TqxCustomButton::KeyDown(Word& Key, TShiftState Shift) {
    if (kind_ == qxbkDropDownButton && (Key == VK_UP || Key == VK_DOWN) &&
        (Shift.Contains(ssAlt) || Shift.Contains(ssShift))) {
        // The key is consumed even when the menu is already open, so Alt+Down never goes on to the
        // base.
        if (!menuVisible_) StartDropDown();
        Key = 0;
        return;
    }
    TButton::KeyDown(Key, Shift);
}

void TqxCustomButton::WMContextMenu(TWMContextMenu& Message) {
    if (Message.Result != 0) return;
    if (IsDesigning()) {
        TButton::WMContextMenu(Message);
        return;
    }
    // A context menu asked for by keyboard arrives as (-1, -1). That pair is passed on
    // unconverted, because ScreenToClient would turn it into an ordinary point.
    const bool keyboard = Message.XPos == -1 && Message.YPos == -1;
    TPoint P = keyboard ? TPoint(-1, -1) : ScreenToClient(TPoint(Message.XPos, Message.YPos));
    if (!keyboard && !PtInRect(ClientRect().AsRect(), *P.AsPoint())) {
        TButton::WMContextMenu(Message);
        return;
    }
    bool handled = false;
    DoContextPopup(P, handled);
    Message.Result = handled ? 1 : 0;
}

void TqxCustomButton::DoContextPopup(TPoint MousePos, bool& Handled) {
    TButton::DoContextPopup(MousePos, Handled);
    if (Handled) return;
    // A keyboard request opens the menu at the client's top left corner. WMContextMenu forwards
    // only points inside the client, so a mouse position is never mistaken for (-1, -1).
    const TPoint P = MousePos.X == -1 && MousePos.Y == -1 ? ClientToScreen(TPoint(0, 0)) : ClientToScreen(MousePos);
    Handled = DoShowPopupMenu(popupMenu_, P.X, P.Y);
}

// Declares the properties under the names that TqxButton publishes below, so a rename has to be
// made in both places.
QV_DEFINE_CLASS(TqxCustomButton) {
    using B = TqxCustomButton;
    c.Declare(L"Kind", &B::Kind, &B::SetKind).Default(qxbkStandard);
    c.Declare(L"Colors", &B::Colors, &B::SetColors).Stored(&B::IsColorsStored);
    c.Declare(L"Glyph", &B::Glyph, &B::SetGlyph);
    c.Declare(L"NumGlyphs", &B::NumGlyphs, &B::SetNumGlyphs).Default(1);
    c.Declare(L"Layout", &B::Layout, &B::SetLayout).Default(blGlyphLeft);
    c.Declare(L"Margin", &B::Margin, &B::SetMargin).Default(-1);
    c.Declare(L"Spacing", &B::Spacing, &B::SetSpacing).Default(4);
    c.Declare(L"LookAndFeel", &B::LookAndFeel, &B::SetLookAndFeel);
    c.Declare(L"DropDownMenu", &B::DropDownMenu, &B::SetDropDownMenu);
    c.Declare(L"PopupAlignment", &B::PopupAlignment, &B::SetPopupAlignment).Default(paLeft);
    c.Declare(L"PopupMenu", &B::PopupMenu, &B::SetPopupMenu);
    c.Declare(L"UseSystemPaint", &B::UseSystemPaint, &B::SetUseSystemPaint).Default(false);
    c.Declare(L"OnDropDownMenuPopup", &B::OnDropDownMenuPopup, &B::OnDropDownMenuPopup);
    c.Declare(L"OnGetDrawParams", &B::OnGetDrawParams, &B::OnGetDrawParams);
}

// Adds only registration: the constructor and the published names. Those from Action onwards are
// not declared above and have to come from an ancestor.
QV_DEFINE_CLASS(TqxButton) {
    c.Constructor<TComponent*>();
    c.Publish({L"Kind",
               L"Colors",
               L"Glyph",
               L"NumGlyphs",
               L"Layout",
               L"Margin",
               L"Spacing",
               L"LookAndFeel",
               L"DropDownMenu",
               L"PopupAlignment",
               L"PopupMenu",
               L"UseSystemPaint",
               L"OnDropDownMenuPopup",
               L"OnGetDrawParams",
               L"Action",
               L"Anchors",
               L"BiDiMode",
               L"Cancel",
               L"Caption",
               L"Constraints",
               L"Default",
               L"Enabled",
               L"ModalResult",
               L"ParentBiDiMode",
               L"ParentShowHint",
               L"ShowHint",
               L"TabOrder",
               L"TabStop",
               L"Visible",
               L"OnEnter",
               L"OnExit"});
}
