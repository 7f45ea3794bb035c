// Published parts of the window layer's classes: what form files set by name.
#include "framework/vcl/actions.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

namespace {

// One row of the cursor table. The name points to a string literal, so it lives as long as the
// program and needs no owner.
struct TCursorName {
    TCursor value;
    const wchar_t* name;
};

// Serves both directions of the conversion, so a cursor added here can be read and written by name
// at once. Both searches take the first match; values and names should therefore stay unique.
constexpr TCursorName kCursorNames[] = {
    {crDefault, L"crDefault"},     {crNone, L"crNone"},         {crArrow, L"crArrow"},
    {crCross, L"crCross"},         {crIBeam, L"crIBeam"},       {crSizeNESW, L"crSizeNESW"},
    {crSizeNS, L"crSizeNS"},       {crSizeNWSE, L"crSizeNWSE"}, {crSizeWE, L"crSizeWE"},
    {crUpArrow, L"crUpArrow"},     {crHourGlass, L"crHourGlass"}, {crDrag, L"crDrag"},
    {crNoDrop, L"crNoDrop"},       {crHSplit, L"crHSplit"},     {crVSplit, L"crVSplit"},
    {crMultiDrag, L"crMultiDrag"}, {crSQLWait, L"crSQLWait"},   {crNo, L"crNo"},
    {crAppStart, L"crAppStart"},   {crHelp, L"crHelp"},         {crHandPoint, L"crHandPoint"},
    {crSizeAll, L"crSizeAll"},
};

// Turns a name into its number. For an unknown name it returns false and leaves value as it was,
// so the caller must check the result.
bool IdentToCursor(const String& ident, Integer& value) {
    for (const auto& c : kCursorNames)
        if (SameName(ident, c.name)) {
            value = c.value;
            return true;
        }
    return false;
}

// The reverse search. A number without a row, such as that of a cursor an application adds itself,
// gives false and leaves ident unchanged.
bool CursorToIdent(Integer value, String& ident) {
    for (const auto& c : kCursorNames)
        if (c.value == value) {
            ident = c.name;
            return true;
        }
    return false;
}

}  // namespace

const TTypeInfo* TypeInfoTCursor() {
    // The lambda runs once, on the first call, and the static keeps its result. The type thus
    // exists whenever a class definition below asks for it, whatever the order in which source
    // files are initialised, and its names are registered before anyone gets the pointer.
    static const TTypeInfo* type = [] {
        const TTypeInfo* t = DefineIntegerType(L"TCursor");
        RegisterIntegerConsts(t, &IdentToCursor, &CursorToIdent);
        return t;
    }();
    return type;
}

// All four bounds default to 0, which in the VCL means no limit in that direction.
QV_DEFINE_CLASS(TSizeConstraints) {
    c.Property(L"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    c.Property(L"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    c.Property(L"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    c.Property(L"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

// The control bases declare what controls may publish; each concrete control
// publishes its own list (standard_control_classes.cpp). Position, size, cursor
// and hint every control publishes.
QV_DEFINE_CLASS(TControl) {
    // The four bounds have neither a default nor a storing condition, unlike most properties
    // below.
    c.Property(L"Left", &TControl::Left, &TControl::SetLeft);
    c.Property(L"Top", &TControl::Top, &TControl::SetTop);
    c.Property(L"Width", &TControl::Width, &TControl::SetWidth);
    c.Property(L"Height", &TControl::Height, &TControl::SetHeight);
    // A cursor is a plain integer in the code, so the type is named explicitly; it ties the
    // property to the name table above, and crHandPoint can stand in a form file instead of a
    // number.
    c.Property(L"Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TypeInfoTCursor()).Default(crDefault);
    c.Property(L"Hint", &TControl::Hint, &TControl::SetHint);
    // From here on Declare replaces Property: the entry is known to the class but not offered by
    // name until a descendant publishes it.
    c.Declare(L"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    // The default is the whole set. A control anchored at left, top and right differs from it, as
    // does one with no anchors.
    c.Declare(L"Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
    c.Declare(L"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    // The colour is stored just while it is the control's own. In the VCL, assigning Color
    // switches ParentColor off, so writing an inherited colour would cut the control loose from
    // its parent on loading. Ctl3D, Font, ShowHint and BiDiMode follow the same rule with their
    // own parent flags.
    c.Declare(L"Color", &TControl::Color, &TControl::SetColor)
        .Type(TypeInfoTColor())
        .StoredBy<TControl>([](TControl* control) { return !control->ParentColor(); });
    c.Declare(L"Ctl3D", &TControl::Ctl3D, &TControl::SetCtl3D)
        .StoredBy<TControl>([](TControl* control) { return !control->ParentCtl3D(); });
    c.Declare(L"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Type(TypeInfoTCursor()).Default(crDrag);
    c.Declare(L"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    c.Declare(L"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    c.Declare(L"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    c.Declare(L"Font", &TControl::Font, &TControl::SetFont)
        .StoredBy<TControl>([](TControl* control) { return !control->ParentFont(); });
    // These flags complement the conditions above. With ParentColor true, the flag equals its
    // default and Color is not stored; with it false, the flag differs from its default and Color
    // is stored. A new inherited property needs both halves.
    c.Declare(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    c.Declare(L"ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D).Default(true);
    c.Declare(L"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    c.Declare(L"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    c.Declare(L"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    c.Declare(L"ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
        .StoredBy<TControl>([](TControl* control) { return !control->ParentShowHint(); });
    c.Declare(L"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    // Events name the same member for reading and for writing, with no Set method between, and
    // have no default.
    c.Declare(L"OnCanResize", &TControl::OnCanResize, &TControl::OnCanResize);
    c.Declare(L"OnClick", &TControl::OnClick, &TControl::OnClick);
    c.Declare(L"OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    c.Declare(L"OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
    c.Declare(L"OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    c.Declare(L"OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    c.Declare(L"OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    c.Declare(L"OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    c.Declare(L"OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    c.Declare(L"OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    c.Declare(L"OnResize", &TControl::OnResize, &TControl::OnResize);
    c.Declare(L"OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    c.Declare(L"OnStartDock", &TControl::OnStartDock, &TControl::OnStartDock);
    c.Declare(L"OnEndDock", &TControl::OnEndDock, &TControl::OnEndDock);
    c.Declare(L"Action", &TControl::Action, &TControl::SetAction);
    // Reading order.
    c.Declare(L"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode)
        .StoredBy<TControl>([](TControl* control) { return !control->ParentBiDiMode(); });
    // Forms the pair with BiDiMode: true is the default, and BiDiMode is stored just while this is
    // false.
    c.Declare(L"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
}

// Adds what needs a window of its own: tab order, focus, keyboard, wheel and input method. Nothing
// is published at this level, so a concrete control has to name each of these it wants to offer.
QV_DEFINE_CLASS(TWinControl) {
    // Real tab positions count from 0, so -1 matches none of them and a control's actual place
    // always differs from the default.
    c.Declare(L"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    // A control that should stop the Tab key by default can publish this with another default, the
    // way TForm does for ParentFont.
    c.Declare(L"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    c.Declare(L"OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    c.Declare(L"OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    c.Declare(L"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    c.Declare(L"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    c.Declare(L"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    c.Declare(L"OnMouseWheel", &TWinControl::OnMouseWheel, &TWinControl::OnMouseWheel);
    c.Declare(L"OnMouseWheelDown", &TWinControl::OnMouseWheelDown, &TWinControl::OnMouseWheelDown);
    c.Declare(L"OnMouseWheelUp", &TWinControl::OnMouseWheelUp, &TWinControl::OnMouseWheelUp);
    // Background and input method.
    c.Declare(L"ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Default(false);
    c.Declare(L"ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    c.Declare(L"ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
}

// The bodies of these five are empty: the classes are defined without adding properties of their
// own.
QV_DEFINE_CLASS(TDragObject) {}
QV_DEFINE_CLASS(TDragControlObject) {}
QV_DEFINE_CLASS(TCustomControl) {}
QV_DEFINE_CLASS(TGraphicControl) {}
QV_DEFINE_CLASS(TScrollingWinControl) {}

// Declares what forms can offer and leaves the choice to the descendant; TForm below publishes
// from this list by name.
QV_DEFINE_CLASS(TCustomForm) {
    c.Declare(L"Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
    // The client size can be set by name but is not stored. Width and Height, which TControl
    // publishes, carry the form's size, and storing both would describe it twice.
    c.Declare(L"ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
    c.Declare(L"ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
    c.Declare(L"ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    // Help is not among the default icons, so a form with biHelp differs from the default set.
    c.Declare(L"BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    c.Declare(L"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    c.Declare(L"FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    c.Declare(L"Icon", &TCustomForm::Icon, &TCustomForm::SetIcon);
    c.Declare(L"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    c.Declare(L"Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    // Has no default, so no value is singled out as the usual one. In the VCL this is the
    // resolution a form was designed at, against which a scaled form is resized on loading.
    c.Declare(L"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    c.Declare(L"Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    c.Declare(L"DefaultMonitor", &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor)
        .Default(dmActiveForm);
    c.Declare(L"Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    c.Declare(L"TileMode", &TCustomForm::TileMode, &TCustomForm::SetTileMode).Default(tbHorizontal);
    c.Declare(L"WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    c.Declare(L"OnActivate", &TCustomForm::OnActivate, &TCustomForm::OnActivate);
    c.Declare(L"OnClose", &TCustomForm::OnClose, &TCustomForm::OnClose);
    c.Declare(L"OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::OnCloseQuery);
    c.Declare(L"OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate);
    c.Declare(L"OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::OnDeactivate);
    c.Declare(L"OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy);
    c.Declare(L"OnHide", &TCustomForm::OnHide, &TCustomForm::OnHide);
    c.Declare(L"OnPaint", &TCustomForm::OnPaint, &TCustomForm::OnPaint);
    c.Declare(L"OnShortCut", &TCustomForm::OnShortCut, &TCustomForm::OnShortCut);
    c.Declare(L"OnShow", &TCustomForm::OnShow, &TCustomForm::OnShow);
}

// Chooses by name from what the ancestors declared: Color comes from TControl, OnKeyDown from
// TWinControl, Caption from TCustomForm. The names are strings, so the compiler does not notice a
// misspelling; each must match a declaration exactly. A declaration that is not listed, such as
// ParentColor, stays unpublished here.
QV_DEFINE_CLASS(TForm) {
    c.Publish({L"Action", L"ActiveControl", L"Align", L"Anchors", L"BiDiMode", L"BorderIcons", L"BorderStyle"});
    c.Publish(L"Caption");
    c.Publish({L"ClientHeight", L"ClientWidth", L"Color", L"Constraints", L"Ctl3D", L"DragKind", L"DragMode"});
    c.Publish(L"Enabled");
    // Replaces the default of true that TControl declares. For a form it is ParentFont = true that
    // departs from the default, for other controls false. The single-name form of Publish is used
    // here because the new default belongs to one property.
    c.Publish(L"ParentFont").Default(false);
    c.Publish({L"DefaultMonitor", L"Font", L"FormStyle", L"Icon", L"KeyPreview", L"Menu", L"PixelsPerInch", L"PopupMenu"});
    c.Publish({L"ParentBiDiMode", L"Position", L"Scaled", L"ShowHint"});
    // Reversed against TControl in the same way: a form counts as hidden by default, so Visible =
    // true is the value that differs.
    c.Publish(L"Visible").Default(false);
    c.Publish({L"WindowState", L"TileMode"});
    // Events are published as declared. Of the wheel events just OnMouseWheel is offered, though
    // TWinControl also declares separate ones for up and down.
    c.Publish({L"OnActivate", L"OnCanResize", L"OnClick", L"OnClose", L"OnCloseQuery", L"OnContextPopup"});
    c.Publish({L"OnCreate", L"OnDblClick", L"OnDestroy", L"OnDeactivate", L"OnDragDrop", L"OnDragOver"});
    c.Publish({L"OnHide", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove"});
    c.Publish({L"OnMouseUp", L"OnMouseWheel", L"OnPaint", L"OnResize", L"OnShortCut", L"OnShow"});
}

// Uses Property, which declares and publishes in one step, so no list of names is needed as in
// TForm.
QV_DEFINE_CLASS(TDataModule) {
    c.Property(L"OnCreate", &TDataModule::OnCreate, &TDataModule::OnCreate);
    c.Property(L"OnDestroy", &TDataModule::OnDestroy, &TDataModule::OnDestroy);
}

// These three are defined without properties, so a form file has nothing of their own to set by
// name.
QV_DEFINE_CLASS(TApplication) {}
QV_DEFINE_CLASS(TScreen) {}
QV_DEFINE_CLASS(TMonitor) {}
