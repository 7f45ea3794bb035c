/*
 * Translates between property values and the text, value lists and dialogs of an object inspector.
 * Objects are first handed to an editor through Add; after that ValueText reads the first object
 * through the typed accessors, and the SetValueText overrides parse the text and write the result
 * to all objects. FillValues rebuilds the list that the default Edit steps through and that
 * DrawListItem indexes, so it must run before items are drawn. The type descriptors defined here
 * give otherwise plain integer, string and float properties an identity of their own, by which an
 * editor can be chosen.
 */
#include "report/designer/property_editors.h"

#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/format.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/canvas.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/dialogs.h"
#include "framework/vcl/graphics.h"
#include "framework/vcl/menus.h"
#include "framework/vcl/screen.h"

QV_DEFINE_CLASS(TrpPropertyEditor) {}
QV_DEFINE_CLASS(TrpIntegerProperty) {}
QV_DEFINE_CLASS(TrpStringProperty) {}
QV_DEFINE_CLASS(TrpClassProperty) {}
QV_DEFINE_CLASS(TrpNameProperty) {}
QV_DEFINE_CLASS(TrpColorProperty) {}
QV_DEFINE_CLASS(TrpFontProperty) {}
QV_DEFINE_CLASS(TrpFontNameProperty) {}
QV_DEFINE_CLASS(TrpFontCharsetProperty) {}
QV_DEFINE_CLASS(TrpModalResultProperty) {}
QV_DEFINE_CLASS(TrpShortCutProperty) {}
QV_DEFINE_CLASS(TrpCursorProperty) {}
QV_DEFINE_CLASS(TrpDateTimeProperty) {}
QV_DEFINE_CLASS(TrpDateProperty) {}
QV_DEFINE_CLASS(TrpTimeProperty) {}

namespace {

// Each call makes a new descriptor, even for the same name. The callers below therefore keep the
// result in a function static, so that the pointer stays the same and can serve as a key.
const TTypeInfo* NamedType(TTypeKind Kind, const wchar_t* Name) {
    auto* type = new TTypeInfo;  // lives as long as the process
    type->Kind = Kind;
    type->TypeName = Name;
    return type;
}

// The position is the value: mrOk is at index 1 and stands for 1. An entry put in the middle would
// change the meaning of all those after it.
constexpr const wchar_t* kModalResults[] = {L"mrNone", L"mrOk", L"mrCancel", L"mrAbort",   L"mrRetry",   L"mrIgnore",
                                            L"mrYes",  L"mrNo", L"mrAll",    L"mrNoToAll", L"mrYesToAll"};

// One table serves both directions, value to name for display and name to value for input, by a
// linear search.
struct TCharsetName {
    Integer value;
    const wchar_t* name;
};
constexpr TCharsetName kCharsets[] = {
    {ANSI_CHARSET, L"ANSI_CHARSET"},
    {DEFAULT_CHARSET, L"DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, L"SYMBOL_CHARSET"},
    {MAC_CHARSET, L"MAC_CHARSET"},
    {SHIFTJIS_CHARSET, L"SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, L"HANGEUL_CHARSET"},
    {JOHAB_CHARSET, L"JOHAB_CHARSET"},
    {GB2312_CHARSET, L"GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, L"CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, L"GREEK_CHARSET"},
    {TURKISH_CHARSET, L"TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, L"VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, L"HEBREW_CHARSET"},
    {ARABIC_CHARSET, L"ARABIC_CHARSET"},
    {BALTIC_CHARSET, L"BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, L"RUSSIAN_CHARSET"},
    {THAI_CHARSET, L"THAI_CHARSET"},
    {EASTEUROPE_CHARSET, L"EASTEUROPE_CHARSET"},
    {OEM_CHARSET, L"OEM_CHARSET"},
};

// The 108 shortcuts the list offers, in the inspector's order.
std::vector<TShortCut> ListedShortCuts() {
    std::vector<TShortCut> keys;
    // Letter keys have the same codes as the capital letters. The count adds up as 26 with Ctrl,
    // 26 with Ctrl+Alt, 4 times 12 function keys and 8 editing keys, which makes 108.
    for (WORD k = 'A'; k <= 'Z'; ++k) keys.push_back(scCtrl | k);
    for (WORD k = 'A'; k <= 'Z'; ++k) keys.push_back(scCtrl | scAlt | k);
    for (int modifiers : {0, int(scCtrl), int(scShift), scShift | scCtrl})
        for (WORD k = VK_F1; k <= VK_F12; ++k) keys.push_back(static_cast<TShortCut>(modifiers | k));
    for (int k : {VK_INSERT, scShift | VK_INSERT, scCtrl | VK_INSERT, VK_DELETE, scShift | VK_DELETE,
                  scCtrl | VK_DELETE, scAlt | VK_BACK, scShift | scAlt | VK_BACK})
        keys.push_back(static_cast<TShortCut>(k));
    return keys;
}

}  // namespace

// The descriptor is made on the first call and the same pointer is returned from then on, so it
// does not matter which unit asks first.
const TTypeInfo* TypeInfoTModalResult() {
    static const TTypeInfo* type = DefineIntegerType(L"TModalResult");
    return type;
}
const TTypeInfo* TypeInfoTShortCut() {
    static const TTypeInfo* type = DefineIntegerType(L"TShortCut");
    return type;
}
const TTypeInfo* TypeInfoTComponentName() {
    static const TTypeInfo* type = NamedType(tkString, L"TComponentName");
    return type;
}
// Date-time, date and time are all of kind tkFloat. Three separate descriptors are what lets each
// have its own editor.
const TTypeInfo* TypeInfoTDateTime() {
    static const TTypeInfo* type = NamedType(tkFloat, L"TDateTime");
    return type;
}
const TTypeInfo* TypeInfoTDate() {
    static const TTypeInfo* type = NamedType(tkFloat, L"TDate");
    return type;
}
const TTypeInfo* TypeInfoTTime() {
    static const TTypeInfo* type = NamedType(tkFloat, L"TTime");
    return type;
}

// ---- base ----

TrpPropertyEditor::TrpPropertyEditor(TObject* ADesigner)
    : designer_(ADesigner), values_(std::make_unique<TStringList>()) {}

// Defined here and not in the header, because the header only declares TStringList and the
// unique_ptr needs the complete type to delete it.
TrpPropertyEditor::~TrpPropertyEditor() = default;

// The two lists grow together, so entry i of one belongs to entry i of the other. Each object
// brings its own property record, and the first one added supplies the value shown.
void TrpPropertyEditor::Add(TObject* Instance, const TPropInfo* Prop) {
    objects_.push_back(Instance);
    props_.push_back(Prop);
}

// Null until an object has been added; callers have to test for it.
const TPropInfo* TrpPropertyEditor::Prop() const { return props_.empty() ? nullptr : props_.front(); }

String TrpPropertyEditor::PropertyName() { return Prop() ? Prop()->Name : String(); }

// An editor without objects reads as 0, and writing through it does nothing. The float, object and
// string accessors follow the same pattern.
Int64 TrpPropertyEditor::OrdValue() const { return objects_.empty() ? 0 : GetOrdProp(objects_[0], props_[0]); }
void TrpPropertyEditor::SetOrdValue(Int64 Value) {
    for (size_t i = 0; i < objects_.size(); ++i) SetOrdProp(objects_[i], props_[i], Value);
}
Extended TrpPropertyEditor::FloatValue() const { return objects_.empty() ? 0 : GetFloatProp(objects_[0], props_[0]); }
void TrpPropertyEditor::SetFloatValue(Extended Value) {
    for (size_t i = 0; i < objects_.size(); ++i) SetFloatProp(objects_[i], props_[i], Value);
}
TObject* TrpPropertyEditor::ObjectValue() const {
    return objects_.empty() ? nullptr : GetObjectProp(objects_[0], props_[0]);
}
// Action is called once per object, and what it receives is the property's current value, so it
// has to cope with null.
void TrpPropertyEditor::ForEachObject(const std::function<void(TObject*)>& Action) const {
    for (size_t i = 0; i < objects_.size(); ++i) Action(GetObjectProp(objects_[i], props_[i]));
}
String TrpPropertyEditor::StrValue() const { return objects_.empty() ? String() : GetStrProp(objects_[0], props_[0]); }
void TrpPropertyEditor::SetStrValue(const String& Value) {
    for (size_t i = 0; i < objects_.size(); ++i) SetStrProp(objects_[i], props_[i], Value);
}

// Overrides call this first and then add their names. Clearing keeps a second call from doubling
// the list, and the sort mode is set before the first name goes in.
void TrpPropertyEditor::FillValues() {
    values_->Clear();
    values_->SetSorted((Attributes() & kSortedList) != 0);
}

bool TrpPropertyEditor::Edit() {
    FillValues();
    if (values_->Count() == 0) return false;
    // IndexOf gives -1 for a value not in the list, so the step lands on entry 0. Among the 11
    // modal results, mrOk at 1 moves on to 2, and the last one at 10 wraps round to 0.
    const Integer current = values_->IndexOf(ValueText());
    SetValueText(values_->Strings(current + 1 < values_->Count() ? current + 1 : 0));
    return true;
}

void TrpPropertyEditor::DrawListItem(TCanvas* Canvas, const TRect& ARect, Integer Index) {
    Canvas->FillRect(ARect);
    // With ItemHeight 16 the text starts 20 pixels in, which leaves room for a swatch at the left.
    Canvas->TextOut(ARect.Left + ItemHeight + 4, ARect.Top + 1, values_->Strings(Index));
    Canvas->Pen()->SetColor(RGB(128, 128, 128));
}

void TrpPropertyEditor::DrawValue(TCanvas* Canvas, const TRect& ARect) {
    Canvas->TextOut(ARect.Left + ItemHeight - 2, ARect.Top, ValueText());
    Canvas->Pen()->SetColor(RGB(128, 128, 128));
}

// ---- integers, strings, classes ----

String TrpIntegerProperty::ValueText() { return IntToStr(static_cast<Integer>(OrdValue())); }
// The text is parsed before anything is written, so a conversion error leaves all objects as they
// were.
void TrpIntegerProperty::SetValueText(const String& Value) { SetOrdValue(StrToInt(Value)); }

// Shows the type and not the content, for example (TFont) for a type of that name, and () when
// there are no objects.
String TrpClassProperty::ValueText() { return L"(" + (Prop() ? Prop()->PropType->Name() : String()) + L")"; }

// ---- colours ----

String TrpColorProperty::ValueText() { return ColorToString(static_cast<TColor>(OrdValue())); }
void TrpColorProperty::SetValueText(const String& Value) { SetOrdValue(StringToColor(Value)); }

// The names keep the order of the colour table, since this editor's attributes, 73, do not include
// the sort bit.
void TrpColorProperty::FillValues() {
    TrpPropertyEditor::FillValues();
    size_t count = 0;
    const TColorIdent* idents = ColorIdents(count);
    for (size_t i = 0; i < count; ++i) Values()->Add(idents[i].name);
}

// Replaces the default stepping through the list. The dialog opens on the first object's colour;
// cancelling returns false with nothing written.
bool TrpColorProperty::Edit() {
    TColorDialog dialog(nullptr);
    dialog.SetColor(static_cast<TColor>(OrdValue()));
    if (!dialog.Execute()) return false;
    SetOrdValue(dialog.Color());
    return true;
}

namespace {

// A swatch of the colour at the left of the rectangle, ItemHeight wide.
void DrawSwatch(TCanvas* Canvas, const TRect& ARect, Integer Width, TColor Color) {
    // Only the brush and pen colours are saved and put back, so the caller's next fill or text is
    // not affected by the swatch.
    const TColor brush = Canvas->Brush()->Color(), pen = Canvas->Pen()->Color();
    Canvas->Brush()->SetColor(Color);
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Rectangle(ARect.Left + 1, ARect.Top + 1, ARect.Left + Width - 1, ARect.Bottom - 1);
    Canvas->Brush()->SetColor(brush);
    Canvas->Pen()->SetColor(pen);
}

}  // namespace

void TrpColorProperty::DrawListItem(TCanvas* Canvas, const TRect& ARect, Integer Index) {
    // The base has to draw first: it fills the whole row and would wipe out the swatch.
    TrpPropertyEditor::DrawListItem(Canvas, ARect, Index);
    DrawSwatch(Canvas, ARect, ItemHeight, StringToColor(Values()->Strings(Index)));
    Canvas->Pen()->SetColor(RGB(128, 128, 128));
}

void TrpColorProperty::DrawValue(TCanvas* Canvas, const TRect& ARect) {
    TrpPropertyEditor::DrawValue(Canvas, ARect);
    // With ItemHeight 16 the swatch is given a width of 12 and ends at 11, short of the value
    // text, which starts at 14.
    DrawSwatch(Canvas, ARect, ItemHeight - 4, static_cast<TColor>(OrdValue()));
    Canvas->Pen()->SetColor(RGB(128, 128, 128));
}

// ---- fonts ----

bool TrpFontProperty::Edit() {
    auto* font = dynamic_cast<TFont*>(ObjectValue());
    // Also covers an editor without objects and a font property that is null; no dialog is shown
    // then.
    if (!font) return false;
    TFontDialog dialog(nullptr);
    dialog.SetFont(font);
    dialog.SetDevice(fdBoth);
    dialog.SetOptions(dialog.Options() + fdForceFontExist);
    if (!dialog.Execute()) return false;
    // The chosen font is copied into the font each object already has, and the objects' font
    // pointers stay as they are. Objects without a font are skipped.
    ForEachObject([&](TObject* value) {
        if (auto* target = dynamic_cast<TFont*>(value)) target->Assign(dialog.Font());
    });
    return true;
}

void TrpFontNameProperty::FillValues() {
    TrpPropertyEditor::FillValues();
    // Without a Screen the list stays empty, and the default Edit then returns false.
    if (Screen) Values()->AddStrings(Screen->Fonts());
}

String TrpFontCharsetProperty::ValueText() {
    const Integer value = static_cast<Integer>(OrdValue());
    for (const TCharsetName& c : kCharsets)
        if (c.value == value) return c.name;
    return Format(L"%d", {value});
}

// Names are tried first, regardless of case, then the text is taken as a number. This accepts back
// the plain numbers that ValueText shows for charsets outside the table.
void TrpFontCharsetProperty::SetValueText(const String& Value) {
    for (const TCharsetName& c : kCharsets)
        if (SameText(Value, c.name)) return SetOrdValue(c.value);
    SetOrdValue(StrToInt(Value));
}

// The attributes, 11, include the sort bit, so the list is sorted by name and the order of the
// table does not show.
void TrpFontCharsetProperty::FillValues() {
    TrpPropertyEditor::FillValues();
    for (const TCharsetName& c : kCharsets) Values()->Add(c.name);
}

// ---- modal results, shortcuts, cursors ----

String TrpModalResultProperty::ValueText() {
    const Int64 value = OrdValue();
    // The range test guards the array access. The size is cast to a signed type so that negative
    // values compare correctly: 1 shows as mrOk, while 11 and -1 show as numbers.
    if (value >= 0 && value < static_cast<Int64>(std::size(kModalResults))) return kModalResults[value];
    return IntToStr(static_cast<Integer>(value));
}

void TrpModalResultProperty::SetValueText(const String& Value) {
    // Clearing the text means 0, which is mrNone.
    if (Value.empty()) return SetOrdValue(0);
    for (size_t i = 0; i < std::size(kModalResults); ++i)
        if (SameText(Value, kModalResults[i])) return SetOrdValue(static_cast<Int64>(i));
    SetOrdValue(StrToInt(Value));
}

void TrpModalResultProperty::FillValues() {
    TrpPropertyEditor::FillValues();
    for (const wchar_t* name : kModalResults) Values()->Add(name);
}

String TrpShortCutProperty::ValueText() {
    const auto value = static_cast<TShortCut>(OrdValue());
    return value == 0 ? String(L"(None)") : ShortCutToText(value);
}

void TrpShortCutProperty::SetValueText(const String& Value) {
    // The counterpart of ValueText: (None) and empty text both stand for 0, and neither is passed
    // to the shortcut parser.
    if (Value.empty() || SameText(Value, L"(None)")) return SetOrdValue(0);
    SetOrdValue(TextToShortCut(Value));
}

void TrpShortCutProperty::FillValues() {
    TrpPropertyEditor::FillValues();
    Values()->Add(L"(None)");
    // Uses the same conversion as ValueText, so that Edit can find the current shortcut in the
    // list by its text.
    for (TShortCut key : ListedShortCuts()) Values()->Add(ShortCutToText(key));
}

String TrpCursorProperty::ValueText() {
    String name;
    TIntToIdent toIdent = nullptr;
    const Integer value = static_cast<Integer>(OrdValue());
    // Names come from conversion functions looked up for the cursor type. If none are found, or
    // the value has no name, the number is shown, and SetValueText accepts it back.
    if (FindIntToIdent(TypeInfoTCursor(), toIdent) && toIdent(value, name)) return name;
    return IntToStr(value);
}

void TrpCursorProperty::SetValueText(const String& Value) {
    Integer value = 0;
    TIdentToInt toInt = nullptr;
    if (FindIdentToInt(TypeInfoTCursor(), toInt) && toInt(Value, value)) return SetOrdValue(value);
    SetOrdValue(StrToInt(Value));
}

void TrpCursorProperty::FillValues() {
    TrpPropertyEditor::FillValues();
    TIntToIdent toIdent = nullptr;
    if (!FindIntToIdent(TypeInfoTCursor(), toIdent)) return;
    String name;
    // Tries 0 down to -32 and leaves out values without a name. Cursors with positive numbers are
    // not listed but can still be typed in.
    for (Integer value = 0; value >= -32; --value)
        if (toIdent(value, name)) Values()->Add(name);
}

// ---- dates and times ----

String TrpDateTimeProperty::ValueText() {
    const TDateTime value = FloatValue();
    // Zero stands for no date and shows as empty text; SetValueText turns empty text back into 0
    // without calling the parser. The date and time editors below do the same.
    return value == 0 ? String() : DateTimeToStr(value);
}
void TrpDateTimeProperty::SetValueText(const String& Value) { SetFloatValue(Value.empty() ? 0 : StrToDateTime(Value)); }

String TrpDateProperty::ValueText() {
    const TDateTime value = FloatValue();
    return value == 0 ? String() : DateToStr(value);
}
// Replaces the whole stored value, so a time of day held in it before is not kept.
void TrpDateProperty::SetValueText(const String& Value) { SetFloatValue(Value.empty() ? 0 : StrToDate(Value)); }

String TrpTimeProperty::ValueText() {
    const TDateTime value = FloatValue();
    return value == 0 ? String() : TimeToStr(value);
}
void TrpTimeProperty::SetValueText(const String& Value) { SetFloatValue(Value.empty() ? 0 : StrToTime(Value)); }
