// An editor's geometry and look. TqxCustomEditViewData is a short-lived
// calculator: the editor asks its properties for one, copies its own state into
// it, lets it fill the editor's view info for the mouse position and keys, and
// frees it; it also measures editors for auto size. TqxCustomEditViewInfo keeps
// the result (state, border, colours, content and inner-edit rectangles, the
// button view infos, the pressed and hot buttons), paints the editor, works out
// what must be repainted against a previous copy and hit-tests the buttons.
// Painting and hit testing read only the view info.
#pragma once

#include <memory>
#include <vector>

#include "controls/editcore/container.h"
#include "controls/editcore/edit_buttons.h"
#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_properties.h"
#include "controls/editcore/edit_styles.h"
#include "framework/rtl/variant.h"

class TqxCustomEdit;
class TqxCustomEditViewData;
class TqxCustomEditViewInfo;
class IqxCustomInnerEdit;
class TqxControlScrollBar;

// What auto size fits an editor to: at most MaxLineCount lines, and Width
// (negative: no width limit).
struct TqxEditSizeProperties {
    Integer MaxLineCount = 1;
    Integer Width = -1;
};

// The editor a view data lays out, as the view data asks it. TqxCustomEdit
// implements it; a view data without one lays out from its own fields.
class IqxEditLink {
public:
    virtual ~IqxEditLink() = default;
    virtual TqxCustomEdit* LinkedEdit() = 0;
    // The editor as a container (hot-track bounds, active style, inner control).
    virtual TqxContainer* LinkedContainer() = 0;
    // The edit button pressed while the editor holds the mouse capture, or -1.
    virtual Integer LinkedCapturedButtonIndex() = 0;
    // The focus the value conversions see (the editor's InternalFocused).
    virtual bool LinkedInternalFocused() = 0;
    // The editor is painting a copy of a bound value (IsPaintingDataCopy).
    virtual bool LinkedPaintingDataCopy() = 0;
};

// Content layout of an editor kind, computed once per editor and reused by its
// in-place view data.
struct TqxEditContentParams {
    TRect Rect;
    TRect Offsets;
    Byte Flags = 0;
    Integer HorzCorrection = 0;
    // What a native inner text edit loses in height.
    Integer NativeHeightCorrection = 0;
};

// Bits of the view info's drawing flags.
constexpr Byte qxedfContentRect = 4;   // the content rectangle is not empty
constexpr Byte qxedfContentFlag = 16;  // bit 0 of the content flags

using TqxEditDefaultButtonWidthEvent = TEvent<void(TObject* Sender, Integer AButtonIndex, Integer& AWidth)>;
using TqxEditDisplayTextEvent = TEvent<void(TObject* Sender, String& AText)>;
using TqxEditViewInfoCustomDrawEvent = TEvent<void(TObject* Sender, TqxCanvas* ACanvas, bool& ADone)>;
using TqxEditDrawButtonEvent =
    TEvent<void(TObject* Sender, TqxCanvas* ACanvas, Integer AButtonVisibleIndex, bool& ADone)>;
using TqxEditDrawButtonBackgroundEvent =
    TEvent<void(TObject* Sender, TqxCanvas* ACanvas, bool& ADone, Integer AButtonVisibleIndex, const TRect& R)>;
using TqxEditButtonStateEvent = TEvent<void(TqxEditButtonState& AState)>;

using TqxCustomEditViewInfoClass = TClassOf<TqxCustomEditViewInfo>;
using TqxCustomEditViewDataClass = TClassOf<TqxCustomEditViewData, TqxCustomEditProperties*, TqxContainerStyle*, bool>;

// How the properties create view data of any view-data class: through its
// (AProperties, AStyle, AIsInplace) constructor, entered in its descriptor with
// c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>() or by Of<T>().
class TqxCustomEditViewDataClassOps : public TqxEditViewDataClassOps {
    QV_CLASS(TqxCustomEditViewDataClassOps, TqxEditViewDataClassOps)
public:
    TqxCustomEditViewData* CreateViewData(TClass AClass, TqxCustomEditProperties* AProperties,
                                          TqxContainerStyle* AStyle, bool AIsInplace, bool APreview) const override;
};

class TqxCustomEditViewInfo : public TqxContainerViewInfo, public IqxEditPaintViewInfo {
    QV_CLASS(TqxCustomEditViewInfo, TqxContainerViewInfo)
public:
    TqxCustomEditViewInfo();
    ~TqxCustomEditViewInfo() override;

    TqxEditViewInfoCustomDrawEvent OnCustomDraw;
    TqxEditDrawButtonEvent OnDrawButton;
    TqxEditDrawButtonBackgroundEvent OnDrawButtonBackground;
    TqxEditButtonStateEvent OnButtonState;

    TqxEditBorderStyle EditBorderStyle = ebsNone;
    TqxCustomEditProperties* Properties = nullptr;
    bool Enabled = true;
    bool Focused = false;
    TFont* Font = nullptr;  // the style's, not owned
    bool EraseBackground = false;
    bool HasInplaceBorder = false;  // the in-place margins are not empty
    bool InnerEditVisible = false;
    TRect InnerEditRect;
    bool RepaintButtons = false;
    bool NestedEdit = false;  // the editor is itself the inner control of another container
    bool PaintingDataCopy = false;
    bool IsDesigning = false;
    bool IsInplace = false;
    Byte DrawingFlags = 0;
    TqxEditPopupBorderStyle PopupBorderStyle = epbsDefault;
    Integer PressedButton = -1;
    Integer HotButton = -1;
    TRect BorderClientRect;  // the bounds less the border extent
    TColor TextColor = clDefault;
    TPoint Origin;  // where the view info's coordinates start in the editor window
    HWND WindowHandle = nullptr;

    Integer ButtonCount() const { return static_cast<Integer>(buttonsInfo_.size()); }
    TqxEditButtonViewInfo* ButtonInfo(Integer AIndex) const { return buttonsInfo_[AIndex].get(); }
    // Grows with new objects of GetButtonViewInfoClass or frees the surplus from the end.
    void SetButtonCount(Integer ACount);
    // Only for an in-place view info: whether the custom-draw handler painted.
    bool DoInplaceCustomDraw(TqxCanvas* ACanvas) override;
    bool HasCustomDrawHandler() const { return static_cast<bool>(OnCustomDraw); }
    // The handler's, else a gradient for Office 2003 buttons, else a solid fill.
    void DrawButtonBackground(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, TColor AColor, const TRect& R) override;

    // What the painters read.
    TqxContainerViewInfo* PaintContainerInfo() override { return this; }
    TqxEditBorderStyle PaintBorderStyle() const override { return EditBorderStyle; }
    bool PaintIsInplace() const override { return IsInplace; }
    bool PaintHasInplaceBorder() const override { return HasInplaceBorder; }
    Byte PaintDrawingFlags() const override { return DrawingFlags; }
    TFont* PaintFont() const override { return Font; }
    TColor PaintTextColor() const override { return TextColor; }
    Integer PaintButtonCount() const override { return ButtonCount(); }
    TqxEditButtonViewInfo* PaintButton(Integer AIndex) const override { return ButtonInfo(AIndex); }

    TqxContainerBorderStyle GetBorderStyle() const override;
    void InternalPaint(TqxCanvas* ACanvas) override;
    void Assign(TqxContainerViewInfo* ASource) override;
    TqxRegion* GetChangedRegion(TqxContainerViewInfo* APrevViewInfo) override;
    void OffsetRects(Integer DX, Integer DY) override;

    // Operations of the class, in their order.
    virtual TqxEditButtonViewInfoClass GetButtonViewInfoClass() const;
    virtual bool RepaintsOnStateChange() const { return true; }
    void DrawButton(TqxCanvas* ACanvas, Integer AButtonVisibleIndex) override;
    void DrawButtonBorder(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, TqxEditButtonStyle AStyle,
                          const TRect& R) override;
    void DrawButtonContent(TqxCanvas* ACanvas, Integer AButtonVisibleIndex, const TRect& R, const TRect& AContentRect,
                           TColor AContentColor, TColor ABackgroundColor) override;
    virtual bool HasHotButton() const;
    virtual bool IsHotTrackPoint(const TPoint& P) const;
    virtual bool IsTextHintNeeded(TqxCanvas* ACanvas, const TPoint& P, String& AText, bool& AIsMultiLine,
                                  TRect& ATextRect);
    virtual bool IsTextHintNeededInBounds(TqxCanvas* ACanvas, const TPoint& P, String& AText, bool& AIsMultiLine,
                                          TRect& ATextRect, const TRect& AVisibleBounds);
    virtual void PrepareCanvasFont(TqxCanvas*) {}
    virtual bool RepaintControl(TWinControl* AControl, TqxCustomEditViewInfo* AOldViewInfo);
    // Invalidates what changed against AOldViewInfo (everything but AInnerEditRect
    // without one); True when something was invalidated.
    virtual bool Repaint(TWinControl* AControl, const TRect& AInnerEditRect, TqxCustomEditViewInfo* AOldViewInfo);

private:
    std::vector<std::unique_ptr<TqxEditButtonViewInfo>> buttonsInfo_;
};

// Create view data through the properties' CreateViewData or a class reference
// (TClassOf::Create): its AfterConstruction runs InitializeDefaults and
// Initialize, which descendants override.
class TqxCustomEditViewData : public TPersistent {
    QV_CLASS(TqxCustomEditViewData, TPersistent)
public:
    TqxCustomEditViewData(TqxCustomEditProperties* AProperties, TqxContainerStyle* AStyle, bool AIsInplace);
    void AfterConstruction() override;

    bool IsInplace;
    TqxCustomEditProperties* Properties;
    TqxContainerStyle* Style;  // an edit style
    // The outer buttons of the left-aligned and the right-aligned groups (-1: none).
    Integer LeftGroupLeftmost = -1;
    Integer LeftGroupRightmost = -1;
    Integer RightGroupLeftmost = -1;
    Integer RightGroupRightmost = -1;
    TqxEditDefaultButtonWidthEvent OnDefaultButtonWidth;
    TqxEditDisplayTextEvent OnDisplayText;
    TRect Bounds;
    bool ButtonsStretched = false;  // the buttons-only layout stretches the buttons
    Integer VisibleButtonCount = 0;
    TqxContainerState ContainerState{qcsNormal};
    bool Selected = false;  // the state has focused or hot
    TRect InplaceMargins;   // the border an in-place editor keeps inside its cell
    IqxEditLink* Edit = nullptr;
    HWND WindowHandle = nullptr;
    TqxEditContentParams ContentParams;
    Byte Flags = 0;  // joins the view info's drawing flags
    // The editor's state, copied by the editor before Calculate.
    bool Enabled = true;
    bool Focused = false;
    bool IsDesigning = false;
    TqxControlScrollBar* HScrollBar = nullptr;  // shown own scroll bars only
    TqxControlScrollBar* VScrollBar = nullptr;
    IqxCustomInnerEdit* InnerEdit = nullptr;
    TAlignment HorzAlignment = taLeftJustify;
    TqxEditVertAlignment VertAlignment = taTopJustify;
    bool PlainValueKind = false;  // the properties exchange plain values when unfocused
    bool NativeStyle = false;
    bool Preview = false;
    // Read by descendants (the text editors' selection colours).
    TColor SelectionColor = clDefault;
    TColor SelectionTextColor = clDefault;

    TqxCustomEdit* GetEdit() const { return Edit ? Edit->LinkedEdit() : nullptr; }
    TqxContainer* GetEditContainer() const { return Edit ? Edit->LinkedContainer() : nullptr; }
    TqxContainerStyle* GetStyle() const { return Style; }
    void GetDisplayText(const Variant& AEditValue, String& AText);
    Integer QueryDefaultButtonWidth(Integer AIndex);
    Integer GetCapturedButtonIndex() const;
    bool GetFocused() const;
    void CalculateEditSize(TqxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize, Integer AFlag,
                           const TqxEditSizeProperties& AEditSizeProperties);

    // Operations of the class, in their order.
    virtual void CalculateButtonNativeInfo(TqxEditButtonViewInfo* AButtonViewInfo);
    virtual bool CanPressButton(TqxCustomEditViewInfo*, Integer) { return true; }
    virtual TqxContainerState GetContainerState(const TRect& ABounds, const TPoint& P, Integer Button,
                                                TShiftState Shift, bool AIsMouseEvent);
    virtual void GetContentOffsets(TRect& R);
    virtual void Initialize();
    virtual bool InitializeContentParams(TqxEditContentParams& AParams);
    virtual void InitializeDefaults();
    virtual void EditValueToDisplayText(const Variant& AEditValue, String& AText);
    virtual void CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize,
                                           TqxCustomEditViewInfo* AViewInfo, TSize& AMinContentSize);
    virtual void InternalGetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue,
                                            const TqxEditSizeProperties& AEditSizeProperties, TSize& ASize);
    virtual bool IsButtonPressed(TqxCustomEditViewInfo*, Integer) { return false; }
    virtual void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                           TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
    virtual void CalculateButtonBounds(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R,
                                       Integer AButtonVisibleIndex);
    virtual void CalculateButtonsViewInfo(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button,
                                          TShiftState Shift, TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent);
    virtual void CalculateButtonViewInfo(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R,
                                         Integer AButtonVisibleIndex);
    virtual void PrepareDrawnValue(TqxCanvas*, const Variant&, TqxCustomEditViewInfo*) {}
    virtual TColor GetBorderColor();
    virtual void GetBorderExtent(TRect& R);
    virtual TqxEditBorderStyle GetBorderStyle();
    virtual void GetClientExtent(TqxCanvas* ACanvas, TRect& R);
    virtual void GetContentExtent(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R);
    virtual void GetConstantPartSize(TqxCanvas* ACanvas, const TqxEditSizeProperties& AEditSizeProperties,
                                     TSize& AMinContentSize, TqxCustomEditViewInfo* AViewInfo, TSize& ASize);
    virtual void GetEditContentSize(TqxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize,
                                    const TqxEditSizeProperties& AEditSizeProperties);
    virtual void GetContentMarginsSize(TSize& ASize);
    virtual bool HasShadow();
    // Depends only on the class: descendants answer for their kind.
    virtual bool IsNativeStyle(TqxLookAndFeel* ALookAndFeel) const;

protected:
    void CalculateBordersAndColors(TqxCustomEditViewInfo* AViewInfo);
    void DoGetDisplayText(String& AText);
    // The style's edit values, defaults when it is no edit style.
    TqxEditButtonStyle StyleButtonStyle() const;
    TqxEditButtonTransparency StyleButtonTransparency() const;
    TqxEditPopupBorderStyle StylePopupBorderStyle() const;
    bool StyleGradientButtons() const;

private:
    // Shares AFreeWidth among the buttons of the buttons-only layout.
    void StretchButtons(TqxCustomEditViewInfo* AViewInfo, Integer AFreeWidth);
};

// The style's shadow, unless the view data's class draws the native look.
bool EditHasShadow(TqxCustomEditViewData* AViewData);
// What a native inner text edit loses in height: 1 in place with a button, else 0.
Integer NativeInnerEditHeightCorrection(TqxCustomEditProperties* AProperties, bool AIsInplace);
