/*
 * Keeps the attributes of fonts, pens and brushes and turns them into GDI objects on demand. A
 * setter that finds a real difference stores it and calls Changed, which retires the cached handle
 * and then raises OnChange. The next call of Handle builds a new object from the current fields
 * and passes it to AdoptHandle, which frees the retired one. New attributes must follow the same
 * path, or the cached object goes on showing the old value.
 */
#include "framework/vcl/graphics.h"

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"

// Measured on the first call and kept for the life of the process; 96 stands in when the device
// reports nothing usable.
Integer ScreenPixelsPerInch() {
    static const Integer value = [] {
        const Integer ppi = GetDeviceCaps(TWindowDC(nullptr), LOGPIXELSY);
        return ppi > 0 ? ppi : 96;
    }();
    return value;
}

// Also looked up once. Tahoma is used if the stock font cannot be read or has an empty face name.
const String& DefaultFontName() {
    static const String name = [] {
        LOGFONTW font{};
        if (GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font) && font.lfFaceName[0])
            return String(font.lfFaceName);
        return String(L"Tahoma");
    }();
    return name;
}

QV_DEFINE_CLASS(TGraphicsObject) {}

QV_DEFINE_CLASS(TFont) {
    c.Property(L"Charset", &TFont::Charset, &TFont::SetCharset).Default(TFontCharset(DEFAULT_CHARSET));
    c.Property(L"Color", &TFont::Color, &TFont::SetColor).Type(TypeInfoTColor()).NoDefault();
    c.Property(L"Height", &TFont::Height, &TFont::SetHeight);
    c.Property(L"Name", &TFont::Name, &TFont::SetName);
    c.Property(L"Pitch", &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
    // Size is computed from Height and sets it in turn, so only Height needs storing.
    c.Property(L"Size", &TFont::Size, &TFont::SetSize).Stored(false);
    c.Property(L"Style", &TFont::Style, &TFont::SetStyle).Default(TFontStyles{});
}

// The defaults here repeat the initial field values in the class; keep the two in step. The same
// holds for the brush.
QV_DEFINE_CLASS(TPen) {
    c.Property(L"Color", &TPen::Color, &TPen::SetColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Property(L"Mode", &TPen::Mode, &TPen::SetMode).Default(pmCopy);
    c.Property(L"Style", &TPen::Style, &TPen::SetStyle).Default(psSolid);
    c.Property(L"Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

QV_DEFINE_CLASS(TBrush) {
    c.Property(L"Color", &TBrush::Color, &TBrush::SetColor).Type(TypeInfoTColor()).Default(clWhite);
    c.Property(L"Style", &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

// ---------------------------------------------------------------- TGraphicsObject

TGraphicsObject::~TGraphicsObject() { FreeHandles(); }

void TGraphicsObject::FreeHandles() {
    stale_.Reset();
    handle_.Reset();
}

void TGraphicsObject::Changed() {
    // With several changes in a row only the first finds a handle to retire. The later ones leave
    // the retired object alone, as a canvas may still have it selected.
    if (handle_) stale_ = std::move(handle_);
    if (OnChange) OnChange(this);
}

// Frees the retired object first, so OnChange must have run before this. A null handle, from a
// failed GDI call, throws and leaves nothing cached, so the next call of Handle tries again.
void TGraphicsObject::AdoptHandle(HGDIOBJ handle) {
    stale_.Reset();
    handle_.Reset(handle);
    if (!handle_) throw EOutOfResources(L"Out of system resources");
}

// ---------------------------------------------------------------- TFont

TFont::TFont()
    : name_(DefaultFontName()), color_(clWindowText), charset_(DEFAULT_CHARSET), pixelsPerInch_(ScreenPixelsPerInch()) {
    // Eight points: at 96 pixels per inch MulDiv(8, 96, 72) rounds 10.67 to 11, so the height is
    // -11. The minus sign asks GDI for character height, not cell height.
    height_ = -MulDiv(8, pixelsPerInch_, 72);
}

// Copies everything but the resolution and notifies even if nothing differs. From -11 at 96 to a
// font at 144, the size is 8 points and the height becomes -16.
void TFont::Assign(TPersistent* source) {
    if (auto* font = dynamic_cast<TFont*>(source)) {
        if (font == this) return;
        name_ = font->name_;
        // The size in points carries over; the height follows this font's resolution.
        height_ = pixelsPerInch_ == font->pixelsPerInch_ ? font->height_ : -MulDiv(font->Size(), pixelsPerInch_, 72);
        color_ = font->color_;
        style_ = font->style_;
        charset_ = font->charset_;
        pitch_ = font->pitch_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TFont::SetName(const String& name) {
    if (name.empty() || name == name_) return;
    name_ = name;
    Changed();
}

// Rounded to whole points: a height of -11 at 96 pixels per inch is 8.25 and reads as 8.
Integer TFont::Size() const { return -MulDiv(height_, 72, pixelsPerInch_); }

void TFont::SetSize(Integer size) { SetHeight(-MulDiv(size, pixelsPerInch_, 72)); }

void TFont::SetHeight(Integer height) {
    if (height == height_) return;
    height_ = height;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetStyle(TFontStyles style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
    if (pitch == pitch_) return;
    pitch_ = pitch;
    Changed();
}

HFONT TFont::Handle() {
    if (!CachedHandle()) {
        // The zeroed structure leaves the width at 0, so GDI picks it to suit the height.
        LOGFONTW font{};
        font.lfHeight = height_;
        font.lfWeight = style_.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        font.lfItalic = style_.Contains(fsItalic);
        font.lfUnderline = style_.Contains(fsUnderline);
        font.lfStrikeOut = style_.Contains(fsStrikeOut);
        font.lfCharSet = charset_;
        font.lfOutPrecision = OUT_DEFAULT_PRECIS;
        font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        font.lfQuality = DEFAULT_QUALITY;
        font.lfPitchAndFamily = pitch_ == fpFixed ? FIXED_PITCH : pitch_ == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
        // Cuts a face name to 31 characters and ends it with a null, as the fixed array requires.
        lstrcpynW(font.lfFaceName, name_.c_str(), LF_FACESIZE);
        AdoptHandle(CreateFontIndirectW(&font));
    }
    return static_cast<HFONT>(CachedHandle());
}

// A null or unreadable handle throws before any field is touched, and the caller then still owns
// it.
void TFont::SetHandle(HFONT handle) {
    LOGFONTW font{};
    if (!handle || !GetObjectW(handle, sizeof(font), &font)) throw EInvalidOperation(L"Invalid font handle");
    name_ = font.lfFaceName;
    height_ = font.lfHeight;
    TFontStyles style;
    // Style knows only bold or not: a weight of 600 reads as normal. The adopted font keeps its
    // real weight until a later change rebuilds it from the fields at 400.
    if (font.lfWeight >= FW_BOLD) style.Include(fsBold);
    if (font.lfItalic) style.Include(fsItalic);
    if (font.lfUnderline) style.Include(fsUnderline);
    if (font.lfStrikeOut) style.Include(fsStrikeOut);
    style_ = style;
    charset_ = font.lfCharSet;
    // The low two bits hold the pitch; the higher ones hold the font family, which is not kept.
    pitch_ = (font.lfPitchAndFamily & 3) == FIXED_PITCH      ? fpFixed
             : (font.lfPitchAndFamily & 3) == VARIABLE_PITCH ? fpVariable
                                                             : fpDefault;
    // Must come before AdoptHandle, which frees the old font: the notification lets a canvas
    // deselect it first.
    Changed();
    AdoptHandle(handle);
}

// ---------------------------------------------------------------- TPen

void TPen::Assign(TPersistent* source) {
    if (auto* pen = dynamic_cast<TPen*>(source)) {
        if (pen == this) return;
        color_ = pen->color_;
        width_ = pen->width_;
        style_ = pen->style_;
        mode_ = pen->mode_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TPen::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TPen::SetWidth(Integer width) {
    // A negative width is ignored; 0 is allowed and gives a pen one pixel wide.
    if (width < 0 || width == width_) return;
    width_ = width;
    Changed();
}

void TPen::SetStyle(TPenStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

// The mode is no part of the GDI pen, but Changed is still needed to tell listeners of it.
void TPen::SetMode(TPenMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    Changed();
}

int TPen::Rop2() const {
    // Indexed by TPenMode, so the order must match that enumeration entry for entry.
    static const int kRop2[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
    return kRop2[mode_];
}

HPEN TPen::Handle() {
    if (!CachedHandle()) {
        // In the order of TPenStyle; psClear maps to the null pen, which draws nothing.
        static const int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
        AdoptHandle(CreatePen(kStyles[style_], width_, ColorToRGB(color_)));
    }
    return static_cast<HPEN>(CachedHandle());
}

// ---------------------------------------------------------------- TBrush

void TBrush::Assign(TPersistent* source) {
    if (auto* brush = dynamic_cast<TBrush*>(source)) {
        if (brush == this) return;
        color_ = brush->color_;
        style_ = brush->style_;
        // Both brushes now point to the same bitmap, which neither owns.
        bitmap_ = brush->bitmap_;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TBrush::SetColor(TColor color) {
    // An unchanged colour still goes through on a clear brush: setting white on a clear white
    // brush makes it solid.
    if (color == color_ && !(style_ == bsClear && color != clNone)) return;
    color_ = color;
    // A colour makes a clear brush solid again; clNone clears it.
    if (color == clNone)
        style_ = bsClear;
    else if (style_ == bsClear)
        style_ = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle style) {
    if (style == style_) return;
    style_ = style;
    Changed();
}

// Compares pointers, not pixels. The bitmap must outlive its use here, since Handle reads it
// whenever it builds a brush.
void TBrush::SetBitmap(TBitmap* bitmap) {
    if (bitmap == bitmap_) return;
    bitmap_ = bitmap;
    Changed();
}

HBRUSH TBrush::Handle() {
    if (!CachedHandle()) {
        HBRUSH brush = nullptr;
        // An empty bitmap counts as none, and colour and style apply again.
        if (bitmap_ && !bitmap_->Empty()) {
            brush = CreatePatternBrush(bitmap_->Handle());
        } else if (style_ == bsClear) {
            LOGBRUSH hollow{BS_HOLLOW, 0, 0};
            brush = CreateBrushIndirect(&hollow);
        } else if (style_ == bsSolid) {
            brush = CreateSolidBrush(ColorToRGB(color_));
        } else {
            // Indexed by TBrushStyle; the first two entries are never read, as solid and clear are
            // handled above.
            static const int kHatches[] = {
                0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
            brush = CreateHatchBrush(kHatches[style_], ColorToRGB(color_));
        }
        AdoptHandle(brush);
    }
    return static_cast<HBRUSH>(CachedHandle());
}
