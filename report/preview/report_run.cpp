// TrpReport around one run: preparing the pages, showing them in the preview
// (a window of the report's own, prepared from a timer inside its loop),
// printing, and the progress window and preview notices on the way.
#include <memory>

#include "framework/rtl/format.h"
#include "framework/rtl/scope_guard.h"
#include "framework/rtl/streams.h"
#include "framework/rtl/string_lists.h"
#include "framework/vcl/application.h"
#include "framework/vcl/timer.h"
#include "report/forms/report_dialogs.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/output/printers.h"
#include "report/prepared/page_printing.h"
#include "report/preview/preview.h"
#include "report/preview/preview_form.h"
#include "report/support/report_resources.h"
#include "script/core/script.h"
#include "script/core/statements.h"

namespace {

// How long the preview window is open before the deferred run starts.
constexpr Cardinal kDeferredPrepareMs = 50;

}  // namespace

// Takes one of two ways. With the old-style progress the pages are prepared first and shown
// complete, and a failed run opens no window. Otherwise the timer is armed and the window opened
// at once; its message loop lets the timer fire, and the pages appear while they are prepared.
// ClearLastReport is dealt with here, so both calls of Prepare pass false.
void TrpReport::ShowReport(bool ClearLastReport) {
    if (ClearLastReport && previewPages_) previewPages_->Clear();
    if (!oldStyleProgress_) {
        if (!prepareTimer_) {
            prepareTimer_ = std::make_unique<TTimer>(nullptr);
            prepareTimer_->SetEnabled(false);
            prepareTimer_->SetInterval(kDeferredPrepareMs);
            prepareTimer_->SetOnTimer(TNotifyEvent(this, &TrpReport::PrepareTimerTick));
        }
        prepareTimer_->SetEnabled(true);
    } else if (!Prepare(false)) {
        return;
    }
    // The timer stays armed when this returns before it fired (a window that does
    // not wait, a preview of the host's): closing the window disarms it.
    ShowPrepared();
}

void TrpReport::PrepareTimerTick(TObject*) {
    // Disarmed before the run, since preparing processes messages and a tick arriving then would
    // start a second run inside the first.
    prepareTimer_->SetEnabled(false);
    Prepare(false);
}

void TrpReport::SetPreview(TComponent* Value) {
    if (preview_ == Value) return;
    TComponent* old = preview_;
    if (old) old->RemoveFreeNotification(this);
    preview_ = Value;
    if (preview_) {
        preview_->FreeNotification(this);
        // The window the report makes connects its preview itself.
        if (auto* preview = dynamic_cast<TrpPreview*>(preview_); preview && preview->Report() != this)
            preview->Connect(this);
    } else {
        if (auto* preview = dynamic_cast<TrpPreview*>(old)) preview->Disconnect();
        previewForm_ = nullptr;
    }
}

void TrpReport::ShowPrepared() {
    previewForm_ = nullptr;
    if (auto* preview = dynamic_cast<TrpPreview*>(preview_)) {
        preview->Connect(this);
        return;
    }
    // Held until shown: options it cannot take (an MDI child without a frame) leave no window behind.
    std::unique_ptr<TrpPreviewForm> owned(CreateForm<TrpPreviewForm>(Application));
    TrpPreviewForm* form = owned.get();
    previewForm_ = form;
    form->FreeNotification(this);
    form->ApplyPreviewOptions(this);
    SetPreview(form->Preview());
    if (previewOptions_->Maximized) form->SetPosition(poDesigned);
    // A modal window is destroyed by the smart pointer once ShowModal has returned. One shown
    // without waiting frees itself, so ownership is let go, but only after Show: if Show throws,
    // the pointer still destroys the window.
    if (previewOptions_->Modal) {
        form->ShowModal();
    } else {
        form->FreeOnClose = true;
        form->Show();
        owned.release();
    }
}

// Works in stages: check the data sets, save a copy, run the script's main block and then the
// engine, load the copy back, show the errors. Exceptions of the run and of the reload end up in
// the error log instead of reaching the caller, so callers go by the returned value.
bool TrpReport::Prepare(bool ClearLastReport) {
    if (ClearLastReport && previewPages_) previewPages_->Clear();
    errorLog_->Clear();
    warningLog_->Clear();
    SetTerminated(false);
    bool result = false;
    // Goes through the whole list before giving up, so that one attempt names each missing data
    // set; a single entry is enough to skip the run.
    for (Integer i = 0; i < datasets_->Count(); ++i)
        if (!datasets_->Items(i)->DataSet())
            errorLog_->Add(Format(Resources().Get(L"clDSNotExist"), {datasets_->Items(i)->DataSetName()}));
    if (errorLog_->Count() == 0) {
        // What the script changes during the run is undone by loading this copy afterwards.
        std::unique_ptr<TMemoryStream> saved;
        if (engineOptions_->FreeDialogForms) {
            saved = std::make_unique<TMemoryStream>();
            SaveToStream(saved.get(), true, false);
        }
        try {
            if (OnBeginDoc.Assigned()) OnBeginDoc(this);
            if (SetUpScript()) {
                if (script_->RootStatement() && script_->RootStatement()->Count() > 0) script_->Execute();
                if (engine_ && engine_->Run()) {
                    if (OnEndDoc.Assigned()) OnEndDoc(this);
                    result = true;
                } else if (auto* form = dynamic_cast<TCustomForm*>(previewForm_)) {
                    // Reached when there is no engine or its run returns false. A preview of the
                    // host's stays open, because ShowPrepared leaves previewForm_ null for it.
                    form->Close();
                }
            }
        } catch (const Exception& e) {
            errorLog_->Add(e.Message());
        }
        if (saved) {
            const String errors = errorLog_->Text();
            // Saving left the stream at its end; loading has to start from the beginning.
            saved->SetPosition(0);
            Reloading = true;
            String reloadError;
            try {
                TScopeExit reloaded([this] { Reloading = false; });
                if (!engineOptions_->WorkerThread) LoadFromStream(saved.get());
            } catch (const Exception& e) {
                reloadError = e.Message();
            }
            // Loading emptied the log.
            errorLog_->SetText(errors);
            if (!reloadError.empty()) errorLog_->Add(reloadError);
        }
    }
    // Judged by the log and not by the run alone: a run that succeeded still returns false when
    // loading the copy back failed.
    if (errorLog_->Count() > 0) {
        result = false;
        ShowErrors();
    }
    return result;
}

// Prepares anew and drops the earlier pages, so a second call does not print the first run's pages
// again. The preview is locked for the printing alone, as preparing has to update it.
bool TrpReport::Print() {
    if (!previewPages_ || !Prepare(true)) return false;
    auto* preview = dynamic_cast<TrpPreview*>(preview_);
    if (preview) preview->Lock();
    TScopeExit unlock([preview] {
        if (preview) preview->Unlock();
    });
    return PrintPreparedPages(previewPages_.get());
}

void TrpReport::ShowStatusText(const String& Text) {
    if (engineOptions_->WorkerThread) return;
    if (oldStyleProgress_ && showProgress_ && engine_ && engine_->Running)
        if (auto* window = dynamic_cast<TrpProgress*>(progress_.get())) window->SetMessage(Text);
    // ShowStatus processes pending messages itself, which is why the other branch does so
    // directly: either way the application keeps responding.
    if (auto* form = dynamic_cast<TrpPreviewForm*>(previewForm_))
        form->ShowStatus(Text);
    else
        Application->ProcessMessages();
}

void TrpReport::ChooseConfiguredPrinter() {
    TrpPrinters& printers = PrinterList();
    // Both an empty name and an unknown printer lead to a negative index, which leaves the current
    // printer selected.
    const Integer index = printOptions_->Printer.empty() ? -1 : printers.IndexOf(printOptions_->Printer);
    if (index >= 0 && index != printers.PrinterIndex()) printers.SetPrinterIndex(index);
}

// ---- progress ---------------------------------------------------------------------------------

namespace {

// A run gets a window only with the old-style progress, since otherwise the preview shows it;
// printing and exporting get one in both styles. ShowProgress switched off suppresses them all.
bool ProgressWindowWanted(TrpReport* Report, TrpProgressType ProgressType) {
    return (Report->OldStyleProgress() || ProgressType != ptRunning) && Report->ShowProgress();
}

}  // namespace

void TrpReport::DoProgressStart(TrpProgressType ProgressType) {
    if (engineOptions_->WorkerThread) return;
    OnProgressStart(this, ProgressType, 0);
    if (ProgressWindowWanted(this, ProgressType)) {
        progress_.reset();
        auto* window = CreateForm<TrpProgress>(nullptr);
        progress_.reset(window);
        window->Execute(0, String(), false, true);
    }
    if (auto* preview = dynamic_cast<TrpPreview*>(preview_); preview && ProgressType == ptRunning)
        preview->PrepareStarted();
    Application->ProcessMessages();
}

void TrpReport::DoProgress(TrpProgressType ProgressType, Integer Progress) {
    if (engineOptions_->WorkerThread) return;
    OnProgress(this, ProgressType, Progress);
    if (ProgressWindowWanted(this, ProgressType)) {
        if (auto* window = dynamic_cast<TrpProgress*>(progress_.get())) {
            // A run without an engine, or before its final pass, takes the text of the first pass.
            const wchar_t* key = ProgressType == ptExporting     ? L"prExporting"
                                 : ProgressType == ptPrinting    ? L"prPrinting"
                                 : engine_ && engine_->FinalPass ? L"prRunning"
                                                                 : L"prRunningFirst";
            window->SetMessage(Format(Resources().Get(key), {Progress}));
            // Cancelling in the progress window only marks the window; here the request is handed
            // to the report.
            if (window->Terminated()) SetTerminated(true);
        }
    }
    // Progress counts from 1 and the preview is told the index from 0: progress 1 announces page
    // 0.
    if (auto* preview = dynamic_cast<TrpPreview*>(preview_); preview && ProgressType == ptRunning)
        preview->PageAdded(Progress - 1);
    Application->ProcessMessages();
}

void TrpReport::DoProgressStop(TrpProgressType ProgressType) {
    if (engineOptions_->WorkerThread) return;
    OnProgressStop(this, ProgressType, 0);
    if (ProgressWindowWanted(this, ProgressType)) progress_.reset();
    if (auto* preview = dynamic_cast<TrpPreview*>(preview_); preview && ProgressType == ptRunning)
        preview->PrepareFinished();
    Application->ProcessMessages();
}
