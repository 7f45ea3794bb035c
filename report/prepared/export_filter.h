// What the export loop of the prepared pages expects of an export filter: a
// component that a program registers (rpExportFilters) and the preview offers
// in its export menu. The loop hands it the report, asks its dialog, then gives
// it page after page and every object of each.
#pragma once

#include "framework/rtl/component.h"
#include "framework/vcl/controls.h"

class TrpComponent;
class TrpReport;
class TrpReportPage;

class TrpExportFilter : public TComponent {
    QV_CLASS(TrpExportFilter, TComponent)
public:
    explicit TrpExportFilter(TComponent* AOwner) : TComponent(AOwner) {}

    // The text of the filter's export menu item (without the "...").
    virtual String Description() = 0;
    // The filter's settings dialog; mrOk goes on with the export.
    virtual TModalResult ShowModal() { return mrOk; }
    // False exports nothing.
    virtual bool Start() = 0;
    virtual void StartPage(TrpReportPage*, Integer) {}
    // Each object of a page, the page's background first; positions in pixels
    // from the paper's top left (AbsLeft, AbsTop).
    virtual void ExportObject(TrpComponent* Object) = 0;
    virtual void FinishPage(TrpReportPage*, Integer) {}
    virtual void Finish() {}

    TrpReport* Report = nullptr;
    bool ShowDialog = true;
    // Only the page the preview shows.
    bool CurPage = false;
    // Pages as the print dialog takes them ("1,3,5-7"); empty: all.
    String PageNumbers;
    bool ShowProgress = true;
};

// The filter that takes the place of a "TrpTextExport" filter for dot-matrix
// reports, and that the export menu leaves out; nil when none is registered.
TrpExportFilter*& DotMatrixExportFilter();
