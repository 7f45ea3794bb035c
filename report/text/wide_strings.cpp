/*
 * Keeps a list of lines, each with an object pointer, and converts it to and from a single text,
 * other string lists, files, streams and form properties. Loading from a file or stream goes
 * through LoadFrom, which decodes the bytes and leaves the cutting into lines to SetText; saving
 * joins the lines with Text. The loading paths build their result in a local list and move it into
 * lines_ at the end, so a failure on the way leaves the old lines standing. Only Assign, AssignTo
 * and AddStrings carry the object pointers along; text, streams and form properties hold the
 * strings alone.
 */
#include "report/text/wide_strings.h"

#include <climits>

#include "framework/rtl/codepage.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"

QV_DEFINE_CLASS(TWideStrings) {}

TWideStrings::~TWideStrings() { Clear(); }

// Reading outside the list gives an empty string, whereas SetStrings and Delete throw and
// SetObjects does nothing.
String TWideStrings::Strings(Integer Index) const {
    if (Index < 0 || Index >= Count()) return {};
    return lines_[static_cast<size_t>(Index)].Str;
}

// An Index equal to Count() is allowed and appends. A line that is replaced keeps its object.
void TWideStrings::SetStrings(Integer Index, const String& Value) {
    if (Index < 0 || Index > Count()) throw Exception(L"Wide String Out of Bounds");
    if (Index == Count())
        Add(Value);
    else
        lines_[static_cast<size_t>(Index)].Str = Value;
}

TObject* TWideStrings::Objects(Integer Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return lines_[static_cast<size_t>(Index)].Object;
}

void TWideStrings::SetObjects(Integer Index, TObject* Value) {
    if (Index < 0 || Index >= Count()) return;
    lines_[static_cast<size_t>(Index)].Object = Value;
}

Integer TWideStrings::Add(const String& Value) { return AddObject(Value, nullptr); }

Integer TWideStrings::AddObject(const String& Value, TObject* Object) {
    lines_.push_back(TWString{Value, Object});
    return Count() - 1;
}

void TWideStrings::Delete(Integer Index) {
    if (Index < 0 || Index >= Count()) throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    lines_.erase(lines_.begin() + Index);
}

// The comparison is exact, case included, and the first of several equal lines is found.
Integer TWideStrings::IndexOf(const String& Value) const {
    for (Integer i = 0; i < Count(); ++i) {
        if (lines_[static_cast<size_t>(i)].Str == Value) return i;
    }
    return -1;
}

void TWideStrings::Clear() { lines_.clear(); }

void TWideStrings::AddStrings(const TWideStrings* Strings) {
    if (Strings == this) {
        // A vector must not be given its own range to insert, since growing may move the elements
        // being read; hence the copy.
        const std::vector<TWString> copy = lines_;
        lines_.insert(lines_.end(), copy.begin(), copy.end());
        return;
    }
    lines_.insert(lines_.end(), Strings->lines_.begin(), Strings->lines_.end());
}

// The last line gets its CR LF too, so a list with one empty line gives a text that differs from
// that of an empty list.
String TWideStrings::Text() const {
    String text;
    for (const TWString& line : lines_) {
        text += line.Str;
        text += L"\r\n";
    }
    return text;
}

// Replaces all lines, and the new ones have no objects. A break at the very end starts no further
// line: a, CR LF, b gives two lines with or without a closing CR LF, and an empty Value gives
// none.
void TWideStrings::SetText(const String& Value) {
    constexpr WideChar kLineSeparator = 0x2028;
    std::vector<TWString> lines;
    size_t at = 0;
    const size_t size = Value.size();
    while (at < size) {
        const size_t start = at;
        while (at < size && Value[at] != L'\r' && Value[at] != L'\n' && Value[at] != kLineSeparator) ++at;
        lines.push_back(TWString{Value.substr(start, at - start), nullptr});
        // One break takes at most one of each character, in this order. CR LF is therefore a
        // single break, while LF LF is two and leaves an empty line between them.
        if (at < size && Value[at] == L'\r') ++at;
        if (at < size && Value[at] == L'\n') ++at;
        if (at < size && Value[at] == kLineSeparator) ++at;
    }
    lines_ = std::move(lines);
}

// A null Source matches neither cast and is passed on to the inherited Assign. Assigning a list to
// itself changes nothing.
void TWideStrings::Assign(TPersistent* Source) {
    if (auto* wide = dynamic_cast<TWideStrings*>(Source)) {
        if (wide == this) return;
        lines_ = wide->lines_;
        return;
    }
    if (auto* strings = dynamic_cast<TStrings*>(Source)) {
        // The platform's lists hold UTF-16 text already: nothing to widen.
        std::vector<TWString> lines;
        lines.reserve(static_cast<size_t>(strings->Count()));
        for (Integer i = 0; i < strings->Count(); ++i)
            lines.push_back(TWString{strings->Strings(i), strings->Objects(i)});
        lines_ = std::move(lines);
        return;
    }
    inherited::Assign(Source);
}

void TWideStrings::AssignTo(TPersistent* Dest) {
    if (auto* wide = dynamic_cast<TWideStrings*>(Dest)) {
        // Handing over to Assign keeps the copying between two such lists in one place.
        wide->Assign(this);
        return;
    }
    if (auto* strings = dynamic_cast<TStrings*>(Dest)) {
        strings->BeginUpdate();
        // The guard pairs EndUpdate with BeginUpdate even when Clear or AddObject throws.
        TScopeExit endUpdate([strings] { strings->EndUpdate(); });
        strings->Clear();
        for (const TWString& line : lines_) strings->AddObject(line.Str, line.Object);
        return;
    }
    inherited::AssignTo(Dest);
}

// ---- files and streams -------------------------------------------------------------------------

void TWideStrings::LoadFromFile(const String& FileName) {
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFrom(&stream, FileName);
}

void TWideStrings::SaveToFile(const String& FileName) const {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TWideStrings::LoadFromStream(TStream* Stream) { LoadFrom(Stream, L"Stream"); }

// Reads from the stream's current position to its end, so text that starts further in works as
// well. Source only names the origin in error messages, whose byte positions count from the start
// of the stream.
void TWideStrings::LoadFrom(TStream* Stream, const String& Source) {
    const Int64 start = Stream->Position();
    const Int64 size = Stream->Size() - start;
    auto refuse = [&](const String& What, Int64 Position) {
        throw EReadError(Source + L": " + What + L" at byte " + IntToStr(Position));
    };
    if (size <= 0) {
        // Nothing left to read is a valid empty text, not an error.
        Clear();
        return;
    }
    // Read takes its count as an Integer, so a larger size could not be passed on intact.
    if (size > INT_MAX) refuse(L"text too large", start);
    // Read first, so that a failed read changes nothing.
    AnsiString bytes(static_cast<size_t>(size), '\0');
    const Integer read = Stream->Read(bytes.data(), static_cast<Integer>(size));
    // The position reported is where the data ran out; a negative result counts as nothing read.
    if (read != static_cast<Integer>(size)) refuse(L"text cut short", start + (read > 0 ? read : 0));
    String text;
    if (size > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // After the two mark bytes each character needs a pair. With start 0 and size 7, five
        // bytes remain and the unpaired one is at byte 6.
        if ((size - 2) % 2 != 0) refuse(L"UTF-16 text cut short", start + size - 1);
        text.resize(static_cast<size_t>((size - 2) / 2));
        for (size_t i = 0; i < text.size(); ++i) {
            // The low byte comes first: 41 04 becomes 0x0441. Without the casts to unsigned char,
            // a byte of 80 or more could be sign-extended and spoil the other half.
            text[i] = static_cast<WideChar>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                            (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        }
    } else {
        text = AnsiToString(bytes);
    }
    SetText(text);
}

void TWideStrings::SaveToStream(TStream* Stream) const {
    const String text = Text();
    AnsiString bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    // An empty list has no bytes, and the stream is then left untouched.
    if (!bytes.empty()) Stream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

// ---- form streaming ----------------------------------------------------------------------------

void TWideStrings::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // Both read the whole list first, so that a damaged list changes nothing.
    auto readList = [this](TReader* Reader) {
        std::vector<TWString> lines;
        Reader->ReadListBegin();
        while (!Reader->EndOfList()) lines.push_back(TWString{Reader->ReadString(), nullptr});
        Reader->ReadListEnd();
        lines_ = std::move(lines);
    };
    // The list is written under this name only, as UTF-8 strings, and only when it has lines.
    Filer->DefineProperty(
        L"UTF8", readList,
        [this](TWriter* Writer) {
            Writer->WriteListBegin();
            for (const TWString& line : lines_) Writer->WriteByteString(ToUtf8(line.Str));
            Writer->WriteListEnd();
        },
        Count() > 0);
    // Accepted when reading but not written: there is no writer and the last argument is false. It
    // shares readList, so whichever of the two properties is read replaces the whole list.
    Filer->DefineProperty(L"Strings", readList, nullptr, false);
}
