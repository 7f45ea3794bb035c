// Two small objects every tab control owns. TqxPCImageList stands between the
// control's Images and the tab painting: it follows the list's changes and its
// destruction, draws an image on the background a style prepares and, while
// captions run vertically, draws the images turned from a cache of turned
// copies. TqxTabSlants holds the slanted styles' two settings.
#pragma once

#include <memory>
#include <vector>

#include "controls/pagecontrol/tab_types.h"
#include "framework/rtl/events.h"
#include "framework/vcl/graphics.h"

class TBitmap;
class TCanvas;
class TChangeLink;
class TImageList;
class TqxCustomTabControl;
class TqxFreeNotificator;

// The angle images are turned by, as TqxCanvas::RotateBitmap takes it: 0 none,
// 1 a quarter counter-clockwise (bottom-to-top text), 2 a quarter clockwise.
using TqxPCRotationAngle = Integer;
constexpr TqxPCRotationAngle qxraNone = 0;

class TqxPCImageList : public TObject {
    QV_CLASS(TqxPCImageList, TObject)
public:
    explicit TqxPCImageList(TqxCustomTabControl* AParent);
    ~TqxPCImageList() override;

    TImageList* BaseImages() const { return baseImages_; }
    void SetBaseImages(TImageList* Value);
    TqxPCRotationAngle RotationAngle() const { return rotationAngle_; }
    void SetRotationAngle(TqxPCRotationAngle Value);

    void BaseImagesChanged();
    void RebuildRotatedImages();
    void GetImageSize(TSize& Size) const;
    void GetRotatedImageSize(TSize& Size) const;
    // Draws image Index at (X, Y) on BackgroundColor.
    void Draw(TCanvas* ACanvas, Integer X, Integer Y, Integer Index, bool Enabled, TColor BackgroundColor);
    // How many turned copies are valid (cache state).
    Integer ValidTurnedImageCount() const;

    TNotifyEvent OnChange;
    TEvent<void(TBitmap* ABitmap)> OnPrepareBitmap;

private:
    struct TurnedImage {
        std::unique_ptr<TBitmap> Bitmap;
        TColor BackgroundColor = clNone;
        bool Valid = false;
    };
    void ImagesChanged(TObject*) { BaseImagesChanged(); }
    void ImagesFreed(TComponent* AComponent);
    bool IsNative() const;

    TqxCustomTabControl* parent_;
    TImageList* baseImages_ = nullptr;
    std::unique_ptr<TChangeLink> changeLink_;
    std::unique_ptr<TqxFreeNotificator> notificator_;
    TqxPCRotationAngle rotationAngle_ = qxraNone;
    std::vector<TurnedImage> turnedImages_;
};

class TqxTabSlants : public TPersistent {
    QV_CLASS(TqxTabSlants, TPersistent)
public:
    explicit TqxTabSlants(TPersistent* AOwner);

    TqxTabSlantKind Kind() const { return kind_; }
    void SetKind(TqxTabSlantKind Value);
    TqxTabSlantPositions Positions() const { return positions_; }
    void SetPositions(TqxTabSlantPositions Value);

    void Assign(TPersistent* Source) override;

protected:
    TPersistent* GetOwner() override { return owner_; }

private:
    void Changed();

    TPersistent* owner_;
    TqxTabSlantKind kind_ = skSlant;
    TqxTabSlantPositions positions_{spLeft};
};
