// The selection of a database controller in grid mode. Only a window of the
// data set is loaded there, so a selected record is kept as its data set
// bookmark, in data set order without duplicates, with one selection entry per
// bookmark; the anchor of a range is a bookmark too.
#pragma once

#include <vector>

#include "controls/data/controller/data_focus.h"
#include "framework/data/data_types.h"

class TqxDBDataController;

class TqxDBDataSelection : public TqxDataSelection {
    QV_CLASS(TqxDBDataSelection, TqxDataSelection)
public:
    TqxDBDataSelection(TqxCustomDataControllerInfo* AInfo, TqxDBDataController* ADataController)
        : TqxDataSelection(AInfo), dataController_(ADataController) {}

    void ClearAnchor() override;
    void InternalAdd(Integer APosition, Integer ARowIndex, Integer ALevel, Integer ARecordIndex) override;
    void InternalClear() override;
    void InternalDelete(Integer APosition) override;
    void InternalDeleteMarked(const std::vector<bool>& AMarked) override;
    bool FindByRowIndex(Integer ARowIndex, Integer& APosition) const override;

    const std::vector<TBookmark>& Bookmarks() const { return bookmarks_; }
    std::vector<TBookmark>& Bookmarks() { return bookmarks_; }
    TBookmark AnchorBookmark;
    // The data set's bookmark of a loaded row; empty outside grid mode.
    TBookmark GetRowBookmark(Integer ARowIndex) const;
    // A halving search in data set order: found, or the place it would take.
    bool FindBookmark(const TBookmark& ABookmark, Integer& APosition) const;
    // One entry per bookmark: entries are added or removed at the end.
    void SyncEntriesWithBookmarks();
    // Drops empty bookmarks and those no longer valid; true when any went.
    bool DropInvalidBookmarks();

private:
    bool IsGridMode() const;
    TqxDBDataController* dataController_;
    std::vector<TBookmark> bookmarks_;
    bool internalUpdate_ = false;
};
