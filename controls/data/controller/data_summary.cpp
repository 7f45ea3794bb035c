/*
 * Computes the totals shown in the footer and on group rows, and turns them into text. Calculate
 * fills the footer values first, then those of the groups, and then fires OnAfterSummary. Both
 * kinds run the same way: AccumulateRecords feeds the records of a range into a Running, and
 * FinishValues makes an array of it with one slot per summary item, in item order. Edits to items,
 * links and options climb through their collections to TqxDataSummary::Changed, which passes them
 * to the controller unless the summary is locked, being destroyed or inside its own event.
 */
#include "controls/data/controller/data_summary.h"

#include <vector>

#include "controls/data/controller/data_controller.h"
#include "controls/data/controller/data_groups.h"
#include "controls/data/storage/data_utils.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/scope_guard.h"

// Items ---------------------------------------------------------------------------

void TqxCustomDataSummaryItem::SetItemLink(TObject* AItem) {
    // The link is kept as a field, so an item the controller has no field for, or a missing
    // controller, clears it.
    TqxCustomDataController* controller = DataController();
    SetField(AItem && controller ? controller->Fields()->FindByItem(AItem) : nullptr);
}

// FieldChanging runs while the old field is still set and may clear the same field in other links.
// The update bracket joins those changes in this collection with this one, and the scope guard
// closes it even when an exception passes through.
void TqxCustomDataSummaryItem::SetField(TqxCustomDataField* AField) {
    if (field_ == AField) return;
    TCollection* collection = Collection();
    if (collection) collection->BeginUpdate();
    TScopeExit done([&] {
        if (collection) collection->EndUpdate();
    });
    FieldChanging(AField);
    field_ = AField;
    Changed(true);
}

bool TqxCustomDataSummaryItem::DataFieldRemoved(const TqxCustomDataField* AField) {
    if (field_ != AField) return false;
    SetField(nullptr);
    return true;
}

// Fields belong to one controller, so the link is carried over by item and looked up again here.
// Without a controller on this side the link ends up cleared.
void TqxCustomDataSummaryItem::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomDataSummaryItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    TqxCustomDataController* controller = DataController();
    TObject* item = source->ItemLink();
    // Items of another controller are matched by their identity.
    if (item && controller && controller != source->DataController()) item = controller->FindItemWithSameID(item);
    SetItemLink(controller ? item : nullptr);
}

TqxDataSummaryItems* TqxDataSummaryItem::SummaryItems() const {
    return static_cast<TqxDataSummaryItems*>(Collection());
}

TqxCustomDataController* TqxDataSummaryItem::DataController() const {
    return SummaryItems() ? SummaryItems()->Summary()->DataController() : nullptr;
}

// The controller is reached through the owning collection, so it is told before the inherited step
// runs.
void TqxDataSummaryItem::BeforeDestruction() {
    if (TqxCustomDataController* controller = DataController()) controller->SummaryItemDestroyed(this);
    TqxCustomDataSummaryItem::BeforeDestruction();
}

void TqxDataSummaryItem::Assign(TPersistent* Source) {
    TqxCustomDataSummaryItem::Assign(Source);
    auto* source = dynamic_cast<TqxDataSummaryItem*>(Source);
    if (!source) return;
    TCollection* collection = Collection();
    if (collection) collection->BeginUpdate();
    TScopeExit done([&] {
        if (collection) collection->EndUpdate();
    });
    SetFormat(source->Format());
    SetKind(source->Kind());
    // Copies the stored position rather than Position(), which the source's own collection may
    // override.
    SetPosition(source->position_);
    OnGetText = source->OnGetText;
}

void TqxDataSummaryItem::SetFormat(const String& AValue) {
    if (format_ == AValue) return;
    format_ = AValue;
    Changed(false);
}

void TqxDataSummaryItem::SetKind(TqxSummaryKind AValue) {
    if (kind_ == AValue) return;
    kind_ = AValue;
    Changed(true);
}

// The collection has the last word on the position; the stored one counts as is only for an item
// without a collection.
TqxSummaryPosition TqxDataSummaryItem::Position() const {
    return SummaryItems() ? SummaryItems()->ItemPosition(position_) : position_;
}

void TqxDataSummaryItem::SetPosition(TqxSummaryPosition AValue) {
    if (position_ == AValue) return;
    position_ = AValue;
    Changed(false);
}

// Null and Empty give no text. Numbers go through FormatFloat, but for dates the format is plain
// text put in front: a maximum with no format of its own reads MAX= followed by the date.
String TqxDataSummaryItem::FormattedText(const Variant& AValue, bool AIsFooter) const {
    if (VarIsNull(AValue) || VarIsEmpty(AValue)) return String();
    if (kind_ == skNone) return VarToStr(AValue);
    const TVarType type = VarType(AValue);
    // The value class picks the default format: 1 for currency and BCD, 2 for dates, 0 for other
    // values.
    const Integer valueClass = IsCurrencyValueType(type) ? 1 : (type == varDate ? 2 : 0);
    const String format = !format_.empty() ? format_ : TqxDataSummaryItems::DefaultFormat(valueClass, kind_, AIsFooter);
    if (type != varDate || kind_ == skCount) return FormatFloat(format, AValue.AsExtended());
    const double days = AValue.AsDouble();
    const TDateTime value = days;
    // The whole part of the value is the day and the fraction the time. 45000.0 shows only a date,
    // 45000.5 date and time, and 0.25 only a time.
    const bool hasTime = days != static_cast<double>(static_cast<long long>(days));
    const bool hasDate = static_cast<long long>(days) != 0;
    String text = !hasTime ? DateToStr(value) : (hasDate ? DateTimeToStr(value) : TimeToStr(value));
    return format + text;
}

bool TqxDataSummaryItem::IsCurrencyValueType(TVarType AType) const { return VarTypeIsCurrencyOrBcd(AType); }

// OnGetText runs after the default formatting, and also when that text is empty because the value
// is Null.
String TqxDataSummaryItem::DisplayText(const Variant& AValue, bool AIsFooter) const {
    String text = FormattedText(AValue, AIsFooter);
    OnGetText(const_cast<TqxDataSummaryItem*>(this), AValue, AIsFooter, text);
    return text;
}

TqxDataSummaryItems::TqxDataSummaryItems(TqxDataSummary* ASummary, TCollectionItemClass AItemClass)
    : TCollection(AItemClass), summary_(ASummary) {}

TPersistent* TqxDataSummaryItems::GetOwner() { return summary_; }

// A summary group created without a collection makes its items with a null summary, and then there
// is nobody to notify.
void TqxDataSummaryItems::Update(TCollectionItem* Item) {
    // One item: a redraw; the whole collection: a recalculation.
    if (summary_) summary_->Changed(Item != nullptr);
}

// Does not stop at the first hit, since several items may summarize the same field, such as a sum
// and a maximum.
bool TqxDataSummaryItems::ClearField(const TqxCustomDataField* AField) {
    bool cleared = false;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->DataFieldRemoved(AField)) cleared = true;
    return cleared;
}

void TqxDataSummaryItems::Assign(TPersistent* Source) {
    TCollection::Assign(Source);
    if (auto* source = dynamic_cast<TqxDataSummaryItems*>(Source)) OnSummary = source->OnSummary;
}

Integer TqxDataSummaryItems::IndexOfField(const TqxCustomDataField* AField) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Field() == AField) return i;
    return -1;
}

TqxDataSummaryItem* TqxDataSummaryItems::ItemOfField(const TqxCustomDataField* AField) const {
    const Integer index = IndexOfField(AField);
    return index == -1 ? nullptr : Items(index);
}

// Compares the effective position, not the stored one, and returns the first match when several
// items share field and position.
TqxDataSummaryItem* TqxDataSummaryItems::ItemOfItemIndex(Integer AItemIndex, TqxSummaryPosition APosition) {
    TqxCustomDataController* controller = summary_->DataController();
    controller->CheckItemRange(AItemIndex);
    const TqxCustomDataField* field = controller->Fields()->Items(AItemIndex);
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Field() == field && Items(i)->Position() == APosition) return Items(i);
    return nullptr;
}

// Bit 1 of the mask forbids A and bit 2 forbids B. Mask 1 with only B set is allowed; mask 3 is
// refused as soon as either is set.
bool TqxDataSummaryItems::IsAllowed(Integer AMask, bool A, bool B) const {
    return !((AMask & 1) && A) && !((AMask & 2) && B);
}

// Number formats have two sections, positive and negative, and the negative one replaces the whole
// pattern, so the prefix stands in both: SUM=0.00;SUM=-0.00. A footer sum has no prefix. For dates
// only the prefix is returned, because FormattedText appends the date itself.
String TqxDataSummaryItems::DefaultFormat(Integer AValueClass, TqxSummaryKind AKind, bool AIsFooter) {
    if (AKind == skNone) return String();
    if (AKind == skCount) return AIsFooter ? L"0" : L"COUNT=0";
    const wchar_t* name = AKind == skSum ? L"SUM=" : (AKind == skMin ? L"MIN=" : (AKind == skMax ? L"MAX=" : L"AVG="));
    const String prefix = AIsFooter && AKind == skSum ? String() : String(name);
    switch (AValueClass) {
    case 1: {
        const String c = CurrencyDisplayFormat();
        return prefix + c + L";" + prefix + L"-" + c;
    }
    case 2: return prefix;
    default: return prefix + L"0.00;" + prefix + L"-0.00";
    }
}

// AValues is the array FinishValues built, so slot i belongs to item i and skipped items must
// still advance the index. Items placed elsewhere are left out, as are items past the end of an
// array that is shorter than the collection. BeginText and EndText appear only around a text that
// is not empty.
String TqxDataGroupSummaryItems::GroupSummaryText(const Variant& AValues) const {
    String text;
    for (int i = 0; i < Count(); ++i) {
        const TqxDataSummaryItem* item = Items(i);
        if (item->Position() != spGroup || !VarIsArray(AValues) || i > VarArrayHighBound(AValues, 1)) continue;
        if (!text.empty()) text += Separator + L" ";
        text += item->DisplayText(AValues[i], false);
    }
    return text.empty() ? text : BeginText + text + EndText;
}

// Summary groups --------------------------------------------------------------------

TqxDataSummaryGroupItemLinks* TqxDataSummaryGroupItemLink::Links() const {
    return static_cast<TqxDataSummaryGroupItemLinks*>(Collection());
}

// Null when the link has no collection or its group belongs to no groups collection.
TqxCustomDataController* TqxDataSummaryGroupItemLink::DataController() const {
    if (!Links()) return nullptr;
    TqxDataSummaryGroups* groups = Links()->Group()->Groups();
    return groups ? groups->Summary()->DataController() : nullptr;
}

// A field may be linked only once across all summary groups, so linking it here clears it in the
// others. Those SetField(nullptr) calls come back to this method with a null field and return at
// once, which ends the recursion.
void TqxDataSummaryGroupItemLink::FieldChanging(TqxCustomDataField* AField) {
    if (!AField || !Links() || !Links()->Group()->Groups()) return;
    TqxDataSummaryGroups* groups = Links()->Group()->Groups();
    for (int g = 0; g < groups->Count(); ++g) {
        // Links() creates the collection on demand, so HasLinks is asked first to keep a mere
        // search from creating empty ones.
        if (!groups->Items(g)->HasLinks()) continue;
        TqxDataSummaryGroupItemLinks* links = groups->Items(g)->Links();
        for (int i = 0; i < links->Count(); ++i)
            if (links->Items(i) != this && links->Items(i)->Field() == AField) links->Items(i)->SetField(nullptr);
    }
}

TqxDataSummaryGroupItemLinks::TqxDataSummaryGroupItemLinks(TqxDataSummaryGroup* AGroup)
    : TCollection(TCollectionItemClass::Of<TqxDataSummaryGroupItemLink>()), group_(AGroup) {}

TPersistent* TqxDataSummaryGroupItemLinks::GetOwner() { return group_; }

// Any change of a link asks for a recalculation, even that of a single link, because the links
// decide which items GroupSummaryItems picks for a level.
void TqxDataSummaryGroupItemLinks::Update(TCollectionItem*) {
    if (TqxDataSummaryGroups* groups = group_->Groups()) groups->Summary()->Changed(false);
}

Integer TqxDataSummaryGroupItemLinks::IndexOfItemLink(const TObject* AItem) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ItemLink() == AItem) return i;
    return -1;
}

bool TqxDataSummaryGroupItemLinks::ClearField(const TqxCustomDataField* AField) {
    bool cleared = false;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Field() == AField) {
            Items(i)->SetField(nullptr);
            cleared = true;
        }
    return cleared;
}

// A group outside a collection has no summary to ask for the item class and falls back to
// TqxDataSummaryItem.
TqxDataSummaryGroup::TqxDataSummaryGroup(TCollection* Collection) : TCollectionItem(Collection) {
    auto* groups = static_cast<TqxDataSummaryGroups*>(Collection);
    TqxDataSummary* summary = groups ? groups->Summary() : nullptr;
    summaryItems_ = std::make_unique<TqxDataGroupSummaryItems>(
        summary, summary ? summary->ItemClass() : TCollectionItemClass::Of<TqxDataSummaryItem>());
}

TqxDataSummaryGroup::~TqxDataSummaryGroup() = default;

TqxDataSummaryGroups* TqxDataSummaryGroup::Groups() const { return static_cast<TqxDataSummaryGroups*>(Collection()); }

TqxDataSummaryGroupItemLinks* TqxDataSummaryGroup::Links() {
    if (!links_) links_ = std::make_unique<TqxDataSummaryGroupItemLinks>(this);
    return links_.get();
}

void TqxDataSummaryGroup::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxDataSummaryGroup*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    // When only this group has links, the source makes an empty collection, and assigning that
    // removes the links here. When neither has any, none is created.
    if (source->HasLinks() || HasLinks()) Links()->Assign(source->Links());
    summaryItems_->Assign(source->SummaryItems());
}

TqxDataSummaryGroups::TqxDataSummaryGroups(TqxDataSummary* ASummary)
    : TCollection(TCollectionItemClass::Of<TqxDataSummaryGroup>()), summary_(ASummary) {}

TPersistent* TqxDataSummaryGroups::GetOwner() { return summary_; }

void TqxDataSummaryGroups::Update(TCollectionItem*) { summary_->Changed(false); }

TqxDataSummaryGroup* TqxDataSummaryGroups::FindByItemLink(const TObject* AItem) const {
    for (int g = 0; g < Count(); ++g)
        if (Items(g)->HasLinks() && Items(g)->Links()->IndexOfItemLink(AItem) != -1) return Items(g);
    return nullptr;
}

// Summary -------------------------------------------------------------------------

struct TqxDataSummary::Running {
    // One slot per summary item. A value that is still Empty means nothing has been taken in yet,
    // which is not the same as Null; AccumulateValue relies on the difference.
    std::vector<Variant> values;
    std::vector<Integer> counts;
    std::vector<bool> failed;
    explicit Running(const TqxDataSummaryItems* AItems)
        : values(static_cast<size_t>(AItems->Count())),
          counts(static_cast<size_t>(AItems->Count()), 0),
          failed(static_cast<size_t>(AItems->Count()), false) {}
};

// ItemClass() asks the controller, so dataController_ has to be set before the collections are
// made. The footer values stay Null until the first calculation.
TqxDataSummary::TqxDataSummary(TqxCustomDataController* ADataController) : dataController_(ADataController) {
    defaultGroupSummaryItems_ = std::make_unique<TqxDataGroupSummaryItems>(this, ItemClass());
    footerSummaryItems_ = std::make_unique<TqxDataFooterSummaryItems>(this, ItemClass());
    summaryGroups_ = std::make_unique<TqxDataSummaryGroups>(this);
    footerSummaryValues_ = Null;
}

TqxDataSummary::~TqxDataSummary() {
    // The item collections, freed after this, change nothing more.
    destroying_ = true;
}

TPersistent* TqxDataSummary::GetOwner() { return dataController_; }

TCollectionItemClass TqxDataSummary::ItemClass() const { return dataController_->GetSummaryItemClass(); }

void TqxDataSummary::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxDataSummary*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Holds back the notifications of the three collections so that one follows at the end.
    // EndUpdate runs on leaving the method, when the new OnAfterSummary is already in place.
    BeginUpdate();
    TScopeExit done([&] { EndUpdate(); });
    defaultGroupSummaryItems_->Assign(source->DefaultGroupSummaryItems());
    footerSummaryItems_->Assign(source->FooterSummaryItems());
    summaryGroups_->Assign(source->SummaryGroups());
    SetOptions(source->Options());
    OnAfterSummary = source->OnAfterSummary;
}

void TqxDataSummary::SetOptions(TqxSummaryOptions AValue) {
    if (options_ == AValue) return;
    options_ = AValue;
    Changed(false);
}

// The level leads to its grouping field, and the field's item to the summary group linked to it.
// Fields without such a group use the default items; a level out of range gives null.
TqxDataGroupSummaryItems* TqxDataSummary::GroupSummaryItems(Integer ALevel) const {
    TqxGroupingFieldList* grouping = dataController_->DataControllerInfo()->GroupingFieldList();
    if (ALevel < 0 || ALevel >= grouping->Count()) return nullptr;
    TqxDataSummaryGroup* group = summaryGroups_->FindByItemLink(grouping->GetEntry(ALevel).Field->Item());
    return group ? group->SummaryItems() : defaultGroupSummaryItems_.get();
}

// Calls nest, and each needs one EndUpdate or CancelUpdate. The controller's update is opened
// first and closed last, so the summary's notification falls inside it.
void TqxDataSummary::BeginUpdate() {
    dataController_->BeginUpdate();
    ++lockCount_;
}

void TqxDataSummary::EndUpdate() {
    // The count has to drop first, because Changed does nothing while it is not 0. In nested calls
    // only the outermost EndUpdate notifies.
    --lockCount_;
    Changed(false);
    dataController_->EndUpdate();
}

// Releases the locks without a notification. The controller's update ends while the summary is
// still locked, so a call to Changed made during that step is ignored.
void TqxDataSummary::CancelUpdate() {
    dataController_->EndUpdate();
    --lockCount_;
}

// Ignoring calls during OnAfterSummary lets its handler edit items or options without starting
// another recalculation, which would fire the event again.
void TqxDataSummary::Changed(bool ARedrawOnly) {
    if (inAfterSummary_ || lockCount_ != 0 || destroying_) return;
    dataController_->LayoutOrSummaryChanged(ARedrawOnly);
}

void TqxDataSummary::RemoveItemByField(const TqxCustomDataField* AField) {
    BeginUpdate();
    bool cleared = footerSummaryItems_->ClearField(AField);
    // The |= evaluates its right side even when something was cleared already; a short-circuiting
    // || would leave the field in the remaining collections.
    cleared |= defaultGroupSummaryItems_->ClearField(AField);
    for (int g = 0; g < summaryGroups_->Count(); ++g) {
        TqxDataSummaryGroup* group = summaryGroups_->Items(g);
        cleared |= group->SummaryItems()->ClearField(AField);
        if (group->HasLinks()) cleared |= group->Links()->ClearField(AField);
    }
    // If no item or link used the field, the totals still hold, and cancelling spares a
    // recalculation.
    if (cleared)
        EndUpdate();
    else
        CancelUpdate();
}

void TqxDataSummary::Calculate() {
    BeginCalculate();
    EndCalculate();
}

void TqxDataSummary::BeginCalculate() { CalculateFooterSummary(); }

// The event comes last so that its handler finds both the footer and the group values complete.
void TqxDataSummary::EndCalculate() {
    CalculateGroupSummaries();
    DoAfterSummary();
}

void TqxDataSummary::CalculateFooterSummary() {
    Running running(footerSummaryItems_.get());
    TqxCustomDataControllerInfo* info = dataController_->DataControllerInfo();
    // In grid mode no records are taken in, so FinishValues gives 0 for counts and Null for the
    // other kinds, just as for an empty record list.
    if (!dataController_->Provider()->IsGridMode())
        AccumulateRecords(footerSummaryItems_.get(), 0, info->GetRecordListCount() - 1, running);
    footerSummaryValues_ = FinishValues(footerSummaryItems_.get(), running);
}

// Makes one pass over the flat group list per level, relying on a parent standing before its
// children. For rows A, a1, a2, B, b1 with two levels, the pass for level 0 opens A, adds the
// records of a1 and a2, stores A's values on reaching B and goes on with b1.
void TqxDataSummary::CalculateGroupSummaries() {
    TqxDataGroups* groups = dataController_->DataControllerInfo()->DataGroups();
    const Integer levels = groups->FieldCount();
    for (Integer level = 0; level < levels; ++level) {
        const TqxDataSummaryItems* items = GroupSummaryItems(level);
        if (!items) continue;
        Integer current = -1;
        std::unique_ptr<Running> running;
        for (Integer g = 0; g < groups->Count(); ++g) {
            const TqxDataGroupInfo& group = groups->Items(g);
            if (group.Level == level) {
                if (current != -1) groups->Items(current).SummaryValues = FinishValues(items, *running);
                current = g;
                running = std::make_unique<Running>(items);
            }
            // Only groups of the deepest level add their records. The range of a parent covers the
            // same records again, so adding it too would count them twice.
            if (current != -1 && group.Level + 1 == levels)
                AccumulateRecords(items, group.BeginRecordListIndex, group.EndRecordListIndex, *running);
        }
        // No later group follows to close the last one, so its values are stored after the loop.
        if (current != -1) groups->Items(current).SummaryValues = FinishValues(items, *running);
    }
}

// Both ends of the range are included. A failed mark lasts as long as ARunning, so for an outer
// group it also covers the ranges of the subgroups added later.
void TqxDataSummary::AccumulateRecords(const TqxDataSummaryItems* AItems, Integer AFirst, Integer ALast,
                                       Running& ARunning) {
    // Without items the walk over the records would add nothing.
    if (AItems->Count() == 0) return;
    TqxCustomDataControllerInfo* info = dataController_->DataControllerInfo();
    for (Integer position = AFirst; position <= ALast; ++position) {
        const Integer record = info->GetRecordListItem(position);
        if (!CountsRecord(record)) continue;
        for (int i = 0; i < AItems->Count(); ++i) {
            const size_t at = static_cast<size_t>(i);
            if (ARunning.failed[at]) continue;
            try {
                AccumulateValue(AItems->Items(i), record, ARunning.counts[at], ARunning.values[at]);
            } catch (const EVariantError&) {
                // Values this item cannot combine make its result Null; the
                // other items and the recalculation go on.
                ARunning.failed[at] = true;
            }
        }
    }
}

// With soSelectedRecords and no multiselection, the focused record is the only one that counts.
bool TqxDataSummary::CountsRecord(Integer ARecordIndex) const {
    if (!options_.Contains(soSelectedRecords)) return true;
    if (!dataController_->MultiSelect()) return ARecordIndex == dataController_->GetFocusedRecordIndex();
    return dataController_->DataControllerInfo()->Selection()->IsRecordSelected(ARecordIndex);
}

// Takes one record into the running result and count of one item. An item without a field works
// with Null, so a count still counts its records as long as soNullIgnore is off.
void TqxDataSummary::AccumulateValue(const TqxDataSummaryItem* AItem, Integer ARecordIndex, Integer& ACount,
                                     Variant& AValue) {
    if (!AItem->TakesPart()) return;
    const TqxSummaryKind kind = AItem->Kind();
    Variant value = AItem->Field() ? dataController_->GetValue(ARecordIndex, AItem->Field()) : Variant(Null);
    TqxDataSummaryItems* items = AItem->SummaryItems();
    if (items && items->OnSummary.Assigned()) {
        const TqxSummaryEventArguments arguments{ARecordIndex, const_cast<TqxDataSummaryItem*>(AItem)};
        // The handler can replace the value, the running result and the count. All three are taken
        // back before Done is looked at, so a handler that sets Done has its own result kept and
        // the built-in step skipped.
        TqxSummaryEventOutArguments out{value, AValue, ACount, false};
        items->OnSummary(items, arguments, out);
        value = out.Value;
        AValue = out.SummaryValue;
        ACount = out.CountValue;
        if (out.Done) return;
    }
    if (kind == skNone || (options_.Contains(soNullIgnore) && VarIsNull(value))) return;
    // Nothing taken in yet. A count leaves the value Empty and only counts, a minimum or maximum
    // waits for a value that is not Null, and a sum or average that starts with Null begins at 0,
    // since a Null start would block every later addition.
    if (VarIsEmpty(AValue)) {
        if (kind == skCount) {
        } else if (VarIsNull(value) && (kind == skMin || kind == skMax))
            return;
        else {
            AValue = value;
            if (VarIsNull(AValue) && (kind == skSum || kind == skAverage)) AValue = Variant(0);
        }
    } else if (!VarIsNull(value) && !VarIsNull(AValue)) {
        switch (kind) {
        case skSum:
        case skAverage: AValue = AValue + value; break;
        case skMin:
            if (value < AValue) AValue = value;
            break;
        case skMax:
            if (value > AValue) AValue = value;
            break;
        default: break;
        }
    }
    // A Null reaching this point adds nothing but is counted, which lowers averages: 10, Null, 20
    // gives 30 / 3 = 10. With soNullIgnore the Null returns earlier, and the result is 30 / 2 =
    // 15.
    ++ACount;
}

// Returns Null without items, otherwise an array with a slot for every item, including those that
// take no part, so that slots and item indexes agree. An item that failed gives Null, even a
// count.
Variant TqxDataSummary::FinishValues(const TqxDataSummaryItems* AItems, Running& ARunning) {
    if (AItems->Count() == 0) return Null;
    std::vector<Variant> values;
    for (int i = 0; i < AItems->Count(); ++i) {
        const size_t at = static_cast<size_t>(i);
        const TqxDataSummaryItem* item = AItems->Items(i);
        Variant value = ARunning.values[at];
        if (item->TakesPart()) {
            if (ARunning.failed[at] || VarIsEmpty(value)) value = Null;
            if (item->Kind() == skCount && !ARunning.failed[at])
                value = Variant(ARunning.counts[at]);
            else if (item->Kind() == skAverage && ARunning.counts[at] > 0 && !VarIsNull(value)) {
                // Whether the sum is a date is noted before the division, which may leave a plain
                // number; the conversion then makes the average display as a date again.
                const bool isDate = VariantHoldsDate(value);
                value = value / Variant(ARunning.counts[at]);
                if (isDate) value = VarAsType(value, varDate);
            }
        }
        values.push_back(value);
    }
    return VarArrayOf(values);
}

// While the controller is loading, the event is not fired but noted in AfterSummaryPending. For a
// pattern controller or a pending grid mode reload it is skipped, and the pending mark is cleared
// all the same.
void TqxDataSummary::DoAfterSummary() {
    if (!OnAfterSummary.Assigned()) return;
    if (dataController_->IsLoading()) {
        dataController_->AfterSummaryPending = true;
        return;
    }
    dataController_->AfterSummaryPending = false;
    inAfterSummary_ = true;
    // Resets the flag even if the handler throws; left set, it would make Changed ignore every
    // later edit.
    TScopeExit done([&] { inAfterSummary_ = false; });
    if (!dataController_->IsPattern() && !dataController_->IsGridModeReloadPending()) OnAfterSummary(this);
}

QV_DEFINE_CLASS(TqxCustomDataSummaryItem) {}
QV_DEFINE_CLASS(TqxDataSummaryGroupItemLink) { c.template Constructor<TCollection*>(); }
QV_DEFINE_CLASS(TqxDataSummaryGroupItemLinks) {}
QV_DEFINE_CLASS(TqxDataSummaryGroup) { c.template Constructor<TCollection*>(); }
QV_DEFINE_CLASS(TqxDataSummaryGroups) {}
QV_DEFINE_CLASS(TqxDataSummaryItem) {
    using B = TqxDataSummaryItem;
    // Writing these properties goes through the setters, so it notifies just as code does: Format
    // and Position ask for a redraw, Kind for a recalculation.
    c.Property(L"Format", &B::Format, &B::SetFormat);
    c.Property(L"Kind", &B::Kind, &B::SetKind).Default(skNone);
    c.Property(L"Position", &B::Position, &B::SetPosition).Default(spGroup);
}
QV_DEFINE_CLASS(TqxDataSummaryItems) {}
QV_DEFINE_CLASS(TqxDataFooterSummaryItems) {}
QV_DEFINE_CLASS(TqxDataGroupSummaryItems) {}
QV_DEFINE_CLASS(TqxDataSummary) {}
