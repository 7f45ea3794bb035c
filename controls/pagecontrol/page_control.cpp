#include "controls/pagecontrol/page_control.h"

#include <algorithm>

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
    c.Publish({L"Align",          L"Anchors",    L"BiDiMode",  L"Constraints", L"DragCursor",     L"DragKind",
               L"DragMode",       L"Enabled",    L"Font",      L"LookAndFeel", L"ParentBiDiMode", L"ParentFont",
               L"ParentShowHint", L"PopupMenu",  L"ShowHint",  L"TabOrder",    L"Visible",        L"OnContextPopup",
               L"OnDragDrop",     L"OnDragOver", L"OnEndDrag", L"OnEnter",     L"OnExit",         L"OnMouseDown",
               L"OnMouseMove",    L"OnMouseUp",  L"OnResize",  L"OnStartDrag"});
}

// --- TqxTabSheet --------------------------------------------------------------------------

TqxTabSheet::TqxTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    SetAlign(alClient);
    SetControlStyle(ControlStyle() + csAcceptsControls + csNoDesignVisible);
    SetVisible(false);
    SetTabStop(false);
}

TqxTabSheet::~TqxTabSheet() {
    if (pageControl_) pageControl_->RemovePage(this);
}

void TqxTabSheet::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TqxTabSheet::SetPageControl(TqxPageControl* APageControl) {
    if (pageControl_ == APageControl) return;
    if (pageControl_) pageControl_->RemovePage(this);
    if (!APageControl) return;
    APageControl->InsertPage(this);
    if (!APageControl->IsLoading() && !APageControl->ActivePage()) APageControl->SetActivePage(this);
}

void TqxTabSheet::AssignPageControl(TqxPageControl* APageControl) {
    pageControl_ = APageControl;
    TCustomControl::SetParent(APageControl);
}

void TqxTabSheet::SetParent(TWinControl* AParent) {
    auto* pageControl = dynamic_cast<TqxPageControl*>(AParent);
    if (AParent && !pageControl) return;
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
    if (borderWidth_ == Value || Value < 0) return;
    borderWidth_ = Value;
    Realign();
    Invalidate();
}

void TqxTabSheet::AdjustClientRect(TRect& Rect) {
    TCustomControl::AdjustClientRect(Rect);
    Rect =
        TRect(Rect.Left + borderWidth_, Rect.Top + borderWidth_, Rect.Right - borderWidth_, Rect.Bottom - borderWidth_);
}

Integer TqxTabSheet::PageIndex() const { return pageControl_ ? pageControl_->IndexOfPage(this) : -1; }

void TqxTabSheet::SetPageIndex(Integer Value) {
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
    if (tab_) tab_->Changed(tpcLayout);
}

void TqxTabSheet::CMShowingChanged(TMessage& Message) {
    TCustomControl::CMShowingChanged(Message);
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
    Message.Result = 1;
    TqxPageControl* pageControl = pageControl_;
    TqxPCCustomPainter* painter = pageControl ? pageControl->Painter() : nullptr;
    if (!painter || !Message.DC) return;
    if (painter->IsNativePainting()) {
        TRect r;
        painter->GetPageFrameRect(r);
        r = TRect(r.Left - 2 - Left(), r.Top - 2 - Top(), r.Right + 2 - Left(), r.Bottom + 2 - Top());
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTab), Message.DC, 9 /* TABP_PANE */, 0, r);
        return;
    }
    TCanvasContextScope scope(*pageControl->Canvas(), Message.DC);
    POINT old;
    SetWindowOrgEx(Message.DC, Left(), Top(), &old);
    TScopeExit restore([&] { SetWindowOrgEx(Message.DC, old.x, old.y, nullptr); });
    painter->PaintPageClientArea();
}

// --- TqxPageControl -----------------------------------------------------------------------

TqxPageControl::TqxPageControl(TComponent* AOwner) : TqxCustomTabControl(AOwner) {}

TqxPageControl::~TqxPageControl() {
    // The pages go as child windows afterwards, without calling back.
    for (TqxTabSheet* page : pages_) {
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
        inserting_ = true;
        TScopeExit done([this] { inserting_ = false; });
        pages_.push_back(APage);
        APage->AssignPageControl(this);
        Tabs()->Add(APage->Caption());
    }
    APage->tab_ = Tabs()->GetTab(Tabs()->Count() - 1);
    UpdateTab(APage);
}

void TqxPageControl::RemovePage(TqxTabSheet* APage) {
    const Integer index = IndexOfPage(APage);
    if (index < 0) return;
    const bool wasActive = APage == activePage_;
    TqxTabSheet* next = FindNextPage(APage, true, !ComponentState().Contains(csDesigning));
    pages_.erase(pages_.begin() + index);
    if (APage->tab_) {
        APage->tab_ = nullptr;
        Tabs()->Delete(index);
    }
    if (wasActive) {
        // The active page went: the next one takes its place (a veto cannot keep a page that is gone).
        activePage_ = nullptr;
        SetTabIndexDirectly(-1);
        SetActivePage(next == APage ? nullptr : next);
    } else {
        // Another page went: the active page stays; its tab may have moved.
        SetTabIndexDirectly(
            activePage_ && activePage_->tab_ && activePage_->tab_->Visible() ? activePage_->tab_->Index() : -1);
        Tabs()->UpdateMainTab();
        RequestLayout();
    }
    APage->AssignPageControl(nullptr);
}

void TqxPageControl::UpdateTab(TqxTabSheet* APage) {
    if (IsLoading() || !APage->tab_) return;
    TqxTab* tab = APage->tab_;
    tab->SetCaption(APage->Caption());
    tab->SetEnabled(APage->Enabled());
    tab->SetImageIndex(APage->ImageIndex());
    tab->SetHighlighted(APage->Highlighted());
    tab->SetVisible(APage->TabVisible());
    if (APage == activePage_ && APage->tab_) SetTabIndex(APage->tab_->Visible() ? APage->tab_->Index() : -1);
}

TqxTabSheet* TqxPageControl::FindNextPage(TqxTabSheet* ACurrent, bool AGoForward, bool ACheckTabVisible) {
    if (pages_.empty()) return nullptr;
    const Integer start = IndexOfPage(ACurrent);
    if (start < 0) return AGoForward ? pages_.front() : pages_.back();
    const Integer count = PageCount();
    Integer i = start;
    while (true) {
        i = (i + (AGoForward ? 1 : count - 1)) % count;
        TqxTabSheet* page = pages_[static_cast<size_t>(i)];
        if (i == start) return page;
        if (!ACheckTabVisible || (page->TabVisible() && page->Enabled())) return page;
    }
}

void TqxPageControl::SelectNextPage(bool AGoForward, bool ACheckTabVisible) {
    TqxTabSheet* page = FindNextPage(activePage_, AGoForward, ACheckTabVisible);
    if (page && page != activePage_) SetActivePage(page);
}

void TqxPageControl::SetActivePage(TqxTabSheet* Value) {
    if (Value && Value->pageControl_ != this) return;
    ChangeActivePage(Value);
    if (activePage_ != Value) return;
    ++ChangeEventsLockCount;
    TScopeExit unlock([this] { --ChangeEventsLockCount; });
    SetTabIndex(Value && Value->tab_ && Value->tab_->Visible() ? Value->tab_->Index() : -1);
}

void TqxPageControl::ChangeActivePage(TqxTabSheet* APage) {
    if (activePage_ == APage || !DoPageChanging(APage)) return;
    TCustomForm* form = GetParentForm(this);
    TqxTabSheet* old = activePage_;
    if (form && old && form->ActiveControl() && old->ContainsControl(form->ActiveControl())) {
        form->SetActiveControl(old);
        if (form->ActiveControl() != old) {
            SetTabIndex(old->tab_ ? old->tab_->Index() : -1);
            return;
        }
    }
    if (APage) {
        APage->BringToFront();
        APage->SetVisible(true);
        if (form && old && form->ActiveControl() == old) {
            if (APage->CanFocus())
                form->SetActiveControl(APage);
            else
                form->SetActiveControl(this);
        }
    }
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
    if (!AreChangeEventsLocked() && OnPageChanging) OnPageChanging(this, NewPage, allowChange);
    return allowChange;
}

bool TqxPageControl::CanChange(Integer NewTabIndex) {
    if (!TqxCustomTabControl::CanChange(NewTabIndex)) return false;
    return NewTabIndex == -1 || NewTabIndex >= PageCount() || DoPageChanging(pages_[static_cast<size_t>(NewTabIndex)]);
}

void TqxPageControl::Change() {
    {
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
    pages_.insert(pages_.begin() + AIndex, APage);
    Tabs()->Move(index, AIndex);
    APage->tab_ = Tabs()->GetTab(AIndex);
    SetTabIndexDirectly(activePage_ && activePage_->tab_ && activePage_->tab_->Visible() ? activePage_->tab_->Index()
                                                                                         : -1);
    Tabs()->UpdateMainTab();
    UpdateTab(APage);
    SetTabIndex(AIndex);
}

void TqxPageControl::CloseActivePage() { delete activePage_; }

bool TqxPageControl::CanFocusOnClickAt(Integer X, Integer Y) {
    if (!focusable_) return false;
    const Integer tab = TabAtPos(X, Y);
    return tab != -1 && activePage_ && activePage_->tab_ == Tabs()->GetVisibleTab(tab) &&
           TqxCustomTabControl::CanFocusOnClickAt(X, Y);
}

void TqxPageControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    TqxCustomTabControl::GetTabOrderList(List);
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
    if (activePage_) activePage_->Invalidate();
}

void TqxPageControl::Loaded() {
    TqxCustomTabControl::Loaded();
    for (TqxTabSheet* page : pages_) UpdateTab(page);
    if (activePage_ && !activePage_->Enabled() && !ComponentState().Contains(csDesigning)) SetActivePage(nullptr);
}

void TqxPageControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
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
