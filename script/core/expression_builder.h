// Builds designators, expressions and set constructors from the elements of an
// intermediate program ("dsgn", "expr", "set"), resolving names in the scope
// being compiled. The program builder derives from it; a designator whose
// names can only be resolved at run time uses a fresh one.
#pragma once

#include <vector>

#include "script/core/designators.h"
#include "script/core/expressions.h"
#include "script/core/run_guard.h"
#include "script/core/script.h"
#include "script/core/xml_tree.h"

class TscWithStmt;

// Raised by building with a compile message; the program builder turns it into
// the compile error at CurrentPos.
QV_DECLARE_EXCEPTION(EscCompileError, Exception);

// How a designator is used.
enum TscDesignatorMode { dmPlain = 0, dmConstructor = 1, dmFree = 2 };

class TscExpressionBuilder {
public:
    explicit TscExpressionBuilder(TscScript* targetScript) : TargetScript(targetScript) {}
    virtual ~TscExpressionBuilder() = default;

    TscDesignator* BuildDesignator(const TscXMLItem* element, TscScript* script, TscDesignatorMode mode);
    TscExpression* BuildExpression(const TscXMLItem* element, TscScript* script);
    TscSetExpression* BuildSet(const TscXMLItem* element, TscScript* script);

    // An open with-block: its hidden variable and the statement that sets it.
    struct TWithBlock {
        String Name;
        TscCustomVariable* HiddenVar;
        TscWithStmt* Statement;
    };

    TscScript* TargetScript;      // the program script
    bool DeclareRequired = true;  // undeclared names are errors
    String CurrentPos;            // position of the element being built
    std::vector<TWithBlock> WithStack;

protected:
    // Building and walking nest as deep as the source does: every nested step
    // checks the stack room left.
    TscStackLimit stackLimit_;

    // The source text of an "expr" element (between its "pos" and "pos1");
    // empty here, the program builder knows the text.
    virtual String ExpressionSource(const TscXMLItem* element);
    // Steps for an automation object, from child `index` of the designator
    // element on: every member name a TscOLEHelper (owned by `script`) whose
    // arguments are the expressions that follow it.
    void AddAutomationSteps(TscDesignator* designator, const TscXMLItem* element, Integer index, TscScript* script);

private:
    TscCustomVariable* FindFirst(TscDesignator* designator, const String& name, const String& pos, TscScript* script,
                                 const TscXMLItem* element, bool& late);
    void CheckArguments(TscDesignator* designator, TscScript* script);
    TscDesignator* Finish(TscDesignator* designator);
};

// "Name" followed by the name in single quotes, as compile messages show names.
String QuotedName(const String& message, const String& name);
