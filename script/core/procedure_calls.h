// Calls of script procedures from designators, with every argument computed
// before any parameter is assigned (an argument may read a parameter of the
// procedure it calls). Inline where a call passes one value argument, the
// case of each level of a recursive function.
#pragma once

#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/script.h"

// The value a step passes for one argument: the source text for a macro.
inline Variant ArgumentValue(TscCustomVariable* symbol, TscExpression* arg) {
    if (symbol->IsMacro) return arg->Source;
    TscExpressionNode* root = arg->Root();
    return root ? root->GetValue() : Null;
}

[[gnu::always_inline]] inline Variant TscDesignator::CallOnly() {
    TscDesignatorItem* step = Steps(0);
    auto* proc = static_cast<TscProcVariable*>(step->Symbol);
    if (step->Count() != 1 || proc->Count() < 1 || proc->Params(0)->ByRef) return CallProcedure(step);
    proc->ResultUsed = ResultUsed;
    Variant argument = ArgumentValue(proc, step->Args(0));
    return proc->Call(&argument, 1, nullptr);
}
