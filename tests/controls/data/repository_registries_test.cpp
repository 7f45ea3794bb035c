// Repository items and the registries that pick the item editing a kind of
// value: key order at the ends of the key range, defaults, duplicates, items
// that go away, and the field registry's choices.
#include "controls/data/lookup/registered_repository_items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "controls/data/lookup/edit_repository_items.h"
#include "controls/editcore/text_edit_properties.h"
#include "controls/editors/dropdown/combo_box.h"
#include "framework/data/field_types.h"
#include "framework/rtl/exceptions.h"

namespace {

using TKey = TqxEditRegisteredRepositoryItems::TKey;
// The ends are taken from the key type itself, so the tests reach both extremes whatever its
// width.
constexpr TKey kLowest = std::numeric_limits<TKey>::min();
constexpr TKey kHighest = std::numeric_limits<TKey>::max();

// The repository is a fixture member, so a registry local to a test body is destroyed before it,
// while the items it still lists exist.
struct RegistryFixture : ::testing::Test {
    std::unique_ptr<TqxEditRepository> repository = std::make_unique<TqxEditRepository>(nullptr);
    TqxEditRepositoryItem* NewItem() {
        return repository->CreateItem(TqxEditRepositoryItemClass::Of<TqxEditRepositoryTextItem>());
    }
};

using Registry = RegistryFixture;

}  // namespace

// kHighest - kLowest wraps to -1, so a comparison made by subtracting keys would put the highest
// key below the lowest, and a search could then miss either one.
TEST_F(Registry, KeysAtBothEndsOfTheRangeAreFoundWhateverTheOrderOfRegistration) {
    // Differences of these keys overflow; every one must still be found.
    const TKey keys[] = {kHighest, kLowest, 1, -1, kHighest - 1, kLowest + 1, TKey(1) << 40, -(TKey(1) << 40)};
    // Each row is a permutation of the indices into keys: as listed, reversed, with neighbours
    // swapped, and mixed. Every row starts with an empty registry, so insertion at the front,
    // middle and end is tried.
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {1, 0, 3, 2, 5, 4, 7, 6}, {2, 5, 0, 7, 3, 1, 6, 4}};
    for (const auto& order : orders) {
        TqxEditRegisteredRepositoryItems registry;
        TqxEditRepositoryItem* fallback = NewItem();
        registry.RegisterDefaultItem(-1, fallback);
        std::vector<TqxEditRepositoryItem*> items(std::size(keys));
        // Items are stored under the index of their key, not in order of registration, so the
        // checks below pair keys[i] with items[i] for every row.
        for (int i : order) {
            items[i] = NewItem();
            registry.RegisterItem(keys[i], -1, items[i]);
        }
        for (size_t i = 0; i < std::size(keys); ++i) EXPECT_EQ(registry.GetItem(keys[i]), items[i]) << keys[i];
        // 2 and kHighest - 2 lie right beside registered keys (1 and kHighest - 1), so a search
        // that settles for the nearest entry would fail here.
        EXPECT_EQ(registry.GetItem(2), fallback);
        EXPECT_EQ(registry.GetItem(kHighest - 2), fallback);
        // Entries stand in strictly descending key order, kHighest first and kLowest last. The
        // strict comparison also shows that no key was entered twice.
        const auto& entries = registry.Items();
        for (size_t i = 1; i < entries.size(); ++i) EXPECT_GT(entries[i - 1].Key, entries[i].Key);
    }
}

// Within one key the entries descend by sub key as well, so the item registered second comes first
// in the list.
TEST_F(Registry, SubKeysOrderWithinAKeyAndAnySubKeyFindsThem) {
    TqxEditRegisteredRepositoryItems registry;
    TqxEditRepositoryItem* low = NewItem();
    TqxEditRepositoryItem* high = NewItem();
    // The two sub keys are also too far apart to subtract: the higher minus the lower wraps to -2.
    registry.RegisterItem(kLowest, std::numeric_limits<Integer>::min(), low);
    registry.RegisterItem(kLowest, std::numeric_limits<Integer>::max() - 1, high);
    ASSERT_EQ(registry.Items().size(), 2u);
    EXPECT_EQ(registry.Items()[0].Item, high);
    EXPECT_EQ(registry.Items()[1].Item, low);
    // Two items share this key and the lookup names no sub key, so either may be returned; the
    // test asks only that one is.
    EXPECT_NE(registry.GetItem(kLowest), nullptr);
    registry.UnregisterItem(kLowest, std::numeric_limits<Integer>::min());
    EXPECT_EQ(registry.GetItem(kLowest), high);
    // That was the only entry for this item, so removing it must also end the registry's listening
    // to it.
    EXPECT_EQ(low->ListenerCount(), 0);
}

// Key 0 is reserved for the default item: an item registered under 0 is never handed out, whether
// or not a default exists.
TEST_F(Registry, KeyZeroGivesTheDefaultItemAndAnEmptyRegistryNothing) {
    TqxEditRegisteredRepositoryItems registry;
    EXPECT_EQ(registry.GetItem(5), nullptr);
    TqxEditRepositoryItem* fallback = NewItem();
    TqxEditRepositoryItem* zero = NewItem();
    registry.RegisterItem(0, -1, zero);
    registry.RegisterDefaultItem(-1, fallback);
    EXPECT_EQ(registry.GetItem(0), fallback);
    // The item under key 0 is still registered at this point, yet the lookup gives null because no
    // default is left.
    registry.UnregisterDefaultItem(-1);
    EXPECT_EQ(registry.GetItem(0), nullptr);
}

// Key and sub key both match here, which makes it a duplicate; entries that differ in sub key
// alone are kept side by side.
TEST_F(Registry, ADuplicateKeepsTheFirstItemAndDoesNotListenToTheSecond) {
    TqxEditRegisteredRepositoryItems registry;
    TqxEditRepositoryItem* first = NewItem();
    TqxEditRepositoryItem* second = NewItem();
    registry.RegisterItem(kHighest, -1, first);
    registry.RegisterItem(kHighest, -1, second);
    EXPECT_EQ(registry.Items().size(), 1u);
    EXPECT_EQ(registry.GetItem(kHighest), first);
    EXPECT_EQ(first->ListenerCount(), 1);
    // A listener left on the rejected item would have no entry to explain it.
    EXPECT_EQ(second->ListenerCount(), 0);
}

TEST_F(Registry, ADestroyedItemLeavesEveryListOfEveryRegistry) {
    TqxEditDataRegisteredRepositoryItems data;
    TqxEditDBRegisteredRepositoryItems db;
    TqxEditRepositoryItem* doomed = NewItem();
    TqxEditRepositoryItem* kept = NewItem();
    data.RegisterDefaultItem(-1, doomed);
    data.RegisterItem(TqxBooleanValueType::StaticClass(), -1, doomed);
    data.RegisterItem(TqxStringValueType::StaticClass(), -1, kept);
    db.RegisterDefaultItem(-1, kept);
    db.RegisterItemByDataType(ftMemo, -1, doomed);
    db.RegisterItemByDataType(ftMemo, 2, doomed);
    db.RegisterCurrencyItem(-1, doomed);
    db.RegisterLookupItem(-1, doomed);
    // One deletion has to clear six entries in five lists of two registries, including the two
    // ftMemo entries that differ only by sub key. Any entry left would be a dangling pointer.
    delete doomed;
    EXPECT_TRUE(data.DefaultItems().empty());
    EXPECT_EQ(data.Items().size(), 1u);
    EXPECT_TRUE(db.Items().empty());
    EXPECT_TRUE(db.CurrencyItems().empty());
    EXPECT_TRUE(db.LookupItems().empty());
    // The lists left empty fall back to the default item.
    EXPECT_EQ(db.GetCurrencyItem(), kept);
    EXPECT_EQ(db.GetLookupItem(), kept);
    // The deleted item was also this registry's default, so nothing is left to fall back on and
    // the result is null.
    EXPECT_EQ(data.GetItem(TqxBooleanValueType::StaticClass()), nullptr);
}

TEST_F(Registry, ALookupFieldOfAnyTypeTakesTheLookupItem) {
    TqxEditDBRegisteredRepositoryItems db;
    TqxEditRepositoryItem* fallback = NewItem();
    TqxEditRepositoryItem* lookup = NewItem();
    TqxEditRepositoryItem* memo = NewItem();
    db.RegisterDefaultItem(-1, fallback);
    db.RegisterItemByDataType(ftMemo, -1, memo);
    TMemoField notes(nullptr);
    notes.SetFieldKind(fkLookup);
    // The memo item matches this field's data type but is passed over: the field kind is looked at
    // first, and with no lookup item registered the default is used.
    EXPECT_EQ(db.GetItemByField(&notes), fallback);
    db.RegisterLookupItem(-1, lookup);
    EXPECT_EQ(db.GetItemByField(&notes), lookup);
    // The same field, once it is a data field again, is chosen for by its data type.
    notes.SetFieldKind(fkData);
    EXPECT_EQ(db.GetItemByField(&notes), memo);
}

TEST_F(Registry, AFreedRegistryStopsListening) {
    TqxEditRepositoryItem* item = NewItem();
    {
        TqxEditDBRegisteredRepositoryItems db;
        db.RegisterLookupItem(-1, item);
        db.RegisterItemByDataType(ftBlob, -1, item);
        // Two lists hold the item but the registry listens to it once, so the count is 1 and not
        // 2.
        EXPECT_EQ(item->ListenerCount(), 1);
    }
    EXPECT_EQ(item->ListenerCount(), 0);
}

TEST(RepositoryItems, PropertiesAreOfTheItemsKindAndSetPropertiesCopies) {
    TqxEditRepository repository(nullptr);
    auto* combo = static_cast<TqxEditRepositoryComboBoxItem*>(
        repository.CreateItem(TqxEditRepositoryItemClass::Of<TqxEditRepositoryComboBoxItem>()));
    // The pointer is kept to show below that SetProperties fills the existing object instead of
    // replacing it.
    TqxComboBoxProperties* properties = combo->Properties();
    ASSERT_NE(properties, nullptr);
    TqxComboBoxProperties source(nullptr);
    source.SetDropDownRows(3);
    combo->SetProperties(&source);
    EXPECT_EQ(combo->Properties(), properties);
    EXPECT_EQ(properties->DropDownRows(), 3);
}

// The test registers nothing itself; it reads what the process-wide registries already hold, so it
// depends on no other test changing them.
TEST(ProcessRegistries, PickTheItemForAValueTypeAndForAField) {
    TqxEditDataRegisteredRepositoryItems* data = EditDataRepositoryItems();
    EXPECT_TRUE(data->GetDefaultItem()->InheritsFrom(TqxEditRepositoryTextItem::StaticClass()));
    EXPECT_TRUE(
        data->GetItem(TqxBooleanValueType::StaticClass())->InheritsFrom(TqxEditRepositoryCheckBoxItem::StaticClass()));
    EXPECT_TRUE(
        data->GetItem(TqxFMTBcdValueType::StaticClass())->InheritsFrom(TqxEditRepositoryCurrencyItem::StaticClass()));
    // Integer values have no item of their own and get the very same default object, not another
    // text item.
    EXPECT_EQ(data->GetItem(TqxIntegerValueType::StaticClass()), data->GetDefaultItem());

    TqxEditDBRegisteredRepositoryItems* db = EditDBRepositoryItems();
    TqxEditRepositoryItem* mask = db->GetDefaultItem();
    EXPECT_TRUE(mask->InheritsFrom(TqxEditRepositoryMaskItem::StaticClass()));
    EXPECT_EQ(db->GetItemByField(nullptr), mask);
    TFloatField amount(nullptr);
    EXPECT_EQ(db->GetItemByField(&amount), mask);
    // The choice is made from the field's current state: the same float field moves from the mask
    // item to the currency item once its flag is set.
    amount.SetCurrency(true);
    EXPECT_TRUE(db->GetItemByField(&amount)->InheritsFrom(TqxEditRepositoryCurrencyItem::StaticClass()));
    TBooleanField flag(nullptr);
    EXPECT_TRUE(db->GetItemByField(&flag)->InheritsFrom(TqxEditRepositoryCheckBoxItem::StaticClass()));
    TDateTimeField stamp(nullptr);
    EXPECT_TRUE(db->GetItemByField(&stamp)->InheritsFrom(TqxEditRepositoryDateItem::StaticClass()));
    EXPECT_TRUE(
        data->GetItem(TqxSQLTimeStampValueType::StaticClass())->InheritsFrom(TqxEditRepositoryDateItem::StaticClass()));
    TMemoField notes(nullptr);
    EXPECT_TRUE(db->GetItemByField(&notes)->InheritsFrom(TqxEditRepositoryMemoItem::StaticClass()));
    // One blob item per field type.
    EXPECT_NE(db->GetItemByDataType(ftBlob), db->GetItemByDataType(ftBytes));
    EXPECT_TRUE(db->GetItemByDataType(ftTypedBinary)->InheritsFrom(TqxEditRepositoryBlobItem::StaticClass()));
    // Data types without an item of their own, the unknown type included, give the default and not
    // null.
    EXPECT_EQ(db->GetItemByDataType(ftUnknown), mask);
    EXPECT_EQ(db->GetItemByDataType(ftString), mask);
}
