// The tree view's multi-selection: the selected nodes, ranges and the primary node.
#include "framework/vcl/tree_view.h"

#include <algorithm>

#include "framework/rtl/scope_guard.h"

// --- Multi-selection -----------------------------------------------------------

void TCustomTreeView::SetMultiSelect(bool Value) {
    if (multiSelect_ == Value) return;
    // The mode changes before ClearSelection runs, which therefore takes the primary node from
    // Selected() and does not put it back in the list. Leaving the mode with {A, B} and A selected
    // unmarks B, empties selections_ and leaves A selected in the window.
    multiSelect_ = Value;
    if (!Value) ClearSelection(true);
}

void TCustomTreeView::SetMultiSelectStyle(TMultiSelectStyle Value) { multiSelectStyle_ = Value; }

// Changes the highlight in the window and nothing else: neither the caret nor selections_ follows,
// so callers keep the list in step themselves. A node without a window item is skipped.
void TCustomTreeView::MarkSelected(TTreeNode* Node, bool Value) {
    if (!Node || !Node->handle_ || !HandleAllocated()) return;
    TVITEMW item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = Node->handle_;
    // The mask limits the change to the selected bit, so states such as expanded or bold keep
    // their value.
    item.stateMask = TVIS_SELECTED;
    item.state = Value ? TVIS_SELECTED : 0;
    SendMessageW(WindowHandle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

Integer TCustomTreeView::SelectionCount() {
    if (!multiSelect_) return Selected() ? 1 : 0;
    return static_cast<Integer>(selections_.size());
}

TTreeNode* TCustomTreeView::Selections(Integer Index) {
    // SelectionCount covers both modes. With multi-selection off, index 0 is valid just while a
    // node is selected.
    if (Index < 0 || Index >= SelectionCount())
        throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return multiSelect_ ? selections_[static_cast<size_t>(Index)] : Selected();
}

// Replaces the whole selection; the first node kept becomes the primary one and gets the window's
// caret. Null nodes, nodes being deleted and repeats are dropped in order: {A, null, B, A} becomes
// {A, B}.
void TCustomTreeView::SetSelections(const std::vector<TTreeNode*>& Nodes) {
    std::vector<TTreeNode*> nodes;
    for (TTreeNode* node : Nodes)
        if (node && !node->deleting_ && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
    for (TTreeNode* node : selections_)
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) MarkSelected(node, false);
    // The list is replaced before the caret moves, so a handler called during SetSelected already
    // finds the new selection.
    selections_ = nodes;
    {
        settingSelection_ = true;
        // The flag is lowered when the block is left, even if a handler throws. If it stayed up,
        // later moves of the caret by the user would no longer update the list.
        TScopeExit done([&] { settingSelection_ = false; });
        SetSelected(nodes.empty() ? nullptr : nodes.front());
    }
    // Index 0 is left out because SetSelected has dealt with it.
    for (size_t i = 1; i < nodes.size(); ++i) MarkSelected(nodes[i], true);
}

// Each style in the set can only narrow the choice. Without a primary node the sibling test is
// skipped; Node itself must not be null.
bool TCustomTreeView::QualifiesForSelection(TTreeNode* Node, TTreeNode* Primary) {
    if (multiSelectStyle_.Contains(msVisibleOnly) && !Node->IsVisible()) return false;
    if (multiSelectStyle_.Contains(msSiblingOnly) && Primary && Node->parent_ != Primary->parent_) return false;
    return true;
}

void TCustomTreeView::SelectRange(TTreeNode* From, TTreeNode* To) {
    std::vector<TTreeNode*> range;
    // The absolute indexes give the direction of the walk, so the range may run up or down the
    // tree. Both ends are included if they qualify.
    const bool forward = From->AbsoluteIndex() <= To->AbsoluteIndex();
    for (TTreeNode* n = From; n; n = forward ? n->GetNext() : n->GetPrev()) {
        if (QualifiesForSelection(n, From)) range.push_back(n);
        if (n == To) break;
    }
    // The clicked node becomes the selected one; the anchor stays.
    auto it = std::find(range.begin(), range.end(), To);
    // Moves To to the front and keeps the order of the rest: A to C gives {A, B, C}, then {C, A,
    // B}. If To did not qualify, the range stays as it is and its first node becomes primary.
    if (it != range.end()) std::rotate(range.begin(), it, it + 1);
    SetSelections(range);
}

void TCustomTreeView::Select(TTreeNode* Node, TShiftState Shift) {
    if (!Node) return;
    if (!multiSelect_) {
        SetSelected(Node);
        return;
    }
    // Ctrl is tested before Shift, so with both keys and both styles the node is toggled. A key
    // whose style is off falls through to the plain selection at the end.
    if (Shift.Contains(ssCtrl) && multiSelectStyle_.Contains(msControlSelect)) {
        if (Node->MultiSelected())
            Deselect(Node);
        else
            Subselect(Node, true);
        // The node becomes the anchor even if it was just deselected, so the next Shift range
        // starts from it.
        shiftAnchor_ = Node;
        return;
    }
    if (Shift.Contains(ssShift) && multiSelectStyle_.Contains(msShiftSelect)) {
        TTreeNode* anchor = shiftAnchor_ ? shiftAnchor_ : Selected();
        if (anchor) {
            SelectRange(anchor, Node);
            // The anchor stays where it was: after a click on A and a Shift-click on D, a
            // Shift-click on B selects A to B, not D to B.
            shiftAnchor_ = anchor;
            return;
        }
    }
    SetSelections({Node});
    shiftAnchor_ = Node;
}

void TCustomTreeView::Select(const std::vector<TTreeNode*>& Nodes) {
    if (!multiSelect_ && Nodes.size() > 1) throw ETreeViewError(L"Multiselect mode must be on for this feature");
    if (!multiSelect_) {
        SetSelected(Nodes.empty() ? nullptr : Nodes.front());
        return;
    }
    SetSelections(Nodes);
    // The anchor is taken from the filtered list, not from Nodes, so a null node or one being
    // deleted cannot become it.
    shiftAnchor_ = selections_.empty() ? nullptr : selections_.front();
}

void TCustomTreeView::Select(TList* Nodes) {
    std::vector<TTreeNode*> nodes;
    // A null list counts as an empty one and clears the selection.
    if (Nodes)
        for (Integer i = 0; i < Nodes->Count(); ++i) nodes.push_back(static_cast<TTreeNode*>(Nodes->Items(i)));
    Select(nodes);
}

void TCustomTreeView::Deselect(TTreeNode* Node) {
    if (!Node) return;
    if (!multiSelect_) {
        if (Node->Selected()) SetSelected(nullptr);
        return;
    }
    auto it = std::find(selections_.begin(), selections_.end(), Node);
    if (it == selections_.end()) return;
    // Works on a copy, because SetSelections compares the new list with the old one still in
    // selections_. Removing A from {A, B, C} makes B the primary node and moves the caret to it.
    std::vector<TTreeNode*> rest = selections_;
    rest.erase(rest.begin() + (it - selections_.begin()));
    MarkSelected(Node, false);
    SetSelections(rest);
}

void TCustomTreeView::Subselect(TTreeNode* Node, bool Validate) {
    if (!multiSelect_) throw ETreeViewError(L"Multiselect mode must be on for this feature");
    if (!Node || Node->deleting_) return;
    std::vector<TTreeNode*> nodes = selections_;
    // New nodes go to the end, so an existing primary node keeps its place; in an empty selection
    // the node itself becomes primary.
    if (std::find(nodes.begin(), nodes.end(), Node) == nodes.end()) nodes.push_back(Node);
    if (Validate) {
        TTreeNode* primary = nodes.front();
        // The whole list is checked against the primary node, which is itself exempt. Under
        // msSiblingOnly, adding a node with another parent removes it again and leaves the
        // siblings selected.
        std::erase_if(nodes, [&](TTreeNode* n) { return n != primary && !QualifiesForSelection(n, primary); });
    }
    SetSelections(nodes);
}

void TCustomTreeView::ClearSelection(bool KeepPrimary) {
    TTreeNode* primary = multiSelect_ ? (selections_.empty() ? nullptr : selections_.front()) : Selected();
    for (TTreeNode* node : selections_)
        if (node != primary) MarkSelected(node, false);
    selections_.clear();
    // Keeping the primary node leaves the caret untouched. If there is none to keep, the code goes
    // on to clear the window's selection too.
    if (KeepPrimary && primary) {
        if (multiSelect_) selections_.push_back(primary);
        return;
    }
    settingSelection_ = true;
    TScopeExit done([&] { settingSelection_ = false; });
    SetSelected(nullptr);
}

// Looks for an unselected node near the selected one: first the later siblings, then the earlier
// ones, nearest first, then the parent. If the parent is selected as well, the search repeats one
// level up. With A, B, C as siblings and B, C selected, B yields A. Null means nothing is selected
// or no candidate was found.
TTreeNode* TCustomTreeView::FindNextToSelect() {
    auto selected = [&](TTreeNode* n) { return multiSelect_ ? n->MultiSelected() : n->Selected(); };
    for (TTreeNode* n = Selected(); n; n = n->parent_) {
        for (TTreeNode* s = n->getNextSibling(); s; s = s->getNextSibling())
            if (!selected(s)) return s;
        for (TTreeNode* s = n->getPrevSibling(); s; s = s->getPrevSibling())
            if (!selected(s)) return s;
        if (n->parent_ && !selected(n->parent_)) return n->parent_;
    }
    return nullptr;
}

// Removes the node from the plain pointers held here, which would dangle if it were freed while
// still listed. No message goes to the window.
void TCustomTreeView::ForgetNode(TTreeNode* Node) {
    if (savedSelection_ == Node) savedSelection_ = nullptr;
    if (shiftAnchor_ == Node) shiftAnchor_ = nullptr;
    std::erase(selections_, Node);
}
