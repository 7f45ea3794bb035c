// The regular-expression engine: character items, the set operations over
// states, the automaton with its history and forced literals, and the run-time
// part of TqxRegExpr.
#include "controls/editcore/reg_expr.h"

#include "controls/editcore/edit_texts.h"
#include "controls/editcore/reg_expr_parser.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

// Runs a compiled mask over typed text as a nondeterministic automaton. The current position is
// the set of states that may have taken the last character, and a step walks from their successors
// through block states to the next character states. Each accepted or forced character pushes the
// old set onto a history, so stepping back restores a set and computes nothing. TqxRegExpr wraps
// this automaton, refuses to run before compilation and, when autocompletion is on, has it add or
// take back literals that the mask leaves no choice about.
QV_DEFINE_CLASS(TqxRegExpr) {}

// --- Character items --------------------------------------------------------

bool TqxRegExprSymbol::Check(WideChar& ACh, bool ACaseInsensitive) const {
    // An exact match is tried first, so the strings for the caseless comparison are built only
    // when the characters differ.
    if (ACh == ch_) return true;
    if (ACaseInsensitive && AnsiUpperCase(String(1, ACh)) == AnsiUpperCase(String(1, ch_))) {
        // The caller gets the mask's spelling back: a typed 'a' against the symbol 'A' matches and
        // leaves ACh as 'A'.
        ACh = ch_;
        return true;
    }
    return false;
}

std::unique_ptr<TqxRegExprItem> TqxRegExprSymbol::Clone() const { return std::make_unique<TqxRegExprSymbol>(ch_); }

bool TqxRegExprSymbol::Literal(WideChar& ACh) const {
    ACh = ch_;
    return true;
}

// The global is read at each check and not stored in the item, so a change of format settings
// applies to an already compiled mask. Literal reads it in the same way, which keeps the two in
// agreement.
bool TqxRegExprDateSeparator::Check(WideChar& ACh, bool) const { return ACh == DateSeparator; }

std::unique_ptr<TqxRegExprItem> TqxRegExprDateSeparator::Clone() const {
    return std::make_unique<TqxRegExprDateSeparator>();
}

bool TqxRegExprDateSeparator::Literal(WideChar& ACh) const {
    ACh = DateSeparator;
    return true;
}

bool TqxRegExprTimeSeparator::Check(WideChar& ACh, bool) const { return ACh == TimeSeparator; }

std::unique_ptr<TqxRegExprItem> TqxRegExprTimeSeparator::Clone() const {
    return std::make_unique<TqxRegExprTimeSeparator>();
}

bool TqxRegExprTimeSeparator::Literal(WideChar& ACh) const {
    ACh = TimeSeparator;
    return true;
}

// Both ends belong to the range; if lo_ is above hi_, nothing matches.
bool TqxRegExprSubrange::Check(WideChar& ACh, bool) const { return lo_ <= ACh && ACh <= hi_; }

std::unique_ptr<TqxRegExprItem> TqxRegExprSubrange::Clone() const {
    return std::make_unique<TqxRegExprSubrange>(lo_, hi_);
}

// The first item that matches settles the answer. With no items the loop is skipped: a plain
// enumeration then rejects every character and an inverse one accepts every character.
bool TqxRegExprUserEnumeration::Check(WideChar& ACh, bool ACaseInsensitive) const {
    for (const auto& item : items_)
        if (item->Check(ACh, ACaseInsensitive)) return !inverse_;
    return inverse_;
}

std::unique_ptr<TqxRegExprItem> TqxRegExprUserEnumeration::Clone() const {
    auto result = std::make_unique<TqxRegExprUserEnumeration>(inverse_);
    for (const auto& item : items_) result->Add(item->Clone());
    return result;
}

// Comparing with inverse_ flips the answer for the negated class: '5' gives true != true, so the
// inverse item rejects it. Only the ASCII digits count.
bool TqxRegExprDigit::Check(WideChar& ACh, bool) const { return (ACh >= L'0' && ACh <= L'9') != inverse_; }

std::unique_ptr<TqxRegExprItem> TqxRegExprDigit::Clone() const { return std::make_unique<TqxRegExprDigit>(inverse_); }

bool TqxRegExprIdLetter::Check(WideChar& ACh, bool) const {
    const bool in =
        (ACh >= L'a' && ACh <= L'z') || (ACh >= L'A' && ACh <= L'Z') || (ACh >= L'0' && ACh <= L'9') || ACh == L'_';
    return in != inverse_;
}

std::unique_ptr<TqxRegExprItem> TqxRegExprIdLetter::Clone() const {
    return std::make_unique<TqxRegExprIdLetter>(inverse_);
}

bool TqxRegExprSpace::Check(WideChar& ACh, bool) const {
    // The zero character counts as a space too.
    const bool in = ACh == 0 || ACh == 9 || ACh == 10 || ACh == 12 || ACh == 13 || ACh == 32;
    return in != inverse_;
}

std::unique_ptr<TqxRegExprItem> TqxRegExprSpace::Clone() const { return std::make_unique<TqxRegExprSpace>(inverse_); }

bool TqxRegExprAll::Check(WideChar&, bool) const { return true; }

std::unique_ptr<TqxRegExprItem> TqxRegExprAll::Clone() const { return std::make_unique<TqxRegExprAll>(); }

// --- Set operations over states -------------------------------------------

namespace {

// Collects the simple states reached from the given states through block
// states, in the order of a depth-first walk of their successors. Each state is
// taken once and the successors of each block state pushed once, so an
// operation follows each link of the graph once at most. Walks are numbered; a
// state remembers the last walk that reached it. The states are told apart by
// a flag, not a cast: a step asks it of every state it reaches.
class TStateWalk {
public:
    // ACh null: every simple state reached is taken (expansion).
    TStateWalk(WideChar* ACh, bool ACaseInsensitive, std::uint64_t& AWork)
        : ch_(ACh), caseInsensitive_(ACaseInsensitive), work_(AWork), walk_(NewWalk()) {}

    // Marks from earlier walks stay on the states, so each walk needs a fresh number; sharing one
    // would make states look already reached. The counter is shared by all automata and is not
    // synchronised.
    static std::uint64_t NewWalk() { return ++lastWalk_; }

    // Starts from the successors because the given states have already consumed their character.
    void VisitSuccessors(const TqxRegExprStates& AStates) {
        for (TqxRegExprState* s : AStates)
            for (TqxRegExprState* next : s->Successors()) Visit(next);
    }

    TqxRegExprStates result;

private:
    void Visit(TqxRegExprState* AState) {
        stack_.push_back(AState);
        while (!stack_.empty()) {
            TqxRegExprState* s = stack_.back();
            stack_.pop_back();
            // Counted before the duplicate test, so a state reached over two links adds two to the
            // work.
            ++work_;
            // This also ends walks around cycles of block states, such as those a repeated group
            // can form.
            if (!s->MarkReached(walk_)) continue;
            if (s->IsSimple()) {
                auto* simple = static_cast<TqxRegExprSimpleState*>(s);
                if (!ch_ || (simple->Item() && simple->Item()->Check(*ch_, caseInsensitive_))) result.push_back(simple);
                // A simple state consumes a character, so the walk stops here and leaves its
                // successors to the next step.
                continue;
            }
            const TqxRegExprStates& next = s->Successors();
            // Pushed in reverse because the stack pops from the back: successors A, B are then
            // taken as A, B.
            stack_.insert(stack_.end(), next.rbegin(), next.rend());
        }
    }

    WideChar* ch_;
    bool caseInsensitive_;
    std::uint64_t& work_;
    std::uint64_t walk_;
    // The states still to take; one walk's, reused by each of its visits.
    std::vector<TqxRegExprState*> stack_;
    static inline std::uint64_t lastWalk_ = 0;  // the user-interface thread's
};

// The links of the graph reachable from AStart.
Integer CountLinks(TqxRegExprState* AStart) {
    // Takes a walk number of its own so that repetition loops end and each state's links are added
    // once.
    const std::uint64_t walk = TStateWalk::NewWalk();
    std::vector<TqxRegExprState*> stack{AStart};
    Integer links = 0;
    while (!stack.empty()) {
        TqxRegExprState* s = stack.back();
        stack.pop_back();
        if (!s->MarkReached(walk)) continue;
        links += static_cast<Integer>(s->Successors().size());
        stack.insert(stack.end(), s->Successors().begin(), s->Successors().end());
    }
    return links;
}

}  // namespace

TqxRegExprStates RegExprAdvance(const TqxRegExprStates& AStates, WideChar& ACh, bool ACaseInsensitive,
                                std::uint64_t& AWork) {
    TStateWalk walk(&ACh, ACaseInsensitive, AWork);
    walk.VisitSuccessors(AStates);
    // The result is a member, not a local variable, so without the explicit move it would be
    // copied.
    return std::move(walk.result);
}

TqxRegExprStates RegExprFollowers(const TqxRegExprStates& AStates, std::uint64_t& AWork) {
    TStateWalk walk(nullptr, false, AWork);
    walk.VisitSuccessors(AStates);
    return std::move(walk.result);
}

// One final state is enough: the text so far is a complete match if any of the parallel paths may
// end here.
bool RegExprHasFinal(const TqxRegExprStates& AStates) {
    for (TqxRegExprState* s : AStates)
        if (s->IsSimple() && static_cast<TqxRegExprSimpleState*>(s)->IsFinal()) return true;
    return false;
}

// Succeeds when all states demand the same character, even if there are several of them: followers
// '-' and '-' of two alternatives give '-', while '-' and '/' fail. An empty set fails, and ACh is
// written only on success. Case is not folded, so 'a' and 'A' count as different.
bool RegExprOneLiteral(const TqxRegExprStates& AStates, WideChar& ACh) {
    if (AStates.empty()) return false;
    bool first = true;
    WideChar result = 0;
    for (TqxRegExprState* s : AStates) {
        if (!s->IsSimple()) return false;
        const TqxRegExprItem* item = static_cast<TqxRegExprSimpleState*>(s)->Item();
        WideChar ch;
        if (!item || !item->Literal(ch)) return false;
        if (!first && ch != result) return false;
        result = ch;
        first = false;
    }
    ACh = result;
    return true;
}

// --- TqxRegExprAutomat ------------------------------------------------------

TqxRegExprAutomat::TqxRegExprAutomat(std::unique_ptr<TqxRegExprParserAlts> AExpression,
                                     std::unique_ptr<TqxRegExprSimpleState> AStartState, TqxRegExpr* AOwner)
    : expression_(std::move(AExpression)),
      start_(std::move(AStartState)),
      maxForced_(RegExprCharacterStateCount(*expression_)),
      links_(CountLinks(start_.get())),
      owner_(AOwner) {
    Reset();
}

TqxRegExprAutomat::~TqxRegExprAutomat() = default;

// The new set is built aside, so a rejected character leaves both the position and the history as
// they were.
bool TqxRegExprAutomat::Next(WideChar& ACh, bool ACaseInsensitive) {
    TqxRegExprStates next = RegExprAdvance(current_, ACh, ACaseInsensitive, work_);
    if (next.empty()) return false;
    history_.push_back(std::move(current_));
    current_ = std::move(next);
    return true;
}

bool TqxRegExprAutomat::Prev() {
    if (history_.empty()) return false;
    current_ = std::move(history_.back());
    history_.pop_back();
    return true;
}

// The owner is not notified of forced literals dropped this way.
void TqxRegExprAutomat::Reset() {
    history_.clear();
    current_ = {start_.get()};
}

// Stops at the first position that is final or offers a choice. For a mask of digit, '-', digit,
// the position after the first digit has the sole follower '-', which is added; the next follower
// is a digit, so the loop ends.
void TqxRegExprAutomat::InsertForcedLiterals() {
    // Every alternative has an end, so a complete match is reachable from every
    // position, and the shortest way to one passes no character state twice:
    // the literals forced at once are never more than the mask's character states.
    for (Integer steps = 0; steps < maxForced_ && !IsFinal(); ++steps) {
        TqxRegExprStates followers = RegExprFollowers(current_, work_);
        WideChar ch;
        if (!RegExprOneLiteral(followers, ch)) return;
        // The owner is called before the position moves, so during the callback the automaton
        // still stands before the literal.
        owner_->OnForcedSymbolAdded(ch);
        history_.push_back(std::move(current_));
        current_ = std::move(followers);
    }
}

// Undoes InsertForcedLiterals by testing its conditions backwards: a literal goes only if the
// position before it allowed nothing else and was not final. With digit, '-', digit after "5-",
// the '-' is removed and the loop stops at the digit, which is no literal.
void TqxRegExprAutomat::RemoveForcedLiterals() {
    WideChar ch;
    while (RegExprOneLiteral(current_, ch) && !history_.empty()) {
        // This reference ends with the pop below, so it must not be used after the test.
        const TqxRegExprStates& previous = history_.back();
        if (!RegExprOneLiteral(RegExprFollowers(previous, work_), ch) || RegExprHasFinal(previous)) return;
        owner_->OnForcedSymbolDeleted();
        current_ = std::move(history_.back());
        history_.pop_back();
    }
}

// --- TqxRegExpr at run time -------------------------------------------------

TqxRegExpr::TqxRegExpr() = default;

TqxRegExpr::~TqxRegExpr() = default;

// Guards the use of automat_; the run-time methods call this first or test compiled_ themselves.
void TqxRegExpr::CheckCompiled() const {
    if (!compiled_) throw Exception(GetEditText(sqxRegExprNotCompiled));
}

void TqxRegExpr::SetAutoComplete(bool AValue) {
    autoComplete_ = AValue;
    // Switching on acts at once, adding the literals forced at the current position; before
    // compilation only the flag is kept.
    if (compiled_ && AValue) automat_->InsertForcedLiterals();
}

// ACh may come back in the mask's case. Callbacks for forced literals run before this returns, so
// the owner hears of them before it learns that the typed character was accepted.
bool TqxRegExpr::Next(WideChar& ACh) {
    CheckCompiled();
    const bool result = automat_->Next(ACh, caseInsensitive_);
    if (result && !automat_->IsFinal() && autoComplete_) automat_->InsertForcedLiterals();
    return result;
}

// Continues from the current position and skips rejected characters: with digit, '-', digit,
// "1x-2" yields "1-2". It calls the automaton directly, so no forced literals are inserted and the
// text must bring its own.
String TqxRegExpr::NextText(const String& AText) {
    CheckCompiled();
    String result;
    for (WideChar c : AText) {
        WideChar ch = c;
        if (automat_->Next(ch, caseInsensitive_)) result += c;
    }
    return result;
}

bool TqxRegExpr::Prev() {
    CheckCompiled();
    // Forced literals go first, so that the step back below takes the character typed before them.
    if (autoComplete_) automat_->RemoveForcedLiterals();
    return automat_->Prev();
}

void TqxRegExpr::Reset() {
    CheckCompiled();
    automat_->Reset();
}

bool TqxRegExpr::IsFinal() const {
    CheckCompiled();
    return automat_->IsFinal();
}

bool TqxRegExpr::IsStart() const {
    CheckCompiled();
    return automat_->IsStart();
}

std::uint64_t TqxRegExpr::StepWork() const { return compiled_ ? automat_->Work() : 0; }

// Limits what one walk adds to StepWork, not a whole Next: with autocompletion each forced literal
// takes a further walk.
Integer TqxRegExpr::StepBound() const { return compiled_ ? automat_->Links() : 0; }
