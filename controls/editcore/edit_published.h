// The runs of published entries that the editor classes share, each entered
// in a class descriptor where the class's published order has it.
#pragma once

#include "framework/rtl/class_builder.h"

// Anchors, AutoSize (default true), BeepOnEnter, the constraints, drag and
// enabled entries, ImeMode and ImeName.
template <class E>
void PublishEditorLayout(TClassBuilder<E>& c) {
    c.Publish(L"Anchors");
    c.Property(L"AutoSize", &E::AutoSize, &E::SetAutoSize).Default(true);
    c.Publish(
        {L"BeepOnEnter", L"Constraints", L"DragCursor", L"DragKind", L"DragMode", L"Enabled", L"ImeMode", L"ImeName"});
}

// ParentColor (default false), ParentFont, ParentShowHint, PopupMenu,
// Properties, ShowHint, the styles, TabOrder and TabStop (default true).
template <class E>
void PublishEditorStyles(TClassBuilder<E>& c) {
    c.Publish(L"ParentColor").Default(false);
    c.Publish({L"ParentFont", L"ParentShowHint", L"PopupMenu"});
    c.Property(L"Properties", &E::Properties, &E::SetProperties);
    c.Publish({L"ShowHint", L"Style", L"StyleDisabled", L"StyleFocused", L"StyleHot", L"TabOrder"});
    c.Publish(L"TabStop").Default(true);
}

// OnEditing, then the dock, drag, focus, key and mouse events to OnStartDrag.
template <class E>
void PublishEditorEventTail(TClassBuilder<E>& c) {
    c.Property(L"OnEditing", &E::OnEditing, &E::OnEditing);
    c.Publish(
        {L"OnEndDock", L"OnEndDrag", L"OnEnter", L"OnExit", L"OnKeyDown", L"OnKeyPress", L"OnKeyUp", L"OnMouseDown"});
    c.Property(L"OnMouseEnter", &E::OnMouseEnter, &E::OnMouseEnter);
    c.Property(L"OnMouseLeave", &E::OnMouseLeave, &E::OnMouseLeave);
    c.Publish({L"OnMouseMove", L"OnMouseUp", L"OnStartDock", L"OnStartDrag"});
}
