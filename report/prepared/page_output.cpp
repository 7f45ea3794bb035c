/*
 * Paints one prepared page on a canvas and finds what lies under a point of it. Both functions get
 * the page from PageObject and work out the same mirrored margins, so a hit matches what was
 * painted. Painting swaps the margins on the page itself and puts them back on exit, while hit
 * testing only picks the right one. A click follows the object's link first, then runs the
 * report's click event, and stores the page again if the event changed it.
 */
#include "report/prepared/page_output.h"

#include "framework/vcl/shell_links.h"

#include <cmath>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/metafile.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/report_view.h"
#include "report/model/xml_serializer.h"
#include "report/output/printers.h"
#include "report/prepared/preview_pages.h"
#include "report/xml/xml_document.h"

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
Integer Round(Extended Value) { return static_cast<Integer>(std::lround(static_cast<double>(Value))); }

}  // namespace

// Offsets are in canvas units and mark the paper's corner, not the margin. A missing page paints
// nothing.
void PaintPreparedPage(TrpCustomPreviewPages* Pages, Integer Index, TCanvas* Canvas, Extended ScaleX, Extended ScaleY,
                       Extended OffsetX, Extended OffsetY) {
    TrpReportPage* page = Pages ? Pages->PageObject(Index) : nullptr;
    if (!page) return;
    // Even page numbers of mirrored pages take the right margin on the left.
    const bool mirrored = page->MirrorMargins && Index % 2 == 1;
    const Extended left = page->LeftMargin(), right = page->RightMargin();
    if (mirrored) {
        page->SetLeftMargin(right);
        page->SetRightMargin(left);
    }
    // The page object outlives this call, so the swap is undone even when painting throws.
    TScopeExit unmirror([&] {
        if (mirrored) {
            page->SetLeftMargin(left);
            page->SetRightMargin(right);
        }
    });
    const bool printer = dynamic_cast<TrpPrinterCanvas*>(Canvas) != nullptr;
    const bool metafile = dynamic_cast<TMetafileCanvas*>(Canvas) != nullptr;
    HDC dc = Canvas->Handle();
    // GetClipRgn copies into an existing region, so an empty one is made first.
    TGdiObject<HRGN> savedClip(CreateRectRgn(0, 0, 0, 0));
    bool hadClip = false;
    if (!printer) {
        // A result of 1 means the canvas had a clip region; otherwise there is none to bring back.
        hadClip = GetClipRgn(dc, savedClip.Get()) == 1;
        IntersectClipRect(dc, Round(OffsetX), Round(OffsetY),
                          Round(page->PaperWidth() * kPixelsPerMm * ScaleX + OffsetX) - 1,
                          Round(page->PaperHeight() * kPixelsPerMm * ScaleY + OffsetY) - 1);
    }
    TScopeExit restoreClip([&] {
        // A null region removes clipping altogether, which is the earlier state when there was
        // none. This guard is declared after savedClip and so runs before that region is freed.
        if (!printer) SelectClipRgn(dc, hadClip ? savedClip.Get() : nullptr);
    });
    // Needs the paper's corner, so it comes before the offsets move in by the margins, from which
    // the objects are placed.
    page->PaintBackground(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    OffsetX += page->LeftMargin() * kPixelsPerMm * ScaleX;
    OffsetY += page->TopMargin() * kPixelsPerMm * ScaleY;
    const Integer pageCount = Pages->PageCount();
    for (TrpComponent* object : page->AllObjects()) {
        auto* view = dynamic_cast<TrpView*>(object);
        // Objects marked as not printable are left out on a printer only; other canvases show
        // them.
        if (!view || (printer && !view->Printable())) continue;
        // The 20 units on each side keep objects that draw slightly past their bounds. At scale 1
        // and offset 0, one from 100 to 200 is tested as 80 to 220.
        const RECT box{Round(view->AbsLeft() * ScaleX + OffsetX) - 20, Round(view->AbsTop() * ScaleY + OffsetY) - 20,
                       Round((view->AbsLeft() + view->Width()) * ScaleX + OffsetX) + 20,
                       Round((view->AbsTop() + view->Height()) * ScaleY + OffsetY) + 20};
        // A metafile records every view, whatever its clip region says.
        if (!metafile && !RectVisible(Canvas->Handle(), &box)) continue;
        if (auto* memo = dynamic_cast<TrpCustomMemoView*>(view)) memo->TotalPages = pageCount;
        view->Paint(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    }
}

namespace {

// The page (1-based) and top of the last anchor of that name, case ignored.
bool FindAnchor(TrpCustomPreviewPages* Pages, const String& Name, Integer& Page, Integer& Top) {
    auto* pages = dynamic_cast<TrpPreviewPages*>(Pages);
    if (!pages) return false;
    TrpXMLItem* anchors = pages->Document().Root()->FindItem("anchors");
    if (!anchors) return false;
    // Searches from the end, so that the last of several equal names wins.
    for (Integer i = anchors->Count() - 1; i >= 0; --i) {
        const TrpXMLItem* item = anchors->Items(i);
        if (!AnsiSameText(ReportBytesToString(item->Attribute("text")), Name)) continue;
        Integer page = 0, top = 0;
        // An unreadable number ends the search without trying an earlier anchor of the same name,
        // and leaves Page and Top untouched.
        if (!TryStrToInt(ReportBytesToString(item->Attribute("page")), page) ||
            !TryStrToInt(ReportBytesToString(item->Attribute("top")), top))
            return false;
        // The element stores the page from 0: a stored 4 is returned as 5.
        Page = page + 1;
        Top = top;
        return true;
    }
    return false;
}

}  // namespace

// OffsetY comes before OffsetX here, the reverse of PaintPreparedPage. Tested stays false when
// there is no such page or the engine is running; Tested without Hit means the point met no
// object.
TrpHitResult HitTestPreparedPage(TrpCustomPreviewPages* Pages, Integer Index, Integer X, Integer Y, bool Click,
                                 Extended OffsetY, Extended OffsetX, Extended Scale, TMouseButton Button,
                                 TShiftState Shift) {
    TrpHitResult result;
    if (!Pages || Index < 0 || Index >= Pages->PageCount()) return result;
    TrpReport* report = Pages->Report();
    if (report && report->Engine() && report->Engine()->Running) return result;
    TrpReportPage* page = Pages->PageObject(Index);
    if (!page) return result;
    result.Tested = true;
    const bool mirrored = page->MirrorMargins && Index % 2 == 1;
    OffsetX += Scale * kPixelsPerMm * (mirrored ? page->RightMargin() : page->LeftMargin());
    OffsetY += Scale * kPixelsPerMm * page->TopMargin();
    const std::vector<TrpComponent*>& objects = page->AllObjects();
    TrpView* view = nullptr;
    // Painting follows the list, so later objects lie on top, and the backward search finds the
    // topmost one first. Points on any of the four edges count as inside.
    for (auto it = objects.rbegin(); it != objects.rend() && !view; ++it) {
        auto* candidate = dynamic_cast<TrpView*>(*it);
        if (!candidate) continue;
        const Integer left = Round(candidate->AbsLeft() * Scale) + Round(OffsetX);
        const Integer top = Round(candidate->AbsTop() * Scale) + Round(OffsetY);
        if (X >= left && X <= left + Round(candidate->Width() * Scale) && Y >= top &&
            Y <= top + Round(candidate->Height() * Scale))
            view = candidate;
    }
    if (!view) return result;
    result.Hit = true;
    if (view->Cursor() != crDefault) result.Cursor = view->Cursor();
    const String url = view->URL();
    if (!url.empty()) {
        result.StatusText = url;
        // The hand shows only where the object has no cursor of its own.
        if (view->Cursor() == crDefault) result.Cursor = crHandPoint;
    }
    // Plain movement reports the object to the event and ends here; links are followed only on a
    // click.
    if (!Click) {
        if (report && report->OnMouseOverObject.Assigned()) report->OnMouseOverObject(view);
        return result;
    }
    if (!url.empty()) {
        // "@5" goes to page 5, and "@" with text that is not a number goes nowhere.
        if (url[0] == L'@') {
            Integer page = 0;
            if (TryStrToInt(Trim(url.substr(1)), page)) result.GoToPage = page;
        } else if (url[0] == L'#') {
            Integer page = 0, top = 0;
            // "#name" jumps to the anchor's page and top; an unknown name leaves the result
            // without a target.
            if (FindAnchor(Pages, url.substr(1), page, top)) {
                result.GoToPage = page;
                result.GoToTop = top;
            }
        } else if (IsOpenableLink(url)) {
            OpenLinkInShell(url, SW_SHOWNORMAL);
        }
    }
    bool modified = false;
    // Runs after the link has been handled, also for objects without one.
    if (report) report->DoPreviewClick(view, Button, Shift, modified);
    if (modified) {
        // Writes the page back at its index, so that what the handler changed in the objects is
        // kept.
        if (auto* pages = dynamic_cast<TrpPreviewPages*>(Pages)) pages->ReplacePage(Index, page);
        result.Repaint = true;
    }
    return result;
}
