// Published parts of the standard controls: what form files set by name, and
// the start-up step that makes the controls known to the form reader.
//
// Every descriptor of these classes lives in this one file, so a program that
// names any of the controls links them all and can read them from form files.
#include "framework/rtl/win32.h"

#include <commctrl.h>

#include "framework/rtl/units.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/ext_controls.h"
#include "framework/vcl/list_controls.h"
#include "framework/vcl/mask_edit.h"
#include "framework/vcl/page_control.h"
#include "framework/vcl/scroll_box.h"
#include "framework/vcl/std_controls.h"
#include "framework/vcl/tree_view.h"

namespace {

// Decides whether a form file carries the Text of a control: an empty text is left out, any other
// is written. It takes a TControl rather than an edit, so that TEdit, TMaskEdit and TComboBox can
// share it through StoredBy.
bool TextStored(TControl* control) { return !control->Text().empty(); }

}  // namespace

// Each control publishes its own list, in its order: the properties its bases
// declare (vcl_classes.cpp) by name, its own with their accessors.

QV_DEFINE_CLASS(TCustomLabel) {}

// A label has no window of its own and cannot take the focus, so the list holds no TabOrder,
// TabStop, key events, OnEnter or OnExit. Entries given by bare name keep what their base
// declared, while many of those with accessors state a default here. That default tells which
// value a form file may leave out; it does not set the property. It therefore has to equal the
// value a new control starts with, or a form saved and read again would come back changed.
QV_DEFINE_CLASS(TLabel) {
    c.Publish(L"Align");
    c.Property(L"Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
    c.Publish(L"Anchors");
    c.Property(L"AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
    c.Publish(L"BiDiMode");
    c.Property(L"Caption", &TLabel::Caption, &TLabel::SetCaption);
    c.Publish({L"Color", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    // The value is another control, the one that gets the focus when the accelerator key in the
    // caption is pressed. It may stand later in the form file than the label, so the reference may
    // not resolve until more of the form has been read.
    c.Property(L"FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    // While true, an ampersand in the caption marks the accelerator letter; when false it is drawn
    // as it stands.
    c.Property(L"ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
    c.Publish(L"ShowHint");
    c.Property(L"Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
    c.Property(L"Layout", &TLabel::Layout, &TLabel::SetLayout).Default(tlTop);
    c.Publish(L"Visible");
    c.Property(L"WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

// The TCustom classes have empty descriptors: they publish nothing themselves, which leaves each
// final class free to choose its own list. Properties for form files belong in TStaticText, not
// here, so that another descendant can still leave them out.
QV_DEFINE_CLASS(TCustomStaticText) {}

// A static text does have a window, so unlike TLabel it publishes TabOrder and TabStop. Of the
// two, only TLabel has AutoSize, Layout, Transparent and WordWrap.
QV_DEFINE_CLASS(TStaticText) {
    c.Publish(L"Align");
    c.Property(L"Alignment", &TStaticText::Alignment, &TStaticText::SetAlignment).Default(taLeftJustify);
    c.Publish({L"Anchors", L"BiDiMode"});
    // The border has its own set of values, starting from sbsNone; the bsNone and bsSingle of the
    // panel and the edits are not interchangeable with them.
    c.Property(L"BorderStyle", &TStaticText::BorderStyle, &TStaticText::SetBorderStyle).Default(sbsNone);
    c.Property(L"Caption", &TStaticText::Caption, &TStaticText::SetCaption);
    c.Publish({L"Color", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl);
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar).Default(true);
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

// A bevel is decoration, so it publishes no events, colour, font or Enabled. The constants bsBox
// and bsLowered belong to its Shape and Style, although they share their prefix with border styles
// such as bsSingle.
QV_DEFINE_CLASS(TBevel) {
    c.Publish({L"Align", L"Anchors", L"Constraints", L"ParentShowHint"});
    c.Property(L"Shape", &TBevel::Shape, &TBevel::SetShape).Default(bsBox);
    c.Publish(L"ShowHint");
    c.Property(L"Style", &TBevel::Style, &TBevel::SetStyle).Default(bsLowered);
    c.Publish(L"Visible");
}

QV_DEFINE_CLASS(TCustomPanel) {}

// The defaults describe a panel with centred text and a single raised edge: BevelOuter is bvRaised
// and BevelInner bvNone. BorderStyle defaults to bsNone where the scroll box, the edits and the
// lists have bsSingle, so a line copied between descriptors needs its default checked. TabStop
// stands by bare name and keeps the inherited default, whereas TButton and TEdit override it with
// true.
QV_DEFINE_CLASS(TPanel) {
    c.Publish(L"Align");
    c.Property(L"Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(taCenter);
    c.Publish(L"Anchors");
    c.Property(L"BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(bvNone);
    c.Property(L"BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(bvRaised);
    c.Property(L"BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0);
    c.Property(L"BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle).Default(bsNone);
    c.Property(L"Caption", &TPanel::Caption, &TPanel::SetCaption);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentBackground", L"ParentColor", L"ParentCtl3D", L"ParentFont"});
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Publish({L"OnCanResize", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    c.Publish({L"OnResize", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TCustomGroupBox) {}

// Caption is the one entry with accessors; the rest comes from the bases by name. OnResize and
// OnCanResize, which TPanel offers, are not in this list, so a form file for a group box cannot
// rely on them.
QV_DEFINE_CLASS(TGroupBox) {
    c.Publish({L"Align", L"Anchors", L"BiDiMode"});
    c.Property(L"Caption", &TGroupBox::Caption, &TGroupBox::SetCaption);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish({L"Font", L"ParentBackground", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont"});
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

// The flags are left out of a form file while false, so a plain image stores little more than its
// place and its picture. An image has no window and takes no focus, hence no TabOrder, TabStop or
// key events.
QV_DEFINE_CLASS(TImage) {
    c.Publish({L"Align", L"Anchors"});
    // False here but true for TLabel, TEdit and TMaskEdit: the control keeps its own size whatever
    // the picture measures, unless the form says otherwise.
    c.Property(L"AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
    c.Property(L"Center", &TImage::Center, &TImage::SetCenter).Default(false);
    c.Publish({L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ParentShowHint"});
    // The picture is an object, with no simple value to compare against, so no default is declared
    // for it.
    c.Property(L"Picture", &TImage::Picture, &TImage::SetPicture);
    c.Publish(L"PopupMenu");
    c.Property(L"Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
    c.Publish(L"ShowHint");
    c.Property(L"Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
    c.Property(L"Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
    c.Publish(L"Visible");
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

// All entries but OnPaint are inherited ones published by name. The control keeps no picture of
// what was drawn, so the OnPaint handler has to be able to produce the whole content again
// whenever Windows asks for a repaint.
QV_DEFINE_CLASS(TPaintBox) {
    c.Publish({L"Align", L"Anchors", L"Color", L"Constraints", L"DragCursor", L"DragKind", L"DragMode"});
    c.Publish({L"Enabled", L"Font", L"ParentColor", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Publish({L"ShowHint", L"Visible"});
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    // An event declared by the class itself is given as the same member twice, once for reading
    // and once for writing, because it has no separate setter. The classes below list their own
    // events in the same form, and inherited events by name.
    c.Property(L"OnPaint", &TPaintBox::OnPaint, &TPaintBox::OnPaint);
    c.Publish(L"OnStartDrag");
}

QV_DEFINE_CLASS(TSplitter) {
    // Publish followed by Default replaces the inherited default for this class. A splitter starts
    // docked to the left, so alLeft is the value a form file may omit, while alNone or alTop has
    // to be written.
    c.Publish(L"Align").Default(alLeft);
    c.Property(L"AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap).Default(true);
    c.Property(L"Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled).Default(false);
    c.Publish({L"Color", L"Constraints"});
    // Goes together with the alLeft default, since a splitter docked to the left is dragged
    // sideways. One docked to the top would use crVSplit, which differs from the default and is
    // therefore written. Change both defaults together.
    c.Publish(L"Cursor").Default(crHSplit);
    c.Property(L"MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize).Default(30);
    c.Publish(L"ParentColor");
    c.Property(L"ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle).Default(rsPattern);
    c.Publish(L"Visible");
    // The splitter has its own event of this name, asked about a new size while it is dragged, so
    // it is given with accessors. TPanel and TScrollBox publish the inherited OnCanResize by name
    // instead.
    c.Property(L"OnCanResize", &TSplitter::OnCanResize, &TSplitter::OnCanResize);
    c.Property(L"OnMoved", &TSplitter::OnMoved, &TSplitter::OnMoved);
}

// Each default repeats the initializer of the matching field in scroll_box.h, for example 8 for
// increment_ and true for visible_, so the two places have to change together. The class is not
// registered at start-up, because a form file does not create a bar by name: the bars exist as
// parts of a scroll box, which makes both in its constructor.
QV_DEFINE_CLASS(TControlScrollBar) {
    c.Property(L"Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
    c.Property(L"Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0);
    c.Property(L"Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
    c.Property(L"Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
    c.Property(L"Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false);
    c.Property(L"Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

// AutoScroll and BorderStyle repeat the initializers of their fields, true and bsSingle. In the
// window the border is a creation style, so setting another BorderStyle creates the window again.
QV_DEFINE_CLASS(TScrollBox) {
    c.Publish({L"Align", L"Anchors"});
    c.Property(L"AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::SetAutoScroll).Default(true);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
    c.Publish({L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Color", L"Ctl3D"});
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentBackground", L"ParentColor", L"ParentCtl3D", L"ParentFont"});
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    // The bars are objects held by the box, so a form file sets their properties one level down,
    // through the descriptor of TControlScrollBar, and no default is declared. The setters copy
    // the values with Assign; the box keeps its own bar and does not take over the one it is
    // given.
    c.Property(L"HorzScrollBar", &TScrollBox::HorzScrollBar, &TScrollBox::SetHorzScrollBar);
    c.Property(L"VertScrollBar", &TScrollBox::VertScrollBar, &TScrollBox::SetVertScrollBar);
    c.Publish({L"OnCanResize", L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    // Among the controls described here, the scroll box alone publishes OnMouseWheel.
    c.Publish({L"OnMouseWheel", L"OnResize", L"OnStartDrag"});
}

// Publishes nothing, like the TCustom classes. The push button, check box and radio button choose
// their own lists, and these differ in details such as the default of TabStop and whether
// OnDblClick is offered.
QV_DEFINE_CLASS(TButtonControl) {}

// OnDblClick is not published for TButton or TCheckBox, though TRadioButton and TSpeedButton have
// it; keep that difference in mind when copying an event list. Color is not offered either, unlike
// for the check box and radio button.
QV_DEFINE_CLASS(TButton) {
    c.Publish({L"Action", L"Align", L"Anchors", L"BiDiMode"});
    c.Property(L"Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    c.Property(L"Caption", &TButton::Caption, &TButton::SetCaption);
    c.Publish(L"Constraints");
    // The first Default is the property, which makes this the button that Enter presses; the
    // second declares the property's default value. Cancel is the counterpart for Esc.
    c.Property(L"Default", &TButton::Default, &TButton::SetDefault).Default(false);
    c.Publish({L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"Font"});
    // A click on a button with a result other than 0 ends a modal form with that result. 0 leaves
    // the form open, so an ordinary button stores nothing here.
    c.Property(L"ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
    c.Publish({L"ParentBiDiMode", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint", L"TabOrder"});
    // Buttons are reached with the Tab key, so the inherited default is replaced by true. A button
    // taken out of the tab order then has false written to the form file.
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Property(L"WordWrap", &TButton::WordWrap, &TButton::SetWordWrap).Default(false);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter"});
    c.Publish({L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove"});
    c.Publish({L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TCustomCheckBox) {}

QV_DEFINE_CLASS(TCheckBox) {
    c.Publish({L"Action", L"Align"});
    // For check boxes and radio buttons taRightJustify puts the caption to the right of the mark,
    // which is the usual look; it does not push the text to the right edge.
    c.Property(L"Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment).Default(taRightJustify);
    c.Property(L"AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"Caption", &TCheckBox::Caption, &TCheckBox::SetCaption);
    // Checked is a two-valued view of State and could not tell cbGrayed from the other values. It
    // can still be set by name, but it is not written: State carries the value, and storing both
    // would let them disagree.
    c.Property(L"Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Stored(false);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont", L"ParentShowHint"});
    c.Publish(L"PopupMenu");
    c.Publish(L"ShowHint");
    // AllowGrayed stands earlier in the list, so a stored cbGrayed is read when the third state
    // has already been allowed. Keep that order when adding properties.
    c.Property(L"State", &TCheckBox::State, &TCheckBox::SetState).Default(cbUnchecked);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Property(L"WordWrap", &TCheckBox::WordWrap, &TCheckBox::SetWordWrap).Default(false);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter"});
    c.Publish({L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove"});
    c.Publish({L"OnMouseUp", L"OnStartDrag"});
}

// There is no third state and so no State property; Checked itself is written, unlike in
// TCheckBox. TabStop keeps its inherited default rather than true, because in a group of radio
// buttons the Tab key goes to the checked one and not to each button in turn.
QV_DEFINE_CLASS(TRadioButton) {
    c.Publish({L"Action", L"Align"});
    c.Property(L"Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment).Default(taRightJustify);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"Caption", &TRadioButton::Caption, &TRadioButton::SetCaption);
    c.Property(L"Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish({L"Font", L"ParentBiDiMode", L"ParentColor", L"ParentCtl3D", L"ParentFont", L"ParentShowHint"});
    c.Publish(L"PopupMenu");
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Property(L"WordWrap", &TRadioButton::WordWrap, &TRadioButton::SetWordWrap).Default(false);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

// A speed button has no window and does not take the focus, so TabOrder, TabStop and the key
// events are absent. Its Transparent defaults to true, while the same property of TLabel and
// TImage defaults to false.
QV_DEFINE_CLASS(TSpeedButton) {
    c.Publish({L"Action", L"Align"});
    c.Property(L"AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
    c.Publish({L"Anchors", L"BiDiMode", L"Constraints"});
    c.Property(L"GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    // Comes after AllowAllUp and GroupIndex, because staying down has a meaning only for a button
    // that belongs to a group. A form file written in this order has the group in place before the
    // state is set.
    c.Property(L"Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
    c.Property(L"Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
    c.Publish(L"Enabled");
    c.Property(L"Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
    c.Publish(L"Font");
    c.Property(L"Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
    c.Property(L"Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    // The default is -1 rather than 0, so a margin of 0 counts as a real setting and is written to
    // the form file.
    c.Property(L"Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin).Default(-1);
    // Follows Glyph, so a stored count is set after the picture it divides.
    c.Property(L"NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
    c.Publish({L"ParentFont", L"ParentShowHint", L"ParentBiDiMode", L"PopupMenu", L"ShowHint"});
    c.Property(L"Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing).Default(4);
    c.Property(L"Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent).Default(true);
    c.Publish(L"Visible");
    c.Publish({L"OnClick", L"OnDblClick", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
}

QV_DEFINE_CLASS(TCustomEdit) {}

// Align is not published for the single-line edits and the combo box, only Anchors; TMemo and
// TListBox offer both.
QV_DEFINE_CLASS(TEdit) {
    c.Publish(L"Anchors");
    c.Property(L"AutoSelect", &TEdit::AutoSelect, &TEdit::SetAutoSelect).Default(true);
    c.Property(L"AutoSize", &TEdit::AutoSize, &TEdit::SetAutoSize).Default(true);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderStyle", &TEdit::BorderStyle, &TEdit::SetBorderStyle).Default(bsSingle);
    c.Property(L"CharCase", &TEdit::CharCase, &TEdit::SetCharCase).Default(ecNormal);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish(L"Font");
    c.Property(L"HideSelection", &TEdit::HideSelection, &TEdit::SetHideSelection).Default(true);
    c.Publish({L"ImeMode", L"ImeName"});
    // 0 means that no limit was set, not that the edit accepts no text.
    c.Property(L"MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
    c.Property(L"OEMConvert", &TEdit::OEMConvert, &TEdit::SetOEMConvert).Default(false);
    c.Publish(L"ParentBiDiMode");
    // An edit keeps its own background instead of taking the parent's, so the inherited default is
    // replaced by false. TMaskEdit, TMemo, TListBox, TComboBox and TTreeView do the same; a true
    // value is then the one that gets written.
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint"});
    // The cast gives the default the property's character type, not int. The null character means
    // that the text is shown as typed, without a mask.
    c.Property(L"PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar).Default(WideChar(0));
    c.Publish(L"PopupMenu");
    c.Property(L"ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
    c.Publish({L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    // Follows CharCase, MaxLength and PasswordChar, so the settings that shape the text are in
    // place when a form file sets it. OnChange comes later still, so its handler is not yet
    // assigned at that point.
    c.Property(L"Text", &TEdit::Text, &TEdit::SetText).StoredBy<TControl>(&TextStored);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TEdit::OnChange, &TEdit::OnChange);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TCustomMaskEdit) {}

// Follows the list of TEdit without HideSelection and OEMConvert, and with EditMask added. The two
// lists are separate, so a property added to TEdit does not appear here by itself.
QV_DEFINE_CLASS(TMaskEdit) {
    c.Publish(L"Anchors");
    c.Property(L"AutoSelect", &TMaskEdit::AutoSelect, &TMaskEdit::SetAutoSelect).Default(true);
    c.Property(L"AutoSize", &TMaskEdit::AutoSize, &TMaskEdit::SetAutoSize).Default(true);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderStyle", &TMaskEdit::BorderStyle, &TMaskEdit::SetBorderStyle).Default(bsSingle);
    c.Property(L"CharCase", &TMaskEdit::CharCase, &TMaskEdit::SetCharCase).Default(ecNormal);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    // The mask comes before the text it formats.
    c.Property(L"EditMask", &TMaskEdit::EditMask, &TMaskEdit::SetEditMask);
    c.Publish({L"Font", L"ImeMode", L"ImeName"});
    c.Property(L"MaxLength", &TMaskEdit::MaxLength, &TMaskEdit::SetMaxLength).Default(0);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint"});
    c.Property(L"PasswordChar", &TMaskEdit::PasswordChar, &TMaskEdit::SetPasswordChar).Default(WideChar(0));
    c.Publish(L"PopupMenu");
    c.Property(L"ReadOnly", &TMaskEdit::ReadOnly, &TMaskEdit::SetReadOnly).Default(false);
    c.Publish({L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Property(L"Text", &TMaskEdit::Text, &TMaskEdit::SetText).StoredBy<TControl>(&TextStored);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TMaskEdit::OnChange, &TMaskEdit::OnChange);
    c.Publish({L"OnClick", L"OnDblClick", L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TMemoStrings) {}
QV_DEFINE_CLASS(TCustomMemo) {}

// The content goes through Lines, so there is no Text entry and TextStored is not used. Settings
// meant for a single line, such as AutoSize, CharCase and PasswordChar, are left to TEdit and
// TMaskEdit.
QV_DEFINE_CLASS(TMemo) {
    c.Publish(L"Align");
    c.Property(L"Alignment", &TMemo::Alignment, &TMemo::SetAlignment).Default(taLeftJustify);
    c.Publish({L"Anchors", L"BiDiMode"});
    c.Property(L"BorderStyle", &TMemo::BorderStyle, &TMemo::SetBorderStyle).Default(bsSingle);
    c.Publish({L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Publish(L"Font");
    c.Property(L"HideSelection", &TMemo::HideSelection, &TMemo::SetHideSelection).Default(true);
    c.Publish({L"ImeMode", L"ImeName"});
    c.Property(L"Lines", &TMemo::Lines, &TMemo::SetLines);
    c.Property(L"MaxLength", &TMemo::MaxLength, &TMemo::SetMaxLength).Default(0);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly).Default(false);
    c.Property(L"ScrollBars", &TMemo::ScrollBars, &TMemo::SetScrollBars).Default(ssNone);
    c.Publish({L"ShowHint", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    // While true, Enter starts a new line in the memo; when false the key goes to the form's
    // default button. WantTabs does the same for the Tab key, and its default is false so that Tab
    // still leaves the memo.
    c.Property(L"WantReturns", &TMemo::WantReturns, &TMemo::SetWantReturns).Default(true);
    c.Property(L"WantTabs", &TMemo::WantTabs, &TMemo::SetWantTabs).Default(false);
    // True together with ssNone for ScrollBars: long lines wrap at the edge and stay readable
    // without a horizontal bar.
    c.Property(L"WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap).Default(true);
    c.Property(L"OnChange", &TMemo::OnChange, &TMemo::OnChange);
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver", L"OnEndDrag"});
    c.Publish({L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TListControlItems) {}
QV_DEFINE_CLASS(TCustomListBox) {}

QV_DEFINE_CLASS(TListBox) {
    // Stands first because the style decides how the items are drawn and measured. ItemHeight,
    // OnDrawItem and OnMeasureItem matter for the owner-drawn styles.
    c.Property(L"Style", &TListBox::Style, &TListBox::SetStyle).Default(lbStandard);
    c.Publish({L"Align", L"Anchors", L"BiDiMode"});
    c.Property(L"BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle).Default(bsSingle);
    c.Publish(L"Color");
    c.Property(L"Columns", &TListBox::Columns, &TListBox::SetColumns).Default(0);
    c.Publish({L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    // Takes effect only together with MultiSelect, whose default is false, so a list with single
    // selection is not changed by the true here.
    c.Property(L"ExtendedSelect", &TListBox::ExtendedSelect, &TListBox::SetExtendedSelect).Default(true);
    c.Publish({L"Font", L"ImeMode", L"ImeName"});
    c.Property(L"IntegralHeight", &TListBox::IntegralHeight, &TListBox::SetIntegralHeight).Default(false);
    c.Property(L"ItemHeight", &TListBox::ItemHeight, &TListBox::SetItemHeight).Default(16);
    c.Property(L"Items", &TListBox::Items, &TListBox::SetItems);
    // An index means something only once the items exist, so this has to stay after Items. -1
    // stands for no selection; choosing the first item gives 0, which differs from the default and
    // is written.
    c.Property(L"ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex).Default(-1);
    c.Property(L"MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect).Default(false);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"Sorted", &TListBox::Sorted, &TListBox::SetSorted).Default(false);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Publish({L"OnClick", L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnDrawItem", &TListBox::OnDrawItem, &TListBox::OnDrawItem);
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp"});
    c.Property(L"OnMeasureItem", &TListBox::OnMeasureItem, &TListBox::OnMeasureItem);
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

QV_DEFINE_CLASS(TCustomComboBox) {}

// The combo box offers no Align, BorderStyle or mouse button events, so these names cannot be set
// for it from this list.
QV_DEFINE_CLASS(TComboBox) {
    // The style and the items come before the selection and the text.
    c.Property(L"Style", &TComboBox::Style, &TComboBox::SetStyle).Default(csDropDown);
    c.Publish({L"Anchors", L"BiDiMode", L"Color", L"Constraints", L"Ctl3D", L"DragCursor", L"DragKind", L"DragMode"});
    c.Property(L"DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
    c.Publish({L"Enabled", L"Font", L"ImeMode", L"ImeName"});
    c.Property(L"ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight).Default(16);
    c.Property(L"Items", &TComboBox::Items, &TComboBox::SetItems);
    c.Property(L"ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
    c.Property(L"MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength).Default(0);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    // Comes after ItemIndex, so a stored text is set after the selection. A csDropDown combo can
    // hold typed text that matches none of its items, and that text could not be restored from an
    // index.
    c.Property(L"Text", &TComboBox::Text, &TComboBox::SetText).StoredBy<TControl>(&TextStored);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TComboBox::OnChange, &TComboBox::OnChange);
    c.Publish(L"OnClick");
    c.Property(L"OnCloseUp", &TComboBox::OnCloseUp, &TComboBox::OnCloseUp);
    c.Publish({L"OnContextPopup", L"OnDblClick", L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnDrawItem", &TComboBox::OnDrawItem, &TComboBox::OnDrawItem);
    c.Property(L"OnDropDown", &TComboBox::OnDropDown, &TComboBox::OnDropDown);
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp"});
    c.Property(L"OnMeasureItem", &TComboBox::OnMeasureItem, &TComboBox::OnMeasureItem);
    // Tells of a choice made from the list, while OnChange also covers typing in the edit part.
    c.Property(L"OnSelect", &TComboBox::OnSelect, &TComboBox::OnSelect);
    c.Publish(L"OnStartDrag");
}

QV_DEFINE_CLASS(TCustomUpDown) {}

// Min, Max and Increment describe the values, Orientation and AlignButton the look. The list gives
// no colour or font, as the control shows only its two arrows.
QV_DEFINE_CLASS(TUpDown) {
    c.Property(L"AlignButton", &TUpDown::AlignButton, &TUpDown::SetAlignButton).Default(udRight);
    c.Publish(L"Anchors");
    // The companion control, usually an edit, beside which the arrows are placed and which shows
    // the position. It is a reference to another control on the form, so it has no default.
    c.Property(L"Associate", &TUpDown::Associate, &TUpDown::SetAssociate);
    c.Property(L"ArrowKeys", &TUpDown::ArrowKeys, &TUpDown::SetArrowKeys).Default(true);
    c.Publish(L"Enabled");
    c.Property(L"Min", &TUpDown::Min, &TUpDown::SetMin).Default(0);
    c.Property(L"Max", &TUpDown::Max, &TUpDown::SetMax).Default(100);
    c.Property(L"Increment", &TUpDown::Increment, &TUpDown::SetIncrement).Default(1);
    c.Publish(L"Constraints");
    c.Property(L"Orientation", &TUpDown::Orientation, &TUpDown::SetOrientation).Default(udVertical);
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    // Has to stay after Min and Max. A Position of 150 with a Max of 200 lies outside the default
    // span of 0 to 100, so it fits only once the stored Max has been read.
    c.Property(L"Position", &TUpDown::Position, &TUpDown::SetPosition).Default(0);
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop"});
    c.Property(L"Thousands", &TUpDown::Thousands, &TUpDown::SetThousands).Default(true);
    c.Publish(L"Visible");
    c.Property(L"Wrap", &TUpDown::Wrap, &TUpDown::SetWrap).Default(false);
    c.Property(L"OnChanging", &TUpDown::OnChanging, &TUpDown::OnChanging);
    c.Publish(L"OnContextPopup");
    // This is the control's own OnClick, which also tells which arrow was pressed, so it is given
    // with accessors instead of by name as in the other controls.
    c.Property(L"OnClick", &TUpDown::OnClick, &TUpDown::OnClick);
    c.Publish({L"OnEnter", L"OnExit", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
}

// Position follows Min and Max for the same reason as in TUpDown. Step is the amount of one
// advance; its default of 10 is a tenth of the default span from 0 to 100. OnClick and OnDblClick
// are not published, though the mouse button events are.
QV_DEFINE_CLASS(TProgressBar) {
    c.Publish({L"Align", L"Anchors", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled"});
    c.Property(L"Min", &TProgressBar::Min, &TProgressBar::SetMin).Default(0);
    c.Property(L"Max", &TProgressBar::Max, &TProgressBar::SetMax).Default(100);
    c.Property(L"Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation).Default(pbHorizontal);
    c.Publish({L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Position", &TProgressBar::Position, &TProgressBar::SetPosition).Default(0);
    c.Property(L"Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth).Default(false);
    c.Property(L"Step", &TProgressBar::Step, &TProgressBar::SetStep).Default(10);
    c.Publish({L"ShowHint", L"TabOrder", L"TabStop", L"Visible"});
    c.Publish({L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnStartDrag"});
}

// The nodes and their list publish nothing and are not registered at start-up: a form file carries
// them as the value of the Items property of TTreeView, not as components with names of their own.
QV_DEFINE_CLASS(TTreeNode) {}
QV_DEFINE_CLASS(TTreeNodes) {}
QV_DEFINE_CLASS(TCustomTreeView) {}

// The accessor entries near the end are the tree's own events. Several come in pairs: the "ing"
// event, such as OnExpanding or OnChanging, runs before the step and can refuse it, and the "ed"
// event or OnChange reports it afterwards.
QV_DEFINE_CLASS(TTreeView) {
    c.Publish({L"Align", L"Anchors"});
    c.Property(L"AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand).Default(false);
    c.Publish(L"BiDiMode");
    c.Property(L"BorderStyle", &TTreeView::BorderStyle, &TTreeView::SetBorderStyle).Default(bsSingle);
    c.Publish({L"Color", L"Ctl3D", L"Constraints", L"DragKind", L"DragCursor", L"DragMode", L"Enabled", L"Font"});
    c.Property(L"HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection).Default(true);
    c.Property(L"HotTrack", &TTreeView::HotTrack, &TTreeView::SetHotTrack).Default(false);
    // Images and StateImages refer to image lists, which are separate components, so no default is
    // declared for them and they may be resolved after the tree's own properties.
    c.Property(L"Images", &TTreeView::Images, &TTreeView::SetImages);
    c.Property(L"Indent", &TTreeView::Indent, &TTreeView::SetIndent).Default(19);
    c.Publish(L"ParentBiDiMode");
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentCtl3D", L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly).Default(false);
    c.Property(L"RowSelect", &TTreeView::RowSelect, &TTreeView::SetRowSelect).Default(false);
    c.Property(L"ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons).Default(true);
    c.Publish(L"ShowHint");
    c.Property(L"ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines).Default(true);
    c.Property(L"ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot).Default(true);
    // Stands ahead of Items, so the sort order is known when the nodes are read; stNone leaves
    // them in their stored order.
    c.Property(L"SortType", &TTreeView::SortType, &TTreeView::SetSortType).Default(stNone);
    c.Property(L"StateImages", &TTreeView::StateImages, &TTreeView::SetStateImages);
    c.Publish(L"TabOrder");
    c.Publish(L"TabStop").Default(true);
    c.Property(L"ToolTips", &TTreeView::ToolTips, &TTreeView::SetToolTips).Default(true);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TTreeView::OnChange, &TTreeView::OnChange);
    c.Property(L"OnChanging", &TTreeView::OnChanging, &TTreeView::OnChanging);
    c.Publish(L"OnClick");
    c.Property(L"OnCollapsed", &TTreeView::OnCollapsed, &TTreeView::OnCollapsed);
    c.Property(L"OnCollapsing", &TTreeView::OnCollapsing, &TTreeView::OnCollapsing);
    c.Publish({L"OnContextPopup", L"OnDblClick"});
    c.Property(L"OnDeletion", &TTreeView::OnDeletion, &TTreeView::OnDeletion);
    c.Publish({L"OnDragDrop", L"OnDragOver"});
    c.Property(L"OnEdited", &TTreeView::OnEdited, &TTreeView::OnEdited);
    c.Property(L"OnEditing", &TTreeView::OnEditing, &TTreeView::OnEditing);
    c.Publish({L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Property(L"OnExpanding", &TTreeView::OnExpanding, &TTreeView::OnExpanding);
    c.Property(L"OnExpanded", &TTreeView::OnExpanded, &TTreeView::OnExpanded);
    c.Publish({L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown", L"OnMouseMove", L"OnMouseUp"});
    c.Publish(L"OnStartDrag");
    // The nodes come last, after the handlers their reading may call.
    c.Property(L"Items", &TTreeView::Items, &TTreeView::SetItems);
}

// A page gets its place and size from the page control, which explains why the list has no Align
// or Anchors. Of the drag settings only DragMode is offered.
QV_DEFINE_CLASS(TTabSheet) {
    c.Property(L"Caption", &TTabSheet::Caption, &TTabSheet::SetCaption);
    c.Publish({L"DragMode", L"Enabled", L"Font"});
    // -1 means no image on the tab; 0 is the first image of the page control's Images and is
    // written.
    c.Property(L"ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(-1);
    c.Publish(L"Constraints");
    c.Property(L"PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(true);
    // The page control shows and hides its pages.
    c.Property(L"Visible", &TTabSheet::Visible, &TTabSheet::SetVisible).Stored(false);
    c.Publish({L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Property(L"OnHide", &TTabSheet::OnHide, &TTabSheet::OnHide);
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnResize"});
    c.Property(L"OnShow", &TTabSheet::OnShow, &TTabSheet::OnShow);
    c.Publish(L"OnStartDrag");
}

// The sheets are not a property here. They are controls of their own, written inside the page
// control and created through the registered TTabSheet.
QV_DEFINE_CLASS(TPageControl) {
    // Names one of the sheets. In a form file a control's properties come before the controls
    // inside it, so the sheet does not exist yet when this is read and the reference has to be
    // resolved later.
    c.Property(L"ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
    c.Publish({L"Align", L"Anchors", L"BiDiMode", L"Constraints", L"DragCursor", L"DragKind", L"DragMode"});
    c.Publish({L"Enabled", L"Font"});
    c.Property(L"HotTrack", &TPageControl::HotTrack, &TPageControl::SetHotTrack).Default(false);
    c.Property(L"Images", &TPageControl::Images, &TPageControl::SetImages);
    c.Property(L"MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine).Default(false);
    c.Publish({L"ParentBiDiMode", L"ParentFont", L"ParentShowHint", L"PopupMenu", L"ShowHint"});
    c.Property(L"Style", &TPageControl::Style, &TPageControl::SetStyle).Default(tsTabs);
    c.Publish(L"TabOrder");
    c.Property(L"TabPosition", &TPageControl::TabPosition, &TPageControl::SetTabPosition).Default(tpTop);
    c.Publish(L"TabStop").Default(true);
    c.Publish(L"Visible");
    c.Property(L"OnChange", &TPageControl::OnChange, &TPageControl::OnChange);
    c.Property(L"OnChanging", &TPageControl::OnChanging, &TPageControl::OnChanging);
    c.Publish({L"OnContextPopup", L"OnDragDrop", L"OnDragOver", L"OnEndDrag", L"OnEnter", L"OnExit"});
    c.Publish({L"OnMouseDown", L"OnMouseMove", L"OnMouseUp", L"OnResize", L"OnStartDrag"});
}

namespace {

// Runs at program start, before forms are read. It first makes sure that Windows knows the window
// classes behind the standard, up-down, progress, tree and tab controls, since creating such a
// window fails without its class. Then it registers the control classes, so that a class name in a
// form file can be turned into an object.
void StartStandardControls() {
    EnsureCommonControlClasses(ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS | ICC_PROGRESS_CLASS |
                               ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES);
    // A new control needs an entry here as well as a descriptor; with the descriptor alone the
    // form reader would not know its name. The TCustom bases, TControlScrollBar, TTreeNode and
    // TTreeNodes are left out, as form files do not create them by class name.
    RegisterClasses({TLabel::StaticClass(), TStaticText::StaticClass(), TBevel::StaticClass(),
                     TPanel::StaticClass(), TGroupBox::StaticClass(), TImage::StaticClass(),
                     TPaintBox::StaticClass(), TSplitter::StaticClass(), TScrollBox::StaticClass(),
                     TButton::StaticClass(), TBitBtn::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(),
                     TSpeedButton::StaticClass(), TEdit::StaticClass(), TMaskEdit::StaticClass(),
                     TMemo::StaticClass(), TListBox::StaticClass(), TComboBox::StaticClass(),
                     TUpDown::StaticClass(), TProgressBar::StaticClass(), TTreeView::StaticClass(),
                     TTabSheet::StaticClass(), TPageControl::StaticClass()});
}

}  // namespace

// Hooks StartStandardControls into the program's start-up. The last argument is null because there
// is no matching step at the end of the program.
QV_UNIT(kUnitVcl + 200, VclStandardControls, StartStandardControls, nullptr);
