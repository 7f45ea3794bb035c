// Database master-detail over in-memory record sets: details following their
// master records by Locate on a shared orders set and by reopening a stand-in
// query with published Params, the master following the detail data set, the
// has-children test, master keys given to a detail's insert, a detail's
// cancelled append at the data set's end; and the data set filter the
// controller's criteria hand over (AutoDataSetFilter).
#include "controls/data/db/db_details.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/data/db/db_controller.h"
#include "controls/editcore/variant_utils.h"
#include "controls/foundation/shared_classes.h"
#include "framework/data/data_link.h"
#include "framework/data/params.h"
#include "framework/rtl/class_builder.h"
#include "tests/controls/data/db_fixture.h"

using qv_test::AddDataSetField;
using qv_test::ShopData;
using qv_test::TestDBController;
using enum qv_test::CustomerColumn;

// A query stand-in: an in-memory record set that shows the orders of the
// customer its "CustID" parameter names, and counts how often it opened.
class TOrdersQuery : public TADODataSet {
    QV_CLASS(TOrdersQuery, TADODataSet)
public:
    // The parameter starts without a value. The record filter is attached here but takes effect
    // only while Filtered is on, which the fixture switches after filling the set.
    explicit TOrdersQuery(TComponent* AOwner) : TADODataSet(AOwner), params_(std::make_unique<TParams>(this)) {
        params_->CreateParam(L"CustID");
        SetOnFilterRecord(TFilterRecordEvent(this, &TOrdersQuery::FilterRecord));
    }
    TParams* Params() const { return params_.get(); }
    // Assign copies into the query's own parameter list, so the caller keeps its object and
    // params_ stays the one FilterRecord reads.
    void SetParams(TParams* AValue) { params_->Assign(AValue); }
    int opens = 0;

protected:
    // The count goes up before the inherited open, so an open that fails is counted too. The
    // fixture opens the set while filling it, so tests compare against a count they saved rather
    // than against zero.
    void OpenCursor() override {
        ++opens;
        TADODataSet::OpenCursor();
    }

private:
    // Plays the part of a WHERE clause: a record is accepted when its CustID equals the
    // parameter's current value. With the parameter at 5, only orders 5 and 6 are visible.
    void FilterRecord(TDataSet*, bool& AAccept) {
        AAccept = VariantsEqual(FieldByName(L"CustID")->Value(), params_->ParamByName(L"CustID")->Value());
    }
    std::unique_ptr<TParams> params_;
};

// Registers Params under its property name, with the getter and the copying setter, so the
// parameters can be reached without knowing the class.
QV_DEFINE_CLASS(TOrdersQuery) { c.Property(L"Params", &TOrdersQuery::Params, &TOrdersQuery::SetParams); }

namespace {

// The values double as item indexes in a detail controller, so they must keep the order in which
// SetUpDetail adds the items.
enum OrderColumn { oOrderID, oCustID, oAmount };

// A multiple of 3, so the last customer has no orders (12 % 3 = 0) while customer 11 owns the
// final two. Several tests depend on both facts. The twelve customers have twelve orders in all.
constexpr Integer kCustomers = 12;

// Customer c has c % 3 orders, in customer order; order ids count from 1.
std::vector<Integer> OrderIdsOf(Integer ACustomer) {
    // Recomputes the ids instead of reading them from a data set, which gives the tests an
    // independent expectation. The id advances for every customer's orders, wanted or not:
    // customer 1 takes 1, customer 2 takes 2 and 3, customer 3 none, customer 4 takes 4, so
    // customer 5 gets 5 and 6.
    std::vector<Integer> ids;
    Integer id = 1;
    for (Integer c = 1; c <= kCustomers; ++c)
        for (Integer k = 0; k < c % 3; ++k, ++id)
            if (c == ACustomer) ids.push_back(id);
    return ids;
}

// Appends in the same nested order that OrderIdsOf counts in. OrderID is not set here, so the ids
// agree only if the data set numbers its records from 1 in the order they are appended.
void FillDetailOrders(TDataSet* AOrders) {
    for (Integer c = 1; c <= kCustomers; ++c)
        for (Integer k = 0; k < c % 3; ++k) {
            AOrders->Append();
            AOrders->FieldByName(L"CustID")->SetAsInteger(c);
            // The amount encodes customer and position, so a value identifies its record: the
            // second order of customer 2 has k = 1 and amount 201.
            AOrders->FieldByName(L"Amount")->SetAsFloat(c * 100 + k);
            AOrders->Post();
        }
    // Tests that call MoveBy count from this first record: MoveBy(4) arrives at order 5.
    AOrders->First();
}

// Reads the records the controller has loaded, not the data set, so the result does not depend on
// where the shared cursor stands.
std::vector<Integer> LoadedOrderIds(TqxCustomDataController* AController) {
    std::vector<Integer> ids;
    for (Integer i = 0; i < AController->GetRecordCount(); ++i)
        ids.push_back(AController->GetValueByItem(i, oOrderID).AsInteger());
    return ids;
}

// The orders controller settings every detail shares.
void SetUpDetail(TestDBController& ADetail, bool ASQLMode) {
    // These three calls fix the item indexes 0, 1 and 2 that OrderColumn names.
    ADetail.AddFieldItem(L"OrderID");
    ADetail.AddFieldItem(L"CustID");
    ADetail.AddFieldItem(L"Amount");
    ADetail.SetKeyFieldNames(L"OrderID");
    // Pairs the detail's CustID with the master's ID from the next call; the two name lists must
    // match position by position.
    ADetail.SetDetailKeyFieldNames(L"CustID");
    ADetail.SetMasterKeyFieldNames(L"ID");
    ADetail.DataModeController()->SetDetailInSQLMode(ASQLMode);
}

// A master that makes one detail clone per record (the clone is its own link object).
class DBMasterController : public TestDBController {
public:
    // Not owned, and read when a clone is made, so it has to be set before the first detail is
    // asked for. The same goes for sqlMode.
    TDataSource* detailSource = nullptr;
    bool sqlMode = false;
    // The clone is handed over as a raw pointer and this class never deletes it. The data source
    // is given last, so that key fields, mode and master record are in place by the time there is
    // data to load.
    TObject* CreateDetailLinkObject(TqxCustomDataRelation* ARelation, Integer ARecordIndex) override {
        auto* clone = new TestDBController();
        SetUpDetail(*clone, sqlMode);
        clone->SetMasterRelation(ARelation, ARecordIndex);
        clone->SetDataSource(detailSource);
        return clone;
    }
    // The link object is the controller itself, so a cast is enough; an object of another type
    // yields null.
    TqxCustomDataController* GetDetailDataControllerByLinkObject(TObject* ALinkObject) override {
        return dynamic_cast<TqxCustomDataController*>(ALinkObject);
    }
    // Takes the zero-based master record index, so customer 5 is record 4, and looks in relation
    // 0, the only one the fixture adds. The static cast holds because CreateDetailLinkObject makes
    // nothing but TestDBController objects. Asking for a detail that does not exist yet creates
    // and loads it, which moves or reopens the orders set.
    TqxDBDataController* Detail(Integer ARecordIndex) {
        return static_cast<TqxDBDataController*>(GetDetailDataController(ARecordIndex, 0));
    }
};

// Customers as the master, orders (a shared record set or the query) as the detail.
// With ADefaultFields the query's fields come from its definitions and are
// made again whenever it opens.
struct DBMasterDetail {
    explicit DBMasterDetail(bool ASQLMode, bool ADefaultFields = false) : shop(kCustomers) {
        if (ASQLMode) {
            query = std::make_unique<TOrdersQuery>(nullptr);
            if (ADefaultFields) {
                query->FieldDefs()->Add(L"OrderID", ftAutoInc);
                query->FieldDefs()->Add(L"CustID", ftInteger);
                query->FieldDefs()->Add(L"Amount", ftFloat);
            } else {
                // Field objects added by hand belong to the query's fixed layout, so they remain
                // the same objects when it reopens, unlike those made from definitions.
                AddDataSetField<TAutoIncField>(query.get(), L"OrderID");
                AddDataSetField<TIntegerField>(query.get(), L"CustID");
                AddDataSetField<TFloatField>(query.get(), L"Amount");
            }
            query->CreateDataSet();
            // The filter must be off while filling: the parameter has no customer yet, so the
            // posted orders would not match it. Switched on again below, it leaves only the
            // records of the customer named by the parameter.
            query->SetFiltered(false);
            FillDetailOrders(query.get());
            query->SetFiltered(true);
            querySource = std::make_unique<TDataSource>(nullptr);
            querySource->SetDataSet(query.get());
        } else
            FillDetailOrders(shop.orders.get());
        master = std::make_unique<DBMasterController>();
        // Set before the master is bound, because clones copy the source and the mode at the
        // moment they are created.
        master->detailSource = ASQLMode ? querySource.get() : shop.orderSource.get();
        master->sqlMode = ASQLMode;
        master->Bind(shop.customerSource.get(), {L"ID", L"Name"}, L"ID");
        pattern = std::make_unique<TestDBController>();
        SetUpDetail(*pattern, ASQLMode);
        // Created with the master's relation list as its owner, so it is not deleted here. The
        // address of relationItem is all that is needed as its item.
        auto* relation = new TqxDBDataRelation(master->GetRelations(), &relationItem);
        // Record index -1 ties the pattern to the relation without any master record, which is why
        // it loads no orders of its own.
        pattern->SetMasterRelation(relation, -1);
        pattern->SetDataSource(master->detailSource);
    }
    // The order matters. The master goes first because its relation refers to the pattern and its
    // clones listen to the data source; the source then goes before the query it points at.
    // relationItem and shop are members, so they outlive all of these.
    ~DBMasterDetail() {
        master.reset();
        pattern.reset();
        querySource.reset();
        query.reset();
    }
    // Gives the shared orders set or the query, whichever the details use, so a test need not know
    // the mode.
    TDataSet* Orders() { return master->detailSource->DataSet(); }

    // Declared first and therefore destroyed last, after every controller bound to its data
    // sources.
    ShopData shop;
    std::unique_ptr<TOrdersQuery> query;
    std::unique_ptr<TDataSource> querySource;
    TObject relationItem;
    std::unique_ptr<DBMasterController> master;
    std::unique_ptr<TestDBController> pattern;
};

TEST(DBDetailsTest, DetailsFollowTheirMasterRecordsByLocate) {
    DBMasterDetail md(false);
    TDataSet* orders = md.Orders();
    // Moves from order 1 to order 5, which belongs to customer 5. Loading any other customer's
    // detail then has to leave this record and come back to it.
    orders->MoveBy(4);
    const Variant standing = orders->FieldByName(L"OrderID")->Value();
    // Covers one order (1), two orders (2, 5, 11), none (3, 12) and the end of the data set (11).
    for (Integer customer : {1, 2, 3, 5, 11, 12}) {
        SCOPED_TRACE(testing::Message() << "customer " << customer);
        TqxDBDataController* detail = md.master->Detail(customer - 1);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->MasterDetailKeyValues(), Variant(customer));
        EXPECT_EQ(LoadedOrderIds(detail), OrderIdsOf(customer));
        // Loading a detail leaves the shared data set where it stood.
        EXPECT_EQ(orders->FieldByName(L"OrderID")->Value(), standing);
    }
    // Every detail keeps its own records.
    EXPECT_EQ(LoadedOrderIds(md.master->Detail(1)), OrderIdsOf(2));
    EXPECT_EQ(md.pattern->GetRecordCount(), 0) << "the pattern only describes the relation";
}

TEST(DBDetailsTest, ADetailsInsertTakesTheMasterKey) {
    DBMasterDetail md(false);
    TDataSet* orders = md.Orders();
    const Integer count = orders->RecordCount();
    // The last customer has no orders yet: an appended one stands last, after the others.
    TqxDBDataController* detail = md.master->Detail(kCustomers - 1);
    // Zero for customer 12, so the record posted below is expected at index 0.
    const Integer loaded = detail->GetRecordCount();
    detail->Append();
    ASSERT_EQ(orders->State(), dsInsert);
    // The key is already in the record before the user has entered anything.
    EXPECT_EQ(orders->FieldByName(L"CustID")->Value(), Variant(kCustomers));
    // Only the master key filled in: finishing the edit cancels it.
    detail->CheckBrowseMode();
    EXPECT_EQ(orders->State(), dsBrowse);
    EXPECT_EQ(orders->RecordCount(), count);
    // The same insert again, this time with an amount entered by the user, which makes the record
    // worth posting.
    detail->Append();
    detail->SetEditValue(oAmount, Variant(77.0), 0);
    detail->Post();
    EXPECT_EQ(orders->RecordCount(), count + 1);
    ASSERT_EQ(detail->GetRecordCount(), loaded + 1);
    EXPECT_EQ(detail->GetValueByItem(loaded, oCustID), Variant(kCustomers));
    EXPECT_EQ(detail->GetValueByItem(loaded, oAmount), Variant(77.0));
}

// The order ids a data source's controls are shown while the data set browses.
struct ShownOrders : TObject {
    explicit ShownOrders(TDataSet* AOrders) : orders(AOrders) {}
    // A null AField means the whole record may have changed; a change to a single field is
    // ignored. The state test leaves out the record being inserted, so ids holds just what a
    // control would show while browsing.
    void DataChanged(TObject*, TField* AField) {
        if (!AField && orders->State() == dsBrowse) ids.push_back(orders->FieldByName(L"OrderID")->AsInteger());
    }
    TDataSet* orders;
    std::vector<Integer> ids;
};

// A detail appending while the shared data set stands at its end (on the last
// customer's orders): its cancel brings the data set back to the detail's last
// record at once, so no control on the orders ever shows another customer's.
TEST(DBDetailsTest, ADetailsCancelledAppendAtTheEndGoesBackToItsLastRecord) {
    // Customers 2 and 5 have their last record in the middle of the set, so a cancel that merely
    // stayed at the end would show order 12 of customer 11. For customer 11 the two places
    // coincide.
    for (const bool smartRefresh : {false, true})
        for (const Integer customer : {2, 5, 11}) {
            SCOPED_TRACE(testing::Message() << "customer " << customer << ", smart refresh " << smartRefresh);
            DBMasterDetail md(false);
            TDataSet* orders = md.Orders();
            TqxDBDataController* detail = md.master->Detail(customer - 1);
            detail->DataModeController()->SetSmartRefresh(smartRefresh);
            const std::vector<Integer> ids = OrderIdsOf(customer);
            ASSERT_EQ(LoadedOrderIds(detail), ids);
            // Starts on the first row, so that ending on the last one is a visible result of the
            // cancel.
            ASSERT_TRUE(detail->ChangeFocusedRowIndex(0));
            // Moves the shared set to order 12 behind the detail's back; the append then starts
            // from the end of the data set instead of from the detail's own records.
            orders->Last();
            ASSERT_TRUE(orders->Eof());
            detail->Append();
            ASSERT_EQ(orders->State(), dsInsert);
            ASSERT_TRUE(detail->DBProvider()->IsEOF());
            // Attached only after the append, so it records the notifications of the cancel alone.
            ShownOrders shown(orders);
            md.shop.orderSource->SetOnDataChange(TDataChangeEvent(&shown, &ShownOrders::DataChanged));
            detail->Cancel();
            // Detached before the checks, and before the recorder goes out of scope while the data
            // source lives on.
            md.shop.orderSource->SetOnDataChange(TDataChangeEvent());
            EXPECT_EQ(orders->State(), dsBrowse);
            // For customer 2 this is order 3, and the focused record index below is 1.
            EXPECT_EQ(orders->FieldByName(L"OrderID")->Value(), Variant(ids.back()));
            EXPECT_EQ(LoadedOrderIds(detail), ids);
            EXPECT_EQ(detail->GetFocusedRecordIndex(), static_cast<Integer>(ids.size()) - 1);
            // Without this check the loop below would pass with no notification at all.
            EXPECT_FALSE(shown.ids.empty());
            for (const Integer id : shown.ids) EXPECT_EQ(id, ids.back());
        }
}

TEST(DBDetailsTest, ADetailsInsertWithOnlyAnUnboundValueIsPosted) {
    DBMasterDetail md(false);
    TDataSet* orders = md.Orders();
    const Integer count = orders->RecordCount();
    // The downcast is needed for AddFieldItem and is valid because DBMasterController creates its
    // clones as TestDBController.
    auto* detail = static_cast<TestDBController*>(md.master->Detail(kCustomers - 1));
    // An item bound to no field keeps its values in the controller.
    const Integer note = detail->AddFieldItem(L"");
    // With no field to take a type from, the item has to be told that it holds strings.
    detail->SetItemValueTypeClass(note, TqxValueTypeClass::Of<TqxStringValueType>());
    detail->Append();
    ASSERT_EQ(orders->State(), dsInsert);
    detail->SetEditValue(note, Variant(L"call back"), 0);
    // The master key alone would not be worth a record; the user's value is.
    detail->CheckBrowseMode();
    EXPECT_EQ(orders->State(), dsBrowse);
    EXPECT_EQ(orders->RecordCount(), count + 1);
}

TEST(DBDetailsTest, ADetailLeavingItsRowFinishesTheMastersEdit) {
    DBMasterDetail md(false);
    TqxDBDataController* detail = md.master->Detail(1);
    // Customer 2 has two orders, so there is another row to move to.
    ASSERT_EQ(detail->GetRecordCount(), 2);
    ASSERT_TRUE(md.master->ChangeFocusedRowIndex(1));
    // Item 1 is Name, from the order of the names passed to Bind. The edit stays pending in the
    // customers set.
    md.master->SetEditValue(1, Variant(L"Renamed"), 0);
    ASSERT_EQ(md.shop.customers->State(), dsEdit);
    // The master's post reloads it, and its details go with their records: the
    // detail that asked stays where it was, and says so.
    TqxObjectLink* link = qxAddObjectLink(detail);
    // Picks whichever of the two rows is not focused, so the call below is a real change of row.
    const Integer row = detail->GetFocusedRowIndex() == 1 ? 0 : 1;
    EXPECT_FALSE(detail->ChangeFocusedRowIndex(row));
    // The link's reference is cleared when the object it watches is destroyed. The detail pointer
    // is dangling from here on and must not be used again.
    EXPECT_EQ(link->Ref, nullptr);
    qxRemoveObjectLink(link);
    EXPECT_EQ(md.shop.customers->State(), dsBrowse);
    EXPECT_TRUE(md.shop.customers->Locate(L"Name", Variant(L"Renamed"), TLocateOptions()));
    // Asks the master for the detail again, because the earlier object is gone; the new one loads
    // orders 2 and 3.
    EXPECT_EQ(LoadedOrderIds(md.master->Detail(1)), OrderIdsOf(2));
}

TEST(DBDetailsTest, ALayoutChangeWhileADetailHoldsTheDataSetOnlyRebindsTheFields) {
    DBMasterDetail md(false);
    TDataSet* orders = md.Orders();
    TqxDBDataController* second = md.master->Detail(1);
    TqxDBDataController* fifth = md.master->Detail(4);
    // Taken after both details have loaded, so any increase below comes from a reload caused by
    // the layout change.
    const long read = qv_test::recordsRead;
    // The second detail holds the shared data set (as it does while it moves it
    // to its own records); a field's layout changes meanwhile.
    second->DBProvider()->BeginNotifyLock();
    orders->FieldByName(L"Amount")->SetDisplayWidth(12);
    second->DBProvider()->EndNotifyLock();
    EXPECT_EQ(qv_test::recordsRead, read) << "no detail reloads";
    // Both the holder and the detail that held nothing must point at the current field object.
    for (TqxDBDataController* detail : {second, fifth})
        EXPECT_EQ(detail->GetItemField(oAmount), orders->FieldByName(L"Amount"));
    EXPECT_EQ(LoadedOrderIds(second), OrderIdsOf(2));
    EXPECT_EQ(LoadedOrderIds(fifth), OrderIdsOf(5));
    // Without a holder the change reloads the controllers.
    orders->FieldByName(L"Amount")->SetDisplayWidth(14);
    EXPECT_GT(qv_test::recordsRead, read);
}

TEST(DBDetailsTest, DetailsInSQLModeReopenTheQueryWithTheirParams) {
    DBMasterDetail md(true);
    TOrdersQuery* query = md.query.get();
    // Saved after the fixture is built, so that opens made while filling the query do not count.
    const int opened = query->opens;
    TqxDBDataController* second = md.master->Detail(1);
    EXPECT_EQ(query->opens, opened + 1);
    EXPECT_EQ(query->Params()->ParamByName(L"CustID")->Value(), Variant(2));
    EXPECT_EQ(LoadedOrderIds(second), OrderIdsOf(2));

    TqxDBDataController* fifth = md.master->Detail(4);
    // One further open for the new customer; the query shows one customer at a time, so the second
    // detail can no longer read its records from it.
    EXPECT_EQ(query->opens, opened + 2);
    EXPECT_EQ(query->Params()->ParamByName(L"CustID")->Value(), Variant(5));
    EXPECT_EQ(LoadedOrderIds(fifth), OrderIdsOf(5));
    EXPECT_EQ(LoadedOrderIds(second), OrderIdsOf(2)) << "the second keeps the records it read";

    // Focusing a row of the second detail takes the query back to its customer.
    ASSERT_TRUE(second->ChangeFocusedRowIndex(1));
    EXPECT_EQ(query->Params()->ParamByName(L"CustID")->Value(), Variant(2));
    // The third open: the query stood on customer 5, so the focus change has to set the parameter
    // to 2 and reopen.
    EXPECT_EQ(query->opens, opened + 3);
    // Row 1 of customer 2 is order 3, so the reopened query must also be moved from its first
    // record to the focused one.
    EXPECT_EQ(query->FieldByName(L"OrderID")->Value(), Variant(OrderIdsOf(2)[1]));
    EXPECT_EQ(LoadedOrderIds(second), OrderIdsOf(2));
}

// With default fields every reopen replaces the field objects, so a controller that kept an old
// pointer would refer to a destroyed field. The pattern is checked too, since it shares the data
// source although it loads no records.
TEST(DBDetailsTest, DetailsRebindTheFieldsAReopenedQueryMadeAgain) {
    DBMasterDetail md(true, true);
    TOrdersQuery* query = md.query.get();
    TqxDBDataController* second = md.master->Detail(1);
    TqxDBDataController* fifth = md.master->Detail(4);
    for (TqxDBDataController* detail : {second, fifth, static_cast<TqxDBDataController*>(md.pattern.get())})
        EXPECT_EQ(detail->GetItemField(oAmount), query->FieldByName(L"Amount"));
    EXPECT_EQ(LoadedOrderIds(fifth), OrderIdsOf(5));
    // Reopens the query for customer 2, after which the comparison below uses a freshly looked up
    // field.
    ASSERT_TRUE(second->ChangeFocusedRowIndex(1));
    EXPECT_EQ(query->Params()->ParamByName(L"CustID")->Value(), Variant(2));
    for (TqxDBDataController* detail : {second, fifth, static_cast<TqxDBDataController*>(md.pattern.get())})
        EXPECT_EQ(detail->GetItemField(oAmount), query->FieldByName(L"Amount"));
    EXPECT_EQ(LoadedOrderIds(second), OrderIdsOf(2));
    // 2 * 100 + 1: the amount of the second order, read through the rebound item.
    EXPECT_EQ(second->GetValueByItem(1, oAmount), Variant(201.0));
}

TEST(DBDetailsTest, AQueryWhoseParamsMatchIsOnlyMovedToItsFirstRecord) {
    DBMasterDetail md(true);
    TOrdersQuery* query = md.query.get();
    // Opens the query by hand for customer 8, so its parameter already matches when the detail is
    // created.
    query->Close();
    query->Params()->ParamByName(L"CustID")->SetValue(Variant(8));
    query->Open();
    // Leaves the cursor on order 9. Reading on from there would miss order 8, so the full list
    // below shows that the detail went back to the first record.
    query->Last();
    const int opened = query->opens;
    TqxDBDataController* detail = md.master->Detail(7);
    EXPECT_EQ(query->opens, opened) << "not reopened";
    EXPECT_EQ(LoadedOrderIds(detail), OrderIdsOf(8));
    EXPECT_TRUE(detail->DetailIsCurrentQuery());
}

TEST(DBDetailsTest, MissingAdapterOrHandlersDecideThePositioning) {
    DBMasterDetail md(false);
    // OnDetailFirst replaces the adapter: here it reads nothing.
    struct Handler : TObject {
        int calls = 0;
        Variant values;
        // Stands in for positioning the detail. AValues carries the master key, and AReopened
        // arrives false.
        void First(TqxDBDataModeController*, TDataSet* ADataSet, const String& ANames, const Variant& AValues,
                   bool& AReopened) {
            ++calls;
            values = AValues;
            EXPECT_EQ(ANames, L"CustID");
            EXPECT_FALSE(AReopened);
            // Last followed by Next puts the data set past its final record, so there is nothing
            // to read and the clone stays empty although customer 2 has two orders.
            ADataSet->Last();
            ADataSet->Next();
        }
    } handler;
    // Built by hand and owned by this test, not by the master's relation, so that the handler can
    // be assigned before any data arrives.
    auto clone = std::make_unique<TestDBController>();
    SetUpDetail(*clone, false);
    clone->DataModeController()->OnDetailFirst = TqxDBDataModeControllerDetailFirstEvent(&handler, &Handler::First);
    clone->SetMasterRelation(md.pattern->GetMasterRelation(), 1);
    clone->SetDataSource(md.shop.orderSource.get());
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(handler.values, Variant(2));
    EXPECT_EQ(clone->GetRecordCount(), 0);
    // Detaches the clone from the relation before it is destroyed, since the relation belongs to
    // the master, which lives longer.
    clone->SetMasterRelation(nullptr, -1);

    // Without any adapter registered the detail cannot position its data set.
    TqxDBAdapterList* adapters = DetailFilterAdapters();
    adapters->UnregisterAdapter(TDataSetClass::Of<TDataSet>(),
                                TqxDBAdapterItemClass::Of<TqxDBProviderDetailFilterAdapter>());
    EXPECT_THROW(
        {
            try {
                DetailFilterAdapterFor(md.shop.orders.get());
            } catch (const EqxInvalidDataControllerOperation& e) {
                EXPECT_EQ(String(e.Message()), L"DetailFilterController not found");
                // Rethrown so that the enclosing EXPECT_THROW still sees the exception after its
                // message has been compared.
                throw;
            }
        },
        EqxInvalidDataControllerOperation);
    // The adapter list outlives this test, so the registration must be put back or later tests in
    // the same process could not position their details. EXPECT_THROW does not leave the function,
    // so this line is reached even when the check fails.
    adapters->RegisterAdapter(TDataSetClass::Of<TDataSet>(),
                              TqxDBAdapterItemClass::Of<TqxDBProviderDetailFilterAdapter>());
}

TEST(DBDetailsTest, TheMasterFollowsTheDetailDataSet) {
    DBMasterDetail md(false);
    TDataSet* orders = md.Orders();
    // Goes forward and then back past the start, so the master has to follow in both directions.
    for (Integer customer : {5, 10, 1}) {
        SCOPED_TRACE(testing::Message() << "customer " << customer);
        // The last order of the customer: 6, 10 and 1. For customer 5 this is not the first
        // matching record, so a detail load that only located the customer would leave the set on
        // order 5.
        const Integer order = OrderIdsOf(customer).back();
        ASSERT_TRUE(orders->Locate(L"OrderID", Variant(order), TLocateOptions()));
        EXPECT_EQ(md.shop.customers->FieldByName(L"ID")->Value(), Variant(customer));
        const Integer record = md.master->GetFocusedRecordIndex();
        ASSERT_NE(record, -1);
        // Item 0 is ID, the first name passed to Bind.
        EXPECT_EQ(md.master->Value(record, 0), Variant(customer));
        EXPECT_TRUE(md.master->GetDetailExpanding(record));
        TqxDBDataController* detail = md.master->Detail(record);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(LoadedOrderIds(detail), OrderIdsOf(customer));
        EXPECT_EQ(orders->FieldByName(L"OrderID")->Value(), Variant(order)) << "the detail set stays";
    }
}

TEST(DBDetailsTest, HasChildrenLocatesInTheDetailDataSet) {
    DBMasterDetail md(false);
    TqxDBDataProvider* provider = md.master->DBProvider();
    TDataSet* orders = md.Orders();
    // Stands on order 4 of customer 4; the test must find the set there again after twelve
    // lookups.
    orders->MoveBy(3);
    const Variant standing = orders->FieldByName(L"OrderID")->Value();
    for (Integer customer = 1; customer <= kCustomers; ++customer)
        EXPECT_EQ(provider->GetSourceDetailHasChildren(customer - 1, 0), customer % 3 != 0) << customer;
    EXPECT_EQ(orders->FieldByName(L"OrderID")->Value(), standing);
    // The lookups move the shared set, and any notification lock taken on the pattern meanwhile
    // must have been released again.
    EXPECT_EQ(md.pattern->Provider()->NotifyLock(), 0);

    struct Handler : TObject {
        std::vector<Integer> records;
        void HasChildren(TqxDBDataController*, Integer ARecordIndex, bool& AHasChildren, const Variant& AKeyValues,
                         const String& ANames, Integer ARelationIndex) {
            records.push_back(ARecordIndex);
            EXPECT_TRUE(AHasChildren);
            EXPECT_EQ(AKeyValues, Variant(ARecordIndex + 1));
            EXPECT_EQ(ANames, L"CustID");
            EXPECT_EQ(ARelationIndex, 0);
            // Deliberately the opposite of the data: record 2 is customer 3, who has no orders,
            // and record 0 is customer 1, who has one. The results below can therefore come only
            // from the handler.
            AHasChildren = ARecordIndex == 2;
        }
    } handler;
    md.master->OnDetailHasChildren = TqxDBDataControllerDetailHasChildrenEvent(&handler, &Handler::HasChildren);
    EXPECT_TRUE(provider->GetSourceDetailHasChildren(2, 0));
    EXPECT_FALSE(provider->GetSourceDetailHasChildren(0, 0));
    EXPECT_EQ(handler.records, (std::vector<Integer>{2, 0}));
}

// Counts the data set changes a link hears.
class CountingLink : public TDataLink {
public:
    int changes = 0;

protected:
    void DataSetChanged() override { ++changes; }
};

// Yields null when the controller's filter is not the database kind, so the caller checks it
// before use.
TqxDBDataFilterCriteria* CriteriaOf(TestDBController& AController) {
    return dynamic_cast<TqxDBDataFilterCriteria*>(AController.Filter());
}

TEST(DBDetailsTest, AutoDataSetFilterHandsTheFilterToTheDataSet) {
    ShopData shop(40);
    TestDBController controller;
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
    TqxDBDataFilterCriteria* criteria = CriteriaOf(controller);
    ASSERT_NE(criteria, nullptr);
    criteria->SetAutoDataSetFilter(true);
    CountingLink link;
    link.SetDataSource(shop.customerSource.get());

    // An empty filter text: the data set stays unfiltered.
    criteria->SetActive(true);
    EXPECT_FALSE(shop.customers->Filtered());
    EXPECT_EQ(shop.customers->Filter(), L"");
    EXPECT_EQ(link.changes, 0);

    // The criteria are already active, so adding the condition takes effect at once, without
    // another call.
    criteria->AddCondition(nullptr, controller.GetItem(cCity), foEqual, Variant(L"Rome"), L"Rome");
    EXPECT_TRUE(shop.customers->Filtered());
    EXPECT_EQ(shop.customers->Filter(), criteria->FilterExpression());
    EXPECT_EQ(shop.customers->RecordCount(), 10);
    EXPECT_EQ(controller.GetRecordCount(), 10);
    EXPECT_FALSE(criteria->IsFiltering()) << "the data set filters, not the controller";
    EXPECT_FALSE(shop.customers->ControlsDisabled());

    // An unchanged filter leaves the data set alone.
    link.changes = 0;
    // EndUpdate reports a change, but the date format plays no part in a string condition, so the
    // expression stays the same and the data set must not be touched.
    criteria->BeginUpdate();
    criteria->SetDateTimeFormat(L"yyyy");
    criteria->EndUpdate();
    EXPECT_EQ(link.changes, 0);
    EXPECT_EQ(controller.GetRecordCount(), 10);

    // Case ignored: the data set's option follows.
    criteria->SetOptions(TqxFilterCriteriaOptions{fcoCaseInsensitive});
    EXPECT_TRUE(shop.customers->FilterOptions().Contains(foCaseInsensitive));
    EXPECT_GE(link.changes, 1);

    // Inactive criteria or no conditions: not filtered.
    criteria->SetActive(false);
    EXPECT_FALSE(shop.customers->Filtered());
    EXPECT_EQ(controller.GetRecordCount(), 40);
    criteria->SetActive(true);
    EXPECT_TRUE(shop.customers->Filtered());
    // Clears the conditions while the criteria stay active, the second way for the filter to
    // become empty.
    criteria->Clear();
    EXPECT_FALSE(shop.customers->Filtered());
    EXPECT_EQ(controller.GetRecordCount(), 40);
    link.SetDataSource(nullptr);
}

TEST(DBDetailsTest, TheControllerFiltersItselfWhereTheDataSetDoesNot) {
    // One row per combination of settings; the last two members are the expected outcome, not
    // input.
    struct Case {
        const wchar_t* name;
        bool autoFilter;
        bool smartRefresh;
        bool beforeChange;
        bool dataSetFiltered;
        Integer records;
    };
    // With smart refresh the data set is left unfiltered and the controller does the work, giving
    // the same 10 rows. With OnBeforeChange assigned neither side filters, since the handler here
    // only takes notes, so all 40 remain.
    const Case cases[] = {
        {L"plain criteria", false, false, false, false, 10},
        {L"auto filter", true, false, false, true, 10},
        {L"auto filter with smart refresh", true, true, false, false, 10},
        {L"OnBeforeChange assigned", false, false, true, false, 40},
    };
    struct Handler : TObject {
        std::vector<String> texts;
        void BeforeChange(TqxDBDataFilterCriteria*, TDataSet* ADataSet, const String& AText) {
            EXPECT_NE(ADataSet, nullptr);
            texts.push_back(AText);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.name));
        ShopData shop(40);
        TestDBController controller;
        controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
        // Set before the criteria become active, because it decides which side does the filtering.
        controller.DataModeController()->SetSmartRefresh(c.smartRefresh);
        TqxDBDataFilterCriteria* criteria = CriteriaOf(controller);
        criteria->SetAutoDataSetFilter(c.autoFilter);
        Handler handler;
        if (c.beforeChange)
            criteria->OnBeforeChange = TqxDBDataFilterBeforeChangeEvent(&handler, &Handler::BeforeChange);
        criteria->AddCondition(nullptr, controller.GetItem(cCity), foEqual, Variant(L"Rome"), L"Rome");
        criteria->SetActive(true);
        // True for the plain criteria and for smart refresh. It is false where the data set
        // filters and where the handler has taken over.
        EXPECT_EQ(criteria->IsFiltering(), !c.dataSetFiltered && !c.beforeChange) << criteria->FilterExpression();
        EXPECT_EQ(shop.customers->Filtered(), c.dataSetFiltered);
        // Counts rows rather than records, because the controller's own filter works on rows.
        EXPECT_EQ(controller.GetRowCount(), c.records);
        if (c.beforeChange) {
            ASSERT_FALSE(handler.texts.empty());
            EXPECT_EQ(handler.texts.back(), criteria->FilterExpression());
        }
    }
}

TEST(DBDetailsTest, AFilterChangeFinishesTheEditFirstAndAFailureSwitchesItOff) {
    ShopData shop(40);
    struct Refuser : TObject {
        // DatabaseError throws EDatabaseError, which makes the post fail.
        void BeforePost(TDataSet*) { DatabaseError(L"Refused"); }
    } refuser;
    TestDBController controller;
    controller.Bind(shop.customerSource.get(), {L"ID", L"Name", L"City"}, L"ID");
    TqxDBDataFilterCriteria* criteria = CriteriaOf(controller);
    criteria->SetAutoDataSetFilter(true);
    // Added while the criteria are inactive, so nothing is filtered until SetActive below.
    criteria->AddCondition(nullptr, controller.GetItem(cCity), foEqual, Variant(L"Rome"), L"Rome");
    controller.ChangeFocusedRowIndex(1);
    controller.SetEditValue(cName, Variant(L"Edited"), 0);
    ASSERT_EQ(shop.customers->State(), dsEdit);
    // Applying the filter moves the data set, so the pending edit is posted first; the checks
    // below find the new name stored and the filter on.
    criteria->SetActive(true);
    EXPECT_EQ(shop.customers->State(), dsBrowse);
    EXPECT_TRUE(shop.customers->Locate(L"Name", Variant(L"Edited"), TLocateOptions()));
    EXPECT_TRUE(shop.customers->Filtered());

    criteria->SetActive(false);
    shop.customers->SetBeforePost(TDataSetNotifyEvent(&refuser, &Refuser::BeforePost));
    controller.ChangeFocusedRowIndex(2);
    controller.SetEditValue(cName, Variant(L"Refused"), 0);
    // The post is refused before the filter is applied. The exception reaches the caller, and the
    // criteria fall back to inactive with the data set unfiltered and its controls enabled.
    EXPECT_THROW(criteria->SetActive(true), EDatabaseError);
    EXPECT_FALSE(criteria->Active());
    EXPECT_FALSE(shop.customers->Filtered());
    EXPECT_FALSE(shop.customers->ControlsDisabled());
    // The refused edit is still pending: the handler is removed first and the edit then cancelled,
    // so no post is attempted when the objects are destroyed.
    shop.customers->SetBeforePost(TDataSetNotifyEvent());
    shop.customers->Cancel();
}

}  // namespace
