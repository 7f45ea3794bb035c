// Group rows: the sorted record list cut into nested groups, one level per
// grouping field, kept in depth-first order. Visible rows are numbered in
// display order; a hidden group shares the row of its visible collapsed ancestor.
#pragma once

#include <vector>

#include "controls/data/controller/data_controller_info.h"
#include "framework/rtl/variant.h"

struct TqxDataGroupInfo {
    Integer RowIndex = 0;
    bool Expanded = false;
    Integer Level = 0;
    // Last level: record-list positions; other levels: item indexes of the children.
    Integer BeginRecordListIndex = 0;
    Integer EndRecordListIndex = 0;
    Variant SummaryValues;
};

class TqxDataGroups : public TObject {
    QV_CLASS(TqxDataGroups, TObject)
public:
    TqxDataGroups() = default;

    void Clear();
    void AddField(TqxCustomDataField* AField) {
        fields_.push_back(AField);
        lookupValid_ = false;
    }
    Integer AddItem();
    Integer FieldCount() const { return static_cast<Integer>(fields_.size()); }
    TqxCustomDataField* GetField(Integer AIndex) const { return fields_.at(static_cast<size_t>(AIndex)); }
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TqxDataGroupInfo& Items(Integer AIndex) { return items_.at(static_cast<size_t>(AIndex)); }
    const TqxDataGroupInfo& Items(Integer AIndex) const { return items_.at(static_cast<size_t>(AIndex)); }
    Integer GetLevel(Integer AIndex) const;
    Integer GetChildCount(Integer AIndex) const;
    Integer GetChildGroupIndex(Integer AIndex, Integer AChild) const;
    Integer GetChildRecordListIndex(Integer AIndex, Integer AChild) const;
    Integer GetRowCount() const;
    // The visible group of the row, or -1 with AGroup the group a data row belongs to.
    Integer FindByRow(Integer ARowIndex, Integer& AGroup) const;
    bool IsGroupVisible(Integer AIndex) const;
    Integer GetGroupIndexByRowIndex(Integer ARowIndex) const { return GetGroupIndexByRowIndexAndLevel(ARowIndex, -1); }
    // With a level other than -1: the nearest group of that level.
    Integer GetGroupIndexByRowIndexAndLevel(Integer ARowIndex, Integer ALevel) const;
    TqxRowInfo GetRowInfo(Integer ARowIndex) const;  // record index holds a record-list position
    Integer FindGroupOfRecordListIndex(Integer APosition, Integer ALevel) const;
    void SetAllExpanded(bool AValue);
    bool MakeVisible(Integer AIndex, bool AExpand);
    void Renumber();
    // One grouping field only: the groups ordered by element AItemIndex of their summary values.
    void SortBySummary(Integer AItemIndex, TqxDataSortOrder ASortOrder);

private:
    bool IsLastLevel(Integer AIndex) const { return Items(AIndex).Level == FieldCount() - 1; }
    // The last-level groups by their first record-list position, each with the
    // last group of every level up to it in item order.
    void BuildLookup() const;

    std::vector<TqxCustomDataField*> fields_;
    std::vector<TqxDataGroupInfo> items_;
    // Made when first asked after the items, their order or the fields changed.
    mutable bool lookupValid_ = false;
    mutable std::vector<Integer> lastLevelGroups_;
    mutable std::vector<Integer> groupsAbove_;  // FieldCount() per last-level group
};

struct TqxDataExpandingInfo {
    Integer Level = 0;
    Variant Value;
    Byte State = 0;  // 1 expanded, 2 selected
};

// Expanded groups saved by value across a rebuild of the group rows.
class TqxDataExpandingInfos : public TObject {
    QV_CLASS(TqxDataExpandingInfos, TObject)
public:
    TqxDataExpandingInfos() = default;

    // "Item already exists" when present; otherwise appended and the saved items dropped.
    void AddField(TqxCustomDataField* AField);
    void AddItem(Integer ALevel, const Variant& AValue, Byte AState) { items_.push_back({ALevel, AValue, AState}); }
    Integer ItemCount() const { return static_cast<Integer>(items_.size()); }
    const TqxDataExpandingInfo& Items(Integer AIndex) const { return items_.at(static_cast<size_t>(AIndex)); }
    Integer FieldCount() const { return static_cast<Integer>(fields_.size()); }
    TqxCustomDataField* Fields(Integer AIndex) const { return fields_.at(static_cast<size_t>(AIndex)); }
    Integer IndexOfField(const TqxCustomDataField* AField) const;
    void RemoveField(const TqxCustomDataField* AField);
    void Clear();
    Byte SaveMode = 0;  // 1 expanded rows, 2 selected rows

private:
    std::vector<TqxCustomDataField*> fields_;
    std::vector<TqxDataExpandingInfo> items_;
};

// The controller's view of its groups: answers from the info's data groups,
// grouping list and record list.
class TqxDataControllerGroups : public TObject {
    QV_CLASS(TqxDataControllerGroups, TObject)
public:
    explicit TqxDataControllerGroups(TqxCustomDataController* ADataController) : dataController_(ADataController) {}

    // Appends the record index of every record of the group.
    void LoadRecordIndexes(std::vector<Integer>& AList, Integer AGroupIndex) const;
    void LoadRecordIndexesByRowIndex(std::vector<Integer>& AList, Integer ARowIndex) const;
    Integer GetChildCount(Integer AGroupIndex) const;
    Integer GetChildGroupIndex(Integer AGroupIndex, Integer AChild) const;
    Integer GetChildRecordIndex(Integer AGroupIndex, Integer AChild) const;
    Integer GetLevel(Integer AGroupIndex) const;
    Integer GetGroupIndexByRowIndex(Integer ARowIndex) const;
    Integer GroupingItemCount() const;
    Integer GetGroupingItemIndex(Integer ALevel) const;

private:
    TqxDataGroups* Groups() const;
    TqxCustomDataController* dataController_;
};
