// Tab sheets and the page control.
#include "framework/vcl/page_control.h"

#include <algorithm>

#include <commctrl.h>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/native_control.h"

QV_DEFINE_CLASS(TTabSheet) {
    c.Property(L"Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
    c.Publish({L"DragMode", L"Enabled", L"Font"});
    // The default matches the field's initial value, so a value left out of a form file comes back
    // as -1 from construction alone.
    c.Property(L"ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
    c.Publish(L"Constraints");
    // Not stored, because the order of the pages carries it: GetChildren hands the sheets over in
    // page order and InsertPage appends them in the order they arrive.
    c.Property(L"PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
    // The page control shows and hides its pages.
    c.Property(L"Visible", &TTabSheet::Visible, &TTabSheet::SetVisible).Stored(false);
    c.Publish({L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Property(L"OnHide", &TTabSheet::OnHide, &TTabSheet::OnHide);
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnResize"});
    c.Property(L"OnShow", &TTabSheet::OnShow, &TTabSheet::OnShow);
    c.Publish(L"OnStartDrag");
}

QV_DEFINE_CLASS(TPageControl) {
    c.Property(L"ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    c.Publish({L"Align", L"Anchors", L"BiDiMode", L"Constraints", L"DragCursor", L"DragKind", L"DragMode"});
    c.Publish({L"Enabled", L"Font"});
    c.Property(L"HotTrack", &TPageControl::HotTrack, &TPageControl::SetHotTrack).Default(false);
    c.Property(L"Images", &TPageControl::Images, &TPageControl::SetImages);
    c.Property(L"MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine).Default(false);
    c.Publish({L"ParentBiDiMode", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"Style", &TPageControl::Style, &TPageControl::SetStyle).Default(tsTabs);
    c.Publish(L"TabOrder");
    c.Property(L"TabPosition", &TPageControl::TabPosition, &TPageControl::SetTabPosition).Default(tpTop);
    // The declared default has to agree with SetTabStop(true) in the constructor.
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TPageControl::OnChange, &TPageControl::OnChange);
    c.Property(L"OnChanging", &TPageControl::OnChanging, &TPageControl::OnChanging);
    c.Publish({L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnResize", L"OnStartDrag"});
}

// --- TTabSheet ---------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetAlign(alClient);
    // A sheet starts hidden. ShowActivePage makes it visible once it is the active page.
    SetVisible(false);
}

// When the page control is destroyed first it has already cleared pageControl_, so no sheet calls
// back into a control that is going away.
TTabSheet::~TTabSheet() {
    if (pageControl_) pageControl_->RemovePage(this);
}

// The sheet leaves its old page list before the parent changes and joins the new one afterwards,
// so InsertPage works on a sheet that already has its parent. A parent that is not a page control,
// or a null one, only takes the sheet out of the old list. Setting the same page control again
// leaves the page order alone.
void TTabSheet::SetParent(TWinControl* AParent) {
    TPageControl* old = pageControl_;
    auto* control = dynamic_cast<TPageControl*>(AParent);
    if (old && old != control) old->RemovePage(this);
    TWinControl::SetParent(AParent);
    if (control && control != old) control->InsertPage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) { SetParent(Value); }

Integer TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    const auto& pages = pageControl_->pages_;
    return static_cast<Integer>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(Integer Value) {
    if (pageControl_) pageControl_->MovePage(this, Value);
}

// Counts the visible tabs in front of this sheet. With pages A, B (tab hidden) and C, C has page
// index 2 but tab index 1. Tab numbers sent to or received from the tab window are of this second
// kind.
Integer TTabSheet::TabIndex() const {
    if (!pageControl_ || !tabVisible_) return -1;
    Integer index = 0;
    for (TTabSheet* page : pageControl_->pages_) {
        if (page == this) return index;
        if (page->tabVisible_) ++index;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
    if (tabVisible_ == Value) return;
    tabVisible_ = Value;
    if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::SetImageIndex(Integer Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    if (pageControl_) pageControl_->UpdateTabs();
}

// The tab holds its own text in the tab window, so a new caption shows only after the tabs are
// rebuilt.
void TTabSheet::TextChanged() {
    if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_SHOWINGCHANGED) {
        // The base class handles the change first, so OnShow and OnHide run after it has done its
        // part.
        TWinControl::Dispatch(Message);
        if (Showing()) {
            if (OnShow.Assigned()) OnShow(this);
        } else if (OnHide.Assigned()) {
            OnHide(this);
        }
        return;
    }
    TWinControl::Dispatch(Message);
}

// --- TPageControl ------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner) {
    controlStyle_ = TControlStyle{csAcceptsControls, csDoubleClicks};
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    // The system's tab class has to be registered before CreateParams bases the window on it.
    EnsureCommonControlClasses(ICC_TAB_CLASSES);
}

TPageControl::~TPageControl() {
    // The pages are children: they go with the control, which forgets them first.
    for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
    pages_.clear();
    activePage_ = nullptr;
    // Withdraws the free notification from the image list. It comes after the pages are cleared,
    // so a tab rebuild started from here walks an empty list.
    SetImages(nullptr);
}

TTabSheet* TPageControl::Pages(Integer Index) const {
    if (Index < 0 || Index >= PageCount())
        throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return pages_[static_cast<size_t>(Index)];
}

void TPageControl::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, WC_TABCONTROLW);
    // WS_CLIPCHILDREN keeps the tab window from painting over the pages lying on it.
    Params.Style |= WS_CLIPCHILDREN | TCS_TABS;
    if (multiLine_) Params.Style |= TCS_MULTILINE;
    if (hotTrack_) Params.Style |= TCS_HOTTRACK;
    switch (tabPosition_) {
    case tpBottom: Params.Style |= TCS_BOTTOM; break;
    // The system requires TCS_MULTILINE together with TCS_VERTICAL, so tabs at the side are
    // multi-line whatever multiLine_ says.
    case tpLeft: Params.Style |= TCS_VERTICAL | TCS_MULTILINE; break;
    // TCS_RIGHT has the same bit value as TCS_BOTTOM. Only the TCS_VERTICAL beside it makes it
    // mean the right side.
    case tpRight: Params.Style |= TCS_VERTICAL | TCS_RIGHT | TCS_MULTILINE; break;
    default: break;
    }
    if (style_ == tsButtons) Params.Style |= TCS_BUTTONS;
    if (style_ == tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
    // Without these class styles a change of size does not invalidate the whole window, which
    // reduces flicker.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// A new window knows no images and no tabs, and this also holds after RecreateWnd. The image list
// goes in first, then the tabs that refer to it by index, then the pages are fitted to the area
// the tabs leave.
void TPageControl::CreateWnd() {
    TWinControl::CreateWnd();
    if (images_) SendMessageW(WindowHandle(), TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_->Handle()));
    UpdateTabs();
    Realign();
}

// The reverse of TTabSheet::TabIndex: with A, B (tab hidden) and C, tab 1 gives C. A number no tab
// has, -1 included, gives nullptr.
TTabSheet* TPageControl::PageOfTab(Integer TabIndex) const {
    Integer index = 0;
    for (TTabSheet* page : pages_) {
        if (!page->tabVisible_) continue;
        if (index == TabIndex) return page;
        ++index;
    }
    return nullptr;
}

void TPageControl::UpdateTabs() {
    // Without a window there is nothing to fill, and CreateWnd calls this again later. The flag
    // stops a nested rebuild while messages are being sent to the tab window.
    if (!HandleAllocated() || updatingTabs_) return;
    updatingTabs_ = true;
    HWND wnd = WindowHandle();
    SendMessageW(wnd, TCM_DELETEALLITEMS, 0, 0);
    Integer index = 0;
    for (TTabSheet* page : pages_) {
        if (!page->tabVisible_) continue;
        String caption = page->Caption();
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        // The tab window copies the text during the insert, so the local string only has to live
        // until the message returns.
        item.pszText = caption.data();
        item.iImage = page->imageIndex_;
        item.lParam = reinterpret_cast<LPARAM>(page);
        SendMessageW(wnd, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
    }
    // Emptying the tabs lost the selection, so it is set again. An active page with a hidden tab
    // gives -1: no tab is selected, yet the page stays active.
    SendMessageW(wnd, TCM_SETCURSEL, activePage_ ? activePage_->TabIndex() : -1, 0);
    updatingTabs_ = false;
    // The tab rows may have changed the page area.
    Realign();
}

void TPageControl::InsertPage(TTabSheet* Page) {
    // A sheet already in the list is ignored, so each page appears at most once.
    if (std::find(pages_.begin(), pages_.end(), Page) != pages_.end()) return;
    pages_.push_back(Page);
    // Set before the calls below, since SetActivePage refuses a sheet whose pageControl_ is not
    // this control.
    Page->pageControl_ = this;
    Page->FreeNotification(this);
    UpdateTabs();
    // The first page added becomes the active one, except during loading: there the form file may
    // still name the active page, and Loaded chooses the first one if it did not.
    if (!activePage_ && !ComponentState().Contains(csLoading))
        SetActivePage(Page);
    else
        ShowActivePage();
}

void TPageControl::RemovePage(TTabSheet* Page) {
    auto it = std::find(pages_.begin(), pages_.end(), Page);
    if (it == pages_.end()) return;
    TTabSheet* next = nullptr;
    // The successor is looked up while Page is still in the list, because the search starts at its
    // position. Removing C from A, B, C wraps around to A. Hidden tabs count here too.
    if (Page == activePage_) next = FindNextPage(Page, true, false);
    // With a single page the search wraps around to the page being removed, which means there is
    // no successor.
    if (next == Page) next = nullptr;
    pages_.erase(std::find(pages_.begin(), pages_.end(), Page));
    Page->pageControl_ = nullptr;
    if (Page == activePage_) {
        // Cleared before the successor is activated, so SetActivePage does not look for the focus
        // on the removed page.
        activePage_ = nullptr;
        if (next && !ComponentState().Contains(csDestroying)) SetActivePage(next);
    }
    if (!ComponentState().Contains(csDestroying)) UpdateTabs();
}

void TPageControl::MovePage(TTabSheet* Page, Integer NewIndex) {
    auto it = std::find(pages_.begin(), pages_.end(), Page);
    if (it == pages_.end()) return;
    pages_.erase(it);
    // The clamp comes after the erase, so NewIndex is the final position. Moving A to 2 in A, B, C
    // leaves B, C and inserts at 2, giving B, C, A. A larger index also ends at the back, a
    // negative one at the front.
    NewIndex = std::clamp<Integer>(NewIndex, 0, PageCount());
    pages_.insert(pages_.begin() + NewIndex, Page);
    UpdateTabs();
}

// Pages are ordered by pages_, which also decides the order of the tabs; other children take the
// ordinary child order.
void TPageControl::SetChildOrder(TComponent* Child, int Order) {
    if (auto* page = dynamic_cast<TTabSheet*>(Child); page && page->pageControl_ == this)
        MovePage(page, Order);
    else
        TWinControl::SetChildOrder(Child, Order);
}

void TPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    for (TTabSheet* page : pages_) Proc(page);
    // Other children (not pages) follow.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!dynamic_cast<TTabSheet*>(c) && c->Owner() == Root) Proc(c);
    }
}

// Makes the visibility of the pages follow activePage_. With no active page all of them are
// hidden. The active one is brought to the front before it is shown, so it does not appear beneath
// a sibling.
void TPageControl::ShowActivePage() {
    for (TTabSheet* page : pages_) {
        if (page == activePage_) {
            page->BringToFront();
            page->SetVisible(true);
        } else {
            page->SetVisible(false);
        }
    }
}

// Switches without asking OnChanging or raising OnChange; SelectNextPage and the tab notifications
// do that around this call. nullptr is accepted and leaves no page showing, while a sheet of
// another page control is ignored.
void TPageControl::SetActivePage(TTabSheet* Value) {
    if (Value && Value->pageControl_ != this) return;
    if (activePage_ == Value) {
        ShowActivePage();
        return;
    }
    // A focused control on the old page loses the focus to the page control.
    TCustomForm* form = GetParentForm(this);
    // Has to be worked out before activePage_ changes, as it asks about the page being left.
    const bool hadFocus =
        form && activePage_ && form->ActiveControl() && activePage_->ContainsControl(form->ActiveControl());
    activePage_ = Value;
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not come back through Dispatch.
    if (HandleAllocated()) SendMessageW(WindowHandle(), TCM_SETCURSEL, Value ? Value->TabIndex() : -1, 0);
    // The focus moves before ShowActivePage hides the old page, which would otherwise be hidden
    // with the focused control on it.
    if (hadFocus && CanFocus()) SetFocus();
    ShowActivePage();
}

Integer TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

// An index outside the pages, such as -1, deactivates the current page instead of raising an error
// as Pages does.
void TPageControl::SetActivePageIndex(Integer Value) {
    SetActivePage(Value >= 0 && Value < PageCount() ? pages_[static_cast<size_t>(Value)] : nullptr);
}

Integer TPageControl::TabIndex() const { return activePage_ ? activePage_->TabIndex() : -1; }

void TPageControl::SetTabIndex(Integer Value) { SetActivePage(PageOfTab(Value)); }

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible) {
    const Integer count = PageCount();
    if (count == 0) return nullptr;
    auto it = std::find(pages_.begin(), pages_.end(), CurrentPage);
    // For a page not in the list the start is chosen so that the first step lands on an end. With
    // three pages, going forward starts at 2 and steps to 0; going back starts at 0 and steps to
    // 2.
    Integer start = it == pages_.end() ? (GoForward ? count - 1 : 0) : static_cast<Integer>(it - pages_.begin());
    Integer i = start;
    // Takes count steps, so the last one comes back to the start. If CurrentPage is the only page
    // that qualifies, it is returned itself, and callers have to compare.
    for (Integer n = 0; n < count; ++n) {
        // Adding count - 1 steps back by one without a negative operand for the remainder: from 0
        // of 3, (0 + 2) % 3 is 2.
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* page = pages_[static_cast<size_t>(i)];
        if (!CheckTabVisible || page->tabVisible_) return page;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    TTabSheet* page = FindNextPage(activePage_, GoForward, CheckTabVisible);
    // OnChanging is asked last, so its handler runs only when there is a different page to go to.
    if (!page || page == activePage_ || !CanChange()) return;
    SetActivePage(page);
    Change();
}

Integer TPageControl::IndexOfTabAt(Integer X, Integer Y) {
    TCHITTESTINFO info{};
    info.pt = POINT{X, Y};
    const auto tab = static_cast<Integer>(SendMessageW(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    // The hit test counts shown tabs, the result counts pages. With the tab of B hidden in A, B,
    // C, a hit on tab 1 returns 2.
    TTabSheet* page = tab >= 0 ? PageOfTab(tab) : nullptr;
    return page ? page->PageIndex() : -1;
}

TRect TPageControl::DisplayRect() {
    TRect r = ClientRect();
    // With FALSE the message turns a window rectangle into the area left beside the tabs. Before
    // the window exists the whole client area is returned.
    if (HandleAllocated()) SendMessageW(WindowHandle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(r.AsRect()));
    return r;
}

void TPageControl::AdjustClientRect(TRect& Rect) { Rect = DisplayRect(); }

void TPageControl::AlignControls(TControl* AControl, TRect& Rect) {
    TWinControl::AlignControls(AControl, Rect);
    // Every page fills the page area, whatever its own alignment.
    const TRect area = DisplayRect();
    for (TTabSheet* page : pages_)
        if (page->BoundsRect() != area) page->SetBoundsRect(area);
}

void TPageControl::SetImages(TImageList* Value) {
    if (images_ == Value) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = Value;
    // Asks to be told when the list is freed, so that Notification can drop the pointer.
    if (Value) Value->FreeNotification(this);
    if (HandleAllocated()) {
        SendMessageW(WindowHandle(), TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(Value ? Value->Handle() : nullptr));
        UpdateTabs();
    }
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Goes through SetImages rather than just clearing the pointer, because the tab window has
    // been given the list's handle too.
    if (AComponent == images_) SetImages(nullptr);
    if (AComponent == activePage_) activePage_ = nullptr;
}

void TPageControl::Loaded() {
    TWinControl::Loaded();
    // Set directly, since the tab selection and the visibility of the pages are brought in line by
    // the two calls below.
    if (!activePage_ && !pages_.empty()) activePage_ = pages_.front();
    UpdateTabs();
    ShowActivePage();
}

void TPageControl::SetMultiLine(bool Value) {
    if (multiLine_ == Value) return;
    multiLine_ = Value;
    // The style bits are worked out in CreateParams, so the window is made anew and CreateWnd
    // fills it again. The three setters below do the same.
    RecreateWnd();
}

void TPageControl::SetTabPosition(TTabPosition Value) {
    if (tabPosition_ == Value) return;
    tabPosition_ = Value;
    RecreateWnd();
}

void TPageControl::SetStyle(TTabStyle Value) {
    if (style_ == Value) return;
    style_ = Value;
    RecreateWnd();
}

void TPageControl::SetHotTrack(bool Value) {
    if (hotTrack_ == Value) return;
    hotTrack_ = Value;
    RecreateWnd();
}

bool TPageControl::CanChange() {
    // Without a handler, or with one that leaves the flag alone, the change goes ahead.
    bool allow = true;
    if (OnChanging.Assigned()) OnChanging(this, allow);
    return allow;
}

void TPageControl::Change() {
    if (OnChange.Assigned()) OnChange(this);
}

void TPageControl::CMDialogKey(TWMKey& Message) {
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages while the focus is inside.
    if (Message.CharCode == VK_TAB && GetKeyState(VK_CONTROL) < 0 && HandleAllocated()) {
        HWND focus = GetFocus();
        // IsChild is true at any depth, so controls nested inside a page count as well.
        if (focus == WindowHandle() || IsChild(WindowHandle(), focus)) {
            SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
            // Marks the key as handled, even if no other page was there to go to or OnChanging
            // refused.
            Message.Result = 1;
            return;
        }
    }
    TWinControl::CMDialogKey(Message);
}

void TPageControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CN_NOTIFY: {
        NMHDR* header = Crack<TWMNotify>(Message).NMHdr;
        if (header->code == static_cast<UINT>(TCN_SELCHANGING)) {
            // The answer is inverted: TRUE tells the tab window to keep its current tab.
            Message.Result = CanChange() ? FALSE : TRUE;
        } else if (header->code == static_cast<UINT>(TCN_SELCHANGE)) {
            // By now the tab window has already moved its selection, so the new tab is read from
            // it and translated to a page. The page is switched before Change, so an OnChange
            // handler sees the new ActivePage.
            const auto tab = static_cast<Integer>(SendMessageW(WindowHandle(), TCM_GETCURSEL, 0, 0));
            SetActivePage(PageOfTab(tab));
            Change();
        }
        return;
    }
    case WM_SIZE:
        TWinControl::Dispatch(Message);
        // A new width can wrap the tabs into more or fewer rows, which changes the area left for
        // the pages.
        Realign();
        return;
    default: TWinControl::Dispatch(Message);
    }
}
