// The library's push button: the class library's button drawn by a
// look-and-feel painter, with a glyph and caption laid out by TqxButtonGlyph,
// a face colour per state, hot tracking, and three kinds: a plain button, a
// button that drops down a popup menu, and a button with a separate 15-pixel
// drop-down part.
#pragma once

#include <memory>

#include "controls/editors/buttonspin/button_glyph.h"
#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/mouse_tracking.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/menus.h"

QV_ENUM(TqxButtonKind, qxbkStandard, qxbkDropDown, qxbkDropDownButton)
QV_SET(TqxButtonAssignedColors, TqxButtonState)

// Posted by a button to itself: open its drop-down menu; the menu has closed.
constexpr UINT QXM_DROPDOWNMENU = 0x812C;
constexpr UINT QXM_CLOSEUPMENU = 0x812D;
// Width of the drop-down part of qxbkDropDownButton; the face runs 2 pixels under it.
constexpr Integer qxDropDownPartWidth = 15;
constexpr Integer qxDropDownFaceOverlap = 2;

class TqxCustomButton;

// The face colour of each button state; clDefault leaves it to the painter.
class TqxButtonColors : public TPersistent {
    QV_CLASS(TqxButtonColors, TPersistent)
public:
    explicit TqxButtonColors(TqxCustomButton* AOwner) : owner_(AOwner) {}

    void Assign(TPersistent* Source) override;

    TColor GetColor(TqxButtonState AState) const { return colors_[AState]; }
    // clNone and clDefault make it the painter's default and unassigned.
    void SetColor(TqxButtonState AState, TColor Value);
    TColor Default() const { return colors_[qxbsDefault]; }
    void SetDefault(TColor Value) { SetColor(qxbsDefault, Value); }
    TColor Normal() const { return colors_[qxbsNormal]; }
    void SetNormal(TColor Value) { SetColor(qxbsNormal, Value); }
    TColor Hot() const { return colors_[qxbsHot]; }
    void SetHot(TColor Value) { SetColor(qxbsHot, Value); }
    TColor Pressed() const { return colors_[qxbsPressed]; }
    void SetPressed(TColor Value) { SetColor(qxbsPressed, Value); }
    TColor Disabled() const { return colors_[qxbsDisabled]; }
    void SetDisabled(TColor Value) { SetColor(qxbsDisabled, Value); }
    TqxButtonAssignedColors AssignedColors() const { return assignedColors_; }
    // Takes effect at design time only.
    void SetAssignedColors(TqxButtonAssignedColors Value);
    bool IsColorStored(TqxButtonState AState) const { return assignedColors_.Contains(AState); }

protected:
    TPersistent* GetOwner() override;

private:
    void Changed();

    TqxCustomButton* owner_;
    TColor colors_[5] = {clDefault, clDefault, clDefault, clDefault, clDefault};
    TqxButtonAssignedColors assignedColors_;
};

using TqxButtonDropDownMenuPopupEvent = TEvent<void(TObject* Sender, TPopupMenu*& APopupMenu, bool& AHandled)>;
using TqxButtonGetDrawParamsEvent =
    TEvent<void(TqxCustomButton* Sender, TqxButtonState AState, TColor& AColor, TFont* AFont)>;

class TqxCustomButton : public TButton, public IqxMouseTrackingCaller {
    QV_CLASS(TqxCustomButton, TButton)
public:
    explicit TqxCustomButton(TComponent* AOwner);
    ~TqxCustomButton() override;

    TqxButtonKind Kind() const { return kind_; }
    void SetKind(TqxButtonKind Value);
    TqxButtonColors* Colors() const { return colors_.get(); }
    void SetColors(TqxButtonColors* Value) { colors_->Assign(Value); }
    TBitmap* Glyph() const { return buttonGlyph_->Glyph(); }
    void SetGlyph(TBitmap* Value);
    TNumGlyphs NumGlyphs() const { return buttonGlyph_->NumGlyphs(); }
    void SetNumGlyphs(TNumGlyphs Value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout Value);
    Integer Margin() const { return margin_; }
    void SetMargin(Integer Value);
    Integer Spacing() const { return spacing_; }
    void SetSpacing(Integer Value);
    TqxLookAndFeel* LookAndFeel() const { return lookAndFeel_.get(); }
    void SetLookAndFeel(TqxLookAndFeel* Value) { lookAndFeel_->Assign(Value); }
    TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
    void SetDropDownMenu(TPopupMenu* Value);
    TPopupAlignment PopupAlignment() const { return popupAlignment_; }
    void SetPopupAlignment(TPopupAlignment Value) { popupAlignment_ = Value; }
    // Only a popup menu, or a component offering the library's popup-menu
    // interface, is taken; anything else clears it.
    TComponent* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TComponent* Value);
    bool UseSystemPaint() const { return useSystemPaint_; }
    void SetUseSystemPaint(bool Value) { useSystemPaint_ = Value; }
    bool IsColorsStored() const { return !colors_->AssignedColors().Empty(); }

    TqxButtonGlyph* ButtonGlyph() const { return buttonGlyph_.get(); }
    TqxCanvas* PaintCanvas() const { return paintCanvas_.get(); }
    bool MouseInControl() const { return mouseInControl_; }
    bool MenuVisible() const { return menuVisible_; }
    bool LockDown() const { return lockDown_; }
    // The drop-down part of qxbkDropDownButton in client coordinates.
    TRect DropDownPartRect() const;
    // The drop-down menu's screen point, above the button when it would not fit below.
    TPoint GetMenuPosition(TPopupMenu* AMenu);
    TPopupAlignment GetMenuAlignment(const TPoint& P) const;
    // Raises LockDown and posts the request to open the menu.
    void StartDropDown();
    bool CanHotTrack();
    bool IsDesigning() const { return ComponentState().Contains(csDesigning); }

    void Click() override;

    // Operations of the class, in their order.
    virtual bool DoDropDownMenuPopup(TPopupMenu*& APopupMenu);
    virtual bool DoShowPopupMenu(TComponent* APopupMenu, Integer X, Integer Y);
    virtual TqxButtonGlyphClass GetGlyphClass() const { return TqxButtonGlyphClass::Of<TqxButtonGlyph>(); }
    virtual TqxCustomLookAndFeelPainterClass GetPainterClass() const;
    virtual bool IsSystemPainted() const { return false; }

    TqxButtonDropDownMenuPopupEvent OnDropDownMenuPopup;
    TqxButtonGetDrawParamsEvent OnGetDrawParams;

    // The mouse left the tracked bounds.
    void MouseLeave() override;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateHandle() override;
    void DestroyWindowHandle() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Without a glyph of its own the button shows the action's image.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void SetButtonStyle(bool ADefault) override;
    void Dispatch(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void WMContextMenu(TWMContextMenu& Message) override;
    void WMLButtonDown(TWMMouse& Message) override;
    void WMLButtonDblClk(TWMMouse& Message) override;
    void WMLButtonUp(TWMMouse& Message) override;

    // Paints the face, glyph, caption, drop-down part and focus rectangle.
    void DrawButton(const TRect& ARect, UINT AState);

private:
    void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues);
    void GlyphChanged(TObject*) { Invalidate(); }
    void CNDrawItem(TWMDrawItem& Message);
    void DropDownMenuRequest();
    void CloseUpMenu();
    bool CursorOverButton();

    std::unique_ptr<TqxButtonGlyph> buttonGlyph_;
    std::unique_ptr<TqxButtonColors> colors_;
    std::unique_ptr<TControlCanvas> controlCanvas_;
    std::unique_ptr<TqxCanvas> paintCanvas_;
    std::unique_ptr<TqxLookAndFeel> lookAndFeel_;
    TqxButtonKind kind_ = qxbkStandard;
    TButtonLayout layout_ = blGlyphLeft;
    Integer margin_ = -1;
    Integer spacing_ = 4;
    TPopupMenu* dropDownMenu_ = nullptr;
    TComponent* popupMenu_ = nullptr;
    TPopupAlignment popupAlignment_ = paLeft;
    bool useSystemPaint_ = false;
    bool pressedLook_ = false;
    bool defaultLook_ = false;
    bool isFocused_ = false;
    bool lockDown_ = false;
    bool menuVisible_ = false;
    bool isMouseClick_ = false;
    bool mouseInControl_ = false;
    bool destroying_ = false;
};

class TqxButton : public TqxCustomButton {
    QV_CLASS(TqxButton, TqxCustomButton)
public:
    using TqxCustomButton::TqxCustomButton;
};

// The painter push buttons draw with: the look-and-feel's, except that the
// Office 2003 painter gives way to the native one where the Button theme is
// usable and to the standard one elsewhere.
TqxCustomLookAndFeelPainterClass GetButtonPainterClass(TqxLookAndFeel* ALookAndFeel);
