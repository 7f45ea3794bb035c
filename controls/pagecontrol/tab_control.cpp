/*
 * Holds the tab control's settings, its choice of style painter, its main tab and its window
 * events. Most setters store a value and call RequestLayout, which recomputes the tabs, realigns
 * the children and invalidates the window; it does nothing while the control is loading, being
 * destroyed, without a handle or already in a layout. Painting and the client rectangle are
 * delegated to the painter that SetStyle obtains from the painters factory, and painter_ may be
 * null, so code here tests it before use. While loading, the tab index is only stored, and Loaded
 * applies it afterwards with the change events locked.
 */
#include "controls/pagecontrol/tab_control.h"

#include <algorithm>

#include "controls/pagecontrol/painters_factory.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"

QV_RESOURCE_STRING(sqxPCStyleNoRotation, L"%s style does not support rotation of tabs");

QV_DEFINE_CLASS(TqxCustomTabControl) {
    using T = TqxCustomTabControl;
    c.Declare(L"HideTabs", &T::HideTabs, &T::SetHideTabs).Default(false);
    c.Declare(L"HotTrack", &T::HotTrack, &T::SetHotTrack).Default(false);
    c.Declare(L"ImageBorder", &T::ImageBorder, &T::SetImageBorder).Default(0);
    c.Declare(L"Images", &T::Images, &T::SetImages);
    c.Declare(L"MaxRotatedTabWidth", &T::MaxRotatedTabWidth, &T::SetMaxRotatedTabWidth).Default(0);
    c.Declare(L"MultiLine", &T::MultiLine, &T::SetMultiLine).Default(false);
    c.Declare(L"NavigatorPosition", &T::NavigatorPosition, &T::SetNavigatorPosition).Default(npRightTop);
    c.Declare(L"Options", &T::Options, &T::SetOptions).Default(TqxPCOptions{pcoGradient, pcoGradientClientArea});
    c.Declare(L"OwnerDraw", &T::OwnerDraw, &T::SetOwnerDraw).Default(false);
    c.Declare(L"RaggedRight", &T::RaggedRight, &T::SetRaggedRight).Default(false);
    c.Declare(L"Rotate", &T::Rotate, &T::SetRotate).Default(false);
    c.Declare(L"ScrollOpposite", &T::ScrollOpposite, &T::SetScrollOpposite).Default(false);
    c.Declare(L"ShowFrame", &T::ShowFrame, &T::SetShowFrame).Default(false);
    c.Declare(L"Style", &T::Style, &T::SetStyle).Default(0);
    c.Declare(L"TabHeight", &T::TabHeight, &T::SetTabHeight).Default(0);
    c.Declare(L"TabPosition", &T::TabPosition, &T::SetTabPosition).Default(tpTop);
    c.Declare(L"TabSlants", &T::TabSlants, &T::SetTabSlants);
    c.Declare(L"TabWidth", &T::TabWidth, &T::SetTabWidth).Default(0);
    c.Declare(L"LookAndFeel", &T::LookAndFeel, &T::SetLookAndFeel);
    c.Declare(L"OnChange", &T::OnChange, &T::OnChange);
    c.Declare(L"OnCanClose", &T::OnCanClose, &T::OnCanClose);
    c.Declare(L"OnDrawTab", &T::OnDrawTab, &T::OnDrawTab);
    c.Declare(L"OnDrawTabEx", &T::OnDrawTabEx, &T::OnDrawTabEx);
    c.Declare(L"OnGetImageIndex", &T::OnGetImageIndex, &T::OnGetImageIndex);
    c.Declare(L"OnChanging", &T::OnChanging, &T::OnChanging);
}

TqxCustomTabControl::TqxCustomTabControl(TComponent* AOwner) : TqxControl(AOwner) {
    SetControlStyle(ControlStyle() + csAcceptsControls + csCaptureMouse + csClickEvents + csDoubleClicks + csOpaque);
    visibleTabList_ = std::make_unique<TqxVisibleTabList>(this);
    // Changing the bounds can lead to Resize and so to RequestLayout before the tabs exist, which
    // is why RequestLayout tests tabs_.
    SetBounds(Left(), Top(), 289, 193);
    tabSlants_ = std::make_unique<TqxTabSlants>(this);
    heldPress_ = std::make_unique<TqxHeldPress>(this, qxPCNavigatorFirstRepeat, qxPCNavigatorRepeat);
    heldPress_->OnStep = TNotifyEvent(this, &TqxCustomTabControl::PressStep);
    heldPress_->OnEnd = TNotifyEvent(this, &TqxCustomTabControl::PressEnded);
    SetTabStop(true);
    imageList_ = std::make_unique<TqxPCImageList>(this);
    imageList_->OnChange = TNotifyEvent(this, &TqxCustomTabControl::ImageListChangedHandler);
    imageList_->OnPrepareBitmap = TEvent<void(TBitmap*)>(this, &TqxCustomTabControl::PrepareImageBitmap);
    tabs_ = std::make_unique<TqxTabs>(this);
    // Has to follow the creation of tabs_, because SetStyle drops the tabs' text bitmaps when it
    // installs a painter.
    SetStyle(qxPCDefaultStyle);
    // No dialog is created at design time, so goDialog_ stays null there.
    if (!ComponentState().Contains(csDesigning)) {
        goDialog_ = std::make_unique<TqxPCGoDialog>(this);
        goDialog_->OnTabClick = TEvent<void(Integer)>(this, &TqxCustomTabControl::GoDialogClick);
    }
}

TqxCustomTabControl::~TqxCustomTabControl() {
    tabSlants_.reset();
    heldPress_.reset();
    goDialog_.reset();
    imageList_.reset();
    tabs_.reset();
    if (painter_) {
        // Clears painter_ before the painter goes, so code that runs during its release finds
        // none. The factory takes the painter back while it exists; otherwise it is deleted
        // directly.
        TqxPCCustomPainter* painter = std::exchange(painter_, nullptr);
        if (TqxPCPaintersFactory* factory = PCPaintersFactory())
            factory->ReleasePainterInstance(painter);
        else
            delete painter;
    }
    visibleTabList_.reset();
}

void TqxCustomTabControl::PrepareImageBitmap(TBitmap* ABitmap) {
    // Relies on TabContentData describing the tab whose image is being drawn, which
    // DrawTabImageAndText ensures by filling it before it calls the image list.
    if (painter_)
        painter_->PrepareTabContentBitmap(ABitmap, painter_->TabContentData.ImageRect,
                                          painter_->TabContentData.TabVisibleIndex);
}

// --- settings

void TqxCustomTabControl::SetHideTabs(bool Value) {
    if (hideTabs_ == Value) return;
    hideTabs_ = Value;
    Invalidate();
    Realign();
}

void TqxCustomTabControl::SetHotTrack(bool Value) {
    if (hotTrack_ == Value) return;
    hotTrack_ = Value;
    UpdateHotTrack();
}

void TqxCustomTabControl::SetImageBorder(Integer Value) {
    // A negative border is ignored, unlike a negative MaxRotatedTabWidth, which is taken as zero.
    if (Value < 0 || imageBorder_ == Value) return;
    imageBorder_ = Value;
    if (tabs_->VisibleTabsCount() > 0) RequestLayout();
}

Integer TqxCustomTabControl::MaxRotatedTabWidth() const {
    // Zero passes through unchanged, while a positive limit is raised to the painter's minimum: 10
    // with a minimum of 30 reads as 30. The minimum belongs to the painter, so the result can
    // change with the style.
    if (maxRotatedTabWidth_ > 0 && painter_) return std::max(maxRotatedTabWidth_, painter_->GetMinTabNormalWidth());
    return maxRotatedTabWidth_;
}

void TqxCustomTabControl::SetMaxRotatedTabWidth(Integer Value) {
    if (Value < 0) Value = 0;
    if (Value > 0 && painter_) Value = std::max(Value, painter_->GetMinTabNormalWidth());
    if (maxRotatedTabWidth_ == Value) return;
    maxRotatedTabWidth_ = Value;
    if (rotate_ && tabs_->VisibleTabsCount() > 0) RequestLayout();
}

void TqxCustomTabControl::SetMultiLine(bool Value) {
    if (multiLine_ == Value) return;
    multiLine_ = Value;
    RequestLayout();
}

void TqxCustomTabControl::SetNavigatorPosition(TqxPCNavigatorPosition Value) {
    if (navigatorPosition_ == Value) return;
    navigatorPosition_ = Value;
    RequestLayout();
}

void TqxCustomTabControl::SetOptions(TqxPCOptions Value) {
    if (options_ == Value) return;
    // Compares the two sets with pcoSort removed from both, so switching only that option stores
    // it without a new layout.
    const bool onlySort = (options_ - TqxPCOptions{pcoSort}) == (Value - TqxPCOptions{pcoSort});
    options_ = Value;
    if (!onlySort) RequestLayout();
}

void TqxCustomTabControl::SetOwnerDraw(bool Value) {
    if (ownerDraw_ == Value) return;
    ownerDraw_ = Value;
    Invalidate();
}

void TqxCustomTabControl::SetRaggedRight(bool Value) {
    if (raggedRight_ == Value) return;
    raggedRight_ = Value;
    if (multiLine_) RequestLayout();
}

void TqxCustomTabControl::SetRotate(bool Value) {
    if (rotate_ == Value) return;
    // A style that cannot rotate makes this throw before anything is stored. SetStyle treats the
    // same conflict the other way round and silently turns rotation off.
    if (Value && painter_ && !painter_->ClassOps()->AllowRotate())
        throw Exception(Format(LoadResString(sqxPCStyleNoRotation), {painter_->ClassOps()->GetStyleName()}));
    rotate_ = Value;
    RequestLayout();
}

void TqxCustomTabControl::SetScrollOpposite(bool Value) {
    if (scrollOpposite_ == Value) return;
    scrollOpposite_ = Value;
    if (!multiLine_) return;
    // The rows are rearranged only when there is a main tab and the style allows its rows to move;
    // otherwise realigning is enough.
    if (MainTabVisibleIndex != -1 && painter_ && painter_->ClassOps()->AllowTabRowsRearrangement()) {
        ArrangeRows();
        Realign();
        Invalidate();
    } else {
        Realign();
    }
}

void TqxCustomTabControl::SetShowFrame(bool Value) {
    if (showFrame_ == Value) return;
    showFrame_ = Value;
    RequestLayout();
}

void TqxCustomTabControl::SetTabHeight(SmallInt Value) {
    if (tabHeight_ == Value) return;
    tabHeight_ = Value;
    RequestLayout();
}

void TqxCustomTabControl::SetTabPosition(TqxTabPosition Value) {
    if (tabPosition_ == Value) return;
    tabPosition_ = Value;
    RequestLayout();
}

void TqxCustomTabControl::SetTabSlants(TqxTabSlants* Value) { tabSlants_->Assign(Value); }

void TqxCustomTabControl::SetTabWidth(SmallInt Value) {
    if (tabWidth_ == Value) return;
    tabWidth_ = Value;
    RequestLayout();
}

// --- style

void TqxCustomTabControl::SetStyle(TqxPCStyleID Value) {
    // The default style means following the look-and-feel: the painter is chosen from it now and
    // again whenever it changes.
    if (Value == qxPCDefaultStyle) {
        storedStyle_ = qxPCDefaultStyle;
        UpdateStyleByLookAndFeel();
        return;
    }
    // The same style is still processed when there is no painter yet, so a first call can install
    // one.
    if (Value == storedStyle_ && painter_) return;
    TqxPCPaintersFactory* factory = PCPaintersFactory();
    if (!factory) return;
    const TqxPCPainterClass painterClass = factory->GetPainterClass(Value);
    if (!painterClass) return;
    storedStyle_ = Value;
    // Two style ids may lead to the same painter class; the new id is then kept and the painter
    // stays.
    if (painter_ && painter_->ClassType() == painterClass.ClassInfo()) return;
    TqxPCCustomPainter* newPainter = factory->GetPainterInstance(painterClass, this);
    // The new painter is obtained and put in place before the old one is released, so painter_
    // does not point to a released painter in between.
    factory->ReleasePainterInstance(std::exchange(painter_, newPainter));
    // Written directly, since SetRotate would request a layout of its own and one follows below
    // anyway.
    if (rotate_ && !painter_->ClassOps()->AllowRotate()) rotate_ = false;
    tabs_->DropTextBitmaps();
    RequestLayout();
    if (HandleAllocated())
        RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_NOERASE);
}

void TqxCustomTabControl::UpdateStyleByLookAndFeel() {
    if (storedStyle_ != qxPCDefaultStyle) return;
    TqxPCPaintersFactory* factory = PCPaintersFactory();
    if (!factory) return;  // no style registered: nothing to draw with
    TqxPCStyleID id = factory->GetStyleIDByLookAndFeel(LookAndFeel());
    // Without a style that matches the look-and-feel, the factory's default for it is used.
    if (id == qxPCNoStyle) id = factory->GetDefaultStyleID(LookAndFeel());
    SetStyle(id);
    // SetStyle has just stored the concrete id. Without this line the control would stop following
    // the look-and-feel after the first update.
    storedStyle_ = qxPCDefaultStyle;
}

void TqxCustomTabControl::LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) {
    TqxControl::LookAndFeelChanged(Sender, AChangedValues);
    UpdateStyleByLookAndFeel();
    // Needed even after the style update, because SetStyle returns early when the painter class
    // stays the same, though sizes and native painting may have changed.
    RequestLayout();
    if (AChangedValues.Contains(lfvNativeStyle) && HandleAllocated())
        RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

// --- the main tab

bool TqxCustomTabControl::AreChangeEventsLocked() const {
    // A counter rather than a flag, so that locks can be nested.
    return ChangeEventsLockCount > 0 || IsLoading() || ComponentState().Contains(csDesigning);
}

bool TqxCustomTabControl::CanChange(Integer) {
    bool allowChange = true;
    // The new index is not passed to the handler, which can only allow or refuse the change. With
    // events locked, the change is allowed without asking.
    if (!AreChangeEventsLocked() && OnChanging) OnChanging(this, allowChange);
    return allowChange;
}

void TqxCustomTabControl::Change() {
    if (!AreChangeEventsLocked() && OnChange) OnChange(this);
}

// Sets the field alone: no range check, no events and no update of the main tab.
void TqxCustomTabControl::SetTabIndexDirectly(Integer Value) { tabIndex_ = Value; }

// Refuses values outside -1 to Count - 1, asks CanChange, moves the main tab, then reports through
// Change and brings the layout in line. OnChange runs before the rows or the scrolling are
// updated.
void TqxCustomTabControl::SetTabIndex(Integer Value) {
    if (IsLoading()) {
        // Stored unchecked, because the tabs may not have been read yet; Loaded passes it through
        // the full path later.
        tabIndex_ = Value;
        return;
    }
    if (Value < -1 || Value >= tabs_->Count()) return;
    // When the index follows visibility, choosing a hidden tab means choosing none.
    if (IsTabIndexFollowingVisibility() && Value != -1 && !tabs_->GetTab(Value)->Visible()) Value = -1;
    if (Value == tabIndex_ || !CanChange(Value)) return;
    // Passes through "no main tab" first, so that the old one is given up and selection and focus
    // are cleared before the new one is set.
    tabIndex_ = -1;
    tabs_->UpdateMainTab();
    for (Integer i = 0; i < tabs_->Count(); ++i) tabs_->GetTab(i)->SetSelected(false);
    tabs_->SetFocusedTab(-1);
    tabIndex_ = Value;
    tabs_->UpdateMainTab();
    Change();
    if (!multiLine_) {
        // Scrolls the new main tab into view before the layout. In multi-line mode the rows are
        // rearranged instead, if the style allows it.
        if (MainTabVisibleIndex != -1) MakeTabVisible(MainTabVisibleIndex);
        RequestLayout();
    } else if (painter_ && painter_->ClassOps()->AllowTabRowsRearrangement()) {
        ArrangeRows();
        Realign();
        Invalidate();
    }
    UpdateButtonsState();
    UpdateHotTrack();
}

// --- virtual operations

bool TqxCustomTabControl::CanCloseActivePage() {
    bool canClose = true;
    if (OnCanClose) OnCanClose(this, canClose);
    return canClose;
}

void TqxCustomTabControl::CloseActivePage() {
    if (tabIndex_ != -1) tabs_->Delete(tabIndex_);
}

bool TqxCustomTabControl::CanFocusTab(Integer TabIndex) {
    TqxTab* tab = tabs_->GetTab(TabIndex);
    return tab->Visible() && tab->RealEnabled();
}

Integer TqxCustomTabControl::GetImageIndex(Integer TabIndex) {
    Integer index = tabs_->GetTab(TabIndex)->StoredImageIndex();
    if (OnGetImageIndex) OnGetImageIndex(this, TabIndex, index);
    // Checked after the handler, so its answer must pass the same range test. With 12 images, 11
    // is the last valid index and 12 gives -1, which callers take as no image.
    if (index < 0) return -1;
    TImageList* images = Images();
    if (images && images->Width() > 0 && images->Height() > 0 && index < images->Count()) return index;
    return -1;
}

void TqxCustomTabControl::RequestLayout() {
    if (IsLoading() || IsDestroying() || InLayout || !HandleAllocated() || !tabs_) return;
    InLayout = true;
    // Clears the flag on an exception too; otherwise no layout would ever run again.
    TScopeExit leave([this] { InLayout = false; });
    // Writes the raised value back, so the stored limit itself grows to the painter's minimum.
    maxRotatedTabWidth_ = MaxRotatedTabWidth();
    // Turned captions are cached at their old size and look, so they must go before the tabs are
    // measured and drawn again.
    tabs_->DropTextBitmaps();
    CalculateTabsLayout();
    tabs_->RefreshTabImages();
    if (Images() && Images()->Count() > 0 && painter_)
        imageList_->SetRotationAngle(painter_->IsNativePainting() ? qxraNone : TextDirection());
    Realign();
    Invalidate();
    tabs_->UpdateMainTab();
    UpdateHotTrack();
}

// --- window

void TqxCustomTabControl::Paint() {
    if (!painter_) return;
    // Drawing a tab takes its content out of the clip region, so the region is saved first and
    // restored even if painting throws.
    painter_->SaveClipRgn();
    TScopeExit restore([this] { painter_->RestoreClipRgn(); });
    painter_->Paint();
}

void TqxCustomTabControl::Loaded() {
    TqxControl::Loaded();
    RequestLayout();
    if (tabIndex_ == -1) return;
    const Integer streamed = tabIndex_;
    // Reset so that SetTabIndex sees a change; with the streamed value still in place it would
    // return at once without setting the main tab.
    tabIndex_ = -1;
    // Restoring a saved index is not a user's change, so OnChanging and OnChange stay silent.
    ++ChangeEventsLockCount;
    TScopeExit unlock([this] { --ChangeEventsLockCount; });
    SetTabIndex(streamed);
}

TRect TqxCustomTabControl::GetPageClientRectForAlign() {
    // The painter cannot give a meaningful rectangle before the tabs are laid out, so the saved
    // one is used while loading, or the whole control if none was read.
    if (IsLoading()) return streamedClientRectRead_ ? streamedClientRect_ : TRect(0, 0, Width(), Height());
    TRect r(0, 0, Width(), Height());
    if (painter_) painter_->GetPageClientRect(r);
    return r;
}

// The incoming rectangle is ignored; the page area replaces it.
void TqxCustomTabControl::AdjustClientRect(TRect& Rect) { Rect = GetPageClientRectForAlign(); }

void TqxCustomTabControl::DefineProperties(TFiler* Filer) {
    TqxControl::DefineProperties(Filer);
    const TRect r = GetPageClientRectForAlign();
    auto reader = [this](Integer TRect::*ASide, bool AMarksRead) {
        return [this, ASide, AMarksRead](TReader* Reader) {
            streamedClientRect_.*ASide = Reader->ReadInteger();
            // Only the reader for Top sets this mark, since that side is always written, while
            // Left and Bottom are left out when they are zero.
            if (AMarksRead) streamedClientRectRead_ = true;
        };
    };
    auto writer = [this](Integer TRect::*ASide) {
        // Computes the rectangle again at the moment of writing instead of using the one taken
        // above.
        return [this, ASide](TWriter* Writer) { Writer->WriteInteger(GetPageClientRectForAlign().*ASide); };
    };
    Filer->DefineProperty(L"ClientRectLeft", reader(&TRect::Left, false), writer(&TRect::Left), r.Left != 0);
    Filer->DefineProperty(L"ClientRectTop", reader(&TRect::Top, true), writer(&TRect::Top), true);
    Filer->DefineProperty(L"ClientRectRight", reader(&TRect::Right, false), writer(&TRect::Right), true);
    Filer->DefineProperty(L"ClientRectBottom", reader(&TRect::Bottom, false), writer(&TRect::Bottom), r.Bottom != 0);
}

void TqxCustomTabControl::FontChanged() {
    TqxControl::FontChanged();
    // Copied before the layout, so that it runs with the new font on the canvas.
    QxCanvas()->GetFont()->Assign(Font());
    RequestLayout();
}

void TqxCustomTabControl::FocusChanged() {
    TqxControl::FocusChanged();
    // The index is checked against the current visible count as well as -1, because it may not
    // have been updated since tabs were removed.
    if (painter_ && MainTabVisibleIndex != -1 && MainTabVisibleIndex < tabs_->VisibleTabsCount() &&
        tabs_->GetVisibleTab(MainTabVisibleIndex)->IsShown())
        painter_->RepaintTab(MainTabVisibleIndex, tpcFocused);
}

void TqxCustomTabControl::CMEnabledChanged(TMessage& Message) {
    TqxControl::CMEnabledChanged(Message);
    Invalidate();
}

void TqxCustomTabControl::CMParentColorChanged(TMessage& Message) {
    TqxControl::CMParentColorChanged(Message);
    Invalidate();
}

void TqxCustomTabControl::WMPrintClient(TWMPaint& Message) {
    if (AllowPrintClient()) {
        TqxControl::WMPrintClient(Message);
        return;
    }
    // Reports the message as handled without painting anything.
    Message.Result = 1;
}

void TqxCustomTabControl::CreateHandle() {
    TqxControl::CreateHandle();
    // Earlier requests were dropped for lack of a handle, so this is the first point at which the
    // layout can run.
    RequestLayout();
    Realign();
}

void TqxCustomTabControl::Resize() {
    TqxControl::Resize();
    RequestLayout();
    // Repeated here because RequestLayout returns without realigning when one of its conditions
    // fails, for instance during loading.
    Realign();
    if (painter_ && painter_->NeedRedrawOnResize() && HandleAllocated())
        RedrawWindow(WindowHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}
