// Tree nodes, their list and the tree view.
#include "framework/vcl/tree_view.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/native_control.h"

QV_DEFINE_CLASS(TTreeNode) {}

QV_DEFINE_CLASS(TTreeNodes) {}

QV_DEFINE_CLASS(TCustomTreeView) {}

QV_DEFINE_CLASS(TTreeView) {
    c.Publish({L"Align", L"Anchors"});
    c.Property(L"AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand).Default(false);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderStyle", &TTreeView::BorderStyle, &TTreeView::SetBorderStyle).Default(bsSingle);
    c.Publish({L"Color", L"Ctl3D", L"Constraints", L"DragKind", L"DragCursor", L"DragMode", L"Enabled", L"Font"});
    c.Property(L"HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(true);
    c.Property(L"HotTrack", &TTreeView::HotTrack, &TTreeView::SetHotTrack).Default(false);
    c.Property(L"Images", &TTreeView::Images, &TTreeView::SetImages);
    c.Property(L"Indent", &TTreeView::Indent, &TTreeView::SetIndent).Default(19);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(false);
    c.Property(L"RowSelect", &TTreeView::RowSelect, &TTreeView::SetRowSelect).Default(false);
    c.Property(L"ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons).Default(true);
    c.Publish(L"ShowHint");
    c.Property(L"ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines).Default(true);
    c.Property(L"ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot).Default(true);
    c.Property(L"SortType", &TTreeView::SortType, &TTreeView::SetSortType).Default(stNone);
    c.Property(L"StateImages", &TTreeView::StateImages, &TTreeView::SetStateImages);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    c.Property(L"ToolTips", &TTreeView::ToolTips, &TTreeView::SetToolTips).Default(true);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TTreeView::OnChange, &TTreeView::OnChange);
    c.Property(L"OnChanging", &TTreeView::OnChanging, &TTreeView::OnChanging);
    c.Publish(L"OnClick");
    c.Property(L"OnCollapsed", &TTreeView::OnCollapsed, &TTreeView::OnCollapsed);
    c.Property(L"OnCollapsing", &TTreeView::OnCollapsing, &TTreeView::OnCollapsing);
    c.Publish({L"OnContextPopup", L"OnDblClick"});
    c.Property(L"OnDeletion", &TTreeView::OnDeletion, &TTreeView::OnDeletion);
    c.Publish({L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnEdited", &TTreeView::OnEdited, &TTreeView::OnEdited);
    c.Property(L"OnEditing", &TTreeView::OnEditing, &TTreeView::OnEditing);
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Property(L"OnExpanding", &TTreeView::OnExpanding, &TTreeView::OnExpanding);
    c.Property(L"OnExpanded", &TTreeView::OnExpanded, &TTreeView::OnExpanded);
    c.Publish({L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    c.Publish(L"OnStartDrag");
    // The nodes come last, after the handlers their reading may call.
    c.Property(L"Items", &TTreeView::Items, &TTreeView::SetItems);
}

// --- TTreeNode ---------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* AOwner) : owner_(AOwner) {}

TTreeNode::~TTreeNode() {
    for (TTreeNode* child : children_) delete child;
}

TCustomTreeView* TTreeNode::TreeView() const { return owner_->Owner(); }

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
    item.state = INDEXTOSTATEIMAGEMASK(stateIndex_ >= 0 ? stateIndex_ : 0) |
                 INDEXTOOVERLAYMASK(overlayIndex_ >= 0 ? overlayIndex_ + 1 : 0);
    SendMessageW(view->WindowHandle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const String& Value) {
    if (text_ == Value) return;
    text_ = Value;
    UpdateItem(TVIF_TEXT);
    TCustomTreeView* view = TreeView();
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
    return children_[static_cast<size_t>(Index)];
}

Integer TTreeNode::Level() const {
    Integer level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_) ++level;
    return level;
}

Integer TTreeNode::Index() const {
    const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
    return static_cast<Integer>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

Integer TTreeNode::AbsoluteIndex() const {
    Integer index = 0;
    for (const TTreeNode* n = GetPrev(); n; n = n->GetPrev()) ++index;
    return index;
}

TTreeNode* TTreeNode::getNextSibling() const {
    const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
    const Integer i = Index();
    return i + 1 < static_cast<Integer>(siblings.size()) ? siblings[static_cast<size_t>(i) + 1] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    const auto& siblings = parent_ ? parent_->children_ : owner_->roots_;
    const Integer i = Index();
    return i > 0 ? siblings[static_cast<size_t>(i) - 1] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
    if (!children_.empty()) return children_.front();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* next = n->getNextSibling()) return next;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* prev = getPrevSibling();
    if (!prev) return parent_;
    while (!prev->children_.empty()) prev = prev->children_.back();
    return prev;
}

bool TTreeNode::HasAsParent(TTreeNode* Value) const {
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (p == Value) return true;
    return false;
}

bool TTreeNode::Expanded() const {
    TCustomTreeView* view = TreeView();
    if (handle_ && view && view->HandleAllocated())
        return (SendMessageW(view->WindowHandle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(handle_), TVIS_EXPANDED) &
                TVIS_EXPANDED) != 0;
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
        for (TTreeNode* child : children_) child->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
    TCustomTreeView* view = TreeView();
    if (handle_ && view && view->HandleAllocated())
        SendMessageW(view->WindowHandle(), TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(handle_));
    else
        expanded_ = false;
    if (Recurse)
        for (TTreeNode* child : children_) child->Collapse(true);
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

bool TTreeNode::Focused() const { return Selected() && TreeView()->Focused(); }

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
        if (!SendMessageW(view->WindowHandle(), TVM_GETITEMRECT, TextOnly, reinterpret_cast<LPARAM>(&r))) r = RECT{};
    }
    return TRect(r.left, r.top, r.right, r.bottom);
}

void TTreeNode::Delete() { owner_->Delete(this); }

void TTreeNode::DeleteChildren() {
    while (!children_.empty()) owner_->Delete(children_.back());
}

// --- TTreeNodes --------------------------------------------------------------

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : owner_(AOwner) {}

TTreeNodes::~TTreeNodes() {
    for (TTreeNode* node : roots_) delete node;
}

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
    for (TTreeNode* child : Node->children_) InsertIntoWindow(child, TVI_LAST);
    if (Node->expanded_ && !Node->children_.empty())
        SendMessageW(owner_->WindowHandle(), TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(Node->handle_));
}

void TTreeNodes::FillWindow() {
    for (TTreeNode* node : roots_) InsertIntoWindow(node, TVI_LAST);
}

void TTreeNodes::ForgetHandles() {
    for (TTreeNode* n = GetFirstNode(); n; n = n->GetNext()) {
        n->expanded_ = n->Expanded();
        n->handle_ = nullptr;
    }
}

TTreeNode* TTreeNodes::InternalAdd(TTreeNode* Parent, Integer Position, const String& S, void* Ptr) {
    auto& siblings = SiblingsOf(Parent);
    std::unique_ptr<TTreeNode> made(owner_ ? owner_->CreateNode() : new TTreeNode(this));
    TTreeNode* node = made.get();
    node->parent_ = Parent;
    node->text_ = S;
    node->data_ = Ptr;
    if (Position < 0 || Position > static_cast<Integer>(siblings.size()))
        Position = static_cast<Integer>(siblings.size());
    siblings.insert(siblings.begin() + Position, node);
    made.release();  // the siblings own it now
    if (owner_ && owner_->HandleAllocated() && (!Parent || Parent->handle_)) {
        HTREEITEM after = Position == 0 ? TVI_FIRST : siblings[static_cast<size_t>(Position) - 1]->handle_;
        TScopeExit unlink([&] {
            siblings.erase(siblings.begin() + Position);
            delete node;
        });
        InsertIntoWindow(node, after);
        unlink.Dismiss();
    }
    if (owner_) {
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
    return InternalAdd(Sibling->parent_, Sibling->Index(), S, Ptr);
}

void TTreeNodes::Delete(TTreeNode* Node) {
    if (!Node || Node->owner_ != this) return;
    Node->deleting_ = true;
    // Children go first, each told of its deletion.
    while (!Node->children_.empty()) Delete(Node->children_.back());
    if (owner_) {
        owner_->Delete(Node);
        owner_->ForgetNode(Node);
    }
    auto& siblings = SiblingsOf(Node->parent_);
    siblings.erase(std::find(siblings.begin(), siblings.end(), Node));
    if (Node->handle_ && owner_ && owner_->HandleAllocated())
        SendMessageW(owner_->WindowHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Node->handle_));
    delete Node;
}

void TTreeNodes::Clear() {
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    while (!roots_.empty()) Delete(roots_.back());
}

void TTreeNodes::BeginUpdate() {
    if (updateCount_++ == 0 && owner_ && owner_->HandleAllocated())
        SendMessageW(owner_->WindowHandle(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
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
    if (source == this) return;
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    std::function<void(TTreeNode*, TTreeNode*)> copy = [&](TTreeNode* from, TTreeNode* parent) {
        TTreeNode* node = AddChildObject(parent, from->text_, from->data_);
        node->Assign(from);
        for (TTreeNode* child : from->children_) copy(child, node);
    };
    for (TTreeNode* root : source->roots_) copy(root, nullptr);
}

namespace {

void WriteInt(TStream* stream, Integer value) { stream->WriteBuffer(&value, sizeof(value)); }

Integer ReadInt(TStream* stream) {
    Integer value = 0;
    stream->ReadBuffer(&value, sizeof(value));
    return value;
}

}  // namespace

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
    const Integer count = ReadInt(Stream);
    if (count < 0) throw EReadError(L"Tree node data is not valid");
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    std::vector<TTreeNode*> path;  // the last node read at each level
    for (Integer i = 0; i < count; ++i) {
        const Integer level = ReadInt(Stream);
        const Integer image = ReadInt(Stream);
        const Integer selected = ReadInt(Stream);
        const Integer state = ReadInt(Stream);
        const Integer length = ReadInt(Stream);
        if (level < 0 || level > static_cast<Integer>(path.size()) || length < 0 || length > 0xFFFFF)
            throw EReadError(L"Tree node data is not valid");
        String text(static_cast<size_t>(length), L'\0');
        if (length) Stream->ReadBuffer(text.data(), length * static_cast<Integer>(sizeof(wchar_t)));
        TTreeNode* parent = level == 0 ? nullptr : path[static_cast<size_t>(level) - 1];
        TTreeNode* node = AddChild(parent, text);
        node->SetImageIndex(image);
        node->SetSelectedIndex(selected);
        node->SetStateIndex(state);
        path.resize(static_cast<size_t>(level));
        path.push_back(node);
    }
}

void TTreeNodes::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        L"Data", [this](TStream* stream) { ReadData(stream); }, [this](TStream* stream) { WriteData(stream); },
        !roots_.empty());
}

// --- TCustomTreeView ---------------------------------------------------------

namespace {

// The timer that fires OnChange ChangeDelay milliseconds after the last change.
constexpr UINT_PTR kChangeTimer = 1;

}  // namespace

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TTreeNodes>(this)), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
    controlStyle_ = TControlStyle{csDoubleClicks, csCaptureMouse};
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    EnsureCommonControlClasses(ICC_TREEVIEW_CLASSES);
}

TCustomTreeView::~TCustomTreeView() {
    SetImages(nullptr);
    SetStateImages(nullptr);
    // The nodes go before the window so that no notification meets a freed node.
    destroyingWindow_ = true;
    if (HandleAllocated()) DestroyWindowHandle();
    items_.reset();
    canvas_->FreeHandle();
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, WC_TREEVIEWW);
    if (showButtons_) Params.Style |= TVS_HASBUTTONS;
    if (showLines_) Params.Style |= TVS_HASLINES;
    if (showRoot_) Params.Style |= TVS_LINESATROOT;
    if (!readOnly_) Params.Style |= TVS_EDITLABELS;
    if (!hideSelection_) Params.Style |= TVS_SHOWSELALWAYS;
    if (hotTrack_) Params.Style |= TVS_TRACKSELECT;
    if (rowSelect_) Params.Style |= TVS_FULLROWSELECT;
    if (!toolTips_) Params.Style |= TVS_NOTOOLTIPS;
    if (autoExpand_) Params.Style |= TVS_SINGLEEXPAND;
    AddBorderStyle(Params, borderStyle_);
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomTreeView::CreateWnd() {
    TWinControl::CreateWnd();
    HWND wnd = WindowHandle();
    SendMessageW(wnd, TVM_SETINDENT, indent_, 0);
    UpdateImageList(images_, TVSIL_NORMAL);
    UpdateImageList(stateImages_, TVSIL_STATE);
    items_->FillWindow();
    if (savedSelection_) {
        SendMessageW(wnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(savedSelection_->handle_));
        savedSelection_ = nullptr;
    }
    for (TTreeNode* node : selections_) MarkSelected(node, true);
}

void TCustomTreeView::DestroyWnd() {
    savedSelection_ = Selected();
    changeTimerRunning_ = false;
    items_->ForgetHandles();
    destroyingWindow_ = true;
    TScopeExit restore([&] { destroyingWindow_ = false; });
    TWinControl::DestroyWnd();
}

TTreeNode* TCustomTreeView::Selected() {
    if (!HandleAllocated()) return savedSelection_;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(WindowHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    return items_->GetNode(item);
}

void TCustomTreeView::SetSelected(TTreeNode* Value) {
    if (!HandleAllocated()) {
        savedSelection_ = Value;
        return;
    }
    SendMessageW(WindowHandle(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(Value ? Value->handle_ : nullptr));
}

TTreeNode* TCustomTreeView::TopItem() {
    if (!HandleAllocated()) return items_->GetFirstNode();
    return items_->GetNode(
        reinterpret_cast<HTREEITEM>(SendMessageW(WindowHandle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

TTreeNode* TCustomTreeView::GetNodeAt(Integer X, Integer Y) {
    TVHITTESTINFO info{};
    info.pt = POINT{X, Y};
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
    if (!item || !(info.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT | TVHT_ONITEMINDENT | TVHT_ONITEMBUTTON)))
        return nullptr;
    return items_->GetNode(item);
}

THitTests TCustomTreeView::GetHitTestInfoAt(Integer X, Integer Y) {
    TVHITTESTINFO info{};
    info.pt = POINT{X, Y};
    SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    THitTests result;
    if (info.flags & TVHT_ABOVE) result += htAbove;
    if (info.flags & TVHT_BELOW) result += htBelow;
    if (info.flags & TVHT_NOWHERE) result += htNowhere;
    if ((info.flags & TVHT_ONITEM) == TVHT_ONITEM) result += htOnItem;
    if (info.flags & TVHT_ONITEMBUTTON) result += htOnButton;
    if (info.flags & TVHT_ONITEMICON) result += htOnIcon;
    if (info.flags & TVHT_ONITEMINDENT) result += htOnIndent;
    if (info.flags & TVHT_ONITEMLABEL) result += htOnLabel;
    if (info.flags & TVHT_ONITEMRIGHT) result += htOnRight;
    if (info.flags & TVHT_ONITEMSTATEICON) result += htOnStateIcon;
    if (info.flags & TVHT_TOLEFT) result += htToLeft;
    if (info.flags & TVHT_TORIGHT) result += htToRight;
    return result;
}

void TCustomTreeView::FullExpand() {
    for (TTreeNode* node : items_->roots_) node->Expand(true);
}

void TCustomTreeView::FullCollapse() {
    for (TTreeNode* node : items_->roots_) node->Collapse(true);
}

bool TCustomTreeView::IsEditing() {
    return HandleAllocated() && SendMessageW(WindowHandle(), TVM_GETEDITCONTROL, 0, 0) != 0;
}

void TCustomTreeView::UpdateImageList(TImageList* List, WPARAM Kind) {
    if (!HandleAllocated()) return;
    SendMessageW(WindowHandle(), TVM_SETIMAGELIST, Kind, reinterpret_cast<LPARAM>(List ? List->Handle() : nullptr));
}

void TCustomTreeView::SetImages(TImageList* Value) {
    if (images_ == Value) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = Value;
    if (Value) Value->FreeNotification(this);
    UpdateImageList(Value, TVSIL_NORMAL);
}

void TCustomTreeView::SetStateImages(TImageList* Value) {
    if (stateImages_ == Value) return;
    if (stateImages_) stateImages_->RemoveFreeNotification(this);
    stateImages_ = Value;
    if (Value) Value->FreeNotification(this);
    UpdateImageList(Value, TVSIL_STATE);
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == images_) {
        images_ = nullptr;
        UpdateImageList(nullptr, TVSIL_NORMAL);
    }
    if (AComponent == stateImages_) {
        stateImages_ = nullptr;
        UpdateImageList(nullptr, TVSIL_STATE);
    }
}

#define QV_TREE_STYLE_SETTER(Setter, field)    \
    void TCustomTreeView::Setter(bool Value) { \
        if (field == Value) return;            \
        field = Value;                         \
        RecreateWnd();                         \
    }
QV_TREE_STYLE_SETTER(SetShowButtons, showButtons_)
QV_TREE_STYLE_SETTER(SetShowLines, showLines_)
QV_TREE_STYLE_SETTER(SetShowRoot, showRoot_)
QV_TREE_STYLE_SETTER(SetReadOnly, readOnly_)
QV_TREE_STYLE_SETTER(SetHideSelection, hideSelection_)
QV_TREE_STYLE_SETTER(SetHotTrack, hotTrack_)
QV_TREE_STYLE_SETTER(SetRowSelect, rowSelect_)
QV_TREE_STYLE_SETTER(SetToolTips, toolTips_)
QV_TREE_STYLE_SETTER(SetAutoExpand, autoExpand_)
#undef QV_TREE_STYLE_SETTER

Integer TCustomTreeView::Indent() {
    if (HandleAllocated()) indent_ = static_cast<Integer>(SendMessageW(WindowHandle(), TVM_GETINDENT, 0, 0));
    return indent_;
}

void TCustomTreeView::SetIndent(Integer Value) {
    indent_ = Value;
    if (HandleAllocated()) SendMessageW(WindowHandle(), TVM_SETINDENT, Value, 0);
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
    if (borderStyle_ == Value) return;
    borderStyle_ = Value;
    RecreateWnd();
}

bool TCustomTreeView::CanChange(TTreeNode* Node) {
    bool allow = true;
    if (OnChanging.Assigned()) OnChanging(this, Node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
    if (OnChange.Assigned()) OnChange(this, Node);
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
    bool allow = true;
    if (OnExpanding.Assigned()) OnExpanding(this, Node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* Node) {
    if (OnExpanded.Assigned()) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
    bool allow = true;
    if (OnCollapsing.Assigned()) OnCollapsing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
    if (OnCollapsed.Assigned()) OnCollapsed(this, Node);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
    if (OnDeletion.Assigned()) OnDeletion(this, Node);
}

void TCustomTreeView::Added(TTreeNode* Node) {
    if (OnAddition.Assigned()) OnAddition(this, Node);
}

void TCustomTreeView::CancelEdit(TTreeNode* Node) {
    if (OnCancelEdit.Assigned()) OnCancelEdit(this, Node);
}

void TCustomTreeView::GetImageIndex(TTreeNode* Node) {
    if (OnGetImageIndex.Assigned()) OnGetImageIndex(this, Node);
}

void TCustomTreeView::GetSelectedIndex(TTreeNode* Node) {
    if (OnGetSelectedIndex.Assigned()) OnGetSelectedIndex(this, Node);
}

TTreeNode* TCustomTreeView::CreateNode() {
    if (!nodeClass_) nodeClass_ = TTreeNodeClass::Of<TTreeNode>();
    TTreeNodeClass nodeClass = nodeClass_;
    if (OnCreateNodeClass.Assigned()) OnCreateNodeClass(this, nodeClass);
    return nodeClass.Create(items_.get());
}

// --- Sorting -----------------------------------------------------------------

Integer TCustomTreeView::Compare(TTreeNode* Node1, TTreeNode* Node2) {
    Integer result = 0;
    if (OnCompare.Assigned()) {
        OnCompare(this, Node1, Node2, 0, result);
        return result;
    }
    if (sortType_ == stData) {
        const auto d1 = reinterpret_cast<uintptr_t>(Node1->data_), d2 = reinterpret_cast<uintptr_t>(Node2->data_);
        return d1 < d2 ? -1 : d1 > d2 ? 1 : 0;
    }
    return AnsiCompareText(Node1->text_, Node2->text_);
}

void TCustomTreeView::SetSortType(TSortType Value) {
    if (sortType_ == Value) return;
    sortType_ = Value;
    if (Value != stNone) AlphaSort();
}

void TCustomTreeView::AlphaSort() { SortChildren(nullptr, true); }

void TCustomTreeView::SortChildren(TTreeNode* Parent, bool Recurse) {
    auto& siblings = items_->SiblingsOf(Parent);
    std::stable_sort(siblings.begin(), siblings.end(),
                     [this](TTreeNode* a, TTreeNode* b) { return Compare(a, b) < 0; });
    if (HandleAllocated() && (!Parent || Parent->handle_)) {
        // The window takes the order of the list.
        TVSORTCB sort{};
        sort.hParent = Parent ? Parent->handle_ : TVI_ROOT;
        sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM) -> int {
            return reinterpret_cast<TTreeNode*>(a)->Index() - reinterpret_cast<TTreeNode*>(b)->Index();
        };
        SendMessageW(WindowHandle(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
    }
    if (Recurse)
        for (TTreeNode* node : siblings) SortChildren(node, true);
}

// --- Multi-selection -----------------------------------------------------------

void TCustomTreeView::SetMultiSelect(bool Value) {
    if (multiSelect_ == Value) return;
    multiSelect_ = Value;
    if (!Value) ClearSelection(true);
}

void TCustomTreeView::SetMultiSelectStyle(TMultiSelectStyle Value) { multiSelectStyle_ = Value; }

void TCustomTreeView::MarkSelected(TTreeNode* Node, bool Value) {
    if (!Node || !Node->handle_ || !HandleAllocated()) return;
    TVITEMW item{};
    item.mask = TVIF_STATE | TVIF_HANDLE;
    item.hItem = Node->handle_;
    item.stateMask = TVIS_SELECTED;
    item.state = Value ? TVIS_SELECTED : 0;
    SendMessageW(WindowHandle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

Integer TCustomTreeView::SelectionCount() {
    if (!multiSelect_) return Selected() ? 1 : 0;
    return static_cast<Integer>(selections_.size());
}

TTreeNode* TCustomTreeView::Selections(Integer Index) {
    if (Index < 0 || Index >= SelectionCount())
        throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return multiSelect_ ? selections_[static_cast<size_t>(Index)] : Selected();
}

void TCustomTreeView::SetSelections(const std::vector<TTreeNode*>& Nodes) {
    std::vector<TTreeNode*> nodes;
    for (TTreeNode* node : Nodes)
        if (node && !node->deleting_ && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
            nodes.push_back(node);
    for (TTreeNode* node : selections_)
        if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) MarkSelected(node, false);
    selections_ = nodes;
    {
        settingSelection_ = true;
        TScopeExit done([&] { settingSelection_ = false; });
        SetSelected(nodes.empty() ? nullptr : nodes.front());
    }
    for (size_t i = 1; i < nodes.size(); ++i) MarkSelected(nodes[i], true);
}

bool TCustomTreeView::QualifiesForSelection(TTreeNode* Node, TTreeNode* Primary) {
    if (multiSelectStyle_.Contains(msVisibleOnly) && !Node->IsVisible()) return false;
    if (multiSelectStyle_.Contains(msSiblingOnly) && Primary && Node->parent_ != Primary->parent_) return false;
    return true;
}

void TCustomTreeView::SelectRange(TTreeNode* From, TTreeNode* To) {
    std::vector<TTreeNode*> range;
    const bool forward = From->AbsoluteIndex() <= To->AbsoluteIndex();
    for (TTreeNode* n = From; n; n = forward ? n->GetNext() : n->GetPrev()) {
        if (QualifiesForSelection(n, From)) range.push_back(n);
        if (n == To) break;
    }
    // The clicked node becomes the selected one; the anchor stays.
    auto it = std::find(range.begin(), range.end(), To);
    if (it != range.end()) std::rotate(range.begin(), it, it + 1);
    SetSelections(range);
}

void TCustomTreeView::Select(TTreeNode* Node, TShiftState Shift) {
    if (!Node) return;
    if (!multiSelect_) {
        SetSelected(Node);
        return;
    }
    if (Shift.Contains(ssCtrl) && multiSelectStyle_.Contains(msControlSelect)) {
        if (Node->MultiSelected())
            Deselect(Node);
        else
            Subselect(Node, true);
        shiftAnchor_ = Node;
        return;
    }
    if (Shift.Contains(ssShift) && multiSelectStyle_.Contains(msShiftSelect)) {
        TTreeNode* anchor = shiftAnchor_ ? shiftAnchor_ : Selected();
        if (anchor) {
            SelectRange(anchor, Node);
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
    shiftAnchor_ = selections_.empty() ? nullptr : selections_.front();
}

void TCustomTreeView::Select(TList* Nodes) {
    std::vector<TTreeNode*> nodes;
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
    std::vector<TTreeNode*> rest = selections_;
    rest.erase(rest.begin() + (it - selections_.begin()));
    MarkSelected(Node, false);
    SetSelections(rest);
}

void TCustomTreeView::Subselect(TTreeNode* Node, bool Validate) {
    if (!multiSelect_) throw ETreeViewError(L"Multiselect mode must be on for this feature");
    if (!Node || Node->deleting_) return;
    std::vector<TTreeNode*> nodes = selections_;
    if (std::find(nodes.begin(), nodes.end(), Node) == nodes.end()) nodes.push_back(Node);
    if (Validate) {
        TTreeNode* primary = nodes.front();
        std::erase_if(nodes, [&](TTreeNode* n) { return n != primary && !QualifiesForSelection(n, primary); });
    }
    SetSelections(nodes);
}

void TCustomTreeView::ClearSelection(bool KeepPrimary) {
    TTreeNode* primary = multiSelect_ ? (selections_.empty() ? nullptr : selections_.front()) : Selected();
    for (TTreeNode* node : selections_)
        if (node != primary) MarkSelected(node, false);
    selections_.clear();
    if (KeepPrimary && primary) {
        if (multiSelect_) selections_.push_back(primary);
        return;
    }
    settingSelection_ = true;
    TScopeExit done([&] { settingSelection_ = false; });
    SetSelected(nullptr);
}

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

void TCustomTreeView::ForgetNode(TTreeNode* Node) {
    if (savedSelection_ == Node) savedSelection_ = nullptr;
    if (shiftAnchor_ == Node) shiftAnchor_ = nullptr;
    std::erase(selections_, Node);
}

// --- Input ---------------------------------------------------------------------

void TCustomTreeView::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        if (multiSelect_ && HandleAllocated()) {
            // The keys as the thread sees them with this message.
            const TShiftState keys = KeyboardStateToShiftState();
            TShiftState shift;
            if (keys.Contains(ssCtrl)) shift += ssCtrl;
            if (keys.Contains(ssShift)) shift += ssShift;
            const Integer x = static_cast<short>(LOWORD(Message.LParam));
            const Integer y = static_cast<short>(HIWORD(Message.LParam));
            TTreeNode* node = shift.Empty() ? nullptr : GetNodeAt(x, y);
            if (node && !GetHitTestInfoAt(x, y).Contains(htOnButton)) {
                if (CanFocus()) SetFocus();
                Select(node, shift);
                return;
            }
        }
        break;
    case WM_TIMER:
        if (Message.WParam == kChangeTimer) {
            ChangeTimerFired();
            return;
        }
        break;
    default: break;
    }
    TWinControl::WndProc(Message);
}

void TCustomTreeView::ChangeTimerFired() {
    if (HandleAllocated()) KillTimer(WindowHandle(), kChangeTimer);
    if (!changeTimerRunning_) return;
    changeTimerRunning_ = false;
    Change(Selected());
}

// --- Custom drawing ----------------------------------------------------------------

bool TCustomTreeView::IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage) {
    if (Target == dtControl) return (Stage == cdPrePaint && OnCustomDraw.Assigned()) || OnAdvancedCustomDraw.Assigned();
    return (Stage == cdPrePaint && OnCustomDrawItem.Assigned()) || OnAdvancedCustomDrawItem.Assigned();
}

bool TCustomTreeView::CustomDraw(const TRect& ARect, TCustomDrawStage Stage) {
    bool defaultDraw = true;
    if (Stage == cdPrePaint && OnCustomDraw.Assigned()) OnCustomDraw(this, ARect, defaultDraw);
    if (OnAdvancedCustomDraw.Assigned()) OnAdvancedCustomDraw(this, ARect, Stage, defaultDraw);
    return defaultDraw;
}

bool TCustomTreeView::CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage,
                                     bool& PaintImages) {
    bool defaultDraw = true;
    if (Stage == cdPrePaint && OnCustomDrawItem.Assigned()) OnCustomDrawItem(this, Node, State, defaultDraw);
    if (OnAdvancedCustomDrawItem.Assigned())
        OnAdvancedCustomDrawItem(this, Node, State, Stage, PaintImages, defaultDraw);
    return defaultDraw;
}

void TCustomTreeView::CustomDrawNotify(TWMNotify& Message) {
    auto* draw = reinterpret_cast<NMTVCUSTOMDRAW*>(Message.NMHdr);
    NMCUSTOMDRAW& cd = draw->nmcd;
    Message.Result = CDRF_DODEFAULT;
    const TRect rect(cd.rc.left, cd.rc.top, cd.rc.right, cd.rc.bottom);
    switch (cd.dwDrawStage) {
    case CDDS_PREPAINT: {
        if (IsCustomDrawn(dtControl, cdPrePaint)) {
            TCanvasContextScope scope(*canvas_, cd.hdc);
            if (!CustomDraw(rect, cdPrePaint)) {
                Message.Result = CDRF_SKIPDEFAULT;
                return;
            }
        }
        if (IsCustomDrawn(dtItem, cdPrePaint) || IsCustomDrawn(dtItem, cdPostPaint))
            Message.Result |= CDRF_NOTIFYITEMDRAW;
        if (IsCustomDrawn(dtControl, cdPostPaint)) Message.Result |= CDRF_NOTIFYPOSTPAINT;
        break;
    }
    case CDDS_POSTPAINT: {
        TCanvasContextScope scope(*canvas_, cd.hdc);
        CustomDraw(rect, cdPostPaint);
        break;
    }
    case CDDS_ITEMPREPAINT:
    case CDDS_ITEMPOSTPAINT: {
        auto* node = reinterpret_cast<TTreeNode*>(cd.lItemlParam);
        if (!node) break;
        const TCustomDrawStage stage = cd.dwDrawStage == CDDS_ITEMPREPAINT ? cdPrePaint : cdPostPaint;
        const TCustomDrawState state = TCustomDrawState::FromBits(cd.uItemState & 0x1FFF);
        bool paintImages = true;
        bool defaultDraw = true;
        TColor textColor = clNone, backColor = clNone;
        {
            TCanvasContextScope scope(*canvas_, cd.hdc);
            canvas_->SetFont(Font());
            canvas_->Brush()->SetColor(Color());
            const TColor fontBefore = canvas_->Font()->Color(), brushBefore = canvas_->Brush()->Color();
            defaultDraw = CustomDrawItem(node, state, stage, paintImages);
            if (canvas_->Font()->Color() != fontBefore) textColor = canvas_->Font()->Color();
            if (canvas_->Brush()->Color() != brushBefore) backColor = canvas_->Brush()->Color();
        }
        if (stage == cdPostPaint) break;
        if (!defaultDraw) {
            Message.Result = CDRF_SKIPDEFAULT;
            break;
        }
        if (textColor != clNone) draw->clrText = ColorToRGB(textColor);
        if (backColor != clNone) draw->clrTextBk = ColorToRGB(backColor);
        // The item draws in the canvas's font, which lives on in the canvas.
        SelectObject(cd.hdc, canvas_->Font()->Handle());
        Message.Result = CDRF_NEWFONT;
        if (IsCustomDrawn(dtItem, cdPostPaint)) Message.Result |= CDRF_NOTIFYPOSTPAINT;
        break;
    }
    default: break;
    }
}

void TCustomTreeView::CNNotify(TWMNotify& Message) {
    NMHDR* header = Message.NMHdr;
    // While the window goes, its notifications speak of nodes that are kept.
    if (destroyingWindow_ || !items_) return;
    switch (header->code) {
    case TVN_SELCHANGINGW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
        Message.Result = CanChange(node) ? FALSE : TRUE;
        break;
    }
    case TVN_SELCHANGEDW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        auto* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
        if (multiSelect_ && !settingSelection_) {
            // The user moved the caret: it is the whole selection now.
            for (TTreeNode* other : selections_)
                if (other != node) MarkSelected(other, false);
            selections_.clear();
            if (node) selections_.push_back(node);
            shiftAnchor_ = node;
        }
        if (changeDelay_ > 0) {
            changeTimerRunning_ = true;
            SetTimer(WindowHandle(), kChangeTimer, static_cast<UINT>(changeDelay_), nullptr);
        } else {
            Change(node);
        }
        break;
    }
    case TVN_GETDISPINFOW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        auto* node = reinterpret_cast<TTreeNode*>(info->item.lParam);
        if (!node) break;
        if (info->item.mask & TVIF_IMAGE) {
            GetImageIndex(node);
            info->item.iImage = node->imageIndex_;
        }
        if (info->item.mask & TVIF_SELECTEDIMAGE) {
            GetSelectedIndex(node);
            info->item.iSelectedImage = node->selectedIndex_;
        }
        break;
    }
    case NM_CUSTOMDRAW: CustomDrawNotify(Message); break;
    case NM_RCLICK:
        if (rightClickSelect_) {
            const DWORD pos = GetMessagePos();
            const TPoint p = ScreenToClient(TPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))));
            if (TTreeNode* node = GetNodeAt(p.X, p.Y)) Select(node);
        }
        break;
    case TVN_ITEMEXPANDINGW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
        bool allow = true;
        if (info->action & TVE_EXPAND)
            allow = CanExpand(node);
        else if (info->action & TVE_COLLAPSE)
            allow = CanCollapse(node);
        Message.Result = allow ? FALSE : TRUE;
        break;
    }
    case TVN_ITEMEXPANDEDW: {
        auto* info = reinterpret_cast<NMTREEVIEWW*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(info->itemNew.lParam);
        if (info->action & TVE_EXPAND)
            Expand(node);
        else if (info->action & TVE_COLLAPSE)
            Collapse(node);
        break;
    }
    case TVN_BEGINLABELEDITW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        bool allow = !readOnly_;
        if (allow && OnEditing.Assigned()) OnEditing(this, reinterpret_cast<TTreeNode*>(info->item.lParam), allow);
        Message.Result = allow ? FALSE : TRUE;
        break;
    }
    case TVN_ENDLABELEDITW: {
        auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
        TTreeNode* node = reinterpret_cast<TTreeNode*>(info->item.lParam);
        if (!info->item.pszText) {
            CancelEdit(node);
            break;
        }
        String text = info->item.pszText;
        if (OnEdited.Assigned()) OnEdited(this, node, text);
        if (node) {
            node->text_ = text;
            node->UpdateItem(TVIF_TEXT);
        }
        Message.Result = FALSE;
        break;
    }
    case NM_CLICK: Click(); break;
    case NM_DBLCLK: DblClick(); break;
    default: break;
    }
}

void TCustomTreeView::Dispatch(TMessage& Message) {
    if (Message.Msg == CN_NOTIFY) {
        CNNotify(Crack<TWMNotify>(Message));
        return;
    }
    TWinControl::Dispatch(Message);
}
