/*
 * Writes a component tree as a tagged binary stream. WriteRootComponent sets the root, writes the
 * signature and starts WriteComponent, which puts out prefix, class name, name, a list of
 * properties and a list of children, and calls itself for each child. Values are a type tag
 * followed by data, while names are bare strings with a length byte. Write collects the bytes in
 * buffer_, and FlushBuffer hands them to stream_. propPath_ holds the dotted prefix for properties
 * of sub-objects and is shared by the property methods, so whoever changes it has to put it back.
 */
#include <cstring>

#include "framework/rtl/filer.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/variant.h"

QV_DEFINE_CLASS(TWriter) {}

namespace {

// A threshold, not a limit: one large Write makes the buffer longer than this before it is
// flushed.
constexpr size_t kWriteChunk = 4096;

// Decides in WriteString between one byte per character and the wide form. An empty string counts
// as ASCII.
bool IsAscii(const String& s) {
    for (wchar_t c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

TWriter::TWriter(TStream* Stream) : TFiler(Stream) { buffer_.reserve(kWriteChunk); }

TWriter::~TWriter() {
    // An exception must not leave a destructor, so a failed write goes unnoticed here. Code that
    // has to learn of it calls FlushBuffer beforehand, as WriteRootComponent does.
    try {
        FlushBuffer();
    } catch (...) {
    }
}

void TWriter::FlushBuffer() {
    if (buffer_.empty()) return;
    stream_->WriteBuffer(buffer_.data(), static_cast<Integer>(buffer_.size()));
    // Reached only when WriteBuffer returned; if it throws, the bytes stay in the buffer.
    buffer_.clear();
}

void TWriter::Write(const void* data, size_t count) {
    const auto* bytes = static_cast<const Byte*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + count);
    if (buffer_.size() >= kWriteChunk) FlushBuffer();
}

// --- values ----------------------------------------------------------------------------

void TWriter::WriteValue(TValueType Value) {
    const Byte b = Value;
    Write(&b, 1);
}

// A character has no tag of its own and goes out as a string of length one.
void TWriter::WriteChar(WideChar Value) { WriteString(String(1, Value)); }

// Takes the smallest tag that holds the value: 127 is written as vaInt8 with one byte, 128 as
// vaInt16 with two, 40000 as vaInt32 with four. The tag thus tells the size of the value, not the
// type of the property.
void TWriter::WriteInteger(Int64 Value) {
    if (Value >= INT8_MIN && Value <= INT8_MAX) {
        WriteValue(vaInt8);
        const auto v = static_cast<std::int8_t>(Value);
        Write(&v, 1);
    } else if (Value >= INT16_MIN && Value <= INT16_MAX) {
        WriteValue(vaInt16);
        const auto v = static_cast<std::int16_t>(Value);
        Write(&v, 2);
    } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
        WriteValue(vaInt32);
        const auto v = static_cast<std::int32_t>(Value);
        Write(&v, 4);
    } else {
        WriteValue(vaInt64);
        Write(&Value, 8);
    }
}

void TWriter::WriteFloat(Extended Value) {
    WriteValue(vaExtended);
    Byte bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &Value, sizeof(Extended));
    Write(bytes, 10);  // the 80-bit value; the rest is padding
}

void TWriter::WriteSingle(float Value) {
    WriteValue(vaSingle);
    Write(&Value, 4);
}

// Value is already scaled by 10000, so 1.5 is passed as 15000.
void TWriter::WriteCurrency(Int64 Value) {
    WriteValue(vaCurrency);
    Write(&Value, 8);
}

void TWriter::WriteDate(double Value) {
    WriteValue(vaDate);
    Write(&Value, 8);
}

// Picks one of three forms. ASCII text of up to 255 bytes gets a one-byte length, longer ASCII
// text a four-byte length, and anything else goes out as wide characters. "abc" takes five bytes:
// tag, 3 and the three letters.
void TWriter::WriteString(const String& Value) {
    if (IsAscii(Value)) {
        const std::string bytes = ToUtf8(Value);
        if (bytes.size() <= 255) {
            WriteValue(vaString);
            const Byte n = static_cast<Byte>(bytes.size());
            Write(&n, 1);
        } else {
            WriteValue(vaLString);
            const auto n = static_cast<std::int32_t>(bytes.size());
            Write(&n, 4);
        }
        Write(bytes.data(), bytes.size());
    } else {
        WriteValue(vaWString);
        const auto n = static_cast<std::int32_t>(Value.size());
        Write(&n, 4);
        // The length written before counts characters, so twice as many bytes follow. This relies
        // on the two-byte wchar_t of Windows.
        Write(Value.data(), Value.size() * 2);
    }
}

// Uses the four-byte length even for short content and copies the bytes without conversion.
void TWriter::WriteByteString(const AnsiString& Bytes) {
    WriteValue(vaLString);
    const auto n = static_cast<std::int32_t>(Bytes.size());
    Write(&n, 4);
    Write(Bytes.data(), Bytes.size());
}

// Words that have a tag of their own are written as that tag alone, without text. Any other word
// is written as vaIdent and its name, so the length limit of WriteStr applies to it.
void TWriter::WriteIdent(const String& Ident) {
    if (SameName(Ident, L"False")) {
        WriteValue(vaFalse);
    } else if (SameName(Ident, L"True")) {
        WriteValue(vaTrue);
    } else if (SameName(Ident, L"nil")) {
        WriteValue(vaNil);
    } else if (SameName(Ident, L"Null")) {
        WriteValue(vaNull);
    } else {
        WriteValue(vaIdent);
        WriteStr(Ident);
    }
}

void TWriter::WriteBinary(const void* Data, Integer Size) {
    WriteValue(vaBinary);
    Write(&Size, 4);
    // With size zero the tag and length stand alone and Data is not touched, so it may be null.
    if (Size > 0) Write(Data, static_cast<size_t>(Size));
}

// Writes one name for each bit that is set and ends with an empty name. A mask of 5 gives elements
// 0 and 2; without an element type they are written as the numbers "0" and "2".
void TWriter::WriteSet(const TTypeInfo* SetType, Int64 Mask) {
    WriteValue(vaSet);
    const TTypeInfo* element = SetType ? SetType->ElementType() : nullptr;
    for (int i = 0; i < 64; ++i)
        if ((static_cast<std::uint64_t>(Mask) >> i) & 1) WriteStr(element ? element->EnumName(i) : std::to_wstring(i));
    WriteStr(String());
}

void TWriter::WriteCollection(TCollection* Collection) {
    WriteValue(vaCollection);
    const String saved = propPath_;
    // Items name their properties from the item itself. With the outer path left in place, a
    // property of an item would carry the prefix of the object that holds the collection.
    propPath_.clear();
    for (int i = 0; i < Collection->Count(); ++i) {
        WriteListBegin();
        WriteProperties(Collection->Items(i));
        WriteListEnd();
    }
    propPath_ = saved;
    // Closes the collection; the list end inside the loop closes just one item.
    WriteListEnd();
}

void TWriter::WriteStr(const String& Value) {
    const std::string bytes = ToUtf8(Value);
    // The length has to fit in one byte, and it is the UTF-8 length that counts, not the number of
    // characters.
    if (bytes.size() > 255) throw EWriteError(L"Name too long: " + Value.substr(0, 32));
    const Byte n = static_cast<Byte>(bytes.size());
    Write(&n, 1);
    Write(bytes.data(), bytes.size());
}

void TWriter::WriteSignature() { Write("TPF0", 4); }

void TWriter::WritePrefix(Byte Flags, int ChildPos) {
    // Without flags nothing is written, and the class name follows directly.
    if (Flags == 0) return;
    const Byte b = 0xF0 | Flags;
    Write(&b, 1);
    if (Flags & ffChildPos) WriteInteger(ChildPos);
}

// --- components ----------------------------------------------------------------------------

void TWriter::WriteRootComponent(TComponent* Root) {
    // Has to come first: WriteProperty compares owners and method targets with Root() to decide
    // what it can write by name.
    SetRoot(Root);
    WriteSignature();
    WriteComponent(Root);
    // Flushed here rather than left to the destructor, so that a write error reaches the caller.
    FlushBuffer();
}

void TWriter::WriteComponent(TComponent* Component) {
    Component->state_ += csWriting;
    // Takes csWriting off again even when a property or child throws.
    TScopeExit endWriting([&] { Component->state_ -= csWriting; });
    WritePrefix(Component->ComponentState().Contains(csInline) ? ffInline : 0, 0);
    WriteStr(Component->ClassName());
    WriteStr(Component->Name());
    WriteProperties(Component);
    // Ends the properties. The second list end below closes the children and is written even when
    // there are none.
    WriteListEnd();
    Component->GetChildren([this](TComponent* child) { WriteComponent(child); }, Root());
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* Instance) {
    // A value the reader could not set back is not written (sub-objects are
    // written through their own properties).
    for (const TPropInfo* prop : Instance->ClassType()->Properties())
        if (prop->Readable && (prop->Writable || prop->Kind() == tkClass) && prop->IsStored(Instance))
            WriteProperty(Instance, prop);
    CallDefineProperties(Instance, this);
}

// With propPath_ "Font." and Name "Size" this writes "Font.Size".
void TWriter::WritePropName(const String& Name) { WriteStr(propPath_ + Name); }

// Writes a name and its value as a pair, or nothing. Each case that can give up does so before
// WritePropName, because a name without a value would put everything after it out of step.
void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo* Prop) {
    const TTypeKind kind = Prop->Kind();
    if (kind != tkClass && IsDefaultPropValue(Instance, Prop)) return;
    switch (kind) {
    case tkInteger: {
        const Int64 v = Prop->GetOrd(Instance);
        WritePropName(Prop->Name);
        TIntToIdent toIdent;
        String ident;
        // Integer types with a registered conversion are written as an identifier if the value has
        // one, else as a number.
        if (FindIntToIdent(Prop->PropType, toIdent) && toIdent(static_cast<Integer>(v), ident))
            WriteIdent(ident);
        else
            WriteInteger(v);
        break;
    }
    case tkInt64:
        WritePropName(Prop->Name);
        WriteInteger(Prop->GetOrd(Instance));
        break;
    case tkChar:
    case tkWChar:
        WritePropName(Prop->Name);
        WriteChar(static_cast<WideChar>(Prop->GetOrd(Instance)));
        break;
    case tkEnumeration: {
        const Int64 v = Prop->GetOrd(Instance);
        WritePropName(Prop->Name);
        WriteIdent(Prop->PropType->EnumName(v));
        break;
    }
    case tkSet:
        WritePropName(Prop->Name);
        WriteSet(Prop->PropType, Prop->GetOrd(Instance));
        break;
    case tkFloat:
        WritePropName(Prop->Name);
        WriteFloat(Prop->GetFloat(Instance));
        break;
    case tkString:
        WritePropName(Prop->Name);
        WriteString(Prop->GetStr(Instance));
        break;
    case tkClass: {
        TObject* value = Prop->GetObject(Instance);
        if (!value) return;
        // A TComponent is also a TPersistent, so it has to be tested first; otherwise a referenced
        // component would be written out property by property instead of by name.
        if (auto* component = dynamic_cast<TComponent*>(value)) {
            if (!Prop->Writable) return;
            // The root and the components it owns go by their bare name. Others need the owner's
            // name in front, as in "Data1.Table1".
            String name;
            if (component == Root())
                name = component->Name();
            else if (component->Owner() == Root())
                name = component->Name();
            else if (component->Owner() && !component->Name().empty())
                name = component->Owner()->Name() + L"." + component->Name();
            if (name.empty() || name.back() == L'.') return;  // not reachable by name
            WritePropName(Prop->Name);
            WriteIdent(name);
        } else if (auto* collection = dynamic_cast<TCollection*>(value)) {
            if (collection->Count() == 0) return;
            WritePropName(Prop->Name);
            WriteCollection(collection);
        } else if (auto* persistent = dynamic_cast<TPersistent*>(value)) {
            const String saved = propPath_;
            // A sub-object has no value of its own. Its properties are written as siblings under a
            // longer path, and nested objects lengthen it further, as in "A.B.C".
            propPath_ += Prop->Name + L".";
            TScopeExit restorePath([&] { propPath_ = saved; });
            WriteProperties(persistent);
        }
        break;
    }
    case tkVariant: {
        const Variant v = Prop->GetVariant(Instance);
        switch (v.Type()) {
        case varNull:
            WritePropName(Prop->Name);
            WriteIdent(L"Null");
            break;
        case varBoolean:
            WritePropName(Prop->Name);
            WriteBoolean(v.AsBoolean());
            break;
        case varShortInt:
        case varByte:
        case varSmallint:
        case varWord:
        case varInteger:
        case varLongWord:
        case varInt64:
            WritePropName(Prop->Name);
            // The width follows the value: a varInteger holding 5 is written as vaInt8.
            WriteInteger(v.AsInt64());
            break;
        case varSingle:
            WritePropName(Prop->Name);
            WriteSingle(static_cast<float>(v.AsDouble()));
            break;
        case varDouble:
            WritePropName(Prop->Name);
            WriteFloat(v.AsDouble());
            break;
        case varCurrency:
            WritePropName(Prop->Name);
            WriteCurrency(v.AsCurrency().Scaled());
            break;
        case varDate:
            WritePropName(Prop->Name);
            WriteDate(v.AsDateTime());
            break;
        case varString:
        case varOleStr:
            WritePropName(Prop->Name);
            WriteString(v.AsString());
            break;
        default: break;  // empty, arrays, interfaces: not streamed
        }
        break;
    }
    case tkMethod: {
        const TMethod m = Prop->GetMethod(Instance);
        if (!m.Assigned() || m.Data != Root()) return;  // only handlers of the root have names
        // A method is stored by name, so its code address is looked up in the class of the root.
        // Without an entry the property is left out.
        const TMethodEntry* entry = Root()->ClassType()->FindMethodByCode(m.Code);
        if (!entry) return;
        WritePropName(Prop->Name);
        WriteIdent(entry->Name);
        break;
    }
    default: break;
    }
}

// The reading callback is not used here. WriteData has to write the value that belongs to the name
// just written.
void TWriter::DefineProperty(const String& Name, const TReaderProc&, const TWriterProc& WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    WritePropName(Name);
    WriteData(this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData, bool HasData) {
    if (!HasData || !WriteData) return;
    // Collected in memory first, since the length goes before the bytes. If WriteData throws, no
    // name has been written yet.
    TMemoryStream data;
    WriteData(&data);
    WritePropName(Name);
    WriteBinary(data.Memory(), static_cast<Integer>(data.Size()));
}
