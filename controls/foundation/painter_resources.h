// What the painters draw from images made once per process: the row-indicator
// images, the scroll-bar checker patterns, the pin bitmaps and the cache of
// radio-button images for every look, state and mark.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>

#include "controls/foundation/canvas.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"

// The 8 x 8 checker of scroll-bar page areas: light (highlight and face) or dark.
TBitmap* ScrollBarPatternBitmap(bool ADark);
// Recolours the checkers from the current system colours.
void RefreshScrollBarPatterns();
// The pin bitmap (transparent), read on first use.
TBitmap* PinBitmap(bool APinned);
// Indicator image AIndex (0 to 4) centred in R.
void DrawIndicatorBitmap(TqxCanvas* ACanvas, const TRect& R, Integer AIndex);
TImageList* IndicatorImages();

// The radio-button images: 4 states x checked x 4 kinds x second highlight x
// focused, drawn pixel by pixel from a pattern measured on the system's glyph.
class TqxRadioButtonImageList : public TObject {
    QV_CLASS(TqxRadioButtonImageList, TObject)
public:
    TqxRadioButtonImageList();
    ~TqxRadioButtonImageList() override;

    // Draws one image at (X, Y): through its mask for ABkColor clDefault, else
    // on a square of ABkColor. AKind: 0 flat, 1 standard, 2 ultra flat, 3 Office 2003.
    void Draw(TqxCanvas* ACanvas, Integer X, Integer Y, Integer AKind, Integer AState, bool AChecked, bool AFocused,
              TColor ABkColor, bool ASecondHighlight);
    // Fills the images again from the current colours.
    void Rebuild();
    TSize GlyphSize() const { return TSize(width_, height_); }
    static Integer ImageIndex(Integer AKind, Integer AState, bool AChecked, bool AFocused, bool ASecondHighlight);
    TImageList* Images() { return images_.get(); }
    // The class of each pattern pixel: 0 outside, 1/2 outer ring, 3/4 inner ring, 5 body, 6 dot.
    Byte PatternAt(Integer X, Integer Y) const { return pattern_[Y * width_ + X]; }

private:
    void MeasureGlyph();
    void BuildPattern();
    void Fill();

    Integer width_ = 13;
    Integer height_ = 13;
    TRect dot_;
    std::vector<Byte> pattern_;
    std::unique_ptr<TImageList> images_;
    TBitmap mask_;
};

TqxRadioButtonImageList* GetRadioButtonImageList();
