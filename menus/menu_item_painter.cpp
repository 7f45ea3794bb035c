// Menu items of a styled menu: their size and their painting (icon column,
// glyph, check mark, caption and shortcut, separator, selection, gradient and
// the menu bar's hot frame), and the building blocks the tool bar and control
// painters share.
#include "menus/menu_drawing.h"
#include "menus/menu_styler.h"

#include <algorithm>

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/tool_bar.h"
#include "menus/menu_colors.h"

namespace {

using menu_drawing::Fill;
using menu_drawing::Frame;
using menu_drawing::Line;

// Fills the glyph bitmaps before the picture goes in; drawing leaves what
// keeps the bottom-left pixel's colour out.
constexpr TColor kGlyphKey = 0xFF00FF;

// How often a menu-bar title drawn hot checks that the mouse is still on it.
constexpr UINT kHotTitleCheckMs = 100;
// SetTimer with an id already running for the same window replaces that timer, so painting a hot
// title again restarts the one watch instead of adding a second.
constexpr UINT_PTR kHotTitleTimer = 0x4D48;

// The title drawn hot, in screen coordinates, and the window of its bar. The
// platform draws a title again when it is selected or left by the keys, not
// when the mouse leaves it: the watch draws the bar again then, so that at most
// the title under the mouse (or the open one) is highlighted.
struct THotTitle {
    // Null while no title is watched. The timer callback compares it with the window it was called
    // for.
    HWND window = nullptr;
    TRect screen;
};
// Shared by all stylers in the process, so it holds just the title drawn hot last. When a title of
// another window takes it over, the earlier window's timer finds the mismatch and stops itself.
THotTitle hotTitle;

// Runs on the timer that DrawMenuItem starts. While the mouse stays on the recorded title it
// returns and leaves the timer running; otherwise the timer goes first, and the bar is redrawn
// only if the record still belongs to this window. The right and bottom edges count as outside:
// for a title from 100 to 150, x = 149 is still on it and x = 150 is not.
void CALLBACK CheckHotTitle(HWND Window, UINT, UINT_PTR Id, DWORD) {
    POINT mouse{};
    GetCursorPos(&mouse);
    const TRect& r = hotTitle.screen;
    if (Window == hotTitle.window && mouse.x >= r.Left && mouse.x < r.Right && mouse.y >= r.Top && mouse.y < r.Bottom)
        return;
    KillTimer(Window, Id);
    if (Window != hotTitle.window) return;
    // Cleared before the redraw, because painting the bar can record a new hot title, which a
    // reset afterwards would wipe out.
    hotTitle = {};
    if (IsWindow(Window)) DrawMenuBar(Window);
}

// True only for direct children of a main menu's root item, the titles on the bar. Items deeper
// down, items of a popup menu and items without a menu take the drop-down branch in measuring and
// painting.
bool IsTopItem(TMenuItem* item) {
    TMenu* menu = item->GetParentMenu();
    return menu && dynamic_cast<TMainMenu*>(menu) && item->Parent() == menu->Items();
}

// The image list of the parent's submenu wins over the one of the whole menu. GetIconSize and
// ItemGlyph both ask here, so the width that is measured belongs to the picture that is painted.
// May return nullptr.
TImageList* GlyphImages(TMenuItem* item) {
    if (item->Parent() && item->Parent()->SubMenuImages()) return item->Parent()->SubMenuImages();
    TMenu* menu = item->GetParentMenu();
    return menu ? menu->Images() : nullptr;
}

// The glyph of an item in a bitmap of its own, or nullptr when it has none.
std::unique_ptr<TBitmap> ItemGlyph(TMenuItem* item) {
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetPixelFormat(pf24bit);
    TImageList* images = GlyphImages(item);
    // An image index counts only together with an image list. Without a list the item's own bitmap
    // is tried next, in the same order as in GetIconSize.
    if (images && item->ImageIndex() != -1) {
        glyph->SetSize(images->Width(), images->Height());
        Fill(glyph->Canvas(), Rect(0, 0, images->Width(), images->Height()), kGlyphKey);
        images->Draw(glyph->Canvas(), 0, 0, item->ImageIndex(), true);
        return glyph;
    }
    if (item->HasBitmap() && item->Bitmap()->Width() >= 1) {
        TBitmap* own = item->Bitmap();
        glyph->SetSize(own->Width(), own->Height());
        Fill(glyph->Canvas(), Rect(0, 0, own->Width(), own->Height()), kGlyphKey);
        const bool wasTransparent = own->Transparent();
        const TTransparentMode wasMode = own->TransparentMode();
        // The bitmap belongs to the item and only has its transparency changed for this one
        // drawing. The guard puts both settings back on return and also when drawing throws.
        TScopeExit restore([&] {
            own->SetTransparentMode(wasMode);
            own->SetTransparent(wasTransparent);
        });
        own->SetTransparentMode(tmAuto);
        own->SetTransparent(true);
        glyph->Canvas()->Draw(0, 0, own);
        return glyph;
    }
    return nullptr;
}

// Every pixel of the glyph that differs from its bottom-left pixel, in one colour.
void DrawGlyphShadow(TCanvas* canvas, Integer x, Integer y, TBitmap* glyph, TColor color) {
    // The key is read from the glyph itself rather than taken from kGlyphKey, so this works for
    // any bitmap whose bottom-left pixel is background.
    const TColor key = glyph->Canvas()->Pixels(0, glyph->Height() - 1);
    for (Integer gy = 0; gy < glyph->Height(); ++gy)
        for (Integer gx = 0; gx < glyph->Width(); ++gx)
            if (glyph->Canvas()->Pixels(gx, gy) != key) canvas->SetPixels(x + gx, y + gy, color);
}

}  // namespace

// --- Sizes -------------------------------------------------------------------------

TSize TMenuStyler::GetIconSize(TMenuItem* Item, TMenu* TopMenu) {
    // A null TopMenu means a drop-down item, whose width never falls below the icon column: with a
    // column of 24, a 16-pixel glyph gives 24, and so does no glyph at all. A title on the bar
    // gets the bare glyph width, or 0. The height is never raised here.
    TSize size{0, 0};
    TImageList* images = GlyphImages(Item);
    if (images && Item->ImageIndex() != -1) {
        size = {images->Width(), images->Height()};
    } else if (Item->HasBitmap() && Item->Bitmap()->Width() >= 1) {
        size = {Item->Bitmap()->Width(), Item->Bitmap()->Height()};
    }
    if (!TopMenu) size.cx = std::max<Integer>(size.cx, iconWidth_);
    return size;
}

// Width and Height come in with the caller's values and are only ever raised, so a larger size
// already asked for stays. An inactive styler leaves both untouched.
void TMenuStyler::MeasureItem(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height) {
    if (!active_) return;
    // Components queued by Notification get their handlers before this item is measured. With an
    // empty queue the call returns at once.
    StyleDetected();
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !ACanvas) return;
    const bool top = IsTopItem(item);
    String text = item->IsLine() ? String() : item->Caption();
    if (item->ShortCut() != 0) {
        const String shortCut = ShortCutToText(item->ShortCut());
        // The shortcut is later drawn against the far side of the same rectangle as the caption.
        // The width of three W keeps the two from touching.
        if (!Trim(shortCut).empty()) text += shortCut + L"WWW";
    }
    ACanvas->SetFont(font_.get());
    Integer width = ACanvas->TextWidth(text) + 5;
    // The ampersand marks the access key and is not drawn itself, so its width comes off again,
    // once.
    if (text.find(L'&') != String::npos) width -= ACanvas->TextWidth(L"&");
    if (!top && item->Count() > 0) width += 6;
    const TSize icon = GetIconSize(item, top ? item->GetParentMenu() : nullptr);
    Width = std::max<Integer>(Width, width + icon.cx);
    if (item->IsLine()) {
        // A separator needs no text height: 4 pixels are enough, and the return keeps the line
        // height below from being applied.
        Height = std::max<Integer>(Height, 4);
        return;
    }
    // An empty caption is measured as "W", so that the item still gets a full line. With a text
    // height of 13 the result is 13 + Round(9.75) = 23; a 16-pixel icon asks for 22, so 23 stays.
    const Integer textHeight = ACanvas->TextHeight(text.empty() ? String(L"W") : text);
    Integer height = textHeight + static_cast<Integer>(Round(textHeight * 0.75));
    height = std::max<Integer>(height, icon.cy + 6);
    Height = std::max<Integer>(Height, height);
}

// --- Items -------------------------------------------------------------------------

void TMenuStyler::DrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected) {
    if (!active_) return;
    try {
        StyleDetected();
        if (auto* item = dynamic_cast<TMenuItem*>(Sender)) DrawMenuItem(item, ACanvas, ARect, Selected);
    } catch (...) {
        // A failing item stays as far as it was painted; the menu goes on.
    }
}

// Paints the whole item into a bitmap and copies it to the menu in one step, so half-painted
// states don't show. Coordinates before the copy are the bitmap's own. The order matters, as later
// parts cover earlier ones: background, selection or hot frame, check mark, glyph, then separator
// or text.
void TMenuStyler::DrawMenuItem(TMenuItem* Item, TCanvas* ACanvas, TRect ARect, bool Selected) {
    const bool top = IsTopItem(Item);
    const bool rtl = menu_drawing::IsRightToLeft(Item);
    const bool enabled = Item->Enabled();
    const Integer height = ARect.Height();
    // A drop-down item is painted 4 pixels further left than its rectangle. With ARect from 10 to
    // 110, left is 6, width 104 and R runs from 4 to 104, so that R.Left lands on 10 again when
    // the bitmap is copied to 6..110.
    const Integer left = top ? ARect.Left : ARect.Left - 4;
    const Integer width = top ? ARect.Width() : ARect.Width() + 4;
    if (width <= 0 || height <= 0) return;
    TRect R = top ? Rect(0, 0, width, height) : Rect(4, 0, width, height);
    // Setters only raise the flag; the colours are worked out here, once, by the next item
    // painted.
    if (colorsDirty_) UpdateColors();

    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    TCanvas* canvas = bitmap.Canvas();
    canvas->SetFont(font_.get());
    TRect T = R;

    // A copy made for this one painting, which DrawGlyph may dim or gray without touching the
    // item's own picture.
    std::unique_ptr<TBitmap> glyph = ItemGlyph(Item);
    const Integer glyphWidth = glyph ? glyph->Width() : 0;

    // Icon column, check rectangle and text rectangle.
    const TRect icon =
        rtl ? Rect(R.Right - iconWidth_, R.Top, R.Right, R.Bottom) : Rect(R.Left, R.Top, R.Left + iconWidth_, R.Bottom);
    // The check mark's box: around the glyph if there is one, otherwise 10 by 10 in the middle of
    // the icon column. For a column 24 wide starting at 4 and an item 22 high, cx is 4 + 7 = 11
    // and cy is 6.
    TRect C;
    if (glyph) {
        C = Rect(icon.Left + 1, icon.Top + 2, icon.Right - 3, icon.Bottom - 2);
    } else {
        const Integer cx = icon.Left + (icon.Width() - 10) / 2;
        const Integer cy = icon.Top + (icon.Height() - 10) / 2;
        C = Rect(cx, cy, cx + 10, cy + 10);
    }
    // A glyph wider than the column stretches the box inwards, over the caption's side; the edge
    // at the item's outer side stays where it is.
    if (glyphWidth > iconWidth_) {
        if (rtl)
            C.Left = C.Right - glyphWidth;
        else
            C.Right = C.Left + glyphWidth;
    }
    if (top) {
        C.Top -= 1;
        C.Bottom -= 1;
    }
    if (!rtl) {
        T.Left = top ? R.Left + 4 : R.Left + iconWidth_;
        // The caption gives way to a wide glyph. With R.Left at 4, a column of 24 and a glyph of
        // 32, the text starts at 40 instead of 28.
        if (glyphWidth > iconWidth_) T.Left = std::max<Integer>(T.Left, R.Left + glyphWidth + 4);
        T.Right = R.Right;
    } else {
        T.Left = R.Left;
        T.Right = top ? R.Right - 4 : R.Right - iconWidth_;
        if (glyphWidth > 0) T.Right = std::min<Integer>(T.Right, R.Right - glyphWidth - 8);
    }
    if (top) {
        if (glyph) {
            // The caption follows the glyph.
            if (rtl)
                T.Right -= glyphWidth + 5;
            else
                T.Left = R.Left + glyphWidth + 5;
        } else {
            // A title without a glyph has no icon column, so the margins set above are dropped and
            // the caption gets the full rectangle.
            T = R;
        }
    }

    // Background.
    if (top) {
        // Overwrites the entry in the shared colours, so it stays in force for later titles until
        // UpdateColors runs again.
        if (drawMenuBar_) colors_.MenuBar = menuBarColor_;
        Fill(canvas, R, colors_.MenuBar);
    } else if (highColor_ && gradient_) {
        DrawGradient(canvas, Rect(R.Left, R.Top, R.Right + 2, R.Bottom), rtl);
    } else {
        // R starts at 4 in a drop-down item, so this reaches back to column 0 and covers the extra
        // strip on the left. The icon column has to follow, since it lies inside the area just
        // filled.
        Fill(canvas, Rect(R.Left - 4, R.Top, R.Right, R.Bottom), colors_.Background);
        Fill(canvas, icon, colors_.IconColumn);
    }

    TFont captionFont;
    // Worked on as a copy, so that the disabled colour does not stay behind in the styler's font.
    captionFont.Assign(font_.get());
    if (!enabled) captionFont.SetColor(disabledColor_);

    // Selection.
    bool drawnSelected = false;
    // A selected title gets its frame even when disabled, while a disabled drop-down item gets no
    // bar. With drawSelect_ off, a selected title goes on to the mouse test below.
    if (Selected && drawSelect_) {
        if (top) {
            DrawTopItemFrame(Item, rtl, menuBarColor_, R, canvas);
        } else if (enabled) {
            TRect S = R;
            S.Top += 1;
            S.Bottom -= 1;
            if (flatMenu_) S.Right -= 1;
            Fill(canvas, S, colors_.SelectFill);
            Frame(canvas, S, colors_.SelectFrame);
            drawnSelected = true;
        }
    } else if (top && enabled && isNT_ && form_ && form_->HandleAllocated()) {
        // Hot tracking of the menu bar: the item under the mouse.
        RECT window{};
        // A title's rectangle counts from the corner of the whole window, not of its client area.
        // Adding the window's origin makes it comparable with the cursor: a window at 200 and
        // ARect.Left of 30 give 230.
        GetWindowRect(form_->WindowHandle(), &window);
        POINT mouse{};
        GetCursorPos(&mouse);
        const TRect screen(window.left + ARect.Left, window.top + ARect.Top, window.left + ARect.Right,
                           window.top + ARect.Bottom);
        if (mouse.x >= screen.Left && mouse.x < screen.Right && mouse.y >= screen.Top && mouse.y < screen.Bottom) {
            const TRect S(R.Left, R.Top, R.Right - 7, R.Bottom);
            Fill(canvas, S, colors_.SelectFill);
            Frame(canvas, S, colors_.SelectFrame);
            // Lifts the glyph as in a selected item. The caption keeps its normal colour, because
            // DrawItemText is passed Selected alone.
            drawnSelected = true;
            // Recorded before the timer starts, since the callback stops the watch when it finds
            // another window here.
            hotTitle = {form_->WindowHandle(), screen};
            SetTimer(form_->WindowHandle(), kHotTitleTimer, kHotTitleCheckMs, &CheckHotTitle);
        }
    }

    // Has to come before the glyph, which is drawn on top of the filled box.
    if (Item->Checked()) DrawCheckMark(Item, Selected, C, glyph != nullptr, enabled, canvas);
    if (glyph)
        DrawGlyph(Item, canvas, rtl, top, Item->Checked(), enabled, false, Selected || drawnSelected, top ? R : icon,
                  glyph.get());

    if (Item->IsLine()) {
        // The line runs through the middle of the item and stops 7 pixels short of the icon
        // column, at the right end when reading right to left.
        const Integer y = T.Top + static_cast<Integer>(Round(height / 2.0));
        if (rtl)
            Line(canvas, T.Left, y, T.Right - 7, y, colors_.Separator);
        else
            Line(canvas, T.Left + 7, y, T.Right, y, colors_.Separator);
    } else {
        if (rtl)
            T.Right -= 3;
        else
            T.Left += 3;
        // The height of "W" instead of the caption's own centres captions alike whatever letters
        // they hold. In an item 23 high with text of 13, the text starts at 5.
        const Integer textHeight = canvas->TextHeight(L"W");
        T.Top = R.Top + (R.Height() - textHeight) / 2;
        T.Bottom = T.Top + textHeight;
        const UINT flags = rtl ? (DT_RIGHT | DT_RTLREADING) : DT_LEFT;
        const String shortCut = Item->ShortCut() != 0 ? ShortCutToText(Item->ShortCut()) : String();
        // One blank leads the caption, on its reading side.
        DrawItemText(Item, L" " + Item->Caption(), flags, &captionFont, rtl, top, Item->Default(), enabled, Selected, T,
                     canvas, shortCut);
    }

    ACanvas->SetCopyMode(cmSrcCopy);
    ACanvas->CopyRect(Rect(left, ARect.Top, left + width, ARect.Top + height), canvas, Rect(0, 0, width, height));

    // Posted after the item is on screen and only for drop-down items, as titles have no menu
    // window to frame.
    if (!top) PostFrameRequest(Item, ACanvas, rtl);
}

// Asks the application window, by a posted message, to see to the frame of the flat menu. When the
// canvas draws on a menu window, that window and the direction are sent; when its device context
// belongs to no window, the item is sent instead. If it draws on the form itself, nothing is
// posted.
void TMenuStyler::PostFrameRequest(TMenuItem* Item, TCanvas* ACanvas, bool RightToLeft) {
    if (ComponentState().Contains(csDesigning) || !flatMenu_ || !Application || !Application->Handle()) return;
    const HWND application = Application->Handle();
    MSG waiting;
    // PM_NOREMOVE leaves a waiting request in the queue, so a menu painting many items adds no
    // second one until the first is fetched. The filter is a range of numbers:
    // WM_MENUSTYLER_ITEMFRAME must not lie above WM_MENUSTYLER_WINDOWFRAME.
    if (PeekMessageW(&waiting, application, WM_MENUSTYLER_ITEMFRAME, WM_MENUSTYLER_WINDOWFRAME, PM_NOREMOVE)) return;
    const HWND window = WindowFromDC(ACanvas->Handle());
    const HWND formWindow = form_ && form_->HandleAllocated() ? form_->WindowHandle() : nullptr;
    if (window && window != formWindow)
        PostMessageW(application, WM_MENUSTYLER_WINDOWFRAME, RightToLeft ? 1 : 0, reinterpret_cast<LPARAM>(window));
    else if (!window)
        PostMessageW(application, WM_MENUSTYLER_ITEMFRAME, 0, reinterpret_cast<LPARAM>(Item));
}

// --- Building blocks --------------------------------------------------------------

void TMenuStyler::DrawItemText(TComponent* Component, const String& Caption, UINT Flags, TFont* AFont, bool RightToLeft,
                               bool TopItem, bool DefaultItem, bool Enabled, bool Selected, TRect ARect,
                               TCanvas* ACanvas, const String& ShortCutText) {
    // Settles the colour first, then draws the shadow of a default item, the caption and the
    // shortcut, all in the same rectangle. A disabled tool button leaves early and gets neither
    // shadow nor shortcut.
    ACanvas->SetFont(AFont);
    TColor color = Selected ? colors_.SelectedText : AFont->Color();
    if (!Enabled) {
        color = disabledColor_;
        if (dynamic_cast<TToolButton*>(Component)) {
            // Through a bitmap in the brush's colour, centred for the height of "W".
            const Integer w = std::max<Integer>(ARect.Width(), 1);
            const Integer h = std::max<Integer>(ARect.Height(), 1);
            TBitmap text;
            text.SetPixelFormat(pf24bit);
            text.SetSize(w, h);
            TCanvas* tc = text.Canvas();
            // The caller has to leave the brush in the colour the text should stand on, since the
            // copy below replaces everything in ARect.
            Fill(tc, Rect(0, 0, w, h), ACanvas->Brush()->Color());
            tc->SetFont(AFont);
            tc->Font()->SetColor(color);
            HDC dc = tc->Handle();
            SetBkMode(dc, TRANSPARENT);
            RECT r{0, 0, w, h};
            DrawTextW(dc, Caption.c_str(), static_cast<int>(Caption.size()), &r,
                      Flags | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS);
            ACanvas->CopyRect(ARect, tc, Rect(0, 0, w, h));
            return;
        }
    }
    if (TopItem && Selected && useSystemColors_) color = ContrastTextColor(colors_.IconColumn);
    auto draw = [&](const TRect& r, TColor c) {
        ACanvas->Font()->SetColor(c);
        // Taken after the font colour is set, because DrawTextW works on the device context and
        // not on the canvas. The transparent mode keeps the background between the letters.
        HDC dc = ACanvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        RECT rect{r.Left, r.Top, r.Right, r.Bottom};
        DrawTextW(dc, Caption.c_str(), static_cast<int>(Caption.size()), &rect, Flags | DT_EXPANDTABS);
    };
    if (DefaultItem && Enabled) {
        struct Offset {
            Integer dx, dy, wider, darken;
        };
        // Passes behind a default item's caption, which is drawn last and covers them. The order
        // counts: the fourth pass sits at the same offset as the first and replaces its darkening
        // of 30 by 60.
        const Offset offsets[] = {{1, 0, 0, 30}, {0, 2, 1, 30}, {-1, 1, 0, 40}, {1, 0, 0, 60}};
        for (const Offset& o : offsets) {
            const TRect r(ARect.Left + o.dx, ARect.Top + o.dy, ARect.Right + o.dx + o.wider, ARect.Bottom + o.dy);
            // The shadow is derived from the pixel found at the corner of the text, so it suits a
            // plain, selected or gradient background alike.
            draw(r, DarkenColor(ACanvas->Pixels(r.Left, r.Top), o.darken));
        }
    }
    draw(ARect, color);
    if (!ShortCutText.empty()) {
        // The blank and the 10-pixel inset keep the shortcut off the item's edge. It is aligned
        // opposite to the caption: right when reading left to right, left otherwise.
        const String text = ShortCutText + L" ";
        ACanvas->Font()->SetColor(color);
        HDC dc = ACanvas->Handle();
        SetBkMode(dc, TRANSPARENT);
        RECT r{ARect.Left, ARect.Top, ARect.Right - 10, ARect.Bottom};
        UINT flags = DT_RIGHT | DT_EXPANDTABS;
        if (RightToLeft) {
            r = RECT{ARect.Left + 10, ARect.Top, ARect.Right, ARect.Bottom};
            flags = DT_LEFT | DT_RTLREADING | DT_EXPANDTABS;
        }
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags);
    }
}

TColor TMenuStyler::ContrastTextColor(TColor Color) const {
    // System colours must be resolved first, as only real RGB values can be split into channels;
    // red is the lowest byte.
    const Cardinal rgb = ColorToRGB(Color);
    const Integer r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    // Light colours keep the menu font's colour, dark ones get a lightened version of themselves.
    // Red 212, green 208, blue 212 averages 212 and counts as light; red 10, green 36, blue 106
    // gives 58 and counts as dark.
    if ((r + b) / 2 > 150 || g > 200) return font_->Color();
    return LightenColor(Color, 90);
}

// Places the glyph, lifts it when selected, tones it, lays a shadow and draws it. Toning changes
// Glyph itself, so callers must pass a copy they can spare and make a fresh one for each painting.
void TMenuStyler::DrawGlyph(TComponent* Component, TCanvas* ACanvas, bool RightToLeft, bool TopItem, bool Checked,
                            bool Enabled, bool Pressed, bool Selected, TRect ARect, TBitmap* Glyph) {
    if (!Glyph || Glyph->Width() <= 0) return;
    const Integer w = Glyph->Width();
    Integer x, y;
    if (dynamic_cast<TToolButton*>(Component)) {
        x = ARect.Left;
        y = ARect.Top + 1;
    } else {
        // Drop-down glyphs are centred in the icon column: a 16-pixel glyph in a column of 24
        // starting at 4 is drawn at 8. One that fills the column or more starts 2 pixels from its
        // outer edge.
        y = ARect.Top + 3;
        if (TopItem)
            x = RightToLeft ? ARect.Right - w - 5 : ARect.Left + 1;
        else if (w < iconWidth_)
            x = RightToLeft ? ARect.Right - iconWidth_ + (iconWidth_ - w) / 2 : ARect.Left + (iconWidth_ - w) / 2;
        else
            x = RightToLeft ? ARect.Right - w - 2 : ARect.Left + 2;
    }
    // A selected glyph moves up and left, away from the shadow laid below, and so looks raised. A
    // checked drop-down glyph stays put inside its box, and a pressed title does not move.
    if (Enabled && Selected) {
        if (TopItem && !Pressed) {
            y -= 2;
            x -= 1;
        } else if (!TopItem && !Checked) {
            y -= 1;
            x -= 1;
        }
    }
    // Selected or checked glyphs keep their full colours; other enabled ones are dimmed, in high
    // colour only. Disabled glyphs are grayed first and then dimmed by a fixed 40, whatever
    // dimLevel_ says.
    if (Enabled && !Selected && !Checked && highColor_) {
        DimBitmap(Glyph, dimLevel_);
    } else if (!Enabled) {
        GrayBitmap(Glyph, grayLevel_);
        DimBitmap(Glyph, 40);
    }
    if (Enabled && Selected && !Checked) {
        TColor c = colors_.SelectFill;
        if (dynamic_cast<TToolButton*>(Component) && highColor_ && !useSystemColors_)
            c = LightenColor(selectColor_, 68);
        // Drawn before the glyph, which covers all but the edge that sticks out 2 pixels to the
        // right and below.
        DrawGlyphShadow(ACanvas, x + 2, y + 2, Glyph, DarkenColor(c, 50));
    }
    Glyph->SetTransparentMode(tmAuto);
    Glyph->SetTransparent(true);
    ACanvas->Draw(x, y, Glyph);
}

// Fills the title and draws its outline, leaving room for a shadow on the right. For R from 0 to
// 60 the simple form has its right line at 57 and a strip over 58 and 59; the other has the line
// at 52 and a shadow from 53 to 59. The caption and glyph must be drawn afterwards.
void TMenuStyler::DrawTopItemFrame(TComponent* Component, bool RightToLeft, TColor BarColor, TRect R,
                                   TCanvas* ACanvas) {
    const bool simple = RightToLeft || !highColor_ || dynamic_cast<TToolButton*>(Component);
    const Integer right = simple ? R.Right - 3 : R.Right - 8;
    Fill(ACanvas, Rect(R.Left, R.Top, right + 1, R.Bottom), colors_.SelectFill);
    // The outline is open at the bottom, where the item joins its drop-down.
    const TColor frame = colors_.SelectFrame;
    Line(ACanvas, R.Left, R.Bottom, R.Left, R.Top, frame);
    Line(ACanvas, R.Left, R.Top, right, R.Top, frame);
    Line(ACanvas, right, R.Top, right, R.Bottom, frame);
    if (simple) {
        Fill(ACanvas, Rect(right + 1, R.Top + 2, right + 3, R.Bottom), DarkenColor(BarColor, 70));
        // The top two rows beside the title keep the bar's colour, so that the strip starts lower
        // than the outline.
        Fill(ACanvas, Rect(right + 1, R.Top, right + 3, R.Top + 2), BarColor);
        return;
    }
    // A shadow 7 pixels wide beside the item, darker and narrower towards the item.
    const Integer x = right + 1;
    Fill(ACanvas, Rect(x, R.Top, R.Right, R.Bottom), BarColor);
    struct Band {
        Integer start, width, darken;
    };
    // All bands start at x, and each is narrower and begins lower than the one before. Painted in
    // this order they leave, from the title outwards, two columns darkened by 100, two by 60, one
    // by 30 and two by 10; in reverse order the widest would hide the rest.
    const Band bands[] = {{0, 7, 10}, {3, 5, 30}, {5, 4, 60}, {6, 2, 100}};
    for (const Band& b : bands)
        Fill(ACanvas, Rect(x, R.Top + b.start, std::min<Integer>(x + b.width, R.Right), R.Bottom),
             DarkenColor(BarColor, b.darken));
    // The corner rounded by single lines.
    Line(ACanvas, x + 6, R.Top, x + 6, R.Top + 2, BarColor);
    Line(ACanvas, x + 4, R.Top + 3, x + 5, R.Top + 3, DarkenColor(BarColor, 10));
    Line(ACanvas, x + 3, R.Top + 5, x + 4, R.Top + 5, DarkenColor(BarColor, 30));
    Line(ACanvas, x + 1, R.Top + 6, x + 2, R.Top + 6, DarkenColor(BarColor, 40));
}

// Draws the box, and the tick or dot only when there is no glyph to go on top. Pen and brush of
// the canvas are left changed, so later drawing must set its own.
void TMenuStyler::DrawCheckMark(TMenuItem* Item, bool Selected, TRect C, bool HasGlyph, bool Enabled,
                                TCanvas* ACanvas) {
    if (!Item->Checked()) return;
    const TColor pen =
        !Enabled ? colors_.DisabledText : (Item->RadioItem() ? colors_.SelectFrame : colors_.CheckedFrame);
    ACanvas->Pen()->SetColor(pen);
    ACanvas->Pen()->SetStyle(psSolid);
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(Selected ? colors_.CheckedFillSelected : colors_.CheckedFill);
    if (Item->RadioItem()) {
        if (HasGlyph) {
            ACanvas->RoundRect(C.Left, C.Top, C.Right, C.Bottom, 6, 6);
        } else {
            ACanvas->Ellipse(C);
            // The second ellipse is filled in the pen's colour and becomes the dot: in a box of 10
            // it is inset by 2 on each side and 6 across.
            ACanvas->Brush()->SetColor(pen);
            ACanvas->Ellipse(C.Left + 2, C.Top + 2, C.Right - 2, C.Bottom - 2);
        }
        return;
    }
    ACanvas->Rectangle(C);
    if (HasGlyph) return;
    const TColor tick = Enabled ? clBlack : colors_.DisabledText;
    const Integer L = C.Left, T = C.Top, R = C.Right, B = C.Bottom;
    // The offsets suit the 10-pixel box built by DrawMenuItem. In a box from 0 to 10 the short
    // strokes go down from about (1, 5) to (4, 8), and the long one rises from (4, 7) to (12, -1),
    // past the box's corner.
    Line(ACanvas, L + 1, T + 5, L + 4, B - 2, tick);
    Line(ACanvas, L + 2, T + 5, L + 4, B - 3, tick);
    Line(ACanvas, L + 2, T + 4, L + 5, B - 3, tick);
    Line(ACanvas, L + 4, B - 3, R + 2, T - 1, tick);
    Line(ACanvas, L + 4, B - 2, R - 2, T + 3, tick);
}

void TMenuStyler::DrawGradient(TCanvas* ACanvas, TRect R, bool RightToLeft) {
    Integer level = 0;
    for (Integer i = 0; i < R.Width(); ++i) {
        // The colour lightens quickly across the icon column and slowly after it. With a column of
        // 24, column 0 has level 1, column 28 has 85, and the limit of 96 is reached at column 39.
        level = std::min<Integer>(level + ((i > 0 && i < iconWidth_ + 5) ? 3 : 1), 96);
        // Reading right to left, the same levels run from the right edge, so the darkest columns
        // stay on the icon side.
        const Integer x = RightToLeft ? R.Right - 1 - i : R.Left + i;
        Fill(ACanvas, Rect(x, R.Top, x + 1, R.Bottom), LightenColor(colors_.IconColumn, level));
    }
}
