// TMenuStyler: a component that gives its form a flat look while Active. It
// makes the form's main menu and popup menus owner-drawn and paints their items
// (menu_item_painter.cpp), paints the buttons of its tool bars
// (tool_bar_painter.cpp) and replaces the window procedure of chosen kinds of
// controls so that they are painted flat (control_subclass.h). Tag 999 on a
// form, main menu, menu item, control or a control's parent keeps it unstyled.
#pragma once

#include "framework/rtl/win32.h"

#include <memory>
#include <vector>

#include "framework/vcl/custom_draw.h"
#include "framework/vcl/menus.h"

class TToolBar;
class TToolButton;
class TBitmap;
class TScrollingWinControl;
class TControlSubClass;

QV_ENUM(TXPContainer, xccForm, xccFrame, xccToolbar, xccCoolbar, xccControlbar, xccPanel, xccScrollBox, xccGroupBox,
        xccTabSheet, xccPageScroller)
QV_SET(TXPContainers, TXPContainer)
QV_ENUM(TXPControl, xcMainMenu, xcPopupMenu, xcToolbar, xcControlbar, xcCombo, xcListBox, xcEdit, xcMaskEdit, xcMemo,
        xcRichEdit, xcMiscEdit, xcCheckBox, xcRadioButton, xcButton, xcBitBtn, xcSpeedButton, xcUpDown, xcPanel,
        xcGroupBox, xcTreeView, xcListView, xcProgressBar, xcHotKey)
QV_SET(TXPControls, TXPControl)

// The tag that keeps a form, menu, item or control out of the styling.
constexpr Integer kUnstyledTag = 999;
// Posted to the application window by the item painter for the popup menu
// window's frame: lParam the item drawn on a canvas without a window, or
// wParam the right-to-left flag and lParam the popup menu window.
constexpr UINT WM_MENUSTYLER_ITEMFRAME = 48307;
constexpr UINT WM_MENUSTYLER_WINDOWFRAME = 48308;

// The colours everything is painted in, derived from the colour properties or
// from the system colours (TMenuStyler::UpdateColors).
struct TMenuStylerColors {
    TColor Background = clWhite;
    TColor IconColumn = clBtnFace;
    TColor SelectFill = clHighlight;
    TColor SelectFrame = clHighlight;
    TColor SelectedText = clBlack;
    TColor MenuBar = clBtnFace;
    TColor DisabledText = clBtnShadow;
    TColor CheckedFrame = clHighlight;
    TColor Separator = clBtnShadow;
    TColor CheckedFill = clWhite;
    TColor CheckedFillSelected = clWhite;
    TColor MenuFrame = clBtnShadow;
    TColor MenuShadow = clBtnShadow;
    Integer FaceLighten = 16;     // controls at rest
    Integer HotFaceLighten = 40;  // controls under the mouse
};

class TMenuStyler : public TComponent {
    QV_CLASS(TMenuStyler, TComponent)
public:
    // The owner must be a form (a scrolling windowed control), or none.
    explicit TMenuStyler(TComponent* AOwner);
    ~TMenuStyler() override;

    // Published properties.
    bool Active() const { return active_; }
    void SetActive(bool Value);
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value);
    TColor Color() const { return color_; }
    void SetColor(TColor Value) { SetDirty(color_, Value); }
    TColor IconBackColor() const { return iconBackColor_; }
    void SetIconBackColor(TColor Value) { SetDirty(iconBackColor_, Value); }
    TColor MenuBarColor() const { return menuBarColor_; }
    void SetMenuBarColor(TColor Value);
    TColor SelectColor() const { return selectColor_; }
    void SetSelectColor(TColor Value) { SetDirty(selectColor_, Value); }
    TColor SelectBorderColor() const { return selectBorderColor_; }
    void SetSelectBorderColor(TColor Value) { SetDirty(selectBorderColor_, Value); }
    TColor SelectFontColor() const { return selectFontColor_; }
    void SetSelectFontColor(TColor Value) { SetDirty(selectFontColor_, Value); }
    TColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(TColor Value) { SetDirty(disabledColor_, Value); }
    TColor SeparatorColor() const { return separatorColor_; }
    void SetSeparatorColor(TColor Value) { SetDirty(separatorColor_, Value); }
    TColor CheckedColor() const { return checkedColor_; }
    void SetCheckedColor(TColor Value) { SetDirty(checkedColor_, Value); }
    Integer IconWidth() const { return iconWidth_; }
    void SetIconWidth(Integer Value) { iconWidth_ = Value; }
    Byte GrayLevel() const { return grayLevel_; }
    void SetGrayLevel(Byte Value) { grayLevel_ = Value; }
    Byte DimLevel() const { return dimLevel_; }
    void SetDimLevel(Byte Value) { dimLevel_ = Value; }
    bool DrawSelect() const { return drawSelect_; }
    void SetDrawSelect(bool Value) { drawSelect_ = Value; }
    bool UseSystemColors() const { return useSystemColors_; }
    void SetUseSystemColors(bool Value);
    bool UseDimColor() const { return useDimColor_; }
    void SetUseDimColor(bool Value) { useDimColor_ = Value; }
    bool OverrideOwnerDraw() const { return overrideOwnerDraw_; }
    void SetOverrideOwnerDraw(bool Value);
    bool Gradient() const { return gradient_; }
    void SetGradient(bool Value) { gradient_ = Value; }
    bool FlatMenu() const { return flatMenu_; }
    void SetFlatMenu(bool Value) { flatMenu_ = Value; }
    bool AutoDetect() const { return autoDetect_; }
    void SetAutoDetect(bool Value) { autoDetect_ = Value; }
    bool DrawMenuBar() const { return drawMenuBar_; }
    void SetDrawMenuBar(bool Value) { drawMenuBar_ = Value; }
    TXPContainers StyledContainers() const { return styledContainers_; }
    void SetStyledContainers(TXPContainers Value);
    TXPControls StyledControls() const { return styledControls_; }
    void SetStyledControls(TXPControls Value);
    // Keeps this styler from styling forms other than its own: it never becomes
    // the manager's active menu, and setting it hands that role on.
    bool DisableSubclassing() const { return disableSubclassing_; }
    void SetDisableSubclassing(bool Value);

    // The form styled (the owner), or nullptr.
    TScrollingWinControl* Form() const { return form_; }
    const TMenuStylerColors& Colors() const { return colors_; }
    bool HighColor() const { return highColor_; }
    bool IsNT() const { return isNT_; }
    bool IsWinXP() const { return isWinXP_; }

    // Derives the drawing colours from the properties or the system colours.
    void UpdateColors();
    bool ColorsDirty() const { return colorsDirty_; }

    // Styles (or gives back the own drawing of) every component Container owns.
    void ActivateComponents(TComponent* Container, bool Activate, bool Repaint);
    void ActivateComponent(TComponent* Component, bool Activate, bool Repaint);

    // Handlers the styled menu items and tool bars get.
    void MeasureItem(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height);
    void DrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected);
    void ToolBarDrawButton(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw);

    // Building blocks shared by the menu, tool bar and control painters.
    TSize GetIconSize(TMenuItem* Item, TMenu* TopMenu);
    void DrawItemText(TComponent* Component, const String& Caption, UINT Flags, TFont* AFont, bool RightToLeft,
                      bool TopItem, bool DefaultItem, bool Enabled, bool Selected, TRect ARect, TCanvas* ACanvas,
                      const String& ShortCutText);
    void DrawGlyph(TComponent* Component, TCanvas* ACanvas, bool RightToLeft, bool TopItem, bool Checked, bool Enabled,
                   bool Pressed, bool Selected, TRect ARect, TBitmap* Glyph);
    void DrawTopItemFrame(TComponent* Component, bool RightToLeft, TColor BarColor, TRect R, TCanvas* ACanvas);
    void DrawCheckMark(TMenuItem* Item, bool Selected, TRect C, bool HasGlyph, bool Enabled, TCanvas* ACanvas);
    TColor ContrastTextColor(TColor Color) const;
    void DrawGradient(TCanvas* ACanvas, TRect R, bool RightToLeft);

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TControlSubClass;
    void SetDirty(TColor& Field, TColor Value) {
        Field = Value;
        colorsDirty_ = true;
    }
    void RedrawMenuBar();
    void DrawMenuItem(TMenuItem* Item, TCanvas* ACanvas, TRect ARect, bool Selected);
    void StyleMenuItem(TMenuItem* Item, bool Activate);
    void ActivateControl(TControl* Control, bool Activate, bool Repaint);
    bool IsStyledKind(TControl* Control) const;
    bool IsStyledParent(TWinControl* Parent) const;
    void PostFrameRequest(TMenuItem* Item, TCanvas* ACanvas, bool RightToLeft);
    // Menu items and tool buttons inserted while AutoDetect is on are styled once
    // they are whole (the insertion is told while their constructor runs).
    void StyleDetected();
    friend class TMenuStylerManager;
    std::vector<TComponent*> detected_;

    TScrollingWinControl* form_ = nullptr;
    bool active_ = false;
    std::unique_ptr<TFont> font_;
    TColor color_ = clBtnFace;
    TColor iconBackColor_ = clBtnFace;
    TColor menuBarColor_ = clBtnFace;
    TColor selectColor_ = clHighlight;
    TColor selectBorderColor_ = clHighlight;
    TColor selectFontColor_ = clBlack;
    TColor disabledColor_ = clInactiveCaption;
    TColor separatorColor_ = clBtnFace;
    TColor checkedColor_ = clHighlight;
    Integer iconWidth_ = 24;
    Byte grayLevel_ = 10;
    Byte dimLevel_ = 30;
    bool drawSelect_ = true;
    bool useSystemColors_ = true;
    bool useDimColor_ = false;
    bool overrideOwnerDraw_ = false;
    bool gradient_ = false;
    bool flatMenu_ = false;
    bool autoDetect_ = false;
    bool drawMenuBar_ = false;
    TXPContainers styledContainers_ = TXPContainers::FromBits(1023);
    TXPControls styledControls_ = TXPControls::FromBits(8388607);
    bool disableSubclassing_ = false;

    TMenuStylerColors colors_;
    bool colorsDirty_ = true;
    bool highColor_ = true;
    bool isNT_ = true;
    bool isWin2000_ = false;
    bool isWinXP_ = false;
    bool drawingFrame_ = false;  // DrawMenuWindowFrame runs for this styler
    friend void DrawMenuWindowFrame(TMenuStyler* Menu, HWND Window, bool RightToLeft);
};
