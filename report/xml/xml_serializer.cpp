/*
 * Writes report components as XML, one element per component with its properties as attributes,
 * and reads them back. Writing walks the object tree with WriteItem, while PropertyText flattens
 * nested objects into dotted attribute names. Reading checks a loaded document first; ReadItem
 * then creates or finds the components and passes their attributes to SetProperty. References to
 * other components wait in fixups_ until the tree is read, since their targets may come later.
 * Failed conversions gather in errors_, while ErpXMLError ends the load. Owner is the scope for
 * component names, so it must be set before references are written or read.
 */
#include "report/xml/xml_serializer.h"

#include <algorithm>
#include <memory>

#include "framework/rtl/collection.h"
#include "framework/rtl/component.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/variant.h"
#include "report/model/report.h"
#include "report/model/report_component.h"
#include "report/support/report_resources.h"
#include "report/support/report_utils.h"
#include "report/xml/xml_document.h"

QV_DEFINE_CLASS(TrpXMLSerializer) {}

// Property values travel in the report code page, but memo text is stored as UTF-8; the writing
// and reading sides have to agree on which one each attribute uses.
AnsiString ReportStringToBytes(const String& Value) { return StringToCodePage(Value, kReportCodePage); }
String ReportBytesToString(const AnsiString& Value) { return CodePageToString(Value, kReportCodePage); }

namespace {

// Only A to Z change, whatever the locale. SetProperty and CheckItem compare attribute names with
// lower-case literals and rely on this.
AnsiString LowerAscii(AnsiString s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Control characters count as blanks too. The unsigned cast keeps bytes from 128 up, which may be
// negative as char, from being trimmed.
AnsiString TrimBlanks(const AnsiString& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
    return s.substr(a, b - a);
}

// Widens byte by byte without a code page, so it suits only ASCII text such as property names and
// hex digits.
String Wide(const AnsiString& ascii) { return String(ascii.begin(), ascii.end()); }

// Lossy for anything outside ASCII, which becomes '?', so use it for class, property and
// enumeration names and not for user text.
AnsiString Ascii(const String& text) {
    AnsiString s;
    s.reserve(text.size());
    for (WideChar c : text) s += static_cast<char>(c < 128 ? c : '?');
    return s;
}

// One ` name="value"` item of an attribute text.
struct TAttribute {
    AnsiString Name;   // lower case
    AnsiString Value;  // escaped
};

// The next item at Pos; false at the end of the text (or when a value lacks its
// closing quote and Strict is not set: the rest is then ignored).
bool NextAttribute(const AnsiString& Text, size_t& Pos, TAttribute& Attr, bool& Unclosed) {
    // Set on every call, so a caller may pass an uninitialised flag and still test it after the
    // loop.
    Unclosed = false;
    const size_t quote = Text.find('"', Pos);
    if (quote == AnsiString::npos) return false;
    // The quote must directly follow the '='. For ` Left="10"` the quote is at 6, the text before
    // it is " Left=", and the item becomes name "left", value "10", with Pos moved to 10.
    AnsiString name = Text.substr(Pos, quote - Pos);
    if (!name.empty()) name.pop_back();  // the '='
    name = TrimBlanks(name);
    if (name.empty()) return false;
    const size_t close = Text.find('"', quote + 1);
    if (close == AnsiString::npos) {
        Unclosed = true;
        return false;
    }
    Attr.Name = LowerAscii(name);
    Attr.Value = Text.substr(quote + 1, close - quote - 1);
    // Pos moves only when an item is complete. After a false result it still marks the start of
    // the unread rest, which CheckItem inspects.
    Pos = close + 1;
    return true;
}

// The memo text with its trailing line break removed.
String WithoutTrailingBreak(String text) {
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0) text.resize(text.size() - 2);
    return text;
}

// A writer that streams only the defined properties of an object.
class TrpPropDataWriter : public TWriter {
public:
    using TWriter::TWriter;
    void WriteDefined(TPersistent* Instance) { CallDefineProperties(Instance, this); }
};

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

TrpXMLSerializer::TrpXMLSerializer(TStream* Stream) : stream_(Stream), errors_(new TStringList) {
    // Duplicates are dropped only in a sorted list, so both settings are needed for a message
    // repeated by many elements to appear once. The messages are therefore in sorted order, not in
    // the order they arose.
    errors_->SetSorted(true);
    errors_->SetDuplicates(dupIgnore);
}

// Only the error list is owned; the stream stays with the caller.
TrpXMLSerializer::~TrpXMLSerializer() { delete errors_; }

// ---- writing ---------------------------------------------------------------------------------

AnsiString TrpXMLSerializer::PropDataText(TPersistent* Obj) {
    TMemoryStream data;
    {
        // The writer is buffered and flushes when destroyed, so the inner block must end before
        // the size of the stream is read.
        TrpPropDataWriter writer(&data);
        writer.SetRoot(Owner);
        writer.WriteDefined(Obj);
    }
    if (data.Size() == 0) return {};
    return Ascii(StreamToHex(&data));
}

// Works recursively: a class-typed property calls this again with a longer prefix, so a Name
// inside Font becomes ` Font.Name="..."`. Each item starts with a blank, which lets the result be
// appended directly to a class name or another item.
AnsiString TrpXMLSerializer::PropertyText(TPersistent* Obj, const AnsiString& Prefix) {
    auto* component = dynamic_cast<TrpComponent*>(Obj);
    // The earlier state is put back, not simply false, so a call nested inside another write of
    // the same component does not end the outer one.
    const bool wasWriting = component && component->SerializerWriting;
    if (component) component->SerializerWriting = true;
    TScopeExit endWriting([&] {
        if (component) component->SerializerWriting = wasWriting;
    });

    AnsiString s;
    auto add = [&](const AnsiString& name, const AnsiString& value) {
        s += ' ';
        s += Prefix;
        s += name;
        s += "=\"";
        s += value;
        s += '"';
    };
    for (const TPropInfo* prop : Obj->ClassType()->Properties()) {
        if (!prop->Readable || !prop->IsStored(Obj)) continue;
        const AnsiString name = Ascii(prop->Name);
        switch (prop->Kind()) {
        case tkInteger:
        case tkChar:
        case tkWChar:
        case tkEnumeration:
        case tkSet:
        case tkInt64: {
            // A value that cannot be set again is not written, since SetProperty skips properties
            // that are not writable.
            if (!prop->Writable) break;
            const Int64 value = prop->GetOrd(Obj);
            // A value equal to the declared default is left out, and reading then leaves the
            // object's own value alone. Reading into an object that already differs from its
            // defaults therefore needs SerializeDefaultValues at writing time.
            if (!SerializeDefaultValues && prop->DefaultOrd && *prop->DefaultOrd == value) break;
            if (prop->Kind() == tkEnumeration)
                add(name, Ascii(prop->PropType->EnumName(value)));
            else
                add(name, std::to_string(value));
            break;
        }
        case tkFloat:
            if (prop->Writable) add(name, ReportStringToBytes(FloatToStr(prop->GetFloat(Obj))));
            break;
        case tkString: {
            if (!prop->Writable) break;
            const String value = prop->GetStr(Obj);
            if (!value.empty() || SerializeDefaultValues) add(name, XMLEscape(ReportStringToBytes(value)));
            break;
        }
        case tkVariant: {
            if (!prop->Writable) break;
            const Variant value = prop->GetVariant(Obj);
            String text;
            // Null and empty variants cannot be turned into text here, so they are written as an
            // empty value. The variant type is not recorded: SetProperty builds a string variant.
            if (!value.IsNull() && !value.IsEmpty()) text = value.AsString();
            add(name, XMLEscape(ReportStringToBytes(text)));
            break;
        }
        case tkClass: {
            TObject* value = prop->GetObject(Obj);
            const TClass declared = prop->PropType->ClassType();
            // The declared type decides, not the class of the value: a component is written as a
            // reference by name and its own properties are not expanded here.
            if (declared && declared->InheritsFrom(TComponent::StaticClass())) {
                if (value && prop->Writable)
                    add(name,
                        XMLEscape(ReportStringToBytes(ComponentReferenceName(Owner, static_cast<TComponent*>(value)))));
            } else if (auto* strings = dynamic_cast<TStrings*>(value)) {
                // One final line break is dropped, so "a\r\nb\r\n" is written as "a\r\nb". Breaks
                // between lines stay.
                String text = strings->Text();
                if (text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0)
                    text.resize(text.size() - 2);
                else if (!text.empty() && text.back() == L'\n')
                    text.pop_back();
                add(name + ".Text", XMLEscape(ReportStringToBytes(text)));
            } else if (auto* persistent = dynamic_cast<TPersistent*>(value)) {
                // No Writable test is needed: reading fetches the existing sub-object and sets its
                // properties, and never replaces the sub-object itself.
                s += PropertyText(persistent, Prefix + name + ".");
            }
            break;
        }
        default: break;
        }
    }
    // SetProperty tries TStrings before IrpMemoText for "text", and only the memo branch decodes
    // UTF-8.
    if (auto* memo = Supports<IrpMemoText>(Obj)) add("Text", XMLEscape(ToUtf8(WithoutTrailingBreak(memo->MemoText()))));
    const AnsiString data = PropDataText(Obj);
    // Written last, and attributes are applied in text order, so the defined properties are read
    // after the object's other ones.
    if (!data.empty()) add("PropData", data);
    return s;
}

// ObjectFromString reads this form back by splitting at the first blank, which PropertyText
// supplies.
AnsiString TrpXMLSerializer::ObjectToString(TPersistent* Obj) { return Ascii(Obj->ClassName()) + PropertyText(Obj); }

void TrpXMLSerializer::WriteComponentTag(TPersistent* Obj) {
    const AnsiString tag = "<" + ObjectToString(Obj) + "/>";
    stream_->WriteBuffer(tag.data(), static_cast<Integer>(tag.size()));
}

void TrpXMLSerializer::WriteItem(TrpComponent* Obj, TrpXMLItem* Item, bool WithChildren) {
    Item->Name = Ascii(Obj->ClassName());
    // Name is the key by which ReadItem finds a component when UseExisting is set.
    Item->Text = "Name=\"" + ReportStringToBytes(Obj->Name()) + "\"" + PropertyText(Obj);
    if (!WithChildren) return;
    for (TrpComponent* child : Obj->Objects()) WriteItem(child, Item->Add(), true);
}

void TrpXMLSerializer::WriteRootComponent(TrpComponent* Obj, bool WithChildren, TrpXMLItem* Item) {
    // Without an owner the written object is its own scope for reference names.
    if (!Owner) Owner = Obj;
    // With an item given, the result goes into the caller's document and stream_ is not touched.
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
    TMemoryStream data;
    HexToStream(Wide(Hex), &data);
    const Int64 size = data.Size();
    // Filling the stream leaves the position at its end, so it must go back before the reader
    // starts.
    data.SetPosition(0);
    TReader reader(&data);
    reader.SetRoot(Owner);
    reader.SetOwner(Owner);
    try {
        while (reader.Position() < size) reader.ReadProperty(Obj);
    } catch (const Exception& e) {
        // After a failure the reader may stand in the middle of a property, so the rest of this
        // block is given up; properties already read stay set.
        errors_->Add(e.Message());
    }
}

// Name must be lower case, as NextAttribute delivers it, and Value still escaped. Unknown names
// are ignored without a message.
void TrpXMLSerializer::SetProperty(TPersistent* Obj, const AnsiString& Name, const AnsiString& Value) {
    auto* component = dynamic_cast<TrpComponent*>(Obj);
    // One-letter names are short forms for components: l, t, w and h set the position and size, u
    // and x the memo text. PropertyText does not produce them itself, but they are accepted here.
    if (Name.size() == 1 && component) {
        switch (Name[0]) {
        case 'l': component->SetLeft(StrToFloatLenient(ReportBytesToString(Value))); return;
        case 't': component->SetTop(StrToFloatLenient(ReportBytesToString(Value))); return;
        case 'w': component->SetWidth(StrToFloatLenient(ReportBytesToString(Value))); return;
        case 'h': component->SetHeight(StrToFloatLenient(ReportBytesToString(Value))); return;
        // The two memo forms differ in encoding: u holds UTF-8, x the report code page. On an
        // object without memo text both fall through to the ordinary property lookup.
        case 'u':
            if (auto* memo = Supports<IrpMemoText>(Obj)) {
                memo->SetMemoText(FromUtf8(XMLUnescape(Value)));
                return;
            }
            break;
        case 'x':
            if (auto* memo = Supports<IrpMemoText>(Obj)) {
                memo->SetMemoText(ReportBytesToString(XMLUnescape(Value)));
                return;
            }
            break;
        default: break;
        }
    }
    // Follow a dotted name through class-typed properties.
    TPersistent* target = Obj;
    // Each round removes one part: "font.name" moves target to the Font object and leaves "name".
    // A missing property, one that is not class-typed, or a null object ends the search quietly.
    AnsiString name = Name;
    for (size_t dot = name.find('.'); dot != AnsiString::npos; dot = name.find('.')) {
        const TPropInfo* prop = target->ClassType()->FindProperty(Wide(name.substr(0, dot)));
        if (!prop || prop->Kind() != tkClass) return;
        target = dynamic_cast<TPersistent*>(prop->GetObject(target));
        if (!target) return;
        name.erase(0, dot + 1);
    }
    if (name == "text") {
        if (auto* strings = dynamic_cast<TStrings*>(target)) {
            strings->SetText(ReportBytesToString(XMLUnescape(Value)));
            return;
        }
        if (auto* memo = Supports<IrpMemoText>(target)) {
            memo->SetMemoText(FromUtf8(XMLUnescape(Value)));
            return;
        }
    }
    if (name == "propdata") {
        ReadPropData(target, Value);
        return;
    }
    const TPropInfo* prop = target->ClassType()->FindProperty(Wide(name));
    if (!prop || !prop->Writable) return;
    switch (prop->Kind()) {
    case tkEnumeration: {
        const String text = ReportBytesToString(Value);
        Int64 number;
        // Both forms are accepted, an ordinal number or an identifier. An unknown identifier
        // throws, and ReadPropertyText records the message and goes on.
        if (TryStrToInt64(text, number)) {
            prop->SetOrd(target, number);
        } else {
            const int value = prop->PropType->EnumValue(text);
            if (value < 0) throw EPropertyConvertError(L"Invalid property value " + text + L" of " + prop->Name);
            prop->SetOrd(target, value);
        }
        break;
    }
    case tkFloat: prop->SetFloat(target, StrToFloatLenient(ReportBytesToString(Value))); break;
    case tkString: prop->SetStr(target, ReportBytesToString(XMLUnescape(Value))); break;
    // The named component may not exist yet, so target, property and name are kept for
    // ResolveFixups.
    case tkClass: fixups_.push_back({target, prop, ReportBytesToString(XMLUnescape(Value))}); break;
    case tkVariant: prop->SetVariant(target, Variant(ReportBytesToString(XMLUnescape(Value)))); break;
    case tkInteger:
    case tkChar:
    case tkWChar:
    case tkSet:
    case tkInt64: prop->SetOrd(target, StrToInt64(ReportBytesToString(Value))); break;
    default: break;
    }
}

void TrpXMLSerializer::ReadPropertyText(TPersistent* Obj, const AnsiString& Text) {
    size_t pos = 0;
    TAttribute attr;
    bool unclosed;
    while (NextAttribute(Text, pos, attr, unclosed)) {
        try {
            SetProperty(Obj, attr.Name, attr.Value);
        } catch (const ErpXMLError&) {
            // Broken escapes mean the XML itself is damaged and end the load; other errors cost
            // only the one attribute.
            throw;
        } catch (const Exception& e) {
            errors_->Add(e.Message());
        }
    }
}

void TrpXMLSerializer::ResolveFixups() {
    std::vector<Fixup> fixups;
    // The queue is emptied before any setter runs, so an entry is not applied twice.
    fixups.swap(fixups_);
    for (const Fixup& f : fixups) {
        TComponent* found = nullptr;
        if (auto* owner = dynamic_cast<TrpComponent*>(Owner)) found = owner->FindObject(f.Name);
        if (!found) found = FindComponentByName(Owner, f.Name);
        // A name found by neither search leaves the property as it was, with no message.
        if (!found) continue;
        try {
            f.Prop->SetObject(f.Instance, found);
        } catch (const Exception& e) {
            errors_->Add(e.Message());
        }
    }
}

// Reads one element and its children, parent first. Target is given only for the root; children
// pass null and are created or looked up here. An element of an unknown class is recorded in
// errors_ and skipped with its whole subtree.
void TrpXMLSerializer::ReadItem(TrpXMLItem* Item, TrpComponent* Target, TrpComponent* Parent, bool UseExisting,
                                std::vector<TrpComponent*>& Read) {
    const String className = ReportBytesToString(Item->Name);
    const TClass cls = GetClass(className);
    if (!cls || !cls->InheritsFrom(TrpComponent::StaticClass())) {
        errors_->Add(Resources().Get(L"xrCantFindClass") + L" " + className);
        return;
    }
    if (!Target) {
        if (UseExisting) {
            const String name = ReportBytesToString(Item->Attribute("Name"));
            Target = Owner ? dynamic_cast<TrpComponent*>(Owner->FindComponent(name)) : nullptr;
            // When updating existing components, an element without a match is skipped with its
            // children and no message.
            if (!Target) return;
        } else {
            Target = TrpComponentClass(cls).Create(Parent);
            if (Target->Parent() != Parent) Target->SetParent(Parent);
        }
    }
    Target->SerializerLoading = true;
    // Entered before its properties are read, so the loading flag is cleared even if reading them
    // throws.
    Read.push_back(Target);
    ReadPropertyText(Target, Item->Text);
    for (int i = 0; i < Item->Count(); ++i) ReadItem(Item->Items(i), nullptr, Target, UseExisting, Read);
}

void TrpXMLSerializer::ReadRootComponent(TrpComponent* Obj, TrpXMLItem* Item, bool UseExisting) {
    if (!Owner) Owner = Obj;
    std::unique_ptr<TrpXMLDocument> doc;
    if (!Item) {
        doc = std::make_unique<TrpXMLDocument>();
        doc->LoadFromStream(stream_);
        // The whole tree is checked before any object is changed, so a damaged document leaves Obj
        // as it was. An item passed in by the caller is not checked here.
        CheckTree(doc->Root(), doc->LoadedFrom());
        Item = doc->Root();
    }
    std::vector<TrpComponent*> read;
    // Runs after the references are resolved, and also when reading throws: leftover fixups must
    // not reach the next load, and no component may stay marked as loading. SerializerLoaded is
    // not called for a TrpReport.
    TScopeExit finish([&] {
        fixups_.clear();
        for (TrpComponent* c : read) {
            c->SerializerLoading = false;
            if (!dynamic_cast<TrpReport*>(c)) c->SerializerLoaded();
        }
    });
    ReadItem(Item, Obj, nullptr, UseExisting, read);
    ResolveFixups();
}

// Reads text such as `ClassName Left="8"`. Blank text gives null; an unknown class throws, unlike
// in ReadItem, because there is no other element to go on with.
TrpComponent* TrpXMLSerializer::ObjectFromString(TrpComponent* Parent, const AnsiString& Text) {
    Owner = Parent;
    const AnsiString text = TrimBlanks(Text);
    if (text.empty()) return nullptr;
    const size_t blank = text.find(' ');
    const String className = ReportBytesToString(text.substr(0, blank));
    const AnsiString props = blank == AnsiString::npos ? AnsiString() : text.substr(blank + 1);
    const TClass cls = GetClass(className);
    if (!cls || !cls->InheritsFrom(TrpComponent::StaticClass()))
        throw EClassNotFound(Resources().Get(L"xrCantFindClass") + L" " + className);
    TrpComponent* object = TrpComponentClass(cls).Create(Parent);
    object->SerializerLoading = true;
    TScopeExit finish([&] {
        ResolveFixups();
        object->SerializerLoading = false;
        if (!dynamic_cast<TrpReport*>(object)) object->SerializerLoaded();
    });
    ReadPropertyText(object, props);
    return object;
}

// A single item has no loading flag to manage, so its references are resolved as soon as its text
// is read.
void TrpXMLSerializer::ReadCollectionItem(TComponent* AOwner, TCollectionItem* Item, const AnsiString& Text) {
    Owner = AOwner;
    ReadPropertyText(Item, Text);
    ResolveFixups();
}

// ---- checking --------------------------------------------------------------------------------

namespace {

[[noreturn]] void Refuse(const String& Source, const TrpXMLItem* Item, const String& Detail) {
    throw ErpXMLError(L"Invalid file format in \"" + Source + L"\" at line " + IntToStr(Item->Line) + L" (element " +
                      ReportBytesToString(Item->Name) + L"): " + Detail);
}

// A dry run with the same NextAttribute that reading uses, so both split the text alike. What
// reading would quietly ignore is refused here with its line and element.
void CheckItem(const TrpXMLItem* Item, const String& Source) {
    size_t pos = 0;
    TAttribute attr;
    bool unclosed;
    while (NextAttribute(Item->Text, pos, attr, unclosed)) {
        try {
            // The result is dropped; the call is made for the error it raises on a bad escape.
            XMLUnescape(attr.Value);
        } catch (const ErpXMLError& e) {
            Refuse(Source, Item, e.Message());
        }
        const AnsiString& n = attr.Name;
        // The 9 is the length of ".propdata", so "font.propdata" matches, while a name must have
        // something before the dot.
        if (n == "propdata" || (n.size() > 9 && n.compare(n.size() - 9, 9, ".propdata") == 0)) {
            // Two hex digits make one byte.
            if (attr.Value.size() % 2 != 0) Refuse(Source, Item, L"PropData of odd length");
            for (char c : attr.Value)
                if (!IsHexDigit(c)) Refuse(Source, Item, L"PropData that is not hexadecimal");
        }
    }
    if (unclosed) Refuse(Source, Item, L"an attribute value without its closing quote");
    // When the loop stops, only blanks and the slash of a self-closing tag may remain; anything
    // else was not readable as an item.
    if (Item->Text.find_first_not_of(" \t\r\n/", pos) != AnsiString::npos)
        Refuse(Source, Item, L"damaged attribute text");
    for (int i = 0; i < Item->Count(); ++i) CheckItem(Item->Items(i), Source);
}

}  // namespace

void TrpXMLSerializer::CheckTree(const TrpXMLItem* Root, const String& Source) { CheckItem(Root, Source); }
