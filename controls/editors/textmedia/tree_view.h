// The tree view editor: the platform's tree view hosted as the inner window of
// a styled container. The container draws the frame and background by its
// styles and lays its own scroll bars over the tree's native ones, which it
// re-reads after every change that can move them; the nodes, the tree's
// settings and its node events belong to the inner tree and are re-published on
// the container by forwarding accessors. Every message of the inner tree goes
// to the container first; its mouse, key, drag and focus events reach the
// container with coordinates moved into the container's client area.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <vector>

#include "controls/editcore/container.h"
#include "controls/foundation/canvas.h"
#include "controls/foundation/look_and_feel.h"
#include "framework/vcl/tree_view.h"

class TqxCustomTreeView;

class TqxCustomInnerTreeView : public TCustomTreeView, public IqxContainerInnerControl {
    QV_CLASS(TqxCustomInnerTreeView, TCustomTreeView)
public:
    explicit TqxCustomInnerTreeView(TComponent* AOwner);
    ~TqxCustomInnerTreeView() override;

    // The hosting container; nil for a free-standing tree, which then forwards nothing.
    TqxCustomTreeView* Container() const { return container_; }
    void SetContainer(TqxCustomTreeView* AValue) { container_ = AValue; }
    TqxCanvas* QxCanvas() const { return qxCanvas_.get(); }
    TqxLookAndFeel* LookAndFeel() const { return lookAndFeel_.get(); }

    // IqxContainerInnerControl
    TWinControl* GetHostedControl() override { return this; }
    TqxContainer* GetControlContainer() override;

    // Scrolls the tree as its own bar would (the container's bars call these);
    // AScrollPos becomes the tree's real position.
    void HScroll(TScrollCode AScrollCode, Integer& AScrollPos);
    void VScroll(TScrollCode AScrollCode, Integer& AScrollPos);
    // Repaints the nodes and the container's bars.
    void RefreshTree();

    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    void Click() override;
    void DblClick() override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;

    // The mouse came over or left the tree (AControl: the control concerned).
    virtual void MouseEnter(TControl* AControl);
    virtual void MouseLeave(TControl* AControl);

protected:
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void Change(TTreeNode* Node) override;
    void Expand(TTreeNode* Node) override;
    void Collapse(TTreeNode* Node) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(WideChar& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
    bool DoDragOver(TObject* Source, Integer X, Integer Y, TDragState State) override;
    void CMMouseEnter(TCMMouseEnterLeave& Message) override;
    void CMMouseLeave(TCMMouseEnterLeave& Message) override;

private:
    friend class TqxCustomTreeView;
    void UpdateContainerScrollBars();
    void ScrollBy(UINT AMessage, TScrollCode AScrollCode, Integer& AScrollPos);
    void WMGetDlgCode(TMessage& Message);
    void WMNCPaint(TMessage& Message);
    void WMWindowPosChanged(TMessage& Message);
    void WMLButtonDownMessage(TMessage& Message);
    void CNNotifyMessage(TMessage& Message);

    TqxCustomTreeView* container_ = nullptr;
    std::unique_ptr<TqxCanvas> qxCanvas_;
    std::unique_ptr<TqxLookAndFeel> lookAndFeel_;
};
using TqxCustomInnerTreeViewClass = TClassOf<TqxCustomInnerTreeView, TComponent*>;

class TqxCustomTreeView : public TqxContainer {
    QV_CLASS(TqxCustomTreeView, TqxContainer)
public:
    explicit TqxCustomTreeView(TComponent* AOwner);
    ~TqxCustomTreeView() override;

    TqxCustomInnerTreeView* InnerTreeView() const { return innerTreeView_.get(); }

    // Operations of the class, in their order. The selection operations pass
    // their arguments to the inner tree's multi-selection.
    virtual TqxCustomInnerTreeView* GetInnerTreeView() const { return innerTreeView_.get(); }
    virtual TqxCustomInnerTreeViewClass GetInnerTreeViewClass() const;
    virtual void CreateInnerTreeView();
    virtual void SelectNode(TTreeNode* Node, TShiftState Shift);
    virtual void SelectNodes(const std::vector<TTreeNode*>& Nodes);
    virtual void SelectNodeList(TList* Nodes);
    virtual void DeselectNode(TTreeNode* Node);
    virtual void AddNodeToSelection(TTreeNode* Node, bool Validate);
    virtual void ClearSelection(bool KeepPrimary);
    virtual TTreeNode* NextNodeToSelect();

    // Expands every node.
    void ExpandAll();
    // The node at a point of the inner tree's client area, nil when none.
    TTreeNode* NodeAtPoint(Integer X, Integer Y);

    bool HasScrollBars() const override { return true; }
    void ContainerStyleChanged(TObject* Sender) override;
    void AdjustInnerControl() override;

    // The inner tree's settings and nodes, read and written there.
    bool AutoExpand() const { return innerTreeView_->AutoExpand(); }
    void SetAutoExpand(bool AValue) { innerTreeView_->SetAutoExpand(AValue); }
    Integer ChangeDelay() const { return innerTreeView_->ChangeDelay(); }
    void SetChangeDelay(Integer AValue) { innerTreeView_->SetChangeDelay(AValue); }
    bool HideSelection() const { return innerTreeView_->HideSelection(); }
    void SetHideSelection(bool AValue) { innerTreeView_->SetHideSelection(AValue); }
    bool HotTrack() const { return innerTreeView_->HotTrack(); }
    void SetHotTrack(bool AValue) { innerTreeView_->SetHotTrack(AValue); }
    TImageList* Images() const { return innerTreeView_->Images(); }
    void SetImages(TImageList* AValue) { innerTreeView_->SetImages(AValue); }
    TTreeNodes* Items() const { return innerTreeView_->Items(); }
    TTreeNodes* GetItems() const { return Items(); }
    void SetItems(TTreeNodes* AValue) { innerTreeView_->SetItems(AValue); }
    Integer Indent() const { return innerTreeView_->Indent(); }
    void SetIndent(Integer AValue) { innerTreeView_->SetIndent(AValue); }
    bool MultiSelect() const { return innerTreeView_->MultiSelect(); }
    void SetMultiSelect(bool AValue) { innerTreeView_->SetMultiSelect(AValue); }
    TMultiSelectStyle MultiSelectStyle() const { return innerTreeView_->MultiSelectStyle(); }
    void SetMultiSelectStyle(TMultiSelectStyle AValue) { innerTreeView_->SetMultiSelectStyle(AValue); }
    bool ReadOnly() const { return innerTreeView_->ReadOnly(); }
    void SetReadOnly(bool AValue) { innerTreeView_->SetReadOnly(AValue); }
    bool RightClickSelect() const { return innerTreeView_->RightClickSelect(); }
    void SetRightClickSelect(bool AValue) { innerTreeView_->SetRightClickSelect(AValue); }
    bool RowSelect() const { return innerTreeView_->RowSelect(); }
    void SetRowSelect(bool AValue) { innerTreeView_->SetRowSelect(AValue); }
    bool ShowButtons() const { return innerTreeView_->ShowButtons(); }
    void SetShowButtons(bool AValue) { innerTreeView_->SetShowButtons(AValue); }
    bool ShowLines() const { return innerTreeView_->ShowLines(); }
    void SetShowLines(bool AValue) { innerTreeView_->SetShowLines(AValue); }
    bool ShowRoot() const { return innerTreeView_->ShowRoot(); }
    void SetShowRoot(bool AValue) { innerTreeView_->SetShowRoot(AValue); }
    TSortType SortType() const { return innerTreeView_->SortType(); }
    void SetSortType(TSortType AValue) { innerTreeView_->SetSortType(AValue); }
    TImageList* StateImages() const { return innerTreeView_->StateImages(); }
    void SetStateImages(TImageList* AValue) { innerTreeView_->SetStateImages(AValue); }
    bool ToolTips() const { return innerTreeView_->ToolTips(); }
    void SetToolTips(bool AValue) { innerTreeView_->SetToolTips(AValue); }

protected:
    bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
    // The bars follow the tree's, not a layout of their own.
    void BoundsChanged() override;
    void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, Integer& AScrollPos) override;
    void FontChanged() override;
    void Dispatch(TMessage& Message) override;

private:
    friend class TqxCustomInnerTreeView;
    std::unique_ptr<TqxCustomInnerTreeView> innerTreeView_;
};

class TqxTreeView : public TqxCustomTreeView {
    QV_CLASS(TqxTreeView, TqxCustomTreeView)
public:
    explicit TqxTreeView(TComponent* AOwner) : TqxCustomTreeView(AOwner) {}

    TTreeNode* SelectedNode() const { return GetSelectedNode(); }
    TTreeNode* GetSelectedNode() const;
    // Selects the node in the inner tree (nil clears the selection).
    void SetSelectedNode(TTreeNode* AValue);
};
