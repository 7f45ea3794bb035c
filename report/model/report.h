// TrpReport, the component that holds a report: its pages (children), the
// script with its source text, four option objects, the error log, and the
// run-time objects later units make through the abstract bases below (engine,
// prepared pages, text layout, expression cache). Loading and saving templates
// with the report password, and the report dialogs' settings store.
#pragma once

#include <functional>
#include <memory>

#include "framework/rtl/events.h"
#include "framework/rtl/persistent.h"
#include "framework/vcl/controls.h"
#include "report/model/report_component.h"

class TCustomForm;
class TCustomIniFile;
class TList;
class TPicture;
class TStringList;
class TStrings;
class TThread;
class TTimer;
class TscCustomVariable;
class TscScript;
class TrpBand;
class TrpDataSet;
class TrpDialogPage;
class TrpDrawText;
class TrpExpressionCache;
class TrpPage;
class TrpReport;
class TrpReportDataSets;
class TrpReportPage;
class TrpStyles;
class TrpVariables;
class TrpView;

QV_ENUM(TrpSilentMode, simMessageBoxes, simSilent, simReThrow)
QV_ENUM(TrpPreviewButton, pbPrint, pbLoad, pbSave, pbExport, pbZoom, pbFind, pbOutline, pbPageSetup, pbTools, pbEdit,
        pbNavigator, pbExportQuick)
QV_SET(TrpPreviewButtons, TrpPreviewButton)
QV_ENUM(TrpZoomMode, zmDefault, zmWholePage, zmPageWidth, zmManyPages)
QV_ENUM(TrpPrintPages, ppAll, ppOdd, ppEven)
QV_ENUM(TrpProgressType, ptRunning, ptExporting, ptPrinting)

// A wrong or cancelled report password: the load is refused.
QV_DECLARE_EXCEPTION(ErpPasswordError, Exception);

class TrpEngineOptions : public TPersistent {
    QV_CLASS(TrpEngineOptions, TPersistent)
public:
    TrpEngineOptions();
    void Assign(TPersistent* Source) override;
    void Clear();  // ConvertNulls True, DoublePass False

    bool ConvertNulls() const { return convertNulls_; }
    void SetConvertNulls(bool Value) { convertNulls_ = Value; }
    bool DoublePass() const { return doublePass_; }
    void SetDoublePass(bool Value) { doublePass_ = Value; }
    Integer MaxMemSize() const { return maxMemSize_; }
    void SetMaxMemSize(Integer Value) { maxMemSize_ = Value; }
    bool PrintIfEmpty() const { return printIfEmpty_; }
    void SetPrintIfEmpty(bool Value) { printIfEmpty_ = Value; }
    bool SilentMode() const { return newSilentMode_ == simSilent; }
    void SetSilentMode(bool Value) { newSilentMode_ = Value ? simSilent : simMessageBoxes; }
    TrpSilentMode NewSilentMode() const { return newSilentMode_; }
    void SetNewSilentMode(TrpSilentMode Value) { newSilentMode_ = Value; }
    const String& TempDir() const { return tempDir_; }
    void SetTempDir(const String& Value) { tempDir_ = Value; }
    bool UseFileCache() const { return useFileCache_; }
    void SetUseFileCache(bool Value) { useFileCache_ = Value; }

    bool SerializedLoading = false;
    bool FreeDialogForms = true;
    TThread* WorkerThread = nullptr;

private:
    bool convertNulls_ = true;
    bool doublePass_ = false;
    Integer maxMemSize_ = 10;
    bool printIfEmpty_ = true;
    TrpSilentMode newSilentMode_ = simMessageBoxes;
    String tempDir_;
    bool useFileCache_ = false;
};

class TrpPreviewOptions : public TPersistent {
    QV_CLASS(TrpPreviewOptions, TPersistent)
public:
    TrpPreviewOptions();
    void Assign(TPersistent* Source) override;
    void Clear();  // the outline's three settings only

    bool AllowEdit = true;
    TrpPreviewButtons Buttons;
    bool DoubleBuffered = true;
    bool Maximized = true;
    bool MDIChild = false;
    bool Modal = true;
    bool OutlineExpand = true;
    bool OutlineVisible = false;
    Integer OutlineWidth = 120;
    bool ShowCaptions = false;
    Extended Zoom = 1.0;
    TrpZoomMode ZoomMode = zmDefault;
};

class TrpPrintOptions : public TPersistent {
    QV_CLASS(TrpPrintOptions, TPersistent)
public:
    TrpPrintOptions();
    void Assign(TPersistent* Source) override;
    void Clear();

    Integer Copies = 1;
    bool Collate = true;
    String PageNumbers;
    String Printer;
    TrpPrintPages PrintPages = ppAll;
    bool Reverse = false;
    bool ShowDialog = true;
    // The default printer's name is not stored.
    bool IsPrinterStored() const;
};

class TrpReportOptions : public TPersistent {
    QV_CLASS(TrpReportOptions, TPersistent)
public:
    explicit TrpReportOptions(TrpReport* AReport);
    ~TrpReportOptions() override;
    void Assign(TPersistent* Source) override;
    // Unless InfoOnly, the descriptive options too; always the connection,
    // init string, name and both passwords.
    void Clear();

    TStrings* Description() const { return description_.get(); }
    void SetDescription(TStrings* Value);
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* Value);
    TrpReport* Report() const { return report_; }

    String Author;
    bool Compressed = false;
    String ConnectionName;
    TDateTime CreateDate = 0;
    TDateTime LastChange = 0;
    String InitString;
    String Name;
    String Password;
    String VersionBuild, VersionMajor, VersionMinor, VersionRelease;
    // The password last entered successfully.
    String PreviousPassword;
    // Keep the descriptive options across a reset and discard the rest of a loaded report.
    bool InfoOnly = false;

private:
    TrpReport* report_;
    std::unique_ptr<TStrings> description_;
    std::unique_ptr<TPicture> picture_;
};

// ---- abstract bases of the run-time objects a report owns ----

// Runs one dialog page of a report run in the page's stead; the page's modal
// result afterwards says whether the run goes on.
using TrpDialogRunnerEvent = TEvent<void(TrpDialogPage* Page)>;

class TrpCustomEngine : public TPersistent {
    QV_CLASS(TrpCustomEngine, TPersistent)
public:
    explicit TrpCustomEngine(TrpReport* AReport);
    ~TrpCustomEngine() override;

    TrpReport* Report() const { return report_; }
    // Objects the engine notifies during a run; emptied by the report before each run.
    TList* NotifyList() const { return notifyList_.get(); }
    bool DoublePass() const;
    void StopReport();
    virtual bool Run() = 0;
    // SUM, AVG, MIN, MAX and COUNT of the report's macro functions: Expression
    // (empty for COUNT) over Band, Flags as the engine reads them. Here Result
    // stays as given.
    virtual void Aggregate(const String& FunctionName, const String& Expression, TrpComponent* Band, Integer Flags,
                           Variant& Result);
    // What scripts call; the engine that runs pages overrides them.
    virtual void NewPage() {}
    virtual void NewColumn() {}
    virtual void ShowBand(TrpBand*) {}
    virtual Extended FreeSpace() { return 0; }

    Integer CurColumn = 0;
    Integer CurVColumn = 0;
    Extended CurX = 0;
    Extended CurY = 0;
    bool FinalPass = false;
    Extended PageHeight = 0;
    Extended PageWidth = 0;
    TDateTime StartDate = 0;
    TDateTime StartTime = 0;
    Integer TotalPages = 0;
    Integer CurLine = 0;
    Integer CurLineThrough = 0;
    bool Running = false;
    // When assigned, called for each dialog page to show instead of showing it modally.
    TrpDialogRunnerEvent DialogRunner;

private:
    TrpReport* report_;
    std::unique_ptr<TList> notifyList_;
};

class TrpCustomPreviewPages;
class TrpExportFilter;
class TStream;

class TrpXMLItem;

// The table of contents the engine builds beside the prepared pages: nested
// entries of a text, a 0-based page and a top (pixels from the printable area's top).
class TrpCustomOutline : public TPersistent {
    QV_CLASS(TrpCustomOutline, TPersistent)
public:
    explicit TrpCustomOutline(TrpCustomPreviewPages* APreviewPages) : previewPages_(APreviewPages) {}
    TrpCustomPreviewPages* PreviewPages() const { return previewPages_; }
    TrpCustomEngine* Engine() const;
    // Entries of the current level.
    virtual Integer ItemCount() = 0;
    // A new last entry of the current level on the current page; it becomes the current level.
    virtual void AddItem(const String& Text, Integer Top) = 0;
    virtual void EnterItem(Integer Index) = 0;
    virtual void LevelRoot() = 0;
    virtual void LevelUp() = 0;
    virtual void ItemInfo(Integer Index, String& Text, Integer& Page, Integer& Top) = 0;
    // The entries after Item (its following siblings and all below them) move to
    // the next page, the first one to NewTop and the others by as much.
    virtual void ShiftAfterKeep(TrpXMLItem* Item, Integer NewTop) = 0;
    // The last entry of the current level, or the level itself when it has none.
    virtual TrpXMLItem* LastItem() = 0;

private:
    TrpCustomPreviewPages* previewPages_;
};

class TrpCustomPreviewPages : public TObject {
    QV_CLASS(TrpCustomPreviewPages, TObject)
public:
    explicit TrpCustomPreviewPages(TrpReport* AReport) : report_(AReport) {}
    ~TrpCustomPreviewPages() override;

    TrpReport* Report() const { return report_; }
    // The concrete class makes its outline in its constructor; freed here.
    TrpCustomOutline* Outline() const { return outline_.get(); }
    // Empties the prepared pages.
    virtual void Clear() = 0;
    virtual Integer PageCount() = 0;
    // The page as objects, owned by the prepared pages; nil when there is none.
    virtual TrpReportPage* PageObject(Integer Index) = 0;
    virtual TPoint PageSize(Integer Index) = 0;

    // ---- building, used by the engine ----
    virtual void OpenRun() = 0;
    virtual void CloseRun() = 0;
    virtual void AppendObject(TrpComponent* Object) = 0;
    // Opens the next page (an existing one unless AppendMode) printed from Page.
    virtual void OpenPage(TrpReportPage* Page) = 0;
    virtual void RegisterSourcePage(TrpReportPage* Page) = 0;
    virtual void RegisterObject(TrpComponent* Object) = 0;
    virtual void MarkPassStart() = 0;
    virtual void RollBackPass() = 0;
    // Moves the current page's objects from Position on aside; gives the count left.
    virtual Integer CutTail(Integer Position) = 0;
    // Puts the objects set aside on the current page, the first one's top left at (X, Y).
    virtual void PasteCut(Extended Y, Extended X) = 0;
    virtual bool HasBandFrom(TrpBand* Band) = 0;
    // Objects stored on the current page.
    virtual Integer CurrentPosition() = 0;
    // The lowest bottom of the current page's bands but page footers and overlays.
    virtual Extended CurrentBottom() = 0;
    virtual void AddAnchor(const String& Text) = 0;
    // The 1-based page of the last anchor of that text (case ignored); 1 when none.
    virtual Integer GetAnchorPage(const String& Text) = 0;

    // ---- the prepared report file (*.qrp) and export ----
    // Reads a prepared report; with KeepStream, pages marked to stay in the
    // stream are read from it when used (the caller keeps it open). Damaged
    // input raises ErpXMLError naming the source and line, the pages unchanged.
    virtual void LoadFromStream(TStream* Stream, bool KeepStream = false) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    // Whether the file existed; a missing one raises only with ExceptionIfMissing.
    virtual bool LoadFromFile(const String& FileName, bool ExceptionIfMissing = false) = 0;
    virtual void SaveToFile(const String& FileName) = 0;
    // Hands the chosen pages to the filter; false when its dialog was cancelled or export failed.
    virtual bool ExportPages(TrpExportFilter* Filter) = 0;

    bool AppendMode = false;
    Integer CurPage = -1;
    Integer ShownPage = 0;
    TrpCustomEngine* Engine = nullptr;
    Integer PageNumberBase = 0;

protected:
    std::unique_ptr<TrpCustomOutline> outline_;

private:
    TrpReport* report_;
};

// Factories of the run-time objects, entered by the units that define them
// (the engine and the prepared pages register theirs);
// a report made before they are entered (or without them linked) has none.
struct TrpReportParts {
    TrpCustomEngine* (*CreateEngine)(TrpReport* Report) = nullptr;
    TrpCustomPreviewPages* (*CreatePreviewPages)(TrpReport* Report) = nullptr;
};
TrpReportParts& ReportParts();

// Asks for a report's password: true with Password filled when the user confirms.
// The password form enters itself here; without one every password is refused.
using TrpPasswordPrompt = std::function<bool(TrpReport* Report, String& Password)>;
TrpPasswordPrompt& ReportPasswordPrompt();

// ---- the report ----

using TrpBeforePrintEvent = TEvent<void(TrpReportComponent* Sender)>;
using TrpGetValueEvent = TEvent<void(const String& VarName, Variant& Value)>;
using TrpClickObjectEvent = TEvent<void(TrpView* Sender, TMouseButton Button, TShiftState Shift, bool& Modified)>;
using TrpMouseOverObjectEvent = TEvent<void(TrpView* Sender)>;
using TrpManualBuildEvent = TEvent<void(TrpPage* Page)>;
using TrpProgressEvent = TEvent<void(TrpReport* Sender, TrpProgressType ProgressType, Integer Progress)>;
using TrpUserFunctionEvent = TEvent<void(const String& MethodName, Variant& Params)>;

class TrpReport : public TrpComponent {
    QV_CLASS(TrpReport, TrpComponent)
public:
    explicit TrpReport(TComponent* AOwner);
    ~TrpReport() override;
    bool IsReport() const override { return true; }

    // ---- published ----
    const String& Version() const { return version_; }
    void SetVersion(const String&) { version_ = L"3.20"; }
    // The data set over which the whole report repeats.
    TrpDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TrpDataSet* Value);
    // The data set's UserName, or the stored name without data set; writing
    // binds the data set FindDataSetByName gives.
    String DataSetName() const;
    void SetDataSetName(const String& Value);
    bool DotMatrixReport() const { return dotMatrixReport_; }
    void SetDotMatrixReport(bool Value) { dotMatrixReport_ = Value; }
    TrpEngineOptions* EngineOptions() const { return engineOptions_.get(); }
    void SetEngineOptions(TrpEngineOptions* Value) { engineOptions_->Assign(Value); }
    const String& IniFile() const { return iniFile_; }
    void SetIniFile(const String& Value) { iniFile_ = Value; }
    bool OldStyleProgress() const { return oldStyleProgress_; }
    void SetOldStyleProgress(bool Value) { oldStyleProgress_ = Value; }
    // The preview control the report shows in (a TrpCustomPreview).
    TComponent* Preview() const { return preview_; }
    void SetPreview(TComponent* Value);
    TrpPreviewOptions* PreviewOptions() const { return previewOptions_.get(); }
    void SetPreviewOptions(TrpPreviewOptions* Value) { previewOptions_->Assign(Value); }
    TrpPrintOptions* PrintOptions() const { return printOptions_.get(); }
    void SetPrintOptions(TrpPrintOptions* Value) { printOptions_->Assign(Value); }
    TrpReportOptions* ReportOptions() const { return reportOptions_.get(); }
    void SetReportOptions(TrpReportOptions* Value) { reportOptions_->Assign(Value); }
    const String& ScriptLanguage() const { return scriptLanguage_; }
    void SetScriptLanguage(const String& Value) { scriptLanguage_ = Value; }
    TStrings* ScriptText() const { return scriptText_.get(); }
    void SetScriptText(TStrings* Value);
    bool ShowProgress() const { return showProgress_; }
    void SetShowProgress(bool Value) { showProgress_ = Value; }
    bool StoreInDFM() const { return storeInDFM_; }
    void SetStoreInDFM(bool Value) { storeInDFM_ = Value; }

    TrpBeforePrintEvent OnAfterPrint;
    TrpBeforePrintEvent OnBeforePrint;
    TNotifyEvent OnBeforeConnect;
    TNotifyEvent OnBeginDoc;
    TNotifyEvent OnEndDoc;
    TrpClickObjectEvent OnClickObject;
    TrpGetValueEvent OnGetValue;
    TrpManualBuildEvent OnManualBuild;
    TrpMouseOverObjectEvent OnMouseOverObject;
    TNotifyEvent OnPrintReport;
    TNotifyEvent OnAfterPrintReport;
    TrpProgressEvent OnProgressStart;
    TrpProgressEvent OnProgress;
    TrpProgressEvent OnProgressStop;
    TrpUserFunctionEvent OnUserFunction;
    // Script procedure names, cleared by Clear.
    TrpNotifyEvent OnRunDialogs;
    TrpNotifyEvent OnStartReport;
    TrpNotifyEvent OnStopReport;

    // ---- owned objects and state ----
    TrpComponent* PageAt(Integer Index) const;
    Integer PageCount() const { return static_cast<Integer>(Objects().size()); }
    // The data sets this report may use; the variables stored with it.
    TrpReportDataSets* Datasets() const { return datasets_.get(); }
    TrpVariables* Variables() const { return variables_.get(); }
    // The named styles memos take by their Style.
    TrpStyles* Style() const { return style_.get(); }
    // The report's script; its host modules are made on first use (a report that
    // is never prepared spends no time on them).
    TscScript* Script() const;
    TrpCustomEngine* Engine() const { return engine_.get(); }
    TrpCustomPreviewPages* PreviewPages() const { return previewPages_.get(); }
    TrpDrawText* DrawText() const { return drawText_.get(); }
    TrpExpressionCache* ExpressionCache() const { return expressionCache_.get(); }
    // Errors of loading, preparing and evaluating: sorted, no duplicates.
    TStringList* ErrorLog() const { return errorLog_.get(); }
    // What a run noted but went on past (a band too tall for its page, split
    // over pages): sorted, no duplicates, emptied by Prepare. Unlike the
    // errors, nothing fails and nothing is shown for them.
    TStringList* WarningLog() const { return warningLog_.get(); }
    // "Date", "Time", "Page", "Page#", "TotalPages", "TotalPages#", "Line", "Line#".
    TStringList* SysVariables() const { return sysVariables_.get(); }
    const String& FileName() const { return fileName_; }
    String CurrentObjectName;
    // Setting it stops the run; True also stops the report's script.
    bool Terminated() const { return terminated_; }
    void SetTerminated(bool Value);
    bool Reloading = false;
    // The serializer reading the report while it is read (collection readers use it).
    TrpXMLSerializer* CurrentReader() const { return currentReader_; }
    void SetCurrentReader(TrpXMLSerializer* Value) { currentReader_ = Value; }

    // Frees the pages and resets what a template sets; IniFile, Preview, the
    // progress and form flags and the callback events stay.
    void Clear() override;
    String DescriptionText() const override;

    // A settings store the caller frees: the current user's registry key when
    // IniFile begins with "\Software\", else the ini file of that name.
    TCustomIniFile* OpenSettings() const;

    // Reads a template; damaged input, a failed password check and read errors
    // with the silent mode simReThrow raise, and a refused load changes nothing
    // (ErrorLog included: the read errors are in the exception's message).
    // The options of the report itself (engine and preview options but the
    // ones a template sets, IniFile, Preview, the flags) stay.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream, bool SaveChildren = true, bool SaveDefaultValues = false) override;
    // False for a missing file, which changes nothing, unless
    // ExceptionIfMissing, when the open fails.
    bool LoadFromFile(const String& AFileName, bool ExceptionIfMissing = false);
    void SaveToFile(const String& AFileName);

    // "clErrors", CR LF and the error log, to ReportError.
    void ShowErrors();

    // ---- running, previewing and printing (report/preview/report_run.cpp) ----
    // Empties the prepared pages when asked and shows the preview window, whose
    // loop prepares the pages 50 ms after it opened; with OldStyleProgress the
    // pages are prepared first and nothing shows when that fails. Returns when a
    // modal window closed.
    void ShowReport(bool ClearLastReport = true);
    // The prepared pages in the report's Preview, else in a preview window of its own.
    void ShowPrepared();
    // Runs the report over its data sets: false with the errors shown when a
    // data set is missing, the script does not compile, the run raised or the
    // engine failed. With FreeDialogForms the report is as before afterwards.
    bool Prepare(bool ClearLastReport = true);
    // Prepares from the data sets as they are now and prints only when that
    // succeeded; false when nothing was printed or printing failed.
    bool Print();
    // Makes the printer PrintOptions names current when it is installed.
    void ChooseConfiguredPrinter();
    // The preview window the report made and shows, or nil.
    TComponent* PreviewForm() const { return previewForm_; }
    // The link under the mouse and the like: to the progress window while an
    // old-style run shows one, to the status bar of the preview window the
    // report made; pending messages are processed. Nothing with a WorkerThread.
    void ShowStatusText(const String& Text);

    // Progress of a run, an export or a print: the progress events, the progress
    // window (for runs only with OldStyleProgress) and the preview's notices of
    // a run; pending messages are processed after each. Nothing with a WorkerThread.
    virtual void DoProgressStart(TrpProgressType ProgressType);
    virtual void DoProgress(TrpProgressType ProgressType, Integer Progress);
    virtual void DoProgressStop(TrpProgressType ProgressType);

    // ---- expressions and the script (script_glue.cpp) ----
    // The value of a bracketed expression: a data-set field, a system or
    // report variable, an item of the script, else a compiled expression,
    // evaluated in AScript (the report's script when nil). An expression that
    // does not compile is logged (after CurrentObjectName) and raised.
    Variant Calc(const String& Expr, TscScript* AScript = nullptr);
    // The data set of the first Datasets item of that UserName, or nil.
    TrpDataSet* GetDataset(const String& Alias) const;
    // DataSet."Field": the data set (GetDataset) and the field name; else nil and "".
    void SplitDataSetField(const String& ComplexName, TrpDataSet*& DataSet, String& FieldName) const;
    // Whether Name is a field, system variable, OnGetValue answer, report
    // variable or report script item, and its value.
    bool GetVariableValue(const String& Name, Variant& Value);
    // The script variable "Value".
    void SetValueVariable(const Variant& Value);
    // Registers the report's objects and functions in its script and compiles
    // it; a compile error goes to ErrorLog ("clScrError") and gives false.
    bool SetUpScript();
    // Calls the script procedure EventName with the object (a checked handle)
    // while the engine runs, or always with RunAlways.
    void DoNotifyEvent(TObject* Obj, const String& EventName, bool RunAlways = false);
    // The same with an argument array; by-reference arguments come back in it.
    void DoParamEvent(const String& EventName, Variant& Params, bool RunAlways = false);
    void DoBeforePrint(TrpReportComponent* Obj);
    void DoAfterPrint(TrpReportComponent* Obj);
    // An object clicked in the preview: its OnPreviewClick procedure with
    // [object, button, shift bits, Modified], then OnClickObject for a view.
    void DoPreviewClick(TrpReportComponent* View, TMouseButton Button, TShiftState Shift, bool& Modified);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // "Datasets", "Variables" and "Style", through the report's collection streaming.
    void DefineProperties(TFiler* Filer) override;

private:
    void Reset();
    void PrepareTimerTick(TObject* Sender);
    bool CheckPassword(const String& Password);
    // Reads Doc into a report of its own and raises ErpReportError with the
    // errors it logged, as ShowErrors would; this report stays as it is.
    void CheckReadsCleanly(TrpXMLDocument& Doc);
    // Get, Set and the macro functions the script calls.
    Variant ScriptFunction(TObject* Instance, TClass ClassType, const String& MethodName, Variant& Params);
    Variant MacroCall(const String& Name, const Variant& Params);

    String version_ = L"3.20";
    TrpDataSet* dataSet_ = nullptr;
    String dataSetName_;
    bool dotMatrixReport_ = false;
    String iniFile_ = L"\\Software\\Quillsoft";
    bool oldStyleProgress_ = false;
    TComponent* preview_ = nullptr;
    bool terminated_ = false;
    String scriptLanguage_ = L"PascalScript";
    bool showProgress_ = true;
    bool storeInDFM_ = true;

    // The script's "Value" while it is set up.
    TscCustomVariable* valueItem_ = nullptr;
    // Report variables being expanded into expressions, to stop a variable
    // that names itself.
    Integer variableDepth_ = 0;
    std::unique_ptr<TStringList> warningLog_;
    String fileName_;
    TrpXMLSerializer* currentReader_ = nullptr;
    // The run 50 ms after ShowReport opened the preview window.
    std::unique_ptr<TTimer> prepareTimer_;
    TComponent* previewForm_ = nullptr;
    std::unique_ptr<TCustomForm> progress_;

    // Made in this order and freed in reverse: the preview pages before their
    // engine, the expression cache before the script it compiles into.
    std::unique_ptr<TrpReportDataSets> datasets_;
    std::unique_ptr<TrpVariables> variables_;
    std::unique_ptr<TrpStyles> style_;
    std::unique_ptr<TscScript> script_;
    std::unique_ptr<TrpEngineOptions> engineOptions_;
    std::unique_ptr<TrpPreviewOptions> previewOptions_;
    std::unique_ptr<TrpPrintOptions> printOptions_;
    std::unique_ptr<TrpReportOptions> reportOptions_;
    std::unique_ptr<TStrings> scriptText_;
    std::unique_ptr<TrpExpressionCache> expressionCache_;
    std::unique_ptr<TStringList> errorLog_;
    std::unique_ptr<TStringList> sysVariables_;
    std::unique_ptr<TrpCustomEngine> engine_;
    std::unique_ptr<TrpCustomPreviewPages> previewPages_;
    std::unique_ptr<TrpDrawText> drawText_;
};

// By the report's NewSilentMode: a message box (simMessageBoxes), nothing
// (simSilent) or ErpReportError with the text (simReThrow).
QV_DECLARE_EXCEPTION(ErpReportError, Exception);
void ReportError(TrpReport* Report, const String& Text);
