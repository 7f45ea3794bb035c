// What every mask mode shares: the editor and properties it works through,
// blank masks, formatting and values through the mode's operations.
#include "controls/editcore/mask_edit_modes.h"

#include "framework/rtl/win32.h"

#include <algorithm>

#include "controls/editcore/edit_texts.h"
#include "controls/editcore/mask_edit.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/scope_guard.h"

// Holds the mask behaviour shared by the mask kinds: finding the properties, guarding access to
// the editor and redisplaying text. Formatting goes through virtual two-argument operations that
// concrete modes implement, so the code here needs no knowledge of the mask kind. Without an
// editor a mode can still format, but its selection setters and this RefreshText do nothing.
QV_DEFINE_CLASS(TqxMaskEditCustomMode) {}

bool IsBlankMaskChar(WideChar AChar) {
    // Character 11 is not in the set, so a mask holding only a vertical tab is not blank.
    return AChar == 0 || AChar == 9 || AChar == 10 || AChar == 12 || AChar == 13 || AChar == L' ';
}

bool IsBlankMask(const String& AMask) { return std::all_of(AMask.begin(), AMask.end(), IsBlankMaskChar); }

// With an editor the passed properties are dropped; ActiveProperties then asks the editor on each
// call.
TqxMaskEditCustomMode::TqxMaskEditCustomMode(IqxMaskEditModeEditor* AEdit, TqxCustomMaskEditProperties* AProperties)
    : properties_(AEdit ? nullptr : AProperties), editor_(AEdit) {}

TqxCustomMaskEditProperties* TqxMaskEditCustomMode::ActiveProperties() const {
    return editor_ ? editor_->ModeProperties() : properties_;
}

bool TqxMaskEditCustomMode::EditorUsable() const { return editor_ && !editor_->IsInnerEditUnavailable(); }

void TqxMaskEditCustomMode::BeepIfAllowed() const {
    if (TqxCustomMaskEditProperties* properties = ActiveProperties(); properties && properties->BeepOnError())
        MessageBeep(MB_OK);
}

void TqxMaskEditCustomMode::SetInnerSelStart(Integer AValue) const {
    if (editor_) editor_->SetInnerSelStart(AValue);
}

void TqxMaskEditCustomMode::SetInnerSelLength(Integer AValue) const {
    if (editor_) editor_->SetInnerSelLength(AValue);
}

void TqxMaskEditCustomMode::RefreshText() {
    if (!EditorUsable()) return;
    Variant value;
    if (editor_->IsUserModified()) {
        // Text the user has modified is reformatted from the display; rebuilding it from the edit
        // value could lose that input.
        value = FormatByMask(editor_->GetDisplayText());
    } else if (TqxCustomMaskEditProperties* properties = ActiveProperties()) {
        properties->EditValueToDisplayValue(editor_->GetEditValue(), value, editor_->IsFocused());
    }
    // Without properties, an unmodified editor receives the still unset Variant.
    editor_->SetDisplayValue(value);
}

String TqxMaskEditCustomMode::FormatByMask(const String& AText) {
    String result;
    FormatByMask(AText, result);
    return result;
}

String TqxMaskEditCustomMode::ValueFromText(const String& AText) {
    String result;
    ValueFromText(AText, result);
    return result;
}
