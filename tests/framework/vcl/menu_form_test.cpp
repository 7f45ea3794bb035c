// A main menu, a popup menu, a tool bar and a status bar read from a form
// file, with their events bound to the form's methods.
#include "framework/rtl/form_text.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/timer.h"
#include "framework/vcl/tool_bar.h"
#include "tests/framework/vcl/window_fixture.h"

using qvtest::PumpUntil;

// The pointers start out null, so the test can tell from them whether reading the form has bound
// them to the components it made. The vector and the counters record which handlers ran and how
// often.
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
    // One handler serves several senders and tells them apart by Tag. The cast is unchecked, so it
    // may be bound only to events whose sender is a TComponent.
    void ButtonClick(TObject* Sender) { commands.push_back(static_cast<TComponent*>(Sender)->Tag()); }
    void nExitClick(TObject*) { ++exits; }
    // Counts calls and paints nothing. A repaint can raise the number, so the test asks for more
    // than zero and not for an exact count.
    void MainBarDrawPanel(TStatusBar*, TStatusPanel*, const TRect&) { ++drawnPanels; }
};

// Pairs the names a form file uses with the members they stand for. If a name changes on one side,
// the string here has to follow, or the component or event no longer finds its member.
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
    // Created without an owner, so the unique_ptr is what frees the form.
    std::unique_ptr<TMenuForm> form(CreateForm<TMenuForm>(nullptr));
    ASSERT_NE(nullptr, form->MainMenu);
    EXPECT_EQ(form->MainMenu, form->Menu());
    TMenuItem* items = form->MainMenu->Items();
    ASSERT_EQ(2, items->Count());
    ASSERT_EQ(3, items->Items(0)->Count());
    // Compares pointers: the bound field has to be the very item that hangs in the menu, not a
    // second one like it.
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
    // Five inputs follow: a menu choice, Ctrl+X and three button clicks. Four leave a tag in
    // commands, in the order 1, 1, 2, 26, and one raises exits.
    qvtest::SelectMenuItem(form->Handle(), form->N1->Command());
    qvtest::PressKey('X', {VK_CONTROL});
    // Index 2 is left out because it is the divider; button 3 has no command of its own to check
    // but runs nTree.
    for (int i : {0, 1, 3}) {
        const TRect r = form->tbar->ButtonRect(i);
        qvtest::ClickAt(form->tbar->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Painting and input arrive separately, so the wait covers both the fourth tag and the first
    // drawn panel.
    ASSERT_TRUE(PumpUntil([&] { return form->commands.size() >= 4 && form->drawnPanels > 0; }));
    EXPECT_EQ((std::vector<Integer>{1, 1, 2, 26}), form->commands);
    EXPECT_EQ(1, form->exits);
}

TEST_F(WindowTest, AWrittenFormKeepsTheComponentsItOwnsOutsideItsControls) {
    // Built in code: a main menu, a popup menu and a timer owned by the form beside a button.
    std::unique_ptr<TForm> form(new TForm(nullptr));
    // Names matter here: the searches in the text and the FindComponent calls on the copy go by
    // them.
    form->SetName(L"Written");
    auto* menu = new TMainMenu(form.get());
    menu->SetName(L"M");
    auto* file = new TMenuItem(form.get());
    file->SetName(L"File");
    file->SetCaption(L"&File");
    menu->Items()->Add(file);
    auto* open = new TMenuItem(form.get());
    open->SetName(L"Open");
    open->SetCaption(L"&Open");
    file->Add(open);
    auto* popup = new TPopupMenu(form.get());
    popup->SetName(L"P");
    auto* timer = new TTimer(form.get());
    timer->SetName(L"T");
    timer->SetInterval(250);
    auto* button = new TButton(form.get());
    button->SetName(L"B");
    button->SetParent(form.get());
    // The button is written ahead of the components outside the controls, so its reference to the
    // popup menu points forward in the text and can be resolved only once the popup has been read.
    button->SetPopupMenu(popup);
    form->SetMenu(menu);

    const String text = WriteComponentText(form.get());
    SCOPED_TRACE(ToUtf8(text));
    const size_t buttonAt = text.find(L"object B: TButton");
    const size_t menuAt = text.find(L"object M: TMainMenu");
    ASSERT_NE(buttonAt, String::npos);
    ASSERT_NE(menuAt, String::npos);
    EXPECT_LT(buttonAt, menuAt) << "controls first, then what the form owns outside them";
    EXPECT_NE(text.find(L"object Open: TMenuItem"), String::npos);
    EXPECT_NE(text.find(L"object P: TPopupMenu"), String::npos);
    EXPECT_NE(text.find(L"object T: TTimer"), String::npos);
    // The first and the last occurrence share one offset when the item is written once. File is
    // both owned by the form and held by the menu, so a writer that walked both would write it
    // twice.
    EXPECT_EQ(text.find(L"object File: TMenuItem"), text.rfind(L"object File: TMenuItem"))
        << "items once, in their menu";

    // Read without an owner, the new tree belongs to this pointer; copy and the pointers found
    // through it are borrowed from it.
    std::unique_ptr<TComponent> read(ReadComponentText(text, nullptr));
    auto* copy = dynamic_cast<TForm*>(read.get());
    ASSERT_NE(copy, nullptr);
    auto* readMenu = dynamic_cast<TMainMenu*>(copy->FindComponent(L"M"));
    ASSERT_NE(readMenu, nullptr);
    EXPECT_EQ(copy->Menu(), readMenu);
    ASSERT_EQ(readMenu->Items()->Count(), 1);
    ASSERT_EQ(readMenu->Items()->Items(0)->Count(), 1);
    EXPECT_EQ(readMenu->Items()->Items(0)->Items(0)->Caption(), L"&Open");
    auto* readButton = dynamic_cast<TButton*>(copy->FindComponent(L"B"));
    ASSERT_NE(readButton, nullptr);
    // The reference has to lead to the copy's own popup menu, not to the one of the form that was
    // written.
    EXPECT_EQ(readButton->PopupMenu(), copy->FindComponent(L"P"));
    auto* readTimer = dynamic_cast<TTimer*>(copy->FindComponent(L"T"));
    ASSERT_NE(readTimer, nullptr);
    EXPECT_EQ(readTimer->Interval(), 250u);
    EXPECT_EQ(WriteComponentText(copy), text) << "written again, the same text";
}
