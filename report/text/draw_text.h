// Text layout of memo views: lines wrapped into the object's width (with
// hyphenation and inline tags when asked), measured once at 600 dots per inch
// on an off-screen bitmap, and drawn on any canvas at any zoom and rotation with
// per-character advances corrected to that measurement, so that lines end at
// the same places in the preview and on paper. It also answers how high and
// wide the text is and what does not fit a given height.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "framework/rtl/object.h"
#include "framework/vcl/bitmap.h"
#include "report/text/html_tags.h"

class TWideStrings;

QV_ENUM(TrpHAlign, haLeft, haRight, haCenter, haBlock)
QV_ENUM(TrpVAlign, vaTop, vaBottom, vaCenter)

// Each report has one (TrpReport::DrawText, see DrawTextOf); memos without a report share SharedDrawText().
class TrpDrawText : public TObject {
public:
    static constexpr Integer MeasureDPI = 600;
    static constexpr Integer ScreenDPI = 96;
    static constexpr Extended MeasureScale = 6.25L;  // MeasureDPI / ScreenDPI

    // Line flags: the first and the last line of a paragraph (a memo line).
    static constexpr Integer FirstLine = 1;
    static constexpr Integer LastLine = 2;

    TrpDrawText();
    ~TrpDrawText() override;
    TrpDrawText(const TrpDrawText&) = delete;
    TrpDrawText& operator=(const TrpDrawText&) = delete;

    // The measuring font: Font's name, style, charset and colour at 600 dpi.
    void SetFont(TFont* Font);
    void SetOptions(bool AWordWrap, bool AllowTags, Integer ARotation, bool Clipped, bool AWordBreak, bool ARTLReading);
    void SetGaps(Extended ALineSpacing, Extended ACharSpacing, Extended AParagraphGap);
    // The text rectangle at scale 1 and on the output canvas.
    void SetDimensions(const TRect& ATextRect, const TRect& AOutputRect, Extended AScaleX, Extended AScaleY);
    // Wraps the memo's lines.
    void SetText(const std::vector<String>& MemoLines);
    void SetText(TWideStrings* MemoLines);
    void DrawTo(TCanvas* Canvas, TrpHAlign H, TrpVAlign V);

    // Pixels at 96 per inch.
    Extended LineHeight();
    Extended CalcHeight();
    Extended CalcWidth();
    // The height below the last whole line that fits the text rectangle.
    Extended FreeHeight();
    // Drops the lines below the text rectangle and gives their source text
    // (prefixed with tags that keep its first character's formatting).
    String TextBeyondBounds();
    const String& SourceText() const { return sourceText_; }

    Integer LineCount() const { return static_cast<Integer>(lines_.size()); }
    const String& Line(Integer Index) const { return lines_[static_cast<size_t>(Index)].text; }
    Integer LineFlags(Integer Index) const { return lines_[static_cast<size_t>(Index)].flags; }
    TrpHTMLTagsList& Tags() { return tags_; }
    // The per-character advances the last line drawn was output with.
    const std::vector<Integer>& Advances() const { return advances_; }
    // The code page that tells letters for hyphenation (0: the system's).
    unsigned HyphenCodePage = 0;

    // Set while a memo uses the object; see TrpDrawTextUse.
    std::atomic<bool> Busy{false};

private:
    struct TLine {
        String text;
        Integer flags = 0;
        // Its width at 600 dpi as wrapping found it, or -1 when it is to be measured.
        Integer width = -1;
    };

    void WrapLine(String Text, Integer Width, Integer Spacing, Integer FirstWidth);
    // Whether tag line Index is in the text's own style throughout, so that its
    // pieces measure alone as they did within it.
    bool InTextStyle(Integer Index) const;
    // Per-character widths of tag line Index's Text on Canvas (running sums when
    // Cumulative) into Out, each plus Spacing; the total.
    Integer CharWidths(const String& Text, std::vector<Integer>& Out, bool Cumulative, Integer Spacing, Integer Index,
                       TCanvas* Canvas);
    void DrawLine(TCanvas* Canvas, Integer K, Integer Width, Integer Y, Integer X, TrpHAlign H, bool Printer,
                  TPoint DPI);
    Integer FontHeight(bool Printer, TPoint DPI, Integer Size) const;
    void SelectOutputFont(TCanvas* Canvas);

    TBitmap bitmap_;
    TCanvas* measure_;
    Integer fontSize_ = 10;
    TrpHTMLTagsList tags_;
    Extended charSpacing_ = 0, lineSpacing_ = 0, paragraphGap_ = 0;
    UINT outputOptions_ = 0;
    TRect textRect_, outputRect_;
    String sourceText_;
    Integer rotation_ = 0;
    bool rtlReading_ = false, wordBreak_ = false, wordWrap_ = true;
    Extended scaleX_ = 1, scaleY_ = 1;
    std::vector<TLine> lines_;
    TFontStyles textStyle_;
    // Per line, sized to it: advances of the line being drawn.
    std::vector<Integer> advances_;
    // The rotated font selected while drawing.
    HFONT rotated_ = nullptr;
    Extended cos_ = 1, sin_ = 0;
};

// A layout object for one memo's measuring or drawing: the shared one when it
// is free, else (a drawing re-entered through message processing, another
// thread) one of its own, so nobody waits for the other.
class TrpDrawTextUse {
public:
    explicit TrpDrawTextUse(TrpDrawText& Shared);
    ~TrpDrawTextUse();
    TrpDrawTextUse(const TrpDrawTextUse&) = delete;
    TrpDrawTextUse& operator=(const TrpDrawTextUse&) = delete;
    TrpDrawText* operator->() const { return text_; }
    TrpDrawText& operator*() const { return *text_; }
    bool IsShared() const { return !own_; }

private:
    std::unique_ptr<TrpDrawText> own_;
    TrpDrawText* text_;
};

// The layout object of memos without a report (made with the unit).
TrpDrawText& SharedDrawText();
