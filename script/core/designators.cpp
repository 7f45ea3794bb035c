#include "script/core/designators.h"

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

Variant TscDesignator::Evaluate(const Variant* written) {
    TscNestingGuard guard;
    if (LateSource) ResolveLate();
    Variant value = Null;
    TscCustomVariable* previous = nullptr;
    for (Integer i = 0; i < Count(); ++i) {
        TscDesignatorItem* step = Steps(i);
        TscCustomVariable* symbol = step->Symbol;
        const bool last = i == Count() - 1;
        if (auto* inner = dynamic_cast<TscDesignator*>(symbol)) {
            if (written && last) {
                inner->SetValue(*written);
            } else {
                value = inner->GetValue();
            }
            previous = symbol;
            continue;
        }
        TSavedLocals saved(dynamic_cast<TscProcVariable*>(symbol));
        const Integer argCount = std::min(step->Count(), symbol->Count());
        // Every argument is computed before any is assigned: an argument may
        // read a parameter of the procedure it calls (a recursive call).
        std::vector<Variant> args;
        args.reserve(static_cast<size_t>(argCount));
        for (Integer a = 0; a < argCount; ++a) {
            TscExpression* arg = step->Args(a);
            args.push_back(symbol->IsMacro ? Variant(arg->Source) : arg->GetValue());
        }
        for (Integer a = 0; a < argCount; ++a) symbol->Params(a)->SetValue(args[static_cast<size_t>(a)]);
        if (auto* helper = dynamic_cast<TscCustomHelper*>(symbol)) {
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
        // By-reference results are taken before a recursive call's locals are
        // restored and written after, so the caller's variables receive them.
        std::vector<std::pair<Integer, Variant>> byRef;
        for (Integer a = 0; a < argCount; ++a) {
            if (symbol->Params(a)->ByRef) byRef.emplace_back(a, symbol->Params(a)->GetValue());
        }
        saved.Restore();
        for (auto& [a, result] : byRef) step->Args(a)->SetValue(result);
    }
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
    TscNestingGuard guard;
    String text = VarToStr(TargetOf(*this)->Value);
    return String(1, ScriptCharAt(text, IndexSource->GetValue()));
}

void TscStringDesignator::SetValue(const Variant& value) {
    TscNestingGuard guard;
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
    TscNestingGuard guard;
    PassIndexes();
    return IndexSource->GetValue();
}

void TscArrayDesignator::SetValue(const Variant& value) {
    TscNestingGuard guard;
    PassIndexes();
    IndexSource->SetValue(value);
}

void TscSetExpression::AddElement(TscExpression* element) { Add(element); }

TscExpression* TscSetExpression::Elements(Integer index) const { return static_cast<TscExpression*>(Items(index)); }

bool TscSetExpression::Contains(const Variant& value) {
    TscNestingGuard guard;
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
    TscNestingGuard guard;
    std::vector<Variant> values;
    for (Integer i = 0; i < Count(); ++i) values.push_back(Elements(i) ? Elements(i)->GetValue() : Null);
    return VarArrayOf(values);
}
