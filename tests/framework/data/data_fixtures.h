// Record sets the data tests share.
#pragma once

#include <memory>

#include "framework/data/data_link.h"
#include "framework/data/record_set.h"

// A record set of ID (integer), Name (string 20, required) and Qty (float),
// filled with the given rows in order.
struct PartsRow {
    int id;
    const wchar_t* name;
    double qty;
};

inline std::unique_ptr<TADODataSet> MakeParts(std::initializer_list<PartsRow> rows) {
    auto ds = std::make_unique<TADODataSet>(nullptr);
    ds->FieldDefs()->Add(L"ID", ftInteger);
    ds->FieldDefs()->Add(L"Name", ftString, 20, true);
    ds->FieldDefs()->Add(L"Qty", ftFloat);
    ds->CreateDataSet();
    for (const auto& r : rows) {
        ds->Append();
        ds->FieldByName(L"ID")->SetAsInteger(r.id);
        ds->FieldByName(L"Name")->SetAsString(r.name);
        ds->FieldByName(L"Qty")->SetAsFloat(r.qty);
        ds->Post();
    }
    ds->First();
    return ds;
}

// The IDs of the records shown, in order; the cursor ends on the last.
inline std::vector<int> Ids(TDataSet* ds) {
    std::vector<int> ids;
    for (ds->First(); !ds->Eof(); ds->Next()) ids.push_back(ds->FieldByName(L"ID")->AsInteger());
    return ids;
}
