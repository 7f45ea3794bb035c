// Inline tags of memo texts: <b>, <i>, <u>, <strike>, <sub>, <sup> and
// <font color=...> with their end tags. Parsing a line removes them and gives
// every remaining character a record of its formatting; the records of one
// text line form a TrpHTMLTags, the lines of a memo a TrpHTMLTagsList.
#pragma once

#include <vector>

#include "framework/vcl/graphics.h"

struct TrpHTMLTag {
    // 1-based place of the character in the memo's text with tags, every line
    // followed by CR LF.
    Integer SourcePos = 0;
    Integer FontSize = 0;  // points
    Integer Shift = 0;     // 1 for a subscript: drawn lower by its size
    TFontStyles FontStyle;
    TColor FontColor = clBlack;
    bool SameAsPrevious = false;  // formatted as the character before
    bool Reduced = false;         // sub- or superscript size
};

using TrpHTMLTags = std::vector<TrpHTMLTag>;

class TrpHTMLTagsList {
public:
    bool AllowTags = true;

    // Defaults and current formatting := the arguments; lines freed, source position 1.
    void Reset(TColor Color, Integer Size, TFontStyles Style);
    // Starts a line, once the first exists (the first Parse makes it).
    void NewLine();
    // Takes the tags out of Line, adding one record per remaining character to
    // the last line; an empty result becomes one blank with one record.
    void Parse(String& Line);
    // Moves the source position past text that is no line's (the CR LF between lines).
    void SkipSource(Integer Count) { sourcePos_ += Count; }
    // The last line keeps its first Count records, the rest go to a new line.
    // Hyphenated: the kept part gains a copy of its last record for the hyphen;
    // otherwise a new line starting SameAsPrevious takes that record's formatting.
    void SplitLine(Integer Count, bool Hyphenated);
    // SplitLine for each in turn, in one pass over the line.
    struct TSplit {
        Integer Count;
        bool Hyphenated;
    };
    void SplitLines(const std::vector<TSplit>& Splits);

    Integer Count() const { return static_cast<Integer>(lines_.size()); }
    TrpHTMLTags& Line(Integer Index) { return lines_[static_cast<size_t>(Index)]; }
    const TrpHTMLTags& Line(Integer Index) const { return lines_[static_cast<size_t>(Index)]; }
    void DeleteLinesFrom(Integer Index) { lines_.resize(static_cast<size_t>(Index)); }
    TColor DefaultColor() const { return defaultColor_; }
    Integer DefaultSize() const { return defaultSize_; }
    TFontStyles DefaultStyle() const { return defaultStyle_; }

private:
    void AddRecord();
    // How many characters the tag at Text[K] takes, or 0 when the '<' is plain.
    size_t TakeTag(const String& Text, size_t K);

    std::vector<TrpHTMLTags> lines_;
    Integer shift_ = 0;
    TColor color_ = clBlack, defaultColor_ = clBlack;
    Integer size_ = 10, defaultSize_ = 10;
    TFontStyles style_, defaultStyle_;
    Integer sourcePos_ = 1;
};
