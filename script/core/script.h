// The script object: a program's source, language, symbol table, compiled
// statements and run-time flags. It is also the scope of every script
// procedure: each procedure owns a local script whose parent is the script
// that declared it, so names are looked up outward along that chain.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/rtl/component.h"
#include "framework/rtl/events.h"
#include "framework/rtl/string_lists.h"
#include "script/core/symbols.h"

class TscScript;
class TscStatement;
class TscRunGuard;
class TscClassVariable;
class TscMethodHelper;

using TscGetUnitEvent = TEvent<void(TscScript* Sender, const String& UnitName, String& UnitText)>;
using TscRunLineEvent = TEvent<void(TscScript* Sender, const String& UnitName, const String& SourcePos)>;

// Callbacks through which host modules answer their members, by upper-case
// member name ("ADD"; indexed properties "ITEMS.GET", "ITEMS.SET"). ClassType is
// the class the member was registered for.
using TscMethodCallback =
    TEvent<Variant(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller)>;
// The arguments come packed in a variant array; by-reference ones are written
// back from it after the call.
using TscArrayCallback =
    TEvent<Variant(TObject* Instance, TClass ClassType, const String& MethodName, Variant& Params)>;
using TscPropertyGetter = TEvent<Variant(TObject* Instance, TClass ClassType, const String& PropName)>;
using TscPropertySetter =
    TEvent<void(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value)>;

// Owner tag of the symbols that host modules register: kept by Clear.
constexpr std::intptr_t kModuleOwnerTag = 1;

class TscScript : public TComponent, public IscSymbolScope {
    QV_CLASS(TscScript, TComponent)
public:
    explicit TscScript(TComponent* AOwner);
    ~TscScript() override;

    // ---- published ----
    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* value);  // copies the lines
    const String& SyntaxType() const { return syntaxType_; }
    void SetSyntaxType(const String& value) { syntaxType_ = value; }
    TscGetUnitEvent OnGetUnit() const { return onGetUnit_; }
    void SetOnGetUnit(TscGetUnitEvent value) { onGetUnit_ = value; }
    TscGetUnitEvent OnGetILUnit() const { return onGetILUnit_; }
    void SetOnGetILUnit(TscGetUnitEvent value) { onGetILUnit_ = value; }
    TscRunLineEvent OnRunLine() const { return onRunLine_; }
    void SetOnRunLine(TscRunLineEvent value);
    // Whether any script has an OnRunLine handler: while none has, statements
    // look for none.
    static bool AnyRunLineHandler() { return runLineHandlers_.load(std::memory_order_relaxed) != 0; }

    // ---- items: sorted by name (case ignored); a new item goes before its
    // namesakes, so lookups find the newest. The script owns them. ----
    void Add(const String& name, TObject* item);
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    TObject* Items(Integer index) const;
    // Takes the item out without freeing it.
    void Remove(TObject* item);
    // Frees every item but the module instances and the symbols with the module
    // owner tag; clears the program and the error.
    void Clear();
    // Frees the symbols stamped with `owner` (last first); clears the program.
    void ClearItems(std::intptr_t owner);

    // ---- lookup ----
    // A symbol of this script only (module instances are no symbols).
    TscCustomVariable* FindLocal(const String& name) const;
    // FindLocal here, then outward through Parent.
    TscCustomVariable* Find(const String& name) const override;
    TscClassVariable* FindClass(const String& name) const;
    TClass FindHostClass(const String& name) const override;

    // ---- registration (nothing replaces a name Find already finds) ----
    void AddType(const String& name, TscTypeCode typeCode);
    TscClassVariable* AddClass(TClass aClass, const String& ancestorName);
    void AddConst(const String& name, const String& typeName, const Variant& value);
    void AddVariable(const String& name, const String& typeName, const Variant& value);
    // An object the script may use; one reached through `source` (which frees
    // it) loses its handle with the handle of `source`.
    void AddObject(const String& name, TObject* object, const TObject* source = nullptr);
    void AddEnum(const String& typeName, const String& names);
    void AddEnumSet(const String& typeName, const String& names);
    TscMethodHelper* AddMethod(const String& syntax, const String& category, const String& description,
                               TscMethodCallback callEvent);
    TscMethodHelper* AddMethodParamArray(const String& syntax, const String& category, const String& description,
                                         TscArrayCallback callEvent);
    void CreateRTTIModules();
    void ClearRTTIModules();

    // ---- compiling and running ----
    // Compiles Lines in the language SyntaxType into this script's items and
    // program (adding to what is there). False with ErrorMessage, ErrorPosition
    // and ErrorUnit describing the first error. An unknown language, a grammar
    // that names a rule it lacks and a unit file that cannot be read raise.
    bool Compile();  // in script/compiler/compile.cpp
    // Runs the program. The run flags are cleared before and after, also when an
    // exception leaves, which propagates.
    void Execute();
    // Calls a procedure or function of this script with the elements of `params`
    // (a variant array, or anything else for none); Null when the name is no
    // script procedure.
    Variant CallFunction(const String& name, const Variant& params);
    // The same, then copies each parameter's value back into `params`.
    Variant CallFunctionByRef(const String& name, Variant& params);
    // Calls the first OnRunLine up the chain of scripts, with this script as Sender.
    void RunLine(const String& unitName, const String& sourcePos);
    // Stops this script and every procedure's local script before their next statement.
    void Terminate();
    // Records that line of `sourcePos` holds a statement of `unitName`.
    void AddCodeLine(const String& unitName, const String& sourcePos);

    TscStatement* RootStatement() const { return rootStatement_.get(); }
    TStringList* CodeLines() const;

    TscScript* Parent = nullptr;  // not owned
    std::intptr_t OwnerTag = 0;
    bool IsMainProgram = false;
    TscScript* RunningProgram = nullptr;  // not owned
    bool ExtendedIdentChars = false;
    bool BreakFlag = false;
    bool ContinueFlag = false;
    bool ExitFlag = false;
    bool Terminated = false;
    bool Running = false;
    // The limits of the run this script's statements belong to while they run
    // (set by Execute and by procedure calls); not owned.
    TscRunGuard* RunGuard = nullptr;
    String ErrorMessage;
    String ErrorPosition;
    String ErrorUnit;
    bool ModulesCreated = false;

private:
    struct Item {
        String name;
        std::unique_ptr<TObject> object;
    };
    // By upper-case name; a new item goes before its namesakes.
    using TItems = std::multimap<String, Item>;
    struct TCodeLineUnit;

    TscCustomVariable* FindKey(const String& key) const;
    // The items in list order, for access by index; rebuilt after a change.
    const std::vector<TItems::const_iterator>& Order() const;
    // Frees the items `free` accepts, the last first.
    template <class Predicate>
    void FreeItems(Predicate free);
    void ClearProgram();
    // Adds the symbol unless Find finds the name; frees it otherwise.
    void AddNew(TscCustomVariable* symbol);
    void AddEnumValues(const String& typeName, const String& names, bool asSet);

    std::unique_ptr<TStringList> lines_;
    String syntaxType_ = L"PascalScript";
    TscGetUnitEvent onGetUnit_;
    TscGetUnitEvent onGetILUnit_;
    TscRunLineEvent onRunLine_;
    static std::atomic<Integer> runLineHandlers_;  // scripts whose onRunLine_ is assigned
    TItems items_;
    mutable std::vector<TItems::const_iterator> order_;
    mutable bool orderValid_ = true;
    std::unique_ptr<TscStatement> rootStatement_;
    std::unique_ptr<TStringList> codeLines_;
    // Lines gathered by AddCodeLine, by unit name, written into codeLines_ when
    // it is read.
    mutable std::map<String, std::unique_ptr<TCodeLineUnit>> codeLineUnits_;
    mutable bool codeLinesPending_ = false;
};

// Base of the host modules: each registers its classes, functions and
// constants into the script it is made for.
class TscRTTIModule : public TObject {
    QV_CLASS(TscRTTIModule, TObject)
public:
    explicit TscRTTIModule(TscScript* AScript) : Script(AScript) {}
    TscScript* Script;
};

using TscRTTIModuleClass = TClassOf<TscRTTIModule, TscScript*>;

// The process-wide list of host module classes, in the order their units
// started; nullptr once shut-down has begun.
std::vector<TscRTTIModuleClass>* RTTIModuleList();

// A script procedure or function. Its parameters (owned here) and its "Result"
// variable are symbols of its local script; its body is that script's program.
// The parameters, local variables and result lie in an array that the symbols
// address by index: the procedure's own, which keeps the values from one call
// to the next, and for a call made while another runs (recursion) a frame of
// its own that starts from the running call's values.
class TscProcVariable : public TscCustomVariable {
    QV_CLASS(TscProcVariable, TscCustomVariable)
public:
    TscProcVariable(const String& name, bool hasResult, TscScript* declaringScript, const String& typeName,
                    TscTypeCode typeCode);
    ~TscProcVariable() override;

    // Runs the body with the arguments the parameters hold, then gives each
    // parameter its value at the end of the call; the function's result, Null
    // for a procedure.
    Variant GetValue() override;
    void SetValue(const Variant&) override {}
    // Runs the body: the first `count` parameters take the `arguments` (moved
    // from; read-only ones keep their value), the others and the locals the
    // values they hold (those of the running call in a recursive call, else
    // those the last call left). Where `results` is given,
    // the value at the end of the call of each by-reference parameter among the
    // first `count` (of each one with `everyParameter`) is moved into its entry.
    Variant Call(Variant* arguments, Integer count, Variant* results, bool everyParameter = false);

    TscScript* LocalScript() const { return localScript_.get(); }
    bool Executing = false;
    bool HasResult;

private:
    // Gives each parameter (first, in order) and local variable its slot.
    void PlaceLocals();

    std::unique_ptr<TscScript> localScript_;
    std::vector<TscCustomVariable*> locals_;  // by slot
    std::vector<Variant> kept_;               // by slot: the values between calls
    size_t slotCount_ = 0;                    // kept_.size()
    Integer localsOfCount_ = -1;              // the local script's item count they were placed at
    Integer resultSlot_ = -1;                 // the slot of a plain "Result" variable
    Variant* frame_ = nullptr;                // the slots of the running call, else kept_
};
