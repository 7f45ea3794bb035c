// Tree views: nodes, expanding with events, hit testing, the stream form of nodes.
#include "tests/framework/vcl/window_fixture.h"

#include "framework/rtl/streams.h"
#include "framework/vcl/tree_view.h"

using qvtest::ClickAt;
using qvtest::PressKey;
using qvtest::PumpUntil;

namespace {

struct TTreeLog : TObject {
    std::vector<std::wstring> events;
    bool allowExpand = true;
    bool allowChange = true;
    void Expanding(TObject*, TTreeNode* Node, bool& Allow) {
        events.push_back(L"Expanding " + Node->Text());
        Allow = allowExpand;
    }
    void Expanded(TObject*, TTreeNode* Node) { events.push_back(L"Expanded " + Node->Text()); }
    void Collapsing(TObject*, TTreeNode* Node, bool&) { events.push_back(L"Collapsing " + Node->Text()); }
    void Changing(TObject*, TTreeNode* Node, bool& Allow) {
        events.push_back(L"Changing " + Node->Text());
        Allow = allowChange;
    }
    void Changed(TObject*, TTreeNode* Node) { events.push_back(L"Change " + (Node ? Node->Text() : L"-")); }
};

}  // namespace

class TreeTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        form = NewForm(300, 260);
        tree = new TTreeView(form);
        tree->SetParent(form);
        tree->SetBounds(8, 8, 250, 220);
        a = tree->Items()->Add(nullptr, L"A");
        a1 = tree->Items()->AddChild(a, L"A1");
        a2 = tree->Items()->AddChild(a, L"A2");
        a0 = tree->Items()->AddChildFirst(a, L"A0");
        b = tree->Items()->Add(a, L"B");
        pre = tree->Items()->Insert(a, L"Pre");
        tree->OnExpanding = TTVExpandingEvent(&log, &TTreeLog::Expanding);
        tree->OnExpanded = TTVExpandedEvent(&log, &TTreeLog::Expanded);
        tree->OnCollapsing = TTVCollapsingEvent(&log, &TTreeLog::Collapsing);
        tree->OnChanging = TTVChangingEvent(&log, &TTreeLog::Changing);
        tree->OnChange = TTVChangedEvent(&log, &TTreeLog::Changed);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
        qvtest::PumpPending();
        log.events.clear();
    }
    TForm* form = nullptr;
    TTreeView* tree = nullptr;
    TTreeNode *a, *a0, *a1, *a2, *b, *pre;
    TTreeLog log;
};

TEST_F(TreeTest, NodesKeepTheirOrderAndIndexes) {
    EXPECT_EQ(6, tree->Items()->Count());
    EXPECT_EQ(pre, tree->Items()->GetFirstNode());
    EXPECT_EQ(3, a->Count());
    EXPECT_EQ(a0, a->getFirstChild());
    EXPECT_EQ(a1, a0->getNextSibling());
    EXPECT_EQ(a, a2->Parent());
    EXPECT_EQ(1, a2->Level());
    EXPECT_EQ(4, a2->AbsoluteIndex());
    EXPECT_EQ(a2, tree->Items()->Item(4));
    EXPECT_EQ(b, a2->GetNext());
    EXPECT_EQ(a1, a->Item(1));
    a1->Delete();
    EXPECT_EQ(5, tree->Items()->Count());
    EXPECT_EQ(a2, a0->getNextSibling());
    EXPECT_THROW(a->Item(5), EListError);
}

TEST_F(TreeTest, ExpandingAsksAndTellsAndHitTestFindsRows) {
    log.allowExpand = false;
    a->Expand(false);
    EXPECT_FALSE(a->Expanded());
    log.allowExpand = true;
    a->Expand(false);
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ((std::vector<std::wstring>{L"Expanding A", L"Expanding A", L"Expanded A"}), log.events);

    // A node's row is where the hit test finds it.
    const TRect row = a1->DisplayRect(true);
    ASSERT_FALSE(row.IsEmpty());
    EXPECT_EQ(a1, tree->GetNodeAt(row.Left + 2, (row.Top + row.Bottom) / 2));
    EXPECT_TRUE(tree->GetHitTestInfoAt(row.Left + 2, (row.Top + row.Bottom) / 2).Contains(htOnLabel));
    EXPECT_EQ(nullptr, tree->GetNodeAt(5, 210));

    // Clicking selects; a refused change keeps the selection.
    log.events.clear();
    ClickAt(tree->Handle(), row.Left + 2, (row.Top + row.Bottom) / 2);
    EXPECT_EQ(a1, tree->Selected());
    EXPECT_EQ((std::vector<std::wstring>{L"Changing A1", L"Change A1"}), log.events);
    log.allowChange = false;
    tree->SetSelected(b);
    EXPECT_EQ(a1, tree->Selected());
    log.allowChange = true;

    // The keyboard collapses the parent from a child.
    tree->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return tree->Focused(); }));
    PressKey(VK_LEFT);
    PressKey(VK_LEFT);
    EXPECT_FALSE(a->Expanded());
    EXPECT_EQ(L"Collapsing A", log.events.back());
}

TEST_F(TreeTest, NodesOutliveANewWindowAndStreamTheirForm) {
    a->Expand(false);
    a2->SetImageIndex(3);
    a2->SetSelectedIndex(4);
    tree->SetSelected(a2);
    tree->SetShowLines(false);  // a new window
    EXPECT_TRUE(a->Expanded());
    EXPECT_EQ(a2, tree->Selected());
    EXPECT_EQ(a2, tree->GetNodeAt(a2->DisplayRect(true).Left + 1, a2->DisplayRect(true).Top + 2));

    TMemoryStream stream;
    tree->Items()->WriteData(&stream);
    TTreeView copy(nullptr);
    stream.SetPosition(0);
    copy.Items()->ReadData(&stream);
    ASSERT_EQ(6, copy.Items()->Count());
    for (Integer i = 0; i < 6; ++i) {
        TTreeNode* from = tree->Items()->Item(i);
        TTreeNode* to = copy.Items()->Item(i);
        EXPECT_EQ(from->Text(), to->Text());
        EXPECT_EQ(from->Level(), to->Level());
        EXPECT_EQ(from->ImageIndex(), to->ImageIndex());
        EXPECT_EQ(from->SelectedIndex(), to->SelectedIndex());
    }
    // A level that skips one is damaged data, not a tree.
    TMemoryStream bad;
    const Integer values[] = {1, 2, 0, 0, -1, 0};
    bad.WriteBuffer(values, sizeof(values));
    bad.SetPosition(0);
    EXPECT_THROW(copy.Items()->ReadData(&bad), EReadError);
}
