// The build: the intermediate program's elements become the declarations,
// procedures and statements of the target script. Names are resolved here,
// once, so running a statement never looks a name up.
#include <memory>
#include <new>

#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "script/compiler/il_parser.h"
#include "script/core/compile_failure.h"
#include "script/core/declarations.h"
#include "script/core/host_classes.h"
#include "script/core/run_guard.h"
#include "script/core/script_messages.h"
#include "script/core/statements.h"
#include "script/core/type_rules.h"
#include "script/grammars/grammar_document.h"

String SOutOfMemory = L"Out of memory";
// The text is built from the limit itself, so the message and the check in DeclareVariable cannot
// drift apart.
String SArrayTooLarge = L"Array too large: more than " + std::to_wstring(kMaxArrayElements) + L" elements";

namespace {

// Element names are compared in lower case, so literals tested against this result must be lower
// case as well.
String NameOf(const TscXMLItem* element) { return NameLower(element->Name()); }

// Returns null when there is no such child; for optional parts only, the caller must test it.
const TscXMLItem* ChildNamed(const TscXMLItem* element, const String& name) {
    const Integer index = element->Find(name);
    return index >= 0 ? element->Items(index) : nullptr;
}

const TscXMLItem* Child(const TscXMLItem* element, Integer index) {
    // For parts the grammar must supply. Fail does not return, so a missing part ends the build
    // here before it is accessed.
    if (index >= element->Count()) Fail(SInvalidLanguage);
    return element->Items(index);
}

// The initial value of a variable of the type.
Variant InitialValue(TscTypeCode code) {
    // A variable holds a value fitting its type before its first assignment, such as 0 for an
    // integer or a class reference. Types not listed, tcVariant among them, start as Null.
    switch (code) {
    case tcBoolean: return false;
    case tcChar:
    case tcString: return String();
    case tcInteger:
    case tcFloat:
    case tcClass: return 0;
    default: return Null;
    }
}

}  // namespace

// ---- whole program -------------------------------------------------------------

void TscILParser::MakeScript() {
    // A failed build may have left entries here, so each build starts from a clean state.
    WithStack.clear();
    TargetScript->ErrorUnit.clear();
    CurrentUnit.clear();
    try {
        BuildScope(ilDoc_->Root(), TargetScript);
        // Compile judges success by ErrorMessage, which it clears before parsing; here only the
        // position is reset.
        TargetScript->ErrorPosition.clear();
    } catch (const Exception& error) {
        TargetScript->ErrorMessage = error.Message();
        // CurrentPos and CurrentUnit follow the element being built, so at this point they tell
        // where the build stopped. Builders must keep them current before any call that can fail.
        TargetScript->ErrorPosition = CurrentPos;
        TargetScript->ErrorUnit = CurrentUnit;
    } catch (const std::bad_alloc&) {
        // A program too large for the memory left is refused like any other.
        TargetScript->ErrorMessage = SOutOfMemory;
        TargetScript->ErrorPosition = CurrentPos;
        TargetScript->ErrorUnit = CurrentUnit;
    }
}

// Builds one root, which is the program, a unit or a procedure, into the given script. Procedures
// are declared in a first pass and statements built in a second, so a call may stand before the
// procedure it names. The root and its types are saved because scopes nest: a procedure's build
// must hand back those of its surroundings.
void TscILParser::BuildScope(const TscXMLItem* element, TscScript* script) {
    stackLimit_.Check();
    const TscXMLItem* savedRoot = CurrentRoot;
    const TscXMLItem* savedTypes = rootTypes_;
    const TScopeExit restore([&] {
        CurrentRoot = savedRoot;
        rootTypes_ = savedTypes;
    });
    CurrentRoot = element;
    rootTypes_ = ChildNamed(element, L"types");
    DeclareProcedures(element, script);
    // Children that are no statement or declaration, such as "types" or "parameters", are passed
    // over by Dispatch, so the parameters are not declared a second time here.
    for (Integer i = 0; i < element->Count(); ++i) Dispatch(element->Items(i), script, script->RootStatement());
}

// Looks through compound statements but not into procedures; the nested ones are declared when
// BuildScope reaches their own root.
void TscILParser::DeclareProcedures(const TscXMLItem* element, TscScript* script) {
    stackLimit_.Check();
    for (Integer i = 0; i < element->Count(); ++i) {
        const TscXMLItem* child = element->Items(i);
        const String name = NameOf(child);
        if (name == L"procedure") {
            DeclareProcedure(child, script, false);
        } else if (name == L"function") {
            DeclareProcedure(child, script, true);
        } else if (name == L"compoundstmt") {
            DeclareProcedures(child, script);
        }
    }
}

void TscILParser::CheckRedeclared(TscScript* script, const String& name) {
    // Only the script itself is searched, so a local name may hide an outer one.
    if (script->FindLocal(name)) Fail(QuotedName(SIdRedeclared, name));
}

// Declares the heading only; the body is built later, when Dispatch meets the same element and
// finds this variable by name.
void TscILParser::DeclareProcedure(const TscXMLItem* element, TscScript* script, bool isFunction) {
    CurrentPos = element->Prop(L"pos");
    String name;
    String typeName;
    TscTypeCode typeCode = tcVariant;
    bool hasResult = false;
    if (isFunction) {
        const TscXMLItem* type = ChildNamed(element, L"type");
        // A function without a type returns a Variant. With "void" there is no result, and the
        // type code keeps its tcVariant start value without being resolved.
        typeName = type ? type->Prop(L"text") : String(L"Variant");
        // An unknown result type is thus reported at the type and not at the start of the
        // function.
        if (type) CurrentPos = type->Prop(L"pos");
        hasResult = !SameText(typeName, L"void");
        if (hasResult) typeCode = ResolveTypeCode(typeName);
        const TscXMLItem* nameItem = ChildNamed(element, L"name");
        if (!nameItem) Fail(SInvalidLanguage);
        name = nameItem->Prop(L"text");
    } else {
        name = Child(element, 0)->Prop(L"text");
    }
    CheckRedeclared(script, name);
    auto proc = std::make_unique<TscProcVariable>(name, hasResult, script, typeName, typeCode);
    proc->SourcePos = element->Prop(L"pos");
    proc->UnitName = CurrentUnit;
    TscProcVariable* declared = proc.get();
    // The script takes the object over at release; declared remains as a plain pointer for adding
    // the parameters.
    script->Add(name, proc.release());
    if (const TscXMLItem* parameters = ChildNamed(element, L"parameters")) DeclareParameters(parameters, declared);
}

void TscILParser::DeclareParameters(const TscXMLItem* parameters, TscProcVariable* proc) {
    TscScript* local = proc->LocalScript();
    // By-reference marks come in two sizes: "varparams" covers the whole next "var" group,
    // "varparam" only the next name. With varparams, var(a, b), var(c), both a and b are by
    // reference and c by value.
    bool groupByRef = false;
    for (Integer g = 0; g < parameters->Count(); ++g) {
        const TscXMLItem* group = parameters->Items(g);
        const String groupName = NameOf(group);
        if (groupName == L"varparams") {
            groupByRef = true;
            continue;
        }
        if (groupName != L"var") continue;
        bool nextByRef = false;
        // Split once per group, so a long list of names is not scanned again for each of them.
        const TDeclarationParts parts(group);
        for (Integer i = 0; i < group->Count(); ++i) {
            const TscXMLItem* item = group->Items(i);
            const String itemName = NameOf(item);
            if (itemName == L"varparam") {
                nextByRef = true;
                continue;
            }
            if (itemName != L"ident") continue;
            const String name = item->Prop(L"text");
            CurrentPos = item->Prop(L"pos");
            CheckRedeclared(local, name);
            // No statement list is passed, so an initial value is computed at once and not
            // assigned by a statement at run time.
            TscCustomVariable* param = DeclareVariable(parts, local, groupByRef || nextByRef, true, nullptr, name);
            // The cast holds because isParam is true, which makes DeclareVariable create a
            // TscParamItem. Value is the declared default here, or the initial value of the type
            // if there is none.
            static_cast<TscParamItem*>(param)->DefaultValue = param->Value;
            // The same object is entered twice: in the procedure's parameter list, and in the
            // local script, where the body finds it by name.
            proc->Add(param);
            local->Add(name, param);
            nextByRef = false;
        }
        groupByRef = false;
    }
}

// ---- names and types -----------------------------------------------------------

TscTypeCode TscILParser::ResolveTypeCode(String& typeName) {
    // The "types" of the root being built were found when its build began.
    const TscXMLItem* localTypes = CurrentRoot ? rootTypes_ : nullptr;
    // typeName is both input and output: an alias is replaced by the type it stands for. The
    // aliases of the current root go before those of the grammar.
    String alias = TypeOfAlias(localTypes, typeName);
    if (alias.empty()) alias = TypeOfAlias(grammarTypes_, typeName);
    if (!alias.empty()) typeName = alias;
    const TscTypeCode code = TypeCodeOf(typeName, TargetScript);
    // tcClass alone does not prove that the class exists, so it is looked up before anything is
    // declared with it.
    if (code == tcClass && !TargetScript->FindClass(typeName)) Fail(QuotedName(SUnknownType, typeName));
    return code;
}

TscCustomVariable* TscILParser::FindOrDeclare(TscScript* script, const String& name) {
    if (TscCustomVariable* symbol = script->Find(name)) return symbol;
    if (DeclareRequired) Fail(QuotedName(SIdUndeclared, name));
    auto* variable = new TscVariable(name, L"Variant", tcVariant);
    // An undeclared variable goes into the target script even when a procedure is being built, so
    // its other procedures share it. This happens only while DeclareRequired is off.
    TargetScript->Add(name, variable);
    return variable;
}

void TscILParser::CheckAssignable(const TscCustomVariable& target, const TscCustomVariable& source) {
    // Used for assignments, initial values and the bounds of loops, so they follow the same type
    // rules and give the same message.
    if (!IsCompatible(target, source, TargetScript)) {
        Fail(SIncompatibleTypes + L": '" + target.TypeText() + L"', '" + source.TypeText() + L"'");
    }
}

TscILParser::TDeclarationParts::TDeclarationParts(const TscXMLItem* element) : Element(element) {
    const Integer count = element->Count();
    if (const Integer type = element->Find(L"type"); type >= 0) {
        Type = element->Items(type);
        // Tells "a, b: type" from "type a, b". In the first form, what follows the last name
        // belongs to all of them; in the second, each name has its own parts.
        TypeAfter = type != 0;
    }
    // The children that belong to a name are those after its "ident" up to the
    // next one, or up to the end when the type comes after the names; of them,
    // the last "array" and the last "init" count. Found for every name at once.
    Arrays.assign(static_cast<size_t>(count), nullptr);
    Inits.assign(static_cast<size_t>(count), nullptr);
    const TscXMLItem* lastArray = nullptr;
    const TscXMLItem* lastInit = nullptr;
    // Walking backwards lets each name pick up what follows it. For type, a, array, b, init the
    // name b gets the init, the reset at b clears both, and a gets only the array. Results are
    // stored before the child itself is looked at, so they cover strictly later children.
    for (Integer i = count - 1; i >= 0; --i) {
        const TscXMLItem* child = element->Items(i);
        const String name = NameOf(child);
        Arrays[static_cast<size_t>(i)] = lastArray;
        Inits[static_cast<size_t>(i)] = lastInit;
        if (name == L"ident") {
            // Without this reset in the type-first form, a name would also take over the array or
            // value of the names after it.
            if (!TypeAfter) lastArray = lastInit = nullptr;
            Idents[NameKey(child->Prop(L"text"))] = i;  // the first of a name wins
        } else if (name == L"array" && !lastArray) {
            lastArray = child;
        } else if (name == L"init" && !lastInit) {
            lastInit = child;
        }
    }
}

TscCustomVariable* TscILParser::DeclareVariable(const TscXMLItem* element, TscScript* script, bool byRef, bool isParam,
                                                TscStatement* list, const String& name) {
    // For declaring a single name. A caller with several names should split the element once and
    // use the other form.
    return DeclareVariable(TDeclarationParts(element), script, byRef, isParam, list, name);
}

TscCustomVariable* TscILParser::DeclareVariable(const TDeclarationParts& parts, TscScript* script, bool byRef,
                                                bool isParam, TscStatement* list, const String& name) {
    const TscXMLItem* element = parts.Element;
    // On entry this is the position of the name. It is saved because resolving the type moves
    // CurrentPos, while the symbol must record where it was declared.
    const String entryPos = CurrentPos;
    String typeName = L"Variant";
    if (parts.Type) {
        typeName = parts.Type->Prop(L"text");
        CurrentPos = parts.Type->Prop(L"pos");
    }
    TscTypeCode typeCode = ResolveTypeCode(typeName);
    // Chosen by the element type; an array replaces it below.
    Variant value = InitialValue(typeCode);

    const TscXMLItem* arrayItem = nullptr;
    const TscXMLItem* init = nullptr;
    if (const auto ident = parts.Idents.find(NameKey(name)); ident != parts.Idents.end()) {
        arrayItem = parts.Arrays[static_cast<size_t>(ident->second)];
        init = parts.Inits[static_cast<size_t>(ident->second)];
    }

    TscArrayHelper* helper = nullptr;
    if (arrayItem) {
        // Holds low and high bound in turn for each dimension. One expression means a count, so 10
        // gives 0 to 9; two give the bounds themselves, so 1 and 5 stay 1 to 5.
        std::vector<Integer> bounds;
        for (Integer d = 0; d < arrayItem->Count(); ++d) {
            const TscXMLItem* dim = arrayItem->Items(d);
            if (NameOf(dim) != L"dim") continue;
            std::vector<Integer> values;
            for (Integer e = 0; e < dim->Count(); ++e) {
                if (NameOf(dim->Items(e)) != L"expr") continue;
                std::unique_ptr<TscExpression> bound(BuildExpression(dim->Items(e), script));
                // Bounds are evaluated while building, so an array's size is fixed before the
                // script runs.
                values.push_back(bound->GetValue().AsInteger());
            }
            if (values.empty()) continue;
            if (values.size() >= 2) {
                bounds.push_back(values[0]);
                bounds.push_back(values[1]);
            } else {
                bounds.push_back(0);
                bounds.push_back(values[0] - 1);
            }
        }
        // An array without usable dimensions gets a single element with index 0.
        if (bounds.empty()) bounds = {0, 0};
        // Each element is a variant of its own: the size is bounded before
        // anything is allocated.
        Int64 elements = 1;
        for (size_t b = 0; b + 1 < bounds.size(); b += 2) {
            // Taken in Int64, since the distance between two Integer bounds can exceed an Integer.
            // Bounds 0 to 9 and 1 to 5 give lengths 10 and 5, so 50 elements.
            const Int64 length = Int64{bounds[b + 1]} - bounds[b] + 1;
            if (length <= 0) continue;  // refused as bounds by VarArrayCreate
            // A length over the limit is not multiplied but sets the total just past the limit,
            // which the next test refuses; the product therefore never takes an oversized factor.
            elements = length > kMaxArrayElements ? kMaxArrayElements + 1 : elements * length;
            if (elements > kMaxArrayElements) {
                CurrentPos = arrayItem->Prop(L"pos");
                Fail(SArrayTooLarge);
            }
        }
        value = VarArrayCreate(bounds, varVariant);
        // The helper receives the element type, so it must be made before typeCode turns into
        // tcArray. The bounds come in pairs, so half their number is the number of dimensions.
        helper = new TscArrayHelper(String(), typeName, typeCode, static_cast<Integer>(bounds.size() / 2));
        script->Add(String(), helper);
        typeCode = tcArray;
    }

    std::unique_ptr<TscCustomVariable> symbol;
    // The parameter test comes first, so a string parameter becomes a TscParamItem and not a
    // TscStringVariable.
    if (isParam) {
        symbol = std::make_unique<TscParamItem>(name, byRef, init != nullptr, typeName, typeCode);
    } else if (typeCode == tcChar || typeCode == tcString) {
        symbol = std::make_unique<TscStringVariable>(name, typeName, typeCode);
    } else {
        symbol = std::make_unique<TscVariable>(name, typeName, typeCode);
    }
    symbol->Value = value;
    symbol->Target = helper;
    symbol->SourcePos = entryPos;
    symbol->UnitName = CurrentUnit;

    if (init && init->Count() > 0) {
        std::unique_ptr<TscExpression> expression(BuildExpression(Child(init, 0), script));
        // Building the expression moved CurrentPos; a type mismatch is to be reported at the
        // initial value.
        CurrentPos = init->Prop(L"pos");
        CheckAssignable(*symbol, *expression);
        // With no list, as for parameters, the value is fixed now. Otherwise an assignment is
        // added to the list, so the value is computed each time execution reaches the declaration.
        if (!list) {
            symbol->Value = expression->GetValue();
        } else {
            auto* statement = new TscAssignmentStmt(script, element->Prop(L"pos"), CurrentUnit);
            list->Add(statement);
            // The designator is put together by hand because the symbol is not in the script yet:
            // the caller adds it after this returns, so a lookup by name would not find it.
            auto access = std::make_unique<TscVariableDesignator>(script);
            access->AddStep(symbol.get(), element->Prop(L"pos"));
            access->Kind = dkVariable;
            access->Target = symbol.get();
            access->TypeCode = symbol->TypeCode;
            access->TypeName = symbol->TypeName;
            statement->Access = std::move(access);
            statement->ValueExpr = std::move(expression);
            // Comes last, once both sides of the assignment are in place.
            statement->Prepare();
            TargetScript->AddCodeLine(CurrentUnit, element->Prop(L"pos"));
        }
    }
    // Ownership passes to the caller, which must add the symbol to a script.
    return symbol.release();
}

// ---- statements ----------------------------------------------------------------

template <class T>
T* TscILParser::Append(const TscXMLItem* element, TscScript* script, TscStatement* list) {
    // The statement joins the list at once and in source order; the caller then fills in its parts
    // through the returned pointer.
    auto* statement = new T(script, element->Prop(L"pos"), CurrentUnit);
    list->Add(statement);
    return statement;
}

void TscILParser::DispatchChildren(const TscXMLItem* element, TscScript* script, TscStatement* list, Integer from) {
    for (Integer i = from; i < element->Count(); ++i) Dispatch(element->Items(i), script, list);
}

// Builds one element into list, or declares its names in script. Blocks recurse with the same list
// or that of the new statement, so nesting in the source becomes nesting of lists; the stack check
// bounds the depth.
void TscILParser::Dispatch(const TscXMLItem* element, TscScript* script, TscStatement* list) {
    stackLimit_.Check();
    const String name = NameOf(element);
    const String pos = element->Prop(L"pos");
    CurrentPos = pos;
    // Stays true only for elements that are statements themselves. Containers and declarations
    // clear it, because their parts register their own code lines.
    bool statementMade = true;
    if (name == L"assignstmt") {
        BuildAssignment(element, script, list);
    } else if (name == L"callstmt") {
        auto* call = Append<TscCallStmt>(element, script, list);
        call->Access.reset(BuildDesignator(Child(element, 0), script, dmPlain));
        // A second child is a modifier that changes the target, so a read-only one is refused, as
        // in an assignment.
        if (element->Count() > 1) {
            call->Modifier = element->Items(1)->Prop(L"text");
            if (call->Access->ReadOnly) Fail(SLeftCantAssigned);
        }
    } else if (name == L"ifstmt") {
        auto* statement = Append<TscIfStmt>(element, script, list);
        statement->Test.reset(BuildExpression(Child(element, 0), script));
        for (Integer i = 1; i < element->Count(); ++i) {
            const TscXMLItem* part = element->Items(i);
            const String partName = NameOf(part);
            // The then branch fills the statement's own list and the else branch that of ElsePart.
            if (partName == L"thenstmt") DispatchChildren(part, script, statement);
            if (partName == L"elsestmt") DispatchChildren(part, script, statement->ElsePart.get());
        }
    } else if (name == L"casestmt") {
        BuildCase(element, script, list);
    } else if (name == L"forstmt") {
        BuildFor(element, script, list, false);
    } else if (name == L"vbforstmt") {
        BuildFor(element, script, list, true);
    } else if (name == L"cppforstmt") {
        auto* statement = Append<TscCppForStmt>(element, script, list);
        // The children are start, test, step and an optional body. Start and step are statements
        // and get lists of their own, apart from the body.
        Dispatch(Child(element, 0), script, statement->InitPart.get());
        statement->Test.reset(BuildExpression(Child(element, 1), script));
        Dispatch(Child(element, 2), script, statement->NextPart.get());
        if (element->Count() > 3) Dispatch(element->Items(3), script, statement);
    } else if (name == L"whilestmt") {
        auto* statement = Append<TscWhileStmt>(element, script, list);
        statement->Test.reset(BuildExpression(Child(element, 0), script));
        DispatchChildren(element, script, statement, 1);
    } else if (name == L"repeatstmt") {
        auto* statement = Append<TscRepeatStmt>(element, script, list);
        // The test stands at the end of the children, or just before a closing "inverse" mark, and
        // what precedes it is the body. With three children ending in the mark, the body is child
        // 0 and the test child 1.
        Integer test = element->Count() - 1;
        if (test >= 0 && NameOf(element->Items(test)) == L"inverse") {
            statement->WhileForm = true;
            --test;
        }
        for (Integer i = 0; i < test; ++i) Dispatch(element->Items(i), script, statement);
        // With no test, test is negative; asking for the child past the end makes Child fail with
        // the ordinary error.
        statement->Test.reset(BuildExpression(Child(element, test < 0 ? element->Count() : test), script));
    } else if (name == L"trystmt") {
        auto* statement = Append<TscTryStmt>(element, script, list);
        for (Integer i = 0; i < element->Count(); ++i) {
            const TscXMLItem* part = element->Items(i);
            const String partName = NameOf(part);
            if (partName == L"exceptstmt") {
                // Handler statements go to HandlerPart in both forms; only this flag tells an
                // except block from a finally block.
                statement->ExceptForm = true;
                DispatchChildren(part, script, statement->HandlerPart.get());
            } else if (partName == L"finallystmt") {
                DispatchChildren(part, script, statement->HandlerPart.get());
            } else {
                Dispatch(part, script, statement);
            }
        }
    } else if (name == L"break") {
        Append<TscBreakStmt>(element, script, list);
    } else if (name == L"continue") {
        Append<TscContinueStmt>(element, script, list);
    } else if (name == L"exit") {
        Append<TscExitStmt>(element, script, list);
    } else if (name == L"return") {
        if (element->Count() == 1) {
            // "return x" is "Result := x" and an exit.
            TscXMLItem assignment;
            assignment.SetName(L"assignstmt");
            assignment.SetText(L"pos=\"" + EscapeText(pos) + L"\"");
            const String exprPos = EscapeText(element->Items(0)->Prop(L"pos"));
            TscXMLItem* target = assignment.Add();
            target->SetName(L"dsgn");
            target->SetText(L"pos=\"" + exprPos + L"\"");
            TscXMLItem* node = target->Add();
            node->SetName(L"node");
            node->SetText(L"text=\"Result\" pos=\"" + exprPos + L"\"");
            assignment.Add()->Assign(element->Items(0));
            BuildAssignment(&assignment, script, list);
        }
        Append<TscExitStmt>(element, script, list);
    } else if (name == L"with") {
        BuildWith(element, script, list);
        // BuildWith registers a code line for each statement it makes, so the common registration
        // below is skipped.
        statementMade = false;
    } else if (name == L"delete") {
        auto* call = Append<TscCallStmt>(element, script, list);
        call->Access.reset(BuildDesignator(Child(element, 0), script, dmFree));
    } else if (name == L"compoundstmt") {
        DispatchChildren(element, script, list);
        statementMade = false;
    } else if (name == L"uses") {
        BuildUses(element, script);
        statementMade = false;
    } else if (name == L"var") {
        const TDeclarationParts parts(element);
        for (Integer i = 0; i < element->Count(); ++i) {
            const TscXMLItem* ident = element->Items(i);
            if (NameOf(ident) != L"ident") continue;
            const String varName = ident->Prop(L"text");
            CurrentPos = ident->Prop(L"pos");
            CheckRedeclared(script, varName);
            // The name is added only after its initial value is built, so that expression cannot
            // refer to the variable being declared.
            script->Add(varName, DeclareVariable(parts, script, false, false, list, varName));
        }
        statementMade = false;
    } else if (name == L"const") {
        BuildConst(element, script);
        statementMade = false;
    } else if (name == L"procedure" || name == L"function") {
        const TscXMLItem* nameItem = name == L"function" ? ChildNamed(element, L"name") : Child(element, 0);
        if (!nameItem) Fail(SInvalidLanguage);
        // Finds the declaration made by DeclareProcedures. If the name belongs to something else,
        // the cast gives null and the build fails.
        auto* proc = dynamic_cast<TscProcVariable*>(FindOrDeclare(script, nameItem->Prop(L"text")));
        if (!proc) Fail(SInvalidLanguage);
        BuildScope(element, proc->LocalScript());
        statementMade = false;
    } else {
        statementMade = false;
    }
    // Registered after the parts, so the lines of inner statements come before that of the
    // statement holding them.
    if (statementMade) TargetScript->AddCodeLine(CurrentUnit, pos);
}

void TscILParser::BuildAssignment(const TscXMLItem* element, TscScript* script, TscStatement* list) {
    // Both sides are built and checked before a statement is appended, so a refused assignment
    // adds nothing to the list.
    std::unique_ptr<TscDesignator> access(BuildDesignator(Child(element, 0), script, dmPlain));
    String op;
    const TscXMLItem* valueItem = Child(element, 1);
    if (NameOf(valueItem) == L"modificator") {
        op = valueItem->Prop(L"text");
        valueItem = Child(element, 2);
    }
    // The checks below report the position of the last element built: the end
    // of the expression.
    std::unique_ptr<TscExpression> value(BuildExpression(valueItem, script));
    if (access->ReadOnly) Fail(SLeftCantAssigned);
    CheckAssignable(*access, *value);
    // Only a plain assignment is offered for optimisation; an operator written in the source stays
    // as it is.
    if (op.empty()) op = value->OptimizeAssignment(access.get());
    TscAssignmentStmt* statement;
    // The first character is enough: "+=" selects the plus form. An empty operator is replaced by
    // a blank, because op[0] has no character to test then, and reaches the plain assignment.
    switch (op.empty() ? L' ' : op[0]) {
    case L'*': statement = Append<TscAssignMulStmt>(element, script, list); break;
    case L'+': statement = Append<TscAssignPlusStmt>(element, script, list); break;
    case L'-': statement = Append<TscAssignMinusStmt>(element, script, list); break;
    case L'/': statement = Append<TscAssignDivStmt>(element, script, list); break;
    default: statement = Append<TscAssignmentStmt>(element, script, list); break;
    }
    statement->Access = std::move(access);
    statement->ValueExpr = std::move(value);
    statement->Prepare();
}

void TscILParser::BuildCase(const TscXMLItem* element, TscScript* script, TscStatement* list) {
    auto* statement = Append<TscCaseStmt>(element, script, list);
    statement->Test.reset(BuildExpression(Child(element, 0), script));
    for (Integer i = 1; i < element->Count(); ++i) {
        const TscXMLItem* child = element->Items(i);
        if (NameOf(child) != L"caseselector") {
            // Only a last child that is not a selector is the else part; others in between are
            // skipped.
            if (i == element->Count() - 1) Dispatch(child, script, statement->ElsePart.get());
            continue;
        }
        if (child->Count() == 0) continue;
        // A selector whose statement is empty still takes its values.
        auto* selector = new TscCaseSelector(script, child->Prop(L"pos"), CurrentUnit);
        statement->Add(selector);
        CurrentPos = child->Prop(L"pos");
        selector->Choices.reset(BuildSet(child->Items(0), script));
        // Child 0 holds the values, so the statements start at 1.
        DispatchChildren(child, script, selector, 1);
    }
}

void TscILParser::BuildFor(const TscXMLItem* element, TscScript* script, TscStatement* list, bool vbForm) {
    const String pos = element->Prop(L"pos");
    const TscXMLItem* variableItem = Child(element, 0);
    CurrentPos = variableItem->Prop(L"pos");
    // May declare the loop variable as a Variant in the target script when declarations are not
    // required.
    TscCustomVariable* symbol = FindOrDeclare(script, variableItem->Prop(L"text"));
    auto* variable = dynamic_cast<TscVariable*>(symbol);
    if (!variable || variable->ReadOnly ||
        (variable->TypeCode != tcInteger && variable->TypeCode != tcFloat && variable->TypeCode != tcVariant)) {
        Fail(SForError);
    }
    // Start, limit and step must each be assignable to the loop variable, so a mismatch is found
    // before the script runs.
    auto buildChecked = [&](const TscXMLItem* item) {
        std::unique_ptr<TscExpression> expression(BuildExpression(item, script));
        CheckAssignable(*variable, *expression);
        return expression;
    };
    if (vbForm) {
        auto* statement = Append<TscVbForStmt>(element, script, list);
        statement->LoopVar = variable;
        statement->StartExpr = buildChecked(Child(element, 1));
        statement->LimitExpr = buildChecked(Child(element, 2));
        Integer next = 3;
        // The step is optional and known only by its element name. With it the body is child 4,
        // without it child 3.
        if (element->Count() > 3 && NameOf(element->Items(3)) == L"expr") {
            statement->StepExpr = buildChecked(element->Items(3));
            next = 4;
        }
        if (element->Count() > next) Dispatch(element->Items(next), script, statement);
        return;
    }
    auto* statement = Append<TscForStmt>(element, script, list);
    statement->LoopVar = variable;
    statement->StartExpr = buildChecked(Child(element, 1));
    Integer limit = 2;
    // A "downto" mark pushes the limit from child 2 to 3, and the body with it, from 3 to 4.
    if (NameOf(Child(element, 2)) == L"downto") {
        statement->Downward = true;
        limit = 3;
    }
    statement->LimitExpr = buildChecked(Child(element, limit));
    if (element->Count() > limit + 1) Dispatch(element->Items(limit + 1), script, statement);
    CurrentPos = pos;
}

// For "with a, b do s" the last child is the body and the others are designators. Each is stored
// in a hidden variable by its own statement, and b is built with a already on WithStack, so it may
// be a member of a.
void TscILParser::BuildWith(const TscXMLItem* element, TscScript* script, TscStatement* list) {
    const size_t depth = WithStack.size();
    // Restores the depth on failure as well, so no block outlives its statement.
    const TScopeExit pop([&] { WithStack.resize(depth); });
    for (Integer i = 0; i + 1 < element->Count(); ++i) {
        std::unique_ptr<TscDesignator> access(BuildDesignator(element->Items(i), script, dmPlain));
        if (access->TypeCode != tcClass && access->TypeCode != tcVariant) Fail(SClassRequired);
        // Hidden names are plain numbers, which script identifiers cannot be. Earlier hidden
        // variables stay in the script, so a second "with" there gets "1" after "0".
        String hiddenName;
        for (Integer n = 0;; ++n) {
            hiddenName = std::to_wstring(n);
            bool taken = script->FindLocal(hiddenName) != nullptr;
            for (const TWithBlock& block : WithStack) taken = taken || SameText(block.Name, hiddenName);
            if (!taken) break;
        }
        auto* hidden = new TscVariable(hiddenName, access->TypeName, access->TypeCode);
        script->Add(hiddenName, hidden);
        auto* statement = Append<TscWithStmt>(element, script, list);
        statement->Access = std::move(access);
        statement->HiddenVar = hidden;
        TargetScript->AddCodeLine(CurrentUnit, element->Prop(L"pos"));
        // Pushed only now, so a designator is not resolved against its own block.
        WithStack.push_back({hiddenName, hidden, statement});
    }
    // The body goes into the same list after the with statements, which have then filled the
    // hidden variables by the time it runs.
    if (element->Count() > 0) Dispatch(element->Items(element->Count() - 1), script, list);
}

void TscILParser::BuildUses(const TscXMLItem* element, TscScript* script) {
    // Put back only when the unit is built: an error inside it names the unit.
    const String savedUnit = CurrentUnit;
    CurrentUnit = element->Prop(L"unit");
    String text;
    // A handler may supply the unit as intermediate program text. If it gives none, the children
    // of the element are taken as the unit's roots.
    if (TargetScript->OnGetILUnit().Assigned()) TargetScript->OnGetILUnit()(TargetScript, CurrentUnit, text);
    if (!text.empty()) {
        TscXMLDocument unit;
        LoadXMLText(unit, text);
        // The unit's names go straight into the script that uses it. The document ends with this
        // block, and BuildScope has put CurrentRoot back by then.
        BuildScope(unit.Root(), script);
    } else {
        for (Integer i = 0; i < element->Count(); ++i) BuildScope(element->Items(i), script);
    }
    CurrentUnit = savedUnit;
}

void TscILParser::BuildConst(const TscXMLItem* element, TscScript* script) {
    const String name = Child(element, 0)->Prop(L"text");
    CurrentPos = Child(element, 0)->Prop(L"pos");
    CheckRedeclared(script, name);
    // The name is not added yet, so a constant cannot be defined by itself. Its type is that of
    // the expression.
    std::unique_ptr<TscExpression> expression(BuildExpression(Child(element, 1), script));
    auto* constant = new TscVariable(name, expression->TypeName, expression->TypeCode);
    constant->ReadOnly = true;
    constant->SourcePos = element->Prop(L"pos");
    constant->UnitName = CurrentUnit;
    // Evaluating the expression can throw; until the script takes the constant over, this guard
    // frees it.
    std::unique_ptr<TscVariable> guard(constant);
    constant->Value = expression->GetValue();
    script->Add(name, guard.release());
}
