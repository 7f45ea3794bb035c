/*
 * Holds an expression as a tree of nodes, builds it from operands and operators arriving in source
 * order, and computes its value. AddOperator arranges the tree by priority under a placeholder
 * root; Finalize then removes the placeholder, checks the types and sets the flags evaluation
 * relies on, so it has to run after the last addition and before the first read. GetValue computes
 * a node from its children, while IntegerValue, IsTrue and Peek are shorter ways that avoid
 * building or copying variants. Operators read their left operand in place only if the right one
 * is Pure, that is, cannot change it.
 */
#include "script/core/expressions.h"

#include <cstdint>
#include <limits>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/strings.h"
#include "script/core/designators.h"
#include "script/core/host_classes.h"
#include "script/core/procedure_calls.h"
#include "script/core/run_guard.h"
#include "script/core/script.h"
#include "script/core/type_rules.h"

namespace {

// The operator classes, one per operator text.
#define QV_OPERATOR_NODE(Name)                              \
    class Name : public TscOperatorNode {                   \
        QV_CLASS(Name, TscOperatorNode)                     \
    public:                                                 \
        explicit Name(Byte code) : TscOperatorNode(code) {} \
        Variant GetValue() override;                        \
    };

// Integer arithmetic also gives its value without a variant.
#define QV_INTEGER_NODE(Name)                                            \
    class Name : public TscOperatorNode {                                \
        QV_CLASS(Name, TscOperatorNode)                                  \
    public:                                                              \
        explicit Name(Byte code) : TscOperatorNode(code) {}              \
        Variant GetValue() override;                                     \
        bool IntegerValue(Integer& value, TscHeldValue& other) override; \
                                                                         \
    private:                                                             \
        [[gnu::always_inline]] inline Integer Combined();                \
    };

// The comparisons also give their truth without a variant.
#define QV_COMPARISON_NODE(Name)                            \
    class Name : public TscOperatorNode {                   \
        QV_CLASS(Name, TscOperatorNode)                     \
    public:                                                 \
        explicit Name(Byte code) : TscOperatorNode(code) {} \
        Variant GetValue() override { return IsTrue(); }    \
        bool IsTrue() override;                             \
    };

}  // namespace

// Plus, minus, times, DIV and MOD get the integer path because two Integers give an Integer. The
// "/" operator has none, as its result is typed Float, and neither has the text operator.
QV_OPERATOR_NODE(TNoneNode)
QV_COMPARISON_NODE(TGreatNode)
QV_COMPARISON_NODE(TLessNode)
QV_COMPARISON_NODE(TLessEqNode)
QV_COMPARISON_NODE(TGreatEqNode)
QV_COMPARISON_NODE(TNonEqNode)
QV_COMPARISON_NODE(TEqNode)
QV_INTEGER_NODE(TPlusNode)
QV_OPERATOR_NODE(TStrCatNode)
QV_INTEGER_NODE(TMinusNode)
QV_OPERATOR_NODE(TOrNode)
QV_OPERATOR_NODE(TXorNode)
QV_INTEGER_NODE(TMulNode)
QV_OPERATOR_NODE(TDivFloatNode)
QV_INTEGER_NODE(TDivIntNode)
QV_INTEGER_NODE(TModNode)
QV_OPERATOR_NODE(TAndNode)
QV_OPERATOR_NODE(TShlNode)
QV_OPERATOR_NODE(TShrNode)
QV_OPERATOR_NODE(TLeftBracketNode)
QV_OPERATOR_NODE(TRightBracketNode)
QV_OPERATOR_NODE(TNotNode)
QV_OPERATOR_NODE(TUnMinusNode)
QV_OPERATOR_NODE(TInNode)
QV_OPERATOR_NODE(TIsNode)

QV_DEFINE_CLASS(TscExpressionNode) {}
QV_DEFINE_CLASS(TscOperandNode) {}
QV_DEFINE_CLASS(TscDesignatorNode) {}
QV_DEFINE_CLASS(TscSetNode) {}
QV_DEFINE_CLASS(TscOperatorNode) {}
QV_DEFINE_CLASS(TscExpression) {}
QV_DEFINE_CLASS(TNoneNode) {}
QV_DEFINE_CLASS(TGreatNode) {}
QV_DEFINE_CLASS(TLessNode) {}
QV_DEFINE_CLASS(TLessEqNode) {}
QV_DEFINE_CLASS(TGreatEqNode) {}
QV_DEFINE_CLASS(TNonEqNode) {}
QV_DEFINE_CLASS(TEqNode) {}
QV_DEFINE_CLASS(TPlusNode) {}
QV_DEFINE_CLASS(TStrCatNode) {}
QV_DEFINE_CLASS(TMinusNode) {}
QV_DEFINE_CLASS(TOrNode) {}
QV_DEFINE_CLASS(TXorNode) {}
QV_DEFINE_CLASS(TMulNode) {}
QV_DEFINE_CLASS(TDivFloatNode) {}
QV_DEFINE_CLASS(TDivIntNode) {}
QV_DEFINE_CLASS(TModNode) {}
QV_DEFINE_CLASS(TAndNode) {}
QV_DEFINE_CLASS(TShlNode) {}
QV_DEFINE_CLASS(TShrNode) {}
QV_DEFINE_CLASS(TLeftBracketNode) {}
QV_DEFINE_CLASS(TRightBracketNode) {}
QV_DEFINE_CLASS(TNotNode) {}
QV_DEFINE_CLASS(TUnMinusNode) {}
QV_DEFINE_CLASS(TInNode) {}
QV_DEFINE_CLASS(TIsNode) {}

// ---- nodes -------------------------------------------------------------------

TscExpressionNode::~TscExpressionNode() {
    // Iteratively, so that a deep tree cannot exhaust the stack.
    std::vector<TscExpressionNode*> pending{Left, Right};
    Left = Right = nullptr;
    while (!pending.empty()) {
        TscExpressionNode* node = pending.back();
        pending.pop_back();
        if (!node) continue;
        pending.push_back(node->Left);
        pending.push_back(node->Right);
        // The links are cut before the delete, so the node's own destructor finds no children and
        // the nesting of destructor calls stays at one however deep the tree is.
        node->Left = node->Right = nullptr;
        delete node;
    }
}

namespace {

// Whatever is neither Boolean, floating point nor text counts as Integer, Null included. The type
// code is therefore no proof of a 32-bit value, which is why IntegerValue looks at the value
// itself.
TscTypeCode TypeCodeOfValue(const Variant& value) {
    switch (VarType(value)) {
    case varBoolean: return tcBoolean;
    case varSingle:
    case varDouble:
    case varCurrency: return tcFloat;
    case varOleStr:
    case varString: return tcString;
    default: return tcInteger;
    }
}

// An integer that can hold a set's bits (a Boolean is no set).
bool IsSetBits(const Variant& value) {
    if (!VarIsOrdinal(value) || VarType(value) == varBoolean) return false;
    const Int64 bits = value.AsInt64();
    // Accepts both the signed and the unsigned reading of 32 bits: -1 and 4294967295 become the
    // same pattern, with every bit set, once cast to uint32.
    return bits >= INT32_MIN && bits <= UINT32_MAX;
}

}  // namespace

// True means value is filled in. False means the result was computed but is no 32-bit integer, and
// it then lies in other. A caller must take it from there rather than call GetValue, which would
// run any side effects a second time.
bool TscExpressionNode::IntegerValue(Integer& value, TscHeldValue& other) {
    const Variant& result = other.Emplace(GetValue());
    if (result.Type() != varInteger) return false;
    value = result.AsInteger();
    return true;
}

bool TscOperandNode::IntegerValue(Integer& value, TscHeldValue& other) {
    if (Value.Type() != varInteger) return TscExpressionNode::IntegerValue(value, other);
    value = Value.AsInteger();
    return true;
}

// A constant reads the same at any moment, so it never stops a neighbour from being read in place.
TscOperandNode::TscOperandNode(const Variant& value) : Value(value) {
    TypeCode = TypeCodeOfValue(value);
    Pure = true;
}

namespace {

// The deepest argument of a designator's steps.
Integer ArgumentDepth(const TscDesignator& designator) {
    Integer depth = 0;
    for (Integer i = 0; i < designator.Count(); ++i) {
        const TscDesignatorItem* step = designator.Steps(i);
        for (Integer a = 0; a < step->Count(); ++a) depth = std::max(depth, step->Args(a)->Depth());
    }
    return depth;
}

}  // namespace

// Chooses the quickest way to read the designator, once, when the node is made. The classes are
// compared exactly rather than with dynamic_cast, because a derived class may compute its value in
// GetValue, and reading Ref would bypass that. Only direct reads of a variable are Pure; calls and
// longer chains may run code.
TscDesignatorNode::TscDesignatorNode(TscDesignator* designator) : Designator(designator) {
    ReadTarget = designator;
    if (TscCustomVariable* plain = designator->PlainVariable()) {
        ReadTarget = plain;
        const TClass type = plain->ClassType();
        if (type == TscVariable::StaticClass() || type == TscParamItem::StaticClass()) read_ = rdValue;
        if (type == TscStringVariable::StaticClass()) read_ = rdText;
    } else if (designator->OnlyCall()) {
        read_ = rdCall;
    }
    Pure = read_ == rdValue || read_ == rdText;
    // A variable without arguments has depth 1. In f(a + b) the sum has depth 2, so the node for f
    // has 3. The arguments must have been finalized, since their depth is set there.
    Depth = 1 + ArgumentDepth(*designator);
    TypeCode = designator->TypeCode;
}

String TscDesignatorNode::NodeTypeName() const { return Designator->TypeName; }

TscDesignatorNode::~TscDesignatorNode() = default;

Variant TscDesignatorNode::GetValue() {
    CheckDeepNesting();
    if (read_ == rdCall) return Designator->CallOnly();
    // A plain variable's GetValue gives what it holds.
    if (read_ == rdValue) return CopyOf(ReadTarget->Ref());
    return ReadTarget->GetValue();
}

void TscDesignatorNode::SetValue(const Variant& value) { Designator->SetValue(value); }

// Gives the address of the variable's own value, valid only until the variable changes. Null tells
// the caller to use GetValue instead; a string variable answers so while its value is not held as
// varString.
const Variant* TscDesignatorNode::Peek() {
    switch (read_) {
    case rdValue: return &ReadTarget->Ref();
    case rdText: {
        Variant& value = ReadTarget->Ref();
        return value.Type() == varString ? &value : nullptr;
    }
    default: return nullptr;
    }
}

bool TscDesignatorNode::IntegerValue(Integer& value, TscHeldValue& other) {
    if (read_ == rdValue) {
        const Variant& held = ReadTarget->Ref();
        if (held.Type() == varInteger) {
            value = held.AsInteger();
            return true;
        }
    } else if (read_ == rdCall) {
        CheckDeepNesting();
        Variant result = Designator->CallOnly();
        if (result.Type() == varInteger) {
            value = result.AsInteger();
            return true;
        }
        // The call has already been made, so its result is handed over here; falling through to
        // the base method would make it again.
        other.Emplace(std::move(result));
        return false;
    }
    return TscExpressionNode::IntegerValue(value, other);
}

// The elements were finalized when they were built, so their Depth and Pure are settled. One
// element that runs code makes the whole set impure.
TscSetNode::TscSetNode(TscSetExpression* set) : Set(set) {
    TypeCode = tcVariant;
    Pure = true;
    Integer depth = 0;
    for (Integer i = 0; i < set->Count(); ++i) {
        const TscExpression* element = set->Elements(i);
        if (!element) continue;
        depth = std::max(depth, element->Depth());
        Pure = Pure && element->Root() && element->Root()->Pure;
    }
    Depth = 1 + depth;
}

TscSetNode::~TscSetNode() = default;

Variant TscSetNode::GetValue() {
    CheckDeepNesting();
    return Set->GetValue();
}

// A lower number binds tighter. The brackets and the placeholder rank above all real operators: a
// closing bracket (5) climbs past any operator (at most 4) and halts at the opening one (6), and
// no binary operator climbs past an opening bracket or the placeholder (7).
Integer TscOperatorNode::Priority() const {
    switch (OpCode) {
    case opNone: return 7;
    case opLeftBracket: return 6;
    case opRightBracket: return 5;
    case opNot:
    case opUnMinus: return 1;
    case opPlus:
    case opMinus:
    case opOr:
    case opXor: return 3;
    case opMul:
    case opDivFloat:
    case opDivInt:
    case opMod:
    case opAnd:
    case opShl:
    case opShr: return 2;
    default: return 4;  // comparisons, IN, IS
    }
}

// Case does not matter in the text, and the caller owns the new node. STRCAT gets the code of "+",
// so code that has to tell the two apart must look at the class, not at OpCode.
TscOperatorNode* CreateOperatorNode(const String& text) {
    const String op = UpperCase(text);
    if (op == L" ") return new TNoneNode(opNone);
    if (op == L">") return new TGreatNode(opGreat);
    if (op == L"<") return new TLessNode(opLess);
    if (op == L"<=") return new TLessEqNode(opLessEq);
    if (op == L">=") return new TGreatEqNode(opGreatEq);
    if (op == L"<>") return new TNonEqNode(opNonEq);
    if (op == L"=") return new TEqNode(opEq);
    if (op == L"+") return new TPlusNode(opPlus);
    if (op == L"STRCAT") return new TStrCatNode(opPlus);
    if (op == L"-") return new TMinusNode(opMinus);
    if (op == L"OR") return new TOrNode(opOr);
    if (op == L"XOR") return new TXorNode(opXor);
    if (op == L"*") return new TMulNode(opMul);
    if (op == L"/") return new TDivFloatNode(opDivFloat);
    if (op == L"DIV") return new TDivIntNode(opDivInt);
    if (op == L"MOD") return new TModNode(opMod);
    if (op == L"AND") return new TAndNode(opAnd);
    if (op == L"SHL") return new TShlNode(opShl);
    if (op == L"SHR") return new TShrNode(opShr);
    if (op == L"(") return new TLeftBracketNode(opLeftBracket);
    if (op == L")") return new TRightBracketNode(opRightBracket);
    if (op == L"NOT") return new TNotNode(opNot);
    if (op == L"UNMINUS") return new TUnMinusNode(opUnMinus);
    if (op == L"IN") return new TInNode(opIn);
    if (op == L"IS") return new TIsNode(opIs);
    throw EscRuntimeError(L"Unknown operator '" + text + L"'");
}

// ---- evaluation --------------------------------------------------------------

namespace {

// An operand of an operator: read where it lies when that is safe, else
// computed into the holder.
class TOperand {
public:
    // The reference leads either into a variable or into held_, so the TOperand has to live as
    // long as the value is used. A missing operand reads as Null.
    const Variant& Of(TscExpressionNode* node, bool inPlace) {
        if (!node) return Null;
        if (inPlace) {
            if (const Variant* value = node->Peek()) return *value;
        }
        return held_.Emplace(node->GetValue());
    }

private:
    TscHeldValue held_;
};

// Left then right. Left is read in place only when computing right cannot
// change it; right is read last.
#define QV_OPERANDS                                                    \
    CheckDeepNesting();                                                \
    TOperand leftOperand, rightOperand;                                \
    const Variant& left = leftOperand.Of(Left, !Right || Right->Pure); \
    const Variant& right = rightOperand.Of(Right, true)

// With a single operand nothing is computed after it is read, so it can always be read in place.
#define QV_LEFT_OPERAND   \
    CheckDeepNesting();   \
    TOperand leftOperand; \
    const Variant& left = leftOperand.Of(Left, true)

// 32-bit integer arithmetic that wraps around.
Integer Wrap(std::int64_t value) { return static_cast<Integer>(static_cast<std::uint32_t>(value)); }

}  // namespace

void TscExpressionNode::CheckNesting() { const TscNestingGuard deep; }

// Adds, subtracts or, for any other code, multiplies exactly in 128 bits, which even the product
// of two 64-bit values cannot overflow. Two varInteger operands keep that type while the result
// fits: 2147483647 + 1 gives the 64-bit value 2147483648, where the wrapping path of TPlusNode
// gives -2147483648. A result beyond 64 bits raises EVariantOverflowError.
Variant CombineWholeNumbers(Byte opCode, const Variant& left, const Variant& right) {
    const __int128 x = left.AsInt64();
    const __int128 y = right.AsInt64();
    const __int128 exact = opCode == opPlus ? x + y : (opCode == opMinus ? x - y : x * y);
    if (left.Type() == varInteger && right.Type() == varInteger && exact >= INT32_MIN && exact <= INT32_MAX) {
        return Variant(static_cast<int>(exact));
    }
    if (exact > INT64_MAX || exact < INT64_MIN) throw EVariantOverflowError(L"Arithmetic overflow");
    return Variant(static_cast<long long>(exact));
}

Variant TNoneNode::GetValue() { return Left ? Left->GetValue() : Null; }

// Whole numbers compare by value, as Variant comparison compares them. Two
// Integer operands are compared without variants while they hold 32-bit ones.
#define QV_COMPARE_NODE(Name, Op)                                                                      \
    bool Name::IsTrue() {                                                                              \
        if (OptimizeInt) {                                                                             \
            CheckDeepNesting();                                                                        \
            Integer x, y;                                                                              \
            TscHeldValue otherX, otherY;                                                               \
            const bool wholeX = Left->IntegerValue(x, otherX);                                         \
            const bool wholeY = Right->IntegerValue(y, otherY);                                        \
            if (wholeX && wholeY) return x Op y;                                                       \
            const Variant left = wholeX ? Variant(x) : std::move(*otherX);                             \
            const Variant right = wholeY ? Variant(y) : std::move(*otherY);                            \
            if (IsWholeNumber(left) && IsWholeNumber(right)) return left.AsInt64() Op right.AsInt64(); \
            return left Op right;                                                                      \
        }                                                                                              \
        QV_OPERANDS;                                                                                   \
        if (IsWholeNumber(left) && IsWholeNumber(right)) return left.AsInt64() Op right.AsInt64();     \
        return left Op right;                                                                          \
    }

// If one side turns out not to hold a 32-bit integer, its computed value is moved out of its
// holder and compared as a variant, so neither side is evaluated twice. Left is always computed
// before right.
QV_COMPARE_NODE(TGreatNode, >)
QV_COMPARE_NODE(TLessNode, <)
QV_COMPARE_NODE(TLessEqNode, <=)
QV_COMPARE_NODE(TGreatEqNode, >=)
QV_COMPARE_NODE(TNonEqNode, !=)
QV_COMPARE_NODE(TEqNode, ==)

// The operands of Combined, left then right.
#define QV_INTEGER_OPERANDS            \
    CheckDeepNesting();                \
    const Integer x = IntegerOf(Left); \
    const Integer y = IntegerOf(Right)

Integer TPlusNode::Combined() {
    QV_INTEGER_OPERANDS;
    // Summed in 64 bits because signed overflow in 32 bits is undefined in C++. The low 32 bits
    // are kept: 2147483647 + 1 becomes -2147483648.
    return Wrap(std::int64_t{x} + y);
}

Variant TPlusNode::GetValue() {
    // The flag comes from the declared types in CheckNodeTypes. Without it the operands may be of
    // any type, and the variant operator decides the result.
    if (OptimizeInt) return Combined();
    QV_OPERANDS;
    return left + right;
}

Variant TStrCatNode::GetValue() {
    QV_OPERANDS;
    // The left operand decides: a text on the left turns the right operand into text, so 'a'
    // joined with 5 gives 'a5'. Otherwise the variant addition applies.
    if (VarIsStr(left)) return VarToStr(left) + VarToStr(right);
    return left + right;
}

Integer TMinusNode::Combined() {
    QV_INTEGER_OPERANDS;
    return Wrap(std::int64_t{x} - y);
}

Variant TMinusNode::GetValue() {
    if (OptimizeInt) return Combined();
    QV_OPERANDS;
    return left - right;
}

Integer TMulNode::Combined() {
    QV_INTEGER_OPERANDS;
    // The product of two 32-bit values always fits 64 bits, and only its low half is kept: 65536 *
    // 65536 is 2 to the power 32 and gives 0.
    return Wrap(std::int64_t{x} * y);
}

Variant TMulNode::GetValue() {
    if (OptimizeInt) return Combined();
    QV_OPERANDS;
    return left * right;
}

Integer TDivIntNode::Combined() {
    QV_INTEGER_OPERANDS;
    // Integer division by zero is undefined in C++, so it has to be caught before the division.
    if (y == 0) throw EDivByZero(L"Division by zero");
    // Rounds toward zero, so -7 DIV 2 is -3. The 64-bit division also covers -2147483648 DIV -1,
    // whose result does not fit 32 bits and wraps back to -2147483648.
    return Wrap(std::int64_t{x} / y);
}

Variant TDivIntNode::GetValue() {
    if (OptimizeInt) return Combined();
    QV_OPERANDS;
    return VarIntDiv(left, right);
}

Integer TModNode::Combined() {
    QV_INTEGER_OPERANDS;
    if (y == 0) throw EDivByZero(L"Division by zero");
    // The remainder takes the sign of the left operand: -7 MOD 2 is -1.
    return Wrap(std::int64_t{x} % y);
}

Variant TModNode::GetValue() {
    if (OptimizeInt) return Combined();
    QV_OPERANDS;
    return VarMod(left, right);
}

// The integer operators: 32-bit arithmetic that wraps around when both
// operands are Integer, the variant operators otherwise.
#define QV_INTEGER_VALUE(Name)                                                  \
    bool Name::IntegerValue(Integer& value, TscHeldValue& other) {              \
        if (!OptimizeInt) return TscExpressionNode::IntegerValue(value, other); \
        value = Combined();                                                     \
        return true;                                                            \
    }

// A comparison around such an operator, as in a + b < c, gets the sum as a plain integer without a
// variant being built for it.
QV_INTEGER_VALUE(TPlusNode)
QV_INTEGER_VALUE(TMinusNode)
QV_INTEGER_VALUE(TMulNode)
QV_INTEGER_VALUE(TDivIntNode)
QV_INTEGER_VALUE(TModNode)

Variant TDivFloatNode::GetValue() {
    // Works on variants even for two Integers, because CheckNodeTypes types their quotient as
    // Float.
    QV_OPERANDS;
    return left / right;
}

Variant TXorNode::GetValue() {
    QV_OPERANDS;
    return VarXor(left, right);
}

Variant TShlNode::GetValue() {
    QV_OPERANDS;
    return VarShl(left, right);
}

Variant TShrNode::GetValue() {
    QV_OPERANDS;
    return VarShr(left, right);
}

Variant TAndNode::GetValue() {
    CheckDeepNesting();
    if (OptimizeBool) {
        // Right is computed only when it decides.
        Variant left = Left ? Left->GetValue() : Null;
        // False settles the result, so the right operand is not computed and its side effects do
        // not happen. A test such as a bounds check on the left can thus protect an index on the
        // right.
        if (!left.AsBoolean()) return left;
        return Right ? Right->GetValue() : Null;
    }
    // Unless both operands are typed Boolean, both are always computed, since VarAnd needs the two
    // values.
    QV_OPERANDS;
    return VarAnd(left, right);
}

Variant TOrNode::GetValue() {
    CheckDeepNesting();
    if (OptimizeBool) {
        Variant left = Left ? Left->GetValue() : Null;
        // The mirror image of AND: True on the left settles the result and the right operand is
        // left alone.
        if (left.AsBoolean()) return left;
        return Right ? Right->GetValue() : Null;
    }
    QV_OPERANDS;
    return VarOr(left, right);
}

Variant TNotNode::GetValue() {
    QV_LEFT_OPERAND;
    return VarNot(left);
}

Variant TUnMinusNode::GetValue() {
    QV_LEFT_OPERAND;
    return -left;
}

// AddOperator removes an opening bracket when its closing one arrives and never puts a closing one
// into the tree, so an opening bracket is found here only if it was not closed. It passes on the
// value it encloses.
Variant TLeftBracketNode::GetValue() { return Left ? Left->GetValue() : Null; }
Variant TRightBracketNode::GetValue() { return Left ? Left->GetValue() : Null; }

// Tests membership in one of three forms: a set constructor, which answers through Contains; an
// integer whose bits are the elements; or a one-dimensional variant array. Anything else on the
// right gives False.
Variant TInNode::GetValue() {
    CheckDeepNesting();
    if (auto* set = dynamic_cast<TscSetNode*>(Right)) {
        TOperand leftOperand;
        return set->Set->Contains(leftOperand.Of(Left, set->Pure));
    }
    // Here the right operand is computed before the left one, unlike in the other operators.
    const Variant list = Right ? Right->GetValue() : Null;
    const Variant left = Left ? Left->GetValue() : Null;
    // A set property reads as the bits of its elements, and each element name
    // stands for its bit: a member has all of its bits in the set.
    if (IsSetBits(list)) {
        if (!IsSetBits(left)) return false;
        const auto bits = static_cast<std::uint32_t>(left.AsInt64());
        // With a set of 7, a left value of 6 is a member because both its bits are present, while
        // 8 is not. Zero has no bits and is never a member.
        return bits != 0 && (bits & static_cast<std::uint32_t>(list.AsInt64())) == bits;
    }
    if (VarArrayDimCount(list) != 1) return false;
    const Integer high = VarArrayHighBound(list, 1);
    for (Integer i = 0; i <= high; ++i) {
        bool found;
        // Three entries with Null in the middle are a range. In [1, Null, 5, 9] the first pass
        // tests 1 to 5 and moves i to 2, so the next pass tests 9. The bound check keeps list[i +
        // 2] inside the array.
        if (i + 2 <= high && list[i + 1].IsNull()) {
            found = left >= list[i] && left <= list[i + 2];
            i += 2;
        } else {
            found = left == list[i];
        }
        if (found) return true;
    }
    return false;
}

Variant TIsNode::GetValue() {
    CheckDeepNesting();
    TObject* object = VariantToObject(Left ? Left->GetValue() : Null);
    auto* node = dynamic_cast<TscDesignatorNode*>(Right);
    TscClassVariable* classVar = nullptr;
    if (node && node->Designator->Count() > 0) {
        // The right side is read as a class name, not as a value: only the symbol of its first
        // step counts, and nothing is evaluated.
        classVar = dynamic_cast<TscClassVariable*>(node->Designator->Steps(0)->Symbol);
    }
    if (!classVar) throw EscRuntimeError(L"Class type required");
    // No object gives False rather than an error.
    return object != nullptr && object->InheritsFrom(classVar->HostClass);
}

// ---- building ----------------------------------------------------------------

namespace {

// Fills Left first and then Right, so the order of attaching decides which operand is which. A
// full parent would lose its Right child, so the old child must be detached before another takes
// its place.
void Attach(TscExpressionNode* node, TscExpressionNode* parent) {
    if (!parent->Left) {
        parent->Left = node;
    } else {
        parent->Right = node;
    }
    node->Parent = parent;
}

// Only unlinks the node. The caller then owns it and has to attach it elsewhere or delete it.
void Detach(TscExpressionNode* node, TscExpressionNode* parent) {
    if (parent->Left == node) parent->Left = nullptr;
    if (parent->Right == node) parent->Right = nullptr;
    node->Parent = nullptr;
}

}  // namespace

// The placeholder gives every node a parent while the tree is being built, so moving a subtree
// needs no special case at the top.
TscExpression::TscExpression(TscScript* script) : TscCustomExpression(String(), String(), tcVariant), script_(script) {
    root_ = std::make_unique<TNoneNode>(opNone);
    current_ = root_.get();
}

TscExpression::~TscExpression() = default;

// The new node goes under the current one and becomes current itself; the next operator starts
// climbing from it.
void TscExpression::AddNode(TscExpressionNode* node) {
    Attach(node, current_);
    current_ = node;
}

void TscExpression::AddOperand(const Variant& value) { AddNode(new TscOperandNode(value)); }

void TscExpression::AddDesignator(TscDesignator* designator) { AddNode(new TscDesignatorNode(designator)); }

void TscExpression::AddSet(TscSetExpression* set) { AddNode(new TscSetNode(set)); }

// Puts an operator into the tree by climbing from the current node to the place its priority
// allows. In a + b * c, "*" stops below "+", takes b as its left operand and becomes the right
// operand of "+".
void TscExpression::AddOperator(const String& text) {
    TscOperatorNode* node = CreateOperatorNode(text);
    node->SourcePos = SourcePos;
    const Byte code = node->OpCode;
    // These have no left operand, so they simply open a new level under the current node, and what
    // follows becomes their Left.
    if (code == opLeftBracket || code == opUnMinus || code == opNot) {
        Attach(node, current_);
        current_ = node;
        return;
    }
    if (code == opRightBracket) {
        std::unique_ptr<TscOperatorNode> closing(node);
        // Climbs to the nearest opening bracket. If there is none, the climb ends at the
        // placeholder, which has no parent, and the brackets are unbalanced.
        TscExpressionNode* bracket = current_;
        while (bracket && closing->Priority() >= bracket->Priority()) bracket = bracket->Parent;
        if (!bracket || !bracket->Parent) throw EscRuntimeError(L"Unbalanced brackets");
        TscExpressionNode* parent = bracket->Parent;
        TscExpressionNode* inner = bracket->Left;
        Detach(bracket, parent);
        // Emptied before the delete below, since the destructor would otherwise free the enclosed
        // subtree as well.
        bracket->Left = nullptr;
        if (inner) {
            inner->Parent = nullptr;
            Attach(inner, parent);
        }
        // The next operator starts its climb above this node, so the enclosed part stays whole. In
        // (a + b) * c the "+" is current, and "*" takes it as its left operand although "+" binds
        // less tightly.
        current_ = inner ? inner : parent;
        delete bracket;
        return;
    }
    if (current_ == root_.get()) {
        Attach(node, root_.get());
        current_ = node;
        return;
    }
    TscExpressionNode* moved = current_->Priority() == 6 ? nullptr : current_;
    TscExpressionNode* stop = current_->Parent;
    // Equal priorities climb too, which groups from the left: in a - b - c the second minus passes
    // the first and takes a - b as its left operand.
    while (stop && node->Priority() >= stop->Priority()) {
        moved = stop;
        stop = stop->Parent;
    }
    if (!stop) throw EscRuntimeError(L"Malformed expression");
    // Detaching first frees the very slot that the new operator then takes under stop. The moved
    // subtree is attached to the still empty operator, so it becomes its Left and the next operand
    // its Right.
    if (moved) Detach(moved, stop);
    Attach(node, stop);
    if (moved) Attach(moved, node);
    current_ = node;
}

namespace {

struct TTypeRecord {
    TscTypeCode Code;
    String Name;
};

// Relies on the comparison codes lying next to each other, from opGreat to opEq.
bool IsComparison(Byte code) { return code >= opGreat && code <= opEq; }

// Judges by the left operand's type alone; whether the right one fits is decided by IsCompatible.
// Types not listed here accept every operator and leave it to evaluation. IS on classes is not
// listed because CheckNodeTypes admits it beforehand.
bool OperatorAllowed(TscTypeCode left, Byte code) {
    switch (left) {
    case tcBoolean:
        return code == opNonEq || code == opEq || code == opOr || code == opXor || code == opAnd || code == opNot;
    case tcChar:
    case tcString: return IsComparison(code) || code == opPlus || code == opIn;
    case tcClass:
    case tcArray: return code == opNonEq || code == opEq;
    default: return true;
    }
}

// Works from the leaves upwards and returns the type of the subtree, setting the evaluation flags
// of each operator on the way. A missing operand counts as Variant, so a unary operator never gets
// OptimizeInt or OptimizeBool.
TTypeRecord CheckNodeTypes(TscExpressionNode* node, TscScript* script, String& errorPos) {
    if (!node) return {tcVariant, String()};
    auto* op = dynamic_cast<TscOperatorNode*>(node);
    if (!op) return {node->TypeCode, node->NodeTypeName().substr(0, 32)};
    TscNestingGuard guard;
    const TTypeRecord left = CheckNodeTypes(op->Left, script, errorPos);
    const TTypeRecord right = CheckNodeTypes(op->Right, script, errorPos);
    // Both values are derived from the children, which is why the children are visited first.
    op->Pure = (!op->Left || op->Left->Pure) && (!op->Right || op->Right->Pure);
    op->Depth = 1 + std::max(op->Left ? op->Left->Depth : 0, op->Right ? op->Right->Depth : 0);
    op->OptimizeInt = left.Code == tcInteger && right.Code == tcInteger;
    op->OptimizeBool = left.Code == tcBoolean && right.Code == tcBoolean;
    bool fits = op->OpCode == opIs && left.Code == tcClass && right.Code == tcClass;
    // An Integer meets a Float in either order; the text operator joins the
    // text of anything to a text.
    const bool numbers = left.Code == tcInteger && right.Code == tcFloat;
    if (!fits && (numbers || dynamic_cast<TStrCatNode*>(op))) fits = OperatorAllowed(left.Code, op->OpCode);
    if (!fits) {
        // IsCompatible compares variables, so two temporary ones carry the types: the left operand
        // as the target, the right one as the source.
        const TscCustomVariable target(String(), left.Name, left.Code);
        const TscCustomVariable source(String(), right.Name, right.Code);
        fits = IsCompatible(target, source, script) && OperatorAllowed(left.Code, op->OpCode);
    }
    if (!fits) {
        // Only the first mismatch is kept. Children are visited before their parent, left before
        // right, so it is the leftmost of the innermost ones.
        if (errorPos.empty()) errorPos = op->SourcePos;
        return left;
    }
    // The left type is the default; Integer with Float gives Float, and so does "/" on two
    // Integers. The Boolean rule comes last because it overrides the others: 1 < 2.5 is first made
    // Float and then Boolean.
    TTypeRecord result = left;
    if ((left.Code == tcInteger && right.Code == tcFloat) || (left.Code == tcFloat && right.Code == tcInteger)) {
        result.Code = tcFloat;
    }
    if (left.Code == tcInteger && right.Code == tcInteger && op->OpCode == opDivFloat) result.Code = tcFloat;
    if (IsComparison(op->OpCode) || op->OpCode == opIn || op->OpCode == opIs) result.Code = tcBoolean;
    op->TypeCode = result.Code;
    return result;
}

}  // namespace

// Completes the tree after the last addition and returns the position of the first type error, or
// an empty string if there is none. It must run once only: a second call would take the real root
// for the placeholder and keep nothing but its Left. An expression without operands ends up with
// no root, type Variant and the value Null.
String TscExpression::Finalize() {
    TscExpressionNode* top = root_->Left;
    // Must come before the reset, which deletes the placeholder together with whatever is still
    // linked to it.
    if (top) Detach(top, root_.get());
    root_.reset(top);
    current_ = top;
    String errorPos;
    const TTypeRecord type = CheckNodeTypes(root_.get(), script_, errorPos);
    depth_ = root_ ? root_->Depth : 1;
    TypeCode = type.Code;
    TypeName = type.Name;
    auto* single = dynamic_cast<TscDesignatorNode*>(root_.get());
    // Only an expression that is a single writable designator can be assigned to, for instance
    // when it is passed to a parameter that changes it.
    ReadOnly = !single || single->Designator->ReadOnly;
    return errorPos;
}

Variant TscExpression::GetValue() { return root_ ? root_->GetValue() : Null; }

void TscExpression::SetValue(const Variant& value) {
    // Writing to anything else is silently ignored; no error is raised.
    if (ReadOnly) return;
    if (auto* single = dynamic_cast<TscDesignatorNode*>(root_.get())) single->Designator->SetValue(value);
}

namespace {

// Null unless the node is a designator that Finish recognized as a plain variable, so an element
// or a property is never mistaken for the variable itself.
TscCustomVariable* NamedVariable(TscExpressionNode* node) {
    auto* designatorNode = dynamic_cast<TscDesignatorNode*>(node);
    if (!designatorNode || !dynamic_cast<TscVariableDesignator*>(designatorNode->Designator.get())) return nullptr;
    return static_cast<TscCustomVariable*>(designatorNode->Designator->Target);
}

}  // namespace

// Recognizes assignments such as x := x + 1, cuts the tree down to the other operand and returns
// the operator to apply to x, here "+" with only 1 left. A single space means the tree is
// unchanged and a plain assignment is needed. The tree has to be finalized first, as the operator
// must be its root.
String TscExpression::OptimizeAssignment(TscDesignator* target) {
    auto* op = dynamic_cast<TscOperatorNode*>(root_.get());
    if (!dynamic_cast<TscVariableDesignator*>(target) || !op) return L" ";
    const Byte code = op->OpCode;
    if (code != opPlus && code != opMinus && code != opMul && code != opDivFloat) return L" ";
    // The text operator shares the code of "+" but joins texts where a sum would
    // read them as numbers: it stays a plain assignment.
    if (dynamic_cast<TStrCatNode*>(op)) return L" ";
    const TscCustomVariable* variable = static_cast<TscCustomVariable*>(target->Target);
    const wchar_t* answer = code == opPlus ? L"+" : code == opMinus ? L"-" : code == opMul ? L"*" : L"/";
    TscExpressionNode* keep = nullptr;
    // With the variable on the left all four operators qualify. On the right only "+" and "*" do,
    // because 5 - x is not x - 5, and not for a String or Variant variable, where the order of
    // joined texts matters.
    if (variable && NamedVariable(op->Left) == variable) {
        keep = op->Right;
    } else if (variable && NamedVariable(op->Right) == variable && (code == opPlus || code == opMul) &&
               variable->TypeCode != tcString && variable->TypeCode != tcVariant) {
        keep = op->Left;
    } else {
        return L" ";
    }
    if (!keep) return L" ";
    // Unlinked first, because the reset deletes the operator and everything still below it,
    // including the node that named the variable.
    Detach(keep, op);
    root_.reset(keep);  // op was the root
    current_ = keep;
    return answer;
}

// Gives the variable itself if the expression is just a plain variable, the designator if it is a
// longer chain or a call, and null for any other expression.
TscCustomVariable* SingleOperand(TscExpression* expression) {
    auto* designatorNode = dynamic_cast<TscDesignatorNode*>(expression->Root());
    return designatorNode ? designatorNode->ReadTarget : nullptr;
}

// The pointer leads into the expression's own node and is valid only as long as that node exists.
// An empty expression gives null.
const Variant* SingleConstant(TscExpression* expression) {
    TscExpressionNode* root = expression->Root();
    return root && root->ClassType() == TscOperandNode::StaticClass() ? &static_cast<TscOperandNode*>(root)->Value
                                                                      : nullptr;
}
