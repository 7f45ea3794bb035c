/*
 * Gathers the texts of three windows into two record sets and has the report previewed, prepared
 * or printed from them. FillPrintRecords empties both sets, has one header record written to
 * myMain and the function and channel rows appended to myAdo, then binds the sets to the report.
 * PrepareImageReport and PrintImage refill the sets before they use the report, so rows of an
 * earlier run do not return.
 */
#include "app/print_image.h"

#include <memory>

#include "app/app_state.h"
#include "app/channel_table.h"
#include "app/function_settings.h"
#include "app/info_msg.h"
#include "app/language.h"
#include "app/main_data.h"
#include "controls/editcore/text_edit.h"
#include "controls/editors/buttonspin/spin_edit.h"
#include "controls/editors/checkradio/check_box.h"
#include "framework/data/record_set.h"
#include "framework/rtl/strings.h"
#include "framework/vcl/application.h"
#include "framework/vcl/hidden_form.h"
#include "framework/vcl/std_controls.h"
#include "grid/cell_grid.h"
#include "report/model/db_dataset.h"
#include "report/model/report.h"
#include "report/output/printers.h"
#include "report/support/report_resources.h"

namespace {

// This and the next value are the TypeID numbers that tell function rows from channel rows in the
// same record set.
constexpr Integer kFunctionRow = 9;
constexpr Integer kChannelRow = 8;
constexpr Integer kTitleRow = 1;
constexpr Integer kValuePairs = 5;

// Appends and posts one body row.
void AddRow(Integer TypeID, const String& TypeName, const String& AField, const String& AValue = {},
            const String& BField = {}, const String& BValue = {}) {
    TDataSet* rows = fMaindb->myAdo;
    rows->Append();
    rows->FieldByName(L"TypeID")->SetAsInteger(TypeID);
    rows->FieldByName(L"TypeName")->SetAsString(TypeName);
    rows->FieldByName(L"AField")->SetAsString(AField);
    rows->FieldByName(L"AValue")->SetAsString(AValue);
    rows->FieldByName(L"BField")->SetAsString(BField);
    rows->FieldByName(L"BValue")->SetAsString(BValue);
    rows->Post();
}

String StateText(TqxCheckBox* Box) { return Box->Checked() ? Messages->Open : Messages->Close; }

void EmptyRecords(TDataSet* Records) {
    // The loop relies on Delete moving the cursor to a remaining record, so it needs no Next and
    // ends when none is left.
    Records->First();
    while (!Records->IsEmpty()) Records->Delete();
}

// Runs Fill on the window of Existing, or on one of class Window made hidden
// for the moment when there is none.
template <class Window, class Fill>
void FromWindow(Window* Existing, Fill fill) {
    if (Existing) {
        fill(Existing);
        return;
    }
    // The window belongs to the unique_ptr and is destroyed once fill has returned, so fill must
    // copy the texts it needs and keep no pointer into the window.
    const std::unique_ptr<Window> window(CreateHiddenForm<Window>(Application->MainForm()));
    fill(window.get());
}

}  // namespace

void PrintInfo(TfInfoMsg* Window) {
    Window->ShowInfo();
    TDataSet* header = fMaindb->myMain;
    header->Append();
    header->FieldByName(L"Title")->SetAsString(AppState->Title);
    header->FieldByName(L"AField")->SetAsString(Window->Label1->Caption());
    header->FieldByName(L"AValue")->SetAsString(AppState->ModelName);
    header->FieldByName(L"BField")->SetAsString(Window->Label2->Caption());
    header->FieldByName(L"BValue")->SetAsString(AppState->BandText);
    header->FieldByName(L"CField")->SetAsString(Window->Label3->Caption());
    header->FieldByName(L"CValue")->SetAsString(Window->qxSerial->Text());
    header->Post();
}

void PrintFunctions(TfBFunSet* Window) {
    Window->ShowFunctions();
    const String group = Window->Caption();
    for (TLabel* label : {Window->L1, Window->L2, Window->L3, Window->L4, Window->L5, Window->L6, Window->L7,
                          Window->L8, Window->L9, Window->L10, Window->L11, Window->L12, Window->L13}) {
        if (!label->Visible()) continue;
        // A label's Hint holds the name of the control whose value belongs to it. Where it names
        // no control, the row is still written, with an empty value.
        auto* control = dynamic_cast<TControl*>(Window->FindComponent(label->Hint()));
        AddRow(kFunctionRow, group, label->Caption(), control ? control->Text() : String());
    }
    for (TqxCheckBox* box : {Window->cbBeepTone, Window->cbVolhigh, Window->cbVolLow, Window->chVoxFun})
        AddRow(kFunctionRow, group, box->Caption(), StateText(box));
    AddRow(kFunctionRow, group, Window->Label8->Caption(), Window->seVoxLevel->Text());
}

void PrintChannelRows(TfChInfo* Window) {
    TCellGrid* grid = Window->gvData;
    const String group = Messages->Channel + Messages->Info;
    AddRow(kChannelRow, group, String());
    auto text = [grid](Integer col, Integer row) { return grid->CellAt(col, row).ForeText; };
    // Data starts below the title row: grid row 2 is channel 1, from 2 - 1. Rows whose kColRx cell
    // is empty are skipped, yet the numbering still counts them.
    for (Integer row = kTitleRow + 1; row < grid->RowCount(); ++row) {
        if (text(kColRx, row).empty()) continue;
        AddRow(kChannelRow, group, text(kColNumber, kTitleRow) + IntToStr(row - kTitleRow));
        // Each row takes two grid columns, the title as field and the cell as value: k = 1 gives
        // columns 2 and 3, k = 5 gives columns 10 and 11.
        for (Integer k = 1; k <= kValuePairs; ++k)
            AddRow(kChannelRow, group, text(2 * k, kTitleRow), text(2 * k, row), text(2 * k + 1, kTitleRow),
                   text(2 * k + 1, row));
    }
}

void FillPrintRecords() {
    EmptyRecords(fMaindb->myAdo);
    EmptyRecords(fMaindb->myMain);
    // The order of these calls fixes the order of the rows in myAdo: functions first, then
    // channels.
    FromWindow(fInfoMsg, PrintInfo);
    FromWindow(fBFunSet, PrintFunctions);
    FromWindow(fChInfo, [](TfChInfo* table) {
        // A table made here has not been shown: it fills itself now.
        if (!table->HandleAllocated()) table->ShowTable();
        PrintChannelRows(table);
    });
    fMaindb->rpDataset->SetDataSet(fMaindb->myAdo);
    fMaindb->rpMainData->SetDataSet(fMaindb->myMain);
}

bool PrepareImageReport() {
    FillPrintRecords();
    TrpReport* report = fMaindb->rpReport;
    if (report->Prepare(true)) return true;
    report->PreviewPages()->Clear();
    return false;
}

void PrintImage(bool Preview) {
    TrpReport* report = fMaindb->rpReport;
    // Tested before the fill, so that a refused print leaves the record sets as they were; a
    // preview needs no printer.
    if (!Preview && !PrinterList().HasPhysicalPrinters()) {
        ErrorMessage(Resources().Get(L"clNoPrinters"));
        return;
    }
    FillPrintRecords();
    // Either prepares from the records just filled; Print prints nothing when
    // preparing failed (the errors are shown).
    if (Preview)
        report->ShowReport(true);
    else
        report->Print();
}
