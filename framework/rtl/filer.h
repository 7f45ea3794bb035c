// Component streaming: the value-tag stream and the reader and writer of
// components and their published properties.
//
// Stream form of a component tree ("TPF0" signature, then the root):
//   component := [prefix] class-name name { property } 0 { component } 0
//   prefix    := byte 0xF0 | flags (1 inherited, 2 child position, 4 inline)
//                [integer value: child position]
//   property  := name value         (names and class names are short strings:
//                                    length byte + UTF-8 bytes; a dotted name
//                                    "Font.Name" reaches into sub-objects)
//   value     := tag byte + data, tags as TValueType below.
// TReader/TWriter also serve other stream forms that need typed values
// (ReadInteger/WriteInteger and the like).
#pragma once

#include <functional>
#include <vector>

#include "framework/rtl/codepage.h"
#include "framework/rtl/collection.h"
#include "framework/rtl/component.h"
#include "framework/rtl/streams.h"

// Value tags. The numbers are the stream format.
enum TValueType : Byte {
    vaNull = 0,      // end of a list
    vaList = 1,      // values up to vaNull
    vaInt8 = 2,      // 1 byte, signed
    vaInt16 = 3,     // 2 bytes
    vaInt32 = 4,     // 4 bytes
    vaExtended = 5,  // 10-byte extended float
    vaString = 6,    // length byte + UTF-8 bytes
    vaIdent = 7,     // length byte + identifier
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,   // 4-byte length + bytes
    vaSet = 11,      // identifiers as short strings up to an empty one
    vaLString = 12,  // 4-byte length + UTF-8 bytes
    vaNil = 13,
    vaCollection = 14,  // items (vaList ... vaNull, each after an optional order value) up to vaNull
    vaSingle = 15,      // 4-byte float
    vaCurrency = 16,    // 8-byte integer, value * 10000
    vaDate = 17,        // 8-byte double, days since 1899-12-30
    vaWString = 18,     // 4-byte length in characters + UTF-16 characters
    vaInt64 = 19,       // 8 bytes
};

enum TFilerFlag : Byte { ffInherited = 1, ffChildPos = 2, ffInline = 4 };

class TReader;
class TWriter;
using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
    QV_CLASS(TFiler, TObject)
public:
    explicit TFiler(TStream* Stream) : stream_(Stream) {}

    TStream* Stream() const { return stream_; }
    // The component whose tree is read or written; names of references and event
    // handlers are looked up in it.
    TComponent* Root() const { return root_; }
    virtual void SetRoot(TComponent* Value) { root_ = Value; }

    // Called by DefineProperties: a property streamed by the object itself.
    // Reading calls ReadData when the stream holds a property of that name;
    // writing calls WriteData when HasData.
    virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                                bool HasData) = 0;
    virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                      bool HasData) = 0;

protected:
    static void CallDefineProperties(TPersistent* Instance, TFiler* Filer) { Instance->DefineProperties(Filer); }
    TStream* stream_;
    TComponent* root_ = nullptr;
};

class TReader : public TFiler {
    QV_CLASS(TReader, TFiler)
public:
    explicit TReader(TStream* Stream);
    ~TReader() override;

    // --- values ---
    TValueType NextValue();  // the next tag, not consumed
    TValueType ReadValue();  // the next tag, consumed
    bool EndOfList();        // the next tag is vaNull (not consumed)
    void ReadListBegin();    // expects vaList
    void ReadListEnd();      // expects vaNull
    bool ReadBoolean();
    WideChar ReadChar();  // a one-character string
    Integer ReadInteger();
    Int64 ReadInt64();
    Extended ReadFloat();  // any float tag, or an integer
    float ReadSingle();
    Int64 ReadCurrency();  // the value * 10000
    double ReadDate();
    String ReadString();  // any string tag
    // The bytes of a vaString or vaLString value as they stand, for data kept in
    // an 8-bit code page of its own rather than UTF-8.
    AnsiString ReadByteString();
    String ReadIdent();  // identifier, or False/True/nil/Null as text
    std::vector<Byte> ReadBinary();
    Int64 ReadSet(const TTypeInfo* SetType);
    void SkipValue();
    void ReadCollection(TCollection* Collection);
    String ReadStr();      // a short string without tag (names in headers)
    void ReadSignature();  // "TPF0"; raises EReadError "Invalid stream format"
    void ReadPrefix(Byte& Flags, int& ChildPos);

    // --- components ---
    // Reads a whole tree. With Root nil the root is created from the stream's class
    // name; otherwise the stream is read into Root. References and event handlers
    // are fixed up after the whole tree is read, then Loaded is called on every
    // component read, root first. On an error a created root is freed.
    TComponent* ReadRootComponent(TComponent* Root);
    // Reads one component (and its subtree) under the current Owner and Parent.
    TComponent* ReadComponent(TComponent* Component);
    // The properties, then the child components, of Instance.
    void ReadData(TComponent* Instance);
    // One property into Instance (a dotted name reaches into sub-objects).
    void ReadProperty(TPersistent* Instance);

    TComponent* Owner() const { return owner_; }
    void SetOwner(TComponent* Value) { owner_ = Value; }
    TComponent* Parent() const { return parent_; }
    void SetParent(TComponent* Value) { parent_ = Value; }

    void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    // Turns a stream position into a place text for error messages (" at line 12");
    // the form text reader sets it.
    std::function<String(Int64 Position)> PlaceOf;

    // Raises EReadError with the message, the property being read and the place.
    [[noreturn]] void Error(const String& Message);

    // The stream position of the next byte read.
    Int64 Position() const { return bufStart_ + static_cast<Int64>(bufPos_); }
    // Errors raised from here on name the current position.
    void MarkPosition() { propPosition_ = Position(); }

    // Sets the references and binds the events read so far (ReadProperty collects
    // them); ReadRootComponent does it after the whole tree. A name that names no
    // component raises EReadError.
    void FixupReferences();

    // Objects, lists and collections nest at most this deep; deeper data is refused.
    static constexpr int MaxNesting = 256;
    // Counts one level of nesting for as long as it lives; raises EReadError past MaxNesting.
    class Nesting {
    public:
        explicit Nesting(TReader& reader);
        ~Nesting() { --reader_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        TReader& reader_;
    };

private:
    // A value stored as its bytes, little-endian as the machine holds it.
    template <class T>
    T ReadRaw() {
        T value{};
        Read(&value, sizeof value);
        return value;
    }
    struct Fixup {
        TPersistent* instance;
        const TPropInfo* prop;
        String name;
        Int64 position;
        String propPath;
    };
    void Read(void* buffer, Integer count);
    // The bytes left to read: buffered ones and those still in the stream.
    Int64 Remaining();
    // A declared length (of `unit`-byte elements) read at `at`: refused unless the data holds it.
    void CheckLength(Int64 length, Int64 unit, Int64 at);
    [[noreturn]] void ErrorAt(const String& Message, Int64 Position);
    void ReadPropValue(TPersistent* Instance, const TPropInfo* Prop);
    TComponent* FindReference(const String& Name);

    TComponent* owner_ = nullptr;
    TComponent* parent_ = nullptr;
    std::vector<TComponent*> loaded_;
    std::vector<Fixup> fixups_;
    String propName_;         // the property being read
    String definedName_;      // the property DefineProperties is asked for
    String componentPath_;    // the component being read
    Int64 propPosition_ = 0;  // where it starts
    bool propHandled_ = false;
    int depth_ = 0;  // nesting levels open
    // Read buffer over the stream.
    std::vector<Byte> buffer_;
    size_t bufPos_ = 0;
    size_t bufEnd_ = 0;
    Int64 bufStart_ = 0;  // stream position of buffer_[0]
};

class TWriter : public TFiler {
    QV_CLASS(TWriter, TFiler)
public:
    explicit TWriter(TStream* Stream);
    ~TWriter() override;  // flushes

    // --- values ---
    void WriteValue(TValueType Value);
    void WriteListBegin() { WriteValue(vaList); }
    void WriteListEnd() { WriteValue(vaNull); }
    void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
    void WriteChar(WideChar Value);
    void WriteInteger(Int64 Value);  // the smallest integer tag that holds it
    void WriteFloat(Extended Value);
    void WriteSingle(float Value);
    void WriteCurrency(Int64 Value);  // the value * 10000
    void WriteDate(double Value);
    void WriteString(const String& Value);  // 8-bit tags for ASCII text, else vaWString
    // Bytes as a vaLString value, unchanged (see ReadByteString).
    void WriteByteString(const AnsiString& Bytes);
    void WriteIdent(const String& Ident);  // False/True/nil/Null become their tags
    void WriteBinary(const void* Data, Integer Size);
    void WriteSet(const TTypeInfo* SetType, Int64 Mask);
    void WriteCollection(TCollection* Collection);
    void WriteStr(const String& Value);  // a short string without tag
    void WriteSignature();
    void WritePrefix(Byte Flags, int ChildPos);

    // --- components ---
    // Writes Root and its tree (GetChildren), only stored properties that differ
    // from their defaults.
    void WriteRootComponent(TComponent* Root);
    void WriteComponent(TComponent* Component);
    void WriteProperties(TPersistent* Instance);

    void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                              bool HasData) override;

    void FlushBuffer();
    // The stream position of the next byte written (buffered bytes counted).
    Int64 Position() const { return stream_->Position() + static_cast<Int64>(buffer_.size()); }

private:
    void Write(const void* data, size_t count);
    void WriteProperty(TPersistent* Instance, const TPropInfo* Prop);
    void WritePropName(const String& Name);

    String propPath_;  // prefix of sub-object properties ("Font.")
    std::vector<Byte> buffer_;
};

// Reads a component tree from a stream in either form (binary, or form text).
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Root);
