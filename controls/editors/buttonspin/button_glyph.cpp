/*
 * Lays out and draws a button's picture and caption, and keeps the picture for each button state
 * ready in shared image lists. The source is one strip of images side by side. The first time a
 * state is drawn, its image is cut out or derived, put into a list of that size and remembered by
 * index. Lists are shared through one global cache, so each glyph must give back its slots when
 * its strip changes or it is destroyed, which Invalidate does. Draw computes the layout first, and
 * the glyph and the text are then painted at the places it found.
 */
#include "controls/editors/buttonspin/button_glyph.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/gdi_handles.h"

namespace {

// Brush where the mask is black, destination elsewhere (DSPDxax).
constexpr DWORD kBrushWhereMaskBlack = 0x00E20746;

// Made by a glyph's constructor, or by CreateButtonGlyph if it is gone by then, and deleted by a
// glyph's destructor once no list is left. GlyphCache() can therefore return null.
TqxGlyphCache* glyphCache = nullptr;

// A one-bit mask of a colour image (a device-dependent bitmap, whose
// conversions follow the contexts' text and background colours).
class TMask {
public:
    // With no bits given, the bitmap's content is undefined until MakeMask fills it.
    TMask(Integer AWidth, Integer AHeight)
        : width_(AWidth), height_(AHeight), bitmap_(CreateBitmap(AWidth, AHeight, 1, 1, nullptr)), dc_(bitmap_) {}
    HDC DC() const { return dc_; }
    Integer Width() const { return width_; }
    Integer Height() const { return height_; }

private:
    Integer width_, height_;
    // Must stay declared before dc_, which is built from it. Members are destroyed in reverse
    // order, so the DC goes first, and GDI does not delete a bitmap that is still selected into a
    // DC.
    TGdiObject<HBITMAP> bitmap_;
    TMemoryDC dc_;
};

// Black where a pixel of ASource is AColor when AWhereColor is set, else black
// where it is not the background colour AColor.
void MakeMask(TMask& AMask, TBitmap* ASource, TColor AColor, bool AWhereColor) {
    // With AWhereColor the copy is inverted, so the matching pixels end up black and are the ones
    // PaintThroughMask paints. Without it the matching pixels stay white and are spared, which
    // gives the shape of the picture.
    const HDC source = ASource->Canvas()->Handle();
    const COLORREF oldBack = SetBkColor(source, ColorToRGB(AColor));
    TScopeExit restore([&] { SetBkColor(source, oldBack); });
    // The colour-to-mono copy makes pixels of the background colour white.
    BitBlt(AMask.DC(), 0, 0, AMask.Width(), AMask.Height(), source, 0, 0, AWhereColor ? NOTSRCCOPY : SRCCOPY);
}

// Paints AColor into ATarget where AMask is black, at (X, Y).
void PaintThroughMask(TBitmap& ATarget, const TMask& AMask, Integer X, Integer Y, TColor AColor) {
    const HDC dc = ATarget.Canvas()->Handle();
    // The mask's black becomes all ones, so the brush goes there.
    const COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    // The mask's white becomes all zeros, which leaves the destination alone: the result is D xor
    // (S and (P xor D)), so S of ones gives the brush P and S of zeros gives D.
    const COLORREF oldBack = SetBkColor(dc, RGB(0, 0, 0));
    TScopeExit restore([&] {
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    });
    TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(AColor)));
    // Declared after the brush so that it is destroyed before it: GDI does not delete a brush that
    // is still selected.
    TDCSelection selection(dc, brush);
    BitBlt(dc, X, Y, AMask.Width(), AMask.Height(), AMask.DC(), 0, 0, kBrushWhereMaskBlack);
}

// The canvas's text format of DrawText flags (the ones a button caption uses).
TTextFormat ToTextFormat(UINT AFlags) {
    // Flags without a line here are dropped. DT_LEFT and DT_TOP are zero and need none, as they
    // are what remains when no other alignment is set.
    TTextFormat format;
    if (AFlags & DT_CALCRECT) format += tfCalcRect;
    if (AFlags & DT_CENTER) format += tfCenter;
    if (AFlags & DT_RIGHT) format += tfRight;
    if (AFlags & DT_VCENTER) format += tfVerticalCenter;
    if (AFlags & DT_WORDBREAK) format += tfWordBreak;
    if (AFlags & DT_RTLREADING) format += tfRtlReading;
    if (AFlags & DT_SINGLELINE) format += tfSingleLine;
    return format;
}

void DrawCaption(TqxCanvas* ACanvas, const String& ACaption, TRect& R, UINT AFlags) {
    // TextRect gets a local copy of the text, while R is passed through. With DT_CALCRECT it comes
    // back holding the measured size, which CalcButtonLayout relies on.
    String text = ACaption;
    ACanvas->Canvas()->TextRect(R, text, ToTextFormat(AFlags));
}

void RecolorPixels(TBitmap& AImage, TColor AFrom, TColor ATo) {
    TMask mask(AImage.Width(), AImage.Height());
    // The mask is complete before painting begins, so the image can be both source and target.
    // Only pixels of exactly AFrom change.
    MakeMask(mask, &AImage, AFrom, true);
    PaintThroughMask(AImage, mask, 0, 0, ATo);
}

}  // namespace

// --- TqxGlyphList -------------------------------------------------------------------

TqxGlyphList::TqxGlyphList(Integer AWidth, Integer AHeight) : TImageList(nullptr, AWidth, AHeight) {}

// Takes the first freed slot, or adds an image when none is free. With slots used, free, used it
// gives 1; with three used and three images it adds a fourth and gives 3.
Integer TqxGlyphList::AllocateIndex(TBitmap* AImage) {
    auto free = std::find(used_.begin(), used_.end(), false);
    Integer index = static_cast<Integer>(free - used_.begin());
    if (free == used_.end()) {
        if (index >= Count()) index = TImageList::AddMasked(AImage, clDefault);
        used_.resize(index + 1, false);
    }
    used_[index] = true;
    return index;
}

Integer TqxGlyphList::AddMasked(TBitmap* AImage, TColor AMaskColor) {
    const Integer index = AllocateIndex(AImage);
    // A reused slot still holds the former owner's picture, and a new one was added without the
    // caller's mask colour, so the image is replaced in both cases.
    ReplaceMasked(index, AImage, AMaskColor);
    ++usedCount_;
    return index;
}

void TqxGlyphList::Delete(Integer AIndex) {
    // An index out of range or already free is ignored, so the count cannot drop twice for one
    // slot.
    if (AIndex < 0 || AIndex >= static_cast<Integer>(used_.size()) || !used_[AIndex]) return;
    // The slot is only marked free and the image stays. Removing it would shift the later images,
    // whose indexes other glyphs still hold.
    used_[AIndex] = false;
    --usedCount_;
}

QV_DEFINE_CLASS(TqxGlyphList) {}

// --- TqxGlyphCache ------------------------------------------------------------------

TqxGlyphList* TqxGlyphCache::GetList(Integer AWidth, Integer AHeight) {
    for (auto list = lists_.rbegin(); list != lists_.rend(); ++list)
        if ((*list)->Width() == AWidth && (*list)->Height() == AHeight) return list->get();
    // The lists are held by pointer, so those handed out earlier stay valid when the vector grows.
    lists_.push_back(std::make_unique<TqxGlyphList>(AWidth, AHeight));
    return lists_.back().get();
}

void TqxGlyphCache::ReturnList(TqxGlyphList* AList) {
    // A list in which another glyph still has an image stays alive. When it does go, the caller's
    // pointer dangles and must be dropped at once.
    if (!AList || AList->UsedCount() != 0) return;
    std::erase_if(lists_, [AList](const auto& list) { return list.get() == AList; });
}

QV_DEFINE_CLASS(TqxGlyphCache) {}

TqxGlyphCache* GlyphCache() { return glyphCache; }

// --- TqxButtonGlyph -----------------------------------------------------------------

Integer ButtonGlyphImage(TqxButtonState AState, TNumGlyphs ANumGlyphs) {
    // The strip's order is normal, disabled, pressed. A strip of fewer than three images uses the
    // normal one for pressed. Disabled gives 1 even for a single image, and CreateButtonGlyph then
    // derives that picture.
    switch (AState) {
    case qxbsDisabled: return 1;
    case qxbsPressed: return ANumGlyphs < 3 ? 0 : 2;
    default: return 0;
    }
}

TqxButtonGlyph::TqxButtonGlyph() : strip_(std::make_unique<TBitmap>()) {
    strip_->OnChange = TNotifyEvent(this, &TqxButtonGlyph::GlyphChanged);
    if (!glyphCache) glyphCache = new TqxGlyphCache();
}

TqxButtonGlyph::~TqxButtonGlyph() {
    // The slots must be given back first: only then can the cache turn out empty and be deleted.
    Invalidate();
    if (glyphCache && glyphCache->IsEmpty()) {
        delete glyphCache;
        glyphCache = nullptr;
    }
}

void TqxButtonGlyph::SetGlyph(TBitmap* Value) {
    Invalidate();
    if (!Value) {
        strip_->SetSize(0, 0);
        return;
    }
    strip_->Assign(Value);
    const Integer width = Value->Width(), height = Value->Height();
    // The count is guessed by taking the images as square: 64 by 16 gives 4, while 80 by 16 would
    // give 5 and is taken as one image. A width that is no multiple of the height, such as 20 by
    // 16, leaves the count as it was.
    if (height > 0 && width % height == 0) {
        const Integer count = width / height;
        numGlyphs_ = count > 4 ? 1 : count;
    }
}

void TqxButtonGlyph::SetNumGlyphs(TNumGlyphs Value) {
    // Zero is refused because the strip's width is divided by this count.
    if (Value == numGlyphs_ || Value == 0) return;
    Invalidate();
    numGlyphs_ = Value;
    GlyphChanged(strip_.get());
}

void TqxButtonGlyph::GlyphChanged(TObject* Sender) {
    if (Sender != strip_.get()) return;
    // The stored images go before the listener is told, so a repaint from OnChange builds new
    // ones.
    Invalidate();
    OnChange(this);
}

// Can be called repeatedly. The slots are freed first so that the list's count can reach zero,
// then the list is offered back, and last the pointer is cleared because the list may no longer
// exist.
void TqxButtonGlyph::Invalidate() {
    for (Integer& index : imageIndexes_) {
        if (index != -1 && glyphList_) glyphList_->Delete(index);
        index = -1;
    }
    if (glyphList_ && glyphCache) glyphCache->ReturnList(glyphList_);
    glyphList_ = nullptr;
}

Integer TqxButtonGlyph::CreateButtonGlyph(TqxButtonState AState) {
    const Integer image = ButtonGlyphImage(AState, numGlyphs_);
    // The index is kept per image, not per state, so states that share an image also share the
    // slot.
    if (imageIndexes_[image] != -1) return imageIndexes_[image];
    if (strip_->Width() == 0 && strip_->Height() == 0) return -1;
    const Integer w = strip_->Width() / numGlyphs_, h = strip_->Height();
    if (w <= 0 || h <= 0) return -1;
    // The destructor of another glyph may have deleted the cache since this one was built.
    if (!glyphCache) glyphCache = new TqxGlyphCache();
    if (!glyphList_) glyphList_ = glyphCache->GetList(w, h);

    // A column past the strip's images shows the first one.
    const Integer column = image < numGlyphs_ ? image : 0;
    TBitmap temporary;
    temporary.SetSize(w, h);
    TCanvas* canvas = temporary.Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    const TRect whole(0, 0, w, h);
    const TRect source = Bounds(column * w, 0, w, h);
    Integer index;
    if (image == 1 && numGlyphs_ < 2) {
        // Embossed from the up image's shape.
        TBitmap column0;
        column0.SetSize(w, h);
        column0.Canvas()->CopyRect(whole, strip_->Canvas(), Bounds(0, 0, w, h));
        TMask mask(w, h);
        // The background colour is left out, so the mask is black over the picture's shape.
        MakeMask(mask, &column0, strip_->TransparentColor(), false);
        canvas->FillRect(whole);
        // The highlight goes one pixel right and down, and the shadow is then painted over it. In
        // the reverse order the highlight would cover the shadow and the engraved look would be
        // lost.
        PaintThroughMask(temporary, mask, 1, 1, clBtnHighlight);
        PaintThroughMask(temporary, mask, 0, 0, clBtnShadow);
        index = glyphList_->AddMasked(&temporary, clDefault);
    } else if (image == 1) {
        canvas->CopyRect(whole, strip_->Canvas(), source);
        // The three passes work on the same pixels one after another, so a colour put in by one is
        // seen by the next.
        RecolorPixels(temporary, clWhite, clBtnHighlight);
        RecolorPixels(temporary, clGray, clBtnShadow);
        RecolorPixels(temporary, transparentColor_, clBtnFace);
        index = glyphList_->AddMasked(&temporary, clDefault);
    } else {
        canvas->CopyRect(whole, strip_->Canvas(), source);
        const TColor mask = strip_->TransparentMode() == tmFixed ? transparentColor_ : clDefault;
        index = glyphList_->AddMasked(&temporary, mask);
    }
    imageIndexes_[image] = index;
    // The strip's pixels are not needed until another state is first drawn, so its GDI handles can
    // be let go.
    strip_->Dormant();
    return index;
}

bool TqxButtonGlyph::WordWraps(bool AWordWrap) const {
    // A caption wraps only when there is no picture beside it. Measuring and drawing both ask
    // here, so they cannot disagree on the line breaks.
    return AWordWrap && (strip_->Width() == 0 || strip_->Height() == 0);
}

void TqxButtonGlyph::CalcButtonLayout(TqxCanvas* ACanvas, const TRect& AClient, const TPoint& AOffset,
                                      const String& ACaption, TButtonLayout ALayout, Integer AMargin, Integer ASpacing,
                                      TPoint& AGlyphPos, TRect& ATextBounds, Integer ABiDiFlags, bool AWordWrap) {
    // For right-to-left text left and right change places; top and bottom stay.
    if ((ABiDiFlags & DT_RIGHT) != 0) {
        if (ALayout == blGlyphLeft)
            ALayout = blGlyphRight;
        else if (ALayout == blGlyphRight)
            ALayout = blGlyphLeft;
    }
    const TPoint clientSize(AClient.Width(), AClient.Height());
    TPoint textSize(0, 0);
    if (ACaption.empty()) {
        ATextBounds = TRect();
    } else {
        TRect margins;
        GetTextMargins(margins);
        // The width left between the margins is where a wrapped caption breaks. The height is
        // filled in by the measuring.
        ATextBounds = TRect(margins.Left, margins.Top, clientSize.X - margins.Right, -margins.Bottom);
        UINT flags = DT_CALCRECT | static_cast<UINT>(ABiDiFlags);
        if (WordWraps(AWordWrap)) flags |= DT_WORDBREAK;
        DrawCaption(ACanvas, ACaption, ATextBounds, flags);
        textSize = TPoint(ATextBounds.Width() + margins.Left + margins.Right,
                          ATextBounds.Height() + margins.Top + margins.Bottom);
    }
    // SetGlyph can leave the count at 0 for a strip that has a height but no width, hence the test
    // before dividing.
    const TPoint glyphSize(numGlyphs_ > 0 ? strip_->Width() / numGlyphs_ : 0, strip_->Height());
    TPoint glyphPos, textPos;
    const bool horizontal = ALayout == blGlyphLeft || ALayout == blGlyphRight;
    if (horizontal) {
        glyphPos.Y = (clientSize.Y - glyphSize.Y) / 2;
        // The extra 1 moves the text up when the spare room is even: with a height of 20 and text
        // of 14 it starts at 2, not 3.
        textPos.Y = (clientSize.Y - textSize.Y - 1) / 2;
    } else {
        glyphPos.X = (clientSize.X - glyphSize.X) / 2;
        textPos.X = (clientSize.X - textSize.X) / 2;
    }
    // With only one of the two parts there is no gap, and a spacing of -1 turns into 0 too, so a
    // margin of -1 then centres that part.
    if (textSize.X == 0 || glyphSize.X == 0) ASpacing = 0;
    const Integer client = horizontal ? clientSize.X : clientSize.Y;
    const Integer glyphExtent = horizontal ? glyphSize.X : glyphSize.Y;
    const Integer textExtent = horizontal ? textSize.X : textSize.Y;
    // A value of -1 means to share out the free room. For a client of 100, a glyph of 16 and text
    // of 54, both at -1 give 10 each; a spacing of 4 gives a margin of 13, and a margin of 4 with
    // a spacing of -1 gives a spacing of 13.
    if (AMargin == -1) {
        if (ASpacing == -1) {
            AMargin = ASpacing = (client - glyphExtent - textExtent) / 3;
        } else {
            AMargin = (client - glyphExtent - ASpacing - textExtent) / 2;
        }
    } else if (ASpacing == -1) {
        ASpacing = (client - AMargin - glyphExtent - textExtent) / 2;
    }
    switch (ALayout) {
    case blGlyphLeft:
        glyphPos.X = AMargin;
        textPos.X = AMargin + glyphSize.X + ASpacing;
        break;
    case blGlyphRight:
        textPos.X = AMargin;
        glyphPos.X = AMargin + textSize.X + ASpacing;
        break;
    case blGlyphTop:
        glyphPos.Y = AMargin;
        textPos.Y = AMargin + glyphSize.Y + ASpacing;
        break;
    case blGlyphBottom:
        textPos.Y = AMargin;
        glyphPos.Y = AMargin + textSize.Y + ASpacing;
        break;
    }
    AGlyphPos = TPoint(glyphPos.X + AClient.Left + AOffset.X, glyphPos.Y + AClient.Top + AOffset.Y);
    // The measured bounds still start at the text margins, so shifting them by the text position
    // keeps those margins inside the text's block.
    OffsetRect(ATextBounds.AsRect(), AClient.Left + textPos.X + AOffset.X, AClient.Top + textPos.Y + AOffset.Y);
}

void TqxButtonGlyph::DrawButtonGlyph(TqxCanvas* ACanvas, const TPoint& APos, TqxButtonState AState) {
    if (strip_->Width() == 0 || strip_->Height() == 0) return;
    const Integer index = CreateButtonGlyph(AState);
    if (index < 0 || !glyphList_) return;
    glyphList_->Draw(ACanvas->Canvas(), APos.X, APos.Y, index, true);
}

void TqxButtonGlyph::DrawButtonText(TqxCanvas* ACanvas, const String& ACaption, const TRect& ATextBounds,
                                    TqxButtonState AState, Integer ABiDiFlags, bool AWordWrap) {
    if (ACaption.empty()) return;
    TBrush* brush = ACanvas->GetBrush();
    const TBrushStyle style = brush->Style();
    // A clear brush keeps the text from painting a background over the button. The old style
    // returns on every way out, exceptions included.
    brush->SetStyle(bsClear);
    TScopeExit restore([&] { brush->SetStyle(style); });
    UINT flags = static_cast<UINT>(ABiDiFlags) | DT_CENTER | DT_VCENTER;
    if (WordWraps(AWordWrap)) flags |= DT_WORDBREAK;
    TRect bounds = ATextBounds;
    // Disabled text is drawn twice: first in the highlight colour, one pixel right and down, then
    // over it in the font's own colour, which must be back in place before the last call.
    if (AState == qxbsDisabled) {
        TFont* font = ACanvas->GetFont();
        const TColor color = font->Color();
        font->SetColor(clBtnHighlight);
        TRect shifted = bounds;
        OffsetRect(shifted.AsRect(), 1, 1);
        DrawCaption(ACanvas, ACaption, shifted, flags);
        font->SetColor(color);
    }
    DrawCaption(ACanvas, ACaption, bounds, flags);
}

void TqxButtonGlyph::Draw(TqxCanvas* ACanvas, const TRect& AClient, const TPoint& AOffset, const String& ACaption,
                          TButtonLayout ALayout, Integer AMargin, Integer ASpacing, TqxButtonState AState,
                          Integer ABiDiFlags, bool, bool AWordWrap) {
    TPoint glyphPos;
    TRect textBounds;
    // Layout, margin and spacing are passed by value, so the swaps and computed gaps do not reach
    // the caller. The two results feed the drawing calls below.
    CalcButtonLayout(ACanvas, AClient, AOffset, ACaption, ALayout, AMargin, ASpacing, glyphPos, textBounds, ABiDiFlags,
                     AWordWrap);
    DrawButtonGlyph(ACanvas, glyphPos, AState);
    DrawButtonText(ACanvas, ACaption, textBounds, AState, ABiDiFlags, AWordWrap);
}

QV_DEFINE_CLASS(TqxButtonGlyph) { c.Constructor<>(); }
