// TscParser: a character-level reader over one source text whose lexical rules
// (comments, quotes, hexadecimal prefix, identifier characters, keywords, line
// ends) are settings. Readers skip blanks and comments first and return the
// empty string, leaving the position after the skipping, when their token is
// not there. Positions are 1-based indices, so backtracking is one assignment.
#pragma once

#include <bitset>
#include <memory>
#include <unordered_set>
#include <vector>

#include "framework/rtl/object.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/system.h"

class TscParser : public TObject {
    QV_CLASS(TscParser, TObject)
public:
    TscParser();
    ~TscParser() override;

    // The default settings: no keywords, "//" line comments, "{,}" and "(*,*)"
    // block comments, "$" hexadecimal prefix, identifiers of ASCII letters,
    // digits and "_", no line continuation, line ends are blanks, "'" quotes.
    // CommentLine2 is emptied and CaseSensitive cleared too, so that settings
    // of a language selected before do not leak into the next.
    void Reset();

    // ---- text and position ----
    void SetText(const String& source);
    Integer Size() const { return size_; }
    Integer Position() const { return position_; }
    // Sets Position and TokenStart.
    void SetPosition(Integer position);
    // Where the last skipping ended: the start of the token being read.
    Integer TokenStart() const { return tokenStart_; }
    // Position as "line:column", both 1-based; a line feed belongs to the line it ends.
    String PositionText() const;
    // The position of a line and column; -1 when the line is not in the text.
    Integer PositionOf(Integer line, Integer column) const;
    // The character at a position; NUL past the end.
    WideChar CharAt(Integer position) const { return position >= 1 && position <= size_ ? At(position) : 0; }

    // ---- settings ----
    const String& CommentLine1() const { return commentLine1_; }
    void SetCommentLine1(const String& marker) { commentLine1_ = marker; }
    const String& CommentLine2() const { return commentLine2_; }
    void SetCommentLine2(const String& marker) { commentLine2_ = marker; }
    // Opening and closing text separated by a comma (comma-text rules). A block
    // without both texts is never taken for a comment.
    String CommentBlock1() const;
    void SetCommentBlock1(const String& text);
    String CommentBlock2() const;
    void SetCommentBlock2(const String& text);
    const String& HexSequence() const { return hexSequence_; }
    void SetHexSequence(const String& prefix) { hexSequence_ = prefix; }
    // Identifier characters become exactly these.
    void SetIdentChars(const String& chars);
    // Every character from 128 up becomes an identifier character (what the
    // extended identifier characters of a single-byte code page cover).
    void AddExtendedIdentChars();
    bool IsIdentChar(WideChar ch) const { return identChars_[ch]; }
    // Sorted without regard to case; the caller adds and removes keywords.
    TStringList* Keywords() const { return keywords_.get(); }
    const String& SkipChar() const { return skipChar_; }
    void SetSkipChar(const String& skipChar) { skipChar_ = skipChar; }
    bool SkipEOL() const { return skipEOL_; }
    void SetSkipEOL(bool skip) { skipEOL_ = skip; }
    const String& StringQuotes() const { return stringQuotes_; }
    void SetStringQuotes(const String& quotes) { stringQuotes_ = quotes; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }
    bool SkipFirst() const { return skipFirst_; }
    void SetSkipFirst(bool skip) { skipFirst_ = skip; }

    // ---- readers ----
    // Blanks (codes 0 to 32; CR only with SkipEOL), line continuations and
    // comments; sets TokenStart.
    void SkipSpaces();
    // A run of line feeds and carriage returns.
    bool GetEOL();
    // Identifier characters not starting with a digit.
    String GetWord();
    // A word that is not a keyword.
    String GetIdent();
    bool IsKeyword(const String& word) const;
    // One ASCII punctuation character, without skipping.
    String GetChar();
    // Quoted parts and "#" character codes, joined and returned between single
    // quotes whatever the language's quote. With a double-quote quote,
    // backslash escapes apply; otherwise a doubled quote is one quote.
    String GetString();
    // Decimal or prefixed hexadecimal, with optional fraction and exponent;
    // a prefix other than "$" comes back as "$".
    String GetNumber();
    // The inside of an angle-bracket reference, called after its "<": up to the
    // bracket that closes it, on which Position stays.
    String GetFRString();

private:
    WideChar At(Integer position) const { return text_[static_cast<size_t>(position - 1)]; }
    bool StartsWith(Integer position, const String& text) const;
    bool ReadInteger(Integer& end) const;
    bool ReadCharCode(Integer& end, Cardinal& code) const;
    void SkipIfFirst() {
        if (skipFirst_) SkipSpaces();
    }
    String Token() const;

    String text_;  // the source and one NUL
    Integer size_ = 0;
    Integer position_ = 1;
    Integer tokenStart_ = 1;
    std::vector<Integer> lines_{0};

    String commentLine1_;
    String commentLine2_;
    String block1Open_, block1Close_;
    String block2Open_, block2Close_;
    String hexSequence_;
    std::bitset<65536> identChars_;
    std::unique_ptr<TStringList> keywords_;
    void KeywordsChanged(TObject* sender);
    // The keywords as sets, rebuilt after the list changes.
    mutable std::unordered_set<String> exactKeywords_;
    mutable std::unordered_set<String> upperKeywords_;
    mutable bool asciiKeywords_ = true;
    mutable bool keywordSetValid_ = false;
    String skipChar_;
    bool skipEOL_ = true;
    String stringQuotes_;
    bool caseSensitive_ = false;
    bool skipFirst_ = true;
};
