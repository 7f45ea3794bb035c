// TqxPageControl: the tab control whose tabs stand for child pages. Every
// TqxTabSheet placed on it adds a tab carrying the sheet's caption, image,
// highlight and visibility, and is shown while its tab is the main tab. The
// pages belong to their form; the control only lists them.
#pragma once

#include <vector>

#include "controls/pagecontrol/tab_control.h"

class TqxPageControl;

class TqxTabSheet : public TCustomControl {
    QV_CLASS(TqxTabSheet, TCustomControl)
public:
    explicit TqxTabSheet(TComponent* AOwner);
    ~TqxTabSheet() override;

    TqxPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TqxPageControl* APageControl);
    TqxTab* Tab() const { return tab_; }
    bool Highlighted() const { return highlighted_; }
    void SetHighlighted(bool Value);
    Integer ImageIndex() const { return imageIndex_; }
    void SetImageIndex(Integer Value);
    // The place among the page control's pages, -1 without one.
    Integer PageIndex() const;
    void SetPageIndex(Integer Value);
    bool IsPageIndexStored() const { return false; }
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool Value);
    // A non-client border of this width on every side: themed like the page's pane when the
    // style paints natively, in the sheet's colour otherwise.
    Integer BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(Integer Value);

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

    // Only a page control or nil may be the parent; anything else is refused silently.
    void SetParent(TWinControl* AParent) override;
    void SetParentComponent(TComponent* Value) override;

protected:
    friend class TqxPageControl;
    virtual void AssignPageControl(TqxPageControl* APageControl);

    void CreateParams(TCreateParams& Params) override;
    void TextChanged() override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMShowingChanged(TMessage& Message) override;
    void WMEraseBkgnd(TWMEraseBkgnd& Message) override;
    void WMWindowPosChanged(TWMWindowPos& Message) override;
    void AdjustClientRect(TRect& Rect) override;
    void Dispatch(TMessage& Message) override;

private:
    void UpdateTab();
    void WMNCCalcSize(TMessage& Message);
    void WMNCPaint(TMessage& Message);
    // The page control's pane in the given coordinates of this sheet's window.
    TRect PaneRect(Integer AOriginX, Integer AOriginY) const;
    bool PaintsNatively() const;
    void RepaintBorder();

    TqxPageControl* pageControl_ = nullptr;
    TqxTab* tab_ = nullptr;
    bool highlighted_ = false;
    Integer imageIndex_ = -1;
    bool tabVisible_ = true;
    Integer borderWidth_ = 0;
};

using TqxPageChangingEvent = TEvent<void(TObject* Sender, TqxTabSheet* NewPage, bool& AllowChange)>;

class TqxPageControl : public TqxCustomTabControl {
    QV_CLASS(TqxPageControl, TqxCustomTabControl)
public:
    explicit TqxPageControl(TComponent* AOwner);
    ~TqxPageControl() override;

    TqxTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TqxTabSheet* Value);
    bool Focusable() const { return focusable_; }
    void SetFocusable(bool Value) { focusable_ = Value; }
    Integer PageCount() const { return static_cast<Integer>(pages_.size()); }
    TqxTabSheet* Pages(Integer Index) const { return pages_.at(static_cast<size_t>(Index)); }
    Integer IndexOfPage(const TqxTabSheet* APage) const;

    TqxPageChangingEvent OnPageChanging;

    // The page after (or before) ACurrent, cyclically; with ACheckTabVisible only
    // pages whose tab is visible and enabled.
    TqxTabSheet* FindNextPage(TqxTabSheet* ACurrent, bool AGoForward, bool ACheckTabVisible);
    void SelectNextPage(bool AGoForward, bool ACheckTabVisible = true);

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    void SetChildOrder(TComponent* Child, int Order) override;
    bool CanFocus() override { return TqxCustomTabControl::CanFocus() && focusable_; }
    // A click focuses the control only on the active page's tab.
    bool CanFocusOnClickAt(Integer X, Integer Y) override;
    void GetTabOrderList(std::vector<TWinControl*>& List) override;

    // Operations of the class.
    TControl* GetTabPage(Integer TabIndex) override;
    void CloseActivePage() override;
    bool IsTabIndexFollowingVisibility() override { return true; }
    bool AllowPrintClient() override { return false; }
    void ImageListChanged() override;
    void RequestLayout() override;
    bool CanChange(Integer NewTabIndex) override;
    void Change() override;
    // Docking: a control dropped here is docked and gets a page of its own (already on
    // a page, its page moves to the end instead); whether it was docked.
    virtual bool DoDockDrop(TDragDockObject* Source, TPoint P);
    virtual void DoUnDockClient(TWinControl* NewTarget, TControl* Client);
    // At design time a control put on the page control that is not a page goes to its parent.
    virtual void ControlChange(bool Inserting, TControl* Control);
    virtual void SyncActivePage();
    virtual bool DoPageChanging(TqxTabSheet* NewPage);
    virtual void PageChanged() { TqxCustomTabControl::Change(); }

protected:
    friend class TqxTabSheet;
    void Loaded() override;
    // Showing one of the pages makes it the active page first.
    void ShowControl(TControl* AControl) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void DockDrop(TDragDockObject* Source, Integer X, Integer Y) override;
    void DoAddDockClient(TControl* Client, const TRect& ARect) override;
    void DockOver(TDragDockObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) override;
    bool DoUnDock(TWinControl* NewTarget, TControl* Client) override;
    void DoRemoveDockClient(TControl* Client) override;
    void CMDockNotification(TMessage& Message) override;
    void CMControlChange(TCMControlListChange& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void InsertPage(TqxTabSheet* APage);
    void RemovePage(TqxTabSheet* APage);
    void UpdateTab(TqxTabSheet* APage);
    void ChangeActivePage(TqxTabSheet* APage);
    void MovePage(TqxTabSheet* APage, Integer AIndex);
    // The page a control sits on directly, nil when it is on none of ours.
    TqxTabSheet* PageOf(TControl* AControl) const;
    // The control docked on a page (nil: none).
    TControl* DockedControlOf(TqxTabSheet* APage) const;

private:
    std::vector<TqxTabSheet*> pages_;  // not owned
    TqxTabSheet* activePage_ = nullptr;
    bool focusable_ = true;
    bool inserting_ = false;
    TqxTabSheet* dockingPage_ = nullptr;    // the page being made for a control being docked
    TqxTabSheet* undockingPage_ = nullptr;  // the page of a control being undocked
};
