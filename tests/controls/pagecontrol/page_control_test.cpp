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
#include "tests/support/bitmap_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"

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
// others. Steps are timed from the press, so a step seen late does not shorten
// the next; a loaded machine may delay a timer message, never bring it early,
// but the tick count and the timers move in steps of up to this much.
constexpr DWORD kFirstRepeatMs = 300;
constexpr DWORD kRepeatMs = 150;
constexpr DWORD kTickGranularityMs = 20;

// What the page control and its pages report, in order.
struct EventLog : TObject {
    std::vector<std::wstring> events;
    bool allowChange = true;
    bool allowPageChange = true;
    bool allowClose = true;
    void Changing(TObject*, bool& AllowChange) {
        events.push_back(L"Changing");
        AllowChange = allowChange;
    }
    void PageChanging(TObject*, TqxTabSheet* NewPage, bool& AllowChange) {
        events.push_back(L"PageChanging " + NewPage->Caption());
        AllowChange = allowPageChange;
    }
    void Change(TObject*) { events.push_back(L"Change"); }
    void Show(TObject* Sender) { events.push_back(L"Show " + static_cast<TqxTabSheet*>(Sender)->Caption()); }
    void Hide(TObject* Sender) { events.push_back(L"Hide " + static_cast<TqxTabSheet*>(Sender)->Caption()); }
    void CanClose(TObject*, bool& ACanClose) {
        events.push_back(L"CanClose");
        ACanClose = allowClose;
    }
};

class PageControlTest : public qvtest::ShownFormTest {
protected:
    TForm* NewForm() override { return CreateForm<TPagesForm>(nullptr); }
    TPagesForm* Form() { return static_cast<TPagesForm*>(form); }
    TqxPageControl* Pages() { return Form()->Pages; }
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
    // Client point of a tab's centre.
    TPoint TabCentre(TqxTabSheet* ASheet) {
        const TRect r = ASheet->Tab()->GetVisibleRect();
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void ClickTab(TqxTabSheet* ASheet) {
        const TPoint p = TabCentre(ASheet);
        qvtest::ClickAt(Pages()->Handle(), p.X, p.Y);
    }
    void Capture() {
        Pages()->Invalidate();
        Pages()->Update();
        pixels = qvtest::CaptureClient(Pages()->Handle());
    }
    COLORREF At(Integer X, Integer Y) { return pixels.At(X, Y); }
    static COLORREF Rgb(TColor AColor) { return qvtest::Rgb(AColor); }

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
    EXPECT_EQ(Form()->SheetA->BoundsRect(), client) << "the sheet fills the page";
    EXPECT_EQ(Form()->SheetC->PageIndex(), 2);
}

TEST_F(PageControlTest, TheThemedMainTabIsGrownAndDrawnBeforeItsNeighbours) {
    if (!ThemeClassUsable(totTab)) GTEST_SKIP() << "visual styles are off on this display";
    Show();
    TqxPageControl* pages = Pages();
    pages->SetActivePage(Form()->SheetB);
    ASSERT_TRUE(pages->Painter()->IsNativePainting());
    TqxTab* main = Form()->SheetB->Tab();
    const TRect normal = main->GetNormalRect();
    const TRect full = main->GetFullRect();
    EXPECT_EQ(full, TRect(normal.Left - 2, normal.Top - 2, normal.Right + 2, normal.Bottom + 1));
    Capture();
    // The theme's selected tab part drawn alone at the grown rectangle's size.
    const TRect grown(full.Left, full.Top, full.Right, full.Bottom + 1);
    TBitmap part;
    qvtest::Fill(part, grown.Width(), grown.Height(), pages->Parent()->Color());
    qd::DrawThemeBackgroundByRef(CachedThemeHandle(totTab), part.Canvas()->Handle(), 5 /* TABP_TOPTABITEM */,
                                 3 /* TIS_SELECTED */, TRect(0, 0, grown.Width(), grown.Height()));
    int differing = 0;
    for (int x = 0; x < grown.Width(); ++x)  // the top rows hold no caption
        for (int y = 0; y < 3; ++y)
            differing += static_cast<COLORREF>(part.Canvas()->Pixels(x, y)) != At(grown.Left + x, grown.Top + y);
    EXPECT_EQ(differing, 0) << "the neighbours did not paint over the grown main tab";
}

TEST_F(PageControlTest, ClassicTabsOpenTheMainTabIntoThePage) {
    Pages()->LookAndFeel()->SetNativeStyle(false);
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_FALSE(pages->Painter()->IsNativePainting());
    Capture();
    const TRect main = Form()->SheetA->Tab()->GetFullRect();
    ASSERT_EQ(main.Left, 0) << "the first tab touches the left edge";
    EXPECT_EQ(At(0, main.Bottom), Rgb(clBtnHighlight));
    EXPECT_EQ(At(main.Left + 5, main.Bottom), Rgb(clBtnFace)) << "no page frame line under the main tab";
    EXPECT_EQ(At(main.Left, main.Top + 5), Rgb(clBtnHighlight));
    EXPECT_EQ(At(main.Right - 1, main.Top + 5), Rgb(cl3DDkShadow));
    const TRect other = Form()->SheetC->Tab()->GetFullRect();  // its neighbour is not the main tab
    EXPECT_EQ(At(other.Left, other.Top + 5), Rgb(clBtnHighlight));
    EXPECT_EQ(At(other.Right - 2, other.Top + 5), Rgb(clBtnShadow));
    TRect frame;
    pages->Painter()->GetPageFrameRect(frame);
    EXPECT_EQ(At(other.Left + 5, frame.Top), Rgb(clBtnHighlight)) << "the page frame runs under other tabs";
    EXPECT_EQ(At(frame.Right - 1, frame.Top + 20), Rgb(cl3DDkShadow));
    EXPECT_EQ(At(frame.Right - 2, frame.Top + 20), Rgb(clBtnShadow));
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
    EXPECT_EQ(client, TRect(frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1));
    Capture();
    const Integer y = (frame.Top + frame.Bottom) / 2;
    EXPECT_EQ(At(frame.Left, y), Rgb(clBtnHighlight));
    EXPECT_EQ(At(frame.Right - 1, y), Rgb(clBtnShadow));
    EXPECT_EQ(At(frame.Right - 2, y), Rgb(Form()->SheetA->Color())) << "one pixel only";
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
    EXPECT_EQ(log.events,
              (std::vector<std::wstring>{L"Changing", L"PageChanging Beta", L"Show Beta", L"Hide Alpha", L"Change"}));
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB);
    EXPECT_EQ(Pages()->TabIndex(), 1);
    EXPECT_TRUE(Form()->SheetB->Visible());
    EXPECT_FALSE(Form()->SheetA->Visible());
    EXPECT_TRUE(Form()->EditB->Focused()) << "the focus followed to the new page's first control";

    log.events.clear();
    log.allowPageChange = false;
    ClickTab(Form()->SheetC);
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"Changing", L"PageChanging Gamma"}));
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB) << "a veto keeps the page";
    EXPECT_EQ(Pages()->TabIndex(), 1);
}

TEST_F(PageControlTest, KeysStepThroughEnabledTabsAndCtrlTabWraps) {
    Show();
    Form()->SheetB->SetEnabled(false);
    Pages()->SetFocus();
    qvtest::PumpUntil([&] { return Pages()->Focused(); });
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetC) << "the disabled tab is skipped";
    qvtest::PressKey(VK_RIGHT);
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetC) << "Right on the last tab stops";
    qvtest::PressKey(VK_TAB, {VK_CONTROL});
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetA) << "Ctrl+Tab wraps";
    qvtest::PressKey(VK_TAB, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetC);
}

TEST_F(PageControlTest, PageIndexOutOfRangeRaisesTheListErrorAndMovesNothing) {
    Show();
    TqxTabSheet* c = Form()->SheetC;
    try {
        c->SetPageIndex(3);
        ADD_FAILURE() << "no error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), L"3 is an invalid PageIndex value.  PageIndex must be between 0 and 2");
    }
    EXPECT_EQ(c->PageIndex(), 2);
    c->SetPageIndex(0);
    EXPECT_EQ(Pages()->Pages(0), c);
    EXPECT_EQ(Pages()->Tabs()->Strings(0), L"Gamma");
    EXPECT_EQ(Pages()->ActivePage(), c) << "the moved page becomes active";
    EXPECT_EQ(Pages()->TabIndex(), 0);
}

TEST_F(PageControlTest, RemovingAnInactivePageKeepsTheActiveOne) {
    Show();
    Pages()->SetActivePage(Form()->SheetC);
    Listen();
    delete Form()->SheetA;
    Form()->SheetA = nullptr;
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetC);
    EXPECT_EQ(Pages()->TabIndex(), 1) << "the index follows its tab";
    EXPECT_EQ(Pages()->Tabs()->GetTab(Pages()->TabIndex())->Caption(), L"Gamma");
}

TEST_F(PageControlTest, HidingTheActivePageActivatesTheNextVisibleTabAndFreeingItTheNextEnabledOne) {
    Show();
    Form()->SheetA->SetTabVisible(false);
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB);
    EXPECT_EQ(Pages()->TabIndex(), 1);
    EXPECT_FALSE(Form()->SheetA->Tab()->Visible());
    Form()->SheetA->SetTabVisible(true);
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
    ASSERT_EQ(painter->NavigatorButtonPositions.size(), 1u);
    const TRect close = painter->NavigatorButtonPositions[0].Bounds;
    log.allowClose = false;
    qvtest::ClickAt(Pages()->Handle(), (close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2);
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"CanClose"}));
    EXPECT_EQ(Pages()->PageCount(), 3);
    log.allowClose = true;
    Form()->SheetA->OnHide = nullptr;
    qvtest::ClickAt(Pages()->Handle(), (close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2);
    EXPECT_EQ(Pages()->PageCount(), 2);
    Form()->SheetA = nullptr;
    EXPECT_EQ(Pages()->ActivePage(), Form()->SheetB);
}

TEST_F(PageControlTest, AHeldArrowRepeatsAfterAPauseAndStopsAtTheLastTab) {
    for (int i = 0; i < 6; ++i) {
        auto* sheet = new TqxTabSheet(form);
        sheet->SetCaption(L"More page " + std::to_wstring(i));
        sheet->SetPageControl(Pages());
    }
    Show();
    TqxPageControl* pages = Pages();
    ASSERT_TRUE(pages->NavigatorButtons.Contains(nbBottomRight));
    auto* painter = static_cast<TqxPCStandardPainter*>(pages->Painter());
    TRect arrow;
    for (const auto& entry : painter->NavigatorButtonPositions)
        if (entry.Button == nbBottomRight) arrow = entry.Bounds;
    qvtest::MoveMouseTo(pages->Handle(), (arrow.Left + arrow.Right) / 2, (arrow.Top + arrow.Bottom) / 2);
    qvtest::PressMouseButton();
    const DWORD pressed = GetTickCount();
    EXPECT_EQ(pages->FirstVisibleTab, 1) << "one step at the press";
    std::vector<DWORD> repeats;  // each repeat's time since the press
    while (pages->NavigatorButtonState[nbBottomRight] != nbsDisabled) {
        const Integer first = pages->FirstVisibleTab;
        if (!qvtest::PumpUntil([&] { return pages->FirstVisibleTab != first; })) break;
        repeats.push_back(GetTickCount() - pressed);
    }
    qvtest::ReleaseMouseButton();
    ASSERT_GE(repeats.size(), 3u);
    for (size_t i = 0; i < repeats.size(); ++i)
        EXPECT_GE(repeats[i] + kTickGranularityMs, kFirstRepeatMs + kRepeatMs * i) << "repeat " << i;
    const DWORD laterMean = (repeats.back() - repeats.front()) / static_cast<DWORD>(repeats.size() - 1);
    EXPECT_LT(laterMean, kFirstRepeatMs) << "the later repeats are quicker than the first";
    EXPECT_TRUE(pages->LastTabFullyVisible);
    EXPECT_EQ(pages->LastVisibleTab, pages->Tabs()->VisibleTabsCount() - 1);
    EXPECT_FALSE(pages->Timer()->Enabled()) << "the repetition stopped";
}

TEST_F(PageControlTest, TheClientRectangleStreamsRound) {
    Show();
    TRect client;
    Pages()->Painter()->GetPageClientRect(client);
    ASSERT_EQ(client.Left, 2);
    const String text = WriteComponentText(form);
    EXPECT_NE(text.find(L"ClientRectLeft = 2"), String::npos) << text;
    EXPECT_NE(text.find(L"ClientRectTop = " + std::to_wstring(client.Top)), String::npos);
    EXPECT_NE(text.find(L"ClientRectRight = " + std::to_wstring(client.Right)), String::npos);
    EXPECT_NE(text.find(L"ClientRectBottom = " + std::to_wstring(client.Bottom)), String::npos);
    // Read back as a root of its own: children aligned while it loads take the streamed area.
    auto* copy = new TqxPageControl(nullptr);
    copy->SetParent(form);
    std::unique_ptr<TqxPageControl> owner(copy);
    String pagesText = WriteComponentText(Pages());
    const size_t active = pagesText.find(L"  ActivePage = ");  // names the form's sheet: not this root's
    ASSERT_NE(active, String::npos);
    pagesText.erase(active, pagesText.find(L'\n', active) + 1 - active);
    ReadComponentText(pagesText, copy);
    ASSERT_EQ(copy->PageCount(), 3);
    EXPECT_EQ(copy->Pages(0)->BoundsRect(), client);
    EXPECT_EQ(copy->GetPageClientRectForAlign(), client);
}

TEST_F(PageControlTest, SortAloneDoesNotRelayOut) {
    Show();
    TqxPCCustomPainter* painter = Pages()->Painter();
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
    Form()->SheetC->SetEnabled(false);
    Show();
    auto* painter = static_cast<TqxPCStandardPainter*>(Pages()->Painter());
    TRect go;
    painter->GetGoDialogButtonBounds(go);
    ASSERT_FALSE(go.IsEmpty());
    std::vector<String> listed;
    qvtest::DialogDriver driver;
    driver.Then([] { return qvtest::FindThreadWindow(L"#32768") != nullptr; },
                [&] {
                    TMenuItem* items = Pages()->GoDialog()->Items();
                    for (int i = 0; i < items->Count(); ++i) listed.push_back(items->Items(i)->Caption());
                    HWND menu = qvtest::FindThreadWindow(L"#32768");
                    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
                    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
                    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
                });
    qvtest::ClickAt(Pages()->Handle(), (go.Left + go.Right) / 2, (go.Top + go.Bottom) / 2);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !qvtest::FindThreadWindow(L"#32768"); }));
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(listed, (std::vector<String>{L"Alpha", L"apple", L"Beta", L"bravo", L"Delta"}));
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Pages()->ActivePage() != Form()->SheetA; }));
    EXPECT_EQ(Pages()->ActivePage()->Caption(), L"apple");
    EXPECT_FALSE(Pages()->GoDialogShowing);
}

TEST_F(PageControlTest, AClickFocusesTheControlOnlyOnTheActiveTabAndWhenFocusable) {
    Show();
    Form()->EditA->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Form()->EditA->Focused(); }));
    ClickTab(Form()->SheetA);
    EXPECT_TRUE(Pages()->Focused()) << "the active page's tab";
    Form()->EditA->SetFocus();
    Pages()->SetFocusable(false);
    ClickTab(Form()->SheetA);
    EXPECT_TRUE(Form()->EditA->Focused());
    std::vector<TWinControl*> order;
    form->GetTabOrderList(order);
    EXPECT_EQ(std::find(order.begin(), order.end(), Pages()), order.end()) << "out of the tab order";
    EXPECT_FALSE(Pages()->CanFocus());
}

TEST_F(PageControlTest, TabsHotTrackUnderTheMouseAndTheWheelScrollsTheStrip) {
    for (int i = 0; i < 6; ++i) {
        auto* sheet = new TqxTabSheet(form);
        sheet->SetCaption(L"More page " + std::to_wstring(i));
        sheet->SetPageControl(Pages());
    }
    Pages()->SetHotTrack(true);
    Show();
    TqxPageControl* pages = Pages();
    const TPoint b = TabCentre(Form()->SheetB);
    qvtest::MoveMouseTo(pages->Handle(), b.X, b.Y);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return pages->HotTrackTabVisibleIndex == 1; }));
    EXPECT_TRUE(Form()->SheetB->Tab()->IsHotTrack());
    qvtest::MoveMouseTo(pages->Handle(), b.X, 150);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return pages->HotTrackTabVisibleIndex == -1; })) << "off the strip";

    ASSERT_TRUE(pages->NavigatorButtons.Contains(nbBottomRight));
    qvtest::MoveMouseTo(pages->Handle(), b.X, b.Y);
    qvtest::TurnWheel(-2 * WHEEL_DELTA);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return pages->FirstVisibleTab == 2; })) << "two notches down, two tabs on";
    qvtest::TurnWheel(WHEEL_DELTA);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return pages->FirstVisibleTab == 1; }));
    EXPECT_EQ(pages->ActivePage(), Form()->SheetA) << "scrolling does not change the page";
}

}  // namespace
