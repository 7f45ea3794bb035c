// The preview window over a two-page report: texts from the table, the zoom
// box and the page box typed into (text that is no number shows the value
// again), buttons hidden by the report's options, Esc closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/tool_bar.h"
#include "report/model/pages.h"
#include "report/output/flat_controls.h"
#include "report/preview/page_settings_form.h"
#include "report/preview/preview.h"
#include "report/preview/preview_form.h"
#include "report/support/report_resources.h"
#include "tests/report/engine_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_support.h"

namespace {

class PreviewFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        TrpReportPage* page = builder.AddPage(100);
        auto* band = builder.AddBand<TrpMasterData>(page, L"Rows", 0, 120);
        band->SetDataSet(builder.AddData(L"Data", {{L"alpha"}, {L"beta"}, {L"gamma"}, {L"delta"}}));
        builder.AddMemo(band, L"Text", L"[Data.\"x\"]", 0, 20, 0, 300);
        ASSERT_TRUE(builder.Run()) << ToUtf8(builder.Errors());
        builder.report->PreviewOptions()->Maximized = false;
    }
    void Open() {
        form.reset(CreateForm<TrpPreviewForm>(nullptr));
        form->ApplyPreviewOptions(builder.report.get());
        form->Show();
        ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
    }
    // Types into an edit, then presses Enter.
    void Enter(HWND edit, const std::wstring& text) {
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        SendMessageW(edit, WM_CLEAR, 0, 0);
        if (!text.empty()) qvtest::TypeText(text);
        qvtest::PressKey(VK_RETURN);
        qvtest::PumpPending();
    }
    // A frame made the application's main form, shown at the screen's top left.
    std::unique_ptr<TForm> MainFrame(TFormStyle Style) {
        EXPECT_EQ(Application->MainForm(), nullptr);
        std::unique_ptr<TForm> frame(static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TForm>())));
        frame->SetFormStyle(Style);
        frame->SetBounds(0, 0, 900, 700);
        frame->Show();
        return frame;
    }
    HWND ZoomEdit() const { return FindWindowExW(form->ZoomCB->Handle(), nullptr, L"Edit", nullptr); }

    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    ReportBuilder builder;
    std::unique_ptr<TrpPreviewForm> form;
};

TEST_F(PreviewFormTest, TextsComeFromTheTable) {
    Open();
    const TrpResources& texts = Resources();
    EXPECT_EQ(form->Caption(), texts.Get(L"100"));
    EXPECT_EQ(form->PrintB->Hint(), texts.Get(L"102"));
    EXPECT_EQ(form->LastB->Caption(), texts.Get(L"140"));
    EXPECT_EQ(form->ZoomCB->Items()->Count(), 8);
    EXPECT_EQ(form->ZoomCB->Items()->Strings(7), texts.Get(L"zmWholePage"));
    EXPECT_EQ(form->ZoomCB->Text(), L"100%");
    EXPECT_EQ(form->StatusBar->Panels()->Items(0)->Text(), Format(texts.Get(L"clPageOf"), {1, 2}));
    EXPECT_EQ(form->Preview()->PageCount(), 2);
}

// Typing a percentage and Enter zooms; letters, an empty box and absurd
// numbers leave the zoom and show it again, with no error.
TEST_F(PreviewFormTest, TheZoomBoxTakesNumbersOnly) {
    Open();
    ASSERT_NE(ZoomEdit(), nullptr);
    struct Case {
        const wchar_t* typed;
        Extended zoom;
        const wchar_t* shown;
    } cases[] = {
        {L"150 %", 1.5, L"150%"}, {L"abc", 1.5, L"150%"},    {L"", 1.5, L"150%"},
        {L"75,5", 0.755, L"76%"}, {L"1e999", 0.755, L"76%"}, {L"10", 0.25, L"25%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << String(c.typed) << "\"");
        Enter(ZoomEdit(), c.typed);
        EXPECT_NEAR(form->Preview()->Zoom(), c.zoom, 1e-9);
        EXPECT_EQ(form->ZoomCB->Text(), c.shown);
        EXPECT_EQ(qvtest::FindThreadWindow(L"#32770"), nullptr);
    }
}

TEST_F(PreviewFormTest, ThePageBoxTakesPagesAndShowsThePageOtherwise) {
    Open();
    struct Case {
        const wchar_t* typed;
        Integer page;
    } cases[] = {{L"2", 2}, {L"", 2}, {L"99999999999999", 2}, {L"1", 1}, {L"7", 2}, {L"0", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << String(c.typed) << "\"");
        Enter(form->PageE->Handle(), c.typed);
        EXPECT_EQ(form->Preview()->PageNo(), c.page);
        EXPECT_EQ(form->PageE->Text(), IntToStr(c.page));
        EXPECT_EQ(qvtest::FindThreadWindow(L"#32770"), nullptr);
    }
}

// The zoom box and the page box stand between the buttons as laid out, not
// over them; nothing visible on the bar overlaps.
TEST_F(PreviewFormTest, TheBoxesStandInTheRowBetweenTheButtons) {
    Open();
    TToolBar* bar = form->ToolBar;
    auto screenLeft = [](TWinControl* c) {
        RECT r{};
        GetWindowRect(c->Handle(), &r);
        return r.left;
    };
    EXPECT_EQ(form->Sep3->Left(), form->Zoom50B->BoundsRect().Right);
    EXPECT_EQ(form->FullScreenBtn->Left(), form->Sep3->BoundsRect().Right);
    EXPECT_EQ(form->Sep4->Left(), form->PriorB->BoundsRect().Right);
    EXPECT_EQ(form->NextB->Left(), form->Sep4->BoundsRect().Right);
    EXPECT_EQ(screenLeft(form->ZoomCB), screenLeft(form->Sep3) + form->ZoomCB->Left());
    EXPECT_EQ(screenLeft(form->PageE), screenLeft(form->Sep4) + form->PageE->Left());
    std::vector<TControl*> shown;
    for (int i = 0; i < bar->ControlCount(); ++i)
        if (bar->Controls(i)->Visible()) shown.push_back(bar->Controls(i));
    std::sort(shown.begin(), shown.end(), [](TControl* a, TControl* b) { return a->Left() < b->Left(); });
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i - 1]->BoundsRect().Right, shown[i]->Left()) << ToUtf8(shown[i]->Name());
    // Each button's picture is on the display, nothing covering it.
    qvtest::PumpPending();
    const qvtest::Pixels shot = qvtest::CaptureClient(bar->Handle());
    for (TToolButton* button : {form->PrintB, form->ZoomWholePageB, form->Zoom50B, form->FirstB, form->LastB}) {
        const TRect r = button->BoundsRect();
        int dark = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (const COLORREF c = shot.At(x, y); GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++dark;
        EXPECT_GT(dark, 10) << ToUtf8(button->Name());
    }
}

TEST_F(PreviewFormTest, ButtonsFollowTheOptionsAndEscCloses) {
    builder.report->PreviewOptions()->Buttons = TrpPreviewButtons{pbPrint, pbNavigator};
    Open();
    EXPECT_TRUE(form->PrintB->Visible());
    EXPECT_FALSE(form->Zoom100B->Visible());
    EXPECT_FALSE(form->Sep3->Visible());
    EXPECT_FALSE(form->FullScreenBtn->Visible());
    EXPECT_FALSE(form->Sep1->Visible());
    EXPECT_TRUE(form->FirstB->Visible());
    EXPECT_FALSE(form->ExportB->Visible());
    EXPECT_TRUE(form->PrintB->Enabled());
    form->NextB->Click();
    EXPECT_EQ(form->Preview()->PageNo(), 2);
    qvtest::PressKey(VK_ESCAPE);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !IsWindowVisible(form->Handle()); }));
}

// Minimising the window from its system menu minimises the application (its
// main form) instead; the application coming back active restores it and
// brings the preview up.
TEST_F(PreviewFormTest, MinimisingMinimisesTheApplicationAndActivationRestoresIt) {
    std::unique_ptr<TForm> frame = MainFrame(fsNormal);
    TScopeExit previewFirst([&] { form.reset(); });
    Open();
    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    qvtest::PumpPending();
    EXPECT_TRUE(IsIconic(frame->Handle()));
    EXPECT_EQ(frame->WindowState(), wsMinimized);
    EXPECT_FALSE(IsIconic(form->Handle()));

    SendMessageW(form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    qvtest::PumpPending();
    EXPECT_FALSE(IsIconic(frame->Handle()));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == form->Handle(); }));
    // Not minimised, activation changes nothing.
    SendMessageW(form->Handle(), WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_FALSE(IsIconic(frame->Handle()));
}

// With MDIChild the window lives in the application's frame, its page box
// still takes digits only, and it minimises alone.
TEST_F(PreviewFormTest, AsAnMDIChildItLivesInTheFrameAndMinimisesAlone) {
    std::unique_ptr<TForm> frame = MainFrame(fsMDIForm);
    TScopeExit previewFirst([&] { form.reset(); });
    builder.report->PreviewOptions()->MDIChild = true;
    form.reset(CreateForm<TrpPreviewForm>(nullptr));
    form->ApplyPreviewOptions(builder.report.get());
    EXPECT_EQ(form->FormStyle(), fsMDIChild);
    EXPECT_EQ(GetParent(form->Handle()), frame->ClientHandle());
    EXPECT_NE(GetWindowLongPtrW(form->PageE->Handle(), GWL_STYLE) & ES_NUMBER, 0);
    EXPECT_EQ(frame->ActiveMDIChild(), form.get());

    SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    qvtest::PumpPending();
    EXPECT_TRUE(IsIconic(form->Handle()));
    EXPECT_FALSE(IsIconic(frame->Handle()));
}

// The pages have the focus once the window shows; F11 enters full screen and
// a double click on the pages leaves it; the right-click menu repeats the
// first buttons of the tool bar.
TEST_F(PreviewFormTest, FocusFullScreenAndTheRightMenu) {
    Open();
    HWND pages = form->Preview()->Workspace()->Handle();
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == pages; }));
    qvtest::PressKey(VK_F11);
    qvtest::PumpPending();
    EXPECT_TRUE(form->FullScreen());
    EXPECT_FALSE(form->ToolBar->Visible());
    qvtest::DoubleClickAt(pages, 5, 5);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !form->FullScreen(); }));
    EXPECT_TRUE(form->ToolBar->Visible());

    ASSERT_NE(form->RightMenu, nullptr);
    EXPECT_EQ(form->PopupMenu(), form->RightMenu);
    std::vector<String> captions;
    for (int i = 0; i < form->RightMenu->Items()->Count(); ++i)
        captions.push_back(form->RightMenu->Items()->Items(i)->Caption());
    const TrpResources& texts = Resources();
    EXPECT_EQ(captions, (std::vector<String>{texts.Get(L"102"), texts.Get(L"104"), texts.Get(L"106"), texts.Get(L"110"),
                                             L"-", texts.Get(L"112"), texts.Get(L"114"), texts.Get(L"116"),
                                             texts.Get(L"118"), texts.Get(L"150")}));
    form->RightMenu->Items()->Items(7)->Click();  // 100%
    EXPECT_NEAR(form->Preview()->Zoom(), 1.0, 1e-9);
    form->RightMenu->Items()->Items(5)->Click();  // whole page
    EXPECT_EQ(form->Preview()->ZoomMode(), zmWholePage);
}

// New margins for all pages go to the report's page and the report is
// prepared again; for the current page only that prepared page changes.
TEST_F(PreviewFormTest, PageSettingsForAllPagesPrepareAgain) {
    Open();
    TrpReport* report = builder.report.get();
    struct Case {
        bool all;
        Extended templateMargin, firstMargin, secondMargin;
    } cases[] = {{false, 0, 30, 0}, {true, 30, 30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all);
        form->Preview()->First();
        qvtest::DialogDriver driver;
        driver.Then(
            [&] {
                auto* settings = dynamic_cast<TrpPageSettingsForm*>(Screen->ActiveForm());
                return settings && IsWindowVisible(settings->Handle());
            },
            [&] {
                auto* settings = static_cast<TrpPageSettingsForm*>(Screen->ActiveForm());
                settings->MarginLeftE->SetText(L"3");
                if (c.all) qvtest::ClickControl(settings->ApplyToAllRB->Handle());
                qvtest::ClickControl(settings->OKB->Handle());
            });
        form->PageSettingsB->Click();
        EXPECT_FALSE(driver.TimedOut());
        auto* page = dynamic_cast<TrpReportPage*>(report->PageAt(0));
        ASSERT_NE(page, nullptr);
        EXPECT_NEAR(page->LeftMargin(), c.templateMargin, 1e-9);
        ASSERT_EQ(form->Preview()->PageCount(), 2);
        EXPECT_NEAR(report->PreviewPages()->PageObject(0)->LeftMargin(), c.firstMargin, 1e-9);
        EXPECT_NEAR(report->PreviewPages()->PageObject(1)->LeftMargin(), c.secondMargin, 1e-9);
        EXPECT_EQ(form->Preview()->Workspace()->PageList.Count(), 2);
    }
}

}  // namespace
