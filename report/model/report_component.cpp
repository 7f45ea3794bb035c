/*
 * Builds the tree of report objects: each node keeps an ordered child list, its geometry, a font
 * that may follow the parent's, and a name. SetParent is the hub of the tree: it edits the child
 * lists, moves names between report indexes and refreshes an inherited font, and both construction
 * and destruction go through it. Names inside a report are looked up in an index held by the
 * nearest report, which SetParent and RenameInScope must keep in step with the tree. Copying,
 * saving and loading all pass through an XML document, and loading clears the children first. The
 * rest writes differences from a reference object as attribute text, lays out aligned views, and
 * sets up the load lock, cursors and dialog parent form at start-up.
 */
#include "report/model/report_component.h"

#include "framework/rtl/win32.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

#include "framework/rtl/float_format.h"
#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/threads.h"
#include "framework/rtl/units.h"
#include "framework/vcl/cursors.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/graphics.h"
#include "framework/vcl/screen.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/model/view_text.h"
#include "report/model/xml_serializer.h"
#include "report/support/report_resources.h"
#include "report/xml/xml_document.h"

QV_DEFINE_CLASS(TrpComponent) {
    c.Declare(L"Left", &TrpComponent::Left, &TrpComponent::SetLeft);
    c.Declare(L"Top", &TrpComponent::Top, &TrpComponent::SetTop);
    c.Declare(L"Width", &TrpComponent::Width, &TrpComponent::SetWidth);
    c.Declare(L"Height", &TrpComponent::Height, &TrpComponent::SetHeight);
    c.Declare(L"Font", &TrpComponent::Font, &TrpComponent::SetFont).Stored(&TrpComponent::IsFontStored);
    c.Declare(L"ParentFont", &TrpComponent::ParentFont, &TrpComponent::SetParentFont).Default(true);
    c.Declare(L"Visible", &TrpComponent::Visible, &TrpComponent::SetVisible).Default(true);
    c.Declare(L"Restrictions", &TrpComponent::Restrictions, &TrpComponent::SetRestrictions).Default(TrpRestrictions());
    c.Declare(L"Description", &TrpComponent::Description, &TrpComponent::SetDescription);
    c.Declare(L"GroupIndex", &TrpComponent::GroupIndex, &TrpComponent::SetGroupIndex).Default(0);
}

QV_DEFINE_CLASS(TrpReportComponent) {
    c.Declare(L"OnAfterData", &TrpReportComponent::OnAfterData, &TrpReportComponent::OnAfterData);
    c.Declare(L"OnAfterPrint", &TrpReportComponent::OnAfterPrint, &TrpReportComponent::OnAfterPrint);
    c.Declare(L"OnBeforePrint", &TrpReportComponent::OnBeforePrint, &TrpReportComponent::OnBeforePrint);
    c.Declare(L"OnPreviewClick", &TrpReportComponent::OnPreviewClick, &TrpReportComponent::OnPreviewClick);
}

namespace {

TrpComponent* OwnerOf(TComponent* AOwner) { return dynamic_cast<TrpComponent*>(AOwner); }

// An object created under another report object is owned by the report at the top of that chain,
// while the given owner becomes its parent. Under a parent that has no report, Report() is null
// and the object has no owner, so only its parent's Clear frees it.
TComponent* PlatformOwner(TComponent* AOwner) {
    if (auto* parent = dynamic_cast<TrpComponent*>(AOwner)) return parent->Report();
    return AOwner;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

TrpComponent::TrpComponent(TComponent* AOwner) : TComponent(PlatformOwner(AOwner)) {
    font_ = std::make_unique<TFont>();
    font_->SetPixelsPerInch(96);
    font_->SetName(L"Arial");
    font_->SetSize(10);
    font_->SetColor(clBlack);
    font_->SetCharset(DEFAULT_CHARSET);
    // Hooked once the defaults are in, because FontModified treats any change as the object's own
    // font and clears parentFont_.
    font_->OnChange = TNotifyEvent(this, &TrpComponent::FontChanged);
    visible_ = true;
    parentFont_ = true;
    // A report owns every object of it: told of each other's coming and going,
    // thousands of objects would cost the square of their number to load.
    SetSiblingNotifications(false);
    // Must come last: SetParent copies the parent's font when parentFont_ is set, so font_ and the
    // flag have to be ready.
    if (TrpComponent* parent = OwnerOf(AOwner)) SetParent(parent);
}

// Leaving the parent first takes the whole subtree out of the report's name index while the
// children still exist. It also removes this object from the parent's list, which the loop in the
// parent's Clear relies on to end.
TrpComponent::~TrpComponent() {
    SetParent(nullptr);
    Clear();
    font_->OnChange = nullptr;
}

// The flag is set after construction and before InitForDesigner, so from there on the position and
// size setters obey restrictions_.
TrpComponent* TrpComponent::CreateForDesigner(TClass AClass, TComponent* AOwner, Word Flags) {
    TrpComponent* object = TrpComponentClass(AClass).Create(AOwner);
    object->createdByDesigner_ = true;
    object->InitForDesigner(Flags);
    return object;
}

// Worked out on the first call and then kept.
const String& TrpComponent::BaseName() const {
    if (baseName_.empty()) baseName_ = DefaultBaseName();
    return baseName_;
}

// Removes the first "Trp" and then the first "View" from the class name: "TrpMemoView" becomes
// "MemoView" and then "Memo".
String TrpComponent::DefaultBaseName() const {
    String name = ClassName();
    if (const size_t at = name.find(L"Trp"); at != String::npos) name.erase(at, 3);
    if (const size_t at = name.find(L"View"); at != String::npos) name.erase(at, 4);
    return name;
}

// ---- tree ------------------------------------------------------------------------------------

void TrpComponent::SetParent(TrpComponent* Value) {
    // Setting the same parent again does nothing, so it does not move the object to the end of the
    // child list.
    if (Value == parent_) return;
    // The walk starts at Value itself, so it refuses both the object and anything below it. It
    // runs before any change, so a throw leaves the tree as it was.
    for (TrpComponent* p = Value; p; p = p->parent_)
        if (p == this) throw EInvalidOperation(L"An object cannot be its own parent");
    // A report is not listed in the index of a report above it, so it has no scope to leave or
    // join.
    TrpComponent* oldScope = IsReport() ? nullptr : NameScopeFrom(parent_);
    TrpComponent* newScope = IsReport() ? nullptr : NameScopeFrom(Value);
    // A move inside one report leaves the index alone, since entries depend on the name and not on
    // the place in the tree.
    if (oldScope != newScope && oldScope) oldScope->UnindexTree(this);
    if (parent_) {
        auto& list = parent_->objects_;
        // The search runs from the end because Clear deletes the last entry, so the child is found
        // at the first step.
        if (parent_->clearing_) {
            // The parent's Clear holds its list last first and frees its end.
            if (const auto it = std::find(list.rbegin(), list.rend(), this); it != list.rend())
                list.erase(std::next(it).base());
        } else if (const auto it = std::find(list.begin(), list.end(), this); it != list.end()) {
            list.erase(it);
        }
    }
    if (Value) {
        // A child that joins a parent being cleared is still its last.
        auto& list = Value->objects_;
        list.insert(Value->clearing_ ? list.begin() : list.end(), this);
    }
    parent_ = Value;
    // Needs the new place in the tree only through newScope, and does nothing if that report has
    // not built its index yet.
    if (oldScope != newScope && newScope) newScope->IndexTree(this);
    // With the flag set this copies the new parent's font; otherwise the object's own font stays.
    if (parent_) SetParentFont(parentFont_);
}

// A null value or one that is not a report object is ignored, so this call cannot detach an
// object.
void TrpComponent::SetParentComponent(TComponent* Value) {
    if (auto* parent = dynamic_cast<TrpComponent*>(Value)) SetParent(parent);
}

void TrpComponent::GetChildren(const TGetChildProc& Proc, TComponent*) {
    if (auto* report = dynamic_cast<TrpReport*>(this); report && !report->StoreInDFM()) return;
    // A copy, so that Proc may change the child list without upsetting the loop.
    const std::vector<TrpComponent*> children = objects_;
    for (TrpComponent* child : children) Proc(child);
}

// Appends depth first, each object ahead of its own children and siblings in list order. The
// starting object is not included.
void TrpComponent::CollectAll(std::vector<TrpComponent*>& List) const {
    for (TrpComponent* child : objects_) {
        List.push_back(child);
        child->CollectAll(List);
    }
}

// The result is a member that the next call on this object refills, so a caller must not keep the
// reference across calls or expect it to follow later changes in the tree.
const std::vector<TrpComponent*>& TrpComponent::AllObjects() {
    allObjects_.clear();
    CollectAll(allObjects_);
    return allObjects_;
}

// Collects into a local list, so a result of AllObjects still in use is not disturbed. The first
// match in tree order wins, and the object itself is not tested.
TrpComponent* TrpComponent::FindObject(const String& AName) {
    std::vector<TrpComponent*> all;
    CollectAll(all);
    for (TrpComponent* c : all)
        if (SameName(c->Name(), AName)) return c;
    return nullptr;
}

TrpComponent* TrpComponent::Page() {
    for (TrpComponent* p = this; p; p = p->parent_)
        if (p->IsPage()) return p;
    return nullptr;
}

// The walk starts at the object itself, so a report returns itself. The result is null for a tree
// that has no report at its top.
TrpReport* TrpComponent::Report() {
    for (TrpComponent* p = this; p; p = p->parent_)
        if (p->IsReport()) return static_cast<TrpReport*>(p);
    return nullptr;
}

// Adds the lefts of the parents up to, but not including, a dialog page: a view at 10 in a band at
// 20 on a page at 0 gives 30.
Extended TrpComponent::AbsLeft() const {
    Extended result = left_;
    for (const TrpComponent* p = parent_; p && !p->IsDialogPage(); p = p->parent_) result += p->left_;
    return result;
}

Extended TrpComponent::AbsTop() const {
    Extended result = top_;
    for (const TrpComponent* p = parent_; p && !p->IsDialogPage(); p = p->parent_) result += p->top_;
    return result;
}

bool TrpComponent::IsLoading() const { return SerializerLoading || ComponentState().Contains(csLoading); }

// ---- bounds and appearance -------------------------------------------------------------------

void TrpComponent::SetLeft(Extended Value) {
    // Restrictions bind only objects made through CreateForDesigner, and a refused change is
    // dropped without an error.
    if (createdByDesigner_ && restrictions_.Contains(rfDontMove)) return;
    left_ = Value;
}

void TrpComponent::SetTop(Extended Value) {
    if (createdByDesigner_ && restrictions_.Contains(rfDontMove)) return;
    top_ = Value;
}

void TrpComponent::SetWidth(Extended Value) {
    if (createdByDesigner_ && restrictions_.Contains(rfDontSize)) return;
    width_ = Value;
}

void TrpComponent::SetHeight(Extended Value) {
    if (createdByDesigner_ && restrictions_.Contains(rfDontSize)) return;
    height_ = Value;
}

// Each value goes through its own setter, so an object with only rfDontMove set still takes the
// new size.
void TrpComponent::SetBounds(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight) {
    SetLeft(ALeft);
    SetTop(ATop);
    SetWidth(AWidth);
    SetHeight(AHeight);
}

// Giving an object a font ends its following of the parent, even if the new font equals the old
// one.
void TrpComponent::SetFont(TFont* Value) {
    font_->Assign(Value);
    SetParentFont(false);
}

void TrpComponent::SetParentFont(bool Value) {
    // SetFont clears parentFont_, so the flag has to be stored after it. Without a parent only the
    // flag is set, and SetParent copies the font later.
    if (Value && parent_) SetFont(parent_->font_.get());
    parentFont_ = Value;
}

void TrpComponent::SetVisible(bool Value) { visible_ = Value; }

void TrpComponent::FontChanged(TObject*) { FontModified(); }

void TrpComponent::FontModified() {
    // Any change counts as the object's own font. When the change came from SetParentFont(true),
    // that method sets the flag again afterwards.
    parentFont_ = false;
    const std::vector<TrpComponent*> children = objects_;
    // Children that follow this font copy it, and their own change events carry it further down. A
    // child with its own font stops the spread on its branch.
    for (TrpComponent* child : children)
        if (child->parentFont_) child->SetParentFont(true);
}

// ---- names -----------------------------------------------------------------------------------

// A report's objects by name, so that naming one of thousands does not look at
// each. Made on the first question after the report's tree was cleared.
struct TrpComponent::TNameIndex {
    // Hash and Equal must agree: two names that SameName takes as equal need the same NameHash, or
    // lookups would miss them.
    struct Hash {
        size_t operator()(const String& Name) const { return NameHash(Name); }
    };
    struct Equal {
        bool operator()(const String& A, const String& B) const { return SameName(A, B); }
    };
    // A multimap, because SetName skips its duplicate check while a template is being read, so two
    // objects may share a name for a time.
    std::unordered_multimap<String, TrpComponent*, Hash, Equal> byName;
    // For a base name ("Memo"), a number below which every base + number is
    // taken: MakeUniqueName looks from there. Lowered when such a name goes.
    std::unordered_map<String, Int64, Hash, Equal> firstFree;
};

namespace {

// Calls Found(base, number) for each way Name reads as a base followed by a
// number as IntToStr writes it: "Band41" as "Band" and 41, and as "Band4" and 1.
template <typename F>
void ForEachNumberedReading(const String& Name, F&& Found) {
    // Eighteen digits always fit an Int64, so the sum below cannot overflow. Longer numbers are
    // passed over.
    constexpr size_t kMaxDigits = 18;
    size_t start = Name.size();
    while (start > 0 && Name[start - 1] >= L'0' && Name[start - 1] <= L'9') --start;
    if (start == 0) start = 1;  // a base is never empty
    for (size_t at = start; at < Name.size(); ++at) {
        // IntToStr writes no leading zero, so "Band10" reads as "Band" and 10 but not as "Band1"
        // and 0.
        if (Name[at] == L'0' || Name.size() - at > kMaxDigits) continue;
        Int64 number = 0;
        for (size_t i = at; i < Name.size(); ++i) number = number * 10 + (Name[i] - L'0');
        Found(Name.substr(0, at), number);
    }
}

}  // namespace

TrpComponent* TrpComponent::NameScopeFrom(TrpComponent* From) {
    for (TrpComponent* p = From; p; p = p->parent_)
        if (p->IsReport()) return p;
    return nullptr;
}

void TrpComponent::IndexOne(TrpComponent* Object) {
    if (Object->Name().empty()) return;
    // The key is remembered on the object, so UnindexOne finds the entry even if Name() has
    // changed since.
    Object->indexedName_ = Object->Name();
    names_->byName.emplace(Object->indexedName_, Object);
}

void TrpComponent::UnindexOne(TrpComponent* Object) {
    if (Object->indexedName_.empty()) return;
    auto [first, last] = names_->byName.equal_range(Object->indexedName_);
    // Several objects may be filed under one name, so the entry is picked by pointer.
    for (auto it = first; it != last; ++it)
        if (it->second == Object) {
            names_->byName.erase(it);
            break;
        }
    // Keeps firstFree true to its rule: if it stands at 8 for "Memo" and "Memo3" goes, it drops to
    // 3. A number at or above the stored one needs no change.
    if (!names_->firstFree.empty())
        ForEachNumberedReading(Object->indexedName_, [&](const String& Base, Int64 Number) {
            const auto free = names_->firstFree.find(Base);
            if (free != names_->firstFree.end() && free->second > Number) free->second = Number;
        });
    // An empty indexedName_ marks the object as not indexed, so a second call does nothing.
    Object->indexedName_.clear();
}

void TrpComponent::IndexTree(TrpComponent* Object) {
    // Without an index there is nothing to keep in step, as NameIndex will later build one from
    // the tree as it then stands.
    if (!names_) return;
    IndexOne(Object);
    // A report nested in this one keeps its own names, so the walk stops at it. UnindexTree must
    // skip the same objects.
    for (TrpComponent* child : Object->objects_)
        if (!child->IsReport()) IndexTree(child);
}

void TrpComponent::UnindexTree(TrpComponent* Object) {
    if (!names_) return;
    UnindexOne(Object);
    for (TrpComponent* child : Object->objects_)
        if (!child->IsReport()) UnindexTree(child);
}

TrpComponent::TNameIndex& TrpComponent::NameIndex() {
    if (!names_) {
        // Must exist before the loop, since IndexTree returns at once while names_ is null. The
        // report's own name is not entered.
        names_ = std::make_unique<TNameIndex>();
        for (TrpComponent* child : objects_)
            if (!child->IsReport()) IndexTree(child);
    }
    return *names_;
}

// Checks each hit against the object's present name as well, and passes over Except, so an object
// can be given the name it already has. Returns null when no other object bears the name.
TrpComponent* TrpComponent::IndexedObject(const String& AName, const TrpComponent* Except) {
    auto [first, last] = NameIndex().byName.equal_range(AName);
    for (auto it = first; it != last; ++it)
        if (it->second != Except && SameName(it->second->Name(), AName)) return it->second;
    return nullptr;
}

// Takes the object out of the index, renames it and files it again. The scope exit also runs when
// the inherited SetName throws, so the object is then filed under the name it still has. There is
// no duplicate check against the index here; SetName does that first.
void TrpComponent::RenameInScope(const String& NewName) {
    TrpComponent* scope = IsReport() ? nullptr : NameScopeFrom(parent_);
    if (scope && scope->names_) scope->UnindexOne(this);
    TScopeExit reindex([&] {
        if (scope && scope->names_) scope->IndexOne(this);
    });
    inherited::SetName(NewName);
}

void TrpComponent::SetName(const String& NewName) {
    // While a template is read the report's own owner check refuses duplicates
    // (every object read is owned by the report).
    if (!NewName.empty() && !SerializerLoading) {
        if (TrpReport* report = Report()) {
            // The index does not hold the report's own name, so that is compared separately. An
            // empty name skips the whole check, so any number of objects may be unnamed.
            const bool isReportName = report != this && SameName(report->Name(), NewName);
            if (isReportName || report->IndexedObject(NewName, this)) throw EComponentError(Resources().Get(L"prDupl"));
        }
    }
    RenameInScope(NewName);
}

TrpComponent* TrpComponent::NameScope() {
    if (TrpReport* report = Report()) return report;
    return parent_;
}

void TrpComponent::MakeUniqueName() {
    const String base = BaseName();
    TrpComponent* scope = NameScope();
    if (scope && scope->IsReport()) {
        // The search starts at the remembered number, or at 1 for a new base. With Memo1, Memo2
        // and Memo4 present it stops at 3 and stores 3; the next call finds 3 and 4 taken and
        // stops at 5.
        Int64& firstFree = scope->NameIndex().firstFree.try_emplace(base, 1).first->second;
        Int64 n = firstFree;
        while (scope->IndexedObject(base + IntToStr(n), nullptr)) ++n;
        // Stored before SetName on purpose. Renaming an object that was Memo2 frees that number
        // and lowers firstFree to 2, and storing n afterwards would overwrite this.
        firstFree = n;
        SetName(base + IntToStr(n));
        return;
    }
    // Outside a report: the names below the parent.
    TStringList names;
    names.SetCaseSensitive(false);
    // Find needs a sorted list.
    names.SetSorted(true);
    // With neither report nor parent the list stays empty and the object gets number 1.
    if (scope)
        for (TrpComponent* c : scope->AllObjects()) names.Add(c->Name());
    for (Int64 n = 1;; ++n) {
        const String candidate = base + IntToStr(n);
        Integer index;
        if (!names.Find(candidate, index)) {
            SetName(candidate);
            return;
        }
    }
}

// ---- copying and streaming -------------------------------------------------------------------

void TrpComponent::Assign(TPersistent* Source) {
    // Copies by writing the source to XML and reading it back, default values included. The
    // source's children are not written, yet the target's own children are deleted, because
    // ReadDocument clears them. The target's parent stays, and its name is put back after reading.
    auto* source = dynamic_cast<TrpComponent*>(Source);
    if (!source) {
        inherited::Assign(Source);
        return;
    }
    TMemoryStream stream;
    source->SaveToStream(&stream, false, true);
    stream.SetPosition(0);
    LoadFromStream(&stream);
}

// Works like Assign, but the source's children are written too and replace those of the target.
void TrpComponent::AssignWithChildren(TPersistent* Source) {
    auto* source = dynamic_cast<TrpComponent*>(Source);
    if (!source) {
        inherited::Assign(Source);
        return;
    }
    TMemoryStream stream;
    source->SaveToStream(&stream, true, true);
    stream.SetPosition(0);
    LoadFromStream(&stream);
}

void TrpComponent::Clear() {
    // Nothing of the tree stays: a report's index goes at once, not name by name.
    names_.reset();
    // First first: the heap takes the memory back fastest in the order it gave
    // it. Each child takes itself off the list as it goes; turned round, the
    // list loses its end each time instead of moving all the rest.
    // (A Clear called from a child's destructor finds the list turned already.)
    const bool outermost = !clearing_;
    // A, B, C becomes C, B, A, so A is deleted first. The loop ends only because each child's
    // destructor calls SetParent(nullptr), which drops it from objects_.
    if (outermost) std::reverse(objects_.begin(), objects_.end());
    clearing_ = true;
    while (!objects_.empty()) delete objects_.back();
    if (outermost) clearing_ = false;
}

void TrpComponent::WriteDocument(TrpXMLDocument& Doc, bool SaveChildren, bool SaveDefaultValues) {
    const String savedName = Name();
    TrpXMLSerializer serializer(nullptr);
    serializer.Owner = Report();
    serializer.SerializeDefaultValues = SaveDefaultValues;
    // The name is blanked so that the root is written without one, and restored on every way out.
    // RenameInScope keeps the index in step and avoids the duplicate check in SetName.
    RenameInScope(L"");
    TScopeExit restoreName([&] { RenameInScope(savedName); });
    serializer.WriteRootComponent(this, SaveChildren, Doc.Root());
}

void TrpComponent::SaveToStream(TStream* Stream, bool SaveChildren, bool SaveDefaultValues) {
    TrpXMLDocument doc;
    doc.AutoIndent = true;
    WriteDocument(doc, SaveChildren, SaveDefaultValues);
    doc.SaveToStream(Stream);
}

void TrpComponent::ReadDocument(TrpXMLDocument& Doc) {
    const String savedName = Name();
    // Old children go before reading, so their names are free for the objects about to be read.
    Clear();
    TrpReport* report = Report();
    TrpXMLSerializer serializer(nullptr);
    if (report) report->SetCurrentReader(&serializer);
    // The object is unnamed while its children are read, so a child may take the name it had.
    RenameInScope(L"");
    TScopeExit restore([&] {
        if (report) report->SetCurrentReader(nullptr);
        // The stream's name for the root is never applied; a child read under
        // the same name keeps it and the object stays unnamed.
        try {
            RenameInScope(savedName);
        } catch (const EComponentError&) {
        }
    });
    serializer.Owner = report;
    std::unique_ptr<TCriticalSectionLock> lock;
    // Loading is serialised only if the report's options ask for it and the lock exists;
    // ReportLoadLock gives null before start-up and after shutdown. Declared after restore, the
    // lock is released before the name is put back.
    if (report && report->EngineOptions()->SerializedLoading && ReportLoadLock())
        lock = std::make_unique<TCriticalSectionLock>(*ReportLoadLock());
    serializer.ReadRootComponent(this, Doc.Root());
    // Errors collected by the serializer end up in the report's log. An object outside a report
    // has no log to receive them.
    if (report) report->ErrorLog()->AddStrings(serializer.Errors());
}

void TrpComponent::LoadFromStream(TStream* Stream) {
    TrpXMLDocument doc;
    doc.LoadFromStream(Stream);
    // Checked before ReadDocument, which begins by deleting the children: if the check throws, the
    // object is still as it was.
    TrpXMLSerializer::CheckTree(doc.Root(), doc.LoadedFrom());
    ReadDocument(doc);
}

// ---- differences -----------------------------------------------------------------------------

bool FloatsDiffer(Extended A, Extended B) { return std::fabs(B - A) > 0.0001L; }

// Writes only the attributes in which F differs from R. Prefix goes before each one and has to
// bring the separating space: size 12 against 10 with prefix " " adds Font.Size="12" after a
// space. The font name is escaped because it is free text.
AnsiString FontDiffText(TFont* F, TFont* R, const AnsiString& Prefix) {
    AnsiString s;
    if (F->Name() != R->Name()) s += Prefix + "Font.Name=\"" + XMLEscape(ReportStringToBytes(F->Name())) + "\"";
    if (F->Size() != R->Size()) s += Prefix + "Font.Size=\"" + IntText(F->Size()) + "\"";
    if (F->Color() != R->Color()) s += Prefix + "Font.Color=\"" + IntText(F->Color()) + "\"";
    if (F->Style() != R->Style()) s += Prefix + "Font.Style=\"" + IntText(F->Style().Bits()) + "\"";
    if (F->Charset() != R->Charset()) s += Prefix + "Font.Charset=\"" + IntText(F->Charset()) + "\"";
    return s;
}

AnsiString TrpComponent::DiffText(TrpComponent* Reference) { return BaseDiffText(Reference); }

AnsiString TrpComponent::BaseDiffText(TrpComponent* Reference) {
    AnsiString s;
    // A view with an alignment writes no left, even when it differs from the reference.
    if (!(IsView() && ViewAlign() != baNone) && FloatsDiffer(Reference->left_, left_)) s += Item("l", FloatText(left_));
    // A band writes its top even when it equals the reference.
    if (IsBand() || FloatsDiffer(Reference->top_, top_)) s += Item("t", FloatText(top_));
    if (!HasAutoWidth() && FloatsDiffer(Reference->width_, width_)) s += Item("w", FloatText(width_));
    if (FloatsDiffer(Reference->height_, height_)) s += Item("h", FloatText(height_));
    if (Reference->visible_ != visible_) s += Item("Visible", visible_ ? "1" : "0");
    // The font is written only if it is the object's own; one that follows the parent is covered
    // by the ParentFont attribute.
    if (!parentFont_) s += FontDiffText(font_.get(), Reference->font_.get(), " ");
    if (Reference->parentFont_ != parentFont_) s += Item("ParentFont", parentFont_ ? "1" : "0");
    if (Reference->Tag() != Tag()) s += Item("Tag", IntText(Tag()));
    return s;
}

// Unlike BaseDiffText, which reads Reference unchecked, this accepts null and then returns the
// property text alone.
AnsiString TrpComponent::FullDiffText(TrpComponent* Reference) {
    TrpXMLSerializer serializer(nullptr);
    serializer.Owner = Report();
    AnsiString s = serializer.PropertyText(this);
    if (!s.empty() && s[0] == ' ') s.erase(0, 1);
    if (Reference) s += " " + BaseDiffText(Reference);
    return s;
}

// ---- arranging -------------------------------------------------------------------------------

void TrpComponent::ArrangeChildren() {
    struct Entry {
        String key;
        TrpComponent* view;
    };
    std::vector<Entry> entries;
    for (TrpComponent* child : objects_) {
        if (!child->IsView()) continue;
        const Extended left = child->left_;
        // The key makes text order match numeric order. Padding to nine places puts 5 ("
        // 5.00") ahead of 40 ("    40.00"), and the leading digit puts lefts below zero ahead of
        // the others.
        const String key = left >= 0 ? L"1" + Format(L"%9.2f", {left}) : L"0" + Format(L"%9.2f", {-left});
        entries.push_back({key, child});
    }
    // Views whose lefts agree to two decimals have equal keys and keep their order in the child
    // list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareText(a.key, b.key) < 0; });
    std::vector<TrpComponent*> sorted;
    for (const Entry& e : entries) sorted.push_back(e.view);

    // Going left to right, each view lines up against neighbours this pass has already placed. The
    // order in sorted is not renewed as views move.
    for (size_t i = 0; i < sorted.size(); ++i) {
        const TrpAlign align = sorted[i]->ViewAlign();
        if (align == baLeft || align == baWidth) ArrangeAlongRow(sorted[i], sorted, i, true);
    }
    // The same from the right end. A baWidth view takes part in both passes: the first fixes its
    // left edge, this one its width.
    for (size_t i = sorted.size(); i-- > 0;) {
        const TrpAlign align = sorted[i]->ViewAlign();
        if (align == baRight || align == baWidth) ArrangeAlongRow(sorted[i], sorted, i, false);
    }
    // These alignments depend only on this object's size and not on neighbours. A child 40 wide in
    // a parent 100 wide is centred at 30.
    for (TrpComponent* child : objects_) {
        if (!child->IsView()) continue;
        switch (child->ViewAlign()) {
        case baCenter: child->SetLeft((width_ - child->width_) / 2); break;
        case baBottom: child->SetTop(height_ - child->height_); break;
        case baClient: child->SetBounds(0, 0, width_, height_); break;
        default: break;
        }
    }
}

void TrpComponent::ArrangeAlongRow(TrpComponent* View, const std::vector<TrpComponent*>& Sorted, size_t Index,
                                   bool LookLeft) {
    const bool widthAlign = View->ViewAlign() == baWidth;
    const Extended viewTop = View->AbsTop();
    TrpComponent* neighbour = nullptr;
    for (size_t i = Index;;) {
        TrpComponent* c = Sorted[i];
        // Views that merely touch do not overlap: one from 0 to 20 and one from 20 to 40 are in
        // different rows and ignore each other.
        const bool overlaps = c->AbsTop() < viewTop + View->height_ && viewTop < c->AbsTop() + c->height_;
        bool skip = c == View || !overlaps;
        // A view stretched to fill a gap ignores views that start right of its left edge when
        // looking left, and those that end before its right edge when looking right.
        if (!skip && widthAlign) {
            if (LookLeft && c->left_ > View->left_) skip = true;
            if (!LookLeft && c->left_ + c->width_ < View->left_ + View->width_) skip = true;
        }
        if (!skip) {
            neighbour = c;
            break;
        }
        if (LookLeft) {
            if (i == 0) break;
            --i;
        } else {
            if (++i >= Sorted.size()) break;
        }
    }
    if (LookLeft) {
        // Without a neighbour the view goes to the parent's left edge. Like the moves below, this
        // uses the normal setter, so a designer object that may not move stays put.
        View->SetLeft(neighbour ? neighbour->left_ + neighbour->width_ : 0);
    } else if (View->ViewAlign() == baRight) {
        // In a parent 200 wide with a neighbour at 150, a view 30 wide goes to 120; with no
        // neighbour it goes to 170.
        View->SetLeft((neighbour ? neighbour->left_ : width_) - View->width_);
    } else {
        // The left edge was set by the first pass, so only the width changes: left 20 and a
        // neighbour at 150 give 130.
        View->SetWidth((neighbour ? neighbour->left_ : width_) - View->left_);
    }
}

// ---- report component ------------------------------------------------------------------------

TrpReportComponent::TrpReportComponent(TComponent* AOwner)
    : TrpComponent(AOwner), shiftList_(std::make_unique<TList>()) {}

TrpReportComponent::~TrpReportComponent() = default;

// There is one set of saved values, so BeginOutput and EndOutput must come in pairs and cannot be
// nested on one object.
void TrpReportComponent::BeginOutput() {
    savedLeft_ = Left();
    savedTop_ = Top();
    savedWidth_ = Width();
    savedHeight_ = Height();
}

void TrpReportComponent::EndOutput() { SetBounds(savedLeft_, savedTop_, savedWidth_, savedHeight_); }

TrpRect TrpReportComponent::AbsoluteRect() const {
    return MakeRect(AbsLeft(), AbsTop(), AbsLeft() + Width(), AbsTop() + Height());
}

// ---- start-up --------------------------------------------------------------------------------

namespace {

std::unique_ptr<TCriticalSection> loadLock;
std::unique_ptr<TForm> dialogParentForm;

void StartReportClasses() {
    loadLock = std::make_unique<TCriticalSection>();
    GlobalDataSetList();
    const HINSTANCE module = GetModuleHandleW(nullptr);
    // Without a screen object the cursors are skipped and start-up goes on.
    if (Screen) {
        // Read on first use; a missing resource still fails here.
        Screen->SetCursorResource(crHand, module, L"RPHAND");
        Screen->SetCursorResource(crZoom, module, L"RPZOOM");
        Screen->SetCursorResource(crFormat, module, L"RPFORMAT");
    }
    Resources().UpdateScriptMessages();
}

void StopReportClasses() {
    // From here ReportLoadLock returns null, which ReadDocument tests before taking the lock.
    loadLock.reset();
    FreeDialogParentForm();
}

}  // namespace

TCriticalSection* ReportLoadLock() { return loadLock.get(); }

// Made on first request, and made anew if asked for after FreeDialogParentForm.
TForm* DialogParentForm() {
    if (!dialogParentForm) dialogParentForm = std::make_unique<TForm>(nullptr);
    return dialogParentForm.get();
}

// Takes every control off the form before destroying it, so the controls do not go down with it.
// Each SetParent(nullptr) shortens the list, which is why the loop keeps taking index 0. Calling
// it with no form does nothing.
void FreeDialogParentForm() {
    if (!dialogParentForm) return;
    while (dialogParentForm->ControlCount() > 0) dialogParentForm->Controls(0)->SetParent(nullptr);
    dialogParentForm.reset();
}

QV_UNIT(kUnitReport + 1, ReportClasses, StartReportClasses, StopReportClasses);
