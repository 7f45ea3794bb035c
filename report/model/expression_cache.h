// TrpExpressionCache: bracketed expressions compiled once into functions of a
// script of the cache's own ("fr3f" and a number), whose parent is the script
// an expression is evaluated in; a text asked for again (letter case aside)
// only calls its function. Cleared when the report sets its script up.
#pragma once

#include <memory>
#include <unordered_map>

#include "framework/rtl/object.h"
#include "framework/rtl/variant.h"

class TscCustomVariable;
class TscRunGuard;
class TscScript;
class TStringList;

class TrpExpressionCache : public TObject {
    QV_CLASS(TrpExpressionCache, TObject)
public:
    // MainScript: the report's script, whose IsMainProgram is off while a
    // compiled expression runs (so that the script procedure running keeps
    // being the one macro functions evaluate in).
    explicit TrpExpressionCache(TscScript* MainScript);
    ~TrpExpressionCache() override;

    // Forgets every compiled expression.
    void Clear();
    // The value of Expression in Script's scope; on a compile error Null, with
    // ErrorMessage the "clExprError" text, the expression and the script's message.
    Variant Evaluate(const String& Expression, TscScript* Script, String& ErrorMessage);

    // Texts compiled so far.
    Integer Count() const;
    TscScript* Script() const { return script_.get(); }
    String ScriptLanguage = L"PascalScript";

private:
    // Texts, case ignored by the locale, each with its function item.
    std::unique_ptr<TStringList> expressions_;
    // The same functions by exact text, tried first.
    std::unordered_map<String, TscCustomVariable*> exact_;
    std::unique_ptr<TscScript> script_;
    TscScript* mainScript_;
    // The limits of calls made while no script runs (made once: making a
    // run's limits asks the system for the thread's stack).
    std::unique_ptr<TscRunGuard> runGuard_;
    // Numbers the functions; never reused, so that a text that failed to
    // compile leaves no name a later one would declare again.
    Integer nextNumber_ = 0;
};
