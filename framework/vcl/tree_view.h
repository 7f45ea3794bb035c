// The tree view over the system's tree view window: nodes (TTreeNode) kept in
// TTreeNodes, mirrored into the window and kept when the window is re-created.
//
// Form files keep the nodes as the binary property "Data" of Items:
//   Int32 node count, then per node in tree order (parents before children):
//   Int32 level (0 for top-level nodes), Int32 ImageIndex, Int32 SelectedIndex,
//   Int32 StateIndex, Int32 text length in characters, the text as UTF-16.
// All integers little-endian. A node's level is at most one more than the level
// of the node before it.
//
// Multi-selection (MultiSelect): the selected node is the window's caret; the
// other selected nodes carry the window's selected state. Ctrl and Shift clicks
// add and extend as MultiSelectStyle allows.
#pragma once

#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <memory>
#include <vector>

#include "framework/rtl/lists.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/custom_draw.h"
#include "framework/vcl/image_list.h"

class TTreeNodes;
class TCustomTreeView;

QV_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)
QV_ENUM(THitTest, htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel, htOnRight,
        htOnStateIcon, htToLeft, htToRight)
QV_SET(THitTests, THitTest)
QV_ENUM(TSortType, stNone, stData, stText, stBoth)
QV_ENUM(TMultiSelectStyleItem, msControlSelect, msShiftSelect, msVisibleOnly, msSiblingOnly)
QV_SET(TMultiSelectStyle, TMultiSelectStyleItem)

// Raised by a multi-selection operation while MultiSelect is off.
QV_DECLARE_EXCEPTION(ETreeViewError, Exception);

class TTreeNode;
using TTreeNodeClass = TClassOf<TTreeNode, TTreeNodes*>;
// A level of the tree: the nodes it owns, in their order.
using TTreeNodeList = std::vector<std::unique_ptr<TTreeNode>>;

class TTreeNode : public TPersistent {
    QV_CLASS(TTreeNode, TPersistent)
public:
    explicit TTreeNode(TTreeNodes* AOwner);
    ~TTreeNode() override;

    void Assign(TPersistent* Source) override;

    const String& Text() const { return text_; }
    void SetText(const String& Value);
    Integer ImageIndex() const { return imageIndex_; }
    void SetImageIndex(Integer Value);
    Integer SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(Integer Value);
    Integer StateIndex() const { return stateIndex_; }
    void SetStateIndex(Integer Value);
    Integer OverlayIndex() const { return overlayIndex_; }
    void SetOverlayIndex(Integer Value);
    void* Data() const { return data_; }
    void SetData(void* Value) { data_ = Value; }

    TTreeNode* Parent() const { return parent_; }
    Integer Count() const { return static_cast<Integer>(children_.size()); }
    TTreeNode* Item(Integer Index) const;
    bool HasChildren() const { return !children_.empty(); }
    Integer Level() const;
    Integer Index() const;  // among its siblings
    Integer AbsoluteIndex() const;
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next node in tree order (children first), nullptr after the last.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;

    bool Expanded() const;
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    bool Selected() const;
    void SetSelected(bool Value);
    // One of the selected nodes of a multi-selection (the selected node too).
    bool MultiSelected() const;
    bool Focused() const;
    bool IsVisible() const;
    void MakeVisible();
    // The node's rectangle in the tree view's client area (text only or the row).
    TRect DisplayRect(bool TextOnly) const;

    void Delete();
    void DeleteChildren();
    HTREEITEM ItemId() const { return handle_; }
    TTreeNodes* Owner() const { return owner_; }
    TCustomTreeView* TreeView() const;

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    void UpdateItem(UINT Mask);
    const TTreeNodeList& Siblings() const;

    TTreeNodes* owner_;
    TTreeNode* parent_ = nullptr;
    TTreeNodeList children_;
    HTREEITEM handle_ = nullptr;
    String text_;
    Integer imageIndex_ = 0;
    Integer selectedIndex_ = 0;
    Integer stateIndex_ = -1;
    Integer overlayIndex_ = -1;
    void* data_ = nullptr;
    bool expanded_ = false;  // kept while there is no window
    bool deleting_ = false;
};

class TTreeNodes : public TPersistent {
    QV_CLASS(TTreeNodes, TPersistent)
public:
    explicit TTreeNodes(TCustomTreeView* AOwner);
    ~TTreeNodes() override;

    void Assign(TPersistent* Source) override;

    // Sibling forms add beside Sibling (nullptr: at the top level); child
    // forms add under Parent (nullptr: at the top level).
    TTreeNode* Add(TTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, nullptr); }
    TTreeNode* AddObject(TTreeNode* Sibling, const String& S, void* Ptr);
    TTreeNode* AddFirst(TTreeNode* Sibling, const String& S) { return AddObjectFirst(Sibling, S, nullptr); }
    TTreeNode* AddObjectFirst(TTreeNode* Sibling, const String& S, void* Ptr);
    TTreeNode* AddChild(TTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, nullptr); }
    TTreeNode* AddChildObject(TTreeNode* Parent, const String& S, void* Ptr);
    TTreeNode* AddChildFirst(TTreeNode* Parent, const String& S) { return AddChildObjectFirst(Parent, S, nullptr); }
    TTreeNode* AddChildObjectFirst(TTreeNode* Parent, const String& S, void* Ptr);
    // Before Sibling (nullptr: last at the top level).
    TTreeNode* Insert(TTreeNode* Sibling, const String& S) { return InsertObject(Sibling, S, nullptr); }
    TTreeNode* InsertObject(TTreeNode* Sibling, const String& S, void* Ptr);
    void Delete(TTreeNode* Node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

    // Every node, in tree order.
    Integer Count() const;
    TTreeNode* Item(Integer Index) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    TCustomTreeView* Owner() const { return owner_; }
    TTreeNode* GetNode(HTREEITEM ItemId) const;

    // The binary form of the nodes (see the top of this file).
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream) const;

protected:
    void DefineProperties(TFiler* Filer) override;

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* InternalAdd(TTreeNode* Parent, Integer Position, const String& S, void* Ptr);
    TTreeNodeList& SiblingsOf(TTreeNode* Parent) { return Parent ? Parent->children_ : roots_; }
    // Puts a node and its subtree into the window, after InsertAfter.
    void InsertIntoWindow(TTreeNode* Node, HTREEITEM InsertAfter);
    void FillWindow();
    void ForgetHandles();

    TCustomTreeView* owner_;
    TTreeNodeList roots_;
    Integer updateCount_ = 0;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TEvent<void(TObject* Sender, TTreeNode* Node, String& S)>;
using TTVCompareEvent =
    TEvent<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, Integer Data, Integer& Compare)>;
using TTVCustomDrawEvent = TEvent<void(TCustomTreeView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TTVCustomDrawItemEvent =
    TEvent<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawEvent =
    TEvent<void(TCustomTreeView* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawItemEvent = TEvent<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                                                   TCustomDrawStage Stage, bool& PaintImages, bool& DefaultDraw)>;
using TTVCreateNodeClassEvent = TEvent<void(TCustomTreeView* Sender, TTreeNodeClass& NodeClass)>;

class TCustomTreeView : public TWinControl {
    QV_CLASS(TCustomTreeView, TWinControl)
public:
    explicit TCustomTreeView(TComponent* AOwner);
    ~TCustomTreeView() override;

    TTreeNodes* Items() const { return items_.get(); }
    void SetItems(TTreeNodes* Value) { items_->Assign(Value); }
    TTreeNode* Selected();
    void SetSelected(TTreeNode* Value);
    TTreeNode* TopItem();
    TTreeNode* GetNodeAt(Integer X, Integer Y);
    THitTests GetHitTestInfoAt(Integer X, Integer Y);
    void FullExpand();
    bool IsEditing();

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* Value);
    TImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TImageList* Value);
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool Value);
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool Value);
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool Value);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool Value);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool Value);
    bool ToolTips() const { return toolTips_; }
    void SetToolTips(bool Value);
    bool AutoExpand() const { return autoExpand_; }
    void SetAutoExpand(bool Value);
    Integer Indent();
    void SetIndent(Integer Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType Value);
    // Sorts every level by OnCompare, else by text.
    void AlphaSort();
    // The canvas custom-draw handlers paint on (the window's context while they run).
    TCanvas* Canvas() { return canvas_.get(); }

    // OnChange fires this many milliseconds after the selection settles (0: at once).
    Integer ChangeDelay() const { return changeDelay_; }
    void SetChangeDelay(Integer Value) { changeDelay_ = Value; }
    // A right click selects the node under the mouse.
    bool RightClickSelect() const { return rightClickSelect_; }
    void SetRightClickSelect(bool Value) { rightClickSelect_ = Value; }

    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool Value);
    TMultiSelectStyle MultiSelectStyle() const { return multiSelectStyle_; }
    void SetMultiSelectStyle(TMultiSelectStyle Value);
    // The selected nodes: with MultiSelect the whole selection, the selected node first.
    Integer SelectionCount();
    TTreeNode* Selections(Integer Index);
    // Selects Node as a click with Shift would.
    void Select(TTreeNode* Node, TShiftState Shift = TShiftState());
    // Exactly these nodes (not being deleted), the first one the selected node.
    void Select(const std::vector<TTreeNode*>& Nodes);
    void Select(TList* Nodes);
    void Deselect(TTreeNode* Node);
    // Adds Node to a multi-selection; with Validate drops what no longer
    // qualifies under MultiSelectStyle.
    void Subselect(TTreeNode* Node, bool Validate = false);
    // Drops every selected node but the first, and the first too unless KeepPrimary.
    void ClearSelection(bool KeepPrimary = false);
    // The node that should take the selection when the selected ones go: a
    // sibling outside the selection, else one of a parent.
    TTreeNode* FindNextToSelect();

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnDeletion;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVExpandedEvent OnAddition;
    TTVChangedEvent OnCancelEdit;
    TTVCompareEvent OnCompare;
    TTVCustomDrawEvent OnCustomDraw;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnGetSelectedIndex;
    TTVCreateNodeClassEvent OnCreateNodeClass;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual bool CanChange(TTreeNode* Node);
    virtual void Change(TTreeNode* Node);
    virtual bool CanExpand(TTreeNode* Node);
    virtual void Expand(TTreeNode* Node);
    virtual bool CanCollapse(TTreeNode* Node);
    virtual void Collapse(TTreeNode* Node);
    virtual void Delete(TTreeNode* Node);
    virtual void Added(TTreeNode* Node);
    virtual void CancelEdit(TTreeNode* Node);
    virtual void GetImageIndex(TTreeNode* Node);
    virtual void GetSelectedIndex(TTreeNode* Node);
    virtual Integer Compare(TTreeNode* Node1, TTreeNode* Node2);
    // Custom drawing: whether a stage has handlers, and the handlers of each
    // (answer whether the window draws as it would).
    virtual bool IsCustomDrawn(TCustomDrawTarget Target, TCustomDrawStage Stage);
    virtual bool CustomDraw(const TRect& ARect, TCustomDrawStage Stage);
    virtual bool CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TCustomDrawStage Stage, bool& PaintImages);
    virtual TTreeNode* CreateNode();
    void WndProc(TMessage& Message) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void CNNotify(TWMNotify& Message);
    void CustomDrawNotify(TWMNotify& Message);
    // The selected state of a node in the window, apart from the caret.
    void MarkSelected(TTreeNode* Node, bool Value);
    void SetSelections(const std::vector<TTreeNode*>& Nodes);
    void ForgetNode(TTreeNode* Node);
    bool QualifiesForSelection(TTreeNode* Node, TTreeNode* Primary);
    void SelectRange(TTreeNode* From, TTreeNode* To);
    void SortChildren(TTreeNode* Parent, bool Recurse);
    void ChangeTimerFired();
    void UpdateImageList(TImageList* List, WPARAM Kind);

    std::unique_ptr<TTreeNodes> items_;
    TImageList* images_ = nullptr;
    TImageList* stateImages_ = nullptr;
    bool showButtons_ = true;
    bool showLines_ = true;
    bool showRoot_ = true;
    bool readOnly_ = false;
    bool hideSelection_ = true;
    bool hotTrack_ = false;
    bool rowSelect_ = false;
    bool toolTips_ = true;
    bool autoExpand_ = false;
    Integer indent_ = 19;
    TBorderStyle borderStyle_ = bsSingle;
    std::unique_ptr<TControlCanvas> canvas_;
    std::vector<TTreeNode*> selections_;  // a multi-selection, the selected node first
    TTreeNode* shiftAnchor_ = nullptr;
    bool multiSelect_ = false;
    TMultiSelectStyle multiSelectStyle_{msControlSelect};
    Integer changeDelay_ = 0;
    TTreeNode* delayedChange_ = nullptr;
    bool changeTimerRunning_ = false;
    bool rightClickSelect_ = false;
    bool settingSelection_ = false;
    TTreeNodeClass nodeClass_;
    TSortType sortType_ = stNone;
    TTreeNode* savedSelection_ = nullptr;  // while there is no window
    bool destroyingWindow_ = false;
};

class TTreeView : public TCustomTreeView {
    QV_CLASS(TTreeView, TCustomTreeView)
public:
    explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};
