/*
 * Builds a report object, resets it, and loads and saves its template as XML, with the option
 * objects and run-time base classes it relies on. The constructor makes the owned parts, takes an
 * engine and prepared pages from registered factories, and ends in Clear, which hands over to
 * Reset. Loading parses the document, checks its password, may try it on a second report, and then
 * reads it while a scope guard puts the application's settings back. Errors gather in a sorted log
 * and leave through ReportError, where the silent mode decides their fate. Work that changes the
 * report is passed to the main thread when a worker thread is set.
 */
#include "report/model/report.h"

#include "framework/rtl/win32.h"

#include "framework/rtl/datetime.h"
#include "framework/rtl/filer.h"
#include "framework/rtl/ini_files.h"
#include "framework/rtl/lists.h"
#include "framework/rtl/registry_ini_file.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/threads.h"
#include "framework/vcl/application.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/picture.h"
#include "framework/vcl/timer.h"
#include "report/model/collection_streaming.h"
#include "report/model/expression_cache.h"
#include "report/model/report_datasets.h"
#include "report/model/report_variables.h"
#include "report/model/report_view.h"
#include "report/model/xml_serializer.h"
#include "report/support/report_resources.h"
#include "report/text/draw_text.h"
#include "report/xml/xml_document.h"
#include "script/core/object_handles.h"
#include "script/core/script.h"

// ---- options ---------------------------------------------------------------------------------

QV_DEFINE_CLASS(TrpEngineOptions) {
    using T = TrpEngineOptions;
    // The defaults given here repeat the field initialisers in the class, so a change to one needs
    // the same change to the other.
    c.Property(L"ConvertNulls", &T::ConvertNulls, &T::SetConvertNulls).Default(true);
    c.Property(L"DoublePass", &T::DoublePass, &T::SetDoublePass).Default(false);
    c.Property(L"MaxMemSize", &T::MaxMemSize, &T::SetMaxMemSize).Default(10);
    c.Property(L"PrintIfEmpty", &T::PrintIfEmpty, &T::SetPrintIfEmpty).Default(true);
    // SilentMode has no field of its own: it is a two-valued view of NewSilentMode. It is not
    // stored, since NewSilentMode already carries the value and can also express simReThrow.
    c.Property(L"SilentMode", &T::SilentMode, &T::SetSilentMode).Stored(false);
    c.Property(L"NewSilentMode", &T::NewSilentMode, &T::SetNewSilentMode).Default(simMessageBoxes);
    c.Property(L"TempDir", &T::TempDir, &T::SetTempDir);
    c.Property(L"UseFileCache", &T::UseFileCache, &T::SetUseFileCache).Default(false);
}

TrpEngineOptions::TrpEngineOptions() = default;

// Copies the published values. SerializedLoading, FreeDialogForms and WorkerThread are left out,
// which is why LoadFromStream keeps them in separate locals. A source of another class, or null,
// goes to the base.
void TrpEngineOptions::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TrpEngineOptions*>(Source);
    if (!source) {
        inherited::Assign(Source);
        return;
    }
    convertNulls_ = source->convertNulls_;
    doublePass_ = source->doublePass_;
    maxMemSize_ = source->maxMemSize_;
    printIfEmpty_ = source->printIfEmpty_;
    newSilentMode_ = source->newSilentMode_;
    tempDir_ = source->tempDir_;
    useFileCache_ = source->useFileCache_;
}

// Resets just the two values that LoadFromStream lets a template decide; the others are settings
// of the application and outlive a reset.
void TrpEngineOptions::Clear() {
    convertNulls_ = true;
    doublePass_ = false;
}

QV_DEFINE_CLASS(TrpPreviewOptions) {
    using T = TrpPreviewOptions;
    c.Property(L"AllowEdit", &T::AllowEdit, &T::AllowEdit).Default(true);
    // The same twelve buttons are listed in the constructor; the two sets have to agree for the
    // default to describe a fresh object.
    c.Property(L"Buttons", &T::Buttons, &T::Buttons)
        .Default(TrpPreviewButtons{pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools,
                                   pbEdit, pbNavigator, pbExportQuick});
    c.Property(L"DoubleBuffered", &T::DoubleBuffered, &T::DoubleBuffered).Default(true);
    c.Property(L"Maximized", &T::Maximized, &T::Maximized).Default(true);
    c.Property(L"MDIChild", &T::MDIChild, &T::MDIChild).Default(false);
    c.Property(L"Modal", &T::Modal, &T::Modal).Default(true);
    c.Property(L"OutlineExpand", &T::OutlineExpand, &T::OutlineExpand).Default(true);
    c.Property(L"OutlineVisible", &T::OutlineVisible, &T::OutlineVisible).Default(false);
    c.Property(L"OutlineWidth", &T::OutlineWidth, &T::OutlineWidth).Default(120);
    c.Property(L"ShowCaptions", &T::ShowCaptions, &T::ShowCaptions).Default(false);
    c.Property(L"Zoom", &T::Zoom, &T::Zoom).Default(1.0L);
    c.Property(L"ZoomMode", &T::ZoomMode, &T::ZoomMode).Default(zmDefault);
}

TrpPreviewOptions::TrpPreviewOptions()
    : Buttons{pbPrint,   pbLoad,      pbSave,  pbExport, pbZoom,      pbFind,
              pbOutline, pbPageSetup, pbTools, pbEdit,   pbNavigator, pbExportQuick} {}

void TrpPreviewOptions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TrpPreviewOptions*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    AllowEdit = s->AllowEdit;
    Buttons = s->Buttons;
    DoubleBuffered = s->DoubleBuffered;
    Maximized = s->Maximized;
    MDIChild = s->MDIChild;
    Modal = s->Modal;
    OutlineExpand = s->OutlineExpand;
    OutlineVisible = s->OutlineVisible;
    OutlineWidth = s->OutlineWidth;
    ShowCaptions = s->ShowCaptions;
    Zoom = s->Zoom;
    ZoomMode = s->ZoomMode;
}

// These three are also the ones LoadFromStream keeps from a template, so a reset does not disturb
// the application's other preview settings.
void TrpPreviewOptions::Clear() {
    OutlineExpand = true;
    OutlineVisible = false;
    OutlineWidth = 120;
}

QV_DEFINE_CLASS(TrpPrintOptions) {
    using T = TrpPrintOptions;
    c.Property(L"Copies", &T::Copies, &T::Copies).Default(1);
    c.Property(L"Collate", &T::Collate, &T::Collate).Default(true);
    c.Property(L"PageNumbers", &T::PageNumbers, &T::PageNumbers);
    // Stored on a condition instead of against a fixed default, because the default is a resource
    // text looked up at run time.
    c.Property(L"Printer", &T::Printer, &T::Printer).Stored(&T::IsPrinterStored);
    c.Property(L"PrintPages", &T::PrintPages, &T::PrintPages).Default(ppAll);
    c.Property(L"Reverse", &T::Reverse, &T::Reverse).Default(false);
    c.Property(L"ShowDialog", &T::ShowDialog, &T::ShowDialog).Default(true);
}

// Clear supplies the resource text for Printer, which the field initialisers leave empty.
TrpPrintOptions::TrpPrintOptions() { Clear(); }

void TrpPrintOptions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TrpPrintOptions*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    Copies = s->Copies;
    Collate = s->Collate;
    PageNumbers = s->PageNumbers;
    Printer = s->Printer;
    PrintPages = s->PrintPages;
    Reverse = s->Reverse;
    ShowDialog = s->ShowDialog;
}

// Compares with the same resource key that Clear reads, so a Printer left at its reset value is
// not written and a real printer name is.
bool TrpPrintOptions::IsPrinterStored() const { return Printer != Resources().Get(L"prDefault"); }

void TrpPrintOptions::Clear() {
    Copies = 1;
    Collate = true;
    PageNumbers.clear();
    Printer = Resources().Get(L"prDefault");
    PrintPages = ppAll;
    Reverse = false;
    ShowDialog = true;
}

QV_DEFINE_CLASS(TrpReportOptions) {
    using T = TrpReportOptions;
    c.Property(L"Author", &T::Author, &T::Author);
    c.Property(L"Compressed", &T::Compressed, &T::Compressed).Default(false);
    c.Property(L"ConnectionName", &T::ConnectionName, &T::ConnectionName);
    c.Property(L"CreateDate", &T::CreateDate, &T::CreateDate);
    c.Property(L"Description", &T::Description, &T::SetDescription);
    c.Property(L"InitString", &T::InitString, &T::InitString);
    c.Property(L"LastChange", &T::LastChange, &T::LastChange);
    c.Property(L"Name", &T::Name, &T::Name);
    c.Property(L"Password", &T::Password, &T::Password);
    c.Property(L"Picture", &T::Picture, &T::SetPicture);
    c.Property(L"VersionBuild", &T::VersionBuild, &T::VersionBuild);
    c.Property(L"VersionMajor", &T::VersionMajor, &T::VersionMajor);
    c.Property(L"VersionMinor", &T::VersionMinor, &T::VersionMinor);
    c.Property(L"VersionRelease", &T::VersionRelease, &T::VersionRelease);
}

// Both dates take one reading of the clock, so a new report starts with CreateDate equal to
// LastChange.
TrpReportOptions::TrpReportOptions(TrpReport* AReport)
    : report_(AReport), description_(std::make_unique<TStringList>()), picture_(std::make_unique<TPicture>()) {
    CreateDate = LastChange = Now();
}

TrpReportOptions::~TrpReportOptions() = default;

// Copies the lines into the owned list; Value stays with the caller.
void TrpReportOptions::SetDescription(TStrings* Value) { description_->Assign(Value); }
void TrpReportOptions::SetPicture(TPicture* Value) { picture_->Assign(Value); }

// InfoOnly and PreviousPassword are not copied, and the target keeps its own report_. Description
// and picture are copied by content, so the two objects share neither.
void TrpReportOptions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TrpReportOptions*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    Author = s->Author;
    Compressed = s->Compressed;
    ConnectionName = s->ConnectionName;
    CreateDate = s->CreateDate;
    LastChange = s->LastChange;
    description_->Assign(s->description_.get());
    InitString = s->InitString;
    Name = s->Name;
    Password = s->Password;
    picture_->Assign(s->picture_.get());
    VersionBuild = s->VersionBuild;
    VersionMajor = s->VersionMajor;
    VersionMinor = s->VersionMinor;
    VersionRelease = s->VersionRelease;
}

void TrpReportOptions::Clear() {
    // With InfoOnly set, the descriptive values survive the reset. LoadFromStream uses this: it
    // reads a whole template, then calls Clear, and what remains is the information about the
    // report.
    if (!InfoOnly) {
        Author.clear();
        Compressed = false;
        // The list and the picture are emptied in place, so pointers handed out by Description()
        // and Picture() stay valid.
        description_->Clear();
        picture_->Assign(nullptr);
        VersionBuild.clear();
        VersionMajor.clear();
        VersionMinor.clear();
        VersionRelease.clear();
        CreateDate = LastChange = Now();
    }
    ConnectionName.clear();
    InitString.clear();
    Name.clear();
    Password.clear();
    PreviousPassword.clear();
}

// ---- run-time bases --------------------------------------------------------------------------

QV_DEFINE_CLASS(TrpCustomEngine) {
    using T = TrpCustomEngine;
    c.Property(L"CurColumn", &T::CurColumn, &T::CurColumn);
    c.Property(L"CurVColumn", &T::CurVColumn, &T::CurVColumn);
    c.Property(L"CurX", &T::CurX, &T::CurX);
    c.Property(L"CurY", &T::CurY, &T::CurY);
    // Has a getter and no setter, since the value is derived from the report's engine options.
    c.Property(L"DoublePass", &T::DoublePass);
    c.Property(L"FinalPass", &T::FinalPass, &T::FinalPass);
    c.Property(L"PageHeight", &T::PageHeight, &T::PageHeight);
    c.Property(L"PageWidth", &T::PageWidth, &T::PageWidth);
    c.Property(L"StartDate", &T::StartDate, &T::StartDate);
    c.Property(L"StartTime", &T::StartTime, &T::StartTime);
    c.Property(L"TotalPages", &T::TotalPages, &T::TotalPages);
}

TrpCustomEngine::TrpCustomEngine(TrpReport* AReport) : report_(AReport), notifyList_(std::make_unique<TList>()) {}
TrpCustomEngine::~TrpCustomEngine() = default;
bool TrpCustomEngine::DoublePass() const { return report_->EngineOptions()->DoublePass(); }
// Goes through SetTerminated, so the running script is told to stop as well as the flag being set.
void TrpCustomEngine::StopReport() { report_->SetTerminated(true); }
void TrpCustomEngine::Aggregate(const String&, const String&, TrpComponent*, Integer, Variant&) {}

QV_DEFINE_CLASS(TrpCustomOutline) {}
// The pages' Engine pointer starts as null and is linked by the TrpReport constructor once both
// parts exist, so an outline should not count on it while it is being constructed.
TrpCustomEngine* TrpCustomOutline::Engine() const { return previewPages_->Engine; }

QV_DEFINE_CLASS(TrpCustomPreviewPages) {}
TrpCustomPreviewPages::~TrpCustomPreviewPages() = default;

// A local static is created at the first call, so a unit may register its factory from a static
// initialiser whatever the order in which units are initialised.
TrpReportParts& ReportParts() {
    static TrpReportParts parts;
    return parts;
}

// Empty until a prompt is assigned; CheckPassword tests for that before calling it. The local
// static serves the same purpose as in ReportParts.
TrpPasswordPrompt& ReportPasswordPrompt() {
    static TrpPasswordPrompt prompt;
    return prompt;
}

// ---- the report ------------------------------------------------------------------------------

QV_DEFINE_CLASS(TrpReport) {
    using T = TrpReport;
    // SetVersion ignores its argument and writes the built-in number, so reading a template's
    // Version does not alter the report's.
    c.Property(L"Version", &T::Version, &T::SetVersion).Default(String(L"3.20"));
    c.Property(L"DataSet", &T::DataSet, &T::SetDataSet);
    c.Property(L"DataSetName", &T::DataSetName, &T::SetDataSetName);
    c.Property(L"DotMatrixReport", &T::DotMatrixReport, &T::SetDotMatrixReport).Default(false);
    c.Property(L"EngineOptions", &T::EngineOptions, &T::SetEngineOptions);
    c.Property(L"IniFile", &T::IniFile, &T::SetIniFile).Default(String(L"\\Software\\Quillsoft"));
    c.Property(L"OldStyleProgress", &T::OldStyleProgress, &T::SetOldStyleProgress).Default(false);
    c.Property(L"Preview", &T::Preview, &T::SetPreview);
    c.Property(L"PreviewOptions", &T::PreviewOptions, &T::SetPreviewOptions);
    c.Property(L"PrintOptions", &T::PrintOptions, &T::SetPrintOptions);
    c.Property(L"ReportOptions", &T::ReportOptions, &T::SetReportOptions);
    c.Property(L"ScriptLanguage", &T::ScriptLanguage, &T::SetScriptLanguage).Default(String(L"PascalScript"));
    c.Property(L"ScriptText", &T::ScriptText, &T::SetScriptText);
    c.Property(L"ShowProgress", &T::ShowProgress, &T::SetShowProgress).Default(true);
    c.Property(L"StoreInDFM", &T::StoreInDFM, &T::SetStoreInDFM).Default(true);
    c.Property(L"OnAfterPrint", &T::OnAfterPrint, &T::OnAfterPrint);
    c.Property(L"OnBeforePrint", &T::OnBeforePrint, &T::OnBeforePrint);
    c.Property(L"OnBeforeConnect", &T::OnBeforeConnect, &T::OnBeforeConnect);
    c.Property(L"OnBeginDoc", &T::OnBeginDoc, &T::OnBeginDoc);
    c.Property(L"OnEndDoc", &T::OnEndDoc, &T::OnEndDoc);
    c.Property(L"OnClickObject", &T::OnClickObject, &T::OnClickObject);
    c.Property(L"OnGetValue", &T::OnGetValue, &T::OnGetValue);
    c.Property(L"OnManualBuild", &T::OnManualBuild, &T::OnManualBuild);
    c.Property(L"OnMouseOverObject", &T::OnMouseOverObject, &T::OnMouseOverObject);
    c.Property(L"OnPrintReport", &T::OnPrintReport, &T::OnPrintReport);
    c.Property(L"OnAfterPrintReport", &T::OnAfterPrintReport, &T::OnAfterPrintReport);
    c.Property(L"OnProgressStart", &T::OnProgressStart, &T::OnProgressStart);
    c.Property(L"OnProgress", &T::OnProgress, &T::OnProgress);
    c.Property(L"OnProgressStop", &T::OnProgressStop, &T::OnProgressStop);
    c.Property(L"OnUserFunction", &T::OnUserFunction, &T::OnUserFunction);
    c.Property(L"OnRunDialogs", &T::OnRunDialogs, &T::OnRunDialogs);
    c.Property(L"OnStartReport", &T::OnStartReport, &T::OnStartReport);
    c.Property(L"OnStopReport", &T::OnStopReport, &T::OnStopReport);
}

// The order matters: the script exists before the expression cache that is given it, the engine
// and pages exist before they are linked, and Clear comes last because Reset uses the options,
// collections, script text and system variable list.
TrpReport::TrpReport(TComponent* AOwner) : TrpComponent(AOwner) {
    // The report hears of the components of its form, as components do.
    SetSiblingNotifications(true);
    datasets_ = std::make_unique<TrpReportDataSets>(this);
    variables_ = std::make_unique<TrpVariables>();
    style_ = std::make_unique<TrpStyles>(this);
    script_ = std::make_unique<TscScript>(nullptr);
    script_->ExtendedIdentChars = true;
    engineOptions_ = std::make_unique<TrpEngineOptions>();
    previewOptions_ = std::make_unique<TrpPreviewOptions>();
    printOptions_ = std::make_unique<TrpPrintOptions>();
    reportOptions_ = std::make_unique<TrpReportOptions>(this);
    scriptText_ = std::make_unique<TStringList>();
    expressionCache_ = std::make_unique<TrpExpressionCache>(script_.get());
    errorLog_ = std::make_unique<TStringList>();
    // dupIgnore takes effect only in a sorted list, so both settings are needed for a repeated
    // message to be logged once.
    errorLog_->SetSorted(true);
    errorLog_->SetDuplicates(dupIgnore);
    warningLog_ = std::make_unique<TStringList>();
    warningLog_->SetSorted(true);
    warningLog_->SetDuplicates(dupIgnore);
    sysVariables_ = std::make_unique<TStringList>();
    // Without a registered factory the pointer stays empty, so code using Engine() or
    // PreviewPages() has to allow for null.
    if (ReportParts().CreateEngine) engine_.reset(ReportParts().CreateEngine(this));
    if (ReportParts().CreatePreviewPages) previewPages_.reset(ReportParts().CreatePreviewPages(this));
    if (engine_ && previewPages_) previewPages_->Engine = engine_.get();
    drawText_ = std::make_unique<TrpDrawText>();
    Clear();
}

TrpReport::~TrpReport() {
    // Before anything goes: the scripts' handles of the report and of what was
    // reached through it (the engine, the outline, the options) are refused.
    ReleaseObjectHandle(this);
    // The base version is named to free the pages without the reset of options that
    // TrpReport::Clear adds. It runs here, while the owned members still exist, because they are
    // destroyed only after this body ends.
    TrpComponent::Clear();
    SetPreview(nullptr);
}

TrpComponent* TrpReport::PageAt(Integer Index) const {
    // Valid indexes run from 0 to PageCount() - 1: with three pages, 2 is accepted and 3 raises.
    // The negative test must precede the cast, which would turn -1 into a huge unsigned index.
    if (Index < 0 || Index >= PageCount()) throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
    return Objects()[static_cast<size_t>(Index)];
}

void TrpReport::SetScriptText(TStrings* Value) { scriptText_->Assign(Value); }

// True also stops the script; False merely lowers the flag and does not restart anything.
void TrpReport::SetTerminated(bool Value) {
    terminated_ = Value;
    if (Value) script_->Terminate();
}

void TrpReport::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // This test compares with preview_ and previewForm_, so it has to come before they are set to
    // null below.
    if (AComponent == preview_ || AComponent == previewForm_) {
        // A preview closed before the deferred run began leaves nothing to prepare.
        if (prepareTimer_) prepareTimer_->SetEnabled(false);
    }
    if (AComponent == preview_) preview_ = nullptr;
    if (AComponent == previewForm_) previewForm_ = nullptr;
    // By address: a component is no longer of its class when its removal is heard.
    while (TrpDataSetItem* item = datasets_->FindByDataSet(AComponent)) delete item;
    // Cleared directly and not through SetDataSet, so dataSetName_ survives and DataSetName()
    // still gives the name kept at binding.
    if (AComponent == dataSet_) dataSet_ = nullptr;
}

// Keeps pointer and name in step. FreeNotification makes the data set report its destruction to
// Notification, which drops the pointer. Null unbinds and empties the name.
void TrpReport::SetDataSet(TrpDataSet* Value) {
    if (dataSet_ == Value) return;
    dataSet_ = Value;
    if (dataSet_) dataSet_->FreeNotification(this);
    dataSetName_ = dataSet_ ? dataSet_->UserName() : String();
}

String TrpReport::DataSetName() const { return dataSet_ ? dataSet_->UserName() : dataSetName_; }

void TrpReport::SetDataSetName(const String& Value) {
    // Stored even when no data set of that name is found, so the name is not lost and can be read
    // back.
    dataSetName_ = Value;
    TrpDataSet* found = FindDataSetByName(dataSet_, Value, this);
    if (found != dataSet_) {
        SetDataSet(found);
        // SetDataSet has just replaced the name. If "Orders" matches nothing while another data
        // set was bound, it leaves an empty string, and this line brings "Orders" back.
        dataSetName_ = Value;
    }
}

void TrpReport::DefineProperties(TFiler* Filer) {
    inherited::DefineProperties(Filer);
    // The three collections are streamed by hand-written readers and writers. The last argument
    // says whether there is anything to write, so an empty collection is left out.
    Filer->DefineProperty(
        L"Datasets", [this](TReader* Reader) { ReadCollection(datasets_.get(), Reader, this); },
        [this](TWriter* Writer) { WriteCollection(datasets_.get(), Writer, this); }, datasets_->Count() > 0);
    Filer->DefineProperty(
        L"Variables", [this](TReader* Reader) { ReadCollection(variables_.get(), Reader, this); },
        [this](TWriter* Writer) { WriteCollection(variables_.get(), Writer, this); }, variables_->Count() > 0);
    Filer->DefineProperty(
        L"Style", [this](TReader* Reader) { ReadCollection(style_.get(), Reader, this); },
        [this](TWriter* Writer) { WriteCollection(style_.get(), Writer, this); }, style_->Count() > 0);
}

String TrpReport::DescriptionText() const { return Resources().Get(L"obReport"); }

// Does the work of Clear on whichever thread calls it. Fields not mentioned here, such as
// iniFile_, preview_ and showProgress_, keep their values.
void TrpReport::Reset() {
    TrpComponent::Clear();
    engineOptions_->Clear();
    previewOptions_->Clear();
    printOptions_->Clear();
    reportOptions_->Clear();
    datasets_->Clear();
    variables_->Clear();
    style_->Clear();
    SetDataSet(nullptr);
    // Needed besides the call above: SetDataSet returns early when no data set is bound, and a
    // name that matched nothing would otherwise remain.
    dataSetName_.clear();
    dotMatrixReport_ = false;
    scriptLanguage_ = L"PascalScript";
    scriptText_->SetText(L"begin\r\n\r\nend.");
    sysVariables_->Clear();
    // The list was emptied first, so repeated resets do not add the names twice.
    for (const wchar_t* name : {L"Date", L"Time", L"Page", L"Page#", L"TotalPages", L"TotalPages#", L"Line", L"Line#"})
        sysVariables_->Add(name);
    OnRunDialogs.clear();
    OnStartReport.clear();
    OnStopReport.clear();
}

void TrpReport::Clear() {
    // With a worker thread, Synchronize runs Reset on the main thread and holds the worker until
    // it is finished, so the caller finds the report already reset on return.
    if (engineOptions_->WorkerThread)
        TThread::Synchronize(engineOptions_->WorkerThread, [this] { Reset(); });
    else
        Reset();
}

TCustomIniFile* TrpReport::OpenSettings() const {
    static const String prefix = L"\\Software\\";
    // The comparison ignores case, and the length test keeps shorter names out. For
    // "\Software\Quillsoft", substr(1) drops the leading backslash and "Software\Quillsoft" is
    // opened as a registry key; "report.ini" fails the test and becomes an ini file.
    if (iniFile_.size() >= prefix.size() && SameText(iniFile_.substr(0, prefix.size()), prefix))
        return new TRegistryIniFile(iniFile_.substr(1));
    return new TIniFile(iniFile_);
}

// ---- loading and saving ----------------------------------------------------------------------

namespace {

// The password is stored with each byte (code page 936) lowered by 10.
AnsiString EncodePassword(const String& Password) {
    AnsiString bytes = ReportStringToBytes(Password);
    // The arithmetic wraps within a byte, so no value is lost: 65 becomes 55, and 5 becomes 251.
    // The unsigned cast gives the same result whether char is signed or not.
    for (char& b : bytes) b = static_cast<char>(static_cast<unsigned char>(b) - 10);
    return bytes;
}

// Exact inverse of EncodePassword: 251 plus 10 is 261, which wraps back to 5. Bytes is taken by
// value so that it can be changed in place.
String DecodePassword(AnsiString Bytes) {
    for (char& b : Bytes) b = static_cast<char>(static_cast<unsigned char>(b) + 10);
    return ReportBytesToString(Bytes);
}

// Shared by LoadFromStream and SaveToStream, which handle this attribute of the root themselves,
// so the password can be checked before the report is touched.
const char kPasswordAttribute[] = "ReportOptions.Password";

}  // namespace

// A report without a password passes with no prompt. Otherwise a missing prompt, a cancelled one
// or a different text gives false; the comparison respects case.
bool TrpReport::CheckPassword(const String& Password) {
    if (Password.empty()) return true;
    String entered;
    const TrpPasswordPrompt& prompt = ReportPasswordPrompt();
    return prompt && prompt(this, entered) && entered == Password;
}

// Works in two phases: up to the clearing of the error log, a refusal leaves the report untouched;
// after it the document is read and the application's settings are restored.
void TrpReport::LoadFromStream(TStream* Stream) {
    // The whole document is read and checked before the report changes.
    TrpXMLDocument doc;
    doc.LoadFromStream(Stream);
    TrpXMLSerializer::CheckTree(doc.Root(), doc.LoadedFrom());
    const String password = DecodePassword(doc.Root()->Attribute(kPasswordAttribute));
    // Read once up front, so that the checks and the final Clear follow the same choice whatever
    // the reading does.
    const bool infoOnly = reportOptions_->InfoOnly;
    // No question is asked when only the information is wanted, during a reload, or with a worker
    // thread.
    if (!infoOnly && !Reloading && !engineOptions_->WorkerThread && !CheckPassword(password))
        throw ErpPasswordError(L"The report password was not given: the report is not loaded");

    // With errors re-raised, a template that logs errors is refused: it is read into
    // a report of its own first, so that the refusal leaves this one as it was.
    if (!infoOnly && engineOptions_->NewSilentMode() == simReThrow) CheckReadsCleanly(doc);

    // Placed after the checks that can refuse the document, so a refused load keeps the earlier
    // log.
    errorLog_->Clear();
    // Local copies of what belongs to the application, since reading a template may overwrite
    // them.
    TrpEngineOptions engineOptions;
    engineOptions.Assign(engineOptions_.get());
    const bool serializedLoading = engineOptions_->SerializedLoading;
    const bool freeDialogForms = engineOptions_->FreeDialogForms;
    TThread* workerThread = engineOptions_->WorkerThread;
    TrpPreviewOptions previewOptions;
    previewOptions.Assign(previewOptions_.get());
    const String iniFile = iniFile_;
    TComponent* preview = preview_;
    const bool oldStyleProgress = oldStyleProgress_, showProgress = showProgress_, storeInDFM = storeInDFM_;
    {
        // The guard runs when the block is left, by an exception from ReadDocument too, so the
        // settings come back either way.
        TScopeExit restore([&] {
            // The template's two values are lifted out before Assign overwrites them, then put
            // back. With DoublePass false in the application and true in the template, Assign
            // makes it false and SetDoublePass makes it true again.
            const bool convertNulls = engineOptions_->ConvertNulls(), doublePass = engineOptions_->DoublePass();
            engineOptions_->Assign(&engineOptions);
            engineOptions_->SetConvertNulls(convertNulls);
            engineOptions_->SetDoublePass(doublePass);
            engineOptions_->SerializedLoading = serializedLoading;
            engineOptions_->FreeDialogForms = freeDialogForms;
            engineOptions_->WorkerThread = workerThread;
            // Same exchange for the preview: the outline settings come from the template, the rest
            // from the saved copy.
            const bool outlineVisible = previewOptions_->OutlineVisible, outlineExpand = previewOptions_->OutlineExpand;
            const Integer outlineWidth = previewOptions_->OutlineWidth;
            previewOptions_->Assign(&previewOptions);
            previewOptions_->OutlineVisible = outlineVisible;
            previewOptions_->OutlineExpand = outlineExpand;
            previewOptions_->OutlineWidth = outlineWidth;
            iniFile_ = iniFile;
            SetPreview(preview);
            oldStyleProgress_ = oldStyleProgress;
            showProgress_ = showProgress;
            storeInDFM_ = storeInDFM;
            // Takes the password decoded from the root attribute, and sets both fields so that the
            // loaded report counts its password as already entered.
            reportOptions_->Password = password;
            reportOptions_->PreviousPassword = password;
        });
        if (workerThread)
            TThread::Synchronize(workerThread, [&] { ReadDocument(doc); });
        else
            ReadDocument(doc);
    }
    // The guard has already run here, so ShowErrors consults the application's own silent mode and
    // not one read from the template.
    if (infoOnly)
        Clear();
    else if (errorLog_->Count() > 0)
        ShowErrors();
}

void TrpReport::CheckReadsCleanly(TrpXMLDocument& Doc) {
    String errors;
    // The trial report is made, filled and destroyed inside one call, hence on one thread. Its log
    // is copied out as text because the report is gone when the lambda returns.
    auto read = [&] {
        TrpReport trial(nullptr);
        // Loading follows the same mode as the real read. WorkerThread is not passed on, so the
        // trial, already on the right thread, does not try to synchronise again.
        trial.engineOptions_->SerializedLoading = engineOptions_->SerializedLoading;
        trial.ReadDocument(Doc);
        errors = trial.errorLog_->Text();
    };
    if (TThread* worker = engineOptions_->WorkerThread)
        TThread::Synchronize(worker, read);
    else
        read();
    // Raised after the lambda has returned, so the exception starts on the calling thread and not
    // inside Synchronize.
    if (!errors.empty()) throw ErpReportError(Resources().Get(L"clErrors") + L"\r\n" + errors);
}

void TrpReport::SaveToStream(TStream* Stream, bool SaveChildren, bool SaveDefaultValues) {
    // The password being saved becomes the one last accepted, as after a load.
    reportOptions_->PreviousPassword = reportOptions_->Password;
    TComponent* preview = preview_;
    // Detached while writing, so the saved template holds no link to the preview control. The
    // guard restores the pointer even if saving raises.
    preview_ = nullptr;
    TScopeExit restore([&] { preview_ = preview; });
    TrpXMLDocument doc;
    doc.AutoIndent = true;
    WriteDocument(doc, SaveChildren, SaveDefaultValues);
    // Added after WriteDocument has filled the root. Without a password the attribute is left out,
    // and the file loads without a prompt.
    if (!reportOptions_->Password.empty())
        doc.Root()->SetAttribute(kPasswordAttribute, EncodePassword(reportOptions_->Password));
    doc.SaveToStream(Stream);
}

bool TrpReport::LoadFromFile(const String& AFileName, bool ExceptionIfMissing) {
    // A missing file changes nothing: the caller keeps the report it has.
    const bool exists = FileExists(AFileName);
    if (!exists && !ExceptionIfMissing) return false;
    // For a missing file this is reached only with ExceptionIfMissing, and the open itself raises.
    // While reading, other programs may read the file but not write to it.
    TFileStream stream(AFileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
    // Set after the load has succeeded, so a refused template does not change the name.
    fileName_ = AFileName;
    return exists;
}

// Writes the pages as well and omits default values. It does not touch fileName_, so saving a copy
// leaves the report's file name as it was.
void TrpReport::SaveToFile(const String& AFileName) {
    TFileStream stream(AFileName, fmCreate);
    SaveToStream(&stream, true, false);
}

void TrpReport::ShowErrors() { ReportError(this, Resources().Get(L"clErrors") + L"\r\n" + errorLog_->Text()); }

// ---- errors ----------------------------------------------------------------------------------

void ReportError(TrpReport* Report, const String& Text) {
    // In simReThrow mode the call does not return, so callers must have finished their own
    // clean-up or hold it in guards. In the other two modes execution carries on after the call.
    switch (Report->EngineOptions()->NewSilentMode()) {
    case simMessageBoxes: ErrorMessage(Text); break;
    case simSilent: break;
    case simReThrow: throw ErpReportError(Text);
    }
}
