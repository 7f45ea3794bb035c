// TqxCustomTabControl: the tab strip with a page area that the page control
// builds on. It owns its tabs, the painter its Style chooses through the painter
// factory, the tab image list and the slant settings; the painter measures and
// draws. The layout (tab_layout.cpp) recalculates the whole geometry on every
// layout request into the fields below.
#pragma once

#include <memory>

#include "controls/foundation/control.h"
#include "controls/foundation/held_press.h"
#include "controls/foundation/timers.h"
#include "controls/pagecontrol/painter.h"
#include "controls/pagecontrol/tab_images.h"
#include "controls/pagecontrol/tabs.h"
#include "framework/vcl/menus.h"

class TqxCustomTabControl;

// A held navigator arrow's first repeat and the repeats after it.
constexpr Cardinal qxPCNavigatorFirstRepeat = 300;
constexpr Cardinal qxPCNavigatorRepeat = 150;

using TqxTabChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;
using TqxPCCanCloseEvent = TEvent<void(TObject* Sender, bool& ACanClose)>;
using TqxDrawTabEvent = TEvent<void(TqxCustomTabControl* AControl, TqxTab* ATab, bool& DefaultDraw)>;
using TqxDrawTabExEvent = TEvent<void(TqxCustomTabControl* AControl, TqxTab* ATab, TFont* Font)>;
using TqxGetTabImageEvent = TEvent<void(TObject* Sender, Integer TabIndex, Integer& ImageIndex)>;

// The go-to-tab menu: one item per enabled visible tab; a click reports the tab's index.
class TqxPCGoDialog : public TPopupMenu {
    QV_CLASS(TqxPCGoDialog, TPopupMenu)
public:
    explicit TqxPCGoDialog(TComponent* AOwner) : TPopupMenu(AOwner) {}
    TEvent<void(Integer TabIndex)> OnTabClick;
    void ItemClick(TObject* Sender);
};

class TqxCustomTabControl : public TqxControl {
    QV_CLASS(TqxCustomTabControl, TqxControl)
public:
    explicit TqxCustomTabControl(TComponent* AOwner);
    ~TqxCustomTabControl() override;
    // Its tabs show the focus, above the pages it holds.
    bool ShowsFocus() override { return true; }

    // Settings.
    bool HideTabs() const { return hideTabs_; }
    void SetHideTabs(bool Value);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool Value);
    Integer ImageBorder() const { return imageBorder_; }
    void SetImageBorder(Integer Value);
    TImageList* Images() const { return imageList_->BaseImages(); }
    void SetImages(TImageList* Value) { imageList_->SetBaseImages(Value); }
    Integer MaxRotatedTabWidth() const;
    void SetMaxRotatedTabWidth(Integer Value);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool Value);
    TqxPCNavigatorPosition NavigatorPosition() const { return navigatorPosition_; }
    void SetNavigatorPosition(TqxPCNavigatorPosition Value);
    TqxPCOptions Options() const { return options_; }
    void SetOptions(TqxPCOptions Value);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool Value);
    bool RaggedRight() const { return raggedRight_; }
    void SetRaggedRight(bool Value);
    bool Rotate() const { return rotate_; }
    void SetRotate(bool Value);
    bool ScrollOpposite() const { return scrollOpposite_; }
    void SetScrollOpposite(bool Value);
    bool ShowFrame() const { return showFrame_; }
    void SetShowFrame(bool Value);
    TqxPCStyleID Style() const { return storedStyle_; }
    void SetStyle(TqxPCStyleID Value);
    SmallInt TabHeight() const { return tabHeight_; }
    void SetTabHeight(SmallInt Value);
    TqxTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TqxTabPosition Value);
    TqxTabSlants* TabSlants() const { return tabSlants_.get(); }
    void SetTabSlants(TqxTabSlants* Value);
    SmallInt TabWidth() const { return tabWidth_; }
    void SetTabWidth(SmallInt Value);
    Integer TabIndex() const { return tabIndex_; }
    void SetTabIndex(Integer Value);
    // Without checks or events (the first tab inserted into a loaded control).
    void SetTabIndexDirectly(Integer Value);

    TqxTabs* Tabs() const { return tabs_.get(); }
    TqxVisibleTabList* VisibleTabList() const { return visibleTabList_.get(); }
    TqxPCCustomPainter* Painter() const { return painter_; }
    TqxPCImageList* ImageList() const { return imageList_.get(); }

    TNotifyEvent OnChange;
    TqxPCCanCloseEvent OnCanClose;
    TqxDrawTabEvent OnDrawTab;
    TqxDrawTabExEvent OnDrawTabEx;
    TqxGetTabImageEvent OnGetImageIndex;
    TqxTabChangingEvent OnChanging;

    // State the tabs, the painter and the layout keep here.
    Integer MainTabVisibleIndex = -1;
    Integer FirstVisibleTab = -1;
    Integer LastVisibleTab = -1;
    bool LastTabFullyVisible = false;
    Integer HotTrackTabVisibleIndex = -1;
    Integer PressedTabVisibleIndex = -1;
    Integer FocusedTabVisibleIndex = -1;
    bool MultiSelect = false;
    Integer RowCount = 0;
    Integer TopLeftRowCount = 0;
    Integer RowExtent = 0;
    TRect TopLeftTabsRect;
    TRect BottomRightTabsRect;
    TqxPCTabsPosition TabsPosition;
    TqxPCNavigatorButtons NavigatorButtons;
    TqxPCNavigatorButtonState NavigatorButtonState[4] = {nbsNormal, nbsNormal, nbsNormal, nbsNormal};
    TqxPCNavigatorButtons HotButtons;
    TqxPCNavigatorButtons PressedButtons;
    Integer ChangeEventsLockCount = 0;
    bool InLayout = false;

    bool IsLoading() const { return ComponentState().Contains(csLoading); }
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }

    // Operations of the class, in their order.
    virtual TControl* GetTabPage(Integer) { return nullptr; }
    virtual bool CanCloseActivePage();
    virtual void CloseActivePage();
    virtual bool CanFocusTab(Integer TabIndex);
    virtual Integer GetImageIndex(Integer TabIndex);
    virtual void ImageListChanged() { RequestLayout(); }
    virtual bool IsTabIndexFollowingVisibility() { return false; }
    virtual bool CanChange(Integer NewTabIndex);
    virtual void Change();
    virtual void RequestLayout();

    // Layout (tab_layout.cpp).
    bool IsVerticalText() const;
    // 0 horizontal, 1 bottom to top, 2 top to bottom.
    Integer TextDirection() const;
    bool IsReverseOrder() const;
    void CalculateTabNormalSizes();
    void CalculateTabsLayout();
    void MakeTabVisible(Integer VisibleIndex);
    void ArrangeRows();
    // Across extent of a row (the largest rotated tab, or the common height).
    Integer CalculateRowExtent() const;

    // Navigator, hot tracking, mouse and keys (tab_navigation.cpp).
    bool GoDialogShowing = false;
    // The press of a navigator button or a tab; an arrow's repeats while held.
    TqxHeldPress* HeldPress() const { return heldPress_.get(); }
    TqxPCGoDialog* GoDialog() const { return goDialog_.get(); }
    Integer TabAtPos(Integer X, Integer Y);
    bool IsButtonEnabled(TqxPCNavigatorButton Button);
    void UpdateButtonState(TqxPCNavigatorButton Button);
    void UpdateButtonsState();
    void UpdateHotTrack();
    void SetHotButtons(TqxPCNavigatorButtons AButtons);
    void ScrollTabs(TqxPCNavigatorButton Button);
    virtual bool ProcessKey(Word& Key, TShiftState Shift);
    virtual void GoDialogClick(Integer TabIndex);
    void ShowGoDialog();
    // True: WM_PRINTCLIENT paints the control into the given context; False: answered 1, nothing painted.
    virtual bool AllowPrintClient() { return true; }

    // The client rectangle children are aligned in: the painter's page client
    // rectangle, while loading the one read from the form (else the bounds).
    TRect GetPageClientRectForAlign();

protected:
    void Paint() override;
    void Loaded() override;
    void AdjustClientRect(TRect& Rect) override;
    void DefineProperties(TFiler* Filer) override;
    void FontChanged() override;
    void FocusChanged() override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMParentColorChanged(TMessage& Message) override;
    void WMPrintClient(TWMPaint& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave(TControl* AControl) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
    void CMDialogKey(TWMKey& Message) override;
    void CMDialogChar(TWMKey& Message) override;
    // While designing, the arrows and the tabs other than the main tab take the mouse.
    bool GetDesignHitTest(Integer X, Integer Y, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;
    void CreateHandle() override;
    void Resize() override;
    bool WantsEraseBackground() override { return false; }
    bool HasScrollBars() const override { return false; }
    void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) override;
    void UpdateStyleByLookAndFeel();
    bool AreChangeEventsLocked() const;

private:
    void PlaceTabsInLine(Integer AFirst, Integer ALast, bool ANoStop);
    void OneLineLayout();
    void MultiLineLayout();
    void PlaceRows();
    void BalanceGroup(Integer AFirst, Integer ALast, Integer AFirstLine, Integer ARows);
    bool NoTabRoom() const { return TabsPosition.Extent < 1; }
    void SetNavigator(TqxPCNavigatorButtons AButtons);
    void PrepareImageBitmap(TBitmap* ABitmap);
    void ImageListChangedHandler(TObject*) { ImageListChanged(); }
    void ButtonDown(TqxPCNavigatorButton Button);
    void ButtonUp(TqxPCNavigatorButton Button);
    void TabDown(Integer TabVisibleIndex, TShiftState Shift);
    void TabUp(Integer TabVisibleIndex, TShiftState Shift);
    void TabClick(Integer TabVisibleIndex, bool ACtrl);
    // A step of the pressed arrow (none for another button or a tab).
    void PressStep(TObject* Sender);
    // Ends a press of a navigator button or a tab without its action (it lost
    // the mouse, or the cursor left it): the repetition stops and what was
    // pressed is drawn up.
    void EndPress();
    void PressEnded(TObject*) { EndPress(); }
    bool HasFocusInside();

    bool hideTabs_ = false;
    bool hotTrack_ = false;
    Integer imageBorder_ = 0;
    Integer maxRotatedTabWidth_ = 0;
    bool multiLine_ = false;
    TqxPCNavigatorPosition navigatorPosition_ = npRightTop;
    TqxPCOptions options_{pcoGradient, pcoGradientClientArea};
    bool ownerDraw_ = false;
    bool raggedRight_ = false;
    bool rotate_ = false;
    bool scrollOpposite_ = false;
    bool showFrame_ = false;
    TqxPCStyleID storedStyle_ = qxPCDefaultStyle;
    SmallInt tabHeight_ = 0;
    TqxTabPosition tabPosition_ = tpTop;
    SmallInt tabWidth_ = 0;
    Integer tabIndex_ = -1;

    TRect streamedClientRect_;
    bool streamedClientRectRead_ = false;

    std::unique_ptr<TqxTabSlants> tabSlants_;
    std::unique_ptr<TqxPCImageList> imageList_;
    std::unique_ptr<TqxTabs> tabs_;
    TqxPCCustomPainter* painter_ = nullptr;  // owned, released through the factory
    std::unique_ptr<TqxHeldPress> heldPress_;
    std::unique_ptr<TqxPCGoDialog> goDialog_;
    std::unique_ptr<TqxVisibleTabList> visibleTabList_;
};
