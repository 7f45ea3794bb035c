// Owner-drawn menu items: sizing and painting through the items' events, the
// items' own painting, and the glyphs of items the system draws.
#include "framework/vcl/menus.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/screen.h"

// Answers the system's requests to measure and paint menu entries. DispatchOwnerDraw is the way
// in: it turns the message's item data back into a live item, prepares a temporary canvas with the
// menu font and takes one of two paths. Items of an owner-drawn menu go through MeasureItem or
// AdvancedDrawItem, where event handlers may take part; for other items just the glyph is measured
// or drawn. Measuring and painting pick the glyph in the same order, image before bitmap, and must
// keep the same column arithmetic.
TMenuItem* MenuItemFromData(ULONG_PTR Data);

namespace {

constexpr Integer kGlyphSize = 16;  // the glyph column without images
constexpr Integer kTextGap = 4;

// Used for both measuring and drawing, so that text is drawn with the font it was measured in.
// Without a menu font the canvas keeps its own.
void UseMenuFont(TCanvas* canvas) {
    if (Screen && Screen->MenuFont()) canvas->SetFont(Screen->MenuFont());
}

}  // namespace

// --- Item sizing and painting ------------------------------------------------

void TMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
    TMenu* menu = GetParentMenu();
    // Only the root item of a menu has menu_ set, so this is true for direct children of the root
    // of a menu bar.
    const bool topLevel = parent_ && parent_->menu_ && menu && menu->IsMenuBar();
    TImageList* images = GlyphImages();
    Integer glyphWidth = kGlyphSize;
    Integer glyphHeight = kGlyphSize;
    if (images && imageIndex_ >= 0) {
        // The column widens but never narrows: a 12 pixel image still gets 16, a 24 pixel one gets
        // 24. The height is taken as it is.
        glyphWidth = std::max(glyphWidth, images->Width());
        glyphHeight = images->Height();
    } else if (HasBitmap()) {
        glyphWidth = std::max(glyphWidth, bitmap_->Width());
        glyphHeight = bitmap_->Height();
    }
    if (IsLine()) {
        Width = 0;
        Height = GetSystemMetrics(SM_CYMENUSIZE) / 2;
    } else {
        // The accelerator mark is not drawn as a character, so it must not add to the width.
        const TSize text = ACanvas->TextExtent(StripHotkey(caption_));
        if (topLevel) {
            Width = text.cx + 2 * kTextGap;
            Height = text.cy;
        } else {
            // Gaps before and after the glyph and after the text: a 16 pixel glyph and a 60 pixel
            // caption give 16 + 8 + 60 + 4 = 88. A 40 pixel shortcut adds 40 + 16, making 144.
            Width = glyphWidth + 2 * kTextGap + text.cx + kTextGap;
            if (shortCut_ != 0) Width += ACanvas->TextWidth(ShortCutToText(shortCut_)) + 4 * kTextGap;
            Height = std::max(text.cy + 4, glyphHeight + 4);
        }
    }
    // Runs last, so the handler starts from the default size.
    if (OnMeasureItem.Assigned()) OnMeasureItem(this, ACanvas, Width, Height);
}

// An assigned OnAdvancedDrawItem replaces DrawItem altogether, so neither OnDrawItem nor the
// default painting runs then.
void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool) {
    if (OnAdvancedDrawItem.Assigned())
        OnAdvancedDrawItem(this, ACanvas, ARect, State);
    else
        DrawItem(ACanvas, ARect, State.Contains(odSelected));
}

void TMenuItem::DoDrawText(TCanvas* ACanvas, const String& ACaption, TRect& Rect, bool Selected, UINT Flags) {
    String text = ACaption;
    if (!enabled_)
        ACanvas->Font()->SetColor(clGrayText);
    else
        ACanvas->Font()->SetColor(Selected ? clHighlightText : clMenuText);
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    // A copy, so the caller's rectangle stays as it was; DrawItem passes the same one for caption
    // and shortcut.
    RECT r = *Rect.AsRect();
    DrawTextW(ACanvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, Flags);
}

void TMenuItem::DrawItem(TCanvas* ACanvas, TRect ARect, bool Selected) {
    if (OnDrawItem.Assigned()) {
        OnDrawItem(this, ACanvas, ARect, Selected);
        return;
    }
    TMenu* menu = GetParentMenu();
    const bool topLevel = parent_ && parent_->menu_ && menu && menu->IsMenuBar();
    // A disabled item keeps the plain background even while selected.
    const bool highlight = Selected && enabled_;
    ACanvas->Brush()->SetColor(highlight ? clHighlight : (topLevel ? clBtnFace : clMenu));
    ACanvas->FillRect(ARect);
    if (IsLine()) {
        RECT line = {ARect.Left, ARect.Top + ARect.Height() / 2 - 1, ARect.Right, ARect.Top + ARect.Height() / 2 + 1};
        DrawEdge(ACanvas->Handle(), &line, EDGE_ETCHED, BF_TOP);
        return;
    }
    if (topLevel) {
        TRect text = ARect;
        DoDrawText(ACanvas, caption_, text, highlight, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    // Glyph column: the image, the item's bitmap or the check mark.
    TImageList* images = GlyphImages();
    // Must match the column width in MeasureItem, or the text would not fit the measured row.
    Integer glyphWidth = kGlyphSize;
    if (images && imageIndex_ >= 0)
        glyphWidth = std::max(glyphWidth, images->Width());
    else if (HasBitmap())
        glyphWidth = std::max(glyphWidth, bitmap_->Width());
    const TRect glyph(ARect.Left + kTextGap, ARect.Top, ARect.Left + kTextGap + glyphWidth, ARect.Bottom);
    if (images && imageIndex_ >= 0) {
        images->Draw(ACanvas, glyph.Left + (glyph.Width() - images->Width()) / 2,
                     glyph.Top + (glyph.Height() - images->Height()) / 2, imageIndex_, enabled_);
    } else if (HasBitmap()) {
        ACanvas->Draw(glyph.Left + (glyph.Width() - bitmap_->Width()) / 2,
                      glyph.Top + (glyph.Height() - bitmap_->Height()) / 2, bitmap_.get());
    }
    // The mark shares the column with the glyph, so a checked item that has an image or bitmap
    // shows no mark.
    if (checked_ && !(images && imageIndex_ >= 0) && !HasBitmap()) {
        // The system's mark drawn monochrome into the glyph column.
        const Integer size = std::min<Integer>(glyph.Width(), glyph.Height());
        HDC dc = ACanvas->BareHandle();
        TGdiObject<HBITMAP> mark(CreateBitmap(size, size, 1, 1, nullptr));
        TOwnedDC markDC(CreateCompatibleDC(dc));
        // Destruction runs backwards: the selection goes first, then the device context, then the
        // bitmap, which GDI will not delete while it is selected.
        TDCSelection markSelection(markDC, mark);
        RECT markRect = {0, 0, size, size};
        DrawFrameControl(markDC, &markRect, DFC_MENU, radioItem_ ? DFCS_MENUBULLET : DFCS_MENUCHECK);
        const TColor color = !enabled_ ? clGrayText : (highlight ? clHighlightText : clMenuText);
        // Copying a monochrome bitmap to a colour device turns its 0 bits into the text colour and
        // its 1 bits into the background colour. Black and white keep the mark usable as a mask;
        // the old colours are put back below.
        const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
        TGdiObject<HBRUSH> brush(CreateSolidBrush(ColorToRGB(color)));
        const Integer x = glyph.Left + (glyph.Width() - size) / 2;
        const Integer y = glyph.Top + (glyph.Height() - size) / 2;
        {
            // Where the mark is black, the brush; elsewhere the background stays.
            TDCSelection brushSelection(dc, brush);
            BitBlt(dc, x, y, size, size, markDC, 0, 0, 0x00B8074A);
        }
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    }
    // Caption and shortcut share this rectangle, one aligned left and one right. In a row 144 wide
    // with a 16 pixel glyph it runs from 24 to 140, leaving 16 between texts of 60 and 40.
    TRect text(glyph.Right + kTextGap, ARect.Top, ARect.Right - kTextGap, ARect.Bottom);
    DoDrawText(ACanvas, caption_, text, highlight, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (shortCut_ != 0)
        DoDrawText(ACanvas, ShortCutToText(shortCut_), text, highlight,
                   DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// --- Requests from the window system -----------------------------------------

bool TMenu::DispatchOwnerDraw(TMessage& Message) {
    if (Message.Msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        // False leaves the message to the caller, as for requests that come from controls and not
        // from menus.
        if (!measure || measure->CtlType != ODT_MENU) return false;
        TMenuItem* item = MenuItemFromData(measure->itemData);
        if (!item) return false;
        // A measure request brings no device context of its own, unlike a draw request.
        const TOwnedDC dc = MeasuringDC();
        TCanvas canvas;
        Integer width = 0;
        Integer height = 0;
        {
            TCanvasContextScope scope(canvas, dc);
            UseMenuFont(&canvas);
            if (item->OwnerDrawn()) {
                item->MeasureItem(&canvas, width, height);
            } else if (TImageList* images = item->GlyphImages(); images && item->imageIndex_ >= 0) {
                width = images->Width();
                height = images->Height();
            } else if (item->HasBitmap()) {
                width = item->bitmap_->Width();
                height = item->bitmap_->Height();
            }
        }
        // A handler may leave a negative size, which the unsigned cast would turn into a huge one.
        measure->itemWidth = static_cast<UINT>(std::max<Integer>(width, 0));
        measure->itemHeight = static_cast<UINT>(std::max<Integer>(height, 0));
        Message.Result = TRUE;
        return true;
    }
    if (Message.Msg == WM_DRAWITEM) {
        auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
        if (!draw || draw->CtlType != ODT_MENU) return false;
        TMenuItem* item = MenuItemFromData(draw->itemData);
        if (!item) return false;
        TCanvas canvas;
        TCanvasContextScope scope(canvas, draw->hDC);
        const TRect rect(draw->rcItem.left, draw->rcItem.top, draw->rcItem.right, draw->rcItem.bottom);
        UseMenuFont(&canvas);
        if (item->OwnerDrawn()) {
            TMenu* menu = item->GetParentMenu();
            const bool topLevel = item->parent_ && item->parent_->menu_ && menu && menu->IsMenuBar();
            item->AdvancedDrawItem(&canvas, rect, TOwnerDrawState::FromBits(draw->itemState & 0x1FFF), topLevel);
        } else if (TImageList* images = item->GlyphImages(); images && item->imageIndex_ >= 0) {
            // Placed at the left edge and centred in height: a 16 pixel image in a 20 pixel row
            // starts 2 pixels down.
            images->Draw(&canvas, rect.Left, rect.Top + (rect.Height() - images->Height()) / 2, item->imageIndex_,
                         item->enabled_);
        } else if (item->HasBitmap()) {
            canvas.Draw(rect.Left, rect.Top + (rect.Height() - item->bitmap_->Height()) / 2, item->bitmap_.get());
        }
        Message.Result = TRUE;
        return true;
    }
    return false;
}
