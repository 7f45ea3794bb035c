// Look-and-feel settings: values through masters and the root, change
// notification, controllers, system colour changes and the painter chosen.
#include "controls/foundation/look_and_feel.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/foundation/office11_painter.h"
#include "framework/rtl/scope_guard.h"

namespace {

using TPainterClass = TqxCustomLookAndFeelPainterClass;

// Keeps the set of values from each notification in order of arrival and drops the sender, so a
// test can compare both how often it was told and what it was told.
class TChanges : public TObject {
public:
    void Changed(TqxLookAndFeel*, TqxLookAndFeelValues AValues) { seen.push_back(AValues); }
    std::vector<TqxLookAndFeelValues> seen;
};

// Watches a look-and-feel's OnChanged.
struct TWatched {
    // The event is bound to the address of this object's own changes member, so a TWatched must
    // stay where it was built; a copy would go on reporting into the original.
    TWatched() { lookAndFeel.OnChanged = TqxLookAndFeelChangedEvent(&changes, &TChanges::Changed); }
    // Declared before lookAndFeel and so destroyed after it: a notification sent while the
    // look-and-feel goes away still finds a live recorder.
    TChanges changes;
    TqxLookAndFeel lookAndFeel{nullptr};
};

const TqxLookAndFeelValues kKind{lfvKind};
const TqxLookAndFeelValues kNative{lfvNativeStyle};

// Every test leaves the root as it found it: nothing assigned.
struct LookAndFeelFixture : ::testing::Test {
    void SetUp() override {
        // A fatal failure here skips the test body, so values left assigned on the shared root are
        // reported before they can distort a test.
        ASSERT_NE(RootLookAndFeel(), nullptr);
        ASSERT_EQ(RootLookAndFeel()->AssignedValues().Bits(), 0u);
    }
    void TearDown() override { RootLookAndFeel()->Reset(); }
};

TEST_F(LookAndFeelFixture, ANewLookAndFeelIsUltraFlatAndNotNative) {
    TqxLookAndFeel lookAndFeel(nullptr);
    EXPECT_EQ(lookAndFeel.GetKind(), lfUltraFlat);
    EXPECT_FALSE(lookAndFeel.GetNativeStyle());
    // No master was set, yet the root is reported: a look-and-feel without an explicit master
    // follows the root, while the root itself has none.
    EXPECT_EQ(lookAndFeel.GetMasterLookAndFeel(), RootLookAndFeel());
    EXPECT_EQ(lookAndFeel.GetPainter(), TPainterClass::Of<TqxUltraFlatLookAndFeelPainter>());
    EXPECT_TRUE(RootLookAndFeel()->IsRoot());
    EXPECT_EQ(RootLookAndFeel()->GetMasterLookAndFeel(), nullptr);
}

TEST_F(LookAndFeelFixture, TheControllerChangesEveryLookThatAssignedNothing) {
    TWatched follower, own;
    own.lookAndFeel.SetKind(lfStandard);
    // Setting lfStandard over the inherited lfUltraFlat already sent a notification. Clearing it
    // here lets the later empty check speak for the controller alone.
    own.changes.seen.clear();
    {
        // The block sets the lifetime of the controller, because its destruction at the closing
        // brace is the second half of the test.
        TqxLookAndFeelController controller(nullptr);
        controller.SetKind(lfFlat);
        EXPECT_EQ(controller.Kind(), lfFlat);
        EXPECT_EQ(follower.lookAndFeel.GetKind(), lfFlat);
        // Exactly one notification is expected, although the value travels from the controller to
        // the root and from there to the follower.
        EXPECT_EQ(follower.changes.seen, std::vector<TqxLookAndFeelValues>{kKind});
        EXPECT_EQ(own.lookAndFeel.GetKind(), lfStandard);
        EXPECT_TRUE(own.changes.seen.empty());
        follower.changes.seen.clear();
    }
    // The last controller gone, the root forgets its values and the followers hear of it.
    EXPECT_EQ(RootLookAndFeel()->AssignedValues().Bits(), 0u);
    EXPECT_EQ(follower.lookAndFeel.GetKind(), lfUltraFlat);
    // Going back from lfFlat to lfUltraFlat is again a single change of Kind. The list was cleared
    // inside the block, so this entry comes from the controller's destruction.
    EXPECT_EQ(follower.changes.seen, std::vector<TqxLookAndFeelValues>{kKind});
}

TEST_F(LookAndFeelFixture, TheRootKeepsItsValuesWhileAnyControllerLives) {
    auto first = std::make_unique<TqxLookAndFeelController>(nullptr);
    TqxLookAndFeelController second(nullptr);
    second.SetNativeStyle(true);
    // The controller that goes first is not the one that set the value, and one is still alive, so
    // the root must not be reset yet.
    first.reset();
    EXPECT_TRUE(RootLookAndFeel()->GetNativeStyle());
    // A look-and-feel that is not the root takes no controllers.
    TqxLookAndFeel other(nullptr);
    // A controller is itself a change listener, which is why it can be offered here. The refusal
    // is silent and shows only in the count of 0.
    other.AddChangeListener(&second);
    EXPECT_EQ(other.ChangeListenerCount(), 0);
}

TEST_F(LookAndFeelFixture, SettingTheEffectiveValueMarksItAssignedAndTellsNobody) {
    TWatched watched;
    // lfUltraFlat is already in effect through the root, so the value read stays the same and only
    // its assigned mark changes. That mark decides whether the property is stored.
    watched.lookAndFeel.SetKind(lfUltraFlat);
    EXPECT_TRUE(watched.lookAndFeel.IsKindStored());
    EXPECT_FALSE(watched.lookAndFeel.IsNativeStyleStored());
    EXPECT_TRUE(watched.changes.seen.empty());
    watched.lookAndFeel.SetNativeStyle(true);
    EXPECT_EQ(watched.changes.seen, std::vector<TqxLookAndFeelValues>{kNative});
    // Forgetting the values brings back the master's, telling only what changed.
    watched.changes.seen.clear();
    // Both values are assigned at this point. Kind goes from lfUltraFlat to the root's lfUltraFlat
    // and is not reported; the native style goes from true to false and is.
    watched.lookAndFeel.Reset();
    EXPECT_FALSE(watched.lookAndFeel.GetNativeStyle());
    EXPECT_EQ(watched.changes.seen, std::vector<TqxLookAndFeelValues>{kNative});
}

TEST_F(LookAndFeelFixture, AFollowerOfADestroyedMasterFollowsTheRootAndHearsOnlyOfValuesThatDiffer) {
    TWatched follower;
    auto master = std::make_unique<TqxLookAndFeel>(nullptr);
    master->SetKind(lfStandard);
    // Assigned on the master but equal to what the follower already had from the root. Attaching
    // to this master therefore reports Kind alone, not both values.
    master->SetNativeStyle(false);
    follower.lookAndFeel.SetMasterLookAndFeel(master.get());
    EXPECT_EQ(follower.lookAndFeel.GetKind(), lfStandard);
    EXPECT_EQ(follower.changes.seen, std::vector<TqxLookAndFeelValues>{kKind});
    master->SetKind(lfFlat);
    EXPECT_EQ(follower.lookAndFeel.GetKind(), lfFlat);

    follower.changes.seen.clear();
    // The follower must drop its pointer to the dying master and compare values: lfFlat against
    // the root's lfUltraFlat differs, false against false does not.
    master.reset();
    EXPECT_EQ(follower.lookAndFeel.GetMasterLookAndFeel(), RootLookAndFeel());
    EXPECT_EQ(follower.lookAndFeel.GetKind(), lfUltraFlat);
    EXPECT_EQ(follower.changes.seen, std::vector<TqxLookAndFeelValues>{kKind});

    // Setting the root, itself or the current master changes nothing.
    follower.changes.seen.clear();
    // A null master stands for the root, which the follower already has since its master was
    // destroyed, so this call and the next one change nothing.
    follower.lookAndFeel.SetMasterLookAndFeel(nullptr);
    follower.lookAndFeel.SetMasterLookAndFeel(RootLookAndFeel());
    follower.lookAndFeel.SetMasterLookAndFeel(&follower.lookAndFeel);
    // The follower's master is the root at this point, so accepting this call would close a loop
    // in which each asks the other for its values.
    RootLookAndFeel()->SetMasterLookAndFeel(&follower.lookAndFeel);
    EXPECT_TRUE(follower.changes.seen.empty());
    EXPECT_EQ(RootLookAndFeel()->GetMasterLookAndFeel(), nullptr);
}

TEST_F(LookAndFeelFixture, AssignCopiesValuesAndMasterAndRefusesOtherSources) {
    // Locals are destroyed in reverse order, so target and source go before the master they
    // follow.
    TqxLookAndFeel master(nullptr), source(nullptr);
    master.SetKind(lfFlat);
    source.SetMasterLookAndFeel(&master);
    source.SetNativeStyle(true);
    TWatched target;
    target.lookAndFeel.Assign(&source);
    EXPECT_EQ(target.lookAndFeel.GetMasterLookAndFeel(), &master);
    // lfFlat is not copied as a value: source never assigned Kind, so target reads it through the
    // copied master. That is why AssignedValues holds the native style alone.
    EXPECT_EQ(target.lookAndFeel.GetKind(), lfFlat);
    EXPECT_TRUE(target.lookAndFeel.GetNativeStyle());
    EXPECT_EQ(target.lookAndFeel.AssignedValues(), kNative);
    // Only the last notification is checked. It names both values together, as Kind went from
    // lfUltraFlat to lfFlat and the native style from false to true.
    EXPECT_EQ(target.changes.seen.back(), TqxLookAndFeelValues({lfvKind, lfvNativeStyle}));
    TqxInterfacedPersistent other(nullptr);
    EXPECT_THROW(target.lookAndFeel.Assign(&other), EConvertError);
}

// A listener that leaves the list while being told.
class TLeavingListener : public TObject, public IqxLookAndFeelChangeListener {
public:
    TObject* GetObject() override { return this; }
    void MasterLookAndFeelChanged(TqxLookAndFeel* Sender, TqxLookAndFeelValues) override {
        ++told;
        // Removes itself from the sender's list while the sender is still going through it. With a
        // plain forward loop, removing entry 0 would move the next listener into its place and the
        // loop would step over it.
        if (leave) Sender->RemoveChangeListener(this);
    }
    void MasterLookAndFeelDestroying(TqxLookAndFeel*) override { ++destroying; }
    bool leave = false;
    int told = 0;
    int destroying = 0;
};

TEST_F(LookAndFeelFixture, AListenerThatLeavesWhileToldDoesNotMakeTheNextOneMissTheChange) {
    // Both listeners are declared outside the block because master calls its remaining listeners
    // while it is destroyed at the closing brace.
    TLeavingListener leaving, next;
    leaving.leave = true;
    {
        TqxLookAndFeel master(nullptr);
        master.AddChangeListener(&leaving);
        master.AddChangeListener(&next);
        master.AddChangeListener(&next);  // once only
        master.AddChangeListener(nullptr);
        // Four calls leave two entries: the duplicate and the null pointer are ignored without an
        // error.
        EXPECT_EQ(master.ChangeListenerCount(), 2);
        master.SetKind(lfStandard);
        EXPECT_EQ(leaving.told, 1);
        EXPECT_EQ(next.told, 1);
        EXPECT_EQ(master.ChangeListenerCount(), 1);
    }
    // The destruction is announced once, and just to the listener still in the list; the one that
    // left at the first change hears nothing.
    EXPECT_EQ(next.destroying, 1);
    EXPECT_EQ(leaving.destroying, 0);
}

TEST_F(LookAndFeelFixture, ASystemColourChangeReachesEveryLookAsANativeStyleChange) {
    TWatched a, b;
    a.lookAndFeel.SetKind(lfFlat);
    a.changes.seen.clear();
    ASSERT_NE(SystemPaletteChangedListenerWindow(), nullptr);
    // SendMessageW returns only after the window procedure has handled the message, so the results
    // can be checked at once without a message loop.
    SendMessageW(SystemPaletteChangedListenerWindow(), WM_SYSCOLORCHANGE, 0, 0);
    // Told by its own notifier, and a follower also through its master.
    for (const TWatched* watched : {&a, &b}) {
        ASSERT_FALSE(watched->changes.seen.empty());
        // The number of notifications is left open, since a look may be told by more than one
        // route. Each of them has to name the native style and nothing else.
        for (const auto& values : watched->changes.seen) EXPECT_EQ(values, kNative);
    }
    // The notification asks for a repaint at most: the assigned Kind and the inherited native
    // style read the same as before.
    EXPECT_EQ(a.lookAndFeel.GetKind(), lfFlat);
    EXPECT_FALSE(b.lookAndFeel.GetNativeStyle());
}

TEST_F(LookAndFeelFixture, PaletteNotifiersAreToldPrimaryFirstEachListFromTheLast) {
    std::vector<int> order;
    // The recorders are declared before the notifiers that point at them, so they are destroyed
    // later.
    struct TRecorder : TObject {
        std::vector<int>* order;
        int id;
        void Tell(TObject*) { order->push_back(id); }
    } recorders[4];
    std::unique_ptr<TqxSystemPaletteChangedNotifier> notifiers[4];
    const bool primary[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        recorders[i].order = &order;
        recorders[i].id = i;
        notifiers[i] = std::make_unique<TqxSystemPaletteChangedNotifier>(primary[i]);
        notifiers[i]->OnSystemPaletteChanged = TNotifyEvent(&recorders[i], &TRecorder::Tell);
    }
    SendMessageW(SystemPaletteChangedListenerWindow(), WM_SYSCOLORCHANGE, 0, 0);
    // Entries 1 and 3 are primary and are told first, the later one leading: 3, 1. The others
    // follow in the same backward order: 2, 0.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0}));
}

// A stand-in for the native painter.
class TTestNativePainter : public TqxStandardLookAndFeelPainter {
    QV_CLASS(TTestNativePainter, TqxStandardLookAndFeelPainter)
public:
    // The style is the only override. Drawing is inherited from the standard painter, which is
    // enough for a test that compares painter classes.
    Integer PainterStyle() const override { return qxpsNative; }
};

}  // namespace

// The class definition macro is used at global scope, so the unnamed namespace is closed before it
// and reopened after it.
QV_DEFINE_CLASS(TTestNativePainter) { c.Singleton(); }

namespace {

TEST_F(LookAndFeelFixture, ThePainterFollowsKindAndNativeStyleWhereVisualStylesAreUsable) {
    const struct {
        TqxLookAndFeelKind kind;
        TPainterClass painter;
        Integer style;
    } cases[] = {
        {lfFlat, TPainterClass::Of<TqxFlatLookAndFeelPainter>(), qxpsFlat},
        {lfStandard, TPainterClass::Of<TqxStandardLookAndFeelPainter>(), qxpsStandard},
        {lfUltraFlat, TPainterClass::Of<TqxUltraFlatLookAndFeelPainter>(), qxpsUltraFlat},
        {lfOffice11, TPainterClass::Of<TqxOffice11LookAndFeelPainter>(), qxpsOffice11},
    };
    TqxLookAndFeel lookAndFeel(nullptr);
    for (const auto& c : cases) {
        lookAndFeel.SetKind(c.kind);
        EXPECT_EQ(lookAndFeel.GetPainter(), c.painter);
        EXPECT_EQ(lookAndFeel.GetPainter().ClassOps()->PainterStyle(), c.style);
    }
    // Native style without a native painter draws with the painter of Kind.
    lookAndFeel.SetKind(lfUltraFlat);
    const TPainterClass entered = NativeLookAndFeelPainterClass();
    // The native painter class is shared by the whole process. The guard puts the earlier one back
    // on every way out of the test, including a failed check.
    TScopeExit restoreNative([entered] { SetNativeLookAndFeelPainterClass(entered); });
    SetNativeLookAndFeelPainterClass(nullptr);
    lookAndFeel.SetNativeStyle(true);
    EXPECT_EQ(lookAndFeel.GetPainter(), TPainterClass::Of<TqxUltraFlatLookAndFeelPainter>());

    SetNativeLookAndFeelPainterClass(TPainterClass::Of<TTestNativePainter>());
    // Whether visual styles work depends on the system running the test, so these two checks are
    // skipped where they do not.
    if (ThemeClassesUsable(0)) {
        EXPECT_EQ(lookAndFeel.GetPainter(), TPainterClass::Of<TTestNativePainter>());
        EXPECT_EQ(lookAndFeel.PainterForThemeClass(totButton), TPainterClass::Of<TTestNativePainter>());
    }
    // Visual styles gone: the painter of Kind again.
    ReleaseThemeLibrary();
    // Guards run in reverse order: the theme library is bound again before the earlier native
    // painter class is restored.
    TScopeExit rebind([] { BindThemeLibrary(); });
    EXPECT_EQ(lookAndFeel.GetPainter(), TPainterClass::Of<TqxUltraFlatLookAndFeelPainter>());
    EXPECT_EQ(lookAndFeel.PainterForThemeClass(totButton), TPainterClass::Of<TqxUltraFlatLookAndFeelPainter>());
    lookAndFeel.SetNativeStyle(false);
    // A preset painter wins.
    lookAndFeel.SetPainter(TPainterClass::Of<TqxFlatLookAndFeelPainter>());
    // Kind is still lfUltraFlat, so getting the flat painter shows that the preset class is taken
    // ahead of Kind.
    EXPECT_EQ(lookAndFeel.GetPainter(), TPainterClass::Of<TqxFlatLookAndFeelPainter>());
}

TEST_F(LookAndFeelFixture, KindAndNativeStyleArePublishedAndStoredOnlyWhenAssigned) {
    const TClassInfo* info = TqxLookAndFeel::StaticClass();
    const TPropInfo* kind = info->FindProperty(L"Kind");
    const TPropInfo* native = info->FindProperty(L"NativeStyle");
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(native, nullptr);
    ASSERT_NE(info->FindProperty(L"AssignedValues"), nullptr);
    TqxLookAndFeel lookAndFeel(nullptr);
    EXPECT_FALSE(kind->IsStored(&lookAndFeel));
    // The value equals the inherited one, so storing depends on the assignment itself and not on a
    // difference from the default.
    lookAndFeel.SetKind(lfUltraFlat);
    EXPECT_TRUE(kind->IsStored(&lookAndFeel));
    EXPECT_FALSE(native->IsStored(&lookAndFeel));
    // Without a controller the root stays as it was.
    EXPECT_EQ(TqxLookAndFeelController::StaticClass()->FindProperty(L"Kind")->Kind(), tkEnumeration);
}

}  // namespace
