// TqxRegExpr: the regular-expression masks of the mask editor. A mask text is
// compiled (reg_expr_compiler.cpp) into a graph of states built from character
// items; a non-deterministic automaton then walks the graph one typed character
// at a time, keeps every earlier position so that a character can be taken
// back, and can fill in forced literals, characters that are the only possible
// continuation. `/` and `:` items match the locale's current separators.
//
// The mask stream holds UTF-16 text (two bytes a character, little-endian).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/rtl/events.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/streams.h"

// --- Character items ----------------------------------------------------------

// One class of characters. Check may replace ACh by the character as the mask
// writes it (case-insensitive symbols).
class TqxRegExprItem {
public:
    virtual ~TqxRegExprItem() = default;
    virtual bool Check(WideChar& ACh, bool ACaseInsensitive) const = 0;
    virtual std::unique_ptr<TqxRegExprItem> Clone() const = 0;
    // The one character the item takes, when it takes one only (a forced literal).
    virtual bool Literal(WideChar&) const { return false; }
};

class TqxRegExprSymbol : public TqxRegExprItem {
public:
    explicit TqxRegExprSymbol(WideChar ACh) : ch_(ACh) {}
    WideChar Ch() const { return ch_; }
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;
    bool Literal(WideChar& ACh) const override;

private:
    WideChar ch_;
};

// The locale's date separator at the moment of the test.
class TqxRegExprDateSeparator : public TqxRegExprItem {
public:
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;
    bool Literal(WideChar& ACh) const override;
};

// The locale's time separator at the moment of the test.
class TqxRegExprTimeSeparator : public TqxRegExprItem {
public:
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;
    bool Literal(WideChar& ACh) const override;
};

// Lo to Hi by character code, no case folding.
class TqxRegExprSubrange : public TqxRegExprItem {
public:
    TqxRegExprSubrange(WideChar ALo, WideChar AHi) : lo_(ALo), hi_(AHi) {}
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;

private:
    WideChar lo_, hi_;
};

// A class that can be inverted.
class TqxRegExprEnumeration : public TqxRegExprItem {
public:
    explicit TqxRegExprEnumeration(bool AInverse) : inverse_(AInverse) {}
    bool Inverse() const { return inverse_; }

protected:
    bool inverse_;
};

// A bracketed set: its items tested in order.
class TqxRegExprUserEnumeration : public TqxRegExprEnumeration {
public:
    explicit TqxRegExprUserEnumeration(bool AInverse) : TqxRegExprEnumeration(AInverse) {}
    void Add(std::unique_ptr<TqxRegExprItem> AItem) { items_.push_back(std::move(AItem)); }
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;

private:
    std::vector<std::unique_ptr<TqxRegExprItem>> items_;
};

class TqxRegExprDigit : public TqxRegExprEnumeration {
public:
    using TqxRegExprEnumeration::TqxRegExprEnumeration;
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;
};

// Letters a to z and A to Z, digits and "_".
class TqxRegExprIdLetter : public TqxRegExprEnumeration {
public:
    using TqxRegExprEnumeration::TqxRegExprEnumeration;
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;
};

// The characters 0, 9, 10, 12, 13 and 32.
class TqxRegExprSpace : public TqxRegExprEnumeration {
public:
    using TqxRegExprEnumeration::TqxRegExprEnumeration;
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;
};

class TqxRegExprAll : public TqxRegExprItem {
public:
    bool Check(WideChar& ACh, bool ACaseInsensitive) const override;
    std::unique_ptr<TqxRegExprItem> Clone() const override;
};

// --- States ---------------------------------------------------------------

class TqxRegExprState;
// An ordered list of states it does not own.
using TqxRegExprStates = std::vector<TqxRegExprState*>;

class TqxRegExprState {
public:
    TqxRegExprState() = default;
    virtual ~TqxRegExprState() = default;
    // A simple state (TqxRegExprSimpleState), told without a cast: a step asks it of every state.
    bool IsSimple() const { return simple_; }
    const TqxRegExprStates& Successors() const { return next_; }
    void AddSuccessor(TqxRegExprState* AState) { next_.push_back(AState); }
    // Marks the state as reached by walk AWalk; false when that walk was here already.
    bool MarkReached(std::uint64_t AWalk) {
        if (walk_ == AWalk) return false;
        walk_ = AWalk;
        return true;
    }

protected:
    explicit TqxRegExprState(bool ASimple) : simple_(ASimple) {}

private:
    TqxRegExprStates next_;
    std::uint64_t walk_ = 0;
    bool simple_ = false;
};

// Consumes one character: the one its item accepts (the start state has none).
class TqxRegExprSimpleState : public TqxRegExprState {
public:
    explicit TqxRegExprSimpleState(std::unique_ptr<TqxRegExprItem> AItem)
        : TqxRegExprState(true), item_(std::move(AItem)) {}
    TqxRegExprItem* Item() const { return item_.get(); }
    bool IsFinal() const { return final_; }
    void SetFinal(bool AValue) { final_ = AValue; }

private:
    std::unique_ptr<TqxRegExprItem> item_;
    bool final_ = false;
};

// Consumes nothing and stands for its successors: a group's entry or exit.
class TqxRegExprBlockState : public TqxRegExprState {};

// The set operations over states. Every result lists each state once, and the
// successors of a state are taken once per operation, so loops and shared paths
// of block states cost nothing extra: an operation follows each link of the
// graph once at most. AWork counts the links followed.
TqxRegExprStates RegExprAdvance(const TqxRegExprStates& AStates, WideChar& ACh, bool ACaseInsensitive,
                                std::uint64_t& AWork);
TqxRegExprStates RegExprFollowers(const TqxRegExprStates& AStates, std::uint64_t& AWork);
bool RegExprHasFinal(const TqxRegExprStates& AStates);
bool RegExprOneLiteral(const TqxRegExprStates& AStates, WideChar& ACh);

// --- Errors ---------------------------------------------------------------

class TqxRegExprError {
public:
    TqxRegExprError(Integer ALine, Integer AColumn, String AMessage)
        : line_(ALine), column_(AColumn), message_(std::move(AMessage)) {}
    Integer Line() const { return line_; }
    Integer Column() const { return column_; }
    const String& Message() const { return message_; }
    // "Line1, Char5: " and the message; the message alone on line 0.
    String FullMessage() const;

private:
    Integer line_, column_;
    String message_;
};

class TqxRegExprErrors {
public:
    void Add(Integer ALine, Integer AColumn, const String& AMessage) { items_.emplace_back(ALine, AColumn, AMessage); }
    void Clear() { items_.clear(); }
    Integer Count() const { return static_cast<Integer>(items_.size()); }
    const TqxRegExprError& Items(Integer AIndex) const { return items_.at(static_cast<size_t>(AIndex)); }

private:
    std::vector<TqxRegExprError> items_;
};

// Raised by Compile; the message holds every error's full text, one a line.
// The list stays owned by the TqxRegExpr.
class EqxRegExprError : public Exception {
public:
    EqxRegExprError(String AMessage, const TqxRegExprErrors* AErrors)
        : Exception(std::move(AMessage)), errors_(AErrors) {}
    const TqxRegExprErrors* Errors() const { return errors_; }

private:
    const TqxRegExprErrors* errors_;
};

// --- Compiler data ----------------------------------------------------------

struct TqxLexem {
    Integer Column = 0;
    Integer Kind = 0;
    Integer Line = 0;
    String Text;
};
using TqxLexems = std::vector<TqxLexem>;

// Lexem kinds.
constexpr Integer qxlkLiteral = 0;
constexpr Integer qxlkSpecial = 1;
constexpr Integer qxlkInteger = 2;
constexpr Integer qxlkAll = 3;
constexpr Integer qxlkIdLetter = 4;
constexpr Integer qxlkNotIdLetter = 5;
constexpr Integer qxlkDigit = 6;
constexpr Integer qxlkNotDigit = 7;
constexpr Integer qxlkSpace = 8;
constexpr Integer qxlkNotSpace = 9;
constexpr Integer qxlkReference = 10;
constexpr Integer qxlkDateSeparator = 11;
constexpr Integer qxlkTimeSeparator = 12;

// Bounds on what one mask may build: states made by the compile (quantifier
// copies and references included) and groups nested in groups.
constexpr Integer qxRegExprMaxStates = 4096;
constexpr Integer qxRegExprMaxNesting = 100;

class TqxRegExprParserAlts;
class TqxRegExprParserBlockItem;
class TqxRegExpr;

// --- Automaton --------------------------------------------------------------

class TqxRegExprAutomat {
public:
    TqxRegExprAutomat(std::unique_ptr<TqxRegExprParserAlts> AExpression,
                      std::unique_ptr<TqxRegExprSimpleState> AStartState, TqxRegExpr* AOwner);
    ~TqxRegExprAutomat();

    bool Next(WideChar& ACh, bool ACaseInsensitive);
    bool Prev();
    void Reset();
    bool IsFinal() const { return RegExprHasFinal(current_); }
    bool IsStart() const { return !current_.empty() && current_.front() == start_.get(); }
    void InsertForcedLiterals();
    void RemoveForcedLiterals();
    // The links the steps have followed since the compile, and the links of the
    // graph: the most one step follows.
    std::uint64_t Work() const { return work_; }
    Integer Links() const { return links_; }

private:
    std::unique_ptr<TqxRegExprParserAlts> expression_;
    std::unique_ptr<TqxRegExprSimpleState> start_;
    // The most literals one step forces: the character states of the expression.
    Integer maxForced_;
    Integer links_ = 0;
    std::uint64_t work_ = 0;
    TqxRegExprStates current_;
    std::vector<TqxRegExprStates> history_;
    TqxRegExpr* owner_;
};

// --- TqxRegExpr -------------------------------------------------------------

using TqxRegExprForcedSymbolAddedEvent = TEvent<void(WideChar ACh)>;
using TqxRegExprForcedSymbolDeletedEvent = TEvent<void()>;

class TqxRegExpr : public TObject {
    QV_CLASS(TqxRegExpr, TObject)
public:
    TqxRegExpr();
    ~TqxRegExpr() override;

    // Reads the whole stream, compiles it and leaves the expression compiled
    // at its start (after the forced literals when AutoComplete is on); raises
    // EqxRegExprError with every error found, leaving it not compiled.
    void Compile(TStream* AStream);
    void Clear();
    bool IsCompiled() const { return compiled_; }
    TStream* GetSourceStream() const { return compiled_ ? source_.get() : nullptr; }
    const TqxRegExprErrors& Errors() const { return errors_; }
    const TqxLexems& Lexems() const { return lexems_; }

    bool CaseInsensitive() const { return caseInsensitive_; }
    void SetCaseInsensitive(bool AValue) { caseInsensitive_ = AValue; }
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool AValue);
    TqxRegExprForcedSymbolAddedEvent OnForcedSymbolAdded;
    TqxRegExprForcedSymbolDeletedEvent OnForcedSymbolDeleted;

    // Steps with one character; ACh may come back in the mask's case.
    bool Next(WideChar& ACh);
    // Feeds AText from the current position, skipping what does not fit;
    // answers the characters taken, as AText writes them.
    String NextText(const String& AText);
    bool Prev();
    void Reset();
    bool IsFinal() const;
    bool IsStart() const;
    // The work of the steps since the compile (forced literals included), counted
    // in links of the graph followed, and the most one step costs: the links of
    // the compiled graph, which the bound on its states bounds. 0 when not compiled.
    std::uint64_t StepWork() const;
    Integer StepBound() const;

private:
    friend class TqxRegExprCompiler;
    void CheckCompiled() const;

    bool compiled_ = false;
    bool compiledOnce_ = false;
    bool caseInsensitive_ = false;
    bool autoComplete_ = false;
    std::unique_ptr<TqxRegExprAutomat> automat_;
    std::unique_ptr<TMemoryStream> source_;
    TqxLexems lexems_;
    TqxRegExprErrors errors_;
    std::vector<TqxRegExprParserBlockItem*> groups_;
};
