// The painter interface's own services (rotation, the clip stack, page
// rectangles, custom drawing) and the painter factory's registry.
#include "controls/pagecontrol/painter.h"

#include <gtest/gtest.h>

#include "controls/pagecontrol/painters_factory.h"
#include "framework/rtl/class_builder.h"
#include "tests/controls/pagecontrol/test_painter.h"

// Painter classes that only answer class questions, for the registry.
class TLaterPainterOps : public TTestPainterOps {
    QV_CLASS(TLaterPainterOps, TTestPainterOps)
public:
    // Only the id is overridden; the other class answers, the look-and-feel match among them, come
    // from TTestPainterOps. That gives the registry two classes that match the same look-and-feel.
    TqxPCStyleID GetStyleID() const override { return 101; }
};
class TLaterPainter : public TTestPainter {
    QV_CLASS(TLaterPainter, TTestPainter)
public:
    using TTestPainter::TTestPainter;
};
class TDefaultPainterOps : public TqxPCPainterClassOps {
    QV_CLASS(TDefaultPainterOps, TqxPCPainterClassOps)
public:
    TqxPCStyleID GetStyleID() const override { return 102; }
    // True for whatever look-and-feel is passed, so this class wins the default lookup even when
    // it was registered last.
    bool IsDefault(TqxLookAndFeel*) const override { return true; }
};
class TDefaultPainter : public TTestPainter {
    QV_CLASS(TDefaultPainter, TTestPainter)
public:
    using TTestPainter::TTestPainter;
};
// Overrides no class operation: style -1, never found by id.
class TNamelessPainter : public TTestPainter {
    QV_CLASS(TNamelessPainter, TTestPainter)
public:
    using TTestPainter::TTestPainter;
};

QV_DEFINE_CLASS(TLaterPainterOps) {}
// The class questions asked through a TqxPCPainterClass are answered by the operations class bound
// here, not by the painter itself, so each painter has to name its own.
QV_DEFINE_CLASS(TLaterPainter) { c.ClassOps<TLaterPainterOps>(); }
QV_DEFINE_CLASS(TDefaultPainterOps) {}
QV_DEFINE_CLASS(TDefaultPainter) { c.ClassOps<TDefaultPainterOps>(); }
QV_DEFINE_CLASS(TNamelessPainter) { c.ClassOps<TqxPCPainterClassOps>(); }

namespace {

TEST(PainterRotationTest, OffsetsTurnToTheSideOfTheTabs) {
    struct Case {
        TqxTabPosition position;
        TRect expected;
    };
    // Four different numbers show which side each offset came from. For tpLeft the left takes the
    // old top (10), the top the old right (2), the right the old bottom (20) and the bottom the
    // old left (1).
    const Case cases[] = {{tpTop, TRect(1, 10, 2, 20)},
                          {tpBottom, TRect(2, 20, 1, 10)},
                          {tpLeft, TRect(10, 2, 20, 1)},
                          {tpRight, TRect(20, 1, 10, 2)}};
    for (const Case& c : cases) {
        // RotateRect changes its argument in place, so each case starts from a fresh copy.
        TRect offset(1, 10, 2, 20);
        TqxPCCustomPainter::RotateRect(offset, c.position);
        EXPECT_EQ(offset, c.expected) << "position " << c.position;
    }
}

TEST(PainterRotationTest, PointsOfATopShapeTurnWithinItsRectangle) {
    const TRect r(10, 20, 40, 30);
    struct Case {
        Integer kind;
        TPoint expected;
    };
    // The point lies 2 right of the left edge and 1 below the top. Kind 1 mirrors it vertically:
    // 20 + 30 - 1 - 21 = 28. Kinds 2 and 3 turn the 2 into a distance from the last row, 30 - 1 -
    // 2 = 27; the 9 up to the bottom edge gives x = 40 - 9 = 31 for kind 2 and 10 + 9 - 1 = 18 for
    // kind 3.
    const Case cases[] = {{0, TPoint(12, 21)}, {1, TPoint(12, 28)}, {2, TPoint(31, 27)}, {3, TPoint(18, 27)}};
    for (const Case& c : cases) {
        TPoint p(12, 21);
        TqxPCCustomPainter::RotatePoint(r, p, c.kind);
        EXPECT_EQ(p, c.expected) << "kind " << c.kind;
    }
}

using PainterTest = TabControlTest;

// The clip region of the control's canvas as a rectangle; empty when it has none.
TRect ClipBox(TqxCustomTabControl* AControl) {
    // GetClipRgn copies into a region that must already exist, hence the empty one made first.
    TGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    // 1 means a clip region was copied. Both 0 (none) and -1 (an error) end as the empty
    // rectangle.
    if (GetClipRgn(AControl->QxCanvas()->GetHandle(), region) != 1) return TRect();
    TRect r;
    GetRgnBox(region, r.AsRect());
    return r;
}

TEST_F(PainterTest, TheClipStackRestoresWhatWasSavedAndIgnoresAnEmptyStack) {
    Show();
    TqxPCCustomPainter* painter = control->Painter();
    ASSERT_NE(painter, nullptr);
    // Start from a canvas known to be unclipped, so that the first save below really stores a nil
    // entry.
    SelectClipRgn(control->QxCanvas()->GetHandle(), nullptr);
    painter->RestoreClipRgn();
    EXPECT_EQ(painter->ClipRgnStackCount(), 0);
    EXPECT_TRUE(ClipBox(control).IsEmpty());

    painter->SaveClipRgn();  // no clip region: a nil entry
    EXPECT_TRUE(painter->SaveClipRgnAndSetRect(TRect(5, 5, 50, 40), false));
    EXPECT_EQ(ClipBox(control), TRect(5, 5, 50, 40));
    EXPECT_FALSE(painter->SaveClipRgnAndSetRect(TRect(60, 60, 60, 80), true)) << "an empty rectangle";
    // With true the rectangle is intersected with the current clip: (20, 0, 100, 30) and (5, 5,
    // 50, 40) share (20, 5, 50, 30).
    EXPECT_TRUE(painter->SaveClipRgnAndSetRect(TRect(20, 0, 100, 30), true));
    EXPECT_EQ(ClipBox(control), TRect(20, 5, 50, 30));
    // Four saves but three entries: the call that returned false pushed nothing, so a caller must
    // restore only after a true result.
    EXPECT_EQ(painter->ClipRgnStackCount(), 3);
    painter->RestoreClipRgn();
    EXPECT_EQ(ClipBox(control), TRect(5, 5, 50, 40));
    painter->RestoreClipRgn();
    painter->RestoreClipRgn();
    EXPECT_TRUE(ClipBox(control).IsEmpty()) << "the nil entry gives back an unclipped canvas";
    EXPECT_EQ(painter->ClipRgnStackCount(), 0);
}

TEST_F(PainterTest, HiddenTabsLeaveThePageTheWholeControl) {
    AddTabs({L"A", L"B"});
    control->HandleNeeded();
    TRect frame;
    control->Painter()->GetPageFrameRect(frame);
    EXPECT_EQ(frame, TRect(0, 20, 300, 150)) << "the page starts below the tabs";
    control->SetTabPosition(tpRight);
    control->Painter()->GetPageFrameRect(frame);
    // Tabs on the right take their size from the width, and the page gets back the 20 rows at the
    // top.
    EXPECT_EQ(frame, TRect(0, 0, 300 - TTestPainter::TabHeight, 150));
    control->SetHideTabs(true);
    control->Painter()->GetPageFrameRect(frame);
    EXPECT_EQ(frame, TRect(0, 0, 300, 150));
    control->Painter()->GetPageClientRect(frame);
    EXPECT_EQ(frame, TRect(0, 0, 300, 150));
}

TEST_F(PainterTest, CustomDrawingReplacesATabOnlyWhenTheHandlerSaysSo) {
    AddTabs({L"A"});
    struct Handler : TObject {
        bool drawItself = false;
        TqxTab* seen = nullptr;
        void Draw(TqxCustomTabControl*, TqxTab* ATab, bool& DefaultDraw) {
            seen = ATab;
            if (drawItself) DefaultDraw = false;
        }
    } handler;
    TqxPCCustomPainter* painter = control->Painter();
    EXPECT_FALSE(painter->IsOwnerDraw());
    control->OnDrawTab = TqxDrawTabEvent(&handler, &Handler::Draw);
    control->SetOwnerDraw(true);
    EXPECT_TRUE(painter->IsOwnerDraw());
    // The result is the reverse of DefaultDraw: the handler ran but left the flag true, so the
    // painter still has to draw the tab.
    EXPECT_FALSE(painter->DoCustomDrawTab(0));
    EXPECT_EQ(handler.seen, control->Tabs()->GetTab(0));
    handler.drawItself = true;
    EXPECT_TRUE(painter->DoCustomDrawTab(0));
}

// The shared factory with only the given classes, the registered ones put back afterwards.
class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The factory is null while no class is registered. The classes are collected before any
        // is removed, because unregistering shrinks the list and finally frees the factory.
        if (TqxPCPaintersFactory* factory = PCPaintersFactory())
            for (Integer i = 0; i < factory->Count(); ++i) saved_.push_back(factory->PainterClasses(i));
        for (const TqxPCPainterClass& c : saved_) UnregisterPCPainterClass(c);
    }
    // The factory is asked for again on each pass, since removing its last class frees it. Saved
    // classes then return in their old order, which matters because lookups depend on it.
    void TearDown() override {
        while (PCPaintersFactory()) UnregisterPCPainterClass(PCPaintersFactory()->PainterClasses(0));
        for (const TqxPCPainterClass& c : saved_) RegisterPCPainterClass(c);
    }

private:
    std::vector<TqxPCPainterClass> saved_;
};

TEST_F(FactoryTest, RegistrationKeepsOneEntryPerClassAndGoesWithTheLastClass) {
    const auto test = TqxPCPainterClass::Of<TTestPainter>();
    const auto later = TqxPCPainterClass::Of<TLaterPainter>();
    EXPECT_EQ(PCPaintersFactory(), nullptr);
    RegisterPCPainterClass(test);
    RegisterPCPainterClass(test);
    RegisterPCPainterClass(later);
    ASSERT_NE(PCPaintersFactory(), nullptr);
    EXPECT_EQ(PCPaintersFactory()->Count(), 2);
    UnregisterPCPainterClass(TqxPCPainterClass::Of<TDefaultPainter>());  // absent: nothing changes
    EXPECT_EQ(PCPaintersFactory()->Count(), 2);
    UnregisterPCPainterClass(test);
    EXPECT_EQ(PCPaintersFactory()->Count(), 1);
    UnregisterPCPainterClass(later);
    EXPECT_EQ(PCPaintersFactory(), nullptr) << "the last unregistration frees the factory";
    RegisterPCPainterClass(later);
    EXPECT_NE(PCPaintersFactory(), nullptr);
}

TEST_F(FactoryTest, LookupsByIdLookAndFeelAndDefault) {
    TqxLookAndFeel lookAndFeel(nullptr);
    // A local factory, separate from the shared one, so these registrations need no undoing.
    TqxPCPaintersFactory factory;
    factory.RegisterPainterClass(TqxPCPainterClass::Of<TTestPainter>());
    EXPECT_EQ(factory.GetDefaultStyleID(&lookAndFeel), kTestStyleID) << "none is default: the first registered";
    factory.RegisterPainterClass(TqxPCPainterClass::Of<TNamelessPainter>());
    factory.RegisterPainterClass(TqxPCPainterClass::Of<TLaterPainter>());
    factory.RegisterPainterClass(TqxPCPainterClass::Of<TDefaultPainter>());
    EXPECT_EQ(factory.GetPainterClass(101), TqxPCPainterClass::Of<TLaterPainter>());
    EXPECT_EQ(factory.GetPainterClass(55), TqxPCPainterClass()) << "an unknown id";
    EXPECT_EQ(factory.GetPainterClass(-1), TqxPCPainterClass::Of<TNamelessPainter>())
        << "only a lookup of -1 itself finds a class without an id";
    // Both TTestPainter and TLaterPainter match; the one registered later wins, so registration
    // order is part of the behaviour.
    EXPECT_EQ(factory.GetStyleIDByLookAndFeel(&lookAndFeel), 101) << "of two with the look-and-feel, the later";
    EXPECT_EQ(factory.GetDefaultStyleID(&lookAndFeel), 102);
}

TEST_F(PainterTest, AStyleNoClassHasLeavesThePainterAndZeroFollowsTheLookAndFeel) {
    TqxPCCustomPainter* painter = control->Painter();
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(control->Style(), 0);
    // An unknown id is ignored: the same painter object stays and Style still reads 0.
    control->SetStyle(55);
    EXPECT_EQ(control->Painter(), painter);
    EXPECT_EQ(control->Style(), 0);
    RegisterPCPainterClass(TqxPCPainterClass::Of<TLaterPainter>());
    control->SetStyle(101);
    EXPECT_EQ(control->Style(), 101);
    EXPECT_EQ(control->Painter()->ClassType(), TLaterPainter::StaticClass());
    // Style 0 stays 0 when read back, although the painter is now picked by the look-and-feel.
    control->SetStyle(0);
    EXPECT_EQ(control->Style(), 0);
    EXPECT_EQ(control->Painter()->ClassType(), TLaterPainter::StaticClass()) << "the later class has the look";
    // The registry outlives this test; left registered, TLaterPainter would also be picked for
    // later controls that use style 0.
    UnregisterPCPainterClass(TqxPCPainterClass::Of<TLaterPainter>());
    control->SetStyle(kTestStyleID);
}

}  // namespace
