// The blob editor's icons, texts, view data and view info.
#include "controls/editors/textmedia/blob_edit_view_info.h"

#include <memory>

#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_texts.h"
#include "controls/editcore/text_layout.h"
#include "controls/editors/textmedia/blob_edit.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/vcl/image_list.h"

// Works out and paints what a blob value looks like, in an editor or in a cell without one. The
// view data does the measuring: Calculate places the icon, and PrepareDrawnValue turns the value
// into either an icon index or a text. The view info then paints from those fields alone, with
// IconIndex deciding between the two. Both paths depend on the kind that ResolveBlobEditKind
// reports. The icons live in one shared list, loaded on first use and kept until FreeBlobImages.
QV_DEFINE_CLASS(TqxBlobEditViewInfo) {}

QV_DEFINE_CLASS(TqxBlobEditViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }

namespace {

std::unique_ptr<TImageList> blobImages;

// The bitmap resources of the icons, in their index order (editor_bitmaps.rc).
constexpr Integer kFirstBlobImage = 5010;
// Four kinds with two states each. The highest index asked for is 7, an OLE object with data (6 +
// 1), so a new kind needs two more bitmaps here.
constexpr Integer kBlobImageCount = 8;

// The icon without data of each kind; the one with data follows it.
Integer BaseIconIndex(TqxBlobEditKind AKind) {
    switch (AKind) {
    case bekMemo: return 2;
    case bekPict: return 4;
    case bekOle: return 6;
    default: return 0;  // a blob, and a kind still automatic: raw data
    }
}

}  // namespace

// Read from the resources when a blob editor first draws or measures one.
TImageList* BlobImages() {
    CreateBlobImages();
    return blobImages.get();
}

void CreateBlobImages() {
    if (blobImages) return;
    auto images = std::make_unique<TImageList>(nullptr);
    // The list index is the resource id less 5010, so 5014 becomes index 4, the picture without
    // data. Reordering the resources would break BaseIconIndex.
    for (Integer id = kFirstBlobImage; id < kFirstBlobImage + kBlobImageCount; ++id) {
        TBitmap icon;
        icon.LoadFromResourceID(GetModuleHandleW(nullptr), id);
        if (id == kFirstBlobImage) {
            images->SetWidth(icon.Width());
            images->SetHeight(icon.Height());
        }
        images->AddMasked(&icon, clOlive);
    }
    // The shared pointer is set only once the list is full. If a load throws, it stays null and
    // the next call starts again.
    blobImages = std::move(images);
}

void FreeBlobImages() { blobImages.reset(); }

String GetBlobDisplayText(const Variant& AValue, TqxCustomBlobEditProperties* AProperties, bool AFullText) {
    const TqxBlobEditKind kind = AProperties->ResolveBlobEditKind();
    // A full text is asked for regardless of the paint style, so an icon-style memo still gives
    // its whole text here.
    if (AFullText && kind == bekMemo && VarIsStr(AValue)) return VarToStr(AValue);
    switch (AProperties->BlobPaintStyle()) {
    case bpsDefault:
        if (kind == bekMemo) return GetEditText(VarIsNull(AValue) ? sqxBlobMemoEmpty : sqxBlobMemo);
        if (kind == bekPict) return GetEditText(VarIsNull(AValue) ? sqxBlobPictureEmpty : sqxBlobPicture);
        return String();
    case bpsText:
        if (kind == bekMemo && VarIsStr(AValue)) {
            const String text = VarToStr(AValue);
            // Without a line break find_first_of gives npos and the whole text is kept; "ab\r\ncd"
            // gives "ab", and a text that starts with a break gives an empty string.
            return text.substr(0, text.find_first_of(L"\r\n"));
        }
        return String();
    default: return String();
    }
}

// --- TqxBlobEditViewInfo ------------------------------------------------------------------------

void TqxBlobEditViewInfo::OffsetRects(Integer DX, Integer DY) {
    TqxCustomTextEditViewInfo::OffsetRects(DX, DY);
    OffsetRect(IconRect.AsRect(), DX, DY);
}

void TqxBlobEditViewInfo::InternalPaint(TqxCanvas* ACanvas) {
    if (!RectVisible(ACanvas->GetHandle(), Bounds.AsRect())) return;
    // An empty text with no icon goes to the other branch, which then draws just the background
    // and buttons.
    if (IconIndex == -1 && !Text.empty()) {
        DrawEditBackgroundAndButtons(ACanvas, this, true, 0);
        ACanvas->GetBrush()->SetStyle(bsClear);
        TScopeExit solid([&] { ACanvas->GetBrush()->SetStyle(bsSolid); });
        ACanvas->GetFont()->Assign(Font);
        ACanvas->GetFont()->SetColor(TextColor);
        TRect r = TextRect;
        DrawCanvasTextLayout(ACanvas->Canvas(), Text.c_str(), r, TextFlags, 0, 0, clDefault, clDefault);
    } else {
        if (BlobImages() && IconIndex != -1) {
            {
                // The clip region is put back at the end of this inner block, before the icon is
                // excluded below. Restoring it any later would undo that exclusion.
                std::unique_ptr<TqxRegion> saved(ACanvas->GetClipRegion());
                TScopeExit restore([&] { ACanvas->SetClipRegion(saved.release(), rcmSet); });
                TRect clip;
                IntersectRect(clip.AsRect(), IconRect.AsRect(), ClientRect.AsRect());
                ACanvas->IntersectClipRect(clip);
                if (Transparent)
                    BlobImages()->Draw(ACanvas->Canvas(), IconRect.Left, IconRect.Top, IconIndex, Enabled);
                else
                    DrawImageListImage(ACanvas, BlobImages(), IconIndex, IconRect, BackgroundColor, Enabled);
            }
            // The opaque icon already carries its background colour, so its area is cut out to
            // keep the background drawn next from covering it.
            if (!Transparent) ACanvas->ExcludeClipRect(IconRect);
        }
        DrawEditBackgroundAndButtons(ACanvas, this, true, 0);
    }
    if (ShowFocus) {
        TRect focus = ClientRect;
        InflateRect(focus.AsRect(), -1, -1);
        ACanvas->GetFont()->SetColor(clWhite);
        ACanvas->GetBrush()->SetColor(clBlack);
        ACanvas->DrawFocusRect(focus);
    }
}

// --- TqxBlobEditViewData ------------------------------------------------------------------------

TqxCustomBlobEditProperties* TqxBlobEditViewData::BlobProperties() const {
    return static_cast<TqxCustomBlobEditProperties*>(Properties);
}

void TqxBlobEditViewData::EditValueToDisplayText(const Variant& AEditValue, String& AText) {
    AText = GetBlobDisplayText(AEditValue, BlobProperties(), false);
}

void TqxBlobEditViewData::Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                    TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
    // The base runs first because the icon is centred in the ClientRect it fills in.
    TqxCustomDropDownEditViewData::Calculate(ACanvas, ABounds, P, Button, Shift, AViewInfo, AIsMouseEvent);
    auto& vi = static_cast<TqxBlobEditViewInfo&>(*AViewInfo);
    const TRect client = vi.ClientRect;
    const Integer w = BlobImages() ? BlobImages()->Width() : 0;
    const Integer h = BlobImages() ? BlobImages()->Height() : 0;
    // A 16 pixel icon in a client 100 wide starts 42 from its left edge. An icon larger than the
    // client gets a negative offset, and InternalPaint clips it.
    const Integer left = client.Left + (client.Width() - w) / 2;
    const Integer top = client.Top + (client.Height() - h) / 2;
    vi.IconRect = TRect(left, top, left + w, top + h);
    TqxCustomEdit* edit = GetEdit();
    if (edit) PrepareDrawnValue(ACanvas, edit->EditValue(), AViewInfo);
    vi.Transparent = !IsInplace && edit && edit->Transparent();
    auto* dropDown = dynamic_cast<TqxCustomDropDownEdit*>(edit);
    vi.ShowFocus = Focused && !IsInplace && !(dropDown && dropDown->DroppedDown());
    CalculateTextParams(ACanvas, &vi);
}

void TqxBlobEditViewData::PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue,
                                            TqxCustomEditViewInfo* AViewInfo) {
    TqxCustomBlobEditProperties* properties = BlobProperties();
    auto& vi = static_cast<TqxBlobEditViewInfo&>(*AViewInfo);
    if (properties->BlobPaintStyle() == bpsIcon) {
        vi.Text.clear();
        // Null, Empty and an empty string all count as no data; a memo with text gets 2 + 1 = 3.
        const bool hasData =
            !(VarIsNull(AValue) || VarIsEmpty(AValue) || (VarIsStr(AValue) && VarToStr(AValue).empty()));
        vi.IconIndex = BaseIconIndex(properties->ResolveBlobEditKind()) + (hasData ? 1 : 0);
    } else {
        TqxCustomDropDownEditViewData::PrepareDrawnValue(ACanvas, AValue, AViewInfo);
        // Must be reset, since an index left from the icon style would make InternalPaint ignore
        // the text.
        vi.IconIndex = -1;
    }
}

void TqxBlobEditViewData::CalculateTextParams(TqxCanvas*, TqxCustomTextEditViewInfo* AViewInfo) {
    // The whole || expression is the condition. The two flag values differ only in bit 0x800,
    // which a standalone editor gets, as does an in-place one with bit 8 set in Flags.
    AViewInfo->TextFlags = !IsInplace || (Flags & 8) != 0 ? 0xA10 : 0x210;
}

void TqxBlobEditViewData::InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                                     const TqxEditSizeProperties& AEditSizeProperties, TSize& ASize) {
    TqxCustomDropDownEditViewData::InternalGetEditContentSize(ACanvas, AEditValue, AEditSizeProperties, ASize);
    if (BlobProperties()->BlobPaintStyle() == bpsIcon && BlobImages()) ASize.cx += BlobImages()->Width();
}
