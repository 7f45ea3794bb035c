/*
 * Keeps a tab control's images usable while the list behind them changes, is freed or has to be
 * drawn turned, and holds the settings of the slanted styles. A change of the list or the angle
 * runs through BaseImagesChanged, which renews the cache of turned copies while an angle is set
 * and then fires OnChange. Draw fills that cache image by image, on demand. The list is borrowed:
 * a change link follows its edits, a free notificator its destruction. A changed slant setting
 * asks the owning control for a new layout.
 */
#include "controls/pagecontrol/tab_images.h"

#include "controls/foundation/canvas.h"
#include "controls/foundation/shared_classes.h"
#include "controls/pagecontrol/painter.h"
#include "controls/pagecontrol/tab_control.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/format.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"

QV_DEFINE_CLASS(TqxPCImageList) {}
QV_DEFINE_CLASS(TqxTabSlants) {
    // Form streaming leaves out a property that equals its default, so these defaults have to
    // match the initial values of kind_ and positions_.
    c.Property(L"Kind", &TqxTabSlants::Kind, &TqxTabSlants::SetKind).Default(skSlant);
    c.Property(L"Positions", &TqxTabSlants::Positions, &TqxTabSlants::SetPositions)
        .Default(TqxTabSlantPositions{spLeft});
}

// --- TqxPCImageList ----------------------------------------------------------------------

TqxPCImageList::TqxPCImageList(TqxCustomTabControl* AParent)
    : parent_(AParent),
      changeLink_(std::make_unique<TChangeLink>()),
      notificator_(std::make_unique<TqxFreeNotificator>(nullptr)) {
    changeLink_->OnChange = TNotifyEvent(this, &TqxPCImageList::ImagesChanged);
    notificator_->OnFreeNotification = TEvent<void(TComponent*)>(this, &TqxPCImageList::ImagesFreed);
}

TqxPCImageList::~TqxPCImageList() {
    if (baseImages_) {
        baseImages_->UnRegisterChanges(changeLink_.get());
        notificator_->RemoveSender(baseImages_);
    }
}

void TqxPCImageList::SetBaseImages(TImageList* Value) {
    if (baseImages_ == Value) return;
    if (baseImages_) {
        baseImages_->UnRegisterChanges(changeLink_.get());
        notificator_->RemoveSender(baseImages_);
    }
    baseImages_ = Value;
    if (baseImages_) {
        baseImages_->RegisterChanges(changeLink_.get());
        notificator_->AddSender(baseImages_);
    }
    BaseImagesChanged();
}

// The list is going away, so the pointer is dropped without unregistering from it. The notice of
// another component changes nothing.
void TqxPCImageList::ImagesFreed(TComponent* AComponent) {
    if (AComponent != baseImages_) return;
    baseImages_ = nullptr;
    BaseImagesChanged();
}

void TqxPCImageList::SetRotationAngle(TqxPCRotationAngle Value) {
    rotationAngle_ = Value;
    BaseImagesChanged();
}

void TqxPCImageList::BaseImagesChanged() {
    RebuildRotatedImages();
    if (OnChange) OnChange(this);
}

void TqxPCImageList::RebuildRotatedImages() {
    if (rotationAngle_ == qxraNone || !baseImages_ || baseImages_->Count() < 1) return;
    // Clearing first makes the entries new, with Valid false; a resize alone would keep turned
    // copies of images that may have changed.
    turnedImages_.clear();
    turnedImages_.resize(static_cast<size_t>(baseImages_->Count()));
    for (TurnedImage& image : turnedImages_) {
        image.Bitmap = std::make_unique<TBitmap>();
        image.Bitmap->SetPixelFormat(pf32bit);
    }
}

void TqxPCImageList::GetImageSize(TSize& Size) const {
    Size = TSize();
    if (baseImages_ && baseImages_->Width() > 0 && baseImages_->Height() > 0)
        Size = TSize(baseImages_->Width(), baseImages_->Height());
}

void TqxPCImageList::GetRotatedImageSize(TSize& Size) const {
    GetImageSize(Size);
    // A quarter turn in either direction exchanges the sides: 16 x 24 becomes 24 x 16.
    if (rotationAngle_ != qxraNone) std::swap(Size.cx, Size.cy);
}

bool TqxPCImageList::IsNative() const {
    return parent_ && parent_->Painter() && parent_->Painter()->IsNativePainting();
}

Integer TqxPCImageList::ValidTurnedImageCount() const {
    Integer count = 0;
    for (const TurnedImage& image : turnedImages_)
        if (image.Valid) ++count;
    return count;
}

void TqxPCImageList::Draw(TCanvas* ACanvas, Integer X, Integer Y, Integer Index, bool Enabled, TColor BackgroundColor) {
    if (!baseImages_ || baseImages_->Count() == 0)
        PCError(L"TqxPCImageList", L"Draw", LoadResString(sqxPCBaseImagesNotAssigned));
    const Integer count = baseImages_->Count();
    if (Index < 0 || Index >= count)
        PCError(L"TqxPCImageList", L"Draw", Format(LoadResString(sqxPCImageIndexError), {Index, count - 1}));
    const Integer width = baseImages_->Width();
    const Integer height = baseImages_->Height();
    if (rotationAngle_ != qxraNone && Index < static_cast<Integer>(turnedImages_.size())) {
        TurnedImage& image = turnedImages_[static_cast<size_t>(Index)];
        // The cache holds one copy per image, made for the last background asked for. Drawing the
        // same image on another colour overwrites that copy.
        if (!image.Valid || image.BackgroundColor != BackgroundColor) {
            image.BackgroundColor = BackgroundColor;
            image.Valid = true;
            TBitmap* bitmap = image.Bitmap.get();
            // On a refill the bitmap still has the size the last turn left it with, so it goes
            // back to the unturned size before the image is drawn and turned again.
            bitmap->SetSize(width, height);
            bitmap->Canvas()->Brush()->SetColor(BackgroundColor);
            bitmap->Canvas()->FillRect(TRect(0, 0, width, height));
            if (IsNative()) bitmap->SetTransparent(true);
            if (OnPrepareBitmap) OnPrepareBitmap(bitmap);
            baseImages_->Draw(bitmap->Canvas(), 0, 0, Index, Enabled);
            TqxCanvas::RotateBitmap(bitmap, rotationAngle_, false);
        }
        ACanvas->Draw(X, Y, image.Bitmap.get());
        return;
    }
    // Native painting needs no backing: the image goes straight onto the target, and neither
    // BackgroundColor nor OnPrepareBitmap takes part.
    if (IsNative()) {
        baseImages_->Draw(ACanvas, X, Y, Index, Enabled);
        return;
    }
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    TCanvas* canvas = bitmap.Canvas();
    if (parent_) {
        canvas->Font()->Assign(parent_->QxCanvas()->GetFont());
        canvas->Pen()->Assign(parent_->QxCanvas()->GetPen());
        canvas->Brush()->Assign(parent_->QxCanvas()->GetBrush());
    }
    // The colour has to follow the Assign calls, since copying the control's brush would replace
    // it.
    canvas->Brush()->SetColor(BackgroundColor);
    canvas->FillRect(TRect(0, 0, width, height));
    if (OnPrepareBitmap) OnPrepareBitmap(&bitmap);
    baseImages_->Draw(canvas, 0, 0, Index, Enabled);
    ACanvas->Draw(X, Y, &bitmap);
}

// --- TqxTabSlants ------------------------------------------------------------------------

TqxTabSlants::TqxTabSlants(TPersistent* AOwner) : owner_(AOwner) {}

void TqxTabSlants::SetKind(TqxTabSlantKind Value) {
    if (kind_ == Value) return;
    kind_ = Value;
    Changed();
}

void TqxTabSlants::SetPositions(TqxTabSlantPositions Value) {
    if (positions_ == Value) return;
    positions_ = Value;
    Changed();
}

void TqxTabSlants::Assign(TPersistent* Source) {
    // Copying through the setters means that a source with equal settings requests no layout.
    if (auto* source = dynamic_cast<TqxTabSlants*>(Source)) {
        SetKind(source->Kind());
        SetPositions(source->Positions());
        return;
    }
    TPersistent::Assign(Source);
}

void TqxTabSlants::Changed() {
    if (auto* control = dynamic_cast<TqxCustomTabControl*>(owner_)) control->RequestLayout();
}
