// The tree view: its class, window, properties and events, and sorting its nodes.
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

// Runs a system tree view window as a mirror of the node tree that items_ owns, so nodes,
// selection and indent outlive any one window. CreateParams turns the style fields into window
// styles, CreateWnd fills the new window, and DestroyWnd reads the selection back before the
// handles go. Most property setters store a field and rebuild the window along that path. While a
// window exists it holds the current selection; otherwise savedSelection_ does. Notices to
// handlers pass through small virtual methods, and sorting orders the owned lists first, then
// makes the window follow.
QV_DEFINE_CLASS(TCustomTreeView) {}

// Property entries bind accessors of this class, while Publish entries only name inherited
// members. The defaults repeat the initial values in the field declarations and the constructor,
// so the two must change together. MultiSelect, ChangeDelay, OnCompare and the custom-draw events
// are among those not listed here and are set from code.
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
    // An event is a plain public member, so the same member pointer serves for both reading and
    // writing.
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

// --- TCustomTreeView ---------------------------------------------------------

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner), items_(std::make_unique<TTreeNodes>(this)), canvas_(std::make_unique<TControlCanvas>()) {
    canvas_->SetControl(this);
    controlStyle_ = TControlStyle{csDoubleClicks, csCaptureMouse};
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    // Together with the tab stop above, this sets the state that TTreeView declares as its
    // defaults for ParentColor and TabStop.
    SetParentColor(false);
    SetColor(clWindow);
    // The tree view window class must be registered before CreateSubClass can build on
    // WC_TREEVIEWW.
    EnsureCommonControlClasses(ICC_TREEVIEW_CLASSES);
}

TCustomTreeView::~TCustomTreeView() {
    // Dropping both lists first cancels their free notifications, so neither list keeps a
    // reference to a dead control.
    SetImages(nullptr);
    SetStateImages(nullptr);
    // The nodes go before the window so that no notification meets a freed node.
    destroyingWindow_ = true;
    // The window is destroyed while the nodes are still alive; items_ then frees them with no
    // window left to update.
    if (HandleAllocated()) DestroyWindowHandle();
    // Released by hand because members die in reverse order of declaration: left alone, the nodes
    // would outlast selections_ and canvas_, which are declared after items_.
    items_.reset();
    canvas_->FreeHandle();
}

// These fields are read only when a window is created, which is why their setters rebuild it.
// Three map in reverse: readOnly_, hideSelection_ and toolTips_ add a style when they are false.
// The system ignores full-row selection while lines are shown, so rowSelect_ takes effect only
// with showLines_ off.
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
    // Without these two class styles a resize repaints only the newly exposed area instead of the
    // whole tree, which reduces flicker.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomTreeView::CreateWnd() {
    TWinControl::CreateWnd();
    HWND wnd = WindowHandle();
    SendMessageW(wnd, TVM_SETINDENT, indent_, 0);
    UpdateImageList(images_, TVSIL_NORMAL);
    UpdateImageList(stateImages_, TVSIL_STATE);
    // Nodes get their item handles here, so the selection steps below must come after it.
    items_->FillWindow();
    if (savedSelection_) {
        SendMessageW(wnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(savedSelection_->handle_));
        // From here on the window's caret is the selection, and Selected asks the window instead
        // of this field.
        savedSelection_ = nullptr;
    }
    // A new window knows nothing of the earlier multi-selection, so its marks are set again from
    // selections_, which survives the rebuild.
    for (TTreeNode* node : selections_) MarkSelected(node, true);
}

void TCustomTreeView::DestroyWnd() {
    // Must come first: Selected asks the window, which is gone after the inherited call, and
    // CreateWnd restores the caret from this field.
    savedSelection_ = Selected();
    changeTimerRunning_ = false;
    items_->ForgetHandles();
    destroyingWindow_ = true;
    // The flag covers just the inherited call and is cleared even if that call throws.
    TScopeExit restore([&] { destroyingWindow_ = false; });
    TWinControl::DestroyWnd();
}

TTreeNode* TCustomTreeView::Selected() {
    if (!HandleAllocated()) return savedSelection_;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(WindowHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    return items_->GetNode(item);
}

// Without a window the node is only remembered and CanChange is not asked. With one, the window
// sends its usual selection notifications; nullptr removes the caret.
void TCustomTreeView::SetSelected(TTreeNode* Value) {
    if (!HandleAllocated()) {
        savedSelection_ = Value;
        return;
    }
    SendMessageW(WindowHandle(), TVM_SELECTITEM, TVGN_CARET,
                 reinterpret_cast<LPARAM>(Value ? Value->handle_ : nullptr));
}

TTreeNode* TCustomTreeView::TopItem() {
    // With no window there is no scroll position, so the first top-level node stands in.
    if (!HandleAllocated()) return items_->GetFirstNode();
    return items_->GetNode(
        reinterpret_cast<HTREEITEM>(SendMessageW(WindowHandle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

// X and Y are client coordinates. The hit counts across the node's whole row, including the
// indent, the button and the blank space right of the text; a point below the last node gives
// nullptr.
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

// Recursing from each top-level node reaches the whole tree, since every other node lies below one
// of them.
void TCustomTreeView::FullExpand() {
    for (const auto& node : items_->roots_) node->Expand(true);
}

bool TCustomTreeView::IsEditing() {
    // The edit control exists only while a label is being edited, so its presence is the answer.
    return HandleAllocated() && SendMessageW(WindowHandle(), TVM_GETEDITCONTROL, 0, 0) != 0;
}

// Kind tells the normal list from the state list. Without a window nothing is sent, as CreateWnd
// passes on both lists later; a null List detaches the present one.
void TCustomTreeView::UpdateImageList(TImageList* List, WPARAM Kind) {
    if (!HandleAllocated()) return;
    SendMessageW(WindowHandle(), TVM_SETIMAGELIST, Kind, reinterpret_cast<LPARAM>(List ? List->Handle() : nullptr));
}

void TCustomTreeView::SetImages(TImageList* Value) {
    if (images_ == Value) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = Value;
    // Registers for the opRemove notice on which Notification clears the pointer to a list that is
    // being destroyed.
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

// The two checks are independent because one image list may serve as both Images and StateImages;
// each clears its field before the window is told to drop the list.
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

// An unchanged value returns early, since a rebuild destroys the window and inserts every node
// again. Selection and indent come through it by way of DestroyWnd and CreateWnd.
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
    // The system raises an indent below its minimum, so the value read may differ from the one
    // set. Storing it gives a re-created window the same width.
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

// The answer starts as true, so a missing handler permits the change and a handler must clear the
// flag to refuse it. CanExpand and CanCollapse work alike.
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

// The class is settled on first use and copied, so a class chosen by the handler holds for this
// one node and the next call starts from nodeClass_ again. The new node is not yet in any list;
// placing it is up to the caller.
TTreeNode* TCustomTreeView::CreateNode() {
    if (!nodeClass_) nodeClass_ = TTreeNodeClass::Of<TTreeNode>();
    TTreeNodeClass nodeClass = nodeClass_;
    if (OnCreateNodeClass.Assigned()) OnCreateNodeClass(this, nodeClass);
    return nodeClass.Create(items_.get());
}

// --- Sorting -----------------------------------------------------------------

Integer TCustomTreeView::Compare(TTreeNode* Node1, TTreeNode* Node2) {
    Integer result = 0;
    // A handler decides alone, whatever sortType_ says, and its result stays 0 (equal) if it sets
    // nothing.
    if (OnCompare.Assigned()) {
        OnCompare(this, Node1, Node2, 0, result);
        return result;
    }
    if (sortType_ == stData) {
        // Data pointers are ordered by address as unsigned numbers, so null comes first. They are
        // compared rather than subtracted, because a 64-bit difference may not fit an Integer.
        const auto d1 = reinterpret_cast<uintptr_t>(Node1->data_), d2 = reinterpret_cast<uintptr_t>(Node2->data_);
        return d1 < d2 ? -1 : d1 > d2 ? 1 : 0;
    }
    // Reached for every sort type but stData, including stNone when AlphaSort is called directly.
    return AnsiCompareText(Node1->text_, Node2->text_);
}

// Sorts once, at the change; going to stNone leaves the nodes in their present order.
void TCustomTreeView::SetSortType(TSortType Value) {
    if (sortType_ == Value) return;
    sortType_ = Value;
    if (Value != stNone) AlphaSort();
}

void TCustomTreeView::AlphaSort() { SortChildren(nullptr, true); }

// Sorts the children of Parent, or the top level for nullptr, and with Recurse each level below.
void TCustomTreeView::SortChildren(TTreeNode* Parent, bool Recurse) {
    TTreeNodeList& siblings = items_->SiblingsOf(Parent);
    // The order is found on a copy, so a compare handler that throws leaves
    // the list as it was; the nodes then move into that order.
    std::vector<std::pair<TTreeNode*, size_t>> order;
    order.reserve(siblings.size());
    for (size_t i = 0; i < siblings.size(); ++i) order.emplace_back(siblings[i].get(), i);
    // Equal nodes keep their order, so sorting again moves nothing. An OnCompare handler must be
    // consistent: if a comes before b, then b must not come before a, or the sort is undefined.
    std::stable_sort(order.begin(), order.end(),
                     [this](const auto& a, const auto& b) { return Compare(a.first, b.first) < 0; });
    TTreeNodeList sorted;
    sorted.reserve(siblings.size());
    // Each entry carries its old position, so ownership moves without a search. For c, a, b the
    // order is (a,1), (b,2), (c,0), and slots 1, 2 and 0 are moved in turn. The emptied slots
    // leave with the swap, so no node is freed.
    for (const auto& entry : order) sorted.push_back(std::move(siblings[entry.second]));
    siblings.swap(sorted);
    // A parent without a handle is not in the window, so only its list is sorted.
    if (HandleAllocated() && (!Parent || Parent->handle_)) {
        // The window takes the order of the list.
        TVSORTCB sort{};
        sort.hParent = Parent ? Parent->handle_ : TVI_ROOT;
        // The window passes back the node pointers stored with its items. Index reads a node's
        // place in the list, so the swap must already be done; indexes 0 and 2 give -2, which puts
        // the first node ahead.
        sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM) -> int {
            return reinterpret_cast<TTreeNode*>(a)->Index() - reinterpret_cast<TTreeNode*>(b)->Index();
        };
        SendMessageW(WindowHandle(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
    }
    // The recursion reorders only the child lists, never the one being walked, and ends at nodes
    // whose list is empty.
    if (Recurse)
        for (const auto& node : siblings) SortChildren(node.get(), true);
}
