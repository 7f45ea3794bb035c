// Tool bar buttons of a styled tool bar, painted flat in the menu colours.
#include "menus/menu_drawing.h"
#include "menus/menu_styler.h"

#include <algorithm>

#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/tool_bar.h"
#include "menus/menu_colors.h"

namespace {

using menu_drawing::Fill;
using menu_drawing::Frame;
using menu_drawing::Line;

// Three lines of 5, 3 and 1 pixels, each one lower and one further in.
void DrawDropArrow(TCanvas* canvas, Integer x, Integer y, TColor color) {
    // The pen's colour, style and width are all set here, so the arrow does not depend on what was
    // drawn before it. The pen is not put back afterwards.
    canvas->Pen()->SetColor(color);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    for (Integer i = 0; i < 3; ++i) {
        canvas->MoveTo(x + i, y + i);
        // LineTo leaves out its end point. With x = 10 the rows cover 10 to 14, 11 to 13 and then
        // 12 alone.
        canvas->LineTo(x + 5 - i, y + i);
    }
}

// False for a missing list as well as for an index outside it, so the glyph choice below can fall
// through to the next list.
bool HasImage(TImageList* images, Integer index) { return images && index >= 0 && index < images->Count(); }

}  // namespace

// Paints background, face, frame, arrow, glyph and caption itself, then the separator to the left.
// Without a bar or a button it returns early and leaves DefaultDraw as the caller set it.
void TMenuStyler::ToolBarDrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw) {
    if (!Sender || !Button) return;
    StyleDetected();
    TCanvas* canvas = Sender->Canvas();
    // Has to come before the first use of colors_, from which hot, the faces and the frames are
    // taken.
    if (colorsDirty_) UpdateColors();
    const TColor hot = highColor_ && !useSystemColors_ ? LightenColor(selectColor_, 68) : colors_.SelectFill;
    const bool isHot = State.Contains(cdsHot);
    const bool checked = State.Contains(cdsChecked);
    const bool selected = State.Contains(cdsSelected);
    const bool disabled = State.Contains(cdsDisabled) || !Button->Enabled();
    // True when none of the low 16 state bits is set, that is, the button is in no special state.
    const bool plain = (State.Bits() & 0xFFFF) == 0;
    const bool dropDown = Button->Style() == tbsDropDown;
    const bool rtl = menu_drawing::IsRightToLeft(Button);

    TRect R = Button->BoundsRect();
    canvas->Brush()->SetColor(Sender->Color());
    if (!Sender->Transparent()) Fill(canvas, R, Sender->Color());

    // Face and frame.
    bool fill = false;
    bool frame = false;
    TColor face = Sender->Color();
    // The order decides: hot beats checked, and checked beats indeterminate. A hot button that is
    // also checked, down or selected gets the stronger CheckedFillSelected. An indeterminate one
    // gets a face but no frame.
    if (isHot) {
        face = (checked || Button->Down() || selected) ? colors_.CheckedFillSelected : hot;
        fill = frame = true;
    } else if (checked || Button->Down()) {
        face = colors_.CheckedFill;
        fill = frame = true;
    } else if (State.Contains(cdsIndeterminate)) {
        face = hot;
        fill = true;
    } else if (Button->MenuItem() && plain) {
        fill = !Sender->Transparent();
    }
    // The background above used the full bounds. From here on face, frame, glyph and caption all
    // sit one pixel lower, which leaves the top row in the bar's colour.
    R.Top += 1;
    if (fill) Fill(canvas, R, face);
    if (frame) {
        const TRect inner(R.Left + 1, R.Top, R.Right - 1, R.Bottom - 1);
        if (dropDown) {
            // Two boxes, one for the button and one for its arrow. With inner from 1 to 39 they
            // span 1 to 26 and 25 to 39, so they overlap by one column and share a border.
            Frame(canvas, TRect(inner.Left, inner.Top, inner.Right - 13, inner.Bottom), colors_.SelectFrame);
            Frame(canvas, TRect(inner.Right - 14, inner.Top, inner.Right, inner.Bottom), colors_.SelectFrame);
        } else {
            Frame(canvas, inner, colors_.SelectFrame);
        }
    }
    if ((Button->MenuItem() || Button->DropdownMenu()) && selected)
        DrawTopItemFrame(Button, false, Sender->Color(), R, canvas);
    DefaultDraw = false;

    if (dropDown) DrawDropArrow(canvas, R.Right - 10, R.Top + (R.Height() - 3) / 2 + 1, clBlack);

    // Glyph.
    TImageList* images = nullptr;
    if (isHot && HasImage(Sender->HotImages(), Button->ImageIndex()))
        images = Sender->HotImages();
    else if (disabled && HasImage(Sender->DisabledImages(), Button->ImageIndex()))
        images = Sender->DisabledImages();
    else if (HasImage(Sender->Images(), Button->ImageIndex()))
        images = Sender->Images();
    TRect content = R;
    // Keeps the centred glyph and the caption clear of the arrow.
    if (dropDown) content.Right -= 12;
    Integer glyphWidth = 0;
    if (images) {
        TBitmap glyph;
        glyph.SetPixelFormat(pf24bit);
        glyph.SetSize(images->Width(), images->Height());
        // The bitmap's own bottom-left pixel fills it first: the colour the glyph's shadow leaves out.
        Fill(glyph.Canvas(), Rect(0, 0, images->Width(), images->Height()),
             glyph.Canvas()->Pixels(0, glyph.Height() - 1));
        images->Draw(glyph.Canvas(), 0, 0, Button->ImageIndex(), true);
        glyphWidth = glyph.Width();
        Integer x;
        if (!Sender->List()) {
            x = content.Left + (content.Width() - glyphWidth) / 2;
            // Rounds to an even position: a 16 pixel glyph in a content 23 wide starting at 0
            // gives 3, which becomes 2.
            x -= x % 2;
        } else {
            x = rtl ? content.Right - 3 - glyphWidth : content.Left + 3;
        }
        const TRect place(x, content.Top + 2, x + glyphWidth, content.Top + 2 + glyph.Height() + 6);
        DrawGlyph(Button, canvas, false, false, checked, !disabled && images != Sender->DisabledImages(), selected,
                  isHot, place, &glyph);
    }

    // Caption.
    if (Sender->ShowCaptions()) {
        TRect T = content;
        UINT flags = DT_SINGLELINE;
        const Integer textHeight = canvas->TextHeight(L"W");
        if (!Sender->List() || Button->MenuItem()) {
            // Leaves 6 pixels under the text. For a menu item this top is replaced below, where
            // the text is centred vertically instead.
            if (!Sender->List()) T.Top = T.Bottom - textHeight - 6;
            flags |= DT_CENTER;
        } else if (rtl) {
            T.Right -= glyphWidth + 7;
            flags |= DT_RIGHT;
        } else {
            // 3 pixels before the glyph and 3 after it. Without an image glyphWidth is 0 and only
            // the 6 pixels remain.
            T.Left += glyphWidth + 6;
            flags |= DT_LEFT;
        }
        if (rtl) flags |= DT_RTLREADING;
        if (Sender->List() || Button->MenuItem()) {
            T.Top = content.Top + (content.Height() - textHeight) / 2;
        }
        T.Bottom = T.Top + textHeight;
        DrawItemText(Button, Button->Caption(), flags, font_.get(), rtl, Button->MenuItem() != nullptr, false,
                     !disabled, isHot, T, canvas, String());
    }

    // The separator before this button (hidden buttons take no place on the
    // bar): refilled, with a line when its Tag asks.
    int index = Button->Index() - 1;
    while (index >= 0 && !Sender->Buttons(index)->Visible()) --index;
    // The index is -1 when this is the first button or all buttons before it are hidden.
    if (index >= 0) {
        TToolButton* before = Sender->Buttons(index);
        if (before->Style() == tbsSeparator || before->Style() == tbsDivider) {
            const TRect S = before->BoundsRect();
            if (!Sender->Transparent()) Fill(canvas, S, Sender->Color());
            if (before->Tag() > 0) {
                const Integer x = S.Left + S.Width() / 2;
                canvas->Pen()->SetColor(DarkenColor(Sender->Color(), 30));
                canvas->MoveTo(x, S.Top + 2);
                canvas->LineTo(x, S.Bottom - 1);
            }
        }
    }
}
