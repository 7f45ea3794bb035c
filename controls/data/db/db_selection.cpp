/*
 * Keeps a list of data set bookmarks parallel to the inherited selection entries while the
 * controller is in grid mode. An insertion or deletion goes to the base class first and is then
 * repeated at the same position in the bookmarks. Finding a row there means a binary search by the
 * provider's CompareBookmarks, so the list has to stay in that order. Code that changes the list
 * through Bookmarks() must call SyncEntriesWithBookmarks afterwards to bring the entry count back
 * in line.
 */
#include "controls/data/db/db_selection.h"

#include "controls/data/db/db_controller.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

bool TqxDBDataSelection::IsGridMode() const { return dataController_->IsGridMode(); }

void TqxDBDataSelection::ClearAnchor() {
    TqxDataSelection::ClearAnchor();
    AnchorBookmark.clear();
}

void TqxDBDataSelection::InternalAdd(Integer APosition, Integer ARowIndex, Integer ALevel, Integer ARecordIndex) {
    TqxDataSelection::InternalAdd(APosition, ARowIndex, ALevel, ARecordIndex);
    if (!IsGridMode() || internalUpdate_) return;
    const TBookmark bookmark = GetRowBookmark(ARowIndex);
    // A position outside the list means the end: with three bookmarks, -1 and 4 both append, while
    // 1 goes before the second.
    if (APosition < 0 || APosition > static_cast<Integer>(bookmarks_.size()))
        bookmarks_.push_back(bookmark);
    else
        bookmarks_.insert(bookmarks_.begin() + APosition, bookmark);
}

void TqxDBDataSelection::InternalClear() {
    TqxDataSelection::InternalClear();
    bookmarks_.clear();
}

void TqxDBDataSelection::InternalDelete(Integer APosition) {
    TqxDataSelection::InternalDelete(APosition);
    if (!IsGridMode() || internalUpdate_ || APosition < 0 || APosition >= static_cast<Integer>(bookmarks_.size()))
        return;
    // Compared before the erase, while the slot still holds the removed bookmark.
    if (bookmarks_[static_cast<size_t>(APosition)] == AnchorBookmark) ClearAnchor();
    bookmarks_.erase(bookmarks_.begin() + APosition);
}

void TqxDBDataSelection::InternalDeleteMarked(const std::vector<bool>& AMarked) {
    TqxDataSelection::InternalDeleteMarked(AMarked);
    if (!IsGridMode() || internalUpdate_) return;
    size_t kept = 0;
    for (size_t i = 0; i < bookmarks_.size(); ++i) {
        if (i < AMarked.size() && AMarked[i]) {
            if (bookmarks_[i] == AnchorBookmark) ClearAnchor();
            continue;
        }
        bookmarks_[kept++] = std::move(bookmarks_[i]);
    }
    bookmarks_.resize(kept);
}

bool TqxDBDataSelection::FindByRowIndex(Integer ARowIndex, Integer& APosition) const {
    if (!IsGridMode()) return TqxDataSelection::FindByRowIndex(ARowIndex, APosition);
    return FindBookmark(GetRowBookmark(ARowIndex), APosition);
}

TBookmark TqxDBDataSelection::GetRowBookmark(Integer ARowIndex) const {
    return dataController_->DBProvider()->GetRowBookmark(ARowIndex);
}

bool TqxDBDataSelection::FindBookmark(const TBookmark& ABookmark, Integer& APosition) const {
    TqxDBDataProvider* provider = dataController_->DBProvider();
    Integer low = 0;
    Integer high = static_cast<Integer>(bookmarks_.size()) - 1;
    // Example with bookmarks A, C, E and D wanted: C is too small, so low becomes 2; E is too
    // large, so high becomes 1. The loop ends with APosition 2, where D belongs. An empty list
    // gives 0.
    while (low <= high) {
        const Integer middle = low + (high - low) / 2;
        const Integer compare = provider->CompareBookmarks(bookmarks_[static_cast<size_t>(middle)], ABookmark);
        if (compare == 0) {
            APosition = middle;
            return true;
        }
        if (compare < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    APosition = low;
    return false;
}

void TqxDBDataSelection::SyncEntriesWithBookmarks() {
    // The flag keeps InternalAdd and the delete overrides away from the bookmarks, which are
    // already right here.
    internalUpdate_ = true;
    TScopeExit done([&] { internalUpdate_ = false; });
    SetInternalCount(static_cast<Integer>(bookmarks_.size()));
}

bool TqxDBDataSelection::DropInvalidBookmarks() {
    TqxDBDataProvider* provider = dataController_->DBProvider();
    bool dropped = false;
    // Runs from the end, so a deletion does not shift the bookmarks still to be checked.
    for (Integer i = static_cast<Integer>(bookmarks_.size()) - 1; i >= 0; --i) {
        const TBookmark& bookmark = bookmarks_[static_cast<size_t>(i)];
        if (!bookmark.empty() && provider->BookmarkValid(bookmark)) continue;
        InternalDelete(i);
        dropped = true;
    }
    if (dropped) Changed();
    return dropped;
}

QV_DEFINE_CLASS(TqxDBDataSelection) {}
