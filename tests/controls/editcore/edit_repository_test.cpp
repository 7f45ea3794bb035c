// The registered-editors list, edit repositories and their items (listeners,
// membership, streaming, destruction while editors use an item), the unit's
// process-wide objects and its small shared routines.
#include "controls/editcore/edit_repository.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "controls/editcore/edit_texts.h"
#include "controls/foundation/canvas.h"
#include "controls/foundation/class_registries.h"
#include "controls/foundation/shared_classes.h"
#include "framework/rtl/form_text.h"
#include "framework/vcl/edit_controls.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/screen.h"
#include "tests/support/test_support.h"

// Properties of a kind of their own, and the repository item that carries them.
class TestKindProperties : public TqxCustomEditProperties {
    QV_CLASS(TestKindProperties, TqxCustomEditProperties)
public:
    explicit TestKindProperties(TPersistent* AOwner) : TqxCustomEditProperties(AOwner) {}
};
QV_DEFINE_CLASS(TestKindProperties) {}

// The base constructor receives the properties class and builds the item's properties from it.
// That is why Properties() of this item is a TestKindProperties, while a plain
// TqxEditRepositoryItem gets a TqxCustomEditProperties.
class TestKindItem : public TqxEditRepositoryItem {
    QV_CLASS(TestKindItem, TqxEditRepositoryItem)
public:
    explicit TestKindItem(TComponent* AOwner)
        : TqxEditRepositoryItem(AOwner, TqxCustomEditPropertiesClass::Of<TestKindProperties>()) {}
};
QV_DEFINE_CLASS(TestKindItem) {}

// A second kind lets the registry test check ordering, which a single entry could not show.
class OtherKindProperties : public TqxCustomEditProperties {
    QV_CLASS(OtherKindProperties, TqxCustomEditProperties)
public:
    explicit OtherKindProperties(TPersistent* AOwner) : TqxCustomEditProperties(AOwner) {}
};
QV_DEFINE_CLASS(OtherKindProperties) {}

namespace {

// What the listeners heard, in order: ("changed" or "removed", listener name).
using Log = std::vector<std::pair<std::string, std::string>>;

// Stands in for an editor: it uses an item's properties while it has an item and
// its own properties otherwise, and counts the changes of the properties it uses.
class StandInEditor : public TObject, public IqxRepositoryItemWatcher {
public:
    // The log is kept by reference and must outlive the editor. own_ already exists when the body
    // runs, because member initialisers come first, so its event can be hooked here.
    StandInEditor(std::string AName, Log& ALog) : name_(std::move(AName)), log_(ALog) {
        own_->OnSettingsChanged = TNotifyEvent(this, &StandInEditor::OwnPropertiesChanged);
    }
    // Leaving the item's listener list here keeps a living item from calling a destroyed editor.
    ~StandInEditor() override { SetRepositoryItem(nullptr); }

    // The old item is left before the new one is joined, so the editor listens to one item at a
    // time. Null only leaves. A switch is not counted in changesSeen, which counts property
    // changes alone.
    void SetRepositoryItem(TqxEditRepositoryItem* AItem) {
        if (item_) item_->RemoveListener(this);
        item_ = AItem;
        if (item_) item_->AddListener(this);
    }
    TqxEditRepositoryItem* RepositoryItem() const { return item_; }
    TqxCustomEditProperties* ActiveProperties() const { return item_ ? item_->Properties() : own_.get(); }
    TqxCustomEditProperties* OwnProperties() const { return own_.get(); }

    // Called by an item that is being destroyed. The order matters: log, read the properties, run
    // the test's hook, and only then let go of the item.
    void ItemRemoved(TqxEditRepositoryItem* Sender) override {
        log_.emplace_back("removed", name_);
        // The item's properties are still there to be read while it goes.
        autoSelectSeenOnRemoval = Sender->Properties()->AutoSelect();
        // The hook runs while item_ still points to the sender, so a test can act on the dying
        // item as an editor in use would.
        if (onRemoved) onRemoved(Sender);
        // The comparison keeps a new item that the hook may have given this editor. Without the
        // reset, the destructor would later call RemoveListener on a freed item.
        if (item_ == Sender) item_ = nullptr;
    }
    // A notification is logged whoever sends it, but it counts only when it comes from the item in
    // use.
    void ItemPropertiesChanged(TqxEditRepositoryItem* Sender) override {
        log_.emplace_back("changed", name_);
        if (Sender == item_) ++changesSeen;
        if (onChanged) onChanged(Sender);
    }

    int changesSeen = 0;
    // Starts at -1, meaning no removal has been heard of yet; afterwards it holds 0 or 1,
    // converted from the Boolean AutoSelect.
    int autoSelectSeenOnRemoval = -1;
    std::function<void(TqxEditRepositoryItem*)> onRemoved;
    std::function<void(TqxEditRepositoryItem*)> onChanged;

private:
    // While an item is set the editor's own properties are idle, so changes to them are not
    // counted.
    void OwnPropertiesChanged(TObject*) {
        if (!item_) ++changesSeen;
    }

    std::string name_;
    Log& log_;
    TqxEditRepositoryItem* item_ = nullptr;
    std::unique_ptr<TqxCustomEditProperties> own_ = std::make_unique<TqxCustomEditProperties>(nullptr);
};

// The form owns the repository and must be declared before it. Members go in reverse order, so the
// log is destroyed before the form frees the repository. Editors writing to this log therefore
// have to be locals of the test body, which are gone by then.
struct RepositoryTest : ::testing::Test {
    std::unique_ptr<TComponent> form = std::make_unique<TComponent>(nullptr);
    TqxEditRepository* repository = new TqxEditRepository(form.get());
    Log log;
};

// ---- the registered-editors list ----------------------------------------------------

TEST(EditorPropertiesRegistry, ListsEachKindOnceSortedByName) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    ASSERT_EQ(registry, EditorPropertiesRegistry());
    EXPECT_TRUE(registry->Sorted());
    // The list is shared by the whole process and may already hold entries, so the test measures
    // against this starting count instead of expecting fixed totals.
    const Integer before = registry->Count();
    registry->Register(TestKindProperties::StaticClass(), L"TextEdit|Represents a single line text editor");
    registry->Register(OtherKindProperties::StaticClass(),
                       L"ButtonEdit|Represents an edit control with embedded buttons");
    // A unit that registers again changes nothing.
    registry->Register(TestKindProperties::StaticClass(), L"TextEdit|Represents a single line text editor");
    EXPECT_EQ(registry->Count(), before + 2);

    // Indexes are looked up after both registrations, because inserting into a sorted list can
    // shift an entry that was already there.
    const Integer text = registry->IndexOfClass(TestKindProperties::StaticClass());
    const Integer button = registry->IndexOfClass(OtherKindProperties::StaticClass());
    ASSERT_GE(text, 0);
    ASSERT_GE(button, 0);
    EXPECT_LT(button, text);  // "ButtonEdit" sorts before "TextEdit"
    EXPECT_EQ(registry->Descriptions(text), L"TextEdit|Represents a single line text editor");
    // The description has the form "name|text": GetDescriptionName gives the part before the bar,
    // while Descriptions gives the whole string.
    EXPECT_EQ(registry->GetDescriptionName(text), L"TextEdit");

    // Both test kinds are taken out again so that the shared list is left as it was found for
    // other tests.
    registry->Unregister(TestKindProperties::StaticClass());
    registry->Unregister(OtherKindProperties::StaticClass());
    EXPECT_EQ(registry->Count(), before);
    EXPECT_LT(registry->IndexOfClass(TestKindProperties::StaticClass()), 0);
}

// ---- repositories and their items ---------------------------------------------------------

TEST_F(RepositoryTest, ItemsAreCreatedWithThePropertiesOfTheirKind) {
    // Both calls add the new item to the repository and differ in ownership: CreateItem makes the
    // repository the owner, CreateOwnedItem uses the component it is given.
    TqxEditRepositoryItem* base = repository->CreateItem(TqxEditRepositoryItemClass::Of<TqxEditRepositoryItem>());
    TqxEditRepositoryItem* kind =
        repository->CreateOwnedItem(TqxEditRepositoryItemClass::Of<TestKindItem>(), form.get());

    EXPECT_EQ(base->Owner(), repository);
    EXPECT_EQ(kind->Owner(), form.get());
    ASSERT_EQ(repository->Count(), 2);
    EXPECT_EQ(repository->Items(0), base);
    EXPECT_EQ(repository->Items(1), kind);
    EXPECT_EQ(base->Repository(), repository);
    EXPECT_TRUE(kind->HasParent());
    EXPECT_EQ(kind->GetParentComponent(), repository);

    ASSERT_NE(base->Properties(), nullptr);
    // ClassType is compared for the exact class, so a derived properties class would fail here
    // although it would pass an inheritance check.
    EXPECT_EQ(base->Properties()->ClassType(), TqxCustomEditProperties::StaticClass());
    EXPECT_EQ(kind->Properties()->ClassType(), TestKindProperties::StaticClass());
    EXPECT_EQ(kind->GetPropertiesClass().ClassInfo(), TestKindProperties::StaticClass());
    EXPECT_EQ(OwningComponentOf(kind->Properties()), kind);

    // SetProperties copies settings into the item's own object.
    TestKindProperties source(nullptr);
    // AutoSelect starts out true, so false is a value that can only have arrived at the item by
    // copying.
    source.SetAutoSelect(false);
    TqxCustomEditProperties* before = kind->Properties();
    kind->SetProperties(&source);
    // The pointer must stay the same, since users of the item may hold on to its properties
    // object. Only the contents change.
    EXPECT_EQ(kind->Properties(), before);
    EXPECT_FALSE(kind->Properties()->AutoSelect());
}

TEST_F(RepositoryTest, AnItemBelongsToOneRepositoryOnce) {
    // Owner and repository are separate relations: the item belongs to the form at once but has no
    // parent until it joins a repository.
    auto* item = new TqxEditRepositoryItem(form.get());
    EXPECT_FALSE(item->HasParent());
    // Joining the same repository three times, by either route, leaves a single entry.
    item->SetRepository(repository);
    repository->AddItem(item);
    item->SetRepository(repository);
    EXPECT_EQ(repository->Count(), 1);

    auto* other = new TqxEditRepository(form.get());
    // Setting another parent moves the item: the first repository's count drops to 0 as the second
    // one's rises to 1.
    item->SetParentComponent(other);
    EXPECT_EQ(repository->Count(), 0);
    ASSERT_EQ(other->Count(), 1);
    EXPECT_EQ(item->Repository(), other);

    // Only a repository can be the parent.
    EXPECT_THROW(item->SetParentComponent(form.get()), EInvalidCast);
    // The failed call must leave the membership untouched, so the class of the parent has to be
    // checked before the item leaves its current repository.
    EXPECT_EQ(item->Repository(), other);

    delete item;
    EXPECT_EQ(other->Count(), 0);
}

TEST_F(RepositoryTest, DestroyingTheRepositoryDestroysEveryItemWhoeverOwnsIt) {
    Log removals;
    StandInEditor editor("editor", removals);
    // This item is owned by the repository itself, so it does not add to the form's component
    // count checked below.
    repository->CreateItem(TqxEditRepositoryItemClass::Of<TqxEditRepositoryItem>());
    TqxEditRepositoryItem* foreign =
        repository->CreateOwnedItem(TqxEditRepositoryItemClass::Of<TestKindItem>(), form.get());
    editor.SetRepositoryItem(foreign);
    ASSERT_EQ(form->ComponentCount(), 2);  // the repository and the foreign item

    // The repository is deleted by hand although the form owns it. It leaves the form's component
    // list as it goes, so the form will not free it a second time.
    delete repository;
    EXPECT_EQ(form->ComponentCount(), 0);  // the foreign item left its owner as it went
    EXPECT_EQ(editor.RepositoryItem(), nullptr);
    EXPECT_EQ(removals, (Log{{"removed", "editor"}}));
}

TEST_F(RepositoryTest, ItemsAreWrittenAndReadAsChildrenOfTheirRepository) {
    const String text =
        L"object Repository1: TqxEditRepository\n"
        L"  object Item1: TqxEditRepositoryItem\n"
        L"  end\n"
        L"  object Item2: TestKindItem\n"
        L"  end\n"
        L"end\n";
    // No owner is passed to the reader, so the unique_ptr is the one that frees the root, and the
    // items go with it.
    std::unique_ptr<TComponent> root(ReadComponentText(text, nullptr));
    auto* read = dynamic_cast<TqxEditRepository*>(root.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->Count(), 2);
    EXPECT_EQ(read->Items(0)->Name(), L"Item1");
    EXPECT_EQ(read->Items(1)->ClassType(), TestKindItem::StaticClass());
    EXPECT_EQ(read->Items(1)->Repository(), read);

    // GetChildren hands out only the items the root owns, in list order.
    auto* foreign = new TqxEditRepositoryItem(form.get());
    foreign->SetRepository(read);
    std::vector<TComponent*> children;
    read->GetChildren([&](TComponent* child) { children.push_back(child); }, read);
    EXPECT_EQ(children, (std::vector<TComponent*>{read->Items(0), read->Items(1)}));

    const String written = WriteComponentText(read);
    EXPECT_NE(written.find(L"object Item1: TqxEditRepositoryItem"), String::npos) << written;
    EXPECT_NE(written.find(L"object Item2: TestKindItem"), String::npos) << written;
    // Deleting it while the repository and the form both exist lets it leave the list of each.
    delete foreign;
}

// ---- listeners ------------------------------------------------------------------------------

TEST_F(RepositoryTest, PropertiesChangesReachEveryListenerLastAddedFirst) {
    TqxEditRepositoryItem* item = repository->CreateItem(TqxEditRepositoryItemClass::Of<TqxEditRepositoryItem>());
    // The third editor is declared here but takes up the item only later, so the first
    // expectations concern two listeners.
    StandInEditor first("first", log), second("second", log), third("third", log);
    first.SetRepositoryItem(item);
    second.SetRepositoryItem(item);
    // The first editor is already listed through SetRepositoryItem. Adding it again must neither
    // raise the count nor bring a second call per change.
    item->AddListener(&first);  // listed once
    EXPECT_EQ(item->ListenerCount(), 2);

    item->Properties()->SetAutoSelect(false);
    EXPECT_EQ(log, (Log{{"changed", "second"}, {"changed", "first"}}));
    EXPECT_EQ(first.changesSeen, 1);
    EXPECT_FALSE(first.ActiveProperties()->AutoSelect());

    // One notification per burst; none when nothing changes.
    log.clear();
    // Two values change between BeginUpdate and EndUpdate, yet each listener is told once, at the
    // end. The last SetAutoSelect(true) writes the value already held and adds nothing to the log.
    item->Properties()->BeginUpdate();
    item->Properties()->SetTransparent(true);
    item->Properties()->SetAutoSelect(true);
    item->Properties()->EndUpdate();
    item->Properties()->SetAutoSelect(true);
    EXPECT_EQ(log, (Log{{"changed", "second"}, {"changed", "first"}}));

    // A listener that drops another while it is told: the dropped one hears nothing.
    log.clear();
    third.SetRepositoryItem(item);
    // The list is first, second, third, and the third is told first. Its hook takes out the
    // second, so the walk has to cope with a list that shrinks under it: the third is not told
    // twice and the first is not skipped.
    third.onChanged = [&](TqxEditRepositoryItem*) { second.SetRepositoryItem(nullptr); };
    item->Properties()->SetAutoSelect(false);
    EXPECT_EQ(log, (Log{{"changed", "third"}, {"changed", "first"}}));

    // A removed listener hears nothing.
    log.clear();
    third.SetRepositoryItem(nullptr);
    first.SetRepositoryItem(nullptr);
    item->Properties()->SetAutoSelect(true);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(item->ListenerCount(), 0);
}

TEST_F(RepositoryTest, DestroyedItemReturnsEditorsToTheirOwnProperties) {
    auto* item = new TestKindItem(form.get());
    item->SetRepository(repository);
    // Set before an editor listens, so it leaves no log entry; the value false is what the first
    // editor told will read.
    item->Properties()->SetAutoSelect(false);
    StandInEditor first("first", log), second("second", log), late("late", log);
    first.SetRepositoryItem(item);
    second.SetRepositoryItem(item);
    {
        // An editor freed before the item has left its list.
        StandInEditor gone("gone", log);
        gone.SetRepositoryItem(item);
    }
    // While it is told, the second one changes the item's properties and a third
    // editor takes the item up: the change reaches nobody, the newcomer is told too.
    second.onRemoved = [&](TqxEditRepositoryItem* Sender) {
        Sender->Properties()->SetAutoSelect(true);
        late.SetRepositoryItem(Sender);
    };

    delete item;
    // The second editor was added last and is told first. Its hook adds the late one, now last in
    // the list and so next, and the first follows. No "changed" entry appears although AutoSelect
    // was written in between.
    EXPECT_EQ(log, (Log{{"removed", "second"}, {"removed", "late"}, {"removed", "first"}}));
    EXPECT_EQ(second.autoSelectSeenOnRemoval, 0);  // read from the item's live properties
    EXPECT_EQ(first.autoSelectSeenOnRemoval, 1);   // as the second one left them
    EXPECT_EQ(repository->Count(), 0);
    for (StandInEditor* editor : {&first, &second, &late}) {
        EXPECT_EQ(editor->RepositoryItem(), nullptr);
        // With no item left, ActiveProperties falls back to the editor's own object, so no pointer
        // into the destroyed item remains in use.
        EXPECT_EQ(editor->ActiveProperties(), editor->OwnProperties());
    }

    // Back on their own properties, the editors keep hearing of changes.
    first.changesSeen = 0;
    // ReadOnly changes on the editor's own object, and OwnPropertiesChanged counts it because
    // item_ is null again.
    first.OwnProperties()->SetReadOnly(true);
    EXPECT_EQ(first.changesSeen, 1);
}

TEST_F(RepositoryTest, ItemFreedWithItsOwnerTellsItsEditors) {
    // The owner is neither the form nor the repository, so the item can go while its repository
    // lives on.
    auto owner = std::make_unique<TComponent>(nullptr);
    TqxEditRepositoryItem* item =
        repository->CreateOwnedItem(TqxEditRepositoryItemClass::Of<TestKindItem>(), owner.get());
    StandInEditor editor("editor", log);
    editor.SetRepositoryItem(item);
    // Freeing the owner frees the item, which must tell its editors and leave the repository by
    // itself, since nobody detached it beforehand.
    owner.reset();
    EXPECT_EQ(log, (Log{{"removed", "editor"}}));
    EXPECT_EQ(editor.RepositoryItem(), nullptr);
    EXPECT_EQ(repository->Count(), 0);
}

// ---- the unit's process-wide objects --------------------------------------------------------

TEST(EditRepositoryUnit, StartUpInstallsTheFilterHookTheCursorAndTheDefaultRepository) {
    EXPECT_EQ(FilterResourceStringHook, &SubstituteResourceString);
    String text;
    // A text with nothing to substitute has to come out of the hook unchanged.
    FilterResourceStringHook(L"equals", text);
    EXPECT_EQ(text, L"equals");

    HCURSOR wheel = Screen->Cursors(4101);
    ASSERT_NE(wheel, nullptr);
    // In the VCL an index without a cursor of its own yields the arrow, so a non-null handle alone
    // would not prove that this cursor was installed.
    EXPECT_NE(wheel, Screen->Cursors(crArrow));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(wheel, &info));
    // GetIconInfo creates these bitmaps for the caller, who has to delete them. The colour bitmap
    // is null for a black-and-white cursor, hence the checks.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    EXPECT_EQ(info.xHotspot, 15u);
    EXPECT_EQ(info.yHotspot, 15u);

    TqxEditRepository* repository = DefaultEditRepository();
    ASSERT_NE(repository, nullptr);
    EXPECT_EQ(repository, DefaultEditRepository());
    EXPECT_EQ(repository->Owner(), nullptr);
}

// ---- routines -------------------------------------------------------------------------------

TEST(EditRoutines, BlankCharsAndShiftStates) {
    // Going through the whole range also proves what is not blank: the vertical tab (11), the
    // no-break space (160) and the wide spaces around 0x2000.
    for (int code = 0; code < 0x3000; ++code) {
        const bool blank = code == 0 || code == 9 || code == 10 || code == 12 || code == 13 || code == 32;
        EXPECT_EQ(IsBlankChar(static_cast<wchar_t>(code)), blank) << code;
    }

    EXPECT_EQ(MouseButtonToShiftState(mbLeft), TShiftState{ssLeft});
    EXPECT_EQ(MouseButtonToShiftState(mbRight), TShiftState{ssRight});
    EXPECT_EQ(MouseButtonToShiftState(mbMiddle), TShiftState{ssMiddle});
    // The position in the array is the button code: 0 gives the empty set, 1 left, 2 right and 3
    // middle.
    const TShiftState container[] = {TShiftState{}, TShiftState{ssLeft}, TShiftState{ssRight}, TShiftState{ssMiddle}};
    for (Integer code = 0; code < 4; ++code) EXPECT_EQ(ContainerMouseButtonToShiftState(code), container[code]) << code;

    // Alt and double-click have no bit among the mouse key flags and are dropped. Ctrl with the
    // left button and Alt therefore gives 8 | 1 = 9.
    const struct {
        TShiftState shift;
        Word keys;
    } mouseKeys[] = {{TShiftState{ssShift}, MK_SHIFT},
                     {TShiftState{ssCtrl}, MK_CONTROL},
                     {TShiftState{ssLeft}, MK_LBUTTON},
                     {TShiftState{ssRight}, MK_RBUTTON},
                     {TShiftState{ssMiddle}, MK_MBUTTON},
                     {TShiftState{ssAlt, ssDouble}, 0},
                     {TShiftState{ssCtrl, ssLeft, ssAlt}, MK_CONTROL | MK_LBUTTON}};
    for (const auto& k : mouseKeys) EXPECT_EQ(ShiftStateToMouseKeys(k.shift), k.keys);
}

TEST(EditRoutines, SizesOwnersAndRegions) {
    // Width and height grow separately: from 10 by 40 and 20 by 30 comes 20 by 40, which is
    // neither of the two inputs.
    TSize size{10, 40};
    EnlargeSize(size, TSize{20, 30});
    EXPECT_EQ(size.cx, 20);
    EXPECT_EQ(size.cy, 40);

    TComponent owner(nullptr);
    auto* item = new TqxEditRepositoryItem(&owner);
    TqxCustomEditProperties loose(nullptr);
    EXPECT_EQ(OwningComponentOf(item), item);
    EXPECT_EQ(OwningComponentOf(item->Properties()), item);
    EXPECT_EQ(OwningComponentOf(item->Properties()->AssignedValues()), item);  // two steps up
    // These properties were created without an owner, so the walk upwards ends without meeting a
    // component.
    EXPECT_EQ(OwningComponentOf(&loose), nullptr);
    EXPECT_EQ(OwningComponentOf(nullptr), nullptr);

    TqxRegion region;
    EXPECT_TRUE(IsRegionEmpty(&region));
    // The two squares leave a gap from 10 to 20. The point at x = 15 must stay outside, which
    // shows that the union is exact and not a bounding rectangle.
    TqxRegion left(0, 0, 10, 10), right(20, 0, 30, 10);
    AddRegion(&region, &left);
    AddRegion(&region, &right);
    EXPECT_FALSE(IsRegionEmpty(&region));
    EXPECT_TRUE(region.PtInRegionXY(5, 5));
    EXPECT_TRUE(region.PtInRegionXY(25, 5));
    EXPECT_FALSE(region.PtInRegionXY(15, 5));
    EXPECT_FALSE(IsRegionEmpty(&right));  // the added region is left as it was
}

// An edit that records the key and character messages it receives.
class RecordingEdit : public TEdit {
public:
    using TEdit::TEdit;
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> received;

protected:
    // The message is recorded before the edit handles it, and is then passed on so that the text
    // really changes.
    void WndProc(TMessage& Message) override {
        if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR)
            received.emplace_back(Message.Msg, Message.WParam, Message.LParam);
        TEdit::WndProc(Message);
    }
};

TEST(EditRoutines, KeysAndCharactersAreSentToTheEditorsWindow) {
    std::unique_ptr<TForm> form(CreateForm<TForm>(nullptr));
    auto* edit = new RecordingEdit(form.get());
    edit->SetParent(form.get());
    SendChar(edit, L'a');
    SendChar(edit, L'b');
    // Home moves the caret before "ab", so the next character goes in front and the text becomes
    // "cab". No message loop runs before the text is read, so the messages must have been handled
    // by the time these calls return.
    SendKeyDown(edit, VK_HOME);
    SendChar(edit, L'c');
    EXPECT_EQ(edit->Text(), L"cab");
    // Three characters and one key make four messages, so index 2 is the Home key and index 3 the
    // "c". A key press that also produced a character message would raise the count.
    ASSERT_EQ(edit->received.size(), 4u);
    EXPECT_EQ(edit->received[2], std::make_tuple(UINT{WM_KEYDOWN}, WPARAM{VK_HOME}, LPARAM{0}));
    EXPECT_EQ(edit->received[3], std::make_tuple(UINT{WM_CHAR}, WPARAM{L'c'}, LPARAM{0}));
}

}  // namespace
