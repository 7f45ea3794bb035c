/*
 * Turns report XML into a tree of elements and back, and lets marked elements keep their children
 * outside memory. ReadTag delivers one tag at a time, and ReadElement and ReadBody call each other
 * to build the tree, noting the stream offset and line of the elements they read. LoadItem seeks
 * back to such an offset to fetch the children later, while UnloadItem writes them to the
 * temporary file and frees them. Loaded, Unloadable, Offset and InTempFile together tell where the
 * children are, so a change to one has to fit the others. Attributes stay raw text that is
 * searched and patched in place.
 */
#include "report/xml/xml_document.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <cstring>

#include "framework/rtl/datetime.h"
#include "framework/rtl/float_format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/variant.h"
#include "report/support/report_utils.h"

namespace {

// Serves both as the size of one read and as the fill level above which the writer flushes.
constexpr int kBufferSize = 4096;
// Report trees are a few levels deep (report, page, band, view); deeper input is damaged.
constexpr int kMaxDepth = 256;
const char kHeader[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Folds only a to z, whatever the locale, so bytes above 127 compare exactly.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameAscii(const AnsiString& a, const AnsiString& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

// Position of `needle` (upper-case) in `hay` with ASCII case ignored; npos when none.
size_t FindUpper(const AnsiString& hay, const AnsiString& needle, size_t from = 0) {
    if (needle.size() > hay.size()) return AnsiString::npos;
    // The bound is written as a sum because a difference of unsigned sizes could wrap round below
    // zero.
    for (size_t i = from; i + needle.size() <= hay.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && UpperAscii(hay[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return AnsiString::npos;
}

// The caller's name wins, then the file name of a file stream, then the plain word "stream".
String StreamName(TStream* Stream, const String& given) {
    if (!given.empty()) return given;
    if (auto* file = dynamic_cast<TFileStream*>(Stream)) return file->FileName();
    return L"stream";
}

}  // namespace

// ---- reader ----------------------------------------------------------------------------------

// Reads tags through a 4096-byte buffer, counting lines so that errors can say where.
class TrpXMLReader {
public:
    TrpXMLReader(TStream* Stream, String Source) : stream_(Stream), source_(std::move(Source)) {
        buffer_.resize(kBufferSize);
        // Reading starts where the stream stands, and offsets are absolute stream positions, so a
        // document need not begin at 0.
        streamPos_ = stream_->Position();
        streamSize_ = stream_->Size();
    }

    void Seek(Int64 Position, Integer Line) {
        stream_->SetPosition(Position);
        streamPos_ = Position;
        // Bytes still in the buffer belong to the old position; emptying it makes Next read
        // afresh.
        bufPos_ = bufEnd_ = 0;
        line_ = Line;
        // The column is not known here, so until the next line break columns count from Position.
        column_ = 1;
    }

    // The stream itself is ahead by the bytes not yet consumed. With 4096 bytes read from position
    // 0 and 11 of them taken, this gives 4096 - 4085 = 11.
    Int64 Position() const { return streamPos_ - static_cast<Int64>(bufEnd_ - bufPos_); }
    Integer Line() const { return line_; }

    [[noreturn]] void Fail(const char* Detail) {
        // Detail is widened char by char, so it should be plain ASCII.
        throw ErpXMLError(L"Invalid file format in \"" + source_ + L"\" at line " + IntToStr(line_) + L", column " +
                          IntToStr(column_) + L": " + String(Detail, Detail + std::strlen(Detail)));
    }

    enum TTagKind { tkEnd, tkTag };

    // The next tag's collected text, without the brackets; comments are skipped.
    // tkEnd when the input ends before another '<'.
    TTagKind ReadTag(AnsiString& Tag, Int64& Start, Integer& StartLine) {
        for (;;) {
            int c;
            // Whatever stands between tags is passed over here without being kept, line breaks and
            // indentation included.
            do {
                c = Next();
                if (c < 0) return tkEnd;
            } while (c != '<');
            // The '<' has just been consumed, so one less is its own offset, which is where
            // LoadItem has to start again.
            Start = Position() - 1;
            StartLine = line_;
            Tag.clear();
            bool comment = false;
            for (;;) {
                c = Next();
                if (c < 0) Fail("the input ends inside a tag");
                // Quotes are not tracked: the first '>' ends the tag even within a value. This
                // works for written values because XMLEscape turns '<' and '>' into references.
                if (c == '>') break;
                if (c == '<') Fail("'<' inside a tag");
                Tag.push_back(static_cast<char>(c));
                // Tested as soon as three characters are in, since a comment may hold '<' and '>'
                // that would otherwise fail or end the tag early.
                if (Tag.size() == 3 && Tag == "!--") {
                    SkipComment();
                    comment = true;
                    break;
                }
            }
            if (comment) continue;
            // One trailing blank goes, so that "</page >" still matches its start tag.
            if (!Tag.empty() && Tag.back() == ' ') Tag.pop_back();
            return tkTag;
        }
    }

private:
    int Next() {
        if (bufPos_ == bufEnd_) {
            const Integer n = stream_->Read(buffer_.data(), kBufferSize);
            // An end of input and a failed read look alike to the callers, which get -1 in both
            // cases.
            if (n <= 0) return -1;
            streamPos_ += n;
            bufPos_ = 0;
            bufEnd_ = static_cast<size_t>(n);
        }
        // Through unsigned char, so that byte 255 is returned as 255 and not taken for the -1 that
        // means the end.
        const unsigned char c = static_cast<unsigned char>(buffer_[bufPos_++]);
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        return c;
    }

    void SkipComment() {
        int dashes = 0;
        for (;;) {
            const int c = Next();
            if (c < 0) Fail("the input ends inside a comment");
            if (c == '>' && dashes >= 2) return;
            // Another character resets the count, so "- ->" does not close a comment, while "--->"
            // does, having three dashes before the '>'.
            dashes = c == '-' ? dashes + 1 : 0;
        }
    }

    // Not owned; it has to outlive the reader.
    TStream* stream_;
    String source_;
    std::vector<char> buffer_;
    size_t bufPos_ = 0;
    size_t bufEnd_ = 0;
    // Stream position just after the last byte in the buffer, not of the next byte to be handed
    // out.
    Int64 streamPos_ = 0;
    Int64 streamSize_ = 0;
    Integer line_ = 1;
    Integer column_ = 1;
};

namespace {

void SplitTag(const AnsiString& Tag, AnsiString& Name, AnsiString& Text) {
    // Only the first blank separates. Further blanks stay at the front of Text, and a tag that
    // begins with a blank gets an empty name, which ReadElement rejects.
    const size_t blank = Tag.find(' ');
    if (blank == AnsiString::npos) {
        Name = Tag;
        Text.clear();
    } else {
        Name = Tag.substr(0, blank);
        Text = Tag.substr(blank + 1);
    }
}

void ReadBody(TrpXMLReader& Reader, TrpXMLItem* Item, bool LoadAll, int Depth);

// Reads one element whose tag has just been read into Item.
void ReadElement(TrpXMLReader& Reader, TrpXMLItem* Item, const AnsiString& Tag, Int64 Start, Integer Line, bool LoadAll,
                 int Depth) {
    if (Depth > kMaxDepth) Reader.Fail("elements nest too deep");
    SplitTag(Tag, Item->Name, Item->Text);
    Item->Offset = Start;
    Item->Line = Line;
    if (Item->Name.empty()) Reader.Fail("a tag without a name");
    if (Item->Name[0] == '?' || Item->Name[0] == '!') Reader.Fail("a declaration where an element was expected");
    bool empty = false;
    // The slash of an empty element sits in Name for "<a/>" but at the end of Text for "<a
    // b="1"/>" or "<a />", so both places are looked at.
    if (Item->Name.back() == '/') {
        Item->Name.pop_back();
        empty = true;
    } else if (!Item->Text.empty() && Item->Text.back() == '/') {
        Item->Text.pop_back();
        empty = true;
    }
    // The body is read even for an element about to be left out: that is how its end tag is found,
    // and damage inside it shows up on the first load.
    if (!empty) ReadBody(Reader, Item, LoadAll, Depth);
    // The marker ld="0": the element may stay in the stream until it is used.
    const size_t marker = FindUpper(Item->Text, "LD=\"0\"");
    if (marker != AnsiString::npos) {
        Item->Text.erase(marker, 6);
        // Marked it stays, so that it is written as it was read.
        Item->Unloadable = true;
        if (!LoadAll) {
            // Frees the children just read; Offset and Line, set above, are what LoadItem needs to
            // read them again.
            Item->Clear();
            Item->Loaded = false;
        }
    }
}

void ReadBody(TrpXMLReader& Reader, TrpXMLItem* Item, bool LoadAll, int Depth) {
    AnsiString tag;
    for (;;) {
        Int64 start;
        Integer line;
        if (Reader.ReadTag(tag, start, line) == TrpXMLReader::tkEnd) Reader.Fail("the input ends before an end tag");
        // An empty tag "<>" also comes here, and fails below because Item has a name.
        if (tag.empty() || tag[0] == '/') {
            if (!SameAscii(tag.substr(tag.empty() ? 0 : 1), Item->Name)) Reader.Fail("an end tag does not match");
            return;
        }
        // The new child hangs in the tree before it is read, so when reading raises, it is freed
        // with the rest of the tree.
        ReadElement(Reader, Item->Add(), tag, start, line, LoadAll, Depth + 1);
    }
}

// ---- writer ----------------------------------------------------------------------------------

class TrpXMLWriter {
public:
    TrpXMLWriter(TStream* Stream, bool AutoIndent) : stream_(Stream), autoIndent_(AutoIndent) {}

    void WriteLine(const AnsiString& Line, int Level) {
        if (autoIndent_) out_.append(static_cast<size_t>(Level), ' ');
        out_ += Line;
        if (autoIndent_) out_ += "\r\n";
        // Checked only after a whole line is added, so a single write can be longer than the
        // buffer size.
        if (out_.size() > kBufferSize) Flush();
    }

    // Has to be called after the last line: there is no destructor to write what is still
    // collected.
    void Flush() {
        if (!out_.empty()) stream_->WriteBuffer(out_.data(), static_cast<Integer>(out_.size()));
        out_.clear();
    }

private:
    TStream* stream_;
    bool autoIndent_;
    AnsiString out_;
};

AnsiString StartTag(const TrpXMLItem* Item, bool Empty) {
    AnsiString s = "<" + Item->Name;
    if (!Item->Text.empty() || Item->Unloadable) {
        // Text read from a tag with several blanks already starts with one, and then no other is
        // added.
        if (Item->Text.empty() || Item->Text[0] != ' ') s += ' ';
        s += Item->Text;
        if (Item->Unloadable) s += "ld=\"0\"";
    }
    s += Empty ? "/>" : ">";
    return s;
}

}  // namespace

// ---- elements --------------------------------------------------------------------------------

TrpXMLItem::~TrpXMLItem() {
    Clear();
    Detach();
}

void TrpXMLItem::Detach() {
    if (!Parent) return;
    auto& list = Parent->items_;
    // Children are usually freed last first, so search from the back.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i] == this) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    Parent = nullptr;
}

void TrpXMLItem::Clear() {
    std::vector<TrpXMLItem*> items;
    // The list is emptied and each Parent cut before the deletes, so a child's destructor finds
    // nothing to detach from and does not touch a list being walked.
    items.swap(items_);
    for (TrpXMLItem* item : items) {
        item->Parent = nullptr;
        delete item;
    }
    if (Unloadable) Loaded = false;
}

TrpXMLItem* TrpXMLItem::Items(int Index) const {
    if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return items_[static_cast<size_t>(Index)];
}

TrpXMLItem* TrpXMLItem::Add() {
    // Owned by this element, which frees it in Clear.
    auto* item = new TrpXMLItem;
    item->Parent = this;
    items_.push_back(item);
    return item;
}

void TrpXMLItem::AddItem(TrpXMLItem* Item) { InsertItem(Count(), Item); }

void TrpXMLItem::InsertItem(int Index, TrpXMLItem* Item) {
    // Walks from this element up to the root, so both the element itself and its ancestors are
    // refused; a cycle would make freeing and writing recurse without end.
    for (const TrpXMLItem* p = this; p; p = p->Parent)
        if (p == Item) throw EInvalidOperation(L"An element cannot contain itself");
    // Must come before the clamp, as Item may already be a child here. Moving the first of three
    // children to Index 3 leaves two, so the clamp gives 2 and Item goes last.
    Item->Detach();
    Index = std::clamp(Index, 0, Count());
    items_.insert(items_.begin() + Index, Item);
    // From here on this element deletes Item, so Item must have been made with new.
    Item->Parent = this;
}

int TrpXMLItem::Find(const AnsiString& Name) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameAscii(items_[i]->Name, Name)) return static_cast<int>(i);
    return -1;
}

TrpXMLItem* TrpXMLItem::FindItem(const AnsiString& Name) {
    // Looks only at children in memory. On an element that is not Loaded, call LoadItem first: a
    // child added before that is freed when LoadItem replaces the list.
    const int i = Find(Name);
    if (i >= 0) return items_[static_cast<size_t>(i)];
    TrpXMLItem* item = Add();
    item->Name = Name;
    return item;
}

int TrpXMLItem::IndexOf(const TrpXMLItem* Item) const {
    const auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

namespace {

// The place of attribute Name's value in Text: start of the value and its end
// (the closing quote); false when there is none.
bool FindAttribute(const AnsiString& Text, const AnsiString& Name, size_t& ItemStart, size_t& ValueStart,
                   size_t& ValueEnd) {
    // The leading blank in the key keeps "b" from matching the end of "ab"; the blank put before
    // Text lets the first attribute match as well.
    AnsiString key = " ";
    for (char c : Name) key += UpperAscii(c);
    key += "=\"";
    const AnsiString hay = " " + Text;
    const size_t at = FindUpper(hay, key);
    if (at == AnsiString::npos) return false;
    ItemStart = at;  // in Text: the item begins at at (hay has one blank more)
    // Less one for the extra blank in hay. For Name "b" in a="1" b="2", the key is 4 long and at
    // is 6, so the item starts at 6 and the value at 6 + 4 - 1 = 9.
    ValueStart = at + key.size() - 1;
    const size_t quote = Text.find('"', ValueStart);
    // Without a closing quote the value runs to the end of Text.
    ValueEnd = quote == AnsiString::npos ? Text.size() : quote;
    return true;
}

}  // namespace

AnsiString TrpXMLItem::Attribute(const AnsiString& Name) const {
    size_t item, start, end;
    if (!FindAttribute(Text, Name, item, start, end)) return {};
    // The search for the closing quote works on raw text, so unescaping has to wait until the
    // value is cut out.
    return XMLUnescape(Text.substr(start, end - start));
}

void TrpXMLItem::SetAttribute(const AnsiString& Name, const AnsiString& Value) {
    const AnsiString entry = Name + "=\"" + XMLEscape(Value) + "\"";
    size_t item, start, end;
    if (FindAttribute(Text, Name, item, start, end)) {
        // Takes the closing quote along, if there is one, because entry brings its own.
        const size_t stop = end < Text.size() ? end + 1 : end;
        Text.replace(item, stop - item, entry);
        return;
    }
    if (!Text.empty() && Text.back() != ' ') Text += ' ';
    Text += entry;
}

// ---- document --------------------------------------------------------------------------------

TrpXMLDocument::TrpXMLDocument() : root_(std::make_unique<TrpXMLItem>()) {}

TrpXMLDocument::~TrpXMLDocument() { DeleteTempFile(); }

void TrpXMLDocument::Clear() {
    root_->Clear();
    root_->Name.clear();
    root_->Text.clear();
    backing_ = nullptr;
    DeleteTempFile();
}

// Asks temp_ and not tempName_, since a failed creation can leave a name behind without a file.
String TrpXMLDocument::TempFileName() const { return temp_ ? tempName_ : String(); }

void TrpXMLDocument::CreateTempFile() {
    if (temp_) return;
    const String dir = TempDir.substr(0, 64);
    // The leading :: is needed, as the member function TempFileName hides the global one.
    tempName_ = ::TempFileName(dir);
    temp_ = std::make_unique<TFileStream>(tempName_, fmCreate);
}

void TrpXMLDocument::DeleteTempFile() {
    if (!temp_) return;
    // The stream is released before the delete, since Windows does not normally delete a file that
    // is still open.
    temp_.reset();
    DeleteFileW(tempName_.c_str());
    tempName_.clear();
}

TStream* TrpXMLDocument::SourceOf(const TrpXMLItem* Item) const {
    // Null when there is no such stream, which LoadItem checks before it reads.
    return Item->InTempFile ? static_cast<TStream*>(temp_.get()) : backing_;
}

void TrpXMLDocument::LoadFromStream(TStream* Stream, bool AllowPartialLoading) {
    const String source = StreamName(Stream, SourceName);
    TrpXMLReader reader(Stream, source);
    AnsiString tag;
    Int64 start;
    Integer line;
    // The header has to be the first tag, comments aside, and "?xml" is matched in lower case
    // only.
    if (reader.ReadTag(tag, start, line) == TrpXMLReader::tkEnd || tag.compare(0, 4, "?xml") != 0)
        reader.Fail("the \"<?xml\" header is missing");
    if (reader.ReadTag(tag, start, line) == TrpXMLReader::tkEnd) reader.Fail("the document has no root element");
    if (tag.empty() || tag[0] == '/') reader.Fail("an end tag where the root element was expected");
    auto root = std::make_unique<TrpXMLItem>();
    // Reading stops at the root's end tag, but the stream was read in blocks and may be left
    // standing beyond it.
    ReadElement(reader, root.get(), tag, start, line, !AllowPartialLoading, 0);
    // Everything read: take it.
    DeleteTempFile();
    root_ = std::move(root);
    // After a full load no element needs the stream again, so the pointer is dropped and the
    // caller may close it.
    backing_ = AllowPartialLoading ? Stream : nullptr;
    backingName_ = source;
}

void TrpXMLDocument::LoadItem(TrpXMLItem* Item) {
    if (Item->Loaded || !Item->Unloadable) return;
    TStream* stream = SourceOf(Item);
    if (!stream) return;
    TrpXMLReader reader(stream, Item->InTempFile ? tempName_ : backingName_);
    reader.Seek(Item->Offset, Item->Line);
    AnsiString tag;
    Int64 start;
    Integer line;
    if (reader.ReadTag(tag, start, line) == TrpXMLReader::tkEnd) reader.Fail("the element is missing");
    // Read into a separate element first, so that an error leaves Item as it was. Only the
    // children are taken over: Item keeps its own Name and Text, with attributes changed in the
    // meantime.
    TrpXMLItem fresh;
    ReadElement(reader, &fresh, tag, start, line, true, 0);
    // Catches a stream whose content has changed or moved since the offset was noted.
    if (!SameAscii(fresh.Name, Item->Name)) reader.Fail("another element stands at the element's place");
    Item->Clear();
    while (fresh.Count() > 0) Item->AddItem(fresh.Items(0));
    // Set after Clear, which has marked an Unloadable element as not Loaded.
    Item->Loaded = true;
    Item->InTempFile = false;
}

namespace {

void WriteItem(TrpXMLWriter& Writer, TrpXMLDocument& Doc, TrpXMLItem* Item, int Level, bool Indent) {
    // Noted before LoadItem, which changes Loaded and InTempFile; the end of the function puts
    // them back.
    const bool reload = !Item->Loaded && Item->Unloadable;
    const bool inTemp = Item->InTempFile;
    const Int64 offset = Item->Offset;
    const Integer line = Item->Line;
    if (reload) Doc.LoadItem(Item);
    // Counted only after the children are loaded; otherwise an element left out would be written
    // as an empty one.
    const bool empty = Item->Count() == 0;
    Writer.WriteLine(StartTag(Item, empty), Indent ? Level : 0);
    for (int i = 0; i < Item->Count(); ++i) WriteItem(Writer, Doc, Item->Items(i), Level + 2, Indent);
    if (!empty) Writer.WriteLine("</" + Item->Name + ">", Indent ? Level : 0);
    if (reload && Item->Loaded) {
        // Back to where it was: its content stays where it is kept.
        Item->Clear();
        Item->Loaded = false;
        Item->InTempFile = inTemp;
        Item->Offset = offset;
        Item->Line = line;
    }
}

}  // namespace

void TrpXMLDocument::SaveToStream(TStream* Stream) {
    TrpXMLWriter writer(Stream, AutoIndent);
    writer.WriteLine(kHeader, 0);
    WriteItem(writer, *this, root_.get(), 0, AutoIndent);
    writer.Flush();
}

void TrpXMLDocument::UnloadItem(TrpXMLItem* Item) {
    // An element already out has no children in memory, and writing it again would gain nothing.
    if (!Item->Loaded || !Item->Unloadable) return;
    CreateTempFile();
    const Int64 offset = temp_->Seek(0, soEnd);
    // Lines in the temporary file count from its start; the element's own does not matter.
    TrpXMLWriter writer(temp_.get(), false);
    const bool unloadable = Item->Unloadable;
    Item->Unloadable = false;  // written plainly: read back whole
    TScopeExit restore([&] { Item->Unloadable = unloadable; });
    WriteItem(writer, *this, Item, 0, false);
    writer.Flush();
    // Unloadable is still false at this point, because restore runs only when the function
    // returns. Clear therefore leaves Loaded alone, and the next line has to reset it.
    Item->Clear();
    Item->Loaded = false;
    Item->Offset = offset;
    Item->Line = 1;
    Item->InTempFile = true;
}

// ---- text routines ---------------------------------------------------------------------------

void XMLEscapeTo(AnsiString& Out, std::string_view Text) {
    // Escaping the quote keeps a value findable by its closing quote, and escaping '<' and '>'
    // keeps ReadTag from stopping inside it.
    for (char c : Text) {
        switch (c) {
        case '\0': Out += "&#0;"; break;  // kept a character, not a byte that ends texts
        case '\n': Out += "&#10;"; break;
        case '\r': Out += "&#13;"; break;
        case '"': Out += "&#34;"; break;
        case '&': Out += "&#38;"; break;
        case '<': Out += "&#60;"; break;
        case '>': Out += "&#62;"; break;
        default: Out += c;
        }
    }
}

AnsiString XMLEscape(std::string_view Text) {
    AnsiString out;
    // Room for a few references: 80 bytes reserve 80 + 10 + 8 = 98, and each escaped byte takes 3
    // or 4 more than it had.
    out.reserve(Text.size() + Text.size() / 8 + 8);
    XMLEscapeTo(out, Text);
    return out;
}

namespace {

// Reads the character references of Text; Out, when given, gets the text they stand for.
void Unescape(std::string_view Text, AnsiString* Out) {
    for (size_t i = 0; i < Text.size(); ++i) {
        const char c = Text[i];
        if (c == '&' && Text.compare(i, 2, "&#") == 0) {
            const size_t semi = Text.find(';', i + 2);
            // "&#;" and a "&#" with no semicolon after it are not treated as references and stay
            // as they are.
            if (semi != std::string_view::npos && semi > i + 2) {
                unsigned code = 0;
                for (size_t k = i + 2; k < semi; ++k) {
                    // At most three digits, so code cannot overflow: "&#065;" is taken as 65,
                    // while "&#0065;" raises.
                    if (Text[k] < '0' || Text[k] > '9' || semi - (i + 2) > 3)
                        throw ErpXMLError(L"Invalid file format: bad character reference \"" +
                                          AnsiToString(AnsiString(Text.substr(i, std::min<size_t>(semi - i + 1, 16)))) +
                                          L"\"");
                    code = code * 10 + static_cast<unsigned>(Text[k] - '0');
                }
                // Three digits reach 999, so "&#300;" passes the digit check and is stopped here.
                if (code > 255)
                    throw ErpXMLError(L"Invalid file format: character reference beyond one byte \"" +
                                      AnsiToString(AnsiString(Text.substr(i, semi - i + 1))) + L"\"");
                if (Out) *Out += static_cast<char>(code);
                // Continues after the semicolon, so the result is not decoded again: "&#38;#10;"
                // gives the text "&#10;" and not a line feed.
                i = semi;
                continue;
            }
        } else if (c == '&' && Text.compare(i, 6, "&quot;") == 0) {
            if (Out) *Out += '"';
            // Five here and one from the loop skip the six characters of "&quot;".
            i += 5;
            continue;
        }
        if (Out) *Out += c;
    }
}

}  // namespace

AnsiString XMLUnescape(std::string_view Text) {
    if (Text.find('&') == std::string_view::npos) return AnsiString(Text);
    AnsiString out;
    // Enough for the whole result, as a reference is always longer than the one byte it stands
    // for.
    out.reserve(Text.size());
    Unescape(Text, &out);
    return out;
}

void XMLCheckEscapes(std::string_view Text) {
    // Runs the same routine as XMLUnescape with no output, so the two cannot differ in what they
    // reject.
    if (Text.find('&') != std::string_view::npos) Unescape(Text, nullptr);
}
