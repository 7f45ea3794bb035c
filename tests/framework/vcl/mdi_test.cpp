// MDI frames and children: opening, tiling, closing with deferred free.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/vcl/screen.h"

using qvtest::PumpUntil;

namespace {

class TChildForm : public TForm {
    QV_CLASS(TChildForm, TForm)
public:
    explicit TChildForm(TComponent* AOwner) : TForm(AOwner) {
        SetFormStyle(fsMDIChild);
        OnClose = TCloseEvent(this, &TChildForm::FormClose);
    }
    ~TChildForm() override {
        if (freed) *freed = true;
    }
    void FormClose(TObject*, TCloseAction& Action) { Action = caFree; }
    bool* freed = nullptr;
};

}  // namespace

QV_DEFINE_CLASS(TChildForm) {}

TEST_F(WindowTest, MDIChildrenOpenTileAndFreeThemselvesOnClose) {
    // The application's main form is the frame the children live in.
    auto* frame = static_cast<TForm*>(Application->CreateForm(TComponentClass::Of<TForm>()));
    ASSERT_EQ(frame, Application->MainForm());
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(20, 20, 500, 400);
    frame->Show();
    ASSERT_NE(nullptr, frame->ClientHandle());

    bool freed[3] = {false, false, false};
    std::vector<TChildForm*> children;
    for (int i = 0; i < 3; ++i) {
        auto* child = CreateForm<TChildForm>(Application);
        child->freed = &freed[i];
        child->SetCaption(L"Child " + std::to_wstring(i));
        children.push_back(child);
    }
    ASSERT_EQ(3, frame->MDIChildCount());
    for (TChildForm* child : children) {
        EXPECT_TRUE(child->Showing());
        EXPECT_EQ(frame->ClientHandle(), GetParent(child->Handle()));
    }
    EXPECT_EQ(children.back(), frame->ActiveMDIChild());

    // Tiled horizontally, the children stack and together fill the client.
    frame->Tile();
    RECT client;
    GetClientRect(frame->ClientHandle(), &client);
    int covered = 0;
    for (TChildForm* child : children) {
        EXPECT_EQ(client.right, child->Width());
        covered += child->Height();
    }
    EXPECT_EQ(client.bottom, covered);
    frame->Cascade();
    EXPECT_LT(children[0]->Left(), children[2]->Left());

    // Closing frees the child once the close has been handled, not during it.
    children[1]->Close();
    EXPECT_FALSE(freed[1]);
    ASSERT_TRUE(PumpUntil([&] { return freed[1]; }));
    EXPECT_EQ(2, frame->MDIChildCount());
    for (TChildForm* child : {children[0], children[2]}) {
        child->Close();
    }
    ASSERT_TRUE(PumpUntil([&] { return freed[0] && freed[2]; }));
    EXPECT_EQ(0, frame->MDIChildCount());

    // An MDI child needs a frame.
    delete frame;
    EXPECT_EQ(nullptr, Application->MainForm());
    EXPECT_THROW(CreateForm<TChildForm>(nullptr), EInvalidOperation);
}
