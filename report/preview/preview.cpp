/*
 * Shows the prepared pages of a report in a scrollable, zoomable panel with mouse tools, keyboard
 * control and text search. The page list keeps unscaled page positions, the workspace scales them
 * to paint and hit-test, and the preview owns zoom, page number and the link to the report.
 * Changed pages or zoom modes go through RebuildPageList and then UpdateZoom, which sets the
 * scroll ranges and repaints. Two workspace flags, NoScroll and ShowingPage, keep scrolling and
 * page number from driving each other in a loop. Search state is a single object shared between
 * the previews.
 */
#include "report/preview/preview.h"

#include "framework/vcl/tree_view.h"

#include <algorithm>
#include <cmath>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/metafile.h"
#include "report/forms/report_dialogs.h"
#include "report/model/pages.h"
#include "report/prepared/page_output.h"
#include "report/prepared/page_printing.h"
#include "report/prepared/preview_pages.h"
#include "report/preview/page_settings_form.h"
#include "report/support/report_resources.h"

QV_DEFINE_CLASS(TrpPreviewWorkspace) {}
QV_DEFINE_CLASS(TrpPreview) {
    using T = TrpPreview;
    c.Publish(L"Align");
    // The default equals kGrey, with which the constructor fills backColor_. In VCL fashion a
    // value equal to its default is left out when the form is stored, so the two must change
    // together.
    c.Property(L"BackColor", &T::BackColor, &T::SetBackColor).Type(TypeInfoTColor()).Default(0x808080);
    c.Property(L"FrameColor", &T::FrameColor, &T::SetFrameColor).Type(TypeInfoTColor()).Default(clBlack);
    c.Property(L"OutlineVisible", &T::OutlineVisible, &T::SetOutlineVisible).Default(false);
    c.Property(L"OutlineWidth", &T::OutlineWidth, &T::SetOutlineWidth).Default(120);
}

namespace {

// The same value as the published BackColor default; the workspace also takes it as its own
// colour, used to fill the window while no Preview is set.
constexpr TColor kGrey = 0x808080;
// Pages drawn around the first visible one at most.
constexpr Integer kPaintedPages = 41;

// Halves away from zero (Round in arithmetic.h takes them to even).
Integer RoundAway(Extended Value) { return static_cast<Integer>(std::lround(static_cast<double>(Value))); }

TRect Shifted(const TRect& R, Integer DX, Integer DY) {
    return TRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY);
}

}  // namespace

// ---- page list ----

void TrpPreviewPageList::Clear() {
    items_.clear();
    maxWidth_ = 0;
}

// Columns and tops already stored depend on the row length, so a change empties the list. Set this
// before adding pages; an unchanged value keeps them.
void TrpPreviewPageList::SetPagesPerRow(Integer Value) {
    if (Value == pagesPerRow_) return;
    pagesPerRow_ = Value;
    Clear();
}

// Appends a page to the last row, or starts a new row when that one is full. Sizes are unscaled
// and clamped to 0..65535, the range of a Word. Positions derive from the page before, so pages
// must arrive in order.
void TrpPreviewPageList::Add(Integer Width, Integer Height) {
    TItem item{0, static_cast<Word>(std::clamp<Integer>(Height, 0, 0xFFFF)),
               static_cast<Word>(std::clamp<Integer>(Width, 0, 0xFFFF)), kGap};
    if (!items_.empty()) {
        const TItem& previous = items_.back();
        if (previous.Column < pagesPerRow_ - 1) {
            item.Column = previous.Column + 1;
            item.Top = previous.Top;
        } else {
            // A new row starts below the tallest page of the row before, not just below the last
            // one. Two per row with heights 1000 and 1200 put the third page at the old top + 1200
            // + kGap.
            Integer tallest = 0;
            for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
                tallest = std::max<Integer>(tallest, it->Height);
                if (it->Column == 0) break;
            }
            item.Top = previous.Top + tallest + kGap;
        }
    }
    items_.push_back(item);
    // Walks back to column 0 to measure the row that just grew. Each page counts with one gap, and
    // maxWidth_ keeps the widest row so far, still unscaled.
    Integer rowWidth = 0;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        rowWidth += it->Width + kGap;
        if (it->Column == 0) break;
    }
    maxWidth_ = std::max(maxWidth_, rowWidth);
}

// Binary search for the last page whose scaled top is at or above Y, relying on tops never
// decreasing along the list. Pages of one row share a top, so the row's last page is returned. The
// result is -1 when Y lies above the first page or the list is empty.
Integer TrpPreviewPageList::PageAtOffset(Integer Y, bool Exact, Extended Zoom) const {
    Integer low = 0, high = Count() - 1, found = -1;
    while (low <= high) {
        const Integer middle = (low + high) / 2;
        // Unless Exact, a page counts once it starts within a fifth of its scaled height below Y.
        // At zoom 1 a page 1000 high with top 1010 is already chosen at Y = 810, so the page
        // number turns before the page reaches the view's top.
        const Integer slack = Exact ? 0 : RoundAway(Zoom * items_[middle].Height / 5);
        if (items_[middle].Top * Zoom <= Y + slack) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return found;
}

// Gives the scaled box of a page before scrolling is subtracted; callers that need window
// coordinates shift it by the scroll position. An index outside the list yields a default box of
// 794 by 1123, so callers need no check for an empty list.
TRect TrpPreviewPageList::PageBounds(Integer Index, Integer ClientWidth, Extended Zoom) const {
    if (Index < 0 || Index >= Count()) {
        const Integer left = ClientWidth >= 794 * Zoom ? RoundAway((ClientWidth - 794 * Zoom) / 2) : kGap;
        const Integer top = RoundAway(kGap * Zoom);
        return TRect(left, top, left + RoundAway(794 * Zoom), top + RoundAway(1123 * Zoom));
    }
    const TItem& item = items_[Index];
    // Pages of a row are adjacent in the list, so stepping back by the column number reaches the
    // row's first page.
    const Integer first = Index - item.Column;
    Integer rowWidth = item.Width;
    // With several pages per row the whole row is centred, so its width is summed up to the next
    // page in column 0, with gaps only between pages.
    if (pagesPerRow_ > 1) {
        rowWidth = 0;
        for (Integer i = first; i < Count() && (i == first || items_[i].Column != 0); ++i)
            rowWidth += items_[i].Width + (i == first ? 0 : kGap);
    }
    Integer before = 0;
    for (Integer i = first; i < Index; ++i) before += items_[i].Width + kGap;
    // A row that fits is centred, otherwise it starts at kGap. One page 800 wide in a client of
    // 1000 begins at 100 with zoom 1 and at kGap with zoom 2. The pages before it in the row are
    // then added, scaled together with their gaps.
    const Integer left = (ClientWidth >= Zoom * rowWidth ? RoundAway((ClientWidth - Zoom * rowWidth) / 2) : kGap) +
                         RoundAway(Zoom * before);
    const Integer top = RoundAway(Zoom * item.Top);
    return TRect(left, top, left + RoundAway(Zoom * item.Width), top + RoundAway(Zoom * item.Height));
}

// Width comes from the widest row and height from the bottom of the last page, both scaled.
// UpdateScrollRanges adds the closing gap.
TPoint TrpPreviewPageList::Extent(Integer ClientWidth, Extended Zoom) const {
    if (items_.empty()) return TPoint(0, 0);
    return TPoint(RoundAway(Zoom * maxWidth_), PageBounds(Count() - 1, ClientWidth, Zoom).Bottom);
}

// ---- workspace ----

TrpPreviewWorkspace::TrpPreviewWorkspace(TComponent* AOwner) : TrpScrollWin(AOwner) {
    SetColor(kGrey);
    SetLargeChange(300);
    SetSmallChange(8);
}

TrpPreviewWorkspace::~TrpPreviewWorkspace() = default;

// Resets the index along with the picture, so FindNext records the page afresh even when it
// searches the same page number again.
void TrpPreviewWorkspace::ForgetSearchPicture() {
    searchPicture_.reset();
    searchPictureIndex_ = -1;
}

// Moves the pixels already on screen and invalidates only the strip that comes into view. Going
// from position 100 to 130 gives a delta of -30, which shifts the content left.
void TrpPreviewWorkspace::HorzPositionChanged() {
    const Integer delta = lastHorz_ - HorzPosition();
    lastHorz_ = HorzPosition();
    if (HandleAllocated())
        ScrollWindowEx(Handle(), delta, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

void TrpPreviewWorkspace::VertPositionChanged() {
    const Integer delta = lastVert_ - VertPosition();
    lastVert_ = VertPosition();
    if (HandleAllocated())
        ScrollWindowEx(Handle(), 0, delta, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    // While ShowingPage is set, SetPageNo or ShowPageAt is moving the view and has chosen the page
    // number itself, so it must not be derived again from the position.
    if (!Preview || ShowingPage) return;
    // NoScroll makes SetPageNo take the number without moving the view; otherwise scrolling within
    // a page would snap back to that page's top.
    NoScroll = true;
    TScopeExit done([&] { NoScroll = false; });
    // Above the first page PageAtOffset returns -1, which becomes 0 here and is raised to 1 by
    // SetPageNo when there are pages.
    Preview->SetPageNo(PageList.PageAtOffset(VertPosition(), false, Preview->Zoom()) + 1);
}

// Returns the pages only while their pictures may be cached: not locked, not being prepared, no
// engine running and at least one page listed. Pages of a class other than TrpPreviewPages also
// give null, and the caller then draws directly.
TrpPreviewPages* TrpPreviewWorkspace::KeepablePages() const {
    if (!Preview || Preview->Locked() || Preview->Working() || PageList.Count() == 0) return nullptr;
    TrpReport* report = Preview->Report();
    if (report && report->Engine() && report->Engine()->Running) return nullptr;
    return dynamic_cast<TrpPreviewPages*>(Preview->PreviewPages());
}

// Collects the pages that overlap the view vertically, with boxes already in window coordinates.
// Preview must be set. WMPaint and Paint both use it, so they judge the same pages.
std::vector<TrpPreviewWorkspace::TShownPage> TrpPreviewWorkspace::ShownPages() {
    std::vector<TShownPage> shown;
    const Extended zoom = Preview->Zoom();
    // Pages around the one at the view's top: the others of its row lie before it.
    const Integer atTop = PageList.PageAtOffset(VertPosition(), false, zoom);
    // The window reaches 20 pages to either side of the one at the top: page index 100 gives 80 to
    // 120, clipped to the list. This bounds the work of a paint when the zoom is so small that
    // very many pages would fit.
    const Integer first = std::max<Integer>(0, atTop - kPaintedPages / 2);
    const Integer last = std::min(PageList.Count() - 1, std::max<Integer>(atTop, 0) + kPaintedPages / 2);
    const Integer bottom = ClientHeight();
    for (Integer i = first; i <= last; ++i) {
        const TRect r = Shifted(PageList.PageBounds(i, ClientWidth(), zoom), -HorzPosition(), -VertPosition());
        if (r.Top > bottom || r.Bottom < 0) continue;
        shown.push_back({i, r});
    }
    return shown;
}

// Pages shown from their kept pictures are copied whole onto a background that
// leaves them out: nothing flickers, so the paint needs no buffer then.
void TrpPreviewWorkspace::WMPaint(TWMPaint& Message) {
    // Buffering is skipped only for a paint that brings no DC of its own and whose pages can come
    // from kept pictures.
    bool unbuffered = !Message.DC && DoubleBuffered() && KeepablePages();
    if (unbuffered) {
        // A page over this limit gets no picture from PagePicture and would be drawn straight to
        // the window, so a single one is enough to keep the buffer.
        for (const TShownPage& page : ShownPages())
            if (static_cast<Int64>(page.Box.Width() + 1) * (page.Box.Height() + 1) > kPicturePixels) unbuffered = false;
    }
    if (!unbuffered) {
        TrpScrollWin::WMPaint(Message);
        return;
    }
    // Switched off just for the inherited paint; the scope guard turns it back on even when
    // painting throws.
    SetDoubleBuffered(false);
    TScopeExit buffered([this] { SetDoubleBuffered(true); });
    TrpScrollWin::WMPaint(Message);
}

void TrpPreviewWorkspace::Paint() {
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    canvas->Brush()->SetColor(Preview ? Preview->BackColor() : Color());
    TrpCustomPreviewPages* pages = Preview ? Preview->PreviewPages() : nullptr;
    // While the preview is locked its pages may be in the middle of a change, so nothing is read
    // from them and only the background is filled.
    if (!Preview || Preview->Locked() || !pages || PageList.Count() == 0) {
        canvas->FillRect(client);
        return;
    }
    const Extended zoom = Preview->Zoom();
    // Pictures are kept only of pages that no longer change.
    TrpPreviewPages* keep = KeepablePages();
    // Everything a kept picture depends on: the pages object, its revision, the zoom and both
    // colours. If one differs from the last paint, all pictures are dropped before any is reused.
    const TPicturesOf of{keep, keep ? keep->Revision() : 0, zoom, Preview->BackColor(), Preview->FrameColor()};
    if (!keep || !(of == picturesOf_)) {
        ForgetPagePictures();
        if (keep) picturesOf_ = of;
    }
    // The background around the pages, then each page with its frame and shadow.
    const std::vector<TShownPage> shown = ShownPages();
    TGdiObject<HRGN> around(CreateRectRgn(client.Left, client.Top, client.Right, client.Bottom));
    for (const TShownPage& page : shown) {
        const TRect& r = page.Box;
        // One pixel is added to the right and below because DrawPage puts the shadow lines there.
        // The cut-out has to match the size of the kept picture, or a strip would stay unpainted
        // or be painted twice.
        TGdiObject<HRGN> box(CreateRectRgn(r.Left, r.Top, r.Right + 1, r.Bottom + 1));
        CombineRgn(around.Get(), around.Get(), box.Get(), RGN_DIFF);
    }
    FillRgn(canvas->Handle(), around.Get(), canvas->Brush()->Handle());
    for (const TShownPage& page : shown) {
        const Integer index = page.Index;
        const TRect& r = page.Box;
        if (TBitmap* picture = keep ? PagePicture(keep, index, r) : nullptr)
            canvas->Draw(r.Left, r.Top, picture);
        else
            DrawPage(canvas, pages, index, r);
        const TrpPreview::TSearch& search = TrpPreview::Search();
        if (search.Found && search.FoundPage == index) {
            const TRect& f = search.FoundRect;
            // Inverts the found text by drawing XOR lines over it. FoundRect is in unscaled page
            // coordinates, hence the zoom. It is drawn on the window after the page, so the kept
            // picture stays free of the highlight.
            canvas->Pen()->SetColor(clWhite);
            canvas->Pen()->SetMode(pmXor);
            for (Integer y = RoundAway(f.Top * zoom); y <= RoundAway(f.Bottom * zoom); ++y) {
                canvas->MoveTo(r.Left + RoundAway(f.Left * zoom) - 1, r.Top + y);
                canvas->LineTo(r.Left + RoundAway(f.Right * zoom) + 1, r.Top + y);
            }
            // The pen is shared with DrawPage, which would draw the next page's frame inverted if
            // XOR mode stayed on.
            canvas->Pen()->SetMode(pmCopy);
        }
    }
}

// Draws frame, shadow and content of one page. Box may be in window or bitmap coordinates, so the
// direct and the cached way look the same.
void TrpPreviewWorkspace::DrawPage(TCanvas* Canvas, TrpCustomPreviewPages* Pages, Integer Index, const TRect& Box) {
    Canvas->Pen()->SetColor(Preview->FrameColor());
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Rectangle(Box.Left, Box.Top, Box.Right, Box.Bottom);
    // Rectangle leaves out its right and bottom edges, so these lines at Box.Right and Box.Bottom
    // fall just outside the frame and form the shadow.
    Canvas->MoveTo(Box.Left + 1, Box.Bottom);
    Canvas->LineTo(Box.Right, Box.Bottom);
    Canvas->LineTo(Box.Right, Box.Top + 1);
    PaintPreparedPage(Pages, Index, Canvas, Preview->Zoom(), Preview->Zoom(), Box.Left, Box.Top);
}

// Resets the key too, so the next paint that can keep pictures finds a mismatch and records its
// own key again.
void TrpPreviewWorkspace::ForgetPagePictures() {
    pictures_.clear();
    picturesOf_ = TPicturesOf();
}

// Returns the picture of a page, drawing it first if none of the right size is kept. Null means
// the caller must draw the page itself. The list owns the bitmap, and a later call may evict it,
// so the pointer is for immediate use.
TBitmap* TrpPreviewWorkspace::PagePicture(TrpPreviewPages* Pages, Integer Index, const TRect& Box) {
    // The box takes the shadow to the right of and below the page.
    const Integer width = Box.Width() + 1, height = Box.Height() + 1;
    auto kept =
        std::find_if(pictures_.begin(), pictures_.end(), [&](const TPagePicture& p) { return p.Index == Index; });
    if (kept != pictures_.end() && kept->Bitmap->Width() == width && kept->Bitmap->Height() == height) {
        // Moves the hit to the front while the others keep their order, so the list stays sorted
        // from most to least recently used.
        std::rotate(pictures_.begin(), kept, kept + 1);
        return pictures_.front().Bitmap.get();
    }
    if (kept != pictures_.end()) pictures_.erase(kept);
    // Widened to 64 bits before multiplying, as a large zoom can push width times height beyond
    // the range of Integer.
    if (static_cast<Int64>(width) * height > kPicturePixels) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    try {
        bitmap->SetSize(width, height);
    } catch (const EOutOfResources&) {
        // Drawn each time instead.
        return nullptr;
    }
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetColor(Preview->BackColor());
    // The frame and shadow leave the top right and bottom left corner pixels uncovered; they must
    // show the background colour once the picture is copied to the window.
    canvas->FillRect(TRect(0, 0, width, height));
    DrawPage(canvas, Pages, Index, TRect(0, 0, Box.Width(), Box.Height()));
    pictures_.insert(pictures_.begin(), TPagePicture{Index, std::move(bitmap)});
    // The least recently used go when the pictures grow too large.
    Int64 pixels = 0;
    // The new picture is at the front and passed the size check above, so the running sum can only
    // exceed the limit at a later entry and the returned picture survives.
    for (auto it = pictures_.begin(); it != pictures_.end(); ++it) {
        pixels += static_cast<Int64>(it->Bitmap->Width()) * it->Bitmap->Height();
        if (pixels > kPicturePixels) {
            pictures_.erase(it, pictures_.end());
            break;
        }
    }
    return pictures_.front().Bitmap.get();
}

// Finds the page at a window position, or -1 above the first page. The search is by height only,
// so a point in the gap below or beside a page still yields that page; the hit test gets the exact
// position.
Integer TrpPreviewWorkspace::PageUnder(Integer X, Integer Y) {
    const Extended zoom = Preview->Zoom();
    Integer index = PageList.PageAtOffset(Y + VertPosition(), true, zoom);
    // With two pages per row the search returns the right-hand one, so a point left of its edge
    // belongs to the page before. One step back is enough because a row holds no more than two.
    if (Preview->ZoomMode() == zmManyPages && index > 0) {
        TRect r = PageList.PageBounds(index, ClientWidth(), zoom);
        if (X + HorzPosition() < r.Left) --index;
    }
    return index;
}

// Passes a move or click to the objects on the page and carries out what they answer: cursor, jump
// to a page, repaint and status text.
void TrpPreviewWorkspace::ForwardMouse(Integer X, Integer Y, bool Click, TMouseButton Button, TShiftState Shift) {
    const Integer index = PageUnder(X, Y);
    if (index < 0) return;
    TRect r = PageList.PageBounds(index, ClientWidth(), Preview->Zoom());
    r = Shifted(r, -HorzPosition(), -VertPosition());
    const TrpHitResult hit =
        HitTestPreparedPage(Preview->PreviewPages(), index, X, Y, Click, r.Top, r.Left, Preview->Zoom(), Button, Shift);
    const TCursor tool = Preview->Tool() == 0 ? crHand : Preview->Tool() == 1 ? crZoom : crDefault;
    // A cursor set by the object under the mouse wins; otherwise the one of the current tool is
    // restored, since an earlier move may have changed it.
    SetCursor(hit.Cursor != crDefault ? hit.Cursor : tool);
    if (hit.GoToPage > 0) Preview->ShowPageAt(hit.GoToPage, hit.GoToTop < 0 ? 0 : hit.GoToTop);
    if (hit.Repaint) Invalidate();
    // Last: it lets pending messages through.
    if (hit.Tested && Preview->Report()) Preview->Report()->ShowStatusText(hit.StatusText);
}

void TrpPreviewWorkspace::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TrpScrollWin::MouseDown(Button, Shift, X, Y);
    if (!Preview || Preview->Locked() || PageList.Count() == 0) return;
    if (Button == mbLeft) {
        dragging_ = true;
        lastMouse_ = TPoint(X, Y);
    }
}

void TrpPreviewWorkspace::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TrpScrollWin::MouseMove(Shift, X, Y);
    if (!Preview || Preview->Locked() || PageList.Count() == 0) return;
    if (dragging_ && Preview->Tool() == 0) {
        // The content follows the mouse, so the position moves the opposite way: dragging 10
        // pixels to the right lowers it by 10. Remembering the last point makes each move count
        // only its own distance.
        SetHorzPosition(HorzPosition() - (X - lastMouse_.X));
        SetVertPosition(VertPosition() - (Y - lastMouse_.Y));
        lastMouse_ = TPoint(X, Y);
        return;
    }
    ForwardMouse(X, Y, false, mbLeft, Shift);
}

void TrpPreviewWorkspace::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TrpScrollWin::MouseUp(Button, Shift, X, Y);
    if (!Preview) return;
    if (Preview->OnClick.Assigned()) Preview->OnClick(Preview);
    // Cleared before the checks below, so a preview that was locked or emptied during a drag does
    // not go on dragging afterwards.
    dragging_ = false;
    if (Preview->Locked() || PageList.Count() == 0) return;
    // The zoom tool steps by 0.25, in with the left button and out with the right; SetZoom holds
    // the lower limit.
    if (Preview->Tool() == 1) {
        if (Button == mbLeft) Preview->SetZoom(Preview->Zoom() + 0.25);
        if (Button == mbRight) Preview->SetZoom(Preview->Zoom() - 0.25);
    } else if (Preview->Tool() == 0) {
        ForwardMouse(X, Y, true, Button, Shift);
    }
}

void TrpPreviewWorkspace::DblClick() {
    TrpScrollWin::DblClick();
    if (Preview && Preview->OnDblClick.Assigned()) Preview->OnDblClick(Preview);
}

// The workspace has the focus, but the keys act on the whole preview, so they are handed on.
// Without a preview the inherited handling applies.
void TrpPreviewWorkspace::KeyDown(Word& Key, TShiftState Shift) {
    if (Preview)
        Preview->KeyDown(Key, Shift);
    else
        TrpScrollWin::KeyDown(Key, Shift);
}

namespace {

// Carries the search through the metafile enumeration; found stays -1 until a record matches.
struct TSearchScan {
    const TrpPreview::TSearch* search;
    Integer counter = 0;
    Integer found = -1;
    TRect rect;
};

// Called by EnumEnhMetaFile for each record; 1 continues and 0 stops at the first match. Text is
// compared within one record, so a phrase split over two records does not match.
int CALLBACK ScanRecord(HDC, HANDLETABLE*, const ENHMETARECORD* Record, int, LPARAM Data) {
    auto& scan = *reinterpret_cast<TSearchScan*>(Data);
    // Counts records of whatever type, not just text, so a number stored in LastRecord means the
    // same record when the page is enumerated again.
    const Integer counter = scan.counter++;
    if (Record->iType != EMR_EXTTEXTOUTA && Record->iType != EMR_EXTTEXTOUTW) return 1;
    const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(Record);
    const DWORD size = Record->nSize;
    const DWORD offset = text->emrtext.offString;
    const DWORD count = text->emrtext.nChars;
    // Wide records hold two bytes per character, the others one. With a record of 100 bytes and
    // text at offset 76, at most 12 wide characters are accepted. The offset is compared first so
    // that the unsigned subtraction cannot wrap.
    const DWORD unit = Record->iType == EMR_EXTTEXTOUTW ? 2 : 1;
    // The characters must lie inside the record.
    if (offset > size || count > (size - offset) / unit) return 1;
    const auto* bytes = reinterpret_cast<const unsigned char*>(Record) + offset;
    String line;
    if (unit == 2) {
        line.assign(reinterpret_cast<const wchar_t*>(bytes), count);
    } else {
        line.assign(bytes, bytes + count);
    }
    String wanted = scan.search->Text;
    if (!scan.search->CaseSensitive) {
        line = AnsiUpperCase(line);
        wanted = AnsiUpperCase(wanted);
    }
    // Records up to the last hit are passed over, so repeating the search moves on; -1 admits the
    // first record, which has number 0.
    if (counter > scan.search->LastRecord && line.find(wanted) != String::npos) {
        scan.found = counter;
        scan.rect = TRect(text->rclBounds.left, text->rclBounds.top, text->rclBounds.right, text->rclBounds.bottom);
        return 0;
    }
    return 1;
}

}  // namespace

// Searches from SearchPage onward by drawing each page into a metafile at zoom 1 and scanning its
// text records. SearchPage and LastRecord keep the place, so the next call resumes behind the hit.
// After the last page, SearchPage equals the page count and further calls find nothing until it is
// set back.
bool TrpPreviewWorkspace::FindNext() {
    TrpPreview::TSearch& search = TrpPreview::Search();
    TrpCustomPreviewPages* pages = Preview ? Preview->PreviewPages() : nullptr;
    if (!pages || search.Text.empty()) return false;
    search.Found = false;
    for (; SearchPage < PageList.Count(); ++SearchPage) {
        // Several hits on one page reuse its recording; RebuildPageList discards it when pages may
        // have changed.
        if (searchPictureIndex_ != SearchPage || !searchPicture_) {
            searchPicture_ = std::make_unique<TMetafile>();
            {
                // The inner block ends the canvas before the handle is used, because a metafile
                // canvas hands its recording to the metafile when it is destroyed.
                TMetafileCanvas canvas(searchPicture_.get(), nullptr);
                PaintPreparedPage(pages, SearchPage, &canvas, 1, 1, 0, 0);
            }
            searchPictureIndex_ = SearchPage;
        }
        TSearchScan scan{&search, 0, -1, TRect()};
        EnumEnhMetaFile(nullptr, searchPicture_->Handle(), &ScanRecord, &scan, nullptr);
        if (scan.found >= 0) {
            search.Found = true;
            search.FoundRect = scan.rect;
            search.FoundPage = SearchPage;
            search.LastRecord = scan.found;
            const Extended zoom = Preview->Zoom();
            const TRect page = PageList.PageBounds(SearchPage, ClientWidth(), zoom);
            const Integer bottom = page.Top + RoundAway(scan.rect.Bottom * zoom);
            const Integer right = page.Left + RoundAway(scan.rect.Right * zoom);
            const Integer top = page.Top + RoundAway(scan.rect.Top * zoom);
            NoScroll = true;
            // Scrolls only if the hit is not fully in view, leaving 20 pixels below it. A bottom
            // at 1500 in a client 600 high gives position 920, so the view ends at 1520.
            if (top < VertPosition() || bottom > VertPosition() + ClientHeight())
                SetVertPosition(bottom - ClientHeight() + 20);
            if (right > HorzPosition() + ClientWidth() || right < HorzPosition())
                SetHorzPosition(right - ClientWidth() + 20);
            NoScroll = false;
            Invalidate();
            return true;
        }
        // Record numbers start again on each page, so the next page must be scanned from its first
        // record.
        search.LastRecord = -1;
    }
    // Repaints after a failed search as well, since Found is now false and an earlier highlight
    // has to go.
    Invalidate();
    return false;
}

// ---- preview ----

TrpPreview::TSearch& TrpPreview::Search() {
    static TSearch search;
    return search;
}

TrpPreview::TrpPreview(TComponent* AOwner) : TCustomPanel(AOwner), backColor_(kGrey) {
    SetBevelOuter(bvNone);
    SetWidth(400);
    SetHeight(300);
    workspace_ = new TrpPreviewWorkspace(this);
    workspace_->Preview = this;
    workspace_->SetParent(this);
    workspace_->SetAlign(alClient);
    workspace_->SetCursor(crHand);
    outlineTree_ = new TTreeView(this);
    outlineTree_->SetParent(this);
    outlineTree_->SetAlign(alLeft);
    outlineTree_->SetWidth(outlineWidth_);
    outlineTree_->SetReadOnly(true);
    outlineTree_->SetHideSelection(false);
    outlineTree_->SetVisible(false);
    outlineTree_->OnClick = TNotifyEvent(this, &TrpPreview::OutlineClick);
    splitter_ = new TSplitter(this);
    splitter_->SetParent(this);
    splitter_->SetAlign(alLeft);
    // Controls aligned left are ordered by their Left, so this puts the splitter to the right of
    // the outline tree.
    splitter_->SetLeft(outlineWidth_);
    splitter_->SetMinSize(1);
    splitter_->SetVisible(false);
    messagePanel_ = new TCustomPanel(this);
    messagePanel_->SetParent(this);
    messagePanel_->SetVisible(false);
    messagePanel_->SetBounds(0, 0, 260, 75);
    messageLabel_ = new TLabel(messagePanel_);
    messageLabel_->SetParent(messagePanel_);
    messageLabel_->SetAlign(alClient);
    messageLabel_->SetAlignment(taCenter);
    messageLabel_->SetLayout(tlCenter);
}

TrpPreview::~TrpPreview() {
    // report_ is cleared before the report is told, so a Disconnect called in return does nothing.
    // The report drops its preview only if that is this one, as it may be showing in another by
    // now.
    if (TrpReport* report = report_) {
        report_ = nullptr;
        report->RemoveFreeNotification(this);
        if (report->Preview() == this) report->SetPreview(nullptr);
    }
}

void TrpPreview::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomPanel::Notification(AComponent, Operation);
    // The report is being destroyed, so the pointer is just forgotten; no call may go to it any
    // more.
    if (Operation == opRemove && AComponent == report_) {
        report_ = nullptr;
        ReportGone();
    }
}

void TrpPreview::Disconnect() {
    if (!report_) return;
    report_->RemoveFreeNotification(this);
    report_ = nullptr;
    ReportGone();
}

// An empty page list makes the mouse handlers return early and Paint fill only the background.
void TrpPreview::ReportGone() {
    workspace_->PageList.Clear();
    pageNo_ = 0;
    if (HandleAllocated()) workspace_->Invalidate();
}

// Takes null as well, which leaves an empty preview. The free notification is moved from the old
// report to the new one, so report_ never outlives its report.
void TrpPreview::Connect(TrpReport* AReport) {
    if (report_) report_->RemoveFreeNotification(this);
    report_ = AReport;
    if (report_) report_->FreeNotification(this);
    InitPreview();
}

TrpCustomPreviewPages* TrpPreview::PreviewPages() const { return report_ ? report_->PreviewPages() : nullptr; }

Integer TrpPreview::PageCount() {
    TrpCustomPreviewPages* pages = PreviewPages();
    return pages ? pages->PageCount() : 0;
}

void TrpPreview::SetBackColor(TColor Value) {
    backColor_ = Value;
    workspace_->Invalidate();
}

void TrpPreview::SetFrameColor(TColor Value) {
    frameColor_ = Value;
    workspace_->Invalidate();
}

void TrpPreview::SetZoom(Extended Value) {
    // NaN or infinity would pass into the page positions and scroll ranges, so such a value is
    // ignored and the old zoom kept.
    if (!std::isfinite(static_cast<double>(Value))) return;
    zoom_ = std::max(Value, kMinZoom);
    // Leaving the many-pages mode must rebuild the list with one page per row; the other modes
    // share that layout and need only the new zoom.
    if (zoomMode_ == zmManyPages) SetZoomMode(zmDefault);
    zoomMode_ = zmDefault;
    UpdateZoom();
}

void TrpPreview::SetZoomMode(TrpZoomMode Value) {
    zoomMode_ = Value;
    // The mode decides the pages per row. The rebuild also ends a running search, so FindNext
    // needs a new Find afterwards.
    RebuildPageList();
    UpdateZoom();
}

void TrpPreview::SetTool(Integer Value) {
    tool_ = Value;
    workspace_->SetCursor(Value == 0 ? crHand : Value == 1 ? crZoom : crDefault);
}

void TrpPreview::SetPageNo(Integer Value) {
    const Integer count = PageCount();
    // With 5 pages, 0 becomes 1 and 9 becomes 5. With none the result is 0, which stands for no
    // current page.
    Value = std::min(std::max(Value, 1), count);
    pageNo_ = std::max(Value, 0);
    if (!workspace_->NoScroll && pageNo_ > 0 && pageNo_ <= workspace_->PageList.Count()) {
        const TRect r = workspace_->PageList.PageBounds(pageNo_ - 1, workspace_->ClientWidth(), zoom_);
        workspace_->ShowingPage = true;
        TScopeExit done([&] { workspace_->ShowingPage = false; });
        workspace_->SetVertPosition(r.Top - TrpPreviewPageList::kGap);
    }
    PageChanged();
}

void TrpPreview::PageChanged() {
    if (OnPageChanged.Assigned()) OnPageChanged(this, pageNo_);
}

// Scrolls to a page, and within it to Y when that is not 0. Y is unscaled and measured from below
// the top margin: Y = 100 with a margin of 40 pixels at zoom 2 scrolls 280 down the page. Y = 0
// shows the page's top edge, margin included.
void TrpPreview::ShowPageAt(Integer PageNo, Integer Y) {
    PageNo = std::min(PageNo, PageCount());
    const Integer index = std::max(PageNo - 1, 0);
    Integer offset = 0;
    if (Y != 0) {
        TrpReportPage* page = PreviewPages() ? PreviewPages()->PageObject(index) : nullptr;
        const Extended margin = page ? page->TopMargin() * kPixelsPerMm : 0;
        offset = RoundAway((Y + margin) * zoom_);
    }
    const TRect r = workspace_->PageList.PageBounds(index, workspace_->ClientWidth(), zoom_);
    workspace_->ShowingPage = true;
    TScopeExit done([&] { workspace_->ShowingPage = false; });
    workspace_->SetVertPosition(r.Top + offset - TrpPreviewPageList::kGap);
    // The event fires only for a real change, unlike SetPageNo, which reports each call.
    if (PageNo > 0 && pageNo_ != PageNo) {
        pageNo_ = PageNo;
        PageChanged();
    }
}

// Refills the list from the pages' current sizes. Search hits, recordings and pictures refer to
// pages by index, so they are dropped first. It leaves zoom and scroll ranges alone; UpdateZoom
// has to follow.
void TrpPreview::RebuildPageList() {
    TSearch& search = Search();
    search.Active = false;
    search.Found = false;
    workspace_->ForgetSearchPicture();
    workspace_->ForgetPagePictures();
    workspace_->PageList.Clear();
    TrpCustomPreviewPages* pages = PreviewPages();
    if (!pages) return;
    // Must come before the pages are added, because a changed row length empties the list.
    workspace_->PageList.SetPagesPerRow(zoomMode_ == zmManyPages ? 2 : 1);
    for (Integer i = 0; i < pages->PageCount(); ++i) {
        const TPoint size = pages->PageSize(i);
        workspace_->PageList.Add(size.X, size.Y);
    }
}

void TrpPreview::UpdateScrollRanges() {
    const TPoint extent = workspace_->PageList.Extent(workspace_->ClientWidth(), zoom_);
    workspace_->SetViewWidth(workspace_->ClientWidth());
    workspace_->SetViewHeight(workspace_->ClientHeight());
    workspace_->SetHorzRange(extent.X + TrpPreviewPageList::kGap);
    workspace_->SetVertRange(extent.Y + TrpPreviewPageList::kGap);
}

// Works out the zoom for the fitting modes from the current page's size, then sets scroll ranges
// and repaints. It does nothing while locked or without pages, so Unlock clears the lock before
// calling it.
void TrpPreview::UpdateZoom() {
    if (locked_ || PageCount() == 0 || workspace_->PageList.Count() == 0) return;
    const Integer index = std::clamp(pageNo_ - 1, 0, workspace_->PageList.Count() - 1);
    const TrpPreviewPageList::TItem& page = workspace_->PageList.Items(index);
    switch (zoomMode_) {
    case zmWholePage:
        // A client height of 620 and a page height of 1200 give zoom 0.5. The check on height
        // avoids a division by zero.
        if (page.Height > 0) zoom_ = static_cast<Extended>(workspace_->ClientHeight() - 20) / page.Height;
        break;
    case zmPageWidth:
        if (page.Width > 0) zoom_ = static_cast<Extended>(workspace_->Width() - 52) / page.Width;
        break;
    case zmManyPages:
        if (page.Width > 0) zoom_ = static_cast<Extended>(workspace_->ClientWidth() - 32) / (2 * page.Width);
        break;
    default: break;
    }
    // In a very small window the subtraction above goes to zero or below; the floor keeps the zoom
    // positive.
    zoom_ = std::max(zoom_, static_cast<Extended>(0.01));
    UpdateScrollRanges();
    // These modes move the pages as the zoom changes, so the current page is brought back into
    // view.
    if (zoomMode_ == zmWholePage || zoomMode_ == zmManyPages) ShowPageAt(pageNo_, 0);
    workspace_->Invalidate();
    if (OnZoomChanged.Assigned()) OnZoomChanged(this);
}

void TrpPreview::Resize() {
    TCustomPanel::Resize();
    UpdateZoom();
}

// Takes over the options and pages of the connected report. The list must exist before the zoom
// can be fitted to a page, and both come before moving to the first page.
void TrpPreview::InitPreview() {
    TSearch& search = Search();
    workspace_->SearchPage = 0;
    search.LastRecord = -1;
    search.Active = false;
    if (report_) {
        workspace_->SetDoubleBuffered(report_->PreviewOptions()->DoubleBuffered);
        SetOutlineWidth(report_->PreviewOptions()->OutlineWidth);
        SetOutlineVisible(report_->PreviewOptions()->OutlineVisible);
    }
    RebuildPageList();
    UpdateZoom();
    BuildOutline();
    First();
}

void TrpPreview::Lock() { locked_ = true; }

void TrpPreview::Unlock() {
    HideMessage();
    locked_ = false;
    // Releasing the lock goes back to the first page, or to 0 without pages, and does so without
    // raising OnPageChanged.
    pageNo_ = PageCount() > 0 ? 1 : 0;
    UpdateZoom();
    workspace_->Invalidate();
}

void TrpPreview::PrepareStarted() {
    // Has to run before working_ is set, because Clear returns at once while working.
    Clear();
    working_ = true;
    if (OnWorkingChanged.Assigned()) OnWorkingChanged(this);
}

// Takes in pages while the report is being prepared. Early pages are shown at once, later ones
// refresh the page display and scroll ranges only now and then, so that updating does not slow the
// preparation.
void TrpPreview::PageAdded(Integer Index) {
    TrpCustomPreviewPages* pages = PreviewPages();
    // Only pages of the final pass enter the list; those of earlier passes would otherwise be
    // listed twice.
    const bool finalPass = report_ && report_->Engine() && report_->Engine()->FinalPass;
    if (pages && finalPass) {
        const TPoint size = pages->PageSize(Index);
        workspace_->PageList.Add(size.X, size.Y);
    }
    if (Index == 0) {
        outlineTree_->Items()->Clear();
        SetPageNo(1);
        UpdateZoom();
        if (OnWorkingChanged.Assigned()) OnWorkingChanged(this);
        firstPageTick_ = GetTickCount();
    } else if (Index == 1) {
        const DWORD took = GetTickCount() - firstPageTick_;
        // The time between the first two pages sets how often to refresh: up to 4 ms every 50
        // pages, 5 to 9 ms every 20, and longer every 5.
        refreshInterval_ = took <= 4 ? 50 : took > 9 ? 5 : 20;
        SetPageNo(1);
        UpdateZoom();
    } else if (Index % refreshInterval_ == 0) {
        PageChanged();
        UpdateScrollRanges();
    }
    // Lets the window repaint and react during preparation, for instance to Cancel. Handlers run
    // here while working_ is set, which is why the editing and printing methods test it.
    Application->ProcessMessages();
}

void TrpPreview::PrepareFinished() {
    working_ = false;
    PageChanged();
    // Called on its own because UpdateZoom returns before setting the ranges when there are no
    // pages.
    UpdateScrollRanges();
    UpdateZoom();
    if (OnWorkingChanged.Assigned()) OnWorkingChanged(this);
    BuildOutline();
}

void TrpPreview::Clear() {
    if (working_) return;
    Lock();
    {
        // The inner block ends the lock before the outline is built and the page number reset, and
        // also if clearing throws. While locked, a paint does not touch the pages being removed.
        TScopeExit unlock([&] { Unlock(); });
        if (TrpCustomPreviewPages* pages = PreviewPages()) pages->Clear();
        RebuildPageList();
    }
    BuildOutline();
    SetPageNo(0);
    workspace_->SetHorzRange(0);
    workspace_->SetVertRange(0);
}

void TrpPreview::AddPage() {
    auto* pages = dynamic_cast<TrpPreviewPages*>(PreviewPages());
    if (working_ || !pages) return;
    // Passes the index of the current page, or 0 when there is none.
    pages->InsertEmptyPage(std::max(pageNo_ - 1, 0));
    RebuildPageList();
    UpdateZoom();
    SetPageNo(pageNo_);
}

void TrpPreview::DeletePage() {
    auto* pages = dynamic_cast<TrpPreviewPages*>(PreviewPages());
    if (working_ || !pages || pageNo_ < 1 || pageNo_ > pages->PageCount()) return;
    pages->RemovePage(pageNo_ - 1);
    // Removing the last page makes the one before it current: from page 3 of 3 to page 2. Removing
    // the only page leaves 0.
    if (pageNo_ > pages->PageCount()) pageNo_ = std::max(pageNo_ - 1, pages->PageCount() > 0 ? 1 : 0);
    RebuildPageList();
    PageChanged();
    UpdateZoom();
}

void TrpPreview::Cancel() {
    // Only sets the flag on the report; it does not wait for the preparation to end.
    if (report_) report_->SetTerminated(true);
}

// Starts a new search at the first page, or at the current page if FromTop is false. Active is set
// even without a hit, as it only tells FindNext that a search was begun.
void TrpPreview::Find(const String& Text, bool CaseSensitive, bool FromTop) {
    TSearch& search = Search();
    search.Text = Text;
    search.CaseSensitive = CaseSensitive;
    workspace_->SearchPage = FromTop ? 0 : std::max(pageNo_ - 1, 0);
    search.LastRecord = -1;
    workspace_->FindNext();
    search.Active = true;
}

void TrpPreview::Find() {
    std::unique_ptr<TrpSearchDialog> dialog(CreateForm<TrpSearchDialog>(nullptr));
    if (dialog->ShowModal() == mrOk)
        Find(dialog->TextE->Text(), dialog->CaseCB->Checked(), dialog->TopCB->Checked());
    else
        Search().Active = true;
}

void TrpPreview::FindNext() {
    if (Search().Active) workspace_->FindNext();
}

void TrpPreview::Print() {
    TrpCustomPreviewPages* pages = PreviewPages();
    if (working_ || !pages || pages->PageCount() == 0) return;
    // Stored before the dialog opens, so that the print job can refer to the page being shown.
    pages->ShownPage = pageNo_;
    TrpPrintJob job;
    if (!AskPrintJob(pages, job)) return;
    // Locked only once the job is confirmed: Unlock returns to the first page, which a cancelled
    // dialog should not cause.
    Lock();
    TScopeExit unlock([this] { Unlock(); });
    PrintPreparedPages(pages, job);
}

// Changes the paper settings of the current page, or of all report pages followed by a new
// preparation. Finding prepared pages implies that report_ is set, as they are reached through it.
void TrpPreview::PageSetup() {
    auto* pages = dynamic_cast<TrpPreviewPages*>(PreviewPages());
    if (working_ || !pages || pageNo_ < 1 || pageNo_ > pages->PageCount()) return;
    TrpReportPage* page = pages->PageObject(pageNo_ - 1);
    if (!page) return;
    std::unique_ptr<TrpPageSettingsForm> form(CreateForm<TrpPageSettingsForm>(nullptr));
    form->Page = page;
    form->Report = report_;
    if (form->ShowModal() != mrOk) return;
    if (form->ApplyToAllRB->Checked()) {
        for (Integer i = 0; i < report_->PageCount(); ++i) {
            auto* target = dynamic_cast<TrpReportPage*>(report_->PageAt(i));
            if (!target) continue;
            target->SetOrientation(page->Orientation());
            target->SetPaperWidth(page->PaperWidth());
            target->SetPaperHeight(page->PaperHeight());
            target->SetPaperSize(page->PaperSize());
            target->SetLeftMargin(page->LeftMargin());
            target->SetTopMargin(page->TopMargin());
            target->SetRightMargin(page->RightMargin());
            target->SetBottomMargin(page->BottomMargin());
            target->UpdateDimensions();
        }
        report_->Prepare(true);
        // A preview the report does not notify takes the new pages here.
        if (report_ && report_->Preview() != this) InitPreview();
        return;
    }
    Lock();
    TScopeExit unlock([this] { Unlock(); });
    // Here only the prepared page is replaced; the report's own pages keep their settings. The
    // list is rebuilt for the new size, and Unlock then updates the zoom.
    pages->ReplacePage(pageNo_ - 1, page);
    RebuildPageList();
}

void TrpPreview::ShowMessage(const String& Text) {
    messageLabel_->SetCaption(Text);
    // Centred across, with a third of the free height above it: a preview of 860 by 675 puts the
    // panel at 300, 200.
    messagePanel_->SetBounds((Width() - 260) / 2, (Height() - 75) / 3, 260, 75);
    messagePanel_->SetVisible(true);
    messagePanel_->BringToFront();
    // Paints at once, so the text shows even if the caller stays busy and handles no messages.
    messagePanel_->Repaint();
}

void TrpPreview::HideMessage() { messagePanel_->SetVisible(false); }

bool TrpPreview::ButtonAllowed(TrpPreviewButton Button) const {
    return report_ && report_->PreviewOptions()->Buttons.Contains(Button);
}

// Shortcuts obey the same button set as the report's preview options, so hiding a button also
// disables its key. The scroll steps of 300 and 8 match the scroll bar changes set by the
// workspace.
void TrpPreview::KeyDown(Word& Key, TShiftState Shift) {
    const bool ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
    case VK_PRIOR:
        if (ctrl)
            Prior();
        else
            workspace_->SetVertPosition(workspace_->VertPosition() - 300);
        break;
    case VK_NEXT:
        if (ctrl)
            Next();
        else
            workspace_->SetVertPosition(workspace_->VertPosition() + 300);
        break;
    case VK_END: Last(); break;
    case VK_HOME: First(); break;
    case VK_LEFT: workspace_->SetHorzPosition(workspace_->HorzPosition() - 8); break;
    case VK_RIGHT: workspace_->SetHorzPosition(workspace_->HorzPosition() + 8); break;
    case VK_UP: workspace_->SetVertPosition(workspace_->VertPosition() - 8); break;
    case VK_DOWN: workspace_->SetVertPosition(workspace_->VertPosition() + 8); break;
    case VK_F3:
        if (ButtonAllowed(pbFind)) FindNext();
        break;
    // Letter keys arrive as upper-case codes whatever the Shift state, so one case covers both.
    case 'S':
        if (ctrl && ButtonAllowed(pbSave)) SaveToFile();
        break;
    case 'F':
        if (ctrl && ButtonAllowed(pbFind)) Find();
        break;
    case 'P':
        if (ctrl && ButtonAllowed(pbPrint)) Print();
        break;
    default: break;
    }
    TCustomPanel::KeyDown(Key, Shift);
}

// Only the sign of Delta counts, so a fast turn reported as 240 moves one step, as 120 does.
// Zooming goes through SetZoom and therefore ends a fitting mode.
void TrpPreview::MouseWheel(Integer Delta, bool ZoomWithCtrl) {
    if (Delta == 0) return;
    if (ZoomWithCtrl) {
        SetZoom(std::max(zoom_ + (Delta > 0 ? 0.1 : -0.1), kMinWheelZoom));
        return;
    }
    workspace_->SetVertPosition(workspace_->VertPosition() + (Delta > 0 ? -20 : 20));
}

void TrpPreview::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // Asks for the arrow keys, which a dialog would otherwise use to move the focus.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    // Reports the background as erased; the workspace fills its own area, and erasing first would
    // flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case kFocusWorkspace:
        // Checked first because VCL raises an exception when a control that cannot take the focus
        // is given it.
        if (workspace_->CanFocus()) workspace_->SetFocus();
        return;
    case WM_MOUSEWHEEL:
        // The wheel distance is signed in the high word: 0xFF88 must become -120, not 65416, hence
        // the cast to short.
        MouseWheel(static_cast<short>(HIWORD(Message.WParam)), (LOWORD(Message.WParam) & MK_CONTROL) != 0);
        Message.Result = 0;
        return;
    default: TCustomPanel::Dispatch(Message);
    }
}
