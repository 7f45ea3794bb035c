// The framed stream form of bitmaps and JPEG images inside picture data.
#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/jpeg_image.h"

namespace {

// Reads a 32-bit byte count and that many bytes into a memory stream.
void ReadFramed(TStream* stream, TMemoryStream& data) {
    Integer size = 0;
    stream->ReadBuffer(&size, sizeof(size));
    if (size < 0 || size > stream->Size() - stream->Position()) throw EInvalidGraphic(L"Picture data is not valid");
    data.CopyFrom(stream, size);
    data.SetPosition(0);
}

template <typename Graphic>
void WriteFramed(Graphic& graphic, TStream* stream) {
    TMemoryStream data;
    graphic.SaveToStream(&data);
    Integer size = static_cast<Integer>(data.Size());
    stream->WriteBuffer(&size, sizeof(size));
    if (size) stream->WriteBuffer(data.Memory(), size);
}

}  // namespace

void TBitmap::ReadData(TStream* stream) {
    TMemoryStream data;
    ReadFramed(stream, data);
    if (data.Size() == 0)
        Assign(nullptr);
    else
        LoadFromStream(&data);
}

void TBitmap::WriteData(TStream* stream) { WriteFramed(*this, stream); }

void TJPEGImage::ReadData(TStream* stream) {
    TMemoryStream data;
    ReadFramed(stream, data);
    if (data.Size() == 0)
        Assign(nullptr);
    else
        LoadFromStream(&data);
}

void TJPEGImage::WriteData(TStream* stream) { WriteFramed(*this, stream); }
