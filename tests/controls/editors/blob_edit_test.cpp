// The blob editor: the automatic kind resolved by the defaults provider, the
// display texts and icons per kind and emptiness, and the popup memo on a shown
// form: kept by OK and dropped by Esc with AlwaysSaveData on and off, only
// "&Close" when read-only, OK disabled until the memo changes, a typed character
// opening it (replacing the text with MemoAutoReplace) and the memo following the
// editor's colour; a text set as by the user taken only by a memo; the popup
// picture sized to its picture and keeping a value it cannot read.
#include "controls/editors/textmedia/blob_edit.h"

#include <gtest/gtest.h>

#include "controls/editors/textmedia/blob_edit_view_info.h"
#include "controls/editors/textmedia/image_value.h"
#include "controls/foundation/class_registries.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/image_list.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// With a null owner there is no provider to ask, so the automatic kind resolves to bekBlob while
// the stored kind stays bekAuto, and the button shows an ellipsis. The texts come from two routes:
// GetBlobDisplayText, which looks at the paint style, and GetDisplayText, which gives a memo's
// whole text even under bpsDefault.
TEST(BlobEditPropertiesTest, WithoutAProviderTheKindIsBlobAndTheTextsFollowKindAndPaintStyle) {
    TqxBlobEditProperties properties(nullptr);
    EXPECT_EQ(bekBlob, properties.ResolveBlobEditKind());
    EXPECT_EQ(bekAuto, properties.BlobEditKind());
    EXPECT_EQ(bkEllipsis, properties.Buttons()->Items(0)->Kind());

    const Variant memo = String(L"first\r\nsecond");
    struct Case {
        TqxBlobEditKind kind;
        TqxBlobPaintStyle style;
        Variant value;
        bool fullText;
        const wchar_t* shown;
    };
    // The case of the caption tells emptiness: a memo under bpsDefault reads "(memo)" for Null and
    // "(MEMO)" for a value. bpsText cuts at the first line break, so "first\r\nsecond" shows
    // "first", but fullText gives both lines even under bpsIcon.
    const Case cases[] = {
        {bekMemo, bpsText, memo, false, L"first"},        {bekMemo, bpsDefault, memo, false, L"(MEMO)"},
        {bekMemo, bpsDefault, Null, false, L"(memo)"},    {bekPict, bpsDefault, Null, false, L"(picture)"},
        {bekPict, bpsDefault, memo, false, L"(PICTURE)"}, {bekMemo, bpsIcon, memo, true, L"first\r\nsecond"},
        {bekOle, bpsDefault, memo, false, L""},
    };
    for (const Case& c : cases) {
        properties.SetBlobEditKind(c.kind);
        properties.SetBlobPaintStyle(c.style);
        EXPECT_EQ(String(c.shown), GetBlobDisplayText(c.value, &properties, c.fullText))
            << int(c.kind) << " " << int(c.style);
    }
    // The last row above left bpsDefault set, so these texts are read under that style. Here
    // bekOle gives "OLE", where GetBlobDisplayText gave an empty text.
    const std::pair<TqxBlobEditKind, const wchar_t*> displayed[] = {
        {bekMemo, L"first\r\nsecond"}, {bekPict, L"(PICTURE)"}, {bekOle, L"OLE"}, {bekBlob, L"BLOB"}};
    for (const auto& [kind, text] : displayed) {
        properties.SetBlobEditKind(kind);
        EXPECT_EQ(String(text), properties.GetDisplayText(memo, true));
        EXPECT_EQ(String(), properties.GetDisplayText(Null, true));
    }
    // Kind and style are set again because the loop ended on bekBlob. The two comparisons show
    // that letter case counts.
    properties.SetBlobEditKind(bekMemo);
    properties.SetBlobPaintStyle(bpsText);
    EXPECT_TRUE(properties.CompareDisplayValues(String(L"Abc"), String(L"Abc")));
    EXPECT_FALSE(properties.CompareDisplayValues(String(L"Abc"), String(L"abc")));
    const Integer index = EditorPropertiesRegistry()->IndexOfClass(TqxBlobEditProperties::StaticClass());
    // An ASSERT, because the index is used on the next line and -1 names no entry.
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"BlobEdit|Represents the BLOB editor", EditorPropertiesRegistry()->Descriptions(index));
}

// Puts one blob editor on the form but leaves Show to each test, so that a test can choose the
// kind and value first. The form owns the editor, so nothing here deletes it. The message pump is
// a member, so it exists before SetUp and outlives TearDown, covering each popup loop a test runs.
struct BlobEditTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        GetCursorPos(&cursor);
        edit = new TqxBlobEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 160, 24);
    }
    void TearDown() override {
        ShownFormTest::TearDown();
        SetCursorPos(cursor.x, cursor.y);
    }
    // Needs a shown form. It returns void because ASSERT requires that; a failure leaves only this
    // helper and the calling test goes on.
    void Focus() {
        edit->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return edit->Focused(); }));
    }
    bool Open() const { return edit->DroppedDown(); }
    // Opens the popup with F4, runs `inPopup` inside its loop, and waits until it closed.
    void WithPopup(const std::function<void()>& inPopup) {
        Focus();
        // The step is queued before F4 is pressed, since the popup runs its own loop and the step
        // has to act inside it. It waits for the popup editor to have the focus, because the keys
        // sent by `inPopup` go to the focused window.
        qvtest::DialogDriver driver;
        driver.Then([&] { return Open() && edit->PopupEditor() && edit->PopupEditor()->Focused(); }, inPopup);
        qvtest::PressKey(VK_F4);
        // Both conditions count: before the popup opens, !Open() alone would already hold.
        // `inPopup` must therefore close the popup itself, or this wait fails. Returning only
        // after the close also lets callers capture their locals by reference.
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Open(); }));
        EXPECT_FALSE(driver.TimedOut());
    }

    TqxBlobEdit* edit = nullptr;
    POINT cursor{};
};

TEST_F(BlobEditTest, OnAFormTheAutomaticKindIsMemoAndItsIconShowsWhetherThereIsText) {
    Show();
    EXPECT_EQ(bekMemo, edit->Properties()->ResolveBlobEditKind());
    EXPECT_EQ(bekAuto, edit->Properties()->BlobEditKind());  // what a form keeps
    EXPECT_EQ(bkDown, edit->Properties()->Buttons()->Items(0)->Kind());
    struct Case {
        TqxBlobEditKind kind;
        Variant value;
        Integer icon;
    };
    // Empty and filled icons form pairs: 0 and 1 for a blob, 2 and 3 for a memo, 4 and 5 for a
    // picture. An empty string counts as empty just like Null, so both give 4 for bekPict.
    const Case cases[] = {{bekMemo, Null, 2}, {bekMemo, String(L"text"), 3}, {bekPict, String(), 4},
                          {bekPict, Null, 4}, {bekPict, String(L"x"), 5},    {bekOle, String(L"x"), 7},
                          {bekBlob, Null, 0}, {bekBlob, String(L"x"), 1}};
    auto* vi = static_cast<TqxBlobEditViewInfo*>(edit->ViewInfo());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " icon " << c.icon);
        edit->Properties()->SetBlobEditKind(c.kind);
        edit->SetEditValue(c.value);
        // Recalculates the view info so that IconIndex belongs to this row's kind and value before
        // it is read.
        edit->CalculateViewInfoAtCursor();
        EXPECT_EQ(c.icon, vi->IconIndex);
    }
    // The icon on pixels: the memo with text shows its black lines on white paper.
    edit->Properties()->SetBlobEditKind(bekMemo);
    edit->SetEditValue(String(L"text"));
    // Invalidate followed by Update repaints at once, so the capture below holds the new icon and
    // not the one from the last row.
    edit->Invalidate();
    edit->Update();
    qvtest::PumpPending();
    const qvtest::Pixels p = qvtest::CaptureClient(edit->Handle());
    const TRect icon = vi->IconRect;
    // The pixel offsets below hold only for an icon of this width, so a different one stops the
    // test here.
    ASSERT_EQ(18, icon.Width());
    EXPECT_EQ(ColorToRGB(clBlack), p.At(icon.Left + 6, icon.Top + 4));
    EXPECT_EQ(ColorToRGB(clWhite), p.At(icon.Left + 6, icon.Top + 5));
}

TEST_F(BlobEditTest, ThePopupMemoIsKeptByOkAndDroppedByEscByAlwaysSaveData) {
    struct Case {
        bool alwaysSaveData;
        WORD closingKey;
        std::initializer_list<WORD> modifiers;
        bool kept;
    };
    // Ctrl+Enter keeps and Esc drops whatever AlwaysSaveData says. The property decides only for
    // the plain closings: F4 gives "old!" when it is on and "old" when it is off.
    const Case cases[] = {
        {true, VK_RETURN, {VK_CONTROL}, true}, {true, VK_ESCAPE, {}, false}, {true, VK_F4, {}, true},
        {true, VK_DOWN, {VK_MENU}, true},      {false, VK_F4, {}, false},    {false, VK_RETURN, {VK_CONTROL}, true},
        {false, VK_ESCAPE, {}, false},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "always " << c.alwaysSaveData << " key " << c.closingKey);
        edit->Properties()->SetAlwaysSaveData(c.alwaysSaveData);
        edit->SetEditValue(String(L"old"));
        // Both flags start as the opposite of what is expected, so a popup step that never ran
        // fails the checks.
        bool okEnabledBefore = true;
        bool okEnabledAfter = false;
        WithPopup([&] {
            okEnabledBefore = edit->OKButton() && edit->OKButton()->Enabled();
            // The memo opens with its caret at the start; without Ctrl+End the result would be
            // "!old", not "old!".
            qvtest::PressKey(VK_END, {VK_CONTROL});
            qvtest::TypeText(L"!");
            okEnabledAfter = edit->OKButton() && edit->OKButton()->Enabled();
            qvtest::PressKey(c.closingKey, c.modifiers);
        });
        EXPECT_FALSE(okEnabledBefore);
        EXPECT_TRUE(okEnabledAfter);
        EXPECT_EQ(String(c.kept ? L"old!" : L"old"), VarToStr(edit->EditValue()));
    }
}

TEST_F(BlobEditTest, TheOkButtonKeepsTheTextAndAReadOnlyEditorShowsOnlyClose) {
    Show();
    edit->SetEditValue(String(L"old"));
    WithPopup([&] {
        // Goes in at the caret, which stands at the start, hence "xold". That value is also the
        // baseline for the read-only half.
        qvtest::TypeText(L"x");
        qvtest::ClickControl(edit->OKButton()->Handle());
    });
    EXPECT_EQ(L"xold", VarToStr(edit->EditValue()));

    edit->Properties()->SetReadOnly(true);
    String cancelCaption;
    bool hasOk = true;
    bool memoReadOnly = false;
    WithPopup([&] {
        // The popup's buttons and memo are read while it is open and checked after it has closed.
        hasOk = edit->OKButton() != nullptr;
        cancelCaption = edit->CancelButton()->Caption();
        memoReadOnly = edit->PopupEditor()->GetActiveProperties()->GetReadOnly();
        // The read-only memo must refuse this character, so the value stays "xold".
        qvtest::TypeText(L"y");
        qvtest::ClickControl(edit->CancelButton()->Handle());
    });
    EXPECT_FALSE(hasOk);
    EXPECT_EQ(L"&Close", cancelCaption);
    EXPECT_TRUE(memoReadOnly);
    EXPECT_EQ(L"xold", VarToStr(edit->EditValue()));
}

TEST_F(BlobEditTest, ACharacterOpensThePopupAndWithMemoAutoReplaceReplacesTheText) {
    struct Case {
        bool autoReplace;
        const wchar_t* text;
        Integer caret;
    };
    Show();
    // Without replacing, the character goes to the memo's caret, at the start.
    for (const Case& c : {Case{true, L"x", 1}, Case{false, L"xold", 1}}) {
        SCOPED_TRACE(c.autoReplace ? "replacing" : "typed into");
        edit->Properties()->SetMemoAutoReplace(c.autoReplace);
        edit->SetEditValue(String(L"old"));
        Focus();
        String shown;
        Integer caret = -1;
        TColor colour = clNone;
        qvtest::DialogDriver driver;
        // Waits for the text to differ from "old", since the popup may be open before the typed
        // character has reached the memo. WithPopup does not fit here, as it opens with F4.
        driver.Then([&] { return Open() && edit->PopupEditor() && edit->PopupEditor()->Text() != L"old"; },
                    [&] {
                        shown = edit->PopupEditor()->Text();
                        caret = static_cast<TqxPopupMemo*>(edit->PopupEditor())->GetInnerTextEdit()->GetSelStart();
                        // The colour is changed while the popup is open, so the memo has to follow
                        // a live change and not just copy the colour on opening.
                        edit->GetStyle()->SetColor(clYellow);
                        colour = edit->PopupEditor()->GetStyle()->Color();
                        qvtest::PressKey(VK_ESCAPE);
                    });
        qvtest::TypeText(L"x");
        ASSERT_TRUE(qvtest::PumpUntil([&] { return driver.Done() && !Open(); }));
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(String(c.text), shown);
        EXPECT_EQ(c.caret, caret);
        EXPECT_EQ(clYellow, colour);
        EXPECT_EQ(L"old", VarToStr(edit->EditValue()));
        // Puts the colour back, so that yellow in the second row can come only from that row's own
        // change.
        edit->GetStyle()->SetColor(clWindow);
    }
}

TEST_F(BlobEditTest, ATextSetByTheUserIsTakenOnlyByAMemo) {
    struct Case {
        TqxBlobEditKind kind;
        const wchar_t* value;
        bool modified;
    };
    const Case cases[] = {
        {bekMemo, L"new", true}, {bekPict, L"old", false}, {bekOle, L"old", false}, {bekBlob, L"old", false}};
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        edit->Properties()->SetBlobEditKind(c.kind);
        edit->SetEditValue(String(L"old"));
        // Setting the value from code must not mark the editor modified; otherwise the check after
        // SetTextByUser would prove nothing.
        ASSERT_FALSE(edit->Modified());
        edit->SetTextByUser(L"new");
        EXPECT_EQ(String(c.value), VarToStr(edit->EditValue()));
        EXPECT_EQ(c.modified, edit->Modified());
    }
    // With the popup open the text goes to the popup memo; the editor takes it only when the
    // popup closes keeping it, so Esc leaves it as it was.
    edit->Properties()->SetBlobEditKind(bekMemo);
    edit->SetEditValue(String(L"old"));
    String shown;
    bool modifiedWhileOpen = true;
    WithPopup([&] {
        edit->SetTextByUser(L"new");
        shown = edit->PopupEditor()->Text();
        modifiedWhileOpen = edit->Modified();
        qvtest::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(L"new", shown);
    EXPECT_FALSE(modifiedWhileOpen);
    EXPECT_EQ(L"old", VarToStr(edit->EditValue()));
    EXPECT_FALSE(edit->Modified());
}

TEST_F(BlobEditTest, APopupPictureTakesThePictureSizeAndKeepsAValueItCannotRead) {
    edit->Properties()->SetBlobEditKind(bekPict);
    TBitmap bitmap;
    // The content comes out 4 pixels larger than the picture each way: 300 x 200 gives 304 x 204,
    // and the popup's client area has the same width.
    bitmap.SetSize(300, 200);
    TPicture picture;
    picture.SetGraphic(&bitmap);
    edit->SetEditValue(PictureToBlobValue(&picture));
    Show();
    TSize content;
    TRect client;
    WithPopup([&] {
        edit->GetPopupContentSize(content);
        client = edit->PopupWindow()->ViewInfo()->ClientRect;
        qvtest::PressKey(VK_ESCAPE);
    });
    EXPECT_EQ(304, content.cx);
    EXPECT_EQ(204, content.cy);
    EXPECT_EQ(304, client.Width());

    // Begins with "BM", the signature of a bitmap file, but no valid bitmap follows, so loading
    // fails and PictureLoadError is filled.
    const String damaged = L"BM these are no pixels";
    edit->SetEditValue(damaged);
    String loadError;
    WithPopup([&] {
        loadError = static_cast<TqxPopupImage*>(edit->PopupEditor())->PictureLoadError();
        qvtest::PressKey(VK_F4);  // closes keeping a changed value
    });
    EXPECT_FALSE(loadError.empty());
    // The value must come back character for character: a picture that failed to load must not be
    // written over it as an empty one.
    EXPECT_EQ(damaged, VarToStr(edit->EditValue()));
}

}  // namespace
