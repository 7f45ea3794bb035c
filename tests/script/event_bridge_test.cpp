// Script procedures as handlers of real control events: values the handler
// writes into its var parameters go back to the event, and a script that is
// freed takes its handlers out of the host's events.
#include <gtest/gtest.h>

#include <memory>

#include "framework/vcl/edit_controls.h"
#include "framework/vcl/forms.h"
#include "script/core/object_handles.h"
#include "script/core/script.h"
#include "tests/support/test_support.h"

namespace {

struct THostHandler : TObject {
    void Handle(TObject*) {}
};

class ScriptEventBridge : public ::testing::Test {
protected:
    ScriptEventBridge() {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 240, 120);
        edit = new TEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 150, 24);
    }
    ~ScriptEventBridge() override {
        script.reset();
        delete form;
    }

    // Compiles and runs `source` with the form and the edit as Form and Edit.
    void Run(const String& source) {
        script = std::make_unique<TscScript>(nullptr);
        script->CreateRTTIModules();
        script->AddObject(L"Form", form);
        script->AddObject(L"Edit", edit);
        script->Lines()->SetText(source);
        ASSERT_TRUE(script->Compile()) << ToUtf8(script->ErrorPosition + L" " + script->ErrorMessage);
        script->Execute();
    }
    void ShowAndFocus() {
        form->Show();
        edit->SetFocus();
        qvtest::PumpUntil([&] { return GetFocus() == edit->Handle(); });
    }

    TForm* form;
    TEdit* edit;
    std::unique_ptr<TscScript> script;
};

TEST_F(ScriptEventBridge, KeyHandlersChangeOrSuppressTheKey) {
    Run(L"procedure KeyPress(Sender: TObject; var Key: Char);\n"
        L"begin if Key = 'a' then Key := 'Z'; end;\n"
        L"procedure KeyDown(Sender: TObject; var Key: Word; Shift: Integer);\n"
        L"begin if Key = VK_DELETE then Key := 0; end;\n"
        L"begin Edit.OnKeyPress := 'KeyPress'; Edit.OnKeyDown := 'KeyDown'; end.");
    ShowAndFocus();
    qvtest::TypeText(L"abc");
    EXPECT_EQ(L"Zbc", edit->Text());
    qvtest::PressKey(VK_HOME);
    qvtest::PressKey(VK_DELETE);  // suppressed by the handler
    EXPECT_EQ(L"Zbc", edit->Text());
}

TEST_F(ScriptEventBridge, CloseQueryHandlerKeepsTheFormOpen) {
    Run(L"var allow: Boolean;\n"
        L"procedure CloseQuery(Sender: TObject; var CanClose: Boolean);\n"
        L"begin CanClose := allow; end;\n"
        L"begin allow := False; Form.OnCloseQuery := 'CloseQuery'; end.");
    form->Show();
    form->Close();
    EXPECT_TRUE(form->Visible());
    Run(L"var allow: Boolean;\n"
        L"procedure CloseQuery(Sender: TObject; var CanClose: Boolean);\n"
        L"begin CanClose := allow; end;\n"
        L"begin allow := True; Form.OnCloseQuery := 'CloseQuery'; end.");
    form->Close();
    EXPECT_FALSE(form->Visible());
}

TEST_F(ScriptEventBridge, AFreedScriptLeavesNoHandlerBehind) {
    Run(L"procedure Changed(Sender: TObject); begin end;\n"
        L"begin Edit.OnKeyPress := 'Changed'; Form.OnResize := 'Changed'; end.");
    EXPECT_TRUE(edit->OnKeyPress.Assigned());
    EXPECT_TRUE(form->OnResize.Assigned());
    script.reset();
    EXPECT_FALSE(edit->OnKeyPress.Assigned());
    EXPECT_FALSE(form->OnResize.Assigned());
    // A handler the host set after the script's stays.
    Run(L"procedure Changed(Sender: TObject); begin end;\n"
        L"begin Form.OnResize := 'Changed'; end.");
    THostHandler host;
    form->OnResize = TNotifyEvent(&host, &THostHandler::Handle);
    script.reset();
    EXPECT_TRUE(form->OnResize.Assigned());
    form->OnResize = nullptr;
    // A control freed before the script is left alone.
    Run(L"procedure Changed(Sender: TObject); begin end;\n"
        L"begin Edit.OnKeyPress := 'Changed'; end.");
    delete edit;
    edit = nullptr;
    script.reset();
}

}  // namespace
