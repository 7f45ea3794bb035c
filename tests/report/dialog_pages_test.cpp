// Dialog pages and dialog controls: the page's form shown modally with its
// controls as real windows, driven by real input and read back; the form's
// events calling the script's procedures only while the report runs; window
// parents, names, bounds and templates; a control painted where it lies; the
// pages a report run shows before it prepares, or hands to the engine's runner.
#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/std_controls.h"
#include "report/model/dialog_pages.h"
#include "report/model/report.h"
#include "script/core/script.h"
#include "tests/report/engine_fixture.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/test_support.h"

using qvtest::DialogDriver;

// Dialog controls as the report's descendants make them: each hands its control over.
class TTestEditControl : public TrpDialogControl {
    QV_CLASS(TTestEditControl, TrpDialogControl)
public:
    explicit TTestEditControl(TComponent* AOwner) : TrpDialogControl(AOwner) { SetControl(new TEdit(nullptr)); }
    TEdit* Edit() const { return static_cast<TEdit*>(Control()); }
};

class TTestButtonControl : public TrpDialogControl {
    QV_CLASS(TTestButtonControl, TrpDialogControl)
public:
    explicit TTestButtonControl(TComponent* AOwner) : TrpDialogControl(AOwner) { SetControl(new TButton(nullptr)); }
    TButton* Button() const { return static_cast<TButton*>(Control()); }
};

class TTestPanelControl : public TrpDialogControl {
    QV_CLASS(TTestPanelControl, TrpDialogControl)
public:
    explicit TTestPanelControl(TComponent* AOwner) : TrpDialogControl(AOwner) {
        auto* panel = new TPanel(nullptr);
        panel->SetBevelOuter(bvNone);
        panel->SetParentBackground(false);
        panel->SetColor(clRed);
        panel->SetCaption(L"");
        SetControl(panel);
    }
    TPanel* Panel() const { return static_cast<TPanel*>(Control()); }
};

// Its text is published so that a report's script and expressions read what was typed.
QV_DEFINE_CLASS(TTestEditControl) {
    using T = TTestEditControl;
    c.Property(L"Text", &T::Text, &T::SetText);
}
QV_DEFINE_CLASS(TTestButtonControl) {}
QV_DEFINE_CLASS(TTestPanelControl) {}

namespace {

// Stands in for the engine: only its run state matters here.
class TRunStateEngine : public TrpCustomEngine {
    QV_CLASS(TRunStateEngine, TrpCustomEngine)
public:
    explicit TRunStateEngine(TrpReport* AReport) : TrpCustomEngine(AReport) {}
    bool Run() override { return true; }
};

QV_DEFINE_CLASS(TRunStateEngine) {}

class DialogPageTest : public ::testing::Test {
protected:
    DialogPageTest() : previousEngine_(ReportParts().CreateEngine) {
        ReportParts().CreateEngine = [](TrpReport* Report) -> TrpCustomEngine* { return new TRunStateEngine(Report); };
        report = std::make_unique<TrpReport>(nullptr);
        page = new TrpDialogPage(report.get());
        page->SetName(L"DialogPage1");
        page->SetCaption(L"频道");
        page->SetBounds(100, 80, 320, 200);
        edit = new TTestEditControl(page);
        edit->SetName(L"Edit1");
        edit->SetBounds(16, 24, 121, 21);
        okButton = new TTestButtonControl(page);
        okButton->SetName(L"OkButton");
        okButton->SetBounds(16, 80, 75, 25);
        okButton->Button()->SetModalResult(mrOk);
    }
    ~DialogPageTest() override {
        report.reset();
        ReportParts().CreateEngine = previousEngine_;
    }

    void RunScript(const String& Text) {
        report->ScriptText()->SetText(Text);
        ASSERT_TRUE(report->SetUpScript()) << ToUtf8(report->ErrorLog()->Text());
        report->Script()->Execute();
    }
    String ScriptValue(const wchar_t* Name) { return report->Script()->FindLocal(Name)->GetValue().AsString(); }
    void SetRunning(bool Running) { report->Engine()->Running = Running; }
    bool FormShown() { return page->Form()->Visible() && IsWindowVisible(page->Form()->Handle()); }

    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    std::unique_ptr<TrpReport> report;
    TrpDialogPage* page;
    TTestEditControl* edit;
    TTestButtonControl* okButton;

private:
    TrpCustomEngine* (*previousEngine_)(TrpReport*);
};

const wchar_t* const kEventScript =
    L"var Log: String;\r\n"
    L"    Refuse: Boolean;\r\n"
    L"procedure Shown(Sender: TObject);\r\n"
    L"begin\r\n"
    L"  Log := Log + 'show;';\r\n"
    L"end;\r\n"
    L"procedure Closing(Sender: TObject; var CanClose: Boolean);\r\n"
    L"begin\r\n"
    L"  Log := Log + 'close;';\r\n"
    L"  if Refuse then CanClose := False;\r\n"
    L"end;\r\n"
    L"procedure KeyDown(Sender: TObject; var Key: Integer; Shift: Integer);\r\n"
    L"begin\r\n"
    L"  if Key = 113 then Log := Log + 'down ' + IntToStr(Key) + ' ' + IntToStr(Shift) + ';';\r\n"
    L"end;\r\n"
    L"procedure KeyPress(Sender: TObject; var Key: String);\r\n"
    L"begin\r\n"
    L"  if Key = 'a' then Key := 'b';\r\n"
    L"  if Key = 'x' then Key := '';\r\n"
    L"end;\r\n"
    L"begin\r\n"
    L"  Log := '';\r\n"
    L"end.";

}  // namespace

TEST_F(DialogPageTest, ControlsAreWindowsOfTheShownFormAndTheirValuesAreReadBack) {
    EXPECT_EQ(edit->Edit()->Parent(), page->Form());
    EXPECT_FALSE(edit->Edit()->HandleAllocated());
    page->Position = poDesigned;
    page->BorderStyle = bsDialog;
    edit->SetText(L"446.0000");
    RECT editPlace{}, formClient{};
    bool buttonVisible = false;
    DialogDriver driver;
    driver
        .Then([&] { return FormShown() && edit->Edit()->HandleAllocated() && IsWindowVisible(edit->Edit()->Handle()); },
              [&] {
                  GetWindowRect(edit->Edit()->Handle(), &editPlace);
                  GetClientRect(page->Form()->Handle(), &formClient);
                  MapWindowPoints(page->Form()->Handle(), nullptr, reinterpret_cast<POINT*>(&formClient), 2);
                  buttonVisible = IsWindowVisible(okButton->Button()->Handle());
                  qvtest::ClickControl(edit->Edit()->Handle());
                  qvtest::PressKey(VK_END);
                  qvtest::PressKey(VK_BACK);
                  qvtest::PressKey(VK_BACK);
                  qvtest::TypeText(L"75");
                  // Refused: only the page's modal result closes its form.
                  qvtest::PressKey(VK_F4, {VK_MENU});
              })
        .Then([&] { return edit->Text() == L"446.0075"; }, [&] { qvtest::ClickControl(okButton->Button()->Handle()); });
    EXPECT_EQ(page->ShowModal(), mrOk);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(buttonVisible);
    // At the control's place in the form's client area; the form where the page says.
    EXPECT_EQ(editPlace.left - formClient.left, 16);
    EXPECT_EQ(editPlace.top - formClient.top, 24);
    EXPECT_EQ(editPlace.right - editPlace.left, 121);
    EXPECT_EQ(page->Form()->Caption(), L"频道");
    EXPECT_EQ(page->Form()->BorderStyle(), bsDialog);
    EXPECT_EQ(page->ModalResult(), mrOk);
    EXPECT_EQ(edit->Text(), L"446.0075");
    // Between the engine's steps the form is kept on top.
    EXPECT_EQ(page->Form()->FormStyle(), fsStayOnTop);
}

TEST_F(DialogPageTest, FormEventsCallTheScriptOnlyWhileTheReportRuns) {
    RunScript(kEventScript);
    page->OnShow = L"Shown";
    page->OnCloseQuery = L"Closing";
    page->OnKeyDown = L"KeyDown";
    page->OnKeyPress = L"KeyPress";
    struct Case {
        bool running;
        TModalResult result;  // closing through the form: accepted (mrCancel) or refused and ended
        const wchar_t* text;  // F2, then "axa" typed into the edit
        const wchar_t* log;
    } cases[] = {
        {false, mrCancel, L"axa", L""},
        {true, mrAbort, L"bb", L"show;down 113 0;close;close;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.running);
        SetRunning(c.running);
        report->Script()->FindLocal(L"Log")->SetValue(String());
        report->Script()->FindLocal(L"Refuse")->SetValue(true);
        edit->SetText(L"");
        DialogDriver driver;
        driver
            .Then([&] { return FormShown() && edit->Edit()->HandleAllocated(); },
                  [&] {
                      qvtest::ClickControl(edit->Edit()->Handle());
                      qvtest::PressKey(VK_F2);
                      qvtest::TypeText(L"axa");
                  })
            .Then([&] { return edit->Text() == c.text; }, [&] { page->Form()->Close(); })
            // Still open after the close was asked for: the script lets it go
            // and the form ends by its modal result, which asks the script again.
            .Then([&] { return FormShown() && page->ModalResult() == mrNone; },
                  [&] {
                      report->Script()->FindLocal(L"Refuse")->SetValue(false);
                      page->SetModalResult(mrAbort);
                  });
        EXPECT_EQ(page->ShowModal(), c.result);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(edit->Text(), c.text);
        EXPECT_EQ(ScriptValue(L"Log"), c.log);
    }
}

TEST_F(DialogPageTest, ShiftStateAndKeyCodeReachTheScriptAndComeBack) {
    RunScript(
        L"var Log: String;\r\n"
        L"procedure KeyDown(Sender: TObject; var Key: Integer; Shift: Integer);\r\n"
        L"begin\r\n"
        L"  Log := Log + IntToStr(Key) + ' ' + IntToStr(Shift) + ';';\r\n"
        L"  if Key = 66 then Key := 0;\r\n"
        L"end;\r\n"
        L"begin\r\n"
        L"end.");
    SetRunning(true);
    page->OnKeyDown = L"KeyDown";
    Word key = 'A';
    page->PrepareForm();
    page->Form()->OnKeyDown(page->Form(), key, TShiftState{ssShift});
    EXPECT_EQ(key, 'A');
    key = 'B';
    page->Form()->OnKeyDown(page->Form(), key, TShiftState{ssCtrl});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(ScriptValue(L"Log"), L"65 1;66 4;");
}

TEST_F(DialogPageTest, WindowParentsFollowTheObjectTree) {
    auto* panel = new TTestPanelControl(page);
    panel->SetName(L"Panel1");
    auto* inner = new TTestEditControl(panel);
    EXPECT_EQ(panel->Panel()->Parent(), page->Form());
    EXPECT_EQ(inner->Edit()->Parent(), panel->Panel());
    // Neither on a dialog page nor in a dialog control: the hidden form.
    auto* loose = new TTestEditControl(report.get());
    EXPECT_EQ(loose->Edit()->Parent(), DialogParentForm());
    auto* other = new TrpDialogPage(report.get());
    panel->SetParent(other);
    EXPECT_EQ(panel->Panel()->Parent(), other->Form());
    EXPECT_EQ(inner->Edit()->Parent(), panel->Panel());
    // The page goes with its controls and theirs.
    delete other;
    EXPECT_EQ(page->Form()->ControlCount(), 2);
    delete loose;
    EXPECT_EQ(DialogParentForm()->ControlCount(), 0);
}

TEST_F(DialogPageTest, NamesBoundsAndStateReachTheControl) {
    EXPECT_EQ(okButton->BaseName(), L"TTestButton");  // "Control" goes as "View" does for views
    EXPECT_EQ(page->BaseName(), L"DialogPage");
    // The button's caption followed its names; a text of its own stays.
    EXPECT_EQ(okButton->Text(), L"OkButton");
    okButton->SetName(L"Accept");
    EXPECT_EQ(okButton->Text(), L"Accept");
    okButton->SetText(L"确定");
    okButton->SetName(L"Confirm");
    EXPECT_EQ(okButton->Text(), L"确定");

    okButton->SetBounds(10.4L, 20.6L, 80.7L, 30);
    const TControl* button = okButton->Button();
    EXPECT_EQ(button->Left(), 10);
    EXPECT_EQ(button->Top(), 21);
    EXPECT_EQ(button->Width(), 81);
    okButton->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(okButton->Enabled());
    okButton->SetVisible(false);
    EXPECT_FALSE(button->Visible());
    okButton->Font()->SetSize(14);
    EXPECT_EQ(button->Font()->Size(), 14);

    EXPECT_EQ(page->Form()->Left(), 100);
    EXPECT_EQ(page->Form()->Width(), 320);
    page->SetColor(clWindow);
    EXPECT_EQ(page->Form()->Color(), clWindow);
    EXPECT_EQ(page->Form()->Font()->Name(), L"Tahoma");
    EXPECT_TRUE(page->Form()->KeyPreview());
}

TEST_F(DialogPageTest, TheTagIsKeptWhicheverLoading) {
    for (bool serialized : {false, true}) {
        report->EngineOptions()->SerializedLoading = serialized;
        auto* made = new TrpDialogPage(report.get());
        EXPECT_EQ(made->Tag(), 0) << serialized;
        delete made;
    }
    report->EngineOptions()->SerializedLoading = false;
}

TEST_F(DialogPageTest, PagesAndControlsTravelThroughTemplates) {
    page->BorderStyle = bsToolWindow;
    page->SetColor(clInfoBk);
    page->Position = poDesktopCenter;
    page->WindowState = wsMaximized;
    page->OnCloseQuery = L"DialogPage1OnCloseQuery";
    page->OnKeyPress = L"DialogPage1OnKeyPress";
    edit->SetEnabled(false);
    edit->SetGroupIndex(3);
    TMemoryStream stream;
    report->SaveToStream(&stream);
    stream.SetPosition(0);
    TrpReport copy(nullptr);
    copy.LoadFromStream(&stream);
    EXPECT_EQ(copy.ErrorLog()->Count(), 0) << ToUtf8(copy.ErrorLog()->Text());

    auto* readPage = dynamic_cast<TrpDialogPage*>(copy.FindObject(L"DialogPage1"));
    ASSERT_NE(readPage, nullptr);
    EXPECT_EQ(readPage->Caption(), L"频道");
    EXPECT_EQ(readPage->BorderStyle, bsToolWindow);
    EXPECT_EQ(readPage->Color(), clInfoBk);
    EXPECT_EQ(readPage->Position, poDesktopCenter);
    EXPECT_EQ(readPage->WindowState, wsMaximized);
    EXPECT_EQ(readPage->OnCloseQuery, L"DialogPage1OnCloseQuery");
    EXPECT_EQ(readPage->OnKeyPress, L"DialogPage1OnKeyPress");
    TForm* form = readPage->Form();
    EXPECT_EQ(form->Caption(), L"频道");
    EXPECT_EQ(form->Color(), clInfoBk);
    EXPECT_EQ(form->BoundsRect(), Rect(100, 80, 420, 280));

    auto* readEdit = dynamic_cast<TTestEditControl*>(copy.FindObject(L"Edit1"));
    ASSERT_NE(readEdit, nullptr);
    EXPECT_EQ(readEdit->Parent(), readPage);
    EXPECT_EQ(readEdit->Edit()->Parent(), form);
    EXPECT_EQ(readEdit->Edit()->BoundsRect(), Rect(16, 24, 137, 45));
    EXPECT_FALSE(readEdit->Enabled());
    EXPECT_EQ(readEdit->GroupIndex(), 3);
}

TEST_F(DialogPageTest, AControlPaintsItselfAtItsPlaceOnThePage) {
    auto* panel = new TTestPanelControl(page);
    panel->SetBounds(30, 20, 40, 10);
    qvtest::BitmapFixture fixture(200, 100, clWhite);
    // Offsets and scales are not the dialog page's: its controls lie where they are.
    panel->Paint(fixture.bitmap.Canvas(), 2, 2, 50, 50);
    EXPECT_EQ(fixture.BoundsOf(clRed), Rect(30, 20, 70, 30));
    EXPECT_EQ(fixture.Count(clRed), 400);
}

// ---- dialog pages in a report run ----

namespace {

// Stands in for a designer's dialog runner: notes each page it is handed and
// how its form was then, and leaves the modal result it is told to.
class TRunnerLog : public TObject {
public:
    void Run(TrpDialogPage* Page) {
        pages.push_back(Page->Name());
        shown.push_back(Page->Form()->Visible() || Page->Form()->HandleAllocated());
        borders.push_back(Page->Form()->BorderStyle());
        Page->SetModalResult(result);
    }
    std::vector<String> pages;
    std::vector<bool> shown;
    std::vector<TFormBorderStyle> borders;
    TModalResult result = mrOk;
};

// The host module a program adds for its own dialog controls, so that scripts
// know their classes and reach what they publish.
class TTestControlsModule : public TscRTTIModule {
    QV_CLASS(TTestControlsModule, TscRTTIModule)
public:
    explicit TTestControlsModule(TscScript* AScript) : TscRTTIModule(AScript) {
        AScript->AddClass(TTestEditControl::StaticClass(), L"TrpDialogControl");
        AScript->AddClass(TTestButtonControl::StaticClass(), L"TrpDialogControl");
    }
};

QV_DEFINE_CLASS(TTestControlsModule) {}

// Listed before the report is made, whose script takes its modules once, when made.
struct ScopedTestControlsModule {
    ScopedTestControlsModule() { RTTIModuleList()->push_back(TscRTTIModuleClass::Of<TTestControlsModule>()); }
    ~ScopedTestControlsModule() { RTTIModuleList()->pop_back(); }
};

// One prepared row printing what was typed into the dialog page's edit; the
// dialog page with its edit and OK and Cancel buttons.
class DialogPagesInTheRun : public ::testing::Test {
protected:
    DialogPagesInTheRun() {
        TrpReportPage* page = b.AddPage();
        auto* master = b.AddBand<TrpMasterData>(page, L"Master", 0, 20);
        master->SetRowCount(1);
        b.AddMemo(master, L"Typed", L"[Edit1.Text]");
        dialog = AddDialogPage(L"DialogPage1", true);
        edit = new TTestEditControl(dialog);
        edit->SetName(L"Edit1");
        edit->SetBounds(16, 24, 121, 21);
        okButton = AddButton(dialog, L"OkButton", 16, mrOk);
        cancelButton = AddButton(dialog, L"CancelButton", 100, mrCancel);
    }

    TrpDialogPage* AddDialogPage(const wchar_t* Name, bool WithControl) {
        auto* page = new TrpDialogPage(b.report.get());
        page->SetName(Name);
        page->SetBounds(100, 80, 320, 200);
        if (WithControl) AddButton(page, (String(Name) + L"Button").c_str(), 16, mrOk);
        return page;
    }
    TTestButtonControl* AddButton(TrpDialogPage* Page, const wchar_t* Name, Extended Left, TModalResult Result) {
        auto* button = new TTestButtonControl(Page);
        button->SetName(Name);
        button->SetBounds(Left, 80, 75, 25);
        button->Button()->SetModalResult(Result);
        return button;
    }
    bool Shown(TrpDialogPage* Page) { return Page->Form()->Visible() && IsWindowVisible(Page->Form()->Handle()); }
    Integer ScriptInteger(const wchar_t* Name) { return b.report->Script()->FindLocal(Name)->GetValue().AsInteger(); }

    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    ScopedTestControlsModule module;
    ReportBuilder b;
    TrpDialogPage* dialog;
    TTestEditControl* edit;
    TTestButtonControl* okButton;
    TTestButtonControl* cancelButton;
    TRunnerLog runner;
};

}  // namespace

// Shown modally while the engine runs: its close query asks the script, which
// refuses OK while the edit is empty; OK then goes on and the report prints
// what was typed, Cancel stops the run before anything is prepared.
TEST_F(DialogPagesInTheRun, TheUserAnswersTheShownPageBeforeTheReportIsPrepared) {
    b.report->ScriptText()->SetText(
        L"var Asked: Integer;\r\n"
        L"procedure Closing(Sender: TObject; var CanClose: Boolean);\r\n"
        L"begin\r\n"
        L"  Asked := Asked + 1;\r\n"
        L"  CanClose := (DialogPage1.ModalResult = 2) or (Edit1.Text <> '');\r\n"
        L"end;\r\n"
        L"begin\r\n"
        L"end.");
    dialog->OnCloseQuery = L"Closing";
    dialog->BorderStyle = bsDialog;
    for (const bool ok : {true, false}) {
        TTestButtonControl* button = ok ? okButton : cancelButton;
        SCOPED_TRACE(ToUtf8(button->Name()));
        edit->SetText(L"");
        bool runningWhileShown = false;
        TFormBorderStyle border = bsNone;
        DialogDriver driver;
        driver
            .Then([&] { return Shown(dialog) && edit->Edit()->HandleAllocated(); },
                  [&] {
                      b.report->Script()->FindLocal(L"Asked")->SetValue(0);
                      runningWhileShown = b.report->Engine()->Running;
                      border = dialog->Form()->BorderStyle();
                      qvtest::ClickControl(okButton->Button()->Handle());
                  })
            // Asked once and refused: the form stays, its modal result cleared.
            .Then([&] { return ScriptInteger(L"Asked") == 1; },
                  [&] {
                      qvtest::ClickControl(edit->Edit()->Handle());
                      qvtest::TypeText(L"446.125");
                  })
            .Then([&] { return edit->Text() == L"446.125" && Shown(dialog) && dialog->ModalResult() == mrNone; },
                  [&] { qvtest::ClickControl(button->Button()->Handle()); });
        EXPECT_EQ(b.Run(), ok);
        EXPECT_TRUE(driver.Done());
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(runningWhileShown);
        EXPECT_EQ(border, bsDialog);
        EXPECT_EQ(ScriptInteger(L"Asked"), 2);
        EXPECT_FALSE(Shown(dialog));
        EXPECT_EQ(b.Errors(), L"");
        EXPECT_FALSE(b.report->Engine()->Running);
        if (ok) {
            EXPECT_EQ(b.Pages(), (std::vector<PreparedPage>{{{L"Master", L"", 0, 20}, {L"Typed", L"446.125", 0, 20}}}));
        } else {
            EXPECT_EQ(b.report->PreviewPages()->PageCount(), 0);
        }
    }
}

// The runner gets each visible page holding a control, in order, and nothing
// is shown; every visible page's form has the page's border style first. A
// page the runner leaves cancelled stops the run there.
TEST_F(DialogPagesInTheRun, AnAssignedRunnerRunsThePagesInsteadOfShowingThem) {
    TrpDialogPage* hidden = AddDialogPage(L"Hidden", true);
    hidden->SetVisible(false);
    TrpDialogPage* empty = AddDialogPage(L"Empty", false);
    TrpDialogPage* last = AddDialogPage(L"Last", true);
    for (TrpDialogPage* page : {dialog, hidden, empty, last}) page->BorderStyle = bsToolWindow;
    b.report->Engine()->DialogRunner = TrpDialogRunnerEvent(&runner, &TRunnerLog::Run);

    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    EXPECT_EQ(runner.pages, (std::vector<String>{L"DialogPage1", L"Last"}));
    EXPECT_EQ(runner.shown, (std::vector<bool>{false, false}));
    EXPECT_EQ(runner.borders, (std::vector<TFormBorderStyle>{bsToolWindow, bsToolWindow}));
    EXPECT_EQ(empty->Form()->BorderStyle(), bsToolWindow);
    EXPECT_NE(hidden->Form()->BorderStyle(), bsToolWindow);
    EXPECT_EQ(b.report->PreviewPages()->PageCount(), 1);

    runner.pages.clear();
    runner.result = mrCancel;
    EXPECT_FALSE(b.Run());
    EXPECT_EQ(runner.pages, (std::vector<String>{L"DialogPage1"}));
    EXPECT_EQ(b.report->PreviewPages()->PageCount(), 0);
    EXPECT_EQ(b.Errors(), L"");
}

// Without a runner, neither a hidden page nor a page without controls is shown.
TEST_F(DialogPagesInTheRun, HiddenPagesAndPagesWithoutControlsAreNotShown) {
    dialog->SetVisible(false);
    TrpDialogPage* empty = AddDialogPage(L"Empty", false);
    // Were one shown, this cancels it, so the run fails instead of hanging.
    DialogDriver driver;
    driver.Then([&] { return Shown(dialog) || Shown(empty); },
                [&] {
                    for (TrpDialogPage* page : {dialog, empty})
                        if (page->Form()->Visible()) page->SetModalResult(mrCancel);
                });
    ASSERT_TRUE(b.Run()) << ToUtf8(b.Errors());
    EXPECT_FALSE(driver.Done());
    EXPECT_FALSE(dialog->Form()->HandleAllocated());
    EXPECT_FALSE(empty->Form()->HandleAllocated());
    EXPECT_EQ(b.Pages(), (std::vector<PreparedPage>{{{L"Master", L"", 0, 20}, {L"Typed", L"Edit1", 0, 20}}}));
}

// The report's OnRunDialogs procedure runs the dialogs itself: the pages are
// neither shown nor handed to the runner, and its answer decides.
TEST_F(DialogPagesInTheRun, TheReportsDialogProcedureTakesPrecedence) {
    b.report->Engine()->DialogRunner = TrpDialogRunnerEvent(&runner, &TRunnerLog::Run);
    b.report->OnRunDialogs = L"RunDialogs";
    for (bool go : {true, false}) {
        SCOPED_TRACE(go);
        b.report->ScriptText()->SetText(
            String(L"procedure RunDialogs(var Go: Boolean);\r\nbegin\r\n  Edit1.Text := 'set';\r\n  Go := ") +
            (go ? L"True" : L"False") + L";\r\nend;\r\n\r\nbegin\r\nend.");
        EXPECT_EQ(b.Run(), go);
        EXPECT_TRUE(runner.pages.empty());
        EXPECT_FALSE(dialog->Form()->HandleAllocated());
        EXPECT_EQ(edit->Text(), L"set");
        EXPECT_EQ(b.report->PreviewPages()->PageCount(), go ? 1 : 0);
    }
}
