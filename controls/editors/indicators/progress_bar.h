// The progress bar: a read-only indicator editor whose edit value is a number
// shown as a bar filled between Min and Max, with a percent or position text
// over it, an overload part in other colours beyond a threshold and a peak
// marker that remembers the highest position shown. The view data lays the
// bar out into the view info; painting is in progress_bar_paint.cpp.
#pragma once

#include <memory>

#include "controls/editcore/edit.h"
#include "controls/editcore/edit_properties.h"
#include "controls/editcore/text_edit_view_info.h"
#include "controls/editors/filter_edit_helpers.h"
#include "framework/vcl/bitmap.h"

QV_ENUM(TqxProgressBarBarStyle, qxbsSolid, qxbsLEDs, qxbsGradient, qxbsGradientLEDs, qxbsBitmap, qxbsBitmapLEDs)
QV_ENUM(TqxProgressBarOrientation, qxorHorizontal, qxorVertical)
QV_ENUM(TqxProgressBarTextStyle, qxtsPercent, qxtsPosition)
QV_ENUM(TqxProgressBarBevelOuter, qxbvNone, qxbvLowered, qxbvRaised)

using TqxBorderWidth = Word;
using TqxNaturalNumber = Integer;

class TqxCustomProgressBarViewInfo;

class TqxCustomProgressBarProperties : public TqxCustomEditProperties {
    QV_CLASS(TqxCustomProgressBarProperties, TqxCustomEditProperties)
public:
    explicit TqxCustomProgressBarProperties(TPersistent* AOwner);
    ~TqxCustomProgressBarProperties() override;

    void Assign(TPersistent* Source) override;

    TColor BeginColor() const { return beginColor_; }
    void SetBeginColor(TColor Value);
    TqxProgressBarBevelOuter BarBevelOuter() const { return barBevelOuter_; }
    void SetBarBevelOuter(TqxProgressBarBevelOuter Value);
    TColor EndColor() const { return endColor_; }
    void SetEndColor(TColor Value);
    // Made empty on first read.
    TBitmap* ForegroundImage() { return GetForegroundImage(); }
    TBitmap* GetForegroundImage();
    // Nil frees the image; a bitmap is copied into it.
    void SetForegroundImage(TBitmap* Value);
    double Min() const { return min_; }
    void SetMin(double Value);
    double Max() const { return max_; }
    // Taken only above Min.
    void SetMax(double Value);
    TqxProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TqxProgressBarOrientation Value);
    bool ShowText() const { return showText_; }
    void SetShowText(bool Value);
    TqxProgressBarTextStyle ShowTextStyle() const { return showTextStyle_; }
    void SetShowTextStyle(TqxProgressBarTextStyle Value);
    TqxProgressBarOrientation TextOrientation() const { return textOrientation_; }
    void SetTextOrientation(TqxProgressBarOrientation Value);
    bool SolidTextColor() const { return solidTextColor_; }
    void SetSolidTextColor(bool Value);
    TqxProgressBarBarStyle BarStyle() const { return barStyle_; }
    void SetBarStyle(TqxProgressBarBarStyle Value);
    bool TransparentImage() const { return transparentImage_; }
    void SetTransparentImage(bool Value);
    TqxBorderWidth BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(TqxBorderWidth Value);
    double OverloadValue() const { return overloadValue_; }
    void SetOverloadValue(double Value);
    bool ShowOverload() const { return showOverload_; }
    void SetShowOverload(bool Value);
    TColor OverloadBeginColor() const { return overloadBeginColor_; }
    void SetOverloadBeginColor(TColor Value);
    TColor OverloadEndColor() const { return overloadEndColor_; }
    void SetOverloadEndColor(TColor Value);
    double PeakValue() const { return peakValue_; }
    // Stored as given, without clamping.
    void SetPeakValue(double Value);
    bool ShowPeak() const { return showPeak_; }
    void SetShowPeak(bool Value);
    TColor PeakColor() const { return peakColor_; }
    void SetPeakColor(TColor Value);
    TqxNaturalNumber PeakSize() const { return peakSize_; }
    void SetPeakSize(TqxNaturalNumber Value);

    // The peak position for APosition: the peak value within the range, raised
    // to APosition; the peak value itself only ever grows here.
    double UpdatePeakValue(double APosition);
    // The percentage a position stands for, as painted: rounded, halves to even, at most 100.
    Integer PercentOf(double APosition) const;

    // Operations of the class, in their order.
    // Limits the view info's position to [Min, Max] when Min < Max.
    virtual void ClampPosition(TqxCustomProgressBarViewInfo* AViewInfo);

    // Overrides.
    bool CanCompareEditValue() const override { return true; }
    bool AreChangeEventsSeparate() const override { return true; }
    Word GetCapabilityFlags() override { return 0x0809; }
    TqxEditControlClass GetEditClass() const override;
    TClass GetViewDataClass() const override;
    TqxContainerViewInfoClass GetViewInfoClass() const override;
    void EditValueToDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
    String GetDisplayText(const Variant& AEditValue, bool AFullText) override;

private:
    void ForegroundImageChanged(TObject*) { Changed(); }
    void AdjustToMin();
    void AdjustToMax();
    void ClampOverloadValue();

    TColor beginColor_ = clNavy;
    TqxProgressBarBevelOuter barBevelOuter_ = qxbvNone;
    TColor endColor_ = clWhite;
    std::unique_ptr<TBitmap> foregroundImage_;
    double min_ = 0;
    double max_ = 100;
    TqxProgressBarOrientation orientation_ = qxorHorizontal;
    bool showText_ = true;
    TqxProgressBarTextStyle showTextStyle_ = qxtsPercent;
    TqxProgressBarOrientation textOrientation_ = qxorHorizontal;
    bool solidTextColor_ = false;
    TqxProgressBarBarStyle barStyle_ = qxbsSolid;
    bool transparentImage_ = true;
    TqxBorderWidth borderWidth_ = 0;
    double overloadValue_ = 80;
    bool showOverload_ = false;
    TColor overloadBeginColor_ = static_cast<TColor>(0x8080FF);
    TColor overloadEndColor_ = clFuchsia;
    double peakValue_ = 0;
    bool showPeak_ = false;
    TColor peakColor_ = clRed;
    TqxNaturalNumber peakSize_ = 2;
};

class TqxProgressBarProperties : public TqxCustomProgressBarProperties {
    QV_CLASS(TqxProgressBarProperties, TqxCustomProgressBarProperties)
public:
    explicit TqxProgressBarProperties(TPersistent* AOwner) : TqxCustomProgressBarProperties(AOwner) {}
};

class TqxCustomProgressBarViewInfo : public TqxCustomTextEditViewInfo {
    QV_CLASS(TqxCustomProgressBarViewInfo, TqxCustomTextEditViewInfo)
public:
    TqxCustomProgressBarViewInfo();
    ~TqxCustomProgressBarViewInfo() override;

    TColor BeginColor = clNavy;
    TColor EndColor = clWhite;
    TqxProgressBarBevelOuter BarBevelOuter = qxbvNone;
    double Min = 0;
    double Max = 100;
    TqxProgressBarOrientation Orientation = qxorHorizontal;
    bool ShowText = true;
    TqxProgressBarTextStyle ShowTextStyle = qxtsPercent;
    TqxProgressBarOrientation TextOrientation = qxorHorizontal;
    bool SolidTextColor = false;
    TqxProgressBarBarStyle BarStyle = qxbsSolid;
    double OverloadValue = 80;
    TColor OverloadBeginColor = static_cast<TColor>(0x8080FF);
    TColor OverloadEndColor = clFuchsia;
    bool ShowOverload = false;
    TColor PeakColor = clRed;
    TqxNaturalNumber PeakSize = 2;
    bool ShowPeak = false;
    double Position = 0;
    double PeakPosition = 0;
    // The foreground image as painted (opaque when its transparency was resolved).
    std::unique_ptr<TBitmap> ImageCopy;
    TRect OuterRect;
    TRect BarRect;
    TRect OverloadRect;
    TRect PeakRect;
    bool OverloadActive = false;
    bool PeakVisible = false;
    bool Transparent = false;
    TWinControl* EditControl = nullptr;

    // Operations of the class, in their order.
    virtual void PaintProgressBar(TqxCanvas* ACanvas);

    void Paint(TqxCanvas* ACanvas) override;
    void PaintText(TqxCanvas*) override {}
    void OffsetRects(Integer DX, Integer DY) override;
    bool IsTextHintNeededInBounds(TqxCanvas* ACanvas, const TPoint& P, String& AText, bool& AIsMultiLine,
                                  TRect& ATextRect, const TRect& AVisibleBounds) override;

    // The text painted over the bar.
    String BarText() const;

private:
    // The steps of PaintProgressBar, in their order, over one paint's state.
    struct TBarPaint;
    bool StartBarPaint(TBarPaint& APaint);
    void PaintBarBackground(TqxCanvas* ACanvas, TBarPaint& APaint);
    void PaintNativeTroughAndChunk(TBarPaint& APaint);
    void PaintBar(TBarPaint& APaint);
    void PaintSolidBar(TBarPaint& APaint);
    void PaintGradientBar(TBarPaint& APaint);
    void PaintLEDsBar(TBarPaint& APaint);
    void PaintGradientLEDsBar(TBarPaint& APaint);
    void PaintBitmapBar(TBarPaint& APaint);
    void PaintBarText(TBarPaint& APaint);
    void PaintHorizontalText(TBarPaint& APaint, const String& AText);
    void PaintTurnedText(TBarPaint& APaint, const String& AText);
    void FillBevelled(TCanvas* ACanvas, const TRect& R, TColor AColor);
    void DrawBarBevel(TCanvas* ACanvas, const TRect& R);
};

class TqxCustomProgressBarViewData : public TqxCustomEditViewData {
    QV_CLASS(TqxCustomProgressBarViewData, TqxCustomEditViewData)
public:
    using TqxCustomEditViewData::TqxCustomEditViewData;

    TqxCustomProgressBarProperties* ProgressBarProperties() const {
        return static_cast<TqxCustomProgressBarProperties*>(Properties);
    }

    // Operations of the class, in their order.
    virtual void CalculateViewInfoProps(TqxCustomProgressBarViewInfo* AViewInfo);
    virtual Integer GetDrawTextFlags() { return 0; }

    void Calculate(TqxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Integer Button, TShiftState Shift,
                   TqxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void PrepareDrawnValue(TqxCanvas* ACanvas, const Variant& AValue, TqxCustomEditViewInfo* AViewInfo) override;
    void CalculateConstantPartSize(TqxCanvas* ACanvas, bool AIsInplace, TSize& ASize, TqxCustomEditViewInfo* AViewInfo,
                                   TSize& AMinContentSize) override;
};

class TqxCustomProgressBar : public TqxCustomEdit {
    QV_CLASS(TqxCustomProgressBar, TqxCustomEdit)
public:
    explicit TqxCustomProgressBar(TComponent* AOwner);

    TqxCustomProgressBarProperties* ActiveProperties() {
        return static_cast<TqxCustomProgressBarProperties*>(GetActiveProperties());
    }
    TqxCustomProgressBarViewInfo* ProgressBarViewInfo() const {
        return static_cast<TqxCustomProgressBarViewInfo*>(ViewInfo());
    }

    double Position() const { return ProgressBarViewInfo()->Position; }
    // Limited to [Min, Max] unless loading or Min >= Max.
    void SetPosition(double Value);
    bool IsPositionStored() const { return Position() != 0; }

    // Operations of the class, in their order.
    virtual void ClampEditValue();
    virtual void CheckEditValue();

    bool DefaultParentColor() const override { return true; }
    TqxContainerStyleValues GetIgnoredStyleValues() const override;
    bool CanFocus() override { return IsInplace(); }
    bool CanFocusOnClick() override { return TqxCustomEdit::CanFocusOnClick() && IsInplace(); }
    TqxEditSizeProperties GetEditSizeProperties() override { return TqxEditSizeProperties{1, 0}; }
    void SynchronizeDisplayValue() override;
    void PropertiesChanged(TObject* Sender) override;

protected:
    TqxCustomProgressBar(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass, bool AIsInplace = false);

private:
    void InitializeProgressBar();
};

class TqxProgressBar : public TqxCustomProgressBar {
    QV_CLASS(TqxProgressBar, TqxCustomProgressBar)
public:
    explicit TqxProgressBar(TComponent* AOwner);

    TqxProgressBarProperties* Properties() const {
        return static_cast<TqxProgressBarProperties*>(TqxCustomProgressBar::Properties());
    }
    // Writing assigns into the editor's own properties.
    void SetProperties(TqxProgressBarProperties* Value) { TqxCustomProgressBar::Properties()->Assign(Value); }
};

// Filter values of a progress bar column are entered in a spin editor within its range.
class TqxFilterProgressBarHelper : public TqxFilterSpinEditHelper {
    QV_CLASS(TqxFilterProgressBarHelper, TqxFilterSpinEditHelper)
public:
    TqxFilterProgressBarHelper() = default;

    void InitializeFilterProperties(TqxCustomEditProperties* AProperties, TqxCustomEditProperties* AEditProperties,
                                    bool AHasButtons) const override;
};
