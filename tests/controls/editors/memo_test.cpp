// The memo: Enter, Ctrl+Enter and Tab by WantReturns and WantTabs, Esc and Enter
// left to the form's Cancel and default buttons, Ctrl+A, MaxLength counted in
// characters, LF CR inserted as two line breaks, the corner between both native
// bars on pixels, the inner memo clipped to the client area on pixels, the
// display text of a value; the clipboard keys in a read-only memo; text set
// before the window exists, a lone LF made a
// line break, and a memo read from a form with stored lines.
#include "controls/editors/textmedia/memo.h"

#include <gtest/gtest.h>

#include <functional>

#include "controls/foundation/class_registries.h"
#include "framework/rtl/class_builder.h"
#include "framework/vcl/buttons.h"
#include "framework/vcl/clipboard.h"
#include "framework/vcl/colors.h"
#include "framework/vcl/std_controls.h"
#include "tests/support/form_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Counts the clicks of the form's two buttons. Nothing here resets the counters, so a test that
// loops over cases must zero the one it reads before each round.
struct ClickLog : TObject {
    int defaultClicks = 0;
    int cancelClicks = 0;
    void DefaultClick(TObject*) { ++defaultClicks; }
    void CancelClick(TObject*) { ++cancelClicks; }
};

// Opens the editor's user-action state, as its own clipboard and key handling do.
struct UserActionMemo : TqxMemo {
    using TqxMemo::TqxMemo;
    // Inserts text as if the user had done it: the user-action state is on just while SetSelText
    // runs. The MaxLength test uses this path to have the inserted text cut to what still fits.
    void SetSelTextByUser(const String& AText) {
        SetUserAction(true);
        SetSelText(AText);
        SetUserAction(false);
    }
};

// Puts a memo, a second focusable control and the default and cancel buttons on one form. SetUp
// leaves the form unshown, so a test can first set values with no window present and then call
// Show itself.
struct MemoTest : qvtest::ShownFormTest {
    // As a member it is in force before SetUp and until after TearDown, so the waits of the whole
    // test run under the same pump.
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    void SetUp() override {
        ShownFormTest::SetUp();
        // The form is the owner of all controls made here and frees them, so the fixture keeps
        // plain pointers and deletes nothing.
        memo = new UserActionMemo(form);
        memo->SetParent(form);
        memo->SetLeft(10);
        memo->SetTop(10);
        // Parented directly after the memo, which makes it the next stop in the tab order. The Tab
        // case relies on the focus landing here.
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(10, 120, 100, 24);
        okButton = new TButton(form);
        okButton->SetParent(form);
        okButton->SetBounds(220, 10, 75, 25);
        okButton->SetDefault(true);
        okButton->OnClick = TNotifyEvent(&log, &ClickLog::DefaultClick);
        cancelButton = new TButton(form);
        cancelButton->SetParent(form);
        cancelButton->SetBounds(220, 40, 75, 25);
        cancelButton->SetCancel(true);
        cancelButton->OnClick = TNotifyEvent(&log, &ClickLog::CancelClick);
    }
    // Waits until the memo really has the focus and then drains what the focus change left in the
    // queue, so that keys sent next reach the memo. A failed ASSERT leaves this helper, not the
    // calling test.
    void Focus() {
        memo->SetFocus();
        ASSERT_TRUE(qvtest::PumpUntil([&] { return memo->Focused(); }));
        qvtest::PumpPending();
    }
    // Reads the stored edit value, as opposed to Text(). Tests compare it with the inner window's
    // text to see that both stay in step.
    String Value() { return VarToStr(memo->EditValue()); }

    UserActionMemo* memo = nullptr;
    TEdit* other = nullptr;
    TButton* okButton = nullptr;
    TButton* cancelButton = nullptr;
    ClickLog log;
};

// The properties class must be found in the registry before its description is read, as -1 is no
// usable index. The registered text holds the name and the description, parted by a bar.
TEST_F(MemoTest, IsRegisteredAndStartsAt185By89WrappingWithEnterAndWithoutTab) {
    TqxRegisteredClasses* registry = EditorPropertiesRegistry();
    const Integer index = registry->IndexOfClass(TqxMemoProperties::StaticClass());
    ASSERT_NE(-1, index);
    EXPECT_EQ(L"Memo|Represents an edit control that allows editing memo data", registry->Descriptions(index));
    EXPECT_EQ(185, memo->Width());
    EXPECT_EQ(89, memo->Height());
    EXPECT_TRUE(memo->Properties()->WordWrap());
    EXPECT_TRUE(memo->Properties()->WantReturns());
    EXPECT_FALSE(memo->Properties()->WantTabs());
    EXPECT_FALSE(memo->Properties()->AutoSelect());
}

TEST_F(MemoTest, EnterCtrlEnterAndTabFollowWantReturnsAndWantTabs) {
    // One row is one key press between the letters "a" and "b". The value shows whether the key
    // was inserted, the click count whether it reached the default button, and focusMoved whether
    // it left the memo.
    struct Case {
        bool wantReturns;
        bool wantTabs;
        WORD key;
        bool ctrl;
        const wchar_t* value;  // the memo's value after typing "a", the key, "b"
        int defaultClicks;
        bool focusMoved;
    };
    // With WantReturns off, plain Enter clicks the default button once and inserts nothing, so "a"
    // and "b" meet as "ab". Ctrl+Enter under the same setting still gives "a\r\nb" and no click.
    // Tab without WantTabs moves on after "a".
    const Case cases[] = {
        {true, false, VK_RETURN, false, L"a\r\nb", 0, false}, {false, false, VK_RETURN, false, L"ab", 1, false},
        {false, false, VK_RETURN, true, L"a\r\nb", 0, false}, {true, false, VK_TAB, false, L"a", 0, true},
        {true, true, VK_TAB, false, L"a\tb", 0, false},
    };
    Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "returns " << c.wantReturns << " tabs " << c.wantTabs << " key " << c.key
                                        << " ctrl " << c.ctrl);
        // The counter adds up over the rounds, so without this reset the single click of the
        // second case would also show up in the cases after it.
        log.defaultClicks = 0;
        memo->Properties()->SetWantReturns(c.wantReturns);
        memo->Properties()->SetWantTabs(c.wantTabs);
        memo->SetEditValue(String());
        // Needed in each round, because a case that moves the focus leaves it in the other edit.
        Focus();
        qvtest::TypeText(L"a");
        if (c.ctrl)
            qvtest::PressKey(c.key, {VK_CONTROL});
        else
            qvtest::PressKey(c.key);
        qvtest::PumpPending();
        EXPECT_EQ(c.focusMoved, other->Focused());
        // Once the focus has moved, a "b" would go into the other edit, so that case ends with the
        // value "a".
        if (!c.focusMoved) qvtest::TypeText(L"b");
        qvtest::PumpPending();
        EXPECT_EQ(String(c.value), memo->Text());
        EXPECT_EQ(c.defaultClicks, log.defaultClicks);
    }
}

TEST_F(MemoTest, EscReachesTheCancelButton) {
    Show();
    Focus();
    // The text is changed first, so the test shows that a single Esc reaches the button even with
    // an edit under way in the memo.
    qvtest::TypeText(L"x");
    qvtest::PressKey(VK_ESCAPE);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return log.cancelClicks == 1; }));
}

TEST_F(MemoTest, CtrlAAloneSelectsTheWholeText) {
    Show();
    memo->SetEditValue(String(L"one\r\ntwo"));
    Focus();
    IqxInnerTextEdit* inner = memo->GetInnerTextEdit();
    struct Case {
        std::initializer_list<WORD> modifiers;
        Integer selLength;
    };
    // The expected 8 is 3 for "one", 2 for the CR LF pair and 3 for "two": a line break counts as
    // two characters in a selection.
    const Case cases[] = {{{VK_CONTROL}, 8}};
    for (const Case& c : cases) {
        // The selection is emptied first, so a length of 8 afterwards can come just from the key
        // press.
        inner->SetSelStart(0);
        inner->SetSelLength(0);
        qvtest::PressKey('A', c.modifiers);
        qvtest::PumpPending();
        EXPECT_EQ(c.selLength, inner->GetSelLength());
    }
    // The key must select and not type: neither a character nor a replacement may have reached the
    // value.
    EXPECT_EQ(L"one\r\ntwo", Value());
}

TEST_F(MemoTest, InsertedTextKeepsWithinMaxLengthCountedInCharacters) {
    struct Case {
        String before;
        String inserted;
        bool byUser;
        String value;
    };
    // With a limit of 10, eight characters leave room for two, so "abcd" is cut to "ab". In the
    // second row the accented letters count as one each: 5 + 3 are 8, and again two fit, the
    // accented one and "b". Ten characters leave no room and nothing goes in.
    const Case cases[] = {
        {L"12345678", L"abcd", true, L"12345678ab"},
        {L"12345\u00E9\u00E9\u00E9", L"\u00E9bcd", true, L"12345\u00E9\u00E9\u00E9\u00E9b"},
        {L"1234567890", L"abcd", true, L"1234567890"},
    };
    Show();
    memo->Properties()->SetMaxLength(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before " << c.before << " by user " << c.byUser);
        // The limit is taken off while the starting text is set and then put back, so that it acts
        // on the insertion alone.
        memo->Properties()->SetMaxLength(0);
        memo->SetEditValue(c.before);
        memo->Properties()->SetMaxLength(10);
        // Places the caret behind the starting text, so the insertion appends. A caret elsewhere
        // would give other expected values.
        memo->GetInnerTextEdit()->SetSelStart(static_cast<Integer>(c.before.size()));
        if (c.byUser)
            memo->SetSelTextByUser(c.inserted);
        else
            memo->SetSelText(c.inserted);
        EXPECT_EQ(c.value, Value());
    }
}

TEST_F(MemoTest, InsertedLfCrGivesTwoLineBreaksAndCrLfStays) {
    // In "a\n\rb" the LF and the CR are each a break of their own, which gives two CR LF pairs
    // with an empty line between. A proper CR LF is one break and must not be doubled.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"a\n\rb", L"a\r\n\r\nb"},
        {L"a\r\nb", L"a\r\nb"},
        {L"a\r\n\r\nb", L"a\r\n\r\nb"},
    };
    Show();
    for (const auto& [inserted, value] : cases) {
        // Each case starts from an empty memo, so the value afterwards is the inserted text alone.
        memo->SetEditValue(String());
        memo->SetSelText(inserted);
        EXPECT_EQ(String(value), Value()) << String(inserted);
    }
    // Looks at what the last case left, "a\r\n\r\nb": the line "a", an empty line and the line
    // "b".
    EXPECT_EQ(3, memo->Lines()->Count());
}

TEST_F(MemoTest, InAReadOnlyMemoCutCopiesAndPasteAndDeleteChangeNothing) {
    Show();
    // The value is set before the memo becomes read-only; the later comparisons need this known
    // starting text.
    memo->SetEditValue(String(L"keep this"));
    memo->Properties()->SetReadOnly(true);
    Focus();
    IqxInnerTextEdit* inner = memo->GetInnerTextEdit();
    // Messages go straight to the inner window, past the editor's key handling, so the protection
    // has to hold there too.
    HWND window = memo->InnerControl()->Handle();
    // Selects the first four characters, "keep". Cut, paste and delete need a selection, or an
    // unchanged text would prove little.
    auto selectKeep = [&] {
        inner->SetSelStart(0);
        inner->SetSelLength(4);
    };
    // The window itself sends no cut for Ctrl+X when read-only; a cut sent to it copies.
    Clipboard()->SetAsText(L"before");
    selectKeep();
    // The clipboard holds "before" at this point, so finding "keep" afterwards shows that this
    // message did the copying.
    SendMessageW(window, WM_CUT, 0, 0);
    EXPECT_EQ(L"keep", Clipboard()->AsText()) << "cut copies";
    EXPECT_EQ(L"keep this", Value()) << "and deletes nothing";
    // Paste and delete, by keys and by messages, change nothing.
    Clipboard()->SetAsText(L"pasted");
    // Selected afresh, so that a paste or delete that got through would visibly replace or remove
    // "keep".
    selectKeep();
    qvtest::PressKey('V', {VK_CONTROL});
    qvtest::PressKey(VK_DELETE);
    qvtest::PressKey(VK_BACK);
    SendMessageW(window, WM_PASTE, 0, 0);
    SendMessageW(window, WM_CLEAR, 0, 0);
    qvtest::PumpPending();
    EXPECT_EQ(L"keep this", Value());
    // The value and the inner window's text are both checked, since a change in the window that
    // had not yet reached the value would otherwise pass unseen.
    EXPECT_EQ(L"keep this", memo->InnerControl()->Text());
    EXPECT_FALSE(memo->Modified());
}

TEST_F(MemoTest, TheCornerBetweenBothNativeBarsIsButtonFace) {
    // Small bounds on purpose: twenty lines are too many for 90 pixels of height, and each is too
    // long for 150 pixels of width.
    memo->SetBounds(10, 10, 150, 90);
    memo->Style()->SetColor(clWhite);
    String text;
    for (int i = 0; i < 20; ++i) text += L"a long line that does not fit the memo's width at all\r\n";
    Show();
    memo->SetEditValue(text);
    auto* inner = static_cast<TqxCustomInnerMemo*>(memo->InnerControl());
    memo->Properties()->SetScrollBars(ssVertical);
    Show();
    // With the vertical bar alone there is no corner between two bars, and an empty rectangle
    // stands for that.
    EXPECT_TRUE(InnerMemoSizeGripRect(inner).IsEmpty());

    memo->Properties()->SetScrollBars(ssBoth);
    Show();
    const TRect grip = InnerMemoSizeGripRect(inner);
    ASSERT_FALSE(grip.IsEmpty());
    // The corner belongs to the window's frame area, not its client area. RDW_FRAME has it
    // repainted and RDW_UPDATENOW has that done before the call returns, so the pixel is current
    // when read.
    RedrawWindow(inner->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    qvtest::PumpPending();
    // A window DC covers the frame area as well, with its origin at the window's top left corner.
    // A client DC would not reach the corner between the bars.
    TWindowDC dc(inner->Handle(), GetWindowDC(inner->Handle()));
    // The middle of the corner is sampled, away from its edges and the bars beside it.
    EXPECT_EQ(ColorToRGB(clBtnFace), GetPixel(dc, (grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2));
}

TEST_F(MemoTest, TextSetBeforeTheWindowExistsIsTheValueAndShows) {
    // Counts the change events, to show that each way of setting the text fires exactly one.
    struct ChangeLog : TObject {
        int changes = 0;
        void Changed(TObject*) { ++changes; }
    } changeLog;
    memo->Properties()->OnChange = TNotifyEvent(&changeLog, &ChangeLog::Changed);
    // Precondition of the whole test: if the window already existed, the cases would not exercise
    // the path without one.
    ASSERT_FALSE(memo->HandleAllocated());
    struct Case {
        const char* how;
        std::function<void()> set;
        const wchar_t* value;
    };
    // The order matters, since the rows build on each other: "line added" appends "five" to the
    // two lines set by the row before it and so expects three lines.
    const Case cases[] = {
        {"edit value", [&] { memo->SetEditValue(String(L"one\r\ntwo")); }, L"one\r\ntwo"},
        {"lines text", [&] { memo->Lines()->SetText(L"three\r\nfour"); }, L"three\r\nfour"},
        {"line added", [&] { memo->Lines()->Add(L"five"); }, L"three\r\nfour\r\nfive"},
        {"text", [&] { memo->SetText(L"six"); }, L"six"},
    };
    int changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.set();
        // Setting or reading the text must not create the window as a side effect.
        EXPECT_FALSE(memo->HandleAllocated());
        EXPECT_EQ(String(c.value), Value());
        // The expected count grows by one per row, so a row that fires no event or fires twice
        // fails here.
        EXPECT_EQ(++changes, changeLog.changes);
        // Text set from code does not count as a user's edit.
        EXPECT_FALSE(memo->Modified());
    }
    Show();
    auto* inner = static_cast<TqxCustomInnerMemo*>(memo->InnerControl());
    ASSERT_TRUE(inner->HandleAllocated());
    EXPECT_EQ(L"six", inner->Text());
    EXPECT_EQ(L"six", Value());
    // Making the window hands it the text that is already the value, and this must not be reported
    // as a further change.
    EXPECT_EQ(changes, changeLog.changes);
}

TEST_F(MemoTest, ALoneLineFeedBecomesALineBreakOfTheWindow) {
    auto* inner = static_cast<TqxCustomInnerMemo*>(memo->InnerControl());
    // Asks the native edit for its own count. It includes lines made by wrapping, so the texts are
    // kept short enough for the count to equal the real lines.
    auto windowLines = [&] { return SendMessageW(inner->Handle(), EM_GETLINECOUNT, 0, 0); };
    // Set before the window exists, the text passes through the lines as the window is made
    // and the value follows what the window holds.
    memo->SetEditValue(String(L"one\ntwo"));
    ASSERT_FALSE(inner->HandleAllocated());
    Show();
    EXPECT_EQ(L"one\r\ntwo", inner->Text());
    // Two lines show that the window took the LF as a break, beyond merely holding the converted
    // characters.
    EXPECT_EQ(2, windowLines());
    EXPECT_EQ(L"one\r\ntwo", Value());
    // Set with the window there, a lone CR or LF reaches it as a line break too.
    memo->SetEditValue(String(L"a\nb\rc"));
    EXPECT_EQ(L"a\r\nb\r\nc", inner->Text());
    // "a\nb\rc" has one lone LF and one lone CR; each becomes a break, which makes three lines.
    EXPECT_EQ(3, windowLines());
}

TEST_F(MemoTest, TheInnerMemoIsClippedToTheClientArea) {
    // The colour serves as a marker: a yellow pixel outside the client rectangle would be the
    // inner memo's background painted over the border.
    memo->Style()->SetColor(clYellow);
    Show();
    auto* inner = static_cast<TqxCustomInnerMemo*>(memo->InnerControl());
    const TRect client = memo->ViewInfo()->ClientRect;
    // The memo lies 2 pixels beyond the client area on every side...
    EXPECT_EQ(TRect(client.Left - 2, client.Top - 2, client.Right + 2, client.Bottom + 2), inner->BoundsRect());
    // ...but shows nothing of itself over the editor's border.
    memo->Invalidate();
    memo->Update();
    // The inner memo is redrawn after the editor, frame included, so anything it painted over the
    // border would be on top when the pixels are taken.
    RedrawWindow(inner->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    qvtest::PumpPending();
    const qvtest::Pixels pixels = qvtest::CaptureClient(memo->Handle());
    const COLORREF yellow = ColorToRGB(clYellow);
    int outside = 0, inside = 0;
    for (Integer y = 0; y < memo->ClientHeight(); ++y)
        for (Integer x = 0; x < memo->ClientWidth(); ++x) {
            if (pixels.At(x, y) != yellow) continue;
            // Right and Bottom are exclusive, so a pixel at exactly those coordinates already
            // belongs to the border.
            if (x < client.Left || y < client.Top || x >= client.Right || y >= client.Bottom)
                ++outside;
            else
                ++inside;
        }
    // Guards the next check: if no yellow had been painted at all, finding none outside would mean
    // nothing.
    EXPECT_GT(inside, 0);
    EXPECT_EQ(0, outside);
}

// --- A memo read from a form -----------------------------------------------------------

class TMemoForm : public TForm {
    QV_CLASS(TMemoForm, TForm)
public:
    explicit TMemoForm(TComponent* AOwner) : TForm(AOwner) {}
    // Null until the form is read. No code in this class makes the memo; it arrives through the
    // field registered under the same name.
    TqxMemo* Memo = nullptr;
};

}  // namespace

// Stands outside the unnamed namespace, which is closed before it and opened again after it. The
// registered constructor lets the form be created, and the field name ties the stored component to
// the member.
QV_DEFINE_CLASS(TMemoForm) {
    c.Constructor<TComponent*>();
    c.Field(L"Memo", &TMemoForm::Memo);
}

namespace {

struct MemoFormTest : qvtest::ShownFormTest {
    qvtest::ScopedMessagePump applicationLoop{&qvtest::PumpApplication};
    // Supplies the form read from its stored description in place of the fixture's usual one, and
    // keeps a typed pointer for access to the Memo field.
    TForm* NewForm() override {
        memoForm = CreateForm<TMemoForm>(nullptr);
        return memoForm;
    }
    TMemoForm* memoForm = nullptr;
};

TEST_F(MemoFormTest, StoredLinesAreTheValueAndShowInTheWindow) {
    TqxMemo* memo = memoForm->Memo;
    ASSERT_NE(nullptr, memo);
    // Read before Show, so the stored lines must be the value from loading alone, without help
    // from a window.
    EXPECT_EQ(L"first line\r\nsecond line", VarToStr(memo->EditValue()));
    EXPECT_EQ(ssVertical, memo->Properties()->ScrollBars());
    Show();
    auto* inner = static_cast<TqxCustomInnerMemo*>(memo->InnerControl());
    ASSERT_TRUE(inner->HandleAllocated());
    EXPECT_EQ(2, memo->Lines()->Count());
    EXPECT_EQ(L"second line", memo->Lines()->Strings(1));
    memo->SetFocus();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return memo->Focused(); }));
    // Ctrl+End puts the caret behind the last line, so the typed "!" follows "second line". This
    // shows that loaded text can be edited like any other.
    qvtest::PressKey(VK_END, {VK_CONTROL});
    qvtest::TypeText(L"!");
    qvtest::PumpPending();
    EXPECT_EQ(L"first line\r\nsecond line!", memo->Text());
}

TEST(MemoPropertiesTest, DisplayTextAndAssign) {
    TqxMemoProperties properties(nullptr);
    // Each pair is a value and its short display text: just the first line of several, and 250 of
    // 300 characters. The loop then passes true as the second argument and expects the full value
    // back.
    const std::pair<String, String> cases[] = {
        {L"abc\r\ndef", L"abc"},
        {String(300, L'x'), String(250, L'x')},
        {L"plain", L"plain"},
    };
    for (const auto& [value, shown] : cases) {
        EXPECT_EQ(shown, properties.GetDisplayText(Variant(value), false));
        EXPECT_EQ(value, properties.GetDisplayText(Variant(value), true));
    }
    TqxMemoProperties source(nullptr);
    source.SetScrollBars(ssBoth);
    source.SetWantReturns(false);
    source.SetWantTabs(true);
    source.SetWordWrap(false);
    source.SetVisibleLineCount(4);
    // Set to 2 while the source has 4, so the check after Assign can tell that this setting is
    // kept and not taken over like the others.
    properties.SetVisibleLineCount(2);
    properties.Assign(&source);
    EXPECT_EQ(ssBoth, properties.ScrollBars());
    EXPECT_FALSE(properties.WantReturns());
    EXPECT_TRUE(properties.WantTabs());
    EXPECT_FALSE(properties.WordWrap());
    EXPECT_EQ(2, properties.VisibleLineCount());
    // A negative count is stored as 0.
    properties.SetVisibleLineCount(-3);
    EXPECT_EQ(0, properties.VisibleLineCount());
}

}  // namespace
