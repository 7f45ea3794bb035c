// The print dialog shown modally and driven as a user would: captions from the
// text table, the page list selecting "Pages:", copies and page lists checked
// before it closes, printing to a file, the collation picture on pixels. The
// choice of another printer is tested with real printers in
// spooled_printer_test.cpp.
#include <gtest/gtest.h>

#include <dlgs.h>

#include <memory>

#include "framework/rtl/strings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/picture.h"
#include "framework/vcl/std_controls.h"
#include "report/output/print_dialog.h"
#include "report/output/printers.h"
#include "report/support/report_graphics.h"
#include "report/support/report_resources.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/screen_forms.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_support.h"

using qvtest::DialogDriver;

namespace {

// WM_SETTEXT replaces the whole text at once and without key presses, so a test can put in a value
// regardless of what the field takes from the keyboard.
void SetText(HWND window, const wchar_t* text) { SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }

class PrintDialogTest : public ::testing::Test {
protected:
    // The dialog is only created here. Each test queues its driver's steps first and then calls
    // ShowModal itself, because that call does not return until the dialog closes.
    void SetUp() override { dialog.reset(CreateForm<TrpPrintDialog>(nullptr)); }
    // The printer and its file name outlive the dialog, so the name is cleared for the test that
    // runs next.
    void TearDown() override { PrinterList().Printer()->SetFileName(String()); }
    // Asks both the form's own flag and Windows, so a step that clicks or captures pixels starts
    // only once there is a window on the screen.
    bool Shown() const { return dialog->Visible() && IsWindowVisible(dialog->Handle()); }

    // Declared before the dialog, so it is destroyed after it: members go in reverse order, and
    // the pump is still in place while the dialog is torn down.
    qvtest::ScopedMessagePump pump{&qvtest::PumpApplication};
    std::unique_ptr<TrpPrintDialog> dialog;
};

TEST_F(PrintDialogTest, CaptionsComeFromTheTextTableAndTheListsFromThePrinters) {
    const TrpResources& texts = Resources();
    EXPECT_EQ(dialog->Caption(), texts.Get(L"200"));
    EXPECT_EQ(dialog->Label12->Caption(), texts.Get(L"201"));
    EXPECT_EQ(dialog->CollateL->Caption(), texts.Get(L"204"));
    EXPECT_EQ(dialog->OkB->Caption(), texts.Get(L"1"));
    EXPECT_EQ(dialog->CancelB->Caption(), texts.Get(L"2"));
    EXPECT_EQ(dialog->PageNumbersRB->Caption(), texts.Get(L"5"));
    EXPECT_EQ(dialog->DescrL->Caption(), texts.Get(L"9"));
    ASSERT_EQ(dialog->PrintPagesCB->Items()->Count(), 3);
    EXPECT_EQ(dialog->PrintPagesCB->Items()->Strings(2), texts.Get(L"ppEven"));
    EXPECT_EQ(dialog->PrintPagesCB->ItemIndex(), 0);
    EXPECT_TRUE(dialog->AllRB->Checked());
    EXPECT_TRUE(dialog->CollateCB->Checked());
    EXPECT_EQ(dialog->CopiesE->Text(), L"1");

    DialogDriver driver;
    driver.Then([&] { return Shown(); },
                [&] {
                    EXPECT_EQ(dialog->PrintersCB->Items()->Text(), PrinterList().PrinterNames()->Text());
                    EXPECT_EQ(dialog->PrintersCB->ItemIndex(), PrinterList().PrinterIndex());
                    EXPECT_EQ(dialog->TypeL1->Caption(), PrinterList().Printer()->Name());
                    // The label's width follows its caption, so the combo box is expected 11
                    // pixels past the label's right edge instead of at a fixed place.
                    EXPECT_EQ(dialog->PrintPagesCB->Left(), dialog->PrintL->Left() + dialog->PrintL->Width() + 11);
                    // The copies take digits only.
                    qvtest::ClickControl(dialog->CopiesE->Handle());
                    // End puts the caret behind the initial 1 wherever the click left it. Of the
                    // three characters typed, a and - are dropped and 2 is kept, which makes 12.
                    qvtest::PressKey(VK_END);
                    qvtest::TypeText(L"a2-");
                    EXPECT_EQ(dialog->CopiesE->Text(), L"12");
                    qvtest::ClickControl(dialog->CancelB->Handle());
                });
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_TRUE(driver.Done());
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(PrintDialogTest, TypingAPageListSelectsPages) {
    DialogDriver driver;
    driver
        .Then([&] { return Shown(); },
              [&] {
                  // Nothing clicks the radio button itself. The next step waits until typing has
                  // checked it, and if that does not happen the timeout check fails the test.
                  qvtest::ClickControl(dialog->PageNumbersE->Handle());
                  qvtest::TypeText(L"1,3-4");
              })
        .Then([&] { return dialog->PageNumbersRB->Checked(); }, [&] { qvtest::ClickControl(dialog->OkB->Handle()); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_FALSE(dialog->AllRB->Checked());
    EXPECT_EQ(dialog->PageNumbersE->Text(), L"1,3-4");
}

// OK with copies outside 1..999 or a damaged page list shows a message and
// keeps the dialog open; it closes once the field is mended.
TEST_F(PrintDialogTest, CopiesAndPageListsAreCheckedBeforeItCloses) {
    // Empty, 0 and 1000 lie just outside 1..999, and 2000000000 still fits a 32-bit integer, so it
    // tests the range and not the conversion to a number. The last two rows have valid copies and
    // leave only the page list to blame.
    struct Case {
        const wchar_t* copies;
        const wchar_t* pages;  // nullptr: all pages
    } cases[] = {{L"", nullptr},           {L"0", nullptr}, {L"1000", nullptr},
                 {L"2000000000", nullptr}, {L"2", L",,"},   {L"2", L"1-x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "copies \"" << String(c.copies) << "\"");
        dialog.reset(CreateForm<TrpPrintDialog>(nullptr));
        // Recorded while the dialog is up; once ShowModal has returned there is no telling whether
        // it stayed open after the message.
        bool stayed = false;
        DialogDriver driver;
        driver
            .Then([&] { return Shown(); },
                  [&] {
                      SetText(dialog->CopiesE->Handle(), c.copies);
                      if (c.pages) SetText(dialog->PageNumbersE->Handle(), c.pages);
                      qvtest::ClickControl(dialog->OkB->Handle());
                  })
            .AnswerMessageBox(IDOK)
            .Then([&] { return true; },
                  [&] {
                      stayed = Shown();
                      // Copies are mended in each case and the page list where one was given. 2-
                      // has no upper end and still counts as a valid list.
                      SetText(dialog->CopiesE->Handle(), L"3");
                      if (c.pages) SetText(dialog->PageNumbersE->Handle(), L"2-");
                      qvtest::ClickControl(dialog->OkB->Handle());
                  });
        EXPECT_EQ(dialog->ShowModal(), mrOk);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(stayed);
        ASSERT_EQ(driver.AnsweredBoxes().size(), 1u);
        EXPECT_EQ(driver.AnsweredBoxes()[0].caption, Resources().Get(L"mbError"));
        EXPECT_EQ(StrToInt(dialog->CopiesE->Text()), 3);
    }
}

TEST_F(PrintDialogTest, PrintingToAFileTakesTheChosenNameWithExtensionPrnAndACancelCancels) {
    const qvtest::TempFolder folder;
    struct Case {
        int press;
        TModalResult result;
        String fileName;
    } cases[] = {{IDOK, mrOk, folder.File(L"radio.prn")}, {IDCANCEL, mrCancel, String()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        dialog.reset(CreateForm<TrpPrintDialog>(nullptr));
        // A name left over shows that cancelling clears it; from an empty start the second case
        // would prove nothing.
        PrinterList().Printer()->SetFileName(L"left from before");
        dialog->FileCB->SetChecked(true);
        dialog->FileDlg->SetInitialDir(folder.Path());
        DialogDriver driver(qvtest::kFileDialogMs);
        driver.Then([&] { return Shown(); }, [&] { qvtest::ClickControl(dialog->OkB->Handle()); })
            .Then(
                [&] {
                    // #32770 is the window class of system dialogs. The window exists before its
                    // controls do, so the step also waits for the name field, which is cmb13 or
                    // edt1 depending on the dialog's style.
                    HWND box = qvtest::FindThreadWindow(L"#32770");
                    return box && (GetDlgItem(box, cmb13) || GetDlgItem(box, edt1));
                },
                [&] {
                    HWND box = qvtest::FindThreadWindow(L"#32770");
                    HWND name = GetDlgItem(box, cmb13) ? GetDlgItem(box, cmb13) : GetDlgItem(box, edt1);
                    // The name is entered with .txt and expected back as radio.prn, so the
                    // extension is replaced, not appended.
                    SetText(name, folder.File(L"radio.txt").c_str());
                    qvtest::PressDialogButton(box, c.press);
                });
        // Cancelling the file dialog also closes the print dialog, with mrCancel.
        EXPECT_EQ(dialog->ShowModal(), c.result);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(PrinterList().Printer()->FileName(), c.fileName);
    }
}

// The paint box shows the collated or the separate copies; a click on the label
// toggles the check box.
TEST_F(PrintDialogTest, TheCollationPictureFollowsTheCheckBox) {
    // What the paint box should show: the picture on the form's colour.
    const auto expected = [&](TImage* image) {
        auto bitmap = std::make_unique<TBitmap>();
        qvtest::Fill(*bitmap, dialog->CopiesPB->Width(), dialog->CopiesPB->Height(), dialog->Color());
        DrawTransparent(bitmap->Canvas(), 0, 0, image->Picture()->Bitmap());
        return bitmap;
    };
    // Pixels of the paint box that differ from the expected picture.
    const auto differing = [&](TBitmap& want) {
        // The paint box has no window of its own and draws on Label2, so the capture is of Label2
        // and its pixels are offset by the box's Left and Top.
        const qvtest::Pixels shown = qvtest::CaptureClient(dialog->Label2->Handle());
        int count = 0;
        for (int y = 0; y < want.Height(); ++y)
            for (int x = 0; x < want.Width(); ++x)
                if (shown.At(dialog->CopiesPB->Left() + x, dialog->CopiesPB->Top() + y) !=
                    static_cast<COLORREF>(want.Canvas()->Pixels(x, y)))
                    ++count;
        return count;
    };
    const auto collated = expected(dialog->CollateImg), separate = expected(dialog->NonCollateImg);
    // Guards against an empty picture, which would match a blank paint box.
    ASSERT_GT(qvtest::CountPixels(*collated, clBlack), 100);

    bool collatedFirst = false, separateAfter = false;
    DialogDriver driver;
    driver
        .Then([&] { return Shown() && differing(*collated) == 0; },
              [&] {
                  collatedFirst = true;
                  // The label has no window either: the click goes to Label2, three pixels inside
                  // the label's corner.
                  qvtest::ClickAt(dialog->Label2->Handle(), dialog->CollateL->Left() + 3, dialog->CollateL->Top() + 3);
              })
        .Then([&] { return !dialog->CollateCB->Checked() && differing(*separate) == 0; },
              [&] {
                  separateAfter = true;
                  qvtest::ClickControl(dialog->CancelB->Handle());
              });
    dialog->ShowModal();
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(collatedFirst);
    EXPECT_TRUE(separateAfter);
}

}  // namespace
