// Tabbed pages over the system's tab window: TPageControl holds TTabSheet
// children, one tab for each visible-tab sheet, and shows the active sheet.
#pragma once

#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/image_list.h"

class TPageControl;

QV_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
QV_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)

using TTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

class TTabSheet : public TWinControl {
    QV_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* Value);
    // The place among the page control's pages.
    Integer PageIndex() const;
    void SetPageIndex(Integer Value);
    // The place among the shown tabs; -1 when the tab is hidden.
    Integer TabIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool Value);
    Integer ImageIndex() const { return imageIndex_; }
    void SetImageIndex(Integer Value);

    void SetParent(TWinControl* AParent) override;

    TNotifyEvent OnShow;
    TNotifyEvent OnHide;

protected:
    void TextChanged() override;
    void Dispatch(TMessage& Message) override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    Integer imageIndex_ = -1;
};

class TPageControl : public TWinControl {
    QV_CLASS(TPageControl, TWinControl)
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;
    // Its tabs show the focus, above the pages it holds.
    bool ShowsFocus() override { return true; }

    Integer PageCount() const { return static_cast<Integer>(pages_.size()); }
    TTabSheet* Pages(Integer Index) const;
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* Value);
    Integer ActivePageIndex() const;
    void SetActivePageIndex(Integer Value);
    // The shown tab of the active page; -1 when none.
    Integer TabIndex() const;
    void SetTabIndex(Integer Value);
    // The page next to CurrentPage among the pages (with CheckTabVisible: the
    // ones with a tab), wrapping around; nullptr when there is none.
    TTabSheet* FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible);
    // Moves to the next page as a user would: asks OnChanging, tells OnChange.
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
    // The page of the tab at a client point; -1 when none.
    Integer IndexOfTabAt(Integer X, Integer Y);
    // The area pages take, in client coordinates.
    TRect DisplayRect();

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* Value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool Value);
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition Value);
    TTabStyle Style() const { return style_; }
    void SetStyle(TTabStyle Value);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool Value);

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void AdjustClientRect(TRect& Rect) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Loaded() override;
    void CMDialogKey(TWMKey& Message) override;
    void SetChildOrder(TComponent* Child, int Order) override;
    virtual bool CanChange();
    virtual void Change();

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void MovePage(TTabSheet* Page, Integer NewIndex);
    // Rebuilds the tabs from the pages.
    void UpdateTabs();
    void ShowActivePage();
    TTabSheet* PageOfTab(Integer TabIndex) const;

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    TImageList* images_ = nullptr;
    bool multiLine_ = false;
    TTabPosition tabPosition_ = tpTop;
    TTabStyle style_ = tsTabs;
    bool hotTrack_ = false;
    bool updatingTabs_ = false;
};
