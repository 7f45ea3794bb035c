// The application's printing data for the report tests: a data module holding
// the two in-memory record sets (the title and model rows; the settings and
// channel rows grouped by TypeID) bound to a report through the data sets
// rpMainData and rpDataset, as the program binds them.
#pragma once

#include <memory>

#include "framework/data/record_set.h"
#include "report/model/db_dataset.h"
#include "report/model/report.h"
#include "report/model/report_datasets.h"
#include "report/model/report_variables.h"

struct TestRow {
    int typeId;
    const wchar_t* typeName;
    const wchar_t* aField = nullptr;
    const wchar_t* aValue = nullptr;
};

struct ReportDataFixture {
    ReportDataFixture();
    ~ReportDataFixture();

    // Appends rows to the channel record set; the cursor ends on the first.
    void AddRows(std::initializer_list<TestRow> rows);
    // Moves the channel record set to its record of that TypeName.
    void GoTo(const wchar_t* typeName);

    TComponent module{nullptr};
    TADODataSet* main;  // Title, AField .. DValue
    TADODataSet* rows;  // TypeID, TypeName, AField, AValue, BField, BValue
    TrpDBDataset* rpMainData;
    TrpDBDataset* rpDataset;
    std::unique_ptr<TrpReport> report;
};

// The record set's TypeName values of the records a run of the data set
// visits, the engine's walk: First, then read, Next, until Eof.
std::vector<String> Walk(TrpDataSet* DataSet);
