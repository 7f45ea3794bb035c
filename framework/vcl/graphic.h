// The abstract picture: something of a size that draws itself on a canvas and
// keeps itself in a stream or file.
#pragma once

#include "framework/rtl/events.h"
#include "framework/rtl/persistent.h"
#include "framework/rtl/streams.h"
#include "framework/vcl/geometry.h"

class TCanvas;

class TGraphic : public TPersistent {
    QV_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual bool Empty() = 0;
    virtual Integer Width() = 0;
    virtual void SetWidth(Integer width) = 0;
    virtual Integer Height() = 0;
    virtual void SetHeight(Integer height) = 0;
    // Whether drawing leaves the background showing where the picture has none.
    virtual bool Transparent() { return transparent_; }
    virtual void SetTransparent(bool value);
    bool Modified() const { return modified_; }
    void SetModified(bool value);

    // Streams hold the picture's own file format, from the stream's position.
    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void SaveToStream(TStream* stream) = 0;
    virtual void LoadFromFile(const String& fileName);
    virtual void SaveToFile(const String& fileName);

    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    friend class TPicture;
    // The form a picture keeps its graphic in (after the class name); the
    // stream's own format unless a class frames it.
    virtual void ReadData(TStream* stream) { LoadFromStream(stream); }
    virtual void WriteData(TStream* stream) { SaveToStream(stream); }
    // Draws the picture scaled into rect.
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    virtual void Changed(TObject* sender);

    bool transparent_ = false;
    bool modified_ = false;
};
