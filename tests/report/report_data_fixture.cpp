/*
 * Builds the in-memory record sets, binds them through database data sets to a silent report, and
 * lets tests fill, position and walk them. The constructor gives main one posted record but leaves
 * rows empty. AddRows then fills rows, GoTo picks the record a run starts from, and Walk steps a
 * data set to its end and returns the names it saw.
 */
#include "tests/report/report_data_fixture.h"

#include <gtest/gtest.h>

ReportDataFixture::ReportDataFixture() {
    main = new TADODataSet(&module);
    main->SetName(L"myMain");
    main->FieldDefs()->Add(L"Title", ftString, 20);
    for (const wchar_t* name : {L"AField", L"AValue", L"BField", L"BValue"})
        main->FieldDefs()->Add(name, ftString, 100);
    for (const wchar_t* name : {L"CField", L"CValue", L"DFiled", L"DValue"}) main->FieldDefs()->Add(name, ftString, 30);
    main->CreateDataSet();
    main->Append();
    main->FieldByName(L"Title")->SetAsString(L"QV-420");
    main->FieldByName(L"AField")->SetAsString(L"Model");
    main->FieldByName(L"AValue")->SetAsString(L"QV-420(UHF)");
    main->Post();

    rows = new TADODataSet(&module);
    rows->SetName(L"myAdo");
    rows->FieldDefs()->Add(L"TypeID", ftInteger);
    rows->FieldDefs()->Add(L"TypeName", ftString, 20);
    for (const wchar_t* name : {L"AField", L"AValue", L"BField", L"BValue"})
        rows->FieldDefs()->Add(name, ftString, 100);
    rows->CreateDataSet();

    rpMainData = new TrpDBDataset(&module);
    rpMainData->SetName(L"rpMainData");
    rpMainData->SetDataSet(main);
    rpDataset = new TrpDBDataset(&module);
    rpDataset->SetName(L"rpDataset");
    rpDataset->SetDataSet(rows);

    report = std::make_unique<TrpReport>(nullptr);
    report->EngineOptions()->SetNewSilentMode(simSilent);
    static_cast<TrpDataSetItem*>(report->Datasets()->Add())->SetDataSet(rpMainData);
    static_cast<TrpDataSetItem*>(report->Datasets()->Add())->SetDataSet(rpDataset);
}

// Frees the report while the module, and the data sets made with it as owner, still stand.
ReportDataFixture::~ReportDataFixture() { report.reset(); }

void ReportDataFixture::AddRows(std::initializer_list<TestRow> list) {
    for (const TestRow& row : list) {
        rows->Append();
        rows->FieldByName(L"TypeID")->SetAsInteger(row.typeId);
        rows->FieldByName(L"TypeName")->SetAsString(row.typeName);
        // A null aField or aValue leaves that field unset in the new record.
        if (row.aField) rows->FieldByName(L"AField")->SetAsString(row.aField);
        if (row.aValue) rows->FieldByName(L"AValue")->SetAsString(row.aValue);
        rows->Post();
    }
    rows->First();
}

void ReportDataFixture::GoTo(const wchar_t* typeName) {
    ASSERT_TRUE(rows->Locate(L"TypeName", Variant(String(typeName)), TLocateOptions()));
}

std::vector<String> Walk(TrpDataSet* DataSet) {
    std::vector<String> seen;
    DataSet->First();
    // The guard stops after 100 records, so a range that never reaches Eof gives a wrong list
    // instead of hanging the test.
    for (int guard = 0; !DataSet->Eof() && guard < 100; ++guard) {
        seen.push_back(DataSet->Value(L"TypeName").AsString());
        DataSet->Next();
    }
    return seen;
}
