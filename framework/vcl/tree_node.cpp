// A tree view's node: its texts and images, its place among its siblings, expanding and selecting.
#include "framework/vcl/tree_view.h"

#include <algorithm>
#include <cstring>

#include "framework/rtl/class_builder.h"

// Keeps one node's text, indexes, parent and children, and mirrors them into a window item when
// there is one. Setters store the value first, then UpdateItem sends it through handle_; without a
// handle or a window the field alone holds it. Expansion works the other way round: while the item
// exists the window's answer counts, and expanded_ serves otherwise. Order comes from the sibling
// lists, which GetNext and GetPrev walk depth first, a parent before its children. Selection is
// asked of the view, and deletion goes through the owning TTreeNodes.
QV_DEFINE_CLASS(TTreeNode) {}

// --- TTreeNode ---------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* AOwner) : owner_(AOwner) {}

// The children go with their list, first to last.
TTreeNode::~TTreeNode() = default;

TCustomTreeView* TTreeNode::TreeView() const { return owner_->Owner(); }

// Goes through the setters so that an existing window item follows. Children, expansion and
// selection are not copied, and data_ is copied as a bare pointer, so both nodes then refer to the
// same data.
void TTreeNode::Assign(TPersistent* Source) {
    if (auto* node = dynamic_cast<TTreeNode*>(Source)) {
        SetText(node->text_);
        SetImageIndex(node->imageIndex_);
        SetSelectedIndex(node->selectedIndex_);
        SetStateIndex(node->stateIndex_);
        SetOverlayIndex(node->overlayIndex_);
        data_ = node->data_;
        return;
    }
    TPersistent::Assign(Source);
}

// Sends this node's fields named by Mask to its window item.
void TTreeNode::UpdateItem(UINT Mask) {
    TCustomTreeView* view = TreeView();
    if (!handle_ || !view || !view->HandleAllocated()) return;
    TVITEMW item{};
    item.mask = Mask | TVIF_HANDLE;
    item.hItem = handle_;
    item.pszText = const_cast<wchar_t*>(text_.c_str());
    // The window asks for the images when it draws (OnGetImageIndex).
    item.iImage = I_IMAGECALLBACK;
    item.iSelectedImage = I_IMAGECALLBACK;
    item.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK;
    // State and overlay share one field and one mask, so both are sent even when just one changed.
    // The control counts overlays from 1, with 0 for none: overlayIndex_ 2 goes out as 3 and -1 as
    // 0. State indexes are not shifted, so 0 and -1 both mean no state image.
    item.state = INDEXTOSTATEIMAGEMASK(stateIndex_ >= 0 ? stateIndex_ : 0) |
                 INDEXTOOVERLAYMASK(overlayIndex_ >= 0 ? overlayIndex_ + 1 : 0);
    SendMessageW(view->WindowHandle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const String& Value) {
    if (text_ == Value) return;
    text_ = Value;
    UpdateItem(TVIF_TEXT);
    TCustomTreeView* view = TreeView();
    // A new text can change the order, so Index() may differ after this call when the view sorts
    // by text.
    if (view && (view->sortType_ == stText || view->sortType_ == stBoth)) view->SortChildren(parent_, false);
}

void TTreeNode::SetImageIndex(Integer Value) {
    if (imageIndex_ == Value) return;
    imageIndex_ = Value;
    UpdateItem(TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(Integer Value) {
    if (selectedIndex_ == Value) return;
    selectedIndex_ = Value;
    UpdateItem(TVIF_SELECTEDIMAGE);
}

void TTreeNode::SetStateIndex(Integer Value) {
    if (stateIndex_ == Value) return;
    stateIndex_ = Value;
    UpdateItem(TVIF_STATE);
}

void TTreeNode::SetOverlayIndex(Integer Value) {
    if (overlayIndex_ == Value) return;
    overlayIndex_ = Value;
    UpdateItem(TVIF_STATE);
}

TTreeNode* TTreeNode::Item(Integer Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return children_[static_cast<size_t>(Index)].get();
}

Integer TTreeNode::Level() const {
    Integer level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

const TTreeNodeList& TTreeNode::Siblings() const { return parent_ ? parent_->children_ : owner_->roots_; }

Integer TTreeNode::Index() const {
    const TTreeNodeList& siblings = Siblings();
    return static_cast<Integer>(
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& node) { return node.get() == this; }) -
        siblings.begin());
}

// Counts the steps back to the first root, so the cost grows with the nodes before this one. With
// roots A (child B) and C, C steps to B, then A, and gets 2.
Integer TTreeNode::AbsoluteIndex() const {
    Integer index = 0;
    for (const TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++index;
    return index;
}

TTreeNode* TTreeNode::getNextSibling() const {
    const TTreeNodeList& siblings = Siblings();
    const Integer i = Index();
    return i + 1 < static_cast<Integer>(siblings.size()) ? siblings[static_cast<size_t>(i) + 1].get() : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    const TTreeNodeList& siblings = Siblings();
    const Integer i = Index();
    return i > 0 ? siblings[static_cast<size_t>(i) - 1].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front().get();
    // A node without children hands over to its own next sibling, or else to that of the nearest
    // ancestor that has one; the last node of the tree gets null.
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* next = n->getNextSibling()) return next;
    return nullptr;
}

// The reverse of GetNext: the last, deepest descendant of the previous sibling comes just before
// this node, and a first child is preceded by its parent.
TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* prev = getPrevSibling();
    if (!prev) return parent_;
    while (!prev->children_.empty()) prev = prev->children_.back().get();
    return prev;
}

bool TTreeNode::Expanded() const {
    TCustomTreeView* view = TreeView();
    if (handle_ && view && view->HandleAllocated())
        return (SendMessageW(view->WindowHandle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(handle_), TVIS_EXPANDED) &
                TVIS_EXPANDED) != 0;
    // Without an item the stored flag answers; InsertIntoWindow applies it when the item is made.
    return expanded_;
}

void TTreeNode::SetExpanded(bool Value) {
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

void TTreeNode::Expand(bool Recurse) {
    TCustomTreeView* view = TreeView();
    if (handle_ && view && view->HandleAllocated()) {
        if (!children_.empty())
            SendMessageW(view->WindowHandle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(handle_));
    } else if (!children_.empty()) {
        expanded_ = true;
    }
    if (Recurse)
        for (const auto& child : children_) child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
    TCustomTreeView* view = TreeView();
    if (handle_ && view && view->HandleAllocated())
        SendMessageW(view->WindowHandle(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(handle_));
    else
        expanded_ = false;
    if (Recurse)
        for (const auto& child : children_) child->Collapse(true);
}

bool TTreeNode::Selected() const {
    TCustomTreeView* view = TreeView();
    return view && view->Selected() == this;
}

void TTreeNode::SetSelected(bool Value) {
    TCustomTreeView* view = TreeView();
    if (!view) return;
    if (Value)
        view->SetSelected(const_cast<TTreeNode*>(this));
    else if (Selected())
        view->SetSelected(nullptr);
}

bool TTreeNode::MultiSelected() const {
    TCustomTreeView* view = TreeView();
    if (!view) return false;
    if (!view->multiSelect_) return Selected();
    return std::find(view->selections_.begin(), view->selections_.end(), this) != view->selections_.end();
}

// Selected() is true only with a view, so TreeView() needs no null check of its own.
bool TTreeNode::Focused() const { return Selected() && TreeView()->Focused(); }

// True when each ancestor is expanded, which a root meets trivially. Scrolling plays no part: a
// node outside the visible area still counts.
bool TTreeNode::IsVisible() const {
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->Expanded()) return false;
    return true;
}

void TTreeNode::MakeVisible() {
    TCustomTreeView* view = TreeView();
    if (handle_ && view && view->HandleAllocated())
        SendMessageW(view->WindowHandle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(handle_));
}

TRect TTreeNode::DisplayRect(bool TextOnly) const {
    RECT r{};
    TCustomTreeView* view = TreeView();
    if (handle_ && view && view->HandleAllocated()) {
        // The item goes in where the rectangle comes back.
        static_assert(sizeof(RECT) >= sizeof(HTREEITEM));
        std::memcpy(&r, &handle_, sizeof(handle_));
        // On failure the rectangle still holds the bytes of the handle, so it is cleared to give
        // an empty result.
        if (!SendMessageW(view->WindowHandle(), TVM_GETITEMRECT, TextOnly, reinterpret_cast<LPARAM>(&r))) r = RECT{};
    }
    return TRect(r.left, r.top, r.right, r.bottom);
}

// The node is destroyed during this call; the caller must not touch it afterwards.
void TTreeNode::Delete() { owner_->Delete(this); }

void TTreeNode::DeleteChildren() {
    while (!children_.empty()) owner_->Delete(children_.back().get());
}
