/*
 * Breaks memo text with optional inline formatting into lines and draws them on a screen or
 * printer canvas, turned by any whole number of degrees. SetText wraps the text by widths taken on
 * a bitmap canvas whose font is sized for MeasureDPI; DrawTo places the block and spreads the
 * rounding difference between measured and output sizes over line steps and character advances, so
 * the layout holds on each device. SetText reads the font, options, gaps and text rectangle, so
 * these must be set before it, and the height, overflow and drawing methods work on the lines it
 * leaves. TrpDrawTextUse lends out one shared object, or a private one when that is busy.
 */
#include "report/text/draw_text.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"
#include "report/output/printers.h"
#include "report/text/hyphenation.h"
#include "report/text/wide_strings.h"

namespace {

Integer Rnd(Extended X) { return static_cast<Integer>(Round(X)); }

// Extents are asked for in pieces, so that no position nears the 16-bit limit
// some drivers keep, whatever the length of the line.
constexpr size_t kMeasureChunk = 2048;

// Cumulative extents of Text's characters on DC, into Out (sized to the text).
void MeasureExtents(HDC DC, const String& Text, std::vector<int>& Out) {
    Out.assign(Text.size(), 0);
    int base = 0;
    for (size_t from = 0; from < Text.size(); from += kMeasureChunk) {
        const size_t n = std::min(kMeasureChunk, Text.size() - from);
        SIZE size{};
        int fit = 0;
        GetTextExtentExPointW(DC, reinterpret_cast<LPCWSTR>(Text.data() + from), static_cast<int>(n), 0, &fit,
                              Out.data() + from, &size);
        // Each piece is measured from 0, so the end of the piece before is added: in a line of
        // 3000 characters those from index 2048 on are raised by the extent at index 2047.
        for (size_t k = from; k < from + n; ++k) Out[k] += base;
        base = Out[from + n - 1];
    }
}

Integer PixelHeight(TCanvas* Canvas) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(Canvas->Handle(), &metrics);
    return metrics.tmHeight;
}

// Character 160, the no-break space, is widened like a blank in justified lines, although WrapLine
// takes only the plain space as a place to break.
bool IsBlank(WideChar C) { return C == L' ' || C == 160; }

}  // namespace

TrpDrawText::TrpDrawText() {
    // One pixel is enough, since the bitmap is never drawn on; its canvas only carries the font
    // that text is measured with.
    bitmap_.SetWidth(1);
    bitmap_.SetHeight(1);
    measure_ = bitmap_.Canvas();
}

TrpDrawText::~TrpDrawText() = default;

void TrpDrawText::SetFont(TFont* Font) {
    TFont* m = measure_->Font();
    if (m->Name() != Font->Name()) m->SetName(Font->Name());
    if (m->Style() != Font->Style()) m->SetStyle(Font->Style());
    if (m->Charset() != Font->Charset()) m->SetCharset(Font->Charset());
    if (m->Color() != Font->Color()) m->SetColor(Font->Color());
    fontSize_ = Font->Size();
    // A negative height asks Windows for the character height without internal leading; a point is
    // 1/72 inch, so this is the point size in pixels at MeasureDPI.
    m->SetHeight(-Rnd(fontSize_ * static_cast<Extended>(MeasureDPI) / 72));
    // The text's base style, which InTextStyle compares the tag records with and DrawLine returns
    // the measuring font to.
    textStyle_ = Font->Style();
}

void TrpDrawText::SetOptions(bool AWordWrap, bool AllowTags, Integer ARotation, bool Clipped, bool AWordBreak,
                             bool ARTLReading) {
    wordWrap_ = AWordWrap;
    // Brings the angle into 0..359, negative ones included: -90 becomes 270 and 450 becomes 90.
    // DrawTo's choice of cases relies on this range.
    rotation_ = ((ARotation % 360) + 360) % 360;
    wordBreak_ = AWordBreak;
    rtlReading_ = ARTLReading;
    outputOptions_ = (Clipped ? ETO_CLIPPED : 0) | (ARTLReading ? ETO_RTLREADING : 0);
    tags_.AllowTags = AllowTags;
}

void TrpDrawText::SetGaps(Extended ALineSpacing, Extended ACharSpacing, Extended AParagraphGap) {
    // The gaps are kept unscaled: measuring multiplies them by MeasureScale, drawing by scaleX_ or
    // scaleY_.
    lineSpacing_ = ALineSpacing;
    charSpacing_ = ACharSpacing;
    paragraphGap_ = AParagraphGap;
}

void TrpDrawText::SetDimensions(const TRect& ATextRect, const TRect& AOutputRect, Extended AScaleX, Extended AScaleY) {
    // textRect_ governs wrapping and how many lines fit, while outputRect_ is where DrawTo places
    // and clips the block on the canvas.
    textRect_ = ATextRect;
    outputRect_ = AOutputRect;
    scaleX_ = AScaleX;
    scaleY_ = AScaleY;
}

void TrpDrawText::SetText(TWideStrings* MemoLines) {
    std::vector<String> lines;
    for (Integer i = 0; i < MemoLines->Count(); ++i) lines.push_back(MemoLines->Strings(i));
    SetText(lines);
}

void TrpDrawText::SetText(const std::vector<String>& MemoLines) {
    sourceText_.clear();
    lines_.clear();
    if (MemoLines.empty()) return;
    TFont* m = measure_->Font();
    const TFontStyles style = m->Style();
    tags_.Reset(m->Color(), fontSize_, style);
    // From 90 to 179 and from 270 to 359 degrees the lines are wrapped to the rectangle's height
    // instead of its width.
    const bool turned = (rotation_ >= 90 && rotation_ < 180) || rotation_ >= 270;
    const Integer w = turned ? textRect_.Height() : textRect_.Width();
    for (const String& memoLine : MemoLines) {
        // An empty memo line becomes one blank so that it still yields a line and takes up its
        // height.
        const String line = memoLine.empty() ? String(L" ") : memoLine;
        sourceText_ += line;
        // These two characters are matched by SkipSource(2) in WrapLine, so that a record's
        // SourcePos can serve as an index into sourceText_ in TextBeyondBounds.
        sourceText_ += L"\r\n";
        const size_t before = lines_.size();
        WrapLine(line, Rnd(w * MeasureScale), Rnd(charSpacing_ * MeasureScale),
                 Rnd((w - paragraphGap_) * MeasureScale));
        const size_t added = lines_.size() - before;
        if (added == 0) continue;
        // Flags mark the ends of a paragraph: three pieces get FirstLine, 0 and LastLine, while a
        // single piece gets both. DrawTo indents by the first and leaves the last unjustified.
        lines_[before].flags = FirstLine;
        if (added == 1)
            lines_[before].flags = FirstLine | LastLine;
        else
            lines_.back().flags = LastLine;
    }
    // CharWidths leaves the measuring font in the style of the last tag it met, so the base style
    // is put back.
    m->SetStyle(style);
}

// Fills Out with one width per character, or with running sums when Cumulative, and returns the
// total. Spacing is added after each character, the last included, so callers wanting the visible
// width subtract it once. The canvas's font style may have changed on return.
Integer TrpDrawText::CharWidths(const String& Text, std::vector<Integer>& Out, bool Cumulative, Integer Spacing,
                                Integer Index, TCanvas* Canvas) {
    const TrpHTMLTags& tags = tags_.Line(Index);
    auto tagAt = [&](size_t k) -> const TrpHTMLTag* { return k < tags.size() ? &tags[k] : nullptr; };
    if (const TrpHTMLTag* first = tagAt(0); first && !first->SameAsPrevious) Canvas->Font()->SetStyle(first->FontStyle);
    std::vector<int> extents;
    MeasureExtents(Canvas->Handle(), Text, extents);
    Out.assign(Text.size(), 0);
    Integer total = 0;
    for (size_t k = 0; k < Text.size(); ++k) {
        const TrpHTMLTag* tag = tagAt(k);
        if (k > 0 && tag && !tag->SameAsPrevious) {
            Canvas->Font()->SetStyle(tag->FontStyle);
            // The whole text is measured again in the new style, so that the extents at k and k -
            // 1, whose difference is the width, belong to the same font.
            MeasureExtents(Canvas->Handle(), Text, extents);
        }
        Integer width = extents[k] - (k > 0 ? extents[k - 1] : 0) + Spacing;
        // Only the style is switched here, not the font height, so a reduced character is measured
        // at full size and scaled down: 30 becomes 20.
        if (tag && tag->Reduced) width = Rnd(width / 1.5L);
        total += width;
        Out[k] = Cumulative ? total : width;
    }
    return total;
}

void TrpDrawText::WrapLine(String Text, Integer Width, Integer Spacing, Integer FirstWidth) {
    tags_.NewLine();
    tags_.Parse(Text);
    tags_.SkipSource(2);
    const Integer n = static_cast<Integer>(Text.size());
    // Without word wrap, or with at most one character, the text stays one line whatever its
    // width.
    if (n <= 1 || !wordWrap_) {
        lines_.push_back({Text, 0});
        return;
    }
    // In one style a piece's width is the difference of the running sums, kept
    // so that drawing need not measure it again; hyphenated pieces are measured then.
    const bool keepWidths = InTextStyle(tags_.Count() - 1);
    if (keepWidths) measure_->Font()->SetStyle(textStyle_);
    std::vector<Integer> sums;
    const Integer total = CharWidths(Text, sums, true, Spacing, tags_.Count() - 1, measure_);
    // 1-based positions as the rules count them; P(0) is 0.
    auto P = [&](Integer I) { return I > 0 ? sums[static_cast<size_t>(I - 1)] : 0; };
    // Stores a piece with its width taken from the running sums, less the spacing after its last
    // character: with sums 10, 20, 30 and spacing 2, positions 2 to 3 give 30 - 10 - 2 = 18.
    // Without a range the width is -1, which makes DrawLine measure the piece.
    auto add = [&](const String& S, Integer From = 0, Integer To = -1) {
        lines_.push_back({S, 0, keepWidths && To >= From ? P(To) - P(From - 1) - Spacing : -1});
    };
    if (total < FirstWidth) {
        add(Text, 1, n);
        return;
    }
    auto part = [&](Integer From, Integer To) {
        return Text.substr(static_cast<size_t>(From - 1), static_cast<size_t>(std::max(To - From + 1, 0)));
    };
    // The records are split once the line is laid out: splitting as it goes
    // would move the rest of a long line again for every piece.
    std::vector<TrpHTMLTagsList::TSplit> splits;
    // start is the piece's first position, origin the running sum just before it. lastBlank equal
    // to start means that no later blank offers a break.
    Integer start = 1, lastBlank = 1, origin = 0, available = FirstWidth;
    for (Integer i = 1; i <= n;) {
        if (Text[static_cast<size_t>(i - 1)] == L' ') lastBlank = i;
        if (P(i) - origin <= available) {
            ++i;
            continue;
        }
        if (lastBlank != start) {
            // The overflowing word follows the last blank. With word breaking on, a hyphenated
            // beginning of it may still join this line; otherwise the line ends before the blank.
            const String hyphen = wordBreak_ ? HyphenPart(Text, lastBlank + 1, i, n, HyphenCodePage) : String();
            if (!hyphen.empty()) {
                add(part(start, lastBlank) + hyphen + L"-");
                // The flag is true exactly when a "-" was appended that the text itself does not
                // hold; the count covers only characters of the text.
                splits.push_back({static_cast<Integer>(hyphen.size()) + lastBlank - start + 1, true});
                lastBlank += static_cast<Integer>(hyphen.size());
            } else {
                add(part(start, lastBlank - 1), start, lastBlank - 1);
                // The blank at the break is not drawn but is still counted: "ab cd ef" at 10 per
                // character and width 50 gives "ab cd", 5 characters, and a split of 6, so the
                // next piece starts at "e".
                splits.push_back({lastBlank - start + 1, false});
            }
        } else if (i == start) {
            // A character wider than the whole line gets a line of its own; without this the loop
            // would never move on.
            add(part(i, i), i, i);
            splits.push_back({1, false});
        } else if (wordBreak_) {
            const String hyphen = HyphenPart(Text, start, i, n, HyphenCodePage);
            // With no blank to break at, the word is hyphenated where HyphenPart offers a place,
            // else cut before the character that overflowed.
            const String piece = hyphen.empty() ? part(start, i - 1) : hyphen;
            if (hyphen.empty())
                add(piece, start, i - 1);
            else
                add(piece + L"-");
            splits.push_back({static_cast<Integer>(piece.size()), !hyphen.empty()});
            lastBlank = static_cast<Integer>(piece.size()) + start - 1;
        } else {
            add(part(start, i - 1), start, i - 1);
            splits.push_back({i - start, false});
            lastBlank = i - 1;
        }
        // In each branch lastBlank is by now the last position used up, whether or not a blank
        // stands there. The scan goes back to just after it, because the characters beyond must be
        // fitted again from the new origin.
        start = lastBlank + 1;
        origin = P(lastBlank);
        i = lastBlank + 1;
        lastBlank = start;
        // Only the first line is shortened by the paragraph gap.
        available = Width;
    }
    // A trailing blank that overflowed leaves start at n + 1, and no empty last piece is added.
    if (start <= n) add(part(start, n), start, n);
    tags_.SplitLines(splits);
}

bool TrpDrawText::InTextStyle(Integer Index) const {
    // Style and Reduced are what change a width in CharWidths; a mere change of colour still
    // allows widths to be kept.
    for (const TrpHTMLTag& tag : tags_.Line(Index))
        if (tag.FontStyle != textStyle_ || tag.Reduced) return false;
    return true;
}

Integer TrpDrawText::FontHeight(bool Printer, TPoint DPI, Integer Size) const {
    // Printers go by their real resolution, the screen by 96 per inch and the zoom: size 12 is
    // -100 at 600 DPI and -16 on an unscaled screen.
    return Printer ? -Rnd(DPI.Y * static_cast<Extended>(Size) / 72) : -Rnd(Size * scaleY_ * 96 / 72);
}

// Puts a turned copy of the canvas's font into the device context. The canvas knows nothing of it,
// so this must be called again after each change to the canvas's font.
void TrpDrawText::SelectOutputFont(TCanvas* Canvas) {
    const HDC dc = Canvas->Handle();
    if (rotated_) {
        // The canvas's own font goes back in first, since GDI does not delete a font that is still
        // selected.
        SelectObject(dc, Canvas->Font()->Handle());
        DeleteObject(rotated_);
        rotated_ = nullptr;
    }
    if (rotation_ == 0) return;
    LOGFONTW font{};
    GetObjectW(Canvas->Font()->Handle(), sizeof font, &font);
    // Windows takes both angles in tenths of a degree, so 45 becomes 450.
    font.lfEscapement = font.lfOrientation = rotation_ * 10;
    rotated_ = CreateFontIndirectW(&font);
    SelectObject(dc, rotated_);
}

void TrpDrawText::DrawTo(TCanvas* Canvas, TrpHAlign H, TrpVAlign V) {
    const Integer n = static_cast<Integer>(lines_.size());
    // The first line's first tag record is read below, so there must be records as well as lines.
    if (n == 0 || tags_.Count() == 0) return;
    measure_->Lock();
    auto* printerCanvas = dynamic_cast<TrpPrinterCanvas*>(Canvas);
    const bool printer = printerCanvas && printerCanvas->Printer();
    const TPoint dpi = printer ? printerCanvas->Printer()->DPI() : TPoint{ScreenDPI, ScreenDPI};

    // The caller's font is changed throughout the drawing and put back from this copy at the end.
    TFont saved;
    saved.Assign(Canvas->Font());
    Canvas->Font()->Assign(measure_->Font());
    Canvas->Font()->SetHeight(FontHeight(printer, dpi, fontSize_));
    if (TrpHTMLTag& first = tags_.Line(0)[0]; !first.SameAsPrevious) {
        Canvas->Font()->SetStyle(first.FontStyle);
        Canvas->Font()->SetColor(first.FontColor);
        Canvas->Font()->SetHeight(FontHeight(printer, dpi, first.FontSize));
        first.SameAsPrevious = true;
    }
    const Extended angle = rotation_ * std::numbers::pi_v<Extended> / 180;
    cos_ = std::cos(angle);
    sin_ = std::sin(angle);
    if (rotation_ % 90 == 0) {  // exact values at right angles
        cos_ = rotation_ == 0 ? 1 : rotation_ == 180 ? -1 : 0;
        sin_ = rotation_ == 90 ? 1 : rotation_ == 270 ? -1 : 0;
    }
    SelectOutputFont(Canvas);

    const Integer lh = PixelHeight(Canvas);
    const Integer mh = PixelHeight(measure_);
    Integer block;
    if (printer) {
        // Turns the measured height into printer pixels by the ratio of the two resolutions; on
        // screen MeasureScale and the zoom do the same.
        const Extended r = static_cast<Extended>(MeasureDPI) / dpi.Y;
        block = Rnd((lineSpacing_ * scaleY_ * r * n + static_cast<Extended>(mh) * n) / r);
    } else {
        block = Rnd((lineSpacing_ * MeasureScale * n + static_cast<Extended>(mh) * n) / MeasureScale * scaleY_);
    }
    const Integer gap = Rnd(lineSpacing_ * scaleY_);
    // What n whole-pixel lines miss of the measured block: ten lines that should take 134 pixels
    // but are 13 high each leave 4.
    const Integer correction = block - n * (lh + gap);

    // PlaceBlock: start point, line width and vertical offset.
    const Integer l = outputRect_.Left, t = outputRect_.Top, r = outputRect_.Right, b = outputRect_.Bottom;
    // x and y are where the first line starts, width the room along a line and available the room
    // across the lines. At 90 degrees the text starts in the lower left corner and runs upwards,
    // so width is the rectangle's height.
    Integer x = l, y = t, width = r - l, available = b - t;
    Extended dirCos = cos_, dirSin = sin_;
    switch (rotation_) {
    case 0: break;
    case 90: x = l, y = b, width = b - t, available = r - l; break;
    case 180: x = r, y = b, width = r - l, available = b - t; break;
    case 270: x = r, y = t, width = b - t, available = r - l; break;
    default: {
        const Extended as = std::abs(sin_), ac = std::abs(cos_);
        // The line is shortened so that its own extent and that of the turned block together fill
        // the rectangle's width: at 45 degrees, 200 wide with a block of 20, this gives 263.
        width = Rnd((r - l - as * block) / ac);
        // At oblique angles vertical alignment moves the block only up or down, upwards between 90
        // and 270 degrees.
        dirSin = 0;
        dirCos = (rotation_ > 90 && rotation_ < 270) ? -1 : 1;
        if (rotation_ < 90) {
            x = l, y = t + Rnd(as * width);
            // block is added here because the alignment below subtracts it again; what remains is
            // the free height under the turned block.
            available = block + b - y - Rnd(ac * block);
        } else if (rotation_ < 180) {
            x = l + Rnd(ac * width), y = b;
            available = block + b - t - Rnd(ac * block + as * width);
        } else if (rotation_ < 270) {
            x = r, y = b - Rnd(as * width);
            available = block + y - t - Rnd(ac * block);
        } else {
            x = l + Rnd(as * block), y = t;
            available = block + b - t - Rnd(as * width + ac * block);
        }
    }
    }
    if (V != vaTop) {
        // With 100 available and a block of 60, the bottom alignment shifts by 40 and the centred
        // one by 20.
        const Extended shift = V == vaBottom ? available - block : (available - block) / 2.0L;
        y += Rnd(shift * dirCos);
        x += Rnd(shift * dirSin);
    }

    // Line steps with the correction spread over them.
    std::vector<Integer> steps(static_cast<size_t>(std::max(n - 1, 0)), gap + lh);
    if (n > 1 && correction != 0) {
        const Integer sign = correction < 0 ? -1 : 1, units = std::abs(correction);
        // Only n - 1 steps lie between n lines, so a small correction is capped to one pixel per
        // step. A larger one is first shared evenly: 25 over 10 steps is 2 each, with 5 left to
        // distribute.
        if (units < n) {
            DistributeExtra(steps, 1, n - 1, sign, std::min(units, n - 1));
        } else {
            for (Integer& s : steps) s += sign * (units / (n - 1));
            DistributeExtra(steps, 1, n - 1, sign, units % (n - 1));
        }
    }

    const HDC dc = Canvas->Handle();
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    for (Integer k = 0; k < n; ++k) {
        const Integer flags = lines_[static_cast<size_t>(k)].flags;
        const bool indent = (flags & FirstLine) && (H == haLeft || H == haBlock);
        const Integer indentBy = indent ? Rnd(paragraphGap_ * scaleX_) : 0;
        TrpHAlign h = H;
        // The last line of a justified paragraph is not stretched but set to the reading side.
        if (H == haBlock && (flags & LastLine)) h = rtlReading_ ? haRight : haLeft;
        DrawLine(Canvas, k, width - indentBy, y, x + indentBy, h, printer, dpi);
        if (k < n - 1) {
            const Integer step = steps[static_cast<size_t>(k)];
            // Lines advance at right angles to the text: down at 0 degrees, to the right at 90.
            y += Rnd(step * cos_);
            x += Rnd(step * sin_);
        }
    }
    SetBkMode(dc, oldMode);
    if (rotated_) {
        SelectObject(dc, Canvas->Font()->Handle());
        DeleteObject(rotated_);
        rotated_ = nullptr;
    }
    Canvas->Font()->Assign(&saved);
    measure_->Unlock();
}

// Draws one line so that it takes up the width it was measured at. The natural advances on the
// output canvas are compared with that width scaled to the device, and the difference is spread
// over the characters, or over the blanks when justified.
void TrpDrawText::DrawLine(TCanvas* Canvas, Integer K, Integer Width, Integer Y, Integer X, TrpHAlign H, bool Printer,
                           TPoint DPI) {
    const String& text = lines_[static_cast<size_t>(K)].text;
    if (text.empty() || K >= tags_.Count()) return;
    const Integer count = static_cast<Integer>(text.size());
    const TFontStyles style = Canvas->Font()->Style();
    measure_->Font()->SetStyle(textStyle_);
    const Integer spacingM = Rnd(charSpacing_ * MeasureScale);
    // The width kept by WrapLine; a negative one means that the piece must be measured now.
    Integer d = lines_[static_cast<size_t>(K)].width;
    if (d < 0) {
        std::vector<Integer> natural;
        d = CharWidths(text, natural, false, spacingM, K, measure_) - spacingM;
    }
    measure_->Font()->SetStyle(textStyle_);
    const Integer spacingO = Rnd(charSpacing_ * scaleX_);
    Canvas->Font()->SetStyle(style);
    // The output canvas's widths are taken with the drawing font unrotated.
    if (rotated_) SelectObject(Canvas->Handle(), Canvas->Font()->Handle());
    const Integer o = CharWidths(text, advances_, false, spacingO, K, Canvas) - spacingO;
    Canvas->Font()->SetStyle(style);
    SelectOutputFont(Canvas);

    // The measured width in output pixels, which the advances are made to add up to unless the
    // line is justified.
    const Integer target =
        Printer ? Rnd(d / (static_cast<Extended>(MeasureDPI) / DPI.X)) : Rnd(d / MeasureScale * scaleX_);
    Integer extra = target - o;
    switch (H) {
    case haRight: {
        const Integer v = Width - target + 1;
        X += Rnd(v * cos_) - 1;
        if (rotation_ == 0 && (style.Contains(fsBold) || style.Contains(fsItalic))) --X;
        Y -= Rnd(v * sin_);
        break;
    }
    case haCenter: {
        // The shift runs along the text's own direction, and y grows downwards: at 90 degrees with
        // 100 to spare, Y drops by 50 and X stays.
        const Integer v = Width - target;
        X += Rnd(v / 2.0L * cos_);
        Y -= Rnd(v / 2.0L * sin_);
        break;
    }
    default: break;
    }
    Integer blanks = 0;
    if (H == haBlock) {
        blanks = static_cast<Integer>(std::count_if(text.begin(), text.end(), IsBlank));
        // A justified line fills the room instead of its measured width. Without a blank it keeps
        // the rounding difference and is treated like an unjustified one.
        if (blanks > 0) extra = std::abs(Width) - o;
    }
    if (H == haBlock && blanks > 0) {
        const Integer sign = extra < 0 ? -1 : 1, units = std::abs(extra);
        Integer k = 0;
        for (Integer i = 0; i < count; ++i) {
            if (!IsBlank(text[static_cast<size_t>(i)])) continue;
            // The first blanks take the remainder: 7 pixels over 3 blanks are 3, 2 and 2.
            advances_[static_cast<size_t>(i)] += sign * (units / blanks + (k < units % blanks ? 1 : 0));
            ++k;
        }
    } else if (extra != 0) {
        const Integer sign = extra < 0 ? -1 : 1, units = std::abs(extra);
        if (units < count) {
            DistributeExtra(advances_, 1, count, sign, units);
        } else {
            for (Integer& a : advances_) a += sign * (units / count);
            DistributeExtra(advances_, 1, count, sign, units % count);
        }
    }

    // Output in runs of like formatting.
    TrpHTMLTags& tags = tags_.Line(K);
    const HDC dc = Canvas->Handle();
    std::vector<int> dx(advances_.begin(), advances_.end());
    Integer from = 0;
    const TrpHTMLTag* runTag = tags.empty() ? nullptr : &tags[0];
    while (from < count) {
        Integer to = from + 1;
        // A run reaches up to the next record that starts a new format, because one output call
        // can use only one font and colour.
        while (to < count && !(static_cast<size_t>(to) < tags.size() && !tags[static_cast<size_t>(to)].SameAsPrevious))
            ++to;
        // The run's offset from the baseline, applied across the text: downwards at 0 degrees, to
        // the right at 90.
        const Integer shift = runTag ? Rnd(runTag->Shift * runTag->FontSize * scaleY_) : 0;
        // Passing the advances in dx makes Windows place the characters by them and not by the
        // font's own widths.
        ExtTextOutW(dc, X + Rnd(shift * sin_), Y + Rnd(shift * cos_), outputOptions_, outputRect_.AsRect(),
                    reinterpret_cast<LPCWSTR>(text.data() + from), static_cast<UINT>(to - from), dx.data() + from);
        Integer advance = 0;
        for (Integer i = from; i < to; ++i) advance += advances_[static_cast<size_t>(i)];
        X += Rnd(advance * cos_);
        Y -= Rnd(advance * sin_);
        if (to < count && static_cast<size_t>(to) < tags.size()) {
            TrpHTMLTag& next = tags[static_cast<size_t>(to)];
            next.SameAsPrevious = true;
            Canvas->Font()->SetHeight(FontHeight(Printer, DPI, next.FontSize));
            Canvas->Font()->SetStyle(next.FontStyle);
            Canvas->Font()->SetColor(next.FontColor);
            SelectOutputFont(Canvas);
            runTag = &next;
        }
        from = to;
    }
}

Extended TrpDrawText::LineHeight() { return PixelHeight(measure_) / MeasureScale + lineSpacing_; }

// The line spacing counts once per line, after the last one too, just as in DrawTo's block height.
Extended TrpDrawText::CalcHeight() { return lines_.empty() ? 0 : LineHeight() * static_cast<Extended>(lines_.size()); }

Extended TrpDrawText::CalcWidth() {
    Extended widest = 0;
    std::vector<int> extents;
    for (const TLine& line : lines_) {
        MeasureExtents(measure_->Handle(), line.text, extents);
        Extended w = extents.empty() ? 0 : extents.back();
        // Widths are summed in measuring pixels, spacing and paragraph gap included, and only the
        // result is divided by MeasureScale.
        w += Rnd(static_cast<Extended>(line.text.size()) * charSpacing_ * MeasureScale);
        if (line.flags & FirstLine) w += Rnd(paragraphGap_ * MeasureScale);
        widest = std::max(widest, w / MeasureScale);
    }
    return widest;
}

Extended TrpDrawText::FreeHeight() {
    const Extended height = textRect_.Height() + 1, line = LineHeight();
    const Integer k = static_cast<Integer>(std::trunc(height / line));
    // 0 means that not even one line fits. An exact fit returns 0.0001 instead, so the two cases
    // stay distinct; a height of 100 with lines of 30 returns 10.
    if (k == 0) return 0;
    const Extended free = height - line * k;
    return free == 0 ? 0.0001L : free;
}

// Returns the text from the first line that does not fit and cuts the lines, source text and tag
// records down to those that do. The object changes, so what is drawn afterwards is only the
// fitting part.
String TrpDrawText::TextBeyondBounds() {
    const Extended height = textRect_.Height() + 1;
    const Integer k = std::min(static_cast<Integer>(std::trunc(height / LineHeight())), LineCount());
    if (k >= tags_.Count() || k < 0) return {};
    lines_.resize(static_cast<size_t>(k));
    const TrpHTMLTags& line = tags_.Line(k);
    if (line.empty()) return {};
    // A copy, because DeleteLinesFrom removes the record before its colour and style are used.
    const TrpHTMLTag first = line[0];
    const size_t from = static_cast<size_t>(std::max(first.SourcePos, 1) - 1);
    String rest = from < sourceText_.size() ? sourceText_.substr(from) : String();
    sourceText_.resize(std::min(from, sourceText_.size()));
    tags_.DeleteLinesFrom(k);
    if (!tags_.AllowTags) return rest;
    // The lowest byte of the colour is red, so the bytes are written from the low end to give
    // RRGGBB: 0x0000FF becomes "FF0000".
    const unsigned c = static_cast<unsigned>(first.FontColor);
    wchar_t hex[8];
    swprintf(hex, 8, L"%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    // The cut may fall inside formatted text whose opening tags stay behind, so the colour and
    // styles in force there are opened again in front of the rest.
    String prefix = L"<font color=\"#" + String(hex) + L"\">";
    if (first.FontStyle.Contains(fsUnderline)) prefix += L"<u>";
    if (first.FontStyle.Contains(fsItalic)) prefix += L"<i>";
    if (first.FontStyle.Contains(fsBold)) prefix += L"<b>";
    return prefix + rest;
}

// ---- sharing -----------------------------------------------------------------------------------

TrpDrawTextUse::TrpDrawTextUse(TrpDrawText& Shared) : text_(&Shared) {
    bool expected = false;
    // The exchange tests and claims the flag in one step. A second user at the same time, a nested
    // one included, gets its own object instead of waiting.
    if (!Shared.Busy.compare_exchange_strong(expected, true)) {
        own_ = std::make_unique<TrpDrawText>();
        text_ = own_.get();
    }
}

TrpDrawTextUse::~TrpDrawTextUse() {
    // Only the user that claimed the shared object frees it; a private one disappears with own_.
    if (!own_) text_->Busy = false;
}

namespace {

std::unique_ptr<TrpDrawText> shared;

void StartDrawText() { shared = std::make_unique<TrpDrawText>(); }

void StopDrawText() { shared.reset(); }

}  // namespace

TrpDrawText& SharedDrawText() {
    // Creates the object on demand when it is asked for before StartDrawText has run or after
    // StopDrawText.
    if (!shared) shared = std::make_unique<TrpDrawText>();
    return *shared;
}

QV_UNIT(kUnitReport + 3, ReportTextLayout, StartDrawText, StopDrawText);
