// The database data controller: loading a record set of 10,000 records of five
// fields into the controller, against the record set's own First/Next loop
// reading the same five fields in the same run; and one post with smart refresh
// (the posted record read again) at 1,000 and at 10,000 records. Each figure is
// the median of the runs.
#include <cstdio>
#include <memory>
#include <vector>

#include "benchmarks/timing.h"
#include "controls/data/db/db_controller.h"
#include "framework/data/data_link.h"
#include "framework/data/field_types.h"
#include "framework/data/record_set.h"
#include "framework/rtl/strings.h"
#include "framework/rtl/units.h"

namespace {

constexpr int kRuns = 7;
const wchar_t* const kNames[] = {L"ID", L"Name", L"City", L"Balance", L"Visits"};

// The name and size are set before SetDataSet attaches the field, and MakeRecordSet attaches every
// field before CreateDataSet builds the set from them. An ASize of 0 leaves the size the field
// class starts with, so only the two string columns pass one.
template <class F>
F* AddField(TDataSet* ADataSet, const wchar_t* AName, Integer ASize = 0) {
    auto* field = new F(ADataSet);
    field->SetFieldName(AName);
    if (ASize) field->SetSize(ASize);
    field->SetDataSet(ADataSet);
    return field;
}

// Returns the set standing on its first record. Field 0 is the auto-increment one and gets no
// value here; the loop fills fields 1 to 4 by position, so their order must match the AddField
// calls. Record 98, for example, gets "Customer 98", "Oslo", 49.0 and 1.
std::unique_ptr<TADODataSet> MakeRecordSet(Integer ARecords) {
    auto data = std::make_unique<TADODataSet>(nullptr);
    AddField<TAutoIncField>(data.get(), kNames[0]);
    AddField<TStringField>(data.get(), kNames[1], 30);
    AddField<TStringField>(data.get(), kNames[2], 20);
    AddField<TFloatField>(data.get(), kNames[3]);
    AddField<TIntegerField>(data.get(), kNames[4]);
    data->CreateDataSet();
    for (Integer i = 0; i < ARecords; ++i) {
        data->Append();
        data->Fields()->Fields(1)->SetAsString(L"Customer " + IntToStr(i));
        data->Fields()->Fields(2)->SetAsString(i % 2 ? L"Rome" : L"Oslo");
        data->Fields()->Fields(3)->SetAsFloat(i * 0.5);
        data->Fields()->Fields(4)->SetAsInteger(i % 97);
        data->Post();
    }
    data->First();
    return data;
}

// Carries no data: the controller only needs a distinct object for each item.
struct Column : TObject {};

class BenchController : public TqxDBDataController {
public:
    // Each Column goes into items_ before AddItem is called, so GetItem can already answer for it.
    // The items follow the order of kNames, which is why main can edit "Name" as item 1.
    explicit BenchController(const String& AKeys) : TqxDBDataController(nullptr) {
        for (const wchar_t* name : kNames) {
            items_.push_back(std::make_unique<Column>());
            ChangeFieldName(AddItem(items_.back().get())->GetIndex(), name);
        }
        SetKeyFieldNames(AKeys);
    }
    // The fields are cleared while items_ and this class's GetItem still exist; by the time the
    // base destructor runs, both are gone.
    ~BenchController() override { Fields()->Clear(); }
    TObject* GetItem(Integer AIndex) override { return items_.at(static_cast<size_t>(AIndex)).get(); }

private:
    std::vector<std::unique_ptr<Column>> items_;
};

// Writes to a volatile must be carried out, so the results fed into it count as used.
volatile long long sink = 0;

}  // namespace

int main() {
    InitializeUnits();
    {
        // The block destroys everything in it before FinalizeUnits. The source is declared after
        // the data set it points to, so it goes first.
        constexpr Integer kRecords = 10000;
        auto data = MakeRecordSet(kRecords);
        TDataSource source(nullptr);
        source.SetDataSet(data.get());
        const double controllerMs = bench::MedianMilliseconds(kRuns, [&] {
            // Built and destroyed inside the timed run, so every run loads from nothing and the
            // figure includes creating the five items.
            BenchController controller{String()};
            controller.SetDataSource(&source);
            sink = sink + controller.GetRecordCount();
        });
        const double loopMs = bench::MedianMilliseconds(kRuns, [&] {
            std::vector<Variant> values;
            values.reserve(kRecords * 5);
            TField* fields[5];
            for (int i = 0; i < 5; ++i) fields[i] = data->FieldByName(kNames[i]);
            // With controls disabled, moving the cursor does not notify whatever is linked to the
            // set. First puts the cursor back before they are enabled again.
            data->DisableControls();
            for (data->First(); !data->Eof(); data->Next())
                for (TField* field : fields) values.push_back(field->Value());
            data->First();
            data->EnableControls();
            sink = sink + static_cast<long long>(values.size());
        });
        std::printf("controller, %d records of 5 fields loaded:         %.1f ms\n", kRecords, controllerMs);
        std::printf("baseline, First/Next reading the same fields:       %.1f ms\n", loopMs);
        std::printf("ratio: %.2f\n", controllerMs / loopMs);
    }
    for (Integer records : {1000, 10000}) {
        auto data = MakeRecordSet(records);
        TDataSource source(nullptr);
        source.SetDataSet(data.get());
        BenchController controller{L"ID"};
        controller.DataModeController()->SetSmartRefresh(true);
        controller.SetDataSource(&source);
        // The edited row is the middle one: 500 of 1,000, then 5,000 of 10,000.
        controller.ChangeFocusedRowIndex(records / 2);
        Integer round = 0;
        const double postMs = bench::MedianMilliseconds(kRuns, [&] {
            // The growing number makes each text differ from the last ("Edited 1", "Edited 2"), so
            // every post has a real change to store.
            controller.SetEditValue(1, Variant(L"Edited " + IntToStr(++round)), 0);
            controller.Post();
        });
        std::printf("edit and smart-refresh post at %5d records: %.3f ms\n", records, postMs);
    }
    FinalizeUnits();
    return 0;
}
