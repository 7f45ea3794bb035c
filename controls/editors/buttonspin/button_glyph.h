// The glyph of a push button: its image strip turned into one image per button
// state (an embossed disabled image is made when the strip has none), and the
// layout of glyph and caption inside the button face by Layout, Margin and
// Spacing. The state images of every button live in shared image lists, one
// per image size, kept by one process-wide glyph cache that reuses free slots.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "controls/foundation/canvas.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/image_list.h"

// The number of images in a glyph strip, 1 to 4.
using TNumGlyphs = Integer;

// An image list of one image size whose slots are handed out and given back;
// a freed slot keeps its image until it is handed out again.
class TqxGlyphList : public TImageList {
    QV_CLASS(TqxGlyphList, TImageList)
public:
    TqxGlyphList(Integer AWidth, Integer AHeight);

    // The first free slot; a slot beyond the list is made by adding AImage.
    Integer AllocateIndex(TBitmap* AImage);
    // A slot holding AImage with AMaskColor transparent.
    Integer AddMasked(TBitmap* AImage, TColor AMaskColor);
    // Frees a used slot.
    void Delete(Integer AIndex);
    Integer UsedCount() const { return usedCount_; }

private:
    std::vector<bool> used_;
    Integer usedCount_ = 0;
};

// The glyph lists of every size in use.
class TqxGlyphCache : public TObject {
    QV_CLASS(TqxGlyphCache, TObject)
public:
    // The list of that size (searched from the last made), made when missing.
    TqxGlyphList* GetList(Integer AWidth, Integer AHeight);
    // Frees AList once no slot of it is used.
    void ReturnList(TqxGlyphList* AList);
    bool IsEmpty() const { return lists_.empty(); }
    Integer ListCount() const { return static_cast<Integer>(lists_.size()); }

private:
    std::vector<std::unique_ptr<TqxGlyphList>> lists_;
};

// The one cache; nil until a glyph needs it and after the last one let it go.
TqxGlyphCache* GlyphCache();

class TqxButtonGlyph : public TObject {
    QV_CLASS(TqxButtonGlyph, TObject)
public:
    TqxButtonGlyph();
    ~TqxButtonGlyph() override;

    TBitmap* Glyph() const { return strip_.get(); }
    // Copies Value; a strip of whole square images sets NumGlyphs.
    void SetGlyph(TBitmap* Value);
    TNumGlyphs NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(TNumGlyphs Value);
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor Value) { transparentColor_ = Value; }
    TqxGlyphList* GlyphList() const { return glyphList_; }
    // The list index of the up (0), disabled (1) and down (2) image; -1 until built.
    Integer ImageIndex(Integer AImage) const { return imageIndexes_[AImage]; }

    // Releases the built images; the list goes back to the cache.
    void Invalidate();
    // Lays out, then draws the glyph and the caption into AClient.
    void Draw(TqxCanvas* ACanvas, const TRect& AClient, const TPoint& AOffset, const String& ACaption,
              TButtonLayout ALayout, Integer AMargin, Integer ASpacing, TqxButtonState AState, Integer ABiDiFlags,
              bool AXPPainter, bool AWordWrap);
    // Where glyph and caption go in AClient.
    void CalcButtonLayout(TqxCanvas* ACanvas, const TRect& AClient, const TPoint& AOffset, const String& ACaption,
                          TButtonLayout ALayout, Integer AMargin, Integer ASpacing, TPoint& AGlyphPos,
                          TRect& ATextBounds, Integer ABiDiFlags, bool AWordWrap);

    // Operations of the class, in their order.
    // The list index of the state's image, built on first use; -1 for an empty strip.
    virtual Integer CreateButtonGlyph(TqxButtonState AState);
    // The margins kept around the caption.
    virtual void GetTextMargins(TRect& R) { R = TRect(); }

    TNotifyEvent OnChange;

protected:
    void DrawButtonGlyph(TqxCanvas* ACanvas, const TPoint& APos, TqxButtonState AState);
    void DrawButtonText(TqxCanvas* ACanvas, const String& ACaption, const TRect& ATextBounds, TqxButtonState AState,
                        Integer ABiDiFlags, bool AWordWrap);

private:
    void GlyphChanged(TObject* Sender);
    bool WordWraps(bool AWordWrap) const;

    std::unique_ptr<TBitmap> strip_;
    TqxGlyphList* glyphList_ = nullptr;
    std::array<Integer, 4> imageIndexes_{-1, -1, -1, -1};
    TColor transparentColor_ = clOlive;
    TNumGlyphs numGlyphs_ = 1;
};
using TqxButtonGlyphClass = TClassOf<TqxButtonGlyph>;

// The strip image a button state shows: up 0, disabled 1, down 2 (up without a
// down image).
Integer ButtonGlyphImage(TqxButtonState AState, TNumGlyphs ANumGlyphs);
