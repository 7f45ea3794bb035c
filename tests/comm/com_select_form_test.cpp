// The port selection form: what it lists, and the port component asking with it.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <memory>

#include "comm/com_select_form.h"
#include "comm/ser_com_port.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/std_controls.h"
#include "tests/comm/modal_form_driver.h"
#include "tests/support/screen_forms.h"
#include "tests/support/test_support.h"

namespace {

constexpr Word kMissingSelectPort = 199;  // no such device in the test prefix

TEST(ComSelectFormTest, IsADialogOfItsOwnWithOkAndCancel) {
    std::unique_ptr<TComSelectForm> form(CreateForm<TComSelectForm>(nullptr));
    EXPECT_EQ(form->Name(), L"ComSelectForm");
    EXPECT_EQ(form->Caption(), L"Select Port");
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->ClientWidth(), 220);
    EXPECT_EQ(form->ClientHeight(), 131);
    EXPECT_EQ(form->Label1->Caption(), L"The configured serial port is not valid.");
    EXPECT_EQ(form->Label2->Caption(), L"Please choose another port.");
    EXPECT_EQ(form->PortsComboBox->Style(), csDropDownList);
    EXPECT_EQ(form->OkBtn->Caption(), L"OK");
    EXPECT_TRUE(form->OkBtn->Default());
    EXPECT_EQ(form->OkBtn->ModalResult(), mrOk);
    EXPECT_EQ(form->AbortBtn->Caption(), L"Cancel");
    EXPECT_EQ(form->AbortBtn->ModalResult(), mrCancel);
    // The labels sit inside the bevel, and their texts fit them whole.
    for (TLabel* label : {form->Label1, form->Label2}) {
        EXPECT_GE(label->Left(), form->Bevel1->Left());
        EXPECT_GE(label->Top(), form->Bevel1->Top());
        EXPECT_LE(label->Left() + label->Width(), form->Bevel1->Left() + form->Bevel1->Width());
        EXPECT_LE(label->Top() + label->Height(), form->Bevel1->Top() + form->Bevel1->Height());
        // Only the width is given. DT_CALCRECT with DT_WORDBREAK wraps the text at that width and
        // extends the bottom to the height needed; the right edge moves out only if a single word
        // is wider than the label. The two checks below therefore catch a word that is too wide
        // and a text with too many lines.
        RECT needed{0, 0, label->Width(), 0};
        {
            const TWindowDC dc(form->Handle());
            // Measuring needs the label's own font in the device context, otherwise the size would
            // be that of another font.
            const TDCSelection font(dc, label->Font()->Handle());
            DrawTextW(dc, label->Caption().c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
        }
        EXPECT_LE(needed.right, label->Width()) << label->Name();
        EXPECT_LE(needed.bottom, label->Height()) << label->Name();
    }
    EXPECT_EQ(ItemOf(*form, L"COM" + std::to_wstring(kMissingSelectPort)), -1);
    // The ports listed depend on the machine, so both outcomes are allowed for: the first entry is
    // preselected, or nothing is when the list is empty.
    EXPECT_EQ(form->PortsComboBox->ItemIndex(), form->PortsComboBox->Items()->Count() > 0 ? 0 : -1);
}

TEST(ComSelectFormTest, CancellingTheFormFailsTheOpenWithNoPortSelected) {
    TSerComPort port(nullptr);
    // With the prompt off, the open would raise the same exception without showing the form.
    ASSERT_TRUE(port.PromptForPort());
    // The driver has to be armed before the open, because SetOpen does not return until the modal
    // form is answered.
    ModalFormDriver driver([](TComSelectForm& form) { Click(form.AbortBtn); });
    try {
        port.SetOpen(true);
        // Unlike FAIL, this does not leave the test, so the checks after the catch still run.
        ADD_FAILURE() << "opened without a port";
    } catch (const ENoPortSelected& error) {
        EXPECT_EQ(error.ErrorCode(), -2011);
        EXPECT_EQ(error.Message(), L"The ComNumber property of the TSerComPort has not been set");
    }
    EXPECT_TRUE(driver.Ran());
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.ComNumber(), 0);
    // The form is gone with its answer.
    EXPECT_EQ(qvtest::ScreenForm<TComSelectForm>(), nullptr);
}

TEST(ComSelectFormTest, OkWithoutAnyPortListedIsNoPortSelected) {
    TSerComPort port(nullptr);
    ModalFormDriver driver([](TComSelectForm& form) {
        // Clears the selection, so that OK is pressed with nothing chosen whatever ports the
        // machine has.
        SendMessageW(form.PortsComboBox->Handle(), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        Click(form.OkBtn);
    });
    EXPECT_THROW(port.SetOpen(true), ENoPortSelected);
    // The exception alone would not prove that the form was shown and answered.
    EXPECT_TRUE(driver.Ran());
    EXPECT_FALSE(port.Open());
}

}  // namespace
