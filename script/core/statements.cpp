/*
 * Runs the statement tree of a script. An assignment, call, condition, loop or try reports its
 * line through RunLineTerminated and goes no further once the script is terminated. Break,
 * continue and exit are flags on the shared TscScript: a statement sets one, ExecuteList returns
 * level by level, and the loop reached asks LoopLeaves whether to go on. Assignments are worked
 * out once by Prepare, which picks the shortest way to read and store, and Execute then follows
 * that choice.
 */
#include "script/core/statements.h"

#include <exception>

#include "framework/rtl/class_builder.h"
#include "script/core/procedure_calls.h"
#include "script/core/run_guard.h"

QV_DEFINE_CLASS(TscStatement) {}
QV_DEFINE_CLASS(TscAssignmentStmt) {}
QV_DEFINE_CLASS(TscAssignPlusStmt) {}
QV_DEFINE_CLASS(TscAssignMinusStmt) {}
QV_DEFINE_CLASS(TscAssignMulStmt) {}
QV_DEFINE_CLASS(TscAssignDivStmt) {}
QV_DEFINE_CLASS(TscCallStmt) {}
QV_DEFINE_CLASS(TscIfStmt) {}
QV_DEFINE_CLASS(TscCaseSelector) {}
QV_DEFINE_CLASS(TscCaseStmt) {}
QV_DEFINE_CLASS(TscRepeatStmt) {}
QV_DEFINE_CLASS(TscWhileStmt) {}
QV_DEFINE_CLASS(TscForStmt) {}
QV_DEFINE_CLASS(TscVbForStmt) {}
QV_DEFINE_CLASS(TscCppForStmt) {}
QV_DEFINE_CLASS(TscTryStmt) {}
QV_DEFINE_CLASS(TscBreakStmt) {}
QV_DEFINE_CLASS(TscContinueStmt) {}
QV_DEFINE_CLASS(TscExitStmt) {}
QV_DEFINE_CLASS(TscWithStmt) {}

TscStatement::TscStatement(TscScript* ownerScript, const String& sourcePos, const String& unitName)
    : OwnerScript(ownerScript), SourcePos(sourcePos), UnitName(unitName) {}

void TscStatement::Execute() { ExecuteList(); }

void TscStatement::RunLine() { OwnerScript->RunLine(UnitName, SourcePos); }

bool TscStatement::RunLineTerminated() {
    // Most scripts run without a handler: look for one before building the call.
    if (!TscScript::AnyRunLineHandler()) return OwnerScript->Terminated;
    // A handler on the script or on one of its parents is enough. RunLine is still called on the
    // statement's own script, and only once, however many scripts in the chain have a handler.
    for (const TscScript* script = OwnerScript; script; script = script->Parent) {
        if (script->OnRunLine().Assigned()) {
            RunLine();
            break;
        }
    }
    // Read after the handler has run, so a handler that terminates the script also stops the
    // statement that called it.
    return OwnerScript->Terminated;
}

bool TscStatement::LoopLeaves() {
    // A terminated script leaves its loops too: their lists would run nothing
    // and the loop would spin.
    if (OwnerScript->BreakFlag || OwnerScript->ExitFlag || OwnerScript->Terminated) return true;
    // Reached only when the loop goes on. ExitFlag and BreakFlag are left as they are above: the
    // loop clears BreakFlag itself at its end, while ExitFlag must survive to stop the enclosing
    // lists too.
    OwnerScript->ContinueFlag = false;
    return false;
}

// ---- assignments and calls -----------------------------------------------------

namespace {

// A variable or parameter whose value reading and writing take as it is (a
// string variable converts what is written to it to text).
bool IsPlainVariable(const TscCustomVariable* symbol) {
    // Compares the exact class: a class derived from one of these may read or write its value in
    // its own way and must go through GetValue and SetValue.
    const TClass type = symbol->ClassType();
    return type == TscVariable::StaticClass() || type == TscStringVariable::StaticClass() ||
           type == TscParamItem::StaticClass();
}

bool IsText(const TscCustomVariable* symbol) { return symbol->ClassType() == TscStringVariable::StaticClass(); }

// Stores into a plain variable what its SetValue would store.
void StorePlain(TscCustomVariable* variable, bool text, Variant&& value) {
    // Writing to a read-only variable is silently ignored; no error is raised.
    if (variable->ReadOnly) return;
    if (text && value.Type() != varString) {
        variable->Ref() = VarToStr(value);
    } else {
        variable->Ref() = std::move(value);
    }
}

}  // namespace

// Caches how the value is read and stored. Execute calls this itself when WriteTarget is still
// null. The fields build on each other, so WriteTarget and ReadSource must be settled before the
// flags below them.
void TscAssignmentStmt::Prepare() {
    WriteTarget = Access.get();
    if (TscCustomVariable* plain = Access->PlainVariable()) WriteTarget = plain;
    ReadSource = ValueExpr.get();
    constant_ = nullptr;
    readNode_ = nullptr;
    if (auto* expression = dynamic_cast<TscExpression*>(ValueExpr.get())) {
        if (TscCustomVariable* single = SingleOperand(expression)) ReadSource = single;
        constant_ = SingleConstant(expression);
        // Set only when no single variable has replaced the expression as ReadSource.
        if (ReadSource == expression) readNode_ = expression->Root();
    }
    plainTarget_ = IsPlainVariable(WriteTarget) ? WriteTarget : nullptr;
    targetText_ = IsText(WriteTarget);
    sourceText_ = IsText(ReadSource);
    plainSource_ = IsPlainVariable(ReadSource) && !sourceText_;
    wholeNumbers_ = plainTarget_ && !targetText_ && readNode_ && readNode_->TypeCode == tcInteger;
    combines_ = Combines();
    // Combined in place only where reading the source cannot run anything.
    inPlaceTarget_ = nullptr;
    // The target itself is refused as source: in s += s both operands would be the same Variant,
    // and CombineTaken may move the text out of it while it is still being read. Unlike
    // plainSource_, this accepts string variables.
    const bool plainSource = constant_ || (IsPlainVariable(ReadSource) && ReadSource != WriteTarget);
    if (Combines() && plainTarget_ && !WriteTarget->ReadOnly && plainSource) inPlaceTarget_ = WriteTarget;
    wholeOperator_ = WholeOperator();
}

void TscAssignmentStmt::CombineInPlace() {
    TscCustomVariable* target = inPlaceTarget_;
    // The source is a constant or another variable: read where it is.
    TscHeldValue converted;
    const Variant* value = constant_ ? constant_ : &ReadSource->Ref();
    Variant& current = target->Ref();
    // Whole numbers skip the general path, but only if both values are whole at this moment, since
    // a variable can hold another type on the next run.
    if (wholeOperator_ != opNone && IsWholeNumber(current) && IsWholeNumber(*value)) {
        StoreWholeNumbers(current, wholeOperator_, current, *value);
        return;
    }
    // A string variable can hold a value that is not a string; it is then read through GetValue,
    // and `converted` keeps the result alive while `value` points to it.
    if (sourceText_ && value->Type() != varString) {
        value = &converted.Emplace(ReadSource->GetValue());
    }
    // A text is extended inside the variable; anything else is computed apart,
    // so the variable keeps its value when combining raises.
    Variant result = CombineTaken(current, *value);
    if (targetText_ && result.Type() != varString) {
        result = VarToStr(result);
    }
    current = std::move(result);
}

void TscAssignmentStmt::Execute() {
    if (RunLineTerminated()) return;
    if (!WriteTarget) Prepare();
    if (inPlaceTarget_) {
        CombineInPlace();
        return;
    }
    if (!combines_) {
        if (wholeNumbers_) {
            Integer whole;
            TscHeldValue other;
            // On true the number is in `whole` and no variant is built; otherwise the result is in
            // `other`. The expression is evaluated even for a read-only target, so its calls still
            // take place.
            if (!readNode_->IntegerValue(whole, other)) {
                StorePlain(plainTarget_, false, std::move(*other));
            } else if (!plainTarget_->ReadOnly) {
                // StoreScalar does not pass through StorePlain, hence the ReadOnly test just
                // before it.
                StoreScalar(plainTarget_->Ref(), whole);
            }
        } else if (plainTarget_) {
            StorePlain(plainTarget_, targetText_,
                       plainSource_ ? CopyOf(ReadSource->Ref())
                       : readNode_  ? readNode_->GetValue()
                                    : ReadSource->GetValue());
        } else {
            WriteTarget->SetValue(ReadSource->GetValue());
        }
        return;
    }
    // The target is read before the source, and the order shows when the source changes the
    // target: with x = 1 and a function that sets x to 10 and returns 2, x += f stores 3.
    const Variant current = WriteTarget->GetValue();
    const Variant value = ReadSource->GetValue();
    WriteTarget->SetValue(Combine(current, value));
}

void TscCallStmt::Execute() {
    if (RunLineTerminated()) return;
    if (Modifier.empty()) {
        Access->ResultUsed = false;
        if (Access->OnlyCall()) {
            Access->CallOnly();
        } else {
            Access->GetValue();
        }
        return;
    }
    const Variant current = Access->GetValue();
    // Any Modifier other than "-" adds one: 7 becomes 6 with "-" and 8 with "+".
    Access->SetValue(Modifier == L"-" ? current - Variant(1) : current + Variant(1));
}

// ---- conditions --------------------------------------------------------------

TscIfStmt::TscIfStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName)
    : TscStatement(ownerScript, sourcePos, unitName),
      ElsePart(std::make_unique<TscStatement>(ownerScript, sourcePos, unitName)) {}

void TscIfStmt::Execute() {
    if (RunLineTerminated()) return;
    if (Test->IsTrue()) {
        ExecuteList();
    } else {
        // The constructor creates ElsePart as an empty list, so an if without else needs no null
        // check and runs nothing.
        ElsePart->ExecuteList();
    }
}

TscCaseStmt::TscCaseStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName)
    : TscStatement(ownerScript, sourcePos, unitName),
      ElsePart(std::make_unique<TscStatement>(ownerScript, sourcePos, unitName)) {}

void TscCaseStmt::Execute() {
    // Read before the line is reported, unlike the test of an if, and just once for all selectors.
    const Variant value = Test->GetValue();
    if (RunLineTerminated()) return;
    for (Integer i = 0; i < Count(); ++i) {
        auto* selector = static_cast<TscCaseSelector*>(Statements(i));
        if (selector->Choices->Contains(value)) {
            // The first selector that contains the value wins and later ones are not tried.
            // BreakFlag is not cleared here, so a break inside a case leaves the enclosing loop.
            selector->Execute();
            return;
        }
    }
    ElsePart->Execute();
}

// ---- loops -------------------------------------------------------------------

void TscRepeatStmt::Execute() {
    if (RunLineTerminated()) return;
    for (;;) {
        ExecuteList();
        if (LoopLeaves()) break;
        // Also evaluated after a continue, since LoopLeaves has cleared that flag; a break or exit
        // skips the test.
        const bool test = Test->IsTrue();
        if (WhileForm ? !test : test) break;
    }
    OwnerScript->BreakFlag = false;
}

void TscWhileStmt::Execute() {
    if (RunLineTerminated()) return;
    while (Test->IsTrue()) {
        ExecuteList();
        if (LoopLeaves()) break;
    }
    // The break has been used up by this loop. Left set, it would also stop the list that contains
    // the loop.
    OwnerScript->BreakFlag = false;
}

void TscForStmt::Execute() {
    const Int64 start = StartExpr->GetValue().AsInteger();
    const Int64 limit = LimitExpr->GetValue().AsInteger();
    if (RunLineTerminated()) return;
    // Counted in Int64 so that extreme bounds do not overflow. From 3 to 5 gives 3 passes, from 5
    // to 3 upward gives -1 and so none.
    const Int64 passes = Downward ? start - limit + 1 : limit - start + 1;
    for (Int64 pass = 0; pass < passes; ++pass) {
        // Derived from the pass number, so a body that changes the variable affects neither the
        // count nor the next value. After 3 to 5 the variable stays at 5; without a pass it is not
        // touched.
        StoreScalar(LoopVar->Ref(), static_cast<Integer>(Downward ? start - pass : start + pass));
        ExecuteList();
        if (LoopLeaves()) break;
    }
    OwnerScript->BreakFlag = false;
}

void TscVbForStmt::Execute() {
    Variant counter = StartExpr->GetValue();
    const Variant limit = LimitExpr->GetValue();
    const Variant step = StepExpr ? StepExpr->GetValue() : Variant(1);
    if (RunLineTerminated()) return;
    const bool downward = step < Variant(0);
    // The sign of the step picks the comparison. From 1 to 2 by 0.5 runs for 1, 1.5 and 2; the 2.5
    // that ends the loop stays in `counter` and never reaches LoopVar.
    while (downward ? counter >= limit : counter <= limit) {
        LoopVar->Ref() = counter;
        ExecuteList();
        if (LoopLeaves()) break;
        counter = counter + step;
    }
    OwnerScript->BreakFlag = false;
}

TscCppForStmt::TscCppForStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName)
    : TscStatement(ownerScript, sourcePos, unitName),
      InitPart(std::make_unique<TscStatement>(ownerScript, sourcePos, unitName)),
      NextPart(std::make_unique<TscStatement>(ownerScript, sourcePos, unitName)) {}

void TscCppForStmt::Execute() {
    if (RunLineTerminated()) return;
    InitPart->Execute();
    // The init part may have terminated the script, and the test must then not be evaluated.
    if (OwnerScript->Terminated) return;
    while (Test->IsTrue()) {
        ExecuteList();
        if (LoopLeaves()) break;
        // Runs after a continue as well. LoopLeaves has to clear ContinueFlag first, or the list
        // in NextPart would stop after its first statement.
        NextPart->Execute();
    }
    OwnerScript->BreakFlag = false;
}

// ---- try ---------------------------------------------------------------------

TscTryStmt::TscTryStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName)
    : TscStatement(ownerScript, sourcePos, unitName),
      HandlerPart(std::make_unique<TscStatement>(ownerScript, sourcePos, unitName)) {}

void TscTryStmt::Execute() {
    if (RunLineTerminated()) return;
    if (ExceptForm) {
        bool failed = false;
        try {
            ExecuteList();
        } catch (const std::exception&) {
            failed = true;
        }
        // Run outside the catch block, when the caught exception is already released; an exception
        // raised by the handler leaves this statement as a new one. Exceptions not derived from
        // std::exception are not caught in this form.
        if (failed) HandlerPart->Execute();
        return;
    }
    std::exception_ptr error;
    try {
        ExecuteList();
    } catch (...) {
        error = std::current_exception();
    }
    // If the finally part raises, its exception goes out instead of the saved one.
    RunFinally();
    if (error) std::rethrow_exception(error);
}

void TscTryStmt::RunFinally() {
    // The whole finally part runs whatever left the protected part (exit, break
    // or continue); then that transfer goes on, joined by any the part made.
    TscScript* script = OwnerScript;
    const bool exitFlag = script->ExitFlag;
    const bool breakFlag = script->BreakFlag;
    const bool continueFlag = script->ContinueFlag;
    // ExecuteList returns after the first child that finds a flag set, so with ExitFlag still on,
    // only the first of two finally statements would run. Terminated is not touched: a terminated
    // script runs none of them.
    script->ExitFlag = script->BreakFlag = script->ContinueFlag = false;
    HandlerPart->Execute();
    script->ExitFlag = script->ExitFlag || exitFlag;
    script->BreakFlag = script->BreakFlag || breakFlag;
    script->ContinueFlag = script->ContinueFlag || continueFlag;
}

// ---- transfers and with ------------------------------------------------------

void TscBreakStmt::Execute() { OwnerScript->BreakFlag = true; }

// Ends the lists up to the nearest loop, whose LoopLeaves clears the flag and lets the next pass
// begin.
void TscContinueStmt::Execute() { OwnerScript->ContinueFlag = true; }

// The loops here do not clear this flag, so it ends them and the lists around them as well.
void TscExitStmt::Execute() { OwnerScript->ExitFlag = true; }

void TscWithStmt::Execute() {
    ExecuteList();
    // Evaluated after the children have run, so Access sees their effects; the block then works
    // with the stored value.
    HiddenVar->SetValue(Access->GetValue());
}
