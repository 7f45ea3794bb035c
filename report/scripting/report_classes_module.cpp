/*
 * Makes the report's classes, enumerations, constants and global functions known to report
 * scripts. The constructor declares them, giving members a script signature and a callback. At run
 * time a call arrives in CallMethod, a read in ReadProperty and an assignment in WriteProperty;
 * these pick a branch by the class that declares the member and then by its name in capitals, the
 * larger classes having a helper of their own. A declaration and its branch must agree, because a
 * name without a branch yields 0 or does nothing, without an error. Instances are checked for nil
 * before use.
 */
#include "report/scripting/report_classes_module.h"

#include "framework/rtl/arithmetic.h"
#include "framework/rtl/class_builder.h"
#include "framework/rtl/datetime.h"
#include "framework/rtl/lists.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/units.h"
#include "framework/vcl/controls.h"
#include "framework/vcl/picture.h"
#include "report/engine/engine.h"
#include "report/model/bands.h"
#include "report/model/dialog_pages.h"
#include "report/model/dot_matrix.h"
#include "report/model/memo_view.h"
#include "report/model/pages.h"
#include "report/model/picture_views.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/model/report_variables.h"
#include "report/prepared/outline.h"
#include "report/text/wide_strings.h"
#include "script/modules/module_support.h"

namespace report_classes {

QV_DEFINE_CLASS(TFunctions) {}

using namespace script_modules;

namespace {

// "a, b, c" of an enumeration's value names, as the serializer writes them.
String NameList(const TTypeInfo* Type) {
    String names;
    // The separator depends on whether something was written already, so the first name goes
    // without one.
    for (const String& name : Type->EnumNames) names += (names.empty() ? L"" : L", ") + name;
    return names;
}

// Declares an enumeration to the script under its own type name, with its value names in
// declaration order.
template <class E>
void AddEnumeration(TscScript* Script) {
    const TTypeInfo* type = TypeInfoOf<E>();
    Script->AddEnum(type->TypeName, NameList(type));
}

// Differs from AddEnumeration in where the names come from: a set's descriptor leads to its
// element type, and the names are read there, while the script type keeps the set's name.
template <class S>
void AddSet(TscScript* Script) {
    const TTypeInfo* type = TypeInfoOf<S>();
    Script->AddEnumSet(type->TypeName, NameList(type->ElementType()));
}

// The instance a member runs on; a nil one is a script error naming the member.
template <class T>
T* Self(TObject* Instance, const String& Member) {
    // The cast below is unchecked. It holds because callers first compare the declaring class with
    // T, so a new branch has to name the same class in its comparison and here.
    if (!Instance) throw EscRuntimeError(Member + L" called on nil");
    return static_cast<T*>(Instance);
}

// An object argument checked against the declared class; a failed check is a
// script error naming the member.
template <class T>
T* Arg(TscMethodHelper* Caller, Integer Index, const String& Member, bool Required = true) {
    T* object = nullptr;
    // The conversion's own message does not say which member was called, so it is caught and
    // thrown again with the name in front.
    try {
        object = ObjArg<T>(Caller, Index);
    } catch (const EscRuntimeError& e) {
        throw EscRuntimeError(Member + L": " + e.Message());
    }
    // Nil passes only where the caller gives Required as false, as AddObject and Objects do for a
    // line without an object. The other members would hand the null pointer on to code that uses
    // it.
    if (!object && Required)
        throw EscRuntimeError(Member + L": object of class " + T::StaticClass()->ClassName() + L" expected, not nil");
    return object;
}

// Indexed properties arrive here as methods too, their names ending in .GET or .SET. Parameter 0
// is the index, and for .SET the assigned value follows as parameter 1. Members without a result
// fall through to the 0 at the end.
Variant WideStringsMethod(TWideStrings* Lines, const String& Name, TscMethodHelper* Caller) {
    if (Name == L"ADD") return Lines->Add(StrArg(Caller, 0));
    if (Name == L"ADDOBJECT") return Lines->AddObject(StrArg(Caller, 0), Arg<TObject>(Caller, 1, L"AddObject", false));
    if (Name == L"CLEAR")
        Lines->Clear();
    else if (Name == L"DELETE")
        Lines->Delete(IntArg(Caller, 0));
    else if (Name == L"INDEXOF")
        return Lines->IndexOf(StrArg(Caller, 0));
    // Insert writes the line as Strings does: at an index up to Count.
    else if (Name == L"INSERT")
        Lines->SetStrings(IntArg(Caller, 0), StrArg(Caller, 1));
    else if (Name == L"LOADFROMFILE")
        Lines->LoadFromFile(StrArg(Caller, 0));
    else if (Name == L"LOADFROMSTREAM")
        Lines->LoadFromStream(Arg<TStream>(Caller, 0, L"LoadFromStream"));
    else if (Name == L"SAVETOFILE")
        Lines->SaveToFile(StrArg(Caller, 0));
    else if (Name == L"SAVETOSTREAM")
        Lines->SaveToStream(Arg<TStream>(Caller, 0, L"SaveToStream"));
    // Objects hold only what came through a handle: a number is refused, never stored.
    else if (Name == L"OBJECTS.GET")
        return ObjectToVariant(Lines->Objects(IntArg(Caller, 0)), Lines);
    else if (Name == L"OBJECTS.SET")
        Lines->SetObjects(IntArg(Caller, 0), Arg<TObject>(Caller, 1, L"Objects", false));
    else if (Name == L"STRINGS.GET")
        return Lines->Strings(IntArg(Caller, 0));
    else if (Name == L"STRINGS.SET")
        Lines->SetStrings(IntArg(Caller, 0), StrArg(Caller, 1));
    return 0;
}

// The four indexed properties take a field name and have a .GET branch only, matching their
// read-only declarations. FieldType goes back as the number of its enumeration value, and the
// script knows the names of those values from the constructor.
Variant DataSetMethod(TrpDataSet* Data, const String& Name, TscMethodHelper* Caller) {
    if (Name == L"OPEN")
        Data->Open();
    else if (Name == L"CLOSE")
        Data->Close();
    else if (Name == L"FIRST")
        Data->First();
    else if (Name == L"NEXT")
        Data->Next();
    else if (Name == L"PRIOR")
        Data->Prior();
    else if (Name == L"EOF")
        return Data->Eof();
    else if (Name == L"FIELDSCOUNT")
        return Data->FieldsCount();
    else if (Name == L"HASFIELD")
        return Data->HasField(StrArg(Caller, 0));
    else if (Name == L"ISBLOBFIELD")
        return Data->IsBlobField(StrArg(Caller, 0));
    else if (Name == L"RECORDCOUNT")
        return Data->RecordCount();
    else if (Name == L"GETFIELDLIST")
        Data->GetFieldList(Arg<TStrings>(Caller, 0, L"GetFieldList"));
    else if (Name == L"DISPLAYTEXT.GET")
        return Data->DisplayText(StrArg(Caller, 0));
    else if (Name == L"DISPLAYWIDTH.GET")
        return Data->DisplayWidth(StrArg(Caller, 0));
    else if (Name == L"FIELDTYPE.GET")
        return static_cast<Integer>(Data->FieldType(StrArg(Caller, 0)));
    else if (Name == L"VALUE.GET")
        return Data->Value(StrArg(Caller, 0));
    return 0;
}

Variant ComponentMethod(TrpComponent* Component, const String& Name, TscMethodHelper* Caller) {
    if (Name == L"CLEAR")
        Component->Clear();
    else if (Name == L"FINDOBJECT")
        return ObjectToVariant(Component->FindObject(StrArg(Caller, 0)));
    else if (Name == L"LOADFROMSTREAM")
        Component->LoadFromStream(Arg<TStream>(Caller, 0, L"LoadFromStream"));
    else if (Name == L"SAVETOSTREAM")
        Component->SaveToStream(Arg<TStream>(Caller, 0, L"SaveToStream"), BoolArg(Caller, 1), false);
    else if (Name == L"SETBOUNDS") {
        // Script numbers may come as integers or as reals; reading each as a double first lets
        // SetBounds(0, 0, 100, 18.5) mix them.
        const auto at = [&](Integer Index) { return static_cast<Extended>(Caller->GetParam(Index).AsDouble()); };
        Component->SetBounds(at(0), at(1), at(2), at(3));
    }
    return 0;
}

Variant ReportMethod(TrpReport* Report, const String& Name, TscMethodHelper* Caller) {
    // A report without an engine counts as not running, so loading is then allowed.
    const bool running = Report->Engine() && Report->Engine()->Running;
    if (Name == L"CALC") return Report->Calc(StrArg(Caller, 0));
    if (Name == L"GETDATASET") return ObjectToVariant(Report->GetDataset(StrArg(Caller, 0)));
    // Comes before the running check because saving leaves the pages and objects as they are; a
    // script may save in the middle of a run.
    if (Name == L"SAVETOFILE") {
        Report->SaveToFile(StrArg(Caller, 0));
        return 0;
    }
    // Loading or showing replaces the pages and objects the running script stands on.
    if ((Name == L"LOADFROMFILE" || Name == L"SHOWREPORT") && running)
        throw EscRuntimeError(L"Report." + String(Name == L"SHOWREPORT" ? L"ShowReport" : L"LoadFromFile") +
                              L" cannot be called while the report runs");
    if (Name == L"LOADFROMFILE") return Report->LoadFromFile(StrArg(Caller, 0), false);
    if (Name == L"SHOWREPORT") throw EscRuntimeError(L"Report.ShowReport is not available");
    return 0;
}

Variant EngineMethod(TrpCustomEngine* Engine, const String& Name, TscMethodHelper* Caller) {
    // Prepared pages may be absent. Then AddAnchor does nothing and GetAnchorPage answers 0, while
    // the members that drive the engine work without this pointer.
    TrpCustomPreviewPages* pages = Engine->Report()->PreviewPages();
    if (Name == L"ADDANCHOR") {
        if (pages) pages->AddAnchor(StrArg(Caller, 0));
    } else if (Name == L"GETANCHORPAGE") {
        return pages ? pages->GetAnchorPage(StrArg(Caller, 0)) : 0;
    } else if (Name == L"NEWPAGE") {
        Engine->NewPage();
    } else if (Name == L"NEWCOLUMN") {
        Engine->NewColumn();
    } else if (Name == L"SHOWBAND") {
        Engine->ShowBand(Arg<TrpBand>(Caller, 0, L"ShowBand"));
    } else if (Name == L"STOPREPORT") {
        Engine->StopReport();
    } else if (Name == L"FREESPACE") {
        return static_cast<double>(Engine->FreeSpace());
    }
    return 0;
}

Variant OutlineMethod(TrpCustomOutline* Outline, const String& Name, TscMethodHelper* Caller) {
    if (Name == L"ADDITEM") {
        // The new entry points at the height the engine has reached on the page. A CurY of 9.5 or
        // of 10.5 is stored as 10, and 11.5 as 12; with no engine the entry points at 0.
        TrpCustomEngine* engine = Outline->Engine();
        // Round halves to even, as the prepared pages store positions.
        const Integer top = engine ? static_cast<Integer>(Round(engine->CurY)) : 0;
        Outline->AddItem(StrArg(Caller, 0), top);
    } else if (Name == L"LEVELROOT") {
        Outline->LevelRoot();
    } else if (Name == L"LEVELUP") {
        Outline->LevelUp();
    }
    return 0;
}

Variant GlobalFunction(const String& Name, TscMethodHelper* Caller) {
    if (Name != L"DAYOF" && Name != L"MONTHOF" && Name != L"YEAROF") return 0;
    Word year = 0, month = 0, day = 0;
    // One decoding serves the three functions. The test above lets just their names through, so
    // the last choice below can only be YEAROF.
    DecodeDate(Caller->GetParam(0).AsDateTime(), year, month, day);
    return static_cast<Integer>(Name == L"DAYOF" ? day : Name == L"MONTHOF" ? month : year);
}

}  // namespace

// Binds the three entry points once and shares them among the declarations. Ancestors are given by
// name, and those declared here come before their descendants; keep that order when adding a
// class. A member's signature may name a later class, as TrpComponent's Page does with TrpPage.
TFunctions::TFunctions(TscScript* AScript) : TscRTTIModule(AScript) {
    TscScript* s = Script;
    const TscMethodCallback m(this, &TFunctions::CallMethod);
    const TscPropertyGetter get(this, &TFunctions::ReadProperty);
    const TscPropertySetter set(this, &TFunctions::WriteProperty);

    // The centimetre and inch lengths share one scale of 96 units to the inch: 96 / 2.54 gives
    // 37.7953 for a centimetre, and a tenth of that, rounded to four places, is 3.7795.
    s->AddConst(L"fr01cm", L"Extended", 3.7795);
    s->AddConst(L"fr1cm", L"Extended", 37.7953);
    s->AddConst(L"fr01in", L"Extended", 9.6);
    s->AddConst(L"fr1in", L"Extended", 96);
    s->AddConst(L"fr1CharX", L"Extended", 9.6);
    s->AddConst(L"fr1CharY", L"Extended", 17);
    s->AddConst(L"clTransparent", L"Integer", 536870911);
    s->AddConst(L"crHand", L"Integer", 150);
    s->AddConst(L"crZoom", L"Integer", 151);
    s->AddConst(L"crFormat", L"Integer", 152);

    // From the type descriptors the serializer writes by, so the names cannot drift.
    AddEnumeration<TrpStretchMode>(s);
    AddEnumeration<TrpShiftMode>(s);
    AddEnumeration<TrpDuplexMode>(s);
    AddEnumeration<TrpAlign>(s);
    AddEnumeration<TrpFrameStyle>(s);
    AddSet<TrpFrameTypes>(s);
    AddEnumeration<TrpHAlign>(s);
    AddEnumeration<TrpVAlign>(s);
    AddSet<TrpRestrictions>(s);
    AddEnumeration<TrpShapeKind>(s);
    AddSet<TrpPreviewButtons>(s);
    AddEnumeration<TrpZoomMode>(s);
    AddEnumeration<TrpPrintPages>(s);
    AddSet<TrpDMPFontStyles>(s);
    AddEnumeration<TrpRangeBegin>(s);
    AddEnumeration<TrpRangeEnd>(s);
    AddEnumeration<TrpFieldType>(s);
    AddEnumeration<TrpFormatKind>(s);

    // Members go to the class c was last set to. A class added without assigning c gets none here,
    // and c keeps pointing at the class before it, so assign it before adding members to a new
    // class.
    TscClassVariable* c = s->AddClass(TWideStrings::StaticClass(), L"TPersistent");
    c->AddMethod(L"function Add(const S: string): Integer", m);
    c->AddMethod(L"function AddObject(const S: string; AObject: TObject): Integer", m);
    c->AddMethod(L"procedure Clear", m);
    c->AddMethod(L"procedure Delete(Index: Integer)", m);
    c->AddMethod(L"function IndexOf(const S: string): Integer", m);
    c->AddMethod(L"procedure Insert(Index: Integer; const S: string)", m);
    c->AddMethod(L"procedure LoadFromFile(const FileName: string)", m);
    c->AddMethod(L"procedure LoadFromStream(Stream: TStream)", m);
    c->AddMethod(L"procedure SaveToFile(const FileName: string)", m);
    c->AddMethod(L"procedure SaveToStream(Stream: TStream)", m);
    // A null setter makes the property read-only; such properties have a branch in ReadProperty
    // and none in WriteProperty.
    c->AddProperty(L"Count", L"Integer", get, nullptr);
    // Indexed properties are given the method callback, not the getter and setter, since they need
    // the index as an argument. Their branches are therefore found in CallMethod under names such
    // as OBJECTS.GET.
    c->AddIndexProperty(L"Objects", L"Integer", L"TObject", m, false);
    c->AddDefaultProperty(L"Strings", L"Integer", L"string", m, false);
    c->AddProperty(L"Text", L"string", get, set);

    c = s->AddClass(TrpDataSet::StaticClass(), L"TComponent");
    c->AddMethod(L"procedure Open", m);
    c->AddMethod(L"procedure Close", m);
    c->AddMethod(L"procedure First", m);
    c->AddMethod(L"procedure Next", m);
    c->AddMethod(L"procedure Prior", m);
    c->AddMethod(L"function Eof: Boolean", m);
    c->AddMethod(L"function FieldsCount: Integer", m);
    c->AddMethod(L"function HasField(const fName: String): Boolean", m);
    c->AddMethod(L"function IsBlobField(const fName: String): Boolean", m);
    c->AddMethod(L"function RecordCount: Integer", m);
    c->AddMethod(L"procedure GetFieldList(List: TStrings)", m);
    c->AddProperty(L"RecNo", L"Integer", get, nullptr);
    // The last argument is true for the indexed properties that have a .GET branch alone. Where it
    // is false, as for Strings or Variables, a .SET branch must exist as well or assignments would
    // be lost.
    c->AddIndexProperty(L"DisplayText", L"String", L"String", m, true);
    c->AddIndexProperty(L"DisplayWidth", L"String", L"Integer", m, true);
    c->AddIndexProperty(L"FieldType", L"String", L"TrpFieldType", m, true);
    c->AddIndexProperty(L"Value", L"String", L"Variant", m, true);

    // Descendants without members of their own are declared so that scripts can name them.
    // Inherited members still reach the callbacks with the declaring class, here TrpDataSet, so no
    // further branches are needed.
    s->AddClass(TrpUserDataSet::StaticClass(), L"TrpDataSet");
    s->AddClass(TrpCustomDBDataSet::StaticClass(), L"TrpDataSet");

    c = s->AddClass(TrpComponent::StaticClass(), L"TComponent");
    c->AddMethod(L"procedure Clear", m);
    c->AddMethod(L"function FindObject(s: String): TrpComponent", m);
    c->AddMethod(L"procedure LoadFromStream(Stream: TStream)", m);
    c->AddMethod(L"procedure SaveToStream(Stream: TStream; SaveChildren: Boolean = True)", m);
    c->AddMethod(L"procedure SetBounds(ALeft, ATop, AWidth, AHeight: Extended)", m);
    c->AddProperty(L"Objects", L"TList", get, nullptr);
    c->AddProperty(L"AllObjects", L"TList", get, nullptr);
    c->AddProperty(L"Parent", L"TrpComponent", get, set);
    c->AddProperty(L"Page", L"TrpPage", get, nullptr);
    c->AddProperty(L"AbsLeft", L"Extended", get, nullptr);
    c->AddProperty(L"AbsTop", L"Extended", get, nullptr);

    s->AddClass(TrpReportComponent::StaticClass(), L"TrpComponent");
    s->AddClass(TrpDialogComponent::StaticClass(), L"TrpReportComponent");
    c = s->AddClass(TrpDialogControl::StaticClass(), L"TrpReportComponent");
    c->AddMethod(L"procedure SetFocus", m);
    s->AddClass(TrpFrame::StaticClass(), L"TPersistent");
    c = s->AddClass(TrpView::StaticClass(), L"TrpReportComponent");
    c->AddProperty(L"TagStr", L"String", get, set);
    s->AddClass(TrpShapeView::StaticClass(), L"TrpView");
    c = s->AddClass(TrpStretcheable::StaticClass(), L"TrpView");
    c->AddMethod(L"function CalcHeight: Extended", m);
    s->AddClass(TrpHighlight::StaticClass(), L"TPersistent");
    s->AddClass(TrpFormat::StaticClass(), L"TPersistent");
    // Text, Lines and Value are declared once on this common ancestor and serve the three memo
    // classes added below it.
    c = s->AddClass(TrpCustomMemoView::StaticClass(), L"TrpStretcheable");
    c->AddMethod(L"function CalcWidth: Extended", m);
    c->AddProperty(L"Text", L"String", get, set);
    c->AddProperty(L"Lines", L"TWideStrings", get, set);
    c->AddProperty(L"Value", L"Variant", get, nullptr);
    for (TClass memo : {TrpMemoView::StaticClass(), TrpSysMemoView::StaticClass(), TrpDMPMemoView::StaticClass()})
        s->AddClass(memo, L"TrpCustomMemoView");
    s->AddClass(TrpCustomLineView::StaticClass(), L"TrpStretcheable");
    s->AddClass(TrpLineView::StaticClass(), L"TrpCustomLineView");
    s->AddClass(TrpDMPLineView::StaticClass(), L"TrpCustomLineView");
    s->AddClass(TrpDMPCommand::StaticClass(), L"TrpView");
    c = s->AddClass(TrpPictureView::StaticClass(), L"TrpView");
    c->AddMethod(L"procedure LoadFromFile(filename: String)", m);
    s->AddClass(TrpSubreport::StaticClass(), L"TrpView");
    c = s->AddClass(TrpBand::StaticClass(), L"TrpReportComponent");
    c->AddProperty(L"Overflow", L"Boolean", get, nullptr);
    for (TClass band : {TrpDataBand::StaticClass(), TrpHeader::StaticClass(), TrpFooter::StaticClass()})
        s->AddClass(band, L"TrpBand");
    // These derive from TrpDataBand, which the loop above has just declared; the two loops cannot
    // change places.
    for (TClass band : {TrpMasterData::StaticClass(), TrpDetailData::StaticClass(), TrpSubdetailData::StaticClass(),
                        TrpDataBand4::StaticClass(), TrpDataBand5::StaticClass(), TrpDataBand6::StaticClass()})
        s->AddClass(band, L"TrpDataBand");
    for (TClass band : {TrpPageHeader::StaticClass(), TrpPageFooter::StaticClass(), TrpColumnHeader::StaticClass(),
                        TrpColumnFooter::StaticClass(), TrpGroupHeader::StaticClass(), TrpGroupFooter::StaticClass(),
                        TrpReportTitle::StaticClass(), TrpReportSummary::StaticClass(), TrpChild::StaticClass(),
                        TrpOverlay::StaticClass()})
        s->AddClass(band, L"TrpBand");
    s->AddClass(TrpPage::StaticClass(), L"TrpComponent");
    s->AddClass(TrpReportPage::StaticClass(), L"TrpPage");
    c = s->AddClass(TrpDialogPage::StaticClass(), L"TrpPage");
    c->AddMethod(L"function ShowModal: Integer", m);
    c->AddProperty(L"ModalResult", L"Integer", get, set);
    s->AddClass(TrpDMPPage::StaticClass(), L"TrpReportPage");
    for (TClass options : {TrpEngineOptions::StaticClass(), TrpPrintOptions::StaticClass(),
                           TrpPreviewOptions::StaticClass(), TrpReportOptions::StaticClass()})
        s->AddClass(options, L"TPersistent");
    s->AddClass(TrpVariable::StaticClass(), L"TCollectionItem");
    c = s->AddClass(TrpVariables::StaticClass(), L"TCollection");
    // As the default property it can be indexed straight from the object, so a script writes
    // Report.Variables['Total'] for a variable of that name.
    c->AddDefaultProperty(L"Variables", L"String", L"Variant", m, false);
    c = s->AddClass(TrpReport::StaticClass(), L"TrpComponent");
    c->AddMethod(L"function Calc(const Expr: String): Variant", m);
    c->AddMethod(L"function GetDataset(const Alias: String): TrpDataset", m);
    c->AddMethod(L"function LoadFromFile(const FileName: String): Boolean", m);
    c->AddMethod(L"procedure SaveToFile(const FileName: String)", m);
    c->AddMethod(L"procedure ShowReport", m);
    c->AddProperty(L"Terminated", L"Boolean", get, set);
    c->AddProperty(L"Variables", L"TrpVariables", get, nullptr);
    c = s->AddClass(TrpCustomEngine::StaticClass(), L"TPersistent");
    c->AddMethod(L"procedure AddAnchor(const Text: String)", m);
    c->AddMethod(L"procedure NewPage", m);
    c->AddMethod(L"procedure NewColumn", m);
    c->AddMethod(L"procedure ShowBand(Band: TrpBand)", m);
    c->AddMethod(L"procedure StopReport", m);
    c->AddMethod(L"function FreeSpace: Extended", m);
    c->AddMethod(L"function GetAnchorPage(const Text: String): Integer", m);
    s->AddClass(TrpEngine::StaticClass(), L"TrpCustomEngine");
    c = s->AddClass(TrpCustomOutline::StaticClass(), L"TPersistent");
    c->AddMethod(L"procedure AddItem(const Text: String)", m);
    c->AddMethod(L"procedure LevelRoot", m);
    c->AddMethod(L"procedure LevelUp", m);
    s->AddClass(TrpOutline::StaticClass(), L"TrpCustomOutline");

    // Declared on the script and not on a class, so the date functions reach CallMethod with a
    // null class and go on to GlobalFunction.
    s->AddMethod(L"function DayOf(Date: TDateTime): Integer", L"ctDate", String(), m);
    s->AddMethod(L"function MonthOf(Date: TDateTime): Integer", L"ctDate", String(), m);
    s->AddMethod(L"function YearOf(Date: TDateTime): Integer", L"ctDate", String(), m);
    s->AddMethod(L"function IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant", L"ctOther", String(), m);
    for (const wchar_t* name : {L"SUM", L"AVG", L"MIN", L"MAX"}) {
        s->AddMethod(String(L"function ") + name + L"(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                     L"ctAggregate", String(), m);
    }
    s->AddMethod(L"function COUNT(Band: Variant = 0; Flags: Integer = 0): Variant", L"ctAggregate", String(), m);
}

TFunctions::~TFunctions() = default;

// Copies the component's children into a TList that the module owns, one for each pair of
// component and All. The list is emptied and refilled at each read, so a script that kept it sees
// the new contents after reading the property again. Objects and AllObjects of the same component
// use separate lists. The component must not be null; ReadProperty has checked that.
TList* TFunctions::ObjectList(const TObject* Component, bool All) {
    std::unique_ptr<TList>& list = objectLists_[{Component, All}];
    if (!list) list = std::make_unique<TList>();
    list->Clear();
    auto* component = const_cast<TrpComponent*>(static_cast<const TrpComponent*>(Component));
    for (TrpComponent* object : All ? component->AllObjects() : component->Objects()) list->Add(object);
    return list.get();
}

// Compares the declaring class for equality, not for descent: CalcHeight called on a memo comes in
// under TrpStretcheable and is answered there. A member added to another class needs a branch for
// exactly that class, since an unmatched class returns 0.
Variant TFunctions::CallMethod(TObject* Instance, TClass ClassType, const String& MethodName, TscMethodHelper* Caller) {
    const String& name = MethodName;
    if (!ClassType) return GlobalFunction(name, Caller);
    if (ClassType == TWideStrings::StaticClass())
        return WideStringsMethod(Self<TWideStrings>(Instance, name), name, Caller);
    if (ClassType == TrpDataSet::StaticClass()) return DataSetMethod(Self<TrpDataSet>(Instance, name), name, Caller);
    if (ClassType == TrpComponent::StaticClass())
        return ComponentMethod(Self<TrpComponent>(Instance, name), name, Caller);
    if (ClassType == TrpDialogControl::StaticClass()) {
        if (name == L"SETFOCUS") {
            // Only windowed controls can take the focus. For a dialog control that has none, or
            // whose control is of another kind, the call does nothing.
            if (auto* control = dynamic_cast<TWinControl*>(Self<TrpDialogControl>(Instance, name)->Control()))
                control->SetFocus();
        }
        return 0;
    }
    if (ClassType == TrpStretcheable::StaticClass()) {
        // Extended results are turned into a double for the Variant, here as for the other
        // measurements handed to scripts.
        if (name == L"CALCHEIGHT") return static_cast<double>(Self<TrpStretcheable>(Instance, name)->CalcHeight());
        return 0;
    }
    if (ClassType == TrpCustomMemoView::StaticClass()) {
        if (name == L"CALCWIDTH") return static_cast<double>(Self<TrpCustomMemoView>(Instance, name)->CalcWidth());
        return 0;
    }
    if (ClassType == TrpPictureView::StaticClass()) {
        // The picture's change notification sizes the view and marks the picture loaded.
        if (name == L"LOADFROMFILE") Self<TrpPictureView>(Instance, name)->Picture()->LoadFromFile(StrArg(Caller, 0));
        return 0;
    }
    if (ClassType == TrpDialogPage::StaticClass()) {
        if (name == L"SHOWMODAL") return Self<TrpDialogPage>(Instance, name)->ShowModal();
        return 0;
    }
    if (ClassType == TrpVariables::StaticClass()) {
        auto* variables = Self<TrpVariables>(Instance, name);
        // Variables are found by name rather than by position: parameter 0 is the name, and an
        // assignment brings the value as parameter 1.
        if (name == L"VARIABLES.GET") return variables->GetValueByName(StrArg(Caller, 0));
        if (name == L"VARIABLES.SET") variables->SetValueByName(StrArg(Caller, 0), Caller->GetParam(1));
        return 0;
    }
    if (ClassType == TrpReport::StaticClass()) return ReportMethod(Self<TrpReport>(Instance, name), name, Caller);
    if (ClassType == TrpCustomEngine::StaticClass())
        return EngineMethod(Self<TrpCustomEngine>(Instance, name), name, Caller);
    if (ClassType == TrpCustomOutline::StaticClass())
        return OutlineMethod(Self<TrpCustomOutline>(Instance, name), name, Caller);
    return 0;
}

// Answers the plain properties; the indexed ones go through CallMethod. Most branches check the
// instance before looking at the name, so the error for a nil instance carries the name of the
// property being read.
Variant TFunctions::ReadProperty(TObject* Instance, TClass ClassType, const String& PropName) {
    const String& name = PropName;
    if (ClassType == TWideStrings::StaticClass()) {
        auto* lines = Self<TWideStrings>(Instance, name);
        if (name == L"COUNT") return lines->Count();
        if (name == L"TEXT") return lines->Text();
    } else if (ClassType == TrpDataSet::StaticClass()) {
        if (name == L"RECNO") return Self<TrpDataSet>(Instance, name)->RecNo;
    } else if (ClassType == TrpComponent::StaticClass()) {
        auto* component = Self<TrpComponent>(Instance, name);
        if (name == L"OBJECTS") return ObjectToVariant(ObjectList(component, false), component);
        if (name == L"ALLOBJECTS") return ObjectToVariant(ObjectList(component, true), component);
        if (name == L"PARENT") return ObjectToVariant(component->Parent());
        if (name == L"PAGE") return ObjectToVariant(component->Page());
        if (name == L"ABSLEFT") return static_cast<double>(component->AbsLeft());
        if (name == L"ABSTOP") return static_cast<double>(component->AbsTop());
    } else if (ClassType == TrpView::StaticClass()) {
        if (name == L"TAGSTR") return Self<TrpView>(Instance, name)->TagStr();
    } else if (ClassType == TrpCustomMemoView::StaticClass()) {
        auto* memo = Self<TrpCustomMemoView>(Instance, name);
        if (name == L"TEXT") return memo->Text();
        // Hands out the memo's own list, so lines a script adds to it change the memo. Assigning
        // Lines, in WriteProperty, copies into this same list and does not replace it.
        if (name == L"LINES") return ObjectToVariant(memo->Memo(), memo);
        if (name == L"VALUE") return memo->Value;
    } else if (ClassType == TrpBand::StaticClass()) {
        if (name == L"OVERFLOW") return Self<TrpBand>(Instance, name)->Overflow;
    } else if (ClassType == TrpDialogPage::StaticClass()) {
        if (name == L"MODALRESULT") return static_cast<Integer>(Self<TrpDialogPage>(Instance, name)->ModalResult());
    } else if (ClassType == TrpReport::StaticClass()) {
        auto* report = Self<TrpReport>(Instance, name);
        if (name == L"TERMINATED") return report->Terminated();
        if (name == L"VARIABLES") return ObjectToVariant(report->Variables(), report);
    }
    return 0;
}

void TFunctions::WriteProperty(TObject* Instance, TClass ClassType, const String& PropName, const Variant& Value) {
    const String& name = PropName;
    // Turns the assigned value into an object of class T, and puts the property's name in front of
    // the message when that fails. The parameter serves only to choose T: callers pass a typed
    // null pointer that is never read.
    const auto object = [&]<class T>(T*) -> T* {
        try {
            return static_cast<T*>(VariantToObject(Value, T::StaticClass()));
        } catch (const EscRuntimeError& e) {
            throw EscRuntimeError(PropName + L": " + e.Message());
        }
    };
    if (ClassType == TWideStrings::StaticClass()) {
        if (name == L"TEXT") Self<TWideStrings>(Instance, name)->SetText(VarToStr(Value));
    } else if (ClassType == TrpComponent::StaticClass()) {
        if (name == L"PARENT")
            Self<TrpComponent>(Instance, name)->SetParent(object(static_cast<TrpComponent*>(nullptr)));
    } else if (ClassType == TrpView::StaticClass()) {
        if (name == L"TAGSTR") Self<TrpView>(Instance, name)->SetTagStr(VarToStr(Value));
    } else if (ClassType == TrpCustomMemoView::StaticClass()) {
        auto* memo = Self<TrpCustomMemoView>(Instance, name);
        if (name == L"TEXT")
            memo->SetText(VarToStr(Value));
        else if (name == L"LINES") {
            // Asks for no more than a TPersistent, so whether a source fits is left to Assign. Nil
            // is refused first, because the conversion can yield it and Assign would get a null
            // source.
            TPersistent* source = object(static_cast<TPersistent*>(nullptr));
            if (!source) throw EscRuntimeError(L"Lines: nil cannot be assigned");
            memo->Memo()->Assign(source);
        }
    } else if (ClassType == TrpDialogPage::StaticClass()) {
        if (name == L"MODALRESULT") Self<TrpDialogPage>(Instance, name)->SetModalResult(Value.AsInteger());
    } else if (ClassType == TrpReport::StaticClass()) {
        if (name == L"TERMINATED") {
            auto* report = Self<TrpReport>(Instance, name);
            // Accepts more than a Boolean: null, False and 0 clear the flag, while True or a
            // number such as 1 or 5 sets it.
            report->SetTerminated(!Value.IsNull() && !(Value == Variant(false)) && !(Value == Variant(0)));
        }
    }
}

namespace {

void RegisterReportClassesModule() {
    // What is registered is the class, not an object, as a TFunctions needs its script to be
    // constructed. Without a module list nothing is registered.
    if (std::vector<TscRTTIModuleClass>* modules = RTTIModuleList())
        modules->push_back(TscRTTIModuleClass::Of<TFunctions>());
}

}  // namespace

// Entered after the forms module and the report's own start-up; the dialogs module follows it.
QV_UNIT_AFTER(kUnitReport + 1, ReportClassesModule, ReportClasses, RegisterReportClassesModule, nullptr);

}  // namespace report_classes
