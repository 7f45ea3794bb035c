// A picture holds one graphic of any registered class; loading a file picks
// the class by the file's extension.
#pragma once

#include <memory>

#include "framework/vcl/graphic.h"

class TBitmap;
class TIcon;
class TMetafile;

using TGraphicClass = TClassOf<TGraphic>;

class TPicture : public TPersistent {
    QV_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;

    void Assign(TPersistent* source) override;

    // The graphic (nullptr when none). Setting takes a copy of the value.
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(TGraphic* graphic);
    // The graphic as that class; another graphic is replaced by an empty one.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* bitmap);
    TIcon* Icon();
    void SetIcon(TIcon* icon);
    TMetafile* Metafile();
    void SetMetafile(TMetafile* metafile);

    Integer Width() const;
    Integer Height() const;

    // Raises EInvalidGraphic for an extension no class is registered for.
    void LoadFromFile(const String& fileName);
    void SaveToFile(const String& fileName);

    // The stream form kept in form files: the class name (a length byte and
    // that many characters), then the graphic's data. An empty name: no graphic.
    void ReadData(TStream* stream);
    void WriteData(TStream* stream);

    // The class registered for an extension (with or without the dot), or nil.
    static TGraphicClass FindFileFormat(const String& extension);

    TNotifyEvent OnChange;

protected:
    virtual void Changed(TObject* sender);
    // Form files keep the graphic as the binary property "Data" (ReadData's
    // form); an empty picture stores nothing.
    void DefineProperties(TFiler* filer) override;

private:
    void ReplaceGraphic(std::unique_ptr<TGraphic> graphic);
    template <typename T>
    T* Force();

    std::unique_ptr<TGraphic> graphic_;
};

// "Bitmaps (*.bmp)|*.bmp" and the like for the formats of a class (all formats
// for nil), as open and save dialogs take them.
String GraphicFilter(TGraphicClass graphicClass);
// The first extension registered for a class, without the dot.
String GraphicExtension(TGraphicClass graphicClass);
