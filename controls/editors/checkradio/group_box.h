// The group box: a container editor that frames its child controls with a
// caption in one of thirteen places (three on each side and one in the
// middle). Captions on the left and right sides are drawn turned, reading
// upwards on the left and downwards on the right. The frame follows the
// style's border style, edges and shadow, or the theme's group-box part when
// native. The client rectangle, where the children are aligned, leaves the
// caption's band free.
#pragma once

#include <memory>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_properties.h"
#include "controls/editcore/text_edit_view_info.h"

QV_ENUM(TqxCaptionAlignment, alTopLeft, alTopCenter, alTopRight, alBottomLeft, alBottomCenter, alBottomRight, alLeftTop,
        alLeftCenter, alLeftBottom, alRightTop, alRightCenter, alRightBottom, alCenterCenter)

// The side a caption alignment puts the caption on.
enum TqxCaptionSide : Byte { csdTop, csdBottom, csdLeft, csdRight, csdCenter };
TqxCaptionSide CaptionSideOf(TqxCaptionAlignment AAlignment);

// Names the group box's classes; no settings of its own.
class TqxCustomGroupBoxProperties : public TqxCustomEditProperties {
    QV_CLASS(TqxCustomGroupBoxProperties, TqxCustomEditProperties)
public:
    explicit TqxCustomGroupBoxProperties(TPersistent* AOwner) : TqxCustomEditProperties(AOwner) {}

    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
};

class TqxGroupBoxButtonViewInfo : public TqxEditButtonViewInfo {
    QV_CLASS(TqxGroupBoxButtonViewInfo, TqxEditButtonViewInfo)
public:
    TqxGroupBoxButtonViewInfo() = default;
};

class TqxCustomGroupBox;

class TqxGroupBoxViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxGroupBoxViewInfo, TqxCustomTextEditViewInfo)
public:
    TqxGroupBoxViewInfo() = default;

    // In control coordinates; empty without a caption.
    TRect CaptionRect;
    TqxCustomGroupBox* Edit = nullptr;

    TqxEditButtonViewInfoClass GetButtonViewInfoClass() const override;
    void InternalPaint(TqxCanvas* ACanvas) override;

private:
    void DrawFrame(TqxCanvas* ACanvas, const TRect& ACaptionRect);
    void DrawNativeFrame(TqxCanvas* ACanvas, const TRect& ACaptionRect);
    void DrawCaption(TqxCanvas* ACanvas);
};

class TqxGroupBoxViewData : public TqxCustomEditViewData {
    QV_CLASS(TqxGroupBoxViewData, TqxCustomEditViewData)
public:
    using TqxCustomEditViewData::TqxCustomEditViewData;

    TqxContainerState GetContainerState(const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                                        bool AIsMouseEvent) override;
    TColor GetBorderColor() override;
    void GetBorderExtent(TRect& R) override;
    void GetContentExtent(TqxCanvas* ACanvas, TqxCustomEditViewInfo* AViewInfo, TRect& R) override;
    bool HasShadow() override;
    bool IsNativeStyle(TqxLookAndFeel* ALookAndFeel) const override;
    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;

private:
    TqxCustomGroupBox* GroupBox() const;
    TqxCaptionAlignment Alignment() const;
    // Height of "Qq" in the caption font.
    Integer CaptionHeight() const;
};

class TqxCustomGroupBox : public TqxCustomEdit {
    QV_CLASS(TqxCustomGroupBox, TqxCustomEdit)
public:
    explicit TqxCustomGroupBox(TComponent* AOwner);
    ~TqxCustomGroupBox() override;

    TqxCaptionAlignment Alignment() const { return alignment_; }
    void SetAlignment(TqxCaptionAlignment Value);
    // Read from form streams, never used.
    TColor CaptionBkColor() const { return captionBkColor_; }
    void SetCaptionBkColor(TColor Value) { captionBkColor_ = Value; }
    // The paint font of the active style, turned for side captions.
    TFont* CaptionFont() const { return captionFont_.get(); }
    // The caption as painted (accelerator prefixes removed for side captions).
    const String& CaptionText() const { return captionText_; }
    // Set while the caption's accelerator moves the focus into the group.
    bool SelectingFirst() const { return selectingFirst_; }
    void SetSelectingFirst(bool Value) { selectingFirst_ = Value; }
    TColor GetColor() { return GetStyle()->Color(); }
    void SetColor(TColor Value) { GetStyle()->SetColor(Value); }
    TFont* GetFont() { return GetStyle()->GetPaintFont(); }
    void SetFont(TFont* Value) { GetStyle()->SetFont(Value); }

    void UpdateCaptionFont();
    void UpdateCaptionText();

    // Overrides.
    bool DefaultParentColor() const override { return true; }
    bool HasChildTabStops() override { return true; }
    void AdjustInnerControl() override {}
    bool CanFocusOnClick() override { return false; }
    TqxContainerStyle* InternalGetActiveStyle() override;
    bool IsNativeBackground() override;
    void ContainerStyleChanged(TObject* Sender) override;
    void LookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues AChangedValues) override;
    void FontChanged() override;
    void TextChanged() override;
    void GetVisibleBounds(TRect& R) override;

protected:
    TqxCustomGroupBox(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass);

    void AdjustClientRect(TRect& Rect) override;
    void CMDialogChar(TWMKey& Message) override;

private:
    void InitializeGroupBox();

    TqxCaptionAlignment alignment_ = alTopLeft;
    std::unique_ptr<TFont> captionFont_ = std::make_unique<TFont>();
    String captionText_;
    bool selectingFirst_ = false;
    TColor captionBkColor_ = clDefault;
};

class TqxGroupBox : public TqxCustomGroupBox {
    QV_CLASS(TqxGroupBox, TqxCustomGroupBox)
public:
    explicit TqxGroupBox(TComponent* AOwner);
};
