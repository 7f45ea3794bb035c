// Class descriptors of the editor framework, with the properties each class
// publishes.
#include "framework/rtl/class_builder.h"

#include "controls/editcore/container.h"
#include "controls/editcore/container_styles.h"
#include "controls/editcore/edit.h"
#include "controls/editcore/edit_buttons.h"
#include "controls/editcore/edit_paint_utils.h"
#include "controls/editcore/edit_properties.h"
#include "controls/editcore/edit_view_info.h"
#include "controls/editcore/edit_popup_window.h"
#include "controls/editcore/edit_repository.h"
#include "controls/editcore/edit_styles.h"
#include "controls/editcore/format_controller.h"
#include "controls/editcore/inner_list_box.h"
#include "controls/editcore/inner_text_edit.h"
#include "controls/editcore/lookup_data.h"
#include "controls/editcore/mask_edit.h"
#include "controls/editcore/reg_expr.h"
#include "controls/editcore/standard_mask.h"
#include "controls/editcore/text_edit.h"
#include "controls/editcore/text_edit_properties.h"
#include "controls/editcore/text_edit_view_info.h"

// Each block fills in the runtime descriptor of one editor framework class, giving its streamed
// properties, the constructor that class references call, and any extra class operations. Property
// enters a property with its accessors and publishes it. Declare enters one without publishing it,
// and a descendant's Publish later exposes it by name, as the text and mask editors do with what
// their base classes declare. Stored and Default only decide whether a value is written to a
// stream and assign nothing, so the constructors must set the same initial values. Names are plain
// strings that the compiler doesn't check, so a renamed property must be changed in every list
// that mentions it.
QV_DEFINE_CLASS(TqxContainerStyle) {
    using S = TqxContainerStyle;
    // Stored(false) keeps the set itself out of the stream. The style values below, except
    // LookAndFeel, each carry a test of their own that decides whether they are written.
    c.Property(L"AssignedValues", &S::AssignedValues, &S::SetAssignedValues).Stored(false);
    // The type info of TColor is named explicitly here, and for Color and TextColor, so that the
    // property is described as a colour and not by whatever type the accessors yield.
    c.Property(L"BorderColor", &S::BorderColor, &S::SetBorderColor)
        .Type(TypeInfoTColor())
        .Stored(&S::IsBorderColorStored);
    c.Property(L"BorderStyle", &S::BorderStyle, &S::SetBorderStyle).Stored(&S::IsBorderStyleStored);
    c.Property(L"Color", &S::Color, &S::SetColor).Type(TypeInfoTColor()).Stored(&S::IsColorStored);
    c.Property(L"Edges", &S::Edges, &S::SetEdges).Stored(&S::IsEdgesStored);
    c.Property(L"Font", &S::Font, &S::SetFont).Stored(&S::IsFontStored);
    c.Property(L"HotTrack", &S::HotTrack, &S::SetHotTrack).Stored(&S::IsHotTrackStored);
    // This entry has neither a stored test nor a default, so the descriptor puts no condition of
    // its own on writing the nested object.
    c.Property(L"LookAndFeel", &S::LookAndFeel, &S::SetLookAndFeel);
    c.Property(L"Shadow", &S::Shadow, &S::SetShadow).Stored(&S::IsShadowStored);
    c.Property(L"StyleController", &S::StyleController, &S::SetStyleController).Stored(&S::IsStyleControllerStored);
    c.Property(L"TextColor", &S::TextColor, &S::SetTextColor).Type(TypeInfoTColor()).Stored(&S::IsTextColorStored);
    c.Property(L"TextStyle", &S::TextStyle, &S::SetTextStyle).Stored(&S::IsTextStyleStored);
    c.Property(L"TransparentBorder", &S::TransparentBorder, &S::SetTransparentBorder)
        .Stored(&S::IsTransparentBorderStored);
}

// An empty body still defines the descriptor. The class takes part in runtime type information but
// adds no properties or constructor entry of its own.
QV_DEFINE_CLASS(TqxContainerStyles) {}

QV_DEFINE_CLASS(TqxFormatController) {}
QV_DEFINE_CLASS(TqxFormatControllerWindow) {}

QV_DEFINE_CLASS(TqxStyleController) {}
QV_DEFINE_CLASS(TqxSolidBrushCache) {}

// Container control.
QV_DEFINE_CLASS(TqxContainerViewInfo) {}
QV_DEFINE_CLASS(TqxContainer) {
    using C = TqxContainer;
    // The four styles are only declared at this level. TqxTextEdit and TqxMaskEdit publish them by
    // name, and another container control has to do the same before they count as published.
    c.Declare(L"Style", &C::Style, &C::SetStyle);
    c.Declare(L"StyleDisabled", &C::StyleDisabled, &C::SetStyleDisabled);
    c.Declare(L"StyleFocused", &C::StyleFocused, &C::SetStyleFocused);
    c.Declare(L"StyleHot", &C::StyleHot, &C::SetStyleHot);
}

// Popups, list box, regular expressions and masks.
QV_DEFINE_CLASS(TqxRegExpr) {}
QV_DEFINE_CLASS(TqxStandardMask) {}
QV_DEFINE_CLASS(TqxCustomPopupWindow) {}
QV_DEFINE_CLASS(TqxCustomInnerListBox) {
    using S = TqxCustomInnerListBox;
    // The default is only the value that streaming compares with: a delay of 500 is left out and
    // 400 would be written. The constructor has to start from 500, or a list box saved with 500
    // would load with a different delay.
    c.Declare(L"AutoCompleteDelay", &S::AutoCompleteDelay, &S::SetAutoCompleteDelay).Default(500);
}

// Edit buttons, edit styles and the edit style controller: TqxEditButton,
// TqxEditButtons, TqxEditButtonViewInfo, TqxCustomEditStyle, TqxEditStyle,
// TqxEditStyleController.
QV_DEFINE_CLASS(TqxEditButton) {
    using B = TqxEditButton;
    c.Property(L"Caption", &B::Caption, &B::SetCaption);
    c.Property(L"Default", &B::Default, &B::SetDefault).Default(false);
    // Enabled, Stretchable and Visible default to true, so only false reaches the stream: a hidden
    // button writes Visible, a shown one writes nothing. Changing a default here changes what
    // already saved forms mean, because a missing value is read as whatever the constructor sets.
    c.Property(L"Enabled", &B::Enabled, &B::SetEnabled).Default(true);
    c.Property(L"Glyph", &B::Glyph, &B::SetGlyph);
    c.Property(L"Kind", &B::Kind, &B::SetKind).Default(bkDown);
    c.Property(L"LeftAlignment", &B::LeftAlignment, &B::SetLeftAlignment).Default(false);
    c.Property(L"Stretchable", &B::Stretchable, &B::SetStretchable).Default(true);
    c.Property(L"Visible", &B::Visible, &B::SetVisible).Default(true);
    c.Property(L"Width", &B::Width, &B::SetWidth).Default(0);
}
QV_DEFINE_CLASS(TqxEditButtons) {}
QV_DEFINE_CLASS(TqxEditButtonViewInfo) {}

// The parameter list must match the one used by code that creates styles through a class
// reference. C++ constructors cannot be called through a base class, so TqxEditStyle enters the
// same list again for itself.
QV_DEFINE_CLASS(TqxCustomEditStyle) { c.Constructor<TPersistent*, Integer, TqxContainerStyle*, bool>(); }
QV_DEFINE_CLASS(TqxEditStyle) {
    using S = TqxEditStyle;
    c.Constructor<TPersistent*, Integer, TqxContainerStyle*, bool>();
    // BorderStyle is entered again with the editor's own border type in place of the container's.
    // SetBorderStyle is overloaded, so the cast picks the version taking TqxEditBorderStyle;
    // without it the member's address would be ambiguous.
    c.Property(L"BorderStyle", &S::GetBorderStyle, static_cast<void (S::*)(TqxEditBorderStyle)>(&S::SetBorderStyle))
        .Stored(&S::IsBorderStyleStored);
    c.Property(L"ButtonStyle", &S::GetButtonStyle, &S::SetButtonStyle).Stored(&S::IsButtonStyleStored);
    c.Property(L"ButtonTransparency", &S::GetButtonTransparency, &S::SetButtonTransparency)
        .Stored(&S::IsButtonTransparencyStored);
    c.Property(L"PopupBorderStyle", &S::GetPopupBorderStyle, &S::SetPopupBorderStyle)
        .Stored(&S::IsPopupBorderStyleStored);
    // StyleController is narrowed in the same way: the cast selects the setter that takes a
    // TqxEditStyleController, and the entry replaces the one made for TqxContainerStyle.
    c.Property(L"StyleController", &S::GetStyleController,
               static_cast<void (S::*)(TqxEditStyleController*)>(&S::SetStyleController))
        .Stored(&S::IsStyleControllerStored);
    // The list merges inherited and own properties into one alphabetical sequence. Its 16 names
    // are the 13 of TqxContainerStyle plus ButtonStyle, ButtonTransparency and PopupBorderStyle;
    // BorderStyle and StyleController are redefinitions and add no names. A property added to
    // either class needs a place here too.
    c.PublishedOrder({L"AssignedValues", L"BorderColor", L"BorderStyle", L"ButtonStyle", L"ButtonTransparency",
                      L"Color", L"Edges", L"Font", L"HotTrack", L"LookAndFeel", L"PopupBorderStyle", L"Shadow",
                      L"StyleController", L"TextColor", L"TextStyle", L"TransparentBorder"});
}
QV_DEFINE_CLASS(TqxEditStyleController) {
    using S = TqxEditStyleController;
    // Style is overloaded as well, and the cast chooses the const getter that returns a
    // TqxEditStyle. The other three styles need no cast.
    c.Property(L"Style", static_cast<TqxEditStyle* (S::*)() const>(&S::Style), &S::SetStyle);
    c.Property(L"StyleDisabled", &S::StyleDisabled, &S::SetStyleDisabled);
    c.Property(L"StyleFocused", &S::StyleFocused, &S::SetStyleFocused);
    c.Property(L"StyleHot", &S::StyleHot, &S::SetStyleHot);
    // Events pass the same member for reading and for writing, unlike the properties above, which
    // name a separate setter.
    c.Property(L"OnStyleChanged", &S::OnStyleChanged, &S::OnStyleChanged);
}

// Edit properties: TqxEditAlignment, TqxCustomEditPropertiesValues,
// TqxCustomEditDefaultValuesProvider, TqxEditViewDataClassOps, TqxCustomEditProperties.
QV_DEFINE_CLASS(TqxEditAlignment) {
    using A = TqxEditAlignment;
    // Neither alignment has a Default, so these tests alone decide what is written. The horizontal
    // one asks whether a value was assigned.
    c.Property(L"Horz", &A::Horz, &A::SetHorz).Stored(&A::IsHorzAssigned);
    c.Property(L"Vert", &A::Vert, &A::SetVert).Stored(&A::IsVertStored);
}
QV_DEFINE_CLASS(TqxCustomEditPropertiesValues) {
    using V = TqxCustomEditPropertiesValues;
    c.Property(L"ReadOnly", &V::ReadOnly, &V::SetReadOnly).Default(false);
}
QV_DEFINE_CLASS(TqxCustomEditDefaultValuesProvider) {}
QV_DEFINE_CLASS(TqxEditViewDataClassOps) {}
// Declared here; each editor kind's properties publish their list.
QV_DEFINE_CLASS(TqxCustomEditProperties) {
    using P = TqxCustomEditProperties;
    // Alignment, ReadOnly and UseLeftAlignmentOnEditing ask a method whether to write their value,
    // where most entries here compare it with a constant.
    c.Declare(L"Alignment", &P::GetAlignment, &P::SetAlignment).Stored(&P::IsAlignmentStored);
    c.Declare(L"AssignedValues", &P::AssignedValues, &P::SetAssignedValues);
    c.Declare(L"AutoSelect", &P::AutoSelect, &P::SetAutoSelect).Default(true);
    c.Declare(L"BeepOnError", &P::BeepOnError, &P::SetBeepOnError).Default(false);
    c.Declare(L"Buttons", &P::Buttons, &P::SetButtons);
    c.Declare(L"ClearKey", &P::ClearKey, &P::SetClearKey).Default(0);
    // The two parts share no bits, so the default is 16384 + 13 = 16397. A ClickKey of 0 therefore
    // differs from the default and is written, whereas for ClearKey 0 is the default and is left
    // out.
    c.Declare(L"ClickKey", &P::ClickKey, &P::SetClickKey).Default(0x4000 | 13);
    c.Declare(L"ImmediatePost", &P::ImmediatePost, &P::SetImmediatePost).Default(false);
    c.Declare(L"ReadOnly", &P::GetReadOnly, &P::SetReadOnly).Stored(&P::IsReadOnlyStored);
    c.Declare(L"Transparent", &P::Transparent, &P::SetTransparent).Default(false);
    c.Declare(L"UseLeftAlignmentOnEditing", &P::UseLeftAlignmentOnEditing, &P::SetUseLeftAlignmentOnEditing)
        .Stored(&P::IsUseLeftAlignmentOnEditingStored);
    // The default of false holds for descendants that publish the name unchanged.
    // TqxMaskEditProperties publishes it with true instead.
    c.Declare(L"ValidateOnEnter", &P::ValidateOnEnter, &P::SetValidateOnEnter).Default(false);
    c.Declare(L"OnButtonClick", &P::OnButtonClick, &P::OnButtonClick);
    c.Declare(L"OnChange", &P::OnChange, &P::OnChange);
    c.Declare(L"OnEditValueChanged", &P::OnEditValueChanged, &P::OnEditValueChanged);
    c.Declare(L"OnValidate", &P::OnValidate, &P::OnValidate);
}

// Registered editors and edit repository: TqxEditRepository, TqxEditRepositoryItem.
QV_DEFINE_CLASS(TqxEditRepository) {}
QV_DEFINE_CLASS(TqxEditRepositoryItem) {
    using S = TqxEditRepositoryItem;
    c.Property(L"PropertiesEvents", &S::GetPropertiesEvents, &S::SetPropertiesEvents);
}

// Edit view data and view info.
QV_DEFINE_CLASS(TqxCustomEditViewData) {
    // This list must stay equal to the parameters of TqxCustomEditViewDataClass, because the
    // properties create view data of whatever class they name through this entry.
    c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>();
    // This attaches the operations object whose CreateViewData builds the view data. Callers can
    // work through the base TqxEditViewDataClassOps and a plain class reference without knowing
    // the concrete view data type.
    c.ClassOps<TqxCustomEditViewDataClassOps>();
}
QV_DEFINE_CLASS(TqxCustomEditViewDataClassOps) {}
// View infos are created without arguments, in line with TqxCustomEditViewInfoClass, which lists
// no constructor parameters. The view data fills the object afterwards.
QV_DEFINE_CLASS(TqxCustomEditViewInfo) { c.Constructor<>(); }

// Edit base control: TqxEditChangeEventsCatcher, TqxEditDataBinding, TqxCustomEdit.
QV_DEFINE_CLASS(TqxEditChangeEventsCatcher) {}
QV_DEFINE_CLASS(TqxEditDataBinding) {}
QV_DEFINE_CLASS(TqxCustomEdit) {
    using E = TqxCustomEdit;
    // Streamed by DefineProperties, which leaves out an auto-sized dimension.
    c.Publish(L"Height").Stored(false);
    // Width follows the same rule as Height: the ordinary property is not written, so
    // DefineProperties remains the only writer and the value cannot appear twice.
    c.Publish(L"Width").Stored(false);
    c.Property(L"PropertiesEvents", &E::PropertiesEvents, &E::SetPropertiesEvents);
    c.Property(L"RepositoryItem", &E::RepositoryItem, &E::SetRepositoryItem);
    c.Property(L"OnFocusChanged", &E::OnFocusChanged, &E::OnFocusChanged);
}

// Text edit properties: TqxTextEditPropertiesValues, TqxCustomTextEditProperties,
// TqxTextEditProperties.
QV_DEFINE_CLASS(TqxTextEditPropertiesValues) {
    using V = TqxTextEditPropertiesValues;
    c.Property(L"DisplayFormat", &V::DisplayFormat, &V::SetDisplayFormat).Stored(&V::IsDisplayFormatStored);
    c.Property(L"EditFormat", &V::EditFormat, &V::SetEditFormat).Stored(&V::IsEditFormatStored);
    c.Property(L"MaxLength", &V::MaxLength, &V::SetMaxLength).Default(false);
    c.Property(L"MaxValue", &V::MaxValue, &V::SetMaxValue).Stored(&V::IsMaxValueStored);
    c.Property(L"MinValue", &V::MinValue, &V::SetMinValue).Stored(&V::IsMinValueStored);
}

// Declared here; TqxTextEditProperties and the editors' properties publish them.
QV_DEFINE_CLASS(TqxCustomTextEditProperties) {
    using P = TqxCustomTextEditProperties;
    c.Declare(L"CharCase", &P::CharCase, &P::SetCharCase).Default(ecNormal);
    c.Declare(L"DisplayFormat", &P::DisplayFormat, &P::SetDisplayFormat).Stored(&P::IsDisplayFormatStored);
    c.Declare(L"EchoMode", &P::EchoMode, &P::SetEchoMode).Default(eemNormal);
    c.Declare(L"EditFormat", &P::EditFormat, &P::SetEditFormat).Stored(&P::IsEditFormatStored);
    c.Declare(L"HideCursor", &P::HideCursor, &P::SetHideCursor).Default(false);
    // HideSelection and IncrementalSearch default to true, unlike the other switches declared for
    // this class, so for these two it is false that gets written.
    c.Declare(L"HideSelection", &P::HideSelection, &P::SetHideSelection).Default(true);
    c.Declare(L"ImeMode", &P::ImeMode, &P::SetImeMode).Default(imDontCare);
    c.Declare(L"ImeName", &P::ImeName, &P::SetImeName);
    c.Declare(L"ImmediateUpdateText", &P::ImmediateUpdateText, &P::SetImmediateUpdateText).Default(false);
    c.Declare(L"IncrementalSearch", &P::IncrementalSearch, &P::SetIncrementalSearch).Default(true);
    c.Declare(L"LookupItems", &P::LookupItems, &P::SetLookupItems);
    c.Declare(L"LookupItemsSorted", &P::LookupItemsSorted, &P::SetLookupItemsSorted).Default(false);
    c.Declare(L"MaxLength", &P::MaxLength, &P::SetMaxLength).Stored(&P::IsMaxLengthStored);
    c.Declare(L"MaxValue", &P::MaxValue, &P::SetMaxValue).Stored(&P::IsMaxValueStored);
    c.Declare(L"MinValue", &P::MinValue, &P::SetMinValue).Stored(&P::IsMinValueStored);
    c.Declare(L"OEMConvert", &P::OEMConvert, &P::SetOEMConvert).Default(false);
    // The cast makes the default a character value; a bare 0 would be an int.
    c.Declare(L"PasswordChar", &P::PasswordChar, &P::SetPasswordChar).Default(WideChar(0));
    c.Declare(L"UseDisplayFormatWhenEditing", &P::UseDisplayFormatWhenEditing, &P::SetUseDisplayFormatWhenEditing)
        .Default(false);
    c.Declare(L"ViewStyle", &P::ViewStyle, &P::SetViewStyle).Default(vsNormal);
    c.Declare(L"OnNewLookupDisplayText", &P::OnNewLookupDisplayText, &P::OnNewLookupDisplayText);
}

QV_DEFINE_CLASS(TqxTextEditProperties) {
    // The names come from both TqxCustomEditProperties and TqxCustomTextEditProperties. Anything
    // left out stays declared but unpublished, for example Buttons, DisplayFormat, MaxValue,
    // MinValue and ViewStyle. ValidateOnEnter keeps its declared default of false here.
    c.Publish({L"Alignment", L"AssignedValues", L"AutoSelect", L"BeepOnError", L"CharCase", L"EchoMode",
               L"HideSelection", L"ImeMode", L"ImeName", L"IncrementalSearch", L"LookupItems", L"LookupItemsSorted",
               L"MaxLength", L"OEMConvert", L"PasswordChar", L"ReadOnly", L"UseLeftAlignmentOnEditing",
               L"ValidateOnEnter", L"OnChange", L"OnEditValueChanged", L"OnNewLookupDisplayText", L"OnValidate"});
}

// Inner text edit: TqxCustomInnerTextEditHelper, TqxCustomInnerTextEdit.
QV_DEFINE_CLASS(TqxCustomInnerTextEditHelper) {}
QV_DEFINE_CLASS(TqxCustomInnerTextEdit) {}

// Text edit view data and view info.
QV_DEFINE_CLASS(TqxCustomTextEditViewData) { c.Constructor<TqxCustomEditProperties*, TqxContainerStyle*, bool>(); }
QV_DEFINE_CLASS(TqxCustomTextEditViewInfo) { c.Constructor<>(); }

// Lookup data: TqxCustomEditListBox, TqxCustomTextEditLookupData.
QV_DEFINE_CLASS(TqxCustomEditListBox) {}
QV_DEFINE_CLASS(TqxCustomTextEditLookupData) { c.Constructor<TPersistent*>(); }

// Text edit control: TqxCustomTextEdit, TqxTextEdit.
QV_DEFINE_CLASS(TqxCustomTextEdit) {
    using E = TqxCustomTextEdit;
    // Declared here with its default, which TqxTextEdit and TqxMaskEdit keep when they publish the
    // name in a list.
    c.Declare(L"BeepOnEnter", &E::BeepOnEnter, &E::SetBeepOnEnter).Default(true);
}
QV_DEFINE_CLASS(TqxTextEdit) {
    using E = TqxTextEdit;
    // The constructor entry lets the control be created from its class with just an owner
    // component. TqxCustomEdit and TqxCustomTextEdit have no such entry.
    c.Constructor<TComponent*>();
    c.Publish(L"Anchors");
    // Property and Publish calls alternate to keep the names in one alphabetical run, with the
    // events after the other properties. A name that needs its own accessors or default gets a
    // separate call, which splits the lists around it.
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish({L"BeepOnEnter", L"Constraints", L"DragCursor", L"DragKind", L"DragMode",
               L"Enabled", L"ImeMode", L"ImeName"});
    // Published alone because a default is attached: an edit that takes its parent's colour writes
    // true, and one that doesn't writes nothing.
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Publish({L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder"});
    // A true TabStop is left out of the stream, so only an edit taken out of the tab order writes
    // the property.
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish({L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp",
               L"OnMouseDown"});
    c.Property(L"OnMouseEnter", &E::OnMouseEnter, &E::OnMouseEnter);
    c.Property(L"OnMouseLeave", &E::OnMouseLeave, &E::OnMouseLeave);
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDock",
               L"OnStartDrag"});
}

// In-place activation: TqxCustomEditData.
QV_DEFINE_CLASS(TqxCustomEditData) {}

// Mask edit modes and properties: TqxMaskEditCustomMode, TqxMaskEditStandardMode,
// TqxMaskEditRegExprMode, TqxMaskEditRegExprExMode, TqxCustomMaskEditProperties,
// TqxMaskEditProperties.
QV_DEFINE_CLASS(TqxMaskEditCustomMode) {}
QV_DEFINE_CLASS(TqxMaskEditStandardMode) {}
QV_DEFINE_CLASS(TqxMaskEditRegExprMode) {}
QV_DEFINE_CLASS(TqxMaskEditRegExprExMode) {}

QV_DEFINE_CLASS(TqxCustomMaskEditProperties) {
    using P = TqxCustomMaskEditProperties;
    c.Declare(L"AlwaysShowBlanksAndLiterals", &P::AlwaysShowBlanksAndLiterals, &P::SetAlwaysShowBlanksAndLiterals)
        .Default(false);
    // Matching without regard to case is the default, so only a case-sensitive mask writes this
    // property.
    c.Declare(L"CaseInsensitive", &P::CaseInsensitive, &P::SetCaseInsensitive).Default(true);
    c.Declare(L"IgnoreMaskBlank", &P::IgnoreMaskBlank, &P::SetIgnoreMaskBlank).Default(false);
    c.Declare(L"MaskKind", &P::MaskKind, &P::SetMaskKind).Default(emkStandard);
    c.Declare(L"EditMask", &P::EditMask, &P::SetEditMask);
}

QV_DEFINE_CLASS(TqxMaskEditProperties) {
    // MaskKind stands before EditMask, against the alphabetical order of the names around it.
    // Streamed properties are set one after another in the order they were written, so the kind is
    // in place before the mask text arrives. Keep the two in this order.
    c.Publish({L"Alignment", L"AlwaysShowBlanksAndLiterals", L"AssignedValues", L"AutoSelect", L"BeepOnError",
               L"CaseInsensitive", L"CharCase", L"EchoMode", L"HideSelection", L"IgnoreMaskBlank", L"ImeMode",
               L"ImeName", L"IncrementalSearch", L"LookupItems", L"LookupItemsSorted", L"MaskKind", L"EditMask",
               L"MaxLength", L"OEMConvert", L"PasswordChar", L"ReadOnly", L"UseLeftAlignmentOnEditing"});
    // The default changes from the declared false to true, which is why the name is missing from
    // the list above. With ValidateOnEnter false, a mask edit's properties write it and a text
    // edit's leave it out; with true it is the other way round.
    c.Publish(L"ValidateOnEnter").Default(true);
    c.Publish({L"OnChange", L"OnEditValueChanged", L"OnNewLookupDisplayText", L"OnValidate"});
}

// Mask edit control: TqxCustomMaskEdit, TqxMaskEdit.
QV_DEFINE_CLASS(TqxCustomMaskEdit) {}
QV_DEFINE_CLASS(TqxMaskEdit) {
    using E = TqxMaskEdit;
    // The published set repeats that of TqxTextEdit name for name, but it is kept separately. A
    // property meant for both controls has to be added in both blocks.
    c.Constructor<TComponent*>();
    c.Publish(L"Anchors");
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish({L"BeepOnEnter", L"Constraints", L"DragCursor", L"DragKind", L"DragMode",
               L"Enabled", L"ImeMode", L"ImeName"});
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Publish({L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Text", &E::Text, &E::SetText);
    c.Publish({L"Visible", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish({L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp",
               L"OnMouseDown"});
    c.Property(L"OnMouseEnter", &E::OnMouseEnter, &E::OnMouseEnter);
    c.Property(L"OnMouseLeave", &E::OnMouseLeave, &E::OnMouseLeave);
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
}
