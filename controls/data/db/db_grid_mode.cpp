// Grid mode of the database controller: only the data link's buffer of records
// is loaded, so selection, incremental search and the reaction to data set
// changes work on the data set itself, selected records kept as bookmarks.
#include <algorithm>

#include "controls/data/db/db_controller.h"
#include "controls/data/db/db_selection.h"
#include "controls/data/storage/data_texts.h"
#include "controls/data/storage/data_utils.h"
#include "framework/data/data_link.h"
#include "framework/data/data_set.h"
#include "framework/rtl/resource_strings.h"
#include "framework/rtl/scope_guard.h"

namespace {

// The provider's notification lock with the data set's position saved: the
// position comes back, then the lock goes, whatever happens between.
class TWalkScope {
public:
    // If SavePosition throws, the object is not constructed and its destructor does not run, so
    // the local guard has to release the lock here.
    explicit TWalkScope(TqxDBDataProvider* AProvider) : provider_(AProvider) {
        provider_->BeginNotifyLock();
        TScopeExit unlock([&] {
            if (!saved_) provider_->EndNotifyLock();
        });
        provider_->SavePosition();
        saved_ = true;
    }
    ~TWalkScope() {
        // Declared before the restoring call so that it runs after it: the data set goes back to
        // its place while its controls are still disabled.
        TScopeExit unlock([&] { provider_->EndNotifyLock(); });
        provider_->RestorePosition();
    }
    TWalkScope(const TWalkScope&) = delete;
    TWalkScope& operator=(const TWalkScope&) = delete;

private:
    TqxDBDataProvider* provider_;
    bool saved_ = false;
};

}  // namespace

// Controller: selection -----------------------------------------------------------------

TqxDBDataSelection* TqxDBDataController::DBSelection() const {
    return static_cast<TqxDBDataSelection*>(DataControllerInfo()->Selection());
}

void TqxDBDataController::CheckGridMode() const {
    // The bookmark getters have no meaning for rows loaded as records, so they throw instead of
    // answering with something empty.
    if (!IsGridMode()) throw EqxInvalidDataControllerOperation(LoadResString(sqxDataControllerNotInGridMode));
}

TBookmark TqxDBDataController::GetAnchorBookmark() const {
    CheckGridMode();
    return DBSelection()->AnchorBookmark;
}

TBookmark TqxDBDataController::GetSelectedBookmark(Integer AIndex) {
    CheckGridMode();
    // When the selection is just the focused row there is no list to index, and AIndex is not
    // used.
    if (IsFocusSelection()) return DBProvider()->GetRowBookmark(GetFocusedRowIndex());
    return DBSelection()->Bookmarks().at(static_cast<size_t>(AIndex));
}

Integer TqxDBDataController::GetSelectionAnchorRowIndex() const {
    // In grid mode the anchor is a bookmark and its record may lie outside the buffer, so no row
    // index is given; IsSelectionAnchorSet is the way to ask whether there is one.
    return IsGridMode() ? -1 : TqxCustomDataController::GetSelectionAnchorRowIndex();
}

bool TqxDBDataController::IsSelectionAnchorSet() const {
    return IsGridMode() ? !DBSelection()->AnchorBookmark.empty() : TqxCustomDataController::IsSelectionAnchorSet();
}

void TqxDBDataController::SetSelectionAnchor(Integer ARowIndex) {
    if (!IsGridMode()) {
        TqxCustomDataController::SetSelectionAnchor(ARowIndex);
        return;
    }
    DataControllerInfo()->CheckRowIndex(ARowIndex);
    DBSelection()->AnchorBookmark = DBSelection()->GetRowBookmark(ARowIndex);
}

void TqxDBDataController::SelectFromAnchor(Integer ARowIndex, bool AKeepSelection) {
    if (!IsGridMode()) {
        TqxCustomDataController::SelectFromAnchor(ARowIndex, AKeepSelection);
        return;
    }
    DataControllerInfo()->CheckRowIndex(ARowIndex);
    // Without an anchor nothing is selected, but a bad row index has already been reported.
    if (IsSelectionAnchorSet()) SelectRange(DBSelection()->GetRowBookmark(ARowIndex), AKeepSelection);
}

// In grid mode the link's active record is the buffer row the data set stands on, so a walk can
// ask about each record it reaches.
bool TqxDBDataController::CanSelectCurrentRecord() { return CanSelectRow(DBProvider()->DataLink()->ActiveRecord()); }

// Walks the whole data set and collects a bookmark for each record that may be selected. On the
// way out the guards unwind in a fixed order: the entries are matched to the bookmarks, the
// position is restored and the lock released, and only then are the listeners told.
void TqxDBDataController::SelectAll() {
    TDataSet* dataSet = DataSet();
    if (!IsGridMode() || !dataSet) {
        TqxCustomDataController::SelectAll();
        return;
    }
    TqxDBDataSelection* selection = DBSelection();
    std::vector<TBookmark>& bookmarks = selection->Bookmarks();
    bool done = false;
    // Declared first, run last: the notification and the view, in every case.
    TScopeExit notify([&] {
        selection->Changed();
        DataControllerInfo()->CheckInfoChanges();
    });
    {
        TWalkScope walk(DBProvider());
        TScopeExit resize([&] {
            // A walk broken off by an exception leaves an empty selection, not a part of one.
            if (!done) bookmarks.clear();
            selection->SyncEntriesWithBookmarks();
        });
        dataSet->First();
        selection->InternalClear();
        while (!dataSet->Eof()) {
            if (CanSelectCurrentRecord()) bookmarks.push_back(dataSet->GetBookmark());
            dataSet->Next();
        }
        done = true;
    }
}

// Handles the common cases of a selection that shrinks or grows by one record at the end away from
// the anchor, without walking the range. It needs a non-empty list in data set order. True means
// the list is final; false means it is unchanged and the caller must do the full walk. The data
// set may have been moved either way, which the caller's TWalkScope undoes.
bool TqxDBDataController::SelectRangeShortcut(const TBookmark& ALower, const TBookmark& AUpper, bool ADownwards) {
    TDataSet* dataSet = DataSet();
    TqxDBDataProvider* provider = DBProvider();
    std::vector<TBookmark>& bookmarks = DBSelection()->Bookmarks();
    const auto same = [&](const TBookmark& A, const TBookmark& B) { return provider->CompareBookmarks(A, B) == 0; };
    const size_t count = bookmarks.size();
    // Both ends on one record: the selection shrinks to the anchor's record, or to nothing when
    // that record may not be selected.
    if (same(ALower, AUpper)) {
        bookmarks.clear();
        dataSet->GotoBookmark(ALower);
        if (CanSelectCurrentRecord()) bookmarks.push_back(ALower);
        return true;
    }
    if (ADownwards) {
        // With records 3, 4, 5 selected from anchor 3, a new upper end of 4 equals the last but
        // one bookmark, so dropping 5 is all that is left to do.
        if (count >= 2 && same(bookmarks[count - 2], AUpper)) {
            // Back by one record.
            if (!same(bookmarks.front(), ALower)) return false;
            bookmarks.pop_back();
            return true;
        }
        // With 3 and 4 selected and a new upper end of 5, the record before 5 has to be the last
        // one selected. Bof after Prior means there was no record before it.
        dataSet->GotoBookmark(AUpper);
        dataSet->Prior();
        if (dataSet->Bof() || !same(dataSet->GetBookmark(), bookmarks.back()) || !same(bookmarks.front(), ALower))
            return false;
        // On by one record.
        dataSet->GotoBookmark(AUpper);
        if (CanSelectCurrentRecord()) bookmarks.push_back(AUpper);
        return true;
    }
    // The same upwards, with the anchor at the back: 3, 4, 5 selected from anchor 5 and a new
    // lower end of 4 drops the front bookmark.
    if (count >= 2 && same(bookmarks[1], ALower)) {
        if (!same(bookmarks.back(), AUpper)) return false;
        bookmarks.erase(bookmarks.begin());
        return true;
    }
    // Growing upwards by one requires the record after the new lower end to be the present front
    // of the list.
    dataSet->GotoBookmark(ALower);
    dataSet->Next();
    if (dataSet->Eof() || !same(dataSet->GetBookmark(), bookmarks.front()) || !same(bookmarks.back(), AUpper))
        return false;
    dataSet->GotoBookmark(ALower);
    if (CanSelectCurrentRecord()) bookmarks.insert(bookmarks.begin(), ALower);
    return true;
}

void TqxDBDataController::SelectRange(const TBookmark& ABookmark, bool AKeepSelection) {
    TDataSet* dataSet = DataSet();
    // Leaving before the guards are set up keeps the selection as it is and sends no notification.
    if (!IsGridMode() || !dataSet || (dataSet->State() == dsInsert && dataSet->Eof())) return;
    TqxDBDataProvider* provider = DBProvider();
    TqxDBDataSelection* selection = DBSelection();
    std::vector<TBookmark>& bookmarks = selection->Bookmarks();
    bool done = false;
    TScopeExit notify([&] {
        selection->Changed();
        DataControllerInfo()->CheckInfoChanges();
    });
    TWalkScope walk(provider);
    TScopeExit resize([&] {
        if (!done) bookmarks.clear();
        selection->SyncEntriesWithBookmarks();
    });
    TBookmark lower = selection->AnchorBookmark;
    TBookmark upper = ABookmark;
    // Remembered before the swap, because it tells at which end the anchor lies: at the lower one
    // when selecting downwards, at the upper one otherwise.
    const bool downwards = provider->CompareBookmarks(lower, upper) <= 0;
    if (!downwards) std::swap(lower, upper);
    // The shortcut reads the front and back of the list, hence the test for an empty one. It
    // replaces the old selection, so it does not apply when that is to be kept.
    if (!AKeepSelection && !bookmarks.empty() && SelectRangeShortcut(lower, upper, downwards)) {
        done = true;
        return;
    }
    if (!AKeepSelection) bookmarks.clear();
    // Merged into the data set order: a record already selected stays once.
    size_t place = 0;
    if (!bookmarks.empty()) {
        Integer position = 0;
        // Starts the merge near the lower end, so that bookmarks before the range need not be
        // compared one by one.
        selection->FindBookmark(lower, position);
        place = static_cast<size_t>(position);
    }
    dataSet->GotoBookmark(lower);
    // With 2 and 5 kept and a range from 4 to 6, place stands at 1: 4 is inserted there, 5 is met
    // and passed over, and 6 goes to the end, giving 2, 4, 5, 6. The list has to stay in data set
    // order, because the shortcut and later merges depend on it.
    while (!dataSet->Eof()) {
        const TBookmark current = dataSet->GetBookmark();
        while (place < bookmarks.size() && provider->CompareBookmarks(bookmarks[place], current) < 0) ++place;
        if (place < bookmarks.size() && provider->CompareBookmarks(bookmarks[place], current) == 0)
            ++place;
        else if (CanSelectCurrentRecord())
            bookmarks.insert(bookmarks.begin() + static_cast<std::ptrdiff_t>(place++), current);
        // Tested with >= and not for equality, so the walk also ends when the upper record itself
        // is not met.
        if (provider->CompareBookmarks(current, upper) >= 0) break;
        dataSet->Next();
    }
    done = true;
}

Integer TqxDBDataController::GetSelectedRowIndex(Integer AIndex) {
    if (!IsGridMode() || IsFocusSelection()) return TqxCustomDataController::GetSelectedRowIndex(AIndex);
    TqxDBDataProvider* provider = DBProvider();
    const TBookmark& bookmark = DBSelection()->Bookmarks().at(static_cast<size_t>(AIndex));
    const Integer rows = provider->DataLink()->RecordCount();
    // Comparing with the first and last buffer rows settles that a record is outside the buffer
    // without looking at each row.
    if (rows == 0 || provider->CompareBookmarks(bookmark, provider->GetRowBookmark(0)) < 0 ||
        provider->CompareBookmarks(bookmark, provider->GetRowBookmark(rows - 1)) > 0)
        return -1;
    for (Integer row = 0; row < rows; ++row)
        if (provider->CompareBookmarks(provider->GetRowBookmark(row), bookmark) == 0) return row;
    return -1;
}

bool TqxDBDataController::FocusSelectedRow(Integer AIndex) {
    // Outside grid mode the selected rows are rows: they are focused as such.
    if (!IsGridMode()) return TqxCustomDataController::FocusSelectedRow(AIndex);
    TDataSet* dataSet = DataSet();
    if (!dataSet) return false;
    // Moving the data set is enough to focus the row: the controller follows the data set's
    // position.
    dataSet->GotoBookmark(GetSelectedBookmark(AIndex));
    return true;
}

void TqxDBDataController::ForEachRow(bool ASelectedOnly, const TqxForEachRowProc& AProc, void* AData) {
    TDataSet* dataSet = DataSet();
    if (!IsGridMode() || !dataSet) {
        TqxCustomDataController::ForEachRow(ASelectedOnly, AProc, AData);
        return;
    }
    TqxDBDataLink* link = DBProvider()->DataLink();
    // The callback runs with the data set standing on the visited record, and is given the buffer
    // row that record occupies at that moment. The same row number can therefore come up for many
    // records.
    const auto visit = [&] {
        const Integer row = link->ActiveRecord();
        AProc(AData, row, GetRowInfo(row));
    };
    if (ASelectedOnly && IsFocusSelection()) {
        // The focused row counts as selected only when there is a focus and the selection is not
        // empty.
        if (GetFocusedRowIndex() != -1 && GetSelectedCount() > 0) visit();
    } else if (ASelectedOnly) {
        // A copy: the callback may change the selection.
        const std::vector<TBookmark> bookmarks = DBSelection()->Bookmarks();
        for (const TBookmark& bookmark : bookmarks) {
            dataSet->GotoBookmark(bookmark);
            visit();
        }
    } else {
        dataSet->First();
        while (!dataSet->Eof()) {
            visit();
            dataSet->Next();
        }
    }
}

Variant TqxDBDataController::GetSelectionKeyValue(Integer AIndex) {
    if (!IsGridMode()) return TqxCustomDataController::GetSelectionKeyValue(AIndex);
    // The index is taken as a buffer row here; one outside the buffer gives an empty bookmark as
    // the key.
    return Variant(DBProvider()->GetRowBookmark(AIndex));
}

// Provider -------------------------------------------------------------------------------

void TqxDBDataProvider::DeleteSelected() {
    TDataSet* dataSet = DataSet();
    TqxDBDataController* controller = DBDataController();
    if (!IsGridMode() || !dataSet) {
        TqxCustomDataProvider::DeleteSelected();
        return;
    }
    TqxDBDataSelection* selection = controller->DBSelection();
    dataSet->DisableControls();
    TScopeExit enable([&] { dataSet->EnableControls(); });
    // Goes backwards because each pass removes entry i from the list: the entries still to be
    // visited keep their indexes.
    for (Integer i = static_cast<Integer>(selection->Bookmarks().size()) - 1; i >= 0; --i) {
        dataSet->GotoBookmark(selection->Bookmarks()[static_cast<size_t>(i)]);
        dataSet->Delete();
        // Removed only after the data set has deleted the record, so a refused delete that throws
        // leaves it selected.
        selection->Delete(i);
    }
}

void TqxDBDataProvider::UpdateGridMode() {
    TqxDBDataController* controller = DBDataController();
    if (!dataLink_->Active() || !IsGridMode()) return;
    // Taken before the buffer is resized, as the comparison below needs the number of records the
    // controller knew until now.
    const Integer count = controller->GetRecordCount();
    dataLink_->SetBufferCount(controller->GridModeBufferSize());
    CurrentRecordIndex = dataLink_->ActiveRecord();
    // Another number of rows, or a row being inserted, calls for a complete reload. With the same
    // number it is enough to report the records as changed and to follow the data set's position.
    if (dataLink_->RecordCount() != count || IsInserting())
        DataChanged(dckTotal, -1, -1);
    else {
        // The same rows: the values are read through the buffer anyway.
        DataChanged(dckRecord, -1, -1);
        controller->SyncFocusedRecord();
    }
}

// Controller: incremental search ---------------------------------------------------------

bool TqxDBDataController::SearchMatchesCurrentRecord(TField* AField, const String& AText) {
    if (!AField) return false;
    TqxDBDataProvider* provider = DBProvider();
    // While the flag is set, GetGridModeValue and GetGridModeDisplayText answer for a record
    // outside the buffer from the data set's current record. The former value is put back so that
    // nested use works.
    const bool was = provider->IncrementalSearching;
    provider->IncrementalSearching = true;
    TScopeExit restore([&] { provider->IncrementalSearching = was; });
    return TextMatches(AField->DisplayText(), AText, true);
}

// Searches by moving the data set record by record and comparing display texts. On success the
// data set stays on the match; otherwise its position is restored. A first search covers the
// current record and goes round the end once, while a search for the next match stops at the end.
bool TqxDBDataController::LocateByTextInProvider(const String& AText, bool AForward, bool ANext) {
    TDataSet* dataSet = DataSet();
    TqxDataControllerSearch* search = Search();
    TqxDBDataProvider* provider = DBProvider();
    if (!IsGridMode() || !dataSet) return false;
    search->Lock();
    TScopeExit unlock([&] { search->Unlock(); });
    // Editing has to be ruled out before the walk, since taking the notification lock cancels an
    // edit in progress. Bof and Eof together mean an empty data set.
    if (provider->IsEditing() || !dataSet->Active() || (dataSet->Bof() && dataSet->Eof())) return false;
    TqxDBDataField* searchField = dynamic_cast<TqxDBDataField*>(search->SearchField());
    TField* field = searchField ? searchField->Field() : nullptr;
    if (!ANext && SearchMatchesCurrentRecord(field, AText)) {
        SyncFocusedRecord();
        return true;
    }
    bool found = false;
    {
        provider->BeginNotifyLock();
        TScopeExit unlockProvider([&] { provider->EndNotifyLock(); });
        provider->SavePosition();
        // Declared after the unlocking guard and so run before it: the position comes back while
        // notifications are still held off.
        TScopeExit restore([&] {
            if (!found) provider->RestorePosition();
        });
        const TBookmark start = dataSet->GetBookmark();
        TBookmark stop;
        bool ended = false;
        // One record on; past the end a first search goes on from the other end
        // once, up to where it started, and a search for the next match ends.
        const auto step = [&] {
            // Of five records, a first search forward from 3 visits 4 and 5, runs into the end,
            // notes 3 as the stop and goes on with 1 and 2. A non-empty stop also shows that the
            // search has already gone round, so a second end finishes it.
            if (AForward)
                dataSet->Next();
            else
                dataSet->Prior();
            if (AForward ? !dataSet->Eof() : !dataSet->Bof()) return;
            if (ANext || !stop.empty()) {
                ended = true;
                return;
            }
            stop = start;
            if (AForward)
                dataSet->First();
            else
                dataSet->Last();
        };
        step();
        while (!ended) {
            // The stop is compared before the text, because the starting record was already tested
            // ahead of the walk.
            if (!stop.empty() && dataSet->CompareBookmarks(dataSet->GetBookmark(), stop) == 0) break;
            if (SearchMatchesCurrentRecord(field, AText)) {
                found = true;
                break;
            }
            step();
        }
    }
    if (!found) return false;
    // Done after the inner scope has ended, so the selection follows the data set with the lock
    // released and the position final.
    TrackSingleSelection();
    Change(chLayout);
    return true;
}

bool TqxDBDataController::IsDataChangeLocked() const {
    if (TqxCustomDataController::IsDataChangeLocked()) return true;
    TDataSet* dataSet = DataSet();
    // A pending insert in grid mode counts as a lock: the new row exists only in the data set's
    // buffer until it is posted.
    return IsGridMode() && dataSet->State() == dsInsert;
}

bool TqxDBDataController::CanChangeDetailExpanding(Integer ARecordIndex, bool AExpand) {
    // Expanding a detail in grid mode first makes its master record the current one; collapsing
    // does not need that.
    if (IsGridMode() && AExpand) {
        // Focusing may move the buffer so that the record is elsewhere: once more.
        ChangeFocusedRecordIndex(ARecordIndex);
        if (GetFocusedRecordIndex() != ARecordIndex) {
            ChangeFocusedRecordIndex(ARecordIndex);
            if (GetFocusedRecordIndex() != ARecordIndex) return false;
        }
    }
    return TqxCustomDataController::CanChangeDetailExpanding(ARecordIndex, AExpand);
}

// Bookmark ----------------------------------------------------------------------------

bool TqxDBDataController::IsBookmarkAvailable() {
    if (!IsGridMode()) return TqxCustomDataController::IsBookmarkAvailable();
    return !gridBookmark_.empty();
}

bool TqxDBDataController::IsBookmarkRow(Integer ARowIndex) {
    if (!IsGridMode()) return TqxCustomDataController::IsBookmarkRow(ARowIndex);
    if (gridBookmark_.empty()) return false;
    // The record index of a row is its place in the link's buffer, from which the row's bookmark
    // is read.
    const TBookmark row = DBProvider()->GetRowBookmark(GetRowInfo(ARowIndex).RecordIndex);
    return !row.empty() && DBProvider()->CompareBookmarks(row, gridBookmark_) == 0;
}

bool TqxDBDataController::SetBookmark() {
    if (!IsGridMode()) return TqxCustomDataController::SetBookmark();
    const TBookmark current = DataSet()->GetBookmark();
    // False tells the caller that the mark already stood on this record and nothing changed.
    if (current == gridBookmark_) return false;
    gridBookmark_ = current;
    return true;
}

void TqxDBDataController::ClearBookmark() {
    if (!IsGridMode()) return TqxCustomDataController::ClearBookmark();
    // Without a mark there is nothing to redraw, so no change is announced.
    if (gridBookmark_.empty()) return;
    gridBookmark_.clear();
    Change(chBookmark);
}

void TqxDBDataController::GotoBookmark() {
    if (!IsGridMode()) return TqxCustomDataController::GotoBookmark();
    if (gridBookmark_.empty()) return;
    DataSet()->GotoBookmark(gridBookmark_);
    TrackSingleSelection();
}

bool TqxDBDataController::IsBookmarkInvalidated(Integer ARecordIndex) {
    if (!IsGridMode()) return TqxCustomDataController::IsBookmarkInvalidated(ARecordIndex);
    // The record index plays no part in grid mode: the mark is a data set bookmark, and the data
    // set says whether it still leads to a record.
    return !DBProvider()->BookmarkValid(gridBookmark_);
}
