/*
 * Draws line views and picture views, and loads pictures from streams whose kind is told by their
 * bytes. A straight line is drawn as one side of its frame, a diagonal one as a thick line between
 * two corners. A blob field's data goes from FetchData through LoadPicture into the picture, whose
 * change handler adjusts an auto-sized view and sets PictureLoaded. DiffText later uses that flag
 * to decide whether the picture's data is written out.
 */
#include "report/model/picture_views.h"

#include "framework/rtl/win32.h"

#include <memory>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/streams.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/icon.h"
#include "framework/vcl/jpeg_image.h"
#include "framework/vcl/metafile.h"
#include "framework/vcl/picture.h"
#include "report/model/report_datasets.h"
#include "report/model/view_text.h"
#include "report/model/xml_serializer.h"
#include "report/support/report_graphics.h"
#include "report/support/report_resources.h"

QV_DEFINE_CLASS(TrpCustomLineView) {
    c.Declare(L"Diagonal", &TrpCustomLineView::Diagonal, &TrpCustomLineView::SetDiagonal).Default(false);
}

QV_DEFINE_CLASS(TrpLineView) {
    for (const wchar_t* name : {L"Align", L"Printable", L"ShiftMode", L"Left", L"Top", L"Width", L"Height",
                                L"GroupIndex", L"Restrictions", L"Visible", L"OnAfterData", L"OnAfterPrint",
                                L"OnBeforePrint", L"OnPreviewClick", L"StretchMode", L"Frame", L"Diagonal"})
        c.Publish(name);
}

QV_DEFINE_CLASS(TrpPictureView) {
    using T = TrpPictureView;
    for (const wchar_t* name :
         {L"Align",         L"Printable",      L"ShiftMode",    L"Left",      L"Top",         L"Width",
          L"Height",        L"GroupIndex",     L"Restrictions", L"Visible",   L"OnAfterData", L"OnAfterPrint",
          L"OnBeforePrint", L"OnPreviewClick", L"Cursor",       L"DataField", L"DataSet",     L"DataSetName",
          L"Frame",         L"TagStr",         L"URL"})
        c.Publish(name);
    // Matches the colour set in the constructor; change both together.
    c.Publish(L"Color").Default(clWhite);
    c.Property(L"AutoSize", &T::AutoSize, &T::SetAutoSize).Default(false);
    c.Property(L"Center", &T::Center, &T::SetCenter).Default(false);
    c.Property(L"KeepAspectRatio", &T::KeepAspectRatio, &T::SetKeepAspectRatio).Default(true);
    c.Property(L"Picture", &T::Picture, &T::SetPicture);
    c.Property(L"Stretched", &T::Stretched, &T::SetStretched).Default(true);
}

namespace {

void Shift(TRect& R, Integer DX, Integer DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

}  // namespace

// ---- lines -------------------------------------------------------------------------------------

TrpCustomLineView::TrpCustomLineView(TComponent* AOwner) : TrpStretcheable(AOwner) { WriteAllProperties = false; }

void TrpCustomLineView::Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX,
                              Extended AOffsetY) {
    if (!diagonal_) {
        if (Width() <= Height()) {
            SetWidth(0);
            Frame()->Typ = {ftLeft};
        } else {
            SetHeight(0);
            Frame()->Typ = {ftTop};
        }
    }
    PrepareDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    if (diagonal_)
        PaintDiagonal();
    else
        PaintFrame();
}

void TrpCustomLineView::PaintDiagonal() {
    if (Frame()->Color == clNone || Frame()->Width == 0) return;
    Canvas->Brush()->SetStyle(Color() == clNone ? bsClear : bsSolid);
    if (Color() != clNone) Canvas->Brush()->SetColor(Color());
    Canvas->Pen()->SetColor(Frame()->Color);
    // The thickness is passed to DrawThickLine as FrameWidth, so the pen itself stays at 1.
    Canvas->Pen()->SetWidth(1);
    // A double frame is drawn solid here. The other styles are cast by number, so their order must
    // agree with TPenStyle.
    Canvas->Pen()->SetStyle(Frame()->Style == fsDouble ? psSolid : static_cast<TPenStyle>(Frame()->Style));
    DrawThickLine(Canvas, X, Y, X1, Y1, FrameWidth);
    // Later drawing on the same canvas finds solid styles again; the colours are not put back.
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Pen()->SetStyle(psSolid);
}

String TrpLineView::DescriptionText() const { return Resources().Get(L"obLine"); }

// ---- pictures ----------------------------------------------------------------------------------

TrpPictureView::TrpPictureView(TComponent* AOwner) : TrpView(AOwner), picture_(std::make_unique<TPicture>()) {
    WriteAllProperties = false;
    SetColor(clWhite);
    picture_->OnChange = TNotifyEvent(this, &TrpPictureView::PictureChanged);
}

// Defined here because the header only forward-declares TPicture, and deleting it needs the
// complete type.
TrpPictureView::~TrpPictureView() = default;

void TrpPictureView::SetPicture(TPicture* Value) { picture_->Assign(Value); }

// Without a graphic only the flag is kept, and the size is taken once a picture arrives. Switching
// it off leaves the size as it is.
void TrpPictureView::SetAutoSize(bool Value) {
    autoSize_ = Value;
    if (autoSize_ && picture_->Graphic()) {
        SetWidth(picture_->Width());
        SetHeight(picture_->Height());
    }
}

void TrpPictureView::PictureChanged(TObject*) {
    // Calls the setter with the unchanged flag just to take the new picture's size.
    SetAutoSize(autoSize_);
    PictureLoaded = true;
}

void TrpPictureView::Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) {
    PrepareDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
    FillBackground();
    TGraphic* graphic = picture_->Graphic();
    // The size checks also keep the divisions by w and h below from dividing by zero.
    if (graphic && !graphic->Empty() && picture_->Width() > 0 && picture_->Height() > 0) {
        const Extended w = picture_->Width(), h = picture_->Height();
        TRect r(X, Y, X1, Y1);
        if (stretched_ && keepAspectRatio_) {
            // The smaller factor wins: a 400 by 100 picture in a 200 by 100 area has factors 0.5
            // and 1, so it is drawn 200 by 50 and, when centred, moved down by 25.
            const Extended kx = DX / w, ky = DY / h;
            if (ky > kx)
                r.Bottom = r.Top + Px(h * kx);
            else
                r.Right = r.Left + Px(w * ky);
            if (center_) Shift(r, (DX + r.Left - r.Right) / 2, (DY + r.Top - r.Bottom) / 2);
        } else if (!stretched_) {
            // Only the left and top matter here, as the right and bottom are set next. A picture
            // larger than the view gets a negative shift and so overhangs evenly on both sides.
            if (center_) Shift(r, (DX - Px(w * ScaleX)) / 2, (DY - Px(h * ScaleY)) / 2);
            r.Right = r.Left + Px(w * ScaleX);
            r.Bottom = r.Top + Px(h * ScaleY);
        }
        DrawGraphic(Canvas, r, graphic);
    } else if (CreatedByDesigner()) {
        Canvas->Font()->SetName(L"Tahoma");
        Canvas->Font()->SetSize(8);
        Canvas->Font()->SetColor(clBlack);
        Canvas->Brush()->SetStyle(bsClear);
        Canvas->TextRect(TRect(X, Y, X1, Y1), X + 20, Y + 3, Resources().Get(L"obPicture"));
        Canvas->Brush()->SetStyle(bsSolid);
    }
    // Drawn last so that the picture does not cover the frame.
    PaintFrame();
}

void TrpPictureView::FetchData() {
    inherited::FetchData();
    if (!HasDataBinding() || !DataSet()->IsBlobField(DataField())) return;
    TMemoryStream stream;
    DataSet()->CopyBlobTo(DataField(), &stream);
    // LoadPicture reads from the current position, so the stream has to be rewound after the copy.
    // An empty stream matches no kind and empties the picture.
    stream.SetPosition(0);
    LoadPicture(&stream);
}

AnsiString TrpPictureView::DiffText(TrpComponent* Reference) {
    AnsiString s;
    // The picture's streamed "Data" as the item Picture.PropData; nothing for an empty picture.
    if (PictureLoaded) s = TrpXMLSerializer(nullptr).PropertyText(picture_.get(), "Picture.");
    return s + inherited::DiffText(Reference);
}

String TrpPictureView::DescriptionText() const { return Resources().Get(L"obPicture"); }

HRESULT TrpPictureView::LoadPicture(TStream* Stream) {
    const Int64 size = Stream->Size();
    Int64 start = Stream->Position();
    // Reads ahead without moving the stream: it returns to start, which is captured by reference
    // and so follows the step over the header. Reading past the end yields false.
    auto peek = [&](Int64 At, void* Out, Int64 Count) {
        if (At + Count > size) return false;
        Stream->SetPosition(At);
        const bool whole = Stream->Read(Out, static_cast<Integer>(Count)) == Count;
        Stream->SetPosition(start);
        return whole;
    };
    // A blob header: 16-bit 1 and 256, then the length of what follows.
    struct {
        uint16_t one, kind;
        uint32_t length;
    } header{};
    // The length must fit exactly: 1008 bytes left with a length of 1000 are a header and its
    // data. Widening to Int64 keeps the sum from wrapping.
    if (peek(start, &header, 8) && header.one == 1 && header.kind == 256 && Int64(header.length) + 8 == size - start)
        start += 8;
    Stream->SetPosition(start);

    std::unique_ptr<TGraphic> graphic;
    uint8_t b[2] = {};
    uint32_t word = 0;
    uint16_t iconType = 0;
    // The order matters. The icon test is the weakest, asking only for a small number at offset 2,
    // which a metafile recognised at offset 40 can also have, so it must stay last.
    if (size - start >= 14 && peek(start, b, 2) && b[0] == 'B' && b[1] == 'M')
        graphic = std::make_unique<TBitmap>();
    else if (peek(start, b, 2) && b[0] == 0xFF && b[1] == 0xD8)
        graphic = std::make_unique<TJPEGImage>();
    else if (size - start >= 22 && peek(start, &word, 4) && word == 0x9AC6CDD7)
        graphic = std::make_unique<TMetafile>();
    else if (size - start >= 100 && peek(start + 40, &word, 4) && word == 0x464D4520)
        graphic = std::make_unique<TMetafile>();
    else if (size - start >= 6 && peek(start + 2, &iconType, 2) && iconType < 2)
        graphic = std::make_unique<TIcon>();

    bool loaded = false;
    if (graphic) {
        // Damaged data of a known kind leaves the picture empty, as unknown data does.
        try {
            graphic->LoadFromStream(Stream);
            loaded = !graphic->Empty();
        } catch (const Exception&) {
            loaded = false;
        }
    }
    // The graphic is still owned here and freed on return, so the picture must hold its own copy.
    picture_->SetGraphic(loaded ? graphic.get() : nullptr);
    return loaded ? S_OK : E_INVALIDARG;
}
