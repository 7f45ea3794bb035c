// The standard controls read from a form file with their properties; what
// panels and labels paint.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/rtl/format_settings.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/mask_edit.h"
#include "framework/vcl/page_control.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tree_view.h"

using qvtest::CaptureClient;
using qvtest::PressKey;
using qvtest::PumpUntil;

// Creates a form from its form data and checks that each named component arrives with its stored
// properties, first through the control objects and then through messages to their windows. The
// fields and the handler are matched by the names registered below, so the test body uses them
// without assigning them. The second test needs no form data: it builds a panel and a label in
// code, paints them and reads single pixels from a capture of the panel's client area.
class TStandardControlsForm : public TForm {
    QV_CLASS(TStandardControlsForm, TForm)
public:
    explicit TStandardControlsForm(TComponent* AOwner) : TForm(AOwner) {}
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TMaskEdit* MaskEdit1 = nullptr;
    TCheckBox* CheckBox1 = nullptr;
    TComboBox* ComboBox1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TTreeView* TreeView1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TRadioButton* RadioButton1 = nullptr;
    TRadioButton* RadioButton2 = nullptr;
    TMemo* Memo1 = nullptr;
    TUpDown* UpDown1 = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    TButton* Button1 = nullptr;
    // Stays 0 while the form is read and rises to 1 with the first key press in the combo box,
    // which tells loading from a user's change.
    int comboChanges = 0;
    void ComboBox1Change(TObject*) { ++comboChanges; }
};

// Ties each component name to the member that receives its pointer. The tests dereference these
// members without a null check, so a name missing here would leave nullptr and crash the test
// instead of failing it.
QV_DEFINE_CLASS(TStandardControlsForm) {
    c.Field(L"Panel1", &TStandardControlsForm::Panel1);
    c.Field(L"Label1", &TStandardControlsForm::Label1);
    c.Field(L"MaskEdit1", &TStandardControlsForm::MaskEdit1);
    c.Field(L"CheckBox1", &TStandardControlsForm::CheckBox1);
    c.Field(L"ComboBox1", &TStandardControlsForm::ComboBox1);
    c.Field(L"ListBox1", &TStandardControlsForm::ListBox1);
    c.Field(L"TreeView1", &TStandardControlsForm::TreeView1);
    c.Field(L"PageControl1", &TStandardControlsForm::PageControl1);
    c.Field(L"TabSheet1", &TStandardControlsForm::TabSheet1);
    c.Field(L"TabSheet2", &TStandardControlsForm::TabSheet2);
    c.Field(L"RadioButton1", &TStandardControlsForm::RadioButton1);
    c.Field(L"RadioButton2", &TStandardControlsForm::RadioButton2);
    c.Field(L"Memo1", &TStandardControlsForm::Memo1);
    c.Field(L"UpDown1", &TStandardControlsForm::UpDown1);
    c.Field(L"ProgressBar1", &TStandardControlsForm::ProgressBar1);
    c.Field(L"Button1", &TStandardControlsForm::Button1);
    // No test assigns the combo box's event in code, so the handler can only be attached through
    // this name.
    c.Method(L"ComboBox1Change", &TStandardControlsForm::ComboBox1Change);
}

TEST_F(WindowTest, StandardControlsAreReadFromAFormFile) {
    std::unique_ptr<TStandardControlsForm> form(CreateForm<TStandardControlsForm>(nullptr));
    // The slashes in the mask stand for the locale's date separator, so the expected text is built
    // from it: with a dot it is 2024.01.05.
    const String ds(1, DateSeparator);
    EXPECT_EQ(L"Top panel", form->Panel1->Caption());
    EXPECT_EQ(bvLowered, form->Panel1->BevelInner());
    EXPECT_EQ(2, form->Panel1->BorderWidth());
    // A reference from one component to another must end as the same pointer the form's own field
    // holds.
    EXPECT_EQ(form->MaskEdit1, form->Label1->FocusControl());
    EXPECT_TRUE(form->Label1->Transparent());
    EXPECT_EQ(L"0000/00/00;1;_", form->MaskEdit1->EditMask());
    EXPECT_EQ(L"2024" + ds + L"01" + ds + L"05", form->MaskEdit1->EditText());
    EXPECT_EQ(cbGrayed, form->CheckBox1->State());
    EXPECT_EQ(csDropDownList, form->ComboBox1->Style());
    EXPECT_EQ(3, form->ComboBox1->Items()->Count());
    // Indexes start at 0, so item 1 is the second of three. The key press at the end moves to item
    // 2, "two".
    EXPECT_EQ(1, form->ComboBox1->ItemIndex());
    EXPECT_EQ(L"one", form->ComboBox1->Text());
    EXPECT_TRUE(form->ListBox1->MultiSelect());
    EXPECT_EQ(L"b", form->ListBox1->Items()->Strings(1));
    EXPECT_FALSE(form->TreeView1->ShowLines());
    // The count takes in nested nodes: Root, Child and Other. It is asserted because the lines
    // below dereference the nodes.
    ASSERT_EQ(3, form->TreeView1->Items()->Count());
    TTreeNode* root = form->TreeView1->Items()->GetFirstNode();
    EXPECT_EQ(L"Root", root->Text());
    EXPECT_EQ(L"Child", root->getFirstChild()->Text());
    EXPECT_EQ(1, root->getFirstChild()->ImageIndex());
    EXPECT_EQ(2, root->getFirstChild()->SelectedIndex());
    EXPECT_EQ(L"Other", root->getNextSibling()->Text());
    EXPECT_EQ(2, form->PageControl1->PageCount());
    // The second page being active also decides the visibility checks below: what lies on the
    // first page must be hidden.
    EXPECT_EQ(form->TabSheet2, form->PageControl1->ActivePage());
    EXPECT_EQ(L"First", form->TabSheet1->Caption());
    EXPECT_EQ(form->TabSheet1, form->RadioButton1->Parent());
    EXPECT_TRUE(form->RadioButton1->Checked());
    EXPECT_FALSE(form->RadioButton2->Checked());
    EXPECT_EQ(L"line two", form->Memo1->Lines()->Strings(1));
    EXPECT_EQ(ssVertical, form->Memo1->ScrollBars());
    EXPECT_EQ(-5, form->UpDown1->Min());
    EXPECT_EQ(2, form->UpDown1->Position());
    EXPECT_EQ(40, form->ProgressBar1->Position());
    EXPECT_TRUE(form->Button1->Default());
    EXPECT_EQ(mrOk, form->Button1->ModalResult());
    // Reading set the item index to 1, yet that must not count as a change.
    EXPECT_EQ(0, form->comboChanges);

    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    // What was read reaches the windows.
    EXPECT_EQ(1, static_cast<Integer>(SendMessageW(form->ComboBox1->Handle(), CB_GETCURSEL, 0, 0)));
    EXPECT_EQ(40, static_cast<Integer>(SendMessageW(form->ProgressBar1->Handle(), PBM_GETPOS, 0, 0)));
    EXPECT_EQ(1, static_cast<Integer>(SendMessageW(form->PageControl1->Handle(), TCM_GETCURSEL, 0, 0)));
    EXPECT_TRUE(IsWindowVisible(form->Memo1->Handle()));
    EXPECT_FALSE(IsWindowVisible(form->RadioButton1->Handle()));
    // The label's accelerator reaches the mask edit.
    PressKey('V', {VK_MENU});
    // The key goes to the label, whose FocusControl passes the focus on to the mask edit.
    EXPECT_TRUE(PumpUntil([&] { return form->MaskEdit1->Focused(); }));
    form->ComboBox1->SetFocus();
    // The next key goes to whichever control has the focus, so the test stops here if the combo
    // box did not get it.
    ASSERT_TRUE(PumpUntil([&] { return form->ComboBox1->Focused(); }));
    PressKey(VK_DOWN);
    EXPECT_EQ(1, form->comboChanges);
    EXPECT_EQ(L"two", form->ComboBox1->Text());
}

TEST_F(WindowTest, PanelsAndLabelsPaintTheirBevelsAndBackground) {
    TForm* form = NewForm(200, 120);
    form->SetColor(clWhite);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 120, 60);
    panel->SetColor(clYellow);
    panel->SetBevelWidth(2);
    auto* label = new TLabel(panel);
    label->SetParent(panel);
    // Automatic sizing would shrink or stretch the label to its text, and the sample points below
    // rely on exactly 40 by 20 pixels.
    label->SetAutoSize(false);
    label->SetBounds(20, 20, 40, 20);
    label->SetColor(clRed);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    panel->Repaint();
    const auto pixels = CaptureClient(panel->Handle());
    // The bevel colours come from the system, so they are asked for instead of written as fixed
    // values.
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    // Raised: light on the top and left, dark on the bottom and right, two pixels wide.
    EXPECT_EQ(light, pixels.At(0, 30));
    EXPECT_EQ(light, pixels.At(1, 30));
    EXPECT_EQ(light, pixels.At(60, 1));
    // The panel is 120 by 60, so its last column is 119 and its last row 59. A bevel two pixels
    // wide covers columns 118 and 119 and rows 58 and 59.
    EXPECT_EQ(dark, pixels.At(119, 30));
    EXPECT_EQ(dark, pixels.At(60, 58));
    EXPECT_EQ(RGB(255, 255, 0), pixels.At(4, 4));
    // An opaque label fills its bounds with its colour.
    EXPECT_EQ(RGB(255, 0, 0), pixels.At(22, 22));
    // The label covers columns 20 to 59 and rows 20 to 39, so this point lies just inside its far
    // corner.
    EXPECT_EQ(RGB(255, 0, 0), pixels.At(58, 38));

    label->SetTransparent(true);
    panel->Repaint();
    EXPECT_EQ(RGB(255, 255, 0), CaptureClient(panel->Handle()).At(58, 38));
    // The pages inside follow the client area the bevels leave.
    panel->SetBevelInner(bvLowered);
    auto* child = new TPanel(panel);
    child->SetParent(panel);
    child->SetAlign(alClient);
    // Outer and inner bevel take 2 pixels each on every side: the child starts at 2 + 2 = 4 and is
    // 120 - 2 * 4 = 112 wide.
    EXPECT_EQ(4, child->Left());
    EXPECT_EQ(112, child->Width());
}
