// Data summaries: footer items over every record of the view and group items
// over the records of every data group, computed after the controller filtered,
// sorted and grouped its records, and formatted for display.
#pragma once

#include <memory>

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

// An item that names a data field through the controller item it links to.
class TqxCustomDataSummaryItem : public TCollectionItem {
    QV_CLASS(TqxCustomDataSummaryItem, TCollectionItem)
public:
    explicit TqxCustomDataSummaryItem(TCollection* Collection) : TCollectionItem(Collection) {}

    virtual TqxCustomDataController* DataController() const { return nullptr; }
    // The field summarised; a descendant may answer with a field of its own.
    virtual TqxCustomDataField* Field() const { return field_; }
    // The controller item summarised (nil: none).
    TObject* ItemLink() const { return field_ ? field_->Item() : nullptr; }
    void SetItemLink(TObject* AItem);
    void SetField(TqxCustomDataField* AField);
    // AField leaves the controller: the item forgets it; true when it used it.
    virtual bool DataFieldRemoved(const TqxCustomDataField* AField);
    // The link goes to this controller's item with the same identity.
    void Assign(TPersistent* Source) override;

protected:
    // Called before the field changes to AField.
    virtual void FieldChanging(TqxCustomDataField*) {}

private:
    TqxCustomDataField* field_ = nullptr;
};

class TqxDataSummaryItem;
using TqxDataSummaryItemGetTextEvent =
    TEvent<void(TqxDataSummaryItem* Sender, const Variant& AValue, bool AIsFooter, String& AText)>;

class TqxDataSummaryItem : public TqxCustomDataSummaryItem {
    QV_CLASS(TqxDataSummaryItem, TqxCustomDataSummaryItem)
public:
    explicit TqxDataSummaryItem(TCollection* Collection) : TqxCustomDataSummaryItem(Collection) {}

    TqxDataSummaryItems* SummaryItems() const;
    TqxCustomDataController* DataController() const override;
    const String& Format() const { return format_; }
    void SetFormat(const String& AValue);
    TqxSummaryKind Kind() const { return kind_; }
    void SetKind(TqxSummaryKind AValue);
    TqxSummaryPosition Position() const;
    void SetPosition(TqxSummaryPosition AValue);
    // Values of AType are formatted as currency.
    virtual bool IsCurrencyValueType(TVarType AType) const;
    bool TakesPart() const { return Field() != nullptr || (kind_ == skCount && Position() == spGroup); }
    // The formatted value, then OnGetText may change it.
    String DisplayText(const Variant& AValue, bool AIsFooter) const;
    void Assign(TPersistent* Source) override;

    TqxDataSummaryItemGetTextEvent OnGetText;

protected:
    // No longer the item group rows are sorted by (while still in its collection).
    void BeforeDestruction() override;

private:
    String FormattedText(const Variant& AValue, bool AIsFooter) const;
    String format_;
    TqxSummaryKind kind_ = skNone;
    TqxSummaryPosition position_ = spGroup;
};

struct TqxSummaryEventArguments {
    Integer RecordIndex;
    TqxDataSummaryItem* SummaryItem;
};

// The record's value (the handler may replace it), the running summary and
// count, and whether the handler did the item's work itself.
struct TqxSummaryEventOutArguments {
    Variant Value;
    Variant SummaryValue;
    Integer CountValue;
    bool Done;
};

using TqxSummaryEvent = TEvent<void(TqxDataSummaryItems* ASender, const TqxSummaryEventArguments& AArguments,
                                    TqxSummaryEventOutArguments& AOutArguments)>;

class TqxDataSummaryItems : public TCollection {
    QV_CLASS(TqxDataSummaryItems, TCollection)
public:
    TqxDataSummaryItems(TqxDataSummary* ASummary, TCollectionItemClass AItemClass);
    TqxDataSummaryItem* Items(int AIndex) const { return static_cast<TqxDataSummaryItem*>(TCollection::Items(AIndex)); }
    TqxDataSummaryItem* Add() { return static_cast<TqxDataSummaryItem*>(TCollection::Add()); }
    TqxDataSummary* Summary() const { return summary_; }
    // The position an item with the stored position has in this collection.
    virtual TqxSummaryPosition ItemPosition(TqxSummaryPosition AStored) const { return AStored; }
    // Value class 1: currency, 2: date-time, 0: any other.
    static String DefaultFormat(Integer AValueClass, TqxSummaryKind AKind, bool AIsFooter);
    // The first item on the field: its index (-1) or itself (nullptr).
    Integer IndexOfField(const TqxCustomDataField* AField) const;
    TqxDataSummaryItem* ItemOfField(const TqxCustomDataField* AField) const;
    // The first item on the field of the controller's item AItemIndex shown in
    // APosition; nullptr when none. The item index is range-checked.
    virtual TqxDataSummaryItem* ItemOfItemIndex(Integer AItemIndex, TqxSummaryPosition APosition);
    // False when bit 0 of AMask is set and A holds, or bit 1 is set and B holds.
    virtual bool IsAllowed(Integer AMask, bool A, bool B) const;
    // Clears the field of every item using it; true when one did.
    bool ClearField(const TqxCustomDataField* AField);
    // The items, then the OnSummary handler.
    void Assign(TPersistent* Source) override;

    TqxSummaryEvent OnSummary;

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

class TqxDataSummaryGroup;
class TqxDataSummaryGroups;
class TqxDataSummaryGroupItemLinks;

// A controller item whose group level takes its summary group's items.
class TqxDataSummaryGroupItemLink : public TqxCustomDataSummaryItem {
    QV_CLASS(TqxDataSummaryGroupItemLink, TqxCustomDataSummaryItem)
public:
    explicit TqxDataSummaryGroupItemLink(TCollection* Collection) : TqxCustomDataSummaryItem(Collection) {}
    TqxDataSummaryGroupItemLinks* Links() const;
    TqxCustomDataController* DataController() const override;

protected:
    // A field links to one summary group only: it leaves the others.
    void FieldChanging(TqxCustomDataField* AField) override;
};

class TqxDataSummaryGroupItemLinks : public TCollection {
    QV_CLASS(TqxDataSummaryGroupItemLinks, TCollection)
public:
    explicit TqxDataSummaryGroupItemLinks(TqxDataSummaryGroup* AGroup);
    TqxDataSummaryGroupItemLink* Items(int AIndex) const {
        return static_cast<TqxDataSummaryGroupItemLink*>(TCollection::Items(AIndex));
    }
    TqxDataSummaryGroupItemLink* Add() { return static_cast<TqxDataSummaryGroupItemLink*>(TCollection::Add()); }
    TqxDataSummaryGroup* Group() const { return group_; }
    Integer IndexOfItemLink(const TObject* AItem) const;
    bool ClearField(const TqxCustomDataField* AField);

protected:
    TPersistent* GetOwner() override;
    void Update(TCollectionItem* Item) override;

private:
    TqxDataSummaryGroup* group_;
};

// Group summary items for the group levels whose grouping items are in Links.
class TqxDataSummaryGroup : public TCollectionItem {
    QV_CLASS(TqxDataSummaryGroup, TCollectionItem)
public:
    explicit TqxDataSummaryGroup(TCollection* Collection);
    ~TqxDataSummaryGroup() override;
    TqxDataSummaryGroups* Groups() const;
    // Made on first use.
    TqxDataSummaryGroupItemLinks* Links();
    bool HasLinks() const { return links_ != nullptr; }
    TqxDataGroupSummaryItems* SummaryItems() const { return summaryItems_.get(); }
    void Assign(TPersistent* Source) override;

private:
    std::unique_ptr<TqxDataSummaryGroupItemLinks> links_;
    std::unique_ptr<TqxDataGroupSummaryItems> summaryItems_;
};

class TqxDataSummaryGroups : public TCollection {
    QV_CLASS(TqxDataSummaryGroups, TCollection)
public:
    explicit TqxDataSummaryGroups(TqxDataSummary* ASummary);
    TqxDataSummaryGroup* Items(int AIndex) const {
        return static_cast<TqxDataSummaryGroup*>(TCollection::Items(AIndex));
    }
    TqxDataSummaryGroup* Add() { return static_cast<TqxDataSummaryGroup*>(TCollection::Add()); }
    TqxDataSummary* Summary() const { return summary_; }
    // The first group whose links hold AItem; nil when none.
    TqxDataSummaryGroup* FindByItemLink(const TObject* AItem) const;

protected:
    TPersistent* GetOwner() override;
    void Update(TCollectionItem* Item) override;

private:
    TqxDataSummary* summary_;
};

using TqxAfterSummaryEvent = TEvent<void(TqxDataSummary* ASender)>;

class TqxDataSummary : public TPersistent {
    QV_CLASS(TqxDataSummary, TPersistent)
public:
    explicit TqxDataSummary(TqxCustomDataController* ADataController);
    ~TqxDataSummary() override;

    // The controller's summary item class.
    TCollectionItemClass ItemClass() const;

    TqxDataGroupSummaryItems* DefaultGroupSummaryItems() const { return defaultGroupSummaryItems_.get(); }
    TqxDataFooterSummaryItems* FooterSummaryItems() const { return footerSummaryItems_.get(); }
    TqxDataSummaryGroups* SummaryGroups() const { return summaryGroups_.get(); }
    // The three collections, the options and OnAfterSummary, as one change.
    void Assign(TPersistent* Source) override;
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
    std::unique_ptr<TqxDataGroupSummaryItems> defaultGroupSummaryItems_;
    std::unique_ptr<TqxDataFooterSummaryItems> footerSummaryItems_;
    std::unique_ptr<TqxDataSummaryGroups> summaryGroups_;
    TqxSummaryOptions options_;
    Variant footerSummaryValues_;
    Integer lockCount_ = 0;
    bool inAfterSummary_ = false;
    bool destroying_ = false;
};
