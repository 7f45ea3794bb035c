/*
 * Checks how script expressions are built, typed and evaluated, mostly from short token lists that
 * the fixture turns into a TscExpression. Building comes first: it settles the tree and its
 * TypeCode and refuses operands that do not fit, and only then do GetValue and SetValue work on
 * the result. Variables live in the fixture's script, so a test can change one between two
 * evaluations and see the new value used.
 */
#include <gtest/gtest.h>

#include "framework/rtl/string_lists.h"
#include "script/core/host_classes.h"
#include "script/core/run_guard.h"
#include "tests/script/program_fixture.h"

namespace {

using namespace scripttest;

class ScriptExpressions : public ProgramFixture {};

TEST_F(ScriptExpressions, OperatorsGroupByPriorityAndFromTheLeft) {
    Var(L"a", tcBoolean, true);
    Var(L"b", tcBoolean, false);
    Var(L"n", tcInteger, 4);
    struct Case {
        // An initializer_list only points at its tokens. They live as long as the array below
        // because it is a local filled in place; a row built elsewhere and copied in could point
        // at tokens already gone.
        std::initializer_list<Token> tokens;
        Variant expected;
    };
    // Several rows change their answer under wrong grouping: 8 - 3 - 2 is 3 from the left but 7
    // from the right, and 1 shl 4 + 1 is 17 but would be 32 if + went first.
    const Case cases[] = {
        {{K(1), Op(L"+"), K(2), Op(L"*"), K(3)}, 7},
        {{Op(L"("), K(1), Op(L"+"), K(2), Op(L")"), Op(L"*"), K(3)}, 9},
        {{K(8), Op(L"-"), K(3), Op(L"-"), K(2)}, 3},
        {{K(2), Op(L"*"), Op(L"("), K(3), Op(L"-"), Op(L"("), K(1), Op(L"+"), K(1), Op(L")"), Op(L")")}, 2},
        {{Op(L"not"), D(Node(L"a")), Op(L"="), D(Node(L"b"))}, true},  // (not a) = b
        {{Op(L"unminus"), D(Node(L"n")), Op(L"*"), K(3)}, -12},
        {{K(7), Op(L"div"), K(2)}, 3},
        {{K(7), Op(L"mod"), K(2)}, 1},
        {{K(1), Op(L"shl"), K(4), Op(L"+"), K(1)}, 17},    // shl binds tighter than +
        {{K(1), Op(L"<"), K(2), Op(L"and"), K(3)}, true},  // 1 < (2 and 3)
    };
    for (const Case& c : cases) {
        const Variant value = Eval(c.tokens);
        EXPECT_TRUE(value == c.expected) << VarToStr(value) << " expected " << VarToStr(c.expected);
    }
}

// TypeCode is settled by building, before a value is read: / gives Float even for two Integers,
// one Float operand makes a sum Float, and comparing an Integer with a Float gives Boolean.
TEST_F(ScriptExpressions, TypesFollowOperandsAndOperators) {
    std::unique_ptr<TscExpression> half(Expr({K(2), Op(L"/"), K(4)}));
    EXPECT_EQ(half->TypeCode, tcFloat);
    EXPECT_DOUBLE_EQ(half->GetValue().AsDouble(), 0.5);
    std::unique_ptr<TscExpression> mixed(Expr({K(2), Op(L"+"), K(1.5)}));
    EXPECT_EQ(mixed->TypeCode, tcFloat);
    std::unique_ptr<TscExpression> test(Expr({K(2), Op(L"<"), K(1.5)}));  // either order of Integer and Float
    EXPECT_EQ(test->TypeCode, tcBoolean);
    std::unique_ptr<TscExpression> text(Expr({K(L"a"), Op(L"+"), K(L"b")}));
    EXPECT_EQ(text->TypeCode, tcString);
    EXPECT_EQ(VarToStr(text->GetValue()), L"ab");
}

TEST_F(ScriptExpressions, IncompatibleOperandsAreRefusedAtTheFailingOperator) {
    script->AddClass(TStringList::StaticClass(), String());
    auto* list = new TscVariable(L"list", L"TStringList", tcClass);
    script->Add(L"list", list);
    Var(L"flag", tcBoolean, true);
    struct Case {
        std::initializer_list<Token> tokens;
        const wchar_t* position;
    };
    // Positions name the operator, not the operand. In the last row (1 + 'x') - 'y' fails at its
    // inner plus, the second token, so the minus is not the one reported.
    const Case cases[] = {
        {{K(L"a"), Op(L"-"), K(L"b")}, L"1:2"},
        {{D(Node(L"flag")), Op(L"+"), K(1)}, L"1:2"},
        {{D(Node(L"list")), Op(L"<"), D(Node(L"list"))}, L"1:2"},
        {{K(1), Op(L"+"), K(L"x"), Op(L"-"), K(L"y")}, L"1:2"},  // the leftmost deepest one
    };
    for (const Case& c : cases) {
        try {
            delete Expr(c.tokens);
            ADD_FAILURE() << "accepted";
        } catch (const EscCompileError& e) {
            EXPECT_EQ(e.Message(), String(L"Incompatible types at ") + c.position);
        }
    }
    delete Expr({D(Node(L"list")), Op(L"="), D(Node(L"list"))});
}

TEST_F(ScriptExpressions, IntegerOperandsWrapWhileVariantsWiden) {
    Var(L"i", tcInteger, 2147483647);
    Var(L"j", tcInteger, 1);
    Var(L"v", tcVariant, 2147483647);
    Var(L"w", tcVariant, 1);
    // Both sums are read as 64 bits, since in 32 bits 2147483648 and -2147483648 have the same
    // pattern and the wrap could not be told from the widening.
    EXPECT_EQ(Eval({D(Node(L"i")), Op(L"+"), D(Node(L"j"))}).AsInt64(), -2147483648LL);
    EXPECT_EQ(Eval({D(Node(L"v")), Op(L"+"), D(Node(L"w"))}).AsInt64(), 2147483648LL);
    EXPECT_THROW(Eval({D(Node(L"i")), Op(L"div"), K(0)}), EDivByZero);
    EXPECT_THROW(Eval({D(Node(L"i")), Op(L"mod"), K(0)}), EDivByZero);
}

class Counter : public TObject {
public:
    int calls = 0;
    Variant Call(TObject*, TClass, const String&, TscMethodHelper*) {
        ++calls;
        return true;
    }
};

TEST_F(ScriptExpressions, BooleanAndOrSkipTheRightSideWhenTheLeftDecides) {
    Counter counter;
    script->AddMethod(L"function F: Boolean", String(), String(), TscMethodCallback(&counter, &Counter::Call));
    // F and G share one callback, which counts its calls and answers True. They differ only in the
    // declared result type, and that decides whether the right side may be skipped.
    script->AddMethod(L"function G: Variant", String(), String(), TscMethodCallback(&counter, &Counter::Call));
    Var(L"yes", tcBoolean, true);
    Var(L"no", tcBoolean, false);
    EXPECT_FALSE(Eval({D(Node(L"no")), Op(L"and"), D(Node(L"F"))}).AsBoolean());
    EXPECT_TRUE(Eval({D(Node(L"yes")), Op(L"or"), D(Node(L"F"))}).AsBoolean());
    EXPECT_EQ(counter.calls, 0);
    EXPECT_TRUE(Eval({D(Node(L"yes")), Op(L"and"), D(Node(L"F"))}).AsBoolean());
    EXPECT_EQ(counter.calls, 1);
    // With a Variant operand both sides are computed (G is read once while building).
    const int before = counter.calls;
    Eval({D(Node(L"no")), Op(L"and"), D(Node(L"G"))});
    EXPECT_EQ(counter.calls, before + 1);
}

// With text on the left the number is turned into text and appended; with a number on the left the
// same operator adds, 2 and 5 giving 7.
TEST_F(ScriptExpressions, TextOperatorJoinsOnlyWhenTheLeftIsText) {
    EXPECT_EQ(VarToStr(Eval({K(L"n="), Op(L"strcat"), K(5)})), L"n=5");
    EXPECT_EQ(Eval({K(2), Op(L"strcat"), K(5)}).AsInteger(), 7);
}

TEST_F(ScriptExpressions, MembershipInSetsAndArrays) {
    TscVariable* x = Var(L"x", tcInteger, 4);
    // Null between 3 and 5 marks a range, as the range element does in the set below. Both spell
    // 1, 3..5, 9.
    Var(L"list", tcVariant, VarArrayOf({1, 3, Null, 5, 9}));
    auto set = [&] {
        TscXMLDocument document;
        LoadXMLText(document,
                    L"<?xml version=\"1.0\"?><set><expr><number text=\"1\"/></expr>"
                    L"<expr><number text=\"3\"/></expr><range/><expr><number text=\"5\"/></expr>"
                    L"<expr><number text=\"9\"/></expr></set>");
        return builder.BuildSet(document.Root(), script.get());
    };
    // 4 is inside the range without being listed, 9 is a single element, 6 lies past the range,
    // and 2 shows that the neighbours 1 and 3 do not form a range.
    for (const auto& [value, inSet] : {std::pair{4, true}, {6, false}, {9, true}, {2, false}}) {
        x->Value = value;
        // The set constructor comes as an operand of its own.
        std::unique_ptr<TscExpression> viaSet(new TscExpression(script.get()));
        viaSet->AddDesignator(Dsgn(Node(L"x")));
        viaSet->AddOperator(L"in");
        viaSet->AddSet(set());
        EXPECT_EQ(viaSet->Finalize(), L"");
        EXPECT_EQ(viaSet->GetValue().AsBoolean(), inSet) << value;
        EXPECT_EQ(Eval({D(Node(L"x")), Op(L"in"), D(Node(L"list"))}).AsBoolean(), inSet) << value;
    }
}

TEST_F(ScriptExpressions, IsTestsTheClassOfAValidReference) {
    script->AddClass(TObject::StaticClass(), String());
    script->AddClass(TStrings::StaticClass(), L"TObject");
    script->AddClass(TStringList::StaticClass(), L"TStrings");
    TStringList strings;
    TObject plain;
    auto* obj = new TscVariable(L"obj", L"TObject", tcClass);
    script->Add(L"obj", obj);
    const auto isStrings = [&] { return Eval({D(Node(L"obj")), Op(L"is"), D(Node(L"TStrings"))}).AsBoolean(); };
    // 0 is the nil reference: the test answers False for it instead of raising an error.
    obj->Value = 0;
    EXPECT_FALSE(isStrings());
    obj->Value = ObjectToVariant(&strings);
    EXPECT_TRUE(isStrings());
    obj->Value = ObjectToVariant(&plain);
    EXPECT_FALSE(isStrings());
    // obj still holds the handle of plain, now released. Unlike nil, a stale handle raises an
    // error, although the object itself is still alive.
    ReleaseObjectHandle(&plain);
    EXPECT_THROW(isStrings(), EscRuntimeError);
    ReleaseObjectHandle(&strings);
}

// OptimizeAssignment answers the operator of a compound assignment, or one space when there is
// none. 2 * i may become i *= 2, but 2 - i may not become i -= 2, and 'a' + s with s = 'b' is 'ab'
// where appending would give 'ba'.
TEST_F(ScriptExpressions, AssignmentsOfTheTargetCombinedBecomeCompoundAssignments) {
    Var(L"i", tcInteger, 1);
    Var(L"s", tcString, L"b");
    struct Case {
        const wchar_t* target;
        std::initializer_list<Token> tokens;
        const wchar_t* answer;
    };
    const Case cases[] = {
        {L"i", {D(Node(L"i")), Op(L"+"), K(1)}, L"+"},    {L"i", {K(2), Op(L"*"), D(Node(L"i"))}, L"*"},
        {L"i", {K(2), Op(L"-"), D(Node(L"i"))}, L" "},    {L"i", {D(Node(L"i")), Op(L"/"), K(2)}, L"/"},
        {L"s", {K(L"a"), Op(L"+"), D(Node(L"s"))}, L" "}, {L"s", {D(Node(L"s")), Op(L"strcat"), K(5)}, L" "},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TscDesignator> target(Dsgn(Node(c.target)));
        std::unique_ptr<TscExpression> expression(Expr(c.tokens));
        EXPECT_EQ(expression->OptimizeAssignment(target.get()), c.answer) << c.target;
    }
    std::unique_ptr<TscDesignator> target(Dsgn(Node(L"i")));
    std::unique_ptr<TscExpression> increment(Expr({D(Node(L"i")), Op(L"+"), K(1)}));
    // The call rewrites the expression itself. i is 1, so the whole sum would be 2; the 1 read
    // afterwards is the operand the compound assignment still has to add.
    increment->OptimizeAssignment(target.get());
    EXPECT_EQ(increment->GetValue().AsInteger(), 1);  // only the constant is left
}

TEST_F(ScriptExpressions, OnlyAWritableDesignatorCanBeAssignedThroughAnExpression) {
    TscVariable* i = Var(L"i", tcInteger, 1);
    std::unique_ptr<TscExpression> constant(Expr({K(5)}));
    EXPECT_TRUE(constant->ReadOnly);
    // Writing to a constant is ignored without an error, while a lone variable below passes the
    // value on to the script variable.
    constant->SetValue(9);
    EXPECT_EQ(constant->GetValue().AsInteger(), 5);
    std::unique_ptr<TscExpression> variable(Expr({D(Node(L"i"))}));
    EXPECT_FALSE(variable->ReadOnly);
    variable->SetValue(9);
    EXPECT_EQ(i->Value.AsInteger(), 9);
}

TEST_F(ScriptExpressions, ADeepExpressionRaisesAScriptErrorInsteadOfOverflowingTheStack) {
    // 200000 nested brackets around one constant.
    auto expression = std::make_unique<TscExpression>(script.get());
    // Each prefix operator waits for its operand, so every one adds a level to the tree. The Add
    // calls raise nothing; the error comes from Finalize.
    for (int i = 0; i < 200000; ++i) expression->AddOperator(L"unminus");
    expression->AddOperand(1);
    EXPECT_THROW(expression->Finalize(), EscRuntimeError);
    expression.reset();  // freeing the deep tree does not recurse either
}

}  // namespace
