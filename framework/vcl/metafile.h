// Recorded drawings: enhanced metafiles, also read from and written as
// placeable Windows metafiles; TMetafileCanvas records into one.
#pragma once

#include "framework/rtl/win32.h"

#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/graphic.h"

class TMetafile : public TGraphic {
    QV_CLASS(TMetafile, TGraphic)
public:
    TMetafile() = default;
    ~TMetafile() override;

    void Assign(TPersistent* source) override;

    bool Empty() override { return !handle_; }
    // Size in screen pixels; it scales the picture when drawn at its size.
    Integer Width() override;
    void SetWidth(Integer width) override;
    Integer Height() override;
    void SetHeight(Integer height) override;
    // Size in hundredths of a millimetre.
    Integer MMWidth();
    void SetMMWidth(Integer value);
    Integer MMHeight();
    void SetMMHeight(Integer value);
    // Saved as an enhanced metafile (true) or as a placeable Windows metafile.
    bool Enhanced() const { return enhanced_; }
    void SetEnhanced(bool value) { enhanced_ = value; }
    // Units per inch of a placeable metafile.
    Integer Inch() const { return inch_; }
    void SetInch(Integer value);

    HENHMETAFILE Handle() const { return handle_; }
    // Takes over a metafile; it is freed with this one.
    void SetHandle(HENHMETAFILE metafile);
    // Gives the metafile to the caller; this one becomes empty.
    HENHMETAFILE ReleaseHandle();
    void Clear();

    using TGraphic::LoadFromFile;
    using TGraphic::SaveToFile;
    // Refusals raise EInvalidGraphic naming the file, the byte and the reason, and change
    // nothing. A placeable metafile whose frame has a side of 0 shows at its records' size.
    // Records of a type the checks have no layout for are dropped, so a save writes what
    // was played. What the platform converts a placeable metafile to is checked as an
    // enhanced metafile is; a frame it draws larger than a picture is refused naming the
    // frame, so what is saved opens again.
    void LoadFromStream(TStream* stream) override;
    // A placeable metafile is written with the frame and units per inch it was read with
    // until its size or units per inch are set; a frame computed from those that its 16-bit
    // header cannot hold raises EInvalidGraphicOperation before anything is written.
    void SaveToStream(TStream* stream) override;

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;

private:
    // The frame of a placeable metafile, in its units.
    struct TPlaceableFrame {
        SHORT left = 0, top = 0, right = 0, bottom = 0;
        Integer inch = 0;  // 0: none read
    };

    TEnhMetafileHandle handle_;
    Integer mmWidth_ = 0;  // 0: the size recorded in the metafile
    Integer mmHeight_ = 0;
    Integer inch_ = 0;
    bool enhanced_ = true;
    // The frame it was read with, written back as it was until the size or units per
    // inch are set.
    TPlaceableFrame frame_;
};

// A canvas that records into a metafile; the recording goes to the metafile
// when the canvas is freed.
class TMetafileCanvas : public TCanvas {
    QV_CLASS(TMetafileCanvas, TCanvas)
public:
    // referenceDevice: the context whose resolution the recording uses (nullptr: the screen).
    TMetafileCanvas(TMetafile* metafile, HDC referenceDevice);
    TMetafileCanvas(TMetafile* metafile, HDC referenceDevice, const String& creator, const String& description);
    ~TMetafileCanvas() override;

private:
    void Start(HDC referenceDevice, const String& creator, const String& description);

    TMetafile* metafile_;
    HDC recordingDC_ = nullptr;
};
