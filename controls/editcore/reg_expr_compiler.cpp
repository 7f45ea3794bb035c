// The regular-expression compiler: the source is split into lexems, parsed
// into a tree of alternatives, items and quantifiers, linked into a graph of
// states and marked final where a match may end. Errors are collected with
// their line and column and raised together.
#include <algorithm>

#include "controls/editcore/edit_texts.h"
#include "controls/editcore/reg_expr.h"
#include "controls/editcore/reg_expr_parser.h"
#include "framework/rtl/format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

// --- Parse tree -------------------------------------------------------------

std::unique_ptr<TqxRegExprParserItem> TqxRegExprParserSimpleItem::Clone() const {
    // The copy gets a state of its own with a cloned item and quantifier. Links and final marks
    // are not carried over; they are added by LinkRegExprTree once parsing is over.
    auto result = std::make_unique<TqxRegExprParserSimpleItem>(state_->Item() ? state_->Item()->Clone() : nullptr);
    result->SetQuantifier(quantifier_->Clone());
    return result;
}

// An alternative without items, such as the one a{0} builds inside its group, answers true,
// because all_of over an empty range is true. LinkRegExprTree relies on this answer to decide
// whether the start state is final.
bool TqxRegExprParserAlt::AllMayEndBefore() const {
    return std::all_of(Items.begin(), Items.end(), [](const auto& item) { return item->MayEndBefore(); });
}

bool TqxRegExprParserAlt::CanBeEmpty() const {
    return std::all_of(Items.begin(), Items.end(), [](const auto& item) { return item->CanBeEmpty(); });
}

TqxRegExprParserBlockItem::TqxRegExprParserBlockItem()
    : alts_(std::make_unique<TqxRegExprParserAlts>()),
      entry_(std::make_unique<TqxRegExprBlockState>()),
      exit_(std::make_unique<TqxRegExprBlockState>()) {}

// One alternative that can match the empty text is enough, so (a*|b) can be empty although the
// group itself has to be present. The quantifier checks ask this before they let an item loop,
// since a pass through such a loop could consume nothing.
bool TqxRegExprParserBlockItem::CanBeEmpty() const {
    if (MayBeAbsent()) return true;
    return std::any_of(alts_->Alts.begin(), alts_->Alts.end(), [](const auto& alt) { return alt->CanBeEmpty(); });
}

// A deep copy with fresh entry and exit states, made by the default constructor and not yet
// linked. The quantifier is copied as it stands now, so a reference to a group that has already
// received its * copies the * too. The copy does not join the group list, which keeps the
// reference numbers unchanged.
std::unique_ptr<TqxRegExprParserItem> TqxRegExprParserBlockItem::Clone() const {
    auto result = std::make_unique<TqxRegExprParserBlockItem>();
    for (const auto& alt : alts_->Alts) {
        auto copy = std::make_unique<TqxRegExprParserAlt>();
        for (const auto& item : alt->Items) copy->Items.push_back(item->Clone());
        result->alts_->Alts.push_back(std::move(copy));
    }
    result->SetQuantifier(quantifier_->Clone());
    return result;
}

namespace {

// From the last item backwards up to and including the first that may not be
// absent. An item that matches the empty text only holds nothing to mark and is
// passed as an absent one: stopping there would leave the alternative no end.
void MarkAltFinal(TqxRegExprParserAlt& AAlt) {
    // For ab?c* the walk marks c, passes it because it may be absent, marks b, passes that too,
    // marks a and stops there: the text may end after a, b or c. For ab it marks b and stops, so a
    // text ending at a is not complete.
    for (auto it = AAlt.Items.rbegin(); it != AAlt.Items.rend(); ++it) {
        (*it)->MarkFinal();
        if (!(*it)->MayEndBefore()) break;
    }
}

// Declared ahead because LinkGroup and LinkAlt call each other, one level of recursion for each
// nested group. The nesting bound checked while parsing keeps this depth limited.
TqxRegExprState* LinkAlt(TqxRegExprParserAlt& AAlt, TqxRegExprState* AEnd);

// The alternatives fan out from the group's entry and meet again at its exit. AddSuccessor only
// appends, so a group must be linked once; a second run would double its links.
void LinkGroup(TqxRegExprParserBlockItem& AGroup) {
    for (const auto& alt : AGroup.Alts().Alts) AGroup.Entry()->AddSuccessor(LinkAlt(*alt, AGroup.Exit()));
}

// Links an alternative through block states between its items: gap k stands
// before item k and leads to its entry and, when the item may be absent, on to
// gap k + 1; the last gap leads to AEnd (nothing at the top level); each item's
// exit leads to the gap after it, and to its own entry when it may repeat. So an
// item reaches the entries of the following items up to and including the first
// that may not be absent, the group's exit when all after it may be absent, and a
// group's entry reaches the exit through an alternative of items that may all be
// absent; yet every state has at most two successors of its own making, and a
// step costs the states it reaches, never the states times the items they skip
// to. Answers gap 0, where the alternative starts.
TqxRegExprState* LinkAlt(TqxRegExprParserAlt& AAlt, TqxRegExprState* AEnd) {
    // For ab?c there are four gaps. Gap 0 leads to a, whose exit leads to gap 1; gap 1 leads to b
    // and, as b may be absent, to gap 2; b's exit leads to gap 2, which leads to c, and c's exit
    // to gap 3. The gaps belong to the alternative, so the links stay valid only as long as the
    // parse tree lives.
    auto& items = AAlt.Items;
    auto& gaps = AAlt.Gaps;
    gaps.clear();
    for (size_t k = 0; k <= items.size(); ++k) gaps.push_back(std::make_unique<TqxRegExprBlockState>());
    for (size_t k = 0; k < items.size(); ++k) {
        gaps[k]->AddSuccessor(items[k]->Entry());
        if (items[k]->MayBeAbsent()) gaps[k]->AddSuccessor(gaps[k + 1].get());
        items[k]->Exit()->AddSuccessor(gaps[k + 1].get());
        if (items[k]->MayRepeat()) items[k]->Exit()->AddSuccessor(items[k]->Entry());
        if (auto* group = dynamic_cast<TqxRegExprParserBlockItem*>(items[k].get())) LinkGroup(*group);
    }
    // At the top level there is no end state to reach: the last gap stays without successors, and
    // the final marks set by MarkAltFinal tell where a match may end.
    if (AEnd) gaps.back()->AddSuccessor(AEnd);
    return gaps.front().get();
}

}  // namespace

// Any alternative can be the one that was matched, so the end of each is marked. MarkAltFinal
// comes back here for groups inside groups.
void TqxRegExprParserBlockItem::MarkFinal() {
    for (const auto& alt : alts_->Alts) MarkAltFinal(*alt);
}

// Starts at 2 for the entry and exit states, then adds the items, so (ab) counts 4. The parser
// multiplies this figure by the number of copies before it clones anything. The gaps made later by
// LinkAlt are not part of it.
Integer TqxRegExprParserBlockItem::StateCount() const {
    Integer result = 2;
    for (const auto& alt : alts_->Alts)
        for (const auto& item : alt->Items) result += item->StateCount();
    return result;
}

Integer TqxRegExprParserBlockItem::CharacterStateCount() const { return RegExprCharacterStateCount(*alts_); }

// A group is one level deeper than its deepest item. The parser adds this to the current level
// before it copies or wraps an item, so that the nesting bound also holds for groups that the mask
// text does not spell out.
Integer TqxRegExprParserBlockItem::Depth() const {
    Integer result = 0;
    for (const auto& alt : alts_->Alts)
        for (const auto& item : alt->Items) result = std::max(result, item->Depth());
    return result + 1;
}

// Links the finished tree and returns the start state, which has no item and leads to gap 0 of
// each top-level alternative. It points into the tree without owning it, so the two have to be
// kept together; Run hands both to the automaton.
std::unique_ptr<TqxRegExprSimpleState> LinkRegExprTree(TqxRegExprParserAlts& ATree) {
    auto start = std::make_unique<TqxRegExprSimpleState>(nullptr);
    for (const auto& alt : ATree.Alts) {
        start->AddSuccessor(LinkAlt(*alt, nullptr));
        MarkAltFinal(*alt);
        // If a whole alternative may be passed over, the empty text is already a match. For a*|b
        // the first alternative makes the start final, and the second does not take that back.
        if (alt->AllMayEndBefore()) start->SetFinal(true);
    }
    return start;
}

// Counts the states that consume a character and leaves out entries, exits and gaps, unlike
// StateCount.
Integer RegExprCharacterStateCount(const TqxRegExprParserAlts& ATree) {
    Integer result = 0;
    for (const auto& alt : ATree.Alts)
        for (const auto& item : alt->Items) result += item->CharacterStateCount();
    return result;
}

// --- Errors -----------------------------------------------------------------

String TqxRegExprError::FullMessage() const {
    if (line_ <= 0) return message_;
    String result = GetEditText(sqxRegExprLine) + IntToStr(line_);
    if (column_ > 0) result += L", " + GetEditText(sqxRegExprChar) + IntToStr(column_);
    return result + L": " + message_;
}

// --- Compiler ---------------------------------------------------------------

namespace {

bool IsBlank(WideChar C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }

// Answers -1 for a character that is no hexadecimal digit; LexEscape tests for a negative value
// before it uses the result.
Integer HexValue(WideChar C) {
    if (C >= L'0' && C <= L'9') return C - L'0';
    if (C >= L'A' && C <= L'F') return C - L'A' + 10;
    if (C >= L'a' && C <= L'f') return C - L'a' + 10;
    return -1;
}

}  // namespace

// Does one compile and is then thrown away: the position, the state count and the stop flag are
// not reset anywhere, so Compile makes a new object each time. Lexems, errors, the group list and
// the automaton go straight into the owning TqxRegExpr, while the text and the retired items die
// with the compiler.
class TqxRegExprCompiler {
public:
    explicit TqxRegExprCompiler(TqxRegExpr& AOwner) : re_(AOwner) {}

    void Run(TStream* AStream);

private:
    // How an alternative ended: End when the lexems ran out or parsing was stopped, Bar when
    // another alternative follows, Close when its group was closed.
    enum class TAltEnd { End, Bar, Close };

    // Source reading with line and column counting.
    bool AtEnd() const { return pos_ >= source_.size(); }
    // Does not test for the end of the source; callers ask AtEnd first. The same holds for Read.
    WideChar Peek() const { return source_[pos_]; }
    WideChar Read();
    // Skips blanks; false at the end of the source.
    bool SkipBlanks();
    void AddLexem(Integer AKind, const String& AText, Integer ALine, Integer AColumn) {
        re_.lexems_.push_back(TqxLexem{AColumn, AKind, ALine, AText});
    }
    // Takes the position of the character read last, so it has to be called right after Read.
    // Lexems that span several characters save their starting position and use the other overload.
    void AddLexem(Integer AKind, WideChar AChar) { AddLexem(AKind, String(1, AChar), line_, column_); }
    void Error(Integer ALine, Integer AColumn, const ResourceString& AText, const String& AArg = {});

    void Lex();
    void LexQuoted();
    void LexEscape();
    void LexSet();
    void LexBraces();

    // Parsing.
    const TqxLexem* Current() const { return lexem_ < re_.lexems_.size() ? &re_.lexems_[lexem_] : nullptr; }
    // Comparing the kind as well as the text keeps a quoted or escaped bracket, which is a literal
    // lexem, from acting as syntax. A null lexem answers false, so Current() can be passed in even
    // at the end of the list.
    bool IsSpecial(const TqxLexem* L, WideChar C) const {
        return L && L->Kind == qxlkSpecial && L->Text.size() == 1 && L->Text[0] == C;
    }
    void ErrorAt(const TqxLexem& L, const ResourceString& AText, const String& AArg = {}) {
        Error(L.Line, L.Column, AText, AArg);
    }
    void ParseAlts(TqxRegExprParserAlts& AAlts, Integer ALevel);
    TAltEnd ParseAlt(TqxRegExprParserAlt& AAlt, Integer ALevel);
    std::unique_ptr<TqxRegExprParserItem> ParseGroup(const TqxLexem& AOpen, Integer ALevel);
    std::unique_ptr<TqxRegExprParserItem> ParseSet(const TqxLexem& AOpen);
    std::unique_ptr<TqxRegExprItem> ClassItem(const TqxLexem& L) const;
    void ApplyQuantifier(TqxRegExprParserAlt& AAlt, const TqxLexem& L, Integer ALevel);
    void ApplyBraces(TqxRegExprParserAlt& AAlt, const TqxLexem& AOpen, Integer ALevel);
    // Wraps the item in a group with the quantifier, or sets it on a plain item.
    static std::unique_ptr<TqxRegExprParserItem> Quantified(std::unique_ptr<TqxRegExprParserItem> AItem,
                                                            std::unique_ptr<TqxRegExprQuantifier> AQuantifier);
    // Takes room for AStates more states; false (and stops parsing) when the bound is passed.
    bool Reserve(Integer AStates);
    void Retire(std::unique_ptr<TqxRegExprParserItem> AItem) { retired_.push_back(std::move(AItem)); }

    TqxRegExpr& re_;
    String source_;
    size_t pos_ = 0;
    Integer line_ = 1;
    Integer column_ = 0;
    size_t lexem_ = 0;
    // Grows only. An item replaced by its copies stays counted, so a{2,4} takes 1 for the first a
    // and 8 more for what replaces it.
    Integer statesMade_ = 0;
    // Set when a bound is passed, and checked after each nested parse so that the recursion
    // unwinds at once. Ordinary errors leave it alone, and parsing goes on to collect further
    // ones.
    bool stopped_ = false;
    // Items taken out of the tree (replaced by their quantified copies); kept
    // alive because the group list may name them for back references.
    std::vector<std::unique_ptr<TqxRegExprParserItem>> retired_;
};

// Carriage return moves to the next line and line feed sets the column back to 0, so after the
// pair the first character of the new line is at column 1.
WideChar TqxRegExprCompiler::Read() {
    const WideChar c = source_[pos_++];
    if (c == 13) {
        ++line_;
        ++column_;
    } else if (c == 10) {
        column_ = 0;
    } else {
        ++column_;
    }
    return c;
}

bool TqxRegExprCompiler::SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) Read();
    return !AtEnd();
}

void TqxRegExprCompiler::Error(Integer ALine, Integer AColumn, const ResourceString& AText, const String& AArg) {
    String text = GetEditText(AText);
    if (text.find(L"%s") != String::npos) text = Format(text, {AArg});
    re_.errors_.Add(ALine, AColumn, text);
}

// Fills the owner's lexem list and drops blanks between lexems. A blank that should be matched has
// to be quoted or written as a code such as \x20. Brackets and braces have their own readers
// because the same characters mean other things inside them: a * within [ ] is a plain literal.
void TqxRegExprCompiler::Lex() {
    Integer parens = 0;
    while (SkipBlanks()) {
        const WideChar c = Read();
        switch (c) {
        case L'\'': LexQuoted(); break;
        case L'(':
            ++parens;
            AddLexem(qxlkSpecial, c);
            break;
        case L')':
            --parens;
            AddLexem(qxlkSpecial, c);
            break;
        case L'*':
        case L'+':
        case L'?':
        case L'|': AddLexem(qxlkSpecial, c); break;
        case L'.': AddLexem(qxlkAll, c); break;
        case L'/': AddLexem(qxlkDateSeparator, c); break;
        case L':': AddLexem(qxlkTimeSeparator, c); break;
        case L'[':
            AddLexem(qxlkSpecial, c);
            LexSet();
            break;
        case L'\\': LexEscape(); break;
        case L'{':
            AddLexem(qxlkSpecial, c);
            LexBraces();
            break;
        default: AddLexem(qxlkLiteral, c); break;
        }
    }
    // Compares totals, not order, and parentheses that are quoted, escaped or in a set are not
    // counted. A mask such as )( passes here and is reported by ParseAlt, which meets the ) at
    // level 0.
    if (parens > 0) Error(0, 0, sqxRegExprMissing, L")");
    if (parens < 0) Error(0, 0, sqxRegExprUnnecessary, L")");
}

// Every character up to the closing quote becomes a literal lexem of its own, blanks included, so
// a quantifier after 'ab' applies to b alone.
void TqxRegExprCompiler::LexQuoted() {
    for (;;) {
        if (AtEnd()) {
            Error(line_, column_ + 1, sqxRegExprMissing, L" ' ");
            return;
        }
        const WideChar c = Read();
        if (c == L'\'') {
            // A doubled quote inside the text stands for one quote: 'it''s' yields the literals i,
            // t, ' and s. A quote followed by anything else, or by the end of the source, closes
            // the text.
            if (AtEnd() || Peek() != L'\'') return;
            Read();
        }
        AddLexem(qxlkLiteral, c);
    }
}

void TqxRegExprCompiler::LexEscape() {
    // The position of the backslash, already read by the caller. The lexem is reported there, not
    // at the letter after it.
    const Integer line = line_, column = column_;
    if (AtEnd()) return;
    const WideChar c = Read();
    const auto literal = [&](WideChar ACh) { AddLexem(qxlkLiteral, String(1, ACh), line, column); };
    if (c >= L'1' && c <= L'9') {
        AddLexem(qxlkReference, String(1, c), line, column);
        return;
    }
    if (IsBlank(c)) {
        Error(line, column, sqxRegExprIncorrectSpace);
        return;
    }
    switch (c) {
    case L'd': AddLexem(qxlkDigit, String(1, c), line, column); break;
    case L'D': AddLexem(qxlkNotDigit, String(1, c), line, column); break;
    case L's': AddLexem(qxlkSpace, String(1, c), line, column); break;
    case L'S': AddLexem(qxlkNotSpace, String(1, c), line, column); break;
    case L'w': AddLexem(qxlkIdLetter, String(1, c), line, column); break;
    case L'W': AddLexem(qxlkNotIdLetter, String(1, c), line, column); break;
    case L't': literal(9); break;
    case L'n': literal(10); break;
    case L'r': literal(13); break;
    case L'f': literal(12); break;
    case L'a': literal(7); break;
    case L'e': literal(27); break;
    // The decimal separator is read now and fixed in the graph as an ordinary symbol. The date and
    // time separators are instead looked up whenever a character is tested, so a later locale
    // change reaches those but not this one.
    case L'p': literal(DecimalSeparator); break;
    // Takes exactly two hexadecimal digits: for \x41 the code goes 0, 4, then 4 * 16 + 1 = 65, the
    // letter A. A further digit, as in \x412, is a literal after it.
    case L'x': {
        Integer code = 0;
        for (int i = 0; i < 2; ++i) {
            if (AtEnd()) {
                Error(line_, column_ + 1, sqxRegExprHexNumberExpected0);
                return;
            }
            const WideChar h = Read();
            if (HexValue(h) < 0) {
                Error(line_, column_, sqxRegExprHexNumberExpected, String(1, h));
                return;
            }
            code = code * 16 + HexValue(h);
        }
        literal(static_cast<WideChar>(code));
        break;
    }
    default: literal(c); break;
    }
}

// Reads up to the closing bracket. Only separators, escapes, quotes, ^ and - get special treatment
// here; characters such as . or ( fall through to the default and stand for themselves.
void TqxRegExprCompiler::LexSet() {
    bool first = true;
    for (;;) {
        if (!SkipBlanks()) {
            Error(line_, column_ + 1, sqxRegExprMissing, L"]");
            return;
        }
        const WideChar c = Read();
        switch (c) {
        case L'\'': LexQuoted(); break;
        case L'/': AddLexem(qxlkDateSeparator, c); break;
        case L':': AddLexem(qxlkTimeSeparator, c); break;
        case L'\\': LexEscape(); break;
        case L']': AddLexem(qxlkSpecial, c); return;
        // Inverts the set only as the very first member; in [a^] it is a literal. Quoting it, as
        // in ['^'a], makes it a literal in first place too, since LexQuoted produces no special
        // lexems.
        case L'^': AddLexem(first ? qxlkSpecial : qxlkLiteral, c); break;
        case L'-': {
            if (first) {
                AddLexem(qxlkLiteral, c);
                break;
            }
            const Integer line = line_, column = column_;
            // A "-" right before the closing bracket is literal.
            size_t ahead = pos_;
            while (ahead < source_.size() && IsBlank(source_[ahead])) ++ahead;
            // The look ahead skips blanks without moving pos_, so [a- ] also ends in a literal -,
            // and the line and column counting is not disturbed.
            const bool literal = ahead < source_.size() && source_[ahead] == L']';
            AddLexem(literal ? qxlkLiteral : qxlkSpecial, String(1, c), line, column);
            break;
        }
        default: AddLexem(qxlkLiteral, c); break;
        }
        first = false;
    }
}

// Only here do integer lexems and the special lexems for a comma and a closing brace arise;
// elsewhere in a mask those characters are literals. ApplyBraces depends on that when it skips a
// malformed quantifier.
void TqxRegExprCompiler::LexBraces() {
    for (;;) {
        if (!SkipBlanks()) {
            Error(line_, column_ + 1, sqxRegExprMissing, L"}");
            return;
        }
        const WideChar c = Peek();
        if (c >= L'0' && c <= L'9') {
            // The first digit has only been peeked at, so its column is one past the last
            // character read.
            const Integer line = line_, column = column_ + 1;
            String digits;
            while (!AtEnd() && Peek() >= L'0' && Peek() <= L'9') digits += Read();
            AddLexem(qxlkInteger, digits, line, column);
            continue;
        }
        Read();
        if (c == L',') {
            AddLexem(qxlkSpecial, c);
        } else if (c == L'}') {
            AddLexem(qxlkSpecial, c);
            return;
        } else if (c == L'\'') {
            Error(line_, column_, sqxRegExprIllegalSymbol, L" ' ");
        } else {
            Error(line_, column_, sqxRegExprIllegalSymbol, String(1, c));
        }
    }
}

// Subtracting from the bound, where adding to the count would be the obvious test, keeps a large
// request from overflowing. A refusal takes no room and does not set stopped_: the caller reports
// the error at its own lexem and sets the flag.
bool TqxRegExprCompiler::Reserve(Integer AStates) {
    if (stopped_) return false;
    if (AStates > qxRegExprMaxStates - statesMade_) return false;
    statesMade_ += AStates;
    return true;
}

std::unique_ptr<TqxRegExprItem> TqxRegExprCompiler::ClassItem(const TqxLexem& L) const {
    switch (L.Kind) {
    case qxlkAll: return std::make_unique<TqxRegExprAll>();
    case qxlkIdLetter:
    case qxlkNotIdLetter: return std::make_unique<TqxRegExprIdLetter>(L.Kind == qxlkNotIdLetter);
    case qxlkDigit:
    case qxlkNotDigit: return std::make_unique<TqxRegExprDigit>(L.Kind == qxlkNotDigit);
    case qxlkSpace:
    case qxlkNotSpace: return std::make_unique<TqxRegExprSpace>(L.Kind == qxlkNotSpace);
    case qxlkDateSeparator: return std::make_unique<TqxRegExprDateSeparator>();
    case qxlkTimeSeparator: return std::make_unique<TqxRegExprTimeSeparator>();
    default: return std::make_unique<TqxRegExprSymbol>(L.Text.empty() ? WideChar(0) : L.Text[0]);
    }
}

// Goes round once per alternative. A mask that ends in a bar, such as a|, starts another round
// that finds no lexem, and ParseAlt reports the empty alternative.
void TqxRegExprCompiler::ParseAlts(TqxRegExprParserAlts& AAlts, Integer ALevel) {
    for (;;) {
        // The alternative joins the tree before its items are read, so that a
        // reference to an open group copies it as far as it is built.
        AAlts.Alts.push_back(std::make_unique<TqxRegExprParserAlt>());
        const TAltEnd end = ParseAlt(*AAlts.Alts.back(), ALevel);
        if (end != TAltEnd::Bar || stopped_) return;
    }
}

// Reads items until a bar, the closing parenthesis of its own group or the end. An alternative has
// to start with something, so the three empty cases are reported first; the bar or parenthesis is
// stepped over, which lets parsing continue behind it.
TqxRegExprCompiler::TAltEnd TqxRegExprCompiler::ParseAlt(TqxRegExprParserAlt& AAlt, Integer ALevel) {
    const TqxLexem* first = Current();
    if (!first) {
        Error(0, 0, sqxRegExprCantCreateEmptyAlt);
        return TAltEnd::End;
    }
    if (IsSpecial(first, L'|')) {
        ErrorAt(*first, sqxRegExprCantCreateEmptyAlt);
        ++lexem_;
        return TAltEnd::Bar;
    }
    if (ALevel > 0 && IsSpecial(first, L')')) {
        ErrorAt(*first, sqxRegExprCantCreateEmptyBlock);
        ++lexem_;
        return TAltEnd::Close;
    }
    while (const TqxLexem* l = Current()) {
        if (stopped_) return TAltEnd::End;
        const TqxLexem L = *l;
        ++lexem_;
        switch (L.Kind) {
        case qxlkLiteral:
        case qxlkAll:
        case qxlkIdLetter:
        case qxlkNotIdLetter:
        case qxlkDigit:
        case qxlkNotDigit:
        case qxlkSpace:
        case qxlkNotSpace:
        case qxlkDateSeparator:
        case qxlkTimeSeparator:
            if (!Reserve(1)) {
                ErrorAt(L, sqxRegExprIllegalSymbol, L.Text);
                stopped_ = true;
                return TAltEnd::End;
            }
            AAlt.Items.push_back(std::make_unique<TqxRegExprParserSimpleItem>(ClassItem(L)));
            break;
        case qxlkReference: {
            // LexEscape makes references from 1 to 9 only, so n - 1 is a valid index once n is at
            // most the group count. Groups are numbered by their opening parenthesis: in ((a)b)\2
            // the reference copies (a).
            const size_t n = static_cast<size_t>(L.Text[0] - L'0');
            if (n > re_.groups_.size()) {
                ErrorAt(L, sqxRegExprTooBigReferenceNumber);
                break;
            }
            const TqxRegExprParserBlockItem* group = re_.groups_[n - 1];
            // Depth and size are checked before cloning, because references to references grow
            // quickly: each one can copy everything built so far.
            if (ALevel + group->Depth() > qxRegExprMaxNesting || !Reserve(group->StateCount())) {
                ErrorAt(L, sqxRegExprTooBigReferenceNumber);
                stopped_ = true;
                return TAltEnd::End;
            }
            // The copy is complete before it is appended, which matters when the reference sits
            // inside the group it names: (a\1) becomes (a(a)), with no endless copying.
            AAlt.Items.push_back(group->Clone());
            break;
        }
        case qxlkInteger: ErrorAt(L, sqxRegExprIllegalIntegerValue); break;
        case qxlkSpecial:
            switch (L.Text[0]) {
            case L'(': {
                auto group = ParseGroup(L, ALevel + 1);
                // A null group always means that parsing was stopped. ParseSet differs: it also
                // answers null for an empty set, an ordinary error after which the alternative
                // goes on.
                if (!group) return TAltEnd::End;
                AAlt.Items.push_back(std::move(group));
                break;
            }
            case L'[':
                if (auto set = ParseSet(L)) AAlt.Items.push_back(std::move(set));
                if (stopped_) return TAltEnd::End;
                break;
            case L'?':
            case L'*':
            case L'+': ApplyQuantifier(AAlt, L, ALevel); break;
            case L'{': ApplyBraces(AAlt, L, ALevel); break;
            case L'|': return TAltEnd::Bar;
            case L')':
                if (ALevel > 0) return TAltEnd::Close;
                ErrorAt(L, sqxRegExprIllegalSymbol, L")");
                break;
            case L'-':
            case L']':
            case L'}': ErrorAt(L, sqxRegExprIllegalSymbol, L.Text); break;
            default: break;  // "," and "^" mean nothing here
            }
            break;
        default: break;
        }
    }
    return TAltEnd::End;
}

std::unique_ptr<TqxRegExprParserItem> TqxRegExprCompiler::ParseGroup(const TqxLexem& AOpen, Integer ALevel) {
    if (ALevel > qxRegExprMaxNesting || !Reserve(2)) {
        ErrorAt(AOpen, sqxRegExprIllegalSymbol, L"(");
        stopped_ = true;
        return nullptr;
    }
    auto group = std::make_unique<TqxRegExprParserBlockItem>();
    // The group enters the list before its contents are read, so an outer group gets a lower
    // number than the groups inside it, and a reference can name a group that is still open.
    re_.groups_.push_back(group.get());
    ParseAlts(group->Alts(), ALevel);
    if (stopped_) {
        // The group list already holds a plain pointer to this group, so it is kept alive instead
        // of being destroyed on the way out.
        Retire(std::move(group));
        return nullptr;
    }
    return group;
}

// Builds one character item from all members, so a set costs a single state however long it is. It
// starts behind the opening bracket and consumes the closing one.
std::unique_ptr<TqxRegExprParserItem> TqxRegExprCompiler::ParseSet(const TqxLexem& AOpen) {
    bool inverse = false;
    if (IsSpecial(Current(), L'^')) {
        inverse = true;
        ++lexem_;
    }
    if (!Current() || IsSpecial(Current(), L']')) {
        ErrorAt(Current() ? *Current() : AOpen, sqxRegExprCantCreateEmptyEnum);
        if (Current()) ++lexem_;
        return nullptr;
    }
    auto set = std::make_unique<TqxRegExprUserEnumeration>(inverse);
    bool afterSubrange = false;
    while (const TqxLexem* l = Current()) {
        const TqxLexem L = *l;
        ++lexem_;
        if (IsSpecial(&L, L']')) break;
        if (IsSpecial(&L, L'-')) {
            // Only directly after a subrange; a "-" joining two members is read with them.
            if (afterSubrange) ErrorAt(L, sqxRegExprIllegalSymbol, L"-");
            continue;
        }
        afterSubrange = false;
        // Looks one lexem beyond the - to see whether a subrange follows. For [a-z] the member is
        // a, the upper end is z, and both the - and the z are consumed here.
        if (IsSpecial(Current(), L'-') && lexem_ + 1 < re_.lexems_.size() &&
            !IsSpecial(&re_.lexems_[lexem_ + 1], L']')) {
            const TqxLexem hi = re_.lexems_[lexem_ + 1];
            lexem_ += 2;
            afterSubrange = true;
            const WideChar lo = L.Text.empty() ? 0 : L.Text[0];
            const WideChar up = hi.Text.empty() ? 0 : hi.Text[0];
            // The ends have to differ and rise: [z-a] and [a-a] are both reported. The pair is
            // consumed either way, so checking continues with the next member.
            if (lo < up)
                set->Add(std::make_unique<TqxRegExprSubrange>(lo, up));
            else
                ErrorAt(hi, sqxRegExprSubrangeOrder);
            continue;
        }
        switch (L.Kind) {
        case qxlkIdLetter:
        case qxlkNotIdLetter:
        case qxlkDigit:
        case qxlkNotDigit:
        case qxlkSpace:
        case qxlkNotSpace:
        case qxlkDateSeparator:
        case qxlkTimeSeparator: set->Add(ClassItem(L)); break;
        default: set->Add(std::make_unique<TqxRegExprSymbol>(L.Text.empty() ? WideChar(0) : L.Text[0])); break;
        }
    }
    if (!Reserve(1)) {
        ErrorAt(AOpen, sqxRegExprIllegalSymbol, L"[");
        stopped_ = true;
        return nullptr;
    }
    return std::make_unique<TqxRegExprParserSimpleItem>(std::move(set));
}

// An item holds one quantifier. One that already has another is wrapped, so that a+? becomes a
// group around a+ which may be absent. The wrapper is not in the group list and leaves the
// reference numbers alone.
std::unique_ptr<TqxRegExprParserItem> TqxRegExprCompiler::Quantified(
    std::unique_ptr<TqxRegExprParserItem> AItem, std::unique_ptr<TqxRegExprQuantifier> AQuantifier) {
    if (AItem->HasPlainQuantifier()) {
        AItem->SetQuantifier(std::move(AQuantifier));
        return AItem;
    }
    auto group = std::make_unique<TqxRegExprParserBlockItem>();
    auto alt = std::make_unique<TqxRegExprParserAlt>();
    alt->Items.push_back(std::move(AItem));
    group->Alts().Alts.push_back(std::move(alt));
    group->SetQuantifier(std::move(AQuantifier));
    return group;
}

void TqxRegExprCompiler::ApplyQuantifier(TqxRegExprParserAlt& AAlt, const TqxLexem& L, Integer ALevel) {
    if (AAlt.Items.empty()) {
        ErrorAt(L, sqxRegExprIllegalQuantifier, L.Text);
        return;
    }
    auto& last = AAlt.Items.back();
    std::unique_ptr<TqxRegExprQuantifier> quantifier;
    switch (L.Text[0]) {
    case L'?': quantifier = std::make_unique<TqxRegExprQuestionQuantifier>(); break;
    case L'*':
        // An item that can match nothing is refused, as in (a?)*, because the loop could then go
        // round without consuming a character. The default branch tests the same for +.
        if (last->CanBeEmpty()) {
            ErrorAt(L, sqxRegExprCantUseStarQuantifier);
            return;
        }
        quantifier = std::make_unique<TqxRegExprStarQuantifier>();
        break;
    default:
        if (last->CanBeEmpty()) {
            ErrorAt(L, sqxRegExprCantUsePlusQuantifier);
            return;
        }
        quantifier = std::make_unique<TqxRegExprPlusQuantifier>();
        break;
    }
    // Room is needed only when Quantified will wrap the item: one more nesting level and two block
    // states. This must run before the quantifier is set, while the item still shows its old one.
    if (!last->HasPlainQuantifier() && (ALevel + last->Depth() + 1 > qxRegExprMaxNesting || !Reserve(2))) {
        ErrorAt(L, sqxRegExprIllegalQuantifier, L.Text);
        stopped_ = true;
        return;
    }
    // The item is moved, not copied, so a pointer to it in the group list stays valid.
    last = Quantified(std::move(last), std::move(quantifier));
}

void TqxRegExprCompiler::ApplyBraces(TqxRegExprParserAlt& AAlt, const TqxLexem& AOpen, Integer ALevel) {
    // Reads "n}", "n,}" or "n,m}"; m < 0 means no upper bound.
    const TqxLexem* last = &AOpen;
    const auto next = [&]() -> const TqxLexem* {
        const TqxLexem* l = Current();
        if (l) {
            ++lexem_;
            last = l;
        }
        return l;
    };
    // Counts above the state bound are refused as they stand.
    const auto number = [](const TqxLexem* L) -> Integer {
        // A number of more than six digits is not converted at all, which rules out an overflow.
        // It becomes 4097, one more than the state bound, and the room check below refuses it.
        if (L->Text.size() > 6) return qxRegExprMaxStates + 1;
        return std::min<Integer>(StrToInt(L->Text), qxRegExprMaxStates + 1);
    };
    Integer n = 0, m = -1;
    bool ok = false;
    const TqxLexem* l = next();
    if (l && l->Kind == qxlkInteger) {
        n = number(l);
        l = next();
        if (IsSpecial(l, L'}')) {
            m = n;
            ok = true;
        } else if (IsSpecial(l, L',')) {
            l = next();
            if (IsSpecial(l, L'}')) {
                ok = true;
            } else if (l && l->Kind == qxlkInteger) {
                m = number(l);
                l = next();
                ok = IsSpecial(l, L'}') && m >= n;
            }
        }
    }
    if (!ok) {
        ErrorAt(*last, sqxRegExprIncorrectParameterQuantifier);
        // Go on after the braces.
        while (const TqxLexem* rest = Current()) {
            if (rest->Kind != qxlkInteger && !IsSpecial(rest, L',') && !IsSpecial(rest, L'}')) break;
            ++lexem_;
            if (IsSpecial(rest, L'}')) break;
        }
        return;
    }
    if (AAlt.Items.empty()) {
        ErrorAt(AOpen, sqxRegExprIncorrectParameterQuantifier);
        return;
    }
    std::unique_ptr<TqxRegExprParserItem>& item = AAlt.Items.back();
    // Refuses an item whose own quantifier lets it be absent, such as a?{2}. A group that merely
    // can match nothing, as in (a?){2}, passes here and is refused below only when there is no
    // upper bound.
    if (item->MayBeAbsent()) {
        ErrorAt(AOpen, sqxRegExprCantUseParameterQuantifier);
        return;
    }
    // Without an upper bound the last copy repeats; a copy that can match
    // nothing would repeat without consuming anything.
    if (m < 0 && item->CanBeEmpty()) {
        ErrorAt(AOpen, sqxRegExprCantUseStarQuantifier);
        return;
    }
    // For a{2,4}: optional = 2, copies = 4, groups = 2 (the outer group and one chain link), and
    // with a size of 1 the room taken is 4 * 1 + 2 * 2 = 8. For a{2,}: optional = 1, the repeating
    // copy, so copies = 3, groups = 1 and the room is 5.
    const Integer optional = m < 0 ? 1 : m - n;
    const Integer copies = n + optional;
    const Integer groups = 1 + std::max<Integer>(optional - 1, 0);
    const Integer size = item->StateCount();
    // Each optional copy after the first nests one level deeper, so a{0,200} is refused by the
    // nesting bound while a{200} is not. Dividing the free room by the size comes before the
    // multiplication, which therefore cannot overflow. All this is settled before the first clone
    // is made.
    if (ALevel + item->Depth() + groups + 1 > qxRegExprMaxNesting ||
        copies > (qxRegExprMaxStates - statesMade_) / std::max<Integer>(size, 1) ||
        !Reserve(copies * size + 2 * groups)) {
        ErrorAt(AOpen, sqxRegExprIncorrectParameterQuantifier);
        stopped_ = true;
        return;
    }
    auto group = std::make_unique<TqxRegExprParserBlockItem>();
    auto alt = std::make_unique<TqxRegExprParserAlt>();
    for (Integer i = 0; i < n; ++i) alt->Items.push_back(item->Clone());
    if (m < 0) {
        alt->Items.push_back(Quantified(item->Clone(), std::make_unique<TqxRegExprStarQuantifier>()));
    } else if (optional > 0) {
        // A chain of optional copies: x? for one, else (x chain-1)?.
        std::unique_ptr<TqxRegExprParserItem> chain =
            Quantified(item->Clone(), std::make_unique<TqxRegExprQuestionQuantifier>());
        // Built from the inside out: for three optional copies the chain is x?, then (x x?)?, then
        // (x (x x?)?)?. A later copy can be reached only through the earlier ones.
        for (Integer i = 1; i < optional; ++i) {
            auto link = std::make_unique<TqxRegExprParserBlockItem>();
            auto linkAlt = std::make_unique<TqxRegExprParserAlt>();
            linkAlt->Items.push_back(item->Clone());
            linkAlt->Items.push_back(std::move(chain));
            link->Alts().Alts.push_back(std::move(linkAlt));
            link->SetQuantifier(std::make_unique<TqxRegExprQuestionQuantifier>());
            chain = std::move(link);
        }
        alt->Items.push_back(std::move(chain));
    }
    group->Alts().Alts.push_back(std::move(alt));
    // The original goes last, after the final clone has been taken from it. It keeps its own
    // quantifier, so in (a){2}\1 the reference copies a single (a), not the repeated group.
    Retire(std::move(item));
    item = std::move(group);
}

// Lexing, parsing and linking run in this order, and errors are raised after the first two. The
// parser therefore never sees an unclosed quote, set or brace, and the linker never sees a broken
// tree.
void TqxRegExprCompiler::Run(TStream* AStream) {
    // Joins the collected errors into one message and throws. The exception points at the owner's
    // list, so that list has to outlive its use and is emptied by the next Clear.
    auto fail = [&] {
        String text;
        for (Integer i = 0; i < re_.errors_.Count(); ++i) {
            if (i > 0) text += L"\r\n";
            text += re_.errors_.Items(i).FullMessage();
        }
        throw EqxRegExprError(text, &re_.errors_);
    };
    if (!AStream) {
        Error(0, 0, sqxRegExprNotAssignedSourceStream);
        fail();
    }
    re_.source_ = std::make_unique<TMemoryStream>();
    re_.source_->CopyFrom(AStream, 0);
    const auto bytes = static_cast<size_t>(re_.source_->Size());
    const auto* data = static_cast<const Byte*>(re_.source_->Memory());
    // Puts each character together low byte first, whatever the machine's own order: the bytes 41
    // 04 (hexadecimal) give 0441. An odd byte at the end is left out.
    source_.resize(bytes / 2);
    for (size_t i = 0; i < source_.size(); ++i)
        source_[i] = static_cast<WideChar>(data[2 * i] | (data[2 * i + 1] << 8));
    // An empty stream takes this path too, since all_of is true for an empty text.
    if (std::all_of(source_.begin(), source_.end(), IsBlank)) {
        Error(0, 0, sqxRegExprEmptySourceStream);
        fail();
    }
    Lex();
    if (re_.errors_.Count() > 0) fail();
    auto tree = std::make_unique<TqxRegExprParserAlts>();
    ParseAlts(*tree, 0);
    if (re_.errors_.Count() > 0) {
        // The list holds plain pointers into the tree and the retired items, and both are
        // destroyed while the exception unwinds.
        re_.groups_.clear();
        fail();
    }
    auto start = LinkRegExprTree(*tree);
    re_.groups_.clear();
    // The automaton takes over the tree and the start state together, because the states it walks
    // are owned by the tree.
    re_.automat_ = std::make_unique<TqxRegExprAutomat>(std::move(tree), std::move(start), &re_);
    // Set only when the automaton is in place, so a failed compile leaves the expression not
    // compiled. It comes before the forced literals, which are already a step of the finished
    // expression.
    re_.compiled_ = true;
    if (re_.autoComplete_) re_.automat_->InsertForcedLiterals();
}

// --- TqxRegExpr compile -------------------------------------------------------

void TqxRegExpr::Compile(TStream* AStream) {
    // Also needed after a compile that failed, or its errors and lexems would mix with the new
    // ones.
    if (compiledOnce_) Clear();
    compiledOnce_ = true;
    TqxRegExprCompiler(*this).Run(AStream);
}

// Drops everything a compile produced and keeps the settings, such as case folding and
// auto-completion, as well as the event handlers. An error list obtained from an earlier exception
// is empty afterwards.
void TqxRegExpr::Clear() {
    source_.reset();
    errors_.Clear();
    lexems_.clear();
    groups_.clear();
    automat_.reset();
    compiled_ = false;
}
