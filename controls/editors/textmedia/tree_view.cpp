// The tree view editor: the container around the inner tree, its forwarding
// accessors and its published lists.
#include "controls/editors/textmedia/tree_view.h"

#include "framework/rtl/class_builder.h"

namespace {

// Events of the inner tree re-published on the editor: read and written there.
#define QV_FORWARDED_EVENT(Name, Type)                                          \
    Type Get##Name(TqxTreeView* AView) { return AView->InnerTreeView()->Name; } \
    void Set##Name(TqxTreeView* AView, const Type& AValue) { AView->InnerTreeView()->Name = AValue; }
// Publishes the tree view editor and hosts its inner tree. Settings, nodes and node events are
// kept by the inner tree; the properties below read and write them there through forwarding
// accessors. Scrolling enters at the container's bars, goes to the tree, and comes back as the
// position the tree really reached. The constructor must create the tree before anything else
// touches it, and the destructor takes it out of the container before the base class is torn down.
// The overrides that can run without a tree test for it, while the plain forwarding calls rely on
// it being there.
QV_FORWARDED_EVENT(OnAddition, TTVExpandedEvent)
QV_FORWARDED_EVENT(OnCancelEdit, TTVChangedEvent)
QV_FORWARDED_EVENT(OnAdvancedCustomDraw, TTVAdvancedCustomDrawEvent)
QV_FORWARDED_EVENT(OnAdvancedCustomDrawItem, TTVAdvancedCustomDrawItemEvent)
QV_FORWARDED_EVENT(OnChange, TTVChangedEvent)
QV_FORWARDED_EVENT(OnChanging, TTVChangingEvent)
QV_FORWARDED_EVENT(OnCollapsed, TTVExpandedEvent)
QV_FORWARDED_EVENT(OnCollapsing, TTVCollapsingEvent)
QV_FORWARDED_EVENT(OnCompare, TTVCompareEvent)
QV_FORWARDED_EVENT(OnCustomDraw, TTVCustomDrawEvent)
QV_FORWARDED_EVENT(OnCustomDrawItem, TTVCustomDrawItemEvent)
QV_FORWARDED_EVENT(OnDeletion, TTVExpandedEvent)
QV_FORWARDED_EVENT(OnEditing, TTVEditingEvent)
QV_FORWARDED_EVENT(OnEdited, TTVEditedEvent)
QV_FORWARDED_EVENT(OnExpanding, TTVExpandingEvent)
QV_FORWARDED_EVENT(OnExpanded, TTVExpandedEvent)
QV_FORWARDED_EVENT(OnGetImageIndex, TTVExpandedEvent)
QV_FORWARDED_EVENT(OnGetSelectedIndex, TTVExpandedEvent)
QV_FORWARDED_EVENT(OnCreateNodeClass, TTVCreateNodeClassEvent)
#undef QV_FORWARDED_EVENT

}  // namespace

// The base class publishes nothing itself, so each descendant chooses which properties it shows.
QV_DEFINE_CLASS(TqxCustomTreeView) {}

QV_DEFINE_CLASS(TqxTreeView) {
    // Publish takes only names, for members this class does not bind itself; Property binds a name
    // to a getter and setter that end in the inner tree.
    c.Publish({L"Align", L"Anchors"});
    c.Property(L"AutoExpand", &TqxTreeView::AutoExpand, &TqxTreeView::SetAutoExpand).Default(false);
    c.Publish({L"BiDiMode", L"Constraints"});
    c.Property(L"ChangeDelay", &TqxTreeView::ChangeDelay, &TqxTreeView::SetChangeDelay).Default(0);
    c.Publish({L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"HideSelection", &TqxTreeView::HideSelection, &TqxTreeView::SetHideSelection).Default(true);
    c.Property(L"HotTrack", &TqxTreeView::HotTrack, &TqxTreeView::SetHotTrack).Default(false);
    c.Property(L"Images", &TqxTreeView::Images, &TqxTreeView::SetImages);
    c.Property(L"Indent", &TqxTreeView::Indent, &TqxTreeView::SetIndent).Default(19);
    c.Property(L"MultiSelect", &TqxTreeView::MultiSelect, &TqxTreeView::SetMultiSelect).Default(false);
    // The style is a set, so its default is a set holding the single element msControlSelect, not
    // the bare element.
    c.Property(L"MultiSelectStyle", &TqxTreeView::MultiSelectStyle, &TqxTreeView::SetMultiSelectStyle)
        .Default(TMultiSelectStyle{msControlSelect});
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ReadOnly", &TqxTreeView::ReadOnly, &TqxTreeView::SetReadOnly).Default(false);
    c.Property(L"RightClickSelect", &TqxTreeView::RightClickSelect, &TqxTreeView::SetRightClickSelect).Default(false);
    c.Property(L"RowSelect", &TqxTreeView::RowSelect, &TqxTreeView::SetRowSelect).Default(false);
    c.Property(L"ShowButtons", &TqxTreeView::ShowButtons, &TqxTreeView::SetShowButtons).Default(true);
    c.Publish(L"ShowHint");
    c.Property(L"ShowLines", &TqxTreeView::ShowLines, &TqxTreeView::SetShowLines).Default(true);
    c.Property(L"ShowRoot", &TqxTreeView::ShowRoot, &TqxTreeView::SetShowRoot).Default(true);
    c.Property(L"SortType", &TqxTreeView::SortType, &TqxTreeView::SetSortType).Default(stNone);
    c.Property(L"StateImages", &TqxTreeView::StateImages, &TqxTreeView::SetStateImages);
    c.Publish({L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Property(L"ToolTips", &TqxTreeView::ToolTips, &TqxTreeView::SetToolTips).Default(true);
    c.Publish(L"Visible");
    // Width 120 and Height 100 repeat the size the constructor passes to SetBounds; change both
    // places together, or a new editor no longer starts at its declared defaults.
    c.Publish(L"Width").Default(120);
    c.Publish(L"Height").Default(100);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDock", L"OnEndDrag",
               L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove",
               L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
    // The node events have no accessor members on the class, so they bind to the free functions
    // generated by the macro above, which receive the view as their first argument. A new event
    // needs one macro line and one line here.
    c.Property(L"OnAddition", &GetOnAddition, &SetOnAddition);
    c.Property(L"OnCancelEdit", &GetOnCancelEdit, &SetOnCancelEdit);
    c.Property(L"OnAdvancedCustomDraw", &GetOnAdvancedCustomDraw, &SetOnAdvancedCustomDraw);
    c.Property(L"OnAdvancedCustomDrawItem", &GetOnAdvancedCustomDrawItem, &SetOnAdvancedCustomDrawItem);
    c.Property(L"OnChange", &GetOnChange, &SetOnChange);
    c.Property(L"OnChanging", &GetOnChanging, &SetOnChanging);
    c.Property(L"OnCollapsed", &GetOnCollapsed, &SetOnCollapsed);
    c.Property(L"OnCollapsing", &GetOnCollapsing, &SetOnCollapsing);
    c.Property(L"OnCompare", &GetOnCompare, &SetOnCompare);
    c.Property(L"OnCustomDraw", &GetOnCustomDraw, &SetOnCustomDraw);
    c.Property(L"OnCustomDrawItem", &GetOnCustomDrawItem, &SetOnCustomDrawItem);
    c.Property(L"OnDeletion", &GetOnDeletion, &SetOnDeletion);
    c.Property(L"OnEditing", &GetOnEditing, &SetOnEditing);
    c.Property(L"OnEdited", &GetOnEdited, &SetOnEdited);
    c.Property(L"OnExpanding", &GetOnExpanding, &SetOnExpanding);
    c.Property(L"OnExpanded", &GetOnExpanded, &SetOnExpanded);
    c.Property(L"OnGetImageIndex", &GetOnGetImageIndex, &SetOnGetImageIndex);
    c.Property(L"OnGetSelectedIndex", &GetOnGetSelectedIndex, &SetOnGetSelectedIndex);
    c.Property(L"OnCreateNodeClass", &GetOnCreateNodeClass, &SetOnCreateNodeClass);
    // The nodes come last, after the handlers their reading may call.
    c.Property(L"Items", &TqxTreeView::Items, &TqxTreeView::SetItems);
}

// --- TqxCustomTreeView ---------------------------------------------------------------

TqxCustomTreeView::TqxCustomTreeView(TComponent* AOwner) : TqxContainer(AOwner) {
    // This comes first because every following line uses the tree. Virtual calls made in a
    // constructor run this class's own versions, so the tree created here is a
    // TqxCustomInnerTreeView.
    CreateInnerTreeView();
    innerTreeView_->SetAlign(alClient);
    innerTreeView_->SetBorderStyle(bsNone);
    innerTreeView_->SetParent(this);
    // Until this call the tree counts as free-standing and forwards nothing to the container.
    innerTreeView_->SetContainer(this);
    SetInnerControl(innerTreeView_.get());
    // The tree follows the look and feel of the container's style, so both parts are painted
    // alike.
    innerTreeView_->LookAndFeel()->SetMasterLookAndFeel(Style()->LookAndFeel());
    SetBounds(Left(), Top(), 120, 100);
}

// Moving the pointer into a local leaves innerTreeView_ null, so overrides reached during the
// teardown take their no-tree path. The local deletes the tree at the end of this body, while the
// base container still exists.
TqxCustomTreeView::~TqxCustomTreeView() {
    // The tree goes first: nothing it sends on its way meets a half-destroyed container.
    std::unique_ptr<TqxCustomInnerTreeView> inner = std::move(innerTreeView_);
    // The base class must drop its pointer while the tree is still alive.
    SetInnerControl(nullptr);
    // Without a container the tree forwards none of the messages its own destruction causes.
    if (inner) inner->SetContainer(nullptr);
}

// Names the class that CreateInnerTreeView instantiates; a descendant's tree class must derive
// from TqxCustomInnerTreeView.
TqxCustomInnerTreeViewClass TqxCustomTreeView::GetInnerTreeViewClass() const {
    return TqxCustomInnerTreeViewClass::Of<TqxCustomInnerTreeView>();
}

// The unique_ptr holds the tree, and this editor is passed as its component owner. A second call
// deletes the earlier tree and does not repeat the constructor's wiring of parent, container and
// look and feel.
void TqxCustomTreeView::CreateInnerTreeView() { innerTreeView_.reset(GetInnerTreeViewClass().Create(this)); }

// Like the other node operations below, this goes straight to the tree without a null test, so it
// may be called only between construction and destruction.
void TqxCustomTreeView::SelectNode(TTreeNode* Node, TShiftState Shift) { innerTreeView_->Select(Node, Shift); }

void TqxCustomTreeView::SelectNodes(const std::vector<TTreeNode*>& Nodes) { innerTreeView_->Select(Nodes); }

void TqxCustomTreeView::SelectNodeList(TList* Nodes) { innerTreeView_->Select(Nodes); }

void TqxCustomTreeView::DeselectNode(TTreeNode* Node) { innerTreeView_->Deselect(Node); }

void TqxCustomTreeView::AddNodeToSelection(TTreeNode* Node, bool Validate) {
    innerTreeView_->Subselect(Node, Validate);
}

void TqxCustomTreeView::ClearSelection(bool KeepPrimary) { innerTreeView_->ClearSelection(KeepPrimary); }

TTreeNode* TqxCustomTreeView::NextNodeToSelect() { return innerTreeView_->FindNextToSelect(); }

void TqxCustomTreeView::ExpandAll() { innerTreeView_->FullExpand(); }

TTreeNode* TqxCustomTreeView::NodeAtPoint(Integer X, Integer Y) { return innerTreeView_->GetNodeAt(X, Y); }

// Accepts every proposed size and leaves both arguments as they are, without asking the base
// class.
bool TqxCustomTreeView::CanResize(Integer&, Integer&) { return true; }

// The base class handles the new bounds first; the bars are then refreshed, because a resized tree
// shows a different part of its nodes.
void TqxCustomTreeView::BoundsChanged() {
    TqxContainer::BoundsChanged();
    UpdateInnerScrollBars(false);
}

void TqxCustomTreeView::Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) {
    TqxContainer::Scroll(AScrollBarKind, AScrollCode, AScrollPos);
    // With no tree there is nothing to scroll, and AScrollPos keeps whatever the base class left
    // in it.
    if (!innerTreeView_) return;
    // Every kind other than sbHorizontal is treated as vertical. The position goes by reference,
    // so the caller gets back the one the tree really took.
    if (AScrollBarKind == sbHorizontal)
        innerTreeView_->HScroll(AScrollCode, AScrollPos);
    else
        innerTreeView_->VScroll(AScrollCode, AScrollPos);
    // The tree may have stopped at another position than the one asked for, so the bars are read
    // again from it.
    UpdateInnerScrollBars(false);
}

void TqxCustomTreeView::ContainerStyleChanged(TObject* Sender) {
    TqxContainer::ContainerStyleChanged(Sender);
    if (innerTreeView_) innerTreeView_->RefreshTree();
}

// The inner control is laid out again before it is repainted. AdjustInnerControl tests for a
// missing tree itself, so only the repaint needs a guard here.
void TqxCustomTreeView::FontChanged() {
    TqxContainer::FontChanged();
    AdjustInnerControl();
    if (innerTreeView_) innerTreeView_->Invalidate();
}

void TqxCustomTreeView::AdjustInnerControl() {
    // While the component is loading its properties are still arriving, so the layout is left
    // alone.
    if (ComponentState().Contains(csLoading) || !innerTreeView_) return;
    const TRect before = innerTreeView_->BoundsRect();
    TqxContainer::AdjustInnerControl();
    // The queue is cleaned only if the layout really moved or resized the tree, and only if the
    // tree has a window that could have messages waiting.
    if (innerTreeView_->BoundsRect() == before || !innerTreeView_->HandleAllocated()) return;
    // Mouse positions queued before the move no longer fit the tree.
    MSG message;
    // The same message as lower and upper limit takes out mouse moves alone; clicks and keys stay
    // queued. The loop ends when none is left.
    while (PeekMessageW(&message, innerTreeView_->WindowHandle(), WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    }
}

void TqxCustomTreeView::Dispatch(TMessage& Message) {
    // A tree view control reports its events to its parent window, so they arrive here and are
    // handed back to the tree that caused them. They never reach the base class; with no tree they
    // get default handling.
    if (Message.Msg == CN_NOTIFY) {
        if (innerTreeView_)
            innerTreeView_->CNNotifyMessage(Message);
        else
            DefaultHandler(Message);
        return;
    }
    TqxContainer::Dispatch(Message);
}

// --- TqxTreeView -------------------------------------------------------------------------

TTreeNode* TqxTreeView::GetSelectedNode() const { return InnerTreeView()->Selected(); }

void TqxTreeView::SetSelectedNode(TTreeNode* AValue) { InnerTreeView()->SetSelected(AValue); }
