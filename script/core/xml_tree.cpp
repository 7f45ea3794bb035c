#include "script/core/xml_tree.h"

#include <algorithm>
#include <memory>

#include "framework/rtl/win32.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "script/core/names.h"

QV_DEFINE_CLASS(TscXMLItem) {}
QV_DEFINE_CLASS(TscXMLDocument) {}

namespace {

constexpr Integer kBufferSize = 4096;
constexpr WideChar kReplacement = 0xFFFD;

[[noreturn]] void IndexError(Integer index) {
    throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
}

bool IsBlank(WideChar ch) { return ch <= L' '; }

// Appends the character of a code point; false for a code that is none.
bool AppendCodePoint(String& text, UInt64 code) {
    if (code == 0 || code > 0x10FFFF) return false;
    if (code < 0x10000) {
        text += static_cast<WideChar>(code);
    } else {
        code -= 0x10000;
        text += static_cast<WideChar>(0xD800 + (code >> 10));
        text += static_cast<WideChar>(0xDC00 + (code & 0x3FF));
    }
    return true;
}

// "&#" digits ";" becomes that character and "&quot;" a double quote; anything
// else, an unfinished or out-of-range code included, stays as written.
String DecodeText(const String& text) {
    String result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const WideChar ch = text[i];
        if (ch == L'&') {
            if (text.compare(i + 1, 5, L"quot;") == 0) {
                result += L'"';
                i += 6;
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == L'#') {
                size_t j = i + 2;
                UInt64 code = 0;
                while (j < text.size() && j - i - 2 < 8 && text[j] >= L'0' && text[j] <= L'9') {
                    code = code * 10 + (text[j] - L'0');
                    ++j;
                }
                if (j > i + 2 && j < text.size() && text[j] == L';' && AppendCodePoint(result, code)) {
                    i = j + 1;
                    continue;
                }
            }
        }
        result += ch;
        ++i;
    }
    return result;
}

// Where half of a surrogate pair stands in `text`, or npos: UTF-8 cannot carry
// it, so it reads back as U+FFFD.
size_t LoneSurrogateAt(const String& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const WideChar ch = text[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (ch >= 0xD800 && ch <= 0xDFFF) {
            return i;
        }
    }
    return String::npos;
}

// Why an element's name would not read back as written; "" when it would,
// else with `at` the offset of the fault in the name. `opening`: the element
// is written as an opening tag and a closing tag, as one holding children is;
// else as an empty element. The reader refuses what this refuses, the writer
// writes nothing of a tree holding it.
String ElementNameFault(const String& name, bool opening, size_t& at) {
    at = 0;
    if (name.empty()) return L"it has no name, and a tag without one reads as a closing tag";
    const auto blank = std::find_if(name.begin(), name.end(), IsBlank);
    if (blank != name.end()) {
        at = static_cast<size_t>(blank - name.begin());
        return L"its name holds a blank or a control character, which would end it";
    }
    at = name.find_first_of(L"<>");
    if (at != String::npos) return L"its name holds '" + String(1, name[at]) + L"'";
    at = 0;
    if (name[0] == L'/') return L"a name starting with '/' reads as a closing tag";
    if (name.compare(0, 3, L"!--") == 0) return L"a name starting with \"!--\" reads as a comment";
    // "<a/>" reads as an empty element "a", and "</a/>" closes none.
    if (name.back() == L'/' && opening) {
        at = name.size() - 1;
        return L"a name ending in '/' cannot hold children: its opening tag would read as an empty element "
               L"or its closing tag close none";
    }
    at = LoneSurrogateAt(name);
    if (at != String::npos) return L"its name holds half of a surrogate pair";
    return {};
}

// Why attribute text is not `name="value"` pairs (single quotes allowed, blanks
// around the `=`) separated by blanks, with `at` the offset of the fault; "" when it is.
String AttributesFault(const String& text, size_t& at) {
    // The reader ends a tag at the first '>' wherever it stands, quotes or not.
    at = text.find_first_of(L"<>");
    if (at != String::npos) return L"'" + String(1, text[at]) + L"' inside a tag";
    const auto isNameChar = [](WideChar ch) {
        return !IsBlank(ch) && ch != L'=' && ch != L'"' && ch != L'\'' && ch != L'/';
    };
    size_t i = 0;
    while (i < text.size()) {
        const size_t nameAt = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        if (i == nameAt) {
            at = i;
            return L"an attribute name is missing before '" + String(1, text[i]) + L"'";
        }
        const String name = text.substr(nameAt, i - nameAt);
        if (const size_t half = LoneSurrogateAt(name); half != String::npos) {
            at = nameAt + half;
            return L"attribute \"" + name + L"\" holds half of a surrogate pair in its name";
        }
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i == text.size() || text[i] != L'=') {
            at = nameAt;
            return L"attribute \"" + name + L"\" has no value (=\"value\")";
        }
        ++i;
        while (i < text.size() && IsBlank(text[i])) ++i;
        if (i == text.size() || (text[i] != L'"' && text[i] != L'\'')) {
            at = i;
            return L"the value of attribute \"" + name + L"\" is not in quotes";
        }
        const size_t close = text.find(text[i], i + 1);
        if (close == String::npos) {
            at = i;
            return L"the value of attribute \"" + name + L"\" is not closed";
        }
        i = close + 1;
        if (i < text.size() && !IsBlank(text[i])) {
            at = i;
            return L"no blank after the value of attribute \"" + name + L"\"";
        }
        while (i < text.size() && IsBlank(text[i])) ++i;
    }
    return {};
}

}  // namespace

// ---- TscXMLItem ----

TscXMLItem::~TscXMLItem() {
    Clear();
    if (parent_) parent_->Detach(this);
}

void TscXMLItem::Detach(TscXMLItem* child) {
    const auto at = std::find(children_.begin(), children_.end(), child);
    if (at != children_.end()) children_.erase(at);
    child->parent_ = nullptr;
}

TscXMLItem* TscXMLItem::Items(Integer index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return children_[static_cast<size_t>(index)];
}

TscXMLItem* TscXMLItem::Add() {
    auto child = std::make_unique<TscXMLItem>();
    child->parent_ = this;
    children_.push_back(child.get());
    return child.release();
}

void TscXMLItem::AddItem(TscXMLItem* item) {
    for (const TscXMLItem* above = this; above; above = above->parent_) {
        if (above == item) throw EInvalidOperation(L"An element cannot become a child of itself or of its descendants");
    }
    children_.reserve(children_.size() + 1);  // so that nothing fails after the detach
    if (item->parent_) item->parent_->Detach(item);
    item->parent_ = this;
    children_.push_back(item);
}

void TscXMLItem::InsertItem(Integer index, TscXMLItem* item) {
    const Integer count = Count() + (item->parent_ == this ? 0 : 1);
    if (index < 0 || index >= count) IndexError(index);
    AddItem(item);
    children_.pop_back();
    children_.insert(children_.begin() + index, item);
}

Integer TscXMLItem::Find(const String& name) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (NamesEqual(children_[i]->name_, name)) return static_cast<Integer>(i);
    }
    return -1;
}

TscXMLItem* TscXMLItem::FindItem(const String& name) {
    const Integer index = Find(name);
    if (index >= 0) return children_[static_cast<size_t>(index)];
    TscXMLItem* child = Add();
    child->name_ = name;
    return child;
}

String TscXMLItem::Prop(const String& name) const {
    // The name must follow a blank (or the start) and be followed by `="`.
    if (IsAscii(text_) && IsAscii(name)) {
        // Without an upper-case copy of the text.
        const size_t length = name.size();
        for (size_t at = 0; at + length + 2 <= text_.size(); ++at) {
            if ((at > 0 && !IsBlank(text_[at - 1])) || text_[at + length] != L'=' || text_[at + length + 1] != L'"' ||
                !SameText(text_.substr(at, length), name)) {
                continue;
            }
            const size_t start = at + length + 2;
            const size_t end = text_.find(L'"', start);
            if (end == String::npos) return {};
            return DecodeText(text_.substr(start, end - start));
        }
        return {};
    }
    const String text = AnsiUpperCase(L" " + text_);
    const String wanted = AnsiUpperCase(name) + L"=\"";
    if (text.size() != text_.size() + 1) return {};  // case mapping changed the length
    for (size_t at = text.find(wanted); at != String::npos; at = text.find(wanted, at + 1)) {
        if (at == 0 || !IsBlank(text[at - 1])) continue;
        const size_t start = at + wanted.size();
        const size_t end = text.find(L'"', start);
        if (end == String::npos) return {};
        return DecodeText(text_.substr(start - 1, end - start));
    }
    return {};
}

TscXMLItem* TscXMLItem::Root() {
    TscXMLItem* item = this;
    while (item->parent_) item = item->parent_;
    return item;
}

void TscXMLItem::Clear() {
    std::vector<TscXMLItem*> children;
    children.swap(children_);
    for (TscXMLItem* child : children) {
        child->parent_ = nullptr;
        delete child;
    }
}

namespace {

void CopyInto(TscXMLItem* target, const TscXMLItem* source) {
    target->SetName(source->Name());
    target->SetText(source->Text());
    target->SetData(source->Data());
    for (Integer i = 0; i < source->Count(); ++i) CopyInto(target->Add(), source->Items(i));
}

}  // namespace

void TscXMLItem::Assign(const TscXMLItem* source) {
    if (!source) {
        Clear();
        return;
    }
    // Copy first: the source may be one of the children that Clear frees.
    TscXMLItem copy;
    CopyInto(&copy, source);
    Clear();
    name_ = std::move(copy.name_);
    text_ = std::move(copy.text_);
    data_ = copy.data_;
    TakeChildren(copy);
}

void TscXMLItem::TakeChildren(TscXMLItem& source) {
    // All at once: moving them one at a time from the front would take time
    // growing with the square of their number.
    children_.reserve(children_.size() + source.children_.size());
    for (TscXMLItem* child : source.children_) {
        child->parent_ = this;
        children_.push_back(child);
    }
    source.children_.clear();
}

String EscapeText(const String& text) {
    String result;
    result.reserve(text.size());
    for (const WideChar ch : text) {
        switch (ch) {
        case L'\n':
        case L'\r':
        case L'"':
        case L'<':
        case L'>':
        case L'&': result += L"&#" + std::to_wstring(static_cast<unsigned>(ch)) + L";"; break;
        default: result += ch;
        }
    }
    return result;
}

// ---- TscXMLReader ----

struct TscXMLReader::Tag {
    String text;
    Integer line = 0;  // of the '<'
    Integer column = 0;
};

TscXMLReader::TscXMLReader(TStream* stream) : stream_(stream), size_(stream->Size()), position_(stream->Position()) {}

TscXMLReader::~TscXMLReader() {
    try {
        stream_->SetPosition(position_ - (fill_ - index_));
    } catch (...) {
        // A stream that cannot seek keeps its position.
    }
}

bool TscXMLReader::NextByte(Byte& byte) {
    if (index_ >= fill_) {
        const Int64 left = size_ - position_;
        if (left <= 0) return false;
        const Integer want = static_cast<Integer>(std::min<Int64>(left, kBufferSize));
        const Integer got = stream_->Read(buffer_, want);
        if (got <= 0) {
            size_ = position_;  // the stream ended early
            return false;
        }
        position_ += got;
        fill_ = got;
        index_ = 0;
    }
    byte = buffer_[index_++];
    return true;
}

bool TscXMLReader::ReadChar(WideChar& ch) {
    if (pendingLow_) {
        ch = pendingLow_;
        pendingLow_ = 0;
    } else {
        Byte lead;
        if (!NextByte(lead)) return false;
        if (lead < 0x80) {
            ch = lead;
        } else {
            Integer extra;
            Cardinal code;
            Cardinal minimum;
            if ((lead & 0xE0) == 0xC0) {
                extra = 1, code = lead & 0x1F, minimum = 0x80;
            } else if ((lead & 0xF0) == 0xE0) {
                extra = 2, code = lead & 0x0F, minimum = 0x800;
            } else if ((lead & 0xF8) == 0xF0) {
                extra = 3, code = lead & 0x07, minimum = 0x10000;
            } else {
                extra = -1, code = 0, minimum = 0;
            }
            bool valid = extra > 0;
            for (Integer i = 0; valid && i < extra; ++i) {
                // A byte that does not continue the sequence starts the next character.
                if (index_ >= fill_) {
                    Byte next;
                    if (!NextByte(next)) {
                        valid = false;
                        break;
                    }
                    --index_;
                }
                const Byte next = buffer_[index_];
                if ((next & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                ++index_;
                code = (code << 6) | (next & 0x3F);
            }
            if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
                ch = kReplacement;
            } else if (code >= 0x10000) {
                code -= 0x10000;
                ch = static_cast<WideChar>(0xD800 + (code >> 10));
                pendingLow_ = static_cast<WideChar>(0xDC00 + (code & 0x3FF));
            } else {
                ch = static_cast<WideChar>(code);
            }
        }
    }
    if (ch == L'\n') {
        ++line_;
        column_ = 1;
    } else {
        ++column_;
    }
    return true;
}

void TscXMLReader::Fail(Integer line, Integer column, const String& reason) const {
    String where = fileName_.empty() ? String() : L" in \"" + fileName_ + L"\"";
    throw EscXMLError(L"Invalid file format" + where + L" at line " + std::to_wstring(line) + L", column " +
                          std::to_wstring(column) + L": " + reason,
                      line, column);
}

// Skips to the next '<' and reads up to the next '>'; comments are skipped.
// False when the data ends before a tag starts.
bool TscXMLReader::ReadTag(Tag& tag) {
    WideChar ch;
    for (;;) {
        do {
            tag.line = line_;
            tag.column = column_;
            if (!ReadChar(ch)) return false;
        } while (ch != L'<');
        tag.text.clear();
        bool comment = false;
        for (;;) {
            const Integer line = line_;
            const Integer column = column_;
            if (!ReadChar(ch)) Fail(tag.line, tag.column, L"the data ends inside a tag");
            if (ch == L'>') break;
            if (ch == L'<') Fail(line, column, L"'<' inside a tag");
            tag.text += ch;
            if (tag.text.size() == 3 && tag.text == L"!--") {
                comment = true;
                break;
            }
        }
        if (!comment) return true;
        // Skip to "-->"; a comment left open runs to the end of the data.
        Integer dashes = 0;
        while (ReadChar(ch)) {
            if (ch == L'>' && dashes >= 2) break;
            dashes = ch == L'-' ? dashes + 1 : 0;
        }
    }
}

void TscXMLReader::ReadDocument(TscXMLItem* item, const String& fileName) {
    fileName_ = fileName;
    Tag tag;
    if (!ReadTag(tag) || tag.text.compare(0, 4, L"?xml") != 0) {
        Fail(tag.line, tag.column, L"the XML declaration is missing");
    }

    const auto isClosing = [](const String& name) { return name.empty() || name[0] == L'/'; };
    // Splits a tag into name and attribute text, refusing what the writer would
    // refuse: a name that would not read back as written, attributes that are
    // not `name="value"` pairs. True for an empty element. The blanks before the
    // first attribute are dropped: the writer puts one there, so each save
    // writes the same.
    const auto split = [this, &tag, &isClosing](String text, String& name, String& attributes) {
        while (!text.empty() && IsBlank(text.back())) text.pop_back();
        const auto blank = std::find_if(text.begin(), text.end(), IsBlank);
        name.assign(text.begin(), blank);
        const auto first = std::find_if_not(blank, text.end(), IsBlank);
        attributes.assign(first, text.end());
        bool empty = false;
        if (attributes.empty() && !name.empty() && name.back() == L'/') {
            name.pop_back();
            empty = true;
        } else if (!attributes.empty() && attributes.back() == L'/') {
            attributes.pop_back();
            while (!attributes.empty() && IsBlank(attributes.back())) attributes.pop_back();
            empty = true;
        }
        if (isClosing(name)) return empty;  // checked by the caller
        // The name of an opening tag not closed at once heads an element that
        // may hold children, and is written so.
        size_t fault = 0;
        const String nameReason = ElementNameFault(name, !empty, fault);
        if (!nameReason.empty()) Fail(tag.line, tag.column + 1 + static_cast<Integer>(fault), nameReason);
        const String reason = AttributesFault(attributes, fault);
        if (!reason.empty()) {
            // Line and column of the fault: count the tag's characters before it.
            Integer line = tag.line, column = tag.column + 1;
            const size_t end = static_cast<size_t>(first - text.begin()) + fault;
            for (size_t i = 0; i < end; ++i) {
                if (text[i] == L'\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            Fail(line, column, reason);
        }
        return empty;
    };
    String name;
    String attributes;
    if (!ReadTag(tag)) return;
    bool empty = split(tag.text, name, attributes);
    if (isClosing(name)) Fail(tag.line, tag.column, L"a closing tag where an element should start");
    item->SetName(name);
    item->SetText(attributes);
    if (empty) return;

    std::vector<TscXMLItem*> open{item};
    while (!open.empty()) {
        if (!ReadTag(tag)) return;  // the data ends inside an element: keep what was read
        empty = split(tag.text, name, attributes);
        if (isClosing(name)) {
            if (!NamesEqual(name, L"/" + open.back()->Name())) {
                Fail(tag.line, tag.column, L"<" + tag.text + L"> does not close <" + open.back()->Name() + L">");
            }
            if (!attributes.empty())
                Fail(tag.line, tag.column, L"the closing tag <" + tag.text + L"> holds attributes");
            open.pop_back();
            continue;
        }
        TscXMLItem* child = open.back()->Add();
        child->SetName(name);
        child->SetText(attributes);
        if (!empty) {
            if (static_cast<Integer>(open.size()) >= kMaxXMLDepth) {
                Fail(tag.line, tag.column, L"elements nest deeper than " + std::to_wstring(kMaxXMLDepth) + L" levels");
            }
            open.push_back(child);
        }
    }
}

// ---- TscXMLWriter ----

TscXMLWriter::TscXMLWriter(TStream* stream, bool indented) : stream_(stream), indented_(indented) {}

TscXMLWriter::~TscXMLWriter() = default;

void TscXMLWriter::WriteBuffer(size_t count) {
    const std::string bytes = ToUtf8(buffer_.substr(0, count));
    if (!bytes.empty()) stream_->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    buffer_.erase(0, count);
}

void TscXMLWriter::Write(const String& text) {
    buffer_ += text;
    if (buffer_.size() > static_cast<size_t>(kBufferSize)) {
        // Keep a first half of a surrogate pair for the next write, so the pair stays whole.
        size_t count = buffer_.size();
        if (buffer_.back() >= 0xD800 && buffer_.back() <= 0xDBFF) --count;
        WriteBuffer(count);
    }
}

void TscXMLWriter::Flush() { WriteBuffer(buffer_.size()); }

void TscXMLWriter::WriteLine(const String& line, Integer level) {
    if (indented_) {
        Write(String(static_cast<size_t>(level) * 2, L' ') + line + L"\r\n");
    } else {
        Write(line);
    }
}

void TscXMLWriter::WriteItem(const TscXMLItem* item, Integer level) {
    String tag = L"<" + item->Name();
    if (!item->Text().empty()) {
        if (item->Text()[0] != L' ') tag += L' ';
        tag += item->Text();
    }
    if (item->Count() == 0) {
        WriteLine(tag + L"/>", level);
        return;
    }
    WriteLine(tag + L">", level);
    for (Integer i = 0; i < item->Count(); ++i) WriteItem(item->Items(i), level + 1);
    WriteLine(L"</" + item->Name() + L">", level);
}

// ---- TscXMLDocument ----

TscXMLDocument::TscXMLDocument() : root_(std::make_unique<TscXMLItem>()) {}

TscXMLDocument::~TscXMLDocument() = default;

void TscXMLDocument::Load(TStream* stream, const String& fileName) {
    TscXMLItem loaded;
    {
        TscXMLReader reader(stream);
        reader.ReadDocument(&loaded, fileName);
    }
    root_->Clear();
    root_->SetName(loaded.Name());
    root_->SetText(loaded.Text());
    root_->TakeChildren(loaded);
}

void TscXMLDocument::LoadFromStream(TStream* stream) { Load(stream, String()); }

namespace {

// A tag needs a name: the reader takes a nameless one for the end of its
// parent's children. Its name and text must read back as written: the reader
// refuses what is not attributes and would split or drop a name.
void CheckItems(const TscXMLItem* item) {
    std::vector<const TscXMLItem*> pending{item};
    while (!pending.empty()) {
        const TscXMLItem* next = pending.back();
        pending.pop_back();
        size_t at = 0;
        const String nameFault = ElementNameFault(next->Name(), next->Count() > 0, at);
        if (!nameFault.empty())
            throw EInvalidOperation(L"The XML element <" + next->Name() + L"> cannot be written: " + nameFault);
        const String& text = next->Text();
        const String attributes(std::find_if_not(text.begin(), text.end(), IsBlank), text.end());
        const String reason = AttributesFault(attributes, at);
        if (!reason.empty())
            throw EInvalidOperation(L"The XML element <" + next->Name() + L"> cannot be written: " + reason);
        for (Integer i = 0; i < next->Count(); ++i) pending.push_back(next->Items(i));
    }
}

}  // namespace

void TscXMLDocument::SaveToStream(TStream* stream) const {
    // A document that holds nothing (as one that held only its declaration
    // loads) is its declaration alone.
    const bool empty = root_->Name().empty() && root_->Text().empty() && root_->Count() == 0;
    if (!empty) CheckItems(root_.get());
    TscXMLWriter writer(stream, indented_);
    writer.WriteLine(L"<?xml version=\"1.0\"?>", 0);
    if (!empty) writer.WriteItem(root_.get(), 0);
    writer.Flush();
}

void TscXMLDocument::LoadFromFile(const String& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    if (GetFileType(static_cast<HANDLE>(stream.Handle())) != FILE_TYPE_DISK) {
        throw EFOpenError(L"Cannot open file \"" + fileName + L"\". It is not a regular file");
    }
    Load(&stream, fileName);
}

void TscXMLDocument::SaveToFile(const String& fileName) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
}

void LoadXMLText(TscXMLDocument& document, const String& text) {
    TStringStream stream(ToUtf8(text));
    document.LoadFromStream(&stream);
}

String SaveXMLText(const TscXMLDocument& document) {
    TStringStream stream;
    document.SaveToStream(&stream);
    return FromUtf8(stream.DataString());
}
