// Line views (straight along their top or left, or diagonal) and picture views
// (a bitmap, JPEG image, metafile or icon from the template or a blob field,
// stretched with or without its aspect ratio, centred or at its natural size).
#pragma once

#include <memory>

#include "report/model/report_view.h"

class TPicture;
class TStream;

class TrpCustomLineView : public TrpStretcheable {
    QV_CLASS(TrpCustomLineView, TrpStretcheable)
public:
    bool Diagonal() const { return diagonal_; }
    void SetDiagonal(bool Value) { diagonal_ = Value; }
    void InitForDesigner(Word Flags) override { diagonal_ = Flags != 0; }
    // A straight line first becomes one: the longer side stays, the other is 0.
    void Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) override;

protected:
    explicit TrpCustomLineView(TComponent* AOwner);
    void PaintDiagonal();

private:
    bool diagonal_ = false;
};

class TrpLineView : public TrpCustomLineView {
    QV_CLASS(TrpLineView, TrpCustomLineView)
public:
    explicit TrpLineView(TComponent* AOwner) : TrpCustomLineView(AOwner) {}
    String DescriptionText() const override;
};

class TrpPictureView : public TrpView {
    QV_CLASS(TrpPictureView, TrpView)
public:
    explicit TrpPictureView(TComponent* AOwner);
    ~TrpPictureView() override;

    bool AutoSize() const { return autoSize_; }
    // With a graphic the view takes its size.
    void SetAutoSize(bool Value);
    bool Center() const { return center_; }
    void SetCenter(bool Value) { center_ = Value; }
    bool KeepAspectRatio() const { return keepAspectRatio_; }
    void SetKeepAspectRatio(bool Value) { keepAspectRatio_ = Value; }
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* Value);
    bool Stretched() const { return stretched_; }
    void SetStretched(bool Value) { stretched_ = Value; }
    // The picture changed since the script was last set up.
    bool PictureLoaded = false;

    void Paint(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX, Extended AOffsetY) override;
    void FetchData() override;
    // A picture the run changed (from a blob field or a script) is carried to
    // the prepared page as its streamed data; the template's is not repeated.
    AnsiString DiffText(TrpComponent* Reference) override;
    String DescriptionText() const override;
    // Loads the picture from Stream (after a blob header of 1, 256 and the
    // length, when there is one) by what its first bytes show: 0, or
    // E_INVALIDARG with the picture emptied for data of no known kind or damaged.
    HRESULT LoadPicture(TStream* Stream);

private:
    void PictureChanged(TObject* Sender);

    bool autoSize_ = false, center_ = false, keepAspectRatio_ = true, stretched_ = true;
    std::unique_ptr<TPicture> picture_;
};
