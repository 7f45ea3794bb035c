// Painters of a splitter's hot zone: a band SizePercent of the bar's length,
// centred on it, 7 pixels thick, with grip dots and a direction arrow. The
// splitter that owns a style answers its alignment (0 and 1: a bar running
// vertically, 2 and 3: running horizontally) and colour and hears of changes.
// The four styles are registered by name at start-up.
#pragma once

#include "controls/foundation/canvas.h"
#include "controls/foundation/class_registries.h"
#include "framework/rtl/persistent.h"
#include "framework/vcl/graphics.h"

// Declared ahead because the owner interface takes a pointer to the style before the class itself
// is defined.
class TqxHotZoneStyle;

// What a style asks of the splitter that owns it.
class IqxHotZoneStyleOwner {
public:
    // Virtual, so that an owner deleted through this interface runs its own destructor.
    virtual ~IqxHotZoneStyleOwner() = default;
    virtual Integer HotZoneAlignment() const = 0;
    virtual TColor HotZoneColor() const = 0;
    // Receives the style itself, so an owner can tell which style the notice came from.
    virtual void HotZoneStyleChanged(TqxHotZoneStyle* AStyle) = 0;
};

// DrawHotZone fixes the sequence of a paint, and a descendant supplies the parts:
// CalculateHotZoneRect for the geometry, DrawBackground and DrawMarks for the pixels. The last two
// are empty here, so a descendant that overrides neither adds no painting of its own through them.
class TqxHotZoneStyle : public TPersistent {
    QV_CLASS(TqxHotZoneStyle, TPersistent)
public:
    explicit TqxHotZoneStyle(IqxHotZoneStyleOwner* AOwner);
    ~TqxHotZoneStyle() override;

    void Assign(TPersistent* Source) override;

    IqxHotZoneStyleOwner* Owner() const { return owner_; }
    Integer SizePercent() const { return sizePercent_; }
    // A natural number: at least 1.
    void SetSizePercent(Integer Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // Public data without a setter: writing it notifies nobody.
    TRect HotZoneBounds;

    // Operations of the class, in their order.
    virtual void Changed();
    // Virtual, so a descendant can answer another alignment than the one the owner gives.
    virtual Integer GetAlignment() const;
    // ABounds is input only; the result comes back through R.
    virtual void CalculateHotZoneRect(const TRect& ABounds, TRect& R);
    // None of the four styles below overrides this or GetFixedSize2, so both are 8 for them.
    virtual Integer GetFixedSize1() const { return 8; }
    virtual Integer GetFixedSize2() const { return 8; }
    // Calculates the zone, then paints the background and the style's marks.
    virtual void DrawHotZone(TqxCanvas* ACanvas, const TRect& ABounds, bool AHighlighted, bool AInverted, TRect& R);
    virtual void DrawBackground(TqxCanvas*, const TRect&, bool, bool) {}

protected:
    TColor OwnerColor() const;
    // The style's marks over the background.
    virtual void DrawMarks(TqxCanvas*, bool, bool) {}

private:
    // A plain pointer that does not keep the owner alive, so the owner must outlive any use the
    // style makes of it.
    IqxHotZoneStyleOwner* owner_;
    // With 30 percent, a bar 200 pixels long gets a zone 60 pixels long, and centring leaves 70
    // pixels free at either end.
    Integer sizePercent_ = 30;
    bool visible_ = true;
};
using TqxHotZoneStyleClass = TClassOf<TqxHotZoneStyle, IqxHotZoneStyleOwner*>;

// Has bounds for one arrow and none for dots. Its shadow has two start colours, one of them for
// the highlighted state.
class TqxMediaPlayer9Style : public TqxHotZoneStyle {
    QV_CLASS(TqxMediaPlayer9Style, TqxHotZoneStyle)
public:
    explicit TqxMediaPlayer9Style(IqxHotZoneStyleOwner* AOwner) : TqxHotZoneStyle(AOwner) {}

    // Overridden in each of the four styles because the colours are private fields of the style,
    // which the base class cannot reach.
    void Assign(TPersistent* Source) override;
    void CalculateHotZoneRect(const TRect& ABounds, TRect& R) override;
    void DrawBackground(TqxCanvas* ACanvas, const TRect& R, bool AHighlighted, bool AInverted) override;

    TColor ArrowColor() const { return arrowColor_; }
    void SetArrowColor(TColor Value);
    TColor ArrowHighlightColor() const { return arrowHighlightColor_; }
    void SetArrowHighlightColor(TColor Value);
    TColor LightColor() const { return lightColor_; }
    void SetLightColor(TColor Value);
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor Value);
    TColor ShadowStartColor() const { return shadowStartColor_; }
    void SetShadowStartColor(TColor Value);
    TColor ShadowHighlightStartColor() const { return shadowHighlightStartColor_; }
    void SetShadowHighlightStartColor(TColor Value);

    TRect ArrowBounds;

protected:
    // Protected, as in the other styles: outside code gets the marks painted through the public
    // DrawHotZone.
    void DrawMarks(TqxCanvas* ACanvas, bool AHighlighted, bool AInverted) override;

private:
    // The cl names here are system colours, which follow the user's desktop scheme; the numeric
    // values stay the same under every scheme.
    TColor arrowColor_ = clWindowText;
    // A TColor keeps blue in its high byte and red in its low one, so 0xFF0000 is pure blue, not
    // red.
    TColor arrowHighlightColor_ = static_cast<TColor>(0xFF0000);
    TColor lightColor_ = clWindow;
    TColor borderColor_ = clBtnShadow;
    TColor shadowStartColor_ = static_cast<TColor>(0xF5E6CD);
    // Read as blue AF, green F5, red C3: a pale green, against the pale blue of shadowStartColor_.
    TColor shadowHighlightStartColor_ = static_cast<TColor>(0xAFF5C3);
};

// Keeps separate bounds for the arrow and for a group of dots on either side of it.
class TqxMediaPlayer8Style : public TqxHotZoneStyle {
    QV_CLASS(TqxMediaPlayer8Style, TqxHotZoneStyle)
public:
    explicit TqxMediaPlayer8Style(IqxHotZoneStyleOwner* AOwner) : TqxHotZoneStyle(AOwner) {}

    void Assign(TPersistent* Source) override;
    void CalculateHotZoneRect(const TRect& ABounds, TRect& R) override;
    void DrawBackground(TqxCanvas* ACanvas, const TRect& R, bool AHighlighted, bool AInverted) override;

    TColor ArrowColor() const { return arrowColor_; }
    void SetArrowColor(TColor Value);
    TColor ArrowHighlightColor() const { return arrowHighlightColor_; }
    void SetArrowHighlightColor(TColor Value);
    TColor LightColor() const { return lightColor_; }
    void SetLightColor(TColor Value);
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor Value);

    TRect ArrowBounds;
    TRect LeadingDotsBounds;
    TRect TrailingDotsBounds;

protected:
    void DrawMarks(TqxCanvas* ACanvas, bool AHighlighted, bool AInverted) override;

private:
    TColor arrowColor_ = clWindowText;
    TColor arrowHighlightColor_ = clWindow;
    TColor lightColor_ = clWindow;
    TColor shadowColor_ = clBtnShadow;
};

// Has dots only: there are neither arrow colours nor arrow bounds.
class TqxXPTaskBarStyle : public TqxHotZoneStyle {
    QV_CLASS(TqxXPTaskBarStyle, TqxHotZoneStyle)
public:
    explicit TqxXPTaskBarStyle(IqxHotZoneStyleOwner* AOwner) : TqxHotZoneStyle(AOwner) {}

    void Assign(TPersistent* Source) override;
    void CalculateHotZoneRect(const TRect& ABounds, TRect& R) override;
    void DrawBackground(TqxCanvas* ACanvas, const TRect& R, bool AHighlighted, bool AInverted) override;

    TColor LightColor() const { return lightColor_; }
    void SetLightColor(TColor Value);
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor Value);

    TRect LeadingDotsBounds;
    TRect TrailingDotsBounds;

protected:
    void DrawMarks(TqxCanvas* ACanvas, bool AHighlighted, bool AInverted) override;

private:
    TColor lightColor_ = clWindow;
    TColor shadowColor_ = clBtnShadow;
};

// Keeps bounds for two arrows, one leading and one trailing. The dots have colours of their own
// but no stored bounds.
class TqxSimpleStyle : public TqxHotZoneStyle {
    QV_CLASS(TqxSimpleStyle, TqxHotZoneStyle)
public:
    explicit TqxSimpleStyle(IqxHotZoneStyleOwner* AOwner) : TqxHotZoneStyle(AOwner) {}

    void Assign(TPersistent* Source) override;
    void CalculateHotZoneRect(const TRect& ABounds, TRect& R) override;
    void DrawBackground(TqxCanvas* ACanvas, const TRect& R, bool AHighlighted, bool AInverted) override;

    TColor LightColor() const { return lightColor_; }
    void SetLightColor(TColor Value);
    TColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(TColor Value);
    TColor ArrowColor() const { return arrowColor_; }
    void SetArrowColor(TColor Value);
    TColor ArrowHighlightColor() const { return arrowHighlightColor_; }
    void SetArrowHighlightColor(TColor Value);
    TColor DotsColor() const { return dotsColor_; }
    void SetDotsColor(TColor Value);
    TColor DotsShadowColor() const { return dotsShadowColor_; }
    void SetDotsShadowColor(TColor Value);

    TRect LeadingArrowBounds;
    TRect TrailingArrowBounds;

protected:
    void DrawMarks(TqxCanvas* ACanvas, bool AHighlighted, bool AInverted) override;

private:
    // These defaults are all system colours, so an unchanged style follows the desktop scheme
    // throughout.
    TColor lightColor_ = clWindow;
    TColor shadowColor_ = clBtnShadow;
    TColor arrowColor_ = clWindowText;
    TColor arrowHighlightColor_ = clWindow;
    TColor dotsColor_ = clHighlight;
    TColor dotsShadowColor_ = clWindow;
};

// The four styles by name, in registration order; nil outside start-up and shut-down.
TqxRegisteredClasses* HotZoneStyleRegistry();
