/*
 * Turns expression text into values by compiling each text into a small function and calling that
 * function. Evaluate looks in the exact map, then in the sorted list that ignores case, and
 * compiles only when both miss; both hold the same function pointers, which point into script_.
 * For the call it lends the script a parent and, where needed, a run guard, and scope guards put
 * the former state back even if the call throws.
 */
#include "report/model/expression_cache.h"

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/support/report_resources.h"
#include "script/core/run_guard.h"
#include "script/core/script.h"

QV_DEFINE_CLASS(TrpExpressionCache) {}

TrpExpressionCache::TrpExpressionCache(TscScript* MainScript)
    : expressions_(std::make_unique<TStringList>()),
      script_(std::make_unique<TscScript>(nullptr)),
      mainScript_(MainScript) {
    // Find searches by halving and so needs the list sorted.
    expressions_->SetSorted(true);
    script_->ExtendedIdentChars = true;
}

TrpExpressionCache::~TrpExpressionCache() = default;

// The map and the list hold plain pointers to items of script_, so all three are emptied together.
// The old names go with them, so numbering can start at 0 again.
void TrpExpressionCache::Clear() {
    expressions_->Clear();
    exact_.clear();
    script_->Clear();
    nextNumber_ = 0;
}

Integer TrpExpressionCache::Count() const { return expressions_->Count(); }

namespace {

// For 1+2 under PascalScript with the name fr3f0 this gives "function fr3f0: Variant; begin Result
// := 1+2 end; begin end.", closed by an empty main program. A language not listed gives an empty
// string.
String FunctionSource(const String& Language, const String& Name, const String& Expression) {
    if (SameText(Language, L"PascalScript"))
        return L"function " + Name + L": Variant; begin Result := " + Expression + L" end; begin end.";
    if (SameText(Language, L"C++Script")) return L"Variant " + Name + L"() { return " + Expression + L"; } {}";
    if (SameText(Language, L"BasicScript"))
        return L"function " + Name + L"\r\nreturn " + Expression + L"\r\nend function";
    if (SameText(Language, L"JScript")) return L"function " + Name + L"() { return " + Expression + L"; }";
    return {};
}

}  // namespace

Variant TrpExpressionCache::Evaluate(const String& Expression, TscScript* Script, String& ErrorMessage) {
    ErrorMessage.clear();
    // A compiled expression may evaluate others (macro functions): each call
    // leaves the parent as it found it.
    TscScript* const previousParent = script_->Parent;
    TScopeExit restoreParent([&] { script_->Parent = previousParent; });
    script_->Parent = Script;

    TscCustomVariable* function = nullptr;
    if (const auto exact = exact_.find(Expression); exact != exact_.end()) {
        function = exact->second;
    } else if (Integer index; expressions_->Find(Expression, index)) {
        function = static_cast<TscCustomVariable*>(static_cast<TObject*>(expressions_->Objects(index)));
        // A text that differs only in case from a compiled one gets its own map entry, so the next
        // call skips the list.
        exact_.emplace(Expression, function);
    } else {
        const String name = L"fr3f" + IntToStr(nextNumber_++);
        const String source = FunctionSource(ScriptLanguage, name, Expression);
        // Another language keeps the source text as it is.
        if (!source.empty()) script_->Lines()->SetText(source);
        script_->SetSyntaxType(ScriptLanguage);
        const String failure = Resources().Get(L"clExprError") + L" '" + Expression + L"': ";
        if (!script_->Compile()) {
            // A failed text is stored nowhere, so asking again compiles it again under a new
            // number.
            ErrorMessage = failure + script_->ErrorMessage;
            return Null;
        }
        function = script_->FindLocal(name);
        if (!function) {
            ErrorMessage = failure + name;
            return Null;
        }
        expressions_->AddObject(Expression, function);
        exact_.emplace(Expression, function);
    }
    const bool wasMainProgram = mainScript_->IsMainProgram;
    mainScript_->IsMainProgram = false;
    TScopeExit restoreMain([&] { mainScript_->IsMainProgram = wasMainProgram; });
    // Outside a run of the scripts around it the call runs under the cache's own limits.
    TscRunGuard* running = nullptr;
    for (TscScript* script = Script; script && !running; script = script->Parent) running = script->RunGuard;
    TscRunGuard* const previousGuard = script_->RunGuard;
    TScopeExit restoreGuard([&] { script_->RunGuard = previousGuard; });
    // A nested call finds the guard set by the outer one in previousGuard and keeps it, so both
    // run under the same limits.
    if (!running && !previousGuard) {
        if (!runGuard_) runGuard_ = std::make_unique<TscRunGuard>();
        script_->RunGuard = runGuard_.get();
    }
    return function->GetValue();
}
