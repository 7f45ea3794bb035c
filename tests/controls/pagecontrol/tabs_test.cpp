// The tab collection: its error texts (each failed call changing nothing),
// visible indexes through hiding, moving and deleting, the main tab given to
// the first tab inserted, and the stored image index.
#include "controls/pagecontrol/tabs.h"

#include <gtest/gtest.h>

#include <functional>

#include "controls/pagecontrol/painters_factory.h"
#include "framework/vcl/image_list.h"
#include "tests/controls/pagecontrol/test_painter.h"

namespace {

using TabsTest = TabControlTest;

// Goes through the whole collection, hidden tabs included, so it shows the order whatever is
// visible.
std::vector<String> Captions(TqxTabs* ATabs) {
    std::vector<String> result;
    for (Integer i = 0; i < ATabs->Count(); ++i) result.push_back(ATabs->Strings(i));
    return result;
}

// One entry per tab in collection order, with -1 for a hidden tab; the others count up from 0
// without gaps.
std::vector<Integer> VisibleIndexes(TqxTabs* ATabs) {
    std::vector<Integer> result;
    for (Integer i = 0; i < ATabs->Count(); ++i) result.push_back(ATabs->GetTab(i)->VisibleIndex());
    return result;
}

// Hiding the last two of five tabs sets the two ranges apart: collection indexes run from 0 to 4,
// visible ones from 0 to 2. A call that checked against the wrong count would give another text or
// no error.
TEST_F(TabsTest, FailedCallsRaiseTheirTextsAndChangeNothing) {
    AddTabs({L"A", L"B", L"C", L"D", L"E"});
    control->Tabs()->GetTab(3)->SetVisible(false);
    control->Tabs()->GetTab(4)->SetVisible(false);
    TImageList images(nullptr, 16, 16);
    TqxPCImageList imageList(control);
    TqxPCPaintersFactory emptyFactory;
    TqxTabs* tabs = control->Tabs();
    // The call is only the label a failure is traced with; run makes the faulty call, and text is
    // the whole message expected from it.
    struct Case {
        const wchar_t* call;
        std::function<void()> run;
        const wchar_t* text;
    };
    // The order matters for the three Draw cases, as they share imageList: first it has no images,
    // then an empty list, then one with two images. The text names the method that did the check,
    // so Strings reports Get and Objects reports GetTab.
    const Case cases[] = {
        {L"Get (7)", [&] { (void)tabs->Strings(7); }, L"TqxTabs.Get: Tab's index (7) out of bounds"},
        {L"Get (-1)", [&] { (void)tabs->Strings(-1); }, L"TqxTabs.Get: Tab's index (-1) out of bounds"},
        {L"Get (Count)", [&] { (void)tabs->Strings(5); }, L"TqxTabs.Get: Tab's index (5) out of bounds"},
        {L"GetTab", [&] { tabs->GetTab(5); }, L"TqxTabs.GetTab: Tab's index (5) out of bounds"},
        {L"Objects", [&] { tabs->Objects(-2); }, L"TqxTabs.GetTab: Tab's index (-2) out of bounds"},
        {L"Delete", [&] { tabs->Delete(5); }, L"TqxTabs.Delete: Tab's index (5) out of bounds"},
        {L"Insert", [&] { tabs->Insert(6, L"X"); }, L"TqxTabs.Insert: Tab's index (6) out of bounds"},
        {L"Move", [&] { tabs->Move(1, 5); }, L"TqxTabs.Move: Tab's index (5) out of bounds"},
        {L"GetVisibleTab", [&] { tabs->GetVisibleTab(3); },
         L"TqxTabs.GetVisibleTab: TabVisibleIndex (3) must be between 0 and 2"},
        {L"visible list GetTab", [&] { control->VisibleTabList()->GetTab(-1); },
         L"TqxVisibleTabList.GetTab: TabVisibleIndex (-1) must be between 0 and 2"},
        {L"GetDefaultStyleID", [&] { emptyFactory.GetDefaultStyleID(control->LookAndFeel()); },
         L"TqxPCPaintersFactory.GetDefaultStyleID: There are no styles registered"},
        {L"GetPainterInstance", [&] { emptyFactory.GetPainterInstance(nullptr, control); },
         L"TqxPCPaintersFactory.GetPainterInstance: PCPainterClass is nil"},
        {L"Draw without images", [&] { imageList.Draw(control->Canvas(), 0, 0, 0, true, clWhite); },
         L"TqxPCImageList.Draw: BaseImages is not assigned"},
        {L"Draw of an empty list",
         [&] {
             // A list that is assigned but holds no image gets the same text as no list at all.
             imageList.SetBaseImages(&images);
             imageList.Draw(control->Canvas(), 0, 0, 0, true, clWhite);
         },
         L"TqxPCImageList.Draw: BaseImages is not assigned"},
        {L"Draw out of range",
         [&] {
             // A strip of 32 x 16 added to a list of 16 x 16 images makes two of them, which is
             // where the upper bound of 1 comes from.
             TBitmap strip;
             strip.SetSize(32, 16);
             images.AddMasked(&strip, clDefault);
             imageList.SetBaseImages(&images);
             imageList.Draw(control->Canvas(), 0, 0, 5, true, clWhite);
         },
         L"TqxPCImageList.Draw: Index (5) must be between 0 and 1"},
    };
    // Taken after the two tabs were hidden, so this is the state each failed call has to leave
    // behind.
    const std::vector<String> before = Captions(tabs);
    const std::vector<Integer> visibleBefore = VisibleIndexes(tabs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.text);
        }
        // Compared after every case, so a change is reported under the call that caused it.
        EXPECT_EQ(Captions(tabs), before);
        EXPECT_EQ(VisibleIndexes(tabs), visibleBefore);
    }
    // Detaches the local image list before it and imageList go out of scope.
    imageList.SetBaseImages(nullptr);
}

// No tab is added here. With nothing visible there is no range to quote, so GetTab has a text of
// its own instead of the one with bounds.
TEST_F(TabsTest, AnEmptyVisibleListAndAnEmptyLayoutNameTheirFaults) {
    try {
        control->VisibleTabList()->GetTab(0);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"TqxVisibleTabList.GetTab: There are no visible tabs");
    }
    try {
        control->CalculateTabNormalSizes();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), L"TqxCustomTabControl.CalculateTabNormalSizes: Tabs.Count = 0");
    }
}

TEST_F(TabsTest, VisibleIndexesFollowHidingMovingAndDeleting) {
    AddTabs({L"A", L"B", L"C", L"D", L"E"});
    TqxTabs* tabs = control->Tabs();
    EXPECT_EQ(VisibleIndexes(tabs), (std::vector<Integer>{0, 1, 2, 3, 4}));
    // Hiding B takes it out of the visible numbering but not out of the collection: C moves up to
    // visible index 1 while its collection index stays 2.
    tabs->GetTab(1)->SetVisible(false);
    EXPECT_EQ(VisibleIndexes(tabs), (std::vector<Integer>{0, -1, 1, 2, 3}));
    EXPECT_EQ(tabs->GetVisibleTab(1)->Caption(), L"C");
    tabs->Move(1, 4);  // B, hidden, goes last
    EXPECT_EQ(Captions(tabs), (std::vector<String>{L"A", L"C", L"D", L"E", L"B"}));
    EXPECT_EQ(VisibleIndexes(tabs), (std::vector<Integer>{0, 1, 2, 3, -1}));
    // Deleting A shifts both numberings: C, D and E become 0, 1 and 2, and hidden B keeps -1.
    tabs->Delete(0);
    EXPECT_EQ(VisibleIndexes(tabs), (std::vector<Integer>{0, 1, 2, -1}));
    EXPECT_EQ(tabs->GetTab(0)->Index(), 0);
    EXPECT_EQ(tabs->GetTab(3)->Caption(), L"B");
    // B takes its visible index from its place in the collection, so shown again it comes last, as
    // 3.
    tabs->GetTab(3)->SetVisible(true);
    EXPECT_EQ(VisibleIndexes(tabs), (std::vector<Integer>{0, 1, 2, 3}));
    EXPECT_EQ(tabs->VisibleTabsCount(), 4);
    // Index 1 is D here, so C, E and B remain and are renumbered from 0.
    delete tabs->GetTab(1);  // a tab freed on its own leaves the collection
    EXPECT_EQ(Captions(tabs), (std::vector<String>{L"C", L"E", L"B"}));
    EXPECT_EQ(VisibleIndexes(tabs), (std::vector<Integer>{0, 1, 2}));
    tabs->Clear();
    EXPECT_EQ(tabs->Count(), 0);
    EXPECT_EQ(control->VisibleTabList()->Count(), 0);
}

TEST_F(TabsTest, TheFirstTabOfALoadedControlBecomesTheMainTabWithoutOnChange) {
    int changes = 0;
    // Derives from TObject so that one of its methods can be bound as the control's TNotifyEvent.
    struct Counter : TObject {
        explicit Counter(int* ACount) : count(ACount) {}
        int* count;
        void Changed(TObject*) { ++*count; }
    };
    Counter counter(&changes);
    control->OnChange = TNotifyEvent(&counter, &Counter::Changed);
    control->Tabs()->Add(L"First");
    EXPECT_EQ(control->TabIndex(), 0);
    control->Tabs()->Add(L"Second");
    EXPECT_EQ(control->TabIndex(), 0);
    // Tab index 0 was set by the first Add, yet the handler has not run; the SetTabIndex call
    // below is the first to reach it.
    EXPECT_EQ(changes, 0);
    control->SetTabIndex(1);
    EXPECT_EQ(changes, 1);
    // Only the number is kept: index 1 was Second before the insertion and is First after it.
    control->Tabs()->Insert(0, L"Zero");
    EXPECT_EQ(control->TabIndex(), 1) << "an insertion leaves TabIndex as it was";
}

// C is added at position 2 and gets image index 2, which need not be stored while the two agree.
// Moving C to the front changes its position to 0 but not its image index, so from then on the
// value has to be stored.
TEST_F(TabsTest, ANewTabsImageIndexIsItsPositionAndIsStoredOnceItDiffers) {
    AddTabs({L"A", L"B", L"C"});
    TqxTab* c = control->Tabs()->GetTab(2);
    EXPECT_EQ(c->StoredImageIndex(), 2);
    EXPECT_FALSE(c->IsImageIndexStored());
    control->Tabs()->Move(2, 0);
    EXPECT_EQ(c->Index(), 0);
    EXPECT_EQ(c->StoredImageIndex(), 2);
    EXPECT_TRUE(c->IsImageIndexStored());
    // Any negative value given here would lose its size: -7 is kept as -1.
    c->SetImageIndex(-7);
    EXPECT_EQ(c->StoredImageIndex(), -1);
}

// A is the main tab, being the first one added. Selecting B, which is not, leaves it unselected,
// while A reports itself selected. The test painter overrides nothing about multi-selection, so
// its base class decides that.
TEST_F(TabsTest, SelectingTakesTheMainTabOnlyInAStyleWithoutMultiSelection) {
    AddTabs({L"A", L"B"});
    control->Tabs()->GetTab(1)->SetSelected(true);
    EXPECT_FALSE(control->Tabs()->GetTab(1)->Selected());
    control->Tabs()->GetTab(0)->SetSelected(true);
    EXPECT_TRUE(control->Tabs()->GetTab(0)->Selected());
}

}  // namespace
