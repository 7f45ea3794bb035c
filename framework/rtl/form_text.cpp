/*
 * Converts component forms between text and the tagged binary stream, in both directions.
 * TextParser reads text one token ahead and drives a TWriter as it goes; TextWriter pulls values
 * from a TReader and builds the text. Components themselves are read and written just in binary
 * form, so the text functions go through a memory stream. When text is read, a table of stream
 * positions and line numbers lets errors found by the reader name the line in the text.
 * ReadComponentFromStream chooses the route by the four signature bytes.
 */
#include "framework/rtl/form_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>

namespace {

// Names are short strings in the stream: at most 255 bytes.
constexpr size_t kMaxNameLength = 255;

// ASCII letters only, so a name has as many bytes in the stream as it has characters.
bool IdentStart(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; }
bool IdentChar(wchar_t c) { return IdentStart(c) || (c >= L'0' && c <= L'9'); }

// An identifier, or dotted identifiers when `dotted` ("Font.Name"), that the text reader reads back.
bool IsName(const String& s, bool dotted) {
    if (s.empty() || s.size() > kMaxNameLength) return false;
    // True while the next character has to begin an identifier. ".A" and "A..B" fail inside the
    // loop, and "A." fails at the end because start is still set.
    bool start = true;
    for (wchar_t c : s) {
        if (start) {
            if (!IdentStart(c)) return false;
            start = false;
        } else if (c == L'.' && dotted) {
            start = true;
        } else if (!IdentChar(c)) {
            return false;
        }
    }
    return !start;
}

// Literal values past what their stream form holds are refused, not made infinite.
bool FitsFloat(Extended v, wchar_t suffix) {
    // The limit belongs to the form the suffix selects. For currency it is the scaled value that
    // has to fit in an Int64, so the test is made after multiplying by 10000.
    switch (suffix) {
    case L's': return std::fabs(v) <= std::numeric_limits<float>::max();
    case L'd': return std::fabs(v) <= std::numeric_limits<double>::max();
    case L'c': return std::fabs(v * 10000) < 9223372036854775808.0L;  // 2^63
    default: return std::isfinite(v);
    }
}

// --- text -> stream ------------------------------------------------------------------------

enum class Tok { End, Ident, Integer, Float, String, Symbol };

// Which of the value fields counts depends on kind; the others keep their defaults.
struct Token {
    Tok kind = Tok::End;
    String text;  // identifier, string value, symbol
    Int64 integer = 0;
    Extended number = 0;
    wchar_t suffix = 0;  // float suffix s, c, d
    int line = 1;
};

class TextParser {
public:
    // Reads the first token at once, so tok_ holds the next token not yet used, and a bad first
    // character already throws here. The text is kept by reference and has to outlive the parser.
    TextParser(const String& text, TWriter& writer, std::vector<std::pair<Int64, int>>* lines)
        : text_(text), writer_(writer), lines_(lines) {
        Next();
    }

    void ParseRoot() {
        writer_.WriteSignature();
        ParseObject();
        // One root object makes up the whole text; anything after its "end" is an error.
        if (tok_.kind != Tok::End) Error(L"End of text expected after the last 'end'");
        writer_.FlushBuffer();
    }

private:
    // Reports the line of tok_. Code that reads characters past the token sets tok_.line first.
    [[noreturn]] void Error(const String& message) {
        throw EReadError(L"Invalid form text at line " + std::to_wstring(tok_.line) + L": " + message);
    }

    // Keywords are ordinary identifiers to the scanner and are told apart here, where the grammar
    // expects them.
    bool IsKeyword(const wchar_t* word) const { return tok_.kind == Tok::Ident && SameName(tok_.text, word); }
    bool IsSymbol(wchar_t c) const { return tok_.kind == Tok::Symbol && tok_.text[0] == c; }
    void Expect(wchar_t c) {
        if (!IsSymbol(c)) Error(String(L"'") + c + L"' expected" + Found());
        Next();
    }
    String Found() const {
        switch (tok_.kind) {
        case Tok::End: return L" but the text ended";
        case Tok::Ident: return L" but '" + tok_.text + L"' found";
        case Tok::Symbol: return L" but '" + tok_.text + L"' found";
        default: return L" but a value found";
        }
    }
    String ExpectIdent(const wchar_t* what) {
        if (tok_.kind != Tok::Ident) Error(String(what) + L" expected" + Found());
        // Copied before Next, which replaces tok_.
        String s = tok_.text;
        Next();
        return s;
    }

    // Called before the bytes of an object or property are written, so the positions are recorded
    // in rising order, as the search in ReadComponentTextStream needs. Without a table nothing is
    // recorded.
    void Mark() {
        if (!lines_) return;
        lines_->emplace_back(writer_.Position(), tok_.line);
    }

    // One level of objects, lists or collections; the reader's limit applies to the text too.
    struct Level {
        // The test comes before the increment. If it throws, the destructor does not run and
        // depth_ is still right.
        explicit Level(TextParser& parser) : parser_(parser) {
            if (parser_.depth_ >= TReader::MaxNesting)
                parser_.Error(L"Nested more than " + std::to_wstring(TReader::MaxNesting) + L" levels deep");
            ++parser_.depth_;
        }
        ~Level() { --parser_.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        TextParser& parser_;
    };

    // Writes the same layout as TWriter::WriteComponent: prefix, class, name, property list, child
    // list. "object Button1: TButton [2]" gives a prefix with ffChildPos and the number 2, then
    // "TButton", then "Button1".
    void ParseObject() {
        Level level(*this);
        Mark();
        Byte flags = 0;
        if (IsKeyword(L"inherited"))
            flags = ffInherited;
        else if (IsKeyword(L"inline"))
            flags = ffInline;
        else if (!IsKeyword(L"object"))
            Error(L"'object' expected" + Found());
        Next();
        String name = ExpectIdent(L"Component name");
        String className;
        if (IsSymbol(L':')) {
            Next();
            className = ExpectIdent(L"Class name");
        } else {
            className = name;  // `object TClass` without a name
            name.clear();
        }
        int childPos = 0;
        if (IsSymbol(L'[')) {
            Next();
            if (tok_.kind != Tok::Integer) Error(L"Child position expected" + Found());
            childPos = static_cast<int>(tok_.integer);
            flags |= ffChildPos;
            Next();
            Expect(L']');
        }
        writer_.WritePrefix(flags, childPos);
        // The stream has the class before the name, the reverse of the text, so both are parsed
        // before either is written.
        writer_.WriteStr(className);
        writer_.WriteStr(name);
        // Properties end at the first child or at "end". Once a child has been read, a further
        // property is refused, because the loop below accepts just objects.
        while (!IsKeyword(L"end") && !IsKeyword(L"object") && !IsKeyword(L"inherited") && !IsKeyword(L"inline")) {
            if (tok_.kind == Tok::End) Error(L"'end' expected" + Found());
            ParseProperty();
        }
        writer_.WriteListEnd();
        while (!IsKeyword(L"end")) {
            if (tok_.kind == Tok::End) Error(L"'end' expected" + Found());
            ParseObject();
        }
        writer_.WriteListEnd();
        Next();  // end
    }

    void ParseProperty() {
        Mark();
        // The scanner keeps dotted names together, so "Font.Size" arrives here as one identifier.
        const String name = ExpectIdent(L"Property name");
        writer_.WriteStr(name);
        Expect(L'=');
        ParseValue();
    }

    // Writes one value and leaves tok_ on the token after it. Lists call it again for their
    // elements.
    void ParseValue() {
        switch (tok_.kind) {
        case Tok::Integer:
            writer_.WriteInteger(tok_.integer);
            Next();
            return;
        case Tok::Float:
            switch (tok_.suffix) {
            case L's': writer_.WriteSingle(static_cast<float>(tok_.number)); break;
            // Rounded rather than cut off, since 19.99 has no exact binary form; 19.99c has to
            // give 199900.
            case L'c': writer_.WriteCurrency(static_cast<Int64>(std::llround(tok_.number * 10000))); break;
            case L'd': writer_.WriteDate(static_cast<double>(tok_.number)); break;
            default: writer_.WriteFloat(tok_.number);
            }
            Next();
            return;
        case Tok::String:
            writer_.WriteString(tok_.text);
            Next();
            return;
        case Tok::Ident:
            // Catches a missing value, as in "Caption =" followed by "end", which would otherwise
            // be taken for an identifier.
            if (IsKeyword(L"object") || IsKeyword(L"end") || IsKeyword(L"item")) Error(L"Value expected" + Found());
            // WriteIdent turns True, False, nil and Null into their own tags.
            writer_.WriteIdent(tok_.text);
            Next();
            return;
        // Error does not return, so there is no fall through into the next case.
        case Tok::End: Error(L"Value expected" + Found());
        case Tok::Symbol: break;
        }
        switch (tok_.text[0]) {
        case L'[': {
            Next();
            writer_.WriteValue(vaSet);
            while (!IsSymbol(L']')) {
                if (tok_.kind != Tok::Ident && tok_.kind != Tok::Integer) Error(L"Set element expected" + Found());
                // Numbers are stored as text like names: "[fsBold, 3]" gives "fsBold", "3" and the
                // empty name that ends the set.
                writer_.WriteStr(tok_.kind == Tok::Ident ? tok_.text : std::to_wstring(tok_.integer));
                Next();
                if (IsSymbol(L',')) {
                    Next();
                    // Refuses a comma right before the closing bracket.
                    if (IsSymbol(L']')) Error(L"Set element expected" + Found());
                } else if (!IsSymbol(L']')) {
                    Error(L"',' or ']' expected" + Found());
                }
            }
            writer_.WriteStr(String());
            Next();
            return;
        }
        case L'(': {
            Level level(*this);
            Next();
            writer_.WriteListBegin();
            while (!IsSymbol(L')')) ParseValue();
            // Elements stand one after another without commas. If the text ends early, ParseValue
            // throws, so the loop above does not run on.
            writer_.WriteListEnd();
            Next();
            return;
        }
        case L'<': {
            Level level(*this);
            Next();
            // Each item is written as an optional order number, then a list of properties; one
            // more list end closes the collection. "<item [2] Width = 5 end>" gives the number 2,
            // then the list with Width.
            writer_.WriteValue(vaCollection);
            while (!IsSymbol(L'>')) {
                if (!IsKeyword(L"item")) Error(L"'item' expected" + Found());
                Next();
                if (IsSymbol(L'[')) {
                    Next();
                    if (tok_.kind != Tok::Integer) Error(L"Item order expected" + Found());
                    writer_.WriteInteger(tok_.integer);
                    Next();
                    Expect(L']');
                }
                writer_.WriteListBegin();
                while (!IsKeyword(L"end")) {
                    if (tok_.kind == Tok::End) Error(L"'end' expected" + Found());
                    ParseProperty();
                }
                writer_.WriteListEnd();
                Next();
            }
            writer_.WriteListEnd();
            Next();
            return;
        }
        case L'{': ParseBinary(); return;
        default: Error(L"Value expected" + Found());
        }
    }

    // The token after '{' is read here, character by character.
    void ParseBinary() {
        // tok_ is still the '{' and pos_ is just behind it, because Next takes a symbol as a
        // single character and looks no further. That is why the digits can be read directly from
        // the text.
        std::vector<Byte> data;
        // The first half of a byte, or -1 when none is waiting. "4F" gives 4 * 16 + 15 = 79.
        // Blanks and line breaks may stand between the two halves.
        int high = -1;
        for (;;) {
            if (pos_ >= text_.size()) Error(L"'}' expected but the text ended");
            const wchar_t c = text_[pos_++];
            if (c == L'}') break;
            // SkipBlanks is not used in here, so line breaks have to be counted by hand to keep
            // later line numbers right.
            if (c == L'\n') ++line_;
            if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') continue;
            int v;
            if (c >= L'0' && c <= L'9')
                v = c - L'0';
            else if (c >= L'A' && c <= L'F')
                v = c - L'A' + 10;
            else if (c >= L'a' && c <= L'f')
                v = c - L'a' + 10;
            else {
                // tok_ still has the line of the '{', which may be far above the wrong character.
                tok_.line = line_;
                Error(L"Invalid binary data");
            }
            if (high < 0) {
                high = v;
            } else {
                data.push_back(static_cast<Byte>(high * 16 + v));
                high = -1;
            }
        }
        if (high >= 0) {
            tok_.line = line_;
            Error(L"Odd number of hexadecimal digits");
        }
        writer_.WriteBinary(data.data(), static_cast<Integer>(data.size()));
        // Goes back to reading tokens, starting behind the '}'.
        Next();
    }

    // Counts lines by the line feed alone, so CR LF is one line. A byte order mark is skipped like
    // a blank.
    void SkipBlanks() {
        while (pos_ < text_.size()) {
            const wchar_t c = text_[pos_];
            if (c == L'\n') {
                ++line_;
            } else if (!(c == L' ' || c == L'\t' || c == L'\r' || c == 0xFEFF)) {
                break;
            }
            ++pos_;
        }
    }

    void Next() {
        SkipBlanks();
        // A fresh token has kind End, so at the end of the text the plain return is enough, and
        // further calls give End again.
        tok_ = Token();
        tok_.line = line_;
        if (pos_ >= text_.size()) return;
        const wchar_t c = text_[pos_];
        if (IdentStart(c)) {
            const size_t start = pos_;
            // A dot belongs to the name only if a letter or underscore follows it, so a name
            // cannot end in a dot.
            while (pos_ < text_.size() && (IdentChar(text_[pos_]) || (text_[pos_] == L'.' && pos_ + 1 < text_.size() &&
                                                                      IdentStart(text_[pos_ + 1]))))
                ++pos_;
            tok_.kind = Tok::Ident;
            tok_.text = text_.substr(start, pos_ - start);
            if (tok_.text.size() > kMaxNameLength)
                Error(L"Name longer than " + std::to_wstring(kMaxNameLength) + L" characters");
            return;
        }
        if (c == L'\'' || c == L'#') {
            ScanString();
            return;
        }
        // A sign starts a number only when a digit or '$' comes right after it. The '+' between
        // strings does not get here, because ScanString takes it.
        if ((c >= L'0' && c <= L'9') || c == L'$' ||
            ((c == L'-' || c == L'+') && pos_ + 1 < text_.size() &&
             ((text_[pos_ + 1] >= L'0' && text_[pos_ + 1] <= L'9') || text_[pos_ + 1] == L'$'))) {
            ScanNumber();
            return;
        }
        if (std::wcschr(L"=:[](),<>{}", c)) {
            tok_.kind = Tok::Symbol;
            tok_.text = String(1, c);
            ++pos_;
            return;
        }
        Error(String(L"Invalid character '") + c + L"'");
    }

    // Joins all adjoining pieces into one value: 'It''s'#13#10'new' is a single string of ten
    // characters. Quoted pieces and '#' codes may follow each other in any order.
    void ScanString() {
        tok_.kind = Tok::String;
        String value;
        for (;;) {
            if (pos_ < text_.size() && text_[pos_] == L'\'') {
                ++pos_;
                for (;;) {
                    // A quoted piece cannot run over a line end; a line break in the value is
                    // written as '#' codes.
                    if (pos_ >= text_.size() || text_[pos_] == L'\n' || text_[pos_] == L'\r')
                        Error(L"Unterminated string");
                    const wchar_t ch = text_[pos_++];
                    if (ch == L'\'') {
                        // Two quotes in a row stand for one quote in the value; a single one ends
                        // the piece.
                        if (pos_ < text_.size() && text_[pos_] == L'\'') {
                            value += L'\'';
                            ++pos_;
                            continue;
                        }
                        break;
                    }
                    value += ch;
                }
            } else if (pos_ < text_.size() && text_[pos_] == L'#') {
                ++pos_;
                unsigned long code = 0;
                size_t digits = 0;
                const bool hex = pos_ < text_.size() && text_[pos_] == L'$';
                if (hex) ++pos_;
                while (pos_ < text_.size()) {
                    const wchar_t d = text_[pos_];
                    int v;
                    if (d >= L'0' && d <= L'9')
                        v = d - L'0';
                    else if (hex && d >= L'A' && d <= L'F')
                        v = d - L'A' + 10;
                    else if (hex && d >= L'a' && d <= L'f')
                        v = d - L'a' + 10;
                    else
                        break;
                    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                    // Tested after each digit, so code stays small enough that the next
                    // multiplication cannot overflow.
                    if (code > 0xFFFF) Error(L"Character code out of range");
                    ++digits;
                    ++pos_;
                }
                if (digits == 0) Error(L"Character code expected after '#'");
                value += static_cast<wchar_t>(code);
            } else {
                // '+' joins the string with one on a following line.
                const size_t save = pos_;
                const int saveLine = line_;
                SkipBlanks();
                if (pos_ < text_.size() && text_[pos_] == L'+') {
                    ++pos_;
                    SkipBlanks();
                    if (pos_ < text_.size() && (text_[pos_] == L'\'' || text_[pos_] == L'#')) continue;
                    Error(L"String expected after '+'");
                }
                pos_ = save;
                line_ = saveLine;
                break;
            }
        }
        tok_.text = std::move(value);
    }

    // Next has made sure that a digit or '$' stands here, or follows the sign, so the first
    // accesses are inside the text.
    void ScanNumber() {
        const size_t start = pos_;
        bool negative = false;
        if (text_[pos_] == L'-' || text_[pos_] == L'+') negative = text_[pos_++] == L'-';
        if (text_[pos_] == L'$') {
            ++pos_;
            const size_t digitsStart = pos_;
            while (pos_ < text_.size() && std::iswxdigit(text_[pos_])) ++pos_;
            // Sixteen hexadecimal digits fill 64 bits. They are read as unsigned and then cast, so
            // $FFFFFFFFFFFFFFFF gives -1.
            if (pos_ == digitsStart || pos_ - digitsStart > 16) Error(L"Invalid hexadecimal number");
            const auto v =
                static_cast<Int64>(std::wcstoull(text_.substr(digitsStart, pos_ - digitsStart).c_str(), nullptr, 16));
            tok_.kind = Tok::Integer;
            tok_.integer = negative ? -v : v;
            return;
        }
        while (pos_ < text_.size() && text_[pos_] >= L'0' && text_[pos_] <= L'9') ++pos_;
        bool isFloat = false;
        // The point counts only with a digit after it; in "1." it is left behind and then refused
        // by Next.
        if (pos_ + 1 < text_.size() && text_[pos_] == L'.' && text_[pos_ + 1] >= L'0' && text_[pos_ + 1] <= L'9') {
            isFloat = true;
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] >= L'0' && text_[pos_] <= L'9') ++pos_;
        }
        if (pos_ < text_.size() && (text_[pos_] == L'e' || text_[pos_] == L'E')) {
            // Tries the exponent with its own index and moves pos_ only when a digit is found. In
            // "12e" the letter stays, and the check for trailing name characters refuses it.
            size_t p = pos_ + 1;
            if (p < text_.size() && (text_[p] == L'-' || text_[p] == L'+')) ++p;
            if (p < text_.size() && text_[p] >= L'0' && text_[p] <= L'9') {
                isFloat = true;
                pos_ = p;
                while (pos_ < text_.size() && text_[pos_] >= L'0' && text_[pos_] <= L'9') ++pos_;
            }
        }
        const String number = text_.substr(start, pos_ - start);
        if (pos_ < text_.size() && (text_[pos_] == L's' || text_[pos_] == L'c' || text_[pos_] == L'd' ||
                                    text_[pos_] == L'S' || text_[pos_] == L'C' || text_[pos_] == L'D')) {
            // The suffix makes the number a float even without a point: 5c is currency and is
            // written as 50000.
            isFloat = true;
            tok_.suffix = static_cast<wchar_t>(std::towlower(text_[pos_++]));
        }
        // Refuses "12abc" as a whole instead of splitting it into a number and a name.
        if (pos_ < text_.size() && IdentChar(text_[pos_])) Error(L"Invalid number '" + number + text_[pos_] + L"'");
        if (isFloat) {
            tok_.kind = Tok::Float;
            tok_.number = std::wcstold(number.c_str(), nullptr);
            // Also catches text beyond the range of Extended, which wcstold returns as infinity.
            if (!FitsFloat(tok_.number, tok_.suffix)) Error(L"Number out of range: " + number);
        } else {
            // wcstoll sets errno on overflow but does not clear it on success, so an old value
            // would be taken for an error.
            errno = 0;
            const long long v = std::wcstoll(number.c_str(), nullptr, 10);
            if (errno == ERANGE) Error(L"Number out of range: " + number);
            tok_.kind = Tok::Integer;
            tok_.integer = v;
        }
    }

    const String& text_;
    TWriter& writer_;
    std::vector<std::pair<Int64, int>>* lines_;
    // First character behind tok_. line_ belongs to this position, while tok_.line is the line
    // where the token began.
    size_t pos_ = 0;
    int line_ = 1;
    // Levels now open; changed through Level alone.
    int depth_ = 0;
    Token tok_;
};

// Reads from the current position to the end of the stream as UTF-8 and drops a byte order mark. A
// position behind the end counts as empty.
String DecodeText(TStream* input) {
    const Int64 size = input->Size() - input->Position();
    std::string bytes(static_cast<size_t>(std::max<Int64>(size, 0)), '\0');
    if (!bytes.empty()) input->ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    return FromUtf8(bytes);
}

// --- stream -> text -----------------------------------------------------------------------------

// The reader refuses infinities and NaNs, so `v` is finite.
String FloatText(Extended v) {
    wchar_t buffer[64];
    // Takes the fewest digits that read back as exactly the same value, so 0.5 stays "0.5". 21
    // digits are enough for any 80-bit value, so the loop ends with an exact text.
    for (int precision = 1; precision <= 21; ++precision) {
        std::swprintf(buffer, 64, L"%.*Lg", precision, v);
        if (std::wcstold(buffer, nullptr) == v) break;
    }
    String s = buffer;
    // Keep it a float: "2" would read back as an integer.
    if (s.find_first_of(L".eEn") == String::npos) s += L".0";
    return s;
}

// The reverse of ScanString. Control characters go outside the quotes as '#' codes and a quote is
// doubled: a, CR, LF, b becomes 'a'#13#10'b'. Other characters, also those beyond ASCII, are
// copied.
String QuotedText(const String& s) {
    if (s.empty()) return L"''";
    String out;
    bool inQuotes = false;
    for (wchar_t c : s) {
        if (c < 32) {
            if (inQuotes) out += L'\'';
            inQuotes = false;
            out += L'#' + std::to_wstring(static_cast<int>(c));
        } else {
            if (!inQuotes) out += L'\'';
            inQuotes = true;
            out += c;
            if (c == L'\'') out += L'\'';
        }
    }
    if (inQuotes) out += L'\'';
    return out;
}

class TextWriter {
public:
    explicit TextWriter(TReader& reader) : r_(reader) {}

    // Returns the text as a whole; a stream that is refused halfway throws and gives none.
    String Convert() {
        r_.ReadSignature();
        WriteObject(0);
        return out_;
    }

private:
    void Line(int indent, const String& text) {
        out_.append(static_cast<size_t>(indent) * 2, L' ');
        out_ += text;
        out_ += L"\r\n";
    }

    // Names become text the form reader reads back, or the stream is refused here.
    String ReadName(const wchar_t* what, bool dotted, bool mayBeEmpty) {
        // Marked before the read, while the reader still stands at the start of the name.
        r_.MarkPosition();
        String name = r_.ReadStr();
        if (!(mayBeEmpty && name.empty()) && !IsName(name, dotted))
            r_.Error(L"Invalid " + String(what) + L" '" + name + L"'");
        return name;
    }

    // Follows the order of TWriter::WriteComponent and puts the name before the class, as the text
    // has it. Children come after the properties, indented one level further.
    void WriteObject(int indent) {
        // Counts this level against the reader's limit and gives it back on leaving, since this
        // method calls itself for children.
        TReader::Nesting level(r_);
        r_.MarkPosition();
        Byte flags;
        int childPos;
        r_.ReadPrefix(flags, childPos);
        const String className = ReadName(L"class name", false, false);
        const String name = ReadName(L"component name", false, true);
        String head = (flags & ffInherited) ? L"inherited " : (flags & ffInline) ? L"inline " : L"object ";
        // An unnamed component shows its class alone, which ParseObject reads back as a class
        // without a name.
        head += name.empty() ? className : name + L": " + className;
        if (flags & ffChildPos) head += L" [" + std::to_wstring(childPos) + L"]";
        Line(indent, head);
        while (!r_.EndOfList()) WriteProperty(indent + 1);
        // EndOfList just looks; the end marker has to be consumed here before the children can be
        // read.
        r_.ReadListEnd();
        while (!r_.EndOfList()) WriteObject(indent + 1);
        r_.ReadListEnd();
        Line(indent, L"end");
    }

    void WriteProperty(int indent) {
        const String name = ReadName(L"property name", true, false);
        out_.append(static_cast<size_t>(indent) * 2, L' ');
        out_ += name + L" = ";
        WriteValue(indent);
        out_ += L"\r\n";
    }

    // NextValue looks at the tag without taking it. The typed read in each case consumes it;
    // lists, sets and collections take it with ReadValue and then read their content piece by
    // piece.
    void WriteValue(int indent) {
        r_.MarkPosition();
        switch (r_.NextValue()) {
        case vaList: {
            TReader::Nesting level(r_);
            r_.ReadValue();
            out_ += L"(";
            bool first = true;
            while (!r_.EndOfList()) {
                out_ += L"\r\n";
                out_.append(static_cast<size_t>(indent + 1) * 2, L' ');
                WriteValue(indent + 1);
                first = false;
            }
            (void)first;
            r_.ReadListEnd();
            out_ += L")";
            break;
        }
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64: out_ += std::to_wstring(r_.ReadInt64()); break;
        case vaExtended: out_ += FloatText(r_.ReadFloat()); break;
        // The suffix keeps the stored type. Without it the parser would write the number back as
        // vaExtended. The same goes for "c" and "d" below.
        case vaSingle: out_ += FloatText(r_.ReadSingle()) + L"s"; break;
        case vaCurrency: {
            const Int64 v = r_.ReadCurrency();
            // The stored value is scaled: 15000 shows as "1.5c".
            out_ += FloatText(static_cast<Extended>(v) / 10000) + L"c";
            break;
        }
        case vaDate: out_ += FloatText(r_.ReadDate()) + L"d"; break;
        case vaString:
        case vaLString:
        case vaWString: out_ += QuotedText(r_.ReadString()); break;
        case vaIdent: {
            const String ident = r_.ReadIdent();
            // A name the parser could not read as one identifier is refused, so the text produced
            // can be read again.
            if (!IsName(ident, true)) r_.Error(L"Invalid identifier '" + ident + L"'");
            out_ += ident;
            break;
        }
        case vaFalse:
        case vaTrue:
        case vaNil:
        case vaNull: out_ += r_.ReadIdent(); break;
        case vaBinary: {
            const std::vector<Byte> data = r_.ReadBinary();
            out_ += L"{";
            static const wchar_t digits[] = L"0123456789ABCDEF";
            for (size_t i = 0; i < data.size(); ++i) {
                // Starts a new line for every 32 bytes, or 64 digits, also before the first one.
                // Empty data gives "{}".
                if (i % 32 == 0) {
                    out_ += L"\r\n";
                    out_.append(static_cast<size_t>(indent + 1) * 2, L' ');
                }
                out_ += digits[data[i] >> 4];
                out_ += digits[data[i] & 15];
            }
            out_ += L"}";
            break;
        }
        case vaSet: {
            r_.ReadValue();
            out_ += L"[";
            bool first = true;
            // The empty name ends the set and is consumed by the loop itself, so there is no
            // ReadListEnd here.
            for (String e = r_.ReadStr(); !e.empty(); e = r_.ReadStr()) {
                if (!IsName(e, false) && !IsSetNumber(e)) r_.Error(L"Invalid set element '" + e + L"'");
                if (!first) out_ += L", ";
                out_ += e;
                first = false;
            }
            out_ += L"]";
            break;
        }
        case vaCollection: {
            TReader::Nesting level(r_);
            r_.ReadValue();
            out_ += L"<";
            while (!r_.EndOfList()) {
                out_ += L"\r\n";
                out_.append(static_cast<size_t>(indent + 1) * 2, L' ');
                out_ += L"item";
                const TValueType t = r_.NextValue();
                // The order number is optional and is known by its integer tag; without it the
                // item goes straight on to its list.
                if (t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64)
                    out_ += L" [" + std::to_wstring(r_.ReadInt64()) + L"]";
                out_ += L"\r\n";
                r_.ReadListBegin();
                while (!r_.EndOfList()) WriteProperty(indent + 2);
                r_.ReadListEnd();
                out_.append(static_cast<size_t>(indent + 1) * 2, L' ');
                out_ += L"end";
            }
            r_.ReadListEnd();
            out_ += L">";
            break;
        }
        default:
            r_.ReadValue();  // refuses the unknown tag, naming its position
            r_.Error(L"Invalid value tag");
        }
    }

    // An optional minus and at least one digit. Twenty characters hold the longest Int64,
    // -9223372036854775808.
    static bool IsSetNumber(const String& e) {
        const size_t start = !e.empty() && e[0] == L'-' ? 1 : 0;
        return e.size() > start && e.size() <= 20 &&
               std::all_of(e.begin() + static_cast<std::ptrdiff_t>(start), e.end(),
                           [](wchar_t c) { return c >= L'0' && c <= L'9'; });
    }

    TReader& r_;
    String out_;
};

}  // namespace

// Pass null for lines if the positions are not needed. Text written before an error was found may
// already have reached Output in binary form.
void ObjectTextToBinary(TStream* Input, TStream* Output, std::vector<std::pair<Int64, int>>* lines) {
    const String text = DecodeText(Input);
    TWriter writer(Output);
    TextParser parser(text, writer, lines);
    parser.ParseRoot();
}

void ObjectBinaryToText(TStream* Input, TStream* Output) {
    // The text is completed before Output is touched, so a stream that is refused leaves nothing
    // written.
    String text;
    {
        TReader reader(Input);
        TextWriter writer(reader);
        text = writer.Convert();
    }
    const std::string bytes = ToUtf8(text);
    Output->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

TComponent* ReadComponentTextStream(TStream* Input, TComponent* Root) {
    // Both are declared before the reader and so outlive it; the reader uses the stream, and
    // PlaceOf holds lines by reference.
    TMemoryStream binary;
    std::vector<std::pair<Int64, int>> lines;
    ObjectTextToBinary(Input, &binary, &lines);
    binary.SetPosition(0);
    TReader reader(&binary);
    reader.PlaceOf = [&lines](Int64 position) -> String {
        // The last recorded start at or before the position.
        auto it = std::upper_bound(lines.begin(), lines.end(), position,
                                   [](Int64 p, const std::pair<Int64, int>& e) { return p < e.first; });
        // A position before the first object has no line.
        if (it == lines.begin()) return String();
        return L" at line " + std::to_wstring(std::prev(it)->second);
    };
    return reader.ReadRootComponent(Root);
}

TComponent* ReadComponentText(const String& Text, TComponent* Root) {
    TStringStream input(ToUtf8(Text));
    return ReadComponentTextStream(&input, Root);
}

String WriteComponentText(TComponent* Root) {
    TMemoryStream binary;
    {
        TWriter writer(&binary);
        writer.WriteRootComponent(Root);
    }
    // Writing has left the position at the end, so it is set back before the stream is read.
    binary.SetPosition(0);
    TStringStream text;
    ObjectBinaryToText(&binary, &text);
    return FromUtf8(text.DataString());
}

// Looks at the first four bytes and returns to where the stream stood, so the stream has to allow
// seeking. Anything shorter than four bytes or without the signature is read as text.
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Root) {
    const Int64 start = Stream->Position();
    char signature[4] = {};
    const Integer n = Stream->Read(signature, 4);
    Stream->SetPosition(start);
    if (n == 4 && std::memcmp(signature, "TPF0", 4) == 0) {
        TReader reader(Stream);
        return reader.ReadRootComponent(Root);
    }
    return ReadComponentTextStream(Stream, Root);
}
