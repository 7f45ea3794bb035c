// What the application's windows rely on of the editor controls, one row per
// control, each on a shown form: the values, events and relabelling the
// windows use.
#include "framework/rtl/win32.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/app_state.h"
#include "app/localise_form.h"
#include "controls/editors/buttonspin/currency_edit.h"
#include "controls/editors/buttonspin/push_button.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "controls/editors/checkradio/group_box.h"
#include "controls/editors/checkradio/radio_button.h"
#include "controls/editors/indicators/progress_bar.h"
#include "controls/editors/textmedia/tree_view.h"
#include "framework/rtl/variant.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/tree_view.h"
#include "tests/support/form_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Counts a notify event.
struct Counter : TObject {
    // Takes the sender and ignores it, which is the shape TNotifyEvent binds to; a row reads only
    // how many times the event came.
    void Notify(TObject*) { ++count; }
    int count = 0;
};

// Gives each test a shown form named fServices and a fresh application state, with a temporary
// folder as the application's directory. Place puts controls on the form and Relabel writes a
// language file into that folder.
class EditorServicesTest : public qvtest::ShownFormTest {
protected:
    // The base set-up runs first because the form is used right after it. The form's name must
    // match the section that Relabel writes, and the folder path gets a closing backslash so that
    // a file name can follow it directly.
    void SetUp() override {
        qvtest::ShownFormTest::SetUp();
        form->SetName(L"fServices");
        state = std::make_unique<TALL>();
        AppState = state.get();
        AppState->AppDir = folder.Path() + L"\\";
    }
    // The global pointer is cleared before the base tears down, while the state it pointed to
    // lives on in the fixture until the fixture itself is destroyed.
    void TearDown() override {
        AppState = nullptr;
        qvtest::ShownFormTest::TearDown();
    }

    // The name given here is the key by which a language line finds the control, as in
    // chVox.Caption. Controls of earlier rows stay on the form, and each new one gets the same
    // bounds unless its row changes them.
    template <class T>
    T* Place(const wchar_t* name) {
        auto* control = new T(form);
        control->SetName(name);
        control->SetParent(form);
        control->SetBounds(10, 10, 200, 24);
        return control;
    }

    // Relabels the form from a language file holding `lines` in its section.
    void Relabel(const std::string& lines) {
        folder.WriteBytes(L"Test.Ini", "[fServices]\r\n" + lines);
        LocaliseForm(form, L"Test", true);
    }

    // Owns the state; AppState only borrows it between SetUp and TearDown.
    std::unique_ptr<TALL> state;
    qvtest::TempFolder folder;
};

TEST_F(EditorServicesTest, EachControlKeepsWhatTheWindowsUse) {
    struct Row {
        const char* line;
        std::function<void()> check;
    };
    const Row rows[] = {
        {"TqxCheckBox: Checked from code raises OnEditValueChanged; relabelled; no border",
         [&] {
             auto* box = Place<TqxCheckBox>(L"chVox");
             Counter changed;
             box->Properties()->OnEditValueChanged = TNotifyEvent(&changed, &Counter::Notify);
             box->SetChecked(true);
             EXPECT_TRUE(box->Checked());
             box->SetChecked(false);
             EXPECT_FALSE(box->Checked());
             // One event for each real change: unchecked to checked, then back again, makes two.
             EXPECT_EQ(2, changed.count);
             EXPECT_FALSE(box->Style()->HasBorder());
             Relabel("chVox.Caption=VOX\r\n");
             EXPECT_EQ(L"VOX", box->Caption());
         }},
        {"TqxSpinEdit: Value set and read as an integer, OnChange, its range and step",
         [&] {
             auto* spin = Place<TqxSpinEdit>(L"seLevel");
             spin->Properties()->SetMinValue(1);
             spin->Properties()->SetMaxValue(9);
             spin->Properties()->SetIncrement(1);
             Counter changed;
             spin->Properties()->OnChange = TNotifyEvent(&changed, &Counter::Notify);
             spin->SetValueVariant(Variant(5));
             EXPECT_EQ(5, spin->Value().AsInteger());
             // At least one event is required; the exact number is left open.
             EXPECT_GE(changed.count, 1);
             EXPECT_DOUBLE_EQ(1, spin->Properties()->MinValue());
             EXPECT_DOUBLE_EQ(9, spin->Properties()->MaxValue());
             EXPECT_DOUBLE_EQ(1, spin->Properties()->Increment());
         }},
        {"TqxCurrencyEdit: Value 0 for an empty text, clamped only to bounds that are set",
         [&] {
             auto* edit = Place<TqxCurrencyEdit>(L"ceFreq");
             edit->SetText(L"");
             EXPECT_DOUBLE_EQ(0, edit->Value());
             edit->SetValue(462.5);
             // No maximum is set yet, so 462.5 stays as given. Once the maximum is 470, the 500
             // below comes back as 470.
             EXPECT_DOUBLE_EQ(462.5, edit->Value());
             edit->Properties()->SetMaxValue(470);
             edit->SetValue(500);
             EXPECT_DOUBLE_EQ(470, edit->Value());
         }},
        {"TqxButton: a push button, relabelled as one",
         [&] {
             auto* button = Place<TqxButton>(L"btnOk");
             button->SetCaption(L"&Ok");
             // Going through TObject makes the cast a check of the object's real class at run
             // time.
             EXPECT_NE(nullptr, dynamic_cast<TButton*>(static_cast<TObject*>(button)));
             Relabel("btnOk.Caption=&Yes\r\n");
             EXPECT_EQ(L"&Yes", button->Caption());
         }},
        {"TqxRadioButton: a radio button, Checked both ways, relabelled",
         [&] {
             auto* radio = Place<TqxRadioButton>(L"rbWide");
             radio->SetChecked(true);
             EXPECT_TRUE(radio->Checked());
             EXPECT_NE(nullptr, dynamic_cast<TRadioButton*>(static_cast<TObject*>(radio)));
             Relabel("rbWide.Caption=Wide\r\n");
             EXPECT_EQ(L"Wide", radio->Caption());
         }},
        {"TqxGroupBox: its caption is set by code, not relabelled",
         [&] {
             auto* group = Place<TqxGroupBox>(L"gbTone");
             group->SetCaption(L"Tone");
             Relabel("gbTone.Caption=Other\r\n");
             // The file does offer Other for this caption, so the old text shows that relabelling
             // passed the group box by.
             EXPECT_EQ(L"Tone", group->Caption());
         }},
        {"TqxTreeView: ExpandAll, NodeAtPoint, the selected node",
         [&] {
             auto* tree = Place<TqxTreeView>(L"qxTree");
             // Taller than Place's 24 pixels, to leave room for two nodes and an empty area
             // beneath them.
             tree->SetBounds(10, 10, 200, 150);
             TTreeNode* root = tree->Items()->Add(nullptr, L"QV-420");
             TTreeNode* child = tree->Items()->AddChild(root, L"Radio Information");
             child->SetStateIndex(11);
             // The child must be unfolded before its rectangle is asked for below, as a node under
             // a collapsed parent has none on screen.
             tree->ExpandAll();
             EXPECT_TRUE(root->Expanded());
             tree->SetSelectedNode(child);
             EXPECT_EQ(child, tree->GetSelectedNode());
             const TRect r = child->DisplayRect(true);
             EXPECT_EQ(child, tree->NodeAtPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
             // Height 140 is still inside the 150 pixel control but below both nodes, so no node
             // is found.
             EXPECT_EQ(nullptr, tree->NodeAtPoint(5, 140));
             EXPECT_EQ(11, child->StateIndex());
             EXPECT_EQ(0, child->Index());
         }},
        {"TqxProgressBar: Position clamped into Min to Max; Max stored only above Min",
         [&] {
             auto* bar = Place<TqxProgressBar>(L"pBar");
             // A failure here leaves only this row's lambda; the loop goes on with the next row.
             ASSERT_NE(nullptr, bar->Properties());
             bar->Properties()->SetMax(44);
             EXPECT_DOUBLE_EQ(44, bar->Properties()->Max());
             bar->SetPosition(12);
             EXPECT_DOUBLE_EQ(12, bar->Position());
             bar->SetPosition(60);
             EXPECT_DOUBLE_EQ(44, bar->Position());
             bar->SetPosition(-3);
             EXPECT_DOUBLE_EQ(0, bar->Position());
             bar->Properties()->SetMax(0);
             // Min is 0, as the clamp of -3 showed, so a Max of 0 is not above it and the 44
             // remains.
             EXPECT_DOUBLE_EQ(44, bar->Properties()->Max());
         }},
    };
    Show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        row.check();
        // Messages a row leaves queued are handled before the next row starts.
        qvtest::PumpPending();
    }
}

}  // namespace
