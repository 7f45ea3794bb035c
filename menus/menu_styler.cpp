// The styler component: its properties, the drawing colours and the walk that
// styles (or gives back) a form's menus, tool bars and controls.
#include "menus/menu_styler.h"

#include <algorithm>

#include "framework/rtl/class_builder.h"
#include "framework/rtl/os_version.h"
#include "framework/vcl/application.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/gdi_handles.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/page_control.h"
#include "framework/vcl/screen.h"
#include "framework/vcl/scroll_box.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tool_bar.h"
#include "framework/vcl/tree_view.h"
#include "menus/control_subclass.h"
#include "menus/menu_colors.h"
#include "menus/menu_styler_manager.h"
#include "menus/object_kind.h"

// The styler's published interface: kept in one block so that it follows the
// class's published list in order.
QV_DEFINE_CLASS(TMenuStyler) {
    using M = TMenuStyler;
    // By the framework's convention a default here does not set the field; it tells streaming
    // which value to leave out of a form. It must therefore agree with the value a new styler
    // starts with, or a saved form reads back differently.
    c.Property(L"Active", &M::Active, &M::SetActive).Default(false);
    c.Property(L"Font", &M::Font, &M::SetFont);
    c.Property(L"Color", &M::Color, &M::SetColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Property(L"IconBackColor", &M::IconBackColor, &M::SetIconBackColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Property(L"MenuBarColor", &M::MenuBarColor, &M::SetMenuBarColor).Type(TypeInfoTColor()).Default(clBtnFace);
    c.Property(L"SelectColor", &M::SelectColor, &M::SetSelectColor).Type(TypeInfoTColor()).Default(clHighlight);
    c.Property(L"SelectBorderColor", &M::SelectBorderColor, &M::SetSelectBorderColor)
        .Type(TypeInfoTColor())
        .Default(clHighlight);
    // Has no default, because its starting value is taken from the menu font when the styler is
    // created and differs between systems.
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
    // 1023 sets the lowest ten bits of the set. A container kind placed beyond them would stay out
    // of the default until this number grows.
    c.Property(L"StyledContainers", &M::StyledContainers, &M::SetStyledContainers)
        .Default(TXPContainers::FromBits(1023));
    // 8388607 sets the lowest 23 bits, under the same rule as for the containers.
    c.Property(L"StyledControls", &M::StyledControls, &M::SetStyledControls).Default(TXPControls::FromBits(8388607));
    c.Property(L"DisableSubclassing", &M::DisableSubclassing, &M::SetDisableSubclassing).Default(false);
}

namespace {

bool Designing(const TComponent* component) { return component->ComponentState().Contains(csDesigning); }

// Compares the exact class name, so a derived class with a name of its own does not match. In
// return the classes named need not be known to this file.
bool NameIs(const TObject* object, std::initializer_list<const wchar_t*> names) {
    const String name = object->ClassName();
    return std::any_of(names.begin(), names.end(), [&](const wchar_t* n) { return name == n; });
}

}  // namespace

// The owner may be null; form_ then stays null and the walks that need it are skipped. The font
// has to be ready before UpdateColors, which takes the selected text colour from it.
TMenuStyler::TMenuStyler(TComponent* AOwner) : TComponent(AOwner), font_(std::make_unique<TFont>()) {
    if (AOwner) {
        form_ = dynamic_cast<TScrollingWinControl*>(AOwner);
        // Thrown before the manager is acquired, so a failed construction, for which no destructor
        // runs, holds nothing that would need releasing.
        if (!form_) throw EInvalidCast(L"Invalid class typecast");
    }
    if (Screen && Screen->MenuFont()) {
        font_->Assign(Screen->MenuFont());
        // The menu font's face and size, at the published defaults of character set
        // and pitch: a form that chose those defaults must read back what it wrote.
        font_->SetCharset(DEFAULT_CHARSET);
        font_->SetPitch(fpDefault);
    }
    selectFontColor_ = font_->Color();
    // When the version can't be read, the flags keep their initial values. isNT_ decides whether
    // DrawMenuItem tracks the mouse on the menu bar.
    if (const auto version = OSVersionInfo()) {
        isNT_ = version->dwPlatformId == VER_PLATFORM_WIN32_NT;
        isWin2000_ = version->dwMajorVersion == 5 && version->dwMinorVersion == 0;
        isWinXP_ = version->dwMajorVersion == 5 && version->dwMinorVersion == 1;
    }
    if (form_) UpdateColors();
    // The destructor releases under the same condition. The two have to stay paired, or the
    // manager's count of users goes wrong.
    if (!Designing(this)) AcquireMenuStylerManager();
}

TMenuStyler::~TMenuStyler() {
    // Takes the handlers off the menus and tool bars while this object is still whole, since they
    // point to its methods. Nothing is invalidated on the way.
    if (form_) ActivateComponents(form_, false, false);
    if (!Designing(this)) {
        // The styler leaves the manager's list before it gives up its hold on the manager.
        if (TMenuStylerManager* manager = MenuStylerManager()) manager->RemoveMenu(this);
        if (form_ && form_->HandleAllocated()) form_->Update();
        ReleaseMenuStylerManager();
    }
    // The subclasses this styler owns give their controls back as they go.
}

void TMenuStyler::Loaded() {
    TComponent::Loaded();
    if (Designing(this)) return;
    // Joins the manager only here, when the form's stream has been read and the properties have
    // their final values.
    if (TMenuStylerManager* manager = MenuStylerManager()) manager->AddMenu(this);
}

void TMenuStyler::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        // A component that goes away before StyleDetected has run must leave the queue, which
        // holds bare pointers.
        detected_.erase(std::remove(detected_.begin(), detected_.end(), AComponent), detected_.end());
        // From here on the null checks in the setters and the destructor keep the styler away from
        // the form that is going.
        if (AComponent == form_) form_ = nullptr;
    }
    if (Designing(this)) return;
    if (TMenuStylerManager* manager = MenuStylerManager()) manager->FormNotification(AComponent, Operation);
    // The inserted component is still being constructed: it is looked at once
    // it is whole, on the next message of the application window at the latest.
    if (Operation == opInsert && active_ && autoDetect_ && AComponent != this) {
        detected_.push_back(AComponent);
        if (Application && Application->Handle()) PostMessageW(Application->Handle(), WM_NULL, 0, 0);
    }
}

// Works off what Notification queued. MeasureItem and DrawItem call it before they do anything
// else, so waiting items are styled by the next menu activity if not earlier.
void TMenuStyler::StyleDetected() {
    if (detected_.empty()) return;
    // The queue is emptied before the walk: styling can add components, which come back through
    // Notification and would otherwise change the list being read. If the styler has been switched
    // off meanwhile, the entries are simply dropped.
    const std::vector<TComponent*> detected = std::exchange(detected_, {});
    if (!active_ || !autoDetect_) return;
    for (TComponent* component : detected) {
        if (Is<TMenuItem>(component)) {
            ActivateComponent(component, true, true);
        } else if (auto* button = dynamic_cast<TToolButton*>(component)) {
            if (TToolBar* bar = button->ToolBar()) ActivateComponent(bar, true, true);
        }
    }
}

// --- Properties ----------------------------------------------------------------

void TMenuStyler::SetActive(bool Value) {
    if (active_ == Value) return;
    // Set before the walk, because the walk makes the menu bar rebuild itself, and MeasureItem
    // does nothing while active_ is still false.
    active_ = Value;
    if (form_) ActivateComponents(form_, active_, true);
    RedrawMenuBar();
}

void TMenuStyler::SetFont(TFont* Value) {
    // Copies the settings into the styler's own font; the caller keeps the object passed in.
    font_->Assign(Value);
    RedrawMenuBar();
}

void TMenuStyler::SetMenuBarColor(TColor Value) {
    SetDirty(menuBarColor_, Value);
    RedrawMenuBar();
}

void TMenuStyler::SetUseSystemColors(bool Value) {
    useSystemColors_ = Value;
    // Only marks the colours as out of date. The next menu item painted works them out before it
    // uses them.
    colorsDirty_ = true;
    RedrawMenuBar();
}

void TMenuStyler::SetOverrideOwnerDraw(bool Value) {
    overrideOwnerDraw_ = Value;
    if (active_ && form_) ActivateComponents(form_, true, true);
}

void TMenuStyler::SetStyledContainers(TXPContainers Value) {
    if (Value == styledContainers_) return;
    if (active_ && form_) {
        // The controls are tested against the container set again on the second walk, so that one
        // has to run after the assignment.
        ActivateComponents(form_, false, true);
        styledContainers_ = Value;
        ActivateComponents(form_, true, true);
    } else {
        styledContainers_ = Value;
    }
}

void TMenuStyler::SetStyledControls(TXPControls Value) {
    if (Value == styledControls_) return;
    if (active_ && form_) {
        // Giving back must run under the old set, as ActivateComponent skips kinds that are not in
        // it. If xcMainMenu were taken out first, the menu's items would keep this styler's
        // handlers.
        ActivateComponents(form_, false, true);
        styledControls_ = Value;
        ActivateComponents(form_, true, true);
    } else {
        styledControls_ = Value;
    }
}

void TMenuStyler::SetDisableSubclassing(bool Value) {
    if (disableSubclassing_ == Value) return;
    disableSubclassing_ = Value;
    // The active styler that may no longer style other forms hands its role on;
    // with no active styler, one that may now (this one, or another) takes it up.
    TMenuStylerManager* manager = MenuStylerManager();
    if (!manager) return;
    if (manager->ActiveMenu() == this)
        manager->HandOver(this);
    else if (!manager->ActiveMenu())
        manager->HandOver(nullptr);
}

// Does nothing unless the owner is a real form with a menu and a window: form_ may be another
// scrolling control, and asking for the handle without the check could create the window too
// early. The leading :: picks the Windows function over the class's own DrawMenuBar.
void TMenuStyler::RedrawMenuBar() {
    auto* form = dynamic_cast<TCustomForm*>(form_);
    if (form && form->HandleAllocated() && form->Menu()) ::DrawMenuBar(form->WindowHandle());
}

// --- Colours -------------------------------------------------------------------

void TMenuStyler::UpdateColors() {
    {
        // A null window stands for the whole screen. The inner block gives the device context back
        // before the colours are worked out.
        TWindowDC screen(nullptr);
        // Bits per pixel times planes must exceed 15, so a 16-bit screen counts as high colour and
        // an 8-bit one does not.
        highColor_ = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) > 15;
    }
    TMenuStylerColors& c = colors_;
    // The styler's own colours and the system's are alternatives: with useSystemColors_ on, the
    // colour properties keep their values but are not read here. Every entry set in one branch
    // must be set in the other too, or it keeps what the previous mode left.
    if (!useSystemColors_) {
        c.Background = color_;
        c.IconColumn = iconBackColor_;
        c.SelectFrame = selectBorderColor_;
        c.SelectedText = selectFontColor_;
        c.MenuBar = menuBarColor_;
        c.DisabledText = disabledColor_;
        c.CheckedFrame = checkedColor_;
        c.Separator = separatorColor_;
        if (highColor_) {
            // With useDimColor_ the selection, the checked box and the selected checked box get
            // three shades of one colour, at levels 68, 80 and 50. Without it all three are the
            // same, and only the frames tell them apart.
            c.SelectFill = useDimColor_ ? LightenColor(selectColor_, 68) : selectColor_;
            c.CheckedFill = useDimColor_ ? LightenColor(selectColor_, 80) : selectColor_;
            c.CheckedFillSelected = useDimColor_ ? LightenColor(selectColor_, 50) : selectColor_;
        } else {
            c.SelectFill = selectColor_;
            c.CheckedFill = clWhite;
            c.CheckedFillSelected = 12632256;
        }
    } else {
        c.SelectFrame = clHighlight;
        c.SelectedText = font_->Color();
        c.MenuBar = clBtnFace;
        c.CheckedFrame = clHighlight;
        // Below high colour the shades can't be told apart reliably, so plain white and system
        // colours take their place.
        if (highColor_) {
            c.Background = LightenColor(clBtnFace, 86);
            c.IconColumn = LightenColor(clBtnFace, 16);
            c.SelectFill = LightenColor(clHighlight, 68);
            c.DisabledText = LightenColor(clBtnShadow, 10);
            c.Separator = LightenColor(clBtnShadow, 25);
            c.CheckedFill = LightenColor(clHighlight, 80);
            c.CheckedFillSelected = LightenColor(clHighlight, 50);
        } else {
            c.Background = clWhite;
            c.IconColumn = clBtnFace;
            c.SelectFill = clWhite;
            c.DisabledText = clBtnShadow;
            c.Separator = clBtnShadow;
            c.CheckedFill = clWhite;
            c.CheckedFillSelected = clWhite;
        }
    }
    // The menu's frame and shadow come from the button face in both modes and can't be set through
    // a property.
    c.MenuFrame = highColor_ ? DarkenColor(clBtnFace, 90) : clBtnShadow;
    c.MenuShadow = highColor_ ? DarkenColor(clBtnFace, 76) : clBtnShadow;
    c.FaceLighten = 16;
    c.HotFaceLighten = 40;
    // Lowered last. DrawMenuItem calls again only after a setter has raised the flag.
    colorsDirty_ = false;
}

// --- Styling the components -----------------------------------------------------

void TMenuStyler::ActivateComponents(TComponent* Container, bool Activate, bool Repaint) {
    // Styling may add components (subclasses owned by this styler): walk a copy.
    std::vector<TComponent*> components;
    // The copy holds bare pointers, so styling one component must not free another that is still
    // ahead in the list.
    for (int i = 0; i < Container->ComponentCount(); ++i) components.push_back(Container->Components(i));
    for (TComponent* component : components) ActivateComponent(component, Activate, Repaint);
}

// Sets or takes back the two handlers on the item and on everything below it. Called with a menu's
// root item, it covers the whole menu.
void TMenuStyler::StyleMenuItem(TMenuItem* Item, bool Activate) {
    const TMenuMeasureItemEvent measure(this, &TMenuStyler::MeasureItem);
    const TMenuDrawItemEvent draw(this, &TMenuStyler::DrawItem);
    if (Activate) {
        // The tag exempts this item alone; its subitems are still visited by the loop at the end.
        if (Item->Tag() != kUnstyledTag) {
            // A handler set by someone else is kept unless overrideOwnerDraw_ is on. A handler
            // replaced that way is not remembered, so deactivating leaves the event empty.
            if (!Item->OnDrawItem.Assigned() || overrideOwnerDraw_) Item->OnDrawItem = draw;
            if (!Item->OnMeasureItem.Assigned() || overrideOwnerDraw_) Item->OnMeasureItem = measure;
        }
    } else {
        // Compared first, so that only this styler's own handlers are removed and those of the
        // form or of another styler stay.
        if (Item->OnDrawItem == draw) Item->OnDrawItem = nullptr;
        if (Item->OnMeasureItem == measure) Item->OnMeasureItem = nullptr;
    }
    for (int i = 0; i < Item->Count(); ++i) StyleMenuItem(Item->Items(i), Activate);
}

// Menus come first and return at once, ahead of the design-time test, so they are styled in the
// designer as well; tool bars and other controls are not.
void TMenuStyler::ActivateComponent(TComponent* Component, bool Activate, bool Repaint) {
    if (auto* menu = dynamic_cast<TMainMenu*>(Component)) {
        // Here the tag exempts the entire menu, in contrast to the tag on a single item.
        if (!styledControls_.Contains(xcMainMenu) || menu->Tag() == kUnstyledTag) return;
        menu->SetOwnerDraw(Activate);
        StyleMenuItem(menu->Items(), Activate);
        if (menu->Items()->Count() > 0) {
            // Setting a caption again rebuilds the menu bar with the new sizes.
            TMenuItem* first = menu->Items()->Items(0);
            const String caption = first->Caption();
            first->SetCaption(L"");
            first->SetCaption(caption);
        }
        return;
    }
    if (auto* popup = dynamic_cast<TPopupMenu*>(Component)) {
        if (!styledControls_.Contains(xcPopupMenu)) return;
        popup->SetOwnerDraw(Activate);
        StyleMenuItem(popup->Items(), Activate);
        return;
    }
    if (auto* item = dynamic_cast<TMenuItem*>(Component)) {
        // A menu item found on its own (AutoDetect): styled when its menu is.
        TMenu* menu = item->GetParentMenu();
        // OwnerDraw tells whether the menu has been styled. There is nothing to do when
        // deactivating, as the item is then reached through its menu.
        if (Activate && menu && menu->OwnerDraw() && menu->Tag() != kUnstyledTag) StyleMenuItem(item, true);
        return;
    }
    if (Designing(Component)) return;
    if (auto* bar = dynamic_cast<TToolBar*>(Component); bar && styledControls_.Contains(xcToolbar)) {
        if (!bar->Flat()) bar->SetFlat(true);
        const TTBCustomDrawBtnEvent handler(this, &TMenuStyler::ToolBarDrawButton);
        if (Activate) {
            // A bar without buttons gets no handler yet. With AutoDetect on, StyleDetected returns
            // to it when its first button arrives.
            if (bar->ButtonCount() > 0 && (!bar->OnCustomDrawButton.Assigned() || overrideOwnerDraw_))
                bar->OnCustomDrawButton = handler;
        } else if (bar->OnCustomDrawButton == handler) {
            bar->OnCustomDrawButton = nullptr;
        }
        if (Repaint) bar->Invalidate();
    }
    // A tool bar passes through here too, but matches none of the kinds in IsStyledKind and is
    // left alone.
    if (auto* control = dynamic_cast<TControl*>(Component)) ActivateControl(control, Activate, Repaint);
    // ActivateComponents walks what a component owns, not what lies on it. Parts owned by one of
    // these are missing from the outer list and need a walk of their own.
    if (NameIs(Component, {L"TDBNavigator"}) || Is<TCustomForm>(Component))
        ActivateComponents(Component, Activate, Repaint);
}

bool TMenuStyler::IsStyledKind(TControl* Control) const {
    struct Kind {
        TXPControl kind;
        bool matches;
    };
    // The rows are not exclusive: a control that matches several is styled as soon as one of those
    // kinds is switched on. Kinds tested by name leave out derived classes.
    const Kind kinds[] = {
        {xcCombo, Is<TCustomComboBox>(Control)},
        {xcListBox, Is<TCustomListBox>(Control)},
        {xcEdit, Is<TEdit>(Control)},
        {xcMaskEdit, NameIs(Control, {L"TMaskEdit", L"TDBEdit"})},
        {xcMemo, Is<TCustomMemo>(Control)},
        {xcCheckBox, Is<TCustomCheckBox>(Control)},
        {xcRadioButton, Is<TRadioButton>(Control)},
        {xcButton, NameIs(Control, {L"TButton", L"TDBNavigator", L"TDBLookupComboBox"})},
        {xcBitBtn, NameIs(Control, {L"TBitBtn"})},
        {xcSpeedButton, Is<TSpeedButton>(Control)},
        {xcUpDown, NameIs(Control, {L"TUpDown"})},
        {xcPanel, Is<TCustomPanel>(Control)},
        {xcGroupBox, Is<TCustomGroupBox>(Control)},
        {xcTreeView, Is<TCustomTreeView>(Control)},
        {xcProgressBar, Is<TProgressBar>(Control)},
    };
    return std::any_of(std::begin(kinds), std::end(kinds),
                       [&](const Kind& k) { return k.matches && styledControls_.Contains(k.kind); });
}

// Looks at the direct parent only. An edit on a panel on a form needs xccPanel; xccForm does not
// help it.
bool TMenuStyler::IsStyledParent(TWinControl* Parent) const {
    const TXPContainers& c = styledContainers_;
    return (c.Contains(xccToolbar) && Is<TToolBar>(Parent)) || (c.Contains(xccPanel) && Is<TCustomPanel>(Parent)) ||
           (c.Contains(xccScrollBox) && Is<TScrollBox>(Parent)) ||
           (c.Contains(xccGroupBox) && Is<TCustomGroupBox>(Parent)) ||
           (c.Contains(xccTabSheet) && (Is<TTabSheet>(Parent) || NameIs(Parent, {L"TqdTabSheet"}))) ||
           (c.Contains(xccFrame) && NameIs(Parent, {L"TDBCtrlPanel"})) ||
           (c.Contains(xccForm) && Is<TCustomForm>(Parent));
}

void TMenuStyler::ActivateControl(TControl* Control, bool Activate, bool Repaint) {
    if (!IsStyledKind(Control)) return;
    TWinControl* parent = Control->Parent();
    // A control without a parent has no container to be judged by and is skipped.
    if (!parent || !IsStyledParent(parent)) return;
    // Giving back is the subclass's own work, on the control's next message.
    if (!Activate) return;
    // The tag on a container exempts the controls directly on it, but not those inside a further
    // container there.
    if (Control->Tag() == kUnstyledTag || parent->Tag() == kUnstyledTag) return;
    // A control is subclassed once, whichever styler did it.
    if (dynamic_cast<TControlSubClass*>(Control->WindowProc.Data())) return;
    // No pointer is kept here because the subclass is owned by this styler, which frees it with
    // its other components. The test above finds it again through the control's WindowProc.
    new TControlSubClass(this, Control);
    if (Repaint) Control->Invalidate();
}
