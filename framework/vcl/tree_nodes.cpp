// The nodes of a tree view: adding, inserting, deleting, copying and streaming them.
#include "framework/vcl/tree_view.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"

// Owns the root nodes of a tree and keeps the node lists and the window's items in step. The Add
// and Insert calls end in InternalAdd, which links the node, gives it a window item if a window
// exists, then sorts and notifies the view. FillWindow builds the items from the nodes, and
// ForgetHandles saves the expansion and drops the handles, so the nodes can outlive a window. Item
// lParams hold raw node pointers, so Delete keeps a node alive until its item is gone. Streaming
// stores the tree as a flat depth-first list with levels.
QV_DEFINE_CLASS(TTreeNodes) {}

// --- TTreeNodes --------------------------------------------------------------

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : owner_(AOwner) {}

// The nodes go with their list, first to last.
TTreeNodes::~TTreeNodes() = default;

// Finds the node through the pointer that InsertIntoWindow stored in the item's lParam; null
// without a window or when the control does not know the item.
TTreeNode* TTreeNodes::GetNode(HTREEITEM ItemId) const {
    if (!ItemId || !owner_ || !owner_->HandleAllocated()) return nullptr;
    TVITEMW item{};
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    item.hItem = ItemId;
    if (!SendMessageW(owner_->WindowHandle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<TTreeNode*>(item.lParam);
}

void TTreeNodes::InsertIntoWindow(TTreeNode* Node, HTREEITEM InsertAfter) {
    if (!owner_ || !owner_->HandleAllocated()) return;
    TVINSERTSTRUCTW insert{};
    // The parent's item must exist already, since its handle is the link; that is why the
    // recursion below inserts a node before its children.
    insert.hParent = Node->parent_ ? Node->parent_->handle_ : TVI_ROOT;
    insert.hInsertAfter = InsertAfter;
    TVITEMW& item = insert.item;
    item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    item.pszText = const_cast<wchar_t*>(Node->text_.c_str());
    item.iImage = I_IMAGECALLBACK;
    item.iSelectedImage = I_IMAGECALLBACK;
    item.lParam = reinterpret_cast<LPARAM>(Node);
    item.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK;
    item.state = INDEXTOSTATEIMAGEMASK(Node->stateIndex_ >= 0 ? Node->stateIndex_ : 0) |
                 INDEXTOOVERLAYMASK(Node->overlayIndex_ >= 0 ? Node->overlayIndex_ + 1 : 0);
    Node->handle_ = reinterpret_cast<HTREEITEM>(
        SendMessageW(owner_->WindowHandle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    if (!Node->handle_) throw EOutOfResources(L"Failed to create a tree node");
    for (const auto& child : Node->children_) InsertIntoWindow(child.get(), TVI_LAST);
    // Expanding waits until the children are in, because the control does not expand an item that
    // has none.
    if (Node->expanded_ && !Node->children_.empty())
        SendMessageW(owner_->WindowHandle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Node->handle_));
}

void TTreeNodes::FillWindow() {
    for (const auto& node : roots_) InsertIntoWindow(node.get(), TVI_LAST);
}

void TTreeNodes::ForgetHandles() {
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) {
        // Expanded() asks the window only while handle_ is set, so the state must be saved before
        // the handle is cleared.
        n->expanded_ = n->Expanded();
        n->handle_ = nullptr;
    }
}

TTreeNode* TTreeNodes::InternalAdd(TTreeNode* Parent, Integer Position, const String& S, void* Ptr) {
    TTreeNodeList& siblings = SiblingsOf(Parent);
    std::unique_ptr<TTreeNode> made(owner_ ? owner_->CreateNode() : new TTreeNode(this));
    TTreeNode* node = made.get();
    node->parent_ = Parent;
    node->text_ = S;
    node->data_ = Ptr;
    // Any position outside the list appends: with 3 siblings, both -1 and 7 become 3.
    if (Position < 0 || Position > static_cast<Integer>(siblings.size()))
        Position = static_cast<Integer>(siblings.size());
    siblings.insert(siblings.begin() + Position, std::move(made));
    // Under a parent that has no item yet the node stays in the list alone; it gets its item when
    // the parent is inserted with its children.
    if (owner_ && owner_->HandleAllocated() && (!Parent || Parent->handle_)) {
        // The window places an item after another one, so the preceding sibling's handle is used:
        // Position 3 goes after siblings[2].
        HTREEITEM after = Position == 0 ? TVI_FIRST : siblings[static_cast<size_t>(Position) - 1]->handle_;
        // A node the window refused goes again.
        TScopeExit unlink([&] { siblings.erase(siblings.begin() + Position); });
        InsertIntoWindow(node, after);
        unlink.Dismiss();
    }
    if (owner_) {
        // Sorting comes before the notification, so Added sees the node in its sorted place;
        // Position may no longer be its index from here on.
        if (owner_->sortType_ == stText || owner_->sortType_ == stBoth) owner_->SortChildren(Parent, false);
        owner_->Added(node);
    }
    return node;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
    return InternalAdd(Sibling ? Sibling->parent_ : nullptr, -1, S, Ptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const String& S, void* Ptr) {
    return InternalAdd(Sibling ? Sibling->parent_ : nullptr, 0, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
    return InternalAdd(Parent, -1, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const String& S, void* Ptr) {
    return InternalAdd(Parent, 0, S, Ptr);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const String& S, void* Ptr) {
    if (!Sibling) return InternalAdd(nullptr, -1, S, Ptr);
    // Taking over Sibling's index puts the new node right before it; without a Sibling the node
    // becomes the last root.
    return InternalAdd(Sibling->parent_, Sibling->Index(), S, Ptr);
}

// Null and nodes of another TTreeNodes are ignored. The view is told while the node is still
// linked, so its parent and siblings can still be reached then.
void TTreeNodes::Delete(TTreeNode* Node) {
    if (!Node || Node->owner_ != this) return;
    Node->deleting_ = true;
    // Children go first, each told of its deletion.
    while (!Node->children_.empty()) Delete(Node->children_.back().get());
    if (owner_) {
        owner_->Delete(Node);
        owner_->ForgetNode(Node);
    }
    TTreeNodeList& siblings = SiblingsOf(Node->parent_);
    const auto place =
        std::find_if(siblings.begin(), siblings.end(), [Node](const auto& node) { return node.get() == Node; });
    // Out of the list, the node lives until the window has let its item go.
    const std::unique_ptr<TTreeNode> doomed = std::move(*place);
    siblings.erase(place);
    if (Node->handle_ && owner_ && owner_->HandleAllocated())
        SendMessageW(owner_->WindowHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Node->handle_));
}

void TTreeNodes::Clear() {
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    while (!roots_.empty()) Delete(roots_.back().get());
}

void TTreeNodes::BeginUpdate() {
    // Calls nest: only the outermost pair switches redrawing off and on, so Clear can run inside
    // Assign or ReadData without an early repaint.
    if (updateCount_++ == 0 && owner_ && owner_->HandleAllocated())
        SendMessageW(owner_->WindowHandle(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, which keeps the count from going
    // negative.
    if (updateCount_ == 0) return;
    if (--updateCount_ == 0 && owner_ && owner_->HandleAllocated()) {
        SendMessageW(owner_->WindowHandle(), WM_SETREDRAW, TRUE, 0);
        owner_->Invalidate();
    }
}

Integer TTreeNodes::Count() const {
    Integer count = 0;
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) ++count;
    return count;
}

// Walks from the first node, so a loop over all indexes costs quadratic time; GetNext is cheaper
// there. A negative index matches nothing and ends in the exception.
TTreeNode* TTreeNodes::Item(Integer Index) const {
    Integer i = 0;
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext(), ++i)
        if (i == Index) return n;
    throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
}

void TTreeNodes::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TTreeNodes*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Clear would otherwise empty the source before it is copied.
    if (source == this) return;
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    std::function<void(TTreeNode*, TTreeNode*)> copy = [&](TTreeNode* from, TTreeNode* parent) {
        TTreeNode* node = AddChildObject(parent, from->text_, from->data_);
        // The text and data pointer are already set; this adds the image, selected, state and
        // overlay indexes.
        node->Assign(from);
        for (const auto& child : from->children_) copy(child.get(), node);
    };
    for (const auto& root : source->roots_) copy(root.get(), nullptr);
}

namespace {

void WriteInt(TStream* stream, Integer value) { stream->WriteBuffer(&value, sizeof(value)); }

Integer ReadInt(TStream* stream) {
    Integer value = 0;
    stream->ReadBuffer(&value, sizeof(value));
    return value;
}

}  // namespace

// Layout: the node count, then for each node its level, image, selected and state indexes, text
// length in characters, and the text without a terminator. Parents come before their children,
// which ReadData relies on to rebuild the links from the levels. A change here needs the same
// change there, kFieldsSize included.
void TTreeNodes::WriteData(TStream* Stream) const {
    WriteInt(Stream, Count());
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) {
        WriteInt(Stream, n->Level());
        WriteInt(Stream, n->imageIndex_);
        WriteInt(Stream, n->selectedIndex_);
        WriteInt(Stream, n->stateIndex_);
        WriteInt(Stream, static_cast<Integer>(n->text_.size()));
        if (!n->text_.empty())
            Stream->WriteBuffer(n->text_.data(), static_cast<Integer>(n->text_.size() * sizeof(wchar_t)));
    }
}

void TTreeNodes::ReadData(TStream* Stream) {
    // Read whole before anything changes: damaged data leaves the nodes as they were.
    struct NodeRecord {
        Integer level, image, selected, state;
        String text;
    };
    constexpr Int64 kFieldsSize = 5 * sizeof(Integer);
    const auto invalid = [&](Int64 position) {
        return EReadError(L"Tree node data is not valid at byte " + std::to_wstring(position));
    };
    const Int64 start = Stream->Position();
    const Integer count = ReadInt(Stream);
    // Each node takes at least kFieldsSize bytes, so a count the rest of the stream cannot hold is
    // refused before memory is reserved for it.
    if (count < 0 || count > (Stream->Size() - Stream->Position()) / kFieldsSize) throw invalid(start);
    std::vector<NodeRecord> records(static_cast<size_t>(count));
    Integer depth = 0;  // the deepest level the next node may take
    for (NodeRecord& record : records) {
        const Int64 at = Stream->Position();
        if (Stream->Size() - at < kFieldsSize) throw invalid(at);
        record.level = ReadInt(Stream);
        record.image = ReadInt(Stream);
        record.selected = ReadInt(Stream);
        record.state = ReadInt(Stream);
        const Integer length = ReadInt(Stream);
        // A node may go at most one level below the one before it: levels 0, 1, 2, 1 pass, while
        // 0, 2 fails because depth is 1 after the first record. Dividing the remaining bytes,
        // rather than multiplying length, avoids an overflow.
        if (record.level < 0 || record.level > depth || length < 0 ||
            length > (Stream->Size() - Stream->Position()) / static_cast<Int64>(sizeof(wchar_t)))
            throw invalid(at);
        record.text.resize(static_cast<size_t>(length));
        if (length) Stream->ReadBuffer(record.text.data(), length * static_cast<Integer>(sizeof(wchar_t)));
        depth = record.level + 1;
    }
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    std::vector<TTreeNode*> path;  // the last node read at each level
    for (const NodeRecord& record : records) {
        TTreeNode* parent = record.level == 0 ? nullptr : path[static_cast<size_t>(record.level) - 1];
        TTreeNode* node = AddChild(parent, record.text);
        node->SetImageIndex(record.image);
        node->SetSelectedIndex(record.selected);
        node->SetStateIndex(record.state);
        // Cuts off the deeper levels of the previous branch. After levels 0, 1, 2, a node of level
        // 1 takes path[0] as parent, and path shrinks to one entry before the node is added as
        // path[1].
        path.resize(static_cast<size_t>(record.level));
        path.push_back(node);
    }
}

void TTreeNodes::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // The last argument says whether there is data to write, so an empty tree stores no Data
    // property.
    Filer->DefineBinaryProperty(
        L"Data", [this](TStream* stream) { ReadData(stream); }, [this](TStream* stream) { WriteData(stream); },
        !roots_.empty());
}
