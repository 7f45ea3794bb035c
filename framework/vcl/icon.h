// An icon: drawn with its mask, kept in ICO files.
#pragma once

#include "framework/rtl/win32.h"

#include <vector>

#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/graphic.h"

class TIcon : public TGraphic {
    QV_CLASS(TIcon, TGraphic)
public:
    TIcon();
    ~TIcon() override;

    void Assign(TPersistent* source) override;

    bool Empty() override { return !handle_; }
    Integer Width() override { return width_; }
    Integer Height() override { return height_; }
    // An icon keeps the size it was made with.
    void SetWidth(Integer width) override;
    void SetHeight(Integer height) override;

    HICON Handle() const { return handle_; }
    // Takes over an icon; it is freed with this one.
    void SetHandle(HICON icon);
    HICON ReleaseHandle();

    void LoadFromResourceName(HINSTANCE instance, const String& name);

    using TGraphic::LoadFromFile;
    using TGraphic::SaveToFile;
    // Takes the image of the ICO file closest to the system icon size. Every image is
    // checked against its directory entry first; EInvalidGraphic names the one refused.
    void LoadFromStream(TStream* stream) override;
    // Raises EInvalidGraphicOperation for an icon over 256 pixels, which the file's
    // directory cannot give.
    void SaveToStream(TStream* stream) override;

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;

private:
    void Adopt(HICON icon, std::vector<Byte> file);
    void Clear();

    TIconHandle handle_;
    Integer width_ = 0;
    Integer height_ = 0;
    std::vector<Byte> file_;  // the ICO file it came from, saved as it was
};
