// A JPEG picture: keeps the compressed image and decodes it into a bitmap when
// it is drawn; a bitmap assigned to it is compressed when it is saved.
#pragma once

#include <memory>
#include <vector>

#include "framework/vcl/bitmap.h"
#include "framework/vcl/graphic.h"

class TJPEGImage : public TGraphic {
    QV_CLASS(TJPEGImage, TGraphic)
public:
    TJPEGImage();
    ~TJPEGImage() override;

    void Assign(TPersistent* source) override;

    bool Empty() override;
    Integer Width() override;
    Integer Height() override;
    // The size follows the image; setting it changes nothing.
    void SetWidth(Integer) override {}
    void SetHeight(Integer) override {}

    // 1..100, used when a bitmap is compressed.
    Integer CompressionQuality() const { return quality_; }
    void SetCompressionQuality(Integer quality);
    // Compresses to (and decodes as) shades of grey.
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool value);

    // The decoded picture (made on demand); changing it does not change the image.
    TBitmap* Bitmap();
    // Decodes now / compresses now.
    void DIBNeeded() { Bitmap(); }
    void JPEGNeeded();

    using TGraphic::LoadFromFile;
    using TGraphic::SaveToFile;
    // Reads the image from the stream's position to its end.
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;
    // Framed by a 32-bit byte count.
    void ReadData(TStream* stream) override;
    void WriteData(TStream* stream) override;

private:
    void ReadHeader();
    void Decode();
    void Compress();
    void Clear();

    std::vector<Byte> data_;           // the compressed image
    std::unique_ptr<TBitmap> bitmap_;  // its pixels, when decoded or assigned
    Integer width_ = 0;
    Integer height_ = 0;
    Integer quality_ = 90;
    bool grayscale_ = false;
};
