// Prepared pages: the result of a report run, held as one XML document. Every
// output object is an element named by the alias of its source object (a copy
// of the template's object kept in the source pages) and carrying only the
// attributes in which it differs; PageObject turns a stored page back into
// objects, keeping the last 50 built. With the file cache on, older pages go
// to the document's temporary file.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "report/model/report.h"

class TrpBand;
class TrpReportPage;
class TrpXMLDocument;
class TrpXMLItem;

// Aliases of the source objects: alias -> (source name such as "Page0.Memo1", object).
class TrpDictionary {
public:
    void Clear();
    void Add(const String& Alias, const String& SourceName, TObject* Object);
    // Registers the object under a fresh alias of the prefix and gives the alias.
    String AddUnique(const String& Prefix, const String& SourceName, TObject* Object);
    // The prefix followed by the first free number from a binary probe
    // downward: "m1" in an empty dictionary, then "m2".
    String CreateUniqueName(const String& Prefix) const;
    // nil and "" for an alias not registered (case ignored).
    TObject* GetObject(const String& Alias) const;
    String GetSourceName(const String& Alias) const;
    Integer Count() const { return static_cast<Integer>(sources_.size()); }
    // (alias, source name) in the order of the aliases, case ignored.
    std::vector<std::pair<String, String>> SortedEntries() const;

private:
    struct TSource {
        String Alias;
        String Name;
        TObject* Object;
    };
    const TSource* Find(const String& Alias) const;
    std::unordered_map<String, size_t> names_;  // lower-case alias -> index into sources_
    std::vector<TSource> sources_;
};

class TrpPreviewPages : public TrpCustomPreviewPages {
    QV_CLASS(TrpPreviewPages, TrpCustomPreviewPages)
public:
    explicit TrpPreviewPages(TrpReport* AReport);
    ~TrpPreviewPages() override;

    // Built pages kept at most.
    static constexpr Integer kPageCacheSize = 50;

    Integer PageCount() override;
    // The page as objects, owned by the cache (use it at once); nil without pages
    // and for an index outside them or a stored page naming a missing source page.
    TrpReportPage* PageObject(Integer Index) override;
    TPoint PageSize(Integer Index) override;
    void Clear() override;

    void OpenRun() override;
    void CloseRun() override;
    void AppendObject(TrpComponent* Object) override;
    void OpenPage(TrpReportPage* Page) override;
    void RegisterSourcePage(TrpReportPage* Page) override;
    void RegisterObject(TrpComponent* Object) override;
    void MarkPassStart() override;
    void RollBackPass() override;
    Integer CutTail(Integer Position) override;
    void PasteCut(Extended Y, Extended X) override;
    bool HasBandFrom(TrpBand* Band) override;
    Integer CurrentPosition() override;
    Extended CurrentBottom() override;
    void AddAnchor(const String& Text) override;
    Integer GetAnchorPage(const String& Text) override;

    // ---- the prepared report file and export (prepared_file.cpp, export_pages.cpp) ----
    // For a report run in its WorkerThread, on the main thread.
    void LoadFromStream(TStream* Stream, bool KeepStream = false) override;
    void SaveToStream(TStream* Stream) override;
    bool LoadFromFile(const String& FileName, bool ExceptionIfMissing = false) override;
    void SaveToFile(const String& FileName) override;
    bool ExportPages(TrpExportFilter* Filter) override;

    void InsertEmptyPage(Integer Index);
    void RemovePage(Integer Index);
    // The page written in full in place of the stored one.
    void ReplacePage(Integer Index, TrpReportPage* Page);
    void AppendReportPages(TrpReport* Other);

    TrpDictionary& Dictionary() { return dictionary_; }
    TrpXMLDocument& Document() { return *document_; }
    std::vector<TrpReportPage*> SourcePages() const {
        std::vector<TrpReportPage*> pages;
        for (const auto& page : sourcePages_) pages.push_back(page.get());
        return pages;
    }
    // Built pages in the cache, most recently used first.
    Integer CachedPages() const { return static_cast<Integer>(cache_.size()); }
    // Changes whenever the pages may draw differently: pictures of them kept
    // elsewhere are stale once it differs.
    Cardinal Revision() const { return revision_; }
    Int64 UsedMemory = 0;

private:
    struct TCachedPage {
        Integer Index;
        std::unique_ptr<TrpReportPage> Page;
    };
    void ReadFrom(TStream* Stream, bool KeepStream);
    void WriteTo(TStream* Stream);
    TrpXMLItem* PagesElement();
    // The current page's element (nil without a current page).
    TrpXMLItem* CurrentPageElement();
    void ClearCache();
    TrpReportPage* BuildPage(TrpXMLItem* Element);
    void BuildObjects(TrpXMLItem* Element, TrpComponent* Parent, class TrpXMLSerializer& Serializer);
    void StoreObject(TrpComponent* Object, TrpXMLItem* Parent);
    // The source object an element's alias names (nil when not an alias).
    TrpComponent* SourceOf(const TrpXMLItem* Element) const;
    // The source page index a "pageN" element names, -1 when it names none of SourcePages.
    Integer SourcePageIndex(const TrpXMLItem* Element) const;
    void FreeSourcePages();

    TrpDictionary dictionary_;
    Integer passStartObjects_ = 0;
    Integer passStartPage_ = -1;
    std::vector<TCachedPage> cache_;
    std::vector<std::unique_ptr<TrpReportPage>> sourcePages_;
    std::unique_ptr<TrpXMLDocument> document_;
    Cardinal revision_ = 0;
};
