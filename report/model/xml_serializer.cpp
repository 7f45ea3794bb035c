/*
 * Saves the published properties of report components as XML attribute text and sets them again
 * from such text. Writing walks the property list of an object, descends into class-typed
 * properties under dotted names, and adds memo text and defined properties as extra attributes.
 * Reading splits the text into items and sets them one by one; component references and the
 * references inside PropData are queued and resolved once the tree stands. Owner must be set
 * before either direction works on names, because references are written and looked up relative to
 * it. Errors in single values are collected in a list, while a damaged file ends the load with an
 * ErpXMLError.
 */
#include "report/model/xml_serializer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string_view>

#include "framework/rtl/collection.h"
#include "framework/rtl/component.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/variant.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/graphics.h"
#include "framework/vcl/screen.h"
#include "report/model/report.h"
#include "report/model/report_component.h"
#include "report/model/report_view.h"
#include "report/support/report_resources.h"
#include "report/support/report_utils.h"
#include "report/text/wide_strings.h"
#include "report/xml/xml_document.h"

QV_DEFINE_CLASS(TrpXMLSerializer) {}

// Paired with ReportBytesToString: both use the same report code page, so text written by one is
// read back by the other. Memo text goes through UTF-8 instead.
AnsiString ReportStringToBytes(const String& Value) { return StringToCodePage(Value, kReportCodePage); }
String ReportBytesToString(const AnsiString& Value) { return CodePageToString(Value, kReportCodePage); }

namespace {

// Normalizes text to what a line list gives back. The list ends its last line with a two-character
// break too, and the break is cut off when that line is not empty: lines a and b come out as a,
// break, b. When the last line is empty the break stays, since without it that empty line would be
// lost on reading.
template <class TLines>
String StoredText(const String& Text) {
    TLines lines;
    lines.SetText(Text);
    String stored = lines.Text();
    const Integer count = lines.Count();
    if (count > 0 && !lines.Strings(count - 1).empty()) stored.resize(stored.size() - 2);
    return stored;
}

}  // namespace

String StoredListText(const TStrings& Lines) { return StoredText<TStringList>(Lines.Text()); }

String StoredMemoText(const String& Text) { return StoredText<TWideStrings>(Text); }

namespace {

// Cuts every character up to the space at both ends, so tabs, line breaks and other control
// characters go as well. Text made up only of these comes out empty.
AnsiString TrimBlanks(const AnsiString& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

String Wide(const AnsiString& ascii) { return String(ascii.begin(), ascii.end()); }

// Meant for class names, which end up as tag names; a character from 128 up becomes a question
// mark.
AnsiString Ascii(const String& text) {
    AnsiString s;
    s.reserve(text.size());
    for (WideChar c : text) s += static_cast<char>(c < 128 ? c : '?');
    return s;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A equals the lower-case B, ASCII case ignored.
bool SameAscii(std::string_view A, std::string_view B) {
    if (A.size() != B.size()) return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (LowerAscii(A[i]) != B[i]) return false;
    return true;
}

// One ` name="value"` item of an attribute text, as parts of it.
struct TAttribute {
    std::string_view Name;   // as written
    std::string_view Value;  // escaped
};

// The next item at Pos; false at the end of the text, or when a value lacks its
// closing quote (Unclosed: the rest is then ignored).
bool NextAttribute(std::string_view Text, size_t& Pos, TAttribute& Attr, bool& Unclosed) {
    Unclosed = false;
    // The opening quote is sought first and the name taken from what precedes it. For Left="12"
    // the text before the quote is Left=, the last character is dropped as the equals sign, and
    // blanks on both sides are trimmed. Values cannot hold a bare quote, since the next quote ends
    // them.
    const size_t quote = Text.find('"', Pos);
    if (quote == std::string_view::npos) return false;
    std::string_view name = Text.substr(Pos, quote - Pos);
    if (!name.empty()) name.remove_suffix(1);  // the '='
    while (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ') name.remove_prefix(1);
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.remove_suffix(1);
    if (name.empty()) return false;
    const size_t close = Text.find('"', quote + 1);
    if (close == std::string_view::npos) {
        Unclosed = true;
        return false;
    }
    // Pos moves only when an item was read completely. After a false result it still points behind
    // the last good item, and CheckItem relies on that to examine what is left over.
    Attr.Name = name;
    Attr.Value = Text.substr(quote + 1, close - quote - 1);
    Pos = close + 1;
    return true;
}

// The published property of Class named Name (ASCII case ignored), nullptr when none.
const TPropInfo* FindPropertyAscii(TClass Class, std::string_view Name) {
    // The test below 128 stands before the narrowing cast, so a wide character cannot be cut down
    // to a byte that happens to equal an ASCII letter.
    for (const TPropInfo* prop : Class->Properties()) {
        const String& n = prop->Name;
        if (n.size() != Name.size()) continue;
        size_t i = 0;
        while (i < n.size() && n[i] < 128 && LowerAscii(static_cast<char>(n[i])) == LowerAscii(Name[i])) ++i;
        if (i == n.size()) return prop;
    }
    return nullptr;
}

// Appends Text in the report code page, escaped when Escape; ASCII text is taken as it is.
void AppendText(AnsiString& Out, const String& Text, bool Escape) {
    // The start is remembered so that the first character from 128 up can undo what was appended
    // so far. The whole text is then converted in one go, instead of being part ASCII copy and
    // part code page bytes.
    const size_t start = Out.size();
    for (WideChar c : Text) {
        if (c >= 128) {
            Out.resize(start);
            const AnsiString bytes = ReportStringToBytes(Text);
            if (Escape)
                XMLEscapeTo(Out, bytes);
            else
                Out += bytes;
            return;
        }
        const char b = static_cast<char>(c);
        if (Escape)
            XMLEscapeTo(Out, std::string_view(&b, 1));
        else
            Out += b;
    }
}

// An ampersand counts as not plain because it begins an escape. Text without one needs neither
// unescaping nor code page conversion, which lets RawText and ValueText copy it directly.
bool IsPlainAscii(std::string_view Text) {
    for (char c : Text)
        if (static_cast<unsigned char>(c) >= 128 || c == '&') return false;
    return true;
}

// An attribute value as it stands (numbers, names of values): most are ASCII.
String RawText(std::string_view Value) {
    if (IsPlainAscii(Value)) return String(Value.begin(), Value.end());
    return ReportBytesToString(AnsiString(Value));
}

// An escaped attribute value as text of the report code page.
String ValueText(std::string_view Value) {
    if (IsPlainAscii(Value)) return String(Value.begin(), Value.end());
    return ReportBytesToString(XMLUnescape(Value));
}

// Appends ` Prefix+Name="` to Out.
template <class N>
void AppendItemStart(AnsiString& Out, std::string_view Prefix, const N& Name) {
    Out += ' ';
    Out += Prefix;
    // A wide property name goes through AppendText, unescaped; a narrow literal such as PropData
    // is appended as it is.
    if constexpr (std::is_same_v<N, String>) {
        AppendText(Out, Name, false);
    } else {
        Out += Name;
    }
    Out += "=\"";
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// ---- what a value may be -----------------------------------------------------------------------

// "Invalid property value V of Name", the value shortened, and the detail when there is one.
String InvalidValue(std::string_view Name, const String& Value, const String& Detail = {}) {
    // Limits the message for overlong values: 100 characters are shown as the first 40 and three
    // dots.
    constexpr size_t kShownChars = 40;
    String shown = Value.size() > kShownChars ? Value.substr(0, kShownChars) + L"..." : Value;
    String text = L"Invalid property value " + shown + L" of " + Wide(AnsiString(Name));
    if (!Detail.empty()) text += L": " + Detail;
    return text;
}

String RangeText(Int64 Min, Int64 Max) { return L"not from " + IntToStr(Min) + L" to " + IntToStr(Max); }

// A number for a float property: finite, and within Bound when Bound is not 0.
String FloatProblem(std::string_view Name, std::string_view Value, Extended Bound) {
    // An empty result means the value is acceptable. The conversion error is caught here, so
    // callers get a text to report instead of an exception, and a caller that got an empty result
    // can convert the same value again.
    const String text = RawText(Value);
    Extended number = 0;
    try {
        number = StrToFloatLenient(text);
    } catch (const Exception&) {
        return InvalidValue(Name, text, L"no number");
    }
    if (!std::isfinite(static_cast<double>(number))) return InvalidValue(Name, text, L"no finite number");
    if (Bound > 0 && std::fabs(static_cast<double>(number)) > Bound)
        return InvalidValue(Name, text, L"beyond " + FloatToStr(-Bound) + L" to " + FloatToStr(Bound));
    return {};
}

// Why Value cannot be set to Prop of an object of class Class (see ValueProblem).
String PropertyProblem(TClass Class, const TPropInfo* Prop, std::string_view Name, std::string_view Value) {
    // Must accept the same spellings that SetProperty converts afterwards, because SetProperty
    // relies on it to refuse bad values before the property is touched. Kinds without a case here
    // count as acceptable.
    const TTypeInfo* type = Prop->PropType;
    switch (Prop->Kind()) {
    case tkEnumeration: {
        const String text = RawText(Value);
        Int64 number;
        // An enumeration may be given as a number or as a name. TrpShapeKind has seven names, so 0
        // to 6 pass and 7 is refused; a text that is no number must be one of the names.
        if (TryStrToInt64(text, number)) {
            const Int64 count = static_cast<Int64>(type->EnumNames.size());
            if (count > 0 && (number < 0 || number >= count)) return InvalidValue(Name, text, RangeText(0, count - 1));
        } else if (type->EnumValue(text) < 0) {
            return InvalidValue(Name, text);
        }
        return {};
    }
    case tkSet: {
        const String text = RawText(Value);
        Int64 mask;
        if (!TryStrToInt64(text, mask)) return InvalidValue(Name, text, L"no integer");
        const TTypeInfo* element = type->ElementType();
        const size_t count = element ? element->EnumNames.size() : 0;
        // A set is a bit mask with one bit for each element name. TrpFrameTypes has four elements,
        // so masks 0 to 15 pass and 16 is refused. The limit of 63 keeps the shift within a signed
        // 64-bit number; from there on the mask is not range checked.
        if (count > 0 && count < 63 && (mask < 0 || mask >= (Int64{1} << count)))
            return InvalidValue(Name, text, RangeText(0, (Int64{1} << count) - 1));
        return {};
    }
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkInt64: {
        const String text = RawText(Value);
        Int64 number;
        if (!TryStrToInt64(text, number)) return InvalidValue(Name, text, L"no integer");
        Int64 min, max;
        IntegerRange(type, min, max);
        // The integer type alone would allow far larger fonts, so Height and Size of a font get
        // their own limits. They are symmetric around zero, because a font height may be negative.
        if (Class->InheritsFrom(TFont::StaticClass())) {
            const Int64 bound = SameText(Prop->Name, L"Height") ? kMaxReportFontHeight
                                : SameText(Prop->Name, L"Size") ? kMaxReportFontSize
                                                                : 0;
            if (bound > 0) min = -bound, max = bound;
        }
        if (number < min || number > max) return InvalidValue(Name, text, RangeText(min, max));
        return {};
    }
    case tkFloat: {
        Extended bound = 0;
        const bool frame = Class->InheritsFrom(TrpFrame::StaticClass());
        // Line widths, and CharSpacing of any class, are held to the stroke limit. Other float
        // properties of frames and report components get the larger-scale extent limit, and for
        // the remaining classes the bound stays 0, which asks only for a finite number.
        if ((frame && (SameText(Prop->Name, L"Width") || SameText(Prop->Name, L"ShadowWidth"))) ||
            SameText(Prop->Name, L"CharSpacing"))
            bound = kMaxReportStroke;
        else if (frame || Class->InheritsFrom(TrpComponent::StaticClass()))
            bound = kMaxReportExtent;
        return FloatProblem(Name, Value, bound);
    }
    default: return {};
    }
}

// Left, Top, Width and Height under their one-letter names.
bool IsBoundsLetter(char Letter) { return Letter == 'l' || Letter == 't' || Letter == 'w' || Letter == 'h'; }

}  // namespace

// A writer that streams only the defined properties of an object.
class TrpXMLSerializer::TrpPropDataWriter : public TWriter {
public:
    using TWriter::TWriter;
    void WriteDefined(TPersistent* Instance) { CallDefineProperties(Instance, this); }
};

TrpXMLSerializer::TrpXMLSerializer(TStream* Stream) : stream_(Stream), errors_(std::make_unique<TStringList>()) {
    // Ignoring duplicates works only in a sorted list, so both settings belong together. A message
    // repeated for many objects is kept once, and the messages stand in sort order, not in the
    // order of reading.
    errors_->SetSorted(true);
    errors_->SetDuplicates(dupIgnore);
}

TrpXMLSerializer::~TrpXMLSerializer() = default;

// ---- writing ---------------------------------------------------------------------------------

void TrpXMLSerializer::AppendPropData(AnsiString& Out, TPersistent* Obj, std::string_view Prefix) {
    // One writer for every object: most write nothing, and a writer is dear to make.
    if (!propData_) {
        propData_ = std::make_unique<TMemoryStream>();
        propWriter_ = std::make_unique<TrpPropDataWriter>(propData_.get());
    }
    // Set for each object, since the writer outlives a single call while Owner may have changed in
    // between.
    propWriter_->SetRoot(Owner);
    // Leaves the shared stream empty for the next object, also after an exception. The flush comes
    // first: bytes still in the writer's buffer would otherwise turn up in the data of the next
    // object.
    TScopeExit empty([&] {
        propWriter_->FlushBuffer();
        propData_->SetSize(0);
    });
    propWriter_->WriteDefined(Obj);
    // The stream was emptied after the previous object, so position 0 means that this one defined
    // nothing, and no PropData attribute is written.
    if (propWriter_->Position() == 0) return;
    propWriter_->FlushBuffer();
    AppendItemStart(Out, Prefix, "PropData");
    AppendText(Out, StreamToHex(propData_.get()), false);
    Out += '"';
}

void TrpXMLSerializer::AppendPropertyText(AnsiString& Out, TPersistent* Obj, std::string_view Prefix) {
    auto* component = dynamic_cast<TrpComponent*>(Obj);
    // The previous state is kept and put back, so a nested call for the same component does not
    // end the writing state of the outer one.
    const bool wasWriting = component && component->SerializerWriting;
    if (component) component->SerializerWriting = true;
    TScopeExit endWriting([&] {
        if (component) component->SerializerWriting = wasWriting;
    });

    // ` Prefix+Name="Value"` with Value appended as text (escaped when Escape).
    auto add = [&](const String& name, const String& value, bool escape) {
        AppendItemStart(Out, Prefix, name);
        AppendText(Out, value, escape);
        Out += '"';
    };
    for (const TPropInfo* prop : Obj->ClassType()->Properties()) {
        if (!prop->Readable || !prop->IsStored(Obj)) continue;
        switch (prop->Kind()) {
        case tkInteger:
        case tkChar:
        case tkWChar:
        case tkEnumeration:
        case tkSet:
        case tkInt64: {
            if (!prop->Writable) break;
            const Int64 value = prop->GetOrd(Obj);
            // A property without a declared default is written whatever its value. Leaving out
            // defaults means that reading relies on a freshly created object already holding them.
            if (!SerializeDefaultValues && prop->DefaultOrd && *prop->DefaultOrd == value) break;
            if (prop->Kind() == tkEnumeration) {
                // Enumerations are saved by name, so the text does not depend on the order of the
                // values; sets and the other ordinal kinds are saved as numbers.
                add(prop->Name, prop->PropType->EnumName(value), false);
            } else {
                AppendItemStart(Out, Prefix, prop->Name);
                Out += std::to_string(value);
                Out += '"';
            }
            break;
        }
        case tkFloat:
            // Floats are written without comparing them to a default.
            if (prop->Writable) add(prop->Name, FloatToStr(prop->GetFloat(Obj)), false);
            break;
        case tkString: {
            if (!prop->Writable) break;
            // Also an empty text whose property has another default: read back, it must stay empty.
            const String value = prop->GetStr(Obj);
            if (!value.empty() || SerializeDefaultValues || (prop->DefaultStr && *prop->DefaultStr != value))
                add(prop->Name, value, true);
            break;
        }
        case tkVariant: {
            if (!prop->Writable) break;
            const Variant value = prop->GetVariant(Obj);
            String text;
            // Null and empty variants are both written as empty text.
            if (!value.IsNull() && !value.IsEmpty()) text = value.AsString();
            add(prop->Name, text, true);
            break;
        }
        case tkClass: {
            TObject* value = prop->GetObject(Obj);
            const TClass declared = prop->PropType->ClassType();
            // A component is another object of the tree or the form, so its name is written, not
            // its contents. A nil reference writes nothing, and reading then leaves the property
            // as the new object has it.
            if (declared && declared->InheritsFrom(TComponent::StaticClass())) {
                if (value && prop->Writable)
                    add(prop->Name, ComponentReferenceName(Owner, static_cast<TComponent*>(value)), true);
            } else if (auto* strings = dynamic_cast<TStrings*>(value)) {
                add(prop->Name + L".Text", StoredListText(*strings), true);
            } else if (auto* persistent = dynamic_cast<TPersistent*>(value)) {
                // The object behind the property is written in place under a longer prefix: the
                // frame of a view gives names such as Frame.Width. The property need not be
                // writable, because reading fetches the existing object and changes its
                // properties.
                AnsiString prefix(Prefix);
                AppendText(prefix, prop->Name, false);
                prefix += '.';
                AppendPropertyText(Out, persistent, prefix);
            }
            break;
        }
        default: break;
        }
    }
    // Memo text is saved in UTF-8, unlike the other texts, and is read back so by the one-letter
    // name u and by Text in SetProperty.
    if (auto* memo = Supports<IrpMemoText>(Obj)) {
        AppendItemStart(Out, Prefix, "Text");
        XMLEscapeTo(Out, ToUtf8(StoredMemoText(memo->MemoText())));
        Out += '"';
    }
    AppendPropData(Out, Obj, Prefix);
}

AnsiString TrpXMLSerializer::PropertyText(TPersistent* Obj, const AnsiString& Prefix) {
    AnsiString s;
    AppendPropertyText(s, Obj, Prefix);
    return s;
}

AnsiString TrpXMLSerializer::ObjectToString(TPersistent* Obj) { return Ascii(Obj->ClassName()) + PropertyText(Obj); }

void TrpXMLSerializer::WriteComponentTag(TPersistent* Obj) {
    const AnsiString tag = "<" + ObjectToString(Obj) + "/>";
    stream_->WriteBuffer(tag.data(), static_cast<Integer>(tag.size()));
}

// Children become nested items in the order of Objects, and reading creates them again in that
// order. Name is written first and without a leading blank.
void TrpXMLSerializer::WriteItem(TrpComponent* Obj, TrpXMLItem* Item, bool WithChildren) {
    Item->Name = Ascii(Obj->ClassName());
    AnsiString& text = Item->Text;
    text.reserve(256);
    text = "Name=\"";
    AppendText(text, Obj->Name(), false);
    text += '"';
    AppendPropertyText(text, Obj, {});
    if (!WithChildren) return;
    for (TrpComponent* child : Obj->Objects()) WriteItem(child, Item->Add(), true);
}

void TrpXMLSerializer::WriteRootComponent(TrpComponent* Obj, bool WithChildren, TrpXMLItem* Item) {
    // References are named relative to Owner, so the root takes that part when the caller has set
    // none.
    if (!Owner) Owner = Obj;
    if (Item) {
        WriteItem(Obj, Item, WithChildren);
        return;
    }
    TrpXMLDocument doc;
    doc.AutoIndent = true;
    WriteItem(Obj, doc.Root(), WithChildren);
    doc.SaveToStream(stream_);
}

// ---- reading ---------------------------------------------------------------------------------

void TrpXMLSerializer::ReadPropData(TPersistent* Obj, const AnsiString& Hex) {
    // The reader works on this stream, so the two are stored together and must live until
    // ResolveFixups has run.
    auto data = std::make_unique<TMemoryStream>();
    HexToStream(Wide(Hex), data.get());
    const Int64 size = data->Size();
    data->SetPosition(0);
    auto reader = std::make_unique<TReader>(data.get());
    reader->SetRoot(Owner);
    reader->SetOwner(Owner);
    // An error ends the reading of this block but not of the object: the message is noted and the
    // remaining attributes still follow.
    try {
        while (reader->Position() < size) reader->ReadProperty(Obj);
    } catch (const Exception& e) {
        errors_->Add(e.Message());
    }
    // Its references are set once every object named may have been read.
    propDataReads_.push_back({std::move(data), std::move(reader)});
}

void TrpXMLSerializer::SetProperty(TPersistent* Obj, std::string_view Name, std::string_view Value) {
    auto* component = dynamic_cast<TrpComponent*>(Obj);
    // Single letters are short names for the bounds and the memo text of a component. They are
    // tried before the published properties; u and x go on to the normal lookup when the object
    // holds no memo text.
    if (Name.size() == 1 && component) {
        const char letter = LowerAscii(Name[0]);
        if (IsBoundsLetter(letter)) {
            if (const String problem = FloatProblem(Name, Value, kMaxReportExtent); !problem.empty())
                throw EPropertyConvertError(problem);
            const Extended number = StrToFloatLenient(RawText(Value));
            switch (letter) {
            case 'l': component->SetLeft(number); return;
            case 't': component->SetTop(number); return;
            case 'w': component->SetWidth(number); return;
            default: component->SetHeight(number); return;
            }
        }
        if (letter == 'u' || letter == 'x') {
            if (auto* memo = Supports<IrpMemoText>(Obj)) {
                // The letter tells the encoding: u holds UTF-8, x holds the report code page.
                memo->SetMemoText(letter == 'u' ? FromUtf8(XMLUnescape(Value)) : ValueText(Value));
                return;
            }
        }
    }
    // Follow a dotted name through class-typed properties.
    TPersistent* target = Obj;
    std::string_view name = Name;
    // For Frame.Width the dot is at 5: the object of Frame becomes the target and Width remains as
    // the name. A part that is unknown, not class-typed or nil drops the attribute without an
    // error.
    for (size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.')) {
        const TPropInfo* prop = FindPropertyAscii(target->ClassType(), name.substr(0, dot));
        if (!prop || prop->Kind() != tkClass) return;
        target = dynamic_cast<TPersistent*>(prop->GetObject(target));
        if (!target) return;
        name.remove_prefix(dot + 1);
    }
    // Tested before the published properties, because the writer gives string lists and memos a
    // Text attribute that need not match a property. Other targets fall through to the lookup
    // below.
    if (SameAscii(name, "text")) {
        if (auto* strings = dynamic_cast<TStrings*>(target)) {
            strings->SetText(ValueText(Value));
            return;
        }
        if (auto* memo = Supports<IrpMemoText>(target)) {
            memo->SetMemoText(FromUtf8(XMLUnescape(Value)));
            return;
        }
    }
    if (SameAscii(name, "propdata")) {
        ReadPropData(target, AnsiString(Value));
        return;
    }
    const TPropInfo* prop = FindPropertyAscii(target->ClassType(), name);
    // Unknown and read-only names are passed over silently, so text naming a property the class
    // lacks can still be read.
    if (!prop || !prop->Writable) return;
    // Nothing beyond what the property may be is taken.
    if (const String problem = PropertyProblem(target->ClassType(), prop, Name, Value); !problem.empty())
        throw EPropertyConvertError(problem);
    switch (prop->Kind()) {
    case tkEnumeration: {
        const String text = RawText(Value);
        Int64 number;
        prop->SetOrd(target, TryStrToInt64(text, number) ? number : prop->PropType->EnumValue(text));
        break;
    }
    case tkFloat: prop->SetFloat(target, StrToFloatLenient(RawText(Value))); break;
    case tkString: prop->SetStr(target, ValueText(Value)); break;
    // The component named may come later in the tree, so only the target, the property and the
    // name are kept until ResolveFixups.
    case tkClass: fixups_.push_back({target, prop, ValueText(Value)}); break;
    case tkVariant: prop->SetVariant(target, Variant(ValueText(Value))); break;
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkSet:
    case tkInt64: prop->SetOrd(target, StrToInt64(RawText(Value))); break;
    default: break;
    }
}

void TrpXMLSerializer::ReadPropertyText(TPersistent* Obj, const AnsiString& Text) {
    size_t pos = 0;
    TAttribute attr;
    bool unclosed;
    while (NextAttribute(Text, pos, attr, unclosed)) {
        try {
            // A bad value costs just its own attribute: the error is noted with the element's
            // position and the next item follows. An ErpXMLError concerns the file itself and goes
            // on to the caller.
            SetProperty(Obj, attr.Name, attr.Value);
        } catch (const ErpXMLError&) {
            throw;
        } catch (const Exception& e) {
            errors_->Add(e.Message() + Position(current_));
        }
    }
}

String TrpXMLSerializer::Position(const TrpXMLItem* Item) const {
    if (!Item) return {};
    String text = L" (";
    if (!Source.empty()) text += L"in \"" + Source + L"\" ";
    return text + L"at line " + IntToStr(Item->Line) + L", element " + ReportBytesToString(Item->Name) + L")";
}

void TrpXMLSerializer::ResolveFixups() {
    // Both queues are emptied before work starts, so an entry cannot be resolved twice and
    // anything queued meanwhile waits for the next call.
    std::vector<Fixup> fixups;
    fixups.swap(fixups_);
    std::vector<TPropDataRead> reads;
    reads.swap(propDataReads_);
    // The objects of the owner's tree by name, the first of a name winning as in FindObject.
    std::unordered_map<String, TrpComponent*> objects;
    // The map spares a search of the tree for each reference. Keys are lower case, since names are
    // compared without case, and emplace keeps the entry already there. Names not in it, such as
    // components of the form, go to FindComponentByName.
    if (auto* owner = dynamic_cast<TrpComponent*>(Owner); owner && !fixups.empty())
        for (TrpComponent* c : owner->AllObjects())
            if (!c->Name().empty()) objects.emplace(LowerCase(c->Name()), c);
    for (const Fixup& f : fixups) {
        TComponent* found = nullptr;
        if (const auto it = objects.find(LowerCase(f.Name)); it != objects.end()) found = it->second;
        if (!found) found = FindComponentByName(Owner, f.Name);
        // A name that is not found leaves the property unchanged and adds no message.
        if (!found) continue;
        try {
            f.Prop->SetObject(f.Instance, found);
        } catch (const Exception& e) {
            errors_->Add(e.Message());
        }
    }
    for (TPropDataRead& read : reads) {
        try {
            read.Reader->FixupReferences();
        } catch (const Exception& e) {
            errors_->Add(e.Message());
        }
    }
}

TClass TrpXMLSerializer::ReportClass(const AnsiString& Name) {
    // Failed lookups are remembered as well, as nullptr. Classes that are not report components
    // count as unknown, because ReadItem creates objects through TrpComponentClass.
    const auto known = classes_.find(Name);
    if (known != classes_.end()) return known->second;
    TClass cls = GetClass(ReportBytesToString(Name));
    if (cls && !cls->InheritsFrom(TrpComponent::StaticClass())) cls = nullptr;
    classes_.emplace(Name, cls);
    return cls;
}

void TrpXMLSerializer::ReadItem(TrpXMLItem* Item, TrpComponent* Target, TrpComponent* Parent, bool UseExisting,
                                std::vector<TrpComponent*>& Read) {
    const TClass cls = ReportClass(Item->Name);
    // An unknown class drops the element together with its children, since they would have no
    // parent; the rest of the tree is still read.
    if (!cls) {
        errors_->Add(Resources().Get(L"xrCantFindClass") + L" " + ReportBytesToString(Item->Name) + Position(Item));
        return;
    }
    if (!Target) {
        if (UseExisting) {
            const String name = ReportBytesToString(Item->Attribute("Name"));
            Target = Owner ? dynamic_cast<TrpComponent*>(Owner->FindComponent(name)) : nullptr;
            // With UseExisting no objects are made: an element whose name the owner does not know
            // is skipped, children included.
            if (!Target) return;
        } else {
            Target = TrpComponentClass(cls).Create(Parent);
            if (Target->Parent() != Parent) Target->SetParent(Parent);
        }
    }
    // The flag stays set until the whole tree is read and its references are resolved. Parents
    // enter the list before their children, so they are also told first that loading is done.
    Target->SerializerLoading = true;
    Read.push_back(Target);
    // Attributes are read before the children, so error positions name the right element.
    current_ = Item;
    ReadPropertyText(Target, Item->Text);
    for (int i = 0; i < Item->Count(); ++i) ReadItem(Item->Items(i), nullptr, Target, UseExisting, Read);
}

void TrpXMLSerializer::ReadRootComponent(TrpComponent* Obj, TrpXMLItem* Item, bool UseExisting) {
    if (!Owner) Owner = Obj;
    std::unique_ptr<TrpXMLDocument> doc;
    if (!Item) {
        doc = std::make_unique<TrpXMLDocument>();
        doc->LoadFromStream(stream_);
        // The whole document is checked before the first property is set, so a damaged file is
        // refused with the objects unchanged. A tree passed in as Item is not checked here.
        CheckTree(doc->Root(), doc->LoadedFrom());
        if (Source.empty()) Source = doc->LoadedFrom();
        Item = doc->Root();
    }
    std::vector<TrpComponent*> read;
    ++reading_;
    // Runs also when reading fails: no component keeps its loading flag, and no queued reference
    // reaches into the next read. A report has its flag cleared but gets no SerializerLoaded call
    // from here.
    TScopeExit finish([&] {
        --reading_;
        current_ = nullptr;
        fixups_.clear();
        propDataReads_.clear();
        for (TrpComponent* c : read) {
            c->SerializerLoading = false;
            if (!dynamic_cast<TrpReport*>(c)) c->SerializerLoaded();
        }
    });
    ReadItem(Item, Obj, nullptr, UseExisting, read);
    ResolveFixups();
}

TrpComponent* TrpXMLSerializer::ObjectFromString(TrpComponent* Parent, const AnsiString& Text) {
    Owner = Parent;
    const AnsiString text = TrimBlanks(Text);
    if (text.empty()) return nullptr;
    // Expects the form ObjectToString gives: the class name, a blank, then the attributes. A class
    // name alone makes an object with its default properties, and blank text gives nullptr.
    const size_t blank = text.find(' ');
    const String className = ReportBytesToString(text.substr(0, blank));
    const AnsiString props = blank == AnsiString::npos ? AnsiString() : text.substr(blank + 1);
    const TClass cls = GetClass(className);
    if (!cls || !cls->InheritsFrom(TrpComponent::StaticClass()))
        throw EClassNotFound(Resources().Get(L"xrCantFindClass") + L" " + className);
    TrpComponent* object = TrpComponentClass(cls).Create(Parent);
    object->SerializerLoading = true;
    // References are resolved while the object still counts as loading; SerializerLoaded comes
    // last, when they are set.
    TScopeExit finish([&] {
        ResolveFixups();
        object->SerializerLoading = false;
        if (!dynamic_cast<TrpReport*>(object)) object->SerializerLoaded();
    });
    ReadPropertyText(object, props);
    return object;
}

void TrpXMLSerializer::ReadCollectionItem(TComponent* AOwner, TCollectionItem* Item, const AnsiString& Text) {
    Owner = AOwner;
    ReadPropertyText(Item, Text);
    // Read as part of a tree, its references wait for the rest of the tree.
    if (reading_ == 0) ResolveFixups();
}

// ---- checking --------------------------------------------------------------------------------

namespace {

[[noreturn]] void Refuse(const String& Source, const TrpXMLItem* Item, const String& Detail) {
    throw ErpXMLError(L"Invalid file format in \"" + Source + L"\" at line " + IntToStr(Item->Line) + L" (element " +
                      ReportBytesToString(Item->Name) + L"): " + Detail);
}

void CheckItem(const TrpXMLItem* Item, const String& Source) {
    size_t pos = 0;
    TAttribute attr;
    bool unclosed;
    AnsiString n;
    while (NextAttribute(Item->Text, pos, attr, unclosed)) {
        try {
            XMLCheckEscapes(attr.Value);
        } catch (const ErpXMLError& e) {
            Refuse(Source, Item, e.Message());
        }
        n.assign(attr.Name);
        for (char& c : n) c = LowerAscii(c);
        // Matches PropData itself and dotted names such as Font.PropData; the ending is 9
        // characters long, so something must stand before its dot. Two hex digits make a byte,
        // hence the even length.
        if (n == "propdata" || (n.size() > 9 && n.compare(n.size() - 9, 9, ".propdata") == 0)) {
            if (attr.Value.size() % 2 != 0) Refuse(Source, Item, L"PropData of odd length");
            for (char c : attr.Value)
                if (!IsHexDigit(c)) Refuse(Source, Item, L"PropData that is not hexadecimal");
        }
    }
    if (unclosed) Refuse(Source, Item, L"an attribute value without its closing quote");
    // After the last complete item only blanks and the slash of a self-closing tag may remain.
    // Anything else, such as a name without a value, means the text is damaged.
    if (Item->Text.find_first_not_of(" \t\r\n/", pos) != AnsiString::npos)
        Refuse(Source, Item, L"damaged attribute text");
    for (int i = 0; i < Item->Count(); ++i) CheckItem(Item->Items(i), Source);
}

}  // namespace

void TrpXMLSerializer::CheckTree(const TrpXMLItem* Root, const String& Source) { CheckItem(Root, Source); }

String TrpXMLSerializer::ValueProblem(TClass Class, std::string_view Name, std::string_view Value) {
    if (!Class) return {};
    if (Name.size() == 1) {
        if (IsBoundsLetter(LowerAscii(Name[0])) && Class->InheritsFrom(TrpComponent::StaticClass()))
            return FloatProblem(Name, Value, kMaxReportExtent);
        if (Class->InheritsFrom(TrpComponent::StaticClass())) return {};
    }
    // Follows the dotted name like SetProperty, but through the declared classes, since there is
    // no object yet. A name that cannot be followed is no problem here, as reading skips it too.
    TClass target = Class;
    std::string_view name = Name;
    for (size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.')) {
        const TPropInfo* prop = FindPropertyAscii(target, name.substr(0, dot));
        if (!prop || prop->Kind() != tkClass || !prop->PropType->ClassType()) return {};
        target = prop->PropType->ClassType();
        name.remove_prefix(dot + 1);
    }
    if (SameAscii(name, "text") || SameAscii(name, "propdata")) return {};
    const TPropInfo* prop = FindPropertyAscii(target, name);
    if (!prop || !prop->Writable) return {};
    return PropertyProblem(target, prop, Name, Value);
}

void TrpXMLSerializer::CheckValues(TClass Class, const TrpXMLItem* Item, const String& Source) {
    size_t pos = 0;
    TAttribute attr;
    bool unclosed;
    // Checks the attributes of this item alone; Class does not apply to its children.
    while (NextAttribute(Item->Text, pos, attr, unclosed))
        if (const String problem = ValueProblem(Class, attr.Name, attr.Value); !problem.empty())
            Refuse(Source, Item, problem);
}

// ---- names of referenced components -------------------------------------------------------------

namespace {

// A form or data module of the screen by name.
TComponent* FindGlobalComponent(const String& Name) {
    // Forms are searched before data modules, so a form wins when both have the name.
    if (!Screen) return nullptr;
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (SameName(Screen->Forms(i)->Name(), Name)) return Screen->Forms(i);
    for (int i = 0; i < Screen->DataModuleCount(); ++i)
        if (SameName(Screen->DataModules(i)->Name(), Name)) return Screen->DataModules(i);
    return nullptr;
}

// Name parts are short identifiers: longer ones cannot name anything.
constexpr size_t kMaxNamePart = 255;

}  // namespace

TComponent* FindComponentByName(TComponent* Owner, const String& Name) {
    try {
        // A name without a dot is sought in the owner and, when that is a report, in the component
        // owning the report. These are the places for which ComponentReferenceName writes a plain
        // name.
        if (Name.find(L'.') == String::npos) {
            if (!Owner) return nullptr;
            TComponent* found = Owner->FindComponent(Name);
            if (!found && dynamic_cast<TrpReport*>(Owner) && Owner->Owner())
                found = Owner->Owner()->FindComponent(Name);
            return found;
        }
        std::vector<String> parts;
        Integer position = 1;
        while (position <= static_cast<Integer>(Name.size())) {
            parts.push_back(GetToken(Name, position, L'.'));
            // An empty part names nothing (an unnamed form is no match).
            if (parts.back().empty() || parts.back().size() > kMaxNamePart || parts.size() > 3) return nullptr;
        }
        // The first part must be a form or data module of the screen, and the others are sought
        // one inside the other: Form1.Frame1.Table1 goes from the form to the frame to the table.
        // A missing step gives nullptr.
        TComponent* current = FindGlobalComponent(parts[0]);
        for (size_t i = 1; current && i < parts.size(); ++i) current = current->FindComponent(parts[i]);
        return current;
    } catch (const Exception&) {
        throw EClassNotFound(L"Missing " + Name);
    }
}

String ComponentReferenceName(TComponent* Report, TComponent* Component) {
    if (!Component) return {};
    TComponent* owner = Component->Owner();
    // Must stay in step with FindComponentByName: a plain name is enough where the owner is the
    // report or the report's own owner. Components of another form or data module need its name in
    // front, as in Form1.Table1, and those in a frame need three parts.
    if (!owner || owner == Report || (dynamic_cast<TrpReport*>(Report) && Report->Owner() == owner))
        return Component->Name();
    if (dynamic_cast<TCustomForm*>(owner) || dynamic_cast<TDataModule*>(owner))
        return owner->Name() + L"." + Component->Name();
    // A frame is a component read inline into its form.
    if (owner->ComponentState().Contains(csInline) && owner->Owner())
        return owner->Owner()->Name() + L"." + owner->Name() + L"." + Component->Name();
    return Component->Name();
}
