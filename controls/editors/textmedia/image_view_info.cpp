// The picture editor's view data and view info.
#include "controls/editors/textmedia/image_view_info.h"

#include <cmath>

#include "controls/editcore/edit.h"
#include "controls/editors/textmedia/image.h"
#include "controls/editors/textmedia/image_value.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/scope_guard.h"

// Lays out and paints a picture value for the picture editor or for a cell that has no editor.
// Calculate copies the display settings from the properties into the view info and, when an editor
// exists, shares that editor's picture. PrepareDrawnValue instead loads the value into a picture
// the view info owns. InternalPaint then draws whichever of the two is current, and falls back to
// the load error or the caption when there is nothing to draw. An owned picture is always the
// current one, because switching to a shared picture destroys it.
QV_DEFINE_CLASS(TqxImageViewInfo) {}

QV_DEFINE_CLASS(TqxImageViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

// Compares the two aspect ratios to find the side that limits the scale. With R 200 x 100, a 50 x
// 100 picture (2 >= 0.5) keeps the full height and gets width 100 * 50 / 100 = 50; a 400 x 100
// picture (2 < 4) keeps the full width and gets height 200 * 100 / 400 = 50. A W or H of zero or
// less returns R unchanged.
TRect FitRectProportionally(const TRect& R, Integer W, Integer H) {
    if (R.IsEmpty() || W <= 0 || H <= 0) return R;
    const Integer width = R.Width();
    const Integer height = R.Height();
    if (static_cast<double>(width) / height >= static_cast<double>(W) / H) {
        // Multiplied in 64 bits, since height * W can exceed the Integer range for a large
        // picture; the division rounds down, so the result stays inside R.
        const Integer w = static_cast<Integer>(static_cast<Int64>(height) * W / H);
        return TRect(R.Left, R.Top, R.Left + w, R.Bottom);
    }
    const Integer h = static_cast<Integer>(static_cast<Int64>(width) * H / W);
    return TRect(R.Left, R.Top, R.Right, R.Top + h);
}

// --- TqxImageViewInfo ------------------------------------------------------------------------

TqxImageViewInfo::~TqxImageViewInfo() = default;

void TqxImageViewInfo::SetSharedPicture(TPicture* APicture) {
    // Setting the same picture again must change nothing: going on would clear the owned picture,
    // which may be the very one passed in.
    if (picture_ == APicture) return;
    ClearPicture();
    picture_ = APicture;
}

TPicture* TqxImageViewInfo::OwnedPicture() {
    // Replaces a shared picture by a new one, so a value loaded into the result cannot overwrite
    // the editor's picture. Later calls return the same object until ClearPicture.
    if (!ownedPicture_) {
        ownedPicture_ = std::make_unique<TPicture>();
        picture_ = ownedPicture_.get();
    }
    return picture_;
}

void TqxImageViewInfo::ClearPicture() {
    picture_ = nullptr;
    ownedPicture_.reset();
}

// A picture of no width or height would divide the fitting by zero: it counts as none.
bool TqxImageViewInfo::HasNoPicture() const {
    return PictureHasNoGraphic(picture_) || picture_->Width() <= 0 || picture_->Height() <= 0;
}

// A load error alone does not count here: without a caption the answer is false even while the
// error is showing.
bool TqxImageViewInfo::RepaintsOnStateChange() const { return HasNoPicture() && !Caption.empty(); }

// Reads picture_ unchecked, so HasNoPicture must have been ruled out first, as InternalPaint does.
// The result may reach outside R; the caller clips.
TRect TqxImageViewInfo::PictureRect(const TRect& R) const {
    const Integer w = picture_->Width();
    const Integer h = picture_->Height();
    TRect result;
    if (Stretch) {
        result = FitRectProportionally(R, w, h);
        // Halves the space left over: a 50 x 100 result in a 200 x 100 R moves right by (200 - 50)
        // / 2 = 75 and down by 0.
        if (Center) OffsetRect(result.AsRect(), (R.Width() - result.Width()) / 2, (R.Height() - result.Height()) / 2);
    } else {
        // At its natural size the picture may be larger than R. Centring then gives a negative
        // shift, (100 - 200) / 2 = -50, which shows the middle part; otherwise a LeftOffset of 30
        // moves the picture 30 pixels left, as scrolling does.
        result = TRect(R.Left, R.Top, R.Left + w, R.Top + h);
        if (Center)
            OffsetRect(result.AsRect(), (R.Width() - w) / 2, (R.Height() - h) / 2);
        else
            OffsetRect(result.AsRect(), -LeftOffset, -TopOffset);
    }
    return result;
}

void TqxImageViewInfo::PaintCaption(TqxCanvas* ACanvas, const TRect& R) {
    if (Caption.empty()) return;
    // A clear brush keeps the text from painting a box behind itself. The style goes back to solid
    // on leaving, because later fills on the same canvas need it.
    ACanvas->GetBrush()->SetStyle(bsClear);
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    ACanvas->GetFont()->Assign(Font);
    ACanvas->GetFont()->SetColor(TextColor);
    ACanvas->DrawText(Caption, R, qxAlignHCenter | qxAlignVCenter | qxSingleLine, Enabled);
}

// The placeholder of a value that is no picture: a crossed frame and the reason.
void TqxImageViewInfo::PaintLoadError(TqxCanvas* ACanvas, const TRect& R) {
    TRect frame = R;
    // The inset uses up a client area of 4 pixels or less in either direction, and then nothing is
    // drawn.
    InflateRect(frame.AsRect(), -2, -2);
    if (frame.IsEmpty()) return;
    ACanvas->GetPen()->SetColor(clGrayText);
    ACanvas->GetBrush()->SetStyle(bsClear);
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    ACanvas->Canvas()->Rectangle(frame);
    ACanvas->MoveTo(frame.Left, frame.Top);
    ACanvas->LineTo(frame.Right, frame.Bottom);
    // LineTo leaves out its end point, so this diagonal starts at the last column inside the frame
    // and aims one column past the left edge to include the corner pixel.
    ACanvas->MoveTo(frame.Right - 1, frame.Top);
    ACanvas->LineTo(frame.Left - 1, frame.Bottom);
    ACanvas->GetFont()->Assign(Font);
    ACanvas->GetFont()->SetColor(TextColor);
    ACanvas->DrawText(LoadErrorText, frame, qxAlignHCenter | qxAlignVCenter | qxWordBreak, Enabled);
}

void TqxImageViewInfo::PaintFocusRect(TqxCanvas* ACanvas, const TRect& R) {
    ACanvas->GetBrush()->SetStyle(bsClear);
    TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
    ACanvas->Canvas()->Rectangle(R);
}

void TqxImageViewInfo::InternalPaint(TqxCanvas* ACanvas) {
    TRect R = ClientRect;
    if (HasNoPicture()) {
        TqxCustomEditViewInfo::InternalPaint(ACanvas);
        ACanvas->GetBrush()->SetColor(BackgroundColor);
        // The reason for a failed load takes precedence over the caption.
        if (!LoadErrorText.empty())
            PaintLoadError(ACanvas, R);
        else
            PaintCaption(ACanvas, R);
        if (ShowFocusRect) PaintFocusRect(ACanvas, R);
        return;
    }
    // Computed before the focus rectangle shrinks R, so the picture does not move or rescale when
    // the focus comes and goes.
    const TRect P = PictureRect(R);
    {
        std::unique_ptr<TqxRegion> saved(ACanvas->GetClipRegion());
        TScopeExit restore([&] { ACanvas->SetClipRegion(saved.release(), rcmSet); });
        // Background and buttons are painted around the client area only, which is filled further
        // down; painting it twice would flicker. The scope ends here so that the old clip region
        // is back before the next one is saved.
        ACanvas->ExcludeClipRect(R);
        DrawEditBackgroundAndButtons(ACanvas, this, false, 0);
    }
    if (ShowFocusRect) {
        PaintFocusRect(ACanvas, R);
        InflateRect(R.AsRect(), -1, -1);
    }
    std::unique_ptr<TqxRegion> saved(ACanvas->GetClipRegion());
    TScopeExit restore([&] { ACanvas->SetClipRegion(saved.release(), rcmSet); });
    // Keeps an oversized or scrolled picture off the border, the buttons and the focus rectangle.
    ACanvas->IntersectClipRect(R);
    TGraphic* graphic = picture_->Graphic();
    if (Transparent || !graphic->Transparent()) {
        ACanvas->Canvas()->StretchDraw(P, graphic);
    } else {
        // A transparent graphic on an opaque editor goes through a bitmap filled
        // with the background, so it is drawn in one transfer.
        try {
            // The bitmap is kept between paints and resized to the picture's rectangle each time.
            if (!cache_) cache_ = std::make_unique<TBitmap>();
            cache_->SetSize(P.Width(), P.Height());
            cache_->Canvas()->Brush()->SetColor(BackgroundColor);
            cache_->Canvas()->FillRect(TRect(0, 0, P.Width(), P.Height()));
            cache_->Canvas()->StretchDraw(TRect(0, 0, P.Width(), P.Height()), graphic);
            ACanvas->Draw(P.Left, P.Top, cache_.get());
        } catch (const EOutOfResources&) {
            // The bitmap could not be made, which can happen when an unstretched picture is very
            // large. Filling and drawing directly gives the same image in two visible steps.
            ACanvas->GetBrush()->SetColor(BackgroundColor);
            ACanvas->FillRect(ClientRect);
            ACanvas->Canvas()->StretchDraw(P, graphic);
        }
    }
    TRect covered;
    IntersectRect(covered.AsRect(), P.AsRect(), R.AsRect());
    // The strips beside the picture are filled last, with the picture cut out of the clip region
    // so that it is not painted over. A transparent editor leaves them as they are.
    if (covered != R && !Transparent) {
        ACanvas->ExcludeClipRect(P);
        ACanvas->GetBrush()->SetColor(BackgroundColor);
        ACanvas->FillRect(R);
    }
}

// --- TqxImageViewData ------------------------------------------------------------------------

TqxCustomImageProperties* TqxImageViewData::ImageProperties() const {
    return static_cast<TqxCustomImageProperties*>(Properties);
}

void TqxImageViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                 TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    TqxCustomEditViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    auto& vi = static_cast<TqxImageViewInfo&>(*AViewInfo);
    // Empty bounds leave the picture fields at their previous values.
    if (vi.Bounds.IsEmpty()) return;
    TqxCustomImageProperties* properties = ImageProperties();
    vi.Caption = properties->Caption();
    vi.Center = properties->Center();
    vi.Stretch = properties->Stretch();
    vi.ShowFocusRect = properties->ShowFocusRect() && Focused && !IsInplace;
    // Scroll offsets have a meaning only for a picture that is neither centred nor stretched.
    if (vi.Center || vi.Stretch) {
        vi.LeftOffset = 0;
        vi.TopOffset = 0;
    }
    auto* image = dynamic_cast<TqxCustomImage*>(GetEdit());
    vi.Transparent = !IsInplace && image && image->Transparent();
    // Without an editor the picture and error text set by PrepareDrawnValue must stay.
    if (image) {
        vi.SetSharedPicture(image->Picture());
        vi.LoadErrorText = image->PictureLoadError();
    }
}

void TqxImageViewData::PrepareDrawnValue(TqxCanvas*, const Variant& AEditValue, TqxCustomEditViewInfo* AViewInfo) {
    auto& vi = static_cast<TqxImageViewInfo&>(*AViewInfo);
    // The view info may have drawn another value before, so its old error is cleared on every
    // path.
    vi.LoadErrorText.clear();
    if (!VarIsStr(AEditValue) || VarToStr(AEditValue).empty()) {
        vi.ClearPicture();
        return;
    }
    TqxCustomImageProperties* properties = ImageProperties();
    TPicture* picture = vi.OwnedPicture();
    const TqxPictureLoadResult loaded =
        LoadPictureFromBlobValue(picture, properties->GetGraphicClass(nullptr, -1, false), AEditValue);
    if (!loaded.Loaded) vi.LoadErrorText = loaded.ErrorText;
    // The default setting keeps the transparency the graphic has itself. After a failed load there
    // is no graphic to set it on.
    if (properties->GraphicTransparency() != gtDefault && !PictureHasNoGraphic(picture))
        picture->Graphic()->SetTransparent(properties->GraphicTransparency() == gtTransparent);
}

void TqxImageViewData::GetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize,
                                          const TqxEditSizeProperties& AEditSizeProperties) {
    auto* image = dynamic_cast<TqxCustomImage*>(GetEdit());
    TqxCustomImageProperties* properties = ImageProperties();
    // An in-place editor reports its present size less the borders, whatever its picture measures.
    if (IsInplace && image) {
        TRect extent;
        GetBorderExtent(extent);
        ASize = TSize(image->Width() - extent.Left - extent.Right, image->Height() - extent.Top - extent.Bottom);
        return;
    }
    if (IsInplace) {
        ASize = TSize(0, TqxCustomImageProperties::kContentHeightWithoutPicture);
        if (VarIsStr(AEditValue)) {
            TPicture picture;
            LoadPictureFromBlobValue(&picture, properties->GetGraphicClass(nullptr, -1, false), AEditValue);
            ASize = TSize(picture.Width(), picture.Height());
            // Scales the height to the offered width: a 200 x 100 picture at width 50 gives 100 *
            // 50 / 200 = 25. The width test also prevents a division by zero.
            if (properties->Stretch() && AEditSizeProperties.Width > 0 && picture.Width() > 0)
                ASize = TSize(AEditSizeProperties.Width,
                              static_cast<Integer>(std::lround(static_cast<double>(picture.Height()) *
                                                               AEditSizeProperties.Width / picture.Width())));
        } else if (!properties->Caption().empty()) {
            ACanvas->SetFont(Style->GetPaintFont());
            ASize = ACanvas->TextExtent(properties->Caption());
        }
        return;
    }
    ASize = image ? TSize(image->Picture()->Width(), image->Picture()->Height()) : TSize(0, 0);
}
