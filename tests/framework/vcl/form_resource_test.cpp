// A form read from its form resource: components, properties and events by name.
#include "tests/framework/vcl/window_fixture.h"

using qvtest::ClickAt;
using qvtest::PumpUntil;

class TTestWindowForm : public TForm {
    QV_CLASS(TTestWindowForm, TForm)
public:
    explicit TTestWindowForm(TComponent* AOwner) : TForm(AOwner) {}
    TTestBox* Box1 = nullptr;
    TTestPad* Pad1 = nullptr;
    std::vector<std::wstring> log;
    void FormCreate(TObject*) { log.push_back(L"Create " + std::to_wstring(Box1 != nullptr)); }
    void FormShow(TObject*) { log.push_back(L"Show"); }
    void Box1Click(TObject*) { log.push_back(L"Click"); }
};

QV_DEFINE_CLASS(TTestWindowForm) {
    c.Field(L"Box1", &TTestWindowForm::Box1);
    c.Field(L"Pad1", &TTestWindowForm::Pad1);
    c.Method(L"FormCreate", &TTestWindowForm::FormCreate);
    c.Method(L"FormShow", &TTestWindowForm::FormShow);
    c.Method(L"Box1Click", &TTestWindowForm::Box1Click);
}

TEST_F(WindowTest, AFormIsReadFromItsResourceWithItsEventsBound) {
    auto* form = CreateForm<TTestWindowForm>(nullptr);
    std::unique_ptr<TTestWindowForm> owned(form);
    ASSERT_NE(nullptr, form->Box1);
    ASSERT_NE(nullptr, form->Pad1);
    EXPECT_EQ(std::vector<std::wstring>{L"Create 1"}, form->log);
    EXPECT_EQ(L"Read from the resource", form->Caption());
    EXPECT_TRUE(form->KeyPreview());
    EXPECT_EQ(form, form->Box1->Parent());
    EXPECT_EQ(clRed, form->Box1->Color());
    EXPECT_EQ(clWhite, form->Pad1->Parent()->Color());

    form->Show();
    EXPECT_EQ(240, form->ClientWidth());
    EXPECT_EQ(120, form->ClientHeight());
    EXPECT_EQ((std::vector<std::wstring>{L"Create 1", L"Show"}), form->log);
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    ClickAt(form->Handle(), 20, 20);
    EXPECT_EQ(L"Click", form->log.back());

    // The anchors read from the file hold once the window exists.
    form->SetClientWidth(300);
    EXPECT_EQ(160, form->Box1->Width());
}
