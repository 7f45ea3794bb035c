// The drawing tools a canvas uses: font, pen and brush. Each creates its GDI
// object on first use of Handle and makes a new one after a change.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/rtl/events.h"
#include "framework/rtl/persistent.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/gdi_handles.h"

class TBitmap;

QV_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
QV_SET(TFontStyles, TFontStyle)
QV_ENUM(TFontPitch, fpDefault, fpVariable, fpFixed)
using TFontCharset = Byte;

QV_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
QV_ENUM(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
        pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
QV_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)

// Base of the drawing tools: owns the GDI object and announces changes.
class TGraphicsObject : public TPersistent {
    QV_CLASS(TGraphicsObject, TPersistent)
public:
    TGraphicsObject() = default;
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;
    ~TGraphicsObject() override;

    bool HandleAllocated() const { return static_cast<bool>(handle_); }

    TNotifyEvent OnChange;

protected:
    // Drops the GDI object and announces the change. The old object is kept
    // until the next one is made, so that a canvas that still has it selected
    // can put its own back first (it does so on the change notification).
    void Changed();
    HGDIOBJ CachedHandle() const { return handle_; }
    void AdoptHandle(HGDIOBJ handle);
    void FreeHandles();

private:
    TGdiObject<> handle_;
    TGdiObject<> stale_;
};

class TFont : public TGraphicsObject {
    QV_CLASS(TFont, TGraphicsObject)
public:
    TFont();

    void Assign(TPersistent* source) override;

    const String& Name() const { return name_; }
    void SetName(const String& name);
    // Point size; a negative value is a cell height, as the platform takes it.
    Integer Size() const;
    void SetSize(Integer size);
    // Character height in pixels (negative) at PixelsPerInch.
    Integer Height() const { return height_; }
    void SetHeight(Integer height);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    // Resolution that Size converts at; changing it keeps Height.
    Integer PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(Integer value) { pixelsPerInch_ = value; }

    HFONT Handle();
    // Takes over a font: its attributes become this font's, and it is freed with it.
    void SetHandle(HFONT font);

private:
    String name_;
    Integer height_;
    TColor color_;
    TFontStyles style_;
    TFontCharset charset_;
    TFontPitch pitch_ = fpDefault;
    Integer pixelsPerInch_;
};

class TPen : public TGraphicsObject {
    QV_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;

    void Assign(TPersistent* source) override;

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    Integer Width() const { return width_; }
    void SetWidth(Integer width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode);

    HPEN Handle();
    // The raster operation (R2_*) of Mode.
    int Rop2() const;

private:
    TColor color_ = clBlack;
    Integer width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
    QV_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;

    void Assign(TPersistent* source) override;

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    // A pattern bitmap (not owned); when set it replaces colour and style.
    TBitmap* Bitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* bitmap);

    HBRUSH Handle();

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
};

// Pixels per inch of the screen, as fonts convert sizes at by default.
Integer ScreenPixelsPerInch();
// Face name of the platform's default user-interface font.
const String& DefaultFontName();
