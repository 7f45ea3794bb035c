// The report's small forms driven as a user would: page settings in
// centimetres and inches with their refusals, the search dialog's remembered
// text, the progress window disabling the active form, the password prompt's
// texts and the dialog page's window that only its modal result closes.
#include <gtest/gtest.h>

#include <memory>

#include "framework/rtl/strings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/std_controls.h"
#include "report/forms/report_dialogs.h"
#include "report/model/pages.h"
#include "report/output/printers.h"
#include "report/preview/page_settings_form.h"
#include "report/support/report_resources.h"
#include "tests/report/report_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

using qvtest::DialogDriver;

namespace {

// Sets the whole text in one message, with no focus or keystrokes, so an empty string clears the
// field. Retype goes through mouse and keyboard instead, for the tests where the typing itself
// matters.
void SetText(TWinControl* control, const wchar_t* text) {
    SendMessageW(control->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

// Replaces the edit's text by typing.
void Retype(TEdit* edit, const std::wstring& text) {
    // The click gives the edit the focus, so the keys that follow reach it. End and then
    // Shift+Home select the whole text wherever the click left the caret, and Delete empties the
    // field before the new text is typed.
    qvtest::ClickControl(edit->Handle());
    qvtest::PressKey(VK_END);
    qvtest::PressKey(VK_HOME, {VK_SHIFT});
    qvtest::PressKey(VK_DELETE);
    qvtest::TypeText(text);
}

// Derives from TObject because the form's notify event is built from an object and one of its
// methods.
class TModifyCounter : public TObject {
public:
    int count = 0;
    void Modified(TObject*) { ++count; }
};

// Each test gets a report with an A4 portrait page of 10 mm margins and a settings form bound to
// both, not yet shown. A test may still choose the unit with UseUnits before it calls ShowModal.
class PageSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The printer is reached through PrinterList() and does not belong to the fixture, so its
        // paper is set before each test. The form takes its paper list from this printer, and the
        // sides of a listed paper when it is turned.
        PrinterList().Printer()->ApplyViewSettings(kPaperA4, 0, 0, poPortrait);
        page = new TrpReportPage(t.Report);
        page->SetPaperSize(kPaperA4);
        page->SetOrientation(poPortrait);
        // The four setters share one signature, so a loop over member pointers gives each margin
        // 10 mm. The refusal cases below count on this 10 on the opposite side.
        for (auto set : {&TrpReportPage::SetLeftMargin, &TrpReportPage::SetTopMargin, &TrpReportPage::SetRightMargin,
                         &TrpReportPage::SetBottomMargin})
            (page->*set)(10);
        page->UpdateDimensions();
        form.reset(CreateForm<TrpPageSettingsForm>(nullptr));
        form->Page = page;
        form->Report = t.Report;
    }
    void UseUnits(int units) {
        // Points the report at an ini file holding only the unit. TypedInchesBecomeAUserSize calls
        // this after SetUp has already given the form its report, so it relies on the form reading
        // the unit no earlier than when it is shown.
        folder.WriteBytes(L"designer.ini", "[Form.TrpDesignerForm]\r\nUnits=" + std::to_string(units) + "\r\n");
        t.Report->SetIniFile(folder.File(L"designer.ini"));
    }
    // Asks the form and its window both, since the driver's clicks need a window that is really on
    // the screen.
    bool Shown() const { return form->Visible() && IsWindowVisible(form->Handle()); }

    static constexpr Integer kPaperA4 = 9;
    // Members are destroyed in reverse order: the form goes before the report and page it points
    // to, the report before the folder with its ini file, and the pump last.
    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    qvtest::TempFolder folder;
    TTestReport t;
    TrpReportPage* page = nullptr;
    std::unique_ptr<TrpPageSettingsForm> form;
};

// The page measures 210 x 297 mm with margins of 10. In inches that is 210 / 25.4 = 8.2677, shown
// as 8.27, then 11.69 and 0.39. Whole numbers lose their decimals ("21"), others keep two
// ("29.70"). Unit 3 is shown in centimetres, just as 0 is.
TEST_F(PageSettingsTest, ShowsThePageInTheDesignersUnit) {
    struct Case {
        int units;
        const wchar_t *width, *height, *margin, *unit;
    } cases[] = {{0, L"21", L"29.70", L"1", L"uCm"},
                 {1, L"8.27", L"11.69", L"0.39", L"uInch"},
                 {3, L"21", L"29.70", L"1", L"uCm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        UseUnits(c.units);
        // A new form for each unit, so that no text or unit of the previous case carries over.
        form.reset(CreateForm<TrpPageSettingsForm>(nullptr));
        form->Page = page;
        form->Report = t.Report;
        DialogDriver driver;
        // ShowModal blocks, so the steps are queued first and run while it waits. The last action
        // has to close the form, or ShowModal would not return by itself.
        driver.Then([&] { return Shown(); },
                    [&] {
                        EXPECT_EQ(form->Caption(), Resources().Get(L"400"));
                        EXPECT_EQ(form->ApplyToAllRB->Caption(), Resources().Get(L"414"));
                        EXPECT_EQ(form->UnitL6->Caption(), Resources().Get(c.unit));
                        EXPECT_EQ(form->WidthE->Text(), c.width);
                        EXPECT_EQ(form->HeightE->Text(), c.height);
                        EXPECT_EQ(form->MarginLeftE->Text(), c.margin);
                        // The position in the size box depends on the printer's list, so the index
                        // is turned back into a paper code before comparing.
                        EXPECT_EQ(PaperCode(PrinterList().Printer()->Papers(), form->SizeCB->ItemIndex()), kPaperA4);
                        EXPECT_TRUE(form->PortraitRB->Checked());
                        EXPECT_TRUE(form->PortraitImg->Visible());
                        EXPECT_FALSE(form->LandscapeImg->Visible());
                        qvtest::ClickControl(form->CancelB->Handle());
                    });
        EXPECT_EQ(form->ShowModal(), mrCancel);
        EXPECT_FALSE(driver.TimedOut());
    }
}

// Typing a width chooses the user size, and OK keeps what was typed, read
// leniently: 8,5 in is 215.9 mm.
TEST_F(PageSettingsTest, TypedInchesBecomeAUserSize) {
    UseUnits(1);
    DialogDriver driver;
    driver.Then([&] { return Shown(); },
                [&] {
                    // The comma is read as a decimal sign: 8.5 x 25.4 = 215.9 mm. Index 0 of the
                    // size box is the user size, which typing alone selects.
                    Retype(form->WidthE, L"8,5");
                    EXPECT_EQ(form->SizeCB->ItemIndex(), 0);
                    // The blanks around the number are ignored, so this is 1 in, or 25.4 mm.
                    Retype(form->MarginRightE, L" 1 ");
                    qvtest::ClickControl(form->ApplyToAllRB->Handle());
                    qvtest::ClickControl(form->OKB->Handle());
                });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_NEAR(page->PaperWidth(), 215.9, 1e-9);
    // The untouched height keeps its exact value, though shown as 11.69.
    EXPECT_EQ(page->PaperHeight(), 297);
    EXPECT_EQ(page->PaperSize(), kCustomPaper);
    EXPECT_NEAR(page->RightMargin(), 25.4, 1e-9);
    EXPECT_TRUE(form->ApplyToAllRB->Checked());
}

// Turning a listed paper shows the printer's sides for the new orientation;
// turning a user size exchanges the typed sides.
TEST_F(PageSettingsTest, TurningThePaper) {
    DialogDriver driver;
    driver.Then([&] { return Shown(); },
                [&] {
                    // The paper is still the listed A4 here, so its sides come back as 29.70 x 21.
                    qvtest::ClickControl(form->LandscapeRB->Handle());
                    EXPECT_EQ(form->WidthE->Text(), L"29.70");
                    EXPECT_EQ(form->HeightE->Text(), L"21");
                    EXPECT_TRUE(form->LandscapeImg->Visible());
                    // Typing makes this a user size. Turning back to portrait must then give 20 x
                    // 30, the typed sides exchanged, and not A4's 21 x 29.70.
                    Retype(form->WidthE, L"30");
                    Retype(form->HeightE, L"20");
                    qvtest::ClickControl(form->PortraitRB->Handle());
                    EXPECT_EQ(form->WidthE->Text(), L"20");
                    EXPECT_EQ(form->HeightE->Text(), L"30");
                    qvtest::ClickControl(form->OKB->Handle());
                });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(page->Orientation(), poPortrait);
    // The fields are in centimetres and the page in millimetres, so 20 x 30 arrives as 200 x 300.
    EXPECT_NEAR(page->PaperWidth(), 200, 1e-9);
    EXPECT_NEAR(page->PaperHeight(), 300, 1e-9);
}

// Text that is no number, sides out of bounds and margins that leave no paper
// are refused with a message naming the field; the page stays as it was until
// the field is mended.
TEST_F(PageSettingsTest, RefusesNonNumbersAndMarginsWiderThanThePaper) {
    // Fields and labels are given as member pointers because every case makes a new form. The
    // label named can differ from the field changed: a left margin of 20 cm and the right one of 1
    // cm use up all 21 cm of width, and the message names the right margin. A bottom margin of
    // 28.7 cm plus 1 cm at the top equals the height of 29.7, so margins that leave exactly
    // nothing are refused too.
    struct Case {
        TEdit* TrpPageSettingsForm::*field;
        const wchar_t* text;
        TLabel* TrpPageSettingsForm::*named;
    } cases[] = {
        {&TrpPageSettingsForm::WidthE, L"abc", &TrpPageSettingsForm::WidthL},
        {&TrpPageSettingsForm::HeightE, L"", &TrpPageSettingsForm::HeightL},
        {&TrpPageSettingsForm::WidthE, L"0", &TrpPageSettingsForm::WidthL},
        {&TrpPageSettingsForm::HeightE, L"100000", &TrpPageSettingsForm::HeightL},
        {&TrpPageSettingsForm::MarginTopE, L"-1", &TrpPageSettingsForm::TopL},
        {&TrpPageSettingsForm::MarginLeftE, L"1e", &TrpPageSettingsForm::LeftL},
        {&TrpPageSettingsForm::MarginLeftE, L"20", &TrpPageSettingsForm::RightL},
        {&TrpPageSettingsForm::MarginBottomE, L"28.7", &TrpPageSettingsForm::BottomL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << String(c.text) << "\"");
        form.reset(CreateForm<TrpPageSettingsForm>(nullptr));
        form->Page = page;
        form->Report = t.Report;
        bool stayed = false;
        String fieldText;
        DialogDriver driver;
        // Three steps: OK with the bad text, the answer to the message box this raises, and then a
        // look at the form, which must still be open. Cancel ends the modal loop.
        driver
            .Then([&] { return Shown(); },
                  [&] {
                      SetText(form.get()->*c.field, c.text);
                      qvtest::ClickControl(form->OKB->Handle());
                  })
            .AnswerMessageBox(IDOK)
            .Then([&] { return true; },
                  [&] {
                      // Read before Cancel hides the form.
                      stayed = Shown();
                      qvtest::ClickControl(form->CancelB->Handle());
                  });
        EXPECT_EQ(form->ShowModal(), mrCancel);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(stayed);
        // An ASSERT, because the next check takes the first box by index.
        ASSERT_EQ(driver.AnsweredBoxes().size(), 1u);
        EXPECT_EQ(driver.AnsweredBoxes()[0].text,
                  Resources().Get(L"prInvProp") + L": " + (form.get()->*c.named)->Caption());
        // The page is not reset between cases, so a value that slipped through would show here.
        EXPECT_EQ(page->PaperWidth(), 210);
        EXPECT_EQ(page->LeftMargin(), 10);
    }
}

// The last text is static and shared by all search dialogs, so the test starts by giving it a
// known value.
TEST(ReportSearchDialog, KeepsTheLastTextAcrossDialogs) {
    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    TrpSearchDialog::LastText() = L"channel";
    // The first round finds "channel" and types "zone 2" over it. The second finds "zone 2", types
    // nothing and accepts it as it stands, which leaves "zone 2" for the Cancel part below.
    for (const wchar_t* typed : {L"zone 2", L""}) {
        std::unique_ptr<TrpSearchDialog> dialog(CreateForm<TrpSearchDialog>(nullptr));
        EXPECT_EQ(dialog->Caption(), Resources().Get(L"300"));
        EXPECT_EQ(dialog->CaseCB->Caption(), Resources().Get(L"305"));
        EXPECT_FALSE(dialog->ReplacePanel->Visible());
        // A copy, since LastText() gives access to the shared string itself, which accepting the
        // dialog changes.
        const String before = TrpSearchDialog::LastText();
        DialogDriver driver;
        driver.Then([&] { return dialog->Visible() && IsWindowVisible(dialog->Handle()); },
                    [&] {
                        EXPECT_EQ(dialog->TextE->Text(), before);
                        EXPECT_EQ(dialog->TextE->SelLength(), static_cast<Integer>(before.size()));
                        EXPECT_EQ(GetFocus(), dialog->TextE->Handle());
                        // Typing replaces the selected text.
                        if (*typed) qvtest::TypeText(typed);
                        qvtest::ClickControl(dialog->CaseCB->Handle());
                        // The check box was clicked last, so Enter has to accept the dialog from
                        // there and not only from the edit.
                        qvtest::PressKey(VK_RETURN);
                    });
        EXPECT_EQ(dialog->ShowModal(), mrOk);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(dialog->CaseCB->Checked());
        EXPECT_EQ(TrpSearchDialog::LastText(), *typed ? String(typed) : before);
    }
    // Cancel leaves the last text alone.
    std::unique_ptr<TrpSearchDialog> dialog(CreateForm<TrpSearchDialog>(nullptr));
    DialogDriver driver;
    driver.Then([&] { return dialog->Visible() && IsWindowVisible(dialog->Handle()); },
                [&] {
                    qvtest::TypeText(L"other");
                    qvtest::PressKey(VK_ESCAPE);
                });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(TrpSearchDialog::LastText(), L"zone 2");
}

// The progress window picks up the active form when it is made and disables it at once, before
// Execute shows anything. Hiding the window enables the form again, though the progress object
// still exists.
TEST(ReportProgress, DisablesTheActiveFormUntilItHidesAndIsDraggedByAnyPoint) {
    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    std::unique_ptr<TForm> owner(new TForm(nullptr));
    owner->SetBounds(100, 100, 300, 200);
    owner->Show();
    ASSERT_TRUE(qvtest::ShowInFront(owner->Handle()));
    // Activation arrives through messages. Without this wait the progress window could be made
    // before the screen knows the owner as its active form.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Screen->ActiveForm() == owner.get(); }));

    std::unique_ptr<TrpProgress> progress(CreateForm<TrpProgress>(nullptr));
    EXPECT_EQ(progress->ActiveForm(), owner.get());
    EXPECT_FALSE(owner->Enabled());
    EXPECT_EQ(progress->ClientWidth(), 271);
    EXPECT_EQ(progress->ClientHeight(), 101);
    EXPECT_EQ(progress->CancelB->Caption(), Resources().Get(L"2"));

    progress->Execute(5, L"Preparing", false, true);
    EXPECT_TRUE(IsWindowVisible(progress->Handle()));
    EXPECT_FALSE(progress->Bar->Visible());
    // With the bar hidden the message sits at 35; showing the bar moves it up to 15.
    EXPECT_EQ(progress->LMessage->Top(), 35);
    EXPECT_EQ(progress->LMessage->Caption(), L"Preparing");
    progress->SetShowProgressBar(true);
    EXPECT_EQ(progress->LMessage->Top(), 15);
    progress->SetPosition(3);
    // The 5 was handed to Execute while the bar was still hidden, and must be kept for later.
    EXPECT_EQ(progress->Bar->Max(), 5);
    EXPECT_EQ(progress->Bar->Position(), 3);

    // Any point of the client area is the caption; the button stays a button.
    const TPoint inside = progress->ClientToScreen(TPoint(4, 4));
    // WM_NCHITTEST takes screen coordinates, hence ClientToScreen. Answering HTCAPTION makes
    // Windows drag the window as if by its title bar.
    EXPECT_EQ(SendMessageW(progress->Handle(), WM_NCHITTEST, 0, MAKELPARAM(inside.X, inside.Y)), HTCAPTION);
    const TPoint onButton = progress->CancelB->ClientToScreen(TPoint(4, 4));
    EXPECT_EQ(SendMessageW(progress->CancelB->Handle(), WM_NCHITTEST, 0, MAKELPARAM(onButton.X, onButton.Y)), HTCLIENT);

    EXPECT_FALSE(progress->Terminated());
    qvtest::ClickControl(progress->CancelB->Handle());
    // The click takes effect through messages, so the test pumps until the window is gone before
    // it looks at the results.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !IsWindowVisible(progress->Handle()); }));
    EXPECT_TRUE(progress->Terminated());
    EXPECT_TRUE(owner->Enabled());
}

TEST(ReportPasswordForm, ShowsKeys5000And5001AndHidesTheTypedCharacters) {
    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    std::unique_ptr<TrpPasswordForm> form(CreateForm<TrpPasswordForm>(nullptr));
    EXPECT_EQ(form->Caption(), Resources().Get(L"5000"));
    EXPECT_EQ(form->PasswordL->Caption(), Resources().Get(L"5001"));
    EXPECT_EQ(form->OkB->Caption(), Resources().Get(L"1"));
    EXPECT_EQ(form->ClientWidth(), 249);
    EXPECT_EQ(form->ClientHeight(), 99);
    DialogDriver driver;
    driver.Then([&] { return form->Visible() && IsWindowVisible(form->Handle()); },
                [&] {
                    // The mask affects the display only; after the dialog closes the text is still
                    // read back as typed.
                    EXPECT_EQ(SendMessageW(form->PasswordE->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
                    qvtest::ClickControl(form->PasswordE->Handle());
                    qvtest::TypeText(L"s3cret");
                    qvtest::PressKey(VK_RETURN);
                });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(form->PasswordE->Text(), L"s3cret");
}

TEST(ReportDialogForm, ClosesOnlyByItsModalResult) {
    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    TComponent safeOwner(nullptr), plainOwner(nullptr);
    // The tag must be set before the form is made, as it decides which way the form is created.
    // The owner is only consulted: Owner() stays null in both cases, so the unique_ptr alone frees
    // the form.
    safeOwner.SetTag(TrpDialogForm::kThreadSafeTag);
    std::unique_ptr<TrpDialogForm> safe(CreateForm<TrpDialogForm>(&safeOwner));
    EXPECT_TRUE(safe->ThreadSafe());
    EXPECT_EQ(safe->Owner(), nullptr);
    // Made without reading its form file, which a report loading on another thread may not.
    EXPECT_EQ(safe->Caption(), L"");
    EXPECT_FALSE(safe->KeyPreview());

    std::unique_ptr<TrpDialogForm> form(CreateForm<TrpDialogForm>(&plainOwner));
    EXPECT_FALSE(form->ThreadSafe());
    EXPECT_EQ(form->Owner(), nullptr);
    // Unlike the thread-safe form above, this one starts with a caption of one blank and with key
    // preview on.
    EXPECT_EQ(form->Caption(), L" ");
    EXPECT_TRUE(form->KeyPreview());
    TModifyCounter counter;
    form->OnModify = TNotifyEvent(&counter, &TModifyCounter::Modified);
    // A reference, so the driver's condition and the final check both read the live count.
    const int& modified = counter.count;
    form->SetBounds(120, 120, 200, 150);
    DialogDriver driver;
    driver
        .Then([&] { return form->Visible() && IsWindowVisible(form->Handle()); },
              [&] {
                  // With these flags the arrow keys and Tab go to the form itself instead of being
                  // used for dialog navigation.
                  EXPECT_EQ(SendMessageW(form->Handle(), WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
                  qvtest::PressKey(VK_F4, {VK_MENU});
                  SendMessageW(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
                  // Handles whatever the two attempts to close have posted; otherwise the
                  // visibility check could pass before a close took effect.
                  qvtest::PumpPending();
                  EXPECT_TRUE(IsWindowVisible(form->Handle()));
                  // The end of a move or resize calls back, after the window's own handling.
                  SendMessageW(form->Handle(), WM_ENTERSIZEMOVE, 0, 0);
                  // The callback may come later than this message, so the next step waits for the
                  // count before it sets the modal result. The final count of 1 shows that
                  // entering the move does not notify.
                  SendMessageW(form->Handle(), WM_EXITSIZEMOVE, 0, 0);
              })
        .Then([&] { return modified > 0; }, [&] { form->SetModalResult(mrOk); });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(modified, 1);
}

}  // namespace
