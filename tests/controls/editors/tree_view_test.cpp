// The tree view editor on a shown form, driven by real input: the command tree
// read from a form file, the double click and the node under the mouse, Tab and
// Enter, the container's scroll bars kept at the tree's real position, the
// corner between them on pixels, docking instead of selecting, and the
// multi-selection operations.
#include "controls/editors/textmedia/tree_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/rtl/class_builder.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

// The main window's command tree as the program's form file holds it.
class TCommandTreeForm : public TForm {
    QV_CLASS(TCommandTreeForm, TForm)
public:
    explicit TCommandTreeForm(TComponent* AOwner) : TForm(AOwner) {}

    // Nothing in this class assigns these pointers. They stay null until the form file is loaded,
    // which fills them through the names registered in QV_DEFINE_CLASS.
    TImageList* Image = nullptr;
    TPanel* pTree = nullptr;
    TqxTreeView* CommandTree = nullptr;
    TEdit* Edit1 = nullptr;
    TEdit* Edit2 = nullptr;

    // A list and not a flag, so that a double click reported twice, or by the wrong object, shows.
    std::vector<TObject*> dblClickSenders;
    TTreeNode* nodeAtMouse = nullptr;
    void CommandTreeDblClick(TObject* Sender) {
        dblClickSenders.push_back(Sender);
        // As the program does: the mouse in the tree's client coordinates.
        const TPoint p = CommandTree->InnerTreeView()->ScreenToClient(GetCursorScreenPos());
        // Looked up inside the handler, while the pointer is still where the double click
        // happened.
        nodeAtMouse = CommandTree->NodeAtPoint(p.X, p.Y);
    }
};

// The loader matches components and events by these strings, so each must be spelled as in the
// form file. Renaming a member here without its string is harmless; changing the string leaves the
// pointer null or the event without its handler.
QV_DEFINE_CLASS(TCommandTreeForm) {
    c.Field(L"Image", &TCommandTreeForm::Image);
    c.Field(L"pTree", &TCommandTreeForm::pTree);
    c.Field(L"CommandTree", &TCommandTreeForm::CommandTree);
    c.Field(L"Edit1", &TCommandTreeForm::Edit1);
    c.Field(L"Edit2", &TCommandTreeForm::Edit2);
    c.Method(L"CommandTreeDblClick", &TCommandTreeForm::CommandTreeDblClick);
}

namespace {

// Receives the events of several tests. All handlers append to one list, so the order between
// different events can be compared, not just their number. The two key handlers record no sender;
// their prefixes tell container and inner tree apart.
class TreeRecorder : public TObject {
public:
    std::vector<String> events;
    std::vector<TObject*> senders;
    void Changed(TObject* Sender, TTreeNode* Node) {
        senders.push_back(Sender);
        // The node may be null, when a change leaves nothing selected, and is then logged as a
        // dash.
        events.push_back(L"change " + (Node ? Node->Text() : String(L"-")));
    }
    void Expanded(TObject* Sender, TTreeNode* Node) {
        senders.push_back(Sender);
        events.push_back(L"expanded " + Node->Text());
    }
    void KeyPress(TObject*, WideChar& Key) { events.push_back(L"container key " + String(1, Key)); }
    void InnerKeyPress(TObject*, WideChar& Key) { events.push_back(L"tree key " + String(1, Key)); }
    void StartDock(TObject* Sender, TObject*&) {
        senders.push_back(Sender);
        events.push_back(L"start dock");
    }
    void EndDock(TObject* Sender, TObject*, Integer, Integer) {
        senders.push_back(Sender);
        events.push_back(L"end dock");
    }
};

TPoint Centre(const TRect& R) { return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

// A point of the inner tree in the form's client coordinates.
TPoint InForm(TForm* AForm, TWinControl* AControl, const TPoint& P) {
    // Going by way of the screen works for a control nested at any depth, so the inner tree inside
    // its container needs no offsets added by hand.
    return AForm->ScreenToClient(AControl->ClientToScreen(P));
}

}  // namespace

class CommandTreeTest : public qvtest::ShownFormTest {
protected:
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    TForm* NewForm() override {
        // Kept under its own type as well, since the tests need the tree, the edits and the
        // recorded clicks, which TForm does not have.
        treeForm = CreateForm<TCommandTreeForm>(nullptr);
        return treeForm;
    }
    TTreeNode* Node(const String& AText) {
        // GetNext visits the nodes depth first, children included, whether or not their parents
        // are expanded. The first match wins, and null means that no node has this text.
        for (TTreeNode* n = tree()->Items()->GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == AText) return n;
        return nullptr;
    }
    TqxTreeView* tree() { return treeForm->CommandTree; }
    TCommandTreeForm* treeForm = nullptr;
    // A member and not a local of a test, so the handlers tied to it stay valid while the form is
    // torn down.
    TreeRecorder recorder;
};

TEST_F(CommandTreeTest, TheFormFileKeepsNodesStateIndexesImagesAndReadOnly) {
    TqxTreeView* t = tree();
    ASSERT_NE(nullptr, t);
    // One root, its three children and the sixteen channels: 1 + 3 + 16 = 20.
    ASSERT_EQ(20, t->Items()->Count());
    TTreeNode* root = t->Items()->GetFirstNode();
    EXPECT_EQ(L"QV-420", root->Text());
    EXPECT_EQ(-1, root->StateIndex());
    EXPECT_EQ(9, root->ImageIndex());
    ASSERT_EQ(3, root->Count());
    const struct {
        Integer index;
        const wchar_t* text;
        Integer stateIndex;
        Integer children;
    } children[] = {{0, L"Radio Information", 11, 0}, {1, L"Channel Information", 5, 16}, {2, L"Function", 37, 0}};
    for (const auto& c : children) {
        TTreeNode* n = root->Item(c.index);
        EXPECT_EQ(c.text, n->Text());
        EXPECT_EQ(c.stateIndex, n->StateIndex());
        EXPECT_EQ(10, n->ImageIndex());
        EXPECT_EQ(11, n->SelectedIndex());
        EXPECT_EQ(c.children, n->Count());
    }
    TTreeNode* channels = root->Item(1);
    for (Integer i = 0; i < 16; ++i) {
        // Texts count from 1 and indexes from 0: item 0 is "No. - 1" and item 15 is "No. - 16".
        EXPECT_EQ(L"No. - " + std::to_wstring(i + 1), channels->Item(i)->Text());
        EXPECT_EQ(10, channels->Item(i)->StateIndex());
    }
    EXPECT_EQ(treeForm->Image, t->Images());
    // The container holds the image list for the form file, but the inner tree draws the nodes, so
    // it must have the same list.
    EXPECT_EQ(treeForm->Image, t->InnerTreeView()->Images());
    EXPECT_TRUE(t->ReadOnly());
    EXPECT_TRUE(t->Style()->LookAndFeel()->GetNativeStyle());

    // Everything above was read without the test having shown the form; expanding and selecting
    // follow on the shown tree.
    Show();
    t->ExpandAll();
    for (TTreeNode* n = root; n; n = n->GetNext()) {
        if (n->HasChildren()) {
            EXPECT_TRUE(n->Expanded()) << n->Text();
        }
    }
    t->SetSelectedNode(root);
    EXPECT_EQ(root, t->SelectedNode());
    // The selection is checked on both sides, since the container and the inner tree each offer
    // it.
    EXPECT_EQ(root, t->InnerTreeView()->Selected());
    t->SetSelectedNode(channels->Item(6));
    EXPECT_EQ(channels->Item(6), t->SelectedNode());
    t->SetSelectedNode(nullptr);
    EXPECT_EQ(nullptr, t->SelectedNode());

    // Setting Items copies the nodes.
    std::unique_ptr<TqxTreeView> copy(new TqxTreeView(nullptr));
    copy->SetItems(t->Items());
    EXPECT_EQ(20, copy->Items()->Count());
    // A different node object, so changes to the copy cannot reach the form's tree. The state
    // index 37 of "Function" shows that a node's data comes along, not just its text.
    EXPECT_NE(copy->Items()->GetFirstNode(), root);
    EXPECT_EQ(37, copy->Items()->GetFirstNode()->Item(2)->StateIndex());
}

TEST_F(CommandTreeTest, ADoubleClickReachesTheContainerAndNodeAtPointFindsTheNode) {
    TqxTreeView* t = tree();
    // Set on the inner tree itself, so the senders collected are expected to be the inner tree, in
    // contrast to the double click, which comes from the container.
    t->InnerTreeView()->OnChange = TTVChangedEvent(&recorder, &TreeRecorder::Changed);
    t->InnerTreeView()->OnExpanded = TTVExpandedEvent(&recorder, &TreeRecorder::Expanded);
    Show();
    t->ExpandAll();
    TTreeNode* seven = Node(L"No. - 7");
    ASSERT_NE(nullptr, seven);
    // The expanded tree may be taller than its window. A node scrolled out of view could not be
    // hit by the real mouse.
    seven->MakeVisible();
    // With true the rectangle covers only the node's text, so its centre is on the label and not
    // on the empty part of the row.
    const TPoint p = Centre(seven->DisplayRect(true));
    const TPoint inForm = InForm(form, t->InnerTreeView(), p);
    qvtest::DoubleClickAt(FormHandle(), inForm.X, inForm.Y);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !treeForm->dblClickSenders.empty(); }));
    qvtest::PumpPending();
    // Comparing the whole list proves two things at once: one call only, and the container as its
    // sender.
    EXPECT_EQ((std::vector<TObject*>{t}), treeForm->dblClickSenders);
    EXPECT_EQ(seven, treeForm->nodeAtMouse);
    EXPECT_EQ(seven, t->SelectedNode());

    // The forwarded node events carry the inner tree.
    ASSERT_FALSE(recorder.senders.empty());
    EXPECT_NE(recorder.events.end(), std::find(recorder.events.begin(), recorder.events.end(), L"change No. - 7"));
    for (TObject* sender : recorder.senders) EXPECT_EQ(t->InnerTreeView(), sender);
}

TEST_F(CommandTreeTest, TabLeavesTheTreeCtrlTabIsNotClaimedAndEnterIsSwallowed) {
    TqxTreeView* t = tree();
    Show();
    t->SetFocus();
    // The focus lies in the inner window, not in the container, so that is the handle to wait for.
    HWND inner = t->InnerTreeView()->Handle();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == inner; }));
    qvtest::PressKey(VK_TAB);
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == treeForm->Edit1->Handle(); }));
    t->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == inner; }));
    qvtest::PressKey(VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == treeForm->Edit2->Handle(); }));

    // The tree asks for Tab only while Ctrl is up.
    EXPECT_TRUE(SendMessageW(inner, WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
    // GetKeyState reads the thread's key table, where the high bit 0x80 means down. Setting it
    // directly holds Ctrl for this one message without sending real key events. The table is put
    // back before the results are checked, so the keys pressed later are not taken as Ctrl
    // combinations.
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    const LRESULT withCtrl = SendMessageW(inner, WM_GETDLGCODE, 0, 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_FALSE(withCtrl & DLGC_WANTTAB);
    // Other characters are still wanted, so only the claim on Tab depends on Ctrl.
    EXPECT_TRUE(withCtrl & DLGC_WANTCHARS);

    // Enter reaches the container's OnKeyPress and stops there.
    t->OnKeyPress = TKeyPressEvent(&recorder, &TreeRecorder::KeyPress);
    t->InnerTreeView()->OnKeyPress = TKeyPressEvent(&recorder, &TreeRecorder::InnerKeyPress);
    t->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return GetFocus() == inner; }));
    qvtest::PressKey(VK_RETURN);
    // The letter is the counter-check: it passes through the container to the tree and is logged
    // twice, whereas Enter is logged only by the container.
    qvtest::TypeText(L"n");
    qvtest::PumpPending();
    EXPECT_EQ((std::vector<String>{L"container key \r", L"container key n", L"tree key n"}), recorder.events);
}

TEST_F(CommandTreeTest, DockingDragsTheContainerInsteadOfSelecting) {
    TqxTreeView* t = tree();
    // With a drag kind of docking and automatic mode, pressing and moving the mouse starts the
    // drag with no code in a mouse handler.
    t->SetDragKind(dkDock);
    t->SetDragMode(dmAutomatic);
    t->OnStartDock = TStartDockEvent(&recorder, &TreeRecorder::StartDock);
    t->OnEndDock = TEndDragEvent(&recorder, &TreeRecorder::EndDock);
    Show();
    t->ExpandAll();
    TTreeNode* channel = Node(L"No. - 2");
    // Nothing is selected beforehand, so the null expected at the end shows that the press on "No.
    // - 2" did not select it.
    t->SetSelectedNode(nullptr);
    const TPoint p = InForm(form, t->InnerTreeView(), Centre(channel->DisplayRect(true)));
    qvtest::MoveMouseTo(FormHandle(), p.X, p.Y);
    qvtest::PressMouseButton();
    qvtest::MoveMouseTo(FormHandle(), p.X + 20, p.Y + 20);
    // The button is released only once the drag has begun. An earlier release would be a plain
    // click.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !recorder.events.empty(); }));
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    EXPECT_EQ((std::vector<String>{L"start dock", L"end dock"}), recorder.events);
    EXPECT_EQ((std::vector<TObject*>{t, t}), recorder.senders);
    EXPECT_EQ(nullptr, t->SelectedNode());
}

TEST_F(CommandTreeTest, MultiSelectionOperationsPassToTheTree) {
    TqxTreeView* t = tree();
    Show();
    t->ExpandAll();
    TTreeNode* a = Node(L"No. - 3");
    TTreeNode* b = Node(L"No. - 5");
    TTreeNode* c = Node(L"No. - 9");
    // A try block in place of EXPECT_THROW, because the message is compared too. ADD_FAILURE
    // reports the case where nothing is thrown.
    try {
        t->AddNodeToSelection(a, false);
        ADD_FAILURE() << "no error with MultiSelect off";
    } catch (const Exception& e) {
        EXPECT_EQ(L"Multiselect mode must be on for this feature", e.Message());
    }
    t->SetMultiSelect(true);
    // The first node of the list becomes the selected one, so b is given before a although it
    // stands below it in the tree.
    t->SelectNodes({b, a});
    EXPECT_EQ(b, t->SelectedNode());
    t->AddNodeToSelection(c, false);
    ASSERT_EQ(3, t->InnerTreeView()->SelectionCount());
    EXPECT_TRUE(a->MultiSelected() && b->MultiSelected() && c->MultiSelected());
    // Leaves "No. - 5" and "No. - 9", with 5 still the selected node, so 6 is the nearest
    // neighbour outside the selection.
    t->DeselectNode(a);
    EXPECT_FALSE(a->MultiSelected());
    EXPECT_EQ(2, t->InnerTreeView()->SelectionCount());
    // The next node to take over lies beside the selected one, outside the selection.
    EXPECT_EQ(Node(L"No. - 6"), t->NextNodeToSelect());
    // With true the selected node is kept and only the others are dropped; with false nothing
    // stays selected.
    t->ClearSelection(true);
    EXPECT_EQ(1, t->InnerTreeView()->SelectionCount());
    EXPECT_EQ(b, t->SelectedNode());
    t->ClearSelection(false);
    EXPECT_EQ(0, t->InnerTreeView()->SelectionCount());
    EXPECT_EQ(nullptr, t->SelectedNode());
    t->SetMultiSelectStyle(TMultiSelectStyle{msControlSelect, msShiftSelect});
    t->SelectNode(a, TShiftState());
    // Shift extends from the node picked just before: "No. - 3" to "No. - 9" makes 9 - 3 + 1 = 7
    // nodes.
    t->SelectNode(c, TShiftState{ssShift});
    EXPECT_EQ(7, t->InnerTreeView()->SelectionCount());
}

// --- Scroll bars ----------------------------------------------------------------------

class TreeScrollTest : public qvtest::ShownFormTest {
protected:
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        tree = new TqxTreeView(form);
        tree->SetParent(form);
        // Small on purpose: the six collapsed groups fit without a vertical bar, while the 6 + 6 *
        // 8 = 54 nodes of the expanded tree do not.
        tree->SetBounds(20, 20, 150, 120);
        TTreeNodes* items = tree->Items();
        for (int i = 0; i < 6; ++i) {
            TTreeNode* group = items->Add(nullptr, L"Group " + std::to_wstring(i));
            for (int j = 0; j < 8; ++j)
                items->AddChild(group, L"Item " + std::to_wstring(i) + L"." + std::to_wstring(j));
        }
    }
    // The container's bar shows exactly where the tree's own bar is.
    void ExpectBarsInStep(const char* AWhen) {
        // Lets pending scroll and layout messages finish first, so both bars are compared in their
        // settled state.
        qvtest::PumpPending();
        HWND inner = tree->InnerTreeView()->Handle();
        for (int kind : {SB_HORZ, SB_VERT}) {
            SCROLLBARINFO info{};
            ASSERT_TRUE(QueryScrollBarInfo(inner, kind == SB_HORZ ? OBJID_HSCROLL : OBJID_VSCROLL, info));
            // Element 0 of rgstate describes the bar as a whole; the others belong to its arrows,
            // shafts and thumb.
            const bool nativeVisible = (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) == 0;
            TqxControlScrollBar* bar = kind == SB_HORZ ? tree->HScrollBar() : tree->VScrollBar();
            EXPECT_EQ(nativeVisible, bar->Visible()) << AWhen << (kind == SB_HORZ ? " horizontal" : " vertical");
            // Positions count only while both bars show. A difference in visibility has already
            // been reported by the check above.
            if (nativeVisible && bar->Visible()) {
                EXPECT_EQ(GetScrollPos(inner, kind), bar->Position()) << AWhen;
            }
        }
    }
    TqxTreeView* tree = nullptr;
};

TEST_F(TreeScrollTest, EveryChangeLeavesTheContainersBarAtTheTreesPosition) {
    Show();
    ExpectBarsInStep("shown");
    EXPECT_FALSE(tree->VScrollBar()->Visible());
    tree->ExpandAll();
    EXPECT_TRUE(tree->VScrollBar()->Visible());
    ExpectBarsInStep("expanded");
    // Item counts through all nodes of the tree, so the last index is the last child of the last
    // group.
    TTreeNode* last = tree->Items()->Item(tree->Items()->Count() - 1);
    tree->SetSelectedNode(last);
    EXPECT_GT(tree->VScrollBar()->Position(), 0);
    ExpectBarsInStep("selected the last node");

    // The pointer is placed over the tree first, so that the turned wheel is meant for it.
    const TPoint centre = InForm(form, tree->InnerTreeView(), TPoint(40, 40));
    qvtest::MoveMouseTo(FormHandle(), centre.X, centre.Y);
    const Integer before = tree->VScrollBar()->Position();
    // A positive delta turns the wheel away from the user and scrolls up, so the position must
    // become smaller. The tree was at its last node, so there is room to scroll.
    qvtest::TurnWheel(WHEEL_DELTA);
    qvtest::PumpUntil([&] { return tree->VScrollBar()->Position() != before; });
    EXPECT_LT(tree->VScrollBar()->Position(), before);
    ExpectBarsInStep("wheel");

    for (int i = 0; i < 20; ++i) tree->Items()->AddChild(tree->Items()->GetFirstNode(), L"Added");
    ExpectBarsInStep("inserted");
    // Removes the eight original children along with the twenty added ones, so the first group is
    // left empty.
    tree->Items()->GetFirstNode()->DeleteChildren();
    ExpectBarsInStep("deleted");
    for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->getNextSibling()) n->Collapse(false);
    ExpectBarsInStep("collapsed");
    EXPECT_FALSE(tree->VScrollBar()->Visible());
}

TEST_F(TreeScrollTest, DraggingTheContainersBarScrollsTheTree) {
    Show();
    tree->ExpandAll();
    // Brings the tree back to its top, because the thumb is looked for just below the upper arrow,
    // where it stands only at position 0.
    tree->Items()->GetFirstNode()->MakeVisible();
    TqxControlScrollBar* bar = tree->VScrollBar();
    ASSERT_TRUE(bar->Visible());
    ASSERT_EQ(0, bar->Position());
    // The thumb sits just below the top arrow.
    const Integer arrow = GetSystemMetrics(SM_CYVSCROLL);
    const TPoint thumb = InForm(form, bar, TPoint(bar->Width() / 2, arrow + 4));
    qvtest::MoveMouseTo(FormHandle(), thumb.X, thumb.Y);
    qvtest::PressMouseButton();
    // The button is held during the move, so the 30 pixels drag the thumb instead of clicking on
    // the bar.
    qvtest::MoveMouseTo(FormHandle(), thumb.X, thumb.Y + 30);
    qvtest::ReleaseMouseButton();
    qvtest::PumpPending();
    HWND inner = tree->InnerTreeView()->Handle();
    EXPECT_GT(GetScrollPos(inner, SB_VERT), 0);
    EXPECT_EQ(GetScrollPos(inner, SB_VERT), bar->Position());
    // The position alone could change without the content. The first visible node shows that the
    // tree really scrolled.
    EXPECT_NE(tree->Items()->GetFirstNode(), tree->InnerTreeView()->TopItem());
}

TEST_F(TreeScrollTest, WithBothBarsTheCornerIsButtonFaceAndTheOwnBarsAreOnTop) {
    // The long texts force the horizontal bar; expanding below adds the vertical one. Only with
    // both is there a corner between them.
    for (TTreeNode* n = tree->Items()->GetFirstNode(); n; n = n->getNextSibling())
        n->SetText(L"A group with a text much wider than the tree " + n->Text());
    Show();
    tree->ExpandAll();
    qvtest::PumpPending();
    ASSERT_TRUE(tree->HScrollBar()->Visible());
    ASSERT_TRUE(tree->VScrollBar()->Visible());
    ExpectBarsInStep("both bars");

    TqxCustomInnerTreeView* inner = tree->InnerTreeView();
    TRect corner = InnerControlSizeGripRect(inner);
    // An empty corner would leave the loops below with no pixel to check, and the test would pass
    // without testing anything.
    ASSERT_FALSE(corner.IsEmpty());
    // The corner in the inner window's coordinates, then on the form.
    const TPoint topLeft = InForm(form, inner, TPoint(corner.Left, corner.Top));
    const qvtest::Pixels pixels = qvtest::CaptureClient(FormHandle());
    const COLORREF face = ColorToRGB(clBtnFace);
    // One pixel is left out on each side, so that the edges of the neighbouring bars do not count.
    for (int y = 1; y < corner.Height() - 1; ++y)
        for (int x = 1; x < corner.Width() - 1; ++x)
            ASSERT_EQ(face, pixels.At(topLeft.X + x, topLeft.Y + y)) << x << "," << y;

    // Over both bars the window under the mouse is the container's own bar.
    for (TqxControlScrollBar* bar : {tree->HScrollBar(), tree->VScrollBar()}) {
        // WindowFromPoint takes screen coordinates. The native bars are part of the inner tree's
        // window, so if one of them lay on top, the inner tree's handle would come back.
        const TPoint p = bar->ClientToScreen(TPoint(bar->Width() / 2, bar->Height() / 2));
        EXPECT_EQ(bar->Handle(), WindowFromPoint(POINT{p.X, p.Y}));
    }
}
