/*
 * Keeps a script's symbols in a map sorted by upper-case name, and runs its program and
 * procedures. Registration stamps each symbol with the OwnerTag in force, by which groups of
 * symbols are freed later; lookup starts in one script and goes outward through Parent. A
 * procedure runs as the program of a local script: Call finds the run guard up that chain, readies
 * the value slots and flags, executes the local root statement and puts the state back however the
 * call ends. Access by index and the code line list are both brought up to date when they are next
 * read.
 */
#include "script/core/script.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "script/core/host_classes.h"
#include "script/core/run_guard.h"
#include "script/core/statements.h"
#include "script/core/type_rules.h"

QV_DEFINE_CLASS(TscScript) {
    c.Property(L"Lines", &TscScript::Lines, &TscScript::SetLines);
    // The default repeats the value syntaxType_ starts with in the class, so the two have to
    // change together.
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

// Gives a reference to the pointer itself, so that RTTIModuleList can fill it in and StopModules
// can empty it. Being local to the function, it is ready even when start-up code of another unit
// asks first.
std::vector<TscRTTIModuleClass>*& ModuleList() {
    static std::vector<TscRTTIModuleClass>* list = nullptr;
    return list;
}

void StopModules() {
    // Keeps a later RTTIModuleList from making a new list that nothing would delete; it returns
    // nullptr instead.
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
      lines_(std::make_unique<TStringList>()),
      rootStatement_(std::make_unique<TscStatement>(this, String(), String())),
      codeLines_(std::make_unique<TStringList>()) {}

std::atomic<Integer> TscScript::runLineHandlers_{0};

TscScript::~TscScript() {
    // Takes this script out of runLineHandlers_ if it had a handler. Otherwise AnyRunLineHandler
    // would stay true after the script is gone.
    SetOnRunLine(nullptr);
    Clear();
    ClearRTTIModules();
    // What Clear keeps (module symbols while no modules were made) goes now.
    FreeItems([](TObject*) { return true; });
}

void TscScript::SetLines(TStrings* value) { lines_->Assign(value); }

void TscScript::SetOnRunLine(TscRunLineEvent value) {
    // Counts only a change between having a handler and having none: going from none to a handler
    // adds 1, replacing one handler by another adds nothing, and going back to none subtracts 1.
    if (value.Assigned() != onRunLine_.Assigned()) runLineHandlers_ += value.Assigned() ? 1 : -1;
    onRunLine_ = value;
}

void TscScript::Add(const String& name, TObject* item) {
    // The tag in force now decides which call frees the symbol later: Clear spares
    // kModuleOwnerTag, ClearItems picks one tag. Items that are no symbols get no tag.
    if (auto* symbol = dynamic_cast<TscCustomVariable*>(item)) symbol->OwnerTag = OwnerTag;
    String key = NameKey(name);
    // Before its namesakes, so that lookups find the newest.
    const auto at = items_.lower_bound(key);
    // The hint is the first entry with an equal key, and the new one goes right before it. A plain
    // emplace would put it behind its equals, and lookups would find the oldest.
    items_.emplace_hint(at, std::move(key), Item{name, std::unique_ptr<TObject>(item)});
    orderValid_ = false;
}

// A multimap has no access by index, so its iterators are listed once and reused until Add, Remove
// or FreeItems clears orderValid_. Each change to items_ has to clear it: the old list would lack
// a new item, or hold the iterator of an erased one.
const std::vector<TscScript::TItems::const_iterator>& TscScript::Order() const {
    if (!orderValid_) {
        order_.clear();
        order_.reserve(items_.size());
        for (auto at = items_.begin(); at != items_.end(); ++at) order_.push_back(at);
        orderValid_ = true;
    }
    return order_;
}

TObject* TscScript::Items(Integer index) const {
    if (index < 0 || index >= Count()) {
        throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    }
    return Order()[static_cast<size_t>(index)]->second.object.get();
}

// Compares addresses item by item, as the name is not known here. An item that is not in the list
// is passed over without an error.
void TscScript::Remove(TObject* item) {
    for (auto at = items_.begin(); at != items_.end(); ++at) {
        if (at->second.object.get() == item) {
            // Taken out, not freed: the caller has it back.
            static_cast<void>(at->second.object.release());
            items_.erase(at);
            orderValid_ = false;
            return;
        }
    }
}

template <class Predicate>
void TscScript::FreeItems(Predicate free) {
    // Last first.
    for (auto at = items_.end(); at != items_.begin();) {
        --at;
        if (!free(at->second.object.get())) continue;
        // Out of the list before it goes.
        std::unique_ptr<TObject> object = std::move(at->second.object);
        // erase returns the entry after the erased one, and the --at of the next round steps from
        // there to the one before it, so no entry is skipped.
        at = items_.erase(at);
        // Cleared before object goes out of scope, so a destructor that reaches the script by
        // index already gets an order without the item.
        orderValid_ = false;
    }
}

// The gathered lines go together with the list. If they stayed pending, the next CodeLines call
// would write lines of the old program into the new list.
void TscScript::ClearProgram() {
    rootStatement_->Clear();
    codeLines_->Clear();
    codeLineUnits_.clear();
    codeLinesPending_ = false;
}

void TscScript::Clear() {
    FreeItems([](TObject* object) {
        // Module instances carry no owner tag, so they are told by their class. An item that is
        // neither a module nor a symbol is freed.
        if (dynamic_cast<TscRTTIModule*>(object)) return false;
        auto* symbol = dynamic_cast<TscCustomVariable*>(object);
        return !symbol || symbol->OwnerTag != kModuleOwnerTag;
    });
    ClearProgram();
    ErrorMessage.clear();
    ErrorPosition.clear();
    ErrorUnit.clear();
}

// Items that are no symbols stay whatever the owner is, and unlike Clear this leaves the error
// fields as they are.
void TscScript::ClearItems(std::intptr_t owner) {
    FreeItems([owner](TObject* object) {
        auto* symbol = dynamic_cast<TscCustomVariable*>(object);
        return symbol && symbol->OwnerTag == owner;
    });
    ClearProgram();
}

// ---- lookup --------------------------------------------------------------------

TscCustomVariable* TscScript::FindKey(const String& key) const {
    const auto at = items_.lower_bound(key);
    if (at == items_.end() || at->first != key) return nullptr;
    // Looks at the newest item under the key and no further: if that one is no symbol, the result
    // is nullptr even when an older namesake is.
    return dynamic_cast<TscCustomVariable*>(at->second.object.get());
}

TscCustomVariable* TscScript::FindLocal(const String& name) const { return FindKey(NameKey(name)); }

TscCustomVariable* TscScript::Find(const String& name) const {
    const String key = NameKey(name);
    // The nearest script wins, so a local name hides the same name further out. The key is the
    // same for each script and is built once.
    for (const TscScript* script = this; script; script = script->Parent) {
        if (TscCustomVariable* symbol = script->FindKey(key)) return symbol;
    }
    return nullptr;
}

// Goes by the first symbol Find meets. A nearer variable with the name of a class therefore hides
// the class, and the result is nullptr.
TscClassVariable* TscScript::FindClass(const String& name) const { return dynamic_cast<TscClassVariable*>(Find(name)); }

TClass TscScript::FindHostClass(const String& name) const {
    const TscClassVariable* hostClass = FindClass(name);
    return hostClass ? hostClass->HostClass : nullptr;
}

// ---- registration --------------------------------------------------------------

void TscScript::AddNew(TscCustomVariable* symbol) {
    // Find looks through the parents too, so a name known further out also keeps the symbol out.
    // The symbol is then freed, and a caller must not use it after this call.
    if (Find(symbol->Name())) {
        delete symbol;
        return;
    }
    Add(symbol->Name(), symbol);
}

void TscScript::AddType(const String& name, TscTypeCode typeCode) { AddNew(new TscTypeVariable(name, name, typeCode)); }

TscClassVariable* TscScript::AddClass(TClass aClass, const String& ancestorName) {
    // nullptr stands for a missing class and for a name already taken alike, so a caller has to
    // check the result before adding members to it.
    if (!aClass || Find(aClass->ClassName())) return nullptr;
    auto* hostClass = new TscClassVariable(aClass, ancestorName);
    hostClass->Script = this;
    Add(aClass->ClassName(), hostClass);
    // Copied once, at registration. The ancestor has to be registered before its descendants, and
    // a default property set on it later does not reach them.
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

void TscScript::AddObject(const String& name, TObject* object, const TObject* source) {
    // With no object the type falls back to TObject. When the name is taken, AddVariable does
    // nothing and the earlier object stays in place.
    AddVariable(name, object ? object->ClassName() : String(L"TObject"), ObjectToVariant(object, source));
}

void TscScript::AddEnumValues(const String& typeName, const String& names, bool asSet) {
    Add(typeName, new TscVariable(typeName, typeName, tcEnum));
    Integer index = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = names.find(L',', start);
        const String name = Trim(names.substr(start, comma == String::npos ? String::npos : comma - start));
        auto* value = new TscVariable(name, typeName, tcEnum);
        // For the names "a, b, c" an enum gets the values 0, 1, 2, and a set gets one bit for each
        // name: 1, 2, 4.
        value->Value = asSet ? Integer(1u << (index & 31)) : index;
        value->ReadOnly = true;
        Add(name, value);
        ++index;
        // Tested after the value is added, because the last name has no comma behind it and would
        // otherwise be lost.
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

// Builds the method as AddMethod does, but sets ArrayCallback and leaves Callback unassigned.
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
    // While this is set, Add stamps the symbols that the module constructors register. Clear and
    // ClearRTTIModules know them by it later.
    OwnerTag = kModuleOwnerTag;
    // Runs also when a module constructor throws. With the tag left on, symbols added afterwards
    // would count as module symbols, and Clear would keep them.
    const TScopeExit resetTag([this] { OwnerTag = 0; });
    if (modules) {
        for (const TscRTTIModuleClass& moduleClass : *modules) Add(String(), moduleClass.Create(this));
    }
    ModulesCreated = true;
}

void TscScript::ClearRTTIModules() {
    if (!ModulesCreated) return;
    FreeItems([](TObject* object) {
        auto* symbol = dynamic_cast<TscCustomVariable*>(object);
        return dynamic_cast<TscRTTIModule*>(object) || (symbol && symbol->OwnerTag == kModuleOwnerTag);
    });
    // Lets CreateRTTIModules build the instances and their symbols afresh.
    ModulesCreated = false;
}

// ---- compiling and running -------------------------------------------------------

// Compile is defined with the compiler, in script/compiler/compile.cpp.

// ---- running -------------------------------------------------------------------

void TscScript::Execute() {
    // A run of its own unless this script already runs (a host callback that
    // executes it again).
    std::optional<TscRunGuard> run;
    TscRunGuard* const outerRun = RunGuard;
    // An Execute inside a run keeps the guard of that run, so its procedure calls go on counting
    // toward the same limit instead of starting again at 0.
    if (!RunGuard) RunGuard = &run.emplace();
    // Break and continue outside any loop stop the program; they must not stay
    // set for the next run.
    const TScopeExit reset([this, outerRun] {
        ExitFlag = Terminated = Running = false;
        BreakFlag = ContinueFlag = false;
        // reset is declared after run and so is destroyed before it: RunGuard no longer points at
        // the guard when the guard goes.
        RunGuard = outerRun;
    });
    ExitFlag = Terminated = false;
    BreakFlag = ContinueFlag = false;
    Running = true;
    // Stays set after the run. Call searches the chain for the nearest script marked this way and
    // keeps its RunningProgram up to date.
    IsMainProgram = true;
    rootStatement_->Execute();
}

Variant TscScript::CallFunction(const String& name, const Variant& params) {
    // Searches this script alone, so a procedure declared in a parent is not found here.
    auto* proc = dynamic_cast<TscProcVariable*>(FindLocal(name));
    if (!proc) return Null;
    if (VarIsArray(params)) {
        const Integer high = VarArrayHighBound(params, 1);
        // The high bound is the last index, hence the <=: two elements give 1, and parameters 0
        // and 1 are set. A parameter without an element goes into the call with the value it
        // holds.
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
        // By now GetValue has written the end value of each parameter that is not read-only back
        // into it, and that is what is read here. Elements beyond the last parameter are left
        // alone.
        for (Integer i = 0; i <= high && i < proc->Count(); ++i) params.SetElement({i}, proc->Params(i)->GetValue());
    }
    return result;
}

void TscScript::RunLine(const String& unitName, const String& sourcePos) {
    for (TscScript* script = this; script; script = script->Parent) {
        if (script->onRunLine_.Assigned()) {
            // The nearest handler takes the line and the search ends, so a handler further out is
            // not called as well.
            script->onRunLine_(this, unitName, sourcePos);
            return;
        }
    }
}

// Reaches procedures declared inside procedures too, since each local script goes through its own
// items in turn. Parents are not touched. The flags last until Execute or a TCallFrame clears
// them.
void TscScript::Terminate() {
    ExitFlag = true;
    Terminated = true;
    for (const auto& [key, item] : items_) {
        if (auto* proc = dynamic_cast<TscProcVariable*>(item.object.get())) proc->LocalScript()->Terminate();
    }
}

// Code lines are gathered per unit here, each line once, and written into the
// list when it is read: a search and a copy of the whole entry per statement
// would make compiling quadratic.
struct TscScript::TCodeLineUnit {
    String Name;
    // Holds the same lines as Value, so that a duplicate is found without searching the text.
    std::unordered_set<String> Lines;
    String Value;  // "12,15,"
    // False while Value has lines that the entry in codeLines_ lacks.
    bool Written = true;
};

void TscScript::AddCodeLine(const String& unitName, const String& sourcePos) {
    // The key ignores case, so Main and MAIN gather into one unit, under the spelling that opened
    // it.
    const String key = NameKey(unitName);
    auto found = codeLineUnits_.find(key);
    if (found == codeLineUnits_.end()) {
        // Start from what the list holds for the unit.
        auto unit = std::make_unique<TCodeLineUnit>();
        unit->Name = unitName;
        const Integer index = codeLines_->IndexOfName(unitName);
        if (index >= 0) {
            const String entry = codeLines_->Strings(index);
            const size_t equals = entry.find(L'=');
            unit->Value = equals == String::npos ? String() : entry.substr(equals + 1);
            // Splits the text at the commas. With "12,15," the first round takes 12 and sets start
            // to 3, the second takes 15 and sets start to 6, which is the size and ends the loop.
            for (size_t start = 0; start < unit->Value.size();) {
                const size_t comma = unit->Value.find(L',', start);
                const size_t end = comma == String::npos ? unit->Value.size() : comma;
                unit->Lines.insert(unit->Value.substr(start, end - start));
                start = end + 1;
            }
        } else {
            // The entry is made at once, still empty, so its place in the list follows from when
            // the unit first came up and not from when the lines are written.
            codeLines_->Add(unitName + L"=");
        }
        found = codeLineUnits_.emplace(key, std::move(unit)).first;
    }
    TCodeLineUnit& unit = *found->second;
    // Drops the column: "12:5" gives "12". Without a colon, find returns npos and the whole text
    // is kept.
    const String line = sourcePos.substr(0, sourcePos.find(L':'));
    // Several statements may stand on one line. The first one records it, and the rest leave the
    // unit as it is, with nothing new to write.
    if (!unit.Lines.insert(line).second) return;
    unit.Value += line;
    unit.Value += L',';
    unit.Written = false;
    codeLinesPending_ = true;
}

// Writes the gathered lines out before returning, through mutable members as the method is const.
// A caller that keeps the pointer does not see lines added later until CodeLines is called again.
TStringList* TscScript::CodeLines() const {
    if (codeLinesPending_) {
        for (auto& [key, unit] : codeLineUnits_) {
            if (unit->Written) continue;
            const Integer index = codeLines_->IndexOfName(unit->Name);
            if (index >= 0) {
                // The entry keeps the name it has.
                const String entry = codeLines_->Strings(index);
                codeLines_->SetStrings(index, entry.substr(0, entry.find(L'=')) + L"=" + unit->Value);
            } else {
                codeLines_->Add(unit->Name + L"=" + unit->Value);
            }
            unit->Written = true;
        }
        codeLinesPending_ = false;
    }
    // The caller may change the list: gathering starts again from it.
    codeLineUnits_.clear();
    return codeLines_.get();
}

// ---- procedures ----------------------------------------------------------------

TscProcVariable::TscProcVariable(const String& name, bool hasResult, TscScript* declaringScript, const String& typeName,
                                 TscTypeCode typeCode)
    : TscCustomVariable(name, typeName, typeCode),
      HasResult(hasResult),
      localScript_(std::make_unique<TscScript>(nullptr)) {
    ReadOnly = true;
    // Names not found among the locals resolve in the declaring script through this link, and Call
    // follows it to find the main program and the run guard.
    localScript_->Parent = declaringScript;
    if (hasResult) {
        auto* result = new TscVariable(L"Result", typeName, typeCode);
        localScript_->Add(L"Result", result);
        // The local script owns the variable; Target just points at it. PlaceLocals and Call use
        // it to find the result.
        Target = result;
    }
}

// The local script frees what is in its list, so the parameters are taken out while it still
// exists. Otherwise they would be freed twice.
TscProcVariable::~TscProcVariable() {
    // The parameters belong to this symbol's own list.
    for (Integer i = 0; i < Count(); ++i) localScript_->Remove(Items(i));
}

namespace {

// What one call of a script procedure changes on the procedure and the scripts
// around it, put back when the call ends however it ends. (A class of its own
// rather than a scope guard: it runs on every call.)
class TCallFrame {
public:
    TCallFrame(bool& executing, TscScript* local, TscScript* mainProgram, TscRunGuard* run, Variant*& frame,
               Variant* slots)
        : executing_(executing),
          wasExecuting_(executing),
          local_(local),
          mainProgram_(mainProgram),
          wasRunning_(mainProgram ? mainProgram->RunningProgram : nullptr),
          wasRun_(local->RunGuard),
          frame_(frame),
          wasFrame_(frame) {
        // The old state was saved by the initialisers above, so the overwriting has to wait until
        // the body. mainProgram is null when no script up the chain was run by Execute, and
        // RunningProgram is then left out.
        executing = true;
        if (mainProgram) mainProgram->RunningProgram = local;
        local->RunGuard = run;
        local->ExitFlag = local->Terminated = false;
        local->BreakFlag = local->ContinueFlag = false;
        local->Running = true;
        frame = slots;
    }
    ~TCallFrame() {
        frame_ = wasFrame_;
        local_->ExitFlag = local_->Terminated = local_->Running = false;
        local_->BreakFlag = local_->ContinueFlag = false;
        local_->RunGuard = wasRun_;
        if (mainProgram_) mainProgram_->RunningProgram = wasRunning_;
        // In a recursive call the inner frame saved true and the outer one false, so Executing
        // drops to false when the outer call ends and not before.
        executing_ = wasExecuting_;
    }
    TCallFrame(const TCallFrame&) = delete;
    TCallFrame& operator=(const TCallFrame&) = delete;

private:
    bool& executing_;
    const bool wasExecuting_;
    TscScript* const local_;
    TscScript* const mainProgram_;
    TscScript* const wasRunning_;
    TscRunGuard* const wasRun_;
    Variant*& frame_;
    Variant* const wasFrame_;
};

// The slots of a call made while another call of the same procedure runs: on
// the stack for a few, else on the heap.
class TFrameSlots {
public:
    // This is raw memory: no Variant exists in it until AddTaken or AddCopy builds one. Up to four
    // slots fit inline, so a call that is not nested, which asks for 0, allocates nothing.
    explicit TFrameSlots(size_t count)
        : slots_(count <= kInline ? reinterpret_cast<Variant*>(inline_)
                                  : static_cast<Variant*>(::operator new(count * sizeof(Variant)))) {}
    ~TFrameSlots() {
        // Destroys the made_ values that were built, last first. made_ goes up after a value is
        // built, so when a copy throws halfway, the slots not yet built are left alone.
        for (size_t i = made_; i-- > 0;) slots_[i].~Variant();
        if (slots_ != reinterpret_cast<Variant*>(inline_)) ::operator delete(slots_);
    }
    TFrameSlots(const TFrameSlots&) = delete;
    TFrameSlots& operator=(const TFrameSlots&) = delete;

    void AddTaken(Variant& value) {
        new (&slots_[made_]) Variant(TakeOf(value));
        ++made_;
    }
    void AddCopy(const Variant& value) {
        new (&slots_[made_]) Variant(CopyOf(value));
        ++made_;
    }
    Variant* Data() { return slots_; }
    Variant& operator[](size_t index) { return slots_[index]; }

private:
    static constexpr size_t kInline = 4;
    // A byte array alone need not be aligned strictly enough for a Variant.
    alignas(Variant) unsigned char inline_[kInline * sizeof(Variant)];
    Variant* const slots_;
    size_t made_ = 0;
};

}  // namespace

namespace {

// A value a call gives back from its slots: taken from slots of its own (a
// nested call's), copied from those kept between calls.
[[gnu::always_inline]] inline Variant Taken(Variant& slot, bool ownSlots) {
    if (ownSlots) return TakeOf(slot);
    return CopyOf(slot);
}

// A run made for a call from the host while no run of its scripts is going on,
// held by the outermost script for the length of the call.
class TOwnRun {
public:
    explicit TOwnRun(TscScript* outermost) : outermost_(outermost) { outermost->RunGuard = &guard_; }
    // Plain nullptr restores the old state, because Call makes a run here when it found no guard
    // on the whole chain, the outermost script included.
    ~TOwnRun() { outermost_->RunGuard = nullptr; }
    TOwnRun(const TOwnRun&) = delete;
    TOwnRun& operator=(const TOwnRun&) = delete;
    TscRunGuard& Guard() { return guard_; }

private:
    TscScript* const outermost_;
    TscRunGuard guard_;
};

}  // namespace

Variant TscProcVariable::GetValue() {
    const Integer count = Count();
    std::vector<Variant> values;
    values.reserve(static_cast<size_t>(count));
    // Call moves from its arguments, so it is given copies and not the parameters' own values.
    for (Integer i = 0; i < count; ++i) values.push_back(Params(i)->Ref());
    // One array serves both ways: Call takes the arguments out before the body runs and fills in
    // the results after it.
    Variant result = Call(values.data(), count, values.data(), true);
    for (Integer i = 0; i < count; ++i) {
        if (!Params(i)->ReadOnly) Params(i)->Ref() = std::move(values[static_cast<size_t>(i)]);
    }
    return result;
}

Variant TscProcVariable::Call(Variant* arguments, Integer count, Variant* results, bool everyParameter) {
    // A changed item count means symbols have come or gone since the last placing; the count
    // starts at -1, so the first call places too. While a call runs this has to wait, as the slots
    // in use would move under it.
    if (localsOfCount_ != localScript_->Count() && !Executing) PlaceLocals();
    TscScript* const local = localScript_.get();
    TscScript* mainProgram = nullptr;
    TscRunGuard* run = nullptr;
    TscScript* outermost = local;
    // Finds the nearest main program and the nearest guard. The search breaks off early just when
    // it has both, so if run is still null, outermost is the true end of the chain. A guard put
    // there is found by the calls the body makes, which then count on it too.
    for (TscScript* script = local; script; script = script->Parent) {
        if (!mainProgram && script->IsMainProgram) mainProgram = script;
        if (!run) run = script->RunGuard;
        outermost = script;
        if (mainProgram && run) break;
    }
    std::optional<TOwnRun> ownRun;
    if (!run) run = &ownRun.emplace(outermost).Guard();
    // Comes before the arguments are moved and the flags are set, so a refused call leaves both as
    // they were. With 999 calls running this one gets in; with 1000 it raises.
    const TscCallGuard depth(*run);
    const size_t slotCount = slotCount_;
    // A negative count passes nothing, and arguments beyond the parameters or the placed slots are
    // ignored: a count of 3 with two parameters gives 2.
    const size_t passed =
        std::min(static_cast<size_t>(std::max(count, 0)), std::min(static_cast<size_t>(Count()), slotCount));
    // The first call runs in the values the last one left; a call made while
    // one runs gets slots of its own, starting from the running call's values
    // and given up when it ends.
    const bool nested = Executing;
    // Declared before frame and so destroyed after it: frame_ points at the running call's slots
    // again before these are freed.
    TFrameSlots own(nested ? slotCount : 0);
    Variant* slots = frame_;
    if (nested) {
        // Builds a value in each slot, in slot order, before a symbol can address it. frame_ still
        // points at the running call's slots here, which is where the copies come from.
        for (size_t i = 0; i < slotCount; ++i) {
            if (i < passed && !locals_[i]->ReadOnly) {
                own.AddTaken(arguments[i]);
            } else {
                own.AddCopy(frame_[i]);
            }
        }
        slots = own.Data();
    } else {
        for (size_t i = 0; i < passed; ++i) {
            if (!locals_[i]->ReadOnly) slots[i] = std::move(arguments[i]);
        }
    }
    // From here until the return, the symbols read and write the chosen slots. The results and the
    // function value below are therefore read before the frame is put back.
    const TCallFrame frame(Executing, local, mainProgram, run, frame_, slots);
    local->RootStatement()->ExecuteList();
    if (results) {
        for (size_t i = 0; i < passed; ++i) {
            if (everyParameter || Params(static_cast<Integer>(i))->ByRef) results[i] = Taken(slots[i], nested);
        }
    }
    if (!HasResult) return Null;
    if (resultSlot_ >= 0) return Taken(slots[static_cast<size_t>(resultSlot_)], nested);
    // Reached when the result has no plain slot. Target is asked while the frame still stands, so
    // it answers for this call.
    return static_cast<TscCustomVariable*>(Target)->GetValue();
}

void TscProcVariable::PlaceLocals() {
    std::vector<TscCustomVariable*> locals;
    // The parameters come first, so that argument i belongs to slot i, as Call assumes. The
    // variables follow in the name order of the local script.
    for (Integer i = 0; i < Count(); ++i) locals.push_back(Params(i));
    resultSlot_ = -1;
    for (Integer i = 0; i < localScript_->Count(); ++i) {
        auto* variable = dynamic_cast<TscVariable*>(localScript_->Items(i));
        if (!variable) continue;
        // A result of exactly this class can be read straight from its slot; one of a derived
        // class leaves resultSlot_ at -1, and Call goes through its GetValue. With two parameters,
        // and Result as the first variable met, the slot is 2.
        if (variable == Target && variable->ClassType() == TscVariable::StaticClass()) {
            resultSlot_ = static_cast<Integer>(locals.size());
        }
        locals.push_back(variable);
    }
    // Symbols placed before keep the values they hold (symbols since removed
    // are not touched).
    std::vector<Variant> kept;
    kept.reserve(locals.size());
    for (TscCustomVariable* symbol : locals) {
        // The slot is still the one from the last placing and indexes the old kept_, so the values
        // have to be moved out before kept_ is replaced below. A symbol without a slot brings
        // along its own Value.
        const Integer slot = symbol->FrameSlot(&frame_);
        kept.push_back(slot >= 0 ? std::move(kept_[static_cast<size_t>(slot)]) : std::move(symbol->Value));
    }
    locals_ = std::move(locals);
    kept_ = std::move(kept);
    slotCount_ = kept_.size();
    // The old array is gone after the move, so frame_ has to be pointed at the new one.
    frame_ = kept_.data();
    // The symbols are given the address of frame_ and not of the array. Changing that one pointer,
    // as TCallFrame does, switches them together to the slots of another call.
    for (size_t i = 0; i < locals_.size(); ++i) locals_[i]->PlaceInFrame(&frame_, static_cast<Integer>(i));
    localsOfCount_ = localScript_->Count();
}
