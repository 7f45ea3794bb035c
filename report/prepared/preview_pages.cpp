#include "report/prepared/preview_pages.h"

#include <algorithm>
#include <cmath>

#include "framework/rtl/float_format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"
#include "report/model/pages.h"
#include "report/model/report_datasets.h"
#include "report/model/xml_serializer.h"
#include "report/prepared/bytes_text.h"
#include "report/prepared/outline.h"
#include "report/support/report_resources.h"
#include "report/xml/xml_document.h"

QV_DEFINE_CLASS(TrpPreviewPages) {}

namespace {

// Bytes an element costs beyond its name and attributes.
constexpr Integer kElementOverhead = 36 + 16;

bool IsCrossView(const TrpComponent* Object) {
    const String name = Object->ClassName();
    return SameText(name, L"TrpCrossView") || SameText(name, L"TrpDBCrossView");
}

// Objects whose children are stored and copied but not the object itself.
bool IsContainerOnly(TrpComponent* Object) {
    return dynamic_cast<TrpSubreport*>(Object) || IsCrossView(Object) || dynamic_cast<TrpDialogComponent*>(Object);
}

AnsiString Bytes(const String& Text) { return ReportStringToBytes(Text); }
// An attribute as a number; Present tells whether the element has it.
Extended NumberAttribute(const TrpXMLItem* Item, const char* Name, bool& Present) {
    const AnsiString value = Item->Attribute(Name);
    Present = !value.empty();
    return Present ? StrToFloatLenient(Text(value)) : 0;
}

AnsiString TrimLeadingBlank(AnsiString Text) {
    if (!Text.empty() && Text[0] == ' ') Text.erase(0, 1);
    return Text;
}

}  // namespace

// ---- dictionary -------------------------------------------------------------------------------

void TrpDictionary::Clear() {
    names_.clear();
    sources_.clear();
}

void TrpDictionary::Add(const String& Alias, const String& SourceName, TObject* Object) {
    sources_.push_back({Alias, SourceName, Object});
    names_[LowerCase(Alias)] = sources_.size() - 1;
}

std::vector<std::pair<String, String>> TrpDictionary::SortedEntries() const {
    std::vector<std::pair<String, String>> entries;
    std::vector<std::pair<String, const TSource*>> sorted;
    for (const auto& [key, index] : names_) sorted.emplace_back(key, &sources_[index]);
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, source] : sorted) entries.emplace_back(source->Alias, source->Name);
    return entries;
}

String TrpDictionary::AddUnique(const String& Prefix, const String& SourceName, TObject* Object) {
    const String alias = CreateUniqueName(Prefix);
    Add(alias, SourceName, Object);
    return alias;
}

String TrpDictionary::CreateUniqueName(const String& Prefix) const {
    Integer n = 10000;
    while (n > 1) {
        if (Find(Prefix + IntToStr(n))) break;
        n /= 2;
    }
    while (Find(Prefix + IntToStr(n))) ++n;
    return Prefix + IntToStr(n);
}

const TrpDictionary::TSource* TrpDictionary::Find(const String& Alias) const {
    const auto it = names_.find(LowerCase(Alias));
    return it == names_.end() ? nullptr : &sources_[it->second];
}

TObject* TrpDictionary::GetObject(const String& Alias) const {
    const TSource* source = Find(Alias);
    return source ? source->Object : nullptr;
}

String TrpDictionary::GetSourceName(const String& Alias) const {
    const TSource* source = Find(Alias);
    return source ? source->Name : String();
}

// ---- prepared pages ---------------------------------------------------------------------------

TrpPreviewPages::TrpPreviewPages(TrpReport* AReport)
    : TrpCustomPreviewPages(AReport), document_(std::make_unique<TrpXMLDocument>()) {
    outline_ = std::make_unique<TrpOutline>(this);
    document_->Root()->Name = "preparedreport";
}

TrpPreviewPages::~TrpPreviewPages() {
    ClearCache();
    FreeSourcePages();
}

TrpXMLItem* TrpPreviewPages::PagesElement() { return document_->Root()->FindItem("previewpages"); }

TrpXMLItem* TrpPreviewPages::CurrentPageElement() {
    TrpXMLItem* pages = PagesElement();
    if (CurPage < 0 || CurPage >= pages->Count()) return nullptr;
    TrpXMLItem* page = pages->Items(CurPage);
    if (!page->Loaded) document_->LoadItem(page);
    return page;
}

Integer TrpPreviewPages::PageCount() { return PagesElement()->Count(); }

void TrpPreviewPages::ClearCache() {
    cache_.clear();
    ++revision_;
}

void TrpPreviewPages::FreeSourcePages() { sourcePages_.clear(); }

void TrpPreviewPages::Clear() {
    ClearCache();
    FreeSourcePages();
    static_cast<TrpOutline*>(outline_.get())->Reset();
    document_->Clear();
    document_->Root()->Name = "preparedreport";
    dictionary_.Clear();
    CurPage = -1;
    UsedMemory = 0;
    passStartPage_ = -1;
    passStartObjects_ = 0;
}

void TrpPreviewPages::OpenRun() {
    document_->TempDir = Report()->EngineOptions()->TempDir();
    Report()->DoProgressStart(ptRunning);
}

void TrpPreviewPages::CloseRun() {
    ClearCache();
    for (const auto& page : sourcePages_) page->SourceObject = nullptr;
    Report()->DoProgressStop(ptRunning);
}

// ---- source pages -----------------------------------------------------------------------------

namespace {

using TCopies = std::vector<std::pair<TrpComponent*, TrpComponent*>>;

void CopyChildren(TrpComponent* Source, TrpComponent* Copy, TCopies& Copies) {
    for (TrpComponent* object : Source->Objects()) {
        if (IsCrossView(object) || dynamic_cast<TrpDialogComponent*>(object)) continue;
        TrpComponent* copy = TrpComponentClass(object->ClassType()).Create(Copy);
        copy->Assign(object);
        copy->SetName(object->Name());
        Copies.emplace_back(object, copy);
        CopyChildren(object, copy, Copies);
    }
}

}  // namespace

void TrpPreviewPages::RegisterSourcePage(TrpReportPage* Page) {
    std::unique_ptr<TrpComponent> made(TrpComponentClass(Page->ClassType()).Create(nullptr));
    auto* copy = static_cast<TrpReportPage*>(made.get());
    copy->Assign(Page);
    copy->SetName(Page->Name());
    TCopies copies;
    CopyChildren(Page, copy, copies);
    copy->SourceObject = Page;
    sourcePages_.emplace_back(static_cast<TrpReportPage*>(made.release()));
    const String prefix = L"Page" + IntToStr(static_cast<Integer>(sourcePages_.size()) - 1) + L".";

    TrpXMLSerializer serializer(nullptr);
    for (auto [source, object] : copies) {
        source->SourceObject = object;
        object->SourceObject = source;
        const String letter = object->IsBand() ? String(L"b") : LowerCase(object->BaseName().substr(0, 1));
        const String alias = dictionary_.AddUnique(letter, prefix + object->Name(), object);
        object->SetBaseName(object->WriteAllProperties ? String(object->ClassName())
                                                       : Text(serializer.ObjectToString(object)));
        object->Alias = alias;
        source->Alias = alias;
    }
}

void TrpPreviewPages::RegisterObject(TrpComponent* Object) {
    if (sourcePages_.empty()) return;
    TrpReportPage* page = sourcePages_.back().get();
    TrpComponent* copy = TrpComponentClass(Object->ClassType()).Create(page);
    copy->Assign(Object);
    copy->MakeUniqueName();
    const String letter = LowerCase(copy->BaseName().substr(0, 1));
    const String alias = dictionary_.AddUnique(
        letter, L"Page" + IntToStr(static_cast<Integer>(sourcePages_.size()) - 1) + L"." + copy->Name(), copy);
    TrpXMLSerializer serializer(nullptr);
    copy->SetBaseName(copy->WriteAllProperties ? String(copy->ClassName()) : Text(serializer.ObjectToString(copy)));
    Object->SourceObject = copy;
    Object->Alias = alias;
    copy->Alias = alias;
}

TrpComponent* TrpPreviewPages::SourceOf(const TrpXMLItem* Element) const {
    return dynamic_cast<TrpComponent*>(dictionary_.GetObject(Text(Element->Name)));
}

Integer TrpPreviewPages::SourcePageIndex(const TrpXMLItem* Element) const {
    const AnsiString& name = Element->Name;
    if (name.size() < 5 || name.size() > 9 || !SameText(Text(name.substr(0, 4)), L"page")) return -1;
    Integer index = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        index = index * 10 + (name[i] - '0');
    }
    return index < static_cast<Integer>(sourcePages_.size()) ? index : -1;
}

// ---- building ---------------------------------------------------------------------------------

void TrpPreviewPages::OpenPage(TrpReportPage* Page) {
    ++revision_;
    TrpXMLItem* pages = PagesElement();
    TrpEngineOptions* options = Report()->EngineOptions();
    if (options->UseFileCache() && UsedMemory > static_cast<Int64>(options->MaxMemSize()) * 1048576) {
        for (Integer i = pages->Count() - 2; i >= 0; --i) {
            TrpXMLItem* page = pages->Items(i);
            if (!page->Loaded) break;
            document_->UnloadItem(page);
        }
        UsedMemory = 0;
    }
    ++CurPage;
    if (CurPage < pages->Count() && !AppendMode) return;

    Integer source = -1;
    for (size_t i = 0; i < sourcePages_.size() && source < 0; ++i)
        if (sourcePages_[i]->SourceObject == Page) source = static_cast<Integer>(i);
    if (source < 0) {
        --CurPage;
        throw Exception(L"The page " + Page->Name() + L" was not registered for the run");
    }
    TrpXMLItem* element = pages->Add();
    element->Name = "page" + std::to_string(source);
    if (pages->Count() > 2) element->Unloadable = true;
    Report()->DoProgress(ptRunning, CurPage + 1);
    AppendMode = false;
    CurPage = pages->Count() - 1;
}

void TrpPreviewPages::AppendObject(TrpComponent* Object) {
    ++revision_;
    if (TrpXMLItem* page = CurrentPageElement()) StoreObject(Object, page);
}

void TrpPreviewPages::StoreObject(TrpComponent* Object, TrpXMLItem* Parent) {
    if (!Object->Visible()) return;
    if (IsContainerOnly(Object)) {
        for (TrpComponent* child : Object->Objects()) StoreObject(child, Parent);
        return;
    }
    TrpXMLItem* element = Parent->Add();
    if (TrpComponent* source = Object->SourceObject) {
        element->Name = Bytes(Object->Alias);
        const bool finalPass = !Engine || Engine->FinalPass;
        element->Text = TrimLeadingBlank(!finalPass                   ? Object->BaseDiffText(source)
                                         : Object->WriteAllProperties ? Object->FullDiffText(source)
                                                                      : Object->DiffText(source));
    } else {
        element->Name = Bytes(Object->ClassName());
        element->Text = TrimLeadingBlank(Object->FullDiffText(nullptr));
    }
    UsedMemory += static_cast<Int64>(element->Name.size() + element->Text.size()) + kElementOverhead;
    for (TrpComponent* child : Object->Objects()) StoreObject(child, element);
}

void TrpPreviewPages::MarkPassStart() {
    passStartPage_ = PageCount() - 1;
    passStartObjects_ = 0;
    if (passStartPage_ >= 0) {
        TrpXMLItem* page = PagesElement()->Items(passStartPage_);
        if (!page->Loaded) document_->LoadItem(page);
        passStartObjects_ = page->Count();
    }
}

void TrpPreviewPages::RollBackPass() {
    ClearCache();
    static_cast<TrpOutline*>(outline_.get())->Reset();
    TrpXMLItem* root = document_->Root();
    if (passStartPage_ == -1) {
        for (Integer i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Name != "anchors") root->Items(i)->Clear();
    } else {
        TrpXMLItem* pages = PagesElement();
        TrpXMLItem* page = pages->Items(passStartPage_);
        if (!page->Loaded) document_->LoadItem(page);
        while (page->Count() > passStartObjects_) delete page->Items(page->Count() - 1);
        while (pages->Count() > passStartPage_ + 1) delete pages->Items(pages->Count() - 1);
    }
    CurPage = passStartPage_;
    UsedMemory = 0;
}

Integer TrpPreviewPages::CurrentPosition() {
    TrpXMLItem* page = CurrentPageElement();
    return page ? page->Count() : 0;
}

Extended TrpPreviewPages::CurrentBottom() {
    Extended bottom = 0;
    TrpXMLItem* page = CurrentPageElement();
    if (!page) return 0;
    for (Integer i = 0; i < page->Count(); ++i) {
        const TrpXMLItem* element = page->Items(i);
        TrpComponent* source = SourceOf(element);
        if (!source || !source->IsBand() || dynamic_cast<TrpPageFooter*>(source) || dynamic_cast<TrpOverlay*>(source))
            continue;
        bool present;
        Extended top = NumberAttribute(element, "t", present);
        if (!present) top = source->Top();
        Extended height = NumberAttribute(element, "h", present);
        if (!present) height = source->Height();
        bottom = std::max(bottom, top + height);
    }
    return bottom;
}

bool TrpPreviewPages::HasBandFrom(TrpBand* Band) {
    TrpXMLItem* page = CurrentPageElement();
    if (!page || !Band) return false;
    const bool pageFooter = dynamic_cast<TrpPageFooter*>(Band) != nullptr;
    const bool columnFooter = dynamic_cast<TrpColumnFooter*>(Band) != nullptr;
    for (Integer i = 0; i < page->Count(); ++i) {
        TrpComponent* source = SourceOf(page->Items(i));
        if (!source) continue;
        if (source->SourceObject == Band) return true;
        if (pageFooter && dynamic_cast<TrpPageFooter*>(source)) return true;
        if (columnFooter && dynamic_cast<TrpColumnFooter*>(source)) return true;
    }
    return false;
}

Integer TrpPreviewPages::CutTail(Integer Position) {
    ++revision_;
    TrpXMLItem* page = CurrentPageElement();
    if (!page) return 0;
    TrpXMLItem* cut = document_->Root()->FindItem("cutted");
    const Integer from = std::max<Integer>(Position, 0);
    while (page->Count() > from) cut->AddItem(page->Items(from));
    return page->Count();
}

void TrpPreviewPages::PasteCut(Extended Y, Extended X) {
    ++revision_;
    TrpXMLItem* root = document_->Root();
    const Integer index = root->Find("cutted");
    if (index < 0) return;
    std::unique_ptr<TrpXMLItem> cut(root->Items(index));
    TrpXMLItem* page = CurrentPageElement();
    if (!page || cut->Count() == 0) return;
    bool present;
    const Extended dx = X - NumberAttribute(cut->Items(0), "l", present);
    const Extended dy = Y - NumberAttribute(cut->Items(0), "t", present);
    while (cut->Count() > 0) {
        TrpXMLItem* element = cut->Items(0);
        const Extended left = NumberAttribute(element, "l", present) + dx;
        const Extended top = NumberAttribute(element, "t", present) + dy;
        element->SetAttribute("l", Bytes(FloatToStr(left)));
        element->SetAttribute("t", Bytes(FloatToStr(top)));
        page->AddItem(element);
    }
}

void TrpPreviewPages::AddAnchor(const String& Text) {
    TrpXMLItem* item = document_->Root()->FindItem("anchors")->Add();
    item->Name = "item";
    item->SetAttribute("text", Bytes(Text));
    item->SetAttribute("page", std::to_string(CurPage));
    const Extended top = Engine ? Engine->CurY : 0;
    item->SetAttribute("top", std::to_string(static_cast<Int64>(std::llround(top))));
}

Integer TrpPreviewPages::GetAnchorPage(const String& AText) {
    TrpXMLItem* anchors = document_->Root()->FindItem("anchors");
    for (Integer i = anchors->Count() - 1; i >= 0; --i) {
        const TrpXMLItem* item = anchors->Items(i);
        if (AnsiSameText(Text(item->Attribute("text")), AText))
            return static_cast<Integer>(StrToFloatLenient(Text(item->Attribute("page")))) + 1;
    }
    return 1;
}

// ---- page edits -------------------------------------------------------------------------------

void TrpPreviewPages::InsertEmptyPage(Integer Index) {
    TrpXMLItem* pages = PagesElement();
    if (Index < 0 || Index >= pages->Count()) return;
    auto* element = new TrpXMLItem;
    element->Name = pages->Items(Index)->Name;
    pages->InsertItem(Index, element);
    ClearCache();
}

void TrpPreviewPages::RemovePage(Integer Index) {
    TrpXMLItem* pages = PagesElement();
    if (pages->Count() < 2 || Index < 0 || Index >= pages->Count()) return;
    delete pages->Items(Index);
    ClearCache();
}

void TrpPreviewPages::ReplacePage(Integer Index, TrpReportPage* Page) {
    TrpXMLItem* pages = PagesElement();
    if (Index < 0 || Index >= pages->Count() || !Page) return;
    TrpXMLItem* element = pages->Items(Index);
    element->Unloadable = false;
    element->Clear();
    element->Loaded = true;
    element->InTempFile = false;
    TrpXMLSerializer serializer(nullptr);
    serializer.WriteRootComponent(Page, true, element);
    ClearCache();
}

void TrpPreviewPages::AppendReportPages(TrpReport* Other) {
    TrpCustomPreviewPages* other = Other ? Other->PreviewPages() : nullptr;
    if (!other || other == this) return;
    TrpXMLItem* pages = PagesElement();
    for (Integer i = 0; i < other->PageCount(); ++i) {
        if (TrpReportPage* page = other->PageObject(i)) {
            TrpXMLSerializer serializer(nullptr);
            serializer.WriteRootComponent(page, true, pages->Add());
        }
    }
    ClearCache();
}

// ---- page objects -----------------------------------------------------------------------------

TrpReportPage* TrpPreviewPages::PageObject(Integer Index) {
    TrpXMLItem* pages = PagesElement();
    if (Index < 0 || Index >= pages->Count()) return nullptr;
    const bool running = Engine && Engine->Running;
    const auto cached =
        std::find_if(cache_.begin(), cache_.end(), [&](const TCachedPage& c) { return c.Index == Index; });
    if (!running && cached != cache_.end()) {
        std::rotate(cache_.begin(), cached, cached + 1);
        return cache_.front().Page.get();
    }
    TrpXMLItem* element = pages->Items(Index);
    if (!element->Loaded) document_->LoadItem(element);
    std::unique_ptr<TrpReportPage> page(BuildPage(element));
    if (!page) return nullptr;
    page->ArrangeChildren();
    if (cached != cache_.end()) cache_.erase(cached);
    cache_.insert(cache_.begin(), TCachedPage{Index, std::move(page)});
    if (static_cast<Integer>(cache_.size()) > kPageCacheSize) {
        const Integer dropped = cache_.back().Index;
        if (Report()->EngineOptions()->UseFileCache() && dropped < pages->Count()) {
            TrpXMLItem* droppedElement = pages->Items(dropped);
            if (droppedElement->Unloadable) document_->UnloadItem(droppedElement);
        }
        cache_.pop_back();
    }
    return cache_.front().Page.get();
}

TrpReportPage* TrpPreviewPages::BuildPage(TrpXMLItem* Element) {
    TrpXMLSerializer serializer(nullptr);
    const TClass full = GetClass(Text(Element->Name));
    if (full && full->InheritsFrom(TrpReportPage::StaticClass())) {
        std::unique_ptr<TrpComponent> page(TrpComponentClass(full).Create(nullptr));
        serializer.ReadRootComponent(page.get(), Element);
        return static_cast<TrpReportPage*>(page.release());
    }
    // A page stored against a source page: only an index among the source pages is taken.
    const Integer source = SourcePageIndex(Element);
    if (source < 0) return nullptr;
    TrpReportPage* sourcePage = sourcePages_[source].get();
    std::unique_ptr<TrpComponent> page(TrpComponentClass(sourcePage->ClassType()).Create(nullptr));
    page->Assign(sourcePage);
    BuildObjects(Element, page.get(), serializer);
    return static_cast<TrpReportPage*>(page.release());
}

void TrpPreviewPages::BuildObjects(TrpXMLItem* Element, TrpComponent* Parent, TrpXMLSerializer& Serializer) {
    for (Integer i = 0; i < Element->Count(); ++i) {
        TrpXMLItem* child = Element->Items(i);
        TrpComponent* source = SourceOf(child);
        const AnsiString text = (source ? Bytes(source->BaseName()) : child->Name) + " " + child->Text;
        TrpComponent* object = nullptr;
        try {
            object = Serializer.ObjectFromString(Parent, text);
        } catch (const EClassNotFound& e) {
            if (TrpReport* report = Report()) report->ErrorLog()->Add(e.Message());
            continue;
        }
        if (!object) continue;
        if (source) object->SetName(source->Name());
        BuildObjects(child, object, Serializer);
    }
}

TPoint TrpPreviewPages::PageSize(Integer Index) {
    TrpXMLItem* pages = PagesElement();
    if (Index < 0 || Index >= pages->Count()) return {0, 0};
    const Integer source = SourcePageIndex(pages->Items(Index));
    TrpComponent* page = source >= 0 ? sourcePages_[source].get() : PageObject(Index);
    if (!page) return {0, 0};
    return {static_cast<Integer>(std::lround(page->Width())), static_cast<Integer>(std::lround(page->Height()))};
}

namespace {

void StartPreviewPages() {
    ReportParts().CreatePreviewPages = [](TrpReport* Report) -> TrpCustomPreviewPages* {
        return new TrpPreviewPages(Report);
    };
}

void StopPreviewPages() { ReportParts().CreatePreviewPages = nullptr; }

}  // namespace

QV_UNIT(kUnitReport + 4, ReportPreviewPages, StartPreviewPages, StopPreviewPages);
