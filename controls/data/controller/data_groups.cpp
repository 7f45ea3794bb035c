/*
 * Keeps the group rows as one flat depth-first list and answers questions about rows, children and
 * record-list positions from it. Row numbers are derived: Renumber computes them from the levels
 * and expanded flags, and the row lookups binary search on them, so it has to run after items or
 * flags change and before rows are asked for. A second lookup, from record-list position to group,
 * is built on demand and depends on neither rows nor flags. The expanding infos hold saved state
 * next to its grouping fields, and the controller view forwards to the info's data groups and
 * turns positions into record indexes.
 */
#include "controls/data/controller/data_groups.h"

#include <algorithm>

#include "controls/data/controller/data_controller.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"

void TqxDataGroups::Clear() {
    fields_.clear();
    items_.clear();
    lookupValid_ = false;
}

// The new item holds default values: the caller fills it in through Items and then calls Renumber.
// An index is returned because a later append may move the storage and break references.
Integer TqxDataGroups::AddItem() {
    items_.emplace_back();
    lookupValid_ = false;
    return Count() - 1;
}

Integer TqxDataGroups::GetLevel(Integer AIndex) const {
    return AIndex >= 0 && AIndex < Count() ? Items(AIndex).Level : -1;
}

// Index -1 stands for the invisible root, whose children are the level 0 groups. On the last level
// the children are records, counted from the inclusive range: positions 10 to 14 give 5.
Integer TqxDataGroups::GetChildCount(Integer AIndex) const {
    if (AIndex == -1) {
        Integer count = 0;
        for (const TqxDataGroupInfo& item : items_) count += item.Level == 0;
        return count;
    }
    if (AIndex < 0 || AIndex >= Count()) return 0;
    const TqxDataGroupInfo& group = Items(AIndex);
    if (IsLastLevel(AIndex)) return group.EndRecordListIndex - group.BeginRecordListIndex + 1;
    Integer count = 0;
    // Above the last level the range holds item indexes. Deeper descendants lie between the
    // children in depth-first order, so the level test skips them.
    for (Integer i = group.BeginRecordListIndex; i <= group.EndRecordListIndex && i < Count(); ++i)
        count += Items(i).Level == group.Level + 1;
    return count;
}

Integer TqxDataGroups::GetChildGroupIndex(Integer AIndex, Integer AChild) const {
    Integer from = 0, to = Count() - 1, level = 0;
    if (AIndex != -1) {
        if (AIndex < 0 || AIndex >= Count() || IsLastLevel(AIndex) || AChild < 0) return -1;
        const TqxDataGroupInfo& group = Items(AIndex);
        // A range of n items cannot hold more than n children, so a larger child number fails here
        // without a scan.
        if (AChild > group.EndRecordListIndex - group.BeginRecordListIndex) return -1;
        from = group.BeginRecordListIndex;
        to = std::min(group.EndRecordListIndex, Count() - 1);
        level = group.Level + 1;
    }
    // AChild is counted down on items of the wanted level alone, since the level test
    // short-circuits. For the root a negative AChild never reaches 0 and the scan ends with -1.
    for (Integer i = from; i <= to; ++i)
        if (Items(i).Level == level && AChild-- == 0) return i;
    return -1;
}

Integer TqxDataGroups::GetChildRecordListIndex(Integer AIndex, Integer AChild) const {
    if (AIndex < 0 || AIndex >= Count() || !IsLastLevel(AIndex)) return -1;
    const TqxDataGroupInfo& group = Items(AIndex);
    if (AChild < 0 || AChild > group.EndRecordListIndex - group.BeginRecordListIndex) return -1;
    return group.BeginRecordListIndex + AChild;
}

// The last item may be hidden; it then carries the row of its collapsed ancestor, and FindByRow
// leads to that ancestor. An expanded last-level group adds its records: row 4 with positions 10
// to 12 takes rows 4 to 7, so the count is 4 + 12 - 10 + 2 = 8.
Integer TqxDataGroups::GetRowCount() const {
    if (items_.empty()) return 0;
    Integer group = -1;
    const Integer found = FindByRow(items_.back().RowIndex, group);
    const TqxDataGroupInfo& last = Items(found);
    if (last.Expanded && IsLastLevel(found))
        return last.RowIndex + last.EndRecordListIndex - last.BeginRecordListIndex + 2;
    return last.RowIndex + 1;
}

// Needs row indexes that do not decrease in item order, as Renumber leaves them. With groups at
// rows 0 and 4, row 2 stops at item 1, so AGroup becomes 0 and the result is -1. A row before the
// first group gives AGroup -1.
Integer TqxDataGroups::FindByRow(Integer ARowIndex, Integer& AGroup) const {
    // The first item of a row is the visible one; hidden descendants follow it.
    auto place = std::lower_bound(items_.begin(), items_.end(), ARowIndex,
                                  [](const TqxDataGroupInfo& AItem, Integer ARow) { return AItem.RowIndex < ARow; });
    const Integer index = static_cast<Integer>(place - items_.begin());
    if (place != items_.end() && place->RowIndex == ARowIndex) {
        AGroup = index;
        return index;
    }
    AGroup = index - 1;
    return -1;
}

// A hidden group shares its ancestor's row, so the search returns the ancestor's index and the
// comparison fails.
bool TqxDataGroups::IsGroupVisible(Integer AIndex) const {
    Integer group = -1;
    return FindByRow(Items(AIndex).RowIndex, group) == AIndex;
}

Integer TqxDataGroups::GetGroupIndexByRowIndexAndLevel(Integer ARowIndex, Integer ALevel) const {
    Integer group = -1;
    Integer found = FindByRow(ARowIndex, group);
    // A data row falls back to the group it belongs to. Searching again by that group's row makes
    // sure that the visible item is taken.
    if (found == -1) found = group >= 0 ? FindByRow(Items(group).RowIndex, group) : -1;
    if (found == -1 || ALevel == -1) return found;
    // Descendants follow a group and ancestors precede it, so a deeper level is searched forwards
    // and a shallower one backwards. The same level matches at once.
    const Integer step = Items(found).Level < ALevel ? 1 : -1;
    for (Integer i = found; i >= 0 && i < Count(); i += step)
        if (Items(i).Level == ALevel) return i;
    return -1;
}

TqxRowInfo TqxDataGroups::GetRowInfo(Integer ARowIndex) const {
    TqxRowInfo info;
    Integer group = -1;
    const Integer found = FindByRow(ARowIndex, group);
    if (found != -1) {
        info.Level = Items(found).Level;
        info.Expanded = Items(found).Expanded;
        // A group row reports the first record below it, reached by following the first child down
        // to the last level.
        Integer first = found;
        while (!IsLastLevel(first)) first = Items(first).BeginRecordListIndex;
        info.RecordIndex = Items(first).BeginRecordListIndex;
    } else {
        info.Level = FieldCount();
        // The row must exist: with no group at or before it the index is -1 and Items throws.
        const TqxDataGroupInfo& owner = Items(group);
        // The first record sits one row below its group. For a group at row 3 that begins at
        // position 10, row 5 gives 5 + 10 - 3 - 1 = 11.
        info.RecordIndex = ARowIndex + owner.BeginRecordListIndex - owner.RowIndex - 1;
    }
    return info;
}

void TqxDataGroups::BuildLookup() const {
    const Integer levels = FieldCount();
    lastLevelGroups_.clear();
    groupsAbove_.clear();
    // Holds the latest item index seen on each level. In depth-first order these are the ancestors
    // of the current group, and its own index on the last level.
    std::vector<Integer> last(static_cast<size_t>(std::max(levels, 0)), -1);
    std::vector<Integer> above;
    for (Integer i = 0; i < Count(); ++i) {
        const Integer level = Items(i).Level;
        if (level >= 0 && level < levels) last[static_cast<size_t>(level)] = i;
        if (!IsLastLevel(i)) continue;
        lastLevelGroups_.push_back(i);
        above.insert(above.end(), last.begin(), last.end());
    }
    // By first position; item order among equal ones.
    std::vector<size_t> order(lastLevelGroups_.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    // The binary search needs ascending first positions, which item order does not promise:
    // SortBySummary moves groups without changing their ranges.
    std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) {
        return Items(lastLevelGroups_[A]).BeginRecordListIndex < Items(lastLevelGroups_[B]).BeginRecordListIndex;
    });
    std::vector<Integer> groups;
    groups.reserve(order.size());
    groupsAbove_.reserve(above.size());
    for (size_t k : order) {
        groups.push_back(lastLevelGroups_[k]);
        // Moves the whole slice of ancestors along with its group, so that both lists stay
        // parallel. With 2 levels, group 1 owns elements 2 and 3.
        groupsAbove_.insert(groupsAbove_.end(), above.begin() + static_cast<std::ptrdiff_t>(k * levels),
                            above.begin() + static_cast<std::ptrdiff_t>((k + 1) * levels));
    }
    lastLevelGroups_ = std::move(groups);
    lookupValid_ = true;
}

Integer TqxDataGroups::FindGroupOfRecordListIndex(Integer APosition, Integer ALevel) const {
    // The last-level group whose range holds the position, then the last group
    // of the level up to it in item order (its ancestor of that level).
    if (!lookupValid_) BuildLookup();
    // Finds the first group that begins after the position; the one before it is the candidate.
    // With groups starting at 0, 5 and 9, position 7 stops at 9 and steps back to 5.
    auto place = std::upper_bound(
        lastLevelGroups_.begin(), lastLevelGroups_.end(), APosition,
        [this](Integer APlace, Integer AGroup) { return APlace < Items(AGroup).BeginRecordListIndex; });
    if (place == lastLevelGroups_.begin()) return -1;
    --place;
    // The candidate only begins early enough; the position may still lie past its end.
    if (APosition > Items(*place).EndRecordListIndex || ALevel < 0 || ALevel >= FieldCount()) return -1;
    const size_t k = static_cast<size_t>(place - lastLevelGroups_.begin());
    // The slices are stored end to end: group 2 with 3 fields and level 1 reads element 2 * 3 + 1
    // = 7.
    return groupsAbove_[k * static_cast<size_t>(FieldCount()) + static_cast<size_t>(ALevel)];
}

void TqxDataGroups::SetAllExpanded(bool AValue) {
    for (TqxDataGroupInfo& item : items_) item.Expanded = AValue;
    Renumber();
}

bool TqxDataGroups::MakeVisible(Integer AIndex, bool AExpand) {
    bool changed = false;
    auto expand = [&](Integer AGroup) {
        changed |= !Items(AGroup).Expanded;
        Items(AGroup).Expanded = true;
    };
    if (AExpand) expand(AIndex);
    Integer level = Items(AIndex).Level;
    // Going backwards, the first item of a lower level is the parent, and the search goes on from
    // its level. Siblings and their descendants are passed over, and level 0 ends the walk.
    for (Integer i = AIndex - 1; i >= 0 && level > 0; --i)
        if (Items(i).Level < level) {
            expand(i);
            level = Items(i).Level;
        }
    if (changed) Renumber();
    return changed;
}

// Each item's Level must lie from 0 to FieldCount() - 1, because it indexes the two vectors
// unchecked. With one field, a first group expanded over positions 0 to 2 gets row 0 and the next
// group row 4.
void TqxDataGroups::Renumber() {
    // Per level: whether the latest group of that level shows its children, and its row.
    std::vector<bool> open(fields_.size(), false);
    std::vector<Integer> rows(fields_.size(), 0);
    Integer counter = 0;
    for (TqxDataGroupInfo& item : items_) {
        const size_t level = static_cast<size_t>(item.Level);
        size_t hiddenBy = level;
        // The outermost closed ancestor decides, as it is the one still shown on screen.
        for (size_t k = 0; k < level; ++k)
            if (!open[k]) {
                hiddenBy = k;
                break;
            }
        if (hiddenBy < level) {
            // A hidden group uses up no row of its own. Its Expanded flag is left alone, so its
            // state returns when the ancestor opens.
            item.RowIndex = rows[hiddenBy];
            open[level] = false;
            rows[level] = item.RowIndex;
            continue;
        }
        item.RowIndex = counter++;
        rows[level] = item.RowIndex;
        open[level] = item.Expanded;
        // Leaves room for the record rows below the group; they have no items of their own.
        if (item.Expanded && item.Level == FieldCount() - 1)
            counter += item.EndRecordListIndex - item.BeginRecordListIndex + 1;
    }
}

void TqxDataGroups::SortBySummary(Integer AItemIndex, TqxDataSortOrder ASortOrder) {
    // With one field each range holds record-list positions, which stay valid when groups move.
    // With more fields the upper ranges hold item indexes, which reordering would break.
    if (items_.empty() || FieldCount() != 1) return;
    auto valueOf = [&](Integer AGroup) -> Variant {
        const Variant& values = Items(AGroup).SummaryValues;
        if (!VarIsArray(values) || AItemIndex < VarArrayLowBound(values, 1) ||
            AItemIndex > VarArrayHighBound(values, 1))
            return Null;
        return values[AItemIndex];
    };
    std::vector<Integer> order(items_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<Integer>(i);
    qxQuickSort(order, 0, Count() - 1, [&](Integer A, Integer B) {
        Integer result = CompareVariants(valueOf(A), valueOf(B));
        // Equal values fall back to item order, so the result does not depend on the sort being
        // stable. Descending reverses this too: values 5, 7, 5 give items 0, 2, 1 ascending and 1,
        // 2, 0 descending.
        if (result == 0) result = A < B ? -1 : (A > B ? 1 : 0);
        return ASortOrder == soDescending ? -result : result;
    });
    std::vector<TqxDataGroupInfo> sorted;
    sorted.reserve(items_.size());
    for (Integer index : order) sorted.push_back(items_[static_cast<size_t>(index)]);
    items_ = std::move(sorted);
    // The lookup stores item indexes, which now point at other groups.
    lookupValid_ = false;
    Renumber();
}

void TqxDataExpandingInfos::AddField(TqxCustomDataField* AField) {
    if (IndexOfField(AField) != -1) throw EqxInvalidDataControllerOperation(L"Item already exists");
    fields_.push_back(AField);
    items_.clear();
}

Integer TqxDataExpandingInfos::IndexOfField(const TqxCustomDataField* AField) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i] == AField) return static_cast<Integer>(i);
    return -1;
}

// Removing one saved field drops the whole saved state, other fields and SaveMode included; a
// field that is not in the list changes nothing.
void TqxDataExpandingInfos::RemoveField(const TqxCustomDataField* AField) {
    if (IndexOfField(AField) != -1) Clear();
}

void TqxDataExpandingInfos::Clear() {
    fields_.clear();
    items_.clear();
    SaveMode = 0;
}

TqxDataGroups* TqxDataControllerGroups::Groups() const { return dataController_->DataControllerInfo()->DataGroups(); }

// An index out of range appends nothing. That includes -1, which does not mean the root here as it
// does in GetChildCount.
void TqxDataControllerGroups::LoadRecordIndexes(std::vector<Integer>& AList, Integer AGroupIndex) const {
    TqxDataGroups* groups = Groups();
    if (AGroupIndex < 0 || AGroupIndex >= groups->Count()) return;
    const TqxDataGroupInfo& group = groups->Items(AGroupIndex);
    if (group.Level == groups->FieldCount() - 1) {
        for (Integer p = group.BeginRecordListIndex; p <= group.EndRecordListIndex; ++p)
            AList.push_back(dataController_->GetRecordListItem(p));
        return;
    }
    for (Integer child = 0; child < groups->GetChildCount(AGroupIndex); ++child)
        LoadRecordIndexes(AList, groups->GetChildGroupIndex(AGroupIndex, child));
}

// A data row loads the records of its whole group, because the row lookup falls back to the owning
// group.
void TqxDataControllerGroups::LoadRecordIndexesByRowIndex(std::vector<Integer>& AList, Integer ARowIndex) const {
    LoadRecordIndexes(AList, GetGroupIndexByRowIndex(ARowIndex));
}

Integer TqxDataControllerGroups::GetChildCount(Integer AGroupIndex) const {
    return Groups()->GetChildCount(AGroupIndex);
}

Integer TqxDataControllerGroups::GetChildGroupIndex(Integer AGroupIndex, Integer AChild) const {
    return Groups()->GetChildGroupIndex(AGroupIndex, AChild);
}

// The groups answer with a position in the record list, which is translated to a record index
// here. A group above the last level has no direct records and gives -1.
Integer TqxDataControllerGroups::GetChildRecordIndex(Integer AGroupIndex, Integer AChild) const {
    const Integer position = Groups()->GetChildRecordListIndex(AGroupIndex, AChild);
    return position == -1 ? -1 : dataController_->GetRecordListItem(position);
}

Integer TqxDataControllerGroups::GetLevel(Integer AGroupIndex) const { return Groups()->GetLevel(AGroupIndex); }

Integer TqxDataControllerGroups::GetGroupIndexByRowIndex(Integer ARowIndex) const {
    return Groups()->GetGroupIndexByRowIndex(ARowIndex);
}

Integer TqxDataControllerGroups::GroupingItemCount() const {
    return dataController_->DataControllerInfo()->GroupingFieldList()->Count();
}

Integer TqxDataControllerGroups::GetGroupingItemIndex(Integer ALevel) const {
    return dataController_->DataControllerInfo()->GroupingFieldList()->GetEntry(ALevel).Field->GetIndex();
}

QV_DEFINE_CLASS(TqxDataGroups) {}
QV_DEFINE_CLASS(TqxDataControllerGroups) {}
QV_DEFINE_CLASS(TqxDataExpandingInfos) {}
