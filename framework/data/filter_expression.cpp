/*
 * Turns the text of a data set's filter into a tree of nodes and tests records against that tree.
 * Parser reads one token ahead and descends from OR through AND and NOT to comparisons and
 * operands, so the precedence is fixed by which method calls which. Evaluator then walks the
 * finished tree once per test, fetching field values from the data set as it meets them, so one
 * parse serves many records. The property setters at the end store the new setting first and then
 * rebuild the view of an open data set, go to its first record and recompute the aggregates, in
 * that order.
 */
#include "framework/data/filter_expression.h"

#include <cwctype>
#include <vector>

#include "framework/rtl/float_format.h"
#include "framework/rtl/format_settings.h"
#include "framework/rtl/strings.h"

namespace data_detail {

// One node of the tree, which owns its children. kNot, kIsNull and kIn use left alone and leave
// right null. negate also serves kIn, for NOT IN.
struct FilterNode {
    enum Kind { kConst, kField, kCompare, kAnd, kOr, kNot, kIsNull, kLike, kIn };
    Kind kind = kConst;
    Variant value = Null;  // kConst
    String name;           // kField
    String op;             // kCompare: = <> < > <= >=
    bool negate = false;   // kIsNull: IS NOT NULL; kLike: NOT LIKE
    std::unique_ptr<FilterNode> left, right;
    std::vector<std::unique_ptr<FilterNode>> list;  // kIn
};

namespace {

// For kWord the text is in upper case; for kString the quotes are gone and doubled quotes are
// already single. pos is the zero-based start of the token, kept for error messages.
struct Token {
    enum Kind { kEnd, kName, kString, kNumber, kOp, kWord } kind = kEnd;
    String text;
    size_t pos = 0;
};

class Parser {
public:
    explicit Parser(const String& text) : text_(text) { Advance(); }

    // A complete expression must use up the text. In "A = 1 B" the tree for A = 1 is built, then B
    // is left over and raises.
    std::unique_ptr<FilterNode> ParseAll() {
        auto node = ParseOr();
        if (token_.kind != Token::kEnd) Fail(L"unexpected '" + token_.text + L"'");
        return node;
    }

private:
    // Reports the start of the current token, counted from 1. For an unterminated text that is the
    // opening quote, because Advance sets pos before it scans.
    [[noreturn]] void Fail(const String& what) const {
        DatabaseError(L"Filter expression error at position " + IntToStr(static_cast<Int64>(token_.pos) + 1) + L": " +
                      what);
    }

    bool IsWord(const wchar_t* word) const { return token_.kind == Token::kWord && token_.text == word; }

    // Replaces token_ with the next token. The fresh Token starts as kEnd, so at the end of the
    // text the early return leaves that kind in place, however often this is called.
    void Advance() {
        while (pos_ < text_.size() && std::iswspace(text_[pos_])) ++pos_;
        token_ = Token();
        token_.pos = pos_;
        if (pos_ >= text_.size()) return;
        const wchar_t ch = text_[pos_];
        if (ch == L'\'') {
            String value;
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size()) Fail(L"unterminated text");
                if (text_[pos_] == L'\'') {
                    // Two quotes in a row stand for one quote inside the text: 'it''s' gives it's.
                    // A single quote ends it.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == L'\'') {
                        value += L'\'';
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                value += text_[pos_++];
            }
            token_.kind = Token::kString;
            token_.text = value;
        } else if (ch == L'[' || ch == L'"') {
            // A delimited name is taken as written and never checked against the reserved words,
            // so [Order Date] and [AND] can both name fields.
            const wchar_t close = ch == L'[' ? L']' : L'"';
            const size_t end = text_.find(close, pos_ + 1);
            if (end == String::npos) Fail(L"unterminated field name");
            token_.kind = Token::kName;
            token_.text = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
        } else if (std::iswdigit(ch) || (ch == L'.' && pos_ + 1 < text_.size() && std::iswdigit(text_[pos_ + 1]))) {
            const size_t start = pos_;
            while (pos_ < text_.size() && (std::iswdigit(text_[pos_]) || text_[pos_] == L'.')) ++pos_;
            token_.kind = Token::kNumber;
            token_.text = text_.substr(start, pos_ - start);
        } else if (std::iswalpha(ch) || ch == L'_' || ch > 127) {
            const size_t start = pos_;
            // A dot continues a name, so Customer.City is one token.
            while (pos_ < text_.size() &&
                   (std::iswalnum(text_[pos_]) || text_[pos_] == L'_' || text_[pos_] == L'.' || text_[pos_] > 127))
                ++pos_;
            token_.text = text_.substr(start, pos_ - start);
            // Reserved words are recognised in either case and stored in upper case for IsWord; a
            // name that is not reserved keeps its own spelling.
            const String upper = UpperCase(token_.text);
            static const wchar_t* const words[] = {L"AND",  L"OR",   L"NOT",   L"LIKE", L"IS",
                                                   L"NULL", L"TRUE", L"FALSE", L"IN"};
            token_.kind = Token::kName;
            for (const wchar_t* w : words)
                if (upper == w) {
                    token_.kind = Token::kWord;
                    token_.text = upper;
                }
        } else {
            // The two-character operators must come before their one-character prefixes; otherwise
            // "<=" would be read as "<" followed by "=". "!=" is stored as "<>", so the evaluator
            // knows one spelling.
            static const wchar_t* const ops[] = {L"<>", L"<=", L">=", L"!=", L"=", L"<", L">", L"(", L")", L","};
            for (const wchar_t* op : ops) {
                const String o = op;
                if (text_.compare(pos_, o.size(), o) == 0) {
                    token_.kind = Token::kOp;
                    token_.text = o == L"!=" ? String(L"<>") : o;
                    pos_ += o.size();
                    return;
                }
            }
            Fail(String(L"unexpected '") + ch + L"'");
        }
    }

    std::unique_ptr<FilterNode> Binary(FilterNode::Kind kind, std::unique_ptr<FilterNode> l,
                                       std::unique_ptr<FilterNode> r) {
        auto node = std::make_unique<FilterNode>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    // OR binds loosest: A OR B AND C becomes A OR (B AND C). Each pass makes the tree so far the
    // left child, so chains group from the left.
    std::unique_ptr<FilterNode> ParseOr() {
        auto node = ParseAnd();
        while (IsWord(L"OR")) {
            Advance();
            node = Binary(FilterNode::kOr, std::move(node), ParseAnd());
        }
        return node;
    }

    std::unique_ptr<FilterNode> ParseAnd() {
        auto node = ParseNot();
        while (IsWord(L"AND")) {
            Advance();
            node = Binary(FilterNode::kAnd, std::move(node), ParseNot());
        }
        return node;
    }

    // NOT covers a whole comparison but not a following AND: NOT A = 1 AND B = 2 means (NOT (A =
    // 1)) AND (B = 2). The recursion allows repeated NOTs.
    std::unique_ptr<FilterNode> ParseNot() {
        if (IsWord(L"NOT")) {
            Advance();
            return Binary(FilterNode::kNot, ParseNot(), nullptr);
        }
        return ParseComparison();
    }

    // Parses one operand and at most one test on it. A second operator, as in A = B = C, is left
    // unread and ends as an error in ParseAll.
    std::unique_ptr<FilterNode> ParseComparison() {
        auto left = ParseOperand();
        if (IsWord(L"IS")) {
            Advance();
            auto node = Binary(FilterNode::kIsNull, std::move(left), nullptr);
            if (IsWord(L"NOT")) {
                node->negate = true;
                Advance();
            }
            if (!IsWord(L"NULL")) Fail(L"NULL expected");
            Advance();
            return node;
        }
        bool negate = false;
        if (IsWord(L"NOT")) {
            negate = true;
            Advance();
            if (!IsWord(L"LIKE") && !IsWord(L"IN")) Fail(L"LIKE or IN expected");
        }
        if (IsWord(L"LIKE")) {
            Advance();
            auto node = Binary(FilterNode::kLike, std::move(left), ParseOperand());
            node->negate = negate;
            return node;
        }
        if (IsWord(L"IN")) {
            Advance();
            if (token_.text != L"(") Fail(L"( expected");
            auto node = Binary(FilterNode::kIn, std::move(left), nullptr);
            node->negate = negate;
            // The first Advance skips the opening parenthesis, later ones a comma. As an operand
            // is read before any check for the end, an empty list raises.
            do {
                Advance();
                node->list.push_back(ParseOperand());
            } while (token_.kind == Token::kOp && token_.text == L",");
            if (token_.text != L")") Fail(L") expected");
            Advance();
            return node;
        }
        if (token_.kind == Token::kOp && token_.text != L"(" && token_.text != L")" && token_.text != L",") {
            const String op = token_.text;
            Advance();
            auto node = Binary(FilterNode::kCompare, std::move(left), ParseOperand());
            node->op = op;
            return node;
        }
        // With no operator the operand itself is the condition, such as a Boolean field or a
        // parenthesised expression.
        return left;
    }

    std::unique_ptr<FilterNode> ParseOperand() {
        auto node = std::make_unique<FilterNode>();
        switch (token_.kind) {
        case Token::kString: node->value = Variant(token_.text); break;
        case Token::kNumber: {
            Extended x = 0;
            // Filters write decimals with a dot, while TryStrToFloat expects the locale's
            // separator: with a comma locale "1.5" is converted from "1,5".
            const String text = StringReplace(token_.text, L".", String(1, DecimalSeparator), {});
            if (!TryStrToFloat(text, x)) Fail(L"bad number '" + token_.text + L"'");
            Int64 n;
            // Digits without a dot stay an exact integer if they fit 64 bits; "12.0" and longer
            // digit runs become doubles.
            node->value = token_.text.find(L'.') == String::npos && TryStrToInt64(token_.text, n)
                              ? Variant(static_cast<long long>(n))
                              : Variant(static_cast<double>(x));
            break;
        }
        case Token::kName:
            node->kind = FilterNode::kField;
            node->name = token_.text;
            break;
        case Token::kWord:
            if (token_.text == L"NULL")
                node->value = Null;
            else if (token_.text == L"TRUE" || token_.text == L"FALSE")
                node->value = Variant(token_.text == L"TRUE");
            else
                Fail(L"unexpected '" + token_.text + L"'");
            break;
        case Token::kOp:
            if (token_.text == L"(") {
                Advance();
                auto inner = ParseOr();
                if (token_.text != L")") Fail(L") expected");
                Advance();
                // The token after the closing parenthesis is already loaded, so this returns
                // before the Advance at the end, which would skip it. The inner node may be a
                // whole condition, which makes (A = 1) = TRUE valid.
                return inner;
            }
            Fail(L"unexpected '" + token_.text + L"'");
        case Token::kEnd: Fail(L"operand expected");
        }
        Advance();
        return node;
    }

    // A reference, not a copy: the text must outlive the parser. Nodes copy what they need, so the
    // tree does not depend on it.
    const String& text_;
    size_t pos_ = 0;
    Token token_;
};

// Matches text from t against pattern from p: % stands for any run of characters, even an empty
// one, and _ for exactly one. For % it tries each possible end of the run, up to the end of the
// text: "ab" against "a%" fails with the run empty and succeeds once it covers "b". The whole text
// must be used up.
bool LikeMatch(const String& text, size_t t, const String& pattern, size_t p) {
    while (p < pattern.size()) {
        if (pattern[p] == L'%') {
            for (size_t k = t; k <= text.size(); ++k)
                if (LikeMatch(text, k, pattern, p + 1)) return true;
            return false;
        }
        if (t >= text.size()) return false;
        if (pattern[p] != L'_' && pattern[p] != text[t]) return false;
        ++t;
        ++p;
    }
    return t == text.size();
}

struct Evaluator {
    TDataSet* dataSet;
    TFilterOptions options;

    Variant Value(const FilterNode& node) const {
        if (node.kind == FilterNode::kField) return dataSet->FieldByName(node.name)->Value();
        if (node.kind == FilterNode::kConst) return node.value;
        // A condition used as a value yields its Boolean result. Test in turn calls Value for a
        // node's own value just for fields and constants, so the two cannot call each other
        // endlessly.
        return Variant(Test(node));
    }

    String Fold(const String& text) const { return options.Contains(foCaseInsensitive) ? AnsiUpperCase(text) : text; }

    // Whether l op r holds; values that cannot be compared do not match.
    bool Compare(const Variant& l, const Variant& r, const String& op) const {
        int order;
        if (VarIsStr(l) && VarIsStr(r)) {
            String a = Fold(l.AsString()), b = Fold(r.AsString());
            // A trailing * on the right-hand text asks for a prefix match: 'Smith' = 'Sm*'
            // compares "Sm" with "Sm". A left text shorter than the prefix stays unequal. IN uses
            // this too, since it compares with "=".
            if ((op == L"=" || op == L"<>") && !options.Contains(foNoPartialCompare) && !b.empty() &&
                b.back() == L'*') {
                b.pop_back();
                a = a.substr(0, b.size());
            }
            order = AnsiCompareStr(a, b);
        } else {
            try {
                switch (VarCompareValue(l, r)) {
                case vrEqual: order = 0; break;
                case vrLessThan: order = -1; break;
                case vrGreaterThan: order = 1; break;
                // Values that differ without an order satisfy "<>" and no other operator.
                default: return op == L"<>";
                }
            } catch (const EVariantError&) {
                return false;
            }
        }
        if (op == L"=") return order == 0;
        if (op == L"<>") return order != 0;
        if (op == L"<") return order < 0;
        if (op == L">") return order > 0;
        if (op == L"<=") return order <= 0;
        return order >= 0;
    }

    // Logic has two values, not SQL's three: a test on a null field is false, so an outer NOT
    // makes it true. With A null, A > 5 fails but NOT (A > 5) matches.
    bool Test(const FilterNode& node) const {
        switch (node.kind) {
        case FilterNode::kAnd: return Test(*node.left) && Test(*node.right);
        case FilterNode::kOr: return Test(*node.left) || Test(*node.right);
        case FilterNode::kNot: return !Test(*node.left);
        case FilterNode::kIsNull: {
            const Variant v = Value(*node.left);
            return (v.IsNull() || v.IsEmpty()) != node.negate;
        }
        case FilterNode::kLike: {
            const Variant v = Value(*node.left), p = Value(*node.right);
            // Null fails both LIKE and NOT LIKE, so this must come before negate is applied.
            // Numbers are matched by their text: 123 LIKE '1%' holds.
            if (v.IsNull() || p.IsNull()) return false;
            return LikeMatch(Fold(VarToStr(v)), 0, Fold(VarToStr(p)), 0) != node.negate;
        }
        case FilterNode::kIn: {
            const Variant v = Value(*node.left);
            // As with LIKE, a null value matches neither IN nor NOT IN.
            if (v.IsNull()) return false;
            bool found = false;
            for (const auto& item : node.list) found = found || Compare(v, Value(*item), L"=");
            return found != node.negate;
        }
        case FilterNode::kCompare: {
            const Variant l = Value(*node.left), r = Value(*node.right);
            const bool ln = l.IsNull() || l.IsEmpty(), rn = r.IsNull() || r.IsEmpty();
            if (ln || rn) {
                // "= NULL" and "<> NULL" test for no value; other comparisons with no value fail.
                if (node.op == L"=") return ln && rn;
                if (node.op == L"<>") return ln != rn;
                return false;
            }
            return Compare(l, r, node.op);
        }
        default: {
            // A bare field or constant counts as a condition if it converts to true; null or a
            // value that cannot be converted does not match.
            const Variant v = Value(node);
            try {
                return !v.IsNull() && v.AsBoolean();
            } catch (const EVariantError&) {
                return false;
            }
        }
        }
    }
};

}  // namespace
}  // namespace data_detail

std::unique_ptr<TDataSet::FilterExpr> TDataSet::FilterExpr::Parse(const String& Text) {
    auto expr = std::make_unique<FilterExpr>();
    data_detail::Parser parser(Text);
    // If parsing raises, the partly built tree is freed by its owning pointers and the caller gets
    // no expression.
    expr->Root = parser.ParseAll();
    return expr;
}

// Destroying the tree needs the complete FilterNode type, which is defined in this unit.
TDataSet::FilterExpr::~FilterExpr() = default;

// Field values come from DataSet at the time of the call, so its fields must already show the
// record to be tested. Root must be set, as Parse does.
bool TDataSet::FilterExpr::Matches(TDataSet* DataSet, TFilterOptions Options) const {
    data_detail::Evaluator evaluator{DataSet, Options};
    return evaluator.Test(*Root);
}

// ---- the data set's filter properties ----

void TDataSet::SetFilter(const String& Value) {
    // Parsing comes before any member changes, so a faulty text raises with the old filter still
    // in force. A blank text leaves the expression null.
    std::unique_ptr<FilterExpr> expr;
    if (!Trim(Value).empty()) expr = FilterExpr::Parse(Value);
    filter_ = Value;
    filterExpr_ = std::move(expr);
    if (Active() && filtered_) {
        CheckBrowseMode();
        RebuildView();
        First();
        UpdateAggregates();
    }
}

void TDataSet::SetFiltered(bool Value) {
    if (Value == filtered_) return;
    filtered_ = Value;
    // Unlike the other setters this does not ask for filtered_, because switching the filter off
    // changes the records shown as well.
    if (Active()) {
        CheckBrowseMode();
        RebuildView();
        First();
        UpdateAggregates();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    // Setting the same options again returns early and so keeps the current record. A change needs
    // no new parse, since the options are applied when a record is tested.
    if (Value == filterOptions_) return;
    filterOptions_ = Value;
    if (Active() && filtered_) {
        CheckBrowseMode();
        RebuildView();
        First();
        UpdateAggregates();
    }
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent Value) {
    onFilterRecord_ = Value;
    // There is no check for an unchanged handler: assigning one to an open, filtered data set
    // rebuilds the view and moves to the first record each time.
    if (Active() && filtered_) {
        CheckBrowseMode();
        RebuildView();
        First();
        UpdateAggregates();
    }
}
