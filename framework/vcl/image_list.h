// A list of images of one size kept in a system image list, drawn masked or
// transparent, enabled or greyed; it also drives drag images.
#pragma once

#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <vector>

#include "framework/rtl/component.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"

class TBitmap;
class TIcon;
class TStream;
class TChangeLink;

class TImageList : public TComponent {
    QV_CLASS(TImageList, TComponent)
public:
    explicit TImageList(TComponent* AOwner);
    TImageList(TComponent* AOwner, Integer width, Integer height);
    ~TImageList() override;

    void Assign(TPersistent* source) override;

    // Adds the images of a strip (its width a multiple of Width); returns the index
    // of the first. Add takes a one-bit mask (nullptr: none); AddMasked masks the
    // pixels of maskColor (clDefault: the bitmap's bottom-left pixel).
    Integer Add(TBitmap* image, TBitmap* mask);
    Integer AddMasked(TBitmap* image, TColor maskColor);
    void Replace(Integer index, TBitmap* image, TBitmap* mask);
    // As AddMasked, into an existing slot.
    void ReplaceMasked(Integer index, TBitmap* image, TColor maskColor);
    void Delete(Integer index);
    void Clear();
    Integer Count();

    // Draws image `index` at (x, y); a disabled image is greyed (embossed).
    void Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled = true);
    // Copies image `index` into a bitmap of the list's size on clBtnFace.
    bool GetBitmap(Integer index, TBitmap* image);

    Integer Width() const { return width_; }
    void SetWidth(Integer width);
    Integer Height() const { return height_; }
    void SetHeight(Integer height);
    // Images carry masks; changing it clears the list.
    bool Masked() const { return masked_; }
    void SetMasked(bool value);
    // Colour behind masked images when drawn (clNone: transparent).
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor color);
    Integer AllocBy() const { return allocBy_; }
    void SetAllocBy(Integer value) { allocBy_ = value; }

    HIMAGELIST Handle();
    bool HandleAllocated() const { return static_cast<bool>(handle_); }

    // Drag images: the image that follows the mouse while dragging.
    bool SetDragImage(Integer index, Integer hotSpotX, Integer hotSpotY);
    // Starts showing the drag image over `window` at (x, y), window coordinates.
    bool BeginDrag(HWND window, Integer x, Integer y);
    bool DragMove(Integer x, Integer y);
    void EndDrag();
    bool Dragging() const { return dragging_; }
    void ShowDragImage();
    void HideDragImage();

    TNotifyEvent OnChange;

    // Clients told of every change through their link, after OnChange.
    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);

protected:
    virtual void Change();
    // Form files keep the images as the binary property "Bitmap" (layout in
    // image_list_streaming.cpp); an empty list stores nothing.
    void DefineProperties(TFiler* filer) override;

private:
    TImageListHandle CreateList(Integer width, Integer height, bool masked) const;
    void ReadImages(TStream* stream);
    void WriteImages(TStream* stream);
    void Recreate();
    void Check(Integer index);

    TImageListHandle handle_;
    Integer width_ = 16;
    Integer height_ = 16;
    bool masked_ = true;
    TColor bkColor_ = clNone;
    Integer allocBy_ = 4;
    Integer dragIndex_ = 0;
    POINT dragHotSpot_{0, 0};
    bool dragging_ = false;
    HWND dragWindow_ = nullptr;
    std::vector<TChangeLink*> changeLinks_;
};

// A client's tie to an image list: Change (OnChange) runs on each change of
// the list it is registered with. Freeing the link or the list unties them.
class TChangeLink : public TObject {
    QV_CLASS(TChangeLink, TObject)
public:
    TChangeLink() = default;
    ~TChangeLink() override;
    TChangeLink(const TChangeLink&) = delete;
    TChangeLink& operator=(const TChangeLink&) = delete;

    TImageList* Sender() const { return sender_; }
    void SetSender(TImageList* Value) { sender_ = Value; }
    virtual void Change();

    TNotifyEvent OnChange;

private:
    TImageList* sender_ = nullptr;
};
