// Data summaries: footer items over every record of the view and group items
// over the records of every data group, computed after the controller filtered,
// sorted and grouped its records, and formatted for display.
#pragma once

#include "controls/data/controller/data_fields.h"
#include "framework/rtl/collection.h"
#include "framework/rtl/events.h"
#include "framework/rtl/variant.h"

class TqxCustomDataController;
class TqxDataSummary;
class TqxDataSummaryItems;

QV_ENUM(TqxSummaryKind, skNone, skSum, skMin, skMax, skCount, skAverage)
QV_ENUM(TqxSummaryPosition, spGroup, spFooter)
QV_ENUM(TqxSummaryOption, soNullIgnore, soSelectedRecords)
QV_SET(TqxSummaryOptions, TqxSummaryOption)

class TqxDataSummaryItem : public TCollectionItem {
    QV_CLASS(TqxDataSummaryItem, TCollectionItem)
public:
    explicit TqxDataSummaryItem(TCollection* Collection) : TCollectionItem(Collection) {}

    TqxDataSummaryItems* SummaryItems() const;
    TqxCustomDataField* Field() const { return field_; }
    // The controller item summarised (nil: none).
    TObject* ItemLink() const { return field_ ? field_->Item() : nullptr; }
    void SetItemLink(TObject* AItem);
    void SetField(TqxCustomDataField* AField);
    const String& Format() const { return format_; }
    void SetFormat(const String& AValue);
    TqxSummaryKind Kind() const { return kind_; }
    void SetKind(TqxSummaryKind AValue);
    TqxSummaryPosition Position() const;
    void SetPosition(TqxSummaryPosition AValue);
    bool TakesPart() const { return field_ != nullptr || (kind_ == skCount && Position() == spGroup); }
    String DisplayText(const Variant& AValue, bool AIsFooter) const;

protected:
    // No longer the item group rows are sorted by (while still in its collection).
    void BeforeDestruction() override;

private:
    TqxCustomDataField* field_ = nullptr;
    String format_;
    TqxSummaryKind kind_ = skNone;
    TqxSummaryPosition position_ = spGroup;
};

class TqxDataSummaryItems : public TCollection {
    QV_CLASS(TqxDataSummaryItems, TCollection)
public:
    explicit TqxDataSummaryItems(TqxDataSummary* ASummary);
    TqxDataSummaryItem* Items(int AIndex) const { return static_cast<TqxDataSummaryItem*>(TCollection::Items(AIndex)); }
    TqxDataSummaryItem* Add() { return static_cast<TqxDataSummaryItem*>(TCollection::Add()); }
    TqxDataSummary* Summary() const { return summary_; }
    // The position an item with the stored position has in this collection.
    virtual TqxSummaryPosition ItemPosition(TqxSummaryPosition AStored) const { return AStored; }
    // Value class 1: currency, 2: date-time, 0: any other.
    static String DefaultFormat(Integer AValueClass, TqxSummaryKind AKind, bool AIsFooter);
    Integer IndexOfField(const TqxCustomDataField* AField) const;

protected:
    TPersistent* GetOwner() override;
    void Update(TCollectionItem* Item) override;

private:
    TqxDataSummary* summary_;
};

// Every item is a footer item.
class TqxDataFooterSummaryItems : public TqxDataSummaryItems {
    QV_CLASS(TqxDataFooterSummaryItems, TqxDataSummaryItems)
public:
    using TqxDataSummaryItems::TqxDataSummaryItems;
    TqxSummaryPosition ItemPosition(TqxSummaryPosition) const override { return spFooter; }
};

class TqxDataGroupSummaryItems : public TqxDataSummaryItems {
    QV_CLASS(TqxDataGroupSummaryItems, TqxDataSummaryItems)
public:
    using TqxDataSummaryItems::TqxDataSummaryItems;
    // The group-row items' texts from AValues, joined and bracketed; empty when none.
    String GroupSummaryText(const Variant& AValues) const;
    String BeginText = L"(";
    String EndText = L")";
    String Separator = L",";
};

using TqxAfterSummaryEvent = TEvent<void(TqxDataSummary* ASender)>;

class TqxDataSummary : public TPersistent {
    QV_CLASS(TqxDataSummary, TPersistent)
public:
    explicit TqxDataSummary(TqxCustomDataController* ADataController);
    ~TqxDataSummary() override;

    TqxDataGroupSummaryItems* DefaultGroupSummaryItems() const { return defaultGroupSummaryItems_; }
    TqxDataFooterSummaryItems* FooterSummaryItems() const { return footerSummaryItems_; }
    TqxSummaryOptions Options() const { return options_; }
    void SetOptions(TqxSummaryOptions AValue);
    // Null without items; else one value per footer item.
    const Variant& FooterSummaryValues() const { return footerSummaryValues_; }
    TqxCustomDataController* DataController() const { return dataController_; }
    TqxDataGroupSummaryItems* GroupSummaryItems(Integer ALevel) const;

    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();
    void Changed(bool ARedrawOnly);
    void RemoveItemByField(const TqxCustomDataField* AField);

    void Calculate();
    void BeginCalculate();
    void EndCalculate();
    void CalculateFooterSummary();
    void CalculateGroupSummaries();
    void DoAfterSummary();

    TqxAfterSummaryEvent OnAfterSummary;

protected:
    TPersistent* GetOwner() override;

private:
    struct Running;
    void AccumulateRecords(const TqxDataSummaryItems* AItems, Integer AFirst, Integer ALast, Running& ARunning);
    // With soSelectedRecords: the record is selected (the focused one in single selection).
    bool CountsRecord(Integer ARecordIndex) const;
    void AccumulateValue(const TqxDataSummaryItem* AItem, Integer ARecordIndex, Integer& ACount, Variant& AValue);
    Variant FinishValues(const TqxDataSummaryItems* AItems, Running& ARunning);

    TqxCustomDataController* dataController_;
    TqxDataGroupSummaryItems* defaultGroupSummaryItems_ = nullptr;
    TqxDataFooterSummaryItems* footerSummaryItems_ = nullptr;
    TqxSummaryOptions options_;
    Variant footerSummaryValues_;
    Integer lockCount_ = 0;
    bool inAfterSummary_ = false;
    bool destroying_ = false;
};
