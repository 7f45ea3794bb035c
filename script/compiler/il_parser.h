// TscILParser: compiles script source in two passes. The walk (il_walker.cpp)
// interprets a grammar document over the source with backtracking and writes
// the intermediate program, an XML document of the syntax elements the rules
// named; the build (il_builder.cpp) turns that program into symbols,
// expressions and statements of the target script.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/rtl/string_lists.h"
#include "script/core/expression_builder.h"
#include "script/core/tokenizer.h"
#include "script/core/xml_tree.h"

class TscStatement;

// The error recorded when the walk stops before the end of the text without a
// grammar error of its own.
extern String SUnexpectedText;  // "Unexpected text"

// Arrays a script declares hold at most this many elements; a larger one is
// refused with this error.
constexpr Int64 kMaxArrayElements = 1000000;
extern String SArrayTooLarge;  // "Array too large: more than 1000000 elements"
// The error of source too large for the memory left.
extern String SOutOfMemory;  // "Out of memory"

class TscILParser : public TscExpressionBuilder {
public:
    explicit TscILParser(TscScript* script);
    ~TscILParser() override;
    TscILParser(const TscILParser&) = delete;
    TscILParser& operator=(const TscILParser&) = delete;

    // Loads the grammar registered under the name (EscLanguageError when none)
    // and sets the tokenizer up from it.
    void SelectLanguage(const String& name);
    // Walks the grammar over the text into ILDoc. The walk's error (empty when
    // none) goes to the target script's ErrorMessage and ErrorPosition; a walk
    // that fails or stops before the end of the text always leaves one.
    // "Invalid language definition" is raised for a rule the grammar lacks.
    bool MakeIL(const String& text);
    // Builds ILDoc into the target script; the first error becomes the
    // script's ErrorMessage, ErrorPosition and ErrorUnit.
    void MakeScript();

    // ---- building ----
    void BuildScope(const TscXMLItem* element, TscScript* script);
    void Dispatch(const TscXMLItem* element, TscScript* script, TscStatement* list);
    // The variable (or parameter) `name` of a "var" element, not yet added to
    // `script`; with a list, its initial value is assigned by a statement there.
    TscCustomVariable* DeclareVariable(const TscXMLItem* element, TscScript* script, bool byRef, bool isParam,
                                       TscStatement* list, const String& name);
    // What DeclareVariable needs of a declaration element ("var" or a parameter
    // group), found once for all the names it declares.
    struct TDeclarationParts {
        explicit TDeclarationParts(const TscXMLItem* element);
        const TscXMLItem* Element;
        const TscXMLItem* Type = nullptr;
        bool TypeAfter = false;
        std::unordered_map<String, Integer> Idents;  // the first "ident" of a name (NameKey)
        std::vector<const TscXMLItem*> Arrays;       // by "ident" index: its "array", its "init"
        std::vector<const TscXMLItem*> Inits;
    };
    TscCustomVariable* DeclareVariable(const TDeclarationParts& parts, TscScript* script, bool byRef, bool isParam,
                                       TscStatement* list, const String& name);
    TscCustomVariable* FindOrDeclare(TscScript* script, const String& name);
    // Replaces an alias by the registered type name and gives its type code;
    // "Unknown type" for a class name that is not registered.
    TscTypeCode ResolveTypeCode(String& typeName);

    TscXMLDocument* GrammarDoc() const { return grammarDoc_.get(); }
    TscXMLDocument* ILDoc() const { return ilDoc_.get(); }
    TscParser* Tokenizer() const { return tokenizer_.get(); }
    TStringList* UsedUnits() const { return usedUnits_.get(); }
    const String& LanguageName() const { return languageName_; }
    const TscXMLItem* GrammarRoot() const { return grammarRoot_; }

    String CurrentUnit;
    const TscXMLItem* CurrentRoot = nullptr;

protected:
    String ExpressionSource(const TscXMLItem* element) override;

private:
    struct TElementInfo;
    struct TUnitSources;

    // ---- walking ----
    void PrepareGrammar();
    TElementInfo& Info(const TscXMLItem* element);
    bool Walk(const TscXMLItem* element);
    bool WalkChildren(const TscXMLItem* element);
    bool WalkRepetitions(const TscXMLItem* element, const TElementInfo& info);
    void RecordError(const TscXMLItem* element, Integer start);
    void Wrap(const TElementInfo& info, bool success, size_t mark, Integer start);
    // Whether Walk reserves the open line of the element's node at its mark.
    static bool Reserves(const TElementInfo& info);
    void UseUnits(size_t mark);
    void UseUnit(const String& name, size_t& mark);
    String PositionAt(Integer position);
    // One line of the intermediate program: an element that opens (its
    // children follow up to the line that closes it), closes, or is empty.
    // The lines become the document's elements directly, not through text.
    struct TLine {
        enum TKind : Byte { lkOpen, lkClose, lkEmpty } Kind;
        String Name;
        String Text;  // the attributes, escaped
    };
    void Output(TLine::TKind kind, const String& name, String text) { lines_.push_back({kind, name, std::move(text)}); }
    // The lines of an element and its children, appended to `lines`.
    static void Flatten(const TscXMLItem* element, std::vector<TLine>& lines);
    // The lines as the children of ILDoc's root, "program".
    void BuildDocument();

    // ---- building ----
    void DeclareProcedures(const TscXMLItem* element, TscScript* script);
    void DeclareProcedure(const TscXMLItem* element, TscScript* script, bool isFunction);
    void DeclareParameters(const TscXMLItem* parameters, TscProcVariable* proc);
    void CheckRedeclared(TscScript* script, const String& name);
    template <class T>
    T* Append(const TscXMLItem* element, TscScript* script, TscStatement* list);
    void BuildAssignment(const TscXMLItem* element, TscScript* script, TscStatement* list);
    void BuildCase(const TscXMLItem* element, TscScript* script, TscStatement* list);
    void BuildFor(const TscXMLItem* element, TscScript* script, TscStatement* list, bool vbForm);
    void BuildWith(const TscXMLItem* element, TscScript* script, TscStatement* list);
    void BuildUses(const TscXMLItem* element, TscScript* script);
    void BuildConst(const TscXMLItem* element, TscScript* script);
    void DispatchChildren(const TscXMLItem* element, TscScript* script, TscStatement* list, Integer from = 0);
    void CheckAssignable(const TscCustomVariable& target, const TscCustomVariable& source);

    std::unique_ptr<TscXMLDocument> grammarDoc_;
    std::unique_ptr<TscXMLDocument> ilDoc_;
    std::unique_ptr<TscParser> tokenizer_;
    std::unique_ptr<TStringList> usedUnits_;
    String languageName_;
    const TscXMLItem* grammarRoot_ = nullptr;
    const TscXMLItem* grammarTypes_ = nullptr;  // the grammar's "types"
    const TscXMLItem* rootTypes_ = nullptr;     // the "types" of CurrentRoot
    std::vector<std::unique_ptr<TElementInfo>> infos_;
    std::map<String, const TscXMLItem*> rules_;  // by lower-case name

    // The walk.
    std::vector<TLine> lines_;
    String walkError_;
    String walkErrorPos_;
    bool termFlag_ = false;
    String unitError_;  // a used unit's walk error; never cleared by loops
    String unitErrorPos_;
    bool unitFailed_ = false;
    String unitName_;  // the unit this parser walks; empty for the main text

    // Source texts of the main text and of the used units, shared with the
    // parsers of the units, so expressions of units have their own text.
    std::shared_ptr<TUnitSources> sources_;
};
