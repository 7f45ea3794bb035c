// Filter criteria: a tree of groups (AND, OR, NOT AND, NOT OR) and conditions
// (a link, an operator, a value). The tree evaluates records, writes itself as a
// filter expression or a caption, streams to a compact byte form and back, and
// offers a sorted value list for a column's filter drop-down. Derived criteria
// supply record values, link captions and field names, and link ids in streams.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "controls/data/storage/filter_operators.h"
#include "framework/rtl/component.h"
#include "framework/rtl/events.h"
#include "framework/rtl/persistent.h"
#include "framework/rtl/sets.h"

class TStream;
class TqxFilterCriteriaItemList;
class TqxFilterValueList;

QV_ENUM(TqxFilterBoolOperatorKind, fboAnd, fboOr, fboNotAnd, fboNotOr)
QV_ENUM(TqxFilterCriteriaOption, fcoCaseInsensitive, fcoShowOperatorDescription, fcoSoftNull, fcoSoftCompare,
        fcoIgnoreNull)
QV_SET(TqxFilterCriteriaOptions, TqxFilterCriteriaOption)

// How deep groups may nest in a stream that is read.
constexpr Integer kqxMaxFilterNesting = 64;

class TqxCustomFilterCriteriaItem : public TObject {
    QV_CLASS(TqxCustomFilterCriteriaItem, TObject)
public:
    explicit TqxCustomFilterCriteriaItem(TqxFilterCriteriaItemList* AParent) : parent_(AParent) {}
    // Leaves its parent first.
    ~TqxCustomFilterCriteriaItem() override;

    virtual void NotifyChanged();
    virtual TqxFilterCriteria* OwnerCriteria() const;
    virtual bool IsGroup() const = 0;
    // Called after the node was read from a stream.
    virtual void ReadExtra(TStream*) {}
    virtual void WriteNode(TStream* AStream);

    TqxFilterCriteriaItemList* Parent() const { return parent_; }

private:
    friend class TqxFilterCriteriaItemList;
    friend class TqxFilterCriteria;
    TqxFilterCriteriaItemList* parent_;
};

class TqxFilterCriteriaItem;

// A group; owns its children.
class TqxFilterCriteriaItemList : public TqxCustomFilterCriteriaItem {
    QV_CLASS(TqxFilterCriteriaItemList, TqxCustomFilterCriteriaItem)
public:
    TqxFilterCriteriaItemList(TqxFilterCriteriaItemList* AParent, TqxFilterBoolOperatorKind AKind);
    ~TqxFilterCriteriaItemList() override;

    TqxFilterCriteria* OwnerCriteria() const override;
    bool IsGroup() const override { return true; }
    void WriteNode(TStream* AStream) override;
    // Takes ANode out of the list (not freed); reports a change when it was there.
    virtual void RemoveChild(TqxCustomFilterCriteriaItem* ANode);

    TqxFilterCriteriaItem* AddCondition(TObject* ALink, TqxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                        const String& ADisplayValue);
    TqxFilterCriteriaItemList* AddGroup(TqxFilterBoolOperatorKind AKind);
    void Clear();
    Integer Count() const { return static_cast<Integer>(children_.size()); }
    TqxCustomFilterCriteriaItem* Items(Integer AIndex) const;  // nullptr out of range
    TqxFilterBoolOperatorKind BoolOperatorKind() const { return kind_; }
    void SetBoolOperatorKind(TqxFilterBoolOperatorKind AValue);

private:
    friend class TqxFilterCriteria;
    friend class TqxCustomFilterCriteriaItem;
    void Append(TqxCustomFilterCriteriaItem* ANode);

    TqxFilterBoolOperatorKind kind_;
    TqxFilterCriteria* criteria_ = nullptr;  // the root's only
    std::vector<TqxCustomFilterCriteriaItem*> children_;
};

// A condition. Derived criteria derive it for record values and link texts.
class TqxFilterCriteriaItem : public TqxCustomFilterCriteriaItem {
    QV_CLASS(TqxFilterCriteriaItem, TqxCustomFilterCriteriaItem)
public:
    TqxFilterCriteriaItem(TqxFilterCriteriaItemList* AParent, TObject* ALink, TqxFilterOperatorKind AOperatorKind,
                          const Variant& AValue, const String& ADisplayValue);
    ~TqxFilterCriteriaItem() override;
    // Creates the operator (virtual OperatorClass) and applies the blank rule.
    void AfterConstruction() override;

    bool IsGroup() const override { return false; }
    void WriteNode(TStream* AStream) override;

    virtual Variant RecordValue(Integer ARecordIndex) const = 0;
    virtual String DisplayValueText() const;
    virtual String ValueText(bool ALocalized) const;
    virtual String LinkCaption() const = 0;
    virtual String LinkFieldName() const = 0;
    // The class of the kind; equals and like with a Null value are null tests.
    virtual TqxFilterOperatorClass OperatorClass() const;
    virtual TObject* Link() const { return link_; }
    virtual void RecreateOperator();
    virtual bool IsNullValue(const Variant& AValue) const;

    const String& DisplayValue() const { return displayValue_; }
    TqxFilterOperator* Operator() const { return operator_.get(); }
    TqxFilterOperatorKind OperatorKind() const { return operatorKind_; }
    const Variant& Value() const { return value_; }

private:
    String displayValue_;
    TObject* link_;
    std::unique_ptr<TqxFilterOperator> operator_;
    TqxFilterOperatorKind operatorKind_;
    Variant value_;
};

using TqxFilterCriteriaItemClass = TClassOf<TqxFilterCriteriaItem, TqxFilterCriteriaItemList*, TObject*,
                                            TqxFilterOperatorKind, const Variant&, const String&>;

class TqxFilterCriteria : public TPersistent {
    QV_CLASS(TqxFilterCriteria, TPersistent)
public:
    TqxFilterCriteria();
    ~TqxFilterCriteria() override;

    // TqxFilterCriteria: the settings, the conditions and the events.
    void Assign(TPersistent* Source) override;

    virtual void CheckChanges();
    virtual String BooleanText(const Variant& AValue) const;
    virtual String DateText(const Variant& AValue) const;
    virtual void FormatValueText(TqxFilterCriteriaItem*, const Variant&, String&) const {}
    virtual String FilterCaption() const { return BuildFilterText(true); }
    virtual String BuildFilterText(bool ALocalized) const;
    virtual String FilterExpression() const { return BuildFilterText(false); }
    virtual Integer LinkId(TObject* ALink) const = 0;
    virtual TqxFilterCriteriaItemClass ConditionClass() const = 0;
    virtual String ConditionText(TqxFilterCriteriaItem* ACondition, bool ALocalized) const;
    virtual String ConditionLinkText(TqxFilterCriteriaItem* ACondition, bool ALocalized) const;
    virtual String ConditionOperatorText(TqxFilterCriteriaItem* ACondition, bool ALocalized) const;
    virtual String ConditionValueText(TqxFilterCriteriaItem* ACondition, bool ALocalized) const;
    virtual TObject* LinkFromId(Integer AId) const = 0;
    virtual TClassOf<TqxFilterValueList, TqxFilterCriteria*> ValueListClass() const;
    virtual void PrepareOperators();
    virtual Variant PrepareValue(const Variant& AValue) const;
    virtual void DoChanged();
    virtual void AssignEvents(TqxFilterCriteria* ASource);
    virtual void AssignConditions(TqxFilterCriteria* ASource);
    // A nil group means the root.
    virtual TqxFilterCriteriaItem* AddCondition(TqxFilterCriteriaItemList* AGroup, TObject* ALink,
                                                TqxFilterOperatorKind AOperatorKind, const Variant& AValue,
                                                const String& ADisplayValue);
    virtual void Changed();
    virtual TqxFilterCriteriaItem* FindConditionByLink(TObject* ALink) const;
    virtual bool IsEmpty() const { return root_->Count() == 0; }
    virtual void RestoreDefaults();
    virtual bool IsNullValue(const Variant& AValue) const;
    // Refuses a damaged stream with EReadError naming the position; the tree
    // is then as it was.
    virtual void ReadConditions(TStream* AStream);
    virtual void WriteConditions(TStream* AStream);
    // The published settings (and what derived criteria define) through a
    // TFilterWrapper in the component stream form.
    virtual void LoadFromStream(TStream* AStream);
    virtual void SaveToStream(TStream* AStream);

    void BeginUpdate() { ++lockCount_; }
    void EndUpdate();
    void CancelUpdate() { --lockCount_; }
    void Clear();
    bool IsEqual(TqxFilterCriteria* AOther);
    void RemoveConditionsOfLink(TObject* ALink);
    bool HasContent() const { return root_->BoolOperatorKind() != fboAnd || root_->Count() > 0; }
    bool EvaluateRecord(Integer ARecordIndex);

    TqxFilterCriteriaItemList* Root() const { return root_.get(); }
    String DateTimeFormat() const { return dateTimeFormat_; }
    void SetDateTimeFormat(const String& AValue);
    Integer MaxValueListCount() const { return maxValueListCount_; }
    void SetMaxValueListCount(Integer AValue) { maxValueListCount_ = AValue; }
    TqxFilterCriteriaOptions Options() const { return options_; }
    void SetOptions(TqxFilterCriteriaOptions AValue);
    wchar_t PercentWildcard() const { return percentWildcard_; }
    void SetPercentWildcard(wchar_t AValue);
    bool SupportedLike() const { return supportedLike_; }
    void SetSupportedLike(bool AValue) { supportedLike_ = AValue; }
    bool TranslateBetween() const { return translateBetween_; }
    void SetTranslateBetween(bool AValue) { translateBetween_ = AValue; }
    bool TranslateIn() const { return translateIn_; }
    void SetTranslateIn(bool AValue) { translateIn_ = AValue; }
    wchar_t UnderscoreWildcard() const { return underscoreWildcard_; }
    void SetUnderscoreWildcard(wchar_t AValue);
    TNotifyEvent OnChanged;

protected:
    // Whether ACondition is a condition of ALink, as FindConditionByLink and
    // RemoveConditionsOfLink look for them: here its Link is ALink.
    virtual bool IsConditionOfLink(TqxFilterCriteriaItem* ACondition, TObject* ALink) const;

private:
    // How RemoveSweep left a group: kept, freed when left empty, or dissolved
    // into its parent and freed.
    enum class TRemoveSweepEnd { Kept, FreedEmpty, Dissolved };
    TRemoveSweepEnd RemoveSweep(TqxFilterCriteriaItemList* AGroup, TObject* ALink, bool& ARemoved);
    String GroupText(const TqxFilterCriteriaItemList* AGroup, bool ALocalized) const;
    bool EvaluateNode(TqxCustomFilterCriteriaItem* ANode, Integer ARecordIndex);
    bool EvaluateCondition(TqxFilterCriteriaItem* ACondition, Integer ARecordIndex);
    void ReadNodes(TStream* AStream, TqxFilterCriteriaItemList* AGroup, Integer ACount, Integer ANesting);

    bool changed_ = false;
    String dateTimeFormat_;
    Integer lockCount_ = 0;
    Integer maxValueListCount_ = 0;
    TqxFilterCriteriaOptions options_;
    wchar_t percentWildcard_ = L'%';
    std::unique_ptr<TqxFilterCriteriaItemList> root_;
    bool supportedLike_ = true;
    bool translateBetween_ = false;
    bool translateIn_ = false;
    wchar_t underscoreWildcard_ = L'_';
};

// Carries a criteria through the component streams as its published Filter.
class TFilterWrapper : public TComponent {
    QV_CLASS(TFilterWrapper, TComponent)
public:
    explicit TFilterWrapper(TComponent* AOwner) : TComponent(AOwner) {}
    TqxFilterCriteria* Filter() const { return filter_; }
    void SetFilter(TqxFilterCriteria* AValue);

private:
    friend class TqxFilterCriteria;
    TqxFilterCriteria* filter_ = nullptr;
};

// Entries of a filter value list.
enum TqxFilterValueItemKind : Byte {
    fviAll,
    fviCustom,
    fviBlanks,
    fviNonBlanks,
    fviUser,
    fviValue,
    fviMRU,
    fviMRUSeparator
};

struct TqxFilterValueItem {
    TqxFilterValueItemKind Kind;
    Variant Value;
    String DisplayText;
};

// Recently used values, their separator, special entries, then sorted values.
class TqxFilterValueList : public TObject {
    QV_CLASS(TqxFilterValueList, TObject)
public:
    explicit TqxFilterValueList(TqxFilterCriteria* ACriteria) : criteria_(ACriteria) {}

    virtual Integer CompareEntry(Integer AIndex, const Variant& AValue, const String& ADisplayText) const;
    virtual void AddEntry(TqxFilterValueItemKind AKind, const Variant& AValue, const String& ADisplayText,
                          bool AAppend = false);
    virtual void ClearEntries() { items_.clear(); }
    virtual bool FindEntry(const Variant& AValue, const String& ADisplayText, Integer& AIndex) const;
    virtual Integer EntryIndexFor(TqxFilterCriteriaItem* ACondition) const;

    // Ordinary values (value, display text) in the order met: what AddEntry of
    // each in turn would give, sorted once instead of inserted one by one.
    void AddValueEntries(std::vector<std::pair<Variant, String>>& AValues);
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    const TqxFilterValueItem& Items(Integer AIndex) const;  // EListError out of range
    bool SortByDisplayText() const { return sortByDisplayText_; }
    void SetSortByDisplayText(bool AValue) { sortByDisplayText_ = AValue; }
    TqxFilterCriteria* Criteria() const { return criteria_; }

private:
    // CompareEntry of an entry against a value.
    Integer Compare(const TqxFilterValueItem& AEntry, const Variant& AValue, const String& ADisplayText) const;
    // The count of the leading recently used values when a separator follows them, else -1.
    Integer SeparatorIndex() const;
    Integer FirstOfKind(TqxFilterValueItemKind AKind) const;

    TqxFilterCriteria* criteria_;
    std::vector<TqxFilterValueItem> items_;
    bool sortByDisplayText_ = false;
};
