// Dialog pages and dialog controls: the page's form shown modally with its
// controls as real windows, driven by real input and read back; the form's
// events calling the script's procedures only while the report runs; window
// parents, names, bounds and templates; a control painted where it lies.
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

QV_DEFINE_CLASS(TTestEditControl) {}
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
