// The picture editor's layout and painting: TqxImageViewData works out what a
// picture editor, or a cell painting a picture value without one, shows and how
// large it is; TqxImageViewInfo paints the picture fitted, centred or scrolled,
// or the caption when there is none, with an optional focus rectangle.
#pragma once

#include <memory>

#include "controls/editcore/edit_view_info.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/picture.h"

class TqxCustomImageProperties;

// R's top-left with W x H scaled to fill R on one side; an empty R stays as it is.
TRect FitRectProportionally(const TRect& R, Integer W, Integer H);

class TqxImageViewInfo : public TqxCustomEditViewInfo {
    QV_CLASS(TqxImageViewInfo, TqxCustomEditViewInfo)
public:
    TqxImageViewInfo() = default;
    ~TqxImageViewInfo() override;

    String Caption;
    bool Center = false;
    bool Stretch = false;
    bool ShowFocusRect = false;
    bool Transparent = false;
    // Where the picture's top-left lies left of and above the client area when
    // it is neither centred nor stretched.
    Integer LeftOffset = 0;
    Integer TopOffset = 0;
    // Set instead of a picture when the value could not be read: the reason,
    // shown with a crossed frame.
    String LoadErrorText;

    TPicture* Picture() const { return picture_; }
    // The editor's picture, shared.
    void SetSharedPicture(TPicture* APicture);
    // A picture of the view info's own, made on first use.
    TPicture* OwnedPicture();
    void ClearPicture();
    // No picture, an empty one or one of width or height 0.
    bool HasNoPicture() const;

    bool RepaintsOnStateChange() const override;
    void InternalPaint(TqxCanvas* ACanvas) override;

private:
    void PaintCaption(TqxCanvas* ACanvas, const TRect& R);
    void PaintLoadError(TqxCanvas* ACanvas, const TRect& R);
    void PaintFocusRect(TqxCanvas* ACanvas, const TRect& R);
    TRect PictureRect(const TRect& R) const;

    TPicture* picture_ = nullptr;  // the shared picture or ownedPicture_
    std::unique_ptr<TPicture> ownedPicture_;
    std::unique_ptr<TBitmap> cache_;
};

class TqxImageViewData : public TqxCustomEditViewData {
    QV_CLASS(TqxImageViewData, TqxCustomEditViewData)
public:
    using TqxCustomEditViewData::TqxCustomEditViewData;

    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AEditValue, TqxCustomEditViewInfo* AViewInfo) override;
    void GetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize,
                            const TqxEditSizeProperties& AEditSizeProperties) override;

private:
    TqxCustomImageProperties* ImageProperties() const;
};
