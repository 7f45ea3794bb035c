// Keyboard (a table of keys by options), clicks, in-place editing and range
// move, copy and fill, driven by real key and mouse input on a shown grid.
#include <functional>

#include "framework/vcl/clipboard.h"
#include "framework/vcl/edit_controls.h"
#include "grid/inplace_edit.h"
#include "tests/grid/grid_fixture.h"

using qvtest::ClickAt;
using qvtest::PressKey;
using qvtest::PumpUntil;

TEST_F(GridInputTest, KeysMoveTheCurrentCellAroundBlocksAndVetoes) {
    for (Integer col = 2; col <= 4; ++col) grid->CellAt(col, 2).MergeRange = TRect(2, 2, 4, 2);
    PressKey(VK_DOWN);
    EXPECT_EQ(TPoint(1, 2), grid->CurrentCell());
    EXPECT_EQ((std::vector<std::wstring>{L"select 1,2", L"click"}), log.events);
    PressKey(VK_RIGHT);
    EXPECT_EQ(TPoint(2, 2), grid->CurrentCell());
    EXPECT_EQ(TRect(2, 2, 4, 2), grid->SelectedRange()) << "the block is selected whole";
    PressKey(VK_RIGHT);
    EXPECT_EQ(TPoint(5, 2), grid->CurrentCell()) << "Right from a block lands after it";
    PressKey(VK_HOME);
    EXPECT_EQ(TPoint(1, 2), grid->CurrentCell());
    PressKey(VK_LEFT);
    EXPECT_EQ(TPoint(1, 2), grid->CurrentCell()) << "nothing left of the first column";
    PressKey(VK_END, {VK_CONTROL});
    EXPECT_EQ(TPoint(6, 11), grid->CurrentCell());
    PressKey(VK_HOME, {VK_CONTROL});
    EXPECT_EQ(TPoint(1, 1), grid->CurrentCell());
    EXPECT_EQ(1, grid->ScrollOrigin().Y);
    // Shift extends the selection; the current cell stays.
    PressKey(VK_DOWN, {VK_SHIFT});
    PressKey(VK_RIGHT, {VK_SHIFT});
    EXPECT_EQ(TPoint(1, 1), grid->CurrentCell());
    EXPECT_EQ(TRect(1, 1, 4, 2), grid->SelectedRange()) << "widened to the block";
    // A vetoed cell keeps the current cell where it was.
    log.veto = TPoint(1, 2);
    log.events.clear();
    PressKey(VK_DOWN);
    EXPECT_EQ(TPoint(1, 1), grid->CurrentCell());
    EXPECT_EQ((std::vector<std::wstring>{L"select 1,2", L"click"}), log.events);
}

TEST_F(GridInputTest, TypingEditsAndEnterCommitsEscapeRestores) {
    grid->SetOptions(grid->Options() + goEditing);
    grid->CellAt(1, 1).DataStyle = dsNumber;
    grid->SetForeText(1, 1, L"12");
    qvtest::TypeText(L"7");
    ASSERT_TRUE(PumpUntil([&] { return grid->InplaceEditor() && grid->InplaceEditor()->Text() == L"127"; }));
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !grid->EditorActive(); }));
    EXPECT_EQ(L"127", grid->GetForeText(1, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"setedit 1,1=127", L"hide 1,1=127"}), log.events);

    // A read-only cell never shows the editor.
    grid->CellAt(1, 1).ReadOnly = true;
    PressKey(VK_F2);
    qvtest::PumpPending();
    EXPECT_FALSE(grid->InplaceEditor()->Visible());
}

TEST_F(GridInputTest, ClicksSelectCellsAndTitles) {
    const TPoint c = Centre(3, 4);
    ClickAt(grid->Handle(), c.X, c.Y);
    EXPECT_EQ(TPoint(3, 4), grid->CurrentCell());
    EXPECT_EQ((std::vector<std::wstring>{L"select 3,4", L"click", L"click"}), log.events)
        << "once on the press (moved), once on the release";
    const TPoint title = Centre(5, 0);
    ClickAt(grid->Handle(), title.X, title.Y);
    EXPECT_EQ(TRect(5, 1, 5, 11), grid->SelectedRange()) << "the whole column";
    EXPECT_EQ(TPoint(5, 1), grid->CurrentCell());
}

TEST_F(GridInputTest, MoveCopyAndFillRanges) {
    grid->SetForeText(1, 1, L"a");
    grid->SetForeText(2, 1, L"b");
    for (Integer col = 1; col <= 2; ++col) grid->CellAt(col, 2).MergeRange = TRect(1, 2, 2, 2);
    grid->CellAt(1, 2).Color = clLime;
    // A destination that would cut the source's own block is refused.
    {
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        EXPECT_FALSE(grid->DropMoveCopy(TRect(1, 1, 2, 2), TPoint(1, 0), true));
        EXPECT_EQ(LoadResString(SMoveCutsMerge), driver.AnsweredBoxes().at(0).text);
    }
    // Copy onto itself shifted by one column: the overlap copies correctly.
    ASSERT_TRUE(grid->DropMoveCopy(TRect(1, 1, 2, 1), TPoint(1, 0), true));
    EXPECT_EQ(L"a", grid->GetForeText(2, 1));
    EXPECT_EQ(L"b", grid->GetForeText(3, 1));
    EXPECT_EQ(L"moved 2,1", log.events.back());
    // A block moves whole and comes out plain at its source.
    ASSERT_TRUE(grid->DropMoveCopy(TRect(1, 2, 2, 2), TPoint(2, 0), false));
    EXPECT_EQ(TRect(3, 2, 4, 2), grid->CellAt(4, 2).MergeRange);
    EXPECT_EQ(clLime, grid->CellAt(3, 2).Color);
    EXPECT_EQ(TRect(1, 2, 1, 2), grid->CellAt(1, 2).MergeRange);
    // Moving onto text asks once, Cancel being the default; Cancel changes nothing.
    {
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDCANCEL);
        EXPECT_FALSE(grid->DropMoveCopy(TRect(1, 1, 2, 1), TPoint(1, 0), false));
        const std::vector<qvtest::MessageBoxSeen>& boxes = driver.AnsweredBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(LoadResString(SOverwriteCells), boxes[0].text);
        EXPECT_EQ(static_cast<UINT>(MB_DEFBUTTON2), boxes[0].flags & MB_DEFMASK);
    }
    EXPECT_EQ(L"b", grid->GetForeText(3, 1));
    {
        qvtest::DialogDriver driver;  // OK, should the move ask
        driver.AnswerMessageBox(IDOK);
        ASSERT_TRUE(grid->DropMoveCopy(TRect(1, 1, 2, 1), TPoint(0, 5), false));
    }
    EXPECT_EQ(L"a", grid->GetForeText(2, 6));
    EXPECT_EQ(L"", grid->GetForeText(1, 1)) << "the moved-away source is plain";
    // Onto a read-only cell: refused with its box.
    grid->CellAt(1, 5).ReadOnly = true;
    {
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        EXPECT_FALSE(grid->DropMoveCopy(TRect(1, 6, 2, 6), TPoint(0, -1), false));
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(LoadResString(SRangeReadOnly), driver.AnsweredBoxes()[0].text);
    }
    EXPECT_EQ(L"a", grid->GetForeText(2, 6));

    // Filling rows 8 and 9 three rows down and up repeats them from the edge left.
    grid->SetForeText(4, 8, L"10");
    grid->SetForeText(4, 9, L"11");
    grid->FillRange(TRect(4, 8, 4, 9), 3, fdVertical);  // beyond the last row: ignored
    EXPECT_EQ(L"", grid->GetForeText(4, 10));
    grid->FillRange(TRect(4, 8, 4, 9), 2, fdVertical);
    EXPECT_EQ(L"10", grid->GetForeText(4, 10));
    EXPECT_EQ(L"11", grid->GetForeText(4, 11));
    EXPECT_EQ(L"filled 8-11", log.events.back());
    grid->FillRange(TRect(4, 8, 4, 9), -5, fdVertical);
    const wchar_t* up[] = {L"11", L"10", L"11", L"10", L"11"};
    for (Integer row = 3; row <= 7; ++row) EXPECT_EQ(up[row - 3], grid->GetForeText(4, row)) << row;
    EXPECT_EQ(TRect(4, 3, 4, 9), grid->SelectedRange());
}

TEST_F(GridInputTest, DraggingAColumnBorderSizesIt) {
    grid->SetOptions(grid->Options() + goColSizing);
    const TRect title = grid->CellRect(2, 0);
    POINT from{title.Right, title.Top + 10};
    ClientToScreen(grid->Handle(), &from);
    SetCursorPos(from.x, from.y);
    qvtest::PumpPending();
    // Absolute moves: relative ones are scaled by the pointer speed.
    auto absolute = [](int x, int y, LONG& dx, LONG& dy) {
        dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    };
    INPUT input[4] = {};
    for (INPUT& i : input) i.type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    absolute(from.x + 30, from.y, input[1].mi.dx, input[1].mi.dy);
    input[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    absolute(from.x + 40, from.y, input[2].mi.dx, input[2].mi.dy);
    input[3].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(4, input, sizeof(INPUT));
    ASSERT_TRUE(PumpUntil([&] { return grid->GetColWidths(2) != 80; }));
    EXPECT_EQ(120, grid->GetColWidths(2));
    EXPECT_EQ(gsIdle, grid->MouseState());
}

TEST_F(GridInputTest, ReopenedEditorTakesTheKeysAndEscapeRestores) {
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetForeText(1, 1, L"ab");
    auto editorHasKeys = [&] {
        TInplaceEdit* editor = grid->InplaceEditor();
        return editor && editor->Visible() && GetFocus() == editor->Handle();
    };
    // Opened, closed, opened again: each time the editor has the keys, the form
    // keeps the grid as its active control, and closing gives the keys back.
    for (const wchar_t* typed : {L"c", L"d"}) {
        PressKey(VK_F2);
        ASSERT_TRUE(PumpUntil(editorHasKeys)) << "typing " << std::string(typed, typed + 1);
        EXPECT_EQ(grid, form->ActiveControl());
        qvtest::TypeText(typed);
        PressKey(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !grid->EditorActive(); }));
        EXPECT_EQ(grid->Handle(), GetFocus());
        EXPECT_FALSE(grid->InplaceEditor()->Visible());
    }
    EXPECT_EQ(L"abcd", grid->GetForeText(1, 1));
    PressKey(VK_DOWN);
    EXPECT_EQ(TPoint(1, 2), grid->CurrentCell()) << "the grid has the keys";
    PressKey(VK_UP);

    // Escape puts the loaded text back and writes that back.
    log.events.clear();
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil(editorHasKeys));
    qvtest::TypeText(L"xyz");
    ASSERT_TRUE(PumpUntil([&] { return grid->InplaceEditor()->Text() == L"abcdxyz"; }));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !grid->EditorActive(); }));
    EXPECT_EQ(L"abcd", grid->GetForeText(1, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"setedit 1,1=abcd", L"hide 1,1=abcd"}), log.events);
    EXPECT_EQ(grid->Handle(), GetFocus());

    // An editor moved to another cell by a key keeps the keys.
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil(editorHasKeys));
    grid->SetOptions(grid->Options() + goAlwaysShowEditor);
    PressKey(VK_DOWN);
    EXPECT_EQ(TPoint(1, 2), grid->CurrentCell());
    ASSERT_TRUE(PumpUntil(editorHasKeys));
    qvtest::TypeText(L"e");
    ASSERT_TRUE(PumpUntil([&] { return grid->InplaceEditor()->Text() == L"e"; }));
    PressKey(VK_UP);
    EXPECT_EQ(L"e", grid->GetForeText(1, 2));
    EXPECT_EQ(L"abcd", grid->InplaceEditor()->Text());
}

TEST_F(GridInputTest, EntriesTheCellRefusesThroughTheEditor) {
    grid->SetOptions(grid->Options() + goEditing);
    grid->CellAt(1, 1).DataStyle = dsNumber;
    grid->SetForeText(1, 1, L"12");
    log.events.clear();
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return grid->InplaceEditor() && GetFocus() == grid->InplaceEditor()->Handle(); }));
    qvtest::TypeText(L"x");
    ASSERT_TRUE(PumpUntil([&] { return grid->InplaceEditor()->Text() == L"12x"; }));
    {
        qvtest::DialogDriver driver;
        driver.AnswerMessageBox(IDOK);
        PressKey(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !grid->EditorActive(); }));
        ASSERT_EQ(1u, driver.AnsweredBoxes().size());
        EXPECT_EQ(L"Cell[1,1]" + LoadResString(SCellNumberInvalid), driver.AnsweredBoxes()[0].text);
    }
    EXPECT_EQ(L"12", grid->GetForeText(1, 1)) << "the cell keeps its value";
    EXPECT_EQ((std::vector<std::wstring>{L"setedit 1,1=12x", L"hide 1,1=12x"}), log.events);
    BackInFront();

    // An untouched empty time cell stays empty; a time typed in is taken; one
    // the mask finds incomplete is refused by the cell, then by the mask.
    log.events.clear();
    grid->CellAt(2, 1).DataStyle = dsTime;
    PressKey(VK_RIGHT);
    struct Entry {
        const wchar_t* typed;
        const wchar_t* stored;
    };
    const Entry entries[] = {{L"", L""}, {L"123456", L"12:34:56"}, {L"", L"12:34:56"}};
    for (const Entry& e : entries) {
        PressKey(VK_F2);
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == grid->InplaceEditor()->Handle(); }));
        qvtest::TypeText(e.typed);
        qvtest::DialogDriver driver;  // answers a box, should one show
        driver.AnswerMessageBox(IDOK);
        PressKey(VK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !grid->EditorActive(); }));
        EXPECT_EQ(e.stored, grid->GetForeText(2, 1)) << std::wstring(e.typed);
        EXPECT_TRUE(driver.AnsweredBoxes().empty()) << std::wstring(e.typed);
    }
    grid->SetForeText(2, 1, L"");
    PressKey(VK_F2);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == grid->InplaceEditor()->Handle(); }));
    qvtest::TypeText(L"1");
    qvtest::DialogDriver driver;  // a third answer, should a third box show, so that the count fails
    driver.AnswerMessageBox(IDOK).AnswerMessageBox(IDOK).AnswerMessageBox(IDOK);
    PressKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !grid->EditorActive(); }));
    const std::vector<qvtest::MessageBoxSeen>& boxes = driver.AnsweredBoxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(L"Cell[2,1]" + LoadResString(SCellTimeInvalid), boxes[0].text);
    EXPECT_EQ(LoadResString(SCellEditInvalid), boxes[1].text);
    EXPECT_EQ(L"", grid->GetForeText(2, 1));
}

// One key case: the grid starts at a cell with options, the keys go in, and the
// current cell, the scroll origin and (where named) a cell's text are checked.
struct KeyCase {
    const char* name;
    TPoint start;
    TCellGridOptions add;
    std::function<void()> keys;
    TPoint cell;
    Integer originRow = 1;  // expected ScrollOrigin.Y
    TPoint textCell{-1, -1};
    const wchar_t* text = L"";
};

TEST_F(GridInputTest, KeysByOptionsAsATable) {
    const auto press = [](WORD key) { return [key] { PressKey(key); }; };
    const auto ctrl = [](WORD key) { return [key] { PressKey(key, {VK_CONTROL}); }; };
    // 40 rows: the page is the rows shown whole less one.
    grid->SetRowCount(40);
    const Integer page = grid->CalcLayout().Vert.LastFullCell - 1;
    const std::vector<KeyCase> cases = {
        {"Tab", {1, 1}, {goTabs}, press(VK_TAB), {2, 1}},
        {"Shift+Tab", {3, 1}, {goTabs}, [] { PressKey(VK_TAB, {VK_SHIFT}); }, {2, 1}},
        {"Shift+Tab stops at the first column", {1, 1}, {goTabs}, [] { PressKey(VK_TAB, {VK_SHIFT}); }, {1, 1}},
        {"Tab stops at the last column", {6, 1}, {goTabs}, press(VK_TAB), {6, 1}},
        {"Page Down", {1, 1}, {}, press(VK_NEXT), {1, 1 + page}, 1 + page},
        {"Page Down, Page Up",
         {1, 1},
         {},
         [] {
             PressKey(VK_NEXT);
             PressKey(VK_PRIOR);
         },
         {1, 1}},
        {"Ctrl+Page Down: the last row shown whole", {1, 1}, {}, ctrl(VK_NEXT), {1, page + 1}},
        {"Ctrl+Right: the columns all show, nothing moves", {1, 1}, {}, ctrl(VK_RIGHT), {1, 1}},
        {"Ctrl+Down scrolls, the cell stays", {1, 1}, {}, ctrl(VK_DOWN), {1, 1}, 2},
        {"Ctrl+Down, Ctrl+Up",
         {1, 1},
         {},
         [] {
             PressKey(VK_DOWN, {VK_CONTROL});
             PressKey(VK_UP, {VK_CONTROL});
         },
         {1, 1}},
        {"Delete with goEditing clears the selection",
         {1, 3},
         {goEditing},
         [] {
             PressKey(VK_RIGHT, {VK_SHIFT});
             PressKey(VK_DELETE);
         },
         {1, 3},
         1,
         {2, 3},
         L""},
        {"Delete without goEditing clears nothing",
         {1, 3},
         {},
         [] {
             PressKey(VK_RIGHT, {VK_SHIFT});
             PressKey(VK_DELETE);
         },
         {1, 3},
         1,
         {2, 3},
         L"b"},
        {"goRowSelect: Down", {3, 1}, {goRowSelect}, press(VK_DOWN), {3, 2}},
        {"goRowSelect: Home goes to the first row", {3, 5}, {goRowSelect}, press(VK_HOME), {3, 1}},
        {"goRowSelect: typing edits nothing",
         {1, 3},
         {goRowSelect, goEditing},
         [] { qvtest::TypeText(L"9"); },
         {1, 3},
         1,
         {1, 3},
         L"a"},
        {"typing over the whole text",
         {1, 3},
         {goEditing},
         [&] {
             PressKey(VK_F2);
             grid->SelectInplaceEditorText();
             qvtest::TypeText(L"xy");
             PressKey(VK_RETURN);
         },
         {1, 3},
         1,
         {1, 3},
         L"xy"},
        {"pasting into a number cell",
         {4, 3},
         {goEditing},
         [&] {
             Clipboard()->SetAsText(L"3.5");
             PressKey(VK_F2);
             grid->SelectInplaceEditorText();
             PressKey('V', {VK_CONTROL});
             PressKey(VK_RETURN);
         },
         {4, 3},
         1,
         {4, 3},
         L"3.5"},
    };
    const TCellGridOptions base = grid->Options();
    for (const KeyCase& c : cases) {
        grid->SetOptions(base + c.add);
        grid->SetScrollOrigin(1, 1);
        grid->SetCurrentCell(c.start.X, c.start.Y, true, true);
        grid->SetForeText(1, 3, L"a");
        grid->SetForeText(2, 3, L"b");
        grid->CellAt(4, 3).DataStyle = dsNumber;
        grid->SetForeText(4, 3, L"12");
        c.keys();
        qvtest::PumpPending();
        EXPECT_EQ(grid->CurrentCell(), c.cell) << c.name;
        EXPECT_EQ(grid->ScrollOrigin().Y, c.originRow) << c.name;
        if (c.add.Contains(goRowSelect)) {
            EXPECT_EQ(grid->SelectedRange(), TRect(1, c.cell.Y, 6, c.cell.Y)) << c.name << ": the whole row";
        }
        if (c.textCell.X >= 0) {
            EXPECT_EQ(grid->GetForeText(c.textCell.X, c.textCell.Y), c.text) << c.name;
        }
        if (grid->EditorActive()) PressKey(VK_ESCAPE);
    }
}

TEST_F(GridInputTest, AlwaysShowEditorOpensAndClosesTheEditorAndTheFontReachesIt) {
    grid->SetOptions(grid->Options() + goEditing);
    EXPECT_TRUE(grid->InplaceEditor() == nullptr || !grid->InplaceEditor()->Visible());
    grid->SetOptions(grid->Options() + goAlwaysShowEditor);
    ASSERT_NE(grid->InplaceEditor(), nullptr);
    EXPECT_TRUE(grid->EditorActive());
    EXPECT_TRUE(grid->InplaceEditor()->Visible()) << "shown without F2, Enter or typing";
    grid->Font()->SetName(L"Courier New");
    EXPECT_EQ(grid->InplaceEditor()->Font()->Name(), L"Courier New");
    // Taken out while the editor is active, it leaves the edit in progress open.
    grid->SetOptions(grid->Options() - goAlwaysShowEditor);
    EXPECT_TRUE(grid->EditorActive());
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(grid->EditorActive());
    EXPECT_FALSE(grid->InplaceEditor()->Visible());
    // goRowSelect takes goAlwaysShowEditor out of the same assignment.
    grid->SetOptions(grid->Options() + goAlwaysShowEditor + goRowSelect);
    EXPECT_FALSE(grid->Options().Contains(goAlwaysShowEditor));
}

namespace {

// The vertical bar's arrows of a grid without a border or a horizontal bar, in
// its client coordinates.
POINT BarArrow(TCustomCellGrid* grid, bool down) {
    const int x = grid->ClientWidth() + GetSystemMetrics(SM_CXVSCROLL) / 2;
    const int arrow = GetSystemMetrics(SM_CYVSCROLL);
    return {x, down ? grid->ClientHeight() - arrow / 2 : arrow / 2};
}

// Long enough for a repeat the platform's tracking of a bar's arrow would make
// (its first after 200 ms) to have come on a loaded machine.
constexpr DWORD kBarRepeatWouldHaveComeMs = 700;

}  // namespace

// Scrolling, by the wheel or by the bar's arrows, moves the view and leaves an
// edit open: nothing is written, the editor keeps the keys (out of sight while
// its cell is scrolled under the titles, back on it after), and the key that
// ends the edit decides: Escape puts the cell's text back, Enter takes the
// typed text.
TEST_F(GridInputTest, ScrollingLeavesAnEditOpenForTheKeyThatEndsIt) {
    grid->SetScrollBars(ssVertical);
    grid->SetRowCount(40);
    grid->SetOptions(grid->Options() + goEditing);
    grid->CellAt(1, 1).DataStyle = dsNumber;
    struct Row {
        const char* name;
        bool wheel;
        WORD key;
        const wchar_t* stored;
    };
    const Row rows[] = {{"the wheel, then Escape", true, VK_ESCAPE, L"12"},
                        {"the wheel, then Enter", true, VK_RETURN, L"127"},
                        {"the bar's arrows, then Escape", false, VK_ESCAPE, L"12"},
                        {"the bar's arrows, then Enter", false, VK_RETURN, L"127"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid->SetForeText(1, 1, L"12");
        log.events.clear();
        qvtest::TypeText(L"7");
        ASSERT_TRUE(PumpUntil([&] { return grid->InplaceEditor() && grid->InplaceEditor()->Text() == L"127"; }));
        TInplaceEdit* editor = grid->InplaceEditor();
        const TRect atCell = editor->BoundsRect();
        if (row.wheel) {
            const TPoint over = Centre(3, 5);
            qvtest::MoveMouseTo(grid->Handle(), over.X, over.Y);
            // A line a notch.
            for (int i = 0; i < 2; ++i) qvtest::TurnWheel(-WHEEL_DELTA);
        } else {
            const POINT down = BarArrow(grid, true);
            for (int i = 0; i < 2; ++i) ClickAt(grid->Handle(), down.x, down.y);
        }
        ASSERT_TRUE(PumpUntil([&] { return grid->ScrollOrigin().Y > 2; }));
        EXPECT_TRUE(log.events.empty());
        EXPECT_TRUE(grid->EditorActive());
        EXPECT_EQ(L"127", editor->Text());
        EXPECT_EQ(editor->Handle(), GetFocus()) << "the editor keeps the keys";
        EXPECT_LE(editor->BoundsRect().Bottom, 0) << "out of sight, not over the titles";
        if (row.wheel) {
            for (int i = 0; i < 2; ++i) qvtest::TurnWheel(WHEEL_DELTA);
        } else {
            const POINT up = BarArrow(grid, false);
            while (grid->ScrollOrigin().Y > 1) ClickAt(grid->Handle(), up.x, up.y);
        }
        ASSERT_TRUE(PumpUntil([&] { return grid->ScrollOrigin().Y == 1; }));
        EXPECT_EQ(atCell, editor->BoundsRect()) << "back on its cell";
        EXPECT_EQ(editor->Handle(), GetFocus());
        EXPECT_TRUE(log.events.empty());
        PressKey(row.key);
        ASSERT_TRUE(PumpUntil([&] { return !grid->EditorActive(); }));
        EXPECT_EQ(row.stored, grid->GetForeText(1, 1));
        const std::wstring cell = std::wstring(L"1,1=") + row.stored;
        EXPECT_EQ((std::vector<std::wstring>{L"setedit " + cell, L"hide " + cell}), log.events);
    }
}

// A press on a scroll bar's arrow takes the focus first, as a press on the
// cells does, before the platform tracks it: a quiet exit of the control left
// lets it scroll one line; a message its exit shows, or its refusal, ends the
// press there: the grid scrolls nothing, then or after, and one message shows.
TEST_F(GridInputTest, APressOnTheBarTakesTheFocusBeforeItScrolls) {
    grid->SetScrollBars(ssVertical);
    grid->SetRowCount(40);
    auto* other = new TEdit(form);
    other->SetParent(form);
    other->SetBounds(10, 420, 120, 24);
    struct TExits : TObject {
        HWND owner = nullptr;
        void Quiet(TObject*) {}
        void WithBox(TObject*) { MessageBoxW(owner, L"Left", L"Other", MB_OK); }
        void Refused(TObject*) { throw Exception(L"Not left"); }
    } exits;
    exits.owner = form->Handle();
    struct Row {
        const char* name;
        void (TExits::*exit)(TObject*);
        Integer lines;
        size_t boxes;
    };
    const Row rows[] = {{"a quiet exit", &TExits::Quiet, 1, 0},
                        {"a box as the control is left", &TExits::WithBox, 0, 1},
                        {"the control left refusing", &TExits::Refused, 0, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        grid->SetScrollOrigin(1, 1);
        other->OnExit = nullptr;
        other->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return GetFocus() == other->Handle(); }));
        other->OnExit = TNotifyEvent(&exits, row.exit);
        {
            qvtest::DialogDriver driver;
            for (size_t i = 0; i < row.boxes; ++i) driver.AnswerMessageBox(IDOK);
            const POINT down = BarArrow(grid, true);
            ClickAt(grid->Handle(), down.x, down.y);
            EXPECT_TRUE(PumpUntil([&] { return driver.Done(); }));
            EXPECT_EQ(row.boxes, driver.AnsweredBoxes().size());
        }
        EXPECT_FALSE(PumpUntil([&] { return grid->ScrollOrigin().Y != 1 + row.lines; }, kBarRepeatWouldHaveComeMs))
            << "scrolled to " << grid->ScrollOrigin().Y;
        EXPECT_EQ(row.exit == &TExits::Refused, GetFocus() == other->Handle());
    }
    other->OnExit = nullptr;
}
