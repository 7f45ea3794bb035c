// The nine tab styles as the factory holds them: their ids in registration
// order, and the style a control following its look-and-feel (Style 0) gets
// for each look-and-feel kind.
#include <gtest/gtest.h>

#include "controls/foundation/look_and_feel.h"
#include "controls/foundation/look_and_feel_painters.h"
#include "controls/foundation/themes.h"
#include "controls/pagecontrol/painters_factory.h"
#include "controls/pagecontrol/styles/buttons_painter.h"
#include "controls/pagecontrol/styles/extraflat_painter.h"
#include "controls/pagecontrol/styles/office11_painter.h"
#include "controls/pagecontrol/styles/slanted_painter.h"
#include "controls/pagecontrol/styles/tabs_painter.h"
#include "controls/pagecontrol/tab_control.h"
#include "tests/support/form_fixture.h"

namespace {

// These tests pin down how a style id leads to a painter class. The first walks the factory and
// compares ids and names by position. The second gives a control style 0, changes its
// look-and-feel, and checks the class of the painter that results, first with native style off and
// then on. The native results depend on whether the display is themed, so that expectation is
// worked out at run time.
class StyleRegistrationTest : public qvtest::ShownFormTest {};

TEST_F(StyleRegistrationTest, TheNineStylesAreRegisteredInTheirFixedOrder) {
    TqxPCPaintersFactory* factory = PCPaintersFactory();
    ASSERT_NE(factory, nullptr);
    // The ids have a gap at 4, so a position in the factory is not an id: index 3 holds id 5.
    const struct {
        TqxPCStyleID id;
        const wchar_t* name;
    } expected[] = {{1, L"Tabs"}, {2, L"Buttons"},  {3, L"FlatButtons"}, {5, L"ExtraFlat"}, {6, L"UltraFlat"},
                    {7, L"Flat"}, {8, L"Office11"}, {9, L"Slanted"},     {10, L"OneNote"}};
    // The loop below is bounded by the factory's count, so a larger count has to stop the test
    // before it reads past the end of expected.
    ASSERT_EQ(factory->Count(), static_cast<Integer>(std::size(expected)));
    for (Integer i = 0; i < factory->Count(); ++i) {
        // The id and name are read from the class itself, with no painter object created.
        const TqxPCPainterClassOps* ops = PCPainterClassOps(factory->PainterClasses(i).ClassInfo());
        EXPECT_EQ(ops->GetStyleID(), expected[i].id) << i;
        EXPECT_EQ(ops->GetStyleName(), expected[i].name) << i;
    }
}

TEST_F(StyleRegistrationTest, StyleZeroFollowsTheLookAndFeelKind) {
    auto* control = new TqxCustomTabControl(form);
    control->SetParent(form);
    control->Tabs()->Add(L"One");
    control->LookAndFeel()->SetNativeStyle(false);
    EXPECT_EQ(control->Painter()->ClassType(), TqxPCUltraFlatPainter::StaticClass()) << "the default kind";
    const struct {
        TqxLookAndFeelKind kind;
        TClass painter;
    } cases[] = {{lfFlat, TqxPCFlatPainter::StaticClass()},
                 {lfStandard, TqxPCTabsPainter::StaticClass()},
                 {lfUltraFlat, TqxPCUltraFlatPainter::StaticClass()},
                 {lfOffice11, TqxPCOffice11Painter::StaticClass()}};
    for (const auto& c : cases) {
        // Leaving style 0 and coming back makes each case start following afresh, after a painter
        // of another class. The kind is set afterwards, so the control has to react to a change
        // made while it is already following.
        control->SetStyle(9);
        control->SetStyle(0);
        control->LookAndFeel()->SetKind(c.kind);
        EXPECT_EQ(control->Painter()->ClassType(), c.painter) << int(c.kind);
        // The style found through the look-and-feel must not be written back into the property, or
        // later changes of kind would have no effect.
        EXPECT_EQ(control->Style(), 0) << "still following";
    }
    for (const auto& c : cases) {
        control->LookAndFeel()->SetKind(c.kind);
        control->LookAndFeel()->SetNativeStyle(true);
        // True when the look-and-feel really hands out the native painter for tabs. In that case
        // the Tabs painter is expected for all four kinds; otherwise the kind decides as before.
        const bool themed =
            control->LookAndFeel()->PainterForThemeClasses(qdThemeClassBit(totTab)).ClassOps()->PainterStyle() ==
            qxpsNative;
        const TClass expected = themed ? TqxPCTabsPainter::StaticClass() : c.painter;
        EXPECT_EQ(control->Painter()->ClassType(), expected) << "native style, kind " << int(c.kind);
        // Switched off again, so that the next kind is set from the same state.
        control->LookAndFeel()->SetNativeStyle(false);
    }
}

}  // namespace
