// The preview: the page layout by table, then a two-page report on a shown
// form driven with real keys, wheel and mouse: zoom limits and modes, page
// keys, page links and anchors, text search with F3, and pixels of the pages.
#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"
#include "report/model/memo_view.h"
#include "report/model/report_component.h"
#include "report/prepared/page_output.h"
#include "report/prepared/preview_pages.h"
#include "report/preview/preview.h"
#include "tests/report/engine_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

TEST(ReportPreviewPageList, LaysPagesOutInRows) {
    struct Case {
        Integer perRow;
        std::vector<TPoint> sizes;
        std::vector<Integer> columns, tops;
        Integer maxWidth;
    } cases[] = {
        {1, {{100, 200}, {120, 150}, {100, 200}}, {0, 0, 0}, {10, 220, 380}, 130},
        // Two per row: the third page starts 10 below the taller of the first two.
        {2, {{100, 200}, {120, 250}, {100, 200}}, {0, 1, 0}, {10, 10, 270}, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perRow);
        TrpPreviewPageList list;
        list.SetPagesPerRow(c.perRow);
        for (const TPoint& size : c.sizes) list.Add(size.X, size.Y);
        ASSERT_EQ(list.Count(), 3);
        for (Integer i = 0; i < 3; ++i) {
            EXPECT_EQ(list.Items(i).Column, c.columns[i]) << i;
            EXPECT_EQ(list.Items(i).Top, c.tops[i]) << i;
        }
        EXPECT_EQ(list.MaxWidth(), c.maxWidth);
    }
    TrpPreviewPageList list;
    list.SetPagesPerRow(2);
    list.Add(100, 200);
    list.Add(120, 250);
    list.Add(100, 200);
    // Centred rows at zoom 2 in a 600 pixel client: the row is 230 wide.
    EXPECT_EQ(list.PageBounds(0, 600, 2), TRect(70, 20, 270, 420));
    EXPECT_EQ(list.PageBounds(1, 600, 2), TRect(290, 20, 530, 520));
    // Too narrow a client starts at 10.
    EXPECT_EQ(list.PageBounds(1, 300, 2).Left, 10 + 220);
    // Outside the list: an A4 sheet.
    EXPECT_EQ(list.PageBounds(7, 1000, 1), TRect(103, 10, 897, 1133));
    EXPECT_EQ(list.Extent(600, 1), TPoint(240, 470));
    // A page counts from its top, or from a fifth of its height above it.
    EXPECT_EQ(list.PageAtOffset(5, true, 1), -1);
    EXPECT_EQ(list.PageAtOffset(269, true, 1), 1);
    EXPECT_EQ(list.PageAtOffset(270, true, 1), 2);
    EXPECT_EQ(list.PageAtOffset(270 - 40, false, 1), 2);
    EXPECT_EQ(list.PageAtOffset(270 - 41, false, 1), 1);
    list.SetPagesPerRow(1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Extent(600, 1), TPoint(0, 0));
}

class PreviewTest : public qvtest::ShownFormTest {
protected:
    void SetUp() override {
        qvtest::ShownFormTest::SetUp();
        form->SetBounds(40, 40, 500, 400);
        TrpReportPage* page = builder.AddPage(100);
        auto* band = builder.AddBand<TrpMasterData>(page, L"Rows", 0, 120);
        band->SetDataSet(builder.AddData(L"Data", {{L"alpha"}, {L"beta"}, {L"gamma"}, {L"delta"}}));
        link = builder.AddMemo(band, L"Link", L"[Data.\"x\"]\r\n[Data.\"x\"]", 0, 40, 0, 300);
        link->SetURL(L"@2");
        ASSERT_TRUE(builder.Run()) << ToUtf8(builder.Errors());
        ASSERT_EQ(builder.report->PreviewPages()->PageCount(), 2);
        preview = new TrpPreview(form);
        preview->SetParent(form);
        preview->SetAlign(alClient);
        preview->Connect(builder.report.get());
        Show();
        preview->Workspace()->SetFocus();
    }
    HWND Workspace() const { return preview->Workspace()->Handle(); }

    ReportBuilder builder;
    TrpMemoView* link = nullptr;
    TrpPreview* preview = nullptr;
};

TEST_F(PreviewTest, ZoomStaysAboveItsLimits) {
    EXPECT_EQ(preview->Zoom(), 1.0);
    preview->SetZoom(0.1);
    EXPECT_EQ(preview->Zoom(), TrpPreview::kMinZoom);
    // The zoom tool's right click at the limit stays there; the left adds a quarter.
    preview->SetTool(1);
    qvtest::ClickAt(Workspace(), 50, 50);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.5);
    PostMessageW(Workspace(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
    PostMessageW(Workspace(), WM_RBUTTONUP, 0, MAKELPARAM(50, 50));
    qvtest::PumpPending();
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.25);
    PostMessageW(Workspace(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
    PostMessageW(Workspace(), WM_RBUTTONUP, 0, MAKELPARAM(50, 50));
    qvtest::PumpPending();
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.25);
    // Ctrl+wheel backward never goes below 0.3, forward adds a tenth.
    preview->SetZoom(0.5);
    for (int i = 0; i < 5; ++i) preview->MouseWheel(-WHEEL_DELTA, true);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.3);
    preview->MouseWheel(WHEEL_DELTA, true);
    EXPECT_DOUBLE_EQ(preview->Zoom(), 0.4);
    // Whole page fits the page's height into the view (as tall as it was
    // before the scroll bars followed the new zoom).
    preview->SetZoomMode(zmWholePage);
    const Integer pageHeight = preview->Workspace()->PageList.Items(0).Height;
    EXPECT_LE(preview->Zoom() * pageHeight, preview->Workspace()->Height() - 20);
    EXPECT_GE(preview->Zoom() * pageHeight,
              preview->Workspace()->Height() - 20 - 2 * GetSystemMetrics(SM_CYHSCROLL) - 4);
    preview->SetZoomMode(zmManyPages);
    EXPECT_EQ(preview->Workspace()->PageList.Items(1).Column, 1);
    preview->SetZoom(1);
    EXPECT_EQ(preview->ZoomMode(), zmDefault);
    EXPECT_EQ(preview->Workspace()->PageList.Items(1).Column, 0);
}

TEST_F(PreviewTest, PageKeysAndPageNumbers) {
    struct Step {
        WORD key;
        std::initializer_list<WORD> modifiers;
        Integer page;
    } steps[] = {
        {VK_NEXT, {VK_CONTROL}, 2},
        {VK_NEXT, {VK_CONTROL}, 2},
        {VK_HOME, {}, 1},
        {VK_PRIOR, {VK_CONTROL}, 1},
        {VK_END, {}, 2},
    };
    for (const Step& s : steps) {
        qvtest::PressKey(s.key, s.modifiers);
        EXPECT_EQ(preview->PageNo(), s.page) << s.key;
    }
    // Out of range page numbers are held to the pages.
    preview->SetPageNo(0);
    EXPECT_EQ(preview->PageNo(), 1);
    preview->SetPageNo(99);
    EXPECT_EQ(preview->PageNo(), 2);
    // Scrolling down by the wheel makes the next page current once it is
    // near the top of the view.
    preview->First();
    const Integer secondTop = preview->Workspace()->PageList.Items(1).Top;
    while (preview->Workspace()->VertPosition() + 20 < secondTop - 80) {
        const Integer before = preview->Workspace()->VertPosition();
        preview->MouseWheel(-WHEEL_DELTA, false);
        ASSERT_EQ(preview->Workspace()->VertPosition(), before + 20);
        EXPECT_EQ(preview->PageNo(), 1);
    }
    preview->Workspace()->SetVertPosition(secondTop);
    EXPECT_EQ(preview->PageNo(), 2);
}

// The page is drawn white inside a black frame on the grey background, the
// memo's text in black.
TEST_F(PreviewTest, PagesOnPixels) {
    preview->First();
    qvtest::PumpPending();
    const TRect page = preview->Workspace()->PageList.PageBounds(0, preview->Workspace()->ClientWidth(), 1);
    const qvtest::Pixels pixels = qvtest::CaptureClient(Workspace());
    const Integer top = page.Top - preview->Workspace()->VertPosition();
    EXPECT_EQ(pixels.At(page.Left - 3, top + 30), RGB(128, 128, 128));
    EXPECT_EQ(pixels.At(page.Left, top + 30), RGB(0, 0, 0));
    EXPECT_EQ(pixels.At(page.Right - 20, top + 200), RGB(255, 255, 255));
    int dark = 0;
    for (int x = page.Left + 1; x < page.Left + 200; ++x)
        for (int y = top + 1; y < top + 20; ++y)
            if (pixels.At(x, y) == RGB(0, 0, 0)) ++dark;
    EXPECT_GT(dark, 20);
}

// A page drawn once is kept as a picture showing what drawing the page shows;
// a changed page, another frame colour or zoom draws it again; a picture too
// large to keep is drawn each time.
TEST_F(PreviewTest, KeptPagePicturesShowThePageAsItIsNow) {
    preview->First();
    qvtest::PumpPending();
    TrpPreviewWorkspace* workspace = preview->Workspace();
    EXPECT_GT(workspace->PagePictureCount(), 0);
    auto* pages = static_cast<TrpPreviewPages*>(builder.report->PreviewPages());
    const TRect page = workspace->PageList.PageBounds(0, workspace->ClientWidth(), 1);
    const Integer left = page.Left - workspace->HorzPosition(), top = page.Top - workspace->VertPosition();
    qvtest::Pixels shown = qvtest::CaptureClient(Workspace());
    TBitmap direct;
    direct.SetSize(page.Width(), page.Height());
    direct.Canvas()->Brush()->SetColor(clWhite);
    direct.Canvas()->FillRect(TRect(0, 0, page.Width(), page.Height()));
    PaintPreparedPage(pages, 0, direct.Canvas(), 1, 1, 0, 0);
    int differing = 0, dark = 0;
    for (int y = 1; y < page.Height() - 1 && top + y < shown.height; ++y)
        for (int x = 1; x < page.Width() - 1 && left + x < shown.width; ++x) {
            const COLORREF expected = GetPixel(direct.Canvas()->Handle(), x, y);
            if (shown.At(left + x, top + y) != expected) ++differing;
            if (expected == RGB(0, 0, 0)) ++dark;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(dark, 20);

    // The page changed: its fill shows.
    TrpReportPage* object = pages->PageObject(0);
    ASSERT_NE(object, nullptr);
    for (TrpComponent* child : object->AllObjects())
        if (auto* memo = dynamic_cast<TrpMemoView*>(child)) memo->SetColor(clRed);
    pages->ReplacePage(0, object);
    workspace->Invalidate();
    qvtest::PumpPending();
    EXPECT_EQ(qvtest::CaptureClient(Workspace()).At(left + 295, top + 5), RGB(255, 0, 0));
    preview->SetFrameColor(clBlue);
    qvtest::PumpPending();
    // Below the memo of the first row.
    EXPECT_EQ(qvtest::CaptureClient(Workspace()).At(left, top + 80), RGB(0, 0, 255));

    // At zoom 8 a page is larger than the pictures may be.
    preview->SetZoom(8);
    qvtest::PumpPending();
    EXPECT_EQ(workspace->PagePictureCount(), 0);
    shown = qvtest::CaptureClient(Workspace());
    const TRect large = workspace->PageList.PageBounds(0, workspace->ClientWidth(), 8);
    EXPECT_EQ(shown.At(large.Left - workspace->HorzPosition() + 10, large.Top - workspace->VertPosition() + 10),
              RGB(255, 0, 0));
}

// In the two-pages zoom both pages of a row are drawn once the view has
// scrolled into the row, not only the right-hand one.
TEST_F(PreviewTest, TwoPagesZoomDrawsBothPagesOfTheRowAtTheTop) {
    std::vector<std::vector<Variant>> rows;
    for (int i = 1; i <= 36; ++i) rows.push_back({Variant(L"row " + IntToStr(i))});
    static_cast<TRowsDataSet*>(builder.report->GetDataset(L"Data"))->SetRows({L"x"}, rows);
    ASSERT_TRUE(builder.Run()) << ToUtf8(builder.Errors());
    ASSERT_EQ(builder.report->PreviewPages()->PageCount(), 12);
    preview->Connect(builder.report.get());
    preview->SetZoomMode(zmManyPages);
    TrpPreviewWorkspace* workspace = preview->Workspace();
    const Extended zoom = preview->Zoom();
    const TRect left = workspace->PageList.PageBounds(2, workspace->ClientWidth(), zoom);
    const TRect right = workspace->PageList.PageBounds(3, workspace->ClientWidth(), zoom);
    ASSERT_EQ(left.Top, right.Top);
    workspace->SetVertPosition(left.Top + 20);
    ASSERT_EQ(workspace->VertPosition(), left.Top + 20);
    qvtest::PumpPending();
    const qvtest::Pixels pixels = qvtest::CaptureClient(Workspace());
    // Near the bottom right corner of each page, below and beside its memos.
    for (const TRect& page : {left, right}) {
        const Integer x = page.Right - 5 - workspace->HorzPosition(), y = page.Bottom - 8 - workspace->VertPosition();
        ASSERT_LT(y, pixels.height);
        EXPECT_EQ(pixels.At(x, y), RGB(255, 255, 255)) << x << "," << y;
    }
}

// AddPage puts an empty page before the current one and shows it; deleting
// the last page shows the new last one.
TEST_F(PreviewTest, AddPageAndDeletePage) {
    auto* pages = builder.report->PreviewPages();
    auto objectsOn = [&](Integer Index) { return pages->PageObject(Index)->AllObjects().size(); };
    const size_t onSecond = objectsOn(1);
    ASSERT_GT(onSecond, 0u);
    preview->SetPageNo(2);
    preview->AddPage();
    ASSERT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(preview->Workspace()->PageList.Count(), 3);
    EXPECT_EQ(preview->PageNo(), 2);
    EXPECT_EQ(objectsOn(1), 0u);
    EXPECT_EQ(objectsOn(2), onSecond);

    preview->Last();
    preview->DeletePage();
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(preview->Workspace()->PageList.Count(), 2);
    EXPECT_EQ(preview->PageNo(), 2);
    EXPECT_EQ(objectsOn(1), 0u);
    preview->DeletePage();
    ASSERT_EQ(pages->PageCount(), 1);
    EXPECT_EQ(preview->PageNo(), 1);
    EXPECT_GT(objectsOn(0), 0u);
}

TEST_F(PreviewTest, FindAndF3WalkTheOccurrences) {
    preview->Find(L"alpha", false, true);
    TrpPreview::TSearch& search = TrpPreview::Search();
    ASSERT_TRUE(search.Found);
    EXPECT_EQ(search.FoundPage, 0);
    const Integer first = search.LastRecord;
    // "alpha" twice on the first page; the second F3 finds the next record
    // of the page, then none are left on later pages.
    builder.report->PreviewOptions()->Buttons = TrpPreviewButtons{pbFind};
    qvtest::PressKey(VK_F3);
    EXPECT_TRUE(search.Found);
    EXPECT_GT(search.LastRecord, first);
    EXPECT_EQ(search.FoundPage, 0);
    for (int i = 0; i < 4 && search.Found; ++i) qvtest::PressKey(VK_F3);
    EXPECT_FALSE(search.Found);
    preview->Find(L"DELTA", true, true);
    EXPECT_FALSE(search.Found);
    preview->Find(L"delta", true, true);
    EXPECT_TRUE(search.Found);
    EXPECT_EQ(search.FoundPage, 1);
}

// A click with the hand tool follows the memo's link to page 2; an anchor
// link shows the anchor's page.
TEST_F(PreviewTest, LinksGoToPagesAndAnchors) {
    preview->First();
    qvtest::PumpPending();
    const TRect page = preview->Workspace()->PageList.PageBounds(0, preview->Workspace()->ClientWidth(), 1);
    const Integer top = page.Top - preview->Workspace()->VertPosition();
    qvtest::MoveMouseTo(Workspace(), page.Left + 20, top + 10);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
    qvtest::ClickAt(Workspace(), page.Left + 20, top + 10);
    EXPECT_EQ(preview->PageNo(), 2);

    auto* pages = static_cast<TrpPreviewPages*>(builder.report->PreviewPages());
    pages->CurPage = 0;
    pages->AddAnchor(L"Total");
    pages->CurPage = 1;
    pages->AddAnchor(L"total");
    const TrpHitResult hit = HitTestPreparedPage(pages, 0, 20, 10, false, 0, 0, 1, mbLeft, TShiftState());
    EXPECT_TRUE(hit.Hit);
    EXPECT_EQ(hit.StatusText, L"@2");
    EXPECT_EQ(hit.Cursor, crHandPoint);
    link->SetURL(L"#TOTAL");
    builder.report->PreviewPages()->Clear();
    ASSERT_TRUE(builder.Run());
    pages->CurPage = 1;
    pages->AddAnchor(L"total");
    const TrpHitResult anchor = HitTestPreparedPage(pages, 0, 20, 10, true, 0, 0, 1, mbLeft, TShiftState());
    EXPECT_EQ(anchor.GoToPage, 2);
    // Nothing under the mouse: no hit.
    EXPECT_FALSE(HitTestPreparedPage(pages, 0, 390, 10, false, 0, 0, 1, mbLeft, TShiftState()).Hit);
    EXPECT_FALSE(HitTestPreparedPage(pages, 5, 20, 10, false, 0, 0, 1, mbLeft, TShiftState()).Hit);
}

}  // namespace

TEST(ReportCursors, HandZoomAndFormatAreThePrograms) {
    for (const TCursor cursor : {crHand, crZoom, crFormat}) {
        const HCURSOR handle = Screen->Cursors(cursor);
        EXPECT_NE(handle, nullptr);
        EXPECT_NE(handle, Screen->Cursors(crDefault));
        EXPECT_EQ(handle, Screen->Cursors(cursor));  // read once
    }
}
