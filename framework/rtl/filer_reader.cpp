/*
 * Rebuilds a tree of components from a tagged binary stream. ReadRootComponent checks the
 * signature, finds or makes the root and calls ReadState, which leads to ReadData; that reads a
 * list of properties, then a list of children, each child coming back through ReadComponent and
 * ReadState. Bytes pass through one buffer shared by the whole reader, so peeking at a tag is just
 * stepping back in it. References and event handlers are queued by name while reading and resolved
 * once the tree is complete, before Loaded is called. Failures leave as EReadError, built from the
 * component path, property name and position kept up to date along the way.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/rtl/filer.h"
#include "framework/rtl/properties.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/variant.h"

QV_DEFINE_CLASS(TFiler) {}
QV_DEFINE_CLASS(TReader) {}

// ReadComponent and ReadRootComponent hand over here once the component exists and is marked as
// loading. ReadData then calls ReadComponent for the children, which closes the recursion.
void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

namespace {

constexpr size_t kReadChunk = 4096;

bool IsIntegerTag(TValueType t) { return t == vaInt8 || t == vaInt16 || t == vaInt32 || t == vaInt64; }

// Infinities and NaNs are no values a property can hold.
template <class T>
bool Finite(T v) {
    return std::isfinite(v);
}

}  // namespace

TReader::TReader(TStream* Stream) : TFiler(Stream) {}

// The buffer is filled in whole chunks, so the stream is usually ahead of what was consumed. With
// bufStart_ 4096 and bufPos_ 10 it is set back to 4106. A destructor must not throw, hence the
// empty catch.
TReader::~TReader() {
    // Leave the stream where reading stopped, not where the buffer ended.
    if (bufEnd_ > bufPos_) {
        try {
            stream_->Seek(bufStart_ + static_cast<Int64>(bufPos_), soBeginning);
        } catch (...) {
        }
    }
}

// Always throws, and callers rely on it: several end in a call to it with no return value. With
// componentPath_ "Panel1" and propName_ "Font.Size" the text starts "Error reading
// Panel1.Font.Size: ". PlaceOf, when set, turns the byte position into the caller's own wording of
// the place.
void TReader::Error(const String& Message) {
    String where = componentPath_;
    if (!propName_.empty()) where += (where.empty() ? L"" : L".") + propName_;
    String text = where.empty() ? Message : L"Error reading " + where + L": " + Message;
    text += PlaceOf ? PlaceOf(propPosition_) : L" at byte " + std::to_wstring(propPosition_);
    throw EReadError(text);
}

// Moves propPosition_ for good, which is harmless because the call ends in a throw. Use it when
// the faulty bytes lie further on than the start of the property.
void TReader::ErrorAt(const String& Message, Int64 Position) {
    propPosition_ = Position;
    Error(Message);
}

TReader::Nesting::Nesting(TReader& reader) : reader_(reader) {
    // The check comes before the increment because a constructor that throws gets no destructor
    // call; counting first would leave depth_ one too high. The limit turns a deeply nested stream
    // into a read error instead of an exhausted call stack.
    if (reader_.depth_ >= MaxNesting) {
        reader_.ErrorAt(L"Invalid stream format: nested more than " + std::to_wstring(MaxNesting) + L" levels deep",
                        reader_.Position());
    }
    ++reader_.depth_;
}

// The stream's own position is already past the buffered chunk, so the unread part of the buffer
// is added back. A position beyond the stream's size counts as nothing left.
Int64 TReader::Remaining() {
    const Int64 streamed = stream_->Size() - stream_->Position();
    return static_cast<Int64>(bufEnd_ - bufPos_) + std::max<Int64>(streamed, 0);
}

// Call this before allocating for a length taken from the stream, so that a bad length cannot
// demand a huge block. Dividing instead of multiplying keeps the test from overflowing: with 19
// bytes left and a unit of 2, lengths up to 9 pass.
void TReader::CheckLength(Int64 length, Int64 unit, Int64 at) {
    if (length < 0) ErrorAt(L"Invalid stream format: negative length", at);
    if (length > Remaining() / unit) {
        ErrorAt(L"Invalid stream format: length " + std::to_wstring(length) + L" exceeds the data left (" +
                    std::to_wstring(Remaining()) + L" bytes)",
                at);
    }
}

// Copies across as many chunks as needed and throws if the stream ends first, so callers never get
// a partial value. A count of zero touches neither buffer nor stream, even at the end of the data.
void TReader::Read(void* buffer, Integer count) {
    auto* out = static_cast<Byte*>(buffer);
    while (count > 0) {
        if (bufPos_ == bufEnd_) {
            // Must happen before bufEnd_ is overwritten: bufStart_ is the stream offset of
            // buffer_[0], and it advances by the size of the chunk just used up.
            bufStart_ += static_cast<Int64>(bufEnd_);
            buffer_.resize(kReadChunk);
            // The stream may deliver fewer bytes than asked for; bufEnd_ records the real count,
            // and only a count of zero means the end.
            bufEnd_ = static_cast<size_t>(stream_->Read(buffer_.data(), static_cast<Integer>(kReadChunk)));
            bufPos_ = 0;
            if (bufEnd_ == 0) ErrorAt(L"Unexpected end of stream", Position());
        }
        const size_t n = std::min(static_cast<size_t>(count), bufEnd_ - bufPos_);
        std::memcpy(out, buffer_.data() + bufPos_, n);
        bufPos_ += n;
        out += n;
        count -= static_cast<Integer>(n);
    }
}

// --- values ------------------------------------------------------------------------

TValueType TReader::NextValue() {
    // Reading and stepping back also works at a chunk boundary: Read refills first when the buffer
    // is used up, so bufPos_ is at least 1 afterwards. At the end of the stream this throws like
    // any other read.
    Byte b;
    Read(&b, 1);
    --bufPos_;                          // the byte is still in the buffer
    return static_cast<TValueType>(b);  // checked when it is read
}

TValueType TReader::ReadValue() {
    const Int64 at = Position();
    Byte b;
    Read(&b, 1);
    // vaInt64 is the highest tag accepted. The position was taken before the read, so the message
    // points at the tag itself and not at the byte after it.
    if (b > vaInt64) ErrorAt(L"Invalid value tag " + std::to_wstring(b), at);
    return static_cast<TValueType>(b);
}

// Only peeks. The terminator stays in the stream, so a loop on EndOfList has to be followed by
// ReadListEnd.
bool TReader::EndOfList() { return NextValue() == vaNull; }

void TReader::ReadListBegin() {
    if (ReadValue() != vaList) Error(L"Invalid stream format: list expected");
}

void TReader::ReadListEnd() {
    if (ReadValue() != vaNull) Error(L"Invalid stream format: end of list expected");
}

bool TReader::ReadBoolean() {
    const TValueType t = ReadValue();
    if (t == vaTrue) return true;
    if (t == vaFalse) return false;
    Error(L"Invalid property value: Boolean expected");
}

WideChar TReader::ReadChar() {
    const String s = ReadString();
    if (s.size() != 1) Error(L"Invalid property value: one character expected");
    return s[0];
}

// Accepts every integer width and judges the value, not the tag: a vaInt64 holding 5 is fine, one
// holding 3000000000 is an error.
Integer TReader::ReadInteger() {
    const Int64 v = ReadInt64();
    if (v < INT32_MIN || v > INT32_MAX) Error(L"Invalid property value: integer out of range");
    return static_cast<Integer>(v);
}

Int64 TReader::ReadInt64() {
    switch (ReadValue()) {
    case vaInt8: return ReadRaw<std::int8_t>();
    case vaInt16: return ReadRaw<std::int16_t>();
    case vaInt32: return ReadRaw<std::int32_t>();
    case vaInt64: return ReadRaw<std::int64_t>();
    default: Error(L"Invalid property value: integer expected");
    }
}

Extended TReader::ReadFloat() {
    const Int64 at = Position();
    const TValueType t = NextValue();
    // Integer tags are accepted as numbers too. The tag was only peeked at, so ReadInt64 can still
    // consume it.
    if (IsIntegerTag(t)) return static_cast<Extended>(ReadInt64());
    Extended v = 0;
    switch (ReadValue()) {
    case vaExtended: Read(&v, 10); break;
    case vaSingle: v = ReadRaw<float>(); break;
    // Currency is stored as an integer scaled by 10000, so 12500 gives 1.25. It is finite by
    // nature and skips the check below.
    case vaCurrency: return static_cast<Extended>(ReadRaw<Int64>()) / 10000;
    case vaDate: v = ReadRaw<double>(); break;
    default: ErrorAt(L"Invalid property value: number expected", at);
    }
    if (!Finite(v)) ErrorAt(L"Invalid floating-point value", at);
    return v;
}

float TReader::ReadSingle() {
    const Int64 at = Position();
    const Extended v = ReadFloat();
    // Converting a value outside the range of float is undefined, so it is refused first: 1e39
    // fails, as the largest float is about 3.4e38. ReadFloat has already refused NaN, which this
    // comparison would let through.
    if (std::fabs(v) > std::numeric_limits<float>::max()) ErrorAt(L"Floating-point value out of range", at);
    return static_cast<float>(v);
}

Int64 TReader::ReadCurrency() {
    // A value stored as currency is returned with its scaled integer untouched, avoiding any
    // rounding through floating point. Other numbers are scaled here: 1.25 becomes 12500.
    if (NextValue() == vaCurrency) {
        ReadValue();
        return ReadRaw<Int64>();
    }
    const Int64 at = Position();
    const Extended v = std::round(ReadFloat() * 10000);
    // 2^63 is the first value an Int64 cannot hold.
    if (!(std::fabs(v) < 9223372036854775808.0L)) ErrorAt(L"Floating-point value out of range", at);
    return static_cast<Int64>(v);
}

double TReader::ReadDate() {
    const Int64 at = Position();
    const Extended v = ReadFloat();
    if (std::fabs(v) > std::numeric_limits<double>::max()) ErrorAt(L"Floating-point value out of range", at);
    return static_cast<double>(v);
}

String TReader::ReadString() {
    switch (ReadValue()) {
    case vaString: {
        Byte n;
        // A one-byte length allows at most 255 bytes, so this form needs no CheckLength before
        // allocating; Read reports a string that is cut short.
        Read(&n, 1);
        std::string bytes(n, '\0');
        Read(bytes.data(), n);
        return FromUtf8(bytes);
    }
    case vaLString: {
        const Int64 at = Position();
        std::int32_t n;
        Read(&n, 4);
        CheckLength(n, 1, at);
        std::string bytes(static_cast<size_t>(n), '\0');
        Read(bytes.data(), n);
        return FromUtf8(bytes);
    }
    case vaWString: {
        const Int64 at = Position();
        std::int32_t n;
        Read(&n, 4);
        // Here n counts characters of two bytes each, hence the unit of 2 and the n * 2 bytes read
        // below. This form is copied as it stands, while the other two are decoded from UTF-8.
        CheckLength(n, 2, at);
        String s(static_cast<size_t>(n), L'\0');
        Read(s.data(), n * 2);
        return s;
    }
    default: Error(L"Invalid property value: string expected");
    }
}

// Returns the bytes of a string without decoding them, for data that need not be valid UTF-8. The
// wide form is refused because it holds no such bytes.
AnsiString TReader::ReadByteString() {
    const Int64 at = Position();
    std::int32_t n = 0;
    switch (ReadValue()) {
    case vaString: {
        Byte length;
        Read(&length, 1);
        n = length;
        break;
    }
    case vaLString: Read(&n, 4); break;
    default: ErrorAt(L"Invalid property value: string expected", at);
    }
    CheckLength(n, 1, at);
    AnsiString bytes(static_cast<size_t>(n), '\0');
    Read(bytes.data(), n);
    return bytes;
}

String TReader::ReadIdent() {
    switch (ReadValue()) {
    case vaIdent: {
        Byte n;
        Read(&n, 1);
        std::string bytes(n, '\0');
        Read(bytes.data(), n);
        return FromUtf8(bytes);
    }
    // These words have tags of their own and no text in the stream. Returning them as names lets
    // an enumeration property look up "True" like any other element.
    case vaFalse: return L"False";
    case vaTrue: return L"True";
    case vaNil: return L"nil";
    case vaNull: return L"Null";
    default: Error(L"Invalid property value: identifier expected");
    }
}

std::vector<Byte> TReader::ReadBinary() {
    if (ReadValue() != vaBinary) Error(L"Invalid property value: binary data expected");
    const Int64 at = Position();
    std::int32_t n;
    Read(&n, 4);
    CheckLength(n, 1, at);
    std::vector<Byte> data(static_cast<size_t>(n));
    if (n) Read(data.data(), n);
    return data;
}

// Builds a bit mask from element names, ended by an empty name. Without an enumeration type the
// names must be plain numbers: "1" and "3" set bits 1 and 3, giving 10. A repeated element changes
// nothing.
Int64 TReader::ReadSet(const TTypeInfo* SetType) {
    if (ReadValue() != vaSet) Error(L"Invalid property value: set expected");
    const TTypeInfo* element = SetType ? SetType->ElementType() : nullptr;
    std::uint64_t mask = 0;
    for (;;) {
        const String name = ReadStr();
        if (name.empty()) break;
        int v = -1;
        if (element && element->Kind == tkEnumeration) {
            v = element->EnumValue(name);
        } else {
            try {
                size_t used = 0;
                v = std::stoi(name, &used);
                // std::stoi stops at the first character that is no digit, so "3x" would pass as 3
                // unless the whole name had to be used up.
                if (used != name.size()) v = -1;
            } catch (...) {
                v = -1;
            }
        }
        // The mask has 64 bits; a larger ordinal would make the shift below undefined.
        if (v < 0 || v >= 64) Error(L"Invalid property element: " + name);
        mask |= std::uint64_t{1} << v;
    }
    return static_cast<Int64>(mask);
}

// Consumes exactly one value of whatever type, leaving the reader at the start of the next one.
// Lists and collections recurse, so they count against the nesting limit.
void TReader::SkipValue() {
    switch (ReadValue()) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil: break;
    case vaList: {
        Nesting level(*this);
        while (!EndOfList()) SkipValue();
        ReadListEnd();
        break;
    }
    case vaInt8: ReadRaw<std::array<Byte, 1>>(); break;
    case vaInt16: ReadRaw<std::array<Byte, 2>>(); break;
    case vaInt32:
    case vaSingle: ReadRaw<std::array<Byte, 4>>(); break;
    case vaInt64:
    case vaCurrency:
    case vaDate: ReadRaw<std::array<Byte, 8>>(); break;
    case vaExtended: ReadRaw<std::array<Byte, 10>>(); break;
    case vaString:
    // Both forms are a length byte followed by that many bytes, which is just what ReadStr reads
    // once the tag is gone.
    case vaIdent: ReadStr(); break;
    case vaLString:
    case vaWString:
        // Puts the tag back, since ReadString expects to read it. This is possible because
        // ReadValue has just taken that byte from the buffer and nothing was read since.
        --bufPos_;
        ReadString();
        break;
    case vaBinary:
        --bufPos_;
        ReadBinary();
        break;
    case vaSet:
        while (!ReadStr().empty()) {
        }
        break;
    case vaCollection: {
        Nesting level(*this);
        while (!EndOfList()) {
            // An item may start with an integer giving its order; after it comes the item's list
            // of name and value pairs.
            if (IsIntegerTag(NextValue())) ReadInt64();
            ReadListBegin();
            while (!EndOfList()) {
                ReadStr();
                SkipValue();
            }
            ReadListEnd();
        }
        ReadListEnd();
        break;
    }
    }
}

// Reads a string without a tag, the form used for class, component, property and set element
// names. A zero length yields an empty string, which ends a set and is an error as a property
// name.
String TReader::ReadStr() {
    Byte n;
    Read(&n, 1);
    std::string bytes(n, '\0');
    if (n) Read(bytes.data(), n);
    return FromUtf8(bytes);
}

void TReader::ReadSignature() {
    char signature[4];
    Read(signature, 4);
    if (std::memcmp(signature, "TPF0", 4) != 0) Error(L"Invalid stream format");
}

// The prefix is optional. A byte from 0xF0 up is a prefix with flags in its low half: 0xF2 gives
// Flags 2. Any other byte is already the length of the class name, so 0x07 is put back for ReadStr
// to read as a name of seven bytes.
void TReader::ReadPrefix(Byte& Flags, int& ChildPos) {
    Flags = 0;
    ChildPos = 0;
    Byte b;
    Read(&b, 1);
    if ((b & 0xF0) == 0xF0) {
        Flags = b & 0x0F;
        if (Flags & ffChildPos) ChildPos = ReadInteger();
    } else {
        --bufPos_;
    }
}

void TReader::ReadCollection(TCollection* Collection) {
    // The caller has consumed the vaCollection tag already; reading starts at the first item or at
    // the end of the list.
    Nesting level(*this);
    const String saved = propName_;
    Collection->BeginUpdate();
    // Runs on an exception as well, so that BeginUpdate is always matched. The error text has been
    // built by then, so resetting propName_ does not harm it.
    TScopeExit endUpdate([&] {
        Collection->EndUpdate();
        propName_ = saved;
    });
    // Items in the stream replace the present ones, but an empty list leaves the collection as it
    // is.
    if (!EndOfList()) Collection->Clear();
    int index = 0;
    while (!EndOfList()) {
        if (IsIntegerTag(NextValue())) ReadInt64();  // an item order: items keep stream order
        TCollectionItem* item = Collection->Add();
        ReadListBegin();
        while (!EndOfList()) {
            // ReadProperty takes propName_ as its prefix, so the Width of the second item of
            // Columns is reported as "Columns[1].Width".
            propName_ = saved + L"[" + std::to_wstring(index) + L"]";
            const String itemSaved = propName_;
            ReadProperty(item);
            propName_ = itemSaved;
        }
        ReadListEnd();
        ++index;
    }
    ReadListEnd();
}

// --- properties ------------------------------------------------------------------------

void TReader::ReadProperty(TPersistent* Instance) {
    // The name may be a path. For "Font.Size" the loop finds Font, moves on to the object it holds
    // and reads Size there. Every step but the last must be a class property with an object in it.
    const String outer = propName_;  // set inside collections
    propPosition_ = bufStart_ + static_cast<Int64>(bufPos_);
    const String name = ReadStr();
    propName_ = outer.empty() ? name : outer + L"." + name;
    if (name.empty()) Error(L"Invalid stream format: property name expected");
    try {
        TPersistent* target = Instance;
        size_t start = 0;
        for (;;) {
            const size_t dot = name.find(L'.', start);
            const String step = name.substr(start, dot == String::npos ? String::npos : dot - start);
            const TPropInfo* prop = target->ClassType()->FindProperty(step);
            if (dot == String::npos) {
                if (prop) {
                    ReadPropValue(target, prop);
                } else {
                    // A name that is no published property may still be one the object defines
                    // itself. CallDefineProperties makes the target announce those through
                    // DefineProperty and DefineBinaryProperty, which compare with definedName_ and
                    // set propHandled_ on a match.
                    definedName_ = step;
                    propHandled_ = false;
                    CallDefineProperties(target, this);
                    if (!propHandled_) Error(L"Property " + step + L" does not exist");
                }
                break;
            }
            if (!prop || prop->Kind() != tkClass) Error(L"Property " + step + L" does not exist");
            auto* next = dynamic_cast<TPersistent*>(prop->GetObject(target));
            if (!next) Error(L"Property " + step + L" holds no object");
            target = next;
            start = dot + 1;
        }
    } catch (const EReadError&) {
        // A read error already names its place; wrapping it again would repeat that. Other
        // exceptions, such as one from a property setter, get the place added below.
        throw;
    } catch (const Exception& e) {
        Error(e.Message());
    }
    propName_ = outer;
}

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&, bool) {
    // The first match wins. A definition without a read procedure does not count as handled, so
    // ReadProperty then reports the property as unknown.
    if (propHandled_ || !ReadData || !SameName(Name, definedName_)) return;
    propHandled_ = true;
    ReadData(this);
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&, bool) {
    if (propHandled_ || !ReadData || !SameName(Name, definedName_)) return;
    propHandled_ = true;
    // The whole block is taken off the reader before the procedure sees it. However little or much
    // of its copy the procedure reads, the reader stands at the next property.
    const std::vector<Byte> data = ReadBinary();
    TMemoryStream stream;
    if (!data.empty()) stream.WriteBuffer(data.data(), static_cast<Integer>(data.size()));
    stream.SetPosition(0);
    // The data's own stream errors carry no place: give them this property's.
    try {
        ReadData(&stream);
    } catch (const Exception& e) {
        Error(e.Message());
    }
}

namespace {

// An integer the property's type holds (IntegerRange), else a read error.
Int64 ReadOrdinal(TReader& reader, const TTypeInfo* type) {
    const Int64 v = reader.ReadInt64();
    Int64 min, max;
    IntegerRange(type, min, max);
    if (v < min || v > max) reader.Error(L"Invalid property value: integer out of range");
    return v;
}

}  // namespace

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* Prop) {
    const TTypeKind kind = Prop->Kind();
    // A read-only class property is let through because a collection is filled in place without
    // assigning it. The branches that do assign an object check Writable themselves.
    if (!Prop->Writable && kind != tkClass) Error(L"Property " + Prop->Name + L" is read-only");
    // Only a peek: each branch below has to consume the tag, usually by calling the matching Read
    // method.
    const TValueType tag = NextValue();
    switch (kind) {
    case tkInteger: {
        if (tag == vaIdent) {
            const String ident = ReadIdent();
            TIdentToInt toInt;
            Integer value;
            // A named constant is accepted only if the property's type has a registered conversion
            // that knows the name.
            if (!FindIdentToInt(Prop->PropType, toInt) || !toInt(ident, value))
                Error(L"Invalid property value '" + ident + L"'");
            Prop->SetOrd(Instance, value);
        } else {
            Prop->SetOrd(Instance, ReadOrdinal(*this, Prop->PropType));
        }
        break;
    }
    case tkInt64: Prop->SetOrd(Instance, ReadInt64()); break;
    case tkChar:
    case tkWChar: Prop->SetOrd(Instance, IsIntegerTag(tag) ? ReadOrdinal(*this, Prop->PropType) : ReadChar()); break;
    case tkEnumeration: {
        if (IsIntegerTag(tag)) {
            const Integer v = ReadInteger();
            // EnumNames is indexed from zero, so with three names the values 0 to 2 are valid.
            if (v < 0 || v >= static_cast<Integer>(Prop->PropType->EnumNames.size()))
                Error(L"Invalid property value " + std::to_wstring(v));
            Prop->SetOrd(Instance, v);
            break;
        }
        const String ident = ReadIdent();
        const int v = Prop->PropType->EnumValue(ident);
        if (v < 0) Error(L"Invalid property value '" + ident + L"'");
        Prop->SetOrd(Instance, v);
        break;
    }
    case tkSet: Prop->SetOrd(Instance, ReadSet(Prop->PropType)); break;
    case tkFloat: Prop->SetFloat(Instance, ReadFloat()); break;
    case tkString: Prop->SetStr(Instance, ReadString()); break;
    case tkClass: {
        if (tag == vaCollection) {
            ReadValue();
            auto* collection = dynamic_cast<TCollection*>(Prop->GetObject(Instance));
            if (!collection) Error(L"Property " + Prop->Name + L" is not a collection");
            ReadCollection(collection);
        } else if (tag == vaIdent) {
            const String name = ReadIdent();
            // The component named may come later in the stream, so the assignment waits for
            // FixupReferences. The position and both parts of the path are kept for its error
            // messages, joined by a separator it splits at.
            fixups_.push_back({Instance, Prop, name, propPosition_, componentPath_ + L"\x1F" + propName_});
        } else if (tag == vaNil) {
            ReadValue();
            if (!Prop->Writable) Error(L"Property " + Prop->Name + L" is read-only");
            Prop->SetObject(Instance, nullptr);
        } else {
            SkipValue();
            Error(L"Invalid property value");
        }
        break;
    }
    case tkVariant: {
        Variant v;
        switch (tag) {
        // In this place vaNull is a value, not the end of a list. Null and Unassigned are
        // different variants, so vaNull and vaNil must not be merged.
        case vaNull:
            ReadValue();
            v = Null;
            break;
        case vaNil: ReadValue(); break;  // Unassigned
        case vaFalse:
        case vaTrue: v = ReadBoolean(); break;
        case vaInt8:
        case vaInt16:
        case vaInt32: v = ReadInteger(); break;
        case vaInt64: v = static_cast<long long>(ReadInt64()); break;
        case vaExtended: v = static_cast<double>(ReadFloat()); break;
        case vaSingle: v = ReadSingle(); break;
        case vaCurrency: v = Currency::FromScaled(ReadCurrency()); break;
        case vaDate: v = Variant::FromDateTime(ReadDate()); break;
        case vaString:
        case vaLString:
        case vaWString: v = ReadString(); break;
        default: SkipValue(); Error(L"Invalid property value for a variant");
        }
        Prop->SetVariant(Instance, v);
        break;
    }
    case tkMethod: {
        if (tag == vaNil) {
            ReadValue();
            Prop->SetMethod(Instance, TMethod());
            break;
        }
        if (tag != vaIdent) Error(L"Invalid property value: method name expected");
        const String name = ReadIdent();
        // Handlers are bound after reading, together with the object references, because binding
        // needs the finished root.
        fixups_.push_back({Instance, Prop, name, propPosition_, componentPath_ + L"\x1F" + propName_});
        break;
    }
    default: SkipValue(); Error(L"Property of an unsupported kind");
    }
}

// Walks a dotted name from the root. With a root named Form1, "Form1.Edit1" and "Edit1" both find
// Edit1 in the root, and "Frame1.Edit1" looks inside Frame1. A lone "Form1" means a component of
// that name if the root has one, else the root itself. Returns null as soon as a step is not
// found.
TComponent* TReader::FindReference(const String& Name) {
    TComponent* root = Root();
    if (!root) return nullptr;
    size_t start = 0;
    TComponent* current = nullptr;
    while (start <= Name.size()) {
        const size_t dot = Name.find(L'.', start);
        const String step = Name.substr(start, dot == String::npos ? String::npos : dot - start);
        if (!current) {
            current = SameName(step, root->Name()) && dot != String::npos ? root : root->FindComponent(step);
            if (!current && SameName(step, root->Name())) current = root;
        } else {
            current = current->FindComponent(step);
        }
        if (!current || dot == String::npos) break;
        start = dot + 1;
    }
    return current;
}

void TReader::FixupReferences() {
    std::vector<Fixup> fixups;
    // Emptying the member first means that no entry is handled twice, even if one of them throws.
    fixups.swap(fixups_);
    for (const Fixup& f : fixups) {
        // Restores the place where the name was read, so an unresolved reference is reported
        // against its own property and not against the end of the stream.
        const size_t split = f.propPath.find(L'\x1F');
        componentPath_ = f.propPath.substr(0, split);
        propName_ = f.propPath.substr(split + 1);
        propPosition_ = f.position;
        try {
            if (f.prop->Kind() == tkMethod) {
                BindMethodProp(f.instance, f.prop, Root(), f.name);
            } else {
                TComponent* target = FindReference(f.name);
                if (!target) Error(L"Component " + f.name + L" not found");
                if (!f.prop->Writable) Error(L"Property " + f.prop->Name + L" is read-only");
                f.prop->SetObject(f.instance, target);
            }
        } catch (const EReadError&) {
            throw;
        } catch (const Exception& e) {
            Error(e.Message());
        }
    }
    componentPath_.clear();
    propName_.clear();
}

// --- components ------------------------------------------------------------------------------

void TReader::ReadData(TComponent* Instance) {
    while (!EndOfList()) ReadProperty(Instance);
    // Closes the property list; the list of children follows directly, and both are present even
    // when empty.
    ReadListEnd();
    TComponent* savedOwner = owner_;
    TComponent* savedParent = parent_;
    parent_ = Instance->GetChildParent();
    owner_ = Instance->GetChildOwner();
    // A component that names no owner for its children leaves them to the root, which is also
    // where ReadComponent then looks for inherited ones.
    if (!owner_) owner_ = Root();
    // The children's children change owner_ and parent_ again, so both must be back in place
    // before the next sibling is read, and after an exception too.
    TScopeExit restoreOwner([&] {
        owner_ = savedOwner;
        parent_ = savedParent;
    });
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
}

TComponent* TReader::ReadComponent(TComponent* Component) {
    const String savedPath = componentPath_;
    const String savedProp = propName_;
    propName_.clear();
    propPosition_ = bufStart_ + static_cast<Int64>(bufPos_);
    Nesting level(*this);
    Byte flags;
    int childPos;
    ReadPrefix(flags, childPos);
    const String className = ReadStr();
    const String name = ReadStr();
    componentPath_ = name.empty() ? className : name;
    if (className.empty()) Error(L"Invalid stream format: class name expected");

    TComponent* result = Component;
    // Everything added to loaded_ beyond this mark belongs to this component or its descendants.
    // On failure it is dropped before the delete, so that no pointer to a freed component stays in
    // the list.
    const size_t loadedMark = loaded_.size();
    bool created = false;
    try {
        // An inherited component must exist already, made by the ancestor. It is updated in place,
        // so it keeps its parent and is not deleted on failure.
        if (!result && (flags & ffInherited)) {
            result = owner_ ? owner_->FindComponent(name) : nullptr;
            if (!result) Error(L"Ancestor for '" + name + L"' not found");
        }
        if (!result) {
            TClass cls = GetClass(className);
            if (!cls) Error(L"Class " + className + L" not found");
            if (!cls->InheritsFrom(TComponent::StaticClass())) Error(className + L" is not a component class");
            result = TComponentClass(cls).Create(owner_);
            created = true;
            result->state_ += TComponentState{csLoading, csReading};
            if (flags & ffInline) result->SetInline(true);
            if (!name.empty()) result->SetName(name);
        } else {
            result->state_ += TComponentState{csLoading, csReading};
        }
        // Added before its content is read, so a parent stands before its children in loaded_ and
        // has Loaded called first.
        loaded_.push_back(result);
        if (created && parent_) result->SetParentComponent(parent_);
        // The position can only be applied once the component has a parent, so this follows
        // SetParentComponent. Without a parent it is ignored.
        if (flags & ffChildPos) {
            if (TComponent* parent = result->GetParentComponent()) parent->SetChildOrder(result, childPos);
        }
        result->ReadState(this);
        // Only csReading ends here. csLoading stays, because references are not resolved yet and
        // Loaded is still to come.
        result->state_ -= csReading;
    } catch (const EReadError&) {
        loaded_.resize(std::min(loaded_.size(), loadedMark));
        if (created) delete result;
        throw;
    } catch (const Exception& e) {
        loaded_.resize(std::min(loaded_.size(), loadedMark));
        if (created) delete result;
        Error(e.Message());
    }
    componentPath_ = savedPath;
    propName_ = savedProp;
    return result;
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
    propPosition_ = bufStart_ + static_cast<Int64>(bufPos_);
    ReadSignature();
    Byte flags;
    int childPos;
    ReadPrefix(flags, childPos);
    const String className = ReadStr();
    const String name = ReadStr();
    componentPath_ = name.empty() ? className : name;
    bool created = false;
    if (!Root) {
        TClass cls = GetClass(className);
        if (!cls) Error(L"Class " + className + L" not found");
        if (!cls->InheritsFrom(TComponent::StaticClass())) Error(className + L" is not a component class");
        Root = TComponentClass(cls).Create(nullptr);
        created = true;
    } else if (TClass named = GetClass(className); named && !Root->InheritsFrom(named)) {
        Error(L"Cannot read a " + className + L" into a " + Root->ClassName());
    }
    // Must come before ReadState, as ReadData and FindReference both fall back on Root().
    SetRoot(Root);
    owner_ = Root;
    parent_ = nullptr;
    try {
        // Declared inside the try so that it runs before the handlers below. The flags are reset
        // while the components still exist, and only then is a root made here deleted; a root
        // passed in stays with the caller.
        TScopeExit undo([this, Root, created] {
            for (TComponent* c : loaded_) c->state_ -= TComponentState{csLoading, csReading};
            loaded_.clear();
            if (created) delete Root;
        });
        Root->state_ += TComponentState{csLoading, csReading};
        loaded_.push_back(Root);
        if (!name.empty() && Root->Name() != name) Root->SetName(name);
        Root->ReadState(this);
        Root->state_ -= csReading;
        // Comes before the Loaded calls, so that each component finds its references and handlers
        // already set.
        FixupReferences();
        // What the components make of what they read (a form's window, an MDI
        // child's frame) may refuse it too, freeing a root made here.
        const std::vector<TComponent*> loaded = loaded_;
        // Goes over a copy, so a Loaded that leads to changes in loaded_ does not invalidate the
        // loop.
        for (TComponent* c : loaded) c->Loaded();
        loaded_.clear();
        // Only now is the root kept for good; an exception from any Loaded call above still undoes
        // the whole read.
        undo.Dismiss();
    } catch (const EReadError&) {
        throw;
    } catch (const Exception& e) {
        // Any other error of the stream reaches the caller as a read error.
        Error(e.Message());
    }
    return Root;
}
