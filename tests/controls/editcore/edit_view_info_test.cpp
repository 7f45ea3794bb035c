// Edit view data and view info without an editor: layout for given bounds,
// buttons, styles and states; button states from mouse and keys; hit testing;
// what changed between two calculations; pixels of a paint into a bitmap.
#include "controls/editcore/edit_view_info.h"

#include <gtest/gtest.h>

#include <climits>

#include "controls/foundation/office11_colors.h"
#include "framework/vcl/bitmap.h"
#include "framework/vcl/forms.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Drives edit view data by hand and checks what it leaves in a view info. The fixture holds the
// properties, the style and one view info; a test changes these, calls Calculate, and reads
// rectangles, states and colours back. The view info survives from one Calculate to the next
// within a test, so the order of calls matters for presses and for comparisons with an assigned
// earlier copy. Later fixtures add a bitmap to paint into, and a visible form whose update region
// shows what Repaint invalidated.
constexpr TColor kBorder = 0x0000FF;
// These are plain RGB values, so painted pixels can be compared with them directly, without the
// ColorToRGB that system colours need.
constexpr TColor kViewBack = 0x00FF00;
constexpr TColor kViewOutside = 0xFF00FF;

// The editor as a view data sees it, answered from fields.
struct FakeEditLink : IqxEditLink {
    TqxCustomEdit* LinkedEdit() override { return nullptr; }
    TqxContainer* LinkedContainer() override { return container; }
    Integer LinkedCapturedButtonIndex() override { return capturedButton; }
    bool LinkedInternalFocused() override { return focused; }
    bool LinkedPaintingDataCopy() override { return false; }

    TqxContainer* container = nullptr;
    // -1 stands for no captured button; a test sets an index to make that button the captured one.
    Integer capturedButton = -1;
    bool focused = false;
};

// Handlers a test installs on a view info.
struct Handlers : TObject {
    // The state comes by reference, so what the handler writes replaces the calculated state.
    void HotBecomesNormal(TqxEditButtonState& AState) {
        if (AState == ebsHot) AState = ebsNormal;
    }
    // For other indices ADone stays untouched, which leaves the button to the view info's own
    // painting. The rectangle is where the second of two 17-pixel buttons lies in a 100 by 21
    // editor with a 1-pixel border.
    void PaintSecondButton(TObject*, TqxCanvas* ACanvas, Integer AIndex, bool& ADone) {
        if (AIndex != 1) return;
        FillRectSolid(ACanvas, TRect(82, 1, 99, 20), 0x123456);
        ADone = true;
    }
    void PaintBackground(TObject*, TqxCanvas* ACanvas, bool& ADone, Integer, const TRect& R) {
        FillRectSolid(ACanvas, R, 0x654321);
        ADone = true;
    }
};

// The non-transparent single border gives an extent of 1 on each side, and the expected rectangles
// in most tests build on that. A test that needs another border sets it after this.
struct EditViewInfoTest : ::testing::Test {
    void SetUp() override {
        style->SetTransparentBorder(false);
        style->SetBorderStyle(ebsSingle);
        style->SetBorderColor(kBorder);
        style->SetColor(kViewBack);
    }

    // Returns the button, which the collection keeps, so a test can go on to set its visibility,
    // enabled state, caption or glyph.
    TqxEditButton* AddButton(Integer AWidth, TqxEditButtonKind AKind = bkEllipsis, bool ALeft = false) {
        TqxEditButton* button = properties.Buttons()->Add();
        button->SetWidth(AWidth);
        button->SetKind(AKind);
        button->SetLeftAlignment(ALeft);
        return button;
    }
    // The caller owns the result. It is created from the current properties and style, so change
    // those first and then ask for new view data.
    std::unique_ptr<TqxCustomEditViewData> NewViewData(bool AInplace = false) {
        return std::unique_ptr<TqxCustomEditViewData>(properties.CreateViewData(style.get(), AInplace, false));
    }
    // One calculation of the view info, as an editor runs it.
    void Calculate(const TRect& ABounds, const TPoint& P = TPoint(-1, -1), Integer AButton = qxcmbNone,
                   TShiftState AShift = {}, bool AMouse = false,
                   const std::function<void(TqxCustomEditViewData&)>& APrepare = nullptr) {
        auto data = NewViewData(inplace);
        data->InplaceMargins = inplaceMargins;
        data->Focused = focused;
        data->Enabled = enabled;
        data->Edit = link;
        if (APrepare) APrepare(*data);
        data->Calculate(&canvas, ABounds, P, AButton, AShift, &viewInfo, AMouse);
    }
    // AIndex counts the buttons in the view info, which leaves out invisible ones; it can differ
    // from the index in the properties' collection, which ButtonInfo keeps as ButtonIndex.
    TRect ButtonBounds(Integer AIndex) const { return viewInfo.ButtonInfo(AIndex)->Bounds; }
    TqxEditButtonState ButtonState(Integer AIndex) const { return viewInfo.ButtonInfo(AIndex)->Data.State; }

    TqxCustomEditProperties properties{nullptr};
    std::unique_ptr<TqxEditStyle> style = std::make_unique<TqxEditStyle>(nullptr, qxcsNormal, nullptr, false);
    TqxCustomEditViewInfo viewInfo;
    TqxScreenCanvas canvas;
    bool inplace = false;
    bool focused = false;
    bool enabled = true;
    TRect inplaceMargins;
    // Not owned; a test points it at a local fake that has to outlive its Calculate calls.
    IqxEditLink* link = nullptr;
};

TEST_F(EditViewInfoTest, BorderExtentFollowsStyleShadowAndPlace) {
    struct Case {
        const char* name;
        TqxEditBorderStyle border;
        TqxBorders edges;
        bool shadow;
        bool transparent;
        bool inplace;
        // Used as four side widths, not as a position: TRect(1, 1, 4, 4) means 1 at the left and
        // top, and 1 plus 3 for the shadow at the right and bottom. An edge missing from the set
        // counts 0.
        TRect expected;
    };
    const Case cases[] = {
        {"single", ebsSingle, qxBordersAll, false, false, false, TRect(1, 1, 1, 1)},
        {"single with shadow", ebsSingle, qxBordersAll, true, false, false, TRect(1, 1, 4, 4)},
        {"transparent border", ebsSingle, qxBordersAll, false, true, false, TRect(2, 2, 2, 2)},
        {"thick without left edge", ebsThick, TqxBorders{bTop, bRight, bBottom}, false, false, false,
         TRect(0, 2, 2, 2)},
        {"ultra-flat drawn single", ebsUltraFlat, qxBordersAll, false, false, false, TRect(1, 1, 1, 1)},
        {"none", ebsNone, qxBordersAll, false, false, false, TRect()},
        {"in place: the margins", ebsSingle, qxBordersAll, true, false, true, TRect(1, 2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style->SetBorderStyle(c.border);
        style->SetEdges(c.edges);
        style->SetShadow(c.shadow);
        style->SetTransparentBorder(c.transparent);
        auto data = NewViewData(c.inplace);
        // Set in all cases, so the standalone ones also prove that the margins are ignored there.
        // In place, the margins replace border and shadow alike.
        data->InplaceMargins = TRect(1, 2, 3, 4);
        TRect extent;
        data->GetBorderExtent(extent);
        EXPECT_EQ(extent, c.expected);
    }
}

// The width stays 3 in both places, while the height is 4 standalone and 2 in place.
TEST_F(EditViewInfoTest, ContentMarginsAreThreeWideWhateverTheOffsets) {
    TSize margins;
    NewViewData(false)->GetContentMarginsSize(margins);
    EXPECT_EQ(margins, TSize(3, 4));
    NewViewData(true)->GetContentMarginsSize(margins);
    EXPECT_EQ(margins, TSize(3, 2));
}

// Worked from the right: 100 less the 1-pixel border gives 99, the second button takes 82 to 99
// and the first 65 to 82. Right and bottom edges are exclusive, so neighbours share a coordinate
// without overlapping.
TEST_F(EditViewInfoTest, RightButtonsFillFromTheRightInCollectionOrder) {
    AddButton(17);
    AddButton(17);
    Calculate(TRect(0, 0, 100, 21));
    ASSERT_EQ(viewInfo.ButtonCount(), 2);
    EXPECT_EQ(ButtonBounds(0), TRect(65, 1, 82, 20));
    EXPECT_EQ(ButtonBounds(1), TRect(82, 1, 99, 20));
    EXPECT_EQ(viewInfo.ButtonInfo(0)->ButtonIndex, 0);
    EXPECT_TRUE(viewInfo.ButtonInfo(0)->Data.Leftmost);
    EXPECT_FALSE(viewInfo.ButtonInfo(0)->Data.Rightmost);
    EXPECT_TRUE(viewInfo.ButtonInfo(1)->Data.Rightmost);
    // The content stops where the buttons start.
    EXPECT_EQ(viewInfo.ClientRect, TRect(1, 1, 65, 20));
    EXPECT_EQ(viewInfo.InnerEditRect, viewInfo.ClientRect);
    EXPECT_EQ(viewInfo.BorderRect, TRect(1, 1, 99, 20));
    // A single border resolves the default button style to hot-flat.
    EXPECT_EQ(viewInfo.ButtonInfo(0)->Data.Style, btsHotFlat);
}

TEST_F(EditViewInfoTest, LeftAndRightGroupsAndInvisibleButtons) {
    AddButton(10, bkEllipsis, true);
    // The invisible button gets no view info, so the ones after it move up: infos 0, 1 and 2 stand
    // for collection buttons 0, 2 and 3.
    AddButton(10)->SetVisible(false);
    AddButton(12, bkEllipsis, true);
    AddButton(14);
    Calculate(TRect(0, 0, 100, 21));
    ASSERT_EQ(viewInfo.ButtonCount(), 3);
    // The last left button sits leftmost.
    EXPECT_EQ(ButtonBounds(1), TRect(1, 1, 13, 20));
    EXPECT_EQ(ButtonBounds(0), TRect(13, 1, 23, 20));
    EXPECT_EQ(ButtonBounds(2), TRect(85, 1, 99, 20));
    EXPECT_EQ(viewInfo.ButtonInfo(1)->ButtonIndex, 2);
    EXPECT_EQ(viewInfo.ButtonInfo(2)->ButtonIndex, 3);
    // Leftmost and Rightmost are meant within a group, not within the editor. The left group runs
    // from info 1 to info 0, and the single right button is both ends of its own group.
    EXPECT_TRUE(viewInfo.ButtonInfo(1)->Data.Leftmost);
    EXPECT_TRUE(viewInfo.ButtonInfo(0)->Data.Rightmost);
    EXPECT_TRUE(viewInfo.ButtonInfo(2)->Data.Leftmost && viewInfo.ButtonInfo(2)->Data.Rightmost);
    EXPECT_EQ(viewInfo.ClientRect, TRect(23, 1, 85, 20));
}

TEST_F(EditViewInfoTest, NarrowEditorShowsOnlyPartOfAButton) {
    AddButton(30);
    AddButton(30);
    // Inside the border 38 pixels remain, from 1 to 39. The second button takes 9 to 39, and the
    // first keeps its full width by starting at -21; the part left of the border is cut from
    // VisibleBounds alone.
    Calculate(TRect(0, 0, 40, 21));
    EXPECT_EQ(ButtonBounds(1), TRect(9, 1, 39, 20));
    EXPECT_EQ(viewInfo.ButtonInfo(1)->VisibleBounds, TRect(9, 1, 39, 20));
    EXPECT_EQ(ButtonBounds(0), TRect(-21, 1, 9, 20));
    EXPECT_EQ(viewInfo.ButtonInfo(0)->VisibleBounds, TRect(1, 1, 9, 20));
}

// Hidden buttons have no view info at all, and the content takes over their space up to 99. With
// ebtInactive the button stays and merely turns transparent until the editor has focus.
TEST_F(EditViewInfoTest, ButtonTransparencyHidesButtonsOfUnselectedEditors) {
    AddButton(17);
    style->SetButtonTransparency(ebtHideInactive);
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_EQ(viewInfo.ButtonCount(), 0);
    EXPECT_EQ(viewInfo.ClientRect, TRect(1, 1, 99, 20));
    focused = true;
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_EQ(viewInfo.ButtonCount(), 1);

    focused = false;
    style->SetButtonTransparency(ebtHideUnselected);
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_EQ(viewInfo.ButtonCount(), 0);
    // The point is over the content, not over the place of the button: a hot editor is enough to
    // bring the button back.
    Calculate(TRect(0, 0, 100, 21), TPoint(10, 10));  // hot
    EXPECT_EQ(viewInfo.ButtonCount(), 1);

    style->SetButtonTransparency(ebtInactive);
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_TRUE(viewInfo.ButtonInfo(0)->Data.Transparent);
    focused = true;
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_FALSE(viewInfo.ButtonInfo(0)->Data.Transparent);
}

TEST_F(EditViewInfoTest, ButtonsOnlyLayoutSharesFreeWidthByButtonWidth) {
    properties.SetButtonLayoutMode(1);
    struct Case {
        Integer width0, width1, editorWidth;
        TRect expected0, expected1;
    };
    // 30 free pixels in each case (a 1-pixel border on both sides).
    const Case cases[] = {
        {10, 10, 52, TRect(1, 1, 26, 20), TRect(26, 1, 51, 20)},
        {10, 20, 62, TRect(1, 1, 21, 20), TRect(21, 1, 61, 20)},
    };
    // The free width is shared in proportion to button width. Widths 10 and 10 in 52: 50 inside,
    // 30 free, 15 more for each, so both become 25 wide. Widths 10 and 20 in 62: 60 inside, 30
    // free, shares of 10 and 20, so they become 20 and 40 wide.
    for (const Case& c : cases) {
        properties.Buttons()->Clear();
        AddButton(c.width0);
        AddButton(c.width1);
        Calculate(TRect(0, 0, c.editorWidth, 21));
        EXPECT_EQ(ButtonBounds(0), c.expected0);
        EXPECT_EQ(ButtonBounds(1), c.expected1);
        EXPECT_EQ(viewInfo.ButtonInfo(0)->VisibleBounds, c.expected0);
    }
    // Only the stretchable one grows; a left button grows rightwards.
    properties.Buttons()->Clear();
    AddButton(10, bkEllipsis, true)->SetStretchable(false);
    AddButton(10, bkEllipsis, true);
    // All 30 free pixels go to the second button, which becomes 40 wide and, as the last left one,
    // sits at the left edge. The fixed one keeps its 10 pixels at 41 to 51.
    Calculate(TRect(0, 0, 52, 21));
    EXPECT_EQ(ButtonBounds(1), TRect(1, 1, 41, 20));
    EXPECT_EQ(ButtonBounds(0), TRect(41, 1, 51, 20));
    // The view info reports no left alignment here although the button itself was added as a left
    // one.
    EXPECT_FALSE(viewInfo.ButtonInfo(0)->Data.LeftAlignment);
}

// Buttons placed in a rectangle without height have no width to share by.
TEST_F(EditViewInfoTest, ButtonsOnlyLayoutInAFlatEditorDistributesNothing) {
    properties.SetButtonLayoutMode(1);
    AddButton(10);
    AddButton(10);
    // A height of 2 less a 1-pixel border at the top and bottom leaves nothing between them.
    Calculate(TRect(0, 0, 60, 2));
    EXPECT_TRUE(ButtonBounds(0).IsEmpty());
    EXPECT_TRUE(ButtonBounds(1).IsEmpty());
}

TEST_F(EditViewInfoTest, MouseMakesButtonsHotAndPressed) {
    AddButton(17);
    AddButton(17);
    // Inside the first button, which spans 65 to 82. The calculations below form one mouse gesture
    // on the same view info, so keep their order.
    const TPoint overFirst(70, 10);
    Calculate(TRect(0, 0, 100, 21), overFirst);
    EXPECT_EQ(ButtonState(0), ebsHot);
    EXPECT_EQ(ButtonState(1), ebsNormal);
    EXPECT_TRUE(viewInfo.HasHotButton());
    EXPECT_EQ(viewInfo.HotButton, 0);
    EXPECT_TRUE(viewInfo.ContainerState.Contains(qcsHot));

    Calculate(TRect(0, 0, 100, 21), overFirst, qxcmbLeft, TShiftState{ssLeft}, true);
    EXPECT_EQ(ButtonState(0), ebsPressed);
    EXPECT_EQ(viewInfo.PressedButton, 0);
    // Pressed takes the place of hot: the same button is no longer counted as the hot one.
    EXPECT_FALSE(viewInfo.HasHotButton());
    EXPECT_TRUE(viewInfo.RepaintButtons);

    // Dragging with the key held keeps it pressed while over it.
    Calculate(TRect(0, 0, 100, 21), TPoint(72, 12), qxcmbNone, TShiftState{ssLeft}, true);
    EXPECT_EQ(ButtonState(0), ebsPressed);
    // x = 30 is over the content. Leaving the button with the key still down releases its pressed
    // look and resets PressedButton to -1.
    Calculate(TRect(0, 0, 100, 21), TPoint(30, 12), qxcmbNone, TShiftState{ssLeft}, true);
    EXPECT_EQ(ButtonState(0), ebsNormal);
    EXPECT_EQ(viewInfo.PressedButton, -1);

    // A press with another key held does nothing to the button.
    Calculate(TRect(0, 0, 100, 21), overFirst, qxcmbLeft, TShiftState{ssLeft, ssCtrl}, true);
    EXPECT_EQ(ButtonState(0), ebsNormal);
}

TEST_F(EditViewInfoTest, DisabledButtonsIgnoreTheMouse) {
    AddButton(17)->SetEnabled(false);
    AddButton(17);
    // The first round only hovers; the second presses the left key. Neither may move the button
    // out of its disabled state.
    for (TShiftState shift : {TShiftState{}, TShiftState{ssLeft}}) {
        Calculate(TRect(0, 0, 100, 21), TPoint(70, 10), shift.Empty() ? qxcmbNone : qxcmbLeft, shift, true);
        EXPECT_EQ(ButtonState(0), ebsDisabled);
    }
    enabled = false;
    Calculate(TRect(0, 0, 100, 21), TPoint(90, 10));
    EXPECT_EQ(ButtonState(1), ebsDisabled);
    // The comparison is with the whole set: a disabled editor is not hot as well, even with the
    // mouse inside it. Its second button shows disabled although its own enabled flag is set.
    EXPECT_EQ(viewInfo.ContainerState, TqxContainerState{qcsDisabled});
}

TEST_F(EditViewInfoTest, TheEditorsCapturedButtonStaysPressedAndItsFocusCounts) {
    FakeEditLink fake;
    link = &fake;
    AddButton(17);
    // The fixture's own focused flag stays false, so the focused state below can come only from
    // the link.
    fake.focused = true;
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_TRUE(viewInfo.ContainerState.Contains(qcsFocused));
    EXPECT_TRUE(viewInfo.Focused);
    EXPECT_EQ(ButtonState(0), ebsNormal);
    // The mouse comes back over the captured button with the key still held.
    fake.capturedButton = 0;
    // There is no new press here: the button argument is qxcmbNone and just the shift state says
    // the left key is down. The captured index from the link is what ties that key to this button.
    Calculate(TRect(0, 0, 100, 21), TPoint(90, 10), qxcmbNone, TShiftState{ssLeft}, true);
    EXPECT_EQ(ButtonState(0), ebsPressed);
}

// A view data kind whose first button shows pressed whatever the mouse does and
// whose second one cannot be pressed.
struct ForcingViewData : TqxCustomEditViewData {
    using TqxCustomEditViewData::TqxCustomEditViewData;
    bool IsButtonPressed(TqxCustomEditViewInfo*, Integer AIndex) override { return AIndex == 0; }
    // A refusal does not fall back to hot: the second button is expected normal with the mouse
    // pressed over it.
    bool CanPressButton(TqxCustomEditViewInfo*, Integer AIndex) override { return AIndex != 1; }
};

TEST_F(EditViewInfoTest, ViewDataKindsForceOrRefusePresses) {
    AddButton(17);
    AddButton(17);
    ForcingViewData data(&properties, style.get(), false);
    // This object is built on the stack instead of through CreateViewData, so the test runs
    // AfterConstruction itself before the first calculation.
    data.AfterConstruction();
    data.Calculate(&canvas, TRect(0, 0, 100, 21), TPoint(90, 10), qxcmbLeft, TShiftState{ssLeft}, &viewInfo, true);
    // The mouse is at x = 90, over the second button, so the first one's press comes from the
    // override and not from the position.
    EXPECT_EQ(ButtonState(0), ebsPressed);
    EXPECT_EQ(ButtonState(1), ebsNormal);
    EXPECT_EQ(viewInfo.PressedButton, 0);
    EXPECT_TRUE(viewInfo.RepaintButtons);
}

TEST_F(EditViewInfoTest, ButtonStateHandlerHasTheLastWord) {
    AddButton(17);
    Handlers handlers;
    // The event refers to the local handlers object, so do not calculate with this view info after
    // that object is gone.
    viewInfo.OnButtonState = TqxEditButtonStateEvent(&handlers, &Handlers::HotBecomesNormal);
    Calculate(TRect(0, 0, 100, 21), TPoint(90, 10));
    EXPECT_EQ(ButtonState(0), ebsNormal);
}

// Bounds stay relative to the editor, and Origin is taken off the tested point. With origin (100,
// 50), point (190, 60) becomes (90, 10), inside the button at 82 to 99, while (90, 10) becomes
// (-10, -40) and misses. No new calculation is needed after changing Origin.
TEST_F(EditViewInfoTest, HitTestingReadsButtonBoundsFromTheOrigin) {
    AddButton(17);
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_TRUE(viewInfo.IsHotTrackPoint(TPoint(90, 10)));
    EXPECT_FALSE(viewInfo.IsHotTrackPoint(TPoint(20, 10)));
    viewInfo.Origin = TPoint(100, 50);
    EXPECT_FALSE(viewInfo.IsHotTrackPoint(TPoint(90, 10)));
    EXPECT_TRUE(viewInfo.IsHotTrackPoint(TPoint(190, 60)));
}

TEST_F(EditViewInfoTest, StylesResolveByBorderOrLookAndFeel) {
    AddButton(17);
    struct Case {
        TqxEditBorderStyle border;
        TqxEditButtonStyle buttons;
        TqxEditPopupBorderStyle popup;
        // The border actually drawn can differ from the one set: ultra-flat and Office 11 are
        // drawn as a single line, although they still pick their own button style.
        TqxEditBorderStyle drawn;
    };
    const Case standalone[] = {
        {ebsNone, btsSimple, epbsFlat, ebsNone},
        {ebsSingle, btsHotFlat, epbsSingle, ebsSingle},
        {ebsThick, bts3D, epbsSingle, ebsThick},
        {ebsFlat, btsFlat, epbsFlat, ebsFlat},
        {ebs3D, bts3D, epbsSingle, ebs3D},
        {ebsUltraFlat, btsUltraFlat, epbsSingle, ebsSingle},
        {ebsOffice11, btsOffice11, epbsSingle, ebsSingle},
    };
    for (const Case& c : standalone) {
        style->SetBorderStyle(c.border);
        Calculate(TRect(0, 0, 100, 21));
        EXPECT_EQ(viewInfo.ButtonInfo(0)->Data.Style, c.buttons) << c.border;
        EXPECT_EQ(viewInfo.PopupBorderStyle, c.popup) << c.border;
        EXPECT_EQ(viewInfo.EditBorderStyle, c.drawn) << c.border;
        // The cast holds as long as the edit and container border styles keep the same numeric
        // values for these members.
        EXPECT_EQ(viewInfo.GetBorderStyle(), static_cast<TqxContainerBorderStyle>(c.drawn)) << c.border;
    }
    // In place, the border style no longer decides. The last standalone case left ebsOffice11 set,
    // yet the drawn border is ebsNone and the button and popup styles come from the look and feel
    // kind.
    inplace = true;
    const std::pair<TqxLookAndFeelKind, std::pair<TqxEditButtonStyle, TqxEditPopupBorderStyle>> kinds[] = {
        {lfFlat, {btsFlat, epbsFlat}},
        {lfStandard, {bts3D, epbsFrame3D}},
        {lfUltraFlat, {btsUltraFlat, epbsSingle}},
        {lfOffice11, {btsOffice11, epbsSingle}},
    };
    for (const auto& [kind, expected] : kinds) {
        style->LookAndFeel()->SetKind(kind);
        Calculate(TRect(0, 0, 100, 21));
        EXPECT_EQ(viewInfo.ButtonInfo(0)->Data.Style, expected.first) << kind;
        EXPECT_EQ(viewInfo.PopupBorderStyle, expected.second) << kind;
        EXPECT_EQ(viewInfo.EditBorderStyle, ebsNone) << kind;
    }
    // An assigned button style wins.
    style->SetButtonStyle(btsSimple);
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_EQ(viewInfo.ButtonInfo(0)->Data.Style, btsSimple);
}

// An ultra-flat border ignores the style's border colour: shadow colour at rest, highlight colour
// when hot or focused. A single border uses kBorder even though the editor is still focused at
// that point.
TEST_F(EditViewInfoTest, UltraFlatBorderHighlightsWhenFocusedOrHot) {
    style->SetBorderStyle(ebsUltraFlat);
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_EQ(viewInfo.BorderColor, clBtnShadow);
    Calculate(TRect(0, 0, 100, 21), TPoint(10, 10));
    EXPECT_EQ(viewInfo.BorderColor, clHighlight);
    focused = true;
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_EQ(viewInfo.BorderColor, clHighlight);
    style->SetBorderStyle(ebsSingle);
    Calculate(TRect(0, 0, 100, 21));
    EXPECT_EQ(viewInfo.BorderColor, kBorder);
    EXPECT_EQ(viewInfo.BackgroundColor, kViewBack);
}

TEST_F(EditViewInfoTest, ChangedRegionCoversOnlyWhatChanged) {
    AddButton(17);
    Calculate(TRect(0, 0, 100, 21));
    TqxCustomEditViewInfo previous;
    // Assign copies the button infos too, so the copy keeps its old state when viewInfo is
    // calculated again. GetChangedRegion returns a new region that the caller must delete.
    previous.Assign(&viewInfo);
    ASSERT_EQ(previous.ButtonCount(), 1);
    EXPECT_EQ(previous.ButtonInfo(0)->Bounds, ButtonBounds(0));

    std::unique_ptr<TqxRegion> same(viewInfo.GetChangedRegion(&previous));
    EXPECT_TRUE(same->IsEmpty());

    // The mouse over the button: only the button changes (the hot border keeps its colour).
    Calculate(TRect(0, 0, 100, 21), TPoint(90, 10));
    std::unique_ptr<TqxRegion> hot(viewInfo.GetChangedRegion(&previous));
    EXPECT_TRUE(hot->PtInRegionXY(90, 10));
    EXPECT_FALSE(hot->PtInRegionXY(20, 10));

    // A different border style repaints the whole editor.
    previous.Assign(&viewInfo);
    style->SetBorderStyle(ebs3D);
    Calculate(TRect(0, 0, 100, 21), TPoint(90, 10));
    std::unique_ptr<TqxRegion> all(viewInfo.GetChangedRegion(&previous));
    EXPECT_TRUE(all->PtInRegionXY(20, 10));
}

TEST_F(EditViewInfoTest, OffsetMovesEveryRectangle) {
    AddButton(17);
    Calculate(TRect(0, 0, 100, 21));
    // The shift is applied to the stored rectangles without a new calculation. The button, for
    // instance, goes from (82, 1, 99, 20) to (87, 8, 104, 27), and its VisibleBounds have to move
    // along with it.
    viewInfo.OffsetRects(5, 7);
    EXPECT_EQ(viewInfo.Bounds, TRect(5, 7, 105, 28));
    EXPECT_EQ(viewInfo.ClientRect, TRect(6, 8, 87, 27));
    EXPECT_EQ(viewInfo.InnerEditRect, TRect(6, 8, 87, 27));
    EXPECT_EQ(viewInfo.BorderClientRect, TRect(6, 8, 104, 27));
    EXPECT_EQ(ButtonBounds(0), TRect(87, 8, 104, 27));
    EXPECT_EQ(viewInfo.ButtonInfo(0)->VisibleBounds, TRect(87, 8, 104, 27));
}

TEST_F(EditViewInfoTest, EditSizeMakesRoomForGlyphsAndButtonsOnlyText) {
    // With a width of 0, the size comes from the glyph instead of from a fixed button width.
    TqxEditButton* button = AddButton(0, bkGlyph);
    button->GetGlyph()->SetSize(12, 20);
    TSize size;
    NewViewData()->CalculateEditSize(&canvas, Variant(), size, 0, TqxEditSizeProperties{});
    // Border 1 + glyph 12 + margin 4 + border 1; the glyph, the client extent and
    // the hot-flat frames (2) set the height.
    EXPECT_EQ(size, TSize(18, 24));

    properties.SetButtonLayoutMode(1);
    // The font has to be selected before measuring, or the expected height would belong to another
    // font than the editor's.
    canvas.SetFont(style->GetPaintFont());
    const Integer line = canvas.TextHeight(L"Zg");
    NewViewData()->CalculateEditSize(&canvas, Variant(), size, 0, TqxEditSizeProperties{});
    EXPECT_EQ(size.cy, std::max(24, 2 + 4 + line));

    // A width the constant part uses up stays what it was.
    properties.SetButtonLayoutMode(0);
    NewViewData()->CalculateEditSize(&canvas, Variant(), size, 0, TqxEditSizeProperties{1, 10});
    // The border, glyph and margin need 18, more than the 10 asked for, so no content width is
    // left to work out and 10 is returned.
    EXPECT_EQ(size.cx, 10);
}

// Both bases bring helpers, so SetUp is overridden to run the style setup first and then prepare a
// bitmap of the same 100 by 21 size that the tests calculate for. View info coordinates are
// therefore pixel coordinates.
struct EditViewPaintTest : EditViewInfoTest, qvtest::BitmapFixture {
    void SetUp() override {
        EditViewInfoTest::SetUp();
        Reset(100, 21, kViewOutside);
    }
    void Paint() {
        // Painting goes to the bitmap, while the calculation used the fixture's screen canvas; the
        // view info links the two steps.
        TqxCanvas target(bitmap.Canvas());
        viewInfo.Paint(&target);
    }
};

TEST_F(EditViewPaintTest, SingleBorderBackgroundAndHotFlatButtons) {
    AddButton(17);
    AddButton(17);
    Calculate(TRect(0, 0, 100, 21));
    Paint();
    EXPECT_EQ(At(0, 10), kBorder);
    EXPECT_EQ(At(50, 0), kBorder);
    EXPECT_EQ(At(99, 10), kBorder);
    EXPECT_EQ(At(30, 10), kViewBack);
    // The group's leftmost button has a full shadow frame; the other one shows its
    // face colour where it meets its neighbour.
    const TColor shadow = ColorToRGB(clBtnShadow);
    const TColor face = ColorToRGB(clBtnFace);
    EXPECT_EQ(ColorToRGB(At(65, 10)), shadow);
    EXPECT_EQ(ColorToRGB(At(81, 10)), shadow);
    EXPECT_EQ(ColorToRGB(At(70, 1)), shadow);
    // Exclusive bounds make 81 the last column of the first button and 82 the first column of the
    // second. At that joint the second button shows face colour instead of a second shadow line.
    EXPECT_EQ(ColorToRGB(At(82, 10)), face);
    EXPECT_EQ(ColorToRGB(At(90, 1)), shadow);
    EXPECT_EQ(ColorToRGB(At(98, 10)), shadow);
    EXPECT_EQ(ColorToRGB(At(90, 19)), shadow);
    // Ellipsis dots in the button text colour, centred in the first button.
    bool dots = false;
    // Scans the middle row between the two frame columns, and one dot pixel is enough, so the test
    // does not depend on the exact spacing of the dots.
    for (int x = 66; x < 81; ++x) dots = dots || ColorToRGB(At(x, 10)) == ColorToRGB(clBtnText);
    EXPECT_TRUE(dots);
}

TEST_F(EditViewPaintTest, HotSimpleButtonIsDrawnFlat) {
    // Without a border the button fills the full height, so its frame lies in rows 0 and 20, and
    // the default button style resolves to simple.
    style->SetBorderStyle(ebsNone);
    AddButton(17);
    Calculate(TRect(0, 0, 100, 21), TPoint(90, 10));
    ASSERT_EQ(ButtonState(0), ebsHot);
    ASSERT_EQ(viewInfo.ButtonInfo(0)->Data.Style, btsSimple);
    Paint();
    // A flat button: highlight at the top, shadow at the bottom.
    EXPECT_EQ(ColorToRGB(At(90, 0)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(ColorToRGB(At(90, 20)), ColorToRGB(clBtnShadow));
    Calculate(TRect(0, 0, 100, 21));
    // Painted over the same bitmap, so the normal frame also has to cover the highlight left by
    // the hot one.
    Paint();
    // Normal: a frame in the background colour.
    EXPECT_EQ(At(90, 0), kViewBack);
}

TEST_F(EditViewPaintTest, HandlersPaintButtonsAndTheirBackgrounds) {
    AddButton(17, bkGlyph);
    AddButton(17, bkText)->SetCaption(L"&Go");
    Calculate(TRect(0, 0, 100, 21));
    Handlers handlers;
    viewInfo.OnDrawButton = TqxEditDrawButtonEvent(&handlers, &Handlers::PaintSecondButton);
    viewInfo.OnDrawButtonBackground = TqxEditDrawButtonBackgroundEvent(&handlers, &Handlers::PaintBackground);
    Paint();
    EXPECT_EQ(At(90, 10), 0x123456);
    // The draw handler leaves button 0 undone, so its background is still painted, and there the
    // second handler steps in. x = 73 is in the middle of that button, at 65 to 82, which has no
    // glyph assigned to cover the colour.
    EXPECT_EQ(At(73, 10), 0x654321);
    // The ampersand marks the access key and is left out of the visible caption.
    EXPECT_EQ(viewInfo.ButtonInfo(1)->Data.VisibleCaption, L"Go");
}

// Office 2003 buttons with gradients fill their background with the scheme's
// pair for their state, from the top to the bottom of the border rectangle.
TEST_F(EditViewPaintTest, Office11GradientButtonBackground) {
    AddButton(17);
    Calculate(TRect(0, 0, 100, 21), TPoint(90, 10));
    TqxEditButtonViewInfoData& data = viewInfo.ButtonInfo(0)->Data;
    ASSERT_EQ(data.State, ebsHot);
    // Style and gradient flag are written straight into the calculated data. Another Calculate
    // would resolve the style from the border again, so Paint has to follow directly.
    data.Style = btsOffice11;
    data.Gradient = true;
    Paint();
    EXPECT_EQ(ColorToRGB(At(90, 1)), ColorToRGB(Office11HotColor1()));
    // The border rectangle spans rows 1 to 20, exclusive at the bottom, so row 19 is the last one
    // of the gradient.
    EXPECT_EQ(ColorToRGB(At(90, 19)), ColorToRGB(Office11HotColor2()));
    // Without the gradient flag a solid fill in the highlight colour.
    data.Gradient = false;
    Paint();
    EXPECT_EQ(ColorToRGB(At(90, 1)), ColorToRGB(GetEditButtonHighlightColor(false, true)));
}

// An editor-like container whose view info is an edit view info: the view data
// takes the container's active style, hot-track bounds and inner control.
class TestEditContainer : public TqxContainer, public IqxEditLink {
public:
    // Passing the edit style and edit view info classes makes the container create those kinds,
    // which the dynamic_cast in the test relies on. The inner edit is owned by the container and
    // goes with it.
    explicit TestEditContainer(TComponent* AOwner)
        : TqxContainer(AOwner, TqxContainerStyleClass::Of<TqxEditStyle>(),
                       TqxContainerViewInfoClass::Of<TqxCustomEditViewInfo>()) {
        inner = new TEdit(this);
        inner->SetParent(this);
        SetInnerControl(inner);
    }
    TqxCustomEdit* LinkedEdit() override { return nullptr; }
    TqxContainer* LinkedContainer() override { return this; }
    Integer LinkedCapturedButtonIndex() override { return -1; }
    // Answers from a plain field, so a test can make the editor count as focused without moving
    // the real keyboard focus.
    bool LinkedInternalFocused() override { return focused; }
    bool LinkedPaintingDataCopy() override { return false; }

    TEdit* inner = nullptr;
    bool focused = false;
};

TEST_F(EditViewInfoTest, CalculatesForTheEditorItBelongsTo) {
    TForm* form = CreateForm<TForm>(nullptr);
    // The form owns the container, so deleting the form at the end frees both, and with them the
    // view info that info points to.
    auto* container = new TestEditContainer(form);
    container->SetParent(form);
    container->SetBounds(10, 10, 100, 21);
    container->Style()->SetTransparentBorder(false);
    container->Style()->SetBorderStyle(cbsSingle);
    container->Style()->SetColor(kViewBack);
    container->StyleFocused()->SetColor(0x123456);
    auto* info = dynamic_cast<TqxCustomEditViewInfo*>(container->ViewInfo());
    ASSERT_NE(info, nullptr);
    AddButton(17);
    // Creates the view data anew for each run from the container's active style, and passes the
    // container as the link, which is how its focus and inner control reach the calculation.
    auto run = [&](const TPoint& P) {
        std::unique_ptr<TqxCustomEditViewData> data(properties.CreateViewData(container->ActiveStyle(), false, false));
        data->Edit = container;
        data->Calculate(&canvas, TRect(0, 0, 100, 21), P, qxcmbNone, {}, info, false);
    };
    // The container places its inner control itself; the view info reports where it is.
    container->inner->SetBounds(3, 2, 60, 17);
    // Read back instead of repeating the numbers, as the control may not end up with exactly the
    // bounds it was given.
    const TRect innerBounds = container->inner->BoundsRect();
    ASSERT_FALSE(innerBounds.IsEmpty());
    run(TPoint(-1, -1));
    EXPECT_EQ(info->ContainerState, TqxContainerState{qcsNormal});
    EXPECT_EQ(info->BackgroundColor, kViewBack);
    EXPECT_EQ(info->InnerEditRect, innerBounds);
    // The client rectangle still follows from border and button, 99 - 17 = 82, whereas
    // InnerEditRect is now the real control's place. Without a container the two are equal.
    EXPECT_EQ(info->ClientRect, TRect(1, 1, 82, 20));
    EXPECT_EQ(info->Properties, &properties);

    container->focused = true;
    run(TPoint(50, 10));
    EXPECT_TRUE(info->ContainerState.Contains(qcsFocused));
    EXPECT_TRUE(info->ContainerState.Contains(qcsHot));
    EXPECT_EQ(info->HotState, qxhsHot);
    EXPECT_EQ(info->BackgroundColor, 0x123456);
    EXPECT_EQ(container->ActiveStyle(), container->StyleFocused());
    delete form;
}

// Repainting invalidates the frame outside the inner edit, or only the buttons
// that changed.
struct EditViewRepaintTest : EditViewInfoTest {
    void SetUp() override {
        EditViewInfoTest::SetUp();
        form = CreateForm<TForm>(nullptr);
        form->SetBounds(40, 40, 200, 100);
        form->Show();
        // The window must really be visible, since Windows keeps no useful update region for a
        // hidden one. Update then works off the first paint before a test starts measuring.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return IsWindowVisible(form->Handle()) != FALSE; }));
        form->Update();
    }
    void TearDown() override {
        delete form;
        // Handles the messages still queued after the form is gone, so they do not reach the next
        // test.
        qvtest::PumpPending();
    }
    // The update region after a repaint, taken out of the window.
    std::unique_ptr<TqxRegion> Invalidated(const std::function<bool()>& ARepaint, bool& AResult) {
        // Clearing the region first makes sure that what is read afterwards comes from ARepaint
        // alone. No messages are pumped in between, so no paint can empty the region before
        // GetUpdateRgn copies it.
        ValidateRect(form->Handle(), nullptr);
        AResult = ARepaint();
        auto region = std::make_unique<TqxRegion>();
        GetUpdateRgn(form->Handle(), region->Handle(), FALSE);
        ValidateRect(form->Handle(), nullptr);
        return region;
    }

    TForm* form = nullptr;
};

TEST_F(EditViewRepaintTest, InvalidatesTheFrameOrTheChangedButton) {
    AddButton(17);
    Calculate(TRect(0, 0, 100, 21));
    const TRect inner(1, 1, 82, 20);
    // Starts as true so that the first expected false must come from Repaint.
    bool result = true;
    // With no previous view info the border and button are invalidated but the inner rectangle is
    // spared, and the result is false even so.
    auto first = Invalidated([&] { return viewInfo.Repaint(form, inner, nullptr); }, result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(first->PtInRegionXY(0, 10));
    EXPECT_TRUE(first->PtInRegionXY(90, 10));
    EXPECT_FALSE(first->PtInRegionXY(40, 10));
    EXPECT_FALSE(first->PtInRegionXY(150, 50));

    TqxCustomEditViewInfo previous;
    previous.Assign(&viewInfo);
    auto nothing = Invalidated([&] { return viewInfo.Repaint(form, inner, &previous); }, result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(nothing->IsEmpty());

    // Only the button changes when it turns hot without a state repaint.
    struct NoStateRepaint : TqxCustomEditViewInfo {
        bool RepaintsOnStateChange() const override { return false; }
    } quiet;
    quiet.Assign(&viewInfo);
    // Taken before the next calculation, so that previous holds the normal button and quiet the
    // hot one.
    previous.Assign(&quiet);
    auto data = NewViewData();
    // The fixture's Calculate fills viewInfo, so the calculation for quiet is written out here.
    data->Calculate(&canvas, TRect(0, 0, 100, 21), TPoint(90, 10), qxcmbNone, {}, &quiet, false);
    auto hot = Invalidated([&] { return quiet.Repaint(form, inner, &previous); }, result);
    EXPECT_TRUE(result);
    EXPECT_TRUE(hot->PtInRegionXY(90, 10));
    EXPECT_FALSE(hot->PtInRegionXY(0, 10));

    // A new border colour repaints the border lines themselves.
    previous.Assign(&quiet);
    style->SetBorderColor(0x00FFFF);
    data = NewViewData();
    data->Calculate(&canvas, TRect(0, 0, 100, 21), TPoint(90, 10), qxcmbNone, {}, &quiet, false);
    auto border = Invalidated([&] { return quiet.Repaint(form, inner, &previous); }, result);
    EXPECT_TRUE(result);
    EXPECT_TRUE(border->PtInRegionXY(0, 10));
    EXPECT_TRUE(border->PtInRegionXY(50, 0));
    EXPECT_FALSE(border->PtInRegionXY(40, 10));
    // Puts the colour back to the one viewInfo was calculated with; otherwise the last step would
    // see a border change as well as the hot state.
    style->SetBorderColor(kBorder);

    // With state repaints the whole frame goes.
    previous.Assign(&viewInfo);
    Calculate(TRect(0, 0, 100, 21), TPoint(90, 10));
    auto frame = Invalidated([&] { return viewInfo.Repaint(form, inner, &previous); }, result);
    EXPECT_TRUE(result);
    EXPECT_TRUE(frame->PtInRegionXY(0, 10));
    EXPECT_FALSE(frame->PtInRegionXY(40, 10));
}

}  // namespace
