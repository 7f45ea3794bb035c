/*
 * Evaluates designators, for reading and for writing, and set constructors.
 * TscDesignator::Evaluate walks the steps from left to right: a step runs a nested designator,
 * calls a script procedure in its own frame, or has its arguments stored in the symbol's
 * parameters before the symbol is read or written. A helper step also receives the symbol and
 * value of the step before it. A designator that still has a LateSource is first built into steps.
 * The variable, string and array designators skip this walk and work directly on Target,
 * IndexSource and Indices.
 */
#include "script/core/designators.h"

#include <new>
#include <utility>
#include <vector>

#include "framework/rtl/class_builder.h"
#include "script/core/expression_builder.h"
#include "script/core/expressions.h"
#include "script/core/procedure_calls.h"
#include "script/core/run_guard.h"
#include "script/core/script.h"

QV_DEFINE_CLASS(TscDesignatorItem) {}
QV_DEFINE_CLASS(TscDesignator) {}
QV_DEFINE_CLASS(TscVariableDesignator) {}
QV_DEFINE_CLASS(TscStringDesignator) {}
QV_DEFINE_CLASS(TscArrayDesignator) {}
QV_DEFINE_CLASS(TscSetExpression) {}

namespace {

// The class is tested once, when the step is made, so that evaluation can branch on a stored kind
// instead of repeating the casts.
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
    // The steps are now in this list as well; the source must let go of them, or both lists would
    // own the same items.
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
    // Arguments on the step or parameters on the symbol mean that a read involves more than
    // fetching a value, so no direct access is offered.
    if (step->Count() > 0 || symbol->Count() > 0) return nullptr;
    // The class must match exactly: a class derived from TscParamItem is turned down, since it may
    // override how its value is read or written.
    return symbol->ClassType() == TscParamItem::StaticClass() ? symbol : nullptr;
}

Variant TscDesignator::GetValue() { return Evaluate(nullptr); }

TscProcVariable* TscDesignator::OnlyCall() const {
    if (Kind != dkGeneral || LateSource || Count() != 1 || Steps(0)->SymbolKind != TscDesignatorItem::skProcedure) {
        return nullptr;
    }
    return static_cast<TscProcVariable*>(Steps(0)->Symbol);
}

void TscDesignator::SetValue(const Variant& value) { Evaluate(&value); }

void TscDesignator::ResolveLate() {
    // Moving the source into a local empties the member, so the later evaluations find plain steps
    // and do not build them again.
    const std::unique_ptr<TscXMLItem> source = std::move(LateSource);
    TscExpressionBuilder builder(Script);
    const std::unique_ptr<TscDesignator> resolved(builder.BuildDesignator(source.get(), Script, dmPlain));
    // If the builder again leaves the resolution for later, there is nothing to evaluate now, and
    // the script gets a runtime error.
    if (resolved->LateSource) throw EscRuntimeError(L"Invalid use of Null: its members cannot be resolved");
    // TakeOver appends, so the old steps have to go first.
    Clear();
    TakeOver(*resolved);
}

namespace {

// Argument values of one step, on the stack for a few; only those added are
// made (a variant is large).
class TArgumentValues {
public:
    // Up to 4 values live in the inline buffer and a fifth moves them all to the heap. Either way
    // the memory is raw: no Variant exists until Add constructs it.
    explicit TArgumentValues(Integer count)
        : values_(count <= kInline
                      ? reinterpret_cast<Variant*>(inline_)
                      : static_cast<Variant*>(::operator new(static_cast<size_t>(count) * sizeof(Variant)))) {}
    ~TArgumentValues() {
        // Only the first made_ slots hold a Variant. If computing the third argument throws,
        // exactly two are destroyed.
        for (Integer i = made_; i-- > 0;) values_[i].~Variant();
        if (values_ != reinterpret_cast<Variant*>(inline_)) ::operator delete(values_);
    }
    TArgumentValues(const TArgumentValues&) = delete;
    TArgumentValues& operator=(const TArgumentValues&) = delete;

    void Add(Variant&& value) {
        // There is no bounds check: a caller may add at most the count given to the constructor.
        // made_ grows only after the construction has succeeded.
        new (&values_[made_]) Variant(std::move(value));
        ++made_;
    }
    Variant& operator[](Integer index) { return values_[index]; }
    Variant* Data() { return values_; }

private:
    static constexpr Integer kInline = 4;
    alignas(Variant) unsigned char inline_[kInline * sizeof(Variant)];
    Variant* const values_;
    Integer made_ = 0;
};

// Computes every argument of a step before assigning any: an argument may read
// a parameter of the procedure it calls (a recursive call).
void PassArguments(TscDesignatorItem* step, TscCustomVariable* symbol, Integer count) {
    // With a single argument there is no other parameter to disturb, so the temporary array is not
    // needed.
    if (count == 1) {
        TscParamItem* param = symbol->Params(0);
        Variant value = ArgumentValue(symbol, step->Args(0));
        if (!param->ReadOnly) param->Ref() = std::move(value);
        return;
    }
    TArgumentValues values(count);
    for (Integer a = 0; a < count; ++a) values.Add(ArgumentValue(symbol, step->Args(a)));
    for (Integer a = 0; a < count; ++a) {
        TscParamItem* param = symbol->Params(a);
        // The argument of a read-only parameter has been evaluated, with any effects it has, but
        // its value is not stored.
        if (!param->ReadOnly) param->Ref() = std::move(values[a]);
    }
}

bool HasByRefParameter(TscCustomVariable* symbol, Integer count) {
    for (Integer a = 0; a < count; ++a) {
        if (symbol->Params(a)->ByRef) return true;
    }
    return false;
}

// By-reference results of a helper are written to the caller's variables.
void WriteBack(TscDesignatorItem* step, TscCustomVariable* symbol, Integer count) {
    // All results are collected before the first assignment, because assigning to an argument can
    // evaluate further script code that may change these parameters.
    std::vector<std::pair<Integer, Variant>> byRef;
    for (Integer a = 0; a < count; ++a) {
        if (symbol->Params(a)->ByRef) byRef.emplace_back(a, symbol->Params(a)->GetValue());
    }
    for (auto& [a, result] : byRef) step->Args(a)->SetValue(result);
}

// Calls a script procedure in a frame of its own with the step's arguments,
// then writes its by-reference parameters' values to the caller's variables.
[[gnu::always_inline]] inline Variant CallScriptProcedure(TscDesignatorItem* step, TscProcVariable* proc,
                                                          bool resultUsed) {
    // Surplus arguments are neither evaluated nor passed: three arguments for a procedure with two
    // parameters use the first two.
    const Integer count = std::min(step->Count(), proc->Count());
    proc->ResultUsed = resultUsed;
    // One by-value argument, a common shape in recursion, needs neither the array nor a results
    // buffer.
    if (count == 1 && !proc->Params(0)->ByRef) {
        Variant argument = ArgumentValue(proc, step->Args(0));
        return proc->Call(&argument, 1, nullptr);
    }
    TArgumentValues arguments(count);
    for (Integer a = 0; a < count; ++a) arguments.Add(ArgumentValue(proc, step->Args(a)));
    if (!HasByRefParameter(proc, count)) return proc->Call(arguments.Data(), count, nullptr);
    TArgumentValues results(count);
    // Every slot must hold a constructed Variant before the call, which receives the buffer by
    // pointer; slots of by-value parameters are ignored afterwards.
    for (Integer a = 0; a < count; ++a) results.Add(Variant());
    Variant value = proc->Call(arguments.Data(), count, results.Data());
    for (Integer a = 0; a < count; ++a) {
        if (proc->Params(a)->ByRef) step->Args(a)->SetValue(results[a]);
    }
    return value;
}

}  // namespace

Variant TscDesignator::Evaluate(const Variant* written) {
    // Shortcut for reading a single procedure call, which keeps the general walk out of each
    // recursion level.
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
                // Only the last step is written; the steps before it are read as usual to reach
                // it.
                symbol->SetValue(*written);
            } else {
                value = symbol->GetValue();
            }
            previous = symbol;
            continue;
        }
        // A procedure that is the last step of a write is not called: it falls through to the code
        // below, where its SetValue receives the value.
        if (step->SymbolKind == TscDesignatorItem::skProcedure && !(written && last)) {
            value = CallScriptProcedure(step, static_cast<TscProcVariable*>(symbol), !last || ResultUsed);
            previous = symbol;
            continue;
        }
        const Integer argCount = std::min(step->Count(), symbol->Count());
        // Arguments come before the helper's fields are set, since evaluating one may run the same
        // helper and overwrite those fields.
        if (argCount > 0) PassArguments(step, symbol, argCount);
        if (step->SymbolKind == TscDesignatorItem::skHelper) {
            auto* helper = static_cast<TscCustomHelper*>(symbol);
            // For a first step there is no predecessor, so the helper sees nullptr and Null.
            helper->Previous = previous;
            helper->PreviousValue = value;
            helper->CallingScript = Script;
        }
        previous = symbol;
        if (written && last) {
            symbol->SetValue(*written);
        } else {
            // The result of an inner step is needed by the next one; for the last step it depends
            // on whether the caller uses the designator's own result.
            symbol->ResultUsed = !last || ResultUsed;
            value = symbol->GetValue();
        }
        // By-reference parameters have their final values only after the symbol has been read or
        // written.
        if (argCount > 0 && HasByRefParameter(symbol, argCount)) WriteBack(step, symbol, argCount);
    }
    return value;
}

Variant TscDesignator::CallProcedure(TscDesignatorItem* step) {
    return CallScriptProcedure(step, static_cast<TscProcVariable*>(step->Symbol), ResultUsed);
}

namespace {

TscCustomVariable* TargetOf(const TscDesignator& designator) {
    return static_cast<TscCustomVariable*>(designator.Target);
}

}  // namespace

Variant TscVariableDesignator::GetValue() { return TargetOf(*this)->GetValue(); }

void TscVariableDesignator::SetValue(const Variant& value) { TargetOf(*this)->SetValue(value); }

Variant TscStringDesignator::GetValue() {
    String text = VarToStr(TargetOf(*this)->Ref());
    return String(1, ScriptCharAt(text, IndexSource->GetValue()));
}

void TscStringDesignator::SetValue(const Variant& value) {
    // This is a copy, so the changed text has to be stored back as a whole: replacing the middle
    // character of "cat" with "u" stores "cut".
    String text = VarToStr(TargetOf(*this)->Ref());
    const String source = VarToStr(value);
    // Only the first character of the new value counts; an empty value writes character 0.
    ScriptCharAt(text, IndexSource->GetValue()) = source.empty() ? WideChar(0) : source[0];
    TargetOf(*this)->SetValue(text);
}

// The helper takes its indexes from its own parameters and the array from Previous, so this has to
// run before each read or write of it.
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
        // An empty next entry marks a range. For 1, 3..5 the entries are 1, nil-marked 3 and 5;
        // value 4 fails against 1, then matches between 3 and 5. On a miss, i skips the mark and
        // the upper bound, so 5 is not compared again.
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
    // The range marks stay in the array as Null, so 1, 3..5 gives the four elements 1, 3, Null, 5.
    for (Integer i = 0; i < Count(); ++i) values.push_back(Elements(i) ? Elements(i)->GetValue() : Null);
    return VarArrayOf(values);
}
