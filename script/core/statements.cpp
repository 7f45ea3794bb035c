#include "script/core/statements.h"

#include <exception>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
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

void TscStatement::ExecuteList() {
    TscNestingGuard guard;
    for (Integer i = 0; i < Count(); ++i) {
        if (OwnerScript->Terminated) return;
        Statements(i)->Execute();
        if (OwnerScript->BreakFlag || OwnerScript->ContinueFlag || OwnerScript->ExitFlag) return;
    }
}

void TscStatement::RunLine() { OwnerScript->RunLine(UnitName, SourcePos); }

bool TscStatement::RunLineTerminated() {
    RunLine();
    return OwnerScript->Terminated;
}

bool TscStatement::LoopLeaves() {
    // A terminated script leaves its loops too: their lists would run nothing
    // and the loop would spin.
    if (OwnerScript->BreakFlag || OwnerScript->ExitFlag || OwnerScript->Terminated) return true;
    OwnerScript->ContinueFlag = false;
    return false;
}

// ---- assignments and calls -----------------------------------------------------

void TscAssignmentStmt::Prepare() {
    WriteTarget = Access.get();
    if (dynamic_cast<TscVariableDesignator*>(Access.get()) && Access->Target) {
        WriteTarget = static_cast<TscCustomVariable*>(Access->Target);
    }
    ReadSource = ValueExpr.get();
    if (auto* expression = dynamic_cast<TscExpression*>(ValueExpr.get())) {
        if (TscCustomVariable* single = SingleOperand(expression)) ReadSource = single;
    }
    // Combined in place only where reading the source cannot run anything.
    inPlaceTarget_ = nullptr;
    const TClass targetClass = WriteTarget->ClassType();
    const TClass sourceClass = ReadSource->ClassType();
    const bool plainTarget =
        (targetClass == TscVariable::StaticClass() || targetClass == TscStringVariable::StaticClass()) &&
        !WriteTarget->ReadOnly;
    const bool plainSource =
        sourceClass == TscOperandNode::StaticClass() ||
        ((sourceClass == TscVariable::StaticClass() || sourceClass == TscStringVariable::StaticClass()) &&
         ReadSource != WriteTarget);
    if (Combines() && plainTarget && plainSource) inPlaceTarget_ = WriteTarget;
}

void TscAssignmentStmt::CombineInPlace() {
    TscCustomVariable* target = inPlaceTarget_;
    const Variant value = ReadSource->GetValue();
    Variant current = std::move(target->Value);
    // The variable keeps its value when combining raises.
    TScopeExit restore([&] { target->Value = std::move(current); });
    Variant result = CombineTaken(current, value);
    if (target->ClassType() == TscStringVariable::StaticClass() && result.Type() != varString) {
        result = VarToStr(result);
    }
    target->Value = std::move(result);
    restore.Dismiss();
}

void TscAssignmentStmt::Execute() {
    TscNestingGuard guard;
    if (RunLineTerminated()) return;
    if (!WriteTarget) Prepare();
    if (inPlaceTarget_) {
        CombineInPlace();
        return;
    }
    if (!Combines()) {
        WriteTarget->SetValue(ReadSource->GetValue());
        return;
    }
    const Variant current = WriteTarget->GetValue();
    const Variant value = ReadSource->GetValue();
    WriteTarget->SetValue(Combine(current, value));
}

void TscCallStmt::Execute() {
    TscNestingGuard guard;
    if (RunLineTerminated()) return;
    if (Modifier.empty()) {
        Access->ResultUsed = false;
        Access->GetValue();
        return;
    }
    const Variant current = Access->GetValue();
    Access->SetValue(Modifier == L"-" ? current - Variant(1) : current + Variant(1));
}

// ---- conditions --------------------------------------------------------------

TscIfStmt::TscIfStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName)
    : TscStatement(ownerScript, sourcePos, unitName),
      ElsePart(std::make_unique<TscStatement>(ownerScript, sourcePos, unitName)) {}

void TscIfStmt::Execute() {
    TscNestingGuard guard;
    if (RunLineTerminated()) return;
    if (Test->GetValue().AsBoolean()) {
        ExecuteList();
    } else {
        ElsePart->Execute();
    }
}

TscCaseStmt::TscCaseStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName)
    : TscStatement(ownerScript, sourcePos, unitName),
      ElsePart(std::make_unique<TscStatement>(ownerScript, sourcePos, unitName)) {}

void TscCaseStmt::Execute() {
    TscNestingGuard guard;
    const Variant value = Test->GetValue();
    if (RunLineTerminated()) return;
    for (Integer i = 0; i < Count(); ++i) {
        auto* selector = static_cast<TscCaseSelector*>(Statements(i));
        if (selector->Choices->Contains(value)) {
            selector->Execute();
            return;
        }
    }
    ElsePart->Execute();
}

// ---- loops -------------------------------------------------------------------

void TscRepeatStmt::Execute() {
    TscNestingGuard guard;
    if (RunLineTerminated()) return;
    for (;;) {
        ExecuteList();
        if (LoopLeaves()) break;
        const bool test = Test->GetValue().AsBoolean();
        if (WhileForm ? !test : test) break;
    }
    OwnerScript->BreakFlag = false;
}

void TscWhileStmt::Execute() {
    TscNestingGuard guard;
    if (RunLineTerminated()) return;
    while (Test->GetValue().AsBoolean()) {
        ExecuteList();
        if (LoopLeaves()) break;
    }
    OwnerScript->BreakFlag = false;
}

void TscForStmt::Execute() {
    TscNestingGuard guard;
    const Int64 start = StartExpr->GetValue().AsInteger();
    const Int64 limit = LimitExpr->GetValue().AsInteger();
    if (RunLineTerminated()) return;
    const Int64 passes = Downward ? start - limit + 1 : limit - start + 1;
    for (Int64 pass = 0; pass < passes; ++pass) {
        LoopVar->Value = static_cast<Integer>(Downward ? start - pass : start + pass);
        ExecuteList();
        if (LoopLeaves()) break;
    }
    OwnerScript->BreakFlag = false;
}

void TscVbForStmt::Execute() {
    TscNestingGuard guard;
    Variant counter = StartExpr->GetValue();
    const Variant limit = LimitExpr->GetValue();
    const Variant step = StepExpr ? StepExpr->GetValue() : Variant(1);
    if (RunLineTerminated()) return;
    const bool downward = step < Variant(0);
    while (downward ? counter >= limit : counter <= limit) {
        LoopVar->Value = counter;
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
    TscNestingGuard guard;
    if (RunLineTerminated()) return;
    InitPart->Execute();
    if (OwnerScript->Terminated) return;
    while (Test->GetValue().AsBoolean()) {
        ExecuteList();
        if (LoopLeaves()) break;
        NextPart->Execute();
    }
    OwnerScript->BreakFlag = false;
}

// ---- try ---------------------------------------------------------------------

TscTryStmt::TscTryStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName)
    : TscStatement(ownerScript, sourcePos, unitName),
      HandlerPart(std::make_unique<TscStatement>(ownerScript, sourcePos, unitName)) {}

void TscTryStmt::Execute() {
    TscNestingGuard guard;
    if (RunLineTerminated()) return;
    if (ExceptForm) {
        bool failed = false;
        try {
            ExecuteList();
        } catch (const std::exception&) {
            failed = true;
        }
        if (failed) HandlerPart->Execute();
        return;
    }
    std::exception_ptr error;
    try {
        ExecuteList();
    } catch (...) {
        error = std::current_exception();
    }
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
    script->ExitFlag = script->BreakFlag = script->ContinueFlag = false;
    HandlerPart->Execute();
    script->ExitFlag = script->ExitFlag || exitFlag;
    script->BreakFlag = script->BreakFlag || breakFlag;
    script->ContinueFlag = script->ContinueFlag || continueFlag;
}

// ---- transfers and with ------------------------------------------------------

void TscBreakStmt::Execute() { OwnerScript->BreakFlag = true; }

void TscContinueStmt::Execute() { OwnerScript->ContinueFlag = true; }

void TscExitStmt::Execute() { OwnerScript->ExitFlag = true; }

void TscWithStmt::Execute() {
    ExecuteList();
    HiddenVar->SetValue(Access->GetValue());
}
