/*
 * Writes and reads a report's collections in one of two stream forms. Writing picks the form from
 * the report's SerializerWriting flag, while reading goes by the next value in the stream, so it
 * does not depend on that flag. The XML form hands the items' text to a TrpXMLSerializer; the
 * binary form is followed by a pass that decodes marked characters in the items' string
 * properties.
 */
#include "report/model/collection_streaming.h"

#include <memory>

#include "framework/rtl/collection.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/variant.h"
#include "report/model/report.h"
#include "report/model/xml_serializer.h"
#include "report/xml/xml_document.h"

namespace {

// A text with the marker byte 1 before characters standing for c + 128, as the
// bytes of the report code page they stand for; unchanged when it holds no
// marker or a character beyond ASCII.
String DecodeMarkedText(const String& Text) {
    // For example, byte 1 followed by 'i' (0x69) becomes the single byte 0xE9, which the report
    // code page then turns into a character. A marker at the very end has nothing to shift and is
    // kept as it is.
    if (Text.find(L'\x01') == String::npos) return Text;
    AnsiString bytes;
    for (size_t i = 0; i < Text.size(); ++i) {
        const WideChar c = Text[i];
        // One character beyond ASCII means the text is already wide, so the whole original is
        // returned and the bytes gathered so far are dropped.
        if (c >= 0x80) return Text;
        if (c == 1 && i + 1 < Text.size() && Text[i + 1] < 0x80) {
            bytes += static_cast<char>(Text[++i] + 0x80);
        } else {
            bytes += static_cast<char>(c);
        }
    }
    return ReportBytesToString(bytes);
}

void DecodeMarkedStrings(TCollection* Collection) {
    for (int i = 0; i < Collection->Count(); ++i) {
        TCollectionItem* item = Collection->Items(i);
        for (const TPropInfo* prop : item->ClassType()->Properties()) {
            if (!prop->Readable || !prop->Writable) continue;
            if (prop->Kind() == tkString) {
                const String text = prop->GetStr(item);
                const String decoded = DecodeMarkedText(text);
                // Setters run only for text that really changed, so untouched properties see no
                // needless assignment.
                if (decoded != text) prop->SetStr(item, decoded);
            } else if (prop->Kind() == tkVariant) {
                const Variant value = prop->GetVariant(item);
                if (!VarIsStr(value)) continue;
                const String text = value.AsString();
                const String decoded = DecodeMarkedText(text);
                if (decoded != text) prop->SetVariant(item, Variant(decoded));
            }
        }
    }
}

}  // namespace

void WriteCollection(TCollection* Collection, TWriter* Writer, TrpReport* Report) {
    if (!Report || !Report->SerializerWriting) {
        Writer->WriteCollection(Collection);
        return;
    }
    TrpXMLSerializer serializer(nullptr);
    serializer.Owner = Report;
    // Two items give an outer list holding two inner lists of one byte string each. ReadCollection
    // relies on this nesting to find where an item ends.
    Writer->WriteListBegin();
    for (int i = 0; i < Collection->Count(); ++i) {
        Writer->WriteListBegin();
        Writer->WriteByteString(serializer.PropertyText(Collection->Items(i)));
        Writer->WriteListEnd();
    }
    Writer->WriteListEnd();
}

void ReadCollection(TCollection* Collection, TReader* Reader, TrpReport* Report) {
    if (Reader->NextValue() == vaCollection) {
        // NextValue only looks ahead; the marker has to be consumed before the collection's
        // contents are read.
        Reader->ReadValue();
        Reader->ReadCollection(Collection);
        DecodeMarkedStrings(Collection);
        return;
    }
    TrpXMLSerializer* serializer = Report ? Report->CurrentReader() : nullptr;
    std::unique_ptr<TrpXMLSerializer> own;
    if (!serializer) {
        own = std::make_unique<TrpXMLSerializer>(nullptr);
        serializer = own.get();
    }
    // Declared after own, so it runs before own is destroyed, and it also runs when reading
    // throws. A serializer borrowed from the report keeps its errors itself.
    TScopeExit keepErrors([&] {
        if (own && Report) Report->ErrorLog()->AddStrings(own->Errors());
    });
    Reader->ReadListBegin();
    Collection->BeginUpdate();
    TScopeExit endUpdate([&] { Collection->EndUpdate(); });
    Collection->Clear();
    while (!Reader->EndOfList()) {
        Reader->ReadListBegin();
        AnsiString text;
        // An empty inner list leaves the text empty but still adds an item. Further values in the
        // inner list are skipped, which keeps the reader aligned with the list ends.
        if (!Reader->EndOfList()) text = Reader->ReadByteString();
        while (!Reader->EndOfList()) Reader->SkipValue();
        Reader->ReadListEnd();
        serializer->ReadCollectionItem(Report, Collection->Add(), text);
    }
    Reader->ReadListEnd();
}
