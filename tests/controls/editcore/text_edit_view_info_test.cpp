// Text edit view data and view info without a text editor: the text drawn for
// values and properties, text rectangles and output flags for alignments and
// modes, selection colours, the text and its selection painted into a bitmap,
// focus rectangles, hints for cut text, and auto-size measuring.
#include "controls/editcore/text_edit_view_info.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/editcore/edit.h"
#include "framework/rtl/exceptions.h"
#include "framework/vcl/bitmap.h"
#include "tests/support/bitmap_fixture.h"
#include "tests/support/editcore/test_editor.h"

namespace {

// Each part of the painted editor gets a colour of its own, so a test can tell from a pixel's
// colour alone which part drew it. TColor holds blue in the high byte and red in the low one, so
// 0xFF0000 is blue.
constexpr TColor kTextViewBack = 0xFFFFFF;
constexpr TColor kTextViewInk = 0x000000;
constexpr TColor kTextViewSelBack = 0xFF0000;  // blue
constexpr TColor kTextViewSelText = 0x00FFFF;  // yellow
constexpr TColor kTextViewOutside = 0xFF00FF;

// Ties view data to an edit without a real editor around it. The pointer is not owned, so the edit
// must outlive each Prepare that uses the link, and it has to be set before the view data asks for
// it.
struct EditLink : IqxEditLink {
    TqxCustomEdit* LinkedEdit() override { return edit; }
    TqxContainer* LinkedContainer() override { return edit; }
    Integer LinkedCapturedButtonIndex() override { return -1; }
    bool LinkedInternalFocused() override { return false; }
    bool LinkedPaintingDataCopy() override { return false; }
    TqxCustomEdit* edit = nullptr;
};

// The chain under test is properties and style to view data to viewInfo. Tests change the fields
// below, call Prepare and then look at viewInfo, which stays the same object throughout a test and
// so also shows whether a later Prepare replaces earlier results.
struct TextEditViewInfoTest : ::testing::Test {
    // The expected rectangles depend on this set-up: a single border without a transparent one
    // takes one pixel on each side, so bounds of 120 x 24 leave the client (1, 1, 119, 23).
    void SetUp() override {
        style->SetTransparentBorder(false);
        style->SetBorderStyle(ebsSingle);
        style->SetBorderColor(clBlack);
        style->SetColor(kTextViewBack);
        style->SetTextColor(kTextViewInk);
        font.SetName(L"Tahoma");
        font.SetHeight(-12);
        style->SetFont(&font);
    }

    // The caller owns the result. The base pointer holds the object until the cast is done, and
    // release() then gives it up so that the typed pointer is its one owner and it is deleted
    // once.
    std::unique_ptr<TqxCustomTextEditViewData> NewViewData(bool AInplace = false, bool APreview = false) {
        std::unique_ptr<TqxCustomEditViewData> data(properties.CreateViewData(style.get(), AInplace, APreview));
        auto* textData = dynamic_cast<TqxCustomTextEditViewData*>(data.get());
        EXPECT_NE(textData, nullptr);
        data.release();
        return std::unique_ptr<TqxCustomTextEditViewData>(textData);
    }
    // What an editor does before painting: the value into the view info, then the layout.
    void Prepare(const Variant& AValue, const TRect& ABounds = TRect(0, 0, 120, 24),
                 const std::function<void(TqxCustomTextEditViewData&)>& ASetUp = nullptr) {
        // The view data is new on every call and is gone when Prepare returns, so a changed field
        // or property shows up in viewInfo after the next Prepare and not before.
        auto data = NewViewData(inplace, preview);
        data->Focused = focused;
        data->Flags = viewDataFlags;
        data->SelStart = selStart;
        data->SelLength = selLength;
        data->SelectionColor = selBack;
        data->SelectionTextColor = selText;
        // Runs after the fields are copied, so a test can override any of them, and before the
        // value and the layout are worked out, so both see the override.
        if (ASetUp) ASetUp(*data);
        data->PrepareDrawnValue(&screen, AValue, &viewInfo);
        // The mouse position (-1, -1) lies outside all bounds used here and no button is down,
        // which keeps the mouse from influencing the result.
        data->Calculate(&screen, ABounds, TPoint(-1, -1), qxcmbNone, {}, &viewInfo, false);
    }
    // The font is selected anew on each call because the same screen canvas also serves Prepare,
    // which may leave another font in it.
    Integer Line() {
        screen.SetFont(&font);
        return screen.TextHeight(L"Zg");
    }
    Integer TextWidth(const String& AText) {
        screen.SetFont(&font);
        return screen.TextWidth(AText);
    }

    TqxTextEditProperties properties{nullptr};
    std::unique_ptr<TqxEditStyle> style = std::make_unique<TqxEditStyle>(nullptr, qxcsNormal, nullptr, false);
    TFont font;
    TqxCustomTextEditViewInfo viewInfo;
    TqxScreenCanvas screen;
    // Inputs that Prepare copies into the view data. They keep their values between calls, so a
    // test that loops over cases has to set each one it varies in every round.
    bool inplace = false;
    bool preview = false;
    bool focused = false;
    Byte viewDataFlags = 0;
    Integer selStart = 0;
    Integer selLength = 0;
    // clDefault stands for a colour that is not given; the view data then chooses one itself.
    TColor selBack = clDefault;
    TColor selText = clDefault;
};

TEST_F(TextEditViewInfoTest, TextPropertiesNameTheTextViewClasses) {
    EXPECT_NE(NewViewData(), nullptr);
    // Created through the class reference that the properties return, so the check covers the
    // class they name and not the type of the fixture's viewInfo.
    std::unique_ptr<TqxContainerViewInfo> info(properties.GetViewInfoClass().Create());
    EXPECT_NE(dynamic_cast<TqxCustomTextEditViewInfo*>(info.get()), nullptr);
    // A text view data needs text properties.
    TqxCustomEditProperties plain(nullptr);
    // The class is created directly here, past the properties' own CreateViewData, since that is
    // the way to pair a text view data with properties of another kind.
    EXPECT_THROW(TqxCustomEditViewDataClass::Of<TqxCustomTextEditViewData>().Create(&plain, style.get(), false),
                 EInvalidOperation);
}

TEST_F(TextEditViewInfoTest, DrawnTextFollowsCaseEchoAndPreview) {
    struct Case {
        const char* name;
        Variant value;
        TEditCharCase charCase;
        TqxEditEchoMode echo;
        WideChar passwordChar;
        bool preview;
        String expected;
    };
    const Case cases[] = {
        {"plain", Variant(L"Abc"), ecNormal, eemNormal, 0, false, L"Abc"},
        {"upper case", Variant(L"Abc d\u00e9"), ecUpperCase, eemNormal, 0, false, L"ABC D\u00e9"},
        {"lower case", Variant(L"AbC"), ecLowerCase, eemNormal, 0, false, L"abc"},
        {"number", Variant(12), ecNormal, eemNormal, 0, false, L"12"},
        {"null", Variant(Null), ecNormal, eemNormal, 0, false, L""},
        {"password, default character", Variant(L"hello"), ecNormal, eemPassword, 0, false, L"*****"},
        {"password character", Variant(L"hello"), ecUpperCase, eemPassword, L'#', false, L"#####"},
        {"preview hides the text", Variant(L"Abc"), ecNormal, eemNormal, 0, true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three properties are set in every round because the properties object is shared by
        // the cases; a password mode left over would turn the next text into asterisks.
        properties.SetCharCase(c.charCase);
        properties.SetEchoMode(c.echo);
        properties.SetPasswordChar(c.passwordChar);
        preview = c.preview;
        Prepare(c.value);
        EXPECT_EQ(viewInfo.Text, c.expected);
        // The same text reaches the view info from a display value.
        if (!c.preview && !VarIsNull(c.value)) {
            // Prepare has already stored the expected text, so without clearing it a
            // DisplayValueToDrawText that wrote nothing would pass as well.
            viewInfo.Text.clear();
            // NewViewData is called with its default arguments here, which means no preview; that
            // is why the preview case is kept out of this branch.
            NewViewData()->DisplayValueToDrawText(VarToStr(c.value), &viewInfo);
            EXPECT_EQ(viewInfo.Text, c.expected);
        }
    }
}

TEST_F(TextEditViewInfoTest, TextRectAndFlagsByAlignmentModeAndPlace) {
    // The flags expected in every case; an alignment other than left or top adds its own flag to
    // them.
    const Integer keep = qxtoSingleLine | qxtoKeepLeftInside | qxtoKeepTopInside;
    // The rectangle is the client less the content offsets, with right and bottom exclusive.
    // Standalone, (1, 1, 119, 23) less (1, 1, 1, 3) gives (2, 2, 118, 20). In place no border is
    // taken off, so (0, 0, 120, 24) less one pixel on each side gives (1, 1, 119, 23).
    struct Case {
        const char* name;
        TAlignment horz;
        TqxEditVertAlignment vert;
        bool hideCursor;  // text editing mode 3
        bool inplace;
        TRect textRect;
        Integer flags;
    };
    // A 120 x 24 editor with a single border: client (1, 1, 119, 23), content offsets
    // (1, 1, 1, 3) standalone and (1, 1, 1, 1) in place.
    const Case cases[] = {
        {"left top", taLeftJustify, taTopJustify, false, false, TRect(2, 2, 118, 20), keep},
        {"right bottom", taRightJustify, taBottomJustify, false, false, TRect(2, 2, 118, 20),
         keep | qxtoAlignRight | qxtoAlignBottom},
        {"centred", taCenter, taVCenter, false, false, TRect(2, 2, 118, 20),
         keep | qxtoAlignHCenter | qxtoAlignVCenter},
        {"mode 3 top: one pixel in at left and top, one lower", taLeftJustify, taTopJustify, true, false,
         TRect(3, 3, 118, 21), keep},
        {"mode 3 centred: only the left", taLeftJustify, taVCenter, true, false, TRect(3, 2, 118, 20),
         keep | qxtoAlignVCenter},
        {"in place", taLeftJustify, taTopJustify, false, true, TRect(1, 1, 119, 23), keep},
        {"in place, mode 3", taLeftJustify, taTopJustify, true, true, TRect(1, 1, 119, 23), keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        properties.Alignment()->SetHorz(c.horz);
        properties.Alignment()->SetVert(c.vert);
        // Hiding the cursor is what brings the view info into the no-editing mode checked below.
        // It insets a standalone text by a pixel, while the in-place rectangle stays as it was.
        properties.SetHideCursor(c.hideCursor);
        inplace = c.inplace;
        Prepare(Variant(L"text"));
        EXPECT_EQ(viewInfo.TextRect, c.textRect);
        EXPECT_EQ(viewInfo.TextFlags, c.flags);
        EXPECT_EQ(viewInfo.TextEditingMode, c.hideCursor ? qxtemNoEditing : qxtemFreeText);
        EXPECT_FALSE(viewInfo.Selected);
        EXPECT_FALSE(viewInfo.ComboBoxLook);
    }
}

TEST_F(TextEditViewInfoTest, LowTextRectGrowsToOneLineWithinTheClient) {
    Prepare(Variant(L"text"), TRect(0, 0, 120, 10));
    // At this height the offsets leave 2 to 6, four pixels. A line of seven pixels or more would
    // reach 9 or beyond, so the bottom of 9 expected next comes from the client's edge and not
    // from the line height.
    ASSERT_GT(Line(), 6);
    // Client (1, 1, 119, 9): the text rectangle reaches the client's bottom, no further.
    EXPECT_EQ(viewInfo.TextRect, TRect(2, 2, 118, 9));
    // With room to spare the rectangle is not shrunk to a line: the client ends at 59, and the
    // bottom offset of 3 gives 56.
    Prepare(Variant(L"text"), TRect(0, 0, 120, 60));
    EXPECT_EQ(viewInfo.TextRect, TRect(2, 2, 118, 56));
    // In place the rectangle does not grow. Six pixels less one at top and bottom leave 1 to 5,
    // and it stays at those four pixels although a line needs more.
    inplace = true;
    Prepare(Variant(L"text"), TRect(0, 0, 120, 6));
    EXPECT_EQ(viewInfo.TextRect, TRect(1, 1, 119, 5));
}

// A single-line text that does not fit may wrap into rows when the view data and
// the view info ask for it; rows higher than the rectangle lose the vertical alignment.
TEST_F(TextEditViewInfoTest, SingleLineTestWrapsTextThatDoesNotFit) {
    properties.Alignment()->SetVert(taVCenter);
    const String words = L"alpha beta gamma delta epsilon";
    // Prepare fills Flags from the fixture first; the callback then overwrites them with the flags
    // of the case.
    auto flagsFor = [&](const String& AText, const TRect& ABounds, Byte AViewInfoFlags) {
        Prepare(Variant(AText), ABounds, [&](TqxCustomTextEditViewData& AData) { AData.Flags = AViewInfoFlags; });
        return viewInfo.TextFlags;
    };
    // The flags of a text kept on one line. The other expectations are derived from this value, so
    // each shows just what wrapping or the ellipsis changes.
    const Integer single = qxtoSingleLine | qxtoKeepLeftInside | qxtoKeepTopInside | qxtoAlignVCenter;
    EXPECT_EQ(flagsFor(words, TRect(0, 0, 60, 200), 0), single);
    EXPECT_EQ(flagsFor(L"alpha", TRect(0, 0, 120, 200), qxedfSingleLineTest), single);
    // In 60 pixels of width the words break into several rows, and 200 pixels of height hold them
    // all, so the vertical centring stays.
    EXPECT_EQ(flagsFor(words, TRect(0, 0, 60, 200), qxedfSingleLineTest),
              (single & ~qxtoSingleLine) | qxtoWordBreak | qxtoWholeRowsOnly);
    // The same rows now meet a text rectangle 18 pixels high (2 to 20), too low for two rows of
    // this font, so the vertical alignment bits go as well.
    EXPECT_EQ(flagsFor(words, TRect(0, 0, 60, 24), qxedfSingleLineTest),
              (single & ~(qxtoSingleLine | qxtoVertMask)) | qxtoWordBreak | qxtoWholeRowsOnly);
    // The end-ellipsis drawing flag adds the ellipsis.
    EXPECT_EQ(flagsFor(L"alpha", TRect(0, 0, 120, 24), qxedfEndEllipsis), single | qxtoEndEllipsis);
}

// When one colour is given, the other is its inverse: a background of 0x0000FF gives the text
// 0xFFFF00, and a text of 0x00FF00 gives the background 0xFF00FF. An editor already in the
// highlight colour gets black and white instead, since the highlight would not show on it.
TEST_F(TextEditViewInfoTest, SelectionColoursFromTheGivenOnes) {
    struct Case {
        const char* name;
        TColor givenBack, givenText, styleColor;
        TColor back, text;
    };
    const Case cases[] = {
        {"system colours", clDefault, clDefault, kTextViewBack, clHighlight, clHighlightText},
        {"background given", 0x0000FF, clDefault, kTextViewBack, 0x0000FF, 0xFFFF00},
        {"both given", 0x112233, 0x445566, kTextViewBack, 0x112233, 0x445566},
        {"text given", clDefault, 0x00FF00, kTextViewBack, 0xFF00FF, 0x00FF00},
        {"editor in the highlight colour", clDefault, clDefault, clHighlight, clBlack, clWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        style->SetColor(c.styleColor);
        selStart = 1;
        selLength = 2;
        selBack = c.givenBack;
        selText = c.givenText;
        Prepare(Variant(L"text"));
        EXPECT_EQ(viewInfo.SelStart, 1);
        EXPECT_EQ(viewInfo.SelLength, 2);
        EXPECT_EQ(viewInfo.SelBackgroundColor, c.back);
        EXPECT_EQ(viewInfo.SelTextColor, c.text);
    }
}

TEST_F(TextEditViewInfoTest, EditorTellsWhetherItsInnerEditShowsTheTextAndItsPopupIsOpen) {
    qvtest::TTestWindowlessEdit edit(false, TqxCustomEditPropertiesClass::Of<TqxTextEditProperties>());
    EditLink link;
    link.edit = &edit;
    // The link lives on the test's stack and outlasts the view data, which ends with each Prepare.
    auto withEditor = [&](TqxCustomTextEditViewData& AData) { AData.Edit = &link; };
    Prepare(Variant(L"text"), TRect(0, 0, 120, 24), withEditor);
    EXPECT_FALSE(viewInfo.InnerEditShowsText);
    EXPECT_FALSE(viewInfo.PopupOpen);
    edit.shown = true;
    edit.popup = true;
    // The view info holds a copy of the editor's state, so the changed edit has to go through
    // another Prepare to be seen.
    Prepare(Variant(L"text"), TRect(0, 0, 120, 24), withEditor);
    EXPECT_TRUE(viewInfo.InnerEditShowsText);
    EXPECT_TRUE(viewInfo.PopupOpen);
    // Without an editor nothing shows the text but the view info.
    Prepare(Variant(L"text"));
    // Both flags were true after the previous call on this same viewInfo, so this also proves that
    // Prepare resets them.
    EXPECT_FALSE(viewInfo.InnerEditShowsText);
    EXPECT_FALSE(viewInfo.PopupOpen);
}

// The bitmap has the size of Prepare's default bounds, so pixel coordinates and view info
// coordinates are the same.
struct TextEditPaintTest : TextEditViewInfoTest, qvtest::BitmapFixture {
    void SetUp() override {
        TextEditViewInfoTest::SetUp();
        Reset(120, 24, kTextViewOutside);
    }
    // Draws over whatever the bitmap holds. Tests that must not count pixels from an earlier call
    // fill the bitmap before painting again.
    void Paint() {
        TqxCanvas target(bitmap.Canvas());
        viewInfo.Paint(&target);
    }
};

TEST_F(TextEditPaintTest, TextWithSelectedRangeOnThePixels) {
    selStart = 1;
    selLength = 2;
    selBack = kTextViewSelBack;
    selText = kTextViewSelText;
    Prepare(Variant(L"WWWW"));
    Paint();
    // Four equal letters put the character borders at multiples of one width: the selection from 1
    // with length 2 spans left + w to left + 3w.
    const Integer w = TextWidth(L"W");
    const Integer left = viewInfo.TextRect.Left;
    const TRect selected(left + w, viewInfo.TextRect.Top, left + 3 * w, viewInfo.TextRect.Bottom);
    // The highlight covers exactly the second and third character.
    const TRect highlight = BoundsOf(kTextViewSelBack);
    EXPECT_EQ(highlight.Left, selected.Left);
    EXPECT_EQ(highlight.Right, selected.Right);
    EXPECT_GT(Count(kTextViewSelText, selected), 0);
    // The first and the last character in the text colour on the background.
    EXPECT_GT(Count(kTextViewInk, TRect(left, selected.Top, left + w, selected.Bottom)), 0);
    EXPECT_GT(Count(kTextViewInk, TRect(left + 3 * w, selected.Top, left + 4 * w, selected.Bottom)), 0);
    EXPECT_EQ(Count(kTextViewSelText, TRect(left, selected.Top, left + w, selected.Bottom)), 0);
    // A point to the right of the text but within the client, where the plain background has to
    // show.
    EXPECT_EQ(At(110, 12), kTextViewBack);
    EXPECT_EQ(At(0, 12), kTextViewInk);  // the border
    EXPECT_FALSE(viewInfo.TextCut);
}

TEST_F(TextEditPaintTest, SelectionOutsideTheTextPaintsNone) {
    struct Case {
        Integer start, length;
    };
    // The valid positions in "WWWW" are 0 to 3, so 4 is the first one past the end. A start of -1
    // with length 2 would reach the first character if it were clipped, but a negative start
    // selects nothing at all.
    for (const Case c : {Case{4, 1}, Case{9, 3}, Case{-1, 2}}) {
        SCOPED_TRACE(c.start);
        selStart = c.start;
        selLength = c.length;
        selBack = kTextViewSelBack;
        selText = kTextViewSelText;
        Prepare(Variant(L"WWWW"));
        bitmap.Canvas()->FillRect(Rect(0, 0, 120, 24));
        Paint();
        EXPECT_EQ(Count(kTextViewSelBack, TRect(0, 0, 120, 24)), 0);
        EXPECT_GT(Count(kTextViewInk, viewInfo.TextRect), 0);
    }
    // A selection running past the end stops at the last character.
    selStart = 3;
    selLength = 10;
    // The selection colours are still those set in the loop, and the loop left no pixel in the
    // highlight colour, so the bounds measured below belong to this selection alone.
    Prepare(Variant(L"WWWW"));
    Paint();
    const TRect highlight = BoundsOf(kTextViewSelBack);
    EXPECT_EQ(highlight.Left, viewInfo.TextRect.Left + 3 * TextWidth(L"W"));
    EXPECT_EQ(highlight.Right, viewInfo.TextRect.Left + 4 * TextWidth(L"W"));
}

TEST_F(TextEditPaintTest, AlignmentPlacesTheText) {
    const Integer width = TextWidth(L"Mm");
    // The limits between which the ink must lie. The rectangle is 116 pixels wide, so a text of 20
    // pixels would be centred from 2 + 48 = 50 to 70.
    struct Case {
        TAlignment horz;
        Integer inkLeftMin, inkRightMax;
    };
    // Text rectangle (2, 2, 118, 20).
    const Case cases[] = {
        {taLeftJustify, 2, 2 + width},
        {taRightJustify, 118 - width, 118},
        {taCenter, 2 + (116 - width) / 2, 2 + (116 - width) / 2 + width},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.horz));
        properties.Alignment()->SetHorz(c.horz);
        Prepare(Variant(L"Mm"));
        // The bitmap is not refilled between the cases, so this also relies on Paint drawing the
        // background over the previous text; left-aligned ink left behind would fail the
        // right-aligned case.
        Paint();
        // Inside the border.
        const TRect inside = BoundsOf(kTextViewInk, TRect(2, 2, 118, 20));
        EXPECT_GE(inside.Left, c.inkLeftMin);
        EXPECT_LE(inside.Right, c.inkRightMax);
        // A glyph may begin a little to the right of its cell, hence up to two pixels of slack at
        // the left.
        EXPECT_LT(inside.Left, c.inkLeftMin + 3);
    }
}

TEST_F(TextEditPaintTest, PasswordTextIsPaintedAsEchoCharacters) {
    properties.SetEchoMode(eemPassword);
    properties.SetPasswordChar(L'#');
    Prepare(Variant(L"iii"));
    Paint();
    EXPECT_EQ(viewInfo.Text, L"###");
    const TRect inside = BoundsOf(kTextViewInk, TRect(2, 2, 118, 20));
    // Three number signs are far wider than three narrow letters.
    EXPECT_GT(inside.Right, 2 + TextWidth(L"iii") + 2);
    // The upper limit shows that three echo characters are drawn and no more.
    EXPECT_LE(inside.Right, 2 + TextWidth(L"###"));
}

TEST_F(TextEditPaintTest, FocusRectangleOnlyWhileTheViewInfoShowsTheText) {
    // Counts the dots on the upper edge of the focus rectangle. The client (1, 1, 119, 23) less
    // one pixel has its top row at y = 2, and x from 3 to 116 leaves out the corners. The tests
    // use an empty text, so ink in this row can come from nothing else.
    auto focusDots = [&] { return Count(kTextViewInk, TRect(3, 2, 117, 3)); };
    Prepare(Variant(L""));
    Paint();
    EXPECT_EQ(focusDots(), 0);
    // Focused: dotted around the client less one pixel, also for an empty text.
    focused = true;
    Prepare(Variant(L""));
    Paint();
    EXPECT_GT(focusDots(), 20);
    // Ink and background both have to appear in the row: a solid line would pass the count of dots
    // but fail here.
    EXPECT_GT(Count(kTextViewBack, TRect(3, 2, 117, 3)), 20);
    EXPECT_EQ(Count(kTextViewInk, TRect(3, 5, 117, 18)), 0);  // and nothing drawn inside
    // Not while the inner edit shows the text, nor with a popup open, nor in place.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Prepared afresh in each round so that the flag set in the round before is gone and each
        // condition is tested by itself.
        Prepare(Variant(L""));
        if (i == 0) viewInfo.InnerEditShowsText = true;
        if (i == 1) viewInfo.PopupOpen = true;
        if (i == 2) viewInfo.IsInplace = true;
        bitmap.Canvas()->FillRect(Rect(0, 0, 120, 24));
        Paint();
        EXPECT_EQ(focusDots(), 0);
    }
}

TEST_F(TextEditPaintTest, InnerEditShowingTheTextKeepsTheViewInfoFromPaintingIt) {
    Prepare(Variant(L"WWWW"));
    // Set by hand after Prepare, because without an editor Prepare leaves InnerEditShowsText
    // false. The text is held back while both flags are true.
    viewInfo.InnerEditVisible = true;
    viewInfo.InnerEditShowsText = true;
    Paint();
    EXPECT_EQ(Count(kTextViewInk, TRect(2, 2, 118, 20)), 0);
    // The background is still painted although the text is not.
    EXPECT_EQ(At(50, 10), kTextViewBack);
    // A hidden inner edit does not show it, whatever it would say.
    viewInfo.InnerEditVisible = false;
    Paint();
    EXPECT_GT(Count(kTextViewInk, TRect(2, 2, 118, 20)), 0);
}

TEST_F(TextEditPaintTest, SelectedViewInfoPaintsHighlighted) {
    focused = true;
    Prepare(Variant(L"WWWW"));
    viewInfo.Selected = true;
    Paint();
    // The point lies to the right of the text, so the highlight fills the whole client and not
    // just the area behind the characters.
    EXPECT_EQ(At(100, 10), qvtest::Rgb(clHighlight));
    EXPECT_GT(Count(clHighlightText, viewInfo.TextRect), 0);
    EXPECT_EQ(Count(kTextViewInk, TRect(3, 3, 117, 19)), 0);
    // The focus rectangle's dots change the highlight.
    EXPECT_GT(120 - 3 - Count(clHighlight, TRect(3, 2, 117, 3)), 20);
}

// Stands in for a custom draw handler. It keeps the arguments of the last call and fills the
// rectangle with a colour used nowhere else, so both the call and the painted area can be checked;
// data stays null until the handler has run.
struct PaintRecorder : TObject {
    void Paint(TObject* AData, TqxCanvas* ACanvas, const TRect& R) {
        data = AData;
        rect = R;
        FillRectSolid(ACanvas, R, 0x123456);
    }
    TObject* data = nullptr;
    TRect rect;
};

TEST_F(TextEditPaintTest, CustomDrawHandlerPaintsTheTextArea) {
    Prepare(Variant(L"WWWW"));
    PaintRecorder recorder;
    viewInfo.CustomDrawHandler = TqxTextEditCustomDrawHandler(&recorder, &PaintRecorder::Paint);
    Paint();
    EXPECT_EQ(recorder.data, nullptr);  // assigned, but not to be used
    EXPECT_GT(Count(kTextViewInk, TRect(2, 2, 118, 20)), 0);
    // Assigning the handler is not enough: this flag decides whether Paint calls it or draws the
    // text itself.
    viewInfo.CustomDrawAssigned = true;
    Paint();
    EXPECT_EQ(recorder.data, &viewInfo);
    // The handler gets the client less one pixel on each side, which reaches down to 22, and not
    // the text rectangle, which ends at 20.
    EXPECT_EQ(recorder.rect, TRect(2, 2, 118, 22));
    EXPECT_EQ(At(50, 10), TColor(0x123456));
    EXPECT_EQ(Count(kTextViewInk, TRect(2, 2, 118, 20)), 0);
}

TEST_F(TextEditPaintTest, RowsFollowTheViewInfoWhenItMovesAndTheTextChanges) {
    Prepare(Variant(L"WWWW"));
    Paint();
    // The rows come into being when the text is painted, and reading Rows()[0] below needs at
    // least one, so the test stops here if there is none.
    ASSERT_TRUE(viewInfo.RowsLaidOut());
    const Integer x = viewInfo.Rows()[0].X;
    viewInfo.OffsetRects(5, 0);
    // A move shifts the finished rows along with the rectangles, so no new layout is needed.
    EXPECT_EQ(viewInfo.Rows()[0].X, x + 5);
    EXPECT_EQ(viewInfo.TextRect, TRect(7, 2, 123, 20));
    // Moved back so that the pixel positions checked further down hold again.
    viewInfo.OffsetRects(-5, 0);
    // A new text is laid out again before it is drawn.
    viewInfo.Text = L"W";
    // Assigning Text is all it takes to make the old rows invalid; no separate call announces the
    // change.
    EXPECT_FALSE(viewInfo.RowsLaidOut());
    // Removes the four letters painted before, which would otherwise count as ink to the right of
    // the single one.
    bitmap.Canvas()->FillRect(Rect(0, 0, 120, 24));
    Paint();
    EXPECT_EQ(Count(kTextViewInk, TRect(2 + TextWidth(L"W"), 2, 118, 20)), 0);
    EXPECT_GT(Count(kTextViewInk, TRect(2, 2, 2 + TextWidth(L"W"), 20)), 0);
}

TEST_F(TextEditViewInfoTest, HintForTextTheRectangleCuts) {
    String text;
    // Starts as true so that the false expected later must have been written by the call.
    bool multiLine = true;
    TRect hintRect;
    // Mouse points and the hint rectangle are in coordinates that include this origin. The text
    // rectangle (2, 2, 118, 20) becomes (12, 22, 128, 40), so (15, 25) lies inside it and (11, 21)
    // does not.
    viewInfo.Origin = TPoint(10, 20);
    Prepare(Variant(L"short"));
    EXPECT_FALSE(viewInfo.IsTextHintNeeded(&screen, TPoint(15, 25), text, multiLine, hintRect));
    Prepare(Variant(L"a text far too long for the editor to show"));
    EXPECT_TRUE(viewInfo.IsTextHintNeeded(&screen, TPoint(15, 25), text, multiLine, hintRect));
    EXPECT_EQ(text, L"a text far too long for the editor to show");
    EXPECT_FALSE(multiLine);
    EXPECT_EQ(hintRect, TRect(12, 22, 128, 40));
    // Outside the text rectangle no hint.
    EXPECT_FALSE(viewInfo.IsTextHintNeeded(&screen, TPoint(11, 21), text, multiLine, hintRect));
    // A short text the visible bounds cut on the right needs one as well.
    Prepare(Variant(L"short"));
    // The right end of the text within the view info. Bounds that stop two pixels before it cut
    // the text and call for a hint; two pixels beyond it the text is whole. With a text 30 pixels
    // wide, end is 32 and the two right edges are 40 and 44.
    const Integer end = 2 + TextWidth(L"short");
    EXPECT_TRUE(viewInfo.IsTextHintNeededInBounds(&screen, TPoint(15, 25), text, multiLine, hintRect,
                                                  TRect(10, 20, 10 + end - 2, 44)));
    EXPECT_FALSE(viewInfo.IsTextHintNeededInBounds(&screen, TPoint(15, 25), text, multiLine, hintRect,
                                                   TRect(10, 20, 10 + end + 2, 44)));
}

TEST_F(TextEditViewInfoTest, MeasuredSizeGrowsWithTheFontAndTheText) {
    // Read once for all sizes below, since the margins do not change with the font.
    TSize margins;
    NewViewData()->GetContentMarginsSize(margins);
    TSize previous(0, 0);
    for (Integer height : {-10, -16, -24}) {
        SCOPED_TRACE(height);
        font.SetHeight(height);
        // The changed font is handed to the style again, so that the view data measures with the
        // same height as Line and TextWidth, which use the fixture's font directly.
        style->SetFont(&font);
        TSize size;
        // Default size properties set no width, so the result is as wide as the text needs.
        NewViewData()->InternalGetEditContentSize(&screen, Variant(L"Measure"), TqxEditSizeProperties{}, size);
        EXPECT_EQ(size.cy, Line() + margins.cy);
        EXPECT_EQ(size.cx, TextWidth(L"Measure") + margins.cx);
        EXPECT_GT(size.cx, previous.cx);
        EXPECT_GT(size.cy, previous.cy);
        previous = size;
    }
    // An empty text is one line high and as wide as the margins.
    TSize size;
    NewViewData()->InternalGetEditContentSize(&screen, Variant(L""), TqxEditSizeProperties{}, size);
    EXPECT_EQ(size, TSize(margins.cx, Line() + margins.cy));
    // Text editing mode 3 adds one pixel for the text's inset.
    properties.SetHideCursor(true);
    NewViewData()->InternalGetEditContentSize(&screen, Variant(L"Measure"), TqxEditSizeProperties{}, size);
    EXPECT_EQ(size.cx, TextWidth(L"Measure") + margins.cx + 1);
    // The measure is of the text as shown.
    properties.SetHideCursor(false);
    properties.SetEchoMode(eemPassword);
    NewViewData()->InternalGetEditContentSize(&screen, Variant(L"iiii"), TqxEditSizeProperties{}, size);
    // Measured from the four asterisks; the narrow letters of the value would give a smaller
    // width.
    EXPECT_EQ(size.cx, TextWidth(L"****") + margins.cx);
}

TEST_F(TextEditViewInfoTest, MeasuredSizeWithinAWidth) {
    TSize margins;
    NewViewData()->GetContentMarginsSize(margins);
    TSize size;
    // The given width of 50 is returned as it is, margins included, and the single-line text stays
    // one line high.
    NewViewData()->InternalGetEditContentSize(&screen, Variant(L"alpha beta"), TqxEditSizeProperties{1, 50}, size);
    EXPECT_EQ(size, TSize(50, Line() + margins.cy));
    auto data = NewViewData();
    data->InternalGetEditContentSize(&screen, Variant(L""), TqxEditSizeProperties{1, 50}, size);
    EXPECT_EQ(size.cy, Line() + margins.cy);
    // With this set an empty text gives a height of 0, without even the margins. The same view
    // data is measured before and after, so the difference comes from this field alone.
    data->NoHeightForEmptyText = true;
    data->InternalGetEditContentSize(&screen, Variant(L""), TqxEditSizeProperties{1, 50}, size);
    EXPECT_EQ(size.cy, 0);
    // Through the whole editor size: border and margins around one line.
    TSize total;
    NewViewData()->CalculateEditSize(&screen, Variant(L"Measure"), total, 0, TqxEditSizeProperties{});
    // The 2 in each direction is the single border, one pixel on either side.
    EXPECT_EQ(total, TSize(2 + TextWidth(L"Measure") + margins.cx, 2 + Line() + margins.cy));
}

}  // namespace
