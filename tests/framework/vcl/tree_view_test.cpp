// Tree views: nodes, expanding with events, hit testing, the stream form of nodes,
// multi-selection, node events, sorting, delayed changes and custom drawing.
#include "tests/framework/vcl/window_fixture.h"

#include <algorithm>

#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/tree_view.h"
#include "tests/support/bitmap_fixture.h"

using qvtest::ClickAt;
using qvtest::PressKey;
using qvtest::PumpUntil;

namespace {

// Drives a tree view in a real window and compares three things: the node objects, the items the
// window itself holds, and the events raised on the way. Handler objects such as this one write
// each event down as text, so a test can check order and number in one comparison. The fixture
// builds the same six nodes for each test and empties the log last, so a test sees only what it
// causes. The ownership test at the end uses its own view, with a node class that counts its
// living instances.
struct TTreeLog : TObject {
    std::vector<std::wstring> events;
    // The answers given to the asking events. A test that sets one to false must set it back
    // before steps that need the change to go through.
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
    // The node may be null here, which is logged as "-".
    void Changed(TObject*, TTreeNode* Node) { events.push_back(L"Change " + (Node ? Node->Text() : L"-")); }
    void MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { events.push_back(L"MouseUp"); }
};

}  // namespace

// Holds the tree in the order Pre, A, A0, A1, A2, B, which gives the absolute indexes 0 to 5 the
// tests count on. A starts collapsed, so a test that needs the rows of its children expands it
// first.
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
        // Goes in front of A1 although it is added after it.
        a0 = tree->Items()->AddChildFirst(a, L"A0");
        // Add takes a node of the wanted level and appends after its last sibling, while Insert
        // below places the new node in front of the one given.
        b = tree->Items()->Add(a, L"B");
        pre = tree->Items()->Insert(a, L"Pre");
        tree->OnExpanding = TTVExpandingEvent(&log, &TTreeLog::Expanding);
        tree->OnExpanded = TTVExpandedEvent(&log, &TTreeLog::Expanded);
        tree->OnCollapsing = TTVCollapsingEvent(&log, &TTreeLog::Collapsing);
        tree->OnChanging = TTVChangingEvent(&log, &TTreeLog::Changing);
        tree->OnChange = TTVChangedEvent(&log, &TTreeLog::Changed);
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Active(); }));
        // Events still waiting in the message queue must arrive before the log is emptied, or they
        // would turn up in a test's expected list.
        qvtest::PumpPending();
        log.events.clear();
    }
    TForm* form = nullptr;
    TTreeView* tree = nullptr;
    // The nodes belong to the tree. Once a test deletes one, its pointer here must not be used
    // again.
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
    // Counted depth first over all levels: Pre 0, A 1, A0 2, A1 3, A2 4. The node after A2 is
    // therefore B, one level up.
    EXPECT_EQ(4, a2->AbsoluteIndex());
    EXPECT_EQ(a2, tree->Items()->Item(4));
    EXPECT_EQ(b, a2->GetNext());
    EXPECT_EQ(a1, a->Item(1));
    a1->Delete();
    EXPECT_EQ(5, tree->Items()->Count());
    EXPECT_EQ(a2, a0->getNextSibling());
    // A has two children left after the deletion, so index 5 is out of range and throws instead of
    // returning null.
    EXPECT_THROW(a->Item(5), EListError);
}

TEST_F(TreeTest, ExpandingAsksAndTellsAndHitTestFindsRows) {
    log.allowExpand = false;
    a->Expand(false);
    EXPECT_FALSE(a->Expanded());
    log.allowExpand = true;
    a->Expand(false);
    EXPECT_TRUE(a->Expanded());
    // The refused attempt leaves only "Expanding A"; the allowed one adds the asking and the
    // telling event.
    EXPECT_EQ((std::vector<std::wstring>{L"Expanding A", L"Expanding A", L"Expanded A"}), log.events);

    // A node's row is where the hit test finds it.
    const TRect row = a1->DisplayRect(true);
    // The points below are computed from this rectangle and would mean nothing if it were empty.
    ASSERT_FALSE(row.IsEmpty());
    EXPECT_EQ(a1, tree->GetNodeAt(row.Left + 2, (row.Top + row.Bottom) / 2));
    EXPECT_TRUE(tree->GetHitTestInfoAt(row.Left + 2, (row.Top + row.Bottom) / 2).Contains(htOnLabel));
    // A point inside the view but below the last of its six rows belongs to no node.
    EXPECT_EQ(nullptr, tree->GetNodeAt(5, 210));

    // Clicking selects; a refused change keeps the selection.
    log.events.clear();
    ClickAt(tree->Handle(), row.Left + 2, (row.Top + row.Bottom) / 2);
    EXPECT_EQ(a1, tree->Selected());
    EXPECT_EQ((std::vector<std::wstring>{L"Changing A1", L"Change A1"}), log.events);
    log.allowChange = false;
    tree->SetSelected(b);
    EXPECT_EQ(a1, tree->Selected());
    // The first key press below moves the selection, which the handler must allow again.
    log.allowChange = true;

    // The keyboard collapses the parent from a child.
    tree->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return tree->Focused(); }));
    // A1 has no children, so the first Left selects its parent A and the second one collapses it.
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
    // The point is looked up in the new window, so this shows that its items lead back to the same
    // node objects.
    EXPECT_EQ(a2, tree->GetNodeAt(a2->DisplayRect(true).Left + 1, a2->DisplayRect(true).Top + 2));

    TMemoryStream stream;
    tree->Items()->WriteData(&stream);
    TTreeView copy(nullptr);
    // Writing left the position at the end of the stream, so reading needs it back at the start.
    stream.SetPosition(0);
    copy.Items()->ReadData(&stream);
    ASSERT_EQ(6, copy.Items()->Count());
    // A2 carries the image indexes 3 and 4, so a value that is lost or swapped on the way shows up
    // at index 4.
    for (Integer i = 0; i < 6; ++i) {
        TTreeNode* from = tree->Items()->Item(i);
        TTreeNode* to = copy.Items()->Item(i);
        EXPECT_EQ(from->Text(), to->Text());
        EXPECT_EQ(from->Level(), to->Level());
        EXPECT_EQ(from->ImageIndex(), to->ImageIndex());
        EXPECT_EQ(from->SelectedIndex(), to->SelectedIndex());
    }
    // Damaged data is refused with where it lies, and the nodes stay as they were.
    const std::vector<Integer> damaged[] = {
        {1, 2, 0, 0, 0, 0},                   // a level that skips one
        {2, 0, 0, 0, 0, 2, 'x', 1, 0, 0, 0},  // the second node ends early
        {3, 0, 0, 0, 0, 0x7FFFF},             // a text longer than the data
        {0x7FFFFFF, 0, 0, 0, 0, 0},           // more nodes than the data holds
    };
    // The data starts with the number of nodes; each node then has its level, three more values,
    // its text length and its text. In the second case the length 2 is met by the one Integer 'x',
    // which fills two wide characters. That leaves 1, 0, 0, 0 for the second node, whose text
    // length is gone.
    for (const auto& values : damaged) {
        TMemoryStream bad;
        bad.WriteBuffer(values.data(), static_cast<Integer>(values.size() * sizeof(Integer)));
        bad.SetPosition(0);
        EXPECT_THROW(copy.Items()->ReadData(&bad), EReadError) << values[0];
        // The copy still holds the six nodes of the good read and serves all the cases, so the old
        // nodes may only be replaced once the new data proved whole.
        EXPECT_EQ(6, copy.Items()->Count()) << values[0];
        EXPECT_EQ(tree->Items()->Item(0)->Text(), copy.Items()->Item(0)->Text());
    }
}

// --- Multi-selection, node events, sorting, custom drawing ---------------------------

namespace {

struct TTreeHooks : TObject {
    std::vector<std::wstring> events;
    std::vector<std::wstring> imagesAsked;
    int changes = 0;
    void Added(TObject*, TTreeNode* Node) { events.push_back(L"added " + Node->Text()); }
    void CancelEdit(TObject*, TTreeNode* Node) { events.push_back(L"cancel " + Node->Text()); }
    void Changed(TObject*, TTreeNode*) { ++changes; }
    void GetImageIndex(TObject*, TTreeNode* Node) {
        imagesAsked.push_back(Node->Text());
        // The handler answers by setting the index on the node itself: 1 for A1 and 0 for the
        // others.
        Node->SetImageIndex(Node->Text() == L"A1" ? 1 : 0);
    }
    // Reverse order of the texts.
    void Compare(TObject*, TTreeNode* Node1, TTreeNode* Node2, Integer, Integer& Result) {
        // Negating the result turns the order round: A against B compares as negative, is returned
        // as positive, and so B comes first.
        Result = -AnsiCompareText(Node1->Text(), Node2->Text());
    }
    void DrawItem(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState, bool& DefaultDraw) {
        if (Node->Text() == L"B") Sender->Canvas()->Font()->SetColor(clRed);
        // The handler draws nothing in place of the default, so the row of Pre must stay empty.
        if (Node->Text() == L"Pre") DefaultDraw = false;
    }
    void DrawStages(TCustomTreeView*, const TRect&, TCustomDrawStage Stage, bool&) {
        events.push_back(Stage == cdPrePaint ? L"pre" : L"post");
    }
};

}  // namespace

TEST_F(TreeTest, MultiSelectionByCtrlAndShiftClicksAndByCode) {
    tree->SetMultiSelect(true);
    tree->SetMultiSelectStyle(TMultiSelectStyle{msControlSelect, msShiftSelect});
    a->Expand(false);
    // The rectangle is taken anew for each click, so a click still hits its node if rows have
    // moved. Without keys it is a plain click.
    auto clickOn = [&](TTreeNode* n, std::initializer_list<WORD> keys) {
        const TRect r = n->DisplayRect(true);
        qvtest::ClickAt(tree->Handle(), r.Left + 3, (r.Top + r.Bottom) / 2, keys);
    };
    clickOn(a0, {});
    clickOn(a2, {VK_CONTROL});

    EXPECT_EQ(2, tree->SelectionCount());
    EXPECT_TRUE(a0->MultiSelected() && a2->MultiSelected() && !a1->MultiSelected());
    // The window shows the second node selected too.
    EXPECT_TRUE(SendMessageW(tree->Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a0->ItemId()), TVIS_SELECTED) &
                TVIS_SELECTED);
    clickOn(b, {VK_SHIFT});  // from the last Ctrl click: A2, B
    // The range replaces the earlier selection, so A0 drops out and only A2 and B remain.
    EXPECT_EQ(2, tree->SelectionCount());
    EXPECT_EQ(b, tree->Selected());
    EXPECT_TRUE(a2->MultiSelected());
    clickOn(a1, {});  // a plain click starts afresh
    EXPECT_EQ(1, tree->SelectionCount());
    EXPECT_EQ(a1, tree->Selections(0));

    // Only siblings of the primary qualify with msSiblingOnly.
    tree->SetMultiSelectStyle(TMultiSelectStyle{msControlSelect, msSiblingOnly});
    tree->Subselect(b, true);
    tree->Subselect(a2, true);
    // B is a top-level node and is passed over, while A2 shares the parent A with the primary A1
    // and is added behind it.
    EXPECT_EQ((std::vector<TTreeNode*>{a1, a2}), (std::vector<TTreeNode*>{tree->Selections(0), tree->Selections(1)}));
    EXPECT_EQ(2, tree->SelectionCount());
    // A deleted node leaves the selection.
    a2->Delete();
    EXPECT_EQ(1, tree->SelectionCount());
    tree->SetMultiSelect(false);
    EXPECT_THROW(tree->Subselect(b), ETreeViewError);
}

// A click on a node lets the mouse go although the tree view takes the
// release in its own drag detection: the release is told, and the next click
// into another control gives that control the focus.
TEST_F(TreeTest, AClickOnANodeLetsTheMouseGoForTheNextClick) {
    // The tree now ends at x = 158, which leaves room for the edit at 170.
    tree->SetBounds(8, 8, 150, 220);
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(170, 8, 100, 24);
    tree->OnMouseUp = TMouseEvent(&log, &TTreeLog::MouseUp);
    tree->SetFocus();
    qvtest::PumpPending();
    log.events.clear();
    const TRect r = b->DisplayRect(true);
    ClickAt(tree->Handle(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    ASSERT_TRUE(PumpUntil([&] { return tree->Selected() == b; }));
    // No capture may remain, because a captured mouse would send the next click to the tree
    // instead of the edit.
    EXPECT_EQ(nullptr, GetCapture());
    // Exactly one: the release must be neither swallowed nor told twice.
    EXPECT_EQ(1, std::count(log.events.begin(), log.events.end(), L"MouseUp"));
    ClickAt(edit->Handle(), 8, 10);
    EXPECT_TRUE(edit->Focused());
}

TEST_F(TreeTest, NodeEventsImagesAndSortingByOnCompare) {
    TTreeHooks hooks;
    tree->OnAddition = TTVExpandedEvent(&hooks, &TTreeHooks::Added);
    TTreeNode* c = tree->Items()->AddChild(b, L"C");
    // The handler was attached after the fixture had added its nodes, so only C is reported.
    EXPECT_EQ((std::vector<std::wstring>{L"added C"}), hooks.events);

    // Images are asked for when the window draws them.
    TImageList images(nullptr, 16, 16);
    TBitmap strip;
    // The strip is 32 pixels wide and gives two images of 16 by 16, matching the indexes 0 and 1
    // the handler hands out.
    qvtest::Fill(strip, 32, 16, clLime);
    images.Add(&strip, nullptr);
    tree->SetImages(&images);
    tree->OnGetImageIndex = TTVExpandedEvent(&hooks, &TTreeHooks::GetImageIndex);
    a->Expand(false);
    tree->Invalidate();
    // Paints at once, so the handler has been asked by the time of the checks. A1 is asked about
    // only because A is expanded and its row is drawn.
    tree->Update();
    EXPECT_NE(std::find(hooks.imagesAsked.begin(), hooks.imagesAsked.end(), L"A1"), hooks.imagesAsked.end());
    EXPECT_EQ(1, a1->ImageIndex());
    // The image list is a local of this test and the tree belongs to the form, so the tree lets go
    // of it here.
    tree->SetImages(nullptr);

    // OnCompare orders both the nodes and the window's items.
    tree->OnCompare = TTVCompareEvent(&hooks, &TTreeHooks::Compare);
    tree->SetSortType(stText);
    EXPECT_EQ((std::vector<std::wstring>{L"Pre", L"B", L"A"}),
              (std::vector<std::wstring>{tree->Items()->GetFirstNode()->Text(),
                                         tree->Items()->GetFirstNode()->getNextSibling()->Text(),
                                         tree->Items()->GetFirstNode()->getNextSibling()->getNextSibling()->Text()}));
    EXPECT_EQ(a2, a->getFirstChild());
    auto windowFirst = reinterpret_cast<HTREEITEM>(SendMessageW(tree->Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
    EXPECT_EQ(pre->ItemId(), windowFirst);
    auto windowChild =
        reinterpret_cast<HTREEITEM>(SendMessageW(tree->Handle(), TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)a->ItemId()));
    EXPECT_EQ(a2->ItemId(), windowChild);
    // The sort type stays in force, so a new child goes straight to its place: in reverse order A9
    // comes before A2.
    tree->Items()->AddChild(a, L"A9");
    EXPECT_EQ(L"A9", a->getFirstChild()->Text());
    (void)c;
}

TEST_F(TreeTest, LabelEditCancelledWithEscFiresOnCancelEdit) {
    TTreeHooks hooks;
    tree->OnCancelEdit = TTVChangedEvent(&hooks, &TTreeHooks::CancelEdit);
    tree->SetFocus();
    tree->SetSelected(b);
    // The window edits a label only while it has the focus, so this must hold before the message
    // is sent.
    ASSERT_TRUE(PumpUntil([&] { return tree->Focused(); }));
    SendMessageW(tree->Handle(), TVM_EDITLABELW, 0, reinterpret_cast<LPARAM>(b->ItemId()));
    ASSERT_TRUE(PumpUntil([&] { return tree->IsEditing(); }));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !tree->IsEditing(); }));
    EXPECT_EQ((std::vector<std::wstring>{L"cancel B"}), hooks.events);
    EXPECT_EQ(L"B", b->Text());
}

TEST_F(TreeTest, ChangeDelayFiresOnChangeOnceTheSelectionSettles) {
    TTreeHooks hooks;
    tree->OnChange = TTVChangedEvent(&hooks, &TTreeHooks::Changed);
    tree->SetChangeDelay(100);
    tree->SetSelected(a);
    tree->SetSelected(b);
    // Both selections fall within the delay, so neither has raised the event yet.
    EXPECT_EQ(0, hooks.changes);
    EXPECT_TRUE(PumpUntil([&] { return hooks.changes > 0; }));
    // Handles what is still queued, so that a second event for the first selection would be
    // counted too.
    qvtest::PumpPending();
    EXPECT_EQ(1, hooks.changes);
    tree->SetChangeDelay(0);
    tree->SetSelected(pre);
    // Without a delay the event comes within SetSelected itself, so nothing is pumped before this
    // check.
    EXPECT_EQ(2, hooks.changes);
}

TEST_F(TreeTest, RightClickSelectSelectsTheNodeUnderTheMouse) {
    // On two different nodes: the second click is no double click.
    auto rightClick = [&](TTreeNode* n) {
        const TRect r = n->DisplayRect(true);
        // The mouse is moved relative to the form, so the point goes from tree to screen to form
        // coordinates.
        const TPoint p = form->ScreenToClient(tree->ClientToScreen(TPoint(r.Left + 3, (r.Top + r.Bottom) / 2)));
        qvtest::MoveMouseTo(form->Handle(), p.X, p.Y);
        qvtest::RawMouse(MOUSEEVENTF_RIGHTDOWN);
        qvtest::RawMouse(MOUSEEVENTF_RIGHTUP);
        // GetAsyncKeyState is negative while the button is down; waiting for the release keeps it
        // from running into the next click.
        PumpUntil([&] { return GetAsyncKeyState(VK_RBUTTON) >= 0; });
        qvtest::PumpPending();
    };
    tree->SetSelected(pre);
    rightClick(a);
    EXPECT_EQ(pre, tree->Selected());
    tree->SetRightClickSelect(true);
    rightClick(b);
    EXPECT_EQ(b, tree->Selected());
}

TEST_F(TreeTest, CustomDrawItemColoursTheTextAndSkipsWhatItDrawsItself) {
    TTreeHooks hooks;
    tree->OnCustomDrawItem = TTVCustomDrawItemEvent(&hooks, &TTreeHooks::DrawItem);
    tree->OnAdvancedCustomDraw = TTVAdvancedCustomDrawEvent(&hooks, &TTreeHooks::DrawStages);
    tree->Invalidate();
    tree->Update();
    // The first and last entries are read next, and on an empty list that would be undefined.
    ASSERT_GE(hooks.events.size(), 2u);
    EXPECT_EQ(L"pre", hooks.events.front());
    EXPECT_EQ(L"post", hooks.events.back());
    const qvtest::Pixels pixels = qvtest::CaptureClient(tree->Handle());
    auto count = [&](const TRect& r, COLORREF colour) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += pixels.At(x, y) == colour;
        return n;
    };
    const COLORREF red = RGB(255, 0, 0);
    // A low threshold instead of an exact number, since the count of pure red pixels depends on
    // the font and its smoothing.
    EXPECT_GT(count(b->DisplayRect(true), red), 5);
    EXPECT_EQ(0, count(a->DisplayRect(true), red));
    // "Pre" drew nothing: its row keeps the background.
    const TRect preText = pre->DisplayRect(true);
    // Every pixel of the text rectangle must have the background colour, so the count has to equal
    // its area.
    EXPECT_EQ(preText.Width() * preText.Height(), count(preText, ColorToRGB(tree->Color())));
}

// --- Node ownership --------------------------------------------------------------

// A node that counts the nodes alive, to show each is freed once.
class TCountedTreeNode : public TTreeNode {
    QV_CLASS(TCountedTreeNode, TTreeNode)
public:
    explicit TCountedTreeNode(TTreeNodes* AOwner) : TTreeNode(AOwner) { ++Live; }
    ~TCountedTreeNode() override { --Live; }
    // Shared by all instances: each constructor adds one and each destructor takes one off, so 0
    // at the end means nothing leaked and nothing was freed twice.
    static inline int Live = 0;
};

QV_DEFINE_CLASS(TCountedTreeNode) {}

namespace {

struct TOwnershipHooks : TObject {
    std::vector<std::wstring> deleted;
    void NodeClass(TCustomTreeView*, TTreeNodeClass& NodeClass) { NodeClass = TTreeNodeClass::Of<TCountedTreeNode>(); }
    void Deletion(TObject*, TTreeNode* Node) { deleted.push_back(Node->Text()); }
    int compares = 0;
    // With 0 the handler does not throw, because the count is already 1 at its first check.
    int throwAt = 0;  // the comparison that throws
    void Compare(TObject*, TTreeNode* Node1, TTreeNode* Node2, Integer, Integer& Result) {
        if (++compares == throwAt) throw Exception(L"No order");
        Result = AnsiCompareText(Node1->Text(), Node2->Text());
    }
};

std::vector<std::wstring> TopLevelTexts(TTreeNodes* Nodes) {
    std::vector<std::wstring> texts;
    for (TTreeNode* n = Nodes->GetFirstNode(); n; n = n->getNextSibling()) texts.push_back(n->Text());
    return texts;
}

}  // namespace

TEST_F(TreeTest, NodesAreFreedOnceWhateverDeletesThem) {
    TOwnershipHooks hooks;
    auto* view = new TTreeView(form);
    view->SetParent(form);
    // Must be set before the first node is added, as the class is asked for when a node is
    // created.
    view->OnCreateNodeClass = TTVCreateNodeClassEvent(&hooks, &TOwnershipHooks::NodeClass);
    view->OnDeletion = TTVExpandedEvent(&hooks, &TOwnershipHooks::Deletion);
    TTreeNodes* nodes = view->Items();
    TTreeNode* r = nodes->Add(nullptr, L"R");
    nodes->AddChild(r, L"R1");
    nodes->AddChild(nodes->AddChild(r, L"R2"), L"R2a");
    const std::vector<std::wstring> unsorted{L"D", L"A", L"F", L"C", L"E", L"B"};
    for (const std::wstring& text : unsorted) nodes->Add(nullptr, text);
    // R, R1, R2 and R2a make four, and the unsorted texts add six more.
    ASSERT_EQ(10, TCountedTreeNode::Live);

    // A subtree goes children first, the last child first, each told of.
    r->Delete();
    EXPECT_EQ((std::vector<std::wstring>{L"R2a", L"R2", L"R1", L"R"}), hooks.deleted);
    EXPECT_EQ(6, TCountedTreeNode::Live);
    EXPECT_EQ(6, SendMessageW(view->Handle(), TVM_GETCOUNT, 0, 0));

    // A compare handler that throws at any point of a sort leaves every node in its place.
    view->OnCompare = TTVCompareEvent(&hooks, &TOwnershipHooks::Compare);
    constexpr int kMostCompares = 100;  // far more than a sort of six nodes makes
    bool sorted = false;
    // Throws at the first comparison, then at the second and so on, until a sort needs fewer
    // comparisons than that and completes. The count starts at 0 for each round, and each failed
    // round must leave the unsorted order, so the next one sorts the same input.
    for (hooks.throwAt = 1; !sorted && hooks.throwAt < kMostCompares; ++hooks.throwAt) {
        hooks.compares = 0;
        try {
            view->AlphaSort();
            sorted = true;
        } catch (const Exception&) {
            ASSERT_EQ(unsorted, TopLevelTexts(nodes)) << "thrown at comparison " << hooks.throwAt;
        }
    }
    // Fails if the limit was reached without a completed sort, in which case the order below would
    // say nothing.
    ASSERT_TRUE(sorted);
    EXPECT_EQ((std::vector<std::wstring>{L"A", L"B", L"C", L"D", L"E", L"F"}), TopLevelTexts(nodes));

    // The view frees the rest without telling of them.
    hooks.deleted.clear();
    // Deleted here and not left to the form, so the living nodes can be counted afterwards and the
    // view is gone before the hooks it points to.
    delete view;
    EXPECT_EQ(0, TCountedTreeNode::Live);
    EXPECT_TRUE(hooks.deleted.empty());
}
