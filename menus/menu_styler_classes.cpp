// The styler's published interface: what form resources set and scripts see.
// Kept in one block so that it follows the class's published list in order.
#include "framework/vcl/graphics.h"
#include "menus/menu_styler.h"

// Registers the styler's properties with the class description, pairing a name with its getter,
// setter and, for all but two, a default. Values go through the class's own setters, so a colour
// stored by SetDirty marks the derived drawing colours stale, and DrawMenuWindowFrame has them
// derived anew before it paints. The defaults repeat the initial values of the class's fields, so
// the two must be changed together.
QV_DEFINE_CLASS(TMenuStyler) {
    using M = TMenuStyler;
    c.Property(L"Active", &M::Active, &M::SetActive).Default(false);
    c.Property(L"Font", &M::Font, &M::SetFont);
    c.Property(L"Color", &M::Color, &M::SetColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Property(L"IconBackColor", &M::IconBackColor, &M::SetIconBackColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Property(L"MenuBarColor", &M::MenuBarColor, &M::SetMenuBarColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Property(L"SelectColor", &M::SelectColor, &M::SetSelectColor).Type(TypeInfoTColor()).Default(clHighlight);
    c.Property(L"SelectBorderColor", &M::SelectBorderColor, &M::SetSelectBorderColor)
        .Type(TypeInfoTColor())
        .Default(clHighlight);
    // No default is declared, unlike for the other colours; the field itself starts as clBlack.
    c.Property(L"SelectFontColor", &M::SelectFontColor, &M::SetSelectFontColor).Type(TypeInfoTColor());
    c.Property(L"DisabledColor", &M::DisabledColor, &M::SetDisabledColor)
        .Type(TypeInfoTColor())
        .Default(clInactiveCaption);
    c.Property(L"SeparatorColor", &M::SeparatorColor, &M::SetSeparatorColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Property(L"CheckedColor", &M::CheckedColor, &M::SetCheckedColor).Type(TypeInfoTColor()).Default(clHighlight);
    c.Property(L"IconWidth", &M::IconWidth, &M::SetIconWidth).Default(24);
    c.Property(L"GrayLevel", &M::GrayLevel, &M::SetGrayLevel).Default(10);
    c.Property(L"DimLevel", &M::DimLevel, &M::SetDimLevel).Default(30);
    c.Property(L"DrawSelect", &M::DrawSelect, &M::SetDrawSelect).Default(true);
    c.Property(L"UseSystemColors", &M::UseSystemColors, &M::SetUseSystemColors).Default(true);
    c.Property(L"UseDimColor", &M::UseDimColor, &M::SetUseDimColor).Default(false);
    c.Property(L"OverrideOwnerDraw", &M::OverrideOwnerDraw, &M::SetOverrideOwnerDraw).Default(false);
    c.Property(L"Gradient", &M::Gradient, &M::SetGradient).Default(false);
    c.Property(L"FlatMenu", &M::FlatMenu, &M::SetFlatMenu).Default(false);
    c.Property(L"AutoDetect", &M::AutoDetect, &M::SetAutoDetect).Default(false);
    c.Property(L"DrawMenuBar", &M::DrawMenuBar, &M::SetDrawMenuBar).Default(false);
    // 1023 is 2^10 - 1: bits 0 to 9, one for each of the ten kinds from xccForm to
    // xccPageScroller. A kind added to the enumeration needs a wider mask both here and in the
    // field's initial value.
    c.Property(L"StyledContainers", &M::StyledContainers, &M::SetStyledContainers)
        .Default(TXPContainers::FromBits(1023));
    // 8388607 is 2^23 - 1: bits 0 to 22, for the 23 kinds from xcMainMenu to xcHotKey.
    c.Property(L"StyledControls", &M::StyledControls, &M::SetStyledControls)
        .Default(TXPControls::FromBits(8388607));
    c.Property(L"DisableSubclassing", &M::DisableSubclassing, &M::SetDisableSubclassing).Default(false);
}
