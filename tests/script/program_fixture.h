// Program objects built the way the program builder builds them: a script with
// the standard type names, designators from intermediate-program elements, and
// expressions from operand and operator sequences.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "script/core/expression_builder.h"
#include "script/core/statements.h"

namespace scripttest {

// One item of an expression in source order: an operator text, a constant or
// a designator element's inner XML.
struct Token {
    enum Kind { Op, Const, Dsgn } kind;
    String text;
    Variant value;
};
inline Token Op(const String& text) { return {Token::Op, text, Null}; }
inline Token K(const Variant& value) { return {Token::Const, String(), value}; }
inline Token D(const String& inner) { return {Token::Dsgn, inner, Null}; }

// "<node text=... pos=.../>" for a name.
inline String Node(const String& name) { return L"<node text=\"" + EscapeText(name) + L"\" pos=\"1:1\"/>"; }

class ProgramFixture : public ::testing::Test {
protected:
    ProgramFixture() : script(new TscScript(nullptr)), builder(script.get()) {
        script->AddType(L"Integer", tcInteger);
        script->AddType(L"Boolean", tcBoolean);
        script->AddType(L"Extended", tcFloat);
        script->AddType(L"Char", tcChar);
        script->AddType(L"String", tcString);
        script->AddType(L"Variant", tcVariant);
        script->AddConst(L"True", L"Boolean", true);
        script->AddConst(L"False", L"Boolean", false);
        script->Add(L"__StringHelper", new TscStringHelper(L"__StringHelper"));
        script->Add(L"__ArrayHelper", new TscArrayHelper(L"__ArrayHelper", L"Variant", tcVariant, -1));
    }

    TscVariable* Var(const String& name, TscTypeCode code, const Variant& value, TscScript* in = nullptr) {
        TscVariable* variable = code == tcString || code == tcChar
                                    ? new TscStringVariable(name, TypeText(code, String()), code)
                                    : new TscVariable(name, TypeText(code, String()), code);
        variable->Value = value;
        (in ? in : script.get())->Add(name, variable);
        return variable;
    }

    // A designator from the inner XML of a "dsgn" element.
    TscDesignator* Dsgn(const String& inner, TscScript* in = nullptr, TscDesignatorMode mode = dmPlain) {
        TscXMLDocument document;
        LoadXMLText(document, L"<?xml version=\"1.0\"?><dsgn pos=\"1:1\">" + inner + L"</dsgn>");
        return builder.BuildDesignator(document.Root(), in ? in : script.get(), mode);
    }

    // An expression; EscCompileError when the types do not fit.
    TscExpression* Expr(std::initializer_list<Token> tokens, TscScript* in = nullptr) {
        auto expression = std::make_unique<TscExpression>(script.get());
        for (const Token& token : tokens) {
            expression->SourcePos = L"1:" + std::to_wstring(expression->Source.size() + 1);
            expression->Source += L"x";
            switch (token.kind) {
            case Token::Op: expression->AddOperator(token.text); break;
            case Token::Const: expression->AddOperand(token.value); break;
            case Token::Dsgn: expression->AddDesignator(Dsgn(token.text, in)); break;
            }
        }
        const String error = expression->Finalize();
        if (!error.empty()) throw EscCompileError(L"Incompatible types at " + error);
        return expression.release();
    }

    Variant Eval(std::initializer_list<Token> tokens) {
        std::unique_ptr<TscExpression> expression(Expr(tokens));
        return expression->GetValue();
    }

    // Statements of `into`'s script appended to `into`.
    template <class T>
    T* Append(TscStatement* into) {
        auto* statement = new T(into->OwnerScript, L"1:1", String());
        into->Add(statement);
        return statement;
    }

    // name := expression, in `into`.
    TscAssignmentStmt* Assign(TscStatement* into, const String& name, std::initializer_list<Token> tokens) {
        auto* statement = Append<TscAssignmentStmt>(into);
        statement->Access.reset(Dsgn(Node(name), into->OwnerScript));
        statement->ValueExpr.reset(Expr(tokens, into->OwnerScript));
        statement->Prepare();
        return statement;
    }

    // A call of the designator's inner XML, in `into`.
    TscCallStmt* Call(TscStatement* into, const String& inner) {
        auto* statement = Append<TscCallStmt>(into);
        statement->Access.reset(Dsgn(inner, into->OwnerScript));
        return statement;
    }

    std::unique_ptr<TscScript> script;
    TscExpressionBuilder builder;
};

}  // namespace scripttest
