/*
 * Keeps the tabs of a tab control, their properties and the list of visible ones, and turns
 * changes into repaints or new layouts. TqxTabs owns the tabs and keeps their index_ equal to
 * their place in it; TqxVisibleTabList holds the indexes of the visible ones in ascending order,
 * so a visible index is a position in that list. Setters report through Changed to TabChanged,
 * which asks for a layout or has the painter redraw one tab. The main, hot, pressed and focused
 * tabs are kept in the control as visible indexes. After a structural change, renumbering must
 * come before rebuilding the visible list, and the notice last.
 */
#include "controls/pagecontrol/tabs.h"

#include <algorithm>

#include "controls/pagecontrol/painter.h"
#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"

QV_DEFINE_CLASS(TqxTab) {
    c.Property(L"Caption", &TqxTab::Caption, &TqxTab::SetCaption);
    c.Property(L"Enabled", &TqxTab::Enabled, &TqxTab::SetEnabled).Default(true);
    c.Property(L"Highlighted", &TqxTab::Highlighted, &TqxTab::SetHighlighted).Default(false);
    // No fixed default fits here, because a new tab's image index starts out equal to its own
    // index; a method decides whether it is saved.
    c.Property(L"ImageIndex", &TqxTab::ImageIndex, &TqxTab::SetImageIndex).Stored(&TqxTab::IsImageIndexStored);
    c.Property(L"Selected", &TqxTab::Selected, &TqxTab::SetSelected).Default(false);
    c.Property(L"Visible", &TqxTab::Visible, &TqxTab::SetVisible).Default(true);
}
QV_DEFINE_CLASS(TqxTabs) {}
QV_DEFINE_CLASS(TqxVisibleTabList) {}

void PCError(const wchar_t* AClassName, const wchar_t* AMethodName, const String& AText) {
    throw Exception(String(AClassName) + L"." + AMethodName + L": " + AText);
}

// --- TqxTab ------------------------------------------------------------------------------

TqxTab::TqxTab(TqxTabs* ATabs, Integer AIndex) : tabs_(ATabs), index_(AIndex), storedImageIndex_(AIndex) {}

TqxTab::~TqxTab() {
    // Asked before DetachTab, which takes the tab out of the visible list that IsFocused searches.
    // Detaching here also means that a plain delete of a tab keeps the collection right.
    const bool focused = IsFocused();
    tabs_->DetachTab(index_);
    if (focused) Control()->FocusedTabVisibleIndex = -1;
}

TqxCustomTabControl* TqxTab::Control() const { return tabs_->Parent(); }

void TqxTab::SetCaption(const String& Value) {
    if (caption_ == Value) return;
    TqxCustomTabControl* control = Control();
    TqxPCCustomPainter* painter = control->Painter();
    if (!control->HandleAllocated() || !visible_ || !painter) {
        caption_ = Value;
        return;
    }
    const bool wasShown = IsShown();
    const Integer oldWidth = NormalWidth;
    const Integer oldRowExtent = control->RowExtent;
    caption_ = Value;
    NormalWidth = painter->CalculateTabNormalWidth(this);
    // With Rotate, tabs share one RowExtent, so a new caption matters to the layout only if it
    // changes that extent; otherwise the tab's own width counts. The old sizes were taken before
    // the caption changed, and an unchanged size costs at most a repaint.
    const bool sizeChanged =
        control->Rotate() ? control->CalculateRowExtent() != oldRowExtent : NormalWidth != oldWidth;
    if (sizeChanged)
        Changed(tpcLayout);
    else if (wasShown)
        Changed(tpcNotSpecified);
}

void TqxTab::SetEnabled(bool Value) {
    if (enabled_ == Value) return;
    const bool wasShown = IsShown();
    enabled_ = Value;
    if (wasShown || IsShown()) Changed(tpcEnabled);
}

void TqxTab::SetHighlighted(bool Value) {
    if (highlighted_ == Value) return;
    const bool wasShown = IsShown();
    highlighted_ = Value;
    if (wasShown || IsShown()) Changed(tpcHighlighted);
}

Integer TqxTab::ImageIndex() const { return Control()->GetImageIndex(index_); }

void TqxTab::SetImageIndex(Integer Value) {
    if (Value < 0) Value = -1;
    if (storedImageIndex_ == Value) return;
    storedImageIndex_ = Value;
    if (IsShown()) Changed(tpcLayout);
}

void TqxTab::SetSelected(bool Value) {
    if (selected_ == Value) return;
    TqxCustomTabControl* control = Control();
    if (control->IsLoading()) {
        selected_ = Value;
        return;
    }
    TqxPCCustomPainter* painter = control->Painter();
    const bool multiSelection = painter && painter->ClassOps()->AllowMultiSelection();
    if (multiSelection) {
        if (Value) {
            for (Integer i = 0; i < tabs_->Count(); ++i)
                if (i != index_ && tabs_->GetTab(i)->Selected()) {
                    // Selecting a second tab switches the control to MultiSelect; the first other
                    // selected tab found settles it.
                    control->MultiSelect = true;
                    break;
                }
        }
    } else if (Value && index_ != control->TabIndex()) {
        // Without multi-selection a tab other than the current one cannot be selected, and the
        // request is dropped silently.
        return;
    }
    const bool wasShown = IsShown();
    selected_ = Value;
    if (wasShown || IsShown()) Changed(tpcSelected);
}

void TqxTab::SetVisible(bool Value) {
    if (visible_ == Value) return;
    TqxCustomTabControl* control = Control();
    if (Value) {
        control->VisibleTabList()->Add(index_);
        visible_ = true;
        Changed(tpcLayout);
        return;
    }
    const bool followMain = control->IsTabIndexFollowingVisibility() && control->TabIndex() == index_;
    const bool wasShown = IsShown();
    control->VisibleTabList()->Remove(index_);
    visible_ = false;
    if (wasShown || control->MultiLine())
        Changed(tpcLayout);
    else if (!control->IsLoading() && !control->IsDestroying())
        control->CalculateTabsLayout();
    // The main position now names the tab that moved into the hidden one's place. With visible
    // tabs 0, 2 and 5 and main position 1, hiding tab 2 leaves 0 and 5, so TabIndex becomes 5.
    if (followMain && control->MainTabVisibleIndex != -1 &&
        control->MainTabVisibleIndex < control->VisibleTabList()->Count())
        control->SetTabIndex((*control->VisibleTabList())[control->MainTabVisibleIndex]);
}

void TqxTab::SetTextBitmap(std::unique_ptr<TBitmap> Value) { textBitmap_ = std::move(Value); }
void TqxTab::DropTextBitmap() { textBitmap_.reset(); }

TBitmap* TqxTab::PrepareNativeBitmap(Integer AWidth, Integer AHeight) {
    // The tab owns the bitmap and reuses it between calls. It is resized only when the size
    // differs, and old pixels are not cleared here. The pointer holds until DropNativeBitmap or
    // the tab's end.
    if (!nativeBitmap_) {
        nativeBitmap_ = std::make_unique<TBitmap>();
        nativeBitmap_->SetPixelFormat(pf32bit);
    }
    if (nativeBitmap_->Width() != AWidth || nativeBitmap_->Height() != AHeight) nativeBitmap_->SetSize(AWidth, AHeight);
    return nativeBitmap_.get();
}

void TqxTab::DropNativeBitmap() { nativeBitmap_.reset(); }

Integer TqxTab::VisibleIndex() const { return Control()->VisibleTabList()->IndexOfTab(index_); }

bool TqxTab::RealEnabled() const { return Control()->Enabled() && enabled_; }

bool TqxTab::IsMainTab() const {
    TqxCustomTabControl* control = Control();
    const Integer main = control->MainTabVisibleIndex;
    return main >= 0 && main < control->VisibleTabList()->Count() && (*control->VisibleTabList())[main] == index_;
}

bool TqxTab::IsHotTrack() const {
    const Integer hot = Control()->HotTrackTabVisibleIndex;
    // The -1 test is needed because a hidden tab's VisibleIndex is -1 as well and would match the
    // value for no hot tab. IsPressed and IsFocused guard against the same.
    return hot != -1 && VisibleIndex() == hot;
}

bool TqxTab::IsPressed() const {
    const Integer pressed = Control()->PressedTabVisibleIndex;
    return pressed != -1 && VisibleIndex() == pressed;
}

bool TqxTab::IsFocused() const {
    const Integer focused = Control()->FocusedTabVisibleIndex;
    return focused != -1 && VisibleIndex() == focused;
}

Integer TqxTab::NormalLongitude() const { return Control()->Rotate() ? tabs_->TabNormalHeight : NormalWidth; }

TRect TqxTab::GetNormalRect() const {
    TqxCustomTabControl* control = Control();
    // This side runs along the text, and vertical text swaps the two sides. A NormalWidth of 60
    // and a TabNormalHeight of 20 give 60 by 20, or 20 by 60 with vertical text; with Rotate,
    // RowExtent takes the place of the 60.
    const Integer along = control->Rotate() ? control->RowExtent : NormalWidth;
    if (control->IsVerticalText()) return Bounds(Left, Top, tabs_->TabNormalHeight, along);
    return Bounds(Left, Top, along, tabs_->TabNormalHeight);
}

TRect TqxTab::GetFullRect() {
    TRect r = GetNormalRect();
    const Integer visibleIndex = VisibleIndex();
    // The painter refreshes Correction for a visible tab; a hidden one keeps the last stored
    // values. The deltas are added, so a Left of -2 moves a left edge of 10 out to 8.
    if (TqxPCCustomPainter* painter = Control()->Painter(); painter && visibleIndex != -1)
        painter->GetTabCorrection(visibleIndex, Correction);
    r.Left += Correction.Left;
    r.Top += Correction.Top;
    r.Right += Correction.Right;
    r.Bottom += Correction.Bottom;
    return r;
}

// Clips the full rectangle to the area of the tab's row. A hidden, scrolled-off or fully clipped
// tab gives a zero rectangle, which TabAtPos cannot hit.
TRect TqxTab::GetVisibleRect() {
    TqxCustomTabControl* control = Control();
    const Integer visibleIndex = VisibleIndex();
    if (!visible_ || visibleIndex == -1) return TRect();
    if (!control->MultiLine() && (visibleIndex < control->FirstVisibleTab || visibleIndex > control->LastVisibleTab))
        return TRect();
    const TRect full = GetFullRect();
    const TRect area = VisibleRow < control->TopLeftRowCount ? control->TopLeftTabsRect : control->BottomRightTabsRect;
    TRect r(std::max(full.Left, area.Left), std::max(full.Top, area.Top), std::min(full.Right, area.Right),
            std::min(full.Bottom, area.Bottom));
    return r.IsEmpty() ? TRect() : r;
}

TqxTabPosition TqxTab::PaintingPosition() const {
    TqxCustomTabControl* control = Control();
    const bool side = control->TabPosition() == tpLeft || control->TabPosition() == tpRight;
    // Rows can lie on both sides of the page, so the row decides the side. With a TopLeftRowCount
    // of 1 and horizontal strips, row 0 paints as tpTop and row 1 as tpBottom.
    if (VisibleRow < control->TopLeftRowCount) return side ? tpLeft : tpTop;
    return side ? tpRight : tpBottom;
}

Integer TqxTab::PaintingPositionIndex() const {
    static const Integer kIndexes[4][3] = {{1, 2, 3}, {10, 11, 12}, {6, 4, 5}, {9, 7, 8}};
    // The side picks the row and the text direction the column, so the table depends on the order
    // of both enumerations.
    return kIndexes[PaintingPosition()][Control()->TextDirection()];
}

// A hidden tab passes -1, which TabChanged answers with a layout whatever the property.
void TqxTab::Changed(TqxPCTabPropertyChanged APropertyChanged) { tabs_->TabChanged(VisibleIndex(), APropertyChanged); }

void TqxTab::AssignTo(TPersistent* Dest) {
    auto* dest = dynamic_cast<TqxTab*>(Dest);
    if (!dest) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // These fields are written without a notice, while the image index, visibility and selection
    // go through setters that check and notify. The image index copied is the one the control
    // reports, not the stored one.
    dest->caption_ = caption_;
    dest->enabled_ = enabled_;
    dest->highlighted_ = highlighted_;
    dest->SetImageIndex(ImageIndex());
    dest->object_ = object_;
    dest->SetVisible(visible_);
    dest->SetSelected(selected_);
}

// --- TqxTabs -----------------------------------------------------------------------------

TqxTabs::TqxTabs(TqxCustomTabControl* AParent) : parent_(AParent) {}

TqxTabs::~TqxTabs() { Clear(); }

String TqxTabs::Get(Integer Index) const {
    if (Index < 0 || Index >= Count()) Error(L"Get", Index);
    return tabs_[static_cast<size_t>(Index)]->Caption();
}

TObject* TqxTabs::GetObject(Integer Index) const { return GetTab(Index)->Object(); }

void TqxTabs::Put(Integer Index, const String& S) { GetTab(Index)->SetCaption(S); }

void TqxTabs::PutObject(Integer Index, TObject* AObject) { GetTab(Index)->SetObject(AObject); }

TqxTab* TqxTabs::GetTab(Integer Index) const {
    if (Index < 0 || Index >= Count()) Error(L"GetTab", Index);
    return tabs_[static_cast<size_t>(Index)];
}

TqxTab* TqxTabs::GetVisibleTab(Integer VisibleIndex) const {
    const Integer count = VisibleTabsCount();
    if (VisibleIndex < 0 || VisibleIndex >= count)
        PCError(L"TqxTabs", L"GetVisibleTab",
                Format(LoadResString(sqxPCVisibleTabIndexError), {VisibleIndex, count - 1}));
    return parent_->VisibleTabList()->GetTab(VisibleIndex);
}

Integer TqxTabs::VisibleTabsCount() const { return parent_->VisibleTabList()->Count(); }

void TqxTabs::Insert(Integer Index, const String& S) {
    if (Index < 0 || Index > Count()) Error(L"Insert", Index);
    auto* tab = new TqxTab(this, Index);
    tab->caption_ = S;
    tabs_.insert(tabs_.begin() + Index, tab);
    // An Index equal to Count() appends, and the range is then empty. The new tab already has its
    // number; those behind it move up by one.
    RenumberTabs(Index + 1, Count() - 1);
    if (!parent_->IsLoading() && parent_->TabIndex() == -1 && Count() == 1) parent_->SetTabIndexDirectly(0);
    RebuildVisibleList();
    TabChanged(-1, tpcLayout);
}

// Serves two ways in. Called directly, it deletes the tab, whose destructor comes back through
// DetachTab and is turned away by deleting_; the entry is then erased here. When a tab is
// destroyed first, DetachTab has set notifying_, so the object is not deleted again and just its
// entry goes. The scope guard clears the flag even if Error raises.
void TqxTabs::Delete(Integer Index) {
    if (deleting_) return;
    deleting_ = true;
    TScopeExit clear([this] { deleting_ = false; });
    if (!notifying_) {
        if (Index < 0 || Index >= Count()) Error(L"Delete", Index);
        delete tabs_[static_cast<size_t>(Index)];
    }
    tabs_.erase(tabs_.begin() + Index);
    RenumberTabs(Index, Count() - 1);
    RebuildVisibleList();
    TabChanged(-1, tpcLayout);
}

void TqxTabs::Clear() {
    // Tabs are deleted from the back, so no others need renumbering on the way.
    if (tabs_.empty()) return;
    while (!tabs_.empty()) delete tabs_.back();  // each detaches itself
    TabChanged(-1, tpcLayout);
}

void TqxTabs::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    TqxTab* tab = GetTab(CurIndex);
    if (NewIndex < 0 || NewIndex >= Count()) Error(L"Move", NewIndex);
    tabs_.erase(tabs_.begin() + CurIndex);
    tabs_.insert(tabs_.begin() + NewIndex, tab);
    // NewIndex is the place after the tab has been taken out: moving 0 to 2 turns A, B, C, D into
    // B, C, A, D. Just the stretch between the two places changes numbers.
    RenumberTabs(std::min(CurIndex, NewIndex), std::max(CurIndex, NewIndex));
    RebuildVisibleList();
    TabChanged(-1, tpcLayout);
}

void TqxTabs::DetachTab(Integer Index) {
    notifying_ = true;
    TScopeExit clear([this] { notifying_ = false; });
    Delete(Index);
}

void TqxTabs::Error(const wchar_t* AMethodName, Integer Index) const {
    PCError(L"TqxTabs", AMethodName, Format(LoadResString(sqxPCTabIndexError), {Index}));
}

void TqxTabs::RenumberTabs(Integer AFirst, Integer ALast) {
    for (Integer i = AFirst; i <= ALast; ++i) tabs_[static_cast<size_t>(i)]->index_ = i;
}

void TqxTabs::RebuildVisibleList() { parent_->VisibleTabList()->Rebuild(); }

void TqxTabs::TabChanged(Integer VisibleIndex, TqxPCTabPropertyChanged APropertyChanged) {
    // Changes during loading or destruction are dropped here, so callers need not check.
    if (parent_->IsLoading() || parent_->IsDestroying()) return;
    if (VisibleIndex == -1 || APropertyChanged == tpcLayout)
        parent_->RequestLayout();
    else if (TqxPCCustomPainter* painter = parent_->Painter())
        painter->RepaintTab(VisibleIndex, APropertyChanged);
}

void TqxTabs::DropTextBitmaps() {
    for (TqxTab* tab : tabs_) tab->DropTextBitmap();
}

void TqxTabs::SetHotTrackTab(Integer VisibleIndex) {
    const Integer old = parent_->HotTrackTabVisibleIndex;
    if (old == VisibleIndex) return;
    // Stored before the notices, so that IsHotTrack gives the new answer for both tabs as they are
    // redrawn.
    parent_->HotTrackTabVisibleIndex = VisibleIndex;
    if (old != -1) TabChanged(old, tpcHotTrack);
    if (VisibleIndex != -1) TabChanged(VisibleIndex, tpcHotTrack);
}

void TqxTabs::UpdateMainTab() {
    TqxVisibleTabList* list = parent_->VisibleTabList();
    Integer value = -1;
    if (parent_->TabIndex() != -1) {
        Integer position = 0;
        list->Find(parent_->TabIndex(), position);
        // If the current tab is hidden, the next visible one stands in for it, or the last if none
        // follows. With visible tabs 0, 2 and 5, a TabIndex of 3 gives position 2, and so does 7.
        // An empty list gives -1.
        value = position == list->Count() ? list->Count() - 1 : position;
    }
    Integer old = parent_->MainTabVisibleIndex;
    if (old == value) return;
    // The list may have shrunk since; a position past its end becomes -1, which makes TabChanged
    // ask for a layout.
    if (old >= list->Count()) old = -1;
    parent_->MainTabVisibleIndex = value;
    TabChanged(old, tpcIsMainTab);
    TabChanged(value, tpcIsMainTab);
    parent_->UpdateButtonsState();
}

void TqxTabs::SetFocusedTab(Integer VisibleIndex) {
    if (VisibleIndex < 0 || VisibleIndex >= VisibleTabsCount()) VisibleIndex = -1;
    const Integer old = parent_->FocusedTabVisibleIndex;
    parent_->FocusedTabVisibleIndex = VisibleIndex;
    if (old == VisibleIndex) return;
    if (old != -1) TabChanged(old, tpcFocusedTab);
    if (VisibleIndex == -1) return;
    TabChanged(VisibleIndex, tpcFocusedTab);
    // A single line may have the focused tab scrolled off, so it is brought into view first; the
    // tab under the cursor can change with that.
    if (!parent_->MultiLine()) {
        parent_->MakeTabVisible(VisibleIndex);
        parent_->RequestLayout();
        parent_->UpdateHotTrack();
    }
}

void TqxTabs::RefreshTabImages() {
    for (TqxTab* tab : tabs_)
        if (tab->StoredImageIndex() != -1 && tab->IsShown()) tab->Changed(tpcNotSpecified);
}

// --- TqxVisibleTabList -------------------------------------------------------------------

TqxTab* TqxVisibleTabList::GetTab(Integer VisibleIndex) const {
    // Tested apart from the range check, whose text would otherwise speak of a range from 0 to -1.
    if (indexes_.empty()) PCError(L"TqxVisibleTabList", L"GetTab", LoadResString(sqxPCNoVisibleTabs));
    if (VisibleIndex < 0 || VisibleIndex >= Count())
        PCError(L"TqxVisibleTabList", L"GetTab",
                Format(LoadResString(sqxPCVisibleTabIndexError), {VisibleIndex, Count() - 1}));
    return parent_->Tabs()->GetTab(indexes_[static_cast<size_t>(VisibleIndex)]);
}

// A binary search that relies on ascending order without duplicates. On a miss, Position is where
// Index would have to be inserted: looking for 5 in 1, 4, 6 tries 4, then 6, and ends with
// Position 2. Add and UpdateMainTab depend on that.
bool TqxVisibleTabList::Find(Integer Index, Integer& Position) const {
    Integer low = 0;
    Integer high = Count() - 1;
    while (low <= high) {
        const Integer middle = (low + high) / 2;
        const Integer value = indexes_[static_cast<size_t>(middle)];
        if (value == Index) {
            Position = middle;
            return true;
        }
        if (value < Index)
            low = middle + 1;
        else
            high = middle - 1;
    }
    Position = low;
    return false;
}

void TqxVisibleTabList::Add(Integer Index) {
    Integer position = 0;
    if (!Find(Index, position)) indexes_.insert(indexes_.begin() + position, Index);
}

void TqxVisibleTabList::Remove(Integer Index) {
    Integer position = 0;
    if (Find(Index, position)) indexes_.erase(indexes_.begin() + position);
}

void TqxVisibleTabList::Rebuild() {
    indexes_.clear();
    TqxTabs* tabs = parent_->Tabs();
    // With no collection the list is left empty.
    if (!tabs) return;
    for (Integer i = 0; i < tabs->Count(); ++i)
        if (tabs->GetTab(i)->Visible()) indexes_.push_back(i);
}

Integer TqxVisibleTabList::IndexOfTab(Integer Index) const {
    Integer position = 0;
    return Find(Index, position) ? position : -1;
}
