// Published parts of the menu classes: what form files set by name; the menu,
// tool bar and status bar classes entered for form files.
#include "framework/rtl/units.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/image_list.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/status_bar.h"
#include "framework/vcl/tool_bar.h"

// Ties the names that form files use for menu item and menu properties to getters and setters, or
// to event fields, and gives default values for many of them. The two properties common to both
// menu classes are declared once on TMenu and then published by name in TMainMenu and TPopupMenu.
// A start routine registers six menu, tool bar and status bar classes for lookup by name.
QV_DEFINE_CLASS(TMenuItem) {
    // The getter creates an empty bitmap when the item has none, so the stored test asks
    // HasBitmap, which looks without creating and is false for a bitmap of zero width.
    c.Property(L"Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap).Stored(&TMenuItem::HasBitmap);
    c.Property(L"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
    c.Property(L"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
    c.Property(L"Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
    c.Property(L"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
    c.Property(L"GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(Byte{0});
    c.Property(L"Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
    c.Property(L"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
    c.Property(L"RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
    c.Property(L"ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(TShortCut{0});
    c.Property(L"SubMenuImages", &TMenuItem::SubMenuImages, &TMenuItem::SetSubMenuImages);
    c.Property(L"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
    c.Property(L"OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem, &TMenuItem::OnAdvancedDrawItem);
    c.Property(L"OnClick", &TMenuItem::OnClick, &TMenuItem::OnClick);
    c.Property(L"OnDrawItem", &TMenuItem::OnDrawItem, &TMenuItem::OnDrawItem);
    c.Property(L"OnMeasureItem", &TMenuItem::OnMeasureItem, &TMenuItem::OnMeasureItem);
}

QV_DEFINE_CLASS(TMenu) {
    // Declared here rather than published; the descendants publish these by the same strings, so a
    // renamed property must be renamed in their lists as well.
    c.Declare(L"Images", &TMenu::Images, &TMenu::SetImages);
    c.Declare(L"OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(false);
}

QV_DEFINE_CLASS(TMainMenu) { c.Publish({L"Images", L"OwnerDraw"}); }

QV_DEFINE_CLASS(TPopupMenu) {
    c.Property(L"Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
    c.Property(L"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
    c.Publish({L"Images", L"OwnerDraw"});
    c.Property(L"OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::OnPopup);
}

// Form files name these classes without code naming them.
static void StartMenuClasses() {
    RegisterClasses({TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass(),
                     TToolBar::StaticClass(), TToolButton::StaticClass(), TStatusBar::StaticClass()});
}

// The null last argument means that this unit has no stop routine.
QV_UNIT(kUnitVcl + 210, VclMenuClasses, StartMenuClasses, nullptr);
