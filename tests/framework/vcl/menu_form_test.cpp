// A main menu, a popup menu, a tool bar and a status bar read from a form
// file, with their events bound to the form's methods.
#include "framework/vcl/menus.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/tool_bar.h"
#include "tests/framework/vcl/window_fixture.h"

using qvtest::PumpUntil;

class TMenuForm : public TForm {
    QV_CLASS(TMenuForm, TForm)
public:
    explicit TMenuForm(TComponent* AOwner) : TForm(AOwner) {}
    TMainMenu* MainMenu = nullptr;
    TPopupMenu* Popup = nullptr;
    TToolBar* tbar = nullptr;
    TStatusBar* MainBar = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* nTree = nullptr;
    std::vector<Integer> commands;
    int exits = 0;
    int drawnPanels = 0;
    void ButtonClick(TObject* Sender) { commands.push_back(static_cast<TComponent*>(Sender)->Tag()); }
    void nExitClick(TObject*) { ++exits; }
    void MainBarDrawPanel(TStatusBar*, TStatusPanel*, const TRect&) { ++drawnPanels; }
};

QV_DEFINE_CLASS(TMenuForm) {
    c.Field(L"MainMenu", &TMenuForm::MainMenu);
    c.Field(L"Popup", &TMenuForm::Popup);
    c.Field(L"tbar", &TMenuForm::tbar);
    c.Field(L"MainBar", &TMenuForm::MainBar);
    c.Field(L"N1", &TMenuForm::N1);
    c.Field(L"nTree", &TMenuForm::nTree);
    c.Method(L"ButtonClick", &TMenuForm::ButtonClick);
    c.Method(L"nExitClick", &TMenuForm::nExitClick);
    c.Method(L"MainBarDrawPanel", &TMenuForm::MainBarDrawPanel);
}

TEST_F(WindowTest, MenusAndBarsAreReadFromAFormFileWithTheirEventsBound) {
    std::unique_ptr<TMenuForm> form(CreateForm<TMenuForm>(nullptr));
    ASSERT_NE(nullptr, form->MainMenu);
    EXPECT_EQ(form->MainMenu, form->Menu());
    TMenuItem* items = form->MainMenu->Items();
    ASSERT_EQ(2, items->Count());
    ASSERT_EQ(3, items->Items(0)->Count());
    EXPECT_EQ(form->N1, items->Items(0)->Items(0));
    EXPECT_EQ(ShortCut('N', {ssCtrl}), form->N1->ShortCut());
    EXPECT_TRUE(items->Items(0)->Items(1)->IsLine());
    EXPECT_TRUE(form->nTree->Checked());
    EXPECT_TRUE(form->Popup->OwnerDraw());
    ASSERT_EQ(1, form->Popup->Items()->Count());

    // Buttons in the order of their places; a button with a menu item runs it.
    ASSERT_EQ(4, form->tbar->ButtonCount());
    EXPECT_EQ(L"tbNew", form->tbar->Buttons(0)->Name());
    EXPECT_EQ(L"tbOpen", form->tbar->Buttons(1)->Name());
    EXPECT_EQ(tbsDivider, form->tbar->Buttons(2)->Style());
    EXPECT_EQ(form->nTree, form->tbar->Buttons(3)->MenuItem());
    EXPECT_TRUE(form->tbar->Flat());

    ASSERT_EQ(3, form->MainBar->Panels()->Count());
    EXPECT_EQ(L"Port: COM1", form->MainBar->Panels()->Items(1)->Text());
    EXPECT_EQ(taCenter, form->MainBar->Panels()->Items(2)->Alignment());
    EXPECT_EQ(psOwnerDraw, form->MainBar->Panels()->Items(2)->Style());

    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
    EXPECT_EQ(form->MainMenu->Handle(), GetMenu(form->Handle()));
    qvtest::SelectMenuItem(form->Handle(), form->N1->Command());
    qvtest::PressKey('X', {VK_CONTROL});
    for (int i : {0, 1, 3}) {
        const TRect r = form->tbar->ButtonRect(i);
        qvtest::ClickAt(form->tbar->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    ASSERT_TRUE(PumpUntil([&] { return form->commands.size() >= 4 && form->drawnPanels > 0; }));
    EXPECT_EQ((std::vector<Integer>{1, 1, 2, 26}), form->commands);
    EXPECT_EQ(1, form->exits);
}
