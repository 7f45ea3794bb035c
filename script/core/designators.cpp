#include "script/core/designators.h"

#include <array>
#include <utility>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "script/core/expression_builder.h"
#include "script/core/expressions.h"
#include "script/core/run_guard.h"
#include "script/core/script.h"

QV_DEFINE_CLASS(TscDesignatorItem) {}
QV_DEFINE_CLASS(TscDesignator) {}
QV_DEFINE_CLASS(TscVariableDesignator) {}
QV_DEFINE_CLASS(TscStringDesignator) {}
QV_DEFINE_CLASS(TscArrayDesignator) {}
QV_DEFINE_CLASS(TscSetExpression) {}

namespace {

TscDesignatorItem::TSymbolKind SymbolKindOf(TscCustomVariable* symbol) {
    if (dynamic_cast<TscDesignator*>(symbol)) return TscDesignatorItem::skDesignator;
    if (dynamic_cast<TscProcVariable*>(symbol)) return TscDesignatorItem::skProcedure;
    if (dynamic_cast<TscCustomHelper*>(symbol)) return TscDesignatorItem::skHelper;
    return TscDesignatorItem::skOther;
}

}  // namespace

TscDesignatorItem::TscDesignatorItem(TscCustomVariable* symbol, const String& sourcePos)
    : Symbol(symbol), SymbolKind(SymbolKindOf(symbol)), SourcePos(sourcePos) {}

TscExpression* TscDesignatorItem::Args(Integer index) const { return static_cast<TscExpression*>(Items(index)); }

TscDesignator::TscDesignator(TscScript* script) : TscCustomVariable(String(), String(), tcVariant), Script(script) {}

TscDesignator::~TscDesignator() = default;

TscDesignatorItem* TscDesignator::AddStep(TscCustomVariable* symbol, const String& sourcePos) {
    auto* step = new TscDesignatorItem(symbol, sourcePos);
    Add(step);
    return step;
}

void TscDesignator::TakeOver(TscDesignator& source) {
    for (Integer i = 0; i < source.Count(); ++i) Add(source.Items(i));
    source.Extract();
    Kind = source.Kind;
    IndexSource = source.IndexSource;
    Indices = source.Indices;
    LateSource = std::move(source.LateSource);
    TypeCode = source.TypeCode;
    TypeName = source.TypeName;
    ReadOnly = source.ReadOnly;
    Target = source.Target;
}

TscCustomVariable* TscDesignator::PlainVariable() const {
    if (Kind == dkVariable) return static_cast<TscCustomVariable*>(Target);
    if (Kind != dkGeneral || LateSource || Count() != 1) return nullptr;
    // A parameter is read and written as a variable is.
    TscDesignatorItem* step = Steps(0);
    TscCustomVariable* symbol = step->Symbol;
    if (step->Count() > 0 || symbol->Count() > 0) return nullptr;
    return symbol->ClassType() == TscParamItem::StaticClass() ? symbol : nullptr;
}

Variant TscDesignator::GetValue() { return Evaluate(nullptr); }

void TscDesignator::SetValue(const Variant& value) { Evaluate(&value); }

void TscDesignator::ResolveLate() {
    const std::unique_ptr<TscXMLItem> source = std::move(LateSource);
    TscExpressionBuilder builder(Script);
    const std::unique_ptr<TscDesignator> resolved(builder.BuildDesignator(source.get(), Script, dmPlain));
    if (resolved->LateSource) throw EscRuntimeError(L"Invalid use of Null: its members cannot be resolved");
    Clear();
    TakeOver(*resolved);
}

namespace {

// The values of a procedure's locals, kept around a recursive call.
class TSavedLocals {
public:
    explicit TSavedLocals(TscProcVariable* proc) {
        if (!proc || !proc->Executing) return;
        proc_ = proc;
        count_ = proc->SaveLocals();
    }
    ~TSavedLocals() { Restore(); }
    TSavedLocals(const TSavedLocals&) = delete;
    TSavedLocals& operator=(const TSavedLocals&) = delete;
    void Restore() {
        if (!proc_) return;
        proc_->RestoreLocals(count_);
        proc_ = nullptr;
    }

private:
    TscProcVariable* proc_ = nullptr;
    Integer count_ = 0;
};

}  // namespace

namespace {

// Assigns an argument's value to a parameter as SetValue does.
void AssignParameter(TscParamItem* param, Variant&& value) {
    if (!param->ReadOnly) param->Value = std::move(value);
}

Variant ArgumentValue(TscCustomVariable* symbol, TscExpression* arg) {
    return symbol->IsMacro ? Variant(arg->Source) : arg->GetValue();
}

// Computes every argument of a step before assigning any: an argument may read
// a parameter of the procedure it calls (a recursive call).
void PassArguments(TscDesignatorItem* step, TscCustomVariable* symbol, Integer count) {
    if (count == 1) {
        AssignParameter(symbol->Params(0), ArgumentValue(symbol, step->Args(0)));
        return;
    }
    constexpr Integer kInline = 4;
    std::array<TscHeldValue, kInline> inlineValues;
    std::vector<Variant> moreValues;
    if (count > kInline) moreValues.reserve(static_cast<size_t>(count));
    for (Integer a = 0; a < count; ++a) {
        Variant value = ArgumentValue(symbol, step->Args(a));
        if (count > kInline) {
            moreValues.push_back(std::move(value));
        } else {
            inlineValues[static_cast<size_t>(a)].Emplace(std::move(value));
        }
    }
    for (Integer a = 0; a < count; ++a) {
        Variant& value = count > kInline ? moreValues[static_cast<size_t>(a)] : *inlineValues[static_cast<size_t>(a)];
        AssignParameter(symbol->Params(a), std::move(value));
    }
}

bool HasByRefParameter(TscCustomVariable* symbol, Integer count) {
    for (Integer a = 0; a < count; ++a) {
        if (symbol->Params(a)->ByRef) return true;
    }
    return false;
}

// By-reference results are taken before a recursive call's locals are restored
// and written after, so the caller's variables receive them.
void WriteBack(TscDesignatorItem* step, TscCustomVariable* symbol, Integer count, TSavedLocals& saved) {
    std::vector<std::pair<Integer, Variant>> byRef;
    for (Integer a = 0; a < count; ++a) {
        if (symbol->Params(a)->ByRef) byRef.emplace_back(a, symbol->Params(a)->GetValue());
    }
    saved.Restore();
    for (auto& [a, result] : byRef) step->Args(a)->SetValue(result);
}

}  // namespace

Variant TscDesignator::Evaluate(const Variant* written) {
    if (!written && !LateSource && Count() == 1 && Steps(0)->SymbolKind == TscDesignatorItem::skProcedure) {
        return CallProcedure(Steps(0));
    }
    if (LateSource) ResolveLate();
    Variant value = Null;
    TscCustomVariable* previous = nullptr;
    const Integer count = Count();
    for (Integer i = 0; i < count; ++i) {
        TscDesignatorItem* step = Steps(i);
        TscCustomVariable* symbol = step->Symbol;
        const bool last = i == count - 1;
        if (step->SymbolKind == TscDesignatorItem::skDesignator) {
            if (written && last) {
                symbol->SetValue(*written);
            } else {
                value = symbol->GetValue();
            }
            previous = symbol;
            continue;
        }
        TSavedLocals saved(step->SymbolKind == TscDesignatorItem::skProcedure ? static_cast<TscProcVariable*>(symbol)
                                                                              : nullptr);
        const Integer argCount = std::min(step->Count(), symbol->Count());
        if (argCount > 0) PassArguments(step, symbol, argCount);
        if (step->SymbolKind == TscDesignatorItem::skHelper) {
            auto* helper = static_cast<TscCustomHelper*>(symbol);
            helper->Previous = previous;
            helper->PreviousValue = value;
            helper->CallingScript = Script;
        }
        previous = symbol;
        if (written && last) {
            symbol->SetValue(*written);
        } else {
            symbol->ResultUsed = !last || ResultUsed;
            value = symbol->GetValue();
        }
        if (argCount > 0 && HasByRefParameter(symbol, argCount)) WriteBack(step, symbol, argCount, saved);
    }
    return value;
}

Variant TscDesignator::CallProcedure(TscDesignatorItem* step) {
    auto* proc = static_cast<TscProcVariable*>(step->Symbol);
    TSavedLocals saved(proc);
    const Integer argCount = std::min(step->Count(), proc->Count());
    if (argCount > 0) PassArguments(step, proc, argCount);
    proc->ResultUsed = ResultUsed;
    Variant value = proc->GetValue();
    if (argCount > 0 && HasByRefParameter(proc, argCount)) WriteBack(step, proc, argCount, saved);
    return value;
}

namespace {

TscCustomVariable* TargetOf(const TscDesignator& designator) {
    return static_cast<TscCustomVariable*>(designator.Target);
}

}  // namespace

Variant TscVariableDesignator::GetValue() { return TargetOf(*this)->GetValue(); }

void TscVariableDesignator::SetValue(const Variant& value) { TargetOf(*this)->SetValue(value); }

Variant TscStringDesignator::GetValue() {
    String text = VarToStr(TargetOf(*this)->Value);
    return String(1, ScriptCharAt(text, IndexSource->GetValue()));
}

void TscStringDesignator::SetValue(const Variant& value) {
    String text = VarToStr(TargetOf(*this)->Value);
    const String source = VarToStr(value);
    ScriptCharAt(text, IndexSource->GetValue()) = source.empty() ? WideChar(0) : source[0];
    TargetOf(*this)->SetValue(text);
}

void TscArrayDesignator::PassIndexes() {
    auto* helper = static_cast<TscCustomHelper*>(IndexSource);
    helper->Previous = TargetOf(*this);
    const Integer count = std::min(Indices->Count(), helper->Count());
    for (Integer i = 0; i < count; ++i) helper->Params(i)->SetValue(Indices->Args(i)->GetValue());
}

Variant TscArrayDesignator::GetValue() {
    PassIndexes();
    return IndexSource->GetValue();
}

void TscArrayDesignator::SetValue(const Variant& value) {
    PassIndexes();
    IndexSource->SetValue(value);
}

void TscSetExpression::AddElement(TscExpression* element) { Add(element); }

TscExpression* TscSetExpression::Elements(Integer index) const { return static_cast<TscExpression*>(Items(index)); }

bool TscSetExpression::Contains(const Variant& value) {
    for (Integer i = 0; i < Count(); ++i) {
        TscExpression* element = Elements(i);
        if (!element) continue;
        if (i + 2 < Count() && !Elements(i + 1)) {
            if (value >= element->GetValue() && value <= Elements(i + 2)->GetValue()) return true;
            i += 2;
        } else if (value == element->GetValue()) {
            return true;
        }
    }
    return false;
}

Variant TscSetExpression::GetValue() {
    std::vector<Variant> values;
    for (Integer i = 0; i < Count(); ++i) values.push_back(Elements(i) ? Elements(i)->GetValue() : Null);
    return VarArrayOf(values);
}
