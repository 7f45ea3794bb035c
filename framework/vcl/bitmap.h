// A bitmap: a device bitmap or a device-independent one of a fixed pixel
// format, with a canvas to draw on it and BMP files as its stream form.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <optional>
#include <vector>

#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/graphic.h"

QV_ENUM(TPixelFormat, pfDevice, pf1bit, pf24bit, pf32bit)
QV_ENUM(TTransparentMode, tmAuto, tmFixed)

class TBitmap;

// The canvas of a bitmap: a memory context with the bitmap selected.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override;
    // Gives up the memory context (the bitmap is about to change or go).
    void FreeContext() override;

protected:
    void CreateHandle() override;

private:
    TBitmap* bitmap_;
    std::optional<TMemoryDC> memory_;
};

class TBitmap : public TGraphic {
    QV_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    ~TBitmap() override;

    void Assign(TPersistent* source) override;

    bool Empty() override { return width_ == 0 || height_ == 0; }
    Integer Width() override { return width_; }
    void SetWidth(Integer width) override { SetSize(width, height_); }
    Integer Height() override { return height_; }
    void SetHeight(Integer height) override { SetSize(width_, height); }
    // New size; what fits of the old picture is kept.
    void SetSize(Integer width, Integer height);

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat format);
    bool Monochrome() const { return pixelFormat_ == pf1bit; }
    void SetMonochrome(bool value);

    // The colour that transparent drawing leaves out: with tmAuto that of the
    // bottom-left pixel, with tmFixed the one set.
    TColor TransparentColor();
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode);

    // The first byte of row y, top row 0 (1, 3 or 4 bytes a pixel by format,
    // rows padded to 4 bytes). A device bitmap becomes pf32bit first.
    void* ScanLine(Integer y);

    TCanvas* Canvas();
    HBITMAP Handle();
    // Takes over a bitmap; it is freed with this one.
    void SetHandle(HBITMAP bitmap);
    bool HandleAllocated() const { return static_cast<bool>(handle_); }
    // Hands the bitmap to the caller, who frees it; this bitmap becomes empty.
    HBITMAP ReleaseHandle();
    // Frees the device resources, keeping the picture in memory until next used.
    void Dormant();

    void LoadFromResourceName(HINSTANCE instance, const String& name);
    void LoadFromResourceID(HINSTANCE instance, Integer id);

    using TGraphic::LoadFromFile;
    using TGraphic::SaveToFile;
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;
    // Framed by a 32-bit byte count.
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;
    void Changed(TObject* sender) override;

private:
    friend class TBitmapCanvas;
    HBITMAP NewBitmap(TPixelFormat format, Integer width, Integer height, void** bits);
    // Replaces the bitmap, copying what fits of the old one.
    void Rebuild(TPixelFormat format, Integer width, Integer height);
    void Adopt(HBITMAP bitmap);
    void FreeImage();
    void Restore();  // from the dormant copy

    TGdiObject<HBITMAP> handle_;
    void* bits_ = nullptr;  // pixels of a device-independent bitmap, top row first
    Integer width_ = 0;
    Integer height_ = 0;
    TPixelFormat pixelFormat_ = pfDevice;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
    std::unique_ptr<TBitmapCanvas> canvas_;
    std::vector<Byte> dormant_;  // BMP image while dormant
};

// Bytes per row of a device-independent bitmap (rows padded to 4 bytes).
Integer BytesPerScanLine(Integer width, Integer bitsPerPixel);
