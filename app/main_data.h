// The data module: created first, it creates the application objects and reads
// the tables, the settings and the message texts; it holds the record sets
// printing fills.
#pragma once

#include "framework/vcl/forms.h"

class TADODataSet;
class TrpDBDataset;
class TrpReport;

class TfMaindb : public TDataModule {
    QV_CLASS(TfMaindb, TDataModule)
public:
    explicit TfMaindb(TComponent* AOwner);
    ~TfMaindb() override;

    TADODataSet* myMain = nullptr;
    TADODataSet* myAdo = nullptr;
    // The report and its two data sets: the page header's record and the rows.
    TrpDBDataset* rpMainData = nullptr;
    TrpDBDataset* rpDataset = nullptr;
    TrpReport* rpReport = nullptr;

    void DataModuleCreate(TObject* Sender);
};

extern TfMaindb* fMaindb;
