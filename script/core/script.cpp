#include "script/core/script.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "script/compiler/il_parser.h"
#include "script/core/host_classes.h"
#include "script/core/run_guard.h"
#include "script/core/statements.h"
#include "script/core/type_rules.h"

QV_DEFINE_CLASS(TscScript) {
    c.Property(L"Lines", &TscScript::Lines, &TscScript::SetLines);
    c.Property(L"SyntaxType", &TscScript::SyntaxType, &TscScript::SetSyntaxType).Default(L"PascalScript");
    c.Property(L"OnGetUnit", &TscScript::OnGetUnit, &TscScript::SetOnGetUnit);
    c.Property(L"OnGetILUnit", &TscScript::OnGetILUnit, &TscScript::SetOnGetILUnit);
    c.Property(L"OnRunLine", &TscScript::OnRunLine, &TscScript::SetOnRunLine);
}
QV_DEFINE_CLASS(TscRTTIModule) {}
QV_DEFINE_CLASS(TscProcVariable) {}

// ---- module list ---------------------------------------------------------------

namespace {

bool modulesFinalized = false;

std::vector<TscRTTIModuleClass>*& ModuleList() {
    static std::vector<TscRTTIModuleClass>* list = nullptr;
    return list;
}

void StopModules() {
    modulesFinalized = true;
    delete ModuleList();
    ModuleList() = nullptr;
}

}  // namespace

QV_UNIT(kUnitScript, ScriptModules, nullptr, StopModules);

std::vector<TscRTTIModuleClass>* RTTIModuleList() {
    if (!ModuleList() && !modulesFinalized) ModuleList() = new std::vector<TscRTTIModuleClass>();
    return ModuleList();
}

// ---- construction and items ----------------------------------------------------

TscScript::TscScript(TComponent* AOwner)
    : TComponent(AOwner),
      lines_(new TStringList()),
      rootStatement_(new TscStatement(this, String(), String())),
      codeLines_(new TStringList()) {}

TscScript::~TscScript() {
    Clear();
    ClearRTTIModules();
    // What Clear keeps (module symbols while no modules were made) goes now.
    while (!items_.empty()) FreeItemAt(Count() - 1);
    delete rootStatement_;
    delete codeLines_;
    delete lines_;
}

void TscScript::SetLines(TStrings* value) { lines_->Assign(value); }

void TscScript::Add(const String& name, TObject* item) {
    if (auto* symbol = dynamic_cast<TscCustomVariable*>(item)) symbol->OwnerTag = OwnerTag;
    Item entry{AnsiUpperCase(name), name, item};
    const auto at = std::lower_bound(items_.begin(), items_.end(), entry.key,
                                     [](const Item& a, const String& key) { return a.key < key; });
    items_.insert(at, std::move(entry));
}

TObject* TscScript::Items(Integer index) const {
    if (index < 0 || index >= Count()) {
        throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    }
    return items_[static_cast<size_t>(index)].object;
}

const String& TscScript::ItemName(Integer index) const {
    Items(index);
    return items_[static_cast<size_t>(index)].name;
}

Integer TscScript::IndexOfItem(const TObject* item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].object == item) return static_cast<Integer>(i);
    }
    return -1;
}

void TscScript::Remove(TObject* item) {
    const Integer index = IndexOfItem(item);
    if (index >= 0) items_.erase(items_.begin() + index);
}

void TscScript::FreeItemAt(Integer index) {
    TObject* object = items_[static_cast<size_t>(index)].object;
    items_.erase(items_.begin() + index);
    delete object;
}

void TscScript::ClearProgram() {
    rootStatement_->Clear();
    codeLines_->Clear();
}

void TscScript::Clear() {
    for (Integer i = Count() - 1; i >= 0; --i) {
        TObject* object = items_[static_cast<size_t>(i)].object;
        if (dynamic_cast<TscRTTIModule*>(object)) continue;
        auto* symbol = dynamic_cast<TscCustomVariable*>(object);
        if (symbol && symbol->OwnerTag == kModuleOwnerTag) continue;
        FreeItemAt(i);
    }
    ClearProgram();
    ErrorMessage.clear();
    ErrorPosition.clear();
    ErrorUnit.clear();
}

void TscScript::ClearItems(std::intptr_t owner) {
    for (Integer i = Count() - 1; i >= 0; --i) {
        auto* symbol = dynamic_cast<TscCustomVariable*>(items_[static_cast<size_t>(i)].object);
        if (symbol && symbol->OwnerTag == owner) FreeItemAt(i);
    }
    ClearProgram();
}

// ---- lookup --------------------------------------------------------------------

TscCustomVariable* TscScript::FindLocal(const String& name) const {
    const String key = AnsiUpperCase(name);
    const auto at =
        std::lower_bound(items_.begin(), items_.end(), key, [](const Item& a, const String& k) { return a.key < k; });
    if (at == items_.end() || at->key != key) return nullptr;
    return dynamic_cast<TscCustomVariable*>(at->object);
}

TscCustomVariable* TscScript::Find(const String& name) const {
    for (const TscScript* script = this; script; script = script->Parent) {
        if (TscCustomVariable* symbol = script->FindLocal(name)) return symbol;
    }
    return nullptr;
}

TscClassVariable* TscScript::FindClass(const String& name) const { return dynamic_cast<TscClassVariable*>(Find(name)); }

TClass TscScript::FindHostClass(const String& name) const {
    const TscClassVariable* hostClass = FindClass(name);
    return hostClass ? hostClass->HostClass : nullptr;
}

// ---- registration --------------------------------------------------------------

void TscScript::AddNew(TscCustomVariable* symbol) {
    if (Find(symbol->Name())) {
        delete symbol;
        return;
    }
    Add(symbol->Name(), symbol);
}

void TscScript::AddType(const String& name, TscTypeCode typeCode) { AddNew(new TscTypeVariable(name, name, typeCode)); }

TscClassVariable* TscScript::AddClass(TClass aClass, const String& ancestorName) {
    if (!aClass || Find(aClass->ClassName())) return nullptr;
    auto* hostClass = new TscClassVariable(aClass, ancestorName);
    hostClass->Script = this;
    Add(aClass->ClassName(), hostClass);
    if (TscClassVariable* ancestor = FindClass(ancestorName)) hostClass->DefaultProperty = ancestor->DefaultProperty;
    return hostClass;
}

void TscScript::AddConst(const String& name, const String& typeName, const Variant& value) {
    if (Find(name)) return;
    auto* constant = new TscVariable(name, typeName, TypeCodeOf(typeName, this));
    constant->Value = value;
    constant->ReadOnly = true;
    Add(name, constant);
}

void TscScript::AddVariable(const String& name, const String& typeName, const Variant& value) {
    if (Find(name)) return;
    auto* variable = new TscVariable(name, typeName, TypeCodeOf(typeName, this));
    variable->Value = value;
    Add(name, variable);
}

void TscScript::AddObject(const String& name, TObject* object) {
    AddVariable(name, object ? object->ClassName() : String(L"TObject"), ObjectToVariant(object));
}

void TscScript::AddEnumValues(const String& typeName, const String& names, bool asSet) {
    Add(typeName, new TscVariable(typeName, typeName, tcEnum));
    Integer index = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = names.find(L',', start);
        const String name = Trim(names.substr(start, comma == String::npos ? String::npos : comma - start));
        auto* value = new TscVariable(name, typeName, tcEnum);
        value->Value = asSet ? Integer(1u << (index & 31)) : index;
        value->ReadOnly = true;
        Add(name, value);
        ++index;
        if (comma == String::npos) break;
        start = comma + 1;
    }
}

void TscScript::AddEnum(const String& typeName, const String& names) { AddEnumValues(typeName, names, false); }

void TscScript::AddEnumSet(const String& typeName, const String& names) { AddEnumValues(typeName, names, true); }

TscMethodHelper* TscScript::AddMethod(const String& syntax, const String& category, const String& description,
                                      TscMethodCallback callEvent) {
    auto* method = new TscMethodHelper(syntax, this);
    method->Category = category;
    method->Description = description.empty() ? method->Name() : description;
    method->Callback = callEvent;
    Add(method->Name(), method);
    return method;
}

TscMethodHelper* TscScript::AddMethodParamArray(const String& syntax, const String& category, const String& description,
                                                TscArrayCallback callEvent) {
    auto* method = new TscMethodHelper(syntax, this);
    method->Category = category;
    method->Description = description.empty() ? method->Name() : description;
    method->ArrayCallback = callEvent;
    Add(method->Name(), method);
    return method;
}

void TscScript::CreateRTTIModules() {
    if (ModulesCreated) return;
    std::vector<TscRTTIModuleClass>* modules = RTTIModuleList();
    OwnerTag = kModuleOwnerTag;
    const TScopeExit resetTag([this] { OwnerTag = 0; });
    if (modules) {
        for (const TscRTTIModuleClass& moduleClass : *modules) Add(String(), moduleClass.Create(this));
    }
    ModulesCreated = true;
}

void TscScript::ClearRTTIModules() {
    if (!ModulesCreated) return;
    for (Integer i = Count() - 1; i >= 0; --i) {
        TObject* object = items_[static_cast<size_t>(i)].object;
        auto* symbol = dynamic_cast<TscCustomVariable*>(object);
        if (dynamic_cast<TscRTTIModule*>(object) || (symbol && symbol->OwnerTag == kModuleOwnerTag)) FreeItemAt(i);
    }
    ModulesCreated = false;
}

// ---- compiling and running -------------------------------------------------------

bool TscScript::Compile() {
    ErrorMessage.clear();
    TscILParser parser(this);
    parser.SelectLanguage(syntaxType_);
    if (parser.MakeIL(lines_->Text())) parser.MakeScript();
    if (!ErrorMessage.empty()) return false;
    ErrorPosition.clear();
    return true;
}

// ---- running -------------------------------------------------------------------

void TscScript::Execute() {
    // Break and continue outside any loop stop the program; they must not stay
    // set for the next run.
    const TScopeExit reset([this] {
        ExitFlag = Terminated = Running = false;
        BreakFlag = ContinueFlag = false;
    });
    ExitFlag = Terminated = false;
    BreakFlag = ContinueFlag = false;
    Running = true;
    IsMainProgram = true;
    rootStatement_->Execute();
}

Variant TscScript::CallFunction(const String& name, const Variant& params) {
    auto* proc = dynamic_cast<TscProcVariable*>(FindLocal(name));
    if (!proc) return Null;
    if (VarIsArray(params)) {
        const Integer high = VarArrayHighBound(params, 1);
        for (Integer i = 0; i <= high; ++i) proc->Params(i)->SetValue(params.GetElement({i}));
    }
    return proc->GetValue();
}

Variant TscScript::CallFunctionByRef(const String& name, Variant& params) {
    auto* proc = dynamic_cast<TscProcVariable*>(FindLocal(name));
    if (!proc) return Null;
    const Variant result = CallFunction(name, params);
    if (VarIsArray(params)) {
        const Integer high = VarArrayHighBound(params, 1);
        for (Integer i = 0; i <= high && i < proc->Count(); ++i) params.SetElement({i}, proc->Params(i)->GetValue());
    }
    return result;
}

void TscScript::RunLine(const String& unitName, const String& sourcePos) {
    for (TscScript* script = this; script; script = script->Parent) {
        if (script->onRunLine_.Assigned()) {
            script->onRunLine_(this, unitName, sourcePos);
            return;
        }
    }
}

void TscScript::Terminate() {
    ExitFlag = true;
    Terminated = true;
    for (const Item& item : items_) {
        if (auto* proc = dynamic_cast<TscProcVariable*>(item.object)) proc->LocalScript()->Terminate();
    }
}

void TscScript::AddCodeLine(const String& unitName, const String& sourcePos) {
    Integer index = codeLines_->IndexOfName(unitName);
    if (index < 0) index = codeLines_->Add(unitName + L"=");
    const size_t colon = sourcePos.find(L':');
    const String line = sourcePos.substr(0, colon);
    const String entry = codeLines_->Strings(index);
    const size_t equals = entry.find(L'=');
    const String value = equals == String::npos ? String() : entry.substr(equals + 1);
    if ((L"," + value).find(L"," + line + L",") != String::npos) return;
    codeLines_->SetStrings(index, unitName + L"=" + value + line + L",");
}

// ---- procedures ----------------------------------------------------------------

TscProcVariable::TscProcVariable(const String& name, bool hasResult, TscScript* declaringScript, const String& typeName,
                                 TscTypeCode typeCode)
    : TscCustomVariable(name, typeName, typeCode), HasResult(hasResult), localScript_(new TscScript(nullptr)) {
    ReadOnly = true;
    localScript_->Parent = declaringScript;
    if (hasResult) {
        auto* result = new TscVariable(L"Result", typeName, typeCode);
        localScript_->Add(L"Result", result);
        Target = result;
    }
}

TscProcVariable::~TscProcVariable() {
    // The parameters belong to this symbol's own list.
    for (Integer i = 0; i < Count(); ++i) localScript_->Remove(Items(i));
    delete localScript_;
}

Variant TscProcVariable::GetValue() {
    TscCallGuard depth;
    TscScript* local = localScript_;
    TscScript* mainProgram = nullptr;
    for (TscScript* script = local; script; script = script->Parent) {
        if (script->IsMainProgram) {
            mainProgram = script;
            break;
        }
    }
    const bool wasExecuting = Executing;
    TscScript* wasRunning = mainProgram ? mainProgram->RunningProgram : nullptr;
    const TScopeExit restore([&] {
        local->ExitFlag = local->Terminated = local->Running = false;
        local->BreakFlag = local->ContinueFlag = false;
        if (mainProgram) mainProgram->RunningProgram = wasRunning;
        Executing = wasExecuting;
    });
    Executing = true;
    if (mainProgram) mainProgram->RunningProgram = local;
    local->ExitFlag = local->Terminated = false;
    local->BreakFlag = local->ContinueFlag = false;
    local->Running = true;
    local->RootStatement()->Execute();
    return HasResult ? static_cast<TscCustomVariable*>(Target)->GetValue() : Null;
}

Integer TscProcVariable::SaveLocals() {
    if (localsOfCount_ != localScript_->Count()) {
        locals_.clear();
        for (Integer i = 0; i < localScript_->Count(); ++i) {
            auto* item = dynamic_cast<TscCustomVariable*>(localScript_->Items(i));
            if (dynamic_cast<TscVariable*>(item) || dynamic_cast<TscParamItem*>(item)) locals_.push_back(item);
        }
        localsOfCount_ = localScript_->Count();
    }
    for (TscCustomVariable* item : locals_) savedValues_.emplace_back(item, item->Value);
    return static_cast<Integer>(locals_.size());
}

void TscProcVariable::RestoreLocals(Integer count) {
    const size_t first = savedValues_.size() - static_cast<size_t>(count);
    for (size_t i = first; i < savedValues_.size(); ++i) {
        savedValues_[i].first->Value = std::move(savedValues_[i].second);
    }
    savedValues_.resize(first);
}
