// The script interpreter's own XML layer: grammars and intermediate programs are
// trees of elements that carry a name and the raw text of their attributes.
// Attribute values are decoded on demand; text between elements is ignored.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "framework/rtl/exceptions.h"
#include "framework/rtl/object.h"
#include "framework/rtl/system.h"

class TStream;

// Damaged XML: the message names the place ("Invalid file format at line 3,
// column 7: ..."), and the file when one was read.
class EscXMLError : public Exception {
public:
    EscXMLError(String message, Integer line, Integer column)
        : Exception(std::move(message)), Line(line), Column(column) {}

    Integer Line;
    Integer Column;
};

// Elements read from a stream nest at most this deep.
constexpr Integer kMaxXMLDepth = 1000;

class TscXMLItem : public TObject {
    QV_CLASS(TscXMLItem, TObject)
public:
    TscXMLItem() = default;
    // Frees the children and leaves the parent's children.
    ~TscXMLItem() override;
    TscXMLItem(const TscXMLItem&) = delete;
    TscXMLItem& operator=(const TscXMLItem&) = delete;

    const String& Name() const { return name_; }
    void SetName(String name) { name_ = std::move(name); }
    // Everything after the name inside the tag, as written: attributes
    // `name="value"` separated by blanks, values already escaped.
    const String& Text() const { return text_; }
    void SetText(String text) { text_ = std::move(text); }
    TscXMLItem* Parent() const { return parent_; }
    // A value for the caller; the tree never looks at it.
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }

    Integer Count() const { return static_cast<Integer>(children_.size()); }
    // EListError outside 0 .. Count - 1.
    TscXMLItem* Items(Integer index) const;

    // A new child at the end.
    TscXMLItem* Add();
    // Moves `item` from its former parent to the end of this element's children.
    // EInvalidOperation when `item` is this element or one of its ancestors.
    void AddItem(TscXMLItem* item);
    // As AddItem, then moved to `index` (EListError outside 0 .. Count - 1).
    void InsertItem(Integer index, TscXMLItem* item);
    // Index of the first child named `name` (case ignored, by the locale), or -1.
    Integer Find(const String& name) const;
    // That child, or a new empty child of that name added at the end.
    TscXMLItem* FindItem(const String& name);
    // The decoded value of attribute `name` (case ignored), or "".
    String Prop(const String& name) const;
    // The topmost ancestor; this element when it has no parent.
    TscXMLItem* Root();
    // Frees all children.
    void Clear();
    // Becomes a copy of `source` (name, text, data and copies of all children);
    // a nil source only clears. Copying from a descendant is safe.
    void Assign(const TscXMLItem* source);

private:
    friend class TscXMLDocument;
    void Detach(TscXMLItem* child);
    // Moves every child of `source` to the end of this element's children.
    void TakeChildren(TscXMLItem& source);

    String name_;
    String text_;
    TscXMLItem* parent_ = nullptr;
    void* data_ = nullptr;
    std::vector<TscXMLItem*> children_;  // owned
};

// Replaces every character that would end an attribute value or a tag, and the
// ampersand that starts a character code, by "&#" code ";". Decoding by
// TscXMLItem::Prop gives the text back unchanged.
String EscapeText(const String& text);

class TscXMLDocument : public TObject {
    QV_CLASS(TscXMLDocument, TObject)
public:
    TscXMLDocument();
    ~TscXMLDocument() override;
    TscXMLDocument(const TscXMLDocument&) = delete;
    TscXMLDocument& operator=(const TscXMLDocument&) = delete;

    // Owned; loading puts the document's top element into it.
    TscXMLItem* Root() const { return root_.get(); }
    // Writing puts each element on a line of its own, indented by its depth.
    bool Indented() const { return indented_; }
    void SetIndented(bool indented) { indented_ = indented; }

    // Reads from the stream's position. Damaged XML (attributes that are not
    // `name="value"` included) raises EscXMLError and leaves the tree as it was;
    // data that ends inside an element keeps what was read. An element's text
    // starts at its first attribute.
    void LoadFromStream(TStream* stream);
    // Writes the declaration and the tree, in UTF-8; an empty root (nameless,
    // without attributes or children) is left out, as a document of only its
    // declaration loads. EInvalidOperation, before anything is written, naming
    // the element and why, for any other element that could not be read back:
    // without a name, a name the reader would split, drop or take for another
    // tag (a blank, '<' or '>', a '/' first, or last with children, a comment's
    // "!--" first, half a surrogate pair), or text that is not attributes
    // (`name="value"` separated by blanks, no '<' or '>', whole names).
    void SaveToStream(TStream* stream) const;
    // Reads a regular file opened shared for reading; the error names the file.
    void LoadFromFile(const String& fileName);
    // Creates the file anew.
    void SaveToFile(const String& fileName) const;

private:
    void Load(TStream* stream, const String& fileName);

    std::unique_ptr<TscXMLItem> root_;
    bool indented_ = false;
};

// Reads XML text (as if from its UTF-8 bytes) into a document.
void LoadXMLText(TscXMLDocument& document, const String& text);
// The document as text, as SaveToStream writes it.
String SaveXMLText(const TscXMLDocument& document);

// Reads a document from a stream's UTF-8 bytes through a 4096-byte buffer.
// Destroying it leaves the stream just after the last character it consumed.
class TscXMLReader {
public:
    explicit TscXMLReader(TStream* stream);
    ~TscXMLReader();
    TscXMLReader(const TscXMLReader&) = delete;
    TscXMLReader& operator=(const TscXMLReader&) = delete;

    // The declaration, then one element with its children into `item` (which
    // should be empty). Raises EscXMLError naming `fileName` when given.
    void ReadDocument(TscXMLItem* item, const String& fileName);

private:
    struct Tag;
    bool ReadTag(Tag& tag);
    [[noreturn]] void Fail(Integer line, Integer column, const String& reason) const;
    // The next character, or false at the end of the data. Bytes that are not
    // UTF-8 read as U+FFFD.
    bool ReadChar(WideChar& ch);
    bool NextByte(Byte& byte);

    TStream* stream_;
    Int64 size_;
    Int64 position_;  // of the next byte not yet taken into the buffer
    Byte buffer_[4096];
    Integer fill_ = 0;
    Integer index_ = 0;
    WideChar pendingLow_ = 0;  // second half of a surrogate pair
    Integer line_ = 1;         // of the next character
    Integer column_ = 1;
    String fileName_;
};

// Text collected and written to a stream in UTF-8 whenever it exceeds 4096
// characters, and on Flush.
class TscXMLWriter {
public:
    TscXMLWriter(TStream* stream, bool indented);
    ~TscXMLWriter();
    TscXMLWriter(const TscXMLWriter&) = delete;
    TscXMLWriter& operator=(const TscXMLWriter&) = delete;

    // One line: indented by `level` steps and ended by CR LF when indented.
    void WriteLine(const String& line, Integer level);
    void WriteItem(const TscXMLItem* item, Integer level);
    void Flush();

private:
    void Write(const String& text);
    void WriteBuffer(size_t count);

    TStream* stream_;
    bool indented_;
    String buffer_;
};
