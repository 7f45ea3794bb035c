// Painter resources: indicator images, scroll-bar checkers, pins and the
// radio-button image cache.
#include "controls/foundation/painter_resources.h"

#include <array>

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/office11_colors.h"
#include "controls/foundation/office11_painter.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/units.h"
#include "framework/vcl/gdi_handles.h"

// Makes the bitmaps and image lists that drawing code asks for and keeps them in file-level
// pointers until shut-down. Images are built on first request, so a null pointer means "not asked
// for yet". A notifier created at start-up recolours the checkers and radio images that already
// exist when the system palette changes. A radio list first measures the system's glyph, turns it
// into a map of pixel classes, and then paints 128 images by giving every class a colour. Their
// order must agree with the index formula used for drawing.
QV_DEFINE_CLASS(TqxRadioButtonImageList) {}

namespace {

constexpr int kCheckBoxesBitmap = 32759;  // the system's check-box images (OBM_CHECKBOXES)

// Indexed by the dark flag: 0 is the light checker, 1 the dark one.
std::array<std::unique_ptr<TBitmap>, 2> patterns;
std::array<std::unique_ptr<TBitmap>, 2> pins;
std::unique_ptr<TImageList> indicators;
std::unique_ptr<TqxRadioButtonImageList> radioButtons;
std::unique_ptr<TqxSystemPaletteChangedNotifier> paletteNotifier;

// A 24-bit bitmap of the size, filled with the colour.
void Blank(TBitmap& bitmap, Integer width, Integer height, TColor color) {
    // With eight bits per channel a drawn colour reads back unchanged, which the exact comparisons
    // in Extent, isDot and BuildPattern rely on.
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
}

// Rows (or columns) of the cell that hold a pixel of the colour: first index and count.
std::pair<Integer, Integer> Extent(TBitmap& cell, bool columns, COLORREF color) {
    // The count is the number of matching lines, not the distance from first to last: hits in rows
    // 2 to 5 and in row 8 give {2, 5}. With no hit the result is {-1, 0}.
    Integer first = -1, count = 0;
    const Integer outer = columns ? cell.Width() : cell.Height();
    const Integer inner = columns ? cell.Height() : cell.Width();
    for (Integer i = 0; i < outer; ++i)
        for (Integer j = 0; j < inner; ++j)
            if (static_cast<COLORREF>(cell.Canvas()->Pixels(columns ? i : j, columns ? j : i)) == color) {
                if (first < 0) first = i;
                ++count;
                // One hit is enough for a line; going on would count it more than once.
                break;
            }
    return {first, count};
}

// Repaints an existing bitmap in place, so a pointer handed out earlier by ScrollBarPatternBitmap
// stays valid and shows the new colours.
void RefreshPattern(bool dark) {
    auto& bitmap = patterns[dark];
    if (!bitmap) bitmap = std::make_unique<TBitmap>();
    Blank(*bitmap, 8, 8, clBlack);
    for (Integer y = 0; y < 8; ++y)
        for (Integer x = 0; x < 8; ++x) {
            // Neighbours differ in parity, which makes the checker: (0, 0) is even and gets the
            // face colour or black, (1, 0) and (0, 1) are odd and get the other colour. Because 8
            // is even, the pattern also continues without a seam when tiled.
            const bool odd = (x + y) % 2 != 0;
            bitmap->Canvas()->SetPixels(x, y,
                                        dark ? (odd ? cl3DDkShadow : clBlack) : (odd ? clBtnHighlight : clBtnFace));
        }
}

// Rebuilds what depends on the system colours.
class TResourcePaletteHandler : public TObject {
public:
    void PaletteChanged(TObject*) {
        // A checker that was never requested is skipped, as it will read the current colours when
        // it is first made. Pins and indicators come from resources with a fixed white as
        // transparent colour, so they need no refresh.
        for (bool dark : {false, true})
            if (patterns[dark]) RefreshPattern(dark);
        if (radioButtons) radioButtons->Rebuild();
    }
} paletteHandler;

}  // namespace

// The bitmap stays owned here; callers must not free it or keep it past shut-down.
TBitmap* ScrollBarPatternBitmap(bool ADark) {
    if (!patterns[ADark]) RefreshPattern(ADark);
    return patterns[ADark].get();
}

// Unlike the palette handler, this also creates a checker that does not exist yet.
void RefreshScrollBarPatterns() {
    RefreshPattern(false);
    RefreshPattern(true);
}

// The images below come from the program's resources on first use: most runs
// draw none of them, and what they look like does not depend on when they are read.
TBitmap* PinBitmap(bool APinned) {
    if (!pins[APinned]) {
        // Indexed by APinned: false takes the first name, true the second.
        static const wchar_t* const pinNames[] = {L"QX_AUTOHIDEON", L"QX_AUTOHIDEOFF"};
        // Loaded into a local first, so if loading throws, the slot stays empty and the next call
        // tries again.
        auto pin = std::make_unique<TBitmap>();
        pin->LoadFromResourceName(GetModuleHandleW(nullptr), pinNames[APinned]);
        pin->SetTransparentColor(clWhite);
        pin->SetTransparent(true);
        pins[APinned] = std::move(pin);
    }
    return pins[APinned].get();
}

TImageList* IndicatorImages() {
    if (!indicators) {
        // The order here is the meaning of AIndex in DrawIndicatorBitmap: 0 is QX_ARROWBITMAP, 4
        // is QX_MULTIARROWBITMAP.
        static const wchar_t* const indicatorNames[] = {L"QX_ARROWBITMAP", L"QX_EDITBITMAP", L"QX_INSERTBITMAP",
                                                        L"QX_MULTIDOTBITMAP", L"QX_MULTIARROWBITMAP"};
        std::unique_ptr<TImageList> images;
        for (const wchar_t* name : indicatorNames) {
            TBitmap bitmap;
            bitmap.LoadFromResourceName(GetModuleHandleW(nullptr), name);
            // The first bitmap sets the cell size of the list, so the others have to be of the
            // same size to fill one cell each.
            if (!images) images = std::make_unique<TImageList>(nullptr, bitmap.Width(), bitmap.Height());
            images->AddMasked(&bitmap, clWhite);
        }
        // Published only once complete; an exception part-way leaves no short list behind with
        // missing indexes.
        indicators = std::move(images);
    }
    return indicators.get();
}

void DrawIndicatorBitmap(TqxCanvas* ACanvas, const TRect& R, Integer AIndex) {
    // The local name hides the file-level pointer; going through the function makes sure the list
    // is loaded.
    TImageList* indicators = IndicatorImages();
    if (AIndex < 0 || AIndex >= indicators->Count()) return;
    // Centred by halving what is left over: in an R from 10 to 30, an image 11 wide starts at (40
    // - 11) / 2 = 14. An image larger than R sticks out on both sides, as nothing clips it here.
    indicators->Draw(ACanvas->Canvas(), (R.Left + R.Right - indicators->Width()) / 2,
                     (R.Top + R.Bottom - indicators->Height()) / 2, AIndex);
}

// ---------------------------------------------------------------- radio buttons

TqxRadioButtonImageList::TqxRadioButtonImageList() {
    // The order matters: MeasureGlyph sets the size and the dot, BuildPattern needs both, and Fill
    // needs the pattern, the image list and the finished mask.
    MeasureGlyph();
    BuildPattern();
    images_ = std::make_unique<TImageList>(nullptr, width_, height_);
    images_->SetMasked(true);
    // The mask: black (visible) inside the circle.
    mask_.SetMonochrome(true);
    mask_.SetSize(width_, height_);
    TCanvas* canvas = mask_.Canvas();
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, width_, height_));
    canvas->Brush()->SetColor(clBlack);
    canvas->Pen()->SetColor(clBlack);
    // The same rounded rectangle as the ring in BuildPattern, so the mask's edge and the outer
    // ring fall on the same pixels. Change both together.
    canvas->RoundRect(0, 0, width_, height_, width_ - 1, height_ - 1);
    Fill();
}

TqxRadioButtonImageList::~TqxRadioButtonImageList() = default;

// Draws the system's radio button twice: its mask gives the glyph's extent, its checked image the
// dot.
void TqxRadioButtonImageList::MeasureGlyph() {
    TGdiObject<HBITMAP> boxes(LoadBitmapW(nullptr, MAKEINTRESOURCEW(kCheckBoxesBitmap)));
    BITMAP info{};
    Integer cellWidth = 13, cellHeight = 13;
    if (boxes && GetObjectW(boxes, sizeof(info), &info)) {
        // The sheet holds four columns and three rows, so 52 x 39 gives cells of 13 x 13. If it
        // can't be loaded, 13 x 13 is assumed.
        cellWidth = info.bmWidth / 4;
        cellHeight = info.bmHeight / 3;
    }
    TBitmap cell;
    Blank(cell, cellWidth, cellHeight, clBlack);
    RECT r{0, 0, cellWidth, cellHeight};
    DrawFrameControl(cell.Canvas()->Handle(), &r, DFC_BUTTON, DFCS_BUTTONRADIOMASK | DFCS_FLAT);
    // Black pixels of the mask are taken as the glyph. Columns give left and width, rows give top
    // and height.
    auto [left, width] = Extent(cell, true, 0);
    auto [top, height] = Extent(cell, false, 0);
    if (left < 0 || width < 5 || height < 5) {
        // No usable glyph: the whole cell.
        left = top = 0;
        width = cellWidth;
        height = cellHeight;
    }
    width_ = width;
    height_ = height;

    // The dot: the window-text pixels around the middle of a checked glyph.
    Blank(cell, cellWidth, cellHeight, clBlack);
    DrawFrameControl(cell.Canvas()->Handle(), &r, DFC_BUTTON, DFCS_BUTTONRADIOIMAGE | DFCS_CHECKED | DFCS_FLAT);
    const COLORREF text = ColorToRGB(clWindowText);
    // The bounds end the searches below at the cell's edge, even if every pixel has the text
    // colour.
    auto isDot = [&](Integer x, Integer y) {
        return x >= 0 && y >= 0 && x < cellWidth && y < cellHeight &&
               static_cast<COLORREF>(cell.Canvas()->Pixels(x, y)) == text;
    };
    // The searches start just up and left of the middle, and the bottom and right ends are
    // exclusive. For a 12 x 12 glyph at 0, 0 the probe column is 5 and the start row 4; a dot in
    // rows 4 to 7 gives top 4 and bottom 8. The result is stored relative to the glyph, not to the
    // cell.
    const Integer column = left + width_ / 2 - 1;
    const Integer row = top + height_ / 2 - 1;
    Integer dotTop = top + height_ / 2 - 2, dotBottom = dotTop;
    while (isDot(column, dotTop - 1)) --dotTop;
    while (isDot(column, dotBottom)) ++dotBottom;
    Integer dotLeft = left + width_ / 2 - 2, dotRight = dotLeft;
    while (isDot(dotLeft - 1, row)) --dotLeft;
    while (isDot(dotRight, row)) ++dotRight;
    if (dotBottom - dotTop < 2 || dotRight - dotLeft < 2) {
        // The platform draws no dot we can find: a third of the glyph, centred.
        const Integer side = std::max<Integer>(2, width_ / 3);
        // For a glyph 12 wide the side is 4 and the dot runs from 4 to 8. The minimum of 2 keeps a
        // dot visible on tiny glyphs.
        dot_ = Bounds((width_ - side) / 2, (height_ - side) / 2, side, side);
    } else
        dot_ = TRect(dotLeft - left, dotTop - top, dotRight - left, dotBottom - top);
}

// Classifies pixels in layers, later ones overwriting earlier ones: outer ring, body, inner ring,
// dot.
void TqxRadioButtonImageList::BuildPattern() {
    const Integer w = width_, h = height_;
    pattern_.assign(static_cast<size_t>(w * h), 0);
    auto at = [&](Integer x, Integer y) -> Byte& { return pattern_[static_cast<size_t>(y * w + x)]; };
    // True strictly below the diagonal from bottom left to top right, cross-multiplied to avoid
    // fractions. With w = h = 12 it means row + column > 11: row 6, column 6 gives 55 < 66, true;
    // row 5, column 6 gives 55 < 55, false.
    auto lowerRight = [&](Integer row, Integer column) { return (h - 1) * (w - column - 1) < row * (w - 1); };

    TBitmap ring;
    Blank(ring, w, h, clWhite);
    ring.Canvas()->Brush()->SetStyle(bsClear);
    ring.Canvas()->Pen()->SetColor(clBlack);
    ring.Canvas()->RoundRect(0, 0, w, h, w - 1, h - 1);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            if (ring.Canvas()->Pixels(x, y) == 0) at(x, y) = lowerRight(y, x) ? 2 : 1;

    // Fills from the middle outwards until something already classified is met, so the corners
    // outside the ring stay 0. The top and bottom rows belong to the ring and are left out.
    for (Integer y = 1; y < h - 1; ++y) {
        for (Integer x = w / 2 - 1; x >= 0 && at(x, y) == 0; --x) at(x, y) = 5;
        for (Integer x = w / 2; x < w && at(x, y) == 0; ++x) at(x, y) = 5;
    }

    // Takes column before row, the reverse of lowerRight. Pixels right on the diagonal are split
    // by halves: at 12 x 12, column 6 in row 5 becomes 4, column 5 in row 6 becomes 3.
    auto inner = [&](Integer column, Integer row) {
        const bool lower =
            lowerRight(row, column) || ((h - 1) * (w - column - 1) == row * (w - 1) && column > w / 2 - 1);
        at(column, row) = lower ? 4 : 3;
    };
    // Tests for the outer ring only, because the walks below must pass over pixels already turned
    // into 3 or 4.
    auto isRing = [&](Integer x, Integer y) { return at(x, y) == 1 || at(x, y) == 2; };
    // Walks from the middle to the ring and marks the last pixel before it; the rows next to the
    // top and bottom are marked whole. If the middle pixel is itself ring, last stays -1 and
    // nothing is marked.
    for (Integer y = 1; y < h - 1; ++y) {
        const bool whole = y == 1 || y == h - 2;
        for (Integer step : {-1, 1}) {
            Integer last = -1;
            for (Integer x = step < 0 ? w / 2 - 1 : w / 2; x >= 0 && x < w && !isRing(x, y); x += step) {
                if (whole) inner(x, y);
                last = x;
            }
            if (last >= 0) inner(last, y);
        }
    }
    // The same by columns. Where the ring runs nearly flat, one pixel per row and side would leave
    // gaps, and this pass closes them.
    for (Integer x = 1; x < w - 1; ++x) {
        const bool whole = x == 1 || x == w - 2;
        for (Integer step : {-1, 1}) {
            Integer last = -1;
            for (Integer y = step < 0 ? h / 2 - 1 : h / 2; y >= 0 && y < h && !isRing(x, y); y += step) {
                if (whole) inner(x, y);
                last = y;
            }
            if (last >= 0) inner(x, last);
        }
    }

    // Drawn last so that the dot wins over body and inner ring wherever they overlap.
    TBitmap dot;
    Blank(dot, w, h, clWhite);
    dot.Canvas()->Brush()->SetColor(clBlack);
    dot.Canvas()->Pen()->SetColor(clBlack);
    dot.Canvas()->RoundRect(dot_.Left, dot_.Top, dot_.Right, dot_.Bottom, dot_.Width() - 1, dot_.Height() - 1);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x)
            if (dot.Canvas()->Pixels(x, y) == 0) at(x, y) = 6;
}

// Packs the arguments into 0 to 127. Kind 2, state 3, checked, second highlight and no focus give
// 2 + 4 + 16 + 32 = 54. AState may be at most 4 and AKind at most 3, as larger values run into the
// next field.
Integer TqxRadioButtonImageList::ImageIndex(Integer AKind, Integer AState, bool AChecked, bool AFocused,
                                            bool ASecondHighlight) {
    if (AState < 1) AState = 1;  // the default state looks normal
    return (AState - 1) + 4 * AChecked + 8 * AKind + 32 * ASecondHighlight + 64 * AFocused;
}

// The nesting of the loops, state innermost and focus outermost, yields the order ImageIndex
// computes. Reordering them, or skipping an image, would make Draw pick wrong ones.
void TqxRadioButtonImageList::Fill() {
    enum { normal = 1, hot = 2, pressed = 3, disabled = 4 };
    const auto* office11 = TqxCustomLookAndFeelPainterClass::Of<TqxOffice11LookAndFeelPainter>().ClassOps();
    TBitmap image;
    image.SetPixelFormat(pf32bit);
    image.SetSize(width_, height_);
    for (int focused = 0; focused < 2; ++focused)
        for (int second = 0; second < 2; ++second)
            for (int kind = 0; kind < 4; ++kind)
                for (int checked = 0; checked < 2; ++checked)
                    for (int state = normal; state <= disabled; ++state) {
                        TColor body, ring = clBtnShadow;
                        // Used for kind 2 only. Focus highlights even a disabled button, the
                        // second highlight does not.
                        const bool highlighted =
                            focused || state == hot || state == pressed || (second && state != disabled);
                        if (kind == 3) {
                            body = state == normal ? clWindow
                                                   : office11->ButtonFaceColor(static_cast<TqxButtonState>(state));
                            ring = state == disabled                      ? Office11DisabledTextColor()
                                   : focused || second || state != normal ? Office11SelectedFrameColor()
                                                                          : clBtnText;
                        } else if (state == disabled)
                            body = clBtnFace;
                        else if (kind == 2)
                            body = state == hot       ? UltraFlatHotColor()
                                   : state == pressed ? UltraFlatPressedColor()
                                                      : clWindow;
                        else
                            body = state == pressed ? clBtnFace : clWindow;
                        // Replaces the default ring for kind 2, whatever branch chose the body
                        // above.
                        if (kind == 2) ring = highlighted ? clHighlight : clBtnShadow;
                        TColor colours[7];
                        // From here the index is the pixel class from BuildPattern. Class 0 lies
                        // outside the mask's circle, and black there adds nothing when the masked
                        // image is combined with the background.
                        colours[0] = clBlack;
                        // Kinds 0 and 1 look sunken, with a dark upper left and a light lower
                        // right. Kinds 2 and 3 get a ring of one colour, and their inner ring
                        // takes the body colour and so disappears.
                        colours[1] = kind <= 1 ? clBtnShadow : ring;
                        colours[2] = kind <= 1 ? clBtnHighlight : ring;
                        colours[3] = kind == 0 ? cl3DLight : kind == 1 ? cl3DDkShadow : body;
                        colours[4] = kind <= 1 ? cl3DLight : body;
                        colours[5] = body;
                        // Unchecked images paint the dot in the body colour, so one pattern serves
                        // both cases.
                        colours[6] = !checked            ? body
                                     : state == disabled ? (kind == 3 ? Office11DisabledTextColor() : clBtnShadow)
                                                         : clWindowText;
                        uint32_t rgb[7];
                        for (int i = 0; i < 7; ++i) {
                            const COLORREF c = ColorToRGB(colours[i]);
                            // A COLORREF keeps red in the low byte, a 32-bit bitmap pixel keeps
                            // blue there, so the two are swapped: 0x0080FF becomes 0xFF8000.
                            rgb[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                        }
                        for (Integer y = 0; y < height_; ++y) {
                            auto* row = static_cast<uint32_t*>(image.ScanLine(y));
                            for (Integer x = 0; x < width_; ++x) row[x] = rgb[PatternAt(x, y)];
                        }
                        images_->Add(&image, &mask_);
                    }
}

void TqxRadioButtonImageList::Rebuild() {
    // Fill appends, so without clearing, the old images would keep indexes 0 to 127 and go on
    // being drawn. Size, pattern and mask do not depend on colours and are kept.
    images_->Clear();
    Fill();
}

void TqxRadioButtonImageList::Draw(TqxCanvas* ACanvas, Integer X, Integer Y, Integer AKind, Integer AState,
                                   bool AChecked, bool AFocused, TColor ABkColor, bool ASecondHighlight) {
    const Integer index = ImageIndex(AKind, AState, AChecked, AFocused, ASecondHighlight);
    if (ABkColor == clDefault) {
        images_->Draw(ACanvas->Canvas(), X, Y, index);
        return;
    }
    // Background and glyph are put together off screen and copied in one step, so the bare square
    // never shows. The corners outside the circle end up in ABkColor.
    TBitmap square;
    Blank(square, width_, height_, ABkColor);
    images_->Draw(square.Canvas(), 0, 0, index);
    ACanvas->CopyRect(Bounds(X, Y, width_, height_), square.Canvas(), Rect(0, 0, width_, height_));
}

TqxRadioButtonImageList* GetRadioButtonImageList() {
    if (!radioButtons) radioButtons = std::make_unique<TqxRadioButtonImageList>();
    return radioButtons.get();
}

// ---------------------------------------------------------------- start-up and shut-down

namespace {

void StartPainterResources() {
    // Connected before any image exists, which is why the handler tests its pointers.
    paletteNotifier = std::make_unique<TqxSystemPaletteChangedNotifier>(true);
    paletteNotifier->OnSystemPaletteChanged = TNotifyEvent(&paletteHandler, &TResourcePaletteHandler::PaletteChanged);
}

void StopPainterResources() {
    // The notifier goes first, so that no palette change can reach the handler while the images
    // are being released.
    paletteNotifier.reset();
    for (auto& pin : pins) pin.reset();
    for (auto& pattern : patterns) pattern.reset();
    indicators.reset();
    radioButtons.reset();
}

}  // namespace

QV_UNIT(kUnitControlsFoundation + 5, ControlsPainterResources, StartPainterResources, StopPainterResources);
