/*
 * Keeps a filter as a tree of AND/OR groups and conditions, tests records against it, renders it
 * as text and streams it. A node finds its criteria by walking up parent_ to a root group that
 * holds criteria_, so it must hang in such a tree to be used. Changes end in Changed(), which
 * prepares the operators and fires OnChanged once lockCount_ is zero; bulk edits therefore hold an
 * update lock. Copying and comparing filters go through the stream form. The value list orders its
 * entries by the comparison rules of the criteria.
 */
#include "controls/data/storage/filter_criteria.h"

#include <algorithm>

#include "controls/data/storage/filter_texts.h"
#include "controls/editcore/variant_utils.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"

// Nodes --------------------------------------------------------------------------

TqxCustomFilterCriteriaItem::~TqxCustomFilterCriteriaItem() {
    // Deleting a node takes it out of the tree, as its group unlists it here. Code that has
    // unlisted a node itself sets parent_ to null first, which avoids the search and the
    // notification.
    if (parent_) parent_->RemoveChild(this);
}

void TqxCustomFilterCriteriaItem::NotifyChanged() {
    // A node outside a criteria's tree has nobody to tell, so its changes pass silently.
    if (TqxFilterCriteria* criteria = OwnerCriteria()) criteria->Changed();
}

TqxFilterCriteria* TqxCustomFilterCriteriaItem::OwnerCriteria() const {
    return parent_ ? parent_->OwnerCriteria() : nullptr;
}

// The flag comes first because ReadNodes must know which kind of node to create before it reads
// the rest. Overrides call this before writing their own fields.
void TqxCustomFilterCriteriaItem::WriteNode(TStream* AStream) { StreamWriteBoolean(AStream, IsGroup()); }

QV_DEFINE_CLASS(TqxCustomFilterCriteriaItem) {}

TqxFilterCriteriaItemList::TqxFilterCriteriaItemList(TqxFilterCriteriaItemList* AParent,
                                                     TqxFilterBoolOperatorKind AKind)
    : TqxCustomFilterCriteriaItem(AParent), kind_(AKind) {}

// Each delete makes the child call RemoveChild on this group, which shortens children_; that is
// what ends the loop.
TqxFilterCriteriaItemList::~TqxFilterCriteriaItemList() {
    while (!children_.empty()) delete children_.back();
}

TqxFilterCriteria* TqxFilterCriteriaItemList::OwnerCriteria() const {
    // Set on a root group, including the temporary one of ReadConditions; other groups ask their
    // parent.
    return criteria_ ? criteria_ : TqxCustomFilterCriteriaItem::OwnerCriteria();
}

void TqxFilterCriteriaItemList::WriteNode(TStream* AStream) {
    TqxCustomFilterCriteriaItem::WriteNode(AStream);
    StreamWriteByte(AStream, static_cast<Byte>(kind_));
    StreamWriteInteger(AStream, Count());
    for (TqxCustomFilterCriteriaItem* child : children_) child->WriteNode(AStream);
}

void TqxFilterCriteriaItemList::RemoveChild(TqxCustomFilterCriteriaItem* ANode) {
    // From the back: a group frees its children from the last to the first.
    const auto at = std::find(children_.rbegin(), children_.rend(), ANode);
    // A node can name this group as its parent without being listed: the constructors set parent_,
    // and AddGroup or AddCondition lists the node afterwards.
    if (at == children_.rend()) return;
    // For a reverse iterator, next(at).base() is the forward iterator to the same element;
    // at.base() would point one past it.
    children_.erase(std::next(at).base());
    ANode->parent_ = nullptr;
    NotifyChanged();
}

void TqxFilterCriteriaItemList::Append(TqxCustomFilterCriteriaItem* ANode) {
    // Reports no change, which is left to the caller. The node must already be out of its former
    // group's list, or two groups would free it.
    ANode->parent_ = this;
    children_.push_back(ANode);
}

TqxFilterCriteriaItem* TqxFilterCriteriaItemList::AddCondition(TObject* ALink, TqxFilterOperatorKind AOperatorKind,
                                                               const Variant& AValue, const String& ADisplayValue) {
    // The criteria creates the condition, so this group must already hang under a root that has
    // criteria_ set.
    return OwnerCriteria()->AddCondition(this, ALink, AOperatorKind, AValue, ADisplayValue);
}

TqxFilterCriteriaItemList* TqxFilterCriteriaItemList::AddGroup(TqxFilterBoolOperatorKind AKind) {
    // The constructor sets parent_ but does not list the group; the push_back makes this group its
    // owner.
    auto* group = new TqxFilterCriteriaItemList(this, AKind);
    children_.push_back(group);
    NotifyChanged();
    return group;
}

void TqxFilterCriteriaItemList::Clear() {
    TqxFilterCriteria* criteria = OwnerCriteria();
    // The lock turns the notifications of the deleted children into one. A detached group has no
    // criteria to lock, hence the tests.
    if (criteria) criteria->BeginUpdate();
    TScopeExit unlock([criteria] {
        if (criteria) criteria->EndUpdate();
    });
    while (!children_.empty()) delete children_.back();
}

TqxCustomFilterCriteriaItem* TqxFilterCriteriaItemList::Items(Integer AIndex) const {
    // An index outside the list gives null, unlike TqxFilterValueList::Items, which throws.
    return AIndex >= 0 && AIndex < Count() ? children_[AIndex] : nullptr;
}

void TqxFilterCriteriaItemList::SetBoolOperatorKind(TqxFilterBoolOperatorKind AValue) {
    if (kind_ == AValue) return;
    kind_ = AValue;
    NotifyChanged();
}

QV_DEFINE_CLASS(TqxFilterCriteriaItemList) {}

TqxFilterCriteriaItem::TqxFilterCriteriaItem(TqxFilterCriteriaItemList* AParent, TObject* ALink,
                                             TqxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                             const String& ADisplayValue)
    : TqxCustomFilterCriteriaItem(AParent),
      displayValue_(ADisplayValue),
      link_(ALink),
      operatorKind_(AOperatorKind),
      value_(AValue) {}

TqxFilterCriteriaItem::~TqxFilterCriteriaItem() = default;

void TqxFilterCriteriaItem::AfterConstruction() {
    // Needs parent_, because OperatorClass() asks the criteria what counts as null.
    RecreateOperator();
    // A null test created without display text gets the blank caption, so that its localized text
    // still shows a value.
    if (operator_->InheritsFrom(TqxFilterNullOperator::StaticClass()) && displayValue_.empty())
        displayValue_ = FilterWord(sqxFilterBlankCaption);
}

void TqxFilterCriteriaItem::WriteNode(TStream* AStream) {
    // The order must match ReadNodes: flag, operator kind, display value, link id, value. The link
    // is a pointer, so the id that the criteria gives it is stored, and LinkFromId turns that back
    // into an object on reading.
    TqxCustomFilterCriteriaItem::WriteNode(AStream);
    StreamWriteByte(AStream, static_cast<Byte>(operatorKind_));
    StreamWriteAnsiString(AStream, ToUtf8(displayValue_));
    StreamWriteInteger(AStream, OwnerCriteria()->LinkId(link_));
    StreamWriteVariant(AStream, value_);
}

String TqxFilterCriteriaItem::DisplayValueText() const {
    // The operator adjusts a copy, so displayValue_ stays as stored and is streamed without the
    // adjustment.
    String text = displayValue_;
    operator_->AdjustDisplayValue(text);
    return text;
}

String TqxFilterCriteriaItem::ValueText(bool ALocalized) const {
    // Localized text comes from the stored display value, while the expression is built from the
    // value itself.
    return ALocalized ? DisplayValueText() : operator_->ValueExpression(value_);
}

TqxFilterOperatorClass TqxFilterCriteriaItem::OperatorClass() const {
    // A null operand turns equality into a null test: foEqual or foLike becomes
    // TqxFilterNullOperator, and the negated pair becomes TqxFilterNotNullOperator. Any other kind
    // keeps its own class even when the value is null.
    if (IsNullValue(value_)) {
        if (operatorKind_ == foEqual || operatorKind_ == foLike)
            return TqxFilterOperatorClass::Of<TqxFilterNullOperator>();
        if (operatorKind_ == foNotEqual || operatorKind_ == foNotLike)
            return TqxFilterOperatorClass::Of<TqxFilterNotNullOperator>();
    }
    return FilterOperatorClassOf(operatorKind_);
}

void TqxFilterCriteriaItem::RecreateOperator() {
    // The class depends on the value as well as on operatorKind_, so a change of either calls for
    // a new operator.
    operator_.reset(OperatorClass().Create(this));
    NotifyChanged();
}

bool TqxFilterCriteriaItem::IsNullValue(const Variant& AValue) const { return OwnerCriteria()->IsNullValue(AValue); }

QV_DEFINE_CLASS(TqxFilterCriteriaItem) {}

// Criteria -----------------------------------------------------------------------

TqxFilterCriteria::TqxFilterCriteria() : root_(std::make_unique<TqxFilterCriteriaItemList>(nullptr, fboAnd)) {
    // The root has no parent, so this pointer is where the walk of OwnerCriteria() ends.
    root_->criteria_ = this;
}

TqxFilterCriteria::~TqxFilterCriteria() {
    ++lockCount_;  // no notifications while the tree (a member) goes
}

void TqxFilterCriteria::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxFilterCriteria*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit unlock([this] { EndUpdate(); });
    SetDateTimeFormat(source->dateTimeFormat_);
    SetMaxValueListCount(source->maxValueListCount_);
    // Set before the conditions are copied, because choosing the operator of a new condition calls
    // IsNullValue(), which depends on fcoSoftNull.
    SetOptions(source->options_);
    SetPercentWildcard(source->percentWildcard_);
    SetTranslateBetween(source->translateBetween_);
    SetTranslateIn(source->translateIn_);
    SetSupportedLike(source->supportedLike_);
    SetUnderscoreWildcard(source->underscoreWildcard_);
    AssignConditions(source);
    // Copied while the lock is still held, so the handler taken from the source is the one that
    // hears of this assignment.
    AssignEvents(source);
}

void TqxFilterCriteria::CheckChanges() {
    // While locked, changed_ stays set, and the EndUpdate that brings lockCount_ back to zero
    // reports it.
    if (!changed_ || lockCount_ != 0) return;
    // Cleared before the handler runs, so that a change made by the handler is reported in its
    // turn and not lost. The operators are prepared first, so that a handler which evaluates
    // records finds them ready.
    changed_ = false;
    PrepareOperators();
    DoChanged();
}

String TqxFilterCriteria::BooleanText(const Variant& AValue) const { return VarToStr(AValue); }

String TqxFilterCriteria::DateText(const Variant& AValue) const {
    if (dateTimeFormat_.empty()) return VarToStr(AValue);
    return FormatDateTime(dateTimeFormat_, AValue.AsDateTime());
}

String TqxFilterCriteria::GroupText(const TqxFilterCriteriaItemList* AGroup, bool ALocalized) const {
    // Children go in parentheses, so the text does not depend on operator precedence. Conditions A
    // and B in an fboNotOr group give "NOT ((A) OR (B))": the word joins the children and NOT
    // covers the whole group, which agrees with EvaluateNode.
    const TqxFilterBoolOperatorKind kind = AGroup->BoolOperatorKind();
    const bool isOr = kind == fboOr || kind == fboNotOr;
    String word;
    if (ALocalized)
        word = FilterWord(isOr ? sqxFilterOrCaption : sqxFilterAndCaption);
    else
        word = isOr ? L"OR" : L"AND";
    String text;
    for (Integer i = 0; i < AGroup->Count(); ++i) {
        if (i > 0) text += L" " + word + L" ";
        TqxCustomFilterCriteriaItem* child = AGroup->Items(i);
        if (child->IsGroup())
            text += L"(" + GroupText(static_cast<TqxFilterCriteriaItemList*>(child), ALocalized) + L")";
        else
            text += L"(" + ConditionText(static_cast<TqxFilterCriteriaItem*>(child), ALocalized) + L")";
    }
    if (kind == fboNotAnd || kind == fboNotOr)
        text = (ALocalized ? FilterWord(sqxFilterNotCaption) : String(L"NOT")) + L" (" + text + L")";
    return text;
}

String TqxFilterCriteria::BuildFilterText(bool ALocalized) const { return GroupText(root_.get(), ALocalized); }

String TqxFilterCriteria::ConditionText(TqxFilterCriteriaItem* ACondition, bool ALocalized) const {
    // An expanded expression replaces link, operator and value together, so nothing is added to
    // it. Localized text does not use it.
    if (!ALocalized && ACondition->Operator()->IsExpressionExpanded())
        return ACondition->Operator()->ExpandedExpression(ACondition->Value());
    String text = ConditionLinkText(ACondition, ALocalized) + L" " + ConditionOperatorText(ACondition, ALocalized);
    const String value = ConditionValueText(ACondition, ALocalized);
    // Tested so that an operator without a value text leaves no trailing space.
    if (!value.empty()) text += L" " + value;
    return text;
}

String TqxFilterCriteria::ConditionLinkText(TqxFilterCriteriaItem* ACondition, bool ALocalized) const {
    return ALocalized ? ACondition->LinkCaption() : ACondition->LinkFieldName();
}

String TqxFilterCriteria::ConditionOperatorText(TqxFilterCriteriaItem* ACondition, bool ALocalized) const {
    const TqxFilterOperator* op = ACondition->Operator();
    // Operators with a value list are named in words in localized text even without
    // fcoShowOperatorDescription; in the remaining cases the symbol is used.
    if (ALocalized && (op->TakesValueList() || options_.Contains(fcoShowOperatorDescription))) return op->DisplayName();
    return op->ExpressionSymbol();
}

String TqxFilterCriteria::ConditionValueText(TqxFilterCriteriaItem* ACondition, bool ALocalized) const {
    return ACondition->ValueText(ALocalized);
}

namespace {

void ForEachCondition(TqxFilterCriteriaItemList* AGroup, const std::function<bool(TqxFilterCriteriaItem*)>& AVisit) {
    for (Integer i = 0; i < AGroup->Count(); ++i) {
        TqxCustomFilterCriteriaItem* child = AGroup->Items(i);
        if (child->IsGroup()) {
            ForEachCondition(static_cast<TqxFilterCriteriaItemList*>(child), AVisit);
        } else if (!AVisit(static_cast<TqxFilterCriteriaItem*>(child))) {
            return;
        }
    }
}

}  // namespace

TClassOf<TqxFilterValueList, TqxFilterCriteria*> TqxFilterCriteria::ValueListClass() const {
    return TClassOf<TqxFilterValueList, TqxFilterCriteria*>::Of<TqxFilterValueList>();
}

void TqxFilterCriteria::PrepareOperators() {
    ForEachCondition(root_.get(), [](TqxFilterCriteriaItem* condition) {
        condition->Operator()->PrepareRange();
        return true;
    });
}

Variant TqxFilterCriteria::PrepareValue(const Variant& AValue) const {
    // Brings values to a common form before comparison: the mask strips the array and by-reference
    // flags, currency becomes a double, and with fcoCaseInsensitive strings go to upper case but
    // keep their string kind. Both sides must pass through here, or "abc" would not equal "ABC".
    const TVarType type = VarType(AValue) & varTypeMask;
    if (type == varCurrency) return Variant(AValue.AsDouble());
    if ((type == varString || type == varOleStr) && options_.Contains(fcoCaseInsensitive)) {
        const String upper = AnsiUpperCase(AValue.AsString());
        return type == varOleStr ? Variant::FromOleString(upper) : Variant(upper);
    }
    return AValue;
}

void TqxFilterCriteria::DoChanged() {
    if (OnChanged) OnChanged(this);
}

void TqxFilterCriteria::AssignEvents(TqxFilterCriteria* ASource) { OnChanged = ASource->OnChanged; }

void TqxFilterCriteria::AssignConditions(TqxFilterCriteria* ASource) {
    // An equal tree, which includes this object's own, is left alone, so its nodes survive.
    if (IsEqual(ASource)) return;
    BeginUpdate();
    TScopeExit unlock([this] { EndUpdate(); });
    TMemoryStream stream;
    // Going through the stream gives this criteria nodes of its own and carries links over by id:
    // the source's LinkId writes what LinkFromId of this object reads.
    ASource->WriteConditions(&stream);
    stream.SetPosition(0);
    ReadConditions(&stream);
}

TqxFilterCriteriaItem* TqxFilterCriteria::AddCondition(TqxFilterCriteriaItemList* AGroup, TObject* ALink,
                                                       TqxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                                       const String& ADisplayValue) {
    // The lock covers Create as well, since RecreateOperator reports a change before the condition
    // is in its group's list. Listeners are told once the tree is complete.
    BeginUpdate();
    TScopeExit unlock([this] { EndUpdate(); });
    // A null group stands for the root.
    TqxFilterCriteriaItemList* group = AGroup ? AGroup : root_.get();
    TqxFilterCriteriaItem* condition = ConditionClass().Create(group, ALink, AOperatorKind, AValue, ADisplayValue);
    group->children_.push_back(condition);
    condition->NotifyChanged();
    return condition;
}

void TqxFilterCriteria::Changed() {
    changed_ = true;
    CheckChanges();
}

bool TqxFilterCriteria::IsConditionOfLink(TqxFilterCriteriaItem* ACondition, TObject* ALink) const {
    return ACondition->Link() == ALink;
}

TqxFilterCriteriaItem* TqxFilterCriteria::FindConditionByLink(TObject* ALink) const {
    TqxFilterCriteriaItem* found = nullptr;
    ForEachCondition(root_.get(), [&](TqxFilterCriteriaItem* condition) {
        if (!IsConditionOfLink(condition, ALink)) return true;
        found = condition;
        return false;
    });
    return found;
}

void TqxFilterCriteria::RestoreDefaults() {
    // One lock around the setters makes several changed settings a single notification.
    BeginUpdate();
    TScopeExit unlock([this] { EndUpdate(); });
    SetOptions(TqxFilterCriteriaOptions());
    SetPercentWildcard(L'%');
    SetSupportedLike(true);
    SetTranslateBetween(false);
    SetTranslateIn(false);
    SetUnderscoreWildcard(L'_');
}

bool TqxFilterCriteria::IsNullValue(const Variant& AValue) const {
    // With fcoSoftNull an empty string counts as null too. This also decides whether
    // OperatorClass() makes a condition a null test.
    return options_.Contains(fcoSoftNull) ? VariantIsNullOrEmptyString(AValue) : VarIsNull(AValue);
}

void TqxFilterCriteria::EndUpdate() {
    // Must pair with a BeginUpdate. In nested locks the inner calls just lower the count, and the
    // outermost one reports.
    --lockCount_;
    CheckChanges();
}

void TqxFilterCriteria::Clear() {
    BeginUpdate();
    TScopeExit unlock([this] { EndUpdate(); });
    // The root object itself stays, so pointers to it remain valid; its children go and its kind
    // returns to AND.
    root_->Clear();
    root_->SetBoolOperatorKind(fboAnd);
}

bool TqxFilterCriteria::IsEqual(TqxFilterCriteria* AOther) {
    // Compares the stream forms byte by byte. Display values and the order of children therefore
    // count, while options and wildcards do not, as they are not written.
    TMemoryStream mine, theirs;
    WriteConditions(&mine);
    AOther->WriteConditions(&theirs);
    // Sizes are compared first, because std::equal reads as many bytes from the second buffer as
    // the first one holds.
    return mine.Size() == theirs.Size() &&
           std::equal(static_cast<const Byte*>(mine.Memory()), static_cast<const Byte*>(mine.Memory()) + mine.Size(),
                      static_cast<const Byte*>(theirs.Memory()));
}

void TqxFilterCriteria::RemoveConditionsOfLink(TObject* ALink) {
    BeginUpdate();
    bool removed = false;
    RemoveSweep(root_.get(), ALink, removed);
    // The sweep frees nodes without notifying. Changed() marks the change under the lock and
    // EndUpdate reports it.
    if (removed) {
        Changed();
        EndUpdate();
    } else {
        CancelUpdate();
    }
}

// Does in one walk what finding the first condition of ALink (depth first),
// freeing it and tidying its group would do until none is left: a group left
// empty goes, and so do the ancestors that leaves empty; one left with a single
// child is dissolved, the child appended to the group's parent (where the walk
// meets it again); the root is never tidied. Each group's list is closed up
// once, not at each child that leaves it, and nodes are freed detached, so that
// none looks for itself in its group's list; the one change is reported by the
// caller.
TqxFilterCriteria::TRemoveSweepEnd TqxFilterCriteria::RemoveSweep(TqxFilterCriteriaItemList* AGroup, TObject* ALink,
                                                                  bool& ARemoved) {
    // A reference, not a copy: a dissolved child group appends to this same vector during the
    // walk. The vector may then reallocate, so positions are kept as indexes and not as iterators.
    std::vector<TqxCustomFilterCriteriaItem*>& list = AGroup->children_;
    // list[0, kept) stays, list[next, end) is still to visit (a dissolved child
    // group appends its child there).
    size_t kept = 0;
    size_t next = 0;
    auto closeUp = [&] {
        // Removes the slots [kept, next) of children that are gone; the unvisited ones move down,
        // so next must follow to kept.
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(next));
        next = kept;
    };
    auto freeGroup = [&](TRemoveSweepEnd AEnd) {
        // Must come first: it leaves the surviving child at the front and drops pointers to nodes
        // already freed, which the group's destructor would delete again.
        closeUp();
        if (AEnd == TRemoveSweepEnd::Dissolved) {
            TqxCustomFilterCriteriaItem* child = list.front();
            // Emptied before the group is deleted, or its destructor would free the child that is
            // moving to the parent.
            list.clear();
            AGroup->parent_->Append(child);
        }
        // Detached so that the destructor does not call RemoveChild on the list that the parent's
        // sweep is still walking.
        AGroup->parent_ = nullptr;
        delete AGroup;
        return AEnd;
    };
    while (next < list.size()) {
        TqxCustomFilterCriteriaItem* child = list[next++];
        bool conditionRemoved = false;
        if (child->IsGroup()) {
            // Counted as kept while its own sweep runs, and taken back below if that sweep freed
            // the group.
            list[kept++] = child;
            const TRemoveSweepEnd end = RemoveSweep(static_cast<TqxFilterCriteriaItemList*>(child), ALink, ARemoved);
            if (end == TRemoveSweepEnd::Kept) continue;
            --kept;
            // A dissolved group leaves its parent as many children as it had.
            if (end == TRemoveSweepEnd::Dissolved) continue;
        } else if (IsConditionOfLink(static_cast<TqxFilterCriteriaItem*>(child), ALink)) {
            child->parent_ = nullptr;
            delete child;
            ARemoved = true;
            conditionRemoved = true;
        } else {
            list[kept++] = child;
            continue;
        }
        // The root may end up empty or with one child; it has no parent that could take a child
        // over.
        if (AGroup == root_.get()) continue;
        // Children left are those kept plus those not yet visited. A nested group [a, b] that
        // loses a has kept 0, next 1 and size 2, so count is 1: the group is dissolved and b moves
        // to the end of the parent's list, where the parent's loop tests it.
        const size_t count = kept + (list.size() - next);
        if (count == 0) return freeGroup(TRemoveSweepEnd::FreedEmpty);
        // Only the group of the freed condition is dissolved, not an ancestor
        // that a group freed empty leaves with one child.
        if (count == 1 && conditionRemoved) return freeGroup(TRemoveSweepEnd::Dissolved);
    }
    closeUp();
    return TRemoveSweepEnd::Kept;
}

bool TqxFilterCriteria::EvaluateRecord(Integer ARecordIndex) { return EvaluateNode(root_.get(), ARecordIndex); }

bool TqxFilterCriteria::EvaluateNode(TqxCustomFilterCriteriaItem* ANode, Integer ARecordIndex) {
    if (!ANode->IsGroup()) return EvaluateCondition(static_cast<TqxFilterCriteriaItem*>(ANode), ARecordIndex);
    auto* group = static_cast<TqxFilterCriteriaItemList*>(ANode);
    const TqxFilterBoolOperatorKind kind = group->BoolOperatorKind();
    // An empty group gives true, negated or not, so a filter without conditions accepts each
    // record.
    bool result = true;
    for (Integer i = 0; i < group->Count(); ++i) {
        // There is no short cut: later children are evaluated even when the result is settled, so
        // a variant error in one of them still surfaces.
        const bool r = EvaluateNode(group->Items(i), ARecordIndex);
        if (i == 0) {
            // The first child seeds the result and negated kinds fold the negated children. For
            // fboNotAnd with true and false, the result starts as false, then false || !false
            // gives true, the same as NOT (true AND false).
            result = (kind == fboNotAnd || kind == fboNotOr) ? !r : r;
            continue;
        }
        switch (kind) {
        case fboAnd: result = result && r; break;
        case fboOr: result = result || r; break;
        case fboNotAnd: result = result || !r; break;
        case fboNotOr: result = result && !r; break;
        }
    }
    return result;
}

bool TqxFilterCriteria::EvaluateCondition(TqxFilterCriteriaItem* ACondition, Integer ARecordIndex) {
    try {
        const Variant recordValue = PrepareValue(ACondition->RecordValue(ARecordIndex));
        const Variant operand = PrepareValue(ACondition->Value());
        // With fcoIgnoreNull a null record value fails the condition unless its operator tests for
        // null. The false is an ordinary result to the group, so a negated kind turns it into
        // true.
        if (options_.Contains(fcoIgnoreNull) && !ACondition->Operator()->IsNullTest() && IsNullValue(recordValue))
            return false;
        return ACondition->Operator()->Evaluate(recordValue, operand);
    } catch (const EVariantError&) {
        // With fcoSoftCompare, values that cannot be compared count as no match; otherwise the
        // error reaches the caller of EvaluateRecord.
        if (options_.Contains(fcoSoftCompare)) return false;
        throw;
    }
}

// Stream form --------------------------------------------------------------------

namespace {

// A count is never negative, so -1 in its place tells this form from the older one, which begins
// with the count.
constexpr Integer kStreamMarker = -1;
// The least a node takes: a group's flag, kind and count.
constexpr Int64 kMinNodeSize = 6;

// The position should be that of the faulty item, so callers note Position() before they read it.
[[noreturn]] void RaiseFilterReadError(Int64 APosition, const String& AWhat) {
    throw EReadError(L"Filter stream: " + AWhat + L" at position " + IntToStr(APosition));
}

Integer ReadCount(TStream* AStream) {
    const Int64 position = AStream->Position();
    const Integer count = StreamReadInteger(AStream);
    // Checks the count against the bytes left before any node is created: with 20 bytes left, 20 /
    // 6 allows 3 nodes. A damaged count thus fails at once and not after a long run of reading.
    if (count < 0 || count > (AStream->Size() - AStream->Position()) / kMinNodeSize)
        RaiseFilterReadError(position, L"a count of " + IntToStr(count) + L" nodes that the data cannot hold");
    return count;
}

TqxFilterBoolOperatorKind ReadGroupKind(TStream* AStream) {
    const Int64 position = AStream->Position();
    const Byte kind = StreamReadByte(AStream);
    // Tested before the cast, so no value outside the enumeration gets into a group. This relies
    // on fboNotOr being the highest kind.
    if (kind > fboNotOr) RaiseFilterReadError(position, L"group kind " + IntToStr(kind));
    return static_cast<TqxFilterBoolOperatorKind>(kind);
}

}  // namespace

void TqxFilterCriteria::WriteConditions(TStream* AStream) {
    // The layout is marker, root kind, root count, then the nodes depth first. The root gets no
    // node flag, because ReadConditions reads its header itself.
    StreamWriteInteger(AStream, kStreamMarker);
    StreamWriteByte(AStream, static_cast<Byte>(root_->BoolOperatorKind()));
    StreamWriteInteger(AStream, root_->Count());
    for (Integer i = 0; i < root_->Count(); ++i) root_->Items(i)->WriteNode(AStream);
}

void TqxFilterCriteria::ReadNodes(TStream* AStream, TqxFilterCriteriaItemList* AGroup, Integer ACount,
                                  Integer ANesting) {
    // Nested groups are read by recursion. ANesting is 1 for the children of the root, and its
    // limit keeps a damaged stream from exhausting the stack.
    for (Integer i = 0; i < ACount; ++i) {
        const Int64 position = AStream->Position();
        const Byte isGroup = StreamReadByte(AStream);
        if (isGroup > 1) RaiseFilterReadError(position, L"node flag " + IntToStr(isGroup));
        TqxCustomFilterCriteriaItem* node;
        if (isGroup) {
            if (ANesting >= kqxMaxFilterNesting)
                RaiseFilterReadError(position, L"groups nested deeper than " + IntToStr(kqxMaxFilterNesting));
            // Kind and count are read in separate statements because the order in which the
            // arguments of one call are evaluated is not fixed, and the bytes must be taken as
            // WriteNode wrote them.
            TqxFilterCriteriaItemList* group = AGroup->AddGroup(ReadGroupKind(AStream));
            ReadNodes(AStream, group, ReadCount(AStream), ANesting + 1);
            node = group;
        } else {
            const Int64 kindPosition = AStream->Position();
            const Byte kind = StreamReadByte(AStream);
            if (kind >= kqxFilterOperatorKindCount)
                RaiseFilterReadError(kindPosition, L"operator kind " + IntToStr(kind));
            const String displayValue = FromUtf8(StreamReadAnsiString(AStream));
            TObject* link = LinkFromId(StreamReadInteger(AStream));
            const Variant value = StreamReadVariant(AStream);
            node = AddCondition(AGroup, link, static_cast<TqxFilterOperatorKind>(kind), value, displayValue);
        }
        // Runs after a group's children as well as after a condition's value, so whatever a node
        // reads here must stand at the end of what its WriteNode writes.
        node->ReadExtra(AStream);
    }
}

void TqxFilterCriteria::ReadConditions(TStream* AStream) {
    BeginUpdate();
    // Declared before dropRead and so run after it: on failure the partial tree is freed and
    // changed_ restored under the lock, and EndUpdate then has nothing new to report.
    TScopeExit unlock([this] { EndUpdate(); });
    // Read into a group of its own: a damaged stream leaves the tree as it was.
    const bool wasChanged = changed_;
    auto* read = new TqxFilterCriteriaItemList(nullptr, fboAnd);
    // Gives the temporary tree its way to the criteria, which AddCondition and the choice of
    // operators need while reading.
    read->criteria_ = this;
    TScopeExit dropRead([&] {
        delete read;
        changed_ = wasChanged;
    });
    const Int64 start = AStream->Position();
    if (StreamReadInteger(AStream) == kStreamMarker)
        read->kind_ = ReadGroupKind(AStream);
    else
        AStream->SetPosition(start);  // the older form: the count comes first, the root is AND
    ReadNodes(AStream, read, ReadCount(AStream), 1);
    dropRead.Dismiss();
    // Take the read tree over.
    root_->Clear();
    // Assigned directly, without the setter's notification, since the change is marked once at the
    // end.
    root_->kind_ = read->kind_;
    // The nodes must name their new group, or they would later look for their criteria through the
    // deleted one.
    for (TqxCustomFilterCriteriaItem* child : read->children_) child->parent_ = root_.get();
    root_->children_ = std::move(read->children_);
    // A moved-from vector has no guaranteed content, and the destructor of read deletes whatever
    // it still lists.
    read->children_.clear();
    delete read;
    // Marked even if the new tree equals the old one, so a successful read counts as a change.
    changed_ = true;
}

void TqxFilterCriteria::LoadFromStream(TStream* AStream) {
    // The properties are read one at a time; the lock joins their notifications.
    BeginUpdate();
    TScopeExit unlock([this] { EndUpdate(); });
    // The reader works on a root component, so the filter travels as the Filter property of a
    // wrapper.
    TFilterWrapper wrapper(nullptr);
    wrapper.filter_ = this;
    TReader reader(AStream);
    reader.ReadRootComponent(&wrapper);
}

void TqxFilterCriteria::SaveToStream(TStream* AStream) {
    TFilterWrapper wrapper(nullptr);
    wrapper.filter_ = this;
    TWriter writer(AStream);
    writer.WriteRootComponent(&wrapper);
}

void TFilterWrapper::SetFilter(TqxFilterCriteria* AValue) {
    // Copies into the filter already held and does not take over the pointer, so the wrapper keeps
    // referring to the same object.
    if (filter_ && AValue && AValue != filter_) filter_->Assign(AValue);
}

QV_DEFINE_CLASS(TFilterWrapper) { c.Property(L"Filter", &TFilterWrapper::Filter, &TFilterWrapper::SetFilter); }

// The defaults for the options, the wildcards, SupportedLike and the two Translate flags agree
// with RestoreDefaults; change them in both places.
QV_DEFINE_CLASS(TqxFilterCriteria) {
    c.Declare(L"DateTimeFormat", &TqxFilterCriteria::DateTimeFormat, &TqxFilterCriteria::SetDateTimeFormat);
    c.Declare(L"SupportedLike", &TqxFilterCriteria::SupportedLike, &TqxFilterCriteria::SetSupportedLike).Default(true);
    c.Declare(L"TranslateBetween", &TqxFilterCriteria::TranslateBetween, &TqxFilterCriteria::SetTranslateBetween)
        .Default(false);
    c.Declare(L"TranslateIn", &TqxFilterCriteria::TranslateIn, &TqxFilterCriteria::SetTranslateIn).Default(false);
    c.Property(L"MaxValueListCount", &TqxFilterCriteria::MaxValueListCount, &TqxFilterCriteria::SetMaxValueListCount)
        .Default(0);
    c.Property(L"Options", &TqxFilterCriteria::Options, &TqxFilterCriteria::SetOptions).Default(0);
    c.Property(L"PercentWildcard", &TqxFilterCriteria::PercentWildcard, &TqxFilterCriteria::SetPercentWildcard)
        .Default(L'%');
    c.Property(L"UnderscoreWildcard", &TqxFilterCriteria::UnderscoreWildcard, &TqxFilterCriteria::SetUnderscoreWildcard)
        .Default(L'_');
    c.Property(L"OnChanged", &TqxFilterCriteria::OnChanged);
}

void TqxFilterCriteria::SetDateTimeFormat(const String& AValue) {
    // Setting the same value again is no change; without the test it would prepare the operators
    // and fire OnChanged for nothing.
    if (dateTimeFormat_ == AValue) return;
    dateTimeFormat_ = AValue;
    Changed();
}

void TqxFilterCriteria::SetOptions(TqxFilterCriteriaOptions AValue) {
    if (options_ == AValue) return;
    options_ = AValue;
    Changed();
}

void TqxFilterCriteria::SetPercentWildcard(wchar_t AValue) {
    // A new wildcard goes through Changed(), whose path to OnChanged calls PrepareRange() on the
    // operators again.
    if (percentWildcard_ == AValue) return;
    percentWildcard_ = AValue;
    Changed();
}

void TqxFilterCriteria::SetUnderscoreWildcard(wchar_t AValue) {
    if (underscoreWildcard_ == AValue) return;
    underscoreWildcard_ = AValue;
    Changed();
}

// Value list -----------------------------------------------------------------------

Integer TqxFilterValueList::CompareEntry(Integer AIndex, const Variant& AValue, const String& ADisplayText) const {
    return Compare(Items(AIndex), AValue, ADisplayText);
}

Integer TqxFilterValueList::Compare(const TqxFilterValueItem& AEntry, const Variant& AValue,
                                    const String& ADisplayText) const {
    const TqxFilterValueItem& entry = AEntry;
    // One order serves for sorting, searching and finding duplicates. With sortByDisplayText_ it
    // is the text alone, so two different values shown alike compare as equal and share an entry.
    if (sortByDisplayText_) {
        if (criteria_->Options().Contains(fcoCaseInsensitive))
            return AnsiCompareStr(AnsiUpperCase(entry.DisplayText), AnsiUpperCase(ADisplayText));
        return AnsiCompareStr(entry.DisplayText, ADisplayText);
    }
    // Both sides are prepared as in EvaluateCondition, so with fcoCaseInsensitive "abc" and "ABC"
    // are one entry.
    return CompareVariants(criteria_->PrepareValue(entry.Value), criteria_->PrepareValue(AValue));
}

Integer TqxFilterValueList::SeparatorIndex() const {
    Integer i = 0;
    while (i < Count() && items_[i].Kind == fviMRU) ++i;
    // MRU entries lead the list and the separator closes them. The -1 for a list without a
    // separator makes the first loop of FindEntry run zero times.
    return i < Count() && items_[i].Kind == fviMRUSeparator ? i : -1;
}

Integer TqxFilterValueList::FirstOfKind(TqxFilterValueItemKind AKind) const {
    for (Integer i = 0; i < Count(); ++i)
        if (items_[i].Kind == AKind) return i;
    return -1;
}

void TqxFilterValueList::AddEntry(TqxFilterValueItemKind AKind, const Variant& AValue, const String& ADisplayText,
                                  bool AAppend) {
    Integer index;
    switch (AKind) {
    case fviMRU:
        // A new MRU entry goes just before the separator, behind the earlier ones: [M1, separator]
        // takes M2 at index 1. The first one brings the separator with it.
        index = SeparatorIndex();
        if (index < 0) {
            items_.insert(items_.begin(), TqxFilterValueItem{fviMRUSeparator, Null, String()});
            index = 0;
        }
        break;
    case fviValue:
        // Appending skips the search, the duplicate test and the limit. The caller must then
        // deliver the values sorted and without repeats, because FindEntry relies on that order.
        if (AAppend) {
            index = Count();
        } else {
            // Zero means no limit. Count() includes the separator and the special entries, not
            // just the values.
            if (criteria_->MaxValueListCount() != 0 && Count() >= criteria_->MaxValueListCount()) return;
            if (FindEntry(AValue, ADisplayText, index)) return;
        }
        break;
    default:
        // Other kinds go in front of the ordinary values, which must stay one unbroken run at the
        // end of the list.
        index = FirstOfKind(fviValue);
        if (index < 0) index = Count();
        break;
    }
    items_.insert(items_.begin() + index, TqxFilterValueItem{AKind, AValue, ADisplayText});
}

void TqxFilterValueList::AddValueEntries(std::vector<std::pair<Variant, String>>& AValues) {
    // Gives the list that adding the values one by one through AddEntry would give, but sorts and
    // merges once. Entries taken are moved out of AValues, so the caller must not rely on its
    // content afterwards.
    if (AValues.empty()) return;
    // The first of equal values counts, as when each is found before it is added.
    std::vector<size_t> order(AValues.size());
    // Indexes are sorted and not the pairs themselves, because an index also records the order of
    // arrival that the limit needs.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto compare = [&](size_t A, size_t B) {
        return Compare(TqxFilterValueItem{fviValue, AValues[A].first, AValues[A].second}, AValues[B].first,
                       AValues[B].second);
    };
    // Stable, so equal values stay in order of arrival and the loop after it keeps the earliest of
    // each run.
    std::stable_sort(order.begin(), order.end(), [&](size_t A, size_t B) { return compare(A, B) < 0; });
    std::vector<size_t> firsts;
    for (size_t k = 0; k < order.size(); ++k)
        if (firsts.empty() || compare(firsts.back(), order[k]) != 0) firsts.push_back(order[k]);
    // Values already listed, above the separator or among the ordinary ones, are not added again.
    std::vector<size_t> fresh;
    fresh.reserve(firsts.size());
    for (size_t first : firsts) {
        Integer index;
        if (!FindEntry(AValues[first].first, AValues[first].second, index)) fresh.push_back(first);
    }
    // A limited list takes the values met first while it has room.
    const Integer limit = criteria_->MaxValueListCount();
    if (limit != 0) {
        // A limit of 10 with 8 entries listed leaves room for 2. The maximum with 0 matters when
        // the list is over its limit, as a negative number would turn into a huge size_t.
        const size_t room = static_cast<size_t>(std::max<Integer>(limit - Count(), 0));
        if (fresh.size() > room) {
            // If the sorted values have arrival indexes 3, 4, 0 and there is room for 2, the
            // lowest indexes 0 and 3 stay. Removing 4 from fresh leaves 3, 0, still in sorted
            // order.
            std::vector<size_t> byArrival = fresh;
            std::sort(byArrival.begin(), byArrival.end());
            byArrival.resize(room);
            std::vector<bool> taken(AValues.size());
            for (size_t first : byArrival) taken[first] = true;
            fresh.erase(std::remove_if(fresh.begin(), fresh.end(), [&](size_t AFirst) { return !taken[AFirst]; }),
                        fresh.end());
        }
    }
    if (fresh.empty()) return;
    // Merged into the ordinary values, which are sorted already.
    Integer start = FirstOfKind(fviValue);
    if (start < 0) start = Count();
    // The old values are set aside and the list is cut back to its leading entries, so the merge
    // can rebuild the tail in order.
    std::vector<TqxFilterValueItem> values(items_.begin() + start, items_.end());
    items_.resize(static_cast<size_t>(start));
    items_.reserve(items_.size() + values.size() + fresh.size());
    size_t next = 0;
    auto take = [&] {
        std::pair<Variant, String>& value = AValues[fresh[next++]];
        items_.push_back({fviValue, std::move(value.first), std::move(value.second)});
    };
    for (TqxFilterValueItem& value : values) {
        // Values already listed were left out of fresh, so no tie can occur and the smaller new
        // values simply go first.
        while (next < fresh.size() && Compare(value, AValues[fresh[next]].first, AValues[fresh[next]].second) > 0)
            take();
        items_.push_back(std::move(value));
    }
    while (next < fresh.size()) take();
}

bool TqxFilterValueList::FindEntry(const Variant& AValue, const String& ADisplayText, Integer& AIndex) const {
    const Integer separator = SeparatorIndex();
    // MRU entries stand in the order they were added, so they are searched one by one. A hit here
    // wins over the same value further down.
    for (Integer i = 0; i < separator; ++i) {
        if (CompareEntry(i, AValue, ADisplayText) == 0) {
            AIndex = i;
            return true;
        }
    }
    // Binary search over the sorted values at the end of the list. With 10, 20, 30 at indexes 4 to
    // 6, a search for 25 meets 20 at 5 and sets low to 6, then meets 30 at 6 and sets high to 5;
    // AIndex becomes 6, the place to insert. Without values it is Count().
    Integer low = FirstOfKind(fviValue);
    if (low < 0) low = Count();
    Integer high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const Integer middle = (low + high) / 2;
        const Integer result = CompareEntry(middle, AValue, ADisplayText);
        if (result < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (result == 0) {
                low = middle;
                found = true;
                break;
            }
        }
    }
    AIndex = low;
    return found;
}

Integer TqxFilterValueList::EntryIndexFor(TqxFilterCriteriaItem* ACondition) const {
    if (!ACondition) return -1;
    const bool isNull = VarIsNull(ACondition->Value());
    // Null tests are matched before the parent is looked at, so one in a nested group also finds
    // its entry.
    if (isNull && ACondition->OperatorKind() == foEqual) return FirstOfKind(fviBlanks);
    if (isNull && ACondition->OperatorKind() == foNotEqual) return FirstOfKind(fviNonBlanks);
    // A value entry can stand for an equality directly under the root; a nested condition or
    // another operator is shown as custom.
    if (ACondition->Parent() != criteria_->Root() || ACondition->OperatorKind() != foEqual)
        return FirstOfKind(fviCustom);
    Integer index;
    // A value that is not listed falls back to the fviAll entry, or to -1 if the list has none.
    if (FindEntry(ACondition->Value(), ACondition->DisplayValue(), index)) return index;
    return FirstOfKind(fviAll);
}

const TqxFilterValueItem& TqxFilterValueList::Items(Integer AIndex) const {
    // The -1 that EntryIndexFor gives for no entry also throws here, so test for it before
    // calling.
    if (AIndex < 0 || AIndex >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(AIndex) + L")");
    return items_[AIndex];
}

QV_DEFINE_CLASS(TqxFilterValueList) {}
