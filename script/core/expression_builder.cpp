/*
 * Turns the element tree of an intermediate program into designators, expressions and set
 * constructors, resolving names along the way. BuildDesignator, BuildExpression and BuildSet call
 * one another for arguments, indexes and set elements, and share CurrentPos, which follows the
 * element being built so that a failure can be located. A designator is a chain of steps, where a
 * later name is looked up in the type of the step before it. CheckArguments then checks and
 * completes the argument lists, and Finish picks the class that reads and writes the result. Where
 * a type is not known yet, a copy of the element is kept for resolving at run time.
 */
#include "script/core/expression_builder.h"

#include <memory>

#include "framework/rtl/format.h"
#include "framework/rtl/strings.h"
#include "script/core/compile_failure.h"
#include "script/core/declarations.h"
#include "script/core/host_classes.h"
#include "script/core/ole_helper.h"
#include "script/core/run_guard.h"
#include "script/core/script_messages.h"
#include "script/core/type_rules.h"

String QuotedName(const String& message, const String& name) { return message + L"'" + name + L"'"; }

namespace {

String LowerNameOf(const TscXMLItem* element) { return LowerCase(element->Name()); }

// Callers need no null check: a name the script cannot find ends the build with SIdUndeclared.
TscCustomVariable* FindOrFail(TscScript* script, const String& name) {
    TscCustomVariable* symbol = script->Find(name);
    if (!symbol) Fail(QuotedName(SIdUndeclared, name));
    return symbol;
}

// A copy of the designator element with a first node naming `name`.
std::unique_ptr<TscXMLItem> LateCopy(const TscXMLItem* element, const String& name, const String& pos) {
    // With an empty name the copy stays as it is, which suits a designator that already starts
    // with its own variable. A with-block's hidden variable is not written in the source, so its
    // node has to be added.
    auto copy = std::make_unique<TscXMLItem>();
    copy->Assign(element);
    if (!name.empty()) {
        TscXMLItem* node = copy->Add();
        node->SetName(L"node");
        node->SetText(L"text=\"" + EscapeText(name) + L"\" pos=\"" + EscapeText(pos) + L"\"");
        // The node must come first, so that building from the copy starts at the hidden variable
        // and looks up the original names as its members.
        copy->InsertItem(0, node);
    }
    return copy;
}

// Turns a half-built designator into one to be resolved at run time. The steps found so far are
// dropped, because the copied element describes the whole chain again. Type and writability are
// unknown here, so it counts as a writable Variant.
TscDesignator* MakeLate(std::unique_ptr<TscDesignator> designator, std::unique_ptr<TscXMLItem> source) {
    designator->Clear();
    designator->LateSource = std::move(source);
    designator->TypeCode = tcVariant;
    designator->TypeName.clear();
    designator->ReadOnly = false;
    return designator.release();
}

}  // namespace

String TscExpressionBuilder::ExpressionSource(const TscXMLItem*) { return String(); }

void TscExpressionBuilder::AddAutomationSteps(TscDesignator* designator, const TscXMLItem* element, Integer index,
                                              TscScript* script) {
    // Each member name becomes a step; the arguments after it (in parentheses
    // or, for an indexed property, in brackets) are its arguments.
    struct TMember {
        String Name;
        String Pos;
        std::vector<std::unique_ptr<TscExpression>> Args;
    };
    // Collected first because a TscOLEHelper is given its argument count when it is created, and
    // the arguments follow the name. Cells[1, 2].Value gives Cells with two arguments and Value
    // with none. If building an argument fails, the collected ones are freed with this vector and
    // the script has no helpers added yet.
    std::vector<TMember> members;
    for (Integer i = index; i < element->Count(); ++i) {
        const TscXMLItem* child = element->Items(i);
        CurrentPos = child->Prop(L"pos");
        const String name = LowerNameOf(child);
        if (name == L"expr") {
            if (members.empty()) Fail(SArrayRequired);
            members.back().Args.emplace_back(BuildExpression(child, script));
            if (members.back().Args.size() > static_cast<size_t>(kMaxOleArguments)) Fail(STooManyParams);
        } else if (name == L"node") {
            const String text = child->Prop(L"text");
            if (text == L"[") {
                // The bracket makes no step of its own; the expressions after it join the last
                // member. With no member before it there is nothing to index.
                if (members.empty()) Fail(SArrayRequired);
            } else {
                members.push_back({text, CurrentPos, {}});
            }
        }
    }
    for (TMember& member : members) {
        auto* helper = new TscOLEHelper(member.Name, static_cast<Integer>(member.Args.size()));
        script->Add(String(), helper);
        TscDesignatorItem* step = designator->AddStep(helper, member.Pos);
        for (auto& arg : member.Args) step->Add(arg.release());
    }
    designator->TypeCode = tcVariant;
    designator->TypeName.clear();
    designator->ReadOnly = false;
}

// Walks the element with its own stack instead of recursion, and feeds operands and operators to
// the expression strictly in source order, since TscExpression builds its tree from that order.
// The caller owns the result.
TscExpression* TscExpressionBuilder::BuildExpression(const TscXMLItem* element, TscScript* script) {
    stackLimit_.Check();
    auto expression = std::make_unique<TscExpression>(TargetScript);
    // Nested "expr" children join the same expression.
    std::vector<std::pair<const TscXMLItem*, Integer>> stack{{element, 0}};
    while (!stack.empty()) {
        auto& [parent, index] = stack.back();
        if (index >= parent->Count()) {
            stack.pop_back();
            continue;
        }
        // The index is advanced before a nested element is pushed: emplace_back may move the
        // stack's storage, after which the references parent and index are no longer valid.
        const TscXMLItem* child = parent->Items(index++);
        CurrentPos = child->Prop(L"pos");
        // AddOperator copies this position into the operator node, and Finalize returns it if the
        // operand types do not fit.
        expression->SourcePos = CurrentPos;
        const String name = LowerNameOf(child);
        if (name == L"op") {
            expression->AddOperator(LowerCase(child->Prop(L"text")));
        } else if (name == L"number" || name == L"string") {
            expression->AddOperand(ParseConstant(child->Prop(L"text")));
        } else if (name == L"dsgn") {
            expression->AddDesignator(BuildDesignator(child, script, dmPlain));
        } else if (name == L"set") {
            expression->AddSet(BuildSet(child, script));
        } else if (name == L"new") {
            if (child->Count() == 0) Fail(SClassRequired);
            // The first child is the designator of the class; dmConstructor makes BuildDesignator
            // append the Create step to it.
            expression->AddDesignator(BuildDesignator(child->Items(0), script, dmConstructor));
        } else if (name == L"expr") {
            if (stack.size() > static_cast<size_t>(kMaxXMLDepth)) Fail(L"Expression nested too deep");
            stack.emplace_back(child, 0);
        }
    }
    expression->Source = ExpressionSource(element);
    // All operands must be in place by now: Finalize settles the tree and its type, which
    // CheckArguments reads when this expression is an argument.
    const String errorPos = expression->Finalize();
    if (!errorPos.empty()) {
        CurrentPos = errorPos;
        Fail(SIncompatibleTypes);
    }
    // During the loop SourcePos followed the children; from here on it is the start of the whole
    // expression, where an argument error is reported.
    expression->SourcePos = element->Prop(L"pos");
    return expression.release();
}

// Elements and range marks are added in source order, and that order carries the meaning: a mark
// stands between the lower and the upper bound.
TscSetExpression* TscExpressionBuilder::BuildSet(const TscXMLItem* element, TscScript* script) {
    auto set = std::make_unique<TscSetExpression>();
    for (Integer i = 0; i < element->Count(); ++i) {
        const TscXMLItem* child = element->Items(i);
        const String name = LowerNameOf(child);
        if (name == L"expr") {
            set->AddElement(BuildExpression(child, script));
        } else if (name == L"range") {
            set->AddRange();
        }
    }
    return set.release();
}

// Resolves the first name of a designator: with-blocks from the innermost outwards, then the
// ordinary scope, then an implicit declaration if that is allowed. A null result comes only with
// late set to true, and LateSource then holds the element to resolve later.
TscCustomVariable* TscExpressionBuilder::FindFirst(TscDesignator* designator, const String& name, const String& pos,
                                                   TscScript* script, const TscXMLItem* element, bool& late) {
    for (auto block = WithStack.rbegin(); block != WithStack.rend(); ++block) {
        TscCustomVariable* hidden = block->HiddenVar;
        // A with-block counts only if its hidden variable is the one this script finds locally
        // under that name; blocks opened in another scope are passed over.
        if (script->FindLocal(block->Name) != hidden) continue;
        if (hidden->TypeCode == tcVariant) {
            // The members of a Variant are unknown here, so a name that is declared anywhere in
            // scope wins over it, and only an unknown name is taken for a member of the block's
            // object.
            if (!script->Find(name)) {
                designator->LateSource = LateCopy(element, block->Name, pos);
                late = true;
                return nullptr;
            }
        } else if (hidden->TypeCode == tcClass) {
            TscClassVariable* hostClass = script->FindClass(hidden->TypeName);
            if (!hostClass) Fail(QuotedName(SUnknownType, hidden->TypeName));
            if (TscCustomVariable* member = hostClass->FindMember(name)) {
                // The hidden variable becomes the first step and the caller adds the returned
                // member as the second, as if the source had written both.
                designator->AddStep(hidden, pos);
                return member;
            }
        }
    }
    if (TscCustomVariable* symbol = script->Find(name)) return symbol;
    if (DeclareRequired) Fail(QuotedName(SIdUndeclared, name));
    // The implicit variable goes into the program script, not the one being compiled, so later
    // uses in other routines find the same variable.
    auto* variable = new TscVariable(name, L"Variant", tcVariant);
    TargetScript->Add(name, variable);
    return variable;
}

// Adds a step for each name or index, choosing it by the type of the step before, and attaches
// "expr" children to the latest step as arguments. In List[0].Name the bracket adds the default
// property of List's class, the expression 0 becomes its argument, and Name is looked up in the
// class that property gives. Late and automation designators return early, without CheckArguments
// and Finish.
TscDesignator* TscExpressionBuilder::BuildDesignator(const TscXMLItem* element, TscScript* script,
                                                     TscDesignatorMode mode) {
    stackLimit_.Check();
    auto designator = std::make_unique<TscDesignator>(script);
    for (Integer index = 0; index < element->Count(); ++index) {
        const TscXMLItem* child = element->Items(index);
        CurrentPos = child->Prop(L"pos");
        const String name = LowerNameOf(child);
        if (name == L"expr") {
            if (designator->Count() == 0) Fail(SVarRequired);
            designator->Steps(designator->Count() - 1)->Add(BuildExpression(child, script));
            continue;
        }
        if (name == L"addr") {
            // This form has exactly two children, and the text of the second becomes the value of
            // a nameless string variable added to the script.
            if (index != 0 || element->Count() != 2) Fail(SVarRequired);
            auto* text = new TscStringVariable(String(), L"String", tcString);
            text->Value = element->Items(1)->Prop(L"text");
            script->Add(String(), text);
            designator->AddStep(text, CurrentPos);
            break;
        }
        if (name != L"node") continue;
        const String text = child->Prop(L"text");
        if (designator->Count() == 0) {
            bool late = false;
            TscCustomVariable* symbol = FindFirst(designator.get(), text, CurrentPos, script, element, late);
            if (late) {
                // Taken out first: moving the designator and its own LateSource in one call would
                // depend on the order in which the arguments are initialized.
                auto source = std::move(designator->LateSource);
                return MakeLate(std::move(designator), std::move(source));
            }
            designator->AddStep(symbol, CurrentPos);
            if (mode == dmConstructor) {
                auto* hostClass = dynamic_cast<TscClassVariable*>(symbol);
                if (!hostClass) Fail(SClassRequired);
                TscCustomVariable* create = hostClass->FindMember(L"Create");
                if (!create) Fail(QuotedName(SIdUndeclared, L"Create"));
                designator->AddStep(create, CurrentPos);
            }
            continue;
        }
        TscDesignatorItem* previousStep = designator->Steps(designator->Count() - 1);
        TscCustomVariable* previous = previousStep->Symbol;
        TscTypeCode type = previous->TypeCode;
        auto* method = dynamic_cast<TscMethodHelper*>(previous);
        // An indexed property must be followed by its bracket. The bracket only sets IndexTaken,
        // so the index expressions join the property's step and the next name is treated as a
        // member of its result.
        if (method && method->IndexedProperty && !previousStep->IndexTaken) {
            previousStep->IndexTaken = true;
            if (text != L"[") Fail(SIndexRequired);
            continue;
        }
        if (type == tcVariant) {
            // A Variant has no declared type, so the value it holds at this moment decides how the
            // rest of the chain is read.
            const Variant value = previous->GetValue();
            if (value.IsNull() || value.IsEmpty()) {
                // Nothing is held yet, as is usual before the program runs, so the choice is put
                // off until run time.
                return MakeLate(std::move(designator), LateCopy(element, String(), String()));
            }
            if (VarIsStr(value)) {
                type = tcString;
            } else if (VarType(value) == varDispatch) {
                // Handles this child and all that follow it, so the loop must not go on.
                AddAutomationSteps(designator.get(), element, index, script);
                return designator.release();
            } else if (VarIsArray(value)) {
                if (text != L"[") Fail(SIndexRequired);
                designator->AddStep(FindOrFail(script, L"__ArrayHelper"), CurrentPos);
                continue;
            } else {
                // The class of the held object is stored in the variable itself, because the class
                // branch below looks up TypeName.
                if (TObject* object = VariantToObject(value)) previous->TypeName = object->ClassName();
                type = tcClass;
            }
        }
        if (type == tcString) {
            if (text != L"[") Fail(SStringError);
            designator->AddStep(FindOrFail(script, L"__StringHelper"), CurrentPos);
        } else if (type == tcClass) {
            TscClassVariable* hostClass = script->FindClass(previous->TypeName);
            if (!hostClass) Fail(QuotedName(SUnknownType, previous->TypeName));
            if (text != L"[") {
                TscCustomVariable* member = hostClass->FindMember(text);
                if (!member) Fail(QuotedName(SIdUndeclared, text));
                designator->AddStep(member, CurrentPos);
            } else {
                if (!hostClass->DefaultProperty) Fail(Format(SClassError, {hostClass->Name()}));
                // The bracket has been consumed here, so IndexTaken is set at once; otherwise the
                // next child would be required to be another bracket.
                designator->AddStep(hostClass->DefaultProperty, CurrentPos)->IndexTaken = true;
            }
        } else if (type == tcArray) {
            // An array variable's Target is the helper whose parameters are the indexes.
            auto* helper = static_cast<TscCustomVariable*>(previous->Target);
            if (!helper) Fail(SArrayRequired);
            designator->AddStep(helper, CurrentPos);
        } else {
            Fail(SArrayRequired);
        }
    }
    if (designator->Count() == 0) Fail(SVarRequired);
    // Free is taken from TObject whatever the last step's class is, and a Variant is accepted
    // because it may hold an object.
    if (mode == dmFree) {
        const TscTypeCode type = designator->Steps(designator->Count() - 1)->Symbol->TypeCode;
        if (type != tcClass && type != tcVariant) Fail(SClassRequired);
        TscClassVariable* objectClass = script->FindClass(L"TObject");
        TscCustomVariable* free = objectClass ? objectClass->FindMember(L"Free") : nullptr;
        if (!free) Fail(QuotedName(SIdUndeclared, L"Free"));
        designator->AddStep(free, CurrentPos);
    }
    // The argument checks name the failing step or argument; a designator that
    // passes leaves the position at its last element.
    const String lastPos = CurrentPos;
    CheckArguments(designator.get(), script);
    CurrentPos = lastPos;
    return Finish(designator.release());
}

// Checks every step's arguments against the parameters of its symbol and fills in omitted ones.
// With three parameters of which one is required, a call with one argument gets the second and
// third from DefaultValue. After this a step has exactly as many arguments as its symbol has
// parameters.
void TscExpressionBuilder::CheckArguments(TscDesignator* designator, TscScript*) {
    for (Integer i = 0; i < designator->Count(); ++i) {
        TscDesignatorItem* step = designator->Steps(i);
        TscCustomVariable* symbol = step->Symbol;
        if (dynamic_cast<TscDesignator*>(symbol)) continue;
        CurrentPos = step->SourcePos;
        if (step->Count() < symbol->RequiredCount()) Fail(SNotEnoughParams);
        if (step->Count() > symbol->Count()) Fail(STooManyParams);
        for (Integer p = step->Count(); p < symbol->Count(); ++p) {
            auto fill = std::make_unique<TscExpression>(TargetScript);
            fill->SourcePos = step->SourcePos;
            fill->AddOperand(symbol->Params(p)->DefaultValue);
            // Needed even for a single constant: it gives the expression the type that the check
            // below compares.
            fill->Finalize();
            step->Add(fill.release());
        }
        for (Integer p = 0; p < step->Count(); ++p) {
            TscParamItem* param = symbol->Params(p);
            TscExpression* arg = step->Args(p);
            if (!IsCompatible(*param, *arg, TargetScript)) {
                CurrentPos = arg->SourcePos;
                Fail(SIncompatibleTypes + L": '" + param->TypeText() + L"', '" + arg->TypeText() + L"'");
            }
        }
    }
}

// Takes ownership of the built designator, derives its type from the last step, and replaces it
// with a specialized one for a plain variable, a character of a string or an element of an array.
// There must be at least one step.
TscDesignator* TscExpressionBuilder::Finish(TscDesignator* built) {
    std::unique_ptr<TscDesignator> designator(built);
    const Integer count = designator->Count();
    TscCustomVariable* last = designator->Steps(count - 1)->Symbol;
    designator->TypeCode = last->TypeCode;
    designator->TypeName = last->TypeName;
    // A constructor call yields an object of the class named by the step before it, as
    // TClass.Create does.
    if (last->TypeCode == tcConstructor) {
        designator->TypeCode = tcClass;
        designator->TypeName = count > 1 ? designator->Steps(count - 2)->Symbol->TypeName : String();
    }
    designator->ReadOnly = last->ReadOnly;
    TscCustomVariable* first = designator->Steps(0)->Symbol;
    std::unique_ptr<TscDesignator> special;
    if (count == 1 && dynamic_cast<TscVariable*>(first)) {
        special = std::make_unique<TscVariableDesignator>(designator->Script);
        special->TakeOver(*designator);
        special->Kind = dkVariable;
        special->Target = first;
    } else if (count == 2 && dynamic_cast<TscStringVariable*>(first) && designator->Steps(1)->Count() > 0) {
        // The step is still used after TakeOver, which therefore has to hand over the step objects
        // themselves and not copies of them.
        TscDesignatorItem* index = designator->Steps(1);
        special = std::make_unique<TscStringDesignator>(designator->Script);
        special->TakeOver(*designator);
        special->Kind = dkStringChar;
        special->Target = first;
        special->IndexSource = index->Args(0);
    } else if (count == 2 && dynamic_cast<TscVariable*>(first) && first->TypeCode == tcArray && first->Target) {
        TscDesignatorItem* index = designator->Steps(1);
        special = std::make_unique<TscArrayDesignator>(designator->Script);
        special->TakeOver(*designator);
        special->Kind = dkArrayElement;
        special->Target = first;
        special->IndexSource = static_cast<TscCustomVariable*>(first->Target);
        special->Indices = index;
    }
    return special ? special.release() : designator.release();
}
