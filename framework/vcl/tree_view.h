// The tree view over the system's tree view window: nodes (TTreeNode) kept in
// TTreeNodes, mirrored into the window and kept when the window is re-created.
//
// Form files keep the nodes as the binary property "Data" of Items:
//   Int32 node count, then per node in tree order (parents before children):
//   Int32 level (0 for top-level nodes), Int32 ImageIndex, Int32 SelectedIndex,
//   Int32 StateIndex, Int32 text length in characters, the text as UTF-16.
// All integers little-endian. A node's level is at most one more than the level
// of the node before it.
#pragma once

#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/image_list.h"

class TTreeNodes;
class TCustomTreeView;

QV_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)
QV_ENUM(THitTest, htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel, htOnRight,
        htOnStateIcon, htToLeft, htToRight)
QV_SET(THitTests, THitTest)
QV_ENUM(TSortType, stNone, stData, stText, stBoth)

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
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next node in tree order (children first), nullptr after the last.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    bool HasAsParent(TTreeNode* Value) const;

    bool Expanded() const;
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    bool Selected() const;
    void SetSelected(bool Value);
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

    TTreeNodes* owner_;
    TTreeNode* parent_ = nullptr;
    std::vector<TTreeNode*> children_;
    HTREEITEM handle_ = nullptr;
    String text_;
    Integer imageIndex_ = 0;
    Integer selectedIndex_ = 0;
    Integer stateIndex_ = -1;
    Integer overlayIndex_ = -1;
    void* data_ = nullptr;
    bool expanded_ = false;  // kept while there is no window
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
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front(); }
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
    std::vector<TTreeNode*>& SiblingsOf(TTreeNode* Parent) { return Parent ? Parent->children_ : roots_; }
    // Puts a node and its subtree into the window, after InsertAfter.
    void InsertIntoWindow(TTreeNode* Node, HTREEITEM InsertAfter);
    void FillWindow();
    void ForgetHandles();

    TCustomTreeView* owner_;
    std::vector<TTreeNode*> roots_;
    Integer updateCount_ = 0;
};

using TTVChangedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = TEvent<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = TEvent<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = TEvent<void(TObject* Sender, TTreeNode* Node, String& S)>;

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
    void FullCollapse();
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
    void SetSortType(TSortType Value) { sortType_ = Value; }

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnDeletion;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;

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

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void CNNotify(TWMNotify& Message);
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
    TSortType sortType_ = stNone;
    TTreeNode* savedSelection_ = nullptr;  // while there is no window
    bool destroyingWindow_ = false;
};

class TTreeView : public TCustomTreeView {
    QV_CLASS(TTreeView, TCustomTreeView)
public:
    explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};
