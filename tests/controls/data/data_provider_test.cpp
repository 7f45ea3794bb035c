// The data controller's provider: attaching a custom data source, its load paths,
// record handles above 4 GiB and the notification lock.
#include "controls/data/controller/data_provider.h"
#include "controls/data/controller/data_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/controls/data/controller_fixture.h"

using namespace qv_test;

// Provider and custom data source ----------------------------------------------------

TEST(DataProviderTest, AttachingAndDetachingASource) {
    // The controller is declared before the source, so the source is destroyed first at the end of
    // the scope. Tests that attach one therefore detach it with nullptr before they return.
    RecordingController controller;
    controller.AddTestItem();
    ArraySource source;
    source.rows.resize(3);
    controller.SetCustomDataSource(&source);
    EXPECT_EQ(source.Providers().size(), 1u);
    EXPECT_EQ(controller.GetRecordCount(), 3);
    ASSERT_NE(controller.RecordHandleField(), nullptr);
    EXPECT_TRUE(controller.RecordHandleField()->GetIsInternal());
    // The record handle field is internal and is not counted as an item, so only the added test
    // item shows here.
    EXPECT_EQ(controller.GetItemCount(), 1);

    source.rows.resize(5);  // loaded only by a reset: attaching again does nothing
    controller.SetCustomDataSource(&source);
    EXPECT_EQ(controller.GetRecordCount(), 3);
    EXPECT_EQ(source.Providers().size(), 1u);

    controller.GetValueByItem(0, 0);  // the provider is now the source's current one
    EXPECT_EQ(source.CurrentProvider(), controller.Provider());
    EXPECT_EQ(source.DataController(), &controller);
    controller.SetCustomDataSource(nullptr);
    EXPECT_EQ(source.CurrentProvider(), nullptr);
    EXPECT_TRUE(source.Providers().empty());
    EXPECT_EQ(controller.RecordHandleField(), nullptr);
    EXPECT_EQ(controller.GetRecordCount(), 0);
    // Detaching removes the records and the internal handle field, while the field of the test
    // item stays.
    EXPECT_EQ(controller.Fields()->Count(), 1);
}

TEST(DataProviderTest, ResetAndReloadWithAndWithoutSource) {
    RecordingController controller;
    controller.AddTestItem();
    controller.SetRecordCount(2);
    // Without source the base provider is not active: a reset clears and loads nothing.
    controller.ResetData();
    EXPECT_EQ(controller.GetRecordCount(), 0);
    // The reset emptied the controller, so records are added again to show that ReloadData clears
    // them as well.
    controller.SetRecordCount(2);
    controller.ReloadData();
    EXPECT_EQ(controller.GetRecordCount(), 0);

    ArraySource source;
    source.rows.resize(2);
    controller.SetCustomDataSource(&source);
    ASSERT_EQ(controller.GetRecordCount(), 2);
    source.rows.resize(4);
    controller.ReloadData();
    EXPECT_EQ(controller.GetRecordCount(), 4);
    source.rows[0].alive = false;
    controller.ResetData();
    EXPECT_EQ(controller.GetRecordCount(), 3);
    // Row 0 is no longer loaded, so the record indexes close up and record 0 now carries the
    // handle of row 1. Handles identify rows across loads; record indexes do not.
    EXPECT_EQ(controller.GetRecordHandle(0), ArraySource::HandleOf(1));

    // A source's own change report reloads it.
    source.rows.resize(6);
    // Cleared after the earlier loads so that the count below covers the source's report alone.
    // Six rows less the dead one give five records.
    controller.notices.clear();
    source.Changed();
    EXPECT_EQ(controller.GetRecordCount(), 5);
    ASSERT_EQ(controller.notices.size(), 1u);
    EXPECT_EQ(controller.notices[0].kind, dckTotal);
    controller.SetCustomDataSource(nullptr);
}

TEST(DataProviderTest, LoadDataLowersItsNotificationLockWhenTheSourceRaises) {
    RecordingController controller;
    controller.AddTestItem();
    ArraySource source;
    source.rows.resize(2);
    controller.SetCustomDataSource(&source);
    // Set only after attaching, so that the first load succeeds and the later ones raise.
    source.failLoad = true;
    EXPECT_THROW(controller.LoadData(), Exception);
    // A lock left raised by the exception would keep suppressing notifications, so its count is
    // checked after each of the two load paths.
    EXPECT_EQ(controller.Provider()->NotifyLock(), 0);
    EXPECT_THROW(controller.ResetData(), Exception);
    EXPECT_EQ(controller.Provider()->NotifyLock(), 0);
    EXPECT_FALSE(controller.IsLocked());
    source.failLoad = false;
    // The same controller and source load normally once the failure is gone, which shows that the
    // failed loads left nothing blocking.
    controller.ResetData();
    EXPECT_EQ(controller.GetRecordCount(), 2);
    controller.SetCustomDataSource(nullptr);
}

TEST(DataProviderTest, RecordHandlesKeepAllTheirBits) {
    RecordingController controller;
    controller.AddTestItem();
    ArraySource source;
    source.rows.resize(3);
    const TqxDataRecordHandle high = ArraySource::HandleOf(2);
    // Keeps only the low 32 bits of the high handle. If any step cut handles to 32 bits, the two
    // would become equal and a lookup of the high one would find record 0 instead of 2.
    const auto low32 = reinterpret_cast<TqxDataRecordHandle>(reinterpret_cast<uintptr_t>(high) & 0xFFFFFFFFu);
    ASSERT_GT(reinterpret_cast<uintptr_t>(high), 0xFFFFFFFFull);
    // The same handle twice, and one that equals it in its low 32 bits.
    source.loadOrder = {low32, ArraySource::HandleOf(0), high, ArraySource::HandleOf(1), high};
    controller.SetCustomDataSource(&source);
    ASSERT_EQ(controller.GetRecordCount(), 5);
    EXPECT_EQ(controller.GetRecordHandle(0), low32);
    EXPECT_EQ(controller.GetRecordHandle(2), high);
    EXPECT_EQ(controller.GetRecordIndexByHandle(high), 2);  // the lower of the two
    EXPECT_EQ(controller.GetRecordIndexByHandle(low32), 0);
    EXPECT_EQ(controller.GetRecordIndexByHandle(ArraySource::HandleOf(1)), 3);
    // A handle that was not loaded gives -1.
    EXPECT_EQ(controller.GetRecordIndexByHandle(ArraySource::HandleOf(7)), -1);

    source.loadOrder.clear();
    source.rows[2].values[0] = Variant(77);
    controller.ResetData();
    // The value comes back through the handle of row 2, the one above 32 bits, so a shortened
    // handle would miss the row.
    EXPECT_EQ(controller.GetValueByItem(2, 0).AsInteger(), 77);
    controller.DeleteRecord(1);
    EXPECT_FALSE(source.rows[1].alive);
    EXPECT_EQ(controller.AppendRecord(), -1);  // the new handle comes with the next load
    controller.ResetData();
    // Rows 0, 2 and the appended 3 are alive after the delete, so they load as records 0, 1 and 2.
    EXPECT_EQ(controller.GetRecordIndexByHandle(ArraySource::HandleOf(3)), 2);
    controller.SetCustomDataSource(nullptr);
}

TEST(DataProviderTest, ADataChangeUnderTheNotificationLockStillEndsTheEdit) {
    RecordingController controller;
    controller.AddTestItem();
    controller.SetRecordCount(1);
    TqxCustomDataProvider* provider = controller.Provider();
    // Puts the provider into the editing state directly, with no custom source attached.
    provider->SetEditingRecordIndex(0);
    provider->BeginNotifyLock();
    controller.notices.clear();
    provider->DataChanged(dckValue, 0, 0);
    provider->EndNotifyLock();
    // Checked after the lock has ended: the notice is dropped, not held back and sent on
    // unlocking. The edit still ends, because that part of DataChanged does not depend on the
    // lock.
    EXPECT_TRUE(controller.notices.empty());
    EXPECT_FALSE(provider->IsEditing());
}
