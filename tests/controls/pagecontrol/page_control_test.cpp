// The page control on a shown form read from its form file: the style its
// look-and-feel chooses, the Tabs style's themed and classic tabs and the Flat
// frame on pixels, page changes by real clicks and keys with their events and
// vetoes, page indexes, removing pages, the navigator's auto-repeat and the
// close button.
#include "controls/pagecontrol/page_control.h"

#include <gtest/gtest.h>

#include "controls/foundation/themes.h"
#include "controls/pagecontrol/styles/tabs_painter.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/exceptions.h"
#include "framework/rtl/form_text.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"

// The form the fixture creates. The fields are plain pointers to its components, found by name
// when the form file is read. A test that frees a sheet sets the matching field to null so that no
// later step follows a dangling pointer.
class TPagesForm : public TForm {
    QV_CLASS(TPagesForm, TForm)
public:
    explicit TPagesForm(TComponent* AOwner) : TForm(AOwner) {}
    TqxPageControl* Pages = nullptr;
    TqxTabSheet* SheetA = nullptr;
    TqxTabSheet* SheetB = nullptr;
    TqxTabSheet* SheetC = nullptr;
    TEdit* EditA = nullptr;
    TEdit* EditB = nullptr;
};

// Ties each component name to the field that receives it. The text has to be the component's name
// in the form file; a field left out here would keep its null and the tests that use it would
// crash.
QV_DEFINE_CLASS(TPagesForm) {
    using F = TPagesForm;
    c.Field(L"Pages", &F::Pages);
    c.Field(L"SheetA", &F::SheetA);
    c.Field(L"SheetB", &F::SheetB);
    c.Field(L"SheetC", &F::SheetC);
    c.Field(L"EditA", &F::EditA);
    c.Field(L"EditB", &F::EditB);
}

namespace {

// The arrow's auto-repeat: 300 ms to the first repeat, 150 ms between the
// others. Each step is at least its share of time after the press; a loaded
// machine may delay a timer message, never bring it early, but the tick count
// and the timers move in steps of up to this much.
constexpr DWORD kFirstRepeatMs = 300;
constexpr DWORD kRepeatMs = 150;
constexpr DWORD kTickGranularityMs = 20;

// What the page control and its pages report, in order.
struct EventLog : TObject {
    // Filled in the order the handlers run, so that one comparison checks both which events came
    // and their sequence. Tests clear it between steps.
    std::vector<std::wstring> events;
    // The answers the handlers give. They default to true, so a test that merely listens does not
    // disturb the change; a test sets one to false to play a veto.
    bool allowChange = true;
    bool allowPageChange = true;
    bool allowClose = true;
    void Changing(TObject*, bool& AllowChange) {
        // Logged before the answer is given, so a refused request still shows in the list. The
        // other handlers with an answer work the same way.
        events.push_back(L"Changing");
        AllowChange = allowChange;
    }
    void PageChanging(TObject*, TqxTabSheet* NewPage, bool& AllowChange) {
        // Reads the new page's caption, so it relies on being called with a real page.
        events.push_back(L"PageChanging " + NewPage->Caption());
        AllowChange = allowPageChange;
    }
    void Change(TObject*) { events.push_back(L"Change"); }
    // The sender is cast without a check, which holds because Listen connects this handler and
    // Hide to tab sheets and to nothing else.
    void Show(TObject* Sender) { events.push_back(L"Show " + static_cast<TqxTabSheet*>(Sender)->Caption()); }
    void Hide(TObject* Sender) { events.push_back(L"Hide " + static_cast<TqxTabSheet*>(Sender)->Caption()); }
    void CanClose(TObject*, bool& ACanClose) {
        events.push_back(L"CanClose");
        ACanClose = allowClose;
    }
};

// Tests call Show themselves, which lets them set properties on the loaded form before it appears.
// Listen connects the log, the tab helpers turn a sheet into a point to click, and Capture takes
// the pixels that At then reads.
class PageControlTest : public qvtest::ShownFormTest {
protected:
    TForm* NewForm() override { return CreateForm<TPagesForm>(nullptr); }
    TPagesForm* Form() { return static_cast<TPagesForm*>(form); }
    TqxPageControl* Pages() { return Form()->Pages; }
    // Called after Show in these tests, so the events of the first display stay out of the log. It
    // needs all three sheets to exist, and sheets added later have no OnShow or OnHide handler.
    void Listen() {
        Pages()->OnChanging = TqxTabChangingEvent(&log, &EventLog::Changing);
        Pages()->OnPageChanging = TqxPageChangingEvent(&log, &EventLog::PageChanging);
        Pages()->OnChange = TNotifyEvent(&log, &EventLog::Change);
        Pages()->OnCanClose = TqxPCCanCloseEvent(&log, &EventLog::CanClose);
        for (TqxTabSheet* sheet : {Form()->SheetA, Form()->SheetB, Form()->SheetC}) {
            sheet->OnShow = TNotifyEvent(&log, &EventLog::Show);
            sheet->OnHide = TNotifyEvent(&log, &EventLog::Hide);
        }
    }
    // Six more pages, more than the strip shows, so that its navigator arrows scroll.
    void AddPagesBeyondTheStrip() {
        // The sheets are owned by the form and come after the three from the form file, which
        // makes nine tabs. Alpha, Beta and Gamma keep the indexes 0 to 2.
        for (int i = 0; i < 6; ++i) {
            auto* sheet = new TqxTabSheet(form);
            sheet->SetCaption(L"More page " + std::to_wstring(i));
            sheet->SetPageControl(Pages());
        }
    }
    // Client point of a tab's centre.
    TPoint TabCentre(TqxTabSheet* ASheet) {
        // Uses the visible part of the tab, so a tab cut off at the end of the strip is still hit
        // on a spot the user could click.
        const TRect r = ASheet->Tab()->GetVisibleRect();
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void ClickTab(TqxTabSheet* ASheet) {
        const TPoint p = TabCentre(ASheet);
        qvtest::ClickAt(Pages()->Handle(), p.X, p.Y);
    }
    void Capture() {
        // Invalidate alone just queues a paint. Update carries it out at once, so the capture does
        // not show the state before the last change.
        Pages()->Invalidate();
        Pages()->Update();
        pixels = qvtest::CaptureClient(Pages()->Handle());
    }
    COLORREF At(Integer X, Integer Y) { return pixels.At(X, Y); }
    static COLORREF Rgb(TColor AColor) { return qvtest::Rgb(AColor); }

    // The event handlers hold its address, so it has to live for as long as the controls can raise
    // events.
    EventLog log;
    qvtest::Pixels pixels;
};

TEST_F(PageControlTest, AFormFileGivesThreeSheetsInTheTabsStyle) {
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->Painter()->ClassType(), TqxPCTabsPainter::StaticClass()) << "lfStandard with NativeStyle";
    EXPECT_EQ(pages->Style(), 0);
    EXPECT_EQ(pages->ActivePage(), Form()->SheetA);
    EXPECT_EQ(pages->TabIndex(), 0);
    EXPECT_EQ(pages->Tabs()->Strings(2), L"Gamma");
    EXPECT_TRUE(Form()->SheetA->Visible());
    EXPECT_FALSE(Form()->SheetB->Visible());
    TRect client;
    pages->Painter()->GetPageClientRect(client);
    // The painter's client rectangle is the area the page control gives its sheets, so the two
    // must agree to the pixel.
    EXPECT_EQ(Form()->SheetA->BoundsRect(), client) << "the sheet fills the page";
    EXPECT_EQ(Form()->SheetC->PageIndex(), 2);
}

TEST_F(PageControlTest, TheThemedMainTabIsGrownAndDrawnBeforeItsNeighbours) {
    if (!ThemeClassUsable(totTab)) GTEST_SKIP() << "visual styles are off on this display";
    Show();
    TqxPageControl* pages = Pages();
    // The middle sheet is made active so that the main tab has a neighbour on either side that
    // could paint over its grown edges.
    pages->SetActivePage(Form()->SheetB);
    ASSERT_TRUE(pages->Painter()->IsNativePainting());
    TqxTab* main = Form()->SheetB->Tab();
    const TRect normal = main->GetNormalRect();
    const TRect full = main->GetFullRect();
    // The main tab grows by two pixels to the left, top and right and by one at the bottom. A
    // normal rectangle of (60, 2, 110, 20), for example, becomes (58, 0, 112, 21) and so overlaps
    // both neighbours by two columns.
    EXPECT_EQ(full, TRect(normal.Left - 2, normal.Top - 2, normal.Right + 2, normal.Bottom + 1));
    Capture();
    // The theme's selected tab part drawn alone at the grown rectangle's size.
    const TRect grown(full.Left, full.Top, full.Right, full.Bottom + 1);
    TBitmap part;
    // The part may leave its corners uncovered, so the bitmap starts with the colour of the
    // control's parent, which is what shows there on screen.
    qvtest::Fill(part, grown.Width(), grown.Height(), pages->Parent()->Color());
    qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTab), part.Canvas()->Handle(), 5 /* TABP_TOPTABITEM */,
                                 3 /* TIS_SELECTED */, TRect(0, 0, grown.Width(), grown.Height()));
    // Counts mismatched pixels over the full width of the top three rows. A neighbour drawn after
    // the main tab would cover its outer columns and show up here.
    int differing = 0;
    for (int x = 0; x < grown.Width(); ++x)  // the top rows hold no caption
        for (int y = 0; y < 3; ++y)
            differing += static_cast<COLORREF>(part.Canvas()->Pixels(x, y)) != At(grown.Left + x, grown.Top + y);
    EXPECT_EQ(differing, 0) << "the neighbours did not paint over the grown main tab";
}

TEST_F(PageControlTest, ClassicTabsOpenTheMainTabIntoThePage) {
    // Switched off before the form is shown, so the first paint is already the classic one.
    Pages()->LookAndFeel()->SetNativeStyle(false);
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_FALSE(pages->Painter()->IsNativePainting());
    Capture();
    const TRect main = Form()->SheetA->Tab()->GetFullRect();
    ASSERT_EQ(main.Left, 0) << "the first tab touches the left edge";
    // main.Bottom is the first line below the tab. In column 0 the light left edge runs straight
    // on from the tab into the page, while five pixels further in the frame's top line is
    // interrupted and the button face shows.
    EXPECT_EQ(At(0, main.Bottom), Rgb(clBtnHighlight));
    EXPECT_EQ(At(main.Left + 5, main.Bottom), Rgb(clBtnFace)) << "no page frame line under the main tab";
    EXPECT_EQ(At(main.Left, main.Top + 5), Rgb(clBtnHighlight));
    // The right edge has two lines, the darkest outermost at Right - 1 and the lighter shadow
    // inside it at Right - 2. The page frame is checked for the same pair further down.
    EXPECT_EQ(At(main.Right - 1, main.Top + 5), Rgb(cl3DDkShadow));
    const TRect other = Form()->SheetC->Tab()->GetFullRect();  // its neighbour is not the main tab
    EXPECT_EQ(At(other.Left, other.Top + 5), Rgb(clBtnHighlight));
    EXPECT_EQ(At(other.Right - 2, other.Top + 5), Rgb(clBtnShadow));
    TRect frame;
    pages->Painter()->GetPageFrameRect(frame);
    // The counterpart of the check under the main tab: here the top line of the frame is not
    // interrupted.
    EXPECT_EQ(At(other.Left + 5, frame.Top), Rgb(clBtnHighlight)) << "the page frame runs under other tabs";
    EXPECT_EQ(At(frame.Right - 1, frame.Top + 20), Rgb(cl3DDkShadow));
    EXPECT_EQ(At(frame.Right - 2, frame.Top + 20), Rgb(clBtnShadow));
}

// The pixels of a sheet's border strip (in the page control's coordinates) that
// differ from `expected` there.
int BorderPixelsDiffering(const qvtest::Pixels& shown, TBitmap& expected, const TRect& sheet, Integer width) {
    // Both images must be in the page control's coordinates, since one x and y index them both.
    // Pixels inside the border are skipped, because the sheet's own content lies there. For a
    // sheet of 100 by 50 and a width of 6, 5000 - 88 * 38 = 1656 pixels are compared.
    int differing = 0;
    for (Integer y = sheet.Top; y < sheet.Bottom; ++y)
        for (Integer x = sheet.Left; x < sheet.Right; ++x) {
            // The four sides are joined with "or" in one test per pixel, so a differing corner
            // pixel is counted once although it belongs to two sides.
            const bool border = x < sheet.Left + width || x >= sheet.Right - width || y < sheet.Top + width ||
                                y >= sheet.Bottom - width;
            if (border && static_cast<COLORREF>(expected.Canvas()->Pixels(x, y)) != shown.At(x, y)) ++differing;
        }
    return differing;
}

TEST_F(PageControlTest, AThemedSheetBorderShowsThePaneAndFollowsTheLayout) {
    if (!ThemeClassUsable(totTab)) GTEST_SKIP() << "visual styles are off on this display";
    TqxTabSheet* a = Form()->SheetA;
    a->SetBorderWidth(6);
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_TRUE(pages->Painter()->IsNativePainting());
    const TRect sheet = a->BoundsRect();
    // A border of 6 takes 12 from the width and 12 from the height. The client area still starts
    // at 0, 0 because the border lies outside it.
    EXPECT_EQ(a->ClientRect(), TRect(0, 0, sheet.Width() - 12, sheet.Height() - 12)) << "the border is non-client";
    RECT sheetWindow;
    RECT edit;
    GetWindowRect(a->Handle(), &sheetWindow);
    GetWindowRect(Form()->EditA->Handle(), &edit);
    // Window rectangles are in screen coordinates and include the border, so the distance is the
    // border's 6 plus the edit's own 10 inside the client area. A border that failed to shift the
    // children would give 10.
    EXPECT_EQ(edit.left - sheetWindow.left, 6 + 10);
    EXPECT_EQ(edit.top - sheetWindow.top, 6 + 10);

    // The pane as the page control draws it, over the whole frame.
    TRect frame;
    pages->Painter()->GetPageFrameRect(frame);
    TBitmap pane;
    // As large as the page control, so that a point has the same coordinates here as in the
    // capture. The pane is then drawn two pixels beyond the frame on each side, which puts its own
    // edges outside the frame.
    qvtest::Fill(pane, pages->Width(), pages->Height(), clBlack);
    qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTab), pane.Canvas()->Handle(), 9 /* TABP_PANE */, 0,
                                 TRect(frame.Left - 2, frame.Top - 2, frame.Right + 2, frame.Bottom + 2));
    EXPECT_EQ(BorderPixelsDiffering(qvtest::CaptureClient(pages->Handle()), pane, sheet, 6), 0);

    // Spoil the border; a layout of the page control alone (the sheet keeps its place) repaints it.
    {
        // A window DC is needed because the border is not part of the client area, where an
        // ordinary client DC would clip the drawing.
        TWindowDC dc(a->Handle(), GetWindowDC(a->Handle()));
        const RECT strip{0, 0, sheet.Width(), 6};
        FillRect(dc, &strip, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    // Confirms that the black strip really reached the screen. Otherwise the comparison after
    // Realign would pass without any repaint having happened.
    ASSERT_EQ(qvtest::CaptureClient(pages->Handle()).At(sheet.Left + 20, sheet.Top + 2), RGB(0, 0, 0));
    pages->Realign();
    EXPECT_EQ(BorderPixelsDiffering(qvtest::CaptureClient(pages->Handle()), pane, sheet, 6), 0);
}

TEST_F(PageControlTest, AClassicSheetBorderTakesTheSheetsColour) {
    Pages()->LookAndFeel()->SetNativeStyle(false);
    TqxTabSheet* a = Form()->SheetA;
    a->SetColor(clYellow);
    Show();
    const TRect sheet = a->BoundsRect();
    // Set while the window already exists, so the border has to take effect on a live sheet and
    // not just when its window is created.
    a->SetBorderWidth(4);
    EXPECT_EQ(a->ClientRect(), TRect(0, 0, sheet.Width() - 8, sheet.Height() - 8));
    // The point is in window coordinates, where the client area starts at 4, 4, so 1, 1 lies in
    // the border. The wait allows for a repaint that is still queued.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return qvtest::WindowPixel(a->Handle(), 1, 1) == RGB(255, 255, 0); }));
    EXPECT_EQ(qvtest::WindowPixel(a->Handle(), sheet.Width() - 1, sheet.Height() - 1), RGB(255, 255, 0));
    a->SetColor(clAqua);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return qvtest::WindowPixel(a->Handle(), 2, 2) == RGB(0, 255, 255); }))
        << "a colour change repaints the border";
}

TEST_F(PageControlTest, TheFlatStyleFramesThePageWithOnePixel) {
    Pages()->LookAndFeel()->SetNativeStyle(false);
    Pages()->SetStyle(7);
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_EQ(pages->Painter()->ClassType(), TqxPCFlatPainter::StaticClass());
    TRect frame;
    TRect client;
    pages->Painter()->GetPageFrameRect(frame);
    pages->Painter()->GetPageClientRect(client);
    // The client rectangle is the frame less one pixel on each side, which leaves no room for the
    // second shadow line that the classic Tabs style draws.
    EXPECT_EQ(client, TRect(frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1));
    Capture();
    const Integer y = (frame.Top + frame.Bottom) / 2;
    EXPECT_EQ(At(frame.Left, y), Rgb(clBtnHighlight));
    EXPECT_EQ(At(frame.Right - 1, y), Rgb(clBtnShadow));
    EXPECT_EQ(At(frame.Right - 2, y), Rgb(Form()->SheetA->Color())) << "one pixel only";
    // An id without a registered style must keep the present painter. Going back to 0 afterwards
    // shows that the style was not stuck: the look-and-feel chooses again and gives the Tabs
    // painter.
    pages->SetStyle(55);
    EXPECT_EQ(pages->Painter()->ClassType(), TqxPCFlatPainter::StaticClass()) << "an unregistered id changes nothing";
    pages->SetStyle(0);
    EXPECT_EQ(pages->Painter()->ClassType(), TqxPCTabsPainter::StaticClass());
}

TEST_F(PageControlTest, AClickOnATabChangesThePageWithItsEventsInOrder) {
    Show();
    Listen();
    Form()->EditA->SetFocus();
    ClickTab(Form()->SheetB);
    // The new page is shown before the old one is hidden, and OnChange comes last, when the switch
    // is complete.
    EXPECT_EQ(log.events,
              (std::vector<std::wstring>{L"Changing", L"PageChanging Beta", L"Show Beta", L"Hide Alpha", L"Change"}));
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB);
    EXPECT_EQ(Pages()->TabIndex(), 1);
    EXPECT_TRUE(Form()->SheetB->Visible());
    EXPECT_FALSE(Form()->SheetA->Visible());
    EXPECT_TRUE(Form()->EditB->Focused()) << "the focus followed to the new page's first control";

    log.events.clear();
    // This time the refusal comes from the second question. OnChanging is still asked first and
    // agrees, and after the refusal there is no Show, Hide or Change.
    log.allowPageChange = false;
    ClickTab(Form()->SheetC);
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"Changing", L"PageChanging Gamma"}));
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB) << "a veto keeps the page";
    EXPECT_EQ(Pages()->TabIndex(), 1);
}

TEST_F(PageControlTest, ShowingASheetOrAControlOnItBringsUpThatPageAlone) {
    Show();
    TqxPageControl* pages = Pages();
    Listen();
    // A control on an inactive page: its page becomes the active one.
    Form()->EditB->Show();
    EXPECT_EQ(pages->ActivePage(), Form()->SheetB);
    EXPECT_EQ(pages->TabIndex(), 1);
    // Unlike a click on a tab, showing a control from code raises no OnChanging. OnPageChanging
    // still comes and can still refuse.
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"PageChanging Beta", L"Show Beta", L"Hide Alpha", L"Change"}));
    // An inactive sheet itself: it is shown instead of the active one, not beside it.
    Form()->SheetC->Show();
    EXPECT_EQ(pages->ActivePage(), Form()->SheetC);
    EXPECT_EQ(pages->TabIndex(), 2);
    EXPECT_TRUE(Form()->SheetC->Visible());
    for (TqxTabSheet* sheet : {Form()->SheetA, Form()->SheetB}) EXPECT_FALSE(sheet->Visible()) << sheet->Caption();
    // A veto keeps the page shown, and the sheet asked for stays hidden behind it.
    log.events.clear();
    log.allowPageChange = false;
    // The control asked for is on Alpha while Gamma is shown. Refused, the change must not leave
    // Alpha visible as well, or two sheets would lie on top of each other.
    Form()->EditA->Show();
    EXPECT_EQ(pages->ActivePage(), Form()->SheetC);
    EXPECT_FALSE(Form()->SheetA->Visible());
}

TEST_F(PageControlTest, KeysStepThroughEnabledTabsAndCtrlTabWraps) {
    Show();
    // Disabling the middle tab makes one press of Right go from index 0 to index 2, so a skipped
    // tab can be told from an ordinary step.
    Form()->SheetB->SetEnabled(false);
    Pages()->SetFocus();
    // The keys go to whichever window has the focus, so the test waits until that is the page
    // control.
    qvtest::PumpUntil([&] { return Pages()->Focused(); });
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetC) << "the disabled tab is skipped";
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetC) << "Right on the last tab stops";
    // Gamma is the last tab, where Right had no effect, so the step to Alpha can come from
    // wrapping alone. With Shift the same happens backwards, from the first tab to the last.
    qvtest::PressKey(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetA) << "Ctrl+Tab wraps";
    qvtest::PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetC);
}

TEST_F(PageControlTest, AltAndATabsAcceleratorSelectsItWithoutAClick) {
    // Pumps through the application's own loop for the length of the test, so that Alt with a
    // letter is handled there as it is in a running program.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    Form()->SheetB->SetCaption(L"Be&ta");
    Form()->SheetC->SetCaption(L"&Gamma");
    Show();
    TqxPageControl* pages = Pages();
    Form()->EditA->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Form()->EditA->Focused(); }));
    qvtest::PressKey('G');
    EXPECT_EQ(pages->ActivePage(), Form()->SheetA) << "a plain letter is typed";
    // The letter is lower case because no Shift was held. That it arrives in the edit shows that a
    // plain key is not swallowed by the accelerator of Gamma.
    EXPECT_EQ(Form()->EditA->Text(), L"g");
    qvtest::PressKey('T', {VK_MENU});
    EXPECT_EQ(pages->ActivePage(), Form()->SheetB) << "the accelerator need not be the first letter";
    EXPECT_EQ(pages->TabIndex(), 1);
    qvtest::PressKey('G', {VK_MENU});
    EXPECT_EQ(pages->ActivePage(), Form()->SheetC);

    // Back to Alpha first, so that an accelerator that wrongly worked would be seen as a page
    // change.
    pages->SetActivePage(Form()->SheetA);
    Form()->SheetC->SetEnabled(false);
    qvtest::PressKey('G', {VK_MENU});
    EXPECT_EQ(pages->ActivePage(), Form()->SheetA) << "a disabled tab";
    // Enabled again so that the next refusal has one cause left, the control that is not
    // focusable.
    Form()->SheetC->SetEnabled(true);
    pages->SetFocusable(false);
    qvtest::PressKey('G', {VK_MENU});
    EXPECT_EQ(pages->ActivePage(), Form()->SheetA) << "a control that cannot take the focus";
}

TEST_F(PageControlTest, AVetoWhileTheActivePageIsFreedLeavesNoActivePage) {
    Show();
    TqxPageControl* pages = Pages();
    // Gamma is the last page, so when it is freed the page proposed in its place is found by
    // wrapping round to Alpha.
    pages->SetActivePage(Form()->SheetC);
    Listen();
    log.allowPageChange = false;
    delete Form()->SheetC;
    Form()->SheetC = nullptr;
    // The page being freed logs no Hide, and the refused page no Show: the question is the one
    // event of this removal.
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"PageChanging Alpha"}));
    EXPECT_EQ(pages->ActivePage(), nullptr) << "not the freed page";
    EXPECT_EQ(pages->TabIndex(), -1);
    // Both the tab index and the main tab's position fall back to -1. A position left at 2 would
    // point past the two tabs that remain.
    EXPECT_EQ(pages->MainTabVisibleIndex, -1);
    EXPECT_FALSE(Form()->SheetA->Visible());
    Capture();  // paints without the freed page
    log.allowPageChange = true;
    log.events.clear();
    ClickTab(Form()->SheetB);
    EXPECT_EQ(pages->ActivePage(), Form()->SheetB);
    // With no active page there is nothing to hide, so the usual Hide is missing between Show and
    // Change.
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"Changing", L"PageChanging Beta", L"Show Beta", L"Change"}));
}

TEST_F(PageControlTest, PageIndexOutOfRangeRaisesTheListErrorAndMovesNothing) {
    Show();
    TqxTabSheet* c = Form()->SheetC;
    try {
        // With three pages the valid indexes are 0 to 2, so 3 is the first one out of range. The
        // page itself counts, since moving it adds none.
        c->SetPageIndex(3);
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), L"3 is an invalid PageIndex value.  PageIndex must be between 0 and 2");
    }
    EXPECT_EQ(c->PageIndex(), 2);
    // Gamma moves from 2 to 0 while Alpha is the active page, so the checks show the tabs
    // following the order of the pages and the moved page taking over.
    c->SetPageIndex(0);
    EXPECT_EQ(Pages()->Pages(0), c);
    EXPECT_EQ(Pages()->Tabs()->Strings(0), L"Gamma");
    EXPECT_EQ(Pages()->ActivePage(), c) << "the moved page becomes active";
    EXPECT_EQ(Pages()->TabIndex(), 0);
}

// Removing any page activates the page that followed it; a veto keeps the
// shown page and its tab.
TEST_F(PageControlTest, RemovingAnInactivePageActivatesThePageThatFollowedIt) {
    Pages()->LookAndFeel()->SetNativeStyle(false);  // the sheets show their colours
    Form()->SheetB->SetColor(clLime);
    Form()->SheetC->SetColor(clAqua);
    Show();
    Pages()->SetActivePage(Form()->SheetC);
    Listen();
    // Reads what is on screen in the page area, whichever sheet is in front. The point is centred
    // and ten pixels above the lower edge, and Capture repaints the control first.
    auto shownColour = [&] {
        const TRect sheet = Form()->SheetC->BoundsRect();
        Capture();
        return At(sheet.Left + sheet.Width() / 2, sheet.Top + sheet.Height() - 10);
    };
    ASSERT_EQ(shownColour(), Rgb(clAqua));
    delete Form()->SheetA;
    Form()->SheetA = nullptr;
    // Gamma was active and stays alive, yet the page changes: Beta followed the freed Alpha. Beta
    // then has index 0 because the pages behind the gap move up by one.
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"PageChanging Beta", L"Show Beta", L"Hide Gamma", L"Change"}));
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB);
    EXPECT_EQ(Pages()->TabIndex(), 0);
    EXPECT_EQ(Pages()->MainTabVisibleIndex, 0);
    EXPECT_EQ(shownColour(), Rgb(clLime));

    // Vetoed, the active page stays, its tab the main tab at its new index.
    auto* delta = new TqxTabSheet(Form());
    // The order is now Beta, Gamma, Delta, with Delta active at index 2. Freeing Beta proposes
    // Gamma; as that is refused, Delta stays active and its index drops to 1.
    delta->SetCaption(L"Delta");
    delta->SetColor(clYellow);
    delta->SetPageControl(Pages());
    Pages()->SetActivePage(delta);
    log.events.clear();
    log.allowPageChange = false;
    delete Form()->SheetB;
    Form()->SheetB = nullptr;
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"PageChanging Gamma"}));
    EXPECT_EQ(Pages()->ActivePage(), delta);
    EXPECT_EQ(Pages()->TabIndex(), 1);
    EXPECT_EQ(Pages()->MainTabVisibleIndex, 1);
    const TRect sheet = delta->BoundsRect();
    Capture();
    EXPECT_EQ(At(sheet.Left + sheet.Width() / 2, sheet.Top + sheet.Height() - 10), Rgb(clYellow));

    // The page after the removed one is the active one: nothing changes.
    log.events.clear();
    // The handler still refuses every change, but it is not even asked, because the page that
    // followed Gamma is Delta, which is active already.
    delete Form()->SheetC;
    Form()->SheetC = nullptr;
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(Pages()->ActivePage(), delta);
    EXPECT_EQ(Pages()->TabIndex(), 0);
}

TEST_F(PageControlTest, HidingTheActivePageActivatesTheNextVisibleTabAndFreeingItTheNextEnabledOne) {
    Show();
    Form()->SheetA->SetTabVisible(false);
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB);
    // The index counts hidden tabs too: Beta stays at 1 although Alpha's tab in front of it is no
    // longer visible.
    EXPECT_EQ(Pages()->TabIndex(), 1);
    EXPECT_FALSE(Form()->SheetA->Tab()->Visible());
    Form()->SheetA->SetTabVisible(true);
    // Beta is disabled and Gamma, the last page, is freed while active. The search for a successor
    // goes on from the end to the first tab.
    Form()->SheetB->SetEnabled(false);
    Pages()->SetActivePage(Form()->SheetC);
    delete Form()->SheetC;
    Form()->SheetC = nullptr;
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetA) << "cyclically, and past the disabled B";
    EXPECT_EQ(Pages()->TabIndex(), 0);
}

TEST_F(PageControlTest, TheCloseButtonAsksBeforeFreeingThePage) {
    Pages()->SetOptions({pcoCloseButton, pcoGradient});
    Show();
    Listen();
    auto* painter = static_cast<TqxPCStandardPainter*>(Pages()->Painter());
    // Exactly one button means that the strip needs no arrows, so entry 0 is the close button and
    // its bounds can be used without a search.
    ASSERT_EQ(painter->NavigatorButtonPositions.size(), 1u);
    const TRect close = painter->NavigatorButtonPositions[0].Bounds;
    // The first click is refused: the question is logged and the count stays at 3. The second
    // click, on the same spot, is allowed and takes it to 2.
    log.allowClose = false;
    qvtest::ClickAt(Pages()->Handle(), (close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2);
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"CanClose"}));
    EXPECT_EQ(Pages()->PageCount(), 3);
    log.allowClose = true;
    Form()->SheetA->OnHide = nullptr;
    qvtest::ClickAt(Pages()->Handle(), (close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2);
    EXPECT_EQ(Pages()->PageCount(), 2);
    // The close button freed the active sheet, so the form's field would otherwise point to a
    // deleted object.
    Form()->SheetA = nullptr;
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB);
}

// A press that lost the mouse on its way (a handler of the press gave it to
// another window) presses nothing: the tab is not chosen, the arrow does not
// step, nothing is drawn pressed.
TEST_F(PageControlTest, APressThatLostTheMouseOnItsWayPressesNothing) {
    // Gives the mouse capture to another window and drops it again, so that by the time the press
    // handler returns the page control no longer holds the mouse.
    struct TakeTheMouse : TObject {
        HWND other = nullptr;
        void MouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {
            SetCapture(other);
            ReleaseCapture();
        }
    } take;
    AddPagesBeyondTheStrip();
    Show();
    TqxPageControl* pages = Pages();
    take.other = Form()->EditA->Handle();
    // The handler object is a local of this test, so the event is emptied further down, before the
    // object goes out of scope.
    pages->OnMouseDown = TMouseEvent(&take, &TakeTheMouse::MouseDown);
    auto* painter = static_cast<TqxPCStandardPainter*>(pages->Painter());
    TRect arrow;
    for (const auto& entry : painter->NavigatorButtonPositions)
        if (entry.Button == nbBottomRight) arrow = entry.Bounds;
    // Tries both things a press can start, choosing a tab and stepping an arrow. Afterwards no
    // trace may remain: no pressed state, no pressed buttons and no held press that a timer could
    // repeat.
    ClickTab(Form()->SheetB);
    EXPECT_EQ(pages->ActivePage(), Form()->SheetA) << "the tab was not chosen";
    qvtest::ClickAt(pages->Handle(), (arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
    EXPECT_EQ(pages->FirstVisibleTab, 0) << "the arrow did not step";
    EXPECT_NE(pages->NavigatorButtonState[nbBottomRight], nbsPressed);
    EXPECT_TRUE(pages->PressedButtons.Empty());
    EXPECT_FALSE(pages->HeldPress()->Active());
    // Without the handler the same clicks act.
    pages->OnMouseDown = TMouseEvent();
    // The same two clicks now act, which proves that the points were right and that the refusal
    // above came from the lost mouse.
    ClickTab(Form()->SheetB);
    EXPECT_EQ(pages->ActivePage(), Form()->SheetB);
    qvtest::ClickAt(pages->Handle(), (arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
    EXPECT_EQ(pages->FirstVisibleTab, 1);
}

// The cursor moved off a held arrow ends its press: the arrow is drawn up and
// steps no more, back on it or not.
TEST_F(PageControlTest, MovingOffAHeldArrowEndsItsPress) {
    AddPagesBeyondTheStrip();
    Show();
    TqxPageControl* pages = Pages();
    auto* painter = static_cast<TqxPCStandardPainter*>(pages->Painter());
    TRect arrow;
    for (const auto& entry : painter->NavigatorButtonPositions)
        if (entry.Button == nbBottomRight) arrow = entry.Bounds;
    const TPoint centre((arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
    qvtest::MoveMouseTo(pages->Handle(), centre.X, centre.Y);
    qvtest::PressMouseButton();
    // The press itself makes the first step, from 0 to 1, with no wait for the timer. The count of
    // 1 is the baseline for the rest of the test.
    ASSERT_EQ(pages->FirstVisibleTab, 1);
    ASSERT_TRUE(pages->HeldPress()->Active());
    // The button stays down during this move, so the press has to end because the cursor left the
    // arrow, not because of a release.
    qvtest::MoveMouseTo(pages->Handle(), 20, pages->Height() / 2);
    EXPECT_FALSE(pages->HeldPress()->Active());
    EXPECT_NE(pages->NavigatorButtonState[nbBottomRight], nbsPressed) << "the arrow is drawn up";
    qvtest::MoveMouseTo(pages->Handle(), centre.X, centre.Y);
    // Here running into the time limit is the success. The wait is 300 + 2 * 150 + 20 = 620 ms,
    // long enough for a press that was still alive to have repeated.
    EXPECT_FALSE(qvtest::PumpUntil([&] { return pages->FirstVisibleTab != 1; },
                                   kFirstRepeatMs + 2 * kRepeatMs + kTickGranularityMs))
        << "scrolled on to " << pages->FirstVisibleTab;
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    EXPECT_EQ(pages->FirstVisibleTab, 1);
}

TEST_F(PageControlTest, AHeldArrowRepeatsAfterAPauseAndStopsAtTheLastTab) {
    AddPagesBeyondTheStrip();
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_TRUE(pages->NavigatorButtons.Contains(nbBottomRight));
    auto* painter = static_cast<TqxPCStandardPainter*>(pages->Painter());
    TRect arrow;
    for (const auto& entry : painter->NavigatorButtonPositions)
        if (entry.Button == nbBottomRight) arrow = entry.Bounds;
    qvtest::MoveMouseTo(pages->Handle(), (arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
    // Timed from before the press: the control starts its timer while the press
    // is handled, and on a loaded machine the verb may return well after that.
    const DWORD beforePress = GetTickCount();
    qvtest::PressMouseButton();
    EXPECT_EQ(pages->FirstVisibleTab, 1) << "one step at the press";
    EXPECT_TRUE(pages->HeldPress()->Repeating());
    // The first interval differs from the later ones, so it has to be read now, before a repeat
    // has switched the timer to the shorter period.
    EXPECT_EQ(pages->HeldPress()->Interval(), kFirstRepeatMs) << "the pause before the first repeat";
    // Each repeat is one tab on. A loaded machine may hand over two timer
    // messages in one pump, so the repeats are counted by the tabs passed, each
    // seen no sooner than it came.
    std::vector<DWORD> repeats;       // when each repeat was seen, since the press
    std::vector<Cardinal> intervals;  // the timer's period after each repeat
    // Steps until the arrow is disabled, which is how the control shows that the last tab has been
    // reached. The break keeps a strip that has stopped moving from holding the test for ever.
    while (pages->NavigatorButtonState[nbBottomRight] != nbsDisabled) {
        const Integer seen = pages->FirstVisibleTab;
        if (!qvtest::PumpUntil([&] { return pages->FirstVisibleTab != seen; })) break;
        // Adds one entry per tab passed, not per wake-up. If the first visible tab goes from 3 to
        // 5 within one pump, two repeats are recorded with about the same time.
        for (Integer tab = seen; tab < pages->FirstVisibleTab; ++tab) {
            repeats.push_back(GetTickCount() - beforePress);
            intervals.push_back(pages->HeldPress()->Interval());
        }
    }
    qvtest::ReleaseMouseButton();
    ASSERT_GE(repeats.size(), 3u);
    // The bound is a lower one only. Repeat 2 is due at 300 + 150 * 2 = 600 ms and may be seen
    // from 580 ms on, given the tick granularity; a late one is accepted.
    for (size_t i = 0; i < repeats.size(); ++i)
        EXPECT_GE(repeats[i] + kTickGranularityMs, kFirstRepeatMs + kRepeatMs * i) << "repeat " << i;
    // How quickly the repeats follow is the timer's period, which a loaded
    // machine stretches on the clock but not on the timer.
    EXPECT_EQ(intervals, std::vector<Cardinal>(repeats.size(), kRepeatMs)) << "the later repeats are quicker";
    // The strip must stop when the last tab is wholly in view, not when it merely begins to show,
    // and the held press ends there although the button was still down.
    EXPECT_TRUE(pages->LastTabFullyVisible);
    EXPECT_EQ(pages->LastVisibleTab, pages->Tabs()->VisibleTabsCount() - 1);
    EXPECT_FALSE(pages->HeldPress()->Active()) << "the repetition stopped";
}

TEST_F(PageControlTest, ThemedNavigatorButtonsAreTheThemesPartsInTheirStates) {
    if (!ThemeClassUsable(totSpin) || !ThemeClassUsable(totWindow)) GTEST_SKIP() << "visual styles are off";
    AddPagesBeyondTheStrip();
    // Asks for the go-to button and the close button beside the two arrows, so that one strip
    // shows parts from both theme classes.
    Pages()->SetOptions({pcoGoDialog, pcoCloseButton, pcoGradient});
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_TRUE(pages->Painter()->IsNativePainting());
    auto* painter = static_cast<TqxPCStandardPainter*>(pages->Painter());
    auto bounds = [&](TqxPCNavigatorButton AButton) {
        for (const auto& entry : painter->NavigatorButtonPositions)
            if (entry.Button == AButton) return entry.Bounds;
        // An empty rectangle stands for a button that is not on the strip.
        return TRect();
    };
    // The pixels of the button that differ from the part drawn alone on the form's colour.
    auto differing = [&](TqxPCNavigatorButton AButton, TqdThemeClass AClass, int APart, int AState) {
        const TRect r = bounds(AButton);
        TBitmap part;
        // Laid on the form's colour first, because that is what lies behind the parts where they
        // do not cover their rectangle.
        qvtest::Fill(part, r.Width(), r.Height(), form->Color());
        qd::DrawThemeBackgroundByRef(CachedThemeHandle(AClass), part.Canvas()->Handle(), APart, AState,
                                     TRect(0, 0, r.Width(), r.Height()));
        int count = 0;
        for (Integer y = 0; y < r.Height(); ++y)
            for (Integer x = 0; x < r.Width(); ++x)
                count += static_cast<COLORREF>(part.Canvas()->Pixels(x, y)) != At(r.Left + x, r.Top + y);
        return count;
    };
    const TRect right = bounds(nbBottomRight);
    ASSERT_FALSE(right.IsEmpty());
    EXPECT_EQ(right.Width(), 17);
    EXPECT_EQ(right.Height(), 17);
    qvtest::MoveMouseTo(pages->Handle(), 5, pages->Height() - 5);  // off the strip
    // Waits until no button is hot. The pointer may have rested on one before, and its hot face
    // would not match the normal parts expected below.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return pages->HotButtons.Empty(); }));
    Capture();
    EXPECT_EQ(pages->NavigatorButtonState[nbTopLeft], nbsDisabled) << "the first tab is shown";
    EXPECT_EQ(differing(nbTopLeft, totSpin, 4 /* SPNP_DOWNHORZ */, 4 /* disabled */), 0);
    EXPECT_EQ(differing(nbBottomRight, totSpin, 3 /* SPNP_UPHORZ */, 1 /* normal */), 0);
    EXPECT_EQ(differing(nbGoDialog, totSpin, 2 /* SPNP_DOWN */, 1), 0);
    EXPECT_EQ(differing(nbClose, totWindow, 19 /* WP_SMALLCLOSEBUTTON */, 1), 0);

    qvtest::MoveMouseTo(pages->Handle(), (right.Left + right.Right) / 2, (right.Top + right.Bottom) / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return pages->NavigatorButtonState[nbBottomRight] == nbsHot; }));
    Capture();
    EXPECT_EQ(differing(nbBottomRight, totSpin, 3, 2 /* hot */), 0);
    EXPECT_EQ(differing(nbClose, totWindow, 19, 1), 0) << "only the button under the mouse is hot";
}

TEST_F(PageControlTest, TheClientRectangleStreamsRound) {
    Show();
    TRect client;
    Pages()->Painter()->GetPageClientRect(client);
    // Fixes the left edge at 2, which the literal text searched for next depends on; the other
    // three sides are formatted from the measured rectangle.
    ASSERT_EQ(client.Left, 2);
    const String text = WriteComponentText(form);
    EXPECT_NE(text.find(L"ClientRectLeft = 2"), String::npos) << text;
    EXPECT_NE(text.find(L"ClientRectTop = " + std::to_wstring(client.Top)), String::npos);
    EXPECT_NE(text.find(L"ClientRectRight = " + std::to_wstring(client.Right)), String::npos);
    EXPECT_NE(text.find(L"ClientRectBottom = " + std::to_wstring(client.Bottom)), String::npos);
    // Read back as a root of its own: children aligned while it loads take the streamed area.
    auto* copy = new TqxPageControl(nullptr);
    copy->SetParent(form);
    // The copy was created without an owner, so this pointer frees it when the test ends, while
    // the form that serves as its parent still exists.
    std::unique_ptr<TqxPageControl> owner(copy);
    String pagesText = WriteComponentText(Pages());
    const size_t active = pagesText.find(L"  ActivePage = ");  // names the form's sheet: not this root's
    ASSERT_NE(active, String::npos);
    // Removes the whole line including its line break: the count runs from the start of the
    // property to one past the next newline. A remainder would be read as a property of its own.
    pagesText.erase(active, pagesText.find(L'\n', active) + 1 - active);
    ReadComponentText(pagesText, copy);
    ASSERT_EQ(copy->PageCount(), 3);
    // The sheets were aligned during loading, so equal bounds show that the streamed rectangle was
    // used for them.
    EXPECT_EQ(copy->Pages(0)->BoundsRect(), client);
    EXPECT_EQ(copy->GetPageClientRectForAlign(), client);
}

TEST_F(PageControlTest, SortAloneDoesNotRelayOut) {
    Show();
    TqxPCCustomPainter* painter = Pages()->Painter();
    // Fills the caption cache of tab 0 by hand. The cached bitmap then serves as a marker: it
    // survives a change of options that causes no layout and is gone after one that does.
    painter->CreateTextBitmap(0);
    Pages()->SetOptions(Pages()->Options() + pcoSort);
    EXPECT_NE(Form()->SheetA->Tab()->TextBitmap(), nullptr);
    Pages()->SetOptions(Pages()->Options() + pcoGoDialog);
    EXPECT_EQ(Form()->SheetA->Tab()->TextBitmap(), nullptr) << "a layout drops the cached captions";
}

TEST_F(PageControlTest, TheGoToTabMenuListsEnabledTabsSortedWithoutRegardToCase) {
    for (const wchar_t* caption : {L"apple", L"bravo", L"Delta"}) {
        auto* sheet = new TqxTabSheet(form);
        sheet->SetCaption(caption);
        sheet->SetPageControl(Pages());
    }
    Pages()->SetOptions({pcoGoDialog, pcoSort});
    Pages()->SetWidth(180);
    // Gamma is disabled so that it has to be missing from the menu: six pages give five entries.
    Form()->SheetC->SetEnabled(false);
    Show();
    auto* painter = static_cast<TqxPCStandardPainter*>(Pages()->Painter());
    TRect go;
    painter->GetGoDialogButtonBounds(go);
    ASSERT_FALSE(go.IsEmpty());
    std::vector<String> listed;
    qvtest::DialogDriver driver;
    // The step is queued before the click because an open popup menu runs its own message loop,
    // and the click may not return until the menu has closed. The class name #32768 is the one
    // Windows gives to menu windows.
    driver.Then([] { return qvtest::FindThreadWindow(L"#32768") != nullptr; },
                [&] {
                    TMenuItem* items = Pages()->GoDialog()->Items();
                    for (int i = 0; i < items->Count(); ++i) listed.push_back(items->Items(i)->Caption());
                    HWND menu = qvtest::FindThreadWindow(L"#32768");
                    // No entry is marked at first, so the first Down marks Alpha and the second
                    // marks apple, which Return then chooses.
                    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
                    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
                    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
                });
    qvtest::ClickAt(Pages()->Handle(), (go.Left + go.Right) / 2, (go.Top + go.Bottom) / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !qvtest::FindThreadWindow(L"#32768"); }));
    EXPECT_FALSE(driver.TimedOut());
    // Upper and lower case are mixed on purpose. A comparison by character code would put Alpha,
    // Beta and Delta before apple and bravo.
    EXPECT_EQ(listed, (std::vector<String>{L"Alpha", L"apple", L"Beta", L"bravo", L"Delta"}));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Pages()->ActivePage() != Form()->SheetA; }));
    EXPECT_EQ(Pages()->ActivePage()->Caption(), L"apple");
    EXPECT_FALSE(Pages()->GoDialogShowing);
}

TEST_F(PageControlTest, AClickFocusesTheControlOnlyOnTheActiveTabAndWhenFocusable) {
    Show();
    Form()->EditA->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Form()->EditA->Focused(); }));
    // Alpha is already the active page, so this click changes no page and is free to move the
    // focus to the tab control.
    ClickTab(Form()->SheetA);
    EXPECT_TRUE(Pages()->Focused()) << "the active page's tab";
    Form()->EditA->SetFocus();
    // The same click is repeated with the edit focused again. Now the focus has to stay where it
    // is, and the control also has to leave the tab order.
    Pages()->SetFocusable(false);
    ClickTab(Form()->SheetA);
    EXPECT_TRUE(Form()->EditA->Focused());
    std::vector<TWinControl*> order;
    form->GetTabOrderList(order);
    EXPECT_EQ(std::find(order.begin(), order.end(), Pages()), order.end()) << "out of the tab order";
    EXPECT_FALSE(Pages()->CanFocus());
}

TEST_F(PageControlTest, TabsHotTrackUnderTheMouseAndTheWheelScrollsTheStrip) {
    AddPagesBeyondTheStrip();
    Pages()->SetHotTrack(true);
    Show();
    TqxPageControl* pages = Pages();
    // Taken while the strip is unscrolled, and reused below as a fixed point on the strip,
    // whichever tab lies under it by then.
    const TPoint b = TabCentre(Form()->SheetB);
    qvtest::MoveMouseTo(pages->Handle(), b.X, b.Y);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return pages->HotTrackTabVisibleIndex == 1; }));
    EXPECT_TRUE(Form()->SheetB->Tab()->IsHotTrack());
    qvtest::MoveMouseTo(pages->Handle(), b.X, 150);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return pages->HotTrackTabVisibleIndex == -1; })) << "off the strip";

    ASSERT_TRUE(pages->NavigatorButtons.Contains(nbBottomRight));
    qvtest::MoveMouseTo(pages->Handle(), b.X, b.Y);
    // A negative turn is towards the user and moves on to later tabs. Two notches take the first
    // visible tab from 0 to 2, and the single notch back gives 1.
    qvtest::TurnWheel(-2 * WHEEL_DELTA);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return pages->FirstVisibleTab == 2; })) << "two notches down, two tabs on";
    qvtest::TurnWheel(WHEEL_DELTA);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return pages->FirstVisibleTab == 1; }));
    EXPECT_EQ(pages->ActivePage(), Form()->SheetA) << "scrolling does not change the page";
}

// --- docking and design time

// What a dock site reports.
struct DockLog : TObject {
    std::vector<std::wstring> events;
    TRect dockRect;
    bool allowUndock = true;
    // Keeps the rectangle of the latest call, so after a drop it holds the outline last offered
    // over the site. The accept argument is left as it came.
    void DockOver(TObject*, TDragDockObject* Source, Integer, Integer, TDragState, bool&) {
        dockRect = Source->DockRect;
    }
    void DockDrop(TObject*, TDragDockObject* Source, Integer, Integer) {
        events.push_back(L"DockDrop " + Source->Control()->Name());
    }
    void UnDock(TObject*, TControl* Client, TWinControl*, bool& Allow) {
        events.push_back(L"UnDock " + Client->Name());
        // Logged first and answered second, so a refused undocking is recorded too.
        Allow = allowUndock;
    }
};

class PageDockingTest : public PageControlTest {
protected:
    // Below the page control: a panel to dock and a second dock site.
    void SetUp() override {
        PageControlTest::SetUp();
        // Makes room below the page control: the two panels reach down to 260 + 70 = 330.
        form->SetClientHeight(340);
        tool = new TPanel(form);
        tool->SetName(L"Tool");
        tool->SetCaption(L"");
        tool->SetBounds(8, 260, 100, 70);
        tool->SetParent(form);
        // Together with the automatic drag mode this makes a mouse press on the panel start a
        // docking drag with no handler in the test.
        tool->SetDragKind(dkDock);
        tool->SetDragMode(dmAutomatic);
        shelf = new TPanel(form);
        shelf->SetName(L"Shelf");
        shelf->SetBounds(200, 260, 180, 70);
        shelf->SetParent(form);
        shelf->SetDockSite(true);
        Pages()->SetDockSite(true);
        Pages()->OnDockOver = TDockOverEvent(&docks, &DockLog::DockOver);
        Pages()->OnDockDrop = TDockDropEvent(&docks, &DockLog::DockDrop);
        Pages()->OnUnDock = TUnDockEvent(&docks, &DockLog::UnDock);
    }
    void TearDown() override {
        // A failed assertion can leave a test in the middle of a drag. The button is released
        // before the form goes, so that the next test does not start with it held.
        qvtest::ReleaseMouseButton();
        PageControlTest::TearDown();
    }
    // A drag with the left button from one form point to another.
    void DragOnForm(TPoint AFrom, TPoint ATo) {
        qvtest::MoveMouseTo(form->Handle(), AFrom.X, AFrom.Y);
        qvtest::PressMouseButton();
        // The short move of ten pixels turns the press into a drag before the long jump. The last
        // move, by two pixels, gives the target one more mouse message, and the release happens
        // there: a drag to 200, 150 drops at 202, 152.
        qvtest::MoveMouseTo(form->Handle(), AFrom.X + 10, AFrom.Y - 10);
        qvtest::MoveMouseTo(form->Handle(), ATo.X, ATo.Y);
        qvtest::MoveMouseTo(form->Handle(), ATo.X + 2, ATo.Y + 2);
        qvtest::ReleaseMouseButton();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return !tool->Dragging(); }));
    }
    // The form point of a tab's centre.
    TPoint TabOnForm(TqxTabSheet* ASheet) {
        // The tab's centre is in the page control's coordinates. Adding the control's position
        // gives a form point, which is right because the page control lies directly on the form.
        const TPoint p = TabCentre(ASheet);
        return TPoint(Pages()->Left() + p.X, Pages()->Top() + p.Y);
    }

    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    TPanel* tool = nullptr;
    TPanel* shelf = nullptr;
    DockLog docks;
};

TEST_F(PageDockingTest, ADroppedControlGetsAPageThatFollowsItsTextAndVisibility) {
    Show();
    TqxPageControl* pages = Pages();
    // Starts at the centre of the tool panel, 8 + 50 and 260 + 35, and ends over the page area.
    DragOnForm(TPoint(58, 295), TPoint(200, 150));
    ASSERT_EQ(pages->PageCount(), 4);
    TqxTabSheet* page = pages->Pages(3);
    EXPECT_EQ(tool->Parent(), page);
    EXPECT_EQ(tool->HostDockSite(), pages);
    EXPECT_EQ(tool->Align(), alClient);
    EXPECT_EQ(tool->BoundsRect(), TRect(0, 0, page->ClientWidth(), page->ClientHeight()));
    EXPECT_EQ(pages->ActivePage(), page) << "a visible control's page is shown";
    EXPECT_EQ(docks.events, (std::vector<std::wstring>{L"DockDrop Tool"}));
    RECT window;
    GetWindowRect(pages->Handle(), &window);
    // The docking rectangle is in screen coordinates and covers the whole page control, not just
    // the area of its pages.
    EXPECT_EQ(docks.dockRect, TRect(window.left, window.top, window.right, window.bottom));

    tool->SetCaption(L"Tools\r\nand more");
    EXPECT_EQ(page->Caption(), L"Tools") << "up to the first line break";
    EXPECT_EQ(page->Tab()->Caption(), L"Tools");
    // The visibility of the docked control drives that of its tab, in both directions. Hiding it
    // while its page is active also forces a change of page.
    tool->SetVisible(false);
    EXPECT_FALSE(page->TabVisible());
    EXPECT_EQ(pages->ActivePage(), Form()->SheetC) << "the hidden last tab's page gave way to the one before";
    tool->SetVisible(true);
    EXPECT_TRUE(page->TabVisible());

    // Dropped again from code on the control that holds it: its page only moves to the end.
    Form()->SheetC->SetPageIndex(3);
    // Gamma was just moved to the end, which put the tool's page at index 2. Dropping the tool on
    // its own host must bring that page back to 3 without creating a fifth one.
    TDragDockObject again(tool);
    TDragRec drop;
    drop.Pos = pages->ClientToScreen(TPoint(100, 100));
    drop.Source = &again;
    drop.Target = pages;
    drop.Docking = true;
    // Sends the drop as a message and waits for it to be handled, so the two local objects it
    // points to are still alive while it is processed.
    pages->Perform(CM_DRAG, dmDragDrop, reinterpret_cast<LPARAM>(&drop));
    EXPECT_EQ(pages->Pages(3), page);
    EXPECT_EQ(pages->PageCount(), 4);
}

TEST_F(PageDockingTest, DraggingADockedControlFromItsTabUndocksItAndFreesItsPage) {
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_TRUE(tool->ManualDock(pages));
    ASSERT_EQ(pages->PageCount(), 4) << "docked from code it gets a page too";
    TqxTabSheet* page = pages->Pages(3);
    tool->SetCaption(L"Tools");
    // Another page is made active, so the drag starts from the tab of a page that is not shown.
    pages->SetActivePage(Form()->SheetB);

    docks.allowUndock = false;
    // The target is the centre of the shelf, 200 + 90 and 260 + 35. The shelf would take the
    // panel, so it stays put because of the refusal by its present host.
    DragOnForm(TabOnForm(page), TPoint(290, 295));
    EXPECT_EQ(docks.events, (std::vector<std::wstring>{L"UnDock Tool"}));
    EXPECT_EQ(tool->Parent(), page) << "the site refused to let go";
    EXPECT_EQ(pages->PageCount(), 4);

    docks.allowUndock = true;
    docks.events.clear();
    // Pressed elsewhere on the tab: two presses on one spot would be a double click.
    const TPoint tab = TabOnForm(page);
    // Moves three double-click widths to the right; with a width of 4 pixels that is 12. The press
    // is then too far from the earlier one to count as its second click.
    DragOnForm(TPoint(tab.X + 3 * GetSystemMetrics(SM_CXDOUBLECLK), tab.Y), TPoint(290, 295));
    EXPECT_EQ(docks.events, (std::vector<std::wstring>{L"UnDock Tool"}));
    EXPECT_EQ(tool->Parent(), shelf);
    EXPECT_EQ(tool->HostDockSite(), shelf);
    EXPECT_EQ(tool->Align(), alNone);
    EXPECT_EQ(pages->PageCount(), 3) << "the page went with its control";
    EXPECT_EQ(pages->DockClientCount(), 0);
    // The freed page was the last, so its successor is found from the start of the strip: Alpha,
    // although Beta had been chosen before the drags.
    EXPECT_EQ(pages->ActivePage(), Form()->SheetA) << "the next page with a visible tab";
}

TEST_F(PageDockingTest, ADoubleClickOnADockedControlsTabFloatsItInAWindowOfItsOwn) {
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_TRUE(tool->ManualDock(pages));
    TqxTabSheet* page = pages->Pages(3);
    tool->SetCaption(L"Tools");
    ASSERT_EQ(pages->ActivePage(), page);
    // Position and size are noted in advance because the page that holds the panel is gone once it
    // floats.
    const TPoint before = tool->ClientToScreen(TPoint(0, 0));
    const TSize size(tool->Width(), tool->Height());
    const TPoint tab = TabOnForm(page);
    qvtest::DoubleClickAt(form->Handle(), tab.X, tab.Y);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return tool->HostDockSite() != pages; }));
    // A panel cannot be a top-level window by itself, so floating gives it a dock form as host,
    // and that form becomes its parent.
    auto* host = dynamic_cast<TCustomDockForm*>(tool->HostDockSite());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(tool->Parent(), host);
    EXPECT_TRUE(IsWindowVisible(host->Handle()));
    EXPECT_EQ(GetAncestor(host->Handle(), GA_ROOT), host->Handle()) << "a top-level window";
    EXPECT_EQ(host->Caption(), L"Tools");
    EXPECT_EQ(tool->ClientToScreen(TPoint(0, 0)), before) << "left where the user sees it";
    EXPECT_EQ(TSize(tool->Width(), tool->Height()), size);
    EXPECT_EQ(pages->PageCount(), 3);
    EXPECT_EQ(pages->DockClientCount(), 0);
    EXPECT_NE(pages->ActivePage(), nullptr);

    // Dragged from its window back onto the page control, it docks there again and the window goes.
    const HWND hostWindow = host->Handle();
    const TPoint below = pages->ClientToScreen(TPoint(0, pages->Height() + 4));
    // Puts the floating window just below the page control, so that it does not cover the place
    // where the panel is to be dropped.
    host->SetBounds(below.X, below.Y, host->Width(), host->Height());
    const TPoint target = pages->ClientToScreen(TPoint(150, 120));
    qvtest::MoveMouseTo(tool->Handle(), 30, 30);
    qvtest::PressMouseButton();
    qvtest::MoveMouseTo(tool->Handle(), 40, 20);
    // The remaining moves are given in the form's coordinates because the panel, against which the
    // press was made, is about to change its parent.
    const TPoint drop = form->ScreenToClient(target);
    qvtest::MoveMouseTo(form->Handle(), drop.X, drop.Y);
    qvtest::MoveMouseTo(form->Handle(), drop.X + 2, drop.Y + 2);
    qvtest::ReleaseMouseButton();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !tool->Dragging(); }));
    EXPECT_EQ(tool->HostDockSite(), pages);
    ASSERT_EQ(pages->PageCount(), 4);
    EXPECT_EQ(tool->Parent(), pages->Pages(3));
    EXPECT_EQ(tool->Align(), alClient);
    // The handle was saved earlier because the host object may be gone by now. Its window can
    // outlast the drop for a moment, hence the wait.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !IsWindow(hostWindow); }));
}

TEST_F(PageDockingTest, ADockedFormIsAChildWindowOnItsPageAndFloatsAsATopLevelWindowAgain) {
    Show();
    TqxPageControl* pages = Pages();
    std::unique_ptr<TForm> notes(new TForm(nullptr));
    notes->SetCaption(L"Notes");
    notes->SetBounds(420, 120, 200, 150);
    notes->Show();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(notes->Handle()) != FALSE; }));

    ASSERT_TRUE(notes->ManualDock(pages));
    ASSERT_EQ(pages->PageCount(), 4);
    TqxTabSheet* page = pages->Pages(3);
    EXPECT_EQ(page->Caption(), L"Notes") << "the page takes the form's caption";
    EXPECT_EQ(page->Tab()->Caption(), L"Notes");
    EXPECT_EQ(notes->Parent(), page);
    EXPECT_EQ(pages->ActivePage(), page);
    // The handle is read after docking and again after floating, since a window that changes
    // between child and top level may be created anew.
    const HWND docked = notes->Handle();
    EXPECT_EQ(GetParent(docked), page->Handle());
    EXPECT_TRUE(GetWindowLongW(docked, GWL_STYLE) & WS_CHILD);
    EXPECT_FALSE(GetWindowLongW(docked, GWL_STYLE) & WS_POPUP);
    EXPECT_TRUE(IsWindowVisible(docked));
    RECT onScreen;
    GetWindowRect(docked, &onScreen);
    const TPoint pageOrigin = page->ClientToScreen(TPoint(0, 0));
    // Compared in screen coordinates: the outer rectangle of the docked form must equal the client
    // area of its page, with no offset left from its old position.
    EXPECT_EQ(
        TRect(onScreen.left, onScreen.top, onScreen.right, onScreen.bottom),
        TRect(pageOrigin.X, pageOrigin.Y, pageOrigin.X + page->ClientWidth(), pageOrigin.Y + page->ClientHeight()))
        << "it fills its page";
    notes->SetCaption(L"Call notes\r\nfor the west site");
    EXPECT_EQ(page->Caption(), L"Call notes");

    // A double click on its tab floats the form by itself, a top-level window where it was.
    const TPoint tab = TabOnForm(page);
    qvtest::DoubleClickAt(form->Handle(), tab.X, tab.Y);
    // A form needs no host window when it floats, so its dock site becomes null, where the panel
    // in the test above got a dock form.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return notes->HostDockSite() == nullptr; }));
    EXPECT_EQ(notes->Parent(), nullptr);
    EXPECT_EQ(pages->PageCount(), 3);
    const HWND floating = notes->Handle();
    EXPECT_FALSE(GetWindowLongW(floating, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(GetWindowLongW(floating, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(GetAncestor(floating, GA_ROOT), floating);
    EXPECT_TRUE(IsWindowVisible(floating));
    GetWindowRect(floating, &onScreen);
    EXPECT_EQ(TPoint(onScreen.left, onScreen.top), pageOrigin) << "left where the user saw it";
    // The form is no longer tied to a page, so destroying it must leave the three pages as they
    // are.
    notes.reset();
    EXPECT_EQ(pages->PageCount(), 3);
}

TEST_F(PageControlTest, WhileDesigningArrowsAndOtherTabsTakeTheMouseAndOtherControlsGoToTheParent) {
    AddPagesBeyondTheStrip();
    Show();
    TqxPageControl* pages = Pages();
    pages->SetDesigning(true);
    // A result other than zero means that the control handles the mouse itself while designing;
    // zero leaves the click to the designer. The point travels packed into the message's last
    // parameter, in client coordinates.
    auto hit = [&](TPoint P) { return pages->Perform(CM_DESIGNHITTEST, MK_LBUTTON, MAKELPARAM(P.X, P.Y)) != 0; };
    auto* painter = static_cast<TqxPCStandardPainter*>(pages->Painter());
    ASSERT_TRUE(pages->NavigatorButtons.Contains(nbBottomRight));
    for (const auto& entry : painter->NavigatorButtonPositions) {
        const TPoint centre((entry.Bounds.Left + entry.Bounds.Right) / 2, (entry.Bounds.Top + entry.Bounds.Bottom) / 2);
        // Of the buttons on the strip, the two scroll arrows are the ones that have to work at
        // design time, so that the designer can reach tabs out of view.
        EXPECT_EQ(hit(centre), entry.Button == nbTopLeft || entry.Button == nbBottomRight) << int(entry.Button);
    }
    EXPECT_FALSE(hit(TabCentre(Form()->SheetA))) << "the main tab is the designer's";
    EXPECT_TRUE(hit(TabCentre(Form()->SheetB)));
    EXPECT_FALSE(hit(TPoint(100, 150))) << "the page";
    Form()->SheetB->SetEnabled(false);
    ClickTab(Form()->SheetB);
    EXPECT_EQ(pages->ActivePage(), Form()->SheetB) << "a disabled tab can be clicked while designing";

    // A control put on the page control itself goes to its parent, at the same place.
    auto* edit = new TPanel(form);
    edit->SetDesigning(true);
    // The bounds are set before the parent, so they are meant relative to the page control. Handed
    // on to the form, the panel is shifted by the control's own position: its right edge becomes
    // Left + 30 + 80.
    edit->SetBounds(30, 60, 80, 22);
    edit->SetParent(pages);
    EXPECT_EQ(edit->Parent(), form);
    EXPECT_EQ(edit->BoundsRect(), TRect(pages->Left() + 30, pages->Top() + 60, pages->Left() + 110, pages->Top() + 82));
    auto* sheet = new TqxTabSheet(form);
    // Marked as designing just like the panel, so the different outcome depends on its being a tab
    // sheet.
    sheet->SetDesigning(true);
    sheet->SetParent(pages);
    EXPECT_EQ(sheet->PageControl(), pages) << "pages stay";
}

}  // namespace
