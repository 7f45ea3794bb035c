/*
 * Wraps a system image list that is made on first use: Handle creates it from the stored settings,
 * and until then Count is 0. Changing the size or the masking drops the system list with its
 * images, and the next Handle call starts an empty one. Methods that alter the images end in
 * Change, which calls OnChange and then the registered TChangeLink objects; list and link point at
 * each other, and whichever is destroyed first unties the pair. A drag runs through SetDragImage,
 * BeginDrag, DragMove and EndDrag.
 */
#include "framework/vcl/image_list.h"

#include <algorithm>

#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/icon.h"

// The defaults equal the initial values of the fields in the class, so the two have to be changed
// together.
QV_DEFINE_CLASS(TImageList) {
    c.Property(L"AllocBy", &TImageList::AllocBy, &TImageList::SetAllocBy).Default(4);
    c.Property(L"BkColor", &TImageList::BkColor, &TImageList::SetBkColor).Type(TypeInfoTColor()).Default(clNone);
    c.Property(L"Height", &TImageList::Height, &TImageList::SetHeight).Default(16);
    c.Property(L"Masked", &TImageList::Masked, &TImageList::SetMasked).Default(true);
    c.Property(L"Width", &TImageList::Width, &TImageList::SetWidth).Default(16);
    c.Property(L"OnChange", &TImageList::OnChange, &TImageList::OnChange);
}

namespace {

// The raster operation DSPDxax: the brush where the source is white, the
// destination where it is black.
constexpr DWORD kBrushWhereWhite = 0x00E20746;

// A copy of a bitmap that no device context holds, as the image list functions want.
TGdiObject<HBITMAP> LooseCopy(TBitmap* image) {
    // The image is copied first, so neither the depth change nor the release of the handle touches
    // the caller's bitmap.
    TBitmap copy;
    copy.Assign(image);
    if (copy.PixelFormat() == pf32bit) copy.SetPixelFormat(pf24bit);  // no alpha channel
    return TGdiObject<HBITMAP>(copy.ReleaseHandle());
}

// A one-bit copy of a mask, or none without one.
TGdiObject<HBITMAP> MaskCopy(TBitmap* mask) {
    if (!mask || mask->Empty()) return {};
    TBitmap monochrome;
    monochrome.Assign(mask);
    monochrome.SetMonochrome(true);
    return TGdiObject<HBITMAP>(monochrome.ReleaseHandle());
}

}  // namespace

TImageList::TImageList(TComponent* AOwner) : TComponent(AOwner) {}

TImageList::TImageList(TComponent* AOwner, Integer width, Integer height)
    : TComponent(AOwner), width_(width), height_(height) {}

TImageList::~TImageList() {
    // Links may outlive the list. Clearing their sender keeps their destructors from calling back
    // into a destroyed object.
    for (TChangeLink* link : changeLinks_) link->SetSender(nullptr);
    if (dragging_) EndDrag();
}

void TImageList::Change() {
    if (OnChange) OnChange(this);
    // A client may unregister while it hears of the change: walk a copy.
    const std::vector<TChangeLink*> links = changeLinks_;
    // Each link is looked up again before its call, as an earlier client may have unregistered or
    // freed it. A link added during the walk hears only of the next change.
    for (TChangeLink* link : links)
        if (std::find(changeLinks_.begin(), changeLinks_.end(), link) != changeLinks_.end()) link->Change();
}

void TImageList::RegisterChanges(TChangeLink* Value) {
    if (!Value || std::find(changeLinks_.begin(), changeLinks_.end(), Value) != changeLinks_.end()) return;
    // A link belongs to one list at a time, so registering it here first takes it off its previous
    // list.
    if (Value->Sender() && Value->Sender() != this) Value->Sender()->UnRegisterChanges(Value);
    Value->SetSender(this);
    changeLinks_.push_back(Value);
}

void TImageList::UnRegisterChanges(TChangeLink* Value) {
    const auto it = std::find(changeLinks_.begin(), changeLinks_.end(), Value);
    if (it == changeLinks_.end()) return;
    changeLinks_.erase(it);
    Value->SetSender(nullptr);
}

QV_DEFINE_CLASS(TChangeLink) {}

TChangeLink::~TChangeLink() {
    if (sender_) sender_->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    if (OnChange.Assigned()) OnChange(sender_);
}

HIMAGELIST TImageList::Handle() {
    if (!handle_) handle_ = CreateList(width_, height_, masked_);
    return handle_;
}

// Builds a separate list and leaves handle_ alone, so ReadImages can fill a new one before giving
// up the old. allocBy_ serves as both the initial room and the growth step, which is why a new
// AllocBy matters only for the next list created.
TImageListHandle TImageList::CreateList(Integer width, Integer height, bool masked) const {
    TImageListHandle list(ImageList_Create(width, height, ILC_COLOR24 | (masked ? ILC_MASK : 0), allocBy_, allocBy_));
    if (!list) throw EOutOfResources(L"Failed to create image list");
    ImageList_SetBkColor(list, bkColor_ == clNone ? CLR_NONE : ColorToRGB(bkColor_));
    return list;
}

void TImageList::Recreate() {
    handle_.Reset();
    Change();
}

void TImageList::SetWidth(Integer width) {
    // An equal value has to return here, since Recreate throws the images away.
    if (width == width_) return;
    width_ = width;
    Recreate();
}

void TImageList::SetHeight(Integer height) {
    if (height == height_) return;
    height_ = height;
    Recreate();
}

void TImageList::SetMasked(bool value) {
    if (value == masked_) return;
    masked_ = value;
    Recreate();
}

void TImageList::SetBkColor(TColor color) {
    bkColor_ = color;
    // The system list takes a new colour in place, so the images stay. Without a list the colour
    // waits in bkColor_ for CreateList.
    if (handle_) ImageList_SetBkColor(handle_, color == clNone ? CLR_NONE : ColorToRGB(color));
    Change();
}

Integer TImageList::Count() { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

// Passing this check also proves that handle_ exists, because Count is 0 without it; Replace,
// ReplaceMasked and Delete then use handle_ directly.
void TImageList::Check(Integer index) {
    if (index < 0 || index >= Count()) throw EInvalidOperation(L"Invalid ImageList Index");
}

Integer TImageList::Add(TBitmap* image, TBitmap* mask) {
    if (!image || image->Empty()) throw EInvalidOperation(L"Invalid image");
    TGdiObject<HBITMAP> colors = LooseCopy(image);
    TGdiObject<HBITMAP> bits = MaskCopy(mask);
    Integer index = ImageList_Add(Handle(), colors, bits);
    if (index < 0) throw EInvalidOperation(L"Failed to add the image");
    Change();
    return index;
}

Integer TImageList::AddMasked(TBitmap* image, TColor maskColor) {
    if (!image || image->Empty()) throw EInvalidOperation(L"Invalid image");
    if (maskColor == clDefault) maskColor = image->Canvas()->Pixels(0, image->Height() - 1);
    // The image list blackens the masked pixels of what it is given: give it a copy.
    TGdiObject<HBITMAP> colors = LooseCopy(image);
    // A list without masks has nowhere to keep transparency, so maskColor is ignored there and the
    // pixels go in unchanged.
    Integer index = masked_ ? ImageList_AddMasked(Handle(), colors, ColorToRGB(maskColor))
                            : ImageList_Add(Handle(), colors, nullptr);
    if (index < 0) throw EInvalidOperation(L"Failed to add the image");
    Change();
    return index;
}

void TImageList::Replace(Integer index, TBitmap* image, TBitmap* mask) {
    Check(index);
    TGdiObject<HBITMAP> colors = LooseCopy(image);
    TGdiObject<HBITMAP> bits = MaskCopy(mask);
    BOOL done = ImageList_Replace(handle_, index, colors, bits);
    if (!done) throw EInvalidOperation(L"Failed to replace the image");
    Change();
}

void TImageList::ReplaceMasked(Integer index, TBitmap* image, TColor maskColor) {
    Check(index);
    // Added masked at the end, then swapped into the slot.
    const Integer added = AddMasked(image, maskColor);
    // In a list of three, replacing image 1 adds the new one as 3, swaps 1 with 3 and removes 3,
    // so the other indices hold. The extra image is removed before the result is looked at, so it
    // goes on failure too. Clients hear of two changes, the first from AddMasked.
    const bool done = ImageList_Copy(handle_, index, handle_, added, ILCF_SWAP);
    ImageList_Remove(handle_, added);
    if (!done) throw EInvalidOperation(L"Failed to replace the image");
    Change();
}

void TImageList::Delete(Integer index) {
    Check(index);
    // The images behind the deleted one move down by one index.
    ImageList_Remove(handle_, index);
    Change();
}

void TImageList::Clear() {
    // Index -1 removes all images but keeps the system list with its size and colour.
    if (handle_) ImageList_Remove(handle_, -1);
    Change();
}

void TImageList::Draw(TCanvas* canvas, Integer x, Integer y, Integer index, bool enabled) {
    if (!handle_ || index < 0 || index >= Count()) return;
    HDC dc = canvas->BareHandle();
    if (enabled) {
        ImageList_DrawEx(handle_, index, dc, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT,
                         masked_ ? ILD_TRANSPARENT : ILD_NORMAL);
        return;
    }
    // Greyed: the image's dark pixels as a one-bit shape, drawn in the highlight
    // colour one pixel down and right, then in the shadow colour on top.
    TGdiObject<HBITMAP> shape(CreateBitmap(width_, height_, 1, 1, nullptr));
    TMemoryDC shapeDC(shape);
    // Starts all white, so pixels the image does not cover stay 1 and leave the destination alone
    // in both passes below.
    PatBlt(shapeDC, 0, 0, width_, height_, WHITENESS);
    ::SetBkColor(shapeDC, RGB(255, 255, 255));
    ImageList_DrawEx(handle_, index, shapeDC, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
    // Dark pixels are 0 in the shape; 0 maps to the text colour, which is made white.
    COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    COLORREF oldBack = ::SetBkColor(dc, RGB(0, 0, 0));
    TGdiObject<HBRUSH> highlight(CreateSolidBrush(ColorToRGB(clBtnHighlight)));
    TGdiObject<HBRUSH> shadow(CreateSolidBrush(ColorToRGB(clBtnShadow)));
    {
        TDCSelection brush(dc, highlight);
        // A dark pixel at (5, 5) of the image is painted at (x + 6, y + 6) here and at (x + 5, y +
        // 5) in the shadow pass, so highlight remains only along the lower right edges. The greyed
        // image thus reaches one pixel beyond the list's size.
        BitBlt(dc, x + 1, y + 1, width_, height_, shapeDC, 0, 0, kBrushWhereWhite);
    }
    {
        TDCSelection brush(dc, shadow);
        BitBlt(dc, x, y, width_, height_, shapeDC, 0, 0, kBrushWhereWhite);
    }
    SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
}

bool TImageList::GetBitmap(Integer index, TBitmap* image) {
    if (!image || !handle_ || index < 0 || index >= Count()) return false;
    image->SetSize(width_, height_);
    TCanvas* canvas = image->Canvas();
    // ILD_NORMAL leaves masked pixels undrawn when the list has no background colour, so the
    // bitmap needs its background first.
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(Rect(0, 0, width_, height_));
    ImageList_Draw(handle_, index, canvas->Handle(), 0, 0, ILD_NORMAL);
    return true;
}

void TImageList::Assign(TPersistent* source) {
    if (auto* list = dynamic_cast<TImageList*>(source)) {
        if (list == this) return;
        // The images are duplicated, not shared. A source without a system list leaves this one
        // without, to be made on demand. OnChange and the registered links stay those of this
        // list.
        handle_.Reset(list->handle_ ? ImageList_Duplicate(list->handle_) : nullptr);
        width_ = list->width_;
        height_ = list->height_;
        masked_ = list->masked_;
        bkColor_ = list->bkColor_;
        allocBy_ = list->allocBy_;
        Change();
        return;
    }
    TComponent::Assign(source);
}

// Stores the image and hot spot for the next BeginDrag; an index out of range returns false and
// keeps the earlier choice.
bool TImageList::SetDragImage(Integer index, Integer hotSpotX, Integer hotSpotY) {
    if (index < 0 || index >= Count()) return false;
    dragIndex_ = index;
    dragHotSpot_ = POINT{hotSpotX, hotSpotY};
    if (dragging_) {
        ImageList_EndDrag();
        ImageList_BeginDrag(handle_, dragIndex_, dragHotSpot_.x, dragHotSpot_.y);
    }
    return true;
}

bool TImageList::BeginDrag(HWND window, Integer x, Integer y) {
    if (dragging_) EndDrag();
    // Checked again here, as images may have been removed since SetDragImage, or it was never
    // called and index 0 stands in an empty list.
    if (dragIndex_ < 0 || dragIndex_ >= Count()) return false;
    if (!ImageList_BeginDrag(handle_, dragIndex_, dragHotSpot_.x, dragHotSpot_.y)) return false;
    dragging_ = true;
    dragWindow_ = window;
    ImageList_DragEnter(window, x, y);
    return true;
}

bool TImageList::DragMove(Integer x, Integer y) { return dragging_ && ImageList_DragMove(x, y); }

void TImageList::EndDrag() {
    if (!dragging_) return;
    // Must name the same window as ImageList_DragEnter, which locked it against updates; hence
    // dragWindow_ is kept during the drag.
    ImageList_DragLeave(dragWindow_);
    ImageList_EndDrag();
    dragging_ = false;
    dragWindow_ = nullptr;
}

void TImageList::ShowDragImage() {
    if (dragging_) ImageList_DragShowNolock(TRUE);
}

// Takes the image off the screen without ending the drag, so that what lies beneath can be
// repainted before ShowDragImage brings it back.
void TImageList::HideDragImage() {
    if (dragging_) ImageList_DragShowNolock(FALSE);
}
