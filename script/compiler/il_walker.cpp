// The walk: a grammar document's rules interpreted over the source text with
// backtracking (one position index) into lines of the intermediate program.
#include <algorithm>
#include <new>

#include "framework/rtl/strings.h"
#include "script/compiler/il_parser.h"
#include "script/core/declarations.h"
#include "script/core/names.h"
#include "script/core/run_guard.h"
#include "script/core/script_messages.h"
#include "script/grammars/grammar_document.h"

// Matches source text against grammar rules and leaves the result as elements of ILDoc.
// SelectLanguage must have run first, unless the text names its language in a leading "#language"
// line; MakeIL then starts Walk at the rule "program". Walk calls itself through the grammar, and
// two things move together: the tokenizer's position and the end of lines_. A token, sequence,
// reference or rule that fails puts both back to where it began. The first error recorded stays in
// walkError_ until a loop drops it, and one that remains fails the text even if the rules matched.
// BuildDocument runs only after a walk without error.
String SUnexpectedText = L"Unexpected text";

// What the walk needs of a grammar element, read once from its attributes.
struct TscILParser::TElementInfo {
    enum TKind {
        ekRule,
        ekChar,
        ekKeyword,
        ekIdent,
        ekNumber,
        ekString,
        ekFRString,
        ekEOL,
        ekSequence,
        ekSwitch,
        ekOptionalSwitch,
        ekLoop,
        ekOptionalLoop,
        ekOptional,
        ekReference
    };
    TKind Kind = ekReference;
    String Name;  // lower case
    // For a token this is the text it must equal; for a loop, its first character is the separator
    // between repetitions.
    String Text;  // lower case
    String Node;  // as written; compared lower case
    String NodeLower;
    // Names an empty element written once the element matches; AddText, when set, replaces the
    // matched token as its text.
    String Add;
    String AddText;
    String Err;
    // Goes to termFlag_ with the recorded error: a loop that already has one complete repetition
    // then drops that error and ends normally.
    bool Term = false;
    // On a "char", "0" keeps blanks from being skipped first; on a loop, "1" drops the walk error
    // once one repetition is complete.
    String Skip;
    String NotBefore;                    // a "char" is not taken before one of these
    const TscXMLItem* Target = nullptr;  // the rule a reference names
};

// Keeps each text beside a tokenizer set to it, because expressions are stored as line and column
// and ExpressionSource has to turn these back into indexes.
struct TscILParser::TUnitSources {
    struct TSource {
        String Text;
        TscParser Lines;  // positions of the text's lines
    };
    std::map<String, std::unique_ptr<TSource>> Texts;  // by upper-case unit name; "" the main text
};

TscILParser::TscILParser(TscScript* script)
    : TscExpressionBuilder(script),
      grammarDoc_(std::make_unique<TscXMLDocument>()),
      ilDoc_(std::make_unique<TscXMLDocument>()),
      tokenizer_(std::make_unique<TscParser>()),
      usedUnits_(std::make_unique<TStringList>()),
      sources_(std::make_shared<TUnitSources>()) {}

TscILParser::~TscILParser() = default;

// The order matters: the grammar's settings go onto a freshly reset tokenizer, the script's extra
// identifier characters are added to those, and PrepareGrammar needs the new grammarRoot_. MakeIL
// also calls this in mid-run for a "#language" line, before any rule is walked.
void TscILParser::SelectLanguage(const String& name) {
    tokenizer_->Reset();
    languageName_ = name;
    LoadGrammar(*grammarDoc_, name);
    grammarRoot_ = grammarDoc_->Root();
    const Integer types = grammarRoot_->Find(L"types");
    grammarTypes_ = types >= 0 ? grammarRoot_->Items(types) : nullptr;
    DeclareRequired = ApplyGrammarSettings(grammarRoot_, *tokenizer_);
    if (TargetScript->ExtendedIdentChars) tokenizer_->AddExtendedIdentChars();
    PrepareGrammar();
}

// infos_ owns the records that the grammar elements' Data points to, and Info trusts any Data that
// is not null. Call this only after the elements of the previous grammar have been replaced.
void TscILParser::PrepareGrammar() {
    infos_.clear();
    rules_.clear();
    for (Integer i = 0; i < grammarRoot_->Count(); ++i) {
        const TscXMLItem* rule = grammarRoot_->Items(i);
        rules_.emplace(AnsiLowerCase(rule->Name()), rule);  // the first of a name wins
    }
}

// Reads an element's attributes on its first visit and returns the stored record afterwards. A
// reference to a rule that does not exist therefore raises its error only when the walk reaches
// it, not when the grammar is loaded.
TscILParser::TElementInfo& TscILParser::Info(const TscXMLItem* element) {
    if (element->Data()) return *static_cast<TElementInfo*>(element->Data());
    auto info = std::make_unique<TElementInfo>();
    info->Name = AnsiLowerCase(element->Name());
    info->Text = AnsiLowerCase(element->Prop(L"text"));
    info->Node = element->Prop(L"node");
    info->NodeLower = AnsiLowerCase(info->Node);
    info->Add = element->Prop(L"add");
    info->AddText = element->Prop(L"addtext");
    info->Err = element->Prop(L"err");
    info->Term = element->Prop(L"term") == L"1";
    info->Skip = element->Prop(L"skip");
    info->NotBefore = element->Prop(L"notbefore");
    using K = TElementInfo;
    static const std::map<String, K::TKind> kinds{
        {L"char", K::ekChar},         {L"keyword", K::ekKeyword},
        {L"ident", K::ekIdent},       {L"number", K::ekNumber},
        {L"string", K::ekString},     {L"frstring", K::ekFRString},
        {L"eol", K::ekEOL},           {L"sequence", K::ekSequence},
        {L"switch", K::ekSwitch},     {L"optionalswitch", K::ekOptionalSwitch},
        {L"loop", K::ekLoop},         {L"optionalloop", K::ekOptionalLoop},
        {L"optional", K::ekOptional},
    };
    // Depth decides first: a direct child of the root is a rule whatever its name. Deeper down the
    // built-in kinds win over rules, so a nested "string" is the token even if a rule has that
    // name.
    if (element->Parent() == grammarRoot_) {
        info->Kind = K::ekRule;
    } else if (const auto kind = kinds.find(info->Name); kind != kinds.end()) {
        info->Kind = kind->second;
    } else {
        const auto rule = rules_.find(info->Name);
        if (rule == rules_.end()) throw EscCompileError(SInvalidLanguage);
        info->Kind = K::ekReference;
        info->Target = rule->second;
    }
    // The grammar document is this parser's own; its elements carry their info.
    const_cast<TscXMLItem*>(element)->SetData(info.get());
    // Moving the pointer leaves the record where it is, so Data and the references held by callers
    // further up the recursion stay valid while infos_ grows.
    infos_.push_back(std::move(info));
    return *infos_.back();
}

// Blanks are skipped first, so the result points at the next token and not at the gap before it.
// The tokenizer's position is put back, which lets callers use this in the middle of a match.
String TscILParser::PositionAt(Integer position) {
    const Integer saved = tokenizer_->Position();
    tokenizer_->SetPosition(position);
    tokenizer_->SkipSpaces();
    String text = tokenizer_->PositionText();
    tokenizer_->SetPosition(saved);
    return text;
}

// Rebuilds the nesting with a stack of open elements: a new item goes under the top one, an
// opening line pushes its item and a closing line pops. Open "expr", empty "string", close "expr"
// gives an "expr" with one child. The strings are moved out, so lines_ is used up.
void TscILParser::BuildDocument() {
    TscXMLItem* root = ilDoc_->Root();
    root->Clear();
    root->SetName(L"program");
    root->SetText(String());
    std::vector<TscXMLItem*> open{root};
    for (TLine& line : lines_) {
        if (line.Kind == TLine::lkClose) {
            // The root stays on the stack, so there is a parent for every line.
            if (open.size() > 1) open.pop_back();
            continue;
        }
        TscXMLItem* item = open.back()->Add();
        item->SetName(std::move(line.Name));
        item->SetText(std::move(line.Text));
        if (line.Kind == TLine::lkOpen) open.push_back(item);
    }
    lines_.clear();
}

// The inverse of BuildDocument for one subtree. UseUnit applies it to a unit's root, so the unit's
// "program" element itself ends up inside "uses".
void TscILParser::Flatten(const TscXMLItem* element, std::vector<TLine>& lines) {
    if (element->Count() == 0) {
        lines.push_back({TLine::lkEmpty, element->Name(), element->Text()});
        return;
    }
    lines.push_back({TLine::lkOpen, element->Name(), element->Text()});
    for (Integer i = 0; i < element->Count(); ++i) Flatten(element->Items(i), lines);
    lines.push_back({TLine::lkClose, element->Name(), String()});
}

bool TscILParser::MakeIL(const String& text) {
    lines_.clear();
    // About one element for every two or three characters of source.
    lines_.reserve(text.size() / 2);
    walkError_.clear();
    walkErrorPos_.clear();
    unitError_.clear();
    unitErrorPos_.clear();
    unitFailed_ = false;
    termFlag_ = false;
    tokenizer_->SetText(text);
    if (!sources_->Texts.count(NameKey(unitName_))) {
        auto source = std::make_unique<TUnitSources::TSource>();
        source->Text = text;
        source->Lines.SetText(text);
        sources_->Texts[NameKey(unitName_)] = std::move(source);
    }
    // Tokenizer positions count from 1 while string indexes count from 0, hence the additions and
    // subtractions of 1 below.
    Integer start = 1;
    if (!text.empty() && text[0] == L'#') {
        tokenizer_->SetPosition(2);
        if (NameLower(tokenizer_->GetWord()) == L"language") {
            // For "#language X" with a line end after it, the position after the word is 10, so
            // from is 9, the blank before X. The carriage return has index 11, and the walk starts
            // at position 14, the first character of the next line.
            const size_t from = static_cast<size_t>(tokenizer_->Position() - 1);
            const size_t cr = text.find(L'\r', from);
            const String name = Trim(text.substr(from, cr == String::npos ? String::npos : cr - from));
            SelectLanguage(name);
            // SelectLanguage has reset the tokenizer, so the text is set again under the new
            // language's settings.
            tokenizer_->SetText(text);
            // The walk starts after the carriage return and the line feed.
            start = cr == String::npos ? static_cast<Integer>(text.size()) + 1 : static_cast<Integer>(cr) + 3;
        }
    }
    tokenizer_->SetPosition(start);
    const auto program = rules_.find(L"program");
    if (program == rules_.end()) throw EscCompileError(SInvalidLanguage);

    bool success = false;
    try {
        success = Walk(program->second);
    } catch (const EscRuntimeError& error) {
        // Source nested deeper than the stack allows.
        if (walkError_.empty()) {
            walkError_ = error.Message();
            walkErrorPos_ = tokenizer_->PositionText();
        }
        success = false;
    } catch (const std::bad_alloc&) {
        // Unlike the handler above, this one replaces an error already recorded. The lines go
        // first, which releases their strings before the message is stored.
        lines_.clear();
        walkError_ = SOutOfMemory;
        walkErrorPos_ = tokenizer_->PositionText();
        success = false;
    }
    if (success && walkError_.empty()) {
        // The rules must account for the whole text.
        tokenizer_->SkipSpaces();
        if (tokenizer_->Position() <= tokenizer_->Size()) {
            walkError_ = SUnexpectedText;
            walkErrorPos_ = tokenizer_->PositionText();
        }
    } else if (walkError_.empty()) {
        // The walk failed without naming an error, so the text is looked at again from the start
        // to tell an empty source from one that no rule accepts.
        tokenizer_->SetPosition(start);
        tokenizer_->SkipSpaces();
        if (tokenizer_->Position() > tokenizer_->Size()) {
            // Only blanks and comments: an empty program, also for grammars
            // whose rules want at least one line.
            lines_.clear();
            success = true;
        } else {
            // A failed walk must not pass for an empty program.
            walkError_ = SUnexpectedText;
            walkErrorPos_ = PositionAt(start);
        }
    }
    // An error in a used unit outranks that of the text using it. It is kept apart from walkError_
    // because loops may clear that one.
    if (unitFailed_) {
        walkError_ = unitError_;
        walkErrorPos_ = unitErrorPos_;
    }
    // Both conditions are needed: an optional element or a switch can backtrack and succeed while
    // an error recorded inside it is still set.
    bool result = success && walkError_.empty();
    if (result) {
        try {
            BuildDocument();
            const Integer types = grammarRoot_->Find(L"types");
            if (types >= 0) {
                // The grammar's "types" become the last child of the program, so ILDoc carries
                // them itself. A unit's copy travels with it into the "uses" element.
                TscXMLItem* copy = ilDoc_->Root()->Add();
                copy->Assign(grammarRoot_->Items(types));
            }
        } catch (const std::bad_alloc&) {
            // A document built halfway is emptied so that it cannot be taken for a program.
            lines_.clear();
            ilDoc_->Root()->Clear();
            walkError_ = SOutOfMemory;
            walkErrorPos_ = tokenizer_->PositionText();
            result = false;
        }
    }
    // Written on success too, which clears the values of an earlier walk. Parsers of units share
    // this script, so UseUnit reads their error right after their MakeIL, before the outer one
    // overwrites it here.
    TargetScript->ErrorPosition = walkErrorPos_;
    TargetScript->ErrorMessage = walkError_;
    return result;
}

// Only the first error counts, since the alternatives tried after it would report less exact
// places. An element without "err", or one whose key yields no text, records nothing and leaves
// the choice to an enclosing element.
void TscILParser::RecordError(const TscXMLItem* element, Integer start) {
    const TElementInfo& info = Info(element);
    if (info.Err.empty() || !walkError_.empty()) return;
    walkError_ = GrammarErrorText(grammarRoot_, info.Err);
    if (walkError_.empty()) return;
    walkErrorPos_ = PositionAt(start);
    termFlag_ = info.Term;
}

// Stops at the first child that fails and does not undo the earlier ones; position and lines are
// the caller's to restore.
bool TscILParser::WalkChildren(const TscXMLItem* element) {
    for (Integer i = 0; i < element->Count(); ++i) {
        if (!Walk(element->Items(i))) return false;
    }
    return true;
}

// Repeats the children until they fail, the separator is missing or nothing was consumed. With
// separator "," and the text "a, b", the first pass takes a and the comma, the second takes b,
// finds no comma and returns to just after b; count is 2 and the loop succeeds.
bool TscILParser::WalkRepetitions(const TscXMLItem* element, const TElementInfo& info) {
    const Integer start = tokenizer_->Position();
    const size_t mark = lines_.size();
    const WideChar separator = info.Text.empty() ? 0 : info.Text[0];
    Integer count = 0;
    bool success = false;
    Integer after = start;  // after the last repetition's children
    for (;;) {
        ++count;
        const Integer iterationStart = tokenizer_->Position();
        const size_t iterationMark = lines_.size();
        success = WalkChildren(element);
        after = tokenizer_->Position();
        if (!success) {
            // What a failed repetition produced goes; a loop that ends here
            // goes on after the separator that preceded it.
            lines_.resize(iterationMark);
            break;
        }
        if (separator) {
            tokenizer_->SkipSpaces();
            const String ch = tokenizer_->GetChar();
            if (ch.size() != 1 || ch[0] != separator) {
                tokenizer_->SetPosition(after);
                break;
            }
        }
        // A repetition that matched without consuming anything would match the same way forever.
        if (tokenizer_->Position() == iterationStart) break;
    }
    bool result;
    // count includes the pass that ended the loop, so above 1 means that at least one earlier pass
    // was complete and the loop succeeds even if the last one failed. That pass's error stays, and
    // later fails the text, unless "skip" or termFlag_ drops it here.
    if (count > 1) {
        if (info.Skip == L"1" || termFlag_) walkError_.clear();
        tokenizer_->SetPosition(after);
        result = true;
    } else {
        result = success;
    }
    if (info.Kind == TElementInfo::ekOptionalLoop) {
        if (!result) {
            tokenizer_->SetPosition(start);
            lines_.resize(mark);
        }
        return true;
    }
    return result;
}

// Works in a fixed order: match the element itself, close its node, write its "add" line, then
// walk its children. A rule differs in that its node closes last, so it encloses everything the
// rule wrote.
bool TscILParser::Walk(const TscXMLItem* element) {
    // The recursion grows with the nesting of the source; MakeIL turns the error raised here into
    // a walk error.
    stackLimit_.Check();
    using K = TElementInfo;
    const TElementInfo& info = Info(element);
    const Integer start = tokenizer_->Position();
    const size_t mark = lines_.size();
    TscParser& tokenizer = *tokenizer_;

    bool accepted = true;
    bool isToken = false;
    String token;
    // An element that wraps its output in a node reserves the node's open line
    // here: inserting it in front of the children's lines afterwards would move
    // every one of them, at each level of nesting. (The kinds that return
    // inside the switch are never wrapped.)
    if (Reserves(info)) lines_.push_back({TLine::lkOpen, info.Node, String()});
    switch (info.Kind) {
    case K::ekRule:
    case K::ekSequence: break;
    case K::ekChar:
        if (info.Skip != L"0") tokenizer.SkipSpaces();
        token = tokenizer.GetChar();
        // GetChar has already moved on, so this looks at the following character: ":" with "=" in
        // "notbefore" is refused at the start of ":=".
        if (!info.NotBefore.empty() && info.NotBefore.find(tokenizer.CharAt(tokenizer.Position())) != String::npos) {
            token.clear();
        }
        isToken = true;
        break;
    case K::ekKeyword:
        token = tokenizer.GetWord();
        isToken = true;
        break;
    case K::ekIdent:
        token = tokenizer.GetIdent();
        isToken = true;
        break;
    case K::ekNumber:
        token = tokenizer.GetNumber();
        isToken = true;
        break;
    case K::ekString:
        token = tokenizer.GetString();
        isToken = true;
        break;
    case K::ekFRString: {
        token = tokenizer.GetFRString();
        isToken = true;
        const String pos = L"pos=\"" + tokenizer.PositionText() + L"\"";
        // These lines are written before the token is tested. If it turns out empty, the element
        // fails below and they are cut off again with the rest.
        Output(TLine::lkOpen, L"dsgn", pos);
        Output(TLine::lkEmpty, L"node", L"text=\"Get\" " + pos);
        Output(TLine::lkOpen, L"expr", pos);
        Output(TLine::lkEmpty, L"string", L"text=\"" + EscapeText(L"'" + token + L"'") + L"\" " + pos);
        Output(TLine::lkClose, L"expr", String());
        Output(TLine::lkClose, L"dsgn", String());
        break;
    }
    case K::ekEOL: accepted = tokenizer.GetEOL(); break;
    case K::ekSwitch:
    case K::ekOptionalSwitch:
        for (Integer i = 0; i < element->Count(); ++i) {
            // The first alternative that matches wins and later ones are not tried, so one that is
            // a prefix of another must come after it in the grammar. An error recorded inside a
            // failed alternative survives even if a later one matches.
            if (Walk(element->Items(i))) return true;
        }
        if (info.Kind == K::ekOptionalSwitch) return true;
        RecordError(element, start);
        return false;
    case K::ekLoop:
    case K::ekOptionalLoop: return WalkRepetitions(element, info);
    case K::ekOptional:
        if (!WalkChildren(element)) {
            tokenizer.SetPosition(start);
            lines_.resize(mark);
        }
        return true;
    case K::ekReference: accepted = Walk(info.Target); break;
    }
    if (isToken) {
        if (token.empty()) {
            accepted = false;
        } else if (!info.Text.empty()) {
            // info.Text is lower case already, so an ASCII token can be compared without making a
            // lower-case copy of it.
            accepted = tokenizer.CaseSensitive() ? token == info.Text
                       : IsAscii(token)          ? SameText(token, info.Text)
                                                 : AnsiLowerCase(token) == info.Text;
        }
    }

    bool result;
    if (!accepted) {
        RecordError(element, start);
        result = false;
    } else {
        // Closing the node here means that a reference's node holds the lines of the rule it
        // names, while the element's own "add" line and children follow as siblings.
        if (info.Kind != K::ekRule) Wrap(info, true, mark, start);
        if (!info.Add.empty()) {
            String text = L"text=\"";
            text += EscapeText(info.AddText.empty() ? token : info.AddText);
            text += L"\" pos=\"";
            // The position here is past the matched token, whereas a node's "pos" is where its
            // element starts.
            text += tokenizer.PositionText();
            text += L'"';
            Output(TLine::lkEmpty, info.Add, std::move(text));
        }
        result = WalkChildren(element);
    }
    if (info.Kind == K::ekRule) {
        if (!result) tokenizer.SetPosition(start);
        Wrap(info, result, mark, start);
    }
    if (!result) {
        // A failed element leaves neither position nor output behind.
        tokenizer.SetPosition(start);
        // The cut also removes the open line reserved at mark. min keeps resize from adding blank
        // lines when fewer are left.
        lines_.resize(std::min(lines_.size(), mark));
    }
    return result;
}

// Relies on Walk having reserved lines_[mark], so the conditions here and in Reserves must agree;
// otherwise the position would overwrite a line of another element.
void TscILParser::Wrap(const TElementInfo& info, bool success, size_t mark, Integer start) {
    if (info.Node.empty()) return;
    if (info.NodeLower == L"uses") {
        UseUnits(mark);
        return;
    }
    if (!success) {
        lines_.resize(std::min(lines_.size(), mark));
        return;
    }
    String text = L"pos=\"" + PositionAt(start) + L"\"";
    // "pos1" is the end of the expression; ExpressionSource needs it to cut out the source text.
    if (info.NodeLower == L"expr") text += L" pos1=\"" + tokenizer_->PositionText() + L"\"";
    lines_[mark].Text = std::move(text);  // the line Walk reserved
    Output(TLine::lkClose, info.Node, String());
}

bool TscILParser::Reserves(const TElementInfo& info) {
    using K = TElementInfo;
    switch (info.Kind) {
    case K::ekSwitch:
    case K::ekOptionalSwitch:
    case K::ekLoop:
    case K::ekOptionalLoop:
    case K::ekOptional: return false;
    // A "uses" node gets no reserved line because UseUnits reads every line from mark on that is
    // not a closing one as a unit name.
    default: return !info.Node.empty() && info.NodeLower != L"uses";
    }
}

// Takes the unit names out of the lines written since mark, removes those lines and puts the
// units' contents in their place. Names may be quoted: 'math' becomes math.
void TscILParser::UseUnits(size_t mark) {
    std::vector<String> names;
    for (size_t i = mark; i < lines_.size(); ++i) {
        if (lines_[i].Kind == TLine::lkClose) continue;
        // A temporary item parses the attribute text, so the name is read in the same way as from
        // a finished document.
        TscXMLItem line;
        line.SetText(lines_[i].Text);
        String name = line.Prop(L"text");
        if (name.size() >= 2 && name.front() == L'\'' && name.back() == L'\'') name = name.substr(1, name.size() - 2);
        names.push_back(name);
    }
    lines_.resize(mark);
    for (const String& name : names) UseUnit(name, mark);
}

// Walks one unit with a parser of its own and inserts its lines at mark, which moves past them so
// that the next unit follows in source order. An empty text gives an empty "uses" element and no
// error.
void TscILParser::UseUnit(const String& name, size_t& mark) {
    if (usedUnits_->IndexOf(name) >= 0) return;  // string lists ignore case
    // Entered before the unit is walked, which ends circular use: if A uses B and B uses A, the
    // parser of B already finds A in its copy of the list.
    usedUnits_->Add(name);
    String text;
    if (TargetScript->OnGetUnit().Assigned()) {
        TargetScript->OnGetUnit()(TargetScript, name, text);
    } else {
        TStringList file;
        file.LoadFromFile(name);
        text = file.Text();
    }
    std::vector<TLine> lines{{TLine::lkOpen, L"uses", L"unit=\"" + EscapeText(name) + L"\""}};
    if (!text.empty()) {
        TscILParser unit(TargetScript);
        // Name and shared sources must be set before MakeIL, which files the text under that name
        // for ExpressionSource. The language chosen below is a default, since the unit's text may
        // begin with its own "#language" line.
        unit.unitName_ = name;
        unit.sources_ = sources_;
        unit.SelectLanguage(languageName_);
        unit.usedUnits_->Assign(usedUnits_.get());
        if (unit.MakeIL(text)) {
            // Units that this unit used are now known here as well, so a later "uses" does not
            // walk them twice.
            usedUnits_->Assign(unit.usedUnits_.get());
            Flatten(unit.ilDoc_->Root(), lines);
        } else if (!unitFailed_) {
            // The walk goes on after a failed unit; the flag makes MakeIL fail at its end, and the
            // first failed unit's error is the one kept.
            unitFailed_ = true;
            unitError_ = TargetScript->ErrorMessage;
            unitErrorPos_ = TargetScript->ErrorPosition;
            // With nested units the inner parser gets here first, so the name of the innermost
            // failing unit stays.
            if (TargetScript->ErrorUnit.empty()) TargetScript->ErrorUnit = name;
        }
    }
    lines.push_back({TLine::lkClose, L"uses", String()});
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(mark), std::make_move_iterator(lines.begin()),
                  std::make_move_iterator(lines.end()));
    mark += lines.size();
}

// Cuts the expression out of the text of CurrentUnit, using the "pos" and "pos1" that Wrap wrote.
// The end is exclusive: indexes 5 and 9 give the four characters 5 to 8.
String TscILParser::ExpressionSource(const TscXMLItem* element) {
    const auto source = sources_->Texts.find(NameKey(CurrentUnit));
    if (source == sources_->Texts.end()) return String();
    const TscParser& text = source->second->Lines;
    const TscPosition from = ParsePosition(element->Prop(L"pos"));
    const TscPosition to = ParsePosition(element->Prop(L"pos1"));
    const Integer first = text.PositionOf(from.Line, from.Column);
    const Integer last = text.PositionOf(to.Line, to.Column);
    // An end of Size() + 1 is valid, for an expression that reaches the end of the text. A zero
    // line, an end before the start or an index outside the text gives an empty string.
    if (from.Line == 0 || to.Line == 0 || first < 1 || last < first || last > text.Size() + 1) return String();
    return source->second->Text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first));
}
