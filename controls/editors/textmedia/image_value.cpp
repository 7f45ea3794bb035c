// Picture values and the registered graphic classes.
#include "controls/editors/textmedia/image_value.h"

#include <memory>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/metafile.h"

namespace {

// The list is a function-local static, built on the first call, so a class registered while other
// files' statics are still being set up finds it ready.
std::vector<TGraphicClass>& GraphicClasses() {
    static std::vector<TGraphicClass> classes{TGraphicClass::Of<TBitmap>(), TGraphicClass::Of<TIcon>(),
                                              TGraphicClass::Of<TMetafile>(), TGraphicClass::Of<TJPEGImage>()};
    return classes;
}

// The graphic field's header: count 1, type 0x0100, then the size of the rest.
constexpr size_t kBlobHeaderSize = 8;

// Puts the lowest byte first: 00 01 gives 0x0100. The caller must keep the range inside the string
// and ASize at 4 or less, since the result has 32 bits.
uint32_t ReadLittleEndian(const std::string& ABytes, size_t AOffset, size_t ASize) {
    uint32_t value = 0;
    for (size_t i = 0; i < ASize; ++i)
        value |= static_cast<uint32_t>(static_cast<Byte>(ABytes[AOffset + i])) << (8 * i);
    return value;
}

}  // namespace

const std::vector<TGraphicClass>& RegisteredGraphicClasses() { return GraphicClasses(); }

// Null and already listed classes are ignored. Adding one can move the vector's storage, so
// iterators into RegisteredGraphicClasses must not be held across this call.
void RegisterGraphicClass(TGraphicClass AGraphicClass) {
    auto& classes = GraphicClasses();
    if (!AGraphicClass) return;
    for (const TGraphicClass& c : classes)
        if (c == AGraphicClass) return;
    classes.push_back(AGraphicClass);
}

TGraphicClass FindGraphicClass(const String& AName) {
    for (const TGraphicClass& c : GraphicClasses())
        if (SameText(c.ClassName(), AName)) return c;
    return nullptr;
}

bool PictureHasNoGraphic(TPicture* APicture) {
    return !APicture || !APicture->Graphic() || APicture->Graphic()->Empty();
}

Variant PictureToBlobValue(TPicture* APicture) {
    if (PictureHasNoGraphic(APicture)) return Null;
    TStringStream stream;
    APicture->Graphic()->SaveToStream(&stream);
    const std::string bytes = stream.DataString();
    String text(bytes.size(), L'\0');
    // One character per byte, with no code page involved. The Byte cast keeps 0x89 as 0x0089
    // instead of sign-extending it, which the loader would reject as above 0xFF.
    for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<Byte>(bytes[i]);
    return Variant(text);
}

TqxPictureLoadResult LoadPictureFromBlobValue(TPicture* APicture, TGraphicClass AGraphicClass, const Variant& AValue) {
    TqxPictureLoadResult result;
    if (!VarIsStr(AValue)) {
        APicture->Assign(nullptr);
        return result;
    }
    const String text = VarToStr(AValue);
    std::string bytes;
    bytes.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] > 0xFF) {
            APicture->Assign(nullptr);
            result.Loaded = false;
            result.ErrorText = L"Picture value: no byte at position " + IntToStr(static_cast<Integer>(i));
            return result;
        }
        bytes += static_cast<char>(text[i]);
    }
    size_t start = 0;
    // All three fields must agree before the header is skipped. For 108 bytes starting 01 00 00 01
    // 64 00 00 00, the size field is 100 and 108 - 8 = 100, so start becomes 8. The length test
    // comes first so that the reads stay in range and the subtraction cannot wrap.
    if (bytes.size() >= kBlobHeaderSize && ReadLittleEndian(bytes, 0, 2) == 1 &&
        ReadLittleEndian(bytes, 2, 2) == 0x0100 && ReadLittleEndian(bytes, 4, 4) == bytes.size() - kBlobHeaderSize)
        start = kBlobHeaderSize;
    // An empty string, or a header whose size field is 0, means no picture rather than a load
    // error.
    if (bytes.size() == start) {
        APicture->Assign(nullptr);
        return result;
    }
    TStringStream stream(bytes);
    stream.SetPosition(static_cast<Int64>(start));
    try {
        if (AGraphicClass) {
            std::unique_ptr<TGraphic> graphic(AGraphicClass.Create());
            graphic->LoadFromStream(&stream);
            APicture->SetGraphic(graphic.get());
        } else {
            APicture->Bitmap()->LoadFromStream(&stream);
        }
    } catch (const Exception& e) {
        // Clearing drops whatever a failed load left behind. The position reported is where the
        // graphic's data starts, 0 or 8, not where decoding stopped.
        APicture->Assign(nullptr);
        result.Loaded = false;
        result.ErrorText = L"Picture value at byte " + IntToStr(static_cast<Integer>(start)) + L": " + e.Message();
    }
    return result;
}
