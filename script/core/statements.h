// Statements of a compiled program. Each list runs its children in order and
// stops at the run flags of its script (break, continue, exit, terminate);
// script exceptions are the host's exceptions.
#pragma once

#include <memory>

#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/run_guard.h"
#include "script/core/script.h"

// A statement list; the base of every statement. The list holds child
// statements (owned).
class TscStatement : public TscItemList {
    QV_CLASS(TscStatement, TscItemList)
public:
    TscStatement(TscScript* ownerScript, const String& sourcePos, const String& unitName);
    virtual void Execute();
    void RunLine();
    // The children as a list (what Execute does for a plain list). Inline: a
    // script procedure's call passes it twice.
    void ExecuteList() {
        TscScript* const script = OwnerScript;
        if (const TscRunGuard* run = script->RunGuard) run->CheckStack();
        for (Integer i = 0; i < Count(); ++i) {
            if (script->Terminated) return;
            static_cast<TscStatement*>(ItemAt(i))->Execute();
            if (script->BreakFlag || script->ContinueFlag || script->ExitFlag) return;
        }
    }
    TscStatement* Statements(Integer index) const { return static_cast<TscStatement*>(Items(index)); }

    TscScript* OwnerScript;
    String SourcePos;
    String UnitName;

protected:
    // RunLine; true when the script is then terminated.
    bool RunLineTerminated();
    // Whether a loop leaves after a pass (break or exit); clears continue.
    bool LoopLeaves();
};

class TscAssignmentStmt : public TscStatement {
    QV_CLASS(TscAssignmentStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    // Picks the direct read source and write target; called once after building.
    void Prepare();
    void Execute() override;

    std::unique_ptr<TscDesignator> Access;
    std::unique_ptr<TscCustomExpression> ValueExpr;
    TscCustomVariable* WriteTarget = nullptr;  // not owned
    TscCustomVariable* ReadSource = nullptr;   // not owned

protected:
    // Compound assignments combine the target's value with the new one.
    virtual bool Combines() const { return false; }
    virtual Variant Combine(const Variant&, const Variant& value) { return value; }
    // The same, free to take the target's value out of `current` (a text is
    // extended in place); `current` is left as it was when this raises.
    virtual Variant CombineTaken(Variant& current, const Variant& value) { return Combine(current, value); }
    // The operator (opPlus, opMinus, opMul) that combines two whole numbers as
    // Combine does; opNone where there is none.
    virtual Byte WholeOperator() const { return opNone; }

private:
    // A compound assignment to a plain variable from a constant or another
    // variable combines the value inside the variable (a long text is then
    // extended, not copied).
    void CombineInPlace();
    TscCustomVariable* plainTarget_ = nullptr;    // a WriteTarget written directly; not owned
    TscCustomVariable* inPlaceTarget_ = nullptr;  // not owned
    const Variant* constant_ = nullptr;           // the value when ValueExpr is one constant
    // The root of ValueExpr when it is computed (not one variable): read
    // without the expression around it, and without a variant where it gives
    // a whole number to a plain variable.
    TscExpressionNode* readNode_ = nullptr;
    bool targetText_ = false;  // WriteTarget and ReadSource are string variables
    bool sourceText_ = false;
    bool plainSource_ = false;   // ReadSource is a plain variable that is no string variable
    bool wholeNumbers_ = false;  // readNode_ gives Integer to plainTarget_, which is no string variable
    bool combines_ = false;
    Byte wholeOperator_ = opNone;
};

class TscAssignPlusStmt : public TscAssignmentStmt {
    QV_CLASS(TscAssignPlusStmt, TscAssignmentStmt)
public:
    using TscAssignmentStmt::TscAssignmentStmt;

protected:
    bool Combines() const override { return true; }
    Variant Combine(const Variant& current, const Variant& value) override { return current + value; }
    Variant CombineTaken(Variant& current, const Variant& value) override { return std::move(current) + value; }
    Byte WholeOperator() const override { return opPlus; }
};

class TscAssignMinusStmt : public TscAssignmentStmt {
    QV_CLASS(TscAssignMinusStmt, TscAssignmentStmt)
public:
    using TscAssignmentStmt::TscAssignmentStmt;

protected:
    bool Combines() const override { return true; }
    Variant Combine(const Variant& current, const Variant& value) override { return current - value; }
    Byte WholeOperator() const override { return opMinus; }
};

class TscAssignMulStmt : public TscAssignmentStmt {
    QV_CLASS(TscAssignMulStmt, TscAssignmentStmt)
public:
    using TscAssignmentStmt::TscAssignmentStmt;

protected:
    bool Combines() const override { return true; }
    Variant Combine(const Variant& current, const Variant& value) override { return current * value; }
    Byte WholeOperator() const override { return opMul; }
};

class TscAssignDivStmt : public TscAssignmentStmt {
    QV_CLASS(TscAssignDivStmt, TscAssignmentStmt)
public:
    using TscAssignmentStmt::TscAssignmentStmt;

protected:
    bool Combines() const override { return true; }
    Variant Combine(const Variant& current, const Variant& value) override { return current / value; }
};

// A call; Modifier "+" or "-" makes it an increment or decrement.
class TscCallStmt : public TscStatement {
    QV_CLASS(TscCallStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;

    std::unique_ptr<TscDesignator> Access;
    String Modifier;
};

// The children are the then-part.
class TscIfStmt : public TscStatement {
    QV_CLASS(TscIfStmt, TscStatement)
public:
    TscIfStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName);
    void Execute() override;

    std::unique_ptr<TscCustomExpression> Test;
    std::unique_ptr<TscStatement> ElsePart;
};

// The children are the selector's statements.
class TscCaseSelector : public TscStatement {
    QV_CLASS(TscCaseSelector, TscStatement)
public:
    using TscStatement::TscStatement;
    std::unique_ptr<TscSetExpression> Choices;
};

// The children are TscCaseSelector objects.
class TscCaseStmt : public TscStatement {
    QV_CLASS(TscCaseStmt, TscStatement)
public:
    TscCaseStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName);
    void Execute() override;

    std::unique_ptr<TscCustomExpression> Test;
    std::unique_ptr<TscStatement> ElsePart;
};

// The children are the body. WhileForm: loop while the test holds (do-while),
// else until it holds.
class TscRepeatStmt : public TscStatement {
    QV_CLASS(TscRepeatStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;

    std::unique_ptr<TscCustomExpression> Test;
    bool WhileForm = false;
};

class TscWhileStmt : public TscStatement {
    QV_CLASS(TscWhileStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;

    std::unique_ptr<TscCustomExpression> Test;
};

// Integer for loop; the pass count is fixed at the start.
class TscForStmt : public TscStatement {
    QV_CLASS(TscForStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;

    TscCustomVariable* LoopVar = nullptr;  // not owned
    std::unique_ptr<TscCustomExpression> StartExpr;
    std::unique_ptr<TscCustomExpression> LimitExpr;
    bool Downward = false;
};

// For loop with a step (1 when StepExpr is absent), over variants.
class TscVbForStmt : public TscStatement {
    QV_CLASS(TscVbForStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;

    TscCustomVariable* LoopVar = nullptr;  // not owned
    std::unique_ptr<TscCustomExpression> StartExpr;
    std::unique_ptr<TscCustomExpression> LimitExpr;
    std::unique_ptr<TscCustomExpression> StepExpr;
};

// for (init; test; next) body.
class TscCppForStmt : public TscStatement {
    QV_CLASS(TscCppForStmt, TscStatement)
public:
    TscCppForStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName);
    void Execute() override;

    std::unique_ptr<TscStatement> InitPart;
    std::unique_ptr<TscStatement> NextPart;
    std::unique_ptr<TscCustomExpression> Test;
};

// The children are the protected part; HandlerPart the except or finally part.
class TscTryStmt : public TscStatement {
    QV_CLASS(TscTryStmt, TscStatement)
public:
    TscTryStmt(TscScript* ownerScript, const String& sourcePos, const String& unitName);
    void Execute() override;

    bool ExceptForm = false;
    std::unique_ptr<TscStatement> HandlerPart;

private:
    void RunFinally();
};

class TscBreakStmt : public TscStatement {
    QV_CLASS(TscBreakStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;
};

class TscContinueStmt : public TscStatement {
    QV_CLASS(TscContinueStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;
};

class TscExitStmt : public TscStatement {
    QV_CLASS(TscExitStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;
};

// Enters a with-block: sets the block's hidden variable once.
class TscWithStmt : public TscStatement {
    QV_CLASS(TscWithStmt, TscStatement)
public:
    using TscStatement::TscStatement;
    void Execute() override;

    std::unique_ptr<TscDesignator> Access;
    TscCustomVariable* HiddenVar = nullptr;  // not owned
};
