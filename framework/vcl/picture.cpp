/*
 * Keeps one graphic whose class is chosen at run time, and moves it to and from files and form
 * streams. A table of formats ties extensions to graphic classes: loading a file searches it by
 * extension, reading a stream searches it by class name, and the dialog filters are built from it.
 * Every new graphic is put in place by ReplaceGraphic, which routes its change event to the
 * picture and reports the change. Loading and reading fill a fresh graphic first, so a failure
 * leaves the current one in place.
 */
#include "framework/vcl/picture.h"

#include <memory>
#include <vector>

#include "framework/rtl/codepage.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/metafile.h"

QV_DEFINE_CLASS(TPicture) {}

namespace {

struct FileFormat {
    String extension;  // lower case, no dot
    String description;
    TGraphicClass graphicClass;
};

// Built on first use, so it does not depend on the order in which static objects are set up. The
// order of the entries matters: GraphicExtension returns the first match, "jpg" for JPEG and "emf"
// for metafiles.
std::vector<FileFormat>& FileFormats() {
    static std::vector<FileFormat> formats = {
        {L"bmp", L"Bitmaps", TGraphicClass::Of<TBitmap>()},
        {L"ico", L"Icons", TGraphicClass::Of<TIcon>()},
        {L"emf", L"Enhanced Metafiles", TGraphicClass::Of<TMetafile>()},
        {L"wmf", L"Metafiles", TGraphicClass::Of<TMetafile>()},
        {L"jpg", L"JPEG Image File", TGraphicClass::Of<TJPEGImage>()},
        {L"jpeg", L"JPEG Image File", TGraphicClass::Of<TJPEGImage>()},
    };
    return formats;
}

// Makes ".BMP" and "bmp" the same key. Just one leading dot is removed.
String NormalExtension(String extension) {
    if (!extension.empty() && extension[0] == L'.') extension.erase(0, 1);
    for (auto& ch : extension) ch = static_cast<wchar_t>(std::towlower(ch));
    return extension;
}

}  // namespace

TGraphicClass TPicture::FindFileFormat(const String& extension) {
    String key = NormalExtension(extension);
    for (const auto& format : FileFormats())
        if (format.extension == key) return format.graphicClass;
    return nullptr;
}

// For TBitmap the result is "All (*.bmp)|*.bmp|Bitmaps (*.bmp)|*.bmp". With several formats the
// first entry joins their patterns with semicolons.
String GraphicFilter(TGraphicClass graphicClass) {
    String all, each;
    for (const auto& format : FileFormats()) {
        if (graphicClass && !format.graphicClass.InheritsFrom(graphicClass)) continue;
        String pattern = L"*." + format.extension;
        if (!all.empty()) all += L';';
        all += pattern;
        each += L'|' + format.description + L" (" + pattern + L")|" + pattern;
    }
    return L"All (" + all + L")|" + all + each;
}

String GraphicExtension(TGraphicClass graphicClass) {
    for (const auto& format : FileFormats())
        if (format.graphicClass == graphicClass) return format.extension;
    return String();
}

TPicture::TPicture() = default;

TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
    if (OnChange) OnChange(this);
}

void TPicture::ReplaceGraphic(std::unique_ptr<TGraphic> graphic) {
    // The old graphic goes before the change is told.
    std::swap(graphic_, graphic);
    // From here on an edit made to the graphic itself also reaches the picture's OnChange.
    if (graphic_) graphic_->OnChange = TNotifyEvent(this, &TPicture::Changed);
    graphic.reset();
    Changed(this);
}

void TPicture::SetGraphic(TGraphic* graphic) {
    // Setting the graphic already held does nothing, so no copy is made and no change is told.
    if (graphic == graphic_.get()) return;
    std::unique_ptr<TGraphic> copy;
    if (graphic) {
        // Created from the run-time class of the source, so the copy has the same class. The
        // caller keeps ownership of what it passed.
        copy.reset(TGraphicClass(graphic->ClassType()).Create());
        copy->Assign(graphic);
    }
    ReplaceGraphic(std::move(copy));
}

// A graphic of another class is dropped for an empty T, and OnChange is raised. Calling Bitmap,
// Icon or Metafile can therefore discard the content; Graphic only looks.
template <typename T>
T* TPicture::Force() {
    if (auto* graphic = dynamic_cast<T*>(graphic_.get())) return graphic;
    ReplaceGraphic(std::make_unique<T>());
    return static_cast<T*>(graphic_.get());
}

TBitmap* TPicture::Bitmap() { return Force<TBitmap>(); }
TIcon* TPicture::Icon() { return Force<TIcon>(); }
TMetafile* TPicture::Metafile() { return Force<TMetafile>(); }
void TPicture::SetBitmap(TBitmap* bitmap) { SetGraphic(bitmap); }
void TPicture::SetIcon(TIcon* icon) { SetGraphic(icon); }
void TPicture::SetMetafile(TMetafile* metafile) { SetGraphic(metafile); }

Integer TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
Integer TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::Assign(TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
        SetGraphic(picture->graphic_.get());
    } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(graphic);
    } else {
        TPersistent::Assign(source);
    }
}

void TPicture::LoadFromFile(const String& fileName) {
    size_t dot = fileName.find_last_of(L'.');
    size_t slash = fileName.find_last_of(L"\\/");
    // A dot in front of the last slash belongs to a folder: "pics.old\photo" has no extension, and
    // the load is refused.
    String extension =
        dot == String::npos || (slash != String::npos && dot < slash) ? String() : fileName.substr(dot + 1);
    TGraphicClass graphicClass = FindFileFormat(extension);
    if (!graphicClass) throw EInvalidGraphic(L"Unknown picture file extension (." + extension + L")");
    std::unique_ptr<TGraphic> graphic(graphicClass.Create());
    graphic->LoadFromFile(fileName);  // on failure the picture keeps what it had
    ReplaceGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const String& fileName) {
    if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::ReadData(TStream* stream) {
    Byte length = 0;
    stream->ReadBuffer(&length, 1);
    std::string name(length, '\0');
    if (length) stream->ReadBuffer(name.data(), length);
    // A zero length byte stands for no graphic, and no data follows it.
    if (name.empty()) {
        ReplaceGraphic(nullptr);
        return;
    }
    String className(name.begin(), name.end());
    TGraphicClass graphicClass;
    // The formats of the table are tried first, so their classes can be read without being known
    // to GetClass.
    for (const auto& format : FileFormats()) {
        if (SameName(format.graphicClass.ClassName(), className)) {
            graphicClass = format.graphicClass;
            break;
        }
    }
    if (!graphicClass) {
        TClass found = GetClass(className);
        // The name comes from the stream and may belong to a class that is no graphic, which could
        // not be created as one here.
        if (!found || !found->InheritsFrom(TGraphic::StaticClass()))
            throw EInvalidGraphic(L"Unknown picture class " + className);
        graphicClass = found;
    }
    std::unique_ptr<TGraphic> graphic(graphicClass.Create());
    graphic->ReadData(stream);
    ReplaceGraphic(std::move(graphic));
}

// Mirrors ReadData: a TBitmap is written as the byte 7, the seven characters of its name, then its
// own data. Without a graphic the single byte 0 is written.
void TPicture::WriteData(TStream* stream) {
    std::string name;
    if (graphic_) {
        for (wchar_t ch : graphic_->ClassName()) name += static_cast<char>(ch);
    }
    Byte length = static_cast<Byte>(name.size());
    stream->WriteBuffer(&length, 1);
    if (length) stream->WriteBuffer(name.data(), length);
    if (graphic_) graphic_->WriteData(stream);
}

void TPicture::DefineProperties(TFiler* filer) {
    TPersistent::DefineProperties(filer);
    filer->DefineBinaryProperty(
        L"Data",
        [this](TStream* stream) {
            try {
                ReadData(stream);
            } catch (const EReadError&) {
                // The block ended early. Raised as a graphic error, the reader
                // names the property and the place.
                throw EInvalidGraphic(L"Picture data is not valid");
            }
        },
        [this](TStream* stream) { WriteData(stream); }, graphic_ && !graphic_->Empty());
}
