// The tool bar: TToolBar over the system's toolbar control, and TToolButton,
// its buttons. Each button is a windowless control whose bounds follow the
// native button it stands for; the native control draws, presses and hot-tracks
// the buttons and the tool bar turns its commands into the buttons' clicks.
#pragma once

#include "framework/rtl/win32.h"

#include <commctrl.h>

#include <memory>
#include <utility>
#include <vector>

#include "framework/vcl/controls.h"
#include "framework/vcl/custom_draw.h"

class TToolBar;
class TImageList;
class TMenuItem;
class TPopupMenu;

QV_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)
QV_ENUM(TTBCustomDrawFlag, tbNoEdges, tbHiliteHotTrack, tbNoOffset, tbNoMark, tbNoEtchedEffect)
QV_SET(TTBCustomDrawFlags, TTBCustomDrawFlag)

class TToolButton;

using TTBCustomDrawEvent = TEvent<void(TToolBar* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TTBCustomDrawBtnEvent =
    TEvent<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw)>;
using TTBAdvancedCustomDrawEvent =
    TEvent<void(TToolBar* Sender, const TRect& ARect, TCustomDrawStage Stage, bool& DefaultDraw)>;
using TTBAdvancedCustomDrawBtnEvent =
    TEvent<void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                TTBCustomDrawFlags& Flags, bool& DefaultDraw)>;

class TToolButton : public TGraphicControl {
    QV_CLASS(TToolButton, TGraphicControl)
public:
    explicit TToolButton(TComponent* AOwner);
    ~TToolButton() override;

    TToolBar* ToolBar() const;
    // Position among the tool bar's buttons (-1 outside a tool bar).
    int Index() const;

    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle Value);
    Integer ImageIndex() const { return imageIndex_; }
    void SetImageIndex(Integer Value);
    // Pressed (tbsCheck: checked).
    bool Down() const { return down_; }
    void SetDown(bool Value);
    // A check button in a run of grouped check buttons: one of them is down.
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool Value);
    // Whether the down button of a group may be released by clicking it.
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    // The next button starts a new row.
    bool Wrap() const { return wrap_; }
    void SetWrap(bool Value);
    // The item a click runs (and whose sub-items drop down).
    TMenuItem* MenuItem() const { return menuItem_; }
    void SetMenuItem(TMenuItem* Value);
    // The menu of the arrow of a tbsDropDown button.
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* Value);

    void Click() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    friend class TToolBar;
    void Dispatch(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Changed();

    TToolButtonStyle style_ = tbsButton;
    Integer imageIndex_ = -1;
    bool down_ = false;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    bool wrap_ = false;
    TMenuItem* menuItem_ = nullptr;
    TPopupMenu* dropdownMenu_ = nullptr;
};

class TToolBar : public TWinControl {
    QV_CLASS(TToolBar, TWinControl)
public:
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;

    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TToolButton* Buttons(int Index) const { return buttons_.at(Index); }
    // The native button's rectangle in the tool bar (empty when hidden).
    TRect ButtonRect(int Index);
    // The place the bar keeps for any control on it, button or not (empty when hidden).
    TRect ItemRect(const TControl* Control);
    // Draws on the tool bar; during custom drawing, on the context being drawn.
    TCanvas* Canvas() { return canvas_.get(); }

    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    bool List() const { return list_; }
    void SetList(bool Value);
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool Value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool Value);
    bool Wrapable() const { return wrapable_; }
    void SetWrapable(bool Value);
    Integer ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(Integer Value);
    Integer ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(Integer Value);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* Value);
    TImageList* HotImages() const { return hotImages_; }
    void SetHotImages(TImageList* Value);
    TImageList* DisabledImages() const { return disabledImages_; }
    void SetDisabledImages(TImageList* Value);

    TTBCustomDrawEvent OnCustomDraw;
    TTBCustomDrawBtnEvent OnCustomDrawButton;
    TTBAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTBAdvancedCustomDrawBtnEvent OnAdvancedCustomDrawButton;

    void WndProc(TMessage& Message) override;

protected:
    friend class TToolButton;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Dispatch(TMessage& Message) override;
    void CMControlListChange(TCMControlListChange& Message) override;
    void WMSize(TWMSize& Message) override;
    // Places the controls in the bar's order; their Align does not apply on a tool bar.
    void AlignControls(TControl* AControl, TRect& Rect) override;
    virtual void ClickButton(TToolButton* Button);
    virtual bool CustomDraw(const TRect& ARect, TCustomDrawStage Stage);
    virtual bool CustomDrawButton(TToolButton* Button, TCustomDrawState State, TCustomDrawStage Stage,
                                  TTBCustomDrawFlags& Flags);

private:
    void CNCommand(TWMCommand& Message);
    void CNNotify(TWMNotify& Message);
    LRESULT DoCustomDraw(NMTBCUSTOMDRAW& Draw);
    DWORD NativeStyle() const;
    void UpdateStyle();
    void UpdateImages();
    void RebuildButtons();
    void ApplySizes();
    void UpdateButtonState(TToolButton* Button);
    void UpdateButtonBounds();
    void ButtonChanged(TToolButton* Button, bool Rebuild);
    void SetImageList(TImageList*& Field, TImageList* Value);
    TToolButton* ButtonOfCommand(WPARAM Command) const;
    void DropDown(TToolButton* Button);

    // The buttons among the items, in their order.
    void ListButtons();
    int NativeIndex(const TControl* Control) const;
    bool PlaceholdersChanged() const;

    // Every control on the bar in its order, native button i standing for items_[i]:
    // controls other than buttons sit on separators as wide as they are.
    std::vector<TControl*> items_;
    std::vector<TToolButton*> buttons_;                   // listed from items_
    std::vector<std::pair<bool, Integer>> placeholders_;  // visible and width as last built, by item
    std::unique_ptr<TControlCanvas> canvas_;
    bool flat_ = false;
    bool list_ = false;
    bool showCaptions_ = false;
    bool transparent_ = false;
    bool wrapable_ = true;
    Integer buttonWidth_ = 23;
    Integer buttonHeight_ = 22;
    TImageList* images_ = nullptr;
    TImageList* hotImages_ = nullptr;
    TImageList* disabledImages_ = nullptr;
    bool updatingBounds_ = false;
    std::vector<String> captions_;  // the native buttons' texts while they exist
};
