// The report's side of its script: evaluating bracketed expressions (the fast
// path for fields and variables, then the expression cache), setting the
// script up before a run, the functions it gives the script and the calls of
// script procedures named in objects' events.
#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "report/model/expression_cache.h"
#include "report/model/picture_views.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/model/report_variables.h"
#include "report/support/report_resources.h"
#include "script/core/object_handles.h"
#include "script/core/script.h"

namespace {

// The report's system variables, in the order of its list.
const wchar_t* const kSystemVariables[8] = {L"Date",       L"Time",        L"Page", L"Page#",
                                            L"TotalPages", L"TotalPages#", L"Line", L"Line#"};

// Report variables are expanded inside each other at most this deep.
constexpr Integer kMaxVariableDepth = 64;

// Looks for the pair CR LF; a lone CR or LF does not count, so GetVariableValue still takes such a
// text for an expression.
bool HasLineBreak(const String& Text) { return Text.find(L"\r\n") != String::npos; }

}  // namespace

// Asks for the host modules at each call, so Calc and GetVariableValue can reach the script even
// before SetUpScript has run.
TscScript* TrpReport::Script() const {
    script_->CreateRTTIModules();
    return script_.get();
}

// Tries the whole text as a name first, then hands it to the expression cache. AScript matters to
// the second step alone: names are looked up in the report's own script whichever context is
// passed. A name found with the value Null counts as a result. A failed expression is both logged
// and thrown, so a caller that catches it need not log it again.
Variant TrpReport::Calc(const String& Expr, TscScript* AScript) {
    Variant value;
    if (GetVariableValue(Expr, value)) return value;
    String error;
    value = expressionCache_->Evaluate(Expr, AScript ? AScript : Script(), error);
    if (!error.empty()) {
        if (!CurrentObjectName.empty()) error = CurrentObjectName + L": " + error;
        errorLog_->Add(error);
        throw Exception(error);
    }
    return value;
}

// Null means either an unknown alias or a known item with no data set attached.
TrpDataSet* TrpReport::GetDataset(const String& Alias) const {
    TrpDataSetItem* item = datasets_->FindByName(Alias);
    return item ? item->DataSet() : nullptr;
}

// Cuts Orders."Amount" at the dot and quote (position 6) into the data set of Orders and the name
// Amount; pop_back drops the closing quote. Without that pair both results are empty. With an
// unknown alias DataSet is null but FieldName is still filled.
void TrpReport::SplitDataSetField(const String& ComplexName, TrpDataSet*& DataSet, String& FieldName) const {
    DataSet = nullptr;
    FieldName.clear();
    const size_t pair = ComplexName.find(L".\"");
    if (pair == String::npos) return;
    DataSet = GetDataset(ComplexName.substr(0, pair));
    FieldName = ComplexName.substr(pair + 2);
    if (!FieldName.empty()) FieldName.pop_back();
}

// Looks the name up in a fixed order, and the first hit wins: data set field, system variable,
// OnGetValue handler, report variable, script item. A handler therefore can replace a report
// variable but not a system one. When nothing matches, the result is false and Value is Null.
bool TrpReport::GetVariableValue(const String& Name, Variant& Value) {
    // SplitDataSetField, without copying the data set's name.
    const size_t pair = Name.find(L".\"");
    TrpDataSetItem* item = nullptr;
    // The length test asks for at least one character between the quotes: A."B" has 5 characters,
    // more than 1 + 3, while A."" has 4 and is passed on to the later lookups.
    if (pair != String::npos && Name.size() > pair + 3)
        item = datasets_->FindByName(std::wstring_view(Name).substr(0, pair));
    if (TrpDataSet* dataSet = item ? item->DataSet() : nullptr) {
        // The 3 stands for the dot and the two quotes: in Orders."Amount" the length is 15 and
        // pair is 6, so 15 - 6 - 3 = 6 characters are taken from position 8.
        const String fieldName = Name.substr(pair + 2, Name.size() - pair - 3);
        Value = dataSet->Value(fieldName);
        // A Null field becomes the neutral value of its type, so that sums and joined texts go on
        // working; a field of another type stays Null.
        if (engineOptions_->ConvertNulls() && Value.IsNull()) {
            switch (dataSet->FieldType(fieldName)) {
            case fftNumeric: Value = 0; break;
            case fftString: Value = String(); break;
            case fftBoolean: Value = false; break;
            }
        }
        return true;
    }
    Value = Null;

    // The system variables' names are ASCII: compared without the locale.
    Integer system = -1;
    for (Integer i = 0; i < 8 && system < 0; ++i) {
        if (SameAsciiText(kSystemVariables[i], Name)) system = i;
    }
    if (system >= 0) {
        const Integer curPage = previewPages_ ? previewPages_->CurPage : 0;
        const Integer pageBase = previewPages_ ? previewPages_->PageNumberBase : 0;
        const Integer totalPages = engine_ ? engine_->TotalPages : 0;
        // The case numbers are positions in kSystemVariables, so the two must change together. The
        // names without # allow for the page number base: with CurPage 4, a base of 2 and 10 pages
        // in total, Page gives 3 and Page# 5, TotalPages 8 and TotalPages# 10.
        switch (system) {
        case 0: Value = Variant::FromDateTime(engine_ ? engine_->StartDate : 0); break;
        case 1: Value = Variant::FromDateTime(engine_ ? engine_->StartTime : 0); break;
        case 2: Value = curPage - pageBase + 1; break;
        case 3: Value = curPage + 1; break;
        case 4: Value = totalPages - pageBase; break;
        case 5: Value = totalPages; break;
        case 6: Value = engine_ ? engine_->CurLine : 0; break;
        case 7: Value = engine_ ? engine_->CurLineThrough : 0; break;
        default: Value = Null; break;
        }
        return true;
    }

    if (OnGetValue.Assigned()) {
        // Unassigned marks "no answer". A handler that sets Null has answered, and the search ends
        // there; one that leaves Value alone lets it go on.
        Value = Unassigned;
        OnGetValue(Name, Value);
        if (!Value.IsEmpty()) return true;
        Value = Null;
    }

    const Integer variable = variables_->IndexOfName(Name);
    if (variable >= 0) {
        const Variant stored = variables_->Items(variable)->Value();
        if (VarIsStr(stored) && !HasLineBreak(stored.AsString())) {
            // A one-line text is an expression; one that leads back to itself stops.
            if (variableDepth_ >= kMaxVariableDepth) {
                // The limit counts nesting, not repeated names: with A holding B and B holding A,
                // the 65th expansion in a row stops here instead of exhausting the stack. A chain
                // of 65 different variables would stop too.
                const String error = L"Report variable '" + Name + L"' refers to itself";
                errorLog_->Add(error);
                throw Exception(error);
            }
            ++variableDepth_;
            // Takes the count back even when Calc throws; otherwise each failed expression would
            // use up a level for the rest of the run.
            TScopeExit leave([this] { --variableDepth_; });
            Value = Calc(stored.AsString());
        } else {
            // Numbers, dates and texts of several lines are given as stored, without evaluation.
            Value = stored;
        }
        return true;
    }

    if (TscCustomVariable* item = Script()->FindLocal(Name)) {
        Value = item->GetValue();
        return true;
    }
    return false;
}

// Uses the item SetUpScript remembered and searches by name when there is none yet. Without a
// Value item the call does nothing.
void TrpReport::SetValueVariable(const Variant& Value) {
    TscCustomVariable* item = valueItem_ ? valueItem_ : script_->FindLocal(L"Value");
    if (item) item->SetValue(Value);
}

// Rebuilds the script's surroundings for a run: drops what an earlier setup added, adds the
// objects and functions, then compiles the text. The names must be in place before Compile, which
// resolves them. A compile error is logged and reported as false, not thrown.
bool TrpReport::SetUpScript() {
    // The host modules go in before the report's own items, which take precedence.
    script_->CreateRTTIModules();
    expressionCache_->Clear();
    expressionCache_->ScriptLanguage = scriptLanguage_;
    if (engine_) engine_->NotifyList()->Clear();
    const auto ownerTag = reinterpret_cast<std::intptr_t>(this);
    // Forgotten before ClearItems, since the item it points to belongs to those being cleared.
    valueItem_ = nullptr;
    script_->ClearItems(ownerTag);
    script_->IsMainProgram = true;
    script_->OwnerTag = ownerTag;
    // The tag is the report's address and marks the items added below, so the next setup can clear
    // them by it. It goes back to 0 on every way out, an exception included.
    TScopeExit resetTag([this] { script_->OwnerTag = 0; });

    for (TrpComponent* object : AllObjects()) {
        object->SetCreatedByDesigner(false);
        object->PrepareForRun();
        if (auto* picture = dynamic_cast<TrpPictureView*>(object)) picture->PictureLoaded = false;
        // An object without a name is prepared like the others but cannot be reached from the
        // script.
        if (!object->Name().empty()) script_->AddObject(object->Name(), object);
    }
    script_->AddObject(L"Report", this);
    // No components: their handles end with the report's (see ~TrpReport).
    script_->AddObject(L"Engine", engine_.get(), this);
    // The name is added even without preview pages; it then stands for nil.
    script_->AddObject(L"Outline", previewPages_ ? previewPages_->Outline() : nullptr, this);
    script_->AddVariable(L"Value", L"Variant", Null);

    // One callback serves all the functions below; ScriptFunction tells them apart by their
    // upper-case names. A new function needs its declaration here and a branch there or in
    // MacroCall.
    const TscArrayCallback call(this, &TrpReport::ScriptFunction);
    script_->AddMethodParamArray(L"function Get(Name: String): Variant", String(), String(), call);
    script_->AddMethodParamArray(L"procedure Set(Name: String; Value: Variant)", String(), String(), call);
    script_->AddMethodParamArray(L"macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", String(),
                                 String(), call);
    for (const wchar_t* name : {L"SUM", L"AVG", L"MIN", L"MAX"}) {
        script_->AddMethodParamArray(
            String(L"macrofunction ") + name + L"(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
            String(), String(), call);
    }
    // COUNT takes no expression, so its band and flags come one place earlier than in the four
    // functions above; MacroCall allows for that.
    script_->AddMethodParamArray(L"macrofunction COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", String(),
                                 String(), call);
    valueItem_ = script_->FindLocal(L"Value");

    script_->SetLines(scriptText_.get());
    script_->SetSyntaxType(scriptLanguage_);
    const bool compiled = script_->Compile();
    if (!compiled)
        errorLog_->Add(Format(Resources().Get(L"clScrError"), {script_->ErrorPosition, script_->ErrorMessage}));
    return compiled;
}

// Answers Get and Set here and passes the other names to MacroCall. Params holds the arguments in
// the order of the declarations in SetUpScript.
Variant TrpReport::ScriptFunction(TObject*, TClass, const String& MethodName, Variant& Params) {
    if (MethodName == L"GET") {
        const String name = Params[0].AsString();
        Variant value;
        if (GetVariableValue(name, value)) return value;
        const size_t bracket = name.find(L'(');
        if (bracket != String::npos) {
            // Get also accepts an aggregate call as its name: " sum (Price)" gives SUM and goes to
            // Calc as a whole. Another text with a bracket is reported as unknown.
            const String function = UpperCase(Trim(name.substr(0, bracket)));
            for (const wchar_t* aggregate : {L"SUM", L"MIN", L"MAX", L"AVG", L"COUNT"}) {
                if (function == aggregate) return Calc(name);
            }
        }
        // An unknown name is logged but does not throw, so the script carries on with Unassigned.
        errorLog_->Add(Resources().Get(L"clUnknownVar") + L" " + name);
        return Unassigned;
    }
    if (MethodName == L"SET") {
        variables_->SetValueByName(Params[0].AsString(), Params[1]);
        return Null;
    }
    return MacroCall(MethodName, Params);
}

Variant TrpReport::MacroCall(const String& Name, const Variant& Params) {
    // Arguments are source texts, evaluated where the script now runs.
    TscScript* context = script_->RunningProgram ? script_->RunningProgram : script_.get();
    if (Name == L"IIF") {
        // The condition and the chosen branch are evaluated, the other one is not: IIF(N = 0, 0, T
        // / N) does not divide when N is 0.
        const Variant condition = Calc(Params[0].AsString(), context);
        // A condition that is not Boolean is true when it is a number other than zero. Null,
        // Unassigned and any text, even "1", count as false.
        const bool isTrue = VarType(condition) == varBoolean ? condition.AsBoolean()
                                                             : !condition.IsNull() && !condition.IsEmpty() &&
                                                                   !VarIsStr(condition) && condition.AsDouble() != 0;
        return Calc(Params[isTrue ? 1 : 2].AsString(), context);
    }
    auto argument = [&](Integer Index) -> Variant {
        const String text = Trim(Params[Index].AsString());
        return text.empty() ? Variant(0) : Calc(text, context);
    };
    const bool isCount = Name == L"COUNT";
    // In SUM(X, B, 1) the band is argument 1 and the flags argument 2; in COUNT(B, 1) they are 0
    // and 1.
    const Integer first = isCount ? 0 : 1;
    const Variant band = argument(first);
    const Integer flags = argument(first + 1).AsInteger();
    auto* bandObject = dynamic_cast<TrpComponent*>(VariantToObject(band));
    Variant result = Null;
    // The expression goes to the engine as source text, unlike the band and the flags, which are
    // already evaluated. A band value that is no component is passed as null. Without an engine
    // the result stays Null.
    if (engine_) engine_->Aggregate(Name, isCount ? String() : Params[0].AsString(), bandObject, flags, result);
    return result;
}

// ---- events ------------------------------------------------------------------------------------

void TrpReport::DoNotifyEvent(TObject* Obj, const String& EventName, bool RunAlways) {
    // Outside a run the script procedure is skipped unless the caller sets RunAlways.
    if (EventName.empty() || !(RunAlways || (engine_ && engine_->Running))) return;
    script_->CallFunction(EventName, VarArrayOf({ObjectToVariant(Obj)}));
}

// Works like DoNotifyEvent, but passes Params by reference, so the caller can read back what the
// procedure changed.
void TrpReport::DoParamEvent(const String& EventName, Variant& Params, bool RunAlways) {
    if (EventName.empty() || !(RunAlways || (engine_ && engine_->Running))) return;
    script_->CallFunctionByRef(EventName, Params);
}

// The report's own handler comes first, then the script procedure the object names, so the script
// sees what the handler changed. DoAfterPrint keeps the same order.
void TrpReport::DoBeforePrint(TrpReportComponent* Obj) {
    OnBeforePrint(Obj);
    DoNotifyEvent(Obj, Obj->OnBeforePrint);
}

void TrpReport::DoAfterPrint(TrpReportComponent* Obj) {
    OnAfterPrint(Obj);
    DoNotifyEvent(Obj, Obj->OnAfterPrint);
}

void TrpReport::DoPreviewClick(TrpReportComponent* View, TMouseButton Button, TShiftState Shift, bool& Modified) {
    Variant params = VarArrayOf({ObjectToVariant(View), Variant(static_cast<Integer>(Button)),
                                 Variant(static_cast<Integer>(Shift.Bits())), Variant(Modified)});
    // Clicks come from the preview, when the engine may have stopped, hence RunAlways.
    DoParamEvent(View->OnPreviewClick, params, true);
    // Modified is the fourth element of the array and the one value read back; OnClickObject then
    // starts from what the script left in it.
    Modified = params[3].AsBoolean();
    if (TrpView* view = View->AsView()) OnClickObject(view, Button, Shift, Modified);
}
