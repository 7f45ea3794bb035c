// The parse tree of a regular-expression mask: alternatives of items, each
// item a simple state or a group, each with its quantifier. The tree owns
// every state of the graph the automaton walks.
#pragma once

#include <memory>
#include <vector>

#include "controls/editcore/reg_expr.h"

class TqxRegExprQuantifier {
public:
    virtual ~TqxRegExprQuantifier() = default;
    virtual bool CanMissing() const = 0;
    virtual bool CanRepeat() const = 0;
    virtual std::unique_ptr<TqxRegExprQuantifier> Clone() const = 0;
};

// No quantifier: exactly once.
class TqxRegExprSimpleQuantifier : public TqxRegExprQuantifier {
public:
    bool CanMissing() const override { return false; }
    bool CanRepeat() const override { return false; }
    std::unique_ptr<TqxRegExprQuantifier> Clone() const override {
        return std::make_unique<TqxRegExprSimpleQuantifier>();
    }
};

class TqxRegExprQuestionQuantifier : public TqxRegExprQuantifier {
public:
    bool CanMissing() const override { return true; }
    bool CanRepeat() const override { return false; }
    std::unique_ptr<TqxRegExprQuantifier> Clone() const override {
        return std::make_unique<TqxRegExprQuestionQuantifier>();
    }
};

class TqxRegExprStarQuantifier : public TqxRegExprQuantifier {
public:
    bool CanMissing() const override { return true; }
    bool CanRepeat() const override { return true; }
    std::unique_ptr<TqxRegExprQuantifier> Clone() const override {
        return std::make_unique<TqxRegExprStarQuantifier>();
    }
};

class TqxRegExprPlusQuantifier : public TqxRegExprQuantifier {
public:
    bool CanMissing() const override { return false; }
    bool CanRepeat() const override { return true; }
    std::unique_ptr<TqxRegExprQuantifier> Clone() const override {
        return std::make_unique<TqxRegExprPlusQuantifier>();
    }
};

class TqxRegExprParserItem {
public:
    TqxRegExprParserItem() : quantifier_(std::make_unique<TqxRegExprSimpleQuantifier>()) {}
    virtual ~TqxRegExprParserItem() = default;

    TqxRegExprQuantifier* Quantifier() const { return quantifier_.get(); }
    void SetQuantifier(std::unique_ptr<TqxRegExprQuantifier> AValue) { quantifier_ = std::move(AValue); }
    bool HasPlainQuantifier() const { return dynamic_cast<TqxRegExprSimpleQuantifier*>(quantifier_.get()) != nullptr; }
    bool MayBeAbsent() const { return quantifier_->CanMissing(); }
    bool MayRepeat() const { return quantifier_->CanRepeat(); }
    // Absent, or a group with an alternative of items that can be empty.
    virtual bool CanBeEmpty() const { return MayBeAbsent(); }
    // A group holding no character state ("x{0}"): it matches the empty text only.
    bool MatchesOnlyEmpty() const { return CharacterStateCount() == 0; }
    // A match may end before the item: it may be absent or matches the empty text only.
    bool MayEndBefore() const { return MayBeAbsent() || MatchesOnlyEmpty(); }

    virtual TqxRegExprState* Entry() const = 0;
    virtual TqxRegExprState* Exit() const = 0;
    virtual std::unique_ptr<TqxRegExprParserItem> Clone() const = 0;
    virtual void MarkFinal() = 0;
    // States this item holds, groups included.
    virtual Integer StateCount() const = 0;
    // Character states this item holds: those that consume a character.
    virtual Integer CharacterStateCount() const = 0;
    // Groups nested in this item, itself included.
    virtual Integer Depth() const = 0;

protected:
    std::unique_ptr<TqxRegExprQuantifier> quantifier_;
};

class TqxRegExprParserSimpleItem : public TqxRegExprParserItem {
public:
    explicit TqxRegExprParserSimpleItem(std::unique_ptr<TqxRegExprItem> AItem)
        : state_(std::make_unique<TqxRegExprSimpleState>(std::move(AItem))) {}
    TqxRegExprSimpleState* State() const { return state_.get(); }

    TqxRegExprState* Entry() const override { return state_.get(); }
    TqxRegExprState* Exit() const override { return state_.get(); }
    std::unique_ptr<TqxRegExprParserItem> Clone() const override;
    void MarkFinal() override { state_->SetFinal(true); }
    Integer StateCount() const override { return 1; }
    Integer CharacterStateCount() const override { return 1; }
    Integer Depth() const override { return 0; }

private:
    std::unique_ptr<TqxRegExprSimpleState> state_;
};

class TqxRegExprParserAlt {
public:
    std::vector<std::unique_ptr<TqxRegExprParserItem>> Items;
    // The block states between the items, made when the tree is linked: one
    // before each item and one after the last.
    std::vector<std::unique_ptr<TqxRegExprBlockState>> Gaps;
    // A match may end before every item (true for no items).
    bool AllMayEndBefore() const;
    bool CanBeEmpty() const;
};

class TqxRegExprParserAlts {
public:
    std::vector<std::unique_ptr<TqxRegExprParserAlt>> Alts;
};

class TqxRegExprParserBlockItem : public TqxRegExprParserItem {
public:
    TqxRegExprParserBlockItem();
    TqxRegExprParserAlts& Alts() { return *alts_; }
    const TqxRegExprParserAlts& Alts() const { return *alts_; }

    bool CanBeEmpty() const override;
    TqxRegExprState* Entry() const override { return entry_.get(); }
    TqxRegExprState* Exit() const override { return exit_.get(); }
    std::unique_ptr<TqxRegExprParserItem> Clone() const override;
    void MarkFinal() override;
    Integer StateCount() const override;
    Integer CharacterStateCount() const override;
    Integer Depth() const override;

private:
    std::unique_ptr<TqxRegExprParserAlts> alts_;
    std::unique_ptr<TqxRegExprBlockState> entry_, exit_;
};

// Links the states of a tree into the graph and marks its final states;
// answers the automaton's start state.
std::unique_ptr<TqxRegExprSimpleState> LinkRegExprTree(TqxRegExprParserAlts& ATree);
// The character states of a tree.
Integer RegExprCharacterStateCount(const TqxRegExprParserAlts& ATree);
