// TqxCustomPopupEditProperties, the popup edit's popup window and view info,
// TqxCustomPopupEdit, TqxPopupEdit and the registration of the "PopupEdit" kind.
#include "controls/editors/dropdown/popup_edit.h"

#include "controls/editcore/edit_published.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_texts.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/units.h"

namespace {

// Shows a control of the program inside the drop-down window of an edit and gives it back
// afterwards. DoInitPopup refuses a control that contains the edit, PreparePopupWindow records the
// control's state and moves it into the window, and PopupWindowClosed or the destructor restores
// it. The edit remembers the loan in lent_ apart from the PopupControl property, so the right
// control goes home even if the property changes while the popup is open. The properties do not
// own the control and listen for its destruction. The rest is publication, a hand-drawn 3D frame
// and the registration of the properties class.
bool popupEditRegistered = false;

void StartPopupEdit() {
    if (popupEditRegistered) return;
    popupEditRegistered = true;
    EditorPropertiesRegistry()->Register(TqxPopupEditProperties::StaticClass(),
                                         GetEditText(sqxSEditRepositoryPopupItem));
}

}  // namespace

// The registration stays until the registry itself goes.
QV_UNIT(kUnitEditors + 40, EditorsPopupEdit, StartPopupEdit, nullptr);

// --- TqxCustomPopupEditProperties ------------------------------------------------

TqxCustomPopupEditProperties::TqxCustomPopupEditProperties(TPersistent* AOwner)
    : TqxCustomPopupEditProperties(AOwner, TqxCustomEditPropertiesValuesClass::Of<TqxTextEditPropertiesValues>()) {}

TqxCustomPopupEditProperties::TqxCustomPopupEditProperties(TPersistent* AOwner,
                                                           TqxCustomEditPropertiesValuesClass AValuesClass)
    : TqxCustomDropDownEditProperties(AOwner, AValuesClass) {
    // The sizes and flags set here appear again as Default values where TqxPopupEditProperties is
    // published, for example 250 for the width and 100 for both minimums. Change them in both
    // places.
    BeginUpdate();
    SetPopupAutoSize(true);
    SetPopupMinHeight(100);
    SetPopupMinWidth(100);
    SetPopupHeight(200);
    SetPopupWidth(250);
    SetPopupSizeable(true);
    EndUpdate(false);
}

TqxCustomPopupEditProperties::~TqxCustomPopupEditProperties() {
    // The control may outlive these properties. Without this step the notificator would keep a
    // listener that no longer exists.
    if (popupControl_) FreeNotificator()->RemoveSender(popupControl_);
}

void TqxCustomPopupEditProperties::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TqxCustomPopupEditProperties*>(Source);
    if (!source) {
        TqxCustomDropDownEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    TScopeExit endUpdate([this] { EndUpdate(); });
    TqxCustomDropDownEditProperties::Assign(Source);
    // Goes through the setter so that this object also registers for the control's destruction.
    // Source and copy then refer to the same control, as it is not cloned.
    SetPopupControl(source->popupControl_);
}

void TqxCustomPopupEditProperties::SetPopupControl(TControl* Value) {
    if (popupControl_ == Value) return;
    // The old control is released while the field still names it. A control that is being shown
    // stays where it is, because the edit tracks its loan separately.
    if (popupControl_) FreeNotificator()->RemoveSender(popupControl_);
    popupControl_ = Value;
    if (popupControl_) FreeNotificator()->AddSender(popupControl_);
}

void TqxCustomPopupEditProperties::FreeNotification(TComponent* AComponent) {
    TqxCustomDropDownEditProperties::FreeNotification(AComponent);
    // The component is already on its way out, so the pointer is only forgotten and nothing more
    // is asked of the control.
    if (AComponent == popupControl_) popupControl_ = nullptr;
}

TqxEditControlClass TqxCustomPopupEditProperties::GetEditClass() const {
    return TqxEditControlClass::Of<TqxPopupEdit>();
}

TqxCustomEditPopupWindowClass TqxCustomPopupEditProperties::GetPopupWindowClass() const {
    return TqxCustomEditPopupWindowClass::Of<TqxPopupEditPopupWindow>();
}

QV_DEFINE_CLASS(TqxCustomPopupEditProperties) {
    using P = TqxCustomPopupEditProperties;
    c.Declare(L"PopupControl", &P::PopupControl, &P::SetPopupControl);
}

TqxPopupEditProperties::TqxPopupEditProperties(TPersistent* AOwner) : TqxCustomPopupEditProperties(AOwner) {
    // Both flags differ from what the custom class sets up by itself, and are published with a
    // default of true to match.
    SetImmediateDropDown(true);
    SetImmediatePopup(true);
}

QV_DEFINE_CLASS(TqxPopupEditProperties) {
    c.Constructor<TPersistent*>();
    c.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"BeepOnError", L"ButtonGlyph", L"CaseInsensitive",
               L"CharCase", L"EchoMode", L"HideSelection", L"IgnoreMaskBlank", L"ImeMode", L"ImeName"});
    c.Publish(L"ImmediateDropDown").Default(true);
    c.Publish(L"ImmediatePopup").Default(true);
    c.Publish({L"IncrementalSearch", L"LookupItems", L"LookupItemsSorted", L"MaskKind", L"EditMask", L"MaxLength",
               L"OEMConvert", L"PasswordChar", L"PopupAlignment"});
    c.Publish(L"PopupAutoSize").Default(true);
    c.Publish({L"PopupClientEdge", L"PopupControl"});
    c.Publish(L"PopupHeight").Default(200);
    c.Publish(L"PopupMinHeight").Default(100);
    c.Publish(L"PopupMinWidth").Default(100);
    c.Publish(L"PopupSizeable").Default(true);
    c.Publish(L"PopupSysPanelStyle");
    c.Publish(L"PopupWidth").Default(250);
    c.Publish({L"ReadOnly", L"UseLeftAlignmentOnEditing"});
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish(
        {L"OnChange", L"OnCloseQuery", L"OnCloseUp", L"OnEditValueChanged", L"OnInitPopup", L"OnPopup", L"OnValidate"});
}

// --- The popup window ------------------------------------------------------------

void TqxPopupEditPopupWindowViewInfo::DrawBorderFrame(TqxCanvas* ACanvas, TRect& R) {
    // Only the non-native 3D frame is drawn by hand. Every other combination of style and border
    // is left to the base.
    if (NativeStyle || BorderStyle != epbsFrame3D) {
        TqxCustomEditPopupWindowViewInfo::DrawBorderFrame(ACanvas, R);
        return;
    }
    ACanvas->DrawEdge(R, false, true);
    R = qxInflated(R, 1);
    ACanvas->DrawEdge(R, false, false);
    R = qxInflated(R, 1);
    ACanvas->FrameRect(R, clInactiveBorder);
    R = qxInflated(R, 1);
    ACanvas->FrameRect(R, clBtnFace);
    R = qxInflated(R, 1);
}

QV_DEFINE_CLASS(TqxPopupEditPopupWindowViewInfo) {}

TqxPopupEditPopupWindow::TqxPopupEditPopupWindow(TControl* AOwnerControl)
    : TqxCustomEditPopupWindow(AOwnerControl, TqxContainerViewInfoClass::Of<TqxPopupEditPopupWindowViewInfo>()) {}

QV_DEFINE_CLASS(TqxPopupEditPopupWindow) { c.Constructor<TControl*>(); }

// --- TqxCustomPopupEdit ----------------------------------------------------------

TqxCustomPopupEdit::TqxCustomPopupEdit(TComponent* AOwner)
    : TqxCustomPopupEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxCustomPopupEditProperties>()) {}

TqxCustomPopupEdit::TqxCustomPopupEdit(TComponent* AOwner, TqxCustomEditPropertiesClass APropertiesClass)
    : TqxCustomDropDownEdit(AOwner, APropertiesClass) {}

// If the edit dies while its popup is open, the lent control would otherwise remain inside the
// popup window instead of returning to its former parent.
TqxCustomPopupEdit::~TqxCustomPopupEdit() { RestorePopupControl(); }

void TqxCustomPopupEdit::HidePopup(TObject*, TqxPopupCloseReason AReason) {
    // The reason is recorded before closing is requested, so code that runs during the closing can
    // read it. Without a window, recording it is all that happens.
    SetCloseReason(AReason);
    if (PopupWindow()) PostClosePopup(PopupWindow());
}

void TqxCustomPopupEdit::SavePopupControlState() {
    TControl* control = ActiveProperties()->PopupControl();
    // A control that is already lent must not be saved twice: its parent is now the popup window,
    // and that would overwrite the real parent and bounds.
    if (!control || lent_ == control) return;
    savedAlign_ = control->Align();
    if (auto* form = dynamic_cast<TCustomForm*>(control)) {
        savedBorderStyle_ = form->BorderStyle();
        // The border goes before the bounds are read below. RestorePopupControl sets the bounds
        // before it brings the border back, so both steps measure the form without a border.
        form->SetBorderStyle(bsNone);
    }
    savedBounds_ = control->BoundsRect();
    savedParent_ = control->Parent();
    savedVisible_ = control->Visible();
    lent_ = control;
    // A lent control destroyed meanwhile is not given back.
    control->FreeNotification(this);
}

// Gives back the control that was lent, even when PopupControl changed meanwhile.
void TqxCustomPopupEdit::RestorePopupControl() {
    TControl* control = lent_;
    if (!control) return;
    // Cleared before the control is touched, so a second call, from a nested event or from the
    // destructor, returns at once.
    lent_ = nullptr;
    control->RemoveFreeNotification(this);
    // Hidden during the move, so the changes of parent, alignment and size below do not show on
    // screen.
    control->SetVisible(false);
    control->SetParent(savedParent_);
    // The alignment comes before the bounds: with alClient still in force, the parent would
    // stretch the control over its client area and the saved bounds would be lost.
    control->SetAlign(savedAlign_);
    control->SetBoundsRect(savedBounds_);
    if (auto* form = dynamic_cast<TCustomForm*>(control)) form->SetBorderStyle(savedBorderStyle_);
    // Comes last, so a control that was visible reappears only in its final place, and one that
    // was hidden stays hidden.
    control->SetVisible(savedVisible_);
}

void TqxCustomPopupEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TqxCustomDropDownEdit::Notification(AComponent, Operation);
    // With the loan forgotten, RestorePopupControl has nothing to do and does not reach into a
    // destroyed control.
    if (Operation == opRemove && AComponent == lent_) lent_ = nullptr;
    // If the former parent is reported as removed, the control is later given back with no parent
    // rather than with a dangling one.
    if (Operation == opRemove && AComponent == savedParent_) savedParent_ = nullptr;
}

void TqxCustomPopupEdit::DoInitPopup() {
    TControl* control = ActiveProperties()->PopupControl();
    if (control) {
        bool circular = control == this || control == PopupWindow();
        // Climbs from the edit's parent to the top. For an edit on a panel on a form, choosing the
        // form is found at the second step. Moving such a control into the popup would place an
        // ancestor of the edit inside the edit's own window.
        for (TWinControl* parent = Parent(); parent && !circular; parent = parent->Parent())
            circular = control == parent;
        // Thrown before the base prepares anything, so no control has been lent at this point.
        if (circular) throw Exception(GetEditText(sqxEditPopupCircularReferencingError));
    }
    TqxCustomDropDownEdit::DoInitPopup();
}

TWinControl* TqxCustomPopupEdit::GetPopupFocusedControl() {
    // Gives nil when there is no control, and also for one that is not a TWinControl, since such a
    // control has no window to take the focus.
    return dynamic_cast<TWinControl*>(ActiveProperties()->PopupControl());
}

void TqxCustomPopupEdit::GetPopupContentSize(TSize& ASize) {
    TControl* control = ActiveProperties()->PopupControl();
    // The control's own size decides the popup content: 300 by 180 asks for just that. Without a
    // control the size is empty.
    ASize = control ? TSize(control->Width(), control->Height()) : TSize();
}

void TqxCustomPopupEdit::PopupWindowClosed(TObject* Sender) {
    // The control is home again before the base carries out its part of the closing.
    RestorePopupControl();
    TqxCustomDropDownEdit::PopupWindowClosed(Sender);
}

void TqxCustomPopupEdit::SetPopupContentBounds(const TRect& R) {
    // The lent control goes first because PopupControl may name another one by now. The property
    // counts only while nothing is lent.
    if (TControl* control = lent_ ? lent_ : ActiveProperties()->PopupControl()) control->SetBoundsRect(R);
}

void TqxCustomPopupEdit::PreparePopupWindow() {
    TControl* control = ActiveProperties()->PopupControl();
    if (control) {
        // Must come before SetParent and SetVisible, which overwrite the very values to be saved.
        SavePopupControlState();
        control->SetParent(PopupWindow());
        control->SetVisible(true);
    }
    // The control is already inside the window but not yet aligned, so its width and height are
    // still its own when GetPopupContentSize reads them. With alClient set earlier, it would
    // report the window's size instead.
    TqxCustomDropDownEdit::PreparePopupWindow();
    // Later resizes of the popup carry the control along.
    if (control) control->SetAlign(alClient);
}

QV_DEFINE_CLASS(TqxCustomPopupEdit) {}

// --- TqxPopupEdit ------------------------------------------------------------------

TqxPopupEdit::TqxPopupEdit(TComponent* AOwner)
    : TqxCustomPopupEdit(AOwner, TqxCustomEditPropertiesClass::Of<TqxPopupEditProperties>()) {}

QV_DEFINE_CLASS(TqxPopupEdit) {
    using E = TqxPopupEdit;
    c.Constructor<TComponent*>();
    // Property binds accessors named here, while Publish refers by name to a property that is
    // already declared and can add a default.
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Publish(L"BeepOnEnter");
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish({L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"PopupMenu", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish({L"Visible", L"Enabled", L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"ImeMode",
               L"ImeName"});
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"ShowHint", L"OnClick", L"OnContextPopup", L"OnDblClick",
               L"OnDragDrop", L"OnDragOver"});
    PublishEditorEventTail(c);
}
