/*
 * Keeps a list of child sheets in step with the tabs of a tab control, one tab per sheet, so that
 * page index and tab index are the same number. Sheets enter through InsertPage and leave through
 * RemovePage, and insertions, moves and removals are applied to both lists. Selection works in
 * both directions: SetActivePage swaps the visible sheet and then sets the tab index, while a tab
 * change reaches Change, which turns it into a SetActivePage call. UpdateTab copies a sheet's
 * properties to its tab. Docking builds on this by giving each docked control its own sheet,
 * deleted again on undocking.
 */
#include "controls/pagecontrol/page_control.h"

#include <algorithm>
#include <memory>

#include "controls/foundation/themes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"

QV_RESOURCE_STRING(sqxPCInvalidPageIndex, L"%d is an invalid PageIndex value.  PageIndex must be between 0 and %d");

QV_DEFINE_CLASS(TqxTabSheet) {
    using T = TqxTabSheet;
    c.Constructor<TComponent*>();
    c.Property(L"Caption", &T::Caption, &T::SetCaption);
    c.Publish({L"Color", L"Constraints", L"DragMode", L"Enabled", L"Font", L"Height", L"Left", L"ParentColor",
               L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"Top"});
    // The default has to agree with the constructor, which hides a new sheet; ChangeActivePage is
    // what shows it later.
    c.Publish(L"Visible").Default(false);
    c.Publish(L"Width");
    c.Property(L"BorderWidth", &T::BorderWidth, &T::SetBorderWidth).Default(0);
    c.Property(L"Highlighted", &T::Highlighted, &T::SetHighlighted).Default(false);
    c.Property(L"ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
    c.Property(L"PageIndex", &T::PageIndex, &T::SetPageIndex).Stored(&T::IsPageIndexStored);
    c.Property(L"TabVisible", &T::TabVisible, &T::SetTabVisible).Default(true);
    c.Publish({L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnMouseDown",
               L"OnMouseMove", L"OnMouseUp", L"OnResize", L"OnStartDrag"});
    c.Property(L"OnShow", &T::OnShow, &T::OnShow);
    c.Property(L"OnHide", &T::OnHide, &T::OnHide);
}

QV_DEFINE_CLASS(TqxPageControl) {
    using T = TqxPageControl;
    c.Constructor<TComponent*>();
    c.Publish({L"HideTabs",    L"HotTrack",          L"ImageBorder",    L"Images",    L"MaxRotatedTabWidth",
               L"MultiLine",   L"NavigatorPosition", L"Options",        L"OwnerDraw", L"RaggedRight",
               L"Rotate",      L"ScrollOpposite",    L"ShowFrame",      L"Style",     L"TabHeight",
               L"TabPosition", L"TabSlants",         L"TabWidth",       L"OnChange",  L"OnCanClose",
               L"OnDrawTab",   L"OnDrawTabEx",       L"OnGetImageIndex"});
    c.Property(L"ActivePage", &T::ActivePage, &T::SetActivePage);
    c.Property(L"Focusable", &T::Focusable, &T::SetFocusable).Default(true);
    c.Property(L"OnPageChanging", &T::OnPageChanging, &T::OnPageChanging);
    c.Publish({L"Align",       L"Anchors",        L"BiDiMode",      L"Constraints",    L"DockSite",
               L"DragCursor",  L"DragKind",       L"DragMode",      L"Enabled",        L"Font",
               L"LookAndFeel", L"ParentBiDiMode", L"ParentFont",    L"ParentShowHint", L"PopupMenu",
               L"ShowHint",    L"TabOrder",       L"Visible",       L"OnContextPopup", L"OnDockDrop",
               L"OnDockOver",  L"OnDragDrop",     L"OnDragOver",    L"OnEndDock",      L"OnEndDrag",
               L"OnEnter",     L"OnExit",         L"OnGetSiteInfo", L"OnMouseDown",    L"OnMouseMove",
               L"OnMouseUp",   L"OnResize",       L"OnStartDock",   L"OnStartDrag",    L"OnUnDock"});
}

// --- TqxTabSheet --------------------------------------------------------------------------

TqxTabSheet::TqxTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    // A sheet fills the page area and starts hidden until it is activated. csNoDesignVisible keeps
    // hidden sheets hidden in the designer too, where invisible controls are otherwise drawn.
    SetAlign(alClient);
    SetControlStyle(ControlStyle() + csAcceptsControls + csNoDesignVisible);
    SetVisible(false);
    SetTabStop(false);
}

TqxTabSheet::~TqxTabSheet() {
    // A page destroyed in the middle of an undock must be forgotten here, or DoRemoveDockClient
    // would delete it a second time. RemovePage then takes out its tab and chooses another page.
    if (pageControl_ && pageControl_->undockingPage_ == this) pageControl_->undockingPage_ = nullptr;
    if (pageControl_) pageControl_->RemovePage(this);
}

void TqxTabSheet::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Without these class styles a resize invalidates only the newly exposed area instead of the
    // whole sheet, which reduces flicker.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// A sheet belongs to one page control at a time, so it leaves the old one before it joins the new.
// The first page to join becomes active, except during loading. Passing null just detaches the
// sheet.
void TqxTabSheet::SetPageControl(TqxPageControl* APageControl) {
    if (pageControl_ == APageControl) return;
    if (pageControl_) pageControl_->RemovePage(this);
    if (!APageControl) return;
    APageControl->InsertPage(this);
    if (!APageControl->IsLoading() && !APageControl->ActivePage()) APageControl->SetActivePage(this);
}

void TqxTabSheet::AssignPageControl(TqxPageControl* APageControl) {
    pageControl_ = APageControl;
    // The base method is called by name because this class's SetParent leads to SetPageControl,
    // which would find pageControl_ already equal and return without setting a parent.
    TCustomControl::SetParent(APageControl);
}

void TqxTabSheet::SetParent(TWinControl* AParent) {
    auto* pageControl = dynamic_cast<TqxPageControl*>(AParent);
    // A parent that is not a page control is ignored without an error; null is let through and
    // detaches the sheet.
    if (AParent && !pageControl) return;
    // While loading, a sheet not yet registered gets only its window parent; it becomes a page
    // when SetPageControl is called.
    if (ComponentState().Contains(csLoading) && !pageControl_)
        TCustomControl::SetParent(AParent);
    else
        SetPageControl(pageControl);
}

void TqxTabSheet::SetParentComponent(TComponent* Value) {
    if (auto* pageControl = dynamic_cast<TqxPageControl*>(Value)) {
        SetPageControl(pageControl);
        return;
    }
    TCustomControl::SetParentComponent(Value);
}

void TqxTabSheet::SetHighlighted(bool Value) {
    if (highlighted_ == Value) return;
    highlighted_ = Value;
    UpdateTab();
}

void TqxTabSheet::SetImageIndex(Integer Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    UpdateTab();
}

void TqxTabSheet::SetTabVisible(bool Value) {
    if (tabVisible_ == Value) return;
    tabVisible_ = Value;
    UpdateTab();
}

void TqxTabSheet::SetBorderWidth(Integer Value) {
    // Negative widths are ignored. For a live window the SWP_FRAMECHANGED call below makes Windows
    // send WM_NCCALCSIZE again, without which the client area would keep the old border.
    if (borderWidth_ == Value || Value < 0) return;
    borderWidth_ = Value;
    if (HandleAllocated())
        SetWindowPos(WindowHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Realign();
    Invalidate();
}

// Before the window exists the border is taken off here: with a width of 4, a span of 0 to 100
// becomes 4 to 96. Once WMNCCalcSize has done so, repeating it would count the border twice.
void TqxTabSheet::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    // With a window the border is outside the client area already.
    if (HandleAllocated()) return;
    Rect =
        TRect(Rect.Left + borderWidth_, Rect.Top + borderWidth_, Rect.Right - borderWidth_, Rect.Bottom - borderWidth_);
}

void TqxTabSheet::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_NCCALCSIZE: WMNCCalcSize(Message); return;
    case WM_NCPAINT: WMNCPaint(Message); return;
    default: TCustomControl::Dispatch(Message); return;
    }
}

void TqxTabSheet::WMNCCalcSize(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (borderWidth_ == 0) return;
    // With a nonzero WParam, LParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
    // proposed window; otherwise it points to a plain RECT. Either way the rectangle is changed in
    // place.
    RECT& r = Message.WParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                             : *reinterpret_cast<RECT*>(Message.LParam);
    r.left += borderWidth_;
    r.top += borderWidth_;
    // The limit stops a thick border from turning the rectangle inside out: with a border of 10 in
    // a window 15 wide, right becomes 10 rather than 5, giving an empty client area.
    r.right = std::max(r.left, r.right - borderWidth_);
    r.bottom = std::max(r.top, r.bottom - borderWidth_);
}

bool TqxTabSheet::PaintsNatively() const {
    return pageControl_ && pageControl_->Painter() && pageControl_->Painter()->IsNativePainting();
}

// Converts the page frame from the page control's coordinates to those of a device context
// starting at the given origin, widened by 2 pixels a side. A frame left of 4 and an origin of 6
// give -4, so the sheet shows its own section of one continuous pane. The caller must have checked
// that a page control and painter exist.
TRect TqxTabSheet::PaneRect(Integer AOriginX, Integer AOriginY) const {
    TRect r;
    pageControl_->Painter()->GetPageFrameRect(r);
    return TRect(r.Left - 2 - AOriginX, r.Top - 2 - AOriginY, r.Right + 2 - AOriginX, r.Bottom + 2 - AOriginY);
}

void TqxTabSheet::WMNCPaint(TMessage& Message) {
    TCustomControl::Dispatch(Message);
    if (borderWidth_ == 0 || !HandleAllocated()) return;
    RECT window;
    GetWindowRect(WindowHandle(), &window);
    const Integer width = window.right - window.left;
    const Integer height = window.bottom - window.top;
    TWindowDC dc(WindowHandle(), GetWindowDC(WindowHandle()));
    // The window context covers the border and the client area alike, so the client part is cut
    // out and only the border gets painted.
    ExcludeClipRect(dc, borderWidth_, borderWidth_, width - borderWidth_, height - borderWidth_);
    if (PaintsNatively()) {
        // This context starts at the window's corner, so Left and Top are the origin; WMEraseBkgnd
        // has to add the border because its context starts inside it.
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTab), dc, 9 /* TABP_PANE */, 0, PaneRect(Left(), Top()));
        return;
    }
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, Brush()->Handle());
}

void TqxTabSheet::RepaintBorder() {
    // RDW_FRAME takes effect only together with RDW_INVALIDATE; the pair leads to a WM_NCPAINT,
    // and the child controls are left alone.
    if (borderWidth_ != 0 && HandleAllocated())
        RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

void TqxTabSheet::WMWindowPosChanged(TWMWindowPos& Message) {
    TCustomControl::WMWindowPosChanged(Message);
    // The pane's background is placed by the sheet's position.
    if (Message.WindowPos && (Message.WindowPos->flags & SWP_NOMOVE) == 0) {
        Invalidate();
        RepaintBorder();
    }
}

Integer TqxTabSheet::PageIndex() const { return pageControl_ ? pageControl_->IndexOfPage(this) : -1; }

void TqxTabSheet::SetPageIndex(Integer Value) {
    // Without a page control the value is dropped; with one, an index out of range makes MovePage
    // throw.
    if (pageControl_) pageControl_->MovePage(this, Value);
}

void TqxTabSheet::UpdateTab() {
    if (pageControl_) pageControl_->UpdateTab(this);
}

void TqxTabSheet::TextChanged() {
    TCustomControl::TextChanged();
    UpdateTab();
}

void TqxTabSheet::CMEnabledChanged(TMessage& Message) {
    TCustomControl::CMEnabledChanged(Message);
    UpdateTab();
}

void TqxTabSheet::CMColorChanged(TMessage& Message) {
    TCustomControl::CMColorChanged(Message);
    // UpdateTab does not carry the colour, so the tab is told of the change directly.
    if (tab_) tab_->Changed(tpcLayout);
    RepaintBorder();
}

void TqxTabSheet::CMShowingChanged(TMessage& Message) {
    TCustomControl::CMShowingChanged(Message);
    // In a page switch these handlers run inside ChangeActivePage. An exception that escaped could
    // leave the new page shown and the old one not yet hidden, so it is reported to the
    // application instead.
    try {
        if (Showing()) {
            if (OnShow) OnShow(this);
        } else if (OnHide) {
            OnHide(this);
        }
    } catch (...) {
        Application->HandleException(this);
    }
}

void TqxTabSheet::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    // Reports the background as erased even when there is no painter, so the default brush does
    // not fill it first.
    Message.Result = 1;
    TqxPageControl* pageControl = pageControl_;
    TqxPCCustomPainter* painter = pageControl ? pageControl->Painter() : nullptr;
    if (!painter || !Message.DC) return;
    // The client area lies inside the border.
    const Integer originX = Left() + (HandleAllocated() ? borderWidth_ : 0);
    const Integer originY = Top() + (HandleAllocated() ? borderWidth_ : 0);
    if (painter->IsNativePainting()) {
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTab), Message.DC, 9 /* TABP_PANE */, 0,
                                     PaneRect(originX, originY));
        return;
    }
    // The painter draws on the page control's canvas in the page control's coordinates, so that
    // canvas is pointed at this context and the origin is shifted: with originX at 6, x = 6 lands
    // on the sheet's first client column. The origin is restored before the canvas is given back,
    // as the guards unwind in reverse order.
    TCanvasContextScope scope(*pageControl->Canvas(), Message.DC);
    POINT old;
    SetWindowOrgEx(Message.DC, originX, originY, &old);
    TScopeExit restore([&] { SetWindowOrgEx(Message.DC, old.x, old.y, nullptr); });
    painter->PaintPageClientArea();
}

// --- TqxPageControl -----------------------------------------------------------------------

TqxPageControl::TqxPageControl(TComponent* AOwner) : TqxCustomTabControl(AOwner) {}

TqxPageControl::~TqxPageControl() {
    // The pages go as child windows afterwards, without calling back.
    for (TqxTabSheet* page : pages_) {
        // With these pointers cleared, the sheets' destructors skip RemovePage, which would
        // otherwise work on a page control already being torn down.
        page->pageControl_ = nullptr;
        page->tab_ = nullptr;
    }
    pages_.clear();
    activePage_ = nullptr;
}

Integer TqxPageControl::IndexOfPage(const TqxTabSheet* APage) const {
    auto it = std::find(pages_.begin(), pages_.end(), APage);
    return it == pages_.end() ? -1 : static_cast<Integer>(it - pages_.begin());
}

TControl* TqxPageControl::GetTabPage(Integer TabIndex) {
    return TabIndex >= 0 && TabIndex < PageCount() ? pages_[static_cast<size_t>(TabIndex)] : nullptr;
}

void TqxPageControl::InsertPage(TqxTabSheet* APage) {
    if (!IsLoading()) HandleNeeded();
    {
        // Until its tab is added, the page list is one longer than the tab list; inserting_ makes
        // ImageListChanged do nothing in that time.
        inserting_ = true;
        TScopeExit done([this] { inserting_ = false; });
        pages_.push_back(APage);
        APage->AssignPageControl(this);
        Tabs()->Add(APage->Caption());
    }
    // Both lists append, so the last tab belongs to the new page. UpdateTab does nothing without
    // tab_, so the pointer has to be set first.
    APage->tab_ = Tabs()->GetTab(Tabs()->Count() - 1);
    UpdateTab(APage);
}

void TqxPageControl::RemovePage(TqxTabSheet* APage) {
    const Integer index = IndexOfPage(APage);
    if (index < 0) return;
    // The successor must be found before the erase, because the search starts from this page's
    // index. At run time hidden and disabled pages are passed over. If no other page qualifies the
    // search returns APage itself, which is turned into null below.
    TqxTabSheet* next = FindNextPage(APage, true, !ComponentState().Contains(csDesigning));
    pages_.erase(pages_.begin() + index);
    if (APage->tab_) {
        APage->tab_ = nullptr;
        Tabs()->Delete(index);
    }
    // The page that followed the removed one becomes active, whichever was active.
    // A veto cannot keep a page that is gone.
    if (activePage_ == APage) activePage_ = nullptr;
    // Remembers the page that stays active if the switch is refused. With A, B and C open and C
    // active, removing A proposes B; after a veto C is still active, but its tab index has gone
    // from 2 to 1 and must be set again.
    TqxTabSheet* kept = activePage_;
    // The old tab number may now belong to another tab, so it is cleared before a new page is
    // chosen.
    SetTabIndexDirectly(-1);
    Tabs()->UpdateMainTab();
    SetActivePage(next == APage ? nullptr : next);
    if (activePage_ && activePage_ == kept) {
        // Vetoed (or already active): the shown page keeps its tab as the main tab.
        SetTabIndexDirectly(activePage_->tab_ && activePage_->tab_->Visible() ? activePage_->tab_->Index() : -1);
        Tabs()->UpdateMainTab();
    }
    RequestLayout();
    APage->AssignPageControl(nullptr);
}

void TqxPageControl::UpdateTab(TqxTabSheet* APage) {
    // Nothing is copied during loading; Loaded brings all the tabs up to date at the end.
    if (IsLoading() || !APage->tab_) return;
    TqxTab* tab = APage->tab_;
    tab->SetCaption(APage->Caption());
    tab->SetEnabled(APage->Enabled());
    tab->SetImageIndex(APage->ImageIndex());
    tab->SetHighlighted(APage->Highlighted());
    tab->SetVisible(APage->TabVisible());
    // The active page may have a hidden tab. It then stays active while the tab index is -1.
    if (APage == activePage_ && APage->tab_) SetTabIndex(APage->tab_->Visible() ? APage->tab_->Index() : -1);
}

TqxTabSheet* TqxPageControl::FindNextPage(TqxTabSheet* ACurrent, bool AGoForward, bool ACheckTabVisible) {
    if (pages_.empty()) return nullptr;
    const Integer start = IndexOfPage(ACurrent);
    // A page that is not in the list, null included, starts the search at an end. That first or
    // last page is returned without the visibility check.
    if (start < 0) return AGoForward ? pages_.front() : pages_.back();
    const Integer count = PageCount();
    Integer i = start;
    while (true) {
        // Adding count - 1 steps back without going negative: from 0 of 4 pages, (0 + 3) % 4 gives
        // 3.
        i = (i + (AGoForward ? 1 : count - 1)) % count;
        TqxTabSheet* page = pages_[static_cast<size_t>(i)];
        // After a full round the start page comes back, even if it is hidden or disabled. This
        // ends the loop, and callers compare the result with the current page to see that nothing
        // else was found.
        if (i == start) return page;
        if (!ACheckTabVisible || (page->TabVisible() && page->Enabled())) return page;
    }
}

void TqxPageControl::SelectNextPage(bool AGoForward, bool ACheckTabVisible) {
    TqxTabSheet* page = FindNextPage(activePage_, AGoForward, ACheckTabVisible);
    if (page && page != activePage_) SetActivePage(page);
}

void TqxPageControl::ShowControl(TControl* AControl) {
    if (auto* page = dynamic_cast<TqxTabSheet*>(AControl); page && page->pageControl_ == this) SetActivePage(page);
    TqxCustomTabControl::ShowControl(AControl);
}

void TqxPageControl::SetActivePage(TqxTabSheet* Value) {
    // A page of another page control is ignored; null is valid and means no active page.
    if (Value && Value->pageControl_ != this) return;
    ChangeActivePage(Value);
    // The switch can be refused by OnPageChanging or by a control that keeps the focus; the tab
    // index must not move ahead of the page in that case.
    if (activePage_ != Value) return;
    // OnPageChanging has already been asked, so the lock stops setting the tab index from asking
    // it again.
    ++ChangeEventsLockCount;
    TScopeExit unlock([this] { --ChangeEventsLockCount; });
    SetTabIndex(Value && Value->tab_ && Value->tab_->Visible() ? Value->tab_->Index() : -1);
}

void TqxPageControl::ChangeActivePage(TqxTabSheet* APage) {
    if (activePage_ == APage || !DoPageChanging(APage)) return;
    TCustomForm* form = GetParentForm(this);
    TqxTabSheet* old = activePage_;
    // The focus is first moved from a control on the old page to the page itself, giving that
    // control its chance to refuse. If it does, the tab index goes back to the old page and
    // nothing visible has changed.
    if (form && old && form->ActiveControl() && old->ContainsControl(form->ActiveControl())) {
        form->SetActiveControl(old);
        if (form->ActiveControl() != old) {
            SetTabIndex(old->tab_ ? old->tab_->Index() : -1);
            return;
        }
    }
    if (APage) {
        // The new page is shown before the old one is hidden, so the area is never bare and the
        // focus has somewhere to go. A page that cannot take the focus passes it to the page
        // control.
        APage->BringToFront();
        APage->SetVisible(true);
        if (form && old && form->ActiveControl() == old) {
            if (APage->CanFocus())
                form->SetActiveControl(APage);
            else
                form->SetActiveControl(this);
        }
    }
    // Hidden only now that the focus has been moved off it.
    if (old) old->SetVisible(false);
    activePage_ = APage;
    PageChanged();
    if (form && APage && form->ActiveControl() == APage) {
        // The new page's own first control, not the form's.
        TWinControl* first = APage->FindNextControl(nullptr, true, true, false);
        if (!first) first = APage->FindNextControl(nullptr, true, false, false);
        if (first) first->SetFocus();
    }
    if (!IsLoading()) DesignerModified();
}

bool TqxPageControl::DoPageChanging(TqxTabSheet* NewPage) {
    bool allowChange = true;
    // While events are locked the answer is yes without calling the handler; without a handler it
    // is also yes.
    if (!AreChangeEventsLocked() && OnPageChanging) OnPageChanging(this, NewPage, allowChange);
    return allowChange;
}

bool TqxPageControl::CanChange(Integer NewTabIndex) {
    if (!TqxCustomTabControl::CanChange(NewTabIndex)) return false;
    // Clearing the selection, or choosing an index that has no page, does not raise the page
    // event.
    return NewTabIndex == -1 || NewTabIndex >= PageCount() || DoPageChanging(pages_[static_cast<size_t>(NewTabIndex)]);
}

void TqxPageControl::Change() {
    {
        // CanChange put this switch to OnPageChanging before the tab moved, so the page follows
        // with events locked. The lock ends before the inherited Change runs.
        ++ChangeEventsLockCount;
        TScopeExit unlock([this] { --ChangeEventsLockCount; });
        SyncActivePage();
    }
    TqxCustomTabControl::Change();
}

void TqxPageControl::SyncActivePage() {
    SetActivePage(TabIndex() >= 0 && TabIndex() < PageCount() ? pages_[static_cast<size_t>(TabIndex())] : nullptr);
}

void TqxPageControl::MovePage(TqxTabSheet* APage, Integer AIndex) {
    const Integer index = IndexOfPage(APage);
    if (index < 0) return;
    if (AIndex < 0 || AIndex >= PageCount())
        throw EListError(Format(LoadResString(sqxPCInvalidPageIndex), {AIndex, PageCount() - 1}));
    pages_.erase(pages_.begin() + index);
    // AIndex is the final position and needs no correction for the erase: moving A from 0 to 2 in
    // A, B, C leaves B, C, and inserting at 2 gives B, C, A.
    pages_.insert(pages_.begin() + AIndex, APage);
    Tabs()->Move(index, AIndex);
    APage->tab_ = Tabs()->GetTab(AIndex);
    // The active page's tab may have a new number although the page is the same, so the index is
    // corrected directly before the moved page's tab is made the current one.
    SetTabIndexDirectly(activePage_ && activePage_->tab_ && activePage_->tab_->Visible() ? activePage_->tab_->Index()
                                                                                         : -1);
    Tabs()->UpdateMainTab();
    UpdateTab(APage);
    SetTabIndex(AIndex);
}

// The destructor takes the page out through RemovePage, which picks the successor. With no active
// page this deletes null, which does nothing.
void TqxPageControl::CloseActivePage() { delete activePage_; }

bool TqxPageControl::CanFocusOnClickAt(Integer X, Integer Y) {
    if (!focusable_) return false;
    const Integer tab = TabAtPos(X, Y);
    // Only a click on the tab that is already active may focus the page control. TabAtPos counts
    // visible tabs, hence the lookup through GetVisibleTab.
    return tab != -1 && activePage_ && activePage_->tab_ == Tabs()->GetVisibleTab(tab) &&
           TqxCustomTabControl::CanFocusOnClickAt(X, Y);
}

void TqxPageControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    TqxCustomTabControl::GetTabOrderList(List);
    // Removes only the page control itself; the controls on its pages can still be reached with
    // the Tab key.
    if (!focusable_) std::erase(List, static_cast<TWinControl*>(this));
}

void TqxPageControl::ImageListChanged() {
    if (inserting_) return;
    for (TqxTabSheet* page : pages_)
        if (page->tab_) page->tab_->SetImageIndex(page->ImageIndex());
    TqxCustomTabControl::ImageListChanged();
}

void TqxPageControl::RequestLayout() {
    TqxCustomTabControl::RequestLayout();
    // The active page paints part of the pane as its background, so it has to be redrawn when the
    // layout changes.
    if (activePage_) activePage_->Invalidate();
}

void TqxPageControl::AlignControls(TControl* AControl, TRect& Rect) {
    TqxCustomTabControl::AlignControls(AControl, Rect);
    // The active page's themed border follows the pane, which the layout may have moved.
    if (activePage_ && activePage_->HandleAllocated() && activePage_->BorderWidth() != 0 && Painter() &&
        Painter()->IsNativePainting())
        SendMessageW(activePage_->WindowHandle(), WM_NCPAINT, 1, 0);
}

void TqxPageControl::Loaded() {
    TqxCustomTabControl::Loaded();
    // UpdateTab returned early during loading, so the tabs receive their captions, images and
    // visibility here.
    for (TqxTabSheet* page : pages_) UpdateTab(page);
    if (activePage_ && !activePage_->Enabled() && !ComponentState().Contains(csDesigning)) SetActivePage(nullptr);
}

void TqxPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    // Pages are reported first and in page order, whoever owns them. The second loop passes over
    // sheets so that none is reported twice, and takes other controls only if Root owns them.
    for (TqxTabSheet* page : pages_) Proc(page);
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        if (!dynamic_cast<TqxTabSheet*>(control) && control->Owner() == Root) Proc(control);
    }
}

void TqxPageControl::SetChildOrder(TComponent* Child, int Order) {
    if (auto* page = dynamic_cast<TqxTabSheet*>(Child); page && page->pageControl_ == this)
        page->SetPageIndex(Order);
    else
        TqxCustomTabControl::SetChildOrder(Child, Order);
}

// --- docking

TqxTabSheet* TqxPageControl::PageOf(TControl* AControl) const {
    // Only a control placed directly on a sheet counts; one nested deeper gives null.
    auto* page = AControl ? dynamic_cast<TqxTabSheet*>(AControl->Parent()) : nullptr;
    return page && page->pageControl_ == this ? page : nullptr;
}

TControl* TqxPageControl::DockedControlOf(TqxTabSheet* APage) const {
    if (!APage) return nullptr;
    for (Integer i = 0; i < DockClientCount(); ++i)
        if (PageOf(DockClients(i)) == APage) return DockClients(i);
    return nullptr;
}

void TqxPageControl::DockDrop(TDragDockObject* Source, Integer X, Integer Y) {
    if (DoDockDrop(Source, TPoint(X, Y)) && OnDockDrop) OnDockDrop(this, Source, X, Y);
}

bool TqxPageControl::DoDockDrop(TDragDockObject* Source, TPoint) {
    TControl* control = Source ? Source->Control() : nullptr;
    if (!control) return false;
    // Dropping a control that already has a page here moves that page to the end. The false result
    // keeps DockDrop from raising OnDockDrop, as nothing new was docked.
    if (TqxTabSheet* page = PageOf(control)) {
        page->SetPageIndex(PageCount() - 1);
        return false;
    }
    return control->ManualDock(this);
}

void TqxPageControl::DoAddDockClient(TControl* Client, const TRect&) {
    // Every docked control gets a page of its own, dropped or docked from code; the new
    // page goes again when the control cannot be put on it.
    std::unique_ptr<TqxTabSheet> page(new TqxTabSheet(this));
    dockingPage_ = page.get();
    TScopeExit clear([this] { dockingPage_ = nullptr; });
    if (auto* form = dynamic_cast<TCustomForm*>(Client)) page->SetCaption(form->Caption());
    page->SetPageControl(this);
    Client->SetParent(page.get());
    // The control is on its page now, so the guard gives up the page, which lives on as a
    // component owned by this page control. Had SetParent thrown, the guard would have deleted it.
    TqxTabSheet* docked = page.release();
    // A hidden control gets a hidden tab and is not activated; CMDockNotification shows the tab
    // when the control becomes visible.
    docked->SetTabVisible(Client->Visible());
    if (Client->Visible()) SetActivePage(docked);
    Client->SetAlign(alClient);
}

void TqxPageControl::DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
    if (Source && HandleAllocated()) {
        RECT window;
        GetWindowRect(WindowHandle(), &window);
        // The docking outline covers the whole page control in screen coordinates, since the
        // control will fill a page rather than land at the mouse position.
        Source->DockRect = TRect(window.left, window.top, window.right, window.bottom);
    }
    TqxCustomTabControl::DockOver(Source, X, Y, State, Accept);
}

void TqxPageControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
    CanDock = !PageOf(Client);
    if (CanDock) TqxCustomTabControl::GetSiteInfo(Client, InfluenceRect, MousePos, CanDock);
}

bool TqxPageControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
    if (!TqxCustomTabControl::DoUnDock(NewTarget, Client)) return false;
    DoUnDockClient(NewTarget, Client);
    return true;
}

void TqxPageControl::DoUnDockClient(TWinControl*, TControl* Client) {
    // The page has to be noted while the control still sits on it, because PageOf goes by the
    // parent. DoRemoveDockClient deletes it later. The alignment set on docking is undone as well.
    undockingPage_ = PageOf(Client);
    Client->SetAlign(alNone);
}

void TqxPageControl::DoRemoveDockClient(TControl*) {
    TqxTabSheet* page = undockingPage_;
    // Emptied before the delete, so that a page is used for one removal only. When the whole page
    // control is being destroyed, its pages go with it.
    undockingPage_ = nullptr;
    if (IsDestroying() || !page) return;
    // Selection moves on while the page still exists, so that the next page is found from its
    // position.
    if (activePage_ == page) SelectNextPage(true);
    delete page;
}

void TqxPageControl::CMDockNotification(TMessage& Message) {
    auto* client = reinterpret_cast<TControl*>(Message.WParam);
    const auto* rec = reinterpret_cast<const TDockNotifyRec*>(Message.LParam);
    TqxTabSheet* page = PageOf(client);
    if (!page || !rec) return;
    if (rec->ClientMsg == CM_TEXTCHANGED) {
        const String text = client->Text();
        // A tab caption is a single line, so the text is cut at the first line break:
        // "Report\r\nDraft" gives "Report". Without a break, the search result makes substr keep
        // the whole text.
        page->SetCaption(text.substr(0, text.find_first_of(L"\r\n")));
    } else if (rec->ClientMsg == CM_VISIBLECHANGED) {
        page->SetTabVisible(client->Visible());
    }
}

void TqxPageControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TqxCustomTabControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || ComponentState().Contains(csDesigning)) return;
    const Integer tab = TabAtPos(X, Y);
    if (tab == -1) return;
    TqxTab* hit = Tabs()->GetVisibleTab(tab);
    // The page is looked up by the tab's own index, not its visible position: with the first tab
    // hidden, the tab at visible position 0 has index 1.
    TControl* docked = hit ? DockedControlOf(pages_[static_cast<size_t>(hit->Index())]) : nullptr;
    if (!docked) return;
    // A double click floats the control; a press begins dragging it.
    if (Shift.Contains(ssDouble))
        docked->ManualDock(nullptr);
    else
        docked->BeginDrag(false);
}

// --- design time

void TqxPageControl::CMControlChange(TCMControlListChange& Message) {
    TqxCustomTabControl::CMControlChange(Message);
    ControlChange(Message.Inserting != 0, Message.Control);
}

void TqxPageControl::ControlChange(bool Inserting, TControl* Control) {
    // In the designer only sheets may sit directly on the page control; another control placed on
    // it is handed to the page control's parent. Loading is left alone.
    if (!Inserting || !Control || !ComponentState().Contains(csDesigning) || dynamic_cast<TqxTabSheet*>(Control) ||
        IsLoading() || !Parent())
        return;
    // Position and size are read before the parent changes, because Left and Top are relative to
    // the parent. Going through screen coordinates keeps the control where it was dropped: at 10,
    // 10 on a page control at 100, 50 it ends up at 110, 60, if the page control has no border.
    const TPoint origin = ClientToScreen(TPoint(Control->Left(), Control->Top()));
    const TPoint local = Parent()->ScreenToClient(origin);
    const Integer width = Control->Width();
    const Integer height = Control->Height();
    Control->SetParent(Parent());
    Control->SetBounds(local.X, local.Y, width, height);
}
