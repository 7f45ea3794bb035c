// A report's run around its preview window: ShowReport opens the window and
// prepares from a timer inside its loop, Esc while preparing cancels, errors
// show over an empty window, the run's changes are undone after it,
// and Print prepares from the data as it is now before printing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/format.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/std_controls.h"
#include "report/forms/report_dialogs.h"
#include "report/model/report_datasets.h"
#include "report/output/printers.h"
#include "report/preview/preview.h"
#include "report/preview/preview_form.h"
#include "report/support/report_resources.h"
#include "script/core/script.h"
#include "tests/report/engine_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/screen_forms.h"
#include "tests/support/test_support.h"

namespace {

class ProgressProbe : public TObject {
public:
    std::function<void(TrpProgressType, Integer)> OnProgress;
    void Start(TrpReport*, TrpProgressType Type, Integer) { started.push_back(Type); }
    void Progress(TrpReport*, TrpProgressType Type, Integer Value) {
        if (OnProgress) OnProgress(Type, Value);
    }
    std::vector<TrpProgressType> started;
};

class ReportRun : public ::testing::Test {
protected:
    // Rows one a page: a band nearly as tall as the page.
    void Build(Integer Rows) {
        TrpReportPage* page = builder.AddPage(100);
        band = builder.AddBand<TrpMasterData>(page, L"Rows", 0, 300);
        std::vector<std::vector<Variant>> rows;
        for (Integer i = 1; i <= Rows; ++i) rows.push_back({Variant(L"Row " + IntToStr(i))});
        data = builder.AddData(L"Data", rows);
        band->SetDataSet(data);
        builder.AddMemo(band, L"Cell", L"[Data.\"x\"]", 0, 20, 0, 300);
        TrpReport* report = builder.report.get();
        report->PreviewOptions()->Maximized = false;
        report->OnProgressStart = TrpProgressEvent(&probe, &ProgressProbe::Start);
        report->OnProgress = TrpProgressEvent(&probe, &ProgressProbe::Progress);
    }
    TrpPreviewForm* Form() const { return dynamic_cast<TrpPreviewForm*>(builder.report->PreviewForm()); }
    // A preview placed by a host on its form, shown.
    static TrpPreview* ShowHostPreview(TForm* Host) {
        Host->SetBounds(0, 0, 400, 300);
        auto* preview = new TrpPreview(Host);
        preview->SetParent(Host);
        preview->SetAlign(alClient);
        Host->Show();
        return preview;
    }
    bool Shown() const { return Form() && IsWindowVisible(Form()->Handle()); }

    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    // The script's Turns after the run.
    Integer Turns() const {
        TscCustomVariable* count = builder.report->Script()->FindLocal(L"Turns");
        return count ? count->GetValue().AsInteger() : -1;
    }

    ReportBuilder builder;
    TrpMasterData* band = nullptr;
    TRowsDataSet* data = nullptr;
    ProgressProbe probe;
};

// The window is open when the run starts; page 1 is laid out and current
// while later pages arrive; ShowReport returns once the window closed.
TEST_F(ReportRun, ShowReportPreparesInsideTheOpenWindowAndReturnsAfterItClosed) {
    Build(6);
    TrpReport* report = builder.report.get();
    bool shownAtStart = false;
    Integer laidOutAtPage4 = 0, currentAtPage4 = 0;
    probe.OnProgress = [&](TrpProgressType, Integer Page) {
        if (Page != 4) return;
        laidOutAtPage4 = Form()->Preview()->Workspace()->PageList.Count();
        currentAtPage4 = Form()->Preview()->PageNo();
    };
    String closeCaption;
    qvtest::DialogDriver driver;
    driver.Then([&] { return Shown() && !Form()->Preview()->Working() && report->PreviewPages()->PageCount() == 6; },
                [&] {
                    closeCaption = Form()->CancelB->Caption();
                    qvtest::ShowInFront(Form()->Handle());
                    qvtest::PressKey(VK_ESCAPE);
                });
    struct StartProbe : TObject {
        std::function<bool()> shown;
        bool* seen;
        void Start(TrpReport*, TrpProgressType, Integer) { *seen = shown(); }
    } start;
    start.shown = [&] { return Shown(); };
    start.seen = &shownAtStart;
    report->OnProgressStart = TrpProgressEvent(&start, &StartProbe::Start);

    report->ShowReport();
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(shownAtStart);
    EXPECT_EQ(laidOutAtPage4, 3);
    EXPECT_EQ(currentAtPage4, 1);
    EXPECT_EQ(closeCaption, Resources().Get(L"clClose"));
    EXPECT_EQ(report->PreviewPages()->PageCount(), 6);
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(report->Preview(), nullptr);
}

// Esc typed while pages arrive stops the run and keeps the window open with
// what was prepared; a second Esc closes it.
TEST_F(ReportRun, EscWhilePreparingCancelsAndASecondEscCloses) {
    constexpr Integer kRows = 400;
    Build(kRows);
    TrpReport* report = builder.report.get();
    bool workingWhenPressed = false;
    probe.OnProgress = [&](TrpProgressType, Integer Page) {
        if (Page != 3) return;
        workingWhenPressed = Form()->Preview()->Working();
        qvtest::ShowInFront(Form()->Handle());
        qvtest::PressKey(VK_ESCAPE);
    };
    Integer prepared = -1;
    bool openAfterCancel = false;
    qvtest::DialogDriver driver;
    driver.Then([&] { return Shown() && report->PreviewPages()->PageCount() > 0 && !Form()->Preview()->Working(); },
                [&] {
                    prepared = report->PreviewPages()->PageCount();
                    openAfterCancel = Shown();
                    qvtest::ShowInFront(Form()->Handle());
                    qvtest::PressKey(VK_ESCAPE);
                });
    report->ShowReport();
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(workingWhenPressed);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_GE(prepared, 3);
    EXPECT_LT(prepared, kRows);
    EXPECT_EQ(report->PreviewForm(), nullptr);
}

// A data-set item without its data set: the message, then the window stays
// open and empty.
TEST_F(ReportRun, AMissingDataSetIsShownOverAnEmptyWindow) {
    Build(2);
    TrpReport* report = builder.report.get();
    static_cast<TrpDataSetItem*>(report->Datasets()->Add())->SetDataSetName(L"Nowhere");
    report->EngineOptions()->SetNewSilentMode(simMessageBoxes);
    Integer pagesShown = -1;
    qvtest::DialogDriver driver;
    driver.AnswerMessageBox(IDOK).Then([&] { return Shown(); },
                                       [&] {
                                           pagesShown = Form()->Preview()->PageCount();
                                           qvtest::ShowInFront(Form()->Handle());
                                           qvtest::PressKey(VK_ESCAPE);
                                       });
    report->ShowReport();
    EXPECT_FALSE(driver.TimedOut());
    ASSERT_EQ(driver.Answered().size(), 1u);
    EXPECT_NE(driver.Answered()[0].find(Format(Resources().Get(L"clDSNotExist"), {L"Nowhere"})), std::wstring::npos)
        << ToUtf8(driver.Answered()[0]);
    EXPECT_EQ(pagesShown, 0);
}

// With FreeDialogForms the report is reloaded from the copy saved before the
// run: what the run changed (here in OnBeginDoc, as the report's script
// would) is undone, and a failed run's errors stay in the log.
class BeginDocProbe : public TObject {
public:
    void BeginDoc(TObject* Sender) {
        static_cast<TrpView*>(static_cast<TrpReport*>(Sender)->FindObject(L"Cell"))->SetLeft(150);
    }
};

TEST_F(ReportRun, WhatTheRunChangesIsBackAfterIt) {
    Build(2);
    TrpReport* report = builder.report.get();
    BeginDocProbe probe;
    report->OnBeginDoc = TNotifyEvent(&probe, &BeginDocProbe::BeginDoc);
    ASSERT_TRUE(report->Prepare()) << ToUtf8(report->ErrorLog()->Text());
    EXPECT_EQ(report->PreviewPages()->PageCount(), 2);
    auto* memo = dynamic_cast<TrpView*>(report->FindObject(L"Cell"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Left(), 0);
    // The run itself had the memo moved.
    TrpReportPage* prepared = report->PreviewPages()->PageObject(0);
    ASSERT_NE(prepared, nullptr);
    bool moved = false;
    for (TrpComponent* object : prepared->AllObjects())
        if (auto* view = dynamic_cast<TrpMemoView*>(object)) moved = moved || view->Left() == 150;
    EXPECT_TRUE(moved);

    // A run the engine refuses: undone too, its error kept.
    auto* page = dynamic_cast<TrpReportPage*>(report->PageAt(0));
    ASSERT_NE(page, nullptr);
    page->SetDataSet(data);
    report->SetDataSet(data);
    EXPECT_FALSE(report->Prepare());
    EXPECT_EQ(dynamic_cast<TrpView*>(report->FindObject(L"Cell"))->Left(), 0);
    EXPECT_EQ(report->ErrorLog()->Text(), L"Cannot use the same dataset for Report.DataSet and Page.DataSet\r\n");
}

// Print prepares from the data as it is now; without printers the document is
// refused and that is reported, never taken for success.
TEST_F(ReportRun, PrintPreparesTheCurrentDataAndReportsARefusedDocument) {
    Build(2);
    TrpReport* report = builder.report.get();
    report->PrintOptions()->ShowDialog = false;
    report->EngineOptions()->SetNewSilentMode(simReThrow);
    data->SetRows({L"x"}, {{Variant(L"A")}, {Variant(L"B")}, {Variant(L"C")}});
    try {
        report->Print();
        ADD_FAILURE() << "printing without printers succeeded";
    } catch (const ErpReportError& e) {
        EXPECT_NE(String(e.Message()).find(Resources().Get(L"clNoPrinters")), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(report->PreviewPages()->PageCount(), 3);
    EXPECT_EQ(probe.started, (std::vector<TrpProgressType>{ptRunning, ptPrinting}));
    EXPECT_EQ(PrinterList().Printer()->Bin(), -1);

    // A run that fails prints nothing.
    probe.started.clear();
    static_cast<TrpDataSetItem*>(report->Datasets()->Add())->SetDataSetName(L"Nowhere");
    report->EngineOptions()->SetNewSilentMode(simSilent);
    EXPECT_FALSE(report->Print());
    EXPECT_TRUE(probe.started.empty());
}

// A band taller than the page is split with a warning: the run succeeds and
// Print goes on to print (here refused: no printers).
TEST_F(ReportRun, ABandTallerThanThePageWarnsAndStillPrints) {
    Build(2);
    band->SetHeight(500);
    TrpReport* report = builder.report.get();
    report->PrintOptions()->ShowDialog = false;
    report->EngineOptions()->SetNewSilentMode(simReThrow);
    ASSERT_TRUE(report->Prepare()) << ToUtf8(report->ErrorLog()->Text());
    EXPECT_GT(report->PreviewPages()->PageCount(), 0);
    EXPECT_EQ(report->ErrorLog()->Count(), 0);
    EXPECT_NE(report->WarningLog()->Text().find(L"Rows"), String::npos) << ToUtf8(report->WarningLog()->Text());
    probe.started.clear();
    try {
        report->Print();
        ADD_FAILURE() << "printing without printers succeeded";
    } catch (const ErpReportError& e) {
        EXPECT_NE(String(e.Message()).find(Resources().Get(L"clNoPrinters")), String::npos) << ToUtf8(e.Message());
    }
    EXPECT_EQ(probe.started, (std::vector<TrpProgressType>{ptRunning, ptPrinting}));
}

// A preview window that does not wait, and a preview placed by the host, are
// prepared 50 ms after ShowReport returned.
TEST_F(ReportRun, ShowReportPreparesAWindowThatDoesNotWaitAndAHostsPreview) {
    Build(3);
    TrpReport* report = builder.report.get();
    report->PreviewOptions()->Modal = false;
    report->ShowReport();
    TrpPreviewForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(
        qvtest::PumpUntil([&] { return report->PreviewPages()->PageCount() == 3 && !report->Engine()->Running; }));
    EXPECT_EQ(form->Preview()->PageCount(), 3);
    form->Close();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return report->PreviewForm() == nullptr; }));

    std::unique_ptr<TForm> host(CreateForm<TForm>(nullptr));
    TrpPreview* preview = ShowHostPreview(host.get());
    report->SetPreview(preview);
    report->ShowReport();
    EXPECT_EQ(report->PreviewPages()->PageCount(), 0);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return preview->PageCount() == 3 && !preview->Working(); }));
    EXPECT_EQ(preview->Workspace()->PageList.Count(), 3);
    report->SetPreview(nullptr);
}

// The link under the mouse shows in the second status panel of the preview
// window the report made, and goes when the mouse leaves it.
TEST_F(ReportRun, TheLinkUnderTheMouseShowsInTheStatusBar) {
    Build(2);
    TrpReport* report = builder.report.get();
    const String url = L"https://example.com/channels";
    static_cast<TrpView*>(report->FindObject(L"Cell"))->SetURL(url);
    report->PreviewOptions()->Modal = false;
    ASSERT_TRUE(report->Prepare()) << ToUtf8(report->ErrorLog()->Text());
    report->ShowPrepared();
    ASSERT_TRUE(Shown());
    TrpPreviewForm* form = Form();
    ASSERT_TRUE(qvtest::ShowInFront(form->Handle()));
    TrpPreviewWorkspace* workspace = form->Preview()->Workspace();
    const HWND bar = form->StatusBar->Handle();
    const String pageText = form->StatusBar->Panels()->Items(0)->Text();
    auto shownText = [&](int Panel) {
        wchar_t text[256] = {};
        if (LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, Panel, 0)) < 255)
            SendMessageW(bar, SB_GETTEXTW, Panel, reinterpret_cast<LPARAM>(text));
        return String(text);
    };
    ASSERT_EQ(form->Preview()->Zoom(), 1);
    const TRect page = workspace->PageList.PageBounds(0, workspace->ClientWidth(), 1);
    const Integer left = page.Left - workspace->HorzPosition(), top = page.Top - workspace->VertPosition();

    // The memo is 300 pixels wide and 20 high at the page's top left.
    qvtest::MoveMouseTo(workspace->Handle(), left + 20, top + 10);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return shownText(1) == url; })) << ToUtf8(shownText(1));
    EXPECT_EQ(form->StatusBar->Panels()->Items(1)->Text(), url);
    EXPECT_EQ(shownText(0), pageText);
    qvtest::MoveMouseTo(workspace->Handle(), left + 500, top + 10);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return shownText(1).empty(); })) << ToUtf8(shownText(1));
    qvtest::MoveMouseTo(workspace->Handle(), left + 290, top + 15);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return shownText(1) == url; })) << ToUtf8(shownText(1));

    // A window the report did not make keeps its status bar.
    form->Close();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return report->PreviewForm() == nullptr; }));
    report->ShowStatusText(L"nowhere");
}

// With OldStyleProgress the run shows the progress window: no bar (no total is
// known), the page being prepared in its message, which also takes the status
// text while the engine runs; its Cancel button stops the run.
TEST_F(ReportRun, OldStyleProgressShowsThePageAndCancels) {
    constexpr Integer kRows = 400;
    Build(kRows);
    TrpReport* report = builder.report.get();
    report->SetOldStyleProgress(true);
    auto progressWindow = [] { return qvtest::ScreenForm<TrpProgress>(); };
    bool shown = false, barVisible = true;
    Integer messageTop = 0;
    String atPage2, statusAtPage2;
    probe.OnProgress = [&](TrpProgressType, Integer Page) {
        TrpProgress* window = progressWindow();
        if (!window) return;
        if (Page == 2) {
            shown = IsWindowVisible(window->Handle());
            barVisible = IsWindowVisible(window->Bar->Handle());
            messageTop = window->LMessage->Top();
            // The message of page 1 until this page's comes.
            atPage2 = window->LMessage->Caption();
            report->ShowStatusText(L"Row 2");
            statusAtPage2 = window->LMessage->Caption();
        }
        if (Page == 3) {
            qvtest::ShowInFront(window->Handle());
            qvtest::ClickControl(window->CancelB->Handle());
        }
    };
    report->Prepare();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(barVisible);
    EXPECT_EQ(messageTop, 35);
    EXPECT_EQ(atPage2, Format(Resources().Get(L"prRunning"), {1}));
    EXPECT_EQ(statusAtPage2, L"Row 2");
    EXPECT_TRUE(report->Terminated());
    EXPECT_GE(report->PreviewPages()->PageCount(), 3);
    EXPECT_LT(report->PreviewPages()->PageCount(), kRows);
    EXPECT_EQ(progressWindow(), nullptr);
}

// A preview placed by the host shows the report's pages once it is made the
// report's Preview; set back to nil it forgets them, and the report forgets
// the window it made.
TEST_F(ReportRun, SettingThePreviewConnectsItAndNilForgetsIt) {
    Build(3);
    TrpReport* report = builder.report.get();
    ASSERT_TRUE(report->Prepare());
    std::unique_ptr<TForm> host(CreateForm<TForm>(nullptr));
    TrpPreview* preview = ShowHostPreview(host.get());
    report->SetPreview(preview);
    EXPECT_EQ(preview->Report(), report);
    EXPECT_EQ(preview->Workspace()->PageList.Count(), 3);
    EXPECT_EQ(preview->PageNo(), 1);
    report->SetPreview(nullptr);
    EXPECT_EQ(preview->Report(), nullptr);
    EXPECT_EQ(preview->Workspace()->PageList.Count(), 0);
    EXPECT_EQ(preview->PageNo(), 0);
    host.reset();

    // The window the report made, shown without waiting.
    report->PreviewOptions()->Modal = false;
    report->ShowPrepared();
    TrpPreviewForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(report->Preview(), form->Preview());
    EXPECT_EQ(form->Preview()->Workspace()->PageList.Count(), 3);
    report->SetPreview(nullptr);
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(form->Preview()->Report(), nullptr);
    EXPECT_EQ(form->Preview()->Workspace()->PageList.Count(), 0);
    form->Close();
    qvtest::PumpPending();
}

// A window the options ask to be an MDI child, in a program without an MDI
// frame, is refused and leaves nothing behind.
TEST_F(ReportRun, AnMDIChildWithoutAFrameIsRefusedAndLeavesNoWindow) {
    Build(1);
    TrpReport* report = builder.report.get();
    ASSERT_EQ(Application->MainForm(), nullptr);
    report->PreviewOptions()->MDIChild = true;
    report->PreviewOptions()->Modal = false;
    EXPECT_THROW(report->ShowPrepared(), EInvalidOperation);
    EXPECT_EQ(report->PreviewForm(), nullptr);
    EXPECT_EQ(report->Preview(), nullptr);
    EXPECT_EQ(qvtest::ScreenForm<TrpPreviewForm>(), nullptr);
}

// A script loop that stops the report stops there, and so does the run.
TEST_F(ReportRun, StopReportStopsTheScriptsLoopAndTheRun) {
    constexpr Integer kRows = 5;
    Build(kRows);
    TrpReport* report = builder.report.get();
    band->OnBeforePrint = L"Spin";
    // The script keeps its variables: the report is not reloaded after the run.
    report->EngineOptions()->FreeDialogForms = false;
    report->ScriptText()->SetText(
        L"var Turns: Integer;\r\n"
        L"procedure Spin(Sender: TComponent);\r\n"
        L"begin\r\n"
        L"  while Turns < 100000 do\r\n"
        L"  begin\r\n"
        L"    Turns := Turns + 1;\r\n"
        L"    if Turns = 5 then Engine.StopReport;\r\n"
        L"  end;\r\n"
        L"end;\r\n"
        L"begin\r\n"
        L"  Turns := 0;\r\n"
        L"end.");
    report->Prepare();
    EXPECT_TRUE(report->Terminated());
    EXPECT_EQ(Turns(), 5);
    EXPECT_LT(report->PreviewPages()->PageCount(), kRows);
}

// Cancel clicked in the progress window while a script adds pages in a loop
// ends the loop as well as the run.
TEST_F(ReportRun, CancelInTheProgressWindowStopsTheScript) {
    Build(2);
    TrpReport* report = builder.report.get();
    report->SetOldStyleProgress(true);
    band->OnBeforePrint = L"AddPages";
    // The script keeps its variables: the report is not reloaded after the run.
    report->EngineOptions()->FreeDialogForms = false;
    report->ScriptText()->SetText(
        L"var Turns: Integer;\r\n"
        L"procedure AddPages(Sender: TComponent);\r\n"
        L"begin\r\n"
        L"  while Turns < 200 do\r\n"
        L"  begin\r\n"
        L"    Turns := Turns + 1;\r\n"
        L"    Engine.NewPage;\r\n"
        L"  end;\r\n"
        L"end;\r\n"
        L"begin\r\n"
        L"  Turns := 0;\r\n"
        L"end.");
    Integer cancelledAt = 0;
    probe.OnProgress = [&](TrpProgressType, Integer Page) {
        TrpProgress* window = qvtest::ScreenForm<TrpProgress>();
        if (!window || Page != 3) return;
        qvtest::ShowInFront(window->Handle());
        qvtest::ClickControl(window->CancelB->Handle());
        ASSERT_TRUE(qvtest::PumpUntil([&] { return window->Terminated(); }));
        cancelledAt = Turns();
    };
    report->Prepare();
    EXPECT_TRUE(report->Terminated());
    ASSERT_GT(cancelledAt, 0);
    EXPECT_EQ(Turns(), cancelledAt);
}

}  // namespace
