// TStrings as one text: lines, delimited lists and files.
#include <memory>

#include "framework/rtl/codepage.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/text_file_encoding.h"

namespace {

bool IsBlank(WideChar ch) { return ch <= L' '; }

}  // namespace

// The last line gets its CR LF too, so a list with one empty line gives "\r\n" and stays distinct
// from an empty list, which gives an empty text.
String TStrings::GetTextStr() const {
    String text;
    for (Integer i = 0; i < GetCount(); ++i) {
        text += Get(i);
        text += L"\r\n";
    }
    return text;
}

// A break at the very end adds no further line, so the result of GetTextStr does not grow by an
// empty line; "a\r\n\r\nb" gives "a", "" and "b".
void TStrings::SetTextStr(const String& text) {
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != L'\r' && text[end] != L'\n') ++end;
        Add(text.substr(start, end - start));
        // Testing CR first and LF second takes the pair as one break, and also accepts either one
        // alone.
        if (end < text.size() && text[end] == L'\r') ++end;
        if (end < text.size() && text[end] == L'\n') ++end;
        start = end;
    }
}

String TStrings::DelimitedText() const { return JoinDelimited(delimiter_, quoteChar_); }

void TStrings::SetDelimitedText(const String& text) { SplitDelimited(text, delimiter_, quoteChar_); }

String TStrings::CommaText() const { return JoinDelimited(L',', L'"'); }

void TStrings::SetCommaText(const String& text) { SplitDelimited(text, L',', L'"'); }

String TStrings::JoinDelimited(WideChar delimiter, WideChar quote) const {
    String text;
    for (Integer i = 0; i < GetCount(); ++i) {
        const String line = Get(i);
        // An empty item must be quoted: a list of just that item would otherwise give an empty
        // text, which splits into no items.
        bool quoted = line.empty();
        for (WideChar ch : line) {
            // SplitDelimited ends an unquoted item at a blank as well as at the delimiter, so both
            // force quotes.
            if (IsBlank(ch) || ch == delimiter || ch == quote) {
                quoted = true;
                break;
            }
        }
        if (i > 0) text += delimiter;
        if (!quoted) {
            text += line;
            continue;
        }
        text += quote;
        for (WideChar ch : line) {
            if (ch == quote) text += quote;
            text += ch;
        }
        text += quote;
    }
    return text;
}

// Blanks separate items just as the delimiter does: with a comma, the text a b,"c,d" gives three
// items, a, b and c,d.
void TStrings::SplitDelimited(const String& text, WideChar delimiter, WideChar quote) {
    BeginUpdate();
    TScopeExit endUpdate([&] { EndUpdate(); });
    Clear();
    size_t at = 0;
    const size_t size = text.size();
    auto skipBlanks = [&] {
        while (at < size && IsBlank(text[at])) ++at;
    };
    skipBlanks();
    while (at < size) {
        String item;
        if (text[at] == quote) {
            ++at;
            // A quote that is not closed takes the rest of the text as its item.
            while (at < size) {
                if (text[at] == quote) {
                    if (at + 1 < size && text[at + 1] == quote) {
                        item += quote;
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                item += text[at++];
            }
        } else {
            // If `at` already stands on a delimiter the item is empty, so "a,,b" keeps its middle
            // item.
            const size_t start = at;
            while (at < size && !IsBlank(text[at]) && text[at] != delimiter) ++at;
            item = text.substr(start, at - start);
        }
        Add(item);
        skipBlanks();
        if (at < size && text[at] == delimiter) {
            ++at;
            skipBlanks();
            // A delimiter at the very end ends an empty last item.
            if (at >= size) Add(String());
        }
    }
}

void TStrings::LoadFromStream(TStream* stream) {
    // Loads from the current position on, and treats a position past the end as no data.
    const Int64 size = stream->Size() - stream->Position();
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    // Kept so that SaveToStream encodes with what was detected here.
    fileEncoding_ = DetectTextFileEncoding(bytes);
    SetTextStr(DecodeTextFileBytes(bytes));
}

void TStrings::LoadFromFile(const String& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

void TStrings::SaveToStream(TStream* stream) const {
    const std::string bytes = EncodeTextFile(GetTextStr(), fileEncoding_);
    stream->WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
}

void TStrings::SaveToFile(const String& fileName) const {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(&stream);
}
