// Saving and loading prepared reports (*.qrp): the prepared pages' document with
// the report's outline settings, the source pages and the dictionary. A file is
// outside data: everything it names is checked before the pages change.
#include "report/prepared/preview_pages.h"

#include <memory>
#include <unordered_set>

#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/threads.h"
#include "report/model/pages.h"
#include "report/model/xml_serializer.h"
#include "report/prepared/bytes_text.h"
#include "report/prepared/outline.h"
#include "report/xml/xml_document.h"

namespace {

// The widest outline width taken from a file; wider is damage.
constexpr Integer kMaxOutlineWidth = 10000;

[[noreturn]] void Refuse(const String& Source, const TrpXMLItem* Item, const String& Detail) {
    throw ErpXMLError(L"Invalid file format in \"" + Source + L"\" at line " + IntToStr(Item->Line) + L", byte " +
                      IntToStr(Item->Offset) + L" (element " + Text(Item->Name) + L"): " + Detail);
}

// Decimal digits with an optional minus, at most nine digits.
bool ParseInteger(const AnsiString& Value, Integer& Result) {
    size_t i = 0;
    const bool negative = !Value.empty() && Value[0] == '-';
    if (negative) i = 1;
    if (i >= Value.size() || Value.size() - i > 9) return false;
    Integer n = 0;
    for (; i < Value.size(); ++i) {
        if (Value[i] < '0' || Value[i] > '9') return false;
        n = n * 10 + (Value[i] - '0');
    }
    Result = negative ? -n : n;
    return true;
}

Integer IntegerAttribute(const String& Source, const TrpXMLItem* Item, const char* Name, Integer Min, Integer Max) {
    Integer value = 0;
    if (!ParseInteger(Item->Attribute(Name), value) || value < Min || value > Max)
        Refuse(Source, Item,
               L"the attribute \"" + Text(Name) + L"\" is no number from " + IntToStr(Min) + L" to " + IntToStr(Max));
    return value;
}

bool BooleanAttribute(const String& Source, const TrpXMLItem* Item, const char* Name, bool Default) {
    const AnsiString value = Item->Attribute(Name);
    if (value.empty()) return Default;
    if (value != "0" && value != "1") Refuse(Source, Item, L"the attribute \"" + Text(Name) + L"\" is not 0 or 1");
    return value == "1";
}

// A registered report class of that name: a page class when Page, else an object class.
bool IsObjectClass(const AnsiString& Name, bool Page) {
    const TClass cls = GetClass(Text(Name));
    if (!cls || !cls->InheritsFrom(TrpComponent::StaticClass()) || cls->InheritsFrom(TrpReport::StaticClass()))
        return false;
    return cls->InheritsFrom(TrpReportPage::StaticClass()) == Page;
}

// A page written in full: its values, and objects of report object classes at any
// depth, each with values it may take.
void CheckFullObjects(const String& Source, const TrpXMLItem* Element) {
    TrpXMLSerializer::CheckValues(GetClass(Text(Element->Name)), Element, Source);
    for (int i = 0; i < Element->Count(); ++i) {
        const TrpXMLItem* child = Element->Items(i);
        if (!IsObjectClass(child->Name, false)) Refuse(Source, child, L"no report object class of that name");
        CheckFullObjects(Source, child);
    }
}

// The source page index a page element names ("page0"), -1 when it is no such name.
Integer PageElementIndex(const AnsiString& Name) {
    if (Name.size() < 5 || Name.size() > 9) return -1;
    if (!SameText(Text(Name.substr(0, 4)), L"page")) return -1;
    Integer index = 0;
    if (!ParseInteger(Name.substr(4), index) || Name[4] == '-') return -1;
    return index;
}

void CheckOutline(const String& Source, const TrpXMLItem* Level, Integer PageCount) {
    for (int i = 0; i < Level->Count(); ++i) {
        const TrpXMLItem* item = Level->Items(i);
        if (item->Name != "item") Refuse(Source, item, L"an outline entry must be an \"item\"");
        IntegerAttribute(Source, item, "page", 0, PageCount - 1);
        IntegerAttribute(Source, item, "top", -999999999, 999999999);
        CheckOutline(Source, item, PageCount);
    }
}

// Refuses a page element naming a missing source page, alias or class.
void CheckPageElement(const String& Source, TrpXMLItem* Page, const TrpDictionary& Dictionary, Integer SourceCount) {
    const Integer index = PageElementIndex(Page->Name);
    if (index < 0) {
        if (!IsObjectClass(Page->Name, true)) Refuse(Source, Page, L"neither a page of a source page nor a page class");
        CheckFullObjects(Source, Page);
        return;
    }
    if (index >= SourceCount) Refuse(Source, Page, L"the source page " + IntToStr(index) + L" does not exist");
    // Stored objects: aliases of the dictionary or object classes, at any depth,
    // their differences values the object's class may take.
    std::vector<const TrpXMLItem*> pending{Page};
    while (!pending.empty()) {
        const TrpXMLItem* element = pending.back();
        pending.pop_back();
        for (int i = 0; i < element->Count(); ++i) {
            const TrpXMLItem* child = element->Items(i);
            TClass cls = nullptr;
            if (TObject* object = Dictionary.GetObject(Text(child->Name)))
                cls = object->ClassType();
            else if (IsObjectClass(child->Name, false))
                cls = GetClass(Text(child->Name));
            else
                Refuse(Source, child, L"names neither an object of the dictionary nor a report object class");
            TrpXMLSerializer::CheckValues(cls, child, Source);
            pending.push_back(child);
        }
    }
}

// Read with KeepStream, only the prepared pages stay in the stream until used:
// any other element marked to stay there is read at once, so that a file gives
// the same whether read whole or not.
void LoadAllButPages(TrpXMLDocument& Doc, TrpXMLItem* Item) {
    Doc.LoadItem(Item);
    if (Item->Parent == Doc.Root() && Item->Name == "previewpages") return;
    for (int i = 0; i < Item->Count(); ++i) LoadAllButPages(Doc, Item->Items(i));
}

// What a load builds before it is taken: freed unless taken.
struct TLoaded {
    std::unique_ptr<TrpXMLDocument> Document;
    std::vector<std::unique_ptr<TrpReportPage>> SourcePages;
    TrpDictionary Dictionary;
    bool HasReport = false;
    bool DotMatrixReport = false, OutlineVisible = false;
    Integer OutlineWidth = 120;
};

}  // namespace

void TrpPreviewPages::LoadFromStream(TStream* Stream, bool KeepStream) {
    if (TThread* worker = Report()->EngineOptions()->WorkerThread)
        TThread::Synchronize(worker, [&] { ReadFrom(Stream, KeepStream); });
    else
        ReadFrom(Stream, KeepStream);
}

void TrpPreviewPages::SaveToStream(TStream* Stream) {
    if (TThread* worker = Report()->EngineOptions()->WorkerThread)
        TThread::Synchronize(worker, [&] { WriteTo(Stream); });
    else
        WriteTo(Stream);
}

void TrpPreviewPages::ReadFrom(TStream* Stream, bool KeepStream) {
    TLoaded loaded;
    loaded.Document = std::make_unique<TrpXMLDocument>();
    loaded.Document->TempDir = document_->TempDir;
    loaded.Document->LoadFromStream(Stream, KeepStream);
    TrpXMLDocument& doc = *loaded.Document;
    const String source = doc.LoadedFrom();
    TrpXMLItem* root = doc.Root();
    if (KeepStream) LoadAllButPages(doc, root);
    if (root->Name != "preparedreport") Refuse(source, root, L"the root element is not \"preparedreport\"");
    TrpXMLSerializer::CheckTree(root, source);

    static const char* const kParts[] = {"previewpages", "outline", "anchors", "report", "sourcepages", "dictionary"};
    TrpXMLItem* parts[6] = {};
    for (int i = 0; i < root->Count(); ++i) {
        TrpXMLItem* part = root->Items(i);
        int k = 0;
        while (k < 6 && part->Name != kParts[k]) ++k;
        if (k == 6) Refuse(source, part, L"no part of a prepared report");
        if (parts[k]) Refuse(source, part, L"the part is there twice");
        parts[k] = part;
    }
    TrpXMLItem *pages = parts[0], *outline = parts[1], *anchors = parts[2], *report = parts[3], *sourcePages = parts[4],
               *dictionary = parts[5];

    if (report) {
        if (report->Count() > 1) Refuse(source, report->Items(1), L"more than one report");
        if (report->Count() == 1) {
            const TrpXMLItem* item = report->Items(0);
            const TClass cls = GetClass(Text(item->Name));
            if (!cls || !cls->InheritsFrom(TrpReport::StaticClass())) Refuse(source, item, L"no report class");
            if (item->Count() > 0) Refuse(source, item->Items(0), L"a report element holds no elements");
            loaded.HasReport = true;
            loaded.DotMatrixReport = BooleanAttribute(source, item, "DotMatrixReport", false);
            loaded.OutlineVisible = BooleanAttribute(source, item, "PreviewOptions.OutlineVisible", false);
            loaded.OutlineWidth =
                item->Attribute("PreviewOptions.OutlineWidth").empty()
                    ? 120
                    : IntegerAttribute(source, item, "PreviewOptions.OutlineWidth", 0, kMaxOutlineWidth);
        }
    }

    if (sourcePages) {
        for (int i = 0; i < sourcePages->Count(); ++i) {
            TrpXMLItem* element = sourcePages->Items(i);
            if (!IsObjectClass(element->Name, true)) Refuse(source, element, L"no page class");
            CheckFullObjects(source, element);
            std::unique_ptr<TrpComponent> made(TrpComponentClass(GetClass(Text(element->Name))).Create(nullptr));
            auto* page = static_cast<TrpReportPage*>(made.get());
            TrpXMLSerializer serializer(nullptr);
            try {
                serializer.ReadRootComponent(page, element);
            } catch (const ErpXMLError&) {
                throw;
            } catch (const Exception& e) {
                Refuse(source, element, e.Message());
            }
            if (serializer.Errors()->Count() > 0) Refuse(source, element, serializer.Errors()->Strings(0));
            for (TrpComponent* object : page->AllObjects())
                object->SetBaseName(object->WriteAllProperties ? String(object->ClassName())
                                                               : Text(serializer.ObjectToString(object)));
            made.release();
            loaded.SourcePages.emplace_back(page);
        }
    }

    if (dictionary) {
        std::unordered_set<String> aliases;
        for (int i = 0; i < dictionary->Count(); ++i) {
            const TrpXMLItem* entry = dictionary->Items(i);
            const String alias = Text(entry->Name);
            if (entry->Count() > 0) Refuse(source, entry->Items(0), L"a dictionary entry holds no elements");
            if (!aliases.insert(LowerCase(alias)).second) Refuse(source, entry, L"the alias is there twice");
            const String name = Text(entry->Attribute("name"));
            const size_t dot = name.find(L'.');
            Integer index = -1;
            if (dot != String::npos && name.size() > 4 && SameText(name.substr(0, 4), L"Page"))
                ParseInteger(ReportStringToBytes(name.substr(4, dot - 4)), index);
            if (index < 0 || name[4] == L'-')
                Refuse(source, entry, L"the source name \"" + name + L"\" names no source page");
            if (index >= static_cast<Integer>(loaded.SourcePages.size()))
                Refuse(source, entry, L"the source page " + IntToStr(index) + L" does not exist");
            TrpComponent* object = loaded.SourcePages[index]->FindObject(name.substr(dot + 1));
            if (!object || object == loaded.SourcePages[index].get())
                Refuse(source, entry,
                       L"the source page " + IntToStr(index) + L" holds no object \"" + name.substr(dot + 1) + L"\"");
            object->Alias = alias;
            loaded.Dictionary.Add(alias, name, object);
        }
    }

    Integer pageCount = 0;
    if (pages) {
        pageCount = pages->Count();
        const Integer sourceCount = static_cast<Integer>(loaded.SourcePages.size());
        for (int i = 0; i < pages->Count(); ++i) {
            TrpXMLItem* page = pages->Items(i);
            // A page left in the stream is read for its check and left there again.
            const bool kept = !page->Loaded;
            if (kept) doc.LoadItem(page);
            TScopeExit leave([&] {
                if (kept) page->Clear();
            });
            if (kept) TrpXMLSerializer::CheckTree(page, source);
            CheckPageElement(source, page, loaded.Dictionary, sourceCount);
        }
    }
    if (outline) CheckOutline(source, outline, pageCount);
    if (anchors) {
        for (int i = 0; i < anchors->Count(); ++i) {
            const TrpXMLItem* item = anchors->Items(i);
            if (item->Name != "item") Refuse(source, item, L"an anchor must be an \"item\"");
            if (item->Count() > 0) Refuse(source, item->Items(0), L"an anchor holds no elements");
            IntegerAttribute(source, item, "page", 0, pageCount - 1);
            IntegerAttribute(source, item, "top", -999999999, 999999999);
        }
    }

    // All of it checked: take it.
    ClearCache();
    FreeSourcePages();
    static_cast<TrpOutline*>(outline_.get())->Reset();
    document_ = std::move(loaded.Document);
    document_->Root()->Name = "preparedreport";
    dictionary_ = std::move(loaded.Dictionary);
    for (auto& page : loaded.SourcePages) sourcePages_.push_back(std::move(page));
    if (sourcePages) sourcePages->Clear();
    CurPage = -1;
    UsedMemory = 0;
    passStartPage_ = -1;
    passStartObjects_ = 0;
    if (loaded.HasReport) {
        TrpReport* owner = Report();
        owner->SetDotMatrixReport(loaded.DotMatrixReport);
        owner->PreviewOptions()->OutlineVisible = loaded.OutlineVisible;
        owner->PreviewOptions()->OutlineWidth = loaded.OutlineWidth;
    }
}

void TrpPreviewPages::WriteTo(TStream* Stream) {
    TrpXMLItem* root = document_->Root();
    PagesElement();
    TrpReport* owner = Report();
    TrpXMLItem* report = root->FindItem("report");
    report->Clear();
    TrpXMLItem* item = report->Add();
    item->Name = ReportStringToBytes(owner->ClassName());
    item->SetAttribute("DotMatrixReport", owner->DotMatrixReport() ? "1" : "0");
    item->SetAttribute("PreviewOptions.OutlineVisible", owner->PreviewOptions()->OutlineVisible ? "1" : "0");
    item->SetAttribute("PreviewOptions.OutlineWidth", std::to_string(owner->PreviewOptions()->OutlineWidth));

    TrpXMLItem* sourcePages = root->FindItem("sourcepages");
    sourcePages->Clear();
    for (const auto& page : sourcePages_) {
        TrpXMLSerializer serializer(nullptr);
        serializer.WriteRootComponent(page.get(), true, sourcePages->Add());
    }
    // The written pages are not kept in memory.
    TScopeExit emptySourcePages([&] { sourcePages->Clear(); });

    TrpXMLItem* dictionary = root->FindItem("dictionary");
    dictionary->Clear();
    for (const auto& [alias, name] : dictionary_.SortedEntries()) {
        TrpXMLItem* entry = dictionary->Add();
        entry->Name = ReportStringToBytes(alias);
        entry->SetAttribute("name", ReportStringToBytes(name));
    }
    document_->AutoIndent = false;
    document_->SaveToStream(Stream);
}

bool TrpPreviewPages::LoadFromFile(const String& FileName, bool ExceptionIfMissing) {
    const bool exists = FileExists(FileName);
    if (!exists && !ExceptionIfMissing) return false;
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream, false);
    return exists;
}

// Written whole beside the file first, so a save that fails leaves the old file as it was.
void TrpPreviewPages::SaveToFile(const String& FileName) {
    TMemoryStream stream;
    SaveToStream(&stream);
    ReplaceFileContents(FileName, stream.Memory(), static_cast<std::size_t>(stream.Size()));
}
