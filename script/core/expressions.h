// Expression trees: operands and operators added in source order and arranged
// by operator priority, a type check once the expression is complete, and
// evaluation over variants.
#pragma once

#include <cstdint>
#include <memory>

#include "script/core/symbols.h"

class TscScript;
class TscDesignator;
class TscSetExpression;

// A node of an expression tree; destroying it destroys its subtree. Nodes are
// many (a long program has hundreds of thousands): each kind holds only what
// it needs.
class TscExpressionNode : public TObject {
    QV_CLASS(TscExpressionNode, TObject)
public:
    TscExpressionNode() = default;
    ~TscExpressionNode() override;
    TscExpressionNode(const TscExpressionNode&) = delete;
    TscExpressionNode& operator=(const TscExpressionNode&) = delete;

    // Lower binds tighter; operands have 0.
    virtual Integer Priority() const { return 0; }
    virtual Variant GetValue() { return Null; }
    // Writes through the node where it is writable (a designator).
    virtual void SetValue(const Variant&) {}
    // The value where it lies ready, to be read without a copy (a constant, a
    // variable); nullptr when GetValue must compute it.
    virtual const Variant* Peek() { return nullptr; }
    // GetValue().AsBoolean(), without the variant where the node can.
    virtual bool IsTrue() { return GetValue().AsBoolean(); }
    // Evaluates the node once, as GetValue does: true with the value in `value`
    // where it is a 32-bit whole number, else false with it in `other`. Integer
    // operators and plain variables give it without a variant.
    virtual bool IntegerValue(Integer& value, TscHeldValue& other);
    // GetValue().AsInteger() of the node, without the variant where it can.
    [[gnu::always_inline]] static Integer IntegerOf(TscExpressionNode* node) {
        if (!node) return Null.AsInteger();
        Integer value;
        TscHeldValue other;
        return node->IntegerValue(value, other) ? value : (*other).AsInteger();
    }
    // The type name the type check reads (a designator's); empty for the rest.
    virtual String NodeTypeName() const { return String(); }

    TscExpressionNode* Left = nullptr;   // owned
    TscExpressionNode* Right = nullptr;  // owned
    TscExpressionNode* Parent = nullptr;
    // Set by the type check:
    Integer Depth = 1;  // levels of nested evaluation, designators' arguments included
    TscTypeCode TypeCode = tcVariant;
    bool Pure = false;  // evaluating the subtree runs nothing and changes nothing

protected:
    // A node deep in a tree checks the stack room left before it evaluates;
    // the shallow ones run within the reserve that the statement or call
    // around them checked.
    void CheckDeepNesting() const {
        if (Depth > kShallowNesting) CheckNesting();
    }

private:
    static constexpr Integer kShallowNesting = 32;
    static void CheckNesting();
};

// A constant; its type code follows the value's type.
class TscOperandNode : public TscExpressionNode {
    QV_CLASS(TscOperandNode, TscExpressionNode)
public:
    explicit TscOperandNode(const Variant& value);
    Variant GetValue() override { return Value; }
    const Variant* Peek() override { return &Value; }
    bool IntegerValue(Integer& value, TscHeldValue& other) override;

    Variant Value;
};

// A designator in an expression; reads the variable directly when the
// designator is a plain variable name.
class TscDesignatorNode : public TscExpressionNode {
    QV_CLASS(TscDesignatorNode, TscExpressionNode)
public:
    explicit TscDesignatorNode(TscDesignator* designator);  // takes ownership
    ~TscDesignatorNode() override;
    Variant GetValue() override;
    void SetValue(const Variant& value) override;
    const Variant* Peek() override;
    bool IntegerValue(Integer& value, TscHeldValue& other) override;
    String NodeTypeName() const override;

    std::unique_ptr<TscDesignator> Designator;
    TscCustomVariable* ReadTarget;

private:
    // How ReadTarget's value can be read without GetValue, or that reading it
    // only calls a script procedure.
    enum TRead : Byte { rdCompute, rdValue, rdText, rdCall } read_ = rdCompute;
};

// A set constructor ([1, 3..5]).
class TscSetNode : public TscExpressionNode {
    QV_CLASS(TscSetNode, TscExpressionNode)
public:
    explicit TscSetNode(TscSetExpression* set);  // takes ownership
    ~TscSetNode() override;
    Variant GetValue() override;

    std::unique_ptr<TscSetExpression> Set;
};

// Operator codes.
enum : Byte {
    opNone = 0,
    opGreat = 1,
    opLess = 2,
    opLessEq = 3,
    opGreatEq = 4,
    opNonEq = 5,
    opEq = 6,
    opPlus = 7,
    opMinus = 8,
    opOr = 9,
    opXor = 10,
    opMul = 11,
    opDivFloat = 12,
    opDivInt = 13,
    opMod = 14,
    opAnd = 15,
    opShl = 16,
    opShr = 17,
    opLeftBracket = 18,
    opRightBracket = 19,
    opNot = 20,
    opUnMinus = 21,
    opIn = 22,
    opIs = 23,
};

class TscOperatorNode : public TscExpressionNode {
    QV_CLASS(TscOperatorNode, TscExpressionNode)
public:
    explicit TscOperatorNode(Byte opCode) : OpCode(opCode) {}
    Integer Priority() const override;

    Byte OpCode;
    bool OptimizeInt = false;   // both operands Integer
    bool OptimizeBool = false;  // both operands Boolean
    String SourcePos;           // where the expression stood when the operator was added
};

// A 32- or 64-bit integer: the kinds whole-number arithmetic takes directly.
inline bool IsWholeNumber(const Variant& value) { return value.Type() == varInteger || value.Type() == varInt64; }
// left + right, left - right or left * right (opPlus, opMinus, opMul) of two
// whole numbers, as Variant arithmetic computes it: 32-bit operands give a
// 32-bit result where it fits, else 64 bits; EVariantOverflowError beyond.
Variant CombineWholeNumbers(Byte opCode, const Variant& left, const Variant& right);
// Stores what CombineWholeNumbers gives into `target` (which may be one of the
// operands), without a variant passed back through memory where the result
// fits in 64 bits.
[[gnu::always_inline]] inline void StoreWholeNumbers(Variant& target, Byte opCode, const Variant& left,
                                                     const Variant& right) {
    const Int64 x = left.AsInt64();
    const Int64 y = right.AsInt64();
    Int64 exact;
    const bool overflows = opCode == opPlus    ? __builtin_add_overflow(x, y, &exact)
                           : opCode == opMinus ? __builtin_sub_overflow(x, y, &exact)
                                               : __builtin_mul_overflow(x, y, &exact);
    if (overflows) {
        target = CombineWholeNumbers(opCode, left, right);  // raises
    } else if (left.Type() == varInteger && right.Type() == varInteger && exact >= INT32_MIN && exact <= INT32_MAX) {
        StoreScalar(target, static_cast<int>(exact));
    } else {
        StoreScalar(target, static_cast<long long>(exact));
    }
}

// The operator node for an operator text (case ignored): " ", ">", "<", "<=",
// ">=", "<>", "=", "+", "STRCAT", "-", "OR", "XOR", "*", "/", "DIV", "MOD",
// "AND", "SHL", "SHR", "(", ")", "NOT", "UNMINUS", "IN", "IS". EscRuntimeError
// for any other text.
TscOperatorNode* CreateOperatorNode(const String& text);

class TscExpression : public TscCustomExpression {
    QV_CLASS(TscExpression, TscCustomExpression)
public:
    explicit TscExpression(TscScript* script);
    ~TscExpression() override;

    void AddOperand(const Variant& value);
    void AddDesignator(TscDesignator* designator);  // takes ownership
    void AddSet(TscSetExpression* set);             // takes ownership
    void AddOperator(const String& text);
    // Ends building: checks the types and returns the position text of the
    // first operator whose operands do not fit (empty when all fit).
    String Finalize();
    // The target-combined-with-something form of `target := this`: "+", "-",
    // "*" or "/" when the expression was shortened to the other operand, else " ".
    String OptimizeAssignment(TscDesignator* target);

    Variant GetValue() override;
    bool IsTrue() override { return root_ ? root_->IsTrue() : Null.AsBoolean(); }
    // Writes through the designator when the expression is one writable designator.
    void SetValue(const Variant& value) override;

    TscExpressionNode* Root() const { return root_.get(); }
    TscScript* Script() const { return script_; }
    // Levels of nested evaluation (set by Finalize).
    Integer Depth() const { return depth_; }
    String Source;  // the text as written

private:
    void AddNode(TscExpressionNode* node);
    std::unique_ptr<TscExpressionNode> root_;
    Integer depth_ = 1;
    TscExpressionNode* current_;
    TscScript* script_;
};

// What an assignment may read directly: the designator (or the variable it
// names) when the expression is one designator, else nullptr.
TscCustomVariable* SingleOperand(TscExpression* expression);
// The value of an expression that is one constant, else nullptr.
const Variant* SingleConstant(TscExpression* expression);
