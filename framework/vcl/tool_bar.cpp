// TToolBar and TToolButton.
#include "framework/vcl/tool_bar.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/menus.h"

namespace {

// Native command numbers are the items' positions plus one.
WPARAM CommandOf(int index) { return static_cast<WPARAM>(index + 1); }

// Given to a button when it becomes a separator or divider outside loading; without it the new
// separator would stay as wide as the button was.
constexpr Integer kSeparatorWidth = 8;

}  // namespace

// --- TToolButton -------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Equal to the bar's default ButtonWidth of 23 and ButtonHeight of 22. No parent is set yet,
    // so the overridden SetBounds finds no tool bar to tell.
    SetBounds(0, 0, 23, 22);
    controlStyle_ = TControlStyle{csCaptureMouse, csSetCaption};
}

TToolButton::~TToolButton() {
    // Out of the tool bar while this is still a button.
    SetParent(nullptr);
}

// Null for a button without a parent or on another kind of container, so each caller tests the
// result before using it.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

// Counts tool buttons only, while NativeIndex counts every control on the bar. With a button, an
// edit box and a second button, the second button has Index 1 but native position 2 and command
// number 3.
int TToolButton::Index() const {
    TToolBar* bar = ToolBar();
    if (!bar) return -1;
    auto it = std::find(bar->buttons_.begin(), bar->buttons_.end(), this);
    return it == bar->buttons_.end() ? -1 : static_cast<int>(it - bar->buttons_.begin());
}

// Asks for a full rebuild, because style, image, grouping and wrapping are handed to the native
// bar when a button is added.
void TToolButton::Changed() {
    if (TToolBar* bar = ToolBar()) bar->ButtonChanged(this, true);
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    // While loading, the width is left alone so that one read from the form file is not
    // overwritten by the standard width.
    if ((Value == tbsSeparator || Value == tbsDivider) && !ComponentState().Contains(csLoading))
        SetWidth(kSeparatorWidth);
    Changed();
}

void TToolButton::SetImageIndex(Integer Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    Changed();
}

void TToolButton::SetDown(bool Value) {
    if (down_ == Value) return;
    // Stored before any update, since UpdateButtonState reads down_ back from the button.
    down_ = Value;
    TToolBar* bar = ToolBar();
    // A grouped check button going down takes the others of its run up.
    if (Value && grouped_ && style_ == tbsCheck && bar) {
        const int index = Index();
        // The run ends at the first neighbour that is not a grouped check button. With checks A
        // and B, a separator, then checks C and D, pressing B releases A and leaves C and D as
        // they are. The second loop does the same to the right.
        for (int i = index - 1; i >= 0 && bar->buttons_[i]->grouped_ && bar->buttons_[i]->style_ == tbsCheck; --i)
            if (bar->buttons_[i]->down_) {
                bar->buttons_[i]->down_ = false;
                bar->UpdateButtonState(bar->buttons_[i]);
            }
        for (int i = index + 1;
             i < bar->ButtonCount() && bar->buttons_[i]->grouped_ && bar->buttons_[i]->style_ == tbsCheck; ++i)
            if (bar->buttons_[i]->down_) {
                bar->buttons_[i]->down_ = false;
                bar->UpdateButtonState(bar->buttons_[i]);
            }
    }
    if (bar) bar->UpdateButtonState(this);
}

void TToolButton::SetGrouped(bool Value) {
    if (grouped_ == Value) return;
    grouped_ = Value;
    Changed();
}

// Nothing native depends on this flag. ClickButton reads it at the next click, so no update is
// needed.
void TToolButton::SetAllowAllUp(bool Value) { allowAllUp_ = Value; }

void TToolButton::SetWrap(bool Value) {
    if (wrap_ == Value) return;
    wrap_ = Value;
    Changed();
}

void TToolButton::SetMenuItem(TMenuItem* Value) {
    if (menuItem_ == Value) return;
    // The old item must stop reporting to this button before the pointer is replaced, as the
    // button no longer has a use for its removal.
    if (menuItem_) menuItem_->RemoveFreeNotification(this);
    menuItem_ = Value;
    if (Value) {
        // Makes the item announce its destruction here, so Notification can clear the pointer
        // before it dangles.
        Value->FreeNotification(this);
        // The item's caption, image and enabled state are copied at assignment, but not during
        // loading, where the button's own stored values stand. Setting the item to null leaves the
        // copied values in place.
        if (!ComponentState().Contains(csLoading)) {
            SetCaption(Value->Caption());
            SetImageIndex(Value->ImageIndex());
            SetEnabled(Value->Enabled());
        }
    }
}

void TToolButton::SetDropdownMenu(TPopupMenu* Value) {
    if (dropdownMenu_ == Value) return;
    if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(this);
    dropdownMenu_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TToolButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Both fields are tested on their own. No native update follows, since neither the item nor
    // the menu is part of the native button; they are looked up at the click.
    if (AComponent == menuItem_) menuItem_ = nullptr;
    if (AComponent == dropdownMenu_) dropdownMenu_ = nullptr;
}

// The button's own handler takes precedence: the menu item is clicked only when OnClick is
// unassigned.
void TToolButton::Click() {
    if (OnClick.Assigned())
        OnClick(this);
    else if (menuItem_)
        menuItem_->Click();
}

void TToolButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TToolBar* bar = ToolBar();
    // Has to be worked out before the inherited call, which changes Width(). The updatingBounds_
    // test below keeps the bar's own placing of a separator from starting another rebuild.
    const bool widthChanged = AWidth != Width();
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The tool bar places its buttons; only a separator's width is the button's own.
    if (bar && !bar->updatingBounds_ && widthChanged && (style_ == tbsSeparator || style_ == tbsDivider))
        bar->ButtonChanged(this, true);
}

void TToolButton::Dispatch(TMessage& Message) {
    // The inherited handling runs first, so the button has dealt with the change before the bar
    // reads its properties.
    TGraphicControl::Dispatch(Message);
    switch (Message.Msg) {
    case CM_VISIBLECHANGED:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
        // A new caption needs a rebuild, because the native button received its text when it was
        // added. Visibility and enabling are plain state bits, which UpdateButtonState can set on
        // the existing button.
        if (TToolBar* bar = ToolBar()) bar->ButtonChanged(this, Message.Msg == CM_TEXTCHANGED);
        break;
    default: break;
    }
}

// --- TToolBar ----------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>()) {
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
    canvas_->SetControl(this);
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
    // Registers the common control bar classes, among them the one CreateParams builds on, so this
    // must come before the window is created.
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_BAR_CLASSES};
    InitCommonControlsEx(&init);
}

// The loop over buttons_ ends only because ~TToolButton clears its parent, which brings a
// CMControlListChange that takes the button off the lists. A button that stayed listed would be
// deleted twice.
TToolBar::~TToolBar() {
    canvas_->FreeHandle();
    // The buttons go first, while they can still leave a tool bar.
    while (!buttons_.empty()) delete buttons_.back();
}

// Index is a position among the buttons, as TToolButton::Index gives it; ItemRect translates it to
// the native position. An index out of range gives an empty rectangle.
TRect TToolBar::ButtonRect(int Index) {
    if (Index < 0 || Index >= ButtonCount()) return TRect();
    return ItemRect(buttons_[static_cast<size_t>(Index)]);
}

// Gives an empty rectangle when the control is not on the bar, the window does not exist or the
// native bar has no rectangle to report, as for a hidden button. Callers take an empty result to
// mean there is no place.
TRect TToolBar::ItemRect(const TControl* Control) {
    const int index = NativeIndex(Control);
    if (!HandleAllocated() || index < 0) return TRect();
    RECT r{};
    if (!SendMessageW(WindowHandle(), TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
        return TRect();
    return TRect(r.left, r.top, r.right, r.bottom);
}

// buttons_ is a filtered copy of items_ in the same order, so it has to be made again after each
// insertion, removal or sorting of items_.
void TToolBar::ListButtons() {
    buttons_.clear();
    for (TControl* item : items_)
        if (auto* button = dynamic_cast<TToolButton*>(item)) buttons_.push_back(button);
}

// The position in items_ is also the native position, because RebuildButtons adds exactly one
// native button for each item, separators standing in for other controls.
int TToolBar::NativeIndex(const TControl* Control) const {
    auto it = std::find(items_.begin(), items_.end(), Control);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TToolBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, TOOLBARCLASSNAMEW);
    Params.Style |= NativeStyle();
}

DWORD TToolBar::NativeStyle() const {
    // The CCS flags stop the native bar from docking and sizing itself and from drawing a top
    // line, so its place and size stay with the control's own alignment.
    DWORD style = TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    if (flat_) style |= TBSTYLE_FLAT;
    if (list_) style |= TBSTYLE_LIST;
    if (wrapable_) style |= TBSTYLE_WRAPABLE;
    if (transparent_) style |= TBSTYLE_TRANSPARENT;
    return style;
}

void TToolBar::CreateWnd() {
    TWinControl::CreateWnd();
    // The native bar must know the size of TBBUTTON before any button is added, so this precedes
    // RebuildButtons. A window created anew starts empty, and both images and buttons are given to
    // it again here.
    SendMessageW(WindowHandle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    UpdateImages();
    RebuildButtons();
}

void TToolBar::UpdateStyle() {
    if (!HandleAllocated()) return;
    // Only the four bits that follow properties are replaced; the rest of the window's current
    // style is kept. With Flat on and List off, the flat bit is set and the list bit cleared,
    // while the tooltip bit stays as it was.
    constexpr DWORD mask = TBSTYLE_FLAT | TBSTYLE_LIST | TBSTYLE_WRAPABLE | TBSTYLE_TRANSPARENT;
    const DWORD style =
        (static_cast<DWORD>(SendMessageW(WindowHandle(), TB_GETSTYLE, 0, 0)) & ~mask) | (NativeStyle() & mask);
    SendMessageW(WindowHandle(), TB_SETSTYLE, 0, style);
    // The list and wrap styles change how buttons are laid out, so they are added again under the
    // new style.
    RebuildButtons();
    Invalidate();
}

void TToolBar::SetFlat(bool Value) {
    if (flat_ == Value) return;
    flat_ = Value;
    UpdateStyle();
}

void TToolBar::SetList(bool Value) {
    if (list_ == Value) return;
    list_ = Value;
    UpdateStyle();
}

void TToolBar::SetTransparent(bool Value) {
    if (transparent_ == Value) return;
    transparent_ = Value;
    UpdateStyle();
}

void TToolBar::SetWrapable(bool Value) {
    if (wrapable_ == Value) return;
    wrapable_ = Value;
    UpdateStyle();
}

void TToolBar::SetShowCaptions(bool Value) {
    if (showCaptions_ == Value) return;
    showCaptions_ = Value;
    // Captions have no style bit: RebuildButtons decides for each button whether its text is
    // passed on.
    RebuildButtons();
}

void TToolBar::SetButtonWidth(Integer Value) {
    if (buttonWidth_ == Value) return;
    buttonWidth_ = Value;
    RebuildButtons();
}

void TToolBar::SetButtonHeight(Integer Value) {
    if (buttonHeight_ == Value) return;
    buttonHeight_ = Value;
    RebuildButtons();
}

void TToolBar::SetImageList(TImageList*& Field, TImageList* Value) {
    if (Field == Value) return;
    TImageList* old = Field;
    Field = Value;
    // One list may serve several fields, so its notification is dropped only when none of the
    // three still holds it. Field already has its new value here, which makes the test right. If
    // Images and HotImages share a list and Images is cleared, the bar must still hear of that
    // list's removal.
    if (old && old != images_ && old != hotImages_ && old != disabledImages_) old->RemoveFreeNotification(this);
    if (Value) Value->FreeNotification(this);
    UpdateImages();
    RebuildButtons();
}

void TToolBar::SetImages(TImageList* Value) { SetImageList(images_, Value); }
void TToolBar::SetHotImages(TImageList* Value) { SetImageList(hotImages_, Value); }
void TToolBar::SetDisabledImages(TImageList* Value) { SetImageList(disabledImages_, Value); }

void TToolBar::UpdateImages() {
    if (!HandleAllocated()) return;
    const HWND wnd = WindowHandle();
    // A field without a list sends a null handle, which takes the earlier list away from the
    // native bar.
    auto handle = [](TImageList* list) { return reinterpret_cast<LPARAM>(list ? list->Handle() : nullptr); };
    SendMessageW(wnd, TB_SETIMAGELIST, 0, handle(images_));
    SendMessageW(wnd, TB_SETHOTIMAGELIST, 0, handle(hotImages_));
    SendMessageW(wnd, TB_SETDISABLEDIMAGELIST, 0, handle(disabledImages_));
}

void TToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    bool changed = false;
    // All three fields are checked without stopping at a match, since the same list may be in more
    // than one of them.
    for (TImageList** field : {&images_, &hotImages_, &disabledImages_})
        if (AComponent == *field) {
            *field = nullptr;
            changed = true;
        }
    if (changed) {
        // The native bar still has the handle of the list being removed, so it is told at once.
        UpdateImages();
        RebuildButtons();
    }
}

void TToolBar::Loaded() {
    // Goes first because RebuildButtons does nothing while csLoading is set.
    TWinControl::Loaded();
    // Controls keep the order of their places in the form file.
    auto before = [](const TControl* a, const TControl* b) {
        // Rows come first, then places within a row. Controls at (Left 46, Top 0), (Left 0, Top
        // 22) and (Left 23, Top 0) end up in the order 23, 46, then the one at Top 22. Tops are
        // compared exactly, and controls at the same place keep the order they had.
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    };
    std::stable_sort(items_.begin(), items_.end(), before);
    ListButtons();
    RebuildButtons();
}

void TToolBar::CMControlListChange(TCMControlListChange& Message) {
    TWinControl::CMControlListChange(Message);
    TControl* control = Message.Control;
    if (Message.Inserting) {
        // The message also comes up from the controls' own children.
        if (control->Parent() != this || NativeIndex(control) >= 0) return;
        // A new control goes to the end whatever its Left is; places decide the order only in
        // Loaded.
        items_.push_back(control);
        ListButtons();
        // During loading the order is not final yet, so the native buttons are left to Loaded,
        // which makes them once.
        if (!ComponentState().Contains(csLoading)) RebuildButtons();
    } else {
        auto it = std::find(items_.begin(), items_.end(), control);
        // A control that is not a direct item of the bar, such as a child of one of its controls,
        // is ignored.
        if (it == items_.end()) return;
        items_.erase(it);
        ListButtons();
        if (!ComponentState().Contains(csDestroying)) RebuildButtons();
    }
}

// Rebuild is true for changes that state bits cannot express, such as caption, image or width.
// Nothing is done while loading, as Loaded rebuilds everything.
void TToolBar::ButtonChanged(TToolButton* Button, bool Rebuild) {
    if (ComponentState().Contains(csLoading)) return;
    if (Rebuild)
        RebuildButtons();
    else
        UpdateButtonState(Button);
}

// The native buttons again from the buttons' properties.
void TToolBar::RebuildButtons() {
    if (!HandleAllocated() || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
    const HWND wnd = WindowHandle();
    // Painting stays off while the buttons are removed and added, so the half-filled bar is not
    // shown. Each path from here must reach the matching call with TRUE, and the whole bar is then
    // invalidated because nothing was drawn meanwhile.
    SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
    while (SendMessageW(wnd, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageW(wnd, TB_DELETEBUTTON, 0, 0);
    // Done while the bar is empty, so the buttons added below are laid out with these sizes.
    ApplySizes();
    captions_.clear();
    // The native records point into these strings until they are added. Growing the vector could
    // move the strings and leave earlier pointers dangling, so room for one caption per item is
    // taken beforehand.
    captions_.reserve(items_.size());
    placeholders_.clear();
    std::vector<TBBUTTON> native(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) {
        TControl* item = items_[i];
        TBBUTTON& n = native[i];
        // The number encodes the position in items_: the first item gets 1, the third gets 3.
        // ButtonOfCommand reverses this, so both must change together.
        n.idCommand = static_cast<int>(CommandOf(static_cast<int>(i)));
        // Recorded for every item, buttons included, to keep the indexes equal to those of items_.
        // PlaceholdersChanged later compares against this.
        placeholders_.emplace_back(item->Visible(), item->Width());
        auto* b = dynamic_cast<TToolButton*>(item);
        if (!b) {
            // A separator keeps the control's place.
            n.fsStyle = BTNS_SEP;
            // For a separator, iBitmap is its width in pixels and not an image, which is how the
            // gap gets as wide as the control.
            n.iBitmap = item->Width();
            n.iString = -1;
            if (!item->Visible()) n.fsState |= TBSTATE_HIDDEN;
            captions_.emplace_back();
            continue;
        }
        n.dwData = reinterpret_cast<DWORD_PTR>(b);
        captions_.push_back(b->Caption());
        // The pointer refers to the copy in captions_ and not to the value Caption() returned,
        // which may be gone before the buttons are added. A value of -1 stands for no text.
        n.iString =
            showCaptions_ && !captions_.back().empty() ? reinterpret_cast<INT_PTR>(captions_.back().c_str()) : -1;
        switch (b->style_) {
        case tbsSeparator:
        case tbsDivider:
            n.fsStyle = BTNS_SEP;
            n.iBitmap = b->Width();
            n.iString = -1;
            break;
        // The group style gives a native button the same exclusive behaviour that SetDown applies
        // to the grouped_ run.
        case tbsCheck: n.fsStyle = BTNS_CHECK | (b->grouped_ ? BTNS_GROUP : 0); break;
        case tbsDropDown: n.fsStyle = BTNS_DROPDOWN; break;
        default: n.fsStyle = BTNS_BUTTON; break;
        }
        if (b->style_ != tbsSeparator && b->style_ != tbsDivider)
            n.iBitmap = (images_ && b->imageIndex_ >= 0) ? b->imageIndex_ : I_IMAGENONE;
        if (b->Enabled()) n.fsState |= TBSTATE_ENABLED;
        if (!b->Visible()) n.fsState |= TBSTATE_HIDDEN;
        if (b->wrap_) n.fsState |= TBSTATE_WRAP;
        // Down shows as checked on a check button and as pressed on any other. UpdateButtonState
        // uses the same rule, and the two must agree.
        if (b->down_) n.fsState |= b->style_ == tbsCheck ? TBSTATE_CHECKED : TBSTATE_PRESSED;
    }
    if (!native.empty())
        SendMessageW(wnd, TB_ADDBUTTONSW, static_cast<WPARAM>(native.size()), reinterpret_cast<LPARAM>(native.data()));
    SendMessageW(wnd, TB_AUTOSIZE, 0, 0);
    SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(wnd, nullptr, TRUE);
    // Only now are the native places known, so the controls are moved last.
    UpdateButtonBounds();
}

// Glyphs of the images' size (without images, what fills the button size).
void TToolBar::ApplySizes() {
    const HWND wnd = WindowHandle();
    // Without images the glyph is the button size less 7: the default 23 by 22 gives 16 by 15.
    // Sizes under 7 give 0 and not a negative value.
    const Integer glyphWidth = images_ ? images_->Width() : std::max<Integer>(buttonWidth_ - 7, 0);
    const Integer glyphHeight = images_ ? images_->Height() : std::max<Integer>(buttonHeight_ - 7, 0);
    SendMessageW(wnd, TB_SETBITMAPSIZE, 0, MAKELPARAM(glyphWidth, glyphHeight));
    SendMessageW(wnd, TB_SETBUTTONSIZE, 0, MAKELPARAM(buttonWidth_, buttonHeight_));
}

// Changes state bits of an existing native button, without the cost of a rebuild. Whatever is not
// a state bit, such as image or text, is left untouched.
void TToolBar::UpdateButtonState(TToolButton* Button) {
    if (!HandleAllocated() || ComponentState().Contains(csLoading)) return;
    const int index = NativeIndex(Button);
    // The native bar can hold fewer buttons than items_ while a rebuild is still to come; such a
    // button gets its state when it is added.
    if (index < 0 || index >= static_cast<int>(SendMessageW(WindowHandle(), TB_BUTTONCOUNT, 0, 0))) return;
    BYTE state = 0;
    if (Button->Enabled()) state |= TBSTATE_ENABLED;
    if (!Button->Visible()) state |= TBSTATE_HIDDEN;
    if (Button->wrap_) state |= TBSTATE_WRAP;
    if (Button->down_) state |= Button->style_ == tbsCheck ? TBSTATE_CHECKED : TBSTATE_PRESSED;
    SendMessageW(WindowHandle(), TB_SETSTATE, CommandOf(index), MAKELPARAM(state, 0));
    // Hiding a button or wrapping after it moves the ones that follow, so all places are read
    // again.
    UpdateButtonBounds();
}

// The buttons' bounds follow the native buttons; other controls keep their
// size at the left of their places.
void TToolBar::UpdateButtonBounds() {
    if (!HandleAllocated() || updatingBounds_) return;
    // Moving the controls can lead back here through AlignControls or a button's SetBounds. The
    // flag stops that recursion, and the scope object clears it even when a SetBounds throws.
    updatingBounds_ = true;
    TScopeExit restore([&] { updatingBounds_ = false; });
    for (TControl* item : items_) {
        const TRect r = ItemRect(item);
        // An item without a native place, such as a hidden one, keeps its last bounds.
        if (r.Width() <= 0) continue;
        if (dynamic_cast<TToolButton*>(item))
            item->SetBounds(r.Left, r.Top, r.Width(), r.Height());
        else
            item->SetBounds(r.Left, r.Top, item->Width(), item->Height());
    }
}

// Tells whether the native separators no longer fit the controls they stand for. If an edit box
// recorded as 100 wide is now 120, its separator must be made anew. Buttons are skipped because
// they report their own changes through ButtonChanged.
bool TToolBar::PlaceholdersChanged() const {
    if (placeholders_.size() != items_.size()) return true;
    for (size_t i = 0; i < items_.size(); ++i)
        if (!dynamic_cast<TToolButton*>(items_[i]) &&
            placeholders_[i] != std::make_pair(items_[i]->Visible(), items_[i]->Width()))
            return true;
    return false;
}

// The native bar decides where things go, so the usual alignment and its arguments are ignored. A
// rebuild is needed only when a hosted control changed its width or visibility; otherwise the
// places are just read again.
void TToolBar::AlignControls(TControl*, TRect&) {
    if (updatingBounds_) return;
    if (PlaceholdersChanged())
        RebuildButtons();
    else
        UpdateButtonBounds();
}

void TToolBar::WMSize(TWMSize& Message) {
    TWinControl::WMSize(Message);
    // A new width can move buttons to another row only when the bar may wrap, so other bars need
    // no new layout.
    if (HandleAllocated() && wrapable_) {
        SendMessageW(WindowHandle(), TB_AUTOSIZE, 0, 0);
        UpdateButtonBounds();
    }
}

// The reverse of CommandOf: command 3 is items_[2], while command 0 becomes index -1 and gives
// null. The result is also null for a control that is not a tool button, so callers must test it.
TToolButton* TToolBar::ButtonOfCommand(WPARAM Command) const {
    const int index = static_cast<int>(Command) - 1;
    return index >= 0 && index < static_cast<int>(items_.size())
               ? dynamic_cast<TToolButton*>(items_[static_cast<size_t>(index)])
               : nullptr;
}

// --- Messages ----------------------------------------------------------------

void TToolBar::WndProc(TMessage& Message) {
    // The native bar presses, hot-tracks and clicks its buttons itself: the
    // mouse is not handed to the windowless buttons. Other windowless controls
    // placed on the bar (a speed button) take it as on any window.
    if (Message.Msg >= WM_MOUSEFIRST && Message.Msg <= WM_MOUSELAST && Message.Msg != WM_MOUSEWHEEL &&
        Message.Msg != WM_MOUSEHWHEEL && HandleAllocated()) {
        // A windowless control of this bar that holds the capture gets the mouse wherever it is,
        // so a press begun on it can end outside its rectangle. Otherwise the control under the
        // mouse decides.
        TControl* capture = Application ? Application->CaptureControl() : nullptr;
        const auto& mouse = Crack<TWMMouse>(Message);
        TControl* over =
            capture && capture->Parent() == this ? capture : ControlAtPos(TPoint(mouse.XPos, mouse.YPos), false);
        if (over && over != this && !dynamic_cast<TWinControl*>(over) && !dynamic_cast<TToolButton*>(over)) {
            TWinControl::WndProc(Message);
            return;
        }
        // This path goes around TWinControl::WndProc, so the application is told here which
        // control the mouse is over.
        if (Message.Msg == WM_MOUSEMOVE && Application) Application->NoteMouseControl(this);
        DefaultHandler(Message);
        return;
    }
    // Wheel messages take this path too, as do mouse messages that come while no window handle
    // exists.
    TWinControl::WndProc(Message);
}

void TToolBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_SETFONT:
        // The native bar sizes its buttons anew for a font.
        TWinControl::Dispatch(Message);
        if (HandleAllocated()) {
            // The sizes from the properties are put back, then the layout is redone and the
            // controls follow it; each step depends on the one before.
            ApplySizes();
            SendMessageW(WindowHandle(), TB_AUTOSIZE, 0, 0);
            UpdateButtonBounds();
        }
        return;
    case CN_COMMAND: CNCommand(Crack<TWMCommand>(Message)); return;
    case CN_NOTIFY: CNNotify(Crack<TWMNotify>(Message)); return;
    default: break;
    }
    TWinControl::Dispatch(Message);
}

void TToolBar::CNCommand(TWMCommand& Message) {
    Message.Result = 0;
    // Numbers that belong to no tool button are ignored.
    if (TToolButton* button = ButtonOfCommand(Message.ItemID)) ClickButton(button);
}

// A check button that is up goes down, which also releases the rest of its run. One that is down
// goes up only if it is ungrouped or has AllowAllUp. Otherwise Down does not change, and
// UpdateButtonState puts the native button back in step with it.
void TToolBar::ClickButton(TToolButton* Button) {
    if (Button->style_ == tbsCheck) {
        // The native bar toggled its button; the button's Down decides.
        if (!Button->down_)
            Button->SetDown(true);
        else if (!Button->grouped_ || Button->allowAllUp_)
            Button->SetDown(false);
        else
            UpdateButtonState(Button);
    }
    // Comes after the change of Down, so an OnClick handler reads the new state.
    Button->Click();
}

void TToolBar::DropDown(TToolButton* Button) {
    const TRect r = ButtonRect(Button->Index());
    // Menus are placed in screen coordinates, so the button's lower left corner is converted from
    // the bar's client area.
    const TPoint below = ClientToScreen(TPoint(r.Left, r.Bottom));
    // The button's own menu goes first; the submenu of its menu item serves only when there is
    // none. With neither, nothing opens.
    if (Button->dropdownMenu_) {
        // Set before the menu opens, so code run by the popup can tell which button it belongs to.
        Button->dropdownMenu_->SetPopupComponent(Button);
        Button->dropdownMenu_->Popup(below.X, below.Y);
    } else if (Button->menuItem_ && Button->menuItem_->Count() > 0) {
        // The popup list window is the owner here, so the chosen command goes to it and not to the
        // bar's own command handling.
        TrackPopupMenu(Button->menuItem_->Handle(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, below.X, below.Y, 0,
                       PopupListWindow(), nullptr);
    }
}

void TToolBar::CNNotify(TWMNotify& Message) {
    Message.Result = 0;
    NMHDR* header = Message.NMHdr;
    switch (header->code) {
    case NM_CUSTOMDRAW: Message.Result = DoCustomDraw(*reinterpret_cast<NMTBCUSTOMDRAW*>(header)); break;
    case TBN_DROPDOWN: {
        auto* info = reinterpret_cast<NMTOOLBARW*>(header);
        if (TToolButton* button = ButtonOfCommand(static_cast<WPARAM>(info->iItem))) DropDown(button);
        Message.Result = TBDDRET_DEFAULT;
        break;
    }
    case TBN_GETINFOTIPW: {
        auto* tip = reinterpret_cast<NMTBGETINFOTIPW*>(header);
        TToolButton* button = ButtonOfCommand(static_cast<WPARAM>(tip->iItem));
        if (button && tip->pszText && tip->cchTextMax > 0) {
            const String& hint = button->Hint();
            // cchTextMax includes the closing zero, so one place is kept for it: with 80, at most
            // 79 characters are copied and a longer hint is cut. The test for a size above 0 keeps
            // the subtraction from going negative.
            const size_t n = std::min<size_t>(hint.size(), static_cast<size_t>(tip->cchTextMax - 1));
            std::copy_n(hint.data(), n, tip->pszText);
            tip->pszText[n] = 0;
        }
        break;
    }
    default: break;
    }
}

// --- Custom drawing ----------------------------------------------------------

bool TToolBar::CustomDraw(const TRect& ARect, TCustomDrawStage Stage) {
    bool defaultDraw = true;
    // The simple event is raised only before painting, the advanced one at every stage. The
    // advanced one runs second and receives the same defaultDraw, so it has the last word.
    if (Stage == cdPrePaint && OnCustomDraw.Assigned()) OnCustomDraw(this, ARect, defaultDraw);
    if (OnAdvancedCustomDraw.Assigned()) OnAdvancedCustomDraw(this, ARect, Stage, defaultDraw);
    return defaultDraw;
}

bool TToolBar::CustomDrawButton(TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                                TTBCustomDrawFlags& Flags) {
    // Starts true, so native drawing goes on unless a handler clears it. Flags reach only the
    // advanced event; with the simple one alone they stay as the caller passed them.
    bool defaultDraw = true;
    if (Stage == cdPrePaint && OnCustomDrawButton.Assigned()) OnCustomDrawButton(this, Button, State, defaultDraw);
    if (OnAdvancedCustomDrawButton.Assigned())
        OnAdvancedCustomDrawButton(this, Button, State, Stage, Flags, defaultDraw);
    return defaultDraw;
}

LRESULT TToolBar::DoCustomDraw(NMTBCUSTOMDRAW& Draw) {
    NMCUSTOMDRAW& cd = Draw.nmcd;
    const bool barEvents = OnCustomDraw.Assigned() || OnAdvancedCustomDraw.Assigned();
    const bool buttonEvents = OnCustomDrawButton.Assigned() || OnAdvancedCustomDrawButton.Assigned();
    // With no handler assigned the bar asks for no further notifications, and painting is wholly
    // native.
    if (!barEvents && !buttonEvents) return CDRF_DODEFAULT;
    const TRect rect(cd.rc.left, cd.rc.top, cd.rc.right, cd.rc.bottom);
    switch (cd.dwDrawStage) {
    case CDDS_PREPAINT: {
        // The result decides which notifications follow in this paint: item stages come only if a
        // button event is assigned, the closing stage only if the advanced bar event is.
        LRESULT result = buttonEvents ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
        if (OnAdvancedCustomDraw.Assigned()) result |= CDRF_NOTIFYPOSTPAINT;
        if (barEvents) {
            // Ties the shared canvas to the device context of this notification for the length of
            // the block; handlers draw through canvas_ and must not count on it afterwards.
            TCanvasContextScope scope(*canvas_, cd.hdc);
            canvas_->SetFont(Font());
            // Returning here also drops the request for item stages, so a handler that refuses
            // default drawing gets no button events in this paint.
            if (!CustomDraw(rect, cdPrePaint)) return CDRF_SKIPDEFAULT;
        }
        return result;
    }
    case CDDS_POSTPAINT: {
        if (OnAdvancedCustomDraw.Assigned()) {
            TCanvasContextScope scope(*canvas_, cd.hdc);
            CustomDraw(rect, cdPostPaint);
        }
        return CDRF_DODEFAULT;
    }
    case CDDS_ITEMPREPAINT:
    case CDDS_ITEMPOSTPAINT: {
        TToolButton* button = ButtonOfCommand(cd.dwItemSpec);
        // Separators standing for other controls have no tool button, so they are drawn natively.
        if (!button || !buttonEvents) return CDRF_DODEFAULT;
        const TCustomDrawStage stage = cd.dwDrawStage == CDDS_ITEMPREPAINT ? cdPrePaint : cdPostPaint;
        TTBCustomDrawFlags flags;
        bool defaultDraw;
        {
            TCanvasContextScope scope(*canvas_, cd.hdc);
            canvas_->SetFont(Font());
            // Only the low 13 bits of the native state are passed on to the handlers.
            defaultDraw = CustomDrawButton(button, TCustomDrawState::FromBits(cd.uItemState & 0x1FFF), stage, flags);
        }
        // After painting there is nothing left to skip, so defaultDraw and the flags are ignored
        // at this stage.
        if (stage == cdPostPaint) return CDRF_DODEFAULT;
        if (!defaultDraw) return CDRF_SKIPDEFAULT;
        LRESULT result = CDRF_DODEFAULT;
        // The simple button event is not raised after painting, so the closing stage is requested
        // only for the advanced one.
        if (OnAdvancedCustomDrawButton.Assigned()) result |= CDRF_NOTIFYPOSTPAINT;
        // Each flag a handler set is turned into its native counterpart. They combine freely and
        // apply to this button only.
        if (flags.Contains(tbNoEdges)) result |= TBCDRF_NOEDGES;
        if (flags.Contains(tbHiliteHotTrack)) result |= TBCDRF_HILITEHOTTRACK;
        if (flags.Contains(tbNoOffset)) result |= TBCDRF_NOOFFSET;
        if (flags.Contains(tbNoMark)) result |= TBCDRF_NOMARK;
        if (flags.Contains(tbNoEtchedEffect)) result |= TBCDRF_NOETCHEDEFFECT;
        return result;
    }
    default: return CDRF_DODEFAULT;
    }
}

QV_DEFINE_CLASS(TToolButton) {
    c.Publish(L"Action");
    c.Property(L"AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
    c.Property(L"Caption", &TToolButton::Caption, &TToolButton::SetCaption);
    c.Property(L"Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
    c.Publish({L"DragCursor", L"DragKind", L"DragMode"});
    c.Property(L"DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
    c.Publish(L"Enabled");
    c.Property(L"Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
    // The default of -1 means no image: RebuildButtons uses an index only from 0 up.
    c.Property(L"ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
    c.Property(L"MenuItem", &TToolButton::MenuItem, &TToolButton::SetMenuItem);
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Wrap", &TToolButton::Wrap, &TToolButton::SetWrap).Default(false);
    c.Publish(L"ShowHint");
    c.Property(L"Style", &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
    c.Publish(L"Visible");
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TToolBar) {
    c.Publish(L"Align").Default(alTop);
    c.Publish(L"Anchors").Default(TAnchors{akLeft, akTop, akRight});
    // Default states the value a new bar has and does not set it, so it has to be kept equal to
    // the initial value of the field.
    c.Property(L"ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
    c.Property(L"ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
    c.Property(L"Caption", &TToolBar::Caption, &TToolBar::SetCaption);
    c.Publish({L"Color", L"Constraints", L"Ctl3D"});
    c.Property(L"DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages);
    c.Publish({L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(false);
    c.Publish(L"Font");
    c.Property(L"HotImages", &TToolBar::HotImages, &TToolBar::SetHotImages);
    c.Property(L"Images", &TToolBar::Images, &TToolBar::SetImages);
    c.Property(L"List", &TToolBar::List, &TToolBar::SetList).Default(false);
    c.Publish({L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop"});
    c.Property(L"Transparent", &TToolBar::Transparent, &TToolBar::SetTransparent).Default(false);
    c.Publish(L"Visible");
    c.Property(L"Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable).Default(true);
    // The events are registered as plain fields without setters. Assigning one needs no rebuild,
    // because DoCustomDraw looks at the handlers anew at each paint.
    c.Property(L"OnAdvancedCustomDraw", &TToolBar::OnAdvancedCustomDraw, &TToolBar::OnAdvancedCustomDraw);
    c.Property(L"OnAdvancedCustomDrawButton", &TToolBar::OnAdvancedCustomDrawButton,
               &TToolBar::OnAdvancedCustomDrawButton);
    c.Publish({L"OnClick", L"OnContextPopup"});
    c.Property(L"OnCustomDraw", &TToolBar::OnCustomDraw, &TToolBar::OnCustomDraw);
    c.Property(L"OnCustomDrawButton", &TToolBar::OnCustomDrawButton, &TToolBar::OnCustomDrawButton);
    c.Publish({L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnResize", L"OnStartDrag"});
}
