// Designators (chains of names, members, indexes and calls resolved to
// symbols) and set constructors.
#pragma once

#include <memory>

#include "script/core/symbols.h"
#include "script/core/xml_tree.h"

class TscScript;
class TscExpression;
class TscProcVariable;

// One step of a designator: its symbol and its argument expressions (owned).
class TscDesignatorItem : public TscItemList {
    QV_CLASS(TscDesignatorItem, TscItemList)
public:
    TscDesignatorItem(TscCustomVariable* symbol, const String& sourcePos);
    TscExpression* Args(Integer index) const;

    // What evaluating the step does with its symbol, known from its class.
    enum TSymbolKind : Byte { skOther, skDesignator, skProcedure, skHelper };

    TscCustomVariable* const Symbol;  // not owned
    const TSymbolKind SymbolKind;
    bool IndexTaken = false;
    String SourcePos;
};

enum TscDesignatorKind : Integer { dkGeneral = 0, dkVariable = 1, dkStringChar = 2, dkArrayElement = 3 };

// The list holds the steps (owned).
class TscDesignator : public TscCustomVariable {
    QV_CLASS(TscDesignator, TscCustomVariable)
public:
    explicit TscDesignator(TscScript* script);
    ~TscDesignator() override;

    TscDesignatorItem* Steps(Integer index) const { return static_cast<TscDesignatorItem*>(Items(index)); }
    // The variable or parameter that a designator of one step without arguments
    // reads and writes: reading and writing it directly does the same.
    TscCustomVariable* PlainVariable() const;
    TscDesignatorItem* AddStep(TscCustomVariable* symbol, const String& sourcePos);
    // Moves the steps and fields of `source` into this designator.
    void TakeOver(TscDesignator& source);

    Variant GetValue() override;
    void SetValue(const Variant& value) override;
    // The script procedure that the designator only calls (one step, read), or nullptr.
    TscProcVariable* OnlyCall() const;
    // Reads a designator that OnlyCall names: calls the procedure. Defined in
    // procedure_calls.h: every level of a recursive function passes here.
    inline Variant CallOnly();

    TscDesignatorKind Kind = dkGeneral;
    TscScript* Script;
    TscCustomVariable* IndexSource = nullptr;  // not owned
    TscDesignatorItem* Indices = nullptr;      // not owned
    std::unique_ptr<TscXMLItem> LateSource;    // resolved at the first evaluation

private:
    Variant Evaluate(const Variant* written);
    // A designator that is one call of a script procedure, read.
    Variant CallProcedure(TscDesignatorItem* step);
    void ResolveLate();
};

class TscVariableDesignator : public TscDesignator {
    QV_CLASS(TscVariableDesignator, TscDesignator)
public:
    using TscDesignator::TscDesignator;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
};

class TscStringDesignator : public TscDesignator {
    QV_CLASS(TscStringDesignator, TscDesignator)
public:
    using TscDesignator::TscDesignator;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
};

class TscArrayDesignator : public TscDesignator {
    QV_CLASS(TscArrayDesignator, TscDesignator)
public:
    using TscDesignator::TscDesignator;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;

private:
    void PassIndexes();
};

// A set constructor: expressions (owned) in source order, a nil entry between
// two marking a range (a, nil, b is a..b).
class TscSetExpression : public TscCustomExpression {
    QV_CLASS(TscSetExpression, TscCustomExpression)
public:
    TscSetExpression() : TscCustomExpression(String(), String(), tcVariant) {}
    void AddElement(TscExpression* element);
    void AddRange() { Add(nullptr); }
    TscExpression* Elements(Integer index) const;

    bool Contains(const Variant& value);
    // One element per entry: each expression's value, Null for a range mark.
    Variant GetValue() override;
};
