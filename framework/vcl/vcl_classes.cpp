// Published parts of the window layer's classes: what form files set by name.
#include "framework/vcl/actions.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"

namespace {

struct TCursorName {
    TCursor value;
    const wchar_t* name;
};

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

bool IdentToCursor(const String& ident, Integer& value) {
    for (const auto& c : kCursorNames)
        if (SameName(ident, c.name)) {
            value = c.value;
            return true;
        }
    return false;
}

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
    static const TTypeInfo* type = [] {
        const TTypeInfo* t = DefineIntegerType(L"TCursor");
        RegisterIntegerConsts(t, &IdentToCursor, &CursorToIdent);
        return t;
    }();
    return type;
}

QV_DEFINE_CLASS(TSizeConstraints) {
    c.Property(L"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
    c.Property(L"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
    c.Property(L"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
    c.Property(L"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

QV_DEFINE_CLASS(TControl) {
    c.Property(L"Left", &TControl::Left, &TControl::SetLeft);
    c.Property(L"Top", &TControl::Top, &TControl::SetTop);
    c.Property(L"Width", &TControl::Width, &TControl::SetWidth);
    c.Property(L"Height", &TControl::Height, &TControl::SetHeight);
    c.Property(L"Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
    c.Property(L"Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(TAnchors{akLeft, akTop});
    c.Property(L"Constraints", &TControl::Constraints, &TControl::SetConstraints);
    c.Property(L"Color", &TControl::Color, &TControl::SetColor)
        .Type(TypeInfoTColor())
        .StoredBy<TControl>([](TControl* control) { return !control->ParentColor(); });
    c.Property(L"Ctl3D", &TControl::Ctl3D, &TControl::SetCtl3D)
        .StoredBy<TControl>([](TControl* control) { return !control->ParentCtl3D(); });
    c.Property(L"Cursor", &TControl::Cursor, &TControl::SetCursor).Type(TypeInfoTCursor()).Default(crDefault);
    c.Property(L"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Type(TypeInfoTCursor()).Default(crDrag);
    c.Property(L"DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
    c.Property(L"DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
    c.Property(L"Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
    c.Property(L"Font", &TControl::Font, &TControl::SetFont)
        .StoredBy<TControl>([](TControl* control) { return !control->ParentFont(); });
    c.Property(L"Hint", &TControl::Hint, &TControl::SetHint);
    c.Property(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(true);
    c.Property(L"ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D).Default(true);
    c.Property(L"ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
    c.Property(L"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
    c.Property(L"PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
    c.Property(L"ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
        .StoredBy<TControl>([](TControl* control) { return !control->ParentShowHint(); });
    c.Property(L"Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
    c.Property(L"OnCanResize", &TControl::OnCanResize, &TControl::OnCanResize);
    c.Property(L"OnClick", &TControl::OnClick, &TControl::OnClick);
    c.Property(L"OnContextPopup", &TControl::OnContextPopup, &TControl::OnContextPopup);
    c.Property(L"OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
    c.Property(L"OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
    c.Property(L"OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
    c.Property(L"OnEndDrag", &TControl::OnEndDrag, &TControl::OnEndDrag);
    c.Property(L"OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
    c.Property(L"OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
    c.Property(L"OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
    c.Property(L"OnResize", &TControl::OnResize, &TControl::OnResize);
    c.Property(L"OnStartDrag", &TControl::OnStartDrag, &TControl::OnStartDrag);
    c.Property(L"Action", &TControl::Action, &TControl::SetAction);
    // Reading order.
    c.Property(L"BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode)
        .StoredBy<TControl>([](TControl* control) { return !control->ParentBiDiMode(); });
    c.Property(L"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
}

QV_DEFINE_CLASS(TWinControl) {
    c.Property(L"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    c.Property(L"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
    c.Property(L"OnEnter", &TWinControl::OnEnter, &TWinControl::OnEnter);
    c.Property(L"OnExit", &TWinControl::OnExit, &TWinControl::OnExit);
    c.Property(L"OnKeyDown", &TWinControl::OnKeyDown, &TWinControl::OnKeyDown);
    c.Property(L"OnKeyPress", &TWinControl::OnKeyPress, &TWinControl::OnKeyPress);
    c.Property(L"OnKeyUp", &TWinControl::OnKeyUp, &TWinControl::OnKeyUp);
    c.Property(L"OnMouseWheel", &TWinControl::OnMouseWheel, &TWinControl::OnMouseWheel);
    // Background and input method.
    c.Property(L"ParentBackground", &TWinControl::ParentBackground, &TWinControl::SetParentBackground)
        .Default(false);
    c.Property(L"ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
    c.Property(L"ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
}

QV_DEFINE_CLASS(TDragObject) {}
QV_DEFINE_CLASS(TDragControlObject) {}
QV_DEFINE_CLASS(TCustomControl) {}
QV_DEFINE_CLASS(TGraphicControl) {}
QV_DEFINE_CLASS(TScrollingWinControl) {}

QV_DEFINE_CLASS(TCustomForm) {
    c.Property(L"Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
    c.Property(L"ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth).Stored(false);
    c.Property(L"ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight).Stored(false);
    c.Property(L"ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    c.Property(L"BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    c.Property(L"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    c.Property(L"FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    c.Property(L"Icon", &TCustomForm::Icon, &TCustomForm::SetIcon);
    c.Property(L"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    c.Property(L"Menu", &TCustomForm::Menu, &TCustomForm::SetMenu);
    c.Property(L"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    c.Property(L"Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDesigned);
    c.Property(L"DefaultMonitor", &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor)
        .Default(dmActiveForm);
    c.Property(L"Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    c.Property(L"TileMode", &TCustomForm::TileMode, &TCustomForm::SetTileMode).Default(tbHorizontal);
    c.Property(L"WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    c.Property(L"Visible", &TCustomForm::Visible, &TCustomForm::SetVisible).Default(false);
    c.Property(L"OnActivate", &TCustomForm::OnActivate, &TCustomForm::OnActivate);
    c.Property(L"OnClose", &TCustomForm::OnClose, &TCustomForm::OnClose);
    c.Property(L"OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::OnCloseQuery);
    c.Property(L"OnCreate", &TCustomForm::OnCreate, &TCustomForm::OnCreate);
    c.Property(L"OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::OnDeactivate);
    c.Property(L"OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::OnDestroy);
    c.Property(L"OnHide", &TCustomForm::OnHide, &TCustomForm::OnHide);
    c.Property(L"OnPaint", &TCustomForm::OnPaint, &TCustomForm::OnPaint);
    c.Property(L"OnShortCut", &TCustomForm::OnShortCut, &TCustomForm::OnShortCut);
    c.Property(L"OnShow", &TCustomForm::OnShow, &TCustomForm::OnShow);
}

QV_DEFINE_CLASS(TForm) {}

QV_DEFINE_CLASS(TDataModule) {
    c.Property(L"OnCreate", &TDataModule::OnCreate, &TDataModule::OnCreate);
    c.Property(L"OnDestroy", &TDataModule::OnDestroy, &TDataModule::OnDestroy);
}

QV_DEFINE_CLASS(TApplication) {}
QV_DEFINE_CLASS(TScreen) {}
QV_DEFINE_CLASS(TMonitor) {}
