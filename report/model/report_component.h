// TrpComponent, the base of every object of a report (pages, bands, views, data
// sets, dialog controls, the report itself): a parent/child tree apart from
// ownership, bounds in pixels at 96 per inch, a font inherited from the parent,
// names unique within one report, XML loading and saving through the report
// serializer, and the difference texts prepared pages store. TrpReportComponent
// adds what the band engine needs of every printable object.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/codepage.h"
#include "framework/rtl/component.h"
#include "framework/rtl/lists.h"
#include "report/support/report_utils.h"

class TFont;
class TCanvas;
class TrpReport;
class TrpView;
class TrpXMLDocument;
class TrpXMLSerializer;
class TStream;

QV_ENUM(TrpRestriction, rfDontModify, rfDontSize, rfDontMove, rfDontDelete)
QV_SET(TrpRestrictions, TrpRestriction)
QV_ENUM(TrpAlign, baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient)

// Screen cursors the report engine installs at start-up.
constexpr SmallInt crHand = 150;
constexpr SmallInt crZoom = 151;
constexpr SmallInt crFormat = 152;

// Report objects (not the report) do not hear of the components joining and
// leaving their owner: one that refers to another component asks for its
// FreeNotification and clears the reference in Notification.
class TrpComponent : public TComponent {
    QV_CLASS(TrpComponent, TComponent)
public:
    // With a TrpComponent as AOwner the object is owned by AOwner's report and
    // becomes AOwner's last child; otherwise AOwner owns it and it has no parent.
    explicit TrpComponent(TComponent* AOwner);
    ~TrpComponent() override;

    // The second constructor: a component of class AClass marked as made by the
    // designer (its restrictions then hold); InitForDesigner takes Flags.
    static TrpComponent* CreateForDesigner(TClass AClass, TComponent* AOwner, Word Flags);
    // What a class makes of the designer's Flags (a shape view: its shape).
    virtual void InitForDesigner(Word) {}

    // ---- tree ----
    TrpComponent* Parent() const { return parent_; }
    virtual void SetParent(TrpComponent* Value);
    // Children in insertion order; the list does not own them, Clear frees them.
    // While Clear runs, the children it has not yet freed are listed last first.
    const std::vector<TrpComponent*>& Objects() const { return objects_; }
    // Replaces the child list without changing the objects' parents: the engine
    // lends objects to a band for one output and gives them back after it.
    void SetObjectList(std::vector<TrpComponent*> List) { objects_ = std::move(List); }
    // Every descendant in pre-order, refilled on each call.
    const std::vector<TrpComponent*>& AllObjects();
    TrpComponent* FindObject(const String& AName);
    // The first page (IsPage) and the first report on the chain from this object up.
    TrpComponent* Page();
    TrpReport* Report();
    Extended AbsLeft() const;
    Extended AbsTop() const;
    bool IsLoading() const;

    // ---- bounds and appearance ----
    Extended Left() const { return left_; }
    Extended Top() const { return top_; }
    Extended Width() const { return width_; }
    Extended Height() const { return height_; }
    virtual void SetLeft(Extended Value);
    virtual void SetTop(Extended Value);
    virtual void SetWidth(Extended Value);
    virtual void SetHeight(Extended Value);
    void SetBounds(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight);
    TFont* Font() const { return font_.get(); }
    virtual void SetFont(TFont* Value);  // copies; ParentFont becomes False
    bool ParentFont() const { return parentFont_; }
    virtual void SetParentFont(bool Value);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool Value);
    TrpRestrictions Restrictions() const { return restrictions_; }
    void SetRestrictions(TrpRestrictions Value) { restrictions_ = Value; }
    const String& Description() const { return description_; }
    void SetDescription(const String& Value) { description_ = Value; }
    Integer GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(Integer Value) { groupIndex_ = Value; }

    bool CreatedByDesigner() const { return createdByDesigner_; }
    void SetCreatedByDesigner(bool Value) { createdByDesigner_ = Value; }
    bool SerializerLoading = false;
    // Set by the serializer while it produces this object's property text.
    bool SerializerWriting = false;
    bool WriteAllProperties = false;
    String Alias;
    // DefaultBaseName ("TrpMemoView" gives "Memo") unless set.
    const String& BaseName() const;
    void SetBaseName(const String& Value) { baseName_ = Value; }
    TrpComponent* SourceObject = nullptr;
    // The horizontal band this object came from when the engine moved it into a vertical band.
    TrpComponent* RowBand = nullptr;

    // ---- names ----
    // Fails with the "prDupl" text when another object of the same report has NewName.
    void SetName(const String& NewName) override;
    // Renames to BaseName followed by the first number no object of the report has.
    void MakeUniqueName();

    // ---- copying and streaming ----
    void Assign(TPersistent* Source) override;  // properties only: the target loses its children
    void AssignWithChildren(TPersistent* Source);
    // Reads the object and its children; the name stays. Damaged XML, bad values
    // in it and unreadable data raise ErpXMLError naming the place and change nothing.
    virtual void LoadFromStream(TStream* Stream);
    // Writes the object (without its name) and, with SaveChildren, its children.
    virtual void SaveToStream(TStream* Stream, bool SaveChildren = true, bool SaveDefaultValues = false);
    // Frees every child, the first first.
    virtual void Clear();

    virtual void FontModified();
    virtual void ArrangeChildren();
    virtual void PrepareForRun() {}
    // Told by the engine of each data row printed while it is in the engine's listeners.
    virtual void EngineNotify(TrpComponent* /*Band*/) {}
    // The class's display name.
    virtual String DescriptionText() const { return BaseName(); }

    // ---- differences for prepared pages: attribute text ( name="value" items) ----
    virtual AnsiString DiffText(TrpComponent* Reference);
    AnsiString BaseDiffText(TrpComponent* Reference);
    AnsiString FullDiffText(TrpComponent* Reference);

    // What the tree's algorithms ask of the kinds of objects later classes make:
    // pages end Page(), dialog pages end AbsLeft/AbsTop, views take part in
    // ArrangeChildren by their Align, bands always store their top, auto-width
    // memos never their width.
    virtual bool IsReport() const { return false; }
    virtual bool IsPage() const { return false; }
    virtual bool IsDialogPage() const { return false; }
    // Dot-matrix pages snap their bands to character cells.
    virtual bool IsDotMatrixPage() const { return false; }
    virtual bool IsView() const { return false; }
    // This object as a view (views answer themselves), else nil.
    virtual TrpView* AsView() { return nullptr; }
    virtual TrpAlign ViewAlign() const { return baNone; }
    virtual bool IsBand() const { return false; }
    virtual bool HasAutoWidth() const { return false; }

    // The serializer's hooks into the component machinery.
    void SerializerLoaded() { Loaded(); }
    // Form streaming: children are the Objects, read with this object as owner.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }
    TComponent* GetParentComponent() override { return parent_; }
    bool HasParent() override { return parent_ != nullptr; }
    void SetParentComponent(TComponent* Value) override;

    // The font is stored only when it is not the parent's.
    bool IsFontStored() const { return !parentFont_; }

protected:
    // BaseName when none was set: the class name without its first "Trp" and
    // then its first "View".
    virtual String DefaultBaseName() const;
    // The report that owns names and resolves references for this object.
    TrpComponent* NameScope();
    // Writes this object (and children) as the root element of Doc.
    void WriteDocument(TrpXMLDocument& Doc, bool SaveChildren, bool SaveDefaultValues);
    // Reads this object from a document whose values were checked: clears, then
    // reads the children and properties. The name stays.
    void ReadDocument(TrpXMLDocument& Doc);

private:
    struct TNameIndex;
    // The report whose names this object's name must differ from: the first
    // report from From up (an object in a report's tree, not the report itself).
    static TrpComponent* NameScopeFrom(TrpComponent* From);
    // This report's objects by name, made on the first question and kept (object
    // by object) until the tree is cleared.
    TNameIndex& NameIndex();
    // The object of this report's tree other than Except named AName.
    TrpComponent* IndexedObject(const String& AName, const TrpComponent* Except);
    // Enter or take out Object and the objects below it (nested reports keep
    // their own names) when this report has an index.
    void IndexTree(TrpComponent* Object);
    void UnindexTree(TrpComponent* Object);
    void IndexOne(TrpComponent* Object);
    void UnindexOne(TrpComponent* Object);
    // Renames without the report-wide check, keeping the index right; streaming
    // uses it to take the root's name off while it writes or reads.
    void RenameInScope(const String& NewName);

    void FontChanged(TObject* Sender);
    void CollectAll(std::vector<TrpComponent*>& List) const;
    void ArrangeAlongRow(TrpComponent* View, const std::vector<TrpComponent*>& Sorted, size_t Index, bool LookLeft);

    std::unique_ptr<TFont> font_;
    std::vector<TrpComponent*> objects_;
    std::vector<TrpComponent*> allObjects_;
    TrpComponent* parent_ = nullptr;
    Extended left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool parentFont_ = false;
    bool createdByDesigner_ = false;
    bool visible_ = true;
    // Set while Clear runs: objects_ is then held last first.
    bool clearing_ = false;
    TrpRestrictions restrictions_;
    String description_;
    Integer groupIndex_ = 0;
    mutable String baseName_;
    // A report's objects by name; the name each object was entered under.
    std::unique_ptr<TNameIndex> names_;
    String indexedName_;
};

using TrpComponentClass = TClassOf<TrpComponent, TComponent*>;

// Script procedure names of report events.
using TrpNotifyEvent = String;

class TrpReportComponent : public TrpComponent {
    QV_CLASS(TrpReportComponent, TrpComponent)
public:
    explicit TrpReportComponent(TComponent* AOwner);
    ~TrpReportComponent() override;

    TrpNotifyEvent OnAfterData;
    TrpNotifyEvent OnAfterPrint;
    TrpNotifyEvent OnBeforePrint;
    TrpNotifyEvent OnPreviewClick;

    virtual void Paint(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX, Extended OffsetY) = 0;
    // Remember the bounds; EndOutput puts them back.
    virtual void BeginOutput();
    virtual void FetchData() {}
    virtual void EndOutput();
    virtual String SearchText() { return {}; }
    virtual TrpRect AbsoluteRect() const;

    // Objects below this one that move when it stretches (the engine's).
    TList* ShiftList() const { return shiftList_.get(); }
    // The height it gained by stretching in the current output.
    Extended StretchDelta = 0;

private:
    Extended savedLeft_ = 0, savedTop_ = 0, savedWidth_ = 0, savedHeight_ = 0;
    std::unique_ptr<TList> shiftList_;
};

// True when A and B differ by more than 0.0001.
bool FloatsDiffer(Extended A, Extended B);
// Items for each of Name, Size, Color, Style (bit mask), Charset of F that
// differ from R, each preceded by Prefix.
AnsiString FontDiffText(TFont* F, TFont* R, const AnsiString& Prefix);

// Taken around reading when the report's SerializedLoading option is set.
class TCriticalSection;
TCriticalSection* ReportLoadLock();

// The hidden form that dialog controls have as their window parent until their
// dialog page shows; made on first request.
class TForm;
TForm* DialogParentForm();
// Takes each control off the form (they belong to their dialog pages) and frees
// it; the unit's stop does this.
void FreeDialogParentForm();
