/*
 * Runs small programs built from statement and expression objects and checks how control moves
 * through them: loops, case, break, continue, exit, try parts, host exceptions, termination,
 * recursion and compound assignments. A test hangs statements on the program's root statement or
 * on a procedure's local script, runs the script, and reads the outcome from variables whose
 * pointers it kept. Several tests run the same script again after a stop or an error, which shows
 * that no flag or run state leaks into the next run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "script/core/host_classes.h"
#include "script/core/run_guard.h"
#include "tests/script/program_fixture.h"

namespace {

using namespace scripttest;

// Records the run-line events and terminates the script on a chosen line.
class LineLog : public TObject {
public:
    std::vector<String> lines;
    String stopAt;
    void RunLine(TscScript* sender, const String&, const String& pos) {
        lines.push_back(pos);
        // Terminates from inside the event, while the script that sent it is still running.
        if (pos == stopAt) sender->Terminate();
    }
};

// A host function that throws.
class Thrower : public TObject {
public:
    // This is a host exception type, not the script's own error, so a test can tell whether it
    // arrives unchanged.
    Variant Call(TObject*, TClass, const String&, TscMethodHelper*) { throw EConvertError(L"host failure"); }
};

class ScriptStatements : public ProgramFixture {
protected:
    TscStatement* Root() { return script->RootStatement(); }
    // A procedure of the program script with its own statements.
    TscProcVariable* Proc(const String& name, bool hasResult = false) {
        // Without a result, the type name is empty and the type code is tcVariant.
        auto* proc = new TscProcVariable(name, hasResult, script.get(), hasResult ? L"Integer" : String(),
                                         hasResult ? tcInteger : tcVariant);
        script->Add(name, proc);
        return proc;
    }
    // The order of these calls is the order of the arguments. The parameter also goes into the
    // local script, where the procedure's body looks up its name.
    TscParamItem* Param(TscProcVariable* proc, const String& name, bool byRef = false) {
        auto* param = new TscParamItem(name, byRef, false, L"Integer", tcInteger);
        proc->Add(param);
        proc->LocalScript()->Add(name, param);
        return param;
    }
};

TEST_F(ScriptStatements, ForLoopsFixTheirPassesAtTheStart) {
    TscVariable* i = Var(L"i", tcInteger, 7);
    TscVariable* n = Var(L"n", tcInteger, 3);
    TscVariable* sum = Var(L"sum", tcInteger, 0);
    struct Case {
        int start, limit;
        bool down;
        int passes, last;
    };
    // An upward loop from 1 to 0 makes no pass and leaves i at its earlier 7. The other two make
    // three passes and leave i on the last value used, 1 or 3, not one step beyond it.
    for (const Case c : {Case{1, 0, false, 0, 7}, Case{3, 1, true, 3, 1}, Case{1, 3, false, 3, 3}}) {
        Root()->Clear();
        i->Value = 7;
        n->Value = c.limit;
        sum->Value = 0;
        auto* loop = Append<TscForStmt>(Root());
        loop->LoopVar = i;
        loop->Downward = c.down;
        loop->StartExpr.reset(Expr({K(c.start)}));
        loop->LimitExpr.reset(Expr({D(Node(L"n"))}));
        Assign(loop, L"sum", {D(Node(L"sum")), Op(L"+"), K(1)});
        // The limit expression reads n, so evaluating it again on a later pass would give 100
        // instead of the case's limit.
        Assign(loop, L"n", {K(100)});  // changing the end does not change the passes
        script->Execute();
        EXPECT_EQ(sum->Value.AsInteger(), c.passes) << c.start << ".." << c.limit;
        EXPECT_EQ(i->Value.AsInteger(), c.last);
    }
}

TEST_F(ScriptStatements, SteppedForLoopTakesEveryStep) {
    TscVariable* i = Var(L"i", tcVariant, Null);
    TscVariable* seen = Var(L"seen", tcString, L"");
    auto* loop = Append<TscVbForStmt>(Root());
    loop->LoopVar = i;
    loop->StartExpr.reset(Expr({K(10)}));
    loop->LimitExpr.reset(Expr({K(1)}));
    // The step is -2, so the values run 10, 8, 6, 4, 2. The next would be 0, below the limit of 1,
    // and the loop ends without ever meeting the limit exactly.
    loop->StepExpr.reset(Expr({Op(L"unminus"), K(2)}));
    Assign(loop, L"seen", {D(Node(L"seen")), Op(L"strcat"), D(Node(L"i")), Op(L"strcat"), K(L",")});
    script->Execute();
    EXPECT_EQ(VarToStr(seen->Value), L"10,8,6,4,2,");
}

TEST_F(ScriptStatements, BreakAndContinueInsideTryFinallyRunTheWholeFinallyPart) {
    TscVariable* i = Var(L"i", tcInteger, 0);
    TscVariable* passes = Var(L"passes", tcInteger, 0);
    TscVariable* finals = Var(L"finals", tcInteger, 0);
    TscVariable* after = Var(L"after", tcInteger, 0);
    // for i := 1 to 5 do try if i = 2 then continue; if i = 4 then break; passes += 1
    //                     finally finals += 1; after += 1 end
    auto* loop = Append<TscForStmt>(Root());
    loop->LoopVar = i;
    loop->StartExpr.reset(Expr({K(1)}));
    loop->LimitExpr.reset(Expr({K(5)}));
    // With ExceptForm left alone, the handler part acts as the finally part.
    auto* guarded = Append<TscTryStmt>(loop);
    auto* skip = Append<TscIfStmt>(guarded);
    skip->Test.reset(Expr({D(Node(L"i")), Op(L"="), K(2)}));
    Append<TscContinueStmt>(skip);
    auto* stop = Append<TscIfStmt>(guarded);
    stop->Test.reset(Expr({D(Node(L"i")), Op(L"="), K(4)}));
    Append<TscBreakStmt>(stop);
    Assign(guarded, L"passes", {D(Node(L"passes")), Op(L"+"), K(1)});
    Assign(guarded->HandlerPart.get(), L"finals", {D(Node(L"finals")), Op(L"+"), K(1)});
    // A second statement in the finally part shows that a pending break or continue does not cut
    // that part short: if it did, after would fall behind finals.
    Assign(guarded->HandlerPart.get(), L"after", {D(Node(L"after")), Op(L"+"), K(1)});
    script->Execute();
    EXPECT_EQ(passes->Value.AsInteger(), 2);  // 1 and 3
    EXPECT_EQ(finals->Value.AsInteger(), 4);  // 1 to 4, the whole part each time
    EXPECT_EQ(after->Value.AsInteger(), 4);
    // The break leaves i on the value of the pass it ended.
    EXPECT_EQ(i->Value.AsInteger(), 4);
}

TEST_F(ScriptStatements, BreakOutsideALoopDoesNotCutLaterCallsShort) {
    TscVariable* count = Var(L"count", tcInteger, 0);
    TscProcVariable* proc = Proc(L"P");
    TscStatement* body = proc->LocalScript()->RootStatement();
    Assign(body, L"count", {D(Node(L"count")), Op(L"+"), K(1)});
    // With no loop around it, the break ends the procedure's body, so the 100 below is not added.
    Append<TscBreakStmt>(body);
    Assign(body, L"count", {D(Node(L"count")), Op(L"+"), K(100)});
    Call(Root(), Node(L"P"));
    Call(Root(), Node(L"P"));
    script->Execute();
    EXPECT_EQ(count->Value.AsInteger(), 2);  // each call stops at its break, neither stays stopped
    EXPECT_FALSE(proc->LocalScript()->BreakFlag);
    // A call from the host starts as clean as one from the program: it adds 1 and stops at the
    // break again.
    script->CallFunction(L"P", Null);
    EXPECT_EQ(count->Value.AsInteger(), 3);

    // A continue at the top level stops the program, and the next run is whole.
    Root()->Clear();
    Assign(Root(), L"count", {K(0)});
    // The count stays at the 0 assigned before this statement, as the assignment of 5 is not
    // reached.
    Append<TscContinueStmt>(Root());
    Assign(Root(), L"count", {K(5)});
    script->Execute();
    EXPECT_EQ(count->Value.AsInteger(), 0);
    EXPECT_FALSE(script->ContinueFlag);
}

TEST_F(ScriptStatements, ExitInsideTryFinallyRunsTheFinallyPartThenLeavesTheProcedure) {
    TscVariable* trace = Var(L"trace", tcString, L"");
    TscProcVariable* proc = Proc(L"P");
    TscStatement* body = proc->LocalScript()->RootStatement();
    auto* guarded = Append<TscTryStmt>(body);
    Assign(guarded, L"trace", {D(Node(L"trace")), Op(L"+"), K(L"a")});
    // The exit skips the rest of the guarded part and of the procedure but not the finally part,
    // and the caller goes on: a, then f, then c.
    Append<TscExitStmt>(guarded);
    Assign(guarded, L"trace", {D(Node(L"trace")), Op(L"+"), K(L"never")});
    Assign(guarded->HandlerPart.get(), L"trace", {D(Node(L"trace")), Op(L"+"), K(L"f")});
    Assign(body, L"trace", {D(Node(L"trace")), Op(L"+"), K(L"never")});
    Call(Root(), Node(L"P"));
    Assign(Root(), L"trace", {D(Node(L"trace")), Op(L"+"), K(L"c")});
    script->Execute();
    EXPECT_EQ(VarToStr(trace->Value), L"afc");
}

TEST_F(ScriptStatements, ExceptionsReachTheExceptPartOrTheCaller) {
    Thrower thrower;
    // The callback keeps the address of the local thrower, so Fail can be called only within this
    // test.
    script->AddMethod(L"procedure Fail", String(), String(), TscMethodCallback(&thrower, &Thrower::Call));
    TscVariable* trace = Var(L"trace", tcString, L"");
    auto* guarded = Append<TscTryStmt>(Root());
    // This turns the handler into an except part, which runs only after an exception and ends it
    // there, so the program goes on to add c.
    guarded->ExceptForm = true;
    Call(guarded, Node(L"Fail"));
    Assign(guarded, L"trace", {D(Node(L"trace")), Op(L"+"), K(L"never")});
    Assign(guarded->HandlerPart.get(), L"trace", {D(Node(L"trace")), Op(L"+"), K(L"e")});
    Assign(Root(), L"trace", {D(Node(L"trace")), Op(L"+"), K(L"c")});
    script->Execute();
    EXPECT_EQ(VarToStr(trace->Value), L"ec");

    // Through a finally part, the exception goes on to the caller after it.
    Root()->Clear();
    trace->Value = L"";
    auto* finally = Append<TscTryStmt>(Root());
    Call(finally, Node(L"Fail"));
    Assign(finally->HandlerPart.get(), L"trace", {D(Node(L"trace")), Op(L"+"), K(L"f")});
    // The exception leaves Execute with its own type, not wrapped in a script error.
    EXPECT_THROW(script->Execute(), EConvertError);
    EXPECT_EQ(VarToStr(trace->Value), L"f");
    // The running state is taken back also when Execute is left by an exception.
    EXPECT_FALSE(script->Running);
}

TEST_F(ScriptStatements, LoopsCaseAndRunLineEvents) {
    LineLog log;
    script->SetOnRunLine(TscRunLineEvent(&log, &LineLog::RunLine));
    TscVariable* i = Var(L"i", tcInteger, 0);
    TscVariable* out = Var(L"out", tcString, L"");
    // while i < 5 do begin i += 1; case i of 1, 3..4: out += 'x' else out += 'y' end end
    auto* loop = Append<TscWhileStmt>(Root());
    loop->Test.reset(Expr({D(Node(L"i")), Op(L"<"), K(5)}));
    Assign(loop, L"i", {D(Node(L"i")), Op(L"+"), K(1)});
    auto* choice = Append<TscCaseStmt>(loop);
    choice->Test.reset(Expr({D(Node(L"i"))}));
    auto* selector = Append<TscCaseSelector>(choice);
    // The set holds the single value 1 and, through the range element between two expressions, the
    // span from 3 to 4.
    TscXMLDocument set;
    LoadXMLText(set,
                L"<?xml version=\"1.0\"?><set><expr><number text=\"1\"/></expr><expr><number text=\"3\"/>"
                L"</expr><range/><expr><number text=\"4\"/></expr></set>");
    selector->Choices.reset(builder.BuildSet(set.Root(), script.get()));
    Assign(selector, L"out", {D(Node(L"out")), Op(L"+"), K(L"x")});
    Assign(choice->ElsePart.get(), L"out", {D(Node(L"out")), Op(L"+"), K(L"y")});
    script->Execute();
    // The passes see i as 1, 2, 3, 4 and 5, and 2 and 5 go to the else part.
    EXPECT_EQ(VarToStr(out->Value), L"xyxxy");
    EXPECT_EQ(i->Value.AsInteger(), 5);
    // The while line is reported once, not for each test of its condition, which makes 1 + 5 * 3 =
    // 16 events.
    EXPECT_EQ(log.lines.size(), 1u + 5 * 3);  // while, then per pass assignment, case, branch

    // repeat ... until and the do-while form
    Root()->Clear();
    i->Value = 0;
    auto* repeat = Append<TscRepeatStmt>(Root());
    Assign(repeat, L"i", {D(Node(L"i")), Op(L"+"), K(1)});
    // The test comes after the body and ends the loop when it holds, so the passes give 1, 2 and
    // 3.
    repeat->Test.reset(Expr({D(Node(L"i")), Op(L">="), K(3)}));
    script->Execute();
    EXPECT_EQ(i->Value.AsInteger(), 3);
    // The while form turns the test round: the loop goes on as long as it holds. Since i still has
    // 3 from the run before, the passes give 4, 5 and 6.
    repeat->WhileForm = true;
    repeat->Test.reset(Expr({D(Node(L"i")), Op(L"<"), K(6)}));
    script->Execute();
    EXPECT_EQ(i->Value.AsInteger(), 6);
}

TEST_F(ScriptStatements, TerminateStopsLoopsAndTheNextRunStartsAfresh) {
    LineLog log;
    log.stopAt = L"9:9";
    script->SetOnRunLine(TscRunLineEvent(&log, &LineLog::RunLine));
    TscVariable* i = Var(L"i", tcInteger, 0);
    auto* loop = Append<TscWhileStmt>(Root());
    // The test always holds, so only the termination can end this loop.
    loop->Test.reset(Expr({K(true)}));
    Assign(loop, L"i", {D(Node(L"i")), Op(L"+"), K(1)});
    auto* stop = Append<TscIfStmt>(loop);
    stop->Test.reset(Expr({D(Node(L"i")), Op(L"="), K(3)}));
    // The assignment changes nothing. It is there to give the branch taken at i = 3 a line of its
    // own, on which the log terminates the script.
    Assign(stop, L"i", {D(Node(L"i"))})->SourcePos = L"9:9";
    script->Execute();
    EXPECT_EQ(i->Value.AsInteger(), 3);
    // The flag is already cleared when Execute returns, so the next run is not stopped by it.
    EXPECT_FALSE(script->Terminated);
    log.stopAt.clear();
    // Variables keep their values between runs, so this loop starts from 3 and makes two passes.
    loop->Test.reset(Expr({D(Node(L"i")), Op(L"<"), K(5)}));
    script->Execute();
    EXPECT_EQ(i->Value.AsInteger(), 5);
}

TEST_F(ScriptStatements, RecursiveFunctionsKeepTheirLocalsAndByReferenceResults) {
    // function Fact(n): Integer; var keep; begin keep := n; if n <= 1 then Result := 1
    //   else Result := n * Fact(n - 1); Result := Result + keep - n end
    TscProcVariable* fact = Proc(L"Fact", true);
    Param(fact, L"n");
    TscScript* local = fact->LocalScript();
    // The variable belongs to the function's local script, so each call in progress needs its own
    // value of it.
    Var(L"keep", tcInteger, 0, local);
    TscStatement* body = local->RootStatement();
    Assign(body, L"keep", {D(Node(L"n"))});
    auto* test = Append<TscIfStmt>(body);
    test->Test.reset(Expr({D(Node(L"n")), Op(L"<="), K(1)}, local));
    Assign(test, L"Result", {K(1)});
    Assign(test->ElsePart.get(), L"Result",
           {D(Node(L"n")), Op(L"*"),
            D(Node(L"Fact") + L"<expr pos=\"1:1\"><dsgn pos=\"1:1\">" + Node(L"n") +
              L"</dsgn><op text=\"-\"/><number text=\"1\"/></expr>")});
    // This adds keep - n, which is 0 while both hold the running call's values. Were keep left at
    // the inner call's 1 when n is 2, the result would be 2 + 1 - 2 = 1 instead of 2.
    Assign(body, L"Result", {D(Node(L"Result")), Op(L"+"), D(Node(L"keep")), Op(L"-"), D(Node(L"n"))});
    EXPECT_EQ(script->CallFunction(L"Fact", VarArrayOf({5})).AsInteger(), 120);

    // procedure Twice(var x) calls itself once with its own local by reference.
    TscProcVariable* twice = Proc(L"Twice");
    Param(twice, L"x", true);
    Param(twice, L"depth");
    TscScript* twiceLocal = twice->LocalScript();
    Var(L"mine", tcInteger, 0, twiceLocal);
    TscStatement* twiceBody = twiceLocal->RootStatement();
    Assign(twiceBody, L"x", {D(Node(L"x")), Op(L"*"), K(2)});
    auto* again = Append<TscIfStmt>(twiceBody);
    // The inner call gets depth 1, so the recursion stops after one step.
    again->Test.reset(Expr({D(Node(L"depth")), Op(L"="), K(0)}, twiceLocal));
    Assign(again, L"mine", {K(10)});
    // The argument names a local of the very procedure being called. The inner call has its own
    // mine, yet its result must end up in the outer call's.
    Call(again, Node(L"Twice") + L"<expr pos=\"1:1\"><dsgn pos=\"1:1\">" + Node(L"mine") +
                    L"</dsgn></expr><expr pos=\"1:1\"><number text=\"1\"/></expr>");
    // From 3, x became 6 above. The inner call doubled mine from 10 to 20, and 6 + 20 = 26.
    Assign(again, L"x", {D(Node(L"x")), Op(L"+"), D(Node(L"mine"))});
    Variant args = VarArrayOf({3, 0});
    script->CallFunctionByRef(L"Twice", args);
    EXPECT_EQ(args[0].AsInteger(), 26);  // 3*2 + the inner call's 10*2
}

TEST_F(ScriptStatements, RunawayRecursionRaisesAScriptError) {
    TscProcVariable* loop = Proc(L"Loop");
    // The body does nothing but call itself, so only a limit on the recursion can end it.
    Call(loop->LocalScript()->RootStatement(), Node(L"Loop"));
    Call(Root(), Node(L"Loop"));
    EXPECT_THROW(script->Execute(), EscRuntimeError);
    // The error passes through all the open calls, and each has to undo its own state on the way
    // out for the procedure to be usable again.
    EXPECT_FALSE(loop->Executing);
    EXPECT_EQ(script->RunGuard, nullptr);
    // The script stays usable.
    TscVariable* v = Var(L"v", tcInteger, 0);
    Root()->Clear();
    Assign(Root(), L"v", {K(1)});
    script->Execute();
    EXPECT_EQ(v->Value.AsInteger(), 1);
}

TEST_F(ScriptStatements, CallsWithIncrementAndCompoundAssignments) {
    TscVariable* n = Var(L"n", tcInteger, 5);
    auto* up = Call(Root(), Node(L"n"));
    // A modifier makes a bare designator step its variable by one. From 5, the three calls give 6,
    // 5 and 6, and the multiplication then gives 18.
    up->Modifier = L"+";
    auto* down = Call(Root(), Node(L"n"));
    down->Modifier = L"-";
    Call(Root(), Node(L"n"))->Modifier = L"+";
    auto* times = Append<TscAssignMulStmt>(Root());
    times->Access.reset(Dsgn(Node(L"n")));
    times->ValueExpr.reset(Expr({K(3)}));
    // Prepare comes last, once both the target and the value expression are in place.
    times->Prepare();
    script->Execute();
    EXPECT_EQ(n->Value.AsInteger(), 18);
}

// Compound assignments of whole numbers to a variable, and comparisons of
// them, give what Variant arithmetic gives: 32-bit operands widen to 64 bits
// when the result needs it, a result beyond 64 bits is an overflow, and the
// variable keeps its value then.
TEST_F(ScriptStatements, WholeNumbersCombineAndCompareAsVariantsDo) {
    const Variant kBig = static_cast<long long>(INT64_MAX - 1);
    // The values sit at the edges of both widths: INT32_MAX + 7 no longer fits 32 bits, kBig - 3
    // still fits 64 bits, and kBig + 7 does not.
    const Variant values[] = {Variant(0),
                              Variant(7),
                              Variant(-3),
                              Variant(INT32_MAX),
                              Variant(INT32_MIN),
                              Variant(static_cast<long long>(5)),
                              Variant(static_cast<long long>(1) << 40),
                              kBig};
    struct TOperation {
        const char* name;
        std::function<TscAssignmentStmt*(TscStatement*)> append;
        // The Variant operators serve as the reference, so no table of results is needed.
        std::function<Variant(const Variant&, const Variant&)> expected;
    };
    const TOperation operations[] = {
        {"+", [this](TscStatement* in) { return Append<TscAssignPlusStmt>(in); },
         [](const Variant& a, const Variant& b) { return a + b; }},
        {"-", [this](TscStatement* in) { return Append<TscAssignMinusStmt>(in); },
         [](const Variant& a, const Variant& b) { return a - b; }},
        {"*", [this](TscStatement* in) { return Append<TscAssignMulStmt>(in); },
         [](const Variant& a, const Variant& b) { return a * b; }},
    };
    TscVariable* target = Var(L"target", tcInteger, 0);
    TscVariable* source = Var(L"source", tcInteger, 0);
    TscVariable* less = Var(L"less", tcBoolean, false);
    for (const TOperation& operation : operations) {
        Root()->Clear();
        TscAssignmentStmt* statement = operation.append(Root());
        statement->Access.reset(Dsgn(Node(L"target")));
        statement->ValueExpr.reset(Expr({D(Node(L"source"))}));
        // The statement is prepared once per operation and then run for all 64 pairs, so its
        // operands change between 32 and 64 bits from one run to the next.
        statement->Prepare();
        // The comparison runs after the compound assignment and so reads the new value of target,
        // which is why the check below compares expected with b, not a.
        Assign(Root(), L"less", {D(Node(L"target")), Op(L"<"), D(Node(L"source"))});
        for (const Variant& a : values) {
            for (const Variant& b : values) {
                const std::string name =
                    std::string(operation.name) + " " + ToUtf8(VarToStr(a)) + " " + ToUtf8(VarToStr(b));
                target->Value = a;
                source->Value = b;
                Variant expected;
                bool overflows = false;
                // The reference is worked out first, as it decides whether the run must succeed or
                // throw.
                try {
                    expected = operation.expected(a, b);
                } catch (const EVariantOverflowError&) {
                    overflows = true;
                }
                if (overflows) {
                    EXPECT_THROW(script->Execute(), EVariantOverflowError) << name;
                    // A failed assignment must leave both the type and the number as they were.
                    // The less variable is not checked, as the run ended before its assignment.
                    EXPECT_EQ(target->Value.Type(), a.Type()) << name;
                    EXPECT_EQ(target->Value.AsInt64(), a.AsInt64()) << name;
                    continue;
                }
                script->Execute();
                // The type is checked apart from the number, since AsInt64 alone would not tell a
                // 32-bit result from a 64-bit one of the same value.
                EXPECT_EQ(target->Value.Type(), expected.Type()) << name;
                EXPECT_EQ(target->Value.AsInt64(), expected.AsInt64()) << name;
                EXPECT_EQ(less->Value.AsBoolean(), expected < b) << name;
            }
        }
    }
}

}  // namespace
