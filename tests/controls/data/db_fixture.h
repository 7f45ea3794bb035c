// In-memory record sets of customers and orders for the database controller
// tests, and a controller over them whose items are plain objects bound by
// field name. Its provider counts the records it reads from the data set.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/data/db/db_controller.h"
#include "framework/data/data_link.h"
#include "framework/data/field_types.h"
#include "framework/data/record_set.h"
#include "framework/rtl/strings.h"

namespace qv_test {

template <class F>
F* AddDataSetField(TDataSet* ADataSet, const wchar_t* AName, Integer ASize = 0) {
    auto* field = new F(ADataSet);
    field->SetFieldName(AName);
    if (ASize) field->SetSize(ASize);
    field->SetDataSet(ADataSet);
    return field;
}

inline const wchar_t* const kCities[] = {L"Paris", L"Rome", L"Oslo", L"Lima"};

// A controller's columns when it binds the customers' fields in their order.
enum CustomerColumn { cID, cName, cCity, cBalance };

// Customers: ID (auto-increment), Name, City, Balance. Orders: OrderID
// (auto-increment), CustID, Amount and the lookup field CustName.
struct ShopData {
    explicit ShopData(Integer ACustomers = 300, Integer AOrders = 0) {
        customers = std::make_unique<TADODataSet>(nullptr);
        AddDataSetField<TAutoIncField>(customers.get(), L"ID");
        AddDataSetField<TStringField>(customers.get(), L"Name", 30);
        AddDataSetField<TStringField>(customers.get(), L"City", 20);
        AddDataSetField<TFloatField>(customers.get(), L"Balance");
        customers->CreateDataSet();
        for (Integer i = 0; i < ACustomers; ++i) {
            customers->Append();
            customers->FieldByName(L"Name")->SetAsString(L"Customer " + IntToStr(i + 1));
            customers->FieldByName(L"City")->SetAsString(kCities[i % 4]);
            customers->FieldByName(L"Balance")->SetAsFloat(i * 1.5);
            customers->Post();
        }
        customers->First();
        orders = std::make_unique<TADODataSet>(nullptr);
        AddDataSetField<TAutoIncField>(orders.get(), L"OrderID");
        AddDataSetField<TIntegerField>(orders.get(), L"CustID");
        AddDataSetField<TFloatField>(orders.get(), L"Amount");
        TField* name = AddDataSetField<TStringField>(orders.get(), L"CustName", 30);
        name->SetFieldKind(fkLookup);
        name->SetLookupDataSet(customers.get());
        name->SetKeyFields(L"CustID");
        name->SetLookupKeyFields(L"ID");
        name->SetLookupResultField(L"Name");
        orders->CreateDataSet();
        for (Integer i = 0; i < AOrders; ++i) {
            orders->Append();
            orders->FieldByName(L"CustID")->SetAsInteger(i % ACustomers + 1);
            orders->FieldByName(L"Amount")->SetAsFloat(10 + i);
            orders->Post();
        }
        orders->First();
        customerSource = std::make_unique<TDataSource>(nullptr);
        customerSource->SetDataSet(customers.get());
        orderSource = std::make_unique<TDataSource>(nullptr);
        orderSource->SetDataSet(orders.get());
    }
    // Sources before data sets.
    ~ShopData() {
        orderSource.reset();
        customerSource.reset();
        orders.reset();
        customers.reset();
    }

    std::unique_ptr<TADODataSet> customers;
    std::unique_ptr<TADODataSet> orders;
    std::unique_ptr<TDataSource> customerSource;
    std::unique_ptr<TDataSource> orderSource;
};

// Counts every record read from the data set, and every load of the grid-mode buffer.
inline long recordsRead = 0;
inline long gridBufferLoads = 0;

class TCountingDBReader : public TqxValueDefDBReader {
    QV_CLASS(TCountingDBReader, TqxValueDefDBReader)
public:
    bool SkipsDefinition(TqxValueDef* AValueDef) override {
        // The storage asks once per definition and record: count the first.
        if (AValueDef->Owner()->DefinitionAt(0) == AValueDef) ++recordsRead;
        return TqxValueDefDBReader::SkipsDefinition(AValueDef);
    }
};

class TCountingDBProvider : public TqxDBDataProvider {
    QV_CLASS(TCountingDBProvider, TqxDBDataProvider)
public:
    using TqxDBDataProvider::TqxDBDataProvider;
    TClassOf<TqxValueDefReader> GetValueDefReaderClass() override {
        return TClassOf<TqxValueDefReader>::Of<TCountingDBReader>();
    }
    void LoadGridModeBuffer() override {
        ++gridBufferLoads;
        TqxDBDataProvider::LoadGridModeBuffer();
    }
};

struct DBItem : TObject {};

class TestDBController : public TqxDBDataController {
public:
    TestDBController() : TqxDBDataController(nullptr, TqxCustomDataProviderClass::Of<TCountingDBProvider>()) {}
    ~TestDBController() override { Fields()->Clear(); }

    TObject* GetItem(Integer AIndex) override { return items_.at(static_cast<size_t>(AIndex)).get(); }
    Integer AddFieldItem(const String& AFieldName) {
        items_.push_back(std::make_unique<DBItem>());
        const Integer index = AddItem(items_.back().get())->GetIndex();
        ChangeFieldName(index, AFieldName);
        return index;
    }
    // Binds items to the names, then the source.
    void Bind(TDataSource* ASource, std::initializer_list<const wchar_t*> ANames, const String& AKeys = String()) {
        for (const wchar_t* name : ANames) AddFieldItem(name);
        SetKeyFieldNames(AKeys);
        SetDataSource(ASource);
    }
    Integer FocusedRecord() { return GetFocusedRecordIndex(); }
    Variant Value(Integer ARecordIndex, Integer AItemIndex) { return GetValueByItem(ARecordIndex, AItemIndex); }
    Variant FocusedValue(Integer AItemIndex) { return Value(GetFocusedRecordIndex(), AItemIndex); }

    using TqxCustomDataController::SetMultiSelect;
    using TqxCustomDataController::SetNewItemRowMode;

private:
    std::vector<std::unique_ptr<DBItem>> items_;
};

// The message of the database error Action raises; empty when it raises none.
inline String DatabaseErrorOf(const std::function<void()>& Action) {
    try {
        Action();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return String();
}

}  // namespace qv_test
